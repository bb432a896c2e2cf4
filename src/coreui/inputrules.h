#pragma once
#include <QChar>
#include <QString>

class QDateEdit;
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

// Parses a typed number; throws std::invalid_argument for anything else.
double parseTypedNumber(const QString& text);
// Whether a cell may take the typed text as its number; an empty text
// stands for 0.
bool isTypedNumber(const QString& text);

// A date picked after today: asks whether it is meant (true when it is).
// Dates up to today are never asked about.
bool futureDateMeant(const QString& date);
// A date dialog's picker asks about a future date once per change: state
// "0" asks, "2" keeps the answer yes, "1" has put the old date back.
void askFutureDateOnce(QDateEdit* date, QString& state, const QString& oldDate);

// A caption in column col and an empty value label beside it.
QLabel* addValueLabel(QGridLayout* grid, const QString& caption, int row, int col = 0);

// A push button with its object name.
QPushButton* namedButton(const QString& name, const QString& caption, QWidget* parent);
