/*
 * Draws the start-up splash and steps it through its status texts. Showing the window runs
 * FormActivate, which fills the product constants, paints the picture from them and starts Timer1.
 * Each tick of Timer1 then moves the global loadingStep on by one, and the tick that finds it at 3
 * accepts the dialog. The constants are shared with the other windows, so their captions depend on
 * this activation having run first.
 */
#include "shell/loading.h"
#include "shell/brandpaint.h"

#include "platform/os/programfolder.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QUrl>

QString productUrl, productTele, makerFullName, makerShortName, brandName, programVersion;
int loadingStep = 1;

void initConstants()
{
    // the help page shipped with the program: no web site answers for it
    productUrl = QUrl::fromLocalFile(ProgramFolder::file(QStringLiteral("readme.htm"))).toString();
    productTele = QStringLiteral("400-800-2021");
    makerFullName = QStringLiteral("岚禾软件科技有限公司");
    makerShortName = QStringLiteral("岚禾软件");
    brandName = QStringLiteral("岚禾");
    programVersion = QStringLiteral("2021V2");
}

namespace {

// The splash picture is drawn rather than shipped: a calm gradient with
// the product name.
QPixmap splashPicture(const QSize& size)
{
    // A new QPixmap holds undefined pixels, so the ground is painted over the whole rectangle
    // before the shapes and text.
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    brandpaint::fillGround(p, pm.rect(), QColor(0x1f, 0x4e, 0x8c), QColor(0x3f, 0x9b, 0xc9));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 28));
    // At 700 x 323 this circle is centred at about (595, 32) with a radius of about 226, so the
    // picture's edges cut it off.
    p.drawEllipse(QPointF(size.width() * 0.85, size.height() * 0.1), size.height() * 0.7, size.height() * 0.7);
    p.drawEllipse(QPointF(size.width() * 0.1, size.height() * 1.05), size.height() * 0.5, size.height() * 0.5);
    const QFont face(QStringLiteral("Noto Sans CJK SC"));
    brandpaint::drawText(p, face, 44, true, QRect(48, 70, size.width() - 96, 70), Qt::AlignLeft | Qt::AlignVCenter,
                         brandName + QStringLiteral("进销存管理系统"));
    brandpaint::drawText(p, face, 18, false, QRect(52, 145, size.width() - 96, 30),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("采购 · 销售 · 库存 · 往来帐款  ") + programVersion);
    return pm;
}

}  // namespace

TF_Loading::TF_Loading(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
    , Image1(new QLabel(this))
    , lMsg(new QLabel(this))
{
    setObjectName(QStringLiteral("F_Loading"));
    setFixedSize(700, 323);
    Image1->setScaledContents(true);
    QFont bold = lMsg->font();
    bold.setBold(true);
    lMsg->setFont(bold);
    lMsg->setStyleSheet(QStringLiteral("color: white;"));
    lMsg->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TF_Loading::Timer1Timer);
    // Centring uses rect(), so it has to come after setFixedSize. Without a primary screen the
    // window is left where it is.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    layoutChildren();
}

void TF_Loading::layoutChildren()
{
    Image1->setGeometry(rect());
    // At 700 x 323 the text starts at (380, 275) and ends 24 pixels before the right edge.
    lMsg->setGeometry(width() - 320, height() - 48, 296, 24);
}

void TF_Loading::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutChildren();
}

void TF_Loading::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TF_Loading::FormActivate()
{
    // Dates and times are always written with explicit "yyyy-MM-dd" and
    // "HH:mm:ss" patterns here, so there are no process formats to force.
    initConstants();
    // Comes after initConstants, because the picture contains brandName and programVersion, which
    // are empty until then.
    Image1->setPixmap(splashPicture(size()));
    setWindowTitle(brandName + QStringLiteral("进销存管理系统"));
    Timer1.start(1000);
    lMsg->setText(QStringLiteral("正在装载系统......"));
    loadingStep = 1;
}

void TF_Loading::Timer1Timer()
{
    // Each branch returns, so one tick makes one step: new text after one second and after two,
    // closing after three.
    if (loadingStep == 3) {
        Timer1.stop();
        accept();
        return;
    }
    if (loadingStep == 2) {
        lMsg->setText(QStringLiteral("系统即将启动......"));
        loadingStep = 3;
        return;
    }
    if (loadingStep == 1) {
        lMsg->setText(QStringLiteral("正在设置环境参数......"));
        loadingStep = 2;
    }
}
