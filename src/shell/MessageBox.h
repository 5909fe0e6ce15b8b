#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tavrel {

// The one way screens speak to the user in a modal box. Tests switch it to
// scripted answers: nothing is shown, every text is recorded, and the next
// answer is the one set.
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

    // Test hooks.
    static void setScripted(bool scripted);
    static void setNextAnswer(Answer answer);
    static QStringList shownTexts();
    static QString lastText();
    // Whether the last box shown offered Yes and No rather than OK alone.
    static bool lastAskedYesNo();
    static void clearShown();
};

} // namespace tavrel
