/*
 * Builds the controls every company screen shares and routes function keys to navigation
 * procedures. A single application-wide event filter, installed by the first screen built, hands
 * each key event to the RecordScreen that owns the watched widget's window. takeKey turns F2 to
 * F10 into runKey and F1 into help. runKey looks the key up in the navigation table and runs its
 * action through the screen registry, or reports that the screen is not available.
 */
#include "shell/RecordScreen.h"

#include "shell/CurrentCompany.h"
#include "shell/EditToolbar.h"
#include "shell/HintFrame.h"
#include "shell/MessageBox.h"
#include "shell/ModuleButtons.h"
#include "shell/ProgramEnd.h"
#include "shell/ScreenRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolBar>

namespace tavrel {

namespace {

// The screens see the keys F1 to F10 before their controls, also controls
// made after the screen was built (the pick lists of the edit mode) and
// controls that use a function key themselves (a list box opens on F4).
class ScreenKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    // Runs for every object in the application; anything but a key press or release passes through
    // untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // The key's top-level window decides, so a key on a control outside any record screen, or
        // on something that is no widget, is not taken.
        auto* screen = widget ? qobject_cast<RecordScreen*>(widget->window()) : nullptr;
        // Returning true consumes the event, so the focused control never sees a key the screen
        // took.
        return screen && screen->takeKey(static_cast<QKeyEvent*>(event));
    }
};

} // namespace

const QList<RecordScreen::Navigation>& RecordScreen::navigation()
{
    // Each row pairs a button's object name and caption with its function key and the procedure it
    // runs; the buttons are laid out left to right in this order.
    static const QList<Navigation> list = {
        {"CommandF2", "COMPANIES F2", Qt::Key_F2, "ShowCompanies"},
        {"CommandF3", "CONTACTS F3", Qt::Key_F3, "ShowContacts"},
        {"CommandF4", "ACTIVITIES F4", Qt::Key_F4, "ShowActivities"},
        {"CommandF5", "PROJECTS F5", Qt::Key_F5, "ShowProjects"},
        {"CommandF6", "COMPETITION F6", Qt::Key_F6, "ShowCompetitors"},
        {"CommandF7", "ATTACHMENTS F7", Qt::Key_F7, "ShowAttachments"},
        {"CommandF8", "SALES F8", Qt::Key_F8, "ShowSales"},
        {"CommandF9", "REPORTS F9", Qt::Key_F9, "ShowCallReports"},
        {"CommandF10", "MS-OUTLOOK F10", Qt::Key_F10, "ShowOutlook"},
    };
    return list;
}

RecordScreen::RecordScreen(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    // A closed screen is deleted, so showing it again means building it anew.
    setAttribute(Qt::WA_DeleteOnClose);
    m_hints = new HintFrame(this);

    m_toolbar = makeEditToolbar(this);
    m_toolbar->hide();

    m_navigation = new QWidget(this);
    m_navigation->setObjectName(QStringLiteral("NavigationBar"));
    auto* row = new QHBoxLayout(m_navigation);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    for (const Navigation& n : navigation()) {
        auto* button = new QPushButton(QString::fromLatin1(n.caption), m_navigation);
        button->setObjectName(QString::fromLatin1(n.button));
        // Clicking a navigation button leaves the focus on the control being edited.
        button->setFocusPolicy(Qt::NoFocus);
        const int key = n.key;
        // A button goes through runKey like its key does, so a subclass that overrides
        // actionForKey changes both.
        connect(button, &QPushButton::clicked, this, [this, key] { runKey(key); });
        row->addWidget(button);
    }

    m_help = new QPushButton(QStringLiteral("Help"), this);
    m_help->setObjectName(QStringLiteral("CommandHelp"));
    m_exit = new QPushButton(QStringLiteral("Exit"), this);
    m_exit->setObjectName(QStringLiteral("CommandExit"));
    m_exit->setToolTip(QStringLiteral("Exit Application"));
    m_hints->setHint(m_help, QStringLiteral("Tavrel Help"));
    m_hints->setHint(m_exit, QStringLiteral("Exit and close the program."));
    connect(m_help, &QPushButton::clicked, this, [] { ScreenRegistry::instance().run(QStringLiteral("ShowHelp")); });
    connect(m_exit, &QPushButton::clicked, this, [] { ProgramEnd::request(); });
    // A function-local static is initialised once, so however many screens are built, only one
    // filter is installed; it is parented to the application and lives as long.
    static const bool watching = [] {
        qApp->installEventFilter(new ScreenKeys(qApp));
        return true;
    }();
    Q_UNUSED(watching);
}

QString RecordScreen::actionForKey(int key) const
{
    for (const Navigation& n : navigation())
        if (n.key == key)
            return QString::fromLatin1(n.action);
    return {};
}

void RecordScreen::runKey(int key)
{
    const QString action = actionForKey(key);
    if (action.isEmpty())
        return;
    // A key of a screen this version does not have says so, rather than
    // seeming to do nothing.
    if (!ModuleButtons::screenOf(action).isEmpty() && !ModuleButtons::isAvailable(action)) {
        // Only actions from the module table whose screen has not registered land here: F8 before
        // FormSalesFigures has joined says "Sales is not available in this version of Tavrel."
        MessageBox::information(this, ModuleButtons::notAvailable(ModuleButtons::titleOf(action)));
        return;
    }
    // Actions outside the module table, and available ones, are run by the registry as they stand.
    ScreenRegistry::instance().run(action);
}

void RecordScreen::loadFailed(const QString& error)
{
    // An empty error shows no box, but a screen that leaves on failure still sends the user back.
    if (!error.isEmpty())
        MessageBox::critical(this, error);
    // The company screen itself is where the user would be sent.
    if (leavesWhenLoadFails() && !dynamic_cast<CurrentCompany*>(this))
        ModuleButtons::show(QStringLiteral("ShowCompanies"));
}

bool RecordScreen::commitAllEdits()
{
    // Goes through the registry's loaded screens in its order and skips widgets that are not
    // record screens.
    for (QWidget* screen : ScreenRegistry::instance().loadedScreens()) {
        auto* records = qobject_cast<RecordScreen*>(screen);
        if (records && !records->commitEdits())
            return false;
    }
    return true;
}

void RecordScreen::arrangeSharedControls(QBoxLayout* screen, QBoxLayout* commands)
{
    // Index 0 puts the toolbar above whatever the screen added earlier; it stays hidden from
    // construction until here.
    screen->insertWidget(0, m_toolbar);
    m_toolbar->show();
    commands->addWidget(m_help);
    commands->addWidget(m_exit);
    screen->addWidget(m_navigation);
    // Keeps 70 pixels for the hints however tightly the layout packs.
    m_hints->frame()->setMinimumHeight(70);
    screen->addWidget(m_hints->frame());
}

void RecordScreen::finishBuilding()
{
    m_hints->watch();
}

bool RecordScreen::takeKey(QKeyEvent* event)
{
    const int key = event->key();
    // F2 to F10 act on press; Qt numbers them consecutively, so the range holds exactly nine keys.
    // A key with no action in actionForKey is still consumed.
    if (event->type() == QEvent::KeyPress && key >= Qt::Key_F2 && key <= Qt::Key_F10) {
        runKey(key);
        return true;
    }
    // F1 acts on release only; its press is passed on to the focused control.
    if (event->type() == QEvent::KeyRelease && key == Qt::Key_F1) {
        ScreenRegistry::instance().run(QStringLiteral("ShowHelp"));
        return true;
    }
    return false;
}

void RecordScreen::closeEvent(QCloseEvent* event)
{
    // Closing the visible screen of a company returns to the main menu; a
    // hidden one (made ahead, or unloaded by a move) leaves the menu alone.
    if (isVisible())
        ScreenRegistry::instance().show(QStringLiteral("FormMenu"));
    // The base handler accepts the event, so the close goes ahead and the screen is deleted.
    QWidget::closeEvent(event);
}

} // namespace tavrel
