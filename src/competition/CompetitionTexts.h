#pragma once

#include <QString>

namespace tavrel {

// What the competition screens say to the user.
class CompetitionTexts
{
public:
    static QString productsCaption() { return QStringLiteral("Competition"); }
    static QString activityCaption(const QString& company);
    static QString searchPrompt() { return QStringLiteral("Search For..."); }
    static QString deleteQuestion(const QString& product);
    static QString importChoice(const QString& workbookPath);
    // The refused import: what usually causes it, with the workbook's own
    // format named, and the reason found on a line of its own.
    static QString importFailed(const QString& workbookPath, const QString& reason);
    static QString imported(const QString& workbookPath);
    // The rows were stored, but the workbook still holds them.
    static QString importedNotEmptied(const QString& workbookPath, const QString& reason);
    static QString workbookOpenElsewhere(const QString& workbookPath);
    static QString enterNumber() { return QStringLiteral("Please enter a number"); }
    static QString currencyPrompt() { return QStringLiteral("Currency"); }
};

} // namespace tavrel
