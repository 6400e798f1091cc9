/*
 * Sets up tests of the access decision: a fixture that hands out engines wired to three shared
 * datasets, and SQL text that seeds the data they decide on. A test normally seeds rows with
 * semer, asks moteur for an engine, runs it at a time built with Fevrier, and counts the PASSAGE
 * rows. The engines hold plain pointers to the fixture's datasets, so they have to go before the
 * datasets and the connection do. The seed rows depend on one another and are listed with the rows
 * referred to first.
 */
#pragma once
// The decision's tests: an engine on the school's copy, its three datasets
// on the program's connection, and the rows a scenario adds (ids 12200 to
// 12299).
#include "access/allow_acces.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/testing/test_support.h"
#include "terminals/badge.h"
#include <memory>
#include <vector>

// Monday 3 February 2025 and the days around it.
inline DateTime Fevrier(int jour, int heure, int minute, int seconde = 0) {
  // Year and month are fixed and only the day moves. Fevrier(3, 12, 30) falls in the 11:00-14:00
  // opening on a Monday; Fevrier(8, 12, 30) is a Saturday, which the regime rows 12203 and 12204
  // close while the opening rows 12200 to 12202 still allow it.
  return DateTime::fromDateTime(2025, 2, jour, heure, minute, seconde);
}

class DecisionTest : public EcoleConnecteeTest {
protected:
  // The base goes up first here and comes down last in TearDown, so the datasets are bound to sql
  // only once the base is ready.
  void SetUp() override {
    EcoleConnecteeTest::SetUp();
    for (TZylClientDataSet* ds : {&q, &aux, &passages}) ds->SetConnection(&sql);
  }
  void TearDown() override {
    // The engines are destroyed while the datasets they point to and the base's set-up still
    // exist.
    moteurs.clear();
    EcoleConnecteeTest::TearDown();
  }
  // Each call builds a new engine and keeps it until TearDown. The reference stays valid when the
  // vector grows, because the vector moves the unique_ptr and not the engine. Two engines of one
  // test share the same three datasets, so a query opened by one replaces what the other had open
  // there.
  TAllowAcces& moteur() {
    moteurs.push_back(std::make_unique<TClientAllowAcces>());
    TAllowAcces& a = *moteurs.back();
    a.DataSet = &q;
    a.DataSetAux = &aux;
    a.PassageDataSet = &passages;
    return a;
  }
  // The statements run in the order of the list, so a row must come after the rows it refers to.
  void semer(const std::vector<const char*>& lignes) {
    for (const char* l : lignes) exec(U(l));
  }
  // Counts the whole table without a filter, so rows that were there before the scenario count
  // too; compare with a count taken beforehand when that matters.
  int passagesEcrits() { return scalar(U("select count(*) from PASSAGE")).toInt(); }

  // Declared before moteurs on purpose of order: members are destroyed in reverse, so engines
  // still in the vector go before the datasets they point to.
  TZylClientDataSet q, aux, passages;
  std::vector<std::unique_ptr<TAllowAcces>> moteurs;
};

// Two lunch prestations open 11:00-14:00 every day: 12200 linked to reader
// 12204, 12201 to no reader; 12202 linked to reader 12206 with 12200, that
// regime 12200 does not open. The regime prices 12200 by ticket (3.00) and
// 12201 by flat rate; individual 12200 (badge 12200) has it.
inline const std::vector<const char*> DeuxDejeuners = {
    "insert into PRESTATION (ID, DESIGNATION, SERVICE, NB_PLACE, NB_RESERVATION) values (12200, 'Self A', 1, 0, 0)",
    "insert into PRESTATION (ID, DESIGNATION, SERVICE, NB_PLACE, NB_RESERVATION) values (12201, 'Self B', 1, 0, 0)",
    "insert into PRESTATION (ID, DESIGNATION, SERVICE, NB_PLACE, NB_RESERVATION) values (12202, 'Self C', 1, 0, 0)",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE) values (12200, 1, 12200, 1, 12200, 1, 1, 1, 1, 1, 1, 1)",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE) values (12201, 1, 12201, 1, 12201, 1, 1, 1, 1, 1, 1, 1)",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE) values (12202, 1, 12202, 1, 12202, 1, 1, 1, 1, 1, 1, 1)",
    "insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (12200, 12200, '1899-12-30 11:00:00',"
    " '1899-12-30 14:00:00')",
    "insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (12201, 12201, '1899-12-30 11:00:00',"
    " '1899-12-30 14:00:00')",
    "insert into HEURE_ACCES (ID, ACCES, HEURE_DEBUT, HEURE_FIN) values (12202, 12202, '1899-12-30 11:00:00',"
    " '1899-12-30 14:00:00')",
    "insert into LECTEUR (ID, DESIGNATION, SERVICE, ENTREE) values (12204, 'Self A', 1, 1)",
    "insert into LECTEUR (ID, DESIGNATION, SERVICE, ENTREE) values (12205, 'Self libre', 1, 1)",
    "insert into LECTEUR (ID, DESIGNATION, SERVICE, ENTREE) values (12206, 'Self A et C', 1, 1)",
    "insert into PRESTATION_LECTEUR (ID, PRESTATION, LECTEUR) values (12200, 12200, 12204)",
    "insert into PRESTATION_LECTEUR (ID, PRESTATION, LECTEUR) values (12201, 12200, 12206)",
    "insert into PRESTATION_LECTEUR (ID, PRESTATION, LECTEUR) values (12202, 12202, 12206)",
    "insert into REGIME (ID, DESIGNATION, NPASSAGERESTO, NPASSAGESCAFETERIA, NPASSAGESACCES, NPASSAGESPHOTOCOPIE)"
    " values (12200, 'DEUX SELFS', 5, 1, 100, 1)",
    "insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, FORFAIT_TICKET, PREPAIEMENT, NB_JOUR_SEM, ANNEE)"
    " values (12200, 12200, 12200, 3.00, 3.00, 3.00, 2, 1, 0, 2024)",
    "insert into TARIF (ID, PRESTATION, REGIME, TARIF1, TARIF2, TARIF3, FORFAIT_TICKET, PREPAIEMENT, NB_JOUR_SEM, ANNEE)"
    " values (12201, 12201, 12200, 90.00, 90.00, 90.00, 1, 1, 0, 2024)",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE, DEBUT, FIN) values (12203, 1, 12200, 3, 12200, 1, 1, 1, 1, 1, 0, 0, '1899-12-30 11:00:00',"
    " '1899-12-30 14:00:00')",
    "insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR, LUNDI, MARDI, MERCREDI, JEUDI, VENDREDI,"
    " SAMEDI, DIMANCHE, DEBUT, FIN) values (12204, 1, 12201, 3, 12200, 1, 1, 1, 1, 1, 0, 0, '1899-12-30 11:00:00',"
    " '1899-12-30 14:00:00')",
    "insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, REGIME, STATUT, ETABLISSEMENT)"
    " values (12200, 'SELF', 'Anna', 12200, 0, 12200, 1, 1)",
};

// Every individual of the school starts the quarter with 1000.00 carried
// over on his restaurant wallets (flat rate and ticket): the tests of what
// the decision identifies and chooses are not refused for money.
inline const char* RepasPayes =
    "merge into PORTE_MONNAIE pm using (select i.ID as INDIVIDU, s.SS from INDIVIDU i cross join"
    " (select 1 as SS from rdb$database union all select 2 from rdb$database) s) src"
    " on pm.INDIVIDU = src.INDIVIDU and pm.SERVICE = 1 and pm.SOUS_SERVICE = src.SS and pm.TRIMESTRE = 2"
    " and pm.ANNEE = 2024"
    " when matched then update set SOLDE_ANTERIEUR = coalesce(pm.SOLDE_ANTERIEUR, 0) + 1000"
    " when not matched then insert (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, SOLDE_ANTERIEUR,"
    " RESPECT_REGIME, PREPAIEMENT) values (gen_id(PORTE_MONNAIE, 1), src.INDIVIDU, 1, src.SS, 2, 2024, 1000, 1, 1)";
