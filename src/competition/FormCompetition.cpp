/*
 * The competitors' products screen: a grid with detail fields, search, save, delete, export, and a
 * bulk import from the home folder's workbook. The constructor opens one record set over the
 * shared database using the products list query. A binder ties the four detail fields to its
 * current row, and the grid shows its first three columns. Reset and search both requery that same
 * record set through list(). Save stores the row being typed, rebuilds the display texts and lists
 * everything again. When the shared database cannot be opened, m_products stays null; the list
 * commands then report m_openError or return quietly, while export still runs.
 */
#include "competition/FormCompetition.h"
#include "ui_FormCompetition.h"

#include "competition/CompetitionTexts.h"
#include "competition/CompetitorProducts.h"
#include "office/Desktop.h"
#include "office/SheetImport.h"
#include "shell/EditToolbar.h"
#include "shell/GridFollow.h"
#include "shell/HelpKey.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "shell/Pointer.h"
#include "shell/ReportExport.h"
#include "shell/ScreenRegistry.h"
#include "shell/SearchField.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/FieldBinder.h"
#include "store/GridModel.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolBar>

namespace tavrel {

namespace {

// The grid shows competitor, product and equivalent; notes and the display
// text are read for the detail fields only.
constexpr int kShownColumns = 3;

} // namespace

FormCompetition::FormCompetition(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormCompetition>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormCompetition"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(CompetitionTexts::productsCaption());
    // The window is filled with the button colour; without autofill the Window role would not be
    // painted behind the child widgets.
    QPalette face = palette();
    face.setColor(QPalette::Window, palette().color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    placeControls();

    // On failure Databases::shared leaves the reason in m_openError and m_products stays null, so
    // every later use of m_products is guarded.
    Database* shared = Databases::shared(&m_openError);
    if (shared) {
        m_products = new RecordSet(shared, this);
        m_products->setObjectName(QStringLiteral("Data1"));
        // Rows are read through the list query, but edits are written back to the products table
        // named here.
        m_products->setUpdatableTable(CompetitorProductColumns::Table);
        m_products->setRecordSource(CompetitorProducts::listSql());
        m_binder = new FieldBinder(m_products, this);
        m_binder->bind(m_ui->TextCompetitor, QStringLiteral("Competitor"));
        m_binder->bind(m_ui->TextProduct, QStringLiteral("Competitor's Product"));
        m_binder->bind(m_ui->TextEquivalent, QStringLiteral("Equivalent"));
        // Notes is bound through its plainText property rather than the binder's default property.
        m_binder->bind(m_ui->TextNotes, QStringLiteral("Notes"), QByteArrayLiteral("plainText"));
        m_ui->DBGrid1->setModel(new GridModel(m_products, m_ui->DBGrid1));
    }
    connectCommands();
    installHints();
    HelpKey::install(this);
    // When the menu screen is loaded this screen takes its size, but never less than its own
    // minimum size hint.
    if (QWidget* menu = ScreenRegistry::instance().loaded(QStringLiteral("FormMenu")))
        resize(menu->size().expandedTo(minimumSizeHint()));
}

FormCompetition::~FormCompetition() = default;

void FormCompetition::placeControls()
{
    m_toolbar = makeEditToolbar(this);
    m_ui->layoutScreen->insertWidget(0, m_toolbar);
    m_hints = new HintFrame(this);
    m_hints->frame()->setMinimumHeight(70);
    m_ui->layoutScreen->addWidget(m_hints->frame());
    // The import choice frame starts hidden; showImportChoice swaps it with the details frame.
    m_ui->Frame1->hide();
    m_ui->layoutImport->setStretch(0, 1);
    m_ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
    m_ui->DBGrid1->horizontalHeader()->setDefaultSectionSize(200);
    m_ui->DBGrid1->verticalHeader()->setDefaultSectionSize(22);
}

void FormCompetition::connectCommands()
{
    connect(m_ui->CommandReset, &QPushButton::clicked, this, [this] {
        QString error;
        if (!reset(&error))
            MessageBox::critical(this, error);
    });
    connect(m_ui->CommandNew, &QPushButton::clicked, this, &FormCompetition::newProduct);
    connect(m_ui->CommandSave, &QPushButton::clicked, this, [this] {
        QString error;
        if (!save(&error))
            MessageBox::critical(this, error);
    });
    connect(m_ui->CommandDelete, &QPushButton::clicked, this, &FormCompetition::deleteProduct);
    connect(m_ui->CommandExcel, &QPushButton::clicked, this, &FormCompetition::exportProducts);
    // The first Import button only shows the choice; CommandImport2 hides the choice again and
    // then runs the import.
    connect(m_ui->CommandImport, &QPushButton::clicked, this, [this] { showImportChoice(true); });
    connect(m_ui->CommandEdit, &QPushButton::clicked, this, &FormCompetition::editWorkbook);
    connect(m_ui->CommandImport2, &QPushButton::clicked, this, [this] {
        showImportChoice(false);
        Import();
    });
    // The typed text is passed to search(), and a failed query is shown to the user.
    new SearchField(m_ui->TextSearch, [this](const QString& text) {
        QString error;
        if (!search(text, &error))
            MessageBox::critical(this, error);
    });
    // The buttons above are connected even without a list, so they can still report the open
    // error; navigation and grid following need m_products.
    if (!m_products)
        return;
    // A move refused is said through the list's errorOccurred (below).
    connect(m_ui->CommandFirst, &QPushButton::clicked, m_products,
            [this] { static_cast<void>(m_products->moveFirst()); });
    connect(m_ui->CommandPrevious, &QPushButton::clicked, m_products, [this] {
        // Previous does nothing on the first row (position 0) instead of asking the list to move
        // before it.
        if (m_products->position() > 0)
            static_cast<void>(m_products->movePrevious());
    });
    connect(m_ui->CommandNext, &QPushButton::clicked, m_products, [this] {
        // Next does nothing on the last row: with 5 rows at position 4, 4 + 1 < 5 fails.
        if (m_products->position() + 1 < m_products->recordCount())
            static_cast<void>(m_products->moveNext());
    });
    connect(m_ui->CommandLast, &QPushButton::clicked, m_products,
            [this] { static_cast<void>(m_products->moveLast()); });
    followGrid(m_ui->DBGrid1, m_products);
    connect(m_products, &RecordSet::currentChanged, this, &FormCompetition::showPosition);
    connect(m_products, &RecordSet::rowsReset, this, [this] {
        // A requery can bring all columns back, so columns from kShownColumns onward (notes,
        // display text) are hidden again after every reset.
        for (int c = kShownColumns; c < m_products->columnNames().size(); ++c)
            m_ui->DBGrid1->setColumnHidden(c, true);
        showPosition();
    });
    connect(m_products, &RecordSet::errorOccurred, this,
            [this](const QString& error) { MessageBox::critical(this, error); });
}

void FormCompetition::installHints()
{
    const QString details = QStringLiteral(
        "Enter competitor's product information and your equivalents. Do not forget to save before you exit.");
    m_hints->setHint(m_ui->CommandDelete, QStringLiteral("Deletes this record."));
    m_hints->setHint(m_ui->CommandExcel, QStringLiteral("Send to MS-Excel."));
    m_hints->setHint(m_ui->CommandImport, QStringLiteral("Import competitor's information. Press F1 for help."));
    m_hints->setHint(m_ui->CommandNew, QStringLiteral("Add new record."));
    m_hints->setHint(m_ui->CommandSave, QStringLiteral("Save your changes."));
    m_hints->setHint(m_ui->CommandReset, QStringLiteral("Reset your search to display all records."));
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->TextCompetitor, m_ui->TextProduct, m_ui->TextEquivalent,
                                                      m_ui->TextNotes})
        m_hints->setHint(w, details);
    m_hints->setHint(m_ui->TextSearch, QStringLiteral("Enter text or partial text of a product and press 'Enter'."));
    m_hints->setHint(m_ui->Data1, QStringLiteral("Navigate through your records."));
    // Each child of the navigation bar gets the same hint, so hovering its buttons shows it as
    // well.
    for (QWidget* w : m_ui->Data1->findChildren<QWidget*>())
        m_hints->setHint(w, QStringLiteral("Navigate through your records."));
    // Watching starts only after every hint is registered.
    m_hints->watch();
}

bool FormCompetition::reset(QString* error)
{
    return list(CompetitorProducts::listSql(), {}, error);
}

bool FormCompetition::search(const QString& text, QString* error)
{
    return list(CompetitorProducts::searchSql(), CompetitorProducts::searchParameters(text), error);
}

// Shared by reset and search; without a record set it fails with the reason the database could not
// be opened.
bool FormCompetition::list(const QString& sql, const QVariantList& params, QString* error)
{
    if (m_products)
        return m_products->requery(sql, params, error);
    if (error)
        *error = m_openError;
    return false;
}

bool FormCompetition::save(QString* error)
{
    if (!m_products) {
        if (error)
            *error = m_openError;
        return false;
    }
    // The row being typed is stored before the texts are derived from it.
    if (!m_products->storePending()) {
        if (error)
            *error = m_products->lastError();
        return false;
    }
    // The display texts are rebuilt across the whole table; reset then lists again so the grid
    // shows the new texts in competitor order.
    if (!CompetitorProducts::rebuildDisplayTexts(*m_products->database(), error))
        return false;
    return reset(error);
}

void FormCompetition::newProduct()
{
    if (!m_products)
        return;
    if (!m_products->addNew()) {
        MessageBox::critical(this, m_products->lastError());
        return;
    }
    m_ui->TextCompetitor->setFocus();
}

void FormCompetition::deleteProduct()
{
    if (!m_products || !m_products->hasCurrent())
        return;
    const QString product = m_products->value(QStringLiteral("Competitor's Product")).toString();
    // The question names the product; anything but Yes leaves the row in place.
    if (MessageBox::question(this, CompetitionTexts::deleteQuestion(product)) != MessageBox::Yes)
        return;
    // Refresh runs only after a successful delete, so the grid and position drop the removed row;
    // either failure shows lastError.
    if (!m_products->deleteCurrent() || !m_products->refresh())
        MessageBox::critical(this, m_products->lastError());
}

QString FormCompetition::workbookPath() const
{
    return CompetitorProducts::workbookPath();
}

void FormCompetition::showImportChoice(bool show)
{
    // The label is rebuilt each time because workbookPath() can give the .xlsx or the .xls file,
    // depending on which exists.
    m_ui->LabelImport->setText(CompetitionTexts::importChoice(workbookPath()));
    m_ui->Frame1->setVisible(show);
    m_ui->FrameDetails->setVisible(!show);
}

void FormCompetition::editWorkbook()
{
    QString error;
    bool opened = false;
    {
        // The busy pointer is scoped so it is gone before any message box appears.
        BusyPointer busy;
        opened = Desktop::openFile(workbookPath(), &error);
    }
    // The choice frame is hidden whether or not the workbook opened.
    showImportChoice(false);
    if (!opened)
        MessageBox::critical(this, error);
}

void FormCompetition::Import()
{
    const QString path = workbookPath();
    // Rows imported from a workbook still open elsewhere would come back
    // with that program's next save.
    if (!SheetImport::lockFileOf(path).isEmpty()) {
        MessageBox::information(this, CompetitionTexts::workbookOpenElsewhere(path));
        return;
    }
    if (!m_products) {
        MessageBox::critical(this, m_openError);
        return;
    }
    // imported turns true only when storing the pending row, reading the sheet and storing its
    // rows all succeed. emptied starts true, so a sheet that is left alone counts as fine in the
    // messages below.
    const SheetImport products = CompetitorProducts::import(path);
    ImportRows rows;
    QString error;
    bool imported = false;
    bool emptied = true;
    QString emptyError;
    {
        BusyPointer busy;
        // A row being typed is stored first; the workbook is read with no
        // transaction open, so nobody waits for the database meanwhile.
        if (!m_products->storePending())
            error = m_products->lastError();
        else if (products.read(&rows, &error) && products.store(*m_products->database(), rows, nullptr, &error))
            imported = true;
        // Emptied only once the rows are committed, so a failure here loses
        // nothing; a sheet that held only its headings is left as it is.
        if (imported && (!rows.rows.isEmpty() || rows.emptyRows > 0 || rows.duplicateRows > 0))
            emptied = SheetImport::emptySheet(path, rows, &emptyError);
        // The list is read again even after a failed import; a relist error replaces error only
        // when the import succeeded, so a failed import keeps its own reason.
        QString listError;
        if (!reset(&listError) && imported)
            error = listError;
    }
    // Exactly one outcome message is shown: failure, imported but not emptied, or imported.
    if (!imported)
        MessageBox::critical(this, CompetitionTexts::importFailed(path, error));
    else if (!emptied)
        MessageBox::information(this, CompetitionTexts::importedNotEmptied(path, emptyError));
    else
        MessageBox::information(this, CompetitionTexts::imported(path));
    // After a successful import, a relist failure is reported on its own.
    if (imported && !error.isEmpty())
        MessageBox::critical(this, error);
}

void FormCompetition::exportProducts()
{
    // The list as stored: the row being typed goes in too.
    if (m_products && !m_products->storePending()) {
        MessageBox::critical(this, m_products->lastError());
        return;
    }
    // Without a record set the report is still exported, with no pending row to store.
    exportReport(this, CompetitorProducts::exportReport());
}

void FormCompetition::showPosition()
{
    if (!m_products)
        return;
    const int position = m_products->position();
    const int count = m_products->recordCount();
    // Position -1 means no current row; otherwise the count is 1-based, so position 0 of 12 rows
    // reads "Record 1 of 12".
    m_ui->LabelData1->setText(position < 0 ? QStringLiteral("No records")
                                           : QStringLiteral("Record %1 of %2").arg(position + 1).arg(count));
    const QModelIndex current = m_ui->DBGrid1->model()->index(position, 0);
    // The grid is moved only when it stands on another row, so the same index is not set again on
    // every change.
    if (current.isValid() && m_ui->DBGrid1->currentIndex().row() != position)
        m_ui->DBGrid1->setCurrentIndex(current);
}

void FormCompetition::closeEvent(QCloseEvent* event)
{
    // If closing the list fails, a close the user asked for is refused so the edits stay on
    // screen; a close from code still goes ahead after the message.
    if (m_products && !m_products->close()) {
        MessageBox::critical(this, m_products->lastError());
        if (event->spontaneous()) {
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
}

} // namespace tavrel
