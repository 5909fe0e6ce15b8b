/*
 * Builds the master tables screen, where each command button loads one pick list into a single
 * grid. A static table ties every command to its label, its table and its hint. The constructor
 * connects those commands to showList, which requeries the one shared RecordSet and retitles the
 * MasterListModel grid. The grid exists only if the shared database opens; otherwise every list
 * command reports m_openError. Edit unlocks the model, Delete in the grid removes the current
 * value after a question, and the two replacement commands refresh the values before opening
 * FormFindandReplace.
 */
#include "companies/FormMastertables.h"
#include "ui_FormMastertables.h"

#include "companies/FormFindandReplace.h"
#include "companies/MasterListModel.h"
#include "shell/HelpKey.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "store/Databases.h"
#include "store/MasterLists.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>

namespace tavrel {

const QList<FormMastertables::List>& FormMastertables::lists()
{
    namespace M = MasterTables;
    // A function-local static, built on the first call; the constructor's button lambdas keep
    // references to its elements, which stay valid for the rest of the program.
    static const QList<List> all = {
        {"CommandRegion", QStringLiteral("Region"), M::Regions,
         QStringLiteral("Enter regions where companies are located.")},
        {"CommandBranch", QStringLiteral("Branch"), M::Branches, QStringLiteral("Enter your branches if applicable.")},
        {"CommandDivision", QStringLiteral("Division"), M::Divisions,
         QStringLiteral("Enter divisions in your company if applicable.")},
        {"CommandSalesperson", QStringLiteral("Sales Person"), M::SalesPersons,
         QStringLiteral("Enter all sales people in your organization.")},
        {"CommandManager", QStringLiteral("Manager"), M::Managers,
         QStringLiteral("If applicable, enter all sales managers in your organization.")},
        {"CommandIndustry", QStringLiteral("Industry Group"), M::IndustryGroups,
         QStringLiteral("Enter industry groups e.g. 'Construction' or 'Adhesives' if applicable.")},
        {"CommandOccupation", QStringLiteral("Occupation"), M::Occupations,
         QStringLiteral("Enter generic name of functions or occupations assigned to contacts, e.g. Accounting, "
                        "Technical, Purchasing etc.")},
        {"CommandTitle", QStringLiteral("Title"), M::Titles,
         QStringLiteral("Enter titles assigned to your contacts e.g. Mr., Mrs. , Dr. etc.")},
        {"CommandTypeofContact", QStringLiteral("Type of Company"), M::CompanyTypes,
         QStringLiteral("Enter what type of companies you deal with e.g. Customer, Supplier, Prospect etc.")},
        {"CommandCategory", QStringLiteral("Category"), M::Categories,
         QStringLiteral("Assign categories according to importance e.g.  A, B and C.")},
        {"CommandProjects", QStringLiteral("Projects"), M::ProjectNames,
         QStringLiteral("Enter project name like the generic name of your product group.")},
    };
    return all;
}

FormMastertables::FormMastertables(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormMastertables>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormMastertables"));
    // Closing destroys the screen, and with it the record set and the grid's model, which are
    // owned by it and its grid.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Mastertables"));
    // placeControls creates m_hints, which installHints needs at the end of the constructor.
    placeControls();

    // If the shared database cannot be opened, m_values and m_model stay null and the reason is
    // kept in m_openError, so showList can report it on each command.
    if (Database* shared = Databases::shared(&m_openError)) {
        m_values = new RecordSet(shared, this);
        m_values->setObjectName(QStringLiteral("Data1"));
        m_model = new MasterListModel(m_values, m_ui->DBGrid1);
        m_ui->DBGrid1->setModel(m_model);
        // Any error the record set reports is shown in a message box over this screen.
        connect(m_values, &RecordSet::errorOccurred, this,
                [this](const QString& error) { MessageBox::critical(this, error); });
    }

    for (const List& list : lists()) {
        // The command is found by the object name given in the table; Q_ASSERT flags an entry
        // without a matching button, but only in debug builds.
        auto* command = findChild<QPushButton*>(QLatin1String(list.command));
        Q_ASSERT(command);
        // Capturing list by reference works because it is an element of the static table from
        // lists().
        connect(command, &QPushButton::clicked, this, [this, &list] {
            QString error;
            if (!showList(list, &error))
                MessageBox::critical(this, error);
        });
    }
    connect(m_ui->CommandEdit, &QPushButton::clicked, this, &FormMastertables::edit);
    connect(m_ui->CommandReplaceSP, &QPushButton::clicked, this,
            [this] { openReplacement(ReplacedName::SalesPerson); });
    connect(m_ui->CommandReplaceSM, &QPushButton::clicked, this,
            [this] { openReplacement(ReplacedName::SalesManager); });
    connect(m_ui->CommandHelp, &QPushButton::clicked, this,
            [] { ScreenRegistry::instance().run(QStringLiteral("ShowHelp")); });
    installHints();
    HelpKey::install(this);
    // The filter routes Delete pressed in the grid to eventFilter.
    m_ui->DBGrid1->installEventFilter(this);
}

FormMastertables::~FormMastertables() = default;

void FormMastertables::placeControls()
{
    // A plain white sheet in one fixed size: the main menu's.
    setAutoFillBackground(true);
    QPalette sheet = palette();
    sheet.setColor(QPalette::Window, Qt::white);
    setPalette(sheet);
    // The menu's size is grown to fit this screen's controls, e.g. a 800x600 menu and a 820x500
    // size hint give 820x600; without a loaded menu the size is not fixed.
    if (QWidget* menu = ScreenRegistry::instance().loaded(QStringLiteral("FormMenu")))
        setFixedSize(menu->size().expandedTo(minimumSizeHint()));
    m_hints = new HintFrame(this);
    m_hints->frame()->setMinimumHeight(70);
    m_ui->layoutGrid->addWidget(m_hints->frame());
    // Both replacement commands start hidden; showList shows the one belonging to the chosen list.
    m_ui->CommandReplaceSP->hide();
    m_ui->CommandReplaceSM->hide();
    m_ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
    m_ui->DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui->DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
}

void FormMastertables::installHints()
{
    for (const List& list : lists())
        m_hints->setHint(findChild<QPushButton*>(QLatin1String(list.command)), list.hint);
    m_hints->setHint(m_ui->CommandEdit, QStringLiteral("Edit your mastertables."));
    m_hints->setHint(m_ui->CommandReplaceSP, QStringLiteral("Replace a sales person."));
    m_hints->setHint(m_ui->CommandReplaceSM, QStringLiteral("Replace a sales manager."));
    m_hints->setHint(m_ui->CommandHelp, QStringLiteral("Tavrel Help."));
    m_hints->watch();
    // The bare screen points to the manual rather than hiding the frame.
    m_hints->setHint(this, QStringLiteral("For detailed information on setting up your mastertables, press F1."));
}

bool FormMastertables::showList(const List& list, QString* error)
{
    if (!m_values) {
        if (error)
            *error = m_openError;
        return false;
    }
    // On a failed requery the screen is left as it was: table, heading and commands still belong
    // to the previous list.
    if (!m_values->requery(MasterListSql::alphabetical(list.table), {}, error))
        return false;
    m_table = list.table;
    m_model->setHeading(list.label);
    // The sales person list shows CommandReplaceSP, the manager list shows CommandReplaceSM, and
    // any other list hides both.
    const bool salesPeople = list.table == MasterTables::SalesPersons;
    const bool managers = list.table == MasterTables::Managers;
    if (salesPeople)
        m_ui->CommandReplaceSP->show();
    if (managers)
        m_ui->CommandReplaceSM->show();
    if (!salesPeople && !managers) {
        m_ui->CommandReplaceSP->hide();
        m_ui->CommandReplaceSM->hide();
    }
    return true;
}

void FormMastertables::edit()
{
    if (!m_model)
        return;
    // Only true is ever set here; nothing in this screen locks the grid again.
    m_model->setEditable(true);
    m_ui->DBGrid1->setEnabled(true);
    m_ui->DBGrid1->setFocus();
}

void FormMastertables::openReplacement(ReplacedName which)
{
    // What was typed last is in the list the replacement offers.
    if (m_values && m_values->isOpen() && !m_values->refresh())
        return;
    ScreenRegistry& screens = ScreenRegistry::instance();
    auto* replacement = screens.screenAs<FormFindandReplace>(QStringLiteral("FormFindandReplace"));
    if (!replacement)
        return;
    QString error;
    // A failed Load is reported over the replacement screen, which is still shown.
    if (!replacement->Load(which, &error))
        MessageBox::critical(replacement, error);
    screens.show(QStringLiteral("FormFindandReplace"));
}

void FormMastertables::deleteCurrentValue()
{
    const QModelIndex current = m_ui->DBGrid1->currentIndex();
    // The new-row line is excluded: with 3 values, rows 0 to 2 hold them and row 3 is the new-row
    // line, which newRowLine returns.
    if (!m_model || !m_model->isEditable() || !current.isValid() || current.row() >= m_model->newRowLine())
        return;
    const QString value = current.data().toString();
    if (MessageBox::question(this, QStringLiteral("Delete '%1' from this list?").arg(value)) != MessageBox::Yes)
        return;
    // deleteCurrent acts on the record set's current record, so the set is first moved to the
    // grid's row.
    if (!m_values->moveTo(current.row()) || !m_values->deleteCurrent())
        return; // the list has said why
}

bool FormMastertables::eventFilter(QObject* watched, QEvent* event)
{
    // Delete on a value of the grid removes it, once confirmed. While a value
    // is being typed the key goes to the line editor, not to the grid.
    if (watched == m_ui->DBGrid1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        deleteCurrentValue();
        // Delete is consumed even when nothing is removed, so the grid never handles it itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavrel
