// What the .xls reader process writes, as the program reads it. The process
// runs FreeXL on files from outside and may die halfway or be made to write
// nonsense; the first byte of the input says whether the rest is read as
// a list of sheets or as the cells of a sheet.

#include "FuzzFiles.h"

#include "office/XlsCellStream.h"

#include <QBuffer>

using namespace tavrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    XlsCellStream stream(&in, [] { return false; });
    if (data[0] & 1) {
        QStringList names;
        (void)stream.readSheetNames(&names);
        return 0;
    }
    int rows = 0;
    int columns = 0;
    if (!stream.readDimensions(&rows, &columns))
        return 0;
    XlsCellStream::Cell cell;
    int lastRow = -1;
    int lastColumn = -1;
    while (stream.next(&cell) == XlsCellStream::Next::Cell) {
        // Cells come inside the sheet, each after the one before.
        if (cell.row >= rows || cell.column >= columns || cell.row < lastRow ||
            (cell.row == lastRow && cell.column <= lastColumn))
            __builtin_trap();
        lastRow = cell.row;
        lastColumn = cell.column;
    }
    return 0;
}
