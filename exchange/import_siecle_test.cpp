#include "exchange/import_siecle.h"
#include "exchange/siecle_test_support.h"
#include "platform/testing/lignes_tables.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/win1252.h"
#include "platform/data/sql_connection.h"
#include "platform/db/statement.h"
#include "platform/testing/postes_simultanes.h"
#include <gtest/gtest.h>

namespace S = Ecole::Siecle;

namespace {
const char* const kEntete =
    "INE;nom;Prénom 1;Prénom 2;Division;Régime;Sexe;Date de naissance;Commune de naissance;Taux bourse clg.;"
    "Echelon bourse clg.;Parts bourse nat.;Echelon bourse nat.;Doublement";
}

class ImportSiecleTest : public SiecleTest {
protected:
  // The lines after the header, each "INE;nom;Prénom 1;Prénom 2;Division;
  // Régime;Sexe;Date;Commune;Taux;Echelon clg;Parts;Echelon nat;Doublement".
  void charger(const QStringList& lignes, const char* entete = kEntete) {
    QStringList tout{U(entete)};
    tout << lignes;
    fichier = lire(ecrire(U("eleves.csv"), tout));
    for (auto& r : fichier->RegimeSconetVRK()) {
      if (r.ident == U("DP4")) r.rid = Ecole::Regime::Forfait4;
      if (r.ident == U("DP5")) r.rid = Ecole::Regime::Forfait5;
      if (r.ident.contains(U("EXT"))) r.rid = Ecole::Regime::Externe;
    }
  }
  OptionsImportSiecle options() const {
    OptionsImportSiecle o;
    o.etablissement = S::Etablissement;
    o.typeEtablissement = 1;
    o.premierBadge = S::BadgePris1;
    o.division = o.regime = o.bourses = true;
    o.progression = [](int, int) { return true; };
    return o;
  }
  ResultatImportSiecle importer(const OptionsImportSiecle& o) {
    import = std::make_unique<TImportSiecle>(*fichier, &sql);
    return import->Importer(o);
  }
  ResultatImportSiecle importer() { return importer(options()); }
  QVariant col(int id, const char* colonne) {
    return scalar(U("select ") + U(colonne) + U(" from INDIVIDU where ID = ?"), {id});
  }
  QVariant bourse(int individu, const char* colonne) {
    return scalar(U("select ") + U(colonne) + U(" from BOURSE_INDIV where INDIVIDU = ?"), {individu});
  }
  int idDe(const char* nom, const char* prenom) {
    return scalar(U("select max(ID) from INDIVIDU where NOM = ? and PRENOM = ?"), {U(nom), U(prenom)}).toInt();
  }
  // Every row the import may write, as text.
  QStringList dump() {
    QStringList lignes;
    for (const char* requete : {"select * from INDIVIDU order by ID", "select * from DIVISION order by ID",
                                "select * from BOURSE_INDIV order by ID"}) {
      auto tr = std::make_unique<Transaction>(*db);
      Statement st(*tr, U(requete));
      st.open();
      while (st.next()) {
        QStringList valeurs;
        for (int i = 0; i < st.columnCount(); ++i) valeurs << st.value(i).toString();
        lignes << valeurs.join(U("|"));
      }
    }
    return lignes;
  }
  std::unique_ptr<TFichierSiecle> fichier;
  std::unique_ptr<TImportSiecle> import;
};

// ------------------------------------------------------------ matching

// The INE finds the pupil whatever the spelling of the name: the file's
// names and given names replace the stored ones.
TEST_F(ImportSiecleTest, SameIneOtherSpellingOverwritesTheNames) {
  charger({U("070123456ab;Pasteur-Roux;Louis;Marc;5EME 1;DP4;M;01/09/2011;Lyon;;;;;")});
  const ResultatImportSiecle r = importer();
  EXPECT_EQ(r.modifies, 1);
  EXPECT_EQ(r.crees, 0);
  EXPECT_EQ(col(S::Pasteur, "NOM").toString(), U("PASTEUR-ROUX"));
  EXPECT_EQ(col(S::Pasteur, "PRENOM").toString(), U("Louis Marc"));
  EXPECT_EQ(col(S::Pasteur, "MATRICULE").toString(), U("070123456ab"));
  EXPECT_EQ(col(S::Pasteur, "LIEU_NAISSANCE").toString(), U("Lyon"));
  EXPECT_EQ(fichier->SconetCDS()[0].idIndividu, S::Pasteur);
  EXPECT_TRUE(import->Journal.isEmpty()) << import->Journal.join(U("\n")).toStdString();
}

// Jean-Pierre stored, JEAN PIERRE in the file: the same pupil, who gets
// his INE; the apostrophe of D'ALMEIDA reaches the database bound.
TEST_F(ImportSiecleTest, HyphenatedGivenNamesAndApostropheMatchWithoutIne) {
  charger({U("070200000AA;LEBLANC;JEAN;PIERRE;5EME 1;DP4;M;10/04/2012;;;;;;"),
           U("070700000AA;D'ALMEIDA;Rosa;;5EME 1;DP4;F;;;;;;;")});
  const ResultatImportSiecle r = importer();
  EXPECT_EQ(r.modifies, 2);
  EXPECT_EQ(r.crees, 0);
  EXPECT_EQ(col(S::Leblanc, "MATRICULE").toString(), U("070200000AA"));
  EXPECT_EQ(col(S::Leblanc, "PRENOM").toString(), U("JEAN PIERRE"));
  EXPECT_EQ(col(S::DAlmeida, "MATRICULE").toString(), U("070700000AA"));
}

// JEAN PIERRE in the file, JEAN-PAUL stored without INE: another child of
// the family unless the birth dates agree.
TEST_F(ImportSiecleTest, CloseGivenNameIsTakenOnlyWithTheSameBirthDate) {
  charger({U("070300000AA;NOVAK;JEAN;PIERRE;5EME 1;DP4;M;01/02/2012;;;;;;")});
  ResultatImportSiecle r = importer();
  EXPECT_EQ(r.modifies + r.crees, 0);
  EXPECT_EQ(import->Journal,
            QStringList{U("NOVAK JEAN PIERRE\t: Individu non traité - Un individu sans INE porte ce nom avec un "
                          "prénom proche (JEAN-PAUL)")});
  EXPECT_EQ(fichier->SconetCDS()[0].NoImportCode, 1);
  EXPECT_TRUE(col(S::Novak, "MATRICULE").isNull());
  EXPECT_EQ(r.problemes, 1);

  charger({U("070300000AA;NOVAK;JEAN;PIERRE;5EME 1;DP4;M;15/06/2011;;;;;;")});
  r = importer();
  EXPECT_EQ(r.modifies, 1);
  EXPECT_EQ(col(S::Novak, "MATRICULE").toString(), U("070300000AA"));
}

TEST_F(ImportSiecleTest, NamesakesWithoutIneRefusedOneWithAnotherIneMakesANewPupil) {
  const int avant = scalar(U("select count(*) from INDIVIDU")).toInt();
  charger({U("070400000AA;JUMEAU;Marie;;5EME 1;DP4;F;;;;;;;"), U("070500000AA;DUVAL;Paul;;5EME 1;DP4;M;;;;;;;")});
  const ResultatImportSiecle r = importer();
  EXPECT_EQ(import->Journal, QStringList{U("JUMEAU Marie\t: Individu non traité - Plusieurs fiche sans matricule "
                                           "portent déjà ce nom et le prénom est identique")});
  EXPECT_EQ(r.crees, 1);
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU")).toInt(), avant + 1);
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where NOM = 'DUVAL'")).toInt(), 2);
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where MATRICULE = '070400000AA'")).toInt(), 0);
}

// A line whose name cell is empty is refused in the log, in French, naming
// its INE, its first names and its line: no pupil is created and a pupil
// found by the INE keeps his name.
TEST_F(ImportSiecleTest, LineWithoutNameIsRefusedInFrench) {
  const int avant = scalar(U("select count(*) from INDIVIDU")).toInt();
  charger({U("071000000AA;;Ana;;5EME 1;DP4;F;;;;;;;"), U("070123456AB; ;Louis;;5EME 1;DP5;M;;;;;;;")});
  const ResultatImportSiecle r = importer();
  EXPECT_EQ(r.crees, 0);
  EXPECT_EQ(r.modifies, 0);
  EXPECT_EQ(import->Journal,
            (QStringList{U("INE 070123456AB Louis\t: Individu non traité - la ligne ne porte pas de nom (ligne 3)"),
                         U("INE 071000000AA Ana\t: Individu non traité - la ligne ne porte pas de nom (ligne 2)")}));
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU")).toInt(), avant);
  EXPECT_EQ(col(S::Pasteur, "NOM").toString(), U("PASTEUR"));
  EXPECT_EQ(fichier->SconetCDS()[0].NoImportCode, 1);
  EXPECT_EQ(fichier->SconetCDS()[1].NoImportCode, 1);
}

// Two new pupils of the same name and first name in one file, each with his
// INE: the second finds the first (who has an INE) and is another pupil;
// each keeps his INE and his division.
TEST_F(ImportSiecleTest, TwoNewNamesakesInOneFileAreTwoPupils) {
  charger({U("071100000AA;D'ARTAGNAN-LÉVÊQUE;Léa;;5EME 1;DP4;F;;;;;;;"),
           U("071200000AA;D'ARTAGNAN-LÉVÊQUE;Léa;;5EME 2;DP4;F;;;;;;;")});
  const ResultatImportSiecle r = importer();
  EXPECT_EQ(r.crees, 2);
  EXPECT_TRUE(import->Journal.isEmpty()) << import->Journal.join(U("|")).toStdString();
  EXPECT_EQ(scalar(U("select list(i.MATRICULE || ' ' || d.DESIGNATION, ',') from (select * from INDIVIDU order by "
                     "MATRICULE) i join DIVISION d on d.ID = i.DIVISION where i.NOM = 'D''ARTAGNAN-LEVEQUE' and "
                     "i.PRENOM = 'Léa'"))
                .toString(),
            U("071100000AA 5EME 1,071200000AA 5EME 2"));
}

// A one-letter first name born on 1 January is the export's test line.
TEST_F(ImportSiecleTest, OneLetterFirstNameBornFirstJanuaryIsSkippedSilently) {
  charger({U("070800000AA;LIGNETEST;A;;5EME 1;DP4;M;01/01/2012;;;;;;")});
  const ResultatImportSiecle r = importer();
  EXPECT_EQ(r.crees + r.modifies + r.problemes, 0);
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where NOM = 'LIGNETEST'")).toInt(), 0);
}

// The second line of a pupil (same INE) only fills what is empty and
// counts nothing; without the 2018 layout such a repeat is not imported.
TEST_F(ImportSiecleTest, SecondLineOfThePupilFillsEmptyColumnsOnlyWith2018Layout) {
  for (const int siecle2018 : {1, 0}) {
    SCOPED_TRACE(siecle2018);
    exec(U("update PARAM_APPLI set SIECLE_2018 = ?"), {siecle2018});
    exec(U("delete from INDIVIDU where NOM = 'NOUVEAU'"));
    charger({U("070600000AA;NOUVEAU;Hugo;;5EME 1;DP4;M;;;;;;;"),
             U("070600000AA;NOUVEAU;Hugo;;5EME 1;DP4;F;01/05/2012;Lyon;;;;;")});
    const ResultatImportSiecle r = importer();
    EXPECT_EQ(r.crees, 1);
    EXPECT_EQ(r.modifies, 0);
    const int id = idDe("NOUVEAU", "Hugo");
    EXPECT_EQ(col(id, "SEXE").toInt(), 1);
    if (siecle2018 == 1) {
      EXPECT_EQ(col(id, "DATE_NAISSANCE").value<DateTime>().toQDate(), QDate(2012, 5, 1));
      EXPECT_EQ(col(id, "LIEU_NAISSANCE").toString(), U("Lyon"));
    } else {
      EXPECT_TRUE(col(id, "DATE_NAISSANCE").isNull());
      EXPECT_EQ(fichier->SconetCDS()[1].Doublon, 1);
    }
  }
}

// Two lines of one INE under other names (the file's order: division, name)
// become one pupil, the later line's names over the earlier's: the log
// names both, with or without the 2018 layout. The same pupil on two lines,
// or a stored pupil whose INE the file spells otherwise, logs nothing.
TEST_F(ImportSiecleTest, TwoLinesOfOneIneUnderOtherNamesAreMergedAndLogged) {
  for (const int siecle2018 : {1, 0}) {
    SCOPED_TRACE(siecle2018);
    exec(U("update PARAM_APPLI set SIECLE_2018 = ?"), {siecle2018});
    exec(U("delete from INDIVIDU where NOM in ('NOUVEAU', 'AUTRE', 'MEME')"));
    charger({U("070610000AA;NOUVEAU;Hugo;;5EME 1;DP4;M;;;;;;;"),
             U("070610000AA;AUTRE;Lina;;5EME 1;DP4;F;01/05/2012;Lyon;;;;;"),
             U("070620000AA;MEME;Paul;;5EME 1;DP4;M;;;;;;;"), U("070620000AA;MEME;Paul;;5EME 1;DP4;M;;Lyon;;;;;"),
             U("070123456ab;Pasteur-Roux;Louis;Marc;5EME 1;DP4;M;01/09/2011;Lyon;;;;;")});
    const ResultatImportSiecle r = importer();
    EXPECT_EQ(r.crees, 2);
    EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where MATRICULE = '070610000AA'")).toInt(), 1);
    EXPECT_EQ(import->Journal, QStringList{U("NOUVEAU Hugo\t: Même INE (070610000AA) que AUTRE Lina, une autre ligne "
                                             "du fichier - les deux lignes sont fusionnées en une seule fiche")});
  }
}

// ------------------------------------------------------------ rules

TEST(ImportSiecleRegles, ExternalRegimeCodes) {
  struct Cas {
    const char* code;
    bool externe;
  };
  for (const Cas& c : {Cas{"EXT", true}, Cas{"ext", true}, Cas{"DEXT", true}, Cas{"DPEXT", true},
                       Cas{"DP4EXT", false}, Cas{"DP4", false}, Cas{"", false}})
    EXPECT_EQ(TImportSiecle::EstExterne(U(c.code)), c.externe) << c.code;
}

TEST(ImportSiecleRegles, CloseGivenNames) {
  using P = TImportSiecle::Proximite;
  struct Cas {
    const char* a;
    const char* b;
    P p;
  };
  for (const Cas& c : {Cas{"Jean-Pierre", "JEAN PIERRE", P::Memes}, Cas{"Hélène", "HELENE", P::Memes},
                       Cas{"JEAN  PIERRE", "Jean Pierre Marc", P::Debut}, Cas{"JEAN-PAUL", "JEAN PIERRE", P::PremierSeul},
                       Cas{"Paul", "Pierre", P::Aucune}})
    EXPECT_EQ(TImportSiecle::ProximitePrenoms(U(c.a), U(c.b)), c.p) << c.a << " / " << c.b;
}

// A line whose INE no individual holds, matched among the individuals of its
// name: a new pupil, the one without an INE, or a refusal for the log.
TEST(ImportSiecleRegles, MatchingByNameAmongTheCandidates) {
  using C = TImportSiecle::Candidat;
  const QDate ne(2010, 2, 28);
  const C sansIne{11, U("Zoé"), QString(), ne, false};
  const C autreSansIne{12, U("Zoé"), QString(), QDate(2011, 5, 3), false};
  const C avecIne{13, U("Zoé"), U("1234567890A"), ne, false};
  const C premierPrenomMemeDate{14, U("Zoé Marie"), QString(), ne, true};
  const C premierPrenomAutreDate{15, U("Zoé Marie"), QString(), QDate(2012, 2, 29), true};
  const QString plusieurs = U("\t: Individu non traité - Plusieurs fiche sans matricule portent déjà ce nom et le "
                              "prénom est identique");
  const QString proche = U("\t: Individu non traité - Un individu sans INE porte ce nom avec un prénom proche (Zoé Marie)");
  struct Cas {
    const char* quoi;
    std::vector<C> candidats;
    QDate naissance;
    int etat, id;
    QString refus;
  };
  const Cas cas[] = {
      {"no one of the name", {}, ne, 1, 0, {}},
      {"the one without an INE", {sansIne}, ne, 2, 11, {}},
      {"the only one holds an INE: another pupil", {avecIne}, ne, 1, 0, {}},
      {"one without an INE among two", {avecIne, sansIne}, ne, 2, 11, {}},
      {"two without an INE", {sansIne, autreSansIne}, ne, 1, 0, plusieurs},
      {"two holding an INE", {avecIne, avecIne}, ne, 1, 0, plusieurs},
      {"by the first given name, born the same day", {premierPrenomMemeDate}, ne, 2, 14, {}},
      {"by the first given name, born another day", {premierPrenomAutreDate}, ne, 1, 0, proche},
      {"by the first given name, no birth date on the line", {premierPrenomMemeDate}, QDate(), 1, 0, proche},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    const TImportSiecle::Appariement a = TImportSiecle::Apparier(c.candidats, c.naissance, U("LEFÈVRE Zoé"));
    EXPECT_EQ(a.refus, c.refus.isEmpty() ? QString() : U("LEFÈVRE Zoé") + c.refus);
    if (!c.refus.isEmpty()) continue;
    EXPECT_EQ(a.etat, c.etat);
    EXPECT_EQ(a.id, c.id);
  }
}

// Badges go from the first number, never one in use or given in the run;
// an external regime gets none unless asked.
TEST_F(ImportSiecleTest, BadgesSkipTheTakenAndTheExternals) {
  charger({U("070901000AA;BADGEA;Anne;;5EME 1;DP4;F;;;;;;;"), U("070902000AA;BADGEB;Bea;;5EME 1;EXTERNE;F;;;;;;;"),
           U("070903000AA;BADGEC;Cleo;;5EME 1;DP5;F;;;;;;;")});
  importer();
  EXPECT_EQ(col(idDe("BADGEA", "Anne"), "BADGE").toInt(), 620101);
  EXPECT_TRUE(col(idDe("BADGEB", "Bea"), "BADGE").isNull());
  EXPECT_EQ(col(idDe("BADGEC", "Cleo"), "BADGE").toInt(), 620103);
  EXPECT_EQ(col(idDe("BADGEC", "Cleo"), "REGIME").toInt(), Ecole::Regime::Forfait5);
  EXPECT_EQ(col(idDe("BADGEB", "Bea"), "REGIME").toInt(), Ecole::Regime::Externe);

  exec(U("delete from INDIVIDU where NOM in ('BADGEA', 'BADGEB', 'BADGEC')"));
  OptionsImportSiecle o = options();
  o.badgesExternes = true;
  charger({U("070902000AA;BADGEB;Bea;;5EME 1;EXTERNE;F;;;;;;;")});
  importer(o);
  EXPECT_EQ(col(idDe("BADGEB", "Bea"), "BADGE").toInt(), 620101);
}

// TAUX takes the college rate, else the college step, from 0 to 3; an
// unticked "Bourses" keeps what is set; a step above the highest is 0; a
// share that is not a number leaves the stored one.
TEST_F(ImportSiecleTest, ScholarshipValues) {
  charger({U("070123456AB;PASTEUR;Louis;;5EME 1;DP4;M;;;5;2;abc;7;OUI"),
           U("071000000AA;BOURSIER;Noe;;5EME 1;DP4;M;;;1;;2;3;non")});
  importer();
  EXPECT_EQ(bourse(S::Pasteur, "TAUX").toInt(), 2);
  EXPECT_EQ(bourse(S::Pasteur, "PART").toInt(), 2);
  EXPECT_EQ(bourse(S::Pasteur, "ECHELON").toInt(), 0);
  EXPECT_EQ(bourse(S::Pasteur, "REDOUBLANT").toInt(), 1);
  const int noe = idDe("BOURSIER", "Noe");
  EXPECT_EQ(bourse(noe, "TAUX").toInt(), 1);
  EXPECT_EQ(bourse(noe, "PART").toInt(), 2);
  EXPECT_EQ(bourse(noe, "ECHELON").toInt(), 3);
  EXPECT_EQ(bourse(noe, "REDOUBLANT").toInt(), 0);

  OptionsImportSiecle o = options();
  o.bourses = false;
  charger({U("070123456AB;PASTEUR;Louis;;5EME 1;DP4;M;;;1;;5;1;")});
  importer(o);
  EXPECT_EQ(bourse(S::Pasteur, "TAUX").toInt(), 2);  // kept: not 0
  EXPECT_EQ(bourse(S::Pasteur, "PART").toInt(), 2);
  EXPECT_EQ(bourse(S::Pasteur, "ECHELON").toInt(), 1);  // was 0: filled
}

// A scholarship column the file does not have tells nothing: the stored
// value stays (a file without the national step set every step to 0).
TEST_F(ImportSiecleTest, ScholarshipColumnsTheFileLacksLeaveTheStoredValues) {
  const struct {
    const char* entete;
    const char* ligne;
    const char* attendu;  // TAUX/PART/ECHELON/REDOUBLANT
  } cas[] = {
      {"INE;nom;Prénom 1;Prénom 2;Division;Régime;Sexe;Date de naissance;Commune de naissance;Doublement",
       "070123456AB;PASTEUR;Louis;;5EME 1;DP4;M;;;non", "2/3/1/0"},
      {"INE;nom;Prénom 1;Prénom 2;Division;Régime;Sexe;Date de naissance;Commune de naissance;Parts bourse nat.",
       "070123456AB;PASTEUR;Louis;;5EME 1;DP4;M;;;4", "2/4/1/1"},
      {"INE;nom;Prénom 1;Prénom 2;Division;Régime;Sexe;Date de naissance;Commune de naissance;Echelon bourse clg.;"
       "Echelon bourse nat.",
       "070123456AB;PASTEUR;Louis;;5EME 1;DP4;M;;;3;2", "3/3/2/1"},
  };
  int vus = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.entete);
    exec(U("update BOURSE_INDIV set TAUX = 2, PART = 3, ECHELON = 1, REDOUBLANT = 1 where ID = ?"), {S::BoursePasteur});
    charger({U(c.ligne)}, c.entete);
    importer();
    EXPECT_EQ(scalar(U("select TAUX || '/' || PART || '/' || ECHELON || '/' || REDOUBLANT from BOURSE_INDIV where ID = ?"),
                     {S::BoursePasteur})
                  .toString(),
              U(c.attendu));
    ++vus;
  }
  EXPECT_EQ(vus, 3);
}

// An older database may hold two scholarship records for one pupil: the
// import writes the one his file shows and saves, the first by ID.
TEST_F(ImportSiecleTest, ScholarshipValuesGoToTheFirstOfTwoRecords) {
  exec(U("insert into BOURSE_INDIV (ID, INDIVIDU, REDOUBLANT, TAUX, PART, ECHELON) values (620990, %1, 0, 1, 1, 0)")
           .arg(S::Pasteur));
  charger({U("070123456AB;PASTEUR;Louis;;5EME 1;DP4;M;;;5;2;abc;7;OUI")});
  importer();
  const auto valeurs = [&](int id) {
    return scalar(U("select TAUX || '/' || PART || '/' || REDOUBLANT from BOURSE_INDIV where ID = ?"), {id}).toString();
  };
  EXPECT_EQ(valeurs(S::BoursePasteur), U("2/2/1"));
  EXPECT_EQ(valeurs(620990), U("1/1/0"));
}

// A division of the establishment missing is created in capitals with the
// establishment's cycle; one of another cycle is set right.
TEST_F(ImportSiecleTest, DivisionsCreatedAndCycleCorrected) {
  charger({U("071100000AA;CLASSE;Ines;;5eme 3;DP4;F;;;;;;;"), U("071200000AA;CLASSE;Jade;;4EME 2;DP4;F;;;;;;;")});
  const ResultatImportSiecle r = importer();
  EXPECT_EQ(r.divisionsCreees, 1);
  const QVariant nouvelle = scalar(U("select ID from DIVISION where DESIGNATION = '5EME 3' and ETABLISSEMENT = ?"),
                                   {S::Etablissement});
  ASSERT_FALSE(nouvelle.isNull());
  EXPECT_EQ(scalar(U("select CYCLE from DIVISION where ID = ?"), {nouvelle}).toInt(), 1);
  EXPECT_EQ(col(idDe("CLASSE", "Ines"), "DIVISION").toInt(), nouvelle.toInt());
  EXPECT_EQ(scalar(U("select CYCLE from DIVISION where ID = ?"), {S::Division4e}).toInt(), 1);
  EXPECT_EQ(col(idDe("CLASSE", "Jade"), "DIVISION").toInt(), S::Division4e);
  EXPECT_EQ(col(idDe("CLASSE", "Jade"), "ETABLISSEMENT").toInt(), S::Etablissement);
  EXPECT_EQ(col(idDe("CLASSE", "Jade"), "REGIME").toInt(), Ecole::Regime::Forfait4);
}

// Two workstations importing at once, each on an attachment of its own,
// naming the same new divisions: one row per division, each class whole.
TEST_F(ImportSiecleTest, TwoImportsRunningTogetherMakeOneRowPerNewDivision) {
  std::unique_ptr<TFichierSiecle> fichiers[2];
  for (int poste = 0; poste < 2; ++poste) {
    QStringList lignes;
    for (int i = 0; i < 30; ++i)
      lignes << U("%1AA;POSTE%2;Eleve%3%4;;DIVC%5;DP4;F;;;;;;;")
                    .arg(72000000 + 100 * poste + i, 9, 10, QLatin1Char('0'))
                    .arg(QChar(u'A' + poste))
                    .arg(QChar(u'A' + i / 26))
                    .arg(QChar(u'A' + i % 26))
                    .arg(i % 10);
    charger(lignes);
    fichiers[poste] = std::move(fichier);
  }
  ResultatImportSiecle resultats[2];
  const auto erreurs = DeuxPostesEnMemeTemps([&] { return attachAgain(); }, [&](Attachment& att, int poste) {
    SqlConnection connexion;
    connexion.UseAttachment(&att);
    OptionsImportSiecle o = options();
    o.premierBadge = 700000 + 10000 * poste;
    TImportSiecle import(*fichiers[poste], &connexion);
    resultats[poste] = import.Importer(o);
    connexion.Close();
  });
  for (int poste = 0; poste < 2; ++poste) {
    EXPECT_EQ(erreurs[size_t(poste)], QString()) << poste;
    EXPECT_EQ(resultats[poste].crees, 30) << poste;
    EXPECT_EQ(resultats[poste].problemes, 0) << poste;
  }
  EXPECT_EQ(resultats[0].divisionsCreees + resultats[1].divisionsCreees, 10);
  EXPECT_EQ(scalar(U("select count(*) from DIVISION where DESIGNATION starting with 'DIVC'")).toInt(), 10);
  EXPECT_EQ(scalar(U("select count(*) from DIVISION where DESIGNATION starting with 'DIVC' and ETABLISSEMENT = ? and "
                     "CYCLE = 1"),
                   {S::Etablissement})
                .toInt(),
            10);
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where NOM starting with 'POSTE'")).toInt(), 60);
  EXPECT_EQ(scalar(U("select count(distinct DIVISION) from INDIVIDU where NOM starting with 'POSTE'")).toInt(), 10);
  EXPECT_EQ(scalar(U("select count(*) from LOCK")).toInt(), 0);
}

// A regime code or a division longer than its field (20) is the same
// value wherever it goes: listed, ticked, recorded in REGIME_SCONET and
// compared, at the width the line keeps; its pupils are imported with it
// while other codes and divisions are left unticked.
TEST_F(ImportSiecleTest, CodesAndDivisionsOverTwentyCharactersAreOneValue) {
  const QString code = U("DEMI-PENSIONNAIRE-4J-ABCDEFGH");  // 29 characters
  const QString division = U("5EME SECTION EUROPEENNE A");   // 25 characters
  charger({U("072000000AA;LONGCODE;Ana;;5EME 1;") + code + U(";F;;;;;;;"),
           U("072100000AA;LONGDIV;Eva;;") + division + U(";DP4;F;;;;;;;"),
           U("072200000AA;AUTRE;Lou;;4EME 2;DP5;F;;;;;;;")});
  EXPECT_TRUE(fichier->RegimesEnregistrables()) << fichier->Journal.join(U("\n")).toStdString();
  EXPECT_EQ(scalar(U("select count(*) from REGIME_SCONET where IDENT = ?"), {code.left(20)}).toInt(), 1);
  QStringList codes;
  for (auto& r : fichier->RegimeSconetVRK()) {
    codes << r.ident;
    if (r.ident == code.left(20).toUpper()) r.rid = Ecole::Regime::Forfait5;
  }
  EXPECT_TRUE(codes.contains(code.left(20))) << codes.join(U(",")).toStdString();
  QStringList divisions;
  for (auto& d : fichier->DivisionSconetCDS()) {
    divisions << d.id;
    d.doImport = d.id != U("4EME 2");
  }
  EXPECT_TRUE(divisions.contains(division.left(20))) << divisions.join(U(",")).toStdString();
  OptionsImportSiecle o = options();
  o.regimes = QStringList{code.left(20), U("DP4")};
  const ResultatImportSiecle r = importer(o);
  EXPECT_EQ(r.crees, 2) << import->Journal.join(U("\n")).toStdString();
  EXPECT_EQ(col(idDe("LONGCODE", "Ana"), "REGIME").toInt(), Ecole::Regime::Forfait5);
  const int eva = idDe("LONGDIV", "Eva");
  ASSERT_GT(eva, 0);
  EXPECT_EQ(scalar(U("select DESIGNATION from DIVISION where ID = ?"), {col(eva, "DIVISION")}).toString(), division.left(20));
  EXPECT_EQ(idDe("AUTRE", "Lou"), 0) << "its division and its regime were left unticked";
}

// A birth date that cannot be read keeps the stored one of a known pupil
// (a new one gets none), with the pupil and the line in the log.
TEST_F(ImportSiecleTest, UnreadableBirthDateKeepsTheStoredOne) {
  charger({U("070123456AB;PASTEUR;Louis;;5EME 1;DP4;M;31/02/2010;;;;;;"), U("072300000AA;NEUF;Ugo;;5EME 1;DP4;M;31/02/2010;;;;;;")});
  EXPECT_TRUE(fichier->Journal.contains(U("Format de date de naissance incorrect 31/02/2010 : PASTEUR Louis (ligne 2)")))
      << fichier->Journal.join(U("\n")).toStdString();
  OptionsImportSiecle o = options();
  o.division = o.regime = o.bourses = false;
  const ResultatImportSiecle r = importer(o);
  EXPECT_EQ(r.modifies, 1);
  EXPECT_EQ(r.crees, 1);
  EXPECT_EQ(col(S::Pasteur, "DATE_NAISSANCE").value<DateTime>().toQDate(), QDate(2011, 9, 1));
  EXPECT_TRUE(col(idDe("NEUF", "Ugo"), "DATE_NAISSANCE").isNull());
}

// The guardians' import receives each line in order (legal guardian when
// named, the scholarship guardian by the layout, the second legal guardian
// when named), and what it sets on the individual is written with him; the
// pupil gets his portal login when automatic logins apply.
TEST_F(ImportSiecleTest, GuardiansHooksInOrderAndPortalLogin) {
  exec(U("update PARAM_APPLI set LOGIN_AUTO = 1"));
  for (const int siecle2018 : {0, 1}) {
    SCOPED_TRACE(siecle2018);
    exec(U("update PARAM_APPLI set SIECLE_2018 = ?"), {siecle2018});
    exec(U("delete from INDIVIDU where NOM = 'GARDE'"));
    fichier = lire(ecrire(U("resp.csv"), {U("INE;nom;Prénom 1;Division;Régime;Nom resp.;Nom de famille resp. légal2"),
                                          U("072000000AA;GARDE;Lou;5EME 1;DP4;GARDE;"),
                                          U("072100000AA;GARDE;Max;5EME 1;DP4;;TUTEUR")}));
    for (auto& r : fichier->RegimeSconetVRK()) r.rid = Ecole::Regime::Forfait4;
    import = std::make_unique<TImportSiecle>(*fichier, &sql);
    QStringList appels;
    auto noter = [&](const char* quoi) {
      return [&appels, quoi](LigneImportSiecle& l) {
        appels << U(quoi) + U(" ") + l.fichier.Valeur(l.ligne, U("Prénom 1")) + U(" ") + QString::number(l.etat);
        l.fiche[U("RESPONSABLE")] = Ecole::Responsable::RobertAlain;
      };
    };
    import->HooksResponsables.ImporterResponsable = noter("legal");
    import->HooksResponsables.ImporterResponsableBourse = noter("bourse");
    import->HooksResponsables.ImporterResponsable2 = noter("legal2");
    import->HooksResponsables.CopierResponsableBourse = [&](LigneImportSiecle& l, bool nouveau) {
      appels << U("copie ") + l.fichier.Valeur(l.ligne, U("Prénom 1")) + (nouveau ? U(" nouveau") : U(""));
    };
    import->Importer(options());
    // Index order: "Prénom 1" descending within the name.
    if (siecle2018 == 0)
      EXPECT_EQ(appels, (QStringList{U("bourse Max 1"), U("legal2 Max 1"), U("legal Lou 1"), U("bourse Lou 1")}));
    else
      EXPECT_EQ(appels, (QStringList{U("copie Max nouveau"), U("legal2 Max 1"), U("legal Lou 1"), U("copie Lou nouveau")}));
    const int lou = idDe("GARDE", "Lou");
    EXPECT_EQ(col(lou, "RESPONSABLE").toInt(), Ecole::Responsable::RobertAlain);
    EXPECT_FALSE(col(lou, "\"SESSION\"").toString().isEmpty());
    EXPECT_EQ(col(lou, "MOT_PASSE").toString().size(), 6);
  }
}

// Hostile files, each row what the user sees and that nothing else is
// written: mixed encodings, an impossible date, a rate wider than its
// field, a pupil twice, a line cut short, quotes and SQL signs, an empty file.
TEST_F(ImportSiecleTest, HostileFilesProbeTable) {
  struct Sonde {
    const char* nom;
    QByteArray octets;  // the lines after the header
    QString erreur;     // the reading's message ("" when it reads)
    QStringList journal;
    QStringList crees;  // "NOM|PRENOM" of the pupils created
  };
  const QList<Sonde> sondes{
      {"UTF-8 et Windows-1252 mêlés",
       U("073000000AA;ZZUTF;Élodie;;5EME 1;DP4;F;;;;;;;\r\n").toUtf8() +
           Win1252::encode(U("073000001AA;ZZWIN;Hélène;;5EME 1;DP4;F;;;;;;;\r\n")),
       {}, {}, {U("ZZUTF|Élodie"), U("ZZWIN|Hélène")}},
      {"date impossible", "073000002AA;ZZDATE;Ana;;5EME 1;DP4;F;31/02/2010;;;;;;\r\n", {},
       {U("Format de date de naissance incorrect 31/02/2010 : ZZDATE Ana (ligne 2)")}, {U("ZZDATE|Ana")}},
      {"taux décimal plus large que sa rubrique", "073000003AA;ZZTAUX;Ana;;5EME 1;DP4;F;;;2,5;;;;\r\n", {},
       {U("Valeur trop longue pour la rubrique Taux bourse clg. : 2,5 : ZZTAUX Ana (ligne 2)")}, {U("ZZTAUX|Ana")}},
      {"élève deux fois",
       "073000004AA;ZZDEUX;Ana;;5EME 1;DP4;F;;;;;;;\r\n073000004AA;ZZDEUX;Ana;;5EME 1;DP4;F;;;;;;;\r\n", {}, {},
       {U("ZZDEUX|Ana")}},
      {"dernière ligne tronquée", "073000005AA;ZZENTIER;Ana;;5EME 1;DP4;F;;;;;;;\r\n073000006AA;ZZCOUPE;An", {},
       {U("-ERREUR, Enregistrement incorrect :073000006AA;ZZCOUPE;An")},
       {U("ZZENTIER|Ana")}},
      {"apostrophe et signes SQL", "073000007AA;ZZ'O HARA--;Ana') or (1=1;;5EME 1;DP4;F;;;;;;;\r\n", {}, {},
       {U("ZZ'O HARA--|Ana') or (1=1")}},
      {"fichier vide", "", U("Le séparateur de champ du fichier csv doit être \",\" ou \";\""), {}, {}},
  };
  for (const Sonde& c : sondes) {
    SCOPED_TRACE(c.nom);
    const QStringList avant = dump();
    const QString chemin = tmp.path() + U("/sonde.csv");
    EcrireFichierOctets(chemin, c.erreur.isEmpty() ? U(kEntete).toUtf8() + "\r\n" + c.octets : c.octets);
    QString message;
    try {
      fichier = lire(chemin);
    } catch (const Error& e) {
      message = e.message();
    }
    EXPECT_EQ(message, c.erreur);
    QStringList journal;
    if (message.isEmpty()) {
      for (auto& r : fichier->RegimeSconetVRK())
        if (r.ident == U("DP4")) r.rid = Ecole::Regime::Forfait4;
      const ResultatImportSiecle r = importer();
      EXPECT_EQ(r.crees, c.crees.size());
      journal = fichier->Journal + import->Journal;
    }
    EXPECT_EQ(journal, c.journal);
    for (const QString& np : c.crees) {
      const QStringList p = np.split(QLatin1Char('|'));
      EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where NOM = ? and PRENOM = ?"), {p[0], p[1]}).toInt(), 1) << np.toStdString();
    }
    if (QString(c.nom).startsWith(U("taux")))
      EXPECT_NE(scalar(U("select coalesce(b.TAUX, 0) from BOURSE_INDIV b join INDIVIDU i on i.ID = b.INDIVIDU where i.NOM = 'ZZTAUX'")).toInt(), 2)
          << "2,5 never becomes 2";
    // Nothing else: each row there before is there as it was; a pupil
    // brings his row and his scholarship's.
    const QStringList apres = dump();
    for (const QString& l : avant) EXPECT_TRUE(apres.contains(l)) << l.toStdString();
    EXPECT_EQ(apres.size(), avant.size() + 2 * c.crees.size());
    exec(U("delete from BOURSE_INDIV where INDIVIDU in (select ID from INDIVIDU where NOM starting with 'ZZ')"));
    exec(U("delete from INDIVIDU where NOM starting with 'ZZ'"));
  }
}

// ------------------------------------------------------------ transactions

// A row the database refuses takes back its line alone, with the
// reconcile text in the log.
TEST_F(ImportSiecleTest, RefusedRowIsLoggedAndTheOtherLinesWritten) {
  exec(U("create exception E_SIECLE_REFUS 'Individu refusé'"));
  exec(U("create trigger T_SIECLE_REFUS for INDIVIDU before insert as begin if (new.NOM = 'REFUSE') then "
         "exception E_SIECLE_REFUS; end"));
  charger({U("071300000AA;AVANT;Ana;;5eme 9;DP4;F;;;;;;;"), U("071400000AA;REFUSE;Paul;;5eme 9;DP4;M;;;;;;;"),
           U("071500000AA;ZAPRES;Zoe;;5EME 1;DP4;F;;;;;;;")});
  const ResultatImportSiecle r = importer();
  EXPECT_EQ(r.crees, 2);
  EXPECT_EQ(r.divisionsCreees, 1);
  EXPECT_EQ(r.problemes, 1);
  ASSERT_EQ(import->Journal.size(), 1);
  EXPECT_TRUE(import->Journal[0].startsWith(U("id : "))) << import->Journal[0].toStdString();
  EXPECT_TRUE(import->Journal[0].contains(U(" REFUSE Paul : "))) << import->Journal[0].toStdString();
  EXPECT_TRUE(import->Journal[0].contains(U("Individu refusé"))) << import->Journal[0].toStdString();
  EXPECT_GT(idDe("AVANT", "Ana"), 0);
  EXPECT_GT(idDe("ZAPRES", "Zoe"), 0);
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where NOM = 'REFUSE'")).toInt(), 0);
  EXPECT_EQ(fichier->SconetCDS()[1].idIndividu, 0);
}

// A stop, or an error outside a line, leaves the database as it was but
// for the divisions made.
TEST_F(ImportSiecleTest, StopOrErrorOutsideALineWritesNothing) {
  for (const bool arret : {true, false}) {
    SCOPED_TRACE(arret);
    charger({U("070123456AB;PASTEUR;Louis;;5EME 7;DP5;M;;;1;;1;1;"), U("071600000AA;PREMIER;Un;;5EME 7;DP4;F;;;;;;;"),
             U("071700000AA;SECOND;Deux;;5EME 7;DP4;F;;;;;;;"), U("071800000AA;TROISIEME;Trois;;5EME 7;DP4;F;;;;;;;"),
             U("071900000AA;QUATRIEME;Quatre;;5EME 7;DP4;F;;;;;;;")});
    const QStringList avant = dump();
    OptionsImportSiecle o = options();
    o.progression = [arret](int position, int) {
      if (position == 4 && !arret) throw Error(U("Panne"));
      return position < 4;
    };
    try {
      importer(o);
      ADD_FAILURE() << "the run went to its end";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), arret ? U("Importation stoppée") : U("Panne"));
    }
    // But for the division the run made: committed at once, for the other
    // workstations, it stays.
    EXPECT_EQ(LignesSauf(dump(), {U("|5EME 7|")}), LignesSauf(avant, {U("|5EME 7|")}));
    EXPECT_EQ(scalar(U("select count(*) from DIVISION where DESIGNATION = '5EME 7'")).toInt(), 1);
    if (arret) {
      EXPECT_EQ(import->Journal.last(),
                U("Importation stoppée : aucun élève n'a été enregistré ; la division créée pendant l'importation est conservée"));
    }
  }
}
