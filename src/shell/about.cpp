#include "shell/about.h"

#include "shell/adminutil.h"
#include "shell/loading.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

TF_About::TF_About(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), homeUrl(new QLabel(this))
{
    setObjectName(QStringLiteral("F_About"));
    setFixedSize(460, 280);
    homeUrl->setOpenExternalLinks(true);
    homeUrl->setGeometry(30, 230, 400, 24);
    adminutil::onKey(this, QKeySequence(Qt::Key_Escape), [this] { accept(); });
}

void TF_About::FormActivate()
{
    homeUrl->setText(QStringLiteral("<a style='color:white' href='%1'>%1</a>").arg(productUrl.toHtmlEscaped()));
}

void TF_About::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0x3f, 0x9b, 0xc9));
    g.setColorAt(1, QColor(0x1f, 0x4e, 0x8c));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(30, 60, width() - 60, 50), Qt::AlignLeft, brandName + QStringLiteral("进销存管理系统"));
    f.setPixelSize(14);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(30, 120, width() - 60, 30), Qt::AlignLeft, programVersion);
}
