/*
 * Fills in the one descriptor that makes the shared document frame a sales window: its dialogs,
 * captions, columns, statements, menus and buttons. The definition found under XS is set first,
 * because later entries read field names and rights from it. Column lists are finished by count
 * and sums before they are copied into another list or a query view; a footer set after the copy
 * would not reach it. The statements must deliver the fields that the columns beside them name.
 */
#include "sales/spxs.h"

#include "core/datamodule.h"
#include "core/kept/docfigures.h"
#include "coreui/liststatements.h"
#include "coreui/unapprove.h"

namespace {
using Col = DocKind::Column;
using Field = DocKind::Field;

// Matches by field name and leaves the other columns as they are. A name that no column carries is
// passed over without a sign, so a misspelt field simply shows no total.
void sums(QList<Col>& cols, const QStringList& fields)
{
    for (Col& c : cols)
        if (fields.contains(c.field))
            c.footer = Col::Sum;
}

// The caption under the first column, the row count under the second: the
// one count of the list (a list built from another drops that one's).
void count(QList<Col>& cols, const QString& caption)
{
    // Only Count footers are taken off, so sums copied from another list survive. The pending
    // lines show it: in lineColumns the count sits under g_name; with gl_djh put in front, g_name
    // becomes the third column and loses its count to g_sn, while ls_sl and ls_zje keep their
    // sums.
    for (Col& c : cols) {
        c.footerCaption.clear();
        if (c.footer == Col::Count)
            c.footer = Col::NoFooter;
    }
    // Both indexes are used unchecked, so the list needs two columns or more. The count replaces
    // whatever footer the second column had; a sum set there earlier would be lost.
    cols[0].footerCaption = caption;
    cols[1].footer = Col::Count;
}
}  // namespace

// The result holds addresses of datasets in F_DataModule, not copies, so the data module must
// exist before this is called and as long as the descriptor is used.
DocKind TF_Spxs::describe()
{
    DocKind k;
    k.def = &dockinds::byKey(QStringLiteral("XS"));
    // The line dialog builds its edit modes from this key, such as spxs_add, spxs_modi and
    // spxs_modish, and the price chooser compares passFlag with the literal spxs. A new key here
    // alone would send the chosen price to the return dialog.
    k.entryKey = QStringLiteral("spxs");
    // The line dialog compares goodsAddFrom with this key: on a match it takes customer, warehouse
    // and date from the pending head row, otherwise from the entry window.
    k.pendingKey = QStringLiteral("spxssh");
    k.caption = QStringLiteral("商品销售");
    k.pageCaptions = {QStringLiteral("商品销售"), QStringLiteral("待审核销售单")};
    k.addWindow = QStringLiteral("TF_Spxs_Add");
    k.lineWindow = QStringLiteral("TF_Spxs_Sele");
    k.giftWindow = QStringLiteral("TF_Spxs_Sele2");
    k.giftAddWindow = QStringLiteral("TF_Spxs_Add2");
    k.kitWindow = QStringLiteral("TF_Spxs_Clsele");
    k.approveWindow = QStringLiteral("TF_Spxs_Check");
    k.dateWindow = QStringLiteral("TF_ModiDateXs");
    k.returnKind = QStringLiteral("XT");
    k.documentReport = QStringLiteral("spxs");
    k.pendingReport = QStringLiteral("spxsdsh");
    k.paidKept = &SysParams::cs_xsje;
    k.saveStockVerb = QStringLiteral("销售");
    k.prepaymentQuestion = true;
    // Payable less paid less the reduction granted: 100 - 60 - 5 leaves 35 owed. The list
    // statement below works out wfje by the same formula, so change both together. The prefix a
    // must be the head table's alias wherever this is inserted.
    k.owedExpression = QStringLiteral("a.ls_yfje-a.ls_sfje-a.ls_yhje");
    k.pendingKeyColumns = {QStringLiteral("a.gl_djh"), QStringLiteral("a.ls_note")};
    k.chooserWords = true;
    k.documentListTitle = QStringLiteral("'客户销售业务单据表'");
    // The text sends the user to the view captioned 单据表, the first on the query page; rename both
    // together.
    k.unapproveViewMessage = QStringLiteral("批量取消只能在单据表进行！\r\n\r\n（如需取消审核某个单据，请按右键！）");
    k.unapprove = &unapproveSale;
    // When a line already in the entry is edited, the line dialog fills itself from this dataset's
    // current row, by the field names in def.
    k.entryLines = &F_DataModule->Q_Lsxssp;
    k.partySource = partySourceOf(PartyType::Customer);
    k.partyAddButton = true;
    k.headFields = {{Field::Party, QStringLiteral("客户：")},
                    {Field::DateTime, QStringLiteral("销售日期：")},
                    {Field::Warehouse, QStringLiteral("出货仓库：")},
                    {Field::ExternalNumber, QStringLiteral("原始单号：")}};
    k.pendingNote = QStringLiteral("说明：“待审核”的销售单不会使库存减少，不影响帐务，且允许修改。“已审核”的单据会影响帐务，"
                                   "且不允许修改。");
    k.pendingPartyLabel = QStringLiteral("客户名称：");
    k.handlerFilter = QStringLiteral("where u_jy=0 and  u_xs<>0");
    k.handlerOpenFrom = QStringLiteral("xs");
    k.totals = DocKind::Totals::PayablePaid;
    k.payableLabel = QStringLiteral("应收金额：");
    k.paidLabel = QStringLiteral("实收金额：");
    k.settlementCombo = true;
    k.barcodePanel = true;
    k.addOldCaption = QStringLiteral("商品添加(F2)");
    k.pendingApproveCaption = QStringLiteral("审核数据");

    k.lineColumns = {{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
                     {QStringLiteral("商品名称"), QStringLiteral("g_name"), 150},
                     {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                     {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                     {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour},
                     {QStringLiteral("单价"), QStringLiteral("ls_dj"), 70, Col::Price},
                     {QStringLiteral("折扣"), QStringLiteral("ls_dzl"), 50, Col::Rate},
                     {QStringLiteral("折后价"), QStringLiteral("zhdj"), 70, Col::Price},
                     {QStringLiteral("数量"), QStringLiteral("ls_sl"), 60, Col::Qty},
                     {QStringLiteral("总金额"), QStringLiteral("ls_zje"), 80, Col::Price},
                     {QStringLiteral("成本价"), QStringLiteral("ls_cbj"), 70, Col::Money},
                     {QStringLiteral("备注"), QStringLiteral("t_ph"), 100, Col::Remark}};
    count(k.lineColumns, QStringLiteral("记录数："));
    sums(k.lineColumns, {QStringLiteral("ls_sl"), QStringLiteral("ls_zje")});
    k.pendingLineColumns = {{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120}};
    // This copies the columns with their footers as they stand, so it must come after the count
    // and sums above, and the count has to be set again once gl_djh stands in front.
    k.pendingLineColumns << k.lineColumns;
    k.pendingLineColumns << Col{QStringLiteral("操作员"), QStringLiteral("a_name"), 60};
    count(k.pendingLineColumns, QStringLiteral("记录数："));
    k.pendingHeadColumns = {{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                            {QStringLiteral("开单日期"), QStringLiteral("ls_xsrq"), 120},
                            {QStringLiteral("应收金额"), QStringLiteral("ls_yfje"), 80, Col::Price},
                            {QStringLiteral("实收金额"), QStringLiteral("ls_sfje"), 80, Col::Price},
                            {QStringLiteral("未付金额"), QStringLiteral("wfje"), 80, Col::Price},
                            {QStringLiteral("客户名称"), QStringLiteral("kh_name"), 140},
                            {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                            {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                            {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                            {QStringLiteral("原始单号"), QStringLiteral("gl_djh2"), 80},
                            {QStringLiteral("备注"), QStringLiteral("ls_note"), 100}};
    count(k.pendingHeadColumns, QStringLiteral("记录数："));
    sums(k.pendingHeadColumns, {QStringLiteral("ls_yfje"), QStringLiteral("ls_sfje"), QStringLiteral("wfje")});

    // the query page: documents, the summary per goods, the posted rows
    QList<Col> docCols = {{QStringLiteral("客户名称"), QStringLiteral("kh_name"), 140},
                          {QStringLiteral("日期"), QStringLiteral("rq"), 120},
                          {QStringLiteral("单据号"), QStringLiteral("djh"), 120},
                          {QStringLiteral("单据类型"), QStringLiteral("fktype"), 90},
                          {QStringLiteral("应收金额"), QStringLiteral("yfje"), 80, Col::Price},
                          {QStringLiteral("实收金额"), QStringLiteral("sfje"), 80, Col::Price},
                          {QStringLiteral("欠款金额"), QStringLiteral("wfje"), 80, Col::Price},
                          {QStringLiteral("优惠金额"), QStringLiteral("yhje"), 80, Col::Price},
                          {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                          {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                          {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                          {QStringLiteral("备注"), QStringLiteral("dnote"), 100},
                          {QStringLiteral("原始单号"), QStringLiteral("gl_djh2"), 80},
                          {QStringLiteral("审核人"), QStringLiteral("ls_checker"), 60},
                          {QStringLiteral("审核日期"), QStringLiteral("ls_chkrq"), 80}};
    // The list view copies docCols, so its footers are set first. The fields are the names given
    // in the view's inner select; its outer select is there so that the conditions and the order
    // can use those names, such as rq and djh.
    count(docCols, QStringLiteral("单据合计："));
    sums(docCols, {QStringLiteral("yfje"), QStringLiteral("sfje"), QStringLiteral("wfje"), QStringLiteral("yhje")});
    const ListStatement summaryStatement = liststatements::salesSummary();
    // These columns serve three grids: the lines of a document, the rows behind a summary line and
    // the view of posted rows. The three statements return the fields of jxc_goodslist plus a few
    // computed from them, so a column added here must be a field of that table. For a sale its
    // ghs_sn holds the customer number: the statements join it to kh_sn.
    QList<Col> ledger = {{QStringLiteral("开单日期"), QStringLiteral("gl_kdrq"), 120},
                         {QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                         {QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
                         {QStringLiteral("商品名称"), QStringLiteral("g_name"), 140},
                         {QStringLiteral("单价"), QStringLiteral("gl_dj"), 70, Col::Price},
                         {QStringLiteral("折扣"), QStringLiteral("gl_dzl"), 50, Col::Rate},
                         {QStringLiteral("数量"), QStringLiteral("gl_sl"), 60, Col::Qty},
                         {QStringLiteral("总金额"), QStringLiteral("gl_zje"), 80, Col::Price},
                         {QStringLiteral("成本"), QStringLiteral("gl_zcb"), 80, Col::Money},
                         {QStringLiteral("毛利"), QStringLiteral("gl_lr"), 80, Col::Money},
                         {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                         {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                         {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour},
                         {QStringLiteral("客户名称"), QStringLiteral("ghs_name"), 120},
                         {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                         {QStringLiteral("备注"), QStringLiteral("t_ph"), 80, Col::Remark}};
    count(ledger, QStringLiteral("记录数："));
    sums(ledger, {QStringLiteral("gl_sl"), QStringLiteral("gl_zje"), QStringLiteral("gl_zcb"), QStringLiteral("gl_lr")});
    // The heads walked down their date index in the list's order, to the
    // head's id, whichever end is read: a join led by the few operators
    // sorted the whole period first.
    DocKind::QueryView list{
        .caption = QStringLiteral("单据表"),
        .sql = QStringLiteral(
            "select * from (select a.id,a.gl_djh as djh,a.kh_sn,a.ck_sn,a.ls_xsrq as rq,a.ls_yfje as yfje,"
            "a.ls_sfje as sfje,(a.ls_yfje-a.ls_sfje-a.ls_yhje) as wfje,a.ls_yhje as yhje,'商品销售付款' as fktype,"
            "a.ls_note as dnote,a.a_name,b.kh_name,b.kh_jm,'1' as dsort,a.ls_checker,a.ls_chkrq,c.ck_name,d.u_name,"
            "a.gl_djh2 from jxc_lsxsd a cross join jxc_khxx b cross join jxc_ckxx c cross join jxc_user d where "
            "a.kh_sn=b.kh_sn and a.ls_status=1 and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn {bind:c}) DERIVEDTBL where rq>=:d1 and rq<=:d2 and (kh_sn like :s or kh_jm like :s or "
            "kh_name like :s) order by rq desc,dsort,djh desc,id desc"),
        .columns = docCols,
        .list = &F_DataModule->Q_KhDj,
        .dayEnd = true,
        .numberField = QStringLiteral("djh"),
        .detailSql = QStringLiteral("select *,gl_sl as sl,gl_zje as zje from jxc_goodslist where gl_djh=:n order by id"),
        .detailColumns = ledger,
        .detail = &F_DataModule->Q_KhDjList,
        .detailLabel = QStringLiteral("{djh} {kh_name}"),
        .report = QStringLiteral("spxsdjb"),
        .menuGrids = {0}};
    // A summary row stands for goods, not for one document, so no numberField is given, and
    // menuGrids names 1 where the other two views name 0. The detail statement repeats the period
    // and the customer search beside the goods number :g. The letter in {bind:d} is the alias of
    // jxc_ckxx in the same statement, as in {bind:c} of the list above; rename alias and
    // placeholder together.
    DocKind::QueryView summary{
        .caption = QStringLiteral("汇总表"),
        .sql = summaryStatement.sql,
        .totalsSql = summaryStatement.totals,
        .totalsFields = summaryStatement.totalsFields,
        .columns = summaryStatement.columns,
        .list = &F_DataModule->Q_GXsHZ,
        .dayEnd = true,
        .detailSql = QStringLiteral(
            "select a.* from jxc_goodslist a,jxc_khxx b,jxc_ckxx d where a.ghs_sn=b.kh_sn and a.ck_sn=d.ck_sn and "
            "a.gl_flag='xs' and a.g_sn=:g and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 {bind:d} and (b.kh_name like :s or "
            "b.kh_jm like :s or b.kh_sn like :s) order by a.id"),
        .detailColumns = ledger,
        .detail = &F_DataModule->Q_GList,
        .detailDayEnd = true,
        .detailLabel = QStringLiteral("{g_name}"),
        .report = QStringLiteral("spxshzb"),
        .menuGrids = {1}};
    // lrl is the profit as a percentage of the amount: 30 on 120 gives 25; an amount of 0, as on a
    // gift line, gives 0 instead of a division by zero. The plus before gl_kdrq keeps SQLite from
    // using an index for that term, which leaves the rows to be walked by a.id, the order asked
    // for. The footers come from a separate totals statement, so a changed condition must be
    // changed in both, or the sums part from the rows shown. Its result names must match
    // totalsFields.
    DocKind::QueryView lines{
        .caption = QStringLiteral("明细表"),
        .sql = QStringLiteral(
            "select a.*,a.gl_lr as lr,iif(a.gl_zje<>0,a.gl_lr*100.00/a.gl_zje,0) as lrl from jxc_goodslist a,"
            "jxc_goods b,jxc_khxx c,jxc_ckxx d where a.g_sn=b.g_sn and a.ghs_sn=c.kh_sn and a.ck_sn=d.ck_sn and "
            "a.gl_flag='xs' and +a.gl_kdrq>=:d1 and +a.gl_kdrq<=:d2 {bind:d} and (c.kh_name like :s or c.kh_jm like :s "
            "or c.kh_sn like :s)") +
               liststatements::periodIdWalk(QStringLiteral("a")) + QStringLiteral(" order by a.id"),
        .totalsSql = liststatements::keptLedgerTotals(
            QStringLiteral("d"),
            QStringLiteral("{bind:d} and a.gl_flag='xs' and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 and a.ghs_sn in (select "
                           "c.kh_sn from jxc_khxx c where c.kh_name like :s or c.kh_jm like :s or c.kh_sn like :s)"),
            {{QStringLiteral("a.gl_sl"), QStringLiteral("gl_sl")},
             {QStringLiteral("a.gl_zje"), QStringLiteral("gl_zje")},
             {QStringLiteral("a.gl_zcb"), QStringLiteral("gl_zcb")},
             {QStringLiteral("a.gl_lr"), QStringLiteral("gl_lr")}},
            true),
        .totalsFields = {QStringLiteral("gl_sl"), QStringLiteral("gl_zje"), QStringLiteral("gl_zcb"), QStringLiteral("gl_lr")},
        .totalsCount = docfigures::rowsField(),
        .columns = ledger,
        .list = &F_DataModule->Q_GList2,
        .dayEnd = true,
        .numberField = QStringLiteral("gl_djh"),
        .report = QStringLiteral("spxsmxb"),
        .menuGrids = {0}};
    k.queryPages = {{QStringLiteral("商品销售查询"), QStringLiteral("客户名称："), {list, summary, lines}}};

    k.entryMenu = {{QStringLiteral("btnRAdd1"), QStringLiteral("增加商品(&X)"), DocCommand::AddGoods},
                   {QStringLiteral("btnRModi1"), QStringLiteral("修改商品(&Y)"), DocCommand::ModifyLine},
                   {QStringLiteral("btnRDele1"), QStringLiteral("删除商品(&Z)"), DocCommand::DeleteLine},
                   {QStringLiteral("btnRTm"), QStringLiteral("显示条码输入面板(&T)"), DocCommand::Barcode}};
    k.pendingHeadMenu = {{QStringLiteral("btnRCheck"), QStringLiteral("单据审核(&W)"), DocCommand::ApproveSelected},
                         {QStringLiteral("btnRChak"), QStringLiteral("查看单据(&X)"), DocCommand::ViewPending},
                         {QStringLiteral("btnRDele"), QStringLiteral("删除单据(&Y)"), DocCommand::DeletePending},
                         {QStringLiteral("btnRExcel"), QStringLiteral("导出Excel表(&E)"), DocCommand::ExportPending},
                         {QStringLiteral("btnRPrin"), QStringLiteral("打印(&Z)"), DocCommand::PrintPending}};
    k.pendingLineMenu = {{QStringLiteral("btnRAdd"), QStringLiteral("增加商品(&X)"), DocCommand::AddPendingLine},
                         {QStringLiteral("btnRModi"), QStringLiteral("修改商品(&Y)"), DocCommand::ModifyPendingLine},
                         {QStringLiteral("btnRDel"), QStringLiteral("删除商品(&Z)"), DocCommand::DeletePendingLine}};
    k.queryMenu = {{QStringLiteral("btnRChakan"), QStringLiteral("查看单据(&Y)"), DocCommand::ViewApproved},
                   {QStringLiteral("btnRUnChk"), QStringLiteral("取消审核(&Z)"), DocCommand::Unapprove}};
    // Price, quantity and rate are the fields open to editing; their names come from def, so they
    // agree with the fields the line dialog writes.
    k.editableLineFields = {k.def->linePrice, k.def->lineQty, k.def->lineRate};
    // The values are positional: a button with a right but no shortcut has to spell out both zeros
    // before it. The key in a caption, F3 or F6, is only text, so the Qt key beside it must be
    // kept equal. The gift button comes twice, for the entry and for the pending lines, under two
    // object names; only the second names a right.
    k.extraButtons = {{QStringLiteral("btnZpAdd"), QStringLiteral("添加赠品"), DocKind::Place::EntryAfterAdd},
                      {QStringLiteral("btnAddNew"), QStringLiteral("材料套料出库(F3)"), DocKind::Place::EntryAfterAdd,
                       Qt::Key_F3},
                      {QStringLiteral("btnInOut"), QStringLiteral("单据导入")},
                      {QStringLiteral("btnWxsk"), QStringLiteral("微信收款(F6)"), DocKind::Place::Entry, Qt::Key_F6},
                      {QStringLiteral("btnZpAdd2"), QStringLiteral("添加赠品"), DocKind::Place::PendingLines, 0, 0,
                       k.def->addPendingRight},
                      {QStringLiteral("btn_Lxdy"), QStringLiteral("连续打印"), DocKind::Place::Pending},
                      {QStringLiteral("btn_Zdth"), QStringLiteral("整单退货"), DocKind::Place::Query},
                      {QStringLiteral("btn_Lxdy3"), QStringLiteral("连续打印"), DocKind::Place::Query},
                      {QStringLiteral("btn_UnChkAll"), QStringLiteral("全部取消"), DocKind::Place::Query, 0, 0,
                       k.def->unapproveRight}};
    return k;
}
