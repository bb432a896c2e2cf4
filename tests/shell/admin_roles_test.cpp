#include "admin_fixture.h"
#include "core/rights.h"
#include "coreui/combos.h"
#include "shell/admin.h"
#include "shell/admin_add.h"
#include "shell/admin_modi.h"
#include "shell/login.h"
#include "shell/mainform.h"
#include "shell/role.h"
#include "shell/role_add.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using AdminRoles = AdminFixture;

// Adds a role through the dialog with the rights of the named groups unticked.
void addRole(const QString& name, const QStringList& withoutGroups)
{
    TF_Role list;
    list.FormActivate();
    editMode = "add";
    auto* d = Forms::get<TF_Role_Add>();
    d->FormActivate();
    d->tname->setText(name);
    for (int i = 0; i < d->chkTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = d->chkTree->topLevelItem(i);
        if (withoutGroups.contains(top->text(0)))
            top->setCheckState(0, Qt::Unchecked);   // a group node clears all its rights
    }
    d->btnOKClick();
    editMode.clear();
}

TEST_F(AdminRoles, GroupAndSelectAllFollowTheRightsTickedBySpace)
{
    editMode = "add";
    auto* d = Forms::get<TF_Role_Add>();
    d->FormActivate();
    editMode.clear();
    d->show();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    QTreeWidget* tree = d->chkTree;
    QTreeWidgetItem* group = tree->topLevelItem(3);   // 统计报表
    ASSERT_TRUE(d->chkAll->isChecked());
    // Space on each right of the group in turn, as the clerk walks down it
    tree->setFocus();
    tree->setCurrentItem(group->child(0));
    for (int i = 0; i < group->childCount(); ++i) {
        QTest::keyClick(tree, Qt::Key_Space);
        EXPECT_EQ(group->child(i)->checkState(0), Qt::Unchecked);
        EXPECT_EQ(group->checkState(0), i + 1 < group->childCount() ? Qt::PartiallyChecked : Qt::Unchecked) << i;
        EXPECT_FALSE(d->chkAll->isChecked());
        QTest::keyClick(tree, Qt::Key_Down);
    }
    // Space on the group ticks all of its rights, and with them every right is ticked
    tree->setCurrentItem(group);
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(group->checkState(0), Qt::Checked);
    EXPECT_EQ(d->rightsStrings().value(3), QString(group->childCount(), '1'));
    EXPECT_TRUE(d->chkAll->isChecked());
    // unticking 全选 clears every group
    QTest::mouseClick(d->chkAll, Qt::LeftButton);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        EXPECT_EQ(tree->topLevelItem(i)->checkState(0), Qt::Unchecked);
    d->hide();
}

TEST_F(AdminRoles, NewRoleStringsFollowTheTreeAndNamesStayUnique)
{
    addRole("全部", {});
    EXPECT_EQ(scalar("select cggl&'|'&xsgl&'|'&kcgl&'|'&tjgl&'|'&wlzk&'|'&qtcz from jxc_role where r_name='全部'"),
              QString(18, '1') + "|" + QString(18, '1') + "|" + QString(13, '1') + "|" + QString(9, '1') + "|"
                  + QString(11, '1') + "|" + QString(18, '1'));
    EXPECT_EQ(scalar("select rcgl from jxc_role where r_name='全部'"), "");
    EXPECT_EQ(scalar("select r_sn from jxc_role where r_name='全部'"), "100002");

    ui->clear();
    addRole("全部", {});
    EXPECT_EQ(ui->lastText(), "角色名称已经存在，请重新输入！");

    // modify: the tree shows the stored string, a short string leaves the rest unticked
    execSql("update jxc_role set kcgl='101' where r_name='全部'");
    TF_Role list;
    list.FormActivate();
    ASSERT_TRUE(F_DataModule->Q_Role.locate("r_name", "全部"));
    list.btnModiClick();
    auto* d = Forms::get<TF_Role_Add>();
    editMode = "modi";
    d->FormActivate();
    EXPECT_EQ(d->rightsStrings().value(2), "1010000000000");
    d->btnOKClick();   // keeping its own name is accepted
    EXPECT_EQ(scalar("select kcgl from jxc_role where r_name='全部'"), "1010000000000");
    editMode.clear();

    // the built-in role cannot be modified, nor deleted while in use
    ASSERT_TRUE(F_DataModule->Q_Role.locate("r_sn", "100001"));
    ui->clear();
    list.btnModiClick();
    EXPECT_EQ(ui->lastText(), "系统管理员不能修改！");
    list.btnDelClick();
    EXPECT_EQ(ui->lastText(), "该角色已在使用，不能删除！");
}

TEST_F(AdminRoles, RoleWithoutPurchaseRightsIsRefusedThePurchaseWindowAfterShiftChange)
{
    addRole("店员", {"入库管理"});
    const QString role = scalar("select r_sn from jxc_role where r_name='店员'");
    ASSERT_FALSE(role.isEmpty());
    EXPECT_EQ(scalar("select cggl from jxc_role where r_sn='" + role + "'"), QString(18, '0'));

    // an operator in that role, added through the operators window
    TF_Admin admins;
    admins.FormActivate();
    auto* add = Forms::get<TF_Admin_Add>();
    add->FormActivate();
    add->tname->setText("小王");
    add->comRole->setCurrentIndex(add->comRole->findText("店员"));
    add->tpwd->setText("12'3");
    add->tpwd2->setText("12'3");
    add->btnOKClick();
    ASSERT_EQ(scalar("select r_sn from jxc_admin where a_name='小王'"), role);

    // shift change to him in the main window, then the purchase receipt button
    TF_MainForm::terminateApplication = [] {};
    TF_MainForm main;
    // the purchase window belongs to another subsystem: a stand-in makes its button live
    static QWidget standIn;
    Forms::registerFactory("TF_Cgjh", [] { return &standIn; });
    main.updateButtonStates();
    ui->onModal = [](QWidget* w) {
        if (auto* login = qobject_cast<TF_Login*>(w)) {
            login->FormActivate();
            login->comAdmin->setCurrentIndex(login->comAdmin->findText("小王"));
            login->tpwd->setText("12'3");
            login->btnOKClick();
        }
        return 0;
    };
    main.btn_LoginClick();
    EXPECT_EQ(curAdminName, "小王");
    EXPECT_EQ(curRoleSn, role);
    ui->clear();
    ui->modalShown.clear();
    ASSERT_TRUE(main.btn_Menu1_Btn1->isEnabled());
    main.btn_Menu1_Btn1->click();
    EXPECT_FALSE(ui->modalShown.contains("TF_Cgjh"));
    ASSERT_FALSE(ui->messages.isEmpty());
    EXPECT_TRUE(ui->lastText().startsWith("您没有权限进行")) << ui->lastText().toStdString();
    EXPECT_FALSE(hasRight("cggl", 12));
    TF_MainForm::terminateApplication = nullptr;
}

TEST_F(AdminRoles, OperatorsKeepNamesUniqueAndTheBuiltInOneProtected)
{
    TF_Admin list;
    list.FormActivate();
    auto* add = Forms::get<TF_Admin_Add>();
    add->FormActivate();
    add->tname->setText("admin");
    add->btnOKClick();
    EXPECT_EQ(ui->lastText(), "用户名称不能重复！");
    add->tname->setText("张三");
    add->tpwd->setText("1");
    add->btnOKClick();
    EXPECT_EQ(ui->lastText(), "两次密码输入不一致！");
    add->tpwd->clear();
    add->btnOKClick();
    EXPECT_EQ(scalar("select a_pwd from jxc_admin where a_name='张三'"), "");

    // emptied passwords keep the stored one; the built-in operator keeps role and can't be deleted
    execSql("update jxc_admin set a_pwd='secret' where a_name='张三'");
    list.FormActivate();
    ASSERT_TRUE(F_DataModule->Q_Admin.locate("a_name", "张三"));
    auto* modi = Forms::get<TF_Admin_Modi>();
    modi->FormActivate();
    modi->tpwd->clear();
    modi->tpwd2->clear();
    modi->chkJy->setChecked(true);
    modi->btnOKClick();
    EXPECT_EQ(scalar("select a_pwd&'|'&a_jyt from jxc_admin where a_name='张三'"), "secret|1");

    ASSERT_TRUE(F_DataModule->Q_Admin.locate("a_sn", "100001"));
    modi->FormActivate();
    EXPECT_FALSE(modi->comRole->isEnabled());
    list.btnDelClick();
    EXPECT_EQ(ui->lastText(), "内置系统管理员不能删除！");

    // copy and paste make a new operator named after the copy
    ASSERT_TRUE(F_DataModule->Q_Admin.locate("a_name", "张三"));
    list.btnCopyClick();
    list.btnPasteClick();
    EXPECT_EQ(scalar("select a_name from jxc_admin where a_sn='100003'"), "复制 张三100003");
}

}  // namespace
