/*
 * Exercises the warehouse, handler chooser, department and employee windows against a test
 * database and checks the rows they leave behind. Tests seed rows with SQL, activate a window,
 * fill its widgets, call its handler and then compare tables or the last message shown. Windows
 * and callers share global state: the F_DataModule queries supply the current row, while editMode,
 * openFrom, curAdminSn and curRoleSn steer behaviour. That state must therefore be set before
 * FormActivate or the call that reads it. The commission test instead goes through real keys and
 * the modal hook.
 */
#include "coreui/combos.h"
#include "coreui/statframe.h"
#include "masterdata/ckgl.h"
#include "masterdata/dept.h"
#include "masterdata/user.h"
#include "masterdata/user2.h"
#include "masterdata/user_search.h"
#include "coreui/formats.h"
#include "platform/ui/datagrid.h"
#include "support/bookimage.h"
#include "support/clerkkeys.h"
#include "support/typing.h"

#include <QApplication>
#include "party_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using WarehouseWindows = PartyFixture;

// Both operators have role 100002, so the differing results at the end can only come from the
// operator codes stored with the warehouse, not from the role.
TEST_F(WarehouseWindows, BoundWarehouseIsOfferedOnlyToItsOperator)
{
    execSql("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) values ('100002','小王','100002','')");
    execSql("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) values ('100003','小张','100002','')");
    auto* d = Forms::get<TF_Ckgl_Add>();
    d->FormActivate();
    d->tname->setText("二号库");
    d->cbDefault->setChecked(true);
    d->btnSaveClick();   // no operator: refused before any flag changes
    EXPECT_EQ(ui->lastText(), QStringLiteral("必须选择操作员！"));
    EXPECT_EQ(scalar("select ck_default from jxc_ckxx where ck_sn='100001'"), "True");
    d->checkOperator("小王", true);
    d->btnSaveClick();
    // Operator codes are stored as a list with a comma after each entry, the last one included, so
    // one operator gives "100002,".
    EXPECT_EQ(scalar("select ck_asn from jxc_ckxx where ck_name='二号库'"), "100002,");
    EXPECT_EQ(scalar("select ck_default from jxc_ckxx where ck_sn='100001'"), "False");

    sysParams.cs_cgyh = "1";
    QComboBox combo;
    // The same combo is filled twice, the permitted operator first. The second pass thus also
    // proves that filling removes old items: a leftover 二号库 would still be found for 100003.
    for (const QString& op : {QStringLiteral("100002"), QStringLiteral("100003")}) {
        curAdminSn = op;
        curRoleSn = "100002";
        fillOperatorWarehouses(&combo, false);
        EXPECT_EQ(combo.findText("二号库") >= 0, op == "100002") << op.toStdString();
    }
}

TEST_F(WarehouseWindows, ModifyKeepsOperatorsByMembershipAndRenamesByCode)
{
    execSql("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) values ('100002','小王','100002','')");
    // Stored out of tree order: an ordered pass would drop "admin".
    execSql("update jxc_ckxx set ck_aname='小王,admin,',ck_asn='100002,100001,' where ck_sn='100001'");
    // Two ledger rows carry the same warehouse name under different codes. Renaming by name would
    // change both; only the row with code 100001 may follow.
    execSql("insert into jxc_goodslist (gl_flag,ck_sn,ck_name) values ('cj','100001','主仓库')");
    execSql("insert into jxc_goodslist (gl_flag,ck_sn,ck_name) values ('cj','100009','主仓库')");
    auto* list = Forms::get<TF_Ckgl>();
    list->FormActivate();
    auto* d = Forms::get<TF_Ckgl_Modi>();
    d->FormActivate();
    d->tname->setText("总仓");
    d->btnSaveClick();
    // The trailing comma would yield an empty third part, hence SkipEmptyParts. Only the number of
    // codes is compared, so the save may write them in another order than it read them.
    const QStringList codes = scalar("select ck_asn from jxc_ckxx where ck_sn='100001'").split(',', Qt::SkipEmptyParts);
    EXPECT_EQ(codes.size(), 2);
    EXPECT_EQ(scalar("select ck_name from jxc_goodslist where ck_sn='100001'"), "总仓");
    EXPECT_EQ(scalar("select ck_name from jxc_goodslist where ck_sn='100009'"), "主仓库");
}

// A document window of the sales kind, as the chooser finds it by class name.
class TF_Spxs : public QWidget {
public:
    // The combo gets an object name besides the pointer, so code that knows the window only as a
    // QWidget can look it up. The window owns it as its parent.
    TF_Spxs()
    {
        comUser = new QComboBox(this);
        comUser->setObjectName("comUser");
    }
    QComboBox* comUser;
};

using HandlerChooser = PartyFixture;

TEST_F(HandlerChooser, RefillsTheCallersComboWithItsKindOfEmployees)
{
    // The class has no Q_OBJECT macro, so its meta-object would report QWidget. The string
    // registered here is what ties the type to its name, and the lookup below needs a static_cast
    // for the same reason.
    Forms::registerClass<TF_Spxs>("TF_Spxs");
    execSql("insert into jxc_user (u_sn,u_name,u_cg,u_xs,u_kc,u_jy) values ('100002','销售甲',0,1,0,0)");
    execSql("insert into jxc_user (u_sn,u_name,u_cg,u_xs,u_kc,u_jy) values ('100003','仓管乙',0,0,1,0)");
    // This employee has the sales flag set too, so u_jy = -1 is the only thing that can keep him
    // out of both the chooser and the combo.
    execSql("insert into jxc_user (u_sn,u_name,u_cg,u_xs,u_kc,u_jy) values ('100004','停用丙',1,1,1,-1)");
    auto* caller = static_cast<TF_Spxs*>(Forms::byClassName("TF_Spxs"));
    auto* w = Forms::get<TF_User2>();
    // The chooser lists both active employees, but the caller's combo takes only the sales one.
    // Picking 仓管乙 therefore finds no matching item, and the combo must end with an empty text
    // instead of keeping 销售甲 from the first pass.
    for (const auto& [pick, selected] : {std::pair{QStringLiteral("销售甲"), true}, std::pair{QStringLiteral("仓管乙"), false}}) {
        // openFrom names the kind of caller and has to stay set from activation until OK has been
        // handled.
        openFrom = "xs";
        w->FormActivate();
        EXPECT_FALSE(F_DataModule->Q_User.locate("u_name", "停用丙"));
        ASSERT_TRUE(F_DataModule->Q_User.locate("u_name", pick));
        w->btnOKClick();
        openFrom.clear();
        EXPECT_EQ(caller->comUser->findText("仓管乙"), -1);
        EXPECT_EQ(caller->comUser->findText("停用丙"), -1);
        EXPECT_EQ(caller->comUser->currentText(), selected ? pick : QString());
    }
    // The add and modify buttons follow the employees right (qtcz 16).
    execSql("insert into jxc_role (r_sn,r_name,qtcz) values ('100002','营业员','000100000000000000')");
    // The two role strings differ in where their single 1 stands: fourth digit here, sixteenth in
    // the update below. Since curRoleSn does not change in between, the second activation must
    // read the right from the table again.
    curRoleSn = "100002";
    w->FormActivate();
    EXPECT_TRUE(w->btnAdd->isHidden());
    execSql("update jxc_role set qtcz='000000000000000100' where r_sn='100002'");
    w->FormActivate();
    EXPECT_FALSE(w->btnAdd->isHidden());
}

using DepartmentWindows = PartyFixture;

// Department 100002 exists before the test adds anything. Its code also appears in a "cj" ledger
// row, where the same ghs_sn does not refer to the department, so a rename has to check gl_flag as
// well as the code.
TEST_F(DepartmentWindows, RenameFollowsTheDepartmentsOwnRowsAndUseBlocksDelete)
{
    execSql("insert into jxc_goodslist (gl_flag,ghs_sn,ghs_name) values ('ly','100002','生产部')");
    execSql("insert into jxc_goodslist (gl_flag,ghs_sn,ghs_name) values ('cj','100002','生产部')");
    execSql("insert into jxc_bmlyd (gl_djh,de_sn) values ('LY2603150001','100002')");
    auto* w = Forms::get<TF_Dept>();
    w->FormActivate();
    ASSERT_TRUE(F_DataModule->Q_Dept.locate("de_sn", "100002"));
    // The dialog is told to modify rather than add through this global, which must be set before
    // its activation; the row to modify is the one located above.
    editMode = "modi";
    auto* d = Forms::get<TF_Dept_Sele>();
    d->FormActivate();
    d->tname->setText("二车间");
    d->btnSaveClick();
    editMode.clear();
    EXPECT_EQ(scalar("select ghs_name from jxc_goodslist where gl_flag='ly'"), "二车间");
    EXPECT_EQ(scalar("select ghs_name from jxc_goodslist where gl_flag='cj'"), "生产部");
    // Locating again avoids relying on the current row surviving the save, because the delete acts
    // on whichever row is current.
    ASSERT_TRUE(F_DataModule->Q_Dept.locate("de_sn", "100002"));
    w->btnDelClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("该部门已经在使用，不能删除！"));
}

using EmployeeWindows = PartyFixture;

// After the refusal only the name is changed and the same dialog is confirmed again, so a refused
// save must leave it usable. The last two checks cover defaults, as neither field was touched.
TEST_F(EmployeeWindows, EmployeeNamesAreUnique)
{
    auto* list = Forms::get<TF_User>();
    list->FormActivate();
    auto* d = Forms::get<TF_User_Add>();
    d->FormActivate();
    d->tname->setText("默认员工");
    d->btnOKClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("员工姓名不能重复！"));
    d->tname->setText("新员工");
    d->btnOKClick();
    EXPECT_EQ(scalar("select u_cg from jxc_user where u_name='新员工'"), "True");
    EXPECT_EQ(scalar("select ck_name from jxc_user where u_name='新员工'"), "所有仓库");
}

// The commission box reads what is typed as every number box does, with
// the "%" it shows allowed after the number: a text that is no number, a
// percentage below zero or beyond the box's five digits is refused with
// its reason, kept and selected, and nothing is written.
TEST_F(EmployeeWindows, CommissionIsReadAsTypedOrRefusedWithItsReason)
{
    struct Case {
        const char* dialog;   // "add" or "modify" (of the employee 王五, commission 3)
        const char* typed;
        const char* confirm;  // "F5" or "click"
        QString refusal;      // empty: saved
        const char* saved;    // the commission stored
    };
    // 99999 and 100000 stand on either side of the limit. 1e20 is over it as well but must get the
    // storage range message, so that check comes first. Full-width digits count as digits, and an
    // empty box is saved as 0.
    const Case cases[] = {
        {"add", "12x", "F5", "“12x”不是有效的数字！", nullptr},
        {"add", "-5", "click", "提成比例不能为负数！", nullptr},
        {"modify", "-0.5", "F5", "提成比例不能为负数！", nullptr},
        {"add", "100000", "F5", "“100000”不能大于99999！", nullptr},
        {"add", "1e20", "F5", "“1e20”超出了帐套能保存的数值范围！", nullptr},
        {"modify", "5%", "F5", QString(), "5"},
        {"add", "７.５", "click", QString(), "7.5"},
        {"add", "99999", "F5", QString(), "99999"},
        {"add", "", "F5", QString(), "0"},
    };
    execSql("insert into jxc_user (u_sn,u_name,u_jm,u_tc,u_jy) values ('100002','王五','WW',3,0)");
    auto* list = Forms::get<TF_User>();
    list->FormActivate();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.typed + " " + c.confirm);
        const bool modify = QLatin1String(c.dialog) == QLatin1String("modify");
        // Each add case needs a fresh name, because a repeated one would be refused as a duplicate
        // before the commission had been proved.
        const QString name = modify ? QStringLiteral("王五") : QStringLiteral("员工%1").arg(++n);
        ASSERT_TRUE(!modify || list->cxGrid1->dataset()->locate("u_name", name));
        ui->clear();
        const QString before = bookImage();
        bool seen = false;
        // The hook runs while the button click below is still in progress and its return value
        // stands for the dialog's result. It must be installed before that click.
        ui->onModal = [&](QWidget* m) {
            auto* d = qobject_cast<EmployeeEdit*>(m);
            if (!d)
                return 0;
            seen = true;
            clerk::showActive(d);
            if (!modify)
                typeText(d->tname, name);
            // Focus arriving by Tab selects the existing text of a Qt line edit, so typing
            // replaces it and a single Delete empties it.
            d->ttc->setFocus(Qt::TabFocusReason);
            if (*c.typed)
                typeText(d->ttc, QString::fromUtf8(c.typed));
            else
                clerk::press(Qt::Key_Delete);
            // the whole text is in the box: nothing filtered, nothing cut
            EXPECT_EQ(d->ttc->text(), QString::fromUtf8(c.typed));
            clerk::confirm(d->btnOK, QLatin1String(c.confirm) == QLatin1String("click"));
            if (!c.refusal.isEmpty()) {
                clerk::expectKeptToMend(*ui, d, d->ttc, QString::fromUtf8(c.typed), c.refusal);
                clerk::shot(d, QStringLiteral("employee_commission_refused_%1").arg(&c - cases));
                // A refused dialog is still open, so it is closed by rejecting it before the
                // result is returned.
                d->reject();
            } else {
                EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join(",").toStdString();
                EXPECT_FALSE(d->isVisible());
            }
            return d->result();
        };
        if (modify)
            list->btnModiClick();
        else
            list->btnAddClick();
        // Without this check a dialog that never opened would skip the expectations inside the
        // hook unnoticed.
        EXPECT_TRUE(seen);
        // The hook holds references to locals of this loop pass and must not outlive them.
        ui->onModal = nullptr;
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(bookImage(), before);
            continue;
        }
        EXPECT_EQ(scalar(QStringLiteral("select u_tc from jxc_user where u_name='%1'").arg(name)), c.saved);
    }
}

TEST_F(EmployeeWindows, SearchDialogFiltersTheListAndEmptyShowsAll)
{
    execSql("insert into jxc_user (u_sn,u_name,u_jm,u_duty,u_tele) values ('100002','张三','ZS','采购员','8801')");
    execSql("insert into jxc_user (u_sn,u_name,u_jm,u_duty,u_tele) values ('100003','李四','LS','销售员','8802')");
    auto* list = Forms::get<TF_User>();
    list->FormActivate();
    const int all = list->cxGrid1->dataset()->recordCount();
    // Two seeded employees plus 默认员工, who is there from the start.
    ASSERT_EQ(all, 3);
    auto* d = Forms::get<TF_User_Search>();
    struct Case { QString name, duty, tele; QStringList shown; };
    // "zs" finds 张三 through the code ZS, so the name field also searches u_jm and ignores case.
    // "销售" and "880" are only parts of the stored values, so duty and telephone match on
    // fragments.
    for (const Case& c : {Case{"zs", "", "", {"张三"}}, Case{"", "销售", "", {"李四"}},
                          Case{"", "", "880", {"张三", "李四"}}, Case{"", "", "", {"默认员工", "张三", "李四"}}}) {
        d->FormActivate();
        d->tname->setText(c.name);
        d->tduty->setText(c.duty);
        d->ttele->setText(c.tele);
        d->searchData();
        QStringList shown;
        for (int r = 0; r < list->cxGrid1->dataset()->recordCount(); ++r)
            shown << list->cxGrid1->cellText(r, "u_name");
        EXPECT_EQ(shown, c.shown) << c.name.toStdString() << c.duty.toStdString() << c.tele.toStdString();
    }
    // The next activation starts with empty fields.
    d->tname->setText("x");
    d->FormActivate();
    EXPECT_TRUE(d->tname->text().isEmpty());
}

TEST_F(WarehouseWindows, Screenshots)
{
    if (shots().isEmpty())
        GTEST_SKIP() << "JXC_SHOTS not set";
    execSql("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) values ('100002','小王','100002','')");
    execSql("insert into jxc_ckxx (ck_sn,ck_name,ck_fzr,ck_aname,ck_asn,ck_tele,ck_address,ck_note,ck_jm,ck_default,"
            "ck_pos) values ('100002','二号库','李库管','小王,','100002,','0571-8800','城东路8号','冷藏','EHK',0,0)");
    auto* list = Forms::get<TF_Ckgl>();
    list->FormActivate();
    list->resize(1000, 420);
    list->show();
    QApplication::processEvents();
    EXPECT_TRUE(list->grab().save(shots() + "/ckgl_list.png"));
    // The modify dialog shows the query's current row, so the new warehouse is made current first.
    ASSERT_TRUE(F_DataModule->Q_Ckxx.locate("ck_sn", "100002"));
    auto* d = Forms::get<TF_Ckgl_Modi>();
    d->FormActivate();
    d->show();
    QApplication::processEvents();
    EXPECT_TRUE(d->grab().save(shots() + "/ckgl_modi.png"));
    d->hide();
    list->hide();
}

}  // namespace
