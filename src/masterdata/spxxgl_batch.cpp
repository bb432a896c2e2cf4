/*
 * Holds the small dialogs that change goods picked in the goods list: level prices, class choice,
 * deletion, lower stock limit and short code. Each one sets up its fields in FormActivate and acts
 * in the click handler of its confirm button. Those that write to the database then call
 * reopenGoodsList, so the list shows the new values; the class dialog writes nothing and hands the
 * chosen code back in curGoodsSn. The delete and stock limit dialogs find their goods through
 * recNos, row numbers in the shared Q_Goods dataset, which must therefore not be reread between
 * the selection and the last use of these numbers.
 */
#include "masterdata/spxxgl_batch.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/textutil.h"
#include "coreui/formats.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodsstore.h"
#include "masterdata/spxxgl.h"
#include "platform/db/sqlnumber.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The stretch comes first and pushes both buttons to the right edge. The layout has no parent yet;
// the caller's addLayout takes ownership of it.
QHBoxLayout* buttons(QPushButton* a, QPushButton* b)
{
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(a);
    h->addWidget(b);
    return h;
}

// An existing list window rereads through its own reopenGoods. Without one, Q_Goods is requeried
// directly, and a closed dataset is left closed.
void reopenGoodsList()
{
    if (Forms::exists<TF_Spxxgl>())
        Forms::get<TF_Spxxgl>()->reopenGoods();
    else if (F_DataModule->Q_Goods.active())
        F_DataModule->Q_Goods.requery();
}

}  // namespace

// Gives the dialogs derived from this class F5 as confirm and Escape as cancel. Other keys must
// still go to QDialog, or its own key handling, such as Enter for the default button, would stop
// working.
void BatchDialog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5)
        confirm();
    else if (e->key() == Qt::Key_Escape)
        reject();
    else
        QDialog::keyPressEvent(e);
}

// -------------------------------------------------------------------- Pfj

TF_Spxxgl_Pfj::TF_Spxxgl_Pfj(QWidget* parent) : BatchDialog(parent)
{
    setWindowTitle(QStringLiteral("批量定义批发价"));
    lClass = new QLabel;
    comTarget = new QComboBox;
    // The order is tied to btnSaveClick: index 0 to 4 become the columns g_sj1 to g_sj5, and index
    // 5 is g_sj.
    comTarget->addItems({QStringLiteral("一级批发价"), QStringLiteral("二级批发价"), QStringLiteral("三级批发价"),
                         QStringLiteral("四级批发价"), QStringLiteral("五级批发价"), QStringLiteral("预设售价")});
    comBase = new QComboBox;
    // The entries stand in the same order as the column list base in btnSaveClick; a new or moved
    // entry has to be changed in both places.
    comBase->addItems({QStringLiteral("预设售价"), QStringLiteral("一级批发价"), QStringLiteral("二级批发价"),
                       QStringLiteral("三级批发价"), QStringLiteral("四级批发价"), QStringLiteral("五级批发价"),
                       QStringLiteral("预设进价"), QStringLiteral("上次进价"), QStringLiteral("成本均价")});
    tFactor = new CurrencyEdit;
    tFactor->setSign(numberinput::Sign::NotNegative);   // the prices it makes are never below zero
    // Four decimals allow factors such as 0.8555, the form the hint at the bottom of the dialog
    // shows.
    tFactor->setDecimalPlaces(4);
    tFactor->setDisplayFormat("0.0000;-0.0000");
    comRange = new QComboBox;
    comRange->addItems({QStringLiteral("当前类别"), QStringLiteral("全部商品")});
    btnSave = new QPushButton(QStringLiteral("保存(F5)"));
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"));
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("当前类别："), lClass);
    f->addRow(QStringLiteral("批发价级别："), comTarget);
    f->addRow(QStringLiteral("批发价="), comBase);
    f->addRow(QStringLiteral("X "), tFactor);
    f->addRow(QStringLiteral("批发价定义范围："), comRange);
    f->addRow(new QLabel(QStringLiteral("批发价=预设售价 X 0.xxxx 的格式")));
    auto* v = new QVBoxLayout(this);
    v->addLayout(f);
    v->addLayout(buttons(btnSave, btnExit));
    connect(btnSave, &QPushButton::clicked, this, &TF_Spxxgl_Pfj::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// A factor of 1 makes an untouched save copy the base price as it is. The class shown is that of
// the current row in Q_Goods, the same row btnSaveClick takes the class code from.
void TF_Spxxgl_Pfj::FormActivate()
{
    comTarget->setCurrentIndex(0);
    comBase->setCurrentIndex(0);
    comRange->setCurrentIndex(0);
    tFactor->setValue(1);
    db::Dataset& q = F_DataModule->Q_Goods;
    lClass->setText(q.active() && !q.isEmpty() ? q.fieldByName("gc_name").asString() : QString());
}

// Builds one update for the whole range. Target index 1, base index 0 and factor 0.85 give "set
// g_sj2=g_sj*0.85", limited to one class when the range is the current class. Column names cannot
// be bound as parameters, so they come from fixed lists here and never from typed text.
void TF_Spxxgl_Pfj::btnSaveClick()
{
    const int t = comTarget->currentIndex();
    const QString target = t == 5 ? QStringLiteral("g_sj") : "g_sj" + QString::number(t + 1);
    static const QStringList base = {"g_sj", "g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5", "g_jj", "g_scjj", "g_pjjj"};
    QString sql = "update jxc_goods set " + target + "=" + base.value(comBase->currentIndex(), "g_sj") + "*" +
                  sqlnum::sql(tFactor->value()) + " ";
    db::Params p;
    db::Dataset& q = F_DataModule->Q_Goods;
    // The class is matched exactly by gc_sn. With no current row an empty code is bound and the
    // condition stays in place, so the update does not spread to all goods.
    if (comRange->currentIndex() == 0) {
        sql += " where gc_sn=:c ";
        p.named["c"] = q.active() && !q.isEmpty() ? q.fieldByName("gc_sn").asString() : QString();
    }
    accountDb().exec(sql, p);
    reopenGoodsList();
    accept();
}

// ------------------------------------------------------------------ Class

TF_Spxxgl_Class::TF_Spxxgl_Class(QWidget* parent) : BatchDialog(parent)
{
    setWindowTitle(QStringLiteral("修改商品类别"));
    resize(340, 440);
    lCount = new QLabel;
    lClass = new QLabel;
    DBTreeView = new GoodsClassTree;
    // The tree works on Q_GClassA, a dataset apart from the Q_GoodsClass of the add dialog, so
    // choosing a class here does not move that one.
    DBTreeView->setDataset(&F_DataModule->Q_GClassA);
    btnOK = new QPushButton(QStringLiteral("确定(F5)"));
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"));
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("选择商品个数："), lCount);
    f->addRow(QStringLiteral("选择商品类别："), lClass);
    auto* v = new QVBoxLayout(this);
    v->addLayout(f);
    v->addWidget(new QLabel(QStringLiteral("选择商品类别")));
    v->addWidget(DBTreeView, 1);
    v->addLayout(buttons(btnOK, btnExit));
    connect(DBTreeView, &GoodsClassTree::nodeClicked, this, &TF_Spxxgl_Class::DBTreeViewClick);
    connect(btnOK, &QPushButton::clicked, this, &TF_Spxxgl_Class::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &TF_Spxxgl_Class::btnExitClick);
}

// curGoodsSn is used in both directions: on entry it holds the text for the count label, on
// leaving the chosen class code. It must be shown before it is cleared, and cleared so that the
// old count cannot be taken for a class code.
void TF_Spxxgl_Class::FormActivate()
{
    lCount->setText(curGoodsSn);
    lClass->clear();
    chosenCode.clear();
    curGoodsSn.clear();
    openQuery(F_DataModule->Q_GClassA, "select * from jxc_goodsclass order by gc_key");
    DBTreeView->rebuild();
    DBTreeView->selectIndex(0);
}

void TF_Spxxgl_Class::DBTreeViewClick()
{
    db::Dataset& q = F_DataModule->Q_GClassA;
    // Brings Q_GClassA to the clicked node; the name and code below are read from its current row,
    // so this has to come first.
    DBTreeView->syncDataset();
    lClass->setText(q.fieldByName("gc_name").asString());
    chosenCode = q.fieldByName("gc_sn").asString();
}

// Without a chosen class the dialog stays open. Otherwise the code is put into curGoodsSn before
// accept, because changing the goods themselves is left to whoever opened the dialog.
void TF_Spxxgl_Class::btnOKClick()
{
    if (chosenCode.isEmpty()) {
        showMessage(QStringLiteral("请选择商品类别！"));
        return;
    }
    curGoodsSn = chosenCode;
    accept();
}

// Leaves curGoodsSn empty, so a cancelled choice leaves no class code behind.
void TF_Spxxgl_Class::btnExitClick()
{
    F_DataModule->Q_GClassA.close();
    curGoodsSn.clear();
    reject();
}

// ------------------------------------------------------------------- Dele

TF_Spxxgl_Dele::TF_Spxxgl_Dele(QWidget* parent) : BatchDialog(parent)
{
    setWindowTitle(QStringLiteral("批量删除商品"));
    resize(520, 380);
    lCount = new QLabel;
    memo = new QPlainTextEdit;
    // The memo only reports which goods were kept and why; the operator cannot edit it.
    memo->setReadOnly(true);
    btnOK = new QPushButton(QStringLiteral("确认删除(F5)"));
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"));
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("选择商品个数："), lCount);
    auto* v = new QVBoxLayout(this);
    v->addLayout(f);
    v->addWidget(new QLabel(QStringLiteral("已经发生业务的商品不会删除，\n商品删除之后无法恢复，\n请确认无误后点击“确认删除”按钮。")));
    v->addWidget(new QLabel(QStringLiteral("删除结果提示")));
    v->addWidget(memo, 1);
    v->addLayout(buttons(btnOK, btnExit));
    connect(btnOK, &QPushButton::clicked, this, &TF_Spxxgl_Dele::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, [this] {
        curGoodsSn.clear();
        reject();
    });
}

void TF_Spxxgl_Dele::FormActivate()
{
    lCount->setText(QString::number(recNos.size()));
    memo->clear();
}

// Works in two passes: first the codes and names of the selected rows are copied out of Q_Goods,
// then each goods is checked and deleted by its code. With five goods selected, one built in and
// one used in a document, three are deleted and the memo gets two lines.
void TF_Spxxgl_Dele::btnOKClick()
{
    if (!askYesNo(QStringLiteral("您确定要删除选中商品信息吗！")))
        return;
    memo->clear();
    db::Dataset& q = F_DataModule->Q_Goods;
    // Read the goods first: deleting changes nothing in the list until it
    // is reopened, but the codes must be the selected ones.
    QList<QPair<QString, QString>> goods;
    for (int rec : recNos) {
        q.setRecNo(rec);
        goods.append({q.fieldByName("g_sn").asString(), q.fieldByName("g_name").asString()});
    }
    int n = 0;
    for (const auto& [g, name] : goods) {
        const QString head = QStringLiteral("商品编号：") + g + QStringLiteral(" 商品名称：") + name;
        // This code is the built-in goods and is kept whether or not a document uses it.
        if (g == "00000000") {
            memo->appendPlainText(head + QStringLiteral("  为系统内置商品，不能删除！"));
            continue;
        }
        // A goods that appears in a document must stay, since the document refers to it by code.
        // The number found is shown so the operator can look the document up.
        const QString doc = goodsstore::firstDocumentUsing(g, false);
        if (!doc.isEmpty()) {
            memo->appendPlainText(head + QStringLiteral("  已发生过业务，单据号：") + doc + QStringLiteral(" 不能删除！"));
            continue;
        }
        goodsstore::deleteGoods(g);
        ++n;
    }
    // The dialog is not accepted afterwards, so the reasons in the memo can still be read.
    reopenGoodsList();
    showMessage(QStringLiteral("成功删除：") + QString::number(n) + QStringLiteral("  个商品信息。"));
}

// ------------------------------------------------------------------- Zdkc

TF_Spxxgl_Zdkc::TF_Spxxgl_Zdkc(QWidget* parent) : BatchDialog(parent)
{
    setWindowTitle(QStringLiteral("批量设置库存下限"));
    lCount = new QLabel;
    tZdkc = new CurrencyEdit;
    tZdkc->setSign(numberinput::Sign::NotNegative);
    tZdkc->setDecimalPlaces(2);
    tZdkc->setDisplayFormat("0.00;-0.00");
    // Nine characters are enough for 999999.99 with its two decimals.
    tZdkc->setEditMaxLength(9);
    btnOK = new QPushButton(QStringLiteral("确认(F5)"));
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"));
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("选择商品个数："), lCount);
    f->addRow(QStringLiteral("库存下限："), tZdkc);
    f->addRow(new QLabel(QStringLiteral("请确认无误后点击“确认”按钮。")));
    auto* v = new QVBoxLayout(this);
    v->addLayout(f);
    v->addLayout(buttons(btnOK, btnExit));
    connect(btnOK, &QPushButton::clicked, this, &TF_Spxxgl_Zdkc::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, [this] {
        curGoodsSn.clear();
        reject();
    });
}

// The limit starts at 0, so confirming without typing sets the selected goods to 0.
void TF_Spxxgl_Zdkc::FormActivate()
{
    lCount->setText(QString::number(recNos.size()));
    tZdkc->setValue(0);
}

void TF_Spxxgl_Zdkc::btnOKClick()
{
    if (!askYesNo(QStringLiteral("您确定要修改选中商品的最低库存吗！")))
        return;
    db::Dataset& q = F_DataModule->Q_Goods;
    int n = 0;
    {
        // The updates share one transaction, and commit is reached only after the last of them.
        // The block ends before the list is reread below.
        db::Transaction t(accountDb());
        for (int rec : recNos) {
            // Makes the selected row current, as the id in the update is read from it. The row
            // numbers stay valid through the loop because Q_Goods is reread only after it.
            q.setRecNo(rec);
            // n adds up what exec returns, so the message reports the updates' own count, not the
            // size of the selection.
            n += accountDb().exec("update jxc_goods set g_zdkc=:v where id=:i",
                                  db::Params{{{"v", tZdkc->value()}, {"i", q.fieldByName("id").asInteger()}}, {}});
        }
        t.commit();
    }
    reopenGoodsList();
    showMessage(QStringLiteral("成功修改：") + QString::number(n) + QStringLiteral("  个商品信息。"));
    accept();
}

// ----------------------------------------------------------------- JmModi

TF_Spxxgl_JmModi::TF_Spxxgl_JmModi(QWidget* parent) : BatchDialog(parent)
{
    setWindowTitle(QStringLiteral("简码修改"));
    lName = new QLabel;
    tjm = new QLineEdit;
    tjm->setMaxLength(20);
    // Lets eventFilter below see each key before the edit field does.
    tjm->installEventFilter(this);
    btnSave = new QPushButton(QStringLiteral("保存(F5)"));
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"));
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("商品名称："), lName);
    f->addRow(QStringLiteral("简        码："), tjm);
    auto* v = new QVBoxLayout(this);
    v->addLayout(f);
    v->addLayout(buttons(btnSave, btnExit));
    connect(btnSave, &QPushButton::clicked, this, &TF_Spxxgl_JmModi::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Spxxgl_JmModi::FormActivate()
{
    // The reset comes before the check, so with a closed or empty list goodsId stays -1 and no id
    // from an earlier opening is left for btnSaveClick.
    goodsId = -1;
    lName->clear();
    tjm->clear();
    db::Dataset& q = F_DataModule->Q_Goods;
    if (!q.active() || q.isEmpty())
        return;
    // The id is kept in the dialog, so saving does not depend on which row of Q_Goods is current
    // by then.
    goodsId = q.fieldByName("id").asInteger();
    lName->setText(q.fieldByName("g_name").asString());
    tjm->setText(q.fieldByName("g_jm").asString());
}

void TF_Spxxgl_JmModi::btnSaveClick()
{
    // Trimming and upper case come first, so " ab1 " reaches sanitizeName as "AB1". An empty field
    // is saved as an empty short code.
    const QString jm = sanitizeName(tjm->text().trimmed().toUpper());
    accountDb().exec("update jxc_goods set g_jm=:j where id=:i", db::Params{{{"j", jm}, {"i", goodsId}}, {}});
    reopenGoodsList();
    accept();
}

// Swallows the listed characters while they are typed into the short code: returning true ends the
// event before the field gets it. Other objects and events go on to the base class.
bool TF_Spxxgl_JmModi::eventFilter(QObject* o, QEvent* e)
{
    if (o == tjm && e->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(e)->text();
        // Keys such as the arrows carry no text, so the size check lets them through and keeps
        // t[0] from being read on an empty string.
        if (t.size() == 1 && QStringLiteral("!\"%&',=?@[\\]^").contains(t[0]))
            return true;
    }
    return BatchDialog::eventFilter(o, e);
}
