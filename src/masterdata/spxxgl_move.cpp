/*
 * Moves one goods class relative to another by handing source, target and place to
 * goodsstore::moveClass. FormActivate takes the source from ADOQueryGoodsClass, the goods list's
 * selection, while the tree here runs on Q_GoodsClass, so clicking a target does not change the
 * source. FormActivate must run before each use, as it also clears the previous target.
 */
#include "masterdata/spxxgl_move.h"

#include "core/datamodule.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/spxxgl.h"
#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_Spxxgl_Move::TF_Spxxgl_Move(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("商品类别移动"));
    resize(380, 480);
    lSource = new QLabel;
    lTarget = new QLabel;
    comPlace = new QComboBox;
    // The order matters: the index goes to moveClass as a number, 0 for below the target, 1 for
    // the row after it, 2 for the row before it.
    comPlace->addItems({QStringLiteral("下级类别"), QStringLiteral("同级下一行"), QStringLiteral("同级上一行")});
    DBTreeView = new GoodsClassTree;
    DBTreeView->setDataset(&F_DataModule->Q_GoodsClass);
    btnOK = new QPushButton(QStringLiteral("确定移动"));
    btnExit = new QPushButton(QStringLiteral("取消"));
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("将商品类别："), lSource);
    f->addRow(QStringLiteral("所选类别："), lTarget);
    f->addRow(QStringLiteral("移动到下面选中类别的："), comPlace);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnOK);
    b->addWidget(btnExit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(f);
    v->addWidget(DBTreeView, 1);
    v->addLayout(b);
    connect(DBTreeView, &GoodsClassTree::nodeClicked, this, &TF_Spxxgl_Move::selectNode);
    connect(btnOK, &QPushButton::clicked, this, &TF_Spxxgl_Move::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // finished is emitted after accept as well as reject, so the query is closed either way.
    connect(this, &QDialog::finished, this, [] { F_DataModule->Q_GoodsClass.close(); });
}

void TF_Spxxgl_Move::FormActivate()
{
    // The tree is built from this dataset, so the query has to be open before rebuild.
    openQuery(F_DataModule->Q_GoodsClass, "select * from jxc_goodsclass order by gc_key");
    DBTreeView->rebuild();
    DBTreeView->selectIndex(0);
    lTarget->setText(F_DataModule->Q_GoodsClass.fieldByName("gc_name").asString());
    // No target until a node is clicked here.
    target = {};
    comPlace->setCurrentIndex(0);
    db::Dataset& s = F_DataModule->ADOQueryGoodsClass;
    // The row is read again by id; with no class selected in the list, the source is a default
    // ClassRow.
    source = (s.active() && !s.isEmpty()) ? goodsstore::classById(s.fieldByName("id").asInteger()) : goodsstore::ClassRow{};
    lSource->setText(source.name);
}

void TF_Spxxgl_Move::selectNode()
{
    const qint64 key = DBTreeView->currentKey();
    // A negative key means no node is current, and the earlier target stays.
    if (key < 0)
        return;
    target = goodsstore::classByKey(key);
    lTarget->setText(target.name);
}

void TF_Spxxgl_Move::btnOKClick()
{
    // An empty answer means the class was moved; on a refusal the dialog stays open for another
    // choice.
    const QString refusal = goodsstore::moveClass(source, target, comPlace->currentIndex());
    if (!refusal.isEmpty()) {
        showMessage(refusal);
        return;
    }
    showMessage(QStringLiteral("类别移动成功！"));
    if (Forms::exists<TF_Spxxgl>()) {
        auto* list = Forms::get<TF_Spxxgl>();
        list->reloadClasses(1);
        list->reopenGoods();
    }
    accept();
}
