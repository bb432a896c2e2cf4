#include "goods_support.h"
#include "masterdata/cgjh_goods_add.h"
#include "masterdata/color.h"
#include "masterdata/dwgl.h"
#include "masterdata/hjxx.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_modi.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"

#include <QComboBox>
#include <QLineEdit>
#include <functional>

// Units, colours and shelves: the list dialogs with their add dialogs, the
// deletions and the hand-back into the goods dialog that opened them.

namespace {

// One of the three name lists, described for a table of cases.
struct Kind {
    const char* label;
    const char* table;
    const char* codeField;
    const char* nameField;
    std::function<NameListBase*()> list;
    std::function<NameAddBase*()> add;       // activated
    const char* emptyMessage;
    const char* deleteQuestion;
    std::function<QComboBox*(GoodsFormBase*)> combo;
    bool newestFirst;
};

const Kind& kind(int i)
{
    static const Kind kinds[] = {
        {"unit", "jxc_dw", "dw_sn", "dw_name", [] { return Forms::get<TF_Dwgl>(); },
         [] {
             auto* a = Forms::get<TF_Dwgl_Add>();
             a->FormActivate();
             return static_cast<NameAddBase*>(a);
         },
         "单位名称必须填写！", "您确定要删除该单位信息吗！", [](GoodsFormBase* f) { return f->ComDw; }, true},
        {"colour", "jxc_color", "color_sn", "color_name", [] { return Forms::get<TF_Color>(); },
         [] {
             auto* a = Forms::get<TF_Color_Add>();
             a->FormActivate();
             return static_cast<NameAddBase*>(a);
         },
         "颜色名称必须填写！", "您确定要删除该颜色信息吗！", [](GoodsFormBase* f) { return f->comColor; }, true},
        {"shelf", "jxc_hjxx", "hj_sn", "hj_name", [] { return Forms::get<TF_HJxx>(); },
         [] {
             auto* a = Forms::get<TF_Hjxx_Add>();
             a->FormActivate();
             return static_cast<NameAddBase*>(a);
         },
         "货架名称必须填写！", "您确定要删除该货架信息吗！", [](GoodsFormBase* f) { return f->comHjxx; }, false},
    };
    return kinds[i];
}

class GoodsNames : public GoodsFixture {
protected:
    void TearDown() override
    {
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
        a->tname->setText("   ");
        a->btnSaveClick();
        EXPECT_EQ(ui->lastText(), QString::fromUtf8(k.emptyMessage));
        EXPECT_EQ(ui->messages.last().title, QStringLiteral("系统提示"));
        EXPECT_EQ(rows(k), before);

        addThroughList(k, l, QStringLiteral(" 新'名 "));
        const QString code = i == 2 ? "100002" : "100003";
        const QString stored = nameOf(k, code);
        EXPECT_FALSE(stored.isEmpty());
        EXPECT_FALSE(stored.contains('\''));
        EXPECT_TRUE(stored.startsWith(QStringLiteral("新")));
        // The new row is the list's current row, first or last by the list's order.
        db::Dataset* ds = l->cxGrid->dataset();
        EXPECT_EQ(ds->fieldByName(k.codeField).asString(), code);
        EXPECT_EQ(ds->recNo(), k.newestFirst ? 1 : ds->recordCount());
        l->reject();
    }
}

TEST_F(GoodsNames, FirstUnitOfAnEmptyTableGetsTheFirstCode)
{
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
        a = k.add();
        EXPECT_EQ(a->tname->text(), i == 2 ? QStringLiteral("上次") : QString());
    }
}

TEST_F(GoodsNames, DeleteAsksAndHandsTheCurrentRowBack)
{
    auto* modi = Forms::get<TF_Spxxgl_Modi>();
    for (int i = 0; i < 3; ++i) {
        const Kind& k = kind(i);
        SCOPED_TRACE(k.label);
        openFrom = "spxxgl_modi";
        NameListBase* l = k.list();
        l->FormActivate();
        addThroughList(k, l, QStringLiteral("待删"));
        const QString code = i == 2 ? "100002" : "100003";
        db::Dataset* ds = l->cxGrid->dataset();
        ASSERT_TRUE(ds->locate(k.codeField, code));

        ui->answers.enqueue(Ui::No);
        l->btnDelClick();
        EXPECT_EQ(ui->lastText(), QString::fromUtf8(k.deleteQuestion));
        EXPECT_EQ(ui->messages.last().title, QStringLiteral("信息提醒"));
        EXPECT_EQ(nameOf(k, code), QStringLiteral("待删"));

        ui->answers.enqueue(Ui::Yes);
        l->btnDelClick();
        EXPECT_TRUE(nameOf(k, code).isEmpty());
        // The goods dialog's list is refilled and shows the list's current row.
        QComboBox* c = k.combo(modi);
        EXPECT_EQ(c->findText(QStringLiteral("待删")), -1);
        EXPECT_EQ(c->currentText(), ds->fieldByName(k.nameField).asString());
        EXPECT_FALSE(c->currentText().isEmpty());
        l->reject();
    }
}

TEST_F(GoodsNames, DefaultShelfIsNotDeletedAndUsedNamesStayOnGoods)
{
    auto* l = Forms::get<TF_HJxx>();
    l->FormActivate();
    ASSERT_TRUE(l->cxGrid->dataset()->locate("hj_sn", "100001"));
    l->btnDelClick();
    EXPECT_EQ(ui->lastText(), QStringLiteral("默认货架不能删除！"));
    EXPECT_EQ(count("select count(*) from jxc_hjxx where hj_sn='100001'"), 1);
    l->reject();

    // A unit still used by goods may go; the goods keep the name.
    addGoods("A1", QStringLiteral("甲"));
    auto* u = Forms::get<TF_Dwgl>();
    u->FormActivate();
    ASSERT_TRUE(u->cxGrid->dataset()->locate("dw_name", QStringLiteral("台")));
    ui->answers.enqueue(Ui::Yes);
    u->btnDelClick();
    EXPECT_EQ(count("select count(*) from jxc_dw where dw_name='台'"), 0);
    EXPECT_EQ(text("select dw_name from jxc_goods where g_sn='A1'"), QStringLiteral("台"));
    u->reject();
}

// The hand-back: which combo is refilled, with which leading caption item.
struct HandBack {
    int kind;
    const char* openFrom;
    const char* caption;   // first item, empty when the names come first
};

TEST_F(GoodsNames, OkRefillsTheCallersComboAndSelectsTheCurrentName)
{
    const HandBack cases[] = {
        {0, "spxxgl_add", "增加新单位..."},    {0, "spxxgl_modi", "增加新单位..."},
        {0, "cgjh_goods_add", "增加新单位..."}, {1, "spxxgl_add", ""},
        {1, "spxxgl_modi", ""},                  {1, "cgjh_goods_add", "增加新颜色..."},
        {2, "spxxgl_add", ""},                   {2, "spxxgl_modi", ""},
        {2, "cgjh_goods_add", "增加新货架..."},
    };
    for (const HandBack& c : cases) {
        const Kind& k = kind(c.kind);
        SCOPED_TRACE(std::string(k.label) + " " + c.openFrom);
        openFrom = c.openFrom;
        GoodsFormBase* caller = openFrom == "spxxgl_add"    ? static_cast<GoodsFormBase*>(Forms::get<TF_Spxxgl_Add>())
                                : openFrom == "spxxgl_modi" ? static_cast<GoodsFormBase*>(Forms::get<TF_Spxxgl_Modi>())
                                                            : static_cast<GoodsFormBase*>(Forms::get<TF_Cgjh_Goods_Add>());
        QComboBox* combo = k.combo(caller);
        combo->clear();
        NameListBase* l = k.list();
        l->FormActivate();
        db::Dataset* ds = l->cxGrid->dataset();
        ds->last();
        const QString chosen = ds->fieldByName(k.nameField).asString();
        l->btnOKClick();
        EXPECT_EQ(l->result(), QDialog::Accepted);
        EXPECT_EQ(combo->currentText(), chosen);
        const QString cap = QString::fromUtf8(c.caption);
        const int names = rows(k);
        EXPECT_EQ(combo->count(), names + (cap.isEmpty() ? 0 : 1));
        if (!cap.isEmpty()) {
            EXPECT_EQ(combo->itemText(0), cap);
        }
        // Units and colours newest first, shelves oldest first.
        const QString firstName = combo->itemText(cap.isEmpty() ? 0 : 1);
        EXPECT_EQ(firstName, text(QStringLiteral("select top 1 %1 from %2 order by id%3")
                                      .arg(k.nameField, k.table, k.newestFirst ? " desc" : "")));
    }
    // Any other caller: nothing is refilled.
    openFrom = "xsd";
    QComboBox* combo = Forms::get<TF_Spxxgl_Add>()->ComDw;
    combo->clear();
    auto* l = Forms::get<TF_Dwgl>();
    l->FormActivate();
    l->btnOKClick();
    EXPECT_EQ(combo->count(), 0);
}

TEST_F(GoodsNames, ColourAddedFromTheModifyDialogIsSelectedThereAtOnce)
{
    openFrom = "spxxgl_modi";
    auto* l = Forms::get<TF_Color>();
    l->FormActivate();
    QComboBox* combo = Forms::get<TF_Spxxgl_Modi>()->comColor;
    combo->clear();
    auto* a = Forms::get<TF_Color_Add>();
    a->FormActivate();
    a->tname->setText(QStringLiteral("绿色"));
    a->btnSaveClick();
    EXPECT_EQ(combo->currentText(), QStringLiteral("绿色"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("绿色"));
    l->reject();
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
    const Case cases[] = {
        {0, "套", [w] { w->ComDw->setCurrentIndex(w->ComDw->findText(QStringLiteral("增加新单位..."))); w->ComDwChange(); }},
        {1, "蓝色", [w] { w->comColor->setCurrentIndex(0); w->comColorChange(); }},
        {2, "默认货架", [w] { w->comHjxx->setCurrentIndex(0); w->comHjxxChange(); }},
    };
    for (const Case& c : cases) {
        const Kind& k = kind(c.kind);
        SCOPED_TRACE(k.label);
        QString seen;
        ui->onModal = [&](QWidget* d) {
            seen = openFrom;
            auto* l = qobject_cast<NameListBase*>(d);
            EXPECT_TRUE(l->cxGrid->dataset()->locate(k.nameField, QString::fromUtf8(c.pick)));
            l->btnOKClick();
            return l->result();
        };
        c.choose();
        ui->onModal = nullptr;
        EXPECT_EQ(seen, "cgjh_goods_add");
        EXPECT_TRUE(openFrom.isEmpty());
        EXPECT_EQ(k.combo(w)->currentText(), QString::fromUtf8(c.pick));
    }
    w->FormClose();
}

}  // namespace
