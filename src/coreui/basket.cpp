/*
 * Builds a dialog with goods lists on the left and the operator's staging basket on the right, and
 * hands the basket to the document window served. FormActivate starts a session: it reads the
 * served warehouse and party, empties the basket, then calls the kind's loadGoods, which can use
 * openGoodsList to bind those keys. Edits to the basket are written to jxc_tempspxf first and
 * shown by openBasket, which queries the rows again through the shared Q_Tempspxf. btnOKClick
 * passes the basket on through docs::addBasketLines, while reject asks first about rows still
 * waiting.
 */
#include "coreui/basket.h"

#include "platform/ui/forms.h"
#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/oplog.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "core/doctotals.h"
#include "coreui/docframe.h"
#include "coreui/formats.h"
#include "coreui/gridtools.h"
#include "coreui/inputrules.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {
using Col = DocColumn;

// The goods' own columns a list starts with, then the kind's values.
QList<DocColumn> goodsThen(bool code, int nameWidth, bool specAndColour, const QList<DocColumn>& values)
{
    // The order of appending is the order on screen: optional code, name and unit, optional
    // specification and colour, then the values of the kind. The width of the name is a parameter
    // because the goods lists use 140 and the baskets 120.
    QList<DocColumn> cols;
    if (code)
        cols << Col{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80};
    cols << Col{QStringLiteral("商品名称"), QStringLiteral("g_name"), nameWidth}
         << Col{QStringLiteral("单位"), QStringLiteral("dw_name"), 40};
    if (specAndColour)
        cols << Col{QStringLiteral("规格型号"), QStringLiteral("gg_name"), 70}
             << Col{QStringLiteral("颜色"), QStringLiteral("color_name"), 50, Col::Colour};
    return cols + values;
}

// A goods list: the goods with their stock row in the warehouse.
QList<DocColumn> goodsList(const QList<DocColumn>& values) { return goodsThen(true, 140, true, values); }

// A basket column of a line role, where the work rows stage it.
Col staged(const char* caption, QString DocKindDef::*role, int width, Col::Kind kind = Col::Text)
{
    // The role is a pointer to a member of DocKindDef, and docs::stagingColumn turns it into the
    // column of the work rows. The basket thus follows the staging layout without naming its
    // columns here.
    return {QString::fromUtf8(caption), docs::stagingColumn(role), width, kind};
}
}  // namespace

// Chooses by the key of the kind and falls through to the purchase columns at the end, so an
// unknown key still gets a usable picker. In each pair the first list serves both goods grids and
// the second the basket.
PickerColumns PickerColumns::of(const DocKindDef& k)
{
    const Col stock{QStringLiteral("库存数"), QStringLiteral("kc_sl"), 60, Col::Qty};
    // The field g_sj occurs in both lists with different contents: in the goods list it is the
    // preset selling price, in the basket it is the discounted price that basketSql computes under
    // the same alias. Renaming the alias there would empty the 折后价 column here.
    if (k.key == QLatin1String("XS"))
        return {goodsList({{QStringLiteral("预设售价"), QStringLiteral("g_sj"), 70, Col::Price}, stock}),
                goodsThen(false, 120, false,
                          {staged("单价", &DocKindDef::linePrice, 60, Col::Price),
                           staged("数量", &DocKindDef::lineQty, 50, Col::Qty),
                           staged("打折率", &DocKindDef::lineRate, 50, Col::Rate),
                           {QStringLiteral("折后价"), QStringLiteral("g_sj"), 60, Col::RatePrice},
                           staged("总金额", &DocKindDef::lineAmount, 70, Col::Price),
                           staged("成本价", &DocKindDef::lineCost, 60, Col::Money),
                           staged("赠品", &DocKindDef::lineGift, 50),
                           staged("备注", &DocKindDef::lineRemark, 60, Col::Remark)})};
    // requisitions issue at cost
    if (k.key == QLatin1String("LY"))
        return {goodsList({{QStringLiteral("单价"), QStringLiteral("g_pjjj"), 70, Col::Money}, stock}),
                goodsThen(false, 120, false,
                          {staged("单价", &DocKindDef::linePrice, 60, Col::Money),
                           staged("数量", &DocKindDef::lineQty, 50, Col::Qty),
                           staged("总金额", &DocKindDef::lineAmount, 70, Col::Money),
                           staged("备注", &DocKindDef::lineRemark, 60, Col::Remark)})};
    // The basket puts the book quantity beside the counted one, so both come from staged roles. It
    // also shows code, specification and colour, which the sales and purchase baskets leave out.
    if (k.key == QLatin1String("PD"))
        return {goodsList({stock}), goodsThen(true, 120, true,
                                             {staged("库存数量", &DocKindDef::lineBookQty, 60, Col::Qty),
                                              staged("盘点数量", &DocKindDef::lineQty, 60, Col::Qty)})};
    if (k.key == QLatin1String("DB"))
        return {goodsList({{QStringLiteral("单价"), QStringLiteral("g_jj"), 70, Col::Money},
                           {QStringLiteral("单价"), QStringLiteral("kc_cbj"), 70, Col::Money},
                           {QStringLiteral("售价"), QStringLiteral("g_sj"), 70, Col::Price},
                           {QStringLiteral("库存量"), QStringLiteral("kc_sl"), 60, Col::Qty}}),
                goodsThen(false, 120, true,
                          {staged("单价", &DocKindDef::linePrice, 60, Col::Money),
                           staged("售价", &DocKindDef::lineSalePrice, 60, Col::Price),
                           staged("数量", &DocKindDef::lineQty, 50, Col::Qty)})};
    return {goodsList({{QStringLiteral("参考进价"), QStringLiteral("g_jj"), 70, Col::Money}, stock}),
            goodsThen(false, 120, false,
                      {staged("进价", &DocKindDef::linePrice, 60, Col::Money),
                       staged("数量", &DocKindDef::lineQty, 50, Col::Qty),
                       staged("总金额", &DocKindDef::lineAmount, 70, Col::Money),
                       staged("备注", &DocKindDef::lineRemark, 60, Col::Remark)})};
}

// The widgets are built in dependency order: grids get their columns and datasets before the width
// sharing measures them, and signals are connected once their targets exist. No goods are loaded
// here, since loadGoods is pure virtual until the derived class is constructed; the first load
// comes with FormActivate.
TF_BasketPicker::TF_BasketPicker(const Options& o, QWidget* parent) : QDialog(parent), m_opt(o)
{
    setWindowTitle(o.caption);
    resize(1100, 600);
    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* sh = new QHBoxLayout;
    Label5 = new QLabel(QStringLiteral("输入商品编号或名称查询商品："));
    tkey = new QLineEdit;
    tkey->setObjectName(QStringLiteral("tkey"));
    tkey->setToolTip(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
    sh->addWidget(Label5);
    sh->addWidget(tkey);
    // The box exists only with this option, so tsl stays null otherwise. Code that reads it tests
    // the pointer first, as defaultQuantityValid and FormActivate do.
    if (o.defaultQuantity) {
        sh->addWidget(new QLabel(QStringLiteral("默认添加数量：")));
        tsl = new CurrencyEdit;
        tsl->setObjectName(QStringLiteral("tsl"));
        tsl->setMaximumWidth(80);
        sh->addWidget(tsl);
    }
    left->addLayout(sh);
    if (o.filterBoxes) {
        auto* ch = new QHBoxLayout;
        chkCk = new QCheckBox(QStringLiteral("显示当前仓库的商品"));
        chkGhs = new QCheckBox(QStringLiteral("显示当前供货商的商品信息"));
        ch->addWidget(chkCk);
        ch->addWidget(chkGhs);
        ch->addStretch();
        left->addLayout(ch);
        // The clicked signal answers to the operator alone. FormActivate can therefore untick
        // chkGhs with setChecked without starting a reload of its own.
        connect(chkCk, &QCheckBox::clicked, this, [this] { loadGoods(); });
        connect(chkGhs, &QCheckBox::clicked, this, [this] { loadGoods(); });
    }
    cxTab = new QTabWidget;
    cxGridView = new DataGrid;
    cxGridView->setObjectName(QStringLiteral("cxGridView"));
    addColumns(cxGridView, o.columns.goods);
    cxGridView->setDataset(o.goodsList);
    cxGridView->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxTab->addTab(cxGridView, QStringLiteral("商品清单"));
    cxTab2 = new QWidget;
    auto* p2 = new QHBoxLayout(cxTab2);
    p2->setContentsMargins(0, 0, 0, 0);
    classTreeHost = new QWidget;
    classTreeHost->setMinimumWidth(160);
    auto* th = new QVBoxLayout(classTreeHost);
    th->setContentsMargins(0, 0, 0, 0);
    p2->addWidget(classTreeHost, 1);
    cxGridGoods2View = new DataGrid;
    cxGridGoods2View->setObjectName(QStringLiteral("cxGridGoods2View"));
    // The class page copies caption, field and width from the finished goods grid, so the two
    // lists show the same columns in the same order. Number formats and visibility are not copied;
    // FormActivate applies them to both grids.
    for (int i = 0; i < cxGridView->columnCount(); ++i) {
        const GridColumn& c = cxGridView->column(i);
        cxGridGoods2View->addColumn(c.caption, c.field, c.width);
    }
    cxGridGoods2View->setDataset(o.classGoodsList);
    cxGridGoods2View->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    p2->addWidget(cxGridGoods2View, 3);
    cxTab->addTab(cxTab2, QStringLiteral("商品列表"));
    // Connected after both pages are in place, because adding the first page already changes the
    // current index. An earlier connection would call the pure virtual loadGoods from inside this
    // constructor.
    connect(cxTab, &QTabWidget::currentChanged, this, [this] { loadGoods(); });
    left->addWidget(cxTab, 1);
    auto* lb = new QHBoxLayout;
    btnSele = new QPushButton(QStringLiteral("加入所选商品"));
    btnSele->setToolTip(o.seleHint);
    lb->addWidget(btnSele);
    if (o.newGoodsButton) {
        btnAdd = new QPushButton(QStringLiteral("添加新商品"));
        lb->addWidget(btnAdd);
    }
    lb->addStretch();
    left->addLayout(lb);
    root->addLayout(left, 3);

    auto* box = new QGroupBox(QStringLiteral("所选商品"));
    box->setMinimumWidth(457);
    auto* right = new QVBoxLayout(box);
    cxGrid1View = new DataGrid;
    cxGrid1View->setObjectName(QStringLiteral("cxGrid1View"));
    addColumns(cxGrid1View, o.columns.basket);
    // The dataset belongs to the data module and is not private to this dialog. Its rows are
    // limited to the current operator by the :op parameter that openBasket binds.
    cxGrid1View->setDataset(&F_DataModule->Q_Tempspxf);
    right->addWidget(cxGrid1View, 1);
    auto* rb = new QHBoxLayout;
    btnModi = new QPushButton(QStringLiteral("修改(F9)"));
    btnDel = new QPushButton(QStringLiteral("删除(Del)"));
    btnOK = new QPushButton(QStringLiteral("确定(F5)"));
    btnCancel = new QPushButton(QStringLiteral("取消(Esc)"));
    for (QPushButton* b : {btnModi, btnDel, btnOK, btnCancel})
        rb->addWidget(b);
    right->addLayout(rb);
    root->addWidget(box, 2);
    // The two lists share the width as their columns need it, the basket
    // first: its quantities must not sit past its edge while the goods
    // list has room to spare.
    auto share = [this, root, box] {
        const QHeaderView* goods = cxGridView->view()->horizontalHeader();
        const QHeaderView* basket = cxGrid1View->view()->horizontalHeader();
        // the box's margins, the grid's frame and its scroll bar
        const int wanted = basket->length() + 50;
        // The box takes what its columns want, between 457 and the dialog's width less 460 for the
        // goods side. At a width of 1100 the upper bound is 640: columns of 500 ask for 550 and
        // get it, columns of 700 ask for 750 and get 640. The inner max keeps the upper bound from
        // falling below 457 in a narrow dialog, which std::clamp does not allow.
        box->setMinimumWidth(std::clamp(wanted, 457, std::max(457, width() - 460)));
        // The column lengths serve directly as stretch factors, so spare width is divided in
        // proportion to them. The floor of 1 keeps a grid without visible columns from a factor of
        // 0, which would leave it no share beside the other.
        root->setStretch(0, std::max(1, goods->length()));
        root->setStretch(1, std::max(1, basket->length()));
    };
    // Dragging a column edge or hiding a column changes the header's length, so the shares are
    // worked out again on each such change.
    for (DataGrid* g : {cxGridView, cxGrid1View})
        connect(g->view()->horizontalHeader(), &QHeaderView::sectionResized, this, share);
    share();

    connect(tkey, &QLineEdit::textChanged, this, [this] {
        // With cs_hcj on, typing does not filter and the search waits for Enter, which tkeyEnter
        // handles. With it off, each change of the text filters at once.
        if (!isTrue(sysParams.cs_hcj))
            hcjSx();
    });
    connect(tkey, &QLineEdit::returnPressed, this, [this] { tkeyEnter(); });
    // a search put off for the typing pause counts its rows when it comes
    for (DataGrid* g : {cxGridView, cxGridGoods2View})
        connect(g, &DataGrid::filterApplied, this, [this] { showGoodsCount(); });
    connect(btnSele, &QPushButton::clicked, this, [this] { btnSeleClick(); });
    connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(cxGridView->view(), &QAbstractItemView::doubleClicked, this, [this] { btnSeleClick(); });
    connect(cxGridGoods2View->view(), &QAbstractItemView::doubleClicked, this, [this] { btnSeleClick(); });
    connect(cxGrid1View->view(), &QAbstractItemView::doubleClicked, this, [this] { btnModiClick(); });
    // Enter belongs to the search box and the goods grids, not to a button
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    for (DataGrid* g : {cxGridView, cxGridGoods2View}) {
        // The filter sits on the views because they hold the focus when Enter is pressed;
        // eventFilter tells the two goods views apart from other watched objects by comparing
        // these pointers.
        g->view()->installEventFilter(this);
        sortByHeader(g, [this](const QString& f, bool desc) { sortGoods(f, desc); });
    }
    if (o.basketEditable)
        makeCellsEditable(cxGrid1View, {QStringLiteral("ts_dj"), QStringLiteral("ts_sl")},
                          [this](const QString& f, const QString& t) {
                              // The grid passes the field name and the typed text. Just two fields
                              // are editable, so whatever is not ts_dj is the quantity.
                              setChange(f == QLatin1String("ts_dj") ? docs::LineField::Price : docs::LineField::Qty, t);
                          });

    barPopupMenu = gridMenu(cxGridView, this);
    btnRSele = barPopupMenu->addAction(QStringLiteral("加入选中商品(&Z)"));
    btnRSele->setObjectName(QStringLiteral("btnRSele"));
    {
        // the class page's goods open the same menu
        QTableView* v = cxGridGoods2View->view();
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position arrives in the coordinates of the viewport, not of the view with its
        // headers, so the viewport must do the mapping or the menu would open offset by the header
        // sizes.
        connect(v, &QWidget::customContextMenuRequested, this,
                [this, v](const QPoint& p) { barPopupMenu->popup(v->viewport()->mapToGlobal(p)); });
    }
    barPopupMenu2 = gridMenu(cxGrid1View, this);
    btnRModi = barPopupMenu2->addAction(QStringLiteral("修改(&X)"));
    btnRModi->setObjectName(QStringLiteral("btnRModi"));
    btnRDel = barPopupMenu2->addAction(QStringLiteral("删除(&Y)"));
    btnRDel->setObjectName(QStringLiteral("btnRDel"));
    btnRDelAll = barPopupMenu2->addAction(QStringLiteral("删除全部(&Z)"));
    btnRDelAll->setObjectName(QStringLiteral("btnRDelAll"));
    connect(btnRSele, &QAction::triggered, this, [this] { btnSeleClick(); });
    connect(btnRModi, &QAction::triggered, this, [this] { btnModiClick(); });
    connect(btnRDel, &QAction::triggered, this, [this] { btnDelClick(); });
    connect(btnRDelAll, &QAction::triggered, this, [this] { btnRDelAllClick(); });
}

// The mark is left because the Enter that ends the search is still held down when the focus
// reaches the grid. Its automatic repeats would otherwise arrive there as fresh presses and pick a
// goods unasked.
void TF_BasketPicker::tkeyEnter()
{
    if (isTrue(sysParams.cs_hcj))
        hcjSx();
    activeGrid()->view()->setFocus();
    enterHandled = QStringLiteral("r");
}

// A key release in a goods view clears the mark, so the next Enter pressed there reaches
// goodsGridEnter. Enter is swallowed even while the mark stands, which keeps the view and the
// dialog from acting on it as well; other keys pass through.
bool TF_BasketPicker::eventFilter(QObject* o, QEvent* e)
{
    if (o == cxGridView->view() || o == cxGridGoods2View->view()) {
        if (e->type() == QEvent::KeyRelease) {
            enterHandled.clear();
        } else if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                if (enterHandled.isEmpty())
                    goodsGridEnter();
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

void TF_BasketPicker::sortGoods(const QString& field, bool descending)
{
    db::Dataset* q = activeGoods();
    // Nothing happens before a statement has been set. The column is checked only in an open
    // dataset, as a sort on a field the result lacks would yield a statement the database may
    // refuse.
    if (!q || q->sql().isEmpty() || (q->active() && q->fieldIndex(field) < 0))
        return;
    // The order is changed in the current statement itself, so the warehouse, party and class
    // conditions stay in it. The indicator is set after the reopening, in contrast to goodsLoaded,
    // which clears it.
    q->setSql(resortedSql(q->sql(), sortExpression(field), descending));
    q->open();
    showSortIndicator(activeGrid(), field, descending);
    showGoodsCount();
}

void TF_BasketPicker::goodsLoaded()
{
    showSortIndicator(activeGrid(), QString(), false);
    showGoodsCount();
}

// The typed figure and the new amount go to the database in one update, and the grid shows them
// after the requery. A price of 4 typed into a row with quantity 5 stores ts_dj 4 and ts_zje 20.
void TF_BasketPicker::setChange(docs::LineField field, const QString& text)
{
    db::Dataset& q = F_DataModule->Q_Tempspxf;
    if (basketEmpty() || q.recNo() == 0)
        return;
    // With cs_zjews on the amount is rounded to the decimals of totals, otherwise to those of
    // amounts. The rounding is done in SQL, where the other factor is read from the stored row.
    const int n = isTrue(sysParams.cs_zjews) ? totalDecimals() : amountDecimals;
    const std::optional<double> typed = readLineCell(m_opt.frame()->def(), field, text);
    if (!typed)
        return;
    const double v = *typed;
    // The id is taken before openBasket, because the requery loses the current row. Locating it
    // afterwards lets the operator go on typing in the same line.
    const qint64 id = q.fieldByName(QStringLiteral("id")).asInteger();
    if (field == docs::LineField::Price) {
        accountDb().exec(QStringLiteral("update jxc_tempspxf set ts_dj=:v,ts_zje=%1 where id=:id")
                             .arg(sqlRound(QStringLiteral(":v*ts_sl"), n)),
                         db::Params::of({{"v", v}, {"id", id}}));
    } else {
        accountDb().exec(QStringLiteral("update jxc_tempspxf set ts_sl=:v,ts_zje=%1 where id=:id")
                             .arg(sqlRound(QStringLiteral("ts_dj*:v"), n)),
                         db::Params::of({{"v", v}, {"id", id}}));
    }
    openBasket();
    q.locate(QStringLiteral("id"), id);
}

// Compares the page that asked for goods with the kind's key for its pending page. The number, the
// date, the party and the target of the confirmation all hang on this answer, so goodsAddFrom must
// keep its value while the picker is open.
bool TF_BasketPicker::servesPending() const { return goodsAddFrom == m_opt.frame()->kind().pendingKey; }

QString TF_BasketPicker::servedNumber() const
{
    // A pending document is read from the current row of Q_Shdj, the draft from the number field
    // of the entry page. Moving Q_Shdj while the picker is open would change the document served.
    if (servesPending())
        return F_DataModule->Q_Shdj.fieldByName(QStringLiteral("gl_djh")).asString();
    return m_opt.frame()->entry->jsn->text();
}

QString TF_BasketPicker::servedDate() const
{
    TF_DocFrame* w = m_opt.frame();
    // Both sources are cut to their first ten characters, which drops a time of day that follows
    // the date.
    return servesPending() ? F_DataModule->Q_Shdj.fieldByName(w->def().headDate).asString().left(10)
                           : w->docDate().left(10);
}

void TF_BasketPicker::editInLineDialog(const QString& mode, const QString& goods, const QString& window)
{
    // The mode and the goods are handed over in shared variables, not as arguments, so they must
    // be set before the window is shown. They are emptied straight after the call, so a later
    // opening does not start in an old mode or on an old goods.
    editMode = mode;
    curGoodsSn = goods;
    Forms::showByClassName(window.isEmpty() ? m_opt.frame()->kind().lineWindow : window);
    editMode.clear();
    curGoodsSn.clear();
    openBasket();
    tkey->setFocus();
}

void TF_BasketPicker::btnModiClick()
{
    if (basketEmpty())
        return;
    // a gift row is changed in the gift dialog, and stays a gift
    db::Dataset& row = F_DataModule->Q_Tempspxf;
    // The mode is the kind's entry key with "_modi" appended, which tells the line dialog that a
    // staged row is changed. The goods number comes from the basket's current row.
    editInLineDialog(m_opt.frame()->kind().entryKey + QStringLiteral("_modi"),
                     row.fieldByName(QStringLiteral("g_sn")).asString(),
                     m_opt.frame()->lineWindowFor(row, docs::stagingColumn(&DocKindDef::lineGift)));
}

// Three endings are possible. A plain refusal leaves dialog and basket as they are; a stale
// document closes the picker after the pending list has been searched anew; success refreshes the
// page that was served and closes.
void TF_BasketPicker::btnOKClick()
{
    TF_DocFrame* w = m_opt.frame();
    const DocKind& kind = w->kind();
    const DocKindDef& k = w->def();
    // Read once at the start and used for both the target and the refresh, so the two cannot
    // disagree if the shared key changes on the way.
    const bool pending = servesPending();
    // the basket becomes lines of the pending document shown, or of the
    // draft under a number of the operator's own
    docs::BasketCopy how;
    how.skipHeldGoods = kind.basketSkipsHeldGoods;
    const docs::Doc served = w->servedDoc(pending);
    const docs::Outcome o = docs::addBasketLines(k, served, w->docDate(), how);
    if (!o.ok()) {
        showMessage(o.refusal);   // the transaction has ended
        if (!o.stale)
            return;   // the basket stays open to be mended
        w->searchPending();
        openBasket();
        QDialog::accept();
        return;
    }
    const QString number = o.number;
    // The number that comes back may differ from the one on the entry page. It is put there before
    // the lines are opened, so the page and its grid show the same document.
    if (!pending && number != w->entry->jsn->text())
        w->entry->jsn->setText(number);
    if (pending) {
        // The pending page reloads its lines before updateCheckShdjYfje refreshes the figures; the
        // entry page likewise opens its lines before the totals at the bottom.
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

// The dialog grows, within the screen, to show the goods list's columns
// beside the basket: a column past the list's edge (the return picker's
// 单据号) reads as cut.
void TF_BasketPicker::widenToColumns()
{
    const QTableView* goods = cxGridView->view();
    // the page's frame, the grid's row header, frame and scroll bar
    const int list = goods->horizontalHeader()->length() + goods->verticalHeader()->width() + 60;
    // Uses the same minimum of 457 and allowance of 50 as the sharing in the constructor, so the
    // width asked for is the one the box will claim. Basket columns of 400 come to 450 and are
    // raised to 457.
    const int basket = std::max(457, cxGrid1View->view()->horizontalHeader()->length() + 50);
    const QMargins m = layout()->contentsMargins();
    widenWithinScreen(this, list + basket + m.left() + m.right() + layout()->spacing());
}

// The order matters: the keys of the served document are set before loadGoods, which binds them;
// old rows are deleted before the basket is opened; and the width is measured last.
void TF_BasketPicker::FormActivate()
{
    if (servesPending()) {
        const QString& party = m_opt.frame()->def().headParty;
        addCkSn = F_DataModule->Q_Shdj.fieldByName(m_opt.frame()->def().headWarehouse).asString();
        // A kind may have no party column, in which case the key stays empty and no field with an
        // empty name is looked up. The draft branch has the matching test on a null pointer.
        addGhsSn = party.isEmpty() ? QString() : F_DataModule->Q_Shdj.fieldByName(party).asString();
    } else {
        const QString* current = m_opt.frame()->kind().partySource.current;
        addCkSn = m_opt.frame()->warehouseKey();
        addGhsSn = current ? *current : QString();
    }
    tkey->clear();
    tkey->setFocus();
    // Both grids are cleared, not just the visible one, so a search from the previous session does
    // not hide rows when the operator turns to the other page.
    cxGridView->clearFilter();
    cxGridGoods2View->clearFilter();
    Label5->setText(isTrue(sysParams.cs_hcj) ? QStringLiteral("输入商品编号或名称，回车查询：")
                                              : QStringLiteral("输入商品编号或名称查询商品："));
    if (chkGhs)
        chkGhs->setChecked(false);
    // Going back to the first page would emit currentChanged and load the goods at once. With the
    // signal blocked the list is loaded a single time, by the call further down.
    cxTab->blockSignals(true);
    cxTab->setCurrentIndex(0);
    cxTab->blockSignals(false);
    // Rows left from an earlier session of this operator are dropped, so each activation begins
    // with an empty basket. Calling FormActivate while goods are collected discards them.
    accountDb().exec(QStringLiteral("delete from jxc_tempspxf where a_name=:op"),
                     db::Params::of({{"op", curAdminName}}));
    openBasket();
    loadGoods();
    // the goods grids show colours unless switched off; prices and amounts need their right
    const bool colour = !settingOff(sysParams.cs_ys);
    for (DataGrid* g : {cxGridView, cxGridGoods2View})
        for (const DocColumn& c : m_opt.columns.goods) {
            if (c.kind == DocColumn::Colour)
                g->setColumnVisible(c.field, colour);
            formatValueColumn(g, c);
        }
    for (const DocColumn& c : m_opt.columns.basket) {
        if (c.kind == DocColumn::Remark)
            cxGrid1View->setColumnVisible(c.field, !settingOff(sysParams.cs_possk));
        formatValueColumn(cxGrid1View, c);
    }
    if (tsl) {
        // The format is set before the value, and the quantity goes back to 1, so a larger default
        // from the last session does not carry over.
        setQtyEdit(tsl);
        tsl->setValue(1);
    }
    // Hidden columns do not count in a header's length, so this comes after the visibility
    // settings; measured earlier, the dialog would be widened for columns nobody sees.
    widenToColumns();
}

// Changes to jxc_tempspxf become visible through this call, so code that writes staging rows must
// end with it. The current row is not kept; setChange locates its row again for that reason.
void TF_BasketPicker::openBasket()
{
    db::Dataset& q = F_DataModule->Q_Tempspxf;
    q.setSql(basketSql());
    q.params() = db::Params::of({{"op", curAdminName}});
    q.open();
    cxGrid1View->setSummary(QStringLiteral("g_name"), Summary::Count, QStringLiteral("记录数：0"));
}

QString TF_BasketPicker::basketSql()
{
    // Rows need a ts_dzl above 0 and an existing goods to appear, since the join drops those
    // without one. Sorting by descending id puts the latest addition on top, and
    // discountedPriceSql supplies the computed g_sj.
    return QStringLiteral("select b.g_name,b.dw_name,b.gg_name,b.color_name,a.*,%1 as g_sj from jxc_tempspxf "
                          "a,jxc_goods b where a.a_name=:op and a.ts_dzl>0 and a.g_sn=b.g_sn order by a.id desc")
        .arg(discountedPriceSql(QStringLiteral("a.ts_dj"), QStringLiteral("a.ts_sl"), QStringLiteral("a.ts_dzl"),
                                QStringLiteral("a.ts_zje")));
}

bool TF_BasketPicker::basketEmpty() const
{
    const db::Dataset& q = F_DataModule->Q_Tempspxf;
    // A dataset not opened yet counts as empty, so the handlers can ask this before they touch a
    // field.
    return !q.active() || q.isEmpty();
}

// Any index other than 1 counts as the whole list, including the -1 a tab widget reports when it
// has no current page.
int TF_BasketPicker::activePage() const { return cxTab->currentIndex() == 1 ? 1 : 0; }

db::Dataset* TF_BasketPicker::activeGoods() const
{
    return activePage() == 1 ? m_opt.classGoodsList : m_opt.goodsList;
}

DataGrid* TF_BasketPicker::activeGrid() const { return activePage() == 1 ? cxGridGoods2View : cxGridView; }

QString TF_BasketPicker::classCondition(const QString& alias) const
{
    if (activePage() != 1)
        return {};
    // The alias must bring its own dot: "b." gives " and b.gc_sn=:gc", an empty alias " and
    // gc_sn=:gc". The leading " and" requires a statement that already has a condition.
    return QStringLiteral(" and %1gc_sn=:gc").arg(alias);   // bound by openGoodsList
}

void TF_BasketPicker::hcjSx()
{
    // The text is trimmed and put in capitals before it is matched against the six columns. The
    // search works on the grid shown, so the other page keeps its own filter state.
    activeGrid()->quickSearch(tkey->text().trimmed().toUpper(),
                            {QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"), QStringLiteral("g_sptm"),
                             QStringLiteral("gg_name"), QStringLiteral("color_name")});
    // the footer counts the rows the search lets through
    showGoodsCount();
}

// Without a selection the current row stands in, so the add button also works when a row merely
// has the focus. Record numbers count from 1 and 0 means no row; the result is empty when neither
// exists.
QList<int> TF_BasketPicker::selectedGoodsRows() const
{
    QList<int> rows = activeGrid()->selectedRecNos();
    db::Dataset* q = activeGoods();
    if (rows.isEmpty() && q && q->active() && q->recNo() > 0)
        rows << q->recNo();
    return rows;
}

double TF_BasketPicker::proposedPurchasePrice(const QString& goods, bool rounded)
{
    const db::Result r = accountDb().query(QStringLiteral("select g_jj,g_scjj,g_pjjj from jxc_goods where g_sn=:g"),
                                           db::Params::of({{"g", goods}}));
    if (r.rows.isEmpty())
        return 0;
    // The setting picks a column of the select above by position: "1" takes g_scjj, "2" takes
    // g_jj, anything else g_pjjj. A new order of the selected columns would have to be repeated
    // here.
    const int col = sysParams.cs_cgdj == QLatin1String("1") ? 1 : sysParams.cs_cgdj == QLatin1String("2") ? 0 : 2;
    const double p = r.rows[0][col].toDouble();
    return rounded ? roundTo(p, amountDecimals) : p;
}

// Writes the row without showing it, so several goods can be added before one openBasket. The
// price and quantity are stored as given; only a computed amount may be rounded.
void TF_BasketPicker::appendBasketRow(const QString& goods, double price, double qty, const QString& remark,
                                      std::optional<double> typed)
{
    // A typed total is kept exactly, even when it differs from the product. Otherwise 3.333 × 2
    // gives 6.666, stored as 6.67 if cs_zjews is on and totals have two decimals, and unrounded if
    // it is off.
    double amount = typed ? *typed : price * qty;
    if (!typed && isTrue(sysParams.cs_zjews))
        amount = roundTo(amount, totalDecimals());
    // The rate is written as 1, which means no discount and also satisfies the ts_dzl>0 condition
    // of basketSql; a row with 0 would stay invisible. The remark goes to t_ph.
    accountDb().exec(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,t_ph) "
                                    "values (:g,:dj,:sl,:zje,1,:op,:ph)"),
                     db::Params::of({{"g", goods}, {"dj", price}, {"sl", qty}, {"zje", amount}, {"op", curAdminName},
                                     {"ph", remark}}));
}

const QString TF_BasketPicker::kShortQuestion = QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?");

TF_BasketPicker::Options TF_BasketPicker::Options::oneByOne(const QString& caption, const QString& seleHint,
                                                             db::Dataset* goodsList, db::Dataset* classGoodsList,
                                                             const QString& kindKey,
                                                             std::function<TF_DocFrame*()> frame)
{
    Options o;
    o.caption = caption;
    o.defaultQuantity = false;
    o.filterBoxes = false;
    o.newGoodsButton = false;
    o.goodsList = goodsList;
    o.classGoodsList = classGoodsList;
    o.basketEditable = false;
    o.seleHint = seleHint;
    // The columns must come from the served kind, because the default in Options is the purchase
    // layout.
    o.columns = PickerColumns::of(dockinds::byKey(kindKey));
    o.frame = std::move(frame);
    return o;
}

void TF_BasketPicker::pickSelected()
{
    // Called before the checks, so answers remembered from the previous pick are forgotten even
    // when this one ends early.
    beginPick();
    db::Dataset& q = *activeGoods();
    if (!q.active() || q.isEmpty())
        return;
    const QList<int> rows = selectedGoodsRows();
    if (rows.size() >= 2) {
        // The quantity is checked once before the loop, so a bad default adds none of the goods
        // instead of stopping halfway with part of the selection in the basket.
        if (!defaultQuantityValid())
            return;
        for (int r : rows) {
            // addWithDefaultQuantity reads the dataset's current row, so the record must be moved
            // first. The basket is requeried once after the loop and not for each goods.
            q.setRecNo(r);
            addWithDefaultQuantity(q);
        }
        openBasket();
        return;
    }
    // The selected row need not be the current one. Moving to it makes the goods number below
    // belong to what the operator marked.
    if (rows.size() == 1)
        q.setRecNo(rows[0]);
    pickOne(q.fieldByName(QStringLiteral("g_sn")).asString());
}

// Works on the current row and ignores a wider selection, unlike pickSelected. Thus a double-click
// adds one goods even while several are marked.
void TF_BasketPicker::addFocused()
{
    beginPick();
    db::Dataset& q = *activeGoods();
    if (!q.active() || q.isEmpty() || q.recNo() == 0 || !defaultQuantityValid())
        return;
    addWithDefaultQuantity(q);
    openBasket();
}

bool TF_BasketPicker::defaultQuantityValid() const
{
    // pickers without the box add one of each
    if (tsl && tsl->value() <= 0) {
        showMessage(QStringLiteral("默认添加数量必须大于0！"));
        return false;
    }
    return true;
}

// The caller owns the answer and must empty it between picks. Starting from empty, a yes stores
// "2", and the next short goods in the same pick gets true without a question.
bool TF_BasketPicker::askOnce(QString& answer, const QString& question)
{
    if (answer.isEmpty())
        answer = Ui::get().ask(question) ? QStringLiteral("2") : QStringLiteral("1");
    return answer == QLatin1String("2");
}

bool TF_BasketPicker::mayGoShort(const QString& refusal, const QString& question)
{
    if (settingOff(sysParams.cs_kc)) {
        showMessage(refusal);
        return false;
    }
    return Ui::get().ask(question);
}

bool TF_BasketPicker::mayGoShortOnce(QString& answer, const QString& refusal, const QString& question)
{
    // A refusal is remembered as "1" just like a no, so with negative stock forbidden the message
    // appears once for a whole selection and not again for each short goods.
    if (answer.isEmpty())
        answer = mayGoShort(refusal, question) ? QStringLiteral("2") : QStringLiteral("1");
    return answer == QLatin1String("2");
}

void TF_BasketPicker::openGoodsList(const QString& sql)
{
    db::Dataset& q = *activeGoods();
    q.setSql(sql);
    // Values from the previous statement are dropped first, so a statement that names fewer
    // parameters does not inherit old ones.
    q.params() = db::Params{};
    for (const auto& [name, value] : {std::pair{QStringLiteral("ck"), addCkSn}, std::pair{QStringLiteral("g"), addGhsSn},
                                      std::pair{QStringLiteral("k"), addGhsSn},
                                      std::pair{QStringLiteral("gc"), currentClassSn ? currentClassSn() : QString()}})
        if (sql.contains(QRegularExpression(QStringLiteral(":%1\\b").arg(name))))
            q.params().named.insert(name, value);
    q.open();
    goodsLoaded();
}

void TF_BasketPicker::btnDelClick()
{
    db::Dataset& q = F_DataModule->Q_Tempspxf;
    if (basketEmpty() || q.recNo() == 0)
        return;
    if (!Ui::get().ask(QStringLiteral("您确定要删除当前选中的商品吗！")))
        return;
    // The row id is enough here, as the basket lists rows of the current operator alone.
    accountDb().exec(QStringLiteral("delete from jxc_tempspxf where id=:id"),
                     db::Params::of({{"id", q.fieldByName(QStringLiteral("id")).asInteger()}}));
    openBasket();
}

void TF_BasketPicker::btnRDelAllClick()
{
    if (basketEmpty())
        return;
    if (!Ui::get().ask(QStringLiteral("您确定要删除当前全部商品吗！")))
        return;
    // Deletes by operator and not by the ids shown, so staging rows that basketSql filters out go
    // as well.
    accountDb().exec(QStringLiteral("delete from jxc_tempspxf where a_name=:op"), db::Params::of({{"op", curAdminName}}));
    openBasket();
}

// An empty basket closes without a question. On no, the staged rows are deleted, so they do not
// wait in the table for the next session; cancel touches nothing.
bool TF_BasketPicker::FormClose()
{
    if (!basketEmpty()) {
        switch (Ui::get().askYesNoCancel(QStringLiteral("当前单据还未保存，是否保存？"))) {
        case Ui::Cancel:
            return false;
        case Ui::Yes:
            btnOKClick();
            return true;
        case Ui::No:
            accountDb().exec(QStringLiteral("delete from jxc_tempspxf where a_name=:op"),
                             db::Params::of({{"op", curAdminName}}));
            openBasket();
            break;
        }
    }
    return true;
}

// Esc, the cancel button and closing the window all come through here, so the question about
// unsaved goods is asked in one place. The confirming paths call QDialog::accept and bypass it.
void TF_BasketPicker::reject()
{
    if (FormClose())
        QDialog::reject();
}

// Keys arrive here when the focused widget has not used them, so Delete in the search box edits
// the text and does not remove a basket row. Enter is dropped to keep QDialog from pressing a
// button; Esc reaches QDialog in the default branch and becomes reject.
void TF_BasketPicker::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return;
    case Qt::Key_Delete:
        btnDelClick();
        return;
    case Qt::Key_F9:
        btnModiClick();
        return;
    case Qt::Key_F8:
        btnSeleClick();
        return;
    case Qt::Key_F5:
        btnOKClick();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void TF_BasketPicker::doubleClickAutoSelects()
{
    for (DataGrid* g : {cxGridView, cxGridGoods2View}) {
        // Removes the constructor's connection to btnSeleClick first. With both in place one
        // double-click would pick the goods twice. It also makes a second call of this method
        // harmless.
        disconnect(g->view(), &QAbstractItemView::doubleClicked, this, nullptr);
        connect(g->view(), &QAbstractItemView::doubleClicked, this, [this] {
            // The setting is read at the time of the double-click, so a change takes effect
            // without connecting again.
            if (isTrue(sysParams.cs_tmzdsc))
                AutoSelect();
            else
                btnSeleClick();
        });
    }
}
