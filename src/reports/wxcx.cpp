#include "reports/wxcx.h"

#include "core/datamodule.h"
#include "core/payrecords.h"
#include "core/reportvars.h"
#include "core/textutil.h"
#include "coreui/listprint.h"
#include "coreui/period.h"
#include "masterdata/listframe.h"
#include "platform/os/clock.h"
#include "platform/report/report.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
db::Dataset& records() { return F_DataModule->Q_Xjyh2; }

QDateEdit* dateBox()
{
    auto* d = new QDateEdit;
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setMaximumDate(QDate(9999, 12, 31));
    return d;
}
}  // namespace

TF_Wxcx::TF_Wxcx(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Wxcx"));
    setWindowTitle(QStringLiteral("微信支付宝业务查询"));
    resize(1000, 560);
    auto* v = new QVBoxLayout(this);
    listframe::buttonBar(v, this,
                         {{&btn_Dele, "删除"}, {&btn_Export0, "导出"}, {&btn_Prin, "打印"}, {&btn_Exit, "退出"}});
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("查询日期：")));
    tdate11 = dateBox();
    tdate12 = dateBox();
    row->addWidget(tdate11);
    row->addWidget(new QLabel(QStringLiteral("至")));
    row->addWidget(tdate12);
    btnMenu1 = new QToolButton;
    btnMenu1->setText(QStringLiteral("▼"));
    btnMenu1->setPopupMode(QToolButton::InstantPopup);
    PopupMenu_Date = new QMenu(btnMenu1);
    period::fillMenu(PopupMenu_Date, this, [this](const QString& item) { setPeriod(item); });
    btnMenu1->setMenu(PopupMenu_Date);
    row->addWidget(btnMenu1);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("单号/操作员：")));
    tKey1 = new QLineEdit;
    windowkeys::discardSearchChars(tKey1);
    row->addWidget(tKey1, 1);
    row->addWidget(new QLabel(QStringLiteral("支付方式：")));
    comZffs = new QComboBox;
    comZffs->addItems({QStringLiteral("全部"), QStringLiteral("微信支付"), QStringLiteral("支付宝支付")});
    row->addWidget(comZffs);
    btnSearch1 = new QPushButton(QStringLiteral("查询(F2)"));
    row->addWidget(btnSearch1);
    v->addLayout(row);

    cxGrid1View = new DataGrid(this);
    cxGrid1View->setObjectName(QStringLiteral("cxGrid1View"));
    const struct {
        const char *caption, *field;
        int width;
        bool visible;
    } columns[] = {{"单据号", "gl_djh", 120, true},       {"授权码", "auth_code", 140, true},
                   {"交易额", "xsje", 80, true},          {"交易类型", "trade_type", 100, true},
                   {"业务类型", "wx_flag", 60, true},     {"操作员IP", "mch_create_ip", 100, true},
                   {"时间", "wx_time", 130, true},        {"操作员", "a_name", 70, true},
                   {"提示信息", "err_msg", 120, true},    {"机器订单号", "transaction_id", 160, true},
                   {"第三方订单号", "out_transaction_id", 160, true},
                   {"id", "id", 50, false},               {"out_trade_no", "out_trade_no", 100, false},
                   {"refund_fee", "refund_fee", 60, false}, {"service", "service", 100, false},
                   {"out_refund_no", "out_refund_no", 100, false}, {"错误代码", "err_code", 80, false},
                   {"refund_id", "refund_id", 100, false}, {"mch_id", "mch_id", 100, false},
                   {"time_end", "time_end", 100, false}};
    for (const auto& c : columns)
        cxGrid1View->addColumn(QString::fromUtf8(c.caption), QString::fromLatin1(c.field), c.width, c.visible);
    cxGrid1View->setDisplayFormat(QStringLiteral("xsje"), QStringLiteral(",0.00;-,0.00"));
    cxGrid1View->setSummary(QStringLiteral("gl_djh"), Summary::Count, QStringLiteral("记录数：0"));
    cxGrid1View->setSummary(QStringLiteral("xsje"), Summary::Sum, QStringLiteral(",0.00;-,0.00"));
    cxGrid1View->setDataset(&records());
    v->addWidget(cxGrid1View, 1);

    connect(btnSearch1, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
    connect(btn_Dele, &QPushButton::clicked, this, [this] { btn_DeleClick(); });
    connect(btn_Export0, &QPushButton::clicked, this, [this] { btn_Export0Click(); });
    connect(btn_Prin, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
    connect(btn_Exit, &QPushButton::clicked, this, [this] { btn_ExitClick(); });
    // F2 and Esc act wherever the focus is in the window
    windowkeys::onKey(this, QKeySequence(Qt::Key_F2), [this] { btnSearch1Click(); });
    windowkeys::enterMovesFocus(this);
    connect(this, &QDialog::finished, this, [this] { FormClose(); });
}

void TF_Wxcx::FormActivate()
{
    const QDate t = Clock::today();
    tdate11->setDate(QDate(t.year(), t.month(), 1));
    tdate12->setDate(t);
    comZffs->setCurrentIndex(0);
    btnSearch1Click();
}

void TF_Wxcx::setPeriod(const QString& item)
{
    const auto [from, to] = period::of(item);
    tdate11->setDate(from);
    tdate12->setDate(to);
    btnSearch1Click();
}

void TF_Wxcx::btnSearch1Click()
{
    const QString key = sanitizeSql(tKey1->text().trimmed());
    QString sql = QStringLiteral(
        "select *,total_fee/100 as xsje,refund_fee/100 as thje from jxc_wxfk where wx_time>=:d1 and wx_time<=:d2 ");
    db::Params p = db::Params::of({{"d1", tdate11->date().toString(QStringLiteral("yyyy-MM-dd"))},
                                   {"d2", tdate12->date().toString(QStringLiteral("yyyy-MM-dd")) +
                                              QStringLiteral(" 23:59:59")}});
    if (!key.isEmpty()) {
        sql += QStringLiteral(" and (gl_djh like :k or a_name like :k) ");
        p.named.insert(QStringLiteral("k"), QLatin1Char('%') + key + QLatin1Char('%'));
    }
    if (comZffs->currentIndex() == 1)
        sql += QStringLiteral(" and (trade_type like '%weixin%' or trade_type='' or trade_type is null) ");
    else if (comZffs->currentIndex() == 2)
        sql += QStringLiteral(" and trade_type like '%alipay%' ");
    sql += QStringLiteral("order by id desc");
    setQuerySql(records(), sql);
    records().params() = p;
    records().open();
}

void TF_Wxcx::btn_DeleClick()
{
    if (!records().active() || records().isEmpty())
        return;
    const qint64 id = records().fieldByName(QStringLiteral("id")).asInteger();
    if (!Ui::get().ask(QStringLiteral("您确定要删除该信息吗！")))
        return;
    payrecords::remove(id);
    records().requery();
}

void TF_Wxcx::btn_Export0Click()
{
    if (records().active() && !records().isEmpty())
        listframe::exportGrid(cxGrid1View);
}

void TF_Wxcx::btn_PrinClick()
{
    if (!records().active() || records().isEmpty())
        return;
    report::Report r;
    if (!openListReport(r, QStringLiteral("wxcx"), &records(), QStringLiteral("frxDBDataset1")))
        return;
    r.setVariable(QStringLiteral("date1"), reportText(tdate11->date().toString(QStringLiteral("yyyy-MM-dd"))));
    r.setVariable(QStringLiteral("date2"), reportText(tdate12->date().toString(QStringLiteral("yyyy-MM-dd"))));
    r.showPreview();
}

void TF_Wxcx::FormClose() { records().close(); }
