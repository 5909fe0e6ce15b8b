/*
 * Builds the contact screen's sentences, captions and calendar subjects by plain concatenation.
 * Names are joined exactly as given, so empty or untrimmed names pass through. Only the two
 * subjects drop empty parts.
 */
#include "contacts/ContactTexts.h"

#include <QStringList>

namespace tavrel::ContactTexts {

namespace {

// Parts a contact or company leaves empty are left out, so the subject never
// has runs of blanks.
QString joined(const QStringList& parts)
{
    // Each part is trimmed before use; for example " Anna", "" and "Acme " give "Anna Acme".
    QStringList present;
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            present << part.trimmed();
    return present.join(QLatin1Char(' '));
}

} // namespace

QString fullName(const QString& first, const QString& last)
{
    return first + QLatin1Char(' ') + last;
}

QString entered(const QString& first, const QString& last, const QString& enteredOn)
{
    // This differs from enteredNew only in the capital E of "Entered".
    return fullName(first, last) + QStringLiteral(" was Entered on ") + enteredOn;
}

QString enteredNew(const QString& first, const QString& last, const QString& enteredOn)
{
    return fullName(first, last) + QStringLiteral(" was entered on ") + enteredOn;
}

QString caption(const QString& companyName)
{
    // Only an empty name gives the bare caption; a name made only of blanks still gets the dash.
    return companyName.isEmpty() ? QStringLiteral("Contacts") : QStringLiteral("Contacts - ") + companyName;
}

QString deleteQuestion(const QString& first, const QString& last)
{
    return QStringLiteral("Are you sure you want to delete ") + fullName(first, last) + QLatin1Char('?');
}

QString noEMailAddress(const QString& first, const QString& last)
{
    return fullName(first, last) + QStringLiteral(" does not have an e-mail address.");
}

QString taskSubject(const ContactParty& p)
{
    // The task subject leaves out the second street line; both subjects put the direct line before
    // the cellphone.
    return joined({p.first, p.last, p.company, p.street, p.city, p.directTelephone, p.cellphone});
}

QString appointmentSubject(const ContactParty& p)
{
    return joined({p.first, p.last, p.company, p.street, p.street2, p.city, p.directTelephone, p.cellphone});
}

QString noCompany()
{
    return QStringLiteral("There is no company yet. Enter a company on the company screen first.");
}

QString noRecordsToChooseFrom()
{
    return QStringLiteral("There are no records to choose from");
}

QString noContactsToDelete()
{
    return QStringLiteral("There are no contacts to delete");
}

} // namespace tavrel::ContactTexts
