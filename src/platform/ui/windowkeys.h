#pragma once
#include <QKeySequence>
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

// Keyboard behaviour the list, chooser and edit windows share.
namespace windowkeys {
// Typed characters the key edits of list and chooser windows refuse:
// ! % & ' , = ? @ [ \ ] ^ and the double quote.
void discardSearchChars(QLineEdit* edit);
// Enter moves the focus to the next control of the window.
void enterMovesFocus(QWidget* window);
// Runs the action when the key is pressed anywhere in the window.
void onKey(QWidget* window, const QKeySequence& key, std::function<void()> action);
}  // namespace windowkeys
