/*
 * Builds the common goods entry dialog and handles its events: class choice, names, prices,
 * opening stock, commission, picture and the components of a kit. A derived dialog calls
 * prepareNewGoods to open the class dataset and fill the lists, and storeNewGoods to write the
 * result in one transaction. Kit rows are written to jxc_plxx at once under kitKey, before the
 * goods are saved, and move to the real code on saving. The class tree, kit grid and picker work
 * on datasets shared through F_DataModule, so they are reopened before use. Child dialogs get
 * their input and hand back results through globals such as curGoodsSn, passFlag, editMode and
 * payAmount, which are set just before the dialog is shown.
 */
#include "masterdata/goodsform.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "platform/db/sqlnumber.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/masterledger.h"
#include "core/oplog.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodsstore.h"
#include "masterdata/listframe.h"
#include "masterdata/namelist.h"
#include "masterdata/spxxgl_pic.h"
#include "masterdata/spxxgl_plimport.h"
#include "masterdata/spxxgl_sele.h"
#include "platform/os/programfolder.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

GoodsFormBase::GoodsFormBase(QWidget* parent) : QDialog(parent)
{
    resize(860, 640);
    auto edit = [](int max) {
        auto* e = new QLineEdit;
        e->setMaxLength(max);
        return e;
    };
    // prices, costs, stock figures and commission: none is below zero
    auto money = [](int max) {
        auto* e = new CurrencyEdit;
        e->setEditMaxLength(max);
        e->setSign(numberinput::Sign::NotNegative);
        return e;
    };
    gc_name = new QLineEdit;
    gc_name->setReadOnly(true);
    gc_name->setPlaceholderText(QStringLiteral("请点击红色按钮，选择商品分类！"));
    // The field is read-only, so eventFilter turns a mouse press in it into a click on the class
    // button.
    gc_name->installEventFilter(this);
    btnClass = new QPushButton(QStringLiteral("…"));
    btnClass->setStyleSheet("background:#d33;color:white");
    btnClass->setFixedWidth(28);
    g_sn = edit(32);
    g_name = edit(128);
    gg_name = edit(60);
    ComDw = new QComboBox;
    comColor = new QComboBox;
    comColor->setEditable(true);
    btnColor = new QPushButton(QStringLiteral("…"));
    btnColor->setFixedWidth(28);
    comHjxx = new QComboBox;
    comHjxx->setEditable(true);
    btnGgxh = new QPushButton(QStringLiteral("…"));
    btnGgxh->setFixedWidth(28);
    g_sccs = edit(60);
    g_bz = edit(200);
    g_sptm = edit(64);
    g_jj = money(9);
    g_sj = money(9);
    g_sj1 = money(9);
    g_sj2 = money(9);
    g_sj3 = money(9);
    g_sj4 = money(9);
    g_sj5 = money(9);
    g_zdkc = money(6);
    g_zdkc->setDecimalPlaces(0);
    g_kc = money(7);
    g_pjjj = money(9);
    tcbze = money(9);
    comCk = new QComboBox;
    comTcbl = new QComboBox;
    comTcbl->addItems({QStringLiteral("不提成"), QStringLiteral("按件数提成"), QStringLiteral("按金额比例提成"),
                       QStringLiteral("按毛利提成")});
    tTcbl = money(6);
    lTcbl = new QLabel;
    lTctxt = new QLabel(QStringLiteral("提成金额："));
    chkZp = new QCheckBox(QStringLiteral("该商品可作为赠品"));
    chkGdcbj = new QCheckBox(QStringLiteral("预设进价作为销售成本价"));
    chkTssp = new QCheckBox(QStringLiteral("该商品由其他配料组成"));
    chkAlert = new QCheckBox(QStringLiteral("重名提醒"));
    chkTclb = new QCheckBox(QStringLiteral("当前类别采用相同提成"));
    // Starts hidden; a dialog that offers the class-wide commission has to show it itself.
    chkTclb->hide();
    tpic = edit(200);
    tpic->setReadOnly(true);
    btnUpload = new QPushButton(QStringLiteral("操作"));
    picMenu = new QMenu(this);
    btnRPz = picMenu->addAction(QStringLiteral("拍照(&X)"));
    btnRLl = picMenu->addAction(QStringLiteral("浏览(&Y)"));
    btnRQc = picMenu->addAction(QStringLiteral("清除(&Z)"));
    btnUpload->setMenu(picMenu);
    Image_Pic = new QLabel;
    Image_Pic->setFixedSize(150, 120);
    Image_Pic->setFrameShape(QFrame::Box);
    Image_Pic->setScaledContents(true);
    tewm = edit(200);
    tewm->setPlaceholderText(QStringLiteral("仅识别：商品名称，规格，生产厂商，电话"));
    tewm->installEventFilter(this);
    btnSave = new QPushButton(QStringLiteral("保存(F5)"));
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"));

    m_fields = new QWidget;
    auto* g = new QGridLayout(m_fields);
    g->setHorizontalSpacing(6);
    int row = 0;
    auto lab = [](const QString& t) { return new QLabel(t); };
    // Places a caption and its field in one of two halves of the grid: half c uses columns c*2 and
    // c*2+1, so c=0 takes 0 and 1, and c=1 takes 2 and 3. An extra button shares the field's cell
    // through a small layout of its own. The caller moves row on, usually with row++ on the
    // right-hand half.
    auto pair = [&](int r, int c, QLabel* l, QWidget* w, QWidget* extra = nullptr) {
        g->addWidget(l, r, c * 2, Qt::AlignRight);
        if (extra) {
            auto* h = new QHBoxLayout;
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(w, 1);
            h->addWidget(extra);
            g->addLayout(h, r, c * 2 + 1);
        } else
            g->addWidget(w, r, c * 2 + 1);
    };
    lColor = lab(QStringLiteral("商品颜色："));
    lHjxx = lab(QStringLiteral("所在货架："));
    lSccs = lab(QStringLiteral("产品产地："));
    lKc = lab(QStringLiteral("期初库存："));
    lPjjj = lab(QStringLiteral("商品均价："));
    lCbze = lab(QStringLiteral("成本总额："));
    lCk = lab(QStringLiteral("期初仓库："));
    lSptm = lab(QStringLiteral("商品条码："));
    lEwm = lab(QStringLiteral("商品二维码：\n(在此扫码)："));
    pair(row, 0, lab(QStringLiteral("所属类别：")), gc_name, btnClass);
    pair(row++, 1, lab(QStringLiteral("商品编号：")), g_sn);
    pair(row, 0, lab(QStringLiteral("商品名称：")), g_name);
    pair(row++, 1, lab(QStringLiteral("规格型号：")), gg_name);
    pair(row, 0, lab(QStringLiteral("单        位：")), ComDw);
    pair(row++, 1, lColor, comColor, btnColor);
    pair(row, 0, lHjxx, comHjxx, btnGgxh);
    pair(row++, 1, lSccs, g_sccs);
    pair(row, 0, lSptm, g_sptm);
    pair(row++, 1, lab(QStringLiteral("备        注：")), g_bz);
    pair(row, 0, lab(QStringLiteral("预设进价：")), g_jj);
    pair(row++, 1, lab(QStringLiteral("预设售价：")), g_sj);
    const QStringList lv = {QStringLiteral("一级批发价："), QStringLiteral("二级批发价："), QStringLiteral("三级批发价："),
                            QStringLiteral("四级批发价："), QStringLiteral("五级批发价：")};
    CurrencyEdit* levels[] = {g_sj1, g_sj2, g_sj3, g_sj4, g_sj5};
    // Five levels fill two and a half rows: 0 and 1 share a row, 2 and 3 the next, and 4 stands
    // alone on the left. As row advances on odd i alone, it still points at that half-filled row
    // afterwards, and the stock limit below takes its right side. Adding or removing a level
    // shifts this, so the following pair calls must be checked with it.
    for (int i = 0; i < 5; ++i) {
        levelLabels.append(lab(lv[i]));
        pair(row, i % 2, levelLabels.last(), levels[i]);
        if (i % 2)
            ++row;
    }
    pair(row++, 1, lab(QStringLiteral("库存下限：")), g_zdkc);
    pair(row, 0, lKc, g_kc);
    pair(row++, 1, lPjjj, g_pjjj);
    pair(row, 0, lCbze, tcbze);
    pair(row++, 1, lCk, comCk);
    auto* tc = new QHBoxLayout;
    tc->addWidget(tTcbl, 1);
    tc->addWidget(lTcbl);
    pair(row, 0, lab(QStringLiteral("提成比例：")), comTcbl);
    g->addWidget(lTctxt, row, 2, Qt::AlignRight);
    g->addLayout(tc, row++, 3);
    auto* checks = new QHBoxLayout;
    for (auto* c : {chkZp, chkGdcbj, chkTssp, chkAlert, chkTclb})
        checks->addWidget(c);
    checks->addStretch();
    g->addLayout(checks, row++, 0, 1, 4);
    auto* pic = new QHBoxLayout;
    pic->addWidget(tpic, 1);
    pic->addWidget(btnUpload);
    pair(row, 0, lab(QStringLiteral("商品图片：")), tpic, btnUpload);
    pair(row++, 1, lEwm, tewm);
    // Column 4 lies outside the two halves used by pair, so the picture stands beside the first
    // six rows without pushing any field aside.
    g->addWidget(Image_Pic, 0, 4, 6, 1, Qt::AlignTop);

    // class panel, over the fields
    classPanel = new QFrame(this);
    classPanel->setFrameShape(QFrame::Box);
    classPanel->setAutoFillBackground(true);
    auto* cp = new QVBoxLayout(classPanel);
    DBTreeView = new GoodsClassTree;
    // The tree shares this dataset with the handlers below, which read the chosen class from its
    // current row rather than from the node.
    DBTreeView->setDataset(&F_DataModule->Q_GoodsClass);
    DBTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    cp->addWidget(DBTreeView);
    DBTreeView->installEventFilter(this);
    auto* cb = new QHBoxLayout;
    btnOperate = new QPushButton(QStringLiteral("操作"));
    btnOK = new QPushButton(QStringLiteral("确认"));
    btnQuit = new QPushButton(QStringLiteral("退出"));
    cb->addWidget(btnOperate);
    cb->addWidget(btnOK);
    cb->addWidget(btnQuit);
    cp->addLayout(cb);
    classPanel->setGeometry(90, 40, 280, 360);
    classPanel->hide();
    treeMenu = new QMenu(this);
    btnAdd = treeMenu->addAction(QStringLiteral("创建类别(&X)"));
    btnRename = treeMenu->addAction(QStringLiteral("重命名(&Y)"));
    btnDel = treeMenu->addAction(QStringLiteral("删除类别(&Z)"));

    // kit area
    kitGroup = new QGroupBox(QStringLiteral("配料信息"));
    auto* kv = new QVBoxLayout(kitGroup);
    auto* kb = new QHBoxLayout;
    kb->addWidget(new QLabel(QStringLiteral("商品编号：")));
    tspbh = edit(32);
    tspbh->installEventFilter(this);
    kb->addWidget(tspbh);
    btnGoodsSele = new QPushButton(QStringLiteral("…"));
    btnGoodsSele->setFixedWidth(28);
    kb->addWidget(btnGoodsSele);
    btnInOut = new QPushButton(QStringLiteral("从现有成品复制"));
    btnImport = new QPushButton(QStringLiteral("导入"));
    btn_Export = new QPushButton(QStringLiteral("导出"));
    btnAddOld = new QPushButton(QStringLiteral("添加"));
    btnModi = new QPushButton(QStringLiteral("修改"));
    btnDele = new QPushButton(QStringLiteral("删除"));
    btnDeleAll = new QPushButton(QStringLiteral("全清"));
    for (auto* b : {btnInOut, btnImport, btn_Export, btnAddOld, btnModi, btnDele, btnDeleAll})
        kb->addWidget(b);
    kv->addLayout(kb);
    cxGrid1 = new DataGrid;
    // Shows the rows last loaded by reopenKit; each handler that changes jxc_plxx directly has to
    // call that again for the grid to follow.
    cxGrid1->setDataset(&F_DataModule->Q_Plxx);
    cxGrid1->addColumn(QStringLiteral("配料编号"), "pl_gsn", 90);
    cxGrid1->addColumn(QStringLiteral("配料名称"), "g_name", 160);
    cxGrid1->addColumn(QStringLiteral("单位"), "dw_name", 50);
    cxGrid1->addColumn(QStringLiteral("规格型号"), "gg_name", 90);
    cxGrid1->addColumn(QStringLiteral("数量"), "pl_sl", 70);
    cxGrid1->setFooterText("pl_gsn", QStringLiteral("记录数："));
    cxGrid1->setSummary("g_name", Summary::Count);
    cxGrid1->setSummary("pl_sl", Summary::Sum);
    kv->addWidget(cxGrid1);
    kitGroup->hide();

    // Floats over the dialog like the class panel. One grid serves two purposes, picking a single
    // component or picking a kit to copy; kitMode tells btnOK2Click which one was meant.
    pickerPanel = new QFrame(this);
    pickerPanel->setFrameShape(QFrame::Box);
    pickerPanel->setAutoFillBackground(true);
    auto* pv = new QVBoxLayout(pickerPanel);
    cxGridGoods = new DataGrid;
    cxGridGoods->setDataset(&F_DataModule->Q_Goods1);
    cxGridGoods->addColumn(QStringLiteral("商品编号"), "g_sn", 90);
    cxGridGoods->addColumn(QStringLiteral("商品名称"), "g_name", 160);
    cxGridGoods->addColumn(QStringLiteral("单位"), "dw_name", 50);
    cxGridGoods->addColumn(QStringLiteral("规格型号"), "gg_name", 90);
    cxGridGoods->addColumn(QStringLiteral("颜色"), "color_name", 60, false);
    pv->addWidget(cxGridGoods);
    auto* pb = new QHBoxLayout;
    btnOK2 = new QPushButton(QStringLiteral("确定(F5)"));
    btnGExit = new QPushButton(QStringLiteral("退出(Esc)"));
    pb->addStretch();
    pb->addWidget(btnOK2);
    pb->addWidget(btnGExit);
    pv->addLayout(pb);
    pickerPanel->setGeometry(120, 260, 600, 300);
    pickerPanel->hide();

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnSave);
    bottom->addWidget(btnExit);
    auto* main = new QVBoxLayout(this);
    main->addWidget(m_fields);
    main->addWidget(kitGroup, 1);
    main->addStretch();
    main->addLayout(bottom);

    connect(btnClass, &QPushButton::clicked, this, &GoodsFormBase::btnClassClick);
    connect(btnOK, &QPushButton::clicked, this, &GoodsFormBase::btnOKClick);
    connect(DBTreeView, &GoodsClassTree::nodeDoubleClicked, this, &GoodsFormBase::btnOKClick);
    connect(btnQuit, &QPushButton::clicked, this, &GoodsFormBase::btnQuitClick);
    connect(btnOperate, &QPushButton::clicked, this, [this] {
        setTreeButton();
        treeMenu->popup(btnOperate->mapToGlobal(QPoint(0, btnOperate->height())));
    });
    connect(DBTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        setTreeButton();
        treeMenu->popup(DBTreeView->viewport()->mapToGlobal(p));
    });
    connect(DBTreeView, &GoodsClassTree::nodeRenamed, this, &GoodsFormBase::DBTreeViewEdited);
    connect(btnAdd, &QAction::triggered, this, &GoodsFormBase::btnAddClick);
    connect(btnRename, &QAction::triggered, this, &GoodsFormBase::btnRenameClick);
    connect(btnDel, &QAction::triggered, this, &GoodsFormBase::btnDelClick);
    // activated fires on the operator's choice and not on changes made in code, so refilling the
    // list in fillNames does not open the unit window.
    connect(ComDw, &QComboBox::activated, this, &GoodsFormBase::ComDwChange);
    connect(btnColor, &QPushButton::clicked, this, &GoodsFormBase::btnColorClick);
    connect(btnGgxh, &QPushButton::clicked, this, &GoodsFormBase::btnGgxhClick);
    // Also activated: selecting a scheme in code does not run comTcblChange, so the rate is not
    // zeroed, and the captions do not follow either. Code that loads stored goods must take care
    // of both.
    connect(comTcbl, &QComboBox::activated, this, &GoodsFormBase::comTcblChange);
    // These three connections tie quantity, average price and total together. Each handler blocks
    // the signals of the field it writes; without that they would call one another in turn.
    connect(g_kc, &CurrencyEdit::valueChanged, this, &GoodsFormBase::g_kcPropertiesChange);
    connect(g_pjjj, &CurrencyEdit::valueChanged, this, &GoodsFormBase::g_kcPropertiesChange);
    connect(tcbze, &CurrencyEdit::valueChanged, this, &GoodsFormBase::tcbzePropertiesChange);
    connect(g_name, &QLineEdit::textChanged, this, &GoodsFormBase::g_nameChange);
    // clicked reports the operator's click alone; code that calls setChecked has to show or hide
    // the kit area itself.
    connect(chkTssp, &QCheckBox::clicked, this, &GoodsFormBase::chkTsspClick);
    connect(btnGoodsSele, &QPushButton::clicked, this, &GoodsFormBase::btnAddOldClick);
    connect(btnAddOld, &QPushButton::clicked, this, &GoodsFormBase::btnAddOldClick);
    connect(btnInOut, &QPushButton::clicked, this, &GoodsFormBase::btnInOutClick);
    connect(btnOK2, &QPushButton::clicked, this, &GoodsFormBase::btnOK2Click);
    connect(cxGridGoods->view(), &QAbstractItemView::doubleClicked, this, &GoodsFormBase::btnOK2Click);
    connect(btnGExit, &QPushButton::clicked, this, &GoodsFormBase::btnGExitClick);
    connect(btnModi, &QPushButton::clicked, this, &GoodsFormBase::btnModiClick);
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, &GoodsFormBase::btnModiClick);
    connect(btnDele, &QPushButton::clicked, this, &GoodsFormBase::btnDeleClick);
    connect(btnDeleAll, &QPushButton::clicked, this, &GoodsFormBase::btnDeleAllClick);
    connect(btnImport, &QPushButton::clicked, this, &GoodsFormBase::btnImportClick);
    connect(btn_Export, &QPushButton::clicked, this, &GoodsFormBase::btn_ExportClick);
    connect(btnRPz, &QAction::triggered, this, &GoodsFormBase::btnRPzClick);
    connect(btnRLl, &QAction::triggered, this, &GoodsFormBase::btnRLlClick);
    connect(btnRQc, &QAction::triggered, this, [this] { btnRQcClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { saveValue(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // Enter moves from field to field and presses no button (in the scan
    // field after the scanned text has filled the fields)
    windowkeys::enterMovesFocus(this);
}

// ------------------------------------------------------------ class panel

void GoodsFormBase::btnClassClick()
{
    db::Dataset& q = F_DataModule->Q_GoodsClass;
    if (!q.active() || q.isEmpty()) {
        showMessage(QStringLiteral("请添加商品类别！"));
        return;
    }
    // An open dataset is not enough: the tree must have been built from it by rebuild, otherwise
    // the panel would open empty and stays closed instead.
    if (DBTreeView->nodeCount() > 0) {
        classPanel->show();
        classPanel->raise();
        // the keys go to the tree: arrows move, Enter chooses, Esc leaves
        if (!DBTreeView->currentItem())
            DBTreeView->selectIndex(0);
        DBTreeView->setFocus(Qt::OtherFocusReason);
    }
}

void GoodsFormBase::btnOKClick()
{
    // setGoodsSN hides the panel when it accepts the class and leaves it open when it does not,
    // for instance for the root. The panel's state is therefore the answer tested below, and the
    // focus stays put after a refusal.
    setGoodsSN();
    // chosen: the keys go on to the field after the class
    if (classPanel->isHidden())
        if (QWidget* next = windowkeys::nextField(btnClass))
            next->setFocus(Qt::TabFocusReason);
}
void GoodsFormBase::btnQuitClick()
{
    // Leaves the class chosen earlier as it was: neither gc_name nor chosenGcSn and chosenGcCid
    // are touched.
    classPanel->hide();
    btnClass->setFocus(Qt::OtherFocusReason);
}

void GoodsFormBase::setGoodsSN()
{
    db::Dataset& q = F_DataModule->Q_GoodsClass;
    if (!q.active() || q.isEmpty() || !DBTreeView->hasSelection())
        return;
    // The shared dataset may stand on another row than the selected node, so it is moved there
    // before the fields are read.
    DBTreeView->syncDataset();
    // A parent of 0 marks the root, which groups the classes and cannot be chosen for goods.
    // Returning here keeps the panel open.
    if (q.fieldByName("gc_pid").asInteger() == 0)
        return;
    gc_name->setText(q.fieldByName("gc_name").asString());
    chosenGcSn = q.fieldByName("gc_sn").asString();
    chosenGcCid = q.fieldByName("gc_cid").asString();
    // A new code is drawn just where the dialog asks for it through m_codeFromClass and the
    // setting is not off. It replaces whatever stands in the code field, so choosing a class again
    // also overwrites a code typed by hand.
    if (m_codeFromClass && sysParams.cs_spbh != "0" && sysParams.cs_spbh != "False")
        g_sn->setText(getNewGoodsCode(chosenGcCid));
    classPanel->hide();
}

void GoodsFormBase::setTreeButton()
{
    // The actions keep their state from the last time the menu was opened, so both are switched on
    // again before the rules for the current row are applied.
    btnDel->setEnabled(true);
    btnRename->setEnabled(true);
    db::Dataset& q = F_DataModule->Q_GoodsClass;
    if (q.active() && !q.isEmpty()) {
        // The root can be neither renamed nor deleted, but a class can still be created under it,
        // as btnAdd is left alone. The class whose gc_cid is 2 loses just the deletion.
        if (q.fieldByName("gc_pid").asInteger() == 0) {
            btnDel->setEnabled(false);
            btnRename->setEnabled(false);
        }
        if (q.fieldByName("gc_cid").asInteger() == 2)
            btnDel->setEnabled(false);
    }
}

static void reloadTree(GoodsClassTree* tree, qint64 key)
{
    // A negative key is how the tree's editing methods report that nothing changed; the dataset
    // and the selection are then left alone.
    if (key < 0)
        return;
    // Closing and opening runs the same query again, so the tree is rebuilt from fresh rows.
    // reselect must come after the open, because rebuild leaves the tree empty on a closed
    // dataset.
    F_DataModule->Q_GoodsClass.close();
    F_DataModule->Q_GoodsClass.open();
    tree->reselect(key);
}

// The argument is evaluated first: the class is stored, and reloadTree then receives the new key
// and selects that class.
void GoodsFormBase::btnAddClick() { reloadTree(DBTreeView, DBTreeView->addChildClass()); }
// Nothing is reloaded here, as the editor has only just opened; DBTreeViewEdited does it when
// nodeRenamed arrives.
void GoodsFormBase::btnRenameClick() { DBTreeView->beginRename(); }
void GoodsFormBase::DBTreeViewEdited(const QString& text) { reloadTree(DBTreeView, DBTreeView->renameCurrent(text)); }
void GoodsFormBase::btnDelClick() { reloadTree(DBTreeView, DBTreeView->deleteCurrentClass()); }

// -------------------------------------------------- pickers and arithmetic

void GoodsFormBase::fillLists(bool extraItems)
{
    // The caption items are never chosen by filling; the unit keeps the
    // operator's last choice while it exists.
    const QString unit = ComDw->currentIndex() > 0 ? ComDw->currentText() : QString();
    // The caption items that lead to a list window are offered here only if extraItems is set,
    // while the unit list below has its caption in both cases.
    fillNames(comHjxx, namelists::shelves(), extraItems ? QStringLiteral("增加新货架...") : QString());
    fillNames(comColor, namelists::colours(), extraItems ? QStringLiteral("增加新颜色...") : QString());
    fillNames(ComDw, namelists::units(), QStringLiteral("增加新单位..."));
    comColor->setCurrentIndex(-1);
    comColor->setCurrentText(QString());
    comHjxx->setCurrentIndex(-1);
    // Index 0 holds the caption, which is why unit was remembered for an index above 0 alone. If
    // that unit has since been deleted, findText gives -1 and the box shows no choice.
    ComDw->setCurrentIndex(unit.isEmpty() ? -1 : ComDw->findText(unit));
}

void GoodsFormBase::fillNames(QComboBox* combo, const NameListDesc& list, const QString& captionItem)
{
    fillCombo(combo, list.table, list.nameField, list.order, "0", captionItem);
}

// Opens a unit, colour or shelf list and takes the name chosen there. A list
// left without a choice changes nothing but the names offered.
void GoodsFormBase::chooseName(NameListBase* list, QComboBox* combo, const QString& captionItem)
{
    // Taken before the window opens, since fillNames replaces the items and with them the text.
    const QString before = combo->currentText();
    const bool chosen = Forms::showModal(list) == QDialog::Accepted;
    // Accepted means a name was chosen. Without a choice the refill is still needed if names were
    // added, renamed or deleted meanwhile, so that the box does not offer outdated ones.
    if (!chosen && !list->namesChanged())
        return;
    fillNames(combo, list->desc(), captionItem);
    const QString name = chosen ? list->chosenName() : before;
    combo->setCurrentIndex(combo->findText(name));
    // An editable box may hold text that is not in the list, so findText gives -1 and the text has
    // to be put back by hand. The unit box is not editable and simply ends without a choice when
    // its old name is gone.
    if (!chosen && combo->isEditable())
        combo->setCurrentText(name);
}

void GoodsFormBase::ComDwChange()
{
    if (ComDw->count() == 0) {
        showMessage(QStringLiteral("请添加商品单位！"));
        return;
    }
    if (ComDw->currentText() != QStringLiteral("增加新单位..."))
        return;
    // The caption is deselected before the window opens, so that leaving it without a choice ends
    // with no unit instead of the caption as the unit.
    ComDw->setCurrentIndex(-1);
    chooseName(Forms::get<TF_Dwgl>(), ComDw, QStringLiteral("增加新单位..."));
}

void GoodsFormBase::btnColorClick()
{
    comColor->setCurrentText(QString());
    // The caption item is put back just for dialogs that work with quick lists, matching what
    // fillLists offered there.
    chooseName(Forms::get<TF_Color>(), comColor, m_quickLists ? QStringLiteral("增加新颜色...") : QString());
}

void GoodsFormBase::btnGgxhClick()
{
    comHjxx->setCurrentText(QString());
    chooseName(Forms::get<TF_HJxx>(), comHjxx, m_quickLists ? QStringLiteral("增加新货架...") : QString());
}

void GoodsFormBase::comTcblChange()
{
    // Index 0 is no commission, 1 an amount per piece in 元, 2 and 3 a percentage of the sale or of
    // the profit. The figure goes back to 0 on a new choice, so 5 entered as 5 元 per piece does
    // not turn into 5 %.
    const int i = comTcbl->currentIndex();
    tTcbl->setValue(0);
    tTcbl->setEnabled(i > 0);
    lTcbl->setVisible(i > 0);
    if (i <= 0)
        lTctxt->setText(QStringLiteral("提成金额："));
    else if (i == 1) {
        lTcbl->setText(QStringLiteral("元"));
        lTctxt->setText(QStringLiteral("每件提成："));
    } else {
        lTcbl->setText(QStringLiteral("%"));
        lTctxt->setText(QStringLiteral("提成比例："));
    }
}

void GoodsFormBase::g_kcPropertiesChange()
{
    // Quantity or average changed, so the total follows: 4 pieces at 7.5 give 30. The blocker
    // keeps tcbzePropertiesChange from writing the average back in response.
    const QSignalBlocker b(tcbze);
    tcbze->setValue(g_pjjj->value() * g_kc->value());
}

void GoodsFormBase::tcbzePropertiesChange()
{
    // The total was typed, so the average follows: 30 over 4 pieces gives 7.5. A quantity of 0 is
    // left out because it would divide by zero, and a total of 0 leaves the average as it is. The
    // blocker matters for uneven results: with 10 over 3 the average would otherwise be multiplied
    // out again, and any rounding would alter the total just typed.
    if (tcbze->value() != 0 && g_kc->value() != 0) {
        const QSignalBlocker b(g_pjjj);
        g_pjjj->setValue(tcbze->value() / g_kc->value());
    }
}

void GoodsFormBase::g_nameChange()
{
    // With the setting on, each change of the name replaces the goods code with the short code
    // made from it. textChanged also fires for setText, so code that fills in both fields must set
    // the name first and g_sn after it.
    if (sysParams.cs_pyjm != "0" && sysParams.cs_pyjm != "False")
        g_sn->setText(makeShortCode(g_name->text().trimmed()));
}

void GoodsFormBase::setVisibleRule()
{
    // A setting hides its fields only as "0" or "False"; any other value, an empty one included,
    // leaves them visible.
    auto off = [](const QString& v) { return v == "0" || v == "False"; };
    for (QWidget* w : {static_cast<QWidget*>(lColor), static_cast<QWidget*>(comColor), static_cast<QWidget*>(btnColor)})
        w->setVisible(!off(sysParams.cs_ys));
    for (QWidget* w : {static_cast<QWidget*>(lHjxx), static_cast<QWidget*>(comHjxx), static_cast<QWidget*>(btnGgxh)})
        w->setVisible(!off(sysParams.cs_huojia));
    lSccs->setVisible(!off(sysParams.cs_chandi));
    g_sccs->setVisible(!off(sysParams.cs_chandi));
    // the kit's quantities as the kit chooser and the documents show them
    setQtyColumn(cxGrid1, QStringLiteral("pl_sl"));
    setQtySummary(cxGrid1, QStringLiteral("pl_sl"));
}

bool GoodsFormBase::checkCommonInput(bool unitShelfColour)
{
    // Stops at the first fault found and shows one message, so the order of the tests is the order
    // in which the operator meets them. Spaces alone count as empty.
    if (gc_name->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("类别名称必须填写！"));
        return false;
    }
    if (g_sn->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("商品编号必须填写！"));
        return false;
    }
    if (g_name->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("商品名称必须填写！"));
        return false;
    }
    // Dialogs without unit, shelf and colour entry pass false and are done here. For the others
    // the tests below catch the captions of the lists being saved as names; an empty unit, shelf
    // or colour passes.
    if (!unitShelfColour)
        return true;
    if (ComDw->currentText().trimmed() == QStringLiteral("增加新单位...")) {
        showMessage(QStringLiteral("商品单位错误，请重新填写！"));
        return false;
    }
    if (comHjxx->currentText().trimmed() == QStringLiteral("增加新货架...")) {
        showMessage(QStringLiteral("商品货架错误，请重新填写！"));
        return false;
    }
    if (comColor->currentText().trimmed() == QStringLiteral("增加新颜色...")) {
        showMessage(QStringLiteral("商品颜色错误，请重新填写！"));
        return false;
    }
    return true;
}

// ------------------------------------------------------ new-goods dialogs

QString GoodsFormBase::ownKitSql() const
{
    // Needs both k and o bound, as reopenKit does, and so shows one operator's rows under the key.
    // The join drops a component whose goods no longer exist.
    return QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name from jxc_plxx a,jxc_goods b where "
                          "a.pl_gsn=b.g_sn and a.g_sn=:k and a.a_name=:o order by a.id");
}

bool GoodsFormBase::prepareNewGoods()
{
    // Globals and panels keep their state between openings of the dialog, so they are reset before
    // anything is loaded.
    curGoodsSn.clear();
    // passFlag tells the component dialogs under which key the kit rows are stored.
    passFlag = kitKey();
    tspbh->clear();
    classPanel->hide();
    pickerPanel->hide();
    openFrom = openFromKey();
    chkZp->setChecked(false);
    openQuery(F_DataModule->Q_GoodsClass, "select * from jxc_goodsclass order by id");
    // Goods cannot be entered without a class; the false result tells the caller so, and the lists
    // and the tree stay unfilled.
    if (F_DataModule->Q_GoodsClass.isEmpty()) {
        showMessage(QStringLiteral("请添加商品类别！"));
        return false;
    }
    fillLists(true);
    // Index 0 is the caption item, so 1 is the first real shelf. A count of 1 means that the
    // caption stands alone and nothing is selected.
    if (comHjxx->count() > 1)
        comHjxx->setCurrentIndex(1);
    // The query above must have been opened by now, as rebuild reads its rows.
    DBTreeView->rebuild();
    // Node 1 is the one after the first, usually a class that may be chosen rather than the root.
    // With a single row, node 0 is all there is.
    DBTreeView->selectIndex(F_DataModule->Q_GoodsClass.recordCount() >= 2 ? 1 : 0);
    return true;
}

void GoodsFormBase::clearOwnKit()
{
    // Only this operator's provisional rows: others may be entering a kit
    // under the same key at this moment.
    accountDb().exec("delete from jxc_plxx where g_sn=:k and a_name=:o",
                     db::Params{{{"k", kitKey()}, {"o", curAdminName}}, {}});
    // The grid would go on showing the deleted rows without this.
    reopenKit();
}

bool GoodsFormBase::storeNewGoods(const goodsstore::NewGoods& g, const QString& ck, const QString& ckName)
{
    // The figures are checked before the transaction starts, so a refusal costs no database work
    // and the operator can correct the entry.
    if (const QString why = goodsstore::figuresRefusal(g); !why.isEmpty()) {
        showMessage(why);
        return false;
    }
    db::Transaction t(accountDb());
    // Any text returned means the goods were not stored. Leaving here skips the commit, and the
    // kit rows and the opening stock are not touched.
    if (!goodsstore::insertGoods(g).isEmpty())
        return false;
    // The components were stored under the provisional key while the dialog was open. For a kit
    // they now move to the real code; if the box was unticked again they are dropped, as they
    // would otherwise turn up in the next new kit. The operator's name in both statements keeps
    // other operators' rows out of it.
    const db::Params kp{{{"c", g.sn}, {"k", kitKey()}, {"o", curAdminName}}, {}};
    if (chkTssp->isChecked())
        accountDb().exec("update jxc_plxx set g_sn=:c where g_sn=:k and a_name=:o", kp);
    else
        accountDb().exec("delete from jxc_plxx where g_sn=:k and a_name=:o", kp);
    // Runs before the commit, so goods, components and opening stock are stored together.
    writeOpeningStock(g.sn, ck, ckName, getDefaultEmployeeName());
    t.commit();
    return true;
}

// --------------------------------------------------------------- kit area

void GoodsFormBase::chkTsspClick() { kitGroup->setVisible(chkTssp->isChecked()); }

QString GoodsFormBase::pickerSql() const
{
    // Offers goods that are not marked in g_jy and are not yet components under this key, which
    // keeps a component from being picked twice. The row with code 00000000 is left out as well.
    return QStringLiteral("select * from jxc_goods where g_sn<>'00000000' and g_jy=0 and g_sn not in "
                          "(select distinct pl_gsn from jxc_plxx where g_sn=:k) order by g_sn");
}

void GoodsFormBase::reopenKit()
{
    db::Dataset& q = F_DataModule->Q_Plxx;
    // Both names are bound on each call: k selects the kit and o the operator for a query that,
    // like ownKitSql, asks for both. The SQL comes from kitSql, so the same method serves the
    // dialogs whatever rows they show.
    q.setSql(kitSql());
    q.params().named = {{"k", kitKey()}, {"o", curAdminName}};
    q.open();
}

void GoodsFormBase::btnAddOldClick()
{
    // Mode "0" makes the picker's 确定 add the selected goods as a single component.
    kitMode = "0";
    db::Dataset& q = F_DataModule->Q_Goods1;
    // Set again on each opening, because btnInOutClick loads the same dataset with another query
    // and the list of components already taken changes too.
    q.setSql(pickerSql());
    q.params().named = {{"k", kitKey()}};
    q.open();
    pickerPanel->show();
    pickerPanel->raise();
}

void GoodsFormBase::btnInOutClick()
{
    // Mode "1" makes 确定 copy the components of the selected goods, so the list holds just those
    // marked as kits by g_tssp.
    kitMode = "1";
    openQuery(F_DataModule->Q_Goods1,
              "select * from jxc_goods where g_sn<>'00000000' and g_jy=0 and g_tssp<>0 order by g_sn");
    pickerPanel->show();
    pickerPanel->raise();
}

void GoodsFormBase::tspbhKeyUp()
{
    // typed before 添加: the picker opens on what 添加 lists (its list was
    // not loaded yet, or holds another window's or an earlier kit's goods)
    if (!pickerPanel->isVisible() || !F_DataModule->Q_Goods1.active())
        btnAddOldClick();
    // The pattern finds the typed text anywhere in the value: "ab" becomes "%ab%". An empty field
    // gives "%%", which fits any text and so brings the whole list back.
    const QString p = "%" + tspbh->text().trimmed() + "%";
    cxGridGoods->clearFilter();
    cxGridGoods->setFilter({{"g_name", p}, {"g_jm", p}, {"g_sn", p}});
}

void GoodsFormBase::btnOK2Click()
{
    db::Dataset& q = F_DataModule->Q_Goods1;
    if (!q.active() || q.isEmpty())
        return;
    // In copy mode this is the kit to copy from; otherwise it tells the component dialog which
    // goods were picked. It is cleared at the end so that no later window mistakes it for its own
    // input.
    curGoodsSn = q.fieldByName("g_sn").asString();
    pickerPanel->hide();
    if (kitMode == "1") {
        // A kit never holds itself, and provisional rows of other operators
        // under a shared key are not this kit's components.
        accountDb().exec(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,a_name) select :k,pl_gsn,"
                                        "pl_sl,pl_note,:o from jxc_plxx where g_sn=:p and pl_gsn<>:k and pl_gsn not in "
                                        "(select pl_gsn from jxc_plxx where g_sn=:k") +
                             (kitPerOperator() ? QStringLiteral(" and a_name=:o") : QString()) +
                             QStringLiteral(") order by id"),
                         db::Params{{{"k", kitKey()}, {"o", curAdminName}, {"p", curGoodsSn}}, {}});
        reopenKit();
        kitMode = "0";
    } else {
        // editMode, passFlag and curGoodsSn are the dialog's input and must be set before it is
        // shown. editMode is cleared straight afterwards, and the kit is read again to show what
        // the dialog stored.
        editMode = "add";
        passFlag = kitKey();
        auto* w = Forms::get<TF_Spxxgl_Sele>();
        w->perOperator = kitPerOperator();
        Forms::showModal(w);
        editMode.clear();
        reopenKit();
    }
    curGoodsSn.clear();
}

void GoodsFormBase::btnGExitClick()
{
    // Back to the single-component mode, so a cancelled copy does not linger.
    kitMode = "0";
    pickerPanel->hide();
}

void GoodsFormBase::btnModiClick()
{
    db::Dataset& q = F_DataModule->Q_Plxx;
    if (!q.active() || q.isEmpty())
        return;
    // The same dialog as for adding, but "modi" makes it work on an existing component, identified
    // by the kit key in passFlag and the component's code in curGoodsSn.
    editMode = "modi";
    curGoodsSn = q.fieldByName("pl_gsn").asString();
    passFlag = kitKey();
    auto* w = Forms::get<TF_Spxxgl_Sele>();
    w->perOperator = kitPerOperator();
    Forms::showModal(w);
    editMode.clear();
    curGoodsSn.clear();
}

void GoodsFormBase::btnDeleClick()
{
    db::Dataset& q = F_DataModule->Q_Plxx;
    if (!q.active() || q.isEmpty())
        return;
    if (!askYesNo(QStringLiteral("您确定要删除当前选中的配料吗！")))
        return;
    // Deletes by the row's own id, so other rows with the same component are not affected.
    accountDb().exec("delete from jxc_plxx where id=" + sqlnum::sql(q.fieldByName("id").asInteger()));
    reopenKit();
}

void GoodsFormBase::btnDeleAllClick()
{
    db::Dataset& q = F_DataModule->Q_Plxx;
    if (!q.active() || q.isEmpty())
        return;
    if (!askYesNo(QStringLiteral("您的操作将删除当前产品的全部配料，确认吗？")))
        return;
    accountDb().exec("delete from jxc_plxx where g_sn=:k", db::Params{{{"k", kitKey()}}, {}});
    reopenKit();
}

void GoodsFormBase::btnImportClick()
{
    // The import window reads the target kit from passFlag. The kit is reopened whatever the
    // window's result, since rows may have been stored before it was closed.
    passFlag = kitKey();
    auto* w = Forms::get<TF_Spxxgl_PlImport>();
    w->perOperator = kitPerOperator();
    Forms::showModal(w);
    reopenKit();
}

void GoodsFormBase::btn_ExportClick()
{
    // With no kit open or no components there is nothing to export, and no file is asked for.
    db::Dataset& q = F_DataModule->Q_Plxx;
    if (!q.active() || q.isEmpty())
        return;
    listframe::exportGrid(cxGrid1);
}

void GoodsFormBase::tewmKeyDown()
{
    // The scanned text must have exactly five parts separated by the full-width comma; otherwise
    // it stays in the field untouched. "A，B，C，D，E" gives name B, model C and origin "D E", while A
    // is not used. Setting the name also runs g_nameChange, which may fill in the goods code.
    const QStringList parts = tewm->text().trimmed().split(QChar(0xFF0C));
    if (parts.size() != 5)
        return;
    g_name->setText(parts[1]);
    gg_name->setText(parts[2]);
    g_sccs->setText(parts[3] + " " + parts[4]);
    tewm->clear();
}

// ---------------------------------------------------------------- picture

static void showPicture(QLabel* l, const QString& path)
{
    // Cleared first, so an empty path or a missing file leaves the frame blank instead of showing
    // the previous goods' picture.
    l->clear();
    if (!path.isEmpty() && QFile::exists(path))
        l->setPixmap(QPixmap(path));
}

void GoodsFormBase::btnUploadClick()
{
    const QString code = g_sn->text().trimmed();
    if (code.isEmpty()) {
        showMessage(QStringLiteral("请选择商品类别！"));
        return;
    }
    // Two globals carry the exchange with the picture window: prinSeleOk takes the goods code in,
    // payAmount brings the picture's path out. Emptying payAmount beforehand makes a window closed
    // without a result show no picture.
    payAmount.clear();
    prinSeleOk = code;
    auto* w = Forms::get<TF_Spxxgl_Pic>();
    Forms::showModal(w);
    prinSeleOk.clear();
    showPicture(Image_Pic, payAmount);
    payAmount.clear();
}

void GoodsFormBase::btnRPzClick()
{
    const QString key = photoKey();
    prinSeleOk = key;
    auto* w = Forms::get<TF_Spxxgl_Pic>();
    Forms::showModal(w);
    prinSeleOk.clear();
    if (!payAmount.isEmpty()) {
        showPicture(Image_Pic, payAmount);
        // The key "jxc" stands for goods without a stored code yet, so the photo is remembered
        // under that provisional file name. btnRQcClick uses pendingPic to find and delete it.
        if (key == "jxc")
            pendingPic = "jxc.jpg";
    } else
        Image_Pic->clear();
    payAmount.clear();
}

void GoodsFormBase::btnRLlClick()
{
    const QString f = Ui::get().openFileName(QStringLiteral("浏览"), QString(), "(*.bmp;*.jpg;*.png)|*.bmp;*.jpg;*.png");
    if (f.isEmpty())
        return;
    // Loading the file before anything is set means an unreadable one leaves the current path and
    // picture in place.
    QPixmap pm(f);
    if (pm.isNull()) {
        showMessage(QStringLiteral("图片文件无法读取，请选择其他文件！"));
        return;
    }
    tpic->setText(f);
    Image_Pic->setPixmap(pm);
    // The chosen file now replaces a photo taken earlier; with pendingPic empty, clearing the
    // picture no longer deletes anything in the picture folder.
    pendingPic.clear();
}

void GoodsFormBase::btnRQcClick()
{
    // A photo taken in this dialog is a file of the program's own, so it is deleted from the
    // picture folder after a question, and a refusal leaves everything as it was. A picture chosen
    // by browsing is the operator's file: only the display and the path are emptied.
    if (!pendingPic.isEmpty()) {
        const QString path = ProgramFolder::file("picture/" + pendingPic);
        if (QFile::exists(path) && askYesNo(QStringLiteral("您确定要删除当前会员的照片吗？"))) {
            Image_Pic->clear();
            tpic->clear();
            QFile::remove(path);
            pendingPic.clear();
        }
        return;
    }
    Image_Pic->clear();
    tpic->clear();
}

// ----------------------------------------------------------------- events

void GoodsFormBase::keyPressEvent(QKeyEvent* e)
{
    // an open panel takes the keys its buttons name, not the dialog's save
    // and close, which would lose what was typed
    if (pickerPanel->isVisible() && (e->key() == Qt::Key_F5 || e->key() == Qt::Key_Escape)) {
        // The picker is tested before the class panel and the dialog, so one Esc closes just the
        // picker and a second one reaches whatever lies beneath.
        if (e->key() == Qt::Key_F5)
            btnOK2Click();
        else
            btnGExitClick();
        return;
    }
    if (classPanel->isVisible() && e->key() == Qt::Key_Escape) {
        btnQuitClick();
        return;
    }
    // Reached when no open panel has claimed the key; F5 then does the same as the save button.
    if (e->key() == Qt::Key_F5) {
        saveValue();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool GoodsFormBase::eventFilter(QObject* o, QEvent* e)
{
    // The press is not consumed: it goes on to the field after the panel has been opened.
    if (o == gc_name && e->type() == QEvent::MouseButtonPress)
        btnClassClick();
    // Enter on a class chooses it as 确认 does; the window would only move
    // the focus on
    if (o == DBTreeView && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Consumed here, so the Enter handling of the window does not move the focus a second
            // time after btnOKClick has set it.
            btnOKClick();
            return true;
        }
    }
    if (o == tewm && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // The fields are filled first, and false then lets the key go on so that the focus
            // moves as it does after Enter elsewhere.
            tewmKeyDown();
            return false;
        }
        // Swallowed while the scan field has the focus, so these keys neither save nor close the
        // dialog from there.
        if (k == Qt::Key_F5 || k == Qt::Key_Escape)
            return true;
    }
    // F5 and Esc act on the picker as they are pressed; their release does
    // not open it again
    if (o == tspbh && e->type() == QEvent::KeyRelease) {
        // The release is used rather than the press because by then the typed character is in the
        // field, and the filter works on its full text.
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k != Qt::Key_F5 && k != Qt::Key_Escape)
            tspbhKeyUp();
    }
    return QDialog::eventFilter(o, e);
}
