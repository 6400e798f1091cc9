/*
 * Covers a negative wallet balance with money from another wallet of the same individual, one
 * transaction per individual. Executer fixes the two wallets and the current quarter, then passes
 * each row of the selection to TraiterIndividu, which computes both balances, derives the amount
 * and makes one movement with two lines. The outcomes gather in lignes_ and nombre_, which
 * sauverLog and AfficherResultat read afterwards. After a simulation AfficherResultat can call
 * Executer again for the real run, so a run's state is reset at its start and not at its end.
 */
#include "finance/virement_auto.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/common/text_files.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/selection/selection_individus.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <algorithm>

namespace {


// FINANCES.REFERENCE is 34 characters wide.
constexpr int LargeurReference = 34;

QString nomPrenom(const DataSet& individu) {
  return individu.FieldByName(S("PRENOM")).AsString() + QLatin1Char(' ') +
         individu.FieldByName(S("NOM")).AsString();
}

}  // namespace

QString TCompte::GetLibelle() const {
  Tcdm* central = cdm();
  if (!central) throw Error(QStringLiteral("le module central n'est pas créé"));
  return central->GetLibellePorteMonnaie(1, GetSousService(), Trimestre, Annee);
}

// Unlike GetLibelle, this does not throw without the central module: the lookup gets a null
// dataset, as it does when CompteCDS is not open.
int TCompte::GetCompte(TCDMMonnaie& monnaie, int individu) const {
  TCDM2* central = CDM2();
  DataSet* comptes = central && central->CompteCDS.Active() ? &central->CompteCDS : nullptr;
  return monnaie.GetCompte(individu, 1, comptes, 0, Annee, Trimestre, GetSousService());
}

TVirementAuto::TVirementAuto(TCalculSoldes* calcul)
    : calcul_(calcul),
      individus_(std::make_unique<TZylClientDataSet>()),
      finances_(std::make_unique<TZylClientDataSet>()),
      ventilation_(std::make_unique<TZylClientDataSet>()),
      origine_(std::make_unique<TCompte>()),
      destination_(std::make_unique<TCompte>()) {
  // calcul_ is set from here on in either case. A caller's engine is only borrowed and must
  // outlive this object; the run's own is held by calculPropre_ and freed with it.
  if (!calcul_) {
    calculPropre_ = std::make_unique<TCalculSoldes>();
    calcul_ = calculPropre_.get();
  }
  // Needed before ChoixParDefaut and Executer, which dereference CDMMonnaie() without a check.
  calcul_->CreerModules();
  for (TZylClientDataSet* ds : {individus_.get(), finances_.get(), ventilation_.get()}) BindToGlobalConnection(*ds);
  // Stamps the user at Append, so TraiterIndividu does not set it. If the column is absent,
  // FindField gives null and the row goes without a login.
  finances_->AfterInsert = [](DataSet& ds) {
    if (Field* login = ds.FindField(S("USER_LOGIN"))) login->SetAsString(TCDM2::GetLoginUtilisateur());
  };
}

TVirementAuto::~TVirementAuto() = default;

void TVirementAuto::ChoixParDefaut() {
  TCDMMonnaie& monnaie = *calcul_->CDMMonnaie();
  // The whole structure is replaced: the reason is emptied and Simulation is true again, so a
  // caller sets its own choices after this call.
  Choix = TChoixVirement{};
  Choix.AnFrom = Choix.AnTo = monnaie.GetAnneeCourante();
  Choix.TrimFrom = Choix.TrimTo = monnaie.GetTrimestreCourant();
}

QStringList TVirementAuto::TexteExplicatif() {
  return {QStringLiteral("Virement d'un compte d'un individu vers un autre compte du même individu."),
          QStringLiteral("Exemple : forfait vers ticket."),
          QStringLiteral("Le montant du virement est égal au solde négatif du compte de destination à concurrence du solde "),
          QStringLiteral("positif du compte d'origine."),
          QStringLiteral("Exemple 1 : Solde ticket = -20€ et Solde forfait =  +25€  -> virement de 20€ de F vers T"),
          QStringLiteral("Exemple 2 : Solde ticket = -20€ et Solde forfait =  +15€  -> virement de 15€ de F vers T")};
}

QString TVirementAuto::NomLog(const QString& horodatage) {
  return QStringLiteral("VirementsAuto.") + horodatage + QStringLiteral(".log");
}

// Called at the start of each run, so that the previous run's rows are dropped. Those of a
// simulation are never applied, and a real run after it would otherwise write them along with its
// own.
void TVirementAuto::ouvrirJeux() {
  // Only the run's new rows are ever in them.
  finances_->OpenSQL(S("select * from FINANCES where id = 0"));
  ventilation_->OpenSQL(S("select * from VENTILATION where id = 0"));
}

bool TVirementAuto::Executer(const QString& condition, bool toutSelectionne) {
  if (toutSelectionne &&
      !Confirmer(QStringLiteral("Vous n'avez fait aucune sélection. Tous les individus seront traités. Voulez vous continuer ?")))
    return false;
  condition_ = condition;
  // Kept apart from Choix, which can change between the run and a later look at its result.
  simulationDuRun_ = Choix.Simulation;
  lignes_.clear();
  nombre_ = 0;
  cheminLog_.clear();
  ouvrirJeux();
  TCDMMonnaie& monnaie = *calcul_->CDMMonnaie();
  monnaie.LireParamGeneraux();
  anneeCourante_ = monnaie.AnneeCourante();
  trimestreCourant_ = monnaie.TrimestreCourant();
  origine_ = std::make_unique<TCompte>();
  origine_->Forfait = Choix.ForfaitFrom;
  origine_->Annee = Choix.AnFrom;
  origine_->Trimestre = Choix.TrimFrom;
  destination_ = std::make_unique<TCompte>();
  destination_->Forfait = Choix.ForfaitTo;
  destination_->Annee = Choix.AnTo;
  destination_->Trimestre = Choix.TrimTo;

  // The frame's condition names INDIVIDU and its joined tables by their names.
  individus_->OpenSQL(S("select INDIVIDU.ID, INDIVIDU.NOM, INDIVIDU.PRENOM, INDIVIDU.BADGE from INDIVIDU ") +
                      SelectionIndividus::GetSQLJoins() +
                      (condition.trimmed().isEmpty() ? QString() : S(" where ") + condition) +
                      S(" order by INDIVIDU.NOM, INDIVIDU.PRENOM, INDIVIDU.ID"));
  bool annule = false;
  {
    ProgressionEnCours progression(QStringLiteral("Virement automatique en cours ..."), individus_->RecordCount(), true);
    int position = 0;
    for (individus_->First(); !individus_->Eof(); individus_->Next()) {
      try {
        TraiterIndividu(*individus_);
      } catch (const std::exception& e) {
        // The exception has already unwound TraiterIndividu and its guard, so the message and the
        // question below hold no transaction open. A text of "a", CR LF and "b" becomes "a b":
        // split at the line feed, trimmed of the carriage return, joined with a space.
        const QString texte = MessageException(e);
        // One line per individual in the result and its log, whatever the server's text spans.
        QStringList morceaux = texte.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString& m : morceaux) m = m.trimmed();
        lignes_ << QStringLiteral("ERREUR ") + nomPrenom(*individus_) + QStringLiteral(" : ") +
                       morceaux.join(QLatin1Char(' '));
        AfficheMessage(texte);
        if (!ConfirmerOuiNon(QStringLiteral("Continuer"), true)) {
          annule = true;
          break;
        }
      }
      // Moves on for a failed individual too. The cancel is looked at only after this, so the
      // current individual is always finished first.
      progression.Position(++position);
      if (progression.Annulee()) {
        annule = true;
        break;
      }
    }
  }
  individus_->Close();
  if (annule) {
    // What was written stays: its log is kept all the same.
    if (!simulationDuRun_ && !lignes_.isEmpty()) sauverLog();
    // Set before the throw, so that AfficherResultat can still show the lines gathered so far.
    resultatDisponible_ = true;
    throw Error(QStringLiteral("traitement annulé"));
  }
  AfficherResultat(true);
  return true;
}

// The current quarter is computed live; another quarter is read from its closed balance. The two
// calls for one individual share calcule: when both wallets are of the current quarter, the first
// call computes and the second only reads. It must start false for each individual, or the
// previous one's balances would be used.
Money TVirementAuto::solde(TCompte& compte, int individu, bool& calcule) {
  if (compte.Annee == anneeCourante_ && compte.Trimestre == trimestreCourant_) {
    if (!calcule) {
      calcul_->CalculSoldeIndividu(individu);
      calcule = true;
    }
    return compte.Forfait ? calcul_->GetPorteMonnaieForfait()->GetSolde() : calcul_->GetPorteMonnaieTicket()->GetSolde();
  }
  return calcul_->CDMMonnaie()->getSoldeRestoCloturer(individu, 1, compte.Annee, compte.Trimestre,
                                                       compte.GetSousService());
}

// Both lines carry the same positive amount; PRELEVEMENT alone tells the debit (1) from the credit
// (0). compte.PorteMonnaie must be filled in before the call.
void TVirementAuto::ajouterLigne(TZylClientDataSet& lignes, int finance, const TCompte& compte, int individu,
                                 Money montant, bool prelevement) {
  TServeurRDM* serveur = ServeurRDM();
  lignes.Append();
  lignes.FieldByName(S("ID")).SetValue(serveur->GetNewId(S("ventilation")));
  lignes.FieldByName(S("ENCAISSEMENT")).SetAsInteger(finance);
  lignes.FieldByName(S("PORTE_MONNAIE")).SetAsInteger(compte.PorteMonnaie);
  lignes.FieldByName(S("MONTANT")).SetAsMoney(montant);
  lignes.FieldByName(S("PRELEVEMENT")).SetAsInteger(prelevement ? 1 : 0);
  lignes.FieldByName(S("VENTIL_ON")).SetAsInteger(0);
  lignes.FieldByName(S("SERVICE_VENTILE")).SetAsString(compte.GetLibelle());
  const int numero = compte.GetCompte(*calcul_->CDMMonnaie(), individu);
  // The absence of an account is stored as NULL, not as the number 0.
  if (numero == 0) lignes.FieldByName(S("COMPTE")).Clear();
  else lignes.FieldByName(S("COMPTE")).SetAsInteger(numero);
  lignes.Post();
}

void TVirementAuto::TraiterIndividu(const DataSet& individu) {
  SqlConnection* connexion = GlobalSQLConnection();
  TServeurRDM* serveur = ServeurRDM();
  if (!connexion || !serveur) throw Error(QStringLiteral("la base n'est pas connectée"));
  const int id = individu.FieldByName(S("ID")).AsInteger();
  const DateTime date = DateTime::today();

  // The balances may make wallet rows: they are kept only with a transfer.
  WriteGuard guard(*connexion);
  bool calcule = false;
  origine_->Solde = solde(*origine_, id, calcule);
  destination_->Solde = solde(*destination_, id, calcule);
  // Both comparisons are strict, so a zero on either side means no transfer. The same wallet on
  // both sides has one balance, which cannot be below and above zero at once. Returning here skips
  // the commit.
  if (!(destination_->Solde < Money() && origine_->Solde > Money())) return;
  // With -20 and +25, min(20, 25) moves 20 and brings the destination to zero; with -20 and +15,
  // min(20, 15) moves 15 and leaves it at -5.
  const Money montant = std::min(-destination_->Solde, origine_->Solde);

  TCDMMonnaie& monnaie = *calcul_->CDMMonnaie();
  origine_->PorteMonnaie =
      monnaie.GetIDPorteMonnaie(id, 1, origine_->Annee, origine_->Trimestre, origine_->GetSousService());
  destination_->PorteMonnaie = monnaie.GetIDPorteMonnaie(id, 1, destination_->Annee, destination_->Trimestre,
                                                         destination_->GetSousService());

  const QString nom = nomPrenom(individu);
  // Drawn before any row is appended, because both lines refer to the movement through
  // ENCAISSEMENT.
  const int finance = serveur->GetNewId(S("finances")).toInt();
  try {
    finances_->Append();
    finances_->FieldByName(S("ID")).SetAsInteger(finance);
    finances_->FieldByName(S("INDIVIDU")).SetAsInteger(id);
    finances_->FieldByName(S("NOM_PRENOM")).SetAsString(nom.left(60));
    finances_->FieldByName(S("DATE_ENCAISSEMENT")).SetAsDateTime(date);
    finances_->FieldByName(S("RECU")).SetAsInteger(0);
    finances_->FieldByName(S("TYPE_ENREG")).SetAsInteger(4);
    finances_->FieldByName(S("MONTANT")).SetAsMoney(montant);
    if (!Choix.Motif.isEmpty())
      finances_->FieldByName(S("REFERENCE")).SetAsString(Choix.Motif.left(LargeurReference));
    finances_->FieldByName(S("BADGE")).SetValue(individu.FieldByName(S("BADGE")).Value());
    finances_->Post();
    ajouterLigne(*ventilation_, finance, *origine_, id, montant, true);
    ajouterLigne(*ventilation_, finance, *destination_, id, montant, false);

    if (!Choix.Simulation) {
      QString refus;
      // Only the first refusal is kept for the error text. The lambda refers to the local refus,
      // so both handlers are cleared on the normal way out and in the catch, before anything can
      // call them again.
      auto noter = [&refus](ClientDataSet&, const UpdateError& e) {
        if (refus.isEmpty()) refus = e.message;
        return ReconcileAction::Skip;
      };
      finances_->OnReconcileError = noter;
      ventilation_->OnReconcileError = noter;
      // The movement goes first; if it is refused, the || leaves its lines unapplied.
      if (finances_->ApplyUpdates(0) > 0 || ventilation_->ApplyUpdates(0) > 0)
        throw Error(refus.isEmpty() ? QStringLiteral("le virement n'a pas été enregistré") : refus);
      guard.commit();
    }
  } catch (...) {
    // Nothing of this individual stays pending: the next apply writes only the next one's rows.
    finances_->OnReconcileError = nullptr;
    ventilation_->OnReconcileError = nullptr;
    if (finances_->IsEditing()) finances_->Cancel();
    if (ventilation_->IsEditing()) ventilation_->Cancel();
    // A simulation applies nothing, so the rows of earlier individuals are still pending there and
    // would be dropped as well.
    if (!Choix.Simulation) {
      finances_->CancelUpdates();
      ventilation_->CancelUpdates();
    }
    throw;
  }
  finances_->OnReconcileError = nullptr;
  ventilation_->OnReconcileError = nullptr;
  // Reached only when the transfer was written or simulated, so nombre_ can be lower than the
  // number of lines, which include the errors.
  ++nombre_;
  lignes_ << nom + QStringLiteral(" / montant : ") + MontantToStr(montant) + QStringLiteral(" € / DE :  ") +
                 origine_->GetLibelle() + QStringLiteral(" / VERS : ") + destination_->GetLibelle();
}

void TVirementAuto::sauverLog() {
  const QString dossier = CheminProgramme(QStringLiteral("virementsAuto"));
  if (!QDir().mkpath(dossier)) throw Error(QStringLiteral("Impossible de créer le dossier ") + dossier);
  // The stamp stops at the minute: 15 January 2025 at 10:30 gives
  // VirementsAuto.2025.01.15_10H30.log, and the next free name ends in _2.log.
  QString chemin = ConcatChemin(dossier, NomLog(HorodatageFichier(DateTime::now())));
  // Two runs in the same minute: the second one's log goes beside the first.
  for (int n = 2; QFile::exists(chemin); ++n)
    chemin = ConcatChemin(dossier, NomLog(HorodatageFichier(DateTime::now()) + QStringLiteral("_%1").arg(n)));
  // Names and amounts of individuals: the owner's alone.
  EcrireLignesFichier(chemin, lignes_, EncodageFichier::Windows1252, AccesFichier::ProprietaireSeul);
  cheminLog_ = chemin;
}

void TVirementAuto::AfficherResultat(bool finDeTraitement) {
  auto afficher = [this](const QString& legende, const QString& message) {
    if (AfficherLignes) AfficherLignes(lignes_, legende, message);
    else AfficheMessage(message);
  };
  resultatDisponible_ = true;
  if (simulationDuRun_) {
    if (lignes_.isEmpty()) {
      AfficheMessage(QStringLiteral("SIMULATION : Aucun individu n'a fait l'objet d'un virement "));
      return;
    }
    afficher(QStringLiteral("Résultat de la SIMULATION"),
             QStringLiteral("SIMULATION : ") + QString::number(nombre_) + QStringLiteral(" virements seront générés "));
    if (nombre_ > 0 && Confirmer(QStringLiteral("Voulez vous effectuer les virements suite à la SIMULATION ?"))) {
      // Cleared before the call, since Executer copies it; the second run then ends in the other
      // branch, which stops the recursion. Passing false keeps the question about an empty
      // selection from being asked twice.
      Choix.Simulation = false;
      if (SimulationChangee) SimulationChangee(false);
      Executer(condition_, false);
    }
    return;
  }
  if (lignes_.isEmpty()) {
    AfficheMessage(QStringLiteral("Aucun individu n'a fait l'objet d'un virement "));
    return;
  }
  QString chemin;
  // Only the end of a run writes a log. A later look at the result adds no file, and its message
  // carries an empty path.
  if (finDeTraitement) {
    sauverLog();
    chemin = cheminLog_;
  }
  afficher(QStringLiteral("Résultat"), QString::number(nombre_) + QStringLiteral(" virements ont été générés ") +
                                           QStringLiteral("\r\r") + QStringLiteral("(Log sauvé dans ") + chemin +
                                           QStringLiteral(")"));
}
