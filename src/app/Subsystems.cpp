/*
 * Joins every subsystem to the shell by calling each one's registration in turn: the shell's own
 * screens first, then the screens of each module. main calls this before StartUp::begin.
 */
#include "app/Subsystems.h"

#include "activities/ActivitiesModule.h"
#include "attachments/AttachmentsModule.h"
#include "companies/CompaniesModule.h"
#include "competition/CompetitionModule.h"
#include "compose/ComposeModule.h"
#include "contacts/ContactsModule.h"
#include "maintenance/MaintenanceModule.h"
#include "outlook/OutlookModule.h"
#include "prices/PricesModule.h"
#include "projects/ProjectsModule.h"
#include "reports/ReportsModule.h"
#include "shell/StartUp.h"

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
    registerMaintenanceScreens();
    registerOutlookScreens();
    registerAttachmentScreens();
    // The upkeep registrations come after every screen, and main starts IdleUpkeep only once this
    // whole call has returned.
    registerActivityUpkeep();
    registerContactUpkeep();
}

} // namespace tavrel
