/*
 * Converts lists between in-memory tables and tab-separated text with CRLF line ends, and decides
 * what type each text cell holds. fromRecordSet and fromModel pass every cell through cellText,
 * which formats dates for display and blanks out tabs and line breaks, so toText can join cells
 * without quoting. On the way back, forEachLine splits text line by line into views of cells, and
 * parse builds a table from it with the first line as headings. kindOf and typedCell classify a
 * single cell as empty, integer, real, date or text.
 */
#include "office/ClipboardTable.h"

#include "store/DateText.h"
#include "store/RecordSet.h"

#include <QDate>

namespace tavrel {

namespace {

QString cellText(const QVariant& v)
{
    // Dates go through DateText::toDisplay so they look as the lists show them; any other type
    // uses QVariant::toString.
    QString text = v.typeId() == QMetaType::QDate ? DateText::toDisplay(v.toDate()) : v.toString();
    // Tabs and every kind of line break become blanks, since in toText they would otherwise split
    // a cell or a row.
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return text;
}

// Only ASCII 0 to 9 count, unlike QChar::isDigit, so digits of other scripts never make a cell a
// number.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

ClipboardTable ClipboardTable::fromRecordSet(const RecordSet& records)
{
    ClipboardTable table;
    // The column count comes from the heading names, so every row has exactly as many cells as
    // there are headings.
    table.headings = records.columnNames();
    const int columns = static_cast<int>(table.headings.size());
    for (int r = 0; r < records.recordCount(); ++r) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << cellText(records.valueAt(r, c));
        table.rows << row;
    }
    return table;
}

ClipboardTable ClipboardTable::fromModel(const QAbstractItemModel& model, const QList<int>& rows)
{
    ClipboardTable table;
    const int columns = model.columnCount();
    for (int c = 0; c < columns; ++c)
        table.headings << cellText(model.headerData(c, Qt::Horizontal, Qt::DisplayRole));
    // With no rows given, every row is taken in order. Given rows are taken in the given order,
    // and a repeated index repeats its row.
    QList<int> chosen = rows;
    if (chosen.isEmpty())
        for (int r = 0; r < model.rowCount(); ++r)
            chosen << r;
    for (int r : std::as_const(chosen)) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << cellText(model.data(model.index(r, c), Qt::EditRole));
        table.rows << row;
    }
    return table;
}

QString ClipboardTable::toText() const
{
    // Every line, the last included, ends with CRLF, and the heading line is written even when
    // there are no rows.
    QString text = headings.join(QLatin1Char('\t')) + QLatin1String("\r\n");
    for (const QStringList& row : rows)
        text += row.join(QLatin1Char('\t')) + QLatin1String("\r\n");
    return text;
}

void ClipboardTable::forEachLine(QStringView text, const std::function<bool(const QList<QStringView>&)>& line)
{
    QList<QStringView> cells;
    qsizetype start = 0;
    // Each pass takes one line up to the next LF, drops a trailing CR and splits the rest at tabs.
    // For a, tab, b, CRLF, 1, tab, 2, CRLF, the callback receives [a, b] and then [1, 2].
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QStringView current = text.mid(start, end - start);
        if (current.endsWith(QLatin1Char('\r')))
            current.chop(1);
        start = end + 1;
        // An empty last line, such as the one left by a final line end, is not passed on. An empty
        // line in the middle arrives as one empty cell.
        if (current.isEmpty() && start >= text.size())
            break;
        // The cell list is reused for every line and its views point into text, so the callback
        // must copy whatever it keeps.
        cells.clear();
        qsizetype cellStart = 0;
        // A line without tabs gives one cell, and a trailing tab gives a final empty cell.
        for (;;) {
            const qsizetype tab = current.indexOf(QLatin1Char('\t'), cellStart);
            if (tab < 0) {
                cells << current.mid(cellStart);
                break;
            }
            cells << current.mid(cellStart, tab - cellStart);
            cellStart = tab + 1;
        }
        if (!line(cells))
            return;
    }
}

ClipboardTable ClipboardTable::parse(const QString& text)
{
    ClipboardTable table;
    bool first = true;
    // The first line becomes the headings and every later one a row; empty text gives an empty
    // table.
    forEachLine(text, [&](const QList<QStringView>& cells) {
        QStringList row;
        for (QStringView c : cells)
            row << c.toString();
        if (first)
            table.headings = row;
        else
            table.rows << row;
        first = false;
        return true;
    });
    return table;
}

ClipboardTable::CellKind ClipboardTable::kindOf(QStringView text, double* number, QDate* date)
{
    if (text.isEmpty())
        return CellKind::Empty;
    // A number: an optional minus, digits, an optional fraction.
    qsizetype i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype firstDigit = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    const qsizetype integerDigits = i - firstDigit;
    bool isNumber = integerDigits > 0;
    bool fraction = false;
    if (isNumber && i < text.size() && text[i] == QLatin1Char('.')) {
        fraction = true;
        const qsizetype fractionStart = ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        isNumber = i > fractionStart;
    }
    if (isNumber && i == text.size()) {
        // A leading zero counts only with more than one integer digit, so 0 and 0.5 stay numbers
        // while 007 is text.
        const bool leadingZero = integerDigits > 1 && text[firstDigit] == QLatin1Char('0');
        if (leadingZero || integerDigits > 15)
            return CellKind::Text;
        *number = text.toDouble();
        return fraction ? CellKind::Real : CellKind::Integer;
    }
    // A date as stored (YYYY-MM-DD), or in the short format the lists show.
    if (text.size() == 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')) {
        const QDate d(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
        if (d.isValid()) {
            *date = d;
            return CellKind::Date;
        }
    }
    // This check needs 6 to 10 characters, a digit at each end, a slash or a dot and no blank. A
    // number with one dot never gets here because it returned above, but a value with two dots
    // does, since the second dot stops the number scan.
    if (text.size() >= 6 && text.size() <= 10 && isDigit(text[0]) && isDigit(text[text.size() - 1]) &&
        (text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('.'))) && !text.contains(QLatin1Char(' '))) {
        const QDate d = DateText::fromDisplay(text.toString());
        if (d.isValid()) {
            *date = d;
            return CellKind::Date;
        }
    }
    return CellKind::Text;
}

QVariant ClipboardTable::typedCell(QStringView text)
{
    double number = 0;
    QDate date;
    switch (kindOf(text, &number, &date)) {
    case CellKind::Empty:
        // An empty cell becomes an invalid QVariant, not an empty string.
        return QVariant();
    case CellKind::Integer:
        // The double came from at most 15 digits, which a double always holds exactly, so this
        // cast keeps the exact value.
        return static_cast<qint64>(number);
    case CellKind::Real:
        return number;
    case CellKind::Date:
        return date;
    case CellKind::Text:
        break;
    }
    return text.toString();
}

} // namespace tavrel
