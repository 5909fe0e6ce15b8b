#pragma once

#include "compose/ComposeRequest.h"

#include <QWidget>

#include <memory>

namespace Ui {
class FormMailMerge;
}

namespace tavrel {

class EditingToolbar;
class HintFrame;
class RichTextEditor;
struct MergeRecipient;

// The template of a mail merge: one subject and one text, written once and
// then sent to one contact after another. Each press writes a letter or
// telefax on the letterhead and opens it, or hands an e-mail to the mail
// client, for one contact, and files a copy with that contact's company.
// The template lasts as long as the all-contacts screen it was made for.
class FormMailMerge : public QWidget
{
    Q_OBJECT

public:
    explicit FormMailMerge(QWidget* parent = nullptr);
    ~FormMailMerge() override;

    // Letter, Telefax or EMail: the caption and, for e-mails (plain text),
    // no formatting buttons.
    void setKind(ComposeRequest::Kind kind);
    ComposeRequest::Kind kind() const { return m_kind; }

    RichTextEditor* editor() const;
    EditingToolbar* toolbar() const { return m_toolbar; }
    HintFrame* hints() const { return m_hints; }

    // The font dialog, applied to the whole text.
    void myFont();
    // F7 and F11.
    void checkSpelling();
    void openSignature();

    // One press for the recipient: the document made and opened, or the
    // e-mail handed to the mail client, then the copy filed with the
    // recipient's company. False with the reason when any step fails; a copy
    // is filed only for a document the user got.
    [[nodiscard]] bool merge(const MergeRecipient& to, QString* error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool writeLetter(const MergeRecipient& to, QString* error);
    bool sendEMail(const MergeRecipient& to, QString* error);

    std::unique_ptr<Ui::FormMailMerge> m_ui;
    EditingToolbar* m_toolbar = nullptr;
    HintFrame* m_hints = nullptr;
    ComposeRequest::Kind m_kind = ComposeRequest::Kind::Letter;
};

} // namespace tavrel
