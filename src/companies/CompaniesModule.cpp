#include "CompaniesModule.h"

#include "FormCompanies.h"
#include "FormDetails.h"
#include "FormFields.h"
#include "ModuleButtons.h"
#include "ScreenRegistry.h"

namespace tavrel {

void registerCompanyScreens()
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.registerScreen(QStringLiteral("FormCompanies"), [] { return new FormCompanies; });
    screens.registerScreen(QStringLiteral("FormDetails"), [] { return new FormDetails; });
    screens.registerScreen(QStringLiteral("FormFields"), [] { return new FormFields; });
    screens.registerAction(QStringLiteral("OpenCompanies"), [] {
        if (auto* companies = ScreenRegistry::instance().screenAs<FormCompanies>(QStringLiteral("FormCompanies")))
            companies->OpenCompanies();
    });
    screens.registerAction(QStringLiteral("OpenArchive"), [] {
        if (auto* companies = ScreenRegistry::instance().screenAs<FormCompanies>(QStringLiteral("FormCompanies")))
            companies->OpenArchive();
    });
    // The company screen's F3 opens the correspondence and at once the contacts.
    screens.registerAction(QStringLiteral("CompanyContacts"), [] {
        ModuleButtons::show(QStringLiteral("ShowActivities"));
        ModuleButtons::show(QStringLiteral("ShowContacts"));
    });
    screens.registerAction(QStringLiteral("ShowFields"),
                           [] { ScreenRegistry::instance().show(QStringLiteral("FormFields")); });
}

} // namespace tavrel
