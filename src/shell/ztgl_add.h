#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;

// 建立新帐套: a catalogue row and a new, empty book jxc_<code>.mdb.
class TF_Ztgl_Add : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ztgl_Add(QWidget* parent = nullptr);
    QLineEdit* tname;
    QLineEdit* tnote;
public slots:
    void FormActivate();
    void saveValue();
};

// 修改帐套: name, note and the default flag of the current catalogue row.
class TF_Ztgl_Modi : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ztgl_Modi(QWidget* parent = nullptr);
    QLineEdit* tname;
    QLineEdit* tnote;
    QCheckBox* chkDefault;
public slots:
    void FormActivate();
    void saveValue();
};
