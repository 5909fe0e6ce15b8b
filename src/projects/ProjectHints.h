#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tavrel {

class HintFrame;

// The hints of the project screen's controls; some name the current company
// or project, asked each time a hint shows.
void installProjectHints(QWidget* screen, HintFrame* hints, std::function<QString()> companyName,
                         std::function<QString()> projectName);

} // namespace tavrel
