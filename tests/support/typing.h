#pragma once
#include <QString>

class QWidget;

// Types text into w as a clerk does: plain characters by key presses,
// Chinese as the input method commits it (QTest presses only ASCII keys).
void typeText(QWidget* w, const QString& text);
