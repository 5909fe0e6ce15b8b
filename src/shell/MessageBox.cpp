/*
 * Every message box goes through show, or through open for a box that does not block. In scripted
 * mode no box appears: each text is recorded in one shared Script, and yes/no questions take
 * queued answers in order, or No once the answers run out. Otherwise a real QMessageBox is shown.
 * The remaining functions set up, read and clear the script.
 */
#include "shell/MessageBox.h"

#include "shell/ModalScope.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <deque>

namespace tavrel {

namespace {

struct Script
{
    // Turned on by setScripted, or by queueing an answer with setNextAnswer.
    bool scripted = false;
    std::deque<MessageBox::Answer> answers;
    QStringList shown;
    QStringList unanswered;
    bool lastAskedYesNo = false;
};

Script& script()
{
    static Script s;
    return s;
}

// A scripted box: recorded, and answered from the script.
MessageBox::Answer scriptedAnswer(const QString& text, bool askYesNo)
{
    Script& s = script();
    s.shown << text;
    s.lastAskedYesNo = askYesNo;
    // A box without a question is recorded but uses up no queued answer.
    if (!askYesNo)
        return MessageBox::Ok;
    if (s.answers.empty()) {
        // No is the answer that changes nothing; the test hears of it.
        qWarning("unanswered question: %s", qPrintable(text));
        s.unanswered << text;
        return MessageBox::No;
    }
    // Answers are used in the order they were queued.
    const MessageBox::Answer a = s.answers.front();
    s.answers.pop_front();
    return a;
}

MessageBox::Answer show(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& title,
                        bool askYesNo)
{
    if (script().scripted)
        return scriptedAnswer(text, askYesNo);
    const ModalScope modal;
    QMessageBox box(icon, title, text, askYesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    // A busy pointer must not stay over a question waiting for the user.
    const bool busy = QApplication::overrideCursor() != nullptr;
    // An arrow is pushed over the busy pointer and popped after the box closes, which brings the
    // busy pointer back.
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    switch (result) {
    case QMessageBox::Yes:
        return MessageBox::Yes;
    case QMessageBox::No:
        return MessageBox::No;
    case QMessageBox::Cancel:
        return MessageBox::Cancel;
    // Any other result, including Ok, counts as Ok.
    default:
        return MessageBox::Ok;
    }
}

} // namespace

MessageBox::Answer MessageBox::information(QWidget* parent, const QString& text, const QString& title)
{
    return show(parent, QMessageBox::Information, text, title, false);
}

MessageBox::Answer MessageBox::warning(QWidget* parent, const QString& text, const QString& title)
{
    return show(parent, QMessageBox::Warning, text, title, false);
}

MessageBox::Answer MessageBox::critical(QWidget* parent, const QString& text, const QString& title)
{
    return show(parent, QMessageBox::Critical, text, title, false);
}

MessageBox::Answer MessageBox::question(QWidget* parent, const QString& text, const QString& title)
{
    return show(parent, QMessageBox::Question, text, title, true);
}

MessageBox::Answer MessageBox::warningQuestion(QWidget* parent, const QString& text, const QString& title)
{
    return show(parent, QMessageBox::Warning, text, title, true);
}

QWidget* MessageBox::open(QWidget* parent, Icon icon, const QString& text, QObject* context,
                          std::function<void()> closed, const QString& title)
{
    if (script().scripted) {
        scriptedAnswer(text, false);
        // Answered as a user answers: later, from the event loop, never from
        // inside the call that opened the box.
        if (closed && context)
            QTimer::singleShot(0, context, std::move(closed));
        return nullptr;
    }
    // The table picks the icon by the position of the Icon value, so its order has to follow
    // Icon's order.
    static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Information, QMessageBox::Warning,
                                              QMessageBox::Critical};
    auto* box = new QMessageBox(icons[static_cast<int>(icon)], title, text, QMessageBox::Ok, parent);
    // The box deletes itself once finished, so the returned pointer is only good while the box is
    // open.
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    if (closed && context)
        QObject::connect(box, &QDialog::finished, context, [closed = std::move(closed)] { closed(); });
    // No event loop of its own: modal to its window only while it shows.
    box->open();
    return box;
}

bool MessageBox::lastAskedYesNo()
{
    return script().lastAskedYesNo;
}

void MessageBox::setScripted(bool scripted)
{
    script().scripted = scripted;
}

void MessageBox::setNextAnswer(Answer answer)
{
    // Queueing an answer also switches scripted mode on.
    script().scripted = true;
    script().answers.push_back(answer);
}

QStringList MessageBox::shownTexts()
{
    return script().shown;
}

QString MessageBox::lastText()
{
    return script().shown.isEmpty() ? QString() : script().shown.last();
}

void MessageBox::clearShown()
{
    script().shown.clear();
}

QStringList MessageBox::unansweredQuestions()
{
    return script().unanswered;
}

int MessageBox::unusedAnswers()
{
    return int(script().answers.size());
}

// The scripted flag is left as it is; only answers, records and the last question kind are
// cleared.
void MessageBox::resetScript()
{
    Script& s = script();
    s.answers.clear();
    s.shown.clear();
    s.unanswered.clear();
    s.lastAskedYesNo = false;
}

} // namespace tavrel
