// A period whose end lies before its start lists nothing; the lists said
// nothing and looked like an empty book. Each list says so and keeps what
// it showed.
#include "coreui/docframe.h"
#include "coreui/querypage.h"
#include "platform/os/clock.h"
#include "reports/djcx.h"
#include "reports/ledgerlists.h"
#include "reportsfixture.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

namespace {

// Runs the same four steps on three windows: a valid period, a reversed one, then a single day,
// checking the message and the list after each. The table of cases hides how each window reaches
// its dates, search and dataset, so the loop is the same for a statistics panel and a document
// frame's query page. The fixed clock is shared and is set back in TearDown.
class PeriodOrder : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
        ledger("cj", "CJ260301-0001", "2026-03-01", "G001", "100001", "100002", 5, 10, 10);
        ledger("cj", "CJ260305-0001", "2026-03-05", "G002", "100002", "100002", 20, 4, 4);
    }
    void TearDown() override
    {
        Clock::setReal();
        ReportsFixture::TearDown();
    }
};

TEST_F(PeriodOrder, AnEndBeforeTheStartIsToldAndTheListStays)
{
    struct Case {
        const char* window;
        // Functions, not pointers, so that the window is looked up when the loop uses it and not
        // when the table is built.
        std::function<QDateEdit*()> from, to;
        std::function<void()> search;
        std::function<db::Dataset*()> list;
    };
    auto stat = [](const char* cls) {
        return [cls] { return static_cast<TF_StatWindow*>(Forms::byClassName(QString::fromLatin1(cls)))->panel; };
    };
    auto returns = [] {
        auto* w = static_cast<TF_DocFrame*>(Forms::byClassName("TF_Xsth"));
        // Each use of the dates or the button passes through here, so page 2 is turned to first.
        w->cxPage->setCurrentIndex(2);
        return w->query;
    };
    const Case cases[] = {
        {"TF_Rktj", [&] { return stat("TF_Rktj")()->tdate1; }, [&] { return stat("TF_Rktj")()->tdate2; },
         [&] { stat("TF_Rktj")()->search(); }, [&] { return stat("TF_Rktj")()->result(); }},
        {"TF_Djcx", [&] { return stat("TF_Djcx")()->tdate1; }, [&] { return stat("TF_Djcx")()->tdate2; },
         [&] { stat("TF_Djcx")()->search(); }, [&] { return stat("TF_Djcx")()->result(); }},
        {"TF_Xsth", [&] { return returns()->tdate1; }, [&] { return returns()->tdate2; },
         [&] { returns()->btnSearch3->click(); },
         [&] {
             auto* w = static_cast<TF_DocFrame*>(Forms::byClassName("TF_Xsth"));
             return w->kind().queryPages[0].views[0].list;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        Forms::activate(Forms::byClassName(QString::fromLatin1(c.window)));
        c.from()->setDate(QDate(2026, 3, 1));
        c.to()->setDate(QDate(2026, 3, 31));
        // Drops messages from opening the window, so that what is checked comes from this search.
        ui->clear();
        c.search();
        EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join("|").toStdString();
        db::Dataset* list = c.list();
        ASSERT_TRUE(list->active());
        const int rows = list->rawRowCount();
        if (std::string(c.window) == "TF_Rktj") {
            EXPECT_EQ(rows, 2);
        }
        // A copy of the dates the list was read with. An equal row count alone would not show that
        // the reversed search left the query untouched.
        const QVariantMap bound = list->params().named;

        c.from()->setDate(QDate(2026, 3, 31));
        c.to()->setDate(QDate(2026, 3, 1));
        c.search();
        // The end date is named first, then the start.
        EXPECT_EQ(ui->lastText(), "结束日期2026-03-01早于开始日期2026-03-31，请重新选择查询日期！");
        ASSERT_TRUE(list->active());
        EXPECT_EQ(list->rawRowCount(), rows);
        EXPECT_EQ(list->params().named, bound);

        // one day is a period
        ui->clear();
        // The start is still 31 March, so both ends are now equal: the check must refuse an
        // earlier end but accept the same day.
        c.to()->setDate(QDate(2026, 3, 31));
        c.search();
        EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join("|").toStdString();
    }
}

}  // namespace
