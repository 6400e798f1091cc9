#pragma once
// The webcam as the webcam window sees it: a live preview placed in a panel
// and one still picture on demand. The frames come from the camera itself,
// never from what the screen shows (a window over the preview, or a
// sleeping screen, must not end up as somebody's photo).
//
// The program uses the camera of Qt Multimedia; tests choose the fake
// source, which draws a picture of its own.
#include <QtGui/QImage>
#include <functional>
#include <memory>

class QWidget;

class ISourceCapture {
public:
  virtual ~ISourceCapture() = default;
  // The preview in `parent`, at 0,0 with that size. Raises a French message
  // when there is no camera or it cannot be opened.
  virtual void CreerFenetreCapture(QWidget* parent, int largeur, int hauteur) = 0;
  // One still, at most largeur x hauteur (0: 640 x 480), its proportions
  // kept. Raises when no picture comes.
  virtual QImage CapturerImage(int hauteur, int largeur) = 0;
};

// The source the webcam window uses: the camera unless the factory was replaced.
std::unique_ptr<ISourceCapture> CreerSourceCapture();
using FabriqueSourceCapture = std::function<std::unique_ptr<ISourceCapture>()>;
// nullptr puts the camera back; returns the previous factory.
FabriqueSourceCapture SetFabriqueSourceCapture(FabriqueSourceCapture fabrique);

// The camera through Qt Multimedia.
std::unique_ptr<ISourceCapture> CreerSourceCaptureCamera();

// A generated picture: a gradient with the still's number written on it.
class SourceCaptureFactice : public ISourceCapture {
public:
  void CreerFenetreCapture(QWidget* parent, int largeur, int hauteur) override;
  QImage CapturerImage(int hauteur, int largeur) override;
  int Captures = 0;
  QWidget* Apercu = nullptr;
};
