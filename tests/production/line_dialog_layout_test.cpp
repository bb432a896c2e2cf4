// The line dialogs of the kinds without a history laid out for the rows they
// show: rows close together, nothing past the right border with a long goods
// name, one "备注：" only.
#include "stock/stockfixture.h"

#include "coreui/linedialog.h"
#include "production/register_production.h"
#include "support/clerkkeys.h"

#include <QLabel>
#include <QSet>

namespace {

// Draws the line dialogs under strain: an overlong goods name and the remark switched on are in
// place before a window opens, and the test measures the dialog from inside the modal hook.
class LineDialogLayout : public StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        registerProductionForms();
        exec("update jxc_goods set g_name='超长名称的不锈钢十字螺丝刀套装（含磁性批头与防滑手柄）加长型工业级' where g_sn='G001'");
        sysParams.cs_possk = "1";   // the remark shows
    }
};

TEST_F(LineDialogLayout, RowsCloseTogetherAndInsideTheBorder)
{
    for (const char* cls : {"TF_Kcdb", "TF_Kcpd", "TF_Bsby", "TF_Scrk"}) {
        SCOPED_TRACE(cls);
        auto* w = static_cast<TF_DocFrame*>(Forms::byClassName(QString::fromLatin1(cls)));
        w->FormActivate();
        docs::Line l;
        l.goods = QStringLiteral("G001");
        l.price = 999999999.99;
        l.qty = 1;
        l.amount = l.price * l.qty;
        // The line may be filed under another number than the one shown, so the returned number
        // goes back into the box before the grid is opened by it.
        w->entry->jsn->setText(docs::addDraftLine(w->def(), w->entry->jsn->text(), w->docDate(), l).number);
        w->openGridViewData(w->entry->jsn->text());
        bool seen = false;
        ui->onModal = [&](QWidget* m) {
            auto* d = qobject_cast<TF_LineDialog*>(m);
            if (!d)
                return 0;
            seen = true;
            clerk::showActive(d);
            clerk::shot(d, QStringLiteral("line_dialog_") + QString::fromLatin1(cls).toLower());
            EXPECT_LE(d->frameGeometry().width(), 1366);
            QSet<int> rows;
            int notes = 0;
            for (QWidget* c : d->findChildren<QWidget*>()) {
                // The search is recursive, so hidden widgets and those belonging to another
                // top-level window are skipped.
                if (!c->isVisible() || c->window() != d)
                    continue;
                const QRect r(c->mapTo(d, QPoint(0, 0)), c->size());
                // QRect::right() is left + width - 1: in a dialog 800 wide the limit is 794, which
                // leaves five pixel columns free.
                EXPECT_LE(r.right(), d->width() - 6) << c->metaObject()->className() << " " << r.right();
                if (auto* label = qobject_cast<QLabel*>(c)) {
                    notes += label->text() == QStringLiteral("备注：");
                    if (label->text().endsWith(QStringLiteral("：")))
                        rows.insert(r.center().y());
                }
            }
            EXPECT_LE(notes, 1);
            // A set has no order, so the centres are sorted before neighbours are compared: 40,
            // 75, 130 gives gaps of 35 and 55, and the second fails.
            QList<int> ys = rows.values();
            std::sort(ys.begin(), ys.end());
            for (int i = 1; i < ys.size(); ++i)
                EXPECT_LE(ys[i] - ys[i - 1], 50) << "rows " << ys[i - 1] << " and " << ys[i];
            d->hide();
            return 0;
        };
        w->btnModiClick();
        ui->onModal = nullptr;
        // The layout checks run only inside the hook, so without this a dialog that never opened
        // would pass.
        EXPECT_TRUE(seen);
        exec(QStringLiteral("delete from %1").arg(w->def().lineTable));
    }
}

}  // namespace
