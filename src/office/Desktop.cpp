#include "office/Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>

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

SystemDesktop::LateFailure& lateFailureReport()
{
    static SystemDesktop::LateFailure report;
    return report;
}

// What a helper that ended badly said, in words a user can act on.
QString failureText(const QString& program, const QString& what, const QString& status, const QString& stderrPath)
{
    QFile statusFile(status);
    const int code = statusFile.open(QIODevice::ReadOnly) ? statusFile.readAll().trimmed().toInt() : -1;
    if (code == 0)
        return {};
    QFile errors(stderrPath);
    QString message =
        errors.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(errors.read(4096)).trimmed() : QString();
    if (message.size() > 300)
        message = message.left(300) + QStringLiteral("...");
    return message.isEmpty()
               ? QStringLiteral("%1: %2 reports that %3.").arg(what, program, exitMeaning(code))
               : QStringLiteral("%1: %2 reports that %3 (%4).").arg(what, program, exitMeaning(code), message);
}

// Watches a started helper for its first seconds without holding up the
// program: its exit status is looked for at each tick of a timer, and a
// failure goes to the late-failure report. Deletes itself when done.
class HandOffWatch : public QObject
{
public:
    HandOffWatch(std::unique_ptr<QTemporaryDir> folder, QString program, QString what, QString note)
        : QObject(QCoreApplication::instance()), m_folder(std::move(folder)), m_program(std::move(program)),
          m_what(std::move(what)), m_note(std::move(note))
    {
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, &HandOffWatch::look);
        m_timer.start(50);
    }

private:
    void look()
    {
        const QString status = m_folder->filePath(QStringLiteral("status"));
        if (QFile::exists(status)) {
            const QString failure =
                failureText(m_program, m_what, status, m_folder->filePath(QStringLiteral("stderr")));
            if (!failure.isEmpty() && lateFailureReport())
                lateFailureReport()(m_note.isEmpty() ? failure : failure + QLatin1Char(' ') + m_note);
        } else if (m_clock.elapsed() < SystemDesktop::watchMilliseconds) {
            return;
        }
        // Ended, or still running after the first seconds (as mail clients
        // started in the foreground do): left to run on its own.
        m_timer.stop();
        deleteLater();
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_program, m_what, m_note;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

// Starts one of the xdg-utils helpers on its own (it outlives Tavrel if need
// be) and watches it for the first seconds: an early failure is returned with
// the helper's own message. A small shell records the exit status, since a
// detached process cannot be waited for.
bool handOff(const QString& program, const QStringList& arguments, const QString& what, QString* error,
             const QString& note = {})
{
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
        setError(error, QStringLiteral("%1: %2 is not installed. Install the package xdg-utils so that Tavrel can "
                                       "hand files, web pages and mail to the desktop.")
                            .arg(what, program));
        return false;
    }
    auto watch = std::make_unique<QTemporaryDir>();
    if (!watch->isValid()) {
        setError(error, QStringLiteral("%1: no temporary folder can be made (%2).").arg(what, watch->errorString()));
        return false;
    }
    const QString status = watch->filePath(QStringLiteral("status"));
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments(QStringList{QStringLiteral("-c"),
                                     QStringLiteral("status=$1; shift; \"$@\"; echo $? > \"$status.part\" && "
                                                    "mv -f \"$status.part\" \"$status\""),
                                     QStringLiteral("tavrel-hand-off"), status, executable} +
                         arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(watch->filePath(QStringLiteral("stderr")));
    if (!process.startDetached()) {
        setError(error, QStringLiteral("%1: %2 could not be started.").arg(what, program));
        return false;
    }
    if (QCoreApplication::instance()) {
        new HandOffWatch(std::move(watch), program, what, note);
        return true;
    }
    // A program without an event loop (the command-line tools) waits here.
    for (int waited = 0; waited < SystemDesktop::watchMilliseconds && !QFile::exists(status); waited += 20)
        QThread::msleep(20);
    if (!QFile::exists(status))
        return true;
    const QString failure = failureText(program, what, status, watch->filePath(QStringLiteral("stderr")));
    if (failure.isEmpty())
        return true;
    setError(error, note.isEmpty() ? failure : failure + QLatin1Char(' ') + note);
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

void SystemDesktop::setLateFailureReport(LateFailure report)
{
    lateFailureReport() = std::move(report);
}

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
    const QString note =
        mail.keptCopy.isEmpty()
            ? QString()
            : QStringLiteral("A copy of the message is kept in %1; it can be opened in the mail client.")
                  .arg(QDir::toNativeSeparators(mail.keptCopy));
    return handOff(QStringLiteral("xdg-email"), arguments, QStringLiteral("The mail client could not be started"),
                   error, note);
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
