#pragma once
// A test logged in as the school's consult-only profile (Ecole::Droits,
// added by the test to its copy) for the life of the scope: the copy is the
// program's connection and DMLogin answers from that profile. Some domains'
// values can be given first (PROFIL columns, coded as TDMLogin::CoderDroits),
// so that the same profile may change one thing:
//
//   Ecole::Droits::AjouterConsultation(*db);
//   LoginConsultation seul(*db);                              // view only
//   LoginConsultation encaissements(*db, {{"ENCAISSEMENT", 101}});  // view and change receipts
#include "app/session/dm_login.h"
#include "foundation/data/global_connection.h"
#include "platform/data/sql_connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/school_droits.h"
#include <initializer_list>
#include <memory>
#include <utility>

class LoginConsultation {
public:
  explicit LoginConsultation(Attachment& att, std::initializer_list<std::pair<const char*, int>> droits = {})
      : precedente_(GlobalSQLConnection()), dmPrecedent_(DMLogin) {
    {
      Transaction tr(att);
      for (const auto& [colonne, valeur] : droits)
        executeSql(tr, QStringLiteral("update PROFIL set %1 = ? where ID = ?").arg(QString::fromLatin1(colonne)),
                   {valeur, Ecole::Droits::ProfilConsultation});
      tr.commit();
    }
    if (!precedente_) {
      sql_.UseAttachment(&att);
      SetGlobalConnection(&sql_);
    }
    login_ = std::make_unique<TDMLogin>();
    login_->VerifierLogin(QString::fromLatin1(Ecole::Droits::Login), QString::fromLatin1(Ecole::Droits::MotPasse));
    DMLogin = login_.get();
  }
  ~LoginConsultation() {
    DMLogin = dmPrecedent_;
    login_.reset();
    if (!precedente_) {
      SetGlobalConnection(nullptr);
      sql_.Close();
    }
  }
  LoginConsultation(const LoginConsultation&) = delete;
  LoginConsultation& operator=(const LoginConsultation&) = delete;

private:
  SqlConnection* precedente_;
  TDMLogin* dmPrecedent_;
  SqlConnection sql_;
  std::unique_ptr<TDMLogin> login_;
};
