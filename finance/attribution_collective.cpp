/*
 * Gives one product or one scholarship to many individuals and keeps a text account of the run.
 * Each Executer makes its checks and asks its questions, then describes the run in a TExecution,
 * whose functions open the individuals, fill a row and word its result line. The shared executer()
 * calls them in that order and passes the rows to ecrire(), which gathers them in memory in
 * `lignes_` before applying them in one transaction. The result text, the state text and the
 * visibility flag live in the base class and outlast the run, so that the result can be shown
 * again.
 */
#include "finance/attribution_collective.h"
#include "aids/bourse_dm.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/selection/selection_individus.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include <QtCore/QSet>

namespace {

const QChar Guillemet = QLatin1Char('"');
const QString Tirets = QString(63, QLatin1Char('-'));

// Columns are read by position, so `sql` must select the ID, the name and the amount in that
// order.
QList<TElementCatalogue> catalogue(const QString& sql) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(sql);
  QList<TElementCatalogue> liste;
  for (ds.First(); !ds.Eof(); ds.Next())
    liste << TElementCatalogue{ds.Fields(0).AsInteger(), ds.Fields(1).AsString(), ds.Fields(2).AsMoney()};
  return liste;
}

QString texteDate(DateTime date) { return DateToStrVide(date); }

// A negative amount would give the families a credit where a product is
// charged, and take back what a scholarship pays: refused, as the
// individual's product lines refuse it.
bool montantPositif(Money montant) {
  // Zero passes: a scholarship may be given without an amount, and the product refuses zero by
  // itself beforehand.
  if (montant >= Money()) return true;
  AfficheMessage(QStringLiteral("Le montant doit être positif !"));
  return false;
}

}  // namespace

// ------------------------------------------------------------------ shared

TAttributionCollective::TAttributionCollective()
    : lignes_(std::make_unique<TZylClientDataSet>()), individus_(std::make_unique<TZylClientDataSet>()) {
  BindToGlobalConnection(*lignes_);
  BindToGlobalConnection(*individus_);
}

TAttributionCollective::~TAttributionCollective() = default;

void TAttributionCollective::setEtat(const QString& etat) {
  // Stored before the callback, so that a listener reading Etat() sees the new text.
  etat_ = etat;
  if (EtatChange) EtatChange(etat);
}

void TAttributionCollective::afficher(const QString& legende) {
  // Without a result window attached, only the caption is shown, as a plain message.
  if (AfficherLignes) AfficherLignes(resultat_, legende, QString());
  else AfficheMessage(legende);
}

bool TAttributionCollective::ecrire(DataSet& individus, const QString& tableVide,
                                    const std::function<void(const DataSet&)>& ajouter,
                                    const QString& messageErreur) {
  // Opened with a query that returns no row, the dataset has the table's fields and will hold only
  // this run's rows; executer() relies on that when it announces RecordCount().
  lignes_->OpenSQL(tableVide);
  {
    // The progress takes the current state text as its title, so the state must be set before this
    // call. The block ends the progress object's life before the saving step starts.
    ProgressionEnCours progression(etat_, individus.RecordCount(), false);
    // A join may give an individual twice: he gets one row.
    QSet<int> vus;
    int position = 0;
    for (individus.First(); !individus.Eof(); individus.Next()) {
      const int id = individus.FieldByName(S("ID")).AsInteger();
      // Rows with IDs 7, 7 and 9 give two new rows, and the first 7 is the one used. The progress
      // still goes to 3, because its total is the number of rows read and not of individuals.
      if (!vus.contains(id)) {
        vus.insert(id);
        ajouter(individus);
      }
      progression.Position(++position);
    }
  }
  setEtat(QStringLiteral("Enregistrement en cours ..."));
  SqlConnection* connexion = GlobalSQLConnection();
  // Thrown outside the try below, so it reaches executer() and its caller instead of becoming
  // `messageErreur` and a false return.
  if (!connexion) throw Error(QStringLiteral("la base n'est pas connectée"));
  try {
    WriteGuard guard(*connexion);
    // Refused rows are skipped without a question to the user; the count that ApplyUpdates returns
    // decides the outcome.
    lignes_->OnReconcileError = [](ClientDataSet&, const UpdateError&) { return ReconcileAction::Skip; };
    const int refus = lignes_->ApplyUpdates(0);
    lignes_->OnReconcileError = nullptr;
    // Turns a refusal into an exception, so that it leaves the block before commit() and ends in
    // the same handler as a database failure.
    if (refus > 0) throw Error(messageErreur);
    guard.commit();
  } catch (const std::exception&) {
    // Needed again here for the case where ApplyUpdates itself throws and the reset above is not
    // reached.
    lignes_->OnReconcileError = nullptr;
    AfficheMessage(messageErreur);
    return false;
  }
  return true;
}

bool TAttributionCollective::executer(const TExecution& execution) {
  // A new run drops the earlier account here. A check or a "non" that stops Executer comes before
  // this point, so the earlier result and its visibility then stay as they were.
  resultatVisible_ = false;
  resultat_.clear();
  setEtat(QStringLiteral("Traitement en cours ...."));
  bool ecrit = false;
  try {
    resultat_ << execution.Entete;
    // Called after the header is in place, because this function also adds the lines naming the
    // individuals. The result therefore reads header, selection, then one line per individual.
    DataSet& individus = execution.Individus();
    TServeurRDM* serveur = ServeurRDM();
    ecrit = ecrire(
        individus, execution.TableVide,
        [&](const DataSet& individu) {
          TZylClientDataSet& l = *lignes_;
          l.Append();
          // The ID comes from the generator of `Table`, which must be the table that `TableVide`
          // opens.
          l.FieldByName(S("ID")).SetValue(serveur->GetNewId(execution.Table));
          execution.Remplir(l, individu);
          l.Post();
          resultat_ << execution.LigneResultat(individu);
        },
        execution.MessageErreur);
    if (ecrit) {
      resultatVisible_ = true;
      afficher(execution.Attribue + QString::number(lignes_->RecordCount()) + QStringLiteral(" individus"));
    }
  } catch (...) {
    // The state is cleared on this path too, since the form gives back the normal cursor only when
    // it receives an empty text.
    setEtat(QString());
    throw;
  }
  setEtat(QString());
  return ecrit;
}

// ------------------------------------------------------------------ product

QList<TElementCatalogue> TProduitCollectif::Produits() {
  return catalogue(S("select id,designation,montant from FRAIS order by designation"));
}

bool TProduitCollectif::Executer(SelectionIndividus* selection) {
  if (Produit == 0) {
    AfficheMessage(QStringLiteral("Vous devez choisir un produit"));
    return false;
  }
  if (Montant.isZero()) {
    AfficheMessage(QStringLiteral("Vous devez renseigner un montant"));
    return false;
  }
  if (!montantPositif(Montant)) return false;
  // Equal bounds are refused as well, which also stops a range left at its initial 0 and 0. From
  // 120 to 121 passes and takes both badges, since the query's between includes its bounds.
  if (ParBadges && BadgeDebut >= BadgeFin) {
    AfficheMessage(QStringLiteral("Renseigner un badge de début et un badge de fin"));
    return false;
  }
  // A missing selection is an error of the calling code and not of the user, hence an exception in
  // place of a message. Past this line, `selection` may be used whenever ParBadges is false.
  if (!ParBadges && !selection) throw Error(QStringLiteral("aucune sélection d'individus"));
  const QString produit = Guillemet + Designation + Guillemet;
  const QString debut = QString::number(BadgeDebut), fin = QString::number(BadgeFin);
  if (ParBadges) {
    if (!Confirmer(QStringLiteral("Confirmez l'attribution du produit ") + produit +
                   QStringLiteral(", pour les individus du badge ") + debut + QStringLiteral(" au badge ") + fin))
      return false;
  } else {
    // With nothing selected the user answers two questions: this warning that everyone is
    // concerned, then the usual confirmation.
    if (selection->IsAllSelected() &&
        !Confirmer(QStringLiteral("Vous n'avez rien sélectionné, le produit sera affecté à tous les individus. \r\r Confirmer ?")))
      return false;
    if (!Confirmer(QStringLiteral("Confirmez l'attribution du produit ") + produit +
                   QStringLiteral(", pour la sélection : ") + QStringLiteral("\r") +
                   selection->GetSelectionLabel(QString())))
      return false;
  }

  TExecution e;
  e.Entete << QStringLiteral("ATTRIBUTION DU PRODUIT ") + produit << QStringLiteral("  Date : ") + texteDate(Date)
           << QStringLiteral("  Montant : ") + MontantToStr(Montant) + QStringLiteral(" euros ") << Tirets;
  // These functions capture locals such as `debut` and `fin` by reference, which holds because
  // executer() runs them before this method returns. Do not keep the TExecution for later.
  e.Individus = [&]() -> DataSet& {
    if (!ParBadges) {
      resultat_ << QStringLiteral("Aux individus sélectionnés  : ") + selection->GetSelectionLabel(QString());
      return selection->OuvrirSelection();
    }
    resultat_ << QStringLiteral("Aux individus du badge ") + debut + QStringLiteral(" au badge ") + fin;
    individus_->Close();
    individus_->SetText(S("select id, nom, prenom, badge from individu where badge between :DEBUT and :FIN "
                              "order by badge "));
    individus_->Params().ParamByName(S("DEBUT")).SetValue(BadgeDebut);
    individus_->Params().ParamByName(S("FIN")).SetValue(BadgeFin);
    individus_->Open();
    return *individus_;
  };
  e.TableVide = S("select * from FRAIS_LIEN where 1 = 2");
  e.Table = S("FRAIS_LIEN");
  e.Remplir = [&](TZylClientDataSet& l, const DataSet& individu) {
    l.FieldByName(S("FRAIS")).SetAsInteger(Produit);
    l.FieldByName(S("REGROUPEMENT")).SetAsInteger(5);
    // With owner kind 5, VALEUR holds the ID of the individual who receives the product.
    l.FieldByName(S("VALEUR")).SetAsInteger(individu.FieldByName(S("ID")).AsInteger());
    l.FieldByName(S("MONTANT")).SetAsMoney(Montant);
    l.FieldByName(S("MONTANT_REEL")).SetAsMoney(Montant);
    l.FieldByName(S("DATE_FRAIS")).SetAsDateTime(Date);
  };
  e.LigneResultat = [](const DataSet& individu) {
    return QStringLiteral(" - ") + individu.FieldByName(S("NOM")).AsString() + QLatin1Char(' ') +
           individu.FieldByName(S("PRENOM")).AsString() + QStringLiteral(" - badge : ") +
           individu.FieldByName(S("BADGE")).AsString();
  };
  e.MessageErreur = QStringLiteral("une erreur est survenue dans l'enregistrement des produits");
  e.Attribue = QStringLiteral("Produit attribué à ");
  return executer(e);
}

void TProduitCollectif::AfficherResultat() {
  // Empty as long as no run has passed its checks and questions.
  if (resultat_.isEmpty()) AfficheMessage(QStringLiteral("Aucun produit attribué"));
  else afficher(QStringLiteral("Produit attribué"));
}

// ------------------------------------------------------------------ scholarship

QList<TElementCatalogue> TBoursesCollectives::Bourses() {
  return catalogue(
      S("select id, designation , montant from BOURSES_DEF where AUTRE_BOURSE = 1 order by designation "));
}

QString TBoursesCollectives::JointureBoursiers() {
  // A left join keeps individuals without a BOURSE_INDIV row, who may still qualify through the
  // exists of ConditionBoursiers(). Where it repeats an individual, ecrire() keeps one row.
  return S("left join BOURSE_INDIV on BOURSE_INDIV.individu = individu.id ");
}

QString TBoursesCollectives::ConditionBoursiers() {
  TBourseDM* bourses = BourseDM();
  if (!bourses) throw Error(QStringLiteral("le module des bourses n'est pas créé"));
  // The outer parentheses hold the two alternatives together; without them, the "or" would escape
  // any condition joined to this text with "and". An individual counts as a holder through the
  // module's own condition, or through an active BOURSES row with an amount above zero.
  return S(" (") + bourses->GetConditionBoursier() +
         S("  or exists(select B.id from BOURSES B where B.INDIVIDU = individu.id and B.actif=1 and B.montant>0) )");
}

bool TBoursesCollectives::Executer(SelectionIndividus& selection) {
  bool trouvee = false;
  // The definition is looked up again in the database, so one deleted since the list was filled is
  // refused like no choice at all.
  if (Bourse != 0) {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.SetText(S("select count(*) from BOURSES_DEF where ID = :ID"));
    ds.Params().ParamByName(S("ID")).SetAsInteger(Bourse);
    ds.Open();
    trouvee = ds.Fields(0).AsInteger() > 0;
  }
  if (!trouvee) {
    AfficheMessage(QStringLiteral("Vous devez choisir une bourse"));
    return false;
  }
  if (!montantPositif(Montant)) return false;
  const QString label = selection.GetSelectionLabel(QString());
  if (selection.IsAllSelected() &&
      !Confirmer(QStringLiteral("Vous n'avez rien sélectionné, la bourse sera affecté à tous les individus. \r\r Confirmer ?")))
    return false;
  const QString bourse = Guillemet + Designation + Guillemet;
  // A zero amount is allowed and shows as blank in both the question and the result.
  const QString montant = Montant.isZero() ? QString() : MontantToStr(Montant) + QStringLiteral(" euros ");
  if (!Confirmer(QStringLiteral("Confirmez l'attribution de la bourse ") + bourse + QStringLiteral(" de ") + montant +
                 QStringLiteral(", pour la sélection : ") + QStringLiteral("\r") + label +
                 (BoursiersSeulement ? QStringLiteral("\r pour : que les individus boursiers") : QString())))
    return false;

  TExecution e;
  e.Entete << QStringLiteral("ATTRIBUTION DE la bourse ") + bourse << QStringLiteral("  Date : ") + texteDate(Date)
           << QStringLiteral("  Montant : ") + montant << Tirets;
  e.Individus = [&]() -> DataSet& {
    resultat_ << QStringLiteral("Aux individus sélectionnés  : ") + label;
    if (!BoursiersSeulement) return selection.OuvrirSelection();
    resultat_ << QStringLiteral(" pour : que les individus boursiers");
    return selection.OuvrirSelectionFiltre(JointureBoursiers(), ConditionBoursiers());
  };
  // Opens without rows as long as no scholarship line has the ID 0.
  e.TableVide = S("select * from BOURSES where id=0");
  e.Table = S("BOURSES");
  e.Remplir = [&](TZylClientDataSet& l, const DataSet& individu) {
    l.FieldByName(S("BOURSE")).SetAsInteger(Bourse);
    l.FieldByName(S("INDIVIDU")).SetAsInteger(individu.FieldByName(S("ID")).AsInteger());
    l.FieldByName(S("MONTANT")).SetAsMoney(Montant);
    l.FieldByName(S("PAYE")).SetAsInteger(Verser ? 1 : 0);
    l.FieldByName(S("ACTIF")).SetAsInteger(1);
    // The same mark that Bourses() filters the definitions on.
    l.FieldByName(S("AUTRE_BOURSE")).SetAsInteger(1);
    l.FieldByName(S("TRAITER")).SetAsInteger(0);
  };
  e.LigneResultat = [](const DataSet& individu) {
    return QStringLiteral("  - ") + individu.FieldByName(S("NOM")).AsString() + QLatin1Char(' ') +
           individu.FieldByName(S("PRENOM")).AsString();
  };
  e.MessageErreur = QStringLiteral("une erreur est survenue dans l'enregistrement des aides");
  e.Attribue = QStringLiteral("Bourse attribuée à ");
  return executer(e);
}

void TBoursesCollectives::AfficherResultat() {
  if (resultat_.isEmpty()) AfficheMessage(QStringLiteral("Aucune Bourse attribuée"));
  else afficher(QStringLiteral("Bourse attribuée"));
}
