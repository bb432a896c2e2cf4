// The goods and party dialogs at the keyboard, keys and clicks sent as a
// clerk sends them: a number typed just before F5 is saved,
// Enter visits only the fields in the order of the form and presses no
// button, the next goods starts at its name.
#include "goods_support.h"
#include "coreui/formats.h"
#include "masterdata/cgjh_goods_add.h"
#include "masterdata/ghsgl_add.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_modi.h"
#include "platform/ui/forms.h"
#include "platform/ui/windowkeys.h"
#include "support/clerkkeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class MasterdataKeys : public GoodsFixture {
protected:
    void TearDown() override
    {
        ui->onModal = nullptr;
        Forms::clear();
        GoodsFixture::TearDown();
    }
    static TF_Spxxgl_Add* openAdd()
    {
        TF_Spxxgl_Add* w = openGoodsAdd();
        clerk::showActive(w);
        chooseDefaultClass(w);
        return w;
    }
};

TEST_F(MasterdataKeys, GoodsAddSavesTheMinimumTypedJustBeforeF5AndStartsTheNextAtItsName)
{
    auto* w = openAdd();
    w->g_name->setFocus(Qt::OtherFocusReason);
    clerk::type(QStringLiteral("Screwdriver"));
    // a click into 库存下限 showing 0 selects it: typing 5 gives 5
    clerk::click(w->g_zdkc);
    ASSERT_EQ(QApplication::focusWidget(), w->g_zdkc);
    EXPECT_EQ(w->g_zdkc->selectedText(), "0");
    clerk::type(QStringLiteral("5"));
    clerk::press(Qt::Key_F5);
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->lastText().toStdString();
    EXPECT_EQ(text("select g_name from jxc_goods where g_sn='20000001'"), "Screwdriver");
    EXPECT_DOUBLE_EQ(num("select g_zdkc from jxc_goods where g_sn='20000001'"), 5);
    // the dialog stays for the next goods, which starts at its name
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w->g_name);
    EXPECT_TRUE(w->g_name->text().isEmpty());
    EXPECT_DOUBLE_EQ(w->g_zdkc->value(), 0);
    // prices typed the same way, the opening stock and cost as well
    clerk::type(QStringLiteral("Hammer"));
    w->g_jj->setFocus(Qt::TabFocusReason);
    clerk::type(QStringLiteral("12.5"));
    w->g_kc->setFocus(Qt::TabFocusReason);
    clerk::type(QStringLiteral("4"));
    w->g_pjjj->setFocus(Qt::TabFocusReason);
    clerk::type(QStringLiteral("3"));
    clerk::press(Qt::Key_F5);
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->lastText().toStdString();
    EXPECT_DOUBLE_EQ(num("select g_jj from jxc_goods where g_sn='20000002'"), 12.5);
    EXPECT_DOUBLE_EQ(num("select g_kc from jxc_goods where g_sn='20000002'"), 4);
    EXPECT_DOUBLE_EQ(num("select g_pjjj from jxc_goods where g_sn='20000002'"), 3);
    // the cost total follows the typed quantity and average
    EXPECT_DOUBLE_EQ(num("select g_hyj from jxc_goods where g_sn='20000002'"), 12);
    w->hide();
}

TEST_F(MasterdataKeys, GoodsAddEnterVisitsTheFieldsAndPressesNoButton)
{
    auto* w = openAdd();
    clerk::shot(w, "keys_goods_add");
    clerk::screenShot("keys_screen_goods_add");
    w->g_name->setFocus(Qt::OtherFocusReason);
    clerk::type(QStringLiteral("Wrench"));
    ui->modalShown.clear();
    QList<QWidget*> seen;
    for (int i = 0; i < 40; ++i) {
        clerk::press(Qt::Key_Return);
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(windowkeys::isField(f)) << f->metaObject()->className();
        seen << f;
    }
    // the form's order: name, model, unit ... and back round to the code
    EXPECT_EQ(seen.value(0), w->gg_name);
    EXPECT_EQ(seen.value(1), w->ComDw);
    EXPECT_TRUE(seen.contains(w->g_zdkc));
    EXPECT_LT(seen.indexOf(w->g_jj), seen.indexOf(w->g_zdkc));
    EXPECT_TRUE(seen.contains(w->tewm));
    EXPECT_TRUE(seen.contains(w->g_sn));
    EXPECT_EQ(seen.count(w->tewm), seen.count(w->g_name));
    // nothing opened, nothing saved
    EXPECT_TRUE(ui->modalShown.isEmpty()) << ui->modalShown.join(",").toStdString();
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->lastText().toStdString();
    EXPECT_EQ(count("select count(*) from jxc_goods where g_name='Wrench'"), 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->classPanel->isHidden());
    w->hide();
}

TEST_F(MasterdataKeys, GoodsModifySavesTheMinimumTypedJustBeforeF5)
{
    addGoods("A1", QStringLiteral("商品甲"));
    auto* list = Forms::get<TF_Spxxgl>();
    list->FormActivate();
    ASSERT_TRUE(F_DataModule->Q_Goods.locate("g_sn", "A1"));
    auto* w = Forms::get<TF_Spxxgl_Modi>();
    w->FormActivate();
    clerk::showActive(w);
    w->g_zdkc->setFocus(Qt::TabFocusReason);
    clerk::type(QStringLiteral("8"));
    clerk::press(Qt::Key_F5);
    EXPECT_DOUBLE_EQ(num("select g_zdkc from jxc_goods where g_sn='A1'"), 8);
    w->hide();
    w->FormClose();
}

TEST_F(MasterdataKeys, QuickGoodsAddOfThePurchaseWindowMovesOnWithEnterToo)
{
    goodsAddFrom = "cgjh";
    selectFlag = "cgjh";
    auto* w = Forms::get<TF_Cgjh_Goods_Add>();
    w->FormActivate();
    clerk::showActive(w);
    w->g_name->setFocus(Qt::OtherFocusReason);
    ui->modalShown.clear();
    clerk::press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->gg_name);
    for (int i = 0; i < 20; ++i)
        clerk::press(Qt::Key_Return);
    EXPECT_TRUE(ui->modalShown.isEmpty()) << ui->modalShown.join(",").toStdString();
    EXPECT_TRUE(w->isVisible());
    w->hide();
    selectFlag.clear();
}

TEST_F(MasterdataKeys, SupplierAddEnterPassesTheButtonsAndF5SavesTheTypedAmount)
{
    bool seen = false;
    ui->onModal = [&](QWidget* m) {
        auto* d = qobject_cast<TF_Ghsgl_Add*>(m);
        if (!d)
            return 0;
        seen = true;
        clerk::showActive(d);
        clerk::shot(d, "keys_supplier_add");
        clerk::screenShot("keys_screen_supplier_add");
        EXPECT_EQ(QApplication::focusWidget(), d->tname);
        clerk::type(QStringLiteral("HB Electronics"));
        // 名称, 类型, then 所属地区: not the "..." button beside the type
        const QList<QWidget*> order = {d->comType, d->tzone, d->ttele, d->tlxr, d->tje, d->taddress,
                                       d->tnote, d->cbDefault, d->cbForbid, d->tname, d->comType};
        for (QWidget* expected : order) {
            clerk::press(Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), expected) << expected->metaObject()->className();
        }
        clerk::press(Qt::Key_Return);
        clerk::press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), d->ttele);
        // the opening amount typed and saved at once with F5
        d->tje->setFocus(Qt::TabFocusReason);
        clerk::type(QStringLiteral("7"));
        clerk::press(Qt::Key_F5);
        EXPECT_FALSE(d->isVisible());
        return d->result();
    };
    ui->modalShown.clear();
    Forms::showModal(Forms::get<TF_Ghsgl_Add>());
    ASSERT_TRUE(seen);
    // the type window (基本资料设置) never opened
    EXPECT_EQ(ui->modalShown, QStringList{"TF_Ghsgl_Add"});
    EXPECT_EQ(getScalar("select ghs_name from jxc_ghsxx where ghs_sn='100002'"), "HB Electronics");
    EXPECT_DOUBLE_EQ(getScalar("select ghs_lwje from jxc_ghsxx where ghs_sn='100002'").toDouble(), 7);
}

// The class panel at the keyboard: its "…" gives the tree the keys, the
// arrows move from class to class, Enter chooses and the keys go on to the
// next field; Esc leaves the panel, the dialog and what was typed stay.
TEST_F(MasterdataKeys, ClassPanelTakesArrowsEnterAndEsc)
{
    auto* w = openGoodsAdd();
    clerk::showActive(w);
    w->g_name->setText(QStringLiteral("Wrench"));
    clerk::click(w->btnClass);
    ASSERT_FALSE(w->classPanel->isHidden());
    ASSERT_EQ(QApplication::focusWidget(), w->DBTreeView);
    clerk::press(Qt::Key_Home);   // 所有类别
    clerk::press(Qt::Key_Down);
    clerk::shot(w, "keys_class_panel");
    clerk::press(Qt::Key_Return);
    EXPECT_TRUE(w->classPanel->isHidden());
    EXPECT_EQ(w->gc_name->text(), QStringLiteral("默认类别"));
    EXPECT_TRUE(windowkeys::isField(QApplication::focusWidget()));

    clerk::click(w->btnClass);
    ASSERT_EQ(QApplication::focusWidget(), w->DBTreeView);
    clerk::press(Qt::Key_Home);
    clerk::press(Qt::Key_Escape);
    EXPECT_TRUE(w->classPanel->isHidden());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->gc_name->text(), QStringLiteral("默认类别"));
    EXPECT_EQ(w->g_name->text(), QStringLiteral("Wrench"));
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->lastText().toStdString();
    w->hide();
}

}  // namespace
