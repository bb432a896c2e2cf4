#include "platform/ui/qtui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QTranslator>
#include <QUrl>
#include <memory>

namespace {
std::unique_ptr<Ui> g_ui;

QWidget* activeParent() { return QApplication::activeWindow(); }

// A box sized by a short text is narrower than its title bar needs beside
// the window manager's buttons, which then cut the title to "系…".
void fitTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const int title = box.fontMetrics().horizontalAdvance(box.windowTitle());
    grid->addItem(new QSpacerItem(title * 3 / 2 + 200, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(),
                  0, 1, grid->columnCount());
}

// Questions and notices answer in the system's words.
int runBox(QMessageBox& box)
{
    const std::pair<QMessageBox::StandardButton, const char*> words[] = {
        {QMessageBox::Ok, "确定"}, {QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}, {QMessageBox::Cancel, "取消"}};
    for (const auto& [which, text] : words)
        if (QAbstractButton* b = box.button(which))
            b->setText(QString::fromUtf8(text));
    fitTitle(box);
    return box.exec();
}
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
    runBox(box);
}

bool QtUi::ask(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Yes | QMessageBox::No, activeParent());
    return runBox(box) == QMessageBox::Yes;
}

Ui::Answer QtUi::askYesNoCancel(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Information, title, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, activeParent());
    const int r = runBox(box);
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

bool installQtTranslation()
{
    static QTranslator* installed = nullptr;
    if (installed)
        return true;
    auto* t = new QTranslator(qApp);
    for (const QString& dir : {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)})
        if (t->load(QStringLiteral("qtbase_zh_CN"), dir) && QCoreApplication::installTranslator(t)) {
            installed = t;
            return true;
        }
    delete t;
    return false;
}
