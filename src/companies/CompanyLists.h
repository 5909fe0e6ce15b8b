#pragma once

#include <QString>
#include <QVariantList>

namespace tavrel {

// The four company lists: active or archived companies, of one sales person
// or of all, always ordered by company name (case ignored, as people sort).
struct CompanyList
{
    QString sql;
    QVariantList parameters;

    static QString allCompanies() { return QStringLiteral("All Companies"); }
    static QString activeState() { return QStringLiteral("Company"); }
    static QString archivedState() { return QStringLiteral("Archive"); }

    // whose: a sales person's name, or "All Companies".
    static CompanyList of(bool archived, const QString& whose);
    // One company, whichever list holds it, by its key (the one value bound).
    static QString oneCompanySql();
};

} // namespace tavrel
