#include "stock/bsby.h"

#include "core/datamodule.h"
#include "stock/stockcolumns.h"

namespace {
using Col = DocKind::Column;
using Field = DocKind::Field;
using stockcolumns::counted;
using stockcolumns::goods;

// goods, then 单价, 数量, 总金额 and 备注 over the kinds' aliases
QList<Col> lineColumns()
{
    return counted(goods() + QList<Col>{{QStringLiteral("单价"), QStringLiteral("dj"), 70, Col::Money},
                                        {QStringLiteral("数量"), QStringLiteral("sl"), 60, Col::Qty, Col::Sum},
                                        {QStringLiteral("总金额"), QStringLiteral("zje"), 80, Col::Money, Col::Sum},
                                        {QStringLiteral("备注"), QStringLiteral("dnote"), 120}});
}
// a statement over both kinds' tables: %h head, %l lines, %d date, %s
// status, %c checker, %k approval date, %n head note, %q qty, %p price, %a
// amount, %m line note, %t the kind's name
QString bothKinds(const QString& sql)
{
    QStringList parts;
    for (const QString& key : {QStringLiteral("BS"), QStringLiteral("BY")}) {
        const DocKindDef& k = dockinds::byKey(key);
        QString s = sql;
        s.replace(QStringLiteral("%h"), k.headTable)
            .replace(QStringLiteral("%l"), k.lineTable)
            .replace(QStringLiteral("%d"), k.headDate)
            .replace(QStringLiteral("%s"), k.headStatus)
            .replace(QStringLiteral("%c"), k.headChecker)
            .replace(QStringLiteral("%k"), k.headCheckDate)
            .replace(QStringLiteral("%n"), k.headNote)
            .replace(QStringLiteral("%q"), k.lineQty)
            .replace(QStringLiteral("%p"), k.linePrice)
            .replace(QStringLiteral("%a"), k.lineAmount)
            .replace(QStringLiteral("%m"), k.lineNote)
            .replace(QStringLiteral("%t"), k.text.left(4));
        parts << s;
    }
    return parts.join(QStringLiteral(" union all "));
}
}  // namespace

DocKind TF_Bsby::describe()
{
    DocKind k;
    k.def = &dockinds::byKey(QStringLiteral("BS"));
    k.entryKey = QStringLiteral("bsby");
    k.pendingKey = QStringLiteral("bsby_sh");
    k.caption = QStringLiteral("商品报损/报溢");
    k.pageCaptions = {QStringLiteral("报损/报溢"), QStringLiteral("报损/报溢审核")};
    k.addWindow = QStringLiteral("TF_Bsby_Add");
    k.lineWindow = QStringLiteral("TF_Bsby_Sele");
    k.dateWindow = QStringLiteral("TF_ModiDate");
    k.documentReport = QStringLiteral("bsby");
    k.pendingReport = QStringLiteral("bsbydsh");
    k.entryLines = &F_DataModule->Q_Bsby;
    k.lineExpressions = QStringLiteral("{t}.{qty} as sl,{t}.{price} as dj,{t}.{amount} as zje,{t}.{note} as dnote");
    k.unapprove = &unapproveLossOrOverflow;
    k.unapproveViewMessage = QStringLiteral("取消审核操作只能在“单据表”进行。");
    k.headFields = {{Field::DocType, QStringLiteral("单据类型："), {QStringLiteral("商品报损"), QStringLiteral("商品报溢")}},
                    {Field::Date, QStringLiteral("单据日期：")},
                    {Field::Warehouse, QStringLiteral("仓库名称：")}};
    k.handlerFilter = QStringLiteral("where u_jy=0 and  u_kc<>0");
    k.handlerOpenFrom = QStringLiteral("bsby");
    k.addOldCaption = QStringLiteral("添加商品(F2)");
    k.pendingDateCaption = QStringLiteral("更改日期");
    k.pendingNote = QStringLiteral("说明：“待审核”的报损报溢单只有变成“已审核”状态后，才能使库存量、账务等信息发生变化。"
                                   "“已审核”状态的单据不允许再修改，“待审核”的允许修改。");
    k.lineColumns = lineColumns();
    k.pendingLineColumns = lineColumns();
    k.pendingHeadColumns = counted({{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                                    {QStringLiteral("开单日期"), QStringLiteral("rq"), 80},
                                    {QStringLiteral("单据类型"), QStringLiteral("djlx"), 70},
                                    {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 90},
                                    {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                                    {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                                    {QStringLiteral("备注"), QStringLiteral("dnote"), 120}});
    const QList<Col> heads = counted({{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                                      {QStringLiteral("开单日期"), QStringLiteral("rq"), 80},
                                      {QStringLiteral("单据类型"), QStringLiteral("djlx"), 70},
                                      {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 90},
                                      {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                                      {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                                      {QStringLiteral("审核人"), QStringLiteral("checker"), 60},
                                      {QStringLiteral("审核日期"), QStringLiteral("chkrq"), 80},
                                      {QStringLiteral("备注"), QStringLiteral("dnote"), 120}});
    const QString headSql = QStringLiteral(
        "select a.gl_djh,a.%d as rq,'%t' as djlx,b.ck_name,c.u_name,a.a_name,a.%c as checker,a.%k as chkrq,a.%n as dnote "
        "from %h a,jxc_ckxx b,jxc_user c where a.ck_sn=b.ck_sn and a.u_sn=c.u_sn and a.%s=1 {bind:b} and a.%d>=:d1 and "
        "a.%d<=:d2");
    const QString lineSql = QStringLiteral(
        "select a.gl_djh,a.%d as rq,'%t' as djlx,d.g_sn,d.g_name,d.dw_name,d.gg_name,d.color_name,e.%p as dj,"
        "e.%q as sl,e.%a as zje,e.%m as dnote,b.ck_name,c.u_name,a.%c as checker,a.%k as chkrq from %h a,%l e,"
        "jxc_goods d,jxc_ckxx b,jxc_user c where a.gl_djh=e.gl_djh and e.g_sn=d.g_sn and a.ck_sn=b.ck_sn and "
        "a.u_sn=c.u_sn and a.%s=1 {bind:b} and a.%d>=:d1 and a.%d<=:d2");
    QList<Col> lines = counted(QList<Col>{{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                                          {QStringLiteral("开单日期"), QStringLiteral("rq"), 80},
                                          {QStringLiteral("单据类型"), QStringLiteral("djlx"), 70}} +
                               lineColumns().mid(0, 8) +
                               QList<Col>{{QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 90},
                                          {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                                          {QStringLiteral("审核人"), QStringLiteral("checker"), 60},
                                          {QStringLiteral("审核日期"), QStringLiteral("chkrq"), 80},
                                          {QStringLiteral("备注"), QStringLiteral("dnote"), 120}});
    DocKind::QueryView list{
        .caption = QStringLiteral("单据表"),
        .sql = bothKinds(headSql) + QStringLiteral(" order by 1 desc"),
        .columns = heads,
        .list = &F_DataModule->Q_BsbyList,
        .dayEnd = true,
        .numberField = QStringLiteral("gl_djh"),
        .detailSql = bothKinds(QStringLiteral("select e.gl_djh,d.g_sn,d.g_name,d.dw_name,d.gg_name,d.color_name,e.%p as dj,"
                                              "e.%q as sl,e.%a as zje,e.%m as dnote,e.id from %l e,jxc_goods d where "
                                              "e.g_sn=d.g_sn and e.gl_djh=:n")) +
                     QStringLiteral(" order by 11"),
        .detailColumns = lineColumns(),
        .detail = &F_DataModule->Q_BsbyList2,
        .detailLabel = QStringLiteral("{gl_djh}"),
        .report = QStringLiteral("bsbydjb"),
        .menuGrids = {0}};
    DocKind::QueryView detail{
        .caption = QStringLiteral("明细表"),
        .sql = bothKinds(lineSql) + QStringLiteral(" order by 1 desc"),
        .columns = lines,
        .list = &F_DataModule->Q_BsbyList3,
        .dayEnd = true,
        .numberField = QStringLiteral("gl_djh"),
        .report = QStringLiteral("bsbymxb"),
        .menuGrids = {0}};
    k.queryPages = {{QStringLiteral("报损/报溢查询"), QString(), {list, detail}}};
    k.entryMenu = {{QStringLiteral("btnRAdd"), QStringLiteral("增加商品(&W)"), DocCommand::AddGoods},
                   {QStringLiteral("btnRModi"), QStringLiteral("修改商品(&X)"), DocCommand::ModifyLine},
                   {QStringLiteral("btnRDel"), QStringLiteral("删除商品(&Y)"), DocCommand::DeleteLine}};
    k.pendingHeadMenu = {{QStringLiteral("btnRCheck"), QStringLiteral("审核单据(&Y)"), DocCommand::ApproveSelected},
                         {QStringLiteral("btnRPrin"), QStringLiteral("删除单据(&Z)"), DocCommand::DeletePending}};
    k.queryMenu = {{QStringLiteral("btnRChakan"), QStringLiteral("查看单据(&Y)"), DocCommand::ViewApproved},
                   {QStringLiteral("btnRUnChk"), QStringLiteral("取消审核(&Z)"), DocCommand::Unapprove}};
    return k;
}
