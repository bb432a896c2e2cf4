// What each kind of document window will take from the shared pieces: its
// picker's columns, its line dialog's history and its party finder, all run
// against a fresh book.
#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "coreui/basket.h"
#include "coreui/linedialog.h"
#include "coreui/partyfinder.h"
#include "platform/ui/datagrid.h"
#include "support/accountfixture.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using KindMaps = AccountFixture;

void expectFields(const db::Dataset& q, const QList<DocColumn>& columns, const char* what)
{
    for (const DocColumn& c : columns)
        EXPECT_GE(q.fieldIndex(c.field), 0) << what << " " << c.field.toStdString();
}

// The goods lists of every picker select the goods with their stock row in
// the warehouse; the basket is the one basket view over the work rows.
TEST_F(KindMaps, PickerColumnsAndHistoryRunOnAFreshBook)
{
    db::Dataset goods(&accountDb()), basket(&accountDb());
    goods.setSql("select a.*,b.kc_sl,b.kc_cbj from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn");
    goods.open();
    basket.setSql(TF_BasketPicker::basketSql());
    basket.params() = db::Params::of({{"op", curAdminName}});
    basket.open();
    for (const DocKindDef* k : dockinds::all()) {
        SCOPED_TRACE(k->key.toStdString());
        const PickerColumns p = PickerColumns::of(*k);
        expectFields(goods, p.goods, "goods");
        expectFields(basket, p.basket, "basket");
        const LineHistory h = LineHistory::of(*k);
        if (!h.list)
            continue;
        for (const QString& party : {QString(), h.partyCondition}) {
            h.list->setSql(h.sql.arg(party));
            h.list->params() = db::Params::of({{"g", "G001"}, {"s", "100001"}});
            ASSERT_NO_THROW(h.list->open()) << h.list->sql().toStdString();
            expectFields(*h.list, h.columns, "history");
        }
    }
    // the kinds' own values show in their baskets as the service stages them
    for (const auto& [key, role] : {std::pair{"XS", &DocKindDef::lineRate}, {"XS", &DocKindDef::lineCost},
                                    {"XS", &DocKindDef::lineGift}, {"PD", &DocKindDef::lineBookQty},
                                    {"DB", &DocKindDef::lineSalePrice}}) {
        QStringList fields;
        for (const DocColumn& c : PickerColumns::of(dockinds::byKey(key)).basket)
            fields << c.field;
        EXPECT_TRUE(fields.contains(docs::stagingColumn(role))) << key;
    }
    EXPECT_TRUE(LineHistory::of(dockinds::byKey("XS")).sql.contains("jxc_lsxssp"));
    EXPECT_EQ(LineHistory::of(dockinds::byKey("PD")).list, nullptr);
}

// The department documents' finder: their panel's names and texts over the
// departments.
TEST_F(KindMaps, DepartmentFinderOpensOverTheDepartments)
{
    QWidget host;
    const PartySource source = partySourceOf(PartyType::Department);
    PartyFinder f(source, true, &host);
    EXPECT_EQ(f.objectName(), "cxPanelBm");
    EXPECT_EQ(f.caption->text(), "查找部门F2)：");
    EXPECT_EQ(f.search->objectName(), "tbmkey");
    ASSERT_NE(f.addButton, nullptr);
    EXPECT_EQ(f.addButton->text(), "添加(F8)");
    EXPECT_EQ(f.modifyButton, nullptr);
    EXPECT_EQ(f.order, nullptr);
    EXPECT_EQ(source.current, &curDeSn);
    EXPECT_EQ(source.missingMessage(), "请选择部门！");

    f.openList("0");
    EXPECT_EQ(f.grid->model()->rowCount(), 5);
    EXPECT_EQ(f.grid->cellText(0, "de_name"), "默认部门");
    f.filter("部门");
    EXPECT_EQ(f.grid->model()->rowCount(), 2);
    f.filter("100003");
    ASSERT_EQ(f.grid->model()->rowCount(), 1);
    QString name, code;
    ASSERT_TRUE(f.selected(name, code));
    EXPECT_EQ(name, "设备部");
    EXPECT_EQ(code, "100003");
}

}  // namespace
