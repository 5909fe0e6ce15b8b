#include "store/HomeFiles.h"

#include "store/AtomicFile.h"
#include "store/HomeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavrel {

namespace {
// Files the user may edit (the letterhead, the workbooks) are never replaced.
bool replacedWhenNewer(const QString& name)
{
    return name == QLatin1String("Help.pdf");
}
} // namespace

QString HomeFiles::dataFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("TAVREL_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStringLiteral(TAVREL_DATA_DIR);
}

QString HomeFiles::deliveredFile(const QString& name)
{
    return QDir(dataFolder()).filePath(name);
}

QStringList HomeFiles::deliveredNames()
{
    return {QStringLiteral("Help.pdf"), QStringLiteral("Letterhead.docx"), QStringLiteral("Competition.xlsx"),
            QStringLiteral("Prices.xlsx"), QStringLiteral("BCTelephone.xlsx")};
}

bool HomeFiles::deliver(QString* error, QStringList* missing)
{
    for (const QString& name : deliveredNames()) {
        const QFileInfo source(deliveredFile(name));
        const QFileInfo target(HomeFolder::filePath(name));
        if (!source.isFile()) {
            if (missing)
                *missing << name;
            continue;
        }
        if (target.exists() && !(replacedWhenNewer(name) && source.lastModified() > target.lastModified()))
            continue;
        QString reason;
        if (!AtomicFile::copy(source.absoluteFilePath(), target.absoluteFilePath(), &reason)) {
            *error = QStringLiteral("%1 could not be copied into %2. %3").arg(name, HomeFolder::current(), reason);
            return false;
        }
    }
    return true;
}

} // namespace tavrel
