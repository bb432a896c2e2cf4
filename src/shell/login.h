#pragma once
#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login window: choose an account set, connect to its file, check the
// operator's name and password against jxc_admin and fill the login state.
// Shown once when the program starts (cancel ends the program) and again
// as the shift change (editMode "hb").
class TF_Login : public QDialog {
    Q_OBJECT
public:
    explicit TF_Login(QWidget* parent = nullptr);

    QComboBox* comZt;
    QComboBox* comAdmin;
    QLineEdit* tpwd;
    QLabel* lMsg;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QString ztLoading = QStringLiteral("0");

    void FormActivate();
    void setAdminValue();
    void setPwd();
    void comZtPropertiesChange();
    void btnOKClick();
    void btnCancelClick();
    // Enter and F5 log in, Esc cancels.
    void FormKeyDown(int key);
    // Ends the program when the window closes without a login (loginDone
    // not "1"): a cancelled first login or a title-bar close.
    void FormClose();

    // What the login does to the main window; the main window installs
    // these (the status panes, its 200 ms post-login timer, the operator's
    // skin). terminateApplication ends the program when the window closes
    // without a login.
    static std::function<void(const QString& operatorPane, const QString& firstPane)> setStatusPanes;
    static std::function<void()> startPostLoginTimer;
    static std::function<void()> applyOperatorSkin;
    static std::function<void()> terminateApplication;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // An operator was just chosen in the drop-down: the Enter that chose it
    // reaches the window's keys after the choice and is spent.
    bool m_operatorJustChosen = false;
};

// The workstation's first non-loopback IPv4 address as dotted text
// ("127.0.0.1" when there is none).
QString localIpAddress();
