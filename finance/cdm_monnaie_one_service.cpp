// The combined wallet of an establishment that runs all its services on one
// account (FINANCE_ONE_SERVICE = 1): the restaurant wallets and the yearly
// services added up, its list of quarters, and the yearly wallets of the
// cafeteria, the photocopier and the common room.
#include "finance/cdm_monnaie.h"
#include "finance/cdm_monnaie_champs.h"
#include "platform/data/field.h"

using namespace monnaie_champs;

namespace {
// These numbers select PORTE_MONNAIE rows in the three loaders further down. The queries that sum
// several services write their numbers directly in the SQL text, so changing a constant here does
// not change those sums.
constexpr int ServiceCafeteria = 5;
constexpr int ServicePhotocopie = 7;
constexpr int ServiceFoyer = 9;
}  // namespace

// Expects PMTicket and PMForfait to be already filled for the same individual, since both are
// dereferenced without a test. The result stays in PMOneService, where
// AjouterTrimestreCourantOneService later picks it up for the list of quarters.
void TCDMMonnaie::CalculerPorteMonnaieOneService(int individu) {
  if (!PMOneService) PMOneService = std::make_unique<TPorteMonnaieOneServiceFinance>();
  TPorteMonnaieOneServiceFinance& o = *PMOneService;
  const int annee = GetAnneeCourante();
  o.Individu = individu;
  o.Annee = annee;
  o.Trimestre = GetTrimestreCourant();
  // Existe depends on the two restaurant wallets alone. The yearly services added below do not
  // turn it on.
  o.Existe = PMForfait->Existe || PMTicket->Existe;
  // The wallet object is kept from one individual to the next, so emptying it has to come before
  // the first addition.
  o.Vider();
  o.AjouterTicket(*PMTicket);
  o.AjouterForfait(*PMForfait);
  TZylClientDataSet& ds = SelectCDS();
  ds.Close();
  // An aggregate without GROUP BY returns one row even when no wallet matches, with null sums.
  // There is no quarter criterion because these services are kept by the year.
  ds.SetText(QStringLiteral("select sum(CONSOMME) as conso, sum(PAYE) as paye, sum(SOLDE_ANTERIEUR) as"
                            " SOLDE_ANTERIEUR from PORTE_MONNAIE  where ANNEE = :ANNEE and service in (5,7,8,9)"
                            "  and INDIVIDU = :INDIVIDU"));
  ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(annee);
  ds.Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
  ds.Open();
  o.AjouterConsomme(montant(ds, "CONSO"));
  o.AjouterPaye(montant(ds, "PAYE"));
  o.AjouterSoldeAnterieur(montant(ds, "SOLDE_ANTERIEUR"));
  // The sums must be read before this point: the three loaders that follow reuse the same
  // SelectCDS for their own queries.
  ds.Close();
  ChargerPorteMonnaieCafet(individu);
  ChargerPorteMonnaiePhotocopie(individu);
  ChargerPorteMonnaieFoyer(individu);
}

// A wallet kept from the previous individual is filled again whole: one
// without a row this year shows zeros, never the other's figures.
void TCDMMonnaie::chargerPorteMonnaieAnnuel(TPorteMonnaie& pm, int individu, int service) {
  const int annee = GetAnneeCourante();
  TZylClientDataSet& ds = SelectCDS();
  ds.Close();
  // The fields are read from the first row only, so if several wallets match, the lowest ID
  // supplies the figures.
  ds.SetText(QStringLiteral("select ID, SOLDE_ANTERIEUR, CONSOMME,PAYE from PORTE_MONNAIE  where ANNEE = :ANNEE"
                            " and service = :SERVICE  and INDIVIDU = :INDIVIDU order by ID"));
  ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(annee);
  ds.Params().ParamByName(QStringLiteral("SERVICE")).SetAsInteger(service);
  ds.Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
  ds.Open();
  // The identity is written even when no row was found, and Existe is then what tells an absent
  // wallet from one whose amounts are really zero.
  pm.Individu = individu;
  pm.Service = service;
  pm.Annee = annee;
  pm.Existe = !ds.IsEmpty();
  pm.Id = entier(ds, "ID");
  pm.SoldeAnterieur = montant(ds, "SOLDE_ANTERIEUR");
  pm.Consomme = montant(ds, "CONSOMME");
  pm.Paye = montant(ds, "PAYE");
  ds.Close();
}

void TCDMMonnaie::ChargerPorteMonnaieCafet(int individu) {
  // An unused service returns before anything is created, so PMCafeteria may still be null and
  // must be tested by whoever reads it. The photocopier and common room loaders follow the same
  // rule.
  if (!IsServiceUtilise(ServiceCafeteria)) return;
  if (!PMCafeteria) PMCafeteria = std::make_unique<TPorteMonnaieCafet>();
  chargerPorteMonnaieAnnuel(*PMCafeteria, individu, ServiceCafeteria);
}

void TCDMMonnaie::ChargerPorteMonnaiePhotocopie(int individu) {
  if (!IsServiceUtilise(ServicePhotocopie)) return;
  if (!PMPhotocopie) PMPhotocopie = std::make_unique<TPorteMonnaiePhotocopie>();
  chargerPorteMonnaieAnnuel(*PMPhotocopie, individu, ServicePhotocopie);
}

void TCDMMonnaie::ChargerPorteMonnaieFoyer(int individu) {
  if (!IsServiceUtilise(ServiceFoyer)) return;
  // The common room shares the cafeteria's wallet type. Only the Service number written by
  // chargerPorteMonnaieAnnuel tells the two objects apart.
  if (!PMFoyer) PMFoyer = std::make_unique<TPorteMonnaieCafet>();
  chargerPorteMonnaieAnnuel(*PMFoyer, individu, ServiceFoyer);
}

// ---------------------------------------------------------------- the quarters of the combined wallet

void TCDMMonnaie::ChargerListePMOneService(int individu, int annee) {
  const int anneeCourante = GetAnneeCourante();
  const int trimestreCourant = GetTrimestreCourant();
  // montant and solde are the current quarter's only (MajListePMOneService).
  const QString sommes = QStringLiteral(
      "select sum(paye) paye, sum(solde_anterieur) as solde_anterieur, sum(consomme) as consomme,"
      "  sum(montant_cloture) montant_cloture, sum(REMISE_ORDRE) REMISE_ORDRE,  sum(BOURSES) BOURSES,"
      " sum (AIDES) AIDES, annee %1, sum(SOLDECLOTURER) as SOLDECLOTURER%2 from PORTE_MONNAIE "
      " where INDIVIDU = :INDIVIDU and ANNEE = :ANNEE%3 and service in %4 group by %5");
  // In the current year the running quarter is left out of the query, because MajListePMOneService
  // writes that row from the computed wallet.
  const QString autreTrimestre = annee == anneeCourante ? QStringLiteral(" and trimestre <> :TRIMESTRE") : QString();
  const auto parametrer = [&](TZylClientDataSet& ds) {
    ds.Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
    ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(annee);
    // TRIMESTRE exists only in the restaurant query of the current year, so it is looked up and
    // set only if found.
    if (Param* p = ds.Params().FindParam(QStringLiteral("TRIMESTRE"))) p->SetAsInteger(trimestreCourant);
  };
  TZylClientDataSet& liste = ListPMOneServiceCDS;
  liste.Close();
  // The casts give montant and solde a numeric type although the query has no value for them.
  // Without these columns MajListePMOneService would have no fields to write.
  liste.SetText(sommes.arg(QStringLiteral(",trimestre"),
                           QStringLiteral(", cast(null as numeric(15,2)) as montant,"
                                          " cast(null as numeric(15,2)) as solde"),
                           autreTrimestre, QStringLiteral("(1)"), QStringLiteral("trimestre, annee")));
  parametrer(liste);
  liste.Open();
  // Rows of sums are the list's own: nothing of them goes back to the database.
  liste.MergeChangeLog();

  TZylClientDataSet& ds = SelectCDS();
  ds.Close();
  ds.SetText(sommes.arg(QString(), QString(), QString(), QStringLiteral("(4,7,8,9)"), QStringLiteral("annee")));
  parametrer(ds);
  ds.Open();
  // Being grouped by year, this query returns no row at all when nothing matches. The list then
  // keeps the restaurant's amounts alone.
  if (ds.IsEmpty()) {
    ds.Close();
    return;
  }
  // The amounts here and the column names below are paired by position, and the loop runs over
  // exactly five. A column added to one array must be added to the other and to the bound.
  const Money ajouts[] = {montant(ds, "CONSOMME"), montant(ds, "PAYE"), montant(ds, "SOLDE_ANTERIEUR"),
                          montant(ds, "MONTANT_CLOTURE"), montant(ds, "SOLDECLOTURER")};
  ds.Close();
  const char* const colonnes[] = {"CONSOMME", "PAYE", "SOLDE_ANTERIEUR", "MONTANT_CLOTURE", "SOLDECLOTURER"};
  for (liste.First(); !liste.Eof(); liste.Next()) {
    liste.Edit();
    for (int i = 0; i < 5; ++i) {
      Field& f = liste.FieldByName(QString::fromLatin1(colonnes[i]));
      // SUM gives null when every value in the group is null, so a null field counts as zero
      // before the addition.
      f.SetAsMoney((f.IsNull() ? Money() : f.AsMoney()) + ajouts[i]);
    }
    liste.Post();
  }
  liste.MergeChangeLog();
  liste.First();
}

// Supplies the row of the current quarter that the query left out, so the list has to be loaded
// first. Calling it again finds the row by year and quarter and overwrites it instead of adding a
// second one.
void TCDMMonnaie::MajListePMOneService(const TPorteMonnaieOneServiceFinance& o) {
  TZylClientDataSet& liste = ListPMOneServiceCDS;
  if (!liste.Active()) return;
  const int annee = GetAnneeCourante();
  const int trimestre = GetTrimestreCourant();
  // The year counts too: a past year's list has a row of the same quarter number.
  if (liste.Locate(QStringLiteral("ANNEE;TRIMESTRE"), QVariantList{annee, trimestre}))
    liste.Edit();
  else
    liste.Append();
  const auto ecrire = [&](const char* nom, Money m) { liste.FieldByName(QString::fromLatin1(nom)).SetAsMoney(m); };
  liste.FieldByName(QStringLiteral("TRIMESTRE")).SetAsInteger(trimestre);
  liste.FieldByName(QStringLiteral("ANNEE")).SetAsInteger(annee);
  ecrire("CONSOMME", o.GetConsomme());
  ecrire("PAYE", o.Paye);
  ecrire("SOLDE_ANTERIEUR", o.SoldeAnterieur);
  // The closing amounts are written as zero explicitly, so that a new row does not keep nulls
  // there and a found row does not keep old figures.
  ecrire("MONTANT_CLOTURE", Money());
  ecrire("SOLDECLOTURER", Money());
  ecrire("montant", o.GetMontant());
  ecrire("solde", o.GetSolde(false));
  ecrire("BOURSES", o.GetBoursesTotal());
  ecrire("REMISE_ORDRE", o.RemiseOrdre);
  ecrire("AIDES", o.GetAidesTotal());
  liste.Post();
  liste.MergeChangeLog();
}

// The names the balances engine and the individual's file call.
void TCDMMonnaie::construireOneService(int individu) { CalculerPorteMonnaieOneService(individu); }

void TCDMMonnaie::ListerTrimestresOneService(int individu, int annee) { ChargerListePMOneService(individu, annee); }

// Does nothing until CalculerPorteMonnaieOneService has built the wallet. The working order is to
// compute the wallet, load the list, then call this.
void TCDMMonnaie::AjouterTrimestreCourantOneService() {
  if (PMOneService) MajListePMOneService(*PMOneService);
}

// ---------------------------------------------------------------- the restaurant's sums

void TCDMMonnaie::ChargerSommePorteMonnaie(int individu) {
  // Must run before the dataset is opened, as it binds the connection and declares the calculated
  // fields that SommePorteMonnaieCDSCalcFields fills.
  preparerDatasetsTarifs();
  TZylClientDataSet& ds = SommePorteMonnaieCDS;
  ds.Close();
  ds.SetText(QStringLiteral("select sum(PAYE) as PAYE, sum(SOLDE_ANTERIEUR) as SOLDE_ANTERIEUR, sum(CONSOMME) as"
                            " CONSOMME, sum(REMISE_ORDRE) as REMISE_ORDRE, sum(BOURSES) as BOURSES, sum(AIDES) as"
                            " AIDES from PORTE_MONNAIE where INDIVIDU = :INDIVIDU and SERVICE = 1 and ANNEE = :ANNEE"
                            " and TRIMESTRE = :TRIMESTRE"));
  ds.Params().ParamByName(QStringLiteral("INDIVIDU")).SetAsInteger(individu);
  ds.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(GetAnneeCourante());
  ds.Params().ParamByName(QStringLiteral("TRIMESTRE")).SetAsInteger(GetTrimestreCourant());
  ds.Open();
}

// The calculated fields come from the current rows of the flat-rate and ticket datasets, not from
// the SQL sums. Those two must therefore be on the same individual and quarter when the sums are
// opened.
void TCDMMonnaie::SommePorteMonnaieCDSCalcFields(DataSet& ds) {
  const auto valeur = [](const DataSet& source, const char* nom) {
    // A closed or empty dataset counts as zero, so an individual with only one kind of wallet
    // still gets totals: BoursesCalcul of 20 on the flat rate and no ticket row gives 20.
    return source.Active() && !source.IsEmpty() ? montant(source, nom) : Money();
  };
  const auto somme = [&](const char* nom) {
    return valeur(PorteMonnaieForfaitCDS, nom) + valeur(PorteMonnaieTicketCDS, nom);
  };
  ds.FieldByName(QStringLiteral("montant")).SetAsMoney(valeur(PorteMonnaieForfaitCDS, "montant"));
  ds.FieldByName(QStringLiteral("BoursesCalcul")).SetAsMoney(somme("BoursesCalcul"));
  ds.FieldByName(QStringLiteral("AidesCalcul")).SetAsMoney(somme("AidesCalcul"));
  ds.FieldByName(QStringLiteral("solde")).SetAsMoney(somme("Solde"));
}
