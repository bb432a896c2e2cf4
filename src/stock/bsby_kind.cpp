/*
 * Builds the one description from which the loss and overflow window takes its columns, menus,
 * reports and queries. Each kind has its own table and column names, so a query is written once
 * with % placeholders, and bothKinds turns it into a union of a BS and a BY part of which :qkind
 * lets one answer. describe() first prepares shared column lists and SQL fragments, then assembles
 * the three query views from them. Grid columns find their values by alias, so a select has to
 * deliver the names its columns list.
 */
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
    // The aliases dj, sl, zje and dnote are the ones lineExpressions gives to the kind's own
    // columns; the two places have to change together.
    return counted(goods() + QList<Col>{{QStringLiteral("单价"), QStringLiteral("dj"), 70, Col::Money},
                                        {QStringLiteral("数量"), QStringLiteral("sl"), 60, Col::Qty, Col::Sum},
                                        {QStringLiteral("总金额"), QStringLiteral("zje"), 80, Col::Money, Col::Sum},
                                        {QStringLiteral("备注"), QStringLiteral("dnote"), 120}});
}
// a statement over both kinds' tables, each part answering only while the
// query page's kind (:qkind) is its own: %h head, %l lines, %d date, %s
// status, %c checker, %k approval date, %n head note, %q qty, %p price, %a
// amount, %m line note, %K the kind's key, %P the loss summary's stocktake
// clause over the head y
QString bothKinds(const QString& sql)
{
    QStringList parts;
    for (const QString& key : {QStringLiteral("BS"), QStringLiteral("BY")}) {
        const DocKindDef& k = dockinds::byKey(key);
        // the stocktake's own losses are summed apart (:qpd "1": only them);
        // a head without a note is an ordinary loss
        const QString stocktake =
            key == QLatin1String("BS")
                ? QStringLiteral(" and ((:qpd='1' and coalesce(y.bs_note,'')='盘点库存报损') or "
                                 "(:qpd<>'1' and coalesce(y.bs_note,'')<>'盘点库存报损'))")
                : QString();
        // replace() changes its string in place, so each kind works on a copy and the second still
        // finds the placeholders.
        QString s = sql;
        // The match is case-sensitive, which keeps %k (approval date) apart from %K (the key) and
        // %p (price) from %P (the stocktake clause). A percent sign followed by one of these
        // letters is replaced wherever it stands, so a template can't hold one literally, as a
        // LIKE pattern might.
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
            .replace(QStringLiteral("%K"), key)
            .replace(QStringLiteral("%P"), stocktake);
        parts << s;
    }
    // With :qkind BY the first part tests 'BS'='BY' and yields nothing, so the rows are the
    // overflow's alone. union all keeps equal rows that a plain union would merge. A sort has to
    // follow the whole union, so the callers append it, by column position.
    return parts.join(QStringLiteral(" union all "));
}
}  // namespace

DocKind TF_Bsby::describe()
{
    DocKind k = stockKind(QStringLiteral("BS"), QStringLiteral("bsby"), QStringLiteral("bsby_sh"));
    k.caption = QStringLiteral("商品报损/报溢");
    k.pageCaptions = {QStringLiteral("报损/报溢"), QStringLiteral("报损/报溢审核")};
    k.addWindow = QStringLiteral("TF_Bsby_Add");
    k.lineWindow = QStringLiteral("TF_Bsby_Sele");
    k.documentReport = QStringLiteral("bsby");
    k.pendingReport = QStringLiteral("bsbydsh");
    k.entryLines = &F_DataModule->Q_Bsby;
    k.lineExpressions = QStringLiteral("{t}.{qty} as sl,{t}.{price} as dj,{t}.{amount} as zje,{t}.{note} as dnote");
    k.unapprove = &unapproveLossOrOverflow;
    k.headFields = {{Field::DocType, QStringLiteral("单据类型："), {QStringLiteral("商品报损"), QStringLiteral("商品报溢")}},
                    {Field::Date, QStringLiteral("单据日期：")},
                    {Field::Warehouse, QStringLiteral("仓库名称：")}};
    k.pendingNote = QStringLiteral("说明：“待审核”的报损报溢单只有变成“已审核”状态后，才能使库存量、账务等信息发生变化。"
                                   "“已审核”状态的单据不允许再修改，“待审核”的允许修改。");
    k.lineColumns = lineColumns();
    k.pendingLineColumns = lineColumns();
    // Both kinds stand in this list together, hence the type column (djlx), which the query page's
    // lists do without.
    k.pendingHeadColumns = counted({{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                                    {QStringLiteral("开单日期"), QStringLiteral("rq"), 80},
                                    {QStringLiteral("单据类型"), QStringLiteral("djlx"), 70},
                                    {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 90},
                                    {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                                    {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                                    {QStringLiteral("备注"), QStringLiteral("dnote"), 120}});
    // the query page lists one kind at a time; its captions name the loss
    // and turn to the overflow's words when that kind is chosen
    const QList<Col> heads = counted({{QStringLiteral("报损单号"), QStringLiteral("gl_djh"), 120},
                                      {QStringLiteral("报损日期"), QStringLiteral("rq"), 80},
                                      {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 90},
                                      {QStringLiteral("审核人"), QStringLiteral("checker"), 60},
                                      {QStringLiteral("审核日期"), QStringLiteral("chkrq"), 80},
                                      {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                                      {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                                      {QStringLiteral("备注"), QStringLiteral("dnote"), 120}});
    // Class, price, quantity and amount go in after the first two goods columns; mid(2) then
    // brings the rest, so a column added at the end of goods() still shows here.
    const QList<Col> docLines = counted(
        goods().mid(0, 2) +
        QList<Col>{{QStringLiteral("商品类别"), QStringLiteral("gc_name"), 80},
                   {QStringLiteral("单价"), QStringLiteral("dj"), 70, Col::Money},
                   {QStringLiteral("数量"), QStringLiteral("sl"), 60, Col::Qty, Col::Sum},
                   {QStringLiteral("总金额"), QStringLiteral("zje"), 80, Col::Money, Col::Sum}} +
        goods().mid(2) + QList<Col>{{QStringLiteral("备注"), QStringLiteral("dnote"), 120}});
    const QList<Col> summary = counted(goods().mid(0, 2) +
                                       QList<Col>{{QStringLiteral("报损数量"), QStringLiteral("sl"), 70, Col::Qty, Col::Sum}} +
                                       goods().mid(2) +
                                       QList<Col>{{QStringLiteral("备注"), QStringLiteral("g_bz"), 100}});
    // the documents of a goods, and every line of the period
    auto linesOf = [](bool named) {
        // The summary's detail goes without the goods name, since its label {g_name} already shows
        // it; the period's full list mixes goods and needs it.
        QList<Col> c{{QStringLiteral("报损单号"), QStringLiteral("gl_djh"), 120},
                     {QStringLiteral("报损日期"), QStringLiteral("rq"), 80},
                     {QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80}};
        if (named)
            c << Col{QStringLiteral("商品名称"), QStringLiteral("g_name"), 140};
        c << QList<Col>{{QStringLiteral("单价"), QStringLiteral("dj"), 70, Col::Money},
                        {QStringLiteral("报损数量"), QStringLiteral("sl"), 70, Col::Qty, Col::Sum},
                        {QStringLiteral("总金额"), QStringLiteral("zje"), 80, Col::Money, Col::Sum},
                        {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 90},
                        {QStringLiteral("审核人"), QStringLiteral("checker"), 60},
                        {QStringLiteral("审核日期"), QStringLiteral("chkrq"), 80},
                        {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                        {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                        {QStringLiteral("备注"), QStringLiteral("dnote"), 120}};
        return counted(c);
    };
    // approved heads of the period of the chosen kind, with the advanced
    // query's warehouse and handler over a
    const QString approved = QStringLiteral(
        "a.ck_sn=b.ck_sn and a.u_sn=c.u_sn and a.%s=1 and '%K'=:qkind {bind:b} and a.%d>=:d1 and a.%d<=:d2{filter:a}");
    // approved expects the head as a, the warehouse as b and the handler as c, so a select that
    // ends in it has to keep these aliases. The joins are inner: a document without a matching
    // warehouse or handler row is not listed.
    const QString headSql = QStringLiteral(
        "select a.gl_djh,a.%d as rq,a.%n as dnote,a.a_name,b.ck_name,c.u_name,a.%c as checker,a.%k as chkrq "
        "from %h a,jxc_ckxx b,jxc_user c where ") + approved;
    // Positions matter to the sorts further down: gl_djh is column 2, a.id 16 and e.id 17. A
    // column put in before them shifts what those sorts use.
    const QString lineSql = QStringLiteral(
        "select a.%d as rq,a.gl_djh,a.a_name,e.g_sn,e.%q as sl,e.%m as dnote,d.g_name,d.gg_name,d.color_name,"
        "b.ck_name,c.u_name,a.%c as checker,a.%k as chkrq,e.%p as dj,e.%a as zje,a.id,e.id as lid from %h a,%l e,"
        "jxc_goods d,jxc_ckxx b,jxc_user c where a.gl_djh=e.gl_djh and e.g_sn=d.g_sn and ") + approved;
    // The head is y and the warehouse z here, and {filter:}, {bind:} and the %P clause go by these
    // aliases. Status 1 keeps pending documents out. Two approved documents with 3 and 2 of a
    // goods give one row with sl 5.
    const QString summed = QStringLiteral(
        "select x.g_sn,sum(x.%q) as sl from %l x,%h y,jxc_ckxx z where x.gl_djh=y.gl_djh and "
        "y.ck_sn=z.ck_sn and y.%s=1 and '%K'=:qkind {bind:z} and y.%d>=:d1 and y.%d<=:d2"
        "{filter:y}%P group by x.g_sn");
    // Heads are sorted by number, highest first. The detail is found by :n and takes no period,
    // but still needs :qkind; its column 12 is e.id, which keeps the lines in id order. The left
    // join lets goods without a class through.
    DocKind::QueryView list{
        .caption = QStringLiteral("单据表"),
        .sql = bothKinds(headSql) + QStringLiteral(" order by 1 desc"),
        .columns = heads,
        .list = &F_DataModule->Q_Bsby1,
        .dayEnd = true,
        .numberField = QStringLiteral("gl_djh"),
        .detailSql = bothKinds(QStringLiteral("select e.%q as sl,e.%p as dj,e.%a as zje,e.%m as dnote,e.gl_djh,d.g_name,"
                                              "d.dw_name,d.gg_name,d.color_name,e.g_sn,g.gc_name,e.id from %l e,"
                                              "jxc_goods d left join jxc_goodsclass g on d.gc_sn=g.gc_sn where "
                                              "e.g_sn=d.g_sn and e.gl_djh=:n and '%K'=:qkind")) +
                     QStringLiteral(" order by 12"),
        .detailColumns = docLines,
        .detail = &F_DataModule->Q_BsbyList,
        .detailCaption = QStringLiteral("单据详细信息："),
        .detailLabel = QStringLiteral("{gl_djh}"),
        .report = QStringLiteral("bsbydjb"),
        .menuGrids = {0}};
    // Goods data is joined outside the union, as the inner select is grouped by g_sn and carries
    // only the sum. The :g condition is added before bothKinds so that both parts get it; added
    // afterwards it would reach the BY part alone. The detail uses the period too, hence
    // detailDayEnd, and sorts by head id (16) downwards, then line id (17). The summary rows are
    // goods without a document number, so no numberField is set.
    DocKind::QueryView sum{
        .caption = QStringLiteral("汇总表"),
        .sql = QStringLiteral("select a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_sccs,a.g_bz,s.* from jxc_goods a,(") +
               bothKinds(summed) + QStringLiteral(") s where a.g_sn=s.g_sn order by s.g_sn"),
        .columns = summary,
        .list = &F_DataModule->Q_BsbyHzb,
        .dayEnd = true,
        .detailSql = bothKinds(lineSql + QStringLiteral(" and e.g_sn=:g")) + QStringLiteral(" order by 16 desc,17"),
        .detailColumns = linesOf(false),
        .detail = &F_DataModule->Q_BsbyList2,
        .detailDayEnd = true,
        .detailCaption = QStringLiteral("商品明细："),
        .detailLabel = QStringLiteral("{g_name}"),
        .report = QStringLiteral("bsbyhzb"),
        .menuGrids = {1}};
    // Sorted by document number from the highest, and within a document by line id (17). Each row
    // carries gl_djh, so numberField can name it here.
    DocKind::QueryView detail{
        .caption = QStringLiteral("明细表"),
        .sql = bothKinds(lineSql) + QStringLiteral(" order by 2 desc,17"),
        .columns = linesOf(true),
        .list = &F_DataModule->Q_BsbyList3,
        .dayEnd = true,
        .numberField = QStringLiteral("gl_djh"),
        .report = QStringLiteral("bsbymxb"),
        .menuGrids = {0}};
    k.queryPages = {{QStringLiteral("报损/报溢查询"), QString(), {list, sum, detail}}};
    k.extraButtons = {{QStringLiteral("btn_Cx"), QStringLiteral("高级查询"), DocKind::Place::Query}};
    k.entryMenu = {{QStringLiteral("btnRAdd"), QStringLiteral("增加商品(&W)"), DocCommand::AddGoods},
                   {QStringLiteral("btnRModi"), QStringLiteral("修改商品(&X)"), DocCommand::ModifyLine},
                   {QStringLiteral("btnRDel"), QStringLiteral("删除商品(&Y)"), DocCommand::DeleteLine}};
    // The command decides what an entry does, not its name: btnRPrin deletes the pending document.
    k.pendingHeadMenu = {{QStringLiteral("btnRCheck"), QStringLiteral("审核单据(&Y)"), DocCommand::ApproveSelected},
                         {QStringLiteral("btnRPrin"), QStringLiteral("删除单据(&Z)"), DocCommand::DeletePending}};
    k.queryMenu = {{QStringLiteral("btnRChakan"), QStringLiteral("查看单据(&Y)"), DocCommand::ViewApproved},
                   {QStringLiteral("btnRUnChk"), QStringLiteral("取消审核(&Z)"), DocCommand::Unapprove}};
    return k;
}
