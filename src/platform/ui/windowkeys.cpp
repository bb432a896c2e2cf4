#include "platform/ui/windowkeys.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

namespace windowkeys {

namespace {

const char* const keepsEnterProperty = "windowkeys_keepsEnter";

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

// The edit inside a combo or spin box stands for its owner.
QWidget* owner(QWidget* w)
{
    QWidget* p = w ? w->parentWidget() : nullptr;
    if (qobject_cast<QLineEdit*>(w) && (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)))
        return p;
    return w;
}

bool isEnter(const QKeyEvent* k)
{
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
           (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool inItemView(QWidget* w, QWidget* window)
{
    for (; w && w != window; w = w->parentWidget())
        if (qobject_cast<QAbstractItemView*>(w))
            return true;
    return false;
}

bool keeps(QWidget* w, QWidget* window)
{
    for (; w && w != window; w = w->parentWidget())
        if (w->property(keepsEnterProperty).toBool())
            return true;
    return false;
}

// No push button of the window is default or auto-default: Enter presses none.
void noDefaultButtons(QWidget* window)
{
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (b->window() != window->window())
            continue;   // a dialog of its own (a message box) keeps its buttons
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

// Sees the Enter a field left to its window (a field that acts on Enter
// has acted by then) and moves the focus on.
class EnterFilter : public QObject {
public:
    explicit EnterFilter(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show) {
            noDefaultButtons(m_window);
            return false;
        }
        if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent*>(event)))
            return false;
        QWidget* f = QApplication::focusWidget();
        if (f && f != m_window && !m_window->isAncestorOf(f))
            return false;
        event->accept();
        if (f && (keeps(f, m_window) || inItemView(f, m_window)))
            return true;
        if (QWidget* next = nextField(f ? f : m_window.data()))
            next->setFocus(Qt::TabFocusReason);
        return true;
    }

private:
    QPointer<QWidget> m_window;
};

}  // namespace

// Gathers what is typed into a date box, each key also going to the box as
// before, and sets the box's date once the keys make a whole date.
class WholeDates : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::FocusIn)
            return false;
        auto* box = qobject_cast<QDateTimeEdit*>(watched);
        if (!box)
            return false;
        if (box != m_box || event->type() == QEvent::FocusIn) {
            m_box = box;
            m_typed.clear();
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString t = static_cast<QKeyEvent*>(event)->text();
        const bool dateChar = t.size() == 1 && (t[0].isDigit() || QStringLiteral("-/.").contains(t[0]));
        if (!dateChar || box->isReadOnly()) {
            m_typed.clear();
            return false;
        }
        if (m_typed.isEmpty())
            m_time = box->time();
        m_typed += t;
        const QDate d = wholeDate(m_typed);
        if (!d.isValid())
            return false;
        m_typed.clear();
        // the box has its key first: what it made of the keys (a separator
        // moves it on to the time) is replaced by the date at the time before
        QPointer<QDateTimeEdit> at = box;
        const QDateTime meant(d, m_time);
        QMetaObject::invokeMethod(
            this, [at, meant] {
                if (at && at->dateTime() != meant) {
                    at->setDateTime(meant);
                    at->setSelectedSection(QDateTimeEdit::YearSection);
                }
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    // The date the typed text ends with, when it ends with a whole one.
    static QDate wholeDate(const QString& typed)
    {
        const QString digits = typed.right(8);
        if (digits.size() == 8 && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
            if (const QDate d = QDate::fromString(digits, QStringLiteral("yyyyMMdd")); d.isValid())
                return d;
        const QString written = typed.right(10);
        for (const char* f : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy.MM.dd"})
            if (const QDate d = QDate::fromString(written, QLatin1String(f)); d.isValid())
                return d;
        return {};
    }

    QPointer<QDateTimeEdit> m_box;
    QString m_typed;
    QTime m_time;   // the box's time when the typing began
};

void discardSearchChars(QLineEdit* edit) { edit->installEventFilter(new CharFilter(edit)); }

void wholeDatesTake()
{
    static QPointer<WholeDates> filter;
    if (!filter) {
        filter = new WholeDates(qApp);
        qApp->installEventFilter(filter);
    }
}

bool isField(const QWidget* w)
{
    if (!w || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
        return false;
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return !e->isReadOnly() && owner(const_cast<QWidget*>(w)) == w;
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return !s->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return !t->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return !t->isReadOnly();
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QCheckBox*>(w) ||
           qobject_cast<const QRadioButton*>(w);
}

QWidget* nextField(QWidget* from)
{
    if (!from)
        return nullptr;
    QWidget* start = owner(from);
    QWidget* window = start->window();
    QWidget* w = start->nextInFocusChain();
    // the chain is a ring over the window's widgets; a broken one ends the walk
    for (int guard = 0; w && w != start && guard < 100000; ++guard, w = w->nextInFocusChain())
        if (w->window() == window && isField(w))
            return w;
    return nullptr;
}

void keepsEnter(QWidget* field) { field->setProperty(keepsEnterProperty, true); }

void enterMovesFocus(QWidget* window)
{
    noDefaultButtons(window);
    window->installEventFilter(new EnterFilter(window));
}

void onKey(QWidget* window, const QKeySequence& key, std::function<void()> action)
{
    auto* s = new QShortcut(key, window);
    s->setContext(Qt::WindowShortcut);
    QObject::connect(s, &QShortcut::activated, window, std::move(action));
}

void giveKeysBack(const QPointer<QWidget>& covered)
{
    if (!covered || !covered->isVisible())
        return;
    covered->activateWindow();
    // at once, not when the platform answers: a notice raised straight
    // after is parented to the active window, and one without a parent
    // gives the keys to no window when it closes
    QApplication::setActiveWindow(covered);
}

}  // namespace windowkeys
