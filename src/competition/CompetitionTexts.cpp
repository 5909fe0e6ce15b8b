/*
 * Builds the messages of the competition screens from fixed wording and the values passed in.
 * Workbook paths are shown with the platform's native separators.
 */
#include "competition/CompetitionTexts.h"

#include <QDir>
#include <QFileInfo>

namespace tavrel {

QString CompetitionTexts::activityCaption(const QString& company)
{
    return QStringLiteral("Competition - ") + company;
}

QString CompetitionTexts::deleteQuestion(const QString& product)
{
    return QStringLiteral("Are you sure toy want to delete ") + product + QLatin1Char('?');
}

QString CompetitionTexts::importChoice(const QString& workbookPath)
{
    // The path is converted to native separators, so on Windows it appears with backslashes.
    return QStringLiteral("Do you want to edit or import the spreadsheet ") + QDir::toNativeSeparators(workbookPath) +
           QStringLiteral(" ?");
}

QString CompetitionTexts::importFailed(const QString& workbookPath, const QString& reason)
{
    // The suffix check ignores case: "Comp.XLS" counts as .xls, while .xlsx or any other suffix
    // counts as a workbook.
    const bool xls = QFileInfo(workbookPath).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
    // The multi-argument arg fills %1 with the format and %2 with the reason in one pass, so a
    // reason that contains "%1" is left as it is.
    const QString format =
        xls ? QStringLiteral("MS-Excel 97-2003 (.xls)") : QStringLiteral("MS-Excel Workbook (.xlsx)");
    // The real cause first; the usual causes after it, for the reader who
    // does not recognise it.
    return QStringLiteral("There was an error importing competitor's information.\n%2\n\n"
                          "This error could have been caused by the following:\n\n"
                          "You changed the headers in the MS-Excel spreadsheet.\n"
                          "You did not save the spreadsheet in %1 format.\n"
                          "You moved the speadsheet from its original location.")
        .arg(format, reason);
}

QString CompetitionTexts::imported(const QString& workbookPath)
{
    // Which file was read matters when the home folder holds both an .xlsx
    // and an .xls of that name.
    return QStringLiteral("Competitor's information has been imported successfully.\n"
                          "The information will now be updated and saved.\n"
                          "The rows were read from %1.")
        .arg(QDir::toNativeSeparators(workbookPath));
}

QString CompetitionTexts::importedNotEmptied(const QString& workbookPath, const QString& reason)
{
    return QStringLiteral("Competitor's information has been imported successfully.\n"
                          "The spreadsheet %1 could not be emptied: %2\n"
                          "Delete its rows below the headings before the next import, or they will be imported "
                          "again.")
        .arg(QDir::toNativeSeparators(workbookPath), reason);
}

QString CompetitionTexts::workbookOpenElsewhere(const QString& workbookPath)
{
    return QStringLiteral("The spreadsheet %1 is open in another program.\n"
                          "Save it and close it there first, then import again: otherwise its next save would "
                          "bring the imported rows back.")
        .arg(QDir::toNativeSeparators(workbookPath));
}

} // namespace tavrel
