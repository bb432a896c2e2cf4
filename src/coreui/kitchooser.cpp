/*
 * Lets the user pick one kit and a number of kits, over two datasets of the data module: Q_Goods3
 * for the kits and Q_Plxx for the components of the chosen one. FormActivate loads the kits and
 * takes the first; a click goes to setPlxx, which copies the row into the labels and opens its
 * components. btnOKClick checks the choice, sets passFlag and accepts. The labels gsn and gname
 * are the choice itself, which kit() and kitName() read back.
 */
#include "coreui/kitchooser.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/formats.h"
#include "coreui/gridtools.h"
#include "coreui/inputrules.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
using Col = DocColumn;
// Used twice, to create the grid's columns and to format them in FormActivate. Sale price and cost
// are both defined here; FormActivate shows one of them at most.
QList<DocColumn> kitColumns()
{
    return {{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 90},
            {QStringLiteral("商品名称"), QStringLiteral("g_name"), 160},
            {QStringLiteral("单位"), QStringLiteral("dw_name"), 50},
            {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 90},
            {QStringLiteral("颜色"), QStringLiteral("color_name"), 60, Col::Colour},
            {QStringLiteral("预设售价"), QStringLiteral("g_sj"), 70, Col::Price},
            {QStringLiteral("成本价"), QStringLiteral("g_pjjj"), 70, Col::Money}};
}
// pl_sl comes from the component row and the names and stock from the component's goods row, so
// the select in setPlxx must keep delivering these fields.
QList<DocColumn> partColumns()
{
    return {{QStringLiteral("配料编号"), QStringLiteral("pl_gsn"), 90},
            {QStringLiteral("配料名称"), QStringLiteral("g_name"), 160},
            {QStringLiteral("单位"), QStringLiteral("dw_name"), 50},
            {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 90},
            {QStringLiteral("数量"), QStringLiteral("pl_sl"), 60, Col::Qty},
            {QStringLiteral("当前库存"), QStringLiteral("g_kc"), 70, Col::Qty}};
}
}  // namespace

TF_KitChooser::TF_KitChooser(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("商品套料选择"));
    resize(760, 560);
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("输入商品编号或名称查询：")));
    tkey = new QLineEdit;
    tkey->setObjectName(QStringLiteral("tkey"));
    refuseSearchChars(tkey);
    top->addWidget(tkey);
    v->addLayout(top);
    kitGrid = new DataGrid;
    kitGrid->setObjectName(QStringLiteral("cxGridView"));
    kitGrid->setToolTip(QStringLiteral("单击商品即可选中，双击确定选择"));
    addColumns(kitGrid, kitColumns());
    // Only bound here; the query is set and opened in FormActivate.
    kitGrid->setDataset(&F_DataModule->Q_Goods3);
    v->addWidget(kitGrid, 2);
    auto* chosen = new QGridLayout;
    // Each caption and value pair takes two columns, so the three pairs start at 0, 2 and 4.
    gsn = addValueLabel(chosen, QStringLiteral("套料编号："), 0, 0);
    gname = addValueLabel(chosen, QStringLiteral("套料名称："), 0, 2);
    chosen->addWidget(new QLabel(QStringLiteral("出库套数：")), 0, 4);
    tsl = new CurrencyEdit;
    tsl->setObjectName(QStringLiteral("tsl"));
    chosen->addWidget(tsl, 0, 5);
    v->addLayout(chosen);
    v->addWidget(new QLabel(QStringLiteral("商品配料信息：")));
    partGrid = new DataGrid;
    partGrid->setObjectName(QStringLiteral("cxGridView2"));
    addColumns(partGrid, partColumns());
    partGrid->setDataset(&F_DataModule->Q_Plxx);
    v->addWidget(partGrid, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnOK = new QPushButton(QStringLiteral("确定(F5)"));
    btnCancel = new QPushButton(QStringLiteral("取消(Esc)"));
    b->addWidget(btnOK);
    b->addWidget(btnCancel);
    v->addLayout(b);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(tkey, &QLineEdit::textChanged, this, [this] { tkeyChange(); });
    connect(kitGrid->view(), &QAbstractItemView::clicked, this, [this] { setPlxx(); });
    // The first click of a double click has already run setPlxx, so the row is chosen before it is
    // checked.
    connect(kitGrid->view(), &QAbstractItemView::doubleClicked, this, [this] { btnOKClick(); });
    windowkeys::enterMovesFocus(this);
}

// Read from the label, not the dataset, so a cursor moved by the keys does not change the chosen
// kit.
QString TF_KitChooser::kit() const { return gsn->text(); }
QString TF_KitChooser::kitName() const { return gname->text(); }
double TF_KitChooser::quantity() const { return tsl->value(); }

void TF_KitChooser::FormActivate()
{
    gsn->clear();
    gname->clear();
    // Clearing a filled box fires textChanged, so tkeyChange runs here, before the list is opened
    // again.
    tkey->clear();
    setQtyEdit(tsl);
    tsl->setValue(1);
    // prices, costs and quantities as every grid shows them
    applyColumnFormats(kitGrid, kitColumns());
    applyColumnFormats(partGrid, partColumns());
    const bool requisition = editMode == QLatin1String("bmly");
    // With "bmly" only the cost can show, otherwise only the sale price, and each needs its own
    // right; without it neither column is seen.
    kitGrid->setColumnVisible(QStringLiteral("g_sj"), !requisition && showPriceRight);
    kitGrid->setColumnVisible(QStringLiteral("g_pjjj"), requisition && showCostRight);
    db::Dataset& q = F_DataModule->Q_Goods3;
    q.setSql(QStringLiteral("select *,g_kc as kc_sl from jxc_goods where g_jy=0 and g_tssp<>0  order by g_xspl desc"));
    q.params() = {};
    q.open();
    kitGrid->setSummary(QStringLiteral("g_sn"), Summary::Count, QStringLiteral("记录数：0"));
    // Drops the components of an earlier showing. If there is no kit to take below, the dataset
    // stays closed and btnOKClick refuses.
    F_DataModule->Q_Plxx.close();
    if (!q.isEmpty()) {
        q.first();
        setPlxx();
    }
    tkey->setFocus();
}

// Takes the row Q_Goods3 stands on. With no open list or no row it leaves the labels and the
// components as they are.
void TF_KitChooser::setPlxx()
{
    db::Dataset& q = F_DataModule->Q_Goods3;
    if (!q.active() || q.isEmpty())
        return;
    const QString g = q.fieldByName(QStringLiteral("g_sn")).asString();
    gsn->setText(g);
    gname->setText(q.fieldByName(QStringLiteral("g_name")).asString());
    db::Dataset& p = F_DataModule->Q_Plxx;
    // The inner join lists a component only if its goods record exists. A kit left with no rows
    // here counts as one without components in btnOKClick.
    p.setSql(QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.g_kc from jxc_plxx a,jxc_goods b "
                            "where a.pl_gsn=b.g_sn and a.g_sn=:g order by a.id"));
    p.params() = db::Params::of({{"g", g}});
    p.open();
    partGrid->setSummary(QStringLiteral("pl_gsn"), Summary::Count, QStringLiteral("记录数：0"));
}

void TF_KitChooser::tkeyChange()
{
    // Searches four fields and does not touch the choice: the labels keep the kit last taken until
    // a row is clicked.
    kitGrid->quickSearch(tkey->text().trimmed(), {QStringLiteral("g_name"), QStringLiteral("g_jm"),
                                                  QStringLiteral("g_sn"), QStringLiteral("gg_name")});
}

void TF_KitChooser::btnOKClick()
{
    // a kit issue without a kit or with no kits would issue nothing or take
    // stock back in
    if (kit().isEmpty() || !F_DataModule->Q_Plxx.active() || F_DataModule->Q_Plxx.isEmpty()) {
        showMessage(QStringLiteral("请选择有配料的套料商品！"));
        return;
    }
    // Written as a negated comparison so that anything not above zero is refused, NaN included;
    // 0.5 passes.
    if (!(tsl->value() > 0)) {
        showMessage(QStringLiteral("出库套数必须大于0！"));
        return;
    }
    // Set before accept, because the opener reads it once the dialog has closed. Cancelling does
    // not write it.
    passFlag = QStringLiteral("ok");
    accept();
}

void TF_KitChooser::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        btnOKClick();
        return;
    }
    // The base class handles the other keys, among them Esc, which rejects the dialog.
    QDialog::keyPressEvent(e);
}
