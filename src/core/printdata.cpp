#include "core/printdata.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/schema.h"
#include "platform/db/sqlnumber.h"

#include <stdexcept>

namespace {

QString quoted(const QString& docNo) { return QStringLiteral("'") + docNo + QStringLiteral("'"); }

// The ordering of sales and purchase receipt lines (cs_dysx); prefix "a."
// or "b." for the plain statement, "x."/"y." for the padded one.
QString lineOrder(bool padded)
{
    const QString& s = sysParams.cs_dysx;
    if (s == QLatin1String("0"))
        return padded ? QStringLiteral(" order by x.id") : QStringLiteral(" order by a.id");
    if (s == QLatin1String("1"))
        return padded ? QStringLiteral(" order by y.g_sn") : QStringLiteral(" order by a.g_sn");
    if (s == QLatin1String("2"))
        return padded ? QStringLiteral(" order by y.g_name") : QStringLiteral(" order by b.g_name");
    return {};
}

QString salesLines(const QString& docNo)
{
    return QStringLiteral("select a.*,(b.g_name+a.t_zp) as g_name,b.dw_name,b.gg_name,b.color_name,"
                          "a.ls_dj*ls_dzl as sj,b.g_sptm,b.g_sccs,b.hj_name,b.g_bz,b.g_sj5,c.gc_name,b.g_sj "
                          "from jxc_lsxssp a,jxc_goods b,jxc_goodsclass c where a.g_sn=b.g_sn and "
                          "b.gc_sn=c.gc_sn and a.gl_djh=") +
           quoted(docNo);
}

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
    execSql(QStringLiteral("insert into jxc_tempspxf (rid,a_name) select id,") + op + QStringLiteral(" from ") +
            lineTable + QStringLiteral(" where gl_djh=") + quoted(docNo) + QStringLiteral(" order by id"));
    const qint64 count =
        getScalar(QStringLiteral("select count(*) as num from jxc_tempspxf where a_name=") + op).toLongLong();
    // A negative count makes no sense of a page: such a setting pads nothing.
    const qint64 blanks = n > 0 ? n - count % n : n;
    if (n > 0 && blanks != n)
        for (qint64 i = 0; i < blanks; ++i)
            execSql(QStringLiteral("insert into jxc_tempspxf (rid,a_name) values (0,") + op + QStringLiteral(")"));
    t.commit();
    return QStringLiteral("select y.* from jxc_tempspxf x left join (") + linesStatement +
           QStringLiteral(") y on x.rid=y.id where x.a_name=") + op + QStringLiteral(" ") + lineOrder(true);
}

}  // namespace

QString printLogNote(const QString& kind)
{
    static const struct {
        const char* kind;
        const char* note;
    } notes[] = {
        {"CJ", "打印采购进货单"}, {"CT", "打印采购退货单"}, {"XS", "打印商品销售单"}, {"XT", "打印顾客退货单"},
        {"DB", "打印库存调拨单"}, {"PD", "打印库存盘点单"}, {"BS", "打印商品报损单"}, {"BY", "打印商品报溢单"},
        {"SC", "打印生产入库单"}, {"ST", "打印生产退回单"}, {"LY", "打印部门领用单"}, {"LT", "打印部门退回单"},
    };
    for (const auto& n : notes)
        if (kind == QLatin1String(n.kind))
            return QString::fromUtf8(n.note);
    return {};
}

QString openPrintLines(const QString& docNo, const QString& kind)
{
    QString sql;
    if (kind == QLatin1String("XS")) {
        const int n = fixedRows(sysParams.cs_cs005);
        sql = n != 0 ? padded(QStringLiteral("jxc_lsxssp"), salesLines(docNo), docNo, n)
                     : salesLines(docNo) + QStringLiteral(" ") + lineOrder(false);
    } else if (kind == QLatin1String("CJ")) {
        const int n = fixedRows(sysParams.cs_cs006);
        const QString lines = receiptLines(QStringLiteral("jxc_jhsp"), docNo);
        sql = n != 0 ? padded(QStringLiteral("jxc_jhsp"), lines, docNo, n) : lines + QStringLiteral(" ") + lineOrder(false);
    } else if (kind == QLatin1String("CT")) {
        sql = receiptLines(QStringLiteral("jxc_thsp"), docNo) + QStringLiteral(" order by a.id");
    } else if (kind == QLatin1String("XT")) {
        sql = QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_sptm,b.g_sccs,b.hj_name,"
                             "b.g_bz,c.gc_name from jxc_xsthsp a,jxc_goods b,jxc_goodsclass c where "
                             "a.g_sn=b.g_sn and b.gc_sn=c.gc_sn and a.gl_djh=") +
              quoted(docNo) + QStringLiteral(" order by a.id");
    } else if (kind == QLatin1String("DB")) {
        sql = QStringLiteral("select b.*,a.g_name,a.dw_name,a.gg_name,a.color_name,a.hj_name,a.g_bz from "
                             "jxc_goods a,jxc_dbsp b where a.g_sn=b.g_sn and b.gl_djh=") +
              quoted(docNo) + QStringLiteral(" order by b.id");
    } else if (kind == QLatin1String("PD")) {
        sql = QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,b.hj_name,"
                             "a.pd_sl-a.kc_sl as cysl,b.g_sptm from jxc_kcpdsp a,jxc_goods b where "
                             "a.g_sn=b.g_sn and gl_djh=") +
              quoted(docNo) + QStringLiteral(" order by a.id desc");
    } else if (kind == QLatin1String("SC") || kind == QLatin1String("ST")) {
        sql = QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_sptm,b.g_sccs,b.hj_name,"
                             "b.g_bz,c.gc_name from jxc_scrksp a,jxc_goods b,jxc_goodsclass c where "
                             "a.g_sn=b.g_sn and b.gc_sn=c.gc_sn and a.gl_djh=") +
              quoted(docNo) + QStringLiteral(" order by a.id");
    } else if (kind == QLatin1String("LY") || kind == QLatin1String("LT")) {
        sql = QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,b.hj_name,b.g_bz,c.gc_name "
                             "from jxc_bmlysp a,jxc_goods b,jxc_goodsclass c where a.g_sn=b.g_sn and "
                             "b.gc_sn=c.gc_sn and a.gl_djh=") +
              quoted(docNo) + QStringLiteral(" order by a.id");
    } else if (kind == QLatin1String("BS") || kind == QLatin1String("BY")) {
        const QString p = kind == QLatin1String("BS") ? QStringLiteral("bs") : QStringLiteral("by");
        sql = QStringLiteral("select a.%1_sl as sl,a.%1_dj as dj,a.%1_zje as zje,a.%1_note as dnote,a.gl_djh,"
                             "b.g_name,b.dw_name,b.gg_name,b.color_name,a.g_sn from jxc_%1sp a,jxc_goods b "
                             "where a.g_sn=b.g_sn and a.gl_djh=")
                  .arg(p) +
              quoted(docNo) + QStringLiteral(" order by a.id");
    }
    writeLog(printLogNote(kind));
    return sql;
}
