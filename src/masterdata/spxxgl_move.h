#pragma once
#include "masterdata/goodsstore.h"

#include <QDialog>

class GoodsClassTree;
class QComboBox;
class QLabel;
class QPushButton;

// "商品类别移动": moves the class selected in the goods list, with its
// subtree, under or beside the class clicked here.
class TF_Spxxgl_Move : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Move(QWidget* parent = nullptr);

    QLabel *lSource, *lTarget;
    QComboBox* comPlace;
    GoodsClassTree* DBTreeView;
    QPushButton *btnOK, *btnExit;
    goodsstore::ClassRow source, target;

    void FormActivate();
    void selectNode();
    void btnOKClick();
};
