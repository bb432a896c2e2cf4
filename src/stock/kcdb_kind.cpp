/*
 * Builds the description from which the transfer window gets its captions, columns, queries and
 * menus. The column helpers are shared by the entry, pending and query pages, and the query page's
 * three views (documents, sums by goods, single lines) all start from the one condition text in
 * kHeads. The views cut that text at fixed places and join it to their own select lists, so its
 * opening words and its aliases a, c, d and e are relied on throughout. The datasets named here
 * belong to F_DataModule and are handed over as pointers, which lets other windows read the same
 * current row.
 */
#include "stock/kcdb.h"

#include "core/datamodule.h"
#include "coreui/liststatements.h"
#include "stock/stockcolumns.h"
#include "coreui/unapprove.h"

namespace {
using Col = DocKind::Column;
using Field = DocKind::Field;
using stockcolumns::counted;
using stockcolumns::goods;

// 单价, 售价, 数量 and 总金额 of transfer lines, their footers summed
QList<Col> valueColumns(const QString& qtyCaption)
{
    // Only the quantity's caption varies: documents say 数量, the query lists 调拨数量. The unit prices
    // get no footer sum, as adding up prices of different lines means nothing.
    Col qty{qtyCaption, QStringLiteral("db_sl"), 60, Col::Qty, Col::Sum};
    return {{QStringLiteral("单价"), QStringLiteral("db_dj"), 70, Col::Money},
            {QStringLiteral("售价"), QStringLiteral("db_sj"), 70, Col::Price},
            qty,
            {QStringLiteral("总金额"), QStringLiteral("db_zje"), 80, Col::Money, Col::Sum}};
}
// The order matters to describe(), which cuts this list by position: mid(1) leaves out the
// document number, mid(4) the number, both warehouses and the date. A column inserted among the
// first four shifts those cuts, and a lists' column would then appear twice or go missing.
QList<Col> headColumns()
{
    return {{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
            {QStringLiteral("调出仓库"), QStringLiteral("dcck"), 90},
            {QStringLiteral("调入仓库"), QStringLiteral("drck"), 90},
            {QStringLiteral("调拨日期"), QStringLiteral("db_dbrq"), 80},
            {QStringLiteral("审核人"), QStringLiteral("db_checker"), 60},
            {QStringLiteral("审核日期"), QStringLiteral("db_chkrq"), 80},
            {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
            {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
            {QStringLiteral("备注"), QStringLiteral("db_note"), 120}};
}
// approved transfers with both warehouses' names; the operator sees those
// whose source or destination is bound to him
const char* kHeads = "from jxc_kcdbd a,jxc_ckxx c,jxc_ckxx d,jxc_user e where a.ck_out=c.ck_sn and a.ck_in=d.ck_sn and "
                     "a.u_sn=e.u_sn and a.db_status=1 and (1=1 {bind:c} or 1=1 {bind:d}) and a.db_dbrq>=:d1 and "
                     "a.db_dbrq<=:d2{filter:a}";
}  // namespace

DocKind TF_Kcdb::describe()
{
    // The common stock settings come first and the assignments below add to them or replace them,
    // so this call has to stay ahead of them.
    DocKind k = stockKind(QStringLiteral("DB"), QStringLiteral("kcdb"), QStringLiteral("kcdbsh"));
    k.caption = QStringLiteral("库存调拨");
    k.pageCaptions = {QStringLiteral("库存调拨单"), QStringLiteral("待审核调拨单")};
    k.addWindow = QStringLiteral("TF_Kcdb_Add");
    k.lineWindow = QStringLiteral("TF_Kcdb_Sele");
    k.documentReport = QStringLiteral("kcdbd");
    k.pendingReport = QStringLiteral("kcdbdsh");
    // The line dialog reads the line being edited from this same dataset, so the row current in
    // the entry grid is the one it changes.
    k.entryLines = &F_DataModule->Q_Dbsp;
    k.unapprove = &unapproveTransfer;
    k.unapproveViewMessage = QStringLiteral("只能在单据表中取消审核！");
    // Alias c is the source warehouse here, as in pendingColumns, so a pending transfer is found
    // by the source's code, ck_jm or name, but by the destination's code alone.
    k.pendingKeyColumns = {QStringLiteral("a.gl_djh"), QStringLiteral("a.db_note"), QStringLiteral("a.ck_out"),
                           QStringLiteral("a.ck_in"), QStringLiteral("c.ck_jm"), QStringLiteral("c.ck_name")};
    k.headFields = {{Field::Warehouse, QStringLiteral("调出仓库：")},
                    {Field::Date, QStringLiteral("调拨日期：")},
                    {Field::SecondWarehouse, QStringLiteral("调入仓库：")}};
    k.barcodePanel = true;
    k.pendingNote = QStringLiteral("说明：“待审核”的库存调拨单只有变成“已审核”状态后，才能使库存量、账务等信息发生变化。"
                                   "“已审核”状态的单据不允许再修改，“待审核”的允许修改。");
    k.lineColumns = counted(goods() + valueColumns(QStringLiteral("数量")));
    // the list and its print name the two warehouses as the query page does
    k.pendingColumns =
        QStringLiteral("c.ck_name as dcck,(select e.ck_name from jxc_ckxx e where e.ck_sn=a.ck_in) as drck");
    // The approver and approval date of headColumns() are left out, since a pending transfer has
    // not been approved. The fields dcck and drck exist only through the select list given in
    // pendingColumns, so the names must match there.
    k.pendingHeadColumns = counted({{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                                    {QStringLiteral("调出仓库"), QStringLiteral("dcck"), 90},
                                    {QStringLiteral("调入仓库"), QStringLiteral("drck"), 90},
                                    {QStringLiteral("调拨日期"), QStringLiteral("db_dbrq"), 80},
                                    {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                                    {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                                    {QStringLiteral("备注"), QStringLiteral("db_note"), 120}});
    // Copied by value, so lineColumns must be complete by now; a later change to it would not
    // reach the pending page.
    k.pendingLineColumns = k.lineColumns;

    const QList<Col> lines = counted(goods() + valueColumns(QStringLiteral("数量")));
    QList<Col> docsOfGoods{{QStringLiteral("调拨单号"), QStringLiteral("gl_djh"), 120},
                           {QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80}};
    docsOfGoods << valueColumns(QStringLiteral("调拨数量"));
    // The document number already opens this list, so the head columns are taken from the second
    // one on.
    for (const Col& c : headColumns().mid(1))
        docsOfGoods << c;
    // Applied once to the finished list, after the last column has been appended.
    docsOfGoods = counted(docsOfGoods);
    QList<Col> detailLines{{QStringLiteral("调拨单号"), QStringLiteral("gl_djh"), 120},
                           {QStringLiteral("调拨日期"), QStringLiteral("db_dbrq"), 80},
                           {QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
                           {QStringLiteral("商品名称"), QStringLiteral("g_name"), 140},
                           {QStringLiteral("调出仓库"), QStringLiteral("dcck"), 90},
                           {QStringLiteral("调入仓库"), QStringLiteral("drck"), 90}};
    detailLines << valueColumns(QStringLiteral("调拨数量"));
    // Number, date and both warehouses already stand at the front of this list, which leaves the
    // approver and the columns after it to append.
    for (const Col& c : headColumns().mid(4))
        detailLines << c;
    detailLines = counted(detailLines);
    // The goods columns are split after the second, so that the summed quantity and amount stand
    // next to the first two and the remaining goods columns follow. The fields are sl and zje
    // here, not db_sl and db_zje, because each row is a sum over many lines.
    QList<Col> summary = counted(goods().mid(0, 2) +
                                 QList<Col>{{QStringLiteral("调拨数量"), QStringLiteral("sl"), 70, Col::Qty, Col::Sum},
                                            {QStringLiteral("总金额"), QStringLiteral("zje"), 80, Col::Money, Col::Sum}} +
                                 goods().mid(2) +
                                 QList<Col>{{QStringLiteral("备注"), QStringLiteral("g_bz"), 100}});
    // The {bind:...} and {filter:...} marks are still in this text and are filled in later. Each
    // bind mark follows a 1=1, so the condition stays valid SQL when a mark is replaced by
    // nothing; the brackets around the two keep the "or" from loosening the conditions on status
    // and date.
    const QString heads = QString::fromUtf8(kHeads);
    // The condition text is used whole here, its leading "from" included, which is why the select
    // list before it ends in a blank. The detail query finds the lines by :n, the number in
    // numberField, and lists them by id.
    DocKind::QueryView list{
        .caption = QStringLiteral("单据表"),
        .sql = QStringLiteral("select a.*,c.ck_name as dcck,d.ck_name as drck,e.u_name ") + heads +
               QStringLiteral(" order by a.gl_djh desc"),
        .columns = counted(headColumns()),
        .list = &F_DataModule->Q_Dbdjb,
        .dayEnd = true,
        .numberField = QStringLiteral("gl_djh"),
        .detailSql = QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name from jxc_dbsp a,jxc_goods b "
                                    "where a.g_sn=b.g_sn and a.gl_djh=:n order by a.id"),
        .detailColumns = lines,
        .detail = &F_DataModule->Q_Dbdjb1,
        .detailCaption = QStringLiteral("单据详细信息："),
        .detailLabel = QStringLiteral("{gl_djh}"),
        .report = QStringLiteral("kcdbdjb"),
        .menuGrids = {0}};
    // each goods' lines summed through their goods index, goods in order:
    // the first screenful needs the first goods only, not every line (the
    // heads under h, the goods rows being a)
    QString ofHeads = heads.mid(heads.indexOf(QLatin1String("a.ck_out")));
    // The goods rows own the alias a in the summing query, so the heads become h:
    // "a.ck_in=d.ck_sn" turns into "h.ck_in=d.ck_sn". The filter mark has no dot after its a and
    // needs its own replacement, or the filter would be written for the goods rows. Since every
    // "a." in the text is replaced, an alias that merely ends in a would be hit too.
    ofHeads.replace(QLatin1String("a."), QLatin1String("h.")).replace(QLatin1String("{filter:a}"),
                                                                      QLatin1String("{filter:h}"));
    // The text cut above starts behind "where ", so it continues the condition that ties lines to
    // heads. The counted lines are limited to approved transfers within the period and the
    // operator's warehouses, as in the document list.
    const ListStatement sums = liststatements::goodsSums(
        QStringLiteral("a.g_sn,a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_sccs,a.g_bz"), QStringLiteral("b"),
        QStringLiteral("jxc_dbsp b,jxc_kcdbd h,jxc_ckxx c,jxc_ckxx d,jxc_user e where b.gl_djh=h.gl_djh and ") + ofHeads,
        QStringLiteral("db_sl"), QStringLiteral("db_zje"), QStringLiteral("g_sn"));
    // The rows are goods, so the detail is looked up by :g and shows the transfers containing
    // them. Its mid(5) drops "from " from the condition text, because the line table has already
    // opened the from clause. That text brings :d1 and :d2 along, hence detailDayEnd beside
    // dayEnd. The menu belongs to grid 1, where the documents are, and not to the goods above.
    DocKind::QueryView sum{
        .caption = QStringLiteral("汇总表"),
        .sql = sums.sql,
        .totalsSql = sums.totals,
        .totalsFields = sums.totalsFields,
        .columns = summary,
        .list = &F_DataModule->Q_Dbhzb,
        .dayEnd = true,
        .detailSql = QStringLiteral("select a.*,b.db_sl,b.db_dj,b.db_zje,b.db_sj,b.g_sn,c.ck_name as dcck,"
                                    "d.ck_name as drck,e.u_name from jxc_dbsp b,") +
                     heads.mid(5) + QStringLiteral(" and b.gl_djh=a.gl_djh and b.g_sn=:g order by a.id desc"),
        .detailColumns = docsOfGoods,
        .detail = &F_DataModule->Q_Dbhzb1,
        .detailDayEnd = true,
        .detailFollows = true,
        .detailCaption = QStringLiteral("单据详细信息："),
        .detailLabel = QStringLiteral("{g_name}"),
        .report = QStringLiteral("kcdbhzb"),
        .menuGrids = {1}};
    // Only the part from "where " on is reused, because this view writes its own from clause with
    // cross joins, which SQLite runs in the order written. The clause must name a, c, d and e as
    // kHeads does. List and totals need the same joins and conditions, or the footer would no
    // longer match the rows shown.
    DocKind::QueryView detail{
        .caption = QStringLiteral("明细表"),
        // the heads walked newest first, each with its warehouses and
        // operator once and then its lines: SQLite otherwise pairs the few
        // warehouses and operators first and sorts every line of the period
        // before the first screenful, and the footer adding up every line
        // would look the head's names up again for each
        .sql = QStringLiteral("select a.*,b.db_sl,b.db_dj,b.db_zje,b.g_sn,b.db_sj,f.g_name,c.ck_name as dcck,"
                              "d.ck_name as drck,e.u_name from jxc_kcdbd a cross join jxc_ckxx c cross join jxc_ckxx d "
                              "cross join jxc_user e cross join jxc_dbsp b cross join jxc_goods f ") +
               heads.mid(heads.indexOf(QLatin1String("where "))) +
               QStringLiteral(" and b.gl_djh=a.gl_djh and b.g_sn=f.g_sn order by a.id desc"),
        // the same rows with the summed columns only: counted through the
        // list itself, SQLite carried every column of every row
        .totalsSql = QStringLiteral("select b.db_sl,b.db_zje from jxc_kcdbd a cross join jxc_ckxx c cross join "
                                    "jxc_ckxx d cross join jxc_user e cross join jxc_dbsp b cross join jxc_goods f ") +
                     heads.mid(heads.indexOf(QLatin1String("where "))) +
                     QStringLiteral(" and b.gl_djh=a.gl_djh and b.g_sn=f.g_sn"),
        .totalsFields = {QStringLiteral("db_sl"), QStringLiteral("db_zje")},
        .columns = detailLines,
        .list = &F_DataModule->Q_Dbmxb,
        .dayEnd = true,
        .numberField = QStringLiteral("gl_djh"),
        .report = QStringLiteral("kcdbmxb"),
        .menuGrids = {0}};
    k.queryPages = {{QStringLiteral("库存调拨查询"), QString(), {list, sum, detail}}};
    k.entryMenu = {{QStringLiteral("btnRAdd"), QStringLiteral("增加商品(&W)"), DocCommand::AddGoods},
                   {QStringLiteral("btnRModi"), QStringLiteral("修改商品(&X)"), DocCommand::ModifyLine},
                   {QStringLiteral("btnRDel"), QStringLiteral("删除商品(&Y)"), DocCommand::DeleteLine},
                   {QStringLiteral("btnRCode"), QStringLiteral("显示条码输入面板(&T)"), DocCommand::Barcode}};
    k.pendingHeadMenu = {{QStringLiteral("btnRCheck"), QStringLiteral("审核单据(&Y)"), DocCommand::ApproveSelected},
                         {QStringLiteral("btnRDele"), QStringLiteral("删除单据(&Z)"), DocCommand::DeletePending}};
    k.queryMenu = {{QStringLiteral("btnRChakan"), QStringLiteral("查看单据(&Y)"), DocCommand::ViewApproved},
                   {QStringLiteral("btnRUnChk"), QStringLiteral("取消审核(&Z)"), DocCommand::Unapprove}};
    // the import and export menu hangs under the entry right, as the
    // stocktake's import does
    k.extraButtons = {{QStringLiteral("btnInOut"), QStringLiteral("导入、导出")},
                      {QStringLiteral("btn_Cx"), QStringLiteral("高级查询"), DocKind::Place::Query}};
    return k;
}
