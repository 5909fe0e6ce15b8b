#include "Desktop.h"

#include <QDesktopServices>
#include <QProcess>

namespace tavrel {

namespace {
DesktopHandOff*& replacement()
{
    static DesktopHandOff* handOff = nullptr;
    return handOff;
}

DesktopHandOff& current()
{
    static SystemDesktop system;
    return replacement() ? *replacement() : system;
}
} // namespace

bool SystemDesktop::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool SystemDesktop::composeMail(const MailItem& mail)
{
    // Each value is one argument of its own: nothing in it is read by a shell.
    QStringList arguments;
    for (const QString& a : mail.cc)
        arguments << QStringLiteral("--cc") << a;
    for (const QString& a : mail.bcc)
        arguments << QStringLiteral("--bcc") << a;
    if (!mail.subject.isEmpty())
        arguments << QStringLiteral("--subject") << mail.subject;
    if (!mail.body.isEmpty())
        arguments << QStringLiteral("--body") << mail.body;
    arguments << QStringLiteral("--");
    arguments << mail.to;
    return QProcess::startDetached(QStringLiteral("xdg-email"), arguments);
}

bool Desktop::openUrl(const QUrl& url)
{
    return current().open(url);
}

bool Desktop::openFile(const QString& path)
{
    return openUrl(QUrl::fromLocalFile(path));
}

bool Desktop::openFolder(const QString& path)
{
    return openUrl(QUrl::fromLocalFile(path));
}

bool Desktop::composeMail(const MailItem& mail)
{
    return current().composeMail(mail);
}

void Desktop::setHandOff(DesktopHandOff* handOff)
{
    replacement() = handOff;
}

} // namespace tavrel
