#include "purchasing/cgjh_add.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/formats.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/keyedcombo.h"
#include "platform/ui/ui.h"
#include "purchasing/cgjh.h"
#include "purchasing/classpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
TF_BasketPicker::Options options()
{
    TF_BasketPicker::Options o;
    o.caption = QStringLiteral("增加商品(采购进货)");
    o.goodsList = &F_DataModule->Q_GoodsJh;
    o.classGoodsList = &F_DataModule->Q_Goods2;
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
}  // namespace

TF_Cgjh_Add::TF_Cgjh_Add(QWidget* parent) : TF_BasketPicker(options(), parent)
{
    DBTreeView = installClassTree(this);
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        selectFlag = QStringLiteral("cgjh");
        showByName(QStringLiteral("TF_Spxxgl_Add"));
        if (selectFlag != QLatin1String("cgjh") && !selectFlag.isEmpty()) {
            curGoodsSn = selectFlag;
            editMode = QStringLiteral("cgjh_add");
            showByName(QStringLiteral("TF_Cgjh_Sele"));
            editMode.clear();
            curGoodsSn.clear();
            openBasket();
        }
        selectFlag.clear();
        openClassTree(DBTreeView);
        cxTab->setCurrentIndex(0);
        loadGoods();
    });
}

QString TF_Cgjh_Add::servedNumber() const
{
    if (goodsAddFrom == QLatin1String("cgjh_wsh"))
        return F_DataModule->Q_Shdj.fieldByName(QStringLiteral("gl_djh")).asString();
    return Forms::get<TF_Cgjh>()->jsn->text();
}

void TF_Cgjh_Add::FormActivate()
{
    if (goodsAddFrom == QLatin1String("cgjh_wsh")) {
        addCkSn = F_DataModule->Q_Shdj.fieldByName(QStringLiteral("ck_sn")).asString();
        addGhsSn = F_DataModule->Q_Shdj.fieldByName(QStringLiteral("ghs_sn")).asString();
    } else {
        addCkSn = Forms::get<TF_Cgjh>()->warehouseKey();
        addGhsSn = curGhsSn;
    }
    openClassTree(DBTreeView);
    TF_BasketPicker::FormActivate();
}

void TF_Cgjh_Add::loadGoods()
{
    const bool ck = chkCk->isChecked();
    const bool ghs = chkGhs->isChecked();
    db::Dataset& q = *activeGoods();
    const QString cls = classCondition(QStringLiteral("a."));
    QString sql;
    if (ck && ghs)
        sql = QStringLiteral("select distinct a.*,b.kc_sl from jxc_goods a,jxc_kcsp b,jxc_jhsp c,jxc_jhd d where a.g_sn=b.g_sn and "
                             "a.g_jy=0 and a.g_sn<>'00000000' and a.g_sn=c.g_sn and c.gl_djh=d.gl_djh and b.ck_sn=d.ck_sn and "
                             "d.j_status=1 and b.ck_sn=:ck and d.ghs_sn=:g%1 order by a.g_cgpl desc");
    else if (ghs)
        sql = QStringLiteral("select distinct a.*,a.g_kc as kc_sl from jxc_goods a,jxc_jhsp c,jxc_jhd d where a.g_jy=0 and "
                             "a.g_sn<>'00000000' and a.g_sn=c.g_sn and c.gl_djh=d.gl_djh and d.j_status=1 and d.ghs_sn=:g%1 "
                             "order by a.g_cgpl desc");
    else if (ck && sysParams.cs_cgyh == QLatin1String("1"))
        sql = QStringLiteral("select a.*,b.kc_sl from jxc_goods a left outer join (select g_sn,kc_sl from jxc_kcsp where "
                             "ck_sn=:ck) b on a.g_sn=b.g_sn where a.g_jy=0 and a.g_sn<>'00000000'%1 order by a.g_cgpl desc");
    else if (ck)
        sql = QStringLiteral("select a.*,b.kc_sl from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and a.g_jy=0 and "
                             "a.g_sn<>'00000000' and b.ck_sn=:ck%1 order by a.g_cgpl desc");
    else
        sql = QStringLiteral("select *,g_kc as kc_sl from jxc_goods where g_jy=0 and g_sn<>'00000000'%1 order by g_cgpl desc");
    sql = sql.arg(ck || ghs ? cls : classCondition(QString()));
    q.setSql(sql);
    q.params() = db::Params::of({{"ck", addCkSn}, {"g", addGhsSn}});
    if (!sql.contains(QLatin1String(":ck")))
        q.params().named.remove(QStringLiteral("ck"));
    if (!sql.contains(QLatin1String(":g")))
        q.params().named.remove(QStringLiteral("g"));
    q.open();
    activeGrid()->setFooterText(QStringLiteral("g_sn"), QStringLiteral("记录数：%1").arg(q.recordCount()));
}

bool TF_Cgjh_Add::isDuplicate(const QString& goods) const
{
    const db::Params p = db::Params::of({{"g", goods}, {"op", curAdminName}, {"n", servedNumber()}});
    return !accountDb().query(QStringLiteral("select g_sn from jxc_tempspxf where g_sn=:g and a_name=:op"),
                              db::Params::of({{"g", goods}, {"op", curAdminName}})).rows.isEmpty() ||
           !accountDb().query(QStringLiteral("select g_sn from jxc_jhsp where g_sn=:g and gl_djh=:n"),
                              db::Params::of({{"g", goods}, {"n", servedNumber()}})).rows.isEmpty();
}

void TF_Cgjh_Add::AddGoods(const QString& goods)
{
    if (repeatAnswer != QLatin1String("2") && isDuplicate(goods)) {
        if (repeatAnswer == QLatin1String("1"))
            return;
        if (!Ui::get().ask(QStringLiteral("该商品已添加，需要重复添加吗？"))) {
            repeatAnswer = QStringLiteral("1");
            return;
        }
        repeatAnswer = QStringLiteral("2");
    }
    appendBasketRow(goods, proposedPurchasePrice(goods), tsl->value());
}

void TF_Cgjh_Add::btnSeleClick()
{
    repeatAnswer.clear();
    db::Dataset& q = *activeGoods();
    if (!q.active() || q.isEmpty())
        return;
    const QList<int> rows = selectedGoodsRows();
    if (rows.size() >= 2) {
        if (tsl->value() <= 0) {
            showMessage(QStringLiteral("默认添加数量必须大于0！"));
            return;
        }
        for (int r : rows) {
            q.setRecNo(r);
            AddGoods(q.fieldByName(QStringLiteral("g_sn")).asString());
        }
        openBasket();
        return;
    }
    if (rows.size() == 1)
        q.setRecNo(rows[0]);
    const QString goods = q.fieldByName(QStringLiteral("g_sn")).asString();
    if (isDuplicate(goods) && !Ui::get().ask(QStringLiteral("该商品已添加，需要重复添加吗？")))
        return;
    editMode = QStringLiteral("cgjh_add");
    curGoodsSn = goods;
    passFlag.clear();
    showByName(QStringLiteral("TF_Cgjh_Sele"));
    passFlag.clear();
    editMode.clear();
    curGoodsSn.clear();
    openBasket();
    tkey->setFocus();
}

void TF_Cgjh_Add::btnModiClick()
{
    if (basketEmpty())
        return;
    editMode = QStringLiteral("cgjh_modi");
    curGoodsSn = F_DataModule->Q_Tempspxf.fieldByName(QStringLiteral("g_sn")).asString();
    showByName(QStringLiteral("TF_Cgjh_Sele"));
    editMode.clear();
    curGoodsSn.clear();
    openBasket();
    tkey->setFocus();
}

void TF_Cgjh_Add::btnOKClick()
{
    TF_Cgjh* w = Forms::get<TF_Cgjh>();
    accountDb().exec(QStringLiteral("delete from jxc_tempspxf where (g_sn='' or g_sn is null) and a_name=:op"),
                     db::Params::of({{"op", curAdminName}}));
    const bool pending = goodsAddFrom == QLatin1String("cgjh_wsh");
    const QString number = pending ? servedNumber() : w->ensureOwnNumber();
    {
        db::Transaction t(accountDb());
        accountDb().exec(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph) select :n,ts_dj,ts_sl,"
                                        "ts_zje,g_sn,a_name,t_ph from jxc_tempspxf where a_name=:op order by id"),
                         db::Params::of({{"n", number}, {"op", curAdminName}}));
        accountDb().exec(QStringLiteral("delete from jxc_tempspxf where a_name=:op"), db::Params::of({{"op", curAdminName}}));
        t.commit();
    }
    if (pending) {
        w->setShspList();
        w->updateCheckShdjYfje();
    } else {
        w->openGridViewData(number);
        w->updateBottomJe();
        w->showLineButtons();
    }
    openBasket();
    QDialog::accept();
}
