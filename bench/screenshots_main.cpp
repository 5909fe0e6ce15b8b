// tavrel-screenshots: pictures of the screens on generated data, for review
// (not a test: it asserts nothing). Runs on the offscreen platform unless
// another is set.
#include "DataGenerator.h"
#include "companies/CompaniesModule.h"
#include "companies/FormCompanies.h"
#include "shell/ScreenRegistry.h"
#include "shell/StartUp.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

using namespace tavrel;

namespace {

// Pending events are processed first, so the screen has laid itself out and painted before it is
// grabbed. The path is printed only after the PNG is saved, and false is returned if saving fails.
bool save(QWidget* screen, const QString& folder, const QString& name)
{
    QCoreApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!screen->grab().save(path))
        return false;
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    // The offscreen platform is set only when none is already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Exactly one argument after the program name, the output folder, which is created if missing.
    if (args.size() != 2) {
        std::fprintf(stderr, "Usage: tavrel-screenshots FOLDER\n");
        return 2;
    }
    const QString folder = args.at(1);
    QDir().mkpath(folder);

    QTemporaryDir home;
    QString error;
    DataGenerator::Counts counts;
    if (!DataGenerator::fill({home.path(), 60, 3}, &counts, &error)) {
        std::fprintf(stderr, "tavrel-screenshots: %s\n", qPrintable(error));
        return 1;
    }
    // The current home is set before any screen runs, so the screens open the generated data.
    HomeFolder::setCurrent(home.path());
    StartUp::registerShellScreens();
    registerCompanyScreens();
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.run(QStringLiteral("OpenCompanies"));
    auto* companies = screens.screenAs<FormCompanies>(QStringLiteral("FormCompanies"));
    // Without a ready companies screen, exit with 1 and save no pictures.
    if (!companies || !companies->isReady())
        return 1;
    companies->refreshDerived();
    bool ok = save(companies, folder, QStringLiteral("companies-locked"));
    companies->setEditing(true);
    // save comes first in the expression, so the editing picture is still taken when the locked
    // one failed.
    ok = save(companies, folder, QStringLiteral("companies-editing")) && ok;
    companies->setEditing(false);
    screens.unloadAll();
    // Deferred deletes of the unloaded screens are run here, so the widgets are gone before the
    // databases close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Databases::closeAll();
    return ok ? 0 : 1;
}
