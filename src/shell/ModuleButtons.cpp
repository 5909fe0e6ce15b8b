#include "ModuleButtons.h"

#include "MessageBox.h"
#include "Pointer.h"
#include "RecordScreen.h"
#include "ScreenRegistry.h"

namespace tavrel {

namespace {

struct Procedure
{
    const char* name;
    const char* screen;
};

const Procedure kProcedures[] = {
    {"ShowCompanies", "FormCompanies"}, {"ShowContacts", "FormContacts"},       {"ShowActivities", "FormActivities"},
    {"ShowProjects", "FormProjects"},   {"ShowCompetitors", "FormCompetitors"}, {"ShowAttachments", "FormAttachments"},
    {"ShowSales", "FormSalesFigures"},  {"ShowCallReports", "FormCallReports"}, {"ShowOutlook", "FormOutlook"},
};

const QString kCompanies = QStringLiteral("FormCompanies");

} // namespace

QString ModuleButtons::screenOf(const QString& procedure)
{
    for (const Procedure& p : kProcedures)
        if (procedure == QLatin1String(p.name))
            return QString::fromLatin1(p.screen);
    return {};
}

QStringList ModuleButtons::unloadOrder(const QString& procedure)
{
    QStringList order = {QStringLiteral("FormContacts"),    QStringLiteral("FormActivities"),
                         QStringLiteral("FormProjects"),    QStringLiteral("FormCompetitors"),
                         QStringLiteral("FormAttachments"), QStringLiteral("FormSalesFigures"),
                         QStringLiteral("FormCallReports"), QStringLiteral("FormOutlook")};
    // The folder view closes the call reports before the sales figures.
    if (procedure == QLatin1String("ShowOutlook"))
        order.swapItemsAt(static_cast<int>(order.indexOf(QStringLiteral("FormSalesFigures"))),
                          static_cast<int>(order.indexOf(QStringLiteral("FormCallReports"))));
    order.removeAll(screenOf(procedure));
    return order;
}

bool ModuleButtons::show(const QString& procedure, const QStringList& keep)
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    const QString target = screenOf(procedure);
    if (target.isEmpty() || !screens.isRegistered(target))
        return false;
    BusyPointer busy;
    if (!leavingScreensStore(procedure, keep))
        return false;
    QWidget* screen = screens.screen(target);
    if (!screen) {
        MessageBox::critical(nullptr, QStringLiteral("The screen %1 could not be opened.").arg(target));
        return false;
    }
    screens.show(target);
    if (auto* record = qobject_cast<RecordScreen*>(screen)) {
        QString error;
        if (!record->Load(&error)) {
            MessageBox::critical(screen, error);
            return false;
        }
    }
    if (target != kCompanies)
        screens.hide(kCompanies);
    // Hidden first: a sibling going away is no user closing a screen, so the
    // main menu does not come up in between.
    for (const QString& sibling : unloadOrder(procedure)) {
        if (keep.contains(sibling))
            continue;
        screens.hide(sibling);
        screens.unload(sibling);
    }
    screens.hide(QStringLiteral("FormMenu"));
    return true;
}

bool ModuleButtons::leavingScreensStore(const QString& procedure, const QStringList& keep)
{
    // Every screen the move unloads stores its edits before anything moves:
    // one that cannot stays where it is, with its edit and the reason, and
    // the move does not happen.
    ScreenRegistry& screens = ScreenRegistry::instance();
    for (const QString& sibling : unloadOrder(procedure)) {
        QWidget* leaving = keep.contains(sibling) ? nullptr : screens.loaded(sibling);
        if (!leaving)
            continue;
        QString error;
        if (!ScreenRegistry::storeEdits(leaving, &error)) {
            if (error.isEmpty())
                return false;
            if (leaving->isVisible())
                leaving->activateWindow();
            MessageBox::critical(leaving, error);
            return false;
        }
    }
    return true;
}

void ModuleButtons::registerProcedures()
{
    for (const Procedure& p : kProcedures) {
        const QString name = QString::fromLatin1(p.name);
        ScreenRegistry::instance().registerAction(name, [name] { show(name); });
    }
}

} // namespace tavrel
