/*
 * Shows one row of a record set at a time in a text view, and while editing writes typed changes
 * back to the body column. showRows sets and refreshes the record source. The record set's
 * currentChanged runs showCurrent, which loads the body as plain or rich text, applies the current
 * zoom and updates the position label. search starts a one-second timer that highlights the next
 * occurrence of the phrase in the find box. m_showing keeps loads and zooms from being stored as
 * edits. sendToWord and sendToMail hand the body to a letter document or a mail item, and
 * connectMoves wires the four move buttons.
 */
#include "activities/ReportViewer.h"

#include "office/Desktop.h"
#include "office/LetterDocument.h"
#include "office/MailItem.h"
#include "office/ReportText.h"
#include "shell/MessageBox.h"
#include "shell/Pointer.h"
#include "store/HomeFolder.h"
#include "store/RecordSet.h"
#include "store/TableColumns.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>

namespace tavrel {

namespace {

const QString kMemo = FiledColumns::Body;
// Paragraphs of stored reports sit close, as the composer writes them.
const QString kParagraphs = QStringLiteral("p { margin-top: 0px; margin-bottom: 0px; }");

} // namespace

void connectMoves(QWidget* screen, RecordSet* records)
{
    // A move whose pending edit cannot be stored says so; the report stays.
    const auto go = [screen, records](int to) {
        // With no current row, as in an empty list, a move does nothing.
        if (!records->hasCurrent())
            return;
        const bool pending = records->hasPendingEdits();
        // The target is clamped: Previous at position 0 asks for -1 and gets 0. hasCurrent above
        // keeps the upper bound from falling below zero.
        const int target = qBound(0, to, records->recordCount() - 1);
        // Quiet when the move succeeds, when no edit was pending, or when the pending edit went
        // through; the error is said only when an edit was pending and still is.
        if (records->moveTo(target) || !pending || !records->hasPendingEdits())
            return;
        MessageBox::critical(screen, records->lastError());
    };
    const auto button = [screen](const char* name) { return screen->findChild<QPushButton*>(QLatin1String(name)); };
    // records is the context of each connection, so the connections end with the record set.
    QObject::connect(button("CommandFirst"), &QPushButton::clicked, records, [go] { go(0); });
    QObject::connect(button("CommandPrevious"), &QPushButton::clicked, records,
                     [go, records] { go(records->position() - 1); });
    QObject::connect(button("CommandNext"), &QPushButton::clicked, records,
                     [go, records] { go(records->position() + 1); });
    QObject::connect(button("CommandLast"), &QPushButton::clicked, records,
                     [go, records] { go(records->recordCount() - 1); });
}

ReportViewer::ReportViewer(QWidget* screen, const Controls& controls, RecordSet* records)
    : QObject(screen), m_screen(screen), m_c(controls), m_records(records), m_searchTimer(new QTimer(this))
{
    m_searchTimer->setObjectName(QStringLiteral("TimerSearch"));
    // One highlight step per second.
    m_searchTimer->setInterval(1000);
    connect(m_searchTimer, &QTimer::timeout, this, &ReportViewer::highlightNext);
    // Set before any content is loaded, so stored paragraphs show without margins.
    m_c.view->document()->setDefaultStyleSheet(kParagraphs);
    m_c.view->setReadOnly(true);
    // Kept so that each showCurrent starts from the same font before the zoom is applied.
    m_baseFont = m_c.view->document()->defaultFont();
    connect(m_records, &RecordSet::currentChanged, this, &ReportViewer::showCurrent);
    // Format-only changes (nothing removed or added) are not treated as edits.
    connect(m_c.view->document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (removed || added)
            noteEdit();
    });
    if (m_c.zoomIn)
        connect(m_c.zoomIn, &QPushButton::clicked, this, [this] { zoomBy(2); });
    if (m_c.zoomOut)
        connect(m_c.zoomOut, &QPushButton::clicked, this, [this] { zoomBy(-2); });
    if (m_c.word)
        connect(m_c.word, &QPushButton::clicked, this, &ReportViewer::sendToWord);
    if (m_c.outlook)
        connect(m_c.outlook, &QPushButton::clicked, this, &ReportViewer::sendToMail);
    // The pictures beside "Loading MS-Word..." and "Loading MS-Outlook...".
    if (m_c.imageWord)
        m_c.imageWord->setPixmap(screen->style()->standardIcon(QStyle::SP_FileIcon).pixmap(24));
    if (m_c.imageOutlook)
        m_c.imageOutlook->setPixmap(screen->style()->standardIcon(QStyle::SP_DialogYesButton).pixmap(24));
    // The loading labels stay hidden until a hand-off.
    hideLoading();
}

void ReportViewer::setCountWords(const QString& one, const QString& many)
{
    m_one = one;
    m_many = many;
    // Shown again, so the position label uses the new words at once.
    showCurrent();
}

bool ReportViewer::showRows(const ReportQuery& query, QString* error)
{
    m_query = query;
    m_records->setRecordSource(query.sql, query.params);
    // showCurrent runs even when the refresh fails, so the view matches whatever rows remain.
    const bool ok = m_records->refresh();
    if (!ok && error)
        *error = m_records->lastError();
    showCurrent();
    return ok;
}

bool ReportViewer::search(const ReportQuery& query, QString* error)
{
    // Taken here as a start; highlightNext reads the box again at each tick, so typing changes
    // what is marked.
    m_phrase = m_c.find ? m_c.find->text() : QString();
    m_searchPosition = 0;
    const bool ok = showRows(query, error);
    m_searchTimer->start();
    return ok;
}

void ReportViewer::stopSearch()
{
    m_searchTimer->stop();
    m_phrase.clear();
    m_searchPosition = 0;
    m_c.view->setExtraSelections({});
}

void ReportViewer::highlightNext()
{
    if (m_c.find)
        m_phrase = m_c.find->text();
    QTextDocument* document = m_c.view->document();
    if (m_phrase.isEmpty()) {
        m_c.view->setExtraSelections({});
        return;
    }
    // Searching resumes after the last match. For example, a match ending at 14 makes the next
    // tick search from 14, and if nothing follows it wraps to 0.
    QTextCursor found = document->find(m_phrase, m_searchPosition);
    // The search wraps only when it began past the start, so it never searches twice from 0.
    if (found.isNull() && m_searchPosition > 0)
        found = document->find(m_phrase, 0);
    // With no match anywhere, the next tick starts from the top again.
    if (found.isNull()) {
        m_searchPosition = 0;
        m_c.view->setExtraSelections({});
        return;
    }
    m_searchPosition = found.selectionEnd();
    QTextEdit::ExtraSelection mark;
    mark.cursor = found;
    mark.format.setBackground(m_c.view->palette().highlight());
    mark.format.setForeground(m_c.view->palette().highlightedText());
    m_c.view->setExtraSelections({mark});
}

QString ReportViewer::highlighted() const
{
    const QList<QTextEdit::ExtraSelection> marks = m_c.view->extraSelections();
    // Only the first mark is read; highlightNext never sets more than one.
    return marks.isEmpty() ? QString() : marks.first().cursor.selectedText();
}

void ReportViewer::setEditing(bool editing)
{
    m_editing = editing;
    // Typing needs a report to keep it in: an empty list takes none.
    m_c.view->setReadOnly(!(editing && m_records->hasCurrent()));
}

bool ReportViewer::currentIsPlain() const
{
    // With no rule set, every row is rich text.
    return m_isPlain && m_isPlain();
}

void ReportViewer::showCurrent()
{
    m_showing = true;
    QTextDocument* document = m_c.view->document();
    // Undo is off while loading, so loading a row and applying the zoom are never undo steps, and
    // undo cannot go back into the previous row.
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(m_baseFont);
    m_shownPlain = currentIsPlain();
    // With no current row the view is emptied.
    const QString stored = m_records->hasCurrent() ? m_records->value(kMemo).toString() : QString();
    ReportText::fromStored(document, stored, m_shownPlain);
    // A zoom this report cannot take (its sizes would leave the range) is
    // dropped, so that what is stored is never shifted by it.
    if (m_zoom != 0 && !ReportText::addToSizes(document, m_zoom))
        m_zoom = 0;
    document->setUndoRedoEnabled(true);
    // A new row drops the old highlight, and the search restarts from its top.
    m_c.view->setExtraSelections({});
    m_searchPosition = 0;
    if (m_c.position)
        m_c.position->setText(positionText());
    m_c.view->setReadOnly(!(m_editing && m_records->hasCurrent()));
    m_showing = false;
}

QString ReportViewer::positionText() const
{
    // A closed record set shows 0 OF 0. Position 2 of 5 with REPORT and REPORTS reads "REPORT 3 OF
    // 5 REPORTS".
    const int position = m_records->isOpen() ? m_records->position() : -1;
    const int count = m_records->isOpen() ? m_records->recordCount() : 0;
    return QStringLiteral("%1 %2 OF %3 %4").arg(m_one).arg(position + 1).arg(count).arg(m_many);
}

QString ReportViewer::storedText() const
{
    // Plain text is stored as it stands; rich text goes through ReportText::toStored with the zoom
    // handed to it.
    if (m_shownPlain)
        return m_c.view->document()->toPlainText();
    return ReportText::toStored(*m_c.view->document(), m_zoom);
}

void ReportViewer::noteEdit()
{
    // Only what the user types is stored: showing a row or zooming is not an edit.
    if (m_showing || !m_editing)
        return;
    // With no report to keep it in, the view takes no more typing.
    if (!m_records->hasCurrent() || !m_records->setValue(kMemo, storedText())) {
        // With no current row, or when storing fails, the view turns read-only. A message is shown
        // only when the record set gives an error text.
        m_c.view->setReadOnly(true);
        if (!m_records->lastError().isEmpty())
            MessageBox::critical(m_screen, m_records->lastError());
    }
}

bool ReportViewer::zoomBy(int points)
{
    // Zooming changes the document, and the flag keeps that from being stored as an edit.
    m_showing = true;
    QTextDocument* document = m_c.view->document();
    // The previous undo state is put back rather than forced on.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    const bool ok = ReportText::addToSizes(document, points);
    document->setUndoRedoEnabled(undo);
    m_showing = false;
    if (!ok) {
        MessageBox::information(m_screen, QStringLiteral("Cannot zoom any further."));
        return false;
    }
    // m_zoom changes only after a successful shift: two zoom-ins leave it at 4.
    m_zoom += points;
    return true;
}

void ReportViewer::showLoading(const QString& caption, QLabel* image)
{
    // The pointer stays busy until the caller sets it back after hideLoading.
    PointerBusy();
    if (m_c.load) {
        m_c.load->setText(caption);
        m_c.load->show();
    }
    if (image)
        image->show();
}

void ReportViewer::hideLoading()
{
    // Hides all three labels, also at construction.
    for (QLabel* label : {m_c.load, m_c.imageWord, m_c.imageOutlook})
        if (label)
            label->hide();
}

bool ReportViewer::sendToWord()
{
    showLoading(QStringLiteral("Loading MS-Word..."), m_c.imageWord);
    // A separate document is built from the stored text, so the view and its zoom are untouched.
    QTextDocument content;
    content.setDefaultStyleSheet(kParagraphs);
    const QString stored = storedText();
    ReportText::fromStored(&content, stored, m_shownPlain);
    const QString path = LetterDocument::newDocumentPath(HomeFolder::tempFolder());
    QString error;
    // The letterhead is taken from the home folder.
    const QString letterhead = HomeFolder::filePath(QStringLiteral("Letterhead.docx"));
    // Plain rows write the stored text, rich rows the rebuilt document; the file is opened only
    // when writing succeeded.
    const bool ok = (m_shownPlain ? LetterDocument::writePlain(letterhead, stored, path, &error)
                                  : LetterDocument::write(letterhead, content, path, &error)) &&
                    Desktop::openFile(path, &error);
    hideLoading();
    // The pointer is set back before any message is shown.
    PointerDefault();
    if (!ok)
        MessageBox::information(m_screen, error);
    return ok;
}

bool ReportViewer::sendToMail()
{
    showLoading(QStringLiteral("Loading MS-Outlook..."), m_c.imageOutlook);
    MailItem mail;
    // Without a subject callback the subject is empty.
    mail.subject = m_subject ? m_subject() : QString();
    // A rich row gives its plain text, without formatting; zoom changes only sizes, so the text is
    // the same.
    mail.body = m_shownPlain ? storedText() : m_c.view->document()->toPlainText();
    QString error;
    const bool ok = mail.compose(&error);
    hideLoading();
    PointerDefault();
    if (!ok)
        MessageBox::information(m_screen, error);
    return ok;
}

} // namespace tavrel
