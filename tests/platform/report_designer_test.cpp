/*
 * Works the report template designer the way a user does and checks the template files that
 * result. Some tests click a button of TF_Bbsj, which opens a DesignerWindow modally; ui->onModal
 * receives that window, edits it through its own widgets and returns, and only then does click()
 * come back. A Report loaded afresh afterwards shows what really reached the disk. Other tests
 * build the DesignerWindow over a loaded Report and show it, to check closing and layout.
 * Questions the designer asks are answered from ui->answers, which must be filled before the
 * action that asks.
 */
#include "platform/report/designer.h"
#include "platform/report/report.h"
#include "report_support.h"
#include "shell/designer.h"
#include "support/clerkkeys.h"
#include "support/programfixture.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace report;
using reporttest::textsOf;

namespace {

// Gives each test a report folder with cgjh.fr3 in it. It is a copy, so saving from the designer
// leaves the shipped template alone.
class ReportDesignerTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        // The base class goes first, because the lines below already use folder().
        ProgramFixture::SetUp();
        // QFile::copy does not create folders, so the target folder has to exist before the copy.
        QDir(folder()).mkpath(QStringLiteral("report"));
        QFile::copy(QDir(reporttest::shippedReportDir()).filePath(QStringLiteral("cgjh.fr3")),
                    Report::templatePath(QStringLiteral("cgjh.fr3")));
    }
};

TEST_F(ReportDesignerTest, ATemplateEditedSavedAndReopenedPrintsTheChange)
{
    TF_Bbsj bbsj;
    // Runs inside the click() further down, while the designer is open, so the locals it captures
    // by reference are still alive.
    ui->onModal = [&](QWidget* w) {
        auto* d = qobject_cast<DesignerWindow*>(w);
        // The lambda returns an int, which rules out ASSERT, so a wrong window is recorded here
        // and left by the plain return below.
        EXPECT_NE(d, nullptr);
        if (!d)
            return 0;
        // a new text in the report summary, with an expression and a font
        int summary = -1;
        // Bands are found by type, not by a fixed index, so the test does not depend on how the
        // template is laid out. Without a summary the index stays -1 and is caught before it is
        // used.
        for (int b = 0; b < d->tmpl().bands.size(); ++b)
            if (d->tmpl().bands[b].type == band::ReportSummary)
                summary = b;
        EXPECT_GE(summary, 0);
        // The height box edits whichever band is selected, so the selection has to come first.
        d->selectBand(summary);
        // Makes room at the bottom of the band for the text added next.
        d->eBandHeight->setValue(d->eBandHeight->value() + 8);
        d->btnAddText->click();
        d->eText->setPlainText(QStringLiteral("送货车号：[carNo]"));
        // The height is read back from the template and already includes the 8 added above. A band
        // 20 high is now 28, and the text starts at 21, inside the added strip.
        d->eTop->setValue(d->tmpl().bands[summary].height - 7);
        d->eWidth->setValue(80);
        d->cbFont->setCurrentText(QStringLiteral("Noto Serif CJK SC"));
        d->eFontSize->setValue(12);
        // page set-up: A4 portrait
        d->selectPage();
        d->cbPaper->setCurrentIndex(0);
        // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the
        // signal is sent by hand for the designer to take the new paper.
        emit d->cbPaper->activated(0);
        d->btnSave->click();
        // Saving must clear the modified flag, or the close below would stop to ask.
        EXPECT_FALSE(d->modified());
        d->btnClose->click();
        EXPECT_TRUE(ui->messages.isEmpty());   // nothing left unsaved to ask about
        return 1;
    };
    bbsj.button(QStringLiteral("cgjh.fr3"))->click();
    EXPECT_EQ(bbsj.bbsjFile, Report::templatePath(QStringLiteral("cgjh.fr3")));
    ASSERT_EQ(ui->modalShown, QStringList{QStringLiteral("report::DesignerWindow")});

    // A new Report reads the file from disk, so the checks below see what was saved and not the
    // designer's own state.
    Report again;
    ASSERT_TRUE(again.load(QStringLiteral("cgjh.fr3")));
    // The inner quotes make the value a text expression. They do not appear in the printed line
    // checked below.
    again.setVariable(QStringLiteral("carNo"), QStringLiteral("'浙A·12345'"));
    // A4 portrait is 297 mm high.
    EXPECT_DOUBLE_EQ(again.tmpl().page.height, 297);
    const PreparedReport p = again.prepare();
    bool found = false;
    // The report summary comes after all the data, so its text is looked for on the last page.
    for (const auto& o : p.pages.last().items)
        if (o.text == QStringLiteral("送货车号：浙A·12345")) {
            found = true;
            EXPECT_EQ(o.fontFamily, QStringLiteral("Noto Serif CJK SC"));
            EXPECT_DOUBLE_EQ(o.fontSize, 12);
        }
    EXPECT_TRUE(found);
}

TEST_F(ReportDesignerTest, DesignerBuildsANewTemplateForAMissingFile)
{
    // The button clicked below names a template that is not in the folder, so the designer has to
    // start from an empty one.
    TF_Bbsj bbsj;
    ui->onModal = [&](QWidget* w) {
        auto* d = qobject_cast<DesignerWindow*>(w);
        EXPECT_TRUE(d && d->tmpl().isEmpty());
        // The bands are added out of printing order on purpose: footer, data, title. They must end
        // up as title, data, footer.
        d->addBand(band::PageFooter);
        d->addBand(band::MasterData);
        // Applies to the band just added, so it has to happen before another band takes over the
        // selection.
        d->cbDataset->setCurrentText(QStringLiteral("frxDBDataset1"));
        d->addBand(band::ReportTitle);   // goes first, before the data
        // The title is now the selected band and receives both objects, which is why the saved
        // band 0 holds two of them.
        d->btnAddBarcode->click();
        d->btnAddLine->click();
        EXPECT_EQ(d->tmpl().bands[0].type, band::ReportTitle);
        EXPECT_EQ(d->tmpl().bands[1].dataset, QStringLiteral("frxDBDataset1"));
        EXPECT_EQ(d->tmpl().bands.last().type, band::PageFooter);
        // The question comes up inside the click on the next line, so its answer has to be waiting
        // already.
        ui->answers.enqueue(Ui::Yes);   // closing asks to save the changes
        d->btnClose->click();
        return 1;
    };
    bbsj.button(QStringLiteral("yskhzb.fr3"))->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("报表模板已修改，是否保存？"));
    Report saved;
    // Loading succeeds only if answering Yes wrote the file, since there was none before.
    ASSERT_TRUE(saved.load(QStringLiteral("yskhzb.fr3")));
    EXPECT_EQ(saved.tmpl().bands.size(), 3);
    EXPECT_EQ(saved.tmpl().bands[0].objects.size(), 2);
}

}  // namespace

namespace {

// Every button of the window, by group: caption and the template it opens.
TEST_F(ReportDesignerTest, EveryButtonOpensItsTemplateInTheDesigner)
{
    // The box is found by its object name and checked against its caption. Each button entry joins
    // caption and file with a bar, and is split again below.
    const struct {
        const char* box;
        const char* caption;
        QStringList buttons;   // "caption|file"
    } groups[] = {
        {"RzGroupBox_BD", "表单类", {"采购入库单|cgjh.fr3", "采购退货单|cgth.fr3", "生产入库单|scrkd.fr3", "次品返工单|sctkd.fr3", "商品销售单|spxs.fr3", "顾客退货单|xsth.fr3", "部门领用单|bmlyd.fr3", "部门退回单|bmthd.fr3", "销售单(不含售价)|spxs4.fr3", "顾客退货单(不含售价)|xsth4.fr3", "采购入库单(无进价)|cgjh2.fr3", "采购退货单(无进价)|cgth2.fr3"}},
        {"RzGroupBox_Rkgl", "入库管理类", {"待审核采购单|cgjhdsh.fr3", "采购入库单据表|cgjhdjb.fr3", "采购入库汇总表|cgjhhzb.fr3", "采购入库明细表|cgjhmxb.fr3", "采购退货待审核|cgthdsh.fr3", "采购退货单据表|cgthdjb.fr3", "采购退货汇总表|cgthhzb.fr3", "采购退货明细表|cgthmxb.fr3", "生产入库待审核|scrkdsh.fr3", "生产入库单据表|scrkdjb.fr3", "生产入库汇总表|scrkhzb.fr3", "生产入库明细表|scrkmxb.fr3", "生产退库待审核|sctkdsh.fr3", "生产退库单据表|sctkdjb.fr3", "生产退库汇总表|sctkhzb.fr3", "生产退库明细表|sctkmxb.fr3", "入库统计表|rktjb.fr3", "退货统计表|thtjb.fr3", "生产入库单(无单价)|scrkd2.fr3", "次品返工单(无单价)|sctkd2.fr3"}},
        {"RzGroupBox_Wlzk", "往来账款类", {"应收款登记表|yskdjb.fr3", "收款登记表|ysksk.fr3", "应收款汇总表|yskhzb.fr3", "应付款登记表|yfkdjb.fr3", "付款登记表|fkdjb.fr3", "应付款汇总表|yfkhzb.fr3", "应收款明细表|yskmxb.fr3", "应付款明细表|yfkmxb.fr3", "客户收款单|ysyfskd.fr3", "客户欠款单|ysyfysk.fr3", "供货商付款单|ysyffkd.fr3", "欠款单|ysyfyfk.fr3"}},
        {"RzGroupBox_Tjbb", "统计报表类", {"进销存明细表|jxcmxb.fr3", "进销存汇总表|jxchzb.fr3", "发货成本单据表|fhcbdjb.fr3", "发货成本汇总表|fhcbhzb.fr3", "销售毛利单据表|xsmldjb.fr3", "销售毛利汇总表|xsmlhzb.fr3", "收货对账单|shdzd.fr3", "发货对账单|fhdzd.fr3", "业务员销售明细单据表|ywyxsdjb.fr3", "业务员销售汇总表|ywyxshzb.fr3", "业务员销售明细表|ywyxsmxb.fr3", "业务员提成|ywyxstc.fr3"}},
        {"RzGroupBox_Kcgl", "库存管理类", {"库存盘点待审核|kcpddsh.fr3", "库存盘点单据表|kcpddjb.fr3", "库存盘点明细表|kcpdmxb.fr3", "库存报警表|kcbjb.fr3", "库存查询表|kccx.fr3", "库存盘点单|kcpdd.fr3", "库存调拨单|kcdbd.fr3", "库存调拨待审核|kcdbdsh.fr3", "库存调拨单据表|kcdbdjb.fr3", "库存调拨汇总表|kcdbhzb.fr3", "库存调拨明细表|kcdbmxb.fr3", "库存调拨单(预设售价)|kcdbd2.fr3", "商品报损报溢单(无进价)|bsby2.fr3", "商品报损报溢单|bsby.fr3", "报损报溢单据表|bsbydjb.fr3", "报损报溢汇总表|bsbyhzb.fr3", "报损报溢明细表|bsbymxb.fr3", "报损报溢待审核|bsbydsh.fr3"}},
        {"RzGroupBox_Xtsz", "系统设置类", {"商品信息表|spxx.fr3", "供货商信息表|ghsxx.fr3", "客户信息表|khxx.fr3", "仓库信息表|ckxxb.fr3", "员工信息表|ygxxb.fr3", "商品标价签|goodsprice.fr3"}},
        {"RzGroupBox_Ckgl", "出库管理类", {"待审核销售单|spxsdsh.fr3", "商品销售据表|spxsdjb.fr3", "商品销售汇总表|spxshzb.fr3", "商品销售明细表|spxsmxb.fr3", "顾客退货待审核|xsthdsh.fr3", "顾客退货单据表|xsthdjb.fr3", "顾客退货汇总表|xsthhzb.fr3", "顾客退货明细表|xsthmxb.fr3", "部门领用待审核|bmlydsh.fr3", "部门领用单据表|bmlydjb.fr3", "部门领用汇总表|bmlyhzb.fr3", "部门领用明细表|bmlymxb.fr3", "部门退回待审核|bmthdsh.fr3", "部门退回单据表|bmthdjb.fr3", "部门退回汇总表|bmthhzb.fr3", "部门退回明细表|bmthmxb.fr3", "出库统计表|cktjb.fr3", "退库统计表|tktjb.fr3", "部门领用综合表|bmlyzhb.fr3", "部门领用单(无单价)|bmlyd2.fr3", "部门退回单(无单价)|bmthd2.fr3", "部门领用按部门汇总表|bmlyhzbbm.fr3"}},
    };
    TF_Bbsj bbsj;
    EXPECT_EQ(bbsj.windowTitle(), QStringLiteral("报表设计"));
    QString shownFile, shownTitle;
    // Only notes what the designer was opened with. Nothing is edited or saved, so the folder
    // stays as it was for the next button.
    ui->onModal = [&](QWidget* w) {
        auto* d = qobject_cast<DesignerWindow*>(w);
        EXPECT_NE(d, nullptr);
        shownFile = bbsj.frxReport1.fileName();
        shownTitle = w->windowTitle();
        return 1;
    };
    int count = 0;
    for (const auto& g : groups) {
        SCOPED_TRACE(g.box);
        auto* box = bbsj.findChild<QGroupBox*>(QString::fromLatin1(g.box));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->title(), QString::fromUtf8(g.caption));
        // The loop below finds just the buttons listed in the table; equal numbers show that the
        // box has no others.
        EXPECT_EQ(box->findChildren<QPushButton*>().size(), g.buttons.size());
        for (const QString& b : g.buttons) {
            const QString caption = b.section(u'|', 0, 0), file = b.section(u'|', 1);
            SCOPED_TRACE(file.toStdString());
            // Buttons are looked up by file, so the parent check is what proves that this one sits
            // in the right group.
            QPushButton* button = bbsj.button(file);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), caption);
            EXPECT_EQ(button->parent(), box);
            // Cleared for each button, so the list can hold no window but the one this click
            // opens.
            ui->modalShown.clear();
            button->click();
            EXPECT_EQ(ui->modalShown, QStringList{QStringLiteral("report::DesignerWindow")});
            EXPECT_EQ(bbsj.bbsjFile, Report::templatePath(file));
            EXPECT_EQ(shownFile, bbsj.bbsjFile);   // where the designer saves
            EXPECT_EQ(shownTitle, QStringLiteral("报表设计 - ") + caption);   // the name, not the path
            ++count;
        }
    }
    // The groups add up as 12 + 20 + 12 + 12 + 18 + 6 + 22, which guards against an entry dropped
    // from the table.
    EXPECT_EQ(count, 102);
    EXPECT_TRUE(ui->messages.isEmpty());   // a missing file raises nothing
}

// A missing file opens the designer on an empty template, never on the one
// opened before (which saving would copy under the new name); saving
// writes the file the button names.
TEST_F(ReportDesignerTest, AMissingFileOpensEmptyAndSavesUnderItsOwnName)
{
    TF_Bbsj bbsj;
    // -1 means that no designer was seen, which keeps that case apart from 0, an empty template.
    int bands = -1;
    ui->onModal = [&](QWidget* w) {
        auto* d = qobject_cast<DesignerWindow*>(w);
        bands = d ? d->tmpl().bands.size() : -1;
        return 1;
    };
    // An existing template is opened first, so there are bands that could wrongly carry over.
    // Without them the empty result below would prove nothing.
    bbsj.button(QStringLiteral("cgjh.fr3"))->click();
    ASSERT_GT(bands, 0);
    // For the second opening the designer also saves, as carried-over contents would do their harm
    // only once written to the file.
    ui->onModal = [&](QWidget* w) {
        auto* d = qobject_cast<DesignerWindow*>(w);
        bands = d ? d->tmpl().bands.size() : -1;
        if (d)
            d->btnSave->click();
        return 1;
    };
    bbsj.button(QStringLiteral("kcbjb.fr3"))->click();
    // No bands from cgjh.fr3 have stayed behind.
    EXPECT_EQ(bands, 0);
    EXPECT_TRUE(QFile::exists(Report::templatePath(QStringLiteral("kcbjb.fr3"))));
    EXPECT_FALSE(QFile::exists(Report::templatePath(QStringLiteral("sjtxkc.fr3"))));
    Report saved, original;
    // Reading both files back shows that the new one is empty and that the one opened before was
    // not overwritten in its place.
    ASSERT_TRUE(saved.load(QStringLiteral("kcbjb.fr3")));
    ASSERT_TRUE(original.load(QStringLiteral("cgjh.fr3")));
    EXPECT_TRUE(saved.tmpl().isEmpty());
    EXPECT_NE(original.tmpl().toXml(), saved.tmpl().toXml());
}

}  // namespace

namespace {

// The designer on screen: 关闭, Esc and the title bar's × close it with
// nothing changed; with a change they ask once, and Cancel keeps it.
TEST_F(ReportDesignerTest, ClosesByButtonEscOrTitleBarAskingOnceAfterAChange)
{
    enum How { Button, Esc, TitleBar };
    // The answers serve twice: they are queued for the question, and their number is how many
    // messages are expected, none without a change and exactly one with it.
    struct Case {
        How how;
        bool changed;
        QList<Ui::Answer> answers;
        bool closed;
    } cases[] = {
        {Button, false, {}, true},
        {Esc, false, {}, true},
        {TitleBar, false, {}, true},
        {Esc, true, {Ui::No}, true},
        {Button, true, {Ui::Cancel}, false},
        {TitleBar, true, {Ui::Cancel}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.how)) + (c.changed ? " changed" : ""));
        ui->clear();
        // Each case gets a new report and window, so no change carries over. The window works on a
        // pointer to r, which is declared first and so outlives it.
        Report r;
        ASSERT_TRUE(r.load(QStringLiteral("cgjh.fr3")));
        DesignerWindow d(&r);
        clerk::showActive(&d);
        if (c.changed) {
            d.selectPage();
            d.eMarginLeft->setValue(d.eMarginLeft->value() + 1);
            // Without a real change the closing question would not come, and the cases that expect
            // it would be testing something else.
            ASSERT_TRUE(d.modified());
        }
        // Queued before the window is closed, because the question is asked and answered within
        // the closing call.
        for (Ui::Answer a : c.answers)
            ui->answers.enqueue(a);
        if (c.how == Button)
            d.btnClose->click();
        else if (c.how == Esc)
            clerk::press(Qt::Key_Escape);
        else
            d.close();
        // A second question after the same change would show here as one message too many.
        EXPECT_EQ(ui->messages.size(), c.answers.size());
        // Cancel has to leave the window open; No lets it close without saving.
        EXPECT_EQ(d.isVisible(), !c.closed);
    }
}

// At 1366 wide the property panel shows its pages whole.
TEST_F(ReportDesignerTest, PropertyPanelIsNotCutAt1366Wide)
{
    Report r;
    ASSERT_TRUE(r.load(QStringLiteral("cgjh.fr3")));
    DesignerWindow d(&r);
    d.resize(1366 - 20, 700);
    clerk::showActive(&d);
    d.selectBand(0);
    d.btnAddText->click();   // the object page, the widest
    // Lets the event loop run, so the layout has taken its final size before it is measured.
    QTest::qWait(50);
    QScrollArea* panel = nullptr;
    // The property panel is recognised as the scroll area that contains the text box, since the
    // window may have other scroll areas.
    for (QScrollArea* a : d.findChildren<QScrollArea*>())
        if (a->widget() && a->widget()->isAncestorOf(d.eText))
            panel = a;
    ASSERT_NE(panel, nullptr);
    // The viewport leaves out frame and scroll bars, so it is the width the page really has. If
    // the page needs more than that, part of it is cut off.
    EXPECT_GE(panel->viewport()->width(), panel->widget()->minimumSizeHint().width());
    EXPECT_FALSE(panel->horizontalScrollBar()->isVisible());
    clerk::shot(&d, "designer_1366");
}

// Esc leaves the list of templates; a template that cannot be read is told
// in Chinese (what is wrong with the file, where it goes wrong) with its
// path as written, and opens no designer that would save over it.
TEST_F(ReportDesignerTest, EscLeavesTheListAndAnUnreadableTemplateIsToldAsWritten)
{
    TF_Bbsj bbsj;
    const QString path = Report::templatePath(QStringLiteral("spxs.fr3"));
    QFile shipped(QStringLiteral(JXC_PROGRAM_FOLDER "/report/spxs.fr3"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray whole = shipped.readAll();
    // Ends just before the first closing band tag, so the XML breaks off inside an open band.
    const QByteArray cut = whole.left(whole.indexOf("</band>"));
    const int cutLine = int(cut.count('\n')) + 1;
    const struct {
        QByteArray content;
        QString reason;
    } cases[] = {{"PK\x03\x04 not a template", QStringLiteral("不是报表模板文件")},
                 {"", QStringLiteral("文件是空的")},
                 {cut, QStringLiteral("文件不完整，在第%1行中断").arg(cutLine)},
                 {"<report><page/><band type=\"MasterData\"><text>&bad;</text></band></report>",
                  QStringLiteral("文件第1行第%1列的内容有误").arg(QByteArray("<report><page/><band type=\"MasterData\"><text>&bad;").size())}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        // WriteOnly empties the file first, so nothing of the case before is left in it.
        QFile bad(path);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(c.content);
        // Closed before the click, so the bytes are on disk when the template is read.
        bad.close();
        bool designed = false;
        // Being called at all is the failure here: a designer opened on an unreadable file could
        // save over it.
        ui->onModal = [&](QWidget*) {
            designed = true;
            return 1;
        };
        ui->clear();
        bbsj.button(QStringLiteral("spxs.fr3"))->click();
        EXPECT_FALSE(designed);
        // The whole list is compared, so there must be exactly one message, with the reason first
        // and then the path in full-width brackets, written with the separators of the platform.
        EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("报表模板无法读取：") + c.reason + QStringLiteral("（") +
                                           QDir::toNativeSeparators(path) + QStringLiteral("）")});
    }

    // The key press goes to the active window, so the list has to be shown and active before Esc
    // can reach it.
    clerk::showActive(&bbsj);
    clerk::press(Qt::Key_Escape);
    EXPECT_FALSE(bbsj.isVisible());
}

}  // namespace
