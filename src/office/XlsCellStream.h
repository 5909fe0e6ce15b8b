#pragma once

#include <QStringList>
#include <QVariant>

#include <functional>

class QIODevice;

namespace tavrel {

// Reads the stream tavrel-xls-cells writes (XlsCellFormat.h) as it arrives.
// The stream comes from a process that may have died halfway or been made
// to write nonsense by the workbook it read, so every length, position and
// type is checked before it is used: a stream that breaks off, runs
// backwards, leaves the sheet's dimensions or holds an unknown type is
// refused (Broken), never read past.
class XlsCellStream
{
public:
    // waitForMore blocks until more bytes can be read from in, and returns
    // false when none will come (the writer ended or took too long).
    XlsCellStream(QIODevice* in, std::function<bool()> waitForMore);

    [[nodiscard]] bool readSheetNames(QStringList* names);
    // The start of a sheet's cells: its dimensions.
    [[nodiscard]] bool readDimensions(int* rows, int* columns);

    struct Cell
    {
        int row = 0;    // from 0
        int column = 0; // from 0
        // Typed as WorkbookReader types cells: qint64 or double, QString,
        // QDate, QDateTime or QTime.
        QVariant value;
    };
    enum class Next
    {
        Cell,
        End,
        Broken
    };
    // The next cell of the sheet, in row order and left to right.
    Next next(Cell* cell);

private:
    bool take(char* into, qint64 count);
    bool takeU8(quint8* v);
    bool takeU16(quint16* v);
    bool takeU32(quint32* v);
    bool takeU64(quint64* v);
    bool takeText(QString* text);
    bool takeMagic();

    QIODevice* m_in;
    std::function<bool()> m_waitForMore;
    int m_rows = 0;
    int m_columns = 0;
    qint64 m_last = -1; // row * columns + column of the last cell read
};

} // namespace tavrel
