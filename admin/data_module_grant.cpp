/*
 * Makes two database accounts grant each other rights on the tables, procedures and views, and
 * collects a readable line for each notable step. One object holds the whole run: a single
 * attachment, replaced whenever the account changes, the three name lists and the result lines.
 * The lists are loaded under both accounts before the first grant, since the grants are built from
 * them. Errors while listing or granting become lines, whereas a failed attach leaves through the
 * caller.
 */
#include "admin/data_module_grant.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace {
// A name written in a statement: as it is when it is a plain identifier,
// else delimited (its quotes doubled) so that it cannot change the statement.
QString nomSql(const QString& nom) {
  // A plain name keeps the server's case rules (an account "pomelo" is POMELO).
  return IsSqlIdentifier(nom) && nom.front().isLetter() ? nom : QuotedIdentifier(nom);
}

// For the result lines only: quotes inside the name are not doubled, so SQL text must go through
// nomSql instead.
QString entreGuillemets(const QString& nom) { return QLatin1Char('"') + nom + QLatin1Char('"'); }

// Names are trimmed because system tables can return them padded with blanks, which would
// otherwise end up inside a delimited identifier.
QStringList lireNoms(Attachment& base, const QString& sql) {
  Transaction tr(base, Isolation::ReadOnly);
  Statement st(tr, sql);
  st.open();
  QStringList noms;
  while (st.next()) noms << st.value(0).toString().trimmed();
  return noms;
}
}  // namespace

// accorderA pairs statement i with object i, so each name must give exactly one statement, in this
// order. Tables A and B, procedure P and view V give four, with P at index 2.
QStringList TDataModuleGRANT::Instructions(const QStringList& tables, const QStringList& procedures,
                                          const QStringList& vues, const QString& compte) {
  QStringList sql;
  const QString u = nomSql(compte);
  for (const QString& t : tables) sql << S("GRANT ALL ON ") + nomSql(t) + S(" TO ") + u + S(" WITH GRANT OPTION");
  for (const QString& p : procedures) sql << S("GRANT EXECUTE ON PROCEDURE ") + nomSql(p) + S(" TO ") + u;
  for (const QString& v : vues) sql << S("GRANT ALL ON ") + nomSql(v) + S(" TO ") + u + S(" WITH GRANT OPTION");
  return sql;
}

void TDataModuleGRANT::connecter(const Compte& compte) {
  if (base_) {
    try {
      base_->detach();
    } catch (const Error&) {
    }
    // Emptied before the new attach: if that throws, no attachment of the previous account remains
    // in use.
    base_.reset();
  }
  ConnectionOptions o;
  o.database = connexion_;
  o.user = compte.user;
  o.password = compte.password;
  base_ = Attachment::attach(o);
}

void TDataModuleGRANT::chargerListes() {
  struct Liste {
    QStringList* noms;
    QString sql;
    const char* charge;
    const char* erreur;
  };
  const Liste listes[] = {
      {&tables_, TIBUtils::GetTablesSQL(), "Liste tables chargée", "Erreur chargement liste des tables : "},
      {&procedures_, TIBUtils::GetProceduresSQL(), "Liste procédure chargée", "Erreur chargement liste des procédures : "},
      {&vues_, TIBUtils::GetViewsSQL(), "Liste vues chargée", "Erreur chargement liste des vues : "},
  };
  for (const Liste& l : listes) {
    // A list already filled is kept, so the second account's call only retries those that failed
    // or came back empty. A database without procedures therefore logs that list as loaded twice.
    if (!l.noms->isEmpty()) continue;
    // Each list has its own try: one that fails stays empty, yields no grants under this account
    // and does not stop the next.
    try {
      *l.noms = lireNoms(*base_, l.sql);
      lignes_ << S(l.charge);
    } catch (const Error& e) {
      lignes_ << S(l.erreur) + e.message();
    }
  }
}

void TDataModuleGRANT::accorderA(const QString& compte) {
  // Must be joined in the order Instructions uses, or a failure line would name the wrong object.
  const QStringList objets = tables_ + procedures_ + vues_;
  const QStringList sql = Instructions(tables_, procedures_, vues_, compte);
  for (int i = 0; i < sql.size(); ++i) {
    try {
      // With a transaction per statement, a refused grant does not undo those already committed.
      Transaction tr(*base_);
      executeSql(tr, sql[i]);
      tr.commit();
    } catch (const Error&) {
      // Refused: an existing grant of another grantor, or no right to give.
      QString ligne = S("Echec  : ") + objets[i] + S(" to ") + compte;
      try {
        // The lookup has its own transaction, as the one of the failed grant has ended with its
        // block. Both sides are compared in capitals, so "pomelo" finds POMELO.
        Transaction tr(*base_, Isolation::ReadOnly);
        const int n = selectValue(tr,
                                  S("select count(*) as N from rdb$user_privileges where upper(rdb$user) = ? "
                                    "and upper(rdb$relation_name) = ?"),
                                  {compte.toUpper(), objets[i].toUpper()})
                          .toInt();
        // A count above zero shows that some privilege on the object exists, not that it covers
        // all the rights asked for.
        if (n > 0) ligne += S(" - mais existe déjà");
      } catch (const Error&) {
      }
      // Added even when the lookup itself fails, then without the suffix.
      lignes_ << ligne;
    }
  }
}

QStringList TDataModuleGRANT::AccorderDroits(const QString& connexion, const Compte& a, const Compte& s) {
  TDataModuleGRANT m(connexion);
  m.lignes_ << S("Liste des erreurs");
  m.lignes_ << S("Connexion user ") + entreGuillemets(a.user);
  m.connecter(a);
  m.chargerListes();
  m.lignes_ << S("Connexion user ") + entreGuillemets(s.user);
  // The attachment is now that of s, which must be the grantor when a receives its rights; the
  // roles are swapped further down by connecting as a again.
  m.connecter(s);
  m.chargerListes();
  m.lignes_ << S("Grant to user ") + entreGuillemets(a.user) + S(" par user ") + entreGuillemets(s.user);
  m.accorderA(a.user);
  m.lignes_ << S("Connexion user ") + entreGuillemets(a.user);
  m.connecter(a);
  m.lignes_ << S("Grant to user ") + entreGuillemets(s.user) + S(" par user ") + entreGuillemets(a.user);
  m.accorderA(s.user);
  m.lignes_ << S("Terminé");
  // The grants are committed by now, so a failing detach must not cost the caller the result
  // lines.
  try {
    m.base_->detach();
  } catch (const Error&) {
  }
  return m.lignes_;
}

QStringList TDataModuleGRANT::AccorderDroits(const QString& connexion) {
  const TVarnokeCSv2Ini* ini = &GlobalIniRequise();
  // The workstation's own accounts: no password is written in the program.
  const Compte application{ini->UserName.isEmpty() ? TVarnokeCSv2Ini::DefaultUserName : ini->UserName,
                           ini->GetDBPassword()};
  const Compte administrateur{ini->DBAUserName.isEmpty() ? S("SYSDBA") : ini->DBAUserName, ini->DBAPassword};
  return AccorderDroits(connexion, application, administrateur);
}
