#pragma once
#include <QRectF>
#include <QString>

class QPainter;

namespace report {

// Draws the symbol into rect (device units of the painter); the human
// readable text, when wanted, goes under the bars in the given pixel size.
// False when the data cannot be encoded in that symbology (nothing drawn).
bool drawBarcode(QPainter& p, const QRectF& rect, const QString& type, const QString& data,
                 bool showText, double textPixelSize, const QString& fontFamily);

}  // namespace report
