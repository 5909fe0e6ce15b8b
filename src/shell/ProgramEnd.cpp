#include "shell/ProgramEnd.h"

#include "shell/MessageBox.h"
#include "shell/RecordScreen.h"
#include "shell/ScreenRegistry.h"
#include "store/RecordSet.h"

#include <QApplication>

namespace tavrel {

ProgramEnd& ProgramEnd::instance()
{
    static ProgramEnd end;
    return end;
}

bool ProgramEnd::request(int exitCode)
{
    ScreenRegistry& screens = ScreenRegistry::instance();
    if (!RecordScreen::commitAllEdits())
        return false;
    // A text that could not be filed keeps the program running, its
    // composer open (the user has been told why).
    if (!screens.unloadCompanions())
        return false;
    QString error;
    if (!RecordSet::storeAllPending(&error)) {
        const QString text = QStringLiteral("Your last changes could not be stored:\n\n") + error +
                             QStringLiteral("\n\nIf Tavrel ends now, these changes are lost. End Tavrel anyway?");
        if (MessageBox::question(QApplication::activeWindow(), text) != MessageBox::Yes)
            return false;
    }
    emit instance().requested(exitCode);
    QCoreApplication::exit(exitCode);
    return true;
}

} // namespace tavrel
