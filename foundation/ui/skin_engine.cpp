#include "foundation/ui/skin_engine.h"
#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QWidget>

QString LireFichierSkin(const QString& fileName) {
  QFile file(fileName);
  if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

QString SkinElementOf(const QWidget* control) { return control->property(SkinProperty).toString(); }

void RestylerControle(QWidget* control) {
  QStyle* style = control->style();
  style->unpolish(control);
  style->polish(control);
  control->update();
  // Rules may select the control's own inner parts (the tab bar of a page
  // control): they are styled again with it.
  for (QWidget* part : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!part->objectName().startsWith(QLatin1String("qt_"))) continue;
    part->style()->unpolish(part);
    part->style()->polish(part);
    part->update();
  }
}

TSkinEngine::TSkinEngine(QObject* owner) : QObject(owner) {}

TSkinEngine::~TSkinEngine() {
  if (!sheet_.isEmpty() && qApp && qApp->styleSheet() == sheet_) qApp->setStyleSheet(QString());
}

bool TSkinEngine::LoadSkinFile(const QString& fileName) {
  const QString sheet = LireFichierSkin(fileName);
  if (!sheet.contains(QLatin1Char('{'))) return false;
  fileName_ = fileName;
  sheet_ = sheet;
  // The same sheet again (the menus reapplied after a dialog) changes
  // nothing: not set again, which would polish every widget anew while the
  // dialog that asked is still closing.
  if (qApp->styleSheet() != sheet_) qApp->setStyleSheet(sheet_);
  return true;
}

void TSkinEngine::ApplyElement(QWidget* control, const QString& elementName) {
  if (!control || elementName.isEmpty()) return;
  // Backgrounds of the program's own widgets are drawn only when asked.
  if (!control->testAttribute(Qt::WA_StyledBackground)) control->setAttribute(Qt::WA_StyledBackground, true);
  if (SkinElementOf(control) == elementName) return;
  control->setProperty(SkinProperty, elementName);
  RestylerControle(control);
}
