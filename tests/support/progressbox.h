#pragma once
// The progress box of long work (WorkProgress) as the clerk meets it: shown
// at the work's first step, and its 取消 clicked as soon as it shows.
#include "platform/ui/progress.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

namespace clerk {

class ProgressBox {
public:
    // cancel: 取消 is clicked once the box shows; else it is only watched.
    explicit ProgressBox(bool cancel) : m_delay(WorkProgress::delayMs())
    {
        WorkProgress::setDelayMs(0);
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, cancel] {
            auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("WorkProgress") || !box->isVisible())
                return;
            ++m_shown;
            m_caption = box->findChild<QPushButton*>() ? box->findChild<QPushButton*>()->text() : QString();
            if (cancel && !m_clicked) {
                m_clicked = true;
                box->findChild<QPushButton*>()->click();
            }
        });
        m_timer.start();
    }
    ~ProgressBox() { WorkProgress::setDelayMs(m_delay); }
    bool shown() const { return m_shown > 0; }
    // the caption of its button
    QString button() const { return m_caption; }

private:
    int m_delay;
    QTimer m_timer;
    int m_shown = 0;
    bool m_clicked = false;
    QString m_caption;
};

}  // namespace clerk
