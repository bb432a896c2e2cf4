// Every document window refuses a document of a settled period before it
// asks anything: the save before its stock, prepayment and approve-on-save
// questions, the approval of a pending document before its question or its
// approval dialog, and the approval of a list of such documents before the
// question about all of them. The book stays byte for byte as it was.
#include "stock/stockfixture.h"

#include "core/periodclose.h"
#include "platform/ui/forms.h"
#include "production/register_production.h"
#include "sales/register_sales.h"
#include "support/bookdump.h"
#include "support/clerkkeys.h"
#include "support/storeddoc.h"

#include <QDateTimeEdit>
#include <QPushButton>

namespace {

class ClosedPeriodWindows : public StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        registerSalesForms();
        registerProductionForms();
        exec("update jxc_user set u_jy=0,u_kc=1,u_cg=-1,u_xs=-1");
        if (getScalar("select ghs_sn from jxc_ghsxx where ghs_sn='100001'").isEmpty())
            exec("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_forbid,ghs_default,ghs_lwje) values ('100001','五金供应商',0,1,0)");
        sysParams.cs_kc = "1";   // a shortage would be a question
        sysParams.cs_cs001 = "1";
        showPriceRight = true;
        ui->onModal = [](QWidget* m) {
            ADD_FAILURE() << "no window before the refusal: " << m->metaObject()->className();
            return 0;
        };
    }
    // The books settled through the day before today, or through today.
    static void settleThrough(const QString& day)
    {
        exec("insert into jxc_nj (nj_jsrq,nj_year,nj_xm,nj_ds,nj_sl,nj_je) values ('" + day + "','" + day +
             "','采购进货单',0,0,0)");
    }
    // The one message of a refused step: a notice naming the settled day and the act.
    void expectRefusedOnly(const QString& act)
    {
        ASSERT_EQ(ui->messages.size(), 1) << ui->texts().join(" | ").toStdString();
        EXPECT_EQ(ui->messages[0].kind, "notice");
        EXPECT_TRUE(ui->messages[0].text.contains("数据已结算至2026-03-15")) << ui->messages[0].text.toStdString();
        EXPECT_TRUE(ui->messages[0].text.endsWith("不能" + act + "！")) << ui->messages[0].text.toStdString();
    }
};

const char* const kWindows[] = {"TF_Cgjh", "TF_Cgth", "TF_Spxs", "TF_Xsth", "TF_Kcpd", "TF_Kcdb",
                                "TF_Bsby", "TF_Bmly", "TF_Bmth", "TF_Scrk", "TF_Sctk"};

TEST_F(ClosedPeriodWindows, SavingADocumentOfASettledPeriodIsRefusedBeforeAnyQuestion)
{
    settleThrough("2026-03-15");   // today
    for (const char* approveOnSave : {"0", "1"})
        for (const char* cls : kWindows) {
            SCOPED_TRACE(std::string(cls) + " cs_shdj " + approveOnSave);
            sysParams.cs_shdj = QString::fromLatin1(approveOnSave);
            auto* w = static_cast<TF_DocFrame*>(Forms::byClassName(QString::fromLatin1(cls)));
            w->FormActivate();
            if (w->entry->comCk2)
                select(w->entry->comCk2, "分仓库");
            // more than the warehouse holds: the save's stock question would come first
            docs::Line l;
            l.goods = "G001";
            l.price = 10;
            l.qty = 5;
            l.amount = 50;
            const docs::Outcome added = docs::addDraftLine(w->def(), w->entry->jsn->text(), w->docDate(), l);
            ASSERT_TRUE(added.ok()) << added.refusal.toStdString();
            w->entry->jsn->setText(added.number);
            w->openGridViewData(added.number);
            w->updateBottomJe();
            w->showLineButtons();

            const QString before = bookdump::whole();
            ui->clear();
            w->entry->btnOK->setFocus();
            w->btnOKClick();
            expectRefusedOnly("保存");
            EXPECT_EQ(bookdump::whole(), before);
            EXPECT_TRUE(w->entry->btnOK->isEnabled());
            clerk::shot(w, QStringLiteral("closed_period_%1").arg(QLatin1String(cls)));
            docs::dropDraft(w->def(), added.number);
        }
}

TEST_F(ClosedPeriodWindows, ApprovingAPendingDocumentOfASettledPeriodIsRefusedBeforeAnyQuestion)
{
    int n = 0;
    QList<QPair<const char*, QString>> pending;
    for (const char* cls : kWindows) {
        auto* w = static_cast<TF_DocFrame*>(Forms::byClassName(QString::fromLatin1(cls)));
        w->FormActivate();
        const QString number = QStringLiteral("%1260310%2").arg(w->def().key).arg(++n, 5, 10, QChar('0'));
        storeDocument(w->def(), number, {QStringLiteral("2026-03-10"), QString(), 50, 0, {{"G001", 5, 10, 50, 0}}});
        pending << qMakePair(cls, number);
    }
    settleThrough("2026-03-15");
    for (const auto& [cls, number] : pending) {
        SCOPED_TRACE(cls);
        auto* w = static_cast<TF_DocFrame*>(Forms::byClassName(QString::fromLatin1(cls)));
        w->FormActivate();
        w->cxPage->setCurrentIndex(1);
        w->searchPending();
        ASSERT_TRUE(F_DataModule->Q_Shdj.locate("gl_djh", number));
        const QString before = bookdump::whole();
        ui->clear();
        ui->modalShown.clear();
        w->btnRChkClick();
        expectRefusedOnly("审核");
        EXPECT_TRUE(ui->modalShown.isEmpty());
        EXPECT_EQ(bookdump::whole(), before);

        // all listed at once: nothing listed may be approved, so nothing is asked
        ui->clear();
        w->btn_CheckClick();
        expectRefusedOnly("审核");
        EXPECT_EQ(bookdump::whole(), before);

        // the service refuses it before its own questions too
        const docs::Outcome o = docs::approve(w->def(), docs::Doc{number, 0}, {}, [](const QString& q) {
            ADD_FAILURE() << "asked: " << q.toStdString();
            return true;
        });
        EXPECT_TRUE(o.refusal.endsWith("不能审核！")) << o.refusal.toStdString();
        EXPECT_EQ(bookdump::whole(), before);
    }
}

}  // namespace
