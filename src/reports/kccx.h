#pragma once
#include "core/stocksync.h"
#include "coreui/statframe.h"

#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

// The stock query ("当前库存查询"): the current stock of every goods from
// the stock rows, over all warehouses or one, on the first tab; the stock
// of a warehouse at the end of a day from the ledger's balances on the
// second.
class TF_Kccx : public QDialog {
    Q_OBJECT
public:
    explicit TF_Kccx(QWidget* parent = nullptr);
    static StatDesc currentDesc();
    static StatDesc historyDesc();
    QTabWidget* cxPage;
    StatPanel* current;   // 库存变动情况
    StatPanel* history;   // 历史库存查询
    QPushButton *btn_Ckmx, *btnKchd, *btn_Xgjj;
    // the list's right-click menu
    QMenu* PopupMenu1;
    QAction *btnRXgjj, *btnRCkmx, *btnRCopyName, *btnRCopySn, *btnRExcel, *btnRDybj;
    Q_INVOKABLE void FormActivate();
    void btn_CkmxClick();
    void btnKchdClick();
    void btn_XgjjClick();

private:
    bool m_historyShown = false;
};

// What the stock synchronisation works on, handed by the check that opens
// it: the pairs the check lists, and how the check lists what is left.
struct StockSyncList {
    std::function<QList<stocksync::Pair>()> pairs;
    std::function<void()> listAgain;
};

// The stock synchronisation ("库存同步") of the pairs the check lists.
class TF_Kccx_Tb : public QDialog {
    Q_OBJECT
public:
    explicit TF_Kccx_Tb(StockSyncList list, QWidget* parent = nullptr);
    QComboBox* comKctb;
    QPushButton *btnSave, *btnExit;
    Q_INVOKABLE void FormActivate();
    void btnSaveClick();

private:
    StockSyncList m_list;
};

// The stock check ("库存核对"): goods and warehouses whose stock row
// differs from the balance of their last ledger row. It owns its
// synchronisation dialog, registered as "TF_Kccx_Tb".
class TF_kccx_Hd : public QDialog {
    Q_OBJECT
public:
    explicit TF_kccx_Hd(QWidget* parent = nullptr);
    static StatDesc desc();
    StatPanel* panel;
    QPushButton *btn_Cxjs, *btnKchd;
    TF_Kccx_Tb* synchronisation;
    Q_INVOKABLE void FormActivate();
    void btnKchdClick();
};
