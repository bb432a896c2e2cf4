/*
 * Describes the purchase receipt window as data: its entry page, pending page, query views, menus
 * and extra buttons. describe() fills one DocKind from top to bottom and returns it;
 * ledgerColumns() supplies the column list that the detail grids and the line view share.
 * Statements, columns and footers are tied together only by field names and list positions, so a
 * renamed alias or a moved column has to be followed through the other places by hand.
 */
#include "purchasing/cgjh.h"

#include "core/datamodule.h"
#include "core/kept/docfigures.h"
#include "coreui/liststatements.h"
#include "coreui/unapprove.h"

namespace {
using Col = DocKind::Column;
using Field = DocKind::Field;
}  // namespace

// The quantity and amount fields are parameters, so statements that name them differently can
// share the layout. They stand at positions 5 and 6, and describe() sets its sum footers by those
// numbers: a column inserted before them moves the sums to the wrong columns unless the indexes
// there change too.
QList<DocColumn> TF_Cgjh::ledgerColumns(const QString& qty, const QString& amount)
{
    return {{QStringLiteral("开单日期"), QStringLiteral("gl_kdrq"), 80},
            {QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
            {QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
            {QStringLiteral("商品名称"), QStringLiteral("g_name"), 140},
            {QStringLiteral("单价"), QStringLiteral("gl_dj"), 70, Col::Money},
            {QStringLiteral("数量"), qty, 60, Col::Qty},
            {QStringLiteral("总金额"), amount, 80, Col::Money},
            {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
            {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
            {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour},
            {QStringLiteral("供货商名称"), QStringLiteral("ghs_name"), 120},
            {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
            {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
            {QStringLiteral("审核人"), QStringLiteral("gl_checker"), 60},
            {QStringLiteral("审核日期"), QStringLiteral("gl_chkrq"), 80},
            {QStringLiteral("备注"), QStringLiteral("t_ph"), 80, Col::Remark}};
}

// The definition is set first because the editable fields and the un-approve right near the end
// are read through k.def. F_DataModule must already exist, as the addresses of its datasets are
// taken here and stored in the result, so they must outlive it as well.
DocKind TF_Cgjh::describe()
{
    DocKind k;
    k.def = &dockinds::byKey(QStringLiteral("CJ"));
    k.entryKey = QStringLiteral("cgjh");
    k.pendingKey = QStringLiteral("cgjh_wsh");
    k.caption = QStringLiteral("采购入库");
    k.pageCaptions = {QStringLiteral("采购入库"), QStringLiteral("待审核入库单")};
    // The windows are named by text, so the compiler does not notice when one of these classes is
    // renamed.
    k.addWindow = QStringLiteral("TF_Cgjh_Add");
    k.lineWindow = QStringLiteral("TF_Cgjh_Sele");
    k.dateWindow = QStringLiteral("TF_ModiDateJh");
    k.documentReport = QStringLiteral("cgjh");
    k.pendingReport = QStringLiteral("cgjhdsh");
    // Amount owed is due less paid less discount: 100 due, 60 paid and 5 discount leave 35. The
    // document list below writes the same formula out as wfje, so the two must change together.
    k.owedExpression = QStringLiteral("a.j_yfje-a.j_sfje-a.j_yhje");
    // The a. and c. prefixes are table aliases, so these names only work in a statement that uses
    // the same aliases.
    k.pendingKeyColumns = {QStringLiteral("a.gl_djh"), QStringLiteral("c.ck_name"), QStringLiteral("c.ck_sn"),
                           QStringLiteral("a.j_note")};
    k.chooserWords = true;
    k.documentListTitle = QStringLiteral("'供货商采购业务单据表'");
    k.unapproveViewMessage = QStringLiteral("批量取消只能在单据表进行！");
    k.unapprove = &unapprovePurchaseReceipt;
    k.entryLines = &F_DataModule->Q_Jhsp;
    k.partySource = partySourceOf(PartyType::Supplier);
    k.headFields = {{Field::Party, QStringLiteral("供货商：")},
                    {Field::Date, QStringLiteral("入库日期：")},
                    {Field::Warehouse, QStringLiteral("收货仓库：")},
                    {Field::ExternalNumber, QStringLiteral("原始单号：")}};
    k.pendingNote = QStringLiteral("说明：“待审核”的采购单只有变成“已审核”状态后，才能使库存量、账务等信息发生变化。"
                                   "“已审核”状态的单据不允许再修改，“待审核”的允许修改。");
    k.partyAddButton = true;
    // The text carries its own where keyword. It keeps users whose u_jy is 0 and whose u_cg is not
    // 0.
    k.handlerFilter = QStringLiteral("where u_jy=0 and  u_cg<>0");
    k.handlerOpenFrom = QStringLiteral("jh");
    k.totals = DocKind::Totals::PayablePaid;
    k.payableLabel = QStringLiteral("应付金额：");
    k.paidLabel = QStringLiteral("实付金额：");
    // TF_Cgjh_Check puts this unit directly after the amount due, with no blank between, so a text
    // of 120 shows as 120元.
    k.dueUnit = QStringLiteral("元");
    k.settlementCombo = true;
    k.barcodePanel = true;
    const QList<Col> goodsCols{{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
                               {QStringLiteral("商品名称"), QStringLiteral("g_name"), 150},
                               {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                               {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                               {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour}};
    k.lineColumns = goodsCols;
    // The five goods columns take positions 0 to 4, so price, quantity, amount and remark follow
    // at 5, 6, 7 and 8. The footer lines below count on these places.
    k.lineColumns << Col{QStringLiteral("单价"), QStringLiteral("jh_dj"), 70, Col::Money}
                  << Col{QStringLiteral("数量"), QStringLiteral("jh_sl"), 60, Col::Qty}
                  << Col{QStringLiteral("总金额"), QStringLiteral("jh_zje"), 80, Col::Money}
                  << Col{QStringLiteral("备注"), QStringLiteral("t_ph"), 100, Col::Remark};
    // The caption goes under the first column and the count under the second, so the two read as
    // one label. Positions 6 and 7 are the quantity and the amount; the unit price at 5 gets no
    // sum, since adding prices says nothing.
    k.lineColumns[0].footerCaption = QStringLiteral("记录数：");
    k.lineColumns[1].footer = Col::Count;
    k.lineColumns[6].footer = Col::Sum;
    k.lineColumns[7].footer = Col::Sum;
    k.pendingHeadColumns = {{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                            {QStringLiteral("开单日期"), QStringLiteral("j_jhrq"), 80},
                            {QStringLiteral("供货商名称"), QStringLiteral("ghs_name"), 140},
                            {QStringLiteral("应付金额"), QStringLiteral("j_yfje"), 80, Col::Money},
                            {QStringLiteral("实付金额"), QStringLiteral("j_sfje"), 80, Col::Money},
                            {QStringLiteral("未付金额"), QStringLiteral("wfje"), 80, Col::Money},
                            {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                            {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                            {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                            {QStringLiteral("原始单号"), QStringLiteral("gl_djh2"), 80},
                            {QStringLiteral("备注"), QStringLiteral("j_note"), 100}};
    k.pendingHeadColumns[0].footerCaption = QStringLiteral("记录数：");
    k.pendingHeadColumns[1].footer = Col::Count;
    // Positions 3, 4 and 5 are the due, paid and unpaid amounts.
    for (int i : {3, 4, 5})
        k.pendingHeadColumns[i].footer = Col::Sum;
    // This is a copy, taken after the footers were set so that the pending lines have them too. A
    // change made to lineColumns further down would not reach it.
    k.pendingLineColumns = k.lineColumns;
    // Kept const and without footers for the detail grids. The line view gets its own copy as the
    // third entry of cols, so the sums set on that copy below do not appear in the details.
    const QList<Col> ledger = ledgerColumns(QStringLiteral("gl_sl"), QStringLiteral("gl_zje"));
    QList<QList<Col>> cols = {{{QStringLiteral("供货商名称"), QStringLiteral("ghs_name"), 140},
                       {QStringLiteral("日期"), QStringLiteral("rq"), 80},
                       {QStringLiteral("单据号"), QStringLiteral("djh"), 120},
                       {QStringLiteral("单据类型"), QStringLiteral("zflx"), 70},
                       {QStringLiteral("应付金额"), QStringLiteral("yfje"), 80, Col::Money},
                       {QStringLiteral("实付金额"), QStringLiteral("sfje"), 80, Col::Money},
                       {QStringLiteral("欠款金额"), QStringLiteral("wfje"), 80, Col::Money},
                       {QStringLiteral("优惠金额"), QStringLiteral("yhje"), 80, Col::Money},
                       {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                       {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                       {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                       {QStringLiteral("备注"), QStringLiteral("dnote"), 100},
                       {QStringLiteral("原始单号"), QStringLiteral("gl_djh2"), 80},
                       {QStringLiteral("审核人"), QStringLiteral("j_checker"), 60},
                       {QStringLiteral("审核日期"), QStringLiteral("j_chkrq"), 80}},
                      {{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
                       {QStringLiteral("商品名称"), QStringLiteral("g_name"), 140},
                       {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                       {QStringLiteral("数量"), QStringLiteral("sl"), 60, Col::Qty},
                       {QStringLiteral("总金额"), QStringLiteral("zje"), 80, Col::Money},
                       {QStringLiteral("库存数量"), QStringLiteral("g_kc"), 70, Col::Qty},
                       {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                       {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour},
                       {QStringLiteral("生产厂商"), QStringLiteral("g_sccs"), 100},
                       {QStringLiteral("备注"), QStringLiteral("g_bz"), 100}},
                      ledger};
    // In the document list positions 4 to 7 are due, paid, owed and discount. These numbers, like
    // those of the two loops below, follow the column lists just above and must move with them.
    for (int i : {4, 5, 6, 7})
        cols[0][i].footer = Col::Sum;
    // In the summary positions 3, 4 and 5 are quantity, amount and stock.
    for (int i : {3, 4, 5})
        cols[1][i].footer = Col::Sum;
    // In the line view positions 5 and 6 are the ledger's quantity and amount; the price at 4 is
    // left out.
    for (int i : {5, 6})
        cols[2][i].footer = Col::Sum;
    // Builds the summary's row statement and its totals from one set of conditions, so the footer
    // covers the same receipts as the rows. Only receipts with j_status 1 in the period count, and
    // the search text :s may match the supplier's number, name or ghs_jm. The warehouse table has
    // the alias f here because c is taken by the receipt lines, and the bind mark names that
    // alias.
    const ListStatement summarySums = liststatements::goodsSums(
        QStringLiteral("a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz"), QStringLiteral("c"),
        QStringLiteral("jxc_jhsp c,jxc_jhd d,jxc_ghsxx e,jxc_ckxx f where c.gl_djh=d.gl_djh and d.j_status=1 and "
                       "d.ck_sn=f.ck_sn and d.ghs_sn=e.ghs_sn {bind:f} and d.j_jhrq>=:d1 and d.j_jhrq<=:d2 and "
                       "(e.ghs_sn like :s or e.ghs_name like :s or e.ghs_jm like :s)"),
        QStringLiteral("jh_sl"), QStringLiteral("jh_zje"), QStringLiteral("g_sn"), QStringLiteral("CJ"));
    // One row per receipt with j_status 1. The inner joins mean that a receipt without its
    // supplier, warehouse or handler row does not appear. Newest dates come first, and a.id
    // settles ties so that the order stays the same from one run to the next. The aliases are used
    // again by name in the columns, the number field and the detail label: renaming djh means
    // changing all three. The details are the ledger rows of the receipt number, in id order. The
    // initializers must keep the order in which QueryView declares its members.
    DocKind::QueryView list{.caption = QStringLiteral("单据表"),
                            .sql = QStringLiteral(
                                "select a.id,a.gl_djh as djh,a.ghs_sn,a.j_jhrq as rq,a.j_yfje as yfje,a.j_sfje as sfje,"
                                "a.ck_sn,(a.j_yfje-a.j_sfje-a.j_yhje) as wfje,a.j_yhje as yhje,'采购入库' as zflx,"
                                "a.j_note as dnote,a.a_name,b.ghs_name,b.ghs_jm,'1' as dsort,a.j_checker,a.j_chkrq,"
                                "c.ck_name,d.u_name,a.gl_djh2 "
                                "from jxc_jhd a,jxc_ghsxx b,jxc_ckxx c,jxc_user d where a.ghs_sn=b.ghs_sn and a.j_status=1 "
                                "and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn {bind:c} and a.j_jhrq>=:d1 and a.j_jhrq<=:d2 and "
                                "(b.ghs_sn like :s or b.ghs_name like :s or b.ghs_jm like :s) order by rq desc,djh desc,"
                                "a.id desc"),
                            .columns = cols[0],
                            .list = &F_DataModule->Q_GhsDJ,
                            .dayEnd = true,
                            .countField = QStringLiteral("ghs_name"),
                            .numberField = QStringLiteral("djh"),
                            .detailSql = QStringLiteral("select *,gl_sl as sl,gl_zje as zje from jxc_goodslist where "
                                                        "gl_djh=:n order by id"),
                            .detailColumns = ledger,
                            .detail = &F_DataModule->Q_GoodsList,
                            .detailLabel = QStringLiteral("{djh} {ghs_name}"),
                            .report = QStringLiteral("cgjhdjb"),
                            .menuGrids = {0}};
    // Rows, totals and total fields all come from summarySums, so they cannot drift apart. The
    // details have a statement of their own: the ledger rows of the goods in :g, with flags cj and
    // ct, filtered by the same supplier search and period as the summary. A change to the supplier
    // search or the period in goodsSums' conditions has to be repeated there, or a goods would
    // open on details picked by another rule.
    DocKind::QueryView summary{
        .caption = QStringLiteral("汇总表"),
        .sql = summarySums.sql,
        .totalsSql = summarySums.totals,
        .totalsFields = summarySums.totalsFields,
        .columns = cols[1],
        .list = &F_DataModule->Q_GoodsHZ,
        .dayEnd = true,
        .countField = QStringLiteral("g_sn"),
        .detailSql = QStringLiteral("select a.* from jxc_goodslist a,jxc_ghsxx b,jxc_ckxx c where a.ghs_sn=b.ghs_sn and "
                                    "a.ck_sn=c.ck_sn and (a.gl_flag='cj' or a.gl_flag='ct') {bind:c} and a.g_sn=:g and "
                                    "(b.ghs_sn like :s or b.ghs_name like :s or b.ghs_jm like :s) and a.gl_kdrq>=:d1 and "
                                    "a.gl_kdrq<=:d2 order by a.id"),
        .detailColumns = ledger,
        .detail = &F_DataModule->Q_GoodsList,
        .detailDayEnd = true,
        .detailFollows = false,
        .detailLabel = QStringLiteral("{g_name}"),
        .report = QStringLiteral("cgjhhzb"),
        .menuGrids = {1}};
    // One row per ledger line with flag cj and a document number that is not empty. The totals do
    // not come from this statement: they repeat the flag, number, period and supplier conditions
    // in their own, with the supplier search as a subselect instead of a join. A condition changed
    // in only one of them makes the footer disagree with the rows. The names in totalsFields must
    // match both the names given to the sums and the fields of the ledger columns, gl_sl and
    // gl_zje.
    DocKind::QueryView lines{
        .caption = QStringLiteral("明细表"),
        // walked by id over the period's span, the dates checked on the rows
        .sql = QStringLiteral("select a.* from jxc_goodslist a,jxc_ghsxx b,jxc_ckxx c where a.gl_flag='cj' and "
                              "a.ghs_sn=b.ghs_sn and a.ck_sn=c.ck_sn {bind:c}and a.gl_djh<>'' and (b.ghs_sn like :s or "
                              "b.ghs_name like :s or b.ghs_jm like :s) and +a.gl_kdrq>=:d1 and +a.gl_kdrq<=:d2") +
               liststatements::periodIdWalk(QStringLiteral("a")) + QStringLiteral(" order by a.id"),
        .totalsSql = liststatements::keptLedgerTotals(
            QStringLiteral("c"),
            QStringLiteral("{bind:c} and a.gl_flag='cj' and a.gl_djh<>'' and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 and "
                           "a.ghs_sn in (select b.ghs_sn from jxc_ghsxx b where b.ghs_sn like :s or b.ghs_name like :s "
                           "or b.ghs_jm like :s)"),
            {{QStringLiteral("a.gl_sl"), QStringLiteral("gl_sl")}, {QStringLiteral("a.gl_zje"), QStringLiteral("gl_zje")}}),
        .totalsFields = {QStringLiteral("gl_sl"), QStringLiteral("gl_zje")},
        .totalsCount = docfigures::rowsField(),
        .columns = cols[2],
        .list = &F_DataModule->Q_GoodsList,
        .dayEnd = true,
        .countField = QStringLiteral("gl_kdrq"),
        .numberField = QStringLiteral("gl_djh"),
        .report = QStringLiteral("cgjhmxb"),
        .menuGrids = {0}};
    // The views are copied in here, so a change to list, summary or lines has to come before this
    // line to take effect.
    k.queryPages = {{QStringLiteral("采购入库查询"), QStringLiteral("供货商名称："), {list, summary, lines}}};
    k.entryMenu = {{QStringLiteral("btnRAdd"), QStringLiteral("新增商品(&U)"), DocCommand::AddGoods},
                   {QStringLiteral("btnRModi"), QStringLiteral("修改商品(&V)"), DocCommand::ModifyLine},
                   {QStringLiteral("btnRDel"), QStringLiteral("删除商品(&W)"), DocCommand::DeleteLine},
                   {QStringLiteral("btnRTm"), QStringLiteral("显示条码输入面板(&Z)"), DocCommand::Barcode}};
    // The pending page has two menus: this one acts on whole receipts, the next one on the goods
    // lines of a receipt.
    k.pendingHeadMenu = {{QStringLiteral("btnRChk"), QStringLiteral("单据审核(&W)"), DocCommand::ApproveSelected},
                         {QStringLiteral("btnRChKan"), QStringLiteral("查看单据(&X)"), DocCommand::ViewPending},
                         {QStringLiteral("btnRDel2"), QStringLiteral("删除单据(&Y)"), DocCommand::DeletePending},
                         {QStringLiteral("btnRExcel"), QStringLiteral("导出Excel表(&E)"), DocCommand::ExportPending},
                         {QStringLiteral("btnRPrin"), QStringLiteral("打印(&Z)"), DocCommand::PrintPending}};
    k.pendingLineMenu = {{QStringLiteral("btnRAddSp"), QStringLiteral("增加商品(&X)"), DocCommand::AddPendingLine},
                         {QStringLiteral("btnRModiSp"), QStringLiteral("修改商品(&Y)"), DocCommand::ModifyPendingLine},
                         {QStringLiteral("btnRDelSp"), QStringLiteral("删除商品 (&Z)"), DocCommand::DeletePendingLine}};
    k.queryMenu = {{QStringLiteral("btnRChakan"), QStringLiteral("查看单据(&Y)"), DocCommand::ViewApproved},
                   {QStringLiteral("btnRUnChk"), QStringLiteral("取消审核(&Z)"), DocCommand::Unapprove}};
    // the document list, the summary's detail and the detail grid
    k.editableLineFields = {k.def->linePrice, k.def->lineQty};
    // Each button name followed by Click is a method of TF_Cgjh, so a button and its handler
    // should be renamed together. F9 is written twice, in the caption for the operator and as the
    // key itself, and both must be changed together.
    k.extraButtons = {{QStringLiteral("btnAddNew"), QStringLiteral("新商品添加(F9)"), DocKind::Place::EntryAfterAdd,
                       Qt::Key_F9, 18},
                      {QStringLiteral("btnInOut"), QStringLiteral("单据导入")},
                      {QStringLiteral("btn_Zdth"), QStringLiteral("整单退货"), DocKind::Place::Query},
                      // un-approving them all needs the right of un-approving one
                      {QStringLiteral("btn_UnChkAll"), QStringLiteral("全部取消"), DocKind::Place::Query, 0, 0,
                       k.def->unapproveRight}};
    return k;
}

