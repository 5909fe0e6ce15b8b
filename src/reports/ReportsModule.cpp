#include "ReportsModule.h"

#include "FormCompanies.h"
#include "FormProjectSummary.h"
#include "FormReports.h"
#include "MessageBox.h"
#include "ScreenRegistry.h"

namespace tavrel {

namespace {

// A fresh summary for the company current on the company screen.
void showProjectSummary()
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    auto* companies = qobject_cast<FormCompanies*>(screens.loaded(QStringLiteral("FormCompanies")));
    qint64 key = 0;
    QString error;
    if (!companies || !companies->storedCompanyKey(&key, &error) || key == 0) {
        if (!error.isEmpty())
            MessageBox::critical(nullptr, error);
        return;
    }
    screens.unload(QStringLiteral("FormProjectSummary"));
    auto* summary = screens.screenAs<FormProjectSummary>(QStringLiteral("FormProjectSummary"));
    if (!summary)
        return;
    if (companies->isVisible() || companies->width() > 0)
        summary->resize(companies->size());
    if (!summary->Load(key, companies->companyName(), &error))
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
        if (QWidget* reports = registry.loaded(QStringLiteral("FormReports")))
            reports->activateWindow();
    });
    screens.registerAction(QStringLiteral("ShowProjectSummary"), showProjectSummary);
}

} // namespace tavrel
