/*
 * Maintains goods and goods classes in the account database, from checking and inserting goods to
 * deleting, recoding and moving them in the class tree. A class is linked in two ways: gc_pid
 * holds the parent's gc_key, and gc_sn is a code that begins with the codes of the classes above
 * it and is copied into the goods. A changed key must therefore reach the children, and a changed
 * code must reach the subclasses and their goods. Functions that return a text use an empty one
 * for acceptance. The deletions and the goods recoding test nothing themselves, so callers ask the
 * checking functions first.
 */
#include "masterdata/goodsstore.h"

#include "core/bookvalues.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/codes.h"
#include "core/masterledger.h"
#include "platform/os/programfolder.h"

#include <QDir>
#include <QFile>

namespace goodsstore {

namespace {

db::Params named(const QVariantMap& m)
{
    db::Params p;
    p.named = m;
    return p;
}

void run(const QString& sql, const QVariantMap& m = {}) { accountDb().exec(sql, named(m)); }

}  // namespace

// The first column of the first row. No row gives an invalid QVariant, which is why the existence
// tests below only ask isValid().
QVariant scalar(const QString& sql, const QVariantMap& params)
{
    const db::Result r = accountDb().query(sql, named(params));
    if (r.rows.isEmpty() || r.rows.first().isEmpty())
        return {};
    return r.rows.first().first();
}

// Returns the reason for the first figure that fails, in list order, or an empty text. The level
// prices and the commission are checked even when insertGoods would leave their columns out.
QString figuresRefusal(const NewGoods& g)
{
    const std::pair<const char*, double> figures[] = {
        {"预设进价", g.jj},   {"预设售价", g.sj},   {"一级批发价", g.sj1}, {"二级批发价", g.sj2},
        {"三级批发价", g.sj3}, {"四级批发价", g.sj4}, {"五级批发价", g.sj5}, {"库存下限", g.zdkc},
        {"期初库存", g.kc},   {"商品均价", g.pjjj}, {"成本总额", g.hyj},   {"提成金额", g.tc}};
    for (const auto& [caption, value] : figures) {
        const QString what = QString::fromUtf8(caption);
        if (QString why = bookvalues::figureRefusal(what, value); !why.isEmpty())
            return why;
        if (QString why = bookvalues::signRefusal(what, value, numberinput::Sign::NotNegative); !why.isEmpty())
            return why;
    }
    return {};
}

// The figures are checked before anything is written, so a returned reason means no row was added.
// Column names, placeholders and map entries are three parallel lists: a new column needs an entry
// in each, at the same position in the first two.
QString insertGoods(const NewGoods& g)
{
    if (QString why = figuresRefusal(g); !why.isEmpty())
        return why;
    // The preset purchase price g.jj fills three columns, g_jj, g_scjj and g_cbj. Flags are stored
    // as -1 for true and 0 for false.
    QVariantMap m{{"sn", g.sn},          {"name", g.name},     {"jm", g.jm},         {"jj", g.jj},
                  {"sj", g.sj},          {"zdkc", g.zdkc},     {"tjsp", "0"},        {"sccs", g.sccs},
                  {"bz", g.bz},          {"kc", g.kc},         {"scjj", g.jj},       {"cbj", g.jj},
                  {"cgpl", "0"},         {"xspl", "0"},        {"jy", "0"},          {"sptm", g.sptm},
                  {"pjjj", g.pjjj},      {"ghssn", g.ghsSn},   {"gcid", g.gcCid},    {"gcsn", g.gcSn},
                  {"dwname", g.dwName},  {"ggname", g.ggName}, {"colorname", g.colorName},
                  {"clxs", 0},           {"dzll", 1},          {"tjqx", 0},          {"dxdz", 0},
                  {"tj", 0},             {"hyj", g.hyj},       {"hjname", g.hjName}, {"tssp", g.tssp ? -1 : 0},
                  {"jgpl", "0"},         {"plpl", "0"},        {"iszp", g.iszp ? -1 : 0}};
    QString cols = "g_sn,g_name,g_jm,g_jj,g_sj,g_zdkc,g_tjsp,g_sccs,g_bz,g_kc,g_scjj,g_cbj,g_cgpl,g_xspl,g_jy,"
                   "g_sptm,g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,g_clxs,g_dzll,g_tjqx,g_dxdz,"
                   "g_tj,g_hyj,hj_name,g_tssp,g_jgpl,g_plpl,g_iszp";
    QString vals = ":sn,:name,:jm,:jj,:sj,:zdkc,:tjsp,:sccs,:bz,:kc,:scjj,:cbj,:cgpl,:xspl,:jy,:sptm,:pjjj,"
                   ":ghssn,:gcid,:gcsn,:dwname,:ggname,:colorname,:clxs,:dzll,:tjqx,:dxdz,:tj,:hyj,:hjname,"
                   ":tssp,:jgpl,:plpl,:iszp";
    // Without this flag the second unit, level price and commission columns are not named at all,
    // so the database fills them with their defaults.
    if (g.withZhxs) {
        cols += ",g_zhxs,dw_name2,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_tsjf,g_tclb,g_tc,g_gdcbj";
        vals += ",:zhxs,:dwname2,:sj1,:sj2,:sj3,:sj4,:sj5,:tsjf,:tclb,:tc,:gdcbj";
        // The commission amount is kept only when tclb is not 0; for 0 a zero is stored whatever
        // amount was passed in.
        m.insert({{"zhxs", 1},      {"dwname2", g.dwName2}, {"sj1", g.sj1}, {"sj2", g.sj2},
                  {"sj3", g.sj3},   {"sj4", g.sj4},         {"sj5", g.sj5}, {"tsjf", 0},
                  {"tclb", g.tclb}, {"tc", g.tclb == 0 ? 0.0 : g.tc},       {"gdcbj", g.gdcbj ? -1 : 0}});
    }
    run("insert into jxc_goods (" + cols + ") values (" + vals + ")", m);
    return {};
}

// excludeId leaves one row out of the search, so a goods being edited does not collide with its
// own code. The barcode and name tests work the same way.
bool codeExists(const QString& code, qint64 excludeId)
{
    return scalar("select top 1 g_sn from jxc_goods where g_sn=:v and id<>:i", {{"v", code}, {"i", excludeId}}).isValid();
}

bool barcodeExists(const QString& barcode, qint64 excludeId)
{
    return scalar("select top 1 g_sn from jxc_goods where g_sptm=:v and id<>:i", {{"v", barcode}, {"i", excludeId}})
        .isValid();
}

bool nameExists(const QString& name, qint64 excludeId)
{
    return scalar("select top 1 g_sn from jxc_goods where g_name=:v and id<>:i", {{"v", name}, {"i", excludeId}})
        .isValid();
}

// Searches the three tables in turn and returns the document number from the matching row with the
// lowest id in the first table that has one; empty when none has. openingRowsBlock changes only
// the last search: true counts every row with a document number, false every row whose flag is not
// 'qc'.
QString firstDocumentUsing(const QString& code, bool openingRowsBlock)
{
    const QStringList sqls = {
        "select top 1 gl_djh from jxc_jhsp where g_sn=:g order by id",
        "select top 1 gl_djh from jxc_lsxssp where g_sn=:g order by id",
        openingRowsBlock ? QStringLiteral("select top 1 gl_djh from jxc_goodslist where gl_djh<>'' and g_sn=:g order by id")
                         : QStringLiteral("select top 1 gl_djh from jxc_goodslist where gl_flag<>'qc' and g_sn=:g order by id")};
    for (const QString& s : sqls) {
        const db::Result r = accountDb().query(s, named({{"g", code}}));
        if (!r.rows.isEmpty())
            return r.rows.first().first().toString();
    }
    return {};
}

QString picturePath(const QString& code) { return ProgramFolder::file("picture/" + code + ".jpg"); }

// Removes the kit rows where the goods is the kit as well as those where it is a component, then
// its stock and its own row, all or nothing.
void deleteGoods(const QString& code)
{
    {
        db::Transaction t(accountDb());
        run("delete from jxc_plxx where g_sn=:g or pl_gsn=:g", {{"g", code}});
        deleteGoodsStock(code);
        run("delete from jxc_goods where g_sn=:g", {{"g", code}});
        t.commit();
    }
    // The picture goes only after the commit, because a deleted file could not come back if the
    // transaction failed.
    QFile::remove(picturePath(code));
}

// Opens no transaction of its own, so a caller that needs all tables changed together must hold
// one. jxc_goods is in neither list.
void cascadeGoodsCode(const QString& oldCode, const QString& newCode)
{
    // Every table that refers to a goods by its code, as goods and as
    // component or material; the ledger and stock rows are core's.
    static const QStringList gsn = {
        "jxc_jhsp",   "jxc_thsp",   "jxc_lsxssp", "jxc_xsthsp",  "jxc_plxx",       "jxc_scrksp",
        "jxc_bmlysp", "jxc_kcpdsp", "jxc_khbj",   "jxc_dbsp",    "jxc_bssp",       "jxc_bysp",
        "jxc_planlb", "jxc_planpl", "jxc_scjgdlb", "jxc_scjgdpl", "jxc_scjgdpltmp", "jxc_jxchz",
        "jxc_tempspxf", "jxc_plxxtmp", "jxc_tm"};
    static const QStringList plgsn = {"jxc_plxx", "jxc_planpl", "jxc_scjgdpl", "jxc_scjgdpltmp", "jxc_plxxtmp"};
    const QVariantMap m{{"n", newCode}, {"o", oldCode}};
    // Tables the account database does not have are skipped instead of failing the whole recoding.
    for (const QString& t : gsn)
        if (accountDb().tableExists(t))
            run("update " + t + " set g_sn=:n where g_sn=:o", m);
    for (const QString& t : plgsn)
        if (accountDb().tableExists(t))
            run("update " + t + " set pl_gsn=:n where pl_gsn=:o", m);
    recodeGoodsInLedger(oldCode, newCode);
}

void renamePicture(const QString& oldCode, const QString& newCode)
{
    const QString from = picturePath(oldCode);
    // Equal codes must stop here: source and target would be the same file, and the removal below
    // would destroy it.
    if (oldCode == newCode || !QFile::exists(from))
        return;
    // QFile::rename does not overwrite, so a picture left under the new code has to go first.
    QFile::remove(picturePath(newCode));
    QFile::rename(from, picturePath(newCode));
}

// ------------------------------------------------------------ class move

namespace {

ClassRow readClass(const QString& where, const QVariantMap& m)
{
    const db::Result r =
        accountDb().query("select id,gc_sn,gc_key,gc_pid,gc_cid,gc_name from jxc_goodsclass " + where, named(m));
    ClassRow c;
    // No match returns a default ClassRow, which callers recognise through valid(). The row
    // indexes below follow the column order of the select.
    if (r.rows.isEmpty())
        return c;
    const auto& row = r.rows.first();
    c.id = row[0].toLongLong();
    c.sn = row[1].toString();
    c.key = row[2].toLongLong();
    c.pid = row[3].toLongLong();
    c.cid = row[4].toLongLong();
    c.name = row[5].toString();
    return c;
}

// True when the class with key `key` lies in the subtree of `root` (or is it).
bool inSubtree(qint64 key, qint64 root)
{
    // Climbs from key through gc_pid until it meets root, a key of 0 or below, or a missing class.
    // The limit of 1000 steps ends the climb if the parent links form a loop.
    for (int guard = 0; guard < 1000 && key > 0; ++guard) {
        if (key == root)
            return true;
        const QVariant p = scalar("select gc_pid from jxc_goodsclass where gc_key=:k", {{"k", key}});
        if (!p.isValid())
            return false;
        key = p.toLongLong();
    }
    return false;
}

// Shifts the keys of the rows in [lo, hi] by delta (+1 or -1), one row at a
// time in an order that always finds the next key free, taking each row's
// children along.
void shiftKeys(const QString& where, const QVariantMap& m, const QString& order, int delta)
{
    const db::Result r = accountDb().query("select id,gc_key from jxc_goodsclass where " + where + " order by " + order,
                                           named(m));
    for (const auto& row : r.rows) {
        const qint64 id = row[0].toLongLong();
        const qint64 k = row[1].toLongLong() + delta;
        run("update jxc_goodsclass set gc_key=:k where id=:id", {{"k", k}, {"id", id}});
        // k - delta is the key the row had before, so its children follow at once, before the next
        // row takes over that key.
        run("update jxc_goodsclass set gc_pid=:k where gc_pid=:old", {{"k", k}, {"old", k - delta}});
    }
}

}  // namespace

ClassRow classByKey(qint64 key) { return readClass("where gc_key=:k", {{"k", key}}); }
ClassRow classById(qint64 id) { return readClass("where id=:i", {{"i", id}}); }

// Gives a class and everything below it a new code prefix, and carries each changed code into the
// goods. With "01" becoming "03", class "0101" becomes "0301": only the first occurrence is
// replaced, not the later "01".
void setClassSN(const QString& oldCode, const QString& newCode)
{
    const db::Result r = accountDb().query("select id,gc_sn from jxc_goodsclass where gc_sn like :p order by id",
                                           named({{"p", oldCode + '%'}}));
    for (const auto& row : r.rows) {
        const QString former = row[1].toString();
        QString code = former;
        const int at = code.indexOf(oldCode);
        if (at >= 0)
            code.replace(at, oldCode.size(), newCode);
        run("update jxc_goodsclass set gc_sn=:n where id=:i", {{"n", code}, {"i", row[0]}});
        run("update jxc_goods set gc_sn=:n where gc_sn=:o", {{"n", code}, {"o", former}});
    }
}

// Returns the new class's key, or -1. The refusal text is set only for a parent at the deepest
// level; an unknown parent gives -1 without a text.
qint64 addChildClass(qint64 parentKey, QString* refusal)
{
    const ClassRow parent = classByKey(parentKey);
    if (!parent.valid())
        return -1;
    if (parent.sn.size() >= 16) {
        if (refusal)
            *refusal = QStringLiteral("该类别层数已到底层，不能添加下级类别！");
        return -1;
    }
    db::Transaction tr(accountDb());
    qint64 key = scalar("select max(gc_key) from jxc_goodsclass", {}).toLongLong() + 1;
    // Above 10, multiples of ten are skipped: a highest key of 19 gives 21, while 9 still gives
    // 10.
    if (key > 10 && key % 10 == 0)
        ++key;
    // The row is inserted without a gc_sn, then reopened as a dataset and handed to
    // recodeGoodsClass inside the same transaction.
    run("insert into jxc_goodsclass (gc_key,gc_pid,gc_name) values (:k,:p,'新类别')", {{"k", key}, {"p", parentKey}});
    db::Dataset& q = F_DataModule->QueryTmp2;
    q.setSql("select * from jxc_goodsclass where gc_key=" + QString::number(key));
    q.open();
    recodeGoodsClass(q);
    q.close();
    tr.commit();
    return key;
}

void deleteClassSubtree(qint64 key)
{
    // The list grows while it is walked, so children of children are found too. All keys are
    // collected before the first deletion, since the descendants can only be found through rows
    // that still exist. The contains test keeps a loop in the parent links from adding a key
    // twice.
    QList<qint64> keys{key};
    for (int i = 0; i < keys.size() && i < 100000; ++i) {
        const db::Result r = accountDb().query("select gc_key from jxc_goodsclass where gc_pid=:p", named({{"p", keys[i]}}));
        for (const auto& row : r.rows)
            if (!keys.contains(row[0].toLongLong()))
                keys.append(row[0].toLongLong());
    }
    db::Transaction tr(accountDb());
    for (qint64 k : keys)
        run("delete from jxc_goodsclass where gc_key=:k", {{"k", k}});
    tr.commit();
}

bool classHasGoods(const QString& code)
{
    // The prefix match includes goods of subclasses: "01" also finds goods in class "0102".
    return scalar("select top 1 g_sn from jxc_goods where gc_sn like :p", {{"p", code + '%'}}).isValid();
}

// Deletes nothing; an empty result means the class may be deleted. "-" is a refusal too, but
// carries no sentence to show.
QString deleteClassChecked(qint64 key)
{
    const ClassRow c = classByKey(key);
    if (!c.valid())
        return QStringLiteral("-");
    if (classHasGoods(c.sn))
        return QStringLiteral("该类别下有商品信息，不能删除！");
    if (c.pid == 0 || c.cid == 2)
        return QStringLiteral("-");
    return {};
}

// place 0 puts s under t as a child, 1 directly after t, any other value directly before t.
// Siblings are ordered by gc_key, so the last two renumber the keys between both classes. s and t
// must hold the current rows, as their keys and codes are used without reading them again.
QString moveClass(const ClassRow& s, const ClassRow& t, int place)
{
    if (!t.valid() || !s.valid())
        return QStringLiteral("请选择类别！");
    if (t.sn == s.sn)
        return QStringLiteral("移动的类别不能与目标类别相同，请选择其他类别！");
    // Placing a class below itself would cut its branch off from the tree.
    if (inSubtree(t.key, s.key))
        return QStringLiteral("不能移动到本类别的下级类别，请选择其他类别！");
    if (t.sn.isEmpty() && place != 0)
        return QStringLiteral("当前类别是最高级类别，不能出现同级别的类别！");

    db::Transaction tr(accountDb());
    qint64 newKey = s.key;
    if (place == 0) {
        // Adds the target's code length to that of each class in the moved branch and refuses if
        // any sum exceeds 15: lengths 8 and 8 are refused, 8 and 6 pass. It runs before the first
        // update.
        const QVariant deep =
            scalar("select top 1 gc_name from jxc_goodsclass where len(gc_sn)+:tl>15 and gc_sn like :p",
                   {{"tl", t.sn.size()}, {"p", s.sn + '%'}});
        if (deep.isValid())
            return QStringLiteral("类别‘") + deep.toString() + QStringLiteral("’ 层数移动之后超过底层，不能移动到下级类别！");
        run("update jxc_goodsclass set gc_pid=:p where id=:i", {{"p", t.key}, {"i", s.id}});
    } else {
        // The new parent is set before the shift, so that if the parent's own key is shifted,
        // shiftKeys corrects this link as well.
        if (s.pid != t.pid)
            run("update jxc_goodsclass set gc_pid=:p where id=:i", {{"p", t.pid}, {"i", s.id}});
        // Parks the moved class and its children's links on -9999. This frees its key for the
        // shift and keeps its children apart from those of the class that takes the key over.
        run("update jxc_goodsclass set gc_key=-9999 where id=:i", {{"i", s.id}});
        run("update jxc_goodsclass set gc_pid=-9999 where gc_pid=:k", {{"k", s.key}});
        const QVariantMap m{{"s", s.key}, {"t", t.key}};
        if (place == 1) {
            // Moving 3 after 6: keys 4, 5, 6 become 3, 4, 5 and the class takes 6. Moving 8 after
            // 5: keys 7, 6 become 8, 7 and it takes 6.
            if (s.key < t.key) {
                shiftKeys("gc_key>:s and gc_key<=:t", m, "gc_key,gc_pid", -1);
                newKey = t.key;
            } else {
                shiftKeys("gc_key>:t and gc_key<:s", m, "gc_key desc,gc_pid", +1);
                newKey = t.key + 1;
            }
        } else {
            // Moving 3 before 6: keys 4, 5 become 3, 4 and the class takes 5. Moving 8 before 5:
            // keys 7, 6, 5 become 8, 7, 6 and it takes 5.
            if (s.key < t.key) {
                shiftKeys("gc_key>:s and gc_key<:t", m, "gc_key,gc_pid", -1);
                newKey = t.key - 1;
            } else {
                shiftKeys("gc_key>=:t and gc_key<:s", m, "gc_key desc,gc_pid", +1);
                newKey = t.key;
            }
        }
        run("update jxc_goodsclass set gc_key=:k where id=:i", {{"k", newKey}, {"i", s.id}});
        run("update jxc_goodsclass set gc_pid=:k where gc_pid=-9999", {{"k", newKey}});
    }
    // The new code is requested for the final key, after parent and keys are stored, and replaces
    // the old prefix throughout the branch before the commit.
    setClassSN(s.sn, getNewClassCode(QString::number(newKey)));
    tr.commit();
    return {};
}

}  // namespace goodsstore
