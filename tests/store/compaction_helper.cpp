// Compacts a database as the maintenance screen does, so that a test can
// kill it at a named point.
#include "store/DatabaseCompaction.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4)
        return 2;
    const auto method = args.at(3) == QLatin1String("rewrite") ? tavrel::DatabaseCompaction::Method::Rewrite
                                                               : tavrel::DatabaseCompaction::Method::Automatic;
    QString error;
    if (!tavrel::DatabaseCompaction::compact(args.at(1), args.at(2), method, nullptr, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
