/*
 * Maintains the regions in jxc_zone on top of the grid, name field and default box that come with
 * TypeListWindow. FormActivate opens the shared Q_Zone, and btnOKClick inserts or updates
 * depending on mode. Saving and deleting write through accountDb and then requery Q_Zone, so the
 * grid follows the table. Q_Zone is closed when the dialog finishes.
 */
#include "masterdata/zone.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/textutil.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/ui.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Zone::TF_Zone(QWidget* parent) : TypeListWindow(QStringLiteral("所属地区设置"), F_DataModule->Q_Zone, parent)
{
    auto* row = new QHBoxLayout;
    tkey = new QLineEdit(this);
    row->addWidget(new QLabel(QStringLiteral("输入地区信息查询："), this));
    row->addWidget(tkey, 1);
    m_top->insertLayout(0, row);
    cxGrid1->addColumn(QStringLiteral("编号"), QStringLiteral("z_sn"), 70);
    cxGrid1->addColumn(QStringLiteral("所属地区"), QStringLiteral("z_name"), 120);
    cxGrid1->addColumn(QStringLiteral("简码"), QStringLiteral("z_jm"), 70);
    GridColumn def{QStringLiteral("默认选择"), QStringLiteral("z_default"), 70};
    def.display = GridColumn::Display::Check;
    cxGrid1->addColumn(def);
    cxGrid1->setAutoWidth(true);
    tname->setMaxLength(16);
    connect(btnExit, &QPushButton::clicked, this, [this] { accept(); });
    connect(tkey, &QLineEdit::textChanged, this, [this] { searchKeys(); });
    connect(this, &QDialog::finished, this, [] { F_DataModule->Q_Zone.close(); });
}

void TF_Zone::FormActivate()
{
    // Clearing a non-empty key fires textChanged, so searchKeys drops the old filter before the
    // rows are loaded.
    tkey->clear();
    openQuery(F_DataModule->Q_Zone, QStringLiteral("select * from jxc_zone order by id"));
    // Only "Add" makes btnOKClick insert; with an empty mode it updates the current row.
    mode.clear();
    setBtnStatus(false);
}

void TF_Zone::searchKeys()
{
    // The key is matched in upper case anywhere in the text: " ab " turns into "%AB%". An empty
    // key clears the filter instead.
    const QString key = sanitizeSql(tkey->text().trimmed()).toUpper();
    if (key.isEmpty()) {
        cxGrid1->clearFilter();
        return;
    }
    const QString p = QLatin1Char('%') + key + QLatin1Char('%');
    cxGrid1->setFilter({{QStringLiteral("z_sn"), p}, {QStringLiteral("z_name"), p}, {QStringLiteral("z_jm"), p}}, true);
}

void TF_Zone::btnOKClick()
{
    const QString name = sanitizeName(tname->text().trimmed());
    // Tested after sanitizing, so a name that has nothing left is refused too.
    if (name.isEmpty()) {
        showMessage(QStringLiteral("地区名称必须填写！"));
        return;
    }
    // Starting the transaction takes the write lock, so no other workstation can add a region
    // between getNextCode and the insert. An exception before the commit lets the destructor roll
    // back.
    db::Transaction t(accountDb());
    // The reset has to come before the row is written, or it would wipe the new default as well.
    // With the box unticked, the other rows keep their flags.
    if (cbDefault->isChecked())
        execSql(QStringLiteral("update jxc_zone set z_default=0"));
    db::Params p;
    p.named = {{QStringLiteral("n"), name}, {QStringLiteral("j"), makeShortCode(name)},
               {QStringLiteral("d"), cbDefault->isChecked() ? 1 : 0}};
    db::Dataset& ds = F_DataModule->Q_Zone;
    // Only a new region draws a z_sn; a change keeps the old one, though z_jm is made anew from
    // the name.
    if (mode == QLatin1String("Add")) {
        p.named.insert(QStringLiteral("s"), getNextCode(QStringLiteral("jxc_zone"), QStringLiteral("z_sn")));
        accountDb().exec(QStringLiteral("insert into jxc_zone (z_sn,z_name,z_jm,z_default) values (:s,:n,:j,:d)"), p);
    } else if (!ds.isEmpty()) {
        p.named.insert(QStringLiteral("i"), ds.fieldByName(QStringLiteral("id")).asInteger());
        accountDb().exec(QStringLiteral("update jxc_zone set z_name=:n,z_jm=:j,z_default=:d where id=:i"), p);
    }
    t.commit();
    ds.requery();
    setBtnStatus(false);
}

void TF_Zone::btnDelClick()
{
    db::Dataset& ds = F_DataModule->Q_Zone;
    if (ds.isEmpty())
        return;
    db::Params p;
    p.named = {{QStringLiteral("n"), ds.fieldByName(QStringLiteral("z_name")).asString()}};
    // Use is looked up by region name, not by id; a single row from either table is enough to stop
    // the deletion before the clerk is asked.
    if (!accountDb()
             .query(QStringLiteral("select top 1 z_name from jxc_ghsxx where z_name=:n union "
                                   "select top 1 z_name from jxc_khxx where z_name=:n"),
                    p)
             .rows.isEmpty()) {
        showMessage(QStringLiteral("该地区供货商在使用，不能删除！"));
        return;
    }
    if (!Ui::get().ask(QStringLiteral("您确定要删除当前地区吗！"), QStringLiteral("系统提示")))
        return;
    p.named = {{QStringLiteral("i"), ds.fieldByName(QStringLiteral("id")).asInteger()}};
    accountDb().exec(QStringLiteral("delete from jxc_zone where id=:i"), p);
    ds.requery();
}
