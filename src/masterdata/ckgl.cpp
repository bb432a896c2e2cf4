/*
 * Lists the warehouses of jxc_ckxx and lets the user add, change, delete, find and print them. The
 * dialogs share one dataset, F_DataModule->Q_Ckxx: the list displays it, the search dialog reopens
 * it under other conditions, and the edit dialog takes the code of the warehouse to change from
 * its current row. The list's searchKeys opens that dataset and its finished signal closes it, so
 * changing a warehouse depends on the list being open. Writes go directly to accountDb(), and a
 * requery then brings them into the grid.
 */
#include "masterdata/ckgl.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/masterledger.h"
#include "core/textutil.h"
#include "platform/ui/windowkeys.h"
#include "masterdata/listframe.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
db::Dataset& ckxx() { return F_DataModule->Q_Ckxx; }

// The condition goes into the SQL as it stands, so text typed by the user belongs in p as bound
// values. The order text is joined straight to "order by id" and therefore needs its own leading
// blank: " desc" gives "order by id desc", an empty string gives ascending order.
void openCkxx(const QString& condition, const db::Params& p, const QString& order)
{
    setQuerySql(ckxx(), QStringLiteral("select * from jxc_ckxx where ") + condition + QStringLiteral(" order by id") + order);
    ckxx().params() = p;
    ckxx().open();
}
}  // namespace

TF_Ckgl::TF_Ckgl(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("仓库管理"));
    resize(860, 480);
    auto* v = new QVBoxLayout(this);
    // The bar takes the addresses of the button members to fill them, so it must come before
    // listframe::commands below, which uses the pointers themselves.
    listframe::buttonBar(v, this,
                         {{&btnAdd, "增加"}, {&btnModi, "修改"}, {&btnDel, "删除"}, {&btnFind, "查找"}, {&btnPrint, "打印"},
                          {&btnExit, "退出"}});
    listframe::keyRow(v, this, QStringLiteral("请输入仓库的相关信息进行查询："), tkey, btnSearch, [this] { searchKeys(); });
    cxGrid1 = new DataGrid(this);
    cxGrid1->addColumn(QStringLiteral("仓库名称"), QStringLiteral("ck_name"), 120);
    cxGrid1->addColumn(QStringLiteral("负责人"), QStringLiteral("ck_fzr"), 70);
    cxGrid1->addColumn(QStringLiteral("操作员"), QStringLiteral("ck_aname"), 120);
    cxGrid1->addColumn(QStringLiteral("联系电话"), QStringLiteral("ck_tele"), 90);
    cxGrid1->addColumn(QStringLiteral("仓库地址"), QStringLiteral("ck_address"), 120);
    cxGrid1->addColumn(QStringLiteral("默认仓库"), QStringLiteral("ck_default"), 60);
    cxGrid1->addColumn(QStringLiteral("默认POS仓库"), QStringLiteral("ck_pos"), 70, false);
    cxGrid1->addColumn(QStringLiteral("仓库编号"), QStringLiteral("ck_sn"), 70);
    cxGrid1->addColumn(QStringLiteral("备注"), QStringLiteral("ck_note"), 120);
    cxGrid1->setSummary(QStringLiteral("ck_name"), Summary::Count, QStringLiteral("合计：0"));
    cxGrid1->setAutoWidth(true);
    cxGrid1->setDataset(&ckxx());
    v->addWidget(cxGrid1, 1);
    PopupMenu1 = new QMenu(this);
    N_Add = PopupMenu1->addAction(QStringLiteral("增加(&T)"));
    N_Modi = PopupMenu1->addAction(QStringLiteral("修改(&V)"));
    N_Del = PopupMenu1->addAction(QStringLiteral("删除(&W)"));
    N_Find = PopupMenu1->addAction(QStringLiteral("查找(&X)"));
    N_All = PopupMenu1->addAction(QStringLiteral("全部(&Y)"));
    N_Print = PopupMenu1->addAction(QStringLiteral("打印(&Z)"));
    cxGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // An item view reports this position in viewport coordinates. Mapping it through the view
    // instead would shift the menu by the size of the headers.
    connect(cxGrid1->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(cxGrid1->view()->viewport()->mapToGlobal(p)); });
    // One row ties a button and a menu entry to the same handler. A nullptr marks the missing
    // half: "全部" has no button and "退出" has no menu entry.
    listframe::commands(this, {{btnAdd, N_Add, [this] { btnAddClick(); }},
                               {btnModi, N_Modi, [this] { btnModiClick(); }},
                               {btnDel, N_Del, [this] { btnDelClick(); }},
                               {btnFind, N_Find, [this] { btnFindClick(); }},
                               {nullptr, N_All, [this] { N_AllClick(); }},
                               {btnPrint, N_Print, [this] { btnPrintClick(); }},
                               {btnExit, nullptr, [this] { accept(); }}});
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, [this] { btnModiClick(); });
    // finished is emitted for accept and reject alike, so the shared dataset is closed whichever
    // way the dialog ends.
    connect(this, &QDialog::finished, this, [] { ckxx().close(); });
}

void TF_Ckgl::N_AllClick()
{
    tkey->clear();
    searchKeys();
}

void TF_Ckgl::FormActivate()
{
    // Hidden again at every activation, whatever the grid's column state has become since the
    // constructor ran. The search after it uses the text still in tkey, so a filter left there
    // stays in force.
    cxGrid1->setColumnVisible(QStringLiteral("ck_pos"), false);
    searchKeys();
}

void TF_Ckgl::searchKeys()
{
    const QString key = sanitizeSql(tkey->text().trimmed());
    db::Params p;
    // The neutral "1=1" keeps the where clause valid when no key is typed, and all warehouses are
    // then listed.
    QString cond = QStringLiteral("1=1 ");
    if (!key.isEmpty()) {
        // One bound value serves all five columns. The key 12 becomes "%12%" and finds a warehouse
        // whose telephone or name contains 12 anywhere.
        p.named = {{QStringLiteral("k"), QLatin1Char('%') + key + QLatin1Char('%')}};
        cond += QStringLiteral("and (ck_name like :k or ck_jm like :k or ck_fzr like :k or ck_tele like :k or "
                               "ck_address like :k)");
    }
    openCkxx(cond, p, QString());
}

void TF_Ckgl::btnAddClick()
{
    listframe::showForm<TF_Ckgl_Add>();
    // Runs after a cancelled dialog too, which costs a query but needs no result from the form.
    ckxx().requery();
}

void TF_Ckgl::btnModiClick()
{
    // The edit dialog identifies its warehouse by the current row, so without a row there is
    // nothing to open.
    if (ckxx().isEmpty())
        return;
    listframe::showForm<TF_Ckgl_Modi>();
    ckxx().requery();
}

void TF_Ckgl::btnDelClick()
{
    if (ckxx().isEmpty())
        return;
    const QString code = ckxx().fieldByName(QStringLiteral("ck_sn")).asString();
    db::Params p;
    p.named = {{QStringLiteral("c"), code}};
    // A single jxc_goodslist row with this code blocks the deletion. The quantity is not looked
    // at, so a warehouse whose stock is down to zero but still has rows is kept as well.
    if (!accountDb().query(QStringLiteral("select top 1 ck_sn from jxc_goodslist where ck_sn=:c"), p).rows.isEmpty()) {
        showMessage(QStringLiteral("该仓库中有商品，或已发生过业务，不能删除！"));
        return;
    }
    if (code == QLatin1String("100001")) {
        showMessage(QStringLiteral("该该仓库为系统内置仓库，不能删除！"));
        return;
    }
    if (!askYesNo(QStringLiteral("您确定要删除该仓库信息吗！")))
        return;
    accountDb().exec(QStringLiteral("delete from jxc_ckxx where ck_sn=:c"), p);
    ckxx().requery();
}

// No requery follows here, because the search dialog reopens the shared dataset itself when the
// user confirms.
void TF_Ckgl::btnFindClick() { listframe::showForm<TF_Ckgl_Search>(); }

void TF_Ckgl::btnPrintClick() { listframe::printList(QStringLiteral("ckxxb"), ckxx()); }

// ------------------------------------------------------------ add / modify

WarehouseEdit::WarehouseEdit(bool modify, QWidget* parent) : QDialog(parent), m_modify(modify)
{
    setWindowTitle(modify ? QStringLiteral("修改仓库") : QStringLiteral("增加仓库"));
    auto* g = new QGridLayout(this);
    auto edit = [&](const QString& caption, int max, int row) {
        auto* e = new QLineEdit(this);
        e->setMaxLength(max);
        g->addWidget(new QLabel(caption, this), row, 0);
        g->addWidget(e, row, 1);
        return e;
    };
    tname = edit(QStringLiteral("仓库名称："), 32, 0);
    tfzr = edit(QStringLiteral("负  责  人："), 16, 1);
    ttele = edit(QStringLiteral("联系电话："), 32, 2);
    taddress = edit(QStringLiteral("仓库地址："), 32, 3);
    tnote = edit(QStringLiteral("备        注："), 64, 4);
    cbDefault = new QCheckBox(QStringLiteral("默认仓库"), this);
    cbPos = new QCheckBox(QStringLiteral("默认POS仓库"), this);
    // The box is hidden and gets no place in the layout, but its state is still loaded and saved.
    // A warehouse with ck_pos 1 thus keeps its 1 when it is edited.
    cbPos->hide();
    g->addWidget(cbDefault, 5, 1);
    tvAdmin = new QTreeWidget(this);
    tvAdmin->setHeaderHidden(true);
    g->addWidget(new QLabel(QStringLiteral("操作员："), this), 0, 2, Qt::AlignTop);
    // The tree spans rows 0 to 5, beside the five text fields and the default box, leaving row 6
    // to the buttons.
    g->addWidget(tvAdmin, 0, 3, 6, 1);
    auto* bar = new QHBoxLayout;
    btnSave = new QPushButton(QStringLiteral("保存(F5)"), this);
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    bar->addStretch();
    bar->addWidget(btnSave);
    bar->addWidget(btnExit);
    g->addLayout(bar, 6, 0, 1, 4);
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { btnSaveClick(); });
    windowkeys::enterMovesFocus(this);
}

// Rebuilds the tree as one root with an item per jxc_admin row. The item shows the name and holds
// the code in Qt::UserRole, where btnSaveClick reads it. Saving collects codes from these items
// alone, so a stored code that has no jxc_admin row gets no item and drops out at the next save.
void WarehouseEdit::buildTree(const QStringList& checkedCodes)
{
    tvAdmin->clear();
    auto* top = new QTreeWidgetItem(tvAdmin, {m_modify ? QStringLiteral("选择负责人") : QStringLiteral("选择操作员")});
    const db::Result r = accountDb().query(QStringLiteral("select a_name,a_sn from jxc_admin order by r_sn,id"));
    for (const auto& row : r.rows) {
        auto* it = new QTreeWidgetItem(top, {row[0].toString()});
        it->setData(0, Qt::UserRole, row[1].toString());
        // Membership by code: a stored operator is found wherever it stands.
        it->setCheckState(0, checkedCodes.contains(row[1].toString()) ? Qt::Checked : Qt::Unchecked);
    }
    tvAdmin->expandAll();
}

// Matches by the displayed name, so operators sharing a name are switched together. Before
// buildTree has run there is no root item, and the call does nothing.
void WarehouseEdit::checkOperator(const QString& name, bool on)
{
    QTreeWidgetItem* top = tvAdmin->topLevelItem(0);
    for (int i = 0; top && i < top->childCount(); ++i)
        if (top->child(i)->text(0) == name)
            top->child(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void WarehouseEdit::FormActivate()
{
    // Everything is reset first, including the remembered code and name, so that nothing from an
    // earlier use of the form reaches a new warehouse.
    for (QLineEdit* e : {tname, tfzr, ttele, taddress, tnote})
        e->clear();
    cbDefault->setChecked(false);
    cbPos->setChecked(false);
    m_code.clear();
    m_oldName.clear();
    QStringList codes;
    // When modifying, the list's current row supplies just the code and the old name. The fields
    // are then read from the table by that code, so they show what is stored now rather than what
    // the list last loaded.
    if (m_modify && !ckxx().isEmpty()) {
        m_code = ckxx().fieldByName(QStringLiteral("ck_sn")).asString();
        m_oldName = ckxx().fieldByName(QStringLiteral("ck_name")).asString();
        db::Params p;
        p.named = {{QStringLiteral("c"), m_code}};
        const db::Result r = accountDb().query(
            QStringLiteral("select ck_name,ck_fzr,ck_tele,ck_address,ck_note,ck_default,ck_pos,ck_asn from jxc_ckxx "
                           "where ck_sn=:c"),
            p);
        if (!r.rows.isEmpty()) {
            const auto& row = r.rows[0];
            tname->setText(row[0].toString());
            tfzr->setText(row[1].toString());
            ttele->setText(row[2].toString());
            taddress->setText(row[3].toString());
            tnote->setText(row[4].toString());
            cbDefault->setChecked(row[5].toInt() != 0);
            cbPos->setChecked(row[6].toInt() != 0);
            // The stored list ends with a comma: "1001,1002," would split into two codes and an
            // empty third part, which SkipEmptyParts removes.
            codes = row[7].toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        }
    }
    // Runs in add mode too, where the list of codes is empty and no operator starts out checked.
    buildTree(codes);
    tname->setFocus();
}

void WarehouseEdit::btnSaveClick()
{
    const QString name = tname->text().trimmed();
    if (name.isEmpty()) {
        showMessage(QStringLiteral("仓库名称必须填写！"));
        return;
    }
    // Both lists grow in the same pass, so the nth name belongs to the nth code. Each entry ends
    // with a comma: two checked operators A and B give "A,B," and "1001,1002,". FormActivate reads
    // the codes back in this form.
    QString names, codes;
    QTreeWidgetItem* top = tvAdmin->topLevelItem(0);
    for (int i = 0; top && i < top->childCount(); ++i) {
        QTreeWidgetItem* it = top->child(i);
        if (it->checkState(0) != Qt::Checked)
            continue;
        names += it->text(0) + QLatin1Char(',');
        codes += it->data(0, Qt::UserRole).toString() + QLatin1Char(',');
    }
    // Nothing changes before the input is known to be complete.
    if (codes.isEmpty()) {
        showMessage(QStringLiteral("必须选择操作员！"));
        return;
    }
    db::Connection& c = accountDb();
    // Clearing the old defaults, writing the warehouse and renaming its copies belong to one
    // transaction, committed after the last of them.
    db::Transaction t(c);
    // The flag is cleared in all rows before this warehouse is written with its own value, which
    // leaves one default. In the reverse order the clearing would wipe the flag just set. With the
    // box unchecked, the other rows keep theirs.
    if (cbDefault->isChecked())
        c.exec(QStringLiteral("update jxc_ckxx set ck_default=0"));
    if (cbPos->isChecked())
        c.exec(QStringLiteral("update jxc_ckxx set ck_pos=0"));
    db::Params p;
    // Insert and update share these values and differ in :sn, which each branch adds. The short
    // code is derived from the name at every save, so a search on ck_jm follows a renamed
    // warehouse.
    p.named = {{QStringLiteral("name"), name},
               {QStringLiteral("fzr"), tfzr->text().trimmed()},
               {QStringLiteral("aname"), names},
               {QStringLiteral("asn"), codes},
               {QStringLiteral("tele"), ttele->text().trimmed()},
               {QStringLiteral("address"), taddress->text().trimmed()},
               {QStringLiteral("note"), tnote->text().trimmed()},
               {QStringLiteral("jm"), makeShortCode(name)},
               {QStringLiteral("cdefault"), cbDefault->isChecked() ? 1 : 0},
               {QStringLiteral("cpos"), cbPos->isChecked() ? 1 : 0}};
    if (!m_modify) {
        // A new code is drawn after the input checks, so an incomplete form does not ask for one.
        p.named.insert(QStringLiteral("sn"), getNextCode(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_sn")));
        c.exec(QStringLiteral("insert into jxc_ckxx (ck_sn,ck_name,ck_fzr,ck_aname,ck_asn,ck_tele,ck_address,ck_note,"
                              "ck_jm,ck_default,ck_pos) values (:sn,:name,:fzr,:aname,:asn,:tele,:address,:note,:jm,"
                              ":cdefault,:cpos)"),
               p);
    } else {
        // The code from FormActivate selects the row to update. It is not among the columns set,
        // so a warehouse keeps its code for good while its name may change.
        p.named.insert(QStringLiteral("sn"), m_code);
        c.exec(QStringLiteral("update jxc_ckxx set ck_name=:name,ck_fzr=:fzr,ck_aname=:aname,ck_asn=:asn,ck_tele=:tele,"
                              "ck_address=:address,ck_note=:note,ck_default=:cdefault,ck_pos=:cpos,ck_jm=:jm "
                              "where ck_sn=:sn"),
               p);
        // The ledger and the employees carry the warehouse by its code.
        if (name != m_oldName) {
            // m_oldName comes from the list's row at activation. If the name is the same, both
            // updates are skipped.
            db::Params r;
            r.named = {{QStringLiteral("n"), name}, {QStringLiteral("c"), m_code}};
            renameWarehouseInLedger(m_code, name);
            c.exec(QStringLiteral("update jxc_user set ck_name=:n where ck_sn=:c"), r);
        }
    }
    t.commit();
    // The list may not be open when this form is used, and then there is nothing to refresh. The
    // requery follows the commit, so it reads the stored state.
    if (ckxx().active())
        ckxx().requery();
    accept();
}

// ------------------------------------------------------------ search

TF_Ckgl_Search::TF_Ckgl_Search(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("仓库查找"));
    auto* g = new QGridLayout(this);
    auto edit = [&](const QString& caption, int row) {
        auto* e = new QLineEdit(this);
        g->addWidget(new QLabel(caption, this), row, 0);
        g->addWidget(e, row, 1);
        return e;
    };
    tname = edit(QStringLiteral("仓库名称："), 0);
    tfzr = edit(QStringLiteral("负  责  人："), 1);
    ttele = edit(QStringLiteral("联系电话："), 2);
    taddress = edit(QStringLiteral("仓库地址："), 3);
    btnOK = new QPushButton(QStringLiteral("查询(F5)"), this);
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    g->addWidget(btnOK, 4, 0);
    g->addWidget(btnExit, 4, 1);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { btnOKClick(); });
}

void TF_Ckgl_Search::FormActivate()
{
    // Terms from an earlier search are removed at activation, so a field the user leaves alone
    // adds no condition.
    for (QLineEdit* e : {tname, tfzr, ttele, taddress})
        e->clear();
    tname->setFocus();
}

void TF_Ckgl_Search::btnOKClick()
{
    QString cond = QStringLiteral("1=1 ");
    db::Params p;
    // A filled field adds its bound value and its condition together, and an empty one adds
    // neither, so the names in the SQL and in p stay matched. With name A and telephone 13, the
    // conditions on :n and :t are joined by "and", with "%A%" and "%13%" bound to them.
    auto add = [&](QLineEdit* e, const QString& key, const QString& part) {
        const QString v = sanitizeSql(e->text().trimmed());
        if (v.isEmpty())
            return;
        p.named.insert(key, QLatin1Char('%') + v + QLatin1Char('%'));
        cond += part;
    };
    add(tname, QStringLiteral("n"), QStringLiteral(" and (ck_name like :n or ck_jm like :n) "));
    add(tfzr, QStringLiteral("f"), QStringLiteral(" and ck_fzr like :f "));
    add(ttele, QStringLiteral("t"), QStringLiteral(" and ck_tele like :t "));
    add(taddress, QStringLiteral("a"), QStringLiteral(" and ck_address like :a "));
    // Search results are ordered by id descending, so the highest ids come first, while the list's
    // own key search runs ascending.
    openCkxx(cond, p, QStringLiteral(" desc"));
    // The key text in the list no longer describes the rows shown, so it is emptied. A later
    // searchKeys then lists all warehouses again instead of returning to the old key.
    Forms::get<TF_Ckgl>()->tkey->clear();
    accept();
}
