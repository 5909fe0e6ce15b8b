#include "ActivitiesModule.h"

#include "FormActivities.h"
#include "FormAllCallReports.h"
#include "FormCallReports.h"
#include "FormFilter.h"
#include "ScreenRegistry.h"

namespace tavrel {

bool showAllCallReports(const QString& caption, const ReportQuery& query, QString* error)
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    auto* all = screens.screenAs<FormAllCallReports>(QStringLiteral("FormAllCallReports"));
    if (!all)
        return false;
    if (!all->open(caption, query, error))
        return false;
    screens.show(QStringLiteral("FormAllCallReports"));
    all->activateWindow();
    return true;
}

void registerActivityScreens()
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.registerScreen(QStringLiteral("FormCallReports"), [] { return new FormCallReports; });
    screens.registerScreen(QStringLiteral("FormActivities"), [] { return new FormActivities; });
    screens.registerScreen(QStringLiteral("FormAllCallReports"), [] { return new FormAllCallReports; });
    screens.registerScreen(
        QStringLiteral("FormFilter"), [] { return new FormFilter; }, ScreenRegistry::UnloadOrder::Companion);
    screens.registerAction(QStringLiteral("ShowCallReportFilter"),
                           [] { ScreenRegistry::instance().show(QStringLiteral("FormFilter")); });
    screens.registerAction(QStringLiteral("SearchCallReports"), [] {
        showAllCallReports(QStringLiteral("Search Call Reports"), FormAllCallReports::allReports());
    });
}

} // namespace tavrel
