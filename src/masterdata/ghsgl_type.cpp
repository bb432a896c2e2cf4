/*
 * Lists the supplier types in jxc_ghstype and adds, renames or deletes them, showing them through
 * the shared dataset Q_GhsType. FormActivate has to open that dataset before the buttons are used,
 * and closing the dialog closes it again. Saves and deletions go to the account database as direct
 * SQL, after which the dataset is requeried. Leaving through 退出 passes the type under the cursor
 * to the supplier dialog named by openFrom.
 */
#include "masterdata/ghsgl_type.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "masterdata/ghsgl_add.h"
#include "masterdata/ghsgl_modi.h"
#include "platform/ui/windowkeys.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

TF_Ghsgl_Type::TF_Ghsgl_Type(QWidget* parent) : TypeListWindow(QStringLiteral("供货商类型设置"), F_DataModule->Q_GhsType, parent)
{
    cxGrid1->addColumn(QStringLiteral("编号"), QStringLiteral("gt_sn"), 70);
    cxGrid1->addColumn(QStringLiteral("供货商类型"), QStringLiteral("gt_name"), 160);
    GridColumn def{QStringLiteral("默认选择"), QStringLiteral("gt_default"), 70};
    def.display = GridColumn::Display::Check;
    cxGrid1->addColumn(def);
    cxGrid1->setAutoWidth(true);
    tname->setMaxLength(32);
    windowkeys::discardSearchChars(tname);
    // Cuts the connections made on this button so far, so that a click runs btnExitClick and
    // nothing wired earlier.
    disconnect(btnExit, nullptr, nullptr, nullptr);
    connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
    connect(this, &QDialog::finished, this, [] { F_DataModule->Q_GhsType.close(); });
}

void TF_Ghsgl_Type::FormActivate()
{
    openQuery(F_DataModule->Q_GhsType, QStringLiteral("select * from jxc_ghstype order by id"));
    mode.clear();
    setBtnStatus(false);
}

void TF_Ghsgl_Type::btnOKClick()
{
    const QString name = sanitizeName(tname->text().trimmed());
    if (name.isEmpty()) {
        showMessage(QStringLiteral("供货商类型名称必须填写！"));
        return;
    }
    db::Transaction t(accountDb());
    // At most one type is the default: all rows drop to 0 before the saved one gets 1. With A at 1
    // and B saved as default, A becomes 0 and B 1. The transaction keeps both writes together.
    if (cbDefault->isChecked())
        execSql(QStringLiteral("update jxc_ghstype set gt_default=0"));
    db::Params p;
    p.named = {{QStringLiteral("n"), name}, {QStringLiteral("d"), cbDefault->isChecked() ? 1 : 0}};
    db::Dataset& ds = F_DataModule->Q_GhsType;
    // Any mode but Add rewrites the row under the cursor; with an empty list there is no such row
    // to write.
    if (mode == QLatin1String("Add")) {
        p.named.insert(QStringLiteral("s"), getNextCode(QStringLiteral("jxc_ghstype"), QStringLiteral("gt_sn")));
        accountDb().exec(QStringLiteral("insert into jxc_ghstype (gt_sn,gt_name,gt_default) values (:s,:n,:d)"), p);
    } else if (!ds.isEmpty()) {
        p.named.insert(QStringLiteral("i"), ds.fieldByName(QStringLiteral("id")).asInteger());
        accountDb().exec(QStringLiteral("update jxc_ghstype set gt_name=:n,gt_default=:d where id=:i"), p);
    }
    t.commit();
    ds.requery();
    if (mode == QLatin1String("Add"))
        ds.last();
    setBtnStatus(false);
}

void TF_Ghsgl_Type::btnDelClick()
{
    db::Dataset& ds = F_DataModule->Q_GhsType;
    if (ds.isEmpty())
        return;
    db::Params p;
    p.named = {{QStringLiteral("n"), ds.fieldByName(QStringLiteral("gt_name")).asString()}};
    // Suppliers carry the type's name, not its id, so use is looked up by name.
    if (!accountDb().query(QStringLiteral("select gt_name from jxc_ghsxx where gt_name=:n"), p).rows.isEmpty()) {
        showMessage(QStringLiteral("该类型供货商在使用，不能删除！"));
        return;
    }
    if (!Ui::get().ask(QStringLiteral("您确定要删除当前类型吗！"), QStringLiteral("系统提示")))
        return;
    p.named = {{QStringLiteral("i"), ds.fieldByName(QStringLiteral("id")).asInteger()}};
    accountDb().exec(QStringLiteral("delete from jxc_ghstype where id=:i"), p);
    ds.requery();
}

void TF_Ghsgl_Type::btnExitClick()
{
    db::Dataset& ds = F_DataModule->Q_GhsType;
    // Read before accept, since the finished handler closes the dataset.
    const QString current = ds.isEmpty() ? QString() : ds.fieldByName(QStringLiteral("gt_name")).asString();
    PartyEdit* d = nullptr;
    if (openFrom == QLatin1String("ghsgl_add"))
        d = Forms::get<TF_Ghsgl_Add>();
    else if (openFrom == QLatin1String("ghsgl_modi"))
        d = Forms::get<TF_Ghsgl_Modi>();
    if (d) {
        // The type list is refilled first so that a type added here can be selected.
        d->fillTypes();
        d->selectType(current);
    }
    accept();
}
