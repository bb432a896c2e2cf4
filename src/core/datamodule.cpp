/*
 * Sets up the datasets that the windows share and gives the core routines their way to the
 * databases. The routines reach the connections through F_DataModule, which must be set before
 * they are called; the constructor does not set it. One-value reads and statements go through
 * accountDb(), which a thread can point at another connection, while the named datasets stay on
 * ADOConn. Switching a database closes its datasets first and its connection second. A workbook
 * goes through connectExcel, which notes the path, and then openExcelSheet, which loads the rows
 * into Q_Excel.
 */
#include "core/datamodule.h"

#include "core/schema.h"

#include "platform/office/excel.h"
#include "platform/os/programfolder.h"

#include <QFileInfo>

TF_DataModule* F_DataModule = nullptr;

// The list in datamodule_datasets.inc is expanded once for the members, once here and again for
// lookup and closing, so a dataset added there takes part in all of them. Each is built on ADOConn
// and carries its own member name. The three written out by hand belong elsewhere: two to the
// catalogue, and Q_Excel to no connection.
TF_DataModule::TF_DataModule()
#define X(name) , name(&ADOConn, QStringLiteral(#name))
    : QObject()
#include "core/datamodule_datasets.inc"
#undef X
    , QueryTmpZT(&ADOConnZT, QStringLiteral("QueryTmpZT"))
    , QueryXtzt(&ADOConnZT, QStringLiteral("QueryXtzt"))
    , Q_Excel(nullptr, QStringLiteral("Q_Excel"))
{
    ADOQueryGoodsClass.setSql(QStringLiteral("select * from jxc_goodsclass order by gc_key"));
    ADOQueryGoodsClass2.setSql(QStringLiteral("select * from jxc_goodsclass where gc_pid<>0 order by gc_key"));
    struct Initial {
        db::Dataset* ds;
        const char* sql;
    } initial[] = {
        {&Q_Admin, "select a.*,b.r_name from jxc_admin a,jxc_role b where a.r_sn=b.r_sn order by a.id"},
        {&Q_Role, "select * from jxc_role order by id"},
        {&Q_Nzjs, "select * from jxc_nj"},
        {&Q_Color, "select * from jxc_color order by id desc"},
        {&Q_Dw, "select * from jxc_dw order by id desc"},
        {&Q_Hjxx, "select * from jxc_hjxx order by id "},
        {&Q_Zone, "select * from jxc_zone order by id"},
        {&Q_GhsType, "select * from jxc_ghstype order by id"},
        {&Q_Khtype, "select * from jxc_khtype order by id"},
        {&Q_Dept, "select * from jxc_dept order by id"},
        {&Q_User, "select * from jxc_user where u_name<>'' order by id"},
        {&Q_Ckxx, "select * from jxc_ckxx order by id desc"},
        {&Q_GoodsClass, "select * from jxc_goodsclass order by gc_key"},
        {&Q_GClassA, "select * from jxc_goodsclass order by gc_key"},
        {&Q_GClass5, "select * from jxc_goodsclass order by gc_key"},
        {&Q_GClass, "select * from jxc_goodsclass where gc_pid<>0 order by gc_key"},
        {&Q_GClass2, "select * from jxc_goodsclass where gc_pid<>0 order by gc_key"},
        {&Q_GoodsClassXsth, "select * from jxc_goodsclass where gc_pid<>0 order by gc_key"},
        {&Q_Import, "select * from jxc_import order by id"},
        {&Q_Importchk, "select * from jxc_importchk order by id"},
        {&Q_ImportData, "select * from jxc_importdata order by id"},
        {&Q_Tm, "select a.*,b.g_name,g_sptm,g_sj from jxc_tm a,jxc_goods b where a.g_sn=b.g_sn order by a.id"},
        {&Q_Goods8, "select g_sn,g_name,g_jm,g_sptm,g_sj from jxc_goods where g_sn<>'00000000' and g_jy=0 and "
                    "g_sptm<>'' order by g_sn"},
    };
    // The statements are only set here, as the connection is not open yet; opening a dataset is
    // left to its user.
    for (const Initial& i : initial)
        i.ds->setSql(QString::fromUtf8(i.sql));
}

TF_DataModule::~TF_DataModule()
{
    // Clears the global only when it points to this object, so destroying a second instance leaves
    // the registered one in place.
    if (F_DataModule == this)
        F_DataModule = nullptr;
}

void TF_DataModule::DataModuleCreate() { connectAccountDb(QStringLiteral("jxc.mdb")); }

// The name must match exactly, letter case included; the texts compared are the member names
// themselves.
db::Dataset* TF_DataModule::dataset(const QString& name)
{
#define X(n)                                 \
    if (name == QLatin1String(#n))           \
        return &n;
#include "core/datamodule_datasets.inc"
#undef X
    if (name == QLatin1String("QueryTmpZT"))
        return &QueryTmpZT;
    if (name == QLatin1String("QueryXtzt"))
        return &QueryXtzt;
    if (name == QLatin1String("Q_Excel"))
        return &Q_Excel;
    return nullptr;
}

std::function<void(const QString&)> TF_DataModule::errorHandler;

void TF_DataModule::ApplicationEvents1Exception(const QString& message)
{
    // Without a handler the message is dropped silently.
    if (errorHandler)
        errorHandler(message);
}

// ------------------------------------------------------------- routines

static TF_DataModule& dm()
{
    if (!F_DataModule)
        throw db::DbError(QStringLiteral("数据模块未创建"));
    return *F_DataModule;
}

namespace {
// of the thread that set it: a worker writing the book with a connection of
// its own leaves the window's thread on the data module's
thread_local db::Connection* g_accountDbOverride = nullptr;
}

// With an override set, the data module is not touched at all, not even to check that it exists.
db::Connection& accountDb() { return g_accountDbOverride ? *g_accountDbOverride : dm().ADOConn; }

// The earlier override is saved before the new one is set, which is what makes nesting work: the
// inner scope's end brings back the outer connection. Only the address is kept, so the connection
// must outlive the scope.
AccountDbScope::AccountDbScope(db::Connection& c) : m_previous(g_accountDbOverride) { g_accountDbOverride = &c; }

AccountDbScope::~AccountDbScope() { g_accountDbOverride = m_previous; }

void setQuerySql(db::Dataset& query, const QString& sql)
{
    query.close();
    query.setSql(sql);
}

// No row, a NULL and a stored empty text look alike to the caller. AsField needs the column's
// declared type to choose the form, AsStored ignores it.
static QString firstValue(db::Connection& c, const QString& sql, const db::Params& params = {},
                          ValueText text = ValueText::AsField)
{
    const db::Result r = c.query(sql, params);
    if (r.rows.isEmpty() || r.columns.isEmpty())
        return {};
    return text == ValueText::AsStored ? r.rows[0][0].toString() : db::valueText(r.rows[0][0], r.columns[0].declType);
}

QString getScalar(const QString& sql)
{
    // QueryTmp only receives the text; the read itself runs on accountDb(). The form with params
    // leaves this shared dataset alone.
    dm().QueryTmp.setSql(sql);
    return firstValue(accountDb(), sql);
}

QString getScalar(const QString& sql, const db::Params& params, ValueText text)
{
    return firstValue(accountDb(), sql, params, text);
}

// An AccountDbScope has no effect here: the catalogue has the one connection.
QString getScalarZT(const QString& sql)
{
    dm().QueryTmpZT.setSql(sql);
    return firstValue(dm().ADOConnZT, sql);
}

void execSql(const QString& sql)
{
    dm().QueryTmp.setSql(sql);
    accountDb().exec(sql);
}

// QuerySelect is built on ADOConn, so it reads the data module's database even inside an
// AccountDbScope.
void openSelect(const QString& sql) { openQuery(dm().QuerySelect, sql); }

void openQuery(db::Dataset& query, const QString& sql)
{
    setQuerySql(query, sql);
    query.open();
}

void dropTableIfExists(const QString& table)
{
    try {
        // The condition is never true, so the probe fetches no rows; on a missing table it throws,
        // which skips the drop. Both statements run on ADOConn, not on accountDb().
        dm().ADOConn.query(QStringLiteral("select * from ") + table + QStringLiteral(" where 1>2"));
        dm().ADOConn.exec(QStringLiteral("drop table ") + table);
    } catch (const std::exception&) {
        // a missing table is no error
    }
}

// The old database is closed before the new one is tried, so a failure leaves no account database
// open and does not bring the old one back.
void connectAccountDb(const QString& name)
{
    TF_DataModule& d = dm();
    // closing the connection closes every dataset on it
#define X(n) d.n.close();
#include "core/datamodule_datasets.inc"
#undef X
    d.ADOConn.close();
    const QString path = ProgramFolder::file(QStringLiteral("data/") + name);
    d.ADOConn.open(path, false);
    // an empty file (a copy or a first start cut short) opens as a database
    // without tables; it is as unreadable as one that is no database at all
    if (!hasAccountTables(d.ADOConn)) {
        // Closed before the throw, so that a file without the account tables does not stay
        // connected.
        d.ADOConn.close();
        throw db::DbError(QStringLiteral("无法打开数据库 ") + path + QStringLiteral("：不是本系统的帐套数据库"));
    }
    // Set last, once the file has passed the table check.
    d.accountDbFile = name;
}

// The catalogue is an ordinary database file in spite of its extension. Its two datasets are
// closed before their connection, and calling this while it is open reopens it.
void openCatalogDb()
{
    TF_DataModule& d = dm();
    d.QueryTmpZT.close();
    d.QueryXtzt.close();
    d.ADOConnZT.close();
    d.ADOConnZT.open(ProgramFolder::file(QStringLiteral("data/codeinfo.dll")), false);
}

void closeCatalogDb()
{
    TF_DataModule& d = dm();
    d.QueryTmpZT.close();
    d.QueryXtzt.close();
    d.ADOConnZT.close();
}

void connectExcel(const QString& path)
{
    TF_DataModule& d = dm();
    closeExcel(path);
    d.XLSConn.path = path;
    // Compared in lower case, so XLS counts as xls; any other extension takes the second provider.
    // openExcelSheet does not use this text, it reads the file by path.
    if (QFileInfo(path).suffix().toLower() == QLatin1String("xls"))
        d.XLSConn.connectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path
            + QStringLiteral(";Extended Properties=excel 8.0;Persist Security Info=False");
    else
        d.XLSConn.connectionString = QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + path
            + QStringLiteral(";Extended Properties='Excel 12.0;IMEX=1;HDR=YES';Persist Security Info=False;");
}

// The argument is ignored, as there is one workbook at a time. The path stays, so openExcelSheet
// can load the same file again.
void closeExcel(const QString&)
{
    TF_DataModule& d = dm();
    d.Q_Excel.close();
    d.XLSConn.connected = false;
}

void openExcelSheet()
{
    TF_DataModule& d = dm();
    office::Sheet sheet;
    QString error;
    if (!office::readFirstSheet(d.XLSConn.path, &sheet, &error))
        throw db::DbError(error);
    d.XLSConn.connected = true;
    // The first row holds the titles (HDR=YES); columns without one are F1, F2...
    const QStringList titles = sheet.titles();
    QVector<db::Column> columns;
    for (const QString& t : titles)
        columns.push_back(db::Column{t, {}, {}, {}});
    QVector<QVector<QVariant>> rows;
    // Starts at 1 because row 0 gave the titles; a sheet with titles alone opens Q_Excel with no
    // rows.
    for (int r = 1; r < sheet.rowCount(); ++r)
        rows.push_back(sheet.rows[r]);
    d.Q_Excel.openWith(columns, rows);
}
