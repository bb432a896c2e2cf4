#pragma once
#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

// Keyboard behaviour the list, chooser, edit and document windows share.
namespace windowkeys {
// Typed characters the key edits of list and chooser windows refuse:
// ! % & ' , = ? @ [ \ ] ^ and the double quote.
void discardSearchChars(QLineEdit* edit);

// Enter moves the focus to the next field of the window, in the order of
// the form (the focus chain), and wraps round after the last one. Fields
// are the line, number and date edits, combos and check boxes that are
// shown, enabled and not read-only; buttons, grids and tabs are passed
// over. Enter never presses a button: the window's push buttons (also
// those made later) are neither default nor auto-default, and Enter on a
// focused button moves on as well. Only a key of the window (F5) or a
// click acts. A field handles Enter first: a search box's returnPressed
// runs, then the focus moves on; Enter on a grid does nothing here.
void enterMovesFocus(QWidget* window);
// A field whose Enter is its own (a barcode box adding the scanned goods,
// a search box taking the focus elsewhere): after the field has had it,
// Enter stays there instead of moving the focus.
void keepsEnter(QWidget* field);
// The field Enter moves to from `from` in its window; nullptr when the
// window has no other field.
QWidget* nextField(QWidget* from);
// Whether Enter treats the widget as a field.
bool isField(const QWidget* w);

// From now on a whole date typed into any date box of the program
// ("20261214", "2026-12-14", "2026/12/14") becomes its date wherever the
// cursor stood: the box alone takes digits only into a selected part.
void wholeDatesTake();

// Runs the action when the key is pressed anywhere in the window.
void onKey(QWidget* window, const QKeySequence& key, std::function<void()> action);

// Makes the window a box covered (a progress box, now gone) the active one
// again, if it is still shown: not every platform hands the keys back.
void giveKeysBack(const QPointer<QWidget>& covered);
}  // namespace windowkeys
