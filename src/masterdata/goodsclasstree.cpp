#include "masterdata/goodsclasstree.h"

#include "platform/db/dataset.h"

#include <QHash>
#include <QHeaderView>
#include <QStyle>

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
}

void GoodsClassTree::rebuild()
{
    const QSignalBlocker b(this);
    clear();
    if (!m_ds || !m_ds->active())
        return;
    QHash<qint64, QTreeWidgetItem*> byKey;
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
            syncDataset();
            return true;
        }
    return false;
}

bool GoodsClassTree::selectIndex(int n)
{
    int i = 0;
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
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        const bool sel = *it == currentItem();
        QFont f = font();
        f.setBold(sel);
        (*it)->setFont(0, f);
        (*it)->setForeground(0, sel ? QColor(255, 0, 0) : QColor(Qt::black));
        (*it)->setIcon(0, (*it)->childCount() ? folder : leaf);
    }
}
