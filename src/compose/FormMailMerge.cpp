/*
 * Holds the mail-merge template: a subject and a text edited with the shared editing toolbar, with
 * F7 for spelling and F11 for the signature window. For each recipient, merge either composes an
 * e-mail or writes the other kinds into a document built on the letterhead and opens it. Only when
 * that succeeds does it file a copy with the recipient's company. The kind set by setKind decides
 * both the output and which toolbar buttons show. Done only hides the window, so the same text
 * serves the recipients that follow.
 */
#include "compose/FormMailMerge.h"
#include "ui_FormMailMerge.h"

#include "compose/ComposeFiling.h"
#include "compose/EditingToolbar.h"
#include "compose/FormSpelling.h"
#include "compose/MailMerge.h"
#include "compose/RichTextEditor.h"
#include "compose/SpellingUpkeep.h"
#include "office/Desktop.h"
#include "office/LetterDocument.h"
#include "office/MailItem.h"
#include "shell/HelpKey.h"
#include "shell/HintFrame.h"
#include "shell/ScreenRegistry.h"
#include "store/Clock.h"
#include "store/Databases.h"
#include "store/HomeFolder.h"

#include <QCloseEvent>
#include <QFontDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QShortcut>
#include <QTextDocument>

namespace tavrel {

FormMailMerge::FormMailMerge(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::FormMailMerge>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormMailMerge"));
    // These three functions back the toolbar's Font, Spelling and Signature buttons, the same
    // methods the F7 and F11 shortcuts call.
    m_toolbar = new EditingToolbar(this, m_ui->RichTextBox1,
                                   {[this] { myFont(); }, [this] { checkSpelling(); }, [this] { openSignature(); }});
    m_ui->layoutToolbar->addWidget(m_toolbar);
    auto* spelling = new QShortcut(QKeySequence(Qt::Key_F7), this);
    connect(spelling, &QShortcut::activated, this, &FormMailMerge::checkSpelling);
    auto* signature = new QShortcut(QKeySequence(Qt::Key_F11), this);
    connect(signature, &QShortcut::activated, this, &FormMailMerge::openSignature);
    // Done hides the template, which is kept for the presses to come.
    connect(m_ui->CommandDone, &QPushButton::clicked, this, &QWidget::hide);
    // The filter lets the first key pressed in the text bring back a hidden Done button.
    m_ui->RichTextBox1->installEventFilter(this);

    m_hints = new HintFrame(this);
    m_hints->frame()->setMinimumHeight(50);
    m_ui->layoutScreen->addWidget(m_hints->frame());
    m_hints->setHint(m_ui->RichTextBox1, QStringLiteral("Enter the text that you want to use in your letter, fax or "
                                                        "e-mail and click on 'Done' once finished."));
    m_hints->setHint(m_ui->TextSubject, QStringLiteral("Enter a subject."));
    m_hints->watch();
    HelpKey::install(this);
    SpellingUpkeep::instance().watch(m_ui->RichTextBox1);
    // Starts as a letter until setKind is called with the kind the merge is for.
    setKind(ComposeRequest::Kind::Letter);
}

FormMailMerge::~FormMailMerge() = default;

RichTextEditor* FormMailMerge::editor() const
{
    return m_ui->RichTextBox1;
}

void FormMailMerge::setKind(ComposeRequest::Kind kind)
{
    m_kind = kind;
    m_ui->TextMethod->setText(ComposeRequest::method(kind));
    const bool eMail = kind == ComposeRequest::Kind::EMail;
    m_toolbar->showFormatting(!eMail);
    if (eMail) {
        // Nothing of a format survives into an e-mail; none is offered.
        setWindowTitle(QStringLiteral("Write an E-Mail"));
        // Only the e-mail branch changes acceptRichText.
        m_ui->RichTextBox1->setAcceptRichText(false);
    } else {
        setWindowTitle(kind == ComposeRequest::Kind::Telefax ? QStringLiteral("Write a Fax")
                                                             : QStringLiteral("Write a Letter"));
    }
}

void FormMailMerge::myFont()
{
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, m_ui->RichTextBox1->currentFont(), this);
    // Cancel leaves the font as it was.
    if (chosen)
        m_ui->RichTextBox1->setWholeFont(font);
}

void FormMailMerge::checkSpelling()
{
    FormSpelling::run(this, m_ui->RichTextBox1, m_ui->ProgressBar1);
}

void FormMailMerge::openSignature()
{
    ScreenRegistry::instance().show(QStringLiteral("FormSignature"));
}

bool FormMailMerge::eventFilter(QObject* watched, QEvent* event)
{
    // Done is shown on the first key press after it was hidden; the event is passed on, so typing
    // goes on as normal.
    if (watched == m_ui->RichTextBox1 && event->type() == QEvent::KeyPress && m_ui->CommandDone->isHidden())
        m_ui->CommandDone->show();
    return QWidget::eventFilter(watched, event);
}

bool FormMailMerge::merge(const MergeRecipient& to, QString* error)
{
    // Read once here, so the filed memo and the row's date share one reading.
    const QDate today = Clock::today();
    const bool eMail = m_kind == ComposeRequest::Kind::EMail;
    // Nothing is filed when the letter or e-mail could not be produced.
    if (!(eMail ? sendEMail(to, error) : writeLetter(to, error)))
        return false;
    ComposeFiling::Item item;
    item.kind = m_kind;
    item.companyKey = to.companyKey;
    item.companyName = to.company;
    item.date = today;
    const QString subject = m_ui->TextSubject->text();
    // The filed copy is built from plain text, so a letter's formatting is not kept in the memo.
    const QString body = m_ui->RichTextBox1->toPlainText();
    item.memo = eMail ? MailMerge::filedEMail(to, subject, body, today)
                      : MailMerge::filedLetter(m_kind, to, subject, body, today);
    QString why;
    if (!ComposeFiling::file(Databases::shared(), item, &why)) {
        *error = QStringLiteral("The copy for %1 %2 could not be filed: %3").arg(to.firstName, to.lastName, why);
        return false;
    }
    return true;
}

bool FormMailMerge::writeLetter(const MergeRecipient& to, QString* error)
{
    // Each recipient's letter is built in a fresh document.
    QTextDocument letter;
    MailMerge::letterInto(&letter, m_kind, to, m_ui->TextSubject->text(), *m_ui->RichTextBox1->document(),
                          Clock::today());
    // Each letter gets a new path in the temporary folder, and it is opened only after it has been
    // written.
    const QString path = LetterDocument::newDocumentPath(HomeFolder::tempFolder());
    const QString letterhead = HomeFolder::filePath(QStringLiteral("Letterhead.docx"));
    return LetterDocument::write(letterhead, letter, path, error) && Desktop::openFile(path, error);
}

bool FormMailMerge::sendEMail(const MergeRecipient& to, QString* error)
{
    // An address of only spaces counts as none; the trimmed address is also the one the mail is
    // sent to.
    if (to.eMail.trimmed().isEmpty()) {
        *error = QStringLiteral("%1 %2 does not have an e-mail address.").arg(to.firstName, to.lastName);
        return false;
    }
    MailItem mail;
    mail.to = QStringList{to.eMail.trimmed()};
    mail.subject = m_ui->TextSubject->text();
    mail.body = m_ui->RichTextBox1->toPlainText();
    return mail.compose(error);
}

void FormMailMerge::closeEvent(QCloseEvent* event)
{
    // Closing the template also unloads the signature window it opens.
    ScreenRegistry::instance().unload(QStringLiteral("FormSignature"));
    QWidget::closeEvent(event);
}

} // namespace tavrel
