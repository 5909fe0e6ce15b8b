#include "shell/ModuleButtons.h"

#include "shell/MessageBox.h"
#include "shell/Pointer.h"
#include "shell/RecordScreen.h"
#include "shell/ScreenRegistry.h"

namespace tavrel {

namespace {

struct Procedure
{
    const char* name;
    const char* screen;
    const char* title; // what the user knows the screen by
};

const Procedure kProcedures[] = {
    {"ShowCompanies", "FormCompanies", "Companies"},
    {"ShowContacts", "FormContacts", "Contacts"},
    {"ShowActivities", "FormActivities", "Activities"},
    {"ShowProjects", "FormProjects", "Projects"},
    {"ShowCompetitors", "FormCompetitors", "Competition"},
    {"ShowAttachments", "FormAttachments", "Attachments"},
    {"ShowSales", "FormSalesFigures", "Sales"},
    {"ShowCallReports", "FormCallReports", "Reports"},
    {"ShowOutlook", "FormOutlook", "MS-Outlook"},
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

QString ModuleButtons::notAvailable(const QString& what)
{
    return QStringLiteral("%1 is not available in this version of Tavrel.").arg(what);
}

QString ModuleButtons::titleOf(const QString& procedure)
{
    for (const Procedure& p : kProcedures)
        if (procedure == QLatin1String(p.name))
            return QString::fromLatin1(p.title);
    return {};
}

bool ModuleButtons::isAvailable(const QString& procedure)
{
    const QString target = screenOf(procedure);
    return !target.isEmpty() && ScreenRegistry::instance().isRegistered(target);
}

bool ModuleButtons::show(const QString& procedure, const QStringList& keep)
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    const QString target = screenOf(procedure);
    if (target.isEmpty() || !screens.isRegistered(target))
        return false;
    BusyPointer busy;
    // The company screen stays loaded behind the others, but what is
    // half-typed on it is checked while the user can still see it.
    auto* companies = qobject_cast<RecordScreen*>(screens.loaded(kCompanies));
    if (target != kCompanies && companies && companies->isVisible() && !companies->commitEdits())
        return false;
    if (!leavingScreensStore(procedure, keep))
        return false;
    // The key of the screen already shown only brings it forward: reading
    // its rows again would lose the user's place and search.
    const bool alreadyShown = screens.isVisible(target);
    QWidget* screen = screens.screen(target);
    if (!screen) {
        MessageBox::critical(nullptr, QStringLiteral("The screen %1 could not be opened.").arg(target));
        return false;
    }
    screens.show(target);
    auto* record = qobject_cast<RecordScreen*>(screen);
    if (record && !alreadyShown) {
        QString error;
        if (!record->Load(&error)) {
            record->loadFailed(error);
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
