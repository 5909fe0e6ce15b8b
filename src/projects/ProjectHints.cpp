/*
 * Attaches hover hints to the project screen's controls, each found by object name; a name with no
 * matching child is skipped without error. Fixed texts are wrapped once in callables that return a
 * copy. The company and project hints call companyName or projectName inside their callables, so
 * the name is read when the callable runs, not when it is installed.
 */
#include "projects/ProjectHints.h"

#include "shell/HintFrame.h"

#include <QWidget>

namespace tavrel {

void installProjectHints(QWidget* screen, HintFrame* hints, std::function<QString()> companyName,
                         std::function<QString()> projectName)
{
    // The lambda captures by reference, which holds only because it is used within this function;
    // the text callable is moved into hints.
    auto hint = [&](const char* name, std::function<QString()> text) {
        if (auto* w = screen->findChild<QWidget*>(QString::fromLatin1(name)))
            hints->setHint(w, std::move(text));
    };
    // The literal is converted to a QString once and captured, so each call returns the same copy.
    auto plain = [](const char* text) { return [t = QString::fromUtf8(text)] { return t; }; };
    // Builds the prefix, the current company name and a full stop; for example "Go to all active
    // projects for " with company X gives "Go to all active projects for X.".
    auto company = [companyName](const char* before) {
        return [companyName, before = QString::fromUtf8(before)] { return before + companyName() + QLatin1Char('.'); };
    };

    hint("CommandNew", plain("Add new project."));
    hint("CommandDelete", plain("Delete project."));
    hint("CommandEdit", plain("Edit or delete action steps."));
    hint("CommandNewAction", plain("Enter new action step."));
    hint("CommandOutlook", plain("Send to MS-Outlook."));
    hint("CommandSummary", company("Display all active projects for "));
    hint("FrameStatus", plain("Change the status of the project."));
    hint("DBListProjects", plain("Select a project."));
    hint("DBListIndustryGroup", plain("Select an industy group."));
    // The value hint names the project rather than the company, through projectName.
    hint("TEXT05", [projectName] {
        return QStringLiteral("Enter the potetial value of project ") + projectName() + QLatin1Char('.');
    });
    hint("TEXT06", plain("Enter the probability (%) of completing this project. The probability should normally "
                         "change as the project progresses."));
    hint("OptionActiveProjects", company("Go to all active projects for "));
    hint("OptionCancelledProjects", company("Go to all cancelled projects for "));
    hint("OptionCompletedProjects", company("Go to all completed projects for "));
    hint("DBComboSelect", plain("Start typing the name of the company until the correct name is displayed. You can "
                                "also use the 'arrow' keys on your keyboard to navigate."));
}

} // namespace tavrel
