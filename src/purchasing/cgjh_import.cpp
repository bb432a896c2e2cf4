#include "purchasing/cgjh_import.h"

#include "core/numberinput.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rounding.h"
#include "core/schema.h"
#include "coreui/sheetimport.h"
#include "coreui/docframe.h"
#include "platform/office/excel.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "purchasing/cgjh.h"

#include <QLabel>
#include <QPushButton>
#include <stdexcept>

TF_Cgjh_Import::TF_Cgjh_Import(QWidget* parent)
    : SheetImportWizard({QStringLiteral("采购单据导入"), 760,
                         QStringLiteral("请按模板的格式准备要导入的商品：第一列商品编号，第二列商品名称，第三列单价，"
                                        "第四列数量，第五列备注；第一行为标题行。模板中标题为红色的列,要求必须输入！"),
                         QStringLiteral("✔ 表示数据正确    ⚠ 表示数据存在问题，但可导入    ✘ 表示不可导入    "
                                        "“提示信息”列有详细说明"),
                         QStringLiteral("模板文件/采购进货单模板.xlsx"), QStringLiteral("打开")},
                        parent),
      steps(wizardPages()), cxGridView(stagedGrid())
{
    addStagedLineColumns(cxGridView);
}

bool TF_Cgjh_Import::readFile(const QString& path)
{
    // The template's five columns, found by their titles (so the detail
    // list's own export reads back), else by position.
    static const QStringList titles = {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价"),
                                       QStringLiteral("数量"), QStringLiteral("备注")};
    office::Sheet sheet;
    if (!readWorkbook(path, titles, &sheet))
        return false;
    QVector<int> col;
    for (const QString& title : titles)
        col << sheet.column(title);
    if (col[0] < 0 || col[3] < 0) {
        if (sheet.columnCount() < titles.size()) {
            showMessage(unreadableWorkbookText());
            return false;
        }
        col = {0, 1, 2, 3, 4};
    }
    // codes, names and notes as the sheet shows them; price and quantity as values
    auto text = [&](int r, int i) { return sheet.text(r, col[i]).trimmed(); };
    auto number = [&](int r, int i) { return sheet.numberText(r, col[i]); };
    stageSheet(sheet, [&](int r) {
        const QString sn = text(r, 0);
        const QString name = text(r, 1);
        const QString djText = number(r, 2).isEmpty() ? QStringLiteral("0") : number(r, 2);
        const QString slText = number(r, 3);
        // A cell that is no number the book can hold, or a negative
        // price, refuses its row, naming the cell; the other rows stay.
        StagedNumbers cells{r, titles};
        const double dj = cells.read(2, djText, numberinput::Sign::NotNegative);
        const double sl = slText.isEmpty() ? 0 : cells.read(3, slText);
        StagedVerdict v;
        v.checkGoods(sn, name);
        v.checkQuantity(slText, sl);
        if (!cells.refusal.isEmpty())
            v.refuse(cells.refusal);
        const double zje = lineAmount(dj, sl);
        accountDb().exec(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,a_name,t_ph) "
                                        "values (:sn,:dj,:sl,:zje,:dzl,:note,:aname,:ph)"),
                         db::Params::of({{"sn", sn}, {"dj", dj}, {"sl", sl}, {"zje", zje}, {"dzl", v.verdict},
                                         {"note", v.note}, {"aname", curAdminName}, {"ph", text(r, 4)}}));
        return v.refused();
    });
    return true;
}

void TF_Cgjh_Import::openStaged()
{
    openStagedLines();
}

void TF_Cgjh_Import::btnImportClick() { importInto(Forms::get<TF_Cgjh>()); }
