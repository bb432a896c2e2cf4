/*
 * Puts a goods class tree into the basket picker and later fills it. installClassTree wires both
 * directions: a click on a node makes the picker reload its goods, and the picker asks for the
 * selected class through a callback. openClassTree needs the dataset that installClassTree
 * attached, so it must run second.
 */
#include "masterdata/classpage.h"
#include "core/datamodule.h"
#include "coreui/basket.h"
#include "masterdata/goodsclasstree.h"

#include <QLayout>
#include <QPalette>
#include <QSet>

GoodsClassTree* installClassTree(TF_BasketPicker* picker)
{
    auto* tree = new GoodsClassTree;
    tree->setObjectName(QStringLiteral("DBTreeView"));
    tree->setDataset(&F_DataModule->ADOQueryGoodsClass2);
    picker->classTreeHost->layout()->addWidget(tree);
    // the selected class is marked by its bold red text alone, not by a
    // selection bar that would paint over the red
    QPalette pal = tree->palette();
    pal.setColor(QPalette::Highlight, pal.color(QPalette::Base));
    pal.setColor(QPalette::HighlightedText, QColor(255, 0, 0));
    tree->setPalette(pal);
    picker->currentClassSn = [tree] {
        db::Dataset* q = tree->dataset();
        if (!q->active() || q->isEmpty() || !tree->hasSelection())
            return QString();
        // The value is read from the dataset's current row, so that row must first be moved to the
        // selected node.
        tree->syncDataset();
        return q->fieldByName(QStringLiteral("gc_sn")).asString();
    };
    QObject::connect(tree, &GoodsClassTree::nodeClicked, picker, [picker] { picker->loadGoods(); });
    return tree;
}

void openClassTree(GoodsClassTree* tree)
{
    db::Dataset& q = *tree->dataset();
    openQuery(q, QStringLiteral("select * from jxc_goodsclass order by gc_key"));
    tree->rebuild();
    // The first pass collects every parent key, the second takes the first row that is nobody's
    // parent. With (key 1, parent 0), (2, 1), (3, 1) the set is {0, 1}, so key 2 is selected.
    QSet<qint64> parents;
    for (q.first(); !q.eof(); q.next())
        parents.insert(q.fieldByName(QStringLiteral("gc_pid")).asInteger());
    for (q.first(); !q.eof(); q.next()) {
        const qint64 key = q.fieldByName(QStringLiteral("gc_key")).asInteger();
        if (!parents.contains(key)) {
            tree->selectKey(key);
            return;
        }
    }
    tree->selectIndex(0);
}
