/*
 * Builds the main menu's version and revision labels from a dotted version string.
 */
#include "shell/ProgramInfo.h"

#include <QStringList>

namespace tavrel {

QString ProgramInfo::versionLabel(const QString& version)
{
    return QStringLiteral("Version ") + version.section(QLatin1Char('.'), 0, 0);
}

QString ProgramInfo::revisionLabel(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    const QString minor = parts.value(1, QStringLiteral("0"));
    // A missing or non-numeric minor part counts as 0, so "7" gives no revision and "7.2" gives
    // "Revision 2.0".
    if (minor.toInt() == 0)
        return {};
    return QStringLiteral("Revision %1.%2").arg(minor, parts.value(2, QStringLiteral("0")));
}

} // namespace tavrel
