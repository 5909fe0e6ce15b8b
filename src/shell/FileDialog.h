#pragma once

#include <QString>

class QWidget;

namespace tavrel {

// The file chooser of every screen. Tests give the next chosen path (an
// empty one stands for Cancel) and no dialog is shown.
class FileDialog
{
public:
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder = {},
                                   const QString& filter = {});

    static void setNextFileName(const QString& path);
    static void clearScript();
};

} // namespace tavrel
