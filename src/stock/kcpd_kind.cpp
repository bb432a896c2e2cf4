/*
 * Describes the stocktake to the generic document window: its columns, SQL, menus, labels and
 * query pages. Entry and pending grids show figures computed from the warehouse's stock as it
 * stands, through aliases ending in _now, while the query pages of approved documents read the
 * stored figures. Column field names and SQL aliases are tied together only by their text, so a
 * change to one has to be made in the other.
 */
#include "stock/kcpd.h"

#include "core/datamodule.h"
#include "stock/stockcolumns.h"
#include "coreui/unapprove.h"

namespace {
using Col = DocKind::Column;
using Field = DocKind::Field;
using stockcolumns::counted;
using stockcolumns::goods;

// Which figures of a stocktake line a grid shows: as posted (approved
// documents), or as approval would post them now (the book and cost of the
// warehouse as they stand; a draft without a head keeps what it counted
// against).
enum class Book { Posted, Now };

// 盘点数量, 库存数量, 差异数量, 核算单价 and 盈亏金额 of stocktake lines
QList<Col> countColumns(Book book)
{
    // The _now names are the aliases made by nowExpressions. The count pd_sl and the difference
    // cysl keep one name in both modes: pd_sl is the line's own field, and cysl is computed by
    // whichever query feeds the grid.
    const bool now = book == Book::Now;
    return {{QStringLiteral("盘点数量"), QStringLiteral("pd_sl"), 70, Col::Qty, Col::Sum},
            {QStringLiteral("库存数量"), now ? QStringLiteral("kcsl_now") : QStringLiteral("kc_sl"), 70, Col::Qty, Col::Sum},
            {QStringLiteral("差异数量"), QStringLiteral("cysl"), 70, Col::Qty, Col::Sum},
            {QStringLiteral("核算单价"), now ? QStringLiteral("pddj_now") : QStringLiteral("pd_dj"), 70, Col::Money},
            {QStringLiteral("盈亏金额"), now ? QStringLiteral("pdzje_now") : QStringLiteral("pd_zje"), 80, Col::Money,
             Col::Sum}};
}

// The line's figures as approval posts them (prepareLines in core): counted
// minus the warehouse's book now, at its cost now (the line's price where
// it keeps no stock row). A draft line, which no pending head holds yet,
// shows what it was counted against.
QString nowExpressions()
{
    // True only when a head with pd_status 0 carries the line's number. It decides between live
    // stock and the line's own figures, so a line still being entered keeps the book it was
    // counted against. {t} stays in the text as the placeholder for the line table.
    const QString pending = QStringLiteral("exists (select 1 from jxc_kcpd h where h.gl_djh={t}.gl_djh and h.pd_status=0)");
    // %1 is the stock column to fetch. The warehouse comes from the pending head, since the line
    // is joined to it by document number, and the result is null when the goods has no stock row
    // there.
    const QString stock = QStringLiteral("(select s.%1 from jxc_kcsp s,jxc_kcpd h where h.gl_djh={t}.gl_djh and "
                                         "h.pd_status=0 and s.ck_sn=h.ck_sn and s.g_sn={t}.g_sn)");
    // A missing stock row counts as a book of 0, so the whole count becomes the difference.
    const QString book = QStringLiteral("(case when %1 then coalesce(%2,0) else coalesce({t}.kc_sl,0) end)")
                             .arg(pending, stock.arg(QStringLiteral("kc_sl")));
    // Unlike the book, a missing cost does not become 0 but falls back to the price kept on the
    // line.
    const QString price = QStringLiteral("(case when %1 then coalesce(%2,{t}.pd_dj) else {t}.pd_dj end)")
                              .arg(pending, stock.arg(QStringLiteral("kc_cbj")));
    // With 8 counted, a book of 10 and a cost of 2.5, cysl is -2 and pdzje_now is -5. With no
    // stock row and a line price of 3, the same count gives a difference of 8 and an amount of 24.
    // The amount is rounded to 6 decimals, and a null price counts as 0 there.
    return QStringLiteral("%1 as kcsl_now,{t}.pd_sl-%1 as cysl,%2 as pddj_now,round(({t}.pd_sl-%1)*coalesce(%2,0),6) "
                          "as pdzje_now")
        .arg(book, price);
}
}  // namespace

DocKind TF_Kcpd::describe()
{
    // Has to come first: it creates the description that the lines below fill in, including k.def,
    // which the last button reads.
    DocKind k = stockKind(QStringLiteral("PD"), QStringLiteral("kcpd"), QStringLiteral("kcpd_wsh"));
    k.caption = QStringLiteral("库存盘点");
    k.pageCaptions = {QStringLiteral("库存盘点单"), QStringLiteral("待审核盘点单")};
    k.addWindow = QStringLiteral("TF_Kcpd_Add");
    k.lineWindow = QStringLiteral("TF_Kcpd_Sele");
    k.documentReport = QStringLiteral("kcpdd");
    k.pendingReport = QStringLiteral("kcpddsh");
    k.entryLines = &F_DataModule->Q_Kcpdsp;
    k.lineExpressions = nowExpressions();
    k.unapprove = &unapproveStocktake;
    // The alias a is the head table in the pending list; the subqueries in pendingColumns rely on
    // the same alias.
    k.pendingKeyColumns = {QStringLiteral("a.gl_djh")};
    k.headFields = {{Field::Date, QStringLiteral("盘点日期：")}, {Field::Warehouse, QStringLiteral("盘点仓库：")}};
    k.barcodePanel = true;
    k.pendingNote = QStringLiteral("说明：“待审核”的库存盘点单只有变成“已审核”状态后，才能使库存量、账务等信息发生变化。"
                                   "“已审核”状态的单据不允许再修改，“待审核”的允许修改。");
    k.totals = DocKind::Totals::CountedBook;
    // The two label fields named for money carry quantities here, the count and the book.
    k.payableLabel = QStringLiteral("盘点数量：");
    k.paidLabel = QStringLiteral("库存数量：");
    // Entry and pending lines share one set of columns, and both need the _now aliases supplied by
    // lineExpressions.
    k.lineColumns = counted(goods() + countColumns(Book::Now));
    k.pendingLineColumns = k.lineColumns;
    // The order matters: the pending list below is made from a copy of these columns and addresses
    // them by index.
    const QList<Col> heads = counted({{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                                      {QStringLiteral("盘点日期"), QStringLiteral("pd_rq"), 80},
                                      {QStringLiteral("盘点数量"), QStringLiteral("pd_sl"), 70, Col::Qty, Col::Sum},
                                      {QStringLiteral("库存数量"), QStringLiteral("kc_sl"), 70, Col::Qty, Col::Sum},
                                      {QStringLiteral("差异数量"), QStringLiteral("cysl"), 70, Col::Qty, Col::Sum},
                                      {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 90},
                                      {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                                      {QStringLiteral("审核人"), QStringLiteral("pd_checker"), 60},
                                      {QStringLiteral("审核日期"), QStringLiteral("pd_chkrq"), 80},
                                      {QStringLiteral("备注"), QStringLiteral("pd_note"), 120}});
    // the pending heads' count, book and difference as approval would post
    // them: from their lines as they are now
    const QString bookNow = QStringLiteral("coalesce((select s.kc_sl from jxc_kcsp s where s.g_sn=l.g_sn and "
                                           "s.ck_sn=a.ck_sn),0)");
    // Each head sums its own lines, with bookNow put in at both %1 marks; bookNow works only where
    // l is the line and a the head. Two lines counting 8 and 5, with books of 10 and no stock row,
    // give 13 counted, 10 on the book and a difference of 3. The outer coalesce turns the total of
    // a document without lines into 0.
    k.pendingColumns = QStringLiteral("(select coalesce(sum(l.pd_sl),0) from jxc_kcpdsp l where l.gl_djh=a.gl_djh) "
                                      "as pdsl_now,(select coalesce(sum(%1),0) from jxc_kcpdsp l where "
                                      "l.gl_djh=a.gl_djh) as kcsl_now,(select coalesce(sum(l.pd_sl-%1),0) from "
                                      "jxc_kcpdsp l where l.gl_djh=a.gl_djh) as cysl")
                           .arg(bookNow);
    k.pendingHeadColumns = heads;
    // Drops the approver and approval date, which a pending document does not have yet. The higher
    // index goes first: removing 7 first would move the date to 7 and the remark to 8, and the
    // second removal would then take the remark.
    k.pendingHeadColumns.removeAt(8);
    k.pendingHeadColumns.removeAt(7);
    // Indexes 2 and 3 are the count and the book, now pointed at the aliases of pendingColumns.
    // The difference needs no change, as that SQL also calls it cysl.
    k.pendingHeadColumns[2].field = QStringLiteral("pdsl_now");
    k.pendingHeadColumns[3].field = QStringLiteral("kcsl_now");
    // The detail list adds head data to each line, so number, date, warehouse and approval columns
    // surround the posted figures; the detail query joins the head and the warehouse to supply
    // them.
    QList<Col> lines = counted(QList<Col>{{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                                          {QStringLiteral("盘点日期"), QStringLiteral("pd_rq"), 80}} +
                               goods() + countColumns(Book::Posted) +
                               QList<Col>{{QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 90},
                                          {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                                          {QStringLiteral("审核人"), QStringLiteral("pd_checker"), 60},
                                          {QStringLiteral("审核日期"), QStringLiteral("pd_chkrq"), 80}});
    // Approved heads only, with both end dates included and the key matched against the document
    // number. The difference is not read from a column but computed from the stored count and
    // book. The alias inside the bind mark is the warehouse table, b here and d in the detail
    // query.
    DocKind::QueryView list{
        .caption = QStringLiteral("单据表"),
        .sql = QStringLiteral("select a.*,a.pd_sl-a.kc_sl as cysl,b.ck_name from jxc_kcpd a,jxc_ckxx b where "
                              "a.ck_sn=b.ck_sn and a.pd_status=1 {bind:b} and a.pd_rq>=:d1 and a.pd_rq<=:d2 and "
                              "a.gl_djh like :k order by a.gl_djh desc"),
        .columns = heads,
        .list = &F_DataModule->Q_Kcpdcx,
        .dayEnd = true,
        .numberField = QStringLiteral("gl_djh"),
        .detailSql = QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,a.pd_sl-a.kc_sl as cysl from "
                                    "jxc_kcpdsp a,jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=:n order by a.id desc"),
        .detailColumns = counted(goods() + countColumns(Book::Posted)),
        .detail = &F_DataModule->Q_Kcpdcx1,
        .detailLabel = QStringLiteral("{gl_djh}"),
        .report = QStringLiteral("kcpddjb"),
        .menuGrids = {0}};
    // One row per approved line. The key is matched against the goods' code, g_jm or name here,
    // not the document number, and the date range applies to the head's pd_rq. The joins are
    // inner, so a line appears only if its goods, head and warehouse are all found.
    DocKind::QueryView detail{
        .caption = QStringLiteral("明细表"),
        .sql = QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,a.pd_sl-a.kc_sl as cysl,c.pd_rq,"
                              "c.pd_checker,c.pd_chkrq,d.ck_name from jxc_kcpdsp a,jxc_goods b,jxc_kcpd c,jxc_ckxx d "
                              "where a.gl_djh=c.gl_djh and a.g_sn=b.g_sn and c.ck_sn=d.ck_sn and c.pd_status=1 {bind:d} "
                              "and c.pd_rq>=:d1 and c.pd_rq<=:d2 and (b.g_sn like :k or b.g_jm like :k or b.g_name "
                              "like :k) order by a.gl_djh desc,a.id"),
        .columns = lines,
        .list = &F_DataModule->Q_Kcpdcx2,
        .dayEnd = true,
        .numberField = QStringLiteral("gl_djh"),
        .report = QStringLiteral("kcpdmxb"),
        .menuGrids = {0}};
    k.queryPages = {{QStringLiteral("库存盘点查询"), QStringLiteral("单据编号信息："), {list, detail}}};
    k.entryMenu = {{QStringLiteral("btnRAdd"), QStringLiteral("添加商品(&W)"), DocCommand::AddGoods},
                   {QStringLiteral("btnRModi"), QStringLiteral("修改商品(&X)"), DocCommand::ModifyLine},
                   {QStringLiteral("btnRDel"), QStringLiteral("删除商品(&Y)"), DocCommand::DeleteLine},
                   {QStringLiteral("btnRTm"), QStringLiteral("显示条码输入面板(&Z)"), DocCommand::Barcode}};
    k.pendingHeadMenu = {{QStringLiteral("btnRCheck"), QStringLiteral("审核单据(&Z)"), DocCommand::ApproveSelected},
                         {QStringLiteral("btnRCk"), QStringLiteral("查看单据(&Y)"), DocCommand::ViewPending}};
    k.queryMenu = {{QStringLiteral("btnRCk3"), QStringLiteral("查看单据(&Y)"), DocCommand::ViewApproved},
                   {QStringLiteral("btnRUnChk"), QStringLiteral("取消审核(&Z)"), DocCommand::Unapprove}};
    k.extraButtons = {{QStringLiteral("btnInOut"), QStringLiteral("盘点数据导入")},
                      // the batch needs the right of un-approving one
                      {QStringLiteral("btnUnChkAll"), QStringLiteral("取消盘点之后的全部单据"), DocKind::Place::Query, 0, 0,
                       k.def->unapproveRight}};
    return k;
}
