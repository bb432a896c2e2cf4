// Every kept table against a fresh fill: after each writer of a scripted
// sequence (postings of every kind, back-dated, un-approvals, a second
// workstation, the ledger tools, rows changed by hand, classes inserted and
// renamed onto the goods' code, the period closing)
// a copy of the book stripped of its kept tables and filled again holds
// exactly the live book's kept rows, and so it does through writers in a
// random order; and the comparison finds a row planted or left behind.
#include "core/docservice.h"
#include "core/kept/keptfigures.h"
#include "core/ledgertools.h"
#include "core/periodclose.h"
#include "core/schema.h"
#include "engine_support.h"
#include "platform/os/files.h"
#include "shell/backup.h"
#include "support/workstation.h"

#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <random>
#include <span>
#include <sqlite3.h>
#include <vector>

namespace {

class KeptFigures : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        sysParams.cs_kc = "0";
        exec("insert into jxc_goodsclass (gc_sn,gc_name) values ('01','五金')");
        exec("update jxc_goods set gc_sn='01',g_tclb=2,g_tc=5");
    }

    // A table's rows, sorted, numbers on the six-decimal grid.
    static QStringList tableRows(db::Connection& c, const QString& table)
    {
        QStringList rows;
        for (const auto& r : c.queryNative(QStringLiteral("select * from %1").arg(table)).rows) {
            QStringList cells;
            for (const QVariant& v : r) {
                const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong;
                const QString n = QString::number(v.toDouble(), 'f', 6);
                cells << (!number ? db::valueText(v) : n == QLatin1String("-0.000000") ? n.mid(1) : n);
            }
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        return rows;
    }

    // Each kept table's rows.
    static QMap<QString, QStringList> keptRows(db::Connection& c)
    {
        static const QRegularExpression tableName(QStringLiteral("^create table (\\w+)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        QMap<QString, QStringList> out;
        for (const keptfigures::KeptTable* t : keptfigures::all())
            for (const QString& create : t->create) {
                const QString table = tableName.match(create).captured(1);
                out[table] = tableRows(c, table);
            }
        return out;
    }

    // What a table's fill of its own gives that its statement does not
    // ("> table: row") and the reverse ("< table: row"): the statement is
    // the table's definition, the fill only a faster way to it.
    static QStringList ownFillsAgainstTheirStatements(db::Connection& c)
    {
        QStringList out;
        for (const keptfigures::KeptTable* t : keptfigures::all()) {
            if (!t->select || !t->fill)
                continue;
            const QStringList own = tableRows(c, t->name);
            c.execNative(QStringLiteral("delete from %1").arg(t->name));
            keptfigures::fillBySelect(c, *t, {});
            const QStringList byStatement = tableRows(c, t->name);
            for (const QString& row : own)
                if (!byStatement.contains(row))
                    out << QStringLiteral("> %1: %2").arg(t->name, row);
            for (const QString& row : byStatement)
                if (!own.contains(row))
                    out << QStringLiteral("< %1: %2").arg(t->name, row);
        }
        return out;
    }

    // What the writers left that a fresh fill of a copy of the book, its
    // kept tables and triggers stripped, does not make ("+ table: row") and
    // what it makes that they did not ("- table: row"), and where a fill of
    // its own differs from the table's statement: of the tables named, or
    // of all.
    static QStringList differencesFromAFreshFill(const QStringList& tables = {})
    {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
        db::BookCopy(accountDb().path(), copy).run();
        db::Connection c;
        c.open(copy, false);
        {
            AccountDbScope scope(c);
            keptfigures::drop(c);
            keptfigures::ensure();
        }
        const QMap<QString, QStringList> live = keptRows(accountDb()), fresh = keptRows(c);
        QStringList out;
        {
            AccountDbScope scope(c);
            for (const QString& d : ownFillsAgainstTheirStatements(c))
                if (tables.isEmpty() || tables.contains(d.section(QLatin1Char(' '), 1, 1).chopped(1)))
                    out << d;
        }
        for (auto it = live.cbegin(); it != live.cend(); ++it) {
            if (!tables.isEmpty() && !tables.contains(it.key()))
                continue;
            for (const QString& row : it.value())
                if (!fresh.value(it.key()).contains(row))
                    out << QStringLiteral("+ %1: %2").arg(it.key(), row);
            for (const QString& row : fresh.value(it.key()))
                if (!it.value().contains(row))
                    out << QStringLiteral("- %1: %2").arg(it.key(), row);
        }
        return out;
    }

    struct LedgerRow {
        const char* what;   // traced when its write fails
        const char* values;
    };
    // Ledger rows written one by one, as a hand or an older program may.
    static void writeRows(const char* columns, std::span<const LedgerRow> rows)
    {
        for (const LedgerRow& r : rows) {
            SCOPED_TRACE(r.what);
            accountDb().execNative(
                QStringLiteral("insert into jxc_goodslist (%1) values (%2)").arg(QLatin1String(columns), r.values));
        }
    }

    static void expectAFreshFill(const QString& step, const QStringList& tables = {})
    {
        SCOPED_TRACE(step.toStdString());
        EXPECT_TRUE(keptfigures::isKept(QStringLiteral("jxc_stockmonth")));
        EXPECT_EQ(differencesFromAFreshFill(tables).join(QLatin1Char('\n')).toStdString(), "");
    }

    static void approve(const char* kind, const QString& number)
    {
        ASSERT_EQ(postApproval(dockinds::byKey(QLatin1String(kind)), number), "");
    }
    static void unapprove(const char* kind, const QString& number)
    {
        const docs::Outcome o =
            docs::unapprove(dockinds::byKey(QLatin1String(kind)), number, [](const QString&) { return true; });
        ASSERT_TRUE(o.ok()) << o.refusal.toStdString();
    }

    // The rows commits write into each kept table, recorded by their key
    // (its primary key's values joined by "|") by triggers of this
    // connection's own; a table filled again whole is made anew without
    // them, which remade() tells.
    class KeptWrites {
    public:
        KeptWrites()
        {
            exec("create temp table kept_written (t text,k text)");
            for (const QString& t : keptTables())
                watch(t);
        }
        ~KeptWrites()
        {
            for (const auto& r : accountDb().queryNative(QStringLiteral("select name from sqlite_temp_master where "
                                                                         "type='trigger' and substr(name,1,3)='kw_'")).rows)
                accountDb().execNative(QStringLiteral("drop trigger temp.%1").arg(r.value(0).toString()));
            exec("drop table temp.kept_written");
        }
        // the table's writes recorded (again, once it was made anew)
        static void watch(const QString& table)
        {
            QStringList key;
            for (const auto& r : accountDb().queryNative(QStringLiteral("select name from pragma_table_info('%1') where "
                                                                         "pk>0 order by pk").arg(table)).rows)
                key << QStringLiteral("%1.") + r.value(0).toString();
            for (const char* op : {"insert", "update", "delete"})
                accountDb().execNative(QStringLiteral("create temp trigger kw_%1_%2 after %2 on main.%1 begin insert "
                                                      "into kept_written values ('%1',%3); end")
                                           .arg(table, QLatin1String(op),
                                                key.join(QStringLiteral("||'|'||"))
                                                    .arg(QLatin1String(qstrcmp(op, "delete") == 0 ? "old" : "new"))));
        }
        // each table written to, with the key of each row written, since
        // the last call
        QMap<QString, QStringList> taken()
        {
            QMap<QString, QStringList> out;
            for (const auto& r : accountDb().queryNative(QStringLiteral("select t,k from kept_written order by rowid")).rows)
                out[r.value(0).toString()] << r.value(1).toString();
            exec("delete from kept_written");
            return out;
        }
        // the tables made again (their recording triggers went with them)
        static QStringList remade()
        {
            QStringList out;
            for (const QString& t : keptTables())
                if (accountDb().queryNative(QStringLiteral("select count(*) from sqlite_temp_master where type='trigger' "
                                                           "and tbl_name='%1'").arg(t)).rows.value(0).value(0).toInt() != 3)
                    out << t;
            return out;
        }
        static QStringList keptTables()
        {
            static const QRegularExpression tableName(QStringLiteral("^create table (\\w+)"),
                                                      QRegularExpression::CaseInsensitiveOption);
            QStringList out;
            for (const keptfigures::KeptTable* t : keptfigures::all())
                for (const QString& create : t->create)
                    out << tableName.match(create).captured(1);
            return out;
        }
    };

    // Receipts into both warehouses, sales after them.
    void trade()
    {
        purchaseDoc("CJ", "CJ1", "2025-11-20", {{"G001", 10, 100}, {"G002", 6, 66}}, 166, 0);
        purchaseDoc("CJ", "CJ2", "2025-12-28", {{"G002", 4, 48}, {"G003", 9, 90}}, 138, 0, 1, "100002");
        for (const char* n : {"CJ1", "CJ2"})
            ASSERT_NO_FATAL_FAILURE(approve("CJ", n));
        saleDoc("XS", "XS1", "2026-01-05", {{"G001", 3, 45}, {"G002", 1, 15}}, 60, 0, 10);
        saleDoc("XS", "XS2", "2026-03-02", {{"G001", 2, 30}}, 30, 0, 12);
        for (const char* n : {"XS1", "XS2"})
            ASSERT_NO_FATAL_FAILURE(approve("XS", n));
    }
};

TEST_F(KeptFigures, EveryWriterLeavesWhatAFreshFillMakes)
{
    struct Step {
        const char* what;
        std::function<void()> write;
    };
    const Step steps[] = {
        {"receipts and sales", [&] { trade(); }},
        {"a purchase return and a customer return",
         [&] {
             purchaseDoc("CT", "CT1", "2026-01-08", {{"G001", 1, 10}}, -10, 0);
             saleDoc("XT", "XT1", "2026-01-09", {{"G002", 1, 15}}, -15, 0, 11);
             approve("CT", "CT1");
             approve("XT", "XT1");
         }},
        {"stock, department and production documents",
         [&] {
             storeDoc("DB", "DB1", {{"G001", 2, 10}}, "2026-02-01");
             storeDoc("LY", "LY1", {{"G002", 1, 11}}, "2026-02-02");
             storeDoc("SC", "SC1", {{"G003", 4, 12}}, "2026-02-03");
             storeDoc("BS", "BS1", {{"G001", 1, 10}}, "2026-02-04");
             for (const char* k : {"DB", "LY", "SC", "BS"})
                 approve(k, QLatin1String(k) + "1");
         }},
        {"a back-dated receipt, and a sale between two months of its pair",
         [&] {
             purchaseDoc("CJ", "CJ4", "2025-12-31", {{"G001", 4, 32}, {"G003", 1, 8}}, 40, 0);
             approve("CJ", "CJ4");
             saleDoc("XS", "XS4", "2026-02-15", {{"G001", 1, 15}}, 15, 0, 10);
             approve("XS", "XS4");
         }},
        {"a goods' pairs of months far apart, a sale between them and after them, one un-approved",
         [&] {
             purchaseDoc("CJ", "CJ6", "2025-06-10", {{"G003", 5, 50}}, 50, 0);
             purchaseDoc("CJ", "CJ7", "2025-07-10", {{"G003", 3, 30}}, 30, 0, 1, "100002");
             purchaseDoc("CJ", "CJ8", "2025-09-10", {{"G003", 2, 20}}, 20, 0);
             for (const char* n : {"CJ6", "CJ7", "CJ8"})
                 approve("CJ", n);
             saleDoc("XS", "XS6", "2025-08-05", {{"G003", 1, 15}}, 15, 0, 10);
             saleDoc("XS", "XS7", "2026-04-01", {{"G003", 2, 30}}, 30, 0, 10, 1, "100002");
             for (const char* n : {"XS6", "XS7"})
                 approve("XS", n);
             unapprove("XS", "XS6");
         }},
        {"un-approvals that empty months and pairs",
         [&] {
             unapprove("XS", "XS1");
             unapprove("DB", "DB1");
             unapprove("CJ", "CJ2");
         }},
        {"two workstations",
         [&] {
             purchaseDoc("CJ", "CJ5", "2026-01-20", {{"G001", 7, 77}, {"G003", 2, 20}}, 97, 0);
             Workstation other;
             const docs::Outcome o =
                 docs::unapprove(dockinds::byKey("CJ"), "CJ4", [&](const QString&) {
                     EXPECT_TRUE(other.run([] { return approvePurchaseReceipt("CJ5"); }));
                     return true;
                 });
             ASSERT_TRUE(o.ok()) << o.refusal.toStdString();
         }},
        {"running figures spoilt by hand and recalculated",
         [&] {
             exec("update jxc_goodslist set gl_kc=0,gl_kczje=0 where g_sn='G001'");
             ledgertools::recalcLedger("2025-01-01", "-1");
         }},
        {"rows, goods, classes and heads changed by hand",
         [&] {
             exec("update jxc_goodslist set gl_kdrq='2026-02-13',ck_sn='100002' where gl_djh='XS2'");
             exec("update jxc_goodslist set ck_sn=null where gl_djh='SC1'");
             // a warehouse coded '' beside rows of none in the same month
             exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_lr) select gl_flag,"
                  "gl_djh,gl_kdrq,g_sn,'',gl_sl,gl_zje,gl_lr from jxc_goodslist where gl_djh='SC1'");
             // undated rows: of a pair with dated ones, and a pair's only row
             exec("update jxc_goodslist set gl_kdrq=null where gl_djh='BS1'");
             exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_lr,gl_kc) values "
                  "('pd','PD9',null,'G003','100009',2,20,0,2)");
             // new pairs written at once, their codes in other letters: of
             // dated rows only, and beside an undated row
             exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_lr,gl_kc) values "
                  "('pd','PD10','2026-03-01','G001','100007',1,10,0,1),('pd','PD10','2026-02-01','g001','100007',1,"
                  "10,0,2),('pd','PD11','2026-02-01','G002','100008',1,10,0,1),('pd','PD11',null,'g002','100008',"
                  "1,10,0,2)");
             exec("update jxc_goodslist set ghs_sn='100002',ghs_name='另一家' where gl_djh='XT1'");
             exec("delete from jxc_goodslist where gl_djh='LY1'");
             exec("update jxc_goodsclass set gc_sn='02' where gc_sn='01'");
             exec("update jxc_goods set g_tclb=1 where g_sn='G002'");
             exec("update jxc_lsxsd set u_sn='100002' where gl_djh='XS2'");
         }},
        // the goods of class 01 are out of the lists since it was renamed
        {"a class inserted with the goods' code",
         [&] { exec("insert into jxc_goodsclass (gc_sn,gc_name) values ('01','五金')"); }},
        {"the class deleted", [&] { exec("delete from jxc_goodsclass where gc_sn='01'"); }},
        {"another class renamed to the goods' code", [&] { exec("update jxc_goodsclass set gc_sn='01' where gc_sn='02'"); }},
        {"a class inserted without a code, then given the goods' code",
         [&] {
             exec("delete from jxc_goodsclass where gc_sn='01'");
             exec("insert into jxc_goodsclass (gc_name) values ('新类别')");
             exec("update jxc_goodsclass set gc_sn='01' where gc_sn is null");
         }},
        {"a ledger row rewritten by insert or replace, as it was and with other figures",
         [&] {
             exec("insert or replace into jxc_goodslist select * from jxc_goodslist where gl_djh='XS2'");
             exec("create temp table was as select * from jxc_goodslist where gl_djh='XT1'");
             exec("update temp.was set gl_sl=gl_sl*2,gl_zje=gl_zje*2,gl_lr=gl_lr*2,gl_kdrq='2026-02-27'");
             exec("insert or replace into jxc_goodslist select * from temp.was");
             exec("drop table temp.was");
         }},
        {"a running value far beyond the others that came and went",
         [&] {
             const QString row = QStringLiteral("(select max(id) from jxc_goodslist where g_sn='G001' and "
                                                "ck_sn='100001')");
             const auto was = accountDb().queryNative(QStringLiteral("select gl_kc,gl_kczje from jxc_goodslist where "
                                                                     "id=%1").arg(row)).rows.value(0);
             exec(QStringLiteral("update jxc_goodslist set gl_kczje=5.9e27,gl_kc=1e20 where id=%1").arg(row));
             accountDb().execNative(QStringLiteral("update jxc_goodslist set gl_kc=:q,gl_kczje=:v where id=%1").arg(row),
                                    db::Params::of({{"q", was.value(0)}, {"v", was.value(1)}}));
         }},
        {"the period closing and a posting after it",
         [&] {
             settlePeriod("2025-12-31");
             saleDoc("XS", "XS3", "2026-03-20", {{"G001", 1, 15}}, 15, 0, 10);
             approve("XS", "XS3");
         }},
        {"the book cleared", [&] { clearBusinessData(); }},
    };
    for (const Step& s : steps) {
        s.write();
        if (HasFatalFailure())
            return;
        expectAFreshFill(QString::fromUtf8(s.what));
    }
}

// Postings whose sums lie below, across and far past 1e9 (money with cents,
// quantities alone), one to a commit and several in one: each leaves what a
// fresh fill makes and writes only its own rows of each kept table, none
// filled again whole: of the goods' months of the lines and the salesmen's
// months only the rows of its own goods, kinds, months, warehouses.
TEST_F(KeptFigures, PostingsOfAnySizeOfSumsWriteOnlyTheirOwnRows)
{
    ASSERT_NO_FATAL_FAILURE(trade());
    struct Case {
        const char* what;
        std::function<void()> write;
        // the keys (their start) of the goods' and salesmen's months' rows
        // it may write, each after its table's name
        QStringList own;
    };
    const auto receipt = [&](const char* number, const char* date, const char* goods, double qty, double amount,
                             const char* wh = "100001") {
        purchaseDoc("CJ", number, date, {{goods, qty, amount}}, amount, 0, 1, wh);
    };
    const auto sale = [&](const char* number, const char* date, const char* goods, double qty, double amount) {
        saleDoc("XS", number, date, {{goods, qty, amount}}, amount, 0, 10);
    };
    const QString salesMarch = QStringLiteral("jxc_salesmonth 2026-03|100001|");
    const Case cases[] = {
        {"small sums",
         [&] {
             receipt("CJ11", "2026-03-03", "G001", 10, 100.01);
             approve("CJ", "CJ11");
         },
         {"jxc_goodsmonth CJ|G001|2026-03"}},
        {"the stock's sums nearing 1e9",
         [&] {
             receipt("CJ12", "2026-03-04", "G001", 1000, 600000000.37);
             approve("CJ", "CJ12");
         },
         {"jxc_goodsmonth CJ|G001|2026-03"}},
        {"the stock's sums passing 1e9",
         [&] {
             receipt("CJ13", "2026-03-05", "G002", 3000, 600000000.41);
             approve("CJ", "CJ13");
         },
         {"jxc_goodsmonth CJ|G002|2026-03"}},
        {"a small posting into a quiet warehouse beside them",
         [&] {
             receipt("CJ14", "2026-03-06", "G003", 7, 70.07, "100002");
             approve("CJ", "CJ14");
         },
         {"jxc_goodsmonth CJ|G003|2026-03"}},
        {"quantities alone past 1e9, a goods' month of receipts among them",
         [&] {
             receipt("CJ15", "2026-03-07", "G003", 900000000, 90000000.03);
             receipt("CJ16", "2026-03-08", "G001", 900000000, 90000000.09);
             receipt("CJ20", "2026-03-09", "G003", 1200000000, 120000000.07);
             for (const char* n : {"CJ15", "CJ16", "CJ20"})
                 approve("CJ", n);
         },
         {"jxc_goodsmonth CJ|G003|2026-03", "jxc_goodsmonth CJ|G001|2026-03"}},
        {"a back-dated sale out of the large stock",
         [&] {
             sale("XS11", "2026-03-10", "G002", 3, 45.67);
             approve("XS", "XS11");
         },
         {"jxc_goodsmonth XS|G002|2026-03", salesMarch}},
        {"a salesman's month's and a goods' month's quantities alone passing 1e9",
         [&] {
             sale("XS13", "2026-03-11", "G003", 600000000, 6000000.01);
             sale("XS14", "2026-03-12", "G003", 500000000, 5000000.02);
             approve("XS", "XS13");
             approve("XS", "XS14");
         },
         {"jxc_goodsmonth XS|G003|2026-03", salesMarch}},
        {"a salesman's month's amounts passing 1e9, then a small sale beside them",
         [&] {
             sale("XS15", "2026-03-13", "G002", 2, 1500000000.37);
             approve("XS", "XS15");
             sale("XS16", "2026-03-14", "G001", 1, 12.34);
             approve("XS", "XS16");
         },
         {"jxc_goodsmonth XS|G002|2026-03", "jxc_goodsmonth XS|G001|2026-03", salesMarch}},
        {"several postings in one commit, far past 1e9",
         [&] {
             receipt("CJ17", "2026-04-03", "G002", 500, 900000000.11);
             receipt("CJ18", "2026-04-04", "G003", 0.5, 0.01, "100002");
             sale("XS12", "2026-04-05", "G001", 2, 31.5);
             sale("XS17", "2026-04-06", "G002", 3, 900000000000.29);
             db::Transaction tx(accountDb());
             approve("CJ", "CJ17");
             approve("CJ", "CJ18");
             approve("XS", "XS12");
             approve("XS", "XS17");
             tx.commit();
         },
         {"jxc_goodsmonth CJ|G002|2026-04", "jxc_goodsmonth CJ|G003|2026-04", "jxc_goodsmonth XS|G001|2026-04",
          "jxc_goodsmonth XS|G002|2026-04", "jxc_salesmonth 2026-04|100001|"}},
        // (the later sales of its goods are costed again, as after the
        // large sale's un-approval)
        {"the large receipts un-approved",
         [&] { unapprove("CJ", "CJ12"); },
         {"jxc_goodsmonth CJ|G001|2026-03", salesMarch, "jxc_salesmonth 2026-04|100001|"}},
        {"the large sale un-approved",
         [&] { unapprove("XS", "XS15"); },
         {"jxc_goodsmonth XS|G002|2026-03", salesMarch, "jxc_salesmonth 2026-04|100001|"}},
        {"a goods' month of a kind's lines passing 1e9, then a small line beside it",
         [&] {
             receipt("CJ19", "2026-05-01", "G001", 10, 2000000000.55);
             approve("CJ", "CJ19");
             receipt("CJ21", "2026-05-02", "G001", 1, 0.01);
             approve("CJ", "CJ21");
         },
         {"jxc_goodsmonth CJ|G001|2026-05"}},
    };
    KeptWrites writes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writes.taken();
        c.write();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(KeptWrites::remade(), QStringList());
        const QMap<QString, QStringList> written = writes.taken();
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            EXPECT_LE(it.value().size(), 12) << it.key().toStdString();
            if (it.key() != QLatin1String("jxc_goodsmonth") && it.key() != QLatin1String("jxc_salesmonth"))
                continue;
            for (const QString& key : it.value()) {
                const QString row = it.key() + QLatin1Char(' ') + key;
                EXPECT_TRUE(std::any_of(c.own.cbegin(), c.own.cend(), [&](const QString& o) { return row.startsWith(o); }))
                    << row.toStdString();
            }
        }
        expectAFreshFill(QString::fromUtf8(c.what));
        for (const QString& t : KeptWrites::remade())
            KeptWrites::watch(t);
    }
    // the sums did pass 1e9
    EXPECT_GT(num("select max(gs_kczje) from jxc_goodsspansum"), 1e9);
    EXPECT_GT(num("select max(gs_kc) from jxc_goodsspansum"), 1e9);
    EXPECT_GT(num("select max(wm_rkje) from jxc_warehousemonth"), 1e9);
    for (const char* sum : {"max(gm_sl) from jxc_goodsmonth where gm_kind='CJ'",
                            "max(gm_sl) from jxc_goodsmonth where gm_kind='XS'", "max(gm_zje) from jxc_goodsmonth",
                            "max(sm_sl) from jxc_salesmonth", "max(sm_zje) from jxc_salesmonth"})
        EXPECT_GT(num(QStringLiteral("select %1").arg(QLatin1String(sum))), 1e9) << sum;
    EXPECT_GT(num("select max(sm_zje) from jxc_salesmonth"), 5e11);
}

// A huge figure that comes and goes beside small ones, within one commit
// and across several: the small ones it swallowed on the way are kept.
TEST_F(KeptFigures, AHugeFigureThatCameAndWentLeavesTheSmallOnesBesideIt)
{
    ASSERT_NO_FATAL_FAILURE(trade());
    const struct {
        const char* what;
        QStringList commits;   // each commit's statements
    } cases[] = {
        {"a sale's amount of 5.9e27 beside another of its month's rows grown by 3, then back, in one commit",
         {QStringLiteral("update jxc_goodslist set gl_zje=5.9e27 where gl_djh='XS1' and g_sn='G001';"
                         "update jxc_goodslist set gl_zje=gl_zje+3 where gl_djh='XS1' and g_sn='G002';"
                         "update jxc_goodslist set gl_zje=45 where gl_djh='XS1' and g_sn='G001'")}},
        {"a line's amount of 5.9e27 beside another's grown by 3, then back, in one commit",
         {QStringLiteral("update jxc_jhsp set jh_zje=5.9e27 where gl_djh='CJ1' and g_sn='G001';"
                         "insert into jxc_jhsp (gl_djh,g_sn,jh_sl,jh_zje) values ('CJ1','G001',1,3);"
                         "update jxc_jhsp set jh_zje=100 where gl_djh='CJ1' and g_sn='G001' and jh_zje>1e9")}},
        {"a +1e20/-1e20 pair in one warehouse month, mended, then deleted",
         {QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_lr,gl_kc,gl_kczje) "
                         "values ('pd','PD20','2026-02-10','G001','100001',1e20,1e20,0,1e20,1e20),"
                         "('pd','PD21','2026-02-11','G001','100001',-1e20,-1e20,0,5,5),"
                         "('pd','PD20','2026-02-10','G002','100001',1,1,0,8,8)"),
          QStringLiteral("update jxc_goodslist set gl_sl=5,gl_zje=5,gl_kc=5,gl_kczje=5 where gl_djh='PD20' and "
                         "g_sn='G001';update jxc_goodslist set gl_sl=0,gl_zje=0 where gl_djh='PD21'"),
          QStringLiteral("delete from jxc_goodslist where gl_djh in ('PD20','PD21') and g_sn='G001'")}},
    };
    for (const auto& c : cases) {
        for (qsizetype i = 0; i < c.commits.size(); ++i) {
            {
                db::Transaction tx(accountDb());
                for (const QString& sql : c.commits[i].split(QLatin1Char(';')))
                    accountDb().execNative(sql);
                tx.commit();
            }
            expectAFreshFill(QStringLiteral("%1, commit %2").arg(QString::fromUtf8(c.what)).arg(i + 1));
        }
    }
}

// Writers in a random order, seeded so that a failure repeats: receipts,
// sales and customer returns of random goods, warehouses and dates (many
// back-dated among the others), un-approved and approved again, and
// ledger rows changed or deleted by hand; every twelve steps the kept
// rows equal a fresh fill.
TEST_F(KeptFigures, RandomWritersLeaveWhatAFreshFillMakes)
{
    std::mt19937 rng(1);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const auto day = [&](const char* month) {
        return QStringLiteral("%1-%2").arg(QLatin1String(month)).arg(1 + pick(28), 2, 10, QLatin1Char('0'));
    };
    const char* const kinds[] = {"CJ", "XS", "XT"};
    // sparse enough that a pair's month often holds a single row, so
    // that un-approvals and rows moved by hand empty months
    const char* const months[] = {"2025-01", "2025-02", "2025-03", "2025-04", "2025-05", "2025-06", "2025-07",
                                  "2025-08", "2025-09", "2025-10", "2025-11", "2025-12", "2026-01"};
    const char* const goods[] = {"G001", "G002", "G003", "G004", "G005", "G006", "G007", "G008", "G009"};
    for (int g = 4; g <= 9; ++g)
        exec(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_pjjj,g_cgpl,g_xspl,gc_sn) values "
                            "('G00%1','商品%1',0,0,0,0,'01')")
                 .arg(g));
    const char* const warehouses[] = {"100001", "100002"};
    QStringList approved[3], pending[3];
    for (int step = 1, made = 0; step <= 360; ++step) {
        const int k = pick(3), op = pick(10);
        const DocKindDef& kind = dockinds::byKey(QLatin1String(kinds[k]));
        if (op < 5) {
            const QString number = QStringLiteral("%1R%2").arg(QLatin1String(kinds[k])).arg(++made);
            QList<Line> lines;
            double total = 0;
            for (int i = 1 + pick(3); i > 0; --i) {
                lines << Line{goods[pick(int(std::size(goods)))], double(1 + pick(5)), double(10 + pick(90))};
                total += lines.last().amount;
            }
            const QString date = day(months[pick(int(std::size(months)))]);
            if (k == 0)
                purchaseDoc("CJ", number, date, lines, total, 0, 1, warehouses[pick(2)]);
            else
                saleDoc(kinds[k], number, date, lines, k == 2 ? -total : total, 0, 5, 1, warehouses[pick(2)]);
            (postApproval(kind, number).isEmpty() ? approved[k] : pending[k]) << number;
        } else if (op < 8 && !approved[k].isEmpty()) {
            const QString number = approved[k].takeAt(pick(int(approved[k].size())));
            const bool undone = docs::unapprove(kind, number, [](const QString&) { return true; }).ok();
            (undone ? pending[k] : approved[k]) << number;
        } else if (op == 8 && !pending[k].isEmpty()) {
            const QString number = pending[k].takeAt(pick(int(pending[k].size())));
            (postApproval(kind, number).isEmpty() ? approved[k] : pending[k]) << number;
        } else if (op == 9) {
            const QString row = QStringLiteral("(select id from jxc_goodslist order by id limit 1 offset (select "
                                               "%1 % max(count(*),1) from jxc_goodslist))")
                                    .arg(rng());
            const int what = pick(3);
            if (what == 0) {
                const QString code = pick(2) ? QStringLiteral("100002") : QStringLiteral("100001");
                const QString name = pick(2) ? QStringLiteral("甲") : QStringLiteral("乙");
                exec(QStringLiteral("update jxc_goodslist set ghs_sn='%1',ghs_name='%2' where id=%3").arg(code, name, row));
            } else if (what == 1) {
                exec(QStringLiteral("update jxc_goodslist set gl_kdrq='%1' where id=%2")
                         .arg(day(months[pick(int(std::size(months)))]), row));
            } else {
                exec(QStringLiteral("delete from jxc_goodslist where id=%1").arg(row));
            }
        }
        if (step % 12 == 0) {
            expectAFreshFill(QStringLiteral("step %1").arg(step));
            if (HasFailure())
                return;
        }
    }
}

// Ledger rows of every shape a hand or an older program may leave, written
// one by one: a fresh fill makes the rows their upkeep kept. Once a row
// holds a figure of a type the program never writes, the month figures'
// fill and that key's refill are their statement's, which so adds up the
// other rows as the program did.
TEST_F(KeptFigures, LedgerRowsOfEveryShapeAreFilledAsTheirUpkeepKeepsThem)
{
    ASSERT_NO_FATAL_FAILURE(trade());
    const char* const columns = "id,gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb,gl_kc,gl_kczje";
    const LedgerRow rows[] = {
        {"kinds in capitals", "null,'XS','H1','2026-01-06','G001','100001',2,30.5,20.25,8,80"},
        {"a kind in mixed case", "null,'Cj','H2','2026-01-07','G001','100001',1.5,12.75,null,9.5,92.75"},
        {"a goods code in small letters beside its capitals",
         "null,'cj','H3','2026-01-06 09:30:00','g001','100001',3,33,null,12.5,125.75"},
        {"a transfer in and one out", "null,'db','H4','2026-01-10','G002','100002',4,40.1,null,4,40.1"},
        {"", "null,'DB','H4','2026-01-10','G002','100002',-1,-10.03,null,3,30.07"},
        {"stock counts, one without its amount", "null,'pd','H5','2026-01-11','G003','100002',-2,null,null,7,null"},
        {"", "null,'qc','H6','2026-01-12','G003','100002',1.25,2.5,null,8.25,null"},
        {"the discount goods bought and sold", "null,'cj','H7','2026-01-13','00000000','100001',1,-5.5,null,0,0"},
        {"", "null,'XS','H7','2026-01-14','00000000','100001',1,-2.25,null,0,0"},
        {"no warehouse and the warehouse ''", "null,'xt','H8','2026-01-15','G002',null,-1,-15,-9,1,9"},
        {"", "null,'xs','H8','2026-01-15','G002','',-1,-15,-9,1,9"},
        {"a sale of a negative quantity and one of none", "null,'xs','H9','2026-01-16','G003','100001',-2,-31,-22,2,22"},
        {"", "null,'xs','H9','2026-01-16','G003','100001',null,7,7,2,22"},
        {"a kind counting nowhere", "null,'zz','H10','2026-01-16','G003','100001',5,5,5,9,99"},
        {"the same date as a later row of lower id", "-7,'cj','H11','2026-01-16','G003','100001',1,10,null,3,33"},
        {"", "-12,'cj','H11','2026-01-16','G003','100001',1,10,null,4,44"},
        {"a date of another form", "null,'cj','H12','2026年1月17日','G001','100002',1,10,null,1,10"},
        {"", "null,'ly','H12','2026/01/18','G001','100002',1,10,null,0,0"},
    };
    writeRows(columns, rows);
    expectAFreshFill(QStringLiteral("rows of every shape"));
    // a figure of a type the program never writes: its shares are SQL's
    accountDb().execNative(QStringLiteral("insert into jxc_goodslist (%1) values "
                                          "(null,'cj','H13','2026-01-19','G002','100001','3 boxes',30,null,'x',null)")
                               .arg(QLatin1String(columns)));
    expectAFreshFill(QStringLiteral("a text quantity"));
    // a goods' month without a warehouse and of the warehouse '' written
    // in one transaction: two months of the warehouses' figures
    {
        db::Transaction tx(accountDb());
        for (const char* warehouse : {"null", "''"})
            accountDb().execNative(QStringLiteral("insert into jxc_goodslist (%1) values "
                                                  "(null,'xs','H14','2026-02-20','G003',%2,-1,-15,-9,1,9)")
                                       .arg(QLatin1String(columns), QLatin1String(warehouse)));
        tx.commit();
    }
    expectAFreshFill(QStringLiteral("no warehouse and the warehouse '' together"));
}

// The goods' parties of rows a hand or an older program may leave, written
// one by one in date order: a fresh fill counts and names the pairs and
// their months as their upkeep did.
TEST_F(KeptFigures, PartiesOfEveryShapeAreFilledAsTheirUpkeepKeepsThem)
{
    ASSERT_NO_FATAL_FAILURE(trade());
    const char* const columns = "gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,ghs_sn,ghs_name";
    const LedgerRow rows[] = {
        {"a party's code and name in capitals, then in small letters",
         "'xs','P1','2026-04-02','G001','100001',1,15,'C01','Shop A'"},
        {"", "'xs','P2','2026-04-03','G001','100001',1,15,'c01','shop a'"},
        {"the same in a later month", "'XT','P3','2026-05-01','g001','100001',-1,-15,'c01','SHOP A'"},
        {"no party, and the party ''", "'xs','P4','2026-05-02','G002','100001',1,15,null,null"},
        {"", "'xs','P5','2026-05-03','G002','100001',1,15,'',''"},
        {"a requisition and its return, counted by name alone", "'ly','P6','2026-05-04','G003','100001',1,10,'D1','车间'"},
        {"", "'LT','P7','2026-06-01','G003','100001',-1,-10,'d1','车间'"},
        {"a kind counting in neither set", "'cj','P8','2026-06-02','G003','100001',1,10,'S1','供方'"},
        {"no goods code and no date", "'xs','P9','2026-06-03',null,'100001',1,15,'C01','Shop A'"},
        {"", "'xs','P9',null,'G001','100001',1,15,'C01','Shop A'"},
        // one group, as the key compares up to a NUL: the months' pass
        // leaves them to the statement
        {"parties alike up to a NUL", "'xs','P10','2026-06-04','G002','100001',1,15,'n'||char(0)||'x','N'||char(0)||'1'"},
        {"", "'xs','P11','2026-06-05','G002','100001',1,15,'N'||char(0)||'y','n'||char(0)||'2'"},
    };
    writeRows(columns, rows);
    expectAFreshFill(QStringLiteral("parties of every shape"));
    // a month's only row deleted: the pair's next month takes its month before
    accountDb().execNative(QStringLiteral("delete from jxc_goodslist where gl_djh='P6'"));
    expectAFreshFill(QStringLiteral("a pair's first month gone"));
}

// Pairs whose goods and party codes and names differ only in case, their
// rows written one by one in one order and then in the other: the pairs,
// their months and the goods' groups come out the same either way and as
// a fresh fill makes them, and so they do after one row goes (the first
// written, or the last) and others are spelt anew.
TEST_F(KeptFigures, PartiesAreNamedAlikeWhateverOrderTheirRowsCameIn)
{
    ASSERT_NO_FATAL_FAILURE(trade());
    const char* const columns = "gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,ghs_sn,ghs_name";
    const std::vector<LedgerRow> rows = {
        {"a sale in small letters", "'xs','V1','2026-04-02','g001','100001',1,15,'c01','Shop A'"},
        {"the same pair's sale in capitals", "'XS','V2','2026-04-03','G001','100001',1,15,'C01','SHOP A'"},
        {"its return in a later month", "'xt','V3','2026-05-01','G001','100001',-1,-15,'c01','shop a'"},
        {"a requisition, then its return in capitals", "'ly','V4','2026-04-04','g002','100001',1,10,'d1','车间a'"},
        {"", "'lt','V5','2026-05-02','G002','100001',-1,-10,'D1','车间A'"},
        {"other letters kept as they are", "'xs','V6','2026-05-03','G003','100001',1,15,'café','Café'"},
        {"", "'xs','V7','2026-05-03','g003','100001',1,15,'CAFÉ','CAFÉ'"},
    };
    const QStringList parties{QStringLiteral("jxc_goodsparties"), QStringLiteral("jxc_goodspartymonth"),
                              QStringLiteral("jxc_goodsgroups")};
    const auto partiesRows = [&] {
        QStringList out;
        for (const QString& t : parties)
            out << t << tableRows(accountDb(), t);
        return out;
    };
    QStringList written[2], changed[2];
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "last row first" : "first row first");
        std::vector<LedgerRow> order = rows;
        if (reversed)
            std::reverse(order.begin(), order.end());
        writeRows(columns, order);
        expectAFreshFill(QStringLiteral("written"), parties);
        written[reversed] = partiesRows();
        exec("delete from jxc_goodslist where gl_djh='V1'");
        exec("update jxc_goodslist set g_sn='g001',ghs_sn='C01',ghs_name='Shop a' where gl_djh='V3'");
        exec("update jxc_goodslist set g_sn='g003' where gl_djh in ('V6','V7')");
        expectAFreshFill(QStringLiteral("changed"), parties);
        changed[reversed] = partiesRows();
        exec("delete from jxc_goodslist where gl_djh like 'V_'");
        if (HasFailure())
            return;
    }
    EXPECT_EQ(written[0], written[1]);
    EXPECT_EQ(changed[0], changed[1]);
}

// Rows of one stock month and one document whose codes (kind, number,
// goods, warehouse, party, handler) differ only in case, written in every
// order: every kept table holds what a fresh fill makes, spelt as it
// spells them, and so it does after the row that gave the spelling goes
// (the stock month's latest, then the document's), and through an
// un-approval that takes a month's latest row away.
TEST_F(KeptFigures, CodesAlikeButForCaseAreSpeltAsAFreshFillSpellsThem)
{
    ASSERT_NO_FATAL_FAILURE(trade());
    exec("insert into jxc_goods (g_sn,g_name,gc_sn,g_tclb,g_tc) values ('AB1','扳手','01',2,5)");
    const char* const columns = "gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb,ghs_sn,ghs_name,u_name";
    const std::vector<LedgerRow> rows = {
        {"in small letters", "'xs','v1','2026-04-02','ab1','w1',1,15,10,'c01','shop a','ann'"},
        {"in capitals", "'XS','V1','2026-04-02','AB1','W1',1,15,10,'C01','SHOP A','ANN'"},
        {"mixed", "'Xs','v1','2026-04-02','Ab1','w1',1,15,10,'C01','Shop a','Ann'"},
        {"the month's latest", "'xs','V2','2026-04-05','aB1','W1',1,15,10,'c01','shop A','aNN'"},
    };
    // each of the rows of one date written first once, and last once
    for (size_t first = 0; first < 3; ++first) {
        SCOPED_TRACE("written from row " + std::to_string(first));
        std::vector<LedgerRow> written = rows;
        std::rotate(written.begin(), written.begin() + qsizetype(first), written.end());
        writeRows(columns, written);
        expectAFreshFill(QStringLiteral("written"));
        exec("delete from jxc_goodslist where gl_djh='V2'");
        expectAFreshFill(QStringLiteral("the month's latest row gone"));
        exec("delete from jxc_goodslist where id=(select max(id) from jxc_goodslist where gl_djh like 'v1')");
        expectAFreshFill(QStringLiteral("the document's latest row gone"));
        exec("update jxc_goodslist set g_sn=upper(g_sn),ck_sn=lower(ck_sn) where gl_djh like 'v1'");
        expectAFreshFill(QStringLiteral("spelt anew"));
        exec("delete from jxc_goodslist where gl_djh like 'v_'");
        if (HasFailure())
            return;
    }

    // a sale approved after a row spelt otherwise on its date, then un-approved
    exec("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb) values "
         "('xs','H9','2026-04-08','g001','100001',1,15,10)");
    saleDoc("XS", "XS9", "2026-04-08", {{"G001", 1, 15}}, 15, 0, 10);
    ASSERT_NO_FATAL_FAILURE(approve("XS", "XS9"));
    expectAFreshFill(QStringLiteral("approved"));
    ASSERT_NO_FATAL_FAILURE(unapprove("XS", "XS9"));
    expectAFreshFill(QStringLiteral("un-approved"));
}

// Sales and a return whose numbers, salesmen, warehouses and goods differ
// only in case, each document's head, line and ledger row written by hand,
// the documents in every order: the salesmen's months, the documents'
// lines per goods and month and the documents' figures hold what a fresh
// fill makes, and so they do after the document written first goes and
// the others are spelt anew.
TEST_F(KeptFigures, SalesOfCodesAlikeButForCaseAreKeptAsAFreshFillKeepsThem)
{
    ASSERT_NO_FATAL_FAILURE(trade());
    exec("insert into jxc_goods (g_sn,g_name,gc_sn,g_tclb,g_tc) values ('AB1','扳手','01',2,5)");
    struct Document {
        const char *number, *head, *line, *ledger;
    };
    const std::vector<Document> documents = {
        {"s1", "insert into jxc_lsxsd (gl_djh,u_sn,ck_sn,ls_status,ls_xsrq) values ('s1','ann','w1',1,'2026-04-02')",
         "insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_zje) values ('s1','ab1',1,15)",
         "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb,gl_lr,u_name) values "
         "('xs','s1','2026-04-02','ab1','w1',1,15,10,5,'ann')"},
        {"S2", "insert into jxc_lsxsd (gl_djh,u_sn,ck_sn,ls_status,ls_xsrq) values ('S2','ANN','W1',1,'2026-04-02')",
         "insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_zje) values ('S2','AB1',2,30)",
         "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb,gl_lr,u_name) values "
         "('XS','S2','2026-04-02','AB1','W1',2,30,20,10,'ANN')"},
        {"s3", "insert into jxc_xsthd (gl_djh,u_sn,ck_sn,th_status,th_xsrq) values ('s3','Ann','w1',1,'2026-04-09')",
         "insert into jxc_xsthsp (gl_djh,g_sn,th_sl,th_zje) values ('s3','Ab1',1,15)",
         "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb,gl_lr,u_name) values "
         "('Xt','s3','2026-04-09','aB1','w1',-1,-15,-10,-5,'Ann')"},
    };
    const auto remove = [this](const char* number) {
        for (const char* table : {"jxc_lsxsd", "jxc_lsxssp", "jxc_xsthd", "jxc_xsthsp", "jxc_goodslist"})
            exec(QStringLiteral("delete from %1 where gl_djh='%2'").arg(QLatin1String(table), QLatin1String(number)));
    };
    for (size_t first = 0; first < documents.size(); ++first) {
        SCOPED_TRACE("written from document " + std::to_string(first));
        std::vector<Document> written = documents;
        std::rotate(written.begin(), written.begin() + qsizetype(first), written.end());
        for (const Document& d : written)
            for (const char* sql : {d.head, d.line, d.ledger})
                exec(sql);
        expectAFreshFill(QStringLiteral("written"));
        remove(written.front().number);
        expectAFreshFill(QStringLiteral("the document written first gone"));
        for (const char* respell :
             {"update jxc_lsxsd set u_sn=lower(u_sn),ck_sn=upper(ck_sn)", "update jxc_xsthd set u_sn=upper(u_sn)",
              "update jxc_lsxssp set g_sn=lower(g_sn)", "update jxc_xsthsp set g_sn=upper(g_sn)",
              "update jxc_goodslist set g_sn=lower(g_sn),ck_sn=upper(ck_sn),u_name=lower(u_name),"
              "gl_flag=upper(gl_flag),gl_djh=lower(gl_djh) where gl_djh like 's_'",
              "update jxc_goods set g_sn='ab1' where g_sn='AB1'"})
            exec(respell);
        expectAFreshFill(QStringLiteral("spelt anew"));
        exec("update jxc_goods set g_sn='AB1' where g_sn='ab1'");
        for (const Document& d : documents)
            remove(d.number);
        if (HasFailure())
            return;
    }
}

// Goods codes alike up to a NUL, which the key compares only up to it, in
// one warehouse and month: the write is kept, and as a fresh fill keeps it.
TEST_F(KeptFigures, GoodsCodesAlikeUpToANulAreKept)
{
    ASSERT_NO_FATAL_FAILURE(trade());
    const char* const columns = "gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb";
    const LedgerRow rows[] = {
        {"one", "'cj','N1','2026-04-02','N'||char(0)||'1','100001',1,10,null"},
        {"another", "'cj','N2','2026-04-03','n'||char(0)||'2','100001',2,20,null"},
    };
    writeRows(columns, rows);
    expectAFreshFill(QStringLiteral("written"));
    exec("delete from jxc_goodslist where gl_djh='N2'");
    expectAFreshFill(QStringLiteral("one gone"));
}

// A statement that fails after its first rows' triggers handed their
// shares over is undone, and the writer goes on and commits: the sums may
// not keep those shares.
TEST_F(KeptFigures, AFailedStatementsSharesAreNotKept)
{
    ASSERT_NO_FATAL_FAILURE(trade());
    struct Case {
        const char* what;
        const char* sql;   // its second row takes the first one's id
    };
    const Case cases[] = {
        {"ledger rows of a sale",
         "insert into jxc_goodslist (id,gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_lr,ghs_sn,ghs_name) select "
         "(select max(id)+1 from jxc_goodslist),gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_lr,ghs_sn,ghs_name "
         "from jxc_goodslist where gl_djh='XS1'"},
        {"lines of an approved sale",
         "insert into jxc_lsxssp (id,gl_djh,g_sn,ls_sl,ls_zje) select (select max(id)+1 from jxc_lsxssp),gl_djh,g_sn,"
         "ls_sl,ls_zje from jxc_lsxssp where gl_djh='XS1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::Transaction tx(accountDb());
        try {
            accountDb().execNative(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "the statement did not fail";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive)) << e.what();
        }
        exec("update jxc_goodslist set gl_sl=gl_sl+1 where gl_djh='XS2'");
        tx.commit();
        expectAFreshFill(QString::fromUtf8(c.what));
    }
}

// A write outside a transaction, however it is spelt, commits once with
// the kept rows it changes: kept rows committed after it would be left
// stale by a kill between the two commits. Killed before its commit, it
// leaves neither.
TEST_F(KeptFigures, ALoneWriteCommitsWithItsKeptRows)
{
    ASSERT_NO_FATAL_FAILURE(trade());
    const char* const writes[] = {
        "update jxc_goodslist set gl_sl=gl_sl+1 where gl_djh='XS2'",
        "delete from jxc_goodslist where gl_djh='CJ2' and g_sn='G003'",
        "update jxc_lsxssp set ls_zje=ls_zje+5 where gl_djh='XS1'",
        "update jxc_lsxsd set u_sn='100002' where gl_djh='XS2'",
        "-- by hand\nupdate jxc_goodslist set gl_sl=gl_sl+1 where gl_djh='XS1'",
        "/* by hand */ delete from jxc_goodslist where gl_djh='CJ1' and g_sn='G002'",
        "\f UPDATE jxc_goodslist SET gl_kdrq='2026-01-06' WHERE gl_djh='XS1'",
        "with d(n) as (select 'XS2') update jxc_goodslist set gl_zje=gl_zje+1 where gl_djh in (select n from d)",
        "replace into jxc_goodslist select * from jxc_goodslist where gl_djh='CJ1'",
        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_lr,gl_kc) values ('pd','PD1',"
        "'2026-02-01','G003','100001',1,10,0,1) on conflict do nothing",
    };
    for (bool killed : {true, false}) {
        int commits = 0;
        // killed: every commit refused, as a kill before it would lose it;
        // else only a write's second
        static int allowed;
        allowed = killed ? 0 : 1;
        sqlite3_commit_hook(
            accountDb().handle(), [](void* n) { return ++*static_cast<int*>(n) > allowed ? 1 : 0; }, &commits);
        for (const char* sql : writes) {
            SCOPED_TRACE(std::string(sql) + (killed ? " (killed)" : ""));
            const QMap<QString, QStringList> before = keptRows(accountDb());
            const QVariant ledger = accountDb().queryNative(QStringLiteral(
                "select group_concat(id||gl_djh||g_sn||gl_sl||gl_zje||gl_kdrq) from jxc_goodslist")).rows.value(0).value(0);
            commits = 0;
            if (killed) {
                EXPECT_ANY_THROW(accountDb().execNative(QString::fromUtf8(sql)));
                EXPECT_EQ(keptRows(accountDb()), before);
                EXPECT_EQ(accountDb().queryNative(QStringLiteral(
                    "select group_concat(id||gl_djh||g_sn||gl_sl||gl_zje||gl_kdrq) from jxc_goodslist")).rows.value(0).value(0),
                          ledger);
            } else {
                EXPECT_NO_THROW(accountDb().execNative(QString::fromUtf8(sql)));
                EXPECT_EQ(commits, 1);
            }
        }
        sqlite3_commit_hook(accountDb().handle(), nullptr, nullptr);
        expectAFreshFill(QStringLiteral("after the lone writes"));
    }
}

// Another program's connection (no keep_note, no keep_add) cannot write
// what a kept figure is made from: it would leave the figures behind. What
// no figure is made from it can write, and the figures stay right.
TEST_F(KeptFigures, AConnectionWithoutTheProgramsFunctionsCannotWriteTheirSources)
{
    ASSERT_NO_FATAL_FAILURE(trade());
    const QString book = accountDb().path();
    const struct {
        const char* sql;
        bool refused;
    } writes[] = {
        {"delete from jxc_goodslist where gl_djh='XS1'", true},
        {"update jxc_goodslist set gl_note='手改' where gl_djh='XS1'", true},
        {"insert or replace into jxc_goodslist select * from jxc_goodslist where gl_djh='XS2'", true},
        {"update jxc_lsxssp set ls_sl=ls_sl+1 where gl_djh='XS2'", true},
        {"update jxc_lsxsd set u_sn='100002' where gl_djh='XS2'", true},
        {"update jxc_jhd set j_jhrq='2026-01-02' where gl_djh='CJ1'", true},
        {"insert into jxc_jhsp (gl_djh,g_sn,jh_sl,jh_zje) values ('CJ1','G003',1,10)", true},
        {"update jxc_goods set g_tclb=1 where g_sn='G001'", true},
        {"insert into jxc_goodsclass (gc_sn,gc_name) values ('09','外来')", true},
        // a row moved onto another's id, which "or replace" would delete
        // without the delete triggers
        {"update or replace jxc_goods set id=(select max(id) from jxc_goods) where id=(select min(id) from jxc_goods)",
         true},
        {"update or replace jxc_goodsclass set id=(select max(id) from jxc_goodsclass) where id=(select min(id) from "
         "jxc_goodsclass)",
         true},
        {"update or replace jxc_jhd set id=(select max(id) from jxc_jhd) where id=(select min(id) from jxc_jhd)", true},
        {"update or replace jxc_lsxsd set id=(select max(id) from jxc_lsxsd) where id=(select min(id) from jxc_lsxsd)",
         true},
        {"update or replace jxc_xsthd set id=id+1", true},
        {"update or replace jxc_thd set id=id+1", true},
        {"update or replace jxc_jhsp set id=(select max(id) from jxc_jhsp) where id=(select min(id) from jxc_jhsp)", true},
        {"update or replace jxc_lsxssp set id=(select max(id) from jxc_lsxssp) where id=(select min(id) from "
         "jxc_lsxssp)",
         true},
        {"update or replace jxc_xsthsp set id=id+1", true},
        {"update or replace jxc_thsp set id=id+1", true},
        {"update jxc_goods set g_name='外来的名字' where g_sn='G001'", false},
        {"update jxc_kcsp set kc_sl=kc_sl+1 where g_sn='G001'", false},
        {"update jxc_kcdbd set db_note='外来' where gl_djh='DB1'", false},
        {"update jxc_bmlyd set ly_note='外来' where gl_djh='LY1'", false},
    };
    // as this program makes the book's triggers, and as an older one made
    // them (an update of the id not among their columns), upgraded
    for (bool older : {false, true}) {
    if (older) {
        for (const auto& r : accountDb().queryNative(QStringLiteral("select name,sql from sqlite_master where "
                                                                     "type='trigger' and sql like '%update of id,%'")).rows) {
            accountDb().execNative(QStringLiteral("drop trigger %1").arg(r.value(0).toString()));
            accountDb().execNative(r.value(1).toString().replace(QStringLiteral("update of id,"), QStringLiteral("update of ")));
        }
        accountDb().invalidateSchema();
        upgradeDatabase();
    }
    const auto rowsOf = [] {
        QStringList out;
        for (const char* t : {"jxc_goods", "jxc_goodsclass", "jxc_jhd", "jxc_lsxsd", "jxc_jhsp", "jxc_lsxssp"})
            out << accountDb().queryNative(QStringLiteral("select count(*)||':'||group_concat(id) from %1").arg(QLatin1String(t)))
                       .rows.value(0).value(0).toString();
        return out;
    };
    const QStringList rowsBefore = rowsOf();
    for (const auto& w : writes) {
        SCOPED_TRACE(std::string(w.sql) + (older ? " (triggers of an older program, upgraded)" : ""));
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(book.toUtf8().constData(), &other), SQLITE_OK);
        sqlite3_busy_timeout(other, 5000);
        char* error = nullptr;
        const int rc = sqlite3_exec(other, w.sql, nullptr, nullptr, &error);
        if (w.refused) {
            EXPECT_NE(rc, SQLITE_OK);
            EXPECT_TRUE(error && QByteArray(error).contains("no such function")) << (error ? error : "");
        } else {
            EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        }
        sqlite3_free(error);
        sqlite3_close(other);
    }
    EXPECT_EQ(rowsOf(), rowsBefore);
    expectAFreshFill(QStringLiteral("after the writes from elsewhere"));
    }
}

// A book backed up while it is written, and the backup restored as a book
// of its own: the copy keeps its figures exact, and so do writes to it.
TEST_F(KeptFigures, ABackupRestoredKeepsItsFiguresExact)
{
    ASSERT_NO_FATAL_FAILURE(trade());
    QTemporaryDir dir;
    const QString backupFile = dir.filePath(QStringLiteral("主帐套26_03_15_10_30_00.DAT"));
    QString error;
    ASSERT_TRUE(backup::backupOpenBook(backupFile, &error)) << error.toStdString();
    // the live book goes on after the backup
    saleDoc("XS", "XS5", "2026-03-05", {{"G002", 2, 30}}, 30, 0, 10);
    ASSERT_NO_FATAL_FAILURE(approve("XS", "XS5"));
    const QString restored = dir.filePath(QStringLiteral("restored.mdb"));
    ASSERT_TRUE(files::copyFile(backupFile, restored, &error)) << error.toStdString();
    db::Connection c;
    c.open(restored, false);
    AccountDbScope scope(c);
    EXPECT_EQ(accountDb().queryNative(QStringLiteral("select count(*) from jxc_goodslist where gl_djh='XS5'"))
                  .rows.value(0).value(0).toInt(),
              0);
    expectAFreshFill(QStringLiteral("the backup restored"));
    saleDoc("XS", "XS6", "2026-02-05", {{"G001", 1, 15}}, 15, 0, 10);
    ASSERT_NO_FATAL_FAILURE(approve("XS", "XS6"));
    ASSERT_NO_FATAL_FAILURE(unapprove("XS", "XS1"));
    expectAFreshFill(QStringLiteral("writes to the restored book"));
}

// The comparison itself: a kept row no ledger row supports, or a ledger
// row gone without its kept rows, is found; opening the book makes them
// fresh again.
TEST_F(KeptFigures, RowsPlantedOrLeftBehindAreFound)
{
    ASSERT_NO_FATAL_FAILURE(trade());
    struct Case {
        const char* what;
        const char* sql;
    };
    const Case cases[] = {
        {"a month planted", "insert into jxc_stockmonth select g_sn,ck_sn,sm_nowh,'1999-01',sm_rows,sm_rksl,sm_rkje,"
                            "sm_rkcb,sm_cksl,sm_ckje,sm_ckcb,sm_lastrq,sm_lastid,sm_kc,sm_kczje from jxc_stockmonth "
                            "limit 1"},
        {"an empty warehouse month left behind",
         "insert into jxc_warehousemonth (ck_sn,wm_nowh,wm_month,wm_rksl,wm_rkje,wm_rkcb,wm_cksl,wm_ckje,wm_ckcb,"
         "wm_kc,wm_kczje,wm_rows) values ('100002',0,'2024-05',0,0,0,0,0,0,0,0,0)"},
        {"an empty span left behind", "insert into jxc_goodsspanwh (ck_sn,gs_month,gs_next,gs_pairs,gs_stock,gs_kc,"
                                      "gs_kczje) values ('100001','2024-05','~',0,0,0,0)"},
        {"a sale's rows deleted unnoticed",
         "drop trigger jxc_kept_ledger_del; delete from jxc_goodslist where gl_djh='XS1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& sql : QString::fromUtf8(c.sql).split(QStringLiteral("; ")))
            accountDb().execNative(sql);
        accountDb().invalidateSchema();
        EXPECT_FALSE(differencesFromAFreshFill().isEmpty());
        keptfigures::pause();
        upgradeDatabase();
        EXPECT_EQ(differencesFromAFreshFill().join(QLatin1Char('\n')).toStdString(), "");
    }
}

// Opening a book whose figures are all made again shows one bar over all
// of them: it never goes back and ends full.
TEST_F(KeptFigures, TheBarOfTheFillsOnlyMovesOn)
{
    ASSERT_NO_FATAL_FAILURE(trade());
    keptfigures::pause();
    QList<double> shown;
    int totals = -1;
    upgradeDatabase([&](int done, int total) {
        ASSERT_GT(total, 0);
        if (totals < 0)
            totals = total;
        EXPECT_EQ(total, totals);
        shown << double(done) / total;
    });
    ASSERT_FALSE(shown.isEmpty());
    for (qsizetype i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i], shown[i - 1]) << "step " << i;
    EXPECT_EQ(shown.last(), 1.0);
    EXPECT_EQ(differencesFromAFreshFill().join(QLatin1Char('\n')).toStdString(), "");
}

// A book an older program kept a table of another form in has it made
// again on opening, with only this program's indexes.
TEST_F(KeptFigures, ATableOfAnOlderFormIsMadeAgainOnOpening)
{
    const struct {
        const char* what;
        const char* table;
        const char* older;
    } cases[] = {
        {"the pairs of each month without their month before", "jxc_goodspartymonth",
         "drop trigger jxc_goodspartymonth_came; drop trigger jxc_goodspartymonth_went; alter table "
         "jxc_goodspartymonth drop column gp_prev"},
        {"the pairs' months refilled from the ledger, without triggers of their own", "jxc_goodspartymonth",
         "drop trigger jxc_goodspartymonth_ins; drop trigger jxc_goodspartymonth_del; drop trigger "
         "jxc_goodspartymonth_upd; drop trigger jxc_goodspartymonth_came; drop trigger jxc_goodspartymonth_went"},
        {"the pairs' months found by an index keyed by set first", "jxc_goodspartymonth",
         "drop index ix_goodspartymonth_goods; create index ix_goodspartymonth_pair on jxc_goodspartymonth "
         "(gp_set,g_sn,gp_party,gp_null,gp_month)"},
        // counts they left wrong go with them
        {"the pairs counted by triggers of their own", "jxc_goodsparties",
         "create trigger jxc_goodsparties_ins after insert on jxc_goodslist when new.gl_flag='xs' begin select "
         "keep_add('jxc_goodsparties',4,1,new.g_sn,coalesce(new.ghs_sn,''),new.ghs_sn is null,1) where new.g_sn is "
         "not null and new.gl_kdrq is not null;end; create trigger jxc_goodsparties_del after delete on "
         "jxc_goodslist when old.gl_flag='xs' begin select keep_add('jxc_goodsparties',4,1,old.g_sn,"
         "coalesce(old.ghs_sn,''),old.ghs_sn is null,-1) where old.g_sn is not null and old.gl_kdrq is not null;"
         "end; update jxc_goodsparties set gp_rows=gp_rows+1"},
        // sums kept as doubles alone
        {"the salesmen's months without counts of millionths", "jxc_salesmonth",
         "alter table jxc_salesmonth drop column sm_sl_m; alter table jxc_salesmonth drop column sm_zje_m; alter "
         "table jxc_salesmonth drop column sm_lr_m"},
        {"the goods' months of the lines without counts of millionths", "jxc_goodsmonth",
         "alter table jxc_goodsmonth drop column gm_sl_m; alter table jxc_goodsmonth drop column gm_zje_m"},
    };
    ASSERT_NO_FATAL_FAILURE(trade());
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const QString table = QString::fromUtf8(k.table);
        for (const QString& statement : QString::fromUtf8(k.older).split(QStringLiteral("; ")))
            accountDb().execNative(statement);
        accountDb().invalidateSchema();
        EXPECT_FALSE(keptfigures::isKept(table));
        upgradeDatabase();
        EXPECT_TRUE(keptfigures::isKept(table));
        EXPECT_EQ(accountDb()
                      .queryNative(QStringLiteral("select group_concat(name) from sqlite_master where type='index' and "
                                                  "tbl_name='jxc_goodspartymonth' and sql is not null"))
                      .rows.value(0)
                      .value(0)
                      .toString()
                      .toStdString(),
                  "ix_goodspartymonth_goods");
        EXPECT_EQ(differencesFromAFreshFill().join(QLatin1Char('\n')).toStdString(), "");
    }
}

// The recalculation a goods at a time, raced between two of its pieces by a
// second workstation's saves and approvals: a sale of a goods the run has
// yet to reach and a receipt of one it has done. Both commit at once, with
// no wait for the book. Each goods ends as the run and the posting in the
// order they met on it: the figures of the sale, a quiet run and the
// receipt one after another on a copy of the book, kept figures included,
// which are what a fresh fill makes.
TEST_F(KeptFigures, RecalculationInPiecesRacedByPostingsGivesTheFiguresOfAQuietRun)
{
    ASSERT_NO_FATAL_FAILURE(trade());
    const QString from = QStringLiteral("2025-12-01");
    // figures the run rewrites
    accountDb().execNative(QStringLiteral("update jxc_goodslist set gl_kc=-1,gl_pjjj=-1 where gl_kdrq>=:d"),
                           db::Params::of({{"d", from}}));
    QTemporaryDir dir;
    const QString quietBook = dir.filePath(QStringLiteral("quiet.mdb"));
    db::BookCopy(accountDb().path(), quietBook).run();
    const auto sale = [&] {
        saleDoc("XS", "XS9", "2025-12-30", {{"G003", 2, 40}}, 40, 0, 0, 1, "100002");
        approve("XS", "XS9");
    };
    const auto receipt = [&] {
        purchaseDoc("CJ", "CJ9", "2025-12-15", {{"G001", 5, 65}}, 65, 0);
        approve("CJ", "CJ9");
    };
    const auto reached = [](const char* goods) {
        return getScalar(QStringLiteral("select min(gl_kc) from jxc_goodslist where g_sn='%1'").arg(goods)) !=
               QLatin1String("-1");
    };
    {
        Workstation other(QStringLiteral("李四"));
        other.conn.setBusyTimeout(50);   // a run holding the book would refuse it
        bool posted = false;
        ledgertools::recalcLedger(
            from, QStringLiteral("-1"),
            [&](int done, int total) {
                if (posted || done == 0 || done == total || !reached("G001"))
                    return true;
                posted = true;
                EXPECT_FALSE(reached("G003"));
                other.run([&] {
                    sale();
                    receipt();
                });
                return true;
            },
            {.goods = 1});
        ASSERT_TRUE(posted);
    }
    db::Connection quiet;
    quiet.open(quietBook, false);
    {
        AccountDbScope scope(quiet);
        Workstation other(QStringLiteral("李四"));
        other.run(sale);
        ledgertools::recalcLedger(from, QStringLiteral("-1"));
        other.run(receipt);
    }
    for (const char* t : {"jxc_goodslist", "jxc_kcsp", "jxc_goods"})
        EXPECT_EQ(tableRows(accountDb(), QLatin1String(t)).join('\n').toStdString(),
                  tableRows(quiet, QLatin1String(t)).join('\n').toStdString())
            << t;
    const QMap<QString, QStringList> raced = keptRows(accountDb()), quietly = keptRows(quiet);
    for (auto it = raced.cbegin(); it != raced.cend(); ++it)
        EXPECT_EQ(it.value().join('\n').toStdString(), quietly.value(it.key()).join('\n').toStdString())
            << it.key().toStdString();
    expectAFreshFill(QStringLiteral("after the race"));
}

// The ledger tools raced by a second workstation's postings (receipts and
// sales of a few goods in two warehouses, many back-dated, sales from no
// stock): every run and every posting is whole, so any race is some order
// of them, taken here at random, seeded. Every cost stays of the order of
// the prices paid, and the kept figures stay what a fresh fill makes.
TEST_F(KeptFigures, ToolsRacedByPostingsKeepCostsAndFigures)
{
    std::mt19937 rng(11);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const char* const goods[] = {"G001", "G002", "G003"};
    const char* const warehouses[] = {"100001", "100002"};
    const auto date = [&] { return QStringLiteral("2026-0%1-%2").arg(1 + pick(3)).arg(1 + pick(28), 2, 10, QLatin1Char('0')); };
    constexpr double kLowest = 10, kHighest = 20;   // the purchase prices
    Workstation other(QStringLiteral("李四"));
    for (int step = 1, made = 0; step <= 90; ++step) {
        const int op = pick(8);
        SCOPED_TRACE(step);
        if (op < 4) {
            const bool sale = op >= 2;
            const QString number = QStringLiteral("%1R%2").arg(sale ? "XS" : "CJ").arg(++made);
            QList<Line> lines;
            double total = 0;
            for (int i = 1 + pick(2); i > 0; --i) {
                const double qty = 1 + pick(6), price = sale ? 30 + pick(10) : kLowest + pick(11);
                lines << Line{goods[pick(3)], qty, qty * price};
                total += qty * price;
            }
            const QString wh = warehouses[pick(2)], day = date();
            other.run([&] {
                if (sale)
                    saleDoc("XS", number, day, lines, total, 0, 0, 1, wh);
                else
                    purchaseDoc("CJ", number, day, lines, total, 0, 1, wh);
                EXPECT_EQ(postApproval(dockinds::byKey(sale ? "XS" : "CJ"), number), "");
            });
        } else if (op < 6) {
            ledgertools::recalcLedger(date(), pick(3) ? QStringLiteral("-1") : QString::fromLatin1(warehouses[pick(2)]));
        } else if (op == 6) {
            ledgertools::repriceOutbound(date(), QStringLiteral("-1"), pick(2) == 0);
        } else {
            EXPECT_EQ(ledgertools::setAverageCost(goods[pick(3)], pick(2) ? QStringLiteral("-1") : warehouses[pick(2)],
                                                  kLowest + pick(11)),
                      "");
        }
        // every cost: the rows' averages, the sales' costs, the stock rows'
        // and the goods' averages, of the order of the prices (the goods'
        // average over its warehouses weighs each by its signed stock, so
        // it passes the prices while one warehouse is short, and a posting
        // starting a warehouse from it follows)
        for (const char* cost : {"gl_pjjj from jxc_goodslist", "gl_cbj from jxc_goodslist where gl_flag in ('xs','xt')",
                                 "kc_cbj from jxc_kcsp", "g_pjjj from jxc_goods where g_sn like 'G00_'"}) {
            SCOPED_TRACE(cost);
            const auto range = accountDb()
                                   .queryNative(QStringLiteral("select min(c),max(c) from (select %1) as c")
                                                    .arg(QString::fromUtf8(cost).replace(QLatin1String(" from"), QLatin1String(" as c from"))))
                                   .rows.value(0);
            EXPECT_GE(range.value(0).toDouble(), 0);
            EXPECT_LE(range.value(1).toDouble(), 10 * kHighest);
        }
        if (step % 15 == 0)
            expectAFreshFill(QStringLiteral("step %1").arg(step));
        if (HasFailure())
            return;
    }
}

}  // namespace
