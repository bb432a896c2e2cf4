/*
 * Moves a pending stock document to another date and so to another number. Activation remembers
 * the old number and date from the head selected in Q_Shdj; each accepted date then shows the
 * number it gives, and confirming passes the change to headdate::apply. modiDateFlag has to be set
 * before activation, because it selects the window whose kind supplies the rules.
 */
#include "stock/modidate.h"

#include "core/datamodule.h"
#include "core/docservice.h"
#include "core/loginstate.h"
#include "coreui/inputrules.h"
#include "coreui/modidateparty.h"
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
    headdate::addNumberAndDate(g, gldjh, dateCg);
    v->addLayout(g);
    headdate::addSaveExit(this, v, btnOK, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"), btnCancel,
                          QStringLiteral("btnCancel"), [this] { btnOKClick(); });
    connect(dateCg, &QDateEdit::dateChanged, this, [this] { dateCgChange(); });
    connect(dateCg, &QDateEdit::editingFinished, this, [this] { dateCgExit(); });
}

TF_DocFrame* TF_ModiDate::windowOf(const QString& entryKey)
{
    // Maps entry keys to class names. An unknown key or an unregistered class gives nullptr, as
    // does a window that is not a TF_DocFrame, so callers have to check the result.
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
    oldDate = headdate::load(dateCg, *w);
    // the kept dialog opens on the date every time, not only the first
    dateCg->setFocus(Qt::OtherFocusReason);
}

void TF_ModiDate::dateCgChange()
{
    // the date now shown draws its own number
    if (askFutureDateOnce(dateCg, pickerState, oldDate))
        dateCgExit();
}

void TF_ModiDate::dateCgExit()
{
    // The question about a future date is armed again once a date has been settled.
    pickerState = QStringLiteral("0");
    gldjh->setText(headdate::numberFor(windowOf(modiDateFlag), dateCg, oldDate, oldNumber));
}

bool TF_ModiDate::btnOKClick()
{
    TF_DocFrame* w = windowOf(modiDateFlag);
    if (!w) {
        close();
        return false;
    }
    // F5 can save while the date edit still has the focus, before editingFinished has fired, so
    // the number is worked out again from the date shown.
    dateCgExit();
    db::Dataset& h = F_DataModule->Q_Shdj;
    docs::HeadChange change;
    change.date = dateCg->date().toString(QStringLiteral("yyyy-MM-dd"));
    // Taken from the label, which the call above has just refreshed.
    change.number = gldjh->text();
    // only the date changes: warehouse and handler stay the head's
    change.warehouse = h.fieldByName(w->def().headWarehouse).asString();
    change.handler = h.fieldByName(QStringLiteral("u_sn")).asString();
    change.dateOnly = true;
    // The number and date on the entry page go along with the change, next to those of the pending
    // document.
    change.entryNumber = w->entry->jsn->text();
    change.entryDate = w->docDate();
    // On failure the dialog stays open. oldNumber dates from activation while warehouse and
    // handler are read from Q_Shdj now, so that dataset must still stand on the same head.
    if (!headdate::apply(this, *w, oldNumber, change, gldjh))
        return false;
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
