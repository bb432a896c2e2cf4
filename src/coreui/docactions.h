#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QAbstractButton;
class QAction;
class QMenu;
class QWidget;
class DataGrid;

// What the operator can do in a document window. One action per command
// serves its button, its menu item and its key, so that they are enabled
// together.
enum class DocCommand {
    // entry page
    AddGoods, ModifyLine, DeleteLine, Barcode,
    // pending page
    ViewPending, DeletePending, ApproveAll, ApproveSelected, ExportPending, PrintPending,
    AddPendingLine, ModifyPendingLine, DeletePendingLine,
    // query page
    ViewApproved, Unapprove,
};

// An item of a right-click menu: object name, caption and its command.
struct DocMenuItem {
    QString name;
    QString caption;
    DocCommand command;
};

class DocActions : public QObject {
    Q_OBJECT
public:
    explicit DocActions(QWidget* owner);
    // The action of a command, and that of an extra button by its object name.
    QAction* get(DocCommand c);
    QAction* named(const QString& name);
    // Runs the handler when the action triggers while enabled.
    void onTrigger(QAction* a, const std::function<void()>& handler);
    // The button triggers the action and is enabled with it; enabling or
    // disabling the button does the same to the action.
    static void bind(QAbstractButton* b, QAction* a);
    // A right-click menu on the grid holding the items' actions under the
    // items' captions and object names; nullptr without items.
    QMenu* menu(DataGrid* grid, const QList<DocMenuItem>& items);

private:
    QAction* make();
    QWidget* m_owner;
    QHash<int, QAction*> m_commands;
    QHash<QString, QAction*> m_named;
};
