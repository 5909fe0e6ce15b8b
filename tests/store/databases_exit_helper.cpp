// Opens the program's shared connections and ends without closing them, as
// the program does when it is ended from a screen: the end must be clean.
#include "store/BlankDatabase.h"
#include "store/Database.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"

#include <QCoreApplication>

using namespace tavrel;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    HomeFolder::setCurrent(QString::fromLocal8Bit(argv[1]));
    QString error;
    Database* db = Databases::user(&error);
    if (!db || !db->scalar("SELECT count(*) FROM TABLE02").isValid())
        return 3;
    return 0;
}
