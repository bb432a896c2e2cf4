#pragma once
#include "core/numberinput.h"

#include <QChar>
#include <QString>
#include <optional>

class QDateEdit;
class QDateTimeEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// A switch written "0" or "False" is off (an empty one is not).
bool settingOff(const QString& text);

// Characters the search and note edits refuse.
bool isRefusedSearchChar(QChar c);
// Installs the refusal on an edit.
void refuseSearchChars(QLineEdit* edit);
// A long name put into the box shows from its start, whole on hover.
void showNameFromStart(QLineEdit* box);

// Parses a typed number; throws std::invalid_argument for anything else.
double parseTypedNumber(const QString& text);
// Whether a cell may take the typed text as its number; an empty text
// stands for 0.
bool isTypedNumber(const QString& text);
// A figure typed into a number box or a cell, read as every number box
// reads it: an emptied text is 0 (what the window checks next decides on
// it); else the number with the figure's sign, or nothing with why set
// ("“-3”不能为负数") when it is no number of that sign the book keeps.
// With what (the box's or column's name) a number of the wrong sign is
// refused by that name instead ("数量不能为负数").
std::optional<double> readTyped(const QString& text, numberinput::Sign sign, QString* why = nullptr,
                                const QString& what = {});
// The caption a field stands beside (its buddy, or the label before it in
// its layout) without its colon: "数量" for "数量：". Empty when none.
QString fieldCaption(const QWidget* field);

// A date picked after today: asks whether it is meant (true when it is).
// Dates up to today are never asked about.
bool futureDateMeant(const QString& date);
// A date dialog's picker asks about a future date once per change: state
// "0" asks, "2" keeps the answer yes, "1" has put the old date back. True
// when it has: the question's box took the focus from the date, and leaving
// it may have drawn the refused date's number, which the caller mends.
bool askFutureDateOnce(QDateTimeEdit* date, QString& state, const QString& oldDate);

// The caption shows and hides with its field from now on: alone it reads as
// a value missing (a field hidden for want of a right, say).
void captionFollows(QLabel* caption, QWidget* field);
// A caption in column col and the field beside it, the caption following
// the field; answers the caption.
QLabel* addCaptioned(QGridLayout* grid, const QString& caption, QWidget* field, int row, int col = 0);
// A caption in column col and an empty value label beside it.
QLabel* addValueLabel(QGridLayout* grid, const QString& caption, int row, int col = 0);

// A push button with its object name.
QPushButton* namedButton(const QString& name, const QString& caption, QWidget* parent);
