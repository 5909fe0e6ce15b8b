#include "compose/ComposeFiling.h"

#include "compose/ComposeQueries.h"
#include "store/DateText.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

namespace tavrel {

bool ComposeFiling::file(Database* shared, const Item& item, QString* error)
{
    const bool report = item.kind == ComposeRequest::Kind::Report;
    const QLatin1StringView table = report ? CallReportColumns::Table : CorrespondenceColumns::Table;
    RecordSet row(shared);
    row.setRecordSource(ComposeSql::noRows(table));
    row.setUpdatableTable(table);
    bool ok = row.refresh() && row.addNew() && row.setValue(FiledColumns::CompanyKey, item.companyKey) &&
              row.setValue(FiledColumns::Date, item.date) && row.setValue(FiledColumns::Body, item.memo);
    if (ok && report)
        ok = row.setValue(CallReportColumns::CompanyName, item.companyName) &&
             row.setValue(CallReportColumns::SalesPerson, item.salesPerson);
    if (ok && !report)
        ok = row.setValue(CorrespondenceColumns::Kind, ComposeRequest::method(item.kind));
    ok = ok && row.close();
    if (!ok && error)
        *error = row.lastError();
    return ok;
}

QString ComposeFiling::eMailMemo(const QString& to, const QString& cc, const QString& bcc, const QString& subject,
                                 const QDate& date, const QString& body)
{
    const QString br = QStringLiteral("\n");
    return QStringLiteral("TO: ") + to + br + QStringLiteral("CC: ") + cc + br + QStringLiteral("BCC: ") + bcc + br +
           br + QStringLiteral("SUBJECT: ") + subject + br + QStringLiteral("DATE: ") + DateText::toDisplay(date) + br +
           br + body;
}

} // namespace tavrel
