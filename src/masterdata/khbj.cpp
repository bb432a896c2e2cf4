/*
 * Keeps the prices quoted to one customer: a window lists the jxc_khbj rows of curKhSn, and a
 * small dialog enters or changes one quote. An add goes through the goods picker, a panel of the
 * same window, whose chosen row sets curGoodsSn; a change takes the code from the current quote.
 * Both paths then set editMode and open the dialog, which reads these shared values while it is
 * open and writes by direct SQL. The list is requeried after a write, and curKhSn must be set
 * before the window activates.
 */
#include "masterdata/khbj.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/stockledger.h"
#include "core/textutil.h"
#include "coreui/formats.h"
#include "masterdata/listframe.h"
#include "platform/ui/windowkeys.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QFrame>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TF_Khbj::TF_Khbj(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("客户报价--"));
    resize(760, 480);
    auto* v = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("增加"), this);
    btnModi = new QPushButton(QStringLiteral("修改"), this);
    btnDel = new QPushButton(QStringLiteral("删除"), this);
    btnExport = new QPushButton(QStringLiteral("导出"), this);
    btnExit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton* b : {btnAdd, btnModi, btnDel, btnExport, btnExit})
        bar->addWidget(b);
    bar->addStretch();
    v->addLayout(bar);
    auto* goodsRow = new QHBoxLayout;
    btnGoods = new QPushButton(QStringLiteral("..."), this);
    btnGoods->setFixedWidth(28);
    goodsRow->addWidget(new QLabel(QStringLiteral("报价商品："), this));
    goodsRow->addWidget(btnGoods);
    goodsRow->addStretch();
    v->addLayout(goodsRow);
    cxGrid1 = new DataGrid(this);
    cxGrid1->addColumn(QStringLiteral("商品编号"), QStringLiteral("g_sn"), 90);
    cxGrid1->addColumn(QStringLiteral("商品名称"), QStringLiteral("g_name"), 150);
    cxGrid1->addColumn(QStringLiteral("单位"), QStringLiteral("dw_name"), 50);
    cxGrid1->addColumn(QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80);
    cxGrid1->addColumn(QStringLiteral("报价"), QStringLiteral("kb_dj"), 70);
    cxGrid1->addColumn(QStringLiteral("备注"), QStringLiteral("kb_note"), 100);
    cxGrid1->addColumn(QStringLiteral("报价日期"), QStringLiteral("kb_date"), 80);
    cxGrid1->addColumn(QStringLiteral("id"), QStringLiteral("id"), 40, false);
    cxGrid1->addColumn(QStringLiteral("kh_sn"), QStringLiteral("kh_sn"), 60, false);
    cxGrid1->addColumn(QStringLiteral("a_name"), QStringLiteral("a_name"), 60, false);
    cxGrid1->setSummary(QStringLiteral("g_sn"), Summary::Count, QStringLiteral("记录数：0"));
    cxGrid1->setAutoWidth(true);
    cxGrid1->setDataset(&F_DataModule->Q_Khbj);
    v->addWidget(cxGrid1, 1);
    pGoods = new QFrame(this);
    pGoods->setFrameShape(QFrame::Box);
    auto* pv = new QVBoxLayout(pGoods);
    gridGoods = new DataGrid(pGoods);
    gridGoods->addColumn(QStringLiteral("商品编号"), QStringLiteral("g_sn"), 90);
    gridGoods->addColumn(QStringLiteral("商品名称"), QStringLiteral("g_name"), 150);
    gridGoods->addColumn(QStringLiteral("单位"), QStringLiteral("dw_name"), 50);
    gridGoods->addColumn(QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80);
    gridGoods->addColumn(QStringLiteral("商品进价"), QStringLiteral("g_jj"), 70);
    gridGoods->addColumn(QStringLiteral("平均进价"), QStringLiteral("g_pjjj"), 70);
    gridGoods->addColumn(QStringLiteral("商品售价"), QStringLiteral("g_sj"), 70);
    for (const char* f : {"g_jm", "color_name", "id"})
        gridGoods->addColumn(QLatin1String(f), QLatin1String(f), 40, false);
    gridGoods->setAutoWidth(true);
    gridGoods->setDataset(&F_DataModule->Q_Goods1);
    pv->addWidget(gridGoods);
    auto* pb = new QHBoxLayout;
    btnGoodsOK = new QPushButton(QStringLiteral("确定(F5)"), pGoods);
    btnGoodsExit = new QPushButton(QStringLiteral("退出(Esc)"), pGoods);
    pb->addWidget(btnGoodsOK);
    pb->addWidget(btnGoodsExit);
    pv->addLayout(pb);
    v->addWidget(pGoods, 1);
    pGoods->hide();
    // Both buttons only open the picker; nothing is written until a goods is confirmed there and
    // the quote dialog is saved.
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnGoods, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, [this] { btnModiClick(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { accept(); });
    connect(btnGoodsOK, &QPushButton::clicked, this, [this] { btnGoodsOKClick(); });
    connect(gridGoods->view(), &QAbstractItemView::doubleClicked, this, [this] { btnGoodsOKClick(); });
    connect(btnGoodsExit, &QPushButton::clicked, pGoods, &QWidget::hide);
    // The picker's keys act while it shows; Esc otherwise closes the window.
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] {
        // isHidden follows the panel's own hide and show calls, so F5 does nothing until the
        // picker has been opened.
        if (!pGoods->isHidden())
            btnGoodsOKClick();
    });
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] { escape(); });
}

void TF_Khbj::escape()
{
    // With the picker open, the first Esc only puts it away and a second one closes the window.
    if (!pGoods->isHidden())
        pGoods->hide();
    else
        reject();
}

void TF_Khbj::FormActivate()
{
    // The picker may still be open from a previous use of the window, since the exit button does
    // not hide it.
    pGoods->hide();
    db::Dataset& q = F_DataModule->Q_Khbj;
    // The goods' name, unit and specification come from jxc_goods at read time, so a quote shows
    // their present values. The inner join leaves out a quote whose goods code has no row in
    // jxc_goods.
    setQuerySql(q, QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name from jxc_khbj a,jxc_goods b "
                                  "where a.g_sn=b.g_sn and a.kh_sn=:kh order by a.id"));
    q.params().named = {{QStringLiteral("kh"), curKhSn}};
    q.open();
    // The picker offers goods with g_jy=0 and leaves out the row coded 00000000.
    openQuery(F_DataModule->Q_Goods1,
              QStringLiteral("select * from jxc_goods where g_sn<>'00000000' and g_jy=0 order by g_sn"));
    for (const char* f : {"kb_dj"})
        setMoneyColumn(cxGrid1, QLatin1String(f));
    for (const char* f : {"g_jj", "g_pjjj", "g_sj"})
        setMoneyColumn(gridGoods, QLatin1String(f));
}

void TF_Khbj::FormClose()
{
    // Called by the opener after the modal run; both datasets belong to F_DataModule, not to this
    // window.
    F_DataModule->Q_Khbj.close();
    F_DataModule->Q_Goods1.close();
}

void TF_Khbj::btnAddClick() { pGoods->show(); }

void TF_Khbj::btnGoodsOKClick()
{
    if (F_DataModule->Q_Goods1.isEmpty())
        return;
    // curGoodsSn and editMode must be set before the dialog is shown, as its activation loads the
    // goods and chooses add or change by them.
    curGoodsSn = F_DataModule->Q_Goods1.fieldByName(QStringLiteral("g_sn")).asString();
    pGoods->hide();
    editMode = QStringLiteral("add");
    auto* d = Forms::get<TF_Khbj_Sele>();
    Forms::showModal(d);
    // The dialog still needs both values when it saves, so they are cleared only once showModal
    // has returned.
    curGoodsSn.clear();
    editMode.clear();
}

void TF_Khbj::btnModiClick()
{
    if (F_DataModule->Q_Khbj.isEmpty())
        return;
    // The goods code comes from the quote row, and the update leaves it alone, so a change does
    // not move a quote to other goods.
    curGoodsSn = F_DataModule->Q_Khbj.fieldByName(QStringLiteral("g_sn")).asString();
    pGoods->hide();
    editMode = QStringLiteral("modi");
    auto* d = Forms::get<TF_Khbj_Sele>();
    Forms::showModal(d);
    curGoodsSn.clear();
    editMode.clear();
}

void TF_Khbj::btnDelClick()
{
    db::Dataset& q = F_DataModule->Q_Khbj;
    if (q.isEmpty())
        return;
    if (!askYesNo(QStringLiteral("您确定要删除当前客户报价吗！")))
        return;
    db::Params p;
    // Deletes by the row's id, so other customers' quotes of the same goods stay.
    p.named = {{QStringLiteral("i"), q.fieldByName(QStringLiteral("id")).asInteger()}};
    accountDb().exec(QStringLiteral("delete from jxc_khbj where id=:i"), p);
    // The delete went past the dataset, which must be read again to drop the row from the grid.
    q.requery();
}

void TF_Khbj::btnExportClick()
{
    if (!F_DataModule->Q_Khbj.isEmpty())
        listframe::exportGrid(cxGrid1);
}

TF_Khbj_Sele::TF_Khbj_Sele(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("客户报价设置"));
    resize(440, 260);
    auto* g = new QGridLayout(this);
    gbGoods = new QGroupBox(QStringLiteral("商品信息"), this);
    auto* gg = new QGridLayout(gbGoods);
    // Pairs each label member with its caption through a pointer, so the loop below can create the
    // label and store it in the member. The order sets the place in the box.
    const std::pair<QLabel**, const char*> info[] = {{&lSn, "商品编号："},  {&lName, "商品名称："}, {&lGg, "规格型号："},
                                                     {&lDw, "单位："},      {&lSccs, "生产厂商："}, {&lColor, "颜色："},
                                                     {&lKc, "当前库存："},  {&lBz, "备注："}};
    for (int i = 0; i < 8; ++i) {
        *info[i].first = new QLabel(gbGoods);
        (*info[i].first)->setStyleSheet(QStringLiteral("color: blue"));
        // Two captioned values share a grid row: i = 5, the colour, gives row 5 / 2 = 2, its
        // caption in column (5 % 2) * 2 = 2 and its value in column 3.
        gg->addWidget(new QLabel(QString::fromUtf8(info[i].second), gbGoods), i / 2, (i % 2) * 2);
        gg->addWidget(*info[i].first, i / 2, (i % 2) * 2 + 1);
    }
    gg->setColumnStretch(1, 1);
    gg->setColumnStretch(3, 1);
    g->addWidget(gbGoods, 0, 0, 1, 2);
    tprice = new CurrencyEdit(this);
    tprice->setDecimalPlaces(2);
    tprice->setEditMaxLength(9);
    tprice->setDisplayFormat(QStringLiteral("￥,0.00;￥-,0.00"));
    tnote = new QLineEdit(this);
    tnote->setMaxLength(32);
    g->addWidget(new QLabel(QStringLiteral("商品价格："), this), 1, 0);
    g->addWidget(tprice, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("备注："), this), 2, 0);
    g->addWidget(tnote, 2, 1);
    btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    g->addWidget(btnOK, 3, 0);
    g->addWidget(btnExit, 3, 1);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { btnOKClick(); });
}

void TF_Khbj_Sele::FormActivate()
{
    db::Params p;
    p.named = {{QStringLiteral("g"), curGoodsSn}};
    const db::Result r = accountDb().query(
        QStringLiteral("select g_sn,g_name,gg_name,dw_name,g_sccs,color_name,g_kc,g_bz,g_jj from jxc_goods where g_sn=:g"), p);
    // The labels stand in the order of the first eight selected columns, so a change to either
    // list must be made in both. Column 8, g_jj, has no label and only supplies the starting
    // price.
    QLabel* const labels[] = {lSn, lName, lGg, lDw, lSccs, lColor, lKc, lBz};
    double price = 0;
    // Goods that cannot be found leave blank labels, not the text of the previous use, and a price
    // of 0.
    for (int i = 0; i < 8; ++i)
        labels[i]->setText(r.rows.isEmpty() ? QString() : db::valueText(r.rows[0][i]));
    if (!r.rows.isEmpty()) {
        // The loop set the stock figure as plain text; here it is replaced by its quantity format.
        lKc->setText(qtyText(r.rows[0][6].toDouble()));
        price = r.rows[0][8].toDouble();
    }
    // A new quote starts from the purchase price g_jj; in modi mode the stored kb_dj replaces it
    // below.
    tprice->setValue(price);
    setWindowTitle(QStringLiteral("修改报价"));
    if (editMode == QLatin1String("add")) {
        setWindowTitle(QStringLiteral("添加报价"));
        tnote->clear();
    } else if (editMode == QLatin1String("modi") && !F_DataModule->Q_Khbj.isEmpty()) {
        tprice->setValue(F_DataModule->Q_Khbj.fieldByName(QStringLiteral("kb_dj")).asFloat());
        tnote->setText(F_DataModule->Q_Khbj.fieldByName(QStringLiteral("kb_note")).asString());
    }
    setMoneyEdit(tprice);
}

void TF_Khbj_Sele::btnOKClick()
{
    if (CurrencyEdit::refuseUnread(this))
        return;
    const double price = tprice->value();
    // Written as a negation so that a value that is not a number is refused along with 0 and
    // negatives.
    if (!(price > 0)) {
        showMessage(QStringLiteral("商品价格必须大于0，重新输入！"));
        return;
    }
    db::Params p;
    p.named = {{QStringLiteral("g"), curGoodsSn}, {QStringLiteral("k"), curKhSn}, {QStringLiteral("d"), price},
               {QStringLiteral("n"), sanitizeSql(tnote->text().trimmed())}, {QStringLiteral("t"), ledger::today()},
               {QStringLiteral("a"), curAdminName}};
    if (editMode == QLatin1String("add")) {
        // A goods already quoted to this customer is refused and the dialog stays open; a new
        // price for it goes through modi.
        if (!accountDb().query(QStringLiteral("select g_sn from jxc_khbj where g_sn=:g and kh_sn=:k"), p).rows.isEmpty()) {
            showMessage(QStringLiteral("商品报价信息已存在，不能加入！"));
            return;
        }
        accountDb().exec(QStringLiteral("insert into jxc_khbj (g_sn,kh_sn,kb_dj,a_name,kb_note,kb_date) "
                                        "values (:g,:k,:d,:a,:n,:t)"),
                         p);
    } else if (!F_DataModule->Q_Khbj.isEmpty()) {
        // The update needs its own set of names. It changes price, note and date of the row with
        // that id; goods, customer and a_name keep what the insert stored.
        p.named = {{QStringLiteral("d"), price}, {QStringLiteral("n"), sanitizeSql(tnote->text().trimmed())},
                   {QStringLiteral("t"), ledger::today()},
                   {QStringLiteral("i"), F_DataModule->Q_Khbj.fieldByName(QStringLiteral("id")).asInteger()}};
        accountDb().exec(QStringLiteral("update jxc_khbj set kb_dj=:d,kb_note=:n,kb_date=:t where id=:i"), p);
    }
    F_DataModule->Q_Khbj.requery();
    accept();
}
