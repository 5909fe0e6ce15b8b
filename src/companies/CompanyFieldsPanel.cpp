#include "companies/CompanyFieldsPanel.h"

#include "shell/MessageBox.h"
#include "shell/ModuleButtons.h"
#include "store/Database.h"
#include "store/FieldBinder.h"
#include "store/MasterLists.h"
#include "store/PickListModel.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolBar>

namespace tavrel {

namespace {

// A pick list over a master table and the field (by its control name) that
// a pick fills.
struct PickSpec
{
    const char* combo;
    QLatin1StringView table;
    const char* field;
};

const PickSpec kPickLists[] = {
    {"DBCombo09", MasterTables::Regions, "TEXT09"},      {"DBCombo08", MasterTables::Divisions, "TEXT13"},
    {"DBCombo01", MasterTables::Branches, "TEXT14"},     {"DBCombo02", MasterTables::Categories, "TEXT15"},
    {"DBCombo10", MasterTables::CompanyTypes, "TEXT17"}, {"DBCombo12", MasterTables::SalesPersons, "Text18"},
    {"DBCombo13", MasterTables::Managers, "Text19"},
};

// What a display setting of "0" hides, setting 1 first.
const QList<QStringList>& settingTargets()
{
    static const QList<QStringList> targets = {
        {"LabelVisit", "NUMBER01", "CommandReminder"},
        {"LabelCategory", "TEXT15"},
        {"LabelAccount", "TEXT02"},
        {"LabelBranch", "TEXT14"},
        {"LabelDivision", "TEXT13"},
        {"LabelRegion", "TEXT09"},
        {"LabelSalesManager", "Text19"},
    };
    return targets;
}

void setBackground(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

bool isFrequency(const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return true;
    bool ok = false;
    const int days = typed.trimmed().toInt(&ok);
    return ok && days >= -32768 && days <= 32767;
}

} // namespace

CompanyFieldsPanel::CompanyFieldsPanel(QWidget* screen, RecordSet* companies, QObject* parent)
    : QObject(parent), m_screen(screen), m_frame(screen->findChild<QGroupBox*>(QStringLiteral("Frame1"))),
      m_companies(companies)
{
    if (companies) {
        bindFields(companies);
        fillPickLists(companies);
    }
    for (const PickSpec& p : kPickLists) {
        auto* combo = m_screen->findChild<QComboBox*>(QString::fromLatin1(p.combo));
        auto* field = m_screen->findChild<QLineEdit*>(QString::fromLatin1(p.field));
        connect(combo, &QComboBox::activated, field, [combo, field](int) { field->setText(combo->currentText()); });
        m_pickLists.append({combo, field});
    }
    connect(frequency(), &QLineEdit::editingFinished, this, &CompanyFieldsPanel::checkFrequency);
}

QWidget* CompanyFieldsPanel::widget(const QString& name) const
{
    return m_screen->findChild<QWidget*>(name);
}

QLineEdit* CompanyFieldsPanel::frequency() const
{
    return m_screen->findChild<QLineEdit*>(QStringLiteral("NUMBER01"));
}

void CompanyFieldsPanel::bindFields(RecordSet* companies)
{
    m_binder = new FieldBinder(companies, this);
    // Every control that names a column of the company list (the .ui gives
    // them a "column" property) shows and edits it.
    for (QWidget* w : m_screen->findChildren<QWidget*>()) {
        const QString column = w->property("column").toString();
        if (column.isEmpty())
            continue;
        FieldBinder::Acceptor accept;
        if (column == CompanyColumns::VisitFrequency)
            accept = [this](const QVariant& v) { return acceptFrequencyEdit(v); };
        m_binder->bind(w, column, qobject_cast<QPlainTextEdit*>(w) ? QByteArray("plainText") : QByteArray(), accept);
    }
}

void CompanyFieldsPanel::fillPickLists(RecordSet* companies)
{
    Database* shared = companies->database();
    for (const PickSpec& p : kPickLists) {
        auto* combo = m_screen->findChild<QComboBox*>(QString::fromLatin1(p.combo));
        combo->setModel(PickListModel::read(shared, QStringLiteral("Data") + p.table, MasterListSql::all(p.table),
                                            MasterColumns::Value, combo, &m_readError));
    }
}

bool CompanyFieldsPanel::acceptFrequencyEdit(const QVariant& value)
{
    if (!m_companies)
        return false;
    const QString typed = value.toString().trimmed();
    // An emptied field holds 0; the field itself shows it once it is left.
    if (typed.isEmpty()) {
        if (!m_companies->setValue(CompanyColumns::VisitFrequency, 0))
            qWarning("The visit frequency could not be emptied: %s", qPrintable(m_companies->lastError()));
        return false;
    }
    // A number typed halfway is kept back until it is one.
    return isFrequency(typed);
}

bool CompanyFieldsPanel::frequencyIsValid() const
{
    return isFrequency(frequency()->text());
}

bool CompanyFieldsPanel::checkFrequency()
{
    QLineEdit* field = frequency();
    if (m_checking || field->isReadOnly())
        return true;
    if (field->text().trimmed().isEmpty() && m_companies && m_companies->hasCurrent()) {
        field->setText(QStringLiteral("0"));
        return true;
    }
    if (frequencyIsValid())
        return true;
    // The message takes the focus, which would end the editing once more.
    m_checking = true;
    if (m_screen->isVisible()) {
        MessageBox::information(m_screen, QStringLiteral("Please enter a number"));
    } else {
        // Asked from another screen: say where the field is, and go there.
        const QString name = m_companies ? m_companies->value(CompanyColumns::Name).toString() : QString();
        MessageBox::information(QApplication::activeWindow(),
                                QStringLiteral("The visit frequency of %1 on the company screen is not a number. "
                                               "Please enter a number there.")
                                    .arg(name));
        QTimer::singleShot(0, m_screen, [] { ModuleButtons::show(QStringLiteral("ShowCompanies")); });
    }
    field->setFocus();
    field->selectAll();
    m_checking = false;
    return false;
}

void CompanyFieldsPanel::hideBySettings(const std::function<QString(int)>& displaySetting)
{
    for (int n = 1; n <= settingTargets().size(); ++n) {
        if (displaySetting(n) != QLatin1String("0"))
            continue;
        for (const QString& name : settingTargets().at(n - 1)) {
            if (QWidget* w = widget(name)) {
                w->hide();
                w->setProperty("hiddenBySetting", true);
            }
        }
    }
}

void CompanyFieldsPanel::setEditing(bool editing, const std::function<QString(int)>& displaySetting)
{
    m_editing = editing;
    // Locked fields are read-only rather than disabled: their hints still
    // show, their text can be copied, and the zoom and reminder buttons work.
    for (QLineEdit* edit : m_frame->findChildren<QLineEdit*>())
        edit->setReadOnly(!editing);
    for (QPlainTextEdit* memo : m_frame->findChildren<QPlainTextEdit*>())
        memo->setReadOnly(!editing);
    setBackground(m_frame, editing ? m_screen->palette().color(QPalette::Button) : QColor(Qt::white));
    for (const auto& [combo, field] : std::as_const(m_pickLists)) {
        const int setting = combo->property("setting").toInt();
        if (editing) {
            combo->setCurrentIndex(combo->findText(field->text()));
            // A value no longer in the master table still shows.
            combo->setPlaceholderText(field->text());
            combo->setVisible(setting == 0 || displaySetting(setting) == QLatin1String("1"));
            field->hide();
        } else {
            combo->hide();
            // A field hidden by its display setting stays hidden.
            field->setVisible(!field->property("hiddenBySetting").toBool());
        }
    }
}

} // namespace tavrel
