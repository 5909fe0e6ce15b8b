#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTime>

#include <memory>

namespace tavrel {

// How one column of a streamed sheet looks.
struct StreamColumn
{
    QString numberFormat; // for numbers and dates; dates without one show the system's short date
    Qt::Alignment alignment;
    bool wrap = false;
    double width = 0; // in characters; 0 fits the widest cell written
    bool hidden = false;
};

// Writes a workbook one row after the other with typed cells, in
// libxlsxwriter's constant-memory mode: a row is on disk once the next one
// begins, so memory stays flat however long the sheet. The file is written
// beside its target and renamed into place on close(), so a failure never
// leaves half a workbook. Rows are written top to bottom, each once.
class WorkbookStream
{
public:
    // The most a sheet holds; a longer text is cut at maxCellText.
    static constexpr int maxCellText = 32767;
    static constexpr qint64 maxRows = 1048576;

    WorkbookStream();
    ~WorkbookStream();
    WorkbookStream(const WorkbookStream&) = delete;
    WorkbookStream& operator=(const WorkbookStream&) = delete;

    // constantMemory off keeps every row until close(), which lets a sheet
    // be written after another one was begun.
    [[nodiscard]] bool open(const QString& path, const QString& title, QString* error, bool constantMemory = true);
    // Begins a sheet; the columns' looks apply to the cells written in it.
    [[nodiscard]] bool addSheet(const QString& name, const QString& fontName, double fontSize,
                                const QList<StreamColumn>& columns, QString* error);

    // The row the next cells go to, from 0; moves only forward.
    qint64 row() const { return m_row; }
    void setRow(qint64 row);
    void nextRow() { setRow(m_row + 1); }

    enum class Look
    {
        Column, // the column's own look
        Bold,   // the column's alignment, bold, no number format (headings)
        Title   // as Bold, running over the empty cells beside it: it never widens its column
    };
    void writeText(int column, QStringView text, Look look = Look::Column);
    // Text already in UTF-8 (as the database engine hands it out), in the column's look.
    void writeUtf8(int column, const char* text, int bytes);
    void writeNumber(int column, double value);
    void writeDate(int column, const QDate& date);
    void writeDateTime(int column, const QDateTime& when);
    void writeTime(int column, const QTime& time);
    void writeBool(int column, bool value);

    void setAutoFilter(qint64 firstRow, int firstColumn, qint64 lastRow, int lastColumn);
    void freezeRows(int rows);

    // Sets the column widths (fitted ones from what was written), finishes
    // the file and moves it into place.
    [[nodiscard]] bool close(QString* error);
    // Gives up: nothing reaches the target.
    void discard();

    // The Excel number formats used for dates and times without one of their own.
    static QString defaultDateTimeFormat();
    static QString defaultTimeFormat();

private:
    struct Private;
    std::unique_ptr<Private> d;
    qint64 m_row = 0;
};

} // namespace tavrel
