#include "FormFields.h"

#include "Database.h"
#include "Databases.h"
#include "FieldBinder.h"
#include "MessageBox.h"
#include "RecordSet.h"
#include "ScreenRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrel {

namespace {
const char* const kCaptions[] = {"Visit Frequency", "Category", "Account No",   "Branch",
                                 "Division",        "Region",   "Sales Manager"};
}

FormFields::FormFields(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormFields"));
    setWindowTitle(QStringLiteral("Select Fields..."));
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 7; ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("TEXT%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        field->hide();
        m_fields << field;
        auto* check = new QCheckBox(QString::fromLatin1(kCaptions[i]), this);
        check->setObjectName(QStringLiteral("Check%1").arg(i + 1));
        m_checks << check;
        // As wide as its caption: a click beside it does not tick it.
        layout->addWidget(check, 0, Qt::AlignLeft);
    }
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("CommandOK"));
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &FormFields::accept);
    // Wide enough for the whole caption in the title bar.
    setMinimumWidth(280);

    QString error;
    if (Database* user = Databases::user(&error)) {
        m_settings = new RecordSet(user, this);
        m_settings->setObjectName(QStringLiteral("Data1"));
        m_settings->setRecordSource(QStringLiteral("SELECT * FROM TABLE01"));
        if (m_settings->refresh()) {
            auto* binder = new FieldBinder(m_settings, this);
            for (QLineEdit* field : std::as_const(m_fields))
                binder->bind(field, field->objectName());
        } else {
            error = m_settings->lastError();
        }
    }
    if (!error.isEmpty())
        MessageBox::critical(this, error);

    // Just below and to the right of the main menu's top left corner.
    if (QWidget* menu = ScreenRegistry::instance().loaded(QStringLiteral("FormMenu")))
        move(menu->frameGeometry().topLeft() + QPoint(13, 27));
}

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

void FormFields::accept()
{
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields.at(i)->setText(m_checks.at(i)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    if (m_settings && !m_settings->refresh()) {
        MessageBox::critical(this, m_settings->lastError());
        return;
    }
    hide();
    ScreenRegistry::instance().show(QStringLiteral("FormMenu"));
}

void FormFields::closeEvent(QCloseEvent* event)
{
    ScreenRegistry::instance().show(QStringLiteral("FormMenu"));
    QWidget::closeEvent(event);
}

} // namespace tavrel
