#pragma once

#include "compose/ComposeRequest.h"

#include <QDate>
#include <QString>

class QTextDocument;

namespace tavrel {

// Whom one merge press writes to: the contact and its company, as the
// all-contacts list shows them.
struct MergeRecipient
{
    QString title;
    QString firstName;
    QString lastName;
    QString eMail;
    QString fax;
    qint64 companyKey = 0;
    QString company;
    QString postalAddress;
    QString postalCity;
    QString postalCode;
};

// What one merge press makes of the template for one recipient: the
// heading of a letter or telefax, the document itself, and the copy filed
// with the recipient's company.
namespace MailMerge {

// Date, an empty line, title and name, company, postal address, city and
// code, an empty line, for a telefax the fax number and an empty line, then
// "Subject: " and the subject and an empty line; one line each.
QString heading(ComposeRequest::Kind kind, const MergeRecipient& to, const QString& subject, const QDate& today);

// The heading, then the template's text with its formatting.
void letterInto(QTextDocument* letter, ComposeRequest::Kind kind, const MergeRecipient& to, const QString& subject,
                const QTextDocument& body, const QDate& today);

// The copy filed with the company: the heading (the address lines of an
// e-mail) and the text, plain.
QString filedLetter(ComposeRequest::Kind kind, const MergeRecipient& to, const QString& subject,
                    const QString& plainBody, const QDate& today);
QString filedEMail(const MergeRecipient& to, const QString& subject, const QString& plainBody, const QDate& today);

} // namespace MailMerge

} // namespace tavrel
