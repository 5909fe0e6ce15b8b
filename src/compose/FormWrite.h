#pragma once

#include "compose/ComposeRequest.h"

#include <QWidget>

#include <memory>

class QAction;

namespace Ui {
class FormWrite;
}

namespace tavrel {

class EditingToolbar;
class RichTextEditor;

// The composer every letter, telefax, e-mail and call report is written in.
// It is filled by the contact screen or the call-report wizard with the
// company and person the text is for, hands the text to the word processor
// or the mail client on request, and files it with that company when it
// closes (also when the program ends with it open). A hand-off that fails
// says why and leaves the composer open with nothing filed.
class FormWrite : public QWidget
{
    Q_OBJECT

public:
    explicit FormWrite(QWidget* parent = nullptr);
    ~FormWrite() override;

    // Said once a composer when a paste loses what correspondence cannot keep.
    static QString formattingDroppedText();

    // Takes the request: the kind, the company and person (kept for filing),
    // the addressee of an e-mail or the opening text. An open composer used
    // again files what it held first; false (the user is told) when that
    // cannot be filed, and the composer keeps it.
    bool fill(const ComposeRequest& request);
    ComposeRequest request() const { return m_request; }
    bool isFilled() const { return m_filled; }
    RichTextEditor* editor() const;
    QAction* button(const QString& key) const;

    // The font dialog, applied to the whole text.
    void myFont();
    void applyFont(const QFont& font);
    // The text as a new word-processor document on the letterhead, opened on
    // the desktop; the composer stays open.
    bool Word();
    // E-mails and call reports as a new message in the mail client; the
    // composer then closes and files the text.
    bool Outlook();
    // F7 and F11.
    void checkSpelling();
    void openSignature();

    // Files the text once; closing files it, so this is for the program's end.
    bool file(QString* error);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildToolbar();
    void activate();
    void showFailure(const QString& error);

    std::unique_ptr<Ui::FormWrite> m_ui;
    EditingToolbar* m_toolbar = nullptr;
    ComposeRequest m_request;
    bool m_filled = false;
    bool m_filed = false;
    bool m_toldFormattingDropped = false;
};

} // namespace tavrel
