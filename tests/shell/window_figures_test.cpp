// Every registered window over a book of large figures (999,999,999.99,
// quantities of 11 digits, opening balances of 9,999,999,999) and long
// names, shown on the screen the test runs on, each page and each view of
// its queries listed: no grid cuts a figure, a total or a column caption.
// With JXC_SHOTS set, every page and view is saved there to be looked at
// (run it under a real X server of 1366×768 and of 1600×1000). Every window
// stays registered after it, as after the screen test.
#include "core/datamodule.h"
#include "core/dockinds.h"
#include "core/loginstate.h"
#include "core/posting.h"
#include "coreui/querypage.h"
#include "coreui/statframe.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "support/accountfixture.h"
#include "support/everywindow.h"
#include "support/gridcuts.h"
#include "support/storeddoc.h"

#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

namespace {

const QString kLongGoods = QStringLiteral("特级加长型不锈钢内六角扳手工业用套装含收纳盒与中文说明书三十二件装");
const QString kLongParty = QStringLiteral("岚禾市东城区新世纪五金机电设备批发零售有限责任公司第二分公司");

class LargeFigures : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        registerEveryWindow();
        companyName = kLongParty;
        sysParams.cs_kc = QStringLiteral("0");   // stock may go short: every kind approves
        // windows another window opens modally are looked at as well
        ui->onModal = [this](QWidget* w) {
            look(w, where + QStringLiteral(" → ") + w->metaObject()->className());
            return 0;
        };
        ui->onAsk = [this](const QString&) {
            if (ui->answers.isEmpty())
                ui->answers.enqueue(Ui::No);
        };
        seed();
    }
    void TearDown() override
    {
        Forms::clear();
        AccountFixture::TearDown();
    }

    static void exec(const QString& sql) { accountDb().exec(sql); }

    // Two goods with long names, the default parties, warehouse and
    // department renamed long, and of every kind two approved documents
    // and a pending one, each with a line of 999,999,999.99 and a line of
    // 99,999,999,999 pieces; the first, of last month, leaves an opening
    // balance of 9,999,999,999.
    void seed()
    {
        exec("insert into jxc_goodsclass (gc_sn,gc_name) values ('001','" + kLongGoods.left(20) + "')");
        for (const char* sn : {"G001", "G002"})
            exec(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,gc_sn,dw_name,gg_name,g_sptm,g_jj,g_sj,g_kc,"
                                "g_pjjj,g_cgpl,g_xspl,g_zdkc,g_sccs,g_bz) values ('%1','%2','TJ','001','套',"
                                "'M6×120加长型','69012345678%1',999999999.99,999999999.99,0,0,0,0,5,'%3','%3')")
                     .arg(QLatin1String(sn), kLongGoods + QLatin1String(sn), kLongParty));
        exec("update jxc_khxx set kh_name='" + kLongParty + "',kh_lwje=9999999999 where kh_sn='100001'");
        exec("update jxc_ghsxx set ghs_name='" + kLongParty + "',ghs_lwje=9999999999 where ghs_sn='100001'");
        exec("update jxc_ckxx set ck_name='" + kLongParty.left(30) + "' where ck_sn='100001'");
        exec("insert into jxc_ckxx (ck_sn,ck_name) values ('100002','" + kLongParty.right(30) + "')");
        exec("update jxc_dept set de_name='" + kLongParty.left(30) + "' where de_sn='100001'");
        int n = 0;
        for (const DocKindDef* k : dockinds::all())
            for (const bool approved : {true, true, false}) {
                const QString number = QStringLiteral("%1260315-%2").arg(k->key).arg(++n, 4, 10, QChar('0'));
                const bool opening = n % 3 == 1;
                storeDocument(*k, number,
                              {opening ? QStringLiteral("2026-02-15") : QStringLiteral("2026-03-15"), kLongParty,
                               opening ? 9999999999.0 : 1999999999.98, opening ? 0.0 : 999999999.99,
                               {{QStringLiteral("G001"), 1.0, 999999999.99, 999999999.99, 1.0},
                                {QStringLiteral("G002"), 99999999999.0, 0.01, 999999999.99, 1.0}}});
                if (approved)
                    postApproval(*k, number);
            }
    }
    // The window as the screen shows it: no larger than the screen's room.
    static void showOnScreen(QWidget* w)
    {
        const QSize room = QGuiApplication::primaryScreen()->availableSize();
        w->show();
        if (w->width() > room.width() || w->height() > room.height())
            w->resize(w->size().boundedTo(room));
        QApplication::processEvents();
    }

    // The grids shown in the window, each checked for cut texts, and the
    // window saved to the shots folder.
    void look(QWidget* w, const QString& at)
    {
        if (!w->isVisible())
            showOnScreen(w);
        // the totals of a paged result are in a moment after its rows
        for (DataGrid* g : w->findChildren<DataGrid*>())
            if (g->isVisible() && g->columnCount() > 0)
                g->footerText(g->column(0).field);
        QApplication::processEvents();
        for (DataGrid* g : w->findChildren<DataGrid*>())
            if (g->isVisible())
                for (const QString& c : gridcuts::of(g))
                    cuts << at + QStringLiteral(": ") + c;
        const QString shots = qEnvironmentVariable("JXC_SHOTS");
        if (!shots.isEmpty()) {
            const QSize screen = QGuiApplication::primaryScreen()->size();
            QString name = QStringLiteral("%1x%2_%3").arg(screen.width()).arg(screen.height()).arg(at);
            name.replace(QRegularExpression(QStringLiteral("[ →/\\\\:()（）]+")), QStringLiteral("_"));
            w->grab().save(QDir(shots).filePath(name + QStringLiteral(".png")));
        }
    }

    // Each page of the window shown, and on it each view of a query listed.
    void walk(const QString& name)
    {
        QWidget* w = Forms::byClassName(name);
        if (!w)
            return;
        where = name;
        Forms::activate(w);
        showOnScreen(w);
        QList<QTabWidget*> tabs;
        for (QTabWidget* t : w->findChildren<QTabWidget*>())
            if (t->window() == w)
                tabs << t;
        for (QTabWidget* t : tabs)
            for (int i = 0; i < t->count(); ++i) {
                where = name + QStringLiteral(" → ") + t->tabText(i);
                t->setCurrentIndex(i);
                walkViews(w, t->widget(i));
                look(w, where);
            }
        where = name;
        walkViews(w, w);
        look(w, name);
        w->hide();
    }
    void walkViews(QWidget* w, QWidget* in)
    {
        const QString page = where;
        for (DocQueryPage* q : in->findChildren<DocQueryPage*>())
            for (int v = 0; v < q->viewButtons.size(); ++v) {
                where = page + QStringLiteral(" → ") + q->viewButtons[v]->text();
                q->selectView(v);
                q->search();
                look(w, where);
            }
        for (StatPanel* p : in->findChildren<StatPanel*>())
            for (int v = 0; v < std::max<int>(1, p->viewButtons.size()); ++v) {
                if (!p->viewButtons.isEmpty()) {
                    where = page + QStringLiteral(" → ") + p->viewButtons[v]->text();
                    p->selectView(v);
                }
                p->search();
                look(w, where);
            }
        where = page;
    }

    QString where;
    QStringList cuts;
};

TEST_F(LargeFigures, NoWindowCutsAFigureATotalOrACaption)
{
    // a menu or a dialog a window opens of its own accord is closed again
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    closer.start(50);
    QStringList names = Forms::registeredNames();
    // the account sets' windows may close the book: they go last
    std::stable_partition(names.begin(), names.end(),
                          [](const QString& n) { return !n.startsWith(QStringLiteral("TF_Ztgl")); });
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        try {
            walk(n);
        } catch (const std::exception& e) {
            ADD_FAILURE() << where.toStdString() << ": " << e.what();
        }
    }
    cuts.removeDuplicates();
    EXPECT_EQ(cuts.join('\n').toStdString(), "");
}

}  // namespace
