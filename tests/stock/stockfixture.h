#pragma once
// A stock test account: two goods, two warehouses (主仓库 100001 and
// 分仓库 100002), a stock handler, the stock windows registered, report
// templates in the program folder and the printer replaced by a PDF export.
#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "coreui/docframe.h"
#include "coreui/formats.h"
#include "platform/ui/forms.h"
#include "purchasing/register_purchasing.h"
#include "shell/params.h"
#include "stock/qcjz.h"
#include "stock/register_stock.h"
#include "stock/stockdoc.h"
#include "support/accountfixture.h"
#include "support/entrysave.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QDir>
#include <QFile>

// Renders the window to <name>.png in the folder JXC_SHOTS names.
inline void stockShot(QWidget* w, const QString& name, bool dialog = false)
{
    const QString folder = qEnvironmentVariable("JXC_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    if (dialog)
        w->resize(w->size().expandedTo(w->sizeHint()));
    else
        w->resize(1100, 680);
    w->grab().save(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
}

// A line of a stock document: goods, price, quantity, amount and the kind's
// further columns.
struct LineEntry {
    const char* goods;
    double price, qty, amount;
    QVariantMap extra;
};

class StockFixture : public AccountFixture {
protected:
    // A document of the window's kind from the lines, saved with a note,
    // approved (with every other pending one) when asked; answers its number.
    QString saved(TF_StockDoc* w, const QList<LineEntry>& lines, const QString& note, bool approve)
    {
        for (const LineEntry& e : lines) {
            docs::Line l;
            l.goods = QString::fromLatin1(e.goods);
            l.price = e.price;
            l.qty = e.qty;
            l.amount = e.amount;
            l.extra = e.extra;
            w->entry->jsn->setText(docs::addDraftLine(w->def(), w->entry->jsn->text(), w->docDate(), l).number);
        }
        w->openGridViewData(w->entry->jsn->text());
        w->updateBottomJe();
        w->entry->tnote->setText(note);
        const QString number = entrysave::saveEntry(w, ui, approve);
        w->FormActivate();
        return number;
    }

    // One unsaved line of G001 (2 at 10) in the window's entry grid, as
    // the window's picker leaves it.
    static void unsavedLine(TF_DocFrame* w)
    {
        docs::Line l;
        l.goods = QStringLiteral("G001");
        l.price = 10;
        l.qty = 2;
        l.amount = 20;
        w->entry->jsn->setText(docs::addDraftLine(w->def(), w->entry->jsn->text(), w->docDate(), l).number);
        w->openGridViewData(w->entry->jsn->text());
    }

    void SetUp() override
    {
        AccountFixture::SetUp();
        registerPurchasingForms();
        registerStockForms();
        exec("insert into jxc_goods (g_sn,g_name,g_sptm,dw_name,g_jj,g_sj,g_kc,g_pjjj,g_cgpl,g_xspl,g_jy) values "
             "('G001','螺丝刀','6901','把',10,15,0,0,0,0,0)");
        exec("insert into jxc_goods (g_sn,g_name,g_sptm,dw_name,g_jj,g_sj,g_kc,g_pjjj,g_cgpl,g_xspl,g_jy) values "
             "('G002','扳手','6902','把',20,30,0,0,0,0,0)");
        if (getScalar("select gc_sn from jxc_goodsclass where gc_sn='001'").isEmpty())
            exec("insert into jxc_goodsclass (gc_sn,gc_name) values ('001','工具')");
        exec("update jxc_goods set gc_sn='001'");
        exec("insert into jxc_ckxx (ck_sn,ck_name,ck_jm,ck_asn,ck_default,ck_pos) values "
             "('100002','分仓库','FCK','100001,',0,0)");
        exec("update jxc_user set u_jy=0,u_kc=1");
        loadSystemParameters();
        sysParams.cs_shdj = "0";
        sysParams.cs_kc = "0";
        sysParams.cs_dbdj = "0";
        amountDecimals = 2;
        showCostRight = true;
        QDir().mkpath(file("report"));
        const QString source = qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/report/");
        for (const QString& t : QDir(source).entryList({QStringLiteral("*.fr3")}))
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
    static double num(const QString& sql) { return getScalar(sql).toDouble(); }
    template <class W>
    static W* openWindow(const char* cls)
    {
        auto* w = static_cast<W*>(Forms::byClassName(QString::fromLatin1(cls)));
        w->FormActivate();
        return w;
    }
    // Every goods and warehouse: the stock row's quantity against the sum
    // of the ledger's rows.
    static void expectStockIsLedger()
    {
        const db::Result r = accountDb().query(
            "select k.g_sn,k.ck_sn,k.kc_sl,(select coalesce(sum(l.gl_sl),0) from jxc_goodslist l where "
            "l.g_sn=k.g_sn and l.ck_sn=k.ck_sn) from jxc_kcsp k");
        for (const auto& row : r.rows)
            EXPECT_NEAR(row[2].toDouble(), row[3].toDouble(), 1e-6)
                << row[0].toString().toStdString() << " " << row[1].toString().toStdString();
        const db::Result g = accountDb().query(
            "select g.g_sn,g.g_kc,(select coalesce(sum(kc_sl),0) from jxc_kcsp k where k.g_sn=g.g_sn) from jxc_goods g");
        for (const auto& row : g.rows)
            EXPECT_NEAR(row[1].toDouble(), row[2].toDouble(), 1e-6) << row[0].toString().toStdString();
    }
    // Keeps the printed PDF under the name in the folder JXC_SHOTS names.
    void keepPrinted(const QString& name) const
    {
        const QString shots = qEnvironmentVariable("JXC_SHOTS");
        if (shots.isEmpty() || printed.isEmpty())
            return;
        QDir().mkpath(shots);
        QFile::remove(shots + "/" + name + ".pdf");
        QFile::copy(printed, shots + "/" + name + ".pdf");
    }
    // Opening stock of a goods in a warehouse through the opening stock
    // window and its one-goods dialog.
    void opening(const QString& goods, const QString& warehouse, double qty, double cost)
    {
        auto* w = openWindow<TF_Qcjz>("TF_Qcjz");
        w->comCkxx->setCurrentIndex(w->comCkxx->findText(
            getScalar(QStringLiteral("select ck_name from jxc_ckxx where ck_sn='%1'").arg(warehouse))));
        ASSERT_TRUE(F_DataModule->Q_Goods1.locate("g_sn", goods));
        ui->onModal = [&](QWidget* m) {
            if (auto* d = qobject_cast<TF_Qcjz_Add*>(m)) {
                stockShot(d, "qcjz_add", true);
                d->tsl->setValue(qty);
                d->tcbj->setValue(cost);
                EXPECT_TRUE(d->saveValue());
            }
            return 1;
        };
        w->btnAddClick();
        ui->onModal = nullptr;
    }
    static void select(QComboBox* c, const QString& text) { c->setCurrentIndex(c->findText(text)); }
    QString printed;
};
