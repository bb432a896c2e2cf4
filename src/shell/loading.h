#pragma once
#include <QDialog>
#include <QString>
#include <QTimer>

class QLabel;

// --- product constants, empty until initConstants runs (the start-up
// window's first activation)
extern QString productUrl;
extern QString productTele;
extern QString makerFullName;
extern QString makerShortName;
extern QString brandName;        // "岚禾": captions of start-up, login and main window
extern QString programVersion;   // "2021V2": main window caption

void initConstants();

// Step of the start-up window's timer: 1 to 3.
extern int loadingStep;

// The start-up window: a borderless splash that steps its status text once
// a second and closes itself on the third tick.
class TF_Loading : public QDialog {
    Q_OBJECT
public:
    explicit TF_Loading(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* lMsg;
    QTimer Timer1;

    // Runs on every activation (normally once): constants, caption, the
    // first status text; restarts the steps at 1.
    void FormActivate();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();
};
