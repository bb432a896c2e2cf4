/*
 * Fills the global login state from the connected account set: company data, settings, three
 * operator rights, backup settings and the e-mail due flag, in that order. The reads share the one
 * dataset QuerySelect, so each block closes it before the next one opens it. The decimals settings
 * are normalised after the settings row is read and before the template names are reset.
 */
#include "shell/params.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/rights.h"
#include "platform/os/clock.h"

namespace {

db::Dataset& selectQuery() { return F_DataModule->QuerySelect; }

QString text(const char* field) { return selectQuery().fieldByName(QString::fromLatin1(field)).asString(); }

// The settings row: every member or none, so a row that lacks a column
// (an old database) leaves the previous load in force.
void loadSettingsRow()
{
    openSelect(QStringLiteral("select * from jxc_xtcs"));
    SysParams loaded;
// #name turns the member name into the column name, so a member of SysParams must be spelled like
// its column.
#define JXC_READ(name) loaded.name = text(#name);
    JXC_SYS_PARAMS(JXC_READ)
#undef JXC_READ
    const int amount = int(selectQuery().fieldByName(QStringLiteral("cs_xsws")).asInteger());
    const int qty = int(selectQuery().fieldByName(QStringLiteral("cs_cbjs")).asInteger());
    selectQuery().close();
    sysParams = loaded;
    amountDecimals = amount;
    qtyDecimals = qty;
}

// The number a decimals setting holds; a text that is no whole number is
// an error, as the settings window never stores one.
int decimalsOf(const QString& value)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok)
        throw db::DbError(QStringLiteral("'") + value + QStringLiteral("' 不是有效的整数"));
    return n;
}

// Only the exact text "True" becomes "1"; "true", "False" or "0" pass through unchanged.
QString trueAsOne(const QString& value) { return value == QLatin1String("True") ? QStringLiteral("1") : value; }

}  // namespace

void loadSystemParameters()
{
    openSelect(QStringLiteral("select * from jxc_company"));
    companyName = text("c_name");
    companyTele = text("c_tele");
    companyLxr = text("c_lxr");
    companyAddress = text("c_address");
    companyJc = text("c_jc");
    selectQuery().close();

    try {
        loadSettingsRow();
    } catch (...) {
        // A throw inside loadSettingsRow skips its own close, so the shared dataset is closed here
        // before the backup query reuses it.
        selectQuery().close();
    }

    showCostRight = hasRight(QStringLiteral("qtcz"), 13);
    showPriceRight = hasRight(QStringLiteral("qtcz"), 14);
    editSaleCostRight = hasRight(QStringLiteral("xsgl"), 16);

    if (sysParams.cs_jews.isEmpty())
        sysParams.cs_jews = QStringLiteral("2");
    // Must follow the check for empty text, because decimalsOf throws on it and that error would
    // leave this function.
    const int totalDecimals = decimalsOf(sysParams.cs_jews);
    if (totalDecimals < 0 || totalDecimals > 6)
        sysParams.cs_jews = QStringLiteral("2");
    if (amountDecimals < 0 || amountDecimals > 6)
        amountDecimals = 2;
    // With cs_zjews off, totals take over the amount decimals: 3 there makes cs_jews "3". Running
    // after the range check keeps the copied number within 0 to 6.
    if (!isTrue(sysParams.cs_zjews))
        sysParams.cs_jews = QString::number(amountDecimals);

    resetTemplateNames();

    openSelect(QStringLiteral("select * from jxc_backup"));
    backHours = int(selectQuery().fieldByName(QStringLiteral("back_sj")).asInteger());
    backAuto = trueAsOne(text("back_auto"));
    backExit = trueAsOne(text("back_exit"));
    selectQuery().close();

    // Set before the try, so a failed read leaves the flag at "0".
    emailDue = QStringLiteral("0");
    try {
        openSelect(QStringLiteral("select e_send,e_date from jxc_email"));
        if (selectQuery().fieldByName(QStringLiteral("e_send")).asBoolean()
            && text("e_date") < Clock::today().toString(QStringLiteral("yyyy-MM-dd")))
            emailDue = QStringLiteral("1");
        selectQuery().close();
    } catch (...) {
        selectQuery().close();
    }
}
