// The .xls reader of stored formula values on damaged and crafted copies of
// a real workbook: every size, offset and chain in the file is a claim that
// is checked, so each damage is refused with its reason, never read past
// the file's end or followed in circles.
#include "TestHome.h"
#include "office/XlsFormulaValues.h"

#include <QtEndian>
#include <QtTest>

using namespace tavrel;
using namespace tavrel::test;

namespace {

quint32 u32(const QByteArray& b, qsizetype at)
{
    // Past the end (a file that did not load) reads as zero; the test's own
    // checks then fail instead of reading beyond the bytes.
    if (at < 0 || at + 4 > b.size())
        return 0;
    // The fields of the compound document are little-endian.
    return qFromLittleEndian<quint32>(b.constData() + at);
}
// Writes in place; the offset must leave room in the loaded file for all four bytes, as it is not
// checked.
void put32(QByteArray* b, qsizetype at, quint32 v)
{
    qToLittleEndian<quint32>(v, b->data() + at);
}
void put16(QByteArray* b, qsizetype at, quint16 v)
{
    qToLittleEndian<quint16>(v, b->data() + at);
}

// Where things are in formulas.xls (512-byte sectors).
qsizetype sectorAt(quint32 id)
{
    // The 512-byte header comes first, so sector 0 starts at 512 and sector 3 at 2048.
    return (qsizetype(id) + 1) * 512;
}
qsizetype workbookEntry(const QByteArray& file)
{
    // Finds the directory entry by its UTF-16 name; the length of 16 counts the zero byte after
    // each letter, and -1 means it was not found.
    return file.indexOf(QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16));
}
qsizetype fatEntry(const QByteArray& file, quint32 id)
{
    // The field at 0x4C gives the first sector of the allocation table, with 4 bytes per entry;
    // only that one sector is used, so id must be below 128.
    return sectorAt(u32(file, 0x4C)) + 4 * qsizetype(id);
}
qsizetype streamStart(const QByteArray& file)
{
    // The directory entry holds the stream's first sector at 0x74 and its size at 0x78.
    return sectorAt(u32(file, workbookEntry(file) + 0x74));
}
// xlwt writes the workbook stream into consecutive sectors, so that its
// records can be found and patched in place.
bool streamIsConsecutive(const QByteArray& file)
{
    const quint32 first = u32(file, workbookEntry(file) + 0x74);
    // The size is rounded up to whole sectors: 1300 bytes gives (1300 + 511) / 512 = 3, so the
    // loop checks that first points to first+1 and first+1 to first+2.
    const quint32 sectors = (u32(file, workbookEntry(file) + 0x78) + 511) / 512;
    for (quint32 id = first; id + 1 < first + sectors; ++id)
        if (u32(file, fatEntry(file, id)) != id + 1)
            return false;
    return true;
}
// The offset in the file of the first record of a type in the workbook
// stream.
qsizetype firstRecord(const QByteArray& file, quint16 id)
{
    // Walks the records, each with a 2-byte id and a 2-byte length, stepping 4 plus that length;
    // this reads the stream straight from the file, which holds only when streamIsConsecutive
    // does.
    const qsizetype start = streamStart(file);
    const qsizetype end = start + u32(file, workbookEntry(file) + 0x78);
    for (qsizetype at = start; at >= 0 && at + 4 <= end && at + 4 <= file.size();) {
        if (qFromLittleEndian<quint16>(file.constData() + at) == id)
            return at;
        at += 4 + qFromLittleEndian<quint16>(file.constData() + at + 2);
    }
    return -1;
}

} // namespace

class TestXlsFormulaValues : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

private slots:
    void init()
    {
        // Each test gets its own empty home, which cleanup drops again.
        m_home = std::make_unique<TestHome>(TestHome::Content::Empty);
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
    }
    void cleanup() { m_home.reset(); }

    void theSheetIsFoundByItsPlaceInTheList()
    {
        XlsFormulaValues values;
        QString error;
        // Sheets are counted from zero, so 1 is the second sheet.
        QVERIFY2(values.read(TestHome::dataFile("formulas.xls"), 1, &error), qPrintable(error)); // PRICES
        QVariant price;
        QCOMPARE(values.cell(1, 2, &price), XlsFormulaValues::Found::Value);
        QCOMPARE(price, QVariant(1.0 / 3));
        QCOMPARE(values.cell(1, 0, &price), XlsFormulaValues::Found::None); // a text typed in
        QCOMPARE(values.rowCount(), 3);
        QCOMPARE(values.columnCount(), 3);
        QVERIFY(!values.read(TestHome::dataFile("formulas.xls"), 3, &error));
        // Index 3 is refused as sheet number 4, since the message counts from one.
        QVERIFY2(error.contains("it lists no sheet number 4"), qPrintable(error));
    }

    // xlwt stores the marker of an empty text with every formula, which is
    // no value at all.
    void aFormulaWithoutAStoredValueIsUnknown()
    {
        XlsFormulaValues values;
        QString error;
        QVERIFY2(values.read(TestHome::dataFile("formulas_uncached.xls"), 0, &error), qPrintable(error));
        QVariant value;
        // A formula with no stored value is Unknown, while the text cell at (1,2) holds no formula
        // value and is None.
        QCOMPARE(values.cell(2, 2, &value), XlsFormulaValues::Found::Unknown);
        QCOMPARE(values.cell(1, 2, &value), XlsFormulaValues::Found::None);
    }

    void damage_data()
    {
        // Each row names a damage for damage() to apply and a part of the error message it must
        // cause.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no compound file") << "signature"
                                          << "it is no compound document";
        QTest::newRow("sectors of an unknown size") << "sector shift"
                                                    << "its sectors are of an unknown size";
        QTest::newRow("a huge allocation table") << "table count"
                                                 << "its allocation table claims more sectors than the file holds";
        QTest::newRow("the file cut short") << "cut"
                                            << "its allocation table lies outside the file";
        QTest::newRow("a directory outside the file") << "directory"
                                                      << "its directory does not end within the file";
        QTest::newRow("a directory in circles") << "directory loop"
                                                << "its directory does not end within the file";
        QTest::newRow("a stream larger than the file") << "stream size"
                                                       << "its workbook stream claims to be larger than the file";
        QTest::newRow("a stream outside the file") << "stream start"
                                                   << "its workbook stream runs outside the file";
        // A sector chain that points back at itself is expected to show up as a record running
        // past the stream's end.
        QTest::newRow("a stream's chain in circles") << "stream loop"
                                                     << "a record of its workbook stream runs past the stream's end";
        QTest::newRow("a record past the stream's end") << "record size"
                                                        << "a record of its workbook stream runs past the stream's end";
        // Only the start of this message is matched.
        QTest::newRow("a sheet outside the stream") << "sheet offset"
                                                    << "a sheet does not begin where";
        QTest::newRow("a password") << "password"
                                    << "it is protected by a password";
    }
    void damage()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        QFile original(TestHome::dataFile("formulas.xls"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QByteArray file = original.readAll();
        // Checks what the patching helpers rely on, so a different data file fails here instead of
        // having the wrong bytes patched.
        QVERIFY(workbookEntry(file) > 0 && streamIsConsecutive(file) && firstRecord(file, 0x0085) > 0);
        // Read before any patch, because the loop damage makes this sector's allocation entry
        // point back at the sector itself.
        const quint32 streamSector = u32(file, workbookEntry(file) + 0x74);
        // Each damage changes a single field: the first signature byte, the sector shift, the
        // table's sector count, the file's length, the directory's start or its chain, the
        // stream's size, start or chain, or the first record found by firstRecord, which is given
        // a length of 0xFFFF, a far-off offset or the id 0x002F.
        if (damage == "signature")
            file[0] = 'P';
        else if (damage == "sector shift")
            put16(&file, 0x1E, 30);
        else if (damage == "table count")
            put32(&file, 0x2C, 0x3FFFFFFF);
        else if (damage == "cut")
            file.truncate(1000);
        else if (damage == "directory")
            put32(&file, 0x30, 0x7FFFFFF0);
        else if (damage == "directory loop")
            put32(&file, fatEntry(file, u32(file, 0x30)), u32(file, 0x30));
        else if (damage == "stream size")
            put32(&file, workbookEntry(file) + 0x78, 0x7FFFFFF0);
        else if (damage == "stream start")
            put32(&file, workbookEntry(file) + 0x74, 0x00FFFFF0);
        else if (damage == "stream loop")
            put32(&file, fatEntry(file, streamSector), streamSector);
        else if (damage == "record size")
            put16(&file, firstRecord(file, 0x0085) + 2, 0xFFFF);
        else if (damage == "sheet offset")
            put32(&file, firstRecord(file, 0x0085) + 4, 0x7FFFFFF0);
        else if (damage == "password")
            put16(&file, firstRecord(file, 0x0085), 0x002F);
        const QString path = m_home->file("damaged.xls");
        // Written into the test home, so the error must name damaged.xls and must also contain
        // "(.xlsx)" besides the reason.
        QVERIFY(TestHome::writeFile(path, file));

        XlsFormulaValues values;
        QString error;
        QVERIFY(!values.read(path, 0, &error));
        QVERIFY2(error.contains(reason) && error.contains("damaged.xls") && error.contains("(.xlsx)"),
                 qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestXlsFormulaValues)
#include "tst_xlsformulavalues.moc"
