/*
 * Checks the pure text helpers: cleaning punctuation, turning Chinese characters into pinyin
 * letters, and spelling amounts in Chinese capitals. Tables of input and expected output drive
 * most of it. The pinyin tests go from the raw table through a single character to whole texts,
 * and the capitals tests also check the digit and unit helpers on their own.
 */
#include "core/textutil.h"
#include "core/pinyin_table.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* in;
    const char* out;
};

TEST(TextUtilCleaners, SqlReplacesEveryPunctuationOfItsTable)
{
    // Most marks turn into a full-width form, while the caret and the backtick vanish, so the
    // result can be shorter than the input. Star and hash pass unchanged, and both quotes of a
    // pair become the same opening mark.
    const Case cases[] = {
        {"O'Brien & Co. (50%)", "O‘Brien ＆ Co. （50％）"},
        {"a?b!c$d,e@f~g\"h", "a？b！c￥d，e＠f～g“h"},
        {"1+2-3/4", "1＋2－3／4"},
        {"x^y`z", "xyz"},
        {"*#", "*#"},
        {"''", "‘‘"},
        {"", ""},
        {"普通文字", "普通文字"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sanitizeSql(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(TextUtilCleaners, NameKeepsBracketsPlusMinusAndSlash)
{
    const Case cases[] = {
        {"O'Brien & Co. (50%)", "O‘Brien ＆ Co. (50％)"},
        {"1+2-3/4", "1+2-3/4"},
        {"a?b!c$d,e@f~g\"h^`", "a？b！c￥d，e＠f～g“h"},
        {"pass*#word", "pass*#word"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sanitizeName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(TextUtilPinyin, TableAnchorsAndLayout)
{
    // An entry lists the initial letters of a character's readings, such as dcs for 单. The short
    // form keeps only the first, so the order of the letters matters.
    const struct {
        char16_t ch;
        const char* entry;
    } anchors[] = {
        {u'一', "y"}, {u'丁', "dz"}, {u'万', "wm"}, {u'乐', "ly"},
        {u'单', "dcs"}, {u'商', "s"}, {u'长', "cz"}, {u'默', "m"},
    };
    for (const auto& a : anchors) {
        // The table starts at U+4E00, the code of 一, which therefore has index 0.
        const int index = a.ch - 0x4E00;
        EXPECT_EQ(pinyinTableEntry(index, false), QString::fromLatin1(a.entry)) << int(a.ch);
        EXPECT_EQ(pinyinTableEntry(index, true), QString::fromLatin1(a.entry).left(1)) << int(a.ch);
    }
    // Every entry: a letter first, then letters or blanks, never i, u or v.
    for (int i = 0; i < pinyintable::entryCount; ++i) {
        const char* e = pinyintable::data + i * pinyintable::entryWidth;
        ASSERT_TRUE(e[0] >= 'a' && e[0] <= 'z') << "entry " << i;
        for (int k = 0; k < pinyintable::entryWidth; ++k) {
            ASSERT_TRUE(e[k] == ' ' || (e[k] >= 'a' && e[k] <= 'z')) << "entry " << i;
            ASSERT_TRUE(e[k] != 'i' && e[k] != 'u' && e[k] != 'v') << "entry " << i;
            // Once a blank appears, the rest of the entry must be blank too, so letters stand
            // together at the front.
            if (k > 0 && e[k - 1] == ' ') {
                ASSERT_EQ(e[k], ' ') << "entry " << i;
            }
        }
    }
    // The table answers an index outside it with empty text, on both sides. Giving back the
    // character itself is left to pinyinOfChar.
    EXPECT_EQ(pinyinTableEntry(-1, false), "");
    EXPECT_EQ(pinyinTableEntry(pinyintable::entryCount, false), "");
}

TEST(TextUtilPinyin, CharOutsideTheRangeAnswersItself)
{
    EXPECT_EQ(pinyinOfChar(QChar(u'丁'), false), "dz");
    EXPECT_EQ(pinyinOfChar(QChar(u'丁'), true), "d");
    EXPECT_EQ(pinyinOfChar(QChar(u'鿦'), true), QString(QChar(u'鿦')));   // U+9FE6, past the table
    EXPECT_EQ(pinyinOfChar(QChar(u'A'), true), "A");
}

TEST(TextUtilPinyin, ShortCodes)
{
    const Case cases[] = {
        {"默认类别", "MRLB"},
        {"所有类别", "SYLB"},
        {"商品A-1", "SPA-1"},
        {"abc", "ABC"},
        {"", ""},
        {"长城单", "CCD"},
        // compatibility ideograph U+F900, kana, full-width letters stay
        {"\xEF\xA4\x80かＡ", "\xEF\xA4\x80かＡ"},
        {"默,认", "M,R"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(makeShortCode(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // Here pinyin is lower case and other letters keep their case, whereas makeShortCode puts both
    // into upper case.
    EXPECT_EQ(getPinyin(QStringLiteral("默认Ab")), "mrAb");
}

TEST(TextUtilCapitals, Amounts)
{
    // The digits must be taken exactly: in binary 0.29 times 100 falls just below 29, and cutting
    // that off would lose a 分. Empty text counts as zero, but malformed text such as 1e5 or a
    // grouped number gives an empty result. A run of zeros is spoken as one 零, and a negative zero
    // loses its sign.
    const Case cases[] = {
        {"12.50", "壹拾贰元伍角"},
        {"10.05", "壹拾元零伍分"},
        {"1", "壹元整"},
        {".50", "伍角"},
        {".29", "贰角玖分"},
        {"0.29", "贰角玖分"},
        {"10", "壹拾元整"},
        {"10000", "壹万元整"},
        {"100000", "壹拾万元整"},
        {"10000100", "壹仟万零壹佰元整"},
        {"100001000", "壹亿零壹仟元整"},
        {"100010000", "壹亿零壹万元整"},
        {"1001", "壹仟零壹元整"},
        {"12.999", "壹拾贰元玖角玖分"},      // further decimals dropped, not rounded
        {"-3.5", "负叁元伍角"},
        {"-200.5", "负贰佰元伍角"},
        {"0", "零元整"},
        {"-.00", "零元整"},
        {"", "零元整"},
        {"000.00", "零元整"},
        {"1,234.00", ""},
        {"1e5", ""},
        {"--5", ""},
        {"1.2.3", ""},
        {" 5", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(amountInCapitals(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(TextUtilCapitals, EveryPositionOfTwentyEightDigitsHasAUnit)
{
    // The longest amount covered has 28 whole digits. With 分 and 角 as positions 1 and 2, they take
    // positions 3 to 30. Only position 3, the ones digit, has no unit of its own.
    const QString amount = QString(28, u'1');
    const QString text = amountInCapitals(amount);
    EXPECT_TRUE(text.startsWith(QStringLiteral("壹仟壹佰壹拾壹亿亿亿壹仟"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("壹元整")));
    EXPECT_EQ(text.count(QStringLiteral("壹")), 28);
    for (int p = 1; p <= 30; ++p)
        EXPECT_EQ(capitalUnit(p).isEmpty(), p == 3) << p;
}

TEST(TextUtilCapitals, DigitsAndUnits)
{
    EXPECT_EQ(capitalDigit("0"), "零");
    EXPECT_EQ(capitalDigit("9"), "玖");
    EXPECT_EQ(capitalDigit("."), "");
    EXPECT_EQ(capitalUnit(1), "分");
    EXPECT_EQ(capitalUnit(2), "角");
    EXPECT_EQ(capitalUnit(4), "拾");
    EXPECT_EQ(capitalUnit(7), "万");
    EXPECT_EQ(capitalUnit(11), "亿");
    EXPECT_EQ(capitalUnit(15), "万亿");
    EXPECT_EQ(capitalUnit(19), "亿亿");
    EXPECT_EQ(capitalUnit(27), "亿亿亿");
    EXPECT_EQ(capitalUnit(30), "仟");
}

}  // namespace
