#pragma once

#include <QString>

class QWidget;

namespace tavrel {

// Shows an attached document: PDF, images and text in a window of Tavrel's
// own, any other type handed to the desktop. False with the reason when the
// file is missing or cannot be shown.
class DocumentViewer
{
public:
    enum class Kind
    {
        Pdf,
        Image,
        Text,
        Other
    };
    static Kind kindOf(const QString& path);
    // The window shown, or nullptr when the desktop took the file (or it failed).
    static QWidget* show(QWidget* parent, const QString& path, QString* error);
    static QString missingText(const QString& path);
};

} // namespace tavrel
