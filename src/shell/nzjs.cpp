#include "shell/nzjs.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/schema.h"
#include "coreui/formats.h"
#include "platform/db/sqlnumber.h"
#include "platform/os/clock.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/ui.h"
#include "shell/adminutil.h"
#include "platform/ui/windowkeys.h"
#include "shell/backup.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct Kind {
    const char* name;
    const char* head;
    const char* date;
    const char* status;
    const char* prefix;       // document numbers of this kind, or empty
    const char* lines;
    const char* qty;          // sum of lines (or "h." for head columns)
    const char* amount;       // expression over head h / lines l, or "0"
};
// Count, quantity and amount per kind of approved documents.
const Kind kKinds[] = {
    {"采购进货单", "jxc_jhd", "j_jhrq", "j_status", "", "jxc_jhsp", "l.jh_sl", "h.j_yfje"},
    {"采购退货单", "jxc_thd", "th_thrq", "th_status", "", "jxc_thsp", "l.th_sl", "-h.th_yfje"},
    {"商品销售单", "jxc_lsxsd", "ls_xsrq", "ls_status", "", "jxc_lsxssp", "l.ls_sl", "h.ls_yfje"},
    {"顾客退货单", "jxc_xsthd", "th_xsrq", "th_status", "", "jxc_xsthsp", "l.th_sl", "-h.th_yfje"},
    {"库存调拨单", "jxc_kcdbd", "db_dbrq", "db_status", "", "jxc_dbsp", "l.db_sl", "0"},
    {"商品报损单", "jxc_bsd", "bs_bsrq", "bs_status", "", "jxc_bssp", "l.bs_sl", "l.bs_zje"},
    {"商品报溢单", "jxc_byd", "by_byrq", "by_status", "", "jxc_bysp", "l.by_sl", "l.by_zje"},
    {"库存盘点单", "jxc_kcpd", "pd_rq", "pd_status", "", "", "h.pd_sl", "h.kc_sl"},
    {"部门领用单", "jxc_bmlyd", "ly_rq", "ly_status", "LY", "jxc_bmlysp", "l.ly_sl", "h.ly_zje"},
    {"部门退回单", "jxc_bmlyd", "ly_rq", "ly_status", "LT", "jxc_bmlysp", "l.ly_sl", "-h.ly_zje"},
    {"生产入库单", "jxc_scrkd", "sc_rq", "sc_status", "SC", "jxc_scrksp", "l.sc_sl", "h.sc_yfje"},
    {"生产退库单", "jxc_scrkd", "sc_rq", "sc_status", "ST", "jxc_scrksp", "l.sc_sl", "-h.sc_yfje"},
    {"生产加工单", "jxc_scjgd", "jg_scrq", "jg_status", "", "jxc_scjgdlb", "l.jg_sl", "l.jg_zcb"},
    {"生产计划单", "jxc_plan", "jg_rq", "jg_status", "", "jxc_planlb", "l.jg_sl", "l.jg_zcb"},
};

// Head and line tables deleted up to the day, lines first.
const std::pair<const char*, const char*> kDocTables[] = {
    {"jxc_jhsp", "jxc_jhd"},     {"jxc_thsp", "jxc_thd"},       {"jxc_lsxssp", "jxc_lsxsd"},
    {"jxc_xsthsp", "jxc_xsthd"}, {"jxc_dbsp", "jxc_kcdbd"},     {"jxc_bssp", "jxc_bsd"},
    {"jxc_bysp", "jxc_byd"},     {"jxc_kcpdsp", "jxc_kcpd"},    {"jxc_bmlysp", "jxc_bmlyd"},
    {"jxc_scjgdlb", "jxc_scjgd"}, {"jxc_scjgdpl", "jxc_scjgd"}, {"jxc_scrksp", "jxc_scrkd"},
    {"jxc_planlb", "jxc_plan"},  {"jxc_planpl", "jxc_plan"},
};
const std::pair<const char*, const char*> kHeadDates[] = {
    {"jxc_jhd", "j_jhrq"},   {"jxc_thd", "th_thrq"},  {"jxc_lsxsd", "ls_xsrq"}, {"jxc_xsthd", "th_xsrq"},
    {"jxc_kcdbd", "db_dbrq"}, {"jxc_bsd", "bs_bsrq"}, {"jxc_byd", "by_byrq"},   {"jxc_kcpd", "pd_rq"},
    {"jxc_bmlyd", "ly_rq"},  {"jxc_scjgd", "jg_scrq"}, {"jxc_scrkd", "sc_rq"},  {"jxc_plan", "jg_rq"},
};

QString S(const char* s) { return QString::fromUtf8(s); }

QString headDate(const QString& head)
{
    for (const auto& [h, d] : kHeadDates)
        if (head == QLatin1String(h))
            return S(d);
    return {};
}

}  // namespace

void updateNj(const QString& kind, const QString& count, const QString& quantity, const QString& amount,
              const QString& date)
{
    auto n = [](const QString& t) { return sqlnum::sql(t.isEmpty() ? 0.0 : t.toDouble()); };
    execSql(QStringLiteral("insert into jxc_nj (nj_jsrq,nj_year,nj_xm,nj_ds,nj_sl,nj_je) values ('%1','%2','%3',%4,%5,%6)")
                .arg(Clock::today().toString(QStringLiteral("yyyy-MM-dd")), date, kind, n(count), n(quantity),
                     n(amount)));
}

void settlePeriod(const QString& date)
{
    const QString dplus = date + QStringLiteral(" 23:59:59");
    const QString op = adminutil::quoted(curAdminName);
    db::Transaction t(accountDb());

    for (const Kind& k : kKinds) {
        QString where = QStringLiteral("h.%1=1 and h.%2<='%3'").arg(S(k.status), S(k.date), dplus);
        if (*k.prefix)
            where += QStringLiteral(" and h.gl_djh like '%1%'").arg(S(k.prefix));
        const QString heads = QStringLiteral("from %1 h where %2").arg(S(k.head), where);
        const QString count = getScalar(QStringLiteral("select count(*) ") + heads);
        auto sumOf = [&](const QString& expr) {
            if (expr == QLatin1String("0"))
                return QStringLiteral("0");
            if (expr.contains(QLatin1String("l.")))
                return getScalar(QStringLiteral("select sum(%1) from %2 l,%3 h where l.gl_djh=h.gl_djh and %4")
                                     .arg(expr, S(k.lines), S(k.head), where));
            return getScalar(QStringLiteral("select sum(%1) ").arg(expr) + heads);
        };
        updateNj(S(k.name), count, sumOf(S(k.qty)), sumOf(S(k.amount)), date);
    }

    for (const auto& [lines, head] : kDocTables)
        execSql(QStringLiteral("delete from %1 where gl_djh in (select gl_djh from %2 where %3<='%4')")
                    .arg(S(lines), S(head), headDate(S(head)), dplus));
    for (const auto& [head, d] : kHeadDates)
        execSql(QStringLiteral("delete from %1 where %2<='%3'").arg(S(head), S(d), dplus));

    execSql(QStringLiteral("delete from jxc_goodslist where gl_kdrq<='%1' and id not in "
                           "(select max(x.id) from jxc_goodslist x,(select max(gl_kdrq) as kdrq,g_sn,ck_sn from "
                           "jxc_goodslist where gl_kdrq<='%1' group by g_sn,ck_sn) y where x.g_sn=y.g_sn and "
                           "x.ck_sn=y.ck_sn  and x.gl_kdrq=y.kdrq group by x.g_sn,x.ck_sn)")
                .arg(dplus));
    execSql(QStringLiteral("update jxc_goodslist set gl_sl=gl_kc,gl_dj=gl_pjjj,gl_zje=gl_kczje,gl_sqje=gl_kczje,"
                           "gl_sqsl=gl_kc,gl_djh='',gl_flag='qc',ghs_name='数据结算结转',gl_note='数据结算结转',"
                           "gl_kdrq='%1' where gl_kdrq<='%1'")
                .arg(dplus));

    clearMyTempLines();
    for (const char* type : {"ghs", "kh"})
        execSql(QStringLiteral("insert into jxc_tempspxf (rid,a_name) select max(id) as rowid,'%1' from jxc_ysyfk "
                               "where k_type='%2' and k_rq&k_ghskh in (select max(k_rq)&k_ghskh as rq from "
                               "jxc_ysyfk where k_type='%2' and k_rq<='%3' group by k_ghskh) group by k_ghskh")
                    .arg(op, S(type), dplus));
    execSql(QStringLiteral("delete from jxc_ysyfk where k_rq<='%1' and id not in (select rid from jxc_tempspxf "
                           "where a_name='%2')")
                .arg(dplus, op));
    execSql(QStringLiteral("delete from jxc_ysyfk where k_ljje=0 and k_rq<='%1'").arg(dplus));
    execSql(QStringLiteral("update jxc_ysyfk set gl_djh='',k_yfje=k_ljje,k_sfje=0,k_yhje=0,k_qcje=0,"
                           "k_djtxt='数据结算结转',k_note='数据结算结转',k_rq='%1' where k_rq<='%1'")
                .arg(dplus));
    clearMyTempLines();

    execSql(QStringLiteral("delete from jxc_ysyfk_dj where k_rq<='%1'").arg(dplus));
    execSql(QStringLiteral("delete from jxc_log where log_time<='%1'").arg(dplus));
    execSql(QStringLiteral("delete from jxc_nj where nj_sl=0 and nj_ds=0"));
    t.commit();
}

TF_Nzjs::TF_Nzjs(QWidget* parent)
    : QDialog(parent)
    , dateCg(new QDateEdit(this))
    , ldate(new QLabel(this))
    , chkBackup(new QCheckBox(QStringLiteral("结算时备份数据库"), this))
    , cxGrid1(new DataGrid(this))
    , btn_OK(new QPushButton(QStringLiteral("确定结算"), this))
    , btn_Export(new QPushButton(QStringLiteral("导出"), this))
    , btn_Exit(new QPushButton(QStringLiteral("退出"), this))
{
    setObjectName(QStringLiteral("F_Nzjs"));
    setWindowTitle(QStringLiteral("数据结算"));
    resize(760, 480);
    dateCg->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dateCg->setCalendarPopup(true);
    chkBackup->setChecked(true);
    ldate->setStyleSheet(QStringLiteral("color:#c0392b;"));
    cxGrid1->setDataset(&F_DataModule->Q_Nzjs);
    cxGrid1->addColumn(QStringLiteral("结算日期"), QStringLiteral("nj_jsrq"), 90);
    cxGrid1->addColumn(QStringLiteral("年份"), QStringLiteral("nj_year"), 90);
    cxGrid1->addColumn(QStringLiteral("结算项目"), QStringLiteral("nj_xm"), 120);
    cxGrid1->addColumn(QStringLiteral("单据数"), QStringLiteral("nj_ds"), 70);
    cxGrid1->addColumn(QStringLiteral("数量"), QStringLiteral("nj_sl"), 90);
    cxGrid1->addColumn(QStringLiteral("金额"), QStringLiteral("nj_je"), 100);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("结算日期："), this));
    top->addWidget(dateCg);
    top->addWidget(new QLabel(QStringLiteral("提示："), this));
    top->addWidget(ldate, 1);
    top->addWidget(chkBackup);
    auto* notes = new QLabel(QStringLiteral("数据结算前一定要备份数据库。结算日期(含)及之前的数据将被删除。\n"
                                            "提示：结算时需要较长时间，请耐心等待。\n"
                                            "注：库存盘点项的数量为盘点数量，金额为库存数量。"),
                             this);
    auto* bl = new QHBoxLayout;
    bl->addWidget(notes, 1);
    for (QPushButton* b : {btn_OK, btn_Export, btn_Exit}) {
        b->setAutoDefault(false);
        bl->addWidget(b);
    }
    auto* l = new QVBoxLayout(this);
    l->addLayout(top);
    l->addWidget(cxGrid1, 1);
    l->addLayout(bl);
    connect(dateCg, &QDateEdit::dateChanged, this, &TF_Nzjs::dateCgChange);
    connect(btn_OK, &QPushButton::clicked, this, &TF_Nzjs::btn_OKClick);
    connect(btn_Export, &QPushButton::clicked, this, &TF_Nzjs::btn_ExportClick);
    connect(btn_Exit, &QPushButton::clicked, this, &TF_Nzjs::btn_ExitClick);
    // however the window closes, its dataset goes with it
    connect(this, &QDialog::finished, this, &TF_Nzjs::FormClose);
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] { FormKeyDown(Qt::Key_Escape); });
}

void TF_Nzjs::FormActivate()
{
    btn_OK->setEnabled(true);
    const QDate lastYear = Clock::today().addMonths(-12);
    dateCg->setDate(QDate(lastYear.year(), 12, 31));
    dateCgChange();
    openQuery(F_DataModule->Q_Nzjs, QStringLiteral("select * from jxc_nj order by nj_year desc,id"));
    cxGrid1->setDisplayFormat(QStringLiteral("nj_je"), moneyFormat(amountDecimals, sysParams.cs_hbfh));
    cxGrid1->setDisplayFormat(QStringLiteral("nj_sl"), qtyFormat(qtyDecimals));
    cxGrid1->setSummary(QStringLiteral("nj_ds"), Summary::Sum, QStringLiteral("0"));
    cxGrid1->setSummary(QStringLiteral("nj_sl"), Summary::Sum, summaryFormat(qtyDecimals));
    cxGrid1->setSummary(QStringLiteral("nj_je"), Summary::Sum, summaryFormat(amountDecimals));
    cxGrid1->setSummary(QStringLiteral("nj_jsrq"), Summary::Count, QStringLiteral("记录数：0"));
    cxGrid1->setColumnVisible(QStringLiteral("nj_je"), showCostRight && showPriceRight);
}

void TF_Nzjs::FormClose() { F_DataModule->Q_Nzjs.close(); }

void TF_Nzjs::FormKeyDown(int key)
{
    if (key == Qt::Key_Escape)
        reject();
}

void TF_Nzjs::btn_ExitClick() { reject(); }

void TF_Nzjs::dateCgChange()
{
    ldate->setText(QStringLiteral("将删除： ") + dateCg->date().toString(QStringLiteral("yyyy-MM-dd"))
                   + QStringLiteral(" 及该日期之前的全部数据！"));
}

void TF_Nzjs::btn_ExportClick()
{
    const QString f = Ui::get().saveFileName(QStringLiteral("导出"), QString(), QStringLiteral("(*.xls)|*.xls"));
    if (f.isEmpty())
        return;
    QString error;
    if (!cxGrid1->exportToExcel(f, &error))
        showMessage(QStringLiteral("导出失败！\r\n") + error);
}

bool TF_Nzjs::backup()
{
    return backup::backupOpenBookToProgramFolder(curZtName + QStringLiteral("(数据结算)"),
                                                 QStringLiteral("备份成功！备份文件保存在："));
}

void TF_Nzjs::btn_OKClick()
{
    const QString d = dateCg->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (!getScalar(QStringLiteral("select top 1 nj_year from jxc_nj where nj_year>='%1'").arg(d)).isEmpty()
        && !askYesNo(d + QStringLiteral("日期已经结算过了，还要重新结算吗？")))
        return;
    if (!askYesNo(QStringLiteral("数据结算前将备份数据库。\r\n\r\n结算日期【") + d
                  + QStringLiteral("】及之前的所有数据将被删除。\r\n\r\n您确定要进行数据结算吗！")))
        return;
    btn_OK->setEnabled(false);
    // the button comes back whatever happens, so a failed run can be retried
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{btn_OK};
    if (chkBackup->isChecked() && !backup())
        return;
    settlePeriod(d);
    openQuery(F_DataModule->Q_Nzjs, QStringLiteral("select * from jxc_nj order by nj_year desc,id"));
    showMessage(QStringLiteral("结算完成！"));
}
