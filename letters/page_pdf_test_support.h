#pragma once
// The page of a PDF view, drawn. The view asks its renderer for the page's
// image (another thread) and paints the page blank until the image comes:
// a screenshot of a Word model or letter waits for the ink.
#include "platform/testing/wait.h"
#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtPdfWidgets/QPdfView>

// True once the view shows ink: text drawn over the white page (the view's
// own background is a mid grey).
inline bool PageDessinee(QPdfView& vue) {
  const QImage image = vue.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    const auto* ligne = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qGray(ligne[x]) < 64) return true;
  }
  return false;
}

// Waits for the page at the view's last size: the layouts asked for before
// settle first (a page drawn at the former size does not count); false when
// it did not come.
inline bool AttendrePageDessinee(QPdfView& vue, int ms = 10000) {
  return WaitUntil(
      [&vue] {
        QCoreApplication::processEvents();
        return PageDessinee(vue);
      },
      ms);
}
