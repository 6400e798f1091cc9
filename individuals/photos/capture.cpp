/*
 * Provides a live preview and still pictures, either from a Qt Multimedia camera or from a drawn
 * gradient. CreerSourceCapture picks the source: the factory held in g_fabrique when there is one,
 * else the camera. With both sources CreerFenetreCapture must run before CapturerImage, which
 * raises otherwise. A camera still arrives by signal, so CapturerImage starts the capture and
 * waits while the handlers fill its local variables.
 */
#include "individuals/photos/capture.h"
#include "foundation/common/event_loops.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include <QtGui/QPainter>
#include <QtMultimedia/QCamera>
#include <QtMultimedia/QImageCapture>
#include <QtMultimedia/QMediaCaptureSession>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimediaWidgets/QVideoWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

namespace {
FabriqueSourceCapture g_fabrique;
// The constant exists for its initializer, which registers the reset during static initialization.
// It comes after g_fabrique so that the factory is already constructed.
const bool g_reset = RegisterProgramStateReset([] { g_fabrique = nullptr; });

QSize tailleCapture(int hauteur, int largeur) {
  // Height comes first here but second in QSize. One missing side replaces both: (600, 0) gives
  // 640 x 480, not a width fitted to 600.
  return (hauteur <= 0 || largeur <= 0) ? QSize(640, 480) : QSize(largeur, hauteur);
}

class SourceCaptureCamera : public ISourceCapture {
public:
  ~SourceCaptureCamera() override {
    if (camera_) camera_->stop();
  }

  void CreerFenetreCapture(QWidget* parent, int largeur, int hauteur) override {
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) throw Error(QStringLiteral("Aucune webcam n'est branchée sur ce poste."));
    camera_ = std::make_unique<QCamera>(device);
    capture_ = std::make_unique<QImageCapture>();
    session_ = std::make_unique<QMediaCaptureSession>();
    video_ = new QVideoWidget(parent);
    video_->setObjectName(QStringLiteral("Video"));
    video_->setGeometry(0, 0, largeur, hauteur);
    session_->setCamera(camera_.get());
    session_->setImageCapture(capture_.get());
    session_->setVideoOutput(video_);
    video_->show();
    camera_->start();
    // start() returns nothing, so a camera that failed to open is recognised by its error state.
    if (camera_->error() != QCamera::NoError)
      throw Error(QStringLiteral("La webcam ne peut pas être ouverte : ") + camera_->errorString());
  }

  QImage CapturerImage(int hauteur, int largeur) override {
    if (!capture_) throw Error(QStringLiteral("La webcam n'est pas démarrée."));
    QImage image;
    QString erreur;
    bool fini = false;
    if (!capture_->isReadyForCapture()) {
      WaitWithoutUserInput([this] { return capture_->isReadyForCapture(); }, 3000);
      // Asked again because the wait can also end without the camera being ready.
      if (!capture_->isReadyForCapture()) throw Error(QStringLiteral("La webcam n'est pas prête."));
    }
    // Declared after the locals the handlers capture by reference, so it is destroyed before them,
    // on a throw as well, and no late signal can write to them.
    QObject garde;  // the connections end with the wait
    QObject::connect(capture_.get(), &QImageCapture::imageCaptured, &garde, [&](int, const QImage& i) {
      image = i;
      fini = true;
    });
    QObject::connect(capture_.get(), &QImageCapture::errorOccurred, &garde,
                     [&](int, QImageCapture::Error, const QString& texte) {
                       erreur = texte;
                       // An error also ends the wait, instead of letting it run to its limit.
                       fini = true;
                     });
    capture_->capture();
    WaitWithoutUserInput([&fini] { return fini; }, 5000);
    // Covers a reported error and a wait that ran out; in the second case erreur is empty and the
    // message has no suffix.
    if (image.isNull())
      throw Error(QStringLiteral("La webcam n'a pas fourni d'image") +
                  (erreur.isEmpty() ? QString() : QStringLiteral(" : ") + erreur));
    // A 1920 x 1080 frame asked for at 640 x 480 comes back as 640 x 360. Smaller frames are
    // enlarged the same way.
    return image.scaled(tailleCapture(hauteur, largeur), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }

private:
  // Members are destroyed in reverse order, so the session goes before the capture and the camera
  // it refers to.
  std::unique_ptr<QCamera> camera_;
  std::unique_ptr<QImageCapture> capture_;
  std::unique_ptr<QMediaCaptureSession> session_;
  QWidget* video_ = nullptr;  // owned by its parent panel
};
}  // namespace

std::unique_ptr<ISourceCapture> CreerSourceCaptureCamera() { return std::make_unique<SourceCaptureCamera>(); }

std::unique_ptr<ISourceCapture> CreerSourceCapture() {
  return g_fabrique ? g_fabrique() : CreerSourceCaptureCamera();
}

FabriqueSourceCapture SetFabriqueSourceCapture(FabriqueSourceCapture fabrique) {
  // Handed back so that the caller can restore it later; an empty one restores the camera.
  FabriqueSourceCapture precedente = std::move(g_fabrique);
  g_fabrique = std::move(fabrique);
  return precedente;
}

void SourceCaptureFactice::CreerFenetreCapture(QWidget* parent, int largeur, int hauteur) {
  auto* label = new QLabel(parent);
  // Same object name as the camera's preview, so a lookup by name finds either one.
  label->setObjectName(QStringLiteral("Video"));
  label->setGeometry(0, 0, largeur, hauteur);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("background: #204060; color: white;"));
  label->setText(QStringLiteral("Aperçu de la source de test"));
  label->show();
  Apercu = label;
}

QImage SourceCaptureFactice::CapturerImage(int hauteur, int largeur) {
  // The preview pointer doubles as the sign that the source was started.
  if (Apercu == nullptr) throw Error(QStringLiteral("La webcam n'est pas démarrée."));
  ++Captures;
  const QSize taille = tailleCapture(hauteur, largeur);
  QImage image(taille, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, taille.width(), taille.height());
  g.setColorAt(0, QColor(30, 90, 160));
  g.setColorAt(1, QColor(240, 200, 120));
  p.fillRect(image.rect(), g);
  p.setPen(Qt::white);
  // At 640 x 480 the centre is (320, 192) and the radii are 106 and 120, by integer division.
  p.drawEllipse(QPoint(taille.width() / 2, taille.height() * 2 / 5), taille.width() / 6, taille.height() / 4);
  p.drawText(image.rect(), Qt::AlignBottom | Qt::AlignHCenter, QStringLiteral("Capture %1").arg(Captures));
  return image;
}
