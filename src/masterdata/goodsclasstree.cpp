/*
 * Shows a class dataset as a tree and keeps the dataset's current row in step with the selected
 * node. Each node carries its gc_key, and selection and edits go by that key because rebuild frees
 * the items. Adding, renaming and deleting change the stored classes but not the tree; the caller
 * reopens the dataset and calls reselect with the returned key. A rename runs in two halves:
 * beginRename opens the editor, and the closeEditor handler reports the result through
 * nodeRenamed.
 */
#include "masterdata/goodsclasstree.h"

#include "core/codes.h"
#include "masterdata/goodsstore.h"
#include "platform/db/dataset.h"
#include "platform/ui/ui.h"

#include <QHash>
#include <QHeaderView>
#include <QStyle>
#include <utility>

namespace {
constexpr int KeyRole = Qt::UserRole + 1;
}

GoodsClassTree::GoodsClassTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::currentItemChanged, this, [this] {
        syncDataset();
        restyle();
    });
    connect(this, &QTreeWidget::itemClicked, this, [this] { emit nodeClicked(); });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { emit nodeDoubleClicked(); });
    // Nodes are edited only through beginRename; a double click chooses.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The window rebuilds the tree on a rename, which frees the edited item:
    // the rename is reported once the editor has let go of it.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        // Taking the pointer and clearing it in one step makes a second closeEditor for the same
        // edit do nothing, and lets beginRename start again.
        QTreeWidgetItem* it = std::exchange(m_renaming, nullptr);
        if (!it)
            return;
        {
            const QSignalBlocker quiet(this);
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        }
        const QString text = it->text(0);
        if (text == m_renameFrom)
            return;   // Esc, or nothing changed
        // The key is copied now because the item itself may be gone when the queued call runs.
        const qint64 key = it->data(0, KeyRole).toLongLong();
        QMetaObject::invokeMethod(this, [this, key, text] {
            // the rename is of the edited node even if another one was clicked meanwhile
            if (selectKey(key))
                emit nodeRenamed(text);
        }, Qt::QueuedConnection);
    });
}

void GoodsClassTree::reselect(qint64 key)
{
    rebuild();
    if (!selectKey(key))
        selectIndex(0);
}

qint64 GoodsClassTree::addChildClass()
{
    const qint64 key = currentKey();
    if (key < 0)
        return -1;
    QString refusal;
    const qint64 created = goodsstore::addChildClass(key, &refusal);
    if (!refusal.isEmpty()) {
        showMessage(refusal);
        return -1;
    }
    return created;
}

void GoodsClassTree::beginRename()
{
    QTreeWidgetItem* it = currentItem();
    if (!it || m_renaming)
        return;
    {
        // a flag change reports the item as changed: that is no rename
        const QSignalBlocker quiet(this);
        it->setFlags(it->flags() | Qt::ItemIsEditable);
    }
    m_renaming = it;
    m_renameFrom = it->text(0);
    setFocus();
    editItem(it);
}

qint64 GoodsClassTree::renameCurrent(const QString& text)
{
    // renameGoodsClass is handed the dataset and no key, so the class's row must be made current
    // first; if it is gone, nothing is renamed.
    const qint64 key = currentKey();
    if (key < 0 || !m_ds || !m_ds->locate("gc_key", key))
        return -1;
    renameGoodsClass(*m_ds, text.trimmed().left(64));
    return key;
}

qint64 GoodsClassTree::deleteCurrentClass()
{
    const qint64 key = currentKey();
    if (key < 0)
        return -1;
    // Three answers: "-" stops silently, other text is shown as the refusal, and an empty string
    // lets the question follow.
    const QString why = goodsstore::deleteClassChecked(key);
    if (why == "-")
        return -1;
    if (!why.isEmpty()) {
        showMessage(why);
        return -1;
    }
    if (!askYesNo(QStringLiteral("您确定要删除当前类别吗?")))
        return -1;
    goodsstore::deleteClassSubtree(key);
    return 1;   // the root
}

void GoodsClassTree::rebuild()
{
    // Without the blocker, clear would change the current item and the handler would move the
    // dataset's row in the middle of the rebuild.
    const QSignalBlocker b(this);
    m_renaming = nullptr;
    clear();
    if (!m_ds || !m_ds->active())
        return;
    QHash<qint64, QTreeWidgetItem*> byKey;
    // Links are made in a second pass, since a child's row may come before its parent's. With rows
    // (2, parent 1) and (1, parent 0), both nodes exist before 2 is hung under 1, while 1 finds no
    // key 0 and becomes top-level.
    QVector<QPair<qint64, QTreeWidgetItem*>> pending;
    const int k = m_ds->fieldIndex("gc_key"), p = m_ds->fieldIndex("gc_pid"), n = m_ds->fieldIndex("gc_name");
    for (int r = 0; r < m_ds->rawRowCount(); ++r) {
        auto* it = new QTreeWidgetItem(QStringList{m_ds->value(r, n).toString()});
        const qint64 key = m_ds->value(r, k).toLongLong();
        it->setData(0, KeyRole, key);
        byKey.insert(key, it);
        pending.append({m_ds->value(r, p).toLongLong(), it});
    }
    for (const auto& [pid, it] : pending) {
        QTreeWidgetItem* parent = byKey.value(pid);
        if (parent && parent != it)
            parent->addChild(it);
        else
            addTopLevelItem(it);
    }
    expandAll();
    restyle();
}

bool GoodsClassTree::selectKey(qint64 key)
{
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->data(0, KeyRole).toLongLong() == key) {
            setCurrentItem(*it);
            (*it)->setExpanded(true);
            // Needed although a selection change syncs too: setCurrentItem emits nothing when the
            // node was already current, while the dataset may have moved.
            syncDataset();
            return true;
        }
    return false;
}

bool GoodsClassTree::selectIndex(int n)
{
    int i = 0;
    // Counts a parent before its children: for a root with children A and B, 0 is the root and 1
    // is A.
    for (QTreeWidgetItemIterator it(this); *it; ++it, ++i)
        if (i == n) {
            setCurrentItem(*it);
            (*it)->setExpanded(true);
            syncDataset();
            return true;
        }
    return false;
}

bool GoodsClassTree::selectName(const QString& name)
{
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->text(0) == name) {
            setCurrentItem(*it);
            (*it)->setExpanded(true);
            syncDataset();
            return true;
        }
    return false;
}

qint64 GoodsClassTree::currentKey() const
{
    const QTreeWidgetItem* it = currentItem();
    return it ? it->data(0, KeyRole).toLongLong() : -1;
}

int GoodsClassTree::nodeCount() const
{
    int n = 0;
    for (QTreeWidgetItemIterator it(const_cast<GoodsClassTree*>(this)); *it; ++it)
        ++n;
    return n;
}

void GoodsClassTree::syncDataset()
{
    const qint64 key = currentKey();
    if (m_ds && m_ds->active() && key >= 0)
        m_ds->locate("gc_key", key);
}

void GoodsClassTree::restyle()
{
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon leaf = style()->standardIcon(QStyle::SP_FileIcon);
    // All nodes are restyled because the one that lost the selection must turn plain again.
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        const bool sel = *it == currentItem();
        QFont f = font();
        f.setBold(sel);
        (*it)->setFont(0, f);
        (*it)->setForeground(0, sel ? QColor(255, 0, 0) : QColor(Qt::black));
        (*it)->setIcon(0, (*it)->childCount() ? folder : leaf);
    }
}
