/*
 * Edits the user's signature, which is kept in the user database, and inserts it into the open
 * composer. The constructor loads any stored signature. The first showing with an empty text fills
 * in a default built from the user's own name and stores it at once. OK and closing both store the
 * text, and OK then puts it at the composer's cursor, so OK needs a composer that is loaded and
 * visible.
 */
#include "compose/FormSignature.h"
#include "ui_FormSignature.h"

#include "compose/FormWrite.h"
#include "compose/RichTextEditor.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "store/Databases.h"
#include "store/UserSettings.h"

#include <QCloseEvent>

namespace tavrel {

namespace {

// The user's own name is the sales person whose companies are listed; the
// program knows no name of the user's own company.
QString ownName(const UserSettings& settings)
{
    // Trimmed, so a setting of only spaces counts as no name. The all-companies choice names no
    // person, so it also yields an empty name.
    const QString whose = settings.whoseCompanies().trimmed();
    if (!whose.isEmpty() && whose != UserSettings::allCompanies())
        return whose;
    return {};
}

} // namespace

FormSignature::FormSignature(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormSignature>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormSignature"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setFixedSize(420, 220);
    connect(m_ui->CommandOK, &QPushButton::clicked, this, &FormSignature::ok);
    UserSettings settings(Databases::user());
    if (settings.load())
        m_ui->TextSignature->setPlainText(settings.signature());
}

FormSignature::~FormSignature() = default;

QString FormSignature::defaultText(const QString& name, const QString& company)
{
    // Each known part goes on its own line after a blank one: name "A B" and no company give "Best
    // Regards,\n\nA B".
    QString text = QStringLiteral("Best Regards,\n");
    if (!name.isEmpty())
        text += QLatin1Char('\n') + name;
    if (!company.isEmpty())
        text += QLatin1Char('\n') + company;
    return text;
}

void FormSignature::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A text already loaded from the settings or typed by the user is kept; only an empty one gets
    // the default.
    if (!m_ui->TextSignature->toPlainText().isEmpty())
        return;
    UserSettings settings(Databases::user());
    if (!settings.load()) {
        MessageBox::critical(this, settings.lastError());
        return;
    }
    // No company name is passed, so the default carries at most the user's name.
    m_ui->TextSignature->setPlainText(defaultText(ownName(settings), QString()));
    store();
}

bool FormSignature::store()
{
    UserSettings settings(Databases::user());
    // The load and the write must both succeed; either failure shows the settings' last error.
    if (settings.load() && settings.setSignature(m_ui->TextSignature->toPlainText()))
        return true;
    MessageBox::critical(this, settings.lastError());
    return false;
}

void FormSignature::ok()
{
    auto* composer = qobject_cast<FormWrite*>(ScreenRegistry::instance().loaded(QStringLiteral("FormWrite")));
    // Without a visible composer OK does nothing, not even store the text.
    if (!composer || !composer->isVisible())
        return;
    // A store that fails leaves the window open and inserts nothing.
    if (!store())
        return;
    // Straight into the text: the user's clipboard is left alone.
    composer->editor()->insertPlain(m_ui->TextSignature->toPlainText());
    hide();
    composer->activateWindow();
    composer->editor()->setFocus();
}

void FormSignature::closeEvent(QCloseEvent* event)
{
    // The close goes ahead whether or not the store succeeds.
    store();
    QWidget::closeEvent(event);
}

} // namespace tavrel
