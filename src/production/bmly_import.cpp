#include "production/bmly_import.h"

#include "core/datamodule.h"
#include "core/oplog.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/numberinput.h"
#include "core/proposals.h"
#include "core/rounding.h"
#include "core/schema.h"
#include "coreui/inputrules.h"
#include "coreui/sheetimport.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "production/bmly.h"

#include <QLabel>
#include <QPushButton>

TF_Bmly_Import::TF_Bmly_Import(QWidget* parent)
    : SheetImportWizard({QStringLiteral("部门领用单数据导入"), 720,
                         QStringLiteral("请按模板的格式准备要导入的商品：第一列商品编号，第二列商品名称，第三列数量，"
                                        "第四列备注；第一行为标题行。"),
                         QStringLiteral("✔ 表示数据正确    ⚠ 表示数据存在问题，但可导入    ✘ 表示不可导入    "
                                        "“提示信息”列有详细说明"),
                         QStringLiteral("模板文件/部门领用单模板.xlsx"), QStringLiteral("打开")},
                        parent),
      cxGridView(stagedGrid())
{
    addStagedLineColumns(cxGridView);
}

bool TF_Bmly_Import::readFile(const QString& path)
{
    ImportSheet sheet({{{QStringLiteral("商品编号")}, true},
                       {{QStringLiteral("商品名称")}},
                       {{QStringLiteral("数量")}, true, true},
                       {{QStringLiteral("备注")}, false, false,
                        textColumnLength(QStringLiteral("jxc_bmlysp"), QStringLiteral("t_ph"))}});
    if (!sheet.read(path))
        return false;
    auto* w = Forms::get<TF_Bmly>();
    const QString warehouse = w->warehouseKey();
    const QString date = w->docDate().left(10);
    const QStringList titles = sheet.titles();
    stageSheet(sheet, [&](int r) {
        const QString sn = sheet.cell(r, 0);
        const QString name = sheet.cell(r, 1);
        const QString slText = sheet.cell(r, 2);
        StagedNumbers cells{sheet.rowNumber(r), titles};
        const double sl = slText.isEmpty() ? 0 : cells.read(2, slText);
        // the goods as the warehouse holds them
        const db::Result g = accountDb().query(
            QStringLiteral("select a.g_name from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and a.g_sn=:g and b.ck_sn=:w"),
            db::Params::of({{"g", sn}, {"w", warehouse}}));
        StagedVerdict v;
        if (!g.rows.isEmpty() && g.rows[0][0].toString() != name)
            v.nameDiffers();
        v.checkQuantity(slText, sl);
        if (!cells.refusal.isEmpty())
            v.refuse(cells.refusal);
        if (const QString why = sheet.tooLong(r); !why.isEmpty())
            v.refuse(why);
        if (g.rows.isEmpty())
            v.refuse(QStringLiteral("商品不存在"));
        const double cost = v.refused() ? 0 : getCostPrice(sn, warehouse, date);
        double zje = lineAmount(cost, sl);
        if (isTrue(sysParams.cs_zjews))
            zje = roundTo(zje, totalDecimals());
        // the verdict rides in ts_dzl, which the requisition's lines do not take
        accountDb().exec(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,ghs_sn,a_name,"
                                        "t_ph) values (:sn,:dj,:sl,:zje,:v,:note,:vt,:op,:ph)"),
                         db::Params::of({{"sn", sn}, {"dj", cost}, {"sl", sl}, {"zje", zje}, {"v", v.verdict},
                                         {"note", v.note}, {"vt", QString::number(v.verdict)}, {"op", curAdminName},
                                         {"ph", sheet.cell(r, 3)}}));
        return v.refused();
    });
    return true;
}

void TF_Bmly_Import::btnImportClick() { importInto(Forms::get<TF_Bmly>()); }
