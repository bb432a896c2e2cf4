/*
 * Takes an approved stock document back to unapproved and undoes what its approval booked. Checks
 * and questions to the user come first, outside the transaction; inside it the head is read and
 * checked again before the first write. Then the document's ledger rows are deleted, the balances
 * after them recalculated, and the stock rows, goods rows, head and party balances put back, in
 * that order because the later steps use figures the earlier ones leave. The differences between
 * document kinds come from the DocKindDef row, apart from a few cases tested by key.
 */
#include "core/uncheck.h"

#include "core/docservice.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/periodclose.h"
#include "core/posting.h"
#include "core/rights.h"
#include "core/stockcheck.h"
#include "core/stockledger.h"
#include "core/ysyfk.h"

#include <QMap>
#include <QPair>

namespace uncheck_testing {
// Null unless a test sets it, so it is tested before each call.
void (*afterStep)(int) = nullptr;
}

namespace {

double num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// Party is filled only for kinds with a balance and approver only for kinds that check it;
// otherwise they stay empty.
struct HeadInfo {
    qint64 id = 0;
    QString date, warehouse, party, approver;
};

// The approved head of the number, read afresh.
bool readApproved(const DocKindDef& k, const QString& number, HeadInfo& h)
{
    // The optional columns are appended in the same order in which the values are picked up below;
    // change both together.
    QString cols = QStringLiteral("id,%1,%2").arg(k.headDate, k.headWarehouse);
    if (k.balance)
        cols += ',' + k.headParty;
    if (k.unChecksApprover)
        cols += ',' + k.headChecker;
    const db::Result r = accountDb().queryNative(
        QStringLiteral("select %1 from %2 where %3=1 and gl_djh=:n order by id desc limit 1")
            .arg(cols, k.headTable, k.headStatus),
        db::Params::of({{"n", number}}));
    if (r.rows.isEmpty())
        return false;
    const auto& v = r.rows[0];
    int i = 0;
    h.id = v[i++].toLongLong();
    h.date = v[i++].toString();
    h.warehouse = v[i++].toString();
    if (k.balance)
        h.party = v[i++].toString();
    if (k.unChecksApprover)
        h.approver = v[i++].toString();
    return true;
}

// What refuses the un-approval of the approved head: the stocktake's later
// business, the kind's own check. Empty when it may go on.
QString laterRefusal(const DocKindDef& k, const QString& number, const HeadInfo& h)
{
    if (k.key == QLatin1String("PD")) {
        db::Connection& c = accountDb();
        const db::Params n = db::Params::of({{"n", number}});
        // The highest id among the document's own ledger rows, or 0 when it has none; only rows
        // entered after it can count as later business.
        const QString lastId =
            c.queryNative(QStringLiteral("select coalesce(max(id),0) from jxc_goodslist where gl_djh=:n"), n).rows[0][0].toString();
        // A row refuses only if it is both newer by id and dated from the last second of the
        // stocktake's day on, in the same warehouse and for a goods that was counted. For a
        // stocktake of 2024-05-10 a row dated 2024-05-10 10:00:00 does not refuse.
        const db::Result later = c.queryNative(
            QStringLiteral("select gl_djh from jxc_goodslist where ck_sn=:c and gl_kdrq>=:d and id>:i "
                           "and g_sn in (select distinct g_sn from jxc_kcpdsp where gl_djh=:n) order by id limit 1"),
            db::Params::of({{"c", h.warehouse}, {"d", h.date + QStringLiteral(" 23:59:59")}, {"i", lastId.toLongLong()},
                            {"n", number}}));
        if (!later.rows.isEmpty())
            return QStringLiteral("在【") + h.date + QStringLiteral("】日期之后盘点商品已发生业务，") +
                   QStringLiteral("\r\n\r\n") + QStringLiteral("单号为：【") + later.rows[0][0].toString() +
                   QStringLiteral("】，") + QStringLiteral("\r\n\r\n") + QStringLiteral("该盘点单 ") + number +
                   QStringLiteral(" 不能撤销！");
        return {};
    }
    // lines that returns are booked against (pending or approved) stay issued
    for (const DocKindDef* r : dockinds::all()) {
        // Looks through every kind for those that are returns of this one; a kind without such
        // returns runs no query here.
        if (r->returnOf != k.key)
            continue;
        // The link column of a return line holds the id of the line it returns, so one match on
        // this document's line ids is enough to refuse.
        const db::Result booked = accountDb().queryNative(
            QStringLiteral("select r.gl_djh from %1 r where r.gl_djh<>:n%2 and r.%3 in (select id from %4 where "
                           "gl_djh=:n%5) order by r.id limit 1")
                .arg(r->lineTable, r->lineKindCondition(QStringLiteral("r")), r->lineLink, k.lineTable,
                     k.lineKindCondition()),
            db::Params::of({{"n", number}}));
        if (!booked.rows.isEmpty())
            return QStringLiteral("%1%2已有退回单%3，不能取消审核！").arg(k.text, number, booked.rows[0][0].toString());
    }
    const QString allowed = checkUnapproveAllowed(number);
    return allowed == QLatin1String("ok") ? QString() : allowed;
}

}  // namespace

namespace docs {

// Answers a refusal with its text, a declined outcome when the user says no, or the number and
// head id after the commit. With confirm false the final question is left out, but a stock
// shortage may still be asked about.
Outcome unapprove(const DocKindDef& k, const QString& number, const Ask& ask, bool confirm)
{
    if (!hasRight(k.rightsModule, k.unapproveRight))
        return refused(k.noUnapproveRight);
    db::Connection& c = accountDb();
    const db::Params n = db::Params::of({{"n", number}});
    const QString notApproved = QStringLiteral("单据%1不是已审核单据，不能取消审核！").arg(number);

    // --- before the transaction: only an approved document, its checks and
    // the questions
    HeadInfo h;
    if (!readApproved(k, number, h))
        return refused(notApproved);
    // The approver's name is compared only if the kind asks for it and the role is not 100001; for
    // a different name allowUnapproveByOther decides. A no there ends as declined, without a
    // message.
    if (k.unChecksApprover && curRoleSn != QLatin1String("100001") && curAdminName != h.approver &&
        !allowUnapproveByOther(k.rightsModule, k.unapproveRight, h.approver)) {
        Outcome quiet;
        quiet.declined = true;
        return quiet;
    }
    if (const QString closed = closedPeriodRefusal(h.date, QStringLiteral("取消审核")); !closed.isEmpty())
        return refused(closed);
    if (const QString r = laterRefusal(k, number, h); !r.isEmpty())
        return refused(r);

    // Remembers that the user accepted a shortage, so the check inside the transaction can tell an
    // accepted one from one that has just arisen.
    bool stockAsked = false;
    // No message passes. With cs_kc off a shortage refuses outright; with it on the user decides.
    auto stockPasses = [&](Outcome& o) {
        const QString msg = checkStockForDoc(number, h.warehouse, k.key);
        if (msg.isEmpty())
            return true;
        if (!isTrue(sysParams.cs_kc)) {
            o = refused(msg);
            return false;
        }
        if (!ask(msg)) {
            o.declined = true;
            return false;
        }
        stockAsked = true;
        return true;
    };
    Outcome o;
    // The kind sets whether the stock is checked before or after the confirmation, and so which
    // question the user sees first.
    if (k.unStockCheck == UnapproveStockCheck::BeforeQuestion && !stockPasses(o))
        return o;
    if (confirm) {
        const QString question = k.key == QLatin1String("PD")
                                     ? QStringLiteral("您的操作将取消当前的单据，确认吗？")
                                     : QStringLiteral("您的操作将取消当前选中的已审核单据：") + number +
                                           QStringLiteral("，确认吗？");
        if (!ask(question)) {
            o.declined = true;
            return o;
        }
    }
    if (k.unStockCheck == UnapproveStockCheck::AfterQuestion && !stockPasses(o))
        return o;

    // Opened only after the last question, so no transaction waits on the user. The refusals up to
    // the first delete return before anything is written.
    db::Transaction t(c);
    // --- read again: another workstation may have un-approved or changed it
    {
        HeadInfo now;
        // The id is compared as well as the status: the number may meanwhile belong to another
        // approved head, which the user was not asked about.
        if (!readApproved(k, number, now) || now.id != h.id)
            return refused(QStringLiteral("单据%1已不是已审核单据（可能已被其他工作站取消审核或删除），不能取消审核！").arg(number),
                           true);
        // From here on the fresh date and warehouse count, not those the questions were based on.
        h = now;
        if (const QString closed = closedPeriodRefusal(h.date, QStringLiteral("取消审核")); !closed.isEmpty())
            return refused(closed, true);
        if (const QString r = laterRefusal(k, number, h); !r.isEmpty())
            return refused(r, true);
        // Goes on despite a shortage only if cs_kc is on and the user already accepted one; a
        // shortage that is new since then sends the user back to start again.
        if (k.unStockCheck != UnapproveStockCheck::None) {
            const QString msg = checkStockForDoc(number, h.warehouse, k.key);
            if (!msg.isEmpty() && (!isTrue(sysParams.cs_kc) || !stockAsked))
                return refused(isTrue(sysParams.cs_kc)
                                   ? QStringLiteral("单据%1的库存已有变化，请重新取消审核！").arg(number)
                                   : msg,
                               true);
        }
    }
    // Leftover unapproved copies under the same number.
    c.execNative(QStringLiteral("delete from %1 where %2=0 and gl_djh=:n").arg(k.headTable, k.headStatus), n);

    // The discount pseudo-goods moves no stock.
    const db::Result rows = c.queryNative(
        QStringLiteral("select id,g_sn,ck_sn,gl_sl,gl_dj,gl_kdrq,id2 from jxc_goodslist where gl_djh=:n "
                       "and g_sn<>'00000000' order by id"),
        n);
    // Each goods/warehouse pair is recalculated once, after the rows are
    // gone, from the earliest date the document touched it; its stock row
    // then takes the quantity and the average in one write, and each goods
    // row its stock, counter and average in one more.
    struct Move {
        // Signed amounts to add to the stock row. With unStockSign -1, two lines of 5 and 3 of one
        // goods add up to -8, written once.
        double qty = 0, sold = 0;
    };
    struct GoodsMove {
        double qty = 0;
        int rows = 0;
        double lastPrice = 0;
    };
    // Keyed by the warehouse of the ledger row, while moves is keyed by the head's warehouse for
    // kinds with WarehouseOf::Head. The two key sets can therefore differ, which the loops over
    // costs and moves allow for.
    QMap<QPair<QString, QString>, QString> pairs;   // walked pair -> earliest date
    QMap<QPair<QString, QString>, Move> moves;       // stock row -> what leaves it
    QMap<QString, GoodsMove> goodsMoves;
    int step = 0;
    for (const auto& r : rows.rows) {
        const QString goods = r[1].toString();
        const QString rowWh = r[2].toString();
        const double s = num(r[3]);
        const QString wh = k.warehouseOf == WarehouseOf::Head ? h.warehouse : rowWh;
        Move& m = moves[qMakePair(goods, wh)];
        m.qty += k.unStockSign * s;
        m.sold += k.unSold ? -s : 0;
        GoodsMove& g = goodsMoves[goods];
        g.qty += k.unGoodsSign * s;
        ++g.rows;
        // The rows come in id order, so the price of the last line stays.
        g.lastPrice = num(r[4]);
        // For this kind id2 names a line of jxc_bmlysp, whose ly_hhsl gets the quantity added
        // back. It is done here, while the ledger rows holding id2 have been read line by line.
        if (k.key == QLatin1String("LT") && !r[6].isNull())
            c.execNative(QStringLiteral("update jxc_bmlysp set ly_hhsl=round(coalesce(ly_hhsl,0)+:s,6) where id=:i"),
                         db::Params::of({{"s", s}, {"i", r[6].toLongLong()}}));
        const QString date = r[5].toString();
        const auto key = qMakePair(goods, rowWh);
        // Dates are compared as text. Starting at the earliest one lets a single walk cover all of
        // the document's rows of the pair.
        if (!pairs.contains(key) || date < pairs[key])
            pairs[key] = date;
        ++step;
        if (uncheck_testing::afterStep)
            uncheck_testing::afterStep(step);
    }
    // Has to come before the walks, or they would count the document's own rows again. It also
    // removes the discount rows the select above left out.
    c.execNative(QStringLiteral("delete from jxc_goodslist where gl_djh=:n"), n);
    const bool setsCost = ledger::stockCostAfterWalk();
    QMap<QPair<QString, QString>, double> costs;
    for (auto it = pairs.constBegin(); it != pairs.constEnd(); ++it) {
        double last = 0;
        // Takes the last cost back only when setsCost is on; it is kept so that the stock row gets
        // quantity and average together.
        ledger::recalcPair(it.key().first, it.key().second, it.value(), 0, setsCost ? &last : nullptr);
        if (setsCost)
            costs.insert(it.key(), last);
        ++step;
        if (uncheck_testing::afterStep)
            uncheck_testing::afterStep(step);
    }
    // A pair that was not walked under this warehouse has no cost, and a null pointer is passed in
    // its place.
    for (auto it = moves.constBegin(); it != moves.constEnd(); ++it) {
        const auto cost = costs.constFind(it.key());
        ledger::moveStockExisting(it.key().first, it.key().second, it.value().qty, it.value().sold,
                                  cost == costs.constEnd() ? nullptr : &cost.value());
    }
    // a walked pair whose stock row moved under the head's warehouse
    for (auto it = costs.constBegin(); it != costs.constEnd(); ++it)
        if (!moves.contains(it.key()))
            ledger::moveStockExisting(it.key().first, it.key().second, 0, 0, &it.value());
    // A kind with a counter but unGoodsSign 0 still sets g_kc, to which it then adds 0.
    const bool goodsMove = k.unGoodsSign != 0 || !k.unCounter.isEmpty();
    if (goodsMove || k.unAverage) {
        QStringList sets;
        if (goodsMove)
            sets << QStringLiteral("g_kc=round(coalesce(g_kc,0)+?,6)");
        // The counter moves by step times lines: a step of -1 and three lines take off 3. The
        // brackets keep a negative step whole.
        if (!k.unCounter.isEmpty())
            sets << QStringLiteral("%1=coalesce(%1,0)+(%2)*?").arg(k.unCounter).arg(k.unCounterStep);
        if (k.unAverage)
            sets << QStringLiteral("g_pjjj=?");
        // One text serves every goods. The parameters are positional, so they must be added in the
        // order of sets, with g_sn last.
        const QString goodsSql = QStringLiteral("update jxc_goods set ") + sets.join(',') + QStringLiteral(" where g_sn=?");
        for (auto it = goodsMoves.constBegin(); it != goodsMoves.constEnd(); ++it) {
            db::Params p;
            if (goodsMove)
                p.positional << it.value().qty;
            if (!k.unCounter.isEmpty())
                p.positional << it.value().rows;
            // the average of the stock rows as they are now
            if (k.unAverage)
                p.positional << ledger::goodsAverageOr(it.key(), it.value().lastPrice);
            p.positional << it.key();
            c.execNative(goodsSql, p);
        }
    }

    // Unapproved copies of the number were deleted above, so the head set back here does not meet
    // a stale one.
    c.execNative(QStringLiteral("update %1 set %2=0,%3='',%4='' where gl_djh=:n")
                     .arg(k.headTable, k.headStatus, k.headCheckDate, k.headChecker),
                 n);
    if (k.balance) {
        // each balance row taken out moves the later rows of its party's
        // chain back by its amount
        const db::Result own = c.queryNative(
            QStringLiteral("select id,k_rq,k_ghskh,k_type,coalesce(k_qcje,0)+coalesce(k_yfje,0)-coalesce(k_sfje,0) "
                           "from jxc_ysyfk where gl_djh=:n order by id"),
            n);
        c.execNative(QStringLiteral("delete from jxc_ysyfk where gl_djh=:n"), n);
        for (const auto& r : own.rows)
            posting::shiftLaterBalances(r[2].toString(), r[3].toString(), r[1].toString(), r[0].toLongLong(),
                                        -num(r[4]));
        // With no balance row of its own there is no amount to shift by, so the party's chain is
        // summed again from the document's date.
        if (own.rows.isEmpty())
            recalcBalances(h.party, k.partyTypeCode(), h.date);
    }
    writeLog(k.unapproveLog + number);
    t.commit();
    // Filled in only after the commit, so a number in the outcome means the un-approval is done.
    o.number = number;
    o.id = h.id;
    return o;
}

}  // namespace docs

// laterRefusal compares with exactly this word and shows every other text as a refusal.
QString checkUnapproveAllowed(const QString&) { return QStringLiteral("ok"); }
QString checkDocAllowed(const QString&, const QString&) { return QStringLiteral("ok"); }
bool allowUnapproveByOther(const QString&, int, const QString&) { return true; }
