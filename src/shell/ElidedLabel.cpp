/*
 * Paints a label's text shortened with a trailing ellipsis whenever it is wider than the contents
 * rectangle, and offers the whole text as a tool tip only then. isElided compares the text's
 * advance with that width and decides both the painting and the tool tip. The size hints cap the
 * width they ask for, so a long text never makes the layout wider.
 */
#include "shell/ElidedLabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace tavrel {

namespace {

// Room for about this many characters is all the label asks for.
constexpr int kAskedCharacters = 40;

} // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    setWordWrap(false);
    // An Ignored horizontal policy lets the layout give the label any width, including less than
    // its hint.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
}

QSize ElidedLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    // Room for eight average characters at most, or less when the whole text is shorter than that.
    size.setWidth(qMin(size.width(), fontMetrics().averageCharWidth() * 8));
    return size;
}

QSize ElidedLabel::sizeHint() const
{
    QSize size = QLabel::sizeHint();
    size.setWidth(qMin(size.width(), fontMetrics().averageCharWidth() * kAskedCharacters));
    return size;
}

bool ElidedLabel::isElided() const
{
    // Measured against the current contents rectangle, so the answer changes as the label is
    // resized.
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    // Aligned the way QLabel would align it, mirrored for right-to-left layouts, and greyed when
    // disabled.
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

bool ElidedLabel::event(QEvent* event)
{
    // The whole text, when it is shortened, shows where the mouse rests.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (isElided())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // Handled here in both cases, so QLabel's own tool tip handling is not run.
        return true;
    }
    return QLabel::event(event);
}

} // namespace tavrel
