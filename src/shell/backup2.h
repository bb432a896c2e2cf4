/*
 * Declares the short backup dialog, whose FormActivate loads the stored settings and whose
 * btnOKClick tells whether a backup was made.
 */
#pragma once
#include <QDialog>
#include <QTimer>

class QCheckBox;
class QLineEdit;
class QProgressBar;

// 备份当前数据库: the set-up guide's short backup window.
class TF_Backup2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Backup2(QWidget* parent = nullptr);
    QLineEdit* tpath;
    QProgressBar* ProgressBar1;
    QCheckBox* chkExit;
    QTimer Timer1;
public slots:
    void FormActivate();
    bool btnOKClick();
    void btnPathClick();
};
