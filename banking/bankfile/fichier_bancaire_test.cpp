// The fixed-record layouts position by position: the zone rule, the zones
// the bank reads (branch and client, amounts, dates, the remitter's name,
// the sequence), the records' lengths, the anomalies of rows, and one
// transfer and one debit file of each layout against their golden files.
#include "banking/bankfile/fichier_bancaire.h"
#include "platform/base/errors.h"
#include "platform/base/win1252.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

using T = TTypeDisquette;
using F = TFormatDisquette;

// Positions a to b (1-based) of a record.
QString zone(const QString& r, int a, int b) { return r.mid(a - 1, b - a + 1); }

TEnteteBancaire entete(T type) {
  TEnteteBancaire e;
  e.Type = type;
  e.NomRemettant = U("LYCEE JEAN MOULIN");
  e.CodeGuichet = U("00412");
  e.IdentifiantClient = U("7");
  e.NumeroNationalEmetteur = U("123456");
  e.LibelleEnregistrement = type == T::FinancesPrelevements ? U("Prélèvement") : U("Remboursement");
  e.DateReglement = DateTime::fromDate(2024, 3, 5);
  e.DateEchange = DateTime::fromDate(2024, 3, 1);
  e.RIBEtablissement = TRIB::CreateFromRIB(U("10071 75000 00000100012 49"));
  return e;
}

TLigneBancaire ligne(const char* montant, const char* rib, const char* tire, const char* nom, const char* prenom) {
  TLigneBancaire l;
  l.Montant = Money::fromString(U(montant));
  l.RIB = U(rib);
  l.Tire = U(tire);
  l.Nom = U(nom);
  l.Prenom = U(prenom);
  l.Organisme = U("LA BANQUE POSTALE");
  l.Compensation = U("PARIS");
  return l;
}

QList<TLigneBancaire> troisLignes() {
  return {ligne("12.34", "30006000011234567890189", "ARNAUD Paul", "ARNAUD", "Léo"),
          ligne("20.00", "30004.00821.00012345678.49", "BARBIER Anne", "BARBIER", "Jade"),
          ligne("0.05", "FR7618206000010555566667776", "CARON Marc", "CARON", "Noé")};
}

TEST(FichierBancaire, TheZoneRule) {
  struct Cas {
    int a, b;
    const char* texte;
    bool numerique;
    const char* attendu;  // the record of 10 characters after the write
  };
  for (const Cas& c : {Cas{2, 5, "AB", false, " AB       "}, Cas{2, 5, "ABCDEFG", false, " ABCD     "},
                       Cas{2, 5, "", false, "          "}, Cas{2, 5, "42", true, " 0042     "},
                       Cas{2, 5, "1234567", true, " 4567     "}, Cas{2, 5, "", true, " 0000     "},
                       Cas{10, 10, "L", false, "         L"}, Cas{1, 10, "0000000009", true, "0000000009"}}) {
    QString r(10, QLatin1Char(' '));
    FichierBancaire::EcrireZone(r, c.a, c.b, U(c.texte), c.numerique);
    EXPECT_EQ(r, U(c.attendu)) << c.a << "-" << c.b << " " << c.texte;
  }
  QString r(10, QLatin1Char(' '));
  EXPECT_THROW(FichierBancaire::EcrireZone(r, 8, 11, U("X"), false), Error);
}

TEST(FichierBancaire, BranchClientAmountsAndSequenceInBothLayouts) {
  for (T type : {T::FinancesVirements, T::FinancesPrelevements}) {
    const QStringList bdf = FichierBancaire::EnregistrementsBDF(entete(type), troisLignes());
    const QStringList autre = FichierBancaire::Enregistrements160(entete(type), troisLignes());
    // Three rows: records 1 to 5, each of its exact length.
    ASSERT_EQ(bdf.size(), 5);
    ASSERT_EQ(autre.size(), 5);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(bdf[i].size(), 240);
      EXPECT_EQ(autre[i].size(), 160);
      EXPECT_EQ(zone(bdf[i], 3, 8), QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')));
      EXPECT_EQ(zone(autre[i], 5, 12), QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0')));
      // Branch 00412 and client 7 in every 240 record.
      EXPECT_EQ(zone(bdf[i], 27, 35), U("004120007"));
      EXPECT_EQ(zone(bdf[i], 22, 26), U("30001"));
      EXPECT_EQ(zone(bdf[i], 17, 21), type == T::FinancesVirements ? U("E0001") : U("     "));
      EXPECT_EQ(zone(autre[i], 13, 18), U("123456"));
    }
    for (const QString& r : {bdf[0], bdf[4]}) {
      EXPECT_EQ(zone(r, 64, 66), U("412"));
      EXPECT_EQ(zone(r, 61, 63), U("BDF"));
      EXPECT_EQ(zone(r, 36, 42), U("L100012"));  // characters 16 to 21 of the establishment's RIB
    }
    EXPECT_EQ(zone(bdf[0], 1, 2) + zone(bdf[1], 1, 2) + zone(bdf[4], 1, 2), U("010409"));
    EXPECT_EQ(zone(autre[0], 1, 4) + zone(autre[1], 1, 4) + zone(autre[4], 1, 4),
              type == T::FinancesVirements ? U("030206020802") : U("030806080808"));
    // 12.34 euros.
    EXPECT_EQ(zone(bdf[1], 229, 240), U("000000001234"));
    EXPECT_EQ(zone(autre[1], 103, 118), U("0000000000001234"));
    // The totals: 32.39 euros.
    EXPECT_EQ(zone(bdf[4], 229, 240), U("000000003239"));
    EXPECT_EQ(zone(autre[4], 103, 118), U("0000000000003239"));
    // The rows' accounts: without key in 78-98; parts in the 160 layout,
    // a dotted RIB and a French IBAN as well as one run together.
    EXPECT_EQ(zone(bdf[1], 78, 98), U("300060000112345678901"));
    EXPECT_EQ(zone(bdf[2], 78, 98), U("300040082100012345678"));
    EXPECT_EQ(zone(bdf[3], 78, 98), U("182060000105555666677"));
    EXPECT_EQ(zone(autre[2], 150, 154) + zone(autre[2], 87, 91) + zone(autre[2], 92, 102),
              U("300040082100012345678"));
    EXPECT_EQ(zone(autre[3], 119, 149).trimmed(), U("CARON Noé"));
    EXPECT_EQ(zone(bdf[1], 43, 53), U("00000100012"));
    EXPECT_EQ(zone(bdf[1], 9, 16), (type == T::FinancesVirements ? U("20") : U("80")) + U("050324"));
  }
  // A transfer on 5 March 2024: "05034" in 26-30 of the 160 header; a
  // debit's header carries the exchange date.
  EXPECT_EQ(zone(FichierBancaire::Enregistrements160(entete(T::FinancesVirements), {})[0], 26, 30), U("05034"));
  EXPECT_EQ(zone(FichierBancaire::Enregistrements160(entete(T::FinancesPrelevements), {})[0], 26, 30), U("01034"));
  EXPECT_EQ(zone(FichierBancaire::EnregistrementsBDF(entete(T::FinancesPrelevements), {})[0], 11, 16), U("010324"));
}

TEST(FichierBancaire, ARemitterOfTwentyCharacters) {
  TEnteteBancaire e = entete(T::FinancesVirements);
  e.NomRemettant = U("ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(zone(FichierBancaire::EnregistrementsBDF(e, {})[0], 43, 55), U("ABCDEFGHIJKLM"));
  EXPECT_EQ(zone(FichierBancaire::Enregistrements160(e, {})[0], 31, 54), U("ABCDEFGHIJKLMNOPQRST    "));
  // No row: header and total, the total zero.
  const QStringList vide = FichierBancaire::EnregistrementsBDF(e, {});
  ASSERT_EQ(vide.size(), 2);
  EXPECT_EQ(zone(vide[1], 3, 8), U("000002"));
  EXPECT_EQ(zone(vide[1], 229, 240), U("000000000000"));
}

TEST(FichierBancaire, RowsThatCannotBeWritten) {
  struct Cas {
    const char *montant, *rib;
    const char *bdf, *autre;  // the anomaly in each layout, "" when sound
  };
  for (const Cas& c : {Cas{"10.00", "30006000011234567890189", "", ""},
                       Cas{"10.00", "30006 00001 12345678901 89", "", ""},
                       Cas{"10.00", "FR7630006000011234567890189", "", ""},
                       Cas{"10.00", "", "DURAND Paul : RIB invalide ", "DURAND : RIB invalide "},
                       Cas{"10.00", "30006000011234567890188", "DURAND Paul : RIB invalide 30006000011234567890188",
                           "DURAND : RIB invalide "},
                       Cas{"-5.00", "30006000011234567890189", "DURAND Paul : montant négatif",
                           "DURAND Paul : montant négatif"}}) {
    const TLigneBancaire l = ligne(c.montant, c.rib, "DURAND Paul", "DURAND", "Eva");
    EXPECT_EQ(FichierBancaire::Anomalie(l, F::BanqueDeFrance), U(c.bdf)) << c.rib;
    EXPECT_EQ(FichierBancaire::Anomalie(l, F::Autre160), U(c.autre)) << c.rib;
  }
  // A payee zone the bank would read blank: the pupil is named, whatever
  // the layout.
  for (const char* tire : {"", "   "})
    for (F format : {F::BanqueDeFrance, F::Autre160})
      EXPECT_EQ(FichierBancaire::Anomalie(ligne("10.00", "30006000011234567890189", tire, "DURAND", "Eva"), format),
                U("DURAND Eva (mouvement 0) : nom du tiré non renseigné"))
          << tire;
  for (F format : {F::BanqueDeFrance, F::Autre160})
    EXPECT_EQ(FichierBancaire::Anomalie(ligne("10.00", "30006000011234567890189", "王芳", "DURAND", "Eva"), format),
              U("DURAND Eva (mouvement 0) : le nom du tiré « 王芳 » contient des caractères que le fichier bancaire ne "
                "peut pas écrire : écrivez-le en lettres latines"));
  // The layouts never write a bad RIB.
  EXPECT_THROW(FichierBancaire::EnregistrementsBDF(entete(T::FinancesVirements),
                                                   {ligne("1.00", "", "X", "X", "Y")}),
               Error);
}

// The whole-file check finds what a layout would send wrong, in both
// layouts: a blank payee zone, a sign outside Windows-1252, a record cut
// short, a total that is not the sum, records out of sequence.
TEST(FichierBancaire, TheWholeFileCheck) {
  struct Cas {
    const char* nom;
    std::function<void(QStringList&, bool)> gater;
    const char* faute;
  };
  for (F format : {F::BanqueDeFrance, F::Autre160}) {
    const bool bdf = format == F::BanqueDeFrance;
    for (const Cas& c : {
             Cas{"blank payee", [](QStringList& r, bool b) { r[2].replace(b ? 98 : 30, 24, QString(24, u' ')); },
                 "Enregistrement 3 : nom du bénéficiaire vide"},
             Cas{"other script", [](QStringList& r, bool b) { r[2].replace(b ? 98 : 30, 2, U("王芳")); },
                 "Enregistrement 3 : caractère que le fichier ne peut pas écrire"},
             Cas{"short record", [](QStringList& r, bool) { r[1].chop(1); }, "Enregistrement 2 de "},
             Cas{"total", [](QStringList& r, bool b) { r[4].replace(b ? 239 : 117, 1, u'1'); }, "Enregistrement 5 : total "},
             Cas{"sequence", [](QStringList& r, bool) { r.swapItemsAt(1, 2); }, "Enregistrement 2 : numéro de séquence"},
             Cas{"no detail", [](QStringList& r, bool) { r = QStringList{r.first(), r.last()}; },
                 "Fichier sans enregistrement de détail"},
         }) {
      QStringList r = FichierBancaire::Enregistrements(format, entete(T::FinancesVirements), troisLignes());
      ASSERT_EQ(FichierBancaire::Controler(format, r), QStringList());
      c.gater(r, bdf);
      const QString fautes = FichierBancaire::Controler(format, r).join(U(" / "));
      EXPECT_TRUE(fautes.contains(U(c.faute))) << c.nom << (bdf ? " 240: " : " 160: ") << fautes.toStdString();
    }
  }
}

TEST(FichierBancaire, FileNames) {
  EXPECT_EQ(FichierBancaire::NomFichier(F::BanqueDeFrance, T::FinancesVirements, U("0750-001 A")), U("0750001A.bdf"));
  EXPECT_EQ(FichierBancaire::NomFichier(F::Autre160, T::FinancesPrelevements, U("0750001A")), U("prelevet.txt"));
  EXPECT_EQ(FichierBancaire::NomFichier(F::Autre160, T::BoursesVirements, U("0750001A")), U("virement.txt"));
}

// The golden files: the records run together in Windows-1252, one record a
// line here only for reading (the comparison drops the line breaks).
TEST(FichierBancaire, GoldenFiles) {
  struct Cas {
    F format;
    T type;
    const char* fichier;
  };
  for (const Cas& c : {Cas{F::BanqueDeFrance, T::FinancesVirements, "virement_240.golden"},
                       Cas{F::BanqueDeFrance, T::FinancesPrelevements, "prelevement_240.golden"},
                       Cas{F::Autre160, T::FinancesVirements, "virement_160.golden"},
                       Cas{F::Autre160, T::FinancesPrelevements, "prelevement_160.golden"}}) {
    const QStringList r = FichierBancaire::Enregistrements(c.format, entete(c.type), troisLignes());
    EXPECT_EQ(FichierBancaire::Controler(c.format, r), QStringList()) << c.fichier;
    const QByteArray octets = FichierBancaire::Contenu(r);
    EXPECT_EQ(octets.size(), (c.format == F::BanqueDeFrance ? 240 : 160) * 5);
    EXPECT_FALSE(octets.contains('\n'));
    QFile g(QStringLiteral(VARNOKE_BANKFILE_TESTDATA "/") + QLatin1String(c.fichier));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << c.fichier;
    QByteArray attendu = g.readAll();
    attendu.replace("\n", "");
    if (octets != attendu) {
      QFile sortie(QDir::temp().filePath(QLatin1String(c.fichier)));
      if (sortie.open(QIODevice::WriteOnly)) sortie.write(Win1252::encode(r.join(U("\n")) + U("\n")));
      ADD_FAILURE() << c.fichier << " differs; written to " << sortie.fileName().toStdString();
    }
  }
}

}  // namespace
