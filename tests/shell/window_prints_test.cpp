// The prints of every registered window, opened as the operator opens them
// (each page shown, each view of a query page or list listed, each button
// that prints or previews clicked) over a book with a few rows of every
// kind: no template may read a field its data lacks (it would print blank
// and total 0), whichever window, page or view prints it. Every window
// stays registered after it, as after the screen test.
#include "core/datamodule.h"
#include "core/dockinds.h"
#include "core/loginstate.h"
#include "core/posting.h"
#include "coreui/docframe.h"
#include "coreui/docprint.h"
#include "coreui/querypage.h"
#include "coreui/statframe.h"
#include "support/everywindow.h"
#include "platform/report/preview.h"
#include "platform/ui/forms.h"
#include "support/accountfixture.h"
#include "support/storeddoc.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <functional>

namespace {

class EveryPrint : public AccountFixture {
protected:
    // One print as it reached the report: the window and the step that
    // opened it, the template, and what it read that its data lacks.
    struct Print {
        QString where, templ, unknown;
        QStringList texts;   // of every page
    };

    void SetUp() override
    {
        AccountFixture::SetUp();
        registerEveryWindow();
        QDir().mkpath(file(QStringLiteral("report")));
        const QDir shipped(qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/report"));
        for (const QString& t : shipped.entryList({QStringLiteral("*.fr3")}))
            QFile::copy(shipped.filePath(t), file(QStringLiteral("report/") + t));
        companyName = QStringLiteral("岚禾商贸有限公司");
        sysParams.cs_kc = QStringLiteral("0");   // stock may go short: every kind approves

        ui->onModal = [this](QWidget* w) {
            if (auto* preview = qobject_cast<report::PreviewWindow*>(w))
                record(*preview->report());
            return 0;
        };
        // whatever a print asks first (a style, a period) is declined
        ui->onAsk = [this](const QString&) {
            if (ui->answers.isEmpty())
                ui->answers.enqueue(Ui::No);
        };
        keptPrint = docprint::printReport;
        docprint::printReport = [this](report::Report& r, bool) {
            record(r);
            return true;
        };
        seed();
    }
    void TearDown() override
    {
        docprint::printReport = keptPrint;
        Forms::clear();
        AccountFixture::TearDown();
    }

    void record(const report::Report& r)
    {
        const report::PreparedReport p = r.prepare();
        QStringList texts;
        for (const report::PreparedPage& page : p.pages)
            for (const report::ReportObject& o : page.items)
                texts << o.text;
        prints.append({step, QFileInfo(r.fileName()).fileName(), p.unknownFields.join(','), texts});
    }
    // Walks every registered window as the test below does.
    void walkEveryWindow()
    {
        // a menu or dialog a button opens of its own is closed again: the
        // walk looks at prints only
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(50);
        QStringList names = Forms::registeredNames();
        names.sort();
        // the account sets' windows may close the book: they go last
        std::stable_partition(names.begin(), names.end(),
                              [](const QString& n) { return !n.startsWith(QStringLiteral("TF_Ztgl")); });
        for (const QString& n : names) {
            SCOPED_TRACE(n.toStdString());
            QElapsedTimer t;
            t.start();
            try {
                walk(n);
            } catch (const std::exception& e) {
                ADD_FAILURE() << step.toStdString() << ": " << e.what();
            }
            if (qEnvironmentVariableIsSet("JXC_TRACE"))
                qInfo("%s %lld ms, %d prints", qPrintable(n), t.elapsed(), int(prints.size()));
        }
    }

    static void exec(const QString& sql) { accountDb().exec(sql); }

    // A few rows of everything: goods of two classes, a second warehouse,
    // and of every kind a document approved and one pending, two lines each.
    void seed()
    {
        exec("insert into jxc_goodsclass (gc_sn,gc_name) values ('001','工具')");
        exec("insert into jxc_goods (g_sn,g_name,g_jm,gc_sn,dw_name,gg_name,g_sptm,g_jj,g_sj,g_kc,g_pjjj,g_cgpl,g_xspl,g_zdkc) "
             "values ('G001','不锈钢内六角扳手','BXG','001','把','M6','6901',10,15,0,0,0,0,5)");
        exec("insert into jxc_goods (g_sn,g_name,g_jm,gc_sn,dw_name,gg_name,g_sptm,g_jj,g_sj,g_kc,g_pjjj,g_cgpl,g_xspl,g_zdkc) "
             "values ('G002','螺丝刀','LSD','001','把','十字','6902',20,30,0,0,0,0,5)");
        exec("insert into jxc_ckxx (ck_sn,ck_name) values ('100002','二号仓库')");
        int n = 0;
        for (const DocKindDef* k : dockinds::all())
            for (const bool approved : {true, false}) {
                const QString number = QStringLiteral("%1260315-%2").arg(k->key).arg(++n, 4, 10, QChar('0'));
                storeDocument(*k, number,
                              {QStringLiteral("2026-03-15"), QStringLiteral("备注"), 36.5, 20,
                               {{QStringLiteral("G001"), 2.0, 10.5, 21.0, 1.0},
                                {QStringLiteral("G002"), 1.0, 15.5, 15.5, 0.0}}});
                // a return without the line it returns stays pending: printed all the same
                if (approved)
                    postApproval(*k, number);
            }
    }
    static bool printsSomething(const QAbstractButton* b)
    {
        const QString t = b->text();
        return t.contains(QStringLiteral("打印")) || t.contains(QStringLiteral("预览")) ||
               t.contains(QStringLiteral("查看单据"));
    }
    // Clicks the buttons that print on this widget, not those of the pages
    // and views walked on their own.
    void clickPrints(QWidget* in, const QString& where)
    {
        for (QAbstractButton* b : in->findChildren<QAbstractButton*>()) {
            if (!printsSomething(b) || !b->isEnabled() || qobject_cast<QRadioButton*>(b))
                continue;
            bool walked = false;
            for (QWidget* p = b->parentWidget(); p && p != in && !walked; p = p->parentWidget())
                walked = qobject_cast<DocQueryPage*>(p) || qobject_cast<StatPanel*>(p) || qobject_cast<QTabWidget*>(p);
            if (walked)
                continue;
            step = where + " → " + b->text();
            b->click();
        }
    }

    // The window's pages, each shown as the operator shows it, and on each
    // page every view listed and printed, and the buttons that print.
    void walk(const QString& name)
    {
        QWidget* w = Forms::byClassName(name);
        if (!w)
            return;   // a stand-in another test registered and dropped
        step = name;
        Forms::activate(w);
        QList<QTabWidget*> tabs;
        for (QTabWidget* t : w->findChildren<QTabWidget*>())
            if (t->window() == w)
                tabs << t;
        for (QTabWidget* t : tabs)
            for (int i = 0; i < t->count(); ++i) {
                const QString page = name + " → " + t->tabText(i);
                step = page;
                t->setCurrentIndex(i);
                walkViews(t->widget(i), page);
                clickPrints(t->widget(i), page);
            }
        walkViews(w, name);
        clickPrints(w, name);
    }
    void walkViews(QWidget* in, const QString& where)
    {
        for (DocQueryPage* q : in->findChildren<DocQueryPage*>())
            for (int v = 0; v < q->viewButtons.size(); ++v) {
                step = where + " → " + q->viewButtons[v]->text();
                q->selectView(v);
                q->search();
                q->printList();
                if (q->btn_Chakan3->isEnabled())
                    q->btn_Chakan3->click();
            }
        for (StatPanel* p : in->findChildren<StatPanel*>())
            for (int v = 0; v < qMax(1, int(p->viewButtons.size())); ++v) {
                step = where + (p->viewButtons.isEmpty() ? QString() : " → " + p->viewButtons[v]->text());
                if (!p->viewButtons.isEmpty())
                    p->selectView(v);
                p->search();
                p->printList();
                if (p->btn_ChaKan && p->btn_ChaKan->isEnabled())
                    p->viewDocument();
            }
    }

    QString step;
    QList<Print> prints;
    std::function<bool(report::Report&, bool)> keptPrint;
};

TEST_F(EveryPrint, NoTemplateReadsAFieldItsDataLacks)
{
    walkEveryWindow();
    for (const Print& p : prints)
        EXPECT_EQ(p.unknown.toStdString(), "") << p.templ.toStdString() << " printed by " << p.where.toStdString();
}

// An operator who may see neither costs nor prices reads no document's
// amount off any window's print: no amount under the lines, no amount in
// words, no balance before and after (whose difference is the amount).
TEST_F(EveryPrint, WithoutCostAndPriceRightsNoPrintTellsADocumentsAmount)
{
    showCostRight = showPriceRight = false;
    resetTemplateNames();
    walkEveryWindow();
    // the forms for such an operator were printed
    QStringList printed;
    for (const Print& p : prints)
        printed << p.templ;
    for (const char* form : {"spxs4.fr3", "xsth4.fr3", "cgjh2.fr3"})
        EXPECT_TRUE(printed.contains(QString::fromLatin1(form))) << form;
    static const QStringList labels = {"应收金额：", "实收金额：", "应付金额：", "实付金额：", "优惠金额：",
                                       "上次欠款：", "累计欠款：", "合计金额（大写）："};
    for (const Print& p : prints)
        for (const QString& t : p.texts)
            for (const QString& label : labels)
                EXPECT_FALSE(t.startsWith(label)) << t.toStdString() << " in " << p.templ.toStdString()
                                                  << " printed by " << p.where.toStdString();
}

}  // namespace
