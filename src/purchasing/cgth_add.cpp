#include "purchasing/cgth_add.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "purchasing/cgth.h"
#include "purchasing/classpage.h"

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
    o.seleHint = QStringLiteral("把左侧选中的的商品添加到当前的退货单据上!\n快捷键 F8");
    return o;
}
void showByName(const QString& className)
{
    QWidget* w = Forms::byClassName(className);
    if (!w)
        return;
    QMetaObject::invokeMethod(w, "FormActivate", Qt::DirectConnection);
    Ui::get().showModal(w);
}
bool settingOff(const QString& s) { return s == QLatin1String("0") || s == QLatin1String("False"); }
}  // namespace

TF_Cgth_Add::TF_Cgth_Add(QWidget* parent) : TF_BasketPicker(options(), parent)
{
    DBTreeView = installClassTree(this);
    // a double-click adds at once with cs_tmzdsc on
    for (DataGrid* g : {cxGridView, cxGridGoods2View}) {
        disconnect(g->view(), &QAbstractItemView::doubleClicked, this, nullptr);
        connect(g->view(), &QAbstractItemView::doubleClicked, this, [this] {
            if (isTrue(sysParams.cs_tmzdsc))
                AutoSelect();
            else
                btnSeleClick();
        });
    }
}

QString TF_Cgth_Add::servedNumber() const
{
    if (goodsAddFrom == QLatin1String("cgth_wsh"))
        return F_DataModule->Q_Shdj.fieldByName(QStringLiteral("gl_djh")).asString();
    return Forms::get<TF_Cgth>()->jsn->text();
}

void TF_Cgth_Add::FormActivate()
{
    shortageAnswer.clear();
    if (goodsAddFrom == QLatin1String("cgth_wsh")) {
        addCkSn = F_DataModule->Q_Shdj.fieldByName(QStringLiteral("ck_sn")).asString();
        servedGhsSn = F_DataModule->Q_Shdj.fieldByName(QStringLiteral("ghs_sn")).asString();
    } else {
        addCkSn = Forms::get<TF_Cgth>()->warehouseKey();
        servedGhsSn = curGhsSn;
    }
    addGhsSn = servedGhsSn;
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
    q.params() = db::Params::of({{"w", addCkSn}, {"s", servedGhsSn}});
    if (!sql.contains(QLatin1String(":s")))
        q.params().named.remove(QStringLiteral("s"));
    q.open();
    DataGrid* g = activeGrid();
    g->setFooterText(QStringLiteral("g_sn"), QStringLiteral("合计数量"));
    g->setFooterText(QStringLiteral("g_name"), QString::number(q.recordCount()));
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
    editMode = QStringLiteral("cgth_add");
    curGoodsSn = q.fieldByName(QStringLiteral("g_sn")).asString();
    showByName(QStringLiteral("TF_Cgth_Sele"));
    editMode.clear();
    curGoodsSn.clear();
    openBasket();
    tkey->setFocus();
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

void TF_Cgth_Add::btnModiClick()
{
    if (basketEmpty())
        return;
    editMode = QStringLiteral("cgth_modi");
    curGoodsSn = F_DataModule->Q_Tempspxf.fieldByName(QStringLiteral("g_sn")).asString();
    showByName(QStringLiteral("TF_Cgth_Sele"));
    editMode.clear();
    curGoodsSn.clear();
    openBasket();
    tkey->setFocus();
}

void TF_Cgth_Add::btnOKClick()
{
    TF_Cgth* w = Forms::get<TF_Cgth>();
    const bool pending = goodsAddFrom == QLatin1String("cgth_wsh");
    // the operator's lines stay together under a number of their own
    const QString number = pending ? servedNumber() : w->ensureOwnNumber();
    {
        db::Transaction t(accountDb());
        accountDb().exec(QStringLiteral("delete from jxc_tempspxf where (g_sn='' or g_sn is null) and a_name=:op"),
                         db::Params::of({{"op", curAdminName}}));
        // goods the return already holds are not copied again
        accountDb().exec(QStringLiteral("insert into jxc_thsp (gl_djh,th_dj,th_sl,th_zje,g_sn,a_name,t_ph) select :n,ts_dj,"
                                        "ts_sl,ts_zje,g_sn,a_name,t_ph from jxc_tempspxf where a_name=:op and g_sn not in "
                                        "(select g_sn from jxc_thsp where gl_djh=:n) order by id"),
                         db::Params::of({{"n", number}, {"op", curAdminName}}));
        accountDb().exec(QStringLiteral("delete from jxc_tempspxf where a_name=:op"), db::Params::of({{"op", curAdminName}}));
        t.commit();
    }
    if (pending) {
        w->setShspList();
        w->updateCheckShdjYfje();
    } else {
        w->openGridViewData(number);
    }
    openBasket();
    QDialog::accept();
}
