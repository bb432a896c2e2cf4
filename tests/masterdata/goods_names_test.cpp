/*
 * Runs the same checks over three name lists (units, colours, shelves) by way of a table that
 * describes their dialogs, tables, texts and combos. Modal windows are played by ui->onModal: the
 * handler receives the window that would be shown, presses its buttons and returns its result.
 * Control goes from a goods dialog to a list, perhaps on to its add dialog, and back; the goods
 * dialog then refills its combo and selects the name chosen. Handlers hold references to locals,
 * so they are reset once the windows have closed.
 */
#include "goods_support.h"
#include "masterdata/cgjh_goods_add.h"
#include "masterdata/namelist.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_modi.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"

#include <QComboBox>
#include <QLineEdit>
#include <functional>

// Units, colours and shelves: the list dialogs with their add dialogs, the
// deletions and the choice the goods dialog that opened them takes.

namespace {

// One of the three name lists, described for a table of cases.
struct Kind {
    const char* label;
    const char* table;
    const char* codeField;
    const char* nameField;
    // Returns the list dialog without activating it; a test that uses it directly calls
    // FormActivate itself.
    std::function<NameListBase*()> list;
    std::function<NameAddBase*()> add;       // activated
    const char* emptyMessage;
    const char* deleteQuestion;
    // Picks this list's combo out of whichever goods dialog is passed in, so one case can run
    // against several openers.
    std::function<QComboBox*(GoodsFormBase*)> combo;
    // Order of both the list and the refilled combos: true puts the latest row first, false puts
    // it last.
    bool newestFirst;
    // How a goods dialog opens the list: the unit list from the unit combo's
    // caption item, the others from their buttons.
    std::function<void(GoodsFormBase*)> open;
};

// Index 0 is units, 1 colours, 2 shelves. Tests also compare the index with 2 where shelves
// differ, so the order of the entries matters.
const Kind& kind(int i)
{
    // Built on first use and kept, so the references handed out stay valid.
    static const Kind kinds[] = {
        {"unit", "jxc_dw", "dw_sn", "dw_name", [] { return Forms::get<TF_Dwgl>(); },
         [] {
             auto* a = Forms::get<TF_Dwgl_Add>();
             a->FormActivate();
             return static_cast<NameAddBase*>(a);
         },
         "单位名称必须填写！", "您确定要删除该单位信息吗！", [](GoodsFormBase* f) { return f->ComDw; }, true,
         [](GoodsFormBase* f) {
             // Not every opener has filled its combo when a test gets here, as some clear it
             // first. The caption item is added if absent, since selecting it is what asks for the
             // list.
             if (f->ComDw->findText(QStringLiteral("增加新单位...")) < 0)
                 f->ComDw->insertItem(0, QStringLiteral("增加新单位..."));
             f->ComDw->setCurrentIndex(f->ComDw->findText(QStringLiteral("增加新单位...")));
             // The handler is called by hand; the test does not depend on the index change
             // reaching it through a signal.
             f->ComDwChange();
         }},
        {"colour", "jxc_color", "color_sn", "color_name", [] { return Forms::get<TF_Color>(); },
         [] {
             auto* a = Forms::get<TF_Color_Add>();
             a->FormActivate();
             return static_cast<NameAddBase*>(a);
         },
         "颜色名称必须填写！", "您确定要删除该颜色信息吗！", [](GoodsFormBase* f) { return f->comColor; }, true,
         [](GoodsFormBase* f) { f->btnColorClick(); }},
        {"shelf", "jxc_hjxx", "hj_sn", "hj_name", [] { return Forms::get<TF_HJxx>(); },
         [] {
             auto* a = Forms::get<TF_Hjxx_Add>();
             a->FormActivate();
             return static_cast<NameAddBase*>(a);
         },
         "货架名称必须填写！", "您确定要删除该货架信息吗！", [](GoodsFormBase* f) { return f->comHjxx; }, false,
         [](GoodsFormBase* f) { f->btnGgxhClick(); }},
    };
    return kinds[i];
}

class GoodsNames : public GoodsFixture {
protected:
    void TearDown() override
    {
        // The global would otherwise carry one test's opener into the next.
        openFrom.clear();
        GoodsFixture::TearDown();
    }
    int rows(const Kind& k) { return count(QStringLiteral("select count(*) from %1").arg(k.table)); }
    QString nameOf(const Kind& k, const QString& code)
    {
        return text(QStringLiteral("select %1 from %2 where %3=:c").arg(k.nameField, k.table, k.codeField),
                    {{"c", code}});
    }
    // Adds a name through the list's "增加" with the add dialog filled by the script.
    void addThroughList(const Kind& k, NameListBase* l, const QString& name)
    {
        // Must be in place before btnAddClick, which does not return until the add dialog has been
        // dealt with.
        ui->onModal = [&](QWidget* d) {
            auto* a = qobject_cast<NameAddBase*>(d);
            a->tname->setText(name);
            a->btnSaveClick();
            return a->result();
        };
        l->btnAddClick();
        ui->onModal = nullptr;
    }
};

TEST_F(GoodsNames, AddRefusesAnEmptyNameAndStoresTheNextCodeCleaned)
{
    for (int i = 0; i < 3; ++i) {
        const Kind& k = kind(i);
        SCOPED_TRACE(k.label);
        NameListBase* l = k.list();
        l->FormActivate();
        const int before = rows(k);
        NameAddBase* a = k.add();
        // Blanks alone count as empty, so the check has to work on the trimmed name.
        a->tname->setText("   ");
        a->btnSaveClick();
        EXPECT_EQ(ui->lastText(), QString::fromUtf8(k.emptyMessage));
        EXPECT_EQ(ui->messages.last().title, QStringLiteral("系统提示"));
        EXPECT_EQ(rows(k), before);

        // Carries a blank at each end and a quote inside. The stored name must begin with the
        // first character and hold no quote.
        addThroughList(k, l, QStringLiteral(" 新'名 "));
        // Codes continue from the rows already in the table: after 100002 for units and colours,
        // after 100001 for shelves.
        const QString code = i == 2 ? "100002" : "100003";
        const QString stored = nameOf(k, code);
        EXPECT_FALSE(stored.isEmpty());
        EXPECT_FALSE(stored.contains('\''));
        EXPECT_TRUE(stored.startsWith(QStringLiteral("新")));
        // The new row is the list's current row, first or last by the list's order.
        db::Dataset* ds = l->cxGrid->dataset();
        EXPECT_EQ(ds->fieldByName(k.codeField).asString(), code);
        // Record numbers start at 1, so the new row is 1 in a newest-first list and equals the
        // record count otherwise.
        EXPECT_EQ(ds->recNo(), k.newestFirst ? 1 : ds->recordCount());
        l->reject();
    }
}

TEST_F(GoodsNames, FirstUnitOfAnEmptyTableGetsTheFirstCode)
{
    // With no earlier code to continue from, numbering starts at 100001.
    accountDb().exec("delete from jxc_dw");
    auto* a = Forms::get<TF_Dwgl_Add>();
    a->FormActivate();
    a->tname->setText(QStringLiteral("箱"));
    a->btnSaveClick();
    EXPECT_EQ(text("select dw_sn from jxc_dw where dw_name=:n", {{"n", QStringLiteral("箱")}}), "100001");
}

TEST_F(GoodsNames, OnlyTheShelfAddDialogKeepsItsText)
{
    for (int i = 0; i < 3; ++i) {
        const Kind& k = kind(i);
        SCOPED_TRACE(k.label);
        NameAddBase* a = k.add();
        a->tname->setText(QStringLiteral("上次"));
        a->reject();
        // Activates the dialog a second time after it was left with text in it. Units and colours
        // come back blank; the shelf dialog still shows the earlier text.
        a = k.add();
        EXPECT_EQ(a->tname->text(), i == 2 ? QStringLiteral("上次") : QString());
    }
}

TEST_F(GoodsNames, DeleteAsksAndTheOpenerTakesTheRowLeftCurrent)
{
    auto* modi = Forms::get<TF_Spxxgl_Modi>();
    for (int i = 0; i < 3; ++i) {
        const Kind& k = kind(i);
        SCOPED_TRACE(k.label);
        NameListBase* l = k.list();
        l->FormActivate();
        addThroughList(k, l, QStringLiteral("待删"));
        // The list is closed again here because the goods dialog is to open it itself further
        // down.
        l->reject();
        const QString code = i == 2 ? "100002" : "100003";

        QString current;
        ui->onModal = [&](QWidget* d) {
            auto* shown = qobject_cast<NameListBase*>(d);
            db::Dataset* ds = shown->cxGrid->dataset();
            EXPECT_TRUE(ds->locate(k.codeField, code));
            // No comes first and must leave the row in place; only then can the same row be
            // deleted with Yes.
            ui->answers.enqueue(Ui::No);
            shown->btnDelClick();
            EXPECT_EQ(ui->lastText(), QString::fromUtf8(k.deleteQuestion));
            EXPECT_EQ(ui->messages.last().title, QStringLiteral("信息提醒"));
            EXPECT_EQ(nameOf(k, code), QStringLiteral("待删"));
            ui->answers.enqueue(Ui::Yes);
            shown->btnDelClick();
            EXPECT_TRUE(nameOf(k, code).isEmpty());
            // Deleting moves the dataset to a neighbouring row. OK hands that one back, so its
            // name is noted before the window closes.
            current = ds->fieldByName(k.nameField).asString();
            shown->btnOKClick();
            return shown->result();
        };
        k.open(modi);
        ui->onModal = nullptr;
        // The goods dialog's list is refilled and shows the row left current.
        QComboBox* c = k.combo(modi);
        EXPECT_EQ(c->findText(QStringLiteral("待删")), -1);
        // Without this, two empty strings would satisfy the comparison below.
        EXPECT_FALSE(current.isEmpty());
        EXPECT_EQ(c->currentText(), current);
    }
}

TEST_F(GoodsNames, LeavingTheListWithoutAChoiceLeavesTheOpenersName)
{
    auto* add = Forms::get<TF_Cgjh_Goods_Add>();
    auto leave = [this](bool addFirst) {
        // addFirst is captured by value because the handler runs after leave has returned, when a
        // reference to the parameter would dangle.
        ui->onModal = [this, addFirst](QWidget* d) {
            // One handler serves both windows. Pressing add in the list calls it again for the add
            // dialog while the first call is still waiting, so it has to tell them apart by type.
            if (auto* a = qobject_cast<NameAddBase*>(d)) {
                a->tname->setText(QStringLiteral("新增"));
                a->btnSaveClick();
                return a->result();
            }
            auto* l = qobject_cast<NameListBase*>(d);
            if (addFirst)
                l->btnAddClick();
            l->reject();
            return l->result();
        };
    };
    // Colour and shelf: their buttons open the lists whatever is chosen.
    for (int i = 1; i < 3; ++i) {
        // Units are not in this loop: their list is opened by selecting the caption item, which
        // already replaces the earlier choice.
        const Kind& k = kind(i);
        SCOPED_TRACE(k.label);
        QComboBox* c = k.combo(add);
        c->clear();
        c->addItem(QStringLiteral("原有"));
        c->setCurrentIndex(0);
        leave(false);
        k.open(add);
        // Still one item, so leaving without a change does not refill the combo at all.
        EXPECT_EQ(c->count(), 1);
        EXPECT_EQ(c->currentText(), QStringLiteral("原有"));
    }
    // A name added before leaving is offered but not chosen.
    for (int i = 0; i < 3; ++i) {
        const Kind& k = kind(i);
        SCOPED_TRACE(k.label);
        QComboBox* c = k.combo(add);
        c->clear();
        leave(true);
        k.open(add);
        EXPECT_GE(c->findText(QStringLiteral("新增")), 0);
        // For units the caption item was selected in order to open the list; that selection must
        // be gone as well.
        EXPECT_EQ(c->currentIndex(), -1);
    }
    ui->onModal = nullptr;
}

// The hand-back: which combo is refilled, with which leading caption item.
struct HandBack {
    // Index passed to kind().
    int kind;
    const char* opener;
    const char* caption;   // first item, empty when the names come first
};

TEST_F(GoodsNames, OkRefillsTheCallersComboAndSelectsTheCurrentName)
{
    // All nine pairs of list and opener. Units have a caption item in every dialog, colours and
    // shelves only in the quick one.
    const HandBack cases[] = {
        {0, "spxxgl_add", "增加新单位..."},    {0, "spxxgl_modi", "增加新单位..."},
        {0, "cgjh_goods_add", "增加新单位..."}, {1, "spxxgl_add", ""},
        {1, "spxxgl_modi", ""},                  {1, "cgjh_goods_add", "增加新颜色..."},
        {2, "spxxgl_add", ""},                   {2, "spxxgl_modi", ""},
        {2, "cgjh_goods_add", "增加新货架..."},
    };
    for (const HandBack& c : cases) {
        const Kind& k = kind(c.kind);
        SCOPED_TRACE(std::string(k.label) + " " + c.opener);
        const QString from = QString::fromUtf8(c.opener);
        GoodsFormBase* caller = from == "spxxgl_add"    ? static_cast<GoodsFormBase*>(Forms::get<TF_Spxxgl_Add>())
                                : from == "spxxgl_modi" ? static_cast<GoodsFormBase*>(Forms::get<TF_Spxxgl_Modi>())
                                                        : static_cast<GoodsFormBase*>(Forms::get<TF_Cgjh_Goods_Add>());
        QComboBox* combo = k.combo(caller);
        // Starts empty, so any name found later was put there by the hand-back.
        combo->clear();
        QString chosen;
        ui->onModal = [&](QWidget* d) {
            auto* l = qobject_cast<NameListBase*>(d);
            db::Dataset* ds = l->cxGrid->dataset();
            // Moves off the first row where there are several, so a combo that simply selects its
            // first name would not pass.
            ds->last();
            chosen = ds->fieldByName(k.nameField).asString();
            l->btnOKClick();
            EXPECT_EQ(l->result(), QDialog::Accepted);
            return l->result();
        };
        k.open(caller);
        ui->onModal = nullptr;
        EXPECT_EQ(combo->currentText(), chosen);
        const QString cap = QString::fromUtf8(c.caption);
        const int names = rows(k);
        // The combo holds every stored name plus the caption, if there is one: two names under a
        // caption make three items.
        EXPECT_EQ(combo->count(), names + (cap.isEmpty() ? 0 : 1));
        if (!cap.isEmpty()) {
            EXPECT_EQ(combo->itemText(0), cap);
        }
        // Units and colours newest first, shelves oldest first.
        const QString firstName = combo->itemText(cap.isEmpty() ? 0 : 1);
        EXPECT_EQ(firstName, text(QStringLiteral("select top 1 %1 from %2 order by id%3")
                                      .arg(k.nameField, k.table, k.newestFirst ? " desc" : "")));
    }
    // A list opened by anything else: no goods dialog's list is touched.
    QComboBox* combo = Forms::get<TF_Spxxgl_Add>()->ComDw;
    combo->clear();
    auto* l = Forms::get<TF_Dwgl>();
    l->FormActivate();
    l->btnOKClick();
    EXPECT_EQ(combo->count(), 0);
    // The list still knows what was chosen; it just has no goods dialog to pass it to.
    EXPECT_FALSE(l->chosenName().isEmpty());
}

TEST_F(GoodsNames, ColourAddedFromTheModifyDialogIsChosenThere)
{
    auto* modi = Forms::get<TF_Spxxgl_Modi>();
    QComboBox* combo = modi->comColor;
    combo->clear();
    ui->onModal = [&](QWidget* d) {
        if (auto* a = qobject_cast<NameAddBase*>(d)) {
            a->tname->setText(QStringLiteral("绿色"));
            a->btnSaveClick();
            return a->result();
        }
        auto* l = qobject_cast<NameListBase*>(d);
        l->btnAddClick();
        // Nothing is located between add and OK: the row just added is current, so OK takes it.
        l->btnOKClick();
        return l->result();
    };
    modi->btnColorClick();
    ui->onModal = nullptr;
    EXPECT_EQ(combo->currentText(), QStringLiteral("绿色"));
    // Colours are listed newest first and this dialog has no caption, so the new name is at index
    // 0.
    EXPECT_EQ(combo->itemText(0), QStringLiteral("绿色"));
}

// The quick dialog's lists open their windows from their first item.
TEST_F(GoodsNames, QuickDialogsFirstItemsOpenTheListsAndTakeTheChoiceBack)
{
    sysParams.cs_pyjm = "0";
    auto* w = Forms::get<TF_Cgjh_Goods_Add>();
    w->FormActivate();
    struct Case {
        int kind;
        const char* pick;
        std::function<void()> choose;
    };
    // The unit caption is looked up by its text, while for colours and shelves it is taken to be
    // at index 0. FormActivate must already have filled the combos.
    const Case cases[] = {
        {0, "套", [w] { w->ComDw->setCurrentIndex(w->ComDw->findText(QStringLiteral("增加新单位..."))); w->ComDwChange(); }},
        {1, "蓝色", [w] { w->comColor->setCurrentIndex(0); w->comColorChange(); }},
        {2, "默认货架", [w] { w->comHjxx->setCurrentIndex(0); w->comHjxxChange(); }},
    };
    for (const Case& c : cases) {
        const Kind& k = kind(c.kind);
        SCOPED_TRACE(k.label);
        // Stays empty if no window opens, and the class name comparison below then fails.
        const char* seen = "";
        ui->onModal = [&](QWidget* d) {
            seen = d->metaObject()->className();
            auto* l = qobject_cast<NameListBase*>(d);
            EXPECT_TRUE(l->cxGrid->dataset()->locate(k.nameField, QString::fromUtf8(c.pick)));
            l->btnOKClick();
            return l->result();
        };
        c.choose();
        ui->onModal = nullptr;
        // The list is fetched here only for its class name, to confirm that the right window was
        // opened.
        EXPECT_STREQ(seen, k.list()->metaObject()->className());
        EXPECT_EQ(k.combo(w)->currentText(), QString::fromUtf8(c.pick));
    }
    w->FormClose();
}

}  // namespace
