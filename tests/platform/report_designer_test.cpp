#include "platform/report/designer.h"
#include "platform/report/report.h"
#include "report_support.h"
#include "shell/designer.h"
#include "support/programfixture.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace report;
using reporttest::textsOf;

namespace {

class ReportDesignerTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        QDir(folder()).mkpath(QStringLiteral("report"));
        QFile::copy(QDir(reporttest::shippedReportDir()).filePath(QStringLiteral("cgjh.fr3")),
                    Report::templatePath(QStringLiteral("cgjh.fr3")));
    }
};

TEST_F(ReportDesignerTest, ATemplateEditedSavedAndReopenedPrintsTheChange)
{
    TF_Bbsj bbsj;
    ui->onModal = [&](QWidget* w) {
        auto* d = qobject_cast<DesignerWindow*>(w);
        EXPECT_NE(d, nullptr);
        if (!d)
            return 0;
        // a new text in the report summary, with an expression and a font
        int summary = -1;
        for (int b = 0; b < d->tmpl().bands.size(); ++b)
            if (d->tmpl().bands[b].type == band::ReportSummary)
                summary = b;
        EXPECT_GE(summary, 0);
        d->selectBand(summary);
        d->eBandHeight->setValue(d->eBandHeight->value() + 8);
        d->btnAddText->click();
        d->eText->setPlainText(QStringLiteral("送货车号：[carNo]"));
        d->eTop->setValue(d->tmpl().bands[summary].height - 7);
        d->eWidth->setValue(80);
        d->cbFont->setCurrentText(QStringLiteral("Noto Serif CJK SC"));
        d->eFontSize->setValue(12);
        // page set-up: A4 portrait
        d->selectPage();
        d->cbPaper->setCurrentIndex(0);
        emit d->cbPaper->activated(0);
        d->btnSave->click();
        EXPECT_FALSE(d->modified());
        d->btnClose->click();
        EXPECT_TRUE(ui->messages.isEmpty());   // nothing left unsaved to ask about
        return 1;
    };
    bbsj.button(QStringLiteral("cgjh.fr3"))->click();
    EXPECT_EQ(bbsj.bbsjFile, Report::templatePath(QStringLiteral("cgjh.fr3")));
    ASSERT_EQ(ui->modalShown, QStringList{QStringLiteral("report::DesignerWindow")});

    Report again;
    ASSERT_TRUE(again.load(QStringLiteral("cgjh.fr3")));
    again.setVariable(QStringLiteral("carNo"), QStringLiteral("'浙A·12345'"));
    EXPECT_DOUBLE_EQ(again.tmpl().page.height, 297);
    const PreparedReport p = again.prepare();
    bool found = false;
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
    TF_Bbsj bbsj;
    ui->onModal = [&](QWidget* w) {
        auto* d = qobject_cast<DesignerWindow*>(w);
        EXPECT_TRUE(d && d->tmpl().isEmpty());
        d->addBand(band::PageFooter);
        d->addBand(band::MasterData);
        d->cbDataset->setCurrentText(QStringLiteral("frxDBDataset1"));
        d->addBand(band::ReportTitle);   // goes first, before the data
        d->btnAddBarcode->click();
        d->btnAddLine->click();
        EXPECT_EQ(d->tmpl().bands[0].type, band::ReportTitle);
        EXPECT_EQ(d->tmpl().bands[1].dataset, QStringLiteral("frxDBDataset1"));
        EXPECT_EQ(d->tmpl().bands.last().type, band::PageFooter);
        ui->answers.enqueue(Ui::Yes);   // closing asks to save the changes
        d->btnClose->click();
        return 1;
    };
    bbsj.button(QStringLiteral("yskhzb.fr3"))->click();
    EXPECT_EQ(ui->lastText(), QStringLiteral("报表模板已修改，是否保存？"));
    Report saved;
    ASSERT_TRUE(saved.load(QStringLiteral("yskhzb.fr3")));
    EXPECT_EQ(saved.tmpl().bands.size(), 3);
    EXPECT_EQ(saved.tmpl().bands[0].objects.size(), 2);
}

}  // namespace
