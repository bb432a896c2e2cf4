#pragma once
#include <QDialog>

class DataGrid;
class QLineEdit;
class NameListAdd;
class QPushButton;
namespace db { class Dataset; }

// One list of names with a code (units, colours, shelves): its table,
// order, texts and the rules its list and add windows follow.
struct NameListDesc {
    QString table;             // "jxc_dw"
    QString codeField;         // "dw_sn"
    QString nameField;         // "dw_name"
    QString order;             // "id desc": the list's and the goods dialogs' order
    db::Dataset* (*dataset)(); // the data module's dataset of the list
    // list window
    QString caption;           // "单位管理"
    QString codeCaption;       // "编号"
    QString nameCaption;       // "单位名称"
    QString deleteQuestion;    // "您确定要删除该单位信息吗！"
    QString keptCode;          // a row that is never deleted ("100001" shelves)
    QString keptRefusal;       // "默认货架不能删除！"
    // add window
    QString addCaption;        // "增加单位"
    QString addLabel;          // "单位名称："
    int maxLength = 16;
    QString emptyRefusal;      // "单位名称必须填写！"
    bool addKeepsText = false; // the edit keeps the text of its previous use
};

namespace namelists {
const NameListDesc& units();
const NameListDesc& colours();
const NameListDesc& shelves();
}  // namespace namelists

// The list window of a name list: add, delete and choose. The opener reads
// the choice after the window closes (chosenName when accepted) and
// refills its own list when namesChanged.
class NameListBase : public QDialog {
    Q_OBJECT
public:
    NameListBase(const NameListDesc& desc, QWidget* parent);

    DataGrid* cxGrid;
    QPushButton *btnAdd, *btnDel, *btnOK, *btnExit;

    const NameListDesc& desc() const { return m_desc; }
    void FormActivate();
    void btnOKClick();
    void btnAddClick();
    void btnDelClick();

    // The name chosen with "确定"; empty until then.
    QString chosenName() const { return m_chosen; }
    // True when a name was added or deleted since the window was shown.
    bool namesChanged() const { return m_changed; }

protected:
    // The add window of this list.
    virtual NameListAdd* addWindow() = 0;

private:
    const NameListDesc& m_desc;
    QString m_chosen;
    bool m_changed = false;
};

// A dialog of one name: one edit, "保存(F5)", "退出(Esc)".
class NameAddBase : public QDialog {
    Q_OBJECT
public:
    NameAddBase(const QString& caption, const QString& label, int maxLength, QWidget* parent);
    QLineEdit* tname;
    QPushButton *btnSave, *btnExit;
    virtual void btnSaveClick() = 0;
};

// The add window of a name list. A save stores the name under the next code
// and makes it the list's current row.
class NameListAdd : public NameAddBase {
    Q_OBJECT
public:
    NameListAdd(const NameListDesc& desc, QWidget* parent);
    void FormActivate();
    void btnSaveClick() override;

private:
    const NameListDesc& m_desc;
};

// "单位管理" / "增加单位"
class TF_Dwgl_Add : public NameListAdd {
    Q_OBJECT
public:
    explicit TF_Dwgl_Add(QWidget* parent = nullptr);
};
class TF_Dwgl : public NameListBase {
    Q_OBJECT
public:
    explicit TF_Dwgl(QWidget* parent = nullptr);

protected:
    NameListAdd* addWindow() override;
};

// "颜色管理" / "颜色"
class TF_Color_Add : public NameListAdd {
    Q_OBJECT
public:
    explicit TF_Color_Add(QWidget* parent = nullptr);
};
class TF_Color : public NameListBase {
    Q_OBJECT
public:
    explicit TF_Color(QWidget* parent = nullptr);

protected:
    NameListAdd* addWindow() override;
};

// "货架信息" / "增加货架信息"
class TF_Hjxx_Add : public NameListAdd {
    Q_OBJECT
public:
    explicit TF_Hjxx_Add(QWidget* parent = nullptr);
};
class TF_HJxx : public NameListBase {
    Q_OBJECT
public:
    explicit TF_HJxx(QWidget* parent = nullptr);

protected:
    NameListAdd* addWindow() override;
};
