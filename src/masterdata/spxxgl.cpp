/*
 * Runs the goods window: a class tree on the left, the goods grid on the right, both fed by
 * datasets shared through F_DataModule. The setting cs_hcj picks how the list is narrowed: when
 * true, each search or class click runs a new statement; otherwise the list is loaded once and
 * filtered in the grid. FormActivate must run before use, as it loads classes and goods. Row
 * commands act on the current record or on selectedRecNos, write to the account database and
 * mostly read the list again. FormClose closes the shared datasets.
 */
#include "masterdata/spxxgl.h"

#include "coreui/listprint.h"
#include "core/codes.h"
#include "core/datamodule.h"
#include "platform/db/sqlnumber.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "coreui/formats.h"
#include "coreui/gridlayout.h"
#include "coreui/statframe.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodsstore.h"
#include "masterdata/listframe.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_batch.h"
#include "masterdata/spxxgl_import.h"
#include "masterdata/spxxgl_modi.h"
#include "masterdata/spxxgl_move.h"
#include "masterdata/spxxgl_pic.h"
#include "masterdata/tmdy.h"
#include "platform/report/report.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Characters the key edits of list windows drop while typed.
bool droppedKey(QChar c)
{
    // The percent sign is a LIKE wildcard, and the search text is itself set between two of them,
    // so it is among the keys dropped.
    static const QString bad = QStringLiteral("!\"%&',=?@[\\]^");
    return bad.contains(c);
}

// Ends inside its where clause with a trailing space, so callers go on with "and ..." or "order
// by". The inner join leaves out goods whose gc_sn has no class row.
const char* kGoodsSelect = "select a.*,b.gc_name from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn ";

}  // namespace

// Only builds and connects the widgets. No data is read here; that waits for FormActivate, so the
// datasets may still be closed when this returns.
TF_Spxxgl::TF_Spxxgl(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("商品信息管理"));
    resize(1100, 680);

    // --- class panel
    auto* left = new QWidget;
    auto* lv = new QVBoxLayout(left);
    lv->addWidget(new QLabel(QStringLiteral("商品类别")));
    auto* sr = new QHBoxLayout;
    sr->addWidget(new QLabel(QStringLiteral("类别名称：")));
    tname = new QLineEdit;
    // The filter sees each key before the field does, which lets the tree follow the class name
    // while it is typed.
    tname->installEventFilter(this);
    sr->addWidget(tname);
    btnSearch = new QPushButton(QStringLiteral("查找"));
    sr->addWidget(btnSearch);
    lv->addLayout(sr);
    DBTreeView = new GoodsClassTree;
    DBTreeView->setDataset(&F_DataModule->ADOQueryGoodsClass);
    DBTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    lv->addWidget(DBTreeView, 1);
    auto* hint = new QLabel(QStringLiteral("单击右键，在弹出菜单中选择不同\n菜单项进行类别的添加，删除，修改\n等操作"));
    hint->setStyleSheet("color:#555");
    lv->addWidget(hint);
    classMenu = new QMenu(this);
    btnAdd = classMenu->addAction(QStringLiteral("创建类别(&W)"));
    btnRename = classMenu->addAction(QStringLiteral("重命名(&X)"));
    btnDel = classMenu->addAction(QStringLiteral("删除类别(&Y)"));
    btnMoveLevel = classMenu->addAction(QStringLiteral("类别移动(&Z)"));

    // --- list
    auto* right = new QWidget;
    auto* rv = new QVBoxLayout(right);
    auto* buttons = new QHBoxLayout;
    btnAdd2 = new QPushButton(QStringLiteral("增加"));
    btnModi2 = new QPushButton(QStringLiteral("修改"));
    btnDele2 = new QPushButton(QStringLiteral("删除"));
    btnExport2 = new QPushButton(QStringLiteral("导出"));
    btnImport2 = new QPushButton(QStringLiteral("导入"));
    btn_Prin = new QPushButton(QStringLiteral("打印"));
    btn_Txm = new QPushButton(QStringLiteral("条码"));
    btnExit2 = new QPushButton(QStringLiteral("退出"));
    btn_Export2 = new QPushButton(QStringLiteral("导出配料"));
    for (auto* b : {btnAdd2, btnModi2, btnDele2, btnExport2, btnImport2, btn_Prin, btn_Txm, btnExit2, btn_Export2})
        buttons->addWidget(b);
    buttons->addStretch();
    rv->addLayout(buttons);
    auto* search = new QHBoxLayout;
    lKey = new QLabel(QStringLiteral("输入商品相关信息查询商品(F6)："));
    tkey = new QLineEdit;
    tkey->installEventFilter(this);
    btnSearch2 = new QPushButton(QStringLiteral("查询"));
    chkDisp = new QCheckBox(QStringLiteral("显示禁用商品"));
    chkPic = new QCheckBox(QStringLiteral("单击显示图片"));
    search->addWidget(lKey);
    search->addWidget(tkey, 1);
    search->addWidget(btnSearch2);
    search->addWidget(chkDisp);
    search->addWidget(chkPic);
    rv->addLayout(search);
    cxGrid = new DataGrid;
    cxGrid->setDataset(&F_DataModule->Q_Goods);
    // Caption, field, width and whether the column starts visible. FormActivate later shows or
    // hides some of these by settings and rights, so the flag here is not the last word.
    struct C { const char* cap; const char* f; int w; bool vis; };
    const C cols[] = {{"商品编号", "g_sn", 90, true},     {"商品名称", "g_name", 150, true},
                      {"所在货架", "hj_name", 70, true},  {"商品类别", "gc_name", 80, true},
                      {"单位", "dw_name", 45, true},      {"产品规格", "gg_name", 80, true},
                      {"最低库存", "g_zdkc", 60, true},   {"当前库存", "g_kc", 70, true},
                      {"赠品", "g_iszp", 40, true},       {"禁用", "g_jy", 40, true},
                      {"包含配料", "g_tssp", 55, true},   {"预设进价", "g_jj", 70, true},
                      {"预设售价", "g_sj", 70, true},     {"商品条码", "g_sptm", 100, true},
                      {"一级价格", "g_sj1", 65, true},    {"二级价格", "g_sj2", 65, true},
                      {"三级价格", "g_sj3", 65, true},    {"四级价格", "g_sj4", 65, true},
                      {"五级价格", "g_sj5", 65, true},    {"销售成本价", "g_gdcbj", 65, true},
                      {"颜色", "color_name", 50, true},   {"产品产地", "g_sccs", 80, true},
                      {"备注", "g_bz", 100, true},        {"保质期", "g_bzq", 60, false},
                      {"通用名", "g_tym", 60, false},     {"药剂类型", "g_yjlx", 60, false},
                      {"特价商品", "g_tjsp", 60, false},  {"名称简码", "g_jm", 60, false},
                      {"拆零系数", "g_clxs", 60, false},  {"打折率", "g_dzll", 60, false},
                      {"提成金额", "g_tcje", 60, false}};
    for (const C& c : cols)
        cxGrid->addColumn(QString::fromUtf8(c.cap), QString::fromUtf8(c.f), c.w, c.vis);
    cxGrid->setFooterText("g_sn", QStringLiteral("商品合计:"));
    // Selecting several rows is what gives the batch commands of the list menu more than one
    // record to work on.
    cxGrid->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    cxGrid->view()->horizontalHeader()->setSortIndicatorShown(true);
    rv->addWidget(cxGrid, 1);
    // A child of the window that is in no layout, so it floats over the grid. resizeEvent places
    // it, a cell click shows it and a click on it hides it.
    Image_Pic = new QLabel(this);
    Image_Pic->setFixedSize(280, 230);
    Image_Pic->setFrameShape(QFrame::Box);
    Image_Pic->setScaledContents(true);
    Image_Pic->hide();
    Image_Pic->installEventFilter(this);

    listMenu = new QMenu(this);
    btnRModi = listMenu->addAction(QStringLiteral("修改(&M)"));
    btnRDel = listMenu->addAction(QStringLiteral("删除(&N)"));
    listMenu->addSeparator();
    btnRCopy = listMenu->addAction(QStringLiteral("复制(&O)"));
    btnRPaste = listMenu->addAction(QStringLiteral("粘贴(&P)"));
    listMenu->addSeparator();
    btnRModiLb = listMenu->addAction(QStringLiteral("修改类别(&Q)"));
    btnRDeleLb = listMenu->addAction(QStringLiteral("批量删除(&R)"));
    btnRZdkc = listMenu->addAction(QStringLiteral("修改最低库存(&I)"));
    listMenu->addSeparator();
    btnRForbid = listMenu->addAction(QStringLiteral("禁用(&S)"));
    // Being checkable, the action passes its new state to btnRForbidClick, which takes it as the
    // state wanted for the row.
    btnRForbid->setCheckable(true);
    btnRForbidPl = listMenu->addAction(QStringLiteral("批量禁用(&T)"));
    listMenu->addSeparator();
    btnRModiJm = listMenu->addAction(QStringLiteral("修改简码(&U)"));
    btnRDispGoods = listMenu->addAction(QStringLiteral("显示该类别商品(&V)"));
    btnRPfj = listMenu->addAction(QStringLiteral("批量定义批发价(&W)"));
    btnRGdcbj = listMenu->addAction(QStringLiteral("预设进价作为销售成本价(&G)"));
    btnRGdcbj2 = listMenu->addAction(QStringLiteral("取消预设进价作为销售成本价(&H)"));
    listMenu->addSeparator();
    btnRPrinSele = listMenu->addAction(QStringLiteral("打印被选择商品的标价签(&X)"));
    btnRPrinAll = listMenu->addAction(QStringLiteral("打印所有商品的标价签(&Y)"));
    btnRPrinGoods = listMenu->addAction(QStringLiteral("打印商品信息(&Z)"));
    btnRPic = listMenu->addAction(QStringLiteral("查看图片(&D)"));
    btnRDybj = listMenu->addAction(QStringLiteral("定义列表布局(&B)"));

    auto* split = new QSplitter;
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    // The two widths add up to the 1100 the window starts with; the stretch factor gives later
    // growth to the list.
    split->setSizes({230, 870});
    auto* main = new QVBoxLayout(this);
    main->addWidget(split);

    // --- wiring
    connect(btnAdd, &QAction::triggered, this, &TF_Spxxgl::btnAddClick);
    connect(btnRename, &QAction::triggered, this, &TF_Spxxgl::btnRenameClick);
    connect(btnDel, &QAction::triggered, this, &TF_Spxxgl::btnDelClick);
    connect(btnMoveLevel, &QAction::triggered, this, &TF_Spxxgl::btnMoveLevelClick);
    // The menu entries are set for the current class just before the menu opens, as the right ones
    // depend on the selected row.
    connect(DBTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        prepareClassMenu();
        classMenu->popup(DBTreeView->viewport()->mapToGlobal(p));
    });
    connect(DBTreeView, &GoodsClassTree::nodeClicked, this, &TF_Spxxgl::DBTreeViewClick);
    connect(DBTreeView, &GoodsClassTree::nodeRenamed, this, &TF_Spxxgl::DBTreeViewEdited);
    connect(btnSearch, &QPushButton::clicked, this, &TF_Spxxgl::btnSearchClick);
    connect(tkey, &QLineEdit::textChanged, this, &TF_Spxxgl::tkeyChange);
    connect(tkey, &QLineEdit::returnPressed, this, &TF_Spxxgl::tkeyReturn);
    // The button has to call hcjSx itself when cs_hcj is on, because tkeyChange does nothing in
    // that mode.
    connect(btnSearch2, &QPushButton::clicked, this, [this] {
        if (isTrue(sysParams.cs_hcj))
            hcjSx();
        else
            tkeyChange();
    });
    connect(chkDisp, &QCheckBox::clicked, this, &TF_Spxxgl::chkDispClick);
    connect(chkPic, &QCheckBox::clicked, this, &TF_Spxxgl::chkPicClick);
    connect(btnAdd2, &QPushButton::clicked, this, &TF_Spxxgl::btnAdd2Click);
    connect(btnModi2, &QPushButton::clicked, this, &TF_Spxxgl::btnModi2Click);
    connect(btnDele2, &QPushButton::clicked, this, &TF_Spxxgl::btnDele2Click);
    connect(btnExport2, &QPushButton::clicked, this, &TF_Spxxgl::btnExport2Click);
    connect(btnImport2, &QPushButton::clicked, this, &TF_Spxxgl::btnImport2Click);
    connect(btn_Prin, &QPushButton::clicked, this, &TF_Spxxgl::btnRPrinGoodsClick);
    connect(btn_Txm, &QPushButton::clicked, this, &TF_Spxxgl::btn_TxmClick);
    connect(btnExit2, &QPushButton::clicked, this, &QDialog::close);
    connect(btn_Export2, &QPushButton::clicked, this, &TF_Spxxgl::btn_Export2Click);
    connect(cxGrid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        prepareListMenu();
        listMenu->popup(cxGrid->view()->viewport()->mapToGlobal(p));
    });
    connect(cxGrid->view(), &QAbstractItemView::doubleClicked, this, &TF_Spxxgl::btnModi2Click);
    connect(cxGrid->view(), &QAbstractItemView::clicked, this, &TF_Spxxgl::cxGridViewCellClick);
    connect(cxGrid->view()->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder order) {
                const QStringList f = cxGrid->visibleFields();
                // The section number is used as an index into the visible fields, so a number
                // outside that list, such as one below zero, is ignored.
                if (section >= 0 && section < f.size())
                    sortBy(f[section], order == Qt::DescendingOrder);
            });
    // The footer texts are written again each time the grid has updated its summaries, since they
    // come from updateFooter and not from the grid.
    connect(cxGrid, &DataGrid::summariesUpdated, this, &TF_Spxxgl::updateFooter);
    connect(btnRModi, &QAction::triggered, this, &TF_Spxxgl::btnModi2Click);
    connect(btnRDel, &QAction::triggered, this, &TF_Spxxgl::btnDele2Click);
    connect(btnRCopy, &QAction::triggered, this, &TF_Spxxgl::btnRCopyClick);
    connect(btnRPaste, &QAction::triggered, this, &TF_Spxxgl::btnRPasteClick);
    connect(btnRModiLb, &QAction::triggered, this, &TF_Spxxgl::btnRModiLbClick);
    connect(btnRDeleLb, &QAction::triggered, this, &TF_Spxxgl::btnRDeleLbClick);
    connect(btnRZdkc, &QAction::triggered, this, &TF_Spxxgl::btnRZdkcClick);
    connect(btnRForbid, &QAction::triggered, this, &TF_Spxxgl::btnRForbidClick);
    connect(btnRForbidPl, &QAction::triggered, this, &TF_Spxxgl::btnRForbidPlClick);
    connect(btnRModiJm, &QAction::triggered, this, &TF_Spxxgl::btnRModiJmClick);
    connect(btnRDispGoods, &QAction::triggered, this, &TF_Spxxgl::btnRDispGoodsClick);
    connect(btnRPfj, &QAction::triggered, this, &TF_Spxxgl::btnRPfjClick);
    connect(btnRGdcbj, &QAction::triggered, this, &TF_Spxxgl::btnRGdcbjClick);
    connect(btnRGdcbj2, &QAction::triggered, this, &TF_Spxxgl::btnRGdcbj2Click);
    connect(btnRPrinSele, &QAction::triggered, this, &TF_Spxxgl::btnRPrinSeleClick);
    connect(btnRPrinAll, &QAction::triggered, this, &TF_Spxxgl::btnRPrinAllClick);
    connect(btnRPrinGoods, &QAction::triggered, this, &TF_Spxxgl::btnRPrinGoodsClick);
    connect(btnRPic, &QAction::triggered, this, &TF_Spxxgl::btnRPicClick);
    connect(btnRDybj, &QAction::triggered, this, &TF_Spxxgl::btnRDybjClick);
    // Tied to finished so that the datasets are closed whether the dialog is accepted, rejected or
    // closed.
    connect(this, &QDialog::finished, this, &TF_Spxxgl::FormClose);
}

// The guard before any read of the current goods row: it is false both for a closed dataset and
// for an empty list.
bool TF_Spxxgl::hasRows() const { return F_DataModule->Q_Goods.active() && !F_DataModule->Q_Goods.isEmpty(); }

// Puts the window back to its starting state before loading, so that a search, a copied row or a
// filter from the last use does not carry over.
void TF_Spxxgl::FormActivate()
{
    liveFilter.clear();
    copyMark = false;
    copiedId.clear();
    {
        // Without the blocker, clearing the text would fire textChanged and run a search before
        // the list has been loaded.
        const QSignalBlocker b(tkey);
        tkey->clear();
    }
    Image_Pic->hide();
    chkPic->setChecked(false);
    // The saved layout comes before the column rules below. In the other order, a layout saved
    // with more columns shown could bring back a cost or stock column the user may not see.
    loadGridLayout(QStringLiteral("spxxgl"), cxGrid);
    lKey->setText(isTrue(sysParams.cs_hcj) ? QStringLiteral("输入商品相关信息，回车查询(F6)：")
                                           : QStringLiteral("输入商品相关信息查询商品(F6)："));
    cxGrid->clearFilter();
    reloadClasses(1);
    selectGoods();
    // Column rules.
    cxGrid->setColumnVisible("g_kc", !StatFilter::restricted());
    // Only "0" and "False" hide a column here; an empty or other value leaves it shown. The five
    // graded prices below go the other way and need a setting that is true.
    auto off = [](const QString& v) { return v == "0" || v == "False"; };
    cxGrid->setColumnVisible("color_name", !off(sysParams.cs_ys));
    cxGrid->setColumnVisible("hj_name", !off(sysParams.cs_huojia));
    cxGrid->setColumnVisible("g_sccs", !off(sysParams.cs_chandi));
    cxGrid->setColumnVisible("g_jj", showCostRight);
    cxGrid->setColumnVisible("g_sj", showPriceRight);
    for (int i = 1; i <= 5; ++i)
        cxGrid->setColumnVisible("g_sj" + QString::number(i), isTrue(sysParams.cs_cs013));
    for (const char* f : {"g_jj", "g_sj", "g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5"})
        setMoneyColumn(cxGrid, f);
    setQtyColumn(cxGrid, "g_kc");
    updateFooter();
}

// These datasets belong to the data module and not to the window, so they are closed here and not
// deleted.
void TF_Spxxgl::FormClose()
{
    F_DataModule->ADOQueryGoodsClass.close();
    F_DataModule->ADOQueryGoodsClass2.close();
    F_DataModule->Q_Goods.close();
    F_DataModule->Q_GoodsPrin.close();
}

// Reads the classes again and then puts the tree back on the class with that key, as reopening the
// query loses the position. The goods list is not touched; callers refresh it themselves.
void TF_Spxxgl::reloadClasses(qint64 key)
{
    openQuery(F_DataModule->ADOQueryGoodsClass, "select * from jxc_goodsclass order by gc_key");
    DBTreeView->reselect(key);
}

// An empty answer means no class restriction to filterGoods and updateFooter. The code is read
// from the dataset's current row, so that row and the selected tree node must agree.
QString TF_Spxxgl::currentClassCode() const
{
    db::Dataset& q = F_DataModule->ADOQueryGoodsClass;
    if (!q.active() || q.isEmpty() || !DBTreeView->hasSelection())
        return {};
    return q.fieldByName("gc_sn").asString();
}

// ----------------------------------------------------------------- classes

void TF_Spxxgl::btnAddClick()
{
    const qint64 created = DBTreeView->addChildClass();
    // A negative key means no class was created, and tree and list stay as they are. The rename
    // and delete handlers read their results the same way.
    if (created < 0)
        return;
    reloadClasses(created);
    showClassGoods();
}

void TF_Spxxgl::btnRenameClick() { DBTreeView->beginRename(); }

void TF_Spxxgl::DBTreeViewEdited(const QString& text)
{
    const qint64 key = DBTreeView->renameCurrent(text);
    if (key < 0)
        return;
    reloadClasses(key);
    // The goods rows carry gc_name from the join, so after a rename the loaded list still has the
    // old name and must be read again.
    showClassGoods(true);
}

void TF_Spxxgl::btnDelClick()
{
    const qint64 key = DBTreeView->deleteCurrentClass();
    if (key < 0)
        return;
    // The key that comes back from the deletion is the class to select next.
    reloadClasses(key);
    showClassGoods();
    // The second class query is refreshed only if it is already open, so that it does not go on
    // listing the deleted class.
    if (F_DataModule->ADOQueryGoodsClass2.active())
        F_DataModule->ADOQueryGoodsClass2.requery();
}

void TF_Spxxgl::btnMoveLevelClick()
{
    if (currentClassCode().isEmpty())
        return;
    if (!DBTreeView->hasSelection()) {
        showMessage(QStringLiteral("请选择类别！"));
        return;
    }
    auto* w = Forms::get<TF_Spxxgl_Move>();
    Forms::showModal(w);
}

// Enables everything first, because the actions keep their state from the last time the menu
// opened. A class with gc_pid 0 is a top one: it can take a child but cannot be renamed, deleted
// or moved.
void TF_Spxxgl::prepareClassMenu()
{
    for (QAction* a : {btnAdd, btnRename, btnDel, btnMoveLevel})
        a->setEnabled(true);
    db::Dataset& q = F_DataModule->ADOQueryGoodsClass;
    if (q.active() && !q.isEmpty() && q.fieldByName("gc_pid").asInteger() == 0)
        for (QAction* a : {btnRename, btnDel, btnMoveLevel})
            a->setEnabled(false);
}

// Matches the start of the short code or the name, so "ab" is looked up as "ab%". Top classes are
// skipped. There is no order by, so which of several matches comes back is up to the server. An
// empty string means none was found.
static QString findClassName(const QString& text)
{
    const QVariant v = goodsstore::scalar(
        "select top 1 gc_name from jxc_goodsclass where (gc_jm like :p or gc_name like :p) and gc_pid<>0",
        {{"p", text + '%'}});
    return v.isValid() ? v.toString() : QString();
}

void TF_Spxxgl::tnameKeyPress(QChar key)
{
    // The key has not reached the field yet when this runs, so it is added by hand: with "ab" in
    // the field and "c" typed, "abc" is looked up. Without a match the selection stays where it
    // is.
    const QString name = findClassName(tname->text() + key);
    if (!name.isEmpty())
        DBTreeView->selectName(name);
}

void TF_Spxxgl::btnSearchClick()
{
    const QString name = findClassName(tname->text());
    // Unlike the search while typing, the button falls back to the first node when nothing
    // matches.
    if (name.isEmpty() || !DBTreeView->selectName(name))
        DBTreeView->selectIndex(0);
}

// ------------------------------------------------------------------- list

void TF_Spxxgl::addWhereKey(QString& sql, const QString& key, const QString& p)
{
    if (key.isEmpty())
        return;
    sql += " and (" + p + "g_sn like :k or " + p + "g_name like :k or " + p + "g_jm like :k or " + p +
           "g_sptm like :k or " + p + "gg_name like :k or " + p + "color_name like :k) ";
}

// Loads the list by search text alone, whatever class is selected in the tree. The text is trimmed
// and put in capitals: " ab" is bound as "%AB%". Without text, no key condition is added and no k
// is bound.
void TF_Spxxgl::selectGoods()
{
    const QString k = tkey->text().trimmed().toUpper();
    QString sql = kGoodsSelect;
    // Without the tick, disabled goods and the row with code 00000000 stay out of the list.
    if (!chkDisp->isChecked())
        sql += " and a.g_jy=0 and a.g_sn<>'00000000' ";
    addWhereKey(sql, k, "a.");
    sql += " order by a.g_sn";
    db::Dataset& q = F_DataModule->Q_Goods;
    q.setSql(sql);
    // The parameters are emptied first because the dataset is shared by several statements; a
    // value left from filterGoods would have no place in this one.
    q.params() = {};
    if (!k.isEmpty())
        q.params().named["k"] = "%" + k + "%";
    q.open();
    updateFooter();
}

// Narrows the list to the selected class, or shows it whole when no class is selected. It clears
// liveFilter because the footer would otherwise still add up the stock of the last search.
void TF_Spxxgl::filterGoods()
{
    liveFilter.clear();
    const QString c = currentClassCode();
    if (isTrue(sysParams.cs_hcj)) {
        // fzkc is the stock divided by g_zhxs, which must not be zero. The tiny addend lifts
        // quotients that fall just under a half step: 2.4999999999 becomes 2.5000000009 and rounds
        // to 3 with no decimals, where it would have given 2.
        QString sql = "select a.*,b.gc_name,round(g_kc/g_zhxs+0.000000001," + QString::number(qtyDecimals) +
                      ") as fzkc from jxc_goods a,jxc_goodsclass b  where a.gc_sn=b.gc_sn ";
        if (!chkDisp->isChecked())
            sql += " and a.g_jy=0 and a.g_sn<>'00000000' ";
        // The class code is matched as a prefix, so class 01 also takes in goods of 0102.
        if (!c.isEmpty())
            sql += " and a.gc_sn like :c ";
        sql += " order by a.g_sn";
        db::Dataset& q = F_DataModule->Q_Goods;
        q.setSql(sql);
        q.params() = {};
        if (!c.isEmpty())
            q.params().named["c"] = c + "%";
        q.open();
    } else {
        cxGrid->clearFilter();
        if (!c.isEmpty())
            cxGrid->setFilter({{"gc_sn", c + "%"}});
    }
    updateFooter();
}

void TF_Spxxgl::DBTreeViewClick() { showClassGoods(); }

void TF_Spxxgl::showClassGoods(bool reread)
{
    {
        // Clearing the search must not start a search of its own, as filterGoods sets the list
        // right after.
        const QSignalBlocker b(tkey);
        tkey->clear();
    }
    // the list that filters in the grid read again for the class names a
    // rename changed; the other one reads itself as it filters
    if (reread && !isTrue(sysParams.cs_hcj))
        selectGoods();
    filterGoods();
}

// Filtering the loaded rows is done on each keystroke. With cs_hcj on, a search is a database
// query, so it waits for Enter or the button.
void TF_Spxxgl::tkeyChange()
{
    if (!isTrue(sysParams.cs_hcj))
        hcjSx();
}

void TF_Spxxgl::tkeyReturn() { hcjSx(); }

// Applies the search text in whichever way cs_hcj asks for. liveFilter is filled only when the
// grid does the filtering, since updateFooter then has to repeat the key in its own stock query.
void TF_Spxxgl::hcjSx()
{
    liveFilter.clear();
    const QString k = tkey->text().trimmed().toUpper();
    if (isTrue(sysParams.cs_hcj)) {
        cxGrid->clearFilter();
        selectGoods();
        return;
    }
    liveFilter = k;
    cxGrid->clearFilter();
    if (!k.isEmpty()) {
        const QString p = "%" + k + "%";
        // These are the same six columns that addWhereKey names. Keep the two lists alike, or the
        // stock total will not follow the rows shown.
        cxGrid->setFilter({{"g_jm", p}, {"g_name", p}, {"g_sn", p}, {"gg_name", p}, {"g_sptm", p}, {"color_name", p}});
    }
    updateFooter();
}

void TF_Spxxgl::chkDispClick() { selectGoods(); }

void TF_Spxxgl::sortBy(const QString& field, bool descending)
{
    db::Dataset& q = F_DataModule->Q_Goods;
    QString sql = q.sql();
    if (sql.isEmpty())
        return;
    // fzkc is a computed column, so the sort uses the division behind it, without the rounding.
    QString f = field == "fzkc" ? QStringLiteral("g_kc/g_zhxs") : field;
    // Only real columns of the statement may be named in the clause.
    if (q.fieldIndex(field) < 0 && field != "fzkc")
        return;
    // The prefix is needed because the statement joins two tables that share column names such as
    // gc_sn; gc_name is the field taken from the class table.
    if (field == "gc_name")
        f = "b.gc_name";
    else if (field != "fzkc")
        f = "a." + field;
    const int at = sql.lastIndexOf("order by", -1, Qt::CaseInsensitive);
    if (at >= 0)
        sql = sql.left(at);
    sql += "order by " + f + (descending ? " desc" : "");
    // The values are kept over the change of text, because the statement still contains its :k or
    // :c.
    const QVariantMap params = q.params().named;
    q.setSql(sql);
    q.params().named = params;
    q.open();
}

// Writes the row count under the name column and the stock total under the stock column. The total
// comes from its own query over enabled goods, so disabled goods shown in the list add to the
// count but not to the stock.
void TF_Spxxgl::updateFooter()
{
    db::Dataset& q = F_DataModule->Q_Goods;
    if (!q.active())
        return;
    cxGrid->setFooterText("g_name", QString::number(q.recordCount()));
    QString sql = "select sum(g_kc) as gkc from jxc_goods where g_jy=0 ";
    QVariantMap m;
    if (!liveFilter.isEmpty()) {
        // No prefix here, as this statement reads jxc_goods alone.
        addWhereKey(sql, liveFilter, "");
        m["k"] = "%" + liveFilter + "%";
    }
    const QString c = currentClassCode();
    if (!c.isEmpty()) {
        sql += " and gc_sn like :c ";
        m["c"] = c + "%";
    }
    const QVariant v = goodsstore::scalar(sql, m);
    const double total = v.isValid() ? v.toDouble() : 0;
    const QString fmt = summaryFormat(qtyDecimals);
    cxGrid->setFooterText("g_kc", fmt.isEmpty() ? sqlnum::plain(total) : formatFloat(fmt, total));
}

// Runs the present statement again with its parameters, which keeps the class, search and sort
// order after a change. selectGoods is used only when no statement has been set yet.
void TF_Spxxgl::reopenGoods()
{
    db::Dataset& q = F_DataModule->Q_Goods;
    if (q.sql().isEmpty())
        selectGoods();
    else {
        q.close();
        q.open();
        updateFooter();
    }
}

void TF_Spxxgl::openDialog(QDialog* d) { Ui::get().showModal(d); }

void TF_Spxxgl::btnAdd2Click()
{
    // The global tells the add dialog where it was opened from and is cleared afterwards so that
    // it does not reach a later caller.
    goodsAddFrom = "spxxgl";
    auto* w = Forms::get<TF_Spxxgl_Add>();
    Forms::showModal(w);
    w->FormClose();
    goodsAddFrom.clear();
    reopenGoods();
}

void TF_Spxxgl::btnModi2Click()
{
    if (!hasRows())
        return;
    openFrom = "spxxgl_modi";
    // The code is taken before the dialog opens, because the dataset may stand on another row
    // afterwards; locate then returns to the goods by that code.
    const QString sn = F_DataModule->Q_Goods.fieldByName("g_sn").asString();
    auto* w = Forms::get<TF_Spxxgl_Modi>();
    Forms::showModal(w);
    w->FormClose();
    db::Dataset& q = F_DataModule->Q_Goods;
    q.locate("g_sn", sn);
    if (q.recNo() > 0) {
        QTableView* v = cxGrid->view();
        // Record numbers start at 1 and model rows at 0, so record 5 is row 4.
        v->selectionModel()->select(v->model()->index(q.recNo() - 1, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    openFrom.clear();
}

void TF_Spxxgl::btnDele2Click()
{
    if (!hasRows())
        return;
    const QString g = F_DataModule->Q_Goods.fieldByName("g_sn").asString();
    // Goods already named in a document are refused before the question is asked, and the message
    // gives that document's number.
    const QString doc = goodsstore::firstDocumentUsing(g, true);
    if (!doc.isEmpty()) {
        showMessage(QStringLiteral("该商品已发生过业务，单据号：") + doc + QStringLiteral(" 不能删除！"));
        return;
    }
    if (!askYesNo(QStringLiteral("您确定要删除该商品信息吗！")))
        return;
    goodsstore::deleteGoods(g);
    prinSeleOk.clear();
    reopenGoods();
}

// Keeps only the id, not the values, so a later paste starts from whatever the row holds then.
void TF_Spxxgl::btnRCopyClick()
{
    if (!hasRows())
        return;
    copyMark = true;
    copiedId = F_DataModule->Q_Goods.fieldByName("id").asString();
}

void TF_Spxxgl::btnRPasteClick()
{
    if (!copyMark)
        return;
    // The id reaches the add dialog through this global. Clearing it, and copyMark with it, makes
    // one copy good for one paste and lets a plain add start without a source row.
    passFlag = copiedId;
    btnAdd2Click();
    passFlag.clear();
    copyMark = false;
}

// Falls back to the current record when nothing is selected, so the batch commands also work on a
// single row. The numbers are positions in the loaded list and lose their meaning once it is read
// again; use them before any reload.
QList<int> TF_Spxxgl::selectedRecNos() const
{
    QList<int> r = cxGrid->selectedRecNos();
    if (r.isEmpty() && hasRows())
        r.append(F_DataModule->Q_Goods.recNo());
    return r;
}

void TF_Spxxgl::btnRForbidClick(bool checked)
{
    if (!hasRows())
        return;
    const QString id = F_DataModule->Q_Goods.fieldByName("id").asString();
    // The two updates differ on purpose: goods with code 00000000 can be disabled but are never
    // enabled from here.
    if (checked)
        accountDb().exec("update jxc_goods set g_jy=1 where id=" + sqlnum::sql(id.toLongLong()));
    else
        accountDb().exec("update jxc_goods set g_jy=0 where g_sn<>'00000000' and id=" + sqlnum::sql(id.toLongLong()));
    if (chkDisp->isChecked())
        selectGoods();
    else {
        // The tick is set so that a row just disabled does not vanish from view. setChecked does
        // not emit clicked, so chkDispClick will not run and the list has to be loaded by hand.
        chkDisp->setChecked(true);
        selectGoods();
    }
}

void TF_Spxxgl::btnRForbidPlClick()
{
    if (!hasRows())
        return;
    if (!askYesNo(QStringLiteral("您的操作将禁用选中的所有商品，\r\n\r\n已禁用的商品将会解除禁用。\r\n\r\n确认吗？")))
        return;
    db::Dataset& q = F_DataModule->Q_Goods;
    {
        // The block ends the transaction before the list is read again. Each row is turned over by
        // its own state: of one disabled and two enabled goods, one ends enabled and two disabled.
        db::Transaction t(accountDb());
        for (int rec : selectedRecNos()) {
            // Moving the shared dataset is how the row's id and state are read, so it stands on
            // the last record handled when the loop ends.
            q.setRecNo(rec);
            const qint64 id = q.fieldByName("id").asInteger();
            if (q.fieldByName("g_jy").asBoolean())
                accountDb().exec("update jxc_goods set g_jy=0 where g_sn<>'00000000' and id=" + sqlnum::sql(id));
            else
                accountDb().exec("update jxc_goods set g_jy=1 where id=" + sqlnum::sql(id));
        }
        t.commit();
    }
    chkDisp->setChecked(true);
    selectGoods();
}

void TF_Spxxgl::setGdcbj(bool on)
{
    if (!hasRows())
        return;
    const QString q1 = on ? QStringLiteral("您的操作将选中的商品预设进价作为销售成本价，确定修改吗？")
                          : QStringLiteral("您的操作将取消选中的商品预设进价作为销售成本价，确定修改吗？");
    if (!askYesNo(q1))
        return;
    db::Dataset& q = F_DataModule->Q_Goods;
    int n = 0;
    {
        db::Transaction t(accountDb());
        for (int rec : selectedRecNos()) {
            q.setRecNo(rec);
            // The results of the single updates are added up, and that sum is the number given in
            // the closing message.
            n += accountDb().exec(QStringLiteral("update jxc_goods set g_gdcbj=") + (on ? "1" : "0") +
                                  " where id=" + sqlnum::sql(q.fieldByName("id").asInteger()));
        }
        t.commit();
    }
    reopenGoods();
    showMessage((on ? QStringLiteral("成功设置：") : QStringLiteral("成功取消：")) + QString::number(n) +
                QStringLiteral("  个商品预设进价作为销售成本价。"));
}

void TF_Spxxgl::btnRGdcbjClick() { setGdcbj(true); }
void TF_Spxxgl::btnRGdcbj2Click() { setGdcbj(false); }

// Filters the rows already loaded by the class code of the current goods. Nothing is read again
// and the tree keeps its selection.
void TF_Spxxgl::btnRDispGoodsClick()
{
    if (!hasRows())
        return;
    const QString c = F_DataModule->Q_Goods.fieldByName("gc_sn").asString();
    cxGrid->clearFilter();
    cxGrid->setFilter({{"gc_sn", "%" + c + "%"}});
}

// The first use explains how to arrange the columns; once layoutHintOk is "1" a click saves the
// layout, under the same name that FormActivate loads.
void TF_Spxxgl::btnRDybjClick()
{
    if (layoutHintOk != "1")
        showLayoutHint(cxGrid);
    else
        saveGridLayout(QStringLiteral("spxxgl"), cxGrid);
}

void TF_Spxxgl::prepareListMenu()
{
    btnRPaste->setEnabled(copyMark);
    if (hasRows())
        btnRForbid->setChecked(F_DataModule->Q_Goods.fieldByName("g_jy").asBoolean());
    btnRDybj->setText(layoutHintOk == "1" ? QStringLiteral("保存当前列表布局(&B)") : QStringLiteral("定义列表布局(&B)"));
}

void TF_Spxxgl::cxGridViewCellClick()
{
    if (!chkPic->isChecked() || !hasRows())
        return;
    // The old picture goes first, so that it cannot show for a row that has none. raise is needed
    // because the label lies over the grid.
    Image_Pic->clear();
    const QString path = goodsstore::picturePath(F_DataModule->Q_Goods.fieldByName("g_sn").asString());
    if (QFile::exists(path)) {
        Image_Pic->setPixmap(QPixmap(path));
        Image_Pic->show();
        Image_Pic->raise();
    } else
        Image_Pic->hide();
}

void TF_Spxxgl::chkPicClick() { Image_Pic->hide(); }

void TF_Spxxgl::btnRModiLbClick()
{
    if (!hasRows())
        return;
    const QList<int> recs = selectedRecNos();
    // curGoodsSn carries values both ways: the number of rows goes in, say "3", and the chosen
    // class code is read back after the dialog. Whatever is left there is taken as a class code;
    // only an empty string means no change.
    curGoodsSn = QString::number(recs.size());
    auto* w = Forms::get<TF_Spxxgl_Class>();
    Forms::showModal(w);
    const QString c = curGoodsSn;
    curGoodsSn.clear();
    if (!c.isEmpty()) {
        // Goods store the class's gc_cid beside its code, so both are written together; changing
        // gc_sn alone would leave the two at odds.
        const QVariant cid = goodsstore::scalar("select gc_cid from jxc_goodsclass where gc_sn=:c", {{"c", c}});
        db::Dataset& q = F_DataModule->Q_Goods;
        db::Transaction t(accountDb());
        for (int rec : recs) {
            q.setRecNo(rec);
            accountDb().exec("update jxc_goods set gc_sn=:c,gc_cid=:i where id=:id",
                             db::Params{{{"c", c}, {"i", cid}, {"id", q.fieldByName("id").asInteger()}}, {}});
        }
        t.commit();
    }
    reopenGoods();
}

void TF_Spxxgl::btnRDeleLbClick()
{
    if (!hasRows())
        return;
    auto* w = Forms::get<TF_Spxxgl_Dele>();
    // The dialog gets positions in the loaded list, not ids, so the list must not be reloaded or
    // sorted between this line and its use of them.
    w->recNos = selectedRecNos();
    Forms::showModal(w);
}

void TF_Spxxgl::btnRZdkcClick()
{
    if (!hasRows())
        return;
    auto* w = Forms::get<TF_Spxxgl_Zdkc>();
    w->recNos = selectedRecNos();
    Forms::showModal(w);
}

void TF_Spxxgl::btnRPfjClick()
{
    if (!hasRows())
        return;
    auto* w = Forms::get<TF_Spxxgl_Pfj>();
    Forms::showModal(w);
}

void TF_Spxxgl::btnRModiJmClick()
{
    if (!hasRows())
        return;
    auto* w = Forms::get<TF_Spxxgl_JmModi>();
    Forms::showModal(w);
}

void TF_Spxxgl::btnRPicClick()
{
    if (!hasRows())
        return;
    // The picture window receives its file name through this global: goods 00000012 gives
    // "00000012.jpg".
    prinSeleOk = F_DataModule->Q_Goods.fieldByName("g_sn").asString() + ".jpg";
    auto* w = Forms::get<TF_Spxxgl_Pic2>();
    Forms::showModal(w);
}

void TF_Spxxgl::btnImport2Click()
{
    auto* w = Forms::get<TF_Spxxgl_Import>();
    Forms::showModal(w);
}

void TF_Spxxgl::btn_TxmClick()
{
    auto* w = Forms::get<TF_Tmdy>();
    Forms::showModal(w);
}

// ------------------------------------------------------ printing, exports

void TF_Spxxgl::btnRPrinSeleClick()
{
    if (!hasRows())
        return;
    db::Dataset& p = F_DataModule->Q_GoodsPrin;
    p.setSql("select a.*,b.gc_name,:co as company from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn and a.id=:id");
    p.params().named = {{"co", companyJc}, {"id", F_DataModule->Q_Goods.fieldByName("id").asInteger()}};
    p.open();
    report::Report r;
    if (openListReport(r, "goodsprice", &p, "frxDBDataset1"))
        r.showPreview();
}

// Builds its own statement from the search text, class and tick, so a grid filter or sort has no
// effect on the labels printed.
void TF_Spxxgl::btnRPrinAllClick()
{
    if (!hasRows())
        return;
    const QString k = tkey->text().trimmed();
    const QString c = currentClassCode();
    QString sql = "select a.*,b.gc_name,:co as company from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn and "
                  "a.g_sn<>'00000000' ";
    QVariantMap m{{"co", companyJc}};
    if (!k.isEmpty()) {
        sql += " and (a.g_name like :k or a.g_sn like :k or a.g_jm like :k or a.gg_name like :k) ";
        m["k"] = "%" + k + "%";
    }
    // The search text wins over the class: with both present, the whole range of goods is
    // searched. The class is compared for equality here, so goods of its sub-classes are not
    // included as they are in filterGoods.
    if (!c.isEmpty() && k.isEmpty()) {
        sql += " and a.gc_sn=:c ";
        m["c"] = c;
    }
    if (!chkDisp->isChecked())
        sql += " and a.g_jy=0 ";
    sql += " order by a.g_sn";
    db::Dataset& p = F_DataModule->Q_GoodsPrin;
    p.setSql(sql);
    p.params().named = m;
    p.open();
    report::Report r;
    if (openListReport(r, "goodsprice", &p, "frxDBDataset1"))
        r.showPreview();
}

void TF_Spxxgl::btnRPrinGoodsClick()
{
    if (!hasRows())
        return;
    report::Report r;
    // the grid filter stays on the dataset
    if (!openListReport(r, "spxx", &F_DataModule->Q_Goods, "frxDB_Goods"))
        return;
    QString cls;
    if (F_DataModule->ADOQueryGoodsClass.active() && !F_DataModule->ADOQueryGoodsClass.isEmpty())
        cls = F_DataModule->ADOQueryGoodsClass.fieldByName("gc_name").asString();
    // The single quotes are part of the value, so the report gets the class name as quoted text;
    // without a class it gets an empty quoted text.
    r.setVariable("goodsclass", "'" + cls + "'");
    r.showPreview();
}

void TF_Spxxgl::btnExport2Click()
{
    if (!hasRows())
        return;
    listframe::exportGrid(cxGrid);
}

void TF_Spxxgl::btn_Export2Click()
{
    if (!askYesNo(QStringLiteral("您的操作将导出全部产品的配料，确认吗？")))
        return;
    db::Dataset& q = F_DataModule->Q_Xjyh2;
    // jxc_goods is joined twice, b for the ingredient and d for the product it goes into. Both
    // have g_name, so the product's is renamed to gname. A row is left out when either of its
    // goods no longer exists.
    openQuery(q, "select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,d.g_name as gname,b.hj_name from jxc_plxx a,"
                 "jxc_goods b,jxc_goods d where a.pl_gsn=b.g_sn and a.g_sn=d.g_sn order by a.id");
    // A grid that is never shown, made only to give the export its columns and captions. The
    // dataset is closed after the export has read it.
    DataGrid g;
    g.setDataset(&q);
    g.addColumn(QStringLiteral("产品编号"), "g_sn");
    g.addColumn(QStringLiteral("产品名称"), "gname");
    g.addColumn(QStringLiteral("配料编号"), "pl_gsn");
    g.addColumn(QStringLiteral("配料名称"), "g_name");
    g.addColumn(QStringLiteral(" 单位"), "dw_name");
    g.addColumn(QStringLiteral("规格型号"), "gg_name");
    g.addColumn(QStringLiteral("配料数量"), "pl_sl");
    g.addColumn(QStringLiteral("库位"), "hj_name");
    g.addColumn(QStringLiteral("生产厂商"), "g_sccs");
    listframe::exportGrid(&g);
    q.close();
}

// ------------------------------------------------------------------ events

void TF_Spxxgl::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F6) {
        // F6 and Escape are handled here and return, so the base class does not act on them a
        // second time.
        tkey->setFocus();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_Spxxgl::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // In a tall window the picture keeps to the lower right: at 1100 by 680 it stands at 797, 390,
    // which leaves 23 to the right and 60 below its 280 by 230. At a height of 650 or less it has
    // a fixed place.
    if (height() > 650)
        Image_Pic->move(width() - 603 + 300, height() - 290);
    else
        Image_Pic->move(382, 309);
}

bool TF_Spxxgl::eventFilter(QObject* o, QEvent* e)
{
    if (o == tkey && e->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(e)->text();
        // Returning true swallows the key, so the character never reaches the search field.
        if (t.size() == 1 && droppedKey(t[0]))
            return true;
    }
    if (o == tname && e->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(e)->text();
        // Only single printable characters start a lookup; Backspace and arrow keys do not. The
        // event is then passed on, so the character still appears in the field.
        if (t.size() == 1 && t[0].isPrint())
            tnameKeyPress(t[0]);
    }
    if (o == Image_Pic && e->type() == QEvent::MouseButtonPress)
        Image_Pic->hide();
    return QDialog::eventFilter(o, e);
}
