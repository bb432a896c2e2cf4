// A clerk without the cost or price right sees no caption whose field the
// right hides: alone, "应付金额：" reads as a figure missing.
#include "core/loginstate.h"
#include "coreui/checkframe.h"
#include "coreui/docframe.h"
#include "coreui/entrypage.h"
#include "platform/ui/forms.h"
#include "purchasing/cgjh_check.h"
#include "purchasing/cgth_check.h"
#include "shell/params.h"
#include "support/accountfixture.h"
#include "support/clerkkeys.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>

namespace {

// The captions (labels ending in "：") the window shows beside a field it
// hides, in any of its grids.
QStringList lonelyCaptions(QWidget* w)
{
    // Each caption is judged by the cell to its right in the same grid. Hidden captions are passed
    // over, as they are what the windows should produce.
    QStringList out;
    for (QGridLayout* g : w->findChildren<QGridLayout*>()) {
        for (int i = 0; i < g->count(); ++i) {
            int row, col, rows, cols;
            g->getItemPosition(i, &row, &col, &rows, &cols);
            auto* caption = qobject_cast<QLabel*>(g->itemAt(i)->widget());
            if (!caption || caption->isHidden() || !caption->text().endsWith(QStringLiteral("：")))
                continue;
            // The caption may span columns: one at column 2 spanning 2 has its field at column 4.
            // An empty cell gives null and is not counted.
            QLayoutItem* next = g->itemAtPosition(row, col + cols);
            // A field wrapped in a layout of its own is judged by the first item of that layout.
            if (next && next->layout() && next->layout()->count() > 0)
                next = next->layout()->itemAt(0);
            // isHidden tells that the widget itself was hidden; isVisible would also be false just
            // because the window is not shown.
            if (next && next->widget() && next->widget()->isHidden())
                out << caption->text();
        }
    }
    return out;
}

class CaptionRights : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        // the windows of the kinds alone: a window registered stays so for
        // the tests after
        registerPurchasingForms();
        registerSalesForms();
        loadSystemParameters();
    }
    void TearDown() override
    {
        // The rights are globals, so they are given back here for the tests that follow.
        showCostRight = showPriceRight = true;
        Forms::clear();
        AccountFixture::TearDown();
    }
};

TEST_F(CaptionRights, EntryPagesHideTheCaptionsOfTheAmountsTheyHide)
{
    // Purchasing windows run without the cost right, sales windows without the price right. An
    // empty list leaves only the check for lonely captions. The last case has both rights and must
    // show 应付金额：, or the first would pass even if that caption never appeared.
    struct Case {
        const char* window;
        bool cost, price;
        QStringList hidden;   // the captions gone with their amounts
    } cases[] = {
        {"TF_Cgjh", false, true, {"应付金额：", "实付金额："}},
        {"TF_Cgth", false, true, {}},
        {"TF_Spxs", true, false, {"应收金额：", "实收金额："}},
        {"TF_Xsth", true, false, {}},
        {"TF_Cgjh", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + (c.cost ? " cost" : "") + (c.price ? " price" : ""));
        // Both rights are set before the window is fetched and activated, so each of those steps
        // already sees this case.
        showCostRight = c.cost;
        showPriceRight = c.price;
        auto* w = static_cast<TF_DocFrame*>(Forms::byClassName(QString::fromLatin1(c.window)));
        Forms::activate(w);
        w->resize(1366, 700);
        clerk::showActive(w);
        EXPECT_EQ(lonelyCaptions(w), QStringList());
        // Only labels really on screen are gathered, which is why the window is shown first.
        QStringList shown;
        for (QLabel* l : w->entry->findChildren<QLabel*>())
            if (l->isVisible())
                shown << l->text();
        for (const QString& h : c.hidden)
            EXPECT_FALSE(shown.contains(h)) << h.toStdString();
        if (c.cost && c.price) {
            EXPECT_TRUE(shown.contains(QStringLiteral("应付金额："))) << shown.join(' ').toStdString();
        }
        clerk::shot(w, QStringLiteral("captions_%1_%2%3").arg(QString::fromLatin1(c.window).toLower()).arg(c.cost).arg(c.price));
        w->hide();
    }
}

TEST_F(CaptionRights, ApprovalDialogsHideTheCaptionsOfTheAmountsTheyHide)
{
    showCostRight = false;
    CheckedHead head;
    head.number = QStringLiteral("CJ26031510001");
    head.due = 120;
    head.paid = 20;
    QStringList seen;
    // The checks run while each dialog is open.
    ui->onModal = [&](QWidget* m) {
        seen << m->metaObject()->className();
        EXPECT_EQ(lonelyCaptions(m), QStringList()) << m->metaObject()->className();
        clerk::shot(m, QStringLiteral("captions_") + QString::fromLatin1(m->metaObject()->className()).toLower());
        return 0;
    };
    TF_Cgjh_Check::askApproval(head, QString());
    TF_Cgth_Check::askApproval(head, nullptr);
    // Without this the test would pass if no dialog had opened, as the checks sit in the callback.
    EXPECT_EQ(seen, (QStringList{"TF_Cgjh_Check", "TF_Cgth_Check"}));
}

}  // namespace
