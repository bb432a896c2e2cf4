/*
 * Cuts the shared goods form down to a short entry dialog and stores one new goods record from it.
 * FormActivate has to run before input: it forgets the last saved code, stops if prepareNewGoods
 * refuses, and empties the fields. saveValue then checks the input, fills a goodsstore::NewGoods
 * and passes it to storeNewGoods. The new code leaves through m_saved, which is set after a
 * successful store and copied to the global curGoodsSn by FormClose, so a cancelled dialog hands
 * back an empty code.
 */
#include "masterdata/cgjh_goods_add.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "coreui/formats.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodsstore.h"
#include "masterdata/spxxgl_pic.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TF_Cgjh_Goods_Add::TF_Cgjh_Goods_Add(QWidget* parent) : GoodsFormBase(parent)
{
    setWindowTitle(QStringLiteral("增加商品"));
    m_quickLists = true;
    g_sn->setMaxLength(20);
    for (QLineEdit* e : {g_name, gg_name, g_sccs, g_bz})
        e->setMaxLength(32);
    // With typing switched off, the text can only come from the list, which the comparisons with
    // the "增加新..." captions here and in saveValue rely on.
    comColor->setEditable(false);
    comHjxx->setEditable(false);
    // These widgets belong to the base form. They are hidden rather than deleted, so base code
    // that uses the pointers still finds live objects.
    QList<QWidget*> hidden = {g_sptm, lSptm, comTcbl, tTcbl, lTcbl, lTctxt, chkGdcbj, chkAlert, comCk, lCk,
                              tewm,   lEwm,   tpic,    Image_Pic, btnColor, btnGgxh, btn_Export, btnDeleAll};
    for (CurrencyEdit* e : {g_sj1, g_sj2, g_sj3, g_sj4, g_sj5})
        hidden.append(e);
    for (QLabel* l : levelLabels)
        hidden.append(l);
    for (QWidget* w : hidden)
        w->hide();
    // A push button with a menu opens the menu when pressed, so it is removed to let the click
    // reach btnUploadQuickClick.
    btnUpload->setMenu(nullptr);
    btnUpload->setText(QStringLiteral("点击查看或上传照片"));
    cxGridGoods->setColumnVisible("color_name", true);
    connect(btnUpload, &QPushButton::clicked, this, &TF_Cgjh_Goods_Add::btnUploadQuickClick);
    // activated fires on a user's choice and not when code changes the index, so filling or
    // resetting the lists opens no window.
    connect(comColor, &QComboBox::activated, this, &TF_Cgjh_Goods_Add::comColorChange);
    connect(comHjxx, &QComboBox::activated, this, &TF_Cgjh_Goods_Add::comHjxxChange);
}

void TF_Cgjh_Goods_Add::comColorChange()
{
    // The caption is tested along with the index, so a real colour standing first in the list does
    // not open the colour window.
    if (comColor->currentIndex() == 0 && comColor->currentText() == QStringLiteral("增加新颜色..."))
        btnColorClick();
}

void TF_Cgjh_Goods_Add::comHjxxChange()
{
    if (comHjxx->currentIndex() == 0 && comHjxx->currentText() == QStringLiteral("增加新货架..."))
        btnGgxhClick();
}

QString TF_Cgjh_Goods_Add::pickerSql() const
{
    return QStringLiteral("select * from jxc_goods where g_sn<>'00000000' and g_jy=0 order by g_sn");
}

void TF_Cgjh_Goods_Add::FormActivate()
{
    // Cleared before the early return, so a refused opening cannot hand back the code of an
    // earlier one.
    m_saved.clear();
    if (!prepareNewGoods())
        return;
    setValue();
    setVisibleRule();
    for (CurrencyEdit* e : {g_jj, g_sj, g_pjjj, tcbze})
        setMoneyEdit(e);
    setQtyEdit(g_kc);
}

void TF_Cgjh_Goods_Add::FormClose()
{
    F_DataModule->Q_GoodsClass.close();
    F_DataModule->Q_Goods1.close();
    F_DataModule->Q_Plxx.close();
    // The new goods goes back to the picker that opened the dialog.
    curGoodsSn = m_saved;
    passFlag.clear();
}

void TF_Cgjh_Goods_Add::setValue()
{
    kitMode = "0";
    for (QLineEdit* e : {g_sn, g_name, gg_name, g_sccs, g_bz, tspbh})
        e->clear();
    {
        // Zeroing these three fields must not start the handlers attached to them. The other
        // fields in the loop still signal, and the inner block ends the blocking.
        const QSignalBlocker b1(g_kc), b2(g_pjjj), b3(tcbze);
        for (CurrencyEdit* e : {g_zdkc, g_jj, g_sj, g_kc, g_pjjj, tcbze})
            e->setValue(0);
    }
    chkTssp->setChecked(false);
    kitGroup->hide();
    setVisibleRule();
    clearOwnKit();
}

void TF_Cgjh_Goods_Add::btnUploadQuickClick()
{
    const QString code = g_sn->text().trimmed();
    if (code.isEmpty()) {
        showMessage(QStringLiteral("请输入商品编号！"));
        return;
    }
    // The picture window gets the code through this global, so it is set before the window opens
    // and emptied after showModal returns.
    prinSeleOk = code;
    auto* w = Forms::get<TF_Spxxgl_Pic>();
    Forms::showModal(w);
    prinSeleOk.clear();
}

void TF_Cgjh_Goods_Add::saveValue()
{
    if (!checkCommonInput(false))
        return;
    const QString c = g_sn->text().trimmed();
    const QString name = g_name->text().trimmed();
    if (goodsstore::codeExists(c)) {
        showMessage(QStringLiteral("商品编号已经存在，请重新输入！"));
        return;
    }
    const QString ck = getDefaultWarehouseSn();
    const QString ckName = getDefaultWarehouseName();
    goodsstore::NewGoods g;
    g.withZhxs = false;
    g.sn = c;
    g.name = name;
    g.jm = makeShortCode(name).left(32);
    g.jj = g_jj->value();
    g.sj = g_sj->value();
    g.zdkc = g_zdkc->value();
    g.sccs = g_sccs->text().trimmed();
    g.bz = g_bz->text().trimmed();
    // Without a warehouse the opening stock could not be held anywhere.
    g.kc = ck.isEmpty() ? 0 : g_kc->value();
    // Zero counts as not entered: with g_pjjj 0 and g_jj 8.5 the record gets 8.5, unrounded here.
    // A nonzero entry is rounded to amountDecimals places.
    g.pjjj = g_pjjj->value() != 0 ? roundTo(g_pjjj->value(), amountDecimals) : g_jj->value();
    g.hyj = tcbze->value();
    g.ghsSn = getDefaultSupplierSn();
    g.gcCid = chosenGcCid.toLongLong();
    g.gcSn = chosenGcSn;
    g.dwName = ComDw->currentText() == QStringLiteral("增加新单位...") ? QString() : ComDw->currentText();
    g.ggName = gg_name->text().trimmed();
    // The first item is a command, not a value, so a list left standing on it is stored as an
    // empty name.
    auto listText = [](QComboBox* cb, const QString& caption) {
        return cb->currentText() == caption ? QString() : cb->currentText();
    };
    g.colorName = listText(comColor, QStringLiteral("增加新颜色..."));
    g.hjName = listText(comHjxx, QStringLiteral("增加新货架..."));
    g.tssp = chkTssp->isChecked();
    g.iszp = chkZp->isChecked();
    if (!storeNewGoods(g, ck, ckName))
        return;
    // FormClose overwrites curGoodsSn with m_saved, so setting curGoodsSn alone would be lost
    // there. A failed store returns earlier and leaves the dialog open.
    m_saved = c;
    selectFlag = c;
    curGoodsSn = c;
    accept();
}
