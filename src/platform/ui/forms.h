#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <typeindex>
#include <unordered_map>

// One process-wide instance per window class, created on first use and
// kept until exit. Windows of other subsystems are also reachable by class
// name through factories they register, so subsystems need not include
// each other's headers.
class Forms {
public:
    template <class T>
    static T* get()
    {
        auto& m = instances();
        auto it = m.find(std::type_index(typeid(T)));
        if (it != m.end())
            return static_cast<T*>(it->second);
        T* w = new T();
        m.emplace(std::type_index(typeid(T)), w);
        releaseScreenBufferWhenHidden(w);
        byName()[w->metaObject()->className()] = w;
        // The "on show" routine is found by the compiler, so it runs whether
        // or not it is declared a slot.
        if constexpr (requires(T& t) { t.FormActivate(); })
            activators()[w] = [w] { w->FormActivate(); };
        return w;
    }
    template <class T>
    static bool exists()
    {
        return instances().count(std::type_index(typeid(T))) != 0;
    }

    using Factory = std::function<QWidget*()>;
    // Registers how to create the window of that class name (e.g. "TF_Cgjh").
    static void registerFactory(const QString& className, Factory f);
    // Each subsystem registers its windows in one routine that the program
    // start calls (static initialisers in static libraries would be dropped).
    template <class T>
    static void registerClass(const QString& className)
    {
        registerFactory(className, [] { return static_cast<QWidget*>(get<T>()); });
    }
    static bool isRegistered(const QString& className);
    // Every registered class name, sorted.
    static QStringList registeredNames();
    // The instance of a registered window class, created on first use.
    static QWidget* byClassName(const QString& className);

    // Runs the window's "on show" routine FormActivate() when it has one.
    static void activate(QWidget* window);
    // activate(), then shows the window modally through the Ui seam: how
    // every registered window is opened. The window's result; -1 for none.
    static int showModal(QWidget* window);
    // The window of that class name (byClassName) shown as showModal does;
    // -1 when nothing is known by that name.
    static int showByClassName(const QString& className);

    // Deletes every instance (program exit, tests).
    static void clear();

private:
    // A kept window holds a screen buffer of its size (four bytes a pixel,
    // some 3 MB for a list window) for as long as its native window lives,
    // closed or not. Once hidden it gives both back; showing it makes new ones.
    static void releaseScreenBufferWhenHidden(QWidget* window);
    static std::unordered_map<std::type_index, QWidget*>& instances();
    static QHash<QString, QWidget*>& byName();
    static QHash<QString, Factory>& factories();
    static QHash<QWidget*, std::function<void()>>& activators();
};

