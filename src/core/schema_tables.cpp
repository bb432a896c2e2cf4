/*
 * Holds the layout and default rows of an account book as data and turns them into tables. Each
 * table is one entry of text, and the column lookups, the length check and the create statement
 * are all read out of that entry, so a column is described once. Making a table drops the old one,
 * creates it anew, writes its default rows and then its indexes. New account and catalogue files
 * are built under a temporary name and renamed when complete. The account tables are made through
 * the shared account connection, while the catalogue is filled through a connection of its own.
 */
#include "core/schema.h"
#include "core/payrecords.h"
#include "core/textutil.h"
#include "core/schema_internal.h"

#include "core/datamodule.h"
#include "core/kept/keptfigures.h"
#include "platform/db/connection.h"

#include <QFile>
#include <cstdio>
#include <QHash>
#include <QRegularExpression>

// Column lists are "name type;name type;..." in the order of the table; the
// types are the Jet names the create statement uses.
#define N " numeric(28,6);"

namespace {

using schema::TableDef;

// ---------------------------------------------------------------- defaults

const char* const kGoodsDefault =
    "insert into jxc_goods (g_sn,g_name,g_jm,g_bz,ghs_sn,gc_cid,g_jy,g_zhxs,g_dzll,"
    "g_jj,g_sj,g_zdkc,g_kc,g_scjj,g_cbj,g_cgpl,g_xspl,g_pjjj,g_hyj,g_tj,g_zpjf,"
    "g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_tjsp,g_tjqx,g_dxdz,g_iszp,"
    "g_sccs,g_sptm,gc_sn,dw_name,gg_name,color_name,hj_name) values "
    "('00000000','优惠商品','YHSP','在销售或进货有优惠时,平衡商品总额!','100001',2,1,1,1,"
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,'','','','','','','')";

// The company row a new book starts with; the set-up guide replaces it.
const char* const kCompanyName = "我的商贸有限公司";
const char* const kCompanyShort = "我的商贸";
const char* const kCompanyTele = "010-88888888";

// Fills a whole rights text of the built-in role. The longest module list in rightGroups() has 18
// rights, so rights added later are granted to this role up to number 32; from 33 on hasRight
// would find the text too short.
QString allRights() { return QString(32, QLatin1Char('1')); }

// ---------------------------------------------------------------- tables

const QVector<TableDef>& tables()
{
    // Built once, at the first call, and not changed afterwards: findDef keeps positions into this
    // list and hands out pointers to its entries. The order of the add calls is also the order in
    // which createAllTables makes the tables.
    static const QVector<TableDef> defs = [] {
        QVector<TableDef> t;
        // Takes a name, the column text and the default inserts. The macro N brings its own
        // semicolon, so the next column follows it directly, and a list that ends in N leaves an
        // empty last piece that columnDefs drops. Default rows written as plain literals become
        // QString through its UTF-8 constructor, so the source has to stay in UTF-8.
        auto add = [&t](const char* name, const char* cols, QStringList rows = {}) {
            t.append(TableDef{QString::fromUtf8(name), QString::fromUtf8(cols), rows});
        };
        const QString r32 = allRights();

        add("jxc_skin", "skin_name varchar (64);a_name nvarchar (32)",
            {"insert into jxc_skin (skin_name,a_name) values ('iMaginary','admin')"});

        // The tree hangs on numbers, not on gc_sn: the root row has gc_cid 1 and gc_pid 0, and the
        // default class has gc_cid 2 with gc_pid 1, which points back at the root.
        add("jxc_goodsclass",
            "gc_sn varchar (32);gc_name nvarchar (64);gc_jm varchar (32);gc_key int;gc_pid int;gc_cid int",
            {"insert into jxc_goodsclass (gc_sn,gc_name,gc_jm,gc_key,gc_pid,gc_cid) values "
             "('','所有类别','SYLB',1,0,1)",
             "insert into jxc_goodsclass (gc_sn,gc_name,gc_jm,gc_key,gc_pid,gc_cid) values "
             "('1000','默认类别','MRLB',2,1,2)"});

        // The default goods row refers to two other default rows, gc_cid 2 in jxc_goodsclass and
        // ghs_sn '100001' in jxc_ghsxx, so those values have to change together. Columns its
        // insert does not name, such as g_tclb or g_sy, start as null and not as 0, because every
        // column is created nullable.
        add("jxc_goods",
            "g_sn varchar (32);g_name nvarchar (128);g_jm varchar (32);g_jj" N "g_sj" N "g_sj1" N "g_sj2" N
            "g_sj3" N "g_sj4" N "g_sj5" N "g_zdkc int;g_tjsp bit;g_sccs nvarchar (200);g_bz nvarchar (200);"
            "g_kc" N "g_zhxs" N "g_gdcbj bit;dw_name2 nvarchar (64);g_scjj" N "g_cbj" N
            "g_cgpl int;g_xspl int;g_jgpl int;g_plpl int;g_jy bit;bl int;g_sptm nvarchar (64);"
            "g_sptm2 nvarchar (64);g_pjjj" N "g_zbq varchar (64);g_dzll" N "g_hyj" N "g_tj" N
            "g_tjqx bit;g_ks varchar (32);g_js varchar (32);g_dxdz bit;g_updatepos varchar (64);"
            "g_iszp bit;g_zpjf" N "g_zpck varchar (8);g_clxs" N "g_yjlx nvarchar (64);g_tym nvarchar (64);"
            "g_sy bit;g_tcje" N "g_bzq" N "g_tclb int;g_tclr" N "g_tc" N "g_tssp bit;g_tsjf" N
            "gc_cid int;gc_sn varchar (32);dw_name nvarchar (64);gg_name nvarchar (64);"
            "color_name nvarchar (64);gg_jm varchar (64);color_jm varchar (64);hj_name nvarchar (64);"
            "ghs_sn varchar (8)",
            {kGoodsDefault});

        add("jxc_color",
            "color_sn varchar (8);color_name nvarchar (64);color_jm varchar (64);color_date varchar (32);"
            "color_click int",
            {"insert into jxc_color (color_sn,color_name,color_jm,color_date,color_click) values "
             "('100001','红色','FXG','2012-01-01',0)",
             "insert into jxc_color (color_sn,color_name,color_jm,color_date,color_click) values "
             "('100002','蓝色','MKE B','2012-01-01',0)"});

        add("jxc_dw", "dw_sn varchar (8);dw_name nvarchar (64)",
            {"insert into jxc_dw (dw_sn,dw_name) values ('100001','台')",
             "insert into jxc_dw (dw_sn,dw_name) values ('100002','套')"});

        add("jxc_ggxh", "gg_sn varchar (8);gg_name nvarchar (64)",
            {"insert into jxc_ggxh (gg_sn,gg_name) values ('100001','华硕')",
             "insert into jxc_ggxh (gg_sn,gg_name) values ('100002','捷波')"});

        // Code '100001' has to exist here: the default goods row uses it, and clearing a book sets
        // the ghs_sn of all goods to it. Clearing does not make this table again, so the row is
        // not restored at that point.
        add("jxc_ghsxx",
            "ghs_sn varchar (8);ghs_name nvarchar (128);ghs_jm varchar (128);ghs_lxr nvarchar (32);"
            "ghs_tele varchar (64);ghs_address nvarchar (128);ghs_note text;ghs_lwje" N
            "ghs_default bit;ghs_pl int;ghs_forbid bit;gt_name nvarchar (32);z_name nvarchar (32)",
            {"insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lxr,ghs_tele,ghs_address,ghs_note,"
             "ghs_lwje,ghs_default,ghs_pl,ghs_forbid,gt_name,z_name) values ('100001','普通供货商','PTGHS',"
             "'','','','普通供货商为一些零碎的,不固定的商品供货商',0,1,0,0,'','')"});

        {
            // the import catalogue: column, title in the workbook, target table
            static const char* const rows[][3] = {
                {"g_sn", "商品编号", "jxc_goods"},       {"g_name", "商品名称", "jxc_goods"},
                {"dw_name", "单位", "jxc_goods"},        {"gg_name", "规格型号", "jxc_goods"},
                {"color_name", "颜色", "jxc_goods"},     {"g_jj", "预设进价", "jxc_goods"},
                {"g_sj", "预设售价", "jxc_goods"},       {"g_sj1", "一级价格", "jxc_goods"},
                {"g_sj2", "二级价格", "jxc_goods"},      {"g_sj3", "三级价格", "jxc_goods"},
                {"g_sj4", "四级价格", "jxc_goods"},      {"g_sj5", "五级价格", "jxc_goods"},
                {"g_pjjj", "成本均价", "jxc_goods"},     {"g_hyj", "成本总额", "jxc_goods"},
                {"g_zdkc", "最低库存", "jxc_goods"},     {"g_kc", "期初库存", "jxc_goods"},
                {"g_sptm", "商品条码", "jxc_goods"},     {"hj_name", "所在货架", "jxc_goods"},
                {"g_sccs", "生产厂商", "jxc_goods"},     {"g_bz", "备注", "jxc_goods"},
                {"ghs_name", "供货商名称", "jxc_ghsxx"}, {"ghs_lxr", "联系人", "jxc_ghsxx"},
                {"ghs_tele", "联系电话", "jxc_ghsxx"},   {"ghs_lwje", "期初应付", "jxc_ghsxx"},
                {"gt_name", "供货商类型", "jxc_ghsxx"},  {"z_name", "所属地区", "jxc_ghsxx"},
                {"ghs_address", "联系地址", "jxc_ghsxx"}, {"ghs_note", "备注", "jxc_ghsxx"},
                {"kh_name", "客户名称", "jxc_khxx"},     {"kh_lxr", "联系人", "jxc_khxx"},
                {"kh_tele", "联系电话", "jxc_khxx"},     {"kh_lwje", "期初应收", "jxc_khxx"},
                {"kt_name", "客户类型", "jxc_khxx"},     {"z_name", "所属地区", "jxc_khxx"},
                {"kh_address", "联系地址", "jxc_khxx"},  {"kh_note", "备注", "jxc_khxx"},
            };
            // One insert is built for each catalogue row. The three values go into a single arg
            // call, which replaces the markers in one pass, so a percent sign inside a title would
            // not be taken for a marker. The markers have no quotes around them because sqlText
            // supplies them.
            QStringList ins;
            for (const auto& r : rows)
                ins << QStringLiteral("insert into jxc_import (i_fieldid,i_fieldname,i_tablename) values "
                                      "(%1,%2,%3)")
                           .arg(sqlText(QLatin1String(r[0])), sqlText(QString::fromUtf8(r[1])),
                                sqlText(QLatin1String(r[2])));
            // A field name alone does not identify a row: z_name is listed for jxc_ghsxx and again
            // for jxc_khxx, each with its own title row. A lookup needs i_tablename too.
            add("jxc_import", "i_fieldid varchar (32);i_fieldname varchar (32);i_tablename varchar (32)", ins);
        }

        add("jxc_importchk",
            "i_fieldid varchar (32);i_excelfield varchar (64);i_sele bit;i_image int;a_name nvarchar (32)");
        add("jxc_importdata",
            "id_exceldata varchar (128);id_status varchar (64);id_sele bit;id_image int;a_name nvarchar (32)");

        add("jxc_ghstype", "gt_sn varchar (8);gt_name nvarchar (32);gt_default bit",
            {"insert into jxc_ghstype (gt_sn,gt_name,gt_default) values ('100001','A级供货商',0)",
             "insert into jxc_ghstype (gt_sn,gt_name,gt_default) values ('100002','B级供货商',0)",
             "insert into jxc_ghstype (gt_sn,gt_name,gt_default) values ('100003','C级供货商',0)"});

        add("jxc_zone", "z_sn varchar (8);z_name nvarchar (32);z_jm varchar (32);z_default bit",
            {"insert into jxc_zone (z_sn,z_name,z_jm,z_default) values ('100001','省会地区','SHDQ',0)",
             "insert into jxc_zone (z_sn,z_name,z_jm,z_default) values ('100002','地市区域','DSDQ',0)",
             "insert into jxc_zone (z_sn,z_name,z_jm,z_default) values ('100003','其他区域','QTDQ',0)"});

        // The default customer carries kt_sn '1000', the code of 零售客户 in jxc_khtype, while its
        // kt_name is left empty. Code that shows the type from kt_name finds no text for this row.
        add("jxc_khxx",
            "kh_sn varchar (8);kh_name nvarchar (128);kh_jm varchar (128);kh_lxr nvarchar (32);"
            "kh_tele varchar (64);kh_address nvarchar (128);kh_note text;kh_lwje" N "kh_default bit;"
            "kh_pl int;kh_forbid bit;kt_sn varchar (8);kt_name nvarchar (32);z_name nvarchar (32)",
            {"insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_note,kh_lwje,"
             "kh_default,kh_pl,kh_forbid,kt_sn,kt_name,z_name) values ('100001','普通客户','PTKH',"
             "'','','','',0,1,0,0,'1000','','')"});

        add("jxc_khtype", "kt_sn varchar (8);kt_name nvarchar (32);kt_default bit",
            {"insert into jxc_khtype (kt_sn,kt_name,kt_default) values ('1000','零售客户',0)",
             "insert into jxc_khtype (kt_sn,kt_name,kt_default) values ('1001','一级',0)",
             "insert into jxc_khtype (kt_sn,kt_name,kt_default) values ('1002','二级',0)",
             "insert into jxc_khtype (kt_sn,kt_name,kt_default) values ('1003','三级',0)",
             "insert into jxc_khtype (kt_sn,kt_name,kt_default) values ('1004','四级',0)",
             "insert into jxc_khtype (kt_sn,kt_name,kt_default) values ('1005','五级',0)"});

        // The operator's r_sn '100001' is the link to the built-in row of jxc_role, and that row
        // is what grants the rights. Changing the code in one table means changing it in the
        // other.
        add("jxc_admin",
            "a_sn varchar (8);a_name nvarchar (32);r_sn varchar (8);a_zreoje" N "a_pos bit;"
            "a_pwd varchar (32);a_jy bit;a_jyt int;a_dbsn varchar (8);a_ip varchar (32);"
            "a_time varchar (64);a_fdmc varchar (64)",
            {"insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje,a_pos,a_jy,a_jyt) values "
             "('100001','admin','100001','',0,1,0,0)"});

        // The insert is put together from the constants above, with sqlText adding the quotes. The
        // columns c_lxr and c_address are not named and so start as null.
        add("jxc_company",
            "c_sn varchar (8);c_name nvarchar (64);c_jc nvarchar (32);c_lxr nvarchar (32);"
            "c_tele nvarchar (32);c_address nvarchar (128)",
            {QStringLiteral("insert into jxc_company (c_sn,c_name,c_jc,c_tele) values ('100001',%1,%2,%3)")
                 .arg(sqlText(QString::fromUtf8(kCompanyName)), sqlText(QString::fromUtf8(kCompanyShort)),
                      sqlText(QString::fromUtf8(kCompanyTele)))});

        // Column names here are also named in kIndexes, for example g_sn, ck_sn and gl_kdrq in
        // ix_goodslist_stock. createTable makes the indexes straight after the table, so renaming
        // or removing a column here without changing that list makes the index statement fail.
        add("jxc_goodslist",
            "gl_flag varchar (8);gl_djh varchar (16);gl_kdrq varchar (32);g_sn varchar (32);"
            "g_name nvarchar (128);g_jm varchar (32);dw_name nvarchar (64);gl_dj" N "gl_cbj" N "gl_zcb" N
            "gl_sl" N "gl_dzl" N "gl_zje" N "gl_lr" N "gl_kc" N "gl_pjjj" N "gl_kczje" N "gl_sqsl" N
            "gl_sqje" N "gl_checker nvarchar (32);gl_chkrq varchar (32);u_name nvarchar (32);"
            "a_name nvarchar (32);ck_sn varchar (8);ck_name nvarchar (64);ghs_sn varchar (8);"
            "ghs_name nvarchar (128);gg_name nvarchar (64);color_name nvarchar (64);gl_sysl" N
            "id2 int;gl_djh2 nvarchar (16);gl_fdmc nvarchar (128);gl_note nvarchar (200);"
            "gl_bz nvarchar (64);gl_dqkc" N "t_ph nvarchar (64);t_zp nvarchar (16);t_scrq varchar (16);"
            "g_xlh text");

        // Documents are split into a head and its lines, joined by gl_djh: jxc_jhd has the party
        // (ghs_sn) and the warehouse (ck_sn), jxc_jhsp the goods (g_sn). The create statement
        // declares no foreign key, so the code that writes or deletes one part has to take care of
        // the other.
        add("jxc_jhsp",
            "gl_djh varchar (16);jh_dj" N "jh_sl" N "jh_zje" N "g_sn varchar (32);a_name nvarchar (32);"
            "t_ph nvarchar (64);t_scrq varchar (16);g_xlh text");
        add("jxc_jhd",
            "gl_djh varchar (16);ghs_sn varchar (8);ck_sn varchar (8);j_jhrq varchar (32);j_yfje" N
            "j_sfje" N "u_sn varchar (8);j_note nvarchar (200);gl_djh2 nvarchar (16);a_name nvarchar (32);"
            "j_status int;j_checker nvarchar (32);j_chkrq varchar (16);j_yhje" N "j_hkje" N "j_th int;"
            "j_jsfs int");

        // Staging lines of different operators share this table and are told apart by a_name:
        // clearMyTempLines deletes by that column alone. A row written without it would not be
        // found by that delete.
        add("jxc_tempspxf",
            "g_sn varchar (32);ts_dj" N "ts_cbj" N "ts_zcb" N "ts_sl" N "rid int;ts_je" N "ts_tax" N
            "ts_taxdj" N "ts_taxje" N "ts_lsj" N "ts_zje" N "a_name nvarchar (32);ts_dzl" N
            "t_jhrq varchar (32);ts_zhdj" N "ts_note nvarchar (200);t_zp nvarchar (16);ghs_sn varchar (8);"
            "t_ddh varchar (32);t_ph varchar (64);t_scrq varchar (16);gl_djh2 nvarchar (16);"
            "hy_sn varchar (8);g_xlh text");

        add("jxc_wxfk",
            "gl_djh varchar (16);auth_code varchar (32);out_trade_no varchar (32);total_fee" N
            "refund_fee" N "mch_create_ip varchar (16);service varchar (64);out_refund_no varchar (32);"
            "err_code varchar (32);err_msg nvarchar (32);refund_id varchar (64);trade_type varchar (32);"
            "transaction_id varchar (64);out_transaction_id varchar (64);mch_id varchar (32);"
            "time_end varchar (32);wx_flag varchar (4);wx_time varchar (32);a_name nvarchar (32)");

        add("jxc_thd",
            "gl_djh varchar (16);ghs_sn varchar (8);ck_sn varchar (8);th_thrq varchar (32);th_yfje" N
            "th_sfje" N "th_hkje" N "u_sn varchar (8);th_note nvarchar (200);th_status int;"
            "th_checker nvarchar (32);th_chkrq varchar (32);th_jsfs int;a_name nvarchar (32);th_qk bit");
        add("jxc_thsp",
            "gl_djh varchar (16);g_sn varchar (32);th_dj" N "th_sl" N "th_zje" N "a_name nvarchar (32);"
            "t_ph nvarchar (64);t_scrq varchar (16);g_xlh text");

        add("jxc_log", "log_time varchar (32);a_name nvarchar (32);log_note nvarchar (200)");

        add("jxc_lsxssp",
            "gl_djh varchar (16);g_sn varchar (32);ls_dj" N "ls_sl" N "ls_zje" N "ls_cbj" N "ls_zcb" N
            "a_name nvarchar (32);ls_dzl" N "id2 int;ls_zhje" N "ls_dhdj" N "ls_dhbz int;ghs_sn varchar (8);"
            "gl_djh2 nvarchar (16);t_ph nvarchar (64);t_zp nvarchar (16);t_scrq varchar (16);"
            "ls_ygmc varchar (64);g_xlh text");
        add("jxc_lsxsd",
            "gl_djh varchar (16);kh_sn varchar (8);ck_sn varchar (8);ls_xsrq varchar (32);ls_yfje" N
            "ls_sfje" N "u_sn varchar (8);ls_note nvarchar (200);ls_status int;ls_checker nvarchar (32);"
            "ls_chkrq varchar (16);ls_zftype varchar (32);ls_transactionid varchar (64);ls_jsfs int;"
            "a_name nvarchar (32);gl_djh2 nvarchar (16);ls_yhje" N "ls_hkje" N "ls_th int;ls_crk bit;"
            "ls_qk bit;ls_fdmc varchar (32)");

        add("jxc_xsthsp",
            "gl_djh varchar (16);g_sn varchar (32);th_dj" N "th_sl" N "th_zje" N "th_cbj" N "th_zcb" N
            "a_name nvarchar (32);th_dzl" N "th_zhje" N "t_ph nvarchar (64);t_zp nvarchar (16);t_scrq varchar (16);"
            "g_xlh text");
        add("jxc_xsthd",
            "gl_djh varchar (16);kh_sn varchar (8);ck_sn varchar (8);th_xsrq varchar (32);th_yfje" N
            "th_sfje" N "th_hkje" N "u_sn varchar (8);th_note nvarchar (200);th_status int;"
            "th_checker nvarchar (32);th_chkrq varchar (32);th_jsfs int;a_name nvarchar (32);th_qk bit;"
            "th_zt varchar (32);th_fdmc varchar (50);th_lr" N);

        add("jxc_backup",
            "back_auto bit;back_sj int;back_days int;back_path nvarchar (200);back_exit bit");

        add("jxc_nj",
            "nj_jsrq varchar (16);nj_year varchar (16);nj_xm nvarchar (32);nj_ds int;nj_sl" N "nj_je" N);

        // A single arg call fills all seven rights columns, since arg replaces every occurrence of
        // the marker %1. The module names in rightGroups() are column names of this table and must
        // match it. The column rcgl has no group there, yet it is filled like the others.
        add("jxc_role",
            "r_sn varchar (8);r_name nvarchar (32);cggl varchar (64);xsgl varchar (64);kcgl varchar (64);"
            "wlzk varchar (64);tjgl varchar (64);rcgl varchar (64);qtcz varchar (64)",
            {QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz) values "
                            "('100001','系统管理员',%1,%1,%1,%1,%1,%1,%1)")
                 .arg(sqlText(r32))});

        {
            // Literals that follow each other without a comma are joined into one tip, which is
            // how a long tip runs over two lines. A comma left out at the end of a tip would
            // silently merge it with the next one.
            static const char* const tips[] = {
                "同一个操作员不可以同时在不同的机器上登录，因为系统要记录下一些操作的操作员。单据的单号中也有"
                "操作员的编号，如果同时登录可能会造成单据号的重复。",
                "商品的自动编号规则：例如商品编号5400012，其中54是该商品的类别号，00012是该类商品的序号，由"
                "00001开始向后排。",
                "普通供货商是指那些零散的，或者是因为某种原因不能记录下具体信息的商品供应商，统称为普通供货商。",
                "普通客户是指那些零散的，或者是因为某种原因不能记录下具体信息的客户,统称为普通客户。",
                "系统中默认采用小单位，即以销售时的最小销售单位为准；采购进货时的进货单位也是以最小单位为准。",
                "系统对商品成本价，采用加权平均算法! ",
            };
            QStringList ins;
            // Each tip becomes one row with the same state and date. The table is declared as
            // nvarchar (200) for the text, so a new tip should stay within that length.
            for (const char* tip : tips)
                ins << QStringLiteral("insert into jxc_mryt (mr_ts,mr_state,mr_rq) values (%1,'0','2011-1-1')")
                           .arg(sqlText(QString::fromUtf8(tip)));
            add("jxc_mryt", "mr_ts nvarchar (200);mr_state varchar (1);mr_rq varchar (32)", ins);
        }

        // the settings row is written separately (every parameter set)
        add("jxc_xtcs", "");

        // jxc_dept is among the tables that clearBusinessData makes again, so clearing a book
        // replaces the departments entered by the user with these five.
        add("jxc_dept", "de_sn varchar (8);de_name nvarchar (64)",
            {"insert into jxc_dept (de_sn,de_name) values ('100001','默认部门')",
             "insert into jxc_dept (de_sn,de_name) values ('100002','生产部')",
             "insert into jxc_dept (de_sn,de_name) values ('100003','设备部')",
             "insert into jxc_dept (de_sn,de_name) values ('100004','工程部')",
             "insert into jxc_dept (de_sn,de_name) values ('100005','其他部门')"});

        add("jxc_ysyfk",
            "gl_djh varchar (16);k_rq varchar (32);k_fkfs varchar (32);k_yfje" N "k_sfje" N "k_qcje" N
            "k_yhje" N "k_ljje" N "k_flag int;k_type varchar (4);k_djlx varchar (4);k_djtxt nvarchar (16);"
            "gl_djh2 nvarchar (16);k_note nvarchar (200);u_sn varchar (8);a_name nvarchar (32);"
            "k_ghskh varchar (8)");

        add("jxc_plxx",
            "g_sn varchar (32);pl_gsn varchar (32);pl_sl" N "pl_note nvarchar (200);ck_sn varchar (8);"
            "a_name nvarchar (32)");
        // Holds the same columns as jxc_plxx but in another order: here ck_sn stands before pl_sl,
        // there it follows pl_note. A copy between the two has to name its columns, or quantities
        // and warehouse codes change places.
        add("jxc_plxxtmp",
            "g_sn varchar (32);pl_gsn varchar (32);ck_sn varchar (8);pl_sl" N "pl_note nvarchar (200);"
            "a_name nvarchar (32)");

        add("jxc_hjxx", "hj_sn varchar (8);hj_name nvarchar (64);hj_wz nvarchar (32);hj_flag varchar (1)",
            {"insert into jxc_hjxx (hj_sn,hj_name,hj_wz,hj_flag) values ('100001','默认货架','默认位置','1')"});

        add("jxc_scrkd",
            "gl_djh varchar (16);ghs_sn varchar (8);de_sn varchar (8);ck_sn varchar (8);sc_rq varchar (32);"
            "sc_yfje" N "sc_sfje" N "sc_status int;sc_checker nvarchar (32);sc_chkrq varchar (32);"
            "sc_flag int;u_sn varchar (8);sc_note nvarchar (200);a_name nvarchar (32);sc_sn2 varchar (16);"
            "sc_yhje" N);
        add("jxc_scrksp",
            "gl_djh varchar (16);sc_dj" N "sc_sl" N "sc_zje" N "sc_flag int;g_sn varchar (32);"
            "a_name nvarchar (32);t_ph nvarchar (64);t_scrq varchar (16);g_xlh text");

        add("jxc_bmlyd",
            "gl_djh varchar (16);ck_sn varchar (8);de_sn varchar (8);ly_rq varchar (32);ly_sl" N "ly_zje" N
            "ly_checker nvarchar (32);ly_chkrq varchar (32);ly_status int;u_sn varchar (8);"
            "ly_note nvarchar (200);ly_flag int;a_name nvarchar (32)");
        add("jxc_bmlysp",
            "gl_djh varchar (16);g_sn varchar (32);ly_sl" N "ly_hhsl" N "ly_qxsl" N "ly_dj" N "ly_zje" N
            "ly_flag int;id2 int;gl_djh2 nvarchar (16);a_name nvarchar (32);t_ph nvarchar (64);"
            "t_scrq varchar (16);g_xlh text");

        add("jxc_kcpd",
            "gl_djh varchar (16);pd_sl" N "kc_sl" N "pd_rq varchar (16);pd_note nvarchar (200);pd_status int;"
            "pd_checker nvarchar (32);pd_chkrq varchar (16);ck_sn varchar (8);u_sn varchar (8);"
            "a_name nvarchar (32)");
        add("jxc_kcpdsp",
            "gl_djh varchar (16);g_sn varchar (32);pd_sl" N "pd_dj" N "pd_zje" N "id2 int;kc_sl" N "kc_zsl" N
            "a_name nvarchar (32)");

        add("jxc_jxchz",
            "g_sn varchar (32);hz_txt1 nvarchar (32);hz_txt2 nvarchar (32);id2 int;hz_flag varchar (4);"
            "hz_kc" N "hz_kczje" N "hz_rksl" N "hz_rkzje" N "hz_cksl" N "hz_ckzje" N "hz_glkc" N
            "hz_glkczje" N "a_name nvarchar (32)");

        add("jxc_khbj",
            "g_sn varchar (32);kh_sn varchar (8);kb_dj" N "kb_date varchar (32);kb_note nvarchar (32);"
            "a_name nvarchar (32)");

        add("jxc_txm", "tm_code varchar (64)");
        add("jxc_tm", "g_sn varchar (32);tm_sl" N);

        add("jxc_email",
            "e_smtp nvarchar (64);e_sqpwd nvarchar (64);e_email nvarchar (64);e_lx int;e_fj1 bit;e_fj2 bit;"
            "e_fj3 bit;e_fj4 bit;e_fj5 bit;e_fj6 bit;e_fj7 bit;e_fj8 bit;e_fj9 bit;e_send bit;"
            "e_date varchar (16)",
            {"insert into jxc_email (e_smtp,e_sqpwd,e_email,e_lx,e_fj1,e_fj2,e_fj3,e_fj4,e_fj5,e_fj6,"
             "e_fj7,e_fj8,e_fj9,e_send,e_date) values ('','','',0,0,0,0,0,0,0,0,0,0,0,'')"});

        // Has the columns of jxc_ysyfk plus k_mlje, k_check, k_checker and k_chkrq. They stand in
        // the middle of the list, so a copy into the ledger must name its columns and cannot go by
        // position.
        add("jxc_ysyfk_dj",
            "gl_djh varchar (16);k_rq varchar (32);k_fkfs varchar (32);k_yfje" N "k_sfje" N "k_qcje" N
            "k_yhje" N "k_ljje" N "k_mlje" N "k_flag int;k_type varchar (4);k_djlx varchar (4);"
            "k_djtxt nvarchar (16);gl_djh2 nvarchar (16);k_note nvarchar (200);k_check bit;"
            "k_checker nvarchar (32);k_chkrq varchar (16);u_sn varchar (8);a_name nvarchar (32);"
            "k_ghskh varchar (8)");

        // ck_aname and ck_asn hold lists in which each entry ends with a comma: 'admin,' and
        // '100001,' name the operator that jxc_admin starts with. ck_tele and ck_address are not
        // in the insert and start as null.
        add("jxc_ckxx",
            "ck_sn varchar (8);ck_name nvarchar (64);ck_jm varchar (32);ck_fzr varchar (32);"
            "ck_aname nvarchar (200);ck_asn varchar (200);ck_tele varchar (32);ck_address nvarchar (64);"
            "ck_note nvarchar (200);ck_default bit;ck_pos bit",
            {"insert into jxc_ckxx (ck_sn,ck_name,ck_jm,ck_fzr,ck_aname,ck_asn,ck_default,ck_note,ck_pos) "
             "values ('100001','主仓库','ZCK','小李','admin,','100001,',1,'各种商品',0)"});

        add("jxc_kcsp",
            "kc_sl" N "kc_cbj" N "kc_xssl" N "kc_jgsl" N "kc_scsl" N "kc_sccb" N "g_sn varchar (32);"
            "ck_sn varchar (8)");

        // The default employee belongs to all warehouses, written as ck_sn '-1' with the name
        // 所有仓库. No default row of jxc_ckxx has that code, so an inner join on ck_sn would lose
        // this employee.
        add("jxc_user",
            "u_sn varchar (8);u_name nvarchar (32);u_jm varchar (32);u_duty nvarchar (32);u_tele varchar (32);"
            "u_address nvarchar (128);u_note nvarchar (200);u_tc" N "u_cgpl int;u_xspl int;u_cg bit;u_xs bit;"
            "u_kc bit;u_jy bit;u_tcfs int;u_zdlr" N "u_tctxt nvarchar (8);ck_sn varchar (8);"
            "ck_name nvarchar (64);u_fdmc varchar (64)",
            {"insert into jxc_user (u_sn,u_name,u_jm,ck_sn,ck_name,u_tctxt,u_cg,u_xs,u_kc,u_tc,u_cgpl,"
             "u_xspl,u_jy,u_tcfs,u_zdlr,u_duty,u_tele,u_address) values ('100001','默认员工','MRYG','-1',"
             "'所有仓库','按销售额提成',1,1,1,0,0,0,0,0,0,'','','')"});

        add("jxc_kcdbd",
            "gl_djh varchar (16);ck_out varchar (8);ck_in varchar (8);db_dbrq varchar (16);db_status int;"
            "db_checker nvarchar (32);db_chkrq varchar (16);u_sn varchar (8);db_note nvarchar (200);"
            "a_name nvarchar (32)");
        add("jxc_dbsp",
            "gl_djh varchar (16);g_sn varchar (32);db_sl" N "db_dj" N "db_sj" N "db_zje" N
            "a_name nvarchar (32);t_ph varchar (64);t_scrq varchar (16);g_xlh text");

        add("jxc_bsd",
            "gl_djh varchar (16);ck_sn varchar (8);bs_bsrq varchar (32);bs_status int;bs_checker nvarchar (32);"
            "bs_chkrq varchar (16);u_sn varchar (8);bs_note nvarchar (200);a_name nvarchar (32)");
        add("jxc_bssp",
            "gl_djh varchar (16);g_sn varchar (32);bs_sl" N "bs_dj" N "bs_zje" N "bs_note nvarchar (200);"
            "a_name nvarchar (32)");
        add("jxc_byd",
            "gl_djh varchar (16);ck_sn varchar (8);by_byrq varchar (32);by_status int;by_checker nvarchar (32);"
            "by_chkrq varchar (16);u_sn varchar (8);by_note nvarchar (200);a_name nvarchar (32)");
        add("jxc_bysp",
            "gl_djh varchar (16);g_sn varchar (32);by_sl" N "by_dj" N "by_zje" N "by_note nvarchar (200);"
            "a_name nvarchar (32)");

        add("jxc_plan",
            "gl_djh varchar (16);jg_ddh nvarchar (64);jg_ddbh varchar (32);jg_khbh varchar (32);"
            "jg_jhrq varchar (16);jg_rq varchar (16);jg_note nvarchar (200);jg_jsyq text;jg_status int;"
            "jg_checker nvarchar (32);jg_chkrq varchar (16);kh_sn varchar (8);de_sn varchar (8);"
            "u_sn varchar (8);a_name nvarchar (32)");
        add("jxc_planlb",
            "gl_djh varchar (16);g_sn varchar (32);jg_sl" N "g_tsjf" N "jg_cb" N "jg_zcb" N "id2 int;"
            "a_name nvarchar (32)");
        add("jxc_planpl",
            "gl_djh varchar (16);g_sn varchar (32);pl_gsn varchar (32);pl_sl" N "pl_dj" N "pl_cb" N
            "pl_zsl" N "pl_zcb" N "pl_note nvarchar (200);ck_sn varchar (8);a_name nvarchar (32)");
        add("jxc_scjgd",
            "gl_djh varchar (16);ck_sn varchar (8);de_sn varchar (8);jg_scrq varchar (16);"
            "jg_note nvarchar (200);jg_status int;jg_checker nvarchar (32);jg_chkrq varchar (16);"
            "u_sn varchar (8);a_name nvarchar (32)");
        add("jxc_scjgdlb",
            "gl_djh varchar (16);g_sn varchar (32);jg_sl" N "jg_rgf" N "jg_zrgf" N "jg_bfsl" N "jg_cb" N
            "jg_zcb" N "id2 int;jg_ddh varchar (32);pl_flag varchar (1);a_name nvarchar (32)");
        add("jxc_scjgdpl",
            "gl_djh varchar (16);g_sn varchar (32);pl_gsn varchar (32);pl_sl" N "pl_dj" N "pl_cb" N
            "pl_zsl" N "pl_zcb" N "pl_note nvarchar (200);id2 int;pl_flag varchar (1);ck_sn varchar (8);"
            "a_name nvarchar (32)");
        // Matches jxc_scjgdpl except that id2 is missing, which moves pl_flag and the columns
        // after it one place forward. Here too a copy has to name its columns.
        add("jxc_scjgdpltmp",
            "gl_djh varchar (16);g_sn varchar (32);pl_gsn varchar (32);pl_sl" N "pl_dj" N "pl_cb" N
            "pl_zsl" N "pl_zcb" N "pl_note nvarchar (200);pl_flag varchar (1);ck_sn varchar (8);"
            "a_name nvarchar (32)");
        // The vector was filled inside the lambda, so the const list never exists half built for a
        // caller.
        return t;
    }();
    return defs;
}

// ---------------------------------------------------------------- settings

struct Param {
    // Serves both as the column name of jxc_xtcs and as the name in its insert, so a parameter is
    // added by one line in kParams.
    const char* name;
    // Becomes the part after the first space of the column definition. It may hold spaces and
    // commas, as in numeric(28,6), but not a semicolon, which separates the definitions.
    const char* type;
    // A text default brings its own quotes, as '￥' does, while numbers and bits stand bare. A text
    // without quotes would be read as part of the statement.
    const char* value;   // as spliced into the insert
};

// Every parameter with its default; the row is written with all of them.
const Param kParams[] = {
    {"cs_cgdj", "int", "0"},          {"cs_xsdj", "int", "1"},           {"cs_xgdj", "bit", "1"},
    {"cs_kc", "bit", "1"},            {"cs_ysdh", "bit", "0"},           {"cs_spbh", "bit", "1"},
    {"cs_ct", "bit", "0"},            {"cs_xt", "bit", "0"},             {"cs_cgyh", "int", "0"},
    {"cs_xsyh", "int", "0"},          {"cs_shdj", "bit", "0"},           {"cs_shtc", "bit", "0"},
    {"cs_xjyh", "bit", "0"},          {"cs_cbjs", "int", "2"},           {"cs_xsws", "int", "2"},
    {"cs_zjews", "bit", "0"},         {"cs_jews", "int", "0"},           {"cs_pyjm", "bit", "0"},
    {"cs_zjbj", "bit", "1"},          {"cs_ys", "bit", "0"},             {"cs_huojia", "bit", "0"},
    {"cs_chandi", "bit", "0"},        {"cs_ts", "varchar (64)", "''"},   {"cs_hbfh", "nvarchar (4)", "'￥'"},
    {"cs_tx", "bit", "1"},            {"cs_mryt", "bit", "1"},           {"cs_posfkws", "int", "1"},
    {"cs_posblur", "bit", "0"},       {"cs_poshooktoday", "bit", "0"},   {"cs_barcode", "bit", "0"},
    {"cs_barunique", "bit", "0"},     {"cs_zerocost", "bit", "0"},       {"cs_possk", "bit", "1"},
    {"cs_xsjgts", "int", "1"},        {"cs_djsh", "int", "0"},           {"cs_employ", "bit", "0"},
    {"cs_employts", "int", "0"},      {"cs_employdate", "varchar (20)", "''"},
    {"cs_wxzf", "bit", "0"},          {"cs_mchid", "varchar (64)", "''"}, {"cs_key", "varchar (64)", "''"},
    {"cs_kp", "bit", "0"},            {"cs_hs", "bit", "0"},             {"cs_hcj", "bit", "0"},
    {"cs_sprk", "bit", "0"},          {"cs_spck", "bit", "0"},           {"cs_lsj", "bit", "0"},
    {"cs_jhzk", "bit", "0"},          {"cs_zdzk", "numeric(28,6)", "0"}, {"cs_cgje", "int", "0"},
    {"cs_xsje", "int", "0"},          {"cs_dbdj", "int", "0"},           {"cs_activate", "bit", "0"},
    {"cs_activatets", "int", "1"},    {"cs_djrq", "int", "0"},           {"cs_dysx", "int", "0"},
    {"cs_cs001", "bit", "0"},         {"cs_cs002", "bit", "0"},          {"cs_cs003", "bit", "0"},
    {"cs_cs004", "int", "0"},         {"cs_cs005", "int", "0"},          {"cs_cs006", "int", "0"},
    {"cs_cs007", "bit", "0"},         {"cs_cs008", "bit", "0"},          {"cs_cs009", "bit", "0"},
    {"cs_cs010", "bit", "0"},         {"cs_cs011", "bit", "0"},          {"cs_cs012", "bit", "0"},
    {"cs_cs013", "bit", "0"},         {"cs_cs014", "bit", "0"},          {"cs_cs015", "bit", "0"},
    {"cs_cs016", "bit", "0"},         {"cs_cs017", "bit", "0"},          {"cs_cs018", "bit", "0"},
    {"cs_cs019", "bit", "0"},         {"cs_cs020", "bit", "0"},          {"cs_cs021", "bit", "0"},
    {"cs_cs022", "bit", "0"},         {"cs_cs023", "bit", "0"},          {"cs_cs024", "bit", "0"},
    {"cs_cs025", "bit", "0"},         {"cs_cs026", "bit", "0"},          {"cs_cs027", "bit", "0"},
    {"cs_cs028", "bit", "0"},         {"cs_cs029", "bit", "0"},          {"cs_cs030", "bit", "0"},
    {"cs_cs031", "int", "0"},         {"cs_cs032", "int", "0"},          {"cs_cs033", "int", "0"},
    {"cs_bcqdy", "bit", "0"},         {"cs_djzddy", "bit", "0"},         {"cs_djzddysl", "int", "0"},
    {"cs_tmzdsc", "bit", "0"},        {"cs_tmscff", "int", "0"},         {"cs_posrq", "bit", "0"},
};

// Derives the column text of jxc_xtcs from kParams in the same form as the other entries. The
// create statement and the insert of the defaults thus come from one list and cannot name
// different columns.
QString xtcsColumns()
{
    QStringList cols;
    for (const Param& p : kParams)
        cols << QLatin1String(p.name) + QLatin1Char(' ') + QString::fromUtf8(p.type);
    return cols.join(QLatin1Char(';'));
}

// Finds an entry by name whatever the case of the argument, or returns null for an unknown name.
// The argument is turned to lower case and the stored names are not, so a name in tables() must be
// written in lower case or it would never be found.
const TableDef* findDef(const QString& table)
{
    // Keeps positions instead of pointers. If a name were added twice, the later entry would win
    // here, while allTables() would list the name twice.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto& t = tables();
        for (int i = 0; i < t.size(); ++i)
            h.insert(t[i].name, i);
        return h;
    }();
    const auto it = index.constFind(table.toLower());
    // The pointer leads into the static list, so callers may keep it and must not delete it.
    return it == index.constEnd() ? nullptr : &tables()[*it];
}

// The entry of jxc_xtcs has an empty column text, so readers of a layout go through here and not
// to d.columns; otherwise the settings table would seem to have no columns.
QString columnSpec(const TableDef& d)
{
    return d.name == QLatin1String("jxc_xtcs") ? xtcsColumns() : d.columns;
}

}  // namespace

namespace schema {

// The common source of the three lookups and the create statement. An unknown table gives an empty
// list and no error, and the lookups pass that on as an empty result.
QStringList columnDefs(const QString& table)
{
    const TableDef* d = findDef(table);
    if (!d)
        return {};
    // Semicolons separate the columns because types contain spaces and commas. The text of jxc_tm
    // ends in N, "g_sn varchar (32);tm_sl numeric(28,6);", and gives two definitions; without
    // SkipEmptyParts a third, empty one would put a column without a name into the create
    // statement.
    return columnSpec(*d).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QStringList columnsOf(const QString& table)
{
    QStringList names;
    // The name is what stands before the first space, so "g_sn varchar (32)" gives g_sn. The order
    // of the table is kept.
    for (const QString& def : columnDefs(table))
        names << def.trimmed().section(QLatin1Char(' '), 0, 0);
    return names;
}

QString columnType(const QString& table, const QString& column)
{
    for (const QString& def : columnDefs(table)) {
        const QString d = def.trimmed();
        // Splits at the first space only: field 0 is the name, and everything from field 1 on is
        // the type, so the size in "varchar (32)" stays with it. The column id is not in the lists
        // and gives an empty type.
        if (d.section(QLatin1Char(' '), 0, 0).compare(column, Qt::CaseInsensitive) == 0)
            return d.section(QLatin1Char(' '), 1);
    }
    return {};
}

}  // namespace schema

int textColumnLength(const QString& table, const QString& column)
{
    // Accepts char, nchar, varchar and nvarchar, with or without a space before the bracket, and
    // captures the size. The anchor at the start and the required digits keep out text, int and
    // numeric(28,6). The expression is static so that it is compiled once.
    static const QRegularExpression sized(QStringLiteral("^n?(?:var)?char\\s*\\((\\d+)\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // An unknown table or column arrives here as an empty type, does not match, and so gives 0
    // like a text without a limit. A caller cannot tell the two apart from the result.
    const QRegularExpressionMatch m = sized.match(schema::columnType(table, column).trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

namespace schema {

// For jxc_tm the result is: create table [jxc_tm] ([id] Counter ,[g_sn] varchar (32) null ,[tm_sl]
// numeric(28,6) null ,Constraint StatePrimary Primary key ([id])). An unknown name would give a
// table with nothing but id, which is why createTable looks the name up first.
QString createStatement(const QString& table)
{
    QString sql = QStringLiteral("create table [") + table + QStringLiteral("] ([id] Counter ,");
    for (const QString& def : columnDefs(table)) {
        const QString d = def.trimmed();
        // Each column ends in a comma, the last one too, because the primary key clause follows
        // it. Names go into brackets, and types are passed on as they stand in the entry.
        sql += QLatin1Char('[') + d.section(QLatin1Char(' '), 0, 0) + QStringLiteral("] ")
            + d.section(QLatin1Char(' '), 1) + QStringLiteral(" null ,");
    }
    sql += QStringLiteral("Constraint StatePrimary Primary key ([id]))");
    return sql;
}

// Read from the definitions themselves, so a table added there is made in a new book without a
// second list to keep.
QStringList allTables()
{
    QStringList names;
    for (const TableDef& d : tables())
        names << d.name;
    return names;
}

// Replaces a table by an empty one with its default rows, so on an existing book whatever the
// table held is lost. False means only that the name is unknown, and in that case nothing has been
// touched. In a new book keptfigures::ensure() first runs when just jxc_skin has been made, so it
// has to cope with tables that do not exist yet.
bool createTable(const QString& table)
{
    const TableDef* d = findDef(table);
    if (!d)
        return false;
    // createAllTables and clearBusinessData already have a transaction open on the same connection
    // when they come here, so this one is then nested in theirs.
    db::Transaction tx(accountDb());
    // The name is taken from the entry and not from the argument, so the table gets its lower-case
    // spelling however the caller wrote it.
    dropTableIfExists(d->name);
    execSql(createStatement(d->name));
    if (d->name == QLatin1String("jxc_xtcs")) {
        // Names and values are collected in one pass, so the value at each position belongs to the
        // column at the same position. The entry for jxc_xtcs has no default rows of its own, so
        // the loop further down adds no second settings row.
        QStringList cols, values;
        for (const Param& p : kParams) {
            cols << QLatin1String(p.name);
            values << QString::fromUtf8(p.value);
        }
        execSql(QStringLiteral("insert into jxc_xtcs (") + cols.join(QLatin1Char(',')) + QStringLiteral(") values (")
                + values.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    // Runs after the create statement, in the order of the list. Tables without default rows pass
    // through with an empty list.
    for (const QString& insert : d->rows)
        execSql(insert);
    // Dropping a table drops its indexes with it, so they have to be made again each time.
    createIndexes(d->name);
    // the kept figures whose tables or triggers went with it
    keptfigures::ensure();
    accountDb().invalidateSchema();
    tx.commit();
    return true;
}

}  // namespace schema

// ---------------------------------------------------------------- routines

#define JXC_TABLE(name) \
    void createTable_##name() { schema::createTable(QStringLiteral(#name)); }
// Each line defines one of the routines declared in schema.h: jxc_goods gives
// createTable_jxc_goods(), which passes its own name as text to schema::createTable. The result is
// dropped, so a name that tables() lacks would give a routine that quietly does nothing. A new
// table needs its entry in tables(), a line here and a declaration in the header.
JXC_TABLE(jxc_goods)
JXC_TABLE(jxc_goodsclass)
JXC_TABLE(jxc_dw)
JXC_TABLE(jxc_ggxh)
JXC_TABLE(jxc_color)
JXC_TABLE(jxc_hjxx)
JXC_TABLE(jxc_plxx)
JXC_TABLE(jxc_plxxtmp)
JXC_TABLE(jxc_ghsxx)
JXC_TABLE(jxc_ghstype)
JXC_TABLE(jxc_zone)
JXC_TABLE(jxc_khxx)
JXC_TABLE(jxc_khtype)
JXC_TABLE(jxc_khbj)
JXC_TABLE(jxc_ckxx)
JXC_TABLE(jxc_user)
JXC_TABLE(jxc_dept)
JXC_TABLE(jxc_jhd)
JXC_TABLE(jxc_jhsp)
JXC_TABLE(jxc_thd)
JXC_TABLE(jxc_thsp)
JXC_TABLE(jxc_lsxsd)
JXC_TABLE(jxc_lsxssp)
JXC_TABLE(jxc_xsthd)
JXC_TABLE(jxc_xsthsp)
JXC_TABLE(jxc_bmlyd)
JXC_TABLE(jxc_bmlysp)
JXC_TABLE(jxc_scrkd)
JXC_TABLE(jxc_scrksp)
JXC_TABLE(jxc_kcpd)
JXC_TABLE(jxc_kcpdsp)
JXC_TABLE(jxc_kcdbd)
JXC_TABLE(jxc_dbsp)
JXC_TABLE(jxc_bsd)
JXC_TABLE(jxc_bssp)
JXC_TABLE(jxc_byd)
JXC_TABLE(jxc_bysp)
JXC_TABLE(jxc_ysyfk_dj)
JXC_TABLE(jxc_tempspxf)
JXC_TABLE(jxc_plan)
JXC_TABLE(jxc_planlb)
JXC_TABLE(jxc_planpl)
JXC_TABLE(jxc_scjgd)
JXC_TABLE(jxc_scjgdlb)
JXC_TABLE(jxc_scjgdpl)
JXC_TABLE(jxc_scjgdpltmp)
JXC_TABLE(jxc_goodslist)
JXC_TABLE(jxc_kcsp)
JXC_TABLE(jxc_ysyfk)
JXC_TABLE(jxc_log)
JXC_TABLE(jxc_xtcs)
JXC_TABLE(jxc_company)
JXC_TABLE(jxc_backup)
JXC_TABLE(jxc_email)
JXC_TABLE(jxc_skin)
JXC_TABLE(jxc_admin)
JXC_TABLE(jxc_role)
JXC_TABLE(jxc_mryt)
JXC_TABLE(jxc_nj)
JXC_TABLE(jxc_jxchz)
JXC_TABLE(jxc_tm)
JXC_TABLE(jxc_txm)
JXC_TABLE(jxc_wxfk)
JXC_TABLE(jxc_import)
JXC_TABLE(jxc_importchk)
JXC_TABLE(jxc_importdata)
#undef JXC_TABLE

void createAllTables()
{
    // This outer transaction spans all the tables, so a new book is committed as a whole and not
    // table by table.
    db::Transaction tx(accountDb());
    // Since createTable drops what it finds, this loop is meant for a new file; run on a book in
    // use it would empty it back to the default rows.
    for (const QString& t : schema::allTables())
        schema::createTable(t);
    payrecords::ensureSentOrders();
    tx.commit();
}

bool hasAccountTables(db::Connection& c)
{
    // A sample is enough because createAllTables commits the tables together. A name added to this
    // list must also exist in older books, since one missing table makes the whole answer false.
    for (const char* t : {"jxc_skin", "jxc_admin", "jxc_role", "jxc_xtcs", "jxc_goods", "jxc_goodslist", "jxc_ysyfk"})
        if (!c.tableExists(QLatin1String(t)))
            return false;
    return true;
}

namespace {

// A new database is made as "<path>.new" and renamed when complete: a
// start or a program killed half way leaves no file that passes for one.
QString partName(const QString& path) { return path + QStringLiteral(".new"); }

// Deletes the unfinished file and the side files named after it. A rollback journal left by a
// killed run matters most: SQLite could take it for the journal of the next file made under the
// same name. Missing files are no problem, as the result of the removal is not used, so the call
// may be repeated.
void removePart(const QString& part)
{
    for (const char* suffix : {"", "-journal", "-users"})
        QFile::remove(part + QLatin1String(suffix));
}

// Expects the connection to the part file to be closed already. What stood at path is deleted
// first, because rename does not replace an existing file on every platform; callers must
// therefore have settled that it may go.
void putInPlace(const QString& part, const QString& path)
{
    QFile::remove(path);
    // The C function takes 8-bit names, hence encodeName, and it reports success as 0. On failure
    // the part file is removed before the error is thrown, so no half-finished name is left behind
    // for the next attempt.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        removePart(part);
        throw db::DbError(QStringLiteral("无法创建数据库文件 ") + path);
    }
    // After the rename the part name itself is gone; this clears side files that may still carry
    // it.
    removePart(part);
}

}  // namespace

// Borrows the shared account connection to build the new file and gives it back at the end, on
// success as well as on failure. The new book is not left open: a caller that wants to work in it
// has to open it.
void createAccountDb(const QString& path)
{
    const QString part = partName(path);
    // Clears the remains of an earlier attempt, so that the tables are made in a fresh file.
    removePart(part);
    {
        // Opened with true to make the file, in a block of its own so that this connection is gone
        // before the account connection opens the same file with false.
        db::Connection file;
        file.open(part, true);
    }
    TF_DataModule* dm = F_DataModule;
    if (!dm)
        throw db::DbError(QStringLiteral("数据模块未创建"));
    // the tables are made through the account connection; switch it to the
    // new file for the time and back afterwards
    const QString previous = dm->ADOConn.isOpen() ? dm->ADOConn.path() : QString();
    // Closes whatever is open at that moment, the part file or nothing, and opens the former book
    // again. If none was open before, the connection stays closed.
    auto restore = [&] {
        dm->ADOConn.close();
        if (!previous.isEmpty())
            dm->ADOConn.open(previous, false);
    };
// Closes every dataset the include file lists, each through one X(name) entry, before the
// connection under them is closed and moved to another file. restore() reopens only the
// connection, so datasets that were open must be opened again by their users.
#define X(n) dm->n.close();
#include "core/datamodule_datasets.inc"
#undef X
    dm->ADOConn.close();
    try {
        dm->ADOConn.open(part, false);
        // Works on the new file only because the account connection was switched to it in the line
        // before.
        createAllTables();
        // The file has to be closed before the rename: Windows does not rename an open database
        // file, and closing lets SQLite finish with its side files.
        dm->ADOConn.close();
        putInPlace(part, path);
    } catch (...) {
        removePart(part);
        restore();
        // Passes on the original error once the former book is open again, so the caller can
        // report it and carry on.
        throw;
    }
    restore();
}

QString builtInAccountSetName() { return QStringLiteral("默认帐套"); }

// Declared ahead because createCatalogDb uses it before its definition; static keeps it local to
// this source.
static void fillCatalog(db::Connection& c);

// Uses a connection of its own throughout, so the open account book and its datasets are not
// touched and there is nothing to restore.
void createCatalogDb(const QString& path)
{
    const QString part = partName(path);
    removePart(part);
    try {
        {
            // The block ends the connection before putInPlace renames the file. If fillCatalog
            // throws, c is destroyed on the way out, so the file is already closed when the
            // handler removes it.
            db::Connection c;
            c.open(part, true);
            fillCatalog(c);
        }
        putInPlace(part, path);
    } catch (...) {
        removePart(part);
        throw;
    }
}

static void fillCatalog(db::Connection& c)
{
    // The transaction is bound to the connection passed in, not to accountDb(), which may have a
    // book open at this time.
    db::Transaction tx(c);
    // Written out by hand because jxc_xtzt belongs to the catalogue and has no entry in tables();
    // schema::createTable would return false for it. The form is that of createStatement, with a
    // Counter id and nullable columns.
    c.exec(QStringLiteral("create table [jxc_xtzt] ([id] Counter ,[zt_sn] varchar (8) null ,"
                          "[zt_name] nvarchar (32) null ,[zt_default] bit null ,[zt_forbid] bit null ,"
                          "[zt_note] nvarchar (32) null ,[zt_dbname] varchar (64) null ,"
                          "[zt_dbpwd] varchar (32) null ,Constraint StatePrimary Primary key ([id]))"));
    // The catalogue starts with one set, marked as default and not forbidden, whose file name is
    // jxc.mdb. Its display name is bound as a parameter, so builtInAccountSetName() remains the
    // one place where it is written.
    c.exec(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd) "
                          "values ('100001',:name,True,False,'','jxc.mdb','')"),
           db::Params::of({{"name", builtInAccountSetName()}}));
    // Table and row are committed together, before the caller closes the connection and renames
    // the file.
    tx.commit();
}
