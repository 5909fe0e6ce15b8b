#include "store/HomeFiles.h"

#include "store/AtomicFile.h"
#include "store/HomeFolder.h"

#include <QCoreApplication>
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
    const QString programFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return chooseDataFolder(qEnvironmentVariable("TAVREL_DATA_DIR"), programFolder, QStringLiteral(TAVREL_DATA_DIR));
}

QString HomeFiles::chooseDataFolder(const QString& fromEnvironment, const QString& programFolder,
                                    const QString& buildFolder)
{
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // An installed program keeps its data in <prefix>/share/tavrel beside
    // <prefix>/bin; a program run from the build folder has no such folder
    // and falls through to the one it was built with.
    if (!programFolder.isEmpty()) {
        const QString installed = QDir::cleanPath(programFolder + QStringLiteral("/../share/tavrel"));
        if (QFileInfo(installed).isDir())
            return installed;
    }
    return buildFolder;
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
