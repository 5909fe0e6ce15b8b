#pragma once

#include "store/UnicodeLike.h"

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

} // namespace tavrel
