#include "purchasing/modidatejh.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/doctotals.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/stockcheck.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "platform/os/clock.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgth.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString today() { return Clock::today().toString(QStringLiteral("yyyy-MM-dd")); }

struct Tables {
    QString head, lines, prefix, date;
};
Tables tablesFor(const QString& kind)
{
    if (kind == QLatin1String("cgth"))
        return {QStringLiteral("jxc_thd"), QStringLiteral("jxc_thsp"), QStringLiteral("CT"), QStringLiteral("th_thrq")};
    return {QStringLiteral("jxc_jhd"), QStringLiteral("jxc_jhsp"), QStringLiteral("CJ"), QStringLiteral("j_jhrq")};
}
// The larger of the next free numbers among lines and heads for the date.
QString nextNumber(const Tables& t, const QString& date)
{
    const QString a = getNewDocNoForDate(t.lines, QStringLiteral("gl_djh"), t.prefix, date);
    const QString b = getNewDocNoForDate(t.head, QStringLiteral("gl_djh"), t.prefix, date);
    return b > a ? b : a;
}
TF_DocFrame* caller(const QString& kind)
{
    if (kind == QLatin1String("cgth"))
        return Forms::get<TF_Cgth>();
    return Forms::get<TF_Cgjh>();
}
void selectText(QComboBox* c, const QString& text) { c->setCurrentIndex(c->findText(text)); }
}  // namespace

TF_ModiDateJh::TF_ModiDateJh(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("修改开单日期"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("单号：")), 0, 0);
    gldjh = new QLabel;
    gldjh->setObjectName(QStringLiteral("gldjh"));
    g->addWidget(gldjh, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("开单日期：")), 1, 0);
    dateCg = new QDateEdit;
    dateCg->setObjectName(QStringLiteral("dateCg"));
    dateCg->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dateCg->setCalendarPopup(true);
    g->addWidget(dateCg, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("进货仓库：")), 2, 0);
    comCk2 = new QComboBox;
    g->addWidget(comCk2, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("供货商名称：")), 3, 0);
    comGhs = new QComboBox;
    g->addWidget(comGhs, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("经办人：")), 4, 0);
    comUser = new QComboBox;
    g->addWidget(comUser, 4, 1);
    v->addLayout(g);
    auto* h = new QHBoxLayout;
    h->addStretch();
    btnSave = new QPushButton(QStringLiteral("保存(F5)"));
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"));
    h->addWidget(btnSave);
    h->addWidget(btnExit);
    v->addLayout(h);
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(dateCg, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
    connect(dateCg, &QDateEdit::editingFinished, this, [this] { dateCgExit(); });
}

void TF_ModiDateJh::FormActivate()
{
    pickerState = QStringLiteral("0");
    const Tables t = tablesFor(modiDateFlag);
    db::Dataset& h = F_DataModule->Q_Shdj;
    gldjh->setText(h.fieldByName(QStringLiteral("gl_djh")).asString());
    dateCg->blockSignals(true);
    dateCg->setDate(QDate::fromString(h.fieldByName(t.date).asString().left(10), QStringLiteral("yyyy-MM-dd")));
    dateCg->blockSignals(false);
    oldNumber = gldjh->text();
    if (sysParams.cs_cgyh == QLatin1String("1") && curRoleSn != QLatin1String("100001"))
        fillKeyedComboWhere(comCk2, QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                            QStringLiteral("id"), QStringLiteral("where ck_asn like '%%1%'").arg(sanitizeSql(curAdminSn)),
                            QString());
    else
        fillKeyedCombo(comCk2, QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                       QStringLiteral("id"), QString());
    selectText(comCk2, h.fieldByName(QStringLiteral("ck_name")).asString());
    fillKeyedComboWhere(comGhs, QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_name"), QStringLiteral("ghs_sn"),
                        QStringLiteral("id"), QStringLiteral("where ghs_forbid=0"), QString());
    selectText(comGhs, h.fieldByName(QStringLiteral("ghs_name")).asString());
    for (QComboBox* c : {comCk2, comGhs})
        if (c->currentIndex() < 0 && c->count())
            c->setCurrentIndex(0);
    fillKeyedComboWhere(comUser, QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                        QStringLiteral("id"), QStringLiteral("where u_jy=0 and  u_cg<>0"), QString());
    selectText(comUser, h.fieldByName(QStringLiteral("u_name")).asString());
    oldDate = dateCg->date().toString(QStringLiteral("yyyy-MM-dd"));
}

void TF_ModiDateJh::dateCgChange()
{
    if (pickerState != QLatin1String("0"))
        return;
    const QString d = dateCg->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (d <= today())
        return;
    if (Ui::get().ask(QStringLiteral("您选择的日期：%1，\r\n\r\n大于计算机的当前日期：%2，\r\n\r\n确认继续吗？").arg(d, today()))) {
        pickerState = QStringLiteral("2");
    } else {
        pickerState = QStringLiteral("1");
        dateCg->setDate(QDate::fromString(oldDate, QStringLiteral("yyyy-MM-dd")));
    }
}

void TF_ModiDateJh::dateCgCloseUp()
{
    if (pickerState == QLatin1String("1"))
        dateCg->setDate(Clock::today());
    pickerState = QStringLiteral("0");
}

void TF_ModiDateJh::dateCgExit()
{
    if (pickerState == QLatin1String("1"))
        dateCg->setDate(QDate::fromString(oldDate, QStringLiteral("yyyy-MM-dd")));
    pickerState = QStringLiteral("0");
    const QString d = dateCg->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (d == oldDate) {
        gldjh->setText(oldNumber);
        return;
    }
    gldjh->setText(nextNumber(tablesFor(gldjh->text().left(2) == QLatin1String("CT") ? QStringLiteral("cgth")
                                                                                     : QStringLiteral("cgjh")),
                              d));
}

bool TF_ModiDateJh::btnSaveClick()
{
    const QString kind = modiDateFlag;
    if (kind != QLatin1String("cgjh") && kind != QLatin1String("cgth")) {
        close();
        return false;
    }
    // a document whose supplier, warehouse or handler is no longer listed
    // cannot be given an empty one
    if (comGhs->currentIndex() < 0 || comCk2->currentIndex() < 0 || comUser->currentIndex() < 0) {
        showMessage(comUser->currentIndex() < 0 ? QStringLiteral("请选择经办人！")
                    : comGhs->currentIndex() < 0 ? QStringLiteral("请选择供货商！")
                                                 : QStringLiteral("请选择仓库！"));
        return false;
    }
    const Tables t = tablesFor(kind);
    QString number = gldjh->text();
    const QString date = dateCg->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString ghs = getCxComboKey(comGhs, comGhs->currentIndex());
    const QString ck = getCxComboKey(comCk2, comCk2->currentIndex());
    const QString user = getCxComboKey(comUser, comUser->currentIndex());
    db::Dataset& h = F_DataModule->Q_Shdj;
    const qint64 headId = h.fieldByName(QStringLiteral("id")).asInteger();
    const QString owner = h.fieldByName(QStringLiteral("a_name")).asString();

    if (kind == QLatin1String("cgth")) {
        const QString missing = accountDb()
                                    .query(QStringLiteral("select top 1 g_sn from jxc_thsp where g_sn<>'00000000' and "
                                                          "gl_djh=:n and g_sn not in (select g_sn from jxc_kcsp where "
                                                          "ck_sn=:ck)"),
                                           db::Params::of({{"n", oldNumber}, {"ck", ck}}))
                                    .rows.value(0)
                                    .value(0)
                                    .toString();
        if (!missing.isEmpty()) {
            showMessage(QStringLiteral("当前仓库中不存在商品：“%1”，不能更换仓库！").arg(missing));
            return false;
        }
        const QString shortMsg = checkStockForDoc(oldNumber, ck, QStringLiteral("CT"));
        if (!shortMsg.isEmpty()) {
            if (isTrue(sysParams.cs_kc)) {
                if (!Ui::get().ask(shortMsg)) {
                    close();
                    return false;
                }
            } else {
                showMessage(shortMsg);
                close();
                return false;
            }
        }
    }

    TF_DocFrame* w = caller(kind);
    {
        db::Transaction tr(accountDb());
        if (date != oldDate) {
            // the number must carry the new date and be nobody else's
            const bool usedByHead =
                !accountDb()
                     .query(QStringLiteral("select id from %1 where gl_djh=:n and id<>:id").arg(t.head),
                            db::Params::of({{"n", number}, {"id", headId}}))
                     .rows.isEmpty();
            if (number == oldNumber || number.mid(2, 6) != QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyMMdd")) ||
                usedByHead || isUsedByOthers(t.lines, QStringLiteral("gl_djh"), number))
                number = nextNumber(t, date);
        }
        // another pending head under the old number keeps its own lines
        const bool shared = !accountDb()
                                 .query(QStringLiteral("select id from %1 where gl_djh=:n and id<>:id").arg(t.head),
                                        db::Params::of({{"n", oldNumber}, {"id", headId}}))
                                 .rows.isEmpty();
        accountDb().exec(QStringLiteral("update %1 set gl_djh=:n,ghs_sn=:g,ck_sn=:ck,u_sn=:u,%2=:d where id=:id")
                             .arg(t.head, t.date),
                         db::Params::of({{"n", number}, {"g", ghs}, {"ck", ck}, {"u", user}, {"d", date}, {"id", headId}}));
        if (number != oldNumber) {
            if (shared)
                accountDb().exec(QStringLiteral("update %1 set gl_djh=:n where gl_djh=:o and a_name=:op").arg(t.lines),
                                 db::Params::of({{"n", number}, {"o", oldNumber}, {"op", owner}}));
            else
                accountDb().exec(QStringLiteral("update %1 set gl_djh=:n where gl_djh=:o").arg(t.lines),
                                 db::Params::of({{"n", number}, {"o", oldNumber}}));
        }
        // the entry page gets a fresh number; its lines go with it
        const QString entryDate = kind == QLatin1String("cgth") ? today() : w->docDate();
        const QString oldEntry = w->jsn->text();
        const QString fresh = nextNumber(t, entryDate);
        // lines under a saved head's number are that document's, not the
        // entry page's
        if (!valueExists(t.head, QStringLiteral("gl_djh"), oldEntry))
            w->moveOwnLines(oldEntry, fresh);
        tr.commit();
        w->jsn->setText(fresh);
    }
    gldjh->setText(number);
    w->searchPending();
    h.locate(QStringLiteral("gl_djh"), number);
    w->setShspList();
    w->openGridViewData(w->jsn->text());
    w->updateBottomJe();
    close();
    return true;
}

void TF_ModiDateJh::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        btnSaveClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
