/*
 * Checks a newly made book against expectations written out here: table order, columns with their
 * kinds, default rows, import catalogue, tips and indexes. kLayouts drives the structural checks
 * and the loop over the contents, where defaultRows() supplies the rows. What the book really
 * holds is read back through layoutOf and rowsOf, which turn SQLite's answers into the same text
 * form as the expectations. Later tests make tables again, open the catalogue and create a second
 * account file, to see that content, globals and connection end up as expected. The tests work on
 * the connection behind accountDb(), apart from the catalogue queries.
 */
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/schema.h"
#include "support/accountfixture.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Each table of a new book, in the order it is made: its columns after id
// with their kind (t text, n number with decimals, i integer, b yes/no).
struct TableLayout {
    const char* table;
    // Entries are separated by exactly one space and stand in column order, because the whole
    // string is compared with the one layoutOf builds.
    const char* columns;
};
// The order of the entries is itself an expectation, compared with schema::allTables(). A new
// table needs an entry at its place here and a higher count in the first test, and default rows,
// if it has some, in defaultRows(). Neighbouring literals are joined by the compiler, so a list
// that runs over several lines needs the space before each closing quote; without it two entries
// would merge, as in "g_tjsp:bg_sccs:t".
const TableLayout kLayouts[] = {
    {"jxc_skin",
     "skin_name:t a_name:t"},
    {"jxc_goodsclass",
     "gc_sn:t gc_name:t gc_jm:t gc_key:i gc_pid:i gc_cid:i"},
    {"jxc_goods",
     "g_sn:t g_name:t g_jm:t g_jj:n g_sj:n g_sj1:n g_sj2:n g_sj3:n g_sj4:n g_sj5:n g_zdkc:i g_tjsp:b "
     "g_sccs:t g_bz:t g_kc:n g_zhxs:n g_gdcbj:b dw_name2:t g_scjj:n g_cbj:n g_cgpl:i g_xspl:i g_jgpl:i "
     "g_plpl:i g_jy:b bl:i g_sptm:t g_sptm2:t g_pjjj:n g_zbq:t g_dzll:n g_hyj:n g_tj:n g_tjqx:b g_ks:t "
     "g_js:t g_dxdz:b g_updatepos:t g_iszp:b g_zpjf:n g_zpck:t g_clxs:n g_yjlx:t g_tym:t g_sy:b "
     "g_tcje:n g_bzq:n g_tclb:i g_tclr:n g_tc:n g_tssp:b g_tsjf:n gc_cid:i gc_sn:t dw_name:t gg_name:t "
     "color_name:t gg_jm:t color_jm:t hj_name:t ghs_sn:t"},
    {"jxc_color",
     "color_sn:t color_name:t color_jm:t color_date:t color_click:i"},
    {"jxc_dw",
     "dw_sn:t dw_name:t"},
    {"jxc_ggxh",
     "gg_sn:t gg_name:t"},
    {"jxc_ghsxx",
     "ghs_sn:t ghs_name:t ghs_jm:t ghs_lxr:t ghs_tele:t ghs_address:t ghs_note:t ghs_lwje:n "
     "ghs_default:b ghs_pl:i ghs_forbid:b gt_name:t z_name:t"},
    {"jxc_import",
     "i_fieldid:t i_fieldname:t i_tablename:t"},
    {"jxc_importchk",
     "i_fieldid:t i_excelfield:t i_sele:b i_image:i a_name:t"},
    {"jxc_importdata",
     "id_exceldata:t id_status:t id_sele:b id_image:i a_name:t"},
    {"jxc_ghstype",
     "gt_sn:t gt_name:t gt_default:b"},
    {"jxc_zone",
     "z_sn:t z_name:t z_jm:t z_default:b"},
    {"jxc_khxx",
     "kh_sn:t kh_name:t kh_jm:t kh_lxr:t kh_tele:t kh_address:t kh_note:t kh_lwje:n kh_default:b "
     "kh_pl:i kh_forbid:b kt_sn:t kt_name:t z_name:t"},
    {"jxc_khtype",
     "kt_sn:t kt_name:t kt_default:b"},
    {"jxc_admin",
     "a_sn:t a_name:t r_sn:t a_zreoje:n a_pos:b a_pwd:t a_jy:b a_jyt:i a_dbsn:t a_ip:t a_time:t "
     "a_fdmc:t"},
    {"jxc_company",
     "c_sn:t c_name:t c_jc:t c_lxr:t c_tele:t c_address:t"},
    {"jxc_goodslist",
     "gl_flag:t gl_djh:t gl_kdrq:t g_sn:t g_name:t g_jm:t dw_name:t gl_dj:n gl_cbj:n gl_zcb:n gl_sl:n "
     "gl_dzl:n gl_zje:n gl_lr:n gl_kc:n gl_pjjj:n gl_kczje:n gl_sqsl:n gl_sqje:n gl_checker:t "
     "gl_chkrq:t u_name:t a_name:t ck_sn:t ck_name:t ghs_sn:t ghs_name:t gg_name:t color_name:t "
     "gl_sysl:n id2:i gl_djh2:t gl_fdmc:t gl_note:t gl_bz:t gl_dqkc:n t_ph:t t_zp:t t_scrq:t g_xlh:t"},
    {"jxc_jhsp",
     "gl_djh:t jh_dj:n jh_sl:n jh_zje:n g_sn:t a_name:t t_ph:t t_scrq:t g_xlh:t"},
    {"jxc_jhd",
     "gl_djh:t ghs_sn:t ck_sn:t j_jhrq:t j_yfje:n j_sfje:n u_sn:t j_note:t gl_djh2:t a_name:t "
     "j_status:i j_checker:t j_chkrq:t j_yhje:n j_hkje:n j_th:i j_jsfs:i"},
    {"jxc_tempspxf",
     "g_sn:t ts_dj:n ts_cbj:n ts_zcb:n ts_sl:n rid:i ts_je:n ts_tax:n ts_taxdj:n ts_taxje:n ts_lsj:n "
     "ts_zje:n a_name:t ts_dzl:n t_jhrq:t ts_zhdj:n ts_note:t t_zp:t ghs_sn:t t_ddh:t t_ph:t t_scrq:t "
     "gl_djh2:t hy_sn:t g_xlh:t"},
    {"jxc_wxfk",
     "gl_djh:t auth_code:t out_trade_no:t total_fee:n refund_fee:n mch_create_ip:t service:t "
     "out_refund_no:t err_code:t err_msg:t refund_id:t trade_type:t transaction_id:t "
     "out_transaction_id:t mch_id:t time_end:t wx_flag:t wx_time:t a_name:t"},
    {"jxc_thd",
     "gl_djh:t ghs_sn:t ck_sn:t th_thrq:t th_yfje:n th_sfje:n th_hkje:n u_sn:t th_note:t th_status:i "
     "th_checker:t th_chkrq:t th_jsfs:i a_name:t th_qk:b"},
    {"jxc_thsp",
     "gl_djh:t g_sn:t th_dj:n th_sl:n th_zje:n a_name:t t_ph:t t_scrq:t g_xlh:t"},
    {"jxc_log",
     "log_time:t a_name:t log_note:t"},
    {"jxc_lsxssp",
     "gl_djh:t g_sn:t ls_dj:n ls_sl:n ls_zje:n ls_cbj:n ls_zcb:n a_name:t ls_dzl:n id2:i ls_zhje:n "
     "ls_dhdj:n ls_dhbz:i ghs_sn:t gl_djh2:t t_ph:t t_zp:t t_scrq:t ls_ygmc:t g_xlh:t"},
    {"jxc_lsxsd",
     "gl_djh:t kh_sn:t ck_sn:t ls_xsrq:t ls_yfje:n ls_sfje:n u_sn:t ls_note:t ls_status:i ls_checker:t "
     "ls_chkrq:t ls_zftype:t ls_transactionid:t ls_jsfs:i a_name:t gl_djh2:t ls_yhje:n ls_hkje:n "
     "ls_th:i ls_crk:b ls_qk:b ls_fdmc:t"},
    {"jxc_xsthsp",
     "gl_djh:t g_sn:t th_dj:n th_sl:n th_zje:n th_cbj:n th_zcb:n a_name:t th_dzl:n th_zhje:n t_ph:t "
     "t_zp:t t_scrq:t g_xlh:t"},
    {"jxc_xsthd",
     "gl_djh:t kh_sn:t ck_sn:t th_xsrq:t th_yfje:n th_sfje:n th_hkje:n u_sn:t th_note:t th_status:i "
     "th_checker:t th_chkrq:t th_jsfs:i a_name:t th_qk:b th_zt:t th_fdmc:t th_lr:n"},
    {"jxc_backup",
     "back_auto:b back_sj:i back_days:i back_path:t back_exit:b"},
    {"jxc_nj",
     "nj_jsrq:t nj_year:t nj_xm:t nj_ds:i nj_sl:n nj_je:n"},
    {"jxc_role",
     "r_sn:t r_name:t cggl:t xsgl:t kcgl:t wlzk:t tjgl:t rcgl:t qtcz:t"},
    {"jxc_mryt",
     "mr_ts:t mr_state:t mr_rq:t"},
    {"jxc_xtcs",
     "cs_cgdj:i cs_xsdj:i cs_xgdj:b cs_kc:b cs_ysdh:b cs_spbh:b cs_ct:b cs_xt:b cs_cgyh:i cs_xsyh:i "
     "cs_shdj:b cs_shtc:b cs_xjyh:b cs_cbjs:i cs_xsws:i cs_zjews:b cs_jews:i cs_pyjm:b cs_zjbj:b "
     "cs_ys:b cs_huojia:b cs_chandi:b cs_ts:t cs_hbfh:t cs_tx:b cs_mryt:b cs_posfkws:i cs_posblur:b "
     "cs_poshooktoday:b cs_barcode:b cs_barunique:b cs_zerocost:b cs_possk:b cs_xsjgts:i cs_djsh:i "
     "cs_employ:b cs_employts:i cs_employdate:t cs_wxzf:b cs_mchid:t cs_key:t cs_kp:b cs_hs:b cs_hcj:b "
     "cs_sprk:b cs_spck:b cs_lsj:b cs_jhzk:b cs_zdzk:n cs_cgje:i cs_xsje:i cs_dbdj:i cs_activate:b "
     "cs_activatets:i cs_djrq:i cs_dysx:i cs_cs001:b cs_cs002:b cs_cs003:b cs_cs004:i cs_cs005:i "
     "cs_cs006:i cs_cs007:b cs_cs008:b cs_cs009:b cs_cs010:b cs_cs011:b cs_cs012:b cs_cs013:b "
     "cs_cs014:b cs_cs015:b cs_cs016:b cs_cs017:b cs_cs018:b cs_cs019:b cs_cs020:b cs_cs021:b "
     "cs_cs022:b cs_cs023:b cs_cs024:b cs_cs025:b cs_cs026:b cs_cs027:b cs_cs028:b cs_cs029:b "
     "cs_cs030:b cs_cs031:i cs_cs032:i cs_cs033:i cs_bcqdy:b cs_djzddy:b cs_djzddysl:i cs_tmzdsc:b "
     "cs_tmscff:i cs_posrq:b"},
    {"jxc_dept",
     "de_sn:t de_name:t"},
    {"jxc_ysyfk",
     "gl_djh:t k_rq:t k_fkfs:t k_yfje:n k_sfje:n k_qcje:n k_yhje:n k_ljje:n k_flag:i k_type:t k_djlx:t "
     "k_djtxt:t gl_djh2:t k_note:t u_sn:t a_name:t k_ghskh:t"},
    {"jxc_plxx",
     "g_sn:t pl_gsn:t pl_sl:n pl_note:t ck_sn:t a_name:t"},
    {"jxc_plxxtmp",
     "g_sn:t pl_gsn:t ck_sn:t pl_sl:n pl_note:t a_name:t"},
    {"jxc_hjxx",
     "hj_sn:t hj_name:t hj_wz:t hj_flag:t"},
    {"jxc_scrkd",
     "gl_djh:t ghs_sn:t de_sn:t ck_sn:t sc_rq:t sc_yfje:n sc_sfje:n sc_status:i sc_checker:t "
     "sc_chkrq:t sc_flag:i u_sn:t sc_note:t a_name:t sc_sn2:t sc_yhje:n"},
    {"jxc_scrksp",
     "gl_djh:t sc_dj:n sc_sl:n sc_zje:n sc_flag:i g_sn:t a_name:t t_ph:t t_scrq:t g_xlh:t"},
    {"jxc_bmlyd",
     "gl_djh:t ck_sn:t de_sn:t ly_rq:t ly_sl:n ly_zje:n ly_checker:t ly_chkrq:t ly_status:i u_sn:t "
     "ly_note:t ly_flag:i a_name:t"},
    {"jxc_bmlysp",
     "gl_djh:t g_sn:t ly_sl:n ly_hhsl:n ly_qxsl:n ly_dj:n ly_zje:n ly_flag:i id2:i gl_djh2:t a_name:t "
     "t_ph:t t_scrq:t g_xlh:t"},
    {"jxc_kcpd",
     "gl_djh:t pd_sl:n kc_sl:n pd_rq:t pd_note:t pd_status:i pd_checker:t pd_chkrq:t ck_sn:t u_sn:t "
     "a_name:t"},
    {"jxc_kcpdsp",
     "gl_djh:t g_sn:t pd_sl:n pd_dj:n pd_zje:n id2:i kc_sl:n kc_zsl:n a_name:t"},
    {"jxc_jxchz",
     "g_sn:t hz_txt1:t hz_txt2:t id2:i hz_flag:t hz_kc:n hz_kczje:n hz_rksl:n hz_rkzje:n hz_cksl:n "
     "hz_ckzje:n hz_glkc:n hz_glkczje:n a_name:t"},
    {"jxc_khbj",
     "g_sn:t kh_sn:t kb_dj:n kb_date:t kb_note:t a_name:t"},
    {"jxc_txm",
     "tm_code:t"},
    {"jxc_tm",
     "g_sn:t tm_sl:n"},
    {"jxc_email",
     "e_smtp:t e_sqpwd:t e_email:t e_lx:i e_fj1:b e_fj2:b e_fj3:b e_fj4:b e_fj5:b e_fj6:b e_fj7:b "
     "e_fj8:b e_fj9:b e_send:b e_date:t"},
    {"jxc_ysyfk_dj",
     "gl_djh:t k_rq:t k_fkfs:t k_yfje:n k_sfje:n k_qcje:n k_yhje:n k_ljje:n k_mlje:n k_flag:i k_type:t "
     "k_djlx:t k_djtxt:t gl_djh2:t k_note:t k_check:b k_checker:t k_chkrq:t u_sn:t a_name:t k_ghskh:t"},
    {"jxc_ckxx",
     "ck_sn:t ck_name:t ck_jm:t ck_fzr:t ck_aname:t ck_asn:t ck_tele:t ck_address:t ck_note:t "
     "ck_default:b ck_pos:b"},
    {"jxc_kcsp",
     "kc_sl:n kc_cbj:n kc_xssl:n kc_jgsl:n kc_scsl:n kc_sccb:n g_sn:t ck_sn:t"},
    {"jxc_user",
     "u_sn:t u_name:t u_jm:t u_duty:t u_tele:t u_address:t u_note:t u_tc:n u_cgpl:i u_xspl:i u_cg:b "
     "u_xs:b u_kc:b u_jy:b u_tcfs:i u_zdlr:n u_tctxt:t ck_sn:t ck_name:t u_fdmc:t"},
    {"jxc_kcdbd",
     "gl_djh:t ck_out:t ck_in:t db_dbrq:t db_status:i db_checker:t db_chkrq:t u_sn:t db_note:t "
     "a_name:t"},
    {"jxc_dbsp",
     "gl_djh:t g_sn:t db_sl:n db_dj:n db_sj:n db_zje:n a_name:t t_ph:t t_scrq:t g_xlh:t"},
    {"jxc_bsd",
     "gl_djh:t ck_sn:t bs_bsrq:t bs_status:i bs_checker:t bs_chkrq:t u_sn:t bs_note:t a_name:t"},
    {"jxc_bssp",
     "gl_djh:t g_sn:t bs_sl:n bs_dj:n bs_zje:n bs_note:t a_name:t"},
    {"jxc_byd",
     "gl_djh:t ck_sn:t by_byrq:t by_status:i by_checker:t by_chkrq:t u_sn:t by_note:t a_name:t"},
    {"jxc_bysp",
     "gl_djh:t g_sn:t by_sl:n by_dj:n by_zje:n by_note:t a_name:t"},
    {"jxc_plan",
     "gl_djh:t jg_ddh:t jg_ddbh:t jg_khbh:t jg_jhrq:t jg_rq:t jg_note:t jg_jsyq:t jg_status:i "
     "jg_checker:t jg_chkrq:t kh_sn:t de_sn:t u_sn:t a_name:t"},
    {"jxc_planlb",
     "gl_djh:t g_sn:t jg_sl:n g_tsjf:n jg_cb:n jg_zcb:n id2:i a_name:t"},
    {"jxc_planpl",
     "gl_djh:t g_sn:t pl_gsn:t pl_sl:n pl_dj:n pl_cb:n pl_zsl:n pl_zcb:n pl_note:t ck_sn:t a_name:t"},
    {"jxc_scjgd",
     "gl_djh:t ck_sn:t de_sn:t jg_scrq:t jg_note:t jg_status:i jg_checker:t jg_chkrq:t u_sn:t a_name:t"},
    {"jxc_scjgdlb",
     "gl_djh:t g_sn:t jg_sl:n jg_rgf:n jg_zrgf:n jg_bfsl:n jg_cb:n jg_zcb:n id2:i jg_ddh:t pl_flag:t "
     "a_name:t"},
    {"jxc_scjgdpl",
     "gl_djh:t g_sn:t pl_gsn:t pl_sl:n pl_dj:n pl_cb:n pl_zsl:n pl_zcb:n pl_note:t id2:i pl_flag:t "
     "ck_sn:t a_name:t"},
    {"jxc_scjgdpltmp",
     "gl_djh:t g_sn:t pl_gsn:t pl_sl:n pl_dj:n pl_cb:n pl_zsl:n pl_zcb:n pl_note:t pl_flag:t ck_sn:t "
     "a_name:t"},
};

// Reduces a declared column type to the letter used in kLayouts. Only the first word counts, in
// either case, so "real" and "REAL x" both give "n". The cut is made at a space, so "TEXT(20)"
// would not be taken as TEXT.
QString kindOf(const QString& declType)
{
    const QString t = declType.section(QLatin1Char(' '), 0, 0).toUpper();
    if (t == "TEXT")
        return "t";
    if (t == "REAL")
        return "n";
    if (t == "INTEGER")
        return "i";
    if (t == "BOOLINT")
        return "b";
    // An unexpected type comes back with a question mark, for example "?BLOB". That can match no
    // kind letter, so the comparison fails and its message shows the type that was found.
    return "?" + t;
}

// "name:kind ..." of a table as the book has it, id excluded.
QString layoutOf(const QString& table)
{
    const db::Result r = accountDb().queryNative("pragma table_info(" + table + ")");
    QStringList cols;
    for (const auto& row : r.rows) {
        // The id is left out because kLayouts does not list it; the layouts start with the column
        // after it.
        if (row.value(1).toString() == "id")
            continue;
        cols << row.value(1).toString() + ":" + kindOf(row.value(2).toString());
    }
    return cols.join(' ');
}

// The rows of a table in id order, the named columns joined by "|".
QStringList rowsOf(const QString& table, const QString& columns)
{
    // The id sorts the rows even when it is not among the columns asked for. Both arguments go
    // into the SQL as they are, so columns may also be "*", which the repeat test uses.
    const db::Result r = accountDb().query("select " + columns + " from " + table + " order by id");
    QStringList out;
    for (const auto& row : r.rows) {
        QStringList cells;
        // Row and column list run in parallel, so one index serves both. The declared type decides
        // how a value is written: a BOOLINT column such as ghs_default reads "True" or "False",
        // while a numeric zero as in ghs_lwje reads "0".
        for (int i = 0; i < row.size(); ++i)
            cells << db::valueText(row[i], r.columns[i].declType);
        out << cells.join('|');
    }
    return out;
}

// What one table holds in a new book. columns is used as the select list, and each string in rows
// has its cells in that same order, joined by "|" as rowsOf joins them; adding a column means
// adding a cell to each row.
struct DefaultRows {
    const char* table;
    const char* columns;
    QStringList rows;
};

// The list is built on the first call and lives until the program ends, so references to it and
// pointers to its elements stay valid.
const QList<DefaultRows>& defaultRows()
{
    // An empty text shows as nothing between two separators: "所有类别||SYLB|1|0|1" has an empty
    // gc_sn. At the end of a row each empty cell still needs its separator, so the goods row
    // closes with four of them for g_sccs, g_sptm, gc_sn and hj_name. Texts are matched exactly,
    // including the width of punctuation, and only the listed columns are compared. The goods
    // row's gc_cid of 2 is that of the class 默认类别.
    static const QList<DefaultRows> d = {
        {"jxc_skin", "skin_name,a_name", {"iMaginary|admin"}},
        {"jxc_goodsclass", "gc_name,gc_sn,gc_jm,gc_key,gc_pid,gc_cid",
         {"所有类别||SYLB|1|0|1", "默认类别|1000|MRLB|2|1|2"}},
        {"jxc_goods", "g_sn,g_name,g_jm,g_bz,ghs_sn,gc_cid,g_jy,g_zhxs,g_dzll,g_jj,g_sj,g_sj5,g_kc,g_pjjj,g_hyj,"
                      "g_cgpl,g_xspl,g_tjsp,g_iszp,g_sccs,g_sptm,gc_sn,hj_name",
         {"00000000|优惠商品|YHSP|在销售或进货有优惠时,平衡商品总额!|100001|2|True|1|1|0|0|0|0|0|0|0|0|False|False||||"}},
        {"jxc_color", "color_sn,color_name,color_jm,color_date,color_click",
         {"100001|红色|FXG|2012-01-01|0", "100002|蓝色|MKE B|2012-01-01|0"}},
        {"jxc_dw", "dw_sn,dw_name", {"100001|台", "100002|套"}},
        {"jxc_ggxh", "gg_sn,gg_name", {"100001|华硕", "100002|捷波"}},
        {"jxc_ghsxx", "ghs_sn,ghs_name,ghs_jm,ghs_note,ghs_lwje,ghs_default,ghs_pl,ghs_forbid,ghs_lxr,gt_name,z_name",
         {"100001|普通供货商|PTGHS|普通供货商为一些零碎的,不固定的商品供货商|0|True|0|False|||"}},
        {"jxc_ghstype", "gt_sn,gt_name,gt_default",
         {"100001|A级供货商|False", "100002|B级供货商|False", "100003|C级供货商|False"}},
        {"jxc_zone", "z_sn,z_name,z_jm,z_default",
         {"100001|省会地区|SHDQ|False", "100002|地市区域|DSDQ|False", "100003|其他区域|QTDQ|False"}},
        {"jxc_khxx", "kh_sn,kh_name,kh_jm,kh_lwje,kh_default,kh_pl,kh_forbid,kt_sn,kh_note,kt_name",
         {"100001|普通客户|PTKH|0|True|0|False|1000||"}},
        {"jxc_khtype", "kt_sn,kt_name,kt_default",
         {"1000|零售客户|False", "1001|一级|False", "1002|二级|False", "1003|三级|False", "1004|四级|False",
          "1005|五级|False"}},
        {"jxc_admin", "a_sn,a_name,r_sn,a_pwd,a_zreoje,a_pos,a_jy,a_jyt", {"100001|admin|100001||0|True|False|0"}},
        {"jxc_company", "c_sn", {"100001"}},
        {"jxc_role", "r_sn,r_name,cggl,qtcz",
         {"100001|系统管理员|" + QString(32, '1') + "|" + QString(32, '1')}},
        {"jxc_mryt", "mr_state,mr_rq",
         {"0|2011-1-1", "0|2011-1-1", "0|2011-1-1", "0|2011-1-1", "0|2011-1-1", "0|2011-1-1"}},
        {"jxc_xtcs", "cs_cgdj,cs_xsdj,cs_xgdj,cs_spbh,cs_cbjs,cs_xsws,cs_zjbj,cs_hbfh,cs_tx,cs_mryt,cs_posfkws,"
                     "cs_possk,cs_xsjgts,cs_employdate,cs_activatets,cs_cs013,cs_zdzk,cs_ts,cs_mchid",
         {"0|1|True|True|2|2|True|￥|True|True|1|True|1||1|False|0||"}},
        {"jxc_dept", "de_sn,de_name",
         {"100001|默认部门", "100002|生产部", "100003|设备部", "100004|工程部", "100005|其他部门"}},
        {"jxc_hjxx", "hj_sn,hj_name,hj_wz,hj_flag", {"100001|默认货架|默认位置|1"}},
        {"jxc_email", "e_smtp,e_sqpwd,e_email,e_lx,e_fj1,e_fj9,e_send,e_date", {"|||0|False|False|False|"}},
        {"jxc_ckxx", "ck_sn,ck_name,ck_jm,ck_fzr,ck_aname,ck_asn,ck_default,ck_note,ck_pos",
         {"100001|主仓库|ZCK|小李|admin,|100001,|True|各种商品|False"}},
        {"jxc_user", "u_sn,u_name,u_jm,ck_sn,ck_name,u_tctxt,u_cg,u_xs,u_kc,u_tc,u_jy,u_tcfs,u_zdlr,u_duty",
         {"100001|默认员工|MRYG|-1|所有仓库|按销售额提成|True|True|True|0|False|0|0|"}},
    };
    return d;
}

// Adds nothing to AccountFixture. The name groups these tests, and GoogleTest makes a new fixture
// object for each of them.
class SchemaTables : public AccountFixture {};

// Compares three things: the expectation here, what the schema says of itself through allTables
// and columnsOf, and what SQLite reports for the tables that were really made.
TEST_F(SchemaTables, ANewBookHasThe66TablesInOrderWithTheirColumns)
{
    QStringList order;
    for (const TableLayout& l : kLayouts)
        order << l.table;
    EXPECT_EQ(schema::allTables(), order);
    // Fixes the number as well, so taking the same table out of both the schema and kLayouts does
    // not go unnoticed.
    ASSERT_EQ(order.size(), 66);
    for (const TableLayout& l : kLayouts) {
        SCOPED_TRACE(l.table);
        EXPECT_EQ(layoutOf(l.table), QString::fromUtf8(l.columns));
        // columnsOf gives bare names without the id, so the kinds are stripped first: "dw_sn:t
        // dw_name:t" becomes "dw_sn dw_name". Column names contain no colon, so the pattern
        // removes nothing else.
        EXPECT_EQ(schema::columnsOf(l.table).join(' '),
                  QString::fromUtf8(l.columns).remove(QRegularExpression(":[tnib]")));
    }
}

TEST_F(SchemaTables, ANewBookHoldsOnlyTheDefaultRows)
{
    // Walks kLayouts and not defaultRows(), so that tables without an expected entry are looked at
    // as well.
    for (const TableLayout& l : kLayouts) {
        SCOPED_TRACE(l.table);
        // Stays null when the table has no entry in defaultRows(), which below means that it must
        // be empty.
        const DefaultRows* expected = nullptr;
        for (const DefaultRows& d : defaultRows())
            if (QLatin1String(d.table) == QLatin1String(l.table))
                expected = &d;
        if (!expected) {
            // The import catalogue does have rows, but they are checked in a test of their own, so
            // it is neither compared nor expected to be empty here.
            if (QLatin1String(l.table) == QLatin1String("jxc_import"))
                continue;
            EXPECT_EQ(getScalar(QString("select count(*) from ") + l.table), "0");
            continue;
        }
        EXPECT_EQ(rowsOf(l.table, QString::fromUtf8(expected->columns)), expected->rows);
    }
}

// Tells NULL from empty text in SQL itself, where the two are clearly different, instead of
// relying on how a cell is written out. Code that reads these columns can meet either.
TEST_F(SchemaTables, DefaultRowsLeaveUnnamedColumnsNull)
{
    // Except for jxc_backup the tables asked have a single default row, so a count of 1 means that
    // this row meets all the conditions together. A comparison such as c_name<>'' is not true for
    // NULL, so it demands a text that is both present and not empty.
    struct Case {
        const char* sql;
        const char* count;
    } cases[] = {
        // the discount goods: named texts empty, the rest NULL
        {"select count(*) from jxc_goods where g_tclb is null and g_tc is null and g_sptm2 is null "
         "and g_gdcbj is null and g_sptm='' and dw_name=''", "1"},
        {"select count(*) from jxc_ckxx where ck_tele is null and ck_address is null", "1"},
        {"select count(*) from jxc_user where u_note is null and u_fdmc is null and u_tele=''", "1"},
        {"select count(*) from jxc_admin where a_dbsn is null and a_ip is null and a_time is null "
         "and a_fdmc is null", "1"},
        {"select count(*) from jxc_company where c_lxr is null and c_address is null "
         "and c_name<>'' and c_jc<>'' and c_tele<>''", "1"},
        {"select count(*) from jxc_backup", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getScalar(c.sql), c.count) << c.sql;

    // every settings parameter is set
    QStringList nulls;
    for (const QString& col : schema::columnsOf("jxc_xtcs"))
        nulls << col + " is null";
    // Makes sure that the condition below covers the full set of 95 parameters; with a shorter
    // list some columns would go unasked.
    EXPECT_EQ(schema::columnsOf("jxc_xtcs").size(), 95);
    EXPECT_EQ(getScalar("select count(*) from jxc_xtcs where " + nulls.join(" or ")), "0");
}

TEST_F(SchemaTables, TheImportCatalogueHasIts36RowsInOrder)
{
    // Count, lowest and highest id belong together: 36 rows with distinct ids from 1 to 36 leave
    // no gap.
    EXPECT_EQ(getScalar("select count(*) from jxc_import"), "36");
    EXPECT_EQ(getScalar("select min(id) from jxc_import"), "1");
    EXPECT_EQ(getScalar("select max(id) from jxc_import"), "36");
    const QStringList rows = rowsOf("jxc_import", "i_fieldid,i_fieldname,i_tablename");
    // The positions count from 0, so value(15) is the row with id 16. value() gives an empty
    // string beyond the end, so a catalogue that is too short fails the comparison and does not
    // stop the program. The samples include the first and the last row and touch each of the three
    // target tables.
    EXPECT_EQ(rows.value(0), "g_sn|商品编号|jxc_goods");
    EXPECT_EQ(rows.value(15), "g_kc|期初库存|jxc_goods");
    EXPECT_EQ(rows.value(20), "ghs_name|供货商名称|jxc_ghsxx");
    EXPECT_EQ(rows.value(23), "ghs_lwje|期初应付|jxc_ghsxx");
    EXPECT_EQ(rows.value(35), "kh_note|备注|jxc_khxx");
    // the shared titles appear once per target table
    EXPECT_EQ(getScalar("select count(*) from jxc_import where i_fieldname='备注'"), "3");
    // Because titles repeat between target tables, a field is only determined by title and table
    // name together.
    EXPECT_EQ(getScalar("select i_fieldid from jxc_import where i_fieldname='所属地区' and i_tablename='jxc_khxx'"),
              "z_name");
}

TEST_F(SchemaTables, TheDailyTipsKeepTheirTexts)
{
    const QStringList tips = rowsOf("jxc_mryt", "mr_ts");
    // Has to be an ASSERT: it leaves the test when the number is wrong, whereas an EXPECT would go
    // on to index tips that are not there.
    ASSERT_EQ(tips.size(), 6);
    EXPECT_TRUE(tips[0].startsWith("同一个操作员不可以同时在不同的机器上登录"));
    EXPECT_TRUE(tips[1].contains("5400012"));
    // The whole text is compared, down to the blank after the exclamation mark.
    EXPECT_EQ(tips[5], "系统对商品成本价，采用加权平均算法! ");
}

// Adds a third unit and removes the first, so the table differs from its default in both
// directions before it is made again.
TEST_F(SchemaTables, RecreatingATableDiscardsItsRowsAndRestartsTheNumbers)
{
    execSql("insert into jxc_dw (dw_sn,dw_name) values ('100003','箱')");
    execSql("delete from jxc_dw where dw_sn='100001'");
    createTable_jxc_dw();
    // The id is selected too: 1 and 2 show that the numbering starts afresh and that 台 is back in
    // first place.
    EXPECT_EQ(rowsOf("jxc_dw", "id,dw_sn,dw_name"), QStringList({"1|100001|台", "2|100002|套"}));
    // The same can be asked for by table name. The result tells whether the name is known, so an
    // unknown table is reported as false.
    EXPECT_TRUE(schema::createTable("jxc_dw"));
    EXPECT_FALSE(schema::createTable("jxc_nothing"));
}

TEST_F(SchemaTables, CreatingAllTablesTwiceLeavesTheContentOfOnce)
{
    // Takes the rows with their ids, so a second creation that appended the defaults again or went
    // on numbering would not match.
    auto snapshot = [] {
        QStringList all;
        for (const QString& t : schema::allTables())
            all << t + ":" + rowsOf(t, "*").join(';');
        return all;
    };
    const QStringList once = snapshot();
    // One change puts a row into a table that is empty in a new book, the other alters a value
    // inside a default row. Both must be gone after the second creation.
    execSql("insert into jxc_goodslist (g_sn,gl_sl) values ('x',1)");
    execSql("update jxc_xtcs set cs_employdate='2021-07-15'");
    createAllTables();
    EXPECT_EQ(snapshot(), once);
}

TEST_F(SchemaTables, TheLedgersAreIndexedForTheirFilters)
{
    // Reads the index names from SQLite's own list. Only the presence of the seven names below is
    // required, so further indexes starting with ix_ do not disturb the test.
    const db::Result r = accountDb().queryNative(
        "select name from sqlite_master where type='index' and name like 'ix_%' order by name");
    QStringList names;
    for (const auto& row : r.rows)
        names << row.value(0).toString();
    for (const char* ix : {"ix_goodslist_stock", "ix_kcsp_goods", "ix_ysyfk_party", "ix_jhd_djh", "ix_jhsp_djh",
                           "ix_lsxsd_djh", "ix_lsxssp_djh"})
        EXPECT_TRUE(names.contains(ix)) << ix;
    // Asks SQLite how it would carry out a statement without running it, so the tables need no
    // matching rows. The last field of each plan row holds the description; they are joined into
    // one string that can be searched for an index name or for "SCAN".
    const auto planOf = [](const char* sql) {
        QString detail;
        for (const auto& row : accountDb().queryNative(QStringLiteral("explain query plan ") + sql).rows)
            detail += row.last().toString() + ";";
        return detail;
    };
    const QString pair = planOf("select * from jxc_goodslist where g_sn='1' and ck_sn='2' order by gl_kdrq,id");
    // That the index exists is not enough: the plan must name it for a query that filters on goods
    // and warehouse number and sorts by date and id.
    EXPECT_TRUE(pair.contains("ix_goodslist_stock")) << pair.toStdString();
    // a goods named exactly by any of its words, as one goods' movement
    // finds it: look-ups, no pass over the goods
    const QString named = planOf("select g_sn from jxc_goods g where g.g_sn='G1' or g.g_jm='G1' or g.g_name='G1' or "
                                 "g.gg_name='G1'");
    // SQLite writes SCAN for a pass over a table and SEARCH for a look-up. With conditions joined
    // by "or" it can avoid the pass only if each of them has an index to use, so losing the one
    // for g_sn, g_jm, g_name or gg_name would bring SCAN back.
    EXPECT_FALSE(named.contains("SCAN")) << named.toStdString();
    // a sale line's customer's last price of the goods
    const QString quote = planOf("select kb_dj from jxc_khbj where kh_sn='K1' and g_sn='G1'");
    EXPECT_TRUE(quote.contains("ix_khbj_pair")) << quote.toStdString();
}

TEST_F(SchemaTables, TheCatalogueOffersTheBuiltInSetAsDefault)
{
    // The catalogue is a database apart from the book. It has to be open for the getScalarZT
    // queries, so they all stand before closeCatalogDb.
    openCatalogDb();
    EXPECT_EQ(getScalarZT("select count(*) from jxc_xtzt"), "1");
    EXPECT_EQ(getScalarZT("select zt_sn from jxc_xtzt where zt_default<>0 and zt_forbid=0"), "100001");
    EXPECT_EQ(getScalarZT("select zt_dbname from jxc_xtzt"), "jxc.mdb");
    // The same column is compared with 0 inside the SQL above but arrives here as the text "True",
    // so the flag is stored as a number and only written as a word when read.
    EXPECT_EQ(getScalarZT("select zt_default from jxc_xtzt"), "True");
    closeCatalogDb();
    // These are globals, not catalogue queries, so they can be checked after the catalogue is
    // closed. The account set and the operator have to be the built-in ones.
    EXPECT_EQ(curZtName, builtInAccountSetName());
    EXPECT_EQ(curAdminName, "admin");
}

TEST_F(SchemaTables, ANewAccountFileLeavesTheConnectionOnTheBook)
{
    // Marks the current book with a third unit, which makes it distinguishable from a new one with
    // its two default units.
    execSql("insert into jxc_dw (dw_sn,dw_name) values ('100003','箱')");
    createAccountDb(file("data/jxc_100002.mdb"));
    // Still 3, the two default units plus the one added: creating the other file must not switch
    // the connection.
    EXPECT_EQ(getScalar("select count(*) from jxc_dw"), "3");
    // Takes the bare file name, whereas createAccountDb was given the path built by file(). From
    // here on the same queries go to the new book, where the count is 2 because the added unit
    // belongs to the old one.
    connectAccountDb("jxc_100002.mdb");
    EXPECT_EQ(getScalar("select count(*) from jxc_dw"), "2");
    EXPECT_EQ(getScalar("select a_name from jxc_admin"), "admin");
}

}  // namespace
