/*
 * Builds a text-only toolbar whose actions are found by object name and run a stored function when
 * triggered. The editing actions check the owner window's focus widget each time they run, so they
 * act on a QLineEdit when one has the focus and on the rich-text editor otherwise. The formatting
 * actions always act on the editor, and Font, Spelling and Signature run the functions the caller
 * passes in. showFormatting hides or shows the formatting actions together with their closing
 * separator.
 */
#include "compose/EditingToolbar.h"

#include "compose/RichTextEditor.h"

#include <QLineEdit>

namespace tavrel {

EditingToolbar::EditingToolbar(QWidget* owner, RichTextEditor* text, Commands commands) : QToolBar(owner)
{
    setObjectName(QStringLiteral("Toolbar1"));
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The editing keys act on the field that has the focus, as the keys would.
    auto send = [owner, text](auto textSlot, auto lineSlot) {
        return [owner, text, textSlot, lineSlot] {
            if (auto* line = qobject_cast<QLineEdit*>(owner->focusWidget()))
                (line->*lineSlot)();
            else
                (text->*textSlot)();
        };
    };
    addCommand(QStringLiteral("Copy"), tr("Copy"), QStringLiteral("Copy"), send(&QTextEdit::copy, &QLineEdit::copy));
    addCommand(QStringLiteral("Cut"), tr("Cut"), QStringLiteral("Cut"), send(&QTextEdit::cut, &QLineEdit::cut));
    // QTextEdit has no counterpart of QLineEdit::del, so the editor's cursor is used instead;
    // deleteChar removes the selection, or else the character after the cursor.
    addCommand(QStringLiteral("Delete"), tr("Delete"), QStringLiteral("Delete"), [owner, text] {
        if (auto* line = qobject_cast<QLineEdit*>(owner->focusWidget()))
            line->del();
        else
            text->textCursor().deleteChar();
    });
    addCommand(QStringLiteral("Undo"), tr("Undo"), QStringLiteral("Undo"), send(&QTextEdit::undo, &QLineEdit::undo));
    addCommand(QStringLiteral("Paste"), tr("Paste"), QStringLiteral("Paste"),
               send(&QTextEdit::paste, &QLineEdit::paste));
    addSeparator();
    addCommand(QStringLiteral("Font"), tr("Font"), QStringLiteral("Font"), commands.font);
    addCommand(QStringLiteral("Left"), tr("Left"), QStringLiteral("Align Left"),
               [text] { text->align(Qt::AlignLeft); });
    addCommand(QStringLiteral("Right"), tr("Right"), QStringLiteral("Align Right"),
               [text] { text->align(Qt::AlignRight); });
    addCommand(QStringLiteral("Center"), tr("Center"), QStringLiteral("Align Center"),
               [text] { text->align(Qt::AlignHCenter); });
    addCommand(QStringLiteral("Bold"), tr("Bold"), QStringLiteral("Bold"),
               [text] { text->toggle(RichTextEditor::Attribute::Bold); });
    addCommand(QStringLiteral("Italic"), tr("Italic"), QStringLiteral("Italic"),
               [text] { text->toggle(RichTextEditor::Attribute::Italic); });
    addCommand(QStringLiteral("Underline"), tr("Underline"), QStringLiteral("Underline"),
               [text] { text->toggle(RichTextEditor::Attribute::Underline); });
    // The separator after Underline is kept so that showFormatting can hide it along with the
    // group.
    m_formatSeparator = addSeparator();
    addCommand(QStringLiteral("Spelling"), tr("Spelling"), QStringLiteral("Spell Check (F7)"), commands.spelling);
    addCommand(QStringLiteral("Signature"), tr("Signature"), QStringLiteral("Signature (F11)"), commands.signature);
}

QAction* EditingToolbar::addCommand(const QString& key, const QString& caption, const QString& tip,
                                    const std::function<void()>& run)
{
    QAction* action = addAction(caption);
    action->setObjectName(key);
    action->setToolTip(tip);
    // run is copied into the lambda, so the caller's function object need not outlive this call;
    // the toolbar is the connection's context.
    connect(action, &QAction::triggered, this, [run] { run(); });
    return action;
}

QAction* EditingToolbar::button(const QString& key) const
{
    // Finds the action by the object name addCommand gave it; returns nullptr for an unknown key.
    return findChild<QAction*>(key);
}

void EditingToolbar::showFormatting(bool shown)
{
    // Every key listed here is added in the constructor, so button() finds an action for each of
    // them.
    for (const char* key : {"Font", "Left", "Right", "Center", "Bold", "Italic", "Underline"})
        button(QLatin1String(key))->setVisible(shown);
    // Without the formatting group its closing separator would stand beside
    // the one that opens it.
    m_formatSeparator->setVisible(shown);
}

} // namespace tavrel
