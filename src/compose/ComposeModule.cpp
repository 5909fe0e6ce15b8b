#include "compose/ComposeModule.h"

#include "compose/FormCreateCallReport.h"
#include "compose/FormMailMerge.h"
#include "compose/FormSignature.h"
#include "compose/FormWrite.h"
#include "compose/RichTextEditor.h"
#include "shell/ScreenRegistry.h"

namespace tavrel {

void registerComposeScreens()
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    // Companions: when the program ends the composer files its text before
    // the record sets store their edits.
    screens.registerScreen(
        QStringLiteral("FormWrite"), [] { return new FormWrite; }, ScreenRegistry::UnloadOrder::Companion);
    screens.registerScreen(
        QStringLiteral("FormCreateCallReport"), [] { return new FormCreateCallReport; },
        ScreenRegistry::UnloadOrder::Companion);
    screens.registerScreen(
        QStringLiteral("FormMailMerge"), [] { return new FormMailMerge; }, ScreenRegistry::UnloadOrder::Companion);
    screens.registerScreen(
        QStringLiteral("FormSignature"), [] { return new FormSignature; }, ScreenRegistry::UnloadOrder::Companion);
    screens.registerAction(QStringLiteral("CreateCallReport"), [] { openCallReportWizard(); });
}

FormWrite* openComposer(const ComposeRequest& request)
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    auto* composer = screens.screenAs<FormWrite>(QStringLiteral("FormWrite"));
    if (!composer)
        return nullptr;
    // The text it still holds could not be filed: the composer keeps it, and
    // the new one is not started.
    if (!composer->fill(request))
        return nullptr;
    screens.show(QStringLiteral("FormWrite"));
    composer->editor()->ensureCursorVisible();
    return composer;
}

void openCallReportWizard()
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    // Each call report starts again at the first step.
    screens.unload(QStringLiteral("FormCreateCallReport"));
    screens.show(QStringLiteral("FormCreateCallReport"));
}

} // namespace tavrel
