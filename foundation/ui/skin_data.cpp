/*
 * Installs a skin file's sheet on the whole application and withdraws it on deactivation or
 * destruction.
 */
#include "foundation/ui/skin_data.h"
#include "foundation/ui/skin_engine.h"
#include <QtWidgets/QApplication>

TSkinData::TSkinData(QObject* owner) : QObject(owner) {}

TSkinData::~TSkinData() { SetActive(false); }

void TSkinData::SetActive(bool active) {
  if (!active) {
    // A sheet installed since by something else is left in place.
    if (!sheet_.isEmpty() && qApp && qApp->styleSheet() == sheet_) qApp->setStyleSheet(QString());
    sheet_.clear();
    return;
  }
  const QString sheet = LireFichierSkin(fileName_);
  if (!sheet.contains(QLatin1Char('{'))) return;
  sheet_ = sheet;
  qApp->setStyleSheet(sheet_);
}
