/*
 * Shows and stores the system settings: company data, program parameters and the mailbox for the
 * daily mail. Check boxes and combo boxes are built from tables and kept in maps keyed by their
 * database column, so fillFromDatabase and saveValue can loop over them instead of naming each
 * one. FormActivate loads the values and decides whether the mail group is shown, and saveValue
 * relies on that decision. A test mail can be sent from the values on screen; it runs beside the
 * window through m_mail and comes back in mailSent.
 */
#include "shell/xtcs.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/schema.h"
#include "core/textutil.h"
#include "platform/net/smtp.h"
#include "shell/sendmail.h"
#include "platform/os/programfolder.h"
#include "platform/ui/ui.h"
#include "platform/ui/windowkeys.h"
#include "shell/params.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {


struct BitSetting {
    const char* caption;
    const char* column;
};
// The position in the table is the position on the page, filled from left to right. A new entry
// needs no further code for loading and saving, as long as jxc_xtcs has the column.
const BitSetting kBits[] = {
    {"销售时允许修改销售单价", "cs_xgdj"}, {"库存为零时允许采购退货、销售", "cs_kc"},
    {"采购退货时只能退该供货商供应的商品", "cs_ct"}, {"销售退货时只能退向该客户销售过的商品", "cs_xt"},
    {"采购时显示当前供货商历史信息", "cs_employ"}, {"销售时显示当前客户历史信息", "cs_activate"},
    {"单据保存后直接审核(选中后审核权限将被忽略)", "cs_shdj"}, {"销售单据保存时自动打印", "cs_djzddy"},
    {"采购单保存时自动打印", "cs_cs016"}, {"单据保存之前不能打印", "cs_bcqdy"},
    {"在商品信息中加入颜色信息", "cs_ys"}, {"在商品信息中加入货架信息", "cs_huojia"},
    {"在商品信息中加入产地信息", "cs_chandi"}, {"出入库时显示商品备注信息", "cs_possk"},
    {"程序启动时弹出提醒窗口", "cs_tx"}, {"程序启动时显示每日一贴", "cs_mryt"},
    {"选择商品时，双击商品可以自动选择", "cs_tmzdsc"}, {"选择商品时，按回车键开始查询", "cs_hcj"},
    {"使用固定成本价--成本均价", "cs_cs009"}, {"打印销售单时选择打印格式", "cs_cs010"},
    {"打印采购单时选择打印格式", "cs_cs011"}, {"启用商品等级批发价(1--5级)", "cs_cs013"},
    {"销售单日期记录到分秒", "cs_cs014"}, {"采购进货或销售时有原始单号", "cs_ysdh"},
    {"销售时允许修改销售成本价", "cs_cs002"}, {"客户预付款不足时给出提醒", "cs_cs001"},
};
// Boxes that sit beside a number edit instead of in the list.
const BitSetting kNumberBits[] = {
    {"合计金额保留", "cs_zjews"}, {"销售单使用固定", "cs_cs015"}, {"采购单使用固定", "cs_cs019"},
    {"启用商品折扣功能", "cs_jhzk"},
};

// The choices stand in one string, separated by |, and the database keeps the index. With
// 实付结算|余额记帐 the stored 0 means the first and 1 the second, so reordering the choices would change
// the meaning of values already stored.
struct ComboSetting {
    const char* caption;
    const char* column;
    const char* items;
};
const ComboSetting kCombos[] = {
    {"采购进货、采购退货的单价显示为：", "cs_cgdj", "平均进价|最近进价|预设进价"},
    {"销售时默认销售价格显示为：", "cs_xsdj", "预设售价|该客户上次售价"},
    {"库存调拨单价使用", "cs_dbdj", "成本均价|预设售价|预设进价"},
    {"应收应付与实收实付之间的差额用", "cs_xsjgts", "平摊法|优惠商品"},
    {"支付方式默认为", "cs_activatets", "实付结算|余额记帐"},
    {"商品销售实收金额默认为", "cs_xsje", "应收金额|零"},
    {"采购进货实付金额默认为", "cs_cgje", "应付金额|零"},
    {"采购、销售单据日期默认为", "cs_djrq", "系统日期|上单日期"},
    {"采购单、销售单商品打印顺序", "cs_dysx", "默认顺序|商品编号顺序|商品名称顺序"},
};

QString S(const char* s) { return QString::fromUtf8(s); }

// The box holds whole numbers from 0 to max; QSpinBox pulls a stored value outside that range to
// the nearest end.
QSpinBox* spin(QWidget* p, int max)
{
    auto* s = new QSpinBox(p);
    s->setRange(0, max);
    s->setFixedWidth(56);
    return s;
}

}  // namespace

// The type is the index of the mailbox box: 2 takes the whole account from publicmail.ini and
// ignores the other arguments, any other type uses what was passed in. A missing file or key gives
// empty strings rather than an error, so the caller has to check the account with complete().
MailAccount mailAccountFor(int type, const QString& address, const QString& server, const QString& password)
{
    if (type == 2) {
        // the installer's, beside the program; shipped empty
        QSettings ini(ProgramFolder::file(QStringLiteral("publicmail.ini")), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("PublicMailbox"));
        return {ini.value(QStringLiteral("Sender")).toString().trimmed(),
                ini.value(QStringLiteral("Server")).toString().trimmed(),
                ini.value(QStringLiteral("Password")).toString().trimmed()};
    }
    return {address.trimmed(), server.trimmed(), password.trimmed()};
}

TF_Xtcs::TF_Xtcs(QWidget* parent)
    : QDialog(parent), pages(new QTabWidget(this))
{
    setObjectName(QStringLiteral("F_Xtcs"));
    setWindowTitle(QStringLiteral("系统设置"));

    // 公司信息
    auto* company = new QWidget;
    auto* cg = new QGridLayout(company);
    tname = new QLineEdit(company);
    tjc = new QLineEdit(company);
    ttele = new QLineEdit(company);
    tlxr = new QLineEdit(company);
    taddress = new QLineEdit(company);
    tname->setMaxLength(64);
    tjc->setMaxLength(32);
    ttele->setMaxLength(32);
    tlxr->setMaxLength(32);
    taddress->setMaxLength(100);
    // The label and its edit share row r, which moves on only with the edit. After five pairs r is
    // 5, and the stretch on that empty row keeps the fields together at the top.
    int r = 0;
    for (auto [label, e] : {std::pair<const char*, QLineEdit*>{"公司全名：", tname}, {"公司简名：", tjc},
                            {"联系电话：", ttele}, {"联系人：", tlxr}, {"联系地址：", taddress}}) {
        cg->addWidget(new QLabel(S(label), company), r, 0);
        cg->addWidget(e, r++, 1);
    }
    cg->setRowStretch(r, 1);
    pages->addTab(company, QStringLiteral("公司信息"));

    // 系统参数
    auto* params = new QWidget;
    auto* pg = new QGridLayout(params);
    pg->setVerticalSpacing(3);
    // three to a row: in two the page runs under a taskbar at 1366×768
    constexpr int across = 3;
    int i = 0;
    for (const BitSetting& b : kBits) {
        auto* c = new QCheckBox(S(b.caption), params);
        checks.insert(S(b.column), c);
        pg->addWidget(c, i / across, i % across);
        ++i;
    }
    rSpbh = new QRadioButton(QStringLiteral("增加商品基本信息时按流水自动编号"), params);
    rPyjm = new QRadioButton(QStringLiteral("增加商品基本信息时按拼音简码编号"), params);
    chkCgyh = new QCheckBox(QStringLiteral("操作员与仓库绑定"), params);
    // Rounds up to the first free row: 26 boxes at three to a row give (26 + 2) / 3 = 9, so the
    // boxes fill rows 0 to 8 and the radio buttons start in row 9.
    int row = (i + across - 1) / across;
    pg->addWidget(rSpbh, row, 0);
    pg->addWidget(rPyjm, row, 1);
    pg->addWidget(chkCgyh, row++, 2);
    auto* cbox = new QGridLayout;
    int ci = 0;
    for (const ComboSetting& c : kCombos) {
        auto* combo = new QComboBox(params);
        combo->addItems(S(c.items).split(QLatin1Char('|')));
        combos.insert(S(c.column), combo);
        auto* l = new QHBoxLayout;
        l->addWidget(new QLabel(S(c.caption), params));
        l->addWidget(combo);
        // This caption continues after its box, so the sentence reads on past the chosen method.
        if (QLatin1String(c.column) == QLatin1String("cs_xsjgts"))
            l->addWidget(new QLabel(QStringLiteral("平衡"), params));
        l->addStretch();
        // Two to a row: the fourth combo box, ci = 3, lands in row 1, column 1.
        cbox->addLayout(l, ci / 2, ci % 2);
        ++ci;
    }
    pg->addLayout(cbox, row++, 0, 1, across);
    // These boxes are created without a place in a layout; the line calls below put each beside
    // its number. They must be in the map by then, since checks[...] would yield a null pointer
    // for a missing column.
    for (const BitSetting& b : kNumberBits)
        checks.insert(S(b.column), new QCheckBox(S(b.caption), params));
    sXsws = spin(params, 9);
    sCbjs = spin(params, 9);
    sJews = spin(params, 9);
    sCs005 = spin(params, 99);
    sCs006 = spin(params, 99);
    tZdzk = new QDoubleSpinBox(params);
    tZdzk->setDecimals(4);
    // Four decimals hold a discount such as 0.8. The range reaches below zero, but saveValue
    // stores a negative number as 0.
    tZdzk->setRange(-9.9999, 9999.9999);
    tHbfh = new QLineEdit(params);
    tHbfh->setMaxLength(3);
    tHbfh->setFixedWidth(50);
    // a caption or check box that starts the next value stands apart from
    // the box before it; a unit after a box ("行打印") stays near it, clear
    // of its arrows
    auto line = [&](std::initializer_list<QWidget*> ws) {
        // For the row with sJews this works out as follows: the first check box gets no extra gap,
        // the number box after it none either, the unit label after the number 4 pixels, and the
        // next check box, which starts a new value, 18 pixels.
        auto* l = new QHBoxLayout;
        const QWidget* before = nullptr;
        for (QWidget* w : ws) {
            const auto* caption = qobject_cast<QLabel*>(w);
            if (before && (qobject_cast<QCheckBox*>(w) || (caption && caption->text().endsWith(u'：'))))
                l->addSpacing(18);
            else if (qobject_cast<const QAbstractSpinBox*>(before) || qobject_cast<const QLineEdit*>(before))
                l->addSpacing(4);
            l->addWidget(w);
            before = w;
        }
        l->addStretch();
        return l;
    };
    auto label = [&](const char* t) { return new QLabel(S(t), params); };
    pg->addLayout(line({label("系统金额小数位数："), sXsws, label("系统数量小数位数："), sCbjs,
                        label("金额前面货币符号："), tHbfh}), row++, 0, 1, across);
    pg->addLayout(line({checks["cs_zjews"], sJews, label("位小数，单价位数不变"), checks["cs_cs015"], sCs005,
                        label("行打印"), checks["cs_cs019"], sCs006, label("行打印")}), row++, 0, 1, across);
    pg->addLayout(line({checks["cs_jhzk"], label("最低销售折扣："), tZdzk, label("1为不打折，0.8为打8折")}), row++, 0,
                  1, across);
    pages->addTab(params, QStringLiteral("系统参数"));

    // 其他参数
    auto* other = new QWidget;
    auto* ol = new QVBoxLayout(other);
    gbEmail = new QGroupBox(QStringLiteral("邮件自动发送    只有系统管理员可以使用"), other);
    auto* eg = new QGridLayout(gbEmail);
    comLx = new QComboBox(gbEmail);
    comLx->addItems({QStringLiteral("无"), QStringLiteral("我有邮箱授权密码"), QStringLiteral("使用公共邮箱发送")});
    lSmtp = new QLabel(QStringLiteral("SMTP邮件服务器："), gbEmail);
    lSqpwd = new QLabel(QStringLiteral("邮箱授权密码："), gbEmail);
    tSmtp = new QLineEdit(gbEmail);
    tSmtp->setMaxLength(64);
    tSqpwd = new QLineEdit(gbEmail);
    tSqpwd->setMaxLength(32);
    tSqpwd->setEchoMode(QLineEdit::Password);
    tEmail = new QLineEdit(gbEmail);
    tEmail->setMaxLength(64);
    btnMenu = new QPushButton(QStringLiteral("▼"), gbEmail);
    btnMenu->setFixedWidth(26);
    auto* presets = new QMenu(btnMenu);
    // the providers' encrypted submission ports: the login never goes in the clear
    for (auto [t, host] : {std::pair<const char*, const char*>{"163邮箱SMTP(&X)", "smtp.163.com:465"},
                           {"QQ邮箱SMTP(&Y)", "smtp.qq.com:465"}, {"新浪邮箱SMTP(&Z)", "smtp.sina.com:465"}})
        presets->addAction(S(t), this, [this, h = S(host)] { tSmtp->setText(h); });
    // The menu opens 26 pixels below the button's top edge. Choosing a provider only fills in the
    // server field; nothing is stored until saveValue runs.
    connect(btnMenu, &QPushButton::clicked, this,
            [this, presets] { presets->popup(btnMenu->mapToGlobal(QPoint(0, 26))); });
    chkFj1 = new QCheckBox(QStringLiteral("商品销售汇总表"), gbEmail);
    chkFj2 = new QCheckBox(QStringLiteral("出库统计表"), gbEmail);
    chkFj3 = new QCheckBox(QStringLiteral("入库统计表"), gbEmail);
    chkFj4 = new QCheckBox(QStringLiteral("商品库存"), gbEmail);
    auto* test = btnTestMail = new QPushButton(QStringLiteral("发送测试邮件(仅测试，不含附件)"), gbEmail);
    lSending = new QLabel(QStringLiteral("正在发送测试邮件……"), gbEmail);
    // The notice and the stop button stay hidden until setSending shows them for a mail under way.
    lSending->setVisible(false);
    btnStopMail = new QPushButton(QStringLiteral("放弃发送"), gbEmail);
    btnStopMail->setVisible(false);
    auto* howto = new QPushButton(QStringLiteral("如何申请邮箱授权密码"), gbEmail);
    howto->setFlat(true);
    howto->setStyleSheet(QStringLiteral("color:#1a5fb4;text-decoration:underline;"));
    eg->addWidget(new QLabel(QStringLiteral("邮箱类型："), gbEmail), 0, 0);
    eg->addWidget(comLx, 0, 1);
    eg->addWidget(lSmtp, 1, 0);
    eg->addWidget(tSmtp, 1, 1);
    eg->addWidget(btnMenu, 1, 2);
    eg->addWidget(lSqpwd, 2, 0);
    eg->addWidget(tSqpwd, 2, 1);
    eg->addWidget(new QLabel(QStringLiteral("邮箱完整地址："), gbEmail), 3, 0);
    eg->addWidget(tEmail, 3, 1);
    eg->addWidget(new QLabel(QStringLiteral("自动发送数据方式：每天第一次登录系统后发送前一天的数据到指定的邮箱。"),
                             gbEmail), 4, 0, 1, 3);
    auto* fj = new QHBoxLayout;
    for (QCheckBox* c : {chkFj1, chkFj2, chkFj3, chkFj4})
        fj->addWidget(c);
    eg->addLayout(fj, 5, 0, 1, 3);
    eg->addWidget(test, 6, 0, 1, 2);
    eg->addWidget(howto, 6, 2);
    auto* sending = new QHBoxLayout;
    sending->addWidget(lSending);
    sending->addStretch();
    sending->addWidget(btnStopMail);
    eg->addLayout(sending, 7, 0, 1, 3);
    gbPay = new QGroupBox(QStringLiteral("微信支付宝参数"), other);
    auto* pl = new QGridLayout(gbPay);
    chkWxzf = new QCheckBox(QStringLiteral("启用微信支付宝支付功能"), gbPay);
    tMchid = new QLineEdit(gbPay);
    tMchid->setMaxLength(50);
    tKey = new QLineEdit(gbPay);
    tKey->setMaxLength(50);
    pl->addWidget(chkWxzf, 0, 0, 1, 2);
    pl->addWidget(new QLabel(QStringLiteral("商户ID："), gbPay), 1, 0);
    pl->addWidget(tMchid, 1, 1);
    pl->addWidget(new QLabel(QStringLiteral("商户KEY："), gbPay), 2, 0);
    pl->addWidget(tKey, 2, 1);
    ol->addWidget(gbEmail);
    ol->addWidget(gbPay);
    ol->addStretch();
    pages->addTab(other, QStringLiteral("其他参数"));

    auto* ok = new QPushButton(QStringLiteral("确定(F5)"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    auto* def = new QPushButton(QStringLiteral("恢复默认系统设置"), this);
    // Without this, Enter in one of the line edits could press a button of the dialog, for
    // instance the one that restores the defaults.
    for (QPushButton* b : {ok, cancel, def, test, howto, btnMenu, btnStopMail})
        b->setAutoDefault(false);
    auto* bl = new QHBoxLayout;
    bl->addWidget(def);
    bl->addStretch();
    bl->addWidget(ok);
    bl->addWidget(cancel);
    auto* l = new QVBoxLayout(this);
    l->addWidget(pages);
    l->addLayout(bl);

    connect(ok, &QPushButton::clicked, this, &TF_Xtcs::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(def, &QPushButton::clicked, this, &TF_Xtcs::btnDefaultClick);
    connect(test, &QPushButton::clicked, this, &TF_Xtcs::btnEmailClick);
    connect(howto, &QPushButton::clicked, this, &TF_Xtcs::lyxsqmmClick);
    connect(btnStopMail, &QPushButton::clicked, this, &TF_Xtcs::btnStopMailClick);
    // The outcome of the test mail arrives here as a signal, so btnEmailClick returns without
    // waiting for the server.
    connect(&m_mail, &smtp::SendJob::finished, this, &TF_Xtcs::mailSent);
    // a test mail still under way when the window closes is not waited for
    connect(this, &QDialog::finished, this, [this] {
        if (sendingMail())
            btnStopMailClick();
    });
    // Connected after the entries were added, so that filling the box does not call the slot while
    // the window is still being built.
    connect(comLx, &QComboBox::currentIndexChanged, this, &TF_Xtcs::comLxPropertiesChange);
    windowkeys::onKey(this, QKeySequence(Qt::Key_F5), [this] { saveValue(); });
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] { reject(); });
}

// Prepares the window for each showing. The mail group appears for role 100001 alone, and
// saveValue later takes its visibility as the permission to check and store mail settings.
void TF_Xtcs::FormActivate()
{
    gbPay->setVisible(false);
    gbEmail->setVisible(curRoleSn == QLatin1String("100001"));
    pages->setCurrentIndex(0);
    fillFromDatabase();
}

// Reads the three settings tables one after the other through the shared QuerySelect. q is a
// reference to that dataset, so after each openSelect the helpers see the new table, and a value
// must be copied into its widget before the next select. An empty table leaves blank fields and
// unticked boxes.
void TF_Xtcs::fillFromDatabase()
{
    openSelect(QStringLiteral("select * from jxc_company"));
    db::Dataset& q = F_DataModule->QuerySelect;
    auto text = [&](const char* f) { return q.isEmpty() ? QString() : q.fieldByName(S(f)).asString(); };
    tname->setText(text("c_name"));
    tjc->setText(text("c_jc"));
    ttele->setText(text("c_tele"));
    tlxr->setText(text("c_lxr"));
    taddress->setText(text("c_address"));

    openSelect(QStringLiteral("select * from jxc_xtcs"));
    // A database may lack some of the columns. has makes such a setting read as unticked, zero or
    // blank instead of asking for a field that is not there; saveValue leaves the same columns out
    // when writing.
    auto has = [&](const QString& f) { return !q.isEmpty() && q.fieldIndex(f) >= 0; };
    auto bit = [&](const QString& f) { return has(f) && q.fieldByName(f).asBoolean(); };
    auto num = [&](const QString& f) { return has(f) ? q.fieldByName(f).asInteger() : 0; };
    // The window has no field for this value. It is kept aside because saveValue needs it should
    // it have to insert a new row.
    employDate = has(QStringLiteral("cs_employdate")) ? q.fieldByName(QStringLiteral("cs_employdate")).asString()
                                                     : QString();
    for (auto it = checks.begin(); it != checks.end(); ++it)
        it.value()->setChecked(bit(it.key()));
    rSpbh->setChecked(bit(QStringLiteral("cs_spbh")));
    rPyjm->setChecked(bit(QStringLiteral("cs_pyjm")));
    // This column is compared as the text 1, unlike the yes/no columns read by bit, and saveValue
    // accordingly writes 1 or 0 to it.
    chkCgyh->setChecked(has(QStringLiteral("cs_cgyh")) && q.fieldByName(QStringLiteral("cs_cgyh")).asString() == "1");
    for (auto it = combos.begin(); it != combos.end(); ++it)
        it.value()->setCurrentIndex(int(num(it.key())));
    sXsws->setValue(int(num(QStringLiteral("cs_xsws"))));
    sCbjs->setValue(int(num(QStringLiteral("cs_cbjs"))));
    sJews->setValue(int(num(QStringLiteral("cs_jews"))));
    sCs005->setValue(int(num(QStringLiteral("cs_cs005"))));
    sCs006->setValue(int(num(QStringLiteral("cs_cs006"))));
    tZdzk->setValue(has(QStringLiteral("cs_zdzk")) ? q.fieldByName(QStringLiteral("cs_zdzk")).asFloat() : 0);
    tHbfh->setText(has(QStringLiteral("cs_hbfh")) ? q.fieldByName(QStringLiteral("cs_hbfh")).asString() : QString());
    chkWxzf->setChecked(bit(QStringLiteral("cs_wxzf")));
    tMchid->setText(has(QStringLiteral("cs_mchid")) ? q.fieldByName(QStringLiteral("cs_mchid")).asString() : QString());
    tKey->setText(has(QStringLiteral("cs_key")) ? q.fieldByName(QStringLiteral("cs_key")).asString() : QString());

    openSelect(QStringLiteral("select * from jxc_email"));
    tSmtp->setText(text("e_smtp"));
    tSqpwd->setText(text("e_sqpwd"));
    tEmail->setText(text("e_email"));
    // No row counts as type 0, the entry 无, which means that no mail is sent.
    comLx->setCurrentIndex(q.isEmpty() ? 0 : int(q.fieldByName(QStringLiteral("e_lx")).asInteger()));
    chkFj1->setChecked(!q.isEmpty() && q.fieldByName(QStringLiteral("e_fj1")).asBoolean());
    chkFj2->setChecked(!q.isEmpty() && q.fieldByName(QStringLiteral("e_fj2")).asBoolean());
    chkFj3->setChecked(!q.isEmpty() && q.fieldByName(QStringLiteral("e_fj3")).asBoolean());
    chkFj4->setChecked(!q.isEmpty() && q.fieldByName(QStringLiteral("e_fj4")).asBoolean());
    q.close();
    // Called directly because currentIndexChanged stays silent when the loaded type equals the one
    // already selected, and the fields must match the type in that case too.
    comLxPropertiesChange();
}

// Server and password are hidden for the public mailbox, type 2, because mailAccountFor takes them
// from publicmail.ini. Hiding keeps the text in the fields, so switching back shows it again.
void TF_Xtcs::comLxPropertiesChange()
{
    const bool own = comLx->currentIndex() != 2;
    for (QWidget* w : {static_cast<QWidget*>(lSmtp), static_cast<QWidget*>(tSmtp), static_cast<QWidget*>(btnMenu),
                       static_cast<QWidget*>(lSqpwd), static_cast<QWidget*>(tSqpwd)})
        w->setVisible(own);
}

// Checks what the chosen type needs and tells the user the first thing that is missing. Type 0
// passes unchecked, types 1 and 2 need a recipient containing @ and a dot, and type 1 also needs a
// password and a server name with a dot, so localhost is refused. Both saving and the test mail go
// through here.
bool TF_Xtcs::mailAcceptable()
{
    const int type = comLx->currentIndex();
    if (type != 0) {
        const QString a = tEmail->text().trimmed();
        if (a.isEmpty()) {
            showMessage(QStringLiteral("邮箱地址必须输入！"));
            return false;
        }
        if (!a.contains(QLatin1Char('@')) || !a.contains(QLatin1Char('.'))) {
            showMessage(QStringLiteral("邮箱地址不对，请重新输入！"));
            return false;
        }
    }
    if (type == 1) {
        if (tSmtp->text().trimmed().isEmpty() || tSqpwd->text().trimmed().isEmpty()) {
            showMessage(QStringLiteral("SMTP邮件服务器和邮箱授权密码必须输入！"));
            return false;
        }
        if (!tSmtp->text().contains(QLatin1Char('.'))) {
            showMessage(QStringLiteral("SMTP邮件服务器不正确，请重新输入！"));
            return false;
        }
    }
    return true;
}

void TF_Xtcs::btnOKClick()
{
    saveValue();
    loadSystemParameters();
}

// Stores the settings and closes the window. The checks come before the first write, so a false
// result means that nothing was changed; the updates of the tables then share one transaction,
// committed at the end.
bool TF_Xtcs::saveValue()
{
    if (tname->text().trimmed().isEmpty() || tjc->text().trimmed().isEmpty()) {
        showMessage(QStringLiteral("公司信息必须填写！"));
        return false;
    }
    // the mail settings belong to the administrator: only where they are shown
    // are they checked and stored
    const bool mailShown = !gbEmail->isHidden();
    // isHidden reports whether the group itself was hidden by FormActivate. isVisible would also
    // be false whenever another tab is in front, and the mail settings would then be skipped for
    // the administrator too.
    if (mailShown && !mailAcceptable())
        return false;

    db::Connection& c = accountDb();
    db::Transaction t(c);
    // The text is cut after cleaning, and n = 0 means no cut. With n = 16 a short name of 20
    // characters keeps its first 16.
    auto clean = [](QLineEdit* e, int n) {
        const QString s = sanitizeName(e->text().trimmed());
        return n > 0 ? s.left(n) : s;
    };
    c.exec(QStringLiteral("update jxc_company set c_name=:n,c_jc=:j,c_tele=:t,c_lxr=:l,c_address=:a"),
           db::Params::of({{"n", clean(tname, 64)}, {"j", clean(tjc, 16)}, {"t", clean(ttele, 0)},
                           {"l", clean(tlxr, 0)}, {"a", clean(taddress, 128)}}));

    // only the settings this window shows; every other column keeps its value
    db::Params p;
    // True is stored as -1 and false as 0, the way Access keeps yes/no values.
    auto bit = [](bool b) { return QVariant(qint64(b ? -1 : 0)); };
    // The column name serves as parameter name as well, so the SQL further down can be put
    // together from the keys of p.named alone.
    for (auto it = checks.begin(); it != checks.end(); ++it)
        p.named.insert(it.key(), bit(it.value()->isChecked()));
    p.named.insert(QStringLiteral("cs_spbh"), bit(rSpbh->isChecked()));
    p.named.insert(QStringLiteral("cs_pyjm"), bit(rPyjm->isChecked()));
    p.named.insert(QStringLiteral("cs_cgyh"), qint64(chkCgyh->isChecked() ? 1 : 0));
    for (auto it = combos.begin(); it != combos.end(); ++it)
        p.named.insert(it.key(), qint64(it.value()->currentIndex()));
    p.named.insert(QStringLiteral("cs_xsws"), qint64(sXsws->value()));
    p.named.insert(QStringLiteral("cs_cbjs"), qint64(sCbjs->value()));
    // A number counts only with its box ticked; otherwise 0 is stored, and the number typed is
    // gone at the next load. The two fixed line counts below follow the same rule.
    p.named.insert(QStringLiteral("cs_jews"), qint64(checks["cs_zjews"]->isChecked() ? sJews->value() : 0));
    p.named.insert(QStringLiteral("cs_cs005"), qint64(checks["cs_cs015"]->isChecked() ? sCs005->value() : 0));
    p.named.insert(QStringLiteral("cs_cs006"), qint64(checks["cs_cs019"]->isChecked() ? sCs006->value() : 0));
    const double zk = tZdzk->value();
    // With the box ticked 0.8 is stored as 0.8; a negative value, or an unticked box, gives 0.
    p.named.insert(QStringLiteral("cs_zdzk"), checks["cs_jhzk"]->isChecked() && zk >= 0 ? zk : 0.0);
    p.named.insert(QStringLiteral("cs_hbfh"), tHbfh->text().trimmed());
    p.named.insert(QStringLiteral("cs_wxzf"), bit(chkWxzf->isChecked()));
    p.named.insert(QStringLiteral("cs_mchid"), tMchid->text().trimmed());
    p.named.insert(QStringLiteral("cs_key"), tKey->text().trimmed());
    // No control stands behind this column; it is set to 1 at every save.
    p.named.insert(QStringLiteral("cs_posfkws"), qint64(1));
    // A column unknown to the table would make the whole statement fail, so the names are compared
    // with the real ones first, ignoring case.
    const QStringList existing = c.columnNames(QStringLiteral("jxc_xtcs"));
    QStringList sets, cols, vals;
    // erase already returns the next entry, which is why the loop header does not advance. For
    // cs_kc the three lists receive cs_kc=:cs_kc, cs_kc and :cs_kc; because they grow together,
    // columns and values of the insert stay paired.
    for (auto it = p.named.begin(); it != p.named.end();) {
        if (!existing.contains(it.key(), Qt::CaseInsensitive)) {
            it = p.named.erase(it);
            continue;
        }
        sets << it.key() + QStringLiteral("=:") + it.key();
        cols << it.key();
        vals << QStringLiteral(":") + it.key();
        ++it;
    }
    // Zero rows updated means the table is empty, and then the row is inserted. cs_employdate
    // joins the parameters only now, so an ordinary save leaves the stored date alone.
    if (c.exec(QStringLiteral("update jxc_xtcs set ") + sets.join(QLatin1Char(',')), p) == 0) {
        p.named.insert(QStringLiteral("cs_employdate"), employDate);
        c.exec(QStringLiteral("insert into jxc_xtcs (%1,cs_employdate) values (%2,:cs_employdate)")
                   .arg(cols.join(QLatin1Char(',')), vals.join(QLatin1Char(','))),
               p);
    }

    if (mailShown) {
        const int type = comLx->currentIndex();
        const QString address = tEmail->text().trimmed();
        const QString server = tSmtp->text().trimmed();
        const QString pwd = tSqpwd->text().trimmed();
        const bool on = type != 0;
        // With type 0 the attachments are stored as off, whatever the boxes show.
        const bool f1 = on && chkFj1->isChecked(), f2 = on && chkFj2->isChecked(), f3 = on && chkFj3->isChecked(),
                   f4 = on && chkFj4->isChecked();
        // The daily mail is switched on only when it could go out: a mailbox type, a recipient,
        // for type 1 also server and password, and at least one list. Type 2 with a recipient and
        // only chkFj4 ticked gives true; without a ticked list it gives false.
        bool send = true;
        if (type == 0 || address.isEmpty() || (type == 1 && (server.isEmpty() || pwd.isEmpty())))
            send = false;
        if (send && !(f1 || f2 || f3 || f4))
            send = false;
        c.exec(QStringLiteral("update jxc_email set e_smtp=:s,e_sqpwd=:p,e_email=:e,e_lx=:lx,e_date='',"
                              "e_fj1=:f1,e_fj2=:f2,e_fj3=:f3,e_fj4=:f4,e_fj9=0,e_send=:send"),
               db::Params::of({{"s", server}, {"p", pwd}, {"e", address}, {"lx", qint64(type)}, {"f1", bit(f1)},
                               {"f2", bit(f2)}, {"f3", bit(f3)}, {"f4", bit(f4)}, {"send", bit(send)}}));
    }
    t.commit();
    // accept ends in done, which may still ask about a test mail under way. The settings are
    // committed by then, so they stay saved even if the user decides to keep the window open.
    accept();
    return true;
}

// Puts jxc_xtcs back to its defaults after a question. The window is then filled again from the
// database, which also replaces unsaved entries on the other tabs with the stored values.
void TF_Xtcs::btnDefaultClick()
{
    if (!askYesNo(QStringLiteral("您的操作要恢复系统默认设置，确认吗？")))
        return;
    {
        // The transaction lives in a block of its own, so it is over before the new values are
        // read back.
        db::Transaction t(accountDb());
        createTable_jxc_xtcs();
        execSql(QStringLiteral("update jxc_xtcs set cs_employdate='1900-01-01'"));
        t.commit();
    }
    fillFromDatabase();
    pages->setCurrentIndex(1);
    loadSystemParameters();
    showMessage(QStringLiteral("默认系统设置已恢复！"));
}

// Sends a test with the values on screen, saved or not. Nothing happens while another test is
// running or when the type is 无.
void TF_Xtcs::btnEmailClick()
{
    if (sendingMail())
        return;
    const int type = comLx->currentIndex();
    if (type == 0 || !mailAcceptable())
        return;
    editMode.clear();
    const MailAccount a = mailAccountFor(type, tEmail->text(), tSmtp->text(), tSqpwd->text());
    // For the user's own mailbox mailAcceptable has already insisted on address, server and
    // password, so the message speaks of the public one, whose file may still be blank.
    if (!a.complete()) {
        showMessage(QStringLiteral("公共邮箱尚未设置，邮件没有发送！\r\n\r\n公共邮箱的地址、SMTP邮件服务器和授权密码由安装人员"
                                   "填写在程序文件夹的 publicmail.ini 中；也可以改用“我有邮箱授权密码”。"));
        return;
    }
    smtp::Message m;
    m.from = a.sender;
    // The test goes to the address typed in the window, also with the public mailbox, where the
    // sender comes from publicmail.ini.
    m.to = {tEmail->text().trimmed()};
    m.subject = QStringLiteral("测试邮件");
    m.body = QStringLiteral("测试邮件，没有其他信息了。");
    m.highPriority = true;
    // The window switches to its sending state only when the job really started; otherwise no
    // result would come to switch it back.
    if (m_mail.start(dailymail::serverFor(a), m))
        setSending(true);
}

// Ends the test: the controls are released first, then the result is told, with the server's
// reason on a second line if there is one. mailDone is emitted last, so a listener hears of it
// after the message.
void TF_Xtcs::mailSent(const smtp::Result& r)
{
    setSending(false);
    if (r.ok)
        editMode = QStringLiteral("ok");
    if (editMode == QLatin1String("ok"))
        showMessage(QStringLiteral("邮件发送成功！"));
    else
        showMessage(QStringLiteral("邮件发送失败！") + (r.error.isEmpty() ? QString() : QStringLiteral("\r\n") + r.error));
    editMode.clear();
    emit mailDone();
}

// Gives up the test mail and does the tidying of mailSent itself, but without a message. The stop
// button and the closing of the window both come here, and the check at the top makes a call
// without a running mail harmless.
void TF_Xtcs::btnStopMailClick()
{
    if (!sendingMail())
        return;
    m_mail.cancel();
    setSending(false);
    emit mailDone();
}

// Accepting and rejecting both pass through done, so one question here covers OK, Cancel and Esc.
// Returning without the base call keeps the window open; going on emits finished, and the handler
// connected in the constructor then stops the mail.
void TF_Xtcs::done(int result)
{
    if (sendingMail() &&
        !Ui::get().ask(QStringLiteral("测试邮件正在发送，现在关闭将停止发送。\r\n\r\n是否要关闭系统设置？")))
        return;
    QDialog::done(result);
}

// Keeps the three controls in step: while a mail is under way the test button is disabled and the
// notice and stop button are shown, otherwise the reverse.
void TF_Xtcs::setSending(bool on)
{
    btnTestMail->setEnabled(!on);
    lSending->setVisible(on);
    btnStopMail->setVisible(on);
}

void TF_Xtcs::lyxsqmmClick() { Ui::get().shellOpen(ProgramFolder::file(QStringLiteral("readme3.htm"))); }
