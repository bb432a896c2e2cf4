#pragma once
#include <QDialog>
#include <QString>

class DataGrid;
class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QTabWidget;
namespace db { class Dataset; }

// The supplier-type and region windows: a list with 添加, 修改, 删除, 退出
// and a hidden panel holding a name and the 默认选择 tick.
class TypeListWindow : public QDialog {
    Q_OBJECT
public:
    TypeListWindow(const QString& tab, db::Dataset& ds, QWidget* parent = nullptr);

    DataGrid* cxGrid1;
    QPushButton* btnAdd;
    QPushButton* btnModi;
    QPushButton* btnDel;
    QPushButton* btnExit;
    QFrame* pEdit;
    QLineEdit* tname;
    QCheckBox* cbDefault;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QString mode;   // "", "Add", "Modi"

    void btnAddClick();
    void btnModiClick();
    void setBtnStatus(bool panelShown);
    virtual void btnOKClick() = 0;
    virtual void btnDelClick() = 0;

protected:
    class QVBoxLayout* m_top;
    db::Dataset& m_ds;
};
