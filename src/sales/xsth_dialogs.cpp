/*
 * Builds the picker, line and approval dialogs of customer returns on their shared bases, giving
 * each a function that asks Forms for the return window they serve.
 */
#include "sales/xsth_dialogs.h"

#include "platform/ui/forms.h"
#include "sales/xsth.h"

namespace {
TF_DocFrame* returnWindow() { return Forms::get<TF_Xsth>(); }
}  // namespace

TF_Xsth_Add::TF_Xsth_Add(QWidget* parent)
    : TF_Spxs_Add(salesOptions(QStringLiteral("增加商品(顾客退货)"), &returnWindow), parent)
{
    checksStock = false;
}

TF_Xsth_Sele::TF_Xsth_Sele(QWidget* parent)
    : TF_Spxs_Sele(QStringLiteral("商品信息(顾客退货)"), &returnWindow, false, parent)
{
    m_noQuantity = QStringLiteral("数量不能为0！");
}

TF_Xsth_Check::TF_Xsth_Check(QWidget* parent) : TF_KindCheck(&returnWindow, QString(), parent) {}
