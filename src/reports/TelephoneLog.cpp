#include "reports/TelephoneLog.h"

#include "office/SheetRowInsert.h"
#include "office/WorkbookReader.h"
#include "office/WorkbookStream.h"
#include "store/AtomicFile.h"
#include "store/Clock.h"
#include "store/HomeFolder.h"

#include <QDir>
#include <QFileInfo>

namespace tavrel {

namespace {

void writeCell(WorkbookStream& out, int column, const QVariant& cell)
{
    switch (cell.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        out.writeNumber(column, cell.toDouble());
        return;
    case QMetaType::Bool:
        out.writeBool(column, cell.toBool());
        return;
    case QMetaType::QDate:
        out.writeDate(column, cell.toDate());
        return;
    case QMetaType::QDateTime:
        out.writeDateTime(column, cell.toDateTime());
        return;
    case QMetaType::QTime:
        out.writeTime(column, cell.toTime());
        return;
    default:
        break;
    }
    if (SheetTable::isError(cell))
        out.writeText(column, SheetTable::errorText(cell));
    else if (!cell.isNull())
        out.writeText(column, cell.toString());
}

// A zip package: an .xlsx workbook rather than an .xls one.
bool isPackage(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("PK\x03\x04", 4);
}

struct Sheet
{
    QString name;
    QList<QVariantList> rows;
    QList<int> numbers;
};

} // namespace

QString TelephoneLog::path()
{
    return HomeFolder::filePath(fileName());
}

QString TelephoneLog::lockFileOf(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().filePath(QStringLiteral(".~lock.%1#").arg(info.fileName()));
}

bool TelephoneLog::log(const QString& path, const TelephoneCall& call, QString* error)
{
    const QString shown = QFileInfo(path).fileName();
    // LibreOffice's lock file, or the owner file Excel keeps beside a workbook it has open.
    const QFileInfo info(path);
    if (QFileInfo::exists(lockFileOf(path)) ||
        QFileInfo::exists(info.dir().filePath(QStringLiteral("~$") + info.fileName()))) {
        *error = QStringLiteral("%1 is open in another program. Close it there, then log the call again; "
                                "the call was not logged.")
                     .arg(shown);
        return false;
    }
    if (AtomicFile::markedReadOnly(path)) {
        *error = QStringLiteral("%1 is read-only. Remove the mark in its properties, then log the call again; the call "
                                "was not logged.")
                     .arg(shown);
        return false;
    }
    const QDateTime when = call.when.isValid() ? call.when : Clock::now();
    const QDateTime logged(when.date(), QTime(when.time().hour(), when.time().minute(), when.time().second()));
    // An .xlsx log gets its new row in place, so the user's formatting,
    // formulas and everything else in the workbook stay as they are.
    if (isPackage(path)) {
        QString why;
        if (!SheetRowInsert::insertFirstRow(path, {logged, call.number, call.name, call.company}, &why)) {
            *error = QStringLiteral("The call was not logged. %1").arg(why);
            return false;
        }
        return true;
    }
    // A missing log is made with the call; an .xls (97-2003) log is read
    // and written as .xlsx with its values, types and sheets.
    QList<Sheet> sheets;
    if (QFileInfo::exists(path)) {
        WorkbookReader reader;
        QString why;
        if (!reader.open(path, &why)) {
            *error = QStringLiteral("The call was not logged. %1").arg(why);
            return false;
        }
        for (const QString& name : reader.sheetNames()) {
            Sheet sheet;
            sheet.name = name;
            if (!reader.readRows(name, &sheet.rows, &sheet.numbers, &why)) {
                *error = QStringLiteral("The call was not logged. %1").arg(why);
                return false;
            }
            sheets << sheet;
        }
    }
    if (sheets.isEmpty())
        sheets << Sheet{QStringLiteral("Sheet1"), {}, {}};

    // All sheets are written one after the other; the log is small enough
    // to keep its rows until the file is closed.
    WorkbookStream out;
    QString why;
    if (!out.open(path, QString(), &why, false)) {
        *error = QStringLiteral("The call was not logged. %1").arg(why);
        return false;
    }
    for (int s = 0; s < sheets.size(); ++s) {
        const Sheet& sheet = sheets.at(s);
        if (!out.addSheet(sheet.name, QStringLiteral("Calibri"), 11, {}, &why)) {
            *error = QStringLiteral("The call was not logged. %1").arg(why);
            return false;
        }
        // The calls are on the first sheet, which the log opens with.
        const int shift = s == 0 ? 1 : 0;
        if (s == 0) {
            out.writeDateTime(0, logged);
            out.writeText(1, call.number);
            out.writeText(2, call.name);
            out.writeText(3, call.company);
        }
        for (int r = 0; r < sheet.rows.size(); ++r) {
            out.setRow(sheet.numbers.at(r) - 1 + shift);
            const QVariantList& cells = sheet.rows.at(r);
            for (int c = 0; c < cells.size(); ++c)
                writeCell(out, c, cells.at(c));
        }
    }
    if (!out.close(&why)) {
        *error = QStringLiteral("The call was not logged. %1").arg(why);
        return false;
    }
    return true;
}

} // namespace tavrel
