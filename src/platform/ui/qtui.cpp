#include "platform/ui/qtui.h"
#include "platform/os/programfolder.h"
#include "platform/ui/windowkeys.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QDir>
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
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSpacerItem>
#include <QTranslator>
#include <QUrl>
#include <algorithm>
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
    const QPointer<QWidget> over = box.parentWidget();
    const int answer = box.exec();
    windowkeys::giveKeysBack(over);
    return answer;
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

namespace {
// A plain widget shown the first time is placed as a dialog places itself:
// over the middle of the window it opens from (the screen's, without one),
// within the screen. Where the clerk moves it afterwards, it stays.
void placeAsDialog(QWidget* w)
{
    if (w->testAttribute(Qt::WA_Moved))
        return;
    const QWidget* from = QApplication::activeWindow();
    QScreen* screen = from ? from->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    QRect r(QPoint(), w->size());
    r.moveCenter(from ? from->frameGeometry().center() : room.center());
    w->move(std::clamp(r.left(), room.left(), std::max(room.left(), room.right() + 1 - r.width())),
            std::clamp(r.top(), room.top(), std::max(room.top(), room.bottom() + 1 - r.height())));
}
}  // namespace

int QtUi::showModal(QWidget* window)
{
    const QPointer<QWidget> from = QApplication::activeWindow();
    if (auto* dlg = qobject_cast<QDialog*>(window)) {
        const int result = dlg->exec();
        windowkeys::giveKeysBack(from);
        return result;
    }
    // A plain widget: run it as an application-modal window until it closes.
    QPointer<QWidget> w(window);
    w->setWindowModality(Qt::ApplicationModal);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    placeAsDialog(w);
    w->show();
    QEventLoop loop;
    while (w && w->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    windowkeys::giveKeysBack(from);
    return 0;
}

namespace {
// The types a file dialog names, by their extension.
struct FileKind {
    const char* suffix;
    const char* name;
    const char* family;   // the name of an entry of several kinds of it
};
constexpr FileKind kFileKinds[] = {
    {"xlsx", "Excel 工作簿", "Excel 工作簿"},       {"xls", "Excel 97-2003 工作簿", "Excel 工作簿"},
    {"bmp", "BMP 图片", "图片"},                    {"jpg", "JPEG 图片", "图片"},
    {"jpeg", "JPEG 图片", "图片"},                  {"png", "PNG 图片", "图片"},
    {"gif", "GIF 图片", "图片"},                    {"pdf", "PDF 文件", "PDF 文件"},
    {"html", "HTML 文件", "HTML 文件"},             {"htm", "HTML 文件", "HTML 文件"},
    {"rtf", "RTF 文件", "RTF 文件"},                {"fr3", "报表模板", "报表模板"},
    {"dat", "备份文件", "备份文件"},                {"csv", "CSV 文件", "CSV 文件"},
};

const FileKind* kindOf(const QString& pattern)
{
    const QString suffix = pattern.section(QLatin1Char('.'), -1).toLower();
    for (const FileKind& k : kFileKinds)
        if (pattern.startsWith(QLatin1String("*.")) && suffix == QLatin1String(k.suffix))
            return &k;
    return nullptr;
}

// The Chinese name of a dialog entry taking these patterns.
QString entryName(const QStringList& patterns)
{
    if (patterns.contains(QLatin1String("*")))
        return QStringLiteral("所有文件");
    QString family;
    for (const QString& p : patterns) {
        const FileKind* k = kindOf(p);
        const QString f = !k ? QString() : patterns.size() == 1 ? QString::fromUtf8(k->name) : QString::fromUtf8(k->family);
        if (f.isEmpty() || (!family.isEmpty() && f != family))
            return QStringLiteral("可打开的文件");
        family = f;
    }
    return family;
}

QStringList patternsIn(const QString& text)
{
    QStringList out;
    for (QString p : text.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("*.*"))
            p = QStringLiteral("*");
        if (!out.contains(p))
            out << p;
    }
    return out;
}
}  // namespace

QStringList fileDialogFilters(const QString& filter, bool open)
{
    // (name, patterns) of each entry as the caller wrote it
    QList<std::pair<QString, QStringList>> entries;
    const QString f = filter.trimmed();
    if (f.contains(QLatin1Char('|'))) {
        const QStringList parts = f.split(QLatin1Char('|'));
        for (int i = 0; i < parts.size(); i += 2) {
            const QString caption = parts[i].section(QLatin1Char('('), 0, 0).trimmed();
            entries.append({caption, patternsIn(i + 1 < parts.size() ? parts[i + 1] : parts[i])});
        }
    } else {
        for (const QString& e : f.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
            const int from = e.indexOf(QLatin1Char('('));
            const int to = e.lastIndexOf(QLatin1Char(')'));
            if (from >= 0 && to > from)
                entries.append({e.left(from).trimmed(), patternsIn(e.mid(from + 1, to - from - 1))});
            else
                entries.append({QString(), patternsIn(e)});
        }
    }
    QStringList out, all;
    for (auto& [caption, patterns] : entries) {
        if (patterns.isEmpty())
            continue;
        out << (caption.isEmpty() ? entryName(patterns) : caption) + QStringLiteral(" (") + patterns.join(u' ') + u')';
        for (const QString& p : patterns)
            if (!all.contains(p))
                all << p;
    }
    if (out.isEmpty())
        return {QStringLiteral("所有文件 (*)")};
    // what opens is shown at once, not type by type
    if (open && out.size() > 1 && !all.contains(QLatin1String("*")))
        out.prepend(entryName(all) + QStringLiteral(" (") + all.join(u' ') + u')');
    return out;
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
    // the translation calls the size column 体积, a word for volume
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && section == 1 && role == Qt::DisplayRole)
            return QStringLiteral("大小");
        return QIdentityProxyModel::headerData(section, o, role);
    }
};

// The key of a kind of file in the program's settings: the extensions the
// dialog offers ("xls_xlsx"), "folder" for a folder, "any" for all files.
QString folderKey(const QString& filter, QFileDialog::FileMode mode)
{
    if (mode == QFileDialog::Directory)
        return QStringLiteral("folder");
    static const QRegularExpression extension(QStringLiteral("\\*\\.(\\w+)"));
    QStringList extensions;
    for (auto it = extension.globalMatch(filter); it.hasNext();) {
        const QString e = it.next().captured(1).toLower();
        if (!extensions.contains(e))
            extensions << e;
    }
    extensions.sort();
    return extensions.isEmpty() ? QStringLiteral("any") : extensions.join(u'_');
}

QString settingsFile() { return ProgramFolder::file(QStringLiteral("settings.ini")); }

// Where a dialog opens: the folder or file the caller named; without a
// folder, the one last chosen for the kind of file (a name alone goes there).
QString startingPlace(const QString& given, const QString& key)
{
    if (!given.isEmpty() && !QFileInfo(given).isRelative())
        return given;
    const QString last = QSettings(settingsFile(), QSettings::IniFormat)
                             .value(QStringLiteral("LastFolder/") + key)
                             .toString();
    if (last.isEmpty() || !QFileInfo(last).isDir())
        return given;
    return given.isEmpty() ? last : QDir(last).filePath(given);
}

void rememberFolder(const QString& chosen, const QString& key, QFileDialog::FileMode mode)
{
    QSettings ini(settingsFile(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("LastFolder/") + key,
                 mode == QFileDialog::Directory ? chosen : QFileInfo(chosen).absolutePath());
}

// Qt's file dialog, wide enough for its name, size, type and date columns
// on a 1366×768 screen; it opens in the folder last chosen for the kind of
// file unless the caller names one.
QString runFileDialog(const QString& caption, const QString& folder, const QString& filter,
                      QFileDialog::FileMode mode, QFileDialog::AcceptMode accept)
{
    const QString key = folderKey(filter, mode);
    QFileDialog dlg(activeParent(), caption, startingPlace(folder, key));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(mode);
    dlg.setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dlg.setOption(QFileDialog::ShowDirsOnly);
    else
        dlg.setNameFilters(fileDialogFilters(filter, accept == QFileDialog::AcceptOpen));
    dlg.setViewMode(QFileDialog::Detail);
    dlg.setProxyModel(new ChineseFileColumns(&dlg));
    dlg.resize(900, 540);
    if (auto* list = dlg.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* h = list->header();
        h->resizeSection(0, 330);
        h->resizeSection(1, 100);   // "912.5 MB" whole
        h->resizeSection(2, 120);
        h->resizeSection(3, 150);
        // a size and a type ("Excel 工作表") are read whole: their columns
        // take what the folder's files need once the folder is read
        if (auto* files = dlg.findChild<QFileSystemModel*>())
            QObject::connect(
                files, &QFileSystemModel::directoryLoaded, list,
                [list, h] {
                    for (const int c : {1, 2}) {
                        const int least = h->sectionSize(c);
                        list->resizeColumnToContents(c);
                        if (h->sectionSize(c) < least)
                            h->resizeSection(c, least);
                    }
                },
                Qt::QueuedConnection);
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    const QString chosen = dlg.selectedFiles().constFirst();
    rememberFolder(chosen, key, mode);
    return chosen;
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
