#pragma once

#include <QString>

namespace tavrel {

// What an opener hands the composer: the kind of text, whom and which
// company it is for, and how it starts. The company is taken when the
// composer is filled, so the text is filed under the company it was written
// for even when the company screen has moved on meanwhile.
struct ComposeRequest
{
    enum class Kind
    {
        EMail,
        Letter,
        Telefax,
        Report
    };
    Kind kind = Kind::Letter;
    qint64 companyKey = 0;
    QString companyName;
    QString salesPerson; // call reports
    QString firstName, lastName;
    QString to;          // e-mails
    QString openingText; // letters, telefaxes and call reports: plain text

    // "EMAIL", "LETTER", "TELEFAX" or "REPORT".
    static QString method(Kind kind)
    {
        switch (kind) {
        case Kind::EMail:
            return QStringLiteral("EMAIL");
        case Kind::Letter:
            return QStringLiteral("LETTER");
        case Kind::Telefax:
            return QStringLiteral("TELEFAX");
        case Kind::Report:
            return QStringLiteral("REPORT");
        }
        return {};
    }
};

} // namespace tavrel
