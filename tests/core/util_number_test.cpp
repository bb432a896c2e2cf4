/*
 * Checks how typed or imported text becomes a number, through one table of inputs run against
 * numberinput::read. A row expects either a value or the exact Chinese refusal, and the sign rule
 * passed in decides whether a readable number is accepted.
 */
#include "core/numberinput.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using numberinput::Sign;

TEST(NumberInput, ReadsWhatIsTypedOrImportedAndRefusesTheRestInChinese)
{
    // The range limit is narrower than that of a double: 1e308 and -1e300 fit a double and are
    // still refused. Commas must group by three, so 1,234.5 passes and 1,23 does not.
    struct Case {
        const char* text;
        Sign sign;
        bool ok;
        double value;      // when ok
        const char* why;   // when refused
    } cases[] = {
        {"12", Sign::Any, true, 12, ""},
        {" 3.25 ", Sign::Any, true, 3.25, ""},
        {"１２", Sign::Any, true, 12, ""},                 // full-width digits
        {"－３．５", Sign::Any, true, -3.5, ""},           // full-width minus and point
        {"１，２３４．５", Sign::Any, true, 1234.5, ""},   // full-width thousands comma
        {"1,234.5", Sign::Any, true, 1234.5, ""},
        {"1e3", Sign::Any, true, 1000, ""},
        {"-0", Sign::NotNegative, true, 0, ""},
        {"0", Sign::NotNegative, true, 0, ""},
        {"1,23", Sign::Any, false, 0, "“1,23”不是有效的数字"},
        {"abc", Sign::Any, false, 0, "“abc”不是有效的数字"},
        {"", Sign::Any, false, 0, "“”不是有效的数字"},
        {"inf", Sign::Any, false, 0, "“inf”不是有效的数字"},
        {"nan", Sign::Any, false, 0, "“nan”不是有效的数字"},
        {"0x10", Sign::Any, false, 0, "“0x10”不是有效的数字"},
        {"1e308", Sign::Any, false, 0, "“1e308”超出了帐套能保存的数值范围"},
        {"1e999", Sign::Any, false, 0, "“1e999”超出了帐套能保存的数值范围"},
        {"-1e300", Sign::Any, false, 0, "“-1e300”超出了帐套能保存的数值范围"},
        {"-5", Sign::NotNegative, false, 0, "“-5”不能为负数"},
        {"0", Sign::Positive, false, 0, "“0”必须大于零"},
        {"-5", Sign::Any, true, -5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString why;
        const std::optional<double> v = numberinput::read(QString::fromUtf8(c.text), c.sign, &why);
        // This has to be an ASSERT: the value is dereferenced below, which is undefined for an
        // empty optional.
        ASSERT_EQ(v.has_value(), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(*v, c.value);
            if (c.value == 0) {
                // Minus zero compares equal to zero, so only the sign bit shows whether "-0" was
                // turned into plain zero.
                EXPECT_FALSE(std::signbit(*v));   // no "-0" in the book
            }
        } else {
            EXPECT_EQ(why, QString::fromUtf8(c.why));
        }
    }
    EXPECT_EQ(numberinput::cellRefusal(3, "单价", "“x”不是有效的数字"), "第3行“单价”列：“x”不是有效的数字");
}

}  // namespace
