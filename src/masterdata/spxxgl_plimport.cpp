/*
 * Imports the component lines of one kit, whose code is in the shared passFlag, from a sheet with
 * codes and quantities. readSheet gives each row a verdict and stages it in jxc_tempspxf under the
 * current operator, openStaged shows the staged rows, and btnImportClick copies those with verdict
 * 0 to jxc_plxx. rowCount and problemCount carry the result from the reading to the closing
 * summary, so the import relies on a preceding readSheet.
 */
#include "masterdata/spxxgl_plimport.h"

#include "core/datamodule.h"
#include "core/numberinput.h"
#include "core/loginstate.h"
#include "core/schema.h"
#include "coreui/formats.h"
#include "coreui/sheetimport.h"
#include "masterdata/goodsstore.h"
#include "platform/office/excel.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/ui.h"

#include <QPushButton>
#include <QSet>


TF_Spxxgl_PlImport::TF_Spxxgl_PlImport(QWidget* parent)
    : SheetImportWizard({QStringLiteral("配料信息导入"), 720,
                         QStringLiteral("操作说明：\n1. 打开软件提供的Excel模板；\n2. 第一列填写配料的商品编号，第二列填写配料数量；\n"
                                        "3. 点击“打开文件(F2)”选择填好的文件；\n4. 检查无误后点击“导入(F5)”。"),
                         QStringLiteral("符号：  0 表示数据正确   1 表示数据存在问题，但可导入   2 表示不可导入"),
                         QStringLiteral("模板文件/配料模板.xlsx"), QStringLiteral("打开文件")},
                        parent),
      pages(wizardPages()), cxGrid4(stagedGrid())
{
    // The grid shows rows only once openStaged has opened this dataset.
    cxGrid4->setDataset(&F_DataModule->Q_JhImport);
    cxGrid4->addColumn(QStringLiteral(" "), "ts_dzl", 30);
    cxGrid4->addColumn(QStringLiteral("商品编号"), "g_sn", 90);
    cxGrid4->addColumn(QStringLiteral("商品名称"), "g_name", 150);
    cxGrid4->addColumn(QStringLiteral("单位"), "dw_name", 50);
    cxGrid4->addColumn(QStringLiteral("规格型号"), "gg_name", 80);
    cxGrid4->addColumn(QStringLiteral("数量"), "ts_sl", 60);
    cxGrid4->addColumn(QStringLiteral("提示信息"), "ts_note", 150);
    cxGrid4->setColumnFitsText(QStringLiteral("ts_note"));
    setQtyColumn(cxGrid4, QStringLiteral("ts_sl"));
}

void TF_Spxxgl_PlImport::FormActivate()
{
    // Counts of an earlier run would otherwise let btnImportClick pass its test for an empty
    // sheet.
    rowCount = 0;
    problemCount = 0;
    SheetImportWizard::FormActivate();
}

bool TF_Spxxgl_PlImport::readSheet(const QString& path)
{
    // The template's titles, and those of the kit list's own export (which
    // names the kit in a column of its own).
    ImportSheet sheet({{{QStringLiteral("配料编号"), QStringLiteral("商品编号")}, true},
                       {{QStringLiteral("配料数量"), QStringLiteral("数量")}, true, true},
                       {{QStringLiteral("产品编号")}, false, false, 0, true}},
                      {.code = 0});
    // Fails before anything is changed, so rows staged earlier remain.
    if (!sheet.read(path))
        return false;
    totalsLeftOut = sheet.totalsLeftOut();
    // An export of several kits: the rows of this kit when it is among
    // them, else every row.
    bool kitListed = false;
    // Row 0 holds the titles, and at(2) is negative when the sheet has no kit column. For a sheet
    // listing kits A and B, opening it for A takes only the rows of A, while opening it for C
    // takes them all.
    for (int r = 1; sheet.at(2) >= 0 && r < sheet.rowCount() && !kitListed; ++r)
        kitListed = sheet.cell(r, 2) == passFlag;
    // Clearing the old staging rows and adding the new ones is one transaction, so a failure
    // halfway does not leave a mixed list.
    db::Transaction t(accountDb());
    clearMyTempLines();
    rowCount = 0;
    problemCount = 0;
    QSet<QString> accepted;
    for (int r = 1; r < sheet.rowCount(); ++r) {
        // Rows of other kits are passed over before counting, so the summary does not include
        // them.
        if (kitListed && sheet.cell(r, 2) != passFlag)
            continue;
        ++rowCount;
        const QString n = sheet.cell(r, 0);
        const QString q = sheet.cell(r, 1);
        // Starts as importable; the checks that follow can only raise it to 2. Each one that fails
        // replaces the note, so the last one wins: an unknown goods with an empty quantity is
        // reported for its quantity.
        int code = 0;
        QString note = QStringLiteral("可顺利导入");
        // Another operator's provisional rows under a shared key are not
        // this kit's; a component listed twice in the sheet is taken once.
        const QString own = perOperator ? QStringLiteral(" and a_name=:o") : QString();
        if (accepted.contains(n) ||
            goodsstore::scalar("select pl_gsn from jxc_plxx where g_sn=:k and pl_gsn=:n" + own,
                               {{"k", passFlag}, {"n", n}, {"o", curAdminName}})
                .isValid()) {
            code = 2;
            note = QStringLiteral("该配料已存在");
        }
        if (n == passFlag) {   // a kit never holds itself
            code = 2;
            note = QStringLiteral("该配料信息不能加入");
        }
        if (!goodsstore::scalar("select g_sn from jxc_goods where g_sn=:n", {{"n", n}}).isValid()) {
            code = 2;
            note = QStringLiteral("商品不存在");
        }
        const std::optional<double> qread = numberinput::read(q);
        const bool numeric = qread.has_value();
        // The 0.0 for an unreadable text only serves the comparison below. The staged quantity is
        // null in that case, whereas a refused -3 is stored as -3.
        const double qv = qread.value_or(0.0);
        if (q.isEmpty()) {
            code = 2;
            note = QStringLiteral("数量不能为空");
        } else if (!numeric) {
            code = 2;
            note = QStringLiteral("数量不是有效的数字");
        } else if (qv <= 0) {
            code = 2;
            note = QStringLiteral("数量不能为零或负数");
        }
        // a row that imports says what of it stays out
        if (const QString left = sheet.untitledNote(r); code == 0 && !left.isEmpty())
            note = left;
        // Only importable codes are remembered as taken: if a code comes first with quantity 0 and
        // then with 2, the second row is still imported.
        if (code != 0)
            ++problemCount;
        else
            accepted.insert(n);
        // Refused rows are staged too, so that the operator sees them with their notes.
        accountDb().exec("insert into jxc_tempspxf (g_sn,ts_sl,ts_dzl,ts_note,a_name) values (:sn,:sl,:dzl,:note,:aname)",
                         db::Params{{{"sn", n},
                                     {"sl", numeric ? QVariant(qv) : QVariant()},
                                     {"dzl", code},
                                     {"note", note},
                                     {"aname", curAdminName}},
                                    {}});
    }
    t.commit();
    btnNext3->setEnabled(true);
    return true;
}

void TF_Spxxgl_PlImport::openStaged()
{
    db::Dataset& q = F_DataModule->Q_JhImport;
    // The outer join keeps rows whose code is not in jxc_goods, with empty names. Ordering by id
    // gives the order of the sheet.
    q.setSql("select a.*,b.g_name,dw_name,gg_name,color_name from jxc_tempspxf a left outer join jxc_goods b on "
             "a.g_sn=b.g_sn where a.a_name=:o order by a.id");
    q.params().named = {{"o", curAdminName}};
    q.open();
}

void TF_Spxxgl_PlImport::btnImportClick()
{
    // Tests the rows read, not the importable ones: a sheet with only refused rows goes on, adds
    // nothing and still gets its summary.
    if (rowCount == 0) {
        showMessage(QStringLiteral("模板中没有数据，不能进行导入操作！"));
        return;
    }
    {
        // The staged rows are cleared in the same transaction that copies them, so they cannot be
        // imported a second time.
        db::Transaction t(accountDb());
        // The staged g_sn is the component and becomes pl_gsn, while the kit's code goes into
        // g_sn.
        accountDb().exec("insert into jxc_plxx (g_sn,pl_sl,pl_gsn,a_name) select :k,ts_sl,g_sn,:o from jxc_tempspxf "
                         "where ts_dzl=0 and a_name=:o order by id",
                         db::Params{{{"k", passFlag}, {"o", curAdminName}}, {}});
        clearMyTempLines();
        t.commit();
    }
    // The summary needs the counts, so they are reset only afterwards.
    showMessage(summary(rowCount, problemCount, 0, totalsLeftOut));
    if (F_DataModule->Q_Plxx.active())
        F_DataModule->Q_Plxx.requery();
    F_DataModule->Q_JhImport.close();
    rowCount = 0;
    problemCount = 0;
    accept();
}
