#pragma once
// A clerk at the keyboard and mouse: the window on screen and active, keys
// and clicks sent through QTest to the widget that has the focus, so every
// filter, shortcut and parent sees them as it would see a keyboard's.
#include "support/scriptedui.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace clerk {

// Shows the window and makes it the active one.
inline void showActive(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
    QApplication::setActiveWindow(w->window());
    EXPECT_TRUE(QTest::qWaitForWindowActive(w)) << "window not active";
}

// A document window at the size it has on a clerk's screen, shown and
// made the active one.
inline void showDocWindow(QWidget* w)
{
    w->resize(1100, 680);
    showActive(w);
}

// The widget the keys go to.
inline QWidget* focus()
{
    QWidget* f = QApplication::focusWidget();
    EXPECT_NE(f, nullptr) << "no widget has the focus";
    return f;
}

// Types text where the focus is, key by key: a key that moves the focus
// (the first one typed on a grid cell opens its edit) sends the next ones
// there, as a keyboard does.
inline void type(const QString& text)
{
    for (const QChar c : text)
        if (QWidget* f = focus())
            QTest::keyClicks(f, QString(c));
}

// Presses one key where the focus is.
inline void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    if (QWidget* f = focus())
        QTest::keyClick(f, key, mods);
}

// Up on the date's year asks about the date a year ahead, answered 否.
// The question's box takes the focus from the date (here to elsewhere),
// which ends its edit; once the box is gone the focus is back on the date.
inline void refuseYearAhead(ScriptedUi& ui, QDateTimeEdit* date, QWidget* elsewhere)
{
    date->setFocus(Qt::TabFocusReason);
    date->setCurrentSection(QDateTimeEdit::YearSection);
    ui.onAsk = [elsewhere](const QString&) {
        elsewhere->setFocus(Qt::ActiveWindowFocusReason);
        QApplication::processEvents();
    };
    ui.answers.enqueue(Ui::No);
    press(Qt::Key_Up);
    ui.onAsk = nullptr;
    EXPECT_TRUE(ui.answers.isEmpty()) << "the date a year ahead was not asked about";
    date->setFocus(Qt::ActiveWindowFocusReason);
}

// Events handled until done() holds or ms have passed: what a key asked
// may come later, off the window's thread (a jump waiting for a count).
inline bool waitUntil(const std::function<bool()>& done, int ms = 10000)
{
    for (int waited = 0; !done() && waited < ms; waited += 10)
        QTest::qWait(10);
    return done();
}

// A left click in the middle of the widget (or at a point of it).
inline void click(QWidget* w, QPoint at = QPoint())
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
}

// A right click on a row of a list, through its window as the mouse sends
// it (the window shown); the menu that opened, null when none did.
inline QMenu* rightClick(QAbstractItemView* view, int row, int column = 0)
{
    const QPoint at = view->visualRect(view->model()->index(row, column)).center();
    QTest::mouseClick(view->window()->windowHandle(), Qt::RightButton, {}, view->viewport()->mapTo(view->window(), at));
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// A double-click on a cell of a list as the mouse makes it: the first
// press picks the cell the double-click then acts on.
inline void doubleClick(QAbstractItemView* view, int row, int column = 0)
{
    const QPoint at = view->visualRect(view->model()->index(row, column)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Types into a cell of a list in its window made active: the cell made
// current and the text typed on it (where the list edits in place the
// first key opens the edit),
// then Enter. An empty text clicks the current cell, which opens its edit
// with the text selected, and deletes it.
inline void typeInCell(QAbstractItemView* view, int row, int column, const QString& text)
{
    showActive(view->window());
    view->setFocus(Qt::OtherFocusReason);
    const QModelIndex at = view->model()->index(row, column);
    view->setCurrentIndex(at);
    if (text.isEmpty()) {
        click(view->viewport(), view->visualRect(at).center());
        press(Qt::Key_Delete);
    } else {
        type(text);
    }
    press(Qt::Key_Return);
}

// Confirms a dialog as the clerk does: a click on its OK button, or F5.
inline void confirm(QAbstractButton* ok, bool byClick)
{
    if (byClick)
        click(ok);
    else
        press(Qt::Key_F5);
    QApplication::processEvents();
}

// What a box refused is kept for the clerk to mend: the reason alone was
// shown, and the dialog stays open on the box, its text selected.
inline void expectKeptToMend(const ScriptedUi& ui, QWidget* dialog, QLineEdit* box, const QString& typed,
                             const QString& reason)
{
    EXPECT_EQ(ui.texts(), QStringList{reason});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->selectedText(), typed);
}

// Runs open, the clerk's command that shows a dialog of class D modally,
// with act done in the dialog shown and active; the dialog is then closed
// as Esc closes it, where act left it open. How often it was shown.
template <class D>
int inDialog(ScriptedUi& ui, const std::function<void()>& open, const std::function<void(D*)>& act)
{
    int shown = 0;
    ui.onModal = [&](QWidget* m) {
        auto* d = qobject_cast<D*>(m);
        if (!d)
            return 0;
        ++shown;
        showActive(d);
        act(d);
        if (d->isVisible())
            d->reject();
        return d->result();
    };
    open();
    ui.onModal = nullptr;
    return shown;
}

// The captions of a menu's shown items, in order.
inline QStringList menuItems(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            out << a->text();
    return out;
}

// The window as it is on screen, saved to <name>.png in the folder
// JXC_SHOTS names, to be looked at; nothing when it is not set.
inline void shot(QWidget* w, const QString& name)
{
    const QString folder = qEnvironmentVariable("JXC_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w->grab().save(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
}

// The whole screen as it is (under X: every window where it stands), to
// <name>.png in JXC_SHOTS; nothing when it is not set.
inline void screenShot(const QString& name)
{
    const QString folder = qEnvironmentVariable("JXC_SHOTS");
    QScreen* screen = QGuiApplication::primaryScreen();
    if (folder.isEmpty() || !screen)
        return;
    QDir().mkpath(folder);
    QApplication::processEvents();
    screen->grabWindow(0).save(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
}

}  // namespace clerk
