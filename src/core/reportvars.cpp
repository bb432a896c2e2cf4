#include "core/reportvars.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "core/ysyfk.h"
#include "platform/db/sqlnumber.h"

#include <QHash>
#include <stdexcept>

namespace {

// The first row of a statement run on the select query, kept as texts:
// the next statement re-uses the query. Without a row every column reads
// empty; a column the statement does not have is an error.
class Row {
public:
    explicit Row(const QString& sql)
    {
        openSelect(sql);
        db::Dataset& q = F_DataModule->QuerySelect;
        q.first();
        // Of two columns with one name the first counts, as by name look-up.
        for (int i = 0; i < q.fieldCount(); ++i)
            if (!m_values.contains(q.fieldName(i).toLower()))
                m_values.insert(q.fieldName(i).toLower(), q.isEmpty() ? QString() : q.fields(i).asString());
        q.close();
    }
    QString operator[](const char* column) const
    {
        const auto it = m_values.constFind(QString::fromLatin1(column).toLower());
        if (it == m_values.cend())
            throw db::DbError(QStringLiteral("Field '%1' not found").arg(QString::fromLatin1(column)));
        return *it;
    }

private:
    QHash<QString, QString> m_values;
};

// Amounts as the database wrote them; an empty amount counts as 0.
double number(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        throw std::invalid_argument(("'" + text + "' is not a valid floating point value").toStdString());
    return v;
}

QString general(const QString& text) { return sqlnum::plain(number(text)); }

QString quoted(const QString& s) { return QStringLiteral("'") + s + QStringLiteral("'"); }

class Setter {
public:
    explicit Setter(ReportVariables& vars) : m_vars(vars) {}
    void operator()(const char* name, const QString& value) { m_vars[QString::fromLatin1(name)] = reportText(value); }

    void company(bool withContact = true)
    {
        (*this)("comName", companyName);
        (*this)("comTele", companyTele);
        if (withContact)
            (*this)("comLxr", companyLxr);
        (*this)("comAddress", companyAddress);
    }

private:
    ReportVariables& m_vars;
};

QString tradeHead(const QString& table, const QString& docNo)
{
    return QStringLiteral("select a.*,b.ck_name,c.u_name from ") + table +
           QStringLiteral(" a,jxc_ckxx b,jxc_user c where a.ck_sn=b.ck_sn and a.u_sn=c.u_sn and a.gl_djh=") +
           quoted(docNo);
}

void supplier(Setter& set, const Row& head)
{
    const Row p(QStringLiteral("select * from jxc_ghsxx where ghs_sn=") + quoted(head["ghs_sn"]));
    set("ghsName", p["ghs_name"]);
    set("ghsLxr", p["ghs_lxr"]);
    set("ghsTele", p["ghs_tele"]);
    set("ghsAddress", p["ghs_address"]);
}

// The customer and the balance before and after the document (p: the
// column prefix of the head, "ls" or "th").
void customer(Setter& set, const Row& head, const char* p)
{
    const QString khSn = head["kh_sn"];
    const auto col = [&](const char* name) { return head[(QByteArray(p) + name).constData()]; };
    {
        const Row c(QStringLiteral("select * from jxc_khxx where kh_sn=") + quoted(khSn));
        set("khBh", c["kh_sn"]);
        set("khName", c["kh_name"]);
        set("khLxr", c["kh_lxr"]);
        set("khTele", c["kh_tele"]);
        set("khAddress", c["kh_address"]);
        set("khNote", c["kh_note"]);
    }
    const QString status = col("_status");
    const bool onAccount = col("_jsfs") == QLatin1String("1");
    const QString due = col("_yfje");
    const QString paid = col("_sfje");

    const QString balance = getCurrentBalance(khSn, QStringLiteral("kh"));
    set("khqk", balance);
    if (status == QLatin1String("0") && onAccount)
        set("ljqkje", sqlnum::plain(number(balance) + number(due) - number(paid)));
    else
        set("ljqkje", balance);
    // An approved document is already in the balance: take it out for the
    // balance before.
    if (status == QLatin1String("1") && onAccount)
        set("khqk", sqlnum::plain(number(getCurrentBalance(khSn, QStringLiteral("kh"))) - number(due) + number(paid)));
}

void purchase(Setter& set, const QString& docNo, bool receipt)
{
    const Row h(tradeHead(receipt ? QStringLiteral("jxc_jhd") : QStringLiteral("jxc_thd"), docNo));
    set.company();
    set("ckName", h["ck_name"]);
    set("uName", h["u_name"]);
    if (receipt) {
        set("jhDate", h["j_jhrq"]);
        set("gldjh2", h["gl_djh2"]);
        set("Note", h["j_note"]);
        set("checker", h["j_checker"]);
        set("xxyh", h["j_yhje"]);
        set("xxyf", h["j_yfje"]);
        set("xxsf", h["j_sfje"]);
        set("aName", h["a_name"]);
        set("yf", amountInCapitals(h["j_yfje"]));
        set("sf", amountInCapitals(h["j_sfje"]));
    } else {
        set("jhDate", h["th_thrq"]);
        set("Note", h["th_note"]);
        set("checker", h["th_checker"]);
        set("yf", amountInCapitals(h["th_yfje"]));
        set("sf", amountInCapitals(h["th_sfje"]));
    }
    supplier(set, h);
}

void sale(Setter& set, const QString& docNo, bool isSale)
{
    const Row h(tradeHead(isSale ? QStringLiteral("jxc_lsxsd") : QStringLiteral("jxc_xsthd"), docNo));
    set.company();
    set("ckName", h["ck_name"]);
    set("uName", h["u_name"]);
    if (isSale) {
        set("jhDate", h["ls_xsrq"]);
        set("gldjh2", h["gl_djh2"]);
        set("Note", h["ls_note"]);
        set("checker", h["ls_checker"]);
        set("xxyh", h["ls_yhje"]);
        set("xxyf", h["ls_yfje"]);
        set("xxsf", h["ls_sfje"]);
        set("aName", h["a_name"]);
        set("yf", amountInCapitals(h["ls_yfje"]));
        set("sf", amountInCapitals(h["ls_sfje"]));
    } else {
        set("jhDate", h["th_xsrq"]);
        set("Note", h["th_note"]);
        set("checker", h["th_checker"]);
        set("yf", amountInCapitals(general(h["th_yfje"])));
        set("sf", amountInCapitals(general(h["th_sfje"])));
    }
    customer(set, h, isSale ? "ls" : "th");
}

void transfer(Setter& set, const QString& docNo)
{
    const Row h(QStringLiteral("select b.ck_name as dcck,c.ck_name as drck,d.u_name,a.* from jxc_kcdbd a,"
                               "jxc_ckxx b,jxc_ckxx c,jxc_user d where a.ck_out=b.ck_sn and a.ck_in=c.ck_sn "
                               "and a.u_sn=d.u_sn and a.gl_djh=") +
                quoted(docNo));
    set.company();
    set("jhDate", h["db_dbrq"]);
    set("uName", h["u_name"]);
    set("Note", h["db_note"]);
    set("ckOut", h["dcck"]);
    set("ckIn", h["drck"]);
    const QString value = getScalar(QStringLiteral("select sum(a.db_sl*b.g_sj) as zje from jxc_dbsp a,jxc_goods b "
                                                   "where a.g_sn=b.g_sn and a.gl_djh=") +
                                    quoted(docNo));
    set("yf", amountInCapitals(value));
}

void stocktake(Setter& set, const QString& docNo)
{
    const Row h(QStringLiteral("select * from jxc_kcpd where gl_djh=") + quoted(docNo));
    set.company();
    set("jhDate", h["pd_rq"]);
    set("Note", h["pd_note"]);
}

// Production (SC) and requisition (LY) documents.
void department(Setter& set, const QString& docNo, bool production)
{
    const QString table = production ? QStringLiteral("jxc_scrkd") : QStringLiteral("jxc_bmlyd");
    const Row h(QStringLiteral("select a.*,b.ck_name,c.de_name,d.u_name from ") + table +
                QStringLiteral(" a,jxc_ckxx b,jxc_dept c,jxc_user d where a.ck_sn=b.ck_sn and a.de_sn=c.de_sn "
                               "and a.u_sn=d.u_sn and a.gl_djh=") +
                quoted(docNo) + QStringLiteral(" "));
    const char* p = production ? "sc" : "ly";
    const auto col = [&](const char* name) { return h[(QByteArray(p) + name).constData()]; };
    set.company(!production);
    set("ckName", h["ck_name"]);
    set("jhDate", col("_rq"));
    set("uName", h["u_name"]);
    set("Note", col("_note"));
    set("checker", col("_checker"));
    set("chkrq", col("_chkrq"));
    set("deName", h["de_name"]);
}

// Loss (spbs) and overflow (spby) documents.
void lossOrOverflow(Setter& set, const QString& docNo, bool loss)
{
    const QString p = loss ? QStringLiteral("bs") : QStringLiteral("by");
    const Row h(QStringLiteral("select a.%1_%1rq as rq,a.%1_note as dnote,a.a_name,b.ck_name,c.u_name from "
                               "jxc_%1d a,jxc_ckxx b,jxc_user c where a.ck_sn=b.ck_sn and a.u_sn=c.u_sn and "
                               "gl_djh=")
                    .arg(p) +
                quoted(docNo));
    set.company();
    set("ckName", h["ck_name"]);
    set("jhDate", h["rq"]);
    set("uName", h["u_name"]);
    set("dNote", h["dnote"]);
    set("aName", h["a_name"]);
    set("title", loss ? QStringLiteral("商品报损单") : QStringLiteral("商品报溢单"));
}

}  // namespace

QString reportText(const QString& value)
{
    QString v = value;
    v.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("'") + v + QStringLiteral("'");
}

void setReportVariables(ReportVariables& vars, const QString& docNo, const QString& kind)
{
    Setter set(vars);
    if (kind == QLatin1String("cgjh") || kind == QLatin1String("cgth") || kind == QLatin1String("spxs") ||
        kind == QLatin1String("xsth"))
        vars.clear();

    if (kind == QLatin1String("cgjh"))
        purchase(set, docNo, true);
    else if (kind == QLatin1String("cgth"))
        purchase(set, docNo, false);
    else if (kind == QLatin1String("spxs"))
        sale(set, docNo, true);
    else if (kind == QLatin1String("xsth"))
        sale(set, docNo, false);
    else if (kind == QLatin1String("kcdb"))
        transfer(set, docNo);
    else if (kind == QLatin1String("kcpd"))
        stocktake(set, docNo);
    else if (kind == QLatin1String("SC"))
        department(set, docNo, true);
    else if (kind == QLatin1String("LY"))
        department(set, docNo, false);
    else if (kind == QLatin1String("spbs"))
        lossOrOverflow(set, docNo, true);
    else if (kind == QLatin1String("spby"))
        lossOrOverflow(set, docNo, false);
}
