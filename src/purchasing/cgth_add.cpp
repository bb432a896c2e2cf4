/*
 * Lets the operator pick goods for the purchase return being entered. loadGoods builds one of four
 * statements from cs_ct and cs_kc, and sortExpression has to name the stock column as that
 * statement does. A direct add goes through addWithDefaultQuantity to AddGoods, which checks the
 * stock and appends one piece; pickOne opens the line dialog instead. shortageAnswer is shared by
 * the adds of one pick, so it must be cleared before each new one.
 */
#include "purchasing/cgth_add.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "purchasing/cgth.h"
#include "masterdata/classpage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {
TF_BasketPicker::Options options()
{
    // The return window is looked up when the function is called, not when the picker is built.
    // options() is a free function because its result is needed for the base class, before this
    // object exists.
    return TF_BasketPicker::Options::oneByOne(
        QStringLiteral("增加商品(采购退货)"),
        QStringLiteral("把左侧选中的的商品添加到当前的退货单据上！\n快捷键 F8"),
        &F_DataModule->Q_GoodsTh, &F_DataModule->Q_Goods2, QStringLiteral("CJ"), [] { return Forms::get<TF_Cgth>(); });
}
}  // namespace

TF_Cgth_Add::TF_Cgth_Add(QWidget* parent) : TF_BasketPicker(options(), parent)
{
    DBTreeView = installClassTree(this);
    doubleClickAutoSelects();
}

void TF_Cgth_Add::FormActivate()
{
    shortageAnswer.clear();
    openClassTree(DBTreeView);
    TF_BasketPicker::FormActivate();
}

void TF_Cgth_Add::loadGoods()
{
    // With cs_ct on, only goods from approved receipts of the current supplier are listed.
    const bool ct = !settingOff(sysParams.cs_ct);
    // With cs_kc on, goods without stock are listed too, through an outer join that shows a
    // missing stock row as 0. With it off, the warehouse must hold more than 0 of the goods.
    const bool kc = isTrue(sysParams.cs_kc);
    const QString cls = classCondition(QStringLiteral("a."));
    QString sql;
    if (ct && kc)
        sql = QStringLiteral("select a.*,coalesce(b.kc_sl,0) as kc_sl from (select m.* from jxc_goods m inner join "
                             "(select distinct g_sn from jxc_jhsp x,jxc_jhd y where x.gl_djh=y.gl_djh and y.j_status=1 and "
                             "y.ghs_sn=:g) n on m.g_sn=n.g_sn) a left outer join (select g_sn,kc_sl from jxc_kcsp "
                             "where ck_sn=:ck) b on a.g_sn=b.g_sn where a.g_jy=0 and a.g_sn<>'00000000'%1 order by a.g_cgpl desc");
    else if (ct)
        sql = QStringLiteral("select a.*,d.kc_sl from jxc_goods a,(select distinct g_sn from jxc_jhsp x,jxc_jhd y where "
                             "x.gl_djh=y.gl_djh and y.j_status=1 and y.ck_sn=:ck and y.ghs_sn=:g) b,jxc_kcsp d where "
                             "a.g_sn=b.g_sn and a.g_sn=d.g_sn and a.g_jy=0 and a.g_sn<>'00000000' and d.ck_sn=:ck%1 and "
                             "d.kc_sl>0 order by a.g_cgpl desc");
    else if (kc)
        sql = QStringLiteral("select a.*,coalesce(b.kc_sl,0) as kc_sl from jxc_goods a left outer join (select g_sn,kc_sl "
                             "from jxc_kcsp where ck_sn=:ck) b on a.g_sn=b.g_sn where a.g_jy=0 and a.g_sn<>'00000000'%1 "
                             "order by a.g_cgpl desc");
    else
        sql = QStringLiteral("select distinct a.*,d.kc_sl from jxc_goods a,jxc_kcsp d where a.g_sn=d.g_sn and a.g_jy=0 and "
                             "a.g_sn<>'00000000'%1 and d.ck_sn=:ck and d.kc_sl>0 order by a.g_cgpl desc");
    // The class condition lands directly behind another condition in all four statements, so it
    // must be empty or begin with a space and its own "and".
    openGoodsList(sql.arg(cls));
}

void TF_Cgth_Add::showGoodsCount()
{
    DataGrid* g = activeGrid();
    g->setFooterText(QStringLiteral("g_sn"), QStringLiteral("合计数量"));
    g->setSummary(QStringLiteral("g_name"), Summary::Count);
}

void TF_Cgth_Add::AddGoods(const QString& goods, double stock)
{
    // The limit is 1 because one piece is added: a stock of 1 passes, 0.5 or 0 does not. The
    // answer is kept in shortageAnswer, so further short goods of the same pick can use it.
    if (stock < 1 && !mayGoShortOnce(shortageAnswer, QStringLiteral("库存数量小于退货数量，不能退货！"),
                                 QStringLiteral("库存数量小于退货数量，退货后将产生负库存，继续退货吗?")))
        return;
    appendBasketRow(goods, proposedPurchasePrice(goods), 1);
}

void TF_Cgth_Add::btnSeleClick() { pickSelected(); }
void TF_Cgth_Add::AutoSelect() { addFocused(); }
// Forgets the last answer, so agreeing to a shortage in one pick does not carry over to the next.
void TF_Cgth_Add::beginPick() { shortageAnswer.clear(); }

// Passes the total stock g_kc, not the warehouse stock kc_sl that the list selects. The stock of
// the chosen warehouse is compared when the return is saved, in TF_Cgth::btnOKClick.
void TF_Cgth_Add::addWithDefaultQuantity(db::Dataset& goodsRow)
{
    AddGoods(goodsRow.fieldByName(QStringLiteral("g_sn")).asString(), goodsRow.fieldByName(QStringLiteral("g_kc")).asFloat());
}

void TF_Cgth_Add::pickOne(const QString& goods) { editInLineDialog(QStringLiteral("cgth_add"), goods); }

// The prefixes are the table aliases of loadGoods: stock comes from b in both statements for cs_kc
// on and from d in the other two. With cs_ct on and cs_kc off, b has only g_sn, so the wrong
// prefix would make the statement fail. Change both methods together.
QString TF_Cgth_Add::sortExpression(const QString& field) const
{
    if (field == QLatin1String("kc_sl"))
        return isTrue(sysParams.cs_kc) ? QStringLiteral("b.kc_sl") : QStringLiteral("d.kc_sl");
    return QStringLiteral("a.") + field;
}
