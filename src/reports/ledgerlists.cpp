/*
 * Describes six lists over the stock ledger: receipts, issues, the returns of each, and the
 * statements of account for both directions. A desc() fills a StatDesc with one StatView, and the
 * window's constructor hands it to TF_StatWindow. The view holds SQL builders rather than finished
 * SQL: they turn a StatFilter into text with named parameters such as :d1, :key and :party. The
 * rows and the footer totals are two separate texts made from the same filter, so a condition
 * changed in one has to be matched in the other. The two return lists share one builder and the
 * two statements another, their directions told apart mainly by the ledger kinds they bind.
 */
#include "reports/ledgerlists.h"

#include "core/datamodule.h"
#include "core/kept/docfigures.h"
#include "core/loginstate.h"
#include "core/reportvars.h"
#include "coreui/liststatements.h"

namespace {

using C = DocColumn;

// Captions are Chinese and go through UTF-8; field names are plain ASCII. A column made here gets
// no kind or footer of its own, so money, quantity and summed columns are written out in full
// instead.
C text(const char* caption, const char* field, int width = 80)
{
    return {QString::fromUtf8(caption), QString::fromLatin1(field), width};
}

// The ledger line columns every list of this family opens with: document,
// date (its caption the window's), party, goods, price, quantity, amount.
QList<C> headColumns(const char* dateCaption)
{
    // The label "记录数：" sits on the document number column and the count itself on the date column
    // beside it, so the two read as one footer and should stay neighbours.
    return {{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 130, C::Text, C::NoFooter, QStringLiteral("记录数：")},
            {QString::fromUtf8(dateCaption), QStringLiteral("gl_kdrq"), 100, C::Text, C::Count},
            text("相关单位", "ghs_name", 110),
            text("商品编号", "g_sn", 90),
            text("商品名称", "g_name", 110)};
}

QList<C> valueColumns()
{
    // The two summed fields are the ones useKeptTotals names in totalsFields; keep both places in
    // step.
    return {{QStringLiteral("单价"), QStringLiteral("gl_dj"), 70, C::Money},
            {QStringLiteral("数量"), QStringLiteral("gl_sl"), 70, C::Qty, C::Sum},
            {QStringLiteral("总金额"), QStringLiteral("gl_zje"), 90, C::Money, C::Sum}};
}

C colour() { return {QStringLiteral("颜色"), QStringLiteral("color_name"), 60, C::Colour}; }
C remark() { return {QStringLiteral("备注"), QStringLiteral("t_ph"), 80, C::Remark}; }

// The party part of the receipt and return lists: a department picks its
// own kind (:dflag), a supplier or customer the other (:pflag), none both.
QString partyPart(const StatFilter& f)
{
    // The brackets matter: "and" binds tighter than "or", so without them every row of the :dflag
    // kind would list, whatever its date or goods.
    if (!f.hasParty())
        return QStringLiteral(" and (a.gl_flag=:pflag or a.gl_flag=:dflag) ");
    // Departments, suppliers and customers are all matched on the one ghs_sn column, so the kind
    // has to be tested along with the code. Each branch ends in a space because returnStats
    // appends "order by" directly after it.
    return f.department() ? QStringLiteral(" and a.gl_flag=:dflag and a.ghs_sn=:party ")
                          : QStringLiteral(" and a.gl_flag=:pflag and a.ghs_sn=:party ");
}

// The footer of a list from the ledger's kept document figures, when its
// filters are all among their keys: no goods class or goods words (those
// need the goods rows: the list's own statement adds up then). where: the
// list's conditions on the rows' period, kinds, number, party, warehouse
// and handler over a (and b, the warehouse).
std::function<QString(const StatFilter&)> keptTotals(const std::function<QString(const StatFilter&)>& where,
                                                     docfigures::Goods goods = docfigures::Goods::Listed)
{
    // Both values are captured by copy, since the function returned here outlives this call. The
    // filter and docfigures::kept() are looked at each time it runs, not when the view is
    // described.
    return [where, goods](const StatFilter& f) {
        // The empty string is the signal to fall back to the list's own statement. A key such as
        // "AB" or a chosen class ends here, before where(f) is called, so the where functions
        // below need no goods or class condition.
        if (!f.classCode.isEmpty() || !f.key.isEmpty() || !docfigures::kept())
            return QString();
        // These conditions repeat what the statements in returnStats and statement() ask of the
        // rows: a document number that is not empty, both ends of the period included, and the
        // warehouse restriction on b. If they drifted apart, the footer would no longer add up the
        // rows shown.
        return docfigures::totalsSql(QStringLiteral(" and a.gl_djh<>'' and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2") +
                                         StatFilter::restriction(QStringLiteral("b")) + where(f),
                                     {QStringLiteral("gl_sl"), QStringLiteral("gl_zje")}, goods);
    };
}

// Call this before the view goes into d.views, which takes a copy; a later change to v would not
// reach the description.
void useKeptTotals(StatView& v, const std::function<QString(const StatFilter&)>& where,
                   docfigures::Goods goods = docfigures::Goods::Listed)
{
    // The fields are named in the same order here as in the call to docfigures::totalsSql.
    v.totalsSql = keptTotals(where, goods);
    v.totalsFields = {QStringLiteral("gl_sl"), QStringLiteral("gl_zje")};
    v.totalsCount = docfigures::rowsField();
}

// The ledger kinds a list binds by name (:pflag, :dflag ...): {"pflag", "cj"}.
std::function<QVariantMap()> kindValues(const QVariantMap& flags)
{
    // The map is captured by copy, so the temporaries passed in by the callers may go.
    return [flags] { return flags; };
}

}  // namespace

// ------------------------------------------------------------ 入库统计表

StatDesc TF_Rktj::desc()
{
    StatDesc d;
    d.caption = QStringLiteral("入库统计表");
    d.party = StatDesc::Supplier;
    d.partyLabel = QStringLiteral("供货商/部门：");
    d.classPicker = true;
    d.money = StatDesc::CostRight;
    StatView v;
    // The issue, return and statement lists below use this same member, so a change to it reaches
    // all of them.
    v.list = &F_DataModule->Q_Rktj;
    v.report = QStringLiteral("rktjb");
    // The class condition is part of the text even with no class chosen, so :cls needs a value
    // each time; statement() below leaves it out instead. The key is tried against code, name,
    // specification, g_jm and both remark fields.
    v.sql = [](const StatFilter& f) {
        return liststatements::bound(liststatements::receiptStatisticsSql(
            QStringLiteral(" and c.gc_sn like :cls and (a.g_sn like :key or a.g_name like :key or a.gg_name like :key "
                           "or a.g_jm like :key or a.gl_note like :key or a.t_ph like :key)") +
            partyPart(f)));
    };
    // Only the party needs repeating: period and warehouse restriction are added by keptTotals,
    // and a filter with a class or key never gets this far.
    useKeptTotals(v, [](const StatFilter& f) { return partyPart(f); });
    // These fill the names partyPart uses. With a department picked the list narrows to
    // gl_flag='sc' and its code, with a supplier to 'cj', with neither to both kinds.
    d.values = kindValues({{QStringLiteral("pflag"), QStringLiteral("cj")}, {QStringLiteral("dflag"), QStringLiteral("sc")}});
    v.columns = headColumns("入库日期") + valueColumns();
    v.columns << text("单位", "dw_name", 50) << text("规格型号", "gg_name", 80) << colour()
              << text("商品类别", "gc_name", 80) << text("仓库名称", "ck_name", 80) << remark()
              << text("单据备注", "gl_note", 80) << text("商品备注", "g_bz", 80);
    d.views = {v};
    d.kinds = {{QStringLiteral("所有单据(&X)"), {}},
               {QStringLiteral("采购入库单(&Y)"), QStringLiteral("cj")},
               {QStringLiteral("生产入库单(&Z)"), QStringLiteral("sc")}};
    d.documents = {{QStringLiteral("CJ"), QStringLiteral("CJ"), &cgjhTemplate, {}, QStringLiteral("cgjh"),
                    QStringLiteral("cgjh")},
                   {QStringLiteral("SC"), QStringLiteral("SC"), &scrkTemplate, {}, QStringLiteral("SC"), {}}};
    return d;
}

// desc() runs before the base class is constructed, so it must not depend on the window's state.
// The same holds for the other constructors here.
TF_Rktj::TF_Rktj(QWidget* parent) : TF_StatWindow(desc(), parent) {}

// ------------------------------------------------------------ 出库统计表

namespace {
// What the window narrows both members of the issue statistics by.
QString issueNarrowing(const StatFilter& f)
{
    // The text goes into both members, so it may only use aliases that each of them has, here a
    // and c.
    QString s = QStringLiteral(" and c.gc_sn like :cls and (a.g_sn like :key or a.g_name like :key or a.g_jm like :key "
                               "or a.gl_note like :key or a.t_ph like :key or a.gg_name like :key)");
    if (!f.handler.isEmpty())
        s += QStringLiteral(" and a.u_name like :user");
    // The kind is not tested here, unlike in partyPart: the two flags passed to issueStatisticsSql
    // follow from the same party choice.
    if (f.hasParty())
        s += QStringLiteral(" and a.ghs_sn=:party");
    return s;
}
}  // namespace

StatDesc TF_Cktj::desc()
{
    StatDesc d;
    d.caption = QStringLiteral("出库统计表");
    d.party = StatDesc::Customer;
    d.partyLabel = QStringLiteral("客户/部门：");
    d.classPicker = true;
    d.handler = true;
    d.money = StatDesc::Both;
    StatView v;
    v.list = &F_DataModule->Q_Rktj;
    v.report = QStringLiteral("cktjb");
    // The two flags are the expressions the totals below call sales and requisitions. No party
    // gives true and true, a customer true and false, a department false and true.
    v.sql = [](const StatFilter& f) {
        return liststatements::bound(liststatements::issueStatisticsSql(
            issueNarrowing(f), !f.hasParty() || !f.department(), !f.hasParty() || f.department()));
    };
    // a sale lists when its customer does
    useKeptTotals(v, [](const StatFilter& f) {
        // At least one of the two is true for any filter, so the last branch below can only mean
        // requisitions alone.
        const bool sales = !f.hasParty() || !f.department(), requisitions = !f.hasParty() || f.department();
        // The kinds are written out as literals because this description sets no d.values, which
        // is where the other lists get :pflag and :dflag.
        QString s = sales && requisitions ? QStringLiteral(" and a.gl_flag in ('xs','ly')")
                    : sales               ? QStringLiteral(" and a.gl_flag='xs'")
                                          : QStringLiteral(" and a.gl_flag='ly'");
        // A sale whose ghs_sn has no row in jxc_khxx is left out of the totals. Requisitions pass
        // by their kind, since their party is a department and not looked up there; with
        // requisitions alone the test is not needed.
        if (sales)
            s += QStringLiteral(" and (a.gl_flag='ly' or exists (select 1 from jxc_khxx e where e.kh_sn=a.ghs_sn))");
        // keptTotals lets a filter with a handler through, so the condition has to be repeated
        // here, or the footer would count everybody's documents.
        if (!f.handler.isEmpty())
            s += QStringLiteral(" and a.u_name like :user");
        if (f.hasParty())
            s += QStringLiteral(" and a.ghs_sn=:party");
        return s;
    });
    v.columns = headColumns("出库日期") + valueColumns();
    v.columns << text("单位", "dw_name", 50) << text("规格型号", "gg_name", 80) << colour()
              << text("商品类别", "gc_name", 80) << text("经办人", "u_name", 60) << text("仓库名称", "ck_name", 80)
              << text("产品产地", "g_sccs", 80) << text("客户地址", "kh_address", 90)
              << text("所属地区", "z_name", 60) << remark() << text("单据备注", "gl_note", 80);
    d.views = {v};
    d.kinds = {{QStringLiteral("所有单据(&X)"), {}},
               {QStringLiteral("销售出库单(&Y)"), QStringLiteral("xs")},
               {QStringLiteral("部门领用单(&Z)"), QStringLiteral("ly")}};
    d.documents = {{QStringLiteral("XS"), QStringLiteral("XS"), &spxsTemplate, {}, QStringLiteral("spxs"),
                    QStringLiteral("spxs")},
                   {QStringLiteral("LY"), QStringLiteral("LY"), &bmlyTemplate, {}, QStringLiteral("LY"), {}}};
    return d;
}

TF_Cktj::TF_Cktj(QWidget* parent) : TF_StatWindow(desc(), parent) {}

// ------------------------------------------------------- 退货/退库统计表

namespace {
// Builds what both return lists have in common. The caller still has to set the report name of
// views[0], the kinds and the documents.
StatDesc returnStats(const char* caption, const char* dateCaption, StatDesc::Party party, const char* partyFlag,
                     const char* deptFlag)
{
    StatDesc d;
    d.caption = QString::fromUtf8(caption);
    d.party = party;
    d.partyLabel = party == StatDesc::Supplier ? QStringLiteral("供货商/部门：") : QStringLiteral("客户/部门：");
    d.keyLabel = QStringLiteral("商品名称或编码：");
    d.money = party == StatDesc::Supplier ? StatDesc::CostRight : StatDesc::Both;
    StatView v;
    v.list = &F_DataModule->Q_Rktj;
    d.values = kindValues({{QStringLiteral("pflag"), QString::fromLatin1(partyFlag)},
                           {QStringLiteral("dflag"), QString::fromLatin1(deptFlag)}});
    // The flags stay as bound names, so one text serves both directions: 'ct' and 'st' for returns
    // to suppliers, 'xt' and 'lt' for returns from customers. The newest day comes first, and
    // within a day the rows run by ascending id.
    v.sql = [](const StatFilter& f) {
        return QStringLiteral("select a.* from jxc_goodslist a,jxc_ckxx b where a.ck_sn=b.ck_sn and a.gl_djh<>'' "
                              "and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 and (a.g_sn like :key or a.g_name like :key "
                              "or a.g_jm like :key or a.gg_name like :key) ") +
               StatFilter::restriction(QStringLiteral("b")) +
               partyPart(f) +
               QStringLiteral("order by a.gl_kdrq desc,a.id");
    };
    // This list joins only the warehouse table, not the goods and class tables as statement()
    // does, and it asks for docfigures::Goods::Named where the others keep the default.
    useKeptTotals(v, [](const StatFilter& f) { return partyPart(f); }, docfigures::Goods::Named);
    v.columns = headColumns(dateCaption) + valueColumns();
    v.columns << text("单位", "dw_name", 50) << text("规格型号", "gg_name", 80) << colour()
              << text("仓库名称", "ck_name", 80) << remark() << text("单据备注", "gl_note", 80);
    d.views = {v};
    return d;
}
}  // namespace

StatDesc TF_Rkthtj::desc()
{
    StatDesc d = returnStats("退货统计表", "退货日期", StatDesc::Supplier, "ct", "st");
    // Indexing is sound because returnStats always puts exactly one view in the list.
    d.views[0].report = QStringLiteral("thtjb");
    d.kinds = {{QStringLiteral("所有单据(&X)"), {}},
               {QStringLiteral("采购退单(&Y)"), QStringLiteral("ct")},
               {QStringLiteral("次品返工单(&Z)"), QStringLiteral("st")}};
    d.documents = {{QStringLiteral("CT"), QStringLiteral("CT"), &cgthTemplate, {}, QStringLiteral("cgth"), {}},
                   {QStringLiteral("ST"), QStringLiteral("SC"), &sctkTemplate, {}, QStringLiteral("SC"), {}}};
    return d;
}

TF_Rkthtj::TF_Rkthtj(QWidget* parent) : TF_StatWindow(desc(), parent) {}

StatDesc TF_Cktktj::desc()
{
    StatDesc d = returnStats("退库统计表", "退库日期", StatDesc::Customer, "xt", "lt");
    d.views[0].report = QStringLiteral("tktjb");
    d.kinds = {{QStringLiteral("所有单据(&X)"), {}},
               {QStringLiteral("顾客退货单(&Y)"), QStringLiteral("xt")},
               {QStringLiteral("部门退回单(&Z)"), QStringLiteral("lt")}};
    d.documents = {{QStringLiteral("XT"), QStringLiteral("XT"), &xsthTemplate, {}, QStringLiteral("xsth"), {}},
                   {QStringLiteral("LT"), QStringLiteral("LY"), &bmthTemplate, {}, QStringLiteral("LY"), {}}};
    return d;
}

TF_Cktktj::TF_Cktktj(QWidget* parent) : TF_StatWindow(desc(), parent) {}

// ------------------------------------------------------------- 对帐单

namespace {
// The kinds of a statement: its party kinds (:pflag, :pback) and
// department kinds (:dflag, :dback), those of the party chosen.
QString statementKinds(const StatFilter& f)
{
    // Bare "or" fragments: whoever uses them must add the brackets, as both returns below do.
    const QString party = QStringLiteral("a.gl_flag=:pflag or a.gl_flag=:pback"),
                  dept = QStringLiteral("a.gl_flag=:dflag or a.gl_flag=:dback");
    if (!f.hasParty())
        return QStringLiteral(" and (%1 or %2) ").arg(party, dept);
    // A chosen party keeps both directions of its own side. For a supplier on the receiving
    // statement that is 'cj' and 'ct' with its code; for a department, 'sc' and 'st'.
    return QStringLiteral(" and (%1) and a.ghs_sn=:party ").arg(f.department() ? dept : party);
}

// A statement: both directions with the parties of one side.
StatDesc statement(bool receiving)
{
    // The direction decides captions, parties, bound kinds and column order, while the SQL text is
    // the same for both.
    StatDesc d;
    d.caption = receiving ? QStringLiteral("收货对帐单") : QStringLiteral("发货对帐单");
    d.party = receiving ? StatDesc::Supplier : StatDesc::Customer;
    d.partyLabel = receiving ? QStringLiteral("供货商/部门：") : QStringLiteral("客户/部门：");
    d.classPicker = true;
    d.classInitial.clear();
    d.keyLabel = QStringLiteral("商品名称或编码：");
    d.warehouse = true;
    d.money = receiving ? StatDesc::CostRight : StatDesc::Both;
    d.kindLike = true;
    StatView v;
    v.list = &F_DataModule->Q_Rktj;
    v.report = receiving ? QStringLiteral("shdzd") : QStringLiteral("fhdzd");
    // party kinds (:pflag, :pback) and department kinds (:dflag, :dback)
    d.values = kindValues(receiving ? QVariantMap{{QStringLiteral("pflag"), QStringLiteral("cj")},
                                                  {QStringLiteral("pback"), QStringLiteral("ct")},
                                                  {QStringLiteral("dflag"), QStringLiteral("sc")},
                                                  {QStringLiteral("dback"), QStringLiteral("st")}}
                                    : QVariantMap{{QStringLiteral("pflag"), QStringLiteral("xs")},
                                                  {QStringLiteral("pback"), QStringLiteral("xt")},
                                                  {QStringLiteral("dflag"), QStringLiteral("ly")},
                                                  {QStringLiteral("dback"), QStringLiteral("lt")}});
    v.sql = [](const StatFilter& f) {
        // The joins are inner, so a ledger row lists only if its warehouse, goods and goods class
        // rows all exist.
        QString s = QStringLiteral("select a.*,d.gc_name from jxc_goodslist a,jxc_ckxx b,jxc_goods c,"
                                   "jxc_goodsclass d where a.ck_sn=b.ck_sn and a.gl_djh<>'' and a.g_sn=c.g_sn and "
                                   "c.gc_sn=d.gc_sn and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2 ");
        // Added only with a class chosen. The same empty classCode is what allows the footer to
        // come from the kept figures.
        if (!f.classCode.isEmpty())
            s += QStringLiteral(" and c.gc_sn like :cls ");
        s += StatFilter::restriction(QStringLiteral("b"));
        // The false condition gives an empty list from a statement that is still valid. It is
        // tested first, so it wins over a warehouse code; with neither set, only the restriction
        // above applies.
        if (f.noWarehouse)
            s += QStringLiteral(" and 1=0 ");
        else if (!f.warehouse.isEmpty())
            s += QStringLiteral(" and a.ck_sn=:ck ");
        s += QStringLiteral(" and (a.g_sn like :key or a.g_name like :key or a.g_jm like :key) ");
        return s + statementKinds(f) + QStringLiteral("order by a.gl_kdrq desc,a.id");
    };
    // The warehouse is not among the filters keptTotals turns away, so its conditions are repeated
    // from the list, including the one that matches nothing. Otherwise an empty list could show a
    // footer with figures.
    useKeptTotals(v, [](const StatFilter& f) {
        QString s;
        if (f.noWarehouse)
            s += QStringLiteral(" and 1=0 ");
        else if (!f.warehouse.isEmpty())
            s += QStringLiteral(" and a.ck_sn=:ck ");
        return s + statementKinds(f);
    });
    v.columns = headColumns(receiving ? "开单日期" : "出库日期");
    // Unit and specification come before price and quantity on the receiving statement and after
    // them on the issuing one.
    const QList<C> goods{text("单位", "dw_name", 50), text("规格型号", "gg_name", 80)};
    v.columns << text(receiving ? "商品类别" : "类别名称", "gc_name", 80);
    if (receiving)
        v.columns << goods << valueColumns();
    else
        v.columns << valueColumns() << goods;
    v.columns << colour() << text("仓库名称", "ck_name", 80) << remark();
    if (!receiving)
        v.columns << text("单据备注", "gl_note", 80);
    d.views = {v};
    return d;
}
}  // namespace

StatDesc TF_Shdzd::desc()
{
    // The flags in the kinds are the four that statement(true) binds; a kind outside them would
    // find no rows.
    StatDesc d = statement(true);
    d.kinds = {{QStringLiteral("所有单据(&V)"), {}},
               {QStringLiteral("采购入库单(&W)"), QStringLiteral("cj")},
               {QStringLiteral("采购退货单(&X)"), QStringLiteral("ct")},
               {QStringLiteral("生产入库单(&Y)"), QStringLiteral("sc")},
               {QStringLiteral("次品返工单(&Z)"), QStringLiteral("st")}};
    // The SC and ST entries name a .fr3 file and leave the template pointer null, while CJ and CT
    // do the reverse.
    d.documents = {{QStringLiteral("CJ"), QStringLiteral("CJ"), &cgjhTemplate, {}, QStringLiteral("cgjh"),
                    QStringLiteral("cgjh")},
                   {QStringLiteral("SC"), QStringLiteral("SC"), nullptr, QStringLiteral("scrkd.fr3"), QStringLiteral("SC"), {}},
                   {QStringLiteral("CT"), QStringLiteral("CT"), &cgthTemplate, {}, QStringLiteral("cgth"), {}},
                   {QStringLiteral("ST"), QStringLiteral("SC"), nullptr, QStringLiteral("sctkd.fr3"), QStringLiteral("SC"), {}}};
    return d;
}

TF_Shdzd::TF_Shdzd(QWidget* parent) : TF_StatWindow(desc(), parent) {}

StatDesc TF_Fhdzd::desc()
{
    StatDesc d = statement(false);
    d.kinds = {{QStringLiteral("所有单据(&V)"), {}},
               {QStringLiteral("销售出库单(&W)"), QStringLiteral("xs")},
               {QStringLiteral("顾客退货单(&X)"), QStringLiteral("xt")},
               {QStringLiteral("部门领用单(&Y)"), QStringLiteral("ly")},
               {QStringLiteral("部门退回单(&Z)"), QStringLiteral("lt")}};
    d.documents = {{QStringLiteral("XS"), QStringLiteral("XS"), &spxsTemplate, {}, QStringLiteral("spxs"),
                    QStringLiteral("spxs")},
                   {QStringLiteral("LY"), QStringLiteral("LY"), nullptr, QStringLiteral("bmlyd.fr3"), QStringLiteral("LY"), {}},
                   {QStringLiteral("XT"), QStringLiteral("XT"), &xsthTemplate, {}, QStringLiteral("xsth"), {}},
                   {QStringLiteral("LT"), QStringLiteral("LY"), nullptr, QStringLiteral("bmthd.fr3"), QStringLiteral("LY"), {}}};
    // Sets the report's title variable when printing; of the descriptions here only this one does
    // so.
    d.printVariables = [](StatPanel&, report::Report& r) {
        r.setVariable(QStringLiteral("title"), reportText(QStringLiteral("发货对帐单")));
    };
    return d;
}

TF_Fhdzd::TF_Fhdzd(QWidget* parent) : TF_StatWindow(desc(), parent) {}
