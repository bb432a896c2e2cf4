/*
 * Fills the sales picker's goods lists and turns picks into basket rows in jxc_tempspxf, which are
 * kept apart by operator name. A filter or class choice becomes SQL in loadGoods, and a pick then
 * either writes a row directly with the looked-up price and cost, or opens a line dialog for the
 * goods. The gift variant reuses the sales picker with its own list and its own pick steps,
 * writing rows at price 0. The document being served is reached through the frame function in the
 * options.
 */
#include "sales/spxs_add.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/proposals.h"
#include "core/rounding.h"
#include "coreui/docframe.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/classpage.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "sales/spxs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

// The frame comes as a function, so the sales window is looked up when a method calls it, not
// while the options are being built.
TF_BasketPicker::Options TF_Spxs_Add::salesOptions(const QString& caption, std::function<TF_DocFrame*()> frame)
{
    Options o;
    o.caption = caption;
    o.goodsList = &F_DataModule->Q_GoodsXs;
    o.classGoodsList = &F_DataModule->Q_Goods2;
    o.seleHint = QStringLiteral("把左侧选中的的商品添加到当前的销售单据上！--快捷键 F8");
    o.columns = PickerColumns::of(dockinds::byKey(QStringLiteral("XS")));
    o.frame = std::move(frame);
    return o;
}

TF_Spxs_Add::TF_Spxs_Add(QWidget* parent)
    : TF_Spxs_Add(salesOptions(QStringLiteral("增加商品(商品销售)"), [] { return static_cast<TF_DocFrame*>(Forms::get<TF_Spxs>()); }),
                  parent)
{
}

TF_Spxs_Add::TF_Spxs_Add(const Options& o, QWidget* parent) : TF_BasketPicker(o, parent)
{
    DBTreeView = installClassTree(this);
    doubleClickAutoSelects();
    // the purchase filter boxes mean the customer's goods and the warehouse's here
    chkKh = chkGhs;
    // Both filter boxes are tested for null here and in loadGoods, because a picker may be built
    // without them.
    if (chkKh)
        chkKh->setText(QStringLiteral("显示当前客户的商品"));
    if (chkCk)
        chkCk->setText(QStringLiteral("显示当前仓库的商品"));
    if (btnAdd)
        btnAdd->hide();
}

void TF_Spxs_Add::FormActivate()
{
    m_short.clear();
    openClassTree(DBTreeView);
    TF_BasketPicker::FormActivate();
    // With cs_kc off and checksStock on, loadGoods lists only goods in stock and never reads this
    // box, so showing it would offer a choice without effect.
    if (chkCk)
        chkCk->setVisible(isTrue(sysParams.cs_kc));
}

void TF_Spxs_Add::loadGoods()
{
    const QString cls = classCondition(QStringLiteral("a."));
    const bool customer = chkKh && chkKh->isChecked();
    const bool negativeAllowed = isTrue(sysParams.cs_kc);
    QString sql;
    if (!negativeAllowed && checksStock) {
        // only goods the warehouse has in stock
        const QString bought = customer ? QStringLiteral(",(select distinct g_sn from jxc_lsxssp x,jxc_lsxsd y where "
                                                         "x.gl_djh=y.gl_djh and y.ls_status=1 and y.ck_sn=:ck and "
                                                         "y.kh_sn=:k) d")
                                        : QString();
        // The distinct subquery gives one row per goods; joining the sales lines directly would
        // list goods sold three times three times. Here the customer's past sales count only if
        // they left from warehouse :ck, while the other branch counts them from any warehouse.
        sql = QStringLiteral("select a.*,b.kc_sl from jxc_goods a%1,jxc_kcsp b where a.g_sn=b.g_sn%2 and a.g_jy=0 and "
                             "a.g_sn<>'00000000' and b.ck_sn=:ck%3 and b.kc_sl>0 order by a.g_xspl desc")
                  .arg(bought, customer ? QStringLiteral(" and a.g_sn=d.g_sn") : QString(), cls);
    } else {
        const QString join = chkCk && chkCk->isChecked() ? QStringLiteral("inner") : QStringLiteral("left outer");
        const QString goods = customer ? QStringLiteral("(select m.* from jxc_goods m inner join (select distinct g_sn from "
                                                        "jxc_lsxssp x,jxc_lsxsd y where x.gl_djh=y.gl_djh and "
                                                        "y.ls_status=1 and y.kh_sn=:k) n on m.g_sn=n.g_sn)")
                                       : QStringLiteral("jxc_goods");
        // The warehouse condition sits inside the subquery: in the outer where it would drop goods
        // without a stock row and undo the left outer join. Those goods show 0 through iif. The
        // inner join keeps goods that have a stock row, even one of 0 or less.
        sql = QStringLiteral("select a.*,iif(b.kc_sl is null,0,b.kc_sl) as kc_sl from %1 a %2 join (select g_sn,kc_sl "
                             "from jxc_kcsp where ck_sn=:ck) b on a.g_sn=b.g_sn where a.g_jy=0 and a.g_sn<>'00000000'%3 "
                             "order by a.g_xspl desc")
                  .arg(goods, join, cls);
    }
    openGoodsList(sql);
}

void TF_Spxs_Add::showGoodsCount()
{
    activeGrid()->setSummary(QStringLiteral("g_sn"), Summary::Count, QStringLiteral("商品数：0"));
}

QString TF_Spxs_Add::sortExpression(const QString& field) const
{
    // g_sn exists on both sides of the join, so a bare column name could be ambiguous. Stock sorts
    // by the stored b.kc_sl, not by the iif value shown.
    return field == QLatin1String("kc_sl") ? QStringLiteral("b.kc_sl") : QStringLiteral("a.") + field;
}

// Looks in the operator's own basket first, then among the lines of the served document. For a
// pending document the lines of every operator count, even when ownLinesOnly is asked for.
bool TF_Spxs_Add::isDuplicate(const QString& goods, bool ownLinesOnly) const
{
    const DocKindDef& k = m_opt.frame()->def();
    const bool own = ownLinesOnly && !servesPending();
    return !accountDb().query(QStringLiteral("select g_sn from jxc_tempspxf where g_sn=:g and a_name=:op"),
                              db::Params::of({{"g", goods}, {"op", curAdminName}})).rows.isEmpty() ||
           !accountDb().query(QStringLiteral("select g_sn from %1 where g_sn=:g and gl_djh=:n%2")
                                  .arg(k.lineTable, own ? QStringLiteral(" and a_name=:op") : QString()),
                              own ? db::Params::of({{"g", goods}, {"n", servedNumber()}, {"op", curAdminName}})
                                  : db::Params::of({{"g", goods}, {"n", servedNumber()}})).rows.isEmpty();
}

// Both questions come before the insert, so a refusal leaves the basket as it was. The answers go
// through m_repeat and m_short, which beginPick empties so that they don't carry over into the
// next pick.
void TF_Spxs_Add::AddGoods(const QString& goods, double stock)
{
    if (isDuplicate(goods, false) && !askOnce(m_repeat, QStringLiteral("该商品已添加，需要重复添加吗？")))
        return;
    if (checksStock && stock < 1 && !mayGoShortOnce(m_short, QStringLiteral("库存数量小于销售数量，不能销售！")))
        return;
    const double price = getSalePrice(addGhsSn, goods).toDouble();
    const double cost = getCostPrice(goods, addCkSn, servedDate());
    const double qty = tsl->value();
    // With a price of 3.333 and a quantity of 3 the total is 9.999; it is stored as 10 if
    // totalDecimals() is 2, and stays 9.999 with 6 decimals.
    const int n = isTrue(sysParams.cs_zjews) ? totalDecimals() : 6;
    accountDb().exec(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_cbj,ts_zcb,a_name,t_ph,"
                                    "t_zp) values (:g,:dj,:sl,:zje,1,:cbj,:zcb,:op,'','')"),
                     db::Params::of({{"g", goods}, {"dj", price}, {"sl", qty}, {"zje", roundTo(price * qty, n)},
                                     {"cbj", cost}, {"zcb", roundTo(cost * qty, n)}, {"op", curAdminName}}));
}

void TF_Spxs_Add::btnSeleClick() { pickSelected(); }
void TF_Spxs_Add::AutoSelect() { addFocused(); }

void TF_Spxs_Add::beginPick()
{
    m_repeat.clear();
    m_short.clear();
}

void TF_Spxs_Add::addWithDefaultQuantity(db::Dataset& goodsRow)
{
    // The stock figure is read from the list row, so every query loadGoods builds must supply a
    // kc_sl column.
    AddGoods(goodsRow.fieldByName(QStringLiteral("g_sn")).asString(), goodsRow.fieldByName(QStringLiteral("kc_sl")).asFloat());
}

void TF_Spxs_Add::pickOne(const QString& goods)
{
    // Unlike AddGoods, this asks afresh each time and, on the entry page, ignores lines other
    // operators entered under the same number.
    if (isDuplicate(goods, true) && !Ui::get().ask(QStringLiteral("该商品已添加，需要重复添加吗？")))
        return;
    editInLineDialog(m_opt.frame()->kind().entryKey + QStringLiteral("_add"), goods);
}

// --- gifts -------------------------------------------------------------------

namespace {
TF_BasketPicker::Options giftOptions()
{
    TF_BasketPicker::Options o = TF_Spxs_Add::salesOptions(QStringLiteral("增加商品(商品赠送)"),
                                                           [] { return static_cast<TF_DocFrame*>(Forms::get<TF_Spxs>()); });
    // The gift list reads neither filter box, and its direct pick writes a fixed quantity of 1.
    o.defaultQuantity = false;
    o.filterBoxes = false;
    o.newGoodsButton = false;
    o.basketEditable = false;
    return o;
}
}  // namespace

TF_Spxs_Add2::TF_Spxs_Add2(QWidget* parent) : TF_Spxs_Add(giftOptions(), parent) {}

void TF_Spxs_Add2::loadGoods()
{
    // The plain join leaves out gifts with no stock row in the warehouse, even when cs_kc is on;
    // with cs_kc off, those at 0 or below go too.
    openGoodsList(QStringLiteral("select a.*,b.kc_sl from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and a.g_jy=0 and "
                                 "a.g_iszp<>0 and b.ck_sn=:ck%1%2 order by a.g_xspl desc")
                      .arg(classCondition(QStringLiteral("a.")),
                           settingOff(sysParams.cs_kc) ? QStringLiteral(" and b.kc_sl>0 ") : QString()));
}

void TF_Spxs_Add2::btnSeleClick()
{
    db::Dataset& q = *activeGoods();
    if (!q.active() || q.isEmpty())
        return;
    const QString goods = q.fieldByName(QStringLiteral("g_sn")).asString();
    // A gift already in the basket is refused outright, where the sales picker would ask. Only the
    // basket is searched, not the document's lines.
    if (!accountDb().query(QStringLiteral("select g_sn from jxc_tempspxf where g_sn=:g and a_name=:op"),
                           db::Params::of({{"g", goods}, {"op", curAdminName}})).rows.isEmpty()) {
        showMessage(QStringLiteral("该商品已加入，不能重复加入！"));
        return;
    }
    if (q.fieldByName(QStringLiteral("kc_sl")).asFloat() <= 0 && settingOff(sysParams.cs_kc)) {
        showMessage(QStringLiteral("库存为零不能销售！"));
        return;
    }
    // The mode and goods code are handed over in shared variables, so they must be set before the
    // window opens and cleared afterwards, or a later opening would find them still set.
    editMode = m_opt.frame()->kind().entryKey + QStringLiteral("_add");
    curGoodsSn = goods;
    Forms::showByClassName(m_opt.frame()->kind().giftWindow);
    editMode.clear();
    curGoodsSn.clear();
    openBasket();
    tkey->setFocus();
}

void TF_Spxs_Add2::AutoSelect()
{
    db::Dataset& q = *activeGoods();
    if (!q.active() || q.isEmpty() || q.recNo() == 0)
        return;
    if (q.fieldByName(QStringLiteral("kc_sl")).asFloat() < 1 && !mayGoShort(QStringLiteral("库存数量小于出库数量，不能出库！")))
        return;
    const QString goods = q.fieldByName(QStringLiteral("g_sn")).asString();
    const double cost = getCostPrice(goods, addCkSn, servedDate());
    // The quantity is 1, so unit cost and total cost are the same: a cost of 12.5 goes into both
    // ts_cbj and ts_zcb, while price and total stay 0. The text in t_zp marks the row as a gift;
    // AddGoods leaves it empty.
    accountDb().exec(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_cbj,ts_zcb,a_name,t_ph,"
                                    "t_zp) values (:g,0,1,0,1,:cbj,:cbj,:op,'','(赠品)')"),
                     db::Params::of({{"g", goods}, {"cbj", cost}, {"op", curAdminName}}));
    openBasket();
}

TF_Spxs_Sele2::TF_Spxs_Sele2(QWidget* parent)
    : TF_Spxs_Sele(QStringLiteral("商品信息(商品赠送)"), [] { return static_cast<TF_DocFrame*>(Forms::get<TF_Spxs>()); }, true,
                   parent)
{
    // The base constructor has already finished here, so code it runs cannot rely on this flag or
    // on the message below.
    m_gift = true;
    m_noQuantity = QStringLiteral("数量不能为0或负数，重新输入！");
}
