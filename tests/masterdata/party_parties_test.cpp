/*
 * Adds, renames, modifies and deletes suppliers and customers through their windows and then reads
 * the tables to see what was stored. The fixture's helpers fill an add dialog, save it and return
 * the new code; later steps find that code in the list, since modify and delete act on the list's
 * current row. The tests follow an opening amount from the dialog into the registration table
 * jxc_ysyfk_dj, the ledger jxc_ysyfk and the balance. Answers to questions are queued in
 * ui->answers before the call that asks them.
 */
#include "core/ysyfk.h"
#include "masterdata/ghsgl.h"
#include "masterdata/ghsgl_add.h"
#include "masterdata/ghsgl_modi.h"
#include "masterdata/khgl.h"
#include "masterdata/khgl_add.h"
#include "masterdata/khgl_modi.h"
#include "party_support.h"
#include "platform/ui/datagrid.h"
#include "coreui/formats.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>

namespace {

class PartyWindows : public PartyFixture {
protected:
    QString addSupplier(const QString& name, double amount)
    {
        auto* d = Forms::get<TF_Ghsgl_Add>();
        d->FormActivate();
        d->tname->setText(name);
        d->tje->setValue(amount);
        // The note is 100 characters long, more than a supplier keeps, so a later check can find
        // it cut to 64.
        d->tnote->setText(QString(100, QLatin1Char('x')));
        d->saveValue();
        return d->partyCode();
    }
    QString addCustomer(const QString& name, double amount)
    {
        auto* d = Forms::get<TF_Khgl_Add>();
        d->FormActivate();
        d->tname->setText(name);
        d->tje->setValue(amount);
        d->saveValue();
        return d->partyCode();
    }
    // The row must be located before the dialog is activated, because activation loads whichever
    // party is current. A failed ASSERT leaves only this helper, not the calling test.
    void rename(PartyList* list, const QString& code, const QString& newName, PartyEdit* modi)
    {
        list->FormActivate();
        ASSERT_TRUE(list->list().locate(list->kind().col("sn"), code));
        modi->FormActivate();
        modi->tname->setText(newName);
        modi->saveValue();
    }
};

TEST_F(PartyWindows, OpeningBalancesAreRegisteredApprovedAndListedAfterRename)
{
    const QString s = addSupplier(QStringLiteral("华北电子"), 100);
    const QString k = addCustomer(QStringLiteral("东方商行"), 50);
    // Suppliers and customers are numbered separately, each starting after a built-in 100001, so
    // both new parties get 100002. Queries on the shared tables therefore have to filter by type
    // as well as code.
    ASSERT_EQ(s, QStringLiteral("100002"));
    ASSERT_EQ(k, QStringLiteral("100002"));

    struct Case { QString type, code, kind, text, note; double amount; };
    for (const Case& c : {Case{"ghs", s, "YF", "期初应付款", "供货商的期初应付款", 100},
                          Case{"kh", k, "YS", "期初应收款", "客户的期初应收款", 50}}) {
        SCOPED_TRACE(c.type.toStdString());
        const QString where = QStringLiteral(" where k_type='%1' and k_ghskh='%2'").arg(c.type, c.code);
        // The registration has to be approved already when the add dialog has saved, and the
        // ledger row and the balance below depend on it having been posted.
        EXPECT_EQ(count("select count(*) from jxc_ysyfk_dj" + where + " and k_check<>0 and k_djlx='" + c.kind +
                        "' and k_djtxt='" + c.text + "' and k_note='" + c.note + "'"),
                  1);
        EXPECT_EQ(count("select count(*) from jxc_ysyfk" + where + " and k_djtxt='" + c.text + "'"), 1);
        EXPECT_EQ(getCurrentBalance(c.code, c.type).toDouble(), c.amount);
        // The document number starts with the same two letters as the registration's kind, YF for
        // the supplier and YS for the customer.
        EXPECT_EQ(scalar("select gl_djh from jxc_ysyfk" + where).left(2), c.kind);
    }
    EXPECT_EQ(scalar("select ghs_note from jxc_ghsxx where ghs_sn='" + s + "'").size(), 64);

    // A ledger row of a department with the same code and name must not follow the rename.
    execSql("insert into jxc_goodslist (gl_flag,ghs_sn,ghs_name) values ('cj','" + s + "','华北电子')");
    execSql("insert into jxc_goodslist (gl_flag,ghs_sn,ghs_name) values ('ly','" + s + "','华北电子')");
    // This row carries the same code 100002 as the supplier's rows, so gl_flag is what keeps the
    // two renames apart.
    execSql("insert into jxc_goodslist (gl_flag,ghs_sn,ghs_name) values ('xs','" + k + "','东方商行')");

    rename(Forms::get<TF_Ghsgl>(), s, QStringLiteral("华北电子器材"), Forms::get<TF_Ghsgl_Modi>());
    rename(Forms::get<TF_Khgl>(), k, QStringLiteral("东方商行二店"), Forms::get<TF_Khgl_Modi>());

    EXPECT_EQ(scalar("select ghs_name from jxc_goodslist where gl_flag='cj'"), QStringLiteral("华北电子器材"));
    EXPECT_EQ(scalar("select ghs_name from jxc_goodslist where gl_flag='ly'"), QStringLiteral("华北电子"));
    EXPECT_EQ(scalar("select ghs_name from jxc_goodslist where gl_flag='xs'"), QStringLiteral("东方商行二店"));
    // The opening row stays the latest, so the balance stays editable and unchanged.
    EXPECT_EQ(getCurrentBalance(s, "ghs").toDouble(), 100);

    auto* sl = Forms::get<TF_Ghsgl>();
    sl->FormActivate();
    // The key occurs only in the new name, so finding the row proves that the rename reached the
    // list.
    sl->tkey->setText(QStringLiteral("器材"));
    sl->searchKeys();
    ASSERT_EQ(sl->cxGrid1->dataset()->recordCount(), 1);
    EXPECT_EQ(sl->cxGrid1->cellText(0, "ghs_lwje"), QStringLiteral("￥100.00"));
    auto* kl = Forms::get<TF_Khgl>();
    kl->FormActivate();
    ASSERT_TRUE(kl->list().locate("kh_sn", k));
    EXPECT_EQ(kl->list().fieldByName("kh_name").asString(), QStringLiteral("东方商行二店"));
    EXPECT_EQ(kl->list().fieldByName("kh_lwje").asFloat(), 50);
    kl->tkey->setText(QStringLiteral("二店"));
    // The opening amount of 50 must survive the rename and appear in the grid as money with two
    // decimals.
    kl->searchKeys();
    ASSERT_EQ(kl->cxGrid1->dataset()->recordCount(), 1);
    EXPECT_EQ(kl->cxGrid1->cellText(0, "kh_lwje"), QStringLiteral("￥50.00"));
}

TEST_F(PartyWindows, Screenshots)
{
    if (shots().isEmpty())
        GTEST_SKIP() << "JXC_SHOTS not set";
    addSupplier(QStringLiteral("华北电子"), 100);
    auto* d = Forms::get<TF_Ghsgl_Add>();
    d->FormActivate();
    d->tname->setText(QStringLiteral("江南五金"));
    d->tlxr->setText(QStringLiteral("王经理"));
    d->ttele->setText("0571-88001234");
    d->tzone->setText(QStringLiteral("华东"));
    d->taddress->setText(QStringLiteral("杭州市文三路100号"));
    d->tje->setValue(2350.5);
    d->show();
    // Pending events are handled first so that the window is laid out and painted before it is
    // grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(d->grab().save(shots() + "/ghsgl_add.png"));
    // Saving here also gives the supplier list pictured below a second added row.
    d->saveValue();
    d->hide();
    addCustomer(QStringLiteral("东方商行"), 50);
    for (PartyList* l : {static_cast<PartyList*>(Forms::get<TF_Ghsgl>()), static_cast<PartyList*>(Forms::get<TF_Khgl>())}) {
        l->FormActivate();
        // A fixed size keeps the pictures comparable from run to run.
        l->resize(1150, 420);
        l->show();
        QApplication::processEvents();
        EXPECT_TRUE(l->grab().save(shots() + (l->kind().customer() ? "/khgl_list.png" : "/ghsgl_list.png")));
        l->hide();
    }
}

TEST_F(PartyWindows, ModifiedOpeningAmountRechainsTheBalance)
{
    const QString s = addSupplier(QStringLiteral("甲"), 100);
    auto* list = Forms::get<TF_Ghsgl>();
    list->FormActivate();
    ASSERT_TRUE(list->list().locate("ghs_sn", s));
    auto* modi = Forms::get<TF_Ghsgl_Modi>();
    modi->FormActivate();
    // The opening row is the supplier's only ledger row at this point, which is what keeps the
    // amount editable.
    EXPECT_FALSE(modi->tje->isReadOnly());
    modi->tje->setValue(80);
    modi->saveValue();
    // Changing 100 to 80 has to reach three places: the running balance, the amount on the
    // supplier's own row and the registration. If one kept 100, list and ledger would disagree.
    EXPECT_EQ(getCurrentBalance(s, "ghs").toDouble(), 80);
    EXPECT_EQ(scalar("select ghs_lwje from jxc_ghsxx where ghs_sn='" + s + "'").toDouble(), 80);
    EXPECT_EQ(scalar("select k_yfje from jxc_ysyfk_dj where k_ghskh='" + s + "'").toDouble(), 80);
}

TEST_F(PartyWindows, BadInputStoresNothing)
{
    auto* d = Forms::get<TF_Ghsgl_Add>();
    d->FormActivate();
    // A name made of blanks counts as empty, and the single supplier left afterwards is the
    // built-in one.
    d->tname->setText("  ");
    d->saveValue();
    EXPECT_TRUE(ui->saw(QStringLiteral("供货商名称必须填写！")));
    EXPECT_EQ(count("select count(*) from jxc_ghsxx"), 1);

    addSupplier(QStringLiteral("乙"), 0);
    // An amount of 0 stores the supplier but writes no ledger row.
    EXPECT_EQ(count("select count(*) from jxc_ysyfk"), 0);
    // The No must be queued before the save, which asks about the duplicate name. Declining has to
    // stop the registration of 30 as well as the second supplier.
    ui->answers.enqueue(Ui::No);
    addSupplier(QStringLiteral("乙"), 30);
    EXPECT_TRUE(ui->saw(QStringLiteral("供货商名称已经存在，确认重复添加吗？")));
    EXPECT_EQ(count("select count(*) from jxc_ghsxx where ghs_name='乙'"), 1);
    EXPECT_EQ(count("select count(*) from jxc_ysyfk_dj"), 0);
}

TEST_F(PartyWindows, DeleteGuardRefusesPartiesWithBusiness)
{
    const QString s1 = addSupplier(QStringLiteral("有单据"), 100);
    const QString s2 = addSupplier(QStringLiteral("只有期初"), 100);
    // With an amount of 0 this customer has no opening entry, so its refusal can come only from
    // the sales return inserted below.
    const QString k1 = addCustomer(QStringLiteral("有退货"), 0);
    execSql("insert into jxc_thd (gl_djh,ghs_sn) values ('CT2603150001','" + s1 + "')");
    execSql("insert into jxc_xsthd (gl_djh,kh_sn) values ('XT2603150001','" + k1 + "')");

    struct Case { PartyList* list; QString code; bool refused; };
    for (const Case& c : {Case{Forms::get<TF_Ghsgl>(), s1, true}, Case{Forms::get<TF_Khgl>(), k1, true},
                          Case{Forms::get<TF_Ghsgl>(), s2, false}}) {
        // Clearing the recorded messages ensures that the text checked below belongs to this case.
        ui->clear();
        c.list->FormActivate();
        ASSERT_TRUE(c.list->list().locate(c.list->kind().col("sn"), c.code));
        // A Yes is queued just for the supplier that may go; the refused parties are expected to
        // end in a message.
        if (!c.refused)
            ui->answers.enqueue(Ui::Yes);
        c.list->btnDelClick();
        const QString left = scalar("select count(*) from " + c.list->kind().table + " where " +
                                    c.list->kind().col("sn") + "='" + c.code + "'");
        EXPECT_EQ(left, c.refused ? "1" : "0");
        if (c.refused) {
            EXPECT_TRUE(ui->lastText().startsWith(QStringLiteral("该%1已发生过业务，不能删除！").arg(c.list->kind().noun)))
                << ui->lastText().toStdString();
        }
    }
    // Deleting a supplier that has just an opening balance takes its ledger row along, while the
    // refused supplier keeps its own.
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where k_ghskh='" + s2 + "' and k_type='ghs'"), 0);
    EXPECT_EQ(count("select count(*) from jxc_ysyfk where k_ghskh='" + s1 + "' and k_type='ghs'"), 1);

    auto* l = Forms::get<TF_Ghsgl>();
    l->FormActivate();
    // The built-in supplier is turned away with a message of its own, different from the one about
    // existing business.
    ASSERT_TRUE(l->list().locate("ghs_sn", "100001"));
    l->btnDelClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("该供货商为系统内置供货商，不能删除！"));
}

}  // namespace
