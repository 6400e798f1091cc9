#pragma once
// The SIECLE tests' files: an export written into the test's folder, and
// the file object of the school's copy.
#include "exchange/fichier_siecle.h"
#include "foundation/common/text_files.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "platform/testing/school_siecle.h"
#include "platform/testing/test_support.h"
#include <QtCore/QLocale>
#include <memory>

class SiecleTest : public EcoleConnecteeTest {
protected:
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    Ecole::Siecle::Ajouter(*db);
    // The workstations of the schools write dates day/month/year.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  }
  // Writes the lines (CR LF) into the test's folder; returns the path.
  QString ecrire(const QString& nom, const QStringList& lignes,
                 EncodageFichier encodage = EncodageFichier::Windows1252) {
    const QString chemin = tmp.path() + QStringLiteral("/") + nom;
    EcrireFichierEncode(chemin, lignes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), encodage);
    return chemin;
  }
  // A file read in SIECLE mode.
  std::unique_ptr<TFichierSiecle> lire(const QString& chemin) {
    auto f = std::make_unique<TFichierSiecle>(&sql);
    f->ModeSiecle();
    f->NomFichier = chemin;
    f->ChargerFichier();
    return f;
  }
  // The message the reading raises ("" when it reads).
  QString erreur(const QString& chemin) {
    try {
      lire(chemin);
    } catch (const Error& e) {
      return e.message();
    }
    return QString();
  }
};
