/*
 * Works out the next free code or number from the highest one stored, and refills the code fields
 * of a goods class row. Master codes, document numbers and class codes refuse with db::DbError
 * when their range is used up or a stored value cannot be read as a number, while goods codes fall
 * back to the first code of the class. No counter is held between calls, so two calls with no row
 * saved in between give the same answer.
 */
#include "core/codes.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "platform/db/dataset.h"
#include "platform/os/clock.h"

namespace {

// Adds one to the stored maximum: 100041 gives 100042. An empty max means that the table has no
// code yet, since getScalar turns a NULL maximum into an empty text. table serves only the
// message.
QString nextFromMax(const QString& max, const QString& table)
{
    if (max.isEmpty())
        return QStringLiteral("100001");
    bool ok = false;
    const qint64 v = max.trimmed().toLongLong(&ok);
    if (!ok)
        throw db::DbError(QStringLiteral("“%1”不是有效的编号，无法生成新编号！").arg(max));
    // Codes are six-digit text: one past 999999 would sort below it and be
    // drawn again and again.
    if (v >= 999999)
        throw db::DbError(QStringLiteral("%1的编号已用完！").arg(table));
    return QString::number(v + 1);
}

}  // namespace

QString getNextCode(const QString& table, const QString& column)
{
    return nextFromMax(getScalar("select max(" + column + ") as sn from " + table), table);
}

// Differs from getNextCode only in the connection: getScalarZT reads the catalogue, whatever
// account database is in use.
QString getNextCodeZT(const QString& table, const QString& column)
{
    return nextFromMax(getScalarZT("select max(" + column + ") as sn from " + table), table);
}

QString getNewDocNo(const QString& table, const QString& column, const QString& prefix)
{
    return getNewDocNoForDate(table, column, prefix, Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
}

QString getNewDocNoForDate(const QString& table, const QString& column, const QString& prefix,
                           const QString& date)
{
    const QDate d = QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        throw db::DbError(QStringLiteral("“%1”不是有效的日期！").arg(date));
    // Two prefix letters and six date digits make eight characters, which is what the fixed
    // positions further down count on.
    const QString base = prefix + d.toString(QStringLiteral("yyMMdd"));
    QString found = getScalar("select max(" + column + ") as sn from " + table + " where " + column +
                              " like " + sqlText(base + '%'));
    static const QStringList shared = {QStringLiteral("YF"), QStringLiteral("FK"), QStringLiteral("YS"),
                                       QStringLiteral("SK")};
    // These four prefixes also number the rows of jxc_ysyfk_dj, so the higher of the two maxima
    // counts; otherwise a number already taken there could be given out again. Both texts begin
    // with the same base, so comparing them as text orders them by sequence.
    if (shared.contains(prefix)) {
        const QString other =
            getScalar("select max(gl_djh) as sn from jxc_ysyfk_dj where gl_djh like " + sqlText(base + '%'));
        if (!other.isEmpty() && found < other)
            found = other;
    }
    // A full number has 13 characters: base and five digits. Anything shorter counts as no number
    // for the day and the sequence starts at 10001.
    if (found.size() > 12) {
        bool ok = false;
        int seq = found.mid(8, 5).toInt(&ok);
        if (!ok)
            throw db::DbError(QStringLiteral("单据号“%1”的流水号不是数字，无法生成新单据号！").arg(found));
        // Keeps the sequence at five digits: a stored 00012 is lifted to 10000 and the next number
        // ends in 10001. With 10007 stored it ends in 10008.
        if (seq < 10000)
            seq = 10000;
        if (seq >= 99999)
            throw db::DbError(QStringLiteral("%1日的单据号已用完！").arg(d.toString(QStringLiteral("yyyy-MM-dd"))));
        return base + QString::number(seq + 1);
    }
    return base + QStringLiteral("10001");
}

bool isUsedByOthers(const QString& table, const QString& column, const QString& value)
{
    const QString q = "select " + column + " as sn from " + table + " where " + column + "=" + sqlText(value);
    if (accountDb().query(q).rows.isEmpty())
        return false;
    // The value exists, so having no row under the current operator means that the rows are
    // someone else's. This also catches rows whose a_name is NULL, which the <> test of the last
    // query would pass over.
    if (accountDb().query(q + " and a_name=" + sqlText(curAdminName)).rows.isEmpty())
        return true;
    return !accountDb().query(q + " and a_name<>" + sqlText(curAdminName)).rows.isEmpty();
}

namespace {

// Fills the key with zeros and ends it with 1, eight characters in all: key 12 gives 12000001. A
// key longer than seven characters is cut to seven.
QString firstGoodsCode(const QString& k)
{
    QString s = k;
    while (s.size() < 9)
        s += '0';
    return s.left(7) + '1';
}

// A maximum read as a 32-bit whole number; false when it is not one.
bool asInt32(const QString& text, qint64& out)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    out = v;
    return ok;
}

}  // namespace

// Follows the numbering the class used last: the length of its newest numeric code, at most 8,
// chooses which codes compete for the maximum. With 1205 as the newest code of key 12, only
// four-digit codes are compared and the answer is one above the highest. A class without a usable
// maximum starts at firstGoodsCode.
QString getNewGoodsCode(const QString& classKey)
{
    const QString k = classKey;
    const QString first = firstGoodsCode(k);
    const QString like = sqlText(k + '%');
    const QString eightMax = "select max(g_sn) from jxc_goods where len(g_sn)=8 and isnumeric(g_sn) and g_sn like " + like;
    // The newest goods walking back from the last one (+g_sn: not through
    // the code index, which reads and sorts the class's every goods each
    // time; an import numbering ten thousand goods drew codes for a minute).
    const QString last =
        getScalar("select top 1 g_sn from jxc_goods where isnumeric(g_sn) and +g_sn like " + like + " order by id desc");
    qint64 m = 0;
    if (last.isEmpty()) {
        const QString mx = getScalar(eightMax);
        if (mx.isEmpty())
            return first;
        if (!asInt32(mx, m))
            return first;
        return QString::number(m + 1);
    }
    const int len = qMin<int>(last.size(), 8);
    const QString mx = getScalar("select max(g_sn) from jxc_goods where g_sn like " + like +
                                 " and isnumeric(g_sn) and len(g_sn)=" + QString::number(len) + " ");
    if (mx.isEmpty())
        return first;
    if (!asInt32(mx, m) || m == 0)
        return first;
    const QString r = QString::number(m + 1);
    // Adding one can leave the class: for key 12 the maximum 1299 becomes 1300. The search then
    // goes over to the eight-digit codes, and starts at 12000001 when there are none.
    if (r.startsWith(k))
        return r;
    const QString m2 = getScalar(eightMax);
    if (m2.isEmpty())
        return first;
    if (!asInt32(m2, m))
        return first;
    return QString::number(m + 1);
}

QString getNewClassCode(const QString& nodeKey)
{
    bool ok = false;
    const qint64 key = nodeKey.toLongLong(&ok);
    if (!ok)
        throw db::DbError(QStringLiteral("“%1”不是有效的类别！").arg(nodeKey));
    const QString parent = getScalar("select gc_pid from jxc_goodsclass where gc_key=" + QString::number(key));
    // A row whose gc_pid is 1 is a top-level class with a four-digit code, counted from 1000 to
    // 9999. Other rows take the parent's code and three digits more.
    if (parent == QLatin1String("1")) {
        const QString m = getScalar("select max(gc_sn) as gcsn from jxc_goodsclass where len(gc_sn)=4");
        if (m.isEmpty())
            return QStringLiteral("1000");
        const int v = m.toInt(&ok);
        if (!ok)
            throw db::DbError(QStringLiteral("类别编号“%1”不是数字，无法生成新编号！").arg(m));
        if (v >= 9999)
            throw db::DbError(QStringLiteral("顶级类别已满，不能再增加！"));
        return QString::number(v + 1);
    }
    bool pok = false;
    const qint64 pkey = parent.toLongLong(&pok);
    const QString p = pok ? getScalar("select gc_sn from jxc_goodsclass where gc_key=" + QString::number(pkey)) : QString();
    // The exact length keeps the search to direct children. Below 1000 the code 1000100 counts,
    // while its own child 1000100100 has the same prefix but is too long.
    const QString m = getScalar("select max(gc_sn) as gcsn from jxc_goodsclass where gc_sn like " + sqlText(p + '%') +
                                " and len(gc_sn)=" + QString::number(p.size()) + "+3");
    if (m.isEmpty()) {
        // Sixteen characters are the limit: four for the top level and three for each of four
        // levels below it. A parent already at 16 is refused a child.
        if (p.size() + 3 > 16)
            throw db::DbError(QStringLiteral("类别层次太深，不能再增加下级类别！"));
        return p + QStringLiteral("100");
    }
    const int tail = m.right(3).toInt(&ok);
    if (!ok)
        throw db::DbError(QStringLiteral("类别编号“%1”不是数字，无法生成新编号！").arg(m));
    if (tail >= 999)
        throw db::DbError(QStringLiteral("该类别下的类别已满，不能再增加！"));
    // Only the last three digits move, so 1000101 becomes 1000102 and the parent's part stays as
    // stored.
    return m.left(m.size() - 3) + QString::number(tail + 1);
}

void recodeGoodsClass(db::Dataset& ds)
{
    ds.edit();
    ds.fieldByName(QStringLiteral("gc_jm")).setAsString(makeShortCode(ds.fieldByName(QStringLiteral("gc_name")).asString()));
    // getNewClassCode looks up the parent in the table by this key, so the row must already be
    // stored with its gc_key and gc_pid. If it throws, post is not reached.
    const QString key = ds.fieldByName(QStringLiteral("gc_key")).asString();
    ds.fieldByName(QStringLiteral("gc_sn")).setAsString(getNewClassCode(key));
    ds.fieldByName(QStringLiteral("gc_cid")).setValue(ds.fieldByName(QStringLiteral("gc_key")).value());
    ds.post();
}

// The short code is derived from the name, so both change in one post; gc_sn and gc_cid stay as
// they are.
void renameGoodsClass(db::Dataset& ds, const QString& name)
{
    ds.edit();
    ds.fieldByName(QStringLiteral("gc_name")).setAsString(name);
    ds.fieldByName(QStringLiteral("gc_jm")).setAsString(makeShortCode(name));
    ds.post();
}
