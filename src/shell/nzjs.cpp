/*
 * Lets the operator settle all data up to a chosen date and lists the settlements recorded in
 * jxc_nj. FormActivate must run when the window is shown, as it proposes the date and fills the
 * grid; btn_OKClick then asks for confirmation, makes the backup if wanted, calls settlePeriod and
 * reloads the list. The grid reads F_DataModule->Q_Nzjs, a dataset that outlives the dialog and is
 * therefore closed by FormClose whenever the dialog finishes.
 */
#include "shell/nzjs.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/periodclose.h"
#include "coreui/formats.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"
#include "shell/backup.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// F_DataModule must exist before this dialog is built, because the grid is bound to its dataset
// here. The dataset itself is opened later, in FormActivate.
TF_Nzjs::TF_Nzjs(QWidget* parent)
    : QDialog(parent)
    , dateCg(new QDateEdit(this))
    , ldate(new QLabel(this))
    , chkBackup(new QCheckBox(QStringLiteral("结算时备份数据库"), this))
    , cxGrid1(new DataGrid(this))
    , btn_OK(new QPushButton(QStringLiteral("确定结算"), this))
    , btn_Export(new QPushButton(QStringLiteral("导出"), this))
    , btn_Exit(new QPushButton(QStringLiteral("退出"), this))
{
    setObjectName(QStringLiteral("F_Nzjs"));
    setWindowTitle(QStringLiteral("数据结算"));
    resize(760, 480);
    dateCg->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dateCg->setCalendarPopup(true);
    // Set only here, so a cleared box stays cleared when the same dialog is shown again.
    chkBackup->setChecked(true);
    ldate->setStyleSheet(QStringLiteral("color:#c0392b;"));
    cxGrid1->setDataset(&F_DataModule->Q_Nzjs);
    cxGrid1->addColumn(QStringLiteral("结算日期"), QStringLiteral("nj_jsrq"), 90);
    cxGrid1->addColumn(QStringLiteral("年份"), QStringLiteral("nj_year"), 90);
    cxGrid1->addColumn(QStringLiteral("结算项目"), QStringLiteral("nj_xm"), 120);
    cxGrid1->addColumn(QStringLiteral("单据数"), QStringLiteral("nj_ds"), 70);
    cxGrid1->addColumn(QStringLiteral("数量"), QStringLiteral("nj_sl"), 90);
    cxGrid1->addColumn(QStringLiteral("金额"), QStringLiteral("nj_je"), 100);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("结算日期："), this));
    top->addWidget(dateCg);
    top->addWidget(new QLabel(QStringLiteral("提示："), this));
    top->addWidget(ldate, 1);
    top->addWidget(chkBackup);
    auto* notes = new QLabel(QStringLiteral("数据结算前一定要备份数据库。结算日期(含)及之前的数据将被删除。\n"
                                            "提示：结算时需要较长时间，请耐心等待。\n"
                                            "注：库存盘点项的数量为盘点数量，金额为库存数量。"),
                             this);
    auto* bl = new QHBoxLayout;
    bl->addWidget(notes, 1);
    for (QPushButton* b : {btn_OK, btn_Export, btn_Exit}) {
        b->setAutoDefault(false);
        bl->addWidget(b);
    }
    auto* l = new QVBoxLayout(this);
    l->addLayout(top);
    l->addWidget(cxGrid1, 1);
    l->addLayout(bl);
    connect(dateCg, &QDateEdit::dateChanged, this, &TF_Nzjs::dateCgChange);
    connect(btn_OK, &QPushButton::clicked, this, &TF_Nzjs::btn_OKClick);
    connect(btn_Export, &QPushButton::clicked, this, &TF_Nzjs::btn_ExportClick);
    connect(btn_Exit, &QPushButton::clicked, this, &TF_Nzjs::btn_ExitClick);
    // however the window closes, its dataset goes with it
    connect(this, &QDialog::finished, this, &TF_Nzjs::FormClose);
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] { FormKeyDown(Qt::Key_Escape); });
}

void TF_Nzjs::FormActivate()
{
    btn_OK->setEnabled(true);
    // Proposes the last day of the previous year: on 2024-05-10, twelve months back is 2023-05-10,
    // which gives 2023-12-31.
    const QDate lastYear = Clock::today().addMonths(-12);
    dateCg->setDate(QDate(lastYear.year(), 12, 31));
    // setDate signals only a changed date, so the warning text is filled in by hand for the case
    // where the field already held this one.
    dateCgChange();
    openQuery(F_DataModule->Q_Nzjs, QStringLiteral("select * from jxc_nj order by nj_year desc,id"));
    cxGrid1->setDisplayFormat(QStringLiteral("nj_je"), moneyFormat(amountDecimals, sysParams.cs_hbfh));
    cxGrid1->setDisplayFormat(QStringLiteral("nj_sl"), qtyFormat(qtyDecimals));
    cxGrid1->setSummary(QStringLiteral("nj_ds"), Summary::Sum, QStringLiteral("0"));
    cxGrid1->setSummary(QStringLiteral("nj_sl"), Summary::Sum, summaryFormat(qtyDecimals));
    cxGrid1->setSummary(QStringLiteral("nj_je"), Summary::Sum, summaryFormat(amountDecimals));
    cxGrid1->setSummary(QStringLiteral("nj_jsrq"), Summary::Count, QStringLiteral("记录数：0"));
    // Amounts appear only to an operator who holds both the cost and the price right. This is
    // decided anew at each showing.
    cxGrid1->setColumnVisible(QStringLiteral("nj_je"), showCostRight && showPriceRight);
}

void TF_Nzjs::FormClose() { F_DataModule->Q_Nzjs.close(); }

// reject emits finished, so leaving by Escape or the exit button also closes the dataset through
// FormClose.
void TF_Nzjs::FormKeyDown(int key)
{
    if (key == Qt::Key_Escape)
        reject();
}

void TF_Nzjs::btn_ExitClick() { reject(); }

void TF_Nzjs::dateCgChange()
{
    ldate->setText(QStringLiteral("将删除： ") + dateCg->date().toString(QStringLiteral("yyyy-MM-dd"))
                   + QStringLiteral(" 及该日期之前的全部数据！"));
}

void TF_Nzjs::btn_ExportClick()
{
    gridexport::exportGrid(*cxGrid1);
}

bool TF_Nzjs::backup()
{
    // Before :: the compiler looks only for namespaces and types, so this names the namespace
    // although the method is called backup too. The book name with its suffix goes in as the first
    // argument, and the result tells btn_OKClick whether it may go on.
    return backup::backupOpenBookToProgramFolder(curZtName + QStringLiteral("(数据结算)"),
                                                 QStringLiteral("备份成功！备份文件保存在："));
}

void TF_Nzjs::btn_OKClick()
{
    const QString d = dateCg->date().toString(QStringLiteral("yyyy-MM-dd"));
    // Looks for a settlement not earlier than the chosen date. The year-first, zero-padded form
    // makes text order equal date order. The extra question comes only when a row is found; No
    // ends the run, Yes still leads to the main confirmation below.
    if (!accountDb()
             .query(QStringLiteral("select top 1 nj_year from jxc_nj where nj_year>=:d"), db::Params::of({{"d", d}}))
             .rows.isEmpty()
        && !askYesNo(d + QStringLiteral("日期已经结算过了，还要重新结算吗？")))
        return;
    if (!askYesNo(QStringLiteral("数据结算前将备份数据库。\r\n\r\n结算日期【") + d
                  + QStringLiteral("】及之前的所有数据将被删除。\r\n\r\n您确定要进行数据结算吗！")))
        return;
    // Stays disabled while the work runs, so a second click can't start another settlement.
    btn_OK->setEnabled(false);
    // the button comes back whatever happens, so a failed run can be retried
    struct Enable {
        QPushButton* b;
        // Runs on the early return after a failed backup, at the normal end, and while an
        // exception unwinds.
        ~Enable() { b->setEnabled(true); }
    } enable{btn_OK};
    // The backup has to come before settlePeriod, and a failed one stops the run with the data
    // untouched. With the box cleared, the settlement starts directly.
    if (chkBackup->isChecked() && !backup())
        return;
    settlePeriod(d);
    // Runs the same query as FormActivate again so that the grid shows the rows as they stand
    // after the settlement.
    openQuery(F_DataModule->Q_Nzjs, QStringLiteral("select * from jxc_nj order by nj_year desc,id"));
    showMessage(QStringLiteral("结算完成！"));
}
