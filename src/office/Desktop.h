#pragma once

#include "office/MailItem.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace tavrel {

// Everything Tavrel hands to the desktop (web pages, files, folders, a mail
// to compose) goes through one interface, so tests can see what would have
// been opened without starting a browser or a mail client. A hand-off that
// fails says why in *error (when given), in words a user can act on.
class DesktopHandOff
{
public:
    virtual ~DesktopHandOff() = default;
    [[nodiscard]] virtual bool open(const QUrl& url, QString* error = nullptr) = 0;
    [[nodiscard]] virtual bool composeMail(const MailItem& mail, QString* error = nullptr) = 0;
};

// The real hand-off: the desktop's default applications through xdg-open and
// xdg-email. A helper that cannot start fails at once; one that fails within
// its first seconds (no application for the kind of file, a refused
// argument) is reported with its message through the late-failure report,
// without holding up the program meanwhile; one still running after that is
// left to run on its own.
class SystemDesktop : public DesktopHandOff
{
public:
    [[nodiscard]] bool open(const QUrl& url, QString* error = nullptr) override;
    [[nodiscard]] bool composeMail(const MailItem& mail, QString* error = nullptr) override;

    // The mailto: URL the mail client receives, and its length once xdg-email
    // has encoded the addresses: one command argument holds at most
    // argumentLimit bytes.
    static QByteArray mailtoUrl(const MailItem& mail);
    static constexpr qsizetype argumentLimit = 128 * 1024;

    // How long a started helper is watched for an early failure.
    static constexpr int watchMilliseconds = 3000;

    // Where a helper's failure after its start goes (the shell shows it in a
    // message box); called on the user-interface thread.
    using LateFailure = std::function<void(const QString& error)>;
    static void setLateFailureReport(LateFailure report);
};

// The test form: remembers what would have been opened. With failure set,
// every hand-off fails with that text (and is not recorded).
class RecordingDesktop : public DesktopHandOff
{
public:
    [[nodiscard]] bool open(const QUrl& url, QString* error = nullptr) override
    {
        if (refuse(error))
            return false;
        opened.append(url);
        return true;
    }
    [[nodiscard]] bool composeMail(const MailItem& mail, QString* error = nullptr) override
    {
        if (refuse(error))
            return false;
        mails.append(mail);
        return true;
    }
    QList<QUrl> opened;
    QList<MailItem> mails;
    QString failure;

private:
    [[nodiscard]] bool refuse(QString* error) const
    {
        if (failure.isEmpty())
            return false;
        if (error)
            *error = failure;
        return true;
    }
};

class Desktop
{
public:
    [[nodiscard]] static bool openUrl(const QUrl& url, QString* error = nullptr);
    [[nodiscard]] static bool openFile(const QString& path, QString* error = nullptr);
    [[nodiscard]] static bool openFolder(const QString& path, QString* error = nullptr);
    [[nodiscard]] static bool composeMail(const MailItem& mail, QString* error = nullptr);

    // Replaces the hand-off (tests); nullptr restores the system one. Tests
    // use ScopedDesktopHandOff instead.
    static void setHandOff(DesktopHandOff* handOff);
    // The replacement in force; nullptr while the system hand-off is used.
    static DesktopHandOff* handOff();
};

// Installs a hand-off for the lifetime of the guard and puts the previous
// one back, so a failed test never leaves its recorder installed.
class ScopedDesktopHandOff
{
public:
    explicit ScopedDesktopHandOff(DesktopHandOff* handOff) : m_previous(Desktop::handOff())
    {
        Desktop::setHandOff(handOff);
    }
    ~ScopedDesktopHandOff() { Desktop::setHandOff(m_previous); }
    ScopedDesktopHandOff(const ScopedDesktopHandOff&) = delete;
    ScopedDesktopHandOff& operator=(const ScopedDesktopHandOff&) = delete;

private:
    DesktopHandOff* m_previous;
};

} // namespace tavrel
