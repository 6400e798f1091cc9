/*
 * Creates a batch of INDIVIDU rows that share a name, each with its own badge number and wallet
 * rows in PORTE_MONNAIE. Executer works in two phases: it checks the input and settles the whole
 * list of badge numbers in memory, then writes one record per transaction. The datasets are split
 * by role: nouvelles_ takes the appended rows, badges_ the numbers in use, ids_ the generator
 * reads. scratch_ serves several short queries in turn, so a value read from it must be copied out
 * before its next use.
 */
#include "individuals/creation/creation_fiches.h"
#include "app/data/listes_references.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/liaison_dataset.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "terminals/badges/unicite_badges.h"
#include <limits>

namespace {

// The datasets all get the same connection through here, so the generator reads, the record and
// its wallets go through one database link.
std::unique_ptr<TZylClientDataSet> lie(QObject* connection) {
  auto ds = std::make_unique<TZylClientDataSet>();
  LierDataset(*ds, connection);
  return ds;
}

}  // namespace

TCreationFichesAuto::TCreationFichesAuto(QObject* connection)
    : nouvelles_(lie(connection)), badges_(lie(connection)), scratch_(lie(connection)), ids_(lie(connection)),
      etablissements_(lie(connection)), regimes_(lie(connection)), divisions_(lie(connection)) {}

// Defined here, where TZylClientDataSet is complete: the header only declares it, and a unique_ptr
// cannot delete an incomplete type.
TCreationFichesAuto::~TCreationFichesAuto() = default;

void TCreationFichesAuto::ChargerListes() {
  etablissements_->OpenSQL(RequeteListeReference(QStringLiteral("ETABLISSEMENT")));
  regimes_->OpenSQL(RequeteListeReference(QStringLiteral("REGIME")));
  divisions_->OpenSQL(RequeteListeReference(QStringLiteral("DIVISION")));
}

// Gaps lower down are not proposed: with 100, 101 and 103 in use this gives 104, though 102 is
// free. Executer fills such a gap only when BadgeDebut is set at or below it.
int TCreationFichesAuto::BadgeDebutPropose() {
  return scratch_->GetSQLInteger(QStringLiteral("select max(badge) as badge from individu")) + 1;
}

// Called by Executer inside the transaction of the record that owns the wallet. Errors are left to
// the caller, which logs them.
void TCreationFichesAuto::creerPorteMonnaie(int individu, int sousService, int trimestre, int annee) {
  const int id = ids_->GetSQLInteger(QStringLiteral("select gen_id(PORTE_MONNAIE,1) as N from rdb$database"));
  TZylClientDataSet& ds = *scratch_;
  // scratch_ is reused from one wallet to the next, so it is closed before its SQL text changes.
  ds.Close();
  ds.SetText(QStringLiteral(
      "insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, RESPECT_REGIME, PREPAIEMENT) "
      "values (:ID, :INDIVIDU, 1, :SOUS_SERVICE, :TRIMESTRE, :ANNEE, 1, 1)"));
  ds.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(id);
  ds.Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
  ds.Params().ParamByName(QStringLiteral("SOUS_SERVICE")).SetAsInteger(sousService);
  ds.Params().ParamByName(QStringLiteral("TRIMESTRE")).SetAsInteger(trimestre);
  ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(annee);
  ds.Execute();
}

QStringList TCreationFichesAuto::Executer(const ParametresCreationFiches& p) {
  // A name of blanks is no name: the individual's file refuses it too.
  if (p.Nom.trimmed().isEmpty()) throw TSaisieException(QStringLiteral("EditNom"), QStringLiteral("Le nom doit être renseigné"));
  // Refusing 0 here also guarantees that numeros is not empty when its last element is read below.
  if (p.Nombre <= 0)
    throw TSaisieException(QStringLiteral("SpinNombre"), QStringLiteral("Le nombre de badge doit être renseigné"));

  TZylClientDataSet& nouvelles = *nouvelles_;
  TZylClientDataSet& badges = *badges_;
  // Opened for its columns, not its rows: records are appended to it, and the widths of NOM and
  // PRENOM are read from it.
  nouvelles.OpenSQL(QStringLiteral("select * from INDIVIDU where id=0"));
  // Read once: the badges of this run are not added, so that the numbers
  // stay consecutive from the first candidate.
  badges.OpenSQL(QStringLiteral("select badge from individu where badge is not null order by badge"));
  // Nor another individual's temporary badge, unless the two may be equal.
  const QSet<int> temporaires = TUniciteBadges(*scratch_).TemporairesInterditsAuBadge();
  // Read once for the run, so all its wallets carry the same quarter and year.
  scratch_->OpenSQL(QStringLiteral("select anneecourante, trimestrecourant from PARAMETRES_GENERAUX"));
  const int annee = scratch_->FieldByName(QStringLiteral("ANNEECOURANTE")).AsInteger();
  const int trimestre = scratch_->FieldByName(QStringLiteral("TRIMESTRECOURANT")).AsInteger();
  scratch_->Close();

  // The badges first, so that a name too long for its column is refused
  // before anything is written: the first name ends with the badge number,
  // the longest with the last one.
  // A badge is an integer: numbers past the largest one are refused before
  // anything is written, never wrapped round to negative badges.
  constexpr qint64 BadgeMaximum = std::numeric_limits<int>::max();
  // Shared by the check on the plain range and by the loop, which may pass the limit later because
  // of skipped numbers.
  const auto auDela = [&] {
    return TSaisieException(QStringLiteral("SpinBadge"),
                            QStringLiteral("Les badges à créer iraient au-delà du badge %1").arg(BadgeMaximum));
  };
  // Summed in 64 bits because an int would overflow: 2147483646 with 3 badges ends at 2147483648,
  // one past the limit.
  if (qint64(p.BadgeDebut) + p.Nombre - 1 > BadgeMaximum) throw auDela();
  QList<int> numeros;
  // Each search resumes just after the last number handed out, so none is given twice. From 100,
  // with 100, 101 and 103 in use, three records get 102, 104 and 105.
  for (qint64 n = 1, candidat = p.BadgeDebut; n <= p.Nombre; ++n) {
    qint64 badge = candidat;
    // The limit is tested first, so the casts to int only see values that fit.
    while (badge <= BadgeMaximum &&
           (badges.Locate(QStringLiteral("BADGE"), int(badge)) || temporaires.contains(int(badge))))
      ++badge;
    if (badge > BadgeMaximum) throw auDela();
    candidat = badge + 1;
    numeros << int(badge);
  }
  const int largeurNom = nouvelles.FieldByName(QStringLiteral("NOM")).Size();
  if (p.Nom.size() > largeurNom)
    throw TSaisieException(QStringLiteral("EditNom"),
                           QStringLiteral("Le nom ne doit pas dépasser %1 caractères").arg(largeurNom));
  // With 104 as the last badge the suffix takes 4 characters, so a PRENOM of 100 leaves 96 for the
  // typed first name.
  const QString suffixe = QLatin1Char(' ') + QString::number(numeros.last());
  const int largeurPrenom = nouvelles.FieldByName(QStringLiteral("PRENOM")).Size() - int(suffixe.size());
  if (p.Prenom.size() > largeurPrenom)
    throw TSaisieException(
        QStringLiteral("EditPrenom"),
        QStringLiteral("Le prénom ne doit pas dépasser %1 caractères : le numéro du badge %2 y est ajouté")
            .arg(largeurPrenom)
            .arg(numeros.last()));

  QStringList journal;
  ProgressionEnCours progression(QStringLiteral("Création des fiches en cours ..."), p.Nombre);
  for (int n = 1; n <= p.Nombre; ++n) {
    const int badge = numeros.at(n - 1);
    // An empty first name keeps the separating space: PRENOM becomes " 102" and the log line shows
    // two spaces.
    const QString prenom = p.Prenom + QLatin1Char(' ') + QString::number(badge);

    nouvelles.InWriteTransaction([&] {
      const int id = ids_->GetSQLInteger(QStringLiteral("select gen_id(individu,1) as N from rdb$database"));
      nouvelles.Append();
      nouvelles.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
      nouvelles.FieldByName(QStringLiteral("BADGE")).SetAsInteger(badge);
      nouvelles.FieldByName(QStringLiteral("NOM")).SetAsString(p.Nom);
      nouvelles.FieldByName(QStringLiteral("PRENOM")).SetAsString(prenom);
      nouvelles.FieldByName(QStringLiteral("STATUT")).SetAsInteger(1);
      // A column skipped here stays null instead of holding 0.
      if (p.Regime > 0) nouvelles.FieldByName(QStringLiteral("REGIME")).SetAsInteger(p.Regime);
      if (p.Etablissement > 0) nouvelles.FieldByName(QStringLiteral("ETABLISSEMENT")).SetAsInteger(p.Etablissement);
      if (p.Division > 0) nouvelles.FieldByName(QStringLiteral("DIVISION")).SetAsInteger(p.Division);
      nouvelles.FieldByName(QStringLiteral("DATE_CREATE")).SetAsDateTime(DateTime::now());
      nouvelles.Post();
      try {
        nouvelles.ApplyUpdates(-1);
      } catch (...) {
        // Drops the refused row from the pending changes before the error goes on, since
        // nouvelles_ is a member and outlives this call.
        nouvelles.CancelUpdates();
        throw;
      }
      journal << QStringLiteral("Création badge ") + QString::number(badge) + QStringLiteral(" : ") + p.Nom +
                     QLatin1Char(' ') + prenom;
      const struct {
        int sousService;
        const char* nom;
      } porteMonnaies[] = {{1, "forfait"}, {2, "ticket"}};
      for (const auto& pm : porteMonnaies) {
        // Caught per wallet and inside the transaction: a failed flat-rate wallet undoes neither
        // the record nor the attempt at the ticket one.
        try {
          creerPorteMonnaie(id, pm.sousService, trimestre, annee);
        } catch (const std::exception&) {
          journal << QStringLiteral("ERREUR : Impossible de créer le Porte monnaies ") + QLatin1String(pm.nom) +
                         QStringLiteral(" pour badge ") + QString::number(badge);
        }
      }
    });
    progression.Position(n);
  }
  return journal;
}
