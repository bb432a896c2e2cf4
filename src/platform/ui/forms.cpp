#include "platform/ui/forms.h"

#include "platform/os/heap.h"
#include "platform/ui/ui.h"

#include <QEvent>
#include <QMetaObject>
#include <QTimer>

namespace {

// QWidget::destroy() is protected, and it alone gives back a window's native
// resources; a member pointer named through a subclass reaches it.
struct NativeWindow : QWidget {
    static void release(QWidget* w) { (w->*&NativeWindow::destroy)(true, true); }
};

class ScreenBufferRelease : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Hide) {
            auto* w = static_cast<QWidget*>(watched);
            // after the hide has run its course (a modal loop returned);
            // shown again meanwhile, or only minimised, it keeps its window
            QTimer::singleShot(0, w, [w] {
                if (!w->isWindow() || !w->isHidden() || !w->windowHandle())
                    return;
                NativeWindow::release(w);
                // the buffer, and what the window's work on this thread freed
                heap::giveBack();
            });
        }
        return false;
    }
};

}  // namespace

void Forms::releaseScreenBufferWhenHidden(QWidget* window)
{
    static auto* filter = new ScreenBufferRelease;
    window->installEventFilter(filter);
}

std::unordered_map<std::type_index, QWidget*>& Forms::instances()
{
    static std::unordered_map<std::type_index, QWidget*> m;
    return m;
}

QHash<QString, QWidget*>& Forms::byName()
{
    static QHash<QString, QWidget*> m;
    return m;
}

QHash<QString, Forms::Factory>& Forms::factories()
{
    static QHash<QString, Factory> m;
    return m;
}

void Forms::registerFactory(const QString& className, Factory f) { factories()[className] = std::move(f); }

bool Forms::isRegistered(const QString& className) { return factories().contains(className); }

QStringList Forms::registeredNames()
{
    QStringList names = factories().keys();
    names.sort();
    return names;
}

QWidget* Forms::byClassName(const QString& className)
{
    if (QWidget* w = byName().value(className))
        return w;
    auto f = factories().value(className);
    return f ? f() : nullptr;
}

QHash<QWidget*, std::function<void()>>& Forms::activators()
{
    static QHash<QWidget*, std::function<void()>> m;
    return m;
}

void Forms::activate(QWidget* window)
{
    if (!window)
        return;
    if (auto f = activators().value(window)) {
        f();
        return;
    }
    // a window made elsewhere: its routine must be a slot or invokable
    if (window->metaObject()->indexOfMethod("FormActivate()") >= 0)
        QMetaObject::invokeMethod(window, "FormActivate", Qt::DirectConnection);
}

int Forms::showModal(QWidget* window)
{
    if (!window)
        return -1;
    activate(window);
    return Ui::get().showModal(window);
}

int Forms::showByClassName(const QString& className) { return showModal(byClassName(className)); }

void Forms::clear()
{
    auto& m = instances();
    for (auto& [k, w] : m)
        delete w;
    m.clear();
    byName().clear();
    activators().clear();
}
