/*
 * Takes a document from its first line to approval, for whatever kind the passed DocKindDef
 * describes. A draft is a set of lines under a number with the operator's name and no head of that
 * operator; savePending() adds the head, and approve() posts the document. The writing routines
 * follow one pattern: open a transaction, read again that the document is still what the caller
 * saw, write, check and commit. Returning without the commit takes the writes back. Questions to
 * the user are asked before the transaction opens, and their grounds are tested again inside it.
 */
#include "core/docservice.h"

#include "core/bookvalues.h"
#include "core/codes.h"
#include "core/datamodule.h"
#include "core/doctotals.h"
#include "core/loginstate.h"
#include "core/numberinput.h"
#include "core/oplog.h"
#include "core/periodclose.h"
#include "core/payrecords.h"
#include "core/posting.h"
#include "core/rounding.h"
#include "core/stockcheck.h"
#include "core/stockledger.h"
#include "platform/db/sqlnumber.h"

#include <QDate>
#include <algorithm>

namespace docs {
namespace {

const QString kDiscount = QStringLiteral("00000000");

db::Connection& conn() { return accountDb(); }

// An SQL sum over no rows is NULL, so a document without lines totals 0 here.
double num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

bool any(const QString& sql, const db::Params& p) { return !conn().queryNative(sql, p).rows.isEmpty(); }

// Kinds sharing their tables (LY/LT, SC/ST) are told apart by the number's
// prefix; their kind column is written, never filtered on (rows stored
// without it are found all the same).

// Decimals of a line amount computed from price and quantity.
int lineAmountDecimals() { return isTrue(sysParams.cs_zjews) ? totalDecimals() : amountDecimals; }

// "*coalesce(rate,1)" for kinds whose lines keep a discount rate.
QString rateFactor(const DocKindDef& k)
{
    // The result is appended to a product in SQL, so a kind without a rate column adds nothing. A
    // line whose rate is NULL counts as undiscounted: price 10 and quantity 3 stay 30.
    return k.lineRate.isEmpty() ? QString() : QStringLiteral("*coalesce(%1,1)").arg(k.lineRate);
}

// Looks at the number alone: whichever operator, pending or approved, and either kind of a shared
// head table.
bool headHolds(const DocKindDef& k, const QString& number)
{
    return any(QStringLiteral("select id from %1 where gl_djh=:n limit 1").arg(k.headTable),
               db::Params::of({{"n", number}}));
}

// The dividing line between draft and saved document. Draft lines are found by number and
// operator; once the operator has a head under that number, the same lines belong to the saved
// document and the draft routines must leave them alone.
bool ownHeadHolds(const DocKindDef& k, const QString& number)
{
    return any(QStringLiteral("select id from %1 where gl_djh=:n and a_name=:op limit 1").arg(k.headTable),
               db::Params::of({{"n", number}, {"op", curAdminName}}));
}

// Counts the discount line along with the goods, unlike draftGoodsCount().
int ownLineCount(const DocKindDef& k, const QString& number)
{
    return conn()
        .queryNative(QStringLiteral("select count(*) from %1 where gl_djh=:n and a_name=:op").arg(k.lineTable),
                     db::Params::of({{"n", number}, {"op", curAdminName}}))
        .rows[0][0]
        .toInt();
}

// withRemark false: a line entered without one (barcode) stores none.
qint64 insertLine(const DocKindDef& k, const QString& number, const Line& l, bool withRemark = true)
{
    // cols and p.positional grow together, because values are bound to the question marks by
    // position. The keys of l.extra go into the statement as column names, so each must be a
    // column of the line table that is not listed already.
    QStringList cols{QStringLiteral("gl_djh"), k.linePrice, k.lineQty, k.lineAmount, QStringLiteral("g_sn"),
                     QStringLiteral("a_name")};
    db::Params p;
    p.positional = {number, l.price, l.qty, l.amount, l.goods, curAdminName};
    // Kinds whose lines keep no remark (stocktake, loss, overflow) have no column for it.
    if (!k.lineRemark.isEmpty()) {
        cols << k.lineRemark;
        p.positional << (withRemark ? QVariant(l.remark) : QVariant());
    }
    if (!k.lineKindColumn.isEmpty()) {
        cols << k.lineKindColumn;
        p.positional << k.lineKindValue;
    }
    if (!k.lineBlankColumn.isEmpty()) {
        cols << k.lineBlankColumn;
        p.positional << QStringLiteral("");
    }
    for (auto it = l.extra.constBegin(); it != l.extra.constEnd(); ++it) {
        cols << it.key();
        p.positional << it.value();
    }
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    conn().execNative(QStringLiteral("insert into %1 (%2) values (%3)")
                          .arg(k.lineTable, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                      p);
    return conn().lastInsertId();
}

// The pending head a pending page shows, read inside the caller's transaction.
struct PendingHead {
    qint64 id = 0;
    QString number, owner, date, warehouse;
    int status = 0, settlement = 0;
    double due = 0, paid = 0;
};

// Selecting null for a role the kind lacks keeps the positions of the result fixed, so
// readHeadById() can read v[3] to v[7] whatever the kind.
QString col(const QString& c) { return c.isEmpty() ? QStringLiteral("null") : c; }

bool readHeadById(const DocKindDef& k, qint64 id, PendingHead& h)
{
    // A status of NULL is read as 0, which means pending. False means that there is no head with
    // this id, and h is then left as it was.
    const db::Result r = conn().queryNative(
        QStringLiteral("select gl_djh,coalesce(%1,0),a_name,%2,%3,%4,%5,%6 from %7 where id=:id")
            .arg(k.headStatus, col(k.headDate), col(k.headWarehouse), col(k.headDue), col(k.headPaid),
                 col(k.headSettlement), k.headTable),
        db::Params::of({{"id", id}}));
    if (r.rows.isEmpty())
        return false;
    const auto& v = r.rows[0];
    h.id = id;
    h.number = v[0].toString();
    h.status = v[1].toInt();
    h.owner = v[2].toString();
    h.date = v[3].toString();
    h.warehouse = v[4].toString();
    // Due and paid keep their stored sign. A return saved with 50 paid holds -50, and callers
    // multiply by ledgerSign to get back the 50 the operator sees.
    h.due = num(v[5]);
    h.paid = num(v[6]);
    h.settlement = v[7].toInt();
    return true;
}

// Inside the transaction: the pending document is still what the page
// shows (there, pending, under its number); else the refusal saying so.
Outcome checkPending(const DocKindDef& k, const Doc& d, PendingHead& h)
{
    if (!readHeadById(k, d.headId, h))
        return refused(QStringLiteral("单据%1已不存在（可能已被其他工作站删除），请刷新后再操作！").arg(d.number), true);
    if (h.status != 0)
        return refused(QStringLiteral("单据%1已经审核（可能是其他工作站审核的），不能再修改！").arg(d.number), true);
    // changePending() and renumberDuplicates() can renumber a head while a page still shows the
    // old number. Writing under that number could then touch another document's lines.
    if (h.number != d.number)
        return refused(QStringLiteral("单据%1的单号已被其他工作站更改为%2，请刷新后再操作！").arg(d.number, h.number), true);
    return {};
}

// Inside the transaction: the line belongs to the document written to (a
// draft line: the operator's, under the draft's number, which no head of
// the operator holds).
Outcome checkLine(const DocKindDef& k, const Doc& d, qint64 lineId)
{
    const db::Result r = conn().queryNative(
        QStringLiteral("select gl_djh,a_name from %1 where id=:id").arg(k.lineTable),
        db::Params::of({{"id", lineId}}));
    const QString gone = QStringLiteral("该商品已不在单据%1中（可能已被其他工作站修改、保存或删除），请刷新后再操作！").arg(d.number);
    if (r.rows.isEmpty() || r.rows[0][0].toString() != d.number)
        return refused(gone, true);
    // For a draft the number is not enough, since several operators can have lines under the same
    // one. A pending document's line is accepted whoever entered it.
    if (d.isDraft() && (r.rows[0][1].toString() != curAdminName || ownHeadHolds(k, d.number)))
        return refused(gone, true);
    return {};
}

// Inside the transaction: the draft's or the pending document's check.
Outcome checkTarget(const DocKindDef& k, const Doc& d)
{
    // A draft has no head to compare with; who owns its number is settled by ensureOwnNumber()
    // when lines are added.
    if (d.isDraft())
        return {};
    PendingHead h;
    return checkPending(k, d, h);
}

// Inside the transaction: the document's check, then the line's.
Outcome checkTargetLine(const DocKindDef& k, const Doc& d, qint64 lineId)
{
    Outcome o = checkTarget(k, d);
    if (o.ok())
        o = checkLine(k, d, lineId);
    return o;
}

// An approved document of the kind holds the number.
bool approvedHolds(const DocKindDef& k, const QString& number)
{
    // headKindCondition() brings its own "and" and is empty for a kind with tables of its own, so
    // it can follow the status test directly.
    return any(QStringLiteral("select id from %1 where gl_djh=:r and %2=1%3 limit 1")
                   .arg(k.headTable, k.headStatus, k.headKindCondition()),
               db::Params::of({{"r", number}}));
}

// Balances the lines to the paid amount (settlement 0) with the kind's rule.
void balanceLines(const DocKindDef& k, const QString& number, double paid, double due)
{
    // Kinds other than CJ and XS pass through unchanged, even those that may hold a discount line.
    if (k.key == QLatin1String("CJ"))
        balancePurchaseTotal(number, paid, due);
    else if (k.key == QLatin1String("XS"))
        balanceSaleTotal(number, paid, due);
}

double linesTotal(const DocKindDef& k, const QString& number, bool skipDiscountLine)
{
    // Sums the lines of all operators under the number, as a saved document needs it; draftTotal()
    // is limited to the current operator.
    return num(conn()
                   .queryNative(QStringLiteral("select sum(%1) from %2 where gl_djh=:n%3")
                                    .arg(k.lineAmount, k.lineTable,
                                         skipDiscountLine ? QStringLiteral(" and g_sn<>'00000000'") : QString()),
                                db::Params::of({{"n", number}}))
                   .rows[0][0]);
}

// Stocktakes: the goods whose book quantity in the warehouse moved since
// they were counted (approval posts counted minus the book as it is then),
// told as the operator reads them: the goods, the difference counted and
// the difference approval will post. Empty when none moved.
QString bookMovedSinceCount(const DocKindDef& k, const QString& number, const QString& warehouse)
{
    if (k.lineBookQty.isEmpty())
        return {};
    // Goods without a stock row in the warehouse count as 0 through the left join. Both quantities
    // are rounded to six decimals, so tiny binary remainders do not pass for movement. The order
    // by id keeps the text stable: approve() compares the text shown to the operator with a second
    // one built inside the transaction.
    const db::Result moved = conn().queryNative(
        QStringLiteral("select l.g_sn,g.g_name,l.%1,coalesce(l.%2,0),coalesce(s.kc_sl,0) from %3 l "
                       "join jxc_goods g on g.g_sn=l.g_sn left join jxc_kcsp s on s.g_sn=l.g_sn and s.ck_sn=:ck "
                       "where l.gl_djh=:n and round(coalesce(l.%2,0),6)<>round(coalesce(s.kc_sl,0),6) order by l.id")
            .arg(k.lineQty, k.lineBookQty, k.lineTable),
        db::Params::of({{"n", number}, {"ck", warehouse}}));
    if (moved.rows.isEmpty())
        return {};
    const int shown = 10;
    QStringList lines;
    // Counted 12, with 10 on the book then and 9 now, tells a difference of 2 at the count and 3
    // to be posted. If 13 goods moved, ten are listed and a closing line gives the 13.
    for (int i = 0; i < moved.rows.size() && i < shown; ++i) {
        const auto& r = moved.rows[i];
        const double counted = num(r[2]), then = num(r[3]), now = num(r[4]);
        lines << QStringLiteral("“%1 %2”：盘点时库存%3，差异%4；现在库存%5，差异%6")
                     .arg(r[0].toString(), r[1].toString(), sqlnum::plain(then), sqlnum::plain(ledger::round6(counted - then)),
                          sqlnum::plain(now), sqlnum::plain(ledger::round6(counted - now)));
    }
    if (moved.rows.size() > shown)
        lines << QStringLiteral("……共%1种商品").arg(moved.rows.size());
    return QStringLiteral("单据%1盘点之后，以下商品的库存数量已发生变化，审核将按现在的库存计算盘盈盘亏：")
               .arg(number) +
           QStringLiteral("\r\n\r\n") + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n") +
           QStringLiteral("确定要审核吗？");
}

// How a refusal names a further line column of the kind.
QString columnWord(const DocKindDef& k, const QString& column)
{
    // The table holds pointers to fields of DocKindDef, so one list serves each kind whatever its
    // columns are called. The first role that holds the column gives the word; a column in none of
    // these roles is named by itself.
    const QList<std::pair<QString DocKindDef::*, const char*>> words{
        {&DocKindDef::linePrice, "单价"},         {&DocKindDef::lineQty, "数量"},
        {&DocKindDef::lineAmount, "金额"},        {&DocKindDef::lineCost, "成本价"},
        {&DocKindDef::lineTotalCost, "成本金额"}, {&DocKindDef::lineRate, "打折率"},
        {&DocKindDef::lineNetAmount, "折后金额"}, {&DocKindDef::lineBookQty, "库存数量"},
        {&DocKindDef::lineSalePrice, "售价"}};
    for (const auto& [role, word] : words)
        if (!(k.*role).isEmpty() && (k.*role).compare(column, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(word);
    return column;
}

QString goodsWord(const QString& goods, const QString& what)
{
    return QStringLiteral("商品“%1”的%2").arg(goods, what);
}

// The columns of a goods line whose sign is kept, with the sign: price,
// cost and sale price never below zero, the discount rate above zero (a
// rate of 0 would give the goods away whatever the net amount shows), the
// quantity as the kind says. The discount line "00000000" keeps its own
// signs.
QList<std::pair<QString, numberinput::Sign>> signedColumns(const DocKindDef& k)
{
    // Price and quantity come first and do not depend on the kind having a special column. The
    // order matters to storedSignRefusal(), which pairs entry i with result column i + 1.
    QList<std::pair<QString, numberinput::Sign>> out{{k.linePrice, lineFieldSign(k, LineField::Price)},
                                                     {k.lineQty, lineFieldSign(k, LineField::Qty)}};
    for (QString DocKindDef::*role : {&DocKindDef::lineCost, &DocKindDef::lineRate, &DocKindDef::lineSalePrice})
        if (!(k.*role).isEmpty())
            out.append({k.*role, role == &DocKindDef::lineRate ? numberinput::Sign::Positive
                                                               : numberinput::Sign::NotNegative});
    return out;
}

bool isDiscountLine(const QString& goods) { return goods == QLatin1String(ledger::discountGoods()); }

// A condition true for a stored value of the column that breaks the sign.
QString breaks(const QString& column, numberinput::Sign sign)
{
    // In SQL these comparisons are not true for NULL, so a figure that was not stored does not
    // count as a breach. Any gives an empty text, which storedSignRefusal() leaves out.
    switch (sign) {
    case numberinput::Sign::NotNegative:
        return column + QStringLiteral("<0");
    case numberinput::Sign::Positive:
        return column + QStringLiteral("<=0");
    case numberinput::Sign::NonZero:
        return column + QStringLiteral("=0");
    case numberinput::Sign::Any:
        break;
    }
    return {};
}

// The first stored goods line under the number with a figure of the wrong
// sign, named as the line dialogs name it; empty when there is none.
QString storedSignRefusal(const DocKindDef& k, const QString& number)
{
    const auto columns = signedColumns(k);
    QStringList names, conditions;
    // names takes each column, conditions only those with a rule. Price has a rule for each kind,
    // so the bracket in the statement is not left empty.
    for (const auto& [column, sign] : columns) {
        names << column;
        if (const QString c = breaks(column, sign); !c.isEmpty())
            conditions << c;
    }
    const db::Result r = conn().queryNative(
        QStringLiteral("select g_sn,%1 from %2 where gl_djh=:n and g_sn<>:d and (%3) order by id limit 1")
            .arg(names.join(QLatin1Char(',')), k.lineTable, conditions.join(QStringLiteral(" or "))),
        db::Params::of({{"n", number}, {"d", QString::fromLatin1(ledger::discountGoods())}}));
    if (r.rows.isEmpty())
        return {};
    const auto& v = r.rows[0];
    // The query finds a row that breaks some rule but does not say which one. The loop tests the
    // figures again in the same order to name the first; v[0] is the goods number, hence i + 1.
    for (int i = 0; i < columns.size(); ++i)
        if (const QString why = bookvalues::signRefusal(goodsWord(v[0].toString(), columnWord(k, columns[i].first)),
                                                        num(v[i + 1]), columns[i].second);
            !why.isEmpty())
            return why;
    return {};
}

// Stored figures of the lines under the number and their total: what the
// book keeps, else the refusal naming the first one that is not (a product
// of two figures that each fit may not, and a goods line's price or
// quantity of the wrong sign). Read inside the writing transaction, after
// the write, so a refusal takes the write back.
QString storedLinesRefusal(const DocKindDef& k, const QString& number)
{
    if (const QString why = storedSignRefusal(k, number); !why.isEmpty())
        return why;
    const QString limit = sqlnum::sql(numberinput::kLargest);
    // The discount line is exempt from the sign test but not from this one, and abs() catches its
    // large negative figures as well.
    const db::Result r = conn().queryNative(
        QStringLiteral("select g_sn,%1,%2,%3 from %4 where gl_djh=:n and (abs(%1)>%5 or abs(%2)>%5 or abs(%3)>%5) "
                       "order by id limit 1")
            .arg(k.linePrice, k.lineQty, k.lineAmount, k.lineTable, limit),
        db::Params::of({{"n", number}}));
    if (!r.rows.isEmpty()) {
        const auto& v = r.rows[0];
        const QStringList words{QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("金额")};
        for (int i = 1; i <= 3; ++i)
            if (const QString why = bookvalues::figureRefusal(goodsWord(v[0].toString(), words[i - 1]), num(v[i]));
                !why.isEmpty())
                return why;
    }
    // Lines that fit one by one can still add up past the limit. This sum includes the discount
    // line.
    return bookvalues::figureRefusal(QStringLiteral("单据%1的合计金额").arg(number), linesTotal(k, number, false));
}

QString paidWord(const DocKindDef& k)
{
    return k.party == PartyType::Customer ? QStringLiteral("实收金额") : QStringLiteral("实付金额");
}

// The amount paid as shown (a return's too, stored negative) is never
// below zero: no window takes money back by a sign.
QString paidRefusal(const DocKindDef& k, double paid)
{
    // Expects the amount as the operator sees it, so a stored one must first be multiplied by
    // ledgerSign: -50 on a return's head becomes 50. Passed as stored, it would be refused as
    // negative.
    if (QString why = bookvalues::figureRefusal(paidWord(k), paid); !why.isEmpty())
        return why;
    return bookvalues::signRefusal(paidWord(k), paid, numberinput::Sign::NotNegative);
}

}  // namespace

// --- figures and dates a caller sends -----------------------------------------

QString lineRefusal(const DocKindDef& k, const Line& l)
{
    const QList<std::pair<const char*, double>> figures{{"单价", l.price}, {"数量", l.qty}, {"金额", l.amount}};
    for (const auto& [word, value] : figures)
        if (const QString why = bookvalues::figureRefusal(goodsWord(l.goods, QString::fromUtf8(word)), value);
            !why.isEmpty())
            return why;
    for (auto it = l.extra.constBegin(); it != l.extra.constEnd(); ++it)
        if (const QString why = bookvalues::figureRefusal(goodsWord(l.goods, columnWord(k, it.key())), it.value());
            !why.isEmpty())
            return why;
    // The size limits above hold for the discount line too; the sign rules below do not.
    if (isDiscountLine(l.goods))
        return {};
    for (const auto& [column, sign] : signedColumns(k)) {
        // Price and quantity are fields of Line; cost, rate and sale price arrive in extra under
        // their column names. A column the caller did not send gives an invalid QVariant and is
        // skipped. That differs from sending 0: a rate of 0 is refused.
        const QVariant value = column == k.linePrice ? QVariant(l.price)
                               : column == k.lineQty ? QVariant(l.qty)
                                                     : l.extra.value(column);
        if (!value.isValid())
            continue;
        if (const QString why = bookvalues::signRefusal(goodsWord(l.goods, columnWord(k, column)), value.toDouble(), sign);
            !why.isEmpty())
            return why;
    }
    return {};
}

QString headRefusal(const DocKindDef& k, const Head& h)
{
    if (const QString why = bookvalues::dateRefusal(h.date); !why.isEmpty())
        return why;
    const bool customer = k.party == PartyType::Customer;
    if (const QString why = paidRefusal(k, h.paid); !why.isEmpty())
        return why;
    // A missing due amount is no error: savePending() then takes the total of the draft's lines.
    if (h.due)
        if (const QString why = bookvalues::figureRefusal(customer ? QStringLiteral("应收金额") : QStringLiteral("应付金额"), *h.due);
            !why.isEmpty())
            return why;
    for (auto it = h.extra.constBegin(); it != h.extra.constEnd(); ++it)
        if (const QString why = bookvalues::figureRefusal(it.key(), it.value()); !why.isEmpty())
            return why;
    return {};
}

// --- draft lines --------------------------------------------------------------

double draftTotal(const DocKindDef& k, const QString& number, bool skipDiscountLine)
{
    return num(conn()
                   .queryNative(QStringLiteral("select sum(%1) from %2 where gl_djh=:n and a_name=:op%3")
                                    .arg(k.lineAmount, k.lineTable,
                                         skipDiscountLine ? QStringLiteral(" and g_sn<>'00000000'") : QString()),
                                db::Params::of({{"n", number}, {"op", curAdminName}}))
                   .rows[0][0]);
}

int draftGoodsCount(const DocKindDef& k, const QString& number)
{
    return conn()
        .queryNative(QStringLiteral("select count(*) from %1 where gl_djh=:n and a_name=:op and g_sn<>'00000000'")
            .arg(k.lineTable),
                     db::Params::of({{"n", number}, {"op", curAdminName}}))
        .rows[0][0]
        .toInt();
}

QString freshNumber(const DocKindDef& k, const QString& date)
{
    // Both tables are asked, because a draft has lines but no head and its number shows in the
    // line table alone. The comparison goes by characters, so it orders numbers correctly only
    // while their serials are equally long. Drawing a number does not reserve it; the routines
    // here draw it and write under it in one transaction.
    const QString a = getNewDocNoForDate(k.headTable, QStringLiteral("gl_djh"), k.key, date);
    const QString b = getNewDocNoForDate(k.lineTable, QStringLiteral("gl_djh"), k.key, date);
    QString n = a > b ? a : b;
    if (k.paymentsHoldNumbers) {
        // a number a payment was taken under is not drawn again
        const QString held = payrecords::highestNumber(n.left(8));
        if (!held.isEmpty()) {
            // The first eight characters are the kind's two letters and the date as yyMMdd, the
            // rest is the serial. If payments hold numbers up to XS2403151007, the candidate is
            // XS2403151008, taken when it is greater than the number found so far.
            const QString next = n.left(8) + QString::number(held.mid(8).toInt() + 1);
            if (next > n)
                n = next;
        }
    }
    return n;
}

QString paymentHolder(const DocKindDef& k, const QString& number)
{
    // Once a head holds the number, the payment no longer reserves it for a draft and the answer
    // is empty. savePending() needs the operator behind the payment even then and asks
    // payrecords::holder() directly.
    if (!k.paymentsHoldNumbers || headHolds(k, number))
        return {};
    return payrecords::holder(number);
}

bool numberIsOwn(const DocKindDef& k, const QString& number)
{
    // The tests run in order of weight. A head rules the number out for a draft, even the
    // operator's own head. Next, a payment decides by the operator it was taken for. Without
    // either, use by others in the line table decides.
    if (headHolds(k, number))
        return false;
    // the money was taken under this number: its sale keeps it, whoever else drafted under it
    const QString payer = paymentHolder(k, number);
    if (!payer.isEmpty())
        return payer == curAdminName;
    return !isUsedByOthers(k.lineTable, QStringLiteral("gl_djh"), number);
}

QString paidDraft(const DocKindDef& k)
{
    if (!k.paymentsHoldNumbers)
        return {};
    // A payment still waiting ties its draft just as one with a fee above 0 does. The number must
    // still have lines of the operator and no head; if several records match, the newest wins.
    const db::Result r = conn().queryNative(
        QStringLiteral("select w.gl_djh from jxc_wxfk w where w.a_name=:op and (w.err_msg=:w or w.total_fee>0) and "
                       "exists (select 1 from %1 l where l.gl_djh=w.gl_djh and l.a_name=:op) and not exists (select 1 "
                       "from %2 h where h.gl_djh=w.gl_djh) order by w.id desc limit 1")
            .arg(k.lineTable, k.headTable),
        db::Params::of({{"op", curAdminName}, {"w", QString::fromUtf8(payrecords::kWaiting)}}));
    return r.rows.isEmpty() ? QString() : r.rows[0][0].toString();
}

int moveDraftLines(const DocKindDef& k, const QString& from, const QString& to)
{
    if (from == to)
        return 0;
    db::Transaction t(conn());
    int moved = 0;
    // With an own head under the old number the lines belong to a saved document, so nothing moves
    // and the result is 0.
    if (!ownHeadHolds(k, from))
        moved = conn().execNative(
            QStringLiteral("update %1 set gl_djh=:to where gl_djh=:from and a_name=:op").arg(k.lineTable),
            db::Params::of({{"to", to}, {"from", from}, {"op", curAdminName}}));
    t.commit();
    return moved;
}

QString ensureOwnNumber(const DocKindDef& k, const QString& number, const QString& date)
{
    db::Transaction t(conn());
    QString n = number;
    if (!numberIsOwn(k, number)) {
        // The draft stays in one piece: the lines already entered move to the new number together.
        // Suppose another operator's head took XS2403151001: this operator's lines leave it, and
        // the caller must go on with the number returned.
        n = freshNumber(k, date);
        moveDraftLines(k, number, n);
    }
    t.commit();
    return n;
}

namespace {

// The number lines are written under: a pending document's own, a draft's
// made the operator's own (ensureOwnNumber). Joins the caller's transaction.
QString targetNumber(const DocKindDef& k, const Doc& d, const QString& date)
{
    // Without an open transaction another workstation could take the number between its choice and
    // the first line written under it.
    Q_ASSERT(conn().transactionDepth() > 0);
    return d.isDraft() ? ensureOwnNumber(k, d.number, date) : d.number;
}

// Why the lines of the number, as they stand inside the transaction, cannot
// stay: a sale whose customer paid by scan owes no less than the gateway
// took (its lines with the discount line: what its paid amount follows; a
// saved document's all, a draft's the operator's). Empty when they can.
QString takenMoneyRefusal(const DocKindDef& k, const QString& number)
{
    if (!k.paymentsHoldNumbers)
        return {};
    return payrecords::dueRefusal(number, headHolds(k, number) ? linesTotal(k, number, false)
                                                               : draftTotal(k, number, false));
}

// What a routine that wrote lines of o.number ends with: the document's lines
// checked again as stored, then the transaction committed; a refusal leaves
// it to roll back as it ends, so nothing is written.
Outcome commitLines(db::Transaction& t, const DocKindDef& k, const Outcome& o)
{
    if (const QString why = storedLinesRefusal(k, o.number); !why.isEmpty())
        return refused(why);
    if (const QString why = takenMoneyRefusal(k, o.number); !why.isEmpty())
        return refused(why);
    t.commit();
    return o;
}

}  // namespace

Outcome addDraftLine(const DocKindDef& k, const QString& number, const QString& date, const Line& line)
{
    if (const QString why = lineRefusal(k, line); !why.isEmpty())
        return refused(why);
    db::Transaction t(conn());
    Outcome o;
    // The number can change here, so the caller has to continue with o.number and not with the one
    // it passed in.
    o.number = ensureOwnNumber(k, number, date);
    o.id = insertLine(k, o.number, line);
    return commitLines(t, k, o);
}

// Adds one piece: the operator's newest line of the goods grows by 1, or a new line is made when
// there is none. An existing line keeps its own price and further columns; the arguments price and
// extra are stored on a new line only.
Outcome addOneOfGoods(const DocKindDef& k, const QString& number, const QString& date, const QString& goods, double price,
                      const QVariantMap& extra)
{
    Line one;
    one.goods = goods;
    one.price = price;
    one.qty = 1;
    one.extra = extra;
    if (const QString why = lineRefusal(k, one); !why.isEmpty())
        return refused(why);
    db::Connection& c = conn();
    db::Transaction t(c);
    Outcome o;
    o.number = ensureOwnNumber(k, number, date);
    const db::Result line = c.queryNative(
        QStringLiteral("select id from %1 where g_sn=:g and gl_djh=:n and a_name=:op order by id desc limit 1")
            .arg(k.lineTable),
        db::Params::of({{"g", goods}, {"n", o.number}, {"op", curAdminName}}));
    if (!line.rows.isEmpty()) {
        o.id = line.rows[0][0].toLongLong();
        const int n = lineAmountDecimals();
        // The right-hand sides count on reading the row as it was before the update, hence the +1
        // in the amount too. Price 5, quantity 2 and rate 0.9 become quantity 3 and amount 5*3*0.9
        // = 13.5.
        QString sets = QStringLiteral("%1=%1+1,%2=%3")
                           .arg(k.lineQty, k.lineAmount,
                                sqlRound(QStringLiteral("%1*(%2+1)%3").arg(k.linePrice, k.lineQty, rateFactor(k)), n));
        if (!k.lineCost.isEmpty() && !k.lineTotalCost.isEmpty())
            sets += QStringLiteral(",%1=%2").arg(k.lineTotalCost,
                                                 sqlRound(QStringLiteral("coalesce(%1,0)*(%2+1)").arg(k.lineCost, k.lineQty), n));
        c.execNative(QStringLiteral("update %1 set %2 where id=:id").arg(k.lineTable, sets), db::Params::of({{"id", o.id}}));
    } else {
        double amount = price;
        if (isTrue(sysParams.cs_zjews))
            amount = roundTo(amount, totalDecimals());
        Line l;
        l.goods = goods;
        l.price = price;
        l.qty = 1;
        l.amount = amount;
        l.extra = extra;
        // A rate sent by the caller is kept; otherwise the line starts undiscounted.
        if (!k.lineRate.isEmpty() && !l.extra.contains(k.lineRate))
            l.extra.insert(k.lineRate, 1);
        o.id = insertLine(k, o.number, l, false);
    }
    return commitLines(t, k, o);
}

Outcome addKitLines(const DocKindDef& k, const Doc& d, const QString& date, const QString& kit, double qty,
                    const QString& warehouse)
{
    // Written as a negation so that a NaN is refused as well, since NaN > 0 is false.
    if (!(qty > 0))
        return refused(QStringLiteral("数量必须大于0！"));
    if (const QString why = bookvalues::figureRefusal(QStringLiteral("数量"), qty); !why.isEmpty())
        return refused(why);
    db::Connection& c = conn();
    db::Transaction t(c);
    Outcome o = checkTarget(k, d);
    if (!o.ok())
        return o;
    // Without this test a kit that has no components would end as a success that added no line.
    if (!any(QStringLiteral("select id from jxc_plxx where g_sn=:kit limit 1"), db::Params::of({{"kit", kit}})))
        return refused(QStringLiteral("该商品没有配料，不能出库！"));
    o.number = targetNumber(k, d, date);
    const int m = amountDecimals;
    const int n = lineAmountDecimals();
    // each component at its preset sale price and the warehouse's cost (the
    // goods' average where the warehouse keeps no row of it)
    const db::Result parts = c.queryNative(
        QStringLiteral("select c.pl_gsn,coalesce(b.g_sj,0),c.pl_sl,coalesce(d.kc_cbj,b.g_pjjj,0) from jxc_plxx c "
                       "join jxc_goods b on b.g_sn=c.pl_gsn left join jxc_kcsp d on d.g_sn=c.pl_gsn and d.ck_sn=:ck "
                       "where c.g_sn=:kit order by c.id"),
        db::Params::of({{"kit", kit}, {"ck", warehouse}}));
    // a kind without a cost column of its own (requisitions) issues at cost:
    // the cost is its price; the amount comes from the unrounded price
    const bool atCost = k.lineCost.isEmpty();
    // A component needed twice per kit gives 6 for 3 kits. At a price of 1.2345 and two decimals
    // the line shows 1.23, while the amount is 1.2345*6, rounded to 7.41, and not 1.23*6 = 7.38.
    for (const auto& r : parts.rows) {
        Line l;
        l.goods = r[0].toString();
        l.price = roundTo(num(atCost ? r[3] : r[1]), m);
        l.qty = ledger::round6(num(r[2]) * qty);
        l.amount = roundTo(num(atCost ? r[3] : r[1]) * l.qty, n);
        // Unlike the amount, the total cost below is built from the cost already rounded, so it
        // agrees with the cost and quantity shown on the line.
        const double cost = roundTo(num(r[3]), m);
        if (!k.lineRate.isEmpty())
            l.extra.insert(k.lineRate, 1);
        if (!k.lineNetAmount.isEmpty())
            l.extra.insert(k.lineNetAmount, 1);
        if (!k.lineGift.isEmpty())
            l.extra.insert(k.lineGift, QStringLiteral(""));
        if (!k.lineCost.isEmpty())
            l.extra.insert(k.lineCost, cost);
        if (!k.lineTotalCost.isEmpty())
            l.extra.insert(k.lineTotalCost, roundTo(cost * l.qty, n));
        insertLine(k, o.number, l);
    }
    return commitLines(t, k, o);
}

// Pairs line roles with the columns of the basket table jxc_tempspxf that feed them.
// addBasketLines() copies the roles for which the kind names a column, so a new role needs an
// entry here and no change to the copy. Two roles may read the same column, as the amount and the
// net amount do.
const QList<StagedRole>& stagedRoles()
{
    static const QList<StagedRole> map = {
        {&DocKindDef::linePrice, QStringLiteral("ts_dj")},
        {&DocKindDef::lineQty, QStringLiteral("ts_sl")},
        {&DocKindDef::lineAmount, QStringLiteral("ts_zje")},
        {&DocKindDef::lineRemark, QStringLiteral("t_ph")},
        {&DocKindDef::lineNote, QStringLiteral("ts_note")},
        {&DocKindDef::lineRate, QStringLiteral("ts_dzl")},
        {&DocKindDef::lineCost, QStringLiteral("ts_cbj")},
        {&DocKindDef::lineTotalCost, QStringLiteral("ts_zcb")},
        // the amount after discount is the amount the basket computed
        {&DocKindDef::lineNetAmount, QStringLiteral("ts_zje")},
        {&DocKindDef::lineGift, QStringLiteral("t_zp")},
        {&DocKindDef::lineSerial, QStringLiteral("g_xlh")},
        {&DocKindDef::lineBookQty, QStringLiteral("ts_je")},
        {&DocKindDef::lineSalePrice, QStringLiteral("ts_lsj")},
    };
    return map;
}

// An empty result means that this list does not feed the role, as with lineLink, which
// addBasketLines() fills separately for returns.
QString stagingColumn(QString DocKindDef::*role)
{
    for (const StagedRole& s : stagedRoles())
        if (s.role == role)
            return s.staging;
    return {};
}

Outcome addBasketLines(const DocKindDef& k, const Doc& d, const QString& date, const BasketCopy& how)
{
    db::Connection& c = conn();
    db::Transaction t(c);
    Outcome o = checkTarget(k, d);
    if (!o.ok())
        return o;
    o.number = targetNumber(k, d, date);
    const db::Params op = db::Params::of({{"op", curAdminName}});
    const db::Params opNumber = db::Params::of({{"n", o.number}, {"op", curAdminName}});
    // Rows without goods go first, so neither the test for repeated goods nor the insert sees
    // them.
    c.execNative(QStringLiteral("delete from jxc_tempspxf where (g_sn='' or g_sn is null) and a_name=:op"), op);
    // cols names the target columns and values holds the expression for each, in the same order. A
    // pair is added only as a pair, or the select would feed the wrong columns.
    QStringList cols{QStringLiteral("gl_djh"), QStringLiteral("g_sn"), QStringLiteral("a_name")};
    QStringList values{QStringLiteral(":n"), QStringLiteral("g_sn"), QStringLiteral("a_name")};
    for (const StagedRole& s : stagedRoles())
        if (!(k.*s.role).isEmpty()) {
            cols << k.*s.role;
            values << s.staging;
        }
    if (!k.lineKindColumn.isEmpty()) {
        cols << k.lineKindColumn;
        values << QString::number(k.lineKindValue);
    }
    if (!k.lineBlankColumn.isEmpty()) {
        cols << k.lineBlankColumn;
        values << QStringLiteral("''");
    }
    // a return line keeps the line it returns (staged in ghs_sn) and that
    // line's document (t_zp); it has returned and released nothing itself
    if (!k.returnOf.isEmpty()) {
        // The return kind's own roles for returned and released are empty, so the names of these
        // columns come from the row of the kind it returns.
        const DocKindDef& r = dockinds::byKey(k.returnOf);
        cols << k.lineLink << k.lineReturnedNumber << r.lineReturned << r.lineReleased;
        values << QStringLiteral("cast(ghs_sn as integer)") << QStringLiteral("t_zp") << QStringLiteral("0")
               << QStringLiteral("0");
    }
    QString rows = QStringLiteral("from jxc_tempspxf where a_name=:op");
    // An import's verdict sits in one of two columns. A kind that keeps a rate needs ts_dzl for
    // it, so the verdict is in ghs_sn as text; otherwise it is in ts_dzl as a number. Rows with
    // verdict 0 or 1 are copied.
    if (how.importVerdicts)
        rows += values.contains(QLatin1String("ts_dzl")) ? QStringLiteral(" and (ghs_sn='0' or ghs_sn='1')")
                                                         : QStringLiteral(" and (ts_dzl=0 or ts_dzl=1)");
    // Goods already on the document are passed over without a message, before the test for
    // repeated goods could refuse them.
    if (how.skipHeldGoods)
        rows += QStringLiteral(" and g_sn not in (select g_sn from %1 where gl_djh=:n)").arg(k.lineTable);
    // Goods can repeat in two ways: twice among the chosen basket rows, or once there and once on
    // the document. The test uses the same rows text as the insert, so it sees exactly what would
    // be copied.
    if (!k.repeatedGoodsRefusal.isEmpty() &&
        (any(QStringLiteral("select g_sn %1 group by g_sn having count(*)>1").arg(rows), opNumber) ||
         any(QStringLiteral("select id from %1 where gl_djh=:n and g_sn in (select g_sn %2) limit 1")
                 .arg(k.lineTable, rows),
             opNumber)))
        return refused(k.repeatedGoodsRefusal);
    c.execNative(QStringLiteral("insert into %1 (%2) select %3 %4 order by id")
                     .arg(k.lineTable, cols.join(QLatin1Char(',')), values.join(QLatin1Char(',')), rows),
                 opNumber);
    // Empties the operator's whole basket, including rows the filters left out.
    c.execNative(QStringLiteral("delete from jxc_tempspxf where a_name=:op"), op);
    // the rows stay in the basket when the document cannot take them
    return commitLines(t, k, o);
}

Outcome addDraftLinesFrom(const DocKindDef& k, const QString& number, const QString& date, const DocKindDef& from,
                          const QString& fromNumber)
{
    db::Connection& c = conn();
    db::Transaction t(c);
    Outcome o;
    o.number = ensureOwnNumber(k, number, date);
    // The copies take the current operator's name and not the source line's; otherwise they would
    // not count as lines of this draft.
    QStringList cols{QStringLiteral("gl_djh"), QStringLiteral("g_sn"), QStringLiteral("a_name")};
    QStringList values{QStringLiteral(":n"), QStringLiteral("g_sn"), QStringLiteral(":op")};
    // every role both kinds keep; the returned lines' amount after discount
    // is their amount
    const QList<QString DocKindDef::*> roles{&DocKindDef::linePrice, &DocKindDef::lineQty, &DocKindDef::lineAmount,
                                             &DocKindDef::lineRemark, &DocKindDef::lineRate, &DocKindDef::lineCost,
                                             &DocKindDef::lineTotalCost, &DocKindDef::lineGift, &DocKindDef::lineSerial};
    for (QString DocKindDef::*r : roles)
        if (!(k.*r).isEmpty() && !(from.*r).isEmpty()) {
            cols << k.*r;
            values << from.*r;
        }
    if (!k.lineNetAmount.isEmpty()) {
        cols << k.lineNetAmount;
        values << from.lineAmount;
    }
    if (!k.lineKindColumn.isEmpty()) {
        cols << k.lineKindColumn;
        values << QString::number(k.lineKindValue);
    }
    // Quantities and amounts are copied with the sign they have on the source. A return's lines
    // therefore stay positive, and ledgerSign turns the sums when the head is written.
    c.execNative(QStringLiteral("insert into %1 (%2) select %3 from %4 where gl_djh=:r order by id")
                     .arg(k.lineTable, cols.join(QLatin1Char(',')), values.join(QLatin1Char(',')), from.lineTable),
                 db::Params::of({{"n", o.number}, {"op", curAdminName}, {"r", fromNumber}}));
    return commitLines(t, k, o);
}

Outcome addOutstandingLines(const DocKindDef& k, const Doc& d, const QString& date, const QString& fromNumber,
                            bool replaceDraft)
{
    // For kinds with returnOf set; byKey() throws for an empty key.
    const DocKindDef& r = dockinds::byKey(k.returnOf);
    db::Connection& c = conn();
    db::Transaction t(c);
    Outcome o = checkTarget(k, d);
    if (!o.ok())
        return o;
    if (!approvedHolds(r, fromNumber))
        return refused(QStringLiteral("%1%2已不是已审核的单据，不能退回！").arg(r.text, fromNumber), true);
    o.number = targetNumber(k, d, date);
    const db::Params n = db::Params::of({{"n", o.number}, {"op", curAdminName}, {"r", fromNumber}});
    // Has to come before the insert: the remainder subtracts the lines of pending returns, so the
    // draft's old lines would count against the new ones.
    if (replaceDraft && d.isDraft())
        c.execNative(QStringLiteral("delete from %1 where gl_djh=:n and a_name=:op").arg(k.lineTable),
                     db::Params::of({{"n", o.number}, {"op", curAdminName}}));
    // the rest of each line, less what returns not yet approved hold of it
    // (this document's own lines included)
    const QString rest = QStringLiteral("(r.%1-r.%2-coalesce((select sum(x.%3) from %4 x where x.%5=r.id%6 and "
                                        "not exists (select 1 from %7 h where h.gl_djh=x.gl_djh and h.%8=1%9)),0))")
                             .arg(r.lineQty, r.lineReturned, k.lineQty, k.lineTable, k.lineLink, k.lineKindCondition("x"),
                                  k.headTable, k.headStatus, k.headKindCondition("h"));
    // Of 10 issued, with 3 returned and 2 on returns not yet approved, 5 are offered. The released
    // quantity is tested apart: once the remaining 7 are released, 10 > 3+7 is false and the line
    // no longer appears. The later arg() calls fill the lowest marks left, %12 and then %13.
    c.execNative(QStringLiteral("insert into %1 (gl_djh,%2,%3,%4,g_sn,a_name,%5,%6,%7,%8,%9,%10) select :n,%11,r.%3,"
                                "round(%11*r.%3,6),r.g_sn,:op,%12,r.%6,0,0,r.gl_djh,r.id from %13 r where r.gl_djh=:r and "
                                "r.%2>r.%7+r.%8 and %11>0 order by r.id")
                     .arg(k.lineTable, k.lineQty, k.linePrice, k.lineAmount, k.lineKindColumn, k.lineRemark,
                          r.lineReturned, r.lineReleased, k.lineReturnedNumber, k.lineLink, rest)
                     .arg(k.lineKindValue)
                     .arg(r.lineTable),
                 n);
    t.commit();
    return o;
}

Outcome releaseOutstanding(const DocKindDef& k, const QString& number)
{
    db::Connection& c = conn();
    db::Transaction t(c);
    if (!approvedHolds(k, number))
        return refused(QStringLiteral("%1%2已不是已审核的单据！").arg(k.text, number), true);
    const db::Params r = db::Params::of({{"r", number}});
    // Releases the whole rest of a line: 10 issued and 3 returned give 7 released. Lines with
    // nothing outstanding are left alone by the condition.
    c.execNative(QStringLiteral("update %1 set %2=%3-%4 where %3>%4+%2 and gl_djh=:r")
                     .arg(k.lineTable, k.lineReleased, k.lineQty, k.lineReturned),
                 r);
    c.execNative(QStringLiteral("update %1 set %2=0 where %2<0 and gl_djh=:r").arg(k.lineTable, k.lineReleased), r);
    t.commit();
    Outcome o;
    o.number = number;
    return o;
}

void dropDraft(const DocKindDef& k, const QString& number)
{
    db::Transaction t(conn());
    // Once the draft has been saved its lines belong to the document, and dropping the draft must
    // not delete them.
    if (!ownHeadHolds(k, number))
        conn().execNative(QStringLiteral("delete from %1 where gl_djh=:n and a_name=:op").arg(k.lineTable),
                          db::Params::of({{"n", number}, {"op", curAdminName}}));
    t.commit();
}

// --- lines ------------------------------------------------------------------------

numberinput::Sign lineFieldSign(const DocKindDef& k, LineField field)
{
    // signedColumns() takes the signs of price and quantity from here, so a single entered field
    // and a stored line follow one rule. Rate leaves the switch and gets Positive at the end.
    switch (field) {
    case LineField::Price:
        return numberinput::Sign::NotNegative;
    case LineField::Qty:
        return k.lineQtySign;
    case LineField::Rate:
        break;
    }
    return numberinput::Sign::Positive;
}

QString lineFieldWord(LineField field)
{
    switch (field) {
    case LineField::Price:
        return QStringLiteral("单价");
    case LineField::Qty:
        return QStringLiteral("数量");
    case LineField::Rate:
        break;
    }
    return QStringLiteral("打折率");
}

Outcome setLineValue(const DocKindDef& k, const Doc& d, qint64 lineId, LineField field, double value)
{
    // Only the size is checked here. The sign is tested after the write by commitLines(), which
    // reads the stored line and otherwise lets the transaction roll back. The discount line is
    // exempt there, so it can be given a negative figure.
    if (const QString why = bookvalues::figureRefusal(lineFieldWord(field), value); !why.isEmpty())
        return refused(why);
    db::Connection& c = conn();
    db::Transaction t(c);
    Outcome o = checkTargetLine(k, d, lineId);
    if (!o.ok())
        return o;
    const int n = lineAmountDecimals();
    const QString rate = rateFactor(k);
    db::Params p;
    p.positional = {value, lineId};
    // In all three branches the amount is computed from the new value written into the statement,
    // because the column itself still reads as the old one. A price changed to 12 with quantity 3
    // and rate 0.5 gives 18. The value is bound first and the line id last.
    if (field == LineField::Price) {
        c.execNative(QStringLiteral("update %1 set %2=?,%3=%4 where id=?")
                         .arg(k.lineTable, k.linePrice, k.lineAmount,
                              sqlRound(QStringLiteral("%1*%2%3").arg(sqlnum::sql(value), k.lineQty, rate), n)),
                     p);
    } else if (field == LineField::Qty) {
        // A new quantity also changes the total cost, which price and rate do not touch.
        QString sets = QStringLiteral("%1=?,%2=%3").arg(
            k.lineQty, k.lineAmount, sqlRound(QStringLiteral("%1*%2%3").arg(k.linePrice, sqlnum::sql(value), rate), n));
        if (!k.lineCost.isEmpty() && !k.lineTotalCost.isEmpty())
            sets += QStringLiteral(",%1=%2").arg(
                k.lineTotalCost, sqlRound(QStringLiteral("coalesce(%1,0)*%2").arg(k.lineCost, sqlnum::sql(value)), n));
        c.execNative(QStringLiteral("update %1 set %2 where id=?").arg(k.lineTable, sets), p);
    } else {
        if (k.lineRate.isEmpty())
            return refused(QStringLiteral("该单据没有折扣！"));
        c.execNative(QStringLiteral("update %1 set %2=?,%3=%4 where id=?")
                         .arg(k.lineTable, k.lineRate, k.lineAmount,
                              sqlRound(QStringLiteral("%1*%2*%3").arg(k.linePrice, k.lineQty, sqlnum::sql(value)), n)),
                     p);
    }
    o.number = d.number;
    o.id = lineId;
    return commitLines(t, k, o);
}

// Unlike setLineValue() this computes nothing: price, quantity, amount and the further columns are
// stored as given, so the caller must have brought them into agreement.
Outcome updateLine(const DocKindDef& k, const Doc& d, qint64 lineId, const Line& line, bool takeOver)
{
    if (const QString why = lineRefusal(k, line); !why.isEmpty())
        return refused(why);
    db::Connection& c = conn();
    db::Transaction t(c);
    Outcome o = checkTargetLine(k, d, lineId);
    if (!o.ok())
        return o;
    db::Params p;
    p.positional = {line.price, line.qty, line.amount};
    QString sets = QStringLiteral("%1=?,%2=?,%3=?").arg(k.linePrice, k.lineQty, k.lineAmount);
    if (!k.lineRemark.isEmpty()) {
        sets += QStringLiteral(",%1=?").arg(k.lineRemark);
        p.positional << line.remark;
    }
    for (auto it = line.extra.constBegin(); it != line.extra.constEnd(); ++it) {
        sets += QStringLiteral(",%1=?").arg(it.key());
        p.positional << it.value();
    }
    // a_name decides whose line this is when a draft is counted, moved or saved, so taking a line
    // over makes it part of the current operator's work.
    if (takeOver) {
        sets += QStringLiteral(",a_name=?");
        p.positional << curAdminName;
    }
    p.positional << lineId;
    c.execNative(QStringLiteral("update %1 set %2 where id=?").arg(k.lineTable, sets), p);
    o.number = d.number;
    o.id = lineId;
    return commitLines(t, k, o);
}

namespace {

// deleteLine's work in the caller's transaction, which commits it or not.
Outcome deleteLineIn(const DocKindDef& k, const Doc& d, qint64 lineId)
{
    db::Connection& c = conn();
    Q_ASSERT(c.transactionDepth() > 0);
    Outcome o = checkTargetLine(k, d, lineId);
    if (!o.ok())
        return o;
    o.number = d.number;
    c.execNative(QStringLiteral("delete from %1 where id=:id").arg(k.lineTable), db::Params::of({{"id", lineId}}));
    // Looked up after the deletion and over all operators, so it tells whether anything at all is
    // left under the number.
    const bool emptied = !any(QStringLiteral("select id from %1 where gl_djh=:n limit 1").arg(k.lineTable),
                              db::Params::of({{"n", d.number}}));
    // money taken by scan stays with its goods (the last line would take the head along)
    if (k.paymentsHoldNumbers) {
        if (emptied)
            if (const QString why = payrecords::heldRefusal(d.number, QStringLiteral("删除该单的最后一个商品"));
                !why.isEmpty())
                return refused(why);
        // The remaining lines must still cover the payment: with 60 taken, removing a line of 30
        // from a total of 80 leaves 50 and is refused. The caller's rollback then brings the line
        // back.
        if (const QString why = takenMoneyRefusal(k, d.number); !why.isEmpty())
            return refused(why);
    }
    if (!d.isDraft() && emptied) {
        // A pending document does not outlive its last line. A draft has no head to remove and
        // simply ends up empty.
        c.execNative(QStringLiteral("delete from %1 where id=:id and %2=0").arg(k.headTable, k.headStatus),
                     db::Params::of({{"id", d.headId}}));
        if (!k.emptiedLog.isEmpty())
            writeLog(k.emptiedLog + d.number);
        o.gone = true;
    }
    return o;
}

}  // namespace

Outcome deleteLine(const DocKindDef& k, const Doc& d, qint64 lineId)
{
    db::Transaction t(conn());
    const Outcome o = deleteLineIn(k, d, lineId);
    if (o.ok())
        t.commit();
    return o;
}

// Runs the real deletion and rolls it back, because some refusals depend on what is left
// afterwards. The answer holds for the moment only; deleteLine() goes through the same checks
// again.
Outcome deleteLineRefusal(const DocKindDef& k, const Doc& d, qint64 lineId)
{
    db::Transaction t(conn());   // never committed: the deletion is only tried
    Outcome o = deleteLineIn(k, d, lineId);
    // The head is still there after the rollback, so the trial must not report it as gone.
    o.gone = false;
    return o;
}

// --- pending documents -----------------------------------------------------------

Outcome savePending(const DocKindDef& k, const QString& draftNumber, const Head& h)
{
    // From here the operator's draft becomes a pending document by getting a head; its lines stay,
    // apart from a possible new number and the balancing. A refusal at a later step rolls back the
    // renumbering too, so the draft keeps its old number.
    if (const QString why = headRefusal(k, h); !why.isEmpty())
        return refused(why);
    db::Connection& c = conn();
    db::Transaction t(c);
    if (const QString closed = closedPeriodRefusal(h.date, QStringLiteral("保存")); !closed.isEmpty())
        return refused(closed);
    // what the customer paid is booked with the sale: not while a payment is in doubt
    if (k.paymentsHoldNumbers)
        if (const QString why = payrecords::waitingRefusal(draftNumber, QStringLiteral("保存")); !why.isEmpty())
            return refused(why);
    // Must come before the number is changed. With an own head present moveDraftLines() moves
    // nothing, and the save would end in the misleading message about an empty document.
    if (ownHeadHolds(k, draftNumber))
        return refused(QStringLiteral("单据%1已经保存（可能是同一操作员在其他工作站保存的），当前的商品已归入该单据，不能再次保存！")
                           .arg(draftNumber),
                       true);
    QString number = draftNumber;
    // paymentHolder() is empty once a head holds the number, so holder() is asked directly.
    // Drawing a fresh number here would part the sale from the payment taken under the old one.
    if (k.paymentsHoldNumbers && headHolds(k, number) && payrecords::holder(number) == curAdminName)
        return refused(QStringLiteral("本单已按单号%1收款，而该单号已被其他单据占用，不能换号保存！\r\n\r\n"
                                      "请在“微信支付宝业务查询”中核对该笔收款。")
                           .arg(number));
    if (!numberIsOwn(k, number)) {
        number = freshNumber(k, h.date);
        moveDraftLines(k, draftNumber, number);
    }
    if (ownLineCount(k, number) == 0)
        return refused(QStringLiteral("单据中没有业务发生，不能保存！"), true);
    if (const QString why = storedLinesRefusal(k, number); !why.isEmpty())
        return refused(why);
    // what the gateway took, as it stands now (another workstation may have
    // settled a payment since the window read it), is received with the sale
    if (k.paymentsHoldNumbers)
        if (const QString why = payrecords::paidRefusal(number, h.paid); !why.isEmpty())
            return refused(why);

    // Holds for settlement 0 on the kinds that have both a settlement column and a discount line:
    // CJ, CT, XS and XT.
    const bool settledAsPaid = h.settlement == 0 && !k.headSettlement.isEmpty() && k.discountLine;
    const double due = h.due ? *h.due : draftTotal(k, number, k.dueSkipsDiscountLine);
    // With lines of 100 and 95 paid, the head is due 95 when cs_xsjgts is "0" and 100 otherwise.
    // balanceLines() below gets the 100 in both cases, so the gap of 5 is not lost to it.
    const double headDue = settledAsPaid && sysParams.cs_xsjgts == QLatin1String("0") ? h.paid : due;
    QStringList cols{QStringLiteral("gl_djh")};
    db::Params p;
    p.positional << number;
    // A role the kind lacks has an empty column name and drops out here, so one sequence of calls
    // serves each kind. Name and value are added together, which keeps both lists in step.
    auto add = [&](const QString& column, const QVariant& value) {
        if (column.isEmpty())
            return;
        cols << column;
        p.positional << value;
    };
    if (k.party != PartyType::None)
        add(k.headParty, h.party);
    add(k.headWarehouse, h.warehouse);
    add(k.headSecondWarehouse, h.secondWarehouse);
    add(k.headDate, h.date);
    // Heads of returns hold negative amounts: 80 due is stored as -80.
    add(k.headDue, headDue * k.ledgerSign);
    add(k.headPaid, h.paid * k.ledgerSign);
    add(QStringLiteral("u_sn"), h.handler);
    add(k.headNote, h.note);
    if (h.externalNumber)
        add(k.headExternalNumber, *h.externalNumber);
    add(QStringLiteral("a_name"), curAdminName);
    add(k.headStatus, 0);
    add(k.headChecker, QStringLiteral(""));
    add(k.headCheckDate, QStringLiteral(""));
    add(k.headDiscount, 0);
    add(k.headSettlement, h.settlement);
    if (!k.headKindColumn.isEmpty())
        add(k.headKindColumn, k.headKindValue);
    add(k.headBlankColumn, QStringLiteral(""));
    for (auto it = h.extra.constBegin(); it != h.extra.constEnd(); ++it)
        add(it.key(), it.value());
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    c.execNative(QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(k.headTable, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 p);
    Outcome o;
    // Read before balancing or logging, so that no later insert can stand between the head and its
    // id.
    o.id = c.lastInsertId();
    o.number = number;
    if (settledAsPaid)
        balanceLines(k, number, h.paid, due);
    // The original is marked as returned only if it is approved; the status test in the statement
    // sees to that.
    if (h.returnedKind && !h.returnedKind->headReturned.isEmpty() && !h.returnedNumber.isEmpty())
        c.execNative(QStringLiteral("update %1 set %2=1 where gl_djh=:r and %3=1")
                         .arg(h.returnedKind->headTable, h.returnedKind->headReturned, h.returnedKind->headStatus),
                     db::Params::of({{"r", h.returnedNumber}}));
    // The count follows the due amount: where the discount line is left out of the total, it is
    // left out here too.
    if (h.logPending && !k.pendingLog.isEmpty())
        writeLog(k.pendingLog.arg(number).arg(k.dueSkipsDiscountLine ? draftGoodsCount(k, number)
                                                                     : ownLineCount(k, number)));
    t.commit();
    return o;
}

Outcome refreshPendingTotals(const DocKindDef& k, const Doc& d, bool keepPaidOnAccount)
{
    db::Connection& c = conn();
    db::Transaction t(c);
    PendingHead h;
    Outcome o = checkPending(k, d, h);
    if (!o.ok())
        return o;
    o.number = d.number;
    o.id = d.headId;
    // Kinds without a due amount, such as stocktakes and transfers, are checked and reported, but
    // nothing is written.
    if (k.headDue.isEmpty()) {
        t.commit();
        return o;
    }
    auto sum = [&](bool skipDiscountLine) {
        double v = linesTotal(k, d.number, skipDiscountLine);
        if (isTrue(sysParams.cs_zjews))
            v = roundTo(v, totalDecimals());
        return v * k.ledgerSign;
    };
    // Goods of 100 and a discount line of -5 give 100 due and 95 paid where dueSkipsDiscountLine
    // is set; otherwise both are 95. sum() has already applied the rounding and the kind's sign.
    const double due = sum(k.dueSkipsDiscountLine);
    double paid = k.dueSkipsDiscountLine ? sum(false) : due;
    if (k.paymentsHoldNumbers) {
        // what the customer paid by scan: the paid amount neither falls below
        // it nor rises past what was stated with the new lines
        const double taken = payrecords::paidAmount(d.number);
        // With 60 taken and 70 on the head, new lines of 80 leave the paid amount at 70, and new
        // lines of 50 bring it to 60.
        if (taken > 0)
            paid = std::max(taken, std::min(paid, h.paid));
    }
    // Settlement 1 with keepPaidOnAccount leaves the stated paid amount alone; a kind without a
    // paid column has none to write.
    if ((h.settlement == 1 && keepPaidOnAccount) || k.headPaid.isEmpty())
        c.execNative(QStringLiteral("update %1 set %2=:yf where id=:id").arg(k.headTable, k.headDue),
                     db::Params::of({{"yf", due}, {"id", d.headId}}));
    else
        c.execNative(QStringLiteral("update %1 set %2=:yf,%3=:sf where id=:id").arg(k.headTable, k.headDue, k.headPaid),
                     db::Params::of({{"yf", due}, {"sf", paid}, {"id", d.headId}}));
    t.commit();
    return o;
}

Outcome deletePending(const DocKindDef& k, const Doc& d)
{
    db::Connection& c = conn();
    db::Transaction t(c);
    // Also brings the head's owner, read before the head is deleted because the choice of lines
    // below needs it.
    PendingHead h;
    Outcome o = checkPending(k, d, h);
    if (!o.ok())
        return o;
    // money the gateway took (or may have taken) is booked on this document
    if (k.paymentsHoldNumbers)
        if (const QString why = payrecords::heldRefusal(d.number, QStringLiteral("删除")); !why.isEmpty())
            return refused(why);
    o.number = d.number;
    c.execNative(QStringLiteral("delete from %1 where id=:id and %2=0").arg(k.headTable, k.headStatus),
                 db::Params::of({{"id", d.headId}}));
    // its lines are the number's lines unless other heads share the
    // number, then the head owner's lines only
    if (headHolds(k, d.number))
        c.execNative(QStringLiteral("delete from %1 where gl_djh=:n and a_name=:op").arg(k.lineTable),
                     db::Params::of({{"n", d.number}, {"op", h.owner}}));
    else
        c.execNative(QStringLiteral("delete from %1 where gl_djh=:n").arg(k.lineTable),
                     db::Params::of({{"n", d.number}}));
    writeLog(k.deleteLog + d.number);
    o.gone = true;
    t.commit();
    return o;
}

// Changes the head of a pending document and, when the date changes, its number. The checks run
// once before the transaction, so that none is open while the user answers, and again inside it,
// where another workstation can no longer slip in between check and write.
ChangeOutcome changePending(const DocKindDef& k, const Doc& d, const HeadChange& ch, const Ask& ask)
{
    db::Connection& c = conn();
    ChangeOutcome o;
    auto refuse = [&](const Outcome& r) {
        static_cast<Outcome&>(o) = r;
        return o;
    };
    if (const QString why = bookvalues::dateRefusal(ch.date); !why.isEmpty())
        return refuse(refused(why));
    if (const QString closed = closedPeriodRefusal(ch.date, QStringLiteral("改为该日期")); !closed.isEmpty())
        return refuse(refused(closed));
    // The new warehouse must hold the goods; kinds whose approval takes them
    // out of it also check the stock there (asked before the transaction).
    bool asked = false;
    const bool stockCheck = k.approveStockCheck && !ch.dateOnly;
    if (stockCheck || (k.changeNeedsStockRows && !ch.dateOnly)) {
        const db::Params p = db::Params::of({{"n", d.number}, {"ck", ch.warehouse}});
        const QString missingSql =
            QStringLiteral("select g_sn from %1 where g_sn<>'00000000' and gl_djh=:n and g_sn not in "
                           "(select g_sn from jxc_kcsp where ck_sn=:ck) order by id limit 1")
                .arg(k.lineTable);
        const db::Result missing = c.queryNative(missingSql, p);
        if (!missing.rows.isEmpty())
            return refuse(refused(
                QStringLiteral("当前仓库中不存在商品：“%1”，不能更换仓库！").arg(missing.rows[0][0].toString())));
    }
    if (stockCheck) {
        const QString msg = checkStockForDoc(d.number, ch.warehouse, k.key);
        if (!msg.isEmpty()) {
            // With cs_kc off a shortage is final. With it on the user decides, and a no comes back
            // as declined and not as a refusal text.
            if (!isTrue(sysParams.cs_kc))
                return refuse(refused(msg));
            if (!ask(msg)) {
                o.declined = true;
                return o;
            }
            asked = true;
        }
    }

    db::Transaction t(c);
    PendingHead h;
    const Outcome check = checkPending(k, d, h);
    if (!check.ok())
        return refuse(check);
    // Read again because the period may have been closed while the question was on screen.
    if (const QString closed = closedPeriodRefusal(ch.date, QStringLiteral("改为该日期")); !closed.isEmpty())
        return refuse(refused(closed));
    if (stockCheck) {
        const QString msg = checkStockForDoc(d.number, ch.warehouse, k.key);
        // A shortage passes here only if cs_kc is on and the user has already agreed to one. A
        // shortage that arose after the first check has not been asked about, so it is refused.
        if (!msg.isEmpty() && (!isTrue(sysParams.cs_kc) || !asked))
            return refuse(refused(isTrue(sysParams.cs_kc)
                                      ? QStringLiteral("单据%1的库存已有变化，请重新操作！").arg(d.number)
                                      : msg));
    }
    const QString oldNumber = h.number;
    QString number = ch.number.isEmpty() ? oldNumber : ch.number;
    // a sale paid under its number keeps it: the payment names that number
    const bool paidUnder = k.paymentsHoldNumbers && !payrecords::holder(oldNumber).isEmpty();
    // The stored date may carry a time after its first ten characters. If the day stays the same
    // the number stays too, whatever ch.number says.
    if (ch.date != h.date.left(10) && !paidUnder) {
        // the number must carry the new date and be nobody else's
        const bool usedByHead = any(QStringLiteral("select id from %1 where gl_djh=:n and id<>:id limit 1")
            .arg(k.headTable),
                                    db::Params::of({{"n", number}, {"id", d.headId}}));
        // The date follows the two letters of the kind in a number: 2024-03-15 becomes 240315 and
        // must equal mid(2, 6) of the number proposed. A number that fails this or is in use is
        // replaced by a fresh one.
        const QString day = QDate::fromString(ch.date, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyMMdd"));
        if (number == oldNumber || number.mid(2, 6) != day || usedByHead ||
            isUsedByOthers(k.lineTable, QStringLiteral("gl_djh"), number))
            number = freshNumber(k, ch.date);
    } else {
        number = oldNumber;
    }
    // another pending head under the old number keeps its own lines
    const bool shared = any(QStringLiteral("select id from %1 where gl_djh=:n and id<>:id limit 1").arg(k.headTable),
                            db::Params::of({{"n", oldNumber}, {"id", d.headId}}));
    // Assignments and values are added side by side, and the head id comes last for the where.
    QStringList sets{QStringLiteral("gl_djh=?")};
    db::Params p;
    p.positional << number;
    if (k.party != PartyType::None && !k.headParty.isEmpty()) {
        sets << k.headParty + QStringLiteral("=?");
        p.positional << ch.party;
    }
    sets << k.headWarehouse + QStringLiteral("=?") << QStringLiteral("u_sn=?") << k.headDate + QStringLiteral("=?");
    p.positional << ch.warehouse << ch.handler << ch.date;
    if (ch.note && !k.headNote.isEmpty()) {
        sets << k.headNote + QStringLiteral("=?");
        p.positional << *ch.note;
    }
    p.positional << d.headId;
    c.execNative(QStringLiteral("update %1 set %2 where id=?").arg(k.headTable, sets.join(QLatin1Char(','))), p);
    // The lines are tied to the head by the number alone, so they must move in the same
    // transaction or the document would lose them.
    if (number != oldNumber) {
        if (shared)
            c.execNative(QStringLiteral("update %1 set gl_djh=:n where gl_djh=:o and a_name=:op").arg(k.lineTable),
                         db::Params::of({{"n", number}, {"o", oldNumber}, {"op", h.owner}}));
        else
            c.execNative(QStringLiteral("update %1 set gl_djh=:n where gl_djh=:o").arg(k.lineTable),
                         db::Params::of({{"n", number}, {"o", oldNumber}}));
    }
    // the entry page gets a fresh number; its draft goes with it
    if (!ch.entryNumber.isEmpty()) {
        // Drawn after the document has been written under its final number, so the draw already
        // finds that one in use.
        o.entryNumber = freshNumber(k, ch.entryDate);
        moveDraftLines(k, ch.entryNumber, o.entryNumber);
    }
    o.number = number;
    o.id = d.headId;
    t.commit();
    return o;
}

// --- approval -----------------------------------------------------------------

QString renumberDuplicates(const DocKindDef& k, const QString& number)
{
    // Sorts out a number that several heads share. If operators A and B both have a pending head
    // under N and B calls, B keeps N while A's head and lines move to a fresh number. If a third
    // operator's head under N is already approved, both move, and B gets the new number back.
    db::Connection& c = conn();
    db::Transaction t(c);
    const db::Params n = db::Params::of({{"n", number}});
    if (c.queryNative(QStringLiteral("select count(*) from %1 where gl_djh=:n").arg(k.headTable), n)
            .rows[0][0]
            .toInt() <= 1) {
        t.commit();
        return number;
    }
    bool approvedHolds = false;
    const db::Result approved = c.queryNative(
        QStringLiteral("select a_name from %1 where %2=1 and gl_djh=:n order by id desc limit 1")
            .arg(k.headTable, k.headStatus),
        n);
    if (!approved.rows.isEmpty()) {
        approvedHolds = true;
        // Pending copies by the operator of the approved head are deleted without their lines:
        // those carry the same number and name as the approved document's and stay with it.
        c.execNative(QStringLiteral("delete from %1 where %2=0 and a_name=:a and gl_djh=:n")
            .arg(k.headTable, k.headStatus),
                     db::Params::of({{"a", approved.rows[0][0]}, {"n", number}}));
    }
    // One group for each operator, represented by its lowest id. If the current operator has no
    // pending head here, the first group keeps the number.
    const db::Result groups = c.queryNative(
        QStringLiteral("select a_name,min(id) as rid from %1 where %2=0 and gl_djh=:n group by a_name order by rid")
            .arg(k.headTable, k.headStatus),
        n);
    // The calling operator's copy is the one being worked on: it keeps the
    // number unless an approved head holds it.
    QString keeper;
    if (!approvedHolds && !groups.rows.isEmpty()) {
        keeper = groups.rows[0][0].toString();
        for (const auto& g : groups.rows)
            if (g[0].toString() == curAdminName)
                keeper = curAdminName;
    }
    QString mine = number;
    for (const auto& g : groups.rows) {
        const QString op = g[0].toString();
        if (!approvedHolds && op == keeper)
            continue;
        const qint64 rid = g[1].toLongLong();
        const QString d = c.queryNative(QStringLiteral("select %1 from %2 where id=:i").arg(k.headDate, k.headTable),
                                        db::Params::of({{"i", rid}}))
                              .rows[0][0]
                              .toString()
                              .left(10);
        // The draw looks at the line table, and each group's lines are moved before the next draw,
        // so the next group finds that number in use.
        const QString fresh = getNewDocNoForDate(k.lineTable, QStringLiteral("gl_djh"), k.key, d);
        // the head moves with the lines of its operator: lines of the
        // operator's own pending head
        c.execNative(QStringLiteral("update %1 set gl_djh=:f where id=:i").arg(k.headTable),
                     db::Params::of({{"f", fresh}, {"i", rid}}));
        c.execNative(QStringLiteral("update %1 set gl_djh=:f where gl_djh=:n and a_name=:a").arg(k.lineTable),
                     db::Params::of({{"f", fresh}, {"n", number}, {"a", op}}));
        // The lines have gone with the representative head, so further pending copies by that
        // operator under the old number are removed.
        c.execNative(QStringLiteral("delete from %1 where %2=0 and gl_djh=:n and a_name=:a and id<>:i")
            .arg(k.headTable, k.headStatus),
                     db::Params::of({{"n", number}, {"a", op}, {"i", rid}}));
        if (op == curAdminName)
            mine = fresh;
    }
    t.commit();
    return mine;
}

// Works in two passes. Before the transaction it puts the questions about stock to the user;
// inside it the document is read again, and what was agreed is compared with what holds now. Then
// the head gets its final amounts, the lines are balanced and postApproval() books them. A refusal
// at any point leaves nothing written.
Outcome approve(const DocKindDef& k, const Doc& d, const Approval& a, const Ask& ask)
{
    db::Connection& c = conn();
    const QString notThere = QStringLiteral("单据%1已不存在（可能已被其他工作站删除），不能审核！").arg(d.number);
    // The number is filled in later, since renumberDuplicates() may have given the document
    // another one.
    const QString approvedAlready = QStringLiteral("单据%1已经审核（可能是其他工作站审核的），不能重复审核！");

    // The head as the operator sees it: by id, else the one under the number.
    auto headNow = [&](PendingHead& h) {
        if (!d.isDraft())
            return readHeadById(k, d.headId, h);
        // An approved head sorts first, so a number already approved is not taken for pending and
        // no question is asked about it.
        const db::Result r = c.queryNative(
            QStringLiteral("select id from %1 where gl_djh=:n order by coalesce(%2,0) desc,id limit 1")
                .arg(k.headTable, k.headStatus),
            db::Params::of({{"n", d.number}}));
        return !r.rows.isEmpty() && readHeadById(k, r.rows[0][0].toLongLong(), h);
    };

    if (a.withAmounts)
        if (const QString why = paidRefusal(k, a.paid); !why.isEmpty())
            return refused(why);

    // --- before the transaction: a settled period refuses before any
    // question (read again inside), then the stock question
    {
        // A missing or approved head is not reported here; the checks inside the transaction do
        // that.
        PendingHead h;
        if (headNow(h) && h.status == 0)
            if (const QString closed = closedPeriodRefusal(h.date, QStringLiteral("审核")); !closed.isEmpty())
                return refused(closed);
    }
    bool asked = false;
    if (k.approveStockCheck) {
        PendingHead h;
        if (headNow(h) && h.status == 0) {
            const QString msg = checkStockForDoc(h.number, h.warehouse, k.key);
            if (!msg.isEmpty()) {
                if (!isTrue(sysParams.cs_kc))
                    return refused(msg);
                if (!ask(msg)) {
                    Outcome o;
                    o.declined = true;
                    return o;
                }
                asked = true;
            }
        }
    }
    // a stocktake whose book moved since the count posts another difference
    QString movedAsked;
    if (!k.lineBookQty.isEmpty()) {
        PendingHead h;
        if (headNow(h) && h.status == 0) {
            movedAsked = bookMovedSinceCount(k, h.number, h.warehouse);
            // Without an ask function there is no question, and the comparison inside the
            // transaction is left out as well.
            if (!movedAsked.isEmpty() && ask && !ask(movedAsked)) {
                Outcome o;
                o.declined = true;
                return o;
            }
        }
    }
    double paid = a.paid;
    // Rounded once here, so the head, the discount and the balancing all use the same figure.
    if (a.withAmounts && isTrue(sysParams.cs_zjews))
        paid = roundTo(paid, totalDecimals());

    db::Transaction t(c);
    // Comes first because it can renumber this document or delete its head as a duplicate. The
    // head is therefore read only afterwards.
    QString number = renumberDuplicates(k, d.number);
    PendingHead h;
    if (!d.isDraft()) {
        if (!readHeadById(k, d.headId, h))
            return refused(notThere, true);
        if (h.status != 0)
            return refused(approvedAlready.arg(h.number), true);
        number = h.number;
    } else {
        const db::Result heads = c.queryNative(
            QStringLiteral("select id,coalesce(%1,0) from %2 where gl_djh=:n order by coalesce(%1,0) desc,id")
                .arg(k.headStatus, k.headTable),
            db::Params::of({{"n", number}}));
        if (heads.rows.isEmpty())
            return refused(notThere, true);
        // approved under this number meanwhile: a pending copy left under it
        // is cleared by its own approval or deletion, not by this refusal
        if (heads.rows[0][1].toInt() == 1)
            return refused(approvedAlready.arg(number), true);
        readHeadById(k, heads.rows[0][0].toLongLong(), h);
    }
    if (const QString closed = closedPeriodRefusal(h.date, QStringLiteral("审核")); !closed.isEmpty())
        return refused(closed);
    if (k.paymentsHoldNumbers) {
        if (const QString why = payrecords::waitingRefusal(number, QStringLiteral("审核")); !why.isEmpty())
            return refused(why);
        // the paid amount posted holds at least what the gateway took
        if (const QString why = payrecords::paidRefusal(number, a.withAmounts ? paid : h.paid * k.ledgerSign);
            !why.isEmpty())
            return refused(why);
    }
    if (!any(QStringLiteral("select id from %1 where gl_djh=:n limit 1").arg(k.lineTable),
             db::Params::of({{"n", number}})))
        return refused(QStringLiteral("单据%1中没有商品，不能审核！").arg(number), true);
    // what no window could have saved is not posted either (stored before
    // these checks, or written around the service)
    if (const QString why = bookvalues::dateRefusal(h.date); !why.isEmpty())
        return refused(QStringLiteral("单据%1的日期：%2").arg(number, why));
    if (const QString why = storedLinesRefusal(k, number); !why.isEmpty())
        return refused(why);
    if (!a.withAmounts && !k.headPaid.isEmpty())
        if (const QString why = paidRefusal(k, h.paid * k.ledgerSign); !why.isEmpty())
            return refused(QStringLiteral("单据%1的%2").arg(number, why));
    if (k.approveStockCheck) {
        // read again: another workstation may have taken the stock meanwhile
        const QString msg = checkStockForDoc(number, h.warehouse, k.key);
        if (!msg.isEmpty() && (!isTrue(sysParams.cs_kc) || !asked))
            return refused(isTrue(sysParams.cs_kc) ? QStringLiteral("单据%1的库存已有变化，请重新审核！").arg(number) : msg);
    }
    // Equal texts mean that the operator agreed to the differences about to be posted. Both are
    // empty when nothing moved or the kind is not a stocktake.
    if (ask && bookMovedSinceCount(k, number, h.warehouse) != movedAsked)
        return refused(QStringLiteral("单据%1的库存已有变化，请重新审核！").arg(number), true);

    // the head's changes
    bool balance = false;
    if (a.withAmounts) {
        // A negative settlement in the request means that the head keeps its own.
        const int settlement = a.settlement >= 0 ? a.settlement : h.settlement;
        if (!k.headDiscount.isEmpty()) {
            // yh goes to the discount column and yf to the due column. Due 100 and paid 95 give 5
            // and 100; with cs_xsjgts "0" they become 0 and 95. A settlement other than 0 leaves 0
            // and 100.
            double yh = 0, yf = h.due;
            if (settlement == 0) {
                yh = h.due - paid;
                if (sysParams.cs_xsjgts == QLatin1String("0")) {
                    yf = paid;
                    yh = 0;
                }
            }
            c.execNative(QStringLiteral("update %1 set %2=:sf,%3=:yh,%4=:yf,%5=:js,%6=:note where id=:id")
                             .arg(k.headTable, k.headPaid, k.headDiscount, k.headDue, k.headSettlement, k.headNote),
                         db::Params::of({{"sf", paid * k.ledgerSign}, {"yh", yh}, {"yf", yf}, {"js", settlement},
                                         {"note", a.note}, {"id", h.id}}));
            balance = settlement == 0;
        } else {
            // Kinds without a discount column store the paid amount and the note, and the
            // settlement if one was sent. The paid column is used without a test, so withAmounts
            // presumes a kind that has one.
            QStringList sets{k.headPaid + QStringLiteral("=:sf"), k.headNote + QStringLiteral("=:note")};
            db::Params p = db::Params::of({{"sf", paid * k.ledgerSign}, {"note", a.note}, {"id", h.id}});
            if (a.settlement >= 0 && !k.headSettlement.isEmpty()) {
                sets << k.headSettlement + QStringLiteral("=:js");
                p.named.insert(QStringLiteral("js"), a.settlement);
            }
            c.execNative(QStringLiteral("update %1 set %2 where id=:id")
                .arg(k.headTable, sets.join(QLatin1Char(','))), p);
        }
    } else if (!k.headDiscount.isEmpty() && !k.headSettlement.isEmpty()) {
        // No amounts were sent, so the discount comes from the stored figures: 100 due less 95
        // paid gives 5. The condition leaves settlements other than 0 untouched.
        c.execNative(QStringLiteral("update %1 set %2=%3-%4 where id=:id and %5=0")
                         .arg(k.headTable, k.headDiscount, k.headDue, k.headPaid, k.headSettlement),
                     db::Params::of({{"id", h.id}}));
    }
    c.execNative(QStringLiteral("delete from %1 where %2=0 and gl_djh=:n and id<>:id").arg(k.headTable, k.headStatus),
                 db::Params::of({{"n", number}, {"id", h.id}}));
    // h.due is still the amount read before the update above, so the gap to the paid amount is
    // known. Balancing has to precede postApproval(), so that the balanced lines are the ones in
    // place when it runs.
    if (balance)
        balanceLines(k, number, paid, h.due);
    const QString refusal = postApproval(k, number);
    if (!refusal.isEmpty())
        return refused(refusal);   // nothing of the approval stays
    t.commit();
    Outcome o;
    o.number = number;
    o.id = h.id;
    return o;
}

}  // namespace docs
