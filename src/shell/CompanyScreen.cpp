#include "shell/CompanyScreen.h"

#include "shell/CompanyPicker.h"
#include "shell/CurrentCompany.h"
#include "shell/ModalScope.h"

#include <QComboBox>
#include <QLineEdit>

namespace tavrel {

CompanyScreen::CompanyScreen(const QString& name, QWidget* parent) : RecordScreen(name, parent) {}

CurrentCompany* CompanyScreen::company() const
{
    return CurrentCompany::loadedAs(m_companyScreen);
}

void CompanyScreen::followCompanyScreen(QComboBox* selector)
{
    CurrentCompany* loaded = CurrentCompany::loaded();
    QWidget* screen = loaded ? loaded->screen() : nullptr;
    if (m_picker && screen == m_companyScreen)
        return;
    if (m_picker) {
        // This may run from the old picker's own signal: it lets go of the
        // selector at once and is deleted once that signal is over.
        QComboBox* combo = m_picker->comboBox();
        combo->removeEventFilter(m_picker);
        combo->lineEdit()->removeEventFilter(m_picker);
        QObject::disconnect(combo, nullptr, m_picker, nullptr);
        QObject::disconnect(combo->lineEdit(), nullptr, m_picker, nullptr);
        m_picker->disconnect();
        ModalScope::deleteWhenSafe(m_picker);
        m_picker = nullptr;
    }
    m_companyScreen = screen;
    if (!loaded || !loaded->list())
        return;
    takePlace();
    m_picker = new CompanyPicker(selector, loaded, this);
    connect(m_picker, &CompanyPicker::picked, this, &CompanyScreen::companyPicked);
}

bool CompanyScreen::readCompanyKey(qint64* key, QString* error)
{
    *key = 0;
    CurrentCompany* current = company();
    return !current || current->storedKey(key, error);
}

bool CompanyScreen::loadCompany(QComboBox* selector, qint64* key, QString* error)
{
    followCompanyScreen(selector);
    QString why;
    if (!readCompanyKey(key, &why)) {
        if (error)
            *error = why;
        return false;
    }
    setLoadedCompanyKey(*key);
    return true;
}

QString CompanyScreen::companyName() const
{
    CurrentCompany* current = company();
    return current && m_companyKey ? current->name() : QString();
}

QVariant CompanyScreen::companyValue(const QString& column) const
{
    CurrentCompany* current = company();
    if (!current || current->key() != m_companyKey)
        return {};
    return current->value(column);
}

void CompanyScreen::companyPicked()
{
    QString error;
    if (!Load(&error))
        loadFailed(error);
}

void CompanyScreen::showEvent(QShowEvent* event)
{
    // Before the window appears, so it opens where the company screen is.
    takePlace();
    RecordScreen::showEvent(event);
}

void CompanyScreen::takePlace()
{
    // A company screen hidden behind another keeps the place it was last
    // shown in; one never shown has none yet.
    if (!m_companyScreen || !m_companyScreen->testAttribute(Qt::WA_WState_Created))
        return;
    resize(m_companyScreen->size().expandedTo(minimumSizeHint()));
    move(m_companyScreen->pos());
}

} // namespace tavrel
