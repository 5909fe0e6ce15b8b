/*
 * Runs a window-modal, step-by-step spelling and grammar check over a RichTextEditor's document.
 * run() finds or creates the dialog, and start() builds a SpellingCheck from the Speller for a
 * language and the user's added words. advance() asks the check for the next finding from a
 * position, selects it in the editor and fills the dialog. Each button acts on the current finding
 * and then calls advance() from a position after it. When nothing is left, finish() closes the
 * dialog, which deletes itself, and reports completion.
 */
#include "compose/FormSpelling.h"
#include "ui_FormSpelling.h"

#include "compose/RichTextEditor.h"
#include "compose/Speller.h"
#include "shell/MessageBox.h"
#include "shell/Pointer.h"
#include "store/Databases.h"
#include "store/UserSettings.h"

#include <QProgressBar>
#include <QTextDocument>

namespace tavrel {

void FormSpelling::run(QWidget* owner, RichTextEditor* editor, QProgressBar* progress)
{
    // One check at a time per text.
    if (FormSpelling* open = owner->findChild<FormSpelling*>(); open && open->isVisible()) {
        open->activateWindow();
        return;
    }
    UserSettings settings(Databases::user());
    // An empty language means none has been chosen yet.
    QString language = settings.spellingLanguage();
    // The default is kept only once its dictionary is there: a language kept
    // without one would go on failing after the user installed another.
    const bool chosen = !language.isEmpty();
    if (!chosen)
        language = Speller::defaultLanguage();
    auto* dialog = new FormSpelling(owner, editor, progress);
    // The dialog deletes itself once closed; a failed start deletes it here instead, before it was
    // ever shown.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QString error;
    bool started = false;
    {
        // The busy pointer lasts only while the dictionary loads, and the block ends it before any
        // message box appears.
        BusyPointer busy;
        started = dialog->start(language, &error);
    }
    if (!started) {
        delete dialog;
        MessageBox::critical(owner, error);
        return;
    }
    // The check goes on in the language found; only the next check asks again.
    if (!chosen && !settings.setSpellingLanguage(language))
        MessageBox::critical(owner, settings.lastError());
    // From the start of the text. With no finding at all the dialog is never shown, and finish()
    // reports the check complete.
    dialog->advance(0);
}

FormSpelling::FormSpelling(QWidget* owner, RichTextEditor* editor, QProgressBar* progress)
    : QDialog(owner), m_ui(std::make_unique<Ui::FormSpelling>()), m_editor(editor), m_progress(progress)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormSpelling"));
    setWindowModality(Qt::WindowModal);
    m_ui->ComboLanguage->addItems(Speller::installedLanguages());
    connect(m_ui->CommandChange, &QPushButton::clicked, this, &FormSpelling::change);
    connect(m_ui->CommandChangeAll, &QPushButton::clicked, this, &FormSpelling::changeAll);
    connect(m_ui->CommandIgnore, &QPushButton::clicked, this, &FormSpelling::ignore);
    connect(m_ui->CommandIgnoreAll, &QPushButton::clicked, this, &FormSpelling::ignoreAll);
    connect(m_ui->CommandAdd, &QPushButton::clicked, this, &FormSpelling::add);
    connect(m_ui->CommandCancel, &QPushButton::clicked, this, [this] { finish(false); });
    // Picking a suggestion copies it into the change field, whose text is what Change and Change
    // All insert.
    connect(m_ui->ListSuggestions, &QListWidget::currentTextChanged, m_ui->TextChange, &QLineEdit::setText);
    connect(m_ui->ListSuggestions, &QListWidget::itemDoubleClicked, this, &FormSpelling::change);
    connect(m_ui->ComboLanguage, &QComboBox::activated, this,
            [this] { chooseLanguage(m_ui->ComboLanguage->currentText()); });
}

FormSpelling::~FormSpelling() = default;

bool FormSpelling::start(const QString& language, QString* error)
{
    // Also called by chooseLanguage: m_check is replaced while m_issue stays, so the check resumes
    // with the new dictionary. A failure returns before m_check is touched.
    std::shared_ptr<Speller> speller = Speller::forLanguage(language, error);
    if (!speller)
        return false;
    UserSettings settings(Databases::user());
    // Words the user added in earlier checks are known from the start.
    m_check = std::make_unique<SpellingCheck>(speller, settings.addedWords());
    m_ui->ComboLanguage->setCurrentText(language);
    return true;
}

void FormSpelling::advance(int from)
{
    // The editor is held by a QPointer, so if it has been deleted the check ends as cancelled.
    if (!m_editor) {
        finish(false);
        return;
    }
    const QTextDocument& document = *m_editor->document();
    // The finding holds a position and length in the document; every later step moves on from a
    // position derived from it.
    m_issue = m_check->next(document, from);
    if (!m_issue) {
        finish(true);
        return;
    }
    if (m_progress) {
        m_progress->show();
        // The percentage of the text already passed: a finding at 250 in a text of 1000 characters
        // shows 25.
        m_progress->setValue(
            qMax(1, document.characterCount()) > 0 ? 100 * m_issue->position / qMax(1, document.characterCount()) : 0);
    }
    const bool spelling = m_issue->kind == TextIssue::Kind::Spelling;
    // Suggestions are looked up only for spelling findings; grammar findings bring their own.
    if (spelling)
        m_issue->suggestions = m_check->suggestionsFor(m_issue->found);
    m_ui->LabelMessage->setText(m_issue->message);
    m_ui->TextFound->setText(m_issue->found);
    m_ui->ListSuggestions->clear();
    m_ui->ListSuggestions->addItems(m_issue->suggestions);
    // The first suggestion, or else the word found for spelling (so Change keeps it unless edited)
    // and nothing for grammar.
    m_ui->TextChange->setText(m_issue->suggestions.value(0, spelling ? m_issue->found : QString()));
    if (!m_issue->suggestions.isEmpty())
        m_ui->ListSuggestions->setCurrentRow(0);
    // Add, Ignore All and Change All work on single words, so they are off for grammar findings.
    m_ui->CommandAdd->setEnabled(spelling);
    m_ui->CommandIgnoreAll->setEnabled(spelling);
    m_ui->CommandChangeAll->setEnabled(spelling);
    // The finding is shown selected in the text.
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(m_issue->position);
    cursor.setPosition(m_issue->position + m_issue->length, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    m_editor->ensureCursorVisible();
    if (!isVisible())
        show();
    m_ui->TextChange->setFocus();
}

void FormSpelling::change()
{
    if (!m_issue || !m_editor)
        return;
    // replace() returns the end of the inserted text; the search goes on from there, so the
    // replacement is not checked again.
    const int end =
        SpellingCheck::replace(m_editor->document(), m_issue->position, m_issue->length, m_ui->TextChange->text());
    advance(end);
}

void FormSpelling::changeAll()
{
    if (!m_issue || !m_editor)
        return;
    // A grammar finding has no word to change elsewhere, so Change All acts as Change.
    if (m_issue->kind != TextIssue::Kind::Spelling) {
        change();
        return;
    }
    // The search resumes at the current finding's position, because the word there has itself been
    // replaced and that text must be checked afresh.
    const int from = m_issue->position;
    m_check->changeAll(m_editor->document(), m_issue->found, m_ui->TextChange->text(), from);
    advance(from);
}

void FormSpelling::ignore()
{
    if (m_issue)
        advance(m_issue->position + m_issue->length);
}

void FormSpelling::ignoreAll()
{
    if (!m_issue)
        return;
    if (m_issue->kind == TextIssue::Kind::Spelling)
        m_check->ignoreAll(m_issue->found);
    advance(m_issue->position + m_issue->length);
}

void FormSpelling::add()
{
    if (!m_issue || m_issue->kind != TextIssue::Kind::Spelling)
        return;
    UserSettings settings(Databases::user());
    // The word is stored in the settings first; when that fails, the check's own list is left as
    // it was and the same finding stays shown.
    if (!settings.addWord(m_issue->found)) {
        MessageBox::critical(this, settings.lastError());
        return;
    }
    m_check->addWord(m_issue->found);
    advance(m_issue->position + m_issue->length);
}

void FormSpelling::chooseLanguage(const QString& language)
{
    QString error;
    if (!start(language, &error)) {
        MessageBox::critical(this, error);
        return;
    }
    UserSettings settings(Databases::user());
    if (!settings.setSpellingLanguage(language))
        MessageBox::critical(this, settings.lastError());
    // The current finding is checked again from its start in the new language; with no finding,
    // the check starts from the beginning of the text.
    advance(m_issue ? m_issue->position : 0);
}

void FormSpelling::reject()
{
    // Closing the dialog rejects it too; only the first way in finishes.
    if (m_finishing)
        QDialog::reject();
    else
        finish(false);
}

void FormSpelling::finish(bool complete)
{
    // Set first, so that a reject() reached while done() closes the dialog goes straight to
    // QDialog instead of back here.
    m_finishing = true;
    // With the finding cleared, the button slots do nothing if they are still reached.
    m_issue.reset();
    if (m_progress)
        m_progress->hide();
    QWidget* owner = parentWidget();
    // done() hides the dialog also when the window's own close button got
    // here (a close already under way, which a nested close() would not
    // finish), and deletes it once that close is through.
    done(complete ? QDialog::Accepted : QDialog::Rejected);
    // The completion message appears only when the check ran to the end, not on Cancel or when the
    // editor is gone.
    if (complete)
        MessageBox::information(owner, completeText());
    // The composer's window takes the keys again (F7 for another check).
    if (owner)
        owner->window()->activateWindow();
    if (m_editor)
        m_editor->setFocus();
}

} // namespace tavrel
