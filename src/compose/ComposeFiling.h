#pragma once

#include "compose/ComposeRequest.h"

#include <QDate>
#include <QString>

namespace tavrel {

class Database;

// Files a finished text with its company: letters, telefaxes and e-mails as
// a correspondence row (TABLE09), call reports as a call-report row
// (TABLE08). The row is written at once; the list screens show it when they
// are next shown.
class ComposeFiling
{
public:
    struct Item
    {
        ComposeRequest::Kind kind = ComposeRequest::Kind::Letter;
        qint64 companyKey = 0;
        QString companyName;
        QString salesPerson;
        QDate date;
        QString memo; // as stored: rich text, or the e-mail's heading and body
    };

    static bool file(Database* shared, const Item& item, QString* error);

    // An e-mail as filed: the address heading, then the body.
    static QString eMailMemo(const QString& to, const QString& cc, const QString& bcc, const QString& subject,
                             const QDate& date, const QString& body);
};

} // namespace tavrel
