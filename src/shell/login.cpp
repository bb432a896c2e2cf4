#include "shell/login.h"

#include "core/datamodule.h"
#include "core/loginstate.h"
#include "core/oplog.h"
#include "core/schema.h"
#include "core/textutil.h"
#include "coreui/combos.h"
#include "platform/ui/errorhandler.h"
#include "platform/ui/progress.h"
#include "platform/ui/ui.h"
#include "shell/loading.h"
#include "shell/params.h"
#include "shell/brandpaint.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

std::function<void(const QString&, const QString&)> TF_Login::setStatusPanes;
std::function<void()> TF_Login::startPostLoginTimer;
std::function<void()> TF_Login::applyOperatorSkin;
std::function<void()> TF_Login::terminateApplication = [] { QCoreApplication::exit(0); };

QString localIpAddress()
{
    QString found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return QStringLiteral("127.0.0.1");
    for (ifaddrs* a = list; a && found.isEmpty(); a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            found = QString::fromLatin1(text);
    }
    freeifaddrs(list);
    return found.isEmpty() ? QStringLiteral("127.0.0.1") : found;
}

namespace {


class Banner : public QWidget {
public:
    explicit Banner(QWidget* parent) : QWidget(parent) { setFixedHeight(86); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        brandpaint::fillGround(p, rect(), QColor(0x1f, 0x4e, 0x8c), QColor(0x3f, 0x9b, 0xc9));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 30));
        p.drawEllipse(QPointF(width() - 40, 10), 70, 70);
        brandpaint::drawText(p, font(), 24, true, rect().adjusted(24, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             brandName + QStringLiteral("进销存管理系统"));
    }
};

}  // namespace

TF_Login::TF_Login(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , comZt(new QComboBox(this))
    , comAdmin(new QComboBox(this))
    , tpwd(new QLineEdit(this))
    , lMsg(new QLabel(QStringLiteral("初始密码为空"), this))
    , btnOK(new QPushButton(QStringLiteral("确定(F5)"), this))
    , btnCancel(new QPushButton(QStringLiteral("取消(Esc)"), this))
{
    setObjectName(QStringLiteral("F_Login"));
    comZt->setObjectName(QStringLiteral("comZt"));
    comAdmin->setObjectName(QStringLiteral("comAdmin"));
    tpwd->setObjectName(QStringLiteral("tpwd"));
    tpwd->setEchoMode(QLineEdit::Password);
    tpwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));   // "*"
    lMsg->setStyleSheet(QStringLiteral("color: #c0392b;"));
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    auto* form = new QGridLayout;
    form->setContentsMargins(36, 18, 36, 6);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    form->addWidget(new QLabel(QStringLiteral("帐套名称："), this), 0, 0);
    form->addWidget(comZt, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("用户名称："), this), 1, 0);
    form->addWidget(comAdmin, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("用户密码："), this), 2, 0);
    form->addWidget(tpwd, 2, 1);
    form->addWidget(lMsg, 3, 1);
    form->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(36, 4, 36, 18);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new Banner(this));
    outer->addLayout(form);
    outer->addLayout(buttons);
    setFixedSize(420, 290);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    connect(btnOK, &QPushButton::clicked, this, &TF_Login::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TF_Login::btnCancelClick);
    connect(comZt, &QComboBox::currentIndexChanged, this, &TF_Login::comZtPropertiesChange);
    connect(comAdmin, &QComboBox::currentIndexChanged, this, &TF_Login::setPwd);
    // the operator chosen, the password is what is typed next
    connect(comAdmin, &QComboBox::activated, tpwd, [this] { tpwd->setFocus(Qt::OtherFocusReason); });
    comAdmin->view()->installEventFilter(this);
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_F5), int(Qt::Key_Escape)})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, [this, key] { FormKeyDown(key); });
}

// The Enter that chooses the operator in the open drop-down comes on to the
// window's keys after the choice, with the focus on the password already:
// it is spent on the choice and logs no one in.
bool TF_Login::eventFilter(QObject* o, QEvent* e)
{
    if (o == comAdmin->view() && e->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_operatorJustChosen = true;
            QTimer::singleShot(0, this, [this] { m_operatorJustChosen = false; });
        }
    }
    return QDialog::eventFilter(o, e);
}

void TF_Login::FormKeyDown(int key)
{
    // Enter on the account set or the operator moves on to the next field;
    // only the password's Enter (or F5) logs in
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (m_operatorJustChosen) {
            m_operatorJustChosen = false;
            return;
        }
        QWidget* at = QApplication::focusWidget();
        if (at == comZt) {
            comAdmin->setFocus(Qt::TabFocusReason);
            return;
        }
        if (at == comAdmin) {
            tpwd->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F5) {
        // a second Enter while the login runs must not log in twice
        if (btnOK->isEnabled())
            btnOKClick();
    } else if (key == Qt::Key_Escape) {
        btnCancelClick();
    }
}

void TF_Login::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TF_Login::FormActivate()
{
    setWindowTitle(brandName + QStringLiteral("进销存管理系统 ---- 操作员登录"));
    btnOK->setEnabled(true);
    ztLoading = QStringLiteral("1");
    try {
        openCatalogDb();
        fillAccountSetCombo(comZt, QStringLiteral("jxc_xtzt"), QStringLiteral("zt_name"), QStringLiteral("zt_dbname"),
                            QStringLiteral("zt_sn"));
        if (comZt->count() > 0)
            comZt->setCurrentIndex(0);
        closeCatalogDb();
    } catch (const std::exception& e) {
        // An unreadable catalogue leaves the list empty; the login then
        // refuses with a clear message instead of entering no set at all.
        comZt->clear();
        try {
            closeCatalogDb();
        } catch (...) {
        }
        const auto* dbe = dynamic_cast<const db::DbError*>(&e);
        ErrorHandler::handle(dbe ? dbe->message() : QString::fromUtf8(e.what()));
    }
    setAdminValue();
    ztLoading = QStringLiteral("0");
    loginDone.clear();
}

void TF_Login::setAdminValue()
{
    if (comZt->currentIndex() >= 0) {
        const QString previous = F_DataModule->accountDbFile;
        try {
            connectAccountDb(getCxComboKey(comZt, comZt->currentIndex()));
        } catch (...) {
            ztLoading = QStringLiteral("0");
            // Stay on the database that was connected before.
            try {
                if (!previous.isEmpty() && !F_DataModule->ADOConn.isOpen())
                    connectAccountDb(previous);
            } catch (...) {
            }
        }
    }
    // The fill must not run the password hint per item: the hint reads
    // through the same work query the fill walks.
    const QSignalBlocker quiet(comAdmin);
    try {
        fillKeyedComboWhere(comAdmin, QStringLiteral("jxc_admin"), QStringLiteral("a_name"), QStringLiteral("a_sn"),
                            QStringLiteral("id"), QStringLiteral("where a_jyt=0"), QString());
    } catch (...) {
        // a book from before the column a_jyt
        fillCxCombo(comAdmin, QStringLiteral("jxc_admin"), QStringLiteral("a_name"), QStringLiteral("id"),
                    QStringLiteral("0"), QString());
    }
    if (comAdmin->count() > 0)
        comAdmin->setCurrentIndex(0);
    setPwd();
    tpwd->clear();
    tpwd->setFocus();
}

void TF_Login::setPwd()
{
    lMsg->clear();
    if (comAdmin->currentIndex() < 0)
        return;
    const QString pwd = getScalar(QStringLiteral("select a_pwd from jxc_admin where a_name=:a"),
                                  db::Params::of({{"a", comAdmin->currentText()}}));
    if (pwd.isEmpty())
        lMsg->setText(QStringLiteral("初始密码为空"));
}

void TF_Login::comZtPropertiesChange()
{
    if (ztLoading == QLatin1String("0"))
        setAdminValue();
}

void TF_Login::btnOKClick()
{
    if (comZt->currentIndex() < 0) {
        showMessage(QStringLiteral("没有可以登录的帐套，请检查帐套数据库 data\\codeinfo.dll！"));
        return;
    }
    // The operator list may come from another book when the chosen set
    // could not be connected: never log in under the wrong set.
    const QString setFile = getCxComboKey(comZt, comZt->currentIndex());
    if (F_DataModule->accountDbFile != setFile || !F_DataModule->ADOConn.isOpen()) {
        try {
            connectAccountDb(setFile);
        } catch (const db::DbError& e) {
            showMessage(QStringLiteral("帐套数据库无法打开，请重新选择帐套！\r\n\r\n") + e.message());
            return;
        }
        setAdminValue();
        return;
    }

    // A book nobody may write would take the login and then refuse every
    // save: say so now.
    if (accountDb().isReadOnly()) {
        showMessage(QStringLiteral("帐套数据库文件 data\\") + setFile
                    + QStringLiteral(" 是只读的，不能保存任何数据！\r\n\r\n请修改该文件及其所在文件夹的访问权限，然后再使用本系统。"));
        return;
    }

    // The operator's row by the bound name; the password compared exactly,
    // case included, in the cleaned form it is stored in. An operator stored
    // without any password (NULL) logs in with an empty one.
    const QString typed = sanitizeName(tpwd->text().trimmed());
    const db::Result who = accountDb().query(
        QStringLiteral("select a_name,a_sn,r_sn,a_pwd from jxc_admin where a_name=:n order by id"),
        db::Params::of({{"n", comAdmin->currentText()}}));
    const QVector<QVariant>* match = nullptr;
    for (const auto& row : who.rows)
        if (row[0].toString() == comAdmin->currentText() && row[3].toString() == typed) {
            match = &row;
            break;
        }
    if (!match) {
        Ui::get().notice(QStringLiteral("用户密码不正确，请重新输入！"));
        tpwd->clear();
        tpwd->setFocus();
        return;
    }
    btnOK->setEnabled(false);
    // The login's own writes (the upgrade of an older book, the log line)
    // go in together before the operator counts as logged in: on a busy
    // book the login stays on this window with nothing changed.
    struct State {
        QString ip, name, sn, role, db, set;
    };
    const State before{localIp, curAdminName, curAdminSn, curRoleSn, curZtDbName, curZtName};
    localIp = localIpAddress();
    curAdminName = (*match)[0].toString();
    curAdminSn = (*match)[1].toString();
    curRoleSn = (*match)[2].toString();
    curZtDbName = setFile;
    curZtName = comZt->currentText();
    try {
        db::Transaction t(accountDb());
        // an older large book gets its ledger's month figures once
        WorkProgress bar(QStringLiteral("正在整理帐套数据，请稍候..."), 0, WorkProgress::Cancel::None);
        upgradeDatabase([&bar](int done, int total) { bar.step(done, total); });
        bar.close();
        writeLog(QStringLiteral("登录系统"));
        t.commit();
    } catch (const std::exception& e) {
        const auto* dbe = dynamic_cast<const db::DbError*>(&e);
        localIp = before.ip;
        curAdminName = before.name;
        curAdminSn = before.sn;
        curRoleSn = before.role;
        curZtDbName = before.db;
        curZtName = before.set;
        btnOK->setEnabled(true);
        showMessage(QStringLiteral("登录没有完成：") + (dbe ? dbe->message() : QString::fromUtf8(e.what())));
        tpwd->setFocus();
        return;
    }
    loginDone = QStringLiteral("1");
    if (setStatusPanes)
        setStatusPanes(QStringLiteral("操作员：") + curAdminName, QStringLiteral("当前帐套:") + curZtName);
    if (startPostLoginTimer)
        startPostLoginTimer();
    try {
        loadSystemParameters();
    } catch (...) {
    }
    if (applyOperatorSkin)
        applyOperatorSkin();
    accept();
}

void TF_Login::btnCancelClick()
{
    if (editMode == QLatin1String("hb"))
        loginDone = QStringLiteral("1");
    reject();
}

void TF_Login::done(int result)
{
    // A shift change that ends without a login keeps working in the set of
    // the operator still logged in.
    if (result != QDialog::Accepted && editMode == QLatin1String("hb") && !curZtDbName.isEmpty()
        && (F_DataModule->accountDbFile != curZtDbName || !F_DataModule->ADOConn.isOpen()))
        ErrorHandler::guard([] { connectAccountDb(curZtDbName); });
    QDialog::done(result);
    FormClose();
}

void TF_Login::FormClose()
{
    if (loginDone != QLatin1String("1") && terminateApplication)
        terminateApplication();
}
