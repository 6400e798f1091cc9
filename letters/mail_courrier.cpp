/*
 * Finds the mail address to use for a letter and, when the guardian has none, asks for one and
 * stores it. A proposed address the user confirms is returned at once; otherwise the address is
 * read from RESPONSABLE, and the question comes only if the caller wants it and the user may
 * modify the individual's file. Reads and writes share one dataset, so a read is closed before a
 * write begins. The program uses a single module, created on first request and dropped when the
 * program state is reset.
 */
#include "letters/mail_courrier.h"
#include "app/session/droits_actions.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace {
// A QPointer because the application object owns the module MailCourrier creates: once that is
// destroyed the pointer is null and not dangling.
QPointer<TMailCourrier> g_mailCourrier;
TMailCourrier::SaisieTexte g_saisie;

[[maybe_unused]] const bool mailCourrierReset = RegisterProgramStateReset([] {
  delete g_mailCourrier.data();
  g_mailCourrier = nullptr;
});
}  // namespace

TMailCourrier::TMailCourrier(QObject* owner) : TSendMail(owner), cdsSelect_(std::make_unique<TZylClientDataSet>()) {
  BindToGlobalConnection(*cdsSelect_);
}

TMailCourrier::~TMailCourrier() = default;

void TMailCourrier::SetSaisieTexte(SaisieTexte saisie) { g_saisie = std::move(saisie); }

// No value means the user declined, and the callers then write nothing. An empty string means yes
// without an address, as when no entry function is installed.
std::optional<QString> TMailCourrier::demanderAdresse(const QString& question) {
  if (!Confirmer(question)) return std::nullopt;
  return g_saisie ? g_saisie(QStringLiteral("Adresse mail"), QStringLiteral("Renseigner l'adresse mail du responsable"),
                             QString())
                  : QString();
}

// Goes from the individual to the guardian's address through a join, so an unknown individual
// gives an empty address just as a guardian without mail does.
QString TMailCourrier::GetMailIndividu(int individu, bool demander, const QString& adresseProposee) {
  QString resultat;
  if (!adresseProposee.isEmpty() && Confirmer(QStringLiteral("Confirmer l'adresse : ") + adresseProposee))
    resultat = adresseProposee;
  if (!resultat.isEmpty()) return resultat;
  TZylClientDataSet& q = *cdsSelect_;
  q.SetText(QStringLiteral("select R.MAIL, I.NOM, I.PRENOM from RESPONSABLE R join INDIVIDU I on I.RESPONSABLE = R.ID "
                           "where I.ID = :ID"));
  q.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(individu);
  q.Open();
  QString nom, prenom;
  if (!q.IsEmpty()) {
    resultat = q.FieldByName(QStringLiteral("MAIL")).AsString().trimmed();
    nom = q.FieldByName(QStringLiteral("NOM")).AsString();
    prenom = q.FieldByName(QStringLiteral("PRENOM")).AsString();
  }
  // Closed before SetMailIndividu, which puts its own statement in this same dataset.
  q.Close();
  if (resultat.isEmpty() && demander && PeutEnregistrerMail()) {
    const auto saisie = demanderAdresse(QStringLiteral("Le responsable de  ") + prenom + QLatin1Char(' ') + nom +
                                        QStringLiteral(" n'a pas d'adresse mail associée, Voulez-vous en renseigner une ? "));
    // A cancelled entry writes the empty address too.
    if (saisie) {
      resultat = *saisie;
      SetMailIndividu(individu, resultat);
    }
  }
  return resultat;
}

QString TMailCourrier::GetMailResponsable(int responsable, bool demander, const QString& adresseProposee) {
  QString resultat;
  if (!adresseProposee.isEmpty() && Confirmer(QStringLiteral("Confirmer l'adresse : ") + adresseProposee))
    resultat = adresseProposee;
  if (!resultat.isEmpty()) return resultat;
  TZylClientDataSet& q = *cdsSelect_;
  q.SetText(QStringLiteral("select MAIL, RESPONSABLE from RESPONSABLE where ID = :ID"));
  q.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(responsable);
  q.Open();
  QString nom;
  if (!q.IsEmpty()) {
    resultat = q.FieldByName(QStringLiteral("MAIL")).AsString().trimmed();
    nom = q.FieldByName(QStringLiteral("RESPONSABLE")).AsString();
  }
  q.Close();
  if (resultat.isEmpty() && demander && PeutEnregistrerMail()) {
    const auto saisie = demanderAdresse(QStringLiteral("Le responsable \"") + nom +
                                        QStringLiteral("\" n'a pas d'adresse mail associée, Voulez-vous en renseigner une ? "));
    if (saisie) {
      resultat = *saisie;
      SetMailResponsable(responsable, resultat);
    }
  }
  return resultat;
}

// Outside debug mode a failed write is logged and goes no further, so the callers still return the
// address just typed even though it was not stored.
void TMailCourrier::ecrire(const QString& sql, const QString& adresse, int id) {
  try {
    TZylClientDataSet& q = *cdsSelect_;
    q.SetText(sql);
    q.Params().ParamByName(QStringLiteral("MAIL")).SetAsString(adresse);
    q.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(id);
    q.Execute();
  } catch (const std::exception& e) {
    if (IsDebugMode()) throw;
    LogError(QStringLiteral("Écriture du mail du responsable"), e);
  }
}

bool TMailCourrier::PeutEnregistrerMail() { return DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier); }

void TMailCourrier::SetMailIndividu(int individu, const QString& adresse) {
  // A named object, so that it lasts until ecrire has finished; a temporary would end before the
  // update ran.
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  ecrire(QStringLiteral("update RESPONSABLE set MAIL = :MAIL where ID = (select RESPONSABLE from INDIVIDU where ID = :ID)"),
         adresse, individu);
}

void TMailCourrier::SetMailResponsable(int responsable, const QString& adresse) {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  ecrire(QStringLiteral("update RESPONSABLE set MAIL = :MAIL where ID = :ID"), adresse, responsable);
}

// The caller receives a dataset of its own, which can stay open while the module runs other
// queries on the shared one.
std::unique_ptr<TZylClientDataSet> TMailCourrier::ConfigurationsPostes() {
  auto ds = std::make_unique<TZylClientDataSet>();
  BindToGlobalConnection(*ds);
  if (!ds->HasInternalProvider()) throw Error(QStringLiteral("Aucune connexion à la base de données"));
  // The quotes are needed: words such as from and user are reserved in SQL.
  ds->OpenSQL(QStringLiteral(
      "select COMPUTER_NAME, \"host\", \"from\", \"user\" from PARAM_MAIL order by COMPUTER_NAME"));
  return ds;
}

TMailCourrier& MailCourrier() {
  if (!g_mailCourrier) g_mailCourrier = new TMailCourrier(QCoreApplication::instance());
  return *g_mailCourrier;
}

TMailCourrier* MailCourrierExistant() { return g_mailCourrier.data(); }

// The module set before is not deleted here, but a reset of the program state deletes whichever
// one is set at that moment.
void DefinirMailCourrier(TMailCourrier* module) { g_mailCourrier = module; }
