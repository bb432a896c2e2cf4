#pragma once
#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;
class QPushButton;

// The capture dialog "采集照片": takes a goods picture with a camera and
// stores picture\<prinSeleOk>.jpg. Builds without camera support show no
// camera: "拍照" stays disabled.
class TF_Spxxgl_Pic : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Pic(QWidget* parent = nullptr);
    ~TF_Spxxgl_Pic() override;

    QLabel* Image1;
    QPushButton *btnGet, *btnSave, *btnExit;
    QString taken = QStringLiteral("0");
    QImage frame;

    void FormActivate();
    void btnGetClick();
    void btnSaveClick();
    void btnExitClick();
    bool cameraPresent() const;

    // Stores an image file as picture\<name> in JPEG form. BMP, GIF and PNG
    // (the extension in any letter case) are converted; a ".jpg" file is
    // copied unchanged; other extensions and files that are not images
    // store nothing and answer false.
    static bool savePic(const QString& source, const QString& name);

private:
    struct Camera;
    Camera* m_cam = nullptr;
};

// The picture viewer "图片查看".
class TF_Spxxgl_Pic2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Spxxgl_Pic2(QWidget* parent = nullptr);
    QLabel* Image1;
    QPushButton* btnExit;
    void FormActivate();
};
