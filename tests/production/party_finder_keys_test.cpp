// The party finder of the entry page at the keyboard: "…" opens it with the
// focus in its search box, F2 filters it (and opens no goods picker), Down
// goes to the list, F5 takes the party the list stands on; departments are
// found by the pinyin initials of their names as other parties by their
// short codes.
#include "stock/stockfixture.h"

#include "coreui/partyfinder.h"
#include "platform/ui/datagrid.h"
#include "production/register_production.h"
#include "support/clerkkeys.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

class PartyFinderKeys : public StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        registerProductionForms();
        exec("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_forbid,ghs_default,ghs_lwje) "
             "values ('100002','电料行','DLH',0,0,0)");
    }
};

TEST_F(PartyFinderKeys, SearchBoxF2DownAndF5TakeTheFoundParty)
{
    struct Case {
        const char* window;
        const char* key;      // typed into the search box
        const char* found;    // the party F5 takes
    } cases[] = {
        {"TF_Cgjh", "DLH", "电料行"},
        {"TF_Scrk", "scb", "生产部"},   // the pinyin initials of its name
        {"TF_Bmly", "100004", "工程部"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        auto* w = static_cast<TF_DocFrame*>(Forms::byClassName(QString::fromLatin1(c.window)));
        w->FormActivate();
        clerk::showDocWindow(w);
        ui->modalShown.clear();
        clerk::click(w->entry->btnSeleGhs);
        ASSERT_FALSE(w->entry->partyFinder->isHidden());
        EXPECT_EQ(QApplication::focusWidget(), w->entry->partyFinder->search);
        clerk::type(QString::fromLatin1(c.key));
        clerk::press(Qt::Key_F2);   // at once, without waiting for the typing pause
        EXPECT_TRUE(ui->modalShown.isEmpty()) << ui->modalShown.join(',').toStdString();
        EXPECT_FALSE(w->entry->partyFinder->isHidden());
        EXPECT_EQ(QApplication::focusWidget(), w->entry->partyFinder->search);
        ASSERT_EQ(w->entry->partyFinder->grid->model()->rowCount(), 1);
        clerk::press(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), w->entry->partyFinder->grid->view());
        clerk::press(Qt::Key_F5);
        EXPECT_TRUE(w->entry->partyFinder->isHidden());
        EXPECT_EQ(w->entry->partyBox->text(), QString::fromUtf8(c.found));
        clerk::shot(w, QStringLiteral("finder_keys_") + QString::fromLatin1(c.window).toLower());
        w->hide();
    }
}

// "…" shows the list standing on its first party; Down goes into the list
// and on to the next one, Down again one further, as in the list itself.
TEST_F(PartyFinderKeys, DownFromTheSearchBoxMovesOnFromTheRowShown)
{
    struct Case {
        const char* window;
        int downs;
        const char* taken;
    } cases[] = {
        {"TF_Bmly", 1, "生产部"},
        {"TF_Bmly", 2, "设备部"},
        {"TF_Scrk", 1, "生产部"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + std::to_string(c.downs));
        auto* w = static_cast<TF_DocFrame*>(Forms::byClassName(QString::fromLatin1(c.window)));
        w->FormActivate();
        clerk::showDocWindow(w);
        clerk::click(w->entry->btnSeleGhs);
        ASSERT_EQ(QApplication::focusWidget(), w->entry->partyFinder->search);
        for (int i = 0; i < c.downs; ++i)
            clerk::press(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), w->entry->partyFinder->grid->view());
        clerk::shot(w, QStringLiteral("finder_down_%1").arg(c.downs));
        clerk::press(Qt::Key_F5);
        EXPECT_TRUE(w->entry->partyFinder->isHidden());
        EXPECT_EQ(w->entry->partyBox->text(), QString::fromUtf8(c.taken));
        w->hide();
    }
}

// Typed and taken before the typing pause is over, F5 still takes what the
// search shows, never the row the list stood on before.
TEST_F(PartyFinderKeys, F5RightAfterTypingTakesTheSearchedParty)
{
    auto* w = static_cast<TF_DocFrame*>(Forms::byClassName(QStringLiteral("TF_Scrk")));
    w->FormActivate();
    clerk::showActive(w);
    clerk::click(w->entry->btnSeleGhs);
    clerk::type(QStringLiteral("100003"));
    clerk::press(Qt::Key_F5);
    EXPECT_EQ(w->entry->partyBox->text(), QStringLiteral("设备部"));
    w->hide();
}

}  // namespace
