#include "shell/adminutil.h"

#include "platform/ui/forms.h"
#include "platform/ui/ui.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QShortcut>
#include <QWidget>

#include <cstdio>
#include <sqlite3.h>

namespace adminutil {

int showWindow(QWidget* window)
{
    if (!window)
        return -1;
    if (window->metaObject()->indexOfMethod("FormActivate()") >= 0)
        QMetaObject::invokeMethod(window, "FormActivate", Qt::DirectConnection);
    return Ui::get().showModal(window);
}

int showByClassName(const QString& className)
{
    QWidget* w = Forms::byClassName(className);
    return w ? showWindow(w) : -1;
}

namespace {

class CharFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const QString t = static_cast<QKeyEvent*>(e)->text();
            static const QString refused = QStringLiteral("!%&',=?@[\\]^\"");
            if (t.size() == 1 && refused.contains(t))
                return true;
        }
        return QObject::eventFilter(o, e);
    }
};

class EnterFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if ((k == Qt::Key_Return || k == Qt::Key_Enter) && qobject_cast<QLineEdit*>(o)) {
                auto* w = static_cast<QWidget*>(o);
                if (QWidget* next = w->nextInFocusChain())
                    next->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }
};

}  // namespace

void discardSearchChars(QLineEdit* edit) { edit->installEventFilter(new CharFilter(edit)); }

void enterMovesFocus(QWidget* window)
{
    auto* f = new EnterFilter(window);
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        e->installEventFilter(f);
}

void onKey(QWidget* window, const QKeySequence& key, std::function<void()> action)
{
    auto* s = new QShortcut(key, window);
    s->setContext(Qt::WindowShortcut);
    QObject::connect(s, &QShortcut::activated, window, std::move(action));
}

QString quoted(QString text) { return text.replace(QLatin1Char('\''), QStringLiteral("''")); }

bool isAccountDatabase(const QString& path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("文件不存在"));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return fail(QStringLiteral("无法打开该文件"));
    }
    int found = 0;
    sqlite3_stmt* st = nullptr;
    const char* sql = "select count(*) from sqlite_master where type='table' and name in "
                      "('jxc_admin','jxc_role','jxc_xtcs','jxc_goods','jxc_goodslist','jxc_ysyfk')";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        found = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (found != 6)
        return fail(QStringLiteral("不是本系统的帐套数据文件"));
    return true;
}

bool replaceFileSafely(const QString& source, const QString& target, QString* error)
{
    const QString temp = target + QStringLiteral(".restore");
    QFile::remove(temp);
    QFile in(source);
    QFile out(temp);
    bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly);
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    ok = ok && out.flush();
    const QString why = !ok ? (in.error() != QFile::NoError ? in.errorString() : out.errorString()) : QString();
    out.close();
    if (ok && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    QFile::remove(temp);
    if (error)
        *error = ok ? QStringLiteral("无法替换 %1").arg(target) : why;
    return false;
}

}  // namespace adminutil
