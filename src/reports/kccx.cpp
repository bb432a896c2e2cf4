/*
 * Builds the statements and windows that show goods' stock, now or at the end of a past day, and
 * that find and mend differences between stock rows and the ledger's closing balances. Each
 * StatDesc carries a lambda that turns the page's filter into SQL, and the StatPanel made from it
 * runs that SQL and shows the rows. The stock window hands the goods of its current row to the
 * detail list through the shared detailGoodsSn, and to the average cost dialog through setGoods().
 * The check window lists the pairs of goods and warehouse that disagree and lends its
 * synchronisation dialog two callbacks, one to read those pairs and one to list again. Buttons are
 * enabled in FormActivate(), and the click handlers rely on that state, so activation has to come
 * first.
 */
#include "reports/kccx.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/reportvars.h"
#include "core/rights.h"
#include "coreui/gridlayout.h"
#include "coreui/inputrules.h"
#include "coreui/liststatements.h"
#include "coreui/offwindow.h"
#include "reports/ledgermaint.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/keyedcombo.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using C = DocColumn;

// Short form of a column for the lists here. The caption is read as UTF-8 because it holds Chinese
// text, the field name as Latin-1, so field names passed in must stay plain ASCII.
C col(const char* caption, const char* field, int width, C::Kind kind = C::Text, C::Footer footer = C::NoFooter)
{
    return {QString::fromUtf8(caption), QString::fromLatin1(field), width, kind, footer};
}

// The key columns of the goods the stock lists search.
QString goodsKey(bool barcode)
{
    // The text starts with " and" and ends with a blank so that it can be put behind any condition
    // and before any clause. The barcode term goes inside the brackets; outside them its "or"
    // would let rows past the other conditions.
    return QStringLiteral(" and (a.g_sn like :key or a.g_jm like :key or a.g_name like :key or a.gg_name like :key "
                          "or a.color_name like :key%1) ")
        .arg(barcode ? QStringLiteral(" or a.g_sptm like :key") : QString());
}

// The key columns of the goods and warehouse the ledger-balance lists
// search (l: the ledger row).
QString balanceKey()
{
    // Usable only in a statement that has both the goods as a and a ledger row as l, since the
    // warehouse name is taken from the ledger row.
    return QStringLiteral(" and (a.g_sn like :key or a.g_name like :key or a.g_jm like :key or a.gg_name like :key "
                          "or a.color_name like :key or l.ck_name like :key) ");
}

// The tiny addend lifts a value that arithmetic left just under a half: 2.6749999999 becomes
// 2.6750000009 and rounds to 2.68 at two decimals, where plain rounding gives 2.67. The expression
// goes in without brackets of its own, so it must keep its meaning with "+" behind it.
QString roundIn(const QString& expr, int decimals)
{
    return QStringLiteral("round(%1+0.000000001,%2)").arg(expr).arg(decimals);
}

// What both pages of the stock query set alike: the goods class and key,
// a warehouse that searches again when chosen (shelf and colour show by
// their switches as in every list: applyListColumns).
StatDesc stockPage(const QString& caption, const QString& keyLabel)
{
    StatDesc d;
    d.caption = caption;
    d.classPicker = true;
    d.keyLabel = keyLabel;
    d.warehouse = true;
    d.warehouseRequery = true;
    return d;
}

// The goods in the warehouse :ck with their stock row: goods a, class c,
// stock row b, further tables (the history's ledger row l), the page's
// conditions. Both pages read one warehouse so.
QString warehouseStock(const QString& columns, const QString& tables, const QString& conditions)
{
    // The pieces are spliced in as they are: further tables must bring their leading comma and
    // conditions their leading " and". All three go in by one arg() call, so a percent sign with a
    // digit inside one of them is not taken for a placeholder. Goods without a stock row in the
    // warehouse do not appear.
    return QStringLiteral("select %1 from jxc_goods a,jxc_goodsclass c,jxc_kcsp b%2 where a.gc_sn=c.gc_sn and "
                          "a.g_sn=b.g_sn and b.ck_sn=:ck and a.g_sn<>'00000000' %3 order by a.g_sn")
        .arg(columns, tables, conditions);
}

// Decimals of a total amount, as against those of a price or average: the system's own setting
// when it is switched on, else the same as amounts. A setting that is no number reads as 0 and
// rounds totals to whole units.
int totalDecimals() { return isTrue(sysParams.cs_zjews) ? sysParams.cs_jews.toInt() : amountDecimals; }

// The goods and warehouse of every row the check lists.
QList<stocksync::Pair> listedPairs(db::Dataset& q)
{
    QList<stocksync::Pair> pairs;
    if (!q.active())
        return pairs;
    // The two columns are looked up once, before the loop, and each row is read by position, so
    // the list's current row is not moved.
    const int g = q.fieldIndex(QStringLiteral("g_sn")), w = q.fieldIndex(QStringLiteral("ck_sn"));
    for (int r = 0; r < q.rawRowCount(); ++r)
        pairs.append({q.value(r, g).toString(), q.value(r, w).toString()});
    return pairs;
}

}  // namespace

// ---------------------------------------------------------- 当前库存查询

StatDesc TF_Kccx::currentDesc()
{
    StatDesc d = stockPage(QStringLiteral("库存变动情况"), QStringLiteral("商品编号名称或规格："));
    d.period = StatDesc::NoPeriod;
    d.money = StatDesc::ByKind;
    d.switches = {{QStringLiteral("chk0"), QStringLiteral("不显示库存为零的商品")},
                  {QStringLiteral("chkJy"), QStringLiteral("显示禁用商品")}};
    StatView v;
    v.list = &F_DataModule->Q_Kccx1;
    v.report = QStringLiteral("kccx");
    v.numberField.clear();
    // The constructor gives the layout item of the grid's menu this same key; change both
    // together.
    v.layoutKey = QStringLiteral("kccx");
    v.sql = [](const StatFilter& f) {
        // Read inside the lambda, so a changed number of decimals counts from the next statement
        // built, not from when the window was made.
        const int m = amountDecimals;
        // Class and key are always part of this statement, even when nothing was chosen or typed,
        // whereas the history page adds them only when they are set.
        QString goods = QStringLiteral(" and a.gc_sn like :cls") + goodsKey(true);
        if (!f.on(QStringLiteral("chkJy")))
            goods += QStringLiteral(" and a.g_jy=0 ");
        const bool nonZero = f.on(QStringLiteral("chk0"));
        // The average is rounded before it is multiplied, so the amount agrees with the average
        // and quantity shown. With two decimals throughout, a cost of 1.2345 and 100 pieces give
        // 1.23 and 123.00, not 123.45.
        if (!f.warehouse.isEmpty())
            return warehouseStock(QStringLiteral("a.*,c.gc_name,b.kc_sl as kcsl,b.kc_xssl as xssl,") +
                                      roundIn(QStringLiteral("b.kc_cbj"), m) + QStringLiteral(" as cbjj,") +
                                      roundIn(roundIn(QStringLiteral("b.kc_cbj"), m) + QStringLiteral("*b.kc_sl"),
                                              totalDecimals()) +
                                      QStringLiteral(" as kczje,a.g_sj*b.kc_sl as xszje"),
                                  QString(), goods + (nonZero ? QStringLiteral(" and b.kc_sl<>0 ") : QString()));
        // all warehouses: the stock rows of the warehouses there are (and
        // the operator may see) summed per goods row, grouped in the goods
        // index's order so that a screenful is read without the rest
        const QString kcsl = QStringLiteral("sum(s.kc_sl)");
        // Average cost weighted by quantity: 10 pieces at 2.00 and 30 at 4.00 give 140/40 = 3.50.
        // When the quantities add up to zero there is nothing to divide by, and the goods' own
        // average stands in. abs() keeps the average positive where stocks of opposite sign would
        // turn it negative: 10 at 2.00 and -5 at 6.00 give -10/5, shown as 2.00.
        const QString cbjj = QStringLiteral("(case when %1<>0 then abs(").arg(kcsl) +
                             roundIn(QStringLiteral("sum(s.kc_sl*s.kc_cbj)/") + kcsl, m) +
                             QStringLiteral(") else a.g_pjjj end)");
        // Hiding zero stock has to test the sum, hence "having" and not a condition on the rows: 5
        // in one warehouse and -5 in another are hidden, while 0 in one and 3 in another stay with
        // 3. The sum is written out again there and in the amounts, as SQL does not let one output
        // column use another's name.
        return QStringLiteral("select a.*,c.gc_name,%1 as kcsl,sum(s.kc_xssl) as xssl,a.g_sj*%1 as xszje,%2 as cbjj,")
                   .arg(kcsl, cbjj) +
               roundIn(cbjj + QStringLiteral("*") + kcsl, totalDecimals()) +
               QStringLiteral(" as kczje from jxc_goods a,jxc_goodsclass c,jxc_kcsp s,jxc_ckxx w where s.g_sn=a.g_sn "
                              "and s.ck_sn=w.ck_sn and a.gc_sn=c.gc_sn ") +
               StatFilter::restriction(QStringLiteral("w")) + QStringLiteral(" and a.g_sn<>'00000000'") + goods +
               QStringLiteral(" group by a.g_sn,a.id") +
               (nonZero ? QStringLiteral(" having ") + kcsl + QStringLiteral("<>0") : QString()) +
               QStringLiteral(" order by a.g_sn,a.id");
    };
    v.columns = liststatements::stockColumns();
    d.views = {v};
    d.extend = [](StatPanel& p) {
        p.grid()->view()->setToolTip(QStringLiteral("红色代表当前库存小于最低库存"));
        // below the goods' minimum stock: red
        p.grid()->setRowColour([](const db::Dataset& ds, int row) {
            // A list without either column is left uncoloured. The comparison is strict, so stock
            // equal to the minimum stays plain, and an empty minimum counts as 0, which turns only
            // negative stock red.
            const int k = ds.fieldIndex(QStringLiteral("kcsl")), z = ds.fieldIndex(QStringLiteral("g_zdkc"));
            if (k >= 0 && z >= 0 && ds.value(row, k).toDouble() < ds.value(row, z).toDouble())
                return QColor(Qt::red);
            return QColor();
        });
        QObject::connect(p.tKey, &QLineEdit::returnPressed, &p, [&p] { p.search(); });
    };
    d.printVariables = [](StatPanel& p, report::Report& r) {
        // Printed as the box shows it, so the sheet names the warehouse chosen at the time of
        // printing.
        r.setVariable(QStringLiteral("ckName"), reportText(p.comCk->currentText()));
    };
    return d;
}

// Shares warehouseStock() with the current page but takes quantity, average and value from a
// ledger row instead of the stock row, which serves only to pair goods with the warehouse.
StatDesc TF_Kccx::historyDesc()
{
    StatDesc d = stockPage(QStringLiteral("历史库存查询"), QStringLiteral("商品名称或编号："));
    d.period = StatDesc::Day;
    d.periodLabel = QStringLiteral("截止时间：");
    // The statement compares with :ck in every case, so this page needs one definite warehouse and
    // cannot offer all of them.
    d.warehouseAll = false;
    d.printButton = false;
    d.money = StatDesc::CostRight;
    StatView v;
    v.list = &F_DataModule->Q_Kccx2;
    v.numberField.clear();
    v.countField = QStringLiteral("g_sn");
    // the balance of the last ledger row of each goods in the warehouse up
    // to the end of the day
    v.sql = [](const StatFilter& f) {
        // Tying l to a single id keeps one line per stock row; without it each movement would show
        // as a line. Goods with no ledger row up to :d2 find no id and drop out. Disabled goods
        // are left out here without a switch.
        QString conditions = QStringLiteral(" and a.g_jy=0 and l.id=") +
                             stocksync::lastRowId(QStringLiteral("a.g_sn"), QStringLiteral("b.ck_sn"), QStringLiteral(":d2"));
        if (!f.classCode.isEmpty())
            conditions += QStringLiteral(" and a.gc_sn like :cls ");
        if (!f.key.isEmpty())
            conditions += balanceKey();
        return warehouseStock(QStringLiteral("a.g_sn,a.g_name,c.gc_name,a.dw_name,a.gg_name,a.color_name,a.hj_name,"
                                             "l.gl_pjjj,l.gl_kc,l.gl_kczje,a.g_pjjj,b.kc_sl,l.ck_name"),
                              QStringLiteral(",jxc_goodslist l"), conditions);
    };
    v.columns = {col("商品编号", "g_sn", 90),        col("商品名称", "g_name", 130),
                 col("商品类别", "gc_name", 80),     col("单位", "dw_name", 50),
                 col("规格型号", "gg_name", 80),     col("颜色", "color_name", 60, C::Colour),
                 col("所在货架", "hj_name", 70),     col("商品均价", "gl_pjjj", 70, C::Money),
                 col("库存数量", "gl_kc", 70, C::Qty, C::Sum), col("库存总值", "gl_kczje", 80, C::Money, C::Sum)};
    d.views = {v};
    return d;
}

// The panels come first, since the buttons, the menu and the keys are all attached to them; rights
// are not looked at here but at each activation.
TF_Kccx::TF_Kccx(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("当前库存查询"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    cxPage = new QTabWidget;
    cxPage->setObjectName(QStringLiteral("cxPage"));
    current = new StatPanel(currentDesc());
    history = new StatPanel(historyDesc());
    history->grid()->setObjectName(QStringLiteral("cxGrid2"));
    cxPage->addTab(current, QStringLiteral("库存变动情况"));
    cxPage->addTab(history, QStringLiteral("历史库存查询"));
    v->addWidget(cxPage);
    btn_Ckmx = namedButton(QStringLiteral("btn_Ckmx"), QStringLiteral("查看明细"), this);
    btnKchd = namedButton(QStringLiteral("btnKchd"), QStringLiteral("库存核对"), this);
    btn_Xgjj = namedButton(QStringLiteral("btn_Xgjj"), QStringLiteral("修改均价"), this);
    // Each button is inserted at the front, so they go in from last to first and end up as detail,
    // check, average cost, ahead of the panel's own buttons.
    for (int i = 2; i >= 0; --i)
        current->buttonRow->insertWidget(0, QList<QPushButton*>{btn_Ckmx, btnKchd, btn_Xgjj}[i]);
    connect(btn_Ckmx, &QPushButton::clicked, this, [this] { btn_CkmxClick(); });
    connect(btnKchd, &QPushButton::clicked, this, [this] { btnKchdClick(); });
    connect(btn_Xgjj, &QPushButton::clicked, this, [this] { btn_XgjjClick(); });
    connect(current->grid()->view(), &QTableView::doubleClicked, this, [this] { btn_CkmxClick(); });
    // the list's menu: the buttons' own rights, the current goods' name or
    // code to the clipboard, the export and the list layout
    const auto copyField = [this](const char* field) {
        db::Dataset* q = current->result();
        if (q && q->active() && !q->isEmpty())
            QApplication::clipboard()->setText(q->fieldByName(QLatin1String(field)).asString());
    };
    // The menu's two actions are made only further down. The callback captures the window and not
    // the actions, so it finds them when it runs.
    PopupMenu1 = gridMenu(current->grid(), this, [this] {
        btnRXgjj->setEnabled(btn_Xgjj->isEnabled());
        btnRCkmx->setEnabled(btn_Ckmx->isEnabled());
    });
    btnRXgjj = PopupMenu1->addAction(QStringLiteral("修改成本均价(&W)"), this, [this] { btn_XgjjClick(); });
    btnRCkmx = PopupMenu1->addAction(QStringLiteral("查看该商品变动情况(&X)"), this, [this] { btn_CkmxClick(); });
    // copyField is captured by value because the local lambda is gone when the constructor ends,
    // while the actions live on with the menu.
    btnRCopyName = PopupMenu1->addAction(QStringLiteral("复制商品名称(&Y)"), this, [copyField] { copyField("g_name"); });
    btnRCopySn = PopupMenu1->addAction(QStringLiteral("复制商品编号(&Z)"), this, [copyField] { copyField("g_sn"); });
    btnRExcel = PopupMenu1->addAction(QStringLiteral("导出为Excel(&E)"), this, [this] { current->exportList(); });
    btnRDybj = addLayoutItem(PopupMenu1, QStringLiteral("kccx"), current->grid());
    connect(cxPage, &QTabWidget::currentChanged, this, [this](int i) {
        if (i != 1)
            return;
        // The first visit after the window is activated goes through the panel's full activation;
        // later visits only empty the key and search again, so the list is fresh each time the tab
        // is opened.
        if (!m_historyShown) {
            m_historyShown = true;
            history->tKey->clear();
            history->activate();
        } else {
            history->tKey->clear();
            history->search();
        }
    });
    resize(1150, 640);
    windowkeys::enterMovesFocus(this);
    // F2 searches the current stock only; on the history tab it does nothing.
    windowkeys::onKey(this, QKeySequence(Qt::Key_F2), [this] {
        if (cxPage->currentIndex() == 0)
            current->search();
    });
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] { close(); });
}

void TF_Kccx::FormActivate()
{
    // Cleared at every activation so that the history page is activated anew on its next visit.
    // The switch to the first tab below also reaches the tab handler, which ignores every index
    // but 1.
    m_historyShown = false;
    cxPage->setCurrentIndex(0);
    current->tKey->clear();
    current->activate();
    btnKchd->setEnabled(curRoleSn == QLatin1String("100001"));
    // A right alone is not enough: the window behind the button must be registered too. The
    // handlers test only whether their button is enabled, so both conditions must stay in here.
    btn_Xgjj->setEnabled(hasRight(QStringLiteral("kcgl"), 13) && Forms::isRegistered(QStringLiteral("TF_Kccx_Jj")));
    btn_Ckmx->setEnabled(hasRight(QStringLiteral("tjgl"), 1) && Forms::isRegistered(QStringLiteral("TF_Jxcmx")));
}

void TF_Kccx::btn_CkmxClick()
{
    db::Dataset* q = current->result();
    // The double click and the menu come here too, without passing through the button, so its
    // enabled state is checked again.
    if (!btn_Ckmx->isEnabled() || !q || !q->active() || q->isEmpty())
        return;
    // Must be set before the window is shown: while it is filled, TF_Jxcmx keeps the caption given
    // below, and its activation takes the code as an exact key over all time and then empties it.
    detailGoodsSn = q->fieldByName(QStringLiteral("g_sn")).asString();
    QWidget* w = Forms::byClassName(QStringLiteral("TF_Jxcmx"));
    w->setWindowTitle(QStringLiteral("商品库存明细表(") + q->fieldByName(QStringLiteral("g_name")).asString() +
                      QStringLiteral(")"));
    Forms::showModal(w);
    // Emptied here as well, in case the detail window did not take it; left over, it would narrow
    // the next opening of that list to these goods.
    detailGoodsSn.clear();
}

void TF_Kccx::btnKchdClick()
{
    if (btnKchd->isEnabled())
        Forms::showModal(Forms::get<TF_kccx_Hd>());
}

void TF_Kccx::btn_XgjjClick()
{
    db::Dataset* q = current->result();
    if (!btn_Xgjj->isEnabled() || !q || !q->active() || q->isEmpty())
        return;
    // Kept as a copy, because the requery after the dialog reads the rows anew and the code is
    // needed to find the same goods again.
    const QString goods = q->fieldByName(QStringLiteral("g_sn")).asString();
    // the goods, the warehouse the page shows and the row's 成本均价: over all
    // warehouses the average of their stock rows, not the goods' own figure,
    // which follows whichever warehouse posted last
    auto* edit = Forms::get<TF_Kccx_Jj>();
    // No choice in the warehouse box means all warehouses, passed on as "-1". The dialog then gets
    // the weighted average from the cbjj column, else the cost of that one warehouse.
    const bool one = current->comCk->currentIndex() >= 0;
    edit->setGoods(goods, q->fieldByName(QStringLiteral("g_name")).asString(),
                   one ? keyedcombo::currentKey(current->comCk) : QStringLiteral("-1"),
                   one ? current->comCk->currentText() : QStringLiteral("所有仓库"),
                   q->fieldByName(QStringLiteral("cbjj")).asFloat());
    Forms::showModal(edit);
    q->requery();
    q->locate(QStringLiteral("g_sn"), goods);
}

// --------------------------------------------------------------- 库存核对

StatDesc TF_kccx_Hd::desc()
{
    StatDesc d;
    d.caption = QStringLiteral("库存核对");
    d.period = StatDesc::NoPeriod;
    d.keyLabel = QStringLiteral("请输入商品名称或编号或规格颜色或仓库名称：");
    d.warehouse = true;
    d.warehouseLabel = QStringLiteral("当前仓库：");
    d.printButton = false;
    d.money = StatDesc::ByKind;
    StatView v;
    v.list = &F_DataModule->Q_GhsDjFk;
    v.numberField.clear();
    v.countField = QStringLiteral("g_sn");
    // duplicate stock rows of a pair count together, as the synchronisation
    // merges them; each pair is first compared with the balance of its
    // last ledger row, so only the pairs that disagree read their goods.
    // Every pair of a large book takes a while: they are compared a step of
    // goods at a time under a progress bar, and the list shows the pairs
    // found (checked again as it reads them). The steps run on one of the
    // book's readers, the window turning its events under the box: on the
    // window's thread each held it a while (0.7 s at 3,000,000 rows).
    v.sql = [](const StatFilter& f) {
        QList<qint64> found;
        // An operator allowed in no warehouse is spared the whole comparison; found stays empty
        // and the statement below then yields no rows.
        if (!f.noWarehouse)
            offwindow::read(QStringLiteral("正在核对库存，请稍候..."), [&](const offwindow::Steps& steps) {
                found = stocksync::disagreeingRows(f.warehouse, 20000, [&steps](int step) { steps(step, 0); });
            });
        // The ids are read only after offwindow::read() has returned, as the steps fill found on
        // another thread. Being integers, they can be joined into the statement as text.
        QStringList ids;
        for (const qint64 id : std::as_const(found))
            ids << QString::number(id);
        // The inner select adds up a pair's stock rows, so two rows of 3 and 4 are compared as 7.
        // Nothing else written here ties the ledger row l to the pair k, so that rests on
        // stocksync::disagreement(), which relies on these aliases.
        QString s = QStringLiteral("select a.g_sn,a.g_name,a.g_jm,a.dw_name,a.gg_name,a.color_name,a.g_pjjj,k.ck_sn,"
                                   "l.ck_name,k.kc_sl,l.gl_kc,l.gl_kczje from jxc_goods a,(select g_sn,ck_sn,"
                                   "sum(kc_sl) as kc_sl from jxc_kcsp group by g_sn,ck_sn) k,jxc_goodslist l where "
                                   "a.g_sn=k.g_sn and ") +
                    stocksync::disagreement() + QStringLiteral(" ");
        // With nothing found the condition must exclude everything; simply leaving out the id list
        // would let the statement search the whole book for disagreeing pairs itself.
        if (f.noWarehouse || ids.isEmpty())
            s += QStringLiteral(" and 1=0 ");
        else
            s += QStringLiteral(" and l.id in (") + ids.join(u',') + QStringLiteral(") ");
        if (!f.warehouse.isEmpty())
            s += QStringLiteral(" and k.ck_sn=:ck ");
        if (!f.key.isEmpty())
            s += balanceKey();
        return s + QStringLiteral("order by a.g_sn");
    };
    v.columns = {col("商品编号", "g_sn", 90),    col("商品名称", "g_name", 140), col("单位", "dw_name", 50),
                 col("规格型号", "gg_name", 80), col("颜色", "color_name", 60),  col("所在仓库", "ck_name", 80),
                 col("当前库存", "kc_sl", 80, C::Qty, C::Sum), col("结存数量", "gl_kc", 80, C::Qty, C::Sum)};
    d.views = {v};
    return d;
}

TF_kccx_Hd::TF_kccx_Hd(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("库存核对"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    auto* note = new QLabel(QStringLiteral("说明：下表中列出的是库存数量与进销存统计表中的结存数量不符的信息。"
                                           "出现库存数量不符的信息时，可以通过重新计算功能，重新计算进销存统计表的结存数量。\n"
                                           "重新计算后库存数量仍然不符时，可以使用库存同步功能进行库存调整。"));
    note->setWordWrap(true);
    v->addWidget(note);
    panel = new StatPanel(desc());
    v->addWidget(panel, 1);
    btn_Cxjs = namedButton(QStringLiteral("btn_Cxjs"), QStringLiteral("重新计算"), this);
    btnKchd = namedButton(QStringLiteral("btnKchd"), QStringLiteral("库存同步"), this);
    // Both go in at the front, so the one inserted last, the recalculation, stands first, in the
    // order the note above tells the user to try them.
    panel->buttonRow->insertWidget(0, btnKchd);
    panel->buttonRow->insertWidget(0, btn_Cxjs);
    // the list shows what the recalculation left
    connect(btn_Cxjs, &QPushButton::clicked, this, [this] {
        Forms::showByClassName(QStringLiteral("TF_Kccx_Js"));
        panel->search();
    });
    connect(btnKchd, &QPushButton::clicked, this, [this] { btnKchdClick(); });
    // The dialog gets callbacks and not the rows, so it reads the list as it stands when the user
    // confirms. The first one dereferences the panel's result, which holds because btnKchdClick()
    // opens the dialog only over an active list with rows.
    synchronisation = new TF_Kccx_Tb({.pairs = [this] { return listedPairs(*panel->result()); },
                                      .listAgain = [this] { panel->search(); }},
                                     this);
    resize(1000, 600);
}

void TF_kccx_Hd::FormActivate()
{
    // The key is emptied before the activation so that an old search word does not hide
    // disagreeing pairs.
    panel->tKey->clear();
    panel->activate();
    btn_Cxjs->setEnabled(Forms::isRegistered(QStringLiteral("TF_Kccx_Js")));
}

void TF_kccx_Hd::btnKchdClick()
{
    db::Dataset* q = panel->result();
    if (q && q->active() && !q->isEmpty())
        Forms::showModal(synchronisation);
}

// --------------------------------------------------------------- 库存同步

TF_Kccx_Tb::TF_Kccx_Tb(StockSyncList list, QWidget* parent) : QDialog(parent), m_list(std::move(list))
{
    setWindowTitle(QStringLiteral("库存同步"));
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("选择数据同步方式：")));
    comKctb = new QComboBox;
    comKctb->setObjectName(QStringLiteral("comKctb"));
    // The order of the entries carries meaning: btnSaveClick() takes the first as ledger to stock
    // and any other as stock to ledger.
    comKctb->addItems({QStringLiteral("用结存数量替换当前库存数量"), QStringLiteral("用当前库存数量替换结存数量")});
    h->addWidget(comKctb, 1);
    v->addLayout(h);
    auto* g = new QGroupBox(QStringLiteral("库存数据同步说明"));
    auto* gl = new QVBoxLayout(g);
    auto* t = new QLabel(QStringLiteral(
        "1、用结存数量替换当前库存数量：当进销存统计表中的结存数量正确、而商品的当前库存数量有误时使用。\n"
        "2、用当前库存数量替换结存数量：当商品的当前库存数量正确、而结存数量有误时使用，"
        "系统将以今天的日期增加一笔库存调整记录。\n"
        "库存同步将修改数据，并且不可恢复，同步前请先备份数据。"));
    t->setWordWrap(true);
    gl->addWidget(t);
    v->addWidget(g);
    auto* bh = new QHBoxLayout;
    bh->addStretch();
    btnSave = namedButton(QStringLiteral("btnSave"), QStringLiteral("确定(F5)"), this);
    btnExit = namedButton(QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"), this);
    bh->addWidget(btnSave);
    bh->addWidget(btnExit);
    v->addLayout(bh);
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    resize(460, 260);
}

// Each opening starts from the first direction, whatever was chosen the last time.
void TF_Kccx_Tb::FormActivate() { comKctb->setCurrentIndex(0); }

void TF_Kccx_Tb::btnSaveClick()
{
    // Declining closes the dialog as well, with nothing changed.
    if (!Ui::get().ask(QStringLiteral("库存数据同步将修改商品的库存，\r\n\r\n并且不可恢复。现在是否同步？"))) {
        reject();
        return;
    }
    // Only the pairs in the list are handled, so a warehouse or key set in the check window limits
    // the run. With a stock of 7 against a ledger balance of 5, the first direction makes the
    // stock 5 and the second brings the balance to 7.
    stocksync::synchronise(m_list.pairs(), comKctb->currentIndex() == 0 ? stocksync::Direction::LedgerToStock
                                                                        : stocksync::Direction::StockToLedger);
    // the list shows what is left, so a second run has nothing to add
    m_list.listAgain();
    showMessage(QStringLiteral("同步完成！"));
    accept();
}
