#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace tavrel {

// The one document viewer of the program: an attachment of a company or the
// document of a price list entry. PDF, images and text of a few megabytes
// are shown in a window of Tavrel's own; any other file, and a larger one,
// goes to the desktop's own program; a web address goes to the browser.
// Programs and desktop launchers are never handed on, whatever they are
// called: what the desktop would do with them is to run them.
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
    // What a local file is shown as; a file larger than largestShown is Other.
    static Kind kindOf(const QString& path);
    static constexpr qint64 largestShown = 5 * 1024 * 1024;

    // Where a stored path or address leads.
    struct Target
    {
        enum Where
        {
            LocalFile, // a file (or folder) of this computer: path
            Desktop,   // handed to the desktop as it is: url (web, mail, network share)
            Refused    // cannot be opened here: error says why
        };
        Where where = Refused;
        QString path;
        QUrl url;
        QString error;
    };
    static Target targetOf(const QString& stored);

    // Shows the path or address, the window captioned with caption. The
    // window shown, or nullptr when the desktop took it or it could not be
    // shown: then *error says why (left empty when the desktop took it).
    // The parent keeps one viewer window, shown again for the next file.
    static QWidget* show(QWidget* parent, const QString& stored, const QString& caption, QString* error);

    // Whether the desktop would start the file as a program: by what it is
    // (a launcher, an ELF or Windows program, a script starting with "#!")
    // or by an executable bit on a regular file.
    static bool isProgram(const QString& path);
    static bool isProgramByContent(const QString& path);
    static bool hasExecutableBit(const QString& path);

    static QString missingText(const QString& path);
    static QString programText(const QString& path);
    static QString windowsDriveText(const QString& path);
};

} // namespace tavrel
