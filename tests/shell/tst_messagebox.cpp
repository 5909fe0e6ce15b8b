// The boxes that do not wait: what the user sees and when the work that
// opened them hears of the answer, scripted and real.
#include "RealMessageBoxes.h"
#include "ScriptedBoxes.h"
#include "shell/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QtTest>

#include <optional>

using namespace tavrel;
using namespace tavrel::test;

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    // Scripted, the box is recorded like any other and answered later from
    // the event loop, only while the one waiting for it is still there.
    void scriptedBoxIsAnsweredFromTheEventLoop()
    {
        const ScriptedBoxes boxes;
        int closed = 0;
        auto context = std::make_unique<QObject>();
        QCOMPARE(MessageBox::open(nullptr, MessageBox::Icon::None, "First", context.get(), [&closed] { ++closed; }),
                 nullptr);
        QCOMPARE(closed, 0);
        QCOMPARE(MessageBox::shownTexts(), QStringList{"First"});
        QVERIFY(!MessageBox::lastAskedYesNo());
        QTRY_COMPARE(closed, 1);

        MessageBox::open(nullptr, MessageBox::Icon::Warning, "Second", context.get(), [&closed] { ++closed; });
        context.reset();
        QTest::qWait(20);
        QCOMPARE(closed, 1);
        QCOMPARE(MessageBox::shownTexts(), QStringList({"First", "Second"}));
    }

    void realBoxIsModalToItsWindowAndDoesNotWait_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("shown");
        QTest::newRow("plain") << int(MessageBox::Icon::None) << int(QMessageBox::NoIcon);
        QTest::newRow("information") << int(MessageBox::Icon::Information) << int(QMessageBox::Information);
        QTest::newRow("warning") << int(MessageBox::Icon::Warning) << int(QMessageBox::Warning);
        QTest::newRow("critical") << int(MessageBox::Icon::Critical) << int(QMessageBox::Critical);
    }
    void realBoxIsModalToItsWindowAndDoesNotWait()
    {
        QFETCH(int, icon);
        QFETCH(int, shown);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QObject context;
        int closed = 0;
        std::optional<RealMessageBoxes> boxes(std::in_place, 200);
        QPointer<QWidget> opened = MessageBox::open(
            &window, MessageBox::Icon(icon), "Pick up", &context, [&closed] { ++closed; }, "Dial");
        // The call has returned with the box still up.
        auto* box = qobject_cast<QMessageBox*>(opened.data());
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->parentWidget(), &window);
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(int(box->icon()), shown);
        QCOMPARE(box->windowTitle(), QString("Dial"));
        QCOMPARE(closed, 0);
        QTRY_COMPARE(closed, 1);
        QCOMPARE(boxes->texts(), QStringList{"Pick up"});
        QTRY_VERIFY(!opened);
    }

    // A box taken away by the work that opened it is no answer from the user.
    void boxTakenAwayIsNoAnswer()
    {
        MessageBox::setScripted(false);
        const auto scripted = qScopeGuard([] { MessageBox::setScripted(true); });
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QObject context;
        int closed = 0;
        QWidget* box = MessageBox::open(&window, MessageBox::Icon::None, "Pick up", &context, [&closed] { ++closed; });
        QVERIFY(box);
        QTRY_COMPARE(QApplication::activeModalWidget(), box);
        delete box;
        QTest::qWait(20);
        QCOMPARE(closed, 0);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
