#pragma once
// Pictures of windows for a reviewer to look at: <build>/screenshots/<name>.
// Above the platform a test case runs under the program's skin
// (platform/testing/debut_cas.h), so a picture shows the window as the user
// sees it; every picture checks that no caption of the window is cut
// (legendes.h), a failure of the test naming the picture and the control.
#include "platform/testing/legendes.h"
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

inline QString ScreenshotFolder() {
  const QString folder = qEnvironmentVariable("VARNOKE_BINARY_DIR") + QStringLiteral("/screenshots");
  QDir().mkpath(folder);
  return folder;
}

// Renders the widget offscreen, checks its captions and saves it; false when
// nothing was drawn or saved.
inline bool SaveScreenshot(QWidget& widget, const QString& fileName) {
  const QImage image = widget.grab().toImage();
  ExpectLegendesEntieres(widget, fileName);
  return !image.isNull() && image.save(ScreenshotFolder() + QLatin1Char('/') + fileName);
}

// Shows the window, waits until it is on screen, saves it, hides it again.
inline void RenderScreenshot(QWidget& widget, const QString& fileName) {
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  ASSERT_TRUE(SaveScreenshot(widget, fileName)) << fileName.toStdString();
  widget.hide();
}
