#include "finance/lecteur_cheque_visionx.h"
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

TLecteurChequeVisionX::TLecteurChequeVisionX(QObject* owner) : QObject(owner) {}
TLecteurChequeVisionX::~TLecteurChequeVisionX() = default;

void TLecteurChequeVisionX::Demarrer() {
  if (enCours_) return;
  enCours_ = true;
  QPointer<TLecteurChequeVisionX> moi(this);
  QTimer::singleShot(0, this, [moi] {
    if (!moi || !moi->enCours_) return;
    moi->enCours_ = false;
    // The handler may free the link.
    if (const auto fin = moi->OnFinProgramme) fin(*moi, 2);
  });
}

void TLecteurChequeVisionX::Arreter() { enCours_ = false; }

bool VisionXInstalle(const QString& dossierProgramme) {
  return QFileInfo(dossierProgramme + QStringLiteral("/visionX/VXBareBones.exe")).isFile();
}
