#pragma once
#include <QDialog>
#include <QString>

class DataGrid;
class QAction;
class QLabel;
class QMenu;
class QPushButton;

// Grid layouts kept between runs in ProgramFolder "Layout/<name>.ini"
// (the goods list "spxxgl", the stock query "kccx", ...). The popup item
// "定义列表布局(&B)" of a list window first shows the hint and unlocks the
// column widths, and stores the layout the next time once the operator
// confirmed the hint (layoutHintOk "1").

// On activation of a list window: clears layoutHintOk and restores the
// layout when its file exists (automatic widths off).
void loadGridLayout(const QString& name, DataGrid* grid);
// Shows TF_GridMsg modally, then turns automatic widths off whatever the
// answer.
void showLayoutHint(DataGrid* grid);
// Stores the layout (the file is written anew), says "布局调整成功！" and
// clears layoutHintOk. Storage errors propagate.
void saveGridLayout(const QString& name, DataGrid* grid);
// The popup item "定义列表布局(&B)" of a list window's menu: the hint until
// the operator confirmed it, then (captioned "保存当前列表布局(&B)") the
// layout stored under the name.
QAction* addLayoutItem(QMenu* menu, const QString& name, DataGrid* grid);

// The hint window: how to arrange the columns, and to use the right mouse
// button to store. F5 confirms, Esc leaves; the window sees keys first.
class TF_GridMsg : public QDialog {
    Q_OBJECT
public:
    explicit TF_GridMsg(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // The "on show" routine: clears layoutHintOk; showLayoutHint calls it.
    void FormActivate();
    void btnOKClick();
    void btnCancelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};
