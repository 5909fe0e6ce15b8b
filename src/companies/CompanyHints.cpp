/*
 * Gives each named control of the company screen a hint whose text comes from a function, so the
 * text is built each time the hint is shown rather than once here. Three small builders make those
 * functions: one returns a fixed text, one puts the current company name between two pieces of
 * text, and one finds a control by name and hands the function to the hint frame. A name with no
 * matching control is skipped and gets no hint.
 */
#include "companies/CompanyHints.h"

#include "shell/HintFrame.h"

#include <QWidget>

namespace tavrel {

void installCompanyHints(QWidget* screen, HintFrame* hints, std::function<QString()> companyName,
                         std::function<bool()> editing)
{
    // companyName is captured by value, so each returned function calls it again when its hint
    // shows; with "Enter ", "'s account number." and a current company Acme Ltd, the hint reads
    // "Enter Acme Ltd's account number."
    auto named = [companyName](const QString& before, const QString& after) {
        return [companyName, before, after] { return before + companyName() + after; };
    };
    // Captures screen and hints by reference, which holds because it is only called before this
    // function returns; findChild searches all descendants, so controls inside frames are found
    // too.
    auto hint = [&](const char* name, std::function<QString()> text) {
        if (auto* w = screen->findChild<QWidget*>(QString::fromLatin1(name)))
            hints->setHint(w, std::move(text));
    };
    // The text is converted once, when the hint is installed, and the returned function hands back
    // that stored copy.
    auto plain = [](const char* text) { return [t = QString::fromUtf8(text)] { return t; }; };
    hint("TEXT01", plain("Enter a company name."));
    hint("TEXT02", named("Enter ", "'s account number."));
    hint("TEXT03", plain("Enter a postal address."));
    hint("TEXT04", plain("Enter a postal city."));
    hint("TEXT05", plain("Enter a postal code."));
    hint("TEXT06", plain("Enter a street address."));
    hint("TEXT07", plain("Enter a street address (continued)."));
    hint("TEXT08", plain("Enter a city."));
    hint("TEXT10", named("Enter ", "'s main telephone number."));
    hint("TEXT11", named("Enter ", "'s main fax number."));
    hint("TEXT12", named("Enter ", "'s website. Double-click to go to this website"));
    hint("NUMBER01", named("How often do you want to have a meeting with ", "? Enter the frequency in days."));
    hint("MEMO01", named("Enter any notes related to ", "."));
    hint("MEMO02", named("Enter a brief description of ", ", which will be used as a 'preamble' in call reports."));
    hint("DBCombo09", named("Select the region where ", " is located."));
    hint("DBCombo08", plain("If applicable, select a division within your organization."));
    hint("DBCombo01", plain("If applicable, select a branch within your organization."));
    hint("DBCombo02", plain("If applicable, select a category."));
    hint("DBCombo10", named("What type of company is ", "? Select from the drop-down list."));
    hint("DBCombo12", named("Select a sales person responsible for ", "."));
    hint("DBCombo13", named("Select a sales manager responsible for ", "."));
    hint("DBComboSelect", plain("Start typing the name of the company until the correct name is displayed. You can "
                                "also use the 'arrow' keys on your keyboard to navigate."));
    hint("CommandNew", plain("Enter a new company."));
    // editing is asked each time the hint shows, so the Edit button's hint follows the lock state
    // without being installed again.
    hint("CommandEdit", [editing] {
        return editing() ? QStringLiteral("Lock the controls when finished editing.")
                         : QStringLiteral("Edit information.");
    });
    hint("CommandArchive",
         plain("If this company is no longer active, e.g. you no longer have a business relationship with this "
               "company, you can send it to the archive. If, at a future date, the relationship is restored you can "
               "remove it from the archive."));
    hint("CommandUnarchive", plain("Remove this company from the archive, back to active companies."));
    hint("CommandPrint", plain("Print this form."));
    hint("CommandReminder", named("Set a reminder in MS-Outlook as to when you need to make another appointment with ",
                                  ", based on your visit frequency. The reminder will be set two days before a visit "
                                  "is due."));
    hint("CommandMap", named("Locate ", " in Google Maps."));
    hint("CommandZoom1", named("Zoom or edit notes for ", "."));
    hint("CommandZoom2", named("Zoom or edit details for ", "."));
}

} // namespace tavrel
