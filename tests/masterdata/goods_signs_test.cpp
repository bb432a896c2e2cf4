// A goods keeps no price, cost or stock figure below zero: the goods
// dialogs refuse "-5" typed into such a box where it is typed, the save
// refuses such a figure however the box came by it, and the goods store
// and the opening stock refuse it from any caller; nothing is written.
#include "core/masterledger.h"
#include "coreui/formats.h"
#include "goods_support.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_modi.h"
#include "platform/ui/forms.h"
#include "support/bookimage.h"
#include "support/clerkkeys.h"

#include <QApplication>
#include <functional>
#include <QLineEdit>

namespace {

// Adds one helper to the goods fixture: an add dialog filled in far enough to be saved, so that
// the figure under test is what the save has to object to.
class GoodsSigns : public GoodsFixture {
protected:
    static TF_Spxxgl_Add* openAdd()
    {
        TF_Spxxgl_Add* w = openGoodsAdd();
        chooseDefaultClass(w);
        w->g_name->setText(QStringLiteral("测试商品"));
        return w;
    }
};

// Each case opens a dialog, puts -5 into one box and presses F5. The dialog must stay open with
// exactly one message, and the book must be the same before and after.
TEST_F(GoodsSigns, TheDialogsRefuseAFigureBelowZeroAndStoreNothing)
{
    addGoods("A1", QStringLiteral("商品甲"));
    struct Case {
        const char* dialog;   // "add" or "modify"
        const char* box;      // the box typed into
        const char* how;      // "typed" (at the keyboard) or "set" (the box given the value)
        QString refusal;
    };
    const Case cases[] = {
        // typed or set, the refusal names the box
        {"add", "g_jj", "typed", "预设进价不能为负数！"},
        {"add", "g_sj", "typed", "预设售价不能为负数！"},
        {"add", "g_kc", "typed", "期初库存不能为负数！"},
        {"add", "g_jj", "set", "预设进价不能为负数！"},
        {"add", "g_sj", "set", "预设售价不能为负数！"},
        {"modify", "g_jj", "typed", "预设进价不能为负数！"},
        {"modify", "g_sj3", "set", "三级批发价不能为负数！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.box + " " + c.how);
        const bool add = QLatin1String(c.dialog) == QLatin1String("add");
        // The cast gives both branches of the conditional one type; the two dialog pointers have
        // no common type of their own.
        GoodsFormBase* w = add ? static_cast<GoodsFormBase*>(openAdd()) : openGoodsModify("A1");
        clerk::showActive(w);
        CurrencyEdit* box = nullptr;
        // Maps the box names of the cases to the widgets of the shared base form. A name absent
        // here leaves box null, and both branches below dereference it, so a case on another box
        // needs its entry first.
        const std::pair<const char*, CurrencyEdit*> boxes[] = {{"g_jj", w->g_jj}, {"g_sj", w->g_sj}, {"g_kc", w->g_kc},
                                                               {"g_pjjj", w->g_pjjj}, {"g_sj3", w->g_sj3}};
        for (const auto& [name, e] : boxes)
            if (QLatin1String(c.box) == QLatin1String(name))
                box = e;
        ui->clear();
        // Taken after the dialog is open, so the comparison covers just the entry and the save.
        const QString before = bookImage();
        if (QLatin1String(c.how) == QLatin1String("typed")) {
            box->setFocus(Qt::TabFocusReason);
            clerk::type(QStringLiteral("-5"));
            clerk::press(Qt::Key_F5);
            QApplication::processEvents();
            // The cursor is held in the box with "-5" selected, so the next keystroke replaces the
            // bad figure.
            EXPECT_EQ(QApplication::focusWidget(), box);
            EXPECT_EQ(box->selectedText(), "-5");
        } else {
            // Setting the value passes by the keyboard, which leaves the refusal to the save that
            // F5 starts.
            box->setValue(-5);
            clerk::press(Qt::Key_F5);
        }
        EXPECT_EQ(ui->texts(), QStringList{c.refusal});
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(bookImage(), before);
        // The pointer difference is the index of the case: the third one is saved as goods_sign_2.
        clerk::shot(w, QStringLiteral("goods_sign_%1").arg(&c - cases));
        w->hide();
    }
}

TEST_F(GoodsSigns, TheStoreAndTheOpeningStockRefuseAFigureBelowZero)
{
    addGoods("A1", QStringLiteral("商品甲"));
    struct Case {
        const char* what;
        std::function<QString()> write;
        QString refusal;
    };
    // Takes a pointer to the member to spoil: goods(&NewGoods::kc) tries to insert B1 with kc = -5
    // and the other figures left at their defaults. The returned text is the refusal.
    auto goods = [](double goodsstore::NewGoods::*field) {
        goodsstore::NewGoods g;
        g.sn = QStringLiteral("B1");
        g.name = QStringLiteral("商品乙");
        g.gcSn = QStringLiteral("1000");
        g.gcCid = 2;
        g.*field = -5;
        return goodsstore::insertGoods(g);
    };
    const Case cases[] = {
        {"preset purchase price", [&] { return goods(&goodsstore::NewGoods::jj); }, "预设进价不能为负数！"},
        {"level price", [&] { return goods(&goodsstore::NewGoods::sj5); }, "五级批发价不能为负数！"},
        {"opening stock", [&] { return goods(&goodsstore::NewGoods::kc); }, "期初库存不能为负数！"},
        {"cost total", [&] { return goods(&goodsstore::NewGoods::hyj); }, "成本总额不能为负数！"},
        {"opening stock of a warehouse at cost -5", [] { return openWarehouseStock("A1", "100001", 10, -5); },
         "成本价不能为负数！"},
        {"opening stock changed to cost -5", [] { return changeWarehouseOpening("A1", "100001", 10, -5); },
         "成本价不能为负数！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = bookImage();
        // The write runs between the two book images, so a refusal that came after a partial write
        // would still fail the case.
        EXPECT_EQ(c.write(), c.refusal);
        EXPECT_EQ(bookImage(), before);
    }
}

}  // namespace
