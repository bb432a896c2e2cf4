#pragma once
#include <QDialog>

class QComboBox;

// 更换皮肤: the program's look (a Qt style with a palette) chosen per
// operator and kept in jxc_skin.
class TF_Skin : public QDialog {
    Q_OBJECT
public:
    explicit TF_Skin(QWidget* parent = nullptr);

    QComboBox* comSkin;

    // The names offered, in order; "iMaginary" is the default.
    static QStringList skinNames();
    // The skin in force (empty before the first one is applied).
    static QString currentSkin();

public slots:
    void FormActivate();
    // Applies the skin of that name to the whole program; an unknown name
    // keeps the skin shown.
    void ChangeSkin(const QString& name);
    // Finds (or creates with "iMaginary") the operator's skin row and applies it.
    void setAdminSkin();
    void btnOKClick();

private:
    QString operatorSkin();
};
