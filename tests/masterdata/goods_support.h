#pragma once
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodsstore.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_modi.h"
#include "masterdata/spxxgl_import.h"
#include "platform/ui/forms.h"
#include "support/accountfixture.h"

#include <QCheckBox>
#include <QVariant>

// An account book with the goods windows at hand: scalar reads, a goods
// row written directly, and a screenshot folder (JXC_SHOTS, else none).
class GoodsFixture : public AccountFixture {
protected:
    static QVariant one(const QString& sql, const QVariantMap& p = {}) { return goodsstore::scalar(sql, p); }
    static double num(const QString& sql, const QVariantMap& p = {}) { return one(sql, p).toDouble(); }
    static QString text(const QString& sql, const QVariantMap& p = {}) { return one(sql, p).toString(); }
    static int count(const QString& sql, const QVariantMap& p = {}) { return one(sql, p).toInt(); }

    // A goods of the built-in class, written directly (code, name, barcode).
    static void addGoods(const QString& sn, const QString& name, const QString& barcode = {}, double kc = 0)
    {
        goodsstore::NewGoods g;
        g.sn = sn;
        g.name = name;
        g.sptm = barcode;
        g.gcSn = "1000";
        g.gcCid = 2;
        g.kc = kc;
        g.dwName = QStringLiteral("台");
        goodsstore::insertGoods(g);
    }

    // The goods add dialog as the goods list opens it, short codes not
    // made from the names.
    static TF_Spxxgl_Add* openGoodsAdd()
    {
        sysParams.cs_pyjm = "0";
        goodsAddFrom = "spxxgl";
        auto* w = Forms::get<TF_Spxxgl_Add>();
        w->FormActivate();
        return w;
    }
    // Chooses the built-in class through the add dialog's class panel.
    static void chooseDefaultClass(TF_Spxxgl_Add* w)
    {
        w->btnClassClick();
        w->DBTreeView->selectKey(2);
        w->btnOKClick();
    }

    // The goods modify dialog opened from the goods list on the goods.
    static TF_Spxxgl_Modi* openGoodsModify(const QString& code)
    {
        auto* list = Forms::get<TF_Spxxgl>();
        list->FormActivate();
        EXPECT_TRUE(F_DataModule->Q_Goods.locate("g_sn", code));
        auto* w = Forms::get<TF_Spxxgl_Modi>();
        w->FormActivate();
        return w;
    }

    static QString shots()
    {
        const QString f = qEnvironmentVariable("JXC_SHOTS");
        return f;
    }
    // The goods import on its last page: class 2, the workbook's titles
    // mapped, its rows staged.
    static TF_Spxxgl_Import* goodsImportWizard(const QString& file, bool autoNumber)
    {
        auto* w = Forms::get<TF_Spxxgl_Import>();
        w->FormActivate();
        w->btnStartClick();
        w->DBTreeView->selectKey(2);
        w->selectNode();
        w->btnNext2Click();
        EXPECT_TRUE(w->readTitles(file));
        w->chkAuto->setChecked(autoNumber);
        w->btnNext3Click();
        return w;
    }
};

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
