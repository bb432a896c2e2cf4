/*
 * Loads the current row of Q_Goods into the inherited goods form and writes the edits back to
 * jxc_goods. FormActivate must run before saveValue, because it records goodsId, which the update
 * addresses, and loadedCode, the code under which the goods is stored until the save. saveValue
 * makes its checks first, then does the table writes in one transaction, then touches the picture
 * files and reopens Q_Goods. The code also travels in the shared passFlag, which FormClose clears.
 */
#include "masterdata/spxxgl_modi.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/masterledger.h"
#include "core/oplog.h"
#include "core/rights.h"
#include "core/rounding.h"
#include "core/textutil.h"
#include "coreui/formats.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodsstore.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_pic.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

// The hidden stock, average and cost total editors are still filled by FormActivate, but the save
// does not read them.
TF_Spxxgl_Modi::TF_Spxxgl_Modi(QWidget* parent) : GoodsFormBase(parent)
{
    setWindowTitle(QStringLiteral("修改商品"));
    m_codeFromClass = false;   // the goods keeps its number
    for (QWidget* w : {static_cast<QWidget*>(g_kc), static_cast<QWidget*>(g_pjjj), static_cast<QWidget*>(tcbze),
                       static_cast<QWidget*>(lKc), static_cast<QWidget*>(lPjjj), static_cast<QWidget*>(lCbze),
                       static_cast<QWidget*>(comCk), static_cast<QWidget*>(lCk), static_cast<QWidget*>(tewm),
                       static_cast<QWidget*>(lEwm)})
        w->hide();
    // When this is ticked, saveValue also writes the dialog's g_tclb and g_tc to the other goods
    // of the chosen class.
    chkTclb->show();
}

// The join runs over pl_gsn, so name, unit and specification are those of the component and not of
// the kit. It is an inner join: a kit line whose component has no row in jxc_goods does not
// appear.
QString TF_Spxxgl_Modi::kitSql() const
{
    return QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name from jxc_plxx a,jxc_goods b where "
                          "a.pl_gsn=b.g_sn and a.g_sn=:k order by a.id");
}

void TF_Spxxgl_Modi::FormActivate()
{
    kitMode = "0";
    openFrom = "spxxgl_modi";
    passFlag.clear();
    classPanel->hide();
    pickerPanel->hide();
    chkTssp->setChecked(false);
    fillLists(false);
    openQuery(F_DataModule->Q_GoodsClass, "select * from jxc_goodsclass order by id");
    DBTreeView->rebuild();
    DBTreeView->selectIndex(1);
    chkTclb->setChecked(false);
    db::Dataset& q = F_DataModule->Q_Goods;
    if (!q.active() || q.isEmpty())
        return;
    auto s = [&](const char* f) { return q.fieldByName(f).asString(); };
    auto d = [&](const char* f) { return q.fieldByName(f).asFloat(); };
    goodsId = q.fieldByName("id").asInteger();
    chosenGcCid = s("gc_cid");
    chosenGcSn = s("gc_sn");
    {
        // Loading the name is not an edit by the user, so the editor's signals are held back until
        // the end of this block.
        const QSignalBlocker b(g_name);
        g_sn->setText(s("g_sn"));
        gc_name->setText(s("gc_name"));
        g_name->setText(s("g_name"));
    }
    gg_name->setText(s("gg_name"));
    g_sptm->setText(s("g_sptm"));
    ComDw->setCurrentIndex(ComDw->findText(s("dw_name")));
    g_zdkc->setValue(d("g_zdkc"));
    g_jj->setValue(d("g_jj"));
    g_sj->setValue(d("g_sj"));
    g_sj1->setValue(d("g_sj1"));
    g_sj2->setValue(d("g_sj2"));
    g_sj3->setValue(d("g_sj3"));
    g_sj4->setValue(d("g_sj4"));
    g_sj5->setValue(d("g_sj5"));
    g_sccs->setText(s("g_sccs"));
    g_bz->setText(s("g_bz"));
    {
        // Shown for reference only: the save never writes them back.
        const QSignalBlocker b1(g_kc), b2(g_pjjj), b3(tcbze);
        g_kc->setValue(d("g_kc"));
        g_pjjj->setValue(d("g_pjjj"));
        tcbze->setValue(d("g_hyj"));
    }
    comColor->setCurrentText(s("color_name"));
    comHjxx->setCurrentText(s("hj_name"));
    chkTssp->setChecked(q.fieldByName("g_tssp").asBoolean());
    chkZp->setChecked(q.fieldByName("g_iszp").asBoolean());
    chkGdcbj->setChecked(q.fieldByName("g_gdcbj").asBoolean());
    // A stored value outside 0 to 3 is pulled to the nearest end: 7 selects index 3, -1 selects
    // index 0.
    comTcbl->setCurrentIndex(qBound<int>(0, int(q.fieldByName("g_tclb").asInteger()), 3));
    // Setting an index that is already current emits no change signal, so the handler is called by
    // hand. The amount is loaded after it, and only for an index above 0, because index 0 is saved
    // with an amount of 0.
    comTcblChange();
    if (comTcbl->currentIndex() > 0)
        tTcbl->setValue(d("g_tc"));
    // A text in tpic tells saveValue that a new picture was picked. The stored picture is
    // therefore shown without setting tpic, and a plain save does not write it again.
    tpic->clear();
    Image_Pic->clear();
    const QString pic = goodsstore::picturePath(s("g_sn"));
    if (QFile::exists(pic))
        Image_Pic->setPixmap(QPixmap(pic));
    // Keeps the stored code while g_sn may be edited. kitKey answers it, so it has to be set
    // before the kit lines are reopened.
    loadedCode = s("g_sn");
    passFlag = loadedCode;
    reopenKit();
    kitGroup->setVisible(chkTssp->isChecked());
    setVisibleRule();
    for (CurrencyEdit* e : {g_jj, g_sj, g_pjjj, tcbze, g_sj1, g_sj2, g_sj3, g_sj4, g_sj5})
        setMoneyEdit(e);
    setQtyEdit(g_kc);
    // Hidden price levels still hold the loaded values, so a save writes them back unchanged.
    const bool levels = isTrue(sysParams.cs_cs013);
    for (CurrencyEdit* e : {g_sj1, g_sj2, g_sj3, g_sj4, g_sj5})
        e->setVisible(levels);
    for (QLabel* l : levelLabels)
        l->setVisible(levels);
    // Without this right the three controls are disabled but keep what was loaded. The amount
    // additionally needs an index above 0.
    const bool tc = hasRight("qtcz", 18);
    comTcbl->setEnabled(tc);
    tTcbl->setEnabled(tc && comTcbl->currentIndex() > 0);
    chkTclb->setEnabled(tc);
}

// Clears the shared codes as well as closing the queries, since passFlag is also what
// TF_Spxxgl_PlImport takes as the kit to import into.
void TF_Spxxgl_Modi::FormClose()
{
    F_DataModule->Q_GoodsClass.close();
    F_DataModule->Q_Goods1.close();
    F_DataModule->Q_Plxx.close();
    if (Forms::exists<TF_Spxxgl>())
        Forms::get<TF_Spxxgl>()->DBTreeView->selectIndex(1);
    curGoodsSn.clear();
    passFlag.clear();
}

QString TF_Spxxgl_Modi::photoKey() const { return g_sn->text().trimmed(); }

// The file is deleted at once, not at the save, so leaving the dialog without saving does not
// bring it back. Clearing tpic also keeps a later save from storing a picture picked before.
void TF_Spxxgl_Modi::btnRQcClick()
{
    const QString path = goodsstore::picturePath(g_sn->text().trimmed());
    if (QFile::exists(path) && askYesNo(QStringLiteral("您确定要删除当前会员的照片吗？"))) {
        Image_Pic->clear();
        tpic->clear();
        QFile::remove(path);
    }
}

// Each refusal or declined question returns before the transaction starts, with nothing written
// and the dialog still open.
void TF_Spxxgl_Modi::saveValue()
{
    const QString c = g_sn->text().trimmed();
    if (c.isEmpty()) {
        showMessage(QStringLiteral("商品编号必须填写！"));
        return;
    }
    if (!checkCommonInput(true))
        return;
    const QString m = g_name->text().trimmed();
    const QString b = g_sptm->text().trimmed();
    const QString k = loadedCode;
    // goodsId goes along so that the goods does not count as its own duplicate. A code in use
    // stops the save, while a barcode or name in use only asks; an empty barcode is not looked up,
    // and the name only when chkAlert is ticked.
    if (goodsstore::codeExists(c, goodsId)) {
        showMessage(QStringLiteral("商品编号已存在！"));
        return;
    }
    if (!b.isEmpty() && goodsstore::barcodeExists(b, goodsId) &&
        !askYesNo(QStringLiteral("商品条码已经存在，确认输入吗？")))
        return;
    if (chkAlert->isChecked() && goodsstore::nameExists(m, goodsId) &&
        !askYesNo(QStringLiteral("商品名称已经存在，确认修改吗？")))
        return;
    // Old texts as stored now, not as the list read them.
    const db::Result old = accountDb().query("select g_name,dw_name,gg_name,color_name from jxc_goods where id=:i",
                                             db::Params{{{"i", goodsId}}, {}});
    // No row means the goods is no longer stored under this id, for example because it was deleted
    // while the dialog was open.
    if (old.rows.isEmpty())
        return;
    // The order name, unit, specification, colour follows the select list and must match the new
    // texts given to renameGoodsInLedger below.
    const GoodsTexts oldTexts{old.rows[0][0].toString(), old.rows[0][1].toString(), old.rows[0][2].toString(),
                              old.rows[0][3].toString()};
    // A combo box without a selection has index -1, which is stored as 0.
    const int tclb = qMax(0, comTcbl->currentIndex());
    goodsstore::NewGoods figures;   // what the dialog writes of them
    figures.jj = g_jj->value();
    figures.sj = g_sj->value();
    figures.sj1 = g_sj1->value();
    figures.sj2 = g_sj2->value();
    figures.sj3 = g_sj3->value();
    figures.sj4 = g_sj4->value();
    figures.sj5 = g_sj5->value();
    figures.zdkc = g_zdkc->value();
    // Index 0 carries no amount: with 5 left in the editor, 0.0 is checked here and written below.
    figures.tc = tclb == 0 ? 0.0 : tTcbl->value();
    if (const QString why = goodsstore::figuresRefusal(figures); !why.isEmpty()) {
        showMessage(why);
        return;
    }
    {
        // The goods row, its kit lines and the tables holding its code change in one transaction,
        // so that none keeps the old code while another has the new one.
        db::Transaction t(accountDb());
        // Stock, average cost and cost total belong to the postings: another
        // workstation may have posted since the dialog opened. When the
        // goods carries no average yet it takes the purchase price.
        accountDb().exec(
            "update jxc_goods set gc_cid=:cid,gc_sn=:gcsn,g_name=:name,g_jm=:jm,g_sptm=:sptm,gg_name=:ggname,"
            "dw_name=:dwname,color_name=:colorname,g_zdkc=:zdkc,g_jj=:jj,g_scjj=:scjj,g_sj=:sj,g_sccs=:sccs,"
            "g_bz=:bz,g_sj1=:sj1,g_sj2=:sj2,g_sj3=:sj3,g_sj4=:sj4,g_sj5=:sj5,hj_name=:hjname,g_tssp=:tssp,"
            "g_sn=:sn,g_iszp=:iszp,g_tclb=:tclb,g_tc=:tc,g_gdcbj=:gdcbj where id=:id",
            db::Params{{{"cid", chosenGcCid.toLongLong()},
                        {"gcsn", chosenGcSn},
                        {"name", m},
                        {"jm", makeShortCode(m).left(32)},
                        {"sptm", b},
                        {"ggname", gg_name->text().trimmed()},
                        {"dwname", ComDw->currentText()},
                        {"colorname", comColor->currentText()},
                        {"zdkc", g_zdkc->value()},
                        {"jj", g_jj->value()},
                        {"scjj", g_jj->value()},
                        {"sj", g_sj->value()},
                        {"sccs", g_sccs->text().trimmed()},
                        {"bz", g_bz->text().trimmed()},
                        {"sj1", g_sj1->value()},
                        {"sj2", g_sj2->value()},
                        {"sj3", g_sj3->value()},
                        {"sj4", g_sj4->value()},
                        {"sj5", g_sj5->value()},
                        {"hjname", comHjxx->currentText()},
                        {"tssp", chkTssp->isChecked() ? -1 : 0},
                        {"sn", c},
                        {"iszp", chkZp->isChecked() ? -1 : 0},
                        {"tclb", tclb},
                        {"tc", tclb == 0 ? 0.0 : tTcbl->value()},
                        {"gdcbj", chkGdcbj->isChecked() ? -1 : 0},
                        {"id", goodsId}},
                       {}});
        // Runs after the main update, so g_jj is already the price just typed: with 12.5 typed, an
        // average of 0 becomes 12.5, while an average of 11 stays.
        accountDb().exec("update jxc_goods set g_pjjj=g_jj where id=:id and (g_pjjj is null or g_pjjj=0)",
                         db::Params{{{"id", goodsId}}, {}});
        // A goods that is no longer a kit loses its component lines. They are still stored under
        // the old code here, so this must come before the cascade.
        if (!chkTssp->isChecked())
            accountDb().exec("delete from jxc_plxx where g_sn=:k", db::Params{{{"k", k}}, {}});
        if (c != k)
            goodsstore::cascadeGoodsCode(k, c);
        // Follows the cascade because it addresses the goods by the new code.
        renameGoodsInLedger(c, oldTexts, {m, ComDw->currentText().trimmed(), gg_name->text().trimmed(),
                                          comColor->currentText().trimmed()});
        // gc_sn is compared for equality, so goods in a subclass with a code of its own are not
        // touched.
        if (chkTclb->isChecked())
            accountDb().exec("update jxc_goods set g_tclb=:t,g_tc=:v where gc_sn=:g",
                             db::Params{{{"t", tclb}, {"v", tTcbl->value()}, {"g", chosenGcSn}}, {}});
        t.commit();
    }
    // Files cannot be rolled back with the database, so they are changed only after the commit.
    // The rename comes before savePic, so that a newly picked picture replaces the old one under
    // the new code.
    if (c != k)
        goodsstore::renamePicture(k, c);
    if (!tpic->text().isEmpty())
        TF_Spxxgl_Pic::savePic(tpic->text(), c + ".jpg");
    loadedCode = c;
    F_DataModule->Q_Goods.close();
    F_DataModule->Q_Goods.open();
    accept();
}
