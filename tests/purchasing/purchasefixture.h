#pragma once
// A purchasing test account: two goods in one class, a default supplier,
// handlers for purchases, report templates in the program folder and the
// printer replaced by a PDF export.
#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "coreui/docframe.h"
#include "platform/ui/forms.h"
#include "purchasing/cgjh.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"
#include "shell/params.h"
#include "support/accountfixture.h"

#include <QDir>
#include <QProcess>
#include <QFile>
#include <QLabel>

class PurchaseFixture : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        registerPurchasingForms();
        registerSalesForms();
        exec("insert into jxc_goods (g_sn,g_name,g_sptm,dw_name,g_jj,g_kc,g_pjjj,g_cgpl,g_xspl,g_jy) values "
             "('G001','螺丝刀','6901','把',10,0,0,0,0,0)");
        exec("insert into jxc_goods (g_sn,g_name,g_sptm,dw_name,g_jj,g_kc,g_pjjj,g_cgpl,g_xspl,g_jy) values "
             "('G002','扳手','6902','把',20,0,0,0,0,0)");
        if (getScalar("select gc_sn from jxc_goodsclass where gc_sn='001'").isEmpty())
            exec("insert into jxc_goodsclass (gc_sn,gc_name) values ('001','工具')");
        exec("update jxc_goods set gc_sn='001'");
        if (getScalar("select ghs_sn from jxc_ghsxx").isEmpty())
            exec("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_forbid,ghs_default,ghs_lwje) values ('100001','五金供应商',0,1,0)");
        exec("update jxc_user set u_jy=0,u_cg=-1");
        loadSystemParameters();
        sysParams.cs_cgdj = "2";
        sysParams.cs_shdj = "0";
        sysParams.cs_cgje = "1";
        sysParams.cs_xsjgts = "0";
        sysParams.cs_cs011 = "0";
        amountDecimals = 2;
        showCostRight = true;
        // the report templates of this build beside the fresh program folder
        QDir().mkpath(file("report"));
        const QString source = QStringLiteral(JXC_PROGRAM_FOLDER "/report/");
        for (const char* t : {"cgjh.fr3", "cgjh2.fr3", "cgth.fr3"})
            EXPECT_TRUE(QFile::copy(source + t, file(QStringLiteral("report/") + t))) << t;
        docprint::printReport = [this](report::Report& r, bool) {
            printed = QDir(folder()).filePath("printed.pdf");
            printedHtml = QDir(folder()).filePath("printed.html");
            return r.exportPdf(printed) && r.exportHtml(printedHtml);
        };
    }
    void TearDown() override
    {
        Forms::clear();
        AccountFixture::TearDown();
    }
    static void exec(const QString& sql) { accountDb().exec(sql); }
    // The text on the pages of a printed PDF, as pdftotext reads it.
    static QString pdfText(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            return QStringLiteral("(pdftotext failed: %1)").arg(p.errorString());
        // the CJK font names some ideographs by their radical forms (⼑ for 刀)
        return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    }
    // The same page as the report writes it out as text (HTML).
    QString printedText() const
    {
        QFile f(printedHtml);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A line of the operator under the window's provisional number, entered
    // through the document service as the line dialog enters it.
    static void entryLine(TF_DocFrame* w, const QString& goods, double price, double qty)
    {
        const QString n = docs::addDraftLine(w->def(), w->entry->jsn->text(), w->docDate(),
                                             line(goods, price, qty))
                              .number;
        w->entry->jsn->setText(n);
        w->openGridViewData(n);
    }
    static docs::Line line(const QString& goods, double price, double qty, const QString& remark = QStringLiteral(""))
    {
        docs::Line l;
        l.goods = goods;
        l.price = price;
        l.qty = qty;
        l.amount = price * qty;
        l.remark = remark;
        return l;
    }
    // A purchase receipt (CJ) or return (CT) of the default supplier,
    // warehouse and handler saved pending through the document service, as
    // its window saves it: the lines under the number, then the head with
    // the paid amount as shown. Answers the number it stands under.
    static QString savedPending(const QString& kind, const QString& number, const QString& date,
                                const QList<docs::Line>& lines, double paid, int settlement = 1)
    {
        const DocKindDef& k = dockinds::byKey(kind);
        for (const docs::Line& l : lines)
            EXPECT_EQ(docs::addDraftLine(k, number, date, l).number, number);
        docs::Head h;
        h.party = h.warehouse = h.handler = QStringLiteral("100001");
        h.date = date;
        h.note = QStringLiteral("");
        h.paid = paid;
        h.settlement = settlement;
        if (kind == QLatin1String("CJ")) {
            h.externalNumber = QStringLiteral("");
            h.extra = {{QStringLiteral("j_th"), 0}};
        } else {
            h.extra = {{QStringLiteral("th_qk"), 0}};
        }
        h.logPending = false;
        const docs::Outcome o = docs::savePending(k, number, h);
        EXPECT_TRUE(o.ok()) << o.refusal.toStdString();
        return o.number;
    }
    static double num(const QString& sql) { return getScalar(sql).toDouble(); }
    QString printed, printedHtml;
};

// The main window's way of opening a document window.
inline TF_Cgjh* openReceiptWindow()
{
    freshOpen = "0";
    zdthDocNo.clear();
    auto* w = static_cast<TF_Cgjh*>(Forms::byClassName("TF_Cgjh"));
    w->FormActivate();
    return w;
}

// Renders a window as it is to <name>.png in the folder JXC_SHOTS names,
// for a look by eye; does nothing when it is not set.
inline void saveShot(QWidget* w, const QString& name)
{
    const QString folder = qEnvironmentVariable("JXC_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w->grab().save(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
}

inline void shot(QWidget* w, const QString& name)
{
    w->resize(1100, 680);
    saveShot(w, name);
}
