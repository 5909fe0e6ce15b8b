#pragma once

#include "compose/ComposeRequest.h"

namespace tavrel {

class FormWrite;

// Registers the composer, the call-report wizard, the signature window and
// the spelling check with the shell.
void registerComposeScreens();

// Fills the composer (made when not open yet, the open one otherwise) and
// shows it, not modal. Returns the composer; nullptr when the text the open
// composer holds could not be filed (the user is told), which keeps it.
FormWrite* openComposer(const ComposeRequest& request);
// Opens a fresh call-report wizard for the company screen's current company.
void openCallReportWizard();

} // namespace tavrel
