#include "reports/xsmltj.h"

#include "core/datamodule.h"
#include "core/kept/docfigures.h"
#include "core/kept/goodsparties.h"
#include "core/loginstate.h"
#include "coreui/liststatements.h"

namespace {
using C = DocColumn;

// The optional conditions of both views on the ledger rows (alias x) and
// their warehouse (alias w) but the goods words: those the kept document
// figures answer too.
QString chosenConditions(const StatFilter& f, const QString& x)
{
    QString s;
    if (f.hasParty())
        s += QStringLiteral(" and %1.ghs_sn=:party").arg(x);
    if (!f.warehouse.isEmpty())
        s += QStringLiteral(" and %1.ck_sn=:ck").arg(x);
    return s;
}

QString keyedConditions(const StatFilter& f, const QString& x, const QString& w)
{
    return StatFilter::restriction(w) + chosenConditions(f, x);
}

QString keyCondition(const QString& x)
{
    return QStringLiteral(" and (%1.g_sn like :key or %1.g_name like :key or %1.g_jm like :key or "
                          "%1.ck_name like :key)")
        .arg(x);
}

// All of them.
QString rowConditions(const StatFilter& f, const QString& x, const QString& w)
{
    return keyCondition(x) + keyedConditions(f, x, w);
}

// The summary's lines (alias x, warehouse y): the key's condition only
// when one is typed (empty, it holds for every line of a goods), so that
// the lines are read from the ledger's pairs index alone.
QString summaryLines(const StatFilter& f)
{
    return QStringLiteral("jxc_goodslist x,jxc_ckxx y where x.ck_sn=y.ck_sn and (x.gl_flag='xs' or x.gl_flag='xt') and "
                          "x.gl_kdrq>=:d1 and x.gl_kdrq<=:d2") +
           (f.key.isEmpty() ? QString() : keyCondition(QStringLiteral("x"))) +
           keyedConditions(f, QStringLiteral("x"), QStringLiteral("y"));
}

QString classCondition(const StatFilter& f)
{
    return f.classCode.isEmpty() ? QString() : QStringLiteral(" where b.gc_sn like :cls");
}

// The goods rows' condition of the summary, its footer and its marks: the
// class chosen, and only the goods that may have lines where walking every
// goods would look each one up to find the few that have any.
QString summaryGoods(const StatFilter& f)
{
    return liststatements::goodsWithLines(classCondition(f), f, summaryLines(f), QStringLiteral("x"),
                                          QStringLiteral("a"), QStringLiteral("d.gl_flag='xs' or d.gl_flag='xt'"));
}

// The summary's sums come from the kept document figures.
bool summaryKept(const StatFilter& f) { return f.key.isEmpty() && f.classCode.isEmpty() && docfigures::kept(); }

// The summary's kinds among the kept figures f, and its customers' codes.
const QString kFigureKinds = QStringLiteral("(f.gl_flag='xs' or f.gl_flag='xt')");
const QString kCustomers = QStringLiteral("select c.kh_sn from jxc_khxx c");

// The lines whose customers the summary's footer and marks count for each
// goods: those the list's joins keep (with the kept figures, the joins
// checked only where the period's figures show a document they leave out).
QString summaryCounted(const StatFilter& f)
{
    if (!summaryKept(f))
        return summaryLines(f) + QStringLiteral(" and x.ghs_sn in (%1)").arg(kCustomers);
    return QStringLiteral("jxc_goodslist x where (x.gl_flag='xs' or x.gl_flag='xt') and x.gl_kdrq>=:d1 and "
                          "x.gl_kdrq<=:d2") +
           chosenConditions(f, QStringLiteral("x")) +
           liststatements::joinsHold(QStringLiteral("x"), kFigureKinds, kCustomers);
}

// Whether the summary reads its customers as the book keeps them: where
// nothing but the goods narrows the list; elsewhere the ledger counts them.
bool customersKept(const StatFilter& f) { return summaryKept(f) && !f.hasParty() && f.warehouse.isEmpty(); }

// The customers as the book keeps them (goods alias a), where the joins'
// check, held, holds (by default asked by itself).
liststatements::KeptGroups keptCustomers(const StatFilter& f, const QString& held = {})
{
    if (!customersKept(f))
        return {};
    return liststatements::keptGroups(goodsparties::Set::SalesByCode, QStringLiteral("a"),
                                      held.isEmpty() ? liststatements::joinsHeld(kFigureKinds, kCustomers) : held);
}
}  // namespace

StatDesc TF_Xsmltj::desc()
{
    StatDesc d;
    d.caption = QStringLiteral("销售毛利统计表");
    d.party = StatDesc::Customer;
    d.partyLabel = QStringLiteral("客户/部门：");
    d.classPicker = true;
    d.keyLabel = QStringLiteral("商品或客户地址：");
    d.warehouse = true;
    d.money = StatDesc::ByKind;

    StatView docs;
    docs.caption = QStringLiteral("单据表");
    docs.list = &F_DataModule->Q_Rktj;
    docs.report = QStringLiteral("xsmldjb");
    docs.sql = [](const StatFilter& f) {
        return QStringLiteral("select a.*,a.gl_zcb as glcbj,a.gl_lr as xslr,c.gc_name,"
                              "iif(a.gl_zje<>0,a.gl_lr*100.00/a.gl_zje,0) as lrl from jxc_goodslist a,jxc_goods b,"
                              "jxc_goodsclass c,jxc_ckxx d where a.g_sn=b.g_sn and b.gc_sn=c.gc_sn and a.gl_djh<>'' "
                              "and a.ck_sn=d.ck_sn and +a.gl_kdrq>=:d1 and +a.gl_kdrq<=:d2 and "
                              "(a.gl_flag='xs' or a.gl_flag='xt')") +
               rowConditions(f, QStringLiteral("a"), QStringLiteral("d")) +
               (f.classCode.isEmpty() ? QString() : QStringLiteral(" and c.gc_sn like :cls")) +
               liststatements::periodIdWalk(QStringLiteral("a")) + QStringLiteral(" order by a.id desc");
    };
    // the footer adds up the kept document figures where the filters are
    // theirs, else checks the period's rows against the goods gathered once
    docs.totalsSql = [](const StatFilter& f) {
        if (f.key.isEmpty() && f.classCode.isEmpty() && docfigures::kept())
            return docfigures::totalsSql(
                QStringLiteral(" and a.gl_djh<>'' and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 and (a.gl_flag='xs' or "
                               "a.gl_flag='xt')") +
                    keyedConditions(f, QStringLiteral("a"), QStringLiteral("b")),
                {QStringLiteral("gl_sl"), QStringLiteral("gl_zcb as glcbj"), QStringLiteral("gl_zje"),
                 QStringLiteral("gl_lr as xslr")});
        return liststatements::listedGoods(f.classCode.isEmpty() ? QString() : QStringLiteral(" and m.gc_sn like :cls")) +
               QStringLiteral("select 1 as df_rows,a.ghs_name,a.gl_sl,a.gl_zcb as glcbj,a.gl_zje,a.gl_lr as xslr from "
                              "jxc_goodslist a cross join k cross join jxc_ckxx d where a.g_sn=k.g_sn and a.gl_djh<>'' and a.ck_sn=d.ck_sn "
                              "and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 and (a.gl_flag='xs' or a.gl_flag='xt')") +
               rowConditions(f, QStringLiteral("a"), QStringLiteral("d")) +
               liststatements::periodIdSpan(QStringLiteral("a"));
    };
    docs.totalsFields = {QStringLiteral("gl_sl"), QStringLiteral("glcbj"), QStringLiteral("gl_zje"), QStringLiteral("xslr")};
    docs.totalsCount = docfigures::rowsField();
    docs.columns = {{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 110, C::Text, C::NoFooter, QStringLiteral("记录数：")},
                    {QStringLiteral("客户名称"), QStringLiteral("ghs_name"), 120, C::Text, C::Count},
                    {QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
                    {QStringLiteral("商品名称"), QStringLiteral("g_name"), 120},
                    {QStringLiteral("商品类别"), QStringLiteral("gc_name"), 70},
                    {QStringLiteral("数量"), QStringLiteral("gl_sl"), 60, C::Qty, C::Sum},
                    {QStringLiteral("成本价"), QStringLiteral("gl_cbj"), 70, C::Money},
                    {QStringLiteral("成本额"), QStringLiteral("glcbj"), 80, C::Money, C::Sum},
                    {QStringLiteral("销售价"), QStringLiteral("gl_dj"), 70, C::Price},
                    {QStringLiteral("销售额"), QStringLiteral("gl_zje"), 80, C::Price, C::Sum},
                    {QStringLiteral("毛利"), QStringLiteral("xslr"), 80, C::Money, C::Sum},
                    {QStringLiteral("毛利率"), QStringLiteral("lrl"), 60, C::Text, C::NoFooter, {}, QStringLiteral("0.00;-0.00")},
                    {QStringLiteral("销售日期"), QStringLiteral("gl_kdrq"), 90},
                    {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                    {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                    {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, C::Colour},
                    {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 80},
                    {QStringLiteral("客户地址"), QStringLiteral("gl_fdmc"), 100},
                    {QStringLiteral("备注"), QStringLiteral("t_ph"), 80, C::Remark}};

    StatView sum;
    sum.caption = QStringLiteral("汇总表");
    sum.list = &F_DataModule->Q_Mltj;
    sum.report = QStringLiteral("xsmlhzb");
    sum.numberField.clear();
    sum.sql = [](const StatFilter& f) {
        using namespace liststatements;
        const QString j = QStringLiteral("j");
        return QStringLiteral("select a.g_name,b.gc_name,a.dw_name,a.gg_name,a.color_name,c.kh_name,c.kh_address,a.g_sn,"
                              "%1 as ghs_sn,%2 as glzcb,%3 as zsl,%4 as zje,%5 as zlr,iif(%4<>0,%5*100.00/%4,0) as lrl,"
                              "%6 as id from jxc_goods a cross join jxc_goodsclass b on b.gc_sn=a.gc_sn cross join "
                              "%7 j cross join jxc_khxx c on c.kh_sn=%1")
                   .arg(groupKey(j), groupSum(j, 0), groupSum(j, 1), groupSum(j, 2), groupSum(j, 3), groupPlace(j),
                        goodsGroups(summaryLines(f), QStringLiteral("x"), QStringLiteral("a"),
                                    QStringLiteral("x.ghs_sn"),
                                    {QStringLiteral("sum(x.gl_zcb)"), QStringLiteral("sum(x.gl_sl)"),
                                     QStringLiteral("sum(x.gl_zje)"), QStringLiteral("sum(x.gl_lr)")})) +
               summaryGoods(f) +
               QStringLiteral(" order by a.g_sn desc,id");
    };
    // the footer counts each goods' customers down the ledger's pairs index
    // (those the list's join to the customers keeps), over all time reads
    // the kept count, and, where the filters are theirs, adds the sums up
    // from the kept document figures
    sum.totalsSql = [](const StatFilter& f) {
        const QStringList sums{QStringLiteral("gl_zcb as glzcb"), QStringLiteral("gl_sl as zsl"),
                               QStringLiteral("gl_zje as zje"), QStringLiteral("gl_lr as zlr")};
        // the joins' check and the kept sums in one pass where both are asked
        const liststatements::KeptPass pass =
            customersKept(f) ? liststatements::keptPass(kFigureKinds, kCustomers, sums) : liststatements::KeptPass{};
        const liststatements::KeptGroups groups = keptCustomers(f, pass.held);
        const QString kept =
            summaryKept(f)
                ? docfigures::totalsSql(QStringLiteral(" and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 and (a.gl_flag='xs' or "
                                                       "a.gl_flag='xt')") +
                                            keyedConditions(f, QStringLiteral("a"), QStringLiteral("b")) +
                                            QStringLiteral(" and a.ghs_sn in (%1)").arg(kCustomers),
                                        sums, docfigures::Goods::Listed, pass.figures)
                : QString();
        return liststatements::goodsGroupsTotals(
            QStringLiteral("jxc_goods a cross join jxc_goodsclass b on b.gc_sn=a.gc_sn") + summaryGoods(f),
            summaryCounted(f), QStringLiteral("x"),
            QStringLiteral("a"),
            QStringLiteral("x.ghs_sn"),
            {{QStringLiteral("x.gl_zcb"), QStringLiteral("glzcb")}, {QStringLiteral("x.gl_sl"), QStringLiteral("zsl")},
             {QStringLiteral("x.gl_zje"), QStringLiteral("zje")}, {QStringLiteral("x.gl_lr"), QStringLiteral("zlr")}},
            kept, groups.perGoods, groups.whole, pass.with);
    };
    // a drag into the middle finds its place from each goods' count of
    // customers, not from a pass over the whole list
    sum.marksSql = [](const StatFilter& f) {
        return liststatements::goodsGroupsCounts(
            QStringLiteral("jxc_goods a cross join jxc_goodsclass b on b.gc_sn=a.gc_sn") + summaryGoods(f),
            summaryCounted(f), QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("x.ghs_sn"),
            QStringLiteral("a.g_sn desc"), keptCustomers(f).perGoods);
    };
    sum.totalsFields = {QStringLiteral("glzcb"), QStringLiteral("zsl"), QStringLiteral("zje"), QStringLiteral("zlr")};
    sum.totalsCount = docfigures::rowsField();
    sum.columns = {{QStringLiteral("客户名称"), QStringLiteral("kh_name"), 120, C::Text, C::NoFooter, QStringLiteral("记录数：")},
                   {QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80, C::Text, C::Count},
                   {QStringLiteral("商品名称"), QStringLiteral("g_name"), 120},
                   {QStringLiteral("商品类别"), QStringLiteral("gc_name"), 70},
                   {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                   {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
                   {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, C::Colour},
                   {QStringLiteral("销售成本"), QStringLiteral("glzcb"), 80, C::Money, C::Sum},
                   {QStringLiteral("销售数量"), QStringLiteral("zsl"), 70, C::Qty, C::Sum},
                   {QStringLiteral("销售额"), QStringLiteral("zje"), 80, C::Price, C::Sum},
                   {QStringLiteral("毛利"), QStringLiteral("zlr"), 80, C::Money, C::Sum},
                   {QStringLiteral("毛利率"), QStringLiteral("lrl"), 60, C::Text, C::NoFooter, {}, QStringLiteral("0.00;-0.00")},
                   {QStringLiteral("客户地址"), QStringLiteral("kh_address"), 100}};
    d.views = {docs, sum};
    d.kinds = {{QStringLiteral("所有单据(&X)"), {}},
               {QStringLiteral("销售出库单(&Y)"), QStringLiteral("xs")},
               {QStringLiteral("顾客退货单(&Z)"), QStringLiteral("xt")}};
    d.kindLike = true;
    d.documents = {{QStringLiteral("XS"), QStringLiteral("XS"), &spxsTemplate, {}, QStringLiteral("spxs"),
                    QStringLiteral("spxs")},
                   {QStringLiteral("XT"), QStringLiteral("XT"), &xsthTemplate, {}, QStringLiteral("xsth"), {}}};
    return d;
}

TF_Xsmltj::TF_Xsmltj(QWidget* parent) : TF_StatWindow(desc(), parent) {}
