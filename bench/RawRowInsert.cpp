/*
 * Adds a new first row to one worksheet part of a zip package, and compares two packages.
 * insertFirstRowRaw writes a new package beside the original. Every entry's compressed bytes are
 * copied unchanged except the named sheet, which is inflated, rewritten and deflated again. The
 * new file is then flushed and renamed over the original. rewriteSheet works on raw bytes, not
 * parsed XML: it raises the dimension's end row, puts the new row right after the sheetData
 * opening, and adds one to the r attribute of every row and cell tag. samePackages compares XML
 * and relationship entries by their parsed content and all other entries byte for byte.
 */
#include "RawRowInsert.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace tavrel::bench {

namespace {

// The row number whose digits start at p, plus one, appended to out; where
// the digits end.
const char* shiftedNumber(const char* p, const char* end, QByteArray& out)
{
    // Reads "41" and appends "42", returning where the digits stopped. If there are no digits it
    // reads 0 and appends "1".
    qint64 n = 0;
    while (p < end && *p >= '0' && *p <= '9')
        n = n * 10 + (*p++ - '0');
    out.append(QByteArray::number(n + 1));
    return p;
}

// Where ` r="` starts inside the tag [from, to), or nullptr.
const char* rowAttribute(const char* from, const char* to)
{
    // The leading space keeps a longer attribute name ending in "r" from matching. Callers skip
    // the four matched characters.
    for (const char* p = from; p + 4 <= to; ++p)
        if (p[0] == ' ' && p[1] == 'r' && p[2] == '=' && p[3] == '"')
            return p;
    return nullptr;
}

// Column letters count in base 26 with no zero digit: "A" gives 0, "Z" 25 and "AA" 26. It stops at
// the first non-letter, such as the row digits.
int columnOf(const char* letters, const char* end)
{
    int column = 0;
    while (letters < end && *letters >= 'A' && *letters <= 'Z')
        column = column * 26 + (*letters++ - 'A' + 1);
    return column - 1;
}

// The cell styles of the first row by column, read from its tags alone.
QList<QByteArray> firstRowStyles(const char* row, const char* end)
{
    // Only cells with both an r and an s attribute set a style. Columns in between stay empty, and
    // with no "</row>" the list is empty.
    QList<QByteArray> styles;
    const char* rowEnd = static_cast<const char*>(memmem(row, end - row, "</row>", 6));
    for (const char* p = row; rowEnd && p < rowEnd;) {
        const char* cell = static_cast<const char*>(memmem(p, rowEnd - p, "<c ", 3));
        if (!cell)
            break;
        const char* gt = static_cast<const char*>(memchr(cell, '>', rowEnd - cell));
        const char* r = rowAttribute(cell, gt);
        const char* s = static_cast<const char*>(memmem(cell, gt - cell, " s=\"", 4));
        if (r && s) {
            const int column = columnOf(r + 4, gt);
            while (styles.size() <= column)
                styles << QByteArray();
            const char* value = s + 4;
            styles[column] = QByteArray(
                value, static_cast<qsizetype>(static_cast<const char*>(memchr(value, '"', gt - value)) - value));
        }
        p = gt;
    }
    return styles;
}

// The serial goes in column A with 17 significant digits, enough for the double to read back
// unchanged. Each non-empty text goes as an inline string into B, C and so on, in the matching
// column's style. A style that is empty or "0" is left out.
QByteArray newRow(double serial, const QList<QString>& texts, const QList<QByteArray>& styles)
{
    const auto styleOf = [&styles](int column) {
        const QByteArray s = styles.value(column);
        return s.isEmpty() || s == "0" ? QByteArray() : " s=\"" + s + '"';
    };
    QByteArray row =
        "<row r=\"1\"><c r=\"A1\"" + styleOf(0) + "><v>" + QByteArray::number(serial, 'g', 17) + "</v></c>";
    for (int i = 0; i < texts.size(); ++i) {
        if (texts.at(i).isEmpty())
            continue;
        row += "<c r=\"" + QByteArray(1, char('B' + i)) + "1\"" + styleOf(i + 1) +
               " t=\"inlineStr\"><is><t xml:space=\"preserve\">" + texts.at(i).toHtmlEscaped().toUtf8() +
               "</t></is></c>";
    }
    return row + "</row>";
}

// The sheet with the row first and every row and cell below moved down by one.
bool rewriteSheet(const QByteArray& in, double serial, const QList<QString>& texts, QByteArray* out)
{
    const char* begin = in.constData();
    const char* end = begin + in.size();
    // With no sheetData element the function fails before writing anything to out.
    const char* data = static_cast<const char*>(memmem(begin, in.size(), "<sheetData>", 11));
    const char* dataEnd = data ? static_cast<const char*>(memmem(data, end - data, "</sheetData>", 12)) : nullptr;
    if (!dataEnd)
        return false;
    out->reserve(in.size() + 256);
    // The used range, as the only area before the rows, grows by the row.
    const char* p = begin;
    // A range ref such as "A1:F40" becomes "A1:F41". A ref without a colon is copied unchanged.
    const char* dimension = static_cast<const char*>(memmem(begin, data - begin, "<dimension ref=\"", 16));
    const char* ref = dimension ? dimension + 16 : nullptr;
    const char* refEnd = ref ? static_cast<const char*>(memchr(ref, '"', data - ref)) : nullptr;
    const char* colon = refEnd ? static_cast<const char*>(memchr(ref, ':', refEnd - ref)) : nullptr;
    if (colon) {
        const char* digits = colon + 1;
        while (digits < data && *digits >= 'A' && *digits <= 'Z')
            ++digits;
        out->append(begin, digits - begin);
        p = shiftedNumber(digits, data, *out);
    }
    // Everything up to and including "<sheetData>" is copied, then the new row, styled like the
    // old first row.
    data += 11;
    out->append(p, data - p);
    out->append(newRow(serial, texts, firstRowStyles(data, dataEnd)));
    p = data;
    // Only "<row " and "<c " tags with an r attribute are rewritten. For any other '<', the bytes
    // up to and including it are copied and the scan moves on.
    while (p < dataEnd) {
        const char* lt = static_cast<const char*>(memchr(p, '<', dataEnd - p));
        if (!lt)
            break;
        const bool row = lt + 4 < dataEnd && std::memcmp(lt, "<row ", 5) == 0;
        const bool cell = !row && lt + 2 < dataEnd && lt[1] == 'c' && lt[2] == ' ';
        if (!row && !cell) {
            out->append(p, lt + 1 - p);
            p = lt + 1;
            continue;
        }
        const char* gt = static_cast<const char*>(memchr(lt, '>', dataEnd - lt));
        const char* r = gt ? rowAttribute(lt, gt) : nullptr;
        if (!r) {
            out->append(p, lt + 1 - p);
            p = lt + 1;
            continue;
        }
        const char* digits = r + 4;
        // A cell reference is letters and then the row, so "C7" becomes "C8". A row's r holds the
        // row number alone.
        while (cell && digits < gt && *digits >= 'A' && *digits <= 'Z')
            ++digits;
        out->append(p, digits - p);
        p = shiftedNumber(digits, gt, *out);
    }
    out->append(p, end - p);
    return true;
}

// Reads the whole entry in one call, into a buffer sized from the entry's header, and succeeds
// only if exactly that many bytes arrived.
bool inflateCurrent(unzFile in, const unz_file_info64& info, QByteArray* data)
{
    if (unzOpenCurrentFile(in) != UNZ_OK)
        return false;
    data->resize(static_cast<qsizetype>(info.uncompressed_size));
    const int n = unzReadCurrentFile(in, data->data(), static_cast<unsigned>(data->size()));
    return unzCloseCurrentFile(in) == UNZ_OK && n == data->size();
}

bool copyRaw(unzFile in, zipFile out, const char* name, const unz_file_info64& info)
{
    int method = 0, level = 0;
    // Raw mode passes the compressed bytes through without inflating them. The entry is closed
    // with the original size and CRC, and n == 0 confirms that the data was read to its end.
    if (unzOpenCurrentFile2(in, &method, &level, 1) != UNZ_OK)
        return false;
    zip_fileinfo stamp{};
    stamp.dosDate = info.dosDate;
    bool ok =
        zipOpenNewFileInZip2_64(out, name, &stamp, nullptr, 0, nullptr, 0, nullptr, method, level, 1, 0) == ZIP_OK;
    char chunk[64 * 1024];
    int n = 0;
    while (ok && (n = unzReadCurrentFile(in, chunk, sizeof chunk)) > 0)
        ok = zipWriteInFileInZip(out, chunk, static_cast<unsigned>(n)) == ZIP_OK;
    unzCloseCurrentFile(in);
    return zipCloseFileInZipRaw64(out, info.uncompressed_size, info.crc) == ZIP_OK && ok && n == 0;
}

bool flushToDisk(const char* path, int flags)
{
    // Opening the path again and calling fsync forces what has been written to it onto the disk.
    // With O_DIRECTORY the same call is used on a folder.
    const int fd = ::open(path, flags);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Each entry's name and uncompressed bytes, in the package's order.
QList<std::pair<QByteArray, QByteArray>> entries(const QString& path)
{
    QList<std::pair<QByteArray, QByteArray>> all;
    unzFile in = unzOpen64(QFile::encodeName(path).constData());
    for (int rc = in ? unzGoToFirstFile(in) : UNZ_END_OF_LIST_OF_FILE; rc == UNZ_OK; rc = unzGoToNextFile(in)) {
        char name[1024];
        unz_file_info64 info;
        QByteArray data;
        // An entry that cannot be read is given placeholder text in place of its bytes, so the
        // comparison reports it rather than stopping.
        if (unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            !inflateCurrent(in, info, &data))
            data = "(unreadable)";
        all.append({QByteArray(name), data});
    }
    if (in)
        unzClose(in);
    return all;
}

// What an XML part says, one line an element, attribute or piece of text.
QStringList xmlOf(const QByteArray& data)
{
    // Attributes and namespace declarations are sorted within each element, so their order does
    // not count. Text that is only whitespace is skipped.
    QStringList said;
    QXmlStreamReader r(data);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            said << QLatin1Char('<') + r.qualifiedName().toString();
            QStringList attributes;
            for (const QXmlStreamAttribute& a : r.attributes())
                attributes << a.qualifiedName().toString() + QLatin1Char('=') + a.value().toString();
            for (const QXmlStreamNamespaceDeclaration& n : r.namespaceDeclarations())
                attributes << QStringLiteral("xmlns:") + n.prefix().toString() + QLatin1Char('=') +
                                  n.namespaceUri().toString();
            attributes.sort();
            said << attributes;
        } else if (r.isEndElement()) {
            said << QStringLiteral("</") + r.qualifiedName().toString();
        } else if (r.isCharacters() && !r.isWhitespace()) {
            said << r.text().toString();
        }
    }
    if (r.hasError())
        said << QStringLiteral("(not XML: %1)").arg(r.errorString());
    return said;
}

} // namespace

QString insertFirstRowRaw(const QString& path, const QByteArray& sheetPart, double serial, const QList<QString>& texts)
{
    const QByteArray target = QFile::encodeName(path);
    // The new package is written to the path plus ".new". The original is replaced only after
    // every step has succeeded.
    const QByteArray beside = target + ".new";
    unzFile in = unzOpen64(target.constData());
    if (!in)
        return QStringLiteral("cannot open");
    zipFile out = zipOpen64(beside.constData(), APPEND_STATUS_CREATE);
    bool ok = out != nullptr;
    for (int rc = ok ? unzGoToFirstFile(in) : UNZ_END_OF_LIST_OF_FILE; ok && rc == UNZ_OK; rc = unzGoToNextFile(in)) {
        char name[1024];
        unz_file_info64 info;
        ok = unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK;
        if (!ok)
            break;
        // Every entry other than the named sheet part is copied as it stands, keeping its
        // compression method and level.
        if (sheetPart != name) {
            ok = copyRaw(in, out, name, info);
            continue;
        }
        QByteArray sheet, changed;
        ok = inflateCurrent(in, info, &sheet) && rewriteSheet(sheet, serial, texts, &changed);
        zip_fileinfo stamp{};
        stamp.dosDate = info.dosDate;
        // The rewritten sheet is deflated at the default level, keeping the original entry's date.
        ok = ok &&
             zipOpenNewFileInZip64(out, name, &stamp, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
             zipWriteInFileInZip(out, changed.constData(), static_cast<unsigned>(changed.size())) == ZIP_OK &&
             zipCloseFileInZip(out) == ZIP_OK;
    }
    unzClose(in);
    if (out)
        ok = zipClose(out, nullptr) == ZIP_OK && ok;
    // As durable as the program's own write: the data, the rename, the folder.
    ok = ok && flushToDisk(beside.constData(), O_RDONLY) && std::rename(beside.constData(), target.constData()) == 0 &&
         flushToDisk(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    // An empty string means success.
    return ok ? QString() : QStringLiteral("cannot write %1").arg(path);
}

// Entries are matched by position, so the same entries in a different order count as a difference.
// Returns an empty string when the packages match, and otherwise a short description of the first
// difference.
QString samePackages(const QString& a, const QString& b)
{
    const auto left = entries(a);
    const auto right = entries(b);
    if (left.size() != right.size())
        return QStringLiteral("%1 entries against %2").arg(left.size()).arg(right.size());
    for (qsizetype i = 0; i < left.size(); ++i) {
        const auto& [name, data] = left.at(i);
        if (name != right.at(i).first)
            return QStringLiteral("entry %1 against %2")
                .arg(QString::fromUtf8(name), QString::fromUtf8(right.at(i).first));
        // Entries are taken as XML by their name suffix alone.
        const bool xml = name.endsWith(".xml") || name.endsWith(".rels");
        if (xml ? xmlOf(data) != xmlOf(right.at(i).second) : data != right.at(i).second)
            return QStringLiteral("%1 differs").arg(QString::fromUtf8(name));
    }
    return {};
}

} // namespace tavrel::bench
