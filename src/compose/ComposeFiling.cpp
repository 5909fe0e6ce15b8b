/*
 * Files a composed text as one INSERT into the call-report table for reports, or into the
 * correspondence table for every other kind. It also formats the text an e-mail is filed as.
 */
#include "compose/ComposeFiling.h"

#include "store/Database.h"
#include "store/DateText.h"
#include "store/TableColumns.h"

namespace tavrel {

bool ComposeFiling::file(Database* shared, const Item& item, QString* error)
{
    // One row, one statement: the synchronisation's triggers see it as they
    // see a row a screen adds.
    const bool report = item.kind == ComposeRequest::Kind::Report;
    const QLatin1StringView table = report ? CallReportColumns::Table : CorrespondenceColumns::Table;
    QStringList columns{FiledColumns::CompanyKey, FiledColumns::Date, FiledColumns::Body};
    // The date is stored as ISO text (yyyy-MM-dd); the values are kept in the same order as the
    // column names they belong to.
    QVariantList values{item.companyKey, item.date.toString(Qt::ISODate), item.memo};
    if (report) {
        columns << CallReportColumns::CompanyName << CallReportColumns::SalesPerson;
        values << item.companyName << item.salesPerson;
    } else {
        // Correspondence rows also record the kind as its method word, e.g. "TELEFAX".
        columns << CorrespondenceColumns::Kind;
        values << ComposeRequest::method(item.kind);
    }
    // Gives one placeholder per column: the five columns of a report give "?, ?, ?, ?, ?" and the
    // four of correspondence give "?, ?, ?, ?".
    const QString marks = QStringLiteral("?, ").repeated(columns.size() - 1) + QLatin1Char('?');
    // A null database fails without running anything, and the error then names that case instead
    // of asking the database for its last error.
    const bool ok =
        shared &&
        shared->exec(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")), marks),
            values);
    if (!ok && error)
        *error = shared ? shared->lastError() : QStringLiteral("The database is not open.");
    return ok;
}

QString ComposeFiling::eMailMemo(const QString& to, const QString& cc, const QString& bcc, const QString& subject,
                                 const QDate& date, const QString& body)
{
    // A blank line separates the address lines from the subject and date, and another separates
    // those from the body.
    const QString br = QStringLiteral("\n");
    return QStringLiteral("TO: ") + to + br + QStringLiteral("CC: ") + cc + br + QStringLiteral("BCC: ") + bcc + br +
           br + QStringLiteral("SUBJECT: ") + subject + br + QStringLiteral("DATE: ") + DateText::toDisplay(date) + br +
           br + body;
}

} // namespace tavrel
