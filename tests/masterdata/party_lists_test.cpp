/*
 * Drives the supplier and customer windows, their search, short-code, add and modify dialogs and
 * the list prints against a test database, often running one body for both kinds through the
 * shared PartyList, PartyEdit and PartySearch bases. The first fixture seeds a supplier and a
 * customer and puts the list on a given row, because the dialogs work on the list's current row.
 * The second adds report templates and fills columns that the warehouse and employee prints show.
 * Modal windows are handled by a callback in ui->onModal, which has to be set before the click
 * that opens them.
 */
#include "masterdata/partyrules.h"
#include "core/masterledger.h"
#include "core/ysyfk.h"
#include "masterdata/ckgl.h"
#include "masterdata/ghsgl.h"
#include "masterdata/ghsgl_add.h"
#include "masterdata/ghsgl_jm.h"
#include "masterdata/ghsgl_modi.h"
#include "masterdata/ghsgl_search.h"
#include "masterdata/khgl.h"
#include "masterdata/khgl_add.h"
#include "masterdata/khgl_modi.h"
#include "masterdata/khgl_search.h"
#include "masterdata/user.h"
#include "coreui/formats.h"
#include "party_support.h"
#include "platform/os/programfolder.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/report_support.h"
#include "platform/ui/datagrid.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>

namespace {

// Both seeded parties go in by plain SQL, so they have a list row but no row in the ledger table
// jxc_ysyfk; a test that needs an opening balance writes it itself. They stand beside one built-in
// party of each kind, which is why an unfiltered list is expected to hold 2 rows.
class PartyLists : public PartyFixture {
protected:
    void SetUp() override
    {
        PartyFixture::SetUp();
        execSql("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,gt_name,z_name,ghs_lwje,ghs_forbid,ghs_default) values "
                "('100002','华北电子','HBDZ','B级供货商','地市区域',100,0,0)");
        // The search test needs this type code and type name to disagree: that is how a match on
        // the stored name can be told from a match on the name behind the code.
        execSql("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kt_sn,kt_name,z_name,kh_lwje,kh_forbid,kh_default) values "
                "('100002','东方商行','DFSH','1001','二级','省会地区',50,0,0)");
    }
    // Activates the window first so that its list is loaded, then moves to the row with the given
    // code. The check is an EXPECT because gtest's ASSERT macros need a void function, so a
    // missing row is reported but the test goes on.
    PartyList* opened(bool customer, const QString& code)
    {
        PartyList* l = customer ? static_cast<PartyList*>(Forms::get<TF_Khgl>())
                                : static_cast<PartyList*>(Forms::get<TF_Ghsgl>());
        l->FormActivate();
        EXPECT_TRUE(l->list().locate(l->kind().col("sn"), code));
        return l;
    }
};

TEST_F(PartyLists, ShortCodeIsSavedUpperCasedOnlyWhenTheDialogSaves)
{
    struct Case { bool customer; QString typed; bool save; QString stored; };
    // The cases build on each other. The first shows outer blanks dropped and the inner one kept,
    // " hb dz1 " becoming "HB DZ1"; the third types "xyz" without saving and therefore still finds
    // the first case's value.
    for (const Case& c : {Case{false, QStringLiteral(" hb dz1 "), true, QStringLiteral("HB DZ1")},
                          Case{true, QStringLiteral("dfsh2"), true, QStringLiteral("DFSH2")},
                          Case{false, QStringLiteral("xyz"), false, QStringLiteral("HB DZ1")}}) {
        SCOPED_TRACE(c.typed.toStdString());
        PartyList* l = opened(c.customer, "100002");
        // The callback runs while N_JmClick has the dialog open. The same dialog class serves both
        // kinds, so the cast is valid for customers too, and the name label shows which party was
        // loaded.
        ui->onModal = [&](QWidget* d) {
            auto* jm = qobject_cast<TF_Ghsgl_Jm*>(d);
            EXPECT_EQ(jm->lName->text(), c.customer ? QStringLiteral("东方商行") : QStringLiteral("华北电子"));
            jm->tjm->setText(c.typed);
            if (c.save)
                jm->btnSaveClick();
            return 1;
        };
        l->N_JmClick();
        // The callback refers to this pass's loop variable, so it is removed before that variable
        // goes away.
        ui->onModal = nullptr;
        // The shared curGoodsSn has to be empty after the dialog, whether or not it saved.
        EXPECT_TRUE(curGoodsSn.isEmpty());
        const QString t = c.customer ? "jxc_khxx" : "jxc_ghsxx";
        const QString p = c.customer ? "kh_" : "ghs_";
        EXPECT_EQ(scalar("select " + p + "jm from " + t + " where " + p + "sn='100002'"), c.stored);
    }
    // A later save in the modify dialog recomputes the short code from the name.
    PartyList* l = opened(false, "100002");
    auto* m = Forms::get<TF_Ghsgl_Modi>();
    // Activation loads the row that opened() left current. Nothing is edited, yet saving turns "HB
    // DZ1" back into "HBDZ".
    m->FormActivate();
    m->saveValue();
    EXPECT_EQ(scalar("select ghs_jm from jxc_ghsxx where ghs_sn='100002'"), QStringLiteral("HBDZ"));
    (void)l;
}

TEST_F(PartyLists, ForbidFollowsTheCheckMarkOfTheCurrentRow)
{
    for (const bool customer : {false, true}) {
        SCOPED_TRACE(customer);
        PartyList* l = opened(customer, "100002");
        const QString sql = customer ? "select count(*) from jxc_khxx where kh_sn='100002' and kh_forbid<>0"
                                     : "select count(*) from jxc_ghsxx where ghs_sn='100002' and ghs_forbid<>0";
        // The order matters: the seeded row starts with forbid 0, so the first pass finds the mark
        // off and stores a non-zero value, and the second finds it on and stores 0 again.
        for (const bool on : {true, false}) {
            l->preparePopup();
            EXPECT_EQ(l->N_Forbid->isChecked(), !on);
            l->N_Forbid->trigger();   // a click flips the mark, then stores it
            EXPECT_EQ(count(sql), on ? 1 : 0);
            // Storing the flag must leave the list on the same party, or the next click would act
            // on a different row.
            EXPECT_EQ(l->list().fieldByName(l->kind().col("sn")).asString(), QStringLiteral("100002"));
        }
    }
    // The popup's items in their order.
    QStringList items;
    for (QAction* a : Forms::get<TF_Ghsgl>()->PopupMenu1->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{"增加(&S)", "修改(&T)", "删除(&U)", "禁用(&V)", "-", "修改简码(&W)", "-", "查找(&X)",
                                  "全部(&Y)", "打印(&Z)"}));
}

TEST_F(PartyLists, AdvancedSearchMatchesTheStoredTypeCopy)
{
    // Customer 100002 has type code 1001 (一级) but carries the copy "二级".
    struct Case { bool customer; QString type; QString zone; int rows; };
    for (const Case& c : {Case{false, "", "", 2}, Case{false, "B级供货商", "", 1}, Case{false, "A级供货商", "", 0},
                          Case{false, "", "地市区域", 1}, Case{true, "", "", 2}, Case{true, "二级", "", 1},
                          Case{true, "一级", "", 0}, Case{true, "二级", "省会地区", 1}, Case{true, "", "其他区域", 0}}) {
        SCOPED_TRACE((c.type + "/" + c.zone).toStdString());
        PartyList* l = opened(c.customer, "100002");
        PartySearch* s = c.customer ? static_cast<PartySearch*>(Forms::get<TF_Khgl_Search>())
                                    : static_cast<PartySearch*>(Forms::get<TF_Ghsgl_Search>());
        s->FormActivate();
        // Both boxes must come up blank on each activation; otherwise the choice of the previous
        // case would narrow this one.
        EXPECT_EQ(s->comType->currentText(), QString());
        EXPECT_EQ(s->comZone->currentText(), QString());
        // findText gives -1 for a text the box lacks, and setting that index clears the choice. A
        // missing type would then search like the blank case and return 2 rows, so the cases
        // expecting 0 also prove that their type is offered.
        s->comType->setCurrentIndex(s->comType->findText(c.type));
        s->comZone->setCurrentIndex(s->comZone->findText(c.zone));
        s->searchData();
        EXPECT_EQ(l->list().recordCount(), c.rows);
    }
    // The list shows the type table's name, not the customer's own copy.
    PartyList* l = opened(true, "100002");
    // Searching by name leaves one row, so row 0 of the grid is certain to be the seeded customer.
    l->tkey->setText(QStringLiteral("东方"));
    l->searchKeys();
    ASSERT_EQ(l->list().recordCount(), 1);
    EXPECT_EQ(l->cxGrid1->cellText(0, "ktname"), QStringLiteral("一级"));
}

// The key search cleans the key as the names were cleaned when stored:
// brackets and hyphens in a name stay ASCII, and so do they in the key.
TEST_F(PartyLists, KeySearchFindsNamesWithBracketsAndHyphens)
{
    PartyInput in;
    in.name = QStringLiteral("华东(上海)五金-2部");
    QString sn;
    // An empty return value means the party was stored, and its new code comes back through sn. An
    // ASSERT is used because the searches below make no sense without that row.
    ASSERT_EQ(addParty(supplierKind(), in, &sn), QString());
    for (const QString& key : {QStringLiteral("(上海)"), QStringLiteral("五金-2"), QStringLiteral("华东(上海)五金-2部")}) {
        SCOPED_TRACE(key.toStdString());
        PartyList* l = opened(false, sn);
        l->tkey->setText(key);
        l->searchKeys();
        ASSERT_EQ(l->list().recordCount(), 1);
        EXPECT_EQ(l->list().fieldByName("ghs_sn").asString(), sn);
    }
}

TEST_F(PartyLists, OpeningAmountIsEditableOnlyWhileTheOpeningRowIsTheLatest)
{
    // The seeded supplier has no ledger rows, so its opening row is written here before the dialog
    // can offer the amount for editing.
    writeOpeningBalance(supplierKind(), "100002", 100, "100001", QStringLiteral("供货商的期初应付款"));
    struct Case { QString setup; bool editable; };
    // The editable case has to run first: the purchase row inserted by the second stays in the
    // ledger and becomes the latest one, which locks the amount.
    for (const Case& c : {Case{"", true},
                          Case{"insert into jxc_ysyfk (k_type,k_ghskh,k_djtxt,k_yfje) values ('ghs','100002','采购进货',30)",
                               false}}) {
        SCOPED_TRACE(c.setup.toStdString());
        if (!c.setup.isEmpty())
            execSql(c.setup);
        opened(false, "100002");
        auto* m = Forms::get<TF_Ghsgl_Modi>();
        m->FormActivate();
        EXPECT_EQ(m->tje->isReadOnly(), !c.editable);
        EXPECT_EQ(m->comType->currentText(), QStringLiteral("B级供货商"));
        EXPECT_EQ(m->tzone->text(), QStringLiteral("地市区域"));
    }
    // A supplier added without an opening amount cannot get one later.
    auto* a = Forms::get<TF_Ghsgl_Add>();
    a->FormActivate();
    a->tname->setText(QStringLiteral("零期初"));
    a->saveValue();
    // The new supplier's code is known only after the save, and the list is reopened so that the
    // row can be found.
    opened(false, a->partyCode());
    auto* m = Forms::get<TF_Ghsgl_Modi>();
    m->FormActivate();
    EXPECT_TRUE(m->tje->isReadOnly());
}

TEST_F(PartyLists, RegionPanelFiltersAndCopiesTheChosenRegion)
{
    for (const bool customer : {false, true}) {
        SCOPED_TRACE(customer);
        PartyEdit* d = customer ? static_cast<PartyEdit*>(Forms::get<TF_Khgl_Add>())
                                : static_cast<PartyEdit*>(Forms::get<TF_Ghsgl_Add>());
        d->FormActivate();
        d->btnZoneClick();
        // isVisibleTo(d) asks whether the panel would show if the dialog did, so the check works
        // although this test never shows the dialog itself.
        EXPECT_TRUE(d->pZone->isVisibleTo(d));
        // Typing into the region field while the panel is open filters the shared region query.
        // The key is in lower case and still finds its one region.
        d->tzone->setText(QStringLiteral("dsdq"));   // the short code of 地市区域
        EXPECT_EQ(F_DataModule->Q_Zone.recordCount(), 1);
        // Confirming replaces the typed key with the full region name, so "dsdq" must not remain
        // in the field.
        d->btnZoneOKClick();
        EXPECT_EQ(d->tzone->text(), QStringLiteral("地市区域"));
        EXPECT_FALSE(d->pZone->isVisibleTo(d));
        d->btnZoneClick();
        d->escape();   // the first Esc only hides the panel
        EXPECT_FALSE(d->pZone->isVisibleTo(d));
        // Supplier dialogs close the region list, customer dialogs leave it open.
        d->done(0);
        // The expected state equals the customer flag: false after a supplier dialog, true after a
        // customer dialog.
        EXPECT_EQ(F_DataModule->Q_Zone.active(), customer);
    }
}

TEST_F(PartyLists, NotesAreCutToWhatEachKindStores)
{
    struct Case { bool customer; int typed, stored; };
    // The limits are 64 characters for suppliers and 200 for customers. 150 fits and is kept
    // whole, while 250 is cut to 200.
    for (const Case& c : {Case{false, 100, 64}, Case{true, 150, 150}, Case{true, 250, 200}}) {
        SCOPED_TRACE(c.typed);
        PartyEdit* d = c.customer ? static_cast<PartyEdit*>(Forms::get<TF_Khgl_Add>())
                                  : static_cast<PartyEdit*>(Forms::get<TF_Ghsgl_Add>());
        d->FormActivate();
        // Putting the length into the name gives each party a different one, so the question about
        // duplicate names does not come up.
        d->tname->setText(QStringLiteral("备注") + QString::number(c.typed));
        d->tnote->setText(QString(c.typed, QLatin1Char('n')));
        d->saveValue();
        const QString p = c.customer ? "kh_" : "ghs_";
        EXPECT_EQ(scalar("select " + p + "note from " + d->kind().table + " where " + p + "sn='" + d->partyCode() + "'")
                      .size(),
                  c.stored);
    }
}

// The list prints go through the shipped templates over the list queries.
class ListPrints : public PartyLists {
protected:
    void SetUp() override
    {
        PartyLists::SetUp();
        // The folder has to exist before the copies, since QFile::copy does not create
        // directories.
        QDir().mkpath(ProgramFolder::file("report"));
        for (const char* n : {"ghsxx", "khxx", "ckxxb", "ygxxb"})
            QFile::copy(QDir(reporttest::shippedReportDir()).filePath(QLatin1String(n) + ".fr3"),
                        ProgramFolder::file(QStringLiteral("report\\") + QLatin1String(n) + ".fr3"));
        // Prints of the warehouse and employee lists are checked for values set here, so a change
        // to these texts must be matched in prints().
        execSql("update jxc_ckxx set ck_fzr='老王',ck_tele='0571-1',ck_address='一号库房',ck_note='常温'");
        execSql("update jxc_user set u_duty='店长',u_tc=5,u_tele='139',u_address='文三路',u_note='老员工'");
    }
    // The report name does double duty: it is the template's file name without extension and also
    // the name under which the template addresses its dataset. mustShow is a text that has to
    // appear on the printed pages.
    struct Print { QString report; std::function<void()> activate, print; db::Dataset* ds; QString mustShow; };
    std::vector<Print> prints()
    {
        auto* g = Forms::get<TF_Ghsgl>();
        auto* k = Forms::get<TF_Khgl>();
        auto* c = Forms::get<TF_Ckgl>();
        auto* u = Forms::get<TF_User>();
        // The lambdas run after prints() has returned, so they capture the window pointers by
        // value.
        return {{"ghsxx", [g] { g->FormActivate(); }, [g] { g->btnPrintClick(); }, &F_DataModule->Q_Ghsxx,
                 QStringLiteral("B级供货商")},
                {"khxx", [k] { k->FormActivate(); }, [k] { k->btnPrintClick(); }, &F_DataModule->Q_Khxx,
                 QStringLiteral("一级")},
                {"ckxxb", [c] { c->FormActivate(); }, [c] { c->btnPrintClick(); }, &F_DataModule->Q_Ckxx,
                 QStringLiteral("老王")},
                {"ygxxb", [u] { u->FormActivate(); }, [u] { u->btnPrintClick(); }, &F_DataModule->Q_User,
                 QStringLiteral("店长")}};
    }
};

TEST_F(ListPrints, TemplatesPrintColumnsTheListQueriesReturn)
{
    for (const Print& p : prints()) {
        SCOPED_TRACE(p.report.toStdString());
        // Activation comes first because both the column lookup and the prepared pages read the
        // window's live query.
        p.activate();
        report::Report r;
        ASSERT_TRUE(r.load(p.report + ".fr3"));
        // The template may name one dataset only, so the single setDataset call below binds
        // everything it uses.
        EXPECT_EQ(r.tmpl().datasetNames(), QStringList{p.report});
        // Every field a template names is a column of the list query.
        static const QRegularExpression field(QStringLiteral("<?(\\w+)\\.\"(\\w+)\">?"));
        // The pattern takes a field with or without angle brackets: ghsxx."ghs_name" gives ghsxx
        // as the first capture and ghs_name as the second. The counter records how many were
        // found.
        int fields = 0;
        for (const auto& band : r.tmpl().bands)
            for (const auto& o : band.objects)
                for (auto it = field.globalMatch(o.text); it.hasNext();) {
                    const auto m = it.next();
                    EXPECT_EQ(m.captured(1), p.report);
                    EXPECT_GE(p.ds->fieldIndex(m.captured(2)), 0) << m.captured(2).toStdString();
                    ++fields;
                }
        // Without a minimum count, a template in which the pattern matched nothing would pass the
        // loop unchecked.
        EXPECT_GE(fields, 6);
        r.setDataset(p.report, p.ds);
        QStringList texts;
        // Texts are gathered from the whole report, so the expected value may stand on any page.
        for (const auto& page : r.prepare().pages)
            texts += reporttest::textsOf(page);
        EXPECT_TRUE(texts.contains(p.mustShow)) << texts.join('|').toStdString();
        if (!shots().isEmpty()) {
            QString error;
            EXPECT_TRUE(r.exportPdf(shots() + "/" + p.report + ".pdf", &error)) << error.toStdString();
        }
    }
}

TEST_F(ListPrints, PrintPreviewsTheFilteredList)
{
    companyName = QStringLiteral("岚禾商贸有限公司");
    for (const Print& p : prints()) {
        SCOPED_TRACE(p.report.toStdString());
        p.activate();
        // The starting values are ones the checks reject, so a print that never opens a preview
        // fails instead of passing on leftovers.
        int rows = -1, pages = 0;
        QStringList unknown = {QStringLiteral("no preview")}, first;
        ui->onModal = [&](QWidget* w) {
            auto* preview = qobject_cast<report::PreviewWindow*>(w);
            // Another kind of modal window makes the cast null, which leaves 0 pages and fails the
            // page check.
            pages = preview ? preview->pageCount() : 0;
            rows = p.ds->recordCount();
            if (preview) {
                unknown = preview->prepared().unknownFields;
                // value(0) yields an empty page when there is none, where plain indexing would be
                // out of range.
                first = reporttest::textsOf(preview->prepared().pages.value(0));
            }
            return 1;
        };
        p.print();
        ui->onModal = nullptr;
        EXPECT_GE(pages, 1);
        EXPECT_GE(rows, 1);
        // the list as the window has it, under the company's name
        EXPECT_EQ(unknown.join(',').toStdString(), "");
        EXPECT_TRUE(first.contains(companyName));
        EXPECT_TRUE(first.contains(p.mustShow));
    }
    // A search narrows the supplier print to the rows found.
    auto* g = Forms::get<TF_Ghsgl>();
    g->FormActivate();
    g->tkey->setText(QStringLiteral("华北"));
    g->searchKeys();
    int rows = -1;
    ui->onModal = [&](QWidget*) {
        // The count is read while the preview is open, so it is the row count the print works
        // with: 1 of the 2 suppliers.
        rows = F_DataModule->Q_Ghsxx.recordCount();
        return 1;
    };
    g->btnPrintClick();
    EXPECT_EQ(rows, 1);
    // The employee print covers the rows found and leaves the list unfiltered.
    execSql("insert into jxc_user (u_sn,u_name,u_jm,u_jy) values ('100002','李四','LS',0)");
    auto* u = Forms::get<TF_User>();
    u->FormActivate();
    u->tkey->setText(QStringLiteral("李"));
    u->searchKeys();
    // Counting inside the callback matters here, because the narrowing lasts only for the print: 1
    // row while the preview is open, 2 once it has closed.
    ui->onModal = [&](QWidget*) {
        rows = F_DataModule->Q_User.recordCount();
        return 1;
    };
    u->btnPrintClick();
    ui->onModal = nullptr;
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(F_DataModule->Q_User.recordCount(), 2);
}

TEST_F(ListPrints, WarehousePopupRunsTheListActions)
{
    auto* c = Forms::get<TF_Ckgl>();
    c->FormActivate();
    QStringList items;
    for (QAction* a : c->PopupMenu1->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{"增加(&T)", "修改(&V)", "删除(&W)", "查找(&X)", "全部(&Y)", "打印(&Z)"}));
    // A key that matches nothing empties the list, so the single row seen after the show-all
    // action must come from a real reload.
    c->tkey->setText(QStringLiteral("没有这个库"));
    c->searchKeys();
    EXPECT_EQ(F_DataModule->Q_Ckxx.recordCount(), 0);
    c->N_All->trigger();
    EXPECT_TRUE(c->tkey->text().isEmpty());
    EXPECT_EQ(F_DataModule->Q_Ckxx.recordCount(), 1);
    // The one row left is the built-in warehouse, so the delete action ends in a refusal.
    c->N_Del->trigger();
    EXPECT_EQ(ui->lastText(), QStringLiteral("该该仓库为系统内置仓库，不能删除！"));
}

}  // namespace
