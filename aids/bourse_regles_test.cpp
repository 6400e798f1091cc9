// The scholarship rules without database: amounts of the quarter to the
// cent, what the division gives, the reminder lines, the stored choices
// kept, the totals, the exemption's cap and the aids' amounts.
#include "aids/bourse_regles.h"
#include "foundation/common/constants.h"
#include "platform/base/texte_utf8.h"
#include <gtest/gtest.h>

namespace {
using namespace ReglesBourse;
Money M(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

// Shared by four tests. PRIMEEQUIP, BOURSEMERITE and PRIMEENTREE1 have no paid flag here and
// PRIMEINTERNATPAYE is null, which is why the expectations below count those bonuses as unpaid.
Parametres parametres() {
  Parametres p;
  const auto mettre = [&](const char* c, const QVariant& v) { p.Valeurs.insert(QString::fromLatin1(c), v); };
  mettre("PARTCYCLE1", QVariant::fromValue(M("45.75")));
  mettre("PARTCYCLE2", QVariant::fromValue(M("82.10")));
  mettre("PART1PAYE", 1);
  mettre("PART2PAYE", 0);
  mettre("TAUX3", QVariant::fromValue(M("1255")));
  mettre("ECHELONPAYE", 1);
  mettre("PRIMEQUALIF", QVariant::fromValue(M("200")));
  mettre("PRIMEQUALIFPAYE", 1);
  mettre("PRIMEEQUIP", QVariant::fromValue(M("341.71")));
  mettre("PRIMEENTREE2", QVariant::fromValue(M("150")));
  mettre("PRIMEENTREE2PAYE", 1);
  mettre("PRIMEENTREE1", QVariant::fromValue(M("160")));
  mettre("PRIMEENTREET", QVariant::fromValue(M("170")));
  mettre("PRIMEENTREETERMPAYE", 1);
  mettre("BOURSEMERITE", QVariant::fromValue(M("800")));
  mettre("PRIMEINTERNAT", QVariant::fromValue(M("258.50")));
  mettre("PRIMEINTERNATPAYE", QVariant());
  return p;
}

struct Attendue {
  int code;
  const char* montant;
};
// The size is asserted first because the loop indexes the lines by the expected count. ASSERT_EQ
// returns from this helper alone, so the calling test goes on after a mismatch. Codes and
// ParamMontant are compared in order; Montant, Id and the flags are left to the callers.
void verifierLignes(const QList<Ligne>& lignes, std::initializer_list<Attendue> attendues, const char* cas) {
  ASSERT_EQ(lignes.size(), int(attendues.size())) << cas;
  int i = 0;
  for (const Attendue& a : attendues) {
    EXPECT_EQ(lignes[i].Bourse, a.code) << cas << " line " << i;
    EXPECT_EQ(lignes[i].ParamMontant, M(a.montant)) << cas << " line " << i;
    ++i;
  }
}

// Gives ParamMontant and Montant the same value, and ParamPaye and Paye too, so a difference found
// later comes from the tested function.
Ligne ligne(int code, const char* montant, bool paye = false, bool actif = true, bool traiter = false) {
  Ligne l;
  l.Bourse = code;
  l.ParamMontant = l.Montant = M(montant);
  l.ParamPaye = l.Paye = paye;
  l.Actif = actif;
  l.Traiter = traiter;
  return l;
}
}  // namespace

// A quarter counts as 90 days and a fraction of a cent goes up: 1255 x 30 / 90 = 418.333 gives
// 418.34. An exact result gains nothing, as 9 days of 0.10 make 0.01. The days are not capped: 120
// of them turn 100 into 133.34.
TEST(ReglesBourse, ProrataToTheCentAbove) {
  struct {
    int jours;
    const char* montant;
    const char* attendu;
  } cas[] = {
      {90, "1255", "1255"},   {45, "1255", "627.50"}, {31, "1255", "432.28"}, {30, "1255", "418.34"},
      {1, "1255", "13.95"},   {89, "1255", "1241.06"}, {60, "100", "66.67"},  {120, "100", "133.34"},
      {0, "1255", "0"},       {45, "0.01", "0.01"},   {9, "0.10", "0.01"},    {27, "1", "0.30"},
  };
  for (const auto& c : cas) EXPECT_EQ(Prorata(c.jours, M(c.montant)), M(c.attendu)) << c.jours << " " << c.montant;
}

// A name in small letters finds a column stored in capitals, and a missing column reads as zero
// instead of failing.
TEST(ReglesBourse, SettingsReadByColumn) {
  const Parametres p = parametres();
  EXPECT_EQ(p.Montant(S("partcycle1")), M("45.75"));
  EXPECT_EQ(p.Montant(S("ABSENTE")), Money());
  EXPECT_TRUE(p.Drapeau(S("part1paye")));
  EXPECT_FALSE(p.Drapeau(S("PART2PAYE")));
  EXPECT_FALSE(p.Drapeau(S("PRIMEINTERNATPAYE")));  // null
  Parametres q;
  // A setting may also hold a double or text. The third decimal of 12.345 survives, so reading
  // does not round to the cent.
  q.Valeurs.insert(S("MONTANT"), 12.345);
  q.Valeurs.insert(S("TEXTE"), S("1255.10"));
  EXPECT_EQ(q.Montant(S("MONTANT")), M("12.345"));
  EXPECT_EQ(q.Montant(S("TEXTE")), M("1255.10"));
}

// A share wins over an echelon, which is then not looked up, and an echelon wins over a rate. A
// rate pays in cycle 1 and gives nothing in cycle 2. Three shares at 45.75 make a base of 137.25,
// of which 30 days leave 45.75.
TEST(ReglesBourse, NationalScholarshipByShareRateOrEchelon) {
  const Parametres p = parametres();
  struct {
    int part, taux, echelon, cycle, jours;
    std::optional<Money> echelonMontant;
    const char *base, *prorata;
    bool paye;
    const char *montantPart, *montantTaux;
    bool echelonDemande;
  } cas[] = {
      {3, 0, 0, 1, 90, std::nullopt, "137.25", "137.25", true, "45.75", "0", false},
      {3, 0, 0, 1, 30, std::nullopt, "137.25", "45.75", true, "45.75", "0", false},
      {2, 0, 0, 2, 45, std::nullopt, "164.20", "82.10", false, "82.10", "0", false},
      {2, 0, 0, 0, 90, std::nullopt, "0", "0", false, "0", "0", false},
      {1, 0, 4, 1, 90, M("1255"), "45.75", "45.75", true, "45.75", "0", false},
      {0, 3, 0, 1, 31, std::nullopt, "1255", "432.28", true, "0", "1255", false},
      {0, 3, 0, 2, 90, std::nullopt, "0", "0", false, "0", "0", false},
      {0, 3, 4, 2, 60, M("1255"), "1255", "836.67", true, "0", "0", true},
      {0, 0, 4, 1, 60, M("1255"), "1255", "836.67", true, "0", "0", true},
      {0, 0, 4, 1, 90, std::nullopt, "0", "0", false, "0", "0", true},
  };
  for (const auto& c : cas) {
    ValeursIndiv b;
    b.Part = c.part;
    b.Taux = c.taux;
    b.Echelon = c.echelon;
    b.Cycle = c.cycle;
    b.Jours = c.jours;
    bool demande = false;
    // Records that the lookup ran and checks the echelon it receives. When it answers with no
    // amount, the base stays 0 and the result unpaid, even though ECHELONPAYE is 1.
    const MontantPrime m = MontantNational(p, b, [&](int e) {
      demande = true;
      EXPECT_EQ(e, c.echelon);
      return c.echelonMontant;
    });
    const auto nom = QStringLiteral("part %1 taux %2 echelon %3 cycle %4 jours %5")
                         .arg(c.part).arg(c.taux).arg(c.echelon).arg(c.cycle).arg(c.jours).toStdString();
    EXPECT_EQ(m.Base, M(c.base)) << nom;
    EXPECT_EQ(m.Prorata, M(c.prorata)) << nom;
    EXPECT_EQ(m.Paye, c.paye) << nom;
    EXPECT_EQ(b.MontantPart, M(c.montantPart)) << nom;
    EXPECT_EQ(b.MontantTaux, M(c.montantTaux)) << nom;
    EXPECT_EQ(demande, c.echelonDemande) << nom;
  }
}

// Entry kinds 1, 2 and 3 read PRIMEENTREE2, PRIMEENTREE1 and PRIMEENTREET, hence 150, 160 and 170.
// Kind 0, or a code that is no bonus such as RemisePrincipe, gives zero and not an error.
TEST(ReglesBourse, BonusesFromTheSettings) {
  const Parametres p = parametres();
  struct {
    int code, primeEntree;
    const char *base, *prorata;
    bool paye;
  } cas[] = {
      {PrimeQualification, 0, "200", "100", true},  {PrimeEquipement, 0, "341.71", "341.71", false},
      {PrimeEntree, 1, "150", "150", true},         {PrimeEntree, 2, "160", "160", false},
      {PrimeEntree, 3, "170", "170", true},         {PrimeEntree, 0, "0", "0", false},
      {BourseMerite, 0, "800", "400", false},       {PrimeInternat, 0, "258.50", "258.50", false},
      {RemisePrincipe, 0, "0", "0", false},
  };
  for (const auto& c : cas) {
    ValeursIndiv b;
    // Half a quarter separates the bonuses that follow the days from the others: qualification
    // falls to 100 and merit to 400, while equipment, entry and boarding stay whole. Boarding is
    // cut to the days in LignesDuTrimestre instead.
    b.Jours = 45;
    b.PrimeEntree = c.primeEntree;
    const MontantPrime m = Prime(c.code, p, b);
    EXPECT_EQ(m.Base, M(c.base)) << c.code << " " << c.primeEntree;
    EXPECT_EQ(m.Prorata, M(c.prorata)) << c.code << " " << c.primeEntree;
    EXPECT_EQ(m.Paye, c.paye) << c.code << " " << c.primeEntree;
  }
}

// Entry and equipment belong to the first quarter: in the second they are dropped unless RappelT1
// is set, and a repeater gets neither even then. Qualification survives both cases. An echelon
// removes entry and qualification but leaves equipment.
TEST(ReglesBourse, WhatTheDivisionGives) {
  const Division d{1, true, true, 2};
  struct {
    bool redoublant;
    int trimestre;
    bool rappel;
    int echelon;
    int entree;
    bool equip, qualif;
  } cas[] = {
      {false, 1, false, 0, 1, true, true},  {true, 1, false, 0, 0, false, true}, {false, 2, false, 0, 0, false, true},
      {false, 2, true, 0, 1, true, true},   {false, 3, true, 3, 0, true, false}, {true, 2, true, 0, 0, false, true},
      {false, 1, false, 5, 0, true, false},
  };
  for (const auto& c : cas) {
    ValeursIndiv b;
    b.Redoublant = c.redoublant;
    b.RappelT1 = c.rappel;
    b.Echelon = c.echelon;
    AppliquerDivision(b, d, c.trimestre);
    const auto nom = QStringLiteral("redoublant %1 trimestre %2 rappel %3 echelon %4")
                         .arg(c.redoublant).arg(c.trimestre).arg(c.rappel).arg(c.echelon).toStdString();
    EXPECT_EQ(b.PrimeEntree, c.entree) << nom;
    EXPECT_EQ(b.IsPrimeEquip, c.equip) << nom;
    EXPECT_EQ(b.IsPrimeQualif, c.qualif) << nom;
    EXPECT_EQ(b.Cycle, 2) << nom;
  }
}

// A reminder takes the base (300), a current line the prorata (150.55). National reminders need
// both flags and add one line per earlier quarter. Equipment and entry are due once: after the
// first quarter their own line gives way to a single 1104 or 1105, with both flags off as with
// both on.
TEST(ReglesBourse, RemindersOfEarlierQuarters) {
  const MontantPrime m{M("300"), M("150.55"), true};
  struct {
    int code, trimestre;
    bool rappeler, rappelAuto;
    std::initializer_list<Attendue> lignes;
  } cas[] = {
      {BourseNationale, 1, true, true, {{1, "150.55"}}},
      {BourseNationale, 2, true, true, {{1, "150.55"}, {1101, "300"}}},
      {BourseNationale, 3, true, true, {{1, "150.55"}, {1101, "300"}, {1201, "300"}}},
      {BourseNationale, 3, true, false, {{1, "150.55"}}},
      {BourseNationale, 3, false, true, {{1, "150.55"}}},
      {PrimeEquipement, 1, true, true, {{4, "150.55"}}},
      {PrimeEquipement, 2, false, false, {{1104, "300"}}},
      {PrimeEquipement, 3, true, true, {{1104, "300"}}},
      {PrimeEntree, 3, true, true, {{1105, "300"}}},
  };
  for (const auto& c : cas) {
    QList<Ligne> lignes;
    AjouterLigne(lignes, 77, c.code, m, c.trimestre, c.rappeler, c.rappelAuto);
    const std::string nom = std::to_string(c.code) + " T" + std::to_string(c.trimestre);
    verifierLignes(lignes, c.lignes, nom.c_str());
    for (const Ligne& l : lignes) {
      EXPECT_EQ(l.Individu, 77);
      EXPECT_TRUE(l.Paye && l.ParamPaye && l.Actif);
      EXPECT_EQ(l.Base, M("300"));
    }
  }
}

TEST(ReglesBourse, LinesOfTheQuarter) {
  const Parametres p = parametres();
  // Every bonus, a share: the settings' amounts over 45 days.
  ValeursIndiv b;
  // Two shares at 45.75 make 91.50, which 45 days halve to the 45.75 expected for code 1.
  // JoursInternat is unset, so boarding follows Jours too: 258.50 becomes 129.25.
  b.Part = 2;
  b.Cycle = 1;
  b.Jours = 45;
  b.PrimeEntree = 1;
  b.IsPrimeQualif = b.IsPrimeEquip = b.BourseMerite = b.IsPrimeInternat = true;
  int echelonsDemandes = 0;
  Calcul c;
  c.Param = &p;
  c.Individu = 5;
  c.Trimestre = 1;
  // 999 differs from the 1255 of the scale row, which shows that the national line takes its
  // amount from here and not from the row.
  c.MontantEchelon = [&](int) { return std::optional<Money>(M("999")); };
  c.LigneEchelon = [&](int) {
    ++echelonsDemandes;
    return Echelon{M("1255"), M("600"), M("90")};
  };
  QList<Ligne> l = LignesDuTrimestre(b, c);
  verifierLignes(l, {{5, "150"}, {3, "100"}, {4, "341.71"}, {6, "400"}, {7, "129.25"}, {1, "45.75"}}, "share");
  EXPECT_EQ(l[0].TypePrimeEntree, 1);
  EXPECT_EQ(echelonsDemandes, 0);

  // An echelon: no entry nor qualification bonus; the scale's merit and
  // boarding amounts, boarding over its own days.
  b = ValeursIndiv();
  b.Echelon = 2;
  b.Jours = 90;
  b.JoursInternat = 30;
  b.PrimeEntree = 1;
  b.IsPrimeQualif = b.BourseMerite = b.IsPrimeInternat = true;
  l = LignesDuTrimestre(b, c);
  // Boarding is 90 x 30 / 90 = 30. Merit and the national line are whole because Jours is 90. The
  // scale row is fetched once although merit and boarding both draw on it.
  verifierLignes(l, {{6, "600"}, {7, "30"}, {1, "999"}}, "echelon");
  EXPECT_EQ(echelonsDemandes, 1);

  // A scale row without boarding amount: the settings' over the days of the record.
  c.LigneEchelon = [](int) { return Echelon{M("1255"), Money(), Money()}; };
  // The record is not reset: JoursInternat is still 30, yet boarding at the settings' amount goes
  // by Jours, 258.50 x 45 / 90 = 129.25. Merit falls back to the settings as well, 800 halved to
  // 400.
  b.Jours = 45;
  l = LignesDuTrimestre(b, c);
  verifierLignes(l, {{6, "400"}, {7, "129.25"}, {1, "499.50"}}, "echelon without boarding amount");
}

// Stored lines are matched to computed ones by code and pass on their Id and their paid and active
// choices. The stored amount wins when the line was processed: the national line goes from 100 to
// 80, while merit stays at 50 and not 70. Stored other scholarships are appended after the
// computed lines.
TEST(ReglesBourse, StoredChoicesAndOtherScholarships) {
  QList<Ligne> calculees = {ligne(1, "100"), ligne(6, "50", true), ligne(7, "20")};
  Ligne nationale = ligne(1, "80", true, true, true);  // processed: its amount stays
  nationale.Id = 11;
  nationale.DateTraitement = 45000;
  Ligne merite = ligne(6, "70", false, false);  // inactive, deducted by the user's choice
  merite.Id = 12;
  Ligne autre = ligne(150, "35.50", true);
  autre.Id = 13;
  autre.AutreBourse = true;
  autre.Designation = S("Fonds social");
  Ligne autreSansDef = ligne(151, "10");
  autreSansDef.Id = 14;
  autreSansDef.AutreBourse = true;
  autreSansDef.Designation = S("Ancienne");
  // Code 151 is left out, so its line keeps the stored name, while the name given here for 150
  // replaces "Fonds social".
  const QHash<int, QString> defs = {{1, S("Bourse nationale")}, {6, S("Bourse au mérite")}, {150, S("Fonds")}};
  ReprendreLignes(calculees, {nationale, merite, autre, autreSansDef}, defs);
  verifierLignes(calculees, {{1, "80"}, {6, "50"}, {7, "20"}, {150, "35.50"}, {151, "10"}}, "kept");
  EXPECT_EQ(calculees[0].Id, 11);
  EXPECT_TRUE(calculees[0].Traiter && calculees[0].Paye);
  EXPECT_EQ(calculees[0].Montant, M("80"));
  EXPECT_EQ(calculees[0].DateTraitement, QVariant(45000));
  EXPECT_EQ(calculees[0].Designation, S("Bourse nationale"));
  EXPECT_EQ(calculees[1].Id, 12);
  EXPECT_FALSE(calculees[1].Paye || calculees[1].Actif);
  EXPECT_EQ(calculees[2].Id, 0);
  EXPECT_TRUE(calculees[2].Actif);
  EXPECT_EQ(calculees[3].Designation, S("Fonds"));
  EXPECT_EQ(calculees[4].Designation, S("Ancienne"));

  // A remise, quotient or reduction line: its amount to the cent unless processed.
  Ligne l;
  EcrireLigneCalculee(l, 5, 8, M("12.3412"), S("Quotient_Bourses1"), true, true, nullptr);
  EXPECT_EQ(l.ParamMontant, M("12.34"));
  EXPECT_EQ(l.Montant, M("12.34"));
  EXPECT_TRUE(l.Paye && l.ForcerDeduction && l.Actif);
  // The caller chooses the stored line: one of code 1 is accepted for a line of code 8, and being
  // processed it imposes its 80 over the new 12.34.
  EcrireLigneCalculee(l, 5, 8, M("12.3412"), S("Quotient_Bourses1"), true, false, &nationale);
  EXPECT_EQ(l.ParamMontant, M("80"));
  EXPECT_EQ(l.Id, 11);
}

// Follows the order of a save: attach the computed lines to the stored rows, list the rows to
// delete, then decide how each line is written. The last two steps are checked on the Ids the
// first one has set.
TEST(ReglesBourse, WhatTheSaveWrites) {
  // Stored since the computation: the national line (processed) and the
  // merit line; a stored other scholarship; a stored reminder no longer computed.
  Ligne nationale = ligne(1, "80", true, true, true);
  nationale.Id = 11;
  nationale.DateTraitement = 45000;
  Ligne merite = ligne(6, "70");
  merite.Id = 12;
  Ligne autre = ligne(150, "35.50", true);
  autre.Id = 13;
  autre.AutreBourse = true;
  Ligne rappel = ligne(1101, "300");
  rappel.Id = 14;
  Ligne rappelTraite = ligne(1201, "300", false, true, true);
  rappelTraite.Id = 15;
  const QList<Ligne> stockees = {nationale, merite, autre, rappel, rappelTraite};
  Ligne autreCalculee = ligne(150, "35.50", true);
  autreCalculee.AutreBourse = true;
  Ligne dejaNumerotee = ligne(7, "20");
  dejaNumerotee.Id = 99;
  QList<Ligne> calculees = {ligne(1, "100"), ligne(6, "50"), ligne(7, "12.34"), autreCalculee, dejaNumerotee};

  EXPECT_EQ(RattacherLignesEnregistrees(calculees, stockees), QList<int>{1});
  EXPECT_EQ(calculees[0].Id, 11);
  EXPECT_TRUE(calculees[0].Traiter && calculees[0].Paye && calculees[0].ParamPaye);
  EXPECT_EQ(calculees[0].ParamMontant, M("80"));
  EXPECT_EQ(calculees[0].Montant, M("80"));
  EXPECT_EQ(calculees[0].DateTraitement, QVariant(45000));
  EXPECT_EQ(calculees[1].Id, 12);
  EXPECT_FALSE(calculees[1].Traiter);
  EXPECT_EQ(calculees[1].ParamMontant, M("50"));  // saved over with what is computed
  EXPECT_EQ(calculees[2].Id, 0);
  EXPECT_EQ(calculees[3].Id, 0);  // an other scholarship is never taken for a stored one
  EXPECT_EQ(calculees[4].Id, 99);

  // Rows 11 and 12 now belong to computed lines, and 15 is kept because it is processed, although
  // no computed line has its code. Row 13 goes because its scholarship comes back as a new line.
  EXPECT_EQ(LignesASupprimer(calculees, stockees), (QList<int>{13, 14}));
  // A processed line is not written again and an attached, unprocessed one is updated. Id 99
  // matches no stored row, so that line is inserted: a nonzero Id alone does not make an update.
  const Ecriture attendues[] = {Ecriture::Aucune, Ecriture::Modification, Ecriture::Insertion, Ecriture::Insertion,
                                Ecriture::Insertion};
  for (int i = 0; i < calculees.size(); ++i) EXPECT_EQ(EcritureLigne(calculees[i], stockees), attendues[i]) << i;
}

// Unpaid is 10 + 3.33 + 12.01 + 7 = 32.34: the forced deduction counts there as well as in its own
// total. The inactive 99 enters no sum. Actif joins paid, unpaid and processed: 1255 + 32.34 +
// 341.71 = 1629.05.
TEST(ReglesBourse, Totals) {
  Ligne autre = ligne(150, "7", false);
  autre.AutreBourse = true;
  Ligne forcee = ligne(8, "3.33");
  forcee.ForcerDeduction = true;
  const QList<Ligne> lignes = {ligne(1, "1255", true),   ligne(2, "10"),       ligne(4, "341.71", false, true, true),
                               ligne(6, "99", false, false), forcee,         ligne(40, "12.01"),
                               autre};
  struct {
    int reduction;
    // Codes 1 and 40 make the base, 1255 + 12.01 = 1267.01, and the line whose code is the
    // reduction drops out of it.
    const char* baseRemise;
  } cas[] = {{0, "1267.01"}, {40, "1255"}, {1, "12.01"}};
  for (const auto& c : cas) {
    const Totaux t = CalculerTotaux(lignes, c.reduction);
    EXPECT_EQ(t.Payees, M("1255")) << c.reduction;
    EXPECT_EQ(t.NonPayees, M("32.34")) << c.reduction;
    EXPECT_EQ(t.DeductionForcee, M("3.33")) << c.reduction;
    EXPECT_EQ(t.Traite, M("341.71")) << c.reduction;
    EXPECT_EQ(t.Actif, M("1629.05")) << c.reduction;
    EXPECT_EQ(t.BaseRemise, M(c.baseRemise)) << c.reduction;
  }
}

// A negative balance is what is owed. With 320, the exemption (code 3) takes its 100, the national
// line its 200, and code 6 the last 20 of its 40. Lines are cut but not raised, so 1255 owed
// changes none of them; the full exemption differs and rises from 60 to 1255.
TEST(ReglesBourse, ExemptionCapsWhatIsOwed) {
  struct {
    const char* solde;
    int exoneration, exonerationFull;
    std::initializer_list<Attendue> lignes;
  } cas[] = {
      // 150.50 owed: the exemption first, then the national line, then the others in code order.
      {"-150.50", 3, 0, {{1, "50.50"}, {3, "100"}, {6, "0"}, {9, "0"}}},
      {"-1255", 3, 0, {{1, "200"}, {3, "100"}, {6, "40"}, {9, "60"}}},
      {"-320", 3, 0, {{1, "200"}, {3, "100"}, {6, "20"}, {9, "0"}}},
      // Nothing owed: every capped line at 0.
      {"0", 3, 0, {{1, "0"}, {3, "0"}, {6, "0"}, {9, "0"}}},
      {"25", 3, 0, {{1, "0"}, {3, "0"}, {6, "0"}, {9, "0"}}},
      // The full exemption takes all that is owed.
      {"-1255", 0, 9, {{1, "0"}, {3, "0"}, {6, "0"}, {9, "1255"}}},
      // No exemption line: nothing changes.
      {"-10", 5, 0, {{1, "200"}, {3, "100"}, {6, "40"}, {9, "60"}}},
  };
  for (const auto& c : cas) {
    QList<Ligne> lignes = {ligne(1, "200"), ligne(3, "100"), ligne(6, "40"), ligne(9, "60"), ligne(12, "5", true),
                           ligne(13, "7", false, true, true)};
    AppliquerExoneration(lignes, M(c.solde), c.exoneration, c.exonerationFull);
    // The paid and the processed lines are never capped.
    EXPECT_EQ(lignes[4].ParamMontant, M("5")) << c.solde;
    EXPECT_EQ(lignes[5].ParamMontant, M("7")) << c.solde;
    // Drops the paid and processed lines, already checked, so that the four others can be compared
    // with the table.
    lignes.resize(4);
    verifierLignes(lignes, c.lignes, c.solde);
  }
}

TEST(ReglesBourse, SumsByCodeAndOtherScholarships) {
  Ligne autre = ligne(150, "35.50", true);
  autre.AutreBourse = true;
  const QList<Ligne> lignes = {ligne(1, "100"),        ligne(1101, "80"),  ligne(1201, "80.01", true),
                               ligne(8, "12.34"),      ligne(40, "7.77"),  ligne(41, "1", false, false),
                               autre,                  ligne(6, "5", false, false)};
  EXPECT_EQ(MontantBourse(lignes, 1, false), M("100"));
  // Adds both reminders, paid or not: 100 + 80 + 80.01.
  EXPECT_EQ(MontantBourse(lignes, 1, true), M("260.01"));
  EXPECT_EQ(MontantBourse(lignes, 6, true), Money());
  // Code 8 counts in the unpaid sum without being marked as an other scholarship; the national
  // line does not. Reminders and the reduction's line come on top: 12.34 + 80 + 7.77 = 100.11.
  // Code 41 adds nothing because it is inactive.
  struct {
    bool rappels;
    int reduction;
    bool paye;
    const char* somme;
  } cas[] = {
      {false, 0, false, "12.34"}, {true, 0, false, "92.34"}, {true, 40, false, "100.11"}, {false, 41, false, "12.34"},
      {false, 0, true, "35.50"},  {true, 0, true, "115.51"},
  };
  for (const auto& c : cas)
    EXPECT_EQ(MontantAutresBourses(lignes, c.rappels, c.reduction, c.paye), M(c.somme))
        << c.rappels << " " << c.reduction << " " << c.paye;
}

TEST(ReglesBourse, DesignationsAndNationalScholarship) {
  Ligne l = ligne(PrimeEntree, "1");
  // Ignored for an entry bonus, whose name depends on TypePrimeEntree; the merit line further down
  // keeps it.
  l.Designation = S("Prime");
  const char* entrees[] = {"Prime d'entrée", "Prime d'entrée en seconde", "Prime d'entrée en première",
                           "Prime d'entrée en terminale"};
  for (int t = 0; t <= 3; ++t) {
    l.TypePrimeEntree = t;
    EXPECT_EQ(DesignationLigne(l), QString::fromUtf8(entrees[t]));
  }
  l.Bourse = BourseMerite;
  EXPECT_EQ(DesignationLigne(l), S("Prime"));

  // An echelon brings the remise rate from 15 to 0, and counts as a national scholarship when the
  // flag is true. A rate counts even when it is false.
  ValeursIndiv b;
  b.RemisePrincipe = 15;
  EXPECT_EQ(TauxRemisePrincipe(b), M("15"));
  EXPECT_FALSE(AUneBourseNationale(b, true));
  b.Echelon = 2;
  EXPECT_EQ(TauxRemisePrincipe(b), Money());
  EXPECT_TRUE(AUneBourseNationale(b, true));
  EXPECT_FALSE(AUneBourseNationale(b, false));
  b.Echelon = 0;
  b.Taux = 1;
  EXPECT_TRUE(AUneBourseNationale(b, false));
}

// A maximum moves the aid to Plafonnee (30) and drops the amount of 12.5. A percentage, a ticket
// or a pm keeps the amount but clears AuMontant.
TEST(ReglesBourse, AidAmounts) {
  struct {
    const char *montant, *max, *pourcent;
    int ticket, pm;
    const char *retenu, *plafonnee;
    bool auMontant;
  } cas[] = {
      {"1255", "0", "0", 0, 0, "1255", "0", true},   {"12.5", "30", "0", 0, 0, "0", "30", false},
      {"12.5", "0", "10", 0, 0, "12.5", "0", false}, {"12.5", "0", "0", 1, 0, "12.5", "0", false},
      {"12.5", "0", "0", 0, 2, "12.5", "0", false},
  };
  for (const auto& c : cas) {
    const Aide a = RetenirAide(M(c.montant), M(c.max), M(c.pourcent), c.ticket, c.pm);
    EXPECT_EQ(a.Montant, M(c.retenu)) << c.montant << " " << c.max;
    EXPECT_EQ(a.Plafonnee, M(c.plafonnee)) << c.montant << " " << c.max;
    EXPECT_EQ(a.AuMontant, c.auMontant) << c.montant << " " << c.max;
  }
  // The percentage bears on base less deja, and gives 0 when nothing is left: 10 % of 1255 - 255
  // is 100. Half a cent goes to the even cent, unlike in Prorata: 0.125 gives 0.12, 0.375 gives
  // 0.38 and 5.005 gives 5.
  struct {
    const char *base, *deja, *pourcent, *attendu;
  } pourcents[] = {
      {"100", "0", "33.333", "33.33"}, {"0.25", "0", "50", "0.12"},    {"0.75", "0", "50", "0.38"},
      {"1255", "255", "10", "100"},    {"100", "150", "10", "0"},      {"1255", "0", "12.5", "156.88"},
      {"10.01", "0", "50", "5"},       {"1255", "1255", "50", "0"},
  };
  for (const auto& c : pourcents)
    EXPECT_EQ(MontantAidePourcent(M(c.base), M(c.deja), M(c.pourcent)), M(c.attendu)) << c.base << " " << c.pourcent;
}
