/*
 * Shows call reports of every company in a stand-alone screen, with its own record set on the
 * shared database and a ReportViewer wired to the form's controls. An opener replaces the caption
 * and rows through open. find searches the phrase in the find box, through the text search index
 * when the phrase allows it and the index can be prepared, and otherwise through the plain LIKE
 * query. reset stops the search and shows all reports again. Closing first stores any pending
 * edit.
 */
#include "activities/FormAllCallReports.h"
#include "ui_FormAllCallReports.h"

#include "activities/ReportLists.h"
#include "activities/ReportViewer.h"
#include "shell/CurrentCompany.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"
#include "shell/SearchIndexPreparation.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/FieldBinder.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"
#include "store/TextSearchIndex.h"

#include <QCloseEvent>
#include <QGroupBox>

namespace tavrel {

FormAllCallReports::FormAllCallReports(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::FormAllCallReports>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormAllCallReports"));
    // The screen is freed once closed, so an opener must not use its pointer after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // A white window colour with auto-fill paints the background behind the controls.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    m_hints = new HintFrame(this);
    m_hints->frame()->setMinimumHeight(70);
    m_ui->layoutScreen->addWidget(m_hints->frame());

    QString error;
    // Any error in getting the shared database lands in error; it is shown only at the end of the
    // constructor, once the screen is built.
    m_records = new RecordSet(Databases::shared(&error), this);
    m_records->setObjectName(QStringLiteral("DataTABLE08"));
    m_records->setUpdatableTable(CallReportColumns::Table);
    ReportViewer::Controls c;
    c.view = m_ui->RichTextBox1;
    c.position = m_ui->LabelPosition;
    c.find = m_ui->TextFind;
    c.zoomIn = m_ui->CommandZoomIn;
    c.zoomOut = m_ui->CommandZoomOut;
    c.word = m_ui->CommandWord;
    c.outlook = m_ui->CommandOutlook;
    c.load = m_ui->LabelLoad;
    c.imageWord = m_ui->ImageWord;
    c.imageOutlook = m_ui->ImageOutlook;
    // The viewer has the screen as its QObject parent, so it is destroyed with the screen.
    m_viewer = new ReportViewer(this, c, m_records);
    // The subject is the same for every report, with no company in it.
    m_viewer->setMailSubject([] { return QStringLiteral("Call Report"); });
    auto* binder = new FieldBinder(m_records, this);
    // Each hidden field is bound by its object name, so DATE01 and NUMBER01 must be the names of
    // the columns they show.
    for (QLineEdit* hidden : {m_ui->DATE01, m_ui->NUMBER01}) {
        binder->bind(hidden, hidden->objectName());
        hidden->hide();
    }

    connect(m_ui->CommandFind, &QPushButton::clicked, this, &FormAllCallReports::find);
    connect(m_ui->TextFind, &QLineEdit::returnPressed, this, &FormAllCallReports::find);
    connect(m_ui->CommandReset, &QPushButton::clicked, this, &FormAllCallReports::reset);
    // connectMoves looks the four move buttons up by object name, so the form must use those
    // names.
    connectMoves(this, m_records);

    m_hints->setHint(m_ui->CommandZoomIn, QStringLiteral("Zoom in."));
    m_hints->setHint(m_ui->CommandZoomOut, QStringLiteral("Zoom out."));
    m_hints->setHint(m_ui->CommandWord, QStringLiteral("Send to MS-Word"));
    m_hints->setHint(m_ui->CommandOutlook, QStringLiteral("Send to MS-Outlook"));
    m_hints->setHint(m_ui->TextFind, QStringLiteral("Enter the phrase you are looking for."));
    m_hints->setHint(m_ui->CommandFind, QStringLiteral("Search all call reports containing text you enter. "
                                                       "Searches are not case sensitive."));
    for (QWidget* move : {m_ui->CommandFirst, m_ui->CommandPrevious, m_ui->CommandNext, m_ui->CommandLast})
        m_hints->setHint(move, QStringLiteral("Navigate your call reports."));
    // Called after every hint is set.
    m_hints->watch();
    // As large as the company screen, when it is there.
    if (CurrentCompany* companies = CurrentCompany::loaded())
        resize(companies->screen()->size().expandedTo(minimumSizeHint()));
    // On an error no rows are loaded, so the list stays empty.
    if (!error.isEmpty())
        MessageBox::critical(this, error);
    else
        m_viewer->showRows(allReports());
}

FormAllCallReports::~FormAllCallReports() = default;

ReportQuery FormAllCallReports::allReports()
{
    return {ReportListSql::allCallReports(), {}};
}

ReportQuery FormAllCallReports::searchQuery(const QString& phrase)
{
    // The phrase goes in as the one bound LIKE pattern.
    return {ReportListSql::callReportsContaining(), {containsPattern(phrase)}};
}

ReportQuery FormAllCallReports::indexedQuery(const QString& phrase)
{
    // The index supplies both the condition and its bound values in place of the LIKE pattern.
    return {ReportListSql::callReportsWhere(TextSearchIndex::condition()), TextSearchIndex::parameters(phrase)};
}

bool FormAllCallReports::prepareIndex()
{
    Database* db = m_records->database();
    // With no database this is false, so find falls back to the plain query.
    return db && prepareSearchIndex(this, *db, TextSearchIndex::Target::callReports(),
                                    QStringLiteral("Preparing the search of all call reports..."));
}

bool FormAllCallReports::open(const QString& caption, const ReportQuery& query, QString* error)
{
    setWindowTitle(caption);
    return m_viewer->showRows(query, error);
}

bool FormAllCallReports::find()
{
    QString error;
    const QString phrase = m_ui->TextFind->text();
    // The index narrows the candidates; without it every report is read,
    // with the same result.
    const bool indexed = TextSearchIndex::canUse(phrase) && prepareIndex();
    const bool ok = m_viewer->search(indexed ? indexedQuery(phrase) : searchQuery(phrase), &error);
    if (!ok)
        MessageBox::critical(this, error);
    return ok;
}

bool FormAllCallReports::reset()
{
    // The search stops before the full list is loaded, so no old highlight or timer tick runs over
    // the new rows.
    m_viewer->stopSearch();
    m_ui->TextFind->clear();
    m_ui->TextFind->setFocus();
    QString error;
    const bool ok = m_viewer->showRows(allReports(), &error);
    if (!ok)
        MessageBox::critical(this, error);
    return ok;
}

void FormAllCallReports::closeEvent(QCloseEvent* event)
{
    // An edit that cannot be stored is said; the user's own close keeps the
    // list open with it.
    if (!m_records->close()) {
        MessageBox::critical(this, m_records->lastError());
        if (event->spontaneous()) {
            event->ignore();
            return;
        }
    }
    // The base handler accepts the event, and the screen is then deleted on close.
    QWidget::closeEvent(event);
}

} // namespace tavrel
