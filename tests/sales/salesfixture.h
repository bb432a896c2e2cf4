#pragma once
// A sales test account: goods in stock from an approved purchase receipt
// (moving-average cost 10, 20 and 2), a gift goods, a kit of two of them,
// the default customer, handlers for sales, the sales templates in the
// program folder and the printer replaced by a PDF export.
#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/ysyfk.h"
#include "coreui/docframe.h"
#include "platform/ui/forms.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"
#include "sales/spxs.h"
#include "shell/params.h"
#include "support/accountfixture.h"
#include "support/entrysave.h"

#include <QDir>
#include <QFile>
#include <QLabel>

class SalesFixture : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        registerPurchasingForms();
        registerSalesForms();
        const char* goods[] = {
            "('G001','螺丝刀','6901','把',10,15,0,0,0,0,0,0)", "('G002','扳手','6902','把',20,30,0,0,0,0,0,0)",
            "('G003','手套','6903','双',2,5,0,0,0,0,-1,0)", "('K001','工具套装','6909','套',30,45,0,0,0,0,0,-1)"};
        for (const char* g : goods)
            exec(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_sptm,dw_name,g_jj,g_sj,g_kc,g_pjjj,g_cgpl,"
                                "g_xspl,g_iszp,g_tssp) values ") + QString::fromUtf8(g));
        if (getScalar("select gc_sn from jxc_goodsclass where gc_sn='001'").isEmpty())
            exec("insert into jxc_goodsclass (gc_sn,gc_name) values ('001','工具')");
        exec("update jxc_goods set g_jy=0,gc_sn='001' where g_sn<>'00000000'");
        exec("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('K001','G001',1)");
        exec("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('K001','G002',1)");
        if (getScalar("select ghs_sn from jxc_ghsxx").isEmpty())
            exec("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_forbid,ghs_default,ghs_lwje) values ('100001','五金供应商',0,1,0)");
        exec("update jxc_user set u_jy=0,u_cg=-1,u_xs=-1");
        loadSystemParameters();
        sysParams.cs_shdj = "0";
        sysParams.cs_cgje = "1";
        sysParams.cs_xsje = "1";
        sysParams.cs_xsjgts = "1";
        sysParams.cs_kc = "0";
        sysParams.cs_xsdj = "1";
        sysParams.cs_cs011 = "0";
        sysParams.cs_cs001 = "0";
        sysParams.cs_zdzk = "0.8";
        sysParams.cs_jhzk = "1";
        amountDecimals = 2;
        showCostRight = showPriceRight = true;
        stockUp({{"G001", 10, 10}, {"G002", 10, 20}, {"G003", 10, 2}});
        QDir().mkpath(file("report"));
        const QString source = qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/report/");
        for (const char* t : {"spxs.fr3", "spxs4.fr3", "xsth.fr3"})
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
    struct Stock {
        const char* goods;
        double qty, price;
    };
    // An approved purchase receipt of the default supplier into the warehouse.
    static void stockUp(const QList<Stock>& lines, const QString& warehouse = "100001")
    {
        const DocKindDef& k = dockinds::byKey("CJ");
        const QString n = docs::freshNumber(k, "2026-03-01");
        for (const Stock& s : lines) {
            docs::Line l;
            l.goods = s.goods;
            l.price = s.price;
            l.qty = s.qty;
            l.amount = s.price * s.qty;
            docs::addDraftLine(k, n, "2026-03-01", l);
        }
        docs::Head h;
        h.party = h.handler = "100001";
        h.warehouse = warehouse;
        h.date = "2026-03-01";
        h.settlement = 1;
        h.extra = {{"j_th", 0}};
        const docs::Outcome o = docs::savePending(k, n, h);
        ASSERT_TRUE(o.ok()) << o.refusal.toStdString();
        const docs::Outcome a = docs::approve(k, docs::Doc{o.number, 0}, {}, [](const QString&) { return true; });
        ASSERT_TRUE(a.ok()) << a.refusal.toStdString();
    }
    static void exec(const QString& sql) { accountDb().exec(sql); }
    static double num(const QString& sql) { return getScalar(sql).toDouble(); }
    static double stock(const QString& goods)
    {
        return num("select kc_sl from jxc_kcsp where ck_sn='100001' and g_sn='" + goods + "'");
    }
    static double customerBalance() { return getCurrentBalance("100001", "kh").toDouble(); }
    // A sale line as the line dialog writes it, its cost amount cost × qty.
    static docs::Line saleLine(const QString& goods, double price, double qty, double rate, double cost)
    {
        docs::Line l;
        l.goods = goods;
        l.price = price;
        l.qty = qty;
        l.amount = price * qty * rate;
        l.extra = {{"ls_dzl", rate}, {"ls_cbj", cost}, {"ls_zcb", cost * qty}, {"t_zp", ""}};
        return l;
    }
    // One unit of the goods given with a sale.
    static docs::Line giftLine(const QString& goods, double cost)
    {
        docs::Line l = saleLine(goods, 0, 1, 1, cost);
        l.extra["t_zp"] = "(赠品)";
        return l;
    }
    // The lines on the window's entry page, its totals shown.
    static void entryLines(TF_DocFrame* w, const QList<docs::Line>& lines)
    {
        for (const docs::Line& l : lines)
            w->entry->jsn->setText(docs::addDraftLine(w->def(), w->entry->jsn->text(), w->docDate(), l).number);
        w->openGridViewData(w->entry->jsn->text());
        w->updateBottomJe();
    }
    QString printed;
};

// The main window's way of opening the sales window.
inline TF_Spxs* openSalesWindow()
{
    freshOpen = "0";
    zdthDocNo.clear();
    auto* w = static_cast<TF_Spxs*>(Forms::byClassName("TF_Spxs"));
    w->FormActivate();
    return w;
}

// Renders a window to <name>.png in the folder JXC_SHOTS names, for a look
// by eye; does nothing when it is not set.
inline void salesShot(QWidget* w, const QString& name)
{
    const QString folder = qEnvironmentVariable("JXC_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w->resize(1300, 720);
    w->grab().save(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
}
