#pragma once

#include <QString>

namespace tavrel {

// The sentences and the caption of the company screen, built from the
// current company and the list it belongs to.
namespace CompanyTexts {

// "Active Companies [Ann Keller] - Acme Ltd"; without brackets for all
// companies or when no name is chosen, and without " - " when there is no
// company.
QString caption(bool archivedList, const QString& whose, const QString& companyName);
// "Acme Ltd was entered on 2 May 2024"; empty without a company.
QString entered(const QString& companyName, const QString& enteredOn);
// "Acme Ltd was last visited on 3 Dec 2026"; empty when never visited.
QString lastVisited(const QString& companyName, const QString& visitedOn);
QString overdue(const QString& companyName);

} // namespace CompanyTexts

} // namespace tavrel
