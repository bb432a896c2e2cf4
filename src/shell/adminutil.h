#pragma once
#include <QString>
#include <functional>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

// What the administration windows share.
namespace adminutil {

// The row of a dialog's two buttons, right-aligned: okText ("确定(F5)") and
// exitText ("退出(Esc)"). The first button and F5 run ok; the second
// button runs exit, or rejects the dialog when exit is not given; Esc runs
// esc when given, else what the second button does.
QHBoxLayout* okExitButtons(QDialog* dialog, const QString& okText, const QString& exitText,
                           std::function<void()> ok, std::function<void()> exit = {},
                           std::function<void()> esc = {});

// The narrow "..." button beside a path field that opens a chooser.
QPushButton* pickButton(QWidget* parent);

}  // namespace adminutil
