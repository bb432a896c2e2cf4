#include "production/bmly.h"

#include "core/datamodule.h"
#include "coreui/unapprove.h"

namespace {
using Col = DocKind::Column;
using Field = DocKind::Field;

QList<Col> goodsColumns()
{
    return {{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
            {QStringLiteral("商品名称"), QStringLiteral("g_name"), 150},
            {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
            {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
            {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour}};
}

// "记录数：" and the count in the first two columns, sums in the fields named
void footers(QList<Col>& cols, const QStringList& sums)
{
    cols[0].footerCaption = QStringLiteral("记录数：");
    cols[1].footer = Col::Count;
    for (Col& c : cols)
        if (sums.contains(c.field))
            c.footer = Col::Sum;
}
}  // namespace

DocKind TF_Bmly::describe()
{
    DocKind k;
    k.def = &dockinds::byKey(QStringLiteral("LY"));
    k.entryKey = QStringLiteral("bmly");
    k.pendingKey = QStringLiteral("bmlysh");
    k.caption = QStringLiteral("部门领用");
    k.pageCaptions = {QStringLiteral("部门领用"), QStringLiteral("待审核领用单")};
    k.addWindow = QStringLiteral("TF_Bmly_Add");
    k.lineWindow = QStringLiteral("TF_Bmly_Sele");
    k.documentReport = QStringLiteral("bmlyd");
    k.pendingReport = QStringLiteral("bmlydsh");
    k.entryLines = &F_DataModule->Q_Bmlysp;
    k.owedExpression = QStringLiteral("0");
    k.pendingKeyColumns = {QStringLiteral("a.gl_djh"), QStringLiteral("a.ly_note")};
    k.unapprove = &unapproveRequisition;
    k.unapproveViewMessage = QStringLiteral("批量取消只能在单据表进行！\r\n\r\n（如需取消审核某个单据，请按右键！）");
    k.partySource = partySourceOf(PartyType::Department);
    k.partyAddButton = true;
    k.headFields = {{Field::Party, QStringLiteral("领用部门：")},
                    {Field::Date, QStringLiteral("领用日期：")},
                    {Field::Warehouse, QStringLiteral("出货仓库：")}};
    k.handlerFilter = QStringLiteral("where u_jy=0");
    k.handlerOpenFrom = QStringLiteral("bmly");
    k.totals = DocKind::Totals::SingleTotal;
    k.payableLabel = QStringLiteral("总金额：");
    k.barcodePanel = true;
    k.kitWindow = QStringLiteral("TF_Spxs_Clsele");
    k.kitNote = QStringLiteral("  配料领用出库。");
    k.addOldCaption = QStringLiteral("领用商品添加(F2)");
    k.pendingApproveCaption = QStringLiteral("审核数据");
    k.pendingDateCaption = QStringLiteral("更改");
    k.pendingPartyLabel = QStringLiteral("部门名称：");
    k.pendingNote = QStringLiteral("说明：“待审核”的入库单只有变成“已审核”状态后，才会使库存量、帐务等信息发生变化。"
                                   "“已审核”状态的单据不允许再修改，“待审核”的单据允许修改");

    k.lineColumns = goodsColumns();
    k.lineColumns << Col{QStringLiteral("单价"), QStringLiteral("ly_dj"), 70, Col::Money}
                  << Col{QStringLiteral("数量"), QStringLiteral("ly_sl"), 60, Col::Qty}
                  << Col{QStringLiteral("总金额"), QStringLiteral("ly_zje"), 80, Col::Money}
                  << Col{QStringLiteral("备注"), QStringLiteral("t_ph"), 100, Col::Remark};
    footers(k.lineColumns, {QStringLiteral("ly_sl"), QStringLiteral("ly_zje")});
    k.pendingLineColumns = k.lineColumns;
    k.pendingHeadColumns = {{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                            {QStringLiteral("开单日期"), QStringLiteral("ly_rq"), 80},
                            {QStringLiteral("总金额"), QStringLiteral("ly_zje"), 80, Col::Money},
                            {QStringLiteral("部门名称"), QStringLiteral("de_name"), 120},
                            {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                            {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                            {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                            {QStringLiteral("备注"), QStringLiteral("ly_note"), 100}};
    footers(k.pendingHeadColumns, {QStringLiteral("ly_zje")});

    // query views: approved requisitions only, amounts from their lines;
    // :s is the department or document text of the key box
    QList<Col> heads{{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                     {QStringLiteral("领用日期"), QStringLiteral("ly_rq"), 80},
                     {QStringLiteral("总成本"), QStringLiteral("zje"), 80, Col::Money},
                     {QStringLiteral("领用部门"), QStringLiteral("de_name"), 120},
                     {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                     {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                     {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                     {QStringLiteral("备注"), QStringLiteral("ly_note"), 100},
                     {QStringLiteral("审核人"), QStringLiteral("ly_checker"), 60},
                     {QStringLiteral("审核日期"), QStringLiteral("ly_chkrq"), 80}};
    footers(heads, {QStringLiteral("zje")});
    QList<Col> docLines = QList<Col>{{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120}} + goodsColumns();
    docLines << Col{QStringLiteral("单价"), QStringLiteral("ly_dj"), 70, Col::Money}
             << Col{QStringLiteral("领用数量"), QStringLiteral("ly_sl"), 60, Col::Qty}
             << Col{QStringLiteral("总成本"), QStringLiteral("ly_zje"), 80, Col::Money}
             << Col{QStringLiteral("备注"), QStringLiteral("t_ph"), 100, Col::Remark};
    footers(docLines, {QStringLiteral("ly_sl"), QStringLiteral("ly_zje")});
    DocKind::QueryView list{
        .caption = QStringLiteral("单据表"),
        .sql = QStringLiteral("select a.*,c.de_name,(select total(m.ly_zje) from jxc_bmlysp m where m.gl_djh=a.gl_djh) as zje,"
                              "e.ck_name,f.u_name from jxc_bmlyd a,jxc_dept c,jxc_ckxx e,jxc_user f where a.de_sn=c.de_sn "
                              "and a.ly_status=1 and a.ly_flag=1 and a.ck_sn=e.ck_sn and a.u_sn=f.u_sn {bind:e} and "
                              "a.ly_rq>=:d1 and a.ly_rq<=:d2 and (a.gl_djh like :s or c.de_name like :s) order by "
                              "a.gl_djh desc"),
        .columns = heads,
        .list = &F_DataModule->Q_BmlyDjb,
        .dayEnd = true,
        .numberField = QStringLiteral("gl_djh"),
        .detailSql = QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name from jxc_bmlysp a,jxc_goods b "
                                    "where a.g_sn=b.g_sn and a.gl_djh=:n order by a.id"),
        .detailColumns = docLines,
        .detail = &F_DataModule->Q_BmlyDjb2,
        .detailCaption = QStringLiteral("单据的详细信息："),
        .detailLabel = QStringLiteral("{gl_djh}  {de_name}"),
        .report = QStringLiteral("bmlydjb"),
        .menuGrids = {0}};
    QList<Col> summary{{QStringLiteral("领用单位"), QStringLiteral("de_name"), 120},
                       {QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
                       {QStringLiteral("商品名称"), QStringLiteral("g_name"), 150},
                       {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                       {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                       {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour},
                       {QStringLiteral("总数量"), QStringLiteral("zsl"), 60, Col::Qty},
                       {QStringLiteral("总成本"), QStringLiteral("zje"), 80, Col::Money}};
    footers(summary, {QStringLiteral("zsl"), QStringLiteral("zje")});
    QList<Col> summaryLines{{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                            {QStringLiteral("领用日期"), QStringLiteral("ly_rq"), 80},
                            {QStringLiteral("领用部门"), QStringLiteral("de_name"), 120},
                            {QStringLiteral("领用数量"), QStringLiteral("ly_sl"), 60, Col::Qty},
                            {QStringLiteral("总成本"), QStringLiteral("ly_zje"), 80, Col::Money},
                            {QStringLiteral("仓库"), QStringLiteral("ck_name"), 80},
                            {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                            {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                            {QStringLiteral("审核人"), QStringLiteral("ly_checker"), 60},
                            {QStringLiteral("审核日期"), QStringLiteral("ly_chkrq"), 80},
                            {QStringLiteral("备注"), QStringLiteral("t_ph"), 100, Col::Remark}};
    footers(summaryLines, {QStringLiteral("ly_sl"), QStringLiteral("ly_zje")});
    DocKind::QueryView sums{
        .caption = QStringLiteral("汇总表"),
        .sql = QStringLiteral("select a.g_sn,a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_sccs,c.de_name,b.de_sn,b.zsl,b.zje "
                              "from jxc_goods a,(select m.g_sn,n.de_sn,sum(m.ly_sl) as zsl,sum(m.ly_zje) as zje from "
                              "jxc_bmlysp m,jxc_bmlyd n,jxc_ckxx p where m.gl_djh=n.gl_djh and n.ck_sn=p.ck_sn and "
                              "n.ly_flag=1 and n.ly_status=1 {bind:p} and n.ly_rq>=:d1 and n.ly_rq<=:d2 group by "
                              "m.g_sn,n.de_sn) b,jxc_dept c where a.g_sn=b.g_sn and b.de_sn=c.de_sn and (c.de_name like :s "
                              "or a.g_sn like :s or a.g_name like :s or a.g_jm like :s or a.gg_name like :s) order by "
                              "b.de_sn,a.g_sn"),
        .columns = summary,
        .list = &F_DataModule->Q_BmlyHzb,
        .dayEnd = true,
        // the lines summed: approved documents of the row's department only
        .detailSql = QStringLiteral("select a.*,b.ly_rq,b.ly_note,e.de_name,b.ly_checker,b.ly_chkrq,c.ck_name,d.u_name from "
                                    "jxc_bmlysp a,jxc_bmlyd b,jxc_ckxx c,jxc_user d,jxc_dept e where a.gl_djh=b.gl_djh and "
                                    "b.de_sn=e.de_sn and b.ck_sn=c.ck_sn and b.u_sn=d.u_sn and b.ly_flag=1 and "
                                    "b.ly_status=1 and a.g_sn=:g and b.de_sn=:row_de_sn {bind:c} and b.ly_rq>=:d1 and "
                                    "b.ly_rq<=:d2 order by a.id"),
        .detailColumns = summaryLines,
        .detail = &F_DataModule->Q_BmlyHzb2,
        .detailDayEnd = true,
        .detailFollows = true,
        .detailLabel = QStringLiteral("{de_name}--{g_name}"),
        .report = QStringLiteral("bmlyhzb"),
        .menuGrids = {1}};
    QList<Col> ledger{{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                      {QStringLiteral("领用日期"), QStringLiteral("gl_kdrq"), 80}};
    ledger += goodsColumns();
    ledger << Col{QStringLiteral("单价"), QStringLiteral("gl_dj"), 70, Col::Money}
           << Col{QStringLiteral("数量"), QStringLiteral("gl_sl"), 60, Col::Qty}
           << Col{QStringLiteral("总成本"), QStringLiteral("gl_zje"), 80, Col::Money}
           << Col{QStringLiteral("领用部门"), QStringLiteral("ghs_name"), 120}
           << Col{QStringLiteral("仓库"), QStringLiteral("ck_name"), 80}
           << Col{QStringLiteral("经办人"), QStringLiteral("u_name"), 60}
           << Col{QStringLiteral("操作员"), QStringLiteral("a_name"), 60}
           << Col{QStringLiteral("审核人"), QStringLiteral("gl_checker"), 60}
           << Col{QStringLiteral("审核日期"), QStringLiteral("gl_chkrq"), 80}
           << Col{QStringLiteral("备注"), QStringLiteral("t_ph"), 100, Col::Remark};
    footers(ledger, {QStringLiteral("gl_sl"), QStringLiteral("gl_zje")});
    DocKind::QueryView lines{
        .caption = QStringLiteral("明细表"),
        .sql = QStringLiteral("select a.* from jxc_goodslist a,jxc_ckxx b where a.gl_flag='ly' and a.ck_sn=b.ck_sn and "
                              "a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 {bind:b} and (a.g_sn like :s or a.g_name like :s or "
                              "a.g_jm like :s or a.gg_name like :s or a.ghs_name like :s) order by a.id desc"),
        .columns = ledger,
        .list = &F_DataModule->Q_BmlyMxb,
        .dayEnd = true,
        .numberField = QStringLiteral("gl_djh"),
        .report = QStringLiteral("bmlymxb"),
        .menuGrids = {0}};
    QList<Col> depts{{QStringLiteral("领用单位"), QStringLiteral("de_name"), 160},
                     {QStringLiteral("总数量"), QStringLiteral("zsl"), 80, Col::Qty},
                     {QStringLiteral("总成本"), QStringLiteral("zje"), 90, Col::Money}};
    depts[0].footerCaption = QStringLiteral("记录数：");
    depts[1].footer = Col::Sum;
    depts[2].footer = Col::Sum;
    DocKind::QueryView byDept{
        .caption = QStringLiteral("部门表"),
        .sql = QStringLiteral("select c.de_name,b.de_sn,b.zsl,b.zje from (select n.de_sn,sum(m.ly_sl) as zsl,sum(m.ly_zje) "
                              "as zje from jxc_bmlysp m,jxc_bmlyd n,jxc_ckxx p where m.gl_djh=n.gl_djh and "
                              "n.ck_sn=p.ck_sn and n.ly_flag=1 and n.ly_status=1 {bind:p} and n.ly_rq>=:d1 and "
                              "n.ly_rq<=:d2 group by n.de_sn) b,jxc_dept c where b.de_sn=c.de_sn and c.de_name like :s "
                              "order by b.de_sn"),
        .columns = depts,
        .list = &F_DataModule->Q_GhsDjFk,
        .dayEnd = true,
        .report = QStringLiteral("bmlyhzbbm")};
    k.queryPages = {{QStringLiteral("部门领用查询"), QStringLiteral("部门/单号信息："), {list, sums, lines, byDept}}};

    k.entryMenu = {{QStringLiteral("btnRAdd"), QStringLiteral("增加商品(&W)"), DocCommand::AddGoods},
                   {QStringLiteral("btnRModi"), QStringLiteral("修改商品(&X)"), DocCommand::ModifyLine},
                   {QStringLiteral("btnRDel"), QStringLiteral("删除商品(&Y)"), DocCommand::DeleteLine},
                   {QStringLiteral("btnRTm"), QStringLiteral("显示条码输入面板(&Z)"), DocCommand::Barcode}};
    k.pendingHeadMenu = {{QStringLiteral("btnRChaKan"), QStringLiteral("查看单据(&Y)"), DocCommand::ViewPending},
                         {QStringLiteral("btnRChk"), QStringLiteral("单据审核(&Z)"), DocCommand::ApproveSelected}};
    k.queryMenu = {{QStringLiteral("btnRChaKan2"), QStringLiteral("查看单据(&Y)"), DocCommand::ViewApproved},
                   {QStringLiteral("btnRUnChk"), QStringLiteral("取消审核(&Z)"), DocCommand::Unapprove}};
    k.extraButtons = {{QStringLiteral("btnAddNew"), QStringLiteral("材料套料领用(F3)"), DocKind::Place::EntryAfterAdd,
                       Qt::Key_F3}};
    return k;
}
