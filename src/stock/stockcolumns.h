#pragma once
#include "coreui/gridtools.h"

#include <QList>

// Columns the stock documents' descriptors share.
namespace stockcolumns {
// 商品编号, 商品名称, 单位, 规格型号 and 颜色 of a line.
inline QList<DocColumn> goods()
{
    return {{QStringLiteral("商品编号"), QStringLiteral("g_sn"), 80},
            {QStringLiteral("商品名称"), QStringLiteral("g_name"), 150},
            {QStringLiteral("单位"), QStringLiteral("dw_name"), 40},
            {QStringLiteral("规格型号"), QStringLiteral("gg_name"), 80},
            {QStringLiteral("颜色"), QStringLiteral("color_name"), 50, DocColumn::Colour}};
}
// The footer "记录数：" with the row count under the second column.
inline QList<DocColumn> counted(QList<DocColumn> cols)
{
    cols[0].footerCaption = QStringLiteral("记录数：");
    cols[1].footer = DocColumn::Count;
    return cols;
}
}  // namespace stockcolumns
