// The date change of pending sales and customer returns: the number follows
// the date, the lines of that document alone move with it, and a warehouse
// that lacks the goods or their stock is refused or asked about.
#include "platform/os/clock.h"
#include "sales/modidatexs.h"
#include "sales/xsth.h"
#include "salesfixture.h"
#include "support/clerkkeys.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

namespace {
// Fixture for the date dialog: it writes documents through docs, opens the dialog from the page
// that owns them, and lets the tests read the stored rows back with plain SQL.
class SalesDateChange : public SalesFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first; the two rows after it give each combo box a second entry, so
        // a test can move a document off warehouse 100001 and customer 100001.
        SalesFixture::SetUp();
        exec("insert into jxc_ckxx (ck_sn,ck_name,ck_default) values ('100002','二仓库',0)");
        exec("insert into jxc_khxx (kh_sn,kh_name,kh_forbid) values ('100009','新客户',0)");
    }
    struct Goods {
        const char* goods;
        double qty;
    };
    // A pending document of the kind ("XS" or "XT") dated 2026-03-15 in the
    // first warehouse; its head id.
    static qint64 pending(const QString& kind, const QList<Goods>& lines)
    {
        const DocKindDef& k = dockinds::byKey(kind);
        // The column prefix depends on the kind: a sale gets keys such as ls_dzl, a return th_dzl.
        const QString p = kind == QLatin1String("XS") ? QStringLiteral("ls_") : QStringLiteral("th_");
        const QString n = docs::freshNumber(k, "2026-03-15");
        double due = 0;
        for (const Goods& g : lines) {
            docs::Line l;
            l.goods = g.goods;
            l.price = 15;
            l.qty = g.qty;
            l.amount = 15 * g.qty;
            // Cost is fixed at 10 a unit against a price of 15, so a line with qty 2 carries an
            // amount of 30 and a zcb of 20.
            l.extra = {{p + "dzl", 1}, {p + "cbj", 10}, {p + "zcb", 10 * g.qty}};
            if (kind == QLatin1String("XS"))
                l.extra.insert("t_zp", "");
            // Lines are stored first, under the number n, and savePending then receives the same n
            // with the head, so both calls must use one number.
            docs::addDraftLine(k, n, "2026-03-15", l);
            due += l.amount;
        }
        docs::Head h;
        h.party = h.handler = "100001";
        h.warehouse = "100001";
        h.date = "2026-03-15";
        // Paid in full: lines of 2 and 1 units add up to 30 + 15 = 45, and that sum goes in as the
        // payment.
        h.paid = due;
        h.settlement = 1;
        const docs::Outcome o = docs::savePending(k, n, h);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; after a refusal the id is still returned and the test goes on.
        EXPECT_TRUE(o.ok()) << o.refusal.toStdString();
        return o.id;
    }
    // The caller's pending page on the head, and the dialog opened on it.
    TF_ModiDateXs* openDialog(TF_DocFrame* w, qint64 headId)
    {
        // The order matters: the search fills Q_Shdj, locate makes the wanted head its current
        // row, and modiDateFlag names the document kind, all before FormActivate runs.
        w->cxPage->setCurrentIndex(1);
        w->searchPending();
        EXPECT_TRUE(F_DataModule->Q_Shdj.locate("id", headId));
        modiDateFlag = w->kind().entryKey;
        auto* d = static_cast<TF_ModiDateXs*>(Forms::byClassName("TF_ModiDateXs"));
        d->FormActivate();
        return d;
    }
    static void setDate(TF_ModiDateXs* d, const QDate& date)
    {
        d->dateCg->setDate(date);
        // Setting the date from code moves no focus, so the exit handler, which draws the number
        // for the date, is called by hand.
        d->dateCgExit();
    }
    static void choose(QComboBox* c, const QString& text)
    {
        const int i = c->findText(text);
        // findText gives -1 for an unknown entry. The assertion then leaves only this helper,
        // before the index is applied; the calling test carries on with the old choice.
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
    }
    // Looks for a fragment in the texts the fake UI has recorded, so a test need not spell out a
    // whole question.
    bool sawPart(const QString& text) const
    {
        for (const QString& t : ui->texts())
            if (t.contains(text))
                return true;
        return false;
    }
    // Reads sale heads only; the return test queries jxc_xsthd itself.
    static QString head(const QString& column, qint64 id)
    {
        return getScalar("select " + column + " from jxc_lsxsd where id=" + QString::number(id));
    }
};
}  // namespace

TEST_F(SalesDateChange, PendingPageButtonOpensItOnTheSelectedHead)
{
    TF_Spxs* w = openSalesWindow();
    EXPECT_FALSE(w->pending->btn_Date->isHidden());
    const qint64 id = pending("XS", {{"G001", 2}});
    // Adds a time of day to the stored date, to show that the dialog still reads the day from it
    // and that saving writes the bare date.
    exec("update jxc_lsxsd set ls_xsrq='2026-03-15 10:20:30'");
    w->cxPage->setCurrentIndex(1);
    w->searchPending();
    ASSERT_TRUE(F_DataModule->Q_Shdj.locate("id", id));
    // Set inside the modal handler. Without the check after the click, a dialog that never opened
    // would skip all the expectations in the handler unnoticed.
    bool shown = false;
    ui->onModal = [&](QWidget* m) {
        auto* d = qobject_cast<TF_ModiDateXs*>(m);
        if (!d)
            return 0;
        shown = true;
        EXPECT_EQ(d->windowTitle(), "修改开单日期");
        EXPECT_EQ(d->gldjh->text(), head("gl_djh", id));
        EXPECT_EQ(d->dateCg->date(), QDate(2026, 3, 15));
        EXPECT_EQ(d->comCk2->currentText(), getScalar("select ck_name from jxc_ckxx where ck_sn='100001'"));
        EXPECT_EQ(d->comKh->currentText(), getScalar("select kh_name from jxc_khxx where kh_sn='100001'"));
        EXPECT_GE(d->comKh->findText("新客户"), 0);
        // at the dialog's own size, for a look by eye
        if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty()) {
            QDir().mkpath(shots);
            d->adjustSize();
            d->grab().save(shots + "/modidatexs.png");
        }
        // Only the customer changes here; the date stays as loaded.
        choose(d->comKh, "新客户");
        EXPECT_TRUE(d->btnSaveClick());
        return 1;
    };
    w->btn_DateClick();
    EXPECT_TRUE(shown);
    EXPECT_EQ(head("kh_sn", id), "100009");
    // the time of day stored before is dropped with any saved change
    EXPECT_EQ(head("ls_xsrq", id), "2026-03-15");
}

TEST_F(SalesDateChange, NumberFollowsTheDateAndOnlyThatDocumentsLinesMove)
{
    struct Case {
        const char* name;
        QDate date;
        const char* customer;
        bool renumbered;
    } cases[] = {
        {"customer only", QDate(2026, 3, 15), "新客户", false},
        {"another day", QDate(2026, 3, 10), nullptr, true},
        {"another day and customer", QDate(2026, 3, 11), "新客户", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from jxc_lsxsd");
        exec("delete from jxc_lsxssp");
        TF_Spxs* w = openSalesWindow();
        // another operator's pending sale under the same number keeps its lines
        const qint64 other = pending("XS", {{"G002", 1}});
        // Runs before the second sale exists, so an update without a condition marks just the
        // first document as the other operator's.
        exec("update jxc_lsxsd set a_name='other'");
        exec("update jxc_lsxssp set a_name='other'");
        const QString shared = head("gl_djh", other);
        const qint64 own = pending("XS", {{"G001", 2}, {"G003", 1}});
        // Forces both sales onto one number; from here only a_name tells their lines apart, which
        // is what the save has to respect.
        exec("update jxc_lsxsd set gl_djh='" + shared + "' where id=" + QString::number(own));
        exec("update jxc_lsxssp set gl_djh='" + shared + "' where a_name<>'other'");
        // a stray line of that day lies above any head of the day
        const QString day = c.date.toString("yyMMdd");
        // For 2026-03-10 the stray line is XS26031010007, so a number chosen from the heads alone
        // could fall at or below it. In the customer-only case it must cause no renumbering.
        exec("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,a_name) values ('XS" + day + "10007','G001',1,'other')");

        TF_ModiDateXs* d = openDialog(w, own);
        setDate(d, c.date);
        if (c.customer)
            choose(d->comKh, c.customer);
        // Taken before saving, to prove that the number shown to the clerk is the one stored.
        const QString proposed = d->gldjh->text();
        ASSERT_TRUE(d->btnSaveClick());
        const QString n = head("gl_djh", own);
        if (c.renumbered) {
            EXPECT_TRUE(n.startsWith("XS" + day)) << n.toStdString();
            EXPECT_GT(n, "XS" + day + "10007");
            EXPECT_EQ(n, proposed);
        } else {
            EXPECT_EQ(n, shared);
            EXPECT_EQ(proposed, shared);
        }
        EXPECT_EQ(head("ls_xsrq", own), c.date.toString("yyyy-MM-dd"));
        EXPECT_EQ(head("kh_sn", own), c.customer ? "100009" : "100001");
        // The own document has two lines and the other one. The a_name filter is needed because in
        // the customer-only case both still share a number.
        EXPECT_EQ(num("select count(*) from jxc_lsxssp where gl_djh='" + n + "' and a_name<>'other'"), 2);
        EXPECT_EQ(num("select count(*) from jxc_lsxssp where gl_djh='" + shared + "' and a_name='other'"), 1);
        EXPECT_EQ(head("gl_djh", other), shared);
        EXPECT_EQ(head("ls_xsrq", other).left(10), "2026-03-15");
        EXPECT_EQ(head("kh_sn", other), "100001");
        // the pending list stands on the changed head
        EXPECT_EQ(F_DataModule->Q_Shdj.fieldByName("id").asInteger(), own);
        Forms::clear();
    }
}

TEST_F(SalesDateChange, WarehouseMustHoldTheGoodsAndTheirStock)
{
    struct Case {
        const char* name;
        bool g003InSecond;   // a stock row of G003 in the second warehouse
        const char* kc;      // cs_kc
        int answer;          // to the shortage question; -1: none expected
        QString message;
        bool stored;
    } cases[] = {
        {"goods missing", false, "1", -1, "当前仓库中不存在商品：“G003”，不能更换仓库！", false},
        {"short, refused", true, "0", -1, "", false},
        {"short, asked, No", true, "1", Ui::No, "", false},
        {"short, asked, Yes", true, "1", Ui::Yes, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from jxc_lsxsd");
        exec("delete from jxc_lsxssp");
        exec("delete from jxc_kcsp where ck_sn='100002'");
        // One G001 in stock against two sold makes the second warehouse short in every case; G003,
        // where present, has 5 for the 1 needed.
        exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G001','100002',1,10)");
        if (c.g003InSecond)
            exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G003','100002',5,2)");
        sysParams.cs_kc = c.kc;
        // Drops the texts of the previous round, which could otherwise satisfy the message checks
        // below.
        ui->clear();
        TF_Spxs* w = openSalesWindow();
        const qint64 id = pending("XS", {{"G001", 2}, {"G003", 1}});
        const QString number = head("gl_djh", id);
        TF_ModiDateXs* d = openDialog(w, id);
        choose(d->comCk2, "二仓库");
        // The date changes along with the warehouse, so a refusal must be seen to hold back the
        // new number as well.
        setDate(d, QDate(2026, 3, 12));
        if (c.answer >= 0)
            ui->answers.enqueue(static_cast<Ui::Answer>(c.answer));
        EXPECT_EQ(d->btnSaveClick(), c.stored);
        if (!c.message.isEmpty())
            EXPECT_TRUE(ui->saw(c.message));
        else
            EXPECT_TRUE(sawPart("库存不足"));
        // An answer left in the queue would mean that the expected question was never asked.
        EXPECT_TRUE(ui->answers.isEmpty());
        EXPECT_EQ(head("ck_sn", id), c.stored ? "100002" : "100001");
        // The number is unchanged exactly when the save was refused.
        EXPECT_EQ(head("gl_djh", id) == number, !c.stored);
        // Either way both lines must be found under whatever number the head now has.
        EXPECT_EQ(num("select count(*) from jxc_lsxssp where gl_djh='" + head("gl_djh", id) + "'"), 2);
        Forms::clear();
    }
}

TEST_F(SalesDateChange, RefusedFutureDateGoesBackToTheDocumentsOwnDate)
{
    TF_Spxs* w = openSalesWindow();
    const qint64 id = pending("XS", {{"G001", 1}});
    TF_ModiDateXs* d = openDialog(w, id);
    // Queued before the date is set, because the change itself raises the question, without any
    // exit from the field.
    ui->answers.enqueue(Ui::No);
    d->dateCg->setDate(Clock::today().addDays(3));
    EXPECT_TRUE(sawPart("确认继续吗？"));
    EXPECT_EQ(d->dateCg->date(), QDate(2026, 3, 15));
    // Closing the calendar and leaving the field after the refusal must keep the restored date,
    // and the exit must show the document's own number again.
    d->dateCgCloseUp();
    EXPECT_EQ(d->dateCg->date(), QDate(2026, 3, 15));
    d->dateCgExit();
    EXPECT_EQ(d->gldjh->text(), head("gl_djh", id));
}

// As the clerk does it: Up on the year asks about the date a year ahead, and
// the question's box takes the focus from the date (which draws that date's
// number). After 否 the dialog shows the document's own number, and F5
// keeps its number and date.
TEST_F(SalesDateChange, RefusedFutureDateShowsAndKeepsTheDocumentsOwnNumber)
{
    TF_Spxs* w = openSalesWindow();
    const qint64 id = pending("XS", {{"G001", 1}});
    const QString own = head("gl_djh", id);
    TF_ModiDateXs* d = openDialog(w, id);
    // The dialog is really shown here, since this test works through key presses and focus changes
    // instead of calling the handlers.
    clerk::showActive(d);
    clerk::refuseYearAhead(*ui, d->dateCg, d->comUser);
    EXPECT_TRUE(sawPart("确认继续吗？"));
    EXPECT_EQ(d->dateCg->date(), QDate(2026, 3, 15));
    EXPECT_EQ(d->gldjh->text().toStdString(), own.toStdString());
    // F5 from the date saves
    clerk::press(Qt::Key_F5);
    EXPECT_EQ(head("gl_djh", id), own);
    EXPECT_EQ(head("ls_xsrq", id), "2026-03-15");
    EXPECT_EQ(num("select count(*) from jxc_lsxssp where gl_djh='" + own + "'"), 1);
    d->hide();
}

TEST_F(SalesDateChange, CustomerReturnIsRedatedWithoutAStockQuestion)
{
    sysParams.cs_kc = "1";
    // A stock row with quantity 0: the goods exist in the warehouse but none are on hand. With
    // cs_kc at "1" a sale would raise the shortage question; a return of 3 must save without it.
    exec("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj) values ('G001','100002',0,10)");
    const qint64 id = pending("XT", {{"G001", 3}});
    auto* r = static_cast<TF_Xsth*>(Forms::byClassName("TF_Xsth"));
    zdthDocNo.clear();
    r->FormActivate();
    TF_ModiDateXs* d = openDialog(r, id);
    choose(d->comCk2, "二仓库");
    setDate(d, QDate(2026, 3, 9));
    ASSERT_TRUE(d->btnSaveClick());
    EXPECT_TRUE(ui->answers.isEmpty());
    const QString n = getScalar("select gl_djh from jxc_xsthd");
    EXPECT_TRUE(n.startsWith("XT260309")) << n.toStdString();
    EXPECT_EQ(getScalar("select th_xsrq from jxc_xsthd"), "2026-03-09");
    EXPECT_EQ(getScalar("select ck_sn from jxc_xsthd"), "100002");
    EXPECT_EQ(num("select count(*) from jxc_xsthsp where gl_djh='" + n + "'"), 1);
    // a warehouse without the goods is refused
    exec("delete from jxc_kcsp where ck_sn='100002'");
    r->searchPending();
    d = openDialog(r, id);
    choose(d->comCk2, "二仓库");
    // After the first save the return already stands in this warehouse, so the goods are checked
    // again even when the warehouse stays the same.
    EXPECT_FALSE(d->btnSaveClick());
    EXPECT_TRUE(ui->saw("当前仓库中不存在商品：“G001”，不能更换仓库！"));
}
