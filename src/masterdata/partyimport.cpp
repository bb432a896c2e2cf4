/*
 * Imports customers or suppliers from an Excel workbook in two pages. readFile keeps the sheet in
 * memory and stages one mapping row per column in jxc_importchk, which the first page lets the
 * user correct; btnNextClick then stages the named rows in jxc_importdata for ticking on the
 * second page. btnImportClick goes through the sheet again, pairs its rows with the staged ones by
 * order alone and passes each ticked one to importRow. The two passes must therefore skip the same
 * rows and use the same name column.
 */
#include "masterdata/partyimport.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/lookups.h"
#include "core/numberinput.h"
#include "core/masterledger.h"
#include "core/textutil.h"
#include "coreui/gridtools.h"
#include "coreui/sheetimport.h"
#include "masterdata/listframe.h"
#include "masterdata/partyrules.h"
#include "platform/os/programfolder.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/progress.h"
#include "platform/ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Trims first and cuts afterwards, so leading spaces do not use up the n characters.
QString cell(const QString& text, int n) { return text.trimmed().left(n); }

}  // namespace

PartyImport::PartyImport(const PartyKind& kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    const bool kh = kind.customer();
    setWindowTitle(kh ? QStringLiteral("导入客户数据") : QStringLiteral("导入供货商信息"));
    resize(640, 480);
    auto* v = new QVBoxLayout(this);
    pages = new QStackedWidget(this);
    v->addWidget(pages);

    auto* p1 = new QWidget(pages);
    auto* v1 = new QVBoxLayout(p1);
    gbFields = new QGroupBox(QStringLiteral("请选择要导入的字段"), p1);
    auto* g1 = new QVBoxLayout(gbFields);
    g1->addWidget(new QLabel(QStringLiteral("Excel表格的第一行为标题信息，即导入数据的项目名称"), gbFields));
    lTemplate = new QLabel(QStringLiteral("<a href=\"#\">软件提供的Excel模板</a>"), gbFields);
    g1->addWidget(lTemplate);
    cxGrid3 = new DataGrid(gbFields);
    GridColumn tick{QStringLiteral("选择"), QStringLiteral("i_sele"), 40};
    tick.display = GridColumn::Display::Check;
    cxGrid3->addColumn(tick);
    cxGrid3->addColumn(QStringLiteral("Excel文件的字段"), QStringLiteral("i_excelfield"), 160);
    cxGrid3->addColumn(QStringLiteral("数据库的字段"), QStringLiteral("i_fieldname"), 160);
    cxGrid3->setAutoWidth(true);
    cxGrid3->setDataset(&F_DataModule->Q_Importchk);
    g1->addWidget(cxGrid3, 1);
    auto* edit = new QHBoxLayout;
    cbFieldSele = new QCheckBox(QStringLiteral("导入此字段"), gbFields);
    comField = new QComboBox(gbFields);
    edit->addWidget(cbFieldSele);
    edit->addWidget(new QLabel(QStringLiteral("数据库的字段："), gbFields));
    edit->addWidget(comField, 1);
    g1->addLayout(edit);
    v1->addWidget(gbFields, 1);
    // buttonBar gets the addresses of the button members, which the connects further down use, so
    // both bars must be built before them.
    listframe::buttonBar(v1, p1, {{&btnOpen, "打开文件"}, {&btnNext, "下一步"}, {&btnCancel1, "取消"}}, true);
    pages->addWidget(p1);

    auto* p2 = new QWidget(pages);
    auto* v2 = new QVBoxLayout(p2);
    gbRows = new QGroupBox(kh ? QStringLiteral("选择要导入的客户") : QStringLiteral("选择要导入的 供货商"), p2);
    auto* g2 = new QVBoxLayout(gbRows);
    g2->addWidget(new QLabel(kh ? QStringLiteral("说明：不能导入重复的客户名称") : QStringLiteral("说明：不能导入重复的供货商名称"),
                             gbRows));
    cxGrid4 = new DataGrid(gbRows);
    GridColumn tick4{QStringLiteral("选择"), QStringLiteral("id_sele"), 40};
    tick4.display = GridColumn::Display::Check;
    cxGrid4->addColumn(tick4);
    // "mark" is no column of jxc_importdata; the select in openStaged computes it.
    cxGrid4->addColumn(QStringLiteral("状态"), QStringLiteral("mark"), 40);
    cxGrid4->addColumn(kind.noun + QStringLiteral("名称"), QStringLiteral("id_exceldata"), 200);
    cxGrid4->addColumn(QStringLiteral("导入状态"), QStringLiteral("id_status"), 200);
    cxGrid4->setColumnFitsText(QStringLiteral("id_status"));
    cxGrid4->setAutoWidth(true);
    cxGrid4->setDataset(&F_DataModule->Q_ImportData);
    g2->addWidget(cxGrid4, 1);
    lTotalsLeftOut = totalsLeftOutLabel(gbRows);
    g2->addWidget(lTotalsLeftOut);
    cbAll = new QCheckBox(QStringLiteral("全选"), gbRows);
    cbAll->setChecked(true);
    g2->addWidget(cbAll);
    v2->addWidget(gbRows, 1);
    listframe::buttonBar(v2, p2, {{&btnPrior, "上一步"}, {&btnImport, "导入"}, {&btnCancel2, "取消"}}, true);
    pages->addWidget(p2);

    connect(btnOpen, &QPushButton::clicked, this, [this] { btnOpenClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    // Going back only turns the page. The mapping stays as it was, and the next btnNextClick
    // stages the rows anew.
    connect(btnPrior, &QPushButton::clicked, this, [this] { pages->setCurrentIndex(0); });
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnCancel1, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnCancel2, &QPushButton::clicked, this, [this] { reject(); });
    connect(cbAll, &QCheckBox::clicked, this, [this] { cbAllClick(); });
    connect(lTemplate, &QLabel::linkActivated, this, [this] { templateClick(); });
    // The data module's dataset is not owned by this dialog; naming this as the context ends the
    // connection when the dialog is destroyed.
    connect(&F_DataModule->Q_Importchk, &db::Dataset::changed, this, [this] { showCurrentMapping(); });
    // activated, like clicked on the check box below, fires for the user's own action and not for
    // setCurrentIndex or setChecked. showCurrentMapping can therefore set both editors without
    // writing the row back.
    connect(comField, &QComboBox::activated, this, [this] { setCurrentField(comField->currentData().toString()); });
    connect(cbFieldSele, &QCheckBox::clicked, this, [this](bool on) { setCurrentTicked(on); });
    connect(this, &QDialog::finished, this, [this] { FormClose(); });
}

// Drops the mapping of an earlier import and keeps the Next button disabled until readFile has
// succeeded, since the second page needs a sheet in memory.
void PartyImport::FormActivate()
{
    pages->setCurrentIndex(0);
    btnNext->setEnabled(false);
    totalsLeftOut = false;
    lTotalsLeftOut->hide();
    execSql(QStringLiteral("delete from jxc_importchk"));
    F_DataModule->Q_Importchk.close();
    F_DataModule->Q_ImportData.close();
    gbFields->setTitle(QStringLiteral("请选择要导入的字段"));
}

// Closes the queries only. The staged rows stay in their tables until FormActivate clears the
// mapping and btnNextClick the data.
void PartyImport::FormClose()
{
    F_DataModule->Q_Import.close();
    F_DataModule->Q_Importchk.close();
    F_DataModule->Q_ImportData.close();
}

void PartyImport::templateClick()
{
    openImportTemplate(m_kind.customer() ? QStringLiteral("模板文件/客户模板.xlsx") : QStringLiteral("模板文件/供货商模板.xlsx"));
}

void PartyImport::btnOpenClick()
{
    const QString path = Ui::get().openFileName(QStringLiteral("打开"), QString(),
                                                QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls"));
    if (path.isEmpty())
        return;
    readFile(path);
}

// Reads the workbook and prepares the first page. On failure it returns false before a member is
// touched, so a file opened earlier remains usable with its mapping.
bool PartyImport::readFile(const QString& path)
{
    QVector<QStringList> expected;
    gridexport::RowKeys keys;   // a party's code is the book's own: the name alone names a row
    for (const auto& r : accountDb()
                             .query(QStringLiteral("select i_fieldname,i_fieldid from jxc_import where i_tablename=:t order by id"),
                                    db::Params::of({{"t", m_kind.table}}))
                             .rows) {
        // keys.name is the position of the name field in expected, so it is taken before the field
        // is appended: if the name comes second in the catalogue, expected holds one entry at this
        // point and the key is 1.
        if (r[1].toString() == m_kind.col("name"))
            keys.name = int(expected.size());
        expected << QStringList{r[0].toString()};
    }
    office::Sheet s;
    bool footer = false;
    if (!readWorkbook(path, expected, keys, &s, &footer))
        return false;
    fileName = path;
    sheet = std::move(s);
    totalsLeftOut = footer;
    lTotalsLeftOut->setVisible(footer);
    const QStringList titles = sheet.titles();
    gbFields->setTitle(QStringLiteral("请选择要导入的字段（共%1个字段）").arg(titles.size()));
    stageColumnMapping(titles, [this](const QString& title) { return getImportFieldId(title, m_kind.table); });
    db::Dataset& cat = F_DataModule->Q_Import;
    setQuerySql(cat, QStringLiteral("select * from jxc_import where i_tablename=:t order by id"));
    cat.params().named = {{QStringLiteral("t"), m_kind.table}};
    cat.open();
    // The combo is filled before openMapping, because showCurrentMapping looks up each row's field
    // among its items. The first item is blank with an empty id; choosing it unticks the column
    // through setCurrentField.
    comField->clear();
    comField->addItem(QString(), QString());
    for (cat.first(); !cat.eof(); cat.next())
        comField->addItem(cat.fieldByName(QStringLiteral("i_fieldname")).asString(),
                          cat.fieldByName(QStringLiteral("i_fieldid")).asString());
    openMapping();
    btnNext->setEnabled(true);
    return true;
}

void PartyImport::openMapping()
{
    // each column's field by its caption, as the goods import names them
    db::Dataset& m = F_DataModule->Q_Importchk;
    // The outer join keeps sheet columns that have no field yet. The table name is tested in the
    // join and not in a where clause, which would drop exactly those columns.
    setQuerySql(m, QStringLiteral("select a.*,b.i_fieldname from jxc_importchk a left outer join jxc_import b on "
                                  "b.i_fieldid=a.i_fieldid and b.i_tablename=:t order by a.id"));
    m.params().named = {{QStringLiteral("t"), m_kind.table}};
    m.open();
}

void PartyImport::openStaged()
{
    // Ordered by id, the order in which btnNextClick inserted the rows, so the grid follows the
    // sheet.
    openQuery(F_DataModule->Q_ImportData,
              QStringLiteral("select a.*,%1 as mark from jxc_importdata a order by a.id").arg(importStateMark()));
}

void PartyImport::showCurrentMapping()
{
    db::Dataset& m = F_DataModule->Q_Importchk;
    if (!m.active() || m.isEmpty())
        return;
    cbFieldSele->setChecked(m.fieldByName(QStringLiteral("i_sele")).asBoolean());
    // findData gives -1 for a field not in the list; qMax turns that into 0, the blank item.
    comField->setCurrentIndex(qMax(0, comField->findData(m.fieldByName(QStringLiteral("i_fieldid")).asString())));
    comField->setEnabled(cbFieldSele->isChecked());
}

// Stores the chosen field for the current column and ticks it in the same step; the blank item,
// with its empty id, unticks it. The requery brings the stored values back to the grid.
void PartyImport::setCurrentField(const QString& fieldId)
{
    db::Dataset& m = F_DataModule->Q_Importchk;
    if (m.isEmpty())
        return;
    accountDb().exec(QStringLiteral("update jxc_importchk set i_fieldid=:f,i_sele=:s where id=:i"),
                     db::Params::of({{"f", fieldId}, {"s", fieldId.isEmpty() ? 0 : 1},
                            {"i", m.fieldByName(QStringLiteral("id")).asInteger()}}));
    m.requery();
}

void PartyImport::setCurrentTicked(bool ticked)
{
    db::Dataset& m = F_DataModule->Q_Importchk;
    if (m.isEmpty())
        return;
    // Unticking a row also clears its field, so an unticked column is never read.
    const QString field = ticked ? m.fieldByName(QStringLiteral("i_fieldid")).asString() : QString();
    accountDb().exec(QStringLiteral("update jxc_importchk set i_fieldid=:f,i_sele=:s where id=:i"),
                     db::Params::of({{"f", field}, {"s", ticked ? 1 : 0}, {"i", m.fieldByName(QStringLiteral("id")).asInteger()}}));
    m.requery();
}

// Stages one row for each sheet row that has a name and turns to the second page. Earlier staged
// rows are deleted first, so returning to the first page and coming back does not double them.
void PartyImport::btnNextClick()
{
    execSql(QStringLiteral("delete from jxc_importdata"));
    // If several ticked columns are mapped to the name, the one with the highest id is taken: of
    // ids 3 and 7 it is 7. btnImportClick reaches the same column by letting later rows overwrite
    // earlier ones, and the two must agree. Without a name column the result is an empty text,
    // nothing is staged, and the page shows 0 records.
    const QString nameTitle = accountDb()
                                  .query(QStringLiteral("select i_excelfield from jxc_importchk where i_fieldid=:f "
                                                        "and i_sele<>0 order by id desc"),
                                         db::Params::of({{"f", m_kind.col("name")}}))
                                  .rows.value(0)
                                  .value(0)
                                  .toString();
    int count = 0;
    if (!nameTitle.isEmpty()) {
        const int nameCol = sheet.column(nameTitle);
        const int tick = cbAll->isChecked() ? 1 : 0;
        db::Transaction t(accountDb());
        // Row 0 holds the titles, so the data starts at 1.
        for (int r = 1; r < sheet.rowCount(); ++r) {
            // The cut to 128 characters affects only the staged name. The import reads the name
            // from the sheet again, so partyTooLong gets to judge its full length.
            const QString name = cell(sheet.text(r, nameCol), 128);
            if (name.isEmpty())
                continue;
            // id_image starts at 1; btnImportClick later sets 2 for an imported row and 3 for a
            // refused one.
            accountDb().exec(QStringLiteral("insert into jxc_importdata (id_exceldata,id_sele,id_image) values (:n,:s,1)"),
                             db::Params::of({{"n", name}, {"s", tick}}));
            ++count;
        }
        t.commit();
    }
    gbRows->setTitle(QStringLiteral("选择要导入的 %1资料（共%2条记录）").arg(m_kind.noun).arg(count));
    openStaged();
    btnImport->setEnabled(cbAll->isChecked());
    pages->setCurrentIndex(1);
    showRowsSoon();
}

// A timer of 0 runs showRows once control is back in the event loop, after the page change has
// been handled. With this as context it does not fire on a destroyed dialog.
void PartyImport::showRowsSoon()
{
    QTimer::singleShot(0, this, [this] { showRows(); });
}

// Fits the name column to its contents, from 200 to 320 wide: a hint of 150 gives 200 and one of
// 400 gives 320. The widths of the visible columns are then added up for widenToColumns, so the
// name column has to be set first.
void PartyImport::showRows()
{
    QTableView* list = cxGrid4->view();
    const int name = cxGrid4->columnIndex(QStringLiteral("id_exceldata"));
    // The cast is needed because QTableView redeclares sizeHintForColumn as protected, while it is
    // public in QAbstractItemView.
    cxGrid4->setColumnWidth(QStringLiteral("id_exceldata"),
                            std::clamp(static_cast<QAbstractItemView*>(list)->sizeHintForColumn(name), 200, 320));
    int columns = 0;
    for (int i = 0; i < cxGrid4->columnCount(); ++i)
        if (!list->isColumnHidden(i))
            columns += cxGrid4->column(i).width;
    widenToColumns(list, columns);
}

// Sets every staged row to the state of the box, overwriting single ticks, and allows the import
// only while the box is checked.
void PartyImport::cbAllClick()
{
    execSql(QStringLiteral("update jxc_importdata set id_sele=") + (cbAll->isChecked() ? QStringLiteral("1") : QStringLiteral("0")));
    F_DataModule->Q_ImportData.requery();
    btnImport->setEnabled(cbAll->isChecked());
}

// Works out which sheet column feeds each field, refuses what cannot be imported, then writes the
// parties and shows a summary. A row that importRow refuses gets its reason as status and the loop
// goes on; a database error ends the whole import.
void PartyImport::btnImportClick()
{
    // The sheet title of each party field: the last ticked mapping row wins.
    QHash<QString, QString> titles;
    // Only ticked rows are read, and in ascending id, so that a later column mapped to the same
    // field replaces the earlier one in titles.
    const db::Result map = accountDb().query(
        QStringLiteral("select i_fieldid,i_excelfield from jxc_importchk where i_sele<>0 order by id"));
    for (const auto& r : map.rows)
        if (!r[0].toString().isEmpty())
            titles.insert(r[0].toString(), r[1].toString());
    db::Dataset& staged = F_DataModule->Q_ImportData;
    if (!staged.active())
        openStaged();
    // This is also where an import ends when no column was mapped to the name, since btnNextClick
    // then staged nothing.
    if (staged.isEmpty()) {
        showMessage(QStringLiteral("模板中没有数据，不能进行导入操作！"));
        return;
    }
    const int nameCol = sheet.column(titles.value(m_kind.col("name")));
    // the opening balance is a number; the rest are texts as the sheet shows them
    const QString amountField = m_kind.col("lwje");
    QHash<QString, int> columns;
    for (auto it = titles.cbegin(); it != titles.cend(); ++it)
        columns.insert(it.key(), sheet.column(it.value()));
    // Checks only the columns that will be read, and before the transaction begins, so a refusal
    // leaves the tables as they were.
    if (const QString refusal = uncomputedRefusal(sheet, columns.values()); !refusal.isEmpty()) {
        showMessage(refusal);
        return;
    }
    int rows = 0, cancelled = 0, imported = 0;
    // the staged rows read once: walking the list's own rows made the list
    // follow each row, a quarter of the time of ten thousand rows
    const db::Result stagedRows = accountDb().query(QStringLiteral("select id,id_sele from jxc_importdata order by id"));
    // Index of the next staged row, separate from the sheet row r. With names in sheet rows 1 and
    // 3 and none in row 2, row 1 takes staged row 0 and row 3 takes staged row 1.
    int next = 0;
    // One transaction for the whole sheet: thousands of parties go in at
    // once, and a failure half-way leaves none of them.
    WorkProgress progress(QStringLiteral("正在导入%1，请稍候...").arg(m_kind.noun), sheet.dataRowCount(),
                          WorkProgress::Cancel::None);
    QString failure;
    try {
        db::Transaction all(accountDb());
        for (int r = 1; r < sheet.rowCount(); ++r) {
            progress.step(r - 1);
            ++rows;
            const QString name = nameCol < 0 ? QString() : sheet.text(r, nameCol).trimmed();
            // Only named rows were staged: a row without a name fails without
            // taking the staged row of the next named one.
            if (name.isEmpty() || next >= stagedRows.rows.size())
                continue;
            // next moves on before the tick is looked at: an unticked row must use up its staged
            // row too, or every following name would be paired with the wrong one.
            const QVector<QVariant>& row = stagedRows.rows[next++];
            const qint64 id = row[0].toLongLong();
            QString status;
            // A row counts as refused, icon 3, until importRow returns an empty text.
            int icon = 3;
            // A row the user left unticked is counted as cancelled and keeps the status and icon
            // it was staged with.
            if (row[1].toDouble() == 0) {
                ++cancelled;
                continue;
            }
            QHash<QString, QString> values;
            for (auto it = columns.cbegin(); it != columns.cend(); ++it)
                values.insert(it.key(), it.key() == amountField ? sheet.numberText(r, *it) : sheet.text(r, *it).trimmed());
            values.insert(m_kind.col("name"), name);
            // The row number is meant for messages. Where sourceRows has no entry, r + 1 stands
            // in, because r counts from 0 and spreadsheet rows from 1: r = 4 is row 5.
            status = importRow(values, sheet.sourceRows.value(r, r + 1), titles.value(amountField));
            if (status.isEmpty()) {
                status = QStringLiteral("导入成功");
                icon = 2;
                ++imported;
            }
            // The status is written inside the same transaction as the parties, so no row can be
            // left marked as imported when the import as a whole fails.
            accountDb().exec(QStringLiteral("update jxc_importdata set id_status=:s,id_image=:i where id=:id"),
                             db::Params::of({{"s", status}, {"i", icon}, {"id", id}}));
        }
        all.commit();
    } catch (const db::DbError& e) {
        // By now the transaction object has gone out of scope without its commit. Only the text is
        // kept, and the message waits until the progress window is closed and the list read again.
        failure = e.message();
    }
    progress.close();
    staged.requery();
    // widened before the result, which is placed over the middle of the window
    showRows();
    if (!failure.isEmpty()) {
        showMessage(QStringLiteral("导入失败，没有导入任何%1：\r\n").arg(m_kind.noun) + failure);
        return;
    }
    // Refused is what remains: of 10 rows read, 2 unticked and 7 imported leave 1. Sheet rows
    // without a name are counted as read and so end up among the refused.
    showMessage(importSummary({.read = rows,
                               .refused = rows - cancelled - imported,
                               .cancelled = cancelled,
                               .totalsLeftOut = totalsLeftOut}));
    // An open party list is read again to show the new parties; a closed one is left closed.
    db::Dataset& list = m_kind.customer() ? F_DataModule->Q_Khxx : F_DataModule->Q_Ghsxx;
    if (list.active())
        list.requery();
}

// Writes one party with its type, opening balance and region, and returns an empty text, or
// returns the reason for refusing it. All the refusals come before the transaction begins, so a
// refused row writes nothing.
QString PartyImport::importRow(const QHash<QString, QString>& v, int sheetRow, const QString& amountTitle)
{
    const bool kh = m_kind.customer();
    // cleaned as the add window cleans what is typed
    PartyInput in;
    in.name = v.value(m_kind.col("name"));
    in.contact = v.value(m_kind.col("lxr"));
    in.tele = v.value(m_kind.col("tele"));
    in.address = v.value(m_kind.col("address"));
    in.note = v.value(m_kind.col("note"));
    in.zone = v.value(QStringLiteral("z_name"));
    in.typeName = v.value(kh ? QStringLiteral("kt_name") : QStringLiteral("gt_name"));
    // Lengths are checked on the texts from the sheet, before cleanParty changes them.
    if (const QString why = partyTooLong(m_kind, in); !why.isEmpty())
        return QStringLiteral("导入失败,") + why;
    const PartyCleaned cleaned = cleanParty(m_kind, in);
    const QString name = cleaned.name;
    if (name.isEmpty())
        return kh ? QStringLiteral("导入失败,客户名称不能为空!") : QStringLiteral("导入失败,供货商名称不能为空!");
    db::Connection& c = accountDb();
    // The query runs on the connection that does the inserts, so it also finds parties added
    // earlier in this import: of two ticked rows with the same new name the second is refused.
    if (!c.query(QStringLiteral("select %1 from %2 where %1=:n").arg(m_kind.col("name"), m_kind.table),
                 db::Params::of({{"n", name}}))
             .rows.isEmpty())
        return kh ? QStringLiteral("导入失败,客户已经存在!") : QStringLiteral("导入失败,供货商已经存在!");
    // An empty cell counts as 0 and is not refused as unreadable.
    QString amountText = v.value(m_kind.col("lwje"));
    if (amountText.isEmpty())
        amountText = QStringLiteral("0");
    QString why;
    // Sign::Any admits negative amounts, for a balance owed the other way.
    const std::optional<double> read = numberinput::read(amountText, numberinput::Sign::Any, &why);
    if (!read)
        return QStringLiteral("导入失败,") + numberinput::cellRefusal(sheetRow, amountTitle, why);
    const double amount = *read;

    // The inserts below belong together: the party must not stay without its balance, or without
    // the type and region it names.
    db::Transaction t(c);
    const QString code = getNextCode(m_kind.table, m_kind.col("sn"));
    const QString typeName = cleaned.typeName;
    const QString zone = cleaned.zone;
    db::Params p = db::Params::of({{"sn", code}, {"name", name}, {"jm", cleaned.jm}, {"lxr", cleaned.contact},
                          {"tele", cleaned.tele}, {"address", cleaned.address}, {"note", cleaned.note},
                          {"zname", zone}, {"lwje", amount}});
    if (kh) {
        // A customer needs a type that exists. If the sheet names none, or one not in jxc_khtype,
        // the code stays 1000 and ktName stays empty, which makes the step below read the name of
        // type 1000 from the table.
        QString ktSn = QStringLiteral("1000");
        QString ktName;
        if (!typeName.isEmpty()) {
            const db::Result r = c.query(QStringLiteral("select kt_sn from jxc_khtype where kt_name=:n"), db::Params::of({{"n", typeName}}));
            if (!r.rows.isEmpty()) {
                ktSn = r.rows[0][0].toString();
                ktName = typeName;
            }
        }
        if (ktName.isEmpty())
            ktName = getScalar(QStringLiteral("select kt_name from jxc_khtype where kt_sn='1000'"));
        p.named.insert(QStringLiteral("gtname"), ktName);
        p.named.insert(QStringLiteral("ktsn"), ktSn);
        // The balance column is inserted as 0, here and for suppliers; the amount follows through
        // writeOpeningBalance once the party's row exists.
        c.exec(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_note,kt_name,"
                              "z_name,kh_default,kh_forbid,kh_lwje,kt_sn,kh_pl) values (:sn,:name,:jm,:lxr,:tele,:address,"
                              ":note,:gtname,:zname,0,0,0,:ktsn,0)"),
               p);
    } else {
        p.named.insert(QStringLiteral("gtname"), typeName);
        c.exec(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lxr,ghs_tele,ghs_address,ghs_note,"
                              "gt_name,z_name,ghs_default,ghs_forbid,ghs_lwje,ghs_pl) values (:sn,:name,:jm,:lxr,:tele,"
                              ":address,:note,:gtname,:zname,0,0,0,0)"),
               p);
        // A supplier's type is stored as the sheet gives it, and one not yet in jxc_ghstype is
        // added there. This differs from customers, whose unknown types fall back to 1000.
        if (!typeName.isEmpty()
            && c.query(QStringLiteral("select gt_name from jxc_ghstype where gt_name=:n"), db::Params::of({{"n", typeName}})).rows.isEmpty())
            c.exec(QStringLiteral("insert into jxc_ghstype (gt_sn,gt_name,gt_default) values (:s,:n,0)"),
                   db::Params::of({{"s", getNextCode(QStringLiteral("jxc_ghstype"), QStringLiteral("gt_sn"))}, {"n", typeName}}));
    }
    // The text is compared and not the number: an empty cell, turned into "0" above, and a cell
    // reading 0 both get no opening entry.
    if (amountText != QLatin1String("0"))
        writeOpeningBalance(m_kind, code, amount, getDefaultEmployeeSn(),
                            kh ? QStringLiteral("导入时应收款") : QStringLiteral("导入时应付款"));
    // A region not yet known is added with its own code and short code. Later rows naming the same
    // region find it, so it is added once.
    if (!zone.isEmpty()
        && c.query(QStringLiteral("select z_name from jxc_zone where z_name=:n"), db::Params::of({{"n", zone}})).rows.isEmpty())
        c.exec(QStringLiteral("insert into jxc_zone (z_sn,z_name,z_jm,z_default) values (:s,:n,:j,0)"),
               db::Params::of({{"s", getNextCode(QStringLiteral("jxc_zone"), QStringLiteral("z_sn"))}, {"n", zone},
                      {"j", makeShortCode(zone)}}));
    t.commit();
    return {};
}
