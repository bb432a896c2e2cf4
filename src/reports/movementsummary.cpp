#include "reports/movementsummary.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/preparedstmt.h"
#include "core/textutil.h"
#include "platform/db/connection.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

namespace movementsummary {

namespace {

bool warehousesBound()
{
    return sysParams.cs_cgyh == QLatin1String("1") && curRoleSn != QLatin1String("100001");
}

// The warehouse conditions on a ledger column (a.ck_sn or a pair's w.ck_sn).
QString warehouseScope(const Filter& f, const QString& column)
{
    if (f.warehouse != QLatin1String("-1"))
        return QStringLiteral(" and %1=:w").arg(column);
    if (warehousesBound())
        return QStringLiteral(" and %1 in (select ck_sn from jxc_ckxx where ck_asn like :bound)").arg(column);
    return {};
}

// The goods words on the ledger rows of alias a.
QString keyScope(const Filter& f)
{
    if (f.key.trimmed().isEmpty())
        return {};
    return QStringLiteral(" and (a.g_sn like :k or a.g_jm like :k or a.g_name like :k or a.gg_name like :k)");
}

db::Params params(const Filter& f)
{
    db::Params p;
    p.named.insert(QStringLiteral("op"), curAdminName);
    p.named.insert(QStringLiteral("d1"), f.from);
    p.named.insert(QStringLiteral("d2"), f.to + QStringLiteral(" 23:59:59"));
    if (f.warehouse != QLatin1String("-1"))
        p.named.insert(QStringLiteral("w"), f.warehouse);
    else if (warehousesBound())
        p.named.insert(QStringLiteral("bound"), QStringLiteral("%") + sanitizeSql(curAdminSn) + QStringLiteral("%"));
    if (!f.key.trimmed().isEmpty())
        p.named.insert(QStringLiteral("k"), QStringLiteral("%") + sanitizeSql(f.key.trimmed()) + QStringLiteral("%"));
    return p;
}

}  // namespace

namespace {

// Receipts and issues per goods from the period's rows, found by the date
// index and read in the table's order. Sales and customer returns count at
// their cost when asked.
QString movementSql(const Filter& f)
{
    const QString saleIn = f.atCost ? QStringLiteral("abs(a.gl_zcb)") : QStringLiteral("abs(a.gl_zje)");
    const QString in = QStringLiteral(
        "case when a.g_sn='00000000' then 0 "
        "when a.gl_flag in ('cj','lt','sc','jg','ws','by') then abs(%1) "
        "when a.gl_flag in ('db','cf','kb') and a.gl_sl>0 then abs(%1) "
        "when a.gl_flag='xt' or (a.gl_flag='xs' and a.gl_sl<0) then %2 "
        "when a.gl_flag in ('pd','qc') then coalesce(%1,0) else 0 end");
    const QString issue = QStringLiteral(
        "case when a.g_sn='00000000' then 0 "
        "when a.gl_flag in ('ct','ly','st','pl','wp','bs','wt','dh','bf') then abs(%1) "
        "when a.gl_flag in ('db','cf','kb') and a.gl_sl<0 then abs(%1) "
        "when a.gl_flag='xs' and a.gl_sl>0 then %2 else 0 end");
    // the discount goods: purchase discounts in, sale discounts out, no quantity
    const QString discountIn =
        QStringLiteral("case when a.g_sn='00000000' and a.gl_flag='cj' then coalesce(a.gl_zje,0) else 0 end");
    const QString discountOut =
        QStringLiteral("case when a.g_sn='00000000' and a.gl_flag='xs' then coalesce(a.gl_zje,0) else 0 end");
    return QStringLiteral("select a.g_sn,total(%1),total(%2)+total(%5),total(%3),total(%4)+total(%6) from "
                          "jxc_goodslist a where a.id in (select id from jxc_goodslist where gl_kdrq>=:d1 and gl_kdrq<=:d2)")
               .arg(in.arg(QStringLiteral("a.gl_sl"), QStringLiteral("abs(a.gl_sl)")),
                    in.arg(QStringLiteral("a.gl_zje"), saleIn),
                    issue.arg(QStringLiteral("a.gl_sl"), QStringLiteral("abs(a.gl_sl)")),
                    issue.arg(QStringLiteral("a.gl_zje"), saleIn), discountIn, discountOut) +
           warehouseScope(f, QStringLiteral("a.ck_sn")) + keyScope(f) + QStringLiteral(" group by a.g_sn");
}

// One goods' work row: opening quantity and amount, receipts, issues,
// closing quantity and amount, in the table's column order.
struct GoodsRow {
    QString code;
    double v[8] = {};
    bool listed = false;
};

}  // namespace

void fill(const Filter& f, const std::function<void(int percent)>& progress)
{
    const auto tell = [&](int percent) {
        if (progress)
            progress(percent);
    };
    db::Connection& c = accountDb();
    db::Transaction t(c);
    const db::Params p = params(f);
    c.execNative(QStringLiteral("delete from jxc_jxchz where a_name=:op"), db::Params::of({{"op", curAdminName}}));

    std::vector<GoodsRow> goods;
    QHash<QByteArray, int> goodsAt;   // folded code -> place in goods
    {
        PreparedStmt m(movementSql(f).toUtf8());
        m.bindNamed(p.named);
        while (m.step()) {
            if (m.isNull(0))   // rows without goods: no goods row lists them
                continue;
            goodsAt.insert(folded(m.rawText(0), m.bytes(0)), int(goods.size()));
            GoodsRow& g = goods.emplace_back();
            g.code = m.text(0);
            g.listed = true;
            for (int i = 0; i < 4; ++i)
                g.v[2 + i] = m.num(1 + i);
        }
    }

    tell(30);
    // A pair counts when one of its rows up to the period's end answers
    // the goods words, as the period's rows do above.
    const bool byKey = !f.key.trimmed().isEmpty();
    QSet<QByteArray> keyed;
    if (byKey) {
        PreparedStmt k(QStringLiteral("select distinct a.g_sn,a.ck_sn from jxc_goodslist a where a.gl_kdrq<=:d2")
                           .toUtf8() +
                       keyScope(f).toUtf8());
        k.bindNamed(p.named);
        while (k.step())
            keyed.insert(folded(k.rawText(0), k.bytes(0)) + '\0' + folded(k.rawText(1), k.bytes(1)));
    }

    // Balances: each goods/warehouse pair's last row before the period
    // opens it and its last row up to the end closes it. One pass down the
    // goods/warehouse index finds both rows of every pair (a seek per pair
    // costs more than reading its few entries); the rows are then read in
    // the table's order.
    struct Wanted {
        qint64 id;
        int goods;
        bool opening;
    };
    std::vector<Wanted> wanted;
    const QByteArray from = f.from.toUtf8();
    // reads rows of (g_sn, ck_sn, gl_kdrq, id) in the index's order
    qint64 read = 0;   // index entries, to keep the progress bar moving
    auto readPairs = [&](PreparedStmt& scan) {
        QByteArray goodsKey, warehouseKey;   // of the pair being read, folded
        bool started = false;
        int row = -1;   // -1: the goods is not listed
        bool counts = false;
        qint64 opening = 0, closing = 0;
        auto endPair = [&] {
            if (!counts)
                return;
            wanted.push_back({closing, row, false});
            if (opening)
                wanted.push_back({opening, row, true});
        };
        while (scan.step()) {
            if (++read % 8192 == 0)
                tell(30);
            const bool sameGoods = started && sameFolded(scan.rawText(0), scan.bytes(0), goodsKey);
            if (!sameGoods || !sameFolded(scan.rawText(1), scan.bytes(1), warehouseKey)) {
                if (started)
                    endPair();
                started = true;
                opening = 0;
                warehouseKey = folded(scan.rawText(1), scan.bytes(1));
                if (!sameGoods) {
                    goodsKey = folded(scan.rawText(0), scan.bytes(0));
                    row = goodsAt.value(goodsKey, -1);
                    if (row < 0 && !f.periodOnly) {
                        row = int(goods.size());
                        goodsAt.insert(goodsKey, row);
                        goods.emplace_back().code = scan.text(0);
                    }
                }
                counts = row >= 0 && (!byKey || keyed.contains(goodsKey + '\0' + warehouseKey));
            }
            closing = scan.int64(3);
            if (QByteArray::fromRawData(reinterpret_cast<const char*>(scan.rawText(2)), scan.bytes(2)) < from)
                opening = closing;
        }
        if (started)
            endPair();
        scan.reset();
    };
    const QByteArray scope = warehouseScope(f, QStringLiteral("ck_sn")).toUtf8();
    if (f.periodOnly && goodsAt.size() < 1000) {
        // few goods moved in the period: a seek to each (for many, one
        // pass over every goods costs less)
        PreparedStmt scan("select g_sn,ck_sn,gl_kdrq,id from jxc_goodslist where g_sn=:g and ck_sn is not null and "
                          "gl_kdrq<=:d2" +
                          scope + " order by ck_sn,gl_kdrq,id");
        QList<QByteArray> moved = goodsAt.keys();
        std::sort(moved.begin(), moved.end());
        QVariantMap values = p.named;
        for (const QByteArray& k : moved) {
            const GoodsRow& g = goods[size_t(goodsAt.value(k))];
            if (g.code.isNull() || g.code == QLatin1String("00000000"))
                continue;
            values.insert(QStringLiteral("g"), g.code);
            scan.bindNamed(values);
            readPairs(scan);
        }
    } else {
        PreparedStmt scan("select g_sn,ck_sn,gl_kdrq,id from jxc_goodslist where g_sn is not null and "
                          "g_sn<>'00000000' and ck_sn is not null and gl_kdrq<=:d2" +
                          scope + " order by g_sn,ck_sn,gl_kdrq,id");
        scan.bindNamed(p.named);
        readPairs(scan);
    }
    std::sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) { return a.id < b.id; });
    {
        PreparedStmt balance("select gl_kc,gl_kczje from jxc_goodslist where id=?1");
        tell(60);
        size_t done = 0;
        for (const Wanted& w : wanted) {
            if (++done % 4096 == 0)
                tell(60 + int(30 * done / wanted.size()));
            balance.bind(1, w.id);
            if (balance.step()) {
                GoodsRow& g = goods[size_t(w.goods)];
                const int at = w.opening ? 0 : 6;
                g.v[at] += balance.num(0);
                g.v[at + 1] += balance.num(1);
                g.listed = true;
            }
            balance.reset();
        }
    }

    // One work row per goods.
    PreparedStmt ins("insert into jxc_jxchz (g_sn,hz_kc,hz_kczje,hz_rksl,hz_rkzje,hz_cksl,hz_ckzje,hz_glkc,hz_glkczje,"
                     "a_name) values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)");
    tell(90);
    size_t written = 0;
    for (const GoodsRow& g : goods) {
        if (++written % 4096 == 0)
            tell(90 + int(10 * written / goods.size()));
        if (!g.listed)
            continue;
        ins.bind(1, g.code);
        for (int i = 0; i < 8; ++i)
            ins.bind(2 + i, g.v[i]);
        ins.bind(10, curAdminName);
        ins.step();
        ins.reset();
    }
    t.commit();
    tell(100);
}

// The work rows hold one row per goods, so the list reads them down the
// operator's index in code order and shows its first screenful without
// sorting them all.
QString listSql(const Filter& f)
{
    QString s = QStringLiteral(
        "select a.g_sn,a.hz_kc as gl_kc,a.hz_kczje as gl_kczje,a.hz_rksl as rksl,a.hz_rkzje as rkzje,a.hz_cksl as cksl,"
        "a.hz_ckzje as ckzje,a.hz_glkc as glkc,a.hz_glkczje as glkczje,c.gc_name,b.g_name,b.dw_name,b.gg_name,"
        "b.color_name from jxc_jxchz a,jxc_goods b,jxc_goodsclass c where a.g_sn=b.g_sn and b.gc_sn=c.gc_sn and "
        "a.a_name='") +
                sanitizeSql(curAdminName) + QStringLiteral("'");
    if (!f.key.trimmed().isEmpty())
        s += QStringLiteral(" and (b.g_sn like :key or b.g_jm like :key or b.g_name like :key or b.gg_name like :key)");
    if (!f.classCode.isEmpty())
        s += QStringLiteral(" and b.gc_sn like :cls");
    return s + QStringLiteral(" order by a.g_sn");
}

QVariantMap listValues(const Filter& f)
{
    QVariantMap v;
    if (!f.key.trimmed().isEmpty())
        v.insert(QStringLiteral("key"), QStringLiteral("%") + sanitizeSql(f.key.trimmed()) + QStringLiteral("%"));
    if (!f.classCode.isEmpty())
        v.insert(QStringLiteral("cls"), f.classCode + QStringLiteral("%"));
    return v;
}

}  // namespace movementsummary
