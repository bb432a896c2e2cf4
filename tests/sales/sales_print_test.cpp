// What the sales and customer return windows print, read off the pages they
// preview: the pending list, each view of the query page and the approved
// document, each over the window's own data.
#include "coreui/formats.h"
#include "core/loginstate.h"
#include "platform/office/excel.h"
#include "platform/ui/datagrid.h"
#include "sales/xsth.h"
#include "salesfixture.h"
#include "support/entrysave.h"
#include "support/printedpages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <cmath>

namespace {

class SalesPrints : public printed::PrintsOf<SalesFixture> {
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        startCapture();
    }

    // A document of the window from scanned barcodes (one of the goods per
    // scan, at the customer's price), saved with a note, approved when
    // asked; answers its number.
    QString saved(TF_Spxs* w, const QStringList& scans, const QString& note, bool approve)
    {
        w->FormActivate();
        for (const QString& code : scans) {
            w->entry->tSptm->setText(code);
            w->tSptmKeyDown();
        }
        w->entry->tnote->setText(note);
        w->updateBottomJe();
        return entrysave::saveEntry(w, ui, approve);
    }
    TF_Spxs* sales() { return openSalesWindow(); }
    TF_Xsth* returns()
    {
        zdthDocNo.clear();
        return static_cast<TF_Xsth*>(Forms::byClassName("TF_Xsth"));
    }
};

TEST_F(SalesPrints, PendingListsPrintTheirHeads)
{
    saved(sales(), {"6901"}, "", true);   // approved: not on the list
    const QString sale = saved(sales(), {"6901", "6901", "6902"}, "月底结清", false);
    const QString ret = saved(returns(), {"6902", "6902"}, "包装破损", false);
    const struct {
        TF_DocFrame* w;
        QString number, amount, note;
    } cases[] = {{sales(), sale, "60.00", "月底结清"}, {returns(), ret, "60.00", "包装破损"}};   // as the grids show them
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w->windowTitle().toStdString());
        c.w->cxPage->setCurrentIndex(0);   // the pending page lists afresh when shown
        c.w->cxPage->setCurrentIndex(1);
        ASSERT_TRUE(previewOf([&] { c.w->pending->btn_Prin->click(); }));
        const printed::Preview& p = last();
        const QStringList page = p.page(0);
        expectShows(page, {"岚禾商贸有限公司", c.number, "2026-03-15", "普通客户", c.note});
        EXPECT_EQ(page.count(c.amount), 2);   // the row and the total
        EXPECT_TRUE(p.text.contains(c.number));
    }
}

TEST_F(SalesPrints, QueryViewsPrintWhatTheirGridsShow)
{
    const QString sale = saved(sales(), {"6901", "6901", "6902"}, "月底结清", true);
    const QString ret = saved(returns(), {"6902", "6902"}, "包装破损", true);
    const struct {
        TF_DocFrame* w;
        int view;
        QStringList shows;
    } cases[] = {
        {sales(), 0, {sale, "2026-03-15", "普通客户", "60.00", "月底结清"}},
        {sales(), 1, {"螺丝刀", "扳手", "2.00", "1.00", "3.00", "30.00", "60.00"}},
        {sales(), 2, {sale, "2026-03-15", "螺丝刀", "扳手", "15.00", "30.00", "3.00", "60.00"}},
        {returns(), 0, {ret, "2026-03-15", "普通客户", "-60.00", "包装破损"}},
        {returns(), 1, {"扳手", "2.00", "60.00"}},
        {returns(), 2, {ret, "扳手", "30.00", "2.00", "60.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w->windowTitle().toStdString() + " view " + std::to_string(c.view));
        c.w->cxPage->setCurrentIndex(2);
        c.w->query->viewButtons[c.view]->click();
        ASSERT_TRUE(previewOf([&] { c.w->query->btn_Prin3->click(); }));
        const QStringList page = last().page(0);
        expectShows(page, QStringList{"岚禾商贸有限公司"} + c.shows);
    }
}

TEST_F(SalesPrints, ApprovedDocumentsPrintTheirLinesAndTotals)
{
    const QString sale = saved(sales(), {"6901", "6901", "6902"}, "月底结清", true);
    const QString ret = saved(returns(), {"6902", "6902"}, "包装破损", true);
    // the operator without the price right gets the forms without prices
    const struct {
        TF_DocFrame* w;
        QString number, title;
        QString* form;
        const char* formName;
        QStringList shows, hides;
    } cases[] = {
        {sales(), sale, "商品销售单", nullptr, "",
         {"螺丝刀", "扳手", "2.00", "1.00", "15.00", "30.00", "3.00", "60.00", "备注：月底结清"}, {}},
        {sales(), sale, "商品销售单", &spxsTemplate, "spxs4.fr3", {"螺丝刀", "扳手", "2.00", "1.00", "3.00", "备注：月底结清"},
         {"15.00", "60.00"}},
        {returns(), ret, "顾客退货单", nullptr, "", {"扳手", "2.00", "30.00", "60.00", "备注：包装破损"}, {}},
        {returns(), ret, "顾客退货单", &xsthTemplate, "xsth4.fr3", {"扳手", "2.00", "备注：包装破损"}, {"30.00", "60.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " " + c.formName);
        const QString kept = c.form ? *c.form : QString();
        if (c.form)
            *c.form = QString::fromLatin1(c.formName);
        c.w->cxPage->setCurrentIndex(2);
        c.w->query->viewButtons[0]->click();
        const DocKind::QueryView& view = c.w->kind().queryPages[0].views[0];
        ASSERT_TRUE(view.list->locate(view.numberField, c.number));
        ASSERT_TRUE(previewOf([&] { c.w->query->btn_Chakan3->click(); }));
        const printed::Preview& p = last();
        const QStringList page = p.page(0);
        expectShows(page, QStringList{"岚禾商贸有限公司", c.title, "单号：" + c.number, "日期：2026-03-15",
                                      "客户：普通客户"} +
                              c.shows);
        for (const QString& s : c.hides)
            EXPECT_FALSE(page.contains(s)) << s.toStdString();
        EXPECT_TRUE(p.text.contains(c.number));
        if (c.form)
            *c.form = kept;
    }
}

// The amounts under a sale's lines (the entry page's print and the approved
// document's) print in the money format of the lines, as the rate does.
TEST_F(SalesPrints, FooterAmountsAndRatesPrintInTheMoneyFormatOfTheLines)
{
    saved(sales(), {"6902"}, "", true);   // an earlier sale: the customer's balance
    TF_Spxs* w = sales();
    w->FormActivate();
    for (const QString code : {"6901", "6901", "6902"}) {
        w->entry->tSptm->setText(code);
        w->tSptmKeyDown();
    }
    w->updateBottomJe();
    w->entry->tsfje->setValue(40);
    ASSERT_TRUE(previewOf([&] { w->previewEntry(); }));
    const QStringList entry = last().page(0);
    const QString sale = entrysave::saveEntry(w, ui, true);
    w->cxPage->setCurrentIndex(2);
    w->query->viewButtons[0]->click();
    const DocKind::QueryView& view = w->kind().queryPages[0].views[0];
    ASSERT_TRUE(view.list->locate(view.numberField, sale));
    ASSERT_TRUE(previewOf([&] { w->query->btn_Chakan3->click(); }));
    const QStringList approved = last().page(0);

    static const QRegularExpression money(QStringLiteral("^-?\\d+\\.\\d\\d$"));
    const struct {
        const char* print;
        QStringList page;
    } prints[] = {{"entry", entry}, {"approved", approved}};
    for (const auto& p : prints) {
        SCOPED_TRACE(p.print);
        expectShows(p.page, {"应收金额：60.00", "实收金额：40.00", "1.00"});
        for (const QString label : {"上次欠款：", "累计欠款："}) {
            const auto at = std::find_if(p.page.begin(), p.page.end(), [&](const QString& t) { return t.startsWith(label); });
            ASSERT_NE(at, p.page.end()) << label.toStdString();
            EXPECT_TRUE(money.match(at->mid(label.size())).hasMatch()) << at->toStdString();
        }
    }
}

// An operator who may see neither costs nor prices reads no amount of a
// sale or a customer return off its print, whichever way the window prints
// it: not the lines' prices and amounts, not the amounts under them, and
// not the customer's balance before and after the document, whose
// difference is its amount.
TEST_F(SalesPrints, WithoutTheRightsNoPrintTellsTheDocumentsAmount)
{
    saved(sales(), {"6902"}, "", true);   // the customer owes something before
    showCostRight = showPriceRight = false;
    resetTemplateNames();
    const struct {
        const char* window;
        std::function<TF_DocFrame*()> open;
        QStringList scans;
        QStringList goods;
    } windows[] = {
        {"商品销售", [this] { return sales(); }, {"6901", "6901", "6902"}, {"螺丝刀", "扳手"}},
        {"顾客退货", [this] { return returns(); }, {"6902", "6902"}, {"扳手"}},
    };
    // the lines' prices and amounts, and the document's total
    const QStringList amounts = {"15.00", "30.00", "60.00"};
    QStringList goods;
    const auto tellsNothing = [&](const QString& path, const QStringList& texts) {
        SCOPED_TRACE(path.toStdString());
        const QString all = texts.join(u'|');
        for (const QString& g : goods)
            EXPECT_TRUE(all.contains(g)) << g.toStdString() << " not printed";
        for (const QString& a : amounts)
            EXPECT_FALSE(all.contains(a)) << a.toStdString() << " in " << all.toStdString();
        for (const QString label : {"上次欠款", "累计欠款", "应收金额", "实收金额"})
            EXPECT_FALSE(all.contains(label)) << label.toStdString() << " in " << all.toStdString();
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        goods = w.goods;
        // approving on the pending page approves all it lists: the pending
        // document comes after
        const QString approved = saved(static_cast<TF_Spxs*>(w.open()), w.scans, "", true);
        TF_DocFrame* f = w.open();
        f->FormActivate();
        for (const QString& code : w.scans) {
            f->entry->tSptm->setText(code);
            static_cast<TF_Spxs*>(f)->tSptmKeyDown();
        }
        f->updateBottomJe();
        const struct {
            const char* path;
            std::function<void()> print;
        } entryPaths[] = {{"预览单据", [f] { f->previewEntry(); }}, {"打印单据", [f] { f->printEntry(); }}};
        for (const auto& p : entryPaths) {
            const qsizetype before = previews.size();
            printed.clear();
            p.print();
            if (previews.size() > before)
                tellsNothing(p.path, last().page(0) + QStringList{last().text});
            else if (!printed.isEmpty())
                tellsNothing(p.path, {printed::pdfText(printed)});
            else
                ADD_FAILURE() << p.path << " printed nothing: " << ui->lastText().toStdString();
        }
        const QString pending = entrysave::saveEntry(f, ui, false);
        f->cxPage->setCurrentIndex(0);
        f->cxPage->setCurrentIndex(1);
        ASSERT_TRUE(F_DataModule->Q_Shdj.locate(QStringLiteral("gl_djh"), pending));
        ASSERT_TRUE(previewOf([&] { f->btn_ChaKanClick(); }));
        tellsNothing("待审核 查看", last().page(0) + QStringList{last().text});
        f->cxPage->setCurrentIndex(2);
        for (const int view : {0, 2}) {
            f->query->viewButtons[view]->click();
            const DocKind::QueryView& v = f->kind().queryPages[0].views[view];
            ASSERT_TRUE(v.list->locate(v.numberField.isEmpty() ? QStringLiteral("gl_djh") : v.numberField, approved));
            ASSERT_TRUE(previewOf([&] { f->query->btn_Chakan3->click(); }));
            tellsNothing(f->query->viewButtons[view]->text(), last().page(0) + QStringList{last().text});
            expectShows(last().page(0), {"单号：" + approved});
        }
    }
}

// Whatever an operator's role hides on the screen of the sales windows (a
// sale's and a return's prices and amounts without the price right, costs
// and profits without the cost right), no print or export of their lists
// shows: each prints only what its grid shows him, or is refused. The
// figures: a sale of 2 × 15.00 and 1 × 30.00 (60.00, at costs of 10.00 and
// 20.00: 40.00, a profit of 20.00) and a return of 2 × 30.00, each saved
// once pending and once approved.
TEST_F(SalesPrints, NoListPrintOrExportShowsWhatTheRightsHide)
{
    for (const bool approve : {true, false}) {
        saved(sales(), {"6901", "6901", "6902"}, "", approve);
        saved(returns(), {"6902", "6902"}, "", approve);
    }
    const QList<double> prices = {15, 30, 60}, costs = {10, 20, 40};
    const struct {
        const char* role;
        bool cost, price;
    } roles[] = {{"成本和售价", true, true}, {"无成本", false, true}, {"无售价", true, false}, {"都没有", false, false}};
    const struct {
        const char* window;
        std::function<TF_DocFrame*()> open;
    } windows[] = {{"商品销售", [this] { return sales(); }}, {"顾客退货", [this] { return returns(); }}};
    // the money a page shows, as numbers ("-1,234.50")
    static const QRegularExpression money(QStringLiteral("-?[0-9][0-9,]*\\.[0-9]+"));
    const auto figuresOf = [](const QStringList& texts) {
        QList<double> out;
        for (const QString& t : texts)
            for (auto it = money.globalMatch(t); it.hasNext();)
                out << std::abs(it.next().captured().remove(u',').toDouble());
        return out;
    };
    int exported = 0;
    for (const auto& role : roles) {
        QList<double> hidden;
        if (!role.price)
            hidden += prices;
        if (!role.cost)
            hidden += costs;
        showCostRight = role.cost;
        showPriceRight = role.price;
        resetTemplateNames();
        for (const auto& win : windows) {
            TF_DocFrame* w = win.open();
            w->FormActivate();   // the rights as the window opens with them
            struct Path {
                QString name;
                int page;
                std::function<void()> select;
                QPushButton *print, *exportButton;
            };
            QList<Path> paths = {{"待审核", 1, [] {}, w->pending->btn_Prin, w->pending->btn_Export}};
            for (int v = 0; v < w->query->viewButtons.size(); ++v)
                paths.push_back(Path{w->query->viewButtons[v]->text(), 2, [w, v] { w->query->viewButtons[v]->click(); },
                                     w->query->btn_Prin3, w->query->btn_Export3});
            for (const Path& path : paths) {
                SCOPED_TRACE(std::string(role.role) + " " + win.window + " " + path.name.toStdString());
                w->cxPage->setCurrentIndex(0);
                w->cxPage->setCurrentIndex(path.page);
                path.select();
                // 打印: a preview of nothing hidden, or none at all
                const qsizetype before = previews.size();
                ui->clear();
                path.print->click();
                if (previews.size() > before) {
                    QStringList texts;
                    for (int i = 0; i < last().count(); ++i)
                        texts += last().page(i);
                    for (double f : figuresOf(texts + QStringList{last().text}))
                        EXPECT_FALSE(hidden.contains(f)) << f << " printed: " << texts.join(u'|').toStdString();
                    if (hidden.isEmpty())   // every figure prints where nothing is hidden
                        EXPECT_TRUE(figuresOf(texts).contains(60)) << texts.join(u'|').toStdString();
                } else {
                    EXPECT_TRUE(!path.print->isEnabled() ||
                                ui->lastText() == "您没有查看该报表中金额或价格的权限，不能打印！")
                        << ui->lastText().toStdString();
                    EXPECT_FALSE(hidden.isEmpty()) << "nothing printed with every right";
                }
                // 导出: the workbook holds no hidden figure
                const QString path2 = QDir(folder()).filePath(QStringLiteral("list%1.xlsx").arg(++exported));
                ui->fileNames.enqueue(path2);
                path.exportButton->click();
                ui->fileNames.clear();
                office::Sheet sheet;
                if (!office::readFirstSheet(path2, &sheet)) {
                    ADD_FAILURE() << "nothing exported: " << ui->lastText().toStdString();
                    continue;
                }
                QStringList cells;
                for (int r = 0; r < sheet.rowCount(); ++r)
                    for (int c = 0; c < sheet.columnCount(); ++c) {
                        const QVariant v = sheet.cell(r, c);
                        cells << v.toString();
                        const QList<double> shown = v.typeId() == QMetaType::QString
                                                        ? figuresOf({v.toString()})
                                                        : QList<double>{std::abs(v.toDouble())};
                        for (double f : shown)
                            EXPECT_FALSE(hidden.contains(f)) << f << " exported in " << cells.join(u'|').toStdString();
                    }
            }
        }
    }
    showCostRight = showPriceRight = true;
    resetTemplateNames();
}

// A sale of the largest figures a shop meets, to a customer with a long
// name, prints every figure and the name whole: the unit price of
// 9,999,999.99 as 原价 and 折后价, a total of eleven digits under the lines
// and as 应收金额, the name wrapped on the head.
TEST_F(SalesPrints, LargeFiguresAndLongNamesPrintWhole)
{
    const QString name = QStringLiteral("上海浦东新区张江高科技园区店（碧波路690号一楼东侧近科苑路口）");
    exec("insert into jxc_khxx (kh_sn,kh_name,kh_forbid) values ('100009','" + name + "',0)");
    stockUp({{"G002", 2400, 20}});
    const DocKindDef& xs = dockinds::byKey("XS");
    const QString n = docs::freshNumber(xs, "2026-03-15");
    const struct {
        const char* goods;
        double qty, amount;
    } lines[] = {{"G001", 1, 9999999.99}, {"G002", 2345.5, 23454999976.55}};
    for (const auto& l : lines) {
        docs::Line line;
        line.goods = QString::fromLatin1(l.goods);
        line.price = 9999999.99;
        line.qty = l.qty;
        line.amount = l.amount;
        line.extra = {{"ls_dzl", 1}, {"ls_cbj", 10}, {"ls_zcb", 10 * l.qty}, {"t_zp", ""}};
        docs::addDraftLine(xs, n, "2026-03-15", line);
    }
    docs::Head h;
    h.party = QStringLiteral("100009");
    h.handler = h.warehouse = QStringLiteral("100001");
    h.date = QStringLiteral("2026-03-15");
    h.settlement = 1;
    h.extra = {{"ls_th", 0}};
    const docs::Outcome saved = docs::savePending(xs, n, h);
    ASSERT_TRUE(saved.ok()) << saved.refusal.toStdString();
    const docs::Outcome approved = docs::approve(xs, docs::Doc{saved.number, 0}, {}, [](const QString&) { return true; });
    ASSERT_TRUE(approved.ok()) << approved.refusal.toStdString();

    TF_Spxs* w = sales();
    w->cxPage->setCurrentIndex(2);
    w->query->viewButtons[0]->click();
    const DocKind::QueryView& view = w->kind().queryPages[0].views[0];
    ASSERT_TRUE(view.list->locate(view.numberField, saved.number));
    ASSERT_TRUE(previewOf([&] { w->query->btn_Chakan3->click(); }));
    const printed::Preview& p = last();
    const QStringList page = p.page(0);
    expectShows(page, {"9,999,999.99", "1.00", "2345.50", "23,454,999,976.55", "23,464,999,976.54",
                       "应收金额：23,464,999,976.54", "客户：" + name});
    if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty()) {
        QFile::remove(shots + "/spxs_large_figures.pdf");
        QFile::copy(p.pdf, shots + "/spxs_large_figures.pdf");
    }
    EXPECT_EQ(page.count(QStringLiteral("9,999,999.99")), 5);   // 原价 and 折后价 of both lines, the first one's amount
    printed::expectNothingCut(p.pages, {name});
    EXPECT_TRUE(p.text.contains(QStringLiteral("23,464,999,976.54")));
}

}  // namespace
