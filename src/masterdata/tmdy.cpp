/*
 * Keeps a list of goods with a label count each in jxc_tm and prints that many barcode labels. A
 * goods code is typed or picked from a floating panel over Q_Goods8, and btnAddClick inserts it or
 * adds to its count; the grid shows the table through Q_Tm, which is re-read after each write. For
 * printing, prepareLabels queries the table afresh, expands it to one row per label in the labels
 * dataset and hands that to frxReport1. The small second dialog edits the current row of Q_Tm, so
 * that dataset must be open and not empty while it is used.
 */
#include "masterdata/tmdy.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "coreui/formats.h"
#include "masterdata/goodsstore.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

TF_Tmdy::TF_Tmdy(QWidget* parent) : QDialog(parent), labels(&F_DataModule->ADOConn, "Q_Labels")
{
    setWindowTitle(QStringLiteral("条码打印"));
    resize(760, 520);
    tgsn = new QLineEdit;
    tgsn->setPlaceholderText(QStringLiteral("回车键开始查询"));
    // The filter sees the keys of this box first: it drops some characters and starts the search
    // on key release.
    tgsn->installEventFilter(this);
    btnSele = new QPushButton(QStringLiteral("…"));
    btnSele->setFixedWidth(28);
    tsl = new CurrencyEdit;
    tsl->setDecimalPlaces(0);
    tsl->setDisplayFormat("0;0");
    // Three characters without decimals allow at most 999 labels per addition; the count dialog
    // accepts four.
    tsl->setEditMaxLength(3);
    tsl->installEventFilter(this);
    btnAdd = new QPushButton(QStringLiteral("增加(F4)"));
    btn_Modi = new QPushButton(QStringLiteral("修改"));
    btn_Dele = new QPushButton(QStringLiteral("删除"));
    btn_Prin = new QPushButton(QStringLiteral("打印"));
    btn_Set = new QPushButton(QStringLiteral("条码设置"));
    btn_Exit = new QPushButton(QStringLiteral("退出"));
    cxGrid1 = new DataGrid;
    cxGrid1->setDataset(&F_DataModule->Q_Tm);
    cxGrid1->addColumn(QStringLiteral("商品编号"), "g_sn", 100);
    cxGrid1->addColumn(QStringLiteral("商品名称"), "g_name", 180);
    cxGrid1->addColumn(QStringLiteral("商品条码"), "g_sptm", 120);
    cxGrid1->addColumn(GridColumn{QStringLiteral("零售价"), "g_sj", 80, true, GridColumn::Display::Auto,
                                  QStringLiteral("￥,0.00;-￥,0.00")});
    cxGrid1->addColumn(QStringLiteral("数量"), "tm_sl", 60);
    cxGrid1->setSummary("g_sn", Summary::Count, QStringLiteral("商品合计：0"));
    cxGrid1->setSummary("tm_sl", Summary::Sum);
    cxGrid1->view()->installEventFilter(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("输入要添加商品的相关信息进行查找(F2)：")));
    top->addWidget(tgsn, 1);
    top->addWidget(btnSele);
    top->addWidget(new QLabel(QStringLiteral("打印数量(F3)：")));
    top->addWidget(tsl);
    top->addWidget(btnAdd);
    auto* b = new QHBoxLayout;
    b->addStretch();
    for (auto* x : {btn_Modi, btn_Dele, btn_Prin, btn_Set, btn_Exit})
        b->addWidget(x);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(cxGrid1, 1);
    v->addLayout(b);
    // The panel is a child of the window but belongs to no layout, so it floats over the list at
    // fixed coordinates and has to be raised when shown.
    pickerPanel = new QFrame(this);
    pickerPanel->setFrameShape(QFrame::Box);
    pickerPanel->setAutoFillBackground(true);
    auto* pv = new QVBoxLayout(pickerPanel);
    cxGridGoods = new DataGrid;
    cxGridGoods->setDataset(&F_DataModule->Q_Goods8);
    cxGridGoods->addColumn(QStringLiteral("商品编号"), "g_sn", 100);
    cxGridGoods->addColumn(QStringLiteral("商品名称"), "g_name", 180);
    cxGridGoods->addColumn(QStringLiteral("商品条码"), "g_sptm", 120);
    cxGridGoods->addColumn(QStringLiteral("零售价"), "g_sj", 70);
    cxGridGoods->addColumn(QStringLiteral("简码"), "g_jm", 60, false);
    cxGridGoods->setFooterText("g_sn", QStringLiteral("商品合计:"));
    pv->addWidget(cxGridGoods);
    pickerPanel->setGeometry(20, 50, 600, 300);
    pickerPanel->hide();
    // The join leaves out an entry whose goods no longer exist in jxc_goods. Ordering by a.id
    // keeps the order in which entries were added.
    F_DataModule->Q_Tm.setSql("select a.*,b.g_name,g_sptm,g_sj from jxc_tm a,jxc_goods b where a.g_sn=b.g_sn order by a.id");
    // The picker offers goods that have a barcode and g_jy = 0, without the reserved code
    // 00000000. Both statements are just set here; FormActivate opens them.
    F_DataModule->Q_Goods8.setSql("select g_sn,g_name,g_jm,g_sptm,g_sj from jxc_goods where g_sn<>'00000000' and "
                                  "g_jy=0 and g_sptm<>'' order by g_sn");
    connect(btnSele, &QPushButton::clicked, this, &TF_Tmdy::btnSeleClick);
    connect(cxGridGoods->view(), &QAbstractItemView::doubleClicked, this, &TF_Tmdy::cxGridGoodsViewCellDblClick);
    connect(btnAdd, &QPushButton::clicked, this, &TF_Tmdy::btnAddClick);
    connect(btn_Modi, &QPushButton::clicked, this, &TF_Tmdy::btn_ModiClick);
    connect(btn_Dele, &QPushButton::clicked, this, &TF_Tmdy::btn_DeleClick);
    connect(btn_Prin, &QPushButton::clicked, this, &TF_Tmdy::btn_PrinClick);
    connect(btn_Set, &QPushButton::clicked, this, &TF_Tmdy::btn_SetClick);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // finished is emitted however the dialog ends, so both shared datasets are closed on each way
    // out.
    connect(this, &QDialog::finished, this, &TF_Tmdy::FormClose);
}

void TF_Tmdy::FormActivate()
{
    tgsn->clear();
    tsl->setValue(1);
    // Closing before opening forces a fresh read, so changes made to either table since the last
    // use are seen.
    F_DataModule->Q_Tm.close();
    F_DataModule->Q_Tm.open();
    F_DataModule->Q_Goods8.close();
    F_DataModule->Q_Goods8.open();
}

void TF_Tmdy::FormClose()
{
    F_DataModule->Q_Tm.close();
    F_DataModule->Q_Goods8.close();
}

void TF_Tmdy::tgsnKeyUp()
{
    // Turns the typed text into a contains pattern: "A01" becomes "%A01%" and is tried on name,
    // g_jm, code and barcode.
    const QString p = "%" + tgsn->text().trimmed() + "%";
    pickerPanel->show();
    pickerPanel->raise();
    cxGridGoods->clearFilter();
    cxGridGoods->setFilter({{"g_name", p}, {"g_jm", p}, {"g_sn", p}, {"g_sptm", p}});
}

void TF_Tmdy::btnSeleClick()
{
    // Opens the picker for an empty box; once there is text, the key release handler shows it.
    if (tgsn->text().isEmpty()) {
        pickerPanel->show();
        pickerPanel->raise();
    }
}

void TF_Tmdy::cxGridGoodsViewCellDblClick()
{
    db::Dataset& q = F_DataModule->Q_Goods8;
    if (!q.active() || q.isEmpty())
        return;
    // Just the code is carried over, because btnAddClick looks the goods up again. The focus goes
    // to the quantity as the next thing to enter.
    tgsn->setText(q.fieldByName("g_sn").asString());
    tsl->setFocus();
    pickerPanel->hide();
}

void TF_Tmdy::btnAddClick()
{
    pickerPanel->hide();
    const QString g = tgsn->text().trimmed();
    if (g.isEmpty()) {
        showMessage(QStringLiteral("请输入商品编号！"));
        return;
    }
    // The box is read as an exact goods code here. A name or barcode has to be turned into a code
    // through the picker first.
    if (!goodsstore::scalar("select g_sn from jxc_goods where g_sn=:g", {{"g", g}}).isValid()) {
        showMessage(QStringLiteral("系统中没有所查询的商品，请核对后输入！"));
        return;
    }
    const double n = std::round(tsl->value());
    // Keeps one entry per goods: with 3 labels listed and 2 entered, a yes gives 5. A no leaves
    // both the list and the input as they were.
    if (goodsstore::scalar("select g_sn from jxc_tm where g_sn=:g", {{"g", g}}).isValid()) {
        if (!askYesNo(QStringLiteral("商品编号已经存在，是否累加条码数量？")))
            return;
        accountDb().exec("update jxc_tm set tm_sl=tm_sl+:n where g_sn=:g", db::Params{{{"n", n}, {"g", g}}, {}});
    } else
        accountDb().exec("insert into jxc_tm (g_sn,tm_sl) values (:g,:n)", db::Params{{{"g", g}, {"n", n}}, {}});
    F_DataModule->Q_Tm.close();
    F_DataModule->Q_Tm.open();
    tgsn->clear();
    tgsn->setFocus();
}

void TF_Tmdy::btn_ModiClick()
{
    if (!F_DataModule->Q_Tm.active() || F_DataModule->Q_Tm.isEmpty())
        return;
    auto* w = Forms::get<TF_Tmdy_Modi>();
    Forms::showModal(w);
}

void TF_Tmdy::btn_DeleClick()
{
    db::Dataset& q = F_DataModule->Q_Tm;
    if (!q.active() || q.isEmpty())
        return;
    if (!askYesNo(QStringLiteral("您确定要删除选中的商品条码吗？")))
        return;
    // Deletes by goods code, which relies on btnAddClick keeping one entry per code.
    accountDb().exec("delete from jxc_tm where g_sn=:g", db::Params{{{"g", q.fieldByName("g_sn").asString()}}, {}});
    q.close();
    q.open();
    tgsn->clear();
    tgsn->setFocus();
}

// Measures are in millimetres. An A4 width of 210 less two margins of 10 leaves 190, so four
// columns get 47.5 each; the frame runs from 1 to 46.5 and leaves 1 on either side. Likewise the
// frame ends at 26 in a band 27 high.
report::Template TF_Tmdy::defaultTemplate()
{
    report::Template t;
    t.name = "txm";
    t.page.marginLeft = t.page.marginTop = t.page.marginRight = t.page.marginBottom = 10;
    report::Band b;
    b.type = report::band::MasterData;
    // Must be the name under which prepareLabels registers the labels dataset, and the same name
    // appears in the text expressions below.
    b.dataset = "frxDBDataset1";
    b.columns = 4;
    b.height = 27;
    report::ReportObject frame;
    frame.left = 1;
    frame.top = 1;
    frame.width = 45.5;
    frame.height = 25;
    frame.frame = "LTRB";
    b.objects.append(frame);
    report::ReportObject name;
    name.left = 2;
    name.top = 2;
    name.width = 43.5;
    name.height = 5;
    name.fontSize = 8;
    name.bold = true;
    name.hAlign = "center";
    name.text = "[frxDBDataset1.\"g_name\"]";
    b.objects.append(name);
    report::ReportObject bar;
    bar.kind = report::ObjectKind::Barcode;
    bar.left = 3;
    bar.top = 8;
    bar.width = 41.5;
    bar.height = 14.5;
    bar.fontSize = 7;
    bar.barcodeType = "code39";
    bar.showText = true;
    // tm_code is no table column but the alias prepareLabels gives to g_sptm.
    bar.text = "[frxDBDataset1.\"tm_code\"]";
    b.objects.append(bar);
    t.bands.append(b);
    return t;
}

bool TF_Tmdy::prepareLabels()
{
    db::Dataset& list = F_DataModule->Q_Tm;
    if (!list.active() || list.isEmpty())
        return false;
    // Each entry names its goods by code; its labels carry that goods'
    // data, so an empty or shared barcode never pulls in another goods.
    const db::Result goods = accountDb().query(
        "select a.tm_sl,b.g_sptm as tm_code,b.* from jxc_tm a,jxc_goods b where a.g_sn=b.g_sn order by a.id");
    // The first column, tm_sl, serves as the repeat count and is cut off here. The rows are cut
    // the same way below, which keeps values and columns aligned.
    QVector<db::Column> cols = goods.columns.mid(1);
    QVector<QVector<QVariant>> rows;
    for (const auto& r : goods.rows) {
        // The small addend saves a count stored just below a whole number: 2.9999999999 gives 3,
        // while 2.5 gives 2. Zero or less yields no label.
        const qint64 n = qint64(std::floor(r[0].toDouble() + 1e-9));
        for (qint64 i = 0; i < n; ++i)
            rows.append(r.mid(1));
    }
    // Loaded before the dataset is touched, so a template that cannot be read leaves labels and
    // the report's datasets unchanged.
    if (!loadLabelTemplate())
        return false;
    labels.openWith(cols, rows);
    frxReport1.clearDatasets();
    frxReport1.setDataset("frxDBDataset1", &labels);
    return true;
}

void TF_Tmdy::btn_PrinClick()
{
    if (!prepareLabels())
        return;
    frxReport1.showPreview();
    // The report reads its rows from labels, so this must not come before showPreview returns.
    labels.close();
}

bool TF_Tmdy::loadLabelTemplate()
{
    try {
        // Without a file the built-in layout takes its place under the same path. A file that
        // exists but cannot be read throws instead and is not replaced by that layout.
        if (!frxReport1.load("txm.fr3")) {
            frxReport1.setTemplate(defaultTemplate());
            frxReport1.setFileName(report::Report::templatePath("txm.fr3"));
        }
    } catch (const report::ReportError& e) {
        // told as it reads (the path as written) and kept from being saved over
        showMessage(e.message());
        return false;
    }
    return true;
}

void TF_Tmdy::btn_SetClick()
{
    // Designing needs the template but no labels, so it also works while the list is empty.
    if (loadLabelTemplate())
        frxReport1.design();
}

void TF_Tmdy::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        btnAddClick();
        return;
    case Qt::Key_F3:
        // F3 also sets the quantity back to 1, whereas F2 empties the goods box.
        tsl->setValue(1);
        tsl->setFocus();
        return;
    case Qt::Key_F2:
        tgsn->clear();
        tgsn->setFocus();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool TF_Tmdy::eventFilter(QObject* o, QEvent* e)
{
    if (o == tgsn && e->type() == QEvent::KeyPress) {
        // text() is empty for keys such as the arrows, which therefore pass. Returning true keeps
        // the listed characters out of the box; among them, "%" would act as a wildcard in the
        // search pattern.
        const QString t = static_cast<QKeyEvent*>(e)->text();
        if (t.size() == 1 && QStringLiteral("!\"%&',=?@[\\]^").contains(t[0]))
            return true;
    }
    // On release the box already holds the new character, on press it would not yet. Releasing F2
    // also lands here, since its press has moved the focus to this box, and so opens the picker.
    if (o == tgsn && e->type() == QEvent::KeyRelease)
        tgsnKeyUp();
    // Entering the quantity or the list means the search is over, so the panel gets out of the
    // way.
    if ((o == tsl || o == cxGrid1->view()) && e->type() == QEvent::FocusIn)
        pickerPanel->hide();
    return QDialog::eventFilter(o, e);
}

TF_Tmdy_Modi::TF_Tmdy_Modi(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("条码数量"));
    lgsn = new QLabel;
    tsl = new CurrencyEdit;
    tsl->setDecimalPlaces(0);
    tsl->setDisplayFormat("0");
    // Four characters, so a count of up to 9999 can be set here.
    tsl->setEditMaxLength(4);
    btnSave = new QPushButton(QStringLiteral("保存(F5)"));
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"));
    auto* f = new QFormLayout;
    f->addRow(new QLabel(QStringLiteral("请输入所选商品要打印条码的数量")));
    f->addRow(QStringLiteral("商品编号："), lgsn);
    f->addRow(QStringLiteral("条码数量："), tsl);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnSave);
    b->addWidget(btnExit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(f);
    v->addLayout(b);
    connect(btnSave, &QPushButton::clicked, this, &TF_Tmdy_Modi::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { btnSaveClick(); });
}

void TF_Tmdy_Modi::FormActivate()
{
    db::Dataset& q = F_DataModule->Q_Tm;
    // Reads the current row without testing for one; btn_ModiClick has made sure that it exists.
    lgsn->setText(q.fieldByName("g_sn").asString());
    tsl->setValue(std::round(q.fieldByName("tm_sl").asFloat()));
}

void TF_Tmdy_Modi::btnSaveClick()
{
    const double n = std::round(tsl->value());
    // Tested after rounding, so 0.4 becomes 0 and is refused. An entry is removed by deleting it,
    // not by setting it to zero.
    if (n <= 0) {
        showMessage(QStringLiteral("数量必须大于0！"));
        return;
    }
    db::Dataset& q = F_DataModule->Q_Tm;
    // The id is taken from the current row at saving time, so Q_Tm must still stand on the row
    // shown since activation, and the requery has to come afterwards.
    accountDb().exec("update jxc_tm set tm_sl=:n where id=:i", db::Params{{{"n", n}, {"i", q.fieldByName("id").asInteger()}}, {}});
    q.requery();
    accept();
}
