#pragma once
// A purchasing test account: two goods in one class, a default supplier,
// handlers for purchases, report templates in the program folder and the
// printer replaced by a PDF export.
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/docframe.h"
#include "platform/ui/forms.h"
#include "purchasing/cgjh.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"
#include "shell/params.h"
#include "support/accountfixture.h"

#include <QDir>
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
        // the program's report templates beside the fresh program folder
        QDir().mkpath(file("report"));
        const QString source = qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/report/");
        for (const char* t : {"cgjh.fr3", "cgjh2.fr3", "cgth.fr3"})
            QFile::copy(source + t, file(QStringLiteral("report/") + t));
        docprint::printReport = [this](report::Report& r, bool) {
            printed = QDir(folder()).filePath("printed.pdf");
            return r.exportPdf(printed);
        };
    }
    void TearDown() override
    {
        Forms::clear();
        AccountFixture::TearDown();
    }
    static void exec(const QString& sql) { accountDb().exec(sql); }
    // A line of the operator under the window's provisional number.
    static void entryLine(TF_DocFrame* w, const QString& goods, double price, double qty)
    {
        const DocKindDef& k = w->def();
        exec(QStringLiteral("insert into %1 (gl_djh,g_sn,%2,%3,%4,a_name,t_ph) values ('%5','%6',%7,%8,%9,'%10','')")
                 .arg(k.lineTable, k.linePrice, k.lineQty, k.lineAmount, w->jsn->text(), goods)
                 .arg(price)
                 .arg(qty)
                 .arg(price * qty)
                 .arg(curAdminName));
        w->openGridViewData(w->jsn->text());
    }
    static double num(const QString& sql) { return getScalar(sql).toDouble(); }
    QString printed;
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
