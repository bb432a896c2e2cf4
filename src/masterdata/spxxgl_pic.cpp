/*
 * Takes, stores and shows goods pictures in the program's picture folder. The capture dialog keeps
 * a shot in frame and marks it with taken; only btnSaveClick turns it into a file, named after the
 * shared prinSeleOk, and puts the path in payAmount. savePic stores a picked file without any
 * dialog, and the viewer shows a stored one.
 */
#include "masterdata/spxxgl_pic.h"

#include "core/loginstate.h"
#include "platform/os/programfolder.h"
#include "platform/ui/ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#ifdef JXC_HAVE_MULTIMEDIA
#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QEventLoop>
#include <QTimer>
#endif

// The session is declared last and so is destroyed first, before the camera and the capture it
// refers to.
struct TF_Spxxgl_Pic::Camera {
#ifdef JXC_HAVE_MULTIMEDIA
    QCamera camera;
    QImageCapture capture;
    QMediaCaptureSession session;
#endif
};

namespace {
// Creates the folder when it is missing, so that the writers below can rely on it.
QString pictureFolder()
{
    const QString f = ProgramFolder::file("picture");
    QDir().mkpath(f);
    return f;
}
}  // namespace

TF_Spxxgl_Pic::TF_Spxxgl_Pic(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("采集照片"));
    Image1 = new QLabel;
    Image1->setFixedSize(320, 240);
    Image1->setFrameShape(QFrame::Box);
    Image1->setScaledContents(true);
    btnGet = new QPushButton(QStringLiteral("拍照"));
    btnSave = new QPushButton(QStringLiteral("保存"));
    btnExit = new QPushButton(QStringLiteral("退出"));
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnGet);
    b->addWidget(btnSave);
    b->addWidget(btnExit);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Image1);
    v->addLayout(b);
    connect(btnGet, &QPushButton::clicked, this, &TF_Spxxgl_Pic::btnGetClick);
    connect(btnSave, &QPushButton::clicked, this, &TF_Spxxgl_Pic::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &TF_Spxxgl_Pic::btnExitClick);
}

// m_cam stays null when no camera was ever started, and deleting null does nothing.
TF_Spxxgl_Pic::~TF_Spxxgl_Pic() { delete m_cam; }

bool TF_Spxxgl_Pic::cameraPresent() const
{
#ifdef JXC_HAVE_MULTIMEDIA
    return !QMediaDevices::videoInputs().isEmpty();
#else
    return false;
#endif
}

void TF_Spxxgl_Pic::FormActivate()
{
    Image1->clear();
    // Drops the shot of an earlier activation, so that saving without a new one writes no file.
    frame = QImage();
    taken = "0";
    const QString existing = ProgramFolder::file("picture/" + prinSeleOk + ".jpg");
    if (QFile::exists(existing)) {
        payAmount = existing;
        Image1->setPixmap(QPixmap(existing));
    }
    btnGet->setEnabled(false);
    if (cameraPresent()) {
#ifdef JXC_HAVE_MULTIMEDIA
        // The camera objects are built on the first activation that finds a camera and reused
        // later; only the start is repeated.
        if (!m_cam) {
            m_cam = new Camera;
            m_cam->session.setCamera(&m_cam->camera);
            m_cam->session.setImageCapture(&m_cam->capture);
        }
        m_cam->camera.start();
#endif
        btnGet->setEnabled(true);
    }
}

void TF_Spxxgl_Pic::btnGetClick()
{
    QImage img;
#ifdef JXC_HAVE_MULTIMEDIA
    if (m_cam && m_cam->capture.isReadyForCapture()) {
        // The image arrives by signal, so a local event loop waits for it, for 5 seconds at most.
        // The connection has to exist before capture is called, and it ends with the loop, so a
        // late image cannot reach img after this block.
        QEventLoop loop;
        connect(&m_cam->capture, &QImageCapture::imageCaptured, &loop, [&](int, const QImage& i) {
            img = i;
            loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        m_cam->capture.capture();
        loop.exec();
    }
#endif
    // Covers no camera, a camera that is not ready and the timeout alike. An earlier shot stays in
    // frame and can still be saved.
    if (img.isNull()) {
        showMessage(QStringLiteral("不能拍照，请检查摄像头！"));
        return;
    }
    frame = img;
    Image1->setPixmap(QPixmap::fromImage(img));
    taken = "1";
}

void TF_Spxxgl_Pic::btnSaveClick()
{
    // Without a new shot the dialog just closes as accepted and an existing picture file stays as
    // it is.
    if (taken == "1" && !frame.isNull()) {
        const QString path = pictureFolder() + "/" + prinSeleOk + ".jpg";
        payAmount = path;
        frame.save(path, "JPG");
    }
    accept();
}

void TF_Spxxgl_Pic::btnExitClick() { reject(); }

bool TF_Spxxgl_Pic::savePic(const QString& source, const QString& name)
{
    const QString ext = QFileInfo(source).suffix().toLower();
    const QString dest = pictureFolder() + "/" + name;
    if (ext == "jpg") {
        QImageReader r(source);
        // The reader looks into the file, so one that is merely named .jpg is refused.
        if (!r.canRead())
            return false;
        // Source and destination may be the same file; without this return, the remove below would
        // delete the picture before it could be copied.
        if (QFileInfo(source).absoluteFilePath() == QFileInfo(dest).absoluteFilePath())
            return true;
        // QFile::copy does not overwrite, so an existing picture has to go first.
        QFile::remove(dest);
        return QFile::copy(source, dest);
    }
    if (ext != "bmp" && ext != "gif" && ext != "png")
        return false;
    QImage img(source);
    if (img.isNull())
        return false;
    // JPEG has no transparency, so the image is painted on white first.
    if (img.hasAlphaChannel()) {
        QImage flat(img.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, img);
        p.end();
        img = flat;
    }
    QFile::remove(ProgramFolder::file("picture/jxc.bmp"));
    return img.save(dest, "JPG");
}

TF_Spxxgl_Pic2::TF_Spxxgl_Pic2(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("图片查看"));
    Image1 = new QLabel;
    Image1->setMinimumSize(400, 300);
    Image1->setAlignment(Qt::AlignCenter);
    btnExit = new QPushButton(QStringLiteral("退出(Esc)"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(Image1, 1);
    v->addWidget(btnExit, 0, Qt::AlignRight);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Spxxgl_Pic2::FormActivate()
{
    Image1->clear();
    // Here prinSeleOk includes the file extension, unlike in the capture dialog, which appends
    // .jpg itself.
    const QString path = ProgramFolder::file("picture/" + prinSeleOk);
    // The picture is fitted into 600 by 450 with its proportions kept: 1200 by 600 is shown as 600
    // by 300, and 300 by 300 grows to 450 by 450.
    if (QFile::exists(path))
        Image1->setPixmap(QPixmap(path).scaled(600, 450, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        showMessage(QStringLiteral("图片不存在！"));
}
