#include "companies/CompaniesModule.h"

#include "companies/FormCompanies.h"
#include "companies/FormDetails.h"
#include "companies/FormFields.h"
#include "companies/FormFindandReplace.h"
#include "companies/FormMastertables.h"
#include "shell/CurrentCompany.h"
#include "shell/ModuleButtons.h"
#include "shell/ScreenRegistry.h"

namespace tavrel {

namespace {

void openCompanyList(bool archived)
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    auto* companies = screens.screenAs<FormCompanies>(QStringLiteral("FormCompanies"));
    if (!companies)
        return;
    // A screen whose lists could not be opened (it has said why) is made
    // anew the next time, when the database may be free again.
    if (!companies->isReady()) {
        screens.unload(QStringLiteral("FormCompanies"));
        return;
    }
    if (archived)
        companies->OpenArchive();
    else
        companies->OpenCompanies();
}

} // namespace

void registerCompanyScreens()
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.registerScreen(QStringLiteral("FormCompanies"), [] { return new FormCompanies; });
    CurrentCompany::provideBy(QStringLiteral("FormCompanies"));
    screens.registerScreen(
        QStringLiteral("FormDetails"), [] { return new FormDetails; }, ScreenRegistry::UnloadOrder::Companion);
    screens.registerScreen(
        QStringLiteral("FormFields"), [] { return new FormFields; }, ScreenRegistry::UnloadOrder::Companion);
    screens.registerAction(QStringLiteral("OpenCompanies"), [] { openCompanyList(false); });
    screens.registerAction(QStringLiteral("OpenArchive"), [] { openCompanyList(true); });
    // The company screen's F3 opens the correspondence and at once the
    // contacts; a contact screen made ahead of time is kept for the second.
    screens.registerAction(QStringLiteral("CompanyContacts"), [] {
        // Checked once for both moves: a half-typed value is told about once.
        auto* companies =
            qobject_cast<FormCompanies*>(ScreenRegistry::instance().loaded(QStringLiteral("FormCompanies")));
        if (companies && companies->isVisible() && !companies->commitEdits())
            return;
        ModuleButtons::show(QStringLiteral("ShowActivities"), {QStringLiteral("FormContacts")});
        ModuleButtons::show(QStringLiteral("ShowContacts"));
    });
    screens.registerAction(QStringLiteral("ShowFields"),
                           [] { ScreenRegistry::instance().show(QStringLiteral("FormFields")); });
    // The master tables editor, from the main menu's advanced options, and
    // the replacement its sales person and manager lists open.
    screens.registerScreen(QStringLiteral("FormMastertables"), [] { return new FormMastertables; });
    screens.registerScreen(QStringLiteral("FormFindandReplace"), [] { return new FormFindandReplace; });
    screens.registerAction(QStringLiteral("ShowMastertables"),
                           [] { ScreenRegistry::instance().show(QStringLiteral("FormMastertables")); });
}

} // namespace tavrel
