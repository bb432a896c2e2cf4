#pragma once
#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;
class QProgressBar;

// 帐套数据备份到文件 / 从备份文件恢复帐套数据: copy the selected set's book
// (the current row of QueryXtzt) to a folder, or replace it from a file.
class TF_Ztgl_BackUp : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ztgl_BackUp(QWidget* parent = nullptr, bool restore = false);
    QLabel* lName;
    QLabel* lNote;
    QLineEdit* tpath;
    QProgressBar* ProgressBar1;
    QTimer Timer1;
public slots:
    void FormActivate();
    void btnPathClick();
    virtual void saveValue();
protected:
    bool m_restore;
};

class TF_Ztgl_Restore : public TF_Ztgl_BackUp {
    Q_OBJECT
public:
    explicit TF_Ztgl_Restore(QWidget* parent = nullptr);
public slots:
    void saveValue() override;
};
