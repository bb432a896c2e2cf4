/*
 * Lists scan-to-pay records for a period and lets the operator delete one or ask after an
 * unconfirmed payment. A description built up front tells the list frame how to form the SQL and
 * add the extra filter and buttons, and the constructor then picks those widgets up. List,
 * deletion and payment query work on one dataset of the data module, so both buttons act on its
 * current row. Each checks the record through payrecords by its id before acting, since the listed
 * row may be out of date, and queries the list again afterwards.
 */
#include "reports/wxcx.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/payrecords.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
db::Dataset& records() { return F_DataModule->Q_Xjyh2; }
}  // namespace

// The lambdas hold parts by shared pointer because its widgets do not exist yet here: extend fills
// them in, and the SQL reads the payment type at the time it is built.
StatDesc TF_Wxcx::describe(const std::shared_ptr<Parts>& parts)
{
    StatDesc d;
    d.caption = QStringLiteral("微信支付宝业务查询");
    d.periodLabel = QStringLiteral("查询日期：");
    d.keyLabel = QStringLiteral("单号/操作员：");
    d.money = StatDesc::Anyone;
    StatView v;
    v.list = &records();
    v.sql = [parts](const StatFilter& f) {
        // 交易额 is money taken: a payment waiting for its query has taken
        // none that is known (its amount is told at its query)
        QString sql = QStringLiteral(
            "select *,(case when err_msg='%1' then 0 else total_fee/100 end) as xsje,refund_fee/100 as thje "
            "from jxc_wxfk where wx_time>=:d1 and wx_time<=:d2 ")
                          .arg(QString::fromUtf8(payrecords::kWaiting));
        // The text condition, and with it :key, enters the statement only when something was
        // typed.
        if (!f.key.isEmpty())
            sql += QStringLiteral(" and (gl_djh like :key or a_name like :key) ");
        const int t = parts->type ? parts->type->currentIndex() : 0;
        // Records with an empty or null trade_type count as WeChat; null needs its own test
        // because neither like nor = matches it. A type containing neither word shows up only
        // under 全部.
        if (t == 1)
            sql += QStringLiteral(" and (trade_type like '%weixin%' or trade_type='' or trade_type is null) ");
        else if (t == 2)
            sql += QStringLiteral(" and trade_type like '%alipay%' ");
        // This piece has no leading blank, so every condition before it must end in one, or :d2
        // and order would run together.
        return sql + QStringLiteral("order by id desc");
    };
    using C = DocColumn;
    v.columns = {{QStringLiteral("单据号"), QStringLiteral("gl_djh"), 120},
                 {QStringLiteral("授权码"), QStringLiteral("auth_code"), 140},
                 {QStringLiteral("交易额"), QStringLiteral("xsje"), 80, C::Money, C::Sum},
                 {QStringLiteral("交易类型"), QStringLiteral("trade_type"), 100},
                 {QStringLiteral("业务类型"), QStringLiteral("wx_flag"), 60},
                 {QStringLiteral("操作员IP"), QStringLiteral("mch_create_ip"), 100},
                 {QStringLiteral("时间"), QStringLiteral("wx_time"), 130},
                 {QStringLiteral("操作员"), QStringLiteral("a_name"), 70},
                 {QStringLiteral("提示信息"), QStringLiteral("err_msg"), 120},
                 {QStringLiteral("机器订单号"), QStringLiteral("transaction_id"), 160},
                 {QStringLiteral("第三方订单号"), QStringLiteral("out_transaction_id"), 160}};
    // kept in the result but not shown
    for (const char* f : {"id", "out_trade_no", "refund_fee", "service", "out_refund_no", "err_code", "refund_id",
                          "mch_id", "time_end"})
        v.columns << C{QString(), QString::fromLatin1(f), 60};
    v.report = QStringLiteral("wxcx");
    v.datasetName = QStringLiteral("frxDBDataset1");
    v.numberField.clear();
    v.countField = QStringLiteral("gl_djh");
    d.views = {v};
    d.extend = [parts](StatPanel& p) {
        parts->type = new QComboBox;
        parts->type->setObjectName(QStringLiteral("comZffs"));
        parts->type->addItems({QStringLiteral("全部"), QStringLiteral("微信支付"), QStringLiteral("支付宝支付")});
        // before 查询(F2), as the other filters stand
        const int at = p.filterRow->indexOf(p.btnSearch2);
        p.filterRow->insertWidget(at < 0 ? p.filterRow->count() : at, new QLabel(QStringLiteral("支付方式：")));
        // The label has just pushed the search button one place on, so at + 1 lies between the
        // two: with the button at 4, label, box and button end at 4, 5 and 6. Without the button
        // in the row both are appended, count() having grown by the label.
        p.filterRow->insertWidget(at < 0 ? p.filterRow->count() : at + 1, parts->type);
        parts->remove = new QPushButton(QStringLiteral("删除"));
        parts->remove->setObjectName(QStringLiteral("btn_Dele"));
        p.buttonRow->insertWidget(0, parts->remove);
        parts->query = new QPushButton(QStringLiteral("付款查询"));
        parts->query->setObjectName(QStringLiteral("btn_Fkcx"));
        // Also inserted at 0, so this button ends up to the left of 删除.
        p.buttonRow->insertWidget(0, parts->query);
    };
    // every activation starts on all payment types
    d.activated = [parts](StatPanel&) { parts->type->setCurrentIndex(0); };
    return d;
}

// Parts is made before the base class is built, as describe() needs it then and m_parts does not
// exist yet.
TF_Wxcx::TF_Wxcx(QWidget* parent) : TF_Wxcx(std::make_shared<Parts>(), parent) {}

// The base must come first: building the frame runs extend, and only then do the pointers copied
// here point to widgets.
TF_Wxcx::TF_Wxcx(const std::shared_ptr<Parts>& parts, QWidget* parent)
    : TF_StatWindow(describe(parts), parent), comZffs(parts->type), btn_Dele(parts->remove), btn_Fkcx(parts->query),
      m_parts(parts)
{
    setObjectName(QStringLiteral("F_Wxcx"));
    connect(btn_Dele, &QPushButton::clicked, this, [this] { btn_DeleClick(); });
    connect(btn_Fkcx, &QPushButton::clicked, this, [this] { btn_FkcxClick(); });
}

void TF_Wxcx::FormActivate() { TF_StatWindow::FormActivate(); }

void TF_Wxcx::btnSearch1Click() { panel->search(); }

void TF_Wxcx::btn_DeleClick()
{
    if (!records().active() || records().isEmpty())
        return;
    const qint64 id = records().fieldByName(QStringLiteral("id")).asInteger();
    // An empty text means the record may go; a refusal is shown before the operator is asked to
    // confirm anything.
    if (const QString why = payrecords::removalRefusal(id); !why.isEmpty()) {
        showMessage(why);
        return;
    }
    if (!Ui::get().ask(QStringLiteral("您确定要删除该信息吗！")))
        return;
    // core asks again: another workstation may have paid or queried meanwhile
    const QString why = payrecords::remove(id);
    // Queried again on refusal too, so the list behind the message shows the current state.
    records().requery();
    if (!why.isEmpty())
        showMessage(why);
}

void TF_Wxcx::btn_FkcxClick()
{
    if (!records().active() || records().isEmpty())
        return;
    // a waiting payment is asked after here too, whatever became of its
    // sale: none is left without a way to its query
    const payrecords::Waiting w = payrecords::waitingRow(records().fieldByName(QStringLiteral("id")).asInteger());
    // An id of 0 means the record is no longer waiting, so the stale list is refreshed before the
    // operator is told.
    if (!w.id) {
        records().requery();
        showMessage(QStringLiteral("该记录不是尚未确认的收款，无需查询！"));
        return;
    }
    // The payment window is opened by class name alone, so number, amount and mode must be set
    // beforehand. The amount comes from the waiting record, since xsje in the list is 0 while a
    // payment waits.
    payDocNo = w.docNo;
    payAmount = payprotocol::yuanText(w.fen);
    modiDateFlag = QString::fromLatin1(payrecords::kQueryOnly);
    Forms::showByClassName(QStringLiteral("TF_Wxfk"));
    // Cleared so that a later payment does not start with this record's number, amount or
    // query-only mode.
    payDocNo.clear();
    payAmount.clear();
    modiDateFlag.clear();
    records().requery();
}

void TF_Wxcx::btn_Export0Click() { panel->exportList(); }

void TF_Wxcx::btn_PrinClick() { panel->printList(); }
