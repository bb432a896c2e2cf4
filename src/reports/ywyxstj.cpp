/*
 * Builds a window with two tabs: sales detail, with three lists and a lower grid that follows the
 * current row, and salesman performance. desc() and detailDesc() describe the tabs as StatDesc
 * objects whose callbacks build the SQL, and StatPanel runs them. The detail statements get their
 * conditions from the panel's filter, the shared choice() and the global curKhSn. detailFilter()
 * turns these into flags that shape the SQL, while the values are bound by name through the values
 * callback. After a query or a row change, showDocumentLines() or showGoodsLines() refills the
 * lower grid.
 */
#include "reports/ywyxstj.h"

#include "core/datamodule.h"
#include "core/kept/docfigures.h"
#include "core/loginstate.h"
#include "core/kept/salesmonths.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "coreui/inputrules.h"
#include "coreui/liststatements.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/windowkeys.h"
#include "reports/salesmanstats.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace {

// What the query dialog chose; it stays for the life of the program until
// the dialog is confirmed again. The customer is curKhSn.
struct DetailChoice {
    // Empty means no restriction; openQueryDialog() stores the entry 所有仓库 as an empty string, and
    // 所有单据 likewise for kind.
    QString warehouseName;
    QString kind;
};
DetailChoice& choice()
{
    // Created on the first call and returned by reference, so what openQueryDialog() writes is
    // what the next detailFilter() reads.
    static DetailChoice c;
    return c;
}

// Tells the SQL builders which conditions to include. Apart from kind, which is passed as text, it
// carries flags and no values. With a salesman chosen, no customer and a warehouse picked, a
// narrowed filter has salesman true, customer false and warehouse true.
salesmanstats::DetailFilter detailFilter(const StatFilter& f, bool narrowed)
{
    salesmanstats::DetailFilter d;
    d.salesman = !f.handlerCode.isEmpty();
    // The goods summary passes false here, so neither the query dialog's choices nor the search
    // key restrict it; the salesman still does.
    if (narrowed) {
        d.customer = !curKhSn.isEmpty();
        d.warehouse = !choice().warehouseName.isEmpty();
        d.kind = choice().kind;
        d.key = !f.key.isEmpty();
    }
    return d;
}

using C = DocColumn;

// The month values of the performance's period, as its statement was made.
QVariantMap& periodValues()
{
    // Written when the performance statement is built and read by the values callback of desc(),
    // so the statement has to be built first.
    static QVariantMap v;
    return v;
}

// Margins and margin rates show only to whom may see both cost and price.
void marginsNeedBothRights(DataGrid* g)
{
    // Either right alone would let the reader work out the hidden figure from the margin, so one
    // missing right hides all three fields. The rate is switched both ways, whereas the amounts
    // are only ever hidden here and otherwise keep the visibility they already had. Fields a grid
    // lacks are skipped, such as the rate in the goods summary.
    const bool both = showCostRight && showPriceRight;
    for (const QString& f : {QStringLiteral("lr"), QStringLiteral("lrl"), QStringLiteral("gl_lr")})
        if (g->columnIndex(f) >= 0 && (!both || f == QLatin1String("lrl")))
            g->setColumnVisible(f, both);
}

const QString kCount = QStringLiteral("记录数：");

// The ledger rows of the lines page, or of one goods below the summary.
QList<C> ledgerLineColumns(bool ofOneGoods)
{
    QList<C> c{{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 110, C::Text, C::Count, kCount},
               {ofOneGoods ? QStringLiteral("开单日期") : QStringLiteral("销售日期"), QStringLiteral("gl_kdrq"), 130}};
    // Below the summary the goods are fixed by the row above, so code and name would repeat on
    // every line and are left out.
    if (!ofOneGoods)
        c << C{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80}
          << C{QStringLiteral("商品名称"), QStringLiteral("g_name"), 120};
    c << C{QStringLiteral("单位"), QStringLiteral("dw_name"), 50}
      << C{QStringLiteral("成本价"), QStringLiteral("gl_cbj"), 70, C::Money}
      << C{QStringLiteral("单价"), QStringLiteral("gl_dj"), 70, C::Price}
      << C{QStringLiteral("数量"), QStringLiteral("gl_sl"), 60, C::Qty, C::Sum}
      << C{QStringLiteral("总成本"), QStringLiteral("gl_zcb"), 80, C::Money, C::Sum}
      << C{QStringLiteral("总金额"), QStringLiteral("gl_zje"), 80, C::Price, C::Sum}
      << C{QStringLiteral("毛利"), QStringLiteral("gl_lr"), 80, C::Money, C::Sum};
    if (!ofOneGoods)
        c << C{QStringLiteral("毛利率(%)"), QStringLiteral("lrl"), 70};
    c << C{QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80};
    if (ofOneGoods)
        c << C{QStringLiteral("颜色"), QStringLiteral("color_name"), 60};
    return c << C{QStringLiteral("客户名称"), QStringLiteral("ghs_name"), 120};
}

}  // namespace

// Describes the performance tab: the salesmen's totals first, then the customers of one salesman.
// The constructor hands it to the base class, which builds the panel from it.
StatDesc TF_Ywyxstj::desc()
{
    StatDesc d;
    d.caption = QStringLiteral("业务员销售统计");
    d.keyLabel.clear();
    d.handler = true;
    d.handlerLabel = QStringLiteral("业务员名称：");
    d.handlerAll = QStringLiteral("所有员工");
    d.money = StatDesc::Anyone;   // no column of the performance depends on a right
    d.exportButton = true;

    StatView staff;
    staff.caption = QStringLiteral("业务员业绩统计");
    staff.list = &F_DataModule->Q_Xstj5;
    staff.report = QStringLiteral("ywyxstc");
    staff.numberField.clear();
    staff.sql = [](const StatFilter& f) {
        // Building the statement also stores the values for the same two dates, so statement and
        // parameters cannot refer to different periods as long as this runs before d.values.
        periodValues() = salesmonths::periodValues(f.date1, f.date2);
        const bool kept = salesmonths::kept();
        // The name goes in as the placeholder :user, and without a name the condition is dropped
        // so that all salesmen are listed. When the months are kept, fewRuleGoods() is not even
        // called, because && stops at the first false.
        return salesmanstats::performanceSql(
            false, f.handler.isEmpty() ? QString() : QStringLiteral(" and u_name like :user"),
            !kept && salesmanstats::fewRuleGoods(), kept);
    };
    staff.columns = {{QStringLiteral("业务员名称"), QStringLiteral("u_name"), 100, C::Text, C::Count,
                      QStringLiteral("业务员数量:")},
                     {QStringLiteral("销售金额"), QStringLiteral("yfje"), 90, C::Money, C::Sum},
                     {QStringLiteral("退货金额"), QStringLiteral("thje"), 90, C::Money, C::Sum},
                     {QStringLiteral("合计金额"), QStringLiteral("hjje"), 90, C::Money, C::Sum},
                     {QStringLiteral("已回收金额"), QStringLiteral("sfje"), 90, C::Money, C::Sum},
                     {QStringLiteral("未回收金额"), QStringLiteral("wfje"), 90, C::Money, C::Sum},
                     {QStringLiteral("提成比例"), QStringLiteral("u_tc"), 70},
                     {QStringLiteral("提成金额"), QStringLiteral("tcje"), 90, C::Money, C::Sum}};

    // the customers of the chosen salesman (the first of that name)
    StatView customers;
    customers.caption = QStringLiteral("各客户业务金额明细");
    customers.list = &F_DataModule->Q_Xstj6;
    customers.numberField.clear();
    // The like may match several users, and min(u_sn) reduces them to one code. If the codes 003
    // and 007 both match, the customers of 003 are listed, while the first view can show both
    // salesmen.
    customers.sql = [](const StatFilter& f) {
        return salesmanstats::customerSql(
            f.handler.isEmpty() ? QStringLiteral("''")
                                : QStringLiteral("(select min(u_sn) from jxc_user where u_name like :user)"));
    };
    customers.columns = {{QStringLiteral("客户名称"), QStringLiteral("kh_name"), 140, C::Text, C::Count,
                          QStringLiteral("客户合计：")},
                         {QStringLiteral("销售合计金额"), QStringLiteral("hjje"), 100, C::Money, C::Sum},
                         {QStringLiteral("已回收金额"), QStringLiteral("sfje"), 100, C::Money, C::Sum},
                         {QStringLiteral("未回收金额"), QStringLiteral("wfje"), 100, C::Money, C::Sum}};
    d.views = {staff, customers};
    d.values = [] { return periodValues(); };
    return d;
}

// Describes the detail tab with its three lists. Documents and lines use the narrowed filter, the
// goods summary the plain one.
StatDesc TF_Ywyxstj::detailDesc()
{
    StatDesc d;
    d.caption = QStringLiteral("业务员销售明细");
    d.periodLabel = QStringLiteral("查询日期：");
    d.keyLabel = QStringLiteral("商品相关信息：");
    d.handler = true;
    d.handlerLabel = QStringLiteral("业务员名称：");
    d.handlerAll = QStringLiteral("所有员工");
    d.money = StatDesc::KindFreePrint;
    // Goes over the grids of all views on activation, so the margin columns follow the rights in
    // force at that moment.
    d.activated = [](StatPanel& p) {
        for (DataGrid* g : p.grids)
            marginsNeedBothRights(g);
    };

    StatView documents;
    documents.caption = QStringLiteral("销售单据表");
    documents.list = &F_DataModule->Q_Xstj;
    documents.report = QStringLiteral("ywyxsdjb");
    documents.numberField = QStringLiteral("djh");
    documents.sql = [](const StatFilter& f) { return salesmanstats::documentsSql(detailFilter(f, true)); };
    // Rows and totals are built from the same filter, so the totals cover the rows of the list. A
    // condition added to one statement has to reach the other as well.
    documents.totalsSql = [](const StatFilter& f) {
        return salesmanstats::documentsTotalsSql(detailFilter(f, true));
    };
    // In all three views this list names exactly the fields whose columns are marked C::Sum. The
    // margin rate is in neither, since rates do not add up: 10% and 30% do not make 40%.
    documents.totalsFields = {QStringLiteral("yfje"), QStringLiteral("sfje"), QStringLiteral("lr")};
    documents.columns = {{QStringLiteral("单据号"), QStringLiteral("djh"), 110, C::Text, C::Count, kCount},
                         {QStringLiteral("开单日期"), QStringLiteral("rq"), 130},
                         {QStringLiteral("业务员"), QStringLiteral("uname"), 70},
                         {QStringLiteral("仓库名称"), QStringLiteral("ckname"), 80},
                         {QStringLiteral("单据说明"), QStringLiteral("fktype"), 70},
                         {QStringLiteral("应付金额"), QStringLiteral("yfje"), 80, C::Price, C::Sum},
                         {QStringLiteral("实付金额"), QStringLiteral("sfje"), 80, C::Price, C::Sum},
                         {QStringLiteral("毛利"), QStringLiteral("lr"), 80, C::Money, C::Sum},
                         {QStringLiteral("毛利率(%)"), QStringLiteral("lrl"), 70, C::Text},
                         {QStringLiteral("操作员"), QStringLiteral("aname"), 70},
                         {QStringLiteral("客户名称"), QStringLiteral("khname"), 120},
                         {QStringLiteral("备注"), QStringLiteral("dnote"), 120}};

    StatView goods;
    goods.caption = QStringLiteral("销售商品汇总");
    goods.list = &F_DataModule->Q_Xstj2;
    goods.report = QStringLiteral("ywyxshzb");
    goods.numberField.clear();
    goods.sql = [](const StatFilter& f) {
        // The filter is copied into a local so that manyRows can be set from the period; the
        // totals statement below is built without it.
        salesmanstats::DetailFilter d = detailFilter(f, false);
        d.manyRows = liststatements::manyLedgerRows(f.date1, f.date2);
        return salesmanstats::goodsSql(d);
    };
    goods.totalsSql = [](const StatFilter& f) { return salesmanstats::goodsTotalsSql(detailFilter(f, false)); };
    goods.totalsFields = {QStringLiteral("sl"), QStringLiteral("zje"), QStringLiteral("lr"), QStringLiteral("g_kc")};
    goods.totalsCount = docfigures::rowsField();
    // g_sn hidden: the ledger rows below are those of the current row's code
    goods.columns = {{QString(), QStringLiteral("g_sn"), 0},
                     {QStringLiteral("商品名称"), QStringLiteral("g_name"), 140, C::Text, C::Count, kCount},
                     {QStringLiteral("单位"), QStringLiteral("dw_name"), 50},
                     {QStringLiteral("销售数量"), QStringLiteral("sl"), 70, C::Qty, C::Sum},
                     {QStringLiteral("销售总金额"), QStringLiteral("zje"), 90, C::Price, C::Sum},
                     {QStringLiteral("毛利"), QStringLiteral("lr"), 80, C::Money, C::Sum},
                     {QStringLiteral("库存数量"), QStringLiteral("g_kc"), 70, C::Qty, C::Sum},
                     {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                     {QStringLiteral("颜色"), QStringLiteral("color_name"), 60},
                     {QStringLiteral("备注"), QStringLiteral("g_bz"), 100}};

    StatView lines;
    lines.caption = QStringLiteral("销售商品明细");
    lines.list = &F_DataModule->Q_Xstj4;
    lines.report = QStringLiteral("ywyxsmxb");
    lines.sql = [](const StatFilter& f) { return salesmanstats::linesSql(detailFilter(f, true)); };
    lines.totalsSql = [](const StatFilter& f) { return salesmanstats::linesTotalsSql(detailFilter(f, true)); };
    lines.totalsFields = {QStringLiteral("gl_sl"), QStringLiteral("gl_zcb"), QStringLiteral("gl_zje"),
                          QStringLiteral("gl_lr")};
    lines.totalsCount = docfigures::rowsField();
    lines.columns = ledgerLineColumns(false);
    // The position is the view number used elsewhere: 0 documents, 1 goods, 2 lines. The row
    // followers, the query dialog, the 查看单据 button and the print titles all depend on this order.
    d.views = {documents, goods, lines};
    // The templates are given by address, so a template switched later, for instance by
    // TF_PrinSele, is seen here without building the description again.
    d.documents = {{QStringLiteral("XS"), QStringLiteral("XS"), &spxsTemplate, {}, QStringLiteral("spxs"),
                    QStringLiteral("spxs")},
                   {QStringLiteral("XT"), QStringLiteral("XT"), &xsthTemplate, {}, QStringLiteral("xsth"), {}}};
    // Customer and warehouse are put in even when empty; whether a statement uses them is decided
    // by the flags of detailFilter(). A new condition therefore needs both a flag there and a
    // value here.
    d.values = [] {
        QVariantMap v = salesmanstats::documentValues();
        v.insert(QStringLiteral("kh"), curKhSn);
        v.insert(QStringLiteral("ckname"), choice().warehouseName);
        return v;
    };
    d.printVariables = [](StatPanel& p, report::Report& r) {
        // The titles stand in view order, and qBound keeps the index within 0 to 2. The text is
        // wrapped in single quotes so that the report takes it as a string literal: 所有员工 with view
        // 1 gives '所有员工商品销售汇总表'.
        static const char* const titles[] = {"销售明细单据表", "商品销售汇总表", "商品销售明细表"};
        r.setVariable(QStringLiteral("title"), QStringLiteral("'") + p.comUser->currentText() +
                                                   QString::fromUtf8(titles[qBound(0, p.currentView(), 2)]) +
                                                   QStringLiteral("'"));
    };
    return d;
}

// The base class has already built the performance panel from desc() and placed it in the window's
// layout. It is taken out here and put back as the second tab, beside the detail panel created
// below.
TF_Ywyxstj::TF_Ywyxstj(QWidget* parent) : TF_StatWindow(desc(), parent)
{
    auto* v = static_cast<QVBoxLayout*>(layout());
    // This only detaches the panel from the layout; the widget lives on and gets its new parent
    // from addTab() further down.
    v->removeWidget(panel);
    cxPage = new QTabWidget;
    cxPage->setObjectName(QStringLiteral("cxPage"));
    auto* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("cxTab1"));
    auto* p1 = new QVBoxLayout(page1);
    p1->setContentsMargins(0, 0, 0, 0);
    detail = new StatPanel(detailDesc());
    detail->setObjectName(QStringLiteral("cxPage2"));
    p1->addWidget(detail, 3);
    btn_Search1 = new QPushButton(QStringLiteral("查询"));
    btn_Search1->setObjectName(QStringLiteral("btn_Search1"));
    detail->buttonRow->insertWidget(0, btn_Search1);
    connect(btn_Search1, &QPushButton::clicked, this, [this] { openQueryDialog(); });
    // the performance shows no document: its button leads to the documents
    btn_Chakan2 = new QPushButton(QStringLiteral("查看单据"));
    btn_Chakan2->setObjectName(QStringLiteral("btn_Chakan2"));
    panel->buttonRow->insertWidget(0, btn_Chakan2);
    // Leads to the document list. If that view is already selected its rows stay as they are;
    // otherwise it is selected and queried anew.
    connect(btn_Chakan2, &QPushButton::clicked, this, [this] {
        cxPage->setCurrentIndex(0);
        if (detail->currentView() != 0) {
            detail->selectView(0);
            detail->search();
        }
    });

    auto* below = new QHBoxLayout;
    auto* caption = new QLabel;
    Label4 = new QLabel;
    Label4->setObjectName(QStringLiteral("Label4"));
    spxsmx = new QLabel;
    spxsmx->setObjectName(QStringLiteral("spxsmx"));
    below->addWidget(caption);
    below->addWidget(Label4);
    below->addWidget(spxsmx);
    below->addStretch();
    p1->addLayout(below);
    cxGrid11 = new DataGrid;
    cxGrid11->setObjectName(QStringLiteral("cxGrid11"));
    // The lower grids have datasets of their own, Q_Xstj1 and Q_Xstj3, so refilling them leaves
    // the lists above untouched.
    cxGrid11->setDataset(&F_DataModule->Q_Xstj1);
    const QList<DocColumn> lineColumns{{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 90, C::Text, C::Count, kCount},
                                       {QStringLiteral("商品名称"), QStringLiteral("g_name"), 140},
                                       {QStringLiteral("单位"), QStringLiteral("dw_name"), 50},
                                       {QStringLiteral("成本价"), QStringLiteral("cbj"), 70, C::Money},
                                       {QStringLiteral("单价"), QStringLiteral("dj"), 70, C::Price},
                                       {QStringLiteral("数量"), QStringLiteral("sl"), 60, C::Qty, C::Sum},
                                       {QStringLiteral("总成本"), QStringLiteral("zcb"), 80, C::Money, C::Sum},
                                       {QStringLiteral("总金额"), QStringLiteral("zje"), 80, C::Price, C::Sum},
                                       {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                                       {QStringLiteral("颜色"), QStringLiteral("color_name"), 60}};
    addColumns(cxGrid11, lineColumns);
    cxGrid21 = new DataGrid;
    cxGrid21->setObjectName(QStringLiteral("cxGrid21"));
    cxGrid21->setDataset(&F_DataModule->Q_Xstj3);
    const QList<DocColumn> goodsLineColumns = ledgerLineColumns(true);
    addColumns(cxGrid21, goodsLineColumns);
    cxGrid11->setAutoWidth(true);
    cxGrid21->setAutoWidth(true);
    p1->addWidget(cxGrid11, 2);
    p1->addWidget(cxGrid21, 2);
    // the goods' ledger rows and the salesmen are exported from their menu
    const auto exportItem = [this](DataGrid* g) {
        return gridMenu(g, this)->addAction(QStringLiteral("导出为Excel(&E)"), this,
                                            [g] { gridexport::exportList(*g); });
    };
    btnRExcel = exportItem(cxGrid21);
    // Grid 0 is that of the first view in desc(), the salesmen.
    btnRExcel2 = exportItem(panel->grids.value(0));

    // Detail is tab 0 and performance tab 1; the F2 handler, the 查看单据 button, FormActivate() and
    // the currentChanged handler test or set these numbers.
    cxPage->addTab(page1, QStringLiteral("业务员销售明细"));
    cxPage->addTab(panel, QStringLiteral("业务员业绩统计"));
    v->addWidget(cxPage);

    // the lower grid follows the page and the current row of the upper one
    auto followed = std::make_shared<QSet<QItemSelectionModel*>>();
    // Runs after each query of the detail panel. The column lists and the shared set are captured
    // by value, so they outlive the constructor. View 2 already shows single ledger lines, so both
    // lower grids are hidden there and nothing is loaded.
    auto follow = [this, caption, lineColumns, goodsLineColumns, followed] {
        const int view = detail->currentView();
        caption->setText(view == 0 ? QStringLiteral("单据的详细信息：")
                                   : view == 1 ? QStringLiteral("商品销售明细：") : QString());
        Label4->setVisible(view == 0);
        spxsmx->setVisible(view == 1);
        cxGrid11->setVisible(view == 0);
        cxGrid21->setVisible(view == 1);
        if (view == 0)
            showDocumentLines();
        else if (view == 1)
            showGoodsLines();
        applyColumnFormats(cxGrid11, lineColumns);
        applyColumnFormats(cxGrid21, goodsLineColumns);
        // Has to come after applyColumnFormats(), so that hiding the margin has the last word on
        // the column.
        marginsNeedBothRights(cxGrid21);
        // Each view has its own grid and thus its own selection model, which is connected the
        // first time it is met. Without the set, three queries would leave three connections, and
        // one row change would load the lower grid three times.
        QItemSelectionModel* rows = detail->grid() ? detail->grid()->view()->selectionModel() : nullptr;
        if (rows && !followed->contains(rows)) {
            followed->insert(rows);
            connect(rows, &QItemSelectionModel::currentRowChanged, this, [this] {
                if (detail->currentView() == 0)
                    showDocumentLines();
                else if (detail->currentView() == 1)
                    showGoodsLines();
            });
        }
    };
    connect(detail, &StatPanel::queried, this, follow);

    // F2 runs the statistic of the page on show
    for (QShortcut* s : findChildren<QShortcut*>())
        if (s->key() == QKeySequence(Qt::Key_F2)) {
            // Drops whatever the shortcut was connected to before; otherwise one press of F2 would
            // run that as well as the search of the visible tab.
            s->disconnect();
            connect(s, &QShortcut::activated, this,
                    [this] { cxPage->currentIndex() == 0 ? detail->search() : panel->search(); });
        }
    // Works out the performance when its tab is shown without an open result. FormActivate()
    // closes the result, so this happens once per opening, and switching back and forth afterwards
    // keeps the figures.
    connect(cxPage, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1 && !panel->result()->active())
            panel->activate();
    });
}

// Puts the window in its opening state: detail tab, document list, no customer and no search key.
// Warehouse and document type in choice() are not reset here.
void TF_Ywyxstj::FormActivate()
{
    curKhSn.clear();
    Label4->clear();
    cxPage->setCurrentIndex(0);
    // View and key are set before activate(), so that the panel starts on the documents with an
    // empty key.
    detail->selectView(0);
    if (detail->tKey)
        detail->tKey->clear();
    detail->activate();
    // The performance walks the period's ledger for every rule; it is worked
    // out when its page is first shown, not on every opening of the window.
    if (db::Dataset* q = panel->result())
        q->close();
}

namespace {

// Falls back to row 0 when no cell is current, as right after a query. Callers must first make
// sure that the dataset has rows.
int currentRow(DataGrid* g)
{
    const QModelIndex i = g->view()->currentIndex();
    return i.isValid() ? i.row() : 0;
}

}  // namespace

// Loads the lines of the document in the current row. Called after a query and on row changes;
// with no document to show, it empties the label and closes the lines, so that rows of an earlier
// document do not stay on screen.
void TF_Ywyxstj::showDocumentLines()
{
    Label4->clear();
    db::Dataset& lines = F_DataModule->Q_Xstj1;
    DataGrid* g = detail->grids.value(0);
    // no document yet while the page's first rows are on their way
    if (!F_DataModule->Q_Xstj.active() || F_DataModule->Q_Xstj.firstPageAhead() || F_DataModule->Q_Xstj.isEmpty() ||
        !g) {
        lines.close();
        return;
    }
    const int row = currentRow(g);
    const QString number = g->cellText(row, QStringLiteral("djh"));
    // Number, salesman and customer separated by two blanks, for example "XS0001  uname  khname"
    // with the row's own texts.
    Label4->setText(number + QStringLiteral("  ") + g->cellText(row, QStringLiteral("uname")) +
                    QStringLiteral("  ") + g->cellText(row, QStringLiteral("khname")));
    lines.close();
    lines.setSql(salesmanstats::documentLinesSql(number));
    lines.params() = db::Params::of({{"djh", number}});
    lines.open();
}

// The counterpart of showDocumentLines() for the goods summary: it shows the ledger rows that make
// up the current row's sums.
void TF_Ywyxstj::showGoodsLines()
{
    spxsmx->clear();
    db::Dataset& lines = F_DataModule->Q_Xstj3;
    DataGrid* g = detail->grids.value(1);
    if (!F_DataModule->Q_Xstj2.active() || F_DataModule->Q_Xstj2.firstPageAhead() || F_DataModule->Q_Xstj2.isEmpty() ||
        !g) {
        lines.close();
        return;
    }
    const int row = currentRow(g);
    spxsmx->setText(g->cellText(row, QStringLiteral("g_name")));
    const StatFilter f = detail->filter();
    // Sets just the salesman flag, as the summary does with its filter that is not narrowed.
    // Adding the dialog's conditions here would make the rows below disagree with the sums above.
    salesmanstats::DetailFilter d;
    d.salesman = !f.handlerCode.isEmpty();
    lines.close();
    lines.setSql(salesmanstats::goodsLinesSql(d));
    // Flag and value go together: a chosen salesman gives true and his code, none gives false and
    // the filler "-1".
    QVariantMap v = salesmanstats::values(f.date1, f.date2, d.salesman ? f.handlerCode : QStringLiteral("-1"));
    // The code comes from the zero-width g_sn column of the summary, which is why that column has
    // to stay.
    v.insert(QStringLiteral("g"), g->cellText(row, QStringLiteral("g_sn")));
    lines.params().named = v;
    // the goods' ledger lines of the period, read as the list's are
    lines.openElsewhere();
}

// Asks for warehouse, document type and customer, then queries the current view again. The
// customer does not pass through choice(): the dialog writes it to curKhSn itself.
void TF_Ywyxstj::openQueryDialog()
{
    // the goods summary is not narrowed by the dialog
    if (detail->currentView() == 1)
        return;
    static TF_Ywyxstj_Cx* dialog = nullptr;
    // Built once without a parent and used again afterwards, which is how the chosen document type
    // survives between openings.
    if (!dialog)
        dialog = new TF_Ywyxstj_Cx;
    // Must come before exec(): it resets confirmed, which would otherwise still be true from an
    // earlier opening and make a cancelled dialog count as confirmed.
    dialog->activate();
    dialog->exec();
    if (!dialog->confirmed)
        return;
    // The "all" entries are recognised by their text and become empty strings, so these literals
    // must match the entries of the boxes. 所有单据 gives an empty kind, 退货单 is passed on as it is.
    choice().warehouseName = dialog->comCk->currentText() == QStringLiteral("所有仓库") ? QString()
                                                                                       : dialog->comCk->currentText();
    choice().kind = dialog->comDj->currentText() == QStringLiteral("所有单据") ? QString()
                                                                              : dialog->comDj->currentText();
    detail->search();
}

TF_Ywyxstj_Cx::TF_Ywyxstj_Cx(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Ywyxstj_Cx"));
    setWindowTitle(QStringLiteral("查询"));
    auto* v = new QVBoxLayout(this);
    // Adds one labelled line to the dialog; the optional extra widget, used for the "..." button,
    // goes to the right of the field.
    auto row = [v](const QString& label, QWidget* w, QWidget* extra = nullptr) {
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(label));
        h->addWidget(w, 1);
        if (extra)
            h->addWidget(extra);
        v->addLayout(h);
    };
    comCk = new QComboBox;
    comCk->setObjectName(QStringLiteral("comCk"));
    row(QStringLiteral("仓库名称："), comCk);
    comDj = new QComboBox;
    comDj->setObjectName(QStringLiteral("comDj"));
    // These texts are values too: the chosen one becomes DetailFilter::kind, and the first is
    // compared literally in openQueryDialog(). Rewording an entry means changing those places with
    // it.
    comDj->addItems({QStringLiteral("所有单据"), QStringLiteral("销售单"), QStringLiteral("退货单"),
                     QStringLiteral("付款单")});
    row(QStringLiteral("单据类型："), comDj);
    tKh = new QLineEdit;
    tKh->setObjectName(QStringLiteral("tKh"));
    showNameFromStart(tKh);
    btnSearch = new QPushButton(QStringLiteral("..."));
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setMaximumWidth(32);
    row(QStringLiteral("客户名称："), tKh, btnSearch);

    RzPanel_Kh = new QFrame;
    RzPanel_Kh->setObjectName(QStringLiteral("RzPanel_Kh"));
    auto* k = new QVBoxLayout(RzPanel_Kh);
    cxGridKh = new DataGrid;
    cxGridKh->setObjectName(QStringLiteral("cxGridKh"));
    cxGridKh->addColumn(QStringLiteral("客户编号"), QStringLiteral("kh_sn"), 80);
    cxGridKh->addColumn(QStringLiteral("客户名称"), QStringLiteral("kh_name"), 160);
    k->addWidget(cxGridKh);
    auto* kb = new QHBoxLayout;
    btnOk2 = new QPushButton(QStringLiteral("确定"));
    btnOk2->setObjectName(QStringLiteral("btnOk2"));
    btnExit2 = new QPushButton(QStringLiteral("退出"));
    btnExit2->setObjectName(QStringLiteral("btnExit2"));
    kb->addStretch();
    kb->addWidget(btnOk2);
    kb->addWidget(btnExit2);
    k->addLayout(kb);
    RzPanel_Kh->hide();
    v->addWidget(RzPanel_Kh);

    auto* b = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("确定(F5)"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"));
    btnExit->setObjectName(QStringLiteral("btnExit"));
    b->addStretch();
    b->addWidget(btnOk);
    b->addWidget(btnExit);
    v->addLayout(b);

    // textEdited fires for typing but not for setText() or clear(), so picking a customer or
    // resetting the dialog does not open the list again.
    connect(tKh, &QLineEdit::textEdited, this, [this](const QString& text) {
        RzPanel_Kh->show();
        // Typing " ab " gives the pattern %ab%, which is applied to name, kh_jm and code alike.
        const QString pattern = QStringLiteral("%") + text.trimmed() + QStringLiteral("%");
        cxGridKh->setFilter({{QStringLiteral("kh_name"), pattern},
                             {QStringLiteral("kh_jm"), pattern},
                             {QStringLiteral("kh_sn"), pattern}},
                            true);
    });
    connect(btnSearch, &QPushButton::clicked, RzPanel_Kh, &QWidget::show);
    connect(btnExit2, &QPushButton::clicked, RzPanel_Kh, &QWidget::hide);
    connect(btnOk2, &QPushButton::clicked, this, [this] { pickCustomer(); });
    connect(cxGridKh->view(), &QTableView::doubleClicked, this, [this] { pickCustomer(); });
    connect(btnOk, &QPushButton::clicked, this, [this] {
        // openQueryDialog() looks at this flag and not at the result of exec(), so closing the
        // dialog by any other way leaves it false.
        confirmed = true;
        accept();
    });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Goes through the button's click, so key and mouse take the same path.
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { btnOk->click(); });
}

// Prepares the reused dialog before each exec(). The document type is deliberately not among the
// things reset.
void TF_Ywyxstj_Cx::activate()
{
    confirmed = false;
    // Within this dialog only pickCustomer() fills it again, so a name that is typed but not
    // picked does not narrow the query.
    curKhSn.clear();
    tKh->clear();
    RzPanel_Kh->hide();
    tKh->setFocus();
    fillOperatorWarehouses(comCk);
    // kh_jm has no column in the grid but must be selected, because the filter on the typed text
    // searches it.
    openQuery(F_DataModule->Q_Khxx, QStringLiteral("select kh_sn,kh_name,kh_jm from jxc_khxx order by kh_sn"));
    cxGridKh->setDataset(&F_DataModule->Q_Khxx);
}

// Takes over the current customer, or the first one listed if no row is current. The name is for
// display; the code in curKhSn is what detailFilter() tests and the statements receive as kh. With
// an empty list nothing changes and the panel stays open.
void TF_Ywyxstj_Cx::pickCustomer()
{
    if (!F_DataModule->Q_Khxx.active() || F_DataModule->Q_Khxx.isEmpty())
        return;
    const QModelIndex i = cxGridKh->view()->currentIndex();
    const int row = i.isValid() ? i.row() : 0;
    tKh->setText(cxGridKh->cellText(row, QStringLiteral("kh_name")));
    curKhSn = cxGridKh->cellText(row, QStringLiteral("kh_sn"));
    RzPanel_Kh->hide();
}
