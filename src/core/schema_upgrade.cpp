/*
 * Brings an older account book up to the current table layout inside one transaction. The version
 * text kept in jxc_xtcs is read once and compared with a list of dated steps, oldest first. A step
 * that is due stores its version, if it has one, and then its probe decides whether the change
 * still has to be made. Within a step, addColumns notes the columns it found already there in
 * g_keptColumns and setAll leaves those alone, so adding must come before filling. After the steps
 * come the indexes, the sent orders and the kept figures, and then the commit.
 */
#include "core/schema.h"
#include "core/payrecords.h"
#include "core/schema_internal.h"

#include "core/datamodule.h"
#include "core/kept/keptfigures.h"
#include "platform/db/jetdialect.h"

#include <QSet>
#include <functional>
#include <vector>

namespace {

// A failing select is the sign that the change is still missing.
bool probe(const QString& sql)
{
    try {
        // The value is dropped; what counts is whether the select throws. Any std::exception reads
        // as missing, whatever its cause, so a probe that misspells a table answers false and lets
        // its step run.
        getScalar(sql);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool hasColumn(const QString& table, const QString& column)
{
    return probe(QStringLiteral("select top 1 ") + column + QStringLiteral(" from ") + table);
}

// The table has every column of its current layout but the ones a later
// step adds itself.
bool hasLayout(const QString& table, const QStringList& addedLater = {})
{
    // Names in addedLater must be spelled as columnsOf gives them, since contains() here is
    // case-sensitive. One select naming all the columns fails if a single one is missing. Extra
    // columns and differing types go unnoticed.
    QStringList cols;
    for (const QString& c : schema::columnsOf(table))
        if (!addedLater.contains(c))
            cols << c;
    return probe(QStringLiteral("select top 1 id,") + cols.join(QLatin1Char(',')) + QStringLiteral(" from ") + table);
}

// Columns of the running step that were there before it: a book left half
// upgraded by hand or by an older program keeps them and their values.
QSet<QString> g_keptColumns;

// Adds the columns that are missing and records the others as kept. Each definition starts with
// the column name, followed by a space and the type: "id2 int" gives the name id2.
void addColumns(const QString& table, const QStringList& defs)
{
    // The names are read once, before the loop, and not updated while columns are added, so one
    // list of definitions must not name a column twice. Both sides are lowered because the book
    // may spell a name in another case.
    QSet<QString> have;
    for (const QString& c : accountDb().columnNames(table))
        have.insert(c.toLower());
    for (const QString& def : defs) {
        const QString column = def.section(QLatin1Char(' '), 0, 0).toLower();
        if (have.contains(column)) {
            // The key is table and column in lower case, such as "jxc_bmlyd.ly_flag". setAll
            // builds the same key, and the two must stay alike or old values would be overwritten.
            g_keptColumns.insert(table.toLower() + QLatin1Char('.') + column);
            continue;
        }
        // The column is added as nullable since the rows already in the table have no value for
        // it; a step that wants a starting value calls setAll afterwards.
        execSql(QStringLiteral("alter table ") + table + QStringLiteral(" add ") + def + QStringLiteral(" null"));
    }
    accountDb().invalidateSchema();
}

// The assignments split at the commas between them (none sits in a quoted
// text or a call).
QStringList splitAssignments(const QString& assignments)
{
    // A comma splits only outside quotes and at bracket depth 0, so "gl_djh2='',id2=id" gives two
    // parts. A doubled quote flips the flag twice and leaves it as it was.
    QStringList out;
    int depth = 0, from = 0;
    bool quoted = false;
    for (int i = 0; i < assignments.size(); ++i) {
        const QChar c = assignments[i];
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
        else if (!quoted && depth == 0 && c == QLatin1Char(',')) {
            out << assignments.mid(from, i - from);
            from = i + 1;
        }
    }
    // The last assignment has no comma after it, so it is taken here; a text without any comma
    // comes back as one part.
    out << assignments.mid(from);
    return out;
}

// Runs one update with the assignments whose columns are not marked as kept. If dw_name2 was there
// before and g_zhxs was not, "g_zhxs=1,dw_name2=dw_name" shrinks to "g_zhxs=1". Columns no
// addColumns call of the step has noted are always written, which is what the steps that only
// repair values rely on.
void setAll(const QString& table, const QString& assignments, const QString& where = {})
{
    QStringList kept;
    for (const QString& a : splitAssignments(assignments)) {
        const QString column = a.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        if (!g_keptColumns.contains(table.toLower() + QLatin1Char('.') + column))
            kept << a;
    }
    // With every column kept, the set list would be empty and the update not valid SQL.
    if (kept.isEmpty())
        return;
    execSql(QStringLiteral("update ") + table + QStringLiteral(" set ") + kept.join(QLatin1Char(','))
            + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
}

// Gives the type text the table was declared with, or an empty string if no column matches.
QString declaredType(const QString& table, const QString& column)
{
    // In the rows of SQLite's table_info, field 1 is the column name and field 2 its declared
    // type.
    const db::Result r = accountDb().queryNative(QStringLiteral("pragma table_info(") + table + QLatin1Char(')'));
    for (const auto& row : r.rows)
        if (row.value(1).toString().compare(column, Qt::CaseInsensitive) == 0)
            return row.value(2).toString();
    return {};
}

// Texts carry no length limit in the book, so a text column already has
// every width; only a column of another kind needs the statement.
void widen(const QString& table, const QString& column, const QString& type)
{
    // The first word alone is compared, on both sides, so anything after a space in a type is
    // ignored. The wanted type goes through jet::mapType first because the book holds the mapped
    // name, not the one written in the steps. This check makes widen repeatable, so steps made up
    // of widen calls need no probe.
    const QString have = declaredType(table, column).section(QLatin1Char(' '), 0, 0);
    const QString want = jet::mapType(type).section(QLatin1Char(' '), 0, 0);
    if (have.compare(want, Qt::CaseInsensitive) == 0)
        return;
    execSql(QStringLiteral("alter table ") + table + QStringLiteral(" alter column ") + column + QLatin1Char(' ')
            + type + QStringLiteral(" null"));
    accountDb().invalidateSchema();
}

// The layout comes from schema and not from the step, so a later step that adds a column to the
// same table depends on its own probe to see that the column is already there.
void recreate(const QString& table) { schema::createTable(table); }

// Both ends are included and the number is padded to three digits: ("cs_cs", 7, 14, "bit") gives
// eight definitions, from "cs_cs007 bit" to "cs_cs014 bit".
QStringList numbered(const QString& prefix, int from, int to, const QString& type)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')) + QLatin1Char(' ') + type;
    return out;
}

// Takes the same definitions as addColumns and keeps the names: "cs_dysx int" and "cs_cs004 int"
// become "cs_dysx=0,cs_cs004=0". Using one list for both calls keeps the added and the zeroed
// columns in step.
QString zeroAll(const QStringList& defs)
{
    QStringList sets;
    for (const QString& d : defs)
        sets << d.section(QLatin1Char(' '), 0, 0) + QStringLiteral("=0");
    return sets.join(QLatin1Char(','));
}

// One dated change. Dates are written year-month-day at fixed width so that they compare as text.
// An empty present means that apply runs whenever the step is due, and must then be harmless on a
// book that already has the change.
struct Step {
    const char* before;   // runs when the version is earlier
    const char* stores;   // the version it stores, nullptr for none
    std::function<bool()> present;   // the change is already in the book
    std::function<void()> apply;
};

// Ends the definitions of decimal columns. At namespace scope, the step lambdas can use it without
// capturing it.
const QString N = QStringLiteral("numeric(28,6)");

// The order matters: steps run from first to last, and some probes look at what a later step adds.
// A new step goes after the dated ones, before the step that is due for every version.
std::vector<Step> steps()
{
    // The returned closure holds the bare pointers, so the arguments must be string literals,
    // which outlive the step list.
    const auto col = [](const char* t, const char* c) {
        return [t, c] { return hasColumn(QLatin1String(t), QLatin1String(c)); };
    };
    // The register's write-off column came after the handler repairs: a
    // book that has it has had them.
    const auto handlersRepaired = col("jxc_ysyfk_dj", "k_mlje");
    std::vector<Step> s;
    s.push_back({"2013-12-08", "2013-12-08",
                 [] { return probe(QStringLiteral("select top 1 a_name from jxc_skin order by id desc")); },
                 [] {
                     addColumns("jxc_skin", {"a_name varchar (32)"});
                     setAll("jxc_skin", "a_name='admin'");
                 }});
    s.push_back({"2013-12-10", "2013-12-10",
                 [] { return probe(QStringLiteral("select top 1 id2 from jxc_bmlysp order by id desc")); },
                 [] {
                     addColumns("jxc_bmlysp",
                                {"gl_djh2 varchar (16)", "id2 int", "ly_hhsl " + N, "ly_qxsl " + N});
                     setAll("jxc_bmlysp", "gl_djh2='',id2=id,ly_hhsl=0,ly_qxsl=0");
                     addColumns("jxc_bmlyd", {"ly_flag int"});
                     // Document numbers beginning with LY get 1 and those with LT get -1; rows
                     // with another beginning keep null in a newly added ly_flag.
                     setAll("jxc_bmlyd", "ly_flag=1", "left(gl_djh,2)='LY'");
                     setAll("jxc_bmlyd", "ly_flag=-1", "left(gl_djh,2)='LT'");
                 }});
    s.push_back({"2015-02-21", "2015-02-21", col("jxc_xtcs", "cs_djrq"), [] {
                     addColumns("jxc_xtcs", {"cs_djrq int"});
                     setAll("jxc_xtcs", "cs_djrq=0");
                 }});
    // The commission zeroing belongs to books older than the loss tables;
    // a book that has them keeps its commissions.
    s.push_back({"2015-02-22", "2015-02-22", col("jxc_bsd", "id"),
                 [] { setAll("jxc_goods", "g_tclb=0,g_tc=0"); }});
    s.push_back({"2015-02-27", "2015-02-27", col("jxc_xtcs", "cs_hcj"), [] {
                     addColumns("jxc_xtcs", {"cs_hcj bit"});
                     setAll("jxc_xtcs", "cs_hcj=0");
                 }});
    s.push_back({"2015-03-10", "2015-03-10", col("jxc_xtcs", "cs_zjews"), [] {
                     addColumns("jxc_xtcs", {"cs_zjews bit"});
                     setAll("jxc_xtcs", "cs_zjews=0");
                 }});
    // The probe on jxc_bsd answers for all four tables. It is also the probe of the commission
    // zeroing above, so this step has to stay behind it: made earlier, the table would hide that
    // the book is an old one.
    s.push_back({"2015-03-12", "2015-03-12", col("jxc_bsd", "id"), [] {
                     recreate("jxc_bsd");
                     recreate("jxc_bssp");
                     recreate("jxc_byd");
                     recreate("jxc_bysp");
                 }});
    s.push_back({"2015-03-16", "2015-03-16", col("jxc_xtcs", "cs_wxzf"), [] {
                     recreate("jxc_wxfk");
                     addColumns("jxc_xtcs", {"cs_wxzf bit", "cs_mchid varchar (64)", "cs_key varchar (64)"});
                     setAll("jxc_xtcs", "cs_wxzf=0,cs_mchid='',cs_key=''");
                     addColumns("jxc_lsxsd", {"ls_zftype varchar (32)", "ls_transactionid varchar (64)"});
                 }});
    s.push_back({"2015-03-22", "2015-03-22", col("jxc_xtcs", "cs_jews"), [] {
                     addColumns("jxc_xtcs", {"cs_jews int"});
                     setAll("jxc_xtcs", "cs_jews=0");
                 }});
    s.push_back({"2015-03-23", "2015-03-23",
                 [] {
                     // The layout is tested first, so the count runs only on a table that can be
                     // read. A table with the right columns but not 36 rows is made again too.
                     return hasLayout("jxc_import") && getScalar("select count(*) from jxc_import") == "36";
                 },
                 [] { recreate("jxc_import"); }});
    s.push_back({"2015-03-24", "2015-03-24", col("jxc_plxxtmp", "id"), [] {
                     setAll("jxc_plxx", "ck_sn='100001'");
                     recreate("jxc_plxxtmp");
                 }});
    s.push_back({"2015-04-22", "2015-04-22", col("jxc_xtcs", "cs_bcqdy"), [] {
                     const QStringList defs = {"cs_bcqdy bit", "cs_cs001 bit", "cs_cs002 bit", "cs_cs003 bit"};
                     addColumns("jxc_xtcs", defs);
                     setAll("jxc_xtcs", zeroAll(defs));
                 }});
    s.push_back({"2015-04-26", "2015-04-26", col("jxc_xtcs", "cs_dysx"), [] {
                     const QStringList defs = {"cs_dysx int", "cs_cs004 int", "cs_cs005 int", "cs_cs006 int"};
                     addColumns("jxc_xtcs", defs);
                     setAll("jxc_xtcs", zeroAll(defs));
                 }});
    s.push_back({"2015-05-08", "2015-05-08", col("jxc_user", "ck_sn"), [] {
                     addColumns("jxc_user", {"ck_sn varchar (8)", "ck_name nvarchar (64)"});
                     // Existing users start with the code -1 and the name for all warehouses; the
                     // two values belong together.
                     setAll("jxc_user", "ck_sn='-1',ck_name='所有仓库'");
                 }});
    s.push_back({"2015-10-08", "2015-10-08", col("jxc_user", "u_jy"), [] {
                     addColumns("jxc_user", {"u_jy bit"});
                     setAll("jxc_user", "u_jy=0");
                 }});
    s.push_back({"2016-06-06", "2016-06-06", col("jxc_goodslist", "gl_bz"),
                 [] { addColumns("jxc_goodslist", {"gl_bz nvarchar (64)"}); }});
    s.push_back({"2016-06-09", "2016-06-09", col("jxc_user", "u_tcfs"), [] {
                     addColumns("jxc_user", {"u_tcfs int", "u_zdlr " + N, "u_tctxt nvarchar (8)"});
                     setAll("jxc_user", "u_tcfs=0,u_zdlr=0,u_tctxt='按销售额提成'");
                 }});
    s.push_back({"2016-06-16", "2016-06-16", col("jxc_goodslist", "gl_fdmc"),
                 [] { addColumns("jxc_goodslist", {"gl_fdmc nvarchar (128)"}); }});
    // work rows of the summaries: made again only when their layout is older
    s.push_back({"2016-08-08", "2016-08-08", [] { return hasLayout("jxc_jxchz", {"id2"}); },
                 [] { recreate("jxc_jxchz"); }});
    // the settlement statistics are kept unless the table is older
    s.push_back({"2016-09-02", "2016-09-02", [] { return hasLayout("jxc_nj"); }, [] { recreate("jxc_nj"); }});
    // gc_key starts as a copy of each row's own gc_cid, not as a fixed value. Unlike the other new
    // switches, cs_cs013 starts at 1, which is done by replacing its part of the zeroing text; the
    // text replaced must match what zeroAll writes.
    s.push_back({"2018-12-28", "2018-12-28", col("jxc_goodsclass", "gc_key"), [] {
                     addColumns("jxc_goodsclass", {"gc_key int"});
                     setAll("jxc_goodsclass", "gc_key=gc_cid");
                     const QStringList defs = numbered("cs_cs", 7, 14, "bit");
                     addColumns("jxc_xtcs", defs);
                     setAll("jxc_xtcs", zeroAll(defs).replace("cs_cs013=0", "cs_cs013=1"));
                     recreate("jxc_import");
                 }});
    // The probe looks for k_mlje, which the step of 2019-05-13 adds, so this repair must stay
    // ahead of that one.
    s.push_back({"2019-03-06", "2019-03-06", handlersRepaired, [] {
                     setAll("jxc_ysyfk", "u_sn='100001'", "u_sn='' or u_sn is null");
                     setAll("jxc_ysyfk_dj", "u_sn='100001'", "u_sn='' or u_sn is null");
                 }});
    s.push_back({"2019-03-16", "2019-03-16", col("jxc_xtcs", "cs_jhzk"), [] {
                     addColumns("jxc_xtcs", {"cs_jhzk bit", "cs_zdzk " + N});
                     setAll("jxc_xtcs", "cs_jhzk=0,cs_zdzk=0");
                 }});
    // Stores no version; the next step is due for the same books and stores its own. In a book
    // that has just gone through the repair of 2019-03-06 no empty u_sn is left in jxc_ysyfk, so
    // this matters to books that were already past that date.
    s.push_back({"2019-03-22", nullptr, handlersRepaired,
                 [] { setAll("jxc_ysyfk", "u_sn='100001'", "u_sn=''"); }});
    s.push_back({"2019-04-01", "2019-04-01", col("jxc_xtcs", "cs_cs015"), [] {
                     const QStringList defs = numbered("cs_cs", 15, 20, "bit");
                     addColumns("jxc_xtcs", defs);
                     setAll("jxc_xtcs", zeroAll(defs));
                 }});
    s.push_back({"2019-04-04", "2019-04-04", col("jxc_jxchz", "id2"),
                 [] { addColumns("jxc_jxchz", {"id2 int"}); }});
    s.push_back({"2019-04-27", "2019-04-27", col("jxc_tempspxf", "rid"),
                 [] { addColumns("jxc_tempspxf", {"rid int"}); }});
    s.push_back({"2019-05-13", "2019-05-13", col("jxc_ysyfk_dj", "k_mlje"), [] {
                     addColumns("jxc_ysyfk_dj", {"k_mlje " + N});
                     setAll("jxc_ysyfk_dj", "k_mlje=0");
                 }});
    s.push_back({"2019-05-25", "2019-05-25", col("jxc_xtcs", "cs_hbfh"), [] {
                     addColumns("jxc_xtcs", {"cs_hbfh nvarchar (4)"});
                     setAll("jxc_xtcs", "cs_hbfh='￥'");
                 }});
    s.push_back({"2019-05-30", "2019-05-30", col("jxc_goods", "g_zhxs"), [] {
                     addColumns("jxc_goods", {"g_zhxs " + N, "dw_name2 nvarchar (64)"});
                     // The factor starts at 1 and the second unit name as a copy of the first, so
                     // the pair is consistent for goods that had a single unit.
                     setAll("jxc_goods", "g_zhxs=1,dw_name2=dw_name");
                 }});
    s.push_back({"2019-08-20", "2019-08-21", nullptr, [] {
                     widen("jxc_goods", "g_name", "nvarchar (128)");
                     widen("jxc_goodslist", "g_name", "nvarchar (128)");
                 }});
    s.push_back({"2019-11-01", "2019-11-02", nullptr, [] {
                     widen("jxc_goods", "gc_sn", "varchar (32)");
                     widen("jxc_goodsclass", "gc_sn", "varchar (32)");
                 }});
    s.push_back({"2019-12-21", "2019-12-21", col("jxc_company", "c_lxr"), [] {
                     addColumns("jxc_company", {"c_lxr nvarchar (32)"});
                     widen("jxc_company", "c_tele", "nvarchar (32)");
                 }});
    s.push_back({"2020-02-22", "2020-02-22", col("jxc_goods", "g_sptm2"), [] {
                     addColumns("jxc_goods", {"g_sptm2 nvarchar (64)"});
                     widen("jxc_goods", "g_sptm", "nvarchar (64)");
                 }});
    s.push_back({"2020-05-21", "2020-05-21", nullptr, [] { widen("jxc_dept", "de_name", "nvarchar (64)"); }});
    s.push_back({"2020-06-21", "2020-06-21", col("jxc_goods", "g_tssp"), [] {
                     addColumns("jxc_goods", {"g_tssp bit", "g_tsjf " + N});
                     setAll("jxc_goods", "g_tssp=0,g_tsjf=0");
                 }});
    s.push_back({"2020-08-16", "2020-08-16", col("jxc_admin", "a_pos"), [] {
                     addColumns("jxc_admin", {"a_pos bit"});
                     // The first update covers all rows and the second sets the one account apart,
                     // so they cannot change places.
                     setAll("jxc_admin", "a_pos=0");
                     setAll("jxc_admin", "a_pos=1", "a_sn='100001'");
                 }});
    // two probes of their own: one table may have the column, the other not
    s.push_back({"2020-08-21", "2020-08-21", nullptr, [] {
                     if (!hasColumn("jxc_jhd", "gl_djh2"))
                         addColumns("jxc_jhd", {"gl_djh2 varchar (16)"});
                     if (!hasColumn("jxc_lsxsd", "gl_djh2"))
                         addColumns("jxc_lsxsd", {"gl_djh2 varchar (16)"});
                 }});
    s.push_back({"2020-09-12", "2020-09-13", nullptr, [] { widen("jxc_plan", "jg_ddh", "nvarchar (64)"); }});
    s.push_back({"2020-11-02", "2020-11-03",
                 [] { return hasLayout("jxc_importchk") && hasLayout("jxc_importdata"); },
                 [] {
                     recreate("jxc_importchk");
                     recreate("jxc_importdata");
                 }});
    s.push_back({"2020-12-23", "2020-12-23", col("jxc_email", "id"), [] { recreate("jxc_email"); }});
    s.push_back({"2021-02-20", "2021-02-21", nullptr, [] { widen("jxc_company", "c_name", "nvarchar (64)"); }});
    s.push_back({"2021-02-23", "2021-02-23", col("jxc_goods", "g_gdcbj"), [] {
                     addColumns("jxc_goods", {"g_gdcbj bit"});
                     setAll("jxc_goods", "g_gdcbj=0");
                 }});
    s.push_back({"2021-04-03", "2021-04-03", col("jxc_xtcs", "cs_cs021"), [] {
                     // Ten bit columns, 021 to 030, and three int columns, 031 to 033, share one
                     // list, so one addColumns and one zeroAll serve both types.
                     const QStringList defs = numbered("cs_cs", 21, 30, "bit") + numbered("cs_cs", 31, 33, "int");
                     addColumns("jxc_xtcs", defs);
                     setAll("jxc_xtcs", zeroAll(defs));
                 }});
    s.push_back({"2021-05-13", "2021-05-13", col("jxc_admin", "a_jy"), [] {
                     addColumns("jxc_admin", {"a_jy bit", "a_jyt int"});
                     setAll("jxc_admin", "a_jy=0,a_jyt=0");
                 }});
    // the staging rows stay unless the table is of an older layout
    s.push_back({"2021-06-29", "2021-06-30", [] { return hasLayout("jxc_tempspxf"); },
                 [] { recreate("jxc_tempspxf"); }});
    s.push_back({"2021-07-05", "2021-07-05", col("jxc_admin", "a_dbsn"), [] {
                     addColumns("jxc_admin", {"a_dbsn varchar (8)", "a_ip varchar (32)", "a_time varchar (64)"});
                 }});
    s.push_back({"2021-07-15", "2021-07-15", col("jxc_goods", "g_tclr"), [] {
                     addColumns("jxc_goods", {"g_tclr " + N});
                     setAll("jxc_goods", "g_tclr=0");
                 }});
    // A returned gift line keeps its gift mark as the sale's line does;
    // books of every version get the column, which older programs leave
    // empty (a line returned as sold).
    s.push_back({"9999-12-31", nullptr, col("jxc_xsthsp", "t_zp"),
                 [] { addColumns("jxc_xsthsp", {"t_zp nvarchar (16)"}); }});
    return s;
}

}  // namespace

// Must equal the last version stored by the steps; a new dated step that stores a later one has to
// raise this too.
QString currentSchemaVersion() { return QStringLiteral("2021-07-15"); }

void upgradeDatabase(const std::function<void(int done, int total)>& progress)
{
    // The stored version and the changes are committed together, so an exception on the way leaves
    // before the commit and the book is not marked as upgraded on its own.
    db::Transaction tx(accountDb());
    // Read once and not refreshed while the steps store newer versions, so what is due depends on
    // where the book started.
    const QString version = getScalar(QStringLiteral("select cs_employdate from jxc_xtcs"));
    for (const Step& step : steps()) {
        // A book at 2020-11-03 skips the step of 2020-11-02 and begins with 2020-12-23. An empty
        // version sorts before every date, so all steps are due.
        if (!(version < QLatin1String(step.before)))
            continue;
        // Stored before the probe is asked, so a book that already has the change still moves on
        // to the step's version.
        if (step.stores)
            accountDb().exec(QStringLiteral("update jxc_xtcs set cs_employdate=:v"),
                             db::Params::of({{"v", QString::fromLatin1(step.stores)}}));
        // Asked just before the step would run, not when the list is built, so it sees what the
        // earlier steps of this run have made.
        if (step.present && step.present())
            continue;
        // Kept columns count for one step only; left in place, they would stop a later step from
        // setting the same column on purpose. Clearing before as well as after also covers a
        // previous run that ended in an exception inside apply.
        g_keptColumns.clear();
        step.apply();
        g_keptColumns.clear();
    }
    // books of every age get the look-up indexes
    for (const QString& table : schema::allTables())
        schema::createIndexes(table);
    // Comes after the steps, when the tables and columns they bring are in place.
    payrecords::ensureSentOrders();
    // and the figures kept beside the ledger and documents, filled once
    // from them (an older book's, kept another way, made again)
    keptfigures::ensure(progress);
    // Last of all, so a failure in the indexes, the sent orders or the kept figures also keeps the
    // steps from being committed.
    tx.commit();
}
