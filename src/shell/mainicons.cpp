/*
 * Paints the button pictures in code: a rounded tile with a colour gradient and a white line
 * drawing on top. mainIcon calls mainPixmap twice, for the coloured and the grey picture;
 * mainPixmap sets up the scale, tile and pen and hands the painter to draw, which picks the
 * strokes for the requested Pictogram. Helpers such as arrow, box and page are shared by several
 * pictures and use whatever pen and brush the painter already has. Their coordinates are grid
 * units, so nothing in them depends on the final pixel size.
 */
#include "shell/mainicons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

// Pictograms are drawn on a 64 x 64 grid and scaled.
void arrow(QPainter& p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    // This line runs backwards from the tip, so shortening it to 9 and turning it 35 degrees
    // either way keeps the tip fixed and gives the two barbs.
    const QLineF l(to, from);
    QLineF a = l;
    a.setLength(9);
    a.setAngle(l.angle() + 35);
    QLineF b = l;
    b.setLength(9);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

// The lid edge lies 35% down and the short seam runs from the top to it: a box 20 high starting at
// y 10 gets its edge at y 17.
void box(QPainter& p, QRectF r)
{
    p.drawRect(r);
    p.drawLine(QPointF(r.left(), r.top() + r.height() * 0.35), QPointF(r.right(), r.top() + r.height() * 0.35));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.top() + r.height() * 0.35));
}

// Outlines a sheet with its top right corner cut by 8 and spreads the text lines over the height
// less 18, starting 12 below the top. The ledger page, 44 high from y 10 with four lines, gets a
// step of 26 / 4 = 6.5 and lines at 22, 28.5, 35 and 41.5. Zero lines leaves the sheet blank for
// the caller's own marks.
void page(QPainter& p, QRectF r, int lines = 3)
{
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - 8, r.top());
    path.lineTo(r.right(), r.top() + 8);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.drawPath(path);
    for (int i = 0; i < lines; ++i) {
        const double y = r.top() + 12 + i * (r.height() - 18) / qMax(1, lines);
        p.drawLine(QPointF(r.left() + 5, y), QPointF(r.right() - 5, y));
    }
}

// The point at lies between head and shoulders. At scale 1 the head spans 15 to 3 above it; the
// shoulder curve, open at the bottom, peaks 3.5 below it and ends 14 below.
void person(QPainter& p, QPointF at, double scale = 1.0)
{
    p.drawEllipse(at + QPointF(0, -9 * scale), 6 * scale, 6 * scale);
    QPainterPath body;
    body.moveTo(at + QPointF(-12 * scale, 14 * scale));
    body.cubicTo(at + QPointF(-12 * scale, 0), at + QPointF(12 * scale, 0), at + QPointF(12 * scale, 14 * scale));
    p.drawPath(body);
}

void coin(QPainter& p, QPointF c, const QString& sign)
{
    p.drawEllipse(c, 13, 13);
    // The pixel size counts in grid units because the painter is scaled, so the sign grows with
    // the coin. The bold font stays set afterwards, and text drawn later in the same picture would
    // inherit it.
    QFont f = p.font();
    f.setPixelSize(16);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(c.x() - 13, c.y() - 13, 26, 26), Qt::AlignCenter, sign);
}

// Draws eight teeth 45 degrees apart, each as two sides and an outer edge, then the rim and the
// hub. The teeth stand 5 outside r, so a gear of radius 13 needs 18 units around its centre.
void gear(QPainter& p, QPointF c, double r)
{
    QPainterPath path;
    for (int i = 0; i < 8; ++i) {
        QLineF l(c, c + QPointF(r + 5, 0));
        l.setAngle(i * 45.0);
        QLineF w1(c, c + QPointF(r + 5, 0));
        w1.setAngle(i * 45.0 - 10);
        QLineF w2(c, c + QPointF(r + 5, 0));
        w2.setAngle(i * 45.0 + 10);
        // The fraction r / (r + 5) is where the ray crosses the rim, so a tooth side starts on the
        // circle; with r = 10 that is two thirds of the ray's 15 units.
        p.drawLine(w1.pointAt(r / (r + 5)), w1.p2());
        p.drawLine(w2.pointAt(r / (r + 5)), w2.p2());
        p.drawLine(w1.p2(), w2.p2());
    }
    p.drawEllipse(c, r, r);
    p.drawEllipse(c, r * 0.4, r * 0.4);
}

// Top and height of each bar add up to 50, the y of the base line, so one can't change without the
// other.
void bars(QPainter& p)
{
    p.drawLine(QPointF(14, 50), QPointF(50, 50));
    p.drawRect(QRectF(18, 34, 7, 16));
    p.drawRect(QRectF(29, 24, 7, 26));
    p.drawRect(QRectF(40, 16, 7, 34));
}

// Every Pictogram value has its case and there is no default; a value added without one would give
// a bare tile. Cases that declare a local path, polygon or font need their own braces, since a
// jump to a later label may not pass an initialisation.
void draw(QPainter& p, Pictogram kind)
{
    switch (kind) {
    // Receipt and Issue share the box and the arrow's end points, swapped, so only the direction
    // tells goods in from goods out.
    case Pictogram::Receipt:
        box(p, QRectF(16, 30, 32, 22));
        arrow(p, QPointF(32, 8), QPointF(32, 26));
        break;
    case Pictogram::Issue:
        box(p, QRectF(16, 30, 32, 22));
        arrow(p, QPointF(32, 26), QPointF(32, 8));
        break;
    case Pictogram::Return: {
        QPainterPath path;
        path.moveTo(46, 46);
        path.lineTo(46, 30);
        // arcTo takes degrees, counterclockwise from the right: the half circle runs from (46, 30)
        // over the top to (18, 30), where the arrow carries on downwards. The drawArc calls below
        // count in sixteenths of a degree instead.
        path.arcTo(QRectF(18, 16, 28, 28), 0, 180);
        p.drawPath(path);
        arrow(p, QPointF(18, 28), QPointF(18, 40));
        break;
    }
    case Pictogram::Production:
        gear(p, QPointF(26, 36), 9);
        box(p, QRectF(38, 14, 16, 14));
        break;
    case Pictogram::Rework:
        gear(p, QPointF(32, 32), 10);
        arrow(p, QPointF(52, 52), QPointF(40, 44));
        break;
    case Pictogram::Requisition:
        box(p, QRectF(10, 28, 22, 18));
        person(p, QPointF(46, 34));
        arrow(p, QPointF(22, 18), QPointF(40, 18));
        break;
    case Pictogram::Stats:
        bars(p);
        break;
    case Pictogram::Stock:
        box(p, QRectF(12, 34, 20, 18));
        box(p, QRectF(32, 34, 20, 18));
        box(p, QRectF(22, 14, 20, 18));
        break;
    case Pictogram::Transfer:
        box(p, QRectF(8, 30, 18, 16));
        box(p, QRectF(38, 30, 18, 16));
        arrow(p, QPointF(16, 20), QPointF(48, 20));
        break;
    case Pictogram::LossOverflow:
        box(p, QRectF(14, 26, 24, 22));
        p.drawLine(QPointF(44, 20), QPointF(54, 20));
        p.drawLine(QPointF(44, 40), QPointF(54, 40));
        p.drawLine(QPointF(49, 35), QPointF(49, 45));
        break;
    case Pictogram::Stocktake:
        // No text lines are requested because the loop adds its own three rows, 10 apart, each a
        // tick and a line.
        page(p, QRectF(14, 10, 30, 42), 0);
        for (int i = 0; i < 3; ++i) {
            p.drawLine(QPointF(19, 22 + i * 10), QPointF(23, 26 + i * 10));
            p.drawLine(QPointF(23, 26 + i * 10), QPointF(29, 18 + i * 10));
            p.drawLine(QPointF(32, 23 + i * 10), QPointF(40, 23 + i * 10));
        }
        break;
    case Pictogram::Alarm: {
        QPainterPath bell;
        bell.moveTo(16, 44);
        bell.lineTo(48, 44);
        // The two curves mirror each other about x = 32; moving a control point of one needs the
        // same move in the other.
        bell.cubicTo(42, 38, 44, 16, 32, 14);
        bell.cubicTo(20, 16, 22, 38, 16, 44);
        p.drawPath(bell);
        p.drawEllipse(QPointF(32, 49), 4, 4);
        break;
    }
    // The arrow points at the coin here, and Payable swaps its ends to point away. The near end
    // stays about 4 units outside the coin's edge.
    case Pictogram::Receivable:
        coin(p, QPointF(26, 34), QStringLiteral("¥"));
        arrow(p, QPointF(54, 20), QPointF(42, 28));
        break;
    case Pictogram::Payable:
        coin(p, QPointF(26, 34), QStringLiteral("¥"));
        arrow(p, QPointF(42, 28), QPointF(54, 20));
        break;
    case Pictogram::Ledger:
        page(p, QRectF(14, 10, 36, 44), 4);
        break;
    case Pictogram::Goods: {
        QPainterPath tag;
        tag.moveTo(14, 18);
        tag.lineTo(34, 14);
        tag.lineTo(52, 34);
        tag.lineTo(34, 52);
        tag.lineTo(14, 34);
        tag.closeSubpath();
        p.drawPath(tag);
        p.drawEllipse(QPointF(24, 24), 3, 3);
        break;
    }
    // Body and cab both end at y 44, where the wheels, centred at 48 with radius 4, touch them.
    case Pictogram::Supplier:
        p.drawRect(QRectF(10, 26, 26, 18));
        p.drawRect(QRectF(36, 32, 14, 12));
        p.drawEllipse(QPointF(18, 48), 4, 4);
        p.drawEllipse(QPointF(42, 48), 4, 4);
        break;
    case Pictogram::Customer:
        person(p, QPointF(24, 34));
        person(p, QPointF(42, 36), 0.8);
        break;
    case Pictogram::Department:
        p.drawRect(QRectF(24, 10, 16, 12));
        p.drawRect(QRectF(10, 40, 16, 12));
        p.drawRect(QRectF(38, 40, 16, 12));
        // The connecting lines leave the upper box at its lower edge, 22, branch at 31 and end at
        // 40, the top of the two lower boxes.
        p.drawLine(QPointF(32, 22), QPointF(32, 31));
        p.drawLine(QPointF(18, 31), QPointF(46, 31));
        p.drawLine(QPointF(18, 31), QPointF(18, 40));
        p.drawLine(QPointF(46, 31), QPointF(46, 40));
        break;
    case Pictogram::Settings:
        gear(p, QPointF(32, 32), 13);
        break;
    case Pictogram::Operator:
        person(p, QPointF(28, 32));
        gear(p, QPointF(46, 44), 5);
        break;
    case Pictogram::Role:
        person(p, QPointF(26, 34));
        p.drawRect(QRectF(40, 30, 14, 12));
        // The half circle ends at y 29; the width of the pen closes the gap to the lock body at
        // 30.
        p.drawArc(QRectF(42, 22, 10, 14), 0, 180 * 16);
        break;
    case Pictogram::Warehouse: {
        QPolygonF roof;
        roof << QPointF(8, 28) << QPointF(32, 12) << QPointF(56, 28);
        p.drawPolyline(roof);
        p.drawRect(QRectF(14, 28, 36, 24));
        p.drawRect(QRectF(24, 36, 16, 16));
        break;
    }
    case Pictogram::Employee:
        person(p, QPointF(32, 32), 1.2);
        break;
    case Pictogram::Cleanup:
        p.drawLine(QPointF(44, 10), QPointF(30, 36));
        p.drawRect(QRectF(18, 36, 22, 8));
        for (int x = 20; x <= 38; x += 6)
            p.drawLine(QPointF(x, 44), QPointF(x - 3, 54));
        break;
    case Pictogram::Design:
        page(p, QRectF(12, 10, 30, 42), 3);
        p.drawLine(QPointF(52, 18), QPointF(34, 48));
        p.drawLine(QPointF(34, 48), QPointF(32, 54));
        break;
    case Pictogram::Opening:
        page(p, QRectF(12, 10, 30, 42), 3);
        p.drawLine(QPointF(40, 46), QPointF(54, 46));
        p.drawLine(QPointF(47, 39), QPointF(47, 53));
        break;
    case Pictogram::Skin: {
        QPainterPath pal;
        pal.addEllipse(QRectF(10, 14, 44, 36));
        p.drawPath(pal);
        p.drawEllipse(QPointF(22, 26), 3, 3);
        p.drawEllipse(QPointF(32, 22), 3, 3);
        p.drawEllipse(QPointF(42, 26), 3, 3);
        p.drawEllipse(QPointF(38, 40), 5, 5);
        break;
    }
    case Pictogram::AccountSet:
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QRectF(16, 14 + i * 12, 32, 10));
        // The sides join the mid-heights of the first and last ellipse, 14 + 5 = 19 and 38 + 5 =
        // 43.
        p.drawLine(QPointF(16, 19), QPointF(16, 43));
        p.drawLine(QPointF(48, 19), QPointF(48, 43));
        break;
    case Pictogram::Backup:
        p.drawEllipse(QRectF(14, 10, 36, 10));
        p.drawLine(QPointF(14, 15), QPointF(14, 42));
        p.drawLine(QPointF(50, 15), QPointF(50, 42));
        // Starting at 180 degrees and sweeping another 180 draws only the lower half, so the
        // hidden back edge of the cylinder is left out. Its ends at y 42 meet the two sides.
        p.drawArc(QRectF(14, 37, 36, 10), 180 * 16, 180 * 16);
        arrow(p, QPointF(32, 24), QPointF(32, 40));
        break;
    case Pictogram::Settlement:
        page(p, QRectF(12, 10, 28, 40), 3);
        p.drawEllipse(QPointF(44, 44), 10, 10);
        p.drawLine(QPointF(39, 44), QPointF(43, 48));
        p.drawLine(QPointF(43, 48), QPointF(50, 40));
        break;
    case Pictogram::Note:
        p.drawRect(QRectF(14, 14, 36, 36));
        p.drawLine(QPointF(20, 24), QPointF(44, 24));
        p.drawLine(QPointF(20, 32), QPointF(44, 32));
        p.drawLine(QPointF(20, 40), QPointF(36, 40));
        break;
    case Pictogram::ShiftChange:
        person(p, QPointF(20, 34), 0.8);
        person(p, QPointF(46, 34), 0.8);
        arrow(p, QPointF(26, 16), QPointF(40, 16));
        break;
    case Pictogram::Password:
        p.drawRect(QRectF(18, 30, 28, 22));
        p.drawArc(QRectF(22, 14, 20, 28), 0, 180 * 16);
        // The arc ends at y 28, so two short lines carry the shackle down to the lock body at 30.
        p.drawLine(QPointF(22, 28), QPointF(22, 30));
        p.drawLine(QPointF(42, 28), QPointF(42, 30));
        p.drawEllipse(QPointF(32, 40), 3, 3);
        break;
    case Pictogram::Search:
        p.drawEllipse(QPointF(28, 28), 13, 13);
        p.drawLine(QPointF(38, 38), QPointF(52, 52));
        break;
    case Pictogram::Help: {
        p.drawEllipse(QPointF(32, 32), 20, 20);
        QFont f = p.font();
        f.setPixelSize(26);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(12, 12, 40, 40), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case Pictogram::Book:
        p.drawRect(QRectF(12, 14, 20, 36));
        p.drawRect(QRectF(32, 14, 20, 36));
        p.drawLine(QPointF(16, 24), QPointF(28, 24));
        p.drawLine(QPointF(36, 24), QPointF(48, 24));
        break;
    case Pictogram::Exit:
        // From 120 degrees the arc sweeps 300 and stops at 60, leaving a gap at the top for the
        // vertical stroke.
        p.drawArc(QRectF(14, 14, 36, 36), 120 * 16, 300 * 16);
        p.drawLine(QPointF(32, 8), QPointF(32, 30));
        break;
    case Pictogram::Payment:
        p.drawRect(QRectF(18, 8, 28, 48));
        p.drawLine(QPointF(28, 50), QPointF(36, 50));
        coin(p, QPointF(32, 28), QStringLiteral("¥"));
        break;
    }
}

}  // namespace

QPixmap mainPixmap(Pictogram kind, const QColor& tile, int size)
{
    QPixmap pm(size, size);
    // A new pixmap has undefined contents; clearing it keeps the area outside the rounded corners
    // transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Dividing by 64.0 keeps the fraction: size 32 gives 0.5, where integer division would give 0.
    // Pen widths scale too, so 3.2 becomes 1.6 pixels.
    p.scale(size / 64.0, size / 64.0);
    QLinearGradient g(0, 0, 0, 64);
    g.setColorAt(0, tile.lighter(125));
    g.setColorAt(1, tile.darker(115));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, 62, 62), 12, 12);
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The gradient brush must go before draw runs, or closed shapes would be filled with it
    // instead of staying outlines.
    p.setBrush(Qt::NoBrush);
    draw(p, kind);
    return pm;
}

// The grey picture is registered explicitly because Qt would otherwise derive a disabled one from
// the coloured tile. The colour passed in therefore has no effect on a disabled button.
QIcon mainIcon(Pictogram kind, const QColor& tile, int size)
{
    QIcon icon(mainPixmap(kind, tile, size));
    // disabled buttons (windows not there yet) show a grey tile
    icon.addPixmap(mainPixmap(kind, QColor(0xa8, 0xae, 0xb4), size), QIcon::Disabled);
    return icon;
}
