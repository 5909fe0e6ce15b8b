/*
 * Rewrites the row numbers in formula text and cell-area lists after rows are inserted into one
 * sheet. shift scans the text once from left to right. It copies text constants, bracketed parts,
 * error constants and function names as they are. In qualified and external it tracks whether a
 * sheet prefix, and which one, governs the next word. parseRef classifies each remaining word.
 * Cell and row references that point at the shifted sheet, alone or as ranges, get new numbers
 * from row(), and withRow splices them in. formula and areas differ only in onSheet and in whether
 * a reference pushed past maxRow becomes #REF! or is clamped.
 */
#include "office/RowShift.h"

namespace tavrel {

namespace {

// '.', '$', '\', '?' and '_' count as word characters, so a name holding them is read as one word
// that parseRef rejects, never as a cell reference followed by other text.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'\\' || c == u'?';
}

// Column letters must be ASCII. isLetterOrNumber in isWordChar also accepts other scripts, and
// those words never parse as references.
bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype wordEnd(QStringView s, qsizetype from)
{
    while (from < s.size() && isWordChar(s[from]))
        ++from;
    return from;
}

// A cell ("B7", "$B$7"), a row ("7", "$7") or a column ("B", "$B"), as one
// side of a reference; anything else is a name, a number or a function.
struct Ref
{
    enum Kind
    {
        None,
        Cell,
        Row,
        Column
    } kind = None;
    int row = 0;
};

// For "$B$7": the $ is skipped, B gives column 2, the second $ is skipped, and 7 gives a Cell with
// row 7. "XFE" exceeds maxColumn, and "ATAN2" has four letters; both give None. Digits alone ("7")
// give a Row.
Ref parseRef(QStringView w)
{
    Ref ref;
    const qsizetype n = w.size();
    qsizetype i = 0;
    if (i < n && w[i] == u'$')
        ++i;
    int column = 0;
    const qsizetype letters = i;
    // At most four letters are read, so a longer word stops at four and is refused below, and
    // column cannot overflow.
    while (i < n && isAsciiLetter(w[i]) && i - letters < 4) {
        column = column * 26 + (w[i].toUpper().unicode() - u'A' + 1);
        ++i;
    }
    const qsizetype letterCount = i - letters;
    if (letterCount > 3 || column > RowShift::maxColumn)
        return ref;
    if (letterCount > 0 && i == n) {
        ref.kind = Ref::Column;
        return ref;
    }
    if (letterCount > 0 && i < n && w[i] == u'$')
        ++i;
    const qsizetype digits = i;
    qint64 row = 0;
    // At most eight digits are read. A ninth leaves i short of n and is refused below, and the
    // value fits easily in qint64.
    while (i < n && isDigit(w[i]) && i - digits < 8) {
        row = row * 10 + (w[i].unicode() - u'0');
        ++i;
    }
    // The whole word must be used. There must be at least one digit ("B$" fails), and the row must
    // lie between 1 and maxRow, so "A0" is None.
    if (i != n || i == digits || row < 1 || row > RowShift::maxRow)
        return ref;
    ref.kind = letterCount > 0 ? Ref::Cell : Ref::Row;
    ref.row = static_cast<int>(row);
    return ref;
}

// The reference with its row number replaced, keeping its column and its $ signs.
QString withRow(QStringView word, int row)
{
    // Only the trailing digits are replaced: "$B$7" with row 12 gives "$B$12", and "$7" gives
    // "$12".
    qsizetype digits = word.size();
    while (digits > 0 && isDigit(word[digits - 1]))
        --digits;
    return word.left(digits).toString() + QString::number(row);
}

} // namespace

RowShift::RowShift(const QString& sheet, int at, int count) : m_sheet(sheet), m_at(at), m_count(count) {}

int RowShift::row(int number) const
{
    // For example, with at 5 and count 3: row 4 stays 4, row 5 becomes 8, and 1048575 would become
    // 1048578, which is past maxRow, so it gives 0.
    if (number < m_at)
        return number;
    const qint64 moved = qint64(number) + m_count;
    return moved > maxRow ? 0 : static_cast<int>(moved);
}

bool RowShift::isSheet(QStringView name) const
{
    return name.compare(m_sheet, Qt::CaseInsensitive) == 0;
}

QString RowShift::formula(QStringView text, bool onSheet) const
{
    return shift(text, onSheet, false);
}

QString RowShift::areas(QStringView text) const
{
    return shift(text, true, true);
}

QString RowShift::shift(QStringView s, bool onSheet, bool clampCells) const
{
    QString out;
    out.reserve(s.size() + 8);
    const qsizetype n = s.size();
    qsizetype i = 0;
    int qualified = -1;    // the sheet named just before: -1 none, 0 another one, 1 the shifted one
    bool external = false; // a [n] prefix: a sheet of another workbook
    while (i < n) {
        const QChar c = s[i];
        // An unclosed constant runs to the end of the text and is copied whole.
        if (c == u'"') { // a text constant, "" inside it
            qsizetype j = i + 1;
            while (j < n) {
                if (s[j] == u'"') {
                    if (j + 1 < n && s[j + 1] == u'"') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            out += s.mid(i, j - i);
            i = j;
            qualified = -1;
            continue;
        }
        // Depth counting copies nested brackets whole. A ' escapes the next character, so an
        // escaped bracket does not change the depth. external marks a following sheet name as one
        // from another workbook.
        if (c == u'[') { // a structured table reference or a workbook index
            qsizetype j = i;
            int depth = 0;
            while (j < n) {
                if (s[j] == u'\'' && j + 1 < n) {
                    j += 2;
                    continue;
                }
                if (s[j] == u'[')
                    ++depth;
                else if (s[j] == u']' && --depth == 0) {
                    ++j;
                    break;
                }
                ++j;
            }
            out += s.mid(i, j - i);
            i = j;
            external = true;
            continue;
        }
        if (c == u'\'') { // a quoted sheet name, '' inside it
            QString name;
            qsizetype j = i + 1;
            while (j < n) {
                if (s[j] == u'\'') {
                    if (j + 1 < n && s[j + 1] == u'\'') {
                        name += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                name += s[j];
                ++j;
            }
            // A quoted name followed by ! is a sheet prefix. Inside a workbook reference, or when
            // it starts with '[', it is never the shifted sheet. Without the !, the quoted text is
            // copied as it is up to its closing quote, or to the end if unclosed.
            if (j + 1 < n && s[j + 1] == u'!') {
                qualified = !external && !name.startsWith(u'[') && isSheet(name) ? 1 : 0;
                out += s.mid(i, j + 2 - i);
                i = j + 2;
            } else {
                const qsizetype end = qMin(j + 1, n);
                out += s.mid(i, end - i);
                i = end;
                qualified = -1;
            }
            external = false;
            continue;
        }
        // Copying an error constant whole keeps "#REF!" from being read as a sheet named REF
        // qualifying the next word.
        if (c == u'#') { // an error constant such as #REF! or #N/A
            qsizetype j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'/' || s[j] == u'_'))
                ++j;
            if (j < n && (s[j] == u'!' || s[j] == u'?'))
                ++j;
            out += s.mid(i, j - i);
            i = j;
            qualified = -1;
            continue;
        }
        // Operators, spaces and separators end any pending sheet prefix.
        if (!isWordChar(c)) {
            out += c;
            ++i;
            qualified = -1;
            external = false;
            continue;
        }
        const qsizetype j = wordEnd(s, i);
        const QStringView word = s.mid(i, j - i);
        if (j < n && s[j] == u'(') { // a function
            out += word;
            i = j;
            qualified = -1;
            external = false;
            continue;
        }
        if (j < n && s[j] == u'!') {
            qualified = !external && isSheet(word) ? 1 : 0;
            out += word;
            out += u'!';
            i = j + 1;
            external = false;
            continue;
        }
        // Sheet1:Sheet3! is copied as it is, and qualified 0 leaves the reference after it
        // unmoved.
        if (j < n && s[j] == u':') { // Sheet1:Sheet3!A1 spans sheets; an insert into one leaves it alone
            const qsizetype k = wordEnd(s, j + 1);
            if (k > j + 1 && k < n && s[k] == u'!') {
                out += s.mid(i, k + 1 - i);
                i = k + 1;
                qualified = 0;
                external = false;
                continue;
            }
        }
        // An explicit prefix decides; otherwise onSheet does. A formula on another sheet
        // containing "Log!B7" moves B7 only when Log is the shifted sheet.
        const bool hits = qualified >= 0 ? qualified == 1 : onSheet;
        qualified = -1;
        external = false;
        const Ref first = parseRef(word);
        if (first.kind != Ref::None && j < n && s[j] == u':') {
            const qsizetype k = wordEnd(s, j + 1);
            const QStringView second = s.mid(j + 1, k - j - 1);
            const Ref last = parseRef(second);
            // Only ranges whose two sides are the same kind are handled here. Whole-column ranges
            // such as B:D are copied unchanged even on the shifted sheet.
            if (last.kind != Ref::None && (last.kind == first.kind)) {
                if (!hits || first.kind == Ref::Column) {
                    out += s.mid(i, k - i);
                    i = k;
                    continue;
                }
                int top = row(first.row);
                // When the top is pushed off, the whole range becomes #REF! in a formula. In areas
                // it clamps: with count 10, "A1048570:A1048576" gives "A1048576:A1048576".
                if (top == 0 && !clampCells) {
                    out += QStringLiteral("#REF!");
                    i = k;
                    continue;
                }
                const int bottom = row(last.row);
                top = top == 0 ? maxRow : top;
                out += withRow(word, top);
                out += u':';
                out += withRow(second, bottom == 0 ? maxRow : bottom);
                i = k;
                continue;
            }
        }
        // A lone Row (a bare number such as 7) is not moved; only "7:9" is.
        if (first.kind == Ref::Cell && hits) {
            const int moved = row(first.row);
            if (moved == 0)
                out += clampCells ? withRow(word, maxRow) : QStringLiteral("#REF!");
            else
                out += withRow(word, moved);
        } else {
            out += word;
        }
        i = j;
    }
    return out;
}

} // namespace tavrel
