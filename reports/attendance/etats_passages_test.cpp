// The passage reports' statements and rows on the school with the passage
// reports' rows (platform/testing/school_passages_etats.h): what each form's
// state selects, its texts, and every variant prepared by the server.
#include "reports/attendance/etats_passages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_passages_etats.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

using namespace EtatsPassages;
namespace PE = Ecole::PassagesEtats;

class EtatsPassagesTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    PE::Ajouter(*db);
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    BindToGlobalConnection(ds);
  }
  void TearDown() override {
    ds.Close();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // The check list of a table: "<Aucun>" then every row, all checked.
  QList<ElementListe> liste(const QString& table) {
    QList<ElementListe> l{{0, kAucunListe, true}};
    TZylClientDataSet t;
    BindToGlobalConnection(t);
    t.OpenSQL(U("select ID, DESIGNATION from ") + table + U(" order by ID"));
    for (t.First(); !t.Eof(); t.Next()) l.append({t.Fields(0).AsInteger(), t.Fields(1).AsString(), true});
    return l;
  }
  // The form's state as shown: every list checked, the restaurant's readers.
  ChoixPassages choixInitial() {
    ChoixPassages c;
    c.etablissements = liste(U("ETABLISSEMENT"));
    c.divisions = liste(U("DIVISION"));
    c.regimes = liste(U("REGIME"));
    c.statuts = liste(U("STATUT"));
    c.service = 1;
    for (int id : {1, 2, 3, 4}) c.tousLesRepas << id;
    c.lecteurs = lecteurs(1);
    c.lecteursDuService = c.lecteurs.size();
    c.periode = {QDate(2024, 3, 1), QDate(2024, 3, 31)};
    return c;
  }
  QList<Lecteur> lecteurs(int service) {
    QList<Lecteur> l;
    TZylClientDataSet t;
    BindToGlobalConnection(t);
    t.OpenSQL(U("select ID, DESIGNATION from LECTEUR where SERVICE = ") + QString::number(service));
    for (t.First(); !t.Eof(); t.Next()) l.append({t.Fields(0).AsInteger(), t.Fields(1).AsString()});
    return l;
  }
  // One column of every row the statement gives, as text.
  QStringList colonne(const Requete& r, const QString& champ) {
    r.Appliquer(ds);
    ds.Open();
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName(champ).AsString();
    ds.Close();
    return out;
  }
  SqlConnection sql;
  TZylClientDataSet ds;
};

// ------------------------------------------------------------ "Passages"

struct CasPassages {
  const char* nom;
  std::function<void(ChoixPassages&)> changer;
  QStringList morceaux;  // pieces the statement holds
  const char* regimes;   // the regimes' label after the run
  const char* divisions;
};

class ConstructeurPassagesTest : public EtatsPassagesTest, public ::testing::WithParamInterface<CasPassages> {};

TEST_P(ConstructeurPassagesTest, PiecesLabelsAndTheServerAcceptsIt) {
  const CasPassages& cas = GetParam();
  ChoixPassages c = choixInitial();
  cas.changer(c);
  const RequetePassages r = ConstruireRequetePassages(c);
  for (const QString& m : cas.morceaux) EXPECT_TRUE(r.requete.sql.contains(m)) << m.toStdString() << "\n" << r.requete.sql.toStdString();
  EXPECT_EQ(r.libelleRegimes, U(cas.regimes));
  EXPECT_EQ(r.libelleDivisions, U(cas.divisions));
  EXPECT_EQ(r.libelleEtablissements, U("Tous"));
  EXPECT_EQ(PreparerRequetes(*db, {r.requete.sql}), QStringList());
  // The run's lists are left all checked when nothing was.
  for (const ElementListe& e : c.regimes) EXPECT_TRUE(e.coche);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, ConstructeurPassagesTest,
    ::testing::Values(
        CasPassages{"Untouched",
                    [](ChoixPassages&) {},
                    {U("WHERE (ETABLISSEMENT.id in (1,2) or ETABLISSEMENT.id = 0 or ETABLISSEMENT.id is null) "),
                     U("or DIVISION.id = 0 or DIVISION.id is null) "), U("or REGIME.id = 0 or REGIME.id is null) "),
                     U("or STATUT.id = 0 or STATUT.id is null) "), U(" and PASSAGE.service=1"),
                     U(" and (REPAS.id in (1, 2, 3, 4) or REPAS.id is null) "), U("and PASSAGE.typebadge in (0,1,2) "),
                     U(" and ((PASSAGE.refus=0) or (PASSAGE.forced = 1)) "), U("ORDER BY jour,heure")},
                    "Tous", "Tous"},
        CasPassages{"OnlyNoneAmongDivisions",
                    [](ChoixPassages& c) {
                      for (ElementListe& e : c.divisions) e.coche = e.id == 0;
                    },
                    {U("and (DIVISION.id = 0 or DIVISION.id is null) and (REGIME.id in (")},
                    "Tous", "<Aucun>."},
        CasPassages{"NothingCheckedAmongRegimes",
                    [](ChoixPassages& c) {
                      for (ElementListe& e : c.regimes) e.coche = false;
                    },
                    {U("or REGIME.id = 0 or REGIME.id is null) ")},
                    "Tous", "Tous"},
        CasPassages{"OuvreOffJetableOn", [](ChoixPassages& c) { c.ouvre = false; },
                    {U("and PASSAGE.typebadge in (0,1,0) ")}, "Tous", "Tous"},
        CasPassages{"RefusalsAndRegularised",
                    [](ChoixPassages& c) {
                      c.refus = true;
                      c.regularises = true;
                    },
                    {U(" and (PASSAGE.refus>0 and PASSAGE.forced <> 1)"), U(" and PASSAGE.TYPE_PASSAGE=1")},
                    "Tous", "Tous"},
        CasPassages{"SortDivision", [](ChoixPassages& c) { c.tri = 4; }, {U("ORDER BY division,nom,jour,heure")}, "Tous",
                    "Tous"},
        CasPassages{"ReadersAllRemoved", [](ChoixPassages& c) { c.lecteurs.clear(); },
                    {U(" and (LECTEUR.id is null or LECTEUR.id = 0) ORDER BY")}, "Tous", "Tous"},
        CasPassages{"OneMealAndExits",
                    [](ChoixPassages& c) {
                      c.repas = 2;
                      c.entreesSorties = 2;
                      c.heures = {QTime(11, 0), QTime(14, 0)};
                    },
                    {U(" and REPAS.id in (2) "), U(" and LECTEUR.ENTREE=0"), U("PASSAGE.heure >= :HEURE_DEBUT")},
                    "Tous", "Tous"}),
    [](const ::testing::TestParamInfo<CasPassages>& i) { return std::string(i.param.nom); });

TEST_F(EtatsPassagesTest, CheckListLabelsAndPieces) {
  QList<ElementListe> l{{0, kAucunListe, false}, {7, U("Externe"), true}, {8, U("Interne"), true}};
  Critere c = CritereListe(l, U("REGIME.id is null"));
  EXPECT_EQ(c.libelle, U("Externe, Interne."));
  EXPECT_EQ(c.conditionNulle, QString());
  EXPECT_EQ(CritereIN(U("and (REGIME.id in ("), c, true), U("and (REGIME.id in (7,8)) "));
  l[0].coche = true;
  c = CritereListe(l, U("REGIME.id is null"));
  EXPECT_EQ(c.libelle, U("Tous"));
  EXPECT_EQ(CritereIN(U("(REGIME.id in ("), c, false), U("(REGIME.id in (7,8) or REGIME.id is null) "));
  // Two rows sharing a designation stay two items: one checked, one id.
  QList<ElementListe> doubles{{0, kAucunListe, false}, {3, U("DP"), true}, {4, U("DP"), false}};
  EXPECT_EQ(CritereListe(doubles, U("x")).ids, QStringList{U("3")});
}

TEST_F(EtatsPassagesTest, PassagesOfAReassignedBadgeStayWithTheirIndividual) {
  ChoixPassages c = choixInitial();
  c.periode = {QDate(2024, 3, 4), QDate(2024, 3, 6)};
  const RequetePassages r = ConstruireRequetePassages(c);
  r.requete.Appliquer(ds);
  ds.Open();
  QStringList lignes;
  for (ds.First(); !ds.Eof(); ds.Next())
    if (ds.FieldByName(U("BADGE")).AsInteger() == 510000)
      lignes << ds.FieldByName(U("NOM")).AsString() + U(" ") + ds.FieldByName(U("HEURE")).AsDateTime().toQTime().toString(U("hh:mm"));
  EXPECT_EQ(lignes, (QStringList{U("PASSA 12:00"), U("PASSA 12:40"), U("PASSB 12:01"), U("PASSB 12:10")}));
}

TEST_F(EtatsPassagesTest, WhatThePassageListSelects) {
  struct Cas {
    const char* nom;
    std::function<void(ChoixPassages&)> changer;
    QStringList badges;
  };
  const QList<Cas> cas{
      {"restaurant accepted or forced, every badge type",
       [](ChoixPassages& c) { c.periode = {QDate(2024, 3, 4), QDate(2024, 3, 11)}; },
       {U("510000"), U("510000"), U("510000"), U("510000"), U("510099"), U("990001"), U("990002"), U("990003")}},
      {"refusals only", [](ChoixPassages& c) { c.refus = true; }, {U("510000"), U("510002")}},
      {"regularised only", [](ChoixPassages& c) { c.regularises = true; c.periode.fin = QDate(2024, 3, 11); },
       {U("510099"), U("990002")}},
      {"no disposable nor pass badge", [](ChoixPassages& c) { c.jetable = false; c.ouvre = false; c.periode.fin = QDate(2024, 3, 11); },
       {U("510000"), U("510000"), U("510000"), U("510000"), U("510099")}},
      {"the exit reader only (and passages without reader)",
       [](ChoixPassages& c) {
         c.lecteurs = {{PE::LecteurSortie, U("Test sortie")}};
         c.periode = {QDate(2024, 3, 4), QDate(2024, 3, 11)};
       },
       {U("510000"), U("510099"), U("990002")}},
      {"entries", [](ChoixPassages& c) { c.entreesSorties = 1; c.periode = {QDate(2024, 3, 4), QDate(2024, 3, 5)}; },
       {U("510000"), U("510000")}},
      {"access service", [](ChoixPassages& c) { c.service = 3; c.lecteurs = {{PE::LecteurPortail, U("Test portail")}}; },
       {U("510099")}},
      {"only the division DIV PASSAGES",
       [](ChoixPassages& c) {
         for (ElementListe& e : c.divisions) e.coche = e.id == PE::Division;
         c.periode = {QDate(2024, 3, 4), QDate(2024, 3, 11)};
       },
       {U("510000"), U("510000"), U("510000"), U("510000"), U("510099")}},
  };
  for (const Cas& x : cas) {
    ChoixPassages c = choixInitial();
    x.changer(c);
    const RequetePassages r = ConstruireRequetePassages(c);
    EXPECT_EQ(colonne(r.requete, U("BADGE")), x.badges) << x.nom;
  }
}

TEST_F(EtatsPassagesTest, TitlesReadersLabelTimesAndCombos) {
  EXPECT_EQ(TitrePassages(true, true, 1), U("Refus de passages  "));
  EXPECT_EQ(TitrePassages(false, true, 1), U("Passages régularisés  "));
  EXPECT_EQ(TitrePassages(false, false, 0), U("Passages "));
  EXPECT_TRUE(TitrePassages(false, false, 1).startsWith(U("Passages ")));
  EXPECT_GT(TitrePassages(false, false, 1).size(), 9);
  const QList<Lecteur> deux{{1, U("A")}, {2, U("B")}};
  EXPECT_EQ(LibelleLecteurs(deux, 2), U("Tous"));
  EXPECT_EQ(LibelleLecteurs(deux, 3), U("A, B"));
  EXPECT_EQ(LibelleLecteurs({}, 3), U("Aucun"));
  EXPECT_EQ(RecupHeures(U("12:30")), QDateTime(QDate(1899, 12, 30), QTime(12, 30)));
  EXPECT_EQ(RecupHeures(U("7:05:10")), QDateTime(QDate(1899, 12, 30), QTime(7, 5, 10)));
  EXPECT_FALSE(RecupHeures(U("25:99")));
  EXPECT_FALSE(RecupHeures(U("midi")));
  EXPECT_EQ(CombosDuService(1), (QPair<std::optional<bool>, std::optional<bool>>{true, false}));
  EXPECT_EQ(CombosDuService(3), (QPair<std::optional<bool>, std::optional<bool>>{false, true}));
  EXPECT_EQ(CombosDuService(5), (QPair<std::optional<bool>, std::optional<bool>>{}));
}

// ------------------------------------------------------------ "Retards"

TEST_F(EtatsPassagesTest, LateTicketsDetailAndCumulated) {
  ChoixTicketRetard c;
  c.periode = {QDate(2024, 3, 1), QDate(2024, 3, 31)};
  c.conditionsListes = {U("INDIVIDU.DIVISION in (510000)")};
  EXPECT_EQ(colonne(RequeteTicketRetard(c), U("NOMBRE")), (QStringList{U("1"), U("1")}));
  c.cumul = true;
  c.tri = 1;
  const Requete cumul = RequeteTicketRetard(c);
  EXPECT_TRUE(cumul.sql.endsWith(U("ORDER BY BADGE,NOM,PRENOM"))) << cumul.sql.toStdString();
  EXPECT_EQ(colonne(cumul, U("NOMBRE")), QStringList{U("2")});
  c.periode.fin = QDate(2024, 4, 30);
  EXPECT_EQ(colonne(RequeteTicketRetard(c), U("NOM")), (QStringList{U("PASSB"), U("PASSA")}));
  EXPECT_EQ(colonne(RequeteTicketRetard(c), U("NOMBRE")), (QStringList{U("1"), U("3")}));
  // Individuals picked: the lists are ignored, not the dates.
  c.conditionsListes = {U("INDIVIDU.ID < 0")};
  c.individus = {PE::Albert};
  c.periode = {QDate(2024, 4, 1), QDate(2024, 4, 30)};
  EXPECT_EQ(colonne(RequeteTicketRetard(c), U("NOMBRE")), QStringList{U("1")});
  // A whole school picked: more values than the engine takes in one list.
  for (int i = 1; i < 1600; ++i) c.individus << 900000 + i;
  EXPECT_EQ(colonne(RequeteTicketRetard(c), U("NOMBRE")), QStringList{U("1")});
  c.individus = {PE::Albert};
  c.individus.clear();
  EXPECT_EQ(colonne(RequeteTicketRetard(c), U("NOMBRE")), QStringList());
  // "Date" is not offered in cumulated mode.
  EXPECT_EQ(TriTicketRetardCumul(4), 0);
  EXPECT_EQ(TriTicketRetardCumul(2), 2);
}

TEST_F(EtatsPassagesTest, CumulatedLateTicketsKeepHomonymsApart) {
  // Two pupils of one name, in one division, neither with a badge: each has
  // his own line and his own count.
  for (int id : {510050, 510051})
    exec(U("insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, DIVISION, REGIME, STATUT, ETABLISSEMENT, SEXE) "
           "values (?, 'HOMONYME', 'Léa', null, 0, 510000, 510000, 1, 1, 2)"),
         {id});
  exec(U("insert into TICKET_RETARD (INDIVIDU, JOUR, HEURE) values (510050, '2024-03-05', '12:40:00')"));
  exec(U("insert into TICKET_RETARD (INDIVIDU, JOUR, HEURE) values (510051, '2024-03-06', '12:40:00')"));
  exec(U("insert into TICKET_RETARD (INDIVIDU, JOUR, HEURE) values (510051, '2024-03-07', '12:40:00')"));
  ChoixTicketRetard c;
  c.periode = {QDate(2024, 3, 1), QDate(2024, 3, 31)};
  c.individus = {510050, 510051};
  c.cumul = true;
  for (int tri : {0, 1, 2, 3}) {
    c.tri = tri;
    QStringList nombres = colonne(RequeteTicketRetard(c), U("NOMBRE"));
    nombres.sort();
    EXPECT_EQ(nombres, (QStringList{U("1"), U("2")})) << "tri " << tri;
  }
}

// ------------------------------------------------------------ the smaller reports

TEST_F(EtatsPassagesTest, RefusalsOfEachServiceAndTheirCaptions) {
  struct Cas {
    int service;
    const char* caption;
    bool repas;
    QStringList badges;
  };
  for (const Cas& x : {Cas{1, "Refus au restaurant", true, {U("510000"), U("510000"), U("510002")}},
                       Cas{3, "Refus au service accès", false, {U("510000")}}, Cas{4, "Refus", true, {U("510099")}},
                       Cas{5, "Refus à la cafétéria", true, {U("510099")}},
                       Cas{7, "Refus photocopieur", false, {U("510099")}}}) {
    EXPECT_EQ(CaptionRefus(x.service), U(x.caption));
    EXPECT_EQ(RefusAvecRepas(x.service), x.repas);
    // The individual's own badge: Bruno's refusals show 510000, Albert's 510099.
    EXPECT_EQ(colonne(RequeteRefus(x.service, {U("INDIVIDU.DIVISION in (510000)")}, -1,
                                   {QDate(2024, 3, 1), QDate(2024, 3, 31)}, 1),
                      U("BADGE")),
              x.badges)
        << x.service;
  }
}

TEST_F(EtatsPassagesTest, ConsumptionLimits) {
  struct Cas {
    std::optional<Money> individu, division, regime;
    const char* consomme;
    const char* limite;
    const char* reste;
    const QString situation;
  };
  for (const Cas& x : {Cas{Money::fromInt(2), Money(), Money::fromInt(10), "12.00", "12", "0", kLimiteAtteinte},
                       Cas{Money::fromInt(2), Money(), Money::fromInt(10), "11.50", "12", "0.50", kLimiteNonAtteinte},
                       Cas{std::nullopt, std::nullopt, Money::fromInt(5), "6", "5", "-1", kLimiteAtteinte}}) {
    const Limite l = CalculerLimite(x.individu, x.division, x.regime, Money::fromString(U(x.consomme)));
    EXPECT_EQ(l.limiteConso, Money::fromString(U(x.limite)));
    EXPECT_EQ(l.reste, Money::fromString(U(x.reste)));
    EXPECT_EQ(l.isLimite, x.situation);
  }
  TZylClientDataSet source;
  BindToGlobalConnection(source);
  RequeteLimiteConso(2024, {U("INDIVIDU.DIVISION in (510000)")}).Appliquer(source);
  source.Open();
  ClientDataSet lignes;
  // Carla and Denis, Albert and Bruno (their regime's limit); never Eve, of a flat-rate regime.
  EXPECT_EQ(RemplirLignesLimiteConso(source, lignes), 4);
  lignes.SetIndexFieldNames(TrisLimiteConso()[0].second);
  QStringList vues;
  for (lignes.First(); !lignes.Eof(); lignes.Next())
    vues << lignes.FieldByName(U("Prenom")).AsString() + U(" ") + lignes.FieldByName(U("LimiteConso")).AsMoney().toFixed(2) +
                U(" ") + lignes.FieldByName(U("Reste")).AsMoney().toFixed(2) + U(" ") +
                lignes.FieldByName(U("IsLimite")).AsString();
  EXPECT_EQ(vues, (QStringList{U("Carla 12.00 0.00 Limite atteinte"), U("Denis 12.00 0.50 Limite non atteinte"),
                               U("Albert 10.00 10.00 Limite non atteinte"), U("Bruno 10.00 10.00 Limite non atteinte")}));
  auto prenoms = [&lignes] {
    QStringList p;
    for (lignes.First(); !lignes.Eof(); lignes.Next()) p << lignes.FieldByName(U("Prenom")).AsString();
    return p;
  };
  FiltrerSituation(lignes, 1);
  EXPECT_EQ(prenoms(), QStringList{U("Carla")});
  FiltrerSituation(lignes, 2);
  EXPECT_EQ(prenoms().size(), 3);
  FiltrerSituation(lignes, 0);
  EXPECT_EQ(prenoms().size(), 4);
}

TEST_F(EtatsPassagesTest, FreeMealsOfTheChosenDayOnly) {
  EXPECT_EQ(colonne(RequeteRepasGratuit(QDate(2024, 3, 12), {}, 0), U("NOM")) , QStringList{U("LIMITE")});
  EXPECT_EQ(colonne(RequeteRepasGratuit(QDate(2024, 3, 13), {}, 0), U("PRENOM")), QStringList{U("Denis")});
  EXPECT_EQ(colonne(RequeteRepasGratuit(QDate(2024, 3, 14), {}, 0), U("PRENOM")), QStringList());
}

TEST_F(EtatsPassagesTest, CalendarOfMarch2024) {
  EXPECT_EQ(MoisCalendrier().size(), 12);
  EXPECT_EQ(MoisCalendrier()[7], U("Aout"));
  EXPECT_EQ(LibellePeriodeCalendrier(2024, 3), U("Période: Mars 2024"));
  const Requete r = RequeteCalendrier(2024, 3, {U("INDIVIDU.DIVISION in (510000)")}, 0);
  r.Appliquer(ds);
  ds.Open();
  QStringList lignes;
  for (ds.First(); !ds.Eof(); ds.Next())
    lignes << ds.FieldByName(U("PRENOM")).AsString() + U(" ") + ds.FieldByName(U("JOUR")).AsDateTime().toQDate().toString(Qt::ISODate) +
                  U(" ") + ds.FieldByName(U("NOMBRE")).AsString();
  ds.Close();
  lignes.sort();
  EXPECT_EQ(lignes, (QStringList{U("Albert 2024-03-04 2"), U("Albert 2024-03-07 1"), U("Bruno 2024-03-05 1"),
                                 U("Bruno 2024-03-06 1"), U("Carla 2024-03-12 1"), U("Denis 2024-03-13 1")}));
}

TEST_F(EtatsPassagesTest, DisposableBadgePassages) {
  EXPECT_EQ(CaptionBadgesJetables(1), U("Passages régularisés des badges jetables"));
  EXPECT_EQ(CaptionBadgesJetables(0), U("Présences badges jetables"));
  const Periode mars11{QDate(2024, 3, 11), QDate(2024, 3, 11)};
  EXPECT_EQ(colonne(RequeteBadgesJetables(0, mars11, {}, -1, 0), U("BADGE")), (QStringList{U("990001"), U("990002")}));
  EXPECT_EQ(colonne(RequeteBadgesJetables(1, mars11, {}, -1, 0), U("BADGE")), QStringList{U("990002")});
  EXPECT_EQ(colonne(RequeteBadgesJetables(0, mars11, {QTime(12, 10), QTime(13, 0)}, 2, 0), U("BADGE")),
            QStringList{U("990002")});
}

// Every variant of every form, prepared by the server.
TEST_F(EtatsPassagesTest, EveryVariantIsPrepared) {
  const QStringList listes{U("INDIVIDU.ETABLISSEMENT in (1)"), U("INDIVIDU.DIVISION in (510000)"),
                           U("INDIVIDU.REGIME in (510000)"), U("INDIVIDU.STATUT in (1)")};
  const Periode mars{QDate(2024, 3, 1), QDate(2024, 3, 31)};
  QStringList requetes;
  for (int tri = 0; tri < TrisPassages().size(); ++tri)
    for (bool refus : {false, true}) {
      ChoixPassages c = choixInitial();
      c.tri = tri;
      c.refus = refus;
      c.regularises = refus;
      c.repas = refus ? 2 : 0;
      c.service = refus ? 0 : 1;
      c.prestation = refus ? 1 : 0;
      c.entreesSorties = tri % 3;
      c.heures = {QTime(11, 0), std::nullopt};
      requetes << ConstruireRequetePassages(c).requete.sql;
    }
  for (int tri = 0; tri < TrisTicketRetard().size(); ++tri)
    for (bool cumul : {false, true})
      for (bool individus : {false, true}) {
        ChoixTicketRetard c{listes, individus ? QList<int>{PE::Albert, PE::Bruno} : QList<int>{}, mars, cumul, tri};
        requetes << RequeteTicketRetard(c).sql;
        requetes << RequeteTicketRetard(ChoixTicketRetard{{}, {}, {}, cumul, tri}).sql;
      }
  for (int service : {1, 3, 4, 5, 7})
    for (int tri = 0; tri < TrisRefus().size(); ++tri)
      for (int repas : {-1, 0, 2}) requetes << RequeteRefus(service, tri % 2 ? listes : QStringList(), repas, mars, tri).sql;
  requetes << RequeteLimiteConso(2024, listes).sql << RequeteLimiteConso(2024, {}).sql;
  for (int tri = 0; tri < TrisRepasGratuit().size(); ++tri)
    requetes << RequeteRepasGratuit(QDate(2024, 3, 12), listes, tri).sql << RequeteRepasGratuit(QDate(2024, 3, 12), {}, tri).sql;
  for (int tri = 0; tri < TrisCalendrier().size(); ++tri)
    requetes << RequeteCalendrier(2024, 12, listes, tri).sql << RequeteCalendrier(2024, 2, {}, tri).sql;
  for (int type : {0, 1})
    for (int tri = 0; tri < TrisBadgesJetables().size(); ++tri)
      requetes << RequeteBadgesJetables(type, mars, {QTime(11, 0), QTime(14, 0)}, tri % 2 ? 2 : -1, tri).sql
               << RequeteBadgesJetables(type, {}, {}, -1, tri).sql;
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
}

}  // namespace
