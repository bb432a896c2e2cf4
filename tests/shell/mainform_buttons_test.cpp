#include "core/loginstate.h"
#include "core/oplog.h"
#include "mainform_fixture.h"
#include "platform/ui/forms.h"

#include <QLabel>
#include <QToolButton>

namespace {

using MainFormButtons = MainFormFixture;

// 32 places, more than the highest right number in the tables below (17), so only() can set any of
// them by index.
const QString zeros(32, QLatin1Char('0'));

// A rights text with only right n on.
QString only(int n)
{
    // The copy leaves zeros itself unchanged. Rights count from 1 and string positions from 0, so
    // n must lie in 1..32: only(3) gives "001" followed by 29 zeros.
    QString t = zeros;
    t[n - 1] = QLatin1Char('1');
    return t;
}

TEST_F(MainFormButtons, PanelButtonsShowOnePanelWithItsRightBar)
{
    // The handlers are called directly through member pointers, so this test needs no registered
    // windows and no role.
    struct Case {
        void (TF_MainForm::*click)();
        int panel;
        // One character per button in the order of the right[] array below, '1' meaning shown.
        // "101111000" for panel 2 hides Right2, Right7, Right8 and RightA and shows the other
        // five.
        const char* rightBar;   // Right1..Right8, RightA
    } cases[] = {
        {&TF_MainForm::menu1_btnClick, 1, "110111000"}, {&TF_MainForm::menu2_btnClick, 2, "101111000"},
        {&TF_MainForm::menu3_btnClick, 3, "110111000"}, {&TF_MainForm::menu4_btnClick, 4, "110111000"},
        {&TF_MainForm::menu5_btnClick, 5, "110111000"}, {&TF_MainForm::menu6_btnClick, 6, "000001111"},
    };
    // The order matters: check() takes index i as panel i + 1.
    const QWidget* panels[] = {form->RzPanel_Menu1, form->RzPanel_Menu2, form->RzPanel_Menu3,
                               form->RzPanel_Menu4, form->RzPanel_Menu5, form->RzPanel_Menu6};
    // Same order as the rightBar characters, with RightA last at index 8.
    const QToolButton* right[] = {form->btn_Menu1_Right1, form->btn_Menu1_Right2, form->btn_Menu1_Right3,
                                  form->btn_Menu1_Right4, form->btn_Menu1_Right5, form->btn_Menu1_Right6,
                                  form->btn_Menu1_Right7, form->btn_Menu1_Right8, form->btn_Menu1_RightA};
    auto check = [&](int panel, const char* bar) {
        // isVisibleTo(form) tells whether the widget would be visible if the form were, so the
        // result does not depend on the form being on screen. Going through all six panels also
        // catches a previous panel left showing.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(panels[i]->isVisibleTo(form), i + 1 == panel) << "panel " << panel << " shows " << i + 1;
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(right[i]->isVisibleTo(form), bar[i] == '1') << "panel " << panel << " right " << i + 1;
    };
    check(1, "110111000");   // as the window opens
    for (const Case& c : cases) {
        (form->*c.click)();
        // The clicks share one form, so each case also proves that the bar of the case before was
        // undone: going from panel 5 to 6 must hide Right1, Right2, Right4 and Right5 and show
        // Right7, Right8 and RightA.
        check(c.panel, c.rightBar);
    }
}

TEST_F(MainFormButtons, StatisticsPanelLayoutFollowsMobilePaymentSetting)
{
    // The same form takes the values one after another, so the layout has to switch back when the
    // setting goes from "True" to "0". The setting is changed before the click because the panel's
    // click handler is what applies it.
    for (const char* value : {"1", "True", "0", "False", ""}) {
        sysParams.cs_wxzf = QString::fromLatin1(value);
        form->menu4_btnClick();
        // The expectation comes from isTrue(), so the test ties the layout to that function's
        // answer and does not itself fix which texts count as true.
        const bool on = isTrue(sysParams.cs_wxzf);
        EXPECT_EQ(form->img_Menu4_Center2->isVisibleTo(form), on) << value;
        EXPECT_EQ(form->img_Menu4_Center->isVisibleTo(form), !on) << value;
        // Shown with the setting on. The three buttons ending in _1 take the place of those in the
        // next loop, while Btn8 has no counterpart there and simply disappears when the setting is
        // off.
        for (QToolButton* b : {form->btn_Menu4_Btn1_1, form->btn_Menu4_Btn2_1, form->btn_Menu4_Btn5_1, form->btn_Menu4_Btn8})
            EXPECT_EQ(b->isVisibleTo(form), on) << value << b->objectName().toStdString();
        for (QToolButton* b : {form->btn_Menu4_Btn1, form->btn_Menu4_Btn2, form->btn_Menu4_Btn5})
            EXPECT_EQ(b->isVisibleTo(form), !on) << value << b->objectName().toStdString();
    }
}

TEST_F(MainFormButtons, ButtonIsEnabledExactlyWhenItsWindowIsRegistered)
{
    fake({"TF_Cgjh"});
    form->updateButtonStates();
    // A fixed expectation beside the computed ones in the loop: it would still fail if
    // windowClassOf() wrongly gave an empty class for this button.
    EXPECT_TRUE(form->btn_Menu1_Btn1->isEnabled());
    int workButtons = 0;
    for (QToolButton* b : form->findChildren<QToolButton*>()) {
        const QString name = b->objectName();
        const QString cls = form->windowClassOf(b);
        // Compared with isRegistered() and not with a fixed list, because factories outlive a test
        // and which classes are registered depends on the tests run before. A button without a
        // window class must stay enabled.
        EXPECT_EQ(b->isEnabled(), cls.isEmpty() || Forms::isRegistered(cls)) << name.toStdString();
        EXPECT_FALSE(b->toolTip().isEmpty()) << name.toStdString();
        EXPECT_FALSE(b->icon().isNull()) << name.toStdString();
        if (name.startsWith("btn_Menu") || name.startsWith("img_Menu")) {
            ++workButtons;
            EXPECT_TRUE(cls.startsWith("TF_")) << name.toStdString();
        }
    }
    // Guards against an empty pass: if findChildren() returned few or no buttons, the loop above
    // would succeed without having checked much.
    EXPECT_GT(workButtons, 50);
}

// Every work button: the rights that open its window, any one sufficing,
// and the refusal without them.
TEST_F(MainFormButtons, EachButtonChecksItsRightsAndOpensItsWindow)
{
    struct Case {
        // A pointer to the member and not to the button, to be resolved against this test's form
        // when the row is used.
        QToolButton* TF_MainForm::*button;
        const char* module;
        // Positions, counted from 1, in the rights text of module. Each is tried alone: {1, 2, 12}
        // means three clicks, and each must open the window.
        std::vector<int> rights;
        const char* window;
        // The end of the refusal message; the common beginning is added where the message is
        // compared.
        const char* refusal;
    } cases[] = {
        {&TF_MainForm::btn_Menu1_Btn1, "cggl", {1, 2, 12}, "TF_Cgjh", "采购入库！"},
        {&TF_MainForm::btn_Menu1_Btn2, "cggl", {3, 4, 13}, "TF_Cgth", "采购退货！"},
        {&TF_MainForm::btn_Menu1_Btn3, "cggl", {9}, "TF_Rktj", "入库统计！"},
        {&TF_MainForm::btn_Menu1_Btn4, "cggl", {7, 8, 15}, "TF_Sctk", "次品返工！"},
        {&TF_MainForm::btn_Menu1_Btn5, "cggl", {5, 6, 14}, "TF_Scrk", "生产入库！"},
        {&TF_MainForm::btn_Menu1_Btn6, "cggl", {10}, "TF_Rkthtj", "退货统计！"},
        {&TF_MainForm::img_Menu1_Cangku, "cggl", {11}, "TF_Kccx", "商品库存查询！"},
        {&TF_MainForm::btn_Menu2_Btn1, "xsgl", {1, 2, 12}, "TF_Spxs", "商品销售！"},
        {&TF_MainForm::btn_Menu2_Btn2, "xsgl", {7, 8, 15}, "TF_Bmth", "部门退回！"},
        {&TF_MainForm::btn_Menu2_Btn4, "xsgl", {3, 4, 13}, "TF_Xsth", "顾客退货！"},
        {&TF_MainForm::btn_Menu2_Btn5, "xsgl", {5, 6, 14}, "TF_Bmly", "部门领用！"},
        {&TF_MainForm::btn_Menu2_Btn6, "xsgl", {9}, "TF_Cktj", "出库统计！"},
        {&TF_MainForm::btn_Menu2_Btn7, "xsgl", {10}, "TF_Cktktj", "退库统计！"},
        {&TF_MainForm::img_Menu2_Cangku, "xsgl", {11}, "TF_Kccx", "商品库存查询！"},
        {&TF_MainForm::btn_Menu3_Btn1, "kcgl", {5, 6, 9}, "TF_Kcdb", "库存调拨！"},
        {&TF_MainForm::btn_Menu3_Btn3, "kcgl", {7, 8, 11}, "TF_Bsby", "报损报溢！"},
        {&TF_MainForm::btn_Menu3_Btn4, "kcgl", {1, 2, 10}, "TF_Kcpd", "库存盘点录入！"},
        {&TF_MainForm::btn_Menu3_Btn6, "kcgl", {4}, "TF_Kcbj", "库存报警！"},
        {&TF_MainForm::img_Menu3_Cangku, "kcgl", {3}, "TF_Kccx", "商品库存查询！"},
        {&TF_MainForm::btn_Menu4_Btn1, "tjgl", {1}, "TF_Jxcmx", "进销存明细表！"},
        {&TF_MainForm::btn_Menu4_Btn1_1, "tjgl", {1}, "TF_Jxcmx", "进销存明细表！"},
        {&TF_MainForm::btn_Menu4_Btn2, "tjgl", {2}, "TF_Jxchz", "进销存汇总表！"},
        {&TF_MainForm::btn_Menu4_Btn2_1, "tjgl", {2}, "TF_Jxchz", "进销存汇总表！"},
        {&TF_MainForm::btn_Menu4_Btn3, "tjgl", {3}, "TF_Shdzd", "收货对帐单！"},
        {&TF_MainForm::btn_Menu4_Btn4, "tjgl", {4}, "TF_Fhdzd", "发货对帐单！"},
        {&TF_MainForm::btn_Menu4_Btn5, "tjgl", {5}, "TF_Fhcb", "发货成本统计！"},
        {&TF_MainForm::btn_Menu4_Btn5_1, "tjgl", {5}, "TF_Fhcb", "发货成本统计！"},
        {&TF_MainForm::btn_Menu4_Btn6, "tjgl", {6}, "TF_Xsmltj", "销售毛利统计！"},
        {&TF_MainForm::btn_Menu4_Btn7, "tjgl", {8}, "TF_Ywyxstj", "业务员销售统计！"},
        {&TF_MainForm::btn_Menu4_Btn8, "tjgl", {9}, "TF_Wxcx", "微信支付宝查询！"},
        {&TF_MainForm::img_Menu4_Cangku, "tjgl", {7}, "TF_Kccx", "商品库存查询！"},
        {&TF_MainForm::btn_Menu8_Btn1, "wlzk", {1}, "TF_Yskdj", "应收登记！"},
        {&TF_MainForm::btn_Menu8_Btn2, "wlzk", {2}, "TF_Ysksk", "收款登记！"},
        {&TF_MainForm::btn_Menu8_Btn3, "wlzk", {3}, "TF_Yskgl", "应收帐表！"},
        {&TF_MainForm::btn_Menu8_Btn4, "wlzk", {4}, "TF_Yfkdj", "应付登记！"},
        {&TF_MainForm::btn_Menu8_Btn5, "wlzk", {5}, "TF_Yfkfk", "付款登记！"},
        {&TF_MainForm::btn_Menu8_Btn6, "wlzk", {6}, "TF_Yfkgl", "应付帐表！"},
        {&TF_MainForm::img_Menu8_Cangku, "wlzk", {11}, "TF_Kccx", "商品库存查询！"},
        {&TF_MainForm::btn_Menu6_Btn1, "qtcz", {1}, "TF_Spxxgl", "商品信息管理！"},
        {&TF_MainForm::btn_Menu6_Btn2, "qtcz", {2}, "TF_Ghsgl", "供货商管理！"},
        {&TF_MainForm::btn_Menu6_Btn3, "qtcz", {3}, "TF_Khgl", "客户管理！"},
        {&TF_MainForm::btn_Menu6_Btn4, "qtcz", {4}, "TF_Dept", "部门管理！"},
        {&TF_MainForm::btn_Menu6_Btn5, "qtcz", {5}, "TF_Xtcs", "系统设置！"},
        {&TF_MainForm::btn_Menu6_Btn6, "qtcz", {6}, "TF_Admin", "操作员设置！"},
        {&TF_MainForm::btn_Menu6_Btn7, "qtcz", {7}, "TF_Role", "角色管理！"},
        {&TF_MainForm::btn_Menu6_Btn8, "qtcz", {15}, "TF_Ckgl", "仓库设置！"},
        {&TF_MainForm::btn_Menu6_Btn9, "qtcz", {16}, "TF_User", "员工设置！"},
        {&TF_MainForm::btn_Menu6_BtnB, "qtcz", {11}, "TF_Sjql", "数据清理！"},
        {&TF_MainForm::btn_Menu6_BtnC, "qtcz", {9}, "TF_Bbsj", "报表设计！"},
        {&TF_MainForm::btn_Menu6_Right4, "qtcz", {12}, "TF_Qcjz", "期初建账！"},
        {&TF_MainForm::btn_Menu1_Right1, "qtcz", {1}, "TF_Spxxgl", "商品信息管理！"},
        {&TF_MainForm::btn_Menu1_Right2, "qtcz", {2}, "TF_Ghsgl", "供货商管理！"},
        {&TF_MainForm::btn_Menu1_Right3, "qtcz", {3}, "TF_Khgl", "客户管理！"},
        {&TF_MainForm::btn_Menu1_Right4, "qtcz", {15}, "TF_Ckgl", "仓库设置！"},
        {&TF_MainForm::btn_Menu1_Right5, "qtcz", {16}, "TF_User", "员工设置！"},
        {&TF_MainForm::btn_Menu1_Right7, "qtcz", {8}, "TF_Ztgl", "帐套管理！"},
        {&TF_MainForm::btn_Menu1_Right8, "qtcz", {10}, "TF_Backup", "备份/恢复数据库！"},
        {&TF_MainForm::btn_Menu1_RightA, "qtcz", {17}, "TF_Nzjs", "数据结算！"},
        {&TF_MainForm::btn_Djcx, "tjgl", {9}, "TF_Djcx", "单据查询！"},
    };
    for (const Case& c : cases)
        fake({c.window});
    // Has to follow the registrations, otherwise the buttons would not be enabled for the clicks
    // below.
    form->updateButtonStates();
    // Must keep the parameter order of setRole(), as the texts built from it are passed on by
    // index.
    const QStringList modules = {"cggl", "xsgl", "kcgl", "tjgl", "wlzk", "qtcz"};
    // Stores a role with text for the module under test and zeros for the others, except that
    // stockRight gives kcgl right 3, which the stock buttons of other panels also need. For "cggl"
    // with only(11), cggl has right 11 and kcgl right 3. When the module is kcgl itself, text wins
    // and stockRight has no effect.
    auto roleWith = [&](const QString& module, const QString& text, bool stockRight) {
        QStringList t;
        for (const QString& m : modules)
            t << (m == module ? text : m == "kcgl" && stockRight ? only(3) : zeros);
        setRole(t[0], t[1], t[2], t[3], t[4], t[5]);
    };
    for (const Case& c : cases) {
        QToolButton* b = form->*c.button;
        const std::string what = b->objectName().toStdString();
        // Stops the test at once, since a click on a disabled button would do nothing and the
        // later failures would hide the cause.
        ASSERT_TRUE(b->isEnabled()) << what;
        for (int n : c.rights) {
            // The role changes between clicks without the form being told, so the handler has to
            // look the rights up at the time of the click.
            roleWith(c.module, only(n), true);
            shown.clear();
            ui->clear();
            b->click();
            // Compares the whole list, so a second window opened by the same click would fail too.
            EXPECT_EQ(shown, QStringList{c.window}) << what << " right " << n;
            EXPECT_TRUE(ui->messages.isEmpty()) << what << " right " << n;
        }
        // The stock right alone does not open the stock buttons of the
        // other panels, and no right opens nothing.
        roleWith(c.module, zeros, true);
        shown.clear();
        ui->clear();
        b->click();
        EXPECT_TRUE(shown.isEmpty()) << what;
        // Exactly one message is expected. The table holds the Chinese text as plain bytes, hence
        // fromUtf8().
        EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("您没有权限进行") + QString::fromUtf8(c.refusal)}) << what;
    }
}

TEST_F(MainFormButtons, PurchaseWithoutRightShowsTheRefusal)
{
    fake({"TF_Cgjh"});
    form->updateButtonStates();
    // Every other module is granted in full, which shows that a right in another module does not
    // stand in for one in cggl.
    setRole("000000000000000000", "111111111111111111", "1111111111111", "111111111", "11111111111",
            "111111111111111111");
    form->btn_Menu1_Btn1->click();
    EXPECT_TRUE(shown.isEmpty());
    // An assertion, because the lines below index the first message.
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].kind, "notice");
    EXPECT_EQ(ui->messages[0].title, "系统提示");
    EXPECT_EQ(ui->messages[0].text, "您没有权限进行采购入库！");

    setRole("000000000001", "", "", "", "", "");   // the un-approval right alone suffices
    // Removes the refusal of the first click. shown needs no clearing, as that click opened
    // nothing.
    ui->clear();
    form->btn_Menu1_Btn1->click();
    EXPECT_EQ(shown, QStringList{"TF_Cgjh"});
    EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(MainFormButtons, StockQueryFromAnotherPanelNeedsBothRights)
{
    fake({"TF_Kccx"});
    form->updateButtonStates();
    struct Case {
        const char* cggl;
        const char* kcgl;
        bool opens;
    } cases[] = {{"00000000001", "000", false}, {"00000000000", "001", false}, {"00000000001", "001", true}};
    for (const Case& c : cases) {
        setRole(c.cggl, "", c.kcgl, "", "", "");
        shown.clear();
        ui->clear();
        form->img_Menu1_Cangku->click();
        EXPECT_EQ(shown.size(), c.opens ? 1 : 0) << c.cggl << " " << c.kcgl;
        // Ties the refusal to the outcome: it must appear when the window stays shut and must be
        // absent when it opens.
        EXPECT_EQ(ui->saw("您没有权限进行商品库存查询！"), !c.opens) << c.cggl << " " << c.kcgl;
    }
}

TEST_F(MainFormButtons, WholeDocumentReturnHandOver)
{
    struct Case {
        QToolButton* TF_MainForm::*button;
        const char* window;
        const char* returnWindow;
    } cases[] = {{&TF_MainForm::btn_Menu1_Btn1, "TF_Cgjh", "TF_Cgth"},
                 {&TF_MainForm::btn_Menu2_Btn1, "TF_Spxs", "TF_Xsth"}};
    for (const Case& c : cases) {
        fake({c.window, c.returnWindow});
        form->updateButtonStates();
        QString freshSeen, docSeenByReturn;
        // Taken before both clicks, so the single activation expected at the end also proves that
        // the first click activated no return window.
        int returnActivations = fakeWindow(c.returnWindow)->activations;
        // Closed normally: no return window.
        onShow[c.window] = [&] { freshSeen = freshOpen; };
        // A leftover number must be dropped before the window is shown; otherwise it would still
        // be there at closing and the return window would follow.
        zdthDocNo = "stale";
        shown.clear();
        (form->*c.button)->click();
        EXPECT_EQ(freshSeen, "0") << c.window;
        EXPECT_EQ(shown, QStringList{c.window});
        EXPECT_TRUE(zdthDocNo.isEmpty());

        // The whole-document return button hands the number over.
        onShow[c.window] = [] { zdthDocNo = "DOC0001"; };
        // Records the number while the return window is on show: it must still be set at that
        // point and be cleared afterwards.
        onShow[c.returnWindow] = [&] { docSeenByReturn = zdthDocNo; };
        shown.clear();
        (form->*c.button)->click();
        // The outer parentheses keep the comma in the braces from splitting the macro's arguments.
        EXPECT_EQ(shown, (QStringList{c.window, c.returnWindow}));
        EXPECT_EQ(docSeenByReturn, "DOC0001");
        EXPECT_EQ(fakeWindow(c.returnWindow)->activations, returnActivations + 1);
        EXPECT_TRUE(zdthDocNo.isEmpty());
        EXPECT_TRUE(freshOpen.isEmpty());   // cleared by the activation afterwards
    }
}

TEST_F(MainFormButtons, WindowsOpenWithTheirOnShowRoutineAndReactivateTheMainWindow)
{
    fake({"TF_Xtcs"});
    form->updateButtonStates();
    const int before = fakeWindow("TF_Xtcs")->activations;
    // What the window changes shows in the main window once it closes.
    onShow["TF_Xtcs"] = [] { execSql("update jxc_company set c_jc='新简称'"); };
    form->btn_Menu6_Btn5->click();
    EXPECT_EQ(fakeWindow("TF_Xtcs")->activations, before + 1);
    EXPECT_TRUE(form->windowTitle().contains("[新简称]")) << form->windowTitle().toStdString();
    EXPECT_EQ(companyJc, "新简称");
}

TEST_F(MainFormButtons, ButtonsWithoutRightsAndShiftChange)
{
    fake({"TF_Bqjl", "TF_PwdModi", "TF_Rjbz", "TF_Skin"});
    form->updateButtonStates();
    setRole("", "", "", "", "", "");
    // btn_Menu1_Right6 is the one button of the right-hand bar not in the rights table above,
    // since it opens its window without any right.
    for (QToolButton* b : {form->btn_Bqjl, form->btn_ModiPwd, form->btn_Rjbz, form->btn_Menu1_Right6})
        b->click();
    EXPECT_EQ(shown, (QStringList{"TF_Bqjl", "TF_PwdModi", "TF_Rjbz", "TF_Skin"}));
    EXPECT_TRUE(ui->messages.isEmpty());

    form->btn_Help->click();
    ASSERT_EQ(ui->shellOpened.size(), 1);
    // Compares just the end of the path, so the folder in front may differ.
    EXPECT_TRUE(ui->shellOpened[0].endsWith("/readme2.htm"));

    // Shift change: the login window in mode "hb"; afterwards the panes
    // show whoever is logged in now.
    QString modeSeen;
    // TF_Login is not given to fake(), so the hook records the window under its own class name.
    // The step sets the globals in place of a user logging in, and notes editMode while the window
    // is on show because it must be empty again afterwards.
    onShow["TF_Login"] = [&] {
        modeSeen = editMode;
        curAdminName = "张三";
        loginDone = "1";
    };
    shown.clear();
    form->btn_Login->click();
    EXPECT_EQ(shown, QStringList{"TF_Login"});
    EXPECT_EQ(modeSeen, "hb");
    EXPECT_TRUE(editMode.isEmpty());
    EXPECT_EQ(form->RzStatusPane_Admin->text(), "操作员：张三");
    EXPECT_EQ(form->RzStatusPane_Rj->text(), "当前帐套:" + curZtName);
}

}  // namespace
