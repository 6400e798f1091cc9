/*
 * Lists the individuals whose products wallet of the current year has received payments while its
 * recomputed amount is zero. The constructor settles which balances engine is used, and Executer
 * runs that engine on one individual after another. The run fills lignes_ and nombre_ from
 * scratch, then hands the lines to AfficherLignes or, when none is set, shows only the closing
 * message.
 */
#include "finance/produits_maj_pm.h"
#include "aids/bourse_dm.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"

TProduitsMAJPorteMonnaie::TProduitsMAJPorteMonnaie(TCalculSoldes* calcul) : calcul_(calcul) {
  // calculPropre_ owns the engine only when the caller gives none, and calcul_ then points into
  // it. A caller's engine is merely borrowed and must outlive this object.
  if (!calcul_) {
    calculPropre_ = std::make_unique<TCalculSoldes>();
    if (CDMMonnaie()) calculPropre_->SetCDMMonnaie(CDMMonnaie());
    if (BourseDM()) calculPropre_->SetBourseDM(BourseDM());
    calcul_ = calculPropre_.get();
  }
}

TProduitsMAJPorteMonnaie::~TProduitsMAJPorteMonnaie() = default;

QString TProduitsMAJPorteMonnaie::Entete() {
  return QStringLiteral("Crédits des porte-monnaie produits sans produit dû (aucune écriture) :");
}

void TProduitsMAJPorteMonnaie::Executer() {
  // Emptied before the connection test, so a run that throws there leaves no lines of an earlier
  // one.
  lignes_.clear();
  nombre_ = 0;
  SqlConnection* connexion = GlobalSQLConnection();
  if (!connexion) throw Error(QStringLiteral("la base n'est pas connectée"));
  calcul_->CreerModules();
  lignes_ << Entete();
  TZylClientDataSet individus;
  BindToGlobalConnection(individus);
  {
    // The computations may make wallet rows: nothing of them is kept.
    WriteGuard guard(*connexion);
    // The paid > 0 condition only picks candidates; the figures recomputed in the loop decide who
    // is listed.
    individus.OpenSQL(S(
        "select distinct pm.INDIVIDU as id, i.nom, i.prenom from PORTE_MONNAIE pm join individu i on pm.individu = i.id "
        "where pm.service = 2 and pm.annee = (select PARAMETRES_GENERAUX.ANNEECOURANTE from PARAMETRES_GENERAUX) "
        "and pm.paye > 0 order by nom"));
    ProgressionEnCours progression(QStringLiteral("MAJ PM produits"), individus.RecordCount(), false);
    int position = 0;
    for (individus.First(); !individus.Eof(); individus.Next()) {
      calcul_->CalculSoldeIndividu(individus.FieldByName(S("ID")).AsInteger());
      const TPorteMonnaieFrais* frais = calcul_->GetPorteMonnaieFrais();
      if (frais && frais->GetMontant().isZero() && frais->Paye > Money()) {
        lignes_ << individus.FieldByName(S("NOM")).AsString() + QLatin1Char(' ') +
                       individus.FieldByName(S("PRENOM")).AsString() + QStringLiteral(" : ") +
                       MontantToStr(frais->GetSolde());
        ++nombre_;
      }
      progression.Position(++position);
    }
    // The dataset is declared outside this block and would outlive the guard, so it is closed by
    // hand first.
    individus.Close();
  }
  lignes_ << QStringLiteral("Terminé");
  if (AfficherLignes) AfficherLignes(lignes_, QStringLiteral("MAJ PM produits"), QStringLiteral("Terminé"));
  else AfficheMessage(QStringLiteral("Terminé"));
}
