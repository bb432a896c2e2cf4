#include "stock/modidate.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "coreui/inputrules.h"
#include "coreui/docframe.h"
#include "platform/os/clock.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_ModiDate::TF_ModiDate(QWidget* parent) : QDialog(parent)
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
    v->addLayout(g);
    auto* h = new QHBoxLayout;
    h->addStretch();
    btnOK = new QPushButton(QStringLiteral("确定(F5)"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("退出(Esc)"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    h->addWidget(btnOK);
    h->addWidget(btnCancel);
    v->addLayout(h);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(dateCg, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
    connect(dateCg, &QDateEdit::editingFinished, this, [this] { dateCgExit(); });
}

TF_DocFrame* TF_ModiDate::windowOf(const QString& entryKey)
{
    static const QMap<QString, QString> windows{{QStringLiteral("kcdb"), QStringLiteral("TF_Kcdb")},
                                                {QStringLiteral("kcpd"), QStringLiteral("TF_Kcpd")},
                                                {QStringLiteral("bsby"), QStringLiteral("TF_Bsby")}};
    const QString cls = windows.value(entryKey);
    if (cls.isEmpty() || !Forms::isRegistered(cls))
        return nullptr;
    return qobject_cast<TF_DocFrame*>(Forms::byClassName(cls));
}

void TF_ModiDate::FormActivate()
{
    pickerState = QStringLiteral("0");
    TF_DocFrame* w = windowOf(modiDateFlag);
    if (!w)
        return;
    db::Dataset& h = F_DataModule->Q_Shdj;
    oldNumber = h.fieldByName(QStringLiteral("gl_djh")).asString();
    gldjh->setText(oldNumber);
    dateCg->blockSignals(true);
    dateCg->setDate(QDate::fromString(h.fieldByName(w->def().headDate).asString().left(10), QStringLiteral("yyyy-MM-dd")));
    dateCg->blockSignals(false);
    oldDate = dateCg->date().toString(QStringLiteral("yyyy-MM-dd"));
}

void TF_ModiDate::dateCgChange()
{
    askFutureDateOnce(dateCg, pickerState, oldDate);
}

void TF_ModiDate::dateCgExit()
{
    pickerState = QStringLiteral("0");
    TF_DocFrame* w = windowOf(modiDateFlag);
    const QString d = dateCg->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (!w || d == oldDate) {
        gldjh->setText(oldNumber);
        return;
    }
    gldjh->setText(docs::freshNumber(w->def(), d));
}

bool TF_ModiDate::btnOKClick()
{
    TF_DocFrame* w = windowOf(modiDateFlag);
    if (!w) {
        close();
        return false;
    }
    dateCgExit();
    db::Dataset& h = F_DataModule->Q_Shdj;
    docs::HeadChange change;
    change.date = dateCg->date().toString(QStringLiteral("yyyy-MM-dd"));
    change.number = gldjh->text();
    // only the date changes: warehouse and handler stay the head's
    change.warehouse = h.fieldByName(w->def().headWarehouse).asString();
    change.handler = h.fieldByName(QStringLiteral("u_sn")).asString();
    change.entryNumber = w->jsn->text();
    change.entryDate = w->docDate();
    const docs::ChangeOutcome o =
        w->changePendingHead(h.fieldByName(QStringLiteral("id")).asInteger(), oldNumber, change);
    if (o.declined || !o.ok()) {
        if (o.declined || o.stale)
            close();
        return false;
    }
    gldjh->setText(o.number);
    accept();
    return true;
}

void TF_ModiDate::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        btnOKClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
