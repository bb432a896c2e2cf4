#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

// The account database: 66 tables "jxc_*", each made by its own creation
// routine (drop, create, default rows) on the current account connection,
// the dated upgrade that brings older books to the current layout, and the
// routines that rebuild or empty a book.

// --- master data
void createTable_jxc_goods();
void createTable_jxc_goodsclass();
void createTable_jxc_dw();
void createTable_jxc_ggxh();
void createTable_jxc_color();
void createTable_jxc_hjxx();
void createTable_jxc_plxx();
void createTable_jxc_plxxtmp();
void createTable_jxc_ghsxx();
void createTable_jxc_ghstype();
void createTable_jxc_zone();
void createTable_jxc_khxx();
void createTable_jxc_khtype();
void createTable_jxc_khbj();
void createTable_jxc_ckxx();
void createTable_jxc_user();
void createTable_jxc_dept();

// --- documents and staging
void createTable_jxc_jhd();
void createTable_jxc_jhsp();
void createTable_jxc_thd();
void createTable_jxc_thsp();
void createTable_jxc_lsxsd();
void createTable_jxc_lsxssp();
void createTable_jxc_xsthd();
void createTable_jxc_xsthsp();
void createTable_jxc_bmlyd();
void createTable_jxc_bmlysp();
void createTable_jxc_scrkd();
void createTable_jxc_scrksp();
void createTable_jxc_kcpd();
void createTable_jxc_kcpdsp();
void createTable_jxc_kcdbd();
void createTable_jxc_dbsp();
void createTable_jxc_bsd();
void createTable_jxc_bssp();
void createTable_jxc_byd();
void createTable_jxc_bysp();
void createTable_jxc_ysyfk_dj();
void createTable_jxc_tempspxf();
void createTable_jxc_plan();
void createTable_jxc_planlb();
void createTable_jxc_planpl();
void createTable_jxc_scjgd();
void createTable_jxc_scjgdlb();
void createTable_jxc_scjgdpl();
void createTable_jxc_scjgdpltmp();

// --- ledgers and settings
void createTable_jxc_goodslist();
void createTable_jxc_kcsp();
void createTable_jxc_ysyfk();
void createTable_jxc_log();
void createTable_jxc_xtcs();
void createTable_jxc_company();
void createTable_jxc_backup();
void createTable_jxc_email();
void createTable_jxc_skin();

// --- operators, roles and auxiliary tables
void createTable_jxc_admin();
void createTable_jxc_role();
void createTable_jxc_mryt();
void createTable_jxc_nj();
void createTable_jxc_jxchz();
void createTable_jxc_tm();
void createTable_jxc_txm();
void createTable_jxc_wxfk();
void createTable_jxc_import();
void createTable_jxc_importchk();
void createTable_jxc_importdata();

namespace schema {
// The 66 table names in the order createAllTables makes them.
QStringList allTables();
// The creation routine of a table by name; false for an unknown name.
bool createTable(const QString& table);
// The columns of a table in the current layout, without "id".
QStringList columnsOf(const QString& table);
}

// Every table of a new book, one after the other, in one transaction.
void createAllTables();
// Brings the open book to the current layout (version in
// jxc_xtcs.cs_employdate); one transaction. progress hears how far a
// long part (the ledger's month figures of a large book) has come.
void upgradeDatabase(const std::function<void(int done, int total)>& progress = {});
// The version a book has once every upgrade step ran.
QString currentSchemaVersion();
// Re-creates every business table, keeps the basic information and zeroes
// what summarised the cleared ledgers; one transaction.
void clearBusinessData();
// Zeroes the goods stock, then clearBusinessData.
void resetStockAndClear();
// Deletes the current operator's staging rows.
void clearMyTempLines();

// Whether the open file has the tables every account book has (a file
// made empty by an interrupted copy or start has none).
bool hasAccountTables(db::Connection& c);

// A brand-new account database file at path with all tables and default
// rows, made under a temporary name and renamed when complete. The account
// connection is left as it was.
void createAccountDb(const QString& path);
// A brand-new account-set catalogue file at path (jxc_xtzt with the
// built-in set "jxc.mdb" as the default), made as the account database is.
void createCatalogDb(const QString& path);
// Name of the built-in set in a new catalogue.
QString builtInAccountSetName();

// The most characters the book's layout gives a text column ("nvarchar
// (64)": 64); 0 for a text without a limit and for other columns.
int textColumnLength(const QString& table, const QString& column);
