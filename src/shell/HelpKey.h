#pragma once

#include <QObject>

class QWidget;

namespace tavrel {

// F1 opens the manual wherever the focus is on a screen: the key is seen
// before the screen's controls, since a line edit takes key releases for
// itself and the screen would never hear of them.
class HelpKey : public QObject
{
    Q_OBJECT

public:
    // Watches the screen and every control it has now.
    static void install(QWidget* screen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace tavrel
