#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;

namespace tavrel {

// The one way screens speak to the user in a modal box. Tests switch it to
// scripted answers: nothing is shown and every text is recorded. A box with
// OK alone answers OK; a Yes/No question takes the next answer set, and one
// asked with no answer set is answered No and remembered, so that a test can
// fail on a question it did not expect.
//
// A box that waits runs an event loop of its own until the user answers. Work
// that must go on meanwhile (a dial on the modem, with its timers and its
// port) opens its box instead: see open().
class MessageBox
{
public:
    enum Answer
    {
        Ok,
        Yes,
        No,
        Cancel
    };

    static Answer information(QWidget* parent, const QString& text, const QString& title = defaultTitle());
    static Answer warning(QWidget* parent, const QString& text, const QString& title = defaultTitle());
    static Answer critical(QWidget* parent, const QString& text, const QString& title = defaultTitle());
    // A Yes/No question.
    static Answer question(QWidget* parent, const QString& text, const QString& title = defaultTitle());
    // A Yes/No question with the warning icon, for what cannot be undone.
    static Answer warningQuestion(QWidget* parent, const QString& text, const QString& title = defaultTitle());

    static QString defaultTitle() { return QStringLiteral("Tavrel"); }

    enum class Icon
    {
        None,
        Information,
        Warning,
        Critical
    };
    // An OK box that does not wait: it opens, modal to its window, and the call
    // returns at once. closed runs once the user has closed it, as long as
    // context lives. The box belongs to parent and goes with it. Returns the
    // box, so that work that ends before the user has read it can take it
    // away (deleting it, which does not run closed). Scripted, nothing is
    // shown: the text is recorded as for any box, closed runs on the next
    // turn of the event loop, and the result is nullptr.
    static QWidget* open(QWidget* parent, Icon icon, const QString& text, QObject* context,
                         std::function<void()> closed = {}, const QString& title = defaultTitle());

    // Test hooks.
    static void setScripted(bool scripted);
    static void setNextAnswer(Answer answer);
    static QStringList shownTexts();
    static QString lastText();
    // Whether the last box shown offered Yes and No rather than OK alone.
    static bool lastAskedYesNo();
    // Forgets the texts shown so far; answers set stay for the boxes to come.
    static void clearShown();
    // Questions asked while no answer was set, and answers no question took.
    static QStringList unansweredQuestions();
    static int unusedAnswers();
    // Forgets texts, answers and unanswered questions alike.
    static void resetScript();
};

} // namespace tavrel
