/*
 * Lists the goods that can go on a purchase receipt and puts the chosen ones into the operator's
 * basket. loadGoods() picks one of five statements from the warehouse and supplier boxes and
 * narrows it by the class tree. A direct add takes the proposed price and the quantity box through
 * AddGoods(); pickOne() opens the line dialog in mode cgjh_add, where TF_Cgjh_Sele writes the
 * basket row. Both ask first when isDuplicate() finds the goods.
 */
#include "purchasing/cgjh_add.h"

#include "core/codes.h"
#include "core/oplog.h"
#include <QTableView>
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/formats.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/keyedcombo.h"
#include "platform/ui/ui.h"
#include "purchasing/cgjh.h"
#include "masterdata/classpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The dataset addresses are taken from F_DataModule while the base class is being constructed, so
// the data module must exist before the picker. The frame is a lambda, so the receipt window is
// looked up when it is called, not here.
TF_BasketPicker::Options options()
{
    TF_BasketPicker::Options o;
    o.caption = QStringLiteral("增加商品(采购进货)");
    o.goodsList = &F_DataModule->Q_GoodsJh;
    o.classGoodsList = &F_DataModule->Q_Goods2;
    o.frame = [] { return Forms::get<TF_Cgjh>(); };
    return o;
}
}  // namespace

TF_Cgjh_Add::TF_Cgjh_Add(QWidget* parent) : TF_BasketPicker(options(), parent)
{
    DBTreeView = installClassTree(this);
    doubleClickAutoSelects();
    // The basket opens only when a goods was added, but the tree and the list are reloaded on the
    // first tab either way.
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        if (Forms::get<TF_Cgjh>()->addNewGoods(QStringLiteral("cgjh_add")))
            openBasket();
        openClassTree(DBTreeView);
        cxTab->setCurrentIndex(0);
        loadGoods();
    });
}

void TF_Cgjh_Add::FormActivate()
{
    openClassTree(DBTreeView);
    TF_BasketPicker::FormActivate();
}

void TF_Cgjh_Add::loadGoods()
{
    const bool ck = chkCk->isChecked();
    const bool ghs = chkGhs->isChecked();
    const QString cls = classCondition(QStringLiteral("a."));
    // The supplier's goods are gathered once from its receipts: asked goods by
    // goods, a large book reads the supplier's lines again for each one. The
    // unary + keeps the goods walked in their order, so the first screenful
    // needs no sort of all the supplier's goods.
    QString sql;
    // Every statement must yield kc_sl and keep one %1 for the class condition. With the warehouse
    // box kc_sl is that warehouse's stock, without it the goods' total g_kc. The inner join on
    // jxc_kcsp drops goods that have no row for the warehouse; only with cs_cgyh at 1, and no
    // supplier asked, does the outer join keep them, with a null kc_sl.
    if (ck && ghs)
        sql = QStringLiteral("select a.*,b.kc_sl from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and a.g_jy=0 and "
                             "a.g_sn<>'00000000' and b.ck_sn=:ck and +a.g_sn in (select c.g_sn from jxc_jhd d,jxc_jhsp c "
                             "where c.gl_djh=d.gl_djh and d.ck_sn=:ck and d.j_status=1 and d.ghs_sn=:g)%1 "
                             "order by a.g_cgpl desc");
    else if (ghs)
        sql = QStringLiteral("select a.*,a.g_kc as kc_sl from jxc_goods a where a.g_jy=0 and a.g_sn<>'00000000' and "
                             "+a.g_sn in (select c.g_sn from jxc_jhd d,jxc_jhsp c where c.gl_djh=d.gl_djh and "
                             "d.j_status=1 and d.ghs_sn=:g)%1 order by a.g_cgpl desc");
    else if (ck && sysParams.cs_cgyh == QLatin1String("1"))
        sql = QStringLiteral("select a.*,b.kc_sl from jxc_goods a left outer join (select g_sn,kc_sl from jxc_kcsp where "
                             "ck_sn=:ck) b on a.g_sn=b.g_sn where a.g_jy=0 and a.g_sn<>'00000000'%1 order by a.g_cgpl desc");
    else if (ck)
        sql = QStringLiteral("select a.*,b.kc_sl from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and a.g_jy=0 and "
                             "a.g_sn<>'00000000' and b.ck_sn=:ck%1 order by a.g_cgpl desc");
    else
        sql = QStringLiteral("select *,g_kc as kc_sl from jxc_goods where g_jy=0 and g_sn<>'00000000'%1 order by g_cgpl desc");
    // The last statement has no table alias, so its class condition must come without the a.
    // prefix.
    openGoodsList(sql.arg(ck || ghs ? cls : classCondition(QString())));
}

void TF_Cgjh_Add::showGoodsCount()
{
    activeGrid()->setSummary(QStringLiteral("g_sn"), Summary::Count, QStringLiteral("记录数：0"));
}

// A goods counts as repeated when it is in this operator's basket or already on the served
// receipt; another operator's basket does not count.
bool TF_Cgjh_Add::isDuplicate(const QString& goods) const
{
    return !accountDb().query(QStringLiteral("select g_sn from jxc_tempspxf where g_sn=:g and a_name=:op"),
                              db::Params::of({{"g", goods}, {"op", curAdminName}})).rows.isEmpty() ||
           !accountDb().query(QStringLiteral("select g_sn from jxc_jhsp where g_sn=:g and gl_djh=:n"),
                              db::Params::of({{"g", goods}, {"n", servedNumber()}})).rows.isEmpty();
}

// repeatAnswer is cleared by beginPick(), so an answer kept in it does not reach the next pick.
void TF_Cgjh_Add::AddGoods(const QString& goods)
{
    if (isDuplicate(goods) && !askOnce(repeatAnswer, QStringLiteral("该商品已添加，需要重复添加吗？")))
        return;
    appendBasketRow(goods, proposedPurchasePrice(goods), tsl->value());
}

void TF_Cgjh_Add::btnSeleClick() { pickSelected(); }
void TF_Cgjh_Add::AutoSelect() { addFocused(); }
void TF_Cgjh_Add::beginPick() { repeatAnswer.clear(); }
void TF_Cgjh_Add::addWithDefaultQuantity(db::Dataset& goodsRow)
{
    AddGoods(goodsRow.fieldByName(QStringLiteral("g_sn")).asString());
}

// Asks for itself instead of using repeatAnswer. passFlag is cleared on both sides of the dialog
// so that no value is carried in or left behind.
void TF_Cgjh_Add::pickOne(const QString& goods)
{
    if (isDuplicate(goods) && !Ui::get().ask(QStringLiteral("该商品已添加，需要重复添加吗？")))
        return;
    passFlag.clear();
    editInLineDialog(QStringLiteral("cgjh_add"), goods);
    passFlag.clear();
}

QString TF_Cgjh_Add::sortExpression(const QString& field) const
{
    // the stock column sorts by the goods' total stock
    const QString f = field == QLatin1String("kc_sl") ? QStringLiteral("g_kc") : field;
    // With the supplier box kc_sl becomes a.g_kc, without it plain g_kc.
    return chkGhs->isChecked() ? QStringLiteral("a.") + f : f;
}
