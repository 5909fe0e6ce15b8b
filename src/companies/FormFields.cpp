#include "companies/FormFields.h"
#include "ui_FormFields.h"

#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/UserSettings.h"

#include <QCloseEvent>

namespace tavrel {

FormFields::FormFields(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormFields>())
{
    // Each check box is as wide as its caption, so a click beside it does not
    // tick it; the window is wide enough for its whole caption in the title bar.
    m_ui->setupUi(this);
    // Field n holds the setting that check box n shows.
    m_fields = {m_ui->TEXT01, m_ui->TEXT02, m_ui->TEXT03, m_ui->TEXT04, m_ui->TEXT05, m_ui->TEXT06, m_ui->TEXT07};
    m_checks = {m_ui->Check1, m_ui->Check2, m_ui->Check3, m_ui->Check4, m_ui->Check5, m_ui->Check6, m_ui->Check7};
    connect(m_ui->CommandOK, &QPushButton::clicked, this, &FormFields::accept);

    QString error;
    if (Database* user = Databases::user(&error)) {
        m_settings = std::make_unique<UserSettings>(user);
        if (m_settings->load())
            showStored();
        else
            error = m_settings->lastError();
    }
    if (!error.isEmpty())
        MessageBox::critical(this, error);

    // Just below and to the right of the main menu's top left corner.
    if (QWidget* menu = ScreenRegistry::instance().loaded(QStringLiteral("FormMenu")))
        move(menu->frameGeometry().topLeft() + QPoint(13, 27));
}

FormFields::~FormFields() = default;

QString FormFields::setting(int n) const
{
    return n >= 1 && n <= m_fields.size() ? m_fields.at(n - 1)->text() : QString();
}

void FormFields::showSettings()
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i)->text() == QLatin1String("1"))
            m_checks.at(i)->setChecked(true);
}

void FormFields::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    showSettings();
}

void FormFields::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showSettings();
}

void FormFields::showStored()
{
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields.at(i)->setText(m_settings->fieldShown(i + 1));
}

void FormFields::accept()
{
    for (int i = 0; i < m_fields.size() && m_settings; ++i) {
        if (!m_settings->setFieldShown(i + 1, m_checks.at(i)->isChecked())) {
            MessageBox::critical(this, m_settings->lastError());
            return;
        }
    }
    if (m_settings)
        showStored();
    hide();
    ScreenRegistry::instance().show(QStringLiteral("FormMenu"));
}

void FormFields::closeEvent(QCloseEvent* event)
{
    ScreenRegistry::instance().show(QStringLiteral("FormMenu"));
    QWidget::closeEvent(event);
}

} // namespace tavrel
