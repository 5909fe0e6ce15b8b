#include "attachments/AttachmentsModule.h"

#include "attachments/FormAttachments.h"
#include "shell/ScreenRegistry.h"

namespace tavrel {

void registerAttachmentScreens()
{
    // ShowAttachments (F7) shows the screen and runs its Load.
    ScreenRegistry::instance().registerScreen(QStringLiteral("FormAttachments"), [] { return new FormAttachments; });
}

} // namespace tavrel
