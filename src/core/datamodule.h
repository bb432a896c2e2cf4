#pragma once
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QObject>
#include <QString>
#include <functional>

// The spreadsheet being imported: its path; Q_Excel is filled from its
// first sheet when it is opened.
struct ExcelConnection {
    QString path;
    bool connected = false;
    QString connectionString;   // the provider text the extension chooses
};

// Holds the connections and the named datasets every window shares.
class TF_DataModule : public QObject {
    Q_OBJECT
public:
    TF_DataModule();
    ~TF_DataModule() override;

    // Connects to the built-in account database "jxc.mdb".
    void DataModuleCreate();

    db::Connection ADOConn;     // the current account database
    db::Connection ADOConnZT;   // the account-set catalogue
    ExcelConnection XLSConn;    // the workbook being imported

    QString accountDbFile;      // file name of the connected account database ("jxc.mdb")

#define X(name) db::Dataset name;
#include "core/datamodule_datasets.inc"
#undef X
    db::Dataset QueryTmpZT;     // on the catalogue
    db::Dataset QueryXtzt;      // account-set list, on the catalogue
    db::Dataset Q_Excel;        // first sheet of the import workbook

    // The dataset of that name ("Q_Goods"), or nullptr.
    db::Dataset* dataset(const QString& name);

    // The application-wide handler of errors no window caught; the program
    // start points errorHandler at the window layer's handler.
    void ApplicationEvents1Exception(const QString& message);
    static std::function<void(const QString&)> errorHandler;
};

// The process-wide data module, created at program start.
extern TF_DataModule* F_DataModule;

// Closes the query and sets its one statement; does not open.
void setQuerySql(db::Dataset& query, const QString& sql);
// How a one-value read writes a number.
enum class ValueText {
    AsField,    // as a dataset field shows it: by the column's declared type,
                // numbers to 15 significant digits, bit columns "True"/"False"
    AsStored,   // the stored value's own text: every digit a number holds
};
// First field of the first row as text; empty without a row or for NULL.
// The statement is in the Jet dialect; the unbound form leaves it as
// QueryTmp's statement.
QString getScalar(const QString& sql);
QString getScalar(const QString& sql, const db::Params& params, ValueText text = ValueText::AsField);
QString getScalarZT(const QString& sql);
// Runs one statement (insert, update, delete, create, alter, drop).
void execSql(const QString& sql);
// Opens QuerySelect with the statement.
void openSelect(const QString& sql);
// Sets the statement on the query and opens it.
void openQuery(db::Dataset& query, const QString& sql);
// Drops the table when it exists; never raises.
void dropTableIfExists(const QString& table);
// Switches ADOConn to data/<name>; a failure propagates.
void connectAccountDb(const QString& name);
void openCatalogDb();
void closeCatalogDb();
// Chooses the provider by the extension and leaves the workbook closed;
// the first open of Q_Excel reads the first sheet.
void connectExcel(const QString& path);
void closeExcel(const QString& path = {});
// Opens Q_Excel on the first sheet of the connected workbook: row 1 gives
// the field names. Throws db::DbError with a clear text when unreadable.
void openExcelSheet();

// The account database connection (shorthand for core routines): the data
// module's, or the one an AccountDbScope put in its place.
db::Connection& accountDb();

// While it lives, accountDb() - and with it getScalar, execSql and every core
// routine, the document service among them - answers another connection to
// the book instead of the data module's: the same routines run as a second
// workstation would (two connections on one file). Scopes nest, each on
// the thread that made it; the data module's datasets stay on their own
// connection.
class AccountDbScope {
public:
    explicit AccountDbScope(db::Connection& c);
    ~AccountDbScope();
    AccountDbScope(const AccountDbScope&) = delete;
    AccountDbScope& operator=(const AccountDbScope&) = delete;

private:
    db::Connection* m_previous;
};
