// What the purchase windows print, read off the pages they preview and the
// PDF those pages save to: the document on its half sheet, the pending
// list and the three views of the query page, each over the window's own
// data.
#include "purchasefixture.h"
#include "purchasing/cgth.h"
#include "support/printedpages.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

class PurchasePrints : public printed::PrintsOf<PurchaseFixture> {
protected:
    void SetUp() override
    {
        PurchaseFixture::SetUp();
        exec("insert into jxc_goods (g_sn,g_name,g_sptm,dw_name,g_jj,g_kc,g_pjjj,g_cgpl,g_xspl,g_jy,gc_sn) values "
             "('G003','不锈钢内六角圆柱头螺钉加长型带弹垫平垫组合套装','6903','盒',5,0,0,0,0,0,'001')");
        startCapture();
    }

    // A receipt of the lines (goods, price, qty), saved with a note and
    // approved through the window; answers its number.
    QString approvedReceipt(const QList<std::tuple<const char*, double, double>>& lines, bool approve = true)
    {
        r = openReceiptWindow();
        for (const auto& [g, price, qty] : lines)
            entryLine(r, QString::fromLatin1(g), price, qty);
        r->entry->tnote->setText(QStringLiteral("月底结清"));
        return save(r, "jxc_jhd", "j_status", approve);
    }
    QString approvedReturn(double price, double qty, bool approve = true)
    {
        t = static_cast<TF_Cgth*>(Forms::byClassName("TF_Cgth"));
        t->FormActivate();
        entryLine(t, "G002", price, qty);
        return save(t, "jxc_thd", "th_status", approve);
    }
    // Saves the window's document, approved when asked; answers its number.
    QString save(TF_DocFrame* w, const QString& head, const QString& status, bool approve)
    {
        w->updateBottomJe();
        ui->answers.enqueue(Ui::Yes);
        w->btnOKClick();
        const QString number = getScalar("select top 1 gl_djh from " + head + " order by id desc");
        if (approve)
            approvePending(w, number);
        EXPECT_EQ(num("select " + status + " from " + head + " where gl_djh='" + number + "'"), approve ? 1 : 0);
        return number;
    }
    // approves every pending document of the window, as its 审核 button does
    void approvePending(TF_DocFrame* w, const QString& number)
    {
        w->cxPage->setCurrentIndex(1);
        EXPECT_TRUE(F_DataModule->Q_Shdj.locate(QStringLiteral("gl_djh"), number));
        ui->answers.enqueue(Ui::Yes);
        w->btn_CheckClick();
    }
    static QStringList all(const printed::Preview& p)
    {
        QStringList out;
        for (int i = 0; i < p.count(); ++i)
            out += p.page(i);
        return out;
    }
    TF_Cgjh* r = nullptr;
    TF_Cgth* t = nullptr;
};

TEST_F(PurchasePrints, ReceiptFillsItsHalfSheetAndKeepsItsSummaryWithLines)
{
    const struct {
        int lines, pages;
    } cases[] = {{3, 1}, {7, 1}, {11, 2}};   // the long name of every third line takes two lines
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        QList<std::tuple<const char*, double, double>> lines;
        for (int i = 0; i < c.lines; ++i)
            lines.append({i % 3 == 0 ? "G001" : i % 3 == 1 ? "G002" : "G003", 10 + i, i + 1});
        const QString number = approvedReceipt(lines);
        r->cxPage->setCurrentIndex(2);
        ASSERT_TRUE(F_DataModule->Q_GhsDJ.locate(QStringLiteral("djh"), number));
        r->query->btn_Chakan3->click();
        const printed::Preview& p = last();
        ASSERT_EQ(p.count(), c.pages);
        double qty = 0, amount = 0;
        for (int i = 0; i < c.lines; ++i) {
            qty += i + 1;
            amount += (10 + i) * (i + 1);
        }
        const QStringList first = p.page(0), lastPage = p.page(p.count() - 1);
        for (int i = 0; i < p.count(); ++i) {
            EXPECT_TRUE(p.page(i).contains(QStringLiteral("单号：") + number)) << i;
            EXPECT_TRUE(p.page(i).contains(QStringLiteral("岚禾商贸有限公司"))) << i;
        }
        EXPECT_TRUE(first.contains(QStringLiteral("供货商：普通供货商")));
        EXPECT_TRUE(first.contains(QStringLiteral("螺丝刀")));
        EXPECT_TRUE(all(p).contains(QStringLiteral("不锈钢内六角圆柱头螺钉加长型带弹垫平垫组合套装")) || c.lines < 3);
        // as the grids show them: quantities with their decimals, amounts grouped
        const QLocale grouped(QLocale::English);
        EXPECT_TRUE(lastPage.contains(QString::number(qty, 'f', 2)));
        EXPECT_TRUE(lastPage.contains(grouped.toString(amount, 'f', 2)));
        EXPECT_TRUE(lastPage.contains(QStringLiteral("备注：月底结清")));
        // the summary shares its page with the last line (its price), and
        // a page that spills was filled with lines first
        EXPECT_TRUE(lastPage.contains(QString::number(10 + c.lines - 1, 'f', 2)));
        if (c.pages > 1) {
            EXPECT_TRUE(first.contains(QString::number(10 + c.lines - 2, 'f', 2)));
        }
        // the saved PDF finds the document by its number, and its words as
        // they read (禾, 刀, 金 not as the radicals that share their glyphs)
        EXPECT_TRUE(p.text.contains(number)) << p.text.toStdString();
        for (const QString& w : {QStringLiteral("岚禾商贸有限公司"), QStringLiteral("螺丝刀"), QStringLiteral("合计金额")})
            EXPECT_TRUE(p.text.contains(w)) << w.toStdString();
        EXPECT_TRUE(p.text.contains(grouped.toString(amount, 'f', 2)));
    }
}

TEST_F(PurchasePrints, FixedRowsPadAfterTheGoodsWithTheNumberOnEveryPage)
{
    sysParams.cs_cs006 = "10";
    sysParams.cs_dysx = "1";
    QList<std::tuple<const char*, double, double>> lines;
    for (int i = 0; i < 11; ++i)
        lines.append({i % 2 ? "G002" : "G001", 10, 1});
    const QString number = approvedReceipt(lines);
    r->cxPage->setCurrentIndex(2);
    ASSERT_TRUE(F_DataModule->Q_GhsDJ.locate(QStringLiteral("djh"), number));
    r->query->btn_Chakan3->click();
    const printed::Preview& p = last();
    ASSERT_GE(p.count(), 2);
    for (int i = 0; i < p.count(); ++i)
        EXPECT_TRUE(p.page(i).contains(QStringLiteral("单号：") + number)) << "page " << i + 1;
    // goods order: the goods open the first page, the blank rows close the last
    const QStringList first = p.page(0);
    const int firstGoods = first.indexOf(QStringLiteral("G001"));
    ASSERT_GE(firstGoods, 0);
    EXPECT_EQ(first.at(firstGoods - 1), QStringLiteral("1"));   // line number of the first row
}

TEST_F(PurchasePrints, PendingListsPrintTheirHeads)
{
    approvedReceipt({{"G001", 10, 5}});   // approved: not on the list
    const QString receipt = approvedReceipt({{"G001", 10, 5}, {"G002", 20, 3}}, false);
    const QString ret = approvedReturn(20, 2, false);
    const struct {
        TF_DocFrame* w;
        QString number, amount, total, note;
    } cases[] = {{r, receipt, "110.00", "110.00", "月底结清"}, {t, ret, "-40.00", "-40.00", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        c.w->cxPage->setCurrentIndex(0);   // the pending page lists afresh when shown
        c.w->cxPage->setCurrentIndex(1);
        c.w->pending->btn_Prin->click();
        const printed::Preview& p = last();
        const QStringList page = p.page(0);
        EXPECT_TRUE(page.contains(QStringLiteral("岚禾商贸有限公司")));
        EXPECT_TRUE(page.contains(c.number));
        EXPECT_TRUE(page.contains(QStringLiteral("2026-03-15")));
        EXPECT_TRUE(page.contains(QStringLiteral("普通供货商")));
        EXPECT_TRUE(page.contains(c.amount));
        EXPECT_EQ(page.count(c.total), 2);   // the row and the total
        if (!c.note.isEmpty()) {
            EXPECT_TRUE(page.contains(c.note));
        }
        EXPECT_TRUE(p.text.contains(c.number));
    }
}

TEST_F(PurchasePrints, QueryViewsPrintWhatTheirGridsShow)
{
    const QString receipt = approvedReceipt({{"G001", 10, 5}, {"G002", 20, 3}});
    const QString ret = approvedReturn(20, 2);
    const struct {
        TF_DocFrame* w;
        int view;
        QStringList shows;
    } cases[] = {
        {r, 0, {receipt, "2026-03-15", "普通供货商", "110.00", "月底结清"}},
        {r, 1, {"螺丝刀", "扳手", "5.00", "3.00", "8.00", "50.00", "60.00", "110.00"}},
        {r, 2, {receipt, "2026-03-15", "螺丝刀", "扳手", "10.00", "20.00", "8.00", "110.00"}},
        {t, 0, {ret, "2026-03-15", "普通供货商", "-40.00"}},
        {t, 1, {"扳手", "2.00", "40.00"}},
        {t, 2, {ret, "扳手", "2.00", "40.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w->windowTitle().toStdString() + " view " + std::to_string(c.view));
        c.w->cxPage->setCurrentIndex(2);
        c.w->query->viewButtons[c.view]->click();
        ASSERT_TRUE(previewOf([&] { c.w->query->btn_Prin3->click(); }));
        const printed::Preview& p = last();
        const QStringList page = p.page(0);
        EXPECT_TRUE(page.contains(QStringLiteral("岚禾商贸有限公司")));
        for (const QString& s : c.shows)
            EXPECT_TRUE(page.contains(s)) << s.toStdString() << " in " << page.join('|').toStdString();
    }
}

TEST_F(PurchasePrints, AMissingTemplateIsNamedAndNothingPrints)
{
    const QString number = approvedReceipt({{"G001", 10, 5}});
    r->cxPage->setCurrentIndex(2);
    ASSERT_TRUE(F_DataModule->Q_GhsDJ.locate(QStringLiteral("djh"), number));
    r->query->btn_Chakan3->click();   // the priced template is loaded now
    ASSERT_EQ(previews.size(), 1);

    // an operator without the cost right never gets the priced one instead
    QFile::remove(file("report/cgjh2.fr3"));
    const QString kept = cgjhTemplate;
    cgjhTemplate = QStringLiteral("cgjh2.fr3");
    ui->clear();
    r->query->btn_Chakan3->click();
    EXPECT_EQ(previews.size(), 1);
    EXPECT_TRUE(ui->lastText().contains(QStringLiteral("cgjh2.fr3"))) << ui->lastText().toStdString();
    bool printedAnything = false;
    docprint::printReport = [&](report::Report&, bool) { return printedAnything = true; };
    sysParams.cs_cs016 = "1";   // print on saving
    r->FormActivate();
    entryLine(r, "G001", 10, 1);
    r->updateBottomJe();
    ui->answers.enqueue(Ui::Yes);
    r->btnOKClick();
    EXPECT_FALSE(printedAnything);
    EXPECT_TRUE(ui->lastText().contains(QStringLiteral("cgjh2.fr3")));

    // a list template the same
    QFile::remove(file("report/cgjhdjb.fr3"));
    r->cxPage->setCurrentIndex(2);
    r->query->viewButtons[0]->click();
    r->query->btn_Prin3->click();
    EXPECT_EQ(previews.size(), 1);
    EXPECT_TRUE(ui->lastText().contains(QStringLiteral("cgjhdjb.fr3")));
    cgjhTemplate = kept;
}

// An operator whose role hides costs (only receipts entry) sees no amount in
// the grids; the pending list's 打印 still previewed them (and offered
// their export). Every print of the receipt and return windows shows what
// the grids show for him, or is not offered.
TEST_F(PurchasePrints, PrintsHideWhatTheGridsHideFromTheOperator)
{
    const QString approved = approvedReceipt({{"G001", 8, 1}});
    const QString pending = approvedReceipt({{"G001", 8, 1}}, false);
    const QString ret = approvedReturn(8, 1, false);

    exec("update jxc_role set qtcz='" + QString(20, '0') + "' where r_sn='" + curRoleSn + "'");
    loadSystemParameters();   // as at login: the rights and the forms they choose
    sysParams.cs_cgdj = "2";
    sysParams.cs_shdj = "0";
    sysParams.cs_cgje = "1";
    sysParams.cs_xsjgts = "0";
    sysParams.cs_cs011 = "0";
    amountDecimals = 2;
    ASSERT_FALSE(showCostRight);
    ASSERT_EQ(cgjhTemplate, "cgjh2.fr3");
    const QString amount = QStringLiteral("8.00");

    struct Case {
        const char* path;
        TF_DocFrame* w;
        int page;   // 1 pending, 2 query
        std::function<QPushButton*()> button;
        bool offered;   // enabled, and a preview without the amount
    };
    const Case cases[] = {
        {"receipt pending list", r, 1, [&] { return r->pending->btn_Prin; }, false},
        {"return pending list", t, 1, [&] { return t->pending->btn_Prin; }, false},
        {"receipt pending document", r, 1, [&] { return r->pending->btn_ChaKan; }, true},
        {"return pending document", t, 1, [&] { return t->pending->btn_ChaKan; }, true},
        {"receipt query list", r, 2, [&] { return r->query->btn_Prin3; }, false},
        {"receipt query document", r, 2, [&] { return r->query->btn_Chakan3; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        c.w->FormActivate();
        c.w->cxPage->setCurrentIndex(0);
        c.w->cxPage->setCurrentIndex(c.page);
        if (c.page == 1)
            ASSERT_TRUE(F_DataModule->Q_Shdj.locate("gl_djh", c.w == r ? pending : ret));
        else
            ASSERT_TRUE(F_DataModule->Q_GhsDJ.locate(QStringLiteral("djh"), approved));
        QPushButton* b = c.button();
        EXPECT_EQ(b->isEnabled(), c.offered);
        const qsizetype before = previews.size();
        // also a key or menu reaching the command finds nothing to show
        if (c.offered)
            b->click();
        else
            QMetaObject::invokeMethod(b, "clicked", Qt::DirectConnection, Q_ARG(bool, false));
        if (!c.offered) {
            EXPECT_EQ(previews.size(), before);
            continue;
        }
        ASSERT_EQ(previews.size(), before + 1);
        const QStringList page = last().page(0);
        EXPECT_TRUE(page.contains(QStringLiteral("1"))) << page.join('|').toStdString();   // the quantity stays
        EXPECT_FALSE(page.join('|').contains(amount)) << page.join('|').toStdString();
        EXPECT_FALSE(last().text.contains(amount));
    }

    // what the entry page previews of a new receipt is the same
    r->FormActivate();
    r->cxPage->setCurrentIndex(0);
    entryLine(r, "G001", 8, 1);
    ASSERT_TRUE(previewOf([&] { r->previewEntry(); }));
    EXPECT_FALSE(last().page(0).join('|').contains(amount));
}

// A receipt of the largest prices a shop meets, from a supplier with a long
// name, prints every figure and the name whole, the long goods name
// wrapped in its row.
TEST_F(PurchasePrints, LargeFiguresAndLongNamesPrintWhole)
{
    const QString name = QStringLiteral("宁波市鄞州区东钱湖镇华东不锈钢紧固件五金制品有限责任公司第二分公司");
    exec("update jxc_ghsxx set ghs_name='" + name + "' where ghs_name='普通供货商'");
    const QString number = approvedReceipt({{"G001", 999999999.99, 1}, {"G003", 999999999.99, 23}});
    r->cxPage->setCurrentIndex(2);
    ASSERT_TRUE(F_DataModule->Q_GhsDJ.locate(QStringLiteral("djh"), number));
    ASSERT_TRUE(previewOf([&] { r->query->btn_Chakan3->click(); }));
    const printed::Preview& p = last();
    expectShows(all(p), {"999,999,999.99", "22,999,999,999.77", "23,999,999,999.76", "24.00", "供货商：" + name,
                         "不锈钢内六角圆柱头螺钉加长型带弹垫平垫组合套装"});
    printed::expectNothingCut(p.pages, {name, QStringLiteral("不锈钢内六角圆柱头螺钉加长型带弹垫平垫组合套装")});
    EXPECT_TRUE(p.text.contains(QStringLiteral("23,999,999,999.76")));
}

}  // namespace
