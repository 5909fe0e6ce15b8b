#pragma once

#include "compose/SpellingCheck.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>

class QProgressBar;

namespace Ui {
class FormSpelling;
}

namespace tavrel {

class RichTextEditor;

// The spelling and grammar check of a text being written: each word the
// dictionary does not know and each rule broken is shown in turn with its
// fix, to Change, Change All, Ignore, Ignore All, Add to the user's words,
// or Cancel. The text keeps its formatting; the clipboard is not used.
class FormSpelling : public QDialog
{
    Q_OBJECT

public:
    // Starts the check of the editor's text: opens the dialog at the first
    // finding, or says at once that the check is complete. A missing
    // dictionary is reported with the package that brings it.
    static void run(QWidget* owner, RichTextEditor* editor, QProgressBar* progress);
    static QString completeText() { return QStringLiteral("Spelling and Grammar Check is Complete."); }

    ~FormSpelling() override;
    std::optional<TextIssue> current() const { return m_issue; }

    // Escape ends the check as Cancel does.
    void reject() override;

    void change();
    void changeAll();
    void ignore();
    void ignoreAll();
    void add();
    void chooseLanguage(const QString& language);

private:
    FormSpelling(QWidget* owner, RichTextEditor* editor, QProgressBar* progress);
    bool start(const QString& language, QString* error);
    // Shows the next finding from the position on; finishes when none is left.
    void advance(int from);
    void finish(bool complete);

    std::unique_ptr<Ui::FormSpelling> m_ui;
    QPointer<RichTextEditor> m_editor;
    QPointer<QProgressBar> m_progress;
    std::unique_ptr<SpellingCheck> m_check;
    std::optional<TextIssue> m_issue;
    bool m_finishing = false;
};

} // namespace tavrel
