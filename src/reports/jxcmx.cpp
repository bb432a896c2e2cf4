#include "reports/jxcmx.h"

#include "core/datamodule.h"
#include "core/kept/docfigures.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "coreui/inputrules.h"
#include "coreui/liststatements.h"
#include "coreui/unapprove.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
using C = DocColumn;

// The goods key: equal to one of the goods fields (精确查询) or contained.
QString keyCondition(const StatFilter& f, const QString& alias)
{
    if (f.key.isEmpty())
        return {};
    if (f.on(QStringLiteral("chkJq")))
        return QStringLiteral(" and (%1.g_sn=:word or %1.g_jm=:word or %1.g_name=:word or %1.gg_name=:word)")
            .arg(alias);
    return QStringLiteral(" and (%1.g_sn like :key or %1.g_jm like :key or %1.g_name like :key or %1.gg_name like :key)")
        .arg(alias);
}

QString warehouseCondition(const StatFilter& f)
{
    return f.warehouse.isEmpty() ? StatFilter::restriction(QStringLiteral("b")) : QStringLiteral(" and a.ck_sn=:ck");
}

const char* kLedger =
    "a.id,a.gl_flag,a.gl_djh,a.gl_kdrq,a.g_sn,a.g_name,a.ck_sn,a.ck_name,a.gl_dj,a.gl_sl,a.gl_zje,a.gl_cbj,a.gl_zcb,"
    "a.gl_kc,a.gl_pjjj,a.gl_kczje,a.gl_sqsl,a.gl_sqje,a.gl_checker,a.gl_chkrq,a.a_name,a.ghs_name,a.t_ph";

// How the movement rows are read: down the ledger's warehouse index in the
// list's order, so that the first screenful of a busy period needs only its
// own rows; the period's rows found by date and sorted; the rows of the few
// goods a key names found goods by goods, whatever the period; or found by
// date in no order for the footer, each checked against the goods listed
// once.
enum class Reading { InOrder, ByDate, ByGoods, Totals };

// Whether the goods key names so few goods (under 50) that their rows are
// best found goods by goods: one goods' rows of all time, reached from the
// stock query, no longer wait for every row of the book read by date.
bool fewGoodsKeyed(const StatFilter& f)
{
    if (f.key.isEmpty())
        return false;
    const db::Result r = accountDb().queryNative(
        QStringLiteral("select count(*) from (select 1 from jxc_goods g where 1=1%1 limit 50)")
            .arg(keyCondition(f, QStringLiteral("g"))),
        db::Params::of({{"word", f.key}, {"key", QStringLiteral("%") + f.key + QStringLiteral("%")}}));
    return !r.rows.isEmpty() && r.rows[0].value(0).toInt() < 50;
}

// The ledger rows (alias a) of the goods the key names, found through
// those goods first.
QString keyedGoodsRows(const StatFilter& f)
{
    return QStringLiteral(" and a.g_sn in (select g.g_sn from jxc_goods g where 1=1%1)")
        .arg(keyCondition(f, QStringLiteral("g")));
}

// The kinds of rows (alias a) in the in band, taken back from it, taken
// back from the out band and in the out band, the sign of a row's quantity
// told by the three conditions given: the ledger's own or the kept
// document figures' (a.df_sign, which counts no quantity as 0).
struct BandKinds {
    QString in, inBack, outBack, out;
};
BandKinds bandKinds(const QString& positive, const QString& negative, const QString& notNegative)
{
    return {QStringLiteral("(a.gl_flag='qc' or a.gl_flag='cj' or a.gl_flag='pd' or (a.gl_flag='db' and %1) or "
                           "a.gl_flag='by' or a.gl_flag='sc' or a.gl_flag='jg')")
                .arg(positive),
            QStringLiteral("(a.gl_flag='xt' or (a.gl_flag='xs' and %1) or a.gl_flag='lt')").arg(negative),
            QStringLiteral("(a.gl_flag='ct' or (a.gl_flag='db' and %1) or a.gl_flag='bs' or a.gl_flag='st' or "
                           "a.gl_flag='bf' or a.gl_flag='pl')")
                .arg(negative),
            QStringLiteral("((a.gl_flag='xs' and %1) or a.gl_flag='ly')").arg(notNegative)};
}
BandKinds ownBandKinds()
{
    return bandKinds(QStringLiteral("a.gl_sl>0"), QStringLiteral("a.gl_sl<0"), QStringLiteral("a.gl_sl>=0"));
}

// The in and out bands as factors of a row's quantity and amount.
struct Bands {
    QString in, out;
};
Bands bands(const BandKinds& k)
{
    return {QStringLiteral("(case when %1 then 1 when %2 then -1 else 0 end)").arg(k.in, k.inBack),
            QStringLiteral("(case when %1 then -1 when %2 then 1 else 0 end)").arg(k.outBack, k.out)};
}

// The movement rows: each listed kind with its document text and its in or
// out band in positive quantities.
QString movementSql(const StatFilter& f, Reading reading)
{
    const bool cost = f.on(QStringLiteral("chkCbj"));
    const BandKinds k = ownBandKinds();
    const QString in = k.in, inBack = k.inBack, outBack = k.outBack, out = k.out;
    const QString sale = QStringLiteral("(a.gl_flag='xs' or a.gl_flag='xt')");
    // sales and customer returns at their cost when asked
    const QString price = cost ? QStringLiteral("iif(%1,a.gl_cbj,a.gl_dj)").arg(sale) : QStringLiteral("a.gl_dj");
    const QString amountBack = cost ? QStringLiteral("iif(%1,abs(a.gl_zcb),-a.gl_zje)").arg(sale)
                                    : QStringLiteral("-a.gl_zje");
    const QString amount = cost ? QStringLiteral("iif(%1,a.gl_zcb,a.gl_zje)").arg(sale) : QStringLiteral("a.gl_zje");
    QString s = QLatin1String(kLedger) +
                QStringLiteral(",case when a.gl_flag='qc' then '期初数' when a.gl_flag='cj' then '采购入库单' "
                               "when a.gl_flag='ct' then '采购退货单' when a.gl_flag='xs' and a.gl_sl>=0 then '商品销售单' "
                               "when a.gl_flag='xt' or a.gl_flag='xs' then '顾客退货单' when a.gl_flag='pd' then '库存盘点单' "
                               "when a.gl_flag='db' and a.gl_sl>0 then '库存调拨入库' when a.gl_flag='db' then '库存调拨出库' "
                               "when a.gl_flag='bs' then '商品报损' when a.gl_flag='by' then '商品报溢' "
                               "when a.gl_flag='sc' then '生产入库单' when a.gl_flag='st' then '次品返工单' "
                               "when a.gl_flag='ly' then '部门领用单' when a.gl_flag='lt' then '部门退回单' "
                               "when a.gl_flag='jg' then '加工入库' when a.gl_flag='bf' then '产品报废' else '配料出库' end "
                               "as dnote,");
    s += QStringLiteral("case when %1 then a.gl_dj when %2 then %3 else 0 end as rkdj,"
                        "case when %1 then a.gl_sl when %2 then -a.gl_sl else 0 end as rksl,"
                        "case when %1 then a.gl_zje when %2 then %4 else 0 end as rkje,")
             .arg(in, inBack, price, amountBack);
    s += QStringLiteral("case when %1 then a.gl_dj when %2 then %3 else 0 end as ckdj,"
                        "case when %1 then -a.gl_sl when %2 then a.gl_sl else 0 end as cksl,"
                        "case when %1 then -a.gl_zje when %2 then %4 else 0 end as ckje ")
             .arg(outBack, out, price, amount);
    const QString kinds = QStringLiteral(
        " and a.g_name is not null and ((a.gl_flag='qc' and a.gl_sl<>0) or a.gl_flag in ('cj','ct','xs','xt','pd',"
        "'db','bs','by','sc','st','ly','lt','jg','bf','pl'))");
    const QString goods = QStringLiteral("m.gc_name,g.dw_name,g.gg_name,g.color_name");
    const QString ofGoods = keyCondition(f, QStringLiteral("g")) +
                            (f.classCode.isEmpty() ? QString() : QStringLiteral(" and m.gc_sn like :cls"));
    if (reading == Reading::Totals) {   // the goods' rows, looked up row by row, would cost more than the ledger's
        // a few goods keyed: their rows goods by goods, the date off its index
        const bool byGoods = fewGoodsKeyed(f);
        return liststatements::listedGoods(ofGoods) + QStringLiteral("select 1 as df_rows,") + s +
               (byGoods ? QStringLiteral("from k cross join jxc_goodslist a cross join jxc_ckxx b where a.g_sn=k.g_sn "
                                         "and a.ck_sn=b.ck_sn and +a.gl_kdrq>=:d1 and +a.gl_kdrq<=:d2")
                        : QStringLiteral("from jxc_goodslist a cross join k cross join jxc_ckxx b where a.g_sn=k.g_sn "
                                         "and a.ck_sn=b.ck_sn and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2")) +
               kinds + warehouseCondition(f);
    }
    if (reading == Reading::InOrder)   // the date left off the index: the order's index is walked
        return QStringLiteral("select ") + s + QStringLiteral(",") + goods +
               QStringLiteral(" from jxc_goodslist a cross join jxc_ckxx b "
                              "cross join jxc_goods g cross join jxc_goodsclass m where a.ck_sn=b.ck_sn and "
                              "+a.gl_kdrq>=:d1 and +a.gl_kdrq<=:d2") +
               kinds + warehouseCondition(f) + ofGoods +
               QStringLiteral(" and a.g_sn=g.g_sn and g.gc_sn=m.gc_sn order by a.ck_name,a.g_sn,a.gl_kdrq,a.id");
    // the plus keeps SQLite on the date index: offered the warehouse index's
    // order it would walk every goods of every warehouse. Without goods
    // words the joins' order keeps it there too: guessing a short period
    // long, SQLite would seek each goods in each warehouse instead.
    const QString join = f.key.isEmpty() ? QStringLiteral(" cross join ") : QStringLiteral(",");
    const QString rows = reading == Reading::ByGoods
                             ? QStringLiteral("jxc_ckxx b where a.ck_sn=b.ck_sn and +a.gl_kdrq>=:d1 and "
                                              "+a.gl_kdrq<=:d2") + keyedGoodsRows(f)
                             : QStringLiteral("jxc_ckxx b where a.ck_sn=b.ck_sn and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2");
    return QStringLiteral("select c.*,") + goods + QStringLiteral(" from (select ") + s +
           QStringLiteral("from jxc_goodslist a") + join + rows + kinds +
           warehouseCondition(f) + QStringLiteral(") c") + join + QStringLiteral("jxc_goods g") + join +
           QStringLiteral("jxc_goodsclass m where c.g_sn=g.g_sn and g.gc_sn=m.gc_sn") + ofGoods +
           QStringLiteral(" order by +c.ck_name,c.g_sn,c.gl_kdrq,c.id");
}

// The kept figures meeting where (a condition on the figures a and their
// warehouse b) summed per kind and sign in one pass down the figures' key,
// which leads with the kind, and only then put in their bands: a band's
// factor worked out for each document's figures took most of the footer
// of a long period. sums as keptTotalsSql() gives them, over a.gl_flag and
// a.df_sign.
QString byKindAndSign(const QString& where, const QStringList& sums)
{
    const QList<std::pair<int, QString>> signs{{1, QStringLiteral("p")}, {-1, QStringLiteral("n")}, {0, QStringLiteral("z")}};
    QStringList grouped, unpivoted{QStringLiteral("k.gl_flag"), QStringLiteral("s.df_sign")};
    const QStringList columns{QStringLiteral("df_rows"), QStringLiteral("gl_sl"), QStringLiteral("gl_zje")};
    for (const QString& c : columns) {
        QStringList pick;
        for (const auto& [sign, suffix] : signs) {
            grouped << QStringLiteral("%1(case when a.df_sign=%2 then a.%3 end) as %3_%4")
                           .arg(c == columns[0] ? QStringLiteral("sum") : QStringLiteral("total"),
                                QString::number(sign), c, suffix);
            pick << QStringLiteral("when %1 then k.%2_%3").arg(QString::number(sign), c, suffix);
        }
        unpivoted << QStringLiteral("case s.df_sign %1 end as %2").arg(pick.join(QLatin1Char(' ')), c);
    }
    QStringList banded{QStringLiteral("sum(a.df_rows) as df_rows")};
    for (const QString& s : sums) {
        const auto [column, name] = docfigures::sumNamed(s);
        banded << QStringLiteral("total(a.%1) as %2").arg(column, name);
    }
    return QStringLiteral("select %1 from (select %2 from (select a.gl_flag collate nocase as gl_flag,%3 from "
                          "jxc_docfigures a cross join jxc_ckxx b where a.ck_sn=b.ck_sn and a.df_null<8%4 group by "
                          "a.gl_flag) k cross join (select 1 as df_sign union all select -1 union all select 0) s) a")
        .arg(banded.join(QLatin1Char(',')), unpivoted.join(QLatin1Char(',')), grouped.join(QLatin1Char(',')), where);
}

// The footer from the ledger's kept document figures: the period's rows
// of the listed kinds summed per document, less what the figures hold of
// the rows the list leaves out or bands otherwise (a row without a goods
// name; a sale without a quantity, which the figures band as issued),
// found down the index of such rows. Not for amounts at cost, which the
// list takes as each row's absolute value.
QString keptTotalsSql(const StatFilter& f)
{
    const Bands kept = bands(bandKinds(QStringLiteral("a.df_sign=1"), QStringLiteral("a.df_sign=-1"),
                                       QStringLiteral("a.df_sign>=0")));
    const QString kinds = QStringLiteral(
        " and ((a.gl_flag='qc' and a.df_sign<>0) or a.gl_flag in ('cj','ct','xs','xt','pd','db','bs','by','sc','st',"
        "'ly','lt','jg','bf','pl'))");
    const QString period = QStringLiteral(" and a.gl_kdrq>=:d1 and a.gl_kdrq<=:d2");
    // the kinds as one list: as an OR, SQLite would gather the keys of
    // each arm's figures to drop doubles before reading any
    const QString keptKinds = QStringLiteral(
        " and a.gl_flag in ('qc','cj','ct','xs','xt','pd','db','bs','by','sc','st','ly','lt','jg','bf','pl') and "
        "(a.gl_flag<>'qc' or a.df_sign<>0)");
    const QString where = period + keptKinds + warehouseCondition(f);
    // the kept figures' sums are columns of theirs: a factor over the
    // row's kind and sign multiplies each, as a.<column>*<factor>
    const QStringList sums{QStringLiteral("gl_sl*%1 as rksl").arg(kept.in), QStringLiteral("gl_zje*%1 as rkje").arg(kept.in),
                           QStringLiteral("gl_sl*%1 as cksl").arg(kept.out),
                           QStringLiteral("gl_zje*%1 as ckje").arg(kept.out)};
    const QString figures = docfigures::totalsSql(where, sums, docfigures::Goods::Listed, byKindAndSign(where, sums));
    // the odd rows of listed goods, their kept share taken back and their
    // own put in (none for a row without a name); named, the index of such
    // rows is taken, not the goods index for every listed goods
    const Bands own = bands(ownBandKinds());
    const QString named = QStringLiteral("(a.g_name is not null)");
    const auto mend = [&](const QString& column, const QString& keptFactor, const QString& ownFactor) {
        return QStringLiteral("iif(%4,coalesce(a.%1*%3,0),0)-coalesce(a.%1,0)*%2").arg(column, keptFactor, ownFactor, named);
    };
    const QString odd =
        QStringLiteral("select case when %1 then 0 else -1 end as df_rows,%2 as rksl,%3 as rkje,%4 as cksl,%5 as ckje from (select x.*,case when "
                       "x.gl_sl>0 then 1 when x.gl_sl<0 then -1 else 0 end as df_sign from jxc_goodslist x indexed by "
                       "ix_goodslist_odd where (x.g_name is null or x.gl_sl is null) and x.gl_kdrq>=:d1 and "
                       "x.gl_kdrq<=:d2 and exists (select 1 from jxc_goods g,jxc_goodsclass m where g.g_sn=x.g_sn and "
                       "g.gc_sn=m.gc_sn)) a cross join jxc_ckxx b where a.ck_sn=b.ck_sn")
            .arg(named, mend(QStringLiteral("gl_sl"), kept.in, own.in), mend(QStringLiteral("gl_zje"), kept.in, own.in),
                 mend(QStringLiteral("gl_sl"), kept.out, own.out), mend(QStringLiteral("gl_zje"), kept.out, own.out)) +
        kinds + warehouseCondition(f);
    return QStringLiteral("select df_rows,rksl,rkje,cksl,ckje from (") + figures +
           QStringLiteral(") union all ") + odd;
}

// The opening rows, whatever their date.
QString openingSql(const StatFilter& f)
{
    return QStringLiteral("select ") + QLatin1String(kLedger) +
           QStringLiteral(",'期初数' as dnote,a.gl_dj as rkdj,a.gl_sl as rksl,a.gl_zje as rkje,0 as ckdj,0 as cksl,"
                          "0 as ckje,m.gc_name,g.dw_name,g.gg_name,g.color_name from jxc_goodslist a,jxc_ckxx b,"
                          "jxc_goods g,jxc_goodsclass m where a.ck_sn=b.ck_sn and a.g_sn=g.g_sn and g.gc_sn=m.gc_sn "
                          "and a.gl_flag='qc'") +
           warehouseCondition(f) +
           (f.on(QStringLiteral("chkZero")) ? QStringLiteral(" and a.gl_sl<>0") : QString()) +
           (f.classCode.isEmpty() ? QString() : QStringLiteral(" and m.gc_sn like :cls")) +
           keyCondition(f, QStringLiteral("a")) + QStringLiteral(" order by a.g_sn,a.gl_kdrq,a.id");
}
}  // namespace

StatDesc TF_Jxcmx::desc()
{
    StatDesc d;
    d.caption = QStringLiteral("进销存明细表");
    d.classPicker = true;
    d.keyLabel = QStringLiteral("商品相关信息：");
    d.keyKept = false;
    d.warehouse = true;
    d.money = StatDesc::ByKind;
    d.switches = {{QStringLiteral("chkJq"), QStringLiteral("精确查询"), false, false},
                  {QStringLiteral("chkQcjz"), QStringLiteral("查看期初建账信息"), false},
                  {QStringLiteral("chkZero"), QStringLiteral("数量为0不显示"), false},
                  {QStringLiteral("chkCbj"), QStringLiteral("按成本价统计"), false}};
    StatView v;
    v.list = &F_DataModule->Q_Jxcmx;
    v.report = QStringLiteral("jxcmxb");
    v.sql = [](const StatFilter& f) {
        if (f.on(QStringLiteral("chkQcjz")))
            return openingSql(f);
        // one warehouse, a goods key or a class narrow the period's rows to
        // few: those are found by date
        if (fewGoodsKeyed(f))
            return movementSql(f, Reading::ByGoods);
        return movementSql(f, f.warehouse.isEmpty() && f.key.isEmpty() && f.classCode.isEmpty() &&
                                      liststatements::manyLedgerRows(f.date1, f.date2)
                                  ? Reading::InOrder
                                  : Reading::ByDate);
    };
    // the footer adds up the kept document figures where the filters are
    // theirs, else the period's rows found by date, not the whole ledger
    // walked in the list's order
    v.totalsSql = [](const StatFilter& f) {
        if (f.on(QStringLiteral("chkQcjz")))
            return QString();
        if (f.key.isEmpty() && f.classCode.isEmpty() && !f.on(QStringLiteral("chkCbj")) && docfigures::kept())
            return keptTotalsSql(f);
        return movementSql(f, Reading::Totals);
    };
    v.totalsCount = docfigures::rowsField();
    v.totalsFields = {QStringLiteral("rksl"), QStringLiteral("rkje"), QStringLiteral("cksl"), QStringLiteral("ckje")};
    v.columns = {{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 110, C::Text, C::Count, QStringLiteral("记录数：")},
                 {QStringLiteral("开单日期"), QStringLiteral("gl_kdrq"), 90},
                 {QStringLiteral("相关单位"), QStringLiteral("ghs_name"), 100},
                 {QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
                 {QStringLiteral("商品名称"), QStringLiteral("g_name"), 110},
                 {QStringLiteral("商品类别"), QStringLiteral("gc_name"), 70},
                 {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
                 {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 70},
                 {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, C::Colour},
                 {QStringLiteral("单据类型"), QStringLiteral("dnote"), 100},
                 {QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 70},
                 {QStringLiteral("上期数量"), QStringLiteral("gl_sqsl"), 70, C::Qty},
                 {QStringLiteral("上期金额"), QStringLiteral("gl_sqje"), 70, C::Money},
                 {QStringLiteral("入库数量"), QStringLiteral("rksl"), 70, C::Qty, C::Sum},
                 {QStringLiteral("入库单价"), QStringLiteral("rkdj"), 70, C::Money},
                 {QStringLiteral("入库金额"), QStringLiteral("rkje"), 70, C::Money, C::Sum},
                 {QStringLiteral("出库数量"), QStringLiteral("cksl"), 70, C::Qty, C::Sum},
                 {QStringLiteral("出库单价"), QStringLiteral("ckdj"), 70, C::Price},
                 {QStringLiteral("出库金额"), QStringLiteral("ckje"), 70, C::Price, C::Sum},
                 {QStringLiteral("结存数量"), QStringLiteral("gl_kc"), 70, C::Qty},
                 {QStringLiteral("结存单价"), QStringLiteral("gl_pjjj"), 70, C::Money},
                 {QStringLiteral("结存金额"), QStringLiteral("gl_kczje"), 70, C::Money},
                 {QStringLiteral("操作员"), QStringLiteral("a_name"), 60},
                 {QStringLiteral("审核人"), QStringLiteral("gl_checker"), 60},
                 {QStringLiteral("审核日期"), QStringLiteral("gl_chkrq"), 80},
                 {QStringLiteral("备注"), QStringLiteral("t_ph"), 80, C::Remark}};
    d.views = {v};
    d.activated = [](StatPanel& p) {
        // opened from the stock query for one goods: its code, matched
        // exactly, and its rows whenever they were, as its stock may well
        // come from before this month
        if (!detailGoodsSn.isEmpty()) {
            p.tKey->setText(detailGoodsSn);
            p.switchBoxes.value(QStringLiteral("chkJq"))->setChecked(true);
            p.showPeriod(QStringLiteral("所有时间"));
            detailGoodsSn.clear();
        }
        if (QCheckBox* c = p.switchBoxes.value(QStringLiteral("chkCbj")))
            c->setVisible(showCostRight);
        if (QCheckBox* c = p.switchBoxes.value(QStringLiteral("chkZero")))
            c->setVisible(p.switchBoxes.value(QStringLiteral("chkQcjz"))->isChecked());
    };
    d.afterQuery = [](StatPanel& p) {
        if (QCheckBox* c = p.switchBoxes.value(QStringLiteral("chkZero")))
            c->setVisible(p.switchBoxes.value(QStringLiteral("chkQcjz"))->isChecked());
    };
    return d;
}

TF_Jxcmx::TF_Jxcmx(QWidget* parent) : TF_StatWindow(desc(), parent)
{
    btn_UnChk = namedButton(QStringLiteral("btn_UnChk"), QStringLiteral("取消审核"), this);
    btn_Jgtb = namedButton(QStringLiteral("btn_Jgtb"), QStringLiteral("价格核对"), this);
    panel->buttonRow->insertWidget(0, btn_Jgtb);
    panel->buttonRow->insertWidget(0, btn_UnChk);
    connect(btn_UnChk, &QPushButton::clicked, this, &TF_Jxcmx::btn_UnChkClick);
    connect(btn_Jgtb, &QPushButton::clicked, this, &TF_Jxcmx::btn_JgtbClick);
}

void TF_Jxcmx::FormActivate()
{
    // the stock query names the goods it opens this for in the caption
    if (detailGoodsSn.isEmpty())
        setWindowTitle(QStringLiteral("进销存明细表"));
    TF_StatWindow::FormActivate();
}

void TF_Jxcmx::btn_UnChkClick()
{
    db::Dataset* q = panel->result();
    if (!q || !q->active() || q->isEmpty())
        return;
    const QString number = q->fieldByName(QStringLiteral("gl_djh")).asString();
    const QString prefix = number.left(2).toUpper();
    static const QStringList kinds = {"CJ", "CT", "SC", "ST", "XS", "XT", "LY", "LT", "PD", "DB", "BS", "BY"};
    if (!kinds.contains(prefix))
        return;
    if (unapproveShowing(prefix, number))
        panel->search();
}

void TF_Jxcmx::btn_JgtbClick()
{
    db::Dataset* q = panel->result();
    if (!q || !q->active() || q->isEmpty() || !Forms::isRegistered(QStringLiteral("TF_Jxctj_Tb")))
        return;
    Forms::showByClassName(QStringLiteral("TF_Jxctj_Tb"));
    panel->search();
}
