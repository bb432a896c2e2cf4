/*
 * Paints colour gradients and white text through the caller's painter; drawText leaves its pen and
 * font set there.
 */
#include "shell/brandpaint.h"

#include <QLinearGradient>
#include <QPainter>

namespace brandpaint {

void fillGround(QPainter& p, const QRectF& r, const QColor& from, const QColor& to, bool horizontal)
{
    // Both ends come from r, so the two colours span it at any size.
    QLinearGradient g(r.topLeft(), horizontal ? r.topRight() : r.bottomRight());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(r, g);
}

void drawText(QPainter& p, QFont font, int pixelSize, bool bold, const QRectF& r, int flags, const QString& text)
{
    p.setPen(Qt::white);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    p.setFont(font);
    p.drawText(r, flags, text);
}

}  // namespace brandpaint
