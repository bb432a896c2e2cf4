#include "platform/ui/progress.h"
#include "platform/ui/windowkeys.h"

#include <QApplication>
#include <QProgressDialog>

namespace {
int g_delayMs = 300;
// how often the windows' events are seen to while the box shows
constexpr int kEventsEveryMs = 40;
}  // namespace

int WorkProgress::delayMs() { return g_delayMs; }

void WorkProgress::setDelayMs(int ms) { g_delayMs = ms; }

WorkProgress::WorkProgress(const QString& label, int total) : m_label(label), m_total(total) { m_clock.start(); }

WorkProgress::~WorkProgress()
{
    if (!m_dialog)
        return;
    delete m_dialog.data();
    // the keys go on where they went before the box
    if (m_focus) {
        windowkeys::giveKeysBack(m_focus->window());
        m_focus->setFocus();
    }
}

bool WorkProgress::step(int done)
{
    if (m_cancelled)
        return false;
    const qint64 now = m_clock.elapsed();
    if (!m_dialog) {
        if (now < g_delayMs || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return true;
        m_focus = QApplication::focusWidget();
        m_dialog = new QProgressDialog(m_label, QStringLiteral("取消"), 0, m_total,
                                                     QApplication::activeWindow());
        m_dialog->setObjectName(QStringLiteral("WorkProgress"));
        m_dialog->setWindowTitle(QStringLiteral("系统提示"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setValue(0);
        m_dialog->show();
    } else if (now - m_lastEvents < kEventsEveryMs) {
        return true;
    }
    m_lastEvents = now;
    if (m_total > 0)
        m_dialog->setValue(std::min(done, m_total));
    QCoreApplication::processEvents();
    // the window under it closed meanwhile: so did the work's
    m_cancelled = !m_dialog || m_dialog->wasCanceled();
    return !m_cancelled;
}
