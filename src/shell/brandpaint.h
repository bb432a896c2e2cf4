#pragma once
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// The branded surfaces of the shell's windows (start-up, login, main
// window, about, lock screen): a gradient ground with white writing.
namespace brandpaint {

// Fills r with a gradient from `from` to `to`: corner to corner, or left
// to right when horizontal.
void fillGround(QPainter& p, const QRectF& r, const QColor& from, const QColor& to, bool horizontal = false);

// Writes text in white in font at pixelSize, bold or not.
void drawText(QPainter& p, QFont font, int pixelSize, bool bold, const QRectF& r, int flags, const QString& text);

}  // namespace brandpaint
