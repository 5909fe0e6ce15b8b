/*
 * The competitor activity screen for the loaded company: rows of product group, product, units per
 * annum and cost, stamped with the date and company details when edited. Three record sets share
 * the database. One holds the activity rows, bound to the fields and the grid; the other two feed
 * the product and product group pick lists. The grid and an editing panel take turns: New or Edit
 * opens the panel, and Finish checks the typed units and lists the company's rows again, which
 * closes the panel. The pick lists write to the row only when the user picks or types, and
 * showPickedTexts brings them back to the row's values.
 */
#include "competition/FormCompetitors.h"
#include "ui_FormCompetitors.h"

#include "competition/CompetitionTexts.h"
#include "competition/CompetitorActivity.h"
#include "competition/CompetitorProducts.h"
#include "shell/CurrentCompany.h"
#include "shell/GridFollow.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "shell/ScreenClock.h"
#include "shell/ScreenPrinter.h"
#include "shell/ScreenRegistry.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/DateText.h"
#include "store/FieldBinder.h"
#include "store/GridModel.h"
#include "store/MasterLists.h"
#include "store/PickListModel.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QTimer>
#include <QToolBar>

namespace tavrel {

namespace {

// The headings of the grid's columns, bound to the fields.
const QString kDate = CompetitorActivity::Edited;
const QString kGroup = CompetitorActivity::ProductGroup;
const QString kProduct = CompetitorActivity::Product;
const QString kUnits = CompetitorActivity::UnitsPerAnnum;
const QString kCost = CompetitorActivity::CostPerUnit;

} // namespace

FormCompetitors::FormCompetitors(QWidget* parent)
    : CompanyScreen(QStringLiteral("FormCompetitors"), parent), m_ui(std::make_unique<Ui::FormCompetitors>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormCompetitors"));
    // The caption starts with no company name; refreshDerived puts the loaded company's name in.
    setWindowTitle(CompetitionTexts::activityCaption(QString()));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    placeSharedControls();
    openRecordSets();
    bindFields();
    connectCommands();
    installHints();
    followCompanyScreen(m_ui->DBComboSelect);
    finishBuilding();
    // The editing panel starts hidden, so the grid is shown first.
    m_ui->Frame1->hide();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerLoad"));
    // Every 100 ms refreshDerived updates the clock, and it changes the caption only when it
    // differs.
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &FormCompetitors::refreshDerived);
    m_timer->start();
}

FormCompetitors::~FormCompetitors() = default;

void FormCompetitors::placeSharedControls()
{
    arrangeSharedControls(m_ui->layoutScreen, m_ui->layoutCommands);
    // NUMBER01 carries the company key for the binder, but is never shown.
    m_ui->NUMBER01->hide();
    m_ui->ComboCurrency->addItems(
        {QStringLiteral("$"), QStringLiteral("€"), QStringLiteral("£"), QStringLiteral("¥"), QStringLiteral("R")});
    m_ui->ComboCurrency->setPlaceholderText(CompetitionTexts::currencyPrompt());
    // No currency is selected, so the placeholder prompt shows until the user picks one.
    m_ui->ComboCurrency->setCurrentIndex(-1);
    m_ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
    m_ui->DBGrid1->horizontalHeader()->setDefaultSectionSize(130);
    m_ui->DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    for (QComboBox* combo : {m_ui->DBComboProductGroup, m_ui->DBComboProduct})
        combo->setInsertPolicy(QComboBox::NoInsert);
    // Long product lists: type-ahead halves the ordered list instead of a
    // completer that would read every product.
    // No size pass over every entry either: the lists keep a fixed width
    // and read only the entries they show.
    for (QComboBox* combo : {m_ui->DBComboProductGroup, m_ui->DBComboProduct}) {
        combo->setCompleter(nullptr);
        combo->setMaxVisibleItems(20);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // The product list is wider (50 characters) than the group list (30), because product
        // texts hold both product and competitor.
        combo->setMinimumContentsLength(combo == m_ui->DBComboProduct ? 50 : 30);
        auto* view = new QListView(combo);
        // Uniform item sizes and batched layout let the view size itself from one item instead of
        // measuring each one.
        view->setUniformItemSizes(true);
        view->setLayoutMode(QListView::Batched);
        combo->setView(view);
    }
    for (QPushButton* b : {m_ui->CommandNew, m_ui->CommandEdit, m_ui->CommandPrint, helpButton(), exitButton()})
        b->setMinimumWidth(96);
}

void FormCompetitors::openRecordSets()
{
    Database* shared = Databases::shared(&m_openError);
    // On failure none of the three record sets exist; later code checks m_rows alone, because the
    // three are created together.
    if (!shared)
        return;
    m_rows = new RecordSet(shared, this);
    m_rows->setObjectName(QStringLiteral("DataTABLE10"));
    // The record source is set later in requery, once the loaded company key is known.
    m_rows->setUpdatableTable(CompetitorActivityColumns::Table);
    m_products = new RecordSet(shared, this);
    m_products->setObjectName(QStringLiteral("DataTABLE11"));
    m_products->setRecordSource(CompetitorProducts::displayTextsSql());
    m_productGroups = new RecordSet(shared, this);
    m_productGroups->setObjectName(QStringLiteral("DataMT04"));
    m_productGroups->setRecordSource(MasterListSql::all(MasterTables::IndustryGroups));
}

void FormCompetitors::bindFields()
{
    if (!m_rows)
        return;
    m_ui->DBComboProductGroup->setModel(
        new PickListModel(m_productGroups, MasterColumns::Value, m_ui->DBComboProductGroup));
    m_ui->DBComboProduct->setModel(
        new PickListModel(m_products, CompetitorProductColumns::DisplayText, m_ui->DBComboProduct));
    m_binder = new FieldBinder(m_rows, this);
    m_binder->bind(m_ui->NUMBER01, CompetitorActivityColumns::CompanyKey);
    m_binder->bind(m_ui->DATE01, kDate);
    // A number still being typed ("1," of "1,500") is kept back without a
    // word; Finish and every move check it.
    m_binder->bind(m_ui->NUMBER02, kUnits, {}, [](const QVariant& value) {
        QString plain;
        return readUnits(value.toString(), &plain) && plain == value.toString().trimmed();
    });
    m_binder->bind(m_ui->TEXT04, kCost);
    m_ui->DBGrid1->setModel(new GridModel(m_rows, m_ui->DBGrid1));
    // The pick lists are not bound through their current text: a list that
    // is read again moves its current entry on its own, and that is no
    // choice of the user's. They show the row's value, and only what the
    // user picks or types goes to the row.
    for (QComboBox* combo : {m_ui->DBComboProductGroup, m_ui->DBComboProduct}) {
        const QString column = combo == m_ui->DBComboProduct ? kProduct : kGroup;
        // activated fires only for a user's pick, so a list that resets or moves its own index
        // writes nothing.
        connect(combo, &QComboBox::activated, this, [this, combo, column](int index) {
            if (!m_rows->setValue(column, combo->itemText(index)))
                MessageBox::critical(this, m_rows->lastError());
        });
        // textEdited comes only from typing. Completion runs first, so the row receives the
        // completed entry: typing the start of an entry stores the whole entry.
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, combo, column] {
            completePick(combo, combo->lineEdit()->text());
            if (!m_rows->setValue(column, combo->lineEdit()->text()))
                MessageBox::critical(this, m_rows->lastError());
        });
        // After a list is read again, the combo shows the row's value once more.
        connect(combo->model(), &QAbstractItemModel::modelReset, this, &FormCompetitors::showPickedTexts);
    }
    connect(m_rows, &RecordSet::currentChanged, this, &FormCompetitors::showPickedTexts);
    // Only the two pick columns need the combos redrawn.
    connect(m_rows, &RecordSet::valueChanged, this, [this](const QString& column) {
        if (column == kGroup || column == kProduct)
            showPickedTexts();
    });
}

void FormCompetitors::showPickedTexts()
{
    for (QComboBox* combo : {m_ui->DBComboProductGroup, m_ui->DBComboProduct}) {
        const QString column = combo == m_ui->DBComboProduct ? kProduct : kGroup;
        // With no current row, both combos are cleared.
        const QString text = m_rows && m_rows->hasCurrent() ? m_rows->value(column).toString() : QString();
        // A combo that already shows the row's text is left alone, so typing and selection in it
        // are not disturbed.
        if (combo->currentText() == text && combo->lineEdit()->text() == text)
            continue;
        // The combo's signals are blocked, so clearing the index and setting the text are not
        // taken as a pick.
        const QSignalBlocker blocker(combo);
        const int cursor = combo->lineEdit()->cursorPosition();
        // Index -1 ensures no list entry stays selected when the row's text is not one of the
        // entries.
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
        // The cursor is put back only while the user is in the combo, so typing continues where it
        // was.
        if (combo->hasFocus())
            combo->lineEdit()->setCursorPosition(cursor);
    }
}

void FormCompetitors::connectCommands()
{
    connect(m_ui->CommandNew, &QPushButton::clicked, this, &FormCompetitors::newRow);
    connect(m_ui->CommandEdit, &QPushButton::clicked, this, &FormCompetitors::toggleEdit);
    connect(m_ui->CommandPrint, &QPushButton::clicked, this, [this] { ScreenPrinter::print(this); });
    connect(m_ui->ComboCurrency, &QComboBox::activated, this, &FormCompetitors::chooseCurrency);
    // Here the toolbar's Delete removes the current row, not a character.
    if (auto* remove = editToolbar()->findChild<QAction*>(QStringLiteral("Delete"))) {
        // All existing handlers of the toolbar's Delete are removed before deleteRow is attached.
        disconnect(remove, &QAction::triggered, nullptr, nullptr);
        connect(remove, &QAction::triggered, this, &FormCompetitors::deleteRow);
    }
    if (!m_rows)
        return;
    followGrid(m_ui->DBGrid1, m_rows, [this](const QString& error) { MessageBox::critical(this, error); });
    connect(m_rows, &RecordSet::rowsReset, this, [this] {
        // Columns from CompetitorActivity::ShownColumns onward are hidden after every reload,
        // because a reload can bring them back.
        for (int c = CompetitorActivity::ShownColumns; c < m_rows->columnNames().size(); ++c)
            m_ui->DBGrid1->setColumnHidden(c, true);
        // Room for a product's name and its competitor.
        m_ui->DBGrid1->setColumnWidth(2, 420);
    });
}

void FormCompetitors::installHints()
{
    auto hint = [this](QWidget* w, const QString& text) { hints()->setHint(w, text); };
    // This hint is computed when shown, so it follows whether the panel is open.
    hints()->setHint(m_ui->CommandEdit, [this] {
        return isEditing() ? QStringLiteral("Finish editing.")
                           : QStringLiteral("Select the row to be edited and then click on 'Edit'.");
    });
    hint(m_ui->CommandNew, QStringLiteral("Add new."));
    hint(m_ui->CommandPrint, QStringLiteral("Print."));
    hint(m_ui->DBComboProductGroup,
         QStringLiteral("Select a product group or start typing until the correct product group is displayed."));
    hint(m_ui->DBComboProduct,
         QStringLiteral("Select a product or start typing until the correct product is displayed."));
    hint(m_ui->NUMBER02, QStringLiteral("Enter a quantity."));
    hint(m_ui->TEXT04, QStringLiteral("Enter a selling price."));
    hint(m_ui->DBComboSelect,
         QStringLiteral("Start typing the name of the company until the correct name is displayed. You can also use "
                        "the 'arrow' keys on your keyboard to navigate."));
}

bool FormCompetitors::Load(QString* error)
{
    auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_rows)
        return failed(m_openError);
    qint64 key = 0;
    QString why;
    // loadCompany yields the company key; a key of 0 means no company is loaded.
    if (!loadCompany(m_ui->DBComboSelect, &key, &why))
        return failed(why);
    // The activity rows are reloaded before the pick lists; a failure at any step returns its
    // reason at once.
    if (!requery(&why))
        return failed(why);
    // The pick lists offer what the products screen has built since.
    if (!m_products->refresh())
        return failed(m_products->lastError());
    if (!m_productGroups->refresh())
        return failed(m_productGroups->lastError());
    // New and Edit work only with a company loaded.
    m_ui->CommandNew->setEnabled(key != 0);
    m_ui->CommandEdit->setEnabled(key != 0);
    // The caption and clock update at once instead of waiting for the timer.
    refreshDerived();
    return true;
}

bool FormCompetitors::discardEmptyNewRow()
{
    // A new row left without any of its values is not kept.
    if (!m_rows || !m_rows->isNewRow())
        return true;
    // A value that is only whitespace counts as empty; for example, units of " " do not keep the
    // row.
    for (const QString& column : {kGroup, kProduct, kUnits, kCost}) {
        const QVariant v = m_rows->value(column);
        if (!v.isNull() && !v.toString().trimmed().isEmpty())
            return true;
    }
    // The result of the delete is returned, but both callers (requery and closeEvent) carry on
    // regardless.
    return m_rows->deleteCurrent();
}

bool FormCompetitors::requery(QString* error)
{
    // A new row left empty is dropped before the list is read again.
    discardEmptyNewRow();
    // The list is limited to the loaded company through its key parameter.
    m_rows->setRecordSource(CompetitorActivity::listSql(), {loadedCompanyKey()});
    const bool ok = m_rows->refresh();
    if (!ok && error)
        *error = m_rows->lastError();
    // The panel closes whether or not the reload succeeded.
    showPanel(false);
    return ok;
}

void FormCompetitors::showPanel(bool editing)
{
    // The panel stays at the top while it stands in for the grid.
    m_ui->spacerEditing->changeSize(0, 0, QSizePolicy::Minimum, editing ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    m_ui->layoutScreen->invalidate();
    m_ui->DBGrid1->setVisible(!editing);
    m_ui->Frame1->setVisible(editing);
    m_ui->CommandEdit->setText(editing ? QStringLiteral("Finish") : QStringLiteral("Edit"));
}

bool FormCompetitors::isEditing() const
{
    // The panel's hidden flag is the only record of editing; isHidden, unlike isVisible, still
    // holds while the window itself is hidden.
    return !m_ui->Frame1->isHidden();
}

bool FormCompetitors::fillCompanyColumns()
{
    // The competitor activities report lists each row under its company,
    // sales person and division as they were when it was last edited.
    CurrentCompany* current = company();
    // With no current company there is nothing to copy, and that counts as success.
    if (!current || !current->hasCurrent())
        return true;
    return m_rows->setValues({{CompetitorActivityColumns::SalesPerson, current->value(CompanyColumns::SalesPerson)},
                              {CompetitorActivityColumns::Division, current->value(CompanyColumns::Division)},
                              {CompetitorActivityColumns::CompanyName, current->value(CompanyColumns::Name)}});
}

void FormCompetitors::newRow()
{
    if (!m_rows || loadedCompanyKey() == 0)
        return;
    // Units still being typed in an open panel are checked first; if they are refused, no new row
    // starts.
    if (isEditing() && !commitEdits())
        return;
    if (!m_rows->addNew()) {
        MessageBox::critical(this, m_rows->lastError());
        return;
    }
    // The new row belongs to the loaded company before any other value is set.
    if (!m_rows->setValue(CompetitorActivityColumns::CompanyKey, loadedCompanyKey())) {
        MessageBox::critical(this, m_rows->lastError());
        return;
    }
    startEditing(m_ui->DBComboProductGroup);
}

void FormCompetitors::toggleEdit()
{
    if (isEditing()) {
        finishEditing();
        return;
    }
    if (!m_rows || !m_rows->hasCurrent())
        return;
    // Editing an existing row starts at the units field; a new row starts at the product group.
    startEditing(m_ui->NUMBER02);
}

void FormCompetitors::startEditing(QWidget* focus)
{
    // Each time editing starts, the row is stamped with today's date and the company's current
    // details, even if nothing else changes. Either failure shows the row set's last error.
    if (!m_rows->setValue(kDate, Clock::today()) || !fillCompanyColumns()) {
        MessageBox::critical(this, m_rows->lastError());
        return;
    }
    // The panel's fields are refreshed from the row that is about to be edited.
    m_binder->showCurrent();
    // The currency choice is reset, so choosing it again inserts the symbol afresh.
    m_ui->ComboCurrency->setCurrentIndex(-1);
    showPanel(true);
    focus->setFocus();
}

void FormCompetitors::finishEditing()
{
    if (!commitEdits())
        return;
    QString error;
    if (!requery(&error))
        MessageBox::critical(this, error);
}

bool FormCompetitors::commitEdits()
{
    if (!m_rows || !isEditing())
        return true;
    // A number of units still being typed is checked as Finish leaves it.
    const QString units = m_ui->NUMBER02->text().trimmed();
    const QVariant stored = m_rows->value(kUnits);
    // Text equal to the stored value needs no check; a null stored value matches an empty field.
    if (units == (stored.isNull() ? QString() : stored.toString()))
        return true;
    QString plain;
    // For example, "1,500" is stored as "1500"; text that is not a number is refused, and the
    // panel stays open.
    if (!readUnits(units, &plain))
        return refuseUnits();
    // An emptied field stores null rather than an empty string.
    return m_rows->setValue(kUnits, plain.isEmpty() ? QVariant() : QVariant(plain));
}

void FormCompetitors::deleteRow()
{
    // With no current row there is nothing to delete, and nothing is said.
    if (!m_rows || !m_rows->hasCurrent())
        return;
    if (!m_rows->deleteCurrent()) {
        MessageBox::critical(this, m_rows->lastError());
        return;
    }
    // While editing, if no row is left current, the list is reloaded, which also closes the panel.
    if (isEditing() && !m_rows->hasCurrent()) {
        QString error;
        if (!requery(&error))
            MessageBox::critical(this, error);
    }
}

void FormCompetitors::chooseCurrency(int index)
{
    const QString symbol = m_ui->ComboCurrency->itemText(index);
    const QString cost = m_ui->TEXT04->text();
    // The symbol goes in front; one already there stays.
    m_ui->TEXT04->setText(symbol + QLatin1Char(' ') + cost);
    if (cost.isEmpty()) {
        m_ui->TEXT04->setFocus();
        // For an empty cost, the cursor goes just after the symbol and its space; for "$" that is
        // position 2.
        m_ui->TEXT04->setCursorPosition(static_cast<int>(symbol.size()) + 1);
    }
}

void FormCompetitors::completePick(QComboBox* combo, const QString& typed)
{
    const bool products = combo == m_ui->DBComboProduct;
    RecordSet* list = products ? m_products : m_productGroups;
    // m_completing stops re-entry while the combo's index and text are being set below.
    if (m_completing || !list || typed.isEmpty())
        return;
    // The products are ordered for halving; the few product groups are not.
    const int position = list->findFirst(products ? CompetitorProductColumns::DisplayText : MasterColumns::Value, typed,
                                         products ? RecordSet::Order::NoCase : RecordSet::Order::Unknown);
    if (position < 0)
        return;
    m_completing = true;
    combo->setCurrentIndex(position);
    const QString full = combo->itemText(position);
    combo->lineEdit()->setText(full);
    // The completed part after the typed text is selected, so the next keystroke replaces it;
    // typed 3 of 10 characters selects the last 7.
    combo->lineEdit()->setSelection(static_cast<int>(typed.size()), static_cast<int>(full.size() - typed.size()));
    m_completing = false;
}

bool FormCompetitors::readUnits(const QString& typed, QString* plain)
{
    const QString text = typed.trimmed();
    plain->clear();
    if (text.isEmpty())
        return true;
    // Whole numbers, also as the user's locale groups them ("1,500").
    bool number = false;
    // The text is read first as a plain number, then with the system locale, then with English
    // grouping. Under a German locale "1.500" gives 1500, and "1,500" is caught by the English
    // step.
    qlonglong units = text.toLongLong(&number);
    if (!number)
        units = QLocale::system().toLongLong(text, &number);
    if (!number)
        units = QLocale(QLocale::English).toLongLong(text, &number);
    if (number)
        *plain = QString::number(units);
    return number;
}

bool FormCompetitors::refuseUnits()
{
    // A check reached while the message is still open returns false without showing a second
    // message.
    if (m_refusing)
        return false;
    m_refusing = true;
    MessageBox::information(this, CompetitionTexts::enterNumber());
    // What was typed stays, selected, for the user to put right.
    m_ui->NUMBER02->setFocus();
    m_ui->NUMBER02->selectAll();
    m_refusing = false;
    return false;
}

void FormCompetitors::refreshDerived()
{
    // The date and time label is redrawn on every tick.
    ScreenClock::show(m_ui->LabelDateandTime);
    const QString caption = CompetitionTexts::activityCaption(companyName());
    if (windowTitle() != caption)
        setWindowTitle(caption);
}

void FormCompetitors::closeEvent(QCloseEvent* event)
{
    // Units that are refused keep the screen open, with the text selected for correction.
    if (!commitEdits()) {
        event->ignore();
        return;
    }
    discardEmptyNewRow();
    // Each record set is closed in turn; a failure refuses only a close the user asked for.
    for (RecordSet* records : {m_rows, m_products, m_productGroups}) {
        if (records && !records->close()) {
            MessageBox::critical(this, records->lastError());
            if (event->spontaneous()) {
                event->ignore();
                return;
            }
        }
    }
    // The timer stops before the base close, so refreshDerived no longer runs on a closing screen.
    m_timer->stop();
    CompanyScreen::closeEvent(event);
}

} // namespace tavrel
