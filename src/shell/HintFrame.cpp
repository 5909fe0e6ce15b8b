#include "shell/HintFrame.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace tavrel {

HintFrame::HintFrame(QWidget* screen) : QObject(screen), m_screen(screen)
{
    m_frame = new QGroupBox(QStringLiteral("Help"), screen);
    m_frame->setObjectName(QStringLiteral("FrameHelp"));
    m_label = new QLabel(m_frame);
    m_label->setObjectName(QStringLiteral("LabelHelp"));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(m_frame);
    layout->addWidget(m_label);
    // The frame keeps its place in the layout while hidden, so the screen
    // does not jump when a hint comes and goes.
    QSizePolicy policy = m_frame->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_frame->setSizePolicy(policy);
    m_frame->hide();
}

void HintFrame::setHint(QWidget* control, const QString& text)
{
    setHint(control, [text] { return text; });
}

void HintFrame::setHint(QWidget* control, std::function<QString()> text)
{
    m_hints.insert(control, std::move(text));
    control->installEventFilter(this);
    connect(control, &QObject::destroyed, this, [this, control] { m_hints.remove(control); });
}

QString HintFrame::hintOf(QWidget* control) const
{
    const auto it = m_hints.constFind(control);
    return it == m_hints.constEnd() ? QString() : (*it)();
}

void HintFrame::watch()
{
    m_screen->installEventFilter(this);
    m_screen->setMouseTracking(true);
    const QList<QWidget*> all = m_screen->findChildren<QWidget*>();
    for (QWidget* w : all)
        if (w != m_frame && !m_frame->isAncestorOf(w))
            w->installEventFilter(this);
}

namespace {

// A hint wraps between words; a name longer than a line (a company name
// typed without blanks) gets places to break as well, so that it never
// widens the screen.
QString breakable(const QString& text)
{
    constexpr int kLongest = 30;
    QString out;
    out.reserve(text.size() + text.size() / kLongest);
    int run = 0;
    for (QChar c : text) {
        out += c;
        run = c.isSpace() ? 0 : run + 1;
        if (run >= kLongest) {
            out += QChar(0x200B); // zero-width space
            run = 0;
        }
    }
    return out;
}

} // namespace

void HintFrame::showHint(QWidget* control)
{
    m_shown = control;
    m_label->setText(breakable(hintOf(control)));
    m_frame->show();
}

void HintFrame::hide()
{
    m_shown = nullptr;
    m_frame->hide();
}

void HintFrame::refresh()
{
    m_refreshQueued = false;
    if (m_shown && m_frame->isVisible())
        m_label->setText(breakable(hintOf(m_shown)));
}

bool HintFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A click or key may change what the control under the mouse does (Edit
    // becomes Lock): its hint is read again once the control has acted.
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease) {
        // One re-read however many watched widgets the event passes through.
        if (!m_refreshQueued && m_frame->isVisible()) {
            m_refreshQueued = true;
            QMetaObject::invokeMethod(this, &HintFrame::refresh, Qt::QueuedConnection);
        }
        return false;
    }
    if (event->type() != QEvent::Enter && event->type() != QEvent::MouseMove)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget == m_frame || m_frame->isAncestorOf(widget))
        return false;
    // Check boxes and radio buttons do not take mouse moves: Qt hands the move
    // on to the window, so the control under the mouse is looked up from there.
    if (event->type() == QEvent::MouseMove) {
        if (QWidget* under = widget->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
            widget = under;
        if (widget == m_frame || m_frame->isAncestorOf(widget))
            return false;
    }
    // The nearest control with a hint, from the widget under the mouse up to
    // the screen; none means the bare window.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (m_hints.contains(w)) {
            showHint(w);
            return false;
        }
        if (w == m_screen)
            break;
    }
    hide();
    return false;
}

} // namespace tavrel
