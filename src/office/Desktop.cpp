#include "Desktop.h"

#include <QDesktopServices>

namespace tavrel {

namespace {
DesktopHandOff*& replacement()
{
    static DesktopHandOff* handOff = nullptr;
    return handOff;
}
} // namespace

bool SystemDesktop::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool Desktop::openUrl(const QUrl& url)
{
    static SystemDesktop system;
    DesktopHandOff* handOff = replacement() ? replacement() : &system;
    return handOff->open(url);
}

bool Desktop::openFile(const QString& path)
{
    return openUrl(QUrl::fromLocalFile(path));
}

void Desktop::setHandOff(DesktopHandOff* handOff)
{
    replacement() = handOff;
}

} // namespace tavrel
