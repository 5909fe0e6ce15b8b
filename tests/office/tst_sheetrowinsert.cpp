// A new first row put into a user's workbook in place: everything else of the
// file is kept, and whatever refers to the rows moves with them.
#include "ZipPatch.h"
#include "office/SheetRowInsert.h"
#include "office/ZipArchive.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrel;

namespace {

// These namespace URIs are used to build the hand-made parts; workbook.xml and sheet2.xml bind
// them under the x and r prefixes.
const char* const mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Returns the whole file, or an empty array if it can't be opened, so a before-and-after
// comparison also fails when the file has vanished.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a single entry of the package; a failure is only warned about, and the empty result then
// makes the caller's contains() checks fail.
QByteArray part(const QString& path, const QString& name)
{
    QByteArray data;
    QString error;
    if (!ZipArchive::readEntry(path, name, &data, &error))
        qWarning("%s", qPrintable(error));
    return data;
}

// What /usr/bin/python3 prints for a script run on the given files.
QString python(const QString& script, const QStringList& files)
{
    // Probes for the module first, so that a missing openpyxl gives a fixed marker that callers
    // can turn into a skip instead of a failure.
    QProcess probe;
    probe.start("/usr/bin/python3", {"-c", "import openpyxl"});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return QStringLiteral("openpyxl missing");
    QProcess p;
    // The script runs through -c, and the files follow it as sys.argv[1] onwards.
    p.start("/usr/bin/python3", QStringList{"-c", script} + files);
    // On a timeout or a nonzero exit the caller gets "failed: " plus stderr, so a QCOMPARE shows
    // the Python error in its output.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
    // Trimmed so that splitting on newlines leaves no empty last element.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A log as a user keeps it: a bold heading, styled calls, formulas on the
// sheet and on another one, a merged range, a filter, a frozen heading, a
// width, a height, a conditional format, a validation, a hyperlink, a name.
const char* const makeFixture = R"(
import sys, datetime, openpyxl
from openpyxl.styles import Font, PatternFill
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.formatting.rule import CellIsRule
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Log'
for i, h in enumerate(['WHEN', 'NUMBER', 'NAME', 'COMPANY']):
    ws.cell(1, i + 1, h).font = Font(bold=True, color='FFFF0000')
for r in range(2, 11):
    ws.cell(r, 1, datetime.datetime(2026, 1, r, 9, 30)).number_format = 'yyyy-mm-dd hh:mm'
    ws.cell(r, 2, r * 10)
    ws.cell(r, 3, 'name %d' % r)
ws['F1'] = '=SUM(B2:B10)'
ws['F2'] = '=$B$3*2'
ws['F3'] = '=SUM(B:B)+SUM(2:3)'
ws['F4'] = '="A1"&B2'
ws['F5'] = '=LOG10(B4)'
ws['B2'].fill = PatternFill('solid', fgColor='FFFFFF00')
ws.merge_cells('H2:I3')
ws.auto_filter.ref = 'A1:D10'
ws.freeze_panes = 'A2'
ws.column_dimensions['C'].width = 31
ws.row_dimensions[5].height = 33
ws.conditional_formatting.add('B2:B10', CellIsRule(operator='greaterThan', formula=['$B$2'],
                              fill=PatternFill('solid', fgColor='FF00FF00')))
dv = DataValidation(type='whole', operator='between', formula1='0', formula2='1000')
dv.add('B2:B10')
ws.add_data_validation(dv)
ws['C3'].hyperlink = 'https://example.com/'
notes = wb.create_sheet('Notes')
notes['A1'] = '=Log!B2'
notes['A2'] = "='Log'!$B$3+A1"
notes['A3'] = 'keep'
wb.defined_names.append(DefinedName(name='Calls', attr_text='Log!$A$2:$D$10'))
wb.save(sys.argv[1])
)";

// Everything of the fixture, read back by openpyxl after one insert.
const char* const readFixture = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb['Log']
print([c.value for c in ws[1]][:4], ws['A1'].number_format, ws['A1'].font.b, ws['B1'].font.b)
print([c.value for c in ws[2]][:4], ws['B2'].font.b, ws['B2'].font.color.rgb)
print(ws['A3'].value, ws['A3'].number_format, ws['B3'].value, ws['B3'].fill.fgColor.rgb)
print(ws['F2'].value, ws['F3'].value, ws['F4'].value, ws['F5'].value, ws['F6'].value)
print(ws.merged_cells.ranges, ws.auto_filter.ref, ws.freeze_panes, ws.dimensions)
print(ws.column_dimensions['C'].width, ws.row_dimensions[6].height, ws.row_dimensions[5].height)
print([(str(cf.sqref), cf.rules[0].formula) for cf in ws.conditional_formatting])
print([str(v.sqref) for v in ws.data_validations.dataValidation], ws['C4'].hyperlink.target)
print(wb['Notes']['A1'].value, wb['Notes']['A2'].value, wb['Notes']['A3'].value)
print(wb.defined_names['Calls'].attr_text, wb.sheetnames)
)";

// The entries of two packages that are byte for byte the same, compressed
// data, checksum and date alike.
const char* const sameEntries = R"(
import sys, zipfile
a, b = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])
def raw(z, i):
    f = z.fp
    f.seek(i.header_offset + 26)
    n, m = int.from_bytes(f.read(2), 'little'), int.from_bytes(f.read(2), 'little')
    f.seek(i.header_offset + 30 + n + m)
    return f.read(i.compress_size)
same = []
for i in a.infolist():
    j = b.getinfo(i.filename)
    if (i.CRC, i.compress_type, i.date_time, raw(a, i)) == (j.CRC, j.compress_type, j.date_time, raw(b, j)):
        same.append(i.filename)
print(sorted(same))
print(sorted(i.filename for i in b.infolist()))
)";

// Builds a relationships part whose Ids follow list order: for sheet2 the table is rId1, the
// drawing rId2 and the VML rId3, which is what sheet2.xml refers to.
QString relsXml(const QList<QPair<QString, QString>>& targets) // type, target
{
    QString xml =
        QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    for (int i = 0; i < targets.size(); ++i)
        xml += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/%3\" Target=\"%4\"/>")
                   .arg(i + 1)
                   .arg(relNs, targets.at(i).first, targets.at(i).second);
    return xml + QStringLiteral("</Relationships>");
}

// A package as another producer writes it: the main namespace under a
// prefix, the log on the second sheet (the one the workbook opens with),
// shared and array formulas, a table, a page break, markup of extensions
// and a calculation chain.
QList<ZipArchive::Entry> handMade(const QString& logRows)
{
    // Each part is prefixed with the same XML declaration before being stored as UTF-8.
    const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    QList<ZipArchive::Entry> entries;
    const auto add = [&entries, &head](const QString& name, const QString& xml) {
        entries.append({name, (head + xml).toUtf8()});
    };
    // The content types list the calculation chain, so that the test can check its override is
    // removed together with the part.
    add("[Content_Types].xml",
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet2.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/calcChain.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>"
        "<Override PartName=\"/xl/tables/table1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/>"
        "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
        "<Override PartName=\"/xl/comments1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/>"
        "<Override PartName=\"/xl/drawings/drawing1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>"
        "</Types>");
    add("_rels/.rels", relsXml({{"officeDocument", "xl/workbook.xml"}}));
    // The first sheet's target is relative and the second's absolute, so both forms of target must
    // resolve to their parts.
    add("xl/_rels/workbook.xml.rels", relsXml({{"worksheet", "worksheets/sheet1.xml"},
                                               {"worksheet", "/xl/worksheets/sheet2.xml"},
                                               {"styles", "styles.xml"},
                                               {"calcChain", "calcChain.xml"}}));
    // activeTab 1 selects the second sheet, "Log sheet"; the defined name Top points into it, and
    // the workbook has no calcPr element to begin with.
    add("xl/workbook.xml", QStringLiteral("<x:workbook xmlns:x=\"%1\" xmlns:r=\"%2\"><x:bookViews>"
                                          "<x:workbookView activeTab=\"1\"/></x:bookViews><x:sheets>"
                                          "<x:sheet name=\"First\" sheetId=\"1\" r:id=\"rId1\"/>"
                                          "<x:sheet name=\"Log sheet\" sheetId=\"2\" r:id=\"rId2\"/></x:sheets>"
                                          "<x:definedNames><x:definedName name=\"Top\">'Log sheet'!$A$1:$C$3"
                                          "</x:definedName></x:definedNames></x:workbook>")
                               .arg(mainNs, relNs));
    add("xl/styles.xml", QStringLiteral("<styleSheet xmlns=\"%1\"><fonts count=\"1\"><font/></fonts>"
                                        "<fills count=\"1\"><fill><patternFill "
                                        "patternType=\"none\"/></fill></fills><borders count=\"1\"><border/></borders>"
                                        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                                        "borderId=\"0\" xfId=\"0\"/></cellXfs></styleSheet>")
                             .arg(mainNs));
    // The calculation chain exists only so that the test can check it is dropped.
    add("xl/calcChain.xml", QStringLiteral("<calcChain xmlns=\"%1\"><c r=\"B1\" i=\"2\"/></calcChain>").arg(mainNs));
    // The sheet holds three references: only the one qualified with 'Log sheet' should move, while
    // First!B1 and the unqualified B1 stay.
    add("xl/worksheets/sheet1.xml", QStringLiteral("<worksheet xmlns=\"%1\"><sheetData><row r=\"1\"><c r=\"A1\">"
                                                   "<f>'Log sheet'!B1+First!B1+B1</f><v>0</v></c></row>"
                                                   "</sheetData></worksheet>")
                                        .arg(mainNs));
    // The log's rows are inserted into sheetData; the dimension, the row break with id 2 and the
    // extension markup after sheetData test what must move and what must be kept byte for byte.
    add("xl/worksheets/sheet2.xml",
        QStringLiteral("<x:worksheet xmlns:x=\"%1\" xmlns:r=\"%2\" "
                       "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                       "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\" "
                       "mc:Ignorable=\"x14ac\"><x:dimension ref=\"A1:C3\"/><x:sheetData>%3</x:sheetData>"
                       "<x:rowBreaks count=\"1\" manualBreakCount=\"1\"><x:brk id=\"2\" max=\"16383\" man=\"1\"/>"
                       "</x:rowBreaks><mc:AlternateContent><mc:Choice Requires=\"x14\"><x:controls/></mc:Choice>"
                       "<mc:Fallback/></mc:AlternateContent><x:drawing r:id=\"rId2\"/><x:legacyDrawing r:id=\"rId3\"/>"
                       "<x:tableParts count=\"1\"><x:tablePart r:id=\"rId1\"/>"
                       "</x:tableParts></x:worksheet>")
            .arg(mainNs, relNs, logRows));
    add("xl/worksheets/_rels/sheet2.xml.rels", relsXml({{"table", "../tables/table1.xml"},
                                                        {"drawing", "../drawings/drawing1.xml"},
                                                        {"vmlDrawing", "../drawings/vmlDrawing1.vml"},
                                                        {"comments", "../comments1.xml"}}));
    // The note sits on B2 and should follow its cell to B3.
    add("xl/comments1.xml", QStringLiteral("<comments xmlns=\"%1\"><authors><author>me</author></authors><commentList>"
                                           "<comment ref=\"B2\" authorId=\"0\"><text><t>note</t></text></comment>"
                                           "</commentList></comments>")
                                .arg(mainNs));
    // The note's VML anchor and x:Row count rows from zero, so row 1 here is sheet row 2.
    add("xl/drawings/vmlDrawing1.vml",
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><v:shape id=\"_x0000_s1025\" type=\"#_x0000_t202\">"
        "<x:ClientData ObjectType=\"Note\"><x:Anchor>2, 15, 0, 10, 4, 15, 4, 4</x:Anchor><x:Row>1</x:Row>"
        "<x:Column>1</x:Column></x:ClientData></v:shape></xml>");
    // The drawing's from and to rows are zero-based as well and must both move down by one.
    add("xl/drawings/drawing1.xml",
        "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><xdr:twoCellAnchor><xdr:from>"
        "<xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>"
        "<xdr:to><xdr:col>6</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>3</xdr:row><xdr:rowOff>0</xdr:rowOff>"
        "</xdr:to><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>");
    // The table and its filter cover A1:C3 and should become A2:C4.
    add("xl/tables/table1.xml",
        QStringLiteral("<table xmlns=\"%1\" id=\"1\" name=\"Calls\" displayName=\"Calls\" ref=\"A1:C3\">"
                       "<autoFilter ref=\"A1:C3\"/><tableColumns count=\"3\"><tableColumn id=\"1\" name=\"A\"/>"
                       "<tableColumn id=\"2\" name=\"B\"/><tableColumn id=\"3\" name=\"C\"/></tableColumns></table>")
            .arg(mainNs));
    return entries;
}

// Row 1 carries an extension attribute that must survive on the moved row. B1 is a shared formula
// master over B1:B3 with followers in B2 and B3, and C1 is an array formula over C1:C2. A3's
// character reference must stay escaped as written.
const char* const handMadeRows =
    "<x:row r=\"1\" x14ac:dyDescent=\"0.25\"><x:c r=\"A1\"><x:v>1</x:v></x:c>"
    "<x:c r=\"B1\"><x:f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1*2</x:f><x:v>2</x:v></x:c>"
    "<x:c r=\"C1\"><x:f t=\"array\" ref=\"C1:C2\">A1:A2*2</x:f><x:v>2</x:v></x:c></x:row>"
    "<x:row r=\"2\"><x:c r=\"A2\"><x:v>2</x:v></x:c><x:c r=\"B2\"><x:f t=\"shared\" si=\"0\"/><x:v>4</x:v></x:c>"
    "<x:c r=\"C2\"><x:v>4</x:v></x:c></x:row>"
    "<x:row r=\"3\"><x:c r=\"A3\" t=\"inlineStr\"><x:is><x:t>three&#13;</x:t></x:is></x:c>"
    "<x:c r=\"B3\"><x:f t=\"shared\" si=\"0\"/><x:v>0</x:v></x:c></x:row>";

} // namespace

class TestSheetRowInsert : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The call's date-time plus three strings; the leading space and the & < > characters check
    // that spaces are kept and markup is escaped.
    const QVariantList m_call{QDateTime(QDate(2026, 3, 4), QTime(9, 15, 30)), QStringLiteral("0113 496 0000"),
                              QStringLiteral(" Doe"), QStringLiteral("Acme & Sons <Ltd>")};

    QString file(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Every test writes its workbooks into this directory, so it must exist.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void theUsersWorkbookIsKept()
    {
        // openpyxl writes the fixture, and an empty output means the script ran without error.
        const QString log = file("fixture.xlsx");
        const QString made = python(makeFixture, {log});
        if (made == "openpyxl missing")
            QSKIP("python3-openpyxl is not installed");
        QVERIFY2(made.isEmpty(), qPrintable(made));
        // The untouched copy is needed later to compare the packages entry by entry.
        QVERIFY(QFile::copy(log, file("fixture-before.xlsx")));

        QString error;
        QVERIFY2(SheetRowInsert::insertFirstRow(log, m_call, &error), qPrintable(error));

        // The new row has its typed cells, with the heading's look it pushed
        // down and the calls' own date-time style; everything below moved
        // down by one with whatever refers to it.
        const QStringList expected{
            "[datetime.datetime(2026, 3, 4, 9, 15, 30), '0113 496 0000', ' Doe', 'Acme & Sons <Ltd>'] "
            "yyyy-mm-dd hh:mm True True",
            "['WHEN', 'NUMBER', 'NAME', 'COMPANY'] True FFFF0000",
            "2026-01-02 09:30:00 yyyy-mm-dd hh:mm 20 FFFFFF00",
            "=SUM(B3:B11) =$B$4*2 =SUM(B:B)+SUM(3:4) =\"A1\"&B3 =LOG10(B5)",
            "[<MergedCellRange H3:I4>] A2:D11 A2 A1:I11",
            "31.0 33.0 None",
            "[('B3:B11', ['$B$3'])]",
            "['B3:B11'] https://example.com/",
            "=Log!B3 ='Log'!$B$4+A1 keep",
            "Log!$A$3:$D$11 ['Log', 'Notes']"};
        // Each expected line matches one print of readFixture. For example, SUM(B2:B10) becomes
        // SUM(B3:B11), and the frozen pane, the filter, the merge, the row height and the defined
        // name all move down by one.
        QCOMPARE(python(readFixture, {log}).split('\n'), expected);

        // The next row finds the date-time style made for the first one.
        const qsizetype styles = part(log, "xl/styles.xml").count("<xf ");
        // The second insert runs on a copy, so the byte comparison below still compares against a
        // single insert.
        QVERIFY(QFile::copy(log, file("fixture-once.xlsx")));
        QVERIFY2(SheetRowInsert::insertFirstRow(file("fixture-once.xlsx"), m_call, &error), qPrintable(error));
        // An equal xf count shows that the style added by the first insert is reused rather than
        // added again.
        QCOMPARE(part(file("fixture-once.xlsx"), "xl/styles.xml").count("<xf "), styles);
        // After two inserts, row 2 is the first inserted row and still carries its style
        // attribute.
        QVERIFY(part(file("fixture-once.xlsx"), "xl/worksheets/sheet1.xml").contains("<row r=\"2\"><c r=\"A2\" s=\""));

        // Only what the row changes is written anew; the rest is copied as it was compressed.
        const QStringList entries = python(sameEntries, {file("fixture-before.xlsx"), log}).split('\n');
        // The first line lists the entries identical in both packages; the second lists every
        // entry of the result.
        QCOMPARE(entries.size(), 2);
        // These entries kept their compressed bytes, checksum and date, so they were copied
        // without being repacked.
        QCOMPARE(entries.at(0), QStringLiteral("['[Content_Types].xml', '_rels/.rels', 'docProps/app.xml', "
                                               "'docProps/core.xml', 'xl/_rels/workbook.xml.rels', "
                                               "'xl/theme/theme1.xml', 'xl/worksheets/_rels/sheet1.xml.rels']"));
        // The entries missing from the first list (styles, workbook and both sheets) are the ones
        // the insert rewrote.
        QCOMPARE(entries.at(1), QStringLiteral("['[Content_Types].xml', '_rels/.rels', 'docProps/app.xml', "
                                               "'docProps/core.xml', 'xl/_rels/workbook.xml.rels', 'xl/styles.xml', "
                                               "'xl/theme/theme1.xml', 'xl/workbook.xml', 'xl/worksheets/_rels/"
                                               "sheet1.xml.rels', 'xl/worksheets/sheet1.xml', "
                                               "'xl/worksheets/sheet2.xml']"));
    }

    void anotherProducersMarkupMoves()
    {
        const QString log = file("handmade.xlsx");
        QString error;
        // The hand-made package is written directly, without going through openpyxl.
        QVERIFY2(ZipArchive::write(log, handMade(handMadeRows), &error), qPrintable(error));
        QVERIFY2(SheetRowInsert::insertFirstRow(log, m_call, &error), qPrintable(error));

        // The row went to the sheet the workbook opens with, under the part's own prefix.
        const QByteArray sheet = part(log, "xl/worksheets/sheet2.xml");
        // The new row carries the part's x prefix. The date goes in as a number with style 1, and
        // the strings as inline strings that keep their spaces. The old row 1 follows as row 2 and
        // keeps its extension attribute.
        QVERIFY2(
            sheet.contains("<x:sheetData><x:row r=\"1\"><x:c r=\"A1\" s=\"1\"><x:v>46085.385763888888</x:v>"
                           "</x:c><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t xml:space=\"preserve\">0113 496 0000"
                           "</x:t></x:is></x:c><x:c r=\"C1\" t=\"inlineStr\"><x:is><x:t xml:space=\"preserve\">"
                           " Doe</x:t></x:is></x:c><x:c r=\"D1\" t=\"inlineStr\"><x:is><x:t xml:space=\"preserve\">"
                           "Acme &amp; Sons &lt;Ltd&gt;</x:t></x:is></x:c></x:row>"
                           "<x:row r=\"2\" x14ac:dyDescent=\"0.25\">"),
            sheet.constData());
        // The dimension grows from A1:C3 to A1:D4 because the new row has four cells and the sheet
        // one row more. The shared and array formulas move with their text and their ref, the row
        // break id goes from 2 to 3, and the extension markup is kept as it was.
        for (const char* moved :
             {"<x:dimension ref=\"A1:D4\"/>", "<x:c r=\"B2\"><x:f t=\"shared\" ref=\"B2:B4\" si=\"0\">A2*2</x:f>",
              "<x:c r=\"C2\"><x:f t=\"array\" ref=\"C2:C3\">A2:A3*2</x:f>",
              "<x:c r=\"B4\"><x:f t=\"shared\" si=\"0\"/>", "<x:brk id=\"3\" max=\"16383\" man=\"1\"/>",
              "<mc:AlternateContent><mc:Choice Requires=\"x14\"><x:controls/></mc:Choice><mc:Fallback/>"
              "</mc:AlternateContent>",
              "mc:Ignorable=\"x14ac\"", "<x:t>three&#13;</x:t>"})
            QVERIFY2(sheet.contains(moved), moved);
        // Only the reference qualified with 'Log sheet' moves; First!B1 and the unqualified B1
        // refer to the first sheet.
        QVERIFY(part(log, "xl/worksheets/sheet1.xml").contains("<f>'Log sheet'!B2+First!B1+B1</f>"));
        // The table's ref and its autoFilter ref both move.
        QVERIFY(part(log, "xl/tables/table1.xml").contains("ref=\"A2:C4\"><autoFilter ref=\"A2:C4\"/>"));
        // The note and the drawing stay beside the cells they belong to.
        QVERIFY(part(log, "xl/comments1.xml").contains("<comment ref=\"B3\" authorId=\"0\">"));
        // In the anchor only the third and seventh values, the rows, go up by one; the columns and
        // offsets stay.
        QVERIFY(part(log, "xl/drawings/vmlDrawing1.vml")
                    .contains("<x:Anchor>2, 15, 1, 10, 4, 15, 5, 4</x:Anchor><x:Row>2</x:Row><x:Column>1</x:Column>"));
        QVERIFY(part(log, "xl/drawings/drawing1.xml").contains("<xdr:row>2</xdr:row>"));
        QVERIFY(part(log, "xl/drawings/drawing1.xml").contains("<xdr:row>4</xdr:row>"));
        // The defined name moved, and a calcPr asking for a full calculation on load was appended
        // at the end of the workbook.
        const QByteArray workbook = part(log, "xl/workbook.xml");
        QVERIFY2(workbook.contains("<x:definedName name=\"Top\">'Log sheet'!$A$2:$C$4</x:definedName></x:definedNames>"
                                   "<x:calcPr fullCalcOnLoad=\"1\"/></x:workbook>"),
                 workbook.constData());

        // The calculation chain is gone from the package, its type and its relationship.
        QList<ZipArchive::Entry> entries;
        // Every entry is read back to check that no part is named calcChain and no remaining part,
        // such as the content types or relationships, mentions it.
        QVERIFY2(ZipArchive::read(log, &entries, &error), qPrintable(error));
        for (const ZipArchive::Entry& e : entries)
            QVERIFY(e.first != "xl/calcChain.xml" && !e.second.contains("calcChain"));

        // A date-time style was added once: the second insert finds it.
        QVERIFY2(SheetRowInsert::insertFirstRow(log, m_call, &error), qPrintable(error));
        // A second insert is expected to have run just before; its styles must still hold a single
        // added format, numFmtId 164, placed as the first child of the stylesheet.
        const QByteArray styles = part(log, "xl/styles.xml");
        QVERIFY2(styles.contains("<styleSheet xmlns=\"" + QByteArray(mainNs) +
                                 "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\""),
                 styles.constData());
        // cellXfs count 2 means the original xf plus exactly one for the date-time, however many
        // inserts ran.
        QVERIFY2(styles.contains("<cellXfs count=\"2\">"), styles.constData());
        QCOMPARE(styles.count("<xf "), 2);
        // After a second insert, row 2 holds the first inserted row, whose date cell uses the same
        // style 1.
        QVERIFY(part(log, "xl/worksheets/sheet2.xml").contains("<x:row r=\"2\"><x:c r=\"A2\" s=\"1\">"));

        // After two inserts, the original A3 is on row 5 and the shared master from B1 is in B3
        // with its formula moved to A3*2.
        const QString opened =
            python("import sys, openpyxl\n"
                   "wb = openpyxl.load_workbook(sys.argv[1])\n"
                   "ws = wb.active\n"
                   "print(ws.title, ws['A1'].value, ws['A1'].is_date, ws['A5'].value.strip(), ws['B3'].value)\n",
                   {log});
        // Only this comparison is skipped when openpyxl is missing; the checks on the parts above
        // still run.
        if (opened != "openpyxl missing")
            QCOMPARE(opened, QStringLiteral("Log sheet 2026-03-04 09:15:30 True three =A3*2"));
    }

    // Nothing may be pushed off the bottom of the sheet: the workbook stays as it was.
    void aFullSheetIsRefused()
    {
        // The log already uses row 1048576, so an insert would push that row off the sheet.
        const QString log = file("full.xlsx");
        QString error;
        QVERIFY(
            ZipArchive::write(log,
                              handMade("<x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v></x:c></x:row><x:row r=\"1048576\">"
                                       "<x:c r=\"A1048576\"><x:v>1</x:v></x:c></x:row>"),
                              &error));
        const QByteArray before = contentOf(log);
        QVERIFY(!SheetRowInsert::insertFirstRow(log, m_call, &error));
        // The error names the sheet and the file in native separators, with the row count grouped
        // by commas.
        QCOMPARE(error, QStringLiteral("The sheet Log sheet of %1 is full: its last row (1,048,576) is in use.")
                            .arg(QDir::toNativeSeparators(log)));
        QCOMPARE(contentOf(log), before);
        // Matching hidden files too shows that the refused insert left no temporary file next to
        // the log.
        QCOMPARE(QDir(m_dir.path()).entryList({"full.xlsx*"}, QDir::Files | QDir::Hidden), QStringList{"full.xlsx"});
    }

    // A part that would unpack past the limit (a zip bomb) is refused with
    // that cause first, the log untouched.
    void aPartTooLargeToUnpackIsNamedFirst()
    {
        const QString log = file("bomb.xlsx");
        QString error;
        QVERIFY(ZipArchive::write(log, handMade(handMadeRows), &error));
        // The sheet's entry is declared at 300 MiB, above the 256 MiB named in the error, while
        // its real data stays small.
        QVERIFY(test::declareZipEntrySize(log, "xl/worksheets/sheet2.xml", 300u * 1024 * 1024));
        const QByteArray zip = contentOf(log);
        QVERIFY(!SheetRowInsert::insertFirstRow(log, m_call, &error));
        QVERIFY2(error.startsWith("The part xl/worksheets/sheet2.xml of the file") &&
                     error.contains("would unpack to more than 256 MiB"),
                 qPrintable(error));
        // The file is byte for byte what it was before the refused insert.
        QCOMPARE(contentOf(log), zip);
    }

    void aDamagedPackageIsLeftAlone()
    {
        const QString log = file("damaged.xlsx");
        QList<ZipArchive::Entry> entries = handMade(handMadeRows);
        // Cutting 20 bytes off the end of sheet2.xml leaves it truncated, with the closing tags
        // missing.
        for (ZipArchive::Entry& e : entries)
            if (e.first == "xl/worksheets/sheet2.xml")
                e.second.chop(20);
        QString error;
        QVERIFY(ZipArchive::write(log, entries, &error));
        const QByteArray before = contentOf(log);
        QVERIFY(!SheetRowInsert::insertFirstRow(log, m_call, &error));
        // A damaged part gives the same generic message as a file that is not an Office document
        // at all, and the file is left as it was.
        QCOMPARE(
            error,
            QStringLiteral("The file %1 is damaged or not an Office document.").arg(QDir::toNativeSeparators(log)));
        QCOMPARE(contentOf(log), before);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since they need no GUI.
QTEST_GUILESS_MAIN(TestSheetRowInsert)
#include "tst_sheetrowinsert.moc"
