/*
 * Fills the variable list of a printed document with head data from the account database, each
 * value stored as a quoted text literal. setReportVariables finds the document kind's definition,
 * picks one filler by the kind's party and column settings, and the filler reads its head through
 * Row and writes through Setter. The definition supplies table and column names, so one filler
 * serves several kinds. Row statements share the data module's select query one after another,
 * which works because each Row copies its values and closes the query before the next opens.
 */
#include "core/reportvars.h"

#include "core/datamodule.h"
#include "core/dockinds.h"
#include "core/figureformats.h"
#include "core/loginstate.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "core/ysyfk.h"
#include "platform/db/sqlnumber.h"

#include <QHash>
#include <stdexcept>

namespace {

// The first row of a statement run on the select query, kept as texts:
// the next statement re-uses the query. The statement reads the code it
// looks for as :n. Without a row every column reads empty; a column the
// statement does not have is an error.
class Row {
public:
    // Takes a full copy of the first row, so a head Row stays readable while supplier() or
    // customer() runs another statement on the same query. Column names are stored even when no
    // row came back, which is how a missing document (empty texts) differs from a misspelt column
    // (an error).
    Row(const QString& sql, const QString& code)
    {
        db::Dataset& q = F_DataModule->QuerySelect;
        setQuerySql(q, sql);
        q.params() = db::Params::of({{"n", code}});
        q.open();
        q.first();
        // Of two columns with one name the first counts, as by name look-up.
        for (int i = 0; i < q.fieldCount(); ++i)
            if (!m_values.contains(q.fieldName(i).toLower()))
                m_values.insert(q.fieldName(i).toLower(), q.isEmpty() ? QString() : q.fields(i).asString());
        q.close();
        // Clears the bound code so that the next user of the shared query does not inherit n.
        q.params() = {};
    }
    QString operator[](const char* column) const
    {
        // Keys were lowered on insert, so the look-up must lower the name too; "GHS_SN" and
        // "ghs_sn" find the same value.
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

QString amount(const QString& text) { return printedAmount(number(text)); }

}  // namespace

QString printedAmount(double value)
{
    // Keeps the configured count within 0 to 6: a setting of 8 prints 6 decimals, a setting of -1
    // prints none. The same bounded count goes to the format and to roundTo, so both agree.
    const int decimals = qBound(0, amountDecimals, 6);
    return formatFloat(moneyFormat(decimals, QString()), roundTo(value, decimals));
}

// The names must match those the fillers set; an amount added to trade() or transfer() under a new
// name has to be listed here too, or it stays visible to operators without the right.
QStringList amountVariables()
{
    return {QStringLiteral("xxyf"), QStringLiteral("xxsf"), QStringLiteral("xxyh"), QStringLiteral("yf"),
            QStringLiteral("sf"),   QStringLiteral("khqk"), QStringLiteral("ljqkje")};
}

ReportVariables companyVariables()
{
    return {{QStringLiteral("comName"), reportText(companyName)},
            {QStringLiteral("comTele"), reportText(companyTele)},
            {QStringLiteral("comLxr"), reportText(companyLxr)},
            {QStringLiteral("comAddress"), reportText(companyAddress)}};
}

namespace {

class Setter {
public:
    explicit Setter(ReportVariables& vars) : m_vars(vars) {}
    void operator()(const char* name, const QString& value) { m_vars[QString::fromLatin1(name)] = reportText(value); }

    // Copies the entries directly, since companyVariables has already quoted them and operator()
    // would quote them a second time. Without contact, comLxr is merely not written; a value
    // already in the list stays.
    void company(bool withContact = true)
    {
        const ReportVariables c = companyVariables();
        for (auto it = c.begin(); it != c.end(); ++it)
            if (withContact || it.key() != QLatin1String("comLxr"))
                m_vars[it.key()] = it.value();
    }

private:
    ReportVariables& m_vars;
};

// The head of a trade document with its warehouse and handler names.
Row tradeHead(const DocKindDef& k, const QString& docNo)
{
    // Both joins are inner: a head whose warehouse or handler has no match yields no row, and all
    // its columns then read empty. Table and column names come from the definition by arg(), while
    // the document number is bound as :n.
    return Row(QStringLiteral("select a.*,b.ck_name,c.u_name from %1 a,jxc_ckxx b,jxc_user c where a.%2=b.ck_sn "
                              "and a.u_sn=c.u_sn and a.gl_djh=:n")
                   .arg(k.headTable, k.headWarehouse),
               docNo);
}

QString col(const Row& row, const QString& column) { return row[column.toLatin1().constData()]; }

void supplier(Setter& set, const Row& head)
{
    const Row p(QStringLiteral("select * from jxc_ghsxx where ghs_sn=:n"), head["ghs_sn"]);
    set("ghsName", p["ghs_name"]);
    set("ghsLxr", p["ghs_lxr"]);
    set("ghsTele", p["ghs_tele"]);
    set("ghsAddress", p["ghs_address"]);
}

// The customer and the balance before and after the document.
void customer(Setter& set, const DocKindDef& k, const Row& head)
{
    const QString khSn = col(head, k.headParty);
    {
        const Row c(QStringLiteral("select * from jxc_khxx where kh_sn=:n"), khSn);
        set("khBh", c["kh_sn"]);
        set("khName", c["kh_name"]);
        set("khLxr", c["kh_lxr"]);
        set("khTele", c["kh_tele"]);
        set("khAddress", c["kh_address"]);
        set("khNote", c["kh_note"]);
    }
    const QString status = col(head, k.headStatus);
    // Only documents with settlement "1" move the balances below; for others khqk and ljqkje both
    // show the balance as read.
    const bool onAccount = col(head, k.headSettlement) == QLatin1String("1");
    const QString due = col(head, k.headDue);
    const QString paid = col(head, k.headPaid);

    // Example with a balance of 500, due 120 and paid 20: approved on account gives 500 - 120 + 20
    // = 400 before and 500 after; unapproved on account gives 500 before and 500 + 120 - 20 = 600
    // after.
    const double balance = number(getCurrentBalance(khSn, QStringLiteral("kh")));
    // An approved document is already in the balance: take it out for the
    // balance before.
    const bool approved = status == QLatin1String("1") && onAccount;
    set("khqk", printedAmount(approved ? balance - number(due) + number(paid) : balance));
    const bool pending = status == QLatin1String("0") && onAccount;
    set("ljqkje", printedAmount(pending ? balance + number(due) - number(paid) : balance));
}

// Purchase receipts and returns, sales and customer returns.
void trade(Setter& set, const DocKindDef& k, const QString& docNo)
{
    const Row h = tradeHead(k, docNo);
    // A negative ledger sign marks the return forms, which get no external number, discount,
    // figure amounts or a_name, just the amounts in capitals.
    const bool returned = k.ledgerSign < 0;
    set.company();
    set("ckName", h["ck_name"]);
    set("uName", h["u_name"]);
    set("jhDate", col(h, k.headDate));
    if (!returned)
        set("gldjh2", col(h, k.headExternalNumber));
    set("Note", col(h, k.headNote));
    set("checker", col(h, k.headChecker));
    if (!returned) {
        set("xxyh", amount(col(h, k.headDiscount)));
        set("xxyf", amount(col(h, k.headDue)));
        set("xxsf", amount(col(h, k.headPaid)));
        set("aName", h["a_name"]);
    }
    // Customer returns store their amounts as the database wrote them.
    const bool plain = returned && k.party == PartyType::Customer;
    set("yf", amountInCapitals(plain ? general(col(h, k.headDue)) : col(h, k.headDue)));
    set("sf", amountInCapitals(plain ? general(col(h, k.headPaid)) : col(h, k.headPaid)));
    if (k.party == PartyType::Supplier)
        supplier(set, h);
    else
        customer(set, k, h);
}

void transfer(Setter& set, const DocKindDef& k, const QString& docNo)
{
    // a.* stands last here, so the joined names win over a head column of the same name, because
    // Row keeps the first of two equal names. The warehouse table is joined twice, once for the
    // outgoing and once for the incoming side.
    const Row h(QStringLiteral("select b.ck_name as dcck,c.ck_name as drck,d.u_name,a.* from %1 a,"
                               "jxc_ckxx b,jxc_ckxx c,jxc_user d where a.%2=b.ck_sn and a.%3=c.ck_sn "
                               "and a.u_sn=d.u_sn and a.gl_djh=:n")
                    .arg(k.headTable, k.headWarehouse, k.headSecondWarehouse),
                docNo);
    set.company();
    set("jhDate", col(h, k.headDate));
    set("uName", h["u_name"]);
    set("Note", col(h, k.headNote));
    set("ckOut", h["dcck"]);
    set("ckIn", h["drck"]);
    // The amount is worked out from the lines at the goods table's g_sj: 3 pieces at 10 and 2 at
    // 5.5 give 41. A line whose g_sn is not in jxc_goods adds nothing.
    const QString value = getScalar(QStringLiteral("select sum(a.%1*b.g_sj) as zje from %2 a,jxc_goods b "
                                                   "where a.g_sn=b.g_sn and a.gl_djh=:n")
                                        .arg(k.lineQty, k.lineTable),
                                    db::Params::of({{"n", docNo}}));
    set("yf", amountInCapitals(value));
}

void stocktake(Setter& set, const DocKindDef& k, const QString& docNo)
{
    // the warehouse counted heads the form, as on the entry page's print
    const Row h(QStringLiteral("select a.*,b.ck_name from %1 a left join jxc_ckxx b on a.%2=b.ck_sn where a.gl_djh=:n")
                    .arg(k.headTable, k.headWarehouse),
                docNo);
    set.company();
    set("ckName", h["ck_name"]);
    set("jhDate", col(h, k.headDate));
    set("Note", col(h, k.headNote));
}

// Production (SC) and requisition (LY) documents.
void department(Setter& set, const DocKindDef& k, const QString& docNo)
{
    // For these kinds headParty names the column with the department's number, joined to jxc_dept.
    const Row h(QStringLiteral("select a.*,b.ck_name,c.de_name,d.u_name from %1 a,jxc_ckxx b,jxc_dept c,jxc_user d "
                               "where a.%2=b.ck_sn and a.%3=c.de_sn and a.u_sn=d.u_sn and a.gl_djh=:n")
                    .arg(k.headTable, k.headWarehouse, k.headParty),
                docNo);
    // The production report has no contact line.
    set.company(k.reportKind != QLatin1String("SC"));
    set("ckName", h["ck_name"]);
    set("jhDate", col(h, k.headDate));
    set("uName", h["u_name"]);
    set("Note", col(h, k.headNote));
    set("checker", col(h, k.headChecker));
    set("chkrq", col(h, k.headCheckDate));
    set("deName", h["de_name"]);
}

// Loss (spbs) and overflow (spby) documents.
void lossOrOverflow(Setter& set, const DocKindDef& k, const QString& docNo)
{
    // The aliases rq and dnote give the date and note fixed names, whatever the kind's own columns
    // are called.
    const Row h(QStringLiteral("select a.%1 as rq,a.%2 as dnote,a.a_name,b.ck_name,c.u_name from "
                               "%3 a,jxc_ckxx b,jxc_user c where a.%4=b.ck_sn and a.u_sn=c.u_sn and "
                               "gl_djh=:n")
                    .arg(k.headDate, k.headNote, k.headTable, k.headWarehouse),
                docNo);
    set.company();
    set("ckName", h["ck_name"]);
    set("jhDate", h["rq"]);
    set("uName", h["u_name"]);
    set("dNote", h["dnote"]);
    set("aName", h["a_name"]);
    set("title", k.text);
}

}  // namespace

QString reportText(const QString& value) { return sqlText(value); }

void setReportVariables(ReportVariables& vars, const QString& docNo, const QString& kind)
{
    // An unknown kind returns before the list is touched, so its earlier contents survive.
    const DocKindDef* k = dockinds::byReportKind(kind);
    if (!k)
        return;
    Setter set(vars);
    switch (k->party) {
    case PartyType::Supplier:
    case PartyType::Customer:
        // Return forms set fewer names than receipts and sales, so without this an amount from an
        // earlier print would remain. It runs before the queries: if one throws, the old contents
        // are already gone.
        vars.clear();
        trade(set, *k, docNo);
        break;
    case PartyType::Department:
        department(set, *k, docNo);
        break;
    case PartyType::None:
        // Three forms have no party and are told apart by the columns they define: a second
        // warehouse means a transfer, a book quantity a stocktake, neither a loss or overflow. The
        // second warehouse is tested first and decides when both are set.
        if (!k->headSecondWarehouse.isEmpty())
            transfer(set, *k, docNo);
        else if (!k->lineBookQty.isEmpty())
            stocktake(set, *k, docNo);
        else
            lossOrOverflow(set, *k, docNo);
        break;
    }
}
