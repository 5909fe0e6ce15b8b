#pragma once

#include <QString>
#include <QVariantList>

namespace tavrel {

// A record source with its bound values: what an opener hands the screen of
// all call reports, and what the lists re-query with.
struct ReportQuery
{
    QString sql;
    QVariantList params;
};

// A phrase as a LIKE pattern that matches it literally anywhere in a text:
// %, _ and the escape character \ stand for themselves.
QString containsPattern(const QString& phrase);
// A whole value as a literal LIKE pattern (case is still ignored).
QString literalPattern(const QString& value);

} // namespace tavrel
