/*
 * Finds a sale price or a cost by asking a chain of sources and keeping the first usable answer.
 * For a price, the customer's type and cs_xsdj choose between the customer's own price, a grade
 * column and the general g_sj. For a cost, goods marked g_gdcbj take g_jj, while others look
 * through the ledger around the date, then the stock table, then the goods row. An empty text
 * means no answer along the way, and rounding comes last.
 */
#include "core/proposals.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rounding.h"
#include "platform/db/sqlnumber.h"

namespace {

QString goodsColumn(const QString& column, const QString& goods)
{
    return getScalar(QStringLiteral("select %1 from jxc_goods where g_sn=:g order by id limit 1").arg(column),
                     db::Params::of({{"g", goods}}));
}

bool emptyOrZero(const QString& v) { return v.isEmpty() || v.toDouble() == 0; }

double rounded(const QString& v) { return roundTo(v.toDouble(), amountDecimals); }

}  // namespace

QString getCustomerTypeSn(const QString& customer)
{
    if (!isTrue(sysParams.cs_cs013))
        return QStringLiteral("1000");
    const QString t = getScalar(QStringLiteral("select kt_sn from jxc_khxx where kh_sn=:k order by id limit 1"),
                                db::Params::of({{"k", customer}}));
    return t.isEmpty() ? QStringLiteral("1000") : t;
}

QString getSalePrice(const QString& customer, const QString& goods)
{
    const QString t = getCustomerTypeSn(customer);
    const bool retail = t == QLatin1String("1000");
    // The grade price column: "g_sj" + the type's fourth character (1..5).
    auto gradePrice = [&]() -> QString {
        // Type "1003" reads g_sj3. A shorter code, or a fourth character outside 1 to 5, gives no
        // grade price and falls through to g_sj.
        const QChar g = t.size() >= 4 ? t.at(3) : QChar();
        if (g < QLatin1Char('1') || g > QLatin1Char('5'))
            return {};
        return goodsColumn(QStringLiteral("g_sj") + g, goods);
    };
    QString p;
    // "1" gives retail customers their jxc_khbj price and others their grade price; "0" gives only
    // the others a grade price; with any other value everyone gets g_sj.
    if (sysParams.cs_xsdj == QLatin1String("1")) {
        if (retail) {
            p = getScalar(QStringLiteral("select kb_dj from jxc_khbj where kh_sn=:k and g_sn=:g order by id limit 1"),
                          db::Params::of({{"k", customer}, {"g", goods}}));
        } else {
            p = gradePrice();
        }
    } else if (sysParams.cs_xsdj == QLatin1String("0") && !retail) {
        p = gradePrice();
    }
    // Only an empty answer falls back, so a price stored as 0 stands.
    if (p.isEmpty())
        p = goodsColumn(QStringLiteral("g_sj"), goods);
    if (p.isEmpty())
        p = QStringLiteral("0");
    return sqlnum::plain(rounded(p));
}

double getCostPrice(const QString& goods, const QString& warehouse, const QString& date)
{
    QString p;
    if (isTrue(goodsColumn(QStringLiteral("g_gdcbj"), goods))) {
        p = goodsColumn(QStringLiteral("g_jj"), goods);
    } else {
        const db::Params k = db::Params::of({{"c", warehouse}, {"g", goods}, {"d", date}});
        if (!isTrue(sysParams.cs_cs009)) {
            // The newest row up to the date wins; a later row is asked only when there is none,
            // not when the cost found is 0.
            const db::Result before = accountDb().queryNative(
                QStringLiteral("select gl_pjjj from jxc_goodslist where ck_sn=:c and g_sn=:g and gl_kdrq<=:d "
                               "order by gl_kdrq desc,id desc limit 1"), k);
            if (!before.rows.isEmpty()) {
                p = db::valueText(before.rows[0][0]);
            } else {
                p = getScalar(QStringLiteral("select gl_pjjj from jxc_goodslist where ck_sn=:c and g_sn=:g and gl_kdrq>:d "
                                             "order by gl_kdrq,id limit 1"), k);
            }
        }
        // A ledger cost of 0 counts as missing and is replaced here, but a stock cost of 0 is
        // kept: the next step tests for empty only.
        if (emptyOrZero(p))
            p = getScalar(QStringLiteral("select kc_cbj from jxc_kcsp where ck_sn=:c and g_sn=:g order by id limit 1"),
                          db::Params::of({{"c", warehouse}, {"g", goods}}));
        if (p.isEmpty())
            p = goodsColumn(QStringLiteral("g_pjjj"), goods);
    }
    return p.isEmpty() ? 0.0 : rounded(p);
}

double getCostPriceAtLine(const QString& goods, const QString& warehouse, const QString& date, const QString& id)
{
    QString p;
    if (isTrue(goodsColumn(QStringLiteral("g_gdcbj"), goods))) {
        p = goodsColumn(QStringLiteral("g_jj"), goods);
    } else {
        const db::Params k =
            db::Params::of({{"c", warehouse}, {"g", goods}, {"d", date}, {"i", id.trimmed().toLongLong()}});
        const QString base = QStringLiteral("select gl_pjjj from jxc_goodslist where ck_sn=:c and g_sn=:g and ");
        // The steps run from nearest to loosest: for row 40, rows of the same day with an id below
        // 40, then earlier days, both passing over 'qc' rows; then earlier days with 'qc'
        // included; then any row up to the date, even one after row 40; last, the first later row.
        static const char* const steps[] = {
            "gl_flag<>'qc' and gl_kdrq=:d and id<:i order by gl_kdrq desc,id desc limit 1",
            "gl_flag<>'qc' and gl_kdrq<:d order by gl_kdrq desc,id desc limit 1",
            "gl_kdrq<:d order by gl_kdrq desc,id desc limit 1",
            "gl_kdrq<=:d order by gl_kdrq desc,id desc limit 1",
            "gl_kdrq>:d order by gl_kdrq,id limit 1",
        };
        bool found = false;
        for (const char* s : steps) {
            const db::Result r = accountDb().queryNative(base + QString::fromUtf8(s), k);
            if (!r.rows.isEmpty()) {
                p = db::valueText(r.rows[0][0]);
                found = true;
                break;
            }
        }
        // The search ended at the first step with a row, so a zero cost there leads to the stock
        // table, not to the next step.
        if (!found || emptyOrZero(p)) {
            p = getScalar(QStringLiteral("select kc_cbj from jxc_kcsp where ck_sn=:c and g_sn=:g order by id limit 1"),
                          db::Params::of({{"c", warehouse}, {"g", goods}}));
            if (p.isEmpty())
                p = goodsColumn(QStringLiteral("g_pjjj"), goods);
        }
    }
    return p.isEmpty() ? 0.0 : rounded(p);
}
