/*
 * Holds the rules for storing, changing and deleting a supplier or customer in the account
 * database. Input is trimmed, cut and cleaned by cleanParty before addParty or modifyParty writes
 * it, and each write groups the party row with its related zone, ledger or balance changes in one
 * transaction. A refused opening balance comes back as text, with an empty string meaning success.
 * partyBusiness looks for documents that use a party, so that a caller can ask before calling
 * deleteParty.
 */
#include "masterdata/partyrules.h"

#include "core/bookvalues.h"
#include "core/codes.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/masterledger.h"
#include "core/textutil.h"

namespace {

// The characters stored of each field.
struct Limits {
    // Counted in QString characters, not bytes. The note has no entry because its limit depends on
    // the kind.
    int name = 128, contact = 16, tele = 32, address = 128, zone = 16, typeName = 32;
};

}  // namespace

// Each text is cut before it is cleaned, so the limits apply to what was typed. The short code is
// made from the cut name as it stood before cleaning, and is then cleaned itself.
PartyCleaned cleanParty(const PartyKind& kind, const PartyInput& in)
{
    const Limits l;
    PartyCleaned c;
    const QString name = in.name.trimmed().left(l.name);
    c.name = sanitizeName(name);
    c.jm = sanitizeName(makeShortCode(name));
    c.contact = sanitizeName(in.contact.trimmed().left(l.contact));
    c.tele = sanitizeName(in.tele.trimmed().left(l.tele));
    c.address = sanitizeSql(in.address.trimmed().left(l.address));
    c.note = sanitizeName(in.note.trimmed().left(kind.noteLimit));
    c.zone = sanitizeName(in.zone.trimmed().left(l.zone));
    c.typeName = in.typeName.trimmed().left(l.typeName);
    return c;
}

// Names the first field that cleanParty would cut, in the order of the table, or returns an empty
// text. A contact of 17 characters gives "联系人超过16个字符". Surrounding spaces don't count, and a limit
// of zero or less is not checked.
QString partyTooLong(const PartyKind& kind, const PartyInput& in)
{
    const Limits l;
    const struct {
        QString title;
        const QString& text;
        int limit;
    } fields[] = {{kind.noun + QStringLiteral("名称"), in.name, l.name},
                  {QStringLiteral("联系人"), in.contact, l.contact},
                  {QStringLiteral("联系电话"), in.tele, l.tele},
                  {QStringLiteral("联系地址"), in.address, l.address},
                  {QStringLiteral("备注"), in.note, kind.noteLimit},
                  {QStringLiteral("所属地区"), in.zone, l.zone},
                  {kind.noun + QStringLiteral("类型"), in.typeName, l.typeName}};
    for (const auto& f : fields)
        if (f.limit > 0 && f.text.trimmed().size() > f.limit)
            return QStringLiteral("%1超过%2个字符").arg(f.title).arg(f.limit);
    return {};
}

QString openingBalanceRefusal(const PartyKind& kind, double amount)
{
    return bookvalues::figureRefusal(kind.customer() ? QStringLiteral("期初应收") : QStringLiteral("期初应付"), amount);
}

QString addParty(const PartyKind& kind, const PartyInput& in, QString* code)
{
    // Tested before the transaction starts, so a refusal leaves the database untouched.
    if (QString why = openingBalanceRefusal(kind, in.amount); !why.isEmpty())
        return why;
    db::Connection& conn = accountDb();
    db::Transaction t(conn);
    const PartyCleaned c = cleanParty(kind, in);
    // The old default is cleared before the insert; done afterwards, this update would clear the
    // new party's flag as well.
    if (in.isDefault)
        conn.exec(QStringLiteral("update %1 set %2=0").arg(kind.table, kind.col("default")));
    const QString sn = getNextCode(kind.table, kind.col("sn"));
    // The balance column starts at 0. The opening amount is handed to writeOpeningBalance once the
    // row exists.
    db::Params p = db::Params::of({{"sn", sn}, {"name", c.name}, {"jm", c.jm}, {"lxr", c.contact}, {"tele", c.tele},
                          {"address", c.address}, {"note", c.note}, {"lwje", 0.0},
                          {"def", in.isDefault ? 1 : 0}, {"forbid", in.forbid ? 1 : 0}, {"zone", c.zone},
                          {"tname", c.typeName}});
    if (kind.customer()) {
        // Bound only for customers, as only their statement has a :tsn parameter.
        p.named.insert(QStringLiteral("tsn"), in.typeSn);
        conn.exec(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_note,"
                                 "kh_lwje,kh_default,kh_forbid,kh_pl,kt_sn,kt_name,z_name) values (:sn,:name,:jm,"
                                 ":lxr,:tele,:address,:note,:lwje,:def,:forbid,0,:tsn,:tname,:zone)"),
                  p);
    } else {
        conn.exec(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lxr,ghs_tele,ghs_address,"
                                 "ghs_note,ghs_lwje,ghs_default,ghs_forbid,ghs_pl,gt_name,z_name) values (:sn,"
                                 ":name,:jm,:lxr,:tele,:address,:note,:lwje,:def,:forbid,0,:tname,:zone)"),
                  p);
    }
    addZoneIfMissing(c.zone);
    // A zero amount writes no opening entry.
    if (in.amount != 0)
        writeOpeningBalance(kind, sn, in.amount, QStringLiteral("100001"),
                            kind.noun + QStringLiteral("的") + kind.openingText);
    t.commit();
    // The caller's code is filled only after the commit, so it stays unchanged on a refusal. Null
    // is accepted when the code isn't wanted.
    if (code)
        *code = sn;
    return {};
}

// With amountEditable false, in.amount is neither checked nor stored. An unknown code throws
// DbError, whereas a refused amount is returned as text.
QString modifyParty(const PartyKind& kind, const QString& code, const PartyInput& in, bool amountEditable)
{
    if (amountEditable)
        if (QString why = openingBalanceRefusal(kind, in.amount); !why.isEmpty())
            return why;
    db::Connection& conn = accountDb();
    db::Transaction t(conn);
    const PartyCleaned c = cleanParty(kind, in);
    // The stored name has to be read before the update overwrites it, since it decides below
    // whether the ledger must be renamed.
    const db::Result old = conn.query(
        QStringLiteral("select %1 from %2 where %3=:c").arg(kind.col("name"), kind.table, kind.col("sn")),
        db::Params::of({{"c", code}}));
    if (old.rows.isEmpty())
        throw db::DbError(kind.noun + QStringLiteral("不存在：") + code);
    const QString oldName = old.rows[0][0].toString();
    // Clears every row, this one included; the update that follows sets the flag again for this
    // party.
    if (in.isDefault)
        conn.exec(QStringLiteral("update %1 set %2=0").arg(kind.table, kind.col("default")));
    db::Params p = db::Params::of({{"sn", code}, {"name", c.name}, {"jm", c.jm}, {"lxr", c.contact}, {"tele", c.tele},
                          {"address", c.address}, {"note", c.note}, {"def", in.isDefault ? 1 : 0},
                          {"forbid", in.forbid ? 1 : 0}, {"zone", c.zone}, {"tname", c.typeName}});
    if (kind.customer()) {
        p.named.insert(QStringLiteral("tsn"), in.typeSn);
        conn.exec(QStringLiteral("update jxc_khxx set kh_name=:name,kh_jm=:jm,kh_lxr=:lxr,kh_tele=:tele,"
                                 "kh_address=:address,kh_note=:note,kh_default=:def,kh_forbid=:forbid,"
                                 "kt_sn=:tsn,kt_name=:tname,z_name=:zone where kh_sn=:sn"),
                  p);
    } else {
        conn.exec(QStringLiteral("update jxc_ghsxx set ghs_name=:name,ghs_jm=:jm,ghs_lxr=:lxr,ghs_tele=:tele,"
                                 "ghs_address=:address,ghs_note=:note,ghs_default=:def,ghs_forbid=:forbid,"
                                 "gt_name=:tname,z_name=:zone where ghs_sn=:sn"),
                  p);
    }
    addZoneIfMissing(c.zone);
    // The comparison uses the cleaned name, so typing only extra spaces around the stored name
    // causes no ledger rename.
    if (oldName != c.name)
        renamePartyInLedger(kind, code, c.name);
    // Unlike addParty, this also passes on a zero, so an existing opening balance can be changed
    // to 0.
    if (amountEditable)
        setOpeningBalance(kind, code, in.amount);
    t.commit();
    return {};
}

// Searches the kind's document tables, then the two payment tables, then the goods ledger, and
// returns a text with the first document number found. Empty means that none of them has a
// matching row.
QString partyBusiness(const PartyKind& kind, const QString& code)
{
    db::Connection& conn = accountDb();
    const db::Params c = db::Params::of({{"c", code}});
    for (const QString& table : kind.docTables) {
        // A document table may be absent from the account database; it then counts as holding no
        // documents.
        if (!conn.tableExists(table))
            continue;
        const db::Result r = conn.query(
            QStringLiteral("select top 1 gl_djh from %1 where %2=:c").arg(table, kind.col("sn")), c);
        if (!r.rows.isEmpty())
            return QStringLiteral("单据号：") + r.rows[0][0].toString();
    }
    // Entries bearing the opening text are left out, so an opening balance alone doesn't count as
    // business. Null texts need their own test because in SQL null <> :x is not true, and such
    // rows would be missed.
    const db::Params q = db::Params::of({{"t", kind.type}, {"c", code}, {"x", kind.openingText}});
    for (const char* table : {"jxc_ysyfk", "jxc_ysyfk_dj"}) {
        const db::Result r = conn.query(
            QStringLiteral("select top 1 gl_djh,k_djtxt from %1 where k_type=:t and k_ghskh=:c and "
                           "(k_djtxt is null or k_djtxt<>:x)")
                .arg(QLatin1String(table)),
            q);
        if (!r.rows.isEmpty())
            return r.rows[0][1].toString() + QStringLiteral(" 单据号：") + r.rows[0][0].toString();
    }
    // The goods ledger is searched by ghs_sn for both kinds, so the flag list is what confines the
    // search to the kind's own entries.
    const db::Result r = conn.query(QStringLiteral("select top 1 gl_djh from jxc_goodslist where ghs_sn=:c and "
                                                   "gl_flag in (%1)")
                                        .arg(kind.ledgerFlagsSql()),
                                    c);
    if (!r.rows.isEmpty())
        return QStringLiteral("单据号：") + r.rows[0][0].toString();
    return {};
}

// Makes no check of its own: btnDelClick asks partyBusiness first. The row and its balances go in
// one transaction, so neither is left without the other.
void deleteParty(const PartyKind& kind, const QString& code)
{
    db::Connection& conn = accountDb();
    db::Transaction t(conn);
    conn.exec(QStringLiteral("delete from %1 where %2=:c").arg(kind.table, kind.col("sn")), db::Params::of({{"c", code}}));
    deletePartyBalances(kind, code);
    t.commit();
}

// The latest entry is the one with the highest id. The result is empty both when there is no entry
// and when its text is null.
QString latestLedgerText(const PartyKind& kind, const QString& code)
{
    const db::Result r = accountDb().query(
        QStringLiteral("select top 1 k_djtxt from jxc_ysyfk where k_type=:t and k_ghskh=:c order by id desc"),
        db::Params::of({{"t", kind.type}, {"c", code}}));
    return r.rows.isEmpty() ? QString() : r.rows[0][0].toString();
}
