#pragma once

#include <QString>

namespace tavrel {

// Who an activity is for: the current contact and the company it works at.
struct ContactParty
{
    QString first;
    QString last;
    QString cellphone;
    QString directTelephone;
    QString company;
    QString street;
    QString street2;
    QString city;
};

// The sentences, captions and calendar subjects of the contact screen, built
// from the current contact and its company.
namespace ContactTexts {

// First name, one blank, last name; "John " for a contact without a last
// name, as the contact list shows it.
QString fullName(const QString& first, const QString& last);
// "Anna Smith was Entered on 2 May 2024", as the clock shows it.
QString entered(const QString& first, const QString& last, const QString& enteredOn);
// "Anna Smith was entered on ...", the first text of a new contact.
QString enteredNew(const QString& first, const QString& last, const QString& enteredOn);
// "Contacts - Acme Ltd"; "Contacts" when there is no company.
QString caption(const QString& companyName);
QString deleteQuestion(const QString& first, const QString& last);
QString noEMailAddress(const QString& first, const QString& last);

// The subject of a task: name, company, street and city, direct line and
// cellphone, each once and with single blanks between them.
QString taskSubject(const ContactParty& party);
// The same with the second line of the street address after the first.
QString appointmentSubject(const ContactParty& party);

QString noCompany();
QString noRecordsToChooseFrom();
QString noContactsToDelete();

} // namespace ContactTexts

} // namespace tavrel
