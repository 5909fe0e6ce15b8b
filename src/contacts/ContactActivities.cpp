// The work the contact screen starts for its current contact: the dial
// options, a task or an appointment in the desktop's calendar, and the
// e-mail, telefax, letter or call report written in the composer.
#include "contacts/FormContacts.h"
#include "ui_FormContacts.h"

#include "compose/ComposeModule.h"
#include "contacts/CallLogging.h"
#include "contacts/ContactTexts.h"
#include "contacts/DialOptions.h"
#include "shell/CurrentCompany.h"
#include "shell/MessageBox.h"
#include "shell/Pointer.h"
#include "store/Clock.h"
#include "store/DateText.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

namespace tavrel {

void FormContacts::Autodial()
{
    // Passes the current contact's cellphone and direct line to the dial options, which hide the
    // option of any empty number.
    m_dialOptions->show(cellphone(), directTelephone());
}

ContactParty FormContacts::party() const
{
    // Collects the contact and its company's name, both street lines and city for the calendar
    // subjects; empty fields stay empty here and are dropped when a subject is joined.
    return ContactParty{firstName(),
                        lastName(),
                        cellphone(),
                        directTelephone(),
                        companyText(CompanyColumns::Name),
                        companyText(CompanyColumns::StreetAddress),
                        companyText(CompanyColumns::StreetAddress2),
                        companyText(CompanyColumns::City)};
}

void FormContacts::logCall(const QString& number)
{
    // A key of zero means no company is loaded, so there is no contact whose call could be logged.
    if (loadedCompanyKey() == 0)
        return;
    // The logged name is first name, a blank, last name, so a contact without a last name is
    // logged with a trailing blank.
    logTelephoneCall(this, number, firstName() + QLatin1Char(' ') + lastName(), companyText(CompanyColumns::Name));
}

void FormContacts::showLoading(bool loading)
{
    m_ui->ImageOutlook->setVisible(loading);
    m_ui->LabelLoad->setVisible(loading);
    if (loading) {
        // Painted now: the hand-off keeps the screen busy for a moment.
        m_ui->ImageOutlook->repaint();
        m_ui->LabelLoad->repaint();
    }
}

void FormContacts::makeCalendarItem(CalendarItem::Kind kind)
{
    if (loadedCompanyKey() == 0)
        return;
    const ContactParty who = party();
    // Tasks are dated today. The two subjects differ only in the second street line, which only
    // the appointment lists.
    const CalendarItem item = kind == CalendarItem::Kind::Task
                                  ? CalendarItem::task(ContactTexts::taskSubject(who), Clock::today())
                                  : CalendarItem::appointment(ContactTexts::appointmentSubject(who), 60);
    QString error;
    bool shown = false;
    {
        // The loading image and label are shown before the calendar display and hidden in the same
        // block, whether the display succeeds or not.
        showLoading(true);
        BusyPointer busy;
        shown = item.display(&error);
        showLoading(false);
    }
    // A failed display shows the calendar's error and returns before the company's appointment
    // note is touched.
    if (!shown) {
        MessageBox::critical(this, error);
        return;
    }
    if (kind != CalendarItem::Kind::Appointment)
        return;
    // The company's note, stored with the company at its next move.
    CurrentCompany* current = company();
    // The note is set only while the company screen still holds the company this screen loaded; if
    // the user has moved to another company, nothing is marked.
    if (!current || current->key() != loadedCompanyKey())
        return;
    QString noteError;
    if (!current->setAppointmentNote(CurrentCompany::AppointmentNote::Made, {}, &noteError))
        MessageBox::critical(this, noteError);
}

ComposeRequest FormContacts::composeRequest(ComposeRequest::Kind kind) const
{
    ComposeRequest request;
    request.kind = kind;
    // Every compose request carries the loaded company's key and name and the contact's names; the
    // callers add the recipient or the opening text.
    request.companyKey = loadedCompanyKey();
    request.companyName = companyText(CompanyColumns::Name);
    request.firstName = firstName();
    request.lastName = lastName();
    return request;
}

void FormContacts::writeEMail()
{
    // An address of only blanks counts as none, and the trimmed address is the one given to the
    // composer.
    if (eMailAddress().trimmed().isEmpty()) {
        MessageBox::information(this, ContactTexts::noEMailAddress(firstName(), lastName()));
        return;
    }
    ComposeRequest request = composeRequest(ComposeRequest::Kind::EMail);
    request.to = eMailAddress().trimmed();
    openComposer(request);
}

void FormContacts::writeLetter(bool telefax)
{
    // As with logging a call, nothing happens without a loaded company.
    if (loadedCompanyKey() == 0)
        return;
    BusyPointer busy;
    ComposeRequest request = composeRequest(telefax ? ComposeRequest::Kind::Telefax : ComposeRequest::Kind::Letter);
    // Opening lines: today's date, a blank line, title and name, company, postal address, postal
    // city and postal code, then a blank line; an empty field still takes its line.
    QStringList lines{DateText::toDisplay(Clock::today()),
                      QString(),
                      title() + QLatin1Char(' ') + firstName() + QLatin1Char(' ') + lastName(),
                      request.companyName,
                      companyText(CompanyColumns::PostalAddress),
                      companyText(CompanyColumns::PostalCity),
                      companyText(CompanyColumns::PostalCode),
                      QString()};
    // A telefax adds its number line and one more blank line before the subject.
    if (telefax)
        lines << QStringLiteral("Telefax No. ") + directFax() << QString();
    // The lines are joined by newlines and end with a newline and "RE: ", so the opening text ends
    // in an open subject line.
    request.openingText = lines.join(QLatin1Char('\n')) + QStringLiteral("\nRE: ");
    openComposer(request);
}

void FormContacts::updateEMailCommand()
{
    // The e-mail command is enabled only while a company is loaded.
    m_ui->CommandEMail->setEnabled(loadedCompanyKey() != 0);
}

} // namespace tavrel
