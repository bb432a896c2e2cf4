/*
 * Takes a workbook from file to staged preview for the sheet imports. readWorkbook loads the
 * sheet, drops an export's footer and settles merged titles; ImportSheet::read builds on it to tie
 * each template column to a sheet column, and its row accessors then work by template index. The
 * wizard drives two pages and leaves reading into staging rows, opening them and importing them to
 * its subclass. Staged goods lines are shown through the shared dataset F_DataModule->Q_JhImport,
 * which openStagedLines limits to the current operator's rows.
 */
#include "coreui/sheetimport.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/schema.h"
#include "core/loginstate.h"
#include "coreui/formats.h"
#include "coreui/gridtools.h"
#include "platform/os/programfolder.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/ui.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

QString unreadableWorkbookText()
{
    return QStringLiteral("导入文件不是可读取的Excel工作簿（.xls或.xlsx），不能进行导入操作！");
}

void StagedVerdict::checkGoods(const QString& sn, const QString& name)
{
    const db::Result g = accountDb().query(QStringLiteral("select g_name,dw_name,gg_name from jxc_goods where g_sn=:g"),
                                           db::Params::of({{"g", sn}}));
    // The row is touched only when the query found one. The names are compared exactly, so a
    // difference in case or spacing is already a warning.
    if (!g.rows.isEmpty() && g.rows[0][0].toString() != name)
        nameDiffers();
    if (g.rows.isEmpty())
        refuse(QStringLiteral("商品不存在"));
}

// A cell that cannot be read yields NaN, and only the first one in the row writes refusal; later
// ones leave it alone. NaN makes a test such as qty <= 0 false, so refusal is what tells that the
// number failed, not the returned value.
double StagedNumbers::read(int title, const QString& text, numberinput::Sign sign)
{
    QString why;
    const std::optional<double> v = numberinput::read(text, sign, &why);
    if (!v && refusal.isEmpty())
        refusal = numberinput::cellRefusal(row, titles[title], why);
    return v.value_or(std::numeric_limits<double>::quiet_NaN());
}

namespace {

// Whether the rows' cells under a title merged over several columns hold
// that one field (see readWorkbook).
bool holdsOneField(const office::Sheet& s, const office::Sheet::Area& a, const QString& title,
                   const QVector<QStringList>& fields, int placed)
{
    // Data starts below the merged area, and never above row 1 because row 0 holds the titles. A
    // title merged down to row 1 has bottom 1, so counting starts at row 2.
    for (int r = std::max(1, a.bottom + 1); r < s.rowCount(); ++r) {
        int values = 0;
        for (int c = a.left; c <= a.right; ++c)
            values += s.holds(r, c) ? 1 : 0;
        // Two filled cells in one row show that the merge spans separate columns, so a single such
        // row settles it.
        if (values > 1)
            return false;
    }
    // An unknown title leaves field at -1, the loop below is skipped and the row test alone
    // decides. For a known one, the fields after it must have columns of their own: with field 2
    // merged over three columns and placed 4, field 3 is looked up, while field 4 is not because 4
    // < 4 fails.
    int field = -1;
    for (int i = 0; i < fields.size() && field < 0; ++i)
        if (fields[i].contains(title, Qt::CaseInsensitive))
            field = i;
    // only the template's own columns can be hidden under it by their place
    for (int k = 1; field >= 0 && k <= a.right - a.left && field + k < placed; ++k)
        if (s.column(fields[field + k]) < 0)
            return false;
    return true;
}

// A merged title ends in one of three ways: ignored when its cells hold no title or several,
// folded into one column when it covers a single field, or left as it is with its untitled data
// columns returned.
QVector<CoveredColumn> coverMergedTitles(office::Sheet* s, const QVector<QStringList>& fields, int placed)
{
    QVector<CoveredColumn> covered;
    for (const office::Sheet::Area& a : s->mergedTitles()) {
        QString title;
        int titled = 0;
        for (int c = a.left; c <= a.right; ++c)
            if (const QString t = s->text(0, c).trimmed(); !t.isEmpty()) {
                title = t;
                ++titled;
            }
        // no title, or each column's own kept in the covered cells as
        // some programs keep them: the columns are read as they are
        if (titled != 1)
            continue;
        if (holdsOneField(*s, a, title, fields, placed)) {
            s->foldColumns(a);
            continue;
        }
        // The column that carries the title has text in row 0 and is not listed, so it goes on
        // being read under that title. With a title in column 2 merged over 2 to 4 and rows
        // filling 2 and 3, only column 3 is returned; the empty column 4 has nothing to report.
        for (int c = a.left; c <= a.right; ++c) {
            bool data = false;
            for (int r = std::max(1, a.bottom + 1); r < s->rowCount() && !data; ++r)
                data = s->holds(r, c);
            if (data && s->text(0, c).trimmed().isEmpty())
                covered.push_back({c, title});
        }
    }
    return covered;
}

}  // namespace

namespace {

// The sheet columns of the keys' fields: where their titles are, or by the
// template's places in a sheet without titles.
gridexport::RowKeys keyColumns(const office::Sheet& s, const QVector<QStringList>& fields, gridexport::RowKeys keys)
{
    // Counts the fields, not the title cells: a field with several accepted titles counts once.
    const int titled = int(std::count_if(fields.cbegin(), fields.cend(), [&](const QStringList& f) { return s.column(f) >= 0; }));
    const auto at = [&](int field) {
        if (field < 0 || field >= fields.size())
            return -1;
        // Two recognised titles make a titled sheet, or one when the template has a single field;
        // a lone match among several fields is not enough. ImportSheet::read uses the same
        // threshold, and the two must stay alike or the footer test would look at other columns
        // than the import does.
        return titled >= std::min<int>(2, int(fields.size())) ? s.column(fields[field]) : field;
    };
    return {at(keys.code), at(keys.name)};
}

}  // namespace

// The output arguments are written only on success, so after a false return they still hold what
// the caller put there. The refusal has been shown by then and the caller need not add a message.
bool readWorkbook(const QString& path, const QVector<QStringList>& fields, gridexport::RowKeys keys,
                  office::Sheet* sheet, bool* totalsLeftOut, QVector<CoveredColumn>* covered, int placed)
{
    QStringList expected;
    for (const QStringList& f : fields)
        expected << f;
    office::Sheet s;
    if (office::readSheet(path, expected, &s) && s.columnCount() > 0) {
        // a list's export carries its footer under the rows: it is no row
        const bool footer = gridexport::endsWithTotals(s, keyColumns(s, fields, keys));
        // The footer goes before the merged titles are judged. Totals in two columns under one
        // merge would otherwise count as two values in a row and keep the columns from being
        // folded.
        if (footer)
            s.dropLastRow();
        if (totalsLeftOut)
            *totalsLeftOut = footer;
        // A negative placed means that every field has a place in the template. A larger value is
        // cut to the number of fields, which keeps the lookup by place in holdsOneField within the
        // list.
        const QVector<CoveredColumn> left =
            coverMergedTitles(&s, fields, placed < 0 ? int(fields.size()) : std::min(placed, int(fields.size())));
        if (covered)
            *covered = left;
        *sheet = std::move(s);
        return true;
    }
    showMessage(unreadableWorkbookText());
    return false;
}

QString uncomputedRefusal(const office::Sheet& sheet, const QVector<int>& columns)
{
    // Goes row by row, so the message names the topmost such cell. Entries of -1 stand for
    // template columns the sheet lacks and are passed over; the row shown is the workbook's own
    // number, or r + 1 when none is recorded.
    for (int r = 1; r < sheet.rowCount(); ++r)
        for (const int c : columns)
            if (c >= 0 && sheet.isUncomputed(r, c))
                return QStringLiteral("工作表“%1”第%2行“%3”列（单元格%4）是公式，但文件中没有保存它的计算结果，读不出它的值。\r\n\r\n"
                                      "请先用电子表格程序打开该文件并保存（保存时会存下公式的结果），再重新导入。"
                                      "\r\n\r\n这个文件的数据都没有导入。")
                    .arg(sheet.name)
                    .arg(sheet.sourceRows.value(r, r + 1))
                    .arg(sheet.titles().value(c))
                    .arg(sheet.cellName(r, c));
    return {};
}

QString tooLongText(const QString& title, const QString& text, int length)
{
    // A text of exactly the limit fits: with 64, a size of 64 passes and 65 is refused. QString
    // counts UTF-16 units, so a character outside the basic plane counts as two.
    if (length <= 0 || text.size() <= length)
        return {};
    return QStringLiteral("%1超过%2个字符").arg(title).arg(length);
}

QStringList ImportSheet::titles() const
{
    QStringList out;
    // Each column needs at least one title, since first() on an empty list is not allowed.
    for (const ImportColumn& c : m_columns)
        out << c.titles.first();
    return out;
}

// Everything is worked out in locals and moved into the members at the end, so a refused file
// leaves the previous successful read in place.
bool ImportSheet::read(const QString& path)
{
    QVector<QStringList> fields;
    int placed = 0;   // the template's columns, before those read only by their titles
    for (const ImportColumn& c : m_columns) {
        fields << c.titles;
        // The current column's index is fields.size() - 1, so placed grows only while no column
        // before it was skipped. Columns by place, by place, titledOnly, by place give 2: the last
        // one has index 3 and no longer matches.
        if (!c.titledOnly && placed == fields.size() - 1)
            ++placed;
    }
    office::Sheet s;
    QVector<CoveredColumn> covered;
    bool footer = false;
    if (!readWorkbook(path, fields, m_keys, &s, &footer, &covered, placed))
        return false;
    QVector<int> at;
    int found = 0;
    for (const ImportColumn& c : m_columns) {
        at << s.column(c.titles);
        found += at.last() >= 0 ? 1 : 0;
    }
    QVector<CoveredColumn> untitled;
    // With eight template columns, one matching title still sends the sheet to the branch by
    // place, which overwrites the positions found so far.
    if (found >= std::min<int>(2, int(m_columns.size()))) {
        // a sheet with titles: each column where its title is. A column
        // under a merged title that is not its field is left out, as the
        // goods and party imports leave it, and each row holding something
        // there says so (untitledNote)
        untitled = covered;
        // The missing columns are gathered first so that one message names them all.
        QStringList missing;
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].required && at[i] < 0)
                missing << QStringLiteral("“%1”").arg(m_columns[i].titles.first());
        if (!missing.isEmpty()) {
            showMessage(QStringLiteral("工作表“%1”中没有%2列，不能进行导入操作！").arg(s.name, missing.join(QStringLiteral("、"))));
            return false;
        }
    } else {
        // no titles: the template's places
        int needed = 0;
        // A titledOnly column is dropped here even if its title was the one that matched. needed
        // ends as the last required index plus one: with columns 0, 1 and 4 required, the sheet
        // must have at least 5 columns.
        for (int i = 0; i < m_columns.size(); ++i) {
            at[i] = m_columns[i].titledOnly ? -1 : i;
            if (m_columns[i].required)
                needed = i + 1;
        }
        if (s.columnCount() < needed) {
            showMessage(unreadableWorkbookText());
            return false;
        }
    }
    // Runs once the positions are final for either kind of sheet, so a formula without a result
    // blocks the file only when it stands in a column that is read.
    if (const QString refusal = uncomputedRefusal(s, at); !refusal.isEmpty()) {
        showMessage(refusal);
        return false;
    }
    m_at = std::move(at);
    m_untitled = std::move(untitled);
    m_sheet = std::move(s);
    m_totalsLeftOut = footer;
    return true;
}

QString ImportSheet::untitledNote(int row) const
{
    // Only the first such column is named, even when the row holds data in several.
    for (const CoveredColumn& c : m_untitled)
        if (m_sheet.holds(row, c.column))
            return QStringLiteral("%1列在合并的标题“%2”下，没有自己的标题，其中的“%3”没有导入")
                .arg(m_sheet.columnName(c.column), c.title, m_sheet.text(row, c.column).trimmed());
    return {};
}

QString ImportSheet::cell(int row, int i) const
{
    // A column the sheet lacks and a blank cell both come back empty; at(i) tells them apart.
    const int c = at(i);
    if (c < 0)
        return {};
    return m_columns[i].number ? m_sheet.numberText(row, c) : m_sheet.text(row, c).trimmed();
}

QString ImportSheet::tooLong(int row) const
{
    // Measures the same string that cell() hands out, so spaces trimmed from a text column do not
    // count against its limit.
    for (int i = 0; i < m_columns.size(); ++i)
        if (const QString why = tooLongText(title(i), cell(row, i), m_columns[i].length); !why.isEmpty())
            return why;
    return {};
}

void openImportTemplate(const QString& file)
{
    const QString path = ProgramFolder::file(file);
    // The message below serves both a missing file and a desktop that could not open it.
    if (QFileInfo(path).isFile() && Ui::get().shellOpen(path))
        return;
    showMessage(QStringLiteral("无法打开Excel模板：%1\r\n\r\n模板应在程序文件夹的“模板文件”文件夹中，可以找到该文件后自己打开。")
                    .arg(QDir::toNativeSeparators(path)));
}

// FormActivate, not the constructor, clears the counts and disables btnNext3. The grid gets no
// columns or dataset here.
SheetImportWizard::SheetImportWizard(const SheetImportText& text, QWidget* parent)
    : QDialog(parent), m_template(text.templateFile), m_openTitle(text.openTitle)
{
    setWindowTitle(text.caption);
    resize(text.width, 480);
    auto* v = new QVBoxLayout(this);
    m_pages = new QStackedWidget;
    v->addWidget(m_pages);
    // Returns the page's layout and its button bar apart: the caller adds the page's own content
    // first and the bar last, which keeps the buttons at the bottom.
    auto page = [this](const QString& title, const QString& text, QPushButton* a, QPushButton* b, QPushButton* c) {
        auto* p = new QWidget;
        auto* pv = new QVBoxLayout(p);
        pv->addWidget(new QLabel(QStringLiteral("<b>") + title + QStringLiteral("</b>")));
        auto* info = new QLabel(text);
        info->setWordWrap(true);
        pv->addWidget(info);
        auto* bar = new QHBoxLayout;
        bar->addStretch();
        for (QPushButton* button : {a, b, c})
            bar->addWidget(button);
        m_pages->addWidget(p);
        return std::make_pair(pv, bar);
    };
    btnOpen = new QPushButton(QStringLiteral("打开文件(F2)"));
    btnNext3 = new QPushButton(QStringLiteral("下一步(&N)"));
    btnExit3 = new QPushButton(QStringLiteral("取消(Esc)"));
    auto [v1, b1] = page(QStringLiteral("第一步：准备导入数据"), text.guide, btnOpen, btnNext3, btnExit3);
    urlExcel = new QLabel(QStringLiteral("<a href=\"#\" style=\"color:blue\">软件提供的Excel模板</a>"));
    urlExcel->setObjectName(QStringLiteral("urlExcel"));
    v1->addWidget(urlExcel);
    v1->addStretch();
    v1->addLayout(b1);

    btnPrev4 = new QPushButton(QStringLiteral("上一步(&P)"));
    btnImport = new QPushButton(QStringLiteral("导入(F5)"));
    btnExit4 = new QPushButton(QStringLiteral("取消(Esc)"));
    auto [v2, b2] = page(QStringLiteral("选择要导入的 商品"), text.legend, btnPrev4, btnImport, btnExit4);
    m_leftOut = totalsLeftOutLabel();
    v2->addWidget(m_leftOut);
    m_grid = new DataGrid;
    v2->addWidget(m_grid, 1);
    v2->addLayout(b2);

    connect(urlExcel, &QLabel::linkActivated, this, [this] { urlExcelClick(); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { btnOpenClick(); });
    connect(btnNext3, &QPushButton::clicked, this, [this] { btnNext3Click(); });
    connect(btnPrev4, &QPushButton::clicked, this, [this] { btnPrev4Click(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnExit3, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnExit4, &QPushButton::clicked, this, &QDialog::reject);
}

// Also runs for the back button, so returning to the first page discards the counts and calls for
// opening a file again. This class does not re-enable btnNext3; that falls to the subclass once
// rows are staged.
void SheetImportWizard::FormActivate()
{
    rowsRead = rowsRefused = 0;
    totalsLeftOut = false;
    m_pages->setCurrentIndex(0);
    btnNext3->setEnabled(false);
}

void SheetImportWizard::urlExcelClick() { openImportTemplate(m_template); }

void SheetImportWizard::btnOpenClick()
{
    const QString path = Ui::get().openFileName(m_openTitle, QString(), QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls"));
    // An empty path means the dialog was cancelled, and what was staged before stays. The result
    // of stageFile is not needed here, as it shows its own message on failure.
    if (!path.isEmpty())
        stageFile(path);
}

void SheetImportWizard::btnNext3Click()
{
    // totalsLeftOut must be set by the time this runs, because the note's visibility is taken from
    // it here.
    m_pages->setCurrentIndex(1);
    m_leftOut->setVisible(totalsLeftOut);
    openStaged();
    // the verdicts are read whole: the window widens to its columns once
    // the page is laid out; past the screen the list scrolls
    QTimer::singleShot(0, this, [this] {
        // Passing this as the timer's context drops the call if the dialog is destroyed first.
        widenToColumns(m_grid->view(), m_grid->view()->horizontalHeader()->length());
    });
}

QString importSummary(const ImportCounts& c)
{
    // With 10 read, 2 refused, 1 skipped and 3 unticked, 4 are reported as imported. The max keeps
    // the -1 of an import without ticks from adding a row: 10, 2 and 1 then give 7, not 8.
    QString s = QStringLiteral("导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%2条\r\n\r\n失败%3条")
                    .arg(c.read)
                    .arg(c.read - c.refused - c.skipped - std::max(c.cancelled, 0))
                    .arg(c.refused);
    if (c.skipped > 0)
        s += QStringLiteral("\r\n\r\n跳过%1条").arg(c.skipped);
    // Unlike skipped rows, a count of 0 is shown here, since 0 means there were ticks and none was
    // cleared.
    if (c.cancelled >= 0)
        s += QStringLiteral("\r\n\r\n取消导入%1条").arg(c.cancelled);
    if (c.totalsLeftOut)
        s += QStringLiteral("\r\n\r\n") + gridexport::totalsLeftOutNote();
    return s;
}

QString SheetImportWizard::summary(int read, int refused, int skipped, bool totalsLeftOut)
{
    // cancelled keeps its default of -1, so this message has no line for unticked rows.
    return importSummary({.read = read, .refused = refused, .skipped = skipped, .totalsLeftOut = totalsLeftOut});
}

void SheetImportWizard::keyPressEvent(QKeyEvent* e)
{
    // Both keys act on either page, whatever buttons are showing, so btnImportClick can be called
    // before anything is staged.
    switch (e->key()) {
    case Qt::Key_F5:
        btnImportClick();
        return;
    case Qt::Key_F2:
        btnOpenClick();
        return;
    default:
        QDialog::keyPressEvent(e);   // Esc rejects
    }
}

QLabel* totalsLeftOutLabel(QWidget* parent)
{
    auto* l = new QLabel(gridexport::totalsLeftOutNote(), parent);
    l->setObjectName(QStringLiteral("totalsLeftOut"));
    l->setStyleSheet(QStringLiteral("color: #b00000;"));
    // Hidden explicitly, as a child widget would otherwise appear together with its page.
    l->hide();
    return l;
}

void stageColumnMapping(const QStringList& titles, const std::function<QString(const QString& title)>& fieldOf)
{
    // The delete has no condition and empties the whole table. It shares one transaction with the
    // inserts, so the old mapping is replaced only when the new one is complete.
    db::Transaction t(accountDb());
    accountDb().exec(QStringLiteral("delete from jxc_importchk"));
    for (const QString& title : titles) {
        const QString field = fieldOf(title);
        accountDb().exec(QStringLiteral("insert into jxc_importchk (i_fieldid,i_excelfield,i_sele,i_image) values (:f,:t,:s,0)"),
                         db::Params::of({{"f", field}, {"t", title}, {"s", field.isEmpty() ? 0 : 1}}));
    }
    t.commit();
}

// Any other state, null included, gives an empty string instead of null.
QString importStateMark() { return QStringLiteral("case id_image when 2 then '✔' when 3 then '✘' else '' end"); }

QString stagedLegend()
{
    return QStringLiteral("✔ 表示数据正确    ⚠ 表示数据存在问题，但可导入    ✘ 表示不可导入    “提示信息”列有详细说明");
}

void addStagedLineColumns(DataGrid* grid, int noteWidth)
{
    grid->addColumn(QStringLiteral("状态"), QStringLiteral("mark"), 40);
    grid->addColumn(QStringLiteral("商品编号"), QStringLiteral("g_sn"), 90);
    grid->addColumn(QStringLiteral("商品名称"), QStringLiteral("g_name"), 140);
    grid->addColumn(QStringLiteral("单位"), QStringLiteral("dw_name"), 50);
    grid->addColumn(QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80);
    grid->addColumn(QStringLiteral("单价"), QStringLiteral("ts_dj"), 70);
    grid->addColumn(QStringLiteral("数量"), QStringLiteral("ts_sl"), 60);
    grid->addColumn(QStringLiteral("提示信息"), QStringLiteral("ts_note"), noteWidth);
    grid->setColumnFitsText(QStringLiteral("ts_note"));
    setMoneyColumn(grid, QStringLiteral("ts_dj"));
    setQtyColumn(grid, QStringLiteral("ts_sl"));
    // The field names above must match the columns selected by openStagedLines. This only attaches
    // the dataset; the rows appear once it is opened.
    grid->setDataset(&F_DataModule->Q_JhImport);
}

void openStagedLines(const QString& verdictColumn)
{
    db::Dataset& q = F_DataModule->Q_JhImport;
    // ghs_sn holds the verdict as text
    const bool text = verdictColumn == QLatin1String("ghs_sn");
    // The column name is placed in the text because a bound parameter can only stand for a value.
    // The literals follow the column's type: '0' and '1' for ghs_sn, 0 and 1 otherwise. A verdict
    // of 1 shows ⚠, while 2 and null both fall to ✘. The outer join keeps lines whose goods number
    // is unknown, with the goods' name and unit left null.
    q.setSql(QStringLiteral("select case a.%1 when %2 then '✔' when %3 then '⚠' else '✘' end as mark,a.*,b.dw_name,"
                            "b.g_name,b.gg_name,b.color_name from jxc_tempspxf a left outer join jxc_goods b on "
                            "a.g_sn=b.g_sn where a.a_name=:op order by a.id")
                 .arg(verdictColumn, text ? QStringLiteral("'0'") : QStringLiteral("0"),
                      text ? QStringLiteral("'1'") : QStringLiteral("1")));
    q.params() = db::Params::of({{"op", curAdminName}});
    q.open();
}
