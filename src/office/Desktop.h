#pragma once

#include "MailItem.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace tavrel {

// Everything Tavrel hands to the desktop (web pages, files, folders, a mail
// to compose) goes through one interface, so tests can see what would have
// been opened without starting a browser or a mail client.
class DesktopHandOff
{
public:
    virtual ~DesktopHandOff() = default;
    virtual bool open(const QUrl& url) = 0;
    virtual bool composeMail(const MailItem& mail) = 0;
};

// The real hand-off: the desktop's default applications (xdg-open, xdg-email).
class SystemDesktop : public DesktopHandOff
{
public:
    bool open(const QUrl& url) override;
    bool composeMail(const MailItem& mail) override;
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
    bool composeMail(const MailItem& mail) override
    {
        mails.append(mail);
        return true;
    }
    QList<QUrl> opened;
    QList<MailItem> mails;
};

class Desktop
{
public:
    static bool openUrl(const QUrl& url);
    static bool openFile(const QString& path);
    static bool openFolder(const QString& path);
    static bool composeMail(const MailItem& mail);

    // Replaces the hand-off (tests); nullptr restores the system one.
    static void setHandOff(DesktopHandOff* handOff);
};

} // namespace tavrel
