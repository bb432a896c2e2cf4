#include "platform/ui/qtui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <memory>

namespace {
std::unique_ptr<Ui> g_ui;

QWidget* activeParent() { return QApplication::activeWindow(); }
}

Ui& Ui::get()
{
    if (!g_ui)
        g_ui = std::make_unique<QtUi>();
    return *g_ui;
}

void Ui::install(Ui* ui) { g_ui.reset(ui); }

void QtUi::notice(const QString& text, const QString& title, bool plain)
{
    QMessageBox box(plain ? QMessageBox::NoIcon : QMessageBox::Information, title, text, QMessageBox::Ok,
                    activeParent());
    box.exec();
}

bool QtUi::ask(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Yes | QMessageBox::No, activeParent());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    return box.exec() == QMessageBox::Yes;
}

Ui::Answer QtUi::askYesNoCancel(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Information, title, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, activeParent());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    const int r = box.exec();
    return r == QMessageBox::Yes ? Yes : r == QMessageBox::No ? No : Cancel;
}

int QtUi::showModal(QWidget* window)
{
    if (auto* dlg = qobject_cast<QDialog*>(window))
        return dlg->exec();
    // A plain widget: run it as an application-modal window until it closes.
    QPointer<QWidget> w(window);
    w->setWindowModality(Qt::ApplicationModal);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    QEventLoop loop;
    while (w && w->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return 0;
}

QString QtUi::openFileName(const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(activeParent(), caption, folder, filter);
}

QString QtUi::saveFileName(const QString& caption, const QString& suggested, const QString& filter)
{
    return QFileDialog::getSaveFileName(activeParent(), caption, suggested, filter);
}

QString QtUi::folderName(const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(activeParent(), caption, folder);
}

bool QtUi::shellOpen(const QString& path)
{
    // Web addresses ("http://...") open as they are; anything else is a file.
    const QUrl url(path);
    if (url.scheme().size() > 1)
        return QDesktopServices::openUrl(url);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
