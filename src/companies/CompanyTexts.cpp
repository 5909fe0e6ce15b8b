/*
 * Builds the company screen's caption and its sentences about entry, last visit and overdue status
 * by joining fixed text with the values passed in; no value is formatted or checked here.
 */
#include "companies/CompanyTexts.h"

#include "companies/CompanyLists.h"

namespace tavrel::CompanyTexts {

QString caption(bool archivedList, const QString& whose, const QString& companyName)
{
    QString text = archivedList ? QStringLiteral("Archived Companies") : QStringLiteral("Active Companies");
    // An empty whose or the all-companies name adds no brackets, so only a single sales person's
    // name appears in the caption.
    if (!whose.isEmpty() && whose != CompanyList::allCompanies())
        text += QStringLiteral(" [") + whose + QLatin1Char(']');
    if (!companyName.isEmpty())
        text += QStringLiteral(" - ") + companyName;
    return text;
}

QString entered(const QString& companyName, const QString& enteredOn)
{
    if (companyName.isEmpty() && enteredOn.isEmpty())
        return {};
    return companyName + QStringLiteral(" was entered on ") + enteredOn;
}

QString lastVisited(const QString& companyName, const QString& visitedOn)
{
    return visitedOn.isEmpty() ? QString() : companyName + QStringLiteral(" was last visited on ") + visitedOn;
}

QString overdue(const QString& companyName)
{
    return companyName + QStringLiteral(" is overdue for a visit!");
}

} // namespace tavrel::CompanyTexts
