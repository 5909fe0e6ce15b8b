/*
 * Attaches a hint text to each contact-screen control that is found by name. Each text is a
 * function that the hint frame calls whenever the hint shows. The builders call the names callback
 * anew on every call, so hints follow the current contact and company, and the editing callback
 * picks the Edit command's text at that moment. A control whose name is not found gets no hint.
 */
#include "contacts/ContactHints.h"

#include "shell/HintFrame.h"

#include <QWidget>

namespace tavrel {

void installContactHints(QWidget* screen, HintFrame* hints, std::function<ContactHintNames()> names,
                         std::function<bool()> editing)
{
    using Text = std::function<QString(const ContactHintNames&)>;
    // Looks the control up by object name anywhere below the screen. The stored closure copies the
    // names callback and the text builder, because this lambda captures by reference and its
    // locals are gone once the function returns.
    auto hint = [&](const char* name, Text text) {
        if (auto* w = screen->findChild<QWidget*>(QString::fromLatin1(name)))
            hints->setHint(w, [names, text = std::move(text)] { return text(names()); });
    };
    // plain ignores the names and returns its fixed text, which is converted once when the hint is
    // installed.
    auto plain = [](const char* text) { return [t = QString::fromUtf8(text)](const ContactHintNames&) { return t; }; };
    // "Before First Last after".
    auto person = [](const char* before, const char* after) {
        // Example: person("Delete ", ".") with Anna and Smith gives "Delete Anna Smith."; an empty
        // last name leaves a blank before the dot.
        return [before = QString::fromUtf8(before), after = QString::fromUtf8(after)](const ContactHintNames& n) {
            return before + n.first + QLatin1Char(' ') + n.last + after;
        };
    };

    hint("CommandNew", plain("Enter a new contact."));
    hint("CommandDelete", person("Delete ", "."));
    // Edit's text is chosen when the hint shows, not when it is installed, so it changes as
    // editing starts and stops.
    hint("CommandEdit", [editing](const ContactHintNames&) {
        return editing() ? QStringLiteral("Lock the controls when finished editing.")
                         : QStringLiteral("Edit information.");
    });
    hint("CommandPrint", plain("Print this form."));
    hint("CommandTask", person("Set a task related to ", "."));
    hint("CommandAppointment", person("Set an appointment with ", "."));
    hint("CommandEMail", person("Write an e-mail to ", "."));
    hint("CommandReport", [](const ContactHintNames& n) {
        return QStringLiteral("Write a call report related to ") + n.company + QLatin1Char('.');
    });
    hint("CommandFax", person("Write a fax to ", "."));
    hint("CommandLetter", person("Write a letter to ", "."));
    // dial takes a pointer to a number member so that both dial options share one builder; a
    // cellphone of 555 gives "Dial 555, using your modem."
    auto dial = [](QString ContactHintNames::*number) {
        return [number](const ContactHintNames& n) {
            return QStringLiteral("Dial ") + n.*number + QStringLiteral(", using your modem.");
        };
    };
    hint("OptionDial1", dial(&ContactHintNames::cellphone));
    hint("OptionDial2", dial(&ContactHintNames::directTelephone));
    // A single arg call with three values fills all markers in one pass, so a name containing
    // something like "%2" is not filled again.
    hint("CommandCel", [](const ContactHintNames& n) {
        return QStringLiteral("Log a call to %1 %2's cellphone (%3) in the telephone log.")
            .arg(n.first, n.last, n.cellphone);
    });
    hint("CommandTel", [](const ContactHintNames& n) {
        return QStringLiteral("Log a call to %1 %2's direct line (%3) in the telephone log.")
            .arg(n.first, n.last, n.directTelephone);
    });
    hint("TEXT02", plain("Enter a name."));
    hint("TEXT03", plain("Enter a name."));
    hint("TEXT04", person("Enter ", "'s cellphone number."));
    hint("TEXT05", person("Enter ", "'s e-mail address."));
    hint("TEXT07", person("Enter ", "'s designation."));
    // These two hints also name the company, which they read from the same names call as the
    // contact.
    hint("TEXT08", [](const ContactHintNames& n) {
        return QStringLiteral("Enter ") + n.first + QLatin1Char(' ') + n.last +
               QStringLiteral("'s direct telephone number if it differs from ") + n.company +
               QStringLiteral("'s telephone number.");
    });
    hint("TEXT09", [](const ContactHintNames& n) {
        return QStringLiteral("Enter ") + n.first + QLatin1Char(' ') + n.last +
               QStringLiteral("'s direct telefax number if it differs from ") + n.company +
               QStringLiteral("'s telefax number.");
    });
    hint("TEXT10", person("If applicable, enter ", "'s assistant."));
    hint("MEMO01", person("Enter any notes related to ", "."));
    hint("MEMO02", person("Enter any keywords related to ",
                          ". These keywords could be hobbies, birthdays, newletters etc and can be extracted or "
                          "filtered for when you generate a report on your contacts."));
    hint("DBCombo05", plain("Select a title."));
    hint("DBCombo09", [](const ContactHintNames& n) {
        return QStringLiteral("Select ") + n.first + QLatin1Char(' ') + n.last +
               QStringLiteral("'s occupation or function at ") + n.company + QLatin1Char('.');
    });
    hint("DBListSelect", plain("Select a contact."));
    hint("DBComboSelect", plain("Start typing the name of the company until the correct name is displayed. You can "
                                "also use the 'arrow' keys on your keyboard to navigate."));
}

} // namespace tavrel
