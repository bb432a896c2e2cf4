/*
 * Shows two lists on two tabs: goods whose stock is under their minimum, and customers with an
 * outstanding balance. FormActivate starts each showing: it fills the warehouses, opens the
 * customer list and runs the stock query, whose count arrives later through showStockCount. The
 * customer query runs when its tab is entered, a customer is picked or the user asks for it. The
 * grids are bound to datasets of F_DataModule, which must exist before the window is built and
 * which FormClose closes again.
 */
#include "shell/kcbj.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/rights.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "platform/os/programfolder.h"
#include "coreui/listprint.h"
#include "coreui/statframe.h"
#include "platform/report/report.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/ui.h"
#include "shell/adminutil.h"
#include "platform/ui/windowkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TF_Kcbj::TF_Kcbj(QWidget* parent)
    : QDialog(parent)
    , cxPage(new QTabWidget(this))
    , cxTab3(new QWidget)
    , cxTab1(new QWidget)
    , tkey(new QLineEdit)
    , comCk(new QComboBox)
    , cxGrid3(new DataGrid)
    , tKhName(new QLineEdit)
    , cxGrid1(new DataGrid)
    , RzPanel_Kh(new QFrame)
    , chkAll(new QCheckBox(QStringLiteral("查询全部客户")))
    , gridKh(new DataGrid)
    , kctx(new QLabel(this))
    , qktx(new QLabel(this))
{
    setObjectName(QStringLiteral("F_Kcbj"));
    setWindowTitle(QStringLiteral("今日事件提醒"));
    resize(900, 540);
    windowkeys::discardSearchChars(tkey);
    // Makes a button that Enter does not press. Enter in tKhName starts the query, and an
    // auto-default button in the dialog would be clicked along with it.
    auto button = [this](const QString& t, QWidget* p, void (TF_Kcbj::*slot)()) {
        auto* b = new QPushButton(t, p);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };

    // stock page
    cxGrid3->setDataset(&F_DataModule->Q_Kcbj);
    // Pairs of caption and field. Both stock queries name their quantity kc, so one set of columns
    // serves either.
    const std::pair<const char*, const char*> kcCols[] = {
        {"商品编号", "g_sn"}, {"商品名称", "g_name"}, {"单位", "dw_name"}, {"规格型号", "gg_name"},
        {"颜色", "color_name"}, {"当前库存", "kc"}, {"最低库存", "g_zdkc"}};
    for (auto [c, f] : kcCols)
        cxGrid3->addColumn(QString::fromUtf8(c), QString::fromUtf8(f), 100);
    // The footer shows fixed text under the number, the count of rows under the name and the total
    // under kc.
    cxGrid3->setSummary(QStringLiteral("g_sn"), Summary::Text);
    cxGrid3->setFooterText(QStringLiteral("g_sn"), QStringLiteral("商品合计："));
    cxGrid3->setSummary(QStringLiteral("g_name"), Summary::Count, QStringLiteral("0"));
    cxGrid3->setSummary(QStringLiteral("kc"), Summary::Sum);
    auto* s3 = new QHBoxLayout;
    s3->addWidget(new QLabel(QStringLiteral("商品："), cxTab3));
    s3->addWidget(tkey, 1);
    s3->addWidget(new QLabel(QStringLiteral("仓库："), cxTab3));
    s3->addWidget(comCk);
    s3->addWidget(button(QStringLiteral("查询(F2)"), cxTab3, &TF_Kcbj::btnQueryKcClick));
    auto* b3 = new QHBoxLayout;
    b3->addStretch();
    b3->addWidget(button(QStringLiteral("打印"), cxTab3, &TF_Kcbj::btnPrintClick));
    b3->addWidget(button(QStringLiteral("导出"), cxTab3, &TF_Kcbj::btnExportClick));
    b3->addWidget(button(QStringLiteral("退出"), cxTab3, &TF_Kcbj::FormClose));
    auto* l3 = new QVBoxLayout(cxTab3);
    l3->addLayout(s3);
    l3->addWidget(cxGrid3, 1);
    l3->addLayout(b3);
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("导出到Excel(&E)"), this, &TF_Kcbj::btnExportClick);
    menu->addAction(QStringLiteral("打印(&Z)"), this, &TF_Kcbj::btnPrintClick);
    // The signal below is sent only under this policy. A scroll area reports the point in viewport
    // coordinates, hence the mapping through viewport().
    cxGrid3->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid3->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(cxGrid3->view()->viewport()->mapToGlobal(p)); });

    // customer page
    cxGrid1->setDataset(&F_DataModule->Q_Sjtx1);
    const std::pair<const char*, const char*> khCols[] = {
        {"客户名称", "kh_name"}, {"单据号", "gl_djh"},   {"开单日期", "k_rq"},   {"欠款金额", "k_ljje"},
        {"优惠金额", "ls_yhje"}, {"应收金额", "yfje"},   {"收款方式", "k_fkfs"}, {"经办人", "u_name"},
        {"单据类型", "k_djtxt"}, {"备注", "k_note"}};
    for (auto [c, f] : khCols)
        cxGrid1->addColumn(QString::fromUtf8(c), QString::fromUtf8(f), 90);
    cxGrid1->setSummary(QStringLiteral("kh_name"), Summary::Count, QStringLiteral("记录数：0"));
    tKhName->setPlaceholderText(QStringLiteral("回车键开始查询"));
    auto* s1 = new QHBoxLayout;
    s1->addWidget(new QLabel(QStringLiteral("客户："), cxTab1));
    s1->addWidget(tKhName, 1);
    s1->addWidget(button(QStringLiteral("..."), cxTab1, &TF_Kcbj::btnPickClick));
    s1->addWidget(button(QStringLiteral("查询(F2)"), cxTab1, &TF_Kcbj::btnQueryKhClick));
    gridKh->setDataset(&F_DataModule->Q_Khxx);
    const std::pair<const char*, const char*> pickCols[] = {
        {"编号", "kh_sn"}, {"客户名称", "kh_name"}, {"联系人", "kh_lxr"}, {"联系电话", "kh_tele"},
        {"联系地址", "kh_address"}};
    for (auto [c, f] : pickCols)
        gridKh->addColumn(QString::fromUtf8(c), QString::fromUtf8(f), 100);
    RzPanel_Kh->setFrameShape(QFrame::StyledPanel);
    auto* pk = new QVBoxLayout(RzPanel_Kh);
    pk->addWidget(chkAll);
    pk->addWidget(gridKh, 1);
    auto* pkb = new QHBoxLayout;
    pkb->addStretch();
    pkb->addWidget(button(QStringLiteral("确定(F5)"), RzPanel_Kh, &TF_Kcbj::btnKhOkClick));
    auto* hide = new QPushButton(QStringLiteral("退出(Esc)"), RzPanel_Kh);
    hide->setAutoDefault(false);
    // Hides the picker only; the typed name and curKhSn stay as they were.
    connect(hide, &QPushButton::clicked, RzPanel_Kh, &QWidget::hide);
    pkb->addWidget(hide);
    pk->addLayout(pkb);
    RzPanel_Kh->hide();
    auto* b1 = new QHBoxLayout;
    b1->addStretch();
    b1->addWidget(button(QStringLiteral("导出"), cxTab1, &TF_Kcbj::btnExportClick));
    b1->addWidget(button(QStringLiteral("退出"), cxTab1, &TF_Kcbj::FormClose));
    auto* l1 = new QVBoxLayout(cxTab1);
    l1->addLayout(s1);
    l1->addWidget(RzPanel_Kh, 1);
    l1->addWidget(cxGrid1, 2);
    l1->addLayout(b1);

    // The order matters: FormActivate shows or hides the customer page by its index, 1.
    cxPage->addTab(cxTab3, QStringLiteral("商品库存量报警"));
    cxPage->addTab(cxTab1, QStringLiteral("我方收款提醒"));
    auto* foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("库存提醒："), this));
    foot->addWidget(kctx);
    foot->addSpacing(30);
    foot->addWidget(new QLabel(QStringLiteral("欠款提醒："), this));
    foot->addWidget(qktx);
    foot->addStretch();
    auto* l = new QVBoxLayout(this);
    l->addWidget(cxPage, 1);
    l->addLayout(foot);

    // Filling the box changes its index too. The flag keeps those changes from starting a query
    // each.
    connect(comCk, &QComboBox::currentIndexChanged, this, [this] {
        if (ckLoading == QLatin1String("0"))
            btnQueryKcClick();
    });
    // Connected after the tabs are added, because the first addTab already sends currentChanged
    // and would start a query during construction.
    connect(cxPage, &QTabWidget::currentChanged, this, &TF_Kcbj::cxPageChange);
    connect(&F_DataModule->Q_Kcbj, &db::Dataset::totalsReady, this, &TF_Kcbj::showStockCount);
    // textEdited comes from typing alone, so the setText and clear calls elsewhere do not open the
    // picker.
    connect(tKhName, &QLineEdit::textEdited, this, &TF_Kcbj::tKhNameKeyUp);
    connect(tKhName, &QLineEdit::returnPressed, this, &TF_Kcbj::btnQueryKhClick);
    connect(chkAll, &QCheckBox::clicked, this, &TF_Kcbj::chkAllClick);
    connect(gridKh->view(), &QAbstractItemView::doubleClicked, this, &TF_Kcbj::btnKhOkClick);
    windowkeys::onKey(this, QKeySequence(Qt::Key_F2), [this] {
        if (cxPage->currentWidget() == cxTab3)
            btnQueryKcClick();
        else
            btnQueryKhClick();
    });
    // Outside the picker F5 does nothing.
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] {
        if (RzPanel_Kh->isVisible())
            btnKhOkClick();
    });
    // Works from the inside out: the first Esc hides the picker, the next closes the window. The
    // dialog's own handling would skip FormClose and leave the datasets open.
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] {
        if (RzPanel_Kh->isVisible())
            RzPanel_Kh->hide();
        else
            FormClose();
    });
}

// The flag is up while the box is refilled, so the index changes in between are ignored. No query
// is run here; both callers start one afterwards.
void TF_Kcbj::fillWarehouses()
{
    ckLoading = QStringLiteral("1");
    fillOperatorWarehouses(comCk, true);
    tkey->clear();
    ckLoading = QStringLiteral("0");
}

void TF_Kcbj::FormActivate()
{
    {
        // Without the blocker, coming back from the customer tab would run cxPageChange, and the
        // warehouses and the stock query would be done twice.
        const QSignalBlocker b(cxPage);
        cxPage->setCurrentWidget(cxTab3);
    }
    fillWarehouses();
    // Feeds the picker. Customers that are forbidden, or whose type has no row in jxc_khtype, are
    // left out by the conditions.
    openQuery(F_DataModule->Q_Khxx, QStringLiteral("select a.*,b.kt_name as ktname from jxc_khxx a,jxc_khtype b "
                                                   "where a.kt_sn=b.kt_sn and a.kh_forbid=0 order by a.id"));
    tKhName->clear();
    RzPanel_Kh->hide();
    btnQueryKcClick();
    qktx->clear();
    // the count of the goods short is worked out off the window's thread
    // (at login, over every goods of a large book): the label follows when
    // it is in, the window opens meanwhile
    kctx->clear();
    // Set before the request, so that totals which are already there are not turned away by
    // showStockCount.
    m_countPending = true;
    if (F_DataModule->Q_Kcbj.active())
        F_DataModule->Q_Kcbj.requestTotals();
    else
        showStockCount();
    // Asked at each opening, so the tab follows the rights at that time.
    cxPage->setTabVisible(1, hasRight(QStringLiteral("wlzk"), 3));
}

// Writes the count once per opening. If 12 goods are short at opening, a later search that finds 3
// leaves the label at 12, because the pending flag is down by then.
void TF_Kcbj::showStockCount()
{
    if (!m_countPending)
        return;
    // While the count is still being worked out the flag stays up and the next totalsReady tries
    // again. A query that is not active counts as 0.
    const db::Dataset& q = F_DataModule->Q_Kcbj;
    if (q.active() && !q.totalsKnown())
        return;
    m_countPending = false;
    kctx->setText(QString::number(q.active() ? q.recordCount() : 0) + QStringLiteral(" 条"));
}

// The datasets belong to the data module and outlive the window, so they are closed here and not
// by its destruction.
void TF_Kcbj::FormClose()
{
    F_DataModule->Q_Khxx.close();
    F_DataModule->Q_Sjtx1.close();
    F_DataModule->Q_Kcbj.close();
    reject();
}

void TF_Kcbj::btnQueryKcClick()
{
    // An empty search box gives %%, which matches any text.
    const QString k = QStringLiteral("%") + sanitizeSql(tkey->text().trimmed()) + QStringLiteral("%");
    // Without warehouses there is no key to look up, and the dataset stays as it was.
    if (comCk->count() == 0)
        return;
    const QString w = getCxComboKey(comCk, comCk->currentIndex());
    db::Dataset& q = F_DataModule->Q_Kcbj;
    // Key -1 compares the goods' overall stock, any other key the stock of that one warehouse.
    // With a minimum of 10, goods with 25 in all and 4 in one warehouse appear under that
    // warehouse but not here. Stock equal to the minimum is not listed.
    if (w == QLatin1String("-1"))
        setQuerySql(q, QStringLiteral("select g_sn,g_name,dw_name,gg_name,color_name,g_zdkc,g_kc as kc from jxc_goods "
                                      "where g_kc<g_zdkc and g_sn<>'00000000' and g_jy=0 and (g_sn like :k or "
                                      "g_name like :k or g_jm like :k) order by g_kc"));
    else
        setQuerySql(q, QStringLiteral("select a.g_sn,a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_zdkc,b.kc_sl as kc "
                                      "from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and b.kc_sl<a.g_zdkc and "
                                      "a.g_sn<>'00000000' and b.ck_sn=:ck and (a.g_sn like :k or a.g_name like :k or "
                                      "a.g_jm like :k) order by b.kc_sl"));
    q.params() = db::Params::of({{"k", k}, {"ck", w}});
    // at login over every goods of the book: the window opens at once
    q.openElsewhere();
}

void TF_Kcbj::btnQueryKhClick()
{
    QString who = tKhName->text().trimmed();
    // This text means no restriction, the same as an empty box.
    if (who == QLatin1String("全部客户"))
        who.clear();
    // Takes the latest entry per customer: the innermost select finds the last date, and max(id)
    // decides between entries of that date. If ids 8 and 9 share the last date with balances 100
    // and 0, id 9 is taken, and its zero balance keeps the customer off the list.
    QString sql = QStringLiteral(
        "select a.*,b.kh_name,b.kh_tele,b.kh_address from jxc_ysyfk a,jxc_khxx b  where a.k_ghskh=b.kh_sn and "
        "a.k_type='kh' and b.kh_forbid=0 and a.k_ljje<>0 and  a.id in (select max(id) from jxc_ysyfk where "
        "k_type='kh' and  k_rq&k_ghskh in (select max(k_rq)&k_ghskh from jxc_ysyfk where k_type='kh' group by "
        "k_ghskh) group by k_ghskh)");
    // the customer picked, not any whose text resembles the typed name
    if (!who.isEmpty())
        sql += QStringLiteral(" and a.k_ghskh=:kh ");
    sql += QStringLiteral(" order by a.k_ghskh,a.k_rq,a.id");
    db::Dataset& q = F_DataModule->Q_Sjtx1;
    setQuerySql(q, sql);
    q.params() = db::Params::of({{"kh", curKhSn}});
    q.open();
    // Counted right after open(), and renewed by every customer query, unlike the stock label.
    qktx->setText(QString::number(F_DataModule->Q_Sjtx1.recordCount()) + QStringLiteral(" 条"));
}

// Opens the picker at the first keystroke and narrows it as typing goes on: 12 becomes %12%, set
// for name, kh_jm and number alike.
void TF_Kcbj::tKhNameKeyUp()
{
    // setChecked does not send clicked, so chkAllClick is not run by this.
    chkAll->setChecked(false);
    RzPanel_Kh->show();
    const QString t = QStringLiteral("%") + tKhName->text() + QStringLiteral("%");
    gridKh->setFilter({{QStringLiteral("kh_name"), t}, {QStringLiteral("kh_jm"), t}, {QStringLiteral("kh_sn"), t}});
}

// Opens the picker with whatever filter the last typing left.
void TF_Kcbj::btnPickClick()
{
    chkAll->setChecked(false);
    RzPanel_Kh->show();
}

// Reached by the button, F5 and a double click. It takes the dataset's current row and does
// nothing when the list is empty.
void TF_Kcbj::btnKhOkClick()
{
    db::Dataset& q = F_DataModule->Q_Khxx;
    if (!q.active() || q.isEmpty())
        return;
    tKhName->setText(q.fieldByName(QStringLiteral("kh_name")).asString());
    // Must be set before the query below, which binds it as the customer to look for.
    curKhSn = q.fieldByName(QStringLiteral("kh_sn")).asString();
    RzPanel_Kh->hide();
    btnQueryKhClick();
}

// Ticking drops both the name and the number and lists every customer that owes; unticking changes
// nothing.
void TF_Kcbj::chkAllClick()
{
    if (!chkAll->isChecked())
        return;
    tKhName->clear();
    curKhSn.clear();
    RzPanel_Kh->hide();
    btnQueryKhClick();
}

// Entering a tab starts it afresh: the customer page without a name, the stock page with its
// search text cleared and its warehouses refilled.
void TF_Kcbj::cxPageChange()
{
    if (cxPage->currentWidget() == cxTab1) {
        tKhName->clear();
        btnQueryKhClick();
    } else {
        fillWarehouses();
        btnQueryKcClick();
    }
}

// Prints the stock list only, and not while it is closed or empty.
void TF_Kcbj::btnPrintClick()
{
    db::Dataset& q = F_DataModule->Q_Kcbj;
    if (!q.active() || q.isEmpty())
        return;
    report::Report r;
    // If the report cannot be opened, no preview is shown.
    if (!openListReport(r, QStringLiteral("sjtxkc"), &q))
        return;
    // The name is passed with quotes around it: warehouse A arrives as 'A'.
    r.setVariable(QStringLiteral("ckName"), QStringLiteral("'") + comCk->currentText() + QStringLiteral("'"));
    r.showPreview();
}

void TF_Kcbj::btnExportClick()
{
    // The buttons of both pages and the stock grid's menu come here, so the tab in front decides
    // which grid is exported.
    gridexport::exportList(cxPage->currentWidget() == cxTab3 ? *cxGrid3 : *cxGrid1);
}
