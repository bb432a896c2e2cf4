#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QTreeWidget;

// 增加角色: a role's name and its rights in a check tree; mode "add" or
// "modi" comes in editMode, the row being modified is the current one of
// Q_Role.
class TF_Role_Add : public QDialog {
    Q_OBJECT
public:
    explicit TF_Role_Add(QWidget* parent = nullptr);

    QLineEdit* tname;
    QTreeWidget* chkTree;
    QCheckBox* chkAll;

    // The six rights strings of the tree, in the order of rightGroups().
    QStringList rightsStrings() const;

public slots:
    void FormActivate();
    void setChkTree();
    void chkAllClick();
    void btnOKClick();
    void btnCancelClick();
};
