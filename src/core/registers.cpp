/*
 * Keeps the receivable and payable documents of four registers and posts them to the party ledger.
 * A document lives in jxc_ysyfk_dj and can be changed or deleted only while unapproved; approve
 * copies it into jxc_ysyfk, adds the rows of a write-off, has the party's balances recalculated
 * and sets the mark, and unapprove takes those rows out again. A Kind, built once per register,
 * supplies the wording, party table and sign, so the same code serves all four. Actions on a
 * stored document reread it inside their transaction first, since another workstation may have
 * changed it meanwhile.
 */
#include "core/registers.h"

#include "core/bookvalues.h"
#include "core/codes.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/oplog.h"
#include "core/partykinds.h"
#include "core/periodclose.h"
#include "core/stockledger.h"
#include "core/ysyfk.h"
#include "platform/db/sqlnumber.h"

#include <QDate>
#include <QList>
#include <stdexcept>

namespace registers {

namespace {

// The side of the ledger a register kind keeps: its party kind, and what
// the write-off of its receipts is called and where it books its discount.
struct Side {
    PartyType party;
    QString owed;        // "应收款": what a registration of the side raises
    QString paid;        // "收款": the side's receipt ("收款单抹零登记：")
    QString stockFlag;   // "xs": ledger kind of the write-off's discount row
    bool offProfit;      // the write-off is profit lost (sales)
};

// Fills in what the two registers of one side share; owedKind or paidKind then adds what sets them
// apart. partyKindOf is dereferenced unchecked, so it must know the side's party type. For
// customers offText becomes "增加应收款(抹零)" and offNote "收款单抹零登记：", to which approve appends the
// document number.
Kind sideKind(const QString& key, const Side& s)
{
    const PartyKind& p = *partyKindOf(s.party);
    Kind k;
    k.key = key;
    k.type = p.type;
    k.partyTable = p.table;
    k.partyCode = p.col("sn");
    k.partyName = p.col("name");
    k.partyWord = p.noun;
    k.offKey = p.docKind;
    k.offText = QStringLiteral("增加%1(抹零)").arg(s.owed);
    k.offPayText = s.owed;
    k.offNote = s.paid + QStringLiteral("单抹零登记：");
    k.stockFlag = s.stockFlag;
    k.offProfit = s.offProfit;
    return k;
}

// The log lines name the party and the amount after their action.
void setLogs(Kind& k, const QString& add, const QString& modify, const QString& approve, const QString& unapprove)
{
    // arg() with two values fills both places in one pass, so the %1 and %2 inside the second
    // value survive. They are filled at logging time with the party's name and the amount.
    const QString tail = QStringLiteral("，%1：%2").arg(k.partyWord, QStringLiteral("%1，金额：%2"));
    k.addLog = add + tail;
    k.modifyLog = modify + tail;
    k.approveLog = approve + tail;
    k.unapproveLog = unapprove + tail;
}

// A register that raises the balance by the amount owed.
Kind owedKind(Kind k, const QString& text, const QString& word)
{
    k.text = text;
    k.payText = k.amountWord = k.confirmWord = k.deleteWord = word;
    return k;
}

// A receipt or payment: lowers the balance, may carry a write-off. Its
// k_fkfs is left empty on purpose (k_djtxt tells the kind); only its
// write-off row names the side ("应收款" / "应付款").
Kind paidKind(Kind k, const QString& word, const QString& deleteWord)
{
    k.text = k.amountWord = k.confirmWord = word;
    k.payText.clear();
    k.deleteWord = deleteWord;
    // receipt makes add store the amount in k_sfje instead of k_yfje and makes approve subtract
    // it; only then is a write-off kept.
    k.receipt = true;
    k.flag = -1;
    return k;
}

QList<Kind> buildKinds()
{
    const Side customers{PartyType::Customer, QStringLiteral("应收款"), QStringLiteral("收款"), QStringLiteral("xs"), true};
    const Side suppliers{PartyType::Supplier, QStringLiteral("应付款"), QStringLiteral("付款"), QStringLiteral("cj"), false};
    Kind ys = owedKind(sideKind(QStringLiteral("YS"), customers), QStringLiteral("增加应收款"), QStringLiteral("应收款"));
    setLogs(ys, QStringLiteral("增加应收款"), QStringLiteral("修改应收款"), QStringLiteral("审核应收款"),
            QStringLiteral("取消审核应收款"));
    Kind sk = paidKind(sideKind(QStringLiteral("SK"), customers), QStringLiteral("收款"), QStringLiteral("应收款"));
    // The %3 in the last text stands for the document number, which setLogs leaves in place and
    // unapprove fills in.
    setLogs(sk, QStringLiteral("增加收款"), QStringLiteral("修改收款"), QStringLiteral("审核收款"),
            QStringLiteral("取消审核收款，单据号：%3"));
    Kind yf = owedKind(sideKind(QStringLiteral("YF"), suppliers), QStringLiteral("增加应付款"), QStringLiteral("应付款"));
    setLogs(yf, QStringLiteral("增加未审核应付款"), QStringLiteral("修改未审核应付款"), QStringLiteral("审核应付款"),
            QStringLiteral("取消审核应付款"));
    Kind fk = paidKind(sideKind(QStringLiteral("FK"), suppliers), QStringLiteral("付款"), QStringLiteral("付款"));
    setLogs(fk, QStringLiteral("增加付款"), QStringLiteral("修改付款"), QStringLiteral("审核应付款"),
            QStringLiteral("取消审核付款"));
    return {ys, sk, yf, fk};
}

// The document as stored, read inside the caller's transaction.
struct Stored {
    bool found = false;
    qint64 id = 0;
    QString party, date;
    bool approved = false;
    double amount = 0, writeOff = 0;
};

// Number and kind must both match, so a number of another register reads as not found. A null
// k_check counts as unapproved, and the lowest id wins if a number occurs twice. When nothing is
// found the defaults stay, with found false.
Stored readStored(const Kind& k, const QString& number)
{
    const db::Result r = accountDb().queryNative(
        QStringLiteral("select id,k_ghskh,k_rq,coalesce(k_check,0)<>0,%1,coalesce(k_mlje,0) from jxc_ysyfk_dj "
                       "where gl_djh=:n and k_djlx=:k order by id limit 1")
            .arg(k.amountColumn()),
        db::Params::of({{"n", number}, {"k", k.key}}));
    Stored s;
    if (r.rows.isEmpty())
        return s;
    const auto& row = r.rows[0];
    s.found = true;
    s.id = row[0].toLongLong();
    s.party = row[1].toString();
    s.date = row[2].toString();
    s.approved = row[3].toInt() != 0;
    s.amount = row[4].toDouble();
    s.writeOff = row[5].toDouble();
    return s;
}

QString partyName(const Kind& k, const QString& code)
{
    const db::Result r =
        accountDb().queryNative(QStringLiteral("select %1 from %2 where %3=:c limit 1").arg(k.partyName, k.partyTable, k.partyCode),
                                db::Params::of({{"c", code}}));
    return r.rows.isEmpty() ? QString() : r.rows[0][0].toString();
}

bool partyExists(const Kind& k, const QString& code)
{
    return !accountDb()
                .queryNative(QStringLiteral("select 1 from %1 where %2=:c limit 1").arg(k.partyTable, k.partyCode),
                             db::Params::of({{"c", code}}))
                .rows.isEmpty();
}

using docs::refused;

// A user's no to the question, kept apart from a refusal so that it carries no message.
docs::Outcome declined()
{
    docs::Outcome o;
    o.declined = true;
    return o;
}

docs::Outcome written(const QString& number, qint64 id)
{
    docs::Outcome o;
    o.number = number;
    o.id = id;
    return o;
}

// Inside the transaction: the stored document, when it is there and
// approved or not as the action needs; else the refusal (stale) that it is
// gone or, with wrongState, that its state changed.
docs::Outcome readExpected(const Kind& k, const QString& number, bool approved, const QString& wrongState, Stored& s)
{
    // An empty Outcome tells the caller to go on with the figures now in s. A missing document is
    // reported before its state is looked at, as the defaults of s would otherwise pass for an
    // unapproved one.
    s = readStored(k, number);
    if (!s.found)
        return refused(QStringLiteral("单据%1已不存在（可能已被其他工作站删除）！").arg(number), true);
    if (s.approved != approved)
        return refused(wrongState, true);
    return {};
}

// What a document needs before it is written; empty when it may be.
QString entryRefusal(const Kind& k, const Entry& e)
{
    if (e.amount == 0)
        return k.zeroRefusal();
    if (const QString why = bookvalues::figureRefusal(k.amountWord, e.amount); !why.isEmpty())
        return why;
    // Other kinds store a write-off of 0 whatever the entry holds, so theirs is not checked.
    if (k.receipt)
        if (const QString why = bookvalues::figureRefusal(QStringLiteral("抹零金额"), e.writeOff); !why.isEmpty())
            return why;
    if (e.handler.trimmed().isEmpty())
        return QStringLiteral("经办人不能为空！");
    if (e.party.isEmpty() || !partyExists(k, e.party))
        return QStringLiteral("请选择%1！").arg(k.partyWord);
    return bookvalues::dateRefusal(e.date);
}

}  // namespace

const Kind& kind(const QString& key)
{
    // Built on the first call and kept for the program's life, so the references handed out stay
    // valid. The key is matched in upper case: "sk" finds SK, and an unknown key throws.
    static const QList<Kind> kinds = buildKinds();
    for (const Kind& k : kinds)
        if (k.key == key.toUpper())
            return k;
    throw std::out_of_range("no register kind " + key.toStdString());
}

docs::Outcome add(const Kind& k, const Entry& e)
{
    if (const QString why = entryRefusal(k, e); !why.isEmpty())
        return refused(why);
    db::Connection& c = accountDb();
    db::Transaction t(c);
    if (const QString closed = closedPeriodRefusal(e.date, QStringLiteral("保存")); !closed.isEmpty())
        return refused(closed);
    const QString date = e.date.left(10);
    const QString number = getNewDocNoForDate(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), k.key, date);
    // The document starts unapproved with its balance columns at 0. A receipt of 100 with 5
    // written off stores k_yfje 0, k_sfje 100 and k_mlje 5; an amount owed of 100 stores 100, 0
    // and 0.
    c.execNative(QStringLiteral("insert into jxc_ysyfk_dj (gl_djh,k_rq,k_ghskh,k_type,k_djlx,k_djtxt,k_fkfs,k_yfje,"
                                "k_sfje,k_mlje,k_qcje,k_yhje,k_ljje,k_flag,k_note,k_check,k_checker,k_chkrq,u_sn,a_name) "
                                "values (:n,:d,:p,:t,:k,:kt,:fs,:yf,:sf,:ml,0,0,0,:f,:note,0,'','',:u,:a)"),
                 db::Params::of({{"n", number},
                                 {"d", date},
                                 {"p", e.party},
                                 {"t", k.type},
                                 {"k", k.key},
                                 {"kt", k.text},
                                 {"fs", k.payText},
                                 {"yf", k.receipt ? 0.0 : e.amount},
                                 {"sf", k.receipt ? e.amount : 0.0},
                                 {"ml", k.receipt ? e.writeOff : 0.0},
                                 {"f", k.flag},
                                 {"note", e.note.trimmed()},
                                 {"u", e.handler},
                                 {"a", curAdminName}}));
    writeLog(k.addLog.arg(partyName(k, e.party), sqlnum::plain(e.amount)));
    t.commit();
    docs::Outcome o;
    o.number = number;
    return o;
}

docs::Outcome modify(const Kind& k, const QString& number, const Entry& e)
{
    // A copy, because the party to check is the stored one and not the caller's.
    Entry checked = e;
    db::Connection& c = accountDb();
    db::Transaction t(c);
    Stored s;
    if (docs::Outcome o = readExpected(k, number, false, QStringLiteral("该单据已审核，不能修改！"), s); !o.ok())
        return o;
    checked.party = s.party;   // the party stays
    // With the stored party in place this also refuses a document whose party has since been
    // removed.
    if (const QString why = entryRefusal(k, checked); !why.isEmpty())
        return refused(why);
    if (const QString closed = closedPeriodRefusal(e.date, QStringLiteral("保存")); !closed.isEmpty())
        return refused(closed);
    // The number and party are left as they were, even when the date changes. amountColumn picks
    // the same column that readStored reads the amount from.
    c.execNative(QStringLiteral("update jxc_ysyfk_dj set a_name=:a,u_sn=:u,%1=:amount,k_mlje=:ml,k_note=:note,k_rq=:d "
                                "where id=:id")
                     .arg(k.amountColumn()),
                 db::Params::of({{"a", curAdminName},
                                 {"u", e.handler},
                                 {"amount", e.amount},
                                 {"ml", k.receipt ? e.writeOff : 0.0},
                                 {"note", e.note.trimmed()},
                                 {"d", e.date.left(10)},
                                 {"id", s.id}}));
    writeLog(k.modifyLog.arg(partyName(k, s.party), sqlnum::plain(e.amount)));
    t.commit();
    return written(number, s.id);
}

docs::Outcome remove(const Kind& k, const QString& number)
{
    db::Connection& c = accountDb();
    db::Transaction t(c);
    Stored s;
    if (docs::Outcome o = readExpected(k, number, false, QStringLiteral("该单据已审核，不能删除！"), s); !o.ok())
        return o;
    c.execNative(QStringLiteral("delete from jxc_ysyfk_dj where id=:id"), db::Params::of({{"id", s.id}}));
    t.commit();
    return {};
}

namespace {
// The ledger rows a posting of the number wrote: the document's own row, a
// write-off row and its discount row in the stock ledger.
void dropPosting(const Kind& k, const QString& number)
{
    db::Connection& c = accountDb();
    const db::Params n = db::Params::of({{"n", number}});
    // The write-off row has a number of its own and carries the document's number in gl_djh2,
    // which is why both columns are searched. Balances are not touched here: the caller has to run
    // recalcBalances afterwards.
    c.execNative(QStringLiteral("delete from jxc_ysyfk where gl_djh=:n or gl_djh2=:n"), n);
    // The goods code '00000000' is the one approve gives its discount row, so other stock rows
    // with this number in gl_djh2 stay.
    if (k.receipt)
        c.execNative(QStringLiteral("delete from jxc_goodslist where gl_djh2=:n and g_sn='00000000'"), n);
}
}  // namespace

docs::Outcome approve(const Kind& k, const QString& number, const docs::Ask& ask)
{
    // The question comes before the transaction opens, so nothing is held while the user decides;
    // an empty ask skips it.
    if (ask && !ask(QStringLiteral("您确定要审核该%1信息吗！").arg(k.confirmWord)))
        return declined();
    db::Connection& c = accountDb();
    db::Transaction t(c);
    Stored s;
    const QString approvedElsewhere =
        QStringLiteral("单据%1已经审核（可能已被其他工作站审核），不能再次审核！").arg(number);
    // The state is read after the question, as the document may have been approved or deleted
    // while it was on screen.
    if (docs::Outcome o = readExpected(k, number, false, approvedElsewhere, s); !o.ok())
        return o;
    // what add and modify refuse is not posted either (stored before they did)
    if (const QString why = bookvalues::dateRefusal(s.date); !why.isEmpty())
        return refused(QStringLiteral("单据%1的日期：%2").arg(number, why));
    for (const auto& [word, figure] : {std::pair{k.amountWord, s.amount}, std::pair{QStringLiteral("抹零金额"), s.writeOff}})
        if (const QString why = bookvalues::figureRefusal(word, figure); !why.isEmpty())
            return refused(QStringLiteral("单据%1的%2").arg(number, why));
    if (const QString closed = closedPeriodRefusal(s.date, QStringLiteral("审核")); !closed.isEmpty())
        return refused(closed);
    // Rows of an earlier approval that never completed would count twice.
    dropPosting(k, number);
    // With 500 before, a receipt of 120 gives 380 and an amount owed of 120 gives 620. The figure
    // leaves out any write-off and is only a start: recalcBalances goes over the chain once the
    // rows are in.
    const double before = getBalanceBefore(s.party, k.type, QStringLiteral("0"), s.date).toDouble();
    const double provisional = k.receipt ? before - s.amount : before + s.amount;
    // Copies the document into the ledger with the new balance in place of the stored one. An
    // empty gl_djh2 marks it as the document's own row, as opposed to a write-off.
    c.execNative(QStringLiteral("insert into jxc_ysyfk (k_ghskh,a_name,u_sn,k_fkfs,k_sfje,k_yhje,k_qcje,k_ljje,k_yfje,"
                                "k_type,k_djlx,k_djtxt,k_note,k_flag,k_rq,gl_djh,gl_djh2) select k_ghskh,a_name,u_sn,"
                                "k_fkfs,k_sfje,k_yhje,k_qcje,:lj,k_yfje,k_type,k_djlx,k_djtxt,k_note,k_flag,k_rq,gl_djh,'' "
                                "from jxc_ysyfk_dj where id=:id"),
                 db::Params::of({{"lj", ledger::round6(provisional)}, {"id", s.id}}));
    // The write-off is booked as an amount owed of minus its value: 5 written off gives k_yfje -5
    // with flag 1, so a receipt of 100 lowers the balance by 105 in all. The stock-ledger row is
    // selected from this row by its number, so this insert must come first; for sales its gl_lr is
    // that same -5, for purchases 0.
    if (k.receipt && s.writeOff != 0) {
        const QString off = getNewDocNoForDate(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), k.offKey, s.date);
        c.execNative(QStringLiteral("insert into jxc_ysyfk (k_ghskh,a_name,u_sn,k_fkfs,k_sfje,k_yhje,k_qcje,k_ljje,"
                                    "k_yfje,k_type,k_djlx,k_djtxt,k_note,k_flag,k_rq,gl_djh,gl_djh2) select k_ghskh,"
                                    "a_name,u_sn,:fs,0,0,k_qcje,:lj,-k_mlje,k_type,:k,:kt,:note,1,k_rq,:off,gl_djh "
                                    "from jxc_ysyfk_dj where id=:id"),
                     db::Params::of({{"fs", k.offPayText},
                                     {"lj", ledger::round6(provisional)},
                                     {"k", k.offKey},
                                     {"kt", k.offText},
                                     {"note", k.offNote + number},
                                     {"off", off},
                                     {"id", s.id}}));
        // The party and handler are joined loosely: a write-off of a party
        // or handler since removed still reaches the stock ledger.
        c.execNative(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,"
                                    "gl_sl,gl_zje,gl_lr,a_name,ghs_sn,ghs_name,gg_name,color_name,gl_sysl,gl_fdmc,"
                                    "gl_dqkc,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,gl_sqje,t_ph,"
                                    "ck_sn,ck_name,u_name,gl_djh2) select :flag,a.gl_djh,a.k_rq,'00000000','优惠商品',"
                                    "'YHSP','',0,0,a.k_yfje,%1,a.a_name,a.k_ghskh,coalesce(b.%2,''),'','',0,'',0,"
                                    "a.k_note,0,0,0,a.a_name,:today,0,0,'',:ck,:ckname,coalesce(c.u_name,''),a.gl_djh2 "
                                    "from jxc_ysyfk a left join %3 b on b.%4=a.k_ghskh left join jxc_user c on "
                                    "c.u_sn=a.u_sn where a.gl_djh=:off")
                         .arg(k.offProfit ? QStringLiteral("a.k_yfje") : QStringLiteral("0"), k.partyName,
                              k.partyTable, k.partyCode),
                     db::Params::of({{"flag", k.stockFlag},
                                     {"today", ledger::today()},
                                     {"ck", getDefaultWarehouseSn()},
                                     {"ckname", getDefaultWarehouseName()},
                                     {"off", off}}));
    }
    // Has to follow both inserts, as the two rows carry the same provisional balance although the
    // write-off lowers it further.
    recalcBalances(s.party, k.type, s.date);
    c.execNative(QStringLiteral("update jxc_ysyfk_dj set k_check=1,k_checker=:a,k_chkrq=:today where id=:id"),
                 db::Params::of({{"a", curAdminName}, {"today", ledger::today()}, {"id", s.id}}));
    writeLog(k.approveLog.arg(partyName(k, s.party), sqlnum::plain(s.amount)));
    t.commit();
    return written(number, s.id);
}

docs::Outcome unapprove(const Kind& k, const QString& number, const docs::Ask& ask)
{
    if (ask && !ask(QStringLiteral("您确定要取消审核该%1信息吗！").arg(k.confirmWord)))
        return declined();
    db::Connection& c = accountDb();
    db::Transaction t(c);
    Stored s;
    const QString unapprovedElsewhere =
        QStringLiteral("单据%1未审核（可能已被其他工作站取消审核），不能取消审核！").arg(number);
    if (docs::Outcome o = readExpected(k, number, true, unapprovedElsewhere, s); !o.ok())
        return o;
    if (const QString closed = closedPeriodRefusal(s.date, QStringLiteral("取消审核")); !closed.isEmpty())
        return refused(closed);
    // The rows have to be gone before the balances are recalculated, or they would still count.
    dropPosting(k, number);
    recalcBalances(s.party, k.type, s.date);
    // The document keeps its amounts and number, and can again be modified, deleted or approved.
    c.execNative(QStringLiteral("update jxc_ysyfk_dj set k_check=0,k_checker='',k_chkrq='' where id=:id"),
                 db::Params::of({{"id", s.id}}));
    // Works on a copy, because replace() changes the text in place and the Kind is shared. Texts
    // without %3 pass unchanged.
    writeLog(QString(k.unapproveLog).replace(QStringLiteral("%3"), number).arg(partyName(k, s.party), sqlnum::plain(s.amount)));
    t.commit();
    return written(number, s.id);
}

void recalcParties(const QString& type, const QStringList& codes, const QString& date)
{
    // Only the party table, its code column and the type are used, which both registers of a side
    // share, so YF and YS stand for their sides. Any type other than "ghs" is taken as customers.
    const Kind& k = kind(type == QLatin1String("ghs") ? QStringLiteral("YF") : QStringLiteral("YS"));
    db::Connection& c = accountDb();
    db::Transaction t(c);
    QStringList parties = codes;
    // An empty list means the whole party table, not no parties at all.
    if (parties.isEmpty()) {
        const db::Result r =
            c.queryNative(QStringLiteral("select %1 from %2 order by id").arg(k.partyCode, k.partyTable));
        for (const auto& row : r.rows)
            parties << row[0].toString();
    }
    for (const QString& party : parties)
        recalcBalances(party, k.type, date);
    t.commit();
}

}  // namespace registers
