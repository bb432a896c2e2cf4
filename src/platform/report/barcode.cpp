/*
 * Encodes a string with zint into a list of vector rectangles and paints them, scaled, into the
 * target rectangle. For linear codes Qt draws the text below the bars. The symbol is freed on both
 * ways out after its creation, and the painter's state is saved before drawing and restored after
 * it.
 */
#include "platform/report/barcode.h"

#include <QFont>
#include <QPainter>
#include <zint.h>

namespace report {

namespace {
int symbologyOf(const QString& type)
{
    const QString t = type.toLower();
    if (t == u"code39") return BARCODE_CODE39;
    if (t == u"ean13") return BARCODE_EANX;
    if (t == u"qr") return BARCODE_QRCODE;
    // An unknown or empty type name ends up as Code 128.
    return BARCODE_CODE128;
}
}  // namespace

bool drawBarcode(QPainter& p, const QRectF& rect, const QString& type, const QString& data,
                 bool showText, double textPixelSize, const QString& fontFamily)
{
    if (data.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return false;
    zint_symbol* sym = ZBarcode_Create();
    sym->symbology = symbologyOf(type);
    sym->input_mode = UNICODE_MODE;
    // zint's own text stays off, because the text is drawn below in the caller's font.
    sym->show_hrt = 0;
    sym->whitespace_width = 0;
    const QByteArray utf8 = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        sym, reinterpret_cast<const unsigned char*>(utf8.constData()), utf8.size(), 0);
    // Codes below ZINT_ERROR are warnings, and the symbol is still drawn.
    if (rc >= ZINT_ERROR || !sym->vector || sym->vector->width <= 0 || sym->vector->height <= 0) {
        ZBarcode_Delete(sym);
        return false;
    }
    const bool twoD = sym->symbology == BARCODE_QRCODE;
    QRectF bars = rect;
    QRectF textRect;
    if (showText && !twoD) {
        const double th = textPixelSize * 1.3;
        // The bars keep at least half the height: in a rect 20 high with text of 10, th is 13 and
        // the bars get 10 rather than 7.
        bars.setHeight(qMax(rect.height() - th, rect.height() * 0.5));
        textRect = QRectF(rect.left(), bars.bottom(), rect.width(), rect.bottom() - bars.bottom());
    }
    double sx = bars.width() / sym->vector->width;
    double sy = bars.height() / sym->vector->height;
    QPointF origin = bars.topLeft();
    if (twoD) {
        // square modules, centred
        const double s = qMin(sx, sy);
        origin += QPointF((bars.width() - sym->vector->width * s) / 2,
                          (bars.height() - sym->vector->height * s) / 2);
        sx = sy = s;
    }
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (zint_vector_rect* r = sym->vector->rectangles; r; r = r->next) {
        // zint places a rectangle by its top-left corner
        p.drawRect(QRectF(origin.x() + r->x * sx, origin.y() + r->y * sy, r->width * sx, r->height * sy));
    }
    if (textRect.isValid()) {
        QFont f(fontFamily);
        f.setPixelSize(qMax(1, int(textPixelSize)));
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, data);
    }
    p.restore();
    ZBarcode_Delete(sym);
    return true;
}

}  // namespace report
