#include "Subsystems.h"

#include "ActivitiesModule.h"
#include "CompaniesModule.h"
#include "CompetitionModule.h"
#include "ComposeModule.h"
#include "ContactsModule.h"
#include "PricesModule.h"
#include "ProjectsModule.h"
#include "ReportsModule.h"
#include "StartUp.h"

namespace tavrel {

void registerSubsystems()
{
    StartUp::registerShellScreens();
    registerCompanyScreens();
    registerContactScreens();
    registerActivityScreens();
    registerComposeScreens();
    registerProjectScreens();
    registerReportScreens();
    registerCompetitionScreens();
    registerPriceScreens();
    registerActivityUpkeep();
    registerContactUpkeep();
}

} // namespace tavrel
