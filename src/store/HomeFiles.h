#pragma once

#include <QString>
#include <QStringList>

namespace tavrel {

// Files that come with the program (the user manual, the letterhead, the
// blank workbooks) are delivered from the program's data folder into the
// home folder.
class HomeFiles
{
public:
    // $TAVREL_DATA_DIR, else ../share/tavrel beside the running program (an
    // installed program), else the data folder the program was built with.
    static QString dataFolder();
    // The same choice on given places: the environment's value, the running
    // program's folder (empty when there is no application object) and the
    // build's data folder.
    static QString chooseDataFolder(const QString& fromEnvironment, const QString& programFolder,
                                    const QString& buildFolder);
    static QString deliveredFile(const QString& name);

    // Copies every delivered file that the home folder lacks; the manual is
    // also replaced by a newer one, files users edit never are. Files missing
    // from the data folder are listed in *missing and skipped.
    [[nodiscard]] static bool deliver(QString* error, QStringList* missing = nullptr);

    static QStringList deliveredNames();
};

} // namespace tavrel
