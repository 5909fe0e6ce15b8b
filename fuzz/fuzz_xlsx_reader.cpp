// An .xlsx workbook from outside: the package through ZipArchive, then every
// sheet of it read as the imports read it.

#include "FuzzFiles.h"

#include "office/WorkbookReader.h"

using namespace tavrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (fuzz::goesToFreexl(data, size))
        return 0;
    const QString path = fuzz::inputFile(QStringLiteral("input.xlsx"), data, size);
    WorkbookReader reader;
    QString error;
    if (!reader.open(path, &error))
        return 0;
    for (const QString& name : reader.sheetNames()) {
        QList<QVariantList> rows;
        QList<int> rowNumbers;
        if (reader.readRows(name, &rows, &rowNumbers, &error) && rows.size() != rowNumbers.size())
            __builtin_trap(); // every row read comes with its number
        SheetTable table;
        (void)reader.readSheet(name, &table, &error);
    }
    return 0;
}
