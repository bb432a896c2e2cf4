/*
 * Builds the main window and starts the program's other windows from it. Most buttons have an
 * entry in m_actions, which setAction fills and runAction reads: it tests the rights, then opens a
 * window by class name or calls the entry's own function. runAfterModal surrounds such steps and
 * calls FormActivate again once the outermost one has ended, which reloads settings and arms the
 * timers. The login reaches this window through static hooks set in the constructor. Closing goes
 * through FormClose, which asks, writes the log, may make a backup and then ends the program.
 */
#include "shell/mainform.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rights.h"
#include "coreui/inputrules.h"
#include "platform/db/connection.h"
#include "platform/os/clock.h"
#include "platform/os/programfolder.h"
#include "platform/ui/errorhandler.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "shell/backup.h"
#include "shell/loading.h"
#include "shell/login.h"
#include "shell/mainicons.h"
#include "shell/params.h"
#include "shell/startup.h"
#include "shell/brandpaint.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QShortcut>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor, so it is null before the window exists and
// after it is gone.
TF_MainForm* F_MainForm = nullptr;
// A replaceable hook: FormClose calls it as its last step and skips it when it is empty.
std::function<void()> TF_MainForm::terminateApplication = [] { QCoreApplication::exit(0); };

namespace {
// how often a tick that came during a ledger tool's write looks again
constexpr int kAfterWriteMs = 1000;

// One accent colour per panel, used for its menu button, its head picture and its work buttons.
// The last one, kTools, colours the shortcuts of the right bar.
const QColor kReceipts(0x2f, 0x7f, 0xd0);
const QColor kIssues(0x2e, 0x9b, 0x61);
const QColor kStock(0xe0, 0x8a, 0x1e);
const QColor kStats(0x7b, 0x57, 0xc4);
const QColor kMoney(0x1c, 0x9a, 0xa6);
const QColor kBasic(0xcf, 0x55, 0x4b);
const QColor kTools(0x3d, 0x5a, 0x80);

// The background bitmap "bg": a quiet tile repeated over the window.
QPixmap backgroundTile()
{
    // The lines lie where x + y is 0, 48 and 96. The first and last only touch the top left and
    // bottom right corners, but without them the diagonal stripes would show gaps where four tiles
    // meet.
    QPixmap pm(48, 48);
    pm.fill(QColor(0xe9, 0xef, 0xf5));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xdc, 0xe4, 0xed), 1));
    p.drawLine(0, 48, 48, 0);
    p.drawLine(-24, 24, 24, -24);
    p.drawLine(24, 72, 72, 24);
    return pm;
}

// The picture at the head of a panel.
QPixmap panelPicture(const QString& title, const QString& subtitle, const QColor& accent, Pictogram kind)
{
    // The pixmap is made transparent first, because the rounded rectangle leaves its corners
    // unpainted and the card behind has to show through there.
    QPixmap pm(760, 78);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, pm.width(), 0);
    g.setColorAt(0, accent);
    g.setColorAt(1, accent.lighter(160));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, pm.width(), pm.height()), 12, 12);
    p.setBrush(QColor(255, 255, 255, 36));
    p.drawEllipse(QPointF(pm.width() - 70, 10), 64, 64);
    p.drawEllipse(QPointF(pm.width() - 170, 80), 40, 40);
    p.drawPixmap(16, 11, mainPixmap(kind, accent.darker(120), 56));
    QFont face;
    face.setFamily(QStringLiteral("Noto Sans CJK SC"));
    brandpaint::drawText(p, face, 24, true, QRectF(88, 10, 600, 34), Qt::AlignLeft | Qt::AlignVCenter, title);
    brandpaint::drawText(p, face, 13, false, QRectF(88, 44, 640, 24), Qt::AlignLeft | Qt::AlignVCenter, subtitle);
    return pm;
}

// The window's client area: the tiled background behind the bars.
class Backdrop : public QWidget {
public:
    // The form is both the parent and the painter of the background, so the pointer stays valid
    // for as long as this widget lives.
    explicit Backdrop(TF_MainForm* form) : QWidget(form), m_form(form) {}

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        m_form->FormPaint(p, e->rect());
    }

private:
    TF_MainForm* m_form;
};

// The product name is painted rather than held in a label. brandName is read at each paint, so a
// bar built while the constants are still empty shows the name once it is painted after
// initConstants.
class TopBar : public QWidget {
public:
    explicit TopBar(QWidget* parent) : QWidget(parent) { setFixedHeight(86); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        brandpaint::fillGround(p, rect(), QColor(0x17, 0x3f, 0x73), QColor(0x2f, 0x86, 0xbf), true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 22));
        p.drawEllipse(QPointF(width() * 0.45, -30), 120, 120);
        brandpaint::drawText(p, font(), 26, true, QRect(24, 0, 520, height()), Qt::AlignLeft | Qt::AlignVCenter,
                             brandName + QStringLiteral("进销存管理系统"));
    }
};

// A rounded white sheet that carries the menu, the panels or the shortcuts. Its fill is slightly
// transparent, so the background tile shines through. The half-pixel inset keeps the one-pixel
// border wholly inside the widget and sharp.
class Card : public QWidget {
public:
    explicit Card(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xd3, 0xdc, 0xe6), 1));
        p.setBrush(QColor(255, 255, 255, 238));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// Makes a button with the look shared by the whole window. The buttons take no keyboard focus, so
// a click does not move it. The caller still has to give the button a size, a style sheet and,
// through setAction, something to do.
QToolButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QString& tip, Pictogram kind,
                        const QColor& color, int iconSize, Qt::ToolButtonStyle style)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(tip);
    b->setIcon(mainIcon(kind, color, iconSize));
    b->setIconSize(QSize(iconSize, iconSize));
    b->setToolButtonStyle(style);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// buildRightBar reuses this sheet and swaps the text "15px" for "13px". If the font size is
// changed here, that replacement has to change with it, or the narrow right bar gets the large
// font.
const char* kWorkButtonStyle =
    "QToolButton { border: 1px solid transparent; border-radius: 10px; padding: 6px; color: #22323f;"
    " font-size: 15px; }"
    "QToolButton:hover { background: rgba(47,127,208,0.10); border-color: rgba(47,127,208,0.35); }"
    "QToolButton:pressed { background: rgba(47,127,208,0.22); }"
    "QToolButton:disabled { color: #a3acb5; }";

}  // namespace

// The order of the building steps matters. The panels register the actions that the right bar
// copies, and showPanel needs both the panels and the right bar's buttons. The status bar has to
// exist before a hook or a clock tick can write to its panes.
TF_MainForm::TF_MainForm(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("F_MainForm"));
    F_MainForm = this;
    m_background = backgroundTile();

    auto* backdrop = new Backdrop(this);
    auto* outer = new QVBoxLayout(backdrop);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* top = new TopBar(backdrop);
    buildTopBar(top);
    outer->addWidget(top);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(12);
    auto* left = new Card(backdrop);
    left->setFixedWidth(160);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(8, 12, 8, 12);
    leftLayout->setSpacing(6);
    // Each row holds the address of a member pointer, so the loop below both creates the button
    // and stores it in its field. The order of the rows is the panel number: showPanel checks the
    // button at index n - 1.
    struct Menu {
        QToolButton** button;
        const char* name;
        const char* caption;
        Pictogram kind;
        QColor color;
    } menus[] = {
        {&menu1_btn, "menu1_btn", "入库管理", Pictogram::Receipt, kReceipts},
        {&menu2_btn, "menu2_btn", "出库管理", Pictogram::Issue, kIssues},
        {&menu3_btn, "menu3_btn", "库存管理", Pictogram::Stock, kStock},
        {&menu4_btn, "menu4_btn", "统计报表", Pictogram::Stats, kStats},
        {&menu5_btn, "menu5_btn", "往来帐款", Pictogram::Ledger, kMoney},
        {&menu6_btn, "menu6_btn", "基础资料", Pictogram::Settings, kBasic},
    };
    for (const Menu& m : menus) {
        const QString caption = QString::fromUtf8(m.caption);
        *m.button = makeButton(left, m.name, caption, caption, m.kind, m.color, 34, Qt::ToolButtonTextBesideIcon);
        (*m.button)->setCheckable(true);
        (*m.button)->setFixedSize(144, 58);
        (*m.button)->setStyleSheet(QStringLiteral(
            "QToolButton { border: 1px solid transparent; border-radius: 8px; padding-left: 8px; color: #22323f;"
            " font-size: 15px; text-align: left; }"
            "QToolButton:hover { background: #eef4fa; }"
            "QToolButton:checked { background: #dfeaf6; border-color: #9fbfe0; font-weight: bold; }"));
        leftLayout->addWidget(*m.button);
        m_menuButtons << *m.button;
    }
    leftLayout->addStretch();
    connect(menu1_btn, &QToolButton::clicked, this, &TF_MainForm::menu1_btnClick);
    connect(menu2_btn, &QToolButton::clicked, this, &TF_MainForm::menu2_btnClick);
    connect(menu3_btn, &QToolButton::clicked, this, &TF_MainForm::menu3_btnClick);
    connect(menu4_btn, &QToolButton::clicked, this, &TF_MainForm::menu4_btnClick);
    connect(menu5_btn, &QToolButton::clicked, this, &TF_MainForm::menu5_btnClick);
    connect(menu6_btn, &QToolButton::clicked, this, &TF_MainForm::menu6_btnClick);
    body->addWidget(left);

    auto* centre = new Card(backdrop);
    // Has to run before buildRightBar, which copies actions out of m_actions. Copied too early, an
    // action would be an empty one, and runAction treats an empty module as needing no right.
    buildPanels(centre);
    body->addWidget(centre, 1);

    auto* right = new Card(backdrop);
    right->setFixedWidth(120);
    buildRightBar(right);
    body->addWidget(right);
    outer->addLayout(body, 1);
    setCentralWidget(backdrop);

    buildStatusBar();

    Timer1.setObjectName(QStringLiteral("Timer1"));
    TimerBackUp.setObjectName(QStringLiteral("TimerBackUp"));
    Timeremail.setObjectName(QStringLiteral("Timeremail"));
    connect(&Timer1, &QTimer::timeout, this, &TF_MainForm::Timer1Timer);
    connect(&TimerBackUp, &QTimer::timeout, this, &TF_MainForm::TimerBackUpTimer);
    connect(&Timeremail, &QTimer::timeout, this, &TF_MainForm::TimeremailTimer);
    // Only the interval is set here. FormActivate starts the clock, so it does not tick before the
    // window's first activation.
    m_clockTimer.setInterval(1000);
    connect(&m_clockTimer, &QTimer::timeout, this, [this] {
        RzClockStatus->setText(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    });

    // The key is captured by value, so each of the three shortcuts passes its own key to
    // FormKeyDown.
    for (int key : {int(Qt::Key_F1), int(Qt::Key_F2), int(Qt::Key_Escape)})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, [this, key] { FormKeyDown(key); });

    // What the login does to this window.
    TF_Login::setStatusPanes = [this](const QString& operatorPane, const QString& firstPane) {
        RzStatusPane_Admin->setText(operatorPane);
        RzStatusPane_Rj->setText(firstPane);
    };
    // The login calls this before it accepts. As the timer fires from the event loop, the login
    // can finish its remaining steps first, and the reminder windows follow about 200 ms later.
    TF_Login::startPostLoginTimer = [this] {
        Timer1.setSingleShot(true);
        Timer1.start(200);
    };
    // Does nothing as long as TF_Skin is not registered, so a login works without the skin window.
    TF_Login::applyOperatorSkin = [this] { invokeIfRegistered(QStringLiteral("TF_Skin"), "setAdminSkin"); };

    resize(1280, 800);
    // Brings panel, menu button and right bar into one consistent state before the window is first
    // seen. It stays hidden until FormActivate shows it maximized.
    showPanel(1);
    updateButtonStates();
    hide();
}

TF_MainForm::~TF_MainForm()
{
    // The three hooks captured this window. They are static and outlive it, so a login after its
    // destruction would otherwise call into freed memory. TF_Login tests each for being empty
    // before the call.
    TF_Login::setStatusPanes = nullptr;
    TF_Login::startPostLoginTimer = nullptr;
    TF_Login::applyOperatorSkin = nullptr;
    if (F_MainForm == this)
        F_MainForm = nullptr;
}

// ---------------------------------------------------------------- building

void TF_MainForm::buildTopBar(QWidget* top)
{
    // The wide left margin keeps the buttons off the product name that TopBar paints at the left.
    // The stretch pushes them to the right edge.
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(520, 4, 16, 4);
    row->setSpacing(4);
    row->addStretch();
    struct Tool {
        QToolButton** button;
        const char* name;
        const char* caption;
        Pictogram kind;
    } tools[] = {
        {&btn_Bqjl, "btn_Bqjl", "便签记录", Pictogram::Note},
        {&btn_Login, "btn_Login", "交班", Pictogram::ShiftChange},
        {&btn_ModiPwd, "btn_ModiPwd", "修改密码", Pictogram::Password},
        {&btn_Djcx, "btn_Djcx", "单据查询", Pictogram::Search},
        {&btn_Help, "btn_Help", "帮助", Pictogram::Help},
        {&btn_Rjbz, "btn_Rjbz", "软件帮助", Pictogram::Book},
        {&btn_Tcxt, "btn_Tcxt", "退出系统", Pictogram::Exit},
    };
    for (const Tool& t : tools) {
        const QString caption = QString::fromUtf8(t.caption);
        *t.button = makeButton(top, t.name, caption, caption, t.kind, QColor(255, 255, 255, 40), 36,
                               Qt::ToolButtonTextUnderIcon);
        (*t.button)->setFixedSize(76, 74);
        (*t.button)->setStyleSheet(QStringLiteral(
            "QToolButton { color: white; border: 1px solid transparent; border-radius: 8px; font-size: 13px; }"
            "QToolButton:hover { background: rgba(255,255,255,0.16); }"
            "QToolButton:disabled { color: rgba(255,255,255,0.45); }"));
        row->addWidget(*t.button);
    }

    // The fields of an action are module, rights, class name, refusal text and a function of its
    // own. With an empty module the button is open to every operator, and with an empty class name
    // updateButtonStates leaves it enabled.
    setAction(btn_Bqjl, {{}, {}, QStringLiteral("TF_Bqjl"), {}, {}});
    setAction(btn_Login, {{}, {}, {}, {}, [this] { btn_LoginClick(); }});
    setAction(btn_ModiPwd, {{}, {}, QStringLiteral("TF_PwdModi"), {}, {}});
    setAction(btn_Djcx, {QStringLiteral("tjgl"), {9}, QStringLiteral("TF_Djcx"), QStringLiteral("单据查询！"), {}});
    setAction(btn_Help, {{}, {}, {}, {}, [this] { btn_HelpClick(); }});
    setAction(btn_Rjbz, {{}, {}, QStringLiteral("TF_Rjbz"), {}, {}});
    // Exit uses close(), so the button, Esc and the title bar all pass through closeEvent and ask
    // the same question.
    setAction(btn_Tcxt, {{}, {}, {}, {}, [this] { close(); }});
}

void TF_MainForm::buildPanels(QWidget* centre)
{
    // All panels are put into the same cell of this grid and lie on top of each other. showPanel
    // picks the one that is visible.
    auto* stack = new QGridLayout(centre);
    stack->setContentsMargins(18, 18, 18, 18);

    // One panel: its picture on top, then its buttons in three columns.
    struct Item {
        QToolButton** button;
        const char* name;
        const char* caption;
        Pictogram kind;
        // The cell inside the panel. Two buttons may name the same cell if only one of them is
        // shown at a time, as the pairs of the statistics panel do.
        int row;
        int column;
    };
    // Builds one panel and stores it and its buttons in the given fields. The two picture
    // arguments belong together: when the first is passed, the second is written as well, so it
    // must not be null then. Only the statistics panel passes them, because it has two head
    // pictures to choose from.
    auto makePanel = [&](QWidget** panel, const char* name, const QString& title, const QString& subtitle,
                         const QColor& color, Pictogram kind, std::initializer_list<Item> items,
                         QLabel** picture = nullptr, QLabel** picture2 = nullptr, const QString& subtitle2 = {}) {
        auto* w = new QWidget(centre);
        w->setObjectName(QString::fromLatin1(name));
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(18);
        auto* pic = new QLabel(w);
        pic->setPixmap(panelPicture(title, subtitle, color, kind));
        v->addWidget(pic);
        if (picture) {
            *picture = pic;
            pic->setObjectName(QStringLiteral("img_Menu4_Center"));
            auto* pic2 = new QLabel(w);
            pic2->setObjectName(QStringLiteral("img_Menu4_Center2"));
            // Has the same title as the first picture but the second subtitle. Both are added to
            // the layout here, and menu4_btnClick hides the one that does not fit the settings.
            pic2->setPixmap(panelPicture(title, subtitle2, color, kind));
            v->addWidget(pic2);
            *picture2 = pic2;
        }
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(36);
        grid->setVerticalSpacing(22);
        for (const Item& it : items) {
            const QString caption = QString::fromUtf8(it.caption);
            *it.button = makeButton(w, it.name, caption, caption, it.kind, color, 58, Qt::ToolButtonTextUnderIcon);
            (*it.button)->setFixedSize(136, 116);
            (*it.button)->setStyleSheet(QString::fromLatin1(kWorkButtonStyle));
            grid->addWidget(*it.button, it.row, it.column);
        }
        auto* h = new QHBoxLayout;
        h->addSpacing(24);
        h->addLayout(grid);
        h->addStretch();
        v->addLayout(h);
        v->addStretch();
        stack->addWidget(w, 0, 0);
        // The position in this list is the panel number less one, so the makePanel calls below
        // have to stay in the order of the menu buttons.
        m_panels << w;
        *panel = w;
    };

    makePanel(&RzPanel_Menu1, "RzPanel_Menu1", QStringLiteral("入库管理"),
              QStringLiteral("采购入库、采购退货、生产入库与次品返工，入库与退货统计"), kReceipts, Pictogram::Receipt,
              {{&btn_Menu1_Btn1, "btn_Menu1_Btn1", "采购入库", Pictogram::Receipt, 0, 0},
               {&btn_Menu1_Btn2, "btn_Menu1_Btn2", "采购退货", Pictogram::Return, 0, 1},
               {&btn_Menu1_Btn3, "btn_Menu1_Btn3", "入库统计表", Pictogram::Stats, 0, 2},
               {&btn_Menu1_Btn5, "btn_Menu1_Btn5", "生产入库", Pictogram::Production, 1, 0},
               {&btn_Menu1_Btn4, "btn_Menu1_Btn4", "次品返工", Pictogram::Rework, 1, 1},
               {&btn_Menu1_Btn6, "btn_Menu1_Btn6", "退货统计表", Pictogram::Stats, 1, 2},
               {&img_Menu1_Cangku, "img_Menu1_Cangku", "当前库存查询", Pictogram::Stock, 2, 0}});
    makePanel(&RzPanel_Menu2, "RzPanel_Menu2", QStringLiteral("出库管理"),
              QStringLiteral("商品销售、顾客退货、部门领用与部门退回，出库与退库统计"), kIssues, Pictogram::Issue,
              {{&btn_Menu2_Btn1, "btn_Menu2_Btn1", "商品销售", Pictogram::Issue, 0, 0},
               {&btn_Menu2_Btn4, "btn_Menu2_Btn4", "顾客退货", Pictogram::Return, 0, 1},
               {&btn_Menu2_Btn6, "btn_Menu2_Btn6", "出库统计表", Pictogram::Stats, 0, 2},
               {&btn_Menu2_Btn5, "btn_Menu2_Btn5", "部门领用", Pictogram::Requisition, 1, 0},
               {&btn_Menu2_Btn2, "btn_Menu2_Btn2", "部门退回", Pictogram::Return, 1, 1},
               {&btn_Menu2_Btn7, "btn_Menu2_Btn7", "退库统计表", Pictogram::Stats, 1, 2},
               {&img_Menu2_Cangku, "img_Menu2_Cangku", "当前库存查询", Pictogram::Stock, 2, 0}});
    makePanel(&RzPanel_Menu3, "RzPanel_Menu3", QStringLiteral("库存管理"),
              QStringLiteral("库存调拨、报损报溢、库存盘点与库存报警"), kStock, Pictogram::Stock,
              {{&btn_Menu3_Btn1, "btn_Menu3_Btn1", "库存调拨", Pictogram::Transfer, 0, 0},
               {&btn_Menu3_Btn3, "btn_Menu3_Btn3", "商品报损/报溢", Pictogram::LossOverflow, 0, 1},
               {&btn_Menu3_Btn4, "btn_Menu3_Btn4", "库存盘点", Pictogram::Stocktake, 0, 2},
               {&btn_Menu3_Btn6, "btn_Menu3_Btn6", "今日事件提醒", Pictogram::Alarm, 1, 0},
               {&img_Menu3_Cangku, "img_Menu3_Cangku", "当前库存查询", Pictogram::Stock, 1, 1}});
    // The buttons ending in _1 sit in the same cells as their partners, and menu4_btnClick shows
    // one of each pair. btn_Menu4_Btn8 has a cell to itself, which stays empty while the button is
    // hidden.
    makePanel(&RzPanel_Menu4, "RzPanel_Menu4", QStringLiteral("统计报表"),
              QStringLiteral("进销存明细与汇总、对帐单、成本与毛利、业务员统计"), kStats, Pictogram::Stats,
              {{&btn_Menu4_Btn1, "btn_Menu4_Btn1", "进销存明细表", Pictogram::Ledger, 0, 0},
               {&btn_Menu4_Btn1_1, "btn_Menu4_Btn1_1", "进销存明细表", Pictogram::Ledger, 0, 0},
               {&btn_Menu4_Btn2, "btn_Menu4_Btn2", "进销存汇总表", Pictogram::Stats, 0, 1},
               {&btn_Menu4_Btn2_1, "btn_Menu4_Btn2_1", "进销存汇总表", Pictogram::Stats, 0, 1},
               {&btn_Menu4_Btn3, "btn_Menu4_Btn3", "收货对帐单", Pictogram::Receipt, 0, 2},
               {&btn_Menu4_Btn4, "btn_Menu4_Btn4", "发货对帐单", Pictogram::Issue, 1, 0},
               {&btn_Menu4_Btn5, "btn_Menu4_Btn5", "发货成本统计", Pictogram::Payable, 1, 1},
               {&btn_Menu4_Btn5_1, "btn_Menu4_Btn5_1", "发货成本统计", Pictogram::Payable, 1, 1},
               {&btn_Menu4_Btn6, "btn_Menu4_Btn6", "销售毛利统计表", Pictogram::Stats, 1, 2},
               {&btn_Menu4_Btn7, "btn_Menu4_Btn7", "业务员销售统计", Pictogram::Employee, 2, 0},
               {&img_Menu4_Cangku, "img_Menu4_Cangku", "当前库存查询", Pictogram::Stock, 2, 1},
               {&btn_Menu4_Btn8, "btn_Menu4_Btn8", "微信支付宝查询", Pictogram::Payment, 2, 2}},
              &img_Menu4_Center, &img_Menu4_Center2,
              QStringLiteral("进销存明细与汇总、对帐单、成本与毛利、业务员统计、微信支付宝业务查询"));
    makePanel(&RzPanel_Menu5, "RzPanel_Menu5", QStringLiteral("往来帐款"),
              QStringLiteral("应收款与收款登记、应付款与付款登记、应收应付帐表"), kMoney, Pictogram::Ledger,
              {{&btn_Menu8_Btn1, "btn_Menu8_Btn1", "应收款登记", Pictogram::Receivable, 0, 0},
               {&btn_Menu8_Btn2, "btn_Menu8_Btn2", "收款登记", Pictogram::Receivable, 0, 1},
               {&btn_Menu8_Btn3, "btn_Menu8_Btn3", "应收款管理", Pictogram::Ledger, 0, 2},
               {&btn_Menu8_Btn4, "btn_Menu8_Btn4", "应付款登记", Pictogram::Payable, 1, 0},
               {&btn_Menu8_Btn5, "btn_Menu8_Btn5", "付款登记", Pictogram::Payable, 1, 1},
               {&btn_Menu8_Btn6, "btn_Menu8_Btn6", "应付款管理", Pictogram::Ledger, 1, 2},
               {&img_Menu8_Cangku, "img_Menu8_Cangku", "当前库存查询", Pictogram::Stock, 2, 0}});
    makePanel(&RzPanel_Menu6, "RzPanel_Menu6", QStringLiteral("基础资料与系统"),
              QStringLiteral("商品、供货商、客户、部门、仓库、员工，系统设置与维护"), kBasic, Pictogram::Settings,
              {{&btn_Menu6_Btn1, "btn_Menu6_Btn1", "商品信息管理", Pictogram::Goods, 0, 0},
               {&btn_Menu6_Btn2, "btn_Menu6_Btn2", "供货商信息", Pictogram::Supplier, 0, 1},
               {&btn_Menu6_Btn3, "btn_Menu6_Btn3", "客户信息", Pictogram::Customer, 0, 2},
               {&btn_Menu6_Btn4, "btn_Menu6_Btn4", "部门管理", Pictogram::Department, 0, 3},
               {&btn_Menu6_Btn8, "btn_Menu6_Btn8", "仓库管理", Pictogram::Warehouse, 1, 0},
               {&btn_Menu6_Btn9, "btn_Menu6_Btn9", "员工信息", Pictogram::Employee, 1, 1},
               {&btn_Menu6_Right4, "btn_Menu6_Right4", "库存商品期初建帐", Pictogram::Opening, 1, 2},
               {&btn_Menu6_Btn5, "btn_Menu6_Btn5", "系统设置", Pictogram::Settings, 1, 3},
               {&btn_Menu6_Btn6, "btn_Menu6_Btn6", "操作员设置", Pictogram::Operator, 2, 0},
               {&btn_Menu6_Btn7, "btn_Menu6_Btn7", "角色管理", Pictogram::Role, 2, 1},
               {&btn_Menu6_BtnC, "btn_Menu6_BtnC", "报表设计", Pictogram::Design, 2, 2},
               {&btn_Menu6_BtnB, "btn_Menu6_BtnB", "数据清理", Pictogram::Cleanup, 2, 3}});
    btn_Menu6_BtnB->setToolTip(QStringLiteral("软件数据清理(系统初始化)"));
    btn_Menu4_Btn8->setToolTip(QStringLiteral("微信支付宝业务查询"));

    // Shorthand for the common case: a right to test, a refusal text and a window to open by its
    // class name. Buttons that need more than that call setAction with a function of their own.
    auto work = [this](QToolButton* b, const char* module, QVector<int> rights, const char* cls, const char* refusal) {
        setAction(b, {QString::fromLatin1(module), std::move(rights), QString::fromLatin1(cls),
                      QString::fromUtf8(refusal), {}});
    };
    // Receipts
    setAction(btn_Menu1_Btn1, {QStringLiteral("cggl"), {1, 2, 12}, QStringLiteral("TF_Cgjh"),
                               QStringLiteral("采购入库！"), [this] { btn_Menu1_Btn1Click(); }});
    work(btn_Menu1_Btn2, "cggl", {3, 4, 13}, "TF_Cgth", "采购退货！");
    work(btn_Menu1_Btn3, "cggl", {9}, "TF_Rktj", "入库统计！");
    work(btn_Menu1_Btn4, "cggl", {7, 8, 15}, "TF_Sctk", "次品返工！");
    work(btn_Menu1_Btn5, "cggl", {5, 6, 14}, "TF_Scrk", "生产入库！");
    work(btn_Menu1_Btn6, "cggl", {10}, "TF_Rkthtj", "退货统计！");
    // The stock buttons of the other panels test their own right, then the
    // stock panel's.
    const auto stockQuery = [this] { img_Menu3_CangkuClick(); };
    // Two checks in a row: cggl right 11 in runAction, then kcgl right 3 in img_Menu3_CangkuClick.
    // An operator with only the first passes runAction and is refused by the second. The class
    // name is not used for opening here, but updateButtonStates needs it to disable the button
    // while TF_Kccx is not registered.
    setAction(img_Menu1_Cangku, {QStringLiteral("cggl"), {11}, QStringLiteral("TF_Kccx"),
                                 QStringLiteral("商品库存查询！"), stockQuery});
    // Issues
    setAction(btn_Menu2_Btn1, {QStringLiteral("xsgl"), {1, 2, 12}, QStringLiteral("TF_Spxs"),
                               QStringLiteral("商品销售！"), [this] { btn_Menu2_Btn1Click(); }});
    work(btn_Menu2_Btn2, "xsgl", {7, 8, 15}, "TF_Bmth", "部门退回！");
    work(btn_Menu2_Btn4, "xsgl", {3, 4, 13}, "TF_Xsth", "顾客退货！");
    work(btn_Menu2_Btn5, "xsgl", {5, 6, 14}, "TF_Bmly", "部门领用！");
    work(btn_Menu2_Btn6, "xsgl", {9}, "TF_Cktj", "出库统计！");
    work(btn_Menu2_Btn7, "xsgl", {10}, "TF_Cktktj", "退库统计！");
    setAction(img_Menu2_Cangku, {QStringLiteral("xsgl"), {11}, QStringLiteral("TF_Kccx"),
                                 QStringLiteral("商品库存查询！"), stockQuery});
    // Stock
    work(btn_Menu3_Btn1, "kcgl", {5, 6, 9}, "TF_Kcdb", "库存调拨！");
    work(btn_Menu3_Btn3, "kcgl", {7, 8, 11}, "TF_Bsby", "报损报溢！");
    work(btn_Menu3_Btn4, "kcgl", {1, 2, 10}, "TF_Kcpd", "库存盘点录入！");
    work(btn_Menu3_Btn6, "kcgl", {4}, "TF_Kcbj", "库存报警！");
    // Has no module, so runAction lets it through and only the kcgl right 3 inside
    // img_Menu3_CangkuClick decides.
    setAction(img_Menu3_Cangku, {{}, {}, QStringLiteral("TF_Kccx"), {}, stockQuery});
    // Statistics
    for (QToolButton* b : {btn_Menu4_Btn1, btn_Menu4_Btn1_1})
        work(b, "tjgl", {1}, "TF_Jxcmx", "进销存明细表！");
    // Both buttons of a pair get the same action, so rights and window do not depend on which of
    // them is shown.
    for (QToolButton* b : {btn_Menu4_Btn2, btn_Menu4_Btn2_1})
        work(b, "tjgl", {2}, "TF_Jxchz", "进销存汇总表！");
    work(btn_Menu4_Btn3, "tjgl", {3}, "TF_Shdzd", "收货对帐单！");
    work(btn_Menu4_Btn4, "tjgl", {4}, "TF_Fhdzd", "发货对帐单！");
    for (QToolButton* b : {btn_Menu4_Btn5, btn_Menu4_Btn5_1})
        work(b, "tjgl", {5}, "TF_Fhcb", "发货成本统计！");
    work(btn_Menu4_Btn6, "tjgl", {6}, "TF_Xsmltj", "销售毛利统计！");
    work(btn_Menu4_Btn7, "tjgl", {8}, "TF_Ywyxstj", "业务员销售统计！");
    // This is the same right, number 9 of tjgl, that the document search in the top bar tests.
    // Granting one grants the other.
    work(btn_Menu4_Btn8, "tjgl", {9}, "TF_Wxcx", "微信支付宝查询！");
    setAction(img_Menu4_Cangku, {QStringLiteral("tjgl"), {7}, QStringLiteral("TF_Kccx"),
                                 QStringLiteral("商品库存查询！"), stockQuery});
    // Receivables and payables
    work(btn_Menu8_Btn1, "wlzk", {1}, "TF_Yskdj", "应收登记！");
    work(btn_Menu8_Btn2, "wlzk", {2}, "TF_Ysksk", "收款登记！");
    work(btn_Menu8_Btn3, "wlzk", {3}, "TF_Yskgl", "应收帐表！");
    work(btn_Menu8_Btn4, "wlzk", {4}, "TF_Yfkdj", "应付登记！");
    work(btn_Menu8_Btn5, "wlzk", {5}, "TF_Yfkfk", "付款登记！");
    work(btn_Menu8_Btn6, "wlzk", {6}, "TF_Yfkgl", "应付帐表！");
    setAction(img_Menu8_Cangku, {QStringLiteral("wlzk"), {11}, QStringLiteral("TF_Kccx"),
                                 QStringLiteral("商品库存查询！"), stockQuery});
    // Basic data and system
    work(btn_Menu6_Btn1, "qtcz", {1}, "TF_Spxxgl", "商品信息管理！");
    work(btn_Menu6_Btn2, "qtcz", {2}, "TF_Ghsgl", "供货商管理！");
    work(btn_Menu6_Btn3, "qtcz", {3}, "TF_Khgl", "客户管理！");
    work(btn_Menu6_Btn4, "qtcz", {4}, "TF_Dept", "部门管理！");
    work(btn_Menu6_Btn5, "qtcz", {5}, "TF_Xtcs", "系统设置！");
    work(btn_Menu6_Btn6, "qtcz", {6}, "TF_Admin", "操作员设置！");
    work(btn_Menu6_Btn7, "qtcz", {7}, "TF_Role", "角色管理！");
    work(btn_Menu6_Btn8, "qtcz", {15}, "TF_Ckgl", "仓库设置！");
    work(btn_Menu6_Btn9, "qtcz", {16}, "TF_User", "员工设置！");
    work(btn_Menu6_BtnB, "qtcz", {11}, "TF_Sjql", "数据清理！");
    work(btn_Menu6_BtnC, "qtcz", {9}, "TF_Bbsj", "报表设计！");
    work(btn_Menu6_Right4, "qtcz", {12}, "TF_Qcjz", "期初建账！");
}

void TF_MainForm::buildRightBar(QWidget* right)
{
    auto* v = new QVBoxLayout(right);
    v->setContentsMargins(6, 12, 6, 12);
    v->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("常用功能"), right);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: #5b6b7a; font-size: 13px; font-weight: bold;"));
    v->addWidget(title);
    struct Item {
        QToolButton** button;
        const char* name;
        const char* caption;
        Pictogram kind;
    } items[] = {
        {&btn_Menu1_Right1, "btn_Menu1_Right1", "商品信息", Pictogram::Goods},
        {&btn_Menu1_Right2, "btn_Menu1_Right2", "供货商信息", Pictogram::Supplier},
        {&btn_Menu1_Right3, "btn_Menu1_Right3", "客户信息", Pictogram::Customer},
        {&btn_Menu1_Right4, "btn_Menu1_Right4", "仓库管理", Pictogram::Warehouse},
        {&btn_Menu1_Right5, "btn_Menu1_Right5", "员工信息", Pictogram::Employee},
        {&btn_Menu1_Right6, "btn_Menu1_Right6", "更换皮肤", Pictogram::Skin},
        {&btn_Menu1_Right7, "btn_Menu1_Right7", "帐套管理", Pictogram::AccountSet},
        {&btn_Menu1_Right8, "btn_Menu1_Right8", "备份/恢复", Pictogram::Backup},
        {&btn_Menu1_RightA, "btn_Menu1_RightA", "数据结算", Pictogram::Settlement},
    };
    // The style sheet is the work buttons' own with a smaller font, as these buttons are only 104
    // pixels wide.
    for (const Item& it : items) {
        const QString caption = QString::fromUtf8(it.caption);
        *it.button = makeButton(right, it.name, caption, caption, it.kind, kTools, 38, Qt::ToolButtonTextUnderIcon);
        (*it.button)->setFixedSize(104, 78);
        (*it.button)->setStyleSheet(QString::fromLatin1(kWorkButtonStyle).replace(QStringLiteral("15px"),
                                                                                  QStringLiteral("13px")));
        v->addWidget(*it.button, 0, Qt::AlignHCenter);
    }
    v->addStretch();
    btn_Menu1_Right1->setToolTip(QStringLiteral("商品信息管理"));
    btn_Menu1_Right8->setToolTip(QStringLiteral("备份/恢复数据库"));

    // Copies the action of the matching button on the basic data panel, so both test the same
    // right and open the same window. The copy is made once: an action set on the panel's button
    // later has to be set here too.
    setAction(btn_Menu1_Right1, m_actions.value(btn_Menu6_Btn1));
    setAction(btn_Menu1_Right2, m_actions.value(btn_Menu6_Btn2));
    setAction(btn_Menu1_Right3, m_actions.value(btn_Menu6_Btn3));
    setAction(btn_Menu1_Right4, m_actions.value(btn_Menu6_Btn8));
    setAction(btn_Menu1_Right5, m_actions.value(btn_Menu6_Btn9));
    // No module is given, so every operator may change the skin.
    setAction(btn_Menu1_Right6, {{}, {}, QStringLiteral("TF_Skin"), {}, {}});
    setAction(btn_Menu1_Right7, {QStringLiteral("qtcz"), {8}, QStringLiteral("TF_Ztgl"), QStringLiteral("帐套管理！"), {}});
    setAction(btn_Menu1_Right8, {QStringLiteral("qtcz"), {10}, QStringLiteral("TF_Backup"),
                                 QStringLiteral("备份/恢复数据库！"), {}});
    setAction(btn_Menu1_RightA, {QStringLiteral("qtcz"), {17}, QStringLiteral("TF_Nzjs"), QStringLiteral("数据结算！"), {}});
}

// Creates the panes that the login hooks, the clock and FormActivate write to. The help pane is
// the last one and takes the remaining width, since its text can hold a web address.
void TF_MainForm::buildStatusBar()
{
    auto* bar = statusBar();
    bar->setStyleSheet(QStringLiteral("QStatusBar { background: #f3f6f9; border-top: 1px solid #d3dce6; }"
                                      "QStatusBar::item { border: none; }"
                                      "QLabel { padding: 2px 12px; color: #2f3f4f; }"));
    RzStatusPane_Rj = new QLabel(bar);
    RzStatusPane_Rj->setObjectName(QStringLiteral("RzStatusPane_Rj"));
    RzStatusPane_Admin = new QLabel(bar);
    RzStatusPane_Admin->setObjectName(QStringLiteral("RzStatusPane_Admin"));
    RzClockStatus = new QLabel(bar);
    RzClockStatus->setObjectName(QStringLiteral("RzClockStatus"));
    RzStatusPane_Btns = new QLabel(QStringLiteral("按F2键锁定屏幕"), bar);
    RzStatusPane_Btns->setObjectName(QStringLiteral("RzStatusPane_Btns"));
    RzStatusPane_Help = new QLabel(bar);
    RzStatusPane_Help->setObjectName(QStringLiteral("RzStatusPane_Help"));
    RzStatusPane_Help->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter watches this pane for the mouse.
    RzStatusPane_Help->installEventFilter(this);
    RzStatusPane_Rj->setMinimumWidth(220);
    RzStatusPane_Admin->setMinimumWidth(160);
    RzClockStatus->setMinimumWidth(170);
    bar->addWidget(RzStatusPane_Rj);
    bar->addWidget(RzStatusPane_Admin);
    bar->addWidget(RzClockStatus);
    bar->addWidget(RzStatusPane_Btns);
    bar->addWidget(RzStatusPane_Help, 1);
    // Fills the pane at once, because the clock is started only at the first activation and would
    // leave it blank until its first tick.
    RzClockStatus->setText(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void TF_MainForm::setAction(QToolButton* button, const Action& action)
{
    // Has to be found out before the insert, after which the button is always in the map. The
    // click is connected only the first time, and it looks the action up when it happens. Setting
    // an action again therefore replaces the old one and does not run both.
    const bool first = !m_actions.contains(button);
    m_actions.insert(button, action);
    if (first)
        connect(button, &QToolButton::clicked, this, [this, button] { runAction(m_actions.value(button)); });
}

// ---------------------------------------------------------------- buttons

void TF_MainForm::runAction(const Action& action)
{
    // One of the listed rights is enough. With {1, 2, 12} an operator who holds only 12 gets in,
    // and the loop asks no further once a right is found. An empty module grants at once, while a
    // module with an empty list of rights would refuse everyone.
    bool granted = action.module.isEmpty();
    for (int n : action.rights)
        if (!granted && hasRight(action.module, n))
            granted = true;
    if (!granted) {
        dispMsg(action.refusal);
        return;
    }
    // An action's own function takes precedence over its class name. The class name then serves
    // only updateButtonStates and windowClassOf.
    runAfterModal([&] {
        if (action.open)
            action.open();
        else
            showWindow(action.className);
    });
}

// Runs steps that may show modal windows; once they are all done the main
// window is activated again. Hand-overs between the windows of one step
// therefore survive until the step has read them.
void TF_MainForm::runAfterModal(const std::function<void()>& steps)
{
    // Calls can nest, and only the outermost one resets the flag and activates. For the stock
    // button of the receipts panel, runAction raises the depth to 1 and img_Menu3_CangkuClick to
    // 2. The inner end brings it back to 1 and does nothing more, and the outer end reaches 0 and
    // activates once.
    if (m_modalDepth++ == 0)
        m_shownModal = false;
    try {
        steps();
    } catch (...) {
        // The depth has to come down on this path too. Otherwise it would not reach 0 again, and
        // the window would not be activated after any later step. The activation itself is skipped
        // when a step throws.
        --m_modalDepth;
        throw;
    }
    // Activates only if a window was really shown. A step that was refused or found no registered
    // window leaves the settings and hand-overs as they are.
    if (--m_modalDepth == 0 && m_shownModal) {
        m_shownModal = false;
        FormActivate();
    }
}

// Tests the registration before asking for the window, and returns null for a class that is not
// registered. Callers take null as a window that is not available and carry on without it.
QWidget* TF_MainForm::registeredWindow(const QString& className)
{
    return Forms::isRegistered(className) ? Forms::byClassName(className) : nullptr;
}

// Returns false for a class that is not registered and leaves m_shownModal alone, so runAfterModal
// does not activate for a window that never appeared.
bool TF_MainForm::showWindow(const QString& className)
{
    QWidget* w = registeredWindow(className);
    if (!w)
        return false;
    m_shownModal = true;
    Forms::showModal(w);
    return true;
}

// The refusal texts of the actions are only the end of a sentence and already carry the
// exclamation mark. With "采购入库！" the message reads "您没有权限进行采购入库！".
void TF_MainForm::dispMsg(const QString& text) { Ui::get().notice(QStringLiteral("您没有权限进行") + text); }

// Opens the purchase window and, if a document number is in zdthDocNo when it closes, goes
// straight on to TF_Cgth. The number is cleared beforehand so that an old one cannot open the
// second window. Both run inside runAction's runAfterModal, because FormActivate clears zdthDocNo
// and would lose the number if it came between them.
void TF_MainForm::btn_Menu1_Btn1Click()
{
    freshOpen = QStringLiteral("0");
    zdthDocNo.clear();
    showWindow(QStringLiteral("TF_Cgjh"));
    if (!zdthDocNo.isEmpty())
        showWindow(QStringLiteral("TF_Cgth"));
    zdthDocNo.clear();
}

// The same hand-over for sales: TF_Spxs first, then TF_Xsth if a document number was left in
// zdthDocNo.
void TF_MainForm::btn_Menu2_Btn1Click()
{
    freshOpen = QStringLiteral("0");
    zdthDocNo.clear();
    showWindow(QStringLiteral("TF_Spxs"));
    if (!zdthDocNo.isEmpty())
        showWindow(QStringLiteral("TF_Xsth"));
    zdthDocNo.clear();
}

// Tests the stock panel's own right for every stock button, whichever panel it is on. Its
// runAfterModal is nested when the call comes from runAction, and then the outer one does the
// activation.
void TF_MainForm::img_Menu3_CangkuClick()
{
    if (!hasRight(QStringLiteral("kcgl"), 3)) {
        dispMsg(QStringLiteral("商品库存查询！"));
        return;
    }
    runAfterModal([this] { showWindow(QStringLiteral("TF_Kccx")); });
}

// With editMode "hb" the Cancel button of the login marks the login as done, so cancelling does
// not end the program. The mode may be cleared only after the window has closed, because
// TF_Login::done still reads it. m_shownModal is set by hand, as the login does not go through
// showWindow.
void TF_MainForm::btn_LoginClick()
{
    editMode = QStringLiteral("hb");
    m_shownModal = true;
    Ui::get().showModal(Forms::get<TF_Login>());
    editMode.clear();
    // Written from the login state whichever way the window ended. After a cancelled shift change
    // these are still the previous operator and account set.
    RzStatusPane_Admin->setText(QStringLiteral("操作员：") + curAdminName);
    RzStatusPane_Rj->setText(QStringLiteral("当前帐套:") + curZtName);
    loadSystemParameters();
}

// Opens a different page from F1, which shows readme.htm.
void TF_MainForm::btn_HelpClick() { Ui::get().shellOpen(ProgramFolder::file(QStringLiteral("readme2.htm"))); }

// Does nothing while the constants are empty. An address that has a scheme, such as the file
// address set by initConstants, is opened as it is, and one without a scheme gets the http prefix.
void TF_MainForm::RzStatusPane_HelpClick()
{
    if (productUrl.isEmpty())
        return;
    const bool hasScheme = productUrl.contains(QStringLiteral("://"));
    Ui::get().shellOpen(hasScheme ? productUrl : QStringLiteral("http://") + productUrl);
}

// A button without an action gives an empty string, since value() then returns an empty Action.
QString TF_MainForm::windowClassOf(const QToolButton* button) const
{
    return m_actions.value(button).className;
}

// Disables each button whose window is not registered. Buttons without a class name, such as help,
// shift change and exit, stay enabled. Rights play no part here; they are tested at the click, so
// a button without permission can be pressed and shows the refusal.
void TF_MainForm::updateButtonStates()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        QToolButton* b = const_cast<QToolButton*>(it.key());
        const QString& cls = it.value().className;
        b->setEnabled(cls.isEmpty() || Forms::isRegistered(cls));
    }
}

// ---------------------------------------------------------------- panels

namespace {
// Hides before it shows: a window showing a child lays itself out at once,
// and with the old and the new widgets showing together it grows past the
// screen and stays so.
void showOnly(const QList<QWidget*>& widgets, const std::function<bool(int)>& shown)
{
    for (int i = 0; i < widgets.size(); ++i)
        if (!shown(i))
            widgets[i]->hide();
    for (int i = 0; i < widgets.size(); ++i)
        if (shown(i))
            widgets[i]->show();
}
}  // namespace

// n has to be from 1 to 6, because it indexes the table below without a check. The menu button,
// the panel and the table row all use n - 1.
void TF_MainForm::showPanel(int n)
{
    for (int i = 0; i < m_menuButtons.size(); ++i)
        m_menuButtons[i]->setChecked(i + 1 == n);
    showOnly(m_panels, [n](int i) { return i + 1 == n; });
    // Right bar per panel: goods, suppliers, customers, warehouses,
    // employees, skin, account sets, backup, settlement.
    static const char* const shown[] = {
        "110111000",   // receipts
        "101111000",   // issues
        "110111000",   // stock
        "110111000",   // statistics
        "110111000",   // receivables and payables
        "000001111",   // basic data and system
    };
    // The buttons are listed in the order of the characters in the table, so a new shortcut needs
    // a place here and a character in all six rows. For n = 6, "000001111" hides the five data
    // shortcuts and shows skin, account sets, backup and settlement. For n = 2, "101111000" leaves
    // out the suppliers.
    showOnly({btn_Menu1_Right1, btn_Menu1_Right2, btn_Menu1_Right3, btn_Menu1_Right4, btn_Menu1_Right5,
              btn_Menu1_Right6, btn_Menu1_Right7, btn_Menu1_Right8, btn_Menu1_RightA},
             [n](int i) { return shown[n - 1][i] == '1'; });
}

void TF_MainForm::menu1_btnClick() { showPanel(1); }
void TF_MainForm::menu2_btnClick() { showPanel(2); }
void TF_MainForm::menu3_btnClick() { showPanel(3); }

void TF_MainForm::menu4_btnClick()
{
    // the panel's own pictures and buttons first, while it is still hidden
    const bool mobilePay = isTrue(sysParams.cs_wxzf);
    // Index 1 is the second picture, whose subtitle names the mobile payment query. It shows when
    // the setting is on, and index 0 shows when it is off.
    showOnly({img_Menu4_Center, img_Menu4_Center2}, [mobilePay](int i) { return (i == 1) == mobilePay; });
    // The first four buttons belong to the layout with mobile payment, the last three to the one
    // without. With the setting on, the _1 buttons and btn_Menu4_Btn8 show and their partners
    // hide. The setting is read at each click, so a change takes effect the next time the panel is
    // chosen.
    showOnly({btn_Menu4_Btn1_1, btn_Menu4_Btn2_1, btn_Menu4_Btn5_1, btn_Menu4_Btn8, btn_Menu4_Btn1, btn_Menu4_Btn2,
              btn_Menu4_Btn5},
             [mobilePay](int i) { return (i < 4) == mobilePay; });
    showPanel(4);
}

void TF_MainForm::menu5_btnClick() { showPanel(5); }
void TF_MainForm::menu6_btnClick() { showPanel(6); }

// Qt's layouts place the buttons by the screen's resolution already, so
// there is nothing to move at 120 dots per inch; the buttons only follow
// the windows registered since the last activation.
void TF_MainForm::setBtnPosition() { updateButtonStates(); }

// ---------------------------------------------------------------- life cycle

bool TF_MainForm::FormShow()
{
    // Uses brandName and programVersion, so the start-up window has to have run initConstants
    // before. FormActivate later replaces this title with one that also holds companyJc.
    setWindowTitle(brandName + QStringLiteral("进销存管理系统 ") + programVersion);
    RzStatusPane_Rj->setText(brandName + QStringLiteral("软件"));
    // Before anyone has logged in there is no operator to take a skin from, so the first row of
    // jxc_skin by id is applied. After the login the applyOperatorSkin hook calls setAdminSkin.
    const QString skin = getScalar(QStringLiteral("select top 1 skin_name from jxc_skin order by id"));
    invokeIfRegistered(QStringLiteral("TF_Skin"), "ChangeSkin", skin, true);
    return firstLogin();
}

// Runs again each time a modal step has ended, so everything in it has to bear repeating. The
// timers are not restarted while they run, and the window is sized and maximized only while it is
// not visible.
void TF_MainForm::FormActivate()
{
    // a web address is worth reading; the shipped help page's file address is not
    const bool local = QUrl(productUrl).isLocalFile();
    RzStatusPane_Help->setText(QStringLiteral("按F1键查看帮助文档") +
                               (local || productUrl.isEmpty() ? QString() : QStringLiteral("  ") + productUrl));
    setBtnPosition();
    // Read again at each activation, because a window that has just closed may have changed the
    // settings.
    loadSystemParameters();
    // Clears what one window left for the next. runAfterModal therefore calls this method only
    // after the whole step has ended, not between two windows.
    freshOpen.clear();
    zdthDocNo.clear();
    setWindowTitle(brandName + QStringLiteral("进销存管理系统 [") + companyJc + QStringLiteral("] ") + programVersion);
    if (backAuto == QLatin1String("1"))
        startBackupTimer(backHours);
    // The mail goes out two minutes after the first activation that finds it due. Without the test
    // for a running timer, each further activation would start the two minutes again.
    if (emailDue == QLatin1String("1") && !Timeremail.isActive()) {
        Timeremail.setSingleShot(true);
        Timeremail.start(120000);
    }
    if (!m_clockTimer.isActive())
        m_clockTimer.start();
    if (!isVisible()) {
        // Without a window manager a maximize request is not honoured; the
        // window then keeps its design size and its status bar may fall off
        // a smaller screen. Taking the screen's working area first makes it
        // fit either way.
        if (QScreen* s = screen())
            setGeometry(s->availableGeometry());
        showMaximized();
    }
}

void TF_MainForm::startBackupTimer(int hours)
{
    // A running timer keeps its count: re-arming it at every activation
    // would put the backup off for as long as the operator keeps working.
    if (hours <= 0 || m_closing)
        return;
    const int interval = hours * 3600000;
    // The same interval leaves the timer running. A changed one, say from 2 hours (7200000 ms) to
    // 3 hours (10800000 ms), starts the count from zero.
    if (TimerBackUp.isActive() && TimerBackUp.interval() == interval)
        return;
    TimerBackUp.start(interval);
}

// Handles the window's three shortcuts. F2 does not come through runAction, so it needs its own
// runAfterModal for the window to be activated again afterwards. Esc goes through closeEvent and
// its question.
void TF_MainForm::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_F1:
        Ui::get().shellOpen(ProgramFolder::file(QStringLiteral("readme.htm")));
        break;
    case Qt::Key_F2:
        runAfterModal([this] { showWindow(QStringLiteral("TF_Xtsd")); });
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        break;
    }
}

void TF_MainForm::FormPaint(QPainter& painter, const QRect& area) const
{
    const int w = m_background.width();
    const int h = m_background.height();
    // Starts at the tile edge at or before the area, counted from the window's origin. With an
    // area top of 100 and a tile of 48, 100 - 4 gives 96. Starting at the area itself would shift
    // the pattern at each partial repaint and leave visible seams.
    for (int y = area.top() - area.top() % h; y <= area.bottom(); y += h)
        for (int x = area.left() - area.left() % w; x <= area.right(); x += w)
            painter.drawPixmap(x, y, m_background);
}

// Opens the reminder windows after the login. Both are in one step, so the main window is
// activated once, after the second has closed. If both are switched off or not registered, it is
// not activated at all.
void TF_MainForm::Timer1Timer()
{
    Timer1.stop();
    // An empty setting counts as on.
    runAfterModal([this] {
        if (!settingOff(sysParams.cs_mryt))
            showWindow(QStringLiteral("TF_Mryt"));
        if (!settingOff(sysParams.cs_tx))
            showWindow(QStringLiteral("TF_Kcbj"));
    });
}

void TF_MainForm::TimerBackUpTimer()
{
    // A tick while a backup is being made (the event loop turns meanwhile)
    // or once the exit is under way has nothing to add.
    if (m_closing || backup::inProgress())
        return;
    // a ledger tool writing the book on its worker (its lock would hold the
    // settings' read and the copy), or a save waiting for the book: the
    // backup comes once it has ended
    if (db::WriteOffWindow::active()) {
        // Calls this same method again after a second, so all the tests are repeated each time
        // until the write has ended. TimerBackUp keeps its own rhythm meanwhile.
        QTimer::singleShot(kAfterWriteMs, this, &TF_MainForm::TimerBackUpTimer);
        return;
    }
    backupDatabase();
}

void TF_MainForm::TimeremailTimer()
{
    Timeremail.stop();
    // after a ledger tool writing the book on its worker or a save waiting
    // for the book, as the backup
    if (db::WriteOffWindow::active()) {
        // FormActivate made this timer single-shot, so this gives one more try after a second.
        // While it is waiting, the timer counts as active and an activation does not set it back
        // to two minutes.
        Timeremail.start(kAfterWriteMs);
        return;
    }
    // The daily e-mail window sends and records the mail; until it is
    // registered nothing is sent.
    invokeIfRegistered(QStringLiteral("TF_SendMail"), "sendmail");
}

// Calls a method of another window by its name, so this unit needs no header of that window. The
// method has to be a slot or invokable, and a misspelt name shows up only at run time.
// withArgument tells a call with an empty text from a call without any argument. The direct
// connection means the method has finished when this returns.
void TF_MainForm::invokeIfRegistered(const QString& className, const char* method, const QString& argument,
                                     bool withArgument)
{
    QWidget* w = registeredWindow(className);
    if (!w)
        return;
    if (withArgument)
        QMetaObject::invokeMethod(w, method, Qt::DirectConnection, Q_ARG(QString, argument));
    else
        QMetaObject::invokeMethod(w, method, Qt::DirectConnection);
}

// ---------------------------------------------------------------- backup

void TF_MainForm::backupDatabase()
{
    // Without a stored path no backup is wanted, so nothing is done and nothing is reported.
    const QString stored = getScalar(QStringLiteral("select back_path from jxc_backup"));
    if (stored.trimmed().isEmpty())
        return;
    const QString folder = backup::folderPath(stored);
    if (!QDir(folder).exists()) {
        showMessage(QStringLiteral("备份失败，文件夹不存在！\r\n\r\n") + stored);
        return;
    }
    // The name is built from the account set and the current time. The folder is tested before, so
    // a missing folder gets its own message and is not taken for a write error.
    const QString target = backup::filePath(folder, curZtName, Clock::now());
    QString error;
    // Makes the new copy before any old one is touched. A cancelled backup comes back as a failure
    // too, and only its error text tells it from a real one.
    if (!backup::backupOpenBook(target, &error)) {
        // The old backups stay: they may be the only good ones left.
        if (error == db::BookCopy::cancelledText()) {
            showMessage(QStringLiteral("备份已取消！"));
            return;
        }
        showMessage(QStringLiteral("备份失败，无法写入备份文件！\r\n\r\n") + QDir::toNativeSeparators(target)
                    + QStringLiteral("\r\n") + error);
        return;
    }
    // Reached only after a successful copy, so a failed or cancelled backup does not delete any
    // older file.
    deleteBackupFiles(folder);
}

void TF_MainForm::deleteBackupFiles(const QString& folder)
{
    // An empty or missing value is taken as "0". Anything else that is not a whole number throws
    // before a file is touched: "30" gives 30, while "30天" ends in the error.
    QString text = getScalar(QStringLiteral("select back_days from jxc_backup")).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("0");
    bool ok = false;
    const int days = text.toInt(&ok);
    if (!ok)
        throw db::DbError(QStringLiteral("'") + text + QStringLiteral("' 不是有效的整数"));
    backup::deleteOldBackups(folder, days, Clock::today());
}

// ---------------------------------------------------------------- exit

bool TF_MainForm::FormClose()
{
    // a second close while the exit backup is being made
    if (m_closing)
        return false;
    // the day's mail on its way to the server goes no further
    QWidget* mail = registeredWindow(QStringLiteral("TF_SendMail"));
    // Stays false when the mail window is not registered, and the plain question is asked then.
    // With a mail on its way the question also says that leaving will stop it.
    bool mailing = false;
    if (mail)
        QMetaObject::invokeMethod(mail, "sending", Qt::DirectConnection, Q_RETURN_ARG(bool, mailing));
    const QString question = QStringLiteral("是否要退出系统？");
    if (!Ui::get().ask(mailing ? QStringLiteral("今天的每日数据报表邮件正在发送，现在退出将停止发送，下次登录后重新发送。"
                                                "\r\n\r\n") + question
                               : question,
                       QStringLiteral("信息提醒")))
        return false;
    // Set only after the operator has agreed, so a refused exit leaves the timers and the mail
    // running. From here on a second close is turned away, no backup tick starts a copy, and
    // startBackupTimer does not arm the timer again while the exit backup is being made.
    m_closing = true;
    TimerBackUp.stop();
    if (mail)
        QMetaObject::invokeMethod(mail, "abandon", Qt::DirectConnection);
    // The log line is written before the backup, so the exit copy contains it. A log that cannot
    // be written must not keep the operator from leaving.
    try {
        writeLog(QStringLiteral("退出系统"));
    } catch (...) {
    }
    // the program ends only once the exit backup is made or cancelled
    if (backExit == QLatin1String("1"))
        ErrorHandler::guard([this] { backupDatabase(); });
    if (terminateApplication)
        terminateApplication();
    return true;
}

// FormClose decides. Ignoring the event keeps the window open when the operator refuses or when an
// exit is already under way.
void TF_MainForm::closeEvent(QCloseEvent* event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

// Makes the help pane act like a link: releasing the left button opens the address, and the event
// ends there. All other events go on to the base class.
bool TF_MainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == RzStatusPane_Help && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        RzStatusPane_HelpClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
