/*
 * Serves a fixed time while g_fixed is valid, otherwise the system clock's local time.
 */
#include "platform/os/clock.h"

namespace {
QDateTime g_fixed;
}

QDate Clock::today() { return now().date(); }

QDateTime Clock::now()
{
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& at) { g_fixed = at; }
void Clock::setReal() { g_fixed = QDateTime(); }
