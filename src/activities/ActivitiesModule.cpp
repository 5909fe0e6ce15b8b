/*
 * Registers the activity screens with ScreenRegistry as named factories, plus two actions that
 * open them, and adds an idle step that keeps the call report search index current.
 * showAllCallReports is the shared way in to the all-reports screen: it gets the screen from the
 * registry, has it open the given query, and shows it only if that succeeds. The upkeep step does
 * nothing until some screen has opened the shared database.
 */
#include "activities/ActivitiesModule.h"

#include "activities/FormActivities.h"
#include "activities/FormAllCallReports.h"
#include "activities/FormCallReports.h"
#include "activities/FormFilter.h"
#include "shell/IdleUpkeep.h"
#include "shell/ScreenRegistry.h"
#include "store/Databases.h"
#include "store/TextSearchIndex.h"

namespace tavrel {

// Returns false if the registry has no FormAllCallReports or its query fails. The screen is shown
// only after open succeeds, so a failed query leaves it unshown. If screenAs yields null, error is
// left untouched.
bool showAllCallReports(const QString& caption, const ReportQuery& query, QString* error)
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    auto* all = screens.screenAs<FormAllCallReports>(QStringLiteral("FormAllCallReports"));
    if (!all)
        return false;
    if (!all->open(caption, query, error))
        return false;
    screens.show(QStringLiteral("FormAllCallReports"));
    // Raises the window if it was already shown behind another one.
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
        // The result is dropped and no error pointer is passed, so any failure is left to
        // FormAllCallReports::open to handle.
        showAllCallReports(QStringLiteral("Search Call Reports"), FormAllCallReports::allReports());
    });
}

void registerActivityUpkeep()
{
    // The step returns true only while the index reports more work left, and false when no shared
    // database is open yet.
    IdleUpkeep::instance().addStep(QStringLiteral("call report search index"), [] {
        Database* db = Databases::sharedIfOpen();
        if (!db)
            return false;
        // A failed step (another program writing) is tried again later.
        TextSearchIndex index(*db);
        // Builds the index over the shared database on each call and passes no error pointer.
        return index.upkeepStep(nullptr) == TextSearchIndex::Upkeep::MoreLeft;
    });
}

} // namespace tavrel
