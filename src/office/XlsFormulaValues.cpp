#include "office/XlsFormulaValues.h"

#include "office/CompoundFile.h"
#include "office/SheetCells.h"
#include "office/WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QtEndian>

#include <cmath>
#include <functional>
#include <optional>

namespace tavrel {

using namespace sheetcells;

namespace {

quint16 u16(const uchar* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32(const uchar* p)
{
    return qFromLittleEndian<quint32>(p);
}

namespace record {
constexpr quint16 Formula = 0x0006;
constexpr quint16 EndOfFile = 0x000A;
constexpr quint16 DateMode = 0x0022;
constexpr quint16 FilePass = 0x002F;
constexpr quint16 Continue = 0x003C;
constexpr quint16 BoundSheet = 0x0085;
constexpr quint16 Xf = 0x00E0;
constexpr quint16 BoolErr = 0x0205;
constexpr quint16 String = 0x0207;
constexpr quint16 Array = 0x0221;
constexpr quint16 Table = 0x0236;
constexpr quint16 SharedFormula = 0x04BC;
constexpr quint16 Format = 0x041E;
constexpr quint16 BeginOfFile = 0x0809;
} // namespace record

struct Record
{
    quint16 id = 0;
    const uchar* data = nullptr;
    int size = 0;
};

// The records of a BIFF stream one after the other, from a given offset.
// Each step moves on by at least the four bytes of a record's header, so a
// walk ends within the stream; a record that claims more bytes than the
// stream has left is damage.
class Records
{
public:
    Records(const QByteArray& stream, qint64 at) : m_stream(stream), m_at(at) {}

    bool next(Record* r)
    {
        if (!peek(r))
            return false;
        m_at += 4 + r->size;
        return true;
    }
    bool peek(Record* r)
    {
        if (m_at < 0 || m_at + 4 > m_stream.size())
            return false; // a few bytes of padding after the last record are no damage
        const auto* p = reinterpret_cast<const uchar*>(m_stream.constData()) + m_at;
        r->id = u16(p);
        r->size = u16(p + 2);
        r->data = p + 4;
        if (m_at + 4 + r->size > m_stream.size()) {
            m_cut = true;
            return false;
        }
        return true;
    }
    bool cut() const { return m_cut; }

private:
    const QByteArray& m_stream;
    qint64 m_at;
    bool m_cut = false;
};

// Characters of a BIFF string: one byte each (the first 256 code points,
// or in BIFF5 the workbook's code page, read as Latin-1) or UTF-16.
bool readChars(const uchar* p, const uchar* end, int count, bool wide, QString* out)
{
    if (end - p < qint64(count) * (wide ? 2 : 1))
        return false;
    if (!wide) {
        *out += QString::fromLatin1(reinterpret_cast<const char*>(p), count);
        return true;
    }
    for (int i = 0; i < count; ++i)
        *out += QChar(u16(p + 2 * i));
    return true;
}

QString errorText(int code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    case 0x2B:
        return QStringLiteral("#GETTING_DATA");
    default:
        return QStringLiteral("#ERROR");
    }
}

// The workbook's global records that the cells of a sheet need, and the
// walk through one sheet's records.
class Workbook
{
public:
    explicit Workbook(const QByteArray& stream) : m_stream(stream) {}

    bool readGlobals(QString* why);
    qsizetype sheetCount() const { return m_sheets.size(); }
    using Put = std::function<void(int row, int column, const QVariant& value)>;
    bool readSheet(int index, const Put& put, QString* why) const;

private:
    QVariant number(double value, int xf) const;
    bool stringResult(Records& records, const Record& first, QString* text) const;

    const QByteArray& m_stream;
    bool m_biff8 = true;
    bool m_date1904 = false;
    QList<qint64> m_sheets; // where each sheet's records begin
    QList<Shown> m_xfShown; // what each cell style shows of a number
};

bool Workbook::readGlobals(QString* why)
{
    Records records(m_stream, 0);
    Record r;
    if (!records.next(&r) || r.id != record::BeginOfFile || r.size < 4 ||
        (u16(r.data) != 0x0600 && u16(r.data) != 0x0500)) {
        *why = QStringLiteral("its workbook stream is not of Excel 5 to 2003");
        return false;
    }
    m_biff8 = u16(r.data) == 0x0600;
    QHash<int, QString> formats;
    QList<int> xfFormats;
    while (records.next(&r) && r.id != record::EndOfFile) {
        const uchar* end = r.data + r.size;
        switch (r.id) {
        case record::FilePass:
            *why = QStringLiteral("it is protected by a password");
            return false;
        case record::DateMode:
            m_date1904 = r.size >= 2 && u16(r.data) == 1;
            break;
        case record::BoundSheet:
            if (r.size >= 4)
                m_sheets << u32(r.data);
            break;
        case record::Xf:
            if (r.size >= 4)
                xfFormats << u16(r.data + 2);
            break;
        case record::Format: {
            QString code;
            if (m_biff8 && r.size >= 5)
                readChars(r.data + 5, end, u16(r.data + 2), r.data[4] & 1, &code);
            else if (!m_biff8 && r.size >= 3)
                readChars(r.data + 3, end, r.data[2], false, &code);
            if (r.size >= 2)
                formats.insert(u16(r.data), code);
            break;
        }
        default:
            break;
        }
    }
    if (records.cut()) {
        *why = QStringLiteral("a record of its workbook stream runs past the stream's end");
        return false;
    }
    for (int format : xfFormats)
        m_xfShown << shownAs(format, formats.value(format));
    return true;
}

QVariant Workbook::number(double value, int xf) const
{
    if (!std::isfinite(value))
        return {};
    const Shown shown = xf < m_xfShown.size() ? m_xfShown.at(xf) : Shown::Number;
    // A date shown as one lies between 1900 and 9999.
    if (shown != Shown::Number && value >= 0 && value < 2958466)
        return fromSerial(m_date1904 ? value + 1462 : value, shown);
    return wholeOrFraction(value);
}

// The text a formula gave, in the STRING record after it; a long one goes
// on in CONTINUE records, each beginning with its own flag for the width of
// its characters.
bool Workbook::stringResult(Records& records, const Record& first, QString* text) const
{
    const uchar* p = first.data;
    const uchar* end = p + first.size;
    if (end - p < (m_biff8 ? 3 : 2))
        return false;
    int left = u16(p);
    bool wide = m_biff8 && (p[2] & 1);
    p += m_biff8 ? 3 : 2;
    for (;;) {
        const int fit = int(qMin<qint64>(left, (end - p) / (wide ? 2 : 1)));
        readChars(p, end, fit, wide, text);
        left -= fit;
        if (left == 0)
            return true;
        Record more;
        if (!records.peek(&more) || more.id != record::Continue || more.size < (m_biff8 ? 1 : 0))
            return false;
        records.next(&more);
        p = more.data;
        end = more.data + more.size;
        if (m_biff8)
            wide = *p++ & 1;
    }
}

bool Workbook::readSheet(int index, const Put& put, QString* why) const
{
    Records records(m_stream, m_sheets.at(index));
    Record r;
    if (!records.next(&r) || r.id != record::BeginOfFile) {
        *why = QStringLiteral("a sheet does not begin where the workbook's list of sheets says");
        return false;
    }
    // Charts inside the sheet are streams of their own within it, from their
    // own BOF to their EOF: their records are no cells of the sheet.
    int depth = 1;
    // The cell whose formula text comes next; row -1 for none.
    QPair<int, int> awaitingText(-1, -1);
    while (depth > 0 && records.next(&r)) {
        // A formula's text comes next, after the records that define a
        // shared or array formula; anything else means the text is missing.
        if (awaitingText.first >= 0 && r.id != record::String && r.id != record::SharedFormula &&
            r.id != record::Array && r.id != record::Table)
            awaitingText = qMakePair(-1, -1);
        if (r.id == record::BeginOfFile)
            ++depth;
        else if (r.id == record::EndOfFile)
            --depth;
        if (depth != 1)
            continue;
        if ((r.id == record::Formula && r.size >= 20) || (r.id == record::BoolErr && r.size >= 8)) {
            const int row = u16(r.data);
            const int column = u16(r.data + 2);
            if (column > 255) {
                *why = QStringLiteral("a cell lies past its last column (IV)");
                return false;
            }
            const uchar* result = r.data + 6;
            QVariant value; // invalid: not known
            if (r.id == record::BoolErr) {
                value = result[1] ? QVariant::fromValue(CellError{errorText(result[0])}) : QVariant(result[0] != 0);
            } else if (u16(result + 6) != 0xFFFF) {
                value = number(qFromLittleEndian<double>(result), u16(r.data + 4));
            } else if (result[0] == 0) {
                awaitingText = qMakePair(row, column);
            } else if (result[0] == 1) {
                value = result[2] != 0;
            } else if (result[0] == 2) {
                value = QVariant::fromValue(CellError{errorText(result[2])});
            }
            // An empty text (3) is also what programs that never calculate
            // write for every formula: it cannot be told from a real one.
            put(row, column, value);
        } else if (r.id == record::String && awaitingText.first >= 0) {
            QString text;
            if (stringResult(records, r, &text))
                put(awaitingText.first, awaitingText.second, text);
            awaitingText = qMakePair(-1, -1);
        }
    }
    if (records.cut()) {
        *why = QStringLiteral("a record of the sheet runs past the end of the workbook stream");
        return false;
    }
    return true;
}

} // namespace

bool XlsFormulaValues::read(const QString& path, int sheetIndex, QString* error)
{
    m_cells.clear();
    m_rows = 0;
    m_columns = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The workbook %1 cannot be read: %2")
                     .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    const qint64 size = file.size();
    QByteArray copy;
    const uchar* data = size > 0 ? file.map(0, size) : nullptr;
    if (!data) {
        copy = file.readAll();
        data = reinterpret_cast<const uchar*>(copy.constData());
    }
    auto refused = [&](const QString& why) {
        *error = QStringLiteral("The workbook %1 cannot be read in full: %2. Open it in the spreadsheet program and "
                                "save it as an Excel workbook (.xlsx).")
                     .arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    CompoundFile container(data, copy.isNull() ? size : copy.size());
    QByteArray stream;
    QString why;
    if (!container.open(&why) || !container.readWorkbook(&stream, &why))
        return refused(why);
    Workbook workbook(stream);
    if (!workbook.readGlobals(&why))
        return refused(why);
    if (sheetIndex < 0 || sheetIndex >= workbook.sheetCount())
        return refused(QStringLiteral("it lists no sheet number %1").arg(sheetIndex + 1));
    const bool read = workbook.readSheet(
        sheetIndex,
        [this](int row, int column, const QVariant& value) {
            m_cells.insert(quint32(row) << 16 | quint32(column), value);
            m_rows = qMax(m_rows, row + 1);
            m_columns = qMax(m_columns, column + 1);
        },
        &why);
    return read || refused(why);
}

XlsFormulaValues::Found XlsFormulaValues::cell(int row, int column, QVariant* value) const
{
    if (row < 0 || row > 0xFFFF || column < 0 || column > 0xFFFF)
        return Found::None;
    const auto found = m_cells.constFind(quint32(row) << 16 | quint32(column));
    if (found == m_cells.constEnd())
        return Found::None;
    if (!found->isValid())
        return Found::Unknown;
    *value = *found;
    return Found::Value;
}

} // namespace tavrel
