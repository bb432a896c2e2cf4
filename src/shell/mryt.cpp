/*
 * Shows a tip from the database and lets the operator page through the others. FormActivate has to
 * run at each showing: it chooses the tip, and the previous and next buttons then walk by id from
 * curTipId, wrapping at both ends. Each tip displayed goes through showTip, which also records it
 * in jxc_mryt, so paging affects what the next opening picks. The lookups share
 * F_DataModule->QuerySelect, which is closed again before the method that opened it returns.
 */
#include "shell/mryt.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/inputrules.h"
#include "platform/os/clock.h"
#include "platform/ui/windowkeys.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_Mryt::TF_Mryt(QWidget* parent)
    : QDialog(parent), lTip(new QLabel(this)), chkShow(new QCheckBox(QStringLiteral("启动时显示"), this))
{
    setObjectName(QStringLiteral("F_Mryt"));
    setWindowTitle(QStringLiteral("每日一贴"));
    auto* g = new QGroupBox(QStringLiteral("操作提示"), this);
    auto* gl = new QVBoxLayout(g);
    lTip->setWordWrap(true);
    lTip->setFixedWidth(290);
    lTip->setMinimumHeight(120);
    lTip->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    gl->addWidget(lTip);
    auto* prev = new QPushButton(QStringLiteral("上一贴"), this);
    auto* next = new QPushButton(QStringLiteral("下一贴"), this);
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    auto* b = new QHBoxLayout;
    b->addWidget(chkShow);
    b->addStretch();
    for (QPushButton* x : {prev, next, exit}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        x->setAutoDefault(false);
        b->addWidget(x);
    }
    auto* l = new QVBoxLayout(this);
    l->addWidget(g);
    l->addLayout(b);
    connect(prev, &QPushButton::clicked, this, &TF_Mryt::btnPrevClick);
    connect(next, &QPushButton::clicked, this, &TF_Mryt::btnNextClick);
    connect(exit, &QPushButton::clicked, this, &TF_Mryt::btnExitClick);
    windowkeys::onKey(this, QKeySequence(Qt::Key_Escape), [this] { btnExitClick(); });
}

// Clearing the flag in all rows first leaves one row at mr_state 1, the tip shown last, and
// FormActivate's sort relies on that. The date is stored in the same text form that FormActivate
// compares with.
void TF_Mryt::showTip(const QString& id, const QString& text)
{
    curTipId = id;
    execSql(QStringLiteral("update jxc_mryt set mr_state='0'"));
    accountDb().exec(QStringLiteral("update jxc_mryt set mr_state='1',mr_rq=:d where id=:id"),
                     db::Params::of({{"d", Clock::today().toString(QStringLiteral("yyyy-MM-dd"))}, {"id", id.toLongLong()}}));
    lTip->setText(text);
}

void TF_Mryt::FormActivate()
{
    curTipId = QStringLiteral("0");
    chkShow->setChecked(!settingOff(sysParams.cs_mryt));
    lTip->clear();
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    // The flagged tip sorts behind the rest. Two rows are enough: the first, and the one to move
    // on to when the first carries another day's date.
    openSelect(QStringLiteral("select top 2 * from jxc_mryt order by mr_state,id"));
    db::Dataset& q = F_DataModule->QuerySelect;
    // no tips: nothing to show
    if (q.isEmpty()) {
        q.close();
        return;
    }
    q.first();
    QString id = q.fieldByName(QStringLiteral("id")).asString();
    QString text = q.fieldByName(QStringLiteral("mr_ts")).asString();
    const QString rq = q.fieldByName(QStringLiteral("mr_rq")).asString();
    if (!rq.isEmpty() && rq != today) {
        q.next();
        if (!q.eof()) {
            id = q.fieldByName(QStringLiteral("id")).asString();
            text = q.fieldByName(QStringLiteral("mr_ts")).asString();
        } else {
            // Only one row came back, so the table holds a single tip and it is shown again.
            text = getScalar(QStringLiteral("select top 1 mr_ts from jxc_mryt order by id"));
            id = getScalar(QStringLiteral("select top 1 id from jxc_mryt order by id"));
        }
    }
    q.close();
    showTip(id, text);
}

void TF_Mryt::btnNextClick()
{
    // With curTipId at 0 no tip has been shown yet, and an empty table ends the click here.
    // Otherwise the extra lookup is skipped.
    if (curTipId == QLatin1String("0") && getScalar(QStringLiteral("select top 1 id from jxc_mryt")).isEmpty())
        return;
    openSelect(QStringLiteral("select top 1 * from jxc_mryt where id>%1 order by id").arg(curTipId.toLongLong()));
    db::Dataset& q = F_DataModule->QuerySelect;
    // Past the highest id the walk starts over: with tips 3, 5 and 9 and 9 on display, id>9 finds
    // nothing and 3 follows.
    if (q.isEmpty())
        openSelect(QStringLiteral("select top 1 * from jxc_mryt order by id"));
    if (!q.isEmpty())
        showTip(q.fieldByName(QStringLiteral("id")).asString(), q.fieldByName(QStringLiteral("mr_ts")).asString());
    q.close();
}

void TF_Mryt::btnPrevClick()
{
    if (curTipId == QLatin1String("0") && getScalar(QStringLiteral("select top 1 id from jxc_mryt")).isEmpty())
        return;
    openSelect(QStringLiteral("select top 1 * from jxc_mryt where id<%1 order by id desc").arg(curTipId.toLongLong()));
    db::Dataset& q = F_DataModule->QuerySelect;
    // Below the lowest id the walk continues from the highest, so 3 is followed by 9 in the same
    // example.
    if (q.isEmpty())
        openSelect(QStringLiteral("select top 1 * from jxc_mryt order by id desc"));
    if (!q.isEmpty())
        showTip(q.fieldByName(QStringLiteral("id")).asString(), q.fieldByName(QStringLiteral("mr_ts")).asString());
    q.close();
}

void TF_Mryt::btnExitClick()
{
    // The exit button and Escape both come here, so both save the checkbox. The update writes the
    // table but not sysParams, from which FormActivate sets the checkbox.
    execSql(QStringLiteral("update jxc_xtcs set cs_mryt=") + (chkShow->isChecked() ? "1" : "0"));
    accept();
}
