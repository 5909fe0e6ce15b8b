#pragma once

#include "shell/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>

namespace tavrel::test {

// For the life of the guard, message boxes are real: each runs its own event
// loop as in the program, so timers and posted events (a screen unloading,
// a deferred delete) happen while it waits. Each box is answered after a
// pause with the next answer given (OK or Yes when none is left), and its
// text is recorded.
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
    ~RealMessageBoxes() { MessageBox::setScripted(true); }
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
        QMessageBox::StandardButton answer = QMessageBox::NoButton;
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        QAbstractButton* button = answer != QMessageBox::NoButton ? box->button(answer) : nullptr;
        if (!button)
            button = box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok) : box->button(QMessageBox::Yes);
        m_current = nullptr;
        if (button)
            button->click();
    }

    int m_pauseMs;
    QTimer m_poll;
    QPointer<QMessageBox> m_current;
    QElapsedTimer m_shownFor;
    QStringList m_texts;
    std::deque<QMessageBox::StandardButton> m_answers;
};

} // namespace tavrel::test
