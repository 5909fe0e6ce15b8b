/*
 * Inserts a new first row into the workbook's opening sheet by writing a new zip package beside
 * the original. planOf reads the root, workbook and sheet relationships to choose the sheet and
 * give each part a Role. insertFirstRow then rewrites the sheet in memory, so a full sheet is
 * refused before any output file exists. It picks or adds a date-time style, and walks the input
 * entries in order: each one is rewritten by the XmlRewrite its role names, written anew, copied
 * as compressed bytes, or left out. Every rewrite holds the one RowShift by reference, and
 * AtomicFile's commit runs last, only when every entry and the archive's end were written.
 */
#include "office/SheetRowInsert.h"

#include "office/SheetCells.h"
#include "office/SheetParts.h"
#include "office/WorkbookStream.h"
#include "office/ZipArchive.h"
#include "office/ZipStamp.h"
#include "store/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QXmlStreamReader>

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace tavrel {

using namespace sheetparts;

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Part names are matched without case throughout: the roles map is keyed by this, and readPart
// asks minizip for a case-insensitive lookup.
QString key(const QString& part)
{
    return part.toLower();
}

// The package's parts are read whole, up to the limit every Office reader
// keeps; *why says what failed, the limit first, since a part that would
// unpack past it is no damage but a file made to exhaust memory.
bool inflateCurrent(unzFile zip, const QString& path, QByteArray* data, QString* why)
{
    char name[1024];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
        *why = ZipArchive::damaged(path);
        return false;
    }
    // Checked against the header's size before anything is allocated, so the resize below never
    // asks for more than maxEntrySize bytes.
    if (info.uncompressed_size > static_cast<ZPOS64_T>(ZipArchive::maxEntrySize)) {
        *why = ZipArchive::tooLarge(path, QString::fromUtf8(name));
        return false;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        *why = ZipArchive::damaged(path);
        return false;
    }
    // The buffer is filled up to the size the header declares; a read returning 0 or an error ends
    // the loop early and leaves done short.
    data->resize(static_cast<qsizetype>(info.uncompressed_size));
    qsizetype done = 0;
    int n = 0;
    while (done < data->size() &&
           (n = unzReadCurrentFile(zip, data->data() + done, static_cast<unsigned>(data->size() - done))) > 0)
        done += n;
    // One more read must find the end of the entry, so a part holding more bytes than its header
    // declares fails here, just as done being short catches one holding fewer.
    char extra = 0;
    const bool atEnd = unzReadCurrentFile(zip, &extra, 1) == 0;
    if (ZipArchive::closePart(zip) && done == data->size() && atEnd)
        return true;
    *why = ZipArchive::damaged(path);
    return false;
}

bool readPart(unzFile zip, const QString& path, const QString& part, QByteArray* data, QString* why)
{
    // The 2 asks minizip for a case-insensitive name match, in line with key().
    if (unzLocateFile(zip, part.toUtf8().constData(), 2) != UNZ_OK) {
        *why = ZipArchive::damaged(path);
        return false;
    }
    return inflateCurrent(zip, path, data, why);
}

// A missing or unreadable relationships part counts as having no relationships; its error is
// discarded, which is why no path is passed for its message.
QHash<QString, Relationship> readRelationships(unzFile zip, const QString& part)
{
    QByteArray data;
    QString why;
    if (!readPart(zip, QString(), relsOf(part), &data, &why))
        return {};
    return sheetparts::readRelationships(data, part);
}

// The cell styles of the sheet's row 1, by column, when it has one.
QHash<int, int> firstRowStyles(const QByteArray& sheet)
{
    // Only the first row element is looked at: one numbered other than 1 means the sheet has no
    // row 1, and one without r is taken as row 1 because it comes first. Style 0 is left out, so
    // such columns get -1 later. For <c r="C1" s="7"/> the map gets column C's index, 2, with 7.
    QHash<int, int> styles;
    QXmlStreamReader r(sheet);
    bool inRow = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"row") {
            const QStringView number = r.attributes().value(QLatin1String("r"));
            if (!number.isEmpty() && number != u"1")
                break;
            inRow = true;
        } else if (inRow && r.isStartElement() && r.name() == u"c") {
            const int style = r.attributes().value(QLatin1String("s")).toInt();
            if (style > 0)
                styles.insert(sheetcells::columnOf(r.attributes().value(QLatin1String("r"))), style);
        } else if (r.isEndElement() && (r.name() == u"row" || r.name() == u"sheetData")) {
            break;
        }
    }
    return styles;
}

bool writeEntry(zipFile zip, const QByteArray& name, const QByteArray& data)
{
    // The entry is stamped with the current time and deflated anew; Zip64 is asked for only when
    // the data reaches 0xffffffff bytes.
    const zip_fileinfo info = zipStampedNow();
    return zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION, data.size() >= 0xffffffffLL) == ZIP_OK &&
           zipWriteInFileInZip(zip, data.constData(), static_cast<unsigned>(data.size())) == ZIP_OK &&
           zipCloseFileInZip(zip) == ZIP_OK;
}

// The entry's compressed bytes as they are, with its date, checksum and sizes.
bool copyRaw(unzFile in, zipFile out, const QByteArray& name, const unz_file_info64& info)
{
    int method = 0, level = 0;
    // The 1 opens the entry raw: the reads below get its compressed bytes, and method and level
    // are reported so the copy declares the same.
    if (unzOpenCurrentFile2(in, &method, &level, 1) != UNZ_OK)
        return false;
    zip_fileinfo stamp{};
    stamp.dosDate = info.dosDate;
    stamp.internal_fa = info.internal_fa;
    stamp.external_fa = info.external_fa;
    bool ok = zipOpenNewFileInZip2_64(out, name.constData(), &stamp, nullptr, 0, nullptr, 0, nullptr, method, level, 1,
                                      info.uncompressed_size >= 0xffffffffULL) == ZIP_OK;
    char chunk[64 * 1024];
    int n = 0;
    while (ok && (n = unzReadCurrentFile(in, chunk, sizeof chunk)) > 0)
        ok = zipWriteInFileInZip(out, chunk, static_cast<unsigned>(n)) == ZIP_OK;
    // A last read of 0 means the whole entry came; a negative one is a read error.
    ok = ok && n == 0;
    unzCloseCurrentFile(in);
    // Raw writing cannot compute size and checksum, so the input's own are written back; the close
    // runs even after a failed copy so the output entry is ended.
    return zipCloseFileInZipRaw64(out, info.uncompressed_size, info.crc) == ZIP_OK && ok;
}

// What the insert does to each part it changes.
enum class Role
{
    Sheet,
    SheetPart, // the sheet's tables, notes and pivot tables
    Anchors,   // the sheet's drawings
    Formulas,  // other sheets, charts, pivot caches
    Workbook,
    Styles,
    ContentTypes,
    WorkbookRels,
    // Only the calculation chain gets this role: it is left out of the new package.
    Drop,
    Copy // as it is
};

// Part names of the workbook, the chosen sheet, the styles and the calculation chain (empty when
// absent), plus the chosen sheet's tab name as RowShift is given it.
struct Plan
{
    QString workbook;
    QString sheetName;
    QString sheet;
    QString styles;
    QString calcChain;
    QHash<QString, Role> roles; // by key()
};

// The plan comes from relationships alone, reading no part but the workbook; a part no
// relationship names keeps the Copy role unless isChartOrPivotCache picks it later.
bool planOf(unzFile zip, const QString& path, Plan* plan, QString* error)
{
    // The last officeDocument relationship wins when there are several.
    for (const Relationship& rel : readRelationships(zip, QString()))
        if (rel.type == u"officeDocument")
            plan->workbook = rel.target;
    QByteArray workbook;
    if (plan->workbook.isEmpty()) {
        *error = ZipArchive::damaged(path);
        return false;
    }
    if (!readPart(zip, path, plan->workbook, &workbook, error))
        return false;
    const QHash<QString, Relationship> rels = readRelationships(zip, plan->workbook);
    QList<QPair<QString, QString>> sheets; // name, part
    int active = 0;
    QXmlStreamReader r(workbook);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        // activeTab is zero-based among all sheet elements in document order, chart sheets
        // included, which is why chart sheets stay in the list with an empty part.
        if (r.name() == u"workbookView" && !r.attributes().value(QLatin1String("activeTab")).isEmpty()) {
            active = r.attributes().value(QLatin1String("activeTab")).toInt();
        } else if (r.name() == u"sheet") {
            QString id;
            // The id is matched by local name because it carries the relationships namespace
            // prefix.
            for (const QXmlStreamAttribute& a : r.attributes())
                if (a.name() == u"id")
                    id = a.value().toString();
            const Relationship rel = rels.value(id);
            sheets.append({r.attributes().value(QLatin1String("name")).toString(),
                           rel.type == u"worksheet" ? rel.target : QString()});
        }
    }
    // The sheet the workbook opens with; the first worksheet when that one is a chart.
    int chosen = active >= 0 && active < sheets.size() && !sheets.at(active).second.isEmpty() ? active : -1;
    // Example: with sheets [data, summary, chart] and activeTab 2 naming the chart, this falls
    // back to index 0.
    for (int i = 0; chosen < 0 && i < sheets.size(); ++i)
        if (!sheets.at(i).second.isEmpty())
            chosen = i;
    if (chosen < 0) {
        *error = QStringLiteral("The workbook %1 has no worksheet.").arg(shown(path));
        return false;
    }
    plan->sheetName = sheets.at(chosen).first;
    plan->sheet = sheets.at(chosen).second;
    plan->roles.insert(key(plan->workbook), Role::Workbook);
    plan->roles.insert(key(plan->sheet), Role::Sheet);
    // Every other worksheet may hold formulas naming this sheet; the chosen one is skipped so its
    // Sheet role is not overwritten.
    for (const Relationship& rel : rels) {
        if (rel.type == u"worksheet" && key(rel.target) != key(plan->sheet))
            plan->roles.insert(key(rel.target), Role::Formulas);
        else if (rel.type == u"styles")
            plan->styles = rel.target;
        else if (rel.type == u"calcChain")
            plan->calcChain = rel.target;
    }
    if (!plan->styles.isEmpty())
        plan->roles.insert(key(plan->styles), Role::Styles);
    // Dropping the calculation chain also needs its content-type override and workbook
    // relationship removed, so those two parts get rewrites only in that case and are otherwise
    // copied.
    if (!plan->calcChain.isEmpty()) {
        plan->roles.insert(key(plan->calcChain), Role::Drop);
        plan->roles.insert(key(QStringLiteral("[Content_Types].xml")), Role::ContentTypes);
        plan->roles.insert(key(relsOf(plan->workbook)), Role::WorkbookRels);
    }
    // From the chosen sheet's own relationships: parts whose areas are all on this sheet get
    // AreasRewrite, its drawings get AnchorsRewrite.
    for (const Relationship& rel : readRelationships(zip, plan->sheet)) {
        if (rel.type == u"table" || rel.type == u"comments" || rel.type == u"threadedComment" ||
            rel.type == u"pivotTable")
            plan->roles.insert(key(rel.target), Role::SheetPart);
        else if (rel.type == u"drawing" || rel.type == u"vmlDrawing")
            plan->roles.insert(key(rel.target), Role::Anchors);
    }
    return true;
}

// Charts and pivot cache definitions are not reached through the relationships the plan reads, so
// they are picked by path; the prefixes are lower case because key() is compared.
bool isChartOrPivotCache(const QString& part)
{
    const QString k = key(part);
    return k.endsWith(QLatin1String(".xml")) && (k.startsWith(QLatin1String("xl/charts/chart")) ||
                                                 k.startsWith(QLatin1String("xl/pivotcache/pivotcachedefinition")));
}

} // namespace

// Nothing is written until the sheet has been rewritten in memory, so a full sheet or unreadable
// sheet XML leaves no output behind.
bool SheetRowInsert::insertFirstRow(const QString& path, const QVariantList& cells, QString* error)
{
    unzFile in = unzOpen64(QFile::encodeName(path).constData());
    if (!in) {
        *error = ZipArchive::damaged(path);
        return false;
    }
    // Closes the input on every return, including after the commit.
    const auto closeIn = qScopeGuard([in] { unzClose(in); });
    Plan plan;
    if (!planOf(in, path, &plan, error))
        return false;
    QByteArray sheet, stylesPart;
    if (!readPart(in, path, plan.sheet, &sheet, error) ||
        (!plan.styles.isEmpty() && !readPart(in, path, plan.styles, &stylesPart, error)))
        return false;

    // The new cells look like the row they push down, as a spreadsheet's
    // inserted row does; the date and time takes that row's style when it
    // shows dates and times, or a copy of it that does (in the workbook's own
    // date-time format when it has one), made once.
    const QHash<int, int> below = firstRowStyles(sheet);
    QList<int> styles;
    // styles runs parallel to cells, one entry per new cell from column A; a column with no style
    // in row 1 gets -1.
    for (int i = 0; i < cells.size(); ++i)
        styles << below.value(i, -1);
    std::unique_ptr<StylesRewrite> addStyle;
    if (!stylesPart.isEmpty() && !cells.isEmpty() && cells.first().typeId() == QMetaType::QDateTime) {
        const Styles known = Styles::read(stylesPart);
        // A style index past the end of cellXfs is treated as no style.
        const int like = styles.first() < known.cellXfs.size() ? styles.first() : -1;
        // With no style below, an existing plain date-time style is reused if the workbook has
        // one; with a style below that does not show dates, -1 forces a copy of that style to be
        // added.
        if (!known.showsDateTime(like)) {
            styles[0] = like < 0 ? known.plainDateTime() : -1;
            if (styles[0] < 0) {
                addStyle = std::make_unique<StylesRewrite>(known, known.dateTimeFormat(),
                                                           WorkbookStream::defaultDateTimeFormat(), like);
                // The new style's number is the current count of cellXfs, the index it takes when
                // appended: with 12 styles the cell gets 12.
                styles[0] = addStyle->index();
            }
        }
    }

    // The single shift every rewrite below holds by reference; it lives until the function
    // returns.
    const RowShift shift(plan.sheetName, 1, 1);
    SheetRewrite sheetRewrite(shift, cells, styles);
    QByteArray sheetOut;
    // full() tells a refused insert apart from sheet XML that cannot be read.
    if (!sheetRewrite.run(sheet, &sheetOut, error)) {
        *error = sheetRewrite.full() ? QStringLiteral("The sheet %1 of %2 is full: its last row (1,048,576) is in use.")
                                           .arg(plan.sheetName, shown(path))
                                     : ZipArchive::damaged(path);
        return false;
    }
    // Frees the source sheet before the package is streamed; only sheetOut is needed from here.
    sheet.clear();

    AtomicFile file(path);
    if (!file.open(error))
        return false;
    file.file().close(); // minizip writes the file by its name
    // APPEND_STATUS_CREATE makes a new archive at the temporary path; the original is only read.
    zipFile out = zipOpen64(QFile::encodeName(file.temporaryPath()).constData(), APPEND_STATUS_CREATE);
    if (!out) {
        *error = QStringLiteral("The file %1 cannot be written.").arg(shown(path));
        return false;
    }
    // Content-type overrides name parts with a leading slash, so the calculation chain is matched
    // in that form and without case.
    const QString calcChain = QLatin1Char('/') + plan.calcChain;
    DropRewrite contentTypes([&calcChain](QStringView name, const QXmlStreamAttributes& a) {
        return name == u"Override" && a.value(QLatin1String("PartName")).compare(calcChain, Qt::CaseInsensitive) == 0;
    });
    DropRewrite workbookRels([](QStringView name, const QXmlStreamAttributes& a) {
        // Matched by the end of its type URI, so the relationship is found whichever namespace its
        // type is written in.
        return name == u"Relationship" && a.value(QLatin1String("Type")).endsWith(u"/calcChain");
    });
    WorkbookRewrite workbook(shift);
    AreasRewrite sheetPart(shift);
    AnchorsRewrite anchors(shift);
    FormulasRewrite formulas(shift);

    // Maps a role to its rewrite; nullptr means none, and Role::Styles gives nullptr too when no
    // style is added, so the styles part is then copied raw.
    const auto rewriteOf = [&](Role role) -> XmlRewrite* {
        switch (role) {
        case Role::SheetPart:
            return &sheetPart;
        case Role::Anchors:
            return &anchors;
        case Role::Formulas:
            return &formulas;
        case Role::Workbook:
            return &workbook;
        case Role::Styles:
            return addStyle.get();
        case Role::ContentTypes:
            return &contentTypes;
        case Role::WorkbookRels:
            return &workbookRels;
        default:
            return nullptr;
        }
    };
    // Entries are written in the input's order.
    bool ok = unzGoToFirstFile(in) == UNZ_OK;
    QString failure;
    while (ok) {
        char name[1024];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            ok = false;
            break;
        }
        const QString part = QString::fromUtf8(name);
        // A part named in the plan takes its role; any other is a chart or pivot cache taking
        // Formulas, or is copied as it is.
        const Role role = plan.roles.value(key(part), isChartOrPivotCache(part) ? Role::Formulas : Role::Copy);
        XmlRewrite* rewrite = rewriteOf(role);
        if (role == Role::Sheet) {
            // The sheet was rewritten before the loop, so its stored bytes are not read again.
            ok = writeEntry(out, name, sheetOut);
        } else if (rewrite) {
            QByteArray data, changed;
            QString why;
            // Inflating closes the current entry; copyRaw can still reopen it raw because the loop
            // has not yet moved to the next entry.
            if (!inflateCurrent(in, path, &data, &failure)) {
                ok = false;
                break;
            }
            if (rewrite->run(data, &changed, &why)) {
                // A rewrite that changed nothing keeps the original compressed bytes and date.
                ok = rewrite->changed() ? writeEntry(out, name, changed) : copyRaw(in, out, name, info);
            } else if (role == Role::Anchors) {
                // Legacy VML is not always well-formed XML: its notes then
                // keep their places rather than the call being lost.
                ok = copyRaw(in, out, name, info);
            } else {
                failure = ZipArchive::damaged(path);
                ok = false;
                break;
            }
        } else if (role != Role::Drop) {
            // Only Drop reaches the end without being written, so the calculation chain is left
            // out here.
            ok = copyRaw(in, out, name, info);
        }
        if (!ok)
            break;
        // End of list is the normal exit; any other result than OK is a failure.
        const int next = unzGoToNextFile(in);
        if (next == UNZ_END_OF_LIST_OF_FILE)
            break;
        ok = next == UNZ_OK;
    }
    // The archive is closed even after a failure, releasing the output; failure holds a specific
    // message when one was set.
    ok = zipClose(out, nullptr) == ZIP_OK && ok;
    if (!ok) {
        *error = failure.isEmpty() ? QStringLiteral("The file %1 cannot be written.").arg(shown(path)) : failure;
        return false;
    }
    // Only now does the temporary package take the original's place.
    return file.commit(error);
}

} // namespace tavrel
