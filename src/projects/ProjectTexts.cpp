/*
 * Holds the user-facing texts of the project screens, some built from a company or project name.
 * Two checks on entered text also live here: whether a probability is acceptable, and flattening
 * an action step to one line.
 */
#include "projects/ProjectTexts.h"

#include <QLocale>

namespace tavrel::ProjectTexts {

QString caption(const QString& companyName)
{
    // An empty name gives "Projects"; company X gives "Projects - X".
    return companyName.isEmpty() ? QStringLiteral("Projects") : QStringLiteral("Projects - ") + companyName;
}

QString entered(const QString& date)
{
    return QStringLiteral("Entered on ") + date;
}

QString active()
{
    return QStringLiteral("Active Project");
}

QString cancelled()
{
    return QStringLiteral("Cancelled Project");
}

QString completed()
{
    return QStringLiteral("Completed Project");
}

QString followUp(const QString& companyName, const QString& projectName)
{
    return companyName + QStringLiteral(": Follow up on ") + projectName + QLatin1Char('.');
}

QString followUpAll(const QString& companyName)
{
    return companyName + QStringLiteral(": Follow up on all projects.");
}

QString followUpAllCaption(const QString& companyName)
{
    return QStringLiteral("Follow up all projects for ") + companyName;
}

bool isProbability(const QString& text)
{
    // Empty text passes, so a probability may be left blank.
    if (text.isEmpty())
        return true;
    bool ok = false;
    // The same digits in every locale: "50.5" is fifty and a half.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && value >= 0 && value <= 100;
}

QString oneLine(const QString& text)
{
    QString line = text;
    // "\r\n" is replaced first, so "a\r\nb" becomes "a b" rather than "a  b".
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // The Unicode paragraph and line separators also become blanks.
    line.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    line.replace(QChar::LineSeparator, QLatin1Char(' '));
    return line;
}

QString selectProjectFirst()
{
    return QStringLiteral("You must select your Project before adding Action Steps.");
}

QString noProjectsToDelete()
{
    return QStringLiteral("There are no projects to delete");
}

QString deleteQuestion()
{
    return QStringLiteral("Are you sure you want to delete this project?");
}

QString probabilityRefused()
{
    return QStringLiteral("You must enter a numerical value between 1 and 100");
}

QString noIndustryGroup()
{
    return QStringLiteral("You must enter an 'Industry Group' in Mastertables");
}

QString noRecordsToChooseFrom()
{
    return QStringLiteral("There are no records to choose from");
}

QString followUpSaved()
{
    return QStringLiteral("Your Follow-Up has been saved in MS-Outlook");
}

QString selectDate()
{
    return QStringLiteral("Select a date.");
}

QString selectFollowUpDate()
{
    return QStringLiteral("Select a follow-up date.");
}

} // namespace tavrel::ProjectTexts
