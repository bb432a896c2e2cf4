/*
 * Builds the book in SetUp, on top of the account fixture, and gives the tests static helpers to
 * plant rows, open windows and read lists. A test plants its ledger rows first and then calls
 * open(), which activates the window and waits until its lists have their first rows. column()
 * then reads the dataset behind a grid and shown() the grid's own model, while exported() goes
 * through a real file. A derived SetUp must call this one before planting, because ledger() copies
 * from the goods and party tables.
 */
#pragma once
// A book for the stock queries and reports: goods in two classes, two
// warehouses (主仓库 100001, 分仓库 100002), a supplier and a customer, the
// report windows registered and the report templates in the program folder.
// Ledger rows are planted as the postings would have left them.
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/statframe.h"
#include "platform/office/excel.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "reports/register_reports.h"
#include "sales/register_sales.h"
#include "shell/params.h"
#include "support/accountfixture.h"
#include "support/clerkkeys.h"
#include "support/printedpages.h"
#include "support/listexport.h"

#include <QDir>
#include <QAbstractItemModel>
#include <QFile>

// Renders the window to <name>.png in the folder JXC_SHOTS names.
inline void reportShot(QWidget* w, const QString& name)
{
    const QString folder = qEnvironmentVariable("JXC_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w->resize(1200, 640);
    // Lets the resize and its layout take effect before the window is grabbed.
    QCoreApplication::processEvents();
    w->grab().save(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
}

class ReportsFixture : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        // Windows are opened by class name, so both sets must be registered before a test calls
        // open().
        registerSalesForms();
        registerReportsForms();
        exec("insert into jxc_goodsclass (gc_sn,gc_name,gc_key,gc_pid,gc_cid) values ('001','工具',3,1,3)");
        exec("insert into jxc_goodsclass (gc_sn,gc_name,gc_key,gc_pid,gc_cid) values ('002','五金',4,1,4)");
        goods("G001", "螺丝刀", "LSD", "001", 15, 5);
        goods("G002", "扳手", "BS", "002", 30, 0);
        // The account may already hold this goods code; a second row would make ledger(), which
        // selects by code, insert its line twice.
        if (getScalar("select count(*) from jxc_goods where g_sn='00000000'") == "0")
            goods("00000000", "折扣", "ZK", "", 0, 0);
        // ck_asn lists the operators allowed in the warehouse, each code followed by a comma.
        exec("insert into jxc_ckxx (ck_sn,ck_name,ck_jm,ck_asn,ck_default,ck_pos) values "
             "('100002','分仓库','FCK','100002,',0,0)");
        exec("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_forbid) values ('100002','东升五金','DSWJ',0)");
        exec("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_forbid,kh_address,z_name) values "
             "('100002','华联超市','HLCS',0,'长江路8号','城东')");
        loadSystemParameters();
        // Set after the load, so that the values tests count on are not replaced by those stored
        // in the book.
        sysParams.cs_cgyh = "0";
        amountDecimals = 2;
        showCostRight = true;
        showPriceRight = true;
        // QFile::copy does not create folders, so the target has to exist first.
        QDir().mkpath(file("report"));
        const QString source = qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/report/");
        for (const QString& t : QDir(source).entryList({QStringLiteral("*.fr3")}))
            QFile::copy(source + t, file(QStringLiteral("report/") + t));
    }
    void TearDown() override
    {
        // The windows go while the account their datasets read is still there.
        Forms::clear();
        AccountFixture::TearDown();
    }
    static void exec(const QString& sql) { accountDb().exec(sql); }
    static double num(const QString& sql) { return getScalar(sql).toDouble(); }
    static void goods(const char* sn, const char* name, const char* jm, const char* cls, double price, double min)
    {
        // The four texts are filled in one call, so a percent sign in a name is not taken for a
        // later placeholder. The values are not quoted, so an apostrophe would break the
        // statement.
        exec(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,gc_sn,dw_name,gg_name,color_name,g_sj,g_scjj,"
                            "g_pjjj,g_zdkc,g_kc,g_jy) values ('%1','%2','%3','%4','把','中号','红',%5,0,0,%6,0,0)")
                 .arg(QLatin1String(sn), QString::fromUtf8(name), QLatin1String(jm), QLatin1String(cls))
                 .arg(price)
                 .arg(min));
    }
    // One ledger row; the party name is looked up from its code.
    static void ledger(const char* flag, const char* number, const char* date, const char* goodsSn,
                       const char* warehouse, const char* party, double price, double qty, double balance = 0,
                       const char* note = "")
    {
        const QString f = QString::fromLatin1(flag);
        QString partyName;
        // The flag decides which table the party code belongs to: cj and ct suppliers, xs and xt
        // customers, anything else departments.
        if (f == "cj" || f == "ct")
            partyName = getScalar(QStringLiteral("select ghs_name from jxc_ghsxx where ghs_sn='%1'").arg(QLatin1String(party)));
        else if (f == "xs" || f == "xt")
            partyName = getScalar(QStringLiteral("select kh_name from jxc_khxx where kh_sn='%1'").arg(QLatin1String(party)));
        else
            partyName = getScalar(QStringLiteral("select de_name from jxc_dept where de_sn='%1'").arg(QLatin1String(party)));
        // The row is selected from jxc_goods, so an unknown goods code inserts nothing and raises
        // no error. The price also serves as average cost: price 5, quantity -2 and balance 8 give
        // an amount of -10 and a stock value of 40.
        exec(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,"
                            "color_name,gl_dj,gl_sl,gl_zje,gl_kc,gl_pjjj,gl_kczje,u_name,a_name,ck_sn,ck_name,ghs_sn,"
                            "ghs_name,gl_note,t_ph) select '%1','%2','%3',g_sn,g_name,g_jm,dw_name,gg_name,color_name,"
                            "%4,%5,%6,%7,%4,%8,'小王','admin','%9',(select ck_name from jxc_ckxx where ck_sn='%9'),"
                            "'%10','%11','%12','' from jxc_goods where g_sn='%13'")
                 .arg(f, QLatin1String(number), QLatin1String(date))
                 .arg(price)
                 .arg(qty)
                 .arg(price * qty)
                 .arg(balance)
                 .arg(price * balance)
                 .arg(QLatin1String(warehouse), QLatin1String(party), partyName, QString::fromUtf8(note),
                      QLatin1String(goodsSn)));
    }
    template <class W>
    static W* open(const char* cls)
    {
        // The cast is unchecked: cls must name a window that really is a W.
        auto* w = static_cast<W*>(Forms::byClassName(QString::fromLatin1(cls)));
        Forms::activate(w);
        rowsIn(w);
        return w;
    }
    // Waits, as the clerk does, for the first rows of every list of the
    // window that a search is still reading elsewhere.
    static void rowsIn(QWidget* w)
    {
        // findChildren leaves out the widget itself, so a grid passed in directly, as shown()
        // does, is added below.
        QList<DataGrid*> grids = w->findChildren<DataGrid*>();
        if (auto* self = qobject_cast<DataGrid*>(w))
            grids << self;
        const auto ahead = [&grids] {
            for (DataGrid* g : grids)
                if (g->dataset() && g->dataset()->firstPageAhead())
                    return true;
            return false;
        };
        // Gives up after 30 seconds with a failed expectation, and the test goes on with what has
        // been read.
        EXPECT_TRUE(clerk::waitUntil([&] { return !ahead(); }, 30000)) << "a list's first rows never came";
    }
    // The values a column of the window's list shows, row by row.
    static QStringList column(DataGrid* g, const QString& field)
    {
        QStringList out;
        db::Dataset* d = g->dataset();
        for (int r = 0; r < d->rawRowCount(); ++r)
            out << d->value(r, d->fieldIndex(field)).toString();
        return out;
    }
    static QStringList shown(DataGrid* g, const QString& field)
    {
        // A search may still be reading its first rows, and the model would be counted too early.
        rowsIn(g);
        QStringList out;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            out << g->cellText(r, field);
        return out;
    }
    // Exports the grid to an .xlsx file and reads its rows back (the
    // footer's totals under them left out).
    office::Sheet exported(StatPanel* p, const QString& name)
    {
        const QString path = QDir(folder()).filePath(name + QStringLiteral(".xlsx"));
        // exportList takes its file name from this queue, so the name must be there before the
        // call.
        ui->fileNames.enqueue(path);
        p->exportList();
        office::Sheet s;
        QString error;
        EXPECT_TRUE(office::readFirstSheet(path, &s, &error)) << error.toStdString();
        if (const QString shots = qEnvironmentVariable("JXC_SHOTS"); !shots.isEmpty()) {
            // QFile::copy does not overwrite, so a file from an earlier run has to go first.
            QFile::remove(shots + "/" + name + ".xlsx");
            QFile::copy(path, shots + "/" + name + ".xlsx");
        }
        return listexport::rowsOf(s);
    }
};
