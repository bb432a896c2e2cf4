/*
 * Ties a document window's buttons and menu items to shared actions, which are created on first
 * request and owned by the window. bind keeps the enabled state equal in both directions: the
 * action's changed signal sets the button, and an event filter on the button sets the action. The
 * exchange ends once both sides agree, as setting an unchanged state signals nothing.
 */
#include "coreui/docactions.h"

#include "coreui/gridtools.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QMenu>

namespace {
// Keeps an action enabled as its button is when code enables the button.
class ButtonFollower : public QObject {
public:
    ButtonFollower(QAbstractButton* b, QAction* a) : QObject(b), m_action(a) { b->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // WA_ForceDisabled is set by an explicit disable, so a button greyed merely because its
        // parent is disabled leaves its action enabled.
        if (e->type() == QEvent::EnabledChange)
            m_action->setEnabled(!static_cast<QWidget*>(o)->testAttribute(Qt::WA_ForceDisabled));
        return false;
    }

private:
    QAction* m_action;
};
}  // namespace

DocActions::DocActions(QWidget* owner) : QObject(owner), m_owner(owner) {}

QAction* DocActions::make() { return new QAction(m_owner); }

QAction* DocActions::get(DocCommand c)
{
    // A new command gets a null slot here, and the reference fills it; make() must therefore not
    // touch the hash.
    QAction*& a = m_commands[int(c)];
    if (!a)
        a = make();
    return a;
}

QAction* DocActions::named(const QString& name)
{
    QAction*& a = m_named[name];
    if (!a)
        a = make();
    return a;
}

void DocActions::onTrigger(QAction* a, const std::function<void()>& handler)
{
    connect(a, &QAction::triggered, m_owner, [a, handler] {
        if (a->isEnabled())
            handler();
    });
}

void DocActions::bind(QAbstractButton* b, QAction* a)
{
    b->setEnabled(a->isEnabled());
    connect(b, &QAbstractButton::clicked, a, [a] { a->trigger(); });
    connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
    new ButtonFollower(b, a);
}

QMenu* DocActions::menu(DataGrid* grid, const QList<DocMenuItem>& items)
{
    if (items.isEmpty())
        return nullptr;
    QMenu* m = gridMenu(grid, m_owner);
    for (const DocMenuItem& it : items) {
        // The action is shared, so a command listed in two menus shows the caption set last in
        // both.
        QAction* a = get(it.command);
        a->setText(it.caption);
        a->setObjectName(it.name);
        m->addAction(a);
    }
    return m;
}
