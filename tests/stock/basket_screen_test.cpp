// The pickers of the stock documents as the clerk sees them: with a goods of
// a long name and an 11-digit quantity in the basket, every basket column is
// in view at the picker's own size, none of it cut, its quantity included.
#include "stockfixture.h"

#include "coreui/basket.h"
#include "coreui/linedialog.h"
#include "platform/ui/datagrid.h"
#include "stock/bsby.h"
#include "stock/kcdb.h"
#include "stock/kcpd.h"
#include "support/clerkkeys.h"
#include "support/gridcuts.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

namespace {

using BasketScreen = StockFixture;

TEST_F(BasketScreen, EveryBasketColumnIsInViewAndUncut)
{
    exec("update jxc_goods set g_name='特级加长型不锈钢内六角扳手工业用套装含收纳盒与中文说明书三十二件装',"
         "gg_name='M6×120加长型' where g_sn='G001'");
    opening("G001", "100001", 99999999999.0, 5);
    struct Case {
        const char* window;
        const char* quantity;   // the caption of the basket's quantity
    } cases[] = {
        {"TF_Kcpd", "盘点数量"},
        {"TF_Kcdb", "数量"},
        {"TF_Bsby", "数量"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        auto* w = openWindow<TF_StockDoc>(c.window);
        if (auto* move = qobject_cast<TF_Kcdb*>(w))
            move->entry->comCk2->setCurrentIndex(move->entry->comCk2->findText("分仓库"));
        bool looked = false;
        ui->onModal = [&](QWidget* m) {
            if (auto* line = qobject_cast<TF_LineDialog*>(m)) {
                line->tsl->setValue(99999999999.0);
                line->btnOKClick();
            } else if (auto* picker = qobject_cast<TF_BasketPicker*>(m)) {
                F_DataModule->Q_GoodsJh.locate("g_sn", "G001");
                F_DataModule->Q_DbGoods1.locate("g_sn", "G001");
                picker->btnSeleClick();
                picker->show();
                QApplication::processEvents();
                DataGrid* basket = picker->cxGrid1View;
                EXPECT_EQ(basket->model()->rowCount(), 1);
                const QHeaderView* h = basket->view()->horizontalHeader();
                const int room = basket->view()->viewport()->width();
                QStringList beyond;
                for (int i = 0; i < basket->columnCount(); ++i)
                    if (!h->isSectionHidden(i) && h->sectionViewportPosition(i) + h->sectionSize(i) > room)
                        beyond << basket->column(i).caption;
                EXPECT_EQ(beyond.join(',').toStdString(), "");
                int quantity = -1;
                for (int i = 0; i < basket->columnCount(); ++i)
                    if (basket->column(i).caption == QString::fromUtf8(c.quantity))
                        quantity = i;
                EXPECT_TRUE(quantity >= 0 && !h->isSectionHidden(quantity));
                // the footer's totals come after the rows, its columns growing to them
                clerk::waitUntil([&] { return gridcuts::of(basket).isEmpty(); }, 3000);
                EXPECT_EQ(gridcuts::of(basket).join('\n').toStdString(), "");
                stockShot(picker, QStringLiteral("basket_") + QString::fromLatin1(c.window).toLower(), true);
                looked = true;
                picker->btnOKClick();
                picker->hide();
            }
            return 1;
        };
        w->btnAddOldClick();
        EXPECT_TRUE(looked);
        ui->onModal = nullptr;
    }
}

}  // namespace
