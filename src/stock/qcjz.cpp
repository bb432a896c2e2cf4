/*
 * Sets up the opening stock of a warehouse: the left list shows what the chosen warehouse holds,
 * the right one the goods that can be added. Three dialogs open or change one goods, open a batch,
 * or delete the selected rows; they fetch this window through Forms and use its warehouse, grid
 * and reload. The changes themselves are made by the functions of the master ledger, after which
 * both lists are read again. The lists live in the shared datasets Q_Kcsp and Q_Goods1, so a
 * reload also moves their current row.
 */
#include "stock/qcjz.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/masterledger.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "coreui/inputrules.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "stock/stockdoc.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
TF_Qcjz* openingWindow() { return Forms::get<TF_Qcjz>(); }

// The search fields of the goods and stock lists.
const QStringList kSearched{QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"),
                            QStringLiteral("g_sptm"), QStringLiteral("gg_name")};

CurrencyEdit* numberEdit(const QString& name)
{
    auto* e = new CurrencyEdit;
    e->setObjectName(name);
    e->setMaxLength(9);
    return e;
}
}  // namespace

TF_Qcjz::TF_Qcjz(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Qcjz"));
    setWindowTitle(QStringLiteral("库存商品期初建帐"));
    resize(1100, 640);
    auto* root = new QHBoxLayout(this);
    auto* left = new QGroupBox(QStringLiteral("库存商品"));
    auto* lv = new QVBoxLayout(left);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("选择仓库：")));
    comCkxx = new QComboBox;
    comCkxx->setObjectName(QStringLiteral("comCkxx"));
    top->addWidget(comCkxx);
    top->addWidget(new QLabel(QStringLiteral("商品相关信息：")));
    tkey2 = new QLineEdit;
    tkey2->setObjectName(QStringLiteral("tkey2"));
    refuseSearchChars(tkey2);
    top->addWidget(tkey2);
    btnSearch = namedButton(QStringLiteral("btnSearch"), QStringLiteral("商品查询(F4)"), this);
    top->addWidget(btnSearch);
    lv->addLayout(top);
    cxGridView = new DataGrid;
    cxGridView->setObjectName(QStringLiteral("cxGridView"));
    cxGridView->addColumn(QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80);
    cxGridView->addColumn(QStringLiteral("商品名称"), QStringLiteral("g_name"), 140);
    cxGridView->addColumn(QStringLiteral("类别"), QStringLiteral("gc_name"), 70);
    cxGridView->addColumn(QStringLiteral("单位"), QStringLiteral("dw_name"), 40);
    cxGridView->addColumn(QStringLiteral("规格型号"), QStringLiteral("gg_name"), 70);
    cxGridView->addColumn(QStringLiteral("库存数量"), QStringLiteral("kc_sl"), 70);
    cxGridView->addColumn(QStringLiteral("成本价"), QStringLiteral("kc_cbj"), 70);
    cxGridView->setDataset(&F_DataModule->Q_Kcsp);
    // goods that have had business here: their opening can no longer change
    cxGridView->setRowColor(QStringLiteral("ggsn"), QColor(0, 128, 0));
    // The deletion dialog works on all selected rows, so more than one must be selectable.
    cxGridView->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lv->addWidget(cxGridView, 1);
    lv->addWidget(new QLabel(QStringLiteral("文字为绿色的商品，表示已经发生过业务。")));
    auto* lb = new QHBoxLayout;
    btnModi = namedButton(QStringLiteral("btnModi"), QStringLiteral("修改数量或成本价(F3)"), this);
    btnExit = namedButton(QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"), this);
    lb->addWidget(btnModi);
    lb->addStretch();
    lb->addWidget(btnExit);
    lv->addLayout(lb);
    root->addWidget(left, 1);

    auto* right = new QGroupBox(QStringLiteral("商品信息清单"));
    auto* rv = new QVBoxLayout(right);
    auto* rt = new QHBoxLayout;
    rt->addWidget(new QLabel(QStringLiteral("商品查询：")));
    tKey = new QLineEdit;
    tKey->setObjectName(QStringLiteral("tKey"));
    refuseSearchChars(tKey);
    rt->addWidget(tKey);
    rv->addLayout(rt);
    cxGridGoods = new DataGrid;
    cxGridGoods->setObjectName(QStringLiteral("cxGridGoods"));
    cxGridGoods->addColumn(QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80);
    cxGridGoods->addColumn(QStringLiteral("商品名称"), QStringLiteral("g_name"), 140);
    cxGridGoods->addColumn(QStringLiteral("单位"), QStringLiteral("dw_name"), 40);
    cxGridGoods->addColumn(QStringLiteral("规格型号"), QStringLiteral("gg_name"), 70);
    cxGridGoods->addColumn(QStringLiteral("预设进价"), QStringLiteral("g_jj"), 70);
    cxGridGoods->addColumn(QStringLiteral("已建账"), QStringLiteral("built"), 50);
    cxGridGoods->setDataset(&F_DataModule->Q_Goods1);
    // goods the warehouse already holds
    cxGridGoods->setRowColor(QStringLiteral("gsn"), Qt::red);
    rv->addWidget(cxGridGoods, 1);
    auto* rb = new QHBoxLayout;
    btnAdd = namedButton(QStringLiteral("btnAdd"), QStringLiteral("增加到仓库(F2)"), this);
    btnPlAdd = namedButton(QStringLiteral("btnPlAdd"), QStringLiteral("批量建账"), this);
    rb->addWidget(btnAdd);
    rb->addWidget(btnPlAdd);
    rb->addStretch();
    rv->addLayout(rb);
    root->addWidget(right, 1);

    barPopupMenu = new QMenu(this);
    btnRModi = barPopupMenu->addAction(QStringLiteral("修改数量或成本价(&W)"), this, [this] { btnModiClick(); });
    btnRDisp = barPopupMenu->addAction(QStringLiteral("显示该类别商品(&X)"), this, [this] { btnRDispClick(); });
    btnDele = barPopupMenu->addAction(QStringLiteral("删除所选商品(&Y)"), this, [this] { btnDeleClick(); });
    btnRAll = barPopupMenu->addAction(QStringLiteral("显示所有商品(&Z)"), this, [this] {
        tkey2->clear();
        btnSearchClick();
    });
    cxGridView->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view reports the position in viewport coordinates, hence the mapping through the
    // viewport and not the view itself.
    connect(cxGridView->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { barPopupMenu->popup(cxGridView->view()->viewport()->mapToGlobal(p)); });
    // Filling the combo in FormActivate changes its index as well. Without the loading check the
    // lists would be queried during the fill, and once more after it.
    connect(comCkxx, &QComboBox::currentIndexChanged, this, [this] {
        if (loading == QLatin1String("1"))
            return;
        reloadLists();
    });
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnPlAdd, &QPushButton::clicked, this, [this] { btnPlAddClick(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::close);
    // The goods list on the right is searched at each keystroke, while the stock list waits for
    // its button or F4.
    connect(tKey, &QLineEdit::textChanged, this,
            [this] { cxGridGoods->quickSearch(tKey->text().trimmed(), kSearched); });
    connect(cxGridView->view(), &QAbstractItemView::doubleClicked, this, [this] { btnModiClick(); });
    connect(cxGridGoods->view(), &QAbstractItemView::doubleClicked, this, [this] { btnAddClick(); });
}

// Empty when no warehouse is selected. Both lists and the dialogs take the warehouse from here, so
// they follow the combo as it stands at the moment of the call.
QString TF_Qcjz::warehouseKey() const
{
    return comCkxx->currentIndex() < 0 ? QString() : getCxComboKey(comCkxx, comCkxx->currentIndex());
}

void TF_Qcjz::FormActivate()
{
    // Stays "1" until the combo is filled and its first entry chosen, so that the lists are loaded
    // just once, by the explicit reload below.
    loading = QStringLiteral("1");
    fillKeyedCombo(comCkxx, QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                   QStringLiteral("id"), QString());
    comCkxx->setCurrentIndex(comCkxx->count() ? 0 : -1);
    // Without a warehouse nothing can be opened. The flag is released before leaving, as the
    // window may be activated again later, and the operator is taken to TF_Ckgl to add one.
    if (comCkxx->count() == 0) {
        loading = QStringLiteral("0");
        showMessage(QStringLiteral("没有仓库信息，需要先添加仓库信息！"));
        close();
        Forms::showByClassName(QStringLiteral("TF_Ckgl"));
        return;
    }
    reloadLists();
    loading = QStringLiteral("0");
    setMoneyColumn(cxGridView, QStringLiteral("kc_cbj"));
    setQtyColumn(cxGridView, QStringLiteral("kc_sl"));
    setMoneyColumn(cxGridGoods, QStringLiteral("g_jj"));
}

void TF_Qcjz::openGoods()
{
    db::Dataset& q = F_DataModule->Q_Goods1;
    // The warehouse is tested inside the subquery; in an outer where it would drop the goods that
    // have no stock row, the very ones to be added. gsn is null for those and filled for goods
    // already held, which drives both the tick in built and the red row colour.
    q.setSql(QStringLiteral("select a.*,b.g_sn as gsn,case when b.g_sn is null then '' else '✔' end as built from "
                            "(select * from jxc_goods where g_jy=0 and g_sn<>'00000000') a left outer join "
                            "(select g_sn from jxc_kcsp where ck_sn=:w) b on a.g_sn=b.g_sn order by a.g_sn"));
    q.params() = db::Params::of({{"w", warehouseKey()}});
    q.open();
    cxGridGoods->setFooterText(QStringLiteral("g_sn"), QStringLiteral("商品合计："));
    cxGridGoods->setSummary(QStringLiteral("g_name"), Summary::Count);
}

void TF_Qcjz::seleGoods()
{
    db::Dataset& q = F_DataModule->Q_Kcsp;
    // ggsn is filled when the goods has a ledger row with a document number in this warehouse;
    // rows with an empty number do not count as business. It colours the row green and blocks
    // changes in btnModiClick. However many ledger rows a goods has, it appears once, thanks to
    // distinct. Goods without a matching class row are left out by the inner join.
    q.setSql(QStringLiteral(
        "select distinct a.*,b.g_sn as ggsn from (select m.id,n.gc_sn,m.g_sn,m.g_name,n.gc_name,m.dw_name,m.gg_name,"
        "m.color_name,p.kc_sl,p.kc_cbj,m.g_jm,m.g_sptm from jxc_goods m,jxc_goodsclass n,jxc_kcsp p where "
        "m.gc_sn=n.gc_sn and m.g_sn=p.g_sn and m.g_jy=0 and m.g_sn<>'00000000' and p.ck_sn=:w) a left outer join "
        "(select distinct g_sn from jxc_goodslist where gl_djh<>'' and ck_sn=:w) b on a.g_sn=b.g_sn order by a.gc_sn,a.id"));
    q.params() = db::Params::of({{"w", warehouseKey()}});
    q.open();
    cxGridView->setFooterText(QStringLiteral("g_sn"), QStringLiteral("合计："));
    cxGridView->setSummary(QStringLiteral("g_name"), Summary::Count);
}

// Both lists depend on the warehouse's stock rows: opening a goods adds a row on the left and a
// tick on the right, so they are read again together.
void TF_Qcjz::reloadLists()
{
    openGoods();
    seleGoods();
}

void TF_Qcjz::btnAddClick()
{
    db::Dataset& q = F_DataModule->Q_Goods1;
    if (!q.active() || q.isEmpty())
        return;
    const QString goods = q.fieldByName(QStringLiteral("g_sn")).asString();
    // Asks the database, because the tick in the list is only as fresh as the last reload and
    // another workstation may have opened the goods since.
    if (!getScalar(QStringLiteral("select g_sn from jxc_kcsp where g_sn=:g and ck_sn=:w"),
                   db::Params::of({{"g", goods}, {"w", warehouseKey()}}))
             .isEmpty()) {
        showMessage(QStringLiteral("当前仓库中已存在该商品，不能重复建账！"));
        return;
    }
    // Flag "1" opens a new goods, with its preset purchase price proposed as the cost.
    showOneGoods(q, QStringLiteral("1"), q.fieldByName(QStringLiteral("g_jj")).asFloat(), nullptr);
}

void TF_Qcjz::btnModiClick()
{
    db::Dataset& q = F_DataModule->Q_Kcsp;
    if (!q.active() || q.isEmpty())
        return;
    // Once documents have moved the goods, later figures build on its opening, so quantity and
    // cost can no longer be changed here.
    if (!q.fieldByName(QStringLiteral("ggsn")).asString().isEmpty()) {
        showMessage(QStringLiteral("该商品发生过业务，不能修改建账信息！"));
        return;
    }
    const double qty = q.fieldByName(QStringLiteral("kc_sl")).asFloat();
    // Flag "2" changes an existing opening. The quantity goes by pointer so that a null can mean
    // there is none to show.
    showOneGoods(q, QStringLiteral("2"), q.fieldByName(QStringLiteral("kc_cbj")).asFloat(), &qty);
}

void TF_Qcjz::showOneGoods(db::Dataset& q, const QString& flag, double cost, const double* qty)
{
    // The code is copied first, because saving in the dialog reloads the dataset and its current
    // row is lost; locate at the end uses the copy to return to the same goods.
    const QString goods = q.fieldByName(QStringLiteral("g_sn")).asString();
    auto* d = Forms::get<TF_Qcjz_Add>();
    // All fields are filled before the dialog is shown, since its own activation only sets number
    // formats and the focus.
    d->btnFlag = flag;
    d->gsn->setText(goods);
    d->gname->setText(q.fieldByName(QStringLiteral("g_name")).asString());
    d->dwname->setText(q.fieldByName(QStringLiteral("dw_name")).asString());
    d->ckname->setText(comCkxx->currentText());
    d->tcbj->setValue(cost);
    // a new goods keeps the quantity the dialog was last used with
    if (qty)
        d->tsl->setValue(*qty);
    Forms::showByClassName(QStringLiteral("TF_Qcjz_Add"));
    q.locate(QStringLiteral("g_sn"), goods);
}

void TF_Qcjz::btnPlAddClick()
{
    db::Dataset& q = F_DataModule->Q_Goods1;
    if (!q.active() || q.isEmpty())
        return;
    // The batch dialog learns the goods, and through it the class, from the global curGoodsSn. It
    // has to be set before the dialog is shown and is cleared afterwards so that no later user
    // finds it.
    curGoodsSn = q.fieldByName(QStringLiteral("g_sn")).asString();
    Forms::showByClassName(QStringLiteral("TF_Qcjz_Pl"));
    curGoodsSn.clear();
}

void TF_Qcjz::btnDeleClick()
{
    if (F_DataModule->Q_Kcsp.active() && !F_DataModule->Q_Kcsp.isEmpty())
        Forms::showByClassName(QStringLiteral("TF_Qcjz_Dele"));
}

void TF_Qcjz::btnSearchClick()
{
    cxGridView->quickSearch(tkey2->text().trimmed(), kSearched);
}

void TF_Qcjz::btnRDispClick()
{
    db::Dataset& q = F_DataModule->Q_Kcsp;
    if (!q.active() || q.isEmpty())
        return;
    // Clears the search box so that it does not show a key unrelated to the filter set next. For a
    // goods of class 01 the pattern is 01%, which keeps 01 itself and, say, 0102.
    tkey2->clear();
    // the class and its sub-classes, whose codes begin with its code
    cxGridView->setFilter({{QStringLiteral("gc_sn"), q.fieldByName(QStringLiteral("gc_sn")).asString() + QStringLiteral("%")}});
}

void TF_Qcjz::keyPressEvent(QKeyEvent* e)
{
    // The function keys repeat the buttons that name them. Other keys go on to QDialog, which
    // keeps Esc closing the window.
    switch (e->key()) {
    case Qt::Key_F2:
        btnAddClick();
        return;
    case Qt::Key_F3:
        btnModiClick();
        return;
    case Qt::Key_F4:
        btnSearchClick();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

// --- the dialogs

TF_QcjzDialog::TF_QcjzDialog(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption);
    // The shared layout that quantityRows and addButtons append to, so a derived dialog's parts
    // appear in the order its constructor adds them.
    body = new QVBoxLayout(this);
}

// Adds the hint and the quantity edit, and hands the edit back through the reference. Row 0 of the
// returned grid is taken; callers place their own fields from row 1 on.
QGridLayout* TF_QcjzDialog::quantityRows(CurrencyEdit*& tsl)
{
    body->addWidget(new QLabel(QStringLiteral("说明：成本价格在计算毛利时会用到，建议您正确填写！")));
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("期初数量：")), 0, 0);
    tsl = numberEdit(QStringLiteral("tsl"));
    g->addWidget(tsl, 0, 1);
    body->addLayout(g);
    return g;
}

// Connects only the confirming button. Each dialog connects its closing button itself, as the
// deletion dialog has more to do there than reject.
void TF_QcjzDialog::addButtons(QPushButton*& confirmButton, const QString& name, const QString& caption,
                               QPushButton*& closeButton, const QString& closeName, const QString& closeCaption)
{
    auto* h = new QHBoxLayout;
    h->addStretch();
    confirmButton = namedButton(name, caption, this);
    closeButton = namedButton(closeName, closeCaption, this);
    h->addWidget(confirmButton);
    h->addWidget(closeButton);
    body->addLayout(h);
    connect(confirmButton, &QPushButton::clicked, this, [this] { confirm(); });
}

void TF_QcjzDialog::keyPressEvent(QKeyEvent* e)
{
    // F5 takes the same path as the confirming button, so a check belongs behind confirm and not
    // in the button's handler.
    if (e->key() == Qt::Key_F5) {
        confirm();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- one goods

TF_Qcjz_Add::TF_Qcjz_Add(QWidget* parent) : TF_QcjzDialog(QStringLiteral("库存商品期初建帐"), parent)
{
    QGridLayout* g = quantityRows(tsl);
    g->addWidget(new QLabel(QStringLiteral("成本价：")), 1, 0);
    tcbj = numberEdit(QStringLiteral("tcbj"));
    tcbj->setSign(numberinput::Sign::NotNegative);
    tcbj->setStyleSheet(QStringLiteral("color: red;"));
    g->addWidget(tcbj, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("(元)")), 1, 2);
    auto* box = new QGroupBox(QStringLiteral("商品情况"));
    auto* bg = new QGridLayout(box);
    // The three arrays run in step: entry i gives a caption, the label member to create and its
    // object name. A further row needs an entry in each of them and a higher loop bound.
    const char* captions[] = {"商品编号：", "商品名称：", "单        位：", "存入仓库："};
    QLabel** labels[] = {&gsn, &gname, &dwname, &ckname};
    const char* names[] = {"gsn", "gname", "dwname", "ckname"};
    for (int i = 0; i < 4; ++i) {
        bg->addWidget(new QLabel(QString::fromUtf8(captions[i])), i, 0);
        *labels[i] = new QLabel;
        (*labels[i])->setObjectName(QString::fromLatin1(names[i]));
        bg->addWidget(*labels[i], i, 1);
    }
    body->addWidget(box);
    addButtons(btnOK, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"), btnCancel, QStringLiteral("btnCancel"),
               QStringLiteral("取消(Esc)"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Qcjz_Add::FormActivate()
{
    // Leaves the values alone, because showOneGoods has already filled them in; the quantity of a
    // new goods is whatever the dialog held last.
    setQtyEdit(tsl);
    setMoneyEdit(tcbj);
    tsl->setFocus();
}

bool TF_Qcjz_Add::saveValue()
{
    TF_Qcjz* w = openingWindow();
    const QString warehouse = w->warehouseKey();
    // Flag "1" opens the stock row, and any other value is treated as a change of an existing one.
    // Both calls return the reason for a refusal, or an empty string once the opening is saved.
    const QString refusal = btnFlag == QLatin1String("1")
                                ? openWarehouseStock(gsn->text(), warehouse, tsl->value(), tcbj->value())
                                : changeWarehouseOpening(gsn->text(), warehouse, tsl->value(), tcbj->value());
    if (!refusal.isEmpty()) {
        showMessage(refusal);   // the transaction has ended
        return false;
    }
    // Reloads before closing, so that showOneGoods finds the fresh rows when it looks for the
    // goods again.
    w->reloadLists();
    accept();
    return true;
}

// --- batch

TF_Qcjz_Pl::TF_Qcjz_Pl(QWidget* parent) : TF_QcjzDialog(QStringLiteral("批量建账"), parent)
{
    QGridLayout* g = quantityRows(tsl);
    g->addWidget(new QLabel(QStringLiteral("当前类别：")), 1, 0);
    lbName = new QLabel;
    lbName->setObjectName(QStringLiteral("lbName"));
    g->addWidget(lbName, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("建账范围：")), 2, 0);
    comFw = new QComboBox;
    comFw->setObjectName(QStringLiteral("comFw"));
    // The order of the items has a meaning: btnOKClick takes index 0 as the class shown and the
    // other as all goods.
    comFw->addItems({QStringLiteral("当前类别"), QStringLiteral("全部商品")});
    g->addWidget(comFw, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("存入仓库：")), 3, 0);
    ckname = new QLabel;
    ckname->setObjectName(QStringLiteral("ckname"));
    g->addWidget(ckname, 3, 1);
    body->addWidget(new QLabel(QStringLiteral("成本价=预设进价")));
    body->addWidget(new QLabel(QStringLiteral("批量建账时间较长，请耐心等待！")));
    addButtons(btnOK, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"), btnCancel, QStringLiteral("btnCancel"),
               QStringLiteral("取消(Esc)"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Qcjz_Pl::FormActivate()
{
    // The batch is offered for the class of the goods selected in the right-hand list. The name is
    // only shown, while the class code is kept for btnOKClick.
    const db::Result r = accountDb().query(
        QStringLiteral("select b.gc_name,b.gc_sn from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn and a.g_sn=:g"),
        db::Params::of({{"g", curGoodsSn}}));
    lbName->setText(r.rows.value(0).value(0).toString());
    classSn = r.rows.value(0).value(1).toString();
    ckname->setText(openingWindow()->comCkxx->currentText());
    // Each activation starts from 1 again, unlike the dialog for one goods, which keeps its last
    // quantity.
    tsl->setValue(1);
    setQtyEdit(tsl);
}

void TF_Qcjz_Pl::btnOKClick()
{
    TF_Qcjz* w = openingWindow();
    // An empty class code stands for all goods. The one quantity entered is used for the whole
    // batch, and no cost is passed, as the dialog states that it is the preset purchase price.
    const int opened = openWarehouseStockBatch(w->warehouseKey(), comFw->currentIndex() == 0 ? classSn : QString(),
                                               tsl->value());
    // The result is the number of goods opened. At 0 the stock is unchanged and the lists need no
    // reload, but the dialog closes in either case.
    if (opened > 0)
        w->reloadLists();
    accept();
}

// --- deletion

TF_Qcjz_Dele::TF_Qcjz_Dele(QWidget* parent) : TF_QcjzDialog(QStringLiteral("批量删除期初建账商品"), parent)
{
    QVBoxLayout* v = body;
    auto* box = new QGroupBox(QStringLiteral("确认信息"));
    auto* bv = new QVBoxLayout(box);
    auto* n = new QHBoxLayout;
    n->addWidget(new QLabel(QStringLiteral("选择商品个数：")));
    lNum = new QLabel;
    lNum->setObjectName(QStringLiteral("lNum"));
    n->addWidget(lNum);
    n->addStretch();
    bv->addLayout(n);
    bv->addWidget(new QLabel(QStringLiteral("已经发生业务的商品不会删除，")));
    bv->addWidget(new QLabel(QStringLiteral("请确认无误后点击“确认删除”按钮。")));
    v->addWidget(box);
    auto* rbox = new QGroupBox(QStringLiteral("删除结果提示"));
    auto* rv = new QVBoxLayout(rbox);
    tnote = new QTextEdit;
    tnote->setObjectName(QStringLiteral("tnote"));
    tnote->setReadOnly(true);
    rv->addWidget(tnote);
    v->addWidget(rbox);
    addButtons(btnDele, QStringLiteral("btnDele"), QStringLiteral("确认删除(F5)"), btnExit, QStringLiteral("btnExit"),
               QStringLiteral("退出(Esc)"));
    // Clears the global goods code on the way out, then closes.
    connect(btnExit, &QPushButton::clicked, this, [this] {
        curGoodsSn.clear();
        close();
    });
}

void TF_Qcjz_Dele::FormActivate()
{
    // Only a count is taken here; the selected rows themselves are read when the operator
    // confirms.
    lNum->setText(QString::number(openingWindow()->cxGridView->selectedRecNos().size()));
    tnote->clear();
}

void TF_Qcjz_Dele::btnDeleClick()
{
    if (!Ui::get().ask(QStringLiteral("您确定要删除选中期初建账商品信息吗！")))
        return;
    tnote->clear();
    TF_Qcjz* w = openingWindow();
    db::Dataset& q = F_DataModule->Q_Kcsp;
    // Codes and names are collected before anything is deleted. Record numbers hold only for the
    // rows as now loaded, and setRecNo moves the shared dataset, so the deleting loop works from
    // these copies alone.
    QList<QPair<QString, QString>> goods;
    for (int r : w->cxGridView->selectedRecNos()) {
        q.setRecNo(r);
        goods << qMakePair(q.fieldByName(QStringLiteral("g_sn")).asString(), q.fieldByName(QStringLiteral("g_name")).asString());
    }
    int deleted = 0;
    for (const auto& g : goods) {
        // Returns the reason the goods is kept, or an empty string when it was deleted. Each goods
        // is handled by its own call, so one that is kept does not stop the rest: of three
        // selected with one already in business, two are deleted and one line appears in the
        // notes.
        const QString kept = deleteWarehouseOpening(g.first, w->warehouseKey());
        if (kept.isEmpty())
            ++deleted;
        else
            tnote->append(QStringLiteral("商品编号：%1 商品名称：%2  %3不能删除！").arg(g.first, g.second, kept));
    }
    // Reloaded once, after the loop, when the selected record numbers are no longer needed. This
    // method does not close the dialog, so the operator can read which goods were kept and why.
    w->reloadLists();
    showMessage(QStringLiteral("成功删除：%1  个商品信息。").arg(deleted));
}

