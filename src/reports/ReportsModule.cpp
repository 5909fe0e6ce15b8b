/*
 * Registers the reports screen and the project summary screen with ScreenRegistry, along with the
 * two actions that show them. showProjectSummary reads the current company's key, unloads any
 * summary already loaded, sizes the new one to the company screen, loads that company's data into
 * it and shows it.
 */
#include "reports/ReportsModule.h"

#include "reports/FormProjectSummary.h"
#include "reports/FormReports.h"
#include "shell/CurrentCompany.h"
#include "shell/MessageBox.h"
#include "shell/ScreenRegistry.h"

namespace tavrel {

namespace {

// A fresh summary for the company current on the company screen.
void showProjectSummary()
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    CurrentCompany* companies = CurrentCompany::loaded();
    qint64 key = 0;
    QString error;
    // No loaded company, a failed key lookup or a key of 0 all stop here; a message appears only
    // when an error text came back, so a key of 0 returns silently.
    if (!companies || !companies->storedKey(&key, &error) || key == 0) {
        if (!error.isEmpty())
            MessageBox::critical(nullptr, error);
        return;
    }
    // Unloading first means the summary shown is a fresh one rather than one left from an earlier
    // company.
    screens.unload(QStringLiteral("FormProjectSummary"));
    auto* summary = screens.screenAs<FormProjectSummary>(QStringLiteral("FormProjectSummary"));
    if (!summary)
        return;
    const QWidget* place = companies->screen();
    // The size is copied only when the company screen is visible or already has a width.
    if (place->isVisible() || place->width() > 0)
        summary->resize(place->size());
    // The summary is still shown after a failed Load, once the message has been shown.
    if (!summary->Load(key, companies->name(), &error))
        MessageBox::critical(summary, error);
    screens.show(QStringLiteral("FormProjectSummary"));
    summary->activateWindow();
}

} // namespace

void registerReportScreens()
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.registerScreen(
        QStringLiteral("FormReports"), [] { return new FormReports; }, ScreenRegistry::UnloadOrder::Companion);
    screens.registerScreen(
        QStringLiteral("FormProjectSummary"), [] { return new FormProjectSummary; },
        ScreenRegistry::UnloadOrder::Companion);
    screens.registerAction(QStringLiteral("ShowReports"), [] {
        ScreenRegistry& registry = ScreenRegistry::instance();
        registry.show(QStringLiteral("FormReports"));
        // Activated only if the screen actually loaded.
        if (QWidget* reports = registry.loaded(QStringLiteral("FormReports")))
            reports->activateWindow();
    });
    screens.registerAction(QStringLiteral("ShowProjectSummary"), showProjectSummary);
}

} // namespace tavrel
