#include "compose/ComposeFiling.h"

#include "store/DateText.h"
#include "store/RecordSet.h"

namespace tavrel {

bool ComposeFiling::file(Database* shared, const Item& item, QString* error)
{
    const bool report = item.kind == ComposeRequest::Kind::Report;
    const QString table = report ? QStringLiteral("TABLE08") : QStringLiteral("TABLE09");
    // An empty result: the new row is the only one the record set holds.
    RecordSet row(shared);
    row.setRecordSource(QStringLiteral("SELECT * FROM %1 WHERE 0").arg(table));
    row.setUpdatableTable(table);
    bool ok = row.refresh() && row.addNew() && row.setValue(QStringLiteral("NUMBER01"), item.companyKey) &&
              row.setValue(QStringLiteral("DATE01"), item.date) && row.setValue(QStringLiteral("MEMO01"), item.memo);
    if (ok && report)
        ok = row.setValue(QStringLiteral("TEXT01"), item.companyName) &&
             row.setValue(QStringLiteral("TEXT03"), item.salesPerson);
    if (ok && !report)
        ok = row.setValue(QStringLiteral("TEXT07"), ComposeRequest::method(item.kind));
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
