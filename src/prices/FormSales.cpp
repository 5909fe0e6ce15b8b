/*
 * Imports one sheet of a sales workbook into the user database and keeps the chosen workbook,
 * sheet and two column names in the user's settings. On start the saved choices are restored.
 * Choosing a workbook reads its sheet names, and each sheet change reads that sheet's heading row
 * to fill the date and account lists. After every change the Open and Import buttons are enabled
 * or disabled again. Import checks the fields and saves them. It then runs the copy on a
 * background task with a database connection of its own, keeping the screen disabled until the
 * task reports back.
 */
#include "prices/FormSales.h"
#include "ui_FormSales.h"

#include "office/Desktop.h"
#include "office/WorkbookReader.h"
#include "prices/SalesFigures.h"
#include "shell/BackgroundTask.h"
#include "shell/FileDialog.h"
#include "shell/FormHelp.h"
#include "shell/HelpKey.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "shell/Pointer.h"
#include "shell/ScreenRegistry.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/UserSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>

#include <memory>

namespace tavrel {

namespace {

// Puts the reason under the first line of a fixed explanation; used both when the user database is
// unavailable and when the import itself fails.
QString importFailed(const QString& reason)
{
    return QStringLiteral("There was an error importing the sales figures.\n%1\n\n"
                          "This error could have the following causes:\n\n"
                          "You entered incorrect information in the mandatory fields.\n"
                          "The workbook is not an MS-Excel workbook (.xlsx or .xls).")
        .arg(reason);
}

} // namespace

FormSales::FormSales(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormSales>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormSales"));
    // The screen is destroyed when closed, so nothing here outlives one visit.
    setAttribute(Qt::WA_DeleteOnClose);
    // The designed size is fixed first; after the hint frame is inserted the size only grows to
    // fit it and never shrinks below the design.
    setFixedSize(size());
    m_hints = new HintFrame(this);
    m_hints->frame()->setMinimumHeight(90);
    m_ui->layoutScreen->insertWidget(2, m_hints->frame());
    setFixedSize(sizeHint().expandedTo(size()));
    // With NoInsert, typed text stays as the current text but is never added to the list; every
    // change re-checks which commands are allowed.
    for (QComboBox* combo : {m_ui->TextSheet, m_ui->TextDate, m_ui->TextAC}) {
        combo->setInsertPolicy(QComboBox::NoInsert);
        connect(combo, &QComboBox::currentTextChanged, this, &FormSales::updateCommands);
    }
    m_hints->setHint(m_ui->CommandOpen, QStringLiteral("Opens the selected spreadsheet."));
    m_hints->setHint(m_ui->TextAC,
                     QStringLiteral("Enter the name of the column, or first cell in the column, that represents the "
                                    "account number field in the spreadsheet. It is very important that the correct "
                                    "field name is entered. If unsure, click on 'Open' to open the spreadsheet."));
    m_hints->setHint(m_ui->TextDate,
                     QStringLiteral("Enter the name of the column, or first cell in the column, that represents the "
                                    "date field in the spreadsheet. It is very important that the correct field name "
                                    "is entered. If unsure, click on 'Open' to open the spreadsheet."));
    m_hints->setHint(m_ui->TextSheet,
                     QStringLiteral("Enter the name of the worksheet in the spreadsheet. It is very important that the "
                                    "correct sheet name is entered. If unsure, click on 'Open' to open the "
                                    "spreadsheet."));
    m_hints->watch();
    connect(m_ui->CommandBrowse, &QPushButton::clicked, this, [this] {
        const QString folder = QFileInfo(m_ui->TextPath->text()).absolutePath();
        const QString path = FileDialog::getOpenFileName(this, windowTitle(), folder,
                                                         QStringLiteral("MS-Excel workbooks (*.xls *.xlsx)"));
        if (!path.isEmpty())
            chooseWorkbook(path);
    });
    // offerSheets blocks this signal while it refills the sheets and then calls offerHeadings
    // itself, so the headings are read once per refill rather than once per item.
    connect(m_ui->TextSheet, &QComboBox::currentTextChanged, this, &FormSales::offerHeadings);
    connect(m_ui->CommandOpen, &QPushButton::clicked, this, [this] {
        QString error;
        bool opened = false;
        {
            // The busy pointer's scope ends before any message box, so the normal pointer is back
            // while the user reads the error.
            BusyPointer busy;
            // The field shows native separators (see chooseWorkbook), so they are converted back
            // before the file is opened.
            opened = Desktop::openFile(QDir::fromNativeSeparators(m_ui->TextPath->text()), &error);
        }
        if (!opened)
            MessageBox::critical(this, error);
    });
    connect(m_ui->CommandImport, &QPushButton::clicked, this, &FormSales::Import);
    connect(m_ui->CommandHelp, &QPushButton::clicked, this,
            [] { ScreenRegistry::instance().run(QStringLiteral("ShowHelp")); });
    HelpKey::install(this);
    loadSettings();
}

FormSales::~FormSales() = default;

// Returns quietly when there is no user database or the settings cannot be read. Setting the sheet
// is not signal-blocked, so it re-reads the headings before the two saved column names are filled
// in.
void FormSales::loadSettings()
{
    Database* user = Databases::user();
    if (!user)
        return;
    UserSettings settings(user);
    if (!settings.load())
        return;
    m_ui->TextPath->setText(settings.salesWorkbook());
    offerSheets();
    m_ui->TextSheet->setCurrentText(settings.salesSheet());
    m_ui->TextDate->setCurrentText(settings.salesDateColumn());
    m_ui->TextAC->setCurrentText(settings.salesAccountColumn());
    updateCommands();
}

// The chain stops at the first failing step and shows that error; Import goes on to import even
// when storing fails.
void FormSales::storeSettings()
{
    UserSettings settings(Databases::user());
    if (!settings.load() || !settings.setSalesWorkbook(m_ui->TextPath->text()) ||
        !settings.setSalesSheet(m_ui->TextSheet->currentText().trimmed()) ||
        !settings.setSalesDateColumn(m_ui->TextDate->currentText().trimmed()) ||
        !settings.setSalesAccountColumn(m_ui->TextAC->currentText().trimmed()))
        MessageBox::critical(this, settings.lastError());
}

void FormSales::chooseWorkbook(const QString& path)
{
    m_ui->TextPath->setText(QDir::toNativeSeparators(path));
    offerSheets();
    updateCommands();
}

// The sheet typed so far is kept across the refill. A workbook that cannot be opened offers no
// sheets and shows no error. When nothing was typed the first sheet is chosen: with sheets Jan and
// Feb and an empty field, Jan becomes current.
void FormSales::offerSheets()
{
    const QString path = QDir::fromNativeSeparators(m_ui->TextPath->text());
    const QString typed = m_ui->TextSheet->currentText();
    WorkbookReader reader;
    QString ignored;
    const QStringList sheets = !path.isEmpty() && reader.open(path, &ignored) ? reader.sheetNames() : QStringList();
    {
        const QSignalBlocker blocker(m_ui->TextSheet);
        m_ui->TextSheet->clear();
        m_ui->TextSheet->addItems(sheets);
        // The blocker stops each clear, add and set from re-reading headings; offerHeadings runs
        // once afterwards.
        m_ui->TextSheet->setCurrentText(typed.isEmpty() && !sheets.isEmpty() ? sheets.first() : typed);
    }
    offerHeadings();
}

void FormSales::offerHeadings()
{
    const QString path = QDir::fromNativeSeparators(m_ui->TextPath->text());
    const QString sheet = m_ui->TextSheet->currentText().trimmed();
    QStringList headings;
    WorkbookReader reader;
    QString ignored;
    // Only the heading row is read, however long the sheet.
    // A sheet that cannot be read offers no headings; the import says why.
    if (!path.isEmpty() && !sheet.isEmpty() && reader.open(path, &ignored) &&
        !reader.forEachRow(
            sheet,
            [&headings](int, const QVariantList& cells) {
                // Every cell of the heading row becomes a trimmed heading; returning false ends
                // the walk after this row.
                for (const QVariant& cell : cells)
                    headings << cell.toString().trimmed();
                return false;
            },
            &ignored))
        headings.clear();
    // The lists offer whatever SalesFigures::columnNames returns for these headings, so an empty
    // list yields only what it returns for none.
    headings = SalesFigures::columnNames(headings);
    for (QComboBox* combo : {m_ui->TextDate, m_ui->TextAC}) {
        // Blocked so that updateCommands runs once at the end; the typed column name stays as it
        // was even when the new headings do not hold it.
        const QSignalBlocker blocker(combo);
        const QString typed = combo->currentText();
        combo->clear();
        combo->addItems(headings);
        combo->setCurrentText(typed);
    }
    updateCommands();
}

// Open needs only a path; Import also needs both column names. The sheet is not checked here,
// since Import rejects an empty sheet with its own message.
void FormSales::updateCommands()
{
    const bool path = !m_ui->TextPath->text().isEmpty();
    m_ui->CommandOpen->setEnabled(path);
    m_ui->CommandImport->setEnabled(path && !m_ui->TextDate->currentText().trimmed().isEmpty() &&
                                    !m_ui->TextAC->currentText().trimmed().isEmpty());
}

// All three fields are compared trimmed, so spaces alone count as empty. Settings are saved before
// the database is fetched, so the choices are kept even if the import then fails.
void FormSales::Import()
{
    if (m_ui->TextDate->currentText().trimmed().isEmpty() || m_ui->TextAC->currentText().trimmed().isEmpty() ||
        m_ui->TextSheet->currentText().trimmed().isEmpty()) {
        MessageBox::information(this, QStringLiteral("You must complete all fields!"));
        return;
    }
    storeSettings();
    QString error;
    Database* user = Databases::user(&error);
    if (!user) {
        MessageBox::critical(this, importFailed(error));
        return;
    }
    // The worker captures only copies of the path and the source, so it reads no widget and does
    // not use this thread's connection.
    const QString userPath = user->path();
    const SalesFigures::Source source{QDir::fromNativeSeparators(m_ui->TextPath->text()),
                                      m_ui->TextSheet->currentText().trimmed(), m_ui->TextDate->currentText().trimmed(),
                                      m_ui->TextAC->currentText().trimmed()};
    // A large workbook takes a while: it is read and stored on a worker with
    // its own connection, the screen disabled meanwhile.
    auto emptied = std::make_shared<SalesFigures::Emptied>();
    setEnabled(false);
    // emptied is shared between the worker, which fills it during the import, and the finished
    // handler, which reads it afterwards; the shared pointer keeps it alive for both.
    BackgroundTask* task =
        BackgroundTask::start(this, [userPath, source, emptied](QString* why, const BackgroundTask::Advance&) {
            // A connection of its own is opened on the worker; if that fails, its error becomes
            // the reason the task reports.
            Database own;
            if (!own.open(userPath)) {
                *why = own.lastError();
                return false;
            }
            return SalesFigures::import(own, source, why, emptied.get());
        });
    // The screen is re-enabled before any message. The note about emptied cells is added only when
    // their count is nonzero.
    connect(task, &BackgroundTask::finished, this, [this, emptied](bool imported, const QString& why) {
        setEnabled(true);
        if (imported) {
            QString done = QStringLiteral("Sales figures have been imported successfully");
            if (emptied->cells)
                done += QStringLiteral("\n\n") + emptied->sentence();
            MessageBox::information(this, done);
        } else {
            MessageBox::critical(this, importFailed(why));
        }
    });
}

} // namespace tavrel
