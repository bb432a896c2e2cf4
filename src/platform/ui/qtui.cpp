#include "platform/ui/qtui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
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
    // questions name the keys 【是(Y)】 and 【否(N)】
    if (QAbstractButton* b = box.button(QMessageBox::Yes))
        b->setShortcut(QKeySequence(Qt::Key_Y));
    if (QAbstractButton* b = box.button(QMessageBox::No))
        b->setShortcut(QKeySequence(Qt::Key_N));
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

namespace {
// The file list's size, type and date columns in Chinese, whatever locale
// the machine runs under: Qt writes them in the system's ("KiB", "Folder",
// "13 Dec").
class ChineseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() == 0)
            return QIdentityProxyModel::data(index, role);
        const QFileInfo f = files->fileInfo(mapToSource(index));
        const QLocale zh(QLocale::Chinese, QLocale::China);
        switch (index.column()) {
        case 1:
            return f.isDir() ? QString() : zh.formattedDataSize(f.size(), 1, QLocale::DataSizeTraditionalFormat);
        case 2:
            return f.isDir() ? QStringLiteral("文件夹") : QIdentityProxyModel::data(index, role);
        case 3:
            return zh.toString(f.lastModified(), QStringLiteral("yyyy-MM-dd HH:mm"));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

// Qt's file dialog, wide enough for its name, size, type and date columns
// on a 1366×768 screen.
QString runFileDialog(const QString& caption, const QString& folder, const QString& filter,
                      QFileDialog::FileMode mode, QFileDialog::AcceptMode accept)
{
    QFileDialog dlg(activeParent(), caption, folder, filter);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(mode);
    dlg.setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dlg.setOption(QFileDialog::ShowDirsOnly);
    dlg.setViewMode(QFileDialog::Detail);
    dlg.setProxyModel(new ChineseFileColumns(&dlg));
    dlg.resize(900, 540);
    if (auto* list = dlg.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        list->header()->resizeSection(0, 360);
        list->header()->resizeSection(3, 150);
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}
}  // namespace

QString QtUi::openFileName(const QString& caption, const QString& folder, const QString& filter)
{
    return runFileDialog(caption, folder, filter, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
}

QString QtUi::saveFileName(const QString& caption, const QString& suggested, const QString& filter)
{
    return runFileDialog(caption, suggested, filter, QFileDialog::AnyFile, QFileDialog::AcceptSave);
}

QString QtUi::folderName(const QString& caption, const QString& folder)
{
    return runFileDialog(caption, folder, QString(), QFileDialog::Directory, QFileDialog::AcceptOpen);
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
