#pragma once

#include <QString>

class QWidget;

namespace tavrel {

// Adds a call to the contact on this number, now, to the user's telephone
// log, with the busy pointer while the workbook is written; a log that
// cannot be written is said on the screen.
void logTelephoneCall(QWidget* screen, const QString& number, const QString& name, const QString& company);

} // namespace tavrel
