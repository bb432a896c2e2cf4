/*
 * Builds the list window shared by suppliers and customers and runs its commands, taking table,
 * column names and captions from the PartyKind. The rows live in one of two datasets on
 * F_DataModule: FormActivate gives it the concrete list's SQL and opens it, the grid shows it, and
 * FormClose closes it. Commands act on that dataset's current row; after a write the list is read
 * again. Searching only sets the grid's filter, either from the key box or from the criteria of
 * the advanced search. The add, edit and search dialogs come from the virtual methods of the
 * concrete list.
 */
#include "masterdata/partylist.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "masterdata/ghsgl_jm.h"
#include "masterdata/partyedit.h"
#include "platform/ui/windowkeys.h"
#include "masterdata/listframe.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The kind is kept as a reference, so it must outlive the window. The constructor only lays out
// and connects; no rows are read until FormActivate runs.
PartyList::PartyList(const PartyKind& kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    const bool kh = kind.customer();
    setWindowTitle(kh ? QStringLiteral("客户信息") : QStringLiteral("供货商信息"));
    resize(900, 560);
    auto* v = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto button = [&](const QString& text) {
        auto* b = new QPushButton(text, this);
        bar->addWidget(b);
        return b;
    };
    btnAdd = button(QStringLiteral("增加"));
    btnModi = button(QStringLiteral("修改"));
    btnDel = button(QStringLiteral("删除"));
    btnFind = button(QStringLiteral("查找"));
    btnPrint = button(QStringLiteral("打印"));
    btnImport = button(QStringLiteral("导入"));
    btnExport = button(QStringLiteral("导出"));
    btnExit = button(QStringLiteral("退出"));
    bar->addStretch();
    v->addLayout(bar);

    auto* search = new QHBoxLayout;
    lKey = new QLabel(kh ? QStringLiteral("请输入客户的相关信息进行查询：") : QStringLiteral("请输入供货商的相关信息进行查询："),
                      this);
    tkey = new QLineEdit(this);
    windowkeys::discardSearchChars(tkey);
    btnSearch = new QPushButton(QStringLiteral("查询(F2)"), this);
    lNote = new QLabel(kh ? QStringLiteral("(被“禁用”的客户，做销售操作时将不再显示)")
                          : QStringLiteral("(被“禁用”的供货商，做采购操作时将不再显示)"),
                       this);
    lNote->setStyleSheet(QStringLiteral("color: blue"));
    search->addWidget(lKey);
    search->addWidget(tkey, 1);
    search->addWidget(btnSearch);
    search->addWidget(lNote);
    v->addLayout(search);

    cxGrid1 = new DataGrid(this);
    // The part after the semicolon is the negative form: the minus stands before the currency sign
    // for customers and after it for suppliers.
    const QString money = kh ? QStringLiteral("￥,0.00;-￥,0.00") : QStringLiteral("￥,0.00;￥-,0.00");
    cxGrid1->addColumn(QStringLiteral("编号"), kind.col("sn"), 60);
    cxGrid1->addColumn(kind.noun + QStringLiteral("名称"), kind.col("name"), 160);
    cxGrid1->addColumn(QStringLiteral("联系人"), kind.col("lxr"), 70);
    cxGrid1->addColumn(QStringLiteral("联系电话"), kind.col("tele"), 90);
    cxGrid1->addColumn(kind.noun + QStringLiteral("类型"), kh ? QStringLiteral("ktname") : QStringLiteral("gt_name"), 80);
    cxGrid1->addColumn(QStringLiteral("所属地区"), QStringLiteral("z_name"), 70);
    GridColumn amount{kh ? QStringLiteral("我方应收金额") : QStringLiteral("我方应付金额"), kind.col("lwje"), 90};
    amount.displayFormat = money;
    cxGrid1->addColumn(amount);
    cxGrid1->addColumn(QStringLiteral("联系地址"), kind.col("address"), 140);
    cxGrid1->addColumn(kh ? QStringLiteral("默认客户") : QStringLiteral("默认供货商"), kind.col("default"), 60);
    cxGrid1->addColumn(QStringLiteral("禁用"), kind.col("forbid"), 40);
    cxGrid1->addColumn(QStringLiteral("简码"), kind.col("jm"), 60);
    cxGrid1->addColumn(QStringLiteral("备注"), kind.col("note"), 120);
    cxGrid1->addColumn(QStringLiteral("id"), QStringLiteral("id"), 40, false);
    cxGrid1->addColumn(QStringLiteral("pl"), kind.col("pl"), 40, false);
    if (kh) {
        cxGrid1->addColumn(QStringLiteral("kt_sn"), QStringLiteral("kt_sn"), 40, false);
        cxGrid1->addColumn(QStringLiteral("kt_name"), QStringLiteral("kt_name"), 40, false);
    }
    // The count stands under the name column and its label under the code column, so the two read
    // together in the footer.
    cxGrid1->setSummary(kind.col("name"), Summary::Count);
    cxGrid1->setFooterText(kind.col("sn"), QStringLiteral("记录数"));
    cxGrid1->setAutoWidth(true);
    cxGrid1->setDataset(&list());
    v->addWidget(cxGrid1, 1);

    PopupMenu1 = new QMenu(this);
    N_Add = PopupMenu1->addAction(QStringLiteral("增加(&S)"));
    N_Modi = PopupMenu1->addAction(QStringLiteral("修改(&T)"));
    N_Del = PopupMenu1->addAction(QStringLiteral("删除(&U)"));
    N_Forbid = PopupMenu1->addAction(QStringLiteral("禁用(&V)"));
    N_Forbid->setCheckable(true);
    PopupMenu1->addSeparator();
    N_Jm = PopupMenu1->addAction(QStringLiteral("修改简码(&W)"));
    PopupMenu1->addSeparator();
    N_Find = PopupMenu1->addAction(QStringLiteral("查找(&X)"));
    N_All = PopupMenu1->addAction(QStringLiteral("全部(&Y)"));
    N_Print = PopupMenu1->addAction(QStringLiteral("打印(&Z)"));
    cxGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the viewport's coordinates, as Qt defines for scroll areas, so it is
    // mapped from the viewport and not from the view. preparePopup has to come first, or the menu
    // would open with the check mark of an earlier row.
    connect(cxGrid1->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        preparePopup();
        PopupMenu1->popup(cxGrid1->view()->viewport()->mapToGlobal(p));
    });

    // Each entry ties a button and a menu item to one handler, with nullptr where a command has
    // only one of the two.
    listframe::commands(this, {{btnAdd, N_Add, [this] { btnAddClick(); }},
                               {btnModi, N_Modi, [this] { btnModiClick(); }},
                               {btnDel, N_Del, [this] { btnDelClick(); }},
                               {btnFind, N_Find, [this] { btnFindClick(); }},
                               {btnPrint, N_Print, [this] { btnPrintClick(); }},
                               {btnImport, nullptr, [this] { btnImportClick(); }},
                               {btnExport, nullptr, [this] { btnExportClick(); }},
                               {btnExit, nullptr, [this] { close(); }},
                               {btnSearch, nullptr, [this] { searchKeys(); }},
                               {nullptr, N_All, [this] { N_AllClick(); }},
                               {nullptr, N_Forbid, [this] { N_ForbidClick(); }},
                               {nullptr, N_Jm, [this] { N_JmClick(); }}});
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, [this] { btnModiClick(); });
    windowkeys::onKey(this, QKeySequence(Qt::Key_F2), [this] { searchKeys(); });
    // QDialog emits finished from accept, reject and done alike, so the dataset is closed
    // whichever of these ends the window.
    connect(this, &QDialog::finished, this, [this] { FormClose(); });
}

// Returns a dataset owned by the data module, not by this window. Its cursor is what every command
// here means by the current row.
db::Dataset& PartyList::list() const
{
    return m_kind.customer() ? F_DataModule->Q_Khxx : F_DataModule->Q_Ghsxx;
}

// The query is opened before the filter is applied. Text still standing in the key box is
// therefore in force again when the window is activated.
void PartyList::FormActivate()
{
    openQuery(list(), listSql());
    searchKeys();
}

void PartyList::FormClose() { list().close(); }

// Closes and reopens the dataset to reread it. Callers that want a particular row select it
// themselves afterwards, as btnAddClick and btnModiClick do.
void PartyList::requery()
{
    list().close();
    list().open();
}

void PartyList::btnAddClick()
{
    // addDialog must return a PartyEdit, since the cast is unchecked. The list is reread and moved
    // to its last row however the dialog ended.
    QDialog* d = addDialog();
    static_cast<PartyEdit*>(d)->FormActivate();
    Ui::get().showModal(d);
    requery();
    list().last();
}

void PartyList::btnModiClick()
{
    if (list().isEmpty())
        return;
    // The id is taken before the dialog opens because requery closes the dataset; locate then uses
    // it to return to the edited row.
    const QString id = list().fieldByName(QStringLiteral("id")).asString();
    QDialog* d = modiDialog();
    static_cast<PartyEdit*>(d)->FormActivate();
    Ui::get().showModal(d);
    requery();
    list().locate(QStringLiteral("id"), id);
}

void PartyList::btnDelClick()
{
    if (list().isEmpty())
        return;
    // The checks run from recorded business through the built-in code to the user's confirmation.
    // A built-in party that has documents is thus refused with the business message, which names
    // the document found.
    const QString code = list().fieldByName(m_kind.col("sn")).asString();
    const QString business = partyBusiness(m_kind, code);
    if (!business.isEmpty()) {
        showMessage(QStringLiteral("该%1已发生过业务，不能删除！\r\n\r\n%2").arg(m_kind.noun, business));
        return;
    }
    if (code == QLatin1String("100001")) {
        showMessage(m_kind.customer() ? QStringLiteral("该客户为系统内置客户，不能删除！")
                                      : QStringLiteral("该供货商为系统内置供货商，不能删除！"));
        return;
    }
    if (!askYesNo(QStringLiteral("您确定要删除当前%1吗！").arg(m_kind.noun)))
        return;
    deleteParty(m_kind, code);
    requery();
}

void PartyList::btnFindClick()
{
    // The cast is unchecked here too, so searchDialog must return a PartySearch.
    QDialog* d = searchDialog();
    static_cast<PartySearch*>(d)->FormActivate();
    Ui::get().showModal(d);
}

void PartyList::btnPrintClick()
{
    // The grid's filter already stands on the dataset, so the print shows
    // what the list shows.
    listframe::printList(m_kind.customer() ? QStringLiteral("khxx") : QStringLiteral("ghsxx"), list());
}

void PartyList::btnExportClick()
{
    if (list().isEmpty())
        return;
    listframe::exportGrid(cxGrid1);
}

void PartyList::searchKeys()
{
    // col turns the short name into the kind's own column, for example sn into kh_sn for customers
    // and ghs_sn for suppliers.
    QStringList fields;
    for (const char* f : {"sn", "name", "jm", "lxr", "tele", "address"})
        fields.append(m_kind.col(f));
    // the key cleaned as the names and contacts were when stored: brackets
    // and hyphens stay ASCII
    listframe::filterByKey(cxGrid1, sanitizeName(tkey->text().trimmed()), fields);
}

void PartyList::N_AllClick()
{
    tkey->clear();
    searchKeys();
}

void PartyList::preparePopup()
{
    // With no rows the mark stays as it was; N_ForbidClick ignores the click in that case.
    if (!list().isEmpty())
        N_Forbid->setChecked(list().fieldByName(m_kind.col("forbid")).asBoolean());
}

void PartyList::N_ForbidClick()
{
    if (list().isEmpty())
        return;
    // Qt flips a checkable action before reporting the click, so isChecked is already the wanted
    // state. For a row that is not forbidden the popup shows no mark, the click sets it, and 1 is
    // stored.
    db::Params p;
    p.named = {{QStringLiteral("f"), N_Forbid->isChecked() ? 1 : 0},
               {QStringLiteral("i"), list().fieldByName(QStringLiteral("id")).asInteger()}};
    accountDb().exec(QStringLiteral("update %1 set %2=:f where id=:i").arg(m_kind.table, m_kind.col("forbid")), p);
    // This is the dataset's own requery, not the close and reopen of PartyList::requery.
    list().requery();
}

void PartyList::N_JmClick()
{
    if (list().isEmpty())
        return;
    auto* d = Forms::get<TF_Ghsgl_Jm>();
    d->lName->setText(list().fieldByName(m_kind.col("name")).asString());
    d->tjm->setText(list().fieldByName(m_kind.col("jm")).asString());
    // The dialog answers through the global curGoodsSn, where "1" means saved. It is cleared
    // beforehand so that a leftover value can't pass for a save, and afterwards so that the answer
    // doesn't linger for other users of the global.
    curGoodsSn.clear();
    Ui::get().showModal(d);
    const bool saved = curGoodsSn == QLatin1String("1");
    curGoodsSn.clear();
    if (!saved)
        return;
    db::Params p;
    // The code is trimmed and upper-cased before cleaning, so " ab1 " goes in as "AB1".
    p.named = {{QStringLiteral("j"), sanitizeName(d->tjm->text().trimmed().toUpper())},
               {QStringLiteral("i"), list().fieldByName(QStringLiteral("id")).asInteger()}};
    accountDb().exec(QStringLiteral("update %1 set %2=:j where id=:i").arg(m_kind.table, m_kind.col("jm")), p);
    requery();
}

// Applies the advanced criteria as the grid's filter. When all six are empty it clears the key box
// and goes through searchKeys instead, the same path as N_AllClick.
void PartyList::filterData()
{
    bool any = false;
    for (const QString& c : criteria)
        any = any || !c.isEmpty();
    if (!any) {
        tkey->clear();
        searchKeys();
        return;
    }
    // The order must match that of criteria, because the loop pairs the two by index. With "138"
    // in criteria[2] and the rest empty, a customer list gets the single condition kh_tele like
    // %138%.
    const QStringList fields{m_kind.col("name"), m_kind.col("lxr"), m_kind.col("tele"), m_kind.col("address"),
                             typeField(), QStringLiteral("z_name")};
    QList<DataGrid::FilterItem> items;
    for (int i = 0; i < 6; ++i)
        if (!criteria[i].isEmpty())
            items.append({fields[i], QLatin1Char('%') + criteria[i] + QLatin1Char('%')});
    cxGrid1->setFilter(items, false);
}
