/*
 * Runs the dialog that creates new goods, one after another if wanted. FormActivate empties the
 * fields through setValue, fills the warehouse box, applies parameters and rights, and for a paste
 * finally lets pasteFill copy an existing goods over the blank fields. saveValue checks the input,
 * gathers it into a goodsstore::NewGoods and stores it, then either hands the new code back in
 * selectFlag or clears the dialog for the next goods. goodsAddFrom tells where the dialog was
 * opened from and passFlag carries the id to paste; FormClose empties passFlag again.
 */
#include "masterdata/spxxgl_add.h"

#include "core/codes.h"
#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/lookups.h"
#include "core/oplog.h"
#include "core/rights.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "coreui/formats.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodsstore.h"
#include "masterdata/spxxgl_pic.h"
#include "platform/os/programfolder.h"
#include "platform/ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

TF_Spxxgl_Add::TF_Spxxgl_Add(QWidget* parent) : GoodsFormBase(parent)
{
    setWindowTitle(QStringLiteral("增加商品"));
    chkAlert->setChecked(false);
}

// kitKey puts "-1" in front of this name, so the kit of a goods not yet stored is kept per
// operator: for the name abc the key is -1abc.
QString TF_Spxxgl_Add::curOperator() { return curAdminName; }

void TF_Spxxgl_Add::FormActivate()
{
    const QString incoming = passFlag;
    // An add started from "cgjh" takes no opening stock: the field is hidden here and saveValue
    // stores 0 for it.
    const bool hideKc = goodsAddFrom == "cgjh";
    g_kc->setVisible(!hideKc);
    lKc->setVisible(!hideKc);
    if (!prepareNewGoods())
        return;
    // Has to run before the warehouse choice and pasteFill below, because it resets the same
    // fields.
    setValue();
    fillKeyedStdCombo(comCk, "jxc_ckxx", "ck_name", "ck_sn", "id");
    if (comCk->count() == 0) {
        showMessage(QStringLiteral("请添加仓库信息！"));
        return;
    }
    // findText gives -1 when the default warehouse is not in the list; qMax turns that into 0, the
    // first entry.
    comCk->setCurrentIndex(qMax(0, comCk->findText(getDefaultWarehouseName())));
    setVisibleRule();
    for (CurrencyEdit* e : {g_jj, g_sj, g_pjjj, tcbze, g_sj1, g_sj2, g_sj3, g_sj4, g_sj5})
        setMoneyEdit(e);
    setQtyEdit(g_kc);
    const bool levels = isTrue(sysParams.cs_cs013);
    for (QWidget* w : {static_cast<QWidget*>(g_sj1), static_cast<QWidget*>(g_sj2), static_cast<QWidget*>(g_sj3),
                       static_cast<QWidget*>(g_sj4), static_cast<QWidget*>(g_sj5)})
        w->setVisible(levels);
    for (QLabel* l : levelLabels)
        l->setVisible(levels);
    const bool tc = hasRight("qtcz", 18);
    comTcbl->setEnabled(tc);
    // setValue has just put comTcbl on index 0, so the amount starts out locked even for an
    // operator with the right.
    tTcbl->setEnabled(tc && comTcbl->currentIndex() > 0);
    bool ok = false;
    incoming.toLongLong(&ok);
    // passFlag counts as an id only when the goods list opened the dialog and the text is a whole
    // number; otherwise the fields stay blank.
    if (!incoming.isEmpty() && goodsAddFrom == "spxxgl" && ok)
        pasteFill(incoming);
}

void TF_Spxxgl_Add::FormClose()
{
    F_DataModule->Q_GoodsClass.close();
    F_DataModule->Q_Goods1.close();
    F_DataModule->Q_Plxx.close();
    curGoodsSn.clear();
    passFlag.clear();
}

void TF_Spxxgl_Add::pasteFill(const QString& id)
{
    // The join drops a goods whose gc_sn has no class row; the result is then empty and the dialog
    // keeps its blank fields.
    const db::Result r = accountDb().query(
        "select a.*,b.gc_name from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn and a.id=:i",
        db::Params{{{"i", id.toLongLong()}}, {}});
    if (r.rows.isEmpty())
        return;
    auto f = [&](const QString& name) {
        for (int i = 0; i < r.columns.size(); ++i)
            if (r.columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return db::valueText(r.rows[0][i], r.columns[i].declType);
        return QString();
    };
    chosenGcCid = f("gc_cid");
    chosenGcSn = f("gc_sn");
    // The copy gets a new code for its class, not the code of its source. Barcode, level prices
    // and stock are not copied and stay as setValue left them.
    g_sn->setText(getNewGoodsCode(chosenGcCid));
    gc_name->setText(f("gc_name"));
    g_name->setText(f("g_name"));
    gg_name->setText(f("gg_name"));
    // A text missing from the list gives index -1, which leaves the box without a choice.
    ComDw->setCurrentIndex(ComDw->findText(f("dw_name")));
    comColor->setCurrentIndex(comColor->findText(f("color_name")));
    comHjxx->setCurrentIndex(comHjxx->findText(f("hj_name")));
    g_zdkc->setValue(f("g_zdkc").toDouble());
    g_jj->setValue(f("g_jj").toDouble());
    g_sj->setValue(f("g_sj").toDouble());
    g_sccs->setText(f("g_sccs"));
    g_bz->setText(f("g_bz"));
    F_DataModule->Q_GoodsClass.locate("gc_sn", chosenGcSn);
}

void TF_Spxxgl_Add::setValue()
{
    kitMode = "0";
    for (QLineEdit* e : {g_sn, tewm, g_name, gg_name, g_sccs, g_bz, tspbh, g_sptm, tpic})
        e->clear();
    comColor->setCurrentText(QString());
    comHjxx->setCurrentText(QString());
    {
        // Zeroing these three must not set off their change handlers, so their signals are blocked
        // until the block ends.
        const QSignalBlocker b1(g_kc), b2(g_pjjj), b3(tcbze);
        for (CurrencyEdit* e : {g_zdkc, g_jj, g_sj, g_sj1, g_sj2, g_sj3, g_sj4, g_sj5, g_kc, g_pjjj, tcbze, tTcbl})
            e->setValue(0);
    }
    if (comCk->count())
        comCk->setCurrentIndex(0);
    comTcbl->setCurrentIndex(0);
    tTcbl->setEnabled(false);
    lTcbl->hide();
    lTctxt->setText(QStringLiteral("提成金额："));
    chkTssp->setChecked(false);
    chkGdcbj->setChecked(false);
    kitGroup->hide();
    pendingPic.clear();
    Image_Pic->clear();
    setVisibleRule();
    clearOwnKit();
}

void TF_Spxxgl_Add::saveValue()
{
    if (!checkCommonInput(true))
        return;
    const QString c = g_sn->text().trimmed();
    const QString b = g_sptm->text().trimmed();
    const QString m = g_name->text().trimmed();
    // A used code is refused outright, while a used barcode or name is a question the operator may
    // answer with yes. The name is looked up only with chkAlert ticked, which the constructor
    // leaves off.
    if (goodsstore::codeExists(c)) {
        showMessage(QStringLiteral("商品编号已经存在，请重新输入！"));
        return;
    }
    if (!b.isEmpty() && goodsstore::barcodeExists(b) && !askYesNo(QStringLiteral("商品条码已经存在，确认输入吗？")))
        return;
    if (chkAlert->isChecked() && goodsstore::nameExists(m) && !askYesNo(QStringLiteral("商品名称已经存在，确认输入吗？")))
        return;
    // A purchase price left at 0 takes the average cost, so 0 and 12.5 become 12.5 and 12.5. The
    // reverse is handled at g.pjjj below, where an average cost of 0 takes the purchase price.
    if (g_jj->value() == 0 && g_pjjj->value() != 0)
        g_jj->setValue(g_pjjj->value());

    goodsstore::NewGoods g;
    g.sn = c;
    g.name = m;
    g.jm = makeShortCode(m).left(32);
    g.dwName = g.dwName2 = ComDw->currentText();
    g.jj = g_jj->value();
    g.sj = g_sj->value();
    g.zdkc = g_zdkc->value();
    g.sccs = g_sccs->text().trimmed();
    g.bz = g_bz->text().trimmed();
    g.kc = goodsAddFrom == "cgjh" ? 0 : g_kc->value();
    g.sptm = b;
    g.pjjj = g_pjjj->value() != 0 ? roundTo(g_pjjj->value(), amountDecimals) : g_jj->value();
    g.ghsSn = getDefaultSupplierSn();
    g.gcCid = chosenGcCid.toLongLong();
    g.gcSn = chosenGcSn;
    g.ggName = gg_name->text().trimmed();
    g.colorName = comColor->currentText();
    g.hyj = tcbze->value();
    g.hjName = comHjxx->currentText();
    g.tssp = chkTssp->isChecked();
    g.iszp = chkZp->isChecked();
    g.gdcbj = chkGdcbj->isChecked();
    g.sj1 = g_sj1->value();
    g.sj2 = g_sj2->value();
    g.sj3 = g_sj3->value();
    g.sj4 = g_sj4->value();
    g.sj5 = g_sj5->value();
    g.tclb = qMax(0, comTcbl->currentIndex());
    g.tc = tTcbl->value();
    const QString ck = comCk->currentIndex() >= 0 ? getComboKey(comCk, comCk->currentIndex()) : QString();
    if (!storeNewGoods(g, ck, comCk->currentText()))
        return;
    // The picture follows the stored goods, so a failed save leaves no file.
    if (!tpic->text().isEmpty())
        TF_Spxxgl_Pic::savePic(tpic->text(), c + ".jpg");
    // The pending picture is a temporary file in the picture folder: it is handed to savePic under
    // the goods code and then removed.
    if (!pendingPic.isEmpty()) {
        const QString cam = ProgramFolder::file("picture/" + pendingPic);
        TF_Spxxgl_Pic::savePic(cam, c + ".jpg");
        QFile::remove(cam);
    }
    F_DataModule->Q_Goods.close();
    // The new code goes back to the opener in selectFlag, so it is set before accept. Q_Goods
    // stays closed on this path; the other path reopens it.
    if (selectFlag == "cgjh") {
        selectFlag = c;
        accept();
        return;
    }
    setValue();
    DBTreeView->syncDataset();
    setGoodsSN();
    if (!F_DataModule->Q_Goods.sql().isEmpty())
        F_DataModule->Q_Goods.open();
    // the next goods starts at its name
    g_name->setFocus(Qt::OtherFocusReason);
}
