#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tavrel {

// A sheet as the imports take it: the heading row, then the rows below it
// as typed cells (numbers, dates, text; empty cells are null).
struct SheetTable
{
    QStringList headings;
    QList<QVariantList> rows;

    int column(const QString& heading) const { return static_cast<int>(headings.indexOf(heading)); }
};

// Reads .xlsx workbooks (minizip and the XML of the package) and .xls 97-2003
// workbooks (FreeXL) through one interface. Each failure has its own text:
// a missing file, a file that is no workbook, a missing sheet, a missing
// heading.
class WorkbookReader
{
public:
    WorkbookReader();
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader&) = delete;
    WorkbookReader& operator=(const WorkbookReader&) = delete;

    bool open(const QString& path, QString* error);
    QStringList sheetNames() const;
    bool readSheet(const QString& name, SheetTable* table, QString* error);

    // Opens, reads the sheet and checks that every required heading is there.
    static bool readTable(const QString& path, const QString& sheet, const QStringList& requiredHeadings,
                          SheetTable* table, QString* error);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tavrel
