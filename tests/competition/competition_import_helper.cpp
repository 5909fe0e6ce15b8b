// Runs the competitor product import on a home folder and stops inside its
// transaction once the rows are inserted, so that a test can kill it there.
#include "competition/CompetitorProducts.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

using namespace tavrel;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return 2;
    HomeFolder::setCurrent(args.at(1));
    QString error;
    Database* db = Databases::shared(&error);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    SheetImport products = CompetitorProducts::import(args.at(2));
    const SheetImport::Step followUp = products.followUp;
    products.followUp = [followUp](Database& into, const ImportRows& rows, const SheetImport::Stored& stored,
                                   QString* why) {
        if (followUp && !followUp(into, rows, stored, why))
            return false;
        std::printf("inserted %d\n", stored.inserted);
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
        return true;
    };
    if (!products.run(*db, nullptr, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
