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
