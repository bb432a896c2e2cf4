/*
 * Lists departments, lets the user pick, add, rename or delete one, and keeps the other records
 * that depend on them in step. Both dialogs work on the shared dataset Q_Dept, and its current row
 * is the department acted on. The list window sets the global editMode before opening the edit
 * dialog, which reads it to choose between insert and update. Confirming the list can also refresh
 * Q_Dept2 for certain callers, named by openFrom.
 */
#include "masterdata/dept.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/masterledger.h"
#include "core/textutil.h"
#include "masterdata/listframe.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
db::Dataset& depts() { return F_DataModule->Q_Dept; }
}

TF_Dept::TF_Dept(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("部门管理"));
    resize(420, 420);
    auto* v = new QVBoxLayout(this);
    auto* s = new QHBoxLayout;
    tkey = new QLineEdit(this);
    tkey->setPlaceholderText(QStringLiteral("不存在的地区保存后会自动加入"));
    s->addWidget(new QLabel(QStringLiteral("部门信息："), this));
    s->addWidget(tkey, 1);
    v->addLayout(s);
    cxGrid1 = new DataGrid(this);
    cxGrid1->addColumn(QStringLiteral("部门编号"), QStringLiteral("de_sn"), 80);
    cxGrid1->addColumn(QStringLiteral("部门名称"), QStringLiteral("de_name"), 160);
    cxGrid1->setSummary(QStringLiteral("de_sn"), Summary::Count, QStringLiteral("记录数：0"));
    cxGrid1->setAutoWidth(true);
    cxGrid1->setDataset(&depts());
    v->addWidget(cxGrid1, 1);
    auto* bar = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("增加"), this);
    btnModi = new QPushButton(QStringLiteral("修改"), this);
    btnDel = new QPushButton(QStringLiteral("删除"), this);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnExit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton* b : {btnAdd, btnModi, btnDel, btnOK, btnExit})
        bar->addWidget(b);
    v->addLayout(bar);
    connect(tkey, &QLineEdit::textChanged, this, [this] { searchKeys(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, [this] { btnOKClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
    // finished is emitted after both accept() and reject(), so the dataset is closed however the
    // dialog ends. FormActivate has to open it again before the next use.
    connect(this, &QDialog::finished, this, [] { depts().close(); });
}

void TF_Dept::FormActivate() { openQuery(depts(), QStringLiteral("select * from jxc_dept order by id")); }

void TF_Dept::searchKeys()
{
    // One pattern serves both name and code: typing 12 gives %12%, and an empty box gives %%.
    const QString p = QLatin1Char('%') + tkey->text().trimmed() + QLatin1Char('%');
    cxGrid1->setFilter({{QStringLiteral("de_name"), p}, {QStringLiteral("de_sn"), p}}, true);
}

void TF_Dept::btnAddClick()
{
    // The edit dialog reads the mode when it is activated and again when it saves, so it must stay
    // set until showForm returns.
    editMode = QStringLiteral("add");
    listframe::showForm<TF_Dept_Sele>();
    editMode.clear();
}

void TF_Dept::btnModiClick()
{
    if (depts().isEmpty())
        return;
    editMode = QStringLiteral("modi");
    listframe::showForm<TF_Dept_Sele>();
    editMode.clear();
}

void TF_Dept::btnDelClick()
{
    if (depts().isEmpty())
        return;
    db::Params p;
    p.named = {{QStringLiteral("c"), depts().fieldByName(QStringLiteral("de_sn")).asString()}};
    // Any row means the department is referenced in one of the two tables. A department found only
    // in jxc_bmlyd yields one row and is refused. The check comes before the question, so the user
    // is not asked to confirm a deletion that cannot go ahead.
    if (!accountDb()
             .query(QStringLiteral("select top 1 de_sn from jxc_scrkd where de_sn=:c union "
                                   "select top 1 de_sn from jxc_bmlyd where de_sn=:c"),
                    p)
             .rows.isEmpty()) {
        showMessage(QStringLiteral("该部门已经在使用，不能删除！"));
        return;
    }
    if (!askYesNo(QStringLiteral("您确定要删除该部门信息吗！")))
        return;
    accountDb().exec(QStringLiteral("delete from jxc_dept where de_sn=:c"), p);
    depts().requery();
}

void TF_Dept::btnOKClick()
{
    static const QStringList callers{QStringLiteral("cpjg"), QStringLiteral("scrk"), QStringLiteral("bmly"),
                                     QStringLiteral("bmth")};
    // For these four callers Q_Dept2 is rerun so that it picks up departments added or renamed
    // here. The test for empty SQL skips a dataset that has not been given a query yet.
    if (callers.contains(openFrom) && !F_DataModule->Q_Dept2.sql().isEmpty()) {
        F_DataModule->Q_Dept2.close();
        F_DataModule->Q_Dept2.open();
    }
    accept();
}

TF_Dept_Sele::TF_Dept_Sele(QWidget* parent)
    : NameAddBase(QStringLiteral("部门信息"), QStringLiteral("部门名称："), 32, parent)
{
}

void TF_Dept_Sele::FormActivate()
{
    // A rename starts from the current name of the selected row.
    if (editMode == QLatin1String("modi") && !depts().isEmpty())
        tname->setText(depts().fieldByName(QStringLiteral("de_name")).asString());
}

void TF_Dept_Sele::btnSaveClick()
{
    const QString raw = tname->text().trimmed();
    if (raw.isEmpty()) {
        showMessage(QStringLiteral("部门名称必须填写！"));
        return;
    }
    const QString name = sanitizeSql(raw);
    db::Connection& c = accountDb();
    // The new name in jxc_dept and the one in the ledger are committed together, so a rename
    // should not end up in just one of them.
    db::Transaction t(c);
    db::Params p;
    if (editMode == QLatin1String("add")) {
        p.named = {{QStringLiteral("s"), getNextCode(QStringLiteral("jxc_dept"), QStringLiteral("de_sn"))},
                   {QStringLiteral("n"), name}};
        c.exec(QStringLiteral("insert into jxc_dept (de_sn,de_name) values (:s,:n)"), p);
    } else if (editMode == QLatin1String("modi") && !depts().isEmpty()) {
        // The code identifies the department and stays unchanged; only the name is replaced, here
        // and in the ledger call below.
        const QString code = depts().fieldByName(QStringLiteral("de_sn")).asString();
        p.named = {{QStringLiteral("c"), code}, {QStringLiteral("n"), name}};
        c.exec(QStringLiteral("update jxc_dept set de_name=:n where de_sn=:c"), p);
        renamePartyInLedger(departmentKind(), code, name);
    }
    t.commit();
    depts().requery();
    // The list is sorted by ascending id, so with growing ids the new department is the last row.
    // The requery must come first, or the row would not be there yet.
    if (editMode == QLatin1String("add"))
        depts().last();
    accept();
}
