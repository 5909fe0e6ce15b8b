/*
 * Decodes the reader process's byte stream as it is needed: every typed read goes through take(),
 * which pulls bytes from the device and calls the wait callback only when none are buffered.
 * readSheetNames reads the head of the stream once. Then, for each sheet, readDimensions sets the
 * bounds that next() checks every cell against, until next() gives End or Broken.
 */
#include "office/XlsCellStream.h"

#include "office/SheetCells.h"
#include "office/XlsCellFormat.h"

#include <QIODevice>
#include <QTime>

#include <cstring>

namespace tavrel {

using namespace xlscells;

XlsCellStream::XlsCellStream(QIODevice* in, std::function<bool()> waitForMore)
    : m_in(in), m_waitForMore(std::move(waitForMore))
{
}

bool XlsCellStream::take(char* into, qint64 count)
{
    qint64 got = 0;
    // Reads may return fewer bytes than asked, so the loop goes on and waits only when nothing is
    // buffered; false means the writer ended or stalled short of count bytes.
    while (got < count) {
        if (m_in->bytesAvailable() <= 0 && !m_waitForMore())
            return false;
        const qint64 n = m_in->read(into + got, count - got);
        if (n < 0)
            return false;
        got += n;
    }
    return true;
}

bool XlsCellStream::takeU8(quint8* v)
{
    char b = 0;
    if (!take(&b, 1))
        return false;
    *v = static_cast<quint8>(b);
    return true;
}

bool XlsCellStream::takeU16(quint16* v)
{
    unsigned char b[2];
    if (!take(reinterpret_cast<char*>(b), 2))
        return false;
    *v = static_cast<quint16>(b[0] | b[1] << 8);
    return true;
}

bool XlsCellStream::takeU32(quint32* v)
{
    unsigned char b[4];
    if (!take(reinterpret_cast<char*>(b), 4))
        return false;
    *v = b[0] | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
    return true;
}

bool XlsCellStream::takeU64(quint64* v)
{
    quint32 low = 0;
    quint32 high = 0;
    if (!takeU32(&low) || !takeU32(&high))
        return false;
    *v = low | quint64(high) << 32;
    return true;
}

bool XlsCellStream::takeText(QString* text)
{
    quint32 length = 0;
    // The length is bounded before the buffer for it is allocated.
    if (!takeU32(&length) || length > kLongestText)
        return false;
    QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (!take(bytes.data(), length))
        return false;
    *text = QString::fromUtf8(bytes);
    return true;
}

bool XlsCellStream::takeMagic()
{
    char b[sizeof kMagic];
    return take(b, sizeof b) && std::memcmp(b, kMagic, sizeof b) == 0;
}

bool XlsCellStream::readSheetNames(QStringList* names)
{
    quint32 count = 0;
    if (!takeMagic() || !takeU32(&count) || count > 65536)
        return false;
    // Names are handed over only once End follows them, so a stream cut short leaves *names
    // untouched.
    QStringList read;
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        if (!takeText(&name))
            return false;
        read << name;
    }
    quint8 end = 0;
    if (!takeU8(&end) || end != kEnd)
        return false;
    *names = std::move(read);
    return true;
}

bool XlsCellStream::readDimensions(int* rows, int* columns)
{
    quint32 r = 0;
    quint16 c = 0;
    // The same limit as the writer's: no spreadsheet has more rows.
    if (!takeMagic() || !takeU32(&r) || !takeU16(&c) || r > 1048576)
        return false;
    m_rows = static_cast<int>(r);
    m_columns = c;
    // Reset so that each sheet's first cell, even one at position 0, passes the ordering check in
    // next().
    m_last = -1;
    *rows = m_rows;
    *columns = m_columns;
    return true;
}

XlsCellStream::Next XlsCellStream::next(Cell* cell)
{
    quint8 tag = 0;
    if (!takeU8(&tag))
        return Next::Broken;
    if (tag == kEnd)
        return Next::End;
    quint32 row = 0;
    quint16 column = 0;
    quint8 type = 0;
    if (tag != kCell || !takeU32(&row) || !takeU16(&column) || !takeU8(&type))
        return Next::Broken;
    if (row >= quint32(m_rows) || column >= m_columns)
        return Next::Broken;
    // Row-major position: with 3 columns, row 1 column 2 is 5, and the next cell must lie beyond
    // 5, so repeats and backward steps are Broken.
    const qint64 at = qint64(row) * m_columns + column;
    if (at <= m_last)
        return Next::Broken;
    m_last = at;
    cell->row = static_cast<int>(row);
    cell->column = column;
    if (type == kInt || type == kDouble) {
        quint64 bits = 0;
        if (!takeU64(&bits))
            return Next::Broken;
        if (type == kInt) {
            cell->value = static_cast<qint64>(bits);
        } else {
            double number = 0;
            std::memcpy(&number, &bits, sizeof number);
            cell->value = sheetcells::wholeOrFraction(number);
        }
        return Next::Cell;
    }
    // Every other type carries a text, and it is read before the type is checked.
    QString text;
    if (!takeText(&text))
        return Next::Broken;
    switch (type) {
    case kText:
        cell->value = text;
        break;
    case kDate:
    case kDateTime:
        cell->value = sheetcells::fromIsoText(text);
        break;
    case kTime:
        // A text in any other form gives an invalid QTime, not Broken.
        cell->value = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
        break;
    default:
        return Next::Broken;
    }
    return Next::Cell;
}

} // namespace tavrel
