#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace tavrel {

class HintFrame;

// The hints of the company screen's controls; most name the current company.
// companyName is asked each time a hint is shown; editing tells which of the
// two hints of the Edit button applies.
void installCompanyHints(QWidget* screen, HintFrame* hints, std::function<QString()> companyName,
                         std::function<bool()> editing);

} // namespace tavrel
