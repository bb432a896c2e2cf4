// The opening balance box of the supplier and customer dialogs reads what
// is typed as every money box does: a text that is no number or beyond the
// book is refused with its reason, kept and selected, and nothing is
// saved; a number is taken whole, a balance owed the other way below zero.
#include "masterdata/ghsgl_add.h"
#include "masterdata/khgl.h"
#include "masterdata/khgl_add.h"
#include "masterdata/khgl_modi.h"
#include "coreui/formats.h"
#include "party_support.h"
#include "support/bookimage.h"
#include "support/clerkkeys.h"
#include "support/typing.h"

#include <QApplication>
#include <limits>
#include <QLineEdit>
#include <QPushButton>

namespace {

class PartyAmount : public PartyFixture {
protected:
    void TearDown() override
    {
        ui->onModal = nullptr;
        PartyFixture::TearDown();
    }
};

TEST_F(PartyAmount, OpeningBalanceIsReadAsTypedOrRefusedWithItsReason)
{
    struct Case {
        const char* dialog;    // "supplier" or "customer"
        const char* typed;
        const char* confirm;   // "F5" or "click"
        QString refusal;       // empty: saved
        const char* saved;     // the balance stored
    };
    const QString range = QStringLiteral("超出了帐套能保存的数值范围！");
    const Case cases[] = {
        {"supplier", "12x5", "F5", "“12x5”不是有效的数字！", nullptr},
        {"supplier", "12x5", "click", "“12x5”不是有效的数字！", nullptr},
        {"customer", "1e20", "F5", "“1e20”" + range, nullptr},
        {"customer", "1234567890123", "F5", "“1234567890123”" + range, nullptr},
        {"supplier", "12345678901", "F5", QString(), "12345678901"},
        {"customer", "１２５.５", "F5", QString(), "125.5"},
        {"customer", "-50", "click", QString(), "-50"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.typed + " " + c.confirm);
        const bool customer = QLatin1String(c.dialog) == QLatin1String("customer");
        const QString name = QStringLiteral("往来单位%1").arg(++n);
        ui->clear();
        const QString before = bookImage();
        ui->onModal = [&](QWidget* m) {
            auto* d = qobject_cast<PartyEdit*>(m);
            if (!d)
                return 0;
            clerk::showActive(d);
            typeText(d->tname, name);
            d->tje->setFocus(Qt::TabFocusReason);
            typeText(d->tje, QString::fromUtf8(c.typed));
            // the whole text is in the box: no key was filtered, none cut
            EXPECT_EQ(d->tje->text(), QString::fromUtf8(c.typed));
            clerk::confirm(d->btnOK, QLatin1String(c.confirm) == QLatin1String("click"));
            if (!c.refusal.isEmpty()) {
                clerk::expectKeptToMend(*ui, d, d->tje, QString::fromUtf8(c.typed), c.refusal);
                clerk::shot(d, QStringLiteral("party_amount_refused_%1").arg(n));
                d->reject();
            } else {
                EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(",").toStdString();
                EXPECT_FALSE(d->isVisible());
            }
            return d->result();
        };
        if (customer)
            Forms::showModal(Forms::get<TF_Khgl_Add>());
        else
            Forms::showModal(Forms::get<TF_Ghsgl_Add>());
        const QString table = customer ? "jxc_khxx" : "jxc_ghsxx";
        const QString prefix = customer ? "kh_" : "ghs_";
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(bookImage(), before);
            continue;
        }
        EXPECT_EQ(scalar(QStringLiteral("select %1lwje from %2 where %1name='%3'").arg(prefix, table, name)), c.saved);
        EXPECT_EQ(scalar(QStringLiteral("select k_yfje from jxc_ysyfk where k_type='%4' and k_ghskh=(select %1sn "
                                        "from %2 where %1name='%3')")
                             .arg(prefix, table, name, customer ? "kh" : "ghs")),
                  c.saved);
    }
}

// The modify dialog refuses a typed balance that is no number before it
// asks about a name that exists already, and changes nothing.
TEST_F(PartyAmount, ModifyRefusesTheTypedBalanceBeforeAnyQuestion)
{
    auto* add = Forms::get<TF_Khgl_Add>();
    add->FormActivate();
    add->tname->setText(QStringLiteral("华联超市"));
    add->tje->setValue(30);
    add->saveValue();
    accountDb().exec("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_forbid,kt_sn,kt_name) values ('100009','华联','HL',0,'1000','')");
    auto* list = Forms::get<TF_Khgl>();
    list->FormActivate();
    ASSERT_TRUE(list->list().locate("kh_name", QStringLiteral("华联超市")));
    const QString before = bookImage();
    ui->clear();
    ui->onModal = [&](QWidget* m) {
        auto* d = qobject_cast<TF_Khgl_Modi*>(m);
        if (!d)
            return 0;
        clerk::showActive(d);
        d->tname->setText(QStringLiteral("华联"));   // a name another customer has
        d->tje->setFocus(Qt::TabFocusReason);
        clerk::type(QStringLiteral("3O"));
        d->btnOK->click();   // pressed without leaving the box
        QApplication::processEvents();
        EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("“3O”不是有效的数字！")});
        EXPECT_TRUE(d->isVisible());
        d->reject();
        return d->result();
    };
    Forms::showModal(Forms::get<TF_Khgl_Modi>());
    EXPECT_EQ(bookImage(), before);
}

// The party write refuses a balance the book cannot keep whoever calls it,
// with the reason the box gives, and writes nothing; a balance it keeps is
// stored with its opening row.
TEST_F(PartyAmount, TheWriteRefusesABalanceTheBookCannotKeep)
{
    struct Case {
        const char* kind;   // "supplier" or "customer"
        const char* write;  // "add" or "modify" (of the party added first, its balance 30)
        double amount;
        QString refusal;    // empty: stored
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QString range = QStringLiteral("超出了帐套能保存的数值范围！");
    const Case cases[] = {
        {"supplier", "add", 1e20, "期初应付“100000000000000000000”" + range},
        {"customer", "add", -1e13, "期初应收“-10000000000000”" + range},
        {"customer", "add", nan, "期初应收不是有效的数字！"},
        {"supplier", "modify", inf, "期初应付不是有效的数字！"},
        {"customer", "modify", 1e12, "期初应收“1000000000000”" + range},
        {"supplier", "add", 999999999999, QString()},
        {"customer", "modify", -50, QString()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.write + " " + std::to_string(c.amount));
        const PartyKind& kind = QLatin1String(c.kind) == QLatin1String("customer") ? customerKind() : supplierKind();
        PartyInput in;
        in.name = QStringLiteral("往来单位%1").arg(++n);
        in.typeSn = QStringLiteral("1000");
        in.typeName = QStringLiteral("");
        QString code;
        const bool modify = QLatin1String(c.write) == QLatin1String("modify");
        if (modify) {
            in.amount = 30;
            ASSERT_EQ(addParty(kind, in, &code), QString());
        }
        in.amount = c.amount;
        const QString before = bookImage();
        const QString why = modify ? modifyParty(kind, code, in, true) : addParty(kind, in, &code);
        EXPECT_EQ(why, c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(bookImage(), before);
            continue;
        }
        EXPECT_EQ(scalar(QStringLiteral("select %1 from %2 where %3='%4'")
                             .arg(kind.col("lwje"), kind.table, kind.col("sn"), code))
                      .toDouble(),
                  c.amount);
        EXPECT_EQ(scalar(QStringLiteral("select k_yfje from jxc_ysyfk where k_type='%1' and k_ghskh='%2'")
                             .arg(kind.type, code))
                      .toDouble(),
                  c.amount);
    }
}

}  // namespace
