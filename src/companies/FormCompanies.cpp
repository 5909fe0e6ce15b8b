#include "FormCompanies.h"

#include "Clock.h"
#include "CompanyLists.h"
#include "Database.h"
#include "Databases.h"
#include "DateText.h"
#include "Desktop.h"
#include "FieldBinder.h"
#include "FormDetails.h"
#include "FormFields.h"
#include "HintFrame.h"
#include "MessageBox.h"
#include "PickListModel.h"
#include "ProgramInfo.h"
#include "RecordSet.h"
#include "ScreenPrinter.h"
#include "ScreenRegistry.h"
#include "VisitSchedule.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace tavrel {

namespace {

const char* const kAppointmentMade = "A new appointment has been made.";

struct FieldSpec
{
    const char* column;
    const char* widget;
    const char* label;
    const char* caption;
    int column_; // layout column of the frame: 0 left, 1 right
};

// The fields of Frame1 in the order they stand, top to bottom.
const FieldSpec kFields[] = {
    {"TEXT01", "TEXT01", "LabelCompany", "COMPANY", 0},
    {"TEXT02", "TEXT02", "LabelAccount", "ACCOUNT NO.", 0},
    {"TEXT03", "TEXT03", "LabelPostalAddress", "POSTAL ADDRESS", 0},
    {"TEXT04", "TEXT04", "LabelPostalCity", "POSTAL CITY", 0},
    {"TEXT05", "TEXT05", "LabelPostalCode", "POSTAL CODE", 0},
    {"TEXT06", "TEXT06", "LabelStreet", "STREET ADDRESS", 0},
    {"TEXT07", "TEXT07", "", "", 0},
    {"TEXT08", "TEXT08", "LabelCity", "CITY", 0},
    {"TEXT09", "TEXT09", "LabelRegion", "REGION", 0},
    {"TEXT10", "TEXT10", "LabelTelephone", "TELEPHONE", 0},
    {"TEXT11", "TEXT11", "LabelTelefax", "TELEFAX", 0},
    {"TEXT13", "TEXT13", "LabelDivision", "DIVISION", 1},
    {"TEXT14", "TEXT14", "LabelBranch", "BRANCH", 1},
    {"TEXT15", "TEXT15", "LabelCategory", "CATEGORY", 1},
    {"TEXT17", "TEXT17", "LabelType", "TYPE OF COMPANY", 1},
    {"TEXT18", "Text18", "LabelSalesPerson", "SALES PERSON", 1},
    {"TEXT19", "Text19", "LabelSalesManager", "SALES MANAGER", 1},
    {"NUMBER01", "NUMBER01", "LabelVisit", "VISIT FREQUENCY", 1},
    {"TEXT21", "TextAppointment", "", "", 1},
};

struct PickSpec
{
    const char* combo;
    const char* table;
    const char* field;
    int setting; // display setting that must be "1" for it to show; 0: always
};

const PickSpec kPickLists[] = {
    {"DBCombo09", "MT08", "TEXT09", 6}, {"DBCombo08", "MT03", "TEXT13", 5}, {"DBCombo01", "MT01", "TEXT14", 4},
    {"DBCombo02", "MT02", "TEXT15", 2}, {"DBCombo10", "MT10", "TEXT17", 0}, {"DBCombo12", "MT12", "Text18", 0},
    {"DBCombo13", "MT13", "Text19", 7},
};

// What a display setting of "0" hides.
const QList<QStringList>& settingTargets()
{
    static const QList<QStringList> targets = {
        {"LabelVisit", "NUMBER01", "CommandReminder"}, {"LabelCategory", "TEXT15"}, {"LabelAccount", "TEXT02"},
        {"LabelBranch", "TEXT14"},   {"LabelDivision", "TEXT13"}, {"LabelRegion", "TEXT09"},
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

} // namespace

FormCompanies::FormCompanies(QWidget* parent) : RecordScreen(QStringLiteral("FormCompanies"), parent)
{
    QString error;
    Database* shared = Databases::shared(&error);
    Database* user = shared ? Databases::user(&error) : nullptr;
    if (shared) {
        m_companies = new RecordSet(shared, this);
        m_companies->setObjectName(QStringLiteral("DataTABLE01"));
        m_companies->setUpdatableTable(QStringLiteral("TABLE01"));
    }
    if (user) {
        m_user = new RecordSet(user, this);
        m_user->setObjectName(QStringLiteral("DataUserTABLE02"));
        m_user->setRecordSource(QStringLiteral("SELECT * FROM TABLE02"));
        if (!m_user->refresh())
            error = m_user->lastError();
    }
    build();
    if (!error.isEmpty())
        MessageBox::critical(this, error);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerLoad"));
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &FormCompanies::refreshDerived);
    m_timer->start();
}

FormCompanies::~FormCompanies() = default;

QLineEdit* FormCompanies::lineEdit(const char* name) const
{
    return qobject_cast<QLineEdit*>(m_widgets.value(QString::fromLatin1(name)));
}

void FormCompanies::build()
{
    setWindowTitle(QStringLiteral("Active Companies"));
    setBackground(this, Qt::white);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 6, 10, 8);
    outer->setSpacing(6);
    outer->addWidget(editToolbar());

    // Picker, whose companies, and the user's name.
    auto* top = new QHBoxLayout;
    auto* labelSelect = new QLabel(QStringLiteral("Select a Company..."), this);
    labelSelect->setObjectName(QStringLiteral("LabelSelect"));
    m_select = new QComboBox(this);
    m_select->setObjectName(QStringLiteral("DBComboSelect"));
    m_select->setEditable(true);
    m_select->setInsertPolicy(QComboBox::NoInsert);
    // Long lists: no completer or size pass that would read every company.
    m_select->setCompleter(nullptr);
    m_select->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_select->setMinimumContentsLength(34);
    m_select->setMaxVisibleItems(20);
    auto* view = new QListView(m_select);
    view->setUniformItemSizes(true);
    view->setLayoutMode(QListView::Batched);
    m_select->setView(view);
    if (m_companies)
        m_select->setModel(new PickListModel(m_companies, QStringLiteral("TEXT01"), m_select));
    connect(m_select, &QComboBox::activated, this, &FormCompanies::pickCompany);
    connect(m_select->lineEdit(), &QLineEdit::textEdited, this, &FormCompanies::typeAhead);
    top->addWidget(labelSelect);
    top->addWidget(m_select, 1);

    auto* display = new QGroupBox(QStringLiteral("Display"), this);
    display->setObjectName(QStringLiteral("FrameDisplay"));
    auto* displayRow = new QHBoxLayout(display);
    displayRow->setContentsMargins(6, 2, 6, 2);
    m_mine = new QRadioButton(QStringLiteral("My Companies"), display);
    m_mine->setObjectName(QStringLiteral("Option2"));
    m_all = new QRadioButton(QStringLiteral("All Companies"), display);
    m_all->setObjectName(QStringLiteral("Option1"));
    displayRow->addWidget(m_mine);
    displayRow->addWidget(m_all);
    top->addWidget(display);
    m_labelName = new QLabel(QStringLiteral("Select your Name..."), this);
    m_labelName->setObjectName(QStringLiteral("LabelName"));
    m_name = new QComboBox(this);
    m_name->setObjectName(QStringLiteral("DBComboName"));
    m_name->setMinimumContentsLength(16);
    m_name->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_userName = new QLineEdit(this);
    m_userName->setObjectName(QStringLiteral("UserTEXT03"));
    m_userName->hide();
    top->addWidget(m_labelName);
    top->addWidget(m_name);
    m_labelName->hide();
    m_name->hide();
    outer->addLayout(top);
    connect(m_all, &QRadioButton::clicked, this, &FormCompanies::chooseAllCompanies);
    connect(m_mine, &QRadioButton::clicked, this, &FormCompanies::chooseMyCompanies);
    connect(m_name, &QComboBox::activated, this, &FormCompanies::chooseName);

    auto* body = new QHBoxLayout;
    m_frame1 = new QGroupBox(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFlat(true);
    buildFields(m_frame1);
    body->addWidget(m_frame1, 1);
    auto* commands = new QWidget(this);
    buildCommands(commands);
    body->addWidget(commands);
    outer->addLayout(body);

    auto* bottom = new QHBoxLayout;
    m_labelEntered = new QLabel(this);
    m_labelEntered->setObjectName(QStringLiteral("LabelEntered"));
    m_labelClock = new QLabel(this);
    m_labelClock->setObjectName(QStringLiteral("LabelDateandTime"));
    bottom->addWidget(m_labelEntered, 1);
    bottom->addWidget(m_labelClock);
    outer->addLayout(bottom);
    outer->addWidget(navigationBar());
    hints()->frame()->setMinimumHeight(70);
    outer->addWidget(hints()->frame());

    buildPickLists();
    if (m_companies) {
        m_binder = new FieldBinder(m_companies, this);
        for (auto it = m_widgets.constBegin(); it != m_widgets.constEnd(); ++it) {
            const QString column = it.value()->property("column").toString();
            if (column.isEmpty())
                continue;
            FieldBinder::Acceptor accept;
            if (column == QLatin1String("NUMBER01"))
                accept = [this](const QVariant& v) { return acceptFrequency(v); };
            m_binder->bind(it.value(), column,
                           qobject_cast<QPlainTextEdit*>(it.value()) ? QByteArray("plainText") : QByteArray(), accept);
        }
        connect(m_companies, &RecordSet::currentChanged, this, &FormCompanies::syncPicker);
    }
    if (m_user) {
        m_userBinder = new FieldBinder(m_user, this);
        m_userBinder->bind(m_userName, QStringLiteral("TEXT03"));
    }
    buildHints();
    setEditing(false);
    finishBuilding();
    m_select->lineEdit()->installEventFilter(this);
    m_widgets.value(QStringLiteral("TEXT12"))->installEventFilter(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void FormCompanies::buildFields(QGroupBox* frame)
{
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    int rows[2] = {0, 0};
    for (const FieldSpec& f : kFields) {
        auto* edit = new QLineEdit(frame);
        edit->setObjectName(QString::fromLatin1(f.widget));
        edit->setProperty("column", QString::fromLatin1(f.column));
        edit->setMinimumWidth(190);
        m_widgets.insert(edit->objectName(), edit);
        const int col = f.column_ * 2;
        const int row = rows[f.column_]++;
        if (*f.label) {
            auto* label = new QLabel(QString::fromLatin1(f.caption), frame);
            label->setObjectName(QString::fromLatin1(f.label));
            m_widgets.insert(label->objectName(), label);
            grid->addWidget(label, row, col);
        }
        grid->addWidget(edit, row, col + 1);
    }
    m_reminder = new QPushButton(QStringLiteral("&Reminder"), frame);
    m_reminder->setObjectName(QStringLiteral("CommandReminder"));
    m_widgets.insert(m_reminder->objectName(), m_reminder);
    grid->addWidget(m_reminder, rows[1]++, 3);
    connect(m_reminder, &QPushButton::clicked, this, [] { ScreenRegistry::instance().run(QStringLiteral("ShowReminder")); });

    auto memo = [&](const char* column, const char* caption, const char* zoomName, int row) {
        auto* label = new QLabel(QString::fromLatin1(caption), frame);
        label->setObjectName(QStringLiteral("Label") + QString::fromLatin1(column));
        auto* text = new QPlainTextEdit(frame);
        text->setObjectName(QString::fromLatin1(column));
        text->setProperty("column", QString::fromLatin1(column));
        text->setFixedHeight(54);
        m_widgets.insert(text->objectName(), text);
        auto* zoom = new QPushButton(QStringLiteral("+"), frame);
        zoom->setObjectName(QString::fromLatin1(zoomName));
        zoom->setFixedWidth(28);
        m_widgets.insert(zoom->objectName(), zoom);
        auto* line = new QHBoxLayout;
        line->addWidget(text, 1);
        line->addWidget(zoom, 0, Qt::AlignTop);
        grid->addWidget(label, row, 0);
        grid->addLayout(line, row, 1, 1, 3);
    };
    const int memoRow = qMax(rows[0], rows[1]);
    memo("MEMO01", "NOTES", "CommandZoom1", memoRow);
    memo("MEMO02", "COMPANY DETAILS", "CommandZoom2", memoRow + 1);
    connect(static_cast<QPushButton*>(m_widgets.value("CommandZoom1")), &QPushButton::clicked, this,
            [this] { zoom(QStringLiteral("MEMO01"), QStringLiteral(" - Notes")); });
    connect(static_cast<QPushButton*>(m_widgets.value("CommandZoom2")), &QPushButton::clicked, this,
            [this] { zoom(QStringLiteral("MEMO02"), QStringLiteral(" - Company Details")); });

    m_labelOverdue = new QLabel(frame);
    m_labelOverdue->setObjectName(QStringLiteral("LabelOverdue"));
    m_labelOverdue->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold;"));
    m_labelOverdue->hide();
    m_labelVisited = new QLabel(frame);
    m_labelVisited->setObjectName(QStringLiteral("LabelDateLastVisited"));
    grid->addWidget(m_labelVisited, memoRow + 2, 0, 1, 2);
    grid->addWidget(m_labelOverdue, memoRow + 2, 2, 1, 2);

    // Fields with no place on the screen, bound so that the row's values are at hand.
    for (const char* hidden : {"AUTONUMBER", "TEXT20", "DATE01", "DATE03", "NUMBER02"}) {
        auto* edit = new QLineEdit(frame);
        edit->setObjectName(QString::fromLatin1(hidden));
        edit->setProperty("column", QString::fromLatin1(hidden));
        edit->hide();
        m_widgets.insert(edit->objectName(), edit);
    }
    // The web site stays usable while the frame is locked.
    auto* websiteLabel = new QLabel(QStringLiteral("WEBSITE"), this);
    websiteLabel->setObjectName(QStringLiteral("LabelWebsite"));
    auto* website = new QLineEdit(this);
    website->setObjectName(QStringLiteral("TEXT12"));
    website->setProperty("column", QStringLiteral("TEXT12"));
    m_widgets.insert(website->objectName(), website);
    auto* websiteRow = new QHBoxLayout;
    websiteRow->addWidget(websiteLabel);
    websiteRow->addWidget(website, 1);
    grid->addLayout(websiteRow, memoRow + 3, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void FormCompanies::buildPickLists()
{
    Database* shared = m_companies ? m_companies->database() : nullptr;
    for (const PickSpec& p : kPickLists) {
        QLineEdit* field = lineEdit(p.field);
        auto* combo = new QComboBox(field->parentWidget());
        combo->setObjectName(QString::fromLatin1(p.combo));
        combo->setProperty("setting", p.setting);
        combo->hide();
        // The pick list stands over its field.
        auto* grid = static_cast<QGridLayout*>(field->parentWidget()->layout());
        int row, col, rs, cs;
        grid->getItemPosition(grid->indexOf(field), &row, &col, &rs, &cs);
        grid->addWidget(combo, row, col);
        if (shared) {
            auto* list = new RecordSet(shared, combo);
            list->setObjectName(QStringLiteral("Data") + QString::fromLatin1(p.table));
            list->setRecordSource(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(p.table));
            list->refresh();
            combo->setModel(new PickListModel(list, QStringLiteral("TEXT01"), combo));
        }
        connect(combo, &QComboBox::activated, this, [combo, field](int) { field->setText(combo->currentText()); });
        m_pickLists.append({combo, field});
        m_widgets.insert(combo->objectName(), combo);
    }
    if (shared) {
        auto* names = new RecordSet(shared, m_name);
        names->setObjectName(QStringLiteral("DataMT12Name"));
        names->setRecordSource(QStringLiteral("SELECT * FROM MT12"));
        names->refresh();
        m_name->setModel(new PickListModel(names, QStringLiteral("TEXT01"), m_name));
        m_name->setCurrentIndex(-1);
    }
}

void FormCompanies::buildCommands(QWidget* column)
{
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto add = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, column);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(96);
        m_widgets.insert(b->objectName(), b);
        layout->addWidget(b);
        return b;
    };
    connect(add("CommandNew", QStringLiteral("&New")), &QPushButton::clicked, this, &FormCompanies::newCompany);
    m_edit = add("CommandEdit", QStringLiteral("&Edit"));
    connect(m_edit, &QPushButton::clicked, this, [this] { setEditing(!m_editing); });
    m_archive = add("CommandArchive", QStringLiteral("&Archive"));
    connect(m_archive, &QPushButton::clicked, this, &FormCompanies::archiveCompany);
    m_unarchive = add("CommandUnarchive", QStringLiteral("&Unarchive"));
    m_unarchive->hide();
    connect(m_unarchive, &QPushButton::clicked, this, &FormCompanies::unarchiveCompany);
    connect(add("CommandPrint", QStringLiteral("&Print")), &QPushButton::clicked, this,
            [this] { ScreenPrinter::print(this); });
    connect(add("CommandMap", QStringLiteral("&Map")), &QPushButton::clicked, this, &FormCompanies::openMap);
    layout->addStretch();
    layout->addWidget(helpButton());
    layout->addWidget(exitButton());
}

void FormCompanies::buildHints()
{
    HintFrame* h = hints();
    auto named = [this](const QString& before, const QString& after) {
        return [this, before, after] { return before + companyName() + after; };
    };
    auto hint = [&](const char* name, std::function<QString()> text) {
        if (QWidget* w = m_widgets.value(QString::fromLatin1(name)))
            h->setHint(w, std::move(text));
    };
    auto plain = [](const char* text) { return [t = QString::fromUtf8(text)] { return t; }; };
    hint("TEXT01", plain("Enter a company name."));
    hint("TEXT02", named("Enter ", "'s account number."));
    hint("TEXT03", plain("Enter a postal address."));
    hint("TEXT04", plain("Enter a postal city."));
    hint("TEXT05", plain("Enter a postal code."));
    hint("TEXT06", plain("Enter a street address."));
    hint("TEXT07", plain("Enter a street address (continued)."));
    hint("TEXT08", plain("Enter a city."));
    hint("TEXT10", named("Enter ", "'s main telephone number."));
    hint("TEXT11", named("Enter ", "'s main fax number."));
    hint("TEXT12", named("Enter ", "'s website. Double-click to go to this website"));
    hint("NUMBER01", named("How often do you want to have a meeting with ", "? Enter the frequency in days."));
    hint("MEMO01", named("Enter any notes related to ", "."));
    hint("MEMO02", named("Enter a brief description of ", ", which will be used as a 'preamble' in call reports."));
    hint("DBCombo09", named("Select the region where ", " is located."));
    hint("DBCombo08", plain("If applicable, select a division within your organization."));
    hint("DBCombo01", plain("If applicable, select a branch within your organization."));
    hint("DBCombo02", plain("If applicable, select a category."));
    hint("DBCombo10", named("What type of company is ", "? Select from the drop-down list."));
    hint("DBCombo12", named("Select a sales person responsible for ", "."));
    hint("DBCombo13", named("Select a sales manager responsible for ", "."));
    h->setHint(m_select, QStringLiteral("Start typing the name of the company until the correct name is displayed. "
                                        "You can also use the 'arrow' keys on your keyboard to navigate."));
    hint("CommandNew", plain("Enter a new company."));
    hint("CommandEdit", [this] {
        return m_editing ? QStringLiteral("Lock the controls when finished editing.") : QStringLiteral("Edit information.");
    });
    hint("CommandArchive",
         plain("If this company is no longer active, e.g. you no longer have a business relationship with this "
               "company, you can send it to the archive. If, at a future date, the relationship is restored you can "
               "remove it from the archive."));
    hint("CommandUnarchive", plain("Remove this company from the archive, back to active companies."));
    hint("CommandPrint", plain("Print this form."));
    hint("CommandReminder", named("Set a reminder in MS-Outlook as to when you need to make another appointment with ",
                                  ", based on your visit frequency. The reminder will be set two days before a visit "
                                  "is due."));
    hint("CommandMap", named("Locate ", " in Google Maps."));
    hint("CommandZoom1", named("Zoom or edit notes for ", "."));
    hint("CommandZoom2", named("Zoom or edit details for ", "."));
}

QString FormCompanies::text(const QString& column) const
{
    if (!m_companies || !m_companies->hasCurrent())
        return {};
    const QVariant v = m_companies->value(column);
    return v.typeId() == QMetaType::QDate ? DateText::toDisplay(v.toDate()) : v.toString();
}

qint64 FormCompanies::companyKey() const
{
    return m_companies && m_companies->hasCurrent() ? m_companies->value(QStringLiteral("AUTONUMBER")).toLongLong()
                                                    : 0;
}

QString FormCompanies::companyName() const
{
    return text(QStringLiteral("TEXT01"));
}

QString FormCompanies::companyKind() const
{
    return text(QStringLiteral("TEXT20"));
}

QString FormCompanies::userSetting() const
{
    return m_user && m_user->hasCurrent() ? m_user->value(QStringLiteral("TEXT03")).toString() : QString();
}

void FormCompanies::OpenCompanies()
{
    openList(false);
}

void FormCompanies::OpenArchive()
{
    openList(true);
}

void FormCompanies::openList(bool archived)
{
    if (!m_companies)
        return;
    // The user's choice as stored now.
    if (m_user && !m_user->refresh())
        MessageBox::critical(this, m_user->lastError());
    const CompanyList list = CompanyList::of(archived, userSetting());
    m_companies->setRecordSource(list.sql, list.parameters);
    if (!m_companies->refresh())
        MessageBox::critical(this, m_companies->lastError());
    m_archive->setVisible(!archived);
    m_unarchive->setVisible(archived);
    const bool all = userSetting() == CompanyList::allCompanies();
    m_all->setChecked(all);
    m_mine->setChecked(!all);
    syncPicker();
    refreshDerived();
    ScreenRegistry::instance().show(objectName());
    ScreenRegistry::instance().hide(QStringLiteral("FormMenu"));
    m_select->show();
    m_select->setFocus();
}

void FormCompanies::rebuildList()
{
    // Without a current company there is nothing to tell active from archived.
    if (!m_companies || !m_companies->hasCurrent())
        return;
    openList(companyKind() == CompanyList::archivedState());
}

void FormCompanies::chooseAllCompanies()
{
    if (!m_user || !m_user->hasCurrent())
        return;
    m_user->setValue(QStringLiteral("TEXT03"), CompanyList::allCompanies());
    if (!m_user->refresh())
        MessageBox::critical(this, m_user->lastError());
    m_labelName->hide();
    m_name->hide();
    rebuildList();
}

void FormCompanies::chooseMyCompanies()
{
    m_labelName->show();
    m_name->show();
    m_name->setFocus();
}

void FormCompanies::chooseName(int index)
{
    if (index < 0 || !m_user || !m_user->hasCurrent())
        return;
    m_user->setValue(QStringLiteral("TEXT03"), m_name->itemText(index));
    if (!m_user->refresh())
        MessageBox::critical(this, m_user->lastError());
    m_labelName->hide();
    m_name->hide();
    rebuildList();
}

void FormCompanies::pickCompany(int index)
{
    if (!m_companies || index < 0 || index >= m_companies->recordCount() || index == m_companies->position())
        return;
    m_companies->moveTo(index);
}

void FormCompanies::typeAhead(const QString& typed)
{
    if (!m_companies || typed.isEmpty())
        return;
    const int position = m_companies->findFirst(QStringLiteral("TEXT01"), typed, RecordSet::Order::NoCase);
    if (position < 0)
        return;
    // The matching name is completed in the field; Enter or a click makes it current.
    m_syncingPicker = true;
    m_select->setCurrentIndex(position);
    const QString full = m_select->itemText(position);
    m_select->lineEdit()->setText(full);
    m_select->lineEdit()->setSelection(static_cast<int>(typed.size()), static_cast<int>(full.size() - typed.size()));
    m_syncingPicker = false;
}

void FormCompanies::syncPicker()
{
    if (m_syncingPicker || !m_companies)
        return;
    m_syncingPicker = true;
    m_select->setCurrentIndex(m_companies->hasCurrent() ? m_companies->position() : -1);
    m_syncingPicker = false;
}

bool FormCompanies::makeCurrent(const QString& name)
{
    if (!m_companies)
        return false;
    const int position = m_companies->findFirst(QStringLiteral("TEXT01"), name, RecordSet::Order::NoCase);
    if (position < 0 || m_select->itemText(position).compare(name, Qt::CaseInsensitive) != 0)
        return false;
    return m_companies->moveTo(position) || m_companies->position() == position;
}

bool FormCompanies::makeCurrentKey(qint64 key)
{
    // A company's key is its row id.
    return m_companies && m_companies->moveToBookmark({key, true});
}

bool FormCompanies::acceptFrequency(const QVariant& value)
{
    const QString typed = value.toString().trimmed();
    if (typed.isEmpty()) {
        lineEdit("NUMBER01")->setText(QStringLiteral("0"));
        return false;
    }
    bool ok = false;
    const int days = typed.toInt(&ok);
    if (ok && days >= -32768 && days <= 32767)
        return true;
    MessageBox::information(this, QStringLiteral("Please enter a number"));
    lineEdit("NUMBER01")->setFocus();
    return false;
}

QString FormCompanies::displaySetting(int n) const
{
    auto* fields = ScreenRegistry::instance().screenAs<FormFields>(QStringLiteral("FormFields"));
    return fields ? fields->setting(n) : QStringLiteral("1");
}

void FormCompanies::applyDisplaySettings()
{
    for (int n = 1; n <= 7; ++n) {
        if (displaySetting(n) != QLatin1String("0"))
            continue;
        for (const QString& name : settingTargets().at(n - 1)) {
            if (QWidget* w = m_widgets.value(name)) {
                w->hide();
                w->setProperty("hiddenBySetting", true);
            }
        }
    }
    m_labelOverdue->setText(companyName() + QStringLiteral(" is overdue for a visit!"));
}

void FormCompanies::setEditing(bool editing)
{
    m_editing = editing;
    // Locked fields are read-only rather than disabled: their hints still
    // show, their text can be copied, and the zoom and reminder buttons work.
    for (QLineEdit* edit : m_frame1->findChildren<QLineEdit*>())
        edit->setReadOnly(!editing);
    for (QPlainTextEdit* memo : m_frame1->findChildren<QPlainTextEdit*>())
        memo->setReadOnly(!editing);
    setBackground(m_frame1, editing ? palette().color(QPalette::Button) : QColor(Qt::white));
    editToolbar()->setVisible(editing);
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

void FormCompanies::newCompany()
{
    if (!m_companies || !m_companies->isOpen())
        return;
    setEditing(!m_editing);
    if (!m_companies->addNew()) {
        MessageBox::critical(this, m_companies->lastError());
        return;
    }
    const QDate today = Clock::today();
    m_companies->setValue(QStringLiteral("DATE03"), today);
    m_companies->setValue(QStringLiteral("TEXT20"), CompanyList::activeState());
    m_labelEntered->setText(QStringLiteral("Entered on ") + DateText::toDisplay(today));
    lineEdit("TEXT01")->setFocus();
}

void FormCompanies::archiveCompany()
{
    if (!m_companies || !m_companies->hasCurrent())
        return;
    if (MessageBox::question(this, QStringLiteral("Are you sure you want to send ") + companyName() +
                                       QStringLiteral(" to the archives?")) != MessageBox::Yes)
        return;
    if (!m_companies->setValue(QStringLiteral("TEXT20"), CompanyList::archivedState()) || !m_companies->refresh())
        MessageBox::critical(this, m_companies->lastError());
}

void FormCompanies::unarchiveCompany()
{
    if (!m_companies || !m_companies->hasCurrent())
        return;
    m_companies->setValue(QStringLiteral("TEXT20"), CompanyList::activeState());
    m_companies->refresh();
}

void FormCompanies::openMap()
{
    const QString address = text(QStringLiteral("TEXT06")) + QStringLiteral(", ") + text(QStringLiteral("TEXT07")) +
                            QStringLiteral(", ") + text(QStringLiteral("TEXT08"));
    Desktop::openUrl(QUrl(ProgramInfo::mapSearchAddress() + QString::fromLatin1(QUrl::toPercentEncoding(address))));
}

void FormCompanies::openWebsite()
{
    const QString site = lineEdit("TEXT12")->text().trimmed();
    // An empty address opens nothing: there is no start page to ask for.
    if (site.isEmpty())
        return;
    QUrl url = QUrl::fromUserInput(site);
    if (url.isValid())
        Desktop::openUrl(url);
}

void FormCompanies::zoom(const QString& column, const QString& suffix)
{
    if (auto* details = ScreenRegistry::instance().screenAs<FormDetails>(QStringLiteral("FormDetails")))
        details->zoom(column, companyName() + suffix, text(column));
}

void FormCompanies::writeMemo(const QString& column, const QString& memo)
{
    if (m_companies && m_companies->hasCurrent() && (column == QLatin1String("MEMO01") || column == QLatin1String("MEMO02")))
        m_companies->setValue(column, memo);
}

void FormCompanies::refreshDerived()
{
    const QString name = companyName();
    const bool current = m_companies && m_companies->hasCurrent();
    // With no company (an empty list) the labels stay blank.
    m_labelEntered->setText(current ? name + QStringLiteral(" was entered on ") + text(QStringLiteral("DATE03"))
                                    : QString());
    const QString visited = text(QStringLiteral("DATE01"));
    m_labelVisited->setText(visited.isEmpty() ? QString() : name + QStringLiteral(" was last visited on ") + visited);

    if (m_companies && m_companies->hasCurrent()) {
        const std::optional<qint64> overdue =
            VisitSchedule::daysOverdue(m_companies->value(QStringLiteral("DATE01")),
                                       m_companies->value(QStringLiteral("NUMBER01")), companyKind(), Clock::today());
        m_labelOverdue->setVisible(overdue && *overdue > 0 && !m_labelOverdue->property("hiddenBySetting").toBool());
        // Unchanged values leave the row untouched.
        if (overdue)
            m_companies->setValue(QStringLiteral("NUMBER02"), *overdue);
    } else {
        m_labelOverdue->hide();
    }

    const QString whose = userSetting();
    const bool all = whose == CompanyList::allCompanies();
    const QString kind = companyKind();
    QString caption;
    if (all && kind == CompanyList::activeState())
        caption = QStringLiteral("Active Companies - ") + name;
    else if (!all && kind == CompanyList::activeState())
        caption = QStringLiteral("Active Companies [") + whose + QStringLiteral("] - ") + name;
    else if (!all && kind == CompanyList::archivedState())
        caption = QStringLiteral("Archived Companies [") + whose + QStringLiteral("] - ") + name;
    else
        caption = QStringLiteral("Archived Companies - ") + name;
    if (windowTitle() != caption)
        setWindowTitle(caption);

    QLineEdit* appointment = lineEdit("TextAppointment");
    const QString style = appointment->text() == QLatin1String(kAppointmentMade)
                              ? QStringLiteral("color: green;")
                              : QStringLiteral("color: palette(highlight);");
    if (appointment->styleSheet() != style)
        appointment->setStyleSheet(style);
    m_labelOverdue->setText(name + QStringLiteral(" is overdue for a visit!"));
    const QDateTime now = Clock::now();
    m_labelClock->setText(DateText::toDisplay(now.date()) + QLatin1Char(' ') + now.time().toString(QStringLiteral("HH:mm:ss")));

    if (isVisible()) {
        QWidget* menu = ScreenRegistry::instance().loaded(QStringLiteral("FormMenu"));
        if (menu && menu->isVisible() && menu->isEnabled())
            menu->hide();
    }
}

QString FormCompanies::actionForKey(int key) const
{
    return key == Qt::Key_F3 ? QStringLiteral("CompanyContacts") : RecordScreen::actionForKey(key);
}

void FormCompanies::changeEvent(QEvent* event)
{
    RecordScreen::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        applyDisplaySettings();
}

bool FormCompanies::eventFilter(QObject* watched, QEvent* event)
{
    if (m_select && watched == m_select->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter makes the completed company current without the combo box
        // searching every name itself.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pickCompany(m_select->currentIndex());
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_widgets.value(QStringLiteral("TEXT12"))) {
        openWebsite();
        return true;
    }
    return RecordScreen::eventFilter(watched, event);
}

void FormCompanies::closeEvent(QCloseEvent* event)
{
    m_timer->stop();
    if (m_companies && !m_companies->close())
        MessageBox::critical(this, m_companies->lastError());
    if (m_user)
        m_user->close();
    RecordScreen::closeEvent(event);
}

} // namespace tavrel
