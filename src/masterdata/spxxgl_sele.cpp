/*
 * Edits one component row of a kit in jxc_plxx, either adding it or changing its quantity.
 * FormActivate fills the labels from jxc_goods for curGoodsSn and presets the quantity, and
 * btnOKClick takes the goods code back from the gsn label, so activation has to come before
 * confirming. The mode in editMode, the kit key in passFlag and the list Q_Plxx come from outside
 * the dialog; in "modi" mode the current row of Q_Plxx is the one read and updated.
 */
#include "masterdata/spxxgl_sele.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "coreui/formats.h"
#include "masterdata/goodsstore.h"
#include "platform/ui/ui.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_Spxxgl_Sele::TF_Spxxgl_Sele(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("修改配料"));
    auto* f = new QFormLayout;
    auto add = [&](const QString& cap) {
        auto* l = new QLabel;
        f->addRow(cap, l);
        return l;
    };
    gsn = add(QStringLiteral("商品编号："));
    gname = add(QStringLiteral("商品名称："));
    ggname = add(QStringLiteral("规格型号："));
    dwname = add(QStringLiteral("单        位："));
    gsccs = add(QStringLiteral("生产厂商："));
    colorname = add(QStringLiteral("颜        色："));
    gkc = add(QStringLiteral("当前库存："));
    gbz = add(QStringLiteral("备        注："));
    tsl = new CurrencyEdit;
    f->addRow(QStringLiteral("配料数量："), tsl);
    f->addRow(new QLabel(QStringLiteral("注：配料选择后，生产或销售产品时配料数量将从库存中减去")));
    btnOK = new QPushButton(QStringLiteral("确定(F5)"));
    btnCancel = new QPushButton(QStringLiteral("退出(Esc)"));
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnOK);
    b->addWidget(btnCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(f);
    v->addLayout(b);
    connect(btnOK, &QPushButton::clicked, this, &TF_Spxxgl_Sele::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TF_Spxxgl_Sele::btnCancelClick);
}

void TF_Spxxgl_Sele::FormActivate()
{
    const db::Result r = accountDb().query(
        "select g_sn,g_name,gg_name,dw_name,g_sccs,color_name,g_kc,g_bz from jxc_goods where g_sn=:g",
        db::Params{{{"g", curGoodsSn}}, {}});
    // Paired with the select list by index, so the two must keep the same order: index 6 is g_kc
    // and goes to gkc. An unknown code blanks the eight labels.
    QLabel* labels[] = {gsn, gname, ggname, dwname, gsccs, colorname, gkc, gbz};
    for (int i = 0; i < 8; ++i)
        labels[i]->setText(r.rows.isEmpty() ? QString() : db::valueText(r.rows[0][i]));
    // Writes the stock a second time, now formatted by qtyText instead of the plain value text
    // from the loop.
    if (!r.rows.isEmpty())
        gkc->setText(qtyText(r.rows[0][6].toDouble()));
    setWindowTitle(QStringLiteral("修改配料"));
    setQtyEdit(tsl);
    if (editMode == "add") {
        setWindowTitle(QStringLiteral("添加配料"));
        tsl->setValue(1);
    } else if (editMode == "modi" && F_DataModule->Q_Plxx.active() && !F_DataModule->Q_Plxx.isEmpty())
        tsl->setValue(F_DataModule->Q_Plxx.fieldByName("pl_sl").asFloat());
}

void TF_Spxxgl_Sele::btnOKClick()
{
    const double q = tsl->value();
    if (q <= 0) {
        showMessage(QStringLiteral("配料数量必须大于0，重新输入！"));
        return;
    }
    const QString code = gsn->text();
    if (editMode == "add") {
        // passFlag is the kit itself, which cannot be its own component.
        if (code == passFlag) {
            showMessage(QStringLiteral("该配料信息不能加入！"));
            return;
        }
        // With perOperator set, another operator's row for the same kit key does not count as a
        // duplicate, so two operators can each hold component A under one key.
        const QString own = perOperator ? QStringLiteral(" and a_name=:o") : QString();
        if (goodsstore::scalar("select pl_gsn from jxc_plxx where pl_gsn=:c and g_sn=:k" + own,
                               {{"c", code}, {"k", passFlag}, {"o", curAdminName}})
                .isValid()) {
            showMessage(QStringLiteral("配料信息已存在，不能加入！"));
            return;
        }
        accountDb().exec("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values (:k,:c,:q,:o)",
                         db::Params{{{"k", passFlag}, {"c", code}, {"q", q}, {"o", curAdminName}}, {}});
    } else if (editMode == "modi") {
        db::Dataset& p = F_DataModule->Q_Plxx;
        if (p.active() && !p.isEmpty())
            accountDb().exec("update jxc_plxx set pl_sl=:q where id=:i",
                             db::Params{{{"q", q}, {"i", p.fieldByName("id").asInteger()}}, {}});
    }
    // The requery brings the new row or quantity into the list, if that is open.
    if (F_DataModule->Q_Plxx.active())
        F_DataModule->Q_Plxx.requery();
    accept();
}

void TF_Spxxgl_Sele::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5)
        btnOKClick();
    else if (e->key() == Qt::Key_Escape)
        reject();
    else
        QDialog::keyPressEvent(e);
}
