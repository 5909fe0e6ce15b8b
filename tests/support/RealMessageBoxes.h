#pragma once

#include "shell/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <deque>

namespace tavrel::test {

// For the life of the guard, message boxes are real: each runs its own event
// loop as in the program, so timers and posted events (a screen unloading,
// a deferred delete) happen while it waits. Each box is answered after a
// pause and its text is recorded: a box with OK alone takes OK, a Yes/No
// question the next answer given. As with scripted boxes, a question with no
// answer given (it is answered No) or an answer never asked for fails the
// test when the guard ends.
class RealMessageBoxes
{
public:
    explicit RealMessageBoxes(int pauseMs = 300) : m_pauseMs(pauseMs)
    {
        // A test that ended the program (ProgramEnd) has told every event
        // loop of the process to quit at once, also the ones still to come;
        // only the application's own loop clears that when it returns.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        MessageBox::setScripted(false);
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { poll(); });
        m_poll.start();
    }
    ~RealMessageBoxes()
    {
        MessageBox::setScripted(true);
        if (!m_unanswered.isEmpty())
            QTest::qFail(qPrintable("a question nobody expected: " + m_unanswered.join(" | ")), __FILE__, __LINE__);
        else if (!m_answers.empty() && !QTest::currentTestFailed())
            QTest::qFail(qPrintable(QString("%1 expected answer(s) never asked for").arg(m_answers.size())), __FILE__,
                         __LINE__);
    }
    RealMessageBoxes(const RealMessageBoxes&) = delete;
    RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;

    void setNextAnswer(QMessageBox::StandardButton answer) { m_answers.push_back(answer); }
    QStringList texts() const { return m_texts; }

private:
    void poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (box != m_current) {
            m_current = box;
            m_shownFor.start();
            return;
        }
        if (m_shownFor.elapsed() < m_pauseMs)
            return;
        m_texts << box->text();
        QAbstractButton* button = box->button(QMessageBox::Ok);
        if (box->button(QMessageBox::Yes)) {
            QMessageBox::StandardButton answer = QMessageBox::No;
            if (m_answers.empty()) {
                m_unanswered << box->text();
            } else {
                answer = m_answers.front();
                m_answers.pop_front();
            }
            button = box->button(answer) ? box->button(answer) : box->button(QMessageBox::No);
        }
        m_current = nullptr;
        if (button)
            button->click();
    }

    int m_pauseMs;
    QTimer m_poll;
    QPointer<QMessageBox> m_current;
    QElapsedTimer m_shownFor;
    QStringList m_texts;
    QStringList m_unanswered;
    std::deque<QMessageBox::StandardButton> m_answers;
};

} // namespace tavrel::test
