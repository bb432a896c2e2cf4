#include "platform/ui/windowkeys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QWidget>

namespace windowkeys {

namespace {

class CharFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString t = static_cast<QKeyEvent*>(event)->text();
            static const QString refused = QStringLiteral("!%&',=?@[\\]^\"");
            if (t.size() == 1 && refused.contains(t[0]))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

class EnterFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            auto* w = qobject_cast<QWidget*>(watched);
            if ((k == Qt::Key_Return || k == Qt::Key_Enter) && w && !qobject_cast<QAbstractButton*>(w)) {
                QWidget* next = w->nextInFocusChain();
                while (next && next != w && !((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()))
                    next = next->nextInFocusChain();
                if (next)
                    next->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void discardSearchChars(QLineEdit* edit) { edit->installEventFilter(new CharFilter(edit)); }

void enterMovesFocus(QWidget* window)
{
    auto* f = new EnterFilter(window);
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(f);
}

void onKey(QWidget* window, const QKeySequence& key, std::function<void()> action)
{
    auto* s = new QShortcut(key, window);
    s->setContext(Qt::WindowShortcut);
    QObject::connect(s, &QShortcut::activated, window, std::move(action));
}

}  // namespace windowkeys
