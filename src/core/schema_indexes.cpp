#include "core/schema.h"
#include "core/schema_internal.h"

#include "core/datamodule.h"

namespace {

struct IndexDef {
    const char* table;
    const char* name;
    const char* columns;
    const char* where = nullptr;   // a partial index: the rows it holds
};

// The filters every posting and report uses. They change no result, only
// how fast a book of real size answers.
const IndexDef kIndexes[] = {
    {"jxc_goods", "ix_goods_sn", "g_sn"},
    // the imports look each party up by name and draw the next code
    {"jxc_khxx", "ix_khxx_name", "kh_name"},
    {"jxc_khxx", "ix_khxx_sn", "kh_sn"},
    {"jxc_ghsxx", "ix_ghsxx_name", "ghs_name"},
    {"jxc_ghsxx", "ix_ghsxx_sn", "ghs_sn"},
    // a footer over a year of kept document figures joins each to its
    // warehouse: a look-up, not a pass over the warehouses per figure
    {"jxc_ckxx", "ix_ckxx_sn", "ck_sn"},
    // the pickers' code and short-code prefixes and their usual order
    {"jxc_goods", "ix_goods_jm", "g_jm"},
    // a goods named exactly by its code, short code, name or model (one
    // goods' movement from the stock query) is found by four look-ups, not
    // a pass over every goods for each statement of the list
    {"jxc_goods", "ix_goods_name", "g_name"},
    {"jxc_goods", "ix_goods_model", "gg_name"},
    {"jxc_goods", "ix_goods_cgpl", "g_cgpl"},
    {"jxc_goods", "ix_goods_xspl", "g_xspl"},
    // a sale's every line reads and writes its customer's last price of
    // the goods: a look-up, not a pass over every customer's prices
    {"jxc_khbj", "ix_khbj_pair", "kh_sn,g_sn"},
    // the goods that pay a salesman's commission
    {"jxc_goods", "ix_goods_tclb", "g_tclb"},
    // "the goods of this supplier": an approved receipt's lines by goods
    {"jxc_jhsp", "ix_jhsp_goods", "g_sn"},
    // the sales and return summaries sum each goods' lines
    {"jxc_lsxssp", "ix_lsxssp_goods", "g_sn"},
    {"jxc_thsp", "ix_thsp_goods", "g_sn"},
    {"jxc_xsthsp", "ix_xsthsp_goods", "g_sn"},
    {"jxc_jhd", "ix_jhd_party", "ghs_sn,j_status"},
    // the transfer, requisition and production summaries sum each goods'
    // lines from the index alone, goods by goods in order, and the
    // department summary walks the departments in order
    {"jxc_dbsp", "ix_dbsp_goods", "g_sn,gl_djh,db_sl,db_zje"},
    {"jxc_bmlysp", "ix_bmlysp_goods", "g_sn,gl_djh,ly_sl,ly_zje"},
    {"jxc_scrksp", "ix_scrksp_goods", "g_sn,gl_djh,sc_flag,sc_sl,sc_zje"},
    {"jxc_dept", "ix_dept_sn", "de_sn"},
    // not the balance as well: every posting moves later rows' balances,
    // and each would move its index entry too (tried: at a million rows the
    // whole-ledger recalculation took twice as long, an approval a fifth
    // longer); a walk reading a pair's rows down this index while it writes
    // them back would meet rows it moved
    {"jxc_goodslist", "ix_goodslist_stock", "g_sn,ck_sn,gl_kdrq,id"},
    // a document's rows, with what the documents' lists sum of them (a
    // posting's walk changes none of these), so that a list of a period's
    // documents reads the index alone and not the rows
    {"jxc_goodslist", "ix_goodslist_djh", "gl_djh,gl_flag,gl_kdrq,gl_lr"},
    // the statistics and statements list a period's ledger rows newest
    // first, with the kind, so that a list of some kinds (issues,
    // returns) passes the period's other rows without reading them
    {"jxc_goodslist", "ix_goodslist_date", "gl_kdrq desc,id,gl_flag"},
    // the movement detail of a busy period in its order: warehouse by name,
    // goods, date (a posting's walk changes none of these)
    {"jxc_goodslist", "ix_goodslist_wh", "ck_name,g_sn,gl_kdrq,id"},
    // the few rows the movement detail lists or bands otherwise than the
    // kept document figures (no goods name, no quantity), by date; a
    // posting's row is not among them
    {"jxc_goodslist", "ix_goodslist_odd", "gl_kdrq", "g_name is null or gl_sl is null"},
    // the summaries per goods and party count each goods' parties of a
    // period from the index alone; narrow, as a count reads it whole over
    // all time (their sums come from the kept document figures: with the
    // money columns here the index grew by two fifths and the count over
    // all time at three million rows took twice as long)
    {"jxc_goodslist", "ix_goodslist_pairs", "g_sn,gl_flag,gl_kdrq,ck_sn,ghs_sn,ghs_name"},
    // the purchase returns' rows, a few in a hundred of the ledger, by id
    // with what their lines list looks for and its footer sums: a number
    // or supplier typed reads them alone, not the period's every row (a
    // posting's walk changes none of these)
    {"jxc_goodslist", "ix_goodslist_ct", "id,gl_kdrq,gl_djh,ghs_name,ck_sn,gl_sl,gl_zje,gl_flag", "gl_flag='ct'"},
    // the same for the department kinds' rows, with the goods words their
    // lines list looks for: requisitions, their returns, production, rework
    {"jxc_goodslist", "ix_goodslist_ly", "id,gl_kdrq,g_sn,g_name,g_jm,gg_name,ghs_name,ck_sn,gl_sl,gl_zje,gl_flag",
     "gl_flag='ly'"},
    {"jxc_goodslist", "ix_goodslist_lt", "id,gl_kdrq,g_sn,g_name,g_jm,gg_name,ghs_name,ck_sn,gl_sl,gl_zje,gl_flag",
     "gl_flag='lt'"},
    {"jxc_goodslist", "ix_goodslist_sc", "id,gl_kdrq,g_sn,g_name,g_jm,gg_name,ghs_name,ck_sn,gl_sl,gl_zje,gl_flag",
     "gl_flag='sc'"},
    {"jxc_goodslist", "ix_goodslist_st", "id,gl_kdrq,g_sn,g_name,g_jm,gg_name,ghs_name,ck_sn,gl_sl,gl_zje,gl_flag",
     "gl_flag='st'"},
    // an operator's movement summary rows, in goods order
    {"jxc_jxchz", "ix_jxchz_op", "a_name,g_sn"},
    // not the stock figures as well: every posting line changes them
    {"jxc_kcsp", "ix_kcsp_goods", "g_sn,ck_sn"},
    {"jxc_ysyfk", "ix_ysyfk_party", "k_type,k_ghskh,k_rq,id"},
    {"jxc_ysyfk", "ix_ysyfk_djh", "gl_djh"},
    // a period's receipts and advances of every party (the salesmen's
    // performance), not every party's whole ledger
    {"jxc_ysyfk", "ix_ysyfk_kind", "k_djlx,k_rq"},
    {"jxc_ysyfk_dj", "ix_ysyfk_dj_djh", "gl_djh"},
    // a party's opening balance clears its slips first: a look-up, not a
    // pass over every party's slips for each party a sheet imports
    {"jxc_ysyfk_dj", "ix_ysyfk_dj_party", "k_type,k_ghskh"},
    {"jxc_jhd", "ix_jhd_djh", "gl_djh"},
    // the receipts' and purchase returns' query pages, a period's newest
    // first, and the ends of a goods summary's period
    {"jxc_jhd", "ix_jhd_date", "j_jhrq,gl_djh"},
    {"jxc_thd", "ix_thd_date", "th_thrq,gl_djh"},
    {"jxc_jhsp", "ix_jhsp_djh", "gl_djh"},
    {"jxc_thd", "ix_thd_djh", "gl_djh"},
    {"jxc_thsp", "ix_thsp_djh", "gl_djh"},
    {"jxc_lsxsd", "ix_lsxsd_djh", "gl_djh"},
    // the salesman's documents, a period's newest first
    {"jxc_lsxsd", "ix_lsxsd_date", "ls_xsrq,gl_djh"},
    // each salesman's sales of a period with what his performance sums of
    // them: read without the heads' rows, already in salesman order (a
    // year of heads sorted by salesman took longer than summing them)
    {"jxc_lsxsd", "ix_lsxsd_salesman", "u_sn,ls_xsrq,ls_status,ck_sn,ls_yfje,ls_sfje,ls_yhje,ls_hkje"},
    {"jxc_lsxssp", "ix_lsxssp_djh", "gl_djh"},
    {"jxc_xsthd", "ix_xsthd_djh", "gl_djh"},
    {"jxc_xsthd", "ix_xsthd_date", "th_xsrq,gl_djh"},
    {"jxc_xsthsp", "ix_xsthsp_djh", "gl_djh"},
    {"jxc_bmlyd", "ix_bmlyd_djh", "gl_djh"},
    {"jxc_bmlysp", "ix_bmlysp_djh", "gl_djh"},
    {"jxc_scrkd", "ix_scrkd_djh", "gl_djh"},
    {"jxc_scrksp", "ix_scrksp_djh", "gl_djh"},
    {"jxc_kcpd", "ix_kcpd_djh", "gl_djh"},
    {"jxc_kcpdsp", "ix_kcpdsp_djh", "gl_djh"},
    {"jxc_kcdbd", "ix_kcdbd_djh", "gl_djh"},
    {"jxc_dbsp", "ix_dbsp_djh", "gl_djh"},
    {"jxc_bsd", "ix_bsd_djh", "gl_djh"},
    {"jxc_bssp", "ix_bssp_djh", "gl_djh"},
    {"jxc_byd", "ix_byd_djh", "gl_djh"},
    {"jxc_bysp", "ix_bysp_djh", "gl_djh"},
    {"jxc_plan", "ix_plan_djh", "gl_djh"},
    {"jxc_planlb", "ix_planlb_djh", "gl_djh"},
    {"jxc_planpl", "ix_planpl_djh", "gl_djh"},
    {"jxc_scjgd", "ix_scjgd_djh", "gl_djh"},
    {"jxc_scjgdlb", "ix_scjgdlb_djh", "gl_djh"},
    {"jxc_scjgdpl", "ix_scjgdpl_djh", "gl_djh"},
};

// The columns an existing index was made with ("" when there is none),
// spaces left out.
QString indexColumns(const QString& name)
{
    const db::Result r = accountDb().queryNative(
        QStringLiteral("select sql from sqlite_master where type='index' and name=:n"),
        db::Params{{{QStringLiteral("n"), name}}, {}});
    if (r.rows.isEmpty())
        return {};
    const QString sql = r.rows[0].value(0).toString();
    const qsizetype open = sql.indexOf(u'('), close = sql.lastIndexOf(u')');
    return open < 0 || close < open ? QStringLiteral("?") : sql.mid(open + 1, close - open - 1).remove(u' ');
}

}  // namespace

namespace schema {

void createIndexes(const QString& table)
{
    for (const IndexDef& ix : kIndexes) {
        if (table.compare(QLatin1String(ix.table), Qt::CaseInsensitive) != 0)
            continue;
        if (!accountDb().tableExists(table))
            continue;
        const QString made = indexColumns(QLatin1String(ix.name));
        const QString wanted = QString::fromLatin1(ix.columns).remove(u' ');
        if (made.compare(wanted, Qt::CaseInsensitive) == 0)
            continue;
        // an index of an older book with fewer columns is made again
        if (!made.isEmpty())
            accountDb().execNative(QStringLiteral("drop index %1").arg(QLatin1String(ix.name)));
        execSql(QStringLiteral("create index %1 on %2 (%3)")
                    .arg(QLatin1String(ix.name), QLatin1String(ix.table), QLatin1String(ix.columns)) +
                (ix.where ? QStringLiteral(" where ") + QLatin1String(ix.where) : QString()));
    }
}

}  // namespace schema
