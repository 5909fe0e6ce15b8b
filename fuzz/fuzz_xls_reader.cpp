// An .xls (97-2003) workbook from outside, as far as Tavrel's own code reads
// it: the compound file and its Workbook stream, then the cells FreeXL does
// not give (stored values of formulas, TRUE, FALSE, errors) of the first
// sheets. FreeXL, in its own process, is fuzz_xls_workbook's.

#include "FuzzFiles.h"

#include "office/CompoundFile.h"
#include "office/XlsFormulaValues.h"

using namespace tavrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        CompoundFile file(data, qint64(size));
        QString why;
        QByteArray stream;
        if (file.open(&why))
            (void)file.readWorkbook(&stream, &why);
    }
    const QString path = fuzz::inputFile(QStringLiteral("input.xls"), data, size);
    constexpr int sheets = 3;
    for (int index = 0; index < sheets; ++index) {
        XlsFormulaValues values;
        QString error;
        if (!values.read(path, index, &error))
            continue;
        QVariant value;
        for (int row = 0; row < qMin(values.rowCount(), 256); ++row)
            for (int column = 0; column < qMin(values.columnCount(), 64); ++column)
                (void)values.cell(row, column, &value);
    }
    return 0;
}
