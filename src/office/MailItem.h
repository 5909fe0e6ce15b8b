#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tavrel {

// A message for the user's mail client. Tavrel never sends it: the mail client
// opens it for the user to send, and a copy is kept in Mail/Outbox.
struct MailItem
{
    QStringList to, cc, bcc;
    QString subject;
    QString body; // plain text
    // Where compose() kept a copy of the message, so that a mail client that
    // fails later can say where it is.
    QString keptCopy;

    // The RFC 5322 message (UTF-8), marked as not sent yet.
    QByteArray toEml(const QDateTime& date) const;

    // Every address given has an @; otherwise false and a text naming the
    // first one that has none.
    bool checkAddresses(QString* error) const;

    // Writes the copy into Mail/Outbox of the home folder and hands the
    // message to the desktop's mail client. The copy's path in *savedPath.
    // Addresses without an @ are refused before anything is written; when
    // the hand-off fails, the copy stays and the error names it.
    bool compose(QString* error, QString* savedPath = nullptr) const;
};

} // namespace tavrel
