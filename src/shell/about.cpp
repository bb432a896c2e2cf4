/*
 * Paints the frameless about box itself, with its two-colour ground, name and version, and lays
 * the link over it as a child label filled on activation.
 */
#include "shell/about.h"

#include "platform/ui/windowkeys.h"
#include "shell/loading.h"
#include "shell/brandpaint.h"

#include <QLabel>
#include <QPainter>

TF_About::TF_About(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), homeUrl(new QLabel(this))
{
    setObjectName(QStringLiteral("F_About"));
    setFixedSize(460, 280);
    homeUrl->setOpenExternalLinks(true);
    homeUrl->setGeometry(30, 230, 400, 24);
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] { accept(); });
}

void TF_About::FormActivate()
{
    // The one argument fills both places, the link's target and its text. It is escaped so that a
    // quote or an ampersand in the address cannot break the markup.
    homeUrl->setText(QStringLiteral("<a style='color:white' href='%1'>%1</a>").arg(productUrl.toHtmlEscaped()));
}

void TF_About::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    brandpaint::fillGround(p, rect(), QColor(0x3f, 0x9b, 0xc9), QColor(0x1f, 0x4e, 0x8c));
    brandpaint::drawText(p, font(), 26, true, QRect(30, 60, width() - 60, 50), Qt::AlignLeft,
                         brandName + QStringLiteral("进销存管理系统"));
    brandpaint::drawText(p, font(), 14, false, QRect(30, 120, width() - 60, 30), Qt::AlignLeft, programVersion);
}
