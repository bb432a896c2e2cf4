// The party finder of the entry page at the keyboard: "…" opens it with the
// focus in its search box, F2 filters it (and opens no goods picker), Down
// goes to the list, F5 takes the party the list stands on; departments are
// found by the pinyin initials of their names as other parties by their
// short codes. The chooser of the pending and query pages opens within its
// window and takes typing the same way. A party box never holds a name the
// document is not saved under.
#include "stock/stockfixture.h"

#include "coreui/docframe.h"
#include "coreui/partyfinder.h"
#include "coreui/pendingpage.h"
#include "coreui/querypage.h"
#include "platform/ui/datagrid.h"
#include "production/register_production.h"
#include "support/clerkkeys.h"
#include "support/typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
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

// The chooser of the pending and query pages opens within its window at
// the window's size on a 1366×768 screen and on a larger one, its buttons
// and columns whole; "…" puts the cursor in the box above it, what the
// clerk types there filters it, Down goes into its list and F5 takes the
// party, with or without Down.
TEST_F(PartyFinderKeys, ChooserStaysWithinItsWindowAndTakesTheKeys)
{
    struct Case {
        int page;       // 1 pending, 2 query
        QSize window;
        bool down;
    } cases[] = {
        {1, {1000, 640}, true}, {2, {1000, 640}, false}, {1, {1366, 728}, false}, {2, {1366, 728}, true},
    };
    auto* w = static_cast<TF_DocFrame*>(Forms::byClassName(QStringLiteral("TF_Cgjh")));
    w->FormActivate();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " " + std::to_string(c.window.width()));
        clerk::showActive(w);
        w->resize(c.window);
        w->cxPage->setCurrentIndex(c.page);
        QApplication::processEvents();
        QLineEdit* box = c.page == 1 ? w->pending->tGhsName : w->query->tGhsname3;
        QPushButton* dots = c.page == 1 ? w->pending->btnSearchGhs : w->query->btnGhsSele;
        clerk::click(dots);
        PartyChooser* chooser = w->partyChooser;
        ASSERT_FALSE(chooser->isHidden());
        EXPECT_TRUE(w->rect().contains(chooser->geometry()))
            << chooser->x() << "," << chooser->y() << " " << chooser->width() << "x" << chooser->height();
        for (QWidget* part : {static_cast<QWidget*>(chooser->okButton), static_cast<QWidget*>(chooser->exitButton),
                              static_cast<QWidget*>(chooser->grid)})
            EXPECT_TRUE(w->rect().contains(QRect(part->mapTo(w, QPoint()), part->size())));
        // the box does not cover what it chooses from
        EXPECT_FALSE(chooser->geometry().intersects(QRect(box->mapTo(w, QPoint()), box->size())));
        EXPECT_EQ(QApplication::focusWidget(), box);
        clerk::type(QStringLiteral("dlh"));
        EXPECT_EQ(box->text(), QStringLiteral("dlh"));
        if (c.down) {
            clerk::press(Qt::Key_Down);
            EXPECT_EQ(QApplication::focusWidget(), chooser->grid->view());
        }
        clerk::press(Qt::Key_F5);
        EXPECT_TRUE(chooser->isHidden());
        EXPECT_EQ(box->text(), QStringLiteral("电料行"));
        clerk::shot(w, QStringLiteral("chooser_%1_%2").arg(c.page).arg(c.window.width()));
        box->clear();
    }
    w->hide();
}

// A supplier typed into the entry's box without the finder is the supplier
// of that name when there is one, and a name of none is refused before the
// save asks anything, nothing saved; a department is only chosen on its
// panel, its box takes no typing.
TEST_F(PartyFinderKeys, APartyBoxHoldsOnlyThePartyTheDocumentIsSavedUnder)
{
    struct Case {
        const char* window;
        const char* typed;
        const char* savedUnder;   // empty: refused; "-": the party shown before typing
    } cases[] = {
        {"TF_Cgjh", "财务部", ""},
        {"TF_Cgjh", "电料行", "100002"},
        {"TF_Bmly", "财务部", "-"},   // the box stays as the panel filled it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.typed);
        auto* w = static_cast<TF_DocFrame*>(Forms::byClassName(QString::fromLatin1(c.window)));
        w->FormActivate();
        clerk::showDocWindow(w);
        const QString before = w->entry->partyBox->text();
        const QString chosen = *w->kind().partySource.current;
        unsavedLine(w);
        const QString heads = QStringLiteral("select count(*) from ") + w->def().headTable;
        const int headsBefore = getScalar(heads).toInt();
        w->entry->partyBox->setFocus(Qt::TabFocusReason);
        w->entry->partyBox->selectAll();
        typeText(QApplication::focusWidget(), QString::fromUtf8(c.typed));   // as the input method commits it
        if (!w->entry->partyFinder->isHidden())
            clerk::press(Qt::Key_Escape);   // the finder goes, what was typed stays
        EXPECT_TRUE(w->isVisible());
        const bool department = QLatin1String(c.window) == QLatin1String("TF_Bmly");
        EXPECT_EQ(w->entry->partyBox->text(), department ? before : QString::fromUtf8(c.typed));
        ui->clear();
        ui->answers.enqueue(Ui::Yes);
        clerk::press(Qt::Key_F5);
        if (*c.savedUnder == 0) {
            EXPECT_TRUE(ui->saw(QStringLiteral("“财务部”不是可选的供货商，请从供货商列表中选择！")));
            EXPECT_EQ(ui->answers.size(), 1) << "asked before the refusal";
            EXPECT_EQ(getScalar(heads).toInt(), headsBefore);
            EXPECT_EQ(QApplication::focusWidget(), w->entry->partyBox);
            ui->answers.clear();
            w->dropEntryLines();
        } else {
            ASSERT_EQ(getScalar(heads).toInt(), headsBefore + 1) << ui->lastText().toStdString();
            EXPECT_EQ(getScalar(QStringLiteral("select %1 from %2 order by id desc limit 1")
                                    .arg(w->def().headParty, w->def().headTable)),
                      *c.savedUnder == '-' ? chosen : QString::fromLatin1(c.savedUnder));
        }
        w->hide();
    }
}

}  // namespace
