#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class CurrencyEdit;
class DataGrid;

// The kit chooser ("商品套料选择"): one kit goods (g_tssp, its components
// in jxc_plxx) and the number of kits. It writes nothing; the opener reads
// the chosen kit when passFlag is "ok". editMode "bmly" (requisitions)
// shows the kits' cost in place of their preset sale price.
class TF_KitChooser : public QDialog {
    Q_OBJECT
public:
    explicit TF_KitChooser(QWidget* parent = nullptr);
    QLineEdit* tkey;
    DataGrid *kitGrid, *partGrid;
    QLabel *gsn, *gname;
    CurrencyEdit* tsl;
    QPushButton *btnOK, *btnCancel;

    QString kit() const;
    QString kitName() const;
    double quantity() const;

    Q_INVOKABLE void FormActivate();
    // The clicked row becomes the chosen kit (moving with the keys does not).
    void setPlxx();
    void tkeyChange();
    // A kit with components and a number of kits above zero, else the message.
    void btnOKClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
