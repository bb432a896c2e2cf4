/*
 * Brings goods from an Excel sheet into the goods table through a wizard of four pages: start,
 * class, column mapping, and choice of rows and warehouse. readTitles() loads the sheet and its
 * mapping, setcxGrid4Value() lists the named rows in jxc_importdata, and btnImportClick() stores
 * the ticked ones in one transaction. Both grids mirror their tables by position, so grid row r is
 * record r + 1 in id order, and stagedSheetRow[i] is the sheet row behind staged record i.
 * Choosing the class again or reading another file clears the staged flag, and the import does
 * nothing until the rows are listed anew.
 */
#include "masterdata/spxxgl_import.h"

#include "core/numberinput.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "platform/db/sqlnumber.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/masterledger.h"
#include "core/rounding.h"
#include "core/schema.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "coreui/gridtools.h"
#include "coreui/sheetimport.h"
#include "coreui/statframe.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodsstore.h"
#include "masterdata/spxxgl.h"
#include "platform/os/programfolder.h"
#include "platform/ui/forms.h"
#include "platform/ui/progress.h"
#include "platform/ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <algorithm>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Drives the formula check, the column lookup and the length check of the import. A field that is
// read there has to be listed here: btnImportClick() tests col.value(f) >= 0 without a default,
// and for an unlisted field that would give 0, the first column.
const QStringList kGoodsFields = {"g_sn",  "g_name", "dw_name", "gg_name", "color_name", "g_jj",  "g_sj",
                                  "g_sj1", "g_sj2",  "g_sj3",   "g_sj4",   "g_sj5",      "g_pjjj", "g_hyj",
                                  "g_zdkc", "g_kc",  "g_sptm",  "hj_name", "g_sccs",     "g_bz"};

// The fields read as numbers; the others (codes, names, barcodes, notes)
// take the text the sheet shows.
const QSet<QString> kNumberFields = {"g_jj",  "g_sj",  "g_sj1", "g_sj2", "g_sj3", "g_sj4",
                                     "g_sj5", "g_pjjj", "g_hyj", "g_zdkc", "g_kc"};

// Text is trimmed, so a name made of blanks counts as empty, both when the rows are listed and
// when they are imported.
QString cellText(const office::Sheet& sheet, int row, int column, const QString& field)
{
    return kNumberFields.contains(field) ? sheet.numberText(row, column) : sheet.text(row, column).trimmed();
}

// The goods list's captions that differ from the catalogue's, so that its
// export reads back.
const QHash<QString, QString> kListCaptions = {{QStringLiteral("产品规格"), QStringLiteral("gg_name")},
                                               {QStringLiteral("当前库存"), QStringLiteral("g_kc")},
                                               {QStringLiteral("产品产地"), QStringLiteral("g_sccs")}};

// The catalogue goes first and the list's captions fill its gaps: 当前库存 becomes g_kc when the
// catalogue has no such title. A title neither of them knows gives an empty string.
QString goodsFieldOf(const QString& title)
{
    const QString f = getImportFieldId(title, "jxc_goods");
    return f.isEmpty() ? kListCaptions.value(title) : f;
}

// The catalogue's titles in the template's order, each with the list's
// caption of the same field; *keys: those of the code and the name.
QVector<QStringList> goodsTitles(gridexport::RowKeys* keys)
{
    QVector<QStringList> out;
    for (const auto& r :
         accountDb().query("select i_fieldname,i_fieldid from jxc_import where i_tablename='jxc_goods' order by id").rows) {
        // The keys are positions in the returned list, taken before the row is appended: if g_sn
        // is the third catalogue row, out holds two entries here and the key is 2. A field the
        // catalogue lacks leaves its key as the caller set it.
        if (r[1].toString() == QLatin1String("g_sn"))
            keys->code = int(out.size());
        if (r[1].toString() == QLatin1String("g_name"))
            keys->name = int(out.size());
        out << QStringList{r[0].toString()};
        // The captions are keyed by title, so the field is looked for among the values, and the
        // loop runs to the end because several captions may stand for one field.
        for (auto it = kListCaptions.cbegin(); it != kListCaptions.cend(); ++it)
            if (it.value() == r[1].toString())
                out.last() << it.key();
    }
    return out;
}

// The stretch goes in first and pushes the buttons to the right edge. The layout has no parent
// until the caller passes it to addLayout(), which takes it over.
QHBoxLayout* row(std::initializer_list<QPushButton*> bs)
{
    auto* h = new QHBoxLayout;
    h->addStretch();
    for (auto* b : bs)
        h->addWidget(b);
    return h;
}

}  // namespace

// Builds the four pages in the order the setCurrentIndex() calls count on: 0 start, 1 class, 2
// mapping, 3 rows. The widgets are made without a parent; the layouts and the stack adopt them, so
// they are destroyed with the dialog.
TF_Spxxgl_Import::TF_Spxxgl_Import(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("导入商品信息"));
    resize(760, 520);
    pages = new QStackedWidget;
    // Makes a new label per call, as a widget can sit on one page at a time.
    auto note = [] { return new QLabel(QStringLiteral("预设进价 是该商品的成本价")); };

    auto* p0 = new QWidget;
    auto* v0 = new QVBoxLayout(p0);
    auto* g0 = new QGroupBox(QStringLiteral("商品信息导入功能使用说明"));
    auto* gv = new QVBoxLayout(g0);
    gv->addWidget(new QLabel(QStringLiteral("1. 选择导入类别：每次只能导入一个类别的商品；\n2. 打开Excel文件，选择要导入的字段；\n"
                                            "3. 选择要导入的商品资料和导入仓库，点击“导入”。")));
    urlExcel = new QLabel(QStringLiteral("<a href='#' style='color:blue'>软件提供的Excel模板</a>"));
    gv->addWidget(urlExcel);
    v0->addWidget(g0, 1);
    v0->addWidget(note());
    btnStart = new QPushButton(QStringLiteral("准备开始"));
    btnExit = new QPushButton(QStringLiteral("取消"));
    v0->addLayout(row({btnStart, btnExit}));

    auto* p1 = new QWidget;
    auto* v1 = new QVBoxLayout(p1);
    v1->addWidget(new QLabel(QStringLiteral("<b>第一步：选择导入类别</b>")));
    DBTreeView = new GoodsClassTree;
    // The tree works on the data module's own dataset, the same one btnStartClick() opens and
    // selectNode() reads the chosen class from.
    DBTreeView->setDataset(&F_DataModule->Q_GoodsClass);
    v1->addWidget(DBTreeView, 1);
    lClass = new QLabel;
    auto* lc = new QHBoxLayout;
    lc->addWidget(new QLabel(QStringLiteral("所选类别：")));
    lc->addWidget(lClass, 1);
    v1->addLayout(lc);
    v1->addWidget(new QLabel(QStringLiteral("说明：每次只能导入一个类别的商品。")));
    v1->addWidget(note());
    btnPriv2 = new QPushButton(QStringLiteral("上一步"));
    btnNext2 = new QPushButton(QStringLiteral("下一步"));
    btnExit2 = new QPushButton(QStringLiteral("取消"));
    v1->addLayout(row({btnPriv2, btnNext2, btnExit2}));

    auto* p2 = new QWidget;
    auto* v2 = new QVBoxLayout(p2);
    v2->addWidget(new QLabel(QStringLiteral("<b>第二步：请选择要导入的字段</b>")));
    gbFields = new QGroupBox(QStringLiteral("请选择要导入的字段"));
    auto* fv = new QVBoxLayout(gbFields);
    cxGrid = new QTableWidget(0, 3);
    cxGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Excel文件的字段"), QStringLiteral("数据库的字段")});
    cxGrid->horizontalHeader()->setStretchLastSection(true);
    cxGrid->setColumnWidth(0, 30);
    cxGrid->setColumnWidth(1, 220);
    fv->addWidget(cxGrid);
    v2->addWidget(gbFields, 1);
    chkAuto = new QCheckBox(QStringLiteral("自动编号"));
    v2->addWidget(chkAuto);
    v2->addWidget(note());
    btnOpen = new QPushButton(QStringLiteral("打开文件"));
    btnPrev3 = new QPushButton(QStringLiteral("上一步"));
    btnNext3 = new QPushButton(QStringLiteral("下一步"));
    btnExit3 = new QPushButton(QStringLiteral("取消"));
    v2->addLayout(row({btnOpen, btnPrev3, btnNext3, btnExit3}));

    auto* p3 = new QWidget;
    auto* v3 = new QVBoxLayout(p3);
    gbData = new QGroupBox(QStringLiteral("选择要导入的 商品资料"));
    auto* dv = new QVBoxLayout(gbData);
    cxGrid4 = new QTableWidget(0, 3);
    cxGrid4->setHorizontalHeaderLabels({QString(), QStringLiteral("商品编号"), QStringLiteral("导入状态")});
    cxGrid4->setColumnWidth(0, 30);
    cxGrid4->setColumnWidth(1, 320);
    dv->addWidget(cxGrid4);
    lTotalsLeftOut = totalsLeftOutLabel();
    dv->addWidget(lTotalsLeftOut);
    v3->addWidget(gbData, 1);
    auto* o3 = new QHBoxLayout;
    chkAll = new QCheckBox(QStringLiteral("全选"));
    chkName = new QCheckBox(QStringLiteral("商品名称不允许重复"));
    comCk = new QComboBox;
    o3->addWidget(chkAll);
    o3->addWidget(chkName);
    o3->addStretch();
    o3->addWidget(new QLabel(QStringLiteral("导入仓库：")));
    o3->addWidget(comCk);
    v3->addLayout(o3);
    v3->addWidget(note());
    btnPrev4 = new QPushButton(QStringLiteral("上一步"));
    btnImport = new QPushButton(QStringLiteral("导入"));
    btnExit4 = new QPushButton(QStringLiteral("取消"));
    v3->addLayout(row({btnPrev4, btnImport, btnExit4}));

    for (QWidget* p : {p0, p1, p2, p3})
        pages->addWidget(p);
    auto* v = new QVBoxLayout(this);
    v->addWidget(pages);
    // Set before the connections are made; chkAll is wired to clicked, which setChecked() doesn't
    // emit, so presetting it runs no SQL.
    chkAuto->setChecked(true);
    chkAll->setChecked(true);

    connect(urlExcel, &QLabel::linkActivated, this, &TF_Spxxgl_Import::urlExcelClick);
    connect(btnStart, &QPushButton::clicked, this, &TF_Spxxgl_Import::btnStartClick);
    connect(DBTreeView, &GoodsClassTree::nodeClicked, this, &TF_Spxxgl_Import::DBTreeViewClick);
    // a class chosen with the arrow keys is chosen as a clicked one is, and
    // Enter goes on to the next step
    connect(DBTreeView, &QTreeWidget::currentItemChanged, this, &TF_Spxxgl_Import::DBTreeViewClick);
    btnNext2->setDefault(true);
    connect(btnNext2, &QPushButton::clicked, this, &TF_Spxxgl_Import::btnNext2Click);
    connect(btnOpen, &QPushButton::clicked, this, &TF_Spxxgl_Import::btnOpenClick);
    connect(btnNext3, &QPushButton::clicked, this, &TF_Spxxgl_Import::btnNext3Click);
    connect(chkAll, &QCheckBox::clicked, this, &TF_Spxxgl_Import::chkAllClick);
    // itemChanged also fires for items set by code. fillStagingGrid() therefore blocks the grid's
    // signals: otherwise each check item it sets would end in setStagedSelected(), which moves and
    // requeries the very dataset being walked. Changes in the text columns are passed over.
    connect(cxGrid4, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (it->column() == 0)
            setStagedSelected(it->row(), it->checkState() == Qt::Checked);
    });
    connect(btnImport, &QPushButton::clicked, this, &TF_Spxxgl_Import::btnImportClick);
    connect(btnPriv2, &QPushButton::clicked, this, [this] { pages->setCurrentIndex(0); });
    connect(btnPrev3, &QPushButton::clicked, this, [this] { pages->setCurrentIndex(1); });
    connect(btnPrev4, &QPushButton::clicked, this, [this] { pages->setCurrentIndex(2); });
    for (QPushButton* b : {btnExit, btnExit2, btnExit3, btnExit4})
        connect(b, &QPushButton::clicked, this, &QDialog::reject);
}

// Closes the two working datasets but leaves their tables alone: jxc_importchk is emptied on the
// way to the mapping page, jxc_importdata when the rows are listed. The warehouses are filled in
// anew at each activation.
void TF_Spxxgl_Import::FormActivate()
{
    pages->setCurrentIndex(0);
    totalsLeftOut = false;
    lTotalsLeftOut->hide();
    F_DataModule->Q_Importchk.close();
    F_DataModule->Q_ImportData.close();
    fillOperatorWarehouses(comCk, false);
}

void TF_Spxxgl_Import::urlExcelClick()
{
    openImportTemplate(QStringLiteral("模板文件/商品信息模板.xlsx"));
}

// Opens the classes before the tree is rebuilt from them, then preselects the first class without
// children. Next is switched off ahead of the search, so it stays off when there is no such class.
void TF_Spxxgl_Import::btnStartClick()
{
    pages->setCurrentIndex(1);
    openQuery(F_DataModule->Q_GoodsClass, "select * from jxc_goodsclass order by gc_key");
    DBTreeView->rebuild();
    btnNext2->setEnabled(false);
    for (QTreeWidgetItemIterator it(DBTreeView); *it; ++it)
        if ((*it)->childCount() == 0) {
            DBTreeView->setCurrentItem(*it);
            // Called directly as well, because currentItemChanged stays silent when the item
            // already was the current one.
            selectNode();
            break;
        }
    // the button pressed is hidden with its page: the keys go to the classes
    DBTreeView->setFocus(Qt::OtherFocusReason);
}

// Goods go into a class without children, so a parent node turns Next off. gcCid and gcSn then
// keep the class chosen before, which can't be used while Next is off. The null test covers a tree
// that has no current item, as when it is being cleared.
void TF_Spxxgl_Import::DBTreeViewClick()
{
    QTreeWidgetItem* it = DBTreeView->currentItem();
    if (!it || it->childCount() > 0) {
        btnNext2->setEnabled(false);
        return;
    }
    selectNode();
}

void TF_Spxxgl_Import::selectNode()
{
    // Has to come before the reads below: the codes are taken from the dataset's current record,
    // not from the tree item.
    DBTreeView->syncDataset();
    db::Dataset& q = F_DataModule->Q_GoodsClass;
    gcCid = q.fieldByName("gc_cid").asString();
    gcSn = q.fieldByName("gc_sn").asString();
    lClass->setText(q.fieldByName("gc_name").asString());
    // gcSn is stored with each imported goods, so a class without one can't be taken further.
    btnNext2->setEnabled(!gcSn.isEmpty());
}

// Starts the mapping over: the table is emptied, the grid with it, and Next stays off until a file
// has been read. Going back from the row list doesn't pass through here, so the mapping survives
// that way but not a return to the class page followed by Next.
void TF_Spxxgl_Import::btnNext2Click()
{
    pages->setCurrentIndex(2);
    staged = false;
    accountDb().exec("delete from jxc_importchk");
    openQuery(F_DataModule->Q_Importchk, "select * from jxc_importchk order by id");
    fillMappingGrid();
    btnNext3->setEnabled(false);
}

void TF_Spxxgl_Import::btnOpenClick()
{
    const QString f = Ui::get().openFileName(QStringLiteral("打开文件"), QString(), "(*.xlsx)|*.xlsx|(*.xls)|*.xls");
    // An empty path means the dialog was cancelled; the sheet and mapping read earlier stay in
    // use.
    if (!f.isEmpty())
        readTitles(f);
}

bool TF_Spxxgl_Import::readTitles(const QString& path)
{
    // Read into a local first, so a workbook that is refused leaves the earlier sheet, its mapping
    // and the staged flag as they were, still fitting each other.
    office::Sheet s;
    gridexport::RowKeys keys;
    const QVector<QStringList> fields = goodsTitles(&keys);
    bool footer = false;
    if (!readWorkbook(path, fields, keys, &s, &footer))
        return false;
    sheet = std::move(s);
    totalsLeftOut = footer;
    lTotalsLeftOut->setVisible(footer);
    workbook = path;
    // The listed rows point into the sheet by row number, and that sheet has just been replaced.
    staged = false;
    const QStringList titles = sheet.titles();
    gbFields->setTitle(QStringLiteral("请选择要导入的字段（共") + QString::number(titles.size()) + QStringLiteral("个字段）"));
    stageColumnMapping(titles, goodsFieldOf);
    if (!F_DataModule->Q_Import.active())
        openQuery(F_DataModule->Q_Import, "select * from jxc_import where i_tablename='jxc_goods' order by id");
    // Opened again after the mapping was staged, since fillMappingGrid() shows what this dataset
    // holds and not the titles themselves.
    openQuery(F_DataModule->Q_Importchk, "select * from jxc_importchk order by id");
    fillMappingGrid();
    btnNext3->setEnabled(true);
    return true;
}

// Rebuilds the grid from the dataset, one row per record in id order; mapColumn() finds its record
// by that position. A closed dataset leaves the grid empty.
void TF_Spxxgl_Import::fillMappingGrid()
{
    db::Dataset& q = F_DataModule->Q_Importchk;
    const QSignalBlocker b(cxGrid);
    cxGrid->setRowCount(0);
    if (!q.active())
        return;
    const db::Result cat = accountDb().query("select i_fieldid,i_fieldname from jxc_import where i_tablename='jxc_goods' order by id");
    cxGrid->setRowCount(q.recordCount());
    q.first();
    for (int r = 0; !q.eof(); q.next(), ++r) {
        auto* chk = new QCheckBox;
        chk->setChecked(q.fieldByName("i_sele").asBoolean());
        cxGrid->setCellWidget(r, 0, chk);
        cxGrid->setItem(r, 1, new QTableWidgetItem(q.fieldByName("i_excelfield").asString()));
        auto* combo = new QComboBox;
        // The blank first entry carries an empty field id and stands for a column that isn't
        // imported.
        combo->addItem(QString(), QString());
        for (const auto& c : cat.rows)
            combo->addItem(c[1].toString(), c[0].toString());
        // findData() gives -1 for a field the catalogue doesn't know, and qMax turns that into 0,
        // the blank entry.
        combo->setCurrentIndex(qMax(0, combo->findData(q.fieldByName("i_fieldid").asString())));
        combo->setEnabled(chk->isChecked());
        cxGrid->setCellWidget(r, 2, combo);
        // Connected after the initial state is set, so filling the grid writes nothing back.
        // Unticking stores an empty field at once; ticking opens the combo and leaves the writing
        // to the choice made there.
        connect(chk, &QCheckBox::toggled, this, [this, r, combo](bool on) {
            combo->setEnabled(on);
            if (!on)
                mapColumn(r, QString());
            else
                combo->setFocus();
        });
        // activated comes from the user's choice alone, not from setCurrentIndex().
        connect(combo, &QComboBox::activated, this, [this, r, combo] { mapColumn(r, combo->currentData().toString()); });
    }
}

// Stores one row's choice by record id. Records count from 1, so grid row 0 is record 1, and the
// id is read after the move. An empty field id clears i_sele as well, which takes the column out
// of mappedColumn()'s search. The requery keeps the id order, so the other grid rows still match
// their records.
void TF_Spxxgl_Import::mapColumn(int r, const QString& fieldId)
{
    db::Dataset& q = F_DataModule->Q_Importchk;
    q.setRecNo(r + 1);
    accountDb().exec("update jxc_importchk set i_fieldid=:f,i_sele=:s where id=:i",
                     db::Params{{{"f", fieldId}, {"s", fieldId.isEmpty() ? 0 : -1}, {"i", q.fieldByName("id").asInteger()}}, {}});
    q.requery();
}

void TF_Spxxgl_Import::btnNext3Click()
{
    // Tested before the page changes, so after a refusal the user is still at the mapping and can
    // choose another column or file.
    if (!formulasComputed())
        return;
    pages->setCurrentIndex(3);
    setcxGrid4Value();
}

namespace {
// The sheet column mapped to a goods field, -1 when none.
int mappedColumn(const office::Sheet& sheet, const QString& field)
{
    // When two columns are mapped to one field the later one wins: with ids 3 and 7 both on g_sj,
    // the descending order puts 7 first and its column is used.
    const db::Result r = accountDb().query(
        "select i_excelfield from jxc_importchk where i_fieldid=:f and i_sele<>0 order by id desc",
        db::Params{{{"f", field}}, {}});
    if (r.rows.isEmpty())
        return -1;
    return sheet.titles().indexOf(r.rows.first().first().toString());
}
}  // namespace

// Collects the columns the import would read, with -1 for unmapped fields, and asks whether a
// formula there lacks its result. It shows the refusal itself, so callers just return on false.
bool TF_Spxxgl_Import::formulasComputed()
{
    QVector<int> read;
    for (const QString& f : kGoodsFields)
        read << mappedColumn(sheet, f);
    const QString refusal = uncomputedRefusal(sheet, read);
    if (!refusal.isEmpty())
        showMessage(refusal);
    return refusal.isEmpty();
}

void TF_Spxxgl_Import::setcxGrid4Value()
{
    // Emptying the list and filling it again belong together: a failure between them mustn't leave
    // half a list. One commit also spares thousands of single ones.
    db::Transaction t(accountDb());
    accountDb().exec("delete from jxc_importdata");
    stagedSheetRow.clear();
    const int nameCol = mappedColumn(sheet, "g_name");
    const int snCol = mappedColumn(sheet, "g_sn");
    // These numbers serve the list alone. The code is asked for once and counted up, so 1001 is
    // followed by 1002; btnImportClick() asks getNewGoodsCode() again for the rows it numbers.
    qint64 next = chkAuto->isChecked() ? getNewGoodsCode(gcCid).toLongLong() : 0;
    // Row 0 holds the titles, so the goods begin at 1.
    for (int r = 1; r < sheet.rowCount(); ++r) {
        const QString name = nameCol >= 0 ? cellText(sheet, r, nameCol, "g_name") : QString();
        QString number = chkAuto->isChecked() ? QString::number(next++)
                                              : (snCol >= 0 ? cellText(sheet, r, snCol, "g_sn") : QString());
        // Shown in place of an empty code. The import looks at the sheet's cell and not at this
        // text, and gives such a row a new code.
        if (number.isEmpty())
            number = "------";
        if (name.isEmpty())
            continue;
        // The shown text is "[1001]" and the name, cut to 64 characters. The cut does no harm to
        // the goods, as the import takes the name from the sheet again.
        accountDb().exec("insert into jxc_importdata (id_exceldata,id_sele,id_image) values (:d,:s,1)",
                         db::Params{{{"d", "[" + number + "]" + name.left(64)}, {"s", chkAll->isChecked() ? -1 : 0}}, {}});
        // Appended in step with the insert, so positions here match the records in id order. If
        // sheet row 3 has no name, the list is 1, 2, 4, and the third record leads to sheet row 4.
        stagedSheetRow.append(r);
    }
    t.commit();
    staged = true;
    gbData->setTitle(QStringLiteral("选择要导入的 商品资料（共") + QString::number(stagedSheetRow.size()) +
                     QStringLiteral("条记录）"));
    openQuery(F_DataModule->Q_ImportData, "select * from jxc_importdata order by id");
    fillStagingGrid();
    btnImport->setEnabled(chkAll->isChecked());
}

void TF_Spxxgl_Import::fillStagingGrid()
{
    db::Dataset& q = F_DataModule->Q_ImportData;
    // Check items, not check box widgets: thousands of rows fill at once.
    const QSignalBlocker quiet(cxGrid4);
    cxGrid4->setRowCount(0);
    if (!q.active())
        return;
    cxGrid4->setRowCount(q.recordCount());
    q.first();
    for (int r = 0; !q.eof(); q.next(), ++r) {
        auto* chk = new QTableWidgetItem;
        // Leaves out the editable flag, so the cell can be ticked but no text typed into it.
        chk->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        chk->setCheckState(q.fieldByName("id_sele").asBoolean() ? Qt::Checked : Qt::Unchecked);
        cxGrid4->setItem(r, 0, chk);
        // a long goods name shows its start, whole on hover
        auto* goods = new QTableWidgetItem(q.fieldByName("id_exceldata").asString());
        goods->setToolTip(goods->text());
        cxGrid4->setItem(r, 1, goods);
        auto* st = new QTableWidgetItem(q.fieldByName("id_status").asString());
        // The image number is the row's state: 1 when listed, 2 once imported, 3 when refused.
        // State 1 keeps the default colour.
        const int img = int(q.fieldByName("id_image").asInteger());
        if (img == 2)
            st->setForeground(QColor(0, 128, 0));
        else if (img == 3)
            st->setForeground(QColor(200, 0, 0));
        cxGrid4->setItem(r, 2, st);
    }
    // a verdict is read whole: its column takes the longest one, beside
    // the goods at the room their texts need, and the window widens to show
    // both once the page is laid out; past the screen the list scrolls
    QHeaderView* h = cxGrid4->horizontalHeader();
    cxGrid4->resizeColumnToContents(1);
    // Keeps the goods column between 120 and 320 pixels: a name needing 500 gets 320, a short one
    // needing 80 gets 120.
    h->resizeSection(1, std::clamp(h->sectionSize(1), 120, 320));
    cxGrid4->resizeColumnToContents(2);
    // Runs once control is back in the event loop, when the page has its real size. Passing this
    // as context drops the call if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] { showVerdictsWhole(); });
}

void TF_Spxxgl_Import::showVerdictsWhole()
{
    QHeaderView* h = cxGrid4->horizontalHeader();
    const int room = widenToColumns(cxGrid4, h->length());
    // The verdict column takes the width the other two leave, but doesn't shrink below its
    // contents. With a room of 700 and columns of 30 and 320, a verdict needing 200 gets 350,
    // while one needing 400 keeps 400 and the grid scrolls.
    h->resizeSection(2, std::max(h->sectionSize(2), room - h->sectionSize(0) - h->sectionSize(1)));
}

// Writes the tick through to the table, found by position as in mapColumn(). The import reads the
// choice from there and not from the grid.
void TF_Spxxgl_Import::setStagedSelected(int r, bool on)
{
    db::Dataset& q = F_DataModule->Q_ImportData;
    q.setRecNo(r + 1);
    accountDb().exec("update jxc_importdata set id_sele=:s where id=:i",
                     db::Params{{{"s", on ? -1 : 0}, {"i", q.fieldByName("id").asInteger()}}, {}});
    q.requery();
}

// Sets the whole table in one statement and then refills the grid, whose check marks are copies.
// Ticked is 1 here and -1 elsewhere; the readers go through asBoolean().
void TF_Spxxgl_Import::chkAllClick()
{
    accountDb().exec(QStringLiteral("update jxc_importdata set id_sele=") + (chkAll->isChecked() ? "1" : "0"));
    btnImport->setEnabled(chkAll->isChecked());
    openQuery(F_DataModule->Q_ImportData, "select * from jxc_importdata order by id");
    fillStagingGrid();
}

// Stores the ticked rows as goods. A row that fails a check gets a verdict and the loop goes on
// with the next, while a database error undoes the whole run, the verdicts included.
void TF_Spxxgl_Import::btnImportClick()
{
    // a sheet refused on its way here (a formula without its result) was
    // told then and lists nothing to import
    if (!staged)
        return;
    // Looked up once for the run, as each lookup is a query. All listed fields get an entry, -1
    // for those without a column.
    QHash<QString, int> col;
    for (const QString& f : kGoodsFields)
        col.insert(f, mappedColumn(sheet, f));
    // Given to each imported goods; empty when no record carries the default flag.
    const QString ghs = goodsstore::scalar("select ghs_sn from jxc_ghsxx where ghs_default<>0", {}).toString();
    // From here on staged is the dataset and hides the flag of the same name tested above.
    db::Dataset& staged = F_DataModule->Q_ImportData;
    openQuery(staged, "select * from jxc_importdata order by id");
    if (staged.isEmpty()) {
        showMessage(QStringLiteral("模板中没有数据，不能进行导入操作！"));
        return;
    }
    if (!formulasComputed())
        return;
    const QString w = comCk->currentIndex() >= 0 ? getComboKey(comCk, comCk->currentIndex()) : QString();
    const QString wn = comCk->currentText();
    const QString handler = getDefaultEmployeeName();
    int rows = 0, cancelled = 0, imported = 0;

    struct Outcome {
        qint64 id;
        int status;
        QString text;
    };
    QVector<Outcome> outcomes;
    // Ids and ticks are copied out first, so the loop doesn't depend on the dataset's cursor. Read
    // in id order, they line up with stagedSheetRow.
    QVector<qint64> ids;
    QVector<bool> sele;
    for (staged.first(); !staged.eof(); staged.next()) {
        ids.append(staged.fieldByName("id").asInteger());
        sele.append(staged.fieldByName("id_sele").asBoolean());
    }
    // One transaction for the whole sheet: thousands of goods go in at
    // once, and a failure half-way leaves none of them.
    // two steps after the rows: their verdicts, and the commit
    WorkProgress progress(QStringLiteral("正在导入商品，请稍候..."), int(ids.size()) + 2, WorkProgress::Cancel::None);
    QString failure;
    try {
        db::Transaction all(accountDb());
        for (int i = 0; i < ids.size() && i < stagedSheetRow.size(); ++i) {
            progress.step(i);
            const int r = stagedSheetRow[i];
            // An unmapped field and an empty cell both give an empty string; where the difference
            // matters, the code asks col instead.
            auto cell = [&](const char* f) {
                const int c = col.value(f, -1);
                return c >= 0 ? cellText(sheet, r, c, QString::fromLatin1(f)) : QString();
            };
            const QString name = cell("g_name");
            if (name.isEmpty())
                continue;
            ++rows;
            // An unticked row is counted but gets no outcome, so its status in the list stays as
            // it was.
            if (!sele[i]) {
                ++cancelled;
                continue;
            }
            // Just records the verdict; the caller has to continue afterwards, or the row would
            // still be stored.
            auto fail = [&](const QString& text) { outcomes.append({ids[i], 3, text}); };
            // Settled row by row, when the goods of the rows before are already inserted on the
            // same connection. An empty code cell is numbered even when automatic numbering is
            // off.
            QString code;
            if (chkAuto->isChecked() || cell("g_sn").isEmpty())
                code = getNewGoodsCode(gcCid);
            else
                code = cell("g_sn");
            // Also catches a code that occurs twice in the sheet, since the first of the two rows
            // is in the table by now.
            if (goodsstore::codeExists(code)) {
                fail(QStringLiteral("导入失败,商品编号已经存在!"));
                continue;
            }
            if (chkName->isChecked() && goodsstore::nameExists(name)) {
                fail(QStringLiteral("导入失败,商品名称已经存在!"));
                continue;
            }
            // Numbers are compared as numbers: "0.00" is zero. Prices and stock
            // are never negative; the first refusal names its cell.
            QString numberRefusal;
            // An empty cell is 0 and no error. A bad number gives 0 too, so the reading can go on;
            // the row is turned away at the test of numberRefusal, which must stay ahead of the
            // insert.
            auto number = [&](const char* f) {
                const QString t = cell(f);
                if (t.isEmpty())
                    return 0.0;
                QString why;
                const std::optional<double> v = numberinput::read(t, numberinput::Sign::NotNegative, &why);
                // The first refusal is kept and later ones dropped. The cell is named by its row
                // in the file, or by r + 1 when sourceRows has no entry, because files count rows
                // from 1: r = 4 is row 5.
                if (!v && numberRefusal.isEmpty())
                    numberRefusal = numberinput::cellRefusal(sheet.sourceRows.value(r, r + 1), sheet.titles().value(col.value(f)), why);
                return v.value_or(0.0);
            };
            double p = number("g_pjjj"), tt = number("g_hyj"), k = number("g_kc");
            double j = 0;
            // The two prices fill in for each other when the g_jj column is mapped: 5 and nothing
            // gives 5 for both, nothing and 6 gives 6 for both. Without that column g_jj is stored
            // as 0, even if g_pjjj has a value.
            if (col.value("g_jj") >= 0) {
                j = number("g_jj");
                if (p == 0)
                    p = j;
                if (j == 0)
                    j = p;
            }
            goodsstore::NewGoods g;
            g.sj = number("g_sj");
            g.sj1 = number("g_sj1");
            g.sj2 = number("g_sj2");
            g.sj3 = number("g_sj3");
            g.sj4 = number("g_sj4");
            g.sj5 = number("g_sj5");
            g.zdkc = number("g_zdkc");
            if (!numberRefusal.isEmpty()) {
                fail(QStringLiteral("导入失败,") + numberRefusal);
                continue;
            }
            // a text is kept whole or the row refused, never cut
            QString tooLong;
            // The sheet's code is measured just when it is the one being stored; with a generated
            // code its length doesn't matter. Number fields and unmapped ones are passed over.
            for (const QString& f : kGoodsFields)
                if (tooLong.isEmpty() && !kNumberFields.contains(f) && col.value(f) >= 0
                    && (f != QLatin1String("g_sn") || code == cell("g_sn")))
                    tooLong = tooLongText(sheet.titles().value(col.value(f)), cell(f.toLatin1().constData()),
                                          textColumnLength(QStringLiteral("jxc_goods"), f));
            if (!tooLong.isEmpty()) {
                fail(QStringLiteral("导入失败,") + tooLong);
                continue;
            }
            // An amount in the sheet outranks the price: quantity 10 and amount 25 give 2.5, even
            // if the price cell says 3. The price in j was settled above and doesn't follow. The
            // test of k also keeps a zero quantity from being divided by.
            if (tt != 0 && k != 0)
                p = roundTo(tt / k, amountDecimals);
            // The other way round, quantity 10 and price 3 without an amount give 30.
            if (p != 0 && k != 0 && tt == 0)
                tt = k * p;
            g.sn = code;
            g.name = name;
            // Derived from the name, so it may be cut to 32 characters, whereas texts taken from
            // the sheet are refused when too long.
            g.jm = makeShortCode(name).left(32);
            g.jj = j;
            g.pjjj = p;
            g.kc = k;
            g.hyj = tt;
            g.sccs = cell("g_sccs");
            g.bz = cell("g_bz");
            g.sptm = cell("g_sptm");
            g.dwName = g.dwName2 = cell("dw_name");
            g.ggName = cell("gg_name");
            g.colorName = cell("color_name");
            // The default name stands in for an unmapped column. A mapped column with an empty
            // cell stays empty.
            g.hjName = col.value("hj_name") >= 0 ? cell("hj_name") : QStringLiteral("默认货架");
            g.ghsSn = ghs;
            g.gcCid = gcCid.toLongLong();
            g.gcSn = gcSn;
            // insertGoods() answers with the reason for a refusal; an empty string means the goods
            // are stored.
            if (const QString why = goodsstore::insertGoods(g); !why.isEmpty()) {
                fail(QStringLiteral("导入失败,") + why);
                continue;
            }
            {
                // Adds a name to its lookup table unless it is empty or already there. It runs
                // after the insert, so refused goods leave no new entries behind. Table and column
                // names are joined into the SQL and must stay constants like those below; the
                // sheet's text is bound as a parameter. extraCols and extraVals have to agree in
                // number.
                auto ensure = [](const QString& text, const QString& table, const QString& codeCol, const QString& nameCol,
                                 const QString& extraCols, const QString& extraVals) {
                    if (text.isEmpty() || goodsstore::scalar("select " + nameCol + " from " + table + " where " + nameCol + "=:n",
                                                             {{"n", text}}).isValid())
                        return;
                    accountDb().exec("insert into " + table + " (" + codeCol + "," + nameCol + extraCols + ") values (:c,:n" +
                                         extraVals + ")",
                                     db::Params{{{"c", getNextCode(table, codeCol)}, {"n", text}}, {}});
                };
                ensure(g.dwName, "jxc_dw", "dw_sn", "dw_name", "", "");
                ensure(g.ggName, "jxc_ggxh", "gg_sn", "gg_name", "", "");
                ensure(g.colorName, "jxc_color", "color_sn", "color_name", "", "");
                ensure(g.hjName, "jxc_hjxx", "hj_sn", "hj_name", ",hj_wz,hj_flag", ",'默认位置','0'");
                // Comes after insertGoods(), as it is handed the code but neither quantity nor
                // amount. Being in the same transaction, goods and opening stock are kept or
                // undone together.
                writeOpeningStock(code, w, wn, handler);
            }
            outcomes.append({ids[i], 2, QStringLiteral("导入成功")});
            ++imported;
        }
        // the verdicts: one statement for the rows of each
        progress.step(int(ids.size()));
        // Grouped by status and text: 500 imported rows and 3 with a code already in use need two
        // updates instead of 503. The ids are integers read from the table, so they can be joined
        // into the statement.
        QMap<std::pair<int, QString>, QStringList> byVerdict;
        for (const Outcome& o : outcomes)
            byVerdict[{o.status, o.text}] << QString::number(o.id);
        for (auto it = byVerdict.cbegin(); it != byVerdict.cend(); ++it)
            accountDb().exec("update jxc_importdata set id_image=:s,id_status=:t where id in (" + it.value().join(',') + ")",
                             db::Params{{{"s", it.key().first}, {"t", it.key().second}}, {}});
        progress.step(int(ids.size()) + 1);
        // Inside the try, so a commit that fails is reported like any other database error.
        all.commit();
    } catch (const db::DbError& e) {
        // The transaction object is gone by the time this runs, so its work is already undone. The
        // text is kept and shown after the progress window has closed.
        failure = e.message();
    }
    progress.close();
    if (!failure.isEmpty()) {
        showMessage(QStringLiteral("导入失败，没有导入任何商品：\r\n") + failure);
        // Shows the list as it stood before the run. The rows remain staged, so the import can be
        // tried again.
        openQuery(staged, "select * from jxc_importdata order by id");
        fillStagingGrid();
        return;
    }
    openQuery(staged, "select * from jxc_importdata order by id");
    fillStagingGrid();
    // widened before the result, which is placed over the middle of the window
    showVerdictsWhole();
    // Refused is what remains of the named rows: of 10 rows with 2 unticked and 7 imported, 1 was
    // refused.
    showMessage(importSummary({.read = rows,
                               .refused = rows - cancelled - imported,
                               .cancelled = cancelled,
                               .totalsLeftOut = totalsLeftOut}));
    // Asked first, so the goods list is refreshed if it is there and not created just for that.
    if (Forms::exists<TF_Spxxgl>())
        Forms::get<TF_Spxxgl>()->reopenGoods();
}
