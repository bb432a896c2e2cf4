#include "purchasing/modidatejh.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "coreui/inputrules.h"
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

// The kind served: "cgth" returns, else receipts.
const DocKindDef& kindFor(const QString& kind)
{
    return dockinds::byKey(kind == QLatin1String("cgth") ? QStringLiteral("CT") : QStringLiteral("CJ"));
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
    const DocKindDef& k = kindFor(modiDateFlag);
    db::Dataset& h = F_DataModule->Q_Shdj;
    gldjh->setText(h.fieldByName(QStringLiteral("gl_djh")).asString());
    dateCg->blockSignals(true);
    dateCg->setDate(QDate::fromString(h.fieldByName(k.headDate).asString().left(10), QStringLiteral("yyyy-MM-dd")));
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
    if (futureDateMeant(d)) {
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
    gldjh->setText(docs::freshNumber(
        kindFor(gldjh->text().left(2) == QLatin1String("CT") ? QStringLiteral("cgth") : QStringLiteral("cgjh")), d));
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
    const DocKindDef& k = kindFor(kind);
    db::Dataset& h = F_DataModule->Q_Shdj;
    TF_DocFrame* w = caller(kind);
    docs::HeadChange change;
    change.date = dateCg->date().toString(QStringLiteral("yyyy-MM-dd"));
    change.number = gldjh->text();
    change.party = getCxComboKey(comGhs, comGhs->currentIndex());
    change.warehouse = getCxComboKey(comCk2, comCk2->currentIndex());
    change.handler = getCxComboKey(comUser, comUser->currentIndex());
    change.entryNumber = w->jsn->text();
    change.entryDate = kind == QLatin1String("cgth") ? today() : w->docDate();
    // a return's new warehouse must hold its goods (asked before anything is written)
    const docs::ChangeOutcome o =
        docs::changePending(k, docs::Doc::pending(h.fieldByName(QStringLiteral("id")).asInteger(), oldNumber), change,
                            [](const QString& q) { return Ui::get().ask(q); });
    if (o.declined) {
        close();
        return false;
    }
    if (!o.ok()) {
        showMessage(o.refusal);   // the transaction has ended
        if (o.stale) {
            w->searchPending();
            close();
        }
        return false;
    }
    w->jsn->setText(o.entryNumber);
    const QString number = o.number;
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
