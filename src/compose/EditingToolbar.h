#pragma once

#include <QToolBar>

#include <functional>

class QAction;

namespace tavrel {

class RichTextEditor;

// The toolbar of the editors correspondence is written in: Copy, Cut,
// Delete, Undo and Paste for the field that has the focus (a line or the
// text), the formatting of the text (Font, Left, Right, Center, Bold,
// Italic, Underline), Spelling and Signature. Each button is an action named
// by its key ("Bold"), with the tool tip the user sees.
class EditingToolbar : public QToolBar
{
    Q_OBJECT

public:
    struct Commands
    {
        std::function<void()> font;
        std::function<void()> spelling;
        std::function<void()> signature;
    };

    // owner is the editor's window, whose focus the editing keys follow.
    EditingToolbar(QWidget* owner, RichTextEditor* text, Commands commands);

    QAction* button(const QString& key) const;
    // An action of the caller's own after the others.
    QAction* addCommand(const QString& key, const QString& caption, const QString& tip,
                        const std::function<void()>& run);
    // E-mails carry plain text: their editor shows no formatting buttons.
    void showFormatting(bool shown);

private:
    QAction* m_formatSeparator = nullptr;
};

} // namespace tavrel
