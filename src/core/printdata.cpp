/*
 * Builds the SQL text from which a document's print reads its lines, and logs the print. The
 * kind's key selects a statement shape, and the kind's definition supplies table and column names
 * for it. The text is handed back rather than run, except that the fixed-row path first stages
 * rows in jxc_tempspxf under the operator's name. Such a statement reads those staged rows when it
 * runs, so it has to run before the same operator's next padded print replaces them.
 */
#include "core/printdata.h"

#include "core/datamodule.h"
#include "core/dockinds.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rounding.h"
#include "core/schema.h"
#include "platform/db/sqlnumber.h"

#include <stdexcept>

namespace {

QString quoted(const QString& docNo) { return QStringLiteral("'") + docNo + QStringLiteral("'"); }

// The ordering of sales and purchase receipt lines (cs_dysx); prefix "a."
// or "b." for the plain statement, "x."/"y." for the padded one, whose
// blank rows always follow the goods (they join no line: y.id is null).
QString lineOrder(bool padded)
{
    // Setting "0" keeps entry order, "1" sorts by goods code and "2" by goods name. With any other
    // value the plain statement gets no order clause, while the padded one still puts blanks last.
    const QString& s = sysParams.cs_dysx;
    if (s == QLatin1String("0"))
        return padded ? QStringLiteral(" order by x.id") : QStringLiteral(" order by a.id");
    if (s == QLatin1String("1"))
        return padded ? QStringLiteral(" order by (y.id is null),y.g_sn,x.id") : QStringLiteral(" order by a.g_sn");
    if (s == QLatin1String("2"))
        return padded ? QStringLiteral(" order by (y.id is null),y.g_name,x.id") : QStringLiteral(" order by b.g_name");
    return padded ? QStringLiteral(" order by (y.id is null),x.id") : QString();
}

// The text stops right after the document number so that a caller can append an order clause or
// wrap it as a subquery; lineOrder(false) relies on the aliases a and b. The number is appended
// after arg() has run, so a percent sign in it is not taken for a placeholder.
QString salesLines(const DocKindDef& k, const QString& docNo)
{
    return QStringLiteral("select a.*,(b.g_name+a.%1) as g_name,b.dw_name,b.gg_name,b.color_name,"
                          "%2 as sj,b.g_sptm,b.g_sccs,b.hj_name,b.g_bz,b.g_sj5,c.gc_name,b.g_sj "
                          "from %3 a,jxc_goods b,jxc_goodsclass c where a.g_sn=b.g_sn and "
                          "b.gc_sn=c.gc_sn and a.gl_djh=")
               .arg(k.lineGift,
                    discountedPriceSql(QStringLiteral("a.") + k.linePrice, QStringLiteral("a.") + k.lineQty,
                                       QStringLiteral("a.") + k.lineRate, QStringLiteral("a.") + k.lineAmount),
                    k.lineTable) +
           quoted(docNo);
}

// Lines with an empty goods code are left out, and the inner joins drop lines whose goods or class
// row is missing.
QString receiptLines(const QString& table, const QString& docNo)
{
    return QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_sptm,b.g_sccs,b.hj_name,"
                          "b.g_bz,c.gc_name from ") +
           table +
           QStringLiteral(" a,jxc_goods b,jxc_goodsclass c where a.g_sn=b.g_sn and b.gc_sn=c.gc_sn and "
                          "a.g_sn<>'' and a.gl_djh=") +
           quoted(docNo);
}

// The row count N of a fixed-row print, 0 when the feature is off.
int fixedRows(const QString& setting)
{
    if (setting.isEmpty() || setting == QLatin1String("0"))
        return 0;
    // The whole trimmed text must be an integer: "8" gives 8, while "8.5" or "8x" throws.
    bool ok = false;
    const int n = setting.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument(("'" + setting + "' is not a valid integer value").toStdString());
    return n;
}

// Stages one row per line and blank rows up to the next multiple of n, and
// answers the statement joining them to the lines.
QString padded(const QString& lineTable, const QString& linesStatement, const QString& docNo, int n)
{
    const QString op = QStringLiteral("'") + curAdminName + QStringLiteral("'");
    db::Transaction t(accountDb());
    clearMyTempLines();
    // rid keeps the line's id for the join back, and staging by ascending id lets x.id stand for
    // the entry order.
    execSql(QStringLiteral("insert into jxc_tempspxf (rid,a_name) select id,") + op + QStringLiteral(" from ") +
            lineTable + QStringLiteral(" where gl_djh=") + quoted(docNo) + QStringLiteral(" order by id"));
    // With n = 8, ten lines leave a remainder of 2 and need 6 blanks to reach 16. Sixteen lines
    // leave 0, so blanks comes out as 8, equal to n, and the test below adds nothing; an empty
    // document likewise gets no blanks.
    const qint64 count =
        getScalar(QStringLiteral("select count(*) as num from jxc_tempspxf where a_name=") + op).toLongLong();
    // A negative count makes no sense of a page: such a setting pads nothing.
    const qint64 blanks = n > 0 ? n - count % n : n;
    if (n > 0 && blanks != n)
        for (qint64 i = 0; i < blanks; ++i)
            execSql(QStringLiteral("insert into jxc_tempspxf (rid,a_name) values (0,") + op + QStringLiteral(")"));
    t.commit();
    // The left join keeps each staged row: a blank has rid 0 and so comes back with null columns.
    // A line that linesStatement leaves out, for want of its goods row for example, also prints as
    // a blank row, since it was staged and counted from the line table alone.
    return QStringLiteral("select y.* from jxc_tempspxf x left join (") + linesStatement +
           QStringLiteral(") y on x.rid=y.id where x.a_name=") + op + QStringLiteral(" ") + lineOrder(true);
}

// The lines with the goods columns given and the class name, in line order.
QString classedLines(const QString& lineTable, const QString& goodsColumns, const QString& docNo)
{
    return QStringLiteral("select a.*,%1,c.gc_name from %2 a,jxc_goods b,jxc_goodsclass c where a.g_sn=b.g_sn and "
                          "b.gc_sn=c.gc_sn and a.gl_djh=")
               .arg(goodsColumns, lineTable) +
           quoted(docNo) + QStringLiteral(" order by a.id");
}

// The lines of one document as its report reads them.
QString printLines(const DocKindDef& k, const QString& docNo)
{
    const QString& key = k.key;
    if (key == QLatin1String("XS")) {
        const int n = fixedRows(sysParams.cs_cs005);
        return n != 0 ? padded(k.lineTable, salesLines(k, docNo), docNo, n)
                      : salesLines(k, docNo) + QStringLiteral(" ") + lineOrder(false);
    }
    if (key == QLatin1String("CJ")) {
        const int n = fixedRows(sysParams.cs_cs006);
        const QString lines = receiptLines(k.lineTable, docNo);
        return n != 0 ? padded(k.lineTable, lines, docNo, n) : lines + QStringLiteral(" ") + lineOrder(false);
    }
    if (key == QLatin1String("CT"))
        return receiptLines(k.lineTable, docNo) + QStringLiteral(" order by a.id");
    // A kind without a gift column must take the bare name, since the other branch would produce
    // "a." with no column after it.
    if (key == QLatin1String("XT") || key == QLatin1String("SC") || key == QLatin1String("ST"))
        // a returned gift prints with its mark, as on the screen
        return classedLines(k.lineTable,
                            (k.lineGift.isEmpty() ? QStringLiteral("b.g_name")
                                                  : QStringLiteral("(b.g_name+nz(a.%1,'')) as g_name").arg(k.lineGift)) +
                                QStringLiteral(",b.dw_name,b.gg_name,b.color_name,b.g_sptm,b.g_sccs,b.hj_name,b.g_bz"),
                            docNo);
    if (key == QLatin1String("DB"))
        return QStringLiteral("select b.*,a.g_name,a.dw_name,a.gg_name,a.color_name,a.hj_name,a.g_bz from "
                              "jxc_goods a,%1 b where a.g_sn=b.g_sn and b.gl_djh=")
                   .arg(k.lineTable) +
               quoted(docNo) + QStringLiteral(" order by b.id");
    // cysl is the counted less the book quantity, so 12 counted against 15 on the books gives -3.
    // gl_djh carries no alias, which works only while jxc_goods has no column of that name.
    if (key == QLatin1String("PD"))
        return QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,b.hj_name,"
                              "a.%1-a.%2 as cysl,b.g_sptm from %3 a,jxc_goods b where "
                              "a.g_sn=b.g_sn and gl_djh=")
                   .arg(k.lineQty, k.lineBookQty, k.lineTable) +
               quoted(docNo) + QStringLiteral(" order by a.id desc");
    if (key == QLatin1String("LY") || key == QLatin1String("LT"))
        return classedLines(k.lineTable, QStringLiteral("b.g_name,b.dw_name,b.gg_name,b.color_name,b.hj_name,b.g_bz"),
                            docNo);
    if (key == QLatin1String("BS") || key == QLatin1String("BY"))
        return QStringLiteral("select a.%1 as sl,a.%2 as dj,a.%3 as zje,a.%4 as dnote,a.gl_djh,"
                              "b.g_name,b.dw_name,b.gg_name,b.color_name,a.g_sn from %5 a,jxc_goods b "
                              "where a.g_sn=b.g_sn and a.gl_djh=")
                   .arg(k.lineQty, k.linePrice, k.lineAmount, k.lineNote, k.lineTable) +
               quoted(docNo) + QStringLiteral(" order by a.id");
    return {};
}

}  // namespace

QString printLogNote(const QString& kind)
{
    const DocKindDef* k = dockinds::find(kind);
    return k ? k->printLog : QString();
}

QString openPrintLines(const QString& docNo, const QString& kind)
{
    const DocKindDef* k = dockinds::find(kind);
    // The statement is built before the log entry, so a row count that throws leaves no entry
    // behind.
    const QString sql = k ? printLines(*k, docNo) : QString();
    writeLog(printLogNote(kind));
    return sql;
}
