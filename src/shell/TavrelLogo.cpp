/*
 * Paints the logo into a transparent square pixmap: a rounded square filled with a diagonal
 * gradient, with a bold white letter centred on it.
 */
#include "shell/TavrelLogo.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tavrel {

QPixmap tavrelLogo(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, size, size);
    fill.setColorAt(0, QColor(0x1f, 0x6f, 0xb2));
    fill.setColorAt(1, QColor(0x0e, 0x3d, 0x6b));
    QPainterPath shape;
    // The square is inset by one pixel and rounded by a fifth of the side. For size 64 it is 62
    // pixels wide with a radius of 12.8.
    shape.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size * 0.2, size * 0.2);
    p.fillPath(shape, fill);
    QFont font;
    font.setBold(true);
    font.setPixelSize(static_cast<int>(size * 0.62));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("T"));
    return pixmap;
}

} // namespace tavrel
