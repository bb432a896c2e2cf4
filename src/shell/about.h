#pragma once
#include <QDialog>

class QLabel;

// The about box: a picture with the product's address; a click or Esc closes it.
class TF_About : public QDialog {
    Q_OBJECT
public:
    explicit TF_About(QWidget* parent = nullptr);
    QLabel* homeUrl;
public slots:
    void FormActivate();
protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override { accept(); }
};
