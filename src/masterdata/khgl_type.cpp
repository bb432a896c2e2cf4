/*
 * Lists the customer types, hands the chosen one to the customer dialog that opened the list, and
 * renames a type. Both windows work on the current row of Q_Khtype, so the rename dialog changes
 * whatever row the list stands on. openFrom tells which dialog gets the choice. A rename also
 * reaches the type name copied into the customer rows, after which the datasets are read again.
 */
#include "masterdata/khgl_type.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "masterdata/khgl_add.h"
#include "masterdata/khgl_modi.h"
#include "masterdata/khgl_type_sele.h"
#include "masterdata/listframe.h"
#include "platform/ui/windowkeys.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TF_Khgl_Type::TF_Khgl_Type(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("客户类型"));
    auto* v = new QVBoxLayout(this);
    cxGrid1 = new DataGrid(this);
    cxGrid1->addColumn(QStringLiteral("类型编号"), QStringLiteral("kt_sn"), 80);
    cxGrid1->addColumn(QStringLiteral("类型名称"), QStringLiteral("kt_name"), 140);
    cxGrid1->setAutoWidth(true);
    cxGrid1->setDataset(&F_DataModule->Q_Khtype);
    v->addWidget(cxGrid1);
    auto* bar = new QHBoxLayout;
    btnModi = new QPushButton(QStringLiteral("修改"), this);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnExit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton* b : {btnModi, btnOK, btnExit})
        bar->addWidget(b);
    v->addLayout(bar);
    connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, [this] { btnOKClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
}

void TF_Khgl_Type::FormActivate()
{
    openQuery(F_DataModule->Q_Khtype, QStringLiteral("select * from jxc_khtype order by id"));
}

void TF_Khgl_Type::btnModiClick()
{
    if (F_DataModule->Q_Khtype.isEmpty())
        return;
    // The rename dialog requeries Q_Khtype itself after saving, so nothing is reloaded here.
    listframe::showForm<TF_Khgl_Type_Sele>();
}

void TF_Khgl_Type::btnOKClick()
{
    db::Dataset& ds = F_DataModule->Q_Khtype;
    const QString current = ds.isEmpty() ? QString() : ds.fieldByName(QStringLiteral("kt_name")).asString();
    PartyEdit* d = nullptr;
    if (openFrom == QLatin1String("khgl_add")) {
        d = Forms::get<TF_Khgl_Add>();
    } else if (openFrom == QLatin1String("khgl_modi")) {
        db::Dataset& kh = F_DataModule->Q_Khxx;
        // A customer of type 1000 keeps its type: d stays null, so the change dialog is left as it
        // is and this window just closes.
        if (!kh.isEmpty() && kh.fieldByName(QStringLiteral("kt_sn")).asString() != QLatin1String("1000"))
            d = Forms::get<TF_Khgl_Modi>();
    }
    if (d) {
        // A type may have been renamed from this window, so the combo is refilled first; only then
        // can the current name be found in it.
        d->fillTypes();
        d->selectType(current);
    }
    accept();
}

TF_Khgl_Type_Sele::TF_Khgl_Type_Sele(QWidget* parent)
    : NameAddBase(QStringLiteral("客户类型修改"), QStringLiteral("类型名称："), 16, parent)
{
}

void TF_Khgl_Type_Sele::FormActivate()
{
    db::Dataset& ds = F_DataModule->Q_Khtype;
    // Kept to tell on saving whether the name really changed and the customers need the update.
    m_oldName = ds.isEmpty() ? QString() : ds.fieldByName(QStringLiteral("kt_name")).asString();
    tname->setText(m_oldName);
}

void TF_Khgl_Type_Sele::btnSaveClick()
{
    const QString name = sanitizeSql(tname->text().trimmed());
    if (name.isEmpty()) {
        showMessage(QStringLiteral("级别名称必须填写！"));
        return;
    }
    db::Dataset& ds = F_DataModule->Q_Khtype;
    if (ds.isEmpty())
        return;
    // The type and the customers' copies change together or not at all.
    db::Transaction t(accountDb());
    db::Params p;
    p.named = {{QStringLiteral("n"), name}, {QStringLiteral("s"), ds.fieldByName(QStringLiteral("kt_sn")).asString()}};
    accountDb().exec(QStringLiteral("update jxc_khtype set kt_name=:n where kt_sn=:s"), p);
    // The customers' copy follows the type by its code, not by the old name.
    if (name != m_oldName)
        accountDb().exec(QStringLiteral("update jxc_khxx set kt_name=:n where kt_sn=:s"), p);
    t.commit();
    ds.requery();
    // An open customer list holds the type name too, so it is reread; a closed one is not opened
    // for this.
    if (F_DataModule->Q_Khxx.active())
        F_DataModule->Q_Khxx.requery();
    accept();
}
