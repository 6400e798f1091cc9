/*
 * Repairs stored money data: restaurant aids on the wallets, amounts of remittance orders, OGIL
 * tranches and the family-quotient pricing of passages. The repairs share a pattern: a
 * TZylClientDataSet or a data module gives the rows to correct, the ids are looped over, and the
 * result goes to a message box, a callback window or a saved text file. The caller's dataset is
 * reused for one query after another, so rows are copied into lists before the updates begin. The
 * pricing steps sit in std::function members with defaults set by the constructors, which a caller
 * can replace before running Executer.
 */
#include "admin/outils_reparations.h"
#include "finance/mouvements.h"
#include "foundation/common/montant_saisi.h"
#include "admin/outils_sql.h"
#include "aids/bourse_dm.h"
#include "aids/data_module_ogil.h"
#include "aids/quotient/ogil_indiv.h"
#include "aids/quotient_familial_ro.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/logger.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTextStream>
#include <memory>

using namespace OutilsSql;

namespace {

// Year first and fixed width, so file names built with it sort by time. Two runs within the same
// second get the same stamp and therefore the same file name.
QString horodatage(DateTime maintenant) { return maintenant.toString(S("yyyyMMddhhmmss")); }

bool ecrireLignes(const QString& chemin, const QStringList& lignes) {
  // The orders' lines name families and amounts: the owner's alone.
  QFile f(chemin);
  if (!OuvrirFichierPrive(f, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
  // The stream is declared after the file, so it is destroyed first and flushes its buffer while
  // the file is still open. Keep this order of declaration.
  QTextStream out(&f);
  for (const QString& l : lignes) out << l << '\n';
  return true;
}

// The folder is created when absent, since opening a file for writing does not create its parent
// directories.
QString dossierInstallation() {
  const QString dossier = WorkstationPaths::DefaultInstallFolder();
  QDir().mkpath(dossier);
  return dossier;
}

// The quarter is read from the database at each call, through the dataset passed in. A caller must
// therefore be done with the rows it was reading on that dataset.
int trimestreCourant(TZylClientDataSet& requete) {
  return requete.GetSQLInteger(S("select TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
}

}  // namespace

// ---------------------------------------------------------------- aids

QString QuestionAidesDifferentes(int differentes, int forfaitEtTicket) {
  QString texte = S("Il y a ") + QString::number(differentes) +
                  S(" individus dont les aides déduites sont différentes de la somme des aides individuelles sur ce "
                    "trimestre ");
  // The bracket is opened and closed inside this branch, so the sentence stays well formed when
  // the count is 0.
  if (forfaitEtTicket > 0)
    texte += S(" (mais il y a ") + QString::number(forfaitEtTicket) +
             S(" individus avec des aides sur le forfait et le ticket -") + S("\r") +
             S(" Pour ceux là il n'a pas été déterminé si les aides déduites sont correctes. Il faudra le vérifier pour "
               "chaque  individu) ");
  return texte + S("\r\r") +
         S("Voulez vous mettre à jour les portes monnaies aides des individus (sauf ceux qui ont des aides sur forfait "
           "et ticket)");
}

void MettreAJourAides(TZylClientDataSet& requete, int annee, int trimestre, TZylClientDataSet& nonMisAJour) {
  // The ids are read into a list first because the same dataset runs the queries of the loop
  // below. The values follow the order of the parameters in the SQL text: here the quarter comes
  // before the year, the reverse of the other queries.
  const QList<int> differents = Entiers(
      requete, S("select distinct INDIV from AIDES_INDIV_MAJ(:TRIMESTRE, :ANNEE)"), {trimestre, annee});
  const QString deuxAides =
      S("select count(*) from PORTE_MONNAIE where INDIVIDU = :ID and SERVICE = 1 and ANNEE = :ANNEE and TRIMESTRE = "
        ":TRIMESTRE and AIDES > 0");
  QList<int> laisses;
  // One transaction covers the whole list: an exception on one individual also cancels the updates
  // of those before him. Individuals put in laisses are skipped without raising, so they do not
  // stop the others.
  requete.InWriteTransaction([&] {
    for (int id : differents) {
      // With aids on two wallets or more, nothing tells how to share the new total between them,
      // so the individual is left untouched. A count of 0 or 1 goes on: with 1 the wallet is
      // known, with 0 the fallbacks below choose it.
      if (Entier(requete, deuxAides, {id, annee, trimestre}) > 1) {
        laisses << id;
        continue;
      }
      // The three searches run from the most to the least specific, and each later one runs only
      // while pm is 0. A missing regime or a null FORFAIT counts as 0, which leads to SOUS_SERVICE
      // 2.
      const QVariantList cle{id, annee, trimestre};
      // The wallet holding aids, else the one of his regime's kind (flat rate 1, ticket 2), else his first.
      int pm = Entier(requete,
                      S("select first 1 ID from PORTE_MONNAIE where INDIVIDU = :ID and SERVICE = 1 and ANNEE = :ANNEE "
                        "and TRIMESTRE = :TRIMESTRE and AIDES > 0"),
                      cle);
      if (!pm)
        pm = Entier(requete,
                    S("select first 1 pm.ID from PORTE_MONNAIE pm join INDIVIDU i on i.ID = pm.INDIVIDU left join "
                      "REGIME r on r.ID = i.REGIME where pm.INDIVIDU = :ID and pm.SERVICE = 1 and pm.ANNEE = :ANNEE "
                      "and pm.TRIMESTRE = :TRIMESTRE and pm.SOUS_SERVICE = iif(coalesce(r.FORFAIT, 0) = 1, 1, 2)"),
                    cle);
      if (!pm)
        pm = Entier(requete,
                    S("select first 1 ID from PORTE_MONNAIE where INDIVIDU = :ID and SERVICE = 1 and ANNEE = :ANNEE "
                      "and TRIMESTRE = :TRIMESTRE order by ID"),
                    cle);
      // No wallet of service 1 exists for that quarter, so there is no row to carry the aids. The
      // individual joins the list shown at the end.
      if (!pm) {
        laisses << id;
        continue;
      }
      // The other wallets of the quarter are set to 0 because the chosen one receives the full
      // total; anything left on them would be counted on top of it.
      Executer(requete,
               S("update PORTE_MONNAIE set AIDES = 0 where INDIVIDU = :ID and SERVICE = 1 and ANNEE = :ANNEE and "
                 "TRIMESTRE = :TRIMESTRE and ID <> :PM"),
               {id, annee, trimestre, pm});
      // The total is computed afresh, not added to the old value, so running the repair again
      // gives the same result. With individual aids of 12 and 8 the wallet gets 20; with none,
      // coalesce makes it 0 instead of null.
      Executer(requete,
               S("update PORTE_MONNAIE set AIDES = (select coalesce(sum(MONTANT), 0) from AIDE_INDIV where INDIVIDU = "
                 ":ID and ANNEE = :ANNEE and TRIMESTRE = :TRIMESTRE) where ID = :PM"),
               {id, annee, trimestre, pm});
    }
  });
  nonMisAJour.Close();
  nonMisAJour.SetText(S("select ID, BADGE, NOM, PRENOM from INDIVIDU where ") + ConditionIds(S("ID"), laisses) +
                      S(" order by NOM, PRENOM"));
  nonMisAJour.Open();
}

// The checks only count the differences; wallets change in step 5, after the user has agreed. The
// current quarter is refused before either count is run.
void VerifierAidesTrimestre(TZylClientDataSet& requete, const SaisirEntierFn& saisir, const AfficherResultat& afficher) {
  // 1.
  const int annee = saisir(S("Année"), S("Année du porte monnaie ?"));
  const int trimestre = saisir(S("Trimestre"), S("Trimestre du porte monnaie ?"));
  // 2.
  if (annee == requete.GetSQLInteger(S("select ANNEECOURANTE from PARAMETRES_GENERAUX")) &&
      trimestre == trimestreCourant(requete))
    throw Error(S("Cette opération ne peut pas être faite pour le trimestre courant"));
  // 3.
  int doubles = 0, differentes = 0;
  {
    // The block ends the progress display before the message or the question that follows is
    // shown.
    ProgressionEnCours attente(S("Veuillez patienter..."));
    doubles = TBourseDM::ControleAidesDoubles(requete, annee, trimestre);
    differentes = TBourseDM::ControleAidesTrimestre(requete, annee, trimestre);
  }
  // 4.
  if (differentes == 0) {
    AfficheMessage(S("Les aides déduites sur les porte monnaies restauration sont égales à la somme des aides "
                     "individuelles sur le trimestre"));
    return;
  }
  if (!Confirmer(QuestionAidesDifferentes(differentes, doubles))) return;
  // 5.
  TZylClientDataSet nonMisAJour;
  // A dataset of its own holds the final list, because requete is busy with the repair's queries.
  // It uses the same connection as requete, and must have it before MettreAJourAides opens it.
  nonMisAJour.SetConnection(static_cast<QObject*>(requete.BoundSQLConnection()));
  {
    ProgressionEnCours attente(S("Veuillez patienter..."));
    MettreAJourAides(requete, annee, trimestre, nonMisAJour);
  }
  if (nonMisAJour.IsEmpty()) {
    AfficheMessage(S("Traitement terminé"));
    return;
  }
  // The rows belong to a local dataset that is destroyed on return, so the callback must be
  // finished with them when it returns. An empty callback shows nothing.
  if (afficher)
    afficher(nonMisAJour, S("Résultat"), S("Traitement terminé\r\rIndividus non mis à jour car au forfait et au ticket"));
}

// ---------------------------------------------------------------- remittance orders

TMajRemisesOrdre::TMajRemisesOrdre(TZylClientDataSet& requete) : requete_(requete) {
  // The calculator is kept in a shared_ptr so that the lambda can be copied, as std::function
  // requires, and `mutable` lets the first call create it. The lambda also holds `this`: the
  // object must outlive any copy of Tarif.
  Tarif = [this, monnaie = std::shared_ptr<TCDMMonnaie>()](int individu, int jours, int regime, Money& montant,
                                                           Money& theorique) mutable {
    // Created at the first pricing and kept for the next ones, so replacing Tarif beforehand means
    // no TCDMMonnaie is ever built here.
    if (!monnaie) monnaie = std::make_shared<TCDMMonnaie>(nullptr, nullptr, nullptr, false);
    const bool trouve = monnaie->CalculTarifForfait(individu, trimestreCourant(requete_), false, jours, regime);
    montant = monnaie->CTFMontant;
    theorique = monnaie->CTFTarifQuotient;
    return trouve;
  };
}

QStringList TMajRemisesOrdre::Executer(DateTime depuis) {
  // 1.
  QStringList lignes{S("Mise à jour des RO depuis le ") + depuis.toString(S("dd/MM/yyyy"))};
  // 2.
  struct Remise {
    int id, individu, jours, regime;
    Money montant;
    QString nom, date;
    QList<int> lignes;   // its live lines, in their order
    QList<Money> parts;  // and their present amounts
  };
  // Each order once, with the lines it is ventilated on; a line taken off
  // it (SUPPRESSION 1) moves no money and is left as it is.
  QList<Remise> remises;
  // The join returns one row per ventilation line, and the sort keeps the rows of an order next to
  // each other, which the grouping below relies on. An order with no live line does not appear at
  // all. The time of `depuis` is dropped, so the comparison is with midnight of that day.
  Preparer(requete_,
           S("select f.ID, v.id as ventilation, f.INDIVIDU, f.NB_JOURS, f.REGIME, f.MONTANT, f.NOM_PRENOM, "
             "f.DATE_ENCAISSEMENT, v.MONTANT from  finances f  join ventilation v on v.encaissement = f.id "
             "and coalesce(v.SUPPRESSION, 0) = 0 where f.TYPE_ENREG = "
             "2 and NB_JOURS > 0 and f.DATE_ENCAISSEMENT > :DEPUIS  order by f.DATE_ENCAISSEMENT, f.ID, v.ID"),
           {QVariant::fromValue(depuis.datePart())});
  requete_.Open();
  for (requete_.First(); !requete_.Eof(); requete_.Next()) {
    const int id = requete_.Fields(0).AsInteger();
    if (remises.isEmpty() || remises.back().id != id)
      remises.append({id, requete_.Fields(2).AsInteger(), requete_.Fields(3).AsInteger(),
                      requete_.Fields(4).IsNull() ? 0 : requete_.Fields(4).AsInteger(), requete_.Fields(5).AsMoney(),
                      requete_.Fields(6).AsString(),
                      requete_.Fields(7).AsDateTime().toString(S("dd/MM/yyyy hh:mm:ss")), {}, {}});
    remises.back().lignes << requete_.Fields(1).AsInteger();
    remises.back().parts << requete_.Fields(8).AsMoney();
  }
  // The cursor must be finished with before the loop below: the default Tarif reads the current
  // quarter through this same dataset, and so do the updates.
  requete_.Close();
  ProgressionEnCours progression(S("Traitement en cours ..."), int(remises.size()));
  // 3.
  int n = 0;
  for (const Remise& r : remises) {
    Money montant, theorique;
    // A gap of exactly one cent is tolerated: 45.00 against 45.01 is left alone, while 45.00
    // against 45.02 is rewritten. The theoretical amount plays no part in the test, so a change in
    // it alone writes nothing.
    if (Tarif(r.individu, r.jours, r.regime, montant, theorique) &&
        (montant - r.montant).abs() > Money::fromString(u"0.01")) {
      // The lines keep their split and add up to the new amount.
      const QList<Money> nouvelles = RepartirSelonParts(r.parts, montant);
      // An exception inside, from ApresFinance for instance, leaves the loop through this
      // transaction. Orders handled earlier have had their own transaction and keep their new
      // amounts.
      requete_.InWriteTransaction([&] {
        // The namespace must be written out, since the member function Executer hides the SQL
        // helper of the same name.
        OutilsSql::Executer(requete_, S("update finances set montant = :M, montant_theo = :T where id = :ID"),
                 {QVariant::fromValue(montant), QVariant::fromValue(theorique), r.id});
        if (ApresFinance) ApresFinance(r.id);
        // The new amounts are matched to the lines by position, so parts and lignes must stay the
        // same length and in the same order.
        for (qsizetype i = 0; i < r.lignes.size(); ++i)
          OutilsSql::Executer(requete_, S("update ventilation set montant = :M where id = :ID"),
                   {QVariant::fromValue(nouvelles[i]), r.lignes[i]});
      });
      // Added after the transaction has ended, so the report names an order only once its new
      // amounts are written.
      lignes << S("RO maj : ") + r.nom + S(" - ") + r.date + S(" - nouveau montant : ") + FormatMontant(montant) +
                    S(" - ancien : ") + FormatMontant(r.montant);
    }
    progression.Position(++n);
  }
  return lignes;
}

QString TerminerMajRemisesOrdre(const QStringList& lignes, const AfficherLignes& afficher, DateTime maintenant) {
  // The first line is the heading, so a size of 1 means that no order was changed. No file is
  // created in that case.
  if (lignes.size() <= 1) {
    AfficheMessage(S("Tous les RO sont correctes"));
    return {};
  }
  const QString chemin =
      QDir(dossierInstallation()).filePath(S("remise_ordre_MAJ.") + horodatage(maintenant) + S(".log"));
  // The lines are shown before the file is written, so the user has seen them even if the write
  // then fails and raises the error.
  if (afficher) afficher(lignes, S("Remise d'ordre modifiées"), S("le log est enregistré dans le fichier ") + chemin);
  if (!ecrireLignes(chemin, lignes)) throw Error(S("Impossible d'écrire le fichier ") + chemin);
  return chemin;
}

// A heading is added only with a list that has entries. The caller relies on this: an empty result
// means there is nothing to report.
QStringList LignesRemisesOrdreTrimestre(const QStringList& erreurs, const QStringList& modifiees) {
  QStringList lignes;
  if (!erreurs.isEmpty()) lignes << TQuotientFamilialRO::EnteteErreurs() << erreurs;
  if (!modifiees.isEmpty()) lignes << TQuotientFamilialRO::EnteteModifiees() << modifiees;
  return lignes;
}

QString MajRemisesOrdreTrimestreCourant(const AfficherLignes& afficher, DateTime maintenant) {
  try {
    QStringList lignes;
    {
      // The block ends the wait display before any message, and the lines are copied out because
      // `ro` and its lists are destroyed with it.
      ProgressionEnCours attente(S("Traitement en cours ..."));
      TQuotientFamilialRO ro;
      ro.TraiterTous();
      lignes = LignesRemisesOrdreTrimestre(ro.Erreurs, ro.Modifiees);
    }
    if (lignes.isEmpty()) {
      AfficheMessage(S("Traitement terminé. Toutes les RO ont le bon montant"));
      return {};
    }
    const QString chemin = QDir(dossierInstallation()).filePath(S("Ro modifiés ") + horodatage(maintenant) + S(".txt"));
    if (afficher)
      afficher(lignes, S("Liste des RO modifiées"), S("Les résultats sont sauvés dans le fichier ") + S("\"") + chemin +
                                                        S("\""));
    ecrireLignes(chemin, lignes);
    return chemin;
  } catch (const std::exception& e) {
    // The error is logged and not passed on. The caller gets an empty path, the same result as
    // when no order needed a change.
    LogError(S("Mise à jour des RO du trimestre courant"), e);
    return {};
  }
}

// ---------------------------------------------------------------- tranches

void VerifierTranches(bool trancheJ, const AfficherResultat& afficher) {
  TDataModuleOGIL& ogil = TDataModuleOGIL::Instance();
  // `liste` is a reference to a dataset obtained from the shared OGIL module, not a copy of its
  // rows.
  DataSet& liste = trancheJ ? ogil.GetIndividusTrancheOgilDifferente() : ogil.GetIndividusTrancheAMettreAJour();
  if (liste.IsEmpty()) {
    AfficheMessage(S("Tous les individus ont la bonne tranche"));
    return;
  }
  if (afficher) afficher(liste, S("Résultat"), S("Individus en tranche J au lieu de tranche X"));
}

void ReporterOgilTrimestre() {
  TDataModuleOGIL::Instance().ReporterOgilIndividusTrimestre();
  // Reached only when the move has returned normally; an exception passes through to the caller
  // without this message.
  AfficheMessage(S("Traitement terminé"));
}

// ---------------------------------------------------------------- the family-quotient frame

std::optional<Money> LireTarifBase(const QString& texte) {
  // Both decimal signs are accepted: " 3,50 " is trimmed, then becomes "3.50" before it is parsed.
  // Blank text is answered with nullopt without reaching the parser.
  QString t = texte.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  if (t.isEmpty()) return std::nullopt;
  return MontantSaisiVerifie(t);
}

TQuotientFamilialOutil::TQuotientFamilialOutil(TZylClientDataSet& requete) : requete_(requete) {
  TraiterTranches = [](int individu, const TOptionsQuotientFamilial& o) {
    TdataModOgilIndiv& dm = TdataModOgilIndiv::Instance();
    // The module is a shared instance, and the calls after this one take no individual. Loading
    // must therefore come first, or they would work on whichever individual was there before.
    dm.ChargerIndividu(individu, false);
    if (o.Depuis) dm.MajPassagesTrancheDepuis(o.Date);
    else dm.MajPassagesTranche();
    dm.MajPassagesGratuitsForfait();
  };
  TraiterMontant = [](int individu, Money prixBase, const TOptionsQuotientFamilial& o) {
    TdataModOgilIndiv& dm = TdataModOgilIndiv::Instance();
    dm.ChargerIndividu(individu, false);
    // RecalculerPassages takes no price argument, so the price has to be set on the module
    // beforehand, for every individual.
    dm.PrixBase = prixBase;
    dm.RecalculerPassages(!o.Depuis, o.Date);
  };
}

// The base values are kept in the row with id 0 of the current year; MontantBase reads another
// column of the same row.
Money TQuotientFamilialOutil::PrixTicketEnregistre() {
  return requete_.GetSQLMoney(S("select montant_ticket from quotient_familial where annee = (select anneecourante from "
                                "parametres_generaux) and id = 0"));
}

Money TQuotientFamilialOutil::MontantBase() {
  return requete_.GetSQLMoney(S("select montant from quotient_familial where annee = (select anneecourante from "
                                "parametres_generaux) and id = 0"));
}

bool TQuotientFamilialOutil::Confirmer(const QString& prixTape) {
  const Money enregistre = PrixTicketEnregistre();
  const std::optional<Money> tape = LireTarifBase(prixTape);
  if (!tape) throw Error(S("Tarif de base au ticket invalide : ") + prixTape);
  // Both prices are compared as text with two decimals, so a typed "3,5" matches a stored 3.50 and
  // only the simple confirmation is asked. The leading :: is needed because this member hides the
  // dialog function of the same name.
  if (tape->toFixed(2) == enregistre.toFixed(2)) return ::Confirmer(S("Confirmez l'execution du traitement"));
  if (!::Confirmer(S("Le tarif de base ticket est différent de celui enregistré dans la base de données (") +
                   enregistre.toLocaleString(2, false) + S(")") + S("\r\r") + S("Voulez vous continuer "))) {
    if (::Confirmer(S(" Voulez vous mettre à jour la base de données avec le nouveau tarif de base ticket ? ")))
      OutilsSql::Executer(requete_,
               S("update quotient_familial set montant_ticket = :PRIX where annee = (select anneecourante from "
                 "parametres_generaux) and id = 0"),
               {QVariant::fromValue(*tape)});
  }
  return true;
}

// The condition is placed after "where" as it stands, so it must not contain that word itself, and
// it can use the aliases i and r. The OGIL test sits in the join, so an "or" in the condition
// cannot bring in individuals of other regimes.
QList<int> TQuotientFamilialOutil::Individus(const QString& condition) {
  return Entiers(requete_, S("select i.id from INDIVIDU i join REGIME r on i.regime = r.id and r.regime_ogil is not "
                             "null ") +
                               (condition.trimmed().isEmpty() ? QString() : S(" where ") + condition) +
                               S(" order by i.id"));
}

// The price is checked before any work, even when only the tranches are asked for. The individuals
// are listed once, so both passes treat the same people in the same order. The tranche pass covers
// everyone before the first amount is recalculated.
void TQuotientFamilialOutil::Executer(const QString& prixTape, const TOptionsQuotientFamilial& options) {
  const std::optional<Money> prix = LireTarifBase(prixTape);
  if (!prix) throw Error(S("Tarif de base au ticket invalide : ") + prixTape);
  const QList<int> individus = Individus(options.Condition);
  // 1.
  if (options.Tranches) {
    ProgressionEnCours progression(S("Traitement en cours ..."), int(individus.size()), true);
    int n = 0;
    for (int id : individus) {
      // Cancelling is noticed between two individuals, never in the middle of one. The exception
      // also skips the amounts pass and the final message. No transaction is opened around the
      // loop, so nothing here undoes the individuals already treated.
      if (progression.Annulee()) throw Error(S("Traitement abandonné"));
      TraiterTranches(id, options);
      progression.Position(++n);
    }
  }
  // 2.
  if (options.Montants) {
    ProgressionEnCours attente(S("Veuillez patientez , le traitement peut être long ..."), int(individus.size()), true,
                               S("Annulation en cours..."));
    int n = 0;
    for (int id : individus) {
      if (attente.Annulee()) throw Error(S("Traitement abandonné"));
      TraiterMontant(id, *prix, options);
      attente.Position(++n);
    }
  }
  // 3.
  AfficheMessage(S("Traitement terminé"));
}
