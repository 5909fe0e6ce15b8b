// The reader of what the .xls reader process writes. That process runs
// FreeXL on files from outside and may die halfway or be made to write
// nonsense, so every stream below arrives one byte at a time (as a pipe may
// deliver it) and each damage must be refused, never read past or taken as
// the whole sheet.
#include "office/XlsCellFormat.h"
#include "office/XlsCellStream.h"

#include <QBuffer>
#include <QDate>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::xlscells;

namespace {

// Built from a pointer and an explicit length, so a zero byte inside kMagic is kept rather than
// ending the string.
std::string header()
{
    return std::string(kMagic, sizeof kMagic);
}

// The start of a sheet of the given dimensions.
std::string sheet(std::uint32_t rows, std::uint16_t columns)
{
    // Rows follow the magic as a 32-bit field and columns as a 16-bit field, which is the order
    // readDimensions is handed them in readAll.
    std::string s = header();
    putU32(s, rows);
    putU16(s, columns);
    return s;
}

// Every cell record starts with the kCell marker, then row, column and type; the caller appends
// the value, whose form depends on the type.
void cellHead(std::string& s, std::uint32_t row, std::uint16_t column, std::uint8_t type)
{
    putU8(s, kCell);
    putU32(s, row);
    putU16(s, column);
    putU8(s, type);
}

// A negative value goes through as its unsigned bit pattern: -42 is written as 2^64 - 42, and
// cellsAreTypedAndInOrder expects qint64(-42) back.
void intCell(std::string& s, std::uint32_t row, std::uint16_t column, std::int64_t value)
{
    cellHead(s, row, column, kInt);
    putU64(s, static_cast<std::uint64_t>(value));
}

// The type is a parameter so that one helper writes text, date, date-time and time cells, and also
// the unknown type 9 in the damage rows.
void textCell(std::string& s, std::uint32_t row, std::uint16_t column, std::uint8_t type, const char* text)
{
    cellHead(s, row, column, type);
    putText(s, text);
}

// Hands the bytes over one at a time, each only when the reader asks for
// more, and says no more will come once all are handed over.
class Trickle
{
public:
    // The QBuffer starts empty and open for reading, and every byte still to come waits in m_rest.
    explicit Trickle(const std::string& bytes) : m_rest(QByteArray::fromStdString(bytes))
    {
        m_buffer.open(QIODevice::ReadOnly);
    }
    XlsCellStream stream()
    {
        // Each refill moves exactly one byte from m_rest into the buffer and returns true, and it
        // returns false once m_rest is empty; the lambda captures this, so the stream must not
        // outlive its Trickle.
        return XlsCellStream(&m_buffer, [this] {
            if (m_rest.isEmpty())
                return false;
            m_buffer.buffer().append(m_rest.front());
            m_rest.remove(0, 1);
            return true;
        });
    }

private:
    QBuffer m_buffer;
    QByteArray m_rest;
};

// started holds what readDimensions returned, so a stream refused at its header reads no cells at
// all.
struct Read
{
    bool started = false;
    QList<XlsCellStream::Cell> cells;
    bool ended = false; // an end came after the cells, rather than a break
};

// Stops at the first End or Broken and keeps the cells read before it, so the damage rows can
// count how far the reader got; the dimensions are read but not checked here.
Read readAll(const std::string& bytes)
{
    Trickle trickle(bytes);
    XlsCellStream stream = trickle.stream();
    Read read;
    int rows = 0;
    int columns = 0;
    read.started = stream.readDimensions(&rows, &columns);
    if (!read.started)
        return read;
    XlsCellStream::Cell cell;
    // Every case of the switch either returns or continues, so the loop ends only at End or
    // Broken.
    while (true) {
        switch (stream.next(&cell)) {
        case XlsCellStream::Next::Cell:
            read.cells << cell;
            continue;
        case XlsCellStream::Next::End:
            read.ended = true;
            return read;
        case XlsCellStream::Next::Broken:
            return read;
        }
    }
}

} // namespace

class TestXlsCellStream : public QObject
{
    Q_OBJECT

private slots:
    // The double 7.0 is expected back as qint64(7) and 2.5 as a double; the metaType check at the
    // end makes that count, since QVariant equality alone compares the numbers.
    void cellsAreTypedAndInOrder()
    {
        std::string s = sheet(3, 4);
        intCell(s, 0, 0, -42);
        textCell(s, 0, 3, kText, "Müller & Söhne");
        cellHead(s, 1, 0, kDouble);
        putDouble(s, 2.5);
        cellHead(s, 1, 1, kDouble);
        putDouble(s, 7.0);
        textCell(s, 2, 0, kDate, "2026-03-01");
        textCell(s, 2, 1, kDateTime, "2026-03-01 14:30:00");
        textCell(s, 2, 2, kTime, "08:15:00");
        putU8(s, kEnd);

        const Read read = readAll(s);
        QVERIFY(read.started);
        QVERIFY(read.ended);
        QCOMPARE(read.cells.size(), 7);
        const QVariantList expected{qint64(-42),
                                    QStringLiteral("Müller & Söhne"),
                                    2.5,
                                    qint64(7),
                                    QDate(2026, 3, 1),
                                    QDateTime(QDate(2026, 3, 1), QTime(14, 30)),
                                    QTime(8, 15)};
        // Places are listed in the order written, rows ascending and columns ascending within a
        // row.
        const QList<QPair<int, int>> places{{0, 0}, {0, 3}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}};
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(read.cells.at(i).row, places.at(i).first);
            QCOMPARE(read.cells.at(i).column, places.at(i).second);
            QCOMPARE(read.cells.at(i).value, expected.at(i));
            QCOMPARE(read.cells.at(i).value.metaType(), expected.at(i).metaType());
        }
    }

    // Each row gives the bytes, whether readDimensions succeeds and how many cells arrive before
    // Broken; damageIsRefused also requires that no row ends with End.
    void damageIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("started");
        QTest::addColumn<int>("cellsBeforeTheBreak");

        const auto add = [](const char* name, const std::string& s, bool started, int cells) {
            QTest::newRow(name) << QByteArray::fromStdString(s) << started << cells;
        };
        add("nothing at all", std::string(), false, 0);
        add("not the stream", std::string("PK\x03\x04 and more"), false, 0);
        {
            std::string s = header();
            putU32(s, 1048577);
            putU16(s, 1);
            add("more rows than a sheet has", s, false, 0);
        }
        {
            std::string s = sheet(2, 2);
            intCell(s, 0, 0, 1);
            // The one cell is whole and is read, but without an end marker the stream must break
            // rather than end, so a dying writer does not pass for a finished sheet.
            add("breaks off before its end", s, true, 1);
        }
        {
            std::string s = sheet(2, 2);
            intCell(s, 0, 0, 1);
            // Dropping three bytes cuts into the cell's value, so not even this cell may be
            // returned.
            s.resize(s.size() - 3);
            add("breaks off inside a cell", s, true, 0);
        }
        {
            std::string s = sheet(2, 2);
            intCell(s, 1, 0, 1);
            intCell(s, 0, 1, 2);
            putU8(s, kEnd);
            // Cell (1,0) comes first and is read; (0,1) lies earlier in row-then-column order, so
            // it breaks the stream.
            add("runs backwards", s, true, 1);
        }
        {
            std::string s = sheet(2, 2);
            intCell(s, 0, 1, 1);
            intCell(s, 0, 1, 2);
            putU8(s, kEnd);
            // A repeat of the same place is refused like a step backwards, after the first copy.
            add("the same cell twice", s, true, 1);
        }
        {
            std::string s = sheet(2, 2);
            intCell(s, 0, 2, 1);
            putU8(s, kEnd);
            // With two columns only 0 and 1 are valid; column 2 is refused before any cell is
            // returned.
            add("a column past the sheet", s, true, 0);
        }
        {
            std::string s = sheet(2, 2);
            intCell(s, 2, 0, 1);
            putU8(s, kEnd);
            add("a row past the sheet", s, true, 0);
        }
        {
            std::string s = sheet(2, 2);
            textCell(s, 0, 0, 9, "x");
            putU8(s, kEnd);
            add("a type there is none of", s, true, 0);
        }
        {
            std::string s = sheet(2, 2);
            // The length is written by hand as 0xFFFFFFF0 with only five bytes after it, and the
            // cell must be refused rather than read.
            cellHead(s, 0, 0, kText);
            putU32(s, 0xFFFFFFF0u);
            s += "short";
            add("a text longer than any cell", s, true, 0);
        }
        {
            std::string s = sheet(2, 2);
            // 'X' stands where a cell record or the end marker is expected.
            putU8(s, 'X');
            add("an unknown record", s, true, 0);
        }
    }

    void damageIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, started);
        QFETCH(int, cellsBeforeTheBreak);
        // The rows hold QByteArray so that QTest can carry them; they go back to std::string for
        // the reader.
        const Read read = readAll(bytes.toStdString());
        QCOMPARE(read.started, started);
        QVERIFY(!read.ended);
        QCOMPARE(read.cells.size(), cellsBeforeTheBreak);
    }

    void sheetNames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QStringList>("names");

        // Sheet names are a 32-bit count, that many texts, then kEnd.
        std::string whole = header();
        putU32(whole, 2);
        putText(whole, "Prices");
        putText(whole, "Übersicht 2026");
        putU8(whole, kEnd);
        QTest::newRow("two sheets") << QByteArray::fromStdString(whole) << true
                                    << QStringList{"Prices", "Übersicht 2026"};

        std::string fewer = header();
        putU32(fewer, 3);
        putText(fewer, "Prices");
        putU8(fewer, kEnd);
        // After one name the end marker arrives where a second name is due.
        QTest::newRow("fewer names than claimed") << QByteArray::fromStdString(fewer) << false << QStringList();

        std::string unended = header();
        putU32(unended, 1);
        putText(unended, "Prices");
        QTest::newRow("no end") << QByteArray::fromStdString(unended) << false << QStringList();

        std::string huge = header();
        putU32(huge, 0x7FFFFFFFu);
        QTest::newRow("more sheets than a workbook has") << QByteArray::fromStdString(huge) << false << QStringList();
    }

    // got starts with a marker entry: on failure it must come back untouched, and on success it
    // must hold just the names, with the marker replaced and not appended to.
    void sheetNames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        QFETCH(QStringList, names);
        Trickle trickle(bytes.toStdString());
        XlsCellStream stream = trickle.stream();
        QStringList got{"left as it was"};
        QCOMPARE(stream.readSheetNames(&got), read);
        QCOMPARE(got, read ? names : QStringList{"left as it was"});
    }

    // A text cut to the longest the reader takes keeps whole characters.
    void longTextIsCutAtACharacter()
    {
        // Worked example with a limit of 10: nine 'a's plus the two bytes of ü make 11; cutting at
        // 10 would keep half of ü, so it is dropped whole, leaving 9 bytes after the 4-byte
        // length, 13 in all.
        std::string text(kLongestText - 1, 'a');
        text += "ü"; // two bytes, the second past the limit
        std::string s;
        putText(s, text.c_str());
        QCOMPARE(s.size(), 4 + kLongestText - 1);
    }
};

// Runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestXlsCellStream)
#include "tst_xlscellstream.moc"
