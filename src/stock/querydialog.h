#pragma once
#include <QDialog>

class QComboBox;
class QGridLayout;
class QKeyEvent;
class QPushButton;

// The advanced query of a stock window's query page: its choices in rows
// above 确定(F5) and 退出(Esc); OK sets selectFlag to "1".
class TF_StockQueryDialog : public QDialog {
    Q_OBJECT
public:
    explicit TF_StockQueryDialog(const QString& caption, QWidget* parent = nullptr);
    QPushButton *btnOk, *btnExit;
    void btnOkClick();
    // The chosen key of a combo; empty for its "all" item.
    static QString chosenKey(QComboBox* c);
    // The stock handlers after "所有经办人"; the first item chosen.
    static void fillHandlers(QComboBox* c);

protected:
    // A row of the dialog: its caption label and a combo of that name.
    QComboBox* addCombo(const QString& caption, const QString& name);
    QGridLayout* rows;
    void keyPressEvent(QKeyEvent* e) override;
};
