// The contact files for the mail client, read back as other programs read
// them: the CSV by Python's csv module, the vCard by a strict parse that
// unfolds and unescapes every line.
#include "TestHome.h"
#include "office/ContactFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrel;

namespace {

// Whole file as bytes; a file that cannot be opened gives an empty array.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The rows Python's csv module reads from the file, as JSON.
QList<QStringList> readCsvWithPython(const QString& path)
{
    // strict=True makes the csv module raise on malformed quoting, and newline='' lets it see line
    // breaks inside quoted fields, so a bad file gives a non-zero exit and an empty result here.
    const QString script = QStringLiteral("import csv, json, sys\n"
                                          "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                          "    print(json.dumps(list(csv.reader(f, strict=True))))\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    // The warning carries Python's error text; the empty list returned cannot equal the expected
    // rows.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning("%s", python.readAllStandardError().constData());
        return {};
    }
    QList<QStringList> rows;
    // The JSON is a list of rows, each a list of strings.
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

// A backslash before n or N becomes a line break and before anything else stands for that
// character, so "a\,b\nc" gives "a,b", a break and "c"; a lone backslash at the end is kept.
QString unescapeText(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value.at(i);
            continue;
        }
        const QChar next = value.at(++i);
        out += next == QLatin1Char('n') || next == QLatin1Char('N') ? QChar(QLatin1Char('\n')) : next;
    }
    return out;
}

// Splits a structured value at its unescaped semicolons.
QStringList components(const QString& value)
{
    // Starts with one empty part, so an empty value gives one empty component; an escaped pair is
    // copied whole so "\;" does not split, and unescaping comes after, so "Lee\;Co;;Dr." gives
    // "Lee;Co", "" and "Dr.".
    QStringList parts{QString()};
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size()) {
            parts.last() += value.mid(i, 2);
            ++i;
        } else if (value.at(i) == QLatin1Char(';')) {
            parts << QString();
        } else {
            parts.last() += value.at(i);
        }
    }
    for (QString& p : parts)
        p = unescapeText(p);
    return parts;
}

// Every card's properties, name to raw value, after checking the physical
// lines: CRLF ends, at most 75 octets, each a whole piece of UTF-8.
QList<QMultiMap<QString, QString>> parseVCards(const QByteArray& data, QString* fault)
{
    // fault must be non-null, since each failure writes to it; every failure returns an empty
    // list.
    QList<QMultiMap<QString, QString>> cards;
    if (!data.endsWith("\r\n")) {
        *fault = QStringLiteral("the file does not end with CRLF");
        return {};
    }
    QStringList logical;
    // Cutting off the final CRLF before splitting leaves the last piece with no CR to remove,
    // while every earlier piece must end in one.
    const QList<QByteArray> lines = data.left(data.size() - 2).split('\n');
    // split() drops each \n; the \r before it must be there, and nowhere else.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (i + 1 < lines.size()) {
            if (!line.endsWith('\r')) {
                *fault = QStringLiteral("a line ending in LF alone");
                return {};
            }
            line.chop(1);
        }
        if (line.contains('\r')) {
            *fault = QStringLiteral("a bare CR");
            return {};
        }
        // The 75-octet limit is checked after the CR is removed, and on bytes, not characters.
        if (line.size() > 75) {
            *fault = QStringLiteral("a line of %1 octets: %2").arg(line.size()).arg(QString::fromUtf8(line));
            return {};
        }
        const QString text = QString::fromUtf8(line);
        // Bytes cut in the middle of a UTF-8 character decode to the replacement character, which
        // marks a fold that split it.
        if (text.contains(QChar::ReplacementCharacter)) {
            *fault = QStringLiteral("a character split across lines");
            return {};
        }
        // A leading space marks a continuation: the space is dropped and the rest is joined to the
        // previous logical line.
        if (line.startsWith(' ')) {
            if (logical.isEmpty()) {
                *fault = QStringLiteral("a continuation first");
                return {};
            }
            logical.last() += text.mid(1);
        } else {
            logical << text;
        }
    }
    for (const QString& line : std::as_const(logical)) {
        // Splitting at the first colon keeps parameters in the name, as in "TEL;TYPE=CELL", and
        // later colons in the value, as in "https:".
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            *fault = QStringLiteral("a line without a colon: ") + line;
            return {};
        }
        const QString name = line.left(colon), value = line.mid(colon + 1);
        // BEGIN starts a new card; lines before the first BEGIN are dropped, and END and VERSION
        // are stored like any other property.
        if (name == QLatin1String("BEGIN"))
            cards << QMultiMap<QString, QString>();
        else if (!cards.isEmpty())
            cards.last().insert(name, value);
    }
    return cards;
}

// Each value needs care in one of the two files: commas, quotes and a semicolon in the company, a
// line break in the street, a URL with comma and semicolon, a backslash in the assistant,
// non-ASCII names, and a job title long enough to be folded across multi-byte characters.
AddressCard awkwardCard()
{
    AddressCard c;
    c.uid = QStringLiteral("0f3a9c2e5b7d4e1f8a6c3b2d1e0f9a8b");
    c.company = QStringLiteral("Smith, Jones & \"Partners\"; Ltd");
    c.street = QStringLiteral("Unit 4\nHarbour Park");
    c.street2 = QStringLiteral("Dock Road, East");
    c.city = QStringLiteral("Ångström");
    c.businessPhone = QStringLiteral("+27 21 555 0100");
    c.businessFax = QStringLiteral("021 555 0101");
    c.webPage = QStringLiteral("https://example.com/a,b;c");
    c.title = QStringLiteral("Dr.");
    c.firstName = QStringLiteral("Zoë");
    c.lastName = QStringLiteral("Müller-Lüdenscheidt");
    c.mobilePhone = QStringLiteral("0821234567");
    c.email = QStringLiteral("zoe@example.com");
    c.jobTitle = QStringLiteral("Head of Purchasing for the whole of the Western Cape and Namaqualand region, ") +
                 QStringLiteral("ÅÄÖ ÅÄÖ ÅÄÖ ÅÄÖ ÅÄÖ ÅÄÖ ÅÄÖ ÅÄÖ € € € € 日本語のテキスト");
    c.assistant = QStringLiteral("O'Brien\\Back");
    return c;
}

} // namespace

class TestContactFiles : public QObject
{
    Q_OBJECT

private slots:
    // Values with commas, quotes, line breaks, a leading zero, a plus sign, non-ASCII letters or
    // nothing at all must each come back from Python exactly as written.
    void csvReadsBackAsWritten_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("comma") << "Smith, Jones";
        QTest::newRow("quote") << "The \"Best\" Co";
        QTest::newRow("line break") << "Line one\nLine two";
        QTest::newRow("CRLF") << "Line one\r\nLine two";
        QTest::newRow("leading zero") << "0821234567";
        QTest::newRow("plus") << "+27";
        QTest::newRow("non-ASCII") << "Ångström";
        QTest::newRow("empty") << "";
    }

    void csvReadsBackAsWritten()
    {
        QFETCH(QString, value);
        QTemporaryDir dir;
        AddressCard card;
        // The value goes into the first column and the last, so quoting is checked at both ends of
        // the row.
        card.company = value;
        card.lastName = QStringLiteral("Tail");
        card.assistant = value;
        QString error;
        QVERIFY2(ContactFiles::write(dir.path(), {card}, &error), qPrintable(error));
        const QByteArray bytes = readAll(dir.filePath("Contacts.csv"));
        // No UTF-8 byte-order mark, and the header row ends in CRLF.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.startsWith("Company,Business Street,Business Street2,Business City,Business Phone,Business "
                                 "Fax,Web Page,Title,First Name,Last Name,Mobile Phone,E-mail Address,Job "
                                 "Title,Assistant's Name\r\n"));
        const QList<QStringList> rows = readCsvWithPython(dir.filePath("Contacts.csv"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0), ContactFiles::csvHeadings());
        // Python's reading of the data row must equal csvRow(card), so the file and the row
        // builder agree cell for cell.
        QCOMPARE(rows.at(1), ContactFiles::csvRow(card));
    }

    void noContactsGiveTheHeadingsOnlyAndAnExportReplacesTheFiles()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(ContactFiles::write(dir.path(), {awkwardCard(), awkwardCard()}, &error));
        // The second export, with no contacts, replaces both files: the CSV keeps its heading row
        // and the vCard file is empty.
        QVERIFY(ContactFiles::write(dir.path(), {}, &error));
        QCOMPARE(readCsvWithPython(dir.filePath("Contacts.csv")), QList<QStringList>{ContactFiles::csvHeadings()});
        QCOMPARE(readAll(dir.filePath("Contacts.vcf")), QByteArray());
    }

    void vCardUnfoldsAndUnescapesToTheValues()
    {
        QTemporaryDir dir;
        QString error;
        AddressCard bare;
        bare.company = QStringLiteral("Nameless Trading");
        bare.uid = QStringLiteral("1234");
        QVERIFY(ContactFiles::write(dir.path(), {awkwardCard(), bare}, &error));
        QString fault;
        const auto cards = parseVCards(readAll(dir.filePath("Contacts.vcf")), &fault);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(cards.size(), 2);
        const AddressCard c = awkwardCard();
        const auto& card = cards.first();
        QCOMPARE(card.value("VERSION"), QString("3.0"));
        QCOMPARE(card.value("UID"), c.uid);
        // N has five components: last name, first name, an empty one, title and another empty one;
        // ADR has seven, with both street lines joined by a break in the third.
        QCOMPARE(components(card.value("N")), (QStringList{c.lastName, c.firstName, "", c.title, ""}));
        QCOMPARE(unescapeText(card.value("FN")), c.firstName + " " + c.lastName);
        QCOMPARE(components(card.value("ORG")), QStringList{c.company});
        QCOMPARE(unescapeText(card.value("TITLE")), c.jobTitle);
        QCOMPARE(components(card.value("ADR;TYPE=WORK")),
                 (QStringList{"", "", c.street + "\n" + c.street2, c.city, "", "", ""}));
        // Phone numbers and the e-mail address are compared raw, without unescaping.
        QCOMPARE(card.value("TEL;TYPE=WORK,VOICE"), c.businessPhone);
        QCOMPARE(card.value("TEL;TYPE=WORK,FAX"), c.businessFax);
        QCOMPARE(card.value("TEL;TYPE=CELL"), c.mobilePhone);
        QCOMPARE(card.value("EMAIL;TYPE=INTERNET"), c.email);
        QCOMPARE(unescapeText(card.value("URL")), c.webPage);
        QCOMPARE(unescapeText(card.value("X-ASSISTANT")), c.assistant);
        // A contact without a name is known by its company; empty values are left out.
        QCOMPARE(unescapeText(cards.last().value("FN")), bare.company);
        QVERIFY(!cards.last().contains("TEL;TYPE=CELL"));
    }

    void foldingNeverSplitsACharacter()
    {
        // Every position of a multi-byte character against the 75th octet.
        for (int pad = 0; pad < 8; ++pad) {
            // "NOTE:" and 0 to 7 padding bytes put the 3-byte UTF-8 characters at every offset
            // against the fold point; 40 of them make 120 bytes, so every line needs folding.
            const QByteArray line = "NOTE:" + QByteArray(pad, 'x') + QString(40, QChar(0x65E5)).toUtf8();
            const QByteArray folded = VCardText::fold(line);
            QByteArray unfolded = folded;
            // Removing each CRLF and space gives back the line plus a closing CRLF, so fold adds
            // the line end too.
            unfolded.replace("\r\n ", "");
            QCOMPARE(unfolded, line + "\r\n");
            // Splitting at LF leaves the CR on each piece, and the piece after the final LF is
            // empty.
            for (const QByteArray& physical : folded.split('\n')) {
                QVERIFY(physical.size() <= 76); // 75 octets and the CR
                QVERIFY(!QString::fromUtf8(physical).contains(QChar::ReplacementCharacter));
            }
        }
    }
};

// No GUI application is needed for file and process work.
QTEST_GUILESS_MAIN(TestContactFiles)
#include "tst_contactfiles.moc"
