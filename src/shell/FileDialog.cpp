/*
 * Returns a file path either from a queue of scripted answers, taken first in, first out, or, when
 * the queue is empty, from the system's open dialog. A chosen file is returned as an absolute
 * path, and Cancel gives an empty string.
 */
#include "shell/FileDialog.h"

#include "shell/ModalScope.h"

#include <QFileDialog>
#include <QFileInfo>

#include <deque>

namespace tavrel {

namespace {
std::deque<QString>& scripted()
{
    // One queue shared by every call for the life of the program.
    static std::deque<QString> names;
    return names;
}
} // namespace

QString FileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter)
{
    if (!scripted().empty()) {
        const QString next = scripted().front();
        scripted().pop_front();
        return next;
    }
    const ModalScope modal;
    const QString chosen = QFileDialog::getOpenFileName(parent, caption, folder, filter);
    // An empty choice stays empty rather than being turned into the working folder.
    return chosen.isEmpty() ? QString() : QFileInfo(chosen).absoluteFilePath();
}

void FileDialog::setNextFileName(const QString& path)
{
    scripted().push_back(path);
}

void FileDialog::clearScript()
{
    scripted().clear();
}

} // namespace tavrel
