#pragma once
// The school with every installation option that shows controls the plain
// school hides, added by a test to its copy of the school:
//   - the optional Occitanie tables (the youth cards' windows read them);
//   - the smart cards' column of BADGE (KORRIGO: the cards' registration);
//   - the scanning control program's table, as that program makes it, with
//     a workstation's row;
//   - every service in use (SERVICE.ACTIF: the access control's, the
//     reservations' controls and pages);
//   - the reservation planning by days (PARAM_APPLI.USE_RESA_JOURS: the
//     general parameters' "Planning de réservation ->");
//   - the cheque slips numbered (PARAM_APPLI.NUM_BORDEREAU_CHEQUE > 0);
//   - the IBAN mode of the installation (its global setting "mode_iban":
//     the BIC fields and "Afficher le RIB");
//   - the coin machine's levels, as its program makes them (CASH_NIVEAUX:
//     the telecollections' "Niveaux Cash" view).
//
//   class MonTest : public SchoolDbTest {
//     void SetUp() override { SchoolDbTest::SetUp(); Ecole::Options::ToutesActivees(*db); }
//   };
// (TablesOptionnelles: the optional tables and columns alone.)
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/school_cartes_jeunes_import.h"

namespace Ecole::Options {
// The optional tables and columns of other programs alone (the first three above).
inline void TablesOptionnelles(Attachment& att) {
  Ecole::CartesJeunesImport::AppliquerOccitanie(att);
  {
    Transaction tr(att);
    executeSql(tr, QStringLiteral("alter table BADGE add KORRIGO smallint"));
    executeSql(tr, QStringLiteral("create table SCANNING_CONTROL (COMPUTER_NAME varchar(50), SCANNING_ACTION smallint, "
                                  "CONTROLE_ETAT_SECONDE integer, VERSION_SCANNING varchar(20))"));
    tr.commit();
  }
  Transaction tr(att);
  executeSql(tr, QStringLiteral("insert into SCANNING_CONTROL values ('PC-SELF', null, 20, '5.1')"));
  tr.commit();
}

inline void ToutesActivees(Attachment& att) {
  TablesOptionnelles(att);
  {
    Transaction tr(att);
    executeSql(tr, QStringLiteral("create table CASH_NIVEAUX (JOUR_HEURE timestamp, PIECES_050 integer, PIECES_1E integer, "
                                  "PIECES_2E integer)"));
    tr.commit();
  }
  Transaction tr(att);
  executeSql(tr, QStringLiteral("insert into CASH_NIVEAUX values ('2025-03-05 07:55:00', 40, 18, 9)"));
  executeSql(tr, QStringLiteral("update SERVICE set ACTIF = 1"));
  executeSql(tr, QStringLiteral("update PARAM_APPLI set USE_RESA_JOURS = 1, "
                                "NUM_BORDEREAU_CHEQUE = iif(coalesce(NUM_BORDEREAU_CHEQUE, 0) = 0, 1, "
                                "abs(NUM_BORDEREAU_CHEQUE))"));
  executeSql(tr, QStringLiteral("delete from PARAMETERS where \"SECTION\" = 'general' and NAME = 'mode_iban' and "
                                "COMPUTER = '<GLOBAL>'"));
  executeSql(tr, QStringLiteral("insert into PARAMETERS (\"SECTION\", NAME, COMPUTER, DESIGNATION, \"TYPE\", CONTENT) "
                                "values ('general', 'mode_iban', '<GLOBAL>', 'Mode IBAN', 'string', '1')"));
  tr.commit();
}
}  // namespace Ecole::Options
