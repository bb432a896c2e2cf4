#include "reports/fhcb.h"

#include "core/datamodule.h"
#include "core/kept/docfigures.h"
#include "core/kept/goodsparties.h"
#include "core/loginstate.h"
#include "coreui/liststatements.h"

namespace {
using C = DocColumn;

// The kinds of the chosen party: a department's requisitions and returns,
// a customer's sales and returns, or all four; on rows aliased x.
QString kinds(const StatFilter& f, const QString& x)
{
    if (!f.hasParty())
        return QStringLiteral("(%1.gl_flag='xs' or %1.gl_flag='ly' or %1.gl_flag='xt' or %1.gl_flag='lt')").arg(x);
    return f.department() ? QStringLiteral("(%1.gl_flag='ly' or %1.gl_flag='lt')").arg(x)
                          : QStringLiteral("(%1.gl_flag='xs' or %1.gl_flag='xt')").arg(x);
}

// And the party itself, on the ledger rows aliased a.
QString partyAndKinds(const StatFilter& f)
{
    return QStringLiteral(" and ") + kinds(f, QStringLiteral("a")) +
           (f.hasParty() ? QStringLiteral(" and a.ghs_sn=:party") : QString());
}

// The summary's lines (alias a, warehouse b).
QString summaryLines(const StatFilter& f)
{
    return QStringLiteral("jxc_goodslist a,jxc_ckxx b where a.ck_sn=b.ck_sn and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2") +
           StatFilter::restriction(QStringLiteral("b")) + partyAndKinds(f);
}

QString classCondition(const StatFilter& f)
{
    return f.classCode.isEmpty() ? QString() : QStringLiteral(" where g.gc_sn=:gc");
}

// The goods rows' condition of the summary, its footer and its marks: the
// class chosen, and only the goods that may have lines where walking every
// goods would look each one up to find the few that have any.
QString summaryGoods(const StatFilter& f)
{
    return liststatements::goodsWithLines(classCondition(f), f, summaryLines(f), QStringLiteral("a"),
                                          QStringLiteral("g"), kinds(f, QStringLiteral("d")));
}

// The summary's sums come from the kept document figures.
bool summaryKept(const StatFilter& f) { return f.classCode.isEmpty() && docfigures::kept(); }

// The lines whose parties the summary's footer and marks count for each
// goods: those whose warehouse the list's join keeps (with the kept
// figures, checked only where the period's figures show one it leaves out).
QString summaryCounted(const StatFilter& f)
{
    if (!summaryKept(f))
        return summaryLines(f);
    return QStringLiteral("jxc_goodslist a where a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2") + partyAndKinds(f) +
           liststatements::joinsHold(QStringLiteral("a"), kinds(f, QStringLiteral("f")));
}

// Whether the summary reads its parties as the book keeps them: where no
// party is chosen; elsewhere the ledger counts them.
bool partiesKept(const StatFilter& f) { return summaryKept(f) && !f.hasParty(); }

// The parties as the book keeps them (goods alias g), where the joins'
// check, held, holds (by default asked by itself).
liststatements::KeptGroups keptParties(const StatFilter& f, const QString& held = {})
{
    if (!partiesKept(f))
        return {};
    return liststatements::keptGroups(goodsparties::Set::IssuesByName, QStringLiteral("g"),
                                      held.isEmpty() ? liststatements::joinsHeld(kinds(f, QStringLiteral("f"))) : held);
}
}  // namespace

StatDesc TF_Fhcb::desc()
{
    StatDesc d;
    d.caption = QStringLiteral("发货成本统计");
    d.party = StatDesc::Customer;
    d.partyLabel = QStringLiteral("客户/部门：");
    d.classPicker = true;
    d.keyLabel = QStringLiteral("商品名称或编码：");
    d.money = StatDesc::ByKind;

    StatView docs;
    docs.caption = QStringLiteral("单据表");
    docs.list = &F_DataModule->Q_Rktj;
    docs.report = QStringLiteral("fhcbdjb");
    docs.sql = [](const StatFilter& f) {
        return QStringLiteral("select a.*,a.gl_zcb as zje,d.gc_name from jxc_goodslist a,jxc_ckxx b,jxc_goods c,"
                              "jxc_goodsclass d where a.ck_sn=b.ck_sn and a.g_sn=c.g_sn and c.gc_sn=d.gc_sn and "
                              "a.gl_djh<>'' and +a.gl_kdrq>=:d1 and +a.gl_kdrq<=:d2") +
               (f.classCode.isEmpty() ? QString() : QStringLiteral(" and c.gc_sn=:gc")) +
               StatFilter::restriction(QStringLiteral("b")) +
               QStringLiteral(" and (a.g_sn like :key or a.g_name like :key or a.g_jm like :key)") + partyAndKinds(f) +
               liststatements::periodIdWalk(QStringLiteral("a")) + QStringLiteral(" order by a.id desc");
    };
    // the footer adds up the kept document figures where the filters are
    // theirs, else checks the period's rows against the goods gathered once
    // (a class chosen: the list's own statement)
    docs.totalsSql = [](const StatFilter& f) {
        if (!f.classCode.isEmpty())
            return QString();
        if (f.key.isEmpty() && docfigures::kept())
            return docfigures::totalsSql(
                QStringLiteral(" and a.gl_djh<>'' and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2") +
                    StatFilter::restriction(QStringLiteral("b")) + partyAndKinds(f),
                {QStringLiteral("gl_sl"), QStringLiteral("gl_zje"), QStringLiteral("gl_zcb as zje")});
        return liststatements::listedGoods() +
               QStringLiteral("select 1 as df_rows,a.gl_kdrq,a.gl_sl,a.gl_zje,a.gl_zcb as zje from jxc_goodslist a cross join jxc_ckxx b cross join k "
                              "where a.ck_sn=b.ck_sn and a.g_sn=k.g_sn and a.gl_djh<>'' and a.gl_kdrq>=:d1 and "
                              "a.gl_kdrq<=:d2") +
               StatFilter::restriction(QStringLiteral("b")) +
               QStringLiteral(" and (a.g_sn like :key or a.g_name like :key or a.g_jm like :key)") + partyAndKinds(f) +
               liststatements::periodIdSpan(QStringLiteral("a"));
    };
    docs.totalsFields = {QStringLiteral("gl_sl"), QStringLiteral("gl_zje"), QStringLiteral("zje")};
    docs.totalsCount = docfigures::rowsField();
    docs.columns = {{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 110, C::Text, C::NoFooter, QStringLiteral("记录数：")},
                    {QStringLiteral("出库日期"), QStringLiteral("gl_kdrq"), 90, C::Text, C::Count},
                    {QStringLiteral("相关单位"), QStringLiteral("ghs_name"), 120},
                    {QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
                    {QStringLiteral("商品名称"), QStringLiteral("g_name"), 120},
                    {QStringLiteral("类别名称"), QStringLiteral("gc_name"), 70},
                    {QStringLiteral("单价"), QStringLiteral("gl_dj"), 70, C::Price},
                    {QStringLiteral("成本价"), QStringLiteral("gl_cbj"), 70, C::Money},
                    {QStringLiteral("数量"), QStringLiteral("gl_sl"), 60, C::Qty, C::Sum},
                    {QStringLiteral("总金额"), QStringLiteral("gl_zje"), 80, C::Price, C::Sum},
                    {QStringLiteral("总成本"), QStringLiteral("zje"), 80, C::Money, C::Sum},
                    {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                    {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                    {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, C::Colour},
                    {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                    {QStringLiteral("备注"), QStringLiteral("t_ph"), 80, C::Remark}};

    StatView sum;
    sum.caption = QStringLiteral("汇总表");
    sum.list = &F_DataModule->Q_Fhtj;
    sum.report = QStringLiteral("fhcbhzb");
    sum.numberField.clear();
    sum.sql = [](const StatFilter& f) {
        using namespace liststatements;
        return QStringLiteral("select g.g_name,g.dw_name,g.gg_name,g.color_name,c.gc_name,g.g_sn,%1 as ghs_name,%2 as zsl,"
                              "%3 as zje,%4 as id from jxc_goods g cross join jxc_goodsclass c on c.gc_sn=g.gc_sn cross "
                              "join %5 j")
                   .arg(groupKey(QStringLiteral("j")), groupSum(QStringLiteral("j"), 0), groupSum(QStringLiteral("j"), 1),
                        groupPlace(QStringLiteral("j")),
                        goodsGroups(summaryLines(f), QStringLiteral("a"), QStringLiteral("g"), QStringLiteral("a.ghs_name"),
                                    {QStringLiteral("sum(a.gl_sl)"), QStringLiteral("sum(a.gl_zcb)")})) +
               summaryGoods(f) +
               QStringLiteral(" order by g.g_sn,id");
    };
    // the footer counts each goods' parties down the ledger's pairs index
    // (over all time reads the kept count) and, without a class chosen,
    // adds the sums up from the kept document figures
    sum.totalsSql = [](const StatFilter& f) {
        const QStringList sums{QStringLiteral("gl_sl as zsl"), QStringLiteral("gl_zcb as zje")};
        // the joins' check and the kept sums in one pass where both are asked
        const liststatements::KeptPass pass = partiesKept(f)
                                                  ? liststatements::keptPass(kinds(f, QStringLiteral("f")), {}, sums)
                                                  : liststatements::KeptPass{};
        const liststatements::KeptGroups groups = keptParties(f, pass.held);
        const QString kept = summaryKept(f)
                                 ? docfigures::totalsSql(QStringLiteral(" and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2") +
                                                             StatFilter::restriction(QStringLiteral("b")) +
                                                             partyAndKinds(f),
                                                         sums, docfigures::Goods::Listed, pass.figures)
                                 : QString();
        return liststatements::goodsGroupsTotals(
            QStringLiteral("jxc_goods g cross join jxc_goodsclass c on c.gc_sn=g.gc_sn") + summaryGoods(f),
            summaryCounted(f), QStringLiteral("a"), QStringLiteral("g"), QStringLiteral("a.ghs_name"),
            {{QStringLiteral("a.gl_sl"), QStringLiteral("zsl")}, {QStringLiteral("a.gl_zcb"), QStringLiteral("zje")}},
            kept, groups.perGoods, groups.whole, pass.with);
    };
    // a drag into the middle finds its place from each goods' count of
    // parties, not from a pass over the whole list
    sum.marksSql = [](const StatFilter& f) {
        return liststatements::goodsGroupsCounts(
            QStringLiteral("jxc_goods g cross join jxc_goodsclass c on c.gc_sn=g.gc_sn") + summaryGoods(f),
            summaryCounted(f), QStringLiteral("a"), QStringLiteral("g"), QStringLiteral("a.ghs_name"),
            QStringLiteral("g.g_sn"), keptParties(f).perGoods);
    };
    sum.totalsFields = {QStringLiteral("zsl"), QStringLiteral("zje")};
    sum.totalsCount = docfigures::rowsField();
    sum.columns = {{QStringLiteral("相关单位"), QStringLiteral("ghs_name"), 120, C::Text, C::NoFooter, QStringLiteral("记录数：")},
                   {QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80, C::Text, C::Count},
                   {QStringLiteral("商品名称"), QStringLiteral("g_name"), 120},
                   {QStringLiteral("类别名称"), QStringLiteral("gc_name"), 70},
                   {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                   {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                   {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, C::Colour},
                   {QStringLiteral("数量"), QStringLiteral("zsl"), 60, C::Qty, C::Sum},
                   {QStringLiteral("成本"), QStringLiteral("zje"), 80, C::Money, C::Sum}};
    d.views = {docs, sum};
    d.kinds = {{QStringLiteral("所有单据(&V)"), {}},
               {QStringLiteral("销售出库单(&W)"), QStringLiteral("xs")},
               {QStringLiteral("顾客退货单(&X)"), QStringLiteral("xt")},
               {QStringLiteral("部门领用单(&Y)"), QStringLiteral("ly")},
               {QStringLiteral("部门退回单(&Z)"), QStringLiteral("lt")}};
    d.kindLike = true;
    d.documents = {{QStringLiteral("XS"), QStringLiteral("XS"), &spxsTemplate, {}, QStringLiteral("spxs"),
                    QStringLiteral("spxs")},
                   {QStringLiteral("XT"), QStringLiteral("XT"), &xsthTemplate, {}, QStringLiteral("xsth"), {}},
                   {QStringLiteral("LY"), QStringLiteral("LY"), nullptr, QStringLiteral("bmlyd.fr3"), QStringLiteral("LY"), {}},
                   {QStringLiteral("LT"), QStringLiteral("LY"), nullptr, QStringLiteral("bmthd.fr3"), QStringLiteral("LY"), {}}};
    d.printVariables = [](StatPanel&, report::Report& r) {
        r.setVariable(QStringLiteral("title"), QStringLiteral("'发货成本统计'"));
    };
    return d;
}

TF_Fhcb::TF_Fhcb(QWidget* parent) : TF_StatWindow(desc(), parent) {}
