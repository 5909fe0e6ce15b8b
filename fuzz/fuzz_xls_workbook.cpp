// An .xls (97-2003) workbook from outside, the whole way the imports read it:
// FreeXL in the reader process (tavrel-xls-cells), the stream it writes, and
// Tavrel's own reading of the stored formula values, for every sheet.
// A crash of FreeXL is a damaged workbook here, as in the program; what
// this target looks for is a fault on Tavrel's side of the process.

#include "FuzzFiles.h"

#include "office/WorkbookReader.h"

#include <QCoreApplication>

using namespace tavrel;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QCoreApplication app(fuzz::applicationArgc(), fuzz::applicationArgv());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::goesToFreexl(data, size))
        return 0;
    const QString path = fuzz::inputFile(QStringLiteral("input.xls"), data, size);
    WorkbookReader reader;
    QString error;
    if (!reader.open(path, &error)) {
        if (error.isEmpty())
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    for (const QString& name : reader.sheetNames()) {
        QList<QVariantList> rows;
        QList<int> rowNumbers;
        if (reader.readRows(name, &rows, &rowNumbers, &error) && rows.size() != rowNumbers.size())
            __builtin_trap(); // every row read comes with its number
    }
    return 0;
}
