#include "purchasing/cgth_add.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "purchasing/cgth.h"
#include "masterdata/pickerclasspage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {
TF_BasketPicker::Options options()
{
    TF_BasketPicker::Options o;
    o.caption = QStringLiteral("增加商品(采购退货)");
    o.defaultQuantity = false;
    o.filterBoxes = false;
    o.newGoodsButton = false;
    o.goodsList = &F_DataModule->Q_GoodsTh;
    o.classGoodsList = &F_DataModule->Q_Goods2;
    o.basketEditable = false;
    o.seleHint = QStringLiteral("把左侧选中的的商品添加到当前的退货单据上!\n快捷键 F8");
    o.frame = [] { return Forms::get<TF_Cgth>(); };
    return o;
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
    const bool ct = !settingOff(sysParams.cs_ct);
    const bool kc = isTrue(sysParams.cs_kc);
    db::Dataset& q = *activeGoods();
    const QString cls = classCondition(QStringLiteral("a."));
    QString sql;
    if (ct && kc)
        sql = QStringLiteral("select a.*,coalesce(b.kc_sl,0) as kc_sl from (select m.* from jxc_goods m inner join "
                             "(select distinct g_sn from jxc_jhsp x,jxc_jhd y where x.gl_djh=y.gl_djh and y.j_status=1 and "
                             "y.ghs_sn=:s) n on m.g_sn=n.g_sn) a left outer join (select g_sn,kc_sl from jxc_kcsp "
                             "where ck_sn=:w) b on a.g_sn=b.g_sn where a.g_jy=0 and a.g_sn<>'00000000'%1 order by a.g_cgpl desc");
    else if (ct)
        sql = QStringLiteral("select a.*,d.kc_sl from jxc_goods a,(select distinct g_sn from jxc_jhsp x,jxc_jhd y where "
                             "x.gl_djh=y.gl_djh and y.j_status=1 and y.ck_sn=:w and y.ghs_sn=:s) b,jxc_kcsp d where "
                             "a.g_sn=b.g_sn and a.g_sn=d.g_sn and a.g_jy=0 and a.g_sn<>'00000000' and d.ck_sn=:w%1 and "
                             "d.kc_sl>0 order by a.g_cgpl desc");
    else if (kc)
        sql = QStringLiteral("select a.*,coalesce(b.kc_sl,0) as kc_sl from jxc_goods a left outer join (select g_sn,kc_sl "
                             "from jxc_kcsp where ck_sn=:w) b on a.g_sn=b.g_sn where a.g_jy=0 and a.g_sn<>'00000000'%1 "
                             "order by a.g_cgpl desc");
    else
        sql = QStringLiteral("select distinct a.*,d.kc_sl from jxc_goods a,jxc_kcsp d where a.g_sn=d.g_sn and a.g_jy=0 and "
                             "a.g_sn<>'00000000'%1 and d.ck_sn=:w and d.kc_sl>0 order by a.g_cgpl desc");
    sql = sql.arg(cls);
    q.setSql(sql);
    q.params() = db::Params::of({{"w", addCkSn}, {"s", addGhsSn}});
    if (!sql.contains(QLatin1String(":s")))
        q.params().named.remove(QStringLiteral("s"));
    q.open();
    goodsLoaded();
}

void TF_Cgth_Add::showGoodsCount()
{
    const db::Dataset* q = activeGoods();
    DataGrid* g = activeGrid();
    g->setFooterText(QStringLiteral("g_sn"), QStringLiteral("合计数量"));
    g->setFooterText(QStringLiteral("g_name"), QString::number(q->active() ? q->recordCount() : 0));
}

void TF_Cgth_Add::AddGoods(const QString& goods, double stock)
{
    if (stock < 1) {
        if (shortageAnswer == QLatin1String("1"))
            return;
        if (shortageAnswer.isEmpty()) {
            if (settingOff(sysParams.cs_kc)) {
                showMessage(QStringLiteral("库存数量小于退货数量，不能退货！"));
                shortageAnswer = QStringLiteral("1");
                return;
            }
            if (!Ui::get().ask(QStringLiteral("库存数量小于退货数量，退货后将产生负库存，继续退货吗?"))) {
                shortageAnswer = QStringLiteral("1");
                return;
            }
        }
        shortageAnswer = QStringLiteral("2");
    }
    appendBasketRow(goods, proposedPurchasePrice(goods), 1);
}

void TF_Cgth_Add::btnSeleClick()
{
    shortageAnswer.clear();
    db::Dataset& q = *activeGoods();
    if (!q.active() || q.isEmpty())
        return;
    const QList<int> rows = selectedGoodsRows();
    if (rows.size() >= 2) {
        for (int r : rows) {
            q.setRecNo(r);
            AddGoods(q.fieldByName(QStringLiteral("g_sn")).asString(), q.fieldByName(QStringLiteral("g_kc")).asFloat());
        }
        openBasket();
        return;
    }
    if (rows.size() == 1)
        q.setRecNo(rows[0]);
    editInLineDialog(QStringLiteral("cgth_add"), q.fieldByName(QStringLiteral("g_sn")).asString());
}

void TF_Cgth_Add::AutoSelect()
{
    shortageAnswer.clear();
    db::Dataset& q = *activeGoods();
    if (!q.active() || q.isEmpty() || q.recNo() == 0)
        return;
    AddGoods(q.fieldByName(QStringLiteral("g_sn")).asString(), q.fieldByName(QStringLiteral("g_kc")).asFloat());
    openBasket();
}


QString TF_Cgth_Add::sortExpression(const QString& field) const
{
    if (field == QLatin1String("kc_sl"))
        return isTrue(sysParams.cs_kc) ? QStringLiteral("b.kc_sl") : QStringLiteral("d.kc_sl");
    return QStringLiteral("a.") + field;
}
