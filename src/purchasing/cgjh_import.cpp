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
    // The template's five columns, by their titles (so the detail list's
    // own export reads back), else by their places.
    ImportSheet sheet({{{QStringLiteral("商品编号")}, true},
                       {{QStringLiteral("商品名称")}},
                       {{QStringLiteral("单价")}, true, true},
                       {{QStringLiteral("数量")}, true, true},
                       {{QStringLiteral("备注")}, false, false, textColumnLength(QStringLiteral("jxc_jhsp"), QStringLiteral("t_ph"))}});
    if (!sheet.read(path))
        return false;
    const QStringList titles = sheet.titles();
    stageSheet(sheet, [&](int r) {
        const QString sn = sheet.cell(r, 0);
        const QString name = sheet.cell(r, 1);
        const QString djText = sheet.cell(r, 2).isEmpty() ? QStringLiteral("0") : sheet.cell(r, 2);
        const QString slText = sheet.cell(r, 3);
        // A cell that is no number the book can hold, or a negative
        // price, refuses its row, naming the cell; the other rows stay.
        StagedNumbers cells{sheet.rowNumber(r), titles};
        const double dj = cells.read(2, djText, numberinput::Sign::NotNegative);
        const double sl = slText.isEmpty() ? 0 : cells.read(3, slText);
        StagedVerdict v;
        v.checkGoods(sn, name);
        v.checkQuantity(slText, sl);
        if (!cells.refusal.isEmpty())
            v.refuse(cells.refusal);
        if (const QString why = sheet.tooLong(r); !why.isEmpty())
            v.refuse(why);
        const double zje = lineAmount(dj, sl);
        accountDb().exec(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,a_name,t_ph) "
                                        "values (:sn,:dj,:sl,:zje,:dzl,:note,:aname,:ph)"),
                         db::Params::of({{"sn", sn}, {"dj", dj}, {"sl", sl}, {"zje", zje}, {"dzl", v.verdict},
                                         {"note", v.note}, {"aname", curAdminName},
                                         {"ph", sheet.cell(r, 4)}}));
        return v.refused();
    });
    return true;
}

void TF_Cgjh_Import::openStaged()
{
    openStagedLines();
}

void TF_Cgjh_Import::btnImportClick() { importInto(Forms::get<TF_Cgjh>()); }
