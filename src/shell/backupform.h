#pragma once
#include <QDialog>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QProgressBar;
class QSpinBox;
class QTabWidget;

// 备份/恢复数据库: the backup settings of jxc_backup, a backup now, and the
// restore of the open book from a backup file.
class TF_Backup : public QDialog {
    Q_OBJECT
public:
    explicit TF_Backup(QWidget* parent = nullptr);

    QTabWidget* pages;
    QLineEdit* tpath;
    QProgressBar* ProgressBar1;
    QCheckBox* chkAuto;
    QSpinBox* sHours;
    QComboBox* comDays;
    QCheckBox* chkExit;
    QFrame* pnlNote;
    QLineEdit* tfile;
    QProgressBar* ProgressBar2;
    QTimer Timer1;

public slots:
    void FormActivate();
    void btnOKClick();
    bool backupNow();
    bool restoreNow();
    void btnPathClick();
    void btnFileClick();
};
