// The user's telephone log (.xlsx): a call put in as its new first row in
// place, as the log does for every call, then the log read back.

#include "FuzzFiles.h"

#include "office/SheetRowInsert.h"
#include "office/WorkbookReader.h"

#include <QDateTime>

using namespace tavrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::inputFile(QStringLiteral("BCTelephone.xlsx"), data, size);
    static const QVariantList call{QDateTime(QDate(2026, 3, 4), QTime(9, 15, 30)), QStringLiteral("0113 496 0000"),
                                   QStringLiteral("Ann Example"), QStringLiteral("Example Supplies Ltd")};
    QString error;
    if (!SheetRowInsert::insertFirstRow(path, call, &error))
        return 0;
    WorkbookReader reader;
    if (!reader.open(path, &error))
        return 0;
    for (const QString& name : reader.sheetNames()) {
        QList<QVariantList> rows;
        QList<int> rowNumbers;
        (void)reader.readRows(name, &rows, &rowNumbers, &error);
    }
    return 0;
}
