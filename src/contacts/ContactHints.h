#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace tavrel {

class HintFrame;

// What the hints of the contact screen name, asked each time a hint shows.
struct ContactHintNames
{
    QString first;
    QString last;
    QString company;
    QString cellphone;
    QString directTelephone;
};

// The hints of the contact screen's controls; most name the current contact
// or its company. editing tells which of the two hints of Edit applies.
void installContactHints(QWidget* screen, HintFrame* hints, std::function<ContactHintNames()> names,
                         std::function<bool()> editing);

} // namespace tavrel
