// tavrel-datafiles: makes the files delivered into the home folder: the
// letterhead from its parts in data/letterhead, and the blank workbooks.
#include "office/WorkbookWriter.h"
#include "office/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdio>

using namespace tavrel;

namespace {

// Packs every file under partsFolder as one package entry, named by its path relative to that
// folder, with subfolders and hidden files included. The first file that cannot be opened stops it
// with that file's name as the error, before anything is written.
bool packLetterhead(const QString& partsFolder, const QString& out, QString* error)
{
    QList<ZipArchive::Entry> entries;
    const QDir root(partsFolder);
    // The content types come first in every package.
    QStringList names;
    QDirIterator it(partsFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << root.relativeFilePath(it.next());
    // Sorting makes the entry order depend only on the names, never on the order the file system
    // lists them. removeAll then prepend moves the content types to the front wherever sorting put
    // them. When the folder has no such file, the name is still added, and opening it fails.
    names.sort();
    names.removeAll(QStringLiteral("[Content_Types].xml"));
    names.prepend(QStringLiteral("[Content_Types].xml"));
    for (const QString& name : names) {
        QFile f(root.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1 cannot be read").arg(f.fileName());
            return false;
        }
        entries.append({name, f.readAll()});
    }
    return ZipArchive::write(out, entries, error);
}

// Writes a workbook whose one sheet holds only the heading row: the headings joined by tabs and
// ended by CR LF, handed to writeTable as a single line, with the auto filter off.
bool blankWorkbook(const QString& path, const QString& sheet, const QStringList& headings, QString* error)
{
    SheetLayout layout;
    layout.sheetName = sheet;
    layout.autoFilter = false;
    return WorkbookWriter::writeTable(path, headings.join(QLatin1Char('\t')) + QStringLiteral("\r\n"), layout, sheet,
                                      error);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Anything but exactly two arguments exits with 2, which keeps a usage mistake apart from a
    // failed write (1).
    if (args.size() != 2) {
        std::fprintf(stderr, "Usage: tavrel-datafiles LETTERHEAD-PARTS-FOLDER OUTPUT-FOLDER\n");
        return 2;
    }
    const QDir out(args.at(1));
    QString error;
    // The && chain stops at the first failure, so error holds that one step's reason and the later
    // files are not made. Files written before the failure stay in the output folder.
    const bool ok =
        packLetterhead(args.at(0), out.filePath(QStringLiteral("Letterhead.docx")), &error) &&
        blankWorkbook(
            out.filePath(QStringLiteral("Competition.xlsx")), QStringLiteral("COMPETITION"),
            {QStringLiteral("COMPETITOR'S PRODUCT"), QStringLiteral("COMPETITOR'S NAME"), QStringLiteral("EQUIVALENT")},
            &error) &&
        blankWorkbook(
            out.filePath(QStringLiteral("Prices.xlsx")), QStringLiteral("PRICES"),
            {QStringLiteral("PRODUCT"), QStringLiteral("CURRENCY"), QStringLiteral("PRICE"), QStringLiteral("NOTES")},
            &error) &&
        WorkbookWriter::writeEmpty(out.filePath(QStringLiteral("BCTelephone.xlsx")), QStringLiteral("Sheet1"), &error);
    // Whichever step failed, its reason is printed after the tool's name, and the exit status is
    // 1.
    if (!ok) {
        std::fprintf(stderr, "tavrel-datafiles: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
