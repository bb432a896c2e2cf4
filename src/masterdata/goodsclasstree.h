#pragma once
#include <QTreeWidget>

namespace db { class Dataset; }

// The data-aware class tree of the goods windows: nodes from a class
// dataset (key gc_key, parent gc_pid, text gc_name) in the dataset's row
// order; selecting a node makes its row the dataset's current row. The
// selected node is drawn in bold red; a node with children shows image 0,
// a leaf image 1.
class GoodsClassTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit GoodsClassTree(QWidget* parent = nullptr);

    void setDataset(db::Dataset* ds) { m_ds = ds; }
    db::Dataset* dataset() const { return m_ds; }
    // Rebuilds the nodes from the dataset (opened by the caller).
    void rebuild();
    // Selects the node of that key and makes its row current; false when absent.
    bool selectKey(qint64 key);
    // Selects the n-th node (0-based) in tree order.
    bool selectIndex(int n);
    // The first node in tree order whose text equals name.
    bool selectName(const QString& name);
    qint64 currentKey() const;   // -1 without a selection
    bool hasSelection() const { return currentKey() >= 0; }
    int nodeCount() const;
    // Moves the dataset to the selected node's row.
    void syncDataset();
    // Rebuilds from the reopened dataset and selects the key, else the first node.
    void reselect(qint64 key);

    // The class editing of the goods windows. Refusals and the question go
    // through the Ui seam; each returns the key of the node to show once
    // the window has reopened the dataset, -1 when nothing changed.
    qint64 addChildClass();
    // Opens the selected node for editing in place; Enter or leaving the
    // editor commits and nodeRenamed follows once the editor is closed, Esc
    // drops the edit.
    void beginRename();
    qint64 renameCurrent(const QString& text);
    qint64 deleteCurrentClass();

signals:
    void nodeClicked();
    void nodeDoubleClicked();
    void nodeRenamed(const QString& text);

private:
    void restyle();
    db::Dataset* m_ds = nullptr;
    QTreeWidgetItem* m_renaming = nullptr;   // the node under the editor
    QString m_renameFrom;                    // its text when the editor opened
};
