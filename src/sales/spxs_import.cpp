#include "sales/spxs_import.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "core/numberinput.h"
#include "core/proposals.h"
#include "core/rounding.h"
#include "core/schema.h"
#include "core/oplog.h"
#include "coreui/sheetimport.h"
#include "platform/office/excel.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "sales/spxs.h"

#include <QLabel>
#include <QPushButton>

TF_Spxs_Import::TF_Spxs_Import(QWidget* parent)
    : SheetImportWizard({QStringLiteral("销售单数据导入"), 760,
                         QStringLiteral("请按模板的格式准备要导入的商品：第一列商品编号，第二列商品名称，第三列单价，"
                                        "第四列折扣，第五列数量，第六列备注；第一行为标题行。"),
                         QStringLiteral("✔ 表示数据正确    ⚠ 表示数据存在问题，但可导入    ✘ 表示不可导入    "
                                        "“提示信息”列有详细说明"),
                         QStringLiteral("模板文件/商品销售单模板.xlsx"), QStringLiteral("打开")},
                        parent),
      steps(wizardPages()), cxGridView(stagedGrid())
{
    addStagedLineColumns(cxGridView, 200);
}

bool TF_Spxs_Import::readFile(const QString& path)
{
    ImportSheet sheet({{{QStringLiteral("商品编号")}, true},
                       {{QStringLiteral("商品名称")}},
                       {{QStringLiteral("单价")}, true, true},
                       {{QStringLiteral("折扣")}, false, true},
                       {{QStringLiteral("数量")}, true, true},
                       {{QStringLiteral("备注")}, false, false,
                        textColumnLength(QStringLiteral("jxc_lsxssp"), QStringLiteral("t_ph"))}});
    if (!sheet.read(path))
        return false;
    auto* w = Forms::get<TF_Spxs>();
    const QString warehouse = w->warehouseKey();
    const QString date = w->docDate().left(10);
    const double floor = sysParams.cs_zdzk.toDouble();
    // with discounts switched off the sales window shows no rate, so none
    // but 1 may come in unseen
    const bool discounts = isTrue(sysParams.cs_jhzk);
    const QStringList titles = sheet.titles();
    stageSheet(sheet, [&](int r) {
        const QString sn = sheet.cell(r, 0);
        const QString name = sheet.cell(r, 1);
        const QString djText = sheet.cell(r, 2).isEmpty() ? QStringLiteral("0") : sheet.cell(r, 2);
        const QString rateText = sheet.cell(r, 3).isEmpty() ? QStringLiteral("1") : sheet.cell(r, 3);
        const QString slText = sheet.cell(r, 4);
        // A cell that is no number refuses its row, naming the cell.
        StagedNumbers cells{sheet.rowNumber(r), titles};
        const double dj = cells.read(2, djText);
        const double rate = cells.read(3, rateText);
        const double sl = slText.isEmpty() ? 0 : cells.read(4, slText);
        StagedVerdict v;
        v.checkGoods(sn, name);
        v.checkQuantity(slText, sl);
        if (dj < 0)
            v.refuse(QStringLiteral("单价不能为负数"));
        // the line dialogs' bounds on the rate hold for imported lines too
        if (rate <= 0)
            v.refuse(QStringLiteral("打折率错误"));
        else if (!discounts && rate != 1)
            v.refuse(QStringLiteral("未启用折扣功能，折扣只能为1"));
        else if (rate < floor)
            v.refuse(QStringLiteral("打折率不能低于最低折扣：%1").arg(sysParams.cs_zdzk));
        if (!cells.refusal.isEmpty())
            v.refuse(cells.refusal);
        if (const QString why = sheet.tooLong(r); !why.isEmpty())
            v.refuse(why);
        const double cost = v.refused() ? 0 : getCostPrice(sn, warehouse, date);
        accountDb().exec(
            QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,ghs_sn,a_name,ts_cbj,"
                           "ts_zcb,t_zp,t_ph) values (:sn,:dj,:sl,:zje,:dzl,:note,:v,:aname,:cbj,:zcb,'',:ph)"),
            db::Params::of({{"sn", sn}, {"dj", dj}, {"sl", sl}, {"zje", lineAmount(dj * rate, sl)}, {"dzl", rate},
                            {"note", v.note}, {"v", QString::number(v.verdict)}, {"aname", curAdminName},
                            {"cbj", cost}, {"zcb", lineAmount(cost, sl)}, {"ph", sheet.cell(r, 5)}}));
        return v.refused();
    });
    return true;
}

void TF_Spxs_Import::openStaged()
{
    db::Dataset& q = F_DataModule->Q_JhImport;
    q.setSql(QStringLiteral("select case a.ghs_sn when '0' then '✔' when '1' then '⚠' else '✘' end as mark,a.*,"
                            "b.dw_name,b.g_name,gg_name,color_name from jxc_tempspxf a left outer join jxc_goods b "
                            "on a.g_sn=b.g_sn where a.a_name=:op order by a.id"));
    q.params() = db::Params::of({{"op", curAdminName}});
    q.open();
}

void TF_Spxs_Import::btnImportClick() { importInto(Forms::get<TF_Spxs>()); }
