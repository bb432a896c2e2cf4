/*
 * Lists the employees in jxc_user and lets them be searched, added, changed, disabled, deleted and
 * printed. The list window and the edit dialog share the dataset Q_User, whose current row is the
 * one that changing, disabling and deleting act on. Writes go to the table as SQL through
 * accountDb(), and the dataset is then requeried to bring them into the grid. Searching filters
 * the rows already loaded and leaves the query alone. TF_User::FormActivate opens the dataset and
 * must run before the other actions; ending the dialog closes it.
 */
#include "masterdata/user.h"

#include "core/numberinput.h"
#include "core/codes.h"
#include "core/datamodule.h"
#include "core/textutil.h"
#include "coreui/formats.h"
#include "platform/ui/windowkeys.h"
#include "masterdata/user_search.h"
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
#include <QVBoxLayout>

namespace {
// Returns a reference to the shared dataset, not a copy, so the edit dialog stands on the same
// current row as the list.
db::Dataset& users() { return F_DataModule->Q_User; }
}

QStringList employeeKeyFields()
{
    // u_jm is searched but has no column in the grid, so a row can match although none of its
    // visible cells contains the key.
    return {QStringLiteral("u_name"), QStringLiteral("u_jm"), QStringLiteral("u_duty"), QStringLiteral("u_tele"),
            QStringLiteral("u_address")};
}

TF_User::TF_User(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("员工信息"));
    resize(780, 460);
    auto* v = new QVBoxLayout(this);
    // Fills in the button members through their addresses. This has to happen before the menu and
    // the connections below use them.
    listframe::buttonBar(v, this,
                         {{&btnAdd, "增加"}, {&btnModi, "修改"}, {&btnDel, "删除"}, {&btnFind, "查找"}, {&btnAll, "全部"},
                          {&btnPrint, "打印"}, {&btnExit, "退出"}});
    listframe::keyRow(v, this, QStringLiteral("请输入员工的相关信息进行查询："), tkey, btnSearch, [this] { searchKeys(); });
    cxGrid1 = new DataGrid(this);
    cxGrid1->addColumn(QStringLiteral("员工姓名"), QStringLiteral("u_name"), 90);
    cxGrid1->addColumn(QStringLiteral("所任职务"), QStringLiteral("u_duty"), 80);
    GridColumn tc{QStringLiteral("提成比例"), QStringLiteral("u_tc"), 70};
    tc.displayFormat = QStringLiteral("0.00%;-0.00%");
    cxGrid1->addColumn(tc);
    cxGrid1->addColumn(QStringLiteral("联系电话"), QStringLiteral("u_tele"), 90);
    cxGrid1->addColumn(QStringLiteral("联系地址"), QStringLiteral("u_address"), 140);
    cxGrid1->addColumn(QStringLiteral("禁用"), QStringLiteral("u_jy"), 40);
    cxGrid1->addColumn(QStringLiteral("备注"), QStringLiteral("u_note"), 120);
    cxGrid1->setSummary(QStringLiteral("u_name"), Summary::Count, QStringLiteral("合计人数：0"));
    cxGrid1->setAutoWidth(true);
    cxGrid1->setDataset(&users());
    v->addWidget(cxGrid1, 1);
    PopupMenu1 = new QMenu(this);
    for (const char* t : {"增加(&T)", "修改(&U)", "删除(&V)", "查找(&X)", "全部(&Y)", "打印(&Z)"}) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(t));
        // Pairs each menu entry with a button by the start of its caption and lets it click that
        // button, so both share one handler. The last branch has no test of its own: a new caption
        // without a branch would print.
        QPushButton* target = QString::fromUtf8(t).startsWith(QStringLiteral("增加"))   ? btnAdd
                              : QString::fromUtf8(t).startsWith(QStringLiteral("修改")) ? btnModi
                              : QString::fromUtf8(t).startsWith(QStringLiteral("删除")) ? btnDel
                              : QString::fromUtf8(t).startsWith(QStringLiteral("查找")) ? btnFind
                              : QString::fromUtf8(t).startsWith(QStringLiteral("全部")) ? btnAll
                                                                                         : btnPrint;
        connect(a, &QAction::triggered, target, &QPushButton::click);
    }
    N_Forbid = PopupMenu1->addAction(QStringLiteral("禁用(&W)"));
    N_Forbid->setCheckable(true);
    cxGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The tick is set from the current row just before the menu opens. Qt flips a checkable
        // action before it emits triggered, so N_ForbidClick already finds the wanted state: an
        // employee with u_jy set shows a tick, the click removes it, and 0 is written.
        if (!users().isEmpty())
            N_Forbid->setChecked(users().fieldByName(QStringLiteral("u_jy")).asBoolean());
        // A scroll area reports the position in viewport coordinates, so the viewport has to do
        // the mapping; the view itself would be off by the header and frame.
        PopupMenu1->popup(cxGrid1->view()->viewport()->mapToGlobal(p));
    });
    connect(N_Forbid, &QAction::triggered, this, [this] { N_ForbidClick(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, [this] { btnModiClick(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    // Emptying the key and searching again also replaces a filter set by filterData.
    connect(btnAll, &QPushButton::clicked, this, [this] {
        tkey->clear();
        searchKeys();
    });
    connect(btnFind, &QPushButton::clicked, this, [this] { btnFindClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { accept(); });
    // Runs however the dialog ends, so the shared dataset does not stay open behind it.
    connect(this, &QDialog::finished, this, [] { users().close(); });
}

void TF_User::FormActivate()
{
    // Rows with an empty name are left out, and so are null names, because a comparison with null
    // is not true in SQL.
    openQuery(users(), QStringLiteral("select * from jxc_user where u_name<>'' order by id"));
    // Applies a key still standing in the search box to the freshly opened rows, so box and grid
    // agree.
    searchKeys();
}

void TF_User::searchKeys() { listframe::filterByKey(cxGrid1, tkey->text().trimmed(), employeeKeyFields()); }

void TF_User::btnFindClick() { listframe::showForm<TF_User_Search>(); }

void TF_User::filterData()
{
    // The position is the link to criteria: 0 is the name, 1 the duty, 2 the telephone, 3 the
    // address. The name criterion is tried on u_jm as well, so it yields two filter items.
    const QStringList fields[] = {{QStringLiteral("u_name"), QStringLiteral("u_jm")},
                                  {QStringLiteral("u_duty")},
                                  {QStringLiteral("u_tele")},
                                  {QStringLiteral("u_address")}};
    QList<DataGrid::FilterItem> items;
    for (int i = 0; i < 4; ++i)
        if (!criteria[i].isEmpty())
            for (const QString& f : fields[i])
                items.append({f, QLatin1Char('%') + criteria[i] + QLatin1Char('%')});
    // With no criterion given, the list goes back to the plain key search with an empty key, as
    // the "全部" button does.
    if (items.isEmpty()) {
        tkey->clear();
        searchKeys();
        return;
    }
    cxGrid1->setFilter(items, true);
}

void TF_User::btnAddClick() { listframe::showForm<TF_User_Add>(); }

void TF_User::btnModiClick()
{
    // Also reached by a double click in the grid, where the list may be empty.
    if (!users().isEmpty())
        listframe::showForm<TF_User_Modi>();
}

void TF_User::btnDelClick()
{
    if (users().isEmpty())
        return;
    // The built-in employee is recognised by u_sn, not by the row id used for the delete below.
    if (users().fieldByName(QStringLiteral("u_sn")).asString() == QLatin1String("100001")) {
        showMessage(QStringLiteral("系统内置员工，不能删除！"));
        return;
    }
    db::Params p;
    p.named = {{QStringLiteral("n"), users().fieldByName(QStringLiteral("u_name")).asString()}};
    // Goods records refer to an employee by name, hence the lookup by u_name. One hit is enough to
    // refuse, so top 1 spares reading the rest.
    if (!accountDb().query(QStringLiteral("select top 1 u_name from jxc_goodslist where u_name=:n"), p).rows.isEmpty()) {
        showMessage(QStringLiteral("该员工已发生过业务，不能删除！"));
        return;
    }
    // Asked last, so the user is not made to confirm a deletion that would then be refused.
    if (!askYesNo(QStringLiteral("您确定要删除当前员工吗！")))
        return;
    // Assigning replaces the whole set, so the name from the check above is not passed on to the
    // delete.
    p.named = {{QStringLiteral("i"), users().fieldByName(QStringLiteral("id")).asInteger()}};
    accountDb().exec(QStringLiteral("delete from jxc_user where id=:i"), p);
    users().requery();
}

void TF_User::btnPrintClick()
{
    if (users().isEmpty())
        return;
    // The print covers the rows found; the list shows every employee again.
    listframe::printList(QStringLiteral("ygxxb"), users());
    cxGrid1->clearFilter();
}

void TF_User::N_ForbidClick()
{
    if (users().isEmpty())
        return;
    db::Params p;
    // isChecked() is the state after the click, so it is written as it stands and not inverted.
    p.named = {{QStringLiteral("f"), N_Forbid->isChecked() ? 1 : 0},
               {QStringLiteral("i"), users().fieldByName(QStringLiteral("id")).asInteger()}};
    accountDb().exec(QStringLiteral("update jxc_user set u_jy=:f where id=:i"), p);
    users().requery();
}

// ------------------------------------------------------------ add / modify

EmployeeEdit::EmployeeEdit(bool modify, QWidget* parent) : QDialog(parent), m_modify(modify)
{
    // One form serves both tasks. The flag given at construction decides the title, whether
    // FormActivate clears or loads the fields, and whether btnOKClick inserts or updates.
    setWindowTitle(modify ? QStringLiteral("修改员工") : QStringLiteral("增加员工"));
    auto* g = new QGridLayout(this);
    // Adds one captioned text box on the given grid row, spanning three columns. max limits the
    // typed length, such as 16 characters for the name.
    auto edit = [&](const QString& caption, int max, int row) {
        auto* e = new QLineEdit(this);
        e->setMaxLength(max);
        g->addWidget(new QLabel(caption, this), row, 0);
        g->addWidget(e, row, 1, 1, 3);
        return e;
    };
    tname = edit(QStringLiteral("员工姓名："), 16, 0);
    tduty = edit(QStringLiteral("所任职务："), 16, 1);
    // a percentage, typed with or without its "%": never below zero, and no
    // more than the five digits the box was made for
    ttc = new CurrencyEdit(this);
    ttc->setObjectName(QStringLiteral("ttc"));
    ttc->setDecimalPlaces(2);
    ttc->setSign(numberinput::Sign::NotNegative);
    ttc->setLargest(99999);
    ttc->setUnit(QStringLiteral("%"));
    ttc->setDisplayFormat(QStringLiteral("0.00%;-,0.00%"));
    g->addWidget(new QLabel(QStringLiteral("提成比例："), this), 2, 0);
    g->addWidget(ttc, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("（例如，输入5表示提成5%）"), this), 2, 2, 1, 2);
    ttele = edit(QStringLiteral("联系电话："), 32, 3);
    taddress = edit(QStringLiteral("联系地址："), 64, 4);
    tnote = edit(QStringLiteral("备        注："), 100, 5);
    g->addWidget(new QLabel(QStringLiteral("业务权限："), this), 6, 0);
    cbCg = new QCheckBox(QStringLiteral("入库管理"), this);
    cbXs = new QCheckBox(QStringLiteral("出库管理"), this);
    cbKc = new QCheckBox(QStringLiteral("库存管理"), this);
    cbJy = new QCheckBox(QStringLiteral("禁用"), this);
    g->addWidget(cbCg, 6, 1);
    g->addWidget(cbXs, 6, 2);
    g->addWidget(cbKc, 6, 3);
    g->addWidget(cbJy, 7, 1);
    btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    g->addWidget(btnOK, 8, 2);
    g->addWidget(btnCancel, 8, 3);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { btnOKClick(); });
    windowkeys::enterMovesFocus(this);
}

void EmployeeEdit::FormActivate()
{
    // Adding starts from blank fields on each activation, so nothing of an earlier entry is left
    // over. A new employee gets the three permissions ticked and is not disabled.
    if (!m_modify) {
        for (QLineEdit* e : {tname, tduty, ttele, taddress, tnote})
            e->clear();
        ttc->setValue(0);
        cbJy->setChecked(false);
        for (QCheckBox* c : {cbCg, cbXs, cbKc})
            c->setChecked(true);
        // The duplicate check leaves out the row with this id; 0 stands for a new employee, who
        // has no row yet.
        m_id = 0;
    } else if (!users().isEmpty()) {
        // Remembered here so that saving goes to the row that was loaded, even if the dataset's
        // current row changes in the meantime.
        m_id = users().fieldByName(QStringLiteral("id")).asInteger();
        tname->setText(users().fieldByName(QStringLiteral("u_name")).asString());
        tduty->setText(users().fieldByName(QStringLiteral("u_duty")).asString());
        ttc->setValue(users().fieldByName(QStringLiteral("u_tc")).asFloat());
        ttele->setText(users().fieldByName(QStringLiteral("u_tele")).asString());
        taddress->setText(users().fieldByName(QStringLiteral("u_address")).asString());
        tnote->setText(users().fieldByName(QStringLiteral("u_note")).asString());
        cbCg->setChecked(users().fieldByName(QStringLiteral("u_cg")).asBoolean());
        cbXs->setChecked(users().fieldByName(QStringLiteral("u_xs")).asBoolean());
        cbKc->setChecked(users().fieldByName(QStringLiteral("u_kc")).asBoolean());
        cbJy->setChecked(users().fieldByName(QStringLiteral("u_jy")).asBoolean());
    }
    tname->setFocus();
}

// Checks the input, writes the row, refreshes the list and closes. Each refusal returns before
// anything is written and leaves the dialog open with the input intact.
void EmployeeEdit::btnOKClick()
{
    // a typed commission is taken even while the box still has the focus
    if (CurrencyEdit::refuseUnread(this))
        return;
    const QString raw = tname->text().trimmed();
    if (raw.isEmpty()) {
        showMessage(QStringLiteral("员工姓名必须填写！"));
        return;
    }
    // The name is compared and stored in this sanitized form, while the short code below is made
    // from the raw text and sanitized afterwards.
    const QString name = sanitizeName(raw);
    db::Params p;
    p.named = {{QStringLiteral("n"), name}, {QStringLiteral("i"), m_id}};
    // Employees are referred to by name elsewhere, so names have to be unique. Excluding the own
    // id lets an employee be saved under an unchanged name: with id 7 loaded, row 7 does not count
    // as a duplicate.
    if (!accountDb().query(QStringLiteral("select u_name from jxc_user where u_name=:n and id<>:i"), p).rows.isEmpty()) {
        showMessage(QStringLiteral("员工姓名不能重复！"));
        return;
    }
    // Replaces the parameters of the check. The keys must match the placeholders of both
    // statements below, and each branch adds the one it needs on top: sn for the insert, id for
    // the update.
    p.named = {{QStringLiteral("name"), name},
               {QStringLiteral("jm"), sanitizeName(makeShortCode(raw))},
               {QStringLiteral("duty"), sanitizeName(tduty->text().trimmed())},
               {QStringLiteral("tc"), ttc->value()},
               {QStringLiteral("tele"), sanitizeName(ttele->text().trimmed())},
               {QStringLiteral("address"), sanitizeName(taddress->text().trimmed())},
               {QStringLiteral("note"), sanitizeName(tnote->text().trimmed())},
               {QStringLiteral("cg"), cbCg->isChecked() ? 1 : 0},
               {QStringLiteral("xs"), cbXs->isChecked() ? 1 : 0},
               {QStringLiteral("kc"), cbKc->isChecked() ? 1 : 0},
               {QStringLiteral("jy"), cbJy->isChecked() ? 1 : 0}};
    if (!m_modify) {
        // The employee number is fetched once the checks have passed and for new rows alone; the
        // update leaves u_sn as it is.
        p.named.insert(QStringLiteral("sn"), getNextCode(QStringLiteral("jxc_user"), QStringLiteral("u_sn")));
        // The columns without a field in the dialog get fixed values: 0 for u_cgpl and u_xspl, and
        // "-1" with the name "所有仓库" for the warehouse.
        accountDb().exec(QStringLiteral("insert into jxc_user (u_sn,u_name,u_jm,u_duty,u_tc,u_tele,u_address,u_note,u_cg,"
                                        "u_xs,u_kc,u_jy,u_cgpl,u_xspl,ck_sn,ck_name) values (:sn,:name,:jm,:duty,:tc,"
                                        ":tele,:address,:note,:cg,:xs,:kc,:jy,0,0,'-1','所有仓库')"),
                         p);
    } else {
        p.named.insert(QStringLiteral("id"), m_id);
        // Sets u_cgpl and u_xspl back to 0 as the insert does, but leaves ck_sn and ck_name alone,
        // so a warehouse assigned to the employee survives an edit.
        accountDb().exec(QStringLiteral("update jxc_user set u_name=:name,u_jm=:jm,u_duty=:duty,u_tc=:tc,u_tele=:tele,"
                                        "u_address=:address,u_note=:note,u_cg=:cg,u_xs=:xs,u_kc=:kc,u_jy=:jy,u_cgpl=0,"
                                        "u_xspl=0 where id=:id"),
                         p);
    }
    if (users().active()) {
        users().requery();
        // Puts the list on the new employee. The search uses the sanitized name, because that is
        // what was stored, and it finds the right row since names are unique.
        if (!m_modify)
            users().locate(QStringLiteral("u_name"), name);
    }
    accept();
}
