// Edits a company through a record set and ends the program without moving,
// so the test can see that the edit was stored when the program ended.
#include "store/Database.h"
#include "store/RecordSet.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>

using namespace tavrel;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    Database db;
    if (!db.open(QString::fromLocal8Bit(argv[1])))
        return 3;
    auto* rs = new RecordSet(&db, &app); // still open when the program ends
    rs->setRecordSource("TABLE01");
    if (!rs->refresh() || !rs->setValue("TEXT01", rs->value("TEXT01").toString() + " (stored at exit)"))
        return 4;
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    const int code = app.exec();
    // Leave without destructors: only what was stored as the program ended counts.
    std::_Exit(code);
}
