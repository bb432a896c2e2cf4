#include "coreui/docframe.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/doctotals.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/oplog.h"
#include "core/rounding.h"
#include "core/textutil.h"

#include "platform/ui/ui.h"

#include <QDateTimeEdit>
#include <QLabel>

// The frame's writes of documents and lines: numbering the operator's
// lines, dropping them, and the pending page's edits and deletions.

void TF_DocFrame::moveOwnLines(const QString& from, const QString& to)
{
    if (from == to)
        return;
    accountDb().exec(QStringLiteral("update %1 set gl_djh=:to where gl_djh=:from and a_name=:op").arg(def().lineTable),
                     db::Params::of({{"to", to}, {"from", from}, {"op", curAdminName}}));
}

QString TF_DocFrame::freshNumber(const QString& date) const
{
    const QString a = getNewDocNoForDate(def().headTable, QStringLiteral("gl_djh"), def().key, date);
    const QString b = getNewDocNoForDate(def().lineTable, QStringLiteral("gl_djh"), def().key, date);
    return a > b ? a : b;
}

QString TF_DocFrame::ensureOwnNumber()
{
    const QString old = jsn->text();
    if (!isUsedByOthers(def().lineTable, QStringLiteral("gl_djh"), old))
        return old;
    const QString fresh = freshNumber(docDate());
    db::Transaction t(accountDb());
    moveOwnLines(old, fresh);
    t.commit();
    jsn->setText(fresh);
    openGridViewData(fresh);
    return fresh;
}

QString TF_DocFrame::numberForSave(const QString& number)
{
    if (!valueExists(def().headTable, QStringLiteral("gl_djh"), number) &&
        !isUsedByOthers(def().lineTable, QStringLiteral("gl_djh"), number))
        return number;
    const QString fresh = freshNumber(docDate());
    moveOwnLines(number, fresh);
    return fresh;
}

void TF_DocFrame::dropEntryLines()
{
    accountDb().exec(QStringLiteral("delete from %1 where gl_djh=:n and a_name=:op").arg(def().lineTable),
                     db::Params::of({{"n", jsn->text()}, {"op", curAdminName}}));
}

void TF_DocFrame::dateCgExit()
{
    dateCgCloseUp();
    try {
        const QString old = jsn->text();
        const QString fresh = freshNumber(docDate());
        if (old.mid(2, 6) == fresh.mid(2, 6) && !isUsedByOthers(def().lineTable, QStringLiteral("gl_djh"), old) &&
            getScalar(QStringLiteral("select top 1 id from %1 where gl_djh='%2'").arg(def().headTable, old)).isEmpty())
            return;   // same day and still free: keep the number
        db::Transaction t(accountDb());
        moveOwnLines(old, fresh);
        t.commit();
        jsn->setText(fresh);
        openGridViewData(fresh);
        updateBottomJe();
    } catch (const std::exception&) {
        // an unreadable date keeps the old number
    }
}

void TF_DocFrame::updateCheckShdjYfje()
{
    db::Dataset& h = F_DataModule->Q_Shdj;
    if (!h.active() || h.isEmpty())
        return;
    const QString number = h.fieldByName(QStringLiteral("gl_djh")).asString();
    const qint64 id = h.fieldByName(QStringLiteral("id")).asInteger();
    const db::Params p = db::Params::of({{"n", number}});
    auto sum = [&](bool skipDiscountLine) {
        double v = accountDb()
                       .query(QStringLiteral("select sum(%1) from %2 where gl_djh=:n%3")
                                  .arg(def().lineAmount, def().lineTable,
                                       skipDiscountLine ? QStringLiteral(" and g_sn<>'00000000'") : QString()),
                              p)
                       .rows.value(0)
                       .value(0)
                       .toDouble();
        if (isTrue(sysParams.cs_zjews))
            v = roundTo(v, totalDecimals());
        return v * def().ledgerSign;
    };
    const double due = sum(m_kind.totalSkipsDiscountLine);
    const double paid = m_kind.totalSkipsDiscountLine ? sum(false) : due;
    if (h.fieldByName(def().headSettlement).asInteger() == 1 && isTrue(sysParams.cs_cgje))
        accountDb().exec(QStringLiteral("update %1 set %2=:yf where id=:id").arg(def().headTable, def().headDue),
                         db::Params::of({{"yf", due}, {"id", id}}));
    else
        accountDb().exec(QStringLiteral("update %1 set %2=:yf,%3=:sf where id=:id")
                             .arg(def().headTable, def().headDue, def().headPaid),
                         db::Params::of({{"yf", due}, {"sf", paid}, {"id", id}}));
    h.requery();
    h.locate(QStringLiteral("id"), id);
}

void TF_DocFrame::btnDeleClick()
{
    db::Dataset& q = F_DataModule->Q_Shsp;
    if (!q.active() || q.isEmpty())
        return;
    if (!Ui::get().ask(QStringLiteral("您确定要删除当前选中的商品吗！")))
        return;
    const QString number = selectedPendingNumber();
    const qint64 headId = F_DataModule->Q_Shdj.fieldByName(QStringLiteral("id")).asInteger();
    db::Transaction t(accountDb());
    accountDb().exec(QStringLiteral("delete from %1 where id=:id").arg(def().lineTable),
                     db::Params::of({{"id", q.fieldByName(QStringLiteral("id")).asInteger()}}));
    const bool left = valueExists(def().lineTable, QStringLiteral("gl_djh"), number);
    if (!left) {
        accountDb().exec(QStringLiteral("delete from %1 where id=:id and %2=0").arg(def().headTable, def().headStatus),
                         db::Params::of({{"id", headId}}));
        if (!m_kind.emptiedHeadLog.isEmpty())
            writeLog(m_kind.emptiedHeadLog + number);
    }
    t.commit();
    if (left) {
        q.requery();
        updateCheckShdjYfje();
    } else {
        searchPending();
    }
}

void TF_DocFrame::btn_DeleClick()
{
    db::Dataset& h = F_DataModule->Q_Shdj;
    if (!h.active() || h.isEmpty())
        return;
    if (Ui::get().ask(QStringLiteral("您确定要删除“待审核”单据吗！"))) {
        const QString number = h.fieldByName(QStringLiteral("gl_djh")).asString();
        const qint64 id = h.fieldByName(QStringLiteral("id")).asInteger();
        const QString owner = h.fieldByName(QStringLiteral("a_name")).asString();
        db::Transaction t(accountDb());
        // only this pending head; its lines are the number's lines unless
        // other heads share the number, then the head owner's lines only
        if (accountDb().exec(QStringLiteral("delete from %1 where id=:id and %2=0").arg(def().headTable, def().headStatus),
                             db::Params::of({{"id", id}})) > 0) {
            if (valueExists(def().headTable, QStringLiteral("gl_djh"), number))
                accountDb().exec(QStringLiteral("delete from %1 where gl_djh=:n and a_name=:op").arg(def().lineTable),
                                 db::Params::of({{"n", number}, {"op", owner}}));
            else
                accountDb().exec(QStringLiteral("delete from %1 where gl_djh=:n").arg(def().lineTable),
                                 db::Params::of({{"n", number}}));
            writeLog(def().deleteLog + number);
        }
        t.commit();
    }
    searchPending();
}

