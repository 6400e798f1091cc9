#pragma once
// The GEP export of the tests and the bench: F_ELE (and f_gfe when given)
// written as the GEP system writes them, dBase III tables with the names
// in the DOS character set and the birth date as a D field.
//
//   std::vector<EleveFichierGep> eleves{{"3A", "MARTIN", "Léa", "0123456789A", "2"}};
//   EcrireFichiersGep(dossier, eleves);                   // F_ELE.DBF
//   EcrireFichiersGep(dossier, eleves, {{"E1", "1", "3 "}});   // and f_gfe.dbf
#include "foundation/common/table_dbf.h"
#include "foundation/common/text_routines.h"
#include "platform/base/win1252.h"
#include <QtCore/QDir>
#include <QtCore/QString>
#include <vector>

struct EleveFichierGep {
  QString divcod, nom, prenom, matricule, reg;
  QString noet;                      // ELENOET (key of f_gfe)
  QString sexe = QStringLiteral("M");
  QString naissance;                 // dd/mm/yyyy
  QString lieu;
  QString nat = QStringLiteral("100");
  QString nbpr;
  QString ereno;
};
struct GfeFichierGep {
  QString noet, cat1, rpr;
};

// The text in the DOS character set (the bytes DosToAnsi reads back).
inline QByteArray EnDos(const QString& texte) {
  static const QByteArray inverse = [] {
    QByteArray inv(256, '?');
    for (int b = 255; b >= 0; --b) {
      QByteArray x(1, char(b));
      DosToAnsi(x);
      const int a = static_cast<unsigned char>(x.at(0));
      if (a < 128 ? a == b : true) inv[a] = char(b);
    }
    return inv;
  }();
  QByteArray w = Win1252::encode(texte);
  for (auto& c : w) c = inverse.at(static_cast<unsigned char>(c));
  return w;
}

inline void EcrireFichiersGep(const QString& dossier, const std::vector<EleveFichierGep>& eleves,
                              const std::vector<GfeFichierGep>& gfe = {}, const QString& nomEle = QStringLiteral("F_ELE.DBF")) {
  QDir().mkpath(dossier);
  EcritureTableDbf ele({{QStringLiteral("DIVCOD"), 'C', 8},    {QStringLiteral("ELENOM"), 'C', 30},
                        {QStringLiteral("ELEPRE"), 'C', 30},   {QStringLiteral("ELENONAT"), 'C', 11},
                        {QStringLiteral("ELENBPR"), 'N', 5, 1}, {QStringLiteral("ELEREG"), 'C', 1},
                        {QStringLiteral("ELENOET"), 'C', 8},   {QStringLiteral("ERENO"), 'C', 8},
                        {QStringLiteral("ELEDOUBL"), 'C', 1},  {QStringLiteral("ELESEXE"), 'C', 1},
                        {QStringLiteral("ELEDATNAIS"), 'D', 8}, {QStringLiteral("ELELNAIS"), 'C', 30},
                        {QStringLiteral("ELENAT"), 'C', 3}});
  for (const EleveFichierGep& e : eleves)
    ele.Ajouter({e.divcod.toLatin1(), EnDos(e.nom), EnDos(e.prenom), e.matricule.toLatin1(), e.nbpr.toLatin1(),
                 e.reg.toLatin1(), e.noet.toLatin1(), e.ereno.toLatin1(), "N", e.sexe.toLatin1(),
                 e.naissance.toLatin1(), EnDos(e.lieu), e.nat.toLatin1()});
  ele.Enregistrer(QDir(dossier).filePath(nomEle));
  if (gfe.empty()) return;
  EcritureTableDbf g({{QStringLiteral("ELENOET"), 'C', 8}, {QStringLiteral("GFECAT1"), 'C', 1},
                      {QStringLiteral("GFERPR"), 'C', 4}});
  for (const GfeFichierGep& x : gfe) g.Ajouter({x.noet.toLatin1(), x.cat1.toLatin1(), x.rpr.toLatin1()});
  g.Enregistrer(QDir(dossier).filePath(QStringLiteral("f_gfe.dbf")));
}
