#include "office/Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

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

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// What the exit codes of xdg-utils mean.
QString exitMeaning(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("it did not accept what it was given");
    case 2:
        return QStringLiteral("the file does not exist");
    case 3:
        return QStringLiteral("no application is set up for it on this desktop");
    case 4:
        return QStringLiteral("the application failed");
    case 5:
        return QStringLiteral("permission was denied");
    default:
        return QStringLiteral("it ended with exit code %1").arg(code);
    }
}

// Waits up to ms for a file to appear, keeping the screens painted; user input
// waits meanwhile so that nothing is started twice.
bool waitForFile(const QString& path, int ms)
{
    if (QFile::exists(path))
        return true;
    if (!QCoreApplication::instance()) {
        for (int waited = 0; waited < ms && !QFile::exists(path); waited += 20)
            QThread::msleep(20);
        return QFile::exists(path);
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, &path] {
        if (QFile::exists(path))
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return QFile::exists(path);
}

// Starts one of the xdg-utils helpers on its own (it outlives Tavrel if need
// be) and watches it for the first seconds: an early failure is returned with
// the helper's own message. A small shell records the exit status, since a
// detached process cannot be waited for.
bool handOff(const QString& program, const QStringList& arguments, const QString& what, QString* error)
{
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
        setError(error, QStringLiteral("%1: %2 is not installed. Install the package xdg-utils so that Tavrel can "
                                       "hand files, web pages and mail to the desktop.")
                            .arg(what, program));
        return false;
    }
    QTemporaryDir watch;
    if (!watch.isValid()) {
        setError(error, QStringLiteral("%1: no temporary folder can be made (%2).").arg(what, watch.errorString()));
        return false;
    }
    const QString status = watch.filePath(QStringLiteral("status"));
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments(QStringList{QStringLiteral("-c"),
                                     QStringLiteral("status=$1; shift; \"$@\"; echo $? > \"$status.part\" && "
                                                    "mv -f \"$status.part\" \"$status\""),
                                     QStringLiteral("tavrel-hand-off"), status, executable} +
                         arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(watch.filePath(QStringLiteral("stderr")));
    if (!process.startDetached()) {
        setError(error, QStringLiteral("%1: %2 could not be started.").arg(what, program));
        return false;
    }
    if (!waitForFile(status, SystemDesktop::watchMilliseconds))
        return true; // still running, as mail clients started in the foreground do
    QFile statusFile(status);
    const int code = statusFile.open(QIODevice::ReadOnly) ? statusFile.readAll().trimmed().toInt() : -1;
    if (code == 0)
        return true;
    QFile errors(watch.filePath(QStringLiteral("stderr")));
    QString message =
        errors.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(errors.read(4096)).trimmed() : QString();
    if (message.size() > 300)
        message = message.left(300) + QStringLiteral("...");
    setError(error,
             message.isEmpty()
                 ? QStringLiteral("%1: %2 reports that %3.").arg(what, program, exitMeaning(code))
                 : QStringLiteral("%1: %2 reports that %3 (%4).").arg(what, program, exitMeaning(code), message));
    return false;
}

QByteArray mailtoText(const QString& text)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return QUrl::toPercentEncoding(normalised);
}

// Subject and body travel already encoded in a mailto: URL: xdg-email would
// pass them through the shell's echo, which turns backslashes in the text
// into line breaks and tabs and cuts the text at "\c".
QByteArray subjectAndBody(const MailItem& mail)
{
    QByteArray query;
    if (!mail.subject.isEmpty())
        query += "subject=" + mailtoText(mail.subject);
    if (!mail.body.isEmpty())
        query += (query.isEmpty() ? "" : "&") + QByteArray("body=") + mailtoText(mail.body);
    return query;
}

QStringList recipients(const QStringList& list)
{
    QStringList out;
    for (const QString& a : list)
        if (!a.trimmed().isEmpty())
            out << a.trimmed();
    return out;
}

} // namespace

bool SystemDesktop::open(const QUrl& url, QString* error)
{
    const QString shown = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toDisplayString();
    const QString argument = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    return handOff(QStringLiteral("xdg-open"), {argument}, QStringLiteral("%1 could not be opened").arg(shown), error);
}

QByteArray SystemDesktop::mailtoUrl(const MailItem& mail)
{
    QByteArray url = "mailto:?" + subjectAndBody(mail);
    const QList<QPair<const char*, const QStringList*>> kinds = {
        {"to", &mail.to}, {"cc", &mail.cc}, {"bcc", &mail.bcc}};
    for (const auto& [key, list] : kinds)
        for (const QString& a : recipients(*list))
            url += (url.endsWith('?') ? "" : "&") + QByteArray(key) + '=' +
                   QByteArray(a.toUtf8()).toPercentEncoding("@.-\\/", "_~");
    return url;
}

bool SystemDesktop::composeMail(const MailItem& mail, QString* error)
{
    if (!mail.checkAddresses(error))
        return false;
    // The mail client receives the whole message as one URL argument.
    const qsizetype length = mailtoUrl(mail).size() + 1;
    if (length > argumentLimit) {
        setError(error, QStringLiteral("The message is too long to hand to the mail client: it needs %L1 KiB in one "
                                       "command argument, and at most %L2 KiB fit.")
                            .arg((length + 1023) / 1024)
                            .arg(argumentLimit / 1024));
        return false;
    }
    // Each value is one argument of its own: nothing in it is read by a shell.
    QStringList arguments{QStringLiteral("--utf8")};
    for (const QString& a : recipients(mail.to))
        arguments << QStringLiteral("--to") << a;
    for (const QString& a : recipients(mail.cc))
        arguments << QStringLiteral("--cc") << a;
    for (const QString& a : recipients(mail.bcc))
        arguments << QStringLiteral("--bcc") << a;
    const QByteArray query = subjectAndBody(mail);
    if (!query.isEmpty())
        arguments << QString::fromLatin1("mailto:?" + query);
    return handOff(QStringLiteral("xdg-email"), arguments, QStringLiteral("The mail client could not be started"),
                   error);
}

bool Desktop::openUrl(const QUrl& url, QString* error)
{
    return current().open(url, error);
}

bool Desktop::openFile(const QString& path, QString* error)
{
    return openUrl(QUrl::fromLocalFile(path), error);
}

bool Desktop::openFolder(const QString& path, QString* error)
{
    return openUrl(QUrl::fromLocalFile(path), error);
}

bool Desktop::composeMail(const MailItem& mail, QString* error)
{
    return current().composeMail(mail, error);
}

void Desktop::setHandOff(DesktopHandOff* handOff)
{
    replacement() = handOff;
}

DesktopHandOff* Desktop::handOff()
{
    return replacement();
}

} // namespace tavrel
