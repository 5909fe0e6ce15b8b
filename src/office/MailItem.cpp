#include "MailItem.h"

#include "AtomicFile.h"
#include "Clock.h"
#include "Desktop.h"
#include "HomeFolder.h"

#include <QDir>
#include <QLocale>
#include <QUuid>

namespace tavrel {

namespace {

// A header value that is not plain ASCII travels as an RFC 2047 encoded word.
QByteArray headerText(const QString& text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 32 && c.unicode() < 127;
    if (ascii)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

QByteArray addresses(const QStringList& list)
{
    QStringList parts;
    for (const QString& a : list)
        if (!a.trimmed().isEmpty())
            parts << QString::fromLatin1(headerText(a.trimmed()));
    return parts.join(QStringLiteral(", ")).toLatin1();
}

} // namespace

QByteArray MailItem::toEml(const QDateTime& date) const
{
    QByteArray out;
    const QDateTime stamped = date.toOffsetFromUtc(date.offsetFromUtc());
    out += "Date: " + QLocale::c().toString(stamped, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() + " " +
           [&] {
               const int offset = stamped.offsetFromUtc() / 60;
               return QStringLiteral("%1%2%3")
                   .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                   .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                   .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'))
                   .toLatin1();
           }() +
           "\r\n";
    if (!addresses(to).isEmpty())
        out += "To: " + addresses(to) + "\r\n";
    if (!addresses(cc).isEmpty())
        out += "Cc: " + addresses(cc) + "\r\n";
    if (!addresses(bcc).isEmpty())
        out += "Bcc: " + addresses(bcc) + "\r\n";
    out += "Subject: " + headerText(subject) + "\r\n";
    out += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@tavrel.local>\r\n";
    out += "X-Unsent: 1\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    QString normalised = body;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray encoded = normalised.toUtf8().toBase64();
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

bool MailItem::checkAddresses(QString* error) const
{
    for (const QStringList* list : {&to, &cc, &bcc})
        for (const QString& a : *list)
            if (!a.trimmed().isEmpty() && !a.contains(QLatin1Char('@'))) {
                if (error)
                    *error = QStringLiteral("The address \"%1\" has no @. Correct it before the message is handed "
                                            "to the mail client.")
                                 .arg(a.trimmed());
                return false;
            }
    return true;
}

bool MailItem::compose(QString* error, QString* savedPath) const
{
    if (!checkAddresses(error))
        return false;
    const QString folder = HomeFolder::filePath(QStringLiteral("Mail/Outbox"));
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const QDateTime now = Clock::now();
    const QString path = QDir(folder).filePath(
        QStringLiteral("%1 %2.eml")
            .arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss")), QUuid::createUuid().toString(QUuid::Id128).left(8)));
    QString reason;
    if (!AtomicFile::write(path, toEml(now), &reason)) {
        *error =
            QStringLiteral("The message could not be kept in %1: %2").arg(QDir::toNativeSeparators(folder), reason);
        return false;
    }
    if (savedPath)
        *savedPath = path;
    if (!Desktop::composeMail(*this, &reason)) {
        *error = QStringLiteral("%1 A copy of the message is kept in %2; it can be opened in the mail client.")
                     .arg(reason.isEmpty() ? QStringLiteral("The mail client could not be started.") : reason,
                          QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

} // namespace tavrel
