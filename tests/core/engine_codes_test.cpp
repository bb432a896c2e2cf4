/*
 * Checks how the next document, master, goods and class codes follow from the codes already
 * stored, along with small helpers for flags, text positions, rows in use and the log. The tests
 * plant rows by SQL and then ask for a code, so the order of statements matters: what is stored at
 * that moment decides the answer. Drawing a goods code does not reserve it, and the same code
 * comes back until a row holding it is stored. The fixed clock supplies the day of a number drawn
 * without a date and the time of a log entry.
 */
#include "core/codes.h"
#include "core/oplog.h"
#include "engine_support.h"
#include "platform/os/clock.h"
#include "support/statementwork.h"

namespace {

class Codes : public EngineFixture {};

TEST_F(Codes, DocumentNumbersPerPrefixAndDay)
{
    struct C { const char* stored; const char* table; const char* prefix; const char* date; const char* next; };
    // A number is the prefix, the day as yymmdd and a five-digit serial starting at 10001, so CJ +
    // 210809 + 10007 is followed by 10008. A stored serial below that start (00005) or of only
    // four digits (1234) does not count, and the day begins at 10001.
    const C cases[] = {
        {nullptr, "jxc_jhd", "CJ", "2021-08-09", "CJ21080910001"},
        {"CJ21080910007", "jxc_jhd", "CJ", "2021-08-09", "CJ21080910008"},
        {"CJ21080900005", "jxc_jhd", "CJ", "2021-08-09", "CJ21080910001"},
        {"CJ2108091234", "jxc_jhd", "CJ", "2021-08-09", "CJ21080910001"},
        {"CJ21080910007", "jxc_jhd", "CJ", "2021-08-10", "CJ21081010001"},   // a new day starts again
        {"CJ21080910007", "jxc_jhd", "CT", "2021-08-09", "CT21080910001"},   // per prefix
    };
    for (const C& c : cases) {
        exec("delete from jxc_jhd");
        if (c.stored)
            exec(QStringLiteral("insert into jxc_jhd (gl_djh) values ('%1')").arg(QLatin1String(c.stored)));
        EXPECT_EQ(getNewDocNoForDate(c.table, "gl_djh", c.prefix, c.date), QLatin1String(c.next)) << c.next;
    }
    // The number for jxc_ysyfk must also clear those in jxc_ysyfk_dj: the higher serial, 10020, is
    // in the latter, so the next is 10021 and not 10005.
    exec("insert into jxc_ysyfk_dj (gl_djh) values ('SK21080910020')");
    exec("insert into jxc_ysyfk (gl_djh) values ('SK21080910004')");
    EXPECT_EQ(getNewDocNoForDate("jxc_ysyfk", "gl_djh", "SK", "2021-08-09"), "SK21080910021");
    EXPECT_EQ(getNewDocNo("jxc_jhd", "gl_djh", "XS"), "XS26031510001");   // the fixed clock's day
    // Serial 99999 is the day's last. The draw throws instead of growing to six digits, and a date
    // that does not exist throws as well.
    exec("insert into jxc_jhd (gl_djh) values ('CJ21080999999')");
    EXPECT_THROW(getNewDocNoForDate("jxc_jhd", "gl_djh", "CJ", "2021-08-09"), db::DbError);
    EXPECT_THROW(getNewDocNoForDate("jxc_jhd", "gl_djh", "CJ", "2021-13-45"), db::DbError);
}

TEST_F(Codes, MasterGoodsAndClassCodes)
{
    exec("delete from jxc_dw");
    EXPECT_EQ(getNextCode("jxc_dw", "dw_sn"), "100001");
    exec("insert into jxc_dw (dw_sn) values ('100041')");
    EXPECT_EQ(getNextCode("jxc_dw", "dw_sn"), "100042");
    // The six-digit range ends here, and the draw throws instead of returning 1000000.
    exec("insert into jxc_dw (dw_sn) values ('999999')");
    EXPECT_THROW(getNextCode("jxc_dw", "dw_sn"), db::DbError);

    // A goods code is the class key followed by a zero-padded serial, eight digits in total, so a
    // longer key leaves fewer digits for the serial.
    EXPECT_EQ(getNewGoodsCode("2"), "20000001");
    exec("insert into jxc_goods (g_sn) values ('20000001')");
    exec("insert into jxc_goods (g_sn) values ('20000002')");
    EXPECT_EQ(getNewGoodsCode("2"), "20000003");
    EXPECT_EQ(getNewGoodsCode("15"), "15000001");

    EXPECT_EQ(getNewClassCode("2"), "1001");   // next to the built-in 默认类别 "1000"
    exec("insert into jxc_goodsclass (gc_key,gc_pid,gc_sn,gc_name) values (3,2,'',  'x')");
    EXPECT_EQ(getNewClassCode("3"), "1000100");
}

// The work of drawing a goods code.
int codeDrawSteps(const QString& classKey, QString* code)
{
    return vmSteps(accountDb(), [&] { *code = getNewGoodsCode(classKey); });
}

// An import numbers thousands of goods in one class, a code each: drawing
// the next one must not read the class's every goods, or the import slows
// with each goods it adds.
TEST_F(Codes, NextGoodsCodeDoesNotReadTheWholeClass)
{
    auto goods = [](int from, int count) {
        insertNumbered(accountDb(), "insert into jxc_goods (g_sn)", "cast(i as text)", from, count);
    };
    goods(20000001, 2);
    QString code;
    const int few = codeDrawSteps("2", &code);
    EXPECT_EQ(code, "20000003");
    // Fills the class up to 20003002, so the next code is 20003003. The bound of four times the
    // small case leaves room for a deeper index, while reading all 3002 goods would go far past
    // it.
    goods(20000003, 3000);
    const int many = codeDrawSteps("2", &code);
    EXPECT_EQ(code, "20003003");
    EXPECT_LT(many, few * 4) << few << " steps with 2 goods, " << many << " with 3002";
    // the newest goods of another class does not hide this class's last
    goods(15000001, 1);
    codeDrawSteps("2", &code);
    EXPECT_EQ(code, "20003003");
}

TEST_F(Codes, InUseByOthersAndLog)
{
    exec("insert into jxc_jhsp (gl_djh,a_name) values ('N1','admin')");
    exec("insert into jxc_jhsp (gl_djh,a_name) values ('N2','bob')");
    exec("insert into jxc_jhsp (gl_djh,a_name) values ('N3','admin')");
    // N3 is held by admin and by bob; another operator's row is enough to count as used, even
    // beside one's own.
    exec("insert into jxc_jhsp (gl_djh,a_name) values ('N3','bob')");
    EXPECT_FALSE(isUsedByOthers("jxc_jhsp", "gl_djh", "N0"));
    EXPECT_FALSE(isUsedByOthers("jxc_jhsp", "gl_djh", "N1"));
    EXPECT_TRUE(isUsedByOthers("jxc_jhsp", "gl_djh", "N2"));
    EXPECT_TRUE(isUsedByOthers("jxc_jhsp", "gl_djh", "N3"));

    // The match is case-sensitive: "False" is off, but "false" is on like any other text.
    for (const char* off : {"", "0", "False"})
        EXPECT_FALSE(isTrue(off));
    for (const char* on : {"1", "True", "false", "2", "-1"})
        EXPECT_TRUE(isTrue(on));
    // Positions count from 1. Asking for a third comma where there are two gives the last one, 4;
    // asking for none gives 0; and matches may overlap, so the second "aa" in "aaa" is at 2.
    EXPECT_EQ(posNth(",", "a,b,c", 2), 4);
    EXPECT_EQ(posNth(",", "a,b,c", 3), 4);
    EXPECT_EQ(posNth(",", "a,b,c", 0), 0);
    EXPECT_EQ(posNth("aa", "aaa", 2), 2);

    Clock::setFixed(QDateTime(QDate(2021, 8, 9), QTime(9, 5, 7)));
    writeLog("测试");
    EXPECT_EQ(scalar("select log_time from jxc_log order by id desc"), "2021-08-09 09:05:07");
    // At exactly midnight the stored text is the date alone, so whatever reads log_time must
    // accept both forms.
    Clock::setFixed(QDateTime(QDate(2021, 8, 9), QTime(0, 0, 0)));
    writeLog("午夜");
    EXPECT_EQ(scalar("select log_time from jxc_log order by id desc"), "2021-08-09");
}

}  // namespace
