#pragma once
#include <QDate>
#include <QDateTime>

// The system's idea of "now". Tests fix it; the program uses the real clock.
class Clock {
public:
    static QDate today();
    static QDateTime now();
    static void setFixed(const QDateTime& at);   // tests
    static void setReal();
};
