/*
 * Builds an unsent message as text and hands it to the mail client. toEml writes the headers,
 * encoding non-ASCII text through headerText and mailbox, and a base64 UTF-8 body. compose checks
 * the addresses, keeps that text as a .eml file in Mail/Outbox, and only then calls
 * Desktop::composeMail with keptCopy set, so a failed hand-off can point the user to the copy.
 */
#include "office/MailItem.h"

#include "office/Desktop.h"
#include "store/AtomicFile.h"
#include "store/Clock.h"
#include "store/HomeFolder.h"

#include <QDir>
#include <QLocale>
#include <QUuid>

namespace tavrel {

namespace {

bool isAscii(const QString& text);

// A header text that is not plain ASCII travels as RFC 2047 encoded words,
// each at most 64 characters long and never splitting a character.
QByteArray headerText(const QString& text)
{
    if (isAscii(text))
        return text.toLatin1();
    QByteArrayList words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair moves as one step, so its four UTF-8 bytes stay in one word; twenty
        // two-byte letters give a first word of 19 letters (38 bytes) and a second of one.
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray next = text.mid(i, step).toUtf8();
        // 39 bytes make 52 characters of base64, 64 with the markers: a
        // line stays within 78 characters after the longest header name.
        if (chunk.size() + next.size() > 39) {
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += next;
        i += step;
    }
    words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
    // Words are joined by CRLF and a space, a folded header line; an empty text is ASCII and comes
    // back empty.
    return words.join("\r\n ");
}

// Printable ASCII only: a tab or a newline fails too, so such text travels as encoded words rather
// than raw.
bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() >= 127)
            return false;
    return true;
}

// One mailbox as mail readers parse it: only the display name is encoded
// (RFC 2047), or quoted when it holds specials; the address itself stays
// as it is, an internationalised one as UTF-8 (RFC 6532), since an encoded
// word is never an address.
QByteArray mailbox(const QString& entry)
{
    QString name;
    QString address = entry;
    const qsizetype open = entry.lastIndexOf(QLatin1Char('<'));
    if (open >= 0 && entry.endsWith(QLatin1Char('>'))) {
        name = entry.left(open).trimmed();
        address = entry.mid(open + 1, entry.size() - open - 2).trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'))) {
            // A quoted name as typed: its quoted pairs (\" and \\) stand for the character.
            const QString quoted = name.mid(1, name.size() - 2);
            name.clear();
            for (qsizetype i = 0; i < quoted.size(); ++i) {
                if (quoted.at(i) == QLatin1Char('\\') && i + 1 < quoted.size())
                    ++i;
                name += quoted.at(i);
            }
        }
    }
    if (name.isEmpty())
        return address.toUtf8();
    QByteArray shownName;
    if (!isAscii(name)) {
        shownName = headerText(name);
    } else {
        // The period is special, so the name J. Doe is written back in double quotes.
        static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
        bool plain = true;
        for (QChar c : name)
            plain = plain && !specials.contains(c);
        if (plain) {
            shownName = name.toLatin1();
        } else {
            QString quoted = name;
            // Backslashes are doubled before quotes are escaped; the other order would double the
            // backslash added for each quote.
            quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
            shownName = '"' + quoted.toLatin1() + '"';
        }
    }
    return shownName + " <" + address.toUtf8() + ">";
}

// Blank entries are skipped and the rest trimmed, so a list of blanks gives an empty value, which
// toEml treats as no header.
QByteArray addresses(const QStringList& list)
{
    QByteArrayList parts;
    for (const QString& a : list)
        if (!a.trimmed().isEmpty())
            parts << mailbox(a.trimmed());
    // One mailbox a line keeps every header line short.
    return parts.join(",\r\n ");
}

} // namespace

QByteArray MailItem::toEml(const QDateTime& date) const
{
    QByteArray out;
    // Converting to the date's own offset fixes it, so the time shown and the zone suffix below
    // agree.
    const QDateTime stamped = date.toOffsetFromUtc(date.offsetFromUtc());
    out += "Date: " + QLocale::c().toString(stamped, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() + " " +
           [&] {
               // Minutes east of UTC: -18000 seconds is -300 minutes, written -0500; 5400 seconds
               // is written +0130.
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
    // CRLF becomes LF first so existing pairs are not doubled when every LF becomes CRLF; a lone
    // CR stays as it is.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray encoded = normalised.toUtf8().toBase64();
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

bool MailItem::checkAddresses(QString* error) const
{
    // Checks only that each non-blank entry holds an "@"; the first that fails is named and the
    // rest are not looked at.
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
    // The second-exact time plus eight characters of a fresh UUID keep two messages of the same
    // second apart; the Date header uses the same time.
    const QString path = QDir(folder).filePath(
        QStringLiteral("%1 %2.eml")
            .arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss")), QUuid::createUuid().toString(QUuid::Id128).left(8)));
    QString reason;
    if (!AtomicFile::write(path, toEml(now), &reason)) {
        *error =
            QStringLiteral("The message could not be kept in %1: %2").arg(QDir::toNativeSeparators(folder), reason);
        return false;
    }
    // Reported as soon as the copy is kept, even if the hand-off below fails.
    if (savedPath)
        *savedPath = path;
    MailItem handed = *this;
    handed.keptCopy = path;
    if (!Desktop::composeMail(handed, &reason)) {
        const QString shown = QDir::toNativeSeparators(path);
        // The system hand-off already names the copy through keptCopy; the note is added only when
        // the reason lacks the path, so it is not said twice.
        if (reason.contains(shown))
            *error = reason;
        else
            *error =
                QStringLiteral("%1 A copy of the message is kept in %2; it can be opened in the mail client.")
                    .arg(reason.isEmpty() ? QStringLiteral("The mail client could not be started.") : reason, shown);
        return false;
    }
    return true;
}

} // namespace tavrel
