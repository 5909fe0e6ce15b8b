/*
 * A composer for letters, telefaxes, e-mails and call reports. fill() takes a ComposeRequest,
 * first files any earlier text, then sets the header fields, clears the editor and calls
 * activate() to fit the toolbar and caption to the kind. Word() writes the text onto the
 * letterhead as a document and opens it. Outlook() hands e-mails and call reports to the mail
 * client and then closes. file() stores the text with the request's company once per fill, guarded
 * by m_filled and m_filed, and closeEvent refuses to close while filing fails.
 */
#include "compose/FormWrite.h"
#include "ui_FormWrite.h"

#include "compose/ComposeFiling.h"
#include "compose/EditingToolbar.h"
#include "compose/FormSignature.h"
#include "compose/FormSpelling.h"
#include "compose/RichTextEditor.h"
#include "compose/SpellingUpkeep.h"
#include "office/Desktop.h"
#include "office/LetterDocument.h"
#include "office/MailItem.h"
#include "shell/CurrentCompany.h"
#include "shell/HelpKey.h"
#include "shell/MessageBox.h"
#include "shell/Pointer.h"
#include "shell/RecordScreen.h"
#include "shell/ScreenRegistry.h"
#include "store/Clock.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"

#include <QCloseEvent>
#include <QFontDialog>
#include <QRegularExpression>
#include <QShortcut>
#include <QTimer>

namespace tavrel {

namespace {

// "a@x.example; b@y.example" is two recipients.
QStringList addresses(const QString& text)
{
    QStringList list;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[;,]"))))
        if (!part.trimmed().isEmpty())
            list << part.trimmed();
    return list;
}

} // namespace

FormWrite::FormWrite(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormWrite>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormWrite"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    buildToolbar();
    // The shortcuts belong to this widget and so work while the composer's window is active.
    auto* spelling = new QShortcut(QKeySequence(Qt::Key_F7), this);
    connect(spelling, &QShortcut::activated, this, &FormWrite::checkSpelling);
    auto* signature = new QShortcut(QKeySequence(Qt::Key_F11), this);
    connect(signature, &QShortcut::activated, this, &FormWrite::openSignature);
    // Once a composer: a paste lost what correspondence cannot keep. Told
    // after the paste has been handled, not in the middle of it.
    connect(m_ui->RichTextBox1, &RichTextEditor::formattingDropped, this, [this] {
        if (m_toldFormattingDropped)
            return;
        m_toldFormattingDropped = true;
        // The flag is set before the queued message, so several drops in one paste bring only one
        // box.
        QTimer::singleShot(0, this, [this] { MessageBox::information(this, formattingDroppedText()); });
    });
    // The composer takes the size of the company screen when that screen is loaded, and 1000 by
    // 700 otherwise.
    if (CurrentCompany* companies = CurrentCompany::loaded())
        resize(companies->screen()->size());
    else
        resize(1000, 700);
    HelpKey::install(this);
    // What is written is looked up in the dictionary while the user pauses.
    SpellingUpkeep::instance().watch(editor());
}

FormWrite::~FormWrite() = default;

RichTextEditor* FormWrite::editor() const
{
    return m_ui->RichTextBox1;
}

QAction* FormWrite::button(const QString& key) const
{
    return m_toolbar->button(key);
}

void FormWrite::buildToolbar()
{
    // The three callbacks give the shared toolbar this composer's font, spelling and signature
    // actions.
    m_toolbar = new EditingToolbar(this, m_ui->RichTextBox1,
                                   {[this] { myFont(); }, [this] { checkSpelling(); }, [this] { openSignature(); }});
    m_ui->layoutToolbar->addWidget(m_toolbar);
    m_toolbar->addSeparator();
    // activate() finds these two buttons by the keys given here.
    m_toolbar->addCommand(QStringLiteral("Word"), tr("Word"), QStringLiteral("Send to MS-Word"), [this] { Word(); });
    m_toolbar->addCommand(QStringLiteral("Outlook"), tr("Outlook"), QStringLiteral("Send to MS-Outlook"),
                          [this] { Outlook(); });
}

QString FormWrite::formattingDroppedText()
{
    return QStringLiteral("The pasted text keeps its words, fonts, bold, italic, underline and alignment. Its colours, "
                          "highlighting, strike-through, bullets, tables and pictures cannot be kept in "
                          "correspondence and were left out.");
}

bool FormWrite::fill(const ComposeRequest& request)
{
    // The text of the earlier request is filed before the new one starts,
    // so nothing written is lost.
    QString error;
    if (!file(&error)) {
        MessageBox::critical(this, QStringLiteral("The text could not be filed: ") + error);
        return false;
    }
    const bool eMail = request.kind == ComposeRequest::Kind::EMail;
    m_request = request;
    // m_filled marks that there is something to file, and m_filed is reset so that the new text is
    // filed exactly once.
    m_filled = true;
    m_filed = false;
    m_ui->TextMethod->setText(ComposeRequest::method(request.kind));
    m_ui->TextCompany->setText(request.companyName);
    m_ui->TextSalesPerson->setText(request.salesPerson);
    m_ui->FrameEMail->setVisible(eMail);
    // Letters, faxes and reports have no addressee field, so any old address is cleared.
    m_ui->TextTo->setText(eMail ? request.to : QString());
    for (QLineEdit* field : {m_ui->TextCC, m_ui->TextBCC, m_ui->TextSubject})
        field->clear();
    // A fresh start: nothing of the text written before, nor its formats.
    m_ui->RichTextBox1->clear();
    // Without this reset, text typed next would take the format left at the cursor by the earlier
    // text.
    m_ui->RichTextBox1->setCurrentCharFormat(QTextCharFormat());
    // Letters, faxes and reports start with the request's opening text; e-mails start empty, with
    // the focus in the subject.
    m_ui->RichTextBox1->setPlainText(eMail ? QString() : request.openingText);
    activate();
    if (eMail) {
        m_ui->TextSubject->setFocus();
    } else {
        m_ui->RichTextBox1->setFocus();
        // The cursor goes after the opening text, ready to continue it.
        m_ui->RichTextBox1->moveToEnd();
    }
    return true;
}

void FormWrite::activate()
{
    const ComposeRequest::Kind kind = m_request.kind;
    const bool eMail = kind == ComposeRequest::Kind::EMail;
    // So Word shows for letters, faxes and reports, and Outlook shows for e-mails and reports.
    const bool wordKind = kind == ComposeRequest::Kind::Letter || kind == ComposeRequest::Kind::Telefax;
    // The buttons follow the kind written now, also in a composer used again.
    m_toolbar->showFormatting(!eMail);
    button(QStringLiteral("Word"))->setVisible(!eMail);
    button(QStringLiteral("Outlook"))->setVisible(!wordKind);
    // Every kind but reports names the person in the caption; reports name the company.
    const QString person = m_request.firstName + QLatin1Char(' ') + m_request.lastName;
    switch (kind) {
    case ComposeRequest::Kind::EMail:
        setWindowTitle(QStringLiteral("Write an E-Mail to ") + person);
        break;
    case ComposeRequest::Kind::Letter:
        setWindowTitle(QStringLiteral("Write a Letter to ") + person);
        break;
    case ComposeRequest::Kind::Telefax:
        setWindowTitle(QStringLiteral("Write a Fax to ") + person);
        break;
    case ComposeRequest::Kind::Report:
        setWindowTitle(QStringLiteral("Write a Call Report related to ") + m_request.companyName);
        break;
    }
}

void FormWrite::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Before the first fill there is no kind to fit, so the composer keeps the layout of its form.
    if (m_filled)
        activate();
}

void FormWrite::myFont()
{
    bool chosen = false;
    // The dialog opens on the font at the cursor.
    const QFont font = QFontDialog::getFont(&chosen, m_ui->RichTextBox1->currentFont(), this);
    // Cancel leaves the font as it was.
    if (chosen)
        applyFont(font);
}

void FormWrite::applyFont(const QFont& font)
{
    m_ui->RichTextBox1->setWholeFont(font);
}

void FormWrite::showFailure(const QString& error)
{
    // The pointer is set back to normal before the message is shown.
    PointerDefault();
    MessageBox::information(this, error);
}

bool FormWrite::Word()
{
    if (m_request.kind == ComposeRequest::Kind::EMail)
        return false;
    QString error;
    // The document is written to the temporary folder; the letterhead comes from the home folder.
    const QString path = LetterDocument::newDocumentPath(HomeFolder::tempFolder());
    const QString letterhead = HomeFolder::filePath(QStringLiteral("Letterhead.docx"));
    bool ok = false;
    {
        BusyPointer busy;
        // The document is opened only once it has been written. Either failure fills in the error,
        // and the composer stays open.
        ok = LetterDocument::write(letterhead, *m_ui->RichTextBox1->document(), path, &error) &&
             Desktop::openFile(path, &error);
    }
    if (!ok)
        showFailure(error);
    return ok;
}

bool FormWrite::Outlook()
{
    MailItem mail;
    // E-mails take their addresses and subject from the fields; call reports get no addressee and
    // a subject naming the company; letters and faxes return false without a message.
    if (m_request.kind == ComposeRequest::Kind::EMail) {
        mail.to = addresses(m_ui->TextTo->text());
        mail.cc = addresses(m_ui->TextCC->text());
        mail.bcc = addresses(m_ui->TextBCC->text());
        mail.subject = m_ui->TextSubject->text();
    } else if (m_request.kind == ComposeRequest::Kind::Report) {
        mail.subject = QStringLiteral("Call Report - ") + m_request.companyName;
    } else {
        return false;
    }
    // The mail client gets the plain text only, whatever formatting the editor holds.
    mail.body = m_ui->RichTextBox1->toPlainText();
    QString error;
    bool ok = false;
    {
        BusyPointer busy;
        ok = mail.compose(&error);
    }
    if (!ok) {
        showFailure(error);
        return false;
    }
    // close() runs closeEvent, which files the text; if filing fails the composer stays open even
    // though the message was handed over.
    close();
    return true;
}

bool FormWrite::file(QString* error)
{
    // There is nothing to file before the first fill, and nothing a second time for the same fill;
    // both count as success.
    if (!m_filled || m_filed)
        return true;
    ComposeFiling::Item item;
    item.kind = m_request.kind;
    item.companyKey = m_request.companyKey;
    item.companyName = m_request.companyName;
    item.salesPerson = m_request.salesPerson;
    item.date = Clock::today();
    // E-mails are filed as a memo of their header fields, date and plain text; the other kinds
    // keep the editor's stored text.
    if (m_request.kind == ComposeRequest::Kind::EMail)
        item.memo = ComposeFiling::eMailMemo(m_ui->TextTo->text(), m_ui->TextCC->text(), m_ui->TextBCC->text(),
                                             m_ui->TextSubject->text(), item.date, m_ui->RichTextBox1->toPlainText());
    else
        item.memo = m_ui->RichTextBox1->storedText();
    if (!ComposeFiling::file(Databases::shared(), item, error))
        return false;
    // Set only after a successful filing, so after a failure the text is tried again on the next
    // close.
    m_filed = true;
    // A list screen already loaded shows the new row at once.
    const QString list = m_request.kind == ComposeRequest::Kind::Report ? QStringLiteral("FormCallReports")
                                                                        : QStringLiteral("FormActivities");
    // Call reports refresh the call-report list, and the other kinds refresh the activities list.
    auto* screen = qobject_cast<RecordScreen*>(ScreenRegistry::instance().loaded(list));
    if (screen && screen->isVisible()) {
        QString reloadError;
        // A failed reload is not reported, since the filing itself has already succeeded.
        screen->Load(&reloadError);
    }
    return true;
}

void FormWrite::closeEvent(QCloseEvent* event)
{
    QString error;
    if (!file(&error)) {
        // Nothing written is lost: the composer stays open with its text.
        MessageBox::critical(this, QStringLiteral("The text could not be filed: ") + error);
        event->ignore();
        return;
    }
    // The signature window inserts into this composer, so it is unloaded when the composer closes.
    ScreenRegistry::instance().unload(QStringLiteral("FormSignature"));
    QWidget::closeEvent(event);
}

void FormWrite::checkSpelling()
{
    // The composer's own progress bar shows how far the check has come.
    FormSpelling::run(this, m_ui->RichTextBox1, m_ui->ProgressBar1);
}

void FormWrite::openSignature()
{
    ScreenRegistry::instance().show(QStringLiteral("FormSignature"));
}

} // namespace tavrel
