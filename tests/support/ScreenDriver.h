#pragma once

#include "ScriptedBoxes.h"
#include "TestHome.h"
#include "shell/BackgroundTask.h"
#include "shell/ScreenRegistry.h"
#include "store/Databases.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <optional>

namespace tavrel::test {

// A control of a window by its objectName. A missing one is said in the log,
// so that a renamed control reads as such rather than as a crash.
template <typename T = QWidget> T* findControl(QWidget* in, const QString& name)
{
    T* c = in ? in->findChild<T*>(name) : nullptr;
    if (!c)
        qWarning("no control %s", qPrintable(name));
    return c;
}

// A click as the user's mouse gives it, on a button the user can reach.
inline void clickButton(QAbstractButton* button)
{
    QVERIFY2(button && button->isVisible() && button->isEnabled(),
             qPrintable(button ? button->objectName() : QStringLiteral("no button")));
    // A check box or radio button takes the click on its indicator at the
    // left; the middle of a wide one can be empty space.
    const bool indicator = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, indicator ? QPoint(4, button->height() / 2) : QPoint());
    // Work the click started on a worker (a report, an import, a replica)
    // is waited for, as the user waits for it.
    BackgroundTask::waitForAll();
}

// Keys into a field as the user types them: the field takes the focus and
// what it holds is selected, so the text typed replaces it. A letter beyond
// ASCII ("ü") arrives as a keyboard layout sends it: a key event carrying
// the letter, which QTest::keyClicks cannot make.
inline void typeText(QWidget* field, const QString& text)
{
    QVERIFY(field);
    field->setFocus();
    QMetaObject::invokeMethod(field, "selectAll");
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(field, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Makes the window the active one, where a real keyboard sends its keys.
inline bool activate(QWidget* window)
{
    if (!window)
        return false;
    QApplication::setActiveWindow(window);
    return QTest::qWaitFor([window] { return window->isActiveWindow(); });
}

// Runs the deferred deletes of screens closed or unloaded so far.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Unloads every screen (their pending edits stored), deletes them and closes
// the databases, so that the next test starts from nothing.
inline void closeScreens()
{
    ScreenRegistry::instance().reset();
    settle();
    Databases::closeAll();
}

// What a test of a screen shares: a fresh home folder and strict scripted
// message boxes for each test, and the controls of the screen under test
// found by objectName, clicked and typed into as a user does.
class ScreenDriver
{
public:
    virtual ~ScreenDriver() = default;

protected:
    std::unique_ptr<TestHome> m_home;
    std::optional<ScriptedBoxes> m_boxes;

    // The window whose controls control(), click() and typeInto() reach: the
    // one the user works in, unless the test names its screen.
    virtual QWidget* drivenScreen() { return QApplication::activeWindow(); }

    // A fresh home folder and scripted boxes, with every screen unloaded.
    void startSession(TestHome::Content content = TestHome::Content::SharedDatabase)
    {
        m_home = std::make_unique<TestHome>(content);
        QVERIFY2(m_home->isValid(), qPrintable(m_home->error()));
        m_boxes.emplace();
        ScreenRegistry::instance().reset();
        settle();
    }
    // Screens closed first: unloading them may still ask something, which
    // the boxes then hold against the test.
    void endSession()
    {
        closeScreens();
        m_boxes.reset();
        m_home.reset();
    }

    template <typename T = QWidget> T* control(const QString& name) { return findControl<T>(drivenScreen(), name); }
    template <typename T = QWidget> T* control(QWidget* in, const QString& name) { return findControl<T>(in, name); }
    void click(const QString& name) { clickButton(control<QAbstractButton>(name)); }
    void click(QWidget* in, const QString& name) { clickButton(control<QAbstractButton>(in, name)); }
    void typeInto(const QString& name, const QString& text) { typeText(control(name), text); }

    // An advanced option of the main menu as the administrator reaches it:
    // Setup, the password, then the option's command.
    void openAdvancedOption(const QString& command)
    {
        QVERIFY(ScreenRegistry::instance().show("FormMenu"));
        QWidget* menu = ScreenRegistry::instance().loaded("FormMenu");
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        click(menu, "CommandSetup");
        typeText(control(menu, "Text1"), "Lanterns");
        click(menu, "CommandEnter");
        QTRY_VERIFY(control(menu, command)->isVisible());
        click(menu, command);
    }
};

} // namespace tavrel::test
