#pragma once
#include <QDialog>

class DataGrid;
class QLineEdit;
class QPushButton;
namespace db { class Dataset; }

// What the unit, colour and shelf windows share: a list of names with a
// code, add and delete, and the hand-back of the chosen name into the
// goods dialog named by openFrom.
class NameListBase : public QDialog {
    Q_OBJECT
public:
    NameListBase(const QString& caption, db::Dataset* ds, const QString& codeCaption, const QString& codeField,
                 const QString& nameCaption, const QString& nameField, QWidget* parent);

    DataGrid* cxGrid;
    QPushButton *btnAdd, *btnDel, *btnOK, *btnExit;

    void FormActivate();
    void btnOKClick();
    virtual void btnAddClick() = 0;
    virtual void btnDelClick() = 0;
    virtual void setComValue() = 0;

protected:
    db::Dataset* m_ds;
    QString m_sql;
    QString m_nameField;
};

// The add dialog of a name: one edit, "保存(F5)", "退出(Esc)".
class NameAddBase : public QDialog {
    Q_OBJECT
public:
    NameAddBase(const QString& caption, const QString& label, int maxLength, QWidget* parent);
    QLineEdit* tname;
    QPushButton *btnSave, *btnExit;
    virtual void btnSaveClick() = 0;
};
