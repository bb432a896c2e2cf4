#pragma once
#include <QString>

// The process-wide login state: who works in which account set, the
// settings cache, and the hand-over variables through which a window passes
// values to the window it opens (the opener sets them before showing it and
// reads and clears them afterwards).

// --- login (filled by the login window)
extern QString curAdminName;   // operator name a_name: operator, log and checker columns
extern QString curAdminSn;     // operator code a_sn
extern QString curRoleSn;      // role code r_sn; "100001" is the administrator role
extern QString curZtDbName;    // database file of the account set ("jxc.mdb")
extern QString curZtName;      // display name of the account set
extern QString localIp;
extern QString loginDone;

// --- hand-over variables
extern QString editMode;
extern QString openFrom;
extern QString goodsAddFrom;
extern QString curGoodsSn;
extern QString curGhsSn;
extern QString curKhSn;
extern QString curDeSn;
extern QString detailGoodsSn;
extern QString passFlag;
extern QString selectFlag;
extern QString prinFrom;
extern QString prinSeleOk;
extern QString zdthDocNo;
extern QString freshOpen;
extern QString payDocNo;
extern QString payAmount;
extern QString modiDateFlag;
extern QString unCheckResult;
extern QString layoutHintOk;

// --- company data (first row of jxc_company)
extern QString companyName;
extern QString companyTele;
extern QString companyLxr;
extern QString companyAddress;
extern QString companyJc;

// --- settings cache: every jxc_xtcs column as text (bits read "True"/"False")
#define JXC_SYS_PARAMS(X)                                                                           \
    X(cs_cgdj) X(cs_xsdj) X(cs_xgdj) X(cs_kc) X(cs_ysdh) X(cs_spbh) X(cs_hcj) X(cs_ct) X(cs_xt)     \
    X(cs_shdj) X(cs_xjyh) X(cs_cbjs) X(cs_tx) X(cs_mryt) X(cs_djrq) X(cs_dysx) X(cs_cs001)          \
    X(cs_cs002) X(cs_hbfh) X(cs_cs005) X(cs_cs006) X(cs_cs007) X(cs_cs008) X(cs_cs009) X(cs_cs010)   \
    X(cs_cs011) X(cs_cs013) X(cs_cs014) X(cs_cs016) X(cs_cs017) X(cs_bcqdy) X(cs_djzddy)             \
    X(cs_djzddysl) X(cs_tmzdsc) X(cs_tmscff) X(cs_poshooktoday) X(cs_barcode) X(cs_barunique)        \
    X(cs_zerocost) X(cs_zjews) X(cs_jews) X(cs_pyjm) X(cs_zjbj) X(cs_possk) X(cs_ys) X(cs_huojia)    \
    X(cs_chandi) X(cs_xsjgts) X(cs_activatets) X(cs_activate) X(cs_employ) X(cs_wxzf) X(cs_mchid)    \
    X(cs_key) X(cs_cgje) X(cs_xsje) X(cs_cgyh) X(cs_dbdj) X(cs_jhzk) X(cs_zdzk) X(cs_xsws)

struct SysParams {
#define JXC_MEMBER(name) QString name;
    JXC_SYS_PARAMS(JXC_MEMBER)
#undef JXC_MEMBER
    // The member of that column name, or nullptr.
    QString* byName(const QString& column);
};
extern SysParams sysParams;

extern int amountDecimals;   // decimals of prices and amounts (cs_xsws, 0..6, default 2)
extern int qtyDecimals;      // decimals of quantities (cs_cbjs)

// --- cached rights
extern bool showCostRight;
extern bool showPriceRight;
extern bool editSaleCostRight;

// --- print template names (file names under report/)
extern QString cgjhTemplate;
extern QString cgthTemplate;
extern QString bmlyTemplate;
extern QString bmthTemplate;
extern QString scrkTemplate;
extern QString sctkTemplate;
extern QString spxsTemplate;
extern QString xsthTemplate;
extern QString kcdbTemplate;
// The templates the rights and settings above choose: cgjh.fr3, or
// cgjh2.fr3 without showCostRight; spxs4.fr3 without showPriceRight;
// kcdbd2.fr3 with cs_dbdj; the full ones after resetLoginState.
void resetTemplateNames();

// --- backup and e-mail state
extern int backHours;
extern QString backAuto;
extern QString backExit;
extern QString emailDue;

// Empties every variable above (tests, a new login in a fresh process).
void resetLoginState();
