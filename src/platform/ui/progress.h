#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

// Long work done on the window's thread a step at a time: once it takes a
// moment, a box over the windows says how far it is and offers 取消, and
// the windows' events are handled between the steps, so they keep
// painting and the box answers. Nothing shows for work that ends at once.
class WorkProgress {
public:
    // total 0: how far the work is is not known (a busy bar).
    WorkProgress(const QString& label, int total = 0);
    ~WorkProgress();
    // false once the clerk chose 取消; done of the total.
    bool step(int done = 0);
    bool cancelled() const { return m_cancelled; }
    // The moment after which the box shows (tests may shorten it).
    static int delayMs();
    static void setDelayMs(int ms);

private:
    QString m_label;
    int m_total;
    bool m_cancelled = false;
    QElapsedTimer m_clock;
    qint64 m_lastEvents = 0;
    QPointer<QProgressDialog> m_dialog;   // over the window the work is for
    QPointer<QWidget> m_focus;            // where the keys went before it showed
};
