#pragma once

#include "shell/MessageBox.h"

#include <QString>
#include <QtTest>

namespace tavrel::test {

// For the life of the guard, message boxes are scripted: none is shown and
// every text is recorded. A box with OK alone needs no answer; each Yes/No
// question must have been expected, in order. The guard fails the running
// test when a question came that nobody expected, or when an expected answer
// was never asked for, so a screen that asks one question too many or too
// few cannot pass. A fixture starts one in init() and ends it in cleanup(),
// after the screens that may still ask something have been closed.
class ScriptedBoxes
{
public:
    ScriptedBoxes()
    {
        MessageBox::resetScript();
        MessageBox::setScripted(true);
    }
    ~ScriptedBoxes()
    {
        const QStringList unanswered = MessageBox::unansweredQuestions();
        const int unused = MessageBox::unusedAnswers();
        MessageBox::resetScript();
        // Scripting stays on, so that a box shown after the guard never waits
        // for a user who is not there.
        if (!unanswered.isEmpty()) {
            QTest::qFail(qPrintable("a question nobody expected: " + unanswered.join(" | ")), __FILE__, __LINE__);
        } else if (unused > 0 && !QTest::currentTestFailed()) {
            // After a failed check the test stopped early; its answers left
            // over say nothing more.
            QTest::qFail(qPrintable(QString("%1 expected answer(s) never asked for").arg(unused)), __FILE__, __LINE__);
        }
    }
    ScriptedBoxes(const ScriptedBoxes&) = delete;
    ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

    // The answer to the next Yes/No question.
    void expect(MessageBox::Answer answer)
    {
        if (answer != MessageBox::Yes && answer != MessageBox::No) {
            QTest::qFail("only a Yes/No question takes an answer", __FILE__, __LINE__);
            return;
        }
        MessageBox::setNextAnswer(answer);
    }
};

} // namespace tavrel::test
