/*
 * Builds the descriptors and the query views of the department documents. departmentKind() sets
 * what the kinds share, and requisitionKind() completes it for requisitions and returns;
 * requisitionViews() makes their document, summary and ledger views with the general builders
 * below. Most statements are written with tokens such as {lines} and {heads}, which withRoles()
 * fills from the kind's DocKindDef. The {bind:...} marks and the parameters :d1, :d2 and :s stay
 * in the text for the code that runs the statement, so the table aliases they go with must not be
 * renamed alone.
 */
#include "production/deptviews.h"

#include "core/datamodule.h"
#include "core/kept/docfigures.h"
#include "coreui/liststatements.h"
#include "production/deptcolumns.h"

namespace {
using Col = DocKind::Column;
using deptcols::footers;
}  // namespace

DocKind departmentKind(const QString& key, const QString& entryKey, const QString& pendingKey)
{
    DocKind k;
    // The kind holds a pointer to the entry byKey() returns, not a copy of it. It is set first
    // because headNote is read through it further down.
    k.def = &dockinds::byKey(key);
    k.entryKey = entryKey;
    k.pendingKey = pendingKey;
    k.dateWindow = QStringLiteral("TF_ModiDateLy");
    k.owedExpression = QStringLiteral("0");
    // These are SQL column names with the alias a, so the pending statement has to call its head
    // table a. A headNote of ly_note gives a.ly_note.
    k.pendingKeyColumns = {QStringLiteral("a.gl_djh"), QStringLiteral("a.") + k.def->headNote};
    k.unapproveViewMessage = QStringLiteral("批量取消只能在单据表进行！\r\n\r\n（如需取消审核某个单据，请按右键！）");
    k.partySource = partySourceOf(PartyType::Department);
    k.partyAddButton = true;
    k.totals = DocKind::Totals::SingleTotal;
    k.pendingApproveCaption = QStringLiteral("审核数据");
    k.pendingDateCaption = QStringLiteral("更改");
    k.pendingPartyLabel = QStringLiteral("部门名称：");
    k.pendingNote = QStringLiteral("说明：“待审核”的入库单只有变成“已审核”状态后，才会使库存量、帐务等信息发生变化。"
                                   "“已审核”状态的单据不允许再修改，“待审核”的单据允许修改");
    k.pendingHeadMenu = {{QStringLiteral("btnRChaKan"), QStringLiteral("查看单据(&Y)"), DocCommand::ViewPending},
                         {QStringLiteral("btnRChk"), QStringLiteral("单据审核(&Z)"), DocCommand::ApproveSelected}};
    k.queryMenu = {{QStringLiteral("btnRChaKan2"), QStringLiteral("查看单据(&Y)"), DocCommand::ViewApproved},
                   {QStringLiteral("btnRUnChk"), QStringLiteral("取消审核(&Z)"), DocCommand::Unapprove}};
    return k;
}

// departmentKind() and requisitionKind() do not set this menu; a kind that wants it has to assign
// it to its own descriptor.
QList<DocKind::MenuItem> departmentEntryMenu()
{
    return {{QStringLiteral("btnRAdd"), QStringLiteral("增加商品(&W)"), DocCommand::AddGoods},
            {QStringLiteral("btnRModi"), QStringLiteral("修改商品(&X)"), DocCommand::ModifyLine},
            {QStringLiteral("btnRDel"), QStringLiteral("删除商品(&Y)"), DocCommand::DeleteLine},
            {QStringLiteral("btnRTm"), QStringLiteral("显示条码输入面板(&Z)"), DocCommand::Barcode}};
}

// The names of a kind are derived from a few stems, so changing a stem changes windows, reports
// and keys together. For a return, bmth gives the pending key bmthsh and the reports bmthd and
// bmthdsh, and TF_Bmth gives the windows TF_Bmth_Add and TF_Bmth_Sele. A requisition gets the same
// set from bmly and TF_Bmly.
DocKind requisitionKind(bool returns)
{
    const QString doing = returns ? QStringLiteral("退回") : QStringLiteral("领用");
    const QString entry = returns ? QStringLiteral("bmth") : QStringLiteral("bmly");
    const QString window = returns ? QStringLiteral("TF_Bmth") : QStringLiteral("TF_Bmly");
    DocKind k = departmentKind(returns ? QStringLiteral("LT") : QStringLiteral("LY"), entry, entry + QStringLiteral("sh"));
    k.caption = QStringLiteral("部门") + doing;
    k.addWindow = window + QStringLiteral("_Add");
    k.lineWindow = window + QStringLiteral("_Sele");
    k.documentReport = entry + QStringLiteral("d");
    k.pendingReport = entry + QStringLiteral("dsh");
    // Requisitions and returns use the same dataset object, so its rows belong to whichever window
    // opened it last.
    k.entryLines = &F_DataModule->Q_Bmlysp;
    k.headFields = {{DocKind::Field::Party, doing + QStringLiteral("部门：")},
                    {DocKind::Field::Date, doing + QStringLiteral("日期：")},
                    {DocKind::Field::Warehouse, returns ? QStringLiteral("退回仓库：") : QStringLiteral("出货仓库：")}};
    k.handlerFilter = QStringLiteral("where u_jy=0");
    k.handlerOpenFrom = entry;
    k.addOldCaption = doing + QStringLiteral("商品添加(F2)");

    // a return's lines name the requisition they came back from
    k.lineColumns = deptcols::goods();
    k.lineColumns << Col{QStringLiteral("单价"), QStringLiteral("ly_dj"), 70, Col::Money}
                  << Col{returns ? QStringLiteral("退回数量") : QStringLiteral("数量"), QStringLiteral("ly_sl"), 60, Col::Qty}
                  << Col{returns ? QStringLiteral("总成本") : QStringLiteral("总金额"), QStringLiteral("ly_zje"), 80, Col::Money};
    // The requisition number goes in before the remark, which keeps the remark as the last column
    // for both kinds.
    if (returns)
        k.lineColumns << Col{QStringLiteral("领用单号"), QStringLiteral("gl_djh2"), 110};
    k.lineColumns << Col{QStringLiteral("备注"), QStringLiteral("t_ph"), 100, Col::Remark};
    // The footers have to be set before the list is copied, so that the pending page's lines carry
    // the same count and sums.
    footers(k.lineColumns, {QStringLiteral("ly_sl"), QStringLiteral("ly_zje")});
    k.pendingLineColumns = k.lineColumns;
    k.pendingHeadColumns =
        deptcols::pendingHeads(*k.def, QStringLiteral("开单日期"), QStringLiteral("总金额"), QStringLiteral("部门名称"));
    return k;
}

namespace {
// The statement with the kind's tables and columns in place of {lines},
// {heads}, {kindcol}, {kind}, {status}, {date}, {qty}, {amount}, {note},
// {checker}, {checked}, {flag}.
QString withRoles(const DocKindDef& k, QString sql)
{
    // The closing brace is part of each token, so {kind} does not match inside {kindcol}. With the
    // column ly_flag and the value 1, "n.{kindcol}={kind}" becomes "n.ly_flag=1". Tokens not
    // listed, such as {sign}, {extra} and {bind:p}, pass through unchanged, which lets callers
    // replace them before or after this call. Values are put in as plain text, so they must be
    // names and constants of the descriptor; what the operator types is bound as :s instead.
    const QList<std::pair<const char*, QString>> roles{
        {"{lines}", k.lineTable},    {"{heads}", k.headTable},       {"{kindcol}", k.headKindColumn},
        {"{kind}", QString::number(k.headKindValue)},                {"{status}", k.headStatus},
        {"{date}", k.headDate},      {"{qty}", k.lineQty},           {"{amount}", k.lineAmount},
        {"{note}", k.headNote},      {"{checker}", k.headChecker},   {"{checked}", k.headCheckDate},
        {"{flag}", k.flag}};
    for (const auto& [token, value] : roles)
        sql.replace(QLatin1String(token), value);
    return sql;
}
}  // namespace

namespace {
// What every view of a department kind has: a list of its period to the
// day's end, the list report, and the query menu on the grid named (0 the
// list, 1 the detail).
DocKind::QueryView departmentView(const QString& caption, const QString& sql, const QList<Col>& columns,
                                  db::Dataset* list, const QString& report, int menuGrid)
{
    // Members not named here keep their defaults. The builders below add the detail, the totals
    // and the number field where their view has them.
    return DocKind::QueryView{.caption = caption,
                              .sql = sql,
                              .columns = columns,
                              .list = list,
                              .dayEnd = true,
                              .report = report,
                              .menuGrids = {menuGrid}};
}

// The lines below a view's selected row: the statement, columns, dataset
// and the label drawn from the row ("{gl_djh}  {de_name}").
void withDetail(DocKind::QueryView& v, const QString& sql, const QList<Col>& columns, db::Dataset* detail,
                const QString& label)
{
    // The detail's day-end flag is not set here, because not every detail has a period:
    // departmentSummary() sets it, while departmentDocuments() finds its lines by number.
    v.detailSql = sql;
    v.detailColumns = columns;
    v.detail = detail;
    v.detailLabel = label;
}
}  // namespace

// The sign is put directly before the summed columns: "-" gives sum(-m.ly_sl), so stored
// quantities of -3 and -2 come out as 5, and an empty sign sums them as stored. detailExtra is
// inserted straight after a column without a separator, so unless it is empty it must begin with
// its own comma. It may use the role tokens, since it is inserted before withRoles() runs.
DocKind::QueryView departmentSummary(const DocKindDef& k, const QString& sign, const QList<Col>& columns,
                                     const QList<Col>& detailColumns, const QString& detailExtra, db::Dataset* list,
                                     db::Dataset* detail, const QString& report)
{
    // per department and goods, the departments with documents of the
    // period in code order and each one's goods in code order, the lines
    // summed through their goods index: the first screenful needs the
    // first goods only, not every line of the period grouped and sorted
    // (the department's row id orders departments sharing a code)
    const QString ofDepartmentGoods =
        QStringLiteral("(select sum({sign}m.%1) from {lines} m,{heads} n,jxc_ckxx p where m.g_sn=a.g_sn and "
                       "m.gl_djh=n.gl_djh and n.de_sn=c.de_sn and n.ck_sn=p.ck_sn and n.{kindcol}={kind} and "
                       "n.{status}=1 {bind:p} and n.{date}>=:d1 and n.{date}<=:d2)");
    // The list and the footer both use this condition, so they select by the same key word. Both
    // statements must therefore keep jxc_goods as a and jxc_dept as c.
    const QString keyed = QStringLiteral("(c.de_name like :s or a.g_sn like :s or a.g_name like :s or a.g_jm like :s "
                                         "or a.gg_name like :s)");
    // The cross join pairs departments with goods, and most of the selection rests on the sums:
    // sum() over no rows is null, so "zsl is not null" drops goods the department has no lines
    // for. The arguments are filled in first, because they bring {qty}, {amount} and {sign} into
    // the text, and withRoles() comes last. The menu goes on grid 1, the detail, as a row of the
    // list is a sum over documents and has no number of its own.
    DocKind::QueryView v = departmentView(
        QStringLiteral("汇总表"),
        withRoles(k, QStringLiteral("select * from (select a.g_sn,a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_sccs,"
                                    "c.de_name,c.de_sn,c.id as de_id,%1 as zsl,%2 as zje from jxc_dept c cross join "
                                    "jxc_goods a where exists (select 1 from {heads} x where x.de_sn=c.de_sn and "
                                    "x.{kindcol}={kind} and x.{status}=1 and x.{date}>=:d1 and x.{date}<=:d2) and %3) "
                                    "DERIVEDTBL where zsl is not null order by de_sn,de_id,g_sn")
                         .arg(ofDepartmentGoods.arg(QStringLiteral("{qty}")),
                              ofDepartmentGoods.arg(QStringLiteral("{amount}")), keyed)
                         .replace(QStringLiteral("{sign}"), sign)),
        columns, list, report, 1);
    // the footer sums the period's lines grouped at once
    v.totalsSql = withRoles(k, QStringLiteral("select b.zsl,b.zje from jxc_goods a,(select m.g_sn,n.de_sn,"
                                              "sum({sign}m.{qty}) as zsl,sum({sign}m.{amount}) as zje from {lines} m,"
                                              "{heads} n,jxc_ckxx p where m.gl_djh=n.gl_djh and n.ck_sn=p.ck_sn and "
                                              "n.{kindcol}={kind} and n.{status}=1 {bind:p} and n.{date}>=:d1 and "
                                              "n.{date}<=:d2 group by +m.g_sn,n.de_sn) b,jxc_dept c where "
                                              "a.g_sn=b.g_sn and b.de_sn=c.de_sn and b.zsl is not null and ") +
                                   keyed)
                      .replace(QStringLiteral("{sign}"), sign);
    // These names have to match the columns zsl and zje of the totals statement, and the same
    // fields in the list above it.
    v.totalsFields = {QStringLiteral("zsl"), QStringLiteral("zje")};
    // the lines summed: approved documents of the row's department, at
    // their own amounts
    withDetail(v,
               withRoles(k, QStringLiteral("select a.*,b.{date},b.{note},e.de_name,b.{checker},b.{checked}{extra},"
                                           "c.ck_name,d.u_name from {lines} a,{heads} b,jxc_ckxx c,jxc_user d,jxc_dept e "
                                           "where a.gl_djh=b.gl_djh and b.de_sn=e.de_sn and b.ck_sn=c.ck_sn and "
                                           "b.u_sn=d.u_sn and b.{kindcol}={kind} and b.{status}=1 and a.g_sn=:g and "
                                           "b.de_sn=:row_de_sn {bind:c} and b.{date}>=:d1 and b.{date}<=:d2 order by a.id")
                                .replace(QStringLiteral("{extra}"), detailExtra)),
               detailColumns, detail, QStringLiteral("{de_name}--{g_name}"));
    // The detail repeats the period's dates, so it needs the same day end as the list. Otherwise a
    // document stamped later on the last day could be counted in the sum and be missing from the
    // lines below it.
    v.detailDayEnd = true;
    return v;
}

DocKind::QueryView departmentDocuments(const DocKindDef& k, const QString& sql, const QList<Col>& columns,
                                       const QList<Col>& lineColumns, db::Dataset* list, db::Dataset* detail,
                                       const QString& report)
{
    // The list's statement is used as it is given: withRoles() runs on the detail alone, so the
    // caller has to write real table and column names. The menu goes on grid 0, where a row is one
    // document.
    DocKind::QueryView v = departmentView(QStringLiteral("单据表"), sql, columns, list, report, 0);
    v.numberField = QStringLiteral("gl_djh");
    // The lines are read by the document number :n, without dates or status, since the selected
    // row has already passed the list's conditions.
    withDetail(v,
               withRoles(k, QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name from {lines} a,"
                                           "jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=:n order by a.id")),
               lineColumns, detail, QStringLiteral("{gl_djh}  {de_name}"));
    v.detailCaption = QStringLiteral("单据的详细信息：");
    return v;
}

DocKind::QueryView departmentLedger(const DocKindDef& k, const QList<Col>& columns, const QString& extra,
                                    db::Dataset* list, const QString& report)
{
    // The unary plus before gl_kdrq keeps SQLite from using an index for that term, which leaves
    // the walk by id in place. periodIdWalk() is handed the token {flag}, and withRoles() fills it
    // in together with the rest. The extra columns are inserted after that, so role tokens in them
    // would not be replaced, and they need their own leading comma: ",b.ck_name" gives "select
    // a.*,b.ck_name from".
    DocKind::QueryView v = departmentView(
        QStringLiteral("明细表"),
        // walked newest first by id over the span of the kind's rows in the
        // period, the dates checked on the rows: through the date index
        // SQLite sorted the whole period
        withRoles(k, QStringLiteral("select a.*{extra} from jxc_goodslist a,jxc_ckxx b where a.gl_flag='{flag}' and "
                                    "a.ck_sn=b.ck_sn and +a.gl_kdrq>=:d1 and +a.gl_kdrq<=:d2 {bind:b} and (a.g_sn like "
                                    ":s or a.g_name like :s or a.g_jm like :s or a.gg_name like :s or a.ghs_name "
                                    "like :s)") + liststatements::periodIdWalk(QStringLiteral("a"), QStringLiteral("{flag}")) +
                         QStringLiteral(" order by a.id desc"))
                .replace(QStringLiteral("{extra}"), extra),
        columns, list, report, 0);
    v.numberField = QStringLiteral("gl_djh");
    // the footer from the ledger's kept per-document figures while the key
    // box is empty; a goods word typed is looked for in the kind's own
    // index of its rows, which the list walks too, not among the period's
    // rows of every kind down the date index
    v.totalsSql = withRoles(
        k, liststatements::keyedLedgerTotals(
               QStringLiteral("b"), QStringLiteral("{bind:b} and a.gl_flag='{flag}' and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2"),
               QStringLiteral("s"),
               QStringLiteral("a.g_sn like :s or a.g_name like :s or a.g_jm like :s or a.gg_name like :s or a.ghs_name "
                              "like :s"),
               QStringLiteral("a.g_name is null"),
               {{QStringLiteral("a.gl_sl"), QStringLiteral("gl_sl")}, {QStringLiteral("a.gl_zje"), QStringLiteral("gl_zje")}},
               QStringLiteral("{bind:b} and a.gl_flag='{flag}' and +a.gl_kdrq>=:d1 and +a.gl_kdrq<=:d2")));
    // These are the names given to the two sums in the call above; a change to one has to be made
    // in both places.
    v.totalsFields = {QStringLiteral("gl_sl"), QStringLiteral("gl_zje")};
    // The kept figures are per document, so counting the rows of the totals would not give the
    // number of ledger lines. The count is read from the field named here instead.
    v.totalsCount = docfigures::rowsField();
    return v;
}

QList<DocKind::QueryView> requisitionViews(bool returns)
{
    const QString doing = returns ? QStringLiteral("退回") : QStringLiteral("领用");
    // Both kinds are kept in jxc_bmlyd and told apart by ly_flag: 1 for requisitions, -1 for
    // returns.
    const QString flag = returns ? QStringLiteral("-1") : QStringLiteral("1");
    const QString prefix = returns ? QStringLiteral("bmth") : QStringLiteral("bmly");
    QList<Col> heads{{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                     {doing + QStringLiteral("日期"), QStringLiteral("ly_rq"), 80},
                     {QStringLiteral("总成本"), QStringLiteral("zje"), 80, Col::Money},
                     {doing + QStringLiteral("部门"), QStringLiteral("de_name"), 120},
                     {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                     {QStringLiteral("经办人"), QStringLiteral("u_name"), 60},
                     {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                     {QStringLiteral("备注"), QStringLiteral("ly_note"), 100},
                     {QStringLiteral("审核人"), QStringLiteral("ly_checker"), 60},
                     {QStringLiteral("审核日期"), QStringLiteral("ly_chkrq"), 80}};
    // The total is the field zje, which the statement below computes under that name for both
    // kinds, so columns and footer need no distinction.
    footers(heads, {QStringLiteral("zje")});
    QList<Col> docLines = QList<Col>{{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120}} + deptcols::goods();
    docLines << Col{QStringLiteral("单价"), QStringLiteral("ly_dj"), 70, Col::Money}
             << Col{doing + QStringLiteral("数量"), QStringLiteral("ly_sl"), 60, Col::Qty}
             << Col{QStringLiteral("总成本"), QStringLiteral("ly_zje"), 80, Col::Money};
    if (returns)
        docLines << Col{QStringLiteral("领用单号"), QStringLiteral("gl_djh2"), 110};
    docLines << Col{QStringLiteral("备注"), QStringLiteral("t_ph"), 100, Col::Remark};
    footers(docLines, {QStringLiteral("ly_sl"), QStringLiteral("ly_zje")});
    // a requisition's cost is its lines'; a return's head keeps its total negative
    const DocKindDef& k = dockinds::byKey(returns ? QStringLiteral("LT") : QStringLiteral("LY"));
    // For a requisition zje is summed from its lines: 12.5 and 7.5 give 20. SQLite's total() gives
    // 0.0 where there are no lines, while sum() would give null and leave the cell empty. The
    // statement names its tables directly because departmentDocuments() does not fill role tokens
    // in it. {bind:e} refers to the warehouse table, which has the alias e here.
    const DocKind::QueryView list = departmentDocuments(
        k,
        QStringLiteral("select a.*,c.de_name,%1 as zje,e.ck_name,f.u_name from jxc_bmlyd a,jxc_dept c,jxc_ckxx e,"
                       "jxc_user f where a.de_sn=c.de_sn and a.ly_status=1 and a.ly_flag=%2 and a.ck_sn=e.ck_sn and "
                       "a.u_sn=f.u_sn {bind:e} and a.ly_rq>=:d1 and a.ly_rq<=:d2 and (a.gl_djh like :s or "
                       "c.de_name like :s) order by a.gl_djh desc")
            .arg(returns ? QStringLiteral("a.ly_zje")
                         : QStringLiteral("(select total(m.ly_zje) from jxc_bmlysp m where m.gl_djh=a.gl_djh)"),
                 flag),
        heads, docLines, &F_DataModule->Q_BmlyDjb, &F_DataModule->Q_BmlyDjb2, prefix + QStringLiteral("djb"));
    QList<Col> summary = QList<Col>{{doing + QStringLiteral("单位"), QStringLiteral("de_name"), 120}} + deptcols::goods();
    summary << Col{QStringLiteral("总数量"), QStringLiteral("zsl"), 60, Col::Qty}
            << Col{QStringLiteral("总成本"), QStringLiteral("zje"), 80, Col::Money};
    // zsl and zje are the aliases departmentSummary() gives its sums, so these columns fit its
    // statement for both kinds.
    footers(summary, {QStringLiteral("zsl"), QStringLiteral("zje")});
    // The fields must be ones the summary's detail statement selects: those of the line table
    // through a.*, and the date, note, checker and check date under the names in the kind's
    // descriptor.
    QList<Col> summaryLines{{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                            {doing + QStringLiteral("日期"), QStringLiteral("ly_rq"), 80},
                            {doing + QStringLiteral("部门"), QStringLiteral("de_name"), 120},
                            {doing + QStringLiteral("数量"), QStringLiteral("ly_sl"), 60, Col::Qty}};
    if (returns)
        summaryLines << Col{QStringLiteral("单价"), QStringLiteral("ly_dj"), 70, Col::Money};
    summaryLines << Col{QStringLiteral("总成本"), QStringLiteral("ly_zje"), 80, Col::Money}
                 << Col{QStringLiteral("仓库"), QStringLiteral("ck_name"), 80}
                 << Col{QStringLiteral("经办人"), QStringLiteral("u_name"), 60}
                 << Col{QStringLiteral("操作员"), QStringLiteral("a_name"), 60}
                 << Col{QStringLiteral("审核人"), QStringLiteral("ly_checker"), 60}
                 << Col{QStringLiteral("审核日期"), QStringLiteral("ly_chkrq"), 80}
                 << Col{QStringLiteral("备注"), QStringLiteral("t_ph"), 100, Col::Remark};
    footers(summaryLines, {QStringLiteral("ly_sl"), QStringLiteral("ly_zje")});
    // The empty sign sums quantities and amounts as they are stored, and the empty extra adds no
    // columns to the detail.
    const DocKind::QueryView sums = departmentSummary(k, QString(), summary, summaryLines, QString(),
                                                      &F_DataModule->Q_BmlyHzb, &F_DataModule->Q_BmlyHzb2,
                                                      prefix + QStringLiteral("hzb"));
    const QList<Col> ledger =
        deptcols::ledger(doing + QStringLiteral("日期"), doing + QStringLiteral("部门"), QStringLiteral("仓库"));
    // With no extra columns the statement selects a.* alone, so the fields of deptcols::ledger(),
    // the warehouse name among them, have to be in jxc_goodslist itself.
    const DocKind::QueryView lines =
        departmentLedger(k, ledger, QString(), &F_DataModule->Q_BmlyMxb, prefix + QStringLiteral("mxb"));
    // The views go out as documents, summary and ledger; code that picks a view by index depends
    // on this order.
    return {list, sums, lines};
}
