/*
 * Keeps the book's scan payments in jxc_wxfk and decides what may be done with a sale that has
 * some. claim adds a row marked kWaiting in err_msg, and that marker drives the rest: settle,
 * confirm and release change a row only while it still carries it, and heldBy uses it to part
 * money taken from money in doubt. A closed row has a fee of 0. Order numbers are the sale's
 * number and a sequence that nextOrder draws from the rows, the kSent table and record files
 * outside the book. The refusal functions return the clerk's message, or an empty string when the
 * act may go on.
 */
#include "core/payrecords.h"

#include "core/datamodule.h"
#include "platform/db/connection.h"
#include "platform/os/clock.h"
#include "platform/os/programfolder.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <memory>
#include <vector>

namespace payrecords {

namespace {

db::Connection& conn() { return accountDb(); }

// Fees are fen already, though claim and settle bind them as doubles; rounding brings back the
// whole number and null counts as nothing.
qint64 fenOf(const QVariant& v) { return v.isNull() ? 0 : qint64(std::llround(v.toDouble())); }

// A reply's texts are cut to their columns' widths; numbers and ids are
// kept whole: a cut one could name another sale or payment.
QString fit(const QString& v, int width) { return v.left(width); }

QString now() { return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

}  // namespace

// At least one kind must have paymentsHoldNumbers set: running off the end of the loop is
// undefined behaviour, not an error the caller could catch. With several, the first in the list
// wins.
const DocKindDef& collectedKind()
{
    for (const DocKindDef* k : dockinds::all())
        if (k->paymentsHoldNumbers)
            return *k;
    Q_UNREACHABLE();
}

namespace {
// What the sale's records hold, in fen: taken (paid) and perhaps taken
// (waiting for their query).
struct Held {
    qint64 paidFen = 0, waitingFen = 0;
};
Held heldBy(const QString& number)
{
    // total() gives 0 and not null when no row matches, so there is a row to read even for a
    // number without payments. A null err_msg counts as taken, and closed rows add their 0. Rows
    // of 400 with an empty err_msg, 300 waiting and 0 closed give 400 paid and 300 waiting.
    const db::Result r = conn().queryNative(
        QStringLiteral("select total(case when coalesce(err_msg,'')=:w then 0 else total_fee end),"
                       "total(case when coalesce(err_msg,'')=:w then total_fee else 0 end) from jxc_wxfk where gl_djh=:n"),
        db::Params::of({{"n", number}, {"w", QString::fromUtf8(kWaiting)}}));
    return {fenOf(r.rows[0][0]), fenOf(r.rows[0][1])};
}
}  // namespace

// Works out what the sale is due from its head row if there is one, whoever the operator is.
// Without a head, the due amount is the sum of this operator's own lines under the number, and the
// sale exists only if there is at least one. Table and column names come from the document kind
// through arg, because SQL cannot bind identifiers.
Standing standing(const QString& number, const QString& operatorName)
{
    const DocKindDef& k = collectedKind();
    Standing s;
    const db::Result head = conn().queryNative(
        QStringLiteral("select %1 from %2 where gl_djh=:n order by id limit 1").arg(k.headDue, k.headTable),
        db::Params::of({{"n", number}}));
    if (!head.rows.isEmpty()) {
        s.sale = true;
        // An amount toFen cannot hold becomes 0, which leaves nothing to collect.
        s.dueFen = payprotocol::toFen(head.rows[0][0].toDouble()).value_or(0);
    } else {
        const db::Result lines = conn().queryNative(
            QStringLiteral("select count(*),total(%1) from %2 where gl_djh=:n and a_name=:op and g_sn<>'00000000'")
                .arg(k.lineAmount, k.lineTable),
            db::Params::of({{"n", number}, {"op", operatorName}}));
        s.sale = lines.rows[0][0].toInt() > 0;
        s.dueFen = payprotocol::toFen(lines.rows[0][1].toDouble()).value_or(0);
    }
    const Held held = heldBy(number);
    s.paidFen = held.paidFen;
    s.waitingFen = held.waitingFen;
    return s;
}

// The order of the tests matters. Money still in doubt comes before the owed amount, because until
// its query is answered nobody knows how much is really left. An owed amount of 0 then gets its
// own words before the comparison. With 6.00 yuan owed after 4.00 paid, a fen of 700 is refused
// and 600 passes. It judges the Standing it is given and reads nothing itself, so the caller must
// have read that freshly.
QString payRefusal(const QString& number, const Standing& s, qint64 fen)
{
    using payprotocol::yuanText;
    if (!s.sale)
        return QStringLiteral("单号%1下没有销售的商品，不能收款！").arg(number);
    if (s.waitingFen > 0)
        return QStringLiteral("本单有一笔%1元的收款尚未确认，\r\n\r\n请先按“付款查询(F6)”查询该笔收款！").arg(yuanText(s.waitingFen));
    if (s.owedFen() == 0)
        return s.paidFen > 0 ? QStringLiteral("本单已收款%1元，应收金额已经收齐，不能再次收款！").arg(yuanText(s.paidFen))
                             : QStringLiteral("本单的应收金额为0，不能收款！");
    if (fen > s.owedFen())
        return s.paidFen > 0 ? QStringLiteral("本单已收款%1元，还可收款%2元，付款金额不能超过%2元！")
                                   .arg(yuanText(s.paidFen), yuanText(s.owedFen()))
                             : QStringLiteral("付款金额不能超过本单的应收金额%1元！").arg(yuanText(s.owedFen()));
    return {};
}

namespace {

// The order number of the row as sent; a book written before orders had
// numbers of their own sent the sale's.
const char kOrderNo[] = "coalesce(nullif(out_trade_no,''),gl_djh)";

// condition is SQL text joined to the waiting test with "and", so one with a bare "or" in it would
// let other rows through. Its values belong in params, where the name w is taken by the marker.
// The newest matching row is returned, or a default Waiting when there is none.
Waiting waitingWhere(const QString& condition, const db::Params& params)
{
    db::Params p = params;
    p.named.insert("w", QString::fromUtf8(kWaiting));
    const db::Result r = conn().queryNative(
        QStringLiteral("select id,gl_djh,%1,total_fee from jxc_wxfk where err_msg=:w and %2 order by id desc limit 1")
            .arg(QLatin1String(kOrderNo), condition),
        p);
    if (r.rows.isEmpty())
        return {};
    const auto& v = r.rows[0];
    return {v[0].toLongLong(), v[1].toString(), v[2].toString(), fenOf(v[3])};
}

// Closes the waiting row: the gateway took nothing for its order.
bool close(qint64 id, const QString& why)
{
    // The test on err_msg makes this harmless for a row that was settled or closed meanwhile:
    // nothing is updated and the result is false. Setting the fee to 0 takes the row out of the
    // sums in heldBy, and the reason written over the marker ends the waiting.
    return conn().execNative(QStringLiteral("update jxc_wxfk set total_fee=0,err_msg=:why,wx_time=:time "
                                            "where id=:id and err_msg=:w"),
                             db::Params::of({{"why", fit(why, 32)},
                                             {"time", now()},
                                             {"id", id},
                                             {"w", QString::fromUtf8(kWaiting)}})) > 0;
}

// The book's own table of the last sequence sent for each sale. nextOrder reads and writes it
// without creating it, so ensureSentOrders must have run on the book before the first claim.
const char kSent[] = "jxc_wxfk_sent";

// Where the orders sent are recorded outside the book: in its folder,
// which its workstations share (and with it every account set kept there),
// and beside the program, whose gateway setting names the merchant. A
// restore of an older backup, or a copy of the book brought back, takes the
// book's own record back; the gateway remembers every number all the same.
// None for a book in memory.
QStringList sentRecordPaths()
{
    const QString book = conn().path();
    // ":memory:" and "file:" names have no folder to put a record in.
    if (book.isEmpty() || book.startsWith(QLatin1Char(':')) || book.startsWith(QLatin1String("file:")))
        return {};
    const QString name = QStringLiteral("jxc_payorders.sent");
    QStringList paths{QFileInfo(book).absoluteDir().filePath(name)};
    const QString besideProgram = QDir(ProgramFolder::path()).filePath(name);
    // When the program runs from the book's folder, both paths are one file. Listed twice, it
    // would be opened by two connections in takeOutside, each with a transaction of its own.
    if (!ProgramFolder::path().isEmpty() && QFileInfo(besideProgram).absoluteFilePath() != QFileInfo(paths[0]).absoluteFilePath())
        paths << besideProgram;
    return paths;
}

// The sequence after atLeast - 1 and every one recorded outside the book
// for the number, recorded there and committed at once, before the book's
// transaction ends: a number burnt by a claim that then failed is never
// sent. Throws DbError when a record cannot be written.
qint64 takeOutside(const QString& number, qint64 atLeast)
{
    // Works in two passes. The first opens each record, begins a transaction and raises next past
    // what it finds; the second writes the final number to all of them. With atLeast 3 and records
    // holding 5 and 4, next becomes 6 and both files get 6. Writing in the first pass would leave
    // the earlier file with a number too low. Without any path, atLeast comes back as it is.
    const QStringList paths = sentRecordPaths();
    std::vector<std::unique_ptr<db::Connection>> records;
    qint64 next = atLeast;
    for (const QString& path : paths) {
        auto record = std::make_unique<db::Connection>();
        // a moment's wait for another workstation's claim, as a worker waits
        record->setQuietWaits(true);
        record->setBusyTimeout(conn().busyTimeout());
        record->open(path, true);
        record->execNative(QStringLiteral("create table if not exists sent (gl_djh text collate nocase not null "
                                          "primary key,last_no integer not null)"));
        // Begun before the read and held until the second pass commits, so the number read and the
        // number written belong to one transaction.
        record->begin();
        const db::Result last =
            record->queryNative(QStringLiteral("select last_no from sent where gl_djh=:n"), db::Params::of({{"n", number}}));
        if (!last.rows.isEmpty())
            next = std::max(next, last.rows[0][0].toLongLong() + 1);
        // Keeps the connection, and with it the open transaction, alive beyond this turn of the
        // loop.
        records.push_back(std::move(record));
    }
    for (const auto& record : records) {
        record->execNative(QStringLiteral("insert or replace into sent (gl_djh,last_no) values (:n,:no)"),
                           db::Params::of({{"n", number}, {"no", next}}));
        record->commit();
    }
    return next;
}

// The sequence of the sale's next order, past every one recorded for it and
// every one ever sent for it, in the book or outside it; taken as sent in
// each. Inside the caller's transaction.
qint64 nextOrder(const QString& number)
{
    // For the sale "A001" the prefix is "A001-", 5 characters, and the sequence starts at
    // character 6, so "A001-12" yields 12. The cast compares numbers: as text, "9" would beat
    // "12". Each part falls back to 0, because SQLite's max of two values is null as soon as one
    // of them is. A sale with no order yet gets 1.
    const db::Result last = conn().queryNative(
        QStringLiteral("select max(coalesce((select max(cast(substr(out_trade_no,:from) as integer)) from jxc_wxfk "
                       "where gl_djh=:n and substr(out_trade_no,1,:len)=:prefix),0),"
                       "coalesce((select last_no from %1 where gl_djh=:n),0))")
            .arg(QLatin1String(kSent)),
        db::Params::of({{"from", number.size() + 2},
                        {"n", number},
                        {"len", number.size() + 1},
                        {"prefix", number + QLatin1Char('-')}}));
    // The outside records are committed here, ahead of the book. If the caller's transaction then
    // fails, the sequence has a gap but no number is used twice.
    const qint64 next = takeOutside(number, last.rows[0][0].toLongLong() + 1);
    conn().execNative(QStringLiteral("insert or replace into %1 (gl_djh,last_no) values (:n,:no)").arg(QLatin1String(kSent)),
                      db::Params::of({{"n", number}, {"no", next}}));
    return next;
}

}  // namespace

// Checks the sale and adds the waiting row in one transaction, so that the standing it judged is
// the one it adds to. On a refusal the Claim carries the message and nothing is committed to the
// book; otherwise it holds the new row's id and the order number to send.
Claim claim(const Payment& payment)
{
    db::Transaction t(conn());
    Claim c;
    c.refusal = payRefusal(payment.docNo, standing(payment.docNo, payment.operatorName), payment.totalFee);
    if (!c.refusal.isEmpty())
        return c;
    try {
        c.orderNo = payment.docNo + QLatin1Char('-') + QString::number(nextOrder(payment.docNo));
    } catch (const db::DbError& e) {
        // A busy database is passed on as an exception, so the caller can tell a lock from a real
        // failure. Other errors become a refusal, since an order number that could not be recorded
        // must not be sent.
        if (e.busy())
            throw;
        c.refusal = QStringLiteral("无法记录付款的订单号，本次没有收款：") + e.message();
        return c;
    }
    conn().execNative(
        QStringLiteral("insert into jxc_wxfk (gl_djh,auth_code,out_trade_no,total_fee,mch_create_ip,err_msg,mch_id,"
                       "wx_flag,wx_time,a_name) values (:n,:code,:order,:fee,:ip,:w,:mch,:flag,:time,:op)"),
        db::Params::of({{"n", payment.docNo},
                        {"code", payment.authCode},
                        {"order", c.orderNo},
                        {"fee", double(payment.totalFee)},
                        {"ip", payment.localIp},
                        {"w", QString::fromUtf8(kWaiting)},
                        {"mch", payment.mchId},
                        {"flag", payment.flag},
                        {"time", now()},
                        {"op", payment.operatorName}}));
    // Read straight after this insert: nextOrder has inserted on the same connection too, and a
    // further insert would replace the id.
    c.id = conn().lastInsertId();
    t.commit();
    return c;
}

// Writes the verdict on a pay request into its waiting row. Each update also tests the marker, so
// a second call for the same row changes nothing.
void settle(qint64 id, payprotocol::Outcome outcome, const payprotocol::Reply& reply)
{
    using payprotocol::Outcome;
    const db::Params waiting = db::Params::of({{"id", id}, {"w", QString::fromUtf8(kWaiting)}});
    db::Transaction t(conn());
    switch (outcome) {
    case Outcome::Paid: {
        db::Params p = waiting;
        // Overwriting err_msg with the reply's text is what ends the waiting; from then on heldBy
        // counts the fee as paid.
        p.named.insert({
            {"no", reply.value("out_trade_no")},
            // a paid row holds the amount the gateway says it took
            {"fee", reply.value("total_fee").toDouble()},
            {"service", fit(reply.value("service"), 64)},
            {"err_code", fit(reply.value("err_code"), 32)},
            {"err_msg", fit(reply.value("err_msg"), 32)},
            {"trade_type", fit(reply.value("trade_type"), 32)},
            {"transaction_id", reply.value("transaction_id")},
            {"out_transaction_id", reply.value("out_transaction_id")},
            {"time_end", fit(reply.value("time_end"), 32)},
            {"time", now()},
        });
        // the row stays the sale's: the reply names the order, which is the sale's number and its sequence
        conn().execNative(QStringLiteral("update jxc_wxfk set out_trade_no=:no,total_fee=:fee,service=:service,"
                                         "err_code=:err_code,err_msg=:err_msg,trade_type=:trade_type,"
                                         "transaction_id=:transaction_id,out_transaction_id=:out_transaction_id,"
                                         "time_end=:time_end,wx_time=:time where id=:id and err_msg=:w"),
                          p);
        break;
    }
    case Outcome::NeedQuery: {
        // err_msg is left alone, so the row stays waiting and payRefusal keeps blocking another
        // payment. The ids are stored now because confirm falls back on them when the query's
        // reply omits them.
        db::Params p = waiting;
        p.named.insert({
            {"trade_type", fit(reply.value("trade_type"), 32)},
            {"transaction_id", reply.value("transaction_id")},
            {"out_transaction_id", reply.value("out_transaction_id")},
            {"time_end", fit(reply.value("time_end"), 32)},
        });
        conn().execNative(QStringLiteral("update jxc_wxfk set trade_type=:trade_type,transaction_id=:transaction_id,"
                                         "out_transaction_id=:out_transaction_id,time_end=:time_end "
                                         "where id=:id and err_msg=:w"),
                          p);
        break;
    }
    case Outcome::Failed:
        close(id, QStringLiteral("支付失败"));
        break;
    case Outcome::Refused: {
        const QString why = reply.value("err_msg").trimmed();
        // The marker is replaced by a reason in either case, and a reply without one gets the
        // general words.
        close(id, why.isEmpty() ? QStringLiteral("支付失败") : why);
        break;
    }
    // Unreadable, Forged, Mismatch and QueryState do not prove that no money moved, so the row
    // stays waiting for a query.
    default:
        break;
    }
    t.commit();
}

Waiting waitingOf(const QString& number)
{
    return waitingWhere(QStringLiteral("gl_djh=:n"), db::Params::of({{"n", number}}));
}

// Also empty when the row exists but is no longer waiting.
Waiting waitingRow(qint64 id)
{
    return waitingWhere(QStringLiteral("id=:id"), db::Params::of({{"id", id}}));
}

// verb is the act to be refused and goes into the message. The count decides and not the sum, so a
// waiting row blocks whatever its fee; several are shown as one total.
QString waitingRefusal(const QString& number, const QString& verb)
{
    const db::Result r = conn().queryNative(
        QStringLiteral("select count(*),total(total_fee) from jxc_wxfk where gl_djh=:n and err_msg=:w"),
        db::Params::of({{"n", number}, {"w", QString::fromUtf8(kWaiting)}}));
    if (r.rows[0][0].toInt() == 0)
        return {};
    const qint64 fen = fenOf(r.rows[0][1]);
    return QStringLiteral("单据%1有一笔%2元的微信支付宝收款尚未确认，不能%3！\r\n\r\n"
                          "请在“微信收款(F6)”的付款窗口中按“付款查询(F6)”，或在“微信支付宝查询”中选中该笔收款按“付款查询”，"
                          "查明顾客是否已付款。")
        .arg(number, payprotocol::yuanText(fen), verb);
}

// Turns a waiting row into a paid one after a query. The reply is not judged here, so the caller
// must have had interpret accept it first. total_fee is not touched and stays the amount claimed.
// False means that the row was no longer waiting and nothing changed.
bool confirm(qint64 id, const payprotocol::Reply& reply)
{
    db::Transaction t(conn());
    const QString service = reply.value("service");
    const int done = conn().execNative(
        QStringLiteral("update jxc_wxfk set service=:service,err_msg='',trade_type=coalesce(nullif(:trade_type,''),trade_type),"
                       "transaction_id=coalesce(nullif(:transaction_id,''),transaction_id),"
                       "out_transaction_id=coalesce(nullif(:out_transaction_id,''),out_transaction_id),"
                       "time_end=coalesce(nullif(:time_end,''),time_end),wx_time=:time where id=:id and err_msg=:w"),
        db::Params::of({{"service", fit(service.isEmpty() ? QString::fromLatin1(payprotocol::kQuery) : service, 64)},
                        {"trade_type", fit(reply.value("trade_type"), 32)},
                        {"transaction_id", reply.value("transaction_id")},
                        {"out_transaction_id", reply.value("out_transaction_id")},
                        {"time_end", fit(reply.value("time_end"), 32)},
                        {"time", now()},
                        {"id", id},
                        {"w", QString::fromUtf8(kWaiting)}}));
    t.commit();
    return done > 0;
}

// For a waiting row whose query showed that nothing was taken. False means that it had already
// been settled or closed.
bool release(qint64 id, const QString& why)
{
    db::Transaction t(conn());
    const bool closed = close(id, why);
    t.commit();
    return closed;
}

// Gives the operator of the newest row that still ties up the number, either waiting or with money
// taken; empty when the number is free.
QString holder(const QString& number)
{
    // a closed request took nothing: it holds no number
    const db::Result r = conn().queryNative(
        QStringLiteral("select a_name from jxc_wxfk where gl_djh=:n and (err_msg=:w or total_fee>0) order by id desc limit 1"),
        db::Params::of({{"n", number}, {"w", QString::fromUtf8(kWaiting)}}));
    return r.rows.isEmpty() ? QString() : r.rows[0][0].toString();
}

// Can be run on each opening, as an existing table is left as it is. The primary key ignores case,
// and "insert or replace" in nextOrder relies on it to keep one row for each sale.
void ensureSentOrders()
{
    conn().execNative(QStringLiteral("create table if not exists %1 (gl_djh text collate nocase not null primary key,"
                                     "last_no integer not null)")
                          .arg(QLatin1String(kSent)));
}

// Looks only at numbers made of the prefix and exactly five digits. For a prefix of 8 characters
// the length must be 13 and the digits start at character 9. Being equally long, they sort as text
// in the same order as by value. With no match max gives null, which reads as an empty string.
QString highestNumber(const QString& dayPrefix)
{
    const db::Result r = conn().queryNative(
        QStringLiteral("select max(gl_djh) from jxc_wxfk where gl_djh like :p and length(gl_djh)=:n and "
                       "substr(gl_djh,:f) not glob '*[^0-9]*'"),
        db::Params::of({{"p", dayPrefix + QLatin1Char('%')}, {"n", dayPrefix.size() + 5}, {"f", dayPrefix.size() + 1}}));
    return r.rows.isEmpty() ? QString() : r.rows[0][0].toString();
}

double paidAmount(const QString& number)
{
    return double(takenFen(number)) / 100.0;
}

// Money taken for certain; waiting rows are not in it, so a caller who must rule those out as well
// needs heldRefusal or waitingRefusal.
qint64 takenFen(const QString& number) { return heldBy(number).paidFen; }

// Waiting money is reported first, because the clerk can still clear it up with a query, while
// money taken blocks the act for good.
QString heldRefusal(const QString& number, const QString& verb)
{
    if (const QString why = waitingRefusal(number, verb); !why.isEmpty())
        return why;
    const qint64 fen = takenFen(number);
    if (fen == 0)
        return {};
    return QStringLiteral("单据%1已通过微信支付宝收款%2元，不能%3！\r\n\r\n顾客付的款项记在该单上，单据须保留。")
        .arg(number, payprotocol::yuanText(fen), verb);
}

namespace {
// The text (%1 what the gateway took, %2 the amount) when the amount in
// yuan is below what the gateway took under the number; empty when it is not.
QString belowTaken(const QString& number, double yuan, const QString& text)
{
    const qint64 fen = takenFen(number);
    // Compared in whole fen, so binary fractions cannot tip the result: with 500 taken, 4.99
    // becomes 499 and is refused, and 5.00 passes. An amount toFen rejects counts as 0 and is
    // refused once anything was taken.
    const qint64 stated = payprotocol::toFen(yuan).value_or(0);
    return fen > 0 && stated < fen ? text.arg(payprotocol::yuanText(fen), payprotocol::yuanText(stated)) : QString();
}
}  // namespace

QString paidRefusal(const QString& number, double paid)
{
    // The number is joined in directly, because %1 and %2 are reserved for the two amounts
    // belowTaken fills in.
    return belowTaken(number, paid,
                      QStringLiteral("单据") + number + QStringLiteral("已通过微信支付宝收款%1元，实收金额%2元不能少于已收款金额！"));
}

// Meant to be asked with the due amount as it would be after the change, before the change is
// saved.
QString dueRefusal(const QString& number, double due)
{
    return belowTaken(number, due, QStringLiteral("本单已收款%1元，改动后应收金额为%2元，少于已收金额，不能再改动商品！"));
}

// Read inside remove's transaction too.
QString removalRefusal(qint64 id)
{
    const db::Result r = conn().queryNative(
        QStringLiteral("select gl_djh,coalesce(err_msg,''),total_fee from jxc_wxfk where id=:id"),
        db::Params::of({{"id", id}}));
    // A row that is already gone gives no refusal; remove then deletes nothing and also reports
    // success.
    if (r.rows.isEmpty())
        return {};
    const auto& v = r.rows[0];
    const QString number = v[0].toString();
    // Tested before the fee, because a waiting row already carries the amount asked and would
    // otherwise be reported as money taken.
    if (v[1].toString() == QString::fromUtf8(kWaiting))
        return QStringLiteral("该笔收款（单据%1）尚未确认，顾客可能已经付款，不能删除！\r\n\r\n请先按“付款查询”查明该笔收款。")
            .arg(number);
    // the gateway holds the money: the book keeps its record for good
    if (const qint64 fen = fenOf(v[2]); fen > 0)
        return QStringLiteral("该笔收款（单据%1）已收款%2元，顾客的付款记录不能删除！")
            .arg(number, payprotocol::yuanText(fen));
    return {};
}

// The check shares the transaction with the delete, so both see the same row. What passes is a row
// without money, such as a closed one. Deleting it does not free its order number, which kSent and
// the outside records still count.
QString remove(qint64 id)
{
    db::Transaction t(conn());
    if (const QString why = removalRefusal(id); !why.isEmpty())
        return why;
    conn().execNative(QStringLiteral("delete from jxc_wxfk where id=:id"), db::Params::of({{"id", id}}));
    t.commit();
    return {};
}

}  // namespace payrecords
