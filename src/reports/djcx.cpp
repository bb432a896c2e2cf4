#include "reports/djcx.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/formats.h"
#include "platform/ui/datagrid.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <optional>

namespace {

using C = DocColumn;

// One kind of document in the list: its head table and columns, party and
// the condition that makes it approved.
struct Member {
    const char* kind;
    const char* table;
    const char* date;
    const char* due;
    const char* paid;
    const char* note;
    const char* partyTable;   // nullptr: no party
    const char* partyName;
    const char* partyJoin;
    const char* warehouseJoin;
    const char* condition;
    int order;
    bool restricted;
};

const Member kMembers[] = {
    {"采购进货单", "jxc_jhd", "j_jhrq", "j_yfje", "j_sfje", "j_note", "jxc_ghsxx", "ghs_name", "a.ghs_sn=b.ghs_sn",
     "a.ck_sn=d.ck_sn", "a.j_status=1", 1, true},
    {"采购退货单", "jxc_thd", "th_thrq", "th_yfje", "th_sfje", "th_note", "jxc_ghsxx", "ghs_name",
     "a.ghs_sn=b.ghs_sn", "a.ck_sn=d.ck_sn", "a.th_status=1", 2, true},
    {"商品销售单", "jxc_lsxsd", "ls_xsrq", "ls_yfje", "ls_sfje", "ls_note", "jxc_khxx", "kh_name", "a.kh_sn=b.kh_sn",
     "a.ck_sn=d.ck_sn", "a.ls_status=1", 4, true},
    {"顾客退货单", "jxc_xsthd", "th_xsrq", "th_yfje", "th_sfje", "th_note", "jxc_khxx", "kh_name", "a.kh_sn=b.kh_sn",
     "a.ck_sn=d.ck_sn", "a.th_status=1", 5, true},
    {"库存调拨单", "jxc_kcdbd", "db_dbrq", nullptr, nullptr, "db_note", nullptr, nullptr, nullptr, "a.ck_out=d.ck_sn",
     "a.db_status=1", 7, true},
    {"商品报损单", "jxc_bsd", "bs_bsrq", nullptr, nullptr, "bs_note", nullptr, nullptr, nullptr, "a.ck_sn=d.ck_sn",
     "a.bs_status=1", 8, true},
    {"商品报溢单", "jxc_byd", "by_byrq", nullptr, nullptr, "by_note", nullptr, nullptr, nullptr, "a.ck_sn=d.ck_sn",
     "a.by_status=1", 9, true},
    {"生产入库单", "jxc_scrkd", "sc_rq", nullptr, nullptr, "sc_note", "jxc_dept", "de_name", "a.de_sn=b.de_sn",
     "a.ck_sn=d.ck_sn", "a.sc_flag=1 and a.sc_status=1", 14, false},
    {"生产退库单", "jxc_scrkd", "sc_rq", nullptr, nullptr, "sc_note", "jxc_dept", "de_name", "a.de_sn=b.de_sn",
     "a.ck_sn=d.ck_sn", "a.sc_flag=-1 and a.sc_status=1", 14, false},
    {"部门领用单", "jxc_bmlyd", "ly_rq", nullptr, nullptr, "ly_note", "jxc_dept", "de_name", "a.de_sn=b.de_sn",
     "a.ck_sn=d.ck_sn", "left(a.gl_djh,2)='LY' and a.ly_status=1", 15, false},
    {"部门报废单", "jxc_bmlyd", "ly_rq", nullptr, nullptr, "ly_note", "jxc_dept", "de_name", "a.de_sn=b.de_sn",
     "a.ck_sn=d.ck_sn", "left(a.gl_djh,2)='LF' and a.ly_status=1", 15, false},
    {"部门退回单", "jxc_bmlyd", "ly_rq", nullptr, nullptr, "ly_note", "jxc_dept", "de_name", "a.de_sn=b.de_sn",
     "a.ck_sn=d.ck_sn", "left(a.gl_djh,2)='LT' and a.ly_status=1", 15, false},
};

// The parameter that binds the name of the i-th member's kind.
QString kindParam(int i) { return QStringLiteral("kind%1").arg(i); }

// Where a member's party, handler and warehouse come from (alias a the
// head): "from <table> <alias> where <code>=<key>...".
struct Lookup {
    QString table, alias, code, key, extra;
    QString from() const { return QStringLiteral("from %1 %2 where %3=%4%5").arg(table, alias, code, key, extra); }
    // the head's code among the table's: a count probes one list of the
    // codes per head instead of running a subquery per head; the plus keeps
    // SQLite on the heads' date index (or their table) rather than walking
    // an index led by the code (the sales' salesman index) and reading
    // every head from the table at random
    QString found() const
    {
        return QStringLiteral("+%1 in (select %2 from %3 %4 where 1=1%5)").arg(code, key, table, alias, extra);
    }
};

Lookup lookup(const QString& table, const QString& alias, const QString& join, const QString& extra = {})
{
    const QStringList sides = join.split(QLatin1Char('='));
    return {table, alias, sides.value(0), sides.value(1), extra};
}

struct Lookups {
    std::optional<Lookup> party;
    Lookup warehouse, handler;
    explicit Lookups(const Member& m)
        : warehouse(lookup(QStringLiteral("jxc_ckxx"), QStringLiteral("d"), QLatin1String(m.warehouseJoin),
                           m.restricted ? StatFilter::restriction(QStringLiteral("d")) : QString())),
          handler(lookup(QStringLiteral("jxc_user"), QStringLiteral("c"), QStringLiteral("a.u_sn=c.u_sn")))
    {
        if (m.partyTable)
            party = lookup(QLatin1String(m.partyTable), QStringLiteral("b"), QLatin1String(m.partyJoin));
    }
};

// A kind's approved heads of the period the list takes: "from ... where
// ...". counted: for the footer's count, which reads no row's names.
QString memberRows(const Member& m, const StatFilter& f, bool counted = false)
{
    const Lookups l(m);
    QString s = QStringLiteral("from %1 a where %2 and a.%3>=:d1 and a.%3<=:d2 ")
                    .arg(QLatin1String(m.table), QLatin1String(m.condition), QLatin1String(m.date));
    if (!f.key.isEmpty())
        s += QStringLiteral(" and (a.gl_djh like :key or a.%1 like :key) ").arg(QLatin1String(m.note));
    QList<Lookup> found{l.handler, l.warehouse};
    if (l.party)
        found << *l.party;
    for (const Lookup& x : found)
        s += QStringLiteral(" and ") + (counted ? x.found() : QStringLiteral("exists (select 1 %1)").arg(x.from()));
    return s;
}

// One kind's approved documents of the period in their date order, read
// down the heads' date index where there is one, in its own order (the
// date, the number, the head's id) or turned round. Each head looks up its
// party, handler and warehouse by itself, so a code entered twice (a
// handler) does not repeat it and nothing sorts the period's heads again.
QString member(const Member& m, int i, const StatFilter& f, bool reversed)
{
    const QString L = QStringLiteral("a.");
    const Lookups l(m);
    const QString s = QStringLiteral("select a.id as id,a.gl_djh as djh,a.%1 as rq,%2 as yfje,%3 as sfje,:%4 as zflx,"
                                     "a.%5 as dnote,a.a_name,%6 as ghskh,(select c.u_name %7 limit 1) as u_name,"
                                     "(select d.ck_name %8 limit 1) as ck_name,%9 as dsort ")
                          .arg(QLatin1String(m.date), m.due ? L + QLatin1String(m.due) : QStringLiteral("0"),
                               m.paid ? L + QLatin1String(m.paid) : QStringLiteral("0"), kindParam(i),
                               QLatin1String(m.note),
                               l.party ? QStringLiteral("(select b.%1 %2 limit 1)")
                                             .arg(QLatin1String(m.partyName), l.party->from())
                                       : QStringLiteral("'---------'"),
                               l.handler.from(), l.warehouse.from(), QString::number(m.order)) +
                      memberRows(m, f);
    // the limit keeps the member's order where the members follow each other
    return QStringLiteral("select * from (%1 order by %2 limit -1)")
        .arg(s, reversed ? QStringLiteral("rq desc,djh desc,id desc") : QStringLiteral("rq,djh,id"));
}

// The kinds in their order, one after the other (turned round: the last
// kind first, each from its end).
QString members(const StatFilter& f, bool reversed)
{
    QStringList out;
    for (int i = 0; i < int(std::size(kMembers)); ++i)
        out << member(kMembers[i], i, f, reversed);
    if (reversed)
        std::reverse(out.begin(), out.end());
    return out.join(QStringLiteral(" union all "));
}

// The line table and quantity of a document by its prefix.
bool lineTable(const QString& prefix, QString* table, QString* qty)
{
    static const QMap<QString, QPair<QString, QString>> map{
        {"CJ", {"jxc_jhsp", "jh_sl"}},     {"CT", {"jxc_thsp", "th_sl"}},   {"XS", {"jxc_lsxssp", "ls_sl"}},
        {"XT", {"jxc_xsthsp", "th_sl"}},   {"DB", {"jxc_dbsp", "db_sl"}},   {"BS", {"jxc_bssp", "bs_sl"}},
        {"BY", {"jxc_bysp", "by_sl"}},     {"SC", {"jxc_scrksp", "sc_sl"}}, {"ST", {"jxc_scrksp", "sc_sl"}},
        {"LY", {"jxc_bmlysp", "ly_sl"}},   {"LT", {"jxc_bmlysp", "ly_sl"}}};
    const auto it = map.find(prefix);
    if (it == map.end())
        return false;
    *table = it->first;
    *qty = it->second;
    return true;
}

}  // namespace

StatDesc TF_Djcx::desc()
{
    StatDesc d;
    d.caption = QStringLiteral("单据查询");
    d.periodLabel = QStringLiteral("查询日期：");
    d.keyLabel = QStringLiteral("输入单据号或备注信息进行查询：");
    d.money = StatDesc::Both;
    d.exportButton = false;
    d.printButton = false;
    StatView v;
    v.list = &F_DataModule->Q_Djcx1;
    v.numberField = QStringLiteral("djh");
    // The kinds in their order, one after the other, each read down its
    // heads' date index where it has one: the first screenful needs its
    // first documents only, where an order on the whole (by the kinds'
    // constant dsort) made SQLite read and sort every document of the
    // period first. Kinds never share a row. The list has no final order
    // of its own, so its last page is read from the same members turned
    // round.
    v.sql = [](const StatFilter& f) { return members(f, false); };
    v.reversedSql = [](const StatFilter& f) { return members(f, true); };
    // the footer counts each kind's heads alone: no order, no names looked up
    v.totalsSql = [](const StatFilter& f) {
        QStringList counts;
        for (const Member& m : kMembers)
            counts << QStringLiteral("select count(*) as df_rows ") + memberRows(m, f, true);
        return counts.join(QStringLiteral(" union all "));
    };
    v.totalsCount = QStringLiteral("df_rows");
    v.columns = {{QStringLiteral("单据号"), QStringLiteral("djh"), 120, C::Text, C::NoFooter, QStringLiteral("单据合计：")},
                 {QStringLiteral("开单日期"), QStringLiteral("rq"), 90, C::Text, C::Count},
                 {QStringLiteral("单据类型"), QStringLiteral("zflx"), 90},
                 {QStringLiteral("供货商/客户"), QStringLiteral("ghskh"), 140},
                 {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 90},
                 {QStringLiteral("应付金额"), QStringLiteral("yfje"), 90, C::Money},
                 {QStringLiteral("实付金额"), QStringLiteral("sfje"), 90, C::Money},
                 {QStringLiteral("经办人"), QStringLiteral("u_name"), 70},
                 {QStringLiteral("备注"), QStringLiteral("dnote"), 140}};
    d.views = {v};
    d.values = [] {
        QVariantMap kinds;
        for (int i = 0; i < int(std::size(kMembers)); ++i)
            kinds.insert(kindParam(i), QString::fromUtf8(kMembers[i].kind));
        return kinds;
    };
    const auto doc = [](const char* prefix, const char* lines, const QString* tpl, const char* fixed,
                        const char* withoutCost, const char* vars) {
        StatDocument x;
        x.prefix = QLatin1String(prefix);
        x.linesKind = QLatin1String(lines);
        x.templateName = tpl;
        x.fixedTemplate = QLatin1String(fixed);
        x.withoutCost = QLatin1String(withoutCost);
        x.variablesKind = QLatin1String(vars);
        return x;
    };
    d.documents = {doc("XS", "XS", &spxsTemplate, "", "", "spxs"),      doc("XT", "XT", &xsthTemplate, "", "", "xsth"),
                   doc("CJ", "CJ", &cgjhTemplate, "", "", "cgjh"),      doc("CT", "CT", nullptr, "cgth.fr3", "cgth2.fr3", "cgth"),
                   doc("DB", "DB", &kcdbTemplate, "", "", "kcdb"),      doc("BS", "BS", nullptr, "bsby.fr3", "bsby2.fr3", "spbs"),
                   doc("BY", "BY", nullptr, "bsby.fr3", "bsby2.fr3", "spby"),
                   doc("SC", "SC", nullptr, "scrkd.fr3", "scrkd2.fr3", "SC"),
                   doc("ST", "SC", nullptr, "sctkd.fr3", "sctkd2.fr3", "SC"),
                   doc("LY", "LY", nullptr, "bmlyd.fr3", "bmlyd2.fr3", "LY"),
                   doc("LT", "LY", nullptr, "bmthd.fr3", "bmthd2.fr3", "LY")};
    return d;
}

TF_Djcx::TF_Djcx(QWidget* parent) : TF_StatWindow(desc(), parent)
{
    auto* note = new QLabel(QStringLiteral("说明：单据查询可以查询系统中的所有有关库存操作的单据，包括：\n"
                                           "采购进货单、采购退货单、销售单、销售退货单、库存调拨单、部门领用单、生产入库单等。"));
    static_cast<QVBoxLayout*>(panel->layout())->insertWidget(0, note);
    xxnr = new QLabel(QStringLiteral("单据的详细内容："));
    xxnr->setObjectName(QStringLiteral("xxnr"));
    cxGrid2 = new DataGrid;
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->setAutoWidth(true);
    const QList<DocColumn> lines{{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 90},
                                 {QStringLiteral("商品名称"), QStringLiteral("g_name"), 160},
                                 {QStringLiteral("单位"), QStringLiteral("dw_name"), 50},
                                 {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 90},
                                 {QStringLiteral("颜色"), QStringLiteral("color_name"), 60},
                                 {QStringLiteral("数量"), QStringLiteral("sl"), 70, DocColumn::Qty, DocColumn::Sum}};
    addColumns(cxGrid2, lines);
    cxGrid2->setDataset(&F_DataModule->Q_Djcx2);
    applyColumnFormats(cxGrid2, lines);
    auto* v = static_cast<QVBoxLayout*>(panel->layout());
    v->addWidget(xxnr);
    v->addWidget(cxGrid2, 1);
    connect(&F_DataModule->Q_Djcx2, &db::Dataset::changed, this, [this] {
        if (F_DataModule->Q_Djcx2.active())
            cxGrid2->setFooterText(QStringLiteral("g_sn"),
                                   QStringLiteral("记录数：%1").arg(F_DataModule->Q_Djcx2.recordCount()));
    });
    // the lines follow the current document
    auto busy = std::make_shared<bool>(false);
    connect(&F_DataModule->Q_Djcx1, &db::Dataset::changed, this, [this, busy] {
        if (*busy)
            return;
        *busy = true;
        setDjDetail();
        *busy = false;
    });
    connect(panel, &StatPanel::queried, this, [this] { setDjDetail(); });
    connect(this, &QDialog::finished, this, [] {
        F_DataModule->Q_Djcx1.close();
        F_DataModule->Q_Djcx2.close();
    });
}

void TF_Djcx::setDjDetail()
{
    db::Dataset& h = F_DataModule->Q_Djcx1;
    db::Dataset& l = F_DataModule->Q_Djcx2;
    // no document yet while the list's first page is on its way
    if (!h.active() || h.firstPageAhead() || h.isEmpty()) {
        l.close();
        xxnr->clear();
        return;
    }
    const QString number = h.fieldByName(QStringLiteral("djh")).asString();
    xxnr->setText(QStringLiteral("单据") + number + QStringLiteral("的详细内容："));
    QString table, qty;
    if (!lineTable(number.left(2).toUpper(), &table, &qty)) {
        l.close();
        return;
    }
    l.close();
    l.setSql(QStringLiteral("select a.%1 as sl,b.g_sn,b.g_name,b.dw_name,b.gg_name,b.color_name from %2 a,"
                            "jxc_goods b where a.g_sn=b.g_sn and gl_djh=:n order by a.id")
                 .arg(qty, table));
    l.params() = db::Params::of({{QStringLiteral("n"), number}});
    l.open();
}
