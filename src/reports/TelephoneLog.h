#pragma once

#include <QDateTime>
#include <QString>

namespace tavrel {

// One call to a contact, as the telephone log keeps it.
struct TelephoneCall
{
    QDateTime when;
    QString number;
    QString name; // first name, a blank, last name
    QString company;
};

// The running list of calls in BCTelephone.xlsx in the home folder: one call
// a row, the newest in row 1, no heading row of its own, on the sheet the
// workbook opens with. Each call inserts a row at the top as a spreadsheet
// does: earlier rows (and a heading the user put in) move down by one with
// everything that refers to them, and the rest of the user's workbook
// (formatting, formulas, other sheets, charts, names) stays as it was. The
// workbook is written beside itself and renamed into place, so a failure
// never loses a call or the file; it is never rewritten while another program
// has it open (its lock file beside it), since that program's next save would
// drop the new row.
class TelephoneLog
{
public:
    static QString fileName() { return QStringLiteral("BCTelephone.xlsx"); }
    static QString path(); // in the home folder

    // Adds the call as row 1; a missing log is made with that row alone.
    static bool log(const QString& path, const TelephoneCall& call, QString* error);
    static bool log(const TelephoneCall& call, QString* error) { return log(path(), call, error); }

    // The lock file an office suite keeps beside a workbook it has open.
    static QString lockFileOf(const QString& path);
};

} // namespace tavrel
