#pragma once
// The GEP export of the tests and the bench: F_ELE (and f_gfe when given)
// written as the GEP system writes them, dBase III tables with the names
// in the DOS character set and the birth date as a D field. The text fields
// are wider than the GEP system's, so that a value longer than its column
// can be written.
//
//   std::vector<EleveFichierGep> eleves{{"3A", "MARTIN", "Léa", "0123456789A", "2"}};
//   EcrireFichiersGep(dossier, eleves);                   // F_ELE.DBF
//   EcrireFichiersGep(dossier, eleves, {{"E1", "1", "3 "}});   // and f_gfe.dbf
//   EcrireResponsablesGep(dossier, {{"R1", "MARTIN", "Paul", ...}},   // F_ERE.DBF
//                         {{"R1", "30004...", "BQ POPULAIRE LYON", "0", ""}});  // F_RCB.DBF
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
  QString doubl = QStringLiteral("N");  // ELEDOUBL: "O" repeating the year
  QByteArray prenomOctets;           // ELEPRE as these bytes (another code page) instead of `prenom` in DOS
};
struct ResponsableFichierGep {
  QString ereno, nom, prenom, adresse, adresseSuite, codePostal, commune, telephone;
  bool utf8 = false;  // the texts in UTF-8 (another program's writing) instead of DOS
};
struct BanqueFichierGep {
  QString ereno, rib, domiciliation, typeCompte, titulaire;
  bool utf8 = false;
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
  EcritureTableDbf ele({{QStringLiteral("DIVCOD"), 'C', 24},    {QStringLiteral("ELENOM"), 'C', 80},
                        {QStringLiteral("ELEPRE"), 'C', 120},   {QStringLiteral("ELENONAT"), 'C', 24},
                        {QStringLiteral("ELENBPR"), 'N', 5, 1}, {QStringLiteral("ELEREG"), 'C', 1},
                        {QStringLiteral("ELENOET"), 'C', 8},   {QStringLiteral("ERENO"), 'C', 8},
                        {QStringLiteral("ELEDOUBL"), 'C', 1},  {QStringLiteral("ELESEXE"), 'C', 1},
                        {QStringLiteral("ELEDATNAIS"), 'D', 8}, {QStringLiteral("ELELNAIS"), 'C', 60},
                        {QStringLiteral("ELENAT"), 'C', 3}});
  for (const EleveFichierGep& e : eleves)
    ele.Ajouter({e.divcod.toLatin1(), EnDos(e.nom), e.prenomOctets.isEmpty() ? EnDos(e.prenom) : e.prenomOctets, e.matricule.toLatin1(), e.nbpr.toLatin1(),
                 e.reg.toLatin1(), e.noet.toLatin1(), e.ereno.toLatin1(), e.doubl.toLatin1(), e.sexe.toLatin1(),
                 e.naissance.toLatin1(), EnDos(e.lieu), e.nat.toLatin1()});
  ele.Enregistrer(QDir(dossier).filePath(nomEle));
  if (gfe.empty()) return;
  EcritureTableDbf g({{QStringLiteral("ELENOET"), 'C', 8}, {QStringLiteral("GFECAT1"), 'C', 12},
                      {QStringLiteral("GFERPR"), 'C', 4}});
  for (const GfeFichierGep& x : gfe) g.Ajouter({x.noet.toLatin1(), x.cat1.toLatin1(), x.rpr.toLatin1()});
  g.Enregistrer(QDir(dossier).filePath(QStringLiteral("f_gfe.dbf")));
}

// F_ERE (when `responsables` is not empty) and F_RCB (when `banques` is not
// empty), keyed by ERENO.
inline void EcrireResponsablesGep(const QString& dossier, const std::vector<ResponsableFichierGep>& responsables,
                                  const std::vector<BanqueFichierGep>& banques = {}) {
  QDir().mkpath(dossier);
  if (!responsables.empty()) {
    EcritureTableDbf ere({{QStringLiteral("ERENO"), 'C', 8},    {QStringLiteral("ERENOM"), 'C', 60},
                          {QStringLiteral("EREPRE"), 'C', 60},  {QStringLiteral("EREADR"), 'C', 120},
                          {QStringLiteral("EREADRS"), 'C', 120}, {QStringLiteral("ERECLD"), 'C', 12},
                          {QStringLiteral("ERELCOM"), 'C', 120}, {QStringLiteral("EREPP1"), 'C', 24}});
    for (const ResponsableFichierGep& r : responsables) {
      auto t = [&r](const QString& v) { return r.utf8 ? v.toUtf8() : EnDos(v); };
      ere.Ajouter({r.ereno.toLatin1(), t(r.nom), t(r.prenom), t(r.adresse), t(r.adresseSuite),
                   r.codePostal.toLatin1(), t(r.commune), r.telephone.toLatin1()});
    }
    ere.Enregistrer(QDir(dossier).filePath(QStringLiteral("F_ERE.DBF")));
  }
  if (!banques.empty()) {
    EcritureTableDbf rcb({{QStringLiteral("ERENO"), 'C', 8},  {QStringLiteral("RCBRIB"), 'C', 34},
                          {QStringLiteral("RCBIDB"), 'C', 110}, {QStringLiteral("RCBCB"), 'C', 2},
                          {QStringLiteral("RCBIC"), 'C', 120}});
    for (const BanqueFichierGep& b : banques) {
      auto t = [&b](const QString& v) { return b.utf8 ? v.toUtf8() : EnDos(v); };
      rcb.Ajouter({b.ereno.toLatin1(), b.rib.toLatin1(), t(b.domiciliation), b.typeCompte.toLatin1(),
                   t(b.titulaire)});
    }
    rcb.Enregistrer(QDir(dossier).filePath(QStringLiteral("F_RCB.DBF")));
  }
}
