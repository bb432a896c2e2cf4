// The issue and return statistics and the reconciliation statements on the
// list frame: what each lists, with which party, and what each prints.
#include "platform/os/clock.h"
#include "reports/ledgerlists.h"
#include "reportsfixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Plants nine March ledger rows under eight flags, then opens the list windows on them and
// compares the document numbers, sums, prints and exports with what those rows must give. Each
// test works through a window's StatPanel: it sets a filter, searches and reads the panel's result
// or grid. The clock, the rights and the operator codes are shared globals, so SetUp fixes the
// clock and TearDown frees it.
class LedgerLists : public ReportsFixture {
protected:
    void SetUp() override
    {
        // The base comes first, since ledger() copies goods and looks up party names from the
        // tables it fills.
        ReportsFixture::SetUp();
        // On this day the period opens as 1 to 20 March, so the rows below are inside it without a
        // test setting dates.
        Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
        exec("insert into jxc_user (u_sn,u_name,u_jy) values ('200001','王',0)");
        // After the date come goods, warehouse, party, price, quantity and balance. Returns carry
        // a negative quantity, so the next row counts as -2 pieces and an amount of -10.
        ledger("cj", "CJ260301-0001", "2026-03-01", "G001", "100001", "100002", 5, 10, 10);
        ledger("ct", "CT260302-0001", "2026-03-02", "G001", "100001", "100002", 5, -2, 8);
        ledger("sc", "SC260303-0001", "2026-03-03", "G002", "100002", "100002", 6, 3, 3);
        ledger("st", "ST260304-0001", "2026-03-04", "G002", "100002", "100002", 6, -1, 2);
        ledger("xs", "XS260305-0001", "2026-03-05", "G001", "100001", "100002", 15, 2, 6);
        ledger("xs", "XS260306-0001", "2026-03-06", "G001", "100001", "100001", 15, 1, 5);
        ledger("xt", "XT260307-0001", "2026-03-07", "G001", "100001", "100002", 15, -1, 6);
        ledger("ly", "LY260308-0001", "2026-03-08", "G002", "100002", "100003", 6, 1, 1);
        ledger("lt", "LT260309-0001", "2026-03-09", "G002", "100002", "100003", 6, -1, 2);
        // ledger() writes one fixed handler into its rows. This update replaces it throughout and
        // the next gives a single sale to 王; in the other order that sale would be lost to 张.
        exec("update jxc_goodslist set u_name='张'");
        exec("update jxc_goodslist set u_name='王' where gl_djh='XS260305-0001'");
    }
    void TearDown() override
    {
        Clock::setReal();
        ReportsFixture::TearDown();
    }
    // Reads the dataset's raw rows in query order. What filterKind leaves on screen is read with
    // shown() instead.
    static QStringList numbers(StatPanel* p) { return column(p->grid(), "gl_djh"); }
};

TEST_F(LedgerLists, IssueStatisticsJoinSalesAndRequisitions)
{
    auto* w = open<TF_Cktj>("TF_Cktj");
    StatPanel* p = w->panel;
    // Newest first: 8, 6 and 5 March. The returns XT and LT of the same side stay out.
    EXPECT_EQ(numbers(p), QStringList({"LY260308-0001", "XS260306-0001", "XS260305-0001"}));
    EXPECT_EQ(p->comUser->currentText(), "所有经办人");
    reportShot(w, "cktj");
    // a sale carries its customer's address and region, a requisition none
    ASSERT_TRUE(p->result()->locate("gl_djh", "XS260305-0001"));
    EXPECT_EQ(p->result()->fieldByName("kh_address").asString(), "长江路8号");
    // a customer gives its sales only, a department its requisitions only
    ASSERT_TRUE(p->pickParty("100002"));
    EXPECT_EQ(numbers(p), QStringList({"XS260305-0001"}));
    ASSERT_TRUE(p->pickParty("d100003"));
    EXPECT_EQ(numbers(p), QStringList({"LY260308-0001"}));
    // Without this the department would still narrow the next search and 王's sale would be
    // missing.
    p->tGhsName->clear();
    // the handler
    p->comUser->setCurrentIndex(p->comUser->findText("王"));
    p->search();
    EXPECT_EQ(numbers(p), QStringList({"XS260305-0001"}));
    // a sale whose customer was deleted is no longer listed
    exec("delete from jxc_khxx where kh_sn='100001'");
    p->comUser->setCurrentIndex(p->comUser->findText("所有经办人"));
    p->search();
    EXPECT_EQ(numbers(p), QStringList({"LY260308-0001", "XS260305-0001"}));
    // issues need both rights for money and print
    showPriceRight = false;
    // Opening again applies the changed right. p is still used afterwards, so this relies on
    // getting the same window back.
    open<TF_Cktj>("TF_Cktj");
    EXPECT_FALSE(p->grid()->columnVisible("gl_zje"));
    EXPECT_FALSE(p->btn_Prin->isEnabled());
}

// Sales and requisitions of the same days interleave by date, newest
// first, and by entry within a day, whichever kind a party picks.
TEST_F(LedgerLists, IssueStatisticsInterleaveBothKindsByDateAndEntry)
{
    // SetUp entered a sale on the 5th and a requisition on the 8th; these add the other kind to
    // each day. The sale leads on one day and the requisition on the other, so a list that always
    // put one kind first would fail.
    ledger("ly", "LY260305-0002", "2026-03-05", "G002", "100002", "100003", 6, 1, 0);
    ledger("xs", "XS260308-0002", "2026-03-08", "G001", "100001", "100002", 15, 1, 4);
    const struct {
        const char* party;
        QStringList numbers;
    } cases[] = {
        {"", {"LY260308-0001", "XS260308-0002", "XS260306-0001", "XS260305-0001", "LY260305-0002"}},
        {"100002", {"XS260308-0002", "XS260305-0001"}},
        {"d100003", {"LY260308-0001", "LY260305-0002"}},
    };
    auto* w = open<TF_Cktj>("TF_Cktj");
    StatPanel* p = w->panel;
    for (const auto& c : cases) {
        if (*c.party)
            ASSERT_TRUE(p->pickParty(c.party)) << c.party;
        else
            p->tGhsName->clear();
        // Clearing the edit does not query again by itself; after pickParty this just repeats the
        // query.
        p->search();
        EXPECT_EQ(numbers(p), c.numbers) << c.party;
    }
}

TEST_F(LedgerLists, ReturnStatisticsListReturnsOfEachSide)
{
    auto* r = open<TF_Rkthtj>("TF_Rkthtj");
    EXPECT_EQ(numbers(r->panel), QStringList({"ST260304-0001", "CT260302-0001"}));
    // This window has no class picker, so code shared between the windows must test tsplb before
    // using it.
    EXPECT_EQ(r->panel->tsplb, nullptr);
    // 100002 is both the supplier of the CT row and the department of the ST row; the d decides
    // which is meant.
    ASSERT_TRUE(r->panel->pickParty("d100002"));
    EXPECT_EQ(numbers(r->panel), QStringList({"ST260304-0001"}));
    reportShot(r, "rkthtj");
    auto* c = open<TF_Cktktj>("TF_Cktktj");
    EXPECT_EQ(numbers(c->panel), QStringList({"LT260309-0001", "XT260307-0001"}));
    // The kind filter hides loaded rows without a new query, hence shown() and not numbers().
    c->panel->filterKind(1);
    EXPECT_EQ(shown(c->panel->grid(), "gl_djh"), QStringList({"XT260307-0001"}));
    reportShot(c, "cktktj");
}

TEST_F(LedgerLists, StatementsListBothDirectionsOfAParty)
{
    auto* s = open<TF_Shdzd>("TF_Shdzd");
    StatPanel* p = s->panel;
    EXPECT_EQ(p->tsplb->text(), "");
    EXPECT_EQ(p->comCk->currentText(), "所有仓库");
    EXPECT_EQ(numbers(p), QStringList({"ST260304-0001", "SC260303-0001", "CT260302-0001", "CJ260301-0001"}));
    ASSERT_TRUE(p->pickParty("100002"));
    EXPECT_EQ(numbers(p), QStringList({"CT260302-0001", "CJ260301-0001"}));
    // 10 received less 2 returned.
    EXPECT_DOUBLE_EQ(p->result()->sum("gl_sl"), 8);
    p->tGhsName->clear();
    p->comCk->setCurrentIndex(p->comCk->findText("分仓库"));
    p->search();
    EXPECT_EQ(numbers(p), QStringList({"ST260304-0001", "SC260303-0001"}));
    p->filterKind(4);   // 次品返工单: flags containing "st"
    EXPECT_EQ(shown(p->grid(), "gl_djh"), QStringList({"ST260304-0001"}));
    reportShot(s, "shdzd");

    // a restricted operator starts on his first warehouse; one allowed in none sees nothing
    sysParams.cs_cgyh = "1";
    curRoleSn = "100002";
    curAdminSn = "100002";
    open<TF_Shdzd>("TF_Shdzd");
    EXPECT_EQ(p->comCk->currentText(), "分仓库");
    EXPECT_EQ(numbers(p).size(), 2);
    curAdminSn = "100077";
    open<TF_Shdzd>("TF_Shdzd");
    EXPECT_EQ(p->comCk->count(), 0);
    EXPECT_TRUE(p->result()->isEmpty());
}

TEST_F(LedgerLists, ShippingStatementPrintsItsTitle)
{
    QList<printed::Preview> previews;
    // Must come before printing: the captured pages are added to previews through the pointer.
    printed::capture(ui, folder(), &previews);
    auto* f = open<TF_Fhdzd>("TF_Fhdzd");
    EXPECT_EQ(numbers(f->panel),
              QStringList({"LT260309-0001", "LY260308-0001", "XT260307-0001", "XS260306-0001", "XS260305-0001"}));
    reportShot(f, "fhdzd");
    f->panel->printList();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews[0].text.contains("发货对帐单"));
    EXPECT_TRUE(previews[0].text.contains("XT260307-0001"));
    const office::Sheet s = exported(f->panel, "fhdzd");
    EXPECT_EQ(s.dataRowCount(), 5);
    // column() gives -1 for a heading that is not there, so 0 or more means the note column was
    // exported.
    EXPECT_GE(s.column("单据备注"), 0);
}

// Every list of the family prints its own report over its own rows, every
// field its template reads answered.
TEST_F(LedgerLists, EachListPrintsItsReport)
{
    QList<printed::Preview> previews;
    printed::capture(ui, folder(), &previews);
    const struct {
        const char* cls;
        const char* title;
        const char* number;
    } lists[] = {{"TF_Rktj", "入库统计表", "SC260303-0001"},   {"TF_Cktj", "出库统计表", "LY260308-0001"},
                 {"TF_Rkthtj", "退货统计表", "CT260302-0001"}, {"TF_Cktktj", "退库统计表", "XT260307-0001"},
                 {"TF_Shdzd", "收货对帐单", "CJ260301-0001"},  {"TF_Fhdzd", "发货对帐单", "XS260305-0001"}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.cls);
        auto* w = open<TF_StatWindow>(l.cls);
        // previews grows over all six windows, so each print is checked against the count just
        // before it.
        const int before = previews.size();
        w->panel->printList();
        ASSERT_EQ(previews.size(), before + 1);
        EXPECT_TRUE(previews.last().text.contains(QString::fromUtf8(l.title)));
        EXPECT_TRUE(previews.last().text.contains(l.number));
        EXPECT_TRUE(previews.last().pages.unknownFields.isEmpty()) << previews.last().pages.unknownFields.join(",").toStdString();
    }
}

// Each list's footer, worked out apart from the rows read (from the
// ledger's kept document figures when its filters allow), counts and adds
// up exactly the rows it lists, whatever narrows them: a party or
// department, a handler, a warehouse, a goods class or key, the operator's
// warehouses; with rows the lists leave out (goods of a class that is gone,
// a sale of a deleted customer, a money row) and in a book whose figures
// are no longer kept.
TEST_F(LedgerLists, FootersAddUpWhatTheyList)
{
    // One document with a goods line and a money line. ledger() works the amount out as price
    // times quantity, here 0, so the -3 is set by the update that follows.
    ledger("cj", "CJ260310-0002", "2026-03-10", "G002", "100002", "100002", 7, 4);
    ledger("cj", "CJ260310-0002", "2026-03-10", "00000000", "100002", "100002", 0, 0);
    exec("update jxc_goodslist set gl_zje=-3 where g_sn='00000000'");
    ledger("xs", "XS260311-0002", "2026-03-11", "G002", "100002", "100002", 30, 2);
    // The second line of XS260311-0002. The document comes to 60 + 45 = 105, but class 002 takes
    // the G002 line alone, 60, so whole-document figures cannot answer a goods filter.
    ledger("xs", "XS260311-0002", "2026-03-11", "G001", "100002", "100002", 15, 3);
    ledger("xt", "XT260312-0002", "2026-03-12", "G002", "100001", "100002", 30, -1);
    goods("G003", "锤子", "CZ", "009", 20, 0);
    // The number is built from the flag, as in CT260313-0009. Flags beginning with l get
    // department 100003 and quantity 1, the others party 100002 and quantity 2.
    for (const char* flag : {"cj", "ct", "xs", "xt", "ly", "lt"})
        ledger(flag, (QByteArray(flag).toUpper() + "260313-0009").constData(), "2026-03-13", "G003", "100001",
               *flag == 'l' ? "100003" : "100002", 20, *flag == 'c' || *flag == 'x' ? 2 : 1);
    // The customer has to exist while ledger() looks up the name; deleting it afterwards leaves a
    // sale that has a name but no customer record.
    exec("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_forbid) values ('100009','散客','SK',0)");
    ledger("xs", "XS260314-0003", "2026-03-14", "G001", "100001", "100009", 15, 1);
    exec("delete from jxc_khxx where kh_sn='100009'");
    const int savedPage = db::Dataset::defaultPageSize();
    // With one row to a page, a footer that added up just its first page would be wrong for a
    // longer list. The size is global: an ASSERT leaving the test before the restore at the end
    // would pass it on to later tests.
    db::Dataset::setDefaultPageSize(1);
    struct Case {
        const char* what;
        std::function<bool(StatPanel*)> set;   // false: the window has no such filter
    };
    // A party the window cannot pick gives false, and the loop then skips that window.
    const auto party = [](const char* code) {
        return [code](StatPanel* p) { return p->pickParty(QString::fromLatin1(code)); };
    };
    // The order matters, because the cases share one book. The handler case renames rows for those
    // after it, and the last one drops triggers and deletes a line for good, so new cases belong
    // before it.
    const Case cases[] = {
        {"all", [](StatPanel*) { return true; }},
        {"a supplier or customer", party("100002")},
        {"a receiving department", party("d100002")},
        {"an issuing department", party("d100003")},
        {"a handler",
         [](StatPanel* p) {
             if (!p->comUser)
                 return false;
             exec("update jxc_goodslist set u_name='王' where gl_djh like 'XS260311%' or gl_djh like 'LY%'");
             p->comUser->setCurrentIndex(p->comUser->findText("王"));
             return true;
         }},
        {"a warehouse",
         [](StatPanel* p) {
             if (!p->comCk)
                 return false;
             p->comCk->setCurrentIndex(p->comCk->findText("分仓库"));
             return true;
         }},
        {"a goods class",
         [](StatPanel* p) {
             // pickClass takes the row the class dataset stands on, so locate has to come first.
             if (!p->tsplb || !F_DataModule->Q_GClass5.locate("gc_sn", "002"))
                 return false;
             p->pickClass();
             return true;
         }},
        {"a goods key",
         [](StatPanel* p) {
             p->tKey->setText("G00");
             return true;
         }},
        {"the operator's warehouses",
         [](StatPanel*) {
             sysParams.cs_cgyh = "1";
             curRoleSn = "100002";
             curAdminSn = "100002";
             return true;
         }},
        {"figures no longer kept",
         [](StatPanel*) {
             // The triggers go before the delete below, so the kept figures miss it: a footer
             // still using them would be 3 pieces and 45 too high for XS260311-0002. For later
             // windows both steps find nothing left to do.
             for (const auto& t : accountDb().queryNative("select name from sqlite_master where type='trigger' and "
                                                          "name like 'jxc_kept_%'").rows)
                 accountDb().execNative("drop trigger " + t.value(0).toString());
             accountDb().invalidateSchema();
             exec("delete from jxc_goodslist where gl_djh like 'XS260311%' and g_sn='G001'");
             return true;
         }},
    };
    const char* const windows[] = {"TF_Rktj", "TF_Cktj", "TF_Rkthtj", "TF_Cktktj", "TF_Shdzd", "TF_Fhdzd"};
    for (const Case& c : cases)
        for (const char* cls : windows) {
            SCOPED_TRACE(std::string(cls) + ": " + c.what);
            // Undoes the operator case, which would otherwise restrict the next window opened.
            sysParams.cs_cgyh = "0";
            curRoleSn = "100001";
            curAdminSn = "100001";
            auto* w = open<TF_StatWindow>(cls);
            StatPanel* p = w->panel;
            p->tdate1->setDate(QDate(2026, 3, 1));
            p->tdate2->setDate(QDate(2026, 3, 31));
            if (!c.set(p)) {
                w->close();
                continue;
            }
            p->search();
            db::Dataset* q = p->result();
            int rows = 0;
            double qty = 0, amount = 0;
            // The independent count: it walks the listed rows and adds them up here. Returning
            // true keeps the walk going.
            q->forEachRow([&](const QVector<QVariant>& row) {
                ++rows;
                qty += row.value(q->fieldIndex("gl_sl")).toDouble();
                amount += row.value(q->fieldIndex("gl_zje")).toDouble();
                return true;
            });
            EXPECT_EQ(q->recordCount(), rows);
            EXPECT_DOUBLE_EQ(q->sum("gl_sl"), qty);
            EXPECT_DOUBLE_EQ(q->sum("gl_zje"), amount);
            w->close();
        }
    db::Dataset::setDefaultPageSize(savedPage);
}

}  // namespace
