#include "support/typing.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

void typeText(QWidget* w, const QString& text)
{
    QString run;
    auto commit = [&] {
        if (run.isEmpty())
            return;
        // an input method commits only to a widget that takes it (a
        // read-only box does not)
        if (!w->testAttribute(Qt::WA_InputMethodEnabled)) {
            run.clear();
            return;
        }
        QInputMethodEvent e;
        e.setCommitString(run);
        QApplication::sendEvent(w, &e);
        run.clear();
    };
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            commit();
            QTest::keyClicks(w, QString(c));
        } else {
            run += c;
        }
    }
    commit();
}
