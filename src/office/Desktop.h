#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace tavrel {

// Everything Tavrel hands to the desktop (web pages, files, folders) goes
// through one interface, so tests can see what would have been opened
// without starting a browser.
class DesktopHandOff
{
public:
    virtual ~DesktopHandOff() = default;
    virtual bool open(const QUrl& url) = 0;
};

// The real hand-off: the desktop's default application for the address.
class SystemDesktop : public DesktopHandOff
{
public:
    bool open(const QUrl& url) override;
};

// The test form: remembers what would have been opened.
class RecordingDesktop : public DesktopHandOff
{
public:
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

class Desktop
{
public:
    static bool openUrl(const QUrl& url);
    static bool openFile(const QString& path);

    // Replaces the hand-off (tests); nullptr restores the system one.
    static void setHandOff(DesktopHandOff* handOff);
};

} // namespace tavrel
