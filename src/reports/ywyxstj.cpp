#include "reports/ywyxstj.h"

#include "core/datamodule.h"
#include "reports/salesmanstats.h"

StatDesc TF_Ywyxstj::desc()
{
    using C = DocColumn;
    StatDesc d;
    d.caption = QStringLiteral("业务员销售统计");
    d.keyLabel.clear();
    d.handler = true;
    d.money = StatDesc::ByKind;
    d.exportButton = true;

    StatView staff;
    staff.caption = QStringLiteral("业务员业绩统计");
    staff.list = &F_DataModule->Q_Xstj5;
    staff.report = QStringLiteral("ywyxstc");
    staff.numberField.clear();
    staff.sql = [](const StatFilter& f) {
        return salesmanstats::performanceSql(false, f.handler.isEmpty() ? QString()
                                                                         : QStringLiteral(" and u_name like :user"));
    };
    staff.columns = {{QStringLiteral("业务员名称"), QStringLiteral("u_name"), 100, C::Text, C::Count,
                      QStringLiteral("业务员数量:")},
                     {QStringLiteral("销售金额"), QStringLiteral("yfje"), 90, C::Money, C::Sum},
                     {QStringLiteral("退货金额"), QStringLiteral("thje"), 90, C::Money, C::Sum},
                     {QStringLiteral("合计金额"), QStringLiteral("hjje"), 90, C::Money, C::Sum},
                     {QStringLiteral("已回收金额"), QStringLiteral("sfje"), 90, C::Money, C::Sum},
                     {QStringLiteral("未回收金额"), QStringLiteral("wfje"), 90, C::Money, C::Sum},
                     {QStringLiteral("提成比例"), QStringLiteral("u_tc"), 70},
                     {QStringLiteral("提成金额"), QStringLiteral("tcje"), 90, C::Money, C::Sum}};

    // the customers of the chosen salesman (the first of that name)
    StatView customers;
    customers.caption = QStringLiteral("各客户业务金额明细");
    customers.list = &F_DataModule->Q_Xstj6;
    customers.numberField.clear();
    customers.sql = [](const StatFilter& f) {
        return salesmanstats::customerSql(
            f.handler.isEmpty() ? QStringLiteral("''")
                                : QStringLiteral("(select min(u_sn) from jxc_user where u_name like :user)"));
    };
    customers.columns = {{QStringLiteral("客户名称"), QStringLiteral("kh_name"), 140, C::Text, C::Count,
                          QStringLiteral("客户合计：")},
                         {QStringLiteral("销售合计金额"), QStringLiteral("hjje"), 100, C::Money, C::Sum},
                         {QStringLiteral("已回收金额"), QStringLiteral("sfje"), 100, C::Money, C::Sum},
                         {QStringLiteral("未回收金额"), QStringLiteral("wfje"), 100, C::Money, C::Sum}};
    d.views = {staff, customers};
    return d;
}

TF_Ywyxstj::TF_Ywyxstj(QWidget* parent) : TF_StatWindow(desc(), parent) {}
