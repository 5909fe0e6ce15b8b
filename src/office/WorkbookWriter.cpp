/*
 * Writes .xlsx workbooks through libxlsxwriter from a tab-separated clipboard table whose first
 * line holds the headings. writeTable reads the text twice: a first pass gathers headings, widths,
 * kept rows and group count so that a report too large for a sheet is refused before any file
 * exists, and a second pass streams the cells through SheetStream, which types each cell with
 * ClipboardTable::kindOf and inserts subtotal rows. FormatCache hands out one lxw_format per
 * distinct look for the whole workbook. Output goes to an AtomicFile's temporary path and is
 * committed only after workbook_close succeeds.
 */
#include "office/WorkbookWriter.h"

#include "office/ClipboardTable.h"
#include "store/AtomicFile.h"
#include "store/DateText.h"
#include "store/HomeFolder.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <xlsxwriter.h>

namespace tavrel {

namespace {

QByteArray utf8(const QString& s)
{
    return s.toUtf8();
}

// A cell holds at most 32,767 characters; a longer memo is cut there, never
// in the middle of a surrogate pair.
QStringView fitted(QStringView text)
{
    // Example: for a text of 40,000 characters whose character at index 32,766 is a high
    // surrogate, the cut is at 32,766, so the pair is dropped whole rather than split.
    if (text.size() <= WorkbookWriter::maxCellText)
        return text;
    qsizetype length = WorkbookWriter::maxCellText;
    if (text[length - 1].isHighSurrogate())
        --length;
    return text.first(length);
}

// One format per distinct look: libxlsxwriter looks a format up again for
// every cell when an identical one exists, which slows long reports down.
class FormatCache
{
public:
    // The key built in get() leaves out the font name and size, so one cache must serve a single
    // layout only; a second layout would be handed formats with the first one's font.
    explicit FormatCache(lxw_workbook* book) : m_book(book) {}

    lxw_format* get(const SheetLayout& layout, bool bold, const QString& numberFormat, Qt::Alignment alignment,
                    bool wrap);

private:
    lxw_workbook* m_book;
    // Formats are created by workbook_add_format and belong to m_book, so the pointers stay usable
    // only while that workbook is open.
    QHash<QString, lxw_format*> m_formats;
};

lxw_format* makeFormat(lxw_workbook* book, const SheetLayout& layout, bool bold, const QString& numberFormat,
                       Qt::Alignment alignment, bool wrap)
{
    lxw_format* f = workbook_add_format(book);
    format_set_font_name(f, utf8(layout.fontName).constData());
    format_set_font_size(f, layout.fontSize);
    if (bold)
        format_set_bold(f);
    if (!numberFormat.isEmpty())
        format_set_num_format(f, utf8(numberFormat).constData());
    // Horizontal alignment takes the first flag that matches in the order centre, right, left, so
    // AlignRight|AlignHCenter gives centre; vertically, top wins over vertical centre, and bottom
    // or no flag leaves the default.
    if (alignment & Qt::AlignHCenter)
        format_set_align(f, LXW_ALIGN_CENTER);
    else if (alignment & Qt::AlignRight)
        format_set_align(f, LXW_ALIGN_RIGHT);
    else if (alignment & Qt::AlignLeft)
        format_set_align(f, LXW_ALIGN_LEFT);
    if (alignment & Qt::AlignTop)
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    else if (alignment & Qt::AlignVCenter)
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (wrap)
        format_set_text_wrap(f);
    return f;
}

lxw_format* FormatCache::get(const SheetLayout& layout, bool bold, const QString& numberFormat, Qt::Alignment alignment,
                             bool wrap)
{
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(bold).arg(numberFormat).arg(int(alignment)).arg(wrap);
    auto it = m_formats.constFind(key);
    if (it != m_formats.constEnd())
        return *it;
    lxw_format* f = makeFormat(m_book, layout, bold, numberFormat, alignment, wrap);
    m_formats.insert(key, f);
    return f;
}

// cell is used for numbers and text; date is used for date cells and carries the column's number
// format, or the default date format when the column has none.
struct ColumnPlan
{
    lxw_format* cell = nullptr;
    lxw_format* date = nullptr;
    double width = 8.43;
    bool hidden = false;
    bool sum = false;
};

// Holds m_columns by reference, so the list passed in must outlive the stream; the caller keeps
// m_row in step with title rows through setRow() before the heading is written.
class SheetStream
{
public:
    SheetStream(lxw_worksheet* sheet, const QList<ColumnPlan>& columns, lxw_format* bold, int groupColumn)
        : m_sheet(sheet), m_columns(columns), m_bold(bold), m_group(groupColumn), m_sums(columns.size(), 0.0),
          m_grand(columns.size(), 0.0)
    {
    }

    lxw_error error() const { return m_error; }
    lxw_row_t nextRow() const { return m_row; }
    void setRow(lxw_row_t row) { m_row = row; }

    void writeHeading(const QList<QStringView>& cells, lxw_format* format)
    {
        for (int c = 0; c < cells.size(); ++c)
            check(worksheet_write_string(m_sheet, m_row, static_cast<lxw_col_t>(c),
                                         fitted(cells[c]).toUtf8().constData(), format));
        ++m_row;
        // Marks the first data row; the grand total's ranges start here.
        m_firstData = m_row;
    }

    void writeData(const QList<QStringView>& cells)
    {
        // When the group value changes, the previous group's total row is written first, then the
        // new group starts below it. Example: heading on row 0, data A, A, B on rows 1 and 2: B
        // triggers "A Total" on row 3 summing rows 1 to 2, and B goes to row 4.
        if (m_group >= 0) {
            // A row too short to reach the group column counts as an empty group value.
            const QString group = m_group < cells.size() ? cells[m_group].toString() : QString();
            if (m_hasGroup && group != m_currentGroup)
                writeSummary(m_currentGroup + QStringLiteral(" Total"), m_sums);
            if (!m_hasGroup || group != m_currentGroup)
                m_groupStart = m_row;
            m_currentGroup = group;
            m_hasGroup = true;
        }
        // Cells past the planned columns are dropped; short rows leave their remaining cells
        // empty.
        for (int c = 0; c < cells.size() && c < m_columns.size(); ++c) {
            double number = 0;
            QDate date;
            const auto col = static_cast<lxw_col_t>(c);
            switch (ClipboardTable::kindOf(cells[c], &number, &date)) {
            case ClipboardTable::CellKind::Integer:
            case ClipboardTable::CellKind::Real:
                check(worksheet_write_number(m_sheet, m_row, col, number, m_columns[c].cell));
                // Only numeric cells add to the running sums; text or dates in a sum column are
                // written but not counted.
                if (m_columns[c].sum) {
                    m_sums[c] += number;
                    m_grand[c] += number;
                }
                break;
            case ClipboardTable::CellKind::Date: {
                lxw_datetime when = {date.year(), date.month(), date.day(), 0, 0, 0};
                check(worksheet_write_datetime(m_sheet, m_row, col, &when, m_columns[c].date));
                break;
            }
            case ClipboardTable::CellKind::Text:
                m_utf8 = fitted(cells[c]).toUtf8();
                check(worksheet_write_string(m_sheet, m_row, col, m_utf8.constData(), m_columns[c].cell));
                break;
            case ClipboardTable::CellKind::Empty:
                break;
            }
        }
        ++m_row;
    }

    void finish()
    {
        // Writes nothing without a group column or without a single data row; otherwise the last
        // group's total comes before the grand total, whose range is widened back to the first
        // data row.
        if (m_group >= 0 && m_hasGroup) {
            writeSummary(m_currentGroup + QStringLiteral(" Total"), m_sums);
            m_groupStart = m_firstData;
            writeSummary(QStringLiteral("Grand Total"), m_grand, true);
        }
    }

private:
    void check(lxw_error e)
    {
        // Keeps only the first libxlsxwriter error, so the message shown names what went wrong
        // first, not a later consequence.
        if (e != LXW_NO_ERROR && m_error == LXW_NO_ERROR)
            m_error = e;
    }

    // A bold row with the group's sums, as formulas over the group's rows with
    // their values cached, so any reader sees the totals.
    void writeSummary(const QString& label, QVector<double>& sums, bool grand = false)
    {
        // The label goes in the group column itself, in the bold format.
        check(worksheet_write_string(m_sheet, m_row, static_cast<lxw_col_t>(m_group), utf8(label).constData(), m_bold));
        for (int c = 0; c < m_columns.size(); ++c) {
            if (!m_columns[c].sum)
                continue;
            char first[32], last[32];
            // Converts the 0-based row and column to A1 notation, e.g. row 2, column 1 becomes
            // "B3"; the range ends at the row just above this summary row.
            lxw_rowcol_to_cell(first, m_groupStart, static_cast<lxw_col_t>(c));
            lxw_rowcol_to_cell(last, m_row - 1, static_cast<lxw_col_t>(c));
            // The grand total adds the group totals: SUBTOTAL skips them in the range.
            const QByteArray formula =
                QStringLiteral("=SUBTOTAL(9,%1:%2)").arg(QLatin1String(first), QLatin1String(last)).toLatin1();
            check(worksheet_write_formula_num(m_sheet, m_row, static_cast<lxw_col_t>(c), formula.constData(), m_bold,
                                              sums[c]));
            // Group sums start again at zero for the next group; the grand sums are kept whole.
            if (!grand)
                sums[c] = 0;
        }
        ++m_row;
    }

    lxw_worksheet* m_sheet;
    const QList<ColumnPlan>& m_columns;
    lxw_format* m_bold;
    int m_group;
    lxw_row_t m_row = 0;
    lxw_row_t m_firstData = 0;
    lxw_row_t m_groupStart = 0;
    QVector<double> m_sums, m_grand;
    QString m_currentGroup;
    bool m_hasGroup = false;
    QByteArray m_utf8; // reused for every text cell
    lxw_error m_error = LXW_NO_ERROR;
};

} // namespace

// The empty sheet is written to the temporary path, and the target is replaced only by commit()
// once libxlsxwriter has closed the book without an error.
bool WorkbookWriter::writeEmpty(const QString& path, const QString& sheetName, QString* error)
{
    AtomicFile out(path);
    if (!out.open(error))
        return false;
    out.file().close(); // libxlsxwriter writes the file by its name
    lxw_workbook* book = workbook_new(QFile::encodeName(out.temporaryPath()).constData());
    if (!book || !workbook_add_worksheet(book, utf8(sheetName).constData()) || workbook_close(book) != LXW_NO_ERROR) {
        *error = QStringLiteral("The workbook %1 cannot be written.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return out.commit(error);
}

// Walks the Qt pattern in runs of equal characters. Example: "dd.MM.yyyy" gives "dd.mm.yyyy",
// since M becomes Excel's month m and '.' passes unescaped; "d MMMMM y" gives "d mmmm yy", because
// runs are capped at four and a single y counts as two.
QString WorkbookWriter::excelDateFormat(const QString& qtFormat)
{
    QString out;
    const qsizetype n = qtFormat.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = qtFormat.at(i);
        if (ch == QLatin1Char('\'')) {
            // Quoted text; two quotes are one quote.
            QString text;
            ++i;
            while (i < n) {
                if (qtFormat.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && qtFormat.at(i + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += qtFormat.at(i++);
            }
            // An empty quoted run, written as two quotes in a row, stands for one literal quote.
            if (text.isEmpty())
                text = QStringLiteral("'");
            // Double quotes are dropped because the text is wrapped in double quotes for Excel.
            text.remove(QLatin1Char('"'));
            out += QLatin1Char('"') + text + QLatin1Char('"');
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && qtFormat.at(i + run) == ch)
            ++run;
        i += run;
        // Any other letter, such as h or m for hours and minutes, is emitted as quoted literal
        // text, so only the date parts survive as codes.
        if (ch == QLatin1Char('d'))
            out += QString(qMin<qsizetype>(run, 4), QLatin1Char('d'));
        else if (ch == QLatin1Char('M'))
            out += QString(qMin<qsizetype>(run, 4), QLatin1Char('m'));
        else if (ch == QLatin1Char('y'))
            out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        else if (ch.isLetter())
            out += QLatin1Char('"') + QString(run, ch) + QLatin1Char('"');
        else
            for (qsizetype k = 0; k < run; ++k) {
                // Separators Excel shows as they are; anything else is escaped.
                if (!QStringLiteral(" /-.,:").contains(ch))
                    out += QLatin1Char('\\');
                out += ch;
            }
    }
    return out;
}

QString WorkbookWriter::defaultDateFormat()
{
    return excelDateFormat(DateText::shortFormat());
}

QString WorkbookWriter::newReportPath()
{
    return newReportPath(HomeFolder::tempFolder());
}

QString WorkbookWriter::newReportPath(const QString& folder)
{
    // Draws numbers from 100000 to 999999 until a path is found that does not exist yet.
    for (;;) {
        const int number = QRandomGenerator::global()->bounded(100000, 1000000);
        const QString path = QDir(folder).filePath(QStringLiteral("Tavrel Report %1.xlsx").arg(number));
        if (!QFileInfo::exists(path))
            return path;
    }
}

bool WorkbookWriter::writeTable(const QString& path, const QString& clipboardText, const SheetLayout& layout,
                                const QString& title, QString* error)
{
    // First pass: the headings, the widest text of each column and the rows
    // the sheet will need, so that a report too large for a sheet is refused
    // before anything is written.
    QStringList headings;
    QVector<int> widest;
    bool first = true;
    // Counts every data line, deleted or not, so that it matches the 0-based indices in
    // layout.deletedRows.
    int dataRow = 0;
    qint64 keptRows = 0;
    qint64 groups = 0;
    int groupColumn = -1;
    QString lastGroup;
    ClipboardTable::forEachLine(clipboardText, [&](const QList<QStringView>& cells) {
        if (first) {
            for (QStringView c : cells)
                headings << c.toString();
            // Column widths start from the heading text's length.
            widest.fill(0, cells.size());
            for (int c = 0; c < cells.size(); ++c)
                widest[c] = static_cast<int>(cells[c].size());
            if (!layout.subtotalGroupHeading.isEmpty())
                groupColumn = static_cast<int>(headings.indexOf(layout.subtotalGroupHeading));
            first = false;
            return true;
        }
        if (!layout.deletedRows.contains(dataRow)) {
            ++keptRows;
            if (layout.fitWidths)
                for (int c = 0; c < cells.size() && c < widest.size(); ++c)
                    widest[c] = qMax(widest[c], static_cast<int>(cells[c].size()));
            // Counts group runs among kept rows with the same change test as
            // SheetStream::writeData, so that the row count below matches what the second pass
            // writes.
            if (groupColumn >= 0) {
                const QStringView group = groupColumn < cells.size() ? cells[groupColumn] : QStringView();
                if (groups == 0 || group != lastGroup) {
                    lastGroup = group.toString();
                    ++groups;
                }
            }
        }
        ++dataRow;
        return true;
    });
    if (headings.isEmpty()) {
        *error = QStringLiteral("There is nothing to put in the workbook.");
        return false;
    }
    for (const QString& h : layout.hiddenHeadings)
        if (!headings.contains(h)) {
            *error = QStringLiteral("The report has no column headed \"%1\".").arg(h);
            return false;
        }
    if (headings.size() > maxColumns) {
        *error = QStringLiteral("The report has %L1 columns, and a workbook sheet holds at most %L2 columns. "
                                "Nothing was written.")
                     .arg(headings.size())
                     .arg(maxColumns);
        return false;
    }
    // Title rows, the heading row, the data, and per group a total plus the grand total.
    const qint64 sheetRows = layout.titleRows.size() + 1 + keptRows + (groups > 0 ? groups + 1 : 0);
    if (sheetRows > maxRows) {
        *error = QStringLiteral("The report needs %L1 rows, and a workbook sheet holds at most %L2 rows. "
                                "Nothing was written; choose fewer records.")
                     .arg(sheetRows)
                     .arg(maxRows);
        return false;
    }

    AtomicFile out(path);
    if (!out.open(error))
        return false;
    out.file().close(); // libxlsxwriter writes the file by its name
    lxw_workbook_options options = {};
    // Constant-memory mode needs rows written in order, which the single forward pass provides.
    options.constant_memory = LXW_TRUE;
    const QByteArray tmp = QFile::encodeName(QFileInfo(path).absolutePath());
    // Puts libxlsxwriter's temporary files in the target's own folder; tmp has to stay alive until
    // workbook_close, which it does as a local of this function.
    options.tmpdir = const_cast<char*>(tmp.constData());
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(out.temporaryPath()).constData(), &options);
    if (!book) {
        *error = QStringLiteral("The workbook %1 cannot be written.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    lxw_doc_properties properties = {};
    const QByteArray titleUtf8 = utf8(title);
    properties.title = const_cast<char*>(titleUtf8.constData());
    workbook_set_properties(book, &properties);
    lxw_worksheet* sheet = workbook_add_worksheet(book, utf8(layout.sheetName).constData());
    FormatCache formats(book);
    const QString defaultDate = defaultDateFormat();
    lxw_format* bold = formats.get(layout, true, {}, {}, false);
    lxw_format* plain = formats.get(layout, false, {}, {}, false);

    QList<ColumnPlan> columns;
    for (int c = 0; c < headings.size(); ++c) {
        const QString& h = headings.at(c);
        ColumnPlan plan;
        const QString numberFormat = layout.numberFormats.value(h);
        const Qt::Alignment align = layout.alignments.value(h);
        const bool wrap = layout.wrapColumns.contains(h);
        plan.cell = formats.get(layout, false, numberFormat, align, wrap);
        // A date cell uses the column's own number format when one is set, otherwise the system's
        // short date in Excel form.
        plan.date = formats.get(layout, false, numberFormat.isEmpty() ? defaultDate : numberFormat, align, wrap);
        if (layout.columnWidths.contains(h))
            plan.width = layout.columnWidths.value(h);
        else if (layout.fitWidths)
            plan.width = qBound(6, widest.value(c) + 2, 60);
        plan.hidden = layout.hiddenHeadings.contains(h);
        plan.sum = layout.subtotalSumHeadings.contains(h);
        lxw_row_col_options hide = {};
        hide.hidden = plan.hidden ? 1 : 0;
        // The column's default format is the plain cell format, and a hidden heading hides the
        // whole column.
        worksheet_set_column_opt(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), plan.width, plan.cell,
                                 &hide);
        columns << plan;
    }

    SheetStream stream(sheet, columns, bold, groupColumn);
    lxw_row_t row = 0;
    for (const QString& t : layout.titleRows)
        worksheet_write_string(sheet, row++, 0, utf8(t).constData(), bold);
    stream.setRow(row);
    const lxw_row_t headingRow = row;
    first = true;
    dataRow = 0;
    ClipboardTable::forEachLine(clipboardText, [&](const QList<QStringView>& cells) {
        if (first) {
            stream.writeHeading(cells, layout.boldHeading ? bold : plain);
            first = false;
        } else {
            if (!layout.deletedRows.contains(dataRow))
                stream.writeData(cells);
            ++dataRow;
        }
        // Returning false after the first libxlsxwriter error stops the pass instead of writing on
        // into a failed sheet.
        return stream.error() == LXW_NO_ERROR;
    });
    stream.finish();
    if (layout.autoFilter)
        worksheet_autofilter(sheet, headingRow, 0,
                             stream.nextRow() > headingRow + 1 ? stream.nextRow() - 1 : headingRow,
                             static_cast<lxw_col_t>(headings.size() - 1));
    if (layout.freezeRows > 0 || layout.freezeColumns > 0)
        worksheet_freeze_panes(sheet, static_cast<lxw_row_t>(layout.freezeRows),
                               static_cast<lxw_col_t>(layout.freezeColumns));

    const lxw_error written = stream.error();
    // The book is closed even after a write error, and the stream's error is reported in
    // preference to the one from closing.
    const lxw_error closed = workbook_close(book);
    if (written != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        *error = QStringLiteral("The workbook %1 cannot be written: %2")
                     .arg(QDir::toNativeSeparators(path),
                          QString::fromUtf8(lxw_strerror(written != LXW_NO_ERROR ? written : closed)));
        return false;
    }
    return out.commit(error);
}

} // namespace tavrel
