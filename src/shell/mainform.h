#pragma once
#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>
#include <QVector>
#include <functional>

class QLabel;
class QPainter;
class QToolButton;

// The main window: a top bar of tool buttons, a left bar of six panel
// buttons, the centre panel of work buttons, a right bar of shortcut
// buttons and the status bar. Every work button checks the operator's
// rights and opens its window modally by class name; a button whose window
// is not registered is disabled.
class TF_MainForm : public QMainWindow {
    Q_OBJECT
public:
    // Creates the window hidden; touches no database.
    explicit TF_MainForm(QWidget* parent = nullptr);
    ~TF_MainForm() override;

    // --- top bar
    QToolButton* btn_Bqjl;
    QToolButton* btn_Login;
    QToolButton* btn_ModiPwd;
    QToolButton* btn_Djcx;
    QToolButton* btn_Help;
    QToolButton* btn_Rjbz;
    QToolButton* btn_Tcxt;

    // --- left bar
    QToolButton* menu1_btn;
    QToolButton* menu2_btn;
    QToolButton* menu3_btn;
    QToolButton* menu4_btn;
    QToolButton* menu5_btn;
    QToolButton* menu6_btn;

    // --- centre panels
    QWidget* RzPanel_Menu1;   // receipts
    QWidget* RzPanel_Menu2;   // issues
    QWidget* RzPanel_Menu3;   // stock
    QWidget* RzPanel_Menu4;   // statistics
    QWidget* RzPanel_Menu5;   // receivables and payables
    QWidget* RzPanel_Menu6;   // basic data and system
    QLabel* img_Menu4_Center;    // statistics picture without mobile payment
    QLabel* img_Menu4_Center2;   // and with it

    QToolButton* btn_Menu1_Btn1;
    QToolButton* btn_Menu1_Btn2;
    QToolButton* btn_Menu1_Btn3;
    QToolButton* btn_Menu1_Btn4;
    QToolButton* btn_Menu1_Btn5;
    QToolButton* btn_Menu1_Btn6;
    QToolButton* img_Menu1_Cangku;

    QToolButton* btn_Menu2_Btn1;
    QToolButton* btn_Menu2_Btn2;
    QToolButton* btn_Menu2_Btn4;
    QToolButton* btn_Menu2_Btn5;
    QToolButton* btn_Menu2_Btn6;
    QToolButton* btn_Menu2_Btn7;
    QToolButton* img_Menu2_Cangku;

    QToolButton* btn_Menu3_Btn1;
    QToolButton* btn_Menu3_Btn3;
    QToolButton* btn_Menu3_Btn4;
    QToolButton* btn_Menu3_Btn6;
    QToolButton* img_Menu3_Cangku;

    QToolButton* btn_Menu4_Btn1;
    QToolButton* btn_Menu4_Btn1_1;
    QToolButton* btn_Menu4_Btn2;
    QToolButton* btn_Menu4_Btn2_1;
    QToolButton* btn_Menu4_Btn3;
    QToolButton* btn_Menu4_Btn4;
    QToolButton* btn_Menu4_Btn5;
    QToolButton* btn_Menu4_Btn5_1;
    QToolButton* btn_Menu4_Btn6;
    QToolButton* btn_Menu4_Btn7;
    QToolButton* btn_Menu4_Btn8;
    QToolButton* img_Menu4_Cangku;

    QToolButton* btn_Menu8_Btn1;
    QToolButton* btn_Menu8_Btn2;
    QToolButton* btn_Menu8_Btn3;
    QToolButton* btn_Menu8_Btn4;
    QToolButton* btn_Menu8_Btn5;
    QToolButton* btn_Menu8_Btn6;
    QToolButton* img_Menu8_Cangku;

    QToolButton* btn_Menu6_Btn1;
    QToolButton* btn_Menu6_Btn2;
    QToolButton* btn_Menu6_Btn3;
    QToolButton* btn_Menu6_Btn4;
    QToolButton* btn_Menu6_Btn5;
    QToolButton* btn_Menu6_Btn6;
    QToolButton* btn_Menu6_Btn7;
    QToolButton* btn_Menu6_Btn8;
    QToolButton* btn_Menu6_Btn9;
    QToolButton* btn_Menu6_BtnB;
    QToolButton* btn_Menu6_BtnC;
    QToolButton* btn_Menu6_Right4;

    // --- right bar
    QToolButton* btn_Menu1_Right1;
    QToolButton* btn_Menu1_Right2;
    QToolButton* btn_Menu1_Right3;
    QToolButton* btn_Menu1_Right4;
    QToolButton* btn_Menu1_Right5;
    QToolButton* btn_Menu1_Right6;
    QToolButton* btn_Menu1_Right7;
    QToolButton* btn_Menu1_Right8;
    QToolButton* btn_Menu1_RightA;

    // --- status bar
    QLabel* RzStatusPane_Rj;      // product, then the account set
    QLabel* RzStatusPane_Admin;   // operator
    QLabel* RzClockStatus;
    QLabel* RzStatusPane_Btns;    // "按F2键锁定屏幕"
    QLabel* RzStatusPane_Help;    // help text, clickable

    // --- timers (tests call the handlers directly)
    QTimer Timer1;        // one shot after each login: daily tip, reminders
    QTimer TimerBackUp;   // automatic backup every backHours hours
    QTimer Timeremail;    // one shot: the daily e-mail

    // First show: caption, the operator's skin, then the login. False when
    // the login was cancelled (the program ends).
    bool FormShow();
    // After the login and after every modal window the main window opened:
    // reloads the settings, arms the timers and shows the window.
    void FormActivate();
    void FormKeyDown(int key);   // F1 help, F2 screen lock, Esc exit
    // Tiles the background bitmap over the area.
    void FormPaint(QPainter& painter, const QRect& area) const;

    void Timer1Timer();
    void TimerBackUpTimer();
    void TimeremailTimer();

    // Online backup of the open book into the configured folder, then the
    // deletion of old backups there. A failure is reported and keeps every
    // old backup.
    void backupDatabase();
    // Deletes the backups in the folder older than jxc_backup.back_days.
    void deleteBackupFiles(const QString& folder);
    // Arms the backup timer for that many hours unless it already runs so;
    // no hours, no timer. The backup window calls it too.
    void startBackupTimer(int hours);

    // Exit question; on Yes the log entry, the exit backup and the end of
    // the program. False when the operator stays.
    bool FormClose();

    void setBtnPosition();
    void dispMsg(const QString& text);

    void menu1_btnClick();
    void menu2_btnClick();
    void menu3_btnClick();
    void menu4_btnClick();
    void menu5_btnClick();
    void menu6_btnClick();

    void btn_Menu1_Btn1Click();   // purchase receipt, then its whole-document return
    void btn_Menu2_Btn1Click();   // sale, then its whole-document return
    void img_Menu3_CangkuClick();
    void btn_LoginClick();        // shift change
    void btn_HelpClick();
    void RzStatusPane_HelpClick();

    // Shows the registered window of that class modally, running its
    // invokable on-show routine FormActivate first. False when the class
    // is not registered.
    bool showWindow(const QString& className);

    // The window class a button opens; empty for buttons that need none.
    QString windowClassOf(const QToolButton* button) const;
    // Enables exactly the buttons whose window is registered.
    void updateButtonStates();

    // How the program ends after the exit was confirmed; tests replace it.
    static std::function<void()> terminateApplication;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Action {
        QString module;        // rights module; empty: no right needed
        QVector<int> rights;   // any one suffices
        QString className;     // window that must be registered
        QString refusal;
        std::function<void()> open;
    };
    void buildTopBar(QWidget* parent);
    void buildPanels(QWidget* parent);
    void buildRightBar(QWidget* parent);
    void buildStatusBar();
    void setAction(QToolButton* button, const Action& action);
    void runAction(const Action& action);
    void showPanel(int n);
    void runAfterModal(const std::function<void()>& steps);
    void invokeIfRegistered(const QString& className, const char* method, const QString& argument = {},
                            bool withArgument = false);
    // The window of that class when a subsystem registered it, else nullptr.
    static QWidget* registeredWindow(const QString& className);

    QHash<const QToolButton*, Action> m_actions;
    QVector<QWidget*> m_panels;
    QVector<QToolButton*> m_menuButtons;
    QPixmap m_background;
    QTimer m_clockTimer;
    bool m_shownModal = false;
    bool m_closing = false;   // the exit was confirmed: no more timer backups
    int m_modalDepth = 0;
};

// The process-wide main window while it exists.
extern TF_MainForm* F_MainForm;
