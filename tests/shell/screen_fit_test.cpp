// Every window fits a 1366×768 screen with a taskbar, title bar included.
#include "mainform_fixture.h"
#include "support/everywindow.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QLayout>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

namespace {

// 1366×768 less a taskbar of 40 and a title bar of 30.
const QSize kRoom(1366, 768 - 40 - 30);

// The smallest the window can be, and the size it gives itself, fit.
void expectFits(QWidget* w)
{
    w->ensurePolished();
    if (w->layout())
        w->layout()->activate();
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
    EXPECT_LE(least.width(), kRoom.width());
    EXPECT_LE(least.height(), kRoom.height());
    if (w->testAttribute(Qt::WA_Resized)) {
        EXPECT_LE(w->width(), kRoom.width());
        EXPECT_LE(w->height(), kRoom.height());
    }
}

using ScreenFit = MainFormFixture;

TEST_F(ScreenFit, EveryRegisteredWindowFits)
{
    registerEveryWindow();
    const QStringList names = Forms::registeredNames();
    ASSERT_GT(names.size(), 40);
    // the report windows, shown by the report component
    QStringList reportWindows;
    ui->onModal = [&](QWidget* w) {
        SCOPED_TRACE(w->metaObject()->className());
        reportWindows << w->metaObject()->className();
        expectFits(w);
        const QString shots = qEnvironmentVariable("JXC_SHOTS");
        if (!shots.isEmpty()) {
            EXPECT_TRUE(w->grab().save(shots + "/screen_" + QString(w->metaObject()->className()).mid(8).toLower() + ".png"));
        }
        return 0;
    };
    report::Report r;
    // a report with something to print (an empty one is told, not previewed)
    report::Template t;
    report::ReportObject title;
    title.text = QStringLiteral("标题");
    t.bands = {report::Band{report::band::ReportTitle, {}, 10, {}, 1, true, false, {title}}};
    r.setTemplate(t);
    r.showPreview();
    r.design();
    EXPECT_EQ(reportWindows, (QStringList{"report::PreviewWindow", "report::DesignerWindow"}));
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        QWidget* w = Forms::byClassName(n);
        ASSERT_NE(w, nullptr);
        expectFits(w);
    }
}

TEST_F(ScreenFit, MainWindowKeepsItsSizeFromPanelToPanel)
{
    fake({"TF_Cgjh", "TF_Cgth", "TF_Spxs", "TF_Kccx", "TF_Spxxgl", "TF_Ghsgl", "TF_Khgl", "TF_Ckgl", "TF_User"});
    form->FormActivate();
    // maximised on a 1366×768 screen with a taskbar
    form->showNormal();
    form->setGeometry(QRect(QPoint(0, 0), QSize(1366, 768 - 40)));
    QApplication::processEvents();
    const QSize maximised = form->size();
    for (QToolButton* menu : {form->menu6_btn, form->menu1_btn, form->menu4_btn, form->menu2_btn, form->menu6_btn,
                              form->menu3_btn, form->menu5_btn, form->menu1_btn}) {
        SCOPED_TRACE(menu->text().toStdString());
        QTest::mouseClick(menu, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(menu->isChecked());
        EXPECT_EQ(form->size(), maximised);
        EXPECT_LE(form->minimumSizeHint().height(), 768 - 40);
        EXPECT_LE(form->minimumSizeHint().width(), 1366);
    }
    // the statistics panel with mobile payments shows its other buttons
    sysParams.cs_wxzf = "1";
    QTest::mouseClick(form->menu4_btn, Qt::LeftButton);
    QTest::mouseClick(form->menu6_btn, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(form->size(), maximised);
    const QString shots = qEnvironmentVariable("JXC_SHOTS");
    if (!shots.isEmpty()) {
        EXPECT_TRUE(form->grab().save(shots + "/screen_mainform_after_panels.png"));
    }
}

}  // namespace
