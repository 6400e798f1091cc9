#pragma once
// A consult-only profile on the school (ids 700 000 to 709 999), added by
// a test to its copy: every domain "Visualiser" alone, no function. The
// other tests count the school's logins without it.
//
//   Ecole::Droits::AjouterConsultation(*db);
//   DMLogin = ...; DMLogin->VerifierLogin(Ecole::Droits::Login, Ecole::Droits::MotPasse);
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/attachment.h"

namespace Ecole::Droits {
constexpr int ProfilConsultation = 700000;  // "Consultation seule"
constexpr const char* Login = "consultation";
constexpr const char* MotPasse = "lecture";

inline void AjouterConsultation(Attachment& att) {
  Transaction tr(att);
  executeSql(tr, QStringLiteral(
                     "insert into PROFIL (ID, DESIGNATION, MAJ_LOGIN, TOUT, ENCAISSEMENT, RO, FICHE_INDIV, DIVISION, "
                     "REGIME, BOURSES, BADGES_JETABLES, GROUPE, ACCESPORTES, BADGES, USERS, PASSAGES, SAUVEGARDE, "
                     "RESTAURATION, CLOTURE, OUTILS, PARAM_GENERAUX, IMPORT, PASSAGESMANUELS) values (700000, "
                     "'Consultation seule', 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0)"));
  executeSql(tr, QStringLiteral("insert into USERS (LOGIN, PASS, PROFIL) values ('consultation', 'lecture', 700000)"));
  tr.commit();
}
}  // namespace Ecole::Droits
