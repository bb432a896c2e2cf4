// The document frame serving kinds other than purchasing: head fields and
// totals panels from the descriptor, party texts from the party kind,
// printing without a money panel, and one action per command.
#include "purchasefixture.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Field = DocKind::Field;

// A bare window over a descriptor; the kind's own rules do nothing.
class KindFrame : public TF_DocFrame {
public:
    explicit KindFrame(const DocKind& k) : TF_DocFrame(k) {}
    void FormActivate() override {}
    void updateBottomJe() override {}
    void btnOKClick() override {}
    void btnAddOldClick() override {}
    void btnDelClick() override {}
    bool checkDj(const QString&) override { return false; }
    // The flag and number go unchanged to the frame's own report loading, with a fixed template
    // and an empty last argument, so the print test runs the shared path and not a rule of one
    // kind.
    bool setPrinPara(const QString& number, const QString& flag) override
    {
        return loadDocumentReport(number, flag, QStringLiteral("cgjh.fr3"), {});
    }
};

// A stocktake: no party, no money panel.
DocKind stocktake()
{
    // Leaves the party source, the totals kind and the button and menu lists at their defaults.
    // Each test takes its own copy and adds just the part it examines, so a change here reaches
    // all four tests.
    DocKind k;
    k.def = &dockinds::byKey(QStringLiteral("PD"));
    k.entryKey = QStringLiteral("kcpd");
    k.caption = QStringLiteral("库存盘点");
    k.pageCaptions = {QStringLiteral("库存盘点单"), QStringLiteral("待审核盘点单")};
    // Points into the shared data module, which must exist before this function runs. Copies of
    // the descriptor keep the same pointer, so windows built from them work on one line dataset.
    k.entryLines = &F_DataModule->Q_Kcpdsp;
    k.headFields = {{Field::Warehouse, QStringLiteral("盘点仓库：")}, {Field::Date, QStringLiteral("盘点日期：")}};
    k.pendingKeyColumns = {QStringLiteral("a.gl_djh")};
    k.lineColumns = {{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80}};
    return k;
}

using DocFrameKinds = PurchaseFixture;

TEST_F(DocFrameKinds, PrintsADocumentWithoutAMoneyPanel)
{
    KindFrame w(stocktake());
    w.fillHandlers();
    w.fillWarehouses();
    // The number on the window must equal gl_djh of the row inserted next, because the print is
    // asked for by this text.
    w.entry->jsn->setText(QStringLiteral("PD240105000001"));
    // The figures agree with each other, 3 at 10 making 30, and the row carries the current user's
    // name in a_name.
    exec(QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,pd_dj,pd_zje,kc_sl,a_name) values "
                        "('PD240105000001','G001',3,10,30,1,'%1')")
             .arg(curAdminName));
    // Checks the premise first: only a window without this box shows that printing manages without
    // the money panel.
    ASSERT_EQ(w.entry->tsfje, nullptr);
    w.setPrinPara(w.entry->jsn->text(), QStringLiteral("1"));
    // The variable must be absent and not merely blank, while the warehouse name is still passed
    // to the report.
    EXPECT_FALSE(w.frxReport1.hasVariable(QStringLiteral("sf")));
    EXPECT_TRUE(w.frxReport1.variableText(QStringLiteral("ckName")) == w.entry->comCk->currentText());
    // One inserted line gives one print row.
    EXPECT_EQ(F_DataModule->Q_GoodsPrin.recordCount(), 1);
    ASSERT_TRUE(docprint::printReport(w.frxReport1, false));
    EXPECT_TRUE(QFile::exists(printed));
}

TEST_F(DocFrameKinds, EntryPageIsBuiltFromTheHeadFieldsAndTotals)
{
    // Starts from the stocktake, then replaces the document type and the whole head list. The line
    // dataset stays that of the stocktake, which is enough for looking at how the pages are built.
    DocKind transfer = stocktake();
    transfer.def = &dockinds::byKey(QStringLiteral("DB"));
    transfer.headFields = {{Field::Warehouse, QStringLiteral("调出仓库：")},
                           {Field::DateTime, QStringLiteral("调拨日期：")},
                           {Field::SecondWarehouse, QStringLiteral("调入仓库：")}};
    DocKind counted = stocktake();
    counted.totals = DocKind::Totals::CountedBook;
    counted.payableLabel = QStringLiteral("盘点数量：");
    counted.paidLabel = QStringLiteral("账面数量：");
    // Appends to the two stocktake fields instead of replacing them, so three head labels are
    // expected. The two listed words become the two entries of the type box.
    counted.headFields << DocKind::HeadField{Field::DocType, QStringLiteral("单据类型："),
                                             {QStringLiteral("报损"), QStringLiteral("报溢")}};
    // The flags say which optional controls must exist. Both directions count, since a control the
    // descriptor did not ask for is a failure too.
    struct Case {
        const char* what;
        DocKind kind;
        QStringList labels;
        bool secondWarehouse, withTime, countedPanel, typeCombo;
    } cases[] = {
        {"transfer", transfer, {"调出仓库：", "调拨日期：", "调入仓库："}, true, true, false, false},
        {"stocktake", counted, {"盘点仓库：", "盘点日期：", "单据类型：", "盘点数量：", "账面数量："}, false, false, true, true},
    };
    for (const Case& c : cases) {
        KindFrame w(c.kind);
        QStringList shown;
        // Searches the window's whole widget tree, so this proves that a caption exists somewhere,
        // not on which page or in which order it stands.
        for (QLabel* l : w.findChildren<QLabel*>())
            shown << l->text();
        for (const QString& l : c.labels)
            EXPECT_TRUE(shown.contains(l)) << c.what << " " << l.toStdString();
        EXPECT_EQ(w.entry->partyBox, nullptr) << c.what;
        EXPECT_EQ(w.pending->tGhsName, nullptr) << c.what;   // a pending page without a party
        EXPECT_EQ(w.entry->tsfje, nullptr) << c.what;
        // Compares presence with the flag, so the same line demands the second box for the
        // transfer and its absence for the stocktake.
        EXPECT_EQ(w.entry->comCk2 != nullptr, c.secondWarehouse) << c.what;
        EXPECT_EQ(w.entry->countedQty != nullptr && w.entry->bookQty != nullptr, c.countedPanel) << c.what;
        // A missing box counts as 0 entries, which keeps the null pointer from being followed for
        // the transfer.
        EXPECT_EQ(w.entry->comType ? w.entry->comType->count() : 0, c.typeCombo ? 2 : 0) << c.what;
        // Both kinds get the same moment with a time of day. The DateTime field must keep
        // 09:30:15, the plain Date field must give the day alone.
        w.entry->dateCg->setDateTime(QDateTime(QDate(2024, 1, 5), QTime(9, 30, 15)));
        EXPECT_EQ(w.docDate(), c.withTime ? "2024-01-05 09:30:15" : "2024-01-05") << c.what;
        // the pending list of a kind without a party opens on its own head table
        w.fillWarehouses();
        // The stocktake has no second box to count, so the comparison is made for the transfer
        // only.
        if (c.secondWarehouse) {
            EXPECT_EQ(w.entry->comCk2->count(), w.entry->comCk->count()) << c.what;
        }
        w.searchPending();
        EXPECT_TRUE(F_DataModule->Q_Shdj.active()) << c.what;
    }
}

TEST_F(DocFrameKinds, PartyTextsAndNamesComeFromThePartyKind)
{
    struct Case {
        PartyType type;
        // The texts and object names expected for the party type. The names differ by kind, so a
        // frame that kept the supplier's names for customers fails here.
        const char* missing;
        const char* box;
        const char* finder;
        const char* chooser;
        const char* all;
    } cases[] = {
        {PartyType::Supplier, "请选择供货商！", "tghs", "RzPanelGhs", "RzPanel_Ghs2", "全部供货商"},
        {PartyType::Customer, "请选择客户！", "tkh", "RzPanelKh", "RzPanel_Kh2", "全部客户"},
    };
    for (const Case& c : cases) {
        DocKind k = stocktake();
        k.partySource = partySourceOf(c.type);
        k.chooserWords = true;
        // The party field is what brings the party box: the stocktake without it had a null
        // partyBox in the test above.
        k.headFields.prepend({Field::Party, QStringLiteral("名称：")});
        KindFrame w(k);
        EXPECT_EQ(k.partySource.missingMessage(), c.missing);
        EXPECT_EQ(k.partySource.allWord(), c.all);
        ASSERT_NE(w.entry->partyBox, nullptr);
        EXPECT_EQ(w.entry->partyBox->objectName(), c.box);
        EXPECT_EQ(w.entry->partyFinder->objectName(), c.finder);
        EXPECT_EQ(w.partyChooser->objectName(), c.chooser);
        // a save without the party names the kind's party
        F_DataModule->Q_Kcpdsp.setSql(QStringLiteral("select 'G001' as g_sn"));
        F_DataModule->Q_Kcpdsp.open();
        w.fillHandlers();
        // Emptied after the other boxes are filled, leaving the party as the missing entry.
        w.entry->partyBox->clear();
        EXPECT_FALSE(w.entryComplete());
        EXPECT_TRUE(ui->saw(QString::fromUtf8(c.missing))) << c.missing;
    }
}

TEST_F(DocFrameKinds, ButtonMenuItemAndKeyShareOneAction)
{
    DocKind k = stocktake();
    // Name, caption, page and key are given in one place; the action, the button and the shortcut
    // are all expected to come from this entry.
    k.extraButtons = {{QStringLiteral("btnWx"), QStringLiteral("微信收款(F6)"), DocKind::Place::Entry, Qt::Key_F6}};
    // Names a command instead of a key. The end of the test shows this item sharing its state with
    // the pending page's delete button.
    k.pendingHeadMenu = {{QStringLiteral("btnRDel2"), QStringLiteral("删除单据(&Y)"), DocCommand::DeletePending}};
    KindFrame w(k);
    int runs = 0;
    QAction* pay = w.actions->named(QStringLiteral("btnWx"));
    // The handler is attached to the action alone, so a count from the key or the button proves
    // that both go through it.
    w.actions->onTrigger(pay, [&] { ++runs; });
    QPushButton* button = w.extraButton(QStringLiteral("btnWx"));
    ASSERT_NE(button, nullptr);

    EXPECT_TRUE(w.FormKeyDown(Qt::Key_F6));
    button->click();
    // One run from the key and one from the click. A second handler on the button would make it 3.
    EXPECT_EQ(runs, 2);
    pay->setEnabled(false);   // the key and the button follow the action
    EXPECT_FALSE(button->isEnabled());
    w.FormKeyDown(Qt::Key_F6);
    button->click();
    // Still 2, since neither the key nor the click may run a disabled action.
    EXPECT_EQ(runs, 2);
    button->setEnabled(true);   // and the action follows the button
    EXPECT_TRUE(pay->isEnabled());
    EXPECT_FALSE(w.FormKeyDown(Qt::Key_F3));   // no command has F3

    QAction* item = TF_DocFrame::menuItem(w.barPopupMenu2, QStringLiteral("btnRDel2"));
    ASSERT_NE(item, nullptr);
    // The menu item was never touched directly, so its change must come through the shared action;
    // the lines after it check the opposite direction.
    w.pending->btn_Dele->setEnabled(false);
    EXPECT_FALSE(item->isEnabled());
    item->setEnabled(true);
    EXPECT_TRUE(w.pending->btn_Dele->isEnabled());
}

}  // namespace
