/*
 * The price-list screen. One RecordSet over the price list table feeds both the grid and the
 * detail fields, through a FieldBinder. Its commands list or search, add, delete one row or all
 * listed rows, import the price workbook, export, and attach or view a document for each product.
 * The record set's signals keep the hidden columns, the column widths and the document buttons in
 * step with the current row. Pending edits are stored before a delete of all rows, an import or an
 * export, and the record set is closed when the screen closes.
 */
#include "prices/FormPriceList.h"
#include "ui_FormPriceList.h"

#include "office/SheetImport.h"
#include "prices/FormPriceListDelete.h"
#include "prices/PriceList.h"
#include "shell/DocumentViewer.h"
#include "shell/EditToolbar.h"
#include "shell/FileDialog.h"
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

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QTextCursor>
#include <QToolBar>

namespace tavrel {

namespace {

// The grid shows product, currency, price and notes; the document path is
// read for the detail field only.
constexpr int kShownColumns = 4;
const QString kProduct = PriceList::Product;
const QString kDocument = PriceListColumns::Document;

} // namespace

// placeControls runs before the database is touched, so the toolbar, hints frame and notes
// handling exist even when it cannot be opened. connectCommands runs after m_products is set,
// because it only wires the record set's signals when there is one.
FormPriceList::FormPriceList(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormPriceList>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormPriceList"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Price List"));
    placeControls();

    // When the shared database cannot be opened, m_products and m_binder stay null and m_openError
    // keeps the reason, which list(), Import and the Reset and search handlers show.
    Database* shared = Databases::shared(&m_openError);
    if (shared) {
        m_products = new RecordSet(shared, this);
        m_products->setObjectName(QStringLiteral("DataTABLE13"));
        m_products->setUpdatableTable(PriceListColumns::Table);
        m_products->setRecordSource(PriceList::listSql());
        m_binder = new FieldBinder(m_products, this);
        m_binder->bind(m_ui->TEXT01, kProduct);
        m_binder->bind(m_ui->TEXT03, PriceList::Currency);
        m_binder->bind(m_ui->TEXT02, PriceList::Price);
        m_binder->bind(m_ui->MEMO01, PriceList::Notes, QByteArrayLiteral("plainText"));
        m_binder->bind(m_ui->TEXT04, kDocument);
        m_ui->DBGrid1->setModel(new GridModel(m_products, m_ui->DBGrid1));
    }
    connectCommands();
    installHints();
    HelpKey::install(this);
    // The screen opens at the size of the loaded menu form, but never smaller than its own layout
    // needs.
    if (QWidget* menu = ScreenRegistry::instance().loaded(QStringLiteral("FormMenu")))
        resize(menu->size().expandedTo(minimumSizeHint()));
    // Starts with the image and View button hidden unless a current row already has a document.
    showDocumentButtons();
}

FormPriceList::~FormPriceList() = default;

void FormPriceList::fitColumns()
{
    // The four columns fit the grid's width: currency and price as wide as
    // their headings, the product a third, the notes the rest, so that
    // nothing is cut off behind a scroll bar.
    QHeaderView* header = m_ui->DBGrid1->horizontalHeader();
    // Before the first query the header can have fewer than four sections, and then nothing is
    // sized. The product gets a third of the viewport, but at least 160: a 600-pixel viewport
    // gives 200, and a 300-pixel one gives 160, not 100.
    if (header->count() < kShownColumns)
        return;
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->resizeSection(0, qMax(160, m_ui->DBGrid1->viewport()->width() / 3));
}

void FormPriceList::placeControls()
{
    m_toolbar = makeEditToolbar(this);
    m_ui->layoutScreen->insertWidget(0, m_toolbar);
    m_hints = new HintFrame(this);
    m_hints->frame()->setMinimumHeight(70);
    m_ui->layoutScreen->addWidget(m_hints->frame());
    m_ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(40, 40));
    m_ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
    m_ui->DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    m_ui->MEMO01->setTabChangesFocus(true);
    m_ui->MEMO01->installEventFilter(this);
    // Pasted line breaks become blanks, so the notes stay on one line too.
    connect(m_ui->MEMO01, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_ui->MEMO01->toPlainText();
        if (!text.contains(QLatin1Char('\n')))
            return;
        const int cursor = m_ui->MEMO01->textCursor().position();
        m_ui->MEMO01->setPlainText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        QTextCursor moved = m_ui->MEMO01->textCursor();
        moved.setPosition(cursor);
        m_ui->MEMO01->setTextCursor(moved);
    });
    // A search error, or the open error when there is no record set, is shown as it happens.
    new SearchField(m_ui->TextSearch, [this](const QString& text) {
        QString error;
        if (!search(text, &error))
            MessageBox::critical(this, error);
    });
}

void FormPriceList::connectCommands()
{
    connect(m_ui->CommandReset, &QPushButton::clicked, this, [this] {
        QString error;
        if (!reset(&error))
            MessageBox::critical(this, error);
    });
    connect(m_ui->CommandNew, &QPushButton::clicked, this, &FormPriceList::newProduct);
    connect(m_ui->CommandDelete, &QPushButton::clicked, this, &FormPriceList::showDeleteDialog);
    connect(m_ui->CommandImport, &QPushButton::clicked, this, &FormPriceList::Import);
    connect(m_ui->CommandExcel, &QPushButton::clicked, this, &FormPriceList::exportList);
    connect(m_ui->CommandAdd, &QPushButton::clicked, this, &FormPriceList::chooseDocument);
    connect(m_ui->CommandView, &QPushButton::clicked, this, &FormPriceList::viewDocument);
    // Without a record set the buttons stay connected, but nothing follows the grid and the record
    // set handlers below are not connected.
    if (!m_products)
        return;
    // Every error of the list is said as it happens (below).
    followGrid(m_ui->DBGrid1, m_products);
    connect(m_products, &RecordSet::currentChanged, this, &FormPriceList::showDocumentButtons);
    connect(m_products, &RecordSet::valueChanged, this, [this](const QString& column) {
        if (column == kDocument)
            showDocumentButtons();
    });
    // After each reset of the rows, every column past the four shown is hidden again, the document
    // path among them. The widths are fitted, and the document buttons are set for the new current
    // row.
    connect(m_products, &RecordSet::rowsReset, this, [this] {
        for (int c = kShownColumns; c < m_products->columnNames().size(); ++c)
            m_ui->DBGrid1->setColumnHidden(c, true);
        fitColumns();
        showDocumentButtons();
    });
    connect(m_products, &RecordSet::errorOccurred, this,
            [this](const QString& error) { MessageBox::critical(this, error); });
}

void FormPriceList::installHints()
{
    // These two hints are functions, so each names the product current when the hint is shown;
    // with no current row the name is empty.
    m_hints->setHint(m_ui->CommandAdd, [this] {
        return QStringLiteral("Attach a document such as product speficifation or an image of the product to %1.")
            .arg(product());
    });
    m_hints->setHint(m_ui->CommandView, [this] {
        return QStringLiteral("View a document such as product speficifation or an image of the product to %1.")
            .arg(product());
    });
    m_hints->setHint(m_ui->CommandImport, QStringLiteral("Import price list. Press F1 for help."));
    m_hints->setHint(m_ui->CommandNew, QStringLiteral("Add new record."));
    m_hints->setHint(m_ui->CommandDelete,
                     QStringLiteral("Delete. Allows you the option to delete this record or to delete all records."));
    m_hints->setHint(m_ui->CommandExcel, QStringLiteral("Send to MS-Excel."));
    m_hints->setHint(m_ui->MEMO01, QStringLiteral("Enter any notes such as description, size or special features "
                                                  "related to the product."));
    m_hints->setHint(m_ui->TextSearch, QStringLiteral("Enter text or partial text of a product and press 'Enter'."));
    m_hints->watch();
}

// Empty when the database did not open or no row is current.
QString FormPriceList::product() const
{
    return m_products && m_products->hasCurrent() ? m_products->value(kProduct).toString() : QString();
}

bool FormPriceList::reset(QString* error)
{
    return list(PriceList::listSql(), {}, error);
}

bool FormPriceList::search(const QString& text, QString* error)
{
    return list(PriceList::searchSql(), PriceList::searchParameters(text), error);
}

// Reset and search both end here. Without a record set they report the open error, and only when
// the caller passes an error string.
bool FormPriceList::list(const QString& sql, const QVariantList& params, QString* error)
{
    if (m_products)
        return m_products->requery(sql, params, error);
    if (error)
        *error = m_openError;
    return false;
}

void FormPriceList::newProduct()
{
    if (!m_products)
        return;
    // A failed addNew shows the reason and leaves the focus where it was. Otherwise the product
    // field takes focus for the new row.
    if (!m_products->addNew()) {
        MessageBox::critical(this, m_products->lastError());
        return;
    }
    m_ui->TEXT01->setFocus();
}

void FormPriceList::showDeleteDialog()
{
    // The dialog is made once as a child of this screen; later clicks show and raise that same
    // one.
    if (!m_deleteDialog)
        m_deleteDialog = new FormPriceListDelete(this);
    m_deleteDialog->show();
    m_deleteDialog->raise();
    m_deleteDialog->activateWindow();
}

void FormPriceList::deleteCurrent()
{
    if (!m_products || !m_products->hasCurrent())
        return;
    const QString question = QStringLiteral("Are you sure toy want to delete %1?").arg(product());
    if (MessageBox::warningQuestion(this, question) != MessageBox::Yes)
        return;
    // The list is refreshed only after the delete succeeded. A failure of either step shows
    // lastError.
    if (!m_products->deleteCurrent() || !m_products->refresh())
        MessageBox::critical(this, m_products->lastError());
}

void FormPriceList::deleteListed()
{
    if (!m_products)
        return;
    // The rows listed now are the ones the user is asked about; what the
    // list shows after the answer does not change them.
    if (!m_products->storePending()) {
        MessageBox::critical(this, m_products->lastError());
        return;
    }
    // The ids are captured before the question, so the rows deleted are the rows listed when the
    // user was asked.
    const std::vector<qint64> listed = m_products->rowIds();
    if (MessageBox::warningQuestion(
            this, QStringLiteral("Are you sure toy want to delete all records on the price list?")) != MessageBox::Yes)
        return;
    QString error;
    bool deleted = false;
    {
        BusyPointer busy;
        deleted = PriceList::deleteRows(*m_products->database(), listed, &error);
        // A refresh failure replaces the error only when the delete itself succeeded; otherwise
        // the delete's own error is the one shown.
        if (!m_products->refresh() && deleted)
            error = m_products->lastError(), deleted = false;
    }
    if (!deleted)
        MessageBox::critical(this, error);
}

void FormPriceList::chooseDocument()
{
    if (!m_products || !m_products->hasCurrent())
        return;
    const QString path = FileDialog::getOpenFileName(this, QStringLiteral("Attach a document to %1").arg(product()));
    if (path.isEmpty())
        return;
    // The path is stored with native separators. A failed store shows lastError and leaves the
    // document buttons as they were.
    if (!m_products->setValue(kDocument, QDir::toNativeSeparators(path)))
        MessageBox::critical(this, m_products->lastError());
}

void FormPriceList::viewDocument()
{
    if (!m_products || !m_products->hasCurrent())
        return;
    const QString path = m_products->value(kDocument).toString();
    // With no document attached, the screen offers to attach one instead of opening the viewer.
    if (path.isEmpty()) {
        const QString question =
            QStringLiteral("There are no documents attached to %1. Do you want to attach a document?").arg(product());
        if (MessageBox::question(this, question) == MessageBox::Yes)
            chooseDocument();
        return;
    }
    QString error;
    // A false return with an empty error is not reported.
    if (!DocumentViewer::show(this, path, product(), &error) && !error.isEmpty())
        MessageBox::critical(this, error);
}

void FormPriceList::showDocumentButtons()
{
    // The image and View button show only when a current row has a non-empty document path.
    const bool attached = m_products && m_products->hasCurrent() && !m_products->value(kDocument).toString().isEmpty();
    m_ui->Image1->setVisible(attached);
    m_ui->CommandView->setVisible(attached);
}

void FormPriceList::Import()
{
    const QString path = PriceList::workbookPath();
    const QString question =
        QStringLiteral("Do you want to edit or import the spreadsheet %1 ?").arg(QDir::toNativeSeparators(path));
    if (MessageBox::warningQuestion(this, question) != MessageBox::Yes)
        return;
    // Rows imported from a workbook still open elsewhere would come back
    // with that program's next save.
    if (!SheetImport::lockFileOf(path).isEmpty()) {
        MessageBox::information(
            this, QStringLiteral("The workbook %1 is open in another program. Save and close it there, then import "
                                 "again.")
                      .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // The question and the lock check come first, so without a database the user still hears about
    // an open workbook before the open error.
    if (!m_products) {
        MessageBox::critical(this, m_openError);
        return;
    }
    QString error;
    bool imported = false;
    {
        BusyPointer busy;
        // A pending edit that cannot be stored stops the import, and its reason is shown in the
        // import failure message.
        if (!m_products->storePending())
            error = m_products->lastError();
        else
            imported = PriceList::import(*m_products->database(), path, nullptr, &error);
        // The list is reset whether the import worked or not, so the grid shows the table as it
        // now is. A reset failure takes over the error only after a successful import, and is then
        // shown on its own.
        QString listError;
        if (!reset(&listError) && imported)
            error = listError;
    }
    if (!imported) {
        MessageBox::critical(this, QStringLiteral("There was an error importing the price list.\n%1\n\n"
                                                  "This error could have been caused by the following:\n\n"
                                                  "You changed the headers in the MS-Excel spreadsheet.\n"
                                                  "You moved the speadsheet from its original location.")
                                       .arg(error));
    } else if (!error.isEmpty()) {
        MessageBox::critical(this, error);
    }
}

void FormPriceList::exportList()
{
    // The list as stored: the row being typed goes in too.
    if (m_products && !m_products->storePending()) {
        MessageBox::critical(this, m_products->lastError());
        return;
    }
    exportReport(this, PriceList::exportReport());
}

bool FormPriceList::eventFilter(QObject* watched, QEvent* event)
{
    // Return and Enter in the notes are swallowed with a beep; together with the textChanged
    // handler, typed and pasted breaks never reach the text.
    if (watched == m_ui->MEMO01 && event->type() == QEvent::KeyPress) {
        // The notes stay on one line.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QApplication::beep();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormPriceList::closeEvent(QCloseEvent* event)
{
    // When the record set cannot close, its error is shown. A close the user started is then
    // refused and the screen stays open; a close from the program goes ahead after the message.
    if (m_products && !m_products->close()) {
        MessageBox::critical(this, m_products->lastError());
        if (event->spontaneous()) {
            event->ignore();
            return;
        }
    }
    // The delete dialog is only hidden here. As a child it is deleted with this screen, which is
    // deleted on close.
    if (m_deleteDialog)
        m_deleteDialog->hide();
    QWidget::closeEvent(event);
}

} // namespace tavrel
