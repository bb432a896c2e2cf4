/*
 * Drives the windows that maintain regions, supplier types and customer types, and the add and
 * modify dialogs that receive a type from them. The tests reach windows through Forms::get, so a
 * dialog fetched here is the one a type window writes its choice to. Two pieces of shared state
 * steer them: the current row of the F_DataModule dataset, which a test locates before a modify or
 * delete, and openFrom, which names the dialog that gets the choice. Parties store the name of
 * their region or type, and much of what is checked follows from that: whether a delete is
 * refused, and whether a rename reaches the parties.
 */
#include "masterdata/ghsgl_add.h"
#include "masterdata/ghsgl_modi.h"
#include "masterdata/ghsgl_type.h"
#include "masterdata/khgl.h"
#include "masterdata/khgl_add.h"
#include "masterdata/khgl_modi.h"
#include "masterdata/khgl_type.h"
#include "masterdata/khgl_type_sele.h"
#include "masterdata/zone.h"
#include "party_support.h"
#include "platform/ui/datagrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class PartyTypes : public PartyFixture {
protected:
    // Goes through the edit panel rather than SQL, so the code, the short code and the single
    // default are the window's own work.
    void saveRegion(TF_Zone* w, const QString& name, bool isDefault)
    {
        w->btnAddClick();
        w->tname->setText(name);
        w->cbDefault->setChecked(isDefault);
        w->btnOKClick();
    }
};

TEST_F(PartyTypes, RegionsAcceptDuplicateNamesAndKeepOneDefault)
{
    auto* w = Forms::get<TF_Zone>();
    w->FormActivate();
    saveRegion(w, QStringLiteral("华东区"), true);
    EXPECT_FALSE(w->pEdit->isVisibleTo(w));
    saveRegion(w, QStringLiteral("华东区"), false);
    // The third save takes the default away from the first 华东区; the second, saved without the
    // flag, left it alone.
    saveRegion(w, QStringLiteral("西南区"), true);
    EXPECT_EQ(count("select count(*) from jxc_zone where z_name='华东区'"), 2);
    // The name may repeat but the code may not: two rows of one name, two codes.
    EXPECT_EQ(count("select count(distinct z_sn) from jxc_zone where z_name='华东区'"), 2);
    // The short code is the pinyin initials in capitals: xi nan qu gives XNQ.
    EXPECT_EQ(scalar("select z_jm from jxc_zone where z_name='西南区'"), QStringLiteral("XNQ"));
    EXPECT_EQ(count("select count(*) from jxc_zone where z_default<>0"), 1);
    EXPECT_EQ(scalar("select z_name from jxc_zone where z_default<>0"), QStringLiteral("西南区"));

    // Renaming through the panel keeps the code and writes the new short code.
    ASSERT_TRUE(F_DataModule->Q_Zone.locate("z_name", QStringLiteral("西南区")));
    // Kept before the rename, because afterwards the old name no longer finds the row.
    const QString code = F_DataModule->Q_Zone.fieldByName("z_sn").asString();
    w->btnModiClick();
    EXPECT_EQ(w->mode, QStringLiteral("Modi"));
    EXPECT_TRUE(w->cbDefault->isChecked());
    // Adding is locked while the panel is open and released once the save succeeds.
    EXPECT_FALSE(w->btnAdd->isEnabled());
    w->tname->setText(QStringLiteral("西北区"));
    w->btnOKClick();
    EXPECT_TRUE(w->btnAdd->isEnabled());
    EXPECT_EQ(scalar("select z_name from jxc_zone where z_sn='" + code + "'"), QStringLiteral("西北区"));
    EXPECT_EQ(scalar("select z_jm from jxc_zone where z_sn='" + code + "'"), QStringLiteral("XBQ"));

    // The search edit filters on code, name and short code.
    w->tkey->setText(QStringLiteral("xbq"));
    // Setting the text filters at once, with no button pressed, and lower case xbq finds the
    // stored XBQ.
    EXPECT_EQ(F_DataModule->Q_Zone.recordCount(), 1);
    w->tkey->clear();
    // Three regions were saved above, so six means the account starts with three.
    EXPECT_EQ(F_DataModule->Q_Zone.recordCount(), 6);

    w->btnAddClick();
    // Blanks alone count as no name. The panel stays open after the refusal so the entry can be
    // corrected.
    w->tname->setText("  ");
    w->btnOKClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("地区名称必须填写！"));
    EXPECT_TRUE(w->pEdit->isVisibleTo(w));
}

TEST_F(PartyTypes, RegionInUseByAnyPartyCannotBeDeleted)
{
    execSql("insert into jxc_zone (z_sn,z_name,z_jm,z_default) values ('100004','只有客户','ZYKH',0)");
    execSql("insert into jxc_zone (z_sn,z_name,z_jm,z_default) values ('100005','只有供货商','ZYGHS',0)");
    execSql("insert into jxc_zone (z_sn,z_name,z_jm,z_default) values ('100006','没人用','MRY',0)");
    // Parties refer to a region by its name. This update and the next put the customers in one
    // region and the suppliers in another, so each refusal has just one kind of party as its
    // cause.
    execSql("update jxc_khxx set z_name='只有客户'");
    execSql("update jxc_ghsxx set z_name='只有供货商'");
    struct Case { QString region; bool refused; };
    for (const Case& c : {Case{"只有客户", true}, Case{"只有供货商", true}, Case{"没人用", false}}) {
        SCOPED_TRACE(c.region.toStdString());
        ui->clear();
        auto* w = Forms::get<TF_Zone>();
        w->FormActivate();
        ASSERT_TRUE(F_DataModule->Q_Zone.locate("z_name", c.region));
        // Only the unused region gets as far as the question; a refused delete asks nothing, so no
        // answer is queued for it.
        if (!c.refused)
            ui->answers.enqueue(Ui::Yes);
        w->btnDelClick();
        EXPECT_EQ(count("select count(*) from jxc_zone where z_name='" + c.region + "'"), c.refused ? 1 : 0);
        ASSERT_FALSE(ui->messages.isEmpty());
        if (c.refused) {
            EXPECT_EQ(ui->lastText(), QStringLiteral("该地区供货商在使用，不能删除！"));
        } else {
            EXPECT_EQ(ui->messages.last().text, QStringLiteral("您确定要删除当前地区吗！"));
            EXPECT_EQ(ui->messages.last().title, QStringLiteral("系统提示"));
        }
    }
}

TEST_F(PartyTypes, SupplierTypeRenameLeavesSuppliersAndFreesTheType)
{
    execSql("update jxc_ghsxx set gt_name='A级供货商'");
    auto* w = Forms::get<TF_Ghsgl_Type>();
    w->FormActivate();
    db::Dataset& q = F_DataModule->Q_GhsType;
    ASSERT_TRUE(q.locate("gt_name", QStringLiteral("A级供货商")));
    // No answer is queued, since the refusal has to come before any question.
    w->btnDelClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("该类型供货商在使用，不能删除！"));

    // The refused delete leaves the dataset on the same row, so this renames the type that is in
    // use.
    w->btnModiClick();
    w->tname->setText(QStringLiteral("优质供货商"));
    w->cbDefault->setChecked(true);
    w->btnOKClick();
    EXPECT_EQ(scalar("select gt_name from jxc_ghstype where gt_sn='100001'"), QStringLiteral("优质供货商"));
    // The supplier keeps the old name. As the link is by name, no supplier matches the renamed
    // type any more, and the delete below gets as far as its question.
    EXPECT_EQ(scalar("select gt_name from jxc_ghsxx where ghs_sn='100001'"), QStringLiteral("A级供货商"));
    EXPECT_EQ(count("select count(*) from jxc_ghstype where gt_default<>0"), 1);

    ASSERT_TRUE(q.locate("gt_name", QStringLiteral("优质供货商")));
    ui->answers.enqueue(Ui::Yes);
    w->btnDelClick();
    EXPECT_EQ(ui->messages.last().text, QStringLiteral("您确定要删除当前类型吗！"));
    EXPECT_EQ(ui->messages.last().title, QStringLiteral("系统提示"));
    EXPECT_EQ(count("select count(*) from jxc_ghstype where gt_sn='100001'"), 0);

    w->btnAddClick();
    w->tname->setText(" ");
    w->btnOKClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("供货商类型名称必须填写！"));
    // Typed straight into the panel that the refusal left open, without a second btnAddClick.
    w->tname->setText(QStringLiteral("D级供货商"));
    w->btnOKClick();
    // The code 100001 became free with the delete above, but it is not given out again.
    EXPECT_EQ(scalar("select gt_sn from jxc_ghstype where gt_name='D级供货商'"), QStringLiteral("100004"));
}

TEST_F(PartyTypes, SupplierTypeWindowHandsItsCurrentTypeToTheOpeningDialog)
{
    // The empty name stands for a type window that no dialog opened; its choice must then go
    // nowhere.
    for (const QString& from : {QStringLiteral("ghsgl_add"), QStringLiteral("ghsgl_modi"), QString()}) {
        SCOPED_TRACE(from.toStdString());
        // The casts give both branches one type; pointers to two sibling classes have no common
        // type in a conditional expression.
        PartyEdit* d = from == QLatin1String("ghsgl_modi") ? static_cast<PartyEdit*>(Forms::get<TF_Ghsgl_Modi>())
                                                           : static_cast<PartyEdit*>(Forms::get<TF_Ghsgl_Add>());
        d->fillTypes();
        // Entry 0 is the blank one, so a type handed over later shows as a change.
        d->comType->setCurrentIndex(0);
        auto* w = Forms::get<TF_Ghsgl_Type>();
        w->FormActivate();
        // A type added in the window is offered at once.
        w->btnAddClick();
        w->tname->setText(QStringLiteral("新类型") + from);
        w->btnOKClick();
        // Read during btnExitClick, so it is set before the click and cleared after it, or it
        // would carry over into the next round.
        openFrom = from;
        w->btnExitClick();
        openFrom.clear();
        if (from.isEmpty()) {
            EXPECT_EQ(d->comType->currentIndex(), 0);
            continue;
        }
        EXPECT_EQ(d->comType->itemText(0), QString());
        // The type was added after fillTypes ran, so it can only be shown if the combo was filled
        // again, with the blank entry still first.
        EXPECT_EQ(d->comType->currentText(), QStringLiteral("新类型") + from);
    }
}

TEST_F(PartyTypes, CustomerTypeRenameCarriesTheNameToItsCustomers)
{
    execSql("update jxc_khxx set kt_sn='1001',kt_name='一级'");
    // A customer of another type, to show that the rename reaches only customers with kt_sn 1001.
    execSql("insert into jxc_khxx (kh_sn,kh_name,kt_sn,kt_name) values ('100002','乙','1002','二级')");
    auto* w = Forms::get<TF_Khgl_Type>();
    w->FormActivate();
    ASSERT_TRUE(F_DataModule->Q_Khtype.locate("kt_sn", "1001"));
    auto* sele = Forms::get<TF_Khgl_Type_Sele>();
    // Activation loads the type the dataset stands on, so the locate above has to come first.
    sele->FormActivate();
    EXPECT_EQ(sele->tname->text(), QStringLiteral("一级"));
    sele->tname->setText("  ");
    sele->btnSaveClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("级别名称必须填写！"));
    // The surrounding blanks are trimmed before saving, both in the type and in the copies held by
    // its customers.
    sele->tname->setText(QStringLiteral(" 批发一级 "));
    sele->btnSaveClick();
    EXPECT_EQ(scalar("select kt_name from jxc_khtype where kt_sn='1001'"), QStringLiteral("批发一级"));
    EXPECT_EQ(scalar("select kt_name from jxc_khxx where kh_sn='100001'"), QStringLiteral("批发一级"));
    EXPECT_EQ(scalar("select kt_sn from jxc_khxx where kh_sn='100001'"), QStringLiteral("1001"));
    EXPECT_EQ(scalar("select kt_name from jxc_khxx where kh_sn='100002'"), QStringLiteral("二级"));
}

TEST_F(PartyTypes, CustomerTypeChoiceIsNotAppliedToARetailCustomersModify)
{
    execSql("insert into jxc_khxx (kh_sn,kh_name,kt_sn,kt_name) values ('100002','零售甲','1000','零售客户')");
    execSql("insert into jxc_khxx (kh_sn,kh_name,kt_sn,kt_name) values ('100003','批发乙','1002','二级')");
    // Type 1003 (三级) is chosen each time. Customer 100002 is of type 1000 and keeps 零售客户, 100003
    // changes from 二级 to 三级, and the add dialog takes 三级.
    struct Case { QString from, customer, expected; };
    for (const Case& c : {Case{"khgl_modi", "100002", "零售客户"}, Case{"khgl_modi", "100003", "三级"},
                          Case{"khgl_add", "", "三级"}}) {
        SCOPED_TRACE((c.from + c.customer).toStdString());
        auto* list = Forms::get<TF_Khgl>();
        list->FormActivate();
        PartyEdit* d = nullptr;
        if (c.customer.isEmpty()) {
            d = Forms::get<TF_Khgl_Add>();
        } else {
            // The modify dialog loads the list's current customer, so the row is located before
            // the dialog is activated.
            ASSERT_TRUE(list->list().locate("kh_sn", c.customer));
            d = Forms::get<TF_Khgl_Modi>();
        }
        d->FormActivate();
        auto* w = Forms::get<TF_Khgl_Type>();
        w->FormActivate();
        ASSERT_TRUE(F_DataModule->Q_Khtype.locate("kt_sn", "1003"));
        // Tells btnOKClick which dialog gets the type; the dialog must already be filled by then.
        openFrom = c.from;
        w->btnOKClick();
        openFrom.clear();
        EXPECT_EQ(d->comType->currentText(), c.expected);
    }
    // The built-in customer keeps its type: the combo is locked.
    auto* list = Forms::get<TF_Khgl>();
    list->FormActivate();
    ASSERT_TRUE(list->list().locate("kh_sn", "100001"));
    auto* m = Forms::get<TF_Khgl_Modi>();
    m->FormActivate();
    EXPECT_FALSE(m->comType->isEnabled());
}

}  // namespace
