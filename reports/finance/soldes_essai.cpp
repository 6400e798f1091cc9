/*
 * Computes one balance per individual from a statement that groups the wallets, with either the
 * closed balance or freshly calculated batch wallets. Remplir runs the statement, asks Solde for
 * each row's figure, stores and optionally logs it, then sets the display filter. Two datasets are
 * kept because the batch wallets work on travail_ while requete_ is still being read. The lists of
 * years, services and sub-services come from the general balances.
 */
#include "reports/finance/soldes_essai.h"
#include "finance/porte_monnaie.h"
#include "finance/porte_monnaies_indiv.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <QtCore/QLocale>

using namespace LignesSoldes;

QString AffichageSoldesEssai(const QString& formule, bool soldesNuls) {
  if (soldesNuls) return formule;
  // Zero meets neither side and is hidden. Rows hold balances already passed through
  // ArrondirSoldeEssai, so nothing lies between 0 and a cent.
  return formule + S(" AND ( (([SOLDE]>0) and (SOLDE>=0.01)) or (([SOLDE]<0) and (SOLDE<=-0.01)))");
}

Money ArrondirSoldeEssai(Money p) {
  // Tested before rounding, as 0.0099 would otherwise round up to 0.01. At or above a cent, 0.125
  // gives 0.12 and 0.135 gives 0.14.
  if (p.abs() < Money::fromRaw(100)) return Money();
  return p.round(2, RoundingMode::HalfEven);
}

// A new sort has to use columns that RequeteSoldesEssai groups by, since its statement is an
// aggregate.
QString TriSoldesEssai(int tri) {
  switch (tri) {
    case 1: return S("INDIVIDU.BADGE");
    case 2: return S("DIVISION.designation,NOM,PRENOM");
    case 3: return S("REGIME.designation,NOM,PRENOM");
    default: return S("NOM,PRENOM");
  }
}

// Wallets that pass the conditions are added up per individual: with no sub-service chosen, a
// flat-rate 10 and a ticket -4 give one line of 6. Likewise, with no quarter chosen, the quarters
// are summed.
QString RequeteSoldesEssai(const TSelectionSoldesEssai& sel) {
  QString sql = S(
      "select INDIVIDU.id INDIVIDU, INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM,"
      " ETABLISSEMENT.code ETABLISSEMENT, DIVISION.designation DIVISION, REGIME.designation REGIME,"
      " sum(PORTE_MONNAIE.solde_anterieur) SOLDE_ANTERIEUR, sum(PORTE_MONNAIE.soldecloturer) SOLDE_CLOTURE"
      " from PORTE_MONNAIE inner join INDIVIDU on INDIVIDU.id = PORTE_MONNAIE.individu"
      " left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement"
      " left join DIVISION on DIVISION.id = INDIVIDU.division"
      " left join REGIME on REGIME.id = INDIVIDU.regime where 1=1 ");
  sql += sel.ConditionsIndividus;
  if (sel.AnneeActive && sel.Annee > 0) sql += S(" and PORTE_MONNAIE.annee = :ANNEE");
  if (sel.TrimestreActif && sel.Trimestre > 0) sql += S(" and PORTE_MONNAIE.trimestre = :TRIMESTRE");
  sql += S(" and PORTE_MONNAIE.service = :SERVICE");
  if (sel.SousServiceActif && sel.SousService > 0) sql += S(" and PORTE_MONNAIE.sous_service = :SOUS_SERVICE");
  if (sel.NePasAfficherPreleves) sql += S(" and PORTE_MONNAIE.PRELEVEMENT<>1");
  sql += S(" group by INDIVIDU.id, INDIVIDU.badge, INDIVIDU.nom, INDIVIDU.prenom, ETABLISSEMENT.code,"
           " DIVISION.designation, REGIME.designation ORDER BY ") +
         TriSoldesEssai(sel.Tri);
  return sql;
}

QString RequeteTrimestresEssai() {
  // The sort is on the text of the second column, not on the number. Null quarters are left out.
  return S("select distinct trimestre as id, 'Trimestre '||trimestre as designation from PORTE_MONNAIE"
           " where annee = :ANNEE and trimestre is not null order by 2");
}

QStringList EnteteJournalSoldesEssai(const DateTime& moment, const QString& formule, const QString& selections) {
  return {QString(60, QLatin1Char('*')), S("Etat solde le ") + moment.toString(S("dd/MM/yyyy hh:mm:ss")),
          S("FilterFormula:") + formule, selections};
}

TSoldesEssai::TSoldesEssai() : module_(std::make_unique<TPorteMonnaieDM>()) {
  BindToGlobalConnection(requete_);
  BindToGlobalConnection(travail_);
}

// Defaulted here, where TPorteMonnaieDM is a complete type, as unique_ptr requires.
TSoldesEssai::~TSoldesEssai() = default;

void TSoldesEssai::SetConsultationSeule(bool seule) {
  // Kept in a field as well as in the module, because Remplir replaces the module.
  creerManquants_ = !seule;
  module_->CreerManquants = creerManquants_;
}

TSoldesGeneraux::TListe TSoldesEssai::Annees() { return soldes_.Annees(); }

TSoldesGeneraux::TListe TSoldesEssai::Services() {
  TSoldesGeneraux::TListe l = soldes_.Services();
  // "Tous services" is not offered here.
  l.removeIf([](const QPair<QString, QString>& s) { return s.first == QLatin1String("6"); });
  return l;
}

TSoldesGeneraux::TListe TSoldesEssai::SousServices() { return soldes_.SousServices(); }

TSoldesGeneraux::TListe TSoldesEssai::Trimestres(int annee) {
  TSoldesGeneraux::TListe l;
  // Uses the same dataset as Remplir, so calling this from the avance callback would close the
  // rows being read.
  requete_.Close();
  requete_.SetText(RequeteTrimestresEssai());
  parametre(requete_, "ANNEE", annee);
  requete_.Open();
  for (requete_.First(); !requete_.Eof(); requete_.Next())
    l.append({texte(requete_, "ID"), texte(requete_, "DESIGNATION")});
  requete_.Close();
  return l;
}

// With 2024 quarter 2 current, 2023 is past whatever the quarter, and 2024 quarter 1 is past
// except for service 2. Without a year or a quarter chosen, that level is not compared.
bool TSoldesEssai::PeriodePassee(const TSelectionSoldesEssai& sel) const {
  if (!sel.AnneeActive || sel.Annee <= 0) return false;
  if (sel.Annee != AnneeCourante()) return true;
  return sel.Service != 2 && sel.TrimestreActif && sel.Trimestre > 0 && sel.Trimestre != TrimestreCourant();
}

Money TSoldesEssai::Solde(const TSelectionSoldesEssai& sel, int individu, Money soldeAnterieur, Money soldeCloture) {
  Money p;
  // Tested first, so that a past period builds no batch wallets and therefore creates none.
  if (sel.Service == 5 || sel.Service == 7 || PeriodePassee(sel)) {
    p = soldeCloture;
  } else if (sel.Service == 2) {
    p = Money();
  } else if (sel.Service == 1) {
    TPorteMonnaiesIndiv pm(nullptr, module_.get(), &travail_);
    // Has to run before the getters, which read what it calculated for this individual.
    pm.Calculer(individu, false);
    // A disabled sub-service list counts as no choice, so both balances are added.
    const int genre = sel.SousServiceActif ? sel.SousService : 0;
    if (genre == 1)
      p = pm.GetPorteMonnaieForfait()->GetSolde();
    else if (genre == 2)
      p = pm.GetPorteMonnaieTicket()->GetSolde();
    else
      p = pm.GetPorteMonnaieForfait()->GetSolde() + pm.GetPorteMonnaieTicket()->GetSolde();
  } else {
    // Reached by service 9 in the current period, for instance; the error ends Remplir at that
    // row, before the filter is set.
    throw Error(S("Tous services non traité"));
  }
  // Applies to closed balances too, and comes before rounding: 25.80 with a previous 10 gives
  // 15.80.
  if (!sel.SoldeAnterieur) p -= soldeAnterieur;
  return ArrondirSoldeEssai(p);
}

// The rows of "Soldes", whose template both reports share (no responsible
// party, overdraft or end of rights here).
void TSoldesEssai::CreerLignes(ClientDataSet& lignes) { TSoldesGeneraux::CreerLignes(lignes); }

int TSoldesEssai::Remplir(const TSelectionSoldesEssai& sel, ClientDataSet& lignes, const std::function<void()>& avance,
                          QStringList* journal) {
  CreerLignes(lignes);
  // The settings and the current quarter as they are now.
  module_ = std::make_unique<TPorteMonnaieDM>();
  // The new module has to be given the setting again. A reference obtained earlier from Module()
  // is no longer valid.
  module_->CreerManquants = creerManquants_;
  OuvrirRequete(requete_, RequeteSoldesEssai(sel), sel.Annee, sel.Trimestre, sel.Service, sel.SousService);
  int n = 0;
  for (requete_.First(); !requete_.Eof(); requete_.Next()) {
    const int individu = entier(requete_, "INDIVIDU");
    const Money anterieur = montant(requete_, "SOLDE_ANTERIEUR");
    const Money cloture = montant(requete_, "SOLDE_CLOTURE");
    const Money solde = Solde(sel, individu, anterieur, cloture);
    CommencerLigne(lignes, requete_, {"NOM", "PRENOM", "ETABLISSEMENT", "DIVISION", "REGIME"}, anterieur, cloture, solde);
    lignes.Post();
    // Logs each computed row, even one the filter hides later. The decimal sign follows the
    // default locale, so -10 reads -10.000 or -10,000.
    if (journal)
      *journal << texte(requete_, "NOM") + texte(requete_, "PRENOM") + S(" ") +
                      solde.toFixed(3).replace(QLatin1Char('.'), QLocale().decimalPoint());
    ++n;
    if (avance) avance();
  }
  requete_.Close();
  // The rows the report, its totals and the CSV show.
  lignes.SetFilter(S("(") + FiltreLignes(AffichageSoldesEssai(sel.Formule, sel.SoldesNuls)) + S(")"));
  lignes.SetFiltered(true);
  lignes.First();
  // The number of rows computed, not of those left visible by the filter.
  return n;
}
