/*
 * Turns an individual's wallets, settings, passages and histories into plain values that a form
 * can apply: texts, red flags, visible pages, label contents and grids. RefreshSoldes recalculates
 * the balances; the display functions then read the wallets, some directly and some through small
 * input structures built from TCDMMonnaie or the file's context. Functions that query take the
 * caller's dataset, close it before changing its SQL and replace what it held. Failed reads of
 * optional settings become an empty text or a flag left off. Wallet pointers in the input
 * structures are borrowed and may be null where the code tests them.
 */
#include "individuals/fiche/fiche_soldes.h"
#include "app/data/cdm2.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/display_format.h"
#include "platform/data/field.h"
#include <optional>

namespace {
// Keeps null apart from 0, which PlierLibellePaiement needs: there 0 means postpaid, while null
// leaves the label as it is. A column absent from the result reads as null too.
std::optional<int> entierOuNul(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(QString::fromLatin1(nom));
  if (!f || f->IsNull()) return std::nullopt;
  return f->AsInteger();
}

// Shared by the red test and the table texts, so that both agree on what counts as zero: -0.004 is
// neither red nor written, -0.01 is both.
Money arrondi(Money m) { return m.round(2); }
}  // namespace

// ---------------------------------------------------------------- amounts

bool SoldeEnRouge(Money solde) { return arrondi(solde).sign() < 0; }

// Zero after rounding gives an empty cell. A caller that needs a visible zero writes it itself, as
// GridTableauFinancier does for its total.
QString TexteMontantTableau(Money montant) {
  const Money m = arrondi(montant);
  if (m.sign() == 0) return {};
  return DisplayFormat::formatNumber(S("#,##0.00"), QVariant::fromValue(m));
}

// ---------------------------------------------------------------- payment kind

QString PlierLibellePaiement(const QString& libelle, std::optional<int> prepaiement,
                             std::optional<int> postpaiementSiPrelevement) {
  // Folds one tariff into the label built so far. Rows with PREPAIEMENT 1 then 0 lead from an
  // empty label to "Régime en prépaiement", then to "Tarifs multiples", which no later row
  // changes. A null PREPAIEMENT equals neither 1 nor 0 and leaves the label alone.
  const QString prepaye = S("Régime en prépaiement");
  const QString postpaye = S("Régime en postpaiement");
  // Tested before PREPAIEMENT, so on an empty label this flag wins over either value; once there
  // is a label it has no effect.
  if (postpaiementSiPrelevement == 1 && libelle.isEmpty()) return S("Postpaiement si prélèvement");
  if (prepaiement == 1 && libelle.isEmpty()) return prepaye;
  if (prepaiement == 1 && libelle == postpaye) return S("Tarifs multiples");
  if (prepaiement == 0 && libelle.isEmpty()) return postpaye;
  if (prepaiement == 0 && libelle == prepaye) return S("Tarifs multiples");
  return libelle;
}

QString LibellePaiementIndividu(bool prepaiement) {
  return prepaiement ? S("Individu en prépaiement") : S("Individu en postpaiement");
}

// A wallet that does not follow its regime is answered from its own Prepaiement flag, without a
// query. Otherwise the tariffs of the regime, year and kind are folded one by one; no tariff, like
// an error, gives an empty label.
QString GetLibellePaiementRegime(TZylClientDataSet& requete, const TPorteMonnaieResto& porteMonnaie, int regime,
                                 int annee) {
  if (!porteMonnaie.RespectRegime) return LibellePaiementIndividu(porteMonnaie.Prepaiement);
  // The wallet's class picks the FORFAIT_TICKET value to look for: 1 for TPorteMonnaieForfait, 2
  // for TPorteMonnaieTicket, 0 for another kind.
  const int genre = dynamic_cast<const TPorteMonnaieForfait*>(&porteMonnaie) ? 1
                    : dynamic_cast<const TPorteMonnaieTicket*>(&porteMonnaie) ? 2
                                                                                : 0;
  QString libelle;
  try {
    requete.Close();
    const bool postpaiementActif =
        requete.GetSQLInteger(S("select POSTPAIEMENT_IF_PRELEV from PARAMETRES_GENERAUX")) == 1;
    QString sql = S("select t.PREPAIEMENT ");
    // With the general setting off, a constant 0 takes the column's name, so the loop reads both
    // forms alike and the tariff's own flag is ignored.
    sql += postpaiementActif ? S(",t.POSTPAIEMENT_IF_PRELEV ") : S(" , 0 as POSTPAIEMENT_IF_PRELEV");
    sql += S(" from TARIF t join PRESTATION p on t.PRESTATION = p.id and p.service = 1 ");
    sql += S(" where REGIME= :REGIME and FORFAIT_TICKET= :GENRE and ANNEE = :ANNEE");
    requete.Close();
    requete.SetText(sql);
    requete.Params().ParamByName(S("REGIME")).SetAsInteger(regime);
    requete.Params().ParamByName(S("GENRE")).SetAsInteger(genre);
    requete.Params().ParamByName(S("ANNEE")).SetAsInteger(annee);
    requete.Open();
    for (requete.First(); !requete.Eof(); requete.Next())
      libelle = PlierLibellePaiement(libelle, entierOuNul(requete, "PREPAIEMENT"),
                                     entierOuNul(requete, "POSTPAIEMENT_IF_PRELEV"));
    requete.Close();
  } catch (const std::exception&) {
    // The dataset is the caller's, so it is closed on failure too, and a label folded from only
    // some of the rows is dropped.
    requete.Close();
    return {};
  }
  return libelle;
}

// ---------------------------------------------------------------- wallet pages

namespace {
// Serves both restaurant wallets. The overdraft needs the general setting and a prepaid wallet;
// when it is not shown its text is left unset, so read DecouvertVisible first.
TAffichageResto afficherResto(const TPorteMonnaieResto& w, const QString& libelle, bool gestionDecouvert) {
  TAffichageResto a;
  a.Libelle = libelle;
  a.PrepaiementVisible = !w.RespectRegime;
  a.SoldeRouge = SoldeEnRouge(w.GetSolde());
  a.Montant = MontantToStr(w.GetMontant());
  a.Solde = MontantToStr(w.GetSolde());
  a.DecouvertVisible = gestionDecouvert && w.IsPrepaiement();
  if (a.DecouvertVisible) a.Decouvert = MontantToStr(w.Decouvert);
  return a;
}
}  // namespace

// A null wallet leaves its part of the result at the defaults. The warnings depend on
// WarningsEnabled, but the red balances set by afficherResto do not.
TAffichagePorteMonnaies DisplayPorteMonnaies(const TEntreeAffichage& e) {
  TAffichagePorteMonnaies a;
  if (e.Forfait) a.Forfait = afficherResto(*e.Forfait, e.LibelleForfait, e.GestionDecouvert);
  if (e.Ticket) {
    a.Ticket = afficherResto(*e.Ticket, e.LibelleTicket, e.GestionDecouvert);
    // With several tariffs no single unit amount holds, so it is hidden and the meal credit with
    // it; the single-service mode hides the credit in any case.
    const bool tarifUnique = !e.Ticket->TarifMultiple;
    a.Ticket.MontantUnitaireVisible = tarifUnique;
    a.Ticket.CreditRepasVisible = tarifUnique && !e.FinanceOneService;
  }
  if (e.OneService) a.SoldeOneService = MontantToStr(e.OneService->GetSolde(false));
  if (e.WarningsEnabled) {
    a.WarningForfait = e.Forfait && SoldeEnRouge(e.Forfait->GetSolde());
    a.WarningTicket = e.Ticket && SoldeEnRouge(e.Ticket->GetSolde());
    a.WarningFrais = e.Frais && SoldeEnRouge(e.Frais->GetSolde());
    a.WarningPhotocopie = e.PhotocopieNegatif;
    // Needs the mode as well as the wallet, whereas SoldeOneService above is filled as soon as the
    // wallet exists.
    a.WarningOneService = e.FinanceOneService && e.OneService && SoldeEnRouge(e.OneService->GetSolde(false));
  }
  return a;
}

// Gathers what the two page functions below decide on. The forfait, ticket and fees wallets must
// exist. ShowPorteMonnaiePages also reads CafetUtilise, PhotocopieUtilise and FoyerUtilise, which
// have to come from elsewhere.
TEtatsPorteMonnaie EtatsPorteMonnaie(const TCDMMonnaie& m) {
  TEtatsPorteMonnaie e;
  e.ForfaitTarif = m.PMForfait->TarifExiste;
  e.ForfaitUtilise = m.PMForfait->EstUtiliseForfait();
  e.TicketTarif = m.PMTicket->TarifExiste;
  e.TicketUtilise = m.PMTicket->EstUtilise();
  e.FraisUtilise = m.PMFrais->EstUtilise();
  e.SoldeForfait = m.PMForfait->GetSolde();
  e.SoldeTicket = m.PMTicket->GetSolde();
  return e;
}

// Balances count before tariffs. From PageForfait with a forfait balance of 0 and 12.00 on the
// ticket wallet, the result is PageTicket; with both at 0 it is PageForfait if that has a tariff,
// else PageTicket if that one has, else the current page.
QString SelectPorteMonnaiePage(const QString& pageCourante, const QList<int>& services, const TEtatsPorteMonnaie& e) {
  const QString forfait = S("PageForfait"), ticket = S("PageTicket");
  if (services.contains(1)) {
    // A page other than the two restaurant ones is kept, whatever the balances.
    if (pageCourante != forfait && pageCourante != ticket) return pageCourante;
    if (pageCourante == forfait && e.SoldeForfait.sign() != 0) return forfait;
    // Also reached from PageTicket, where the forfait balance is not looked at: with nothing on
    // the ticket wallet the tariffs decide.
    if (e.SoldeTicket.sign() != 0) return ticket;
    if (e.ForfaitTarif) return forfait;
    if (e.TicketTarif) return ticket;
    return pageCourante;
  }
  // Without the restaurant, the cafeteria replaces even a current page that is still valid.
  if (services.contains(5)) return S("PageCafeteria");
  return pageCourante;
}

// Filters the plan's pages in their order; a page the plan left out cannot come back. When types
// is given it replaces tariff and use for the restaurant pages: 1 shows forfait, 2 ticket, 3 both.
// A given 0 hides both, unlike nullopt, which falls back on the wallets.
QStringList ShowPorteMonnaiePages(const TPlanFiche& plan, std::optional<int> types, const TEtatsPorteMonnaie& e) {
  QStringList pages;
  for (const QString& nom : plan.PagesPorteMonnaie) {
    // Names not tested below, such as PageOneService, stay visible.
    bool visible = true;
    if (nom == QLatin1String("PageForfait"))
      visible = types ? (*types == 1 || *types == 3) : (e.ForfaitTarif || e.ForfaitUtilise);
    else if (nom == QLatin1String("PageTicket"))
      visible = types ? (*types == 2 || *types == 3) : (e.TicketTarif || e.TicketUtilise);
    else if (nom == QLatin1String("PageProduits"))
      visible = e.FraisUtilise;
    else if (nom == QLatin1String("PageCafeteria"))
      visible = e.CafetUtilise;
    else if (nom == QLatin1String("PagePhotocopie"))
      visible = e.PhotocopieUtilise;
    else if (nom == QLatin1String("PageFoyer"))
      visible = e.FoyerUtilise;
    if (visible) pages << nom;
  }
  return pages;
}

// ---------------------------------------------------------------- labels

TLabelBoursier LabelBoursier(bool displayIsBoursier, bool displayMontant, bool retardVisible, Money total) {
  // A total of zero or less gives the default label, even for someone flagged as a scholarship
  // holder.
  if (!displayIsBoursier || total.sign() <= 0) return {};
  TLabelBoursier l;
  l.Largeur = 230;
  // The total is written only when displayMontant is set and retardVisible is not; the width stays
  // the same in both forms.
  l.Texte = displayMontant && !retardVisible ? S("Boursier - Total bourses = ") + MontantToStr(total) + S(" €")
                                             : S("Boursier");
  return l;
}

// The annual wallets (cafeteria, photocopy, foyer) are not counted. The three used here must
// exist.
Money TotalBoursesIndividu(const TCDMMonnaie& m) {
  return m.PMForfait->GetBoursesTotal() + m.PMTicket->GetBoursesTotal() + m.PMFrais->GetBoursesTotal();
}

QString LabelSoldeTrimestreSuivant(TZylClientDataSet& requete, const TCDMMonnaie& m, bool lienOgil) {
  if (lienOgil) return {};
  int affiche = 0;
  try {
    affiche = requete.GetSQLInteger(S("select DISPLAY_SOLDE_TSUIVANT from PARAM_APPLI"));
  } catch (const std::exception&) {
    // A failed read counts as the option being off, so the label is simply empty.
    affiche = 0;
  }
  if (affiche != 1) return {};
  // The next term is worked out in an object of its own, starting from the current figures of m,
  // which must therefore be up to date before this call.
  TPorteMonnaiesSuivant suivant(nullptr, nullptr);
  suivant.Calculer(m.IndividuCourant, m.PMForfait->TarifQuotient, m.PMFrais->SoldeAnterieur, m.PMTicket->GetSolde(),
                   m.PMForfait->GetSolde());
  return S("Solde trim. suivant : ") + MontantToStr(suivant.GetPorteMonnaieForfait()->GetSolde()) + S(" €");
}

// The column counts as soon as it holds a value, whatever that value is. A closed or empty
// dataset, an absent column or an exception gives false.
bool FinDroitsVisible(const DataSet& forfait) {
  try {
    if (!forfait.Active() || forfait.IsEmpty()) return false;
    const Field* f = forfait.FindField(S("finDroits"));
    return f && !f->IsNull();
  } catch (const std::exception&) {
    return false;
  }
}

// With a regime given, its tariffs decide which panels show; otherwise QuotientForfait and
// QuotientTicket do.
TPanneauxQuotient ShowQuotientFamilialPanels(const TEntreeQuotient& e) {
  TPanneauxQuotient p;
  if (!e.UseQuotientFamilial) return p;
  if (e.RegimeDonne) {
    p.Forfait = e.RegimeQuotientForfait;
    p.Ticket = e.RegimeQuotientTicket;
  } else {
    p.Forfait = e.QuotientForfait;
    p.Ticket = e.QuotientTicket;
  }
  // A fallback for when neither panel was chosen: if Forfait is already true,
  // RegimeQuotientAffiche does not add Ticket. It must stay ahead of the dates, which follow the
  // final choice.
  if (!p.Forfait && !p.Ticket && e.RegimeQuotientAffiche) p.Forfait = p.Ticket = true;
  p.DateForfait = p.Forfait && e.QuotientDate;
  p.DateTicket = p.Ticket && e.QuotientDate;
  // Reached only when UseQuotientFamilial is on, so the link alone does not bring the buttons.
  p.BoutonsOgil = e.LienOgil;
  p.CombosFiges = e.LienOgil;
  return p;
}

// Fills the regime's three flags and the date flag that ShowQuotientFamilialPanels reads; the
// other inputs, RegimeDonne among them, stay as the caller set them.
void LireQuotientRegime(TZylClientDataSet& requete, int regime, int annee, TEntreeQuotient& e) {
  // Reset first: the structure may hold the values of another regime, and a failed query must not
  // leave them standing.
  e.RegimeQuotientForfait = e.RegimeQuotientTicket = e.RegimeQuotientAffiche = false;
  e.QuotientDate = false;
  try {
    requete.Close();
    requete.SetText(S("select distinct t.FORFAIT_TICKET from TARIF t join PRESTATION p on p.ID = t.PRESTATION"
                      " where t.REGIME = :REGIME and t.ANNEE = :ANNEE and p.SERVICE = 1"
                      " and t.USE_QUOTIENT_FAMILIAL = 1"));
    requete.Params().ParamByName(S("REGIME")).SetAsInteger(regime);
    requete.Params().ParamByName(S("ANNEE")).SetAsInteger(annee);
    requete.Open();
    for (requete.First(); !requete.Eof(); requete.Next()) {
      // There is at most one row for each kind, and both flags can end up set. A null kind becomes
      // 0 and sets neither.
      const int genre = entierOuNul(requete, "FORFAIT_TICKET").value_or(0);
      if (genre == 1) e.RegimeQuotientForfait = true;
      if (genre == 2) e.RegimeQuotientTicket = true;
    }
    requete.Close();
    requete.SetText(S("select QUOTIENT_FAMILIAL_DISPLAYED from REGIME where ID = :ID"));
    requete.Params().ParamByName(S("ID")).SetAsInteger(regime);
    requete.Open();
    // No such regime, a null and any value other than 1 all read as false.
    e.RegimeQuotientAffiche = !requete.IsEmpty() && entierOuNul(requete, "QUOTIENT_FAMILIAL_DISPLAYED") == 1;
    requete.Close();
  } catch (const std::exception&) {
    requete.Close();
  }
  // Has its own try, so that an error in the regime queries does not prevent reading this general
  // setting.
  try {
    e.QuotientDate = requete.GetSQLInteger(S("select QUOTIENT_FAMILIAL_DATE from PARAMETRES_GENERAUX")) == 1;
  } catch (const std::exception&) {
    e.QuotientDate = false;
  }
}

// ---------------------------------------------------------------- histories

const std::array<QString, 9> NomsVuesHistorique = {
    QStringLiteral("Accès"),           QStringLiteral("Calendrier"),          QStringLiteral("Mouvements"),
    QStringLiteral("Tableau financier"), QStringLiteral("Situation restauration"), QStringLiteral("Limite consommation"),
    QStringLiteral("Retard"),          QStringLiteral("Courriers"),           QStringLiteral("Ticket retard")};

// The two modes without finances get access and calendar only, whatever the other options say.
// Otherwise five views are fixed and the optional ones follow in this order.
QList<int> VuesHistorique(const TEntreeVues& e) {
  if (e.AccesSeul || e.VieScolaireSansFinances) return {VueAcces, VueCalendrier};
  QList<int> vues = {VueAcces, VueCalendrier, VueMouvements, VueTableauFinancier, VueSituationRestauration};
  if (e.LimiteConso) vues << VueLimiteConso;
  if (e.RetardActif) vues << VueRetard;
  if (e.SaveCourrier) vues << VueCourriers;
  if (e.Service10) vues << VueTicketRetard;
  return vues;
}

TEntreeVues EntreeVues(const TContexteFiche& c, bool limiteConso, bool retardActif, bool saveCourrier) {
  TEntreeVues e;
  e.AccesSeul = c.AccesSeul;
  // NoFinances counts only on a school-life workstation; the column alone changes nothing.
  e.VieScolaireSansFinances = c.VieScolaire && c.ParamsVieScolaire.NoFinances == 1;
  e.LimiteConso = limiteConso;
  e.RetardActif = retardActif;
  e.SaveCourrier = saveCourrier;
  e.Service10 = c.Service(10);
  return e;
}

// The passage list's query aliases PASSAGE as "ps": the table's own name is
// not allowed beside its alias.
const QString ChampServicePassage = QStringLiteral("ps.service");
// Goes with the movements view, where the prefix is the table's full name.
const QString ChampServicePorteMonnaie = QStringLiteral("PORTE_MONNAIE.service");

// Access, calendar and movements offer a choice of service and so name the field to filter on. The
// other views have a fixed list or none, with Actif false and Champ left unset.
TComboHistorique ComboHistorique(int code, const TContexteFiche& c) {
  // Keeps the order of the list given, not that of the services in use: {1, 4, 3, 5, 9, 7} with
  // services {1, 2, 5} gives {1, 5}.
  const auto enUsage = [&](const QList<int>& liste) {
    TNumerosServices out;
    for (int s : liste)
      if (c.Service(s)) out << s;
    return out;
  };
  TComboHistorique combo;
  switch (code) {
    case VueAcces:
    case VueCalendrier:
      combo.Champ = ChampServicePassage;
      if (c.VersionImpression) {
        // Service 7 is offered without checking that it is in use, and TousServices keeps its
        // default.
        combo.Services = {7};
      } else {
        combo.Services = enUsage({1, 4, 3, 5, 9, 7});
        combo.TousServices = !c.AccesSeul;
      }
      if (code == VueCalendrier) combo.Selection = 1;
      break;
    case VueMouvements:
      combo.Champ = ChampServicePorteMonnaie;
      combo.Services = enUsage({1, 2, 5, 9, 7});
      combo.TousServices = !c.AccesSeul;
      break;
    case VueTableauFinancier:
    case VueSituationRestauration:
    case VueLimiteConso:
      combo.Services = {1};
      combo.Actif = false;
      break;
    case VueRetard:
      combo.Services = {3};
      combo.Actif = false;
      break;
    case VueCourriers:
      // Takes the service numbers below c_serviceEnd, in use or not, except the number that stands
      // for all services.
      for (int s = 1; s < c_serviceEnd; ++s)
        if (s != C_TousServices) combo.Services << s;
      combo.Actif = false;
      break;
    default:
      // Codes without a service filter, such as VueTicketRetard, end here: the list is neither
      // filled nor active.
      combo.Remplir = false;
      combo.Actif = false;
      break;
  }
  return combo;
}

// ---------------------------------------------------------------- passage list

const QStringList TitresPassages = {QStringLiteral("Date"),    QStringLiteral("Heure"),      QStringLiteral("Badge"),
                                    QStringLiteral("Service"), QStringLiteral("Prestation"), QStringLiteral("Message"),
                                    QStringLiteral("Montant"), QStringLiteral("Aide"),       QStringLiteral("id")};

// Reads the dataset from its first row and leaves it at the end. The cells of a line must follow
// the order of TitresPassages, with the id last; an absent or null column gives an empty cell.
TListePassages RemplirPassages(DataSet& ds, const NomRepasFn& nomRepas) {
  TListePassages l;
  l.Titres = TitresPassages;
  const auto champ = [&](const char* nom) { return ds.FindField(QString::fromLatin1(nom)); };
  const auto date = [](const Field* f) {
    return f && !f->IsNull() ? DisplayFormat::formatDateTime(S("dd/mm/yyyy"), f->AsDateTime()) : QString();
  };
  int ligne = 1;  // the grid's row being filled (row 0: the titles)
  for (ds.First(); !ds.Eof(); ds.Next(), ++ligne) {
    // Doubles the grid when the row being filled comes within three of its size: at 20 lines, row
    // 17 makes it 40.
    if (ligne == l.LignesGrille - 3) l.LignesGrille *= 2;
    const Field* service = champ("SERVICE");
    const int numeroService = service && !service->IsNull() ? service->AsInteger() : 0;
    const Field* reservation = champ("DATE_DE_RESERVATION");
    const Field* dateRepas = champ("DATE_REPAS_RESA");
    const bool estReservation = reservation && !reservation->IsNull();
    QString jour = date(champ("JOUR"));
    // The reservation date wins over the meal date, and the meal date, used for service 4 only,
    // over JOUR. A service 4 row without a meal date keeps JOUR.
    if (estReservation) jour = date(reservation);
    else if (numeroService == 4 && dateRepas && !dateRepas->IsNull()) jour = date(dateRepas);
    const Field* heure = champ("HEURE");
    // Reservations (a reservation date, or the reservation service) have no time.
    const QString texteHeure = estReservation || numeroService == 4 || !heure || heure->IsNull()
                                   ? QString()
                                   : DisplayFormat::formatDateTime(S("hh:nn:ss"), heure->AsDateTime());
    const auto texte = [&](const char* nom) {
      const Field* f = champ(nom);
      return f && !f->IsNull() ? f->AsString() : QString();
    };
    const Field* montant = champ("MONTANT");
    const Money m = montant && !montant->IsNull() ? montant->AsMoney() : Money();
    QString aide;
    // Aid is written for service 1 only, and only when it is above zero.
    if (const Field* f = champ("AIDE"); numeroService == 1 && f && !f->IsNull() && f->AsMoney().sign() > 0)
      aide = MontantToStr(f->AsMoney());
    QString message;
    // Works from the current row of ds, so it has to run before the loop moves on.
    GetPassageLibelle(ds, message, nomRepas);
    l.Lignes << QStringList{jour,
                            texteHeure,
                            texte("BADGE"),
                            texte("DesService"),
                            texte("DesPrestation"),
                            message,
                            m.sign() != 0 ? MontantToStr(m) + QLatin1Char(' ') : QString(),
                            aide,
                            texte("ID")};
  }
  return l;
}

TListePassages LirePassages(TCDM2& cdm2, int individu, const QString& conditionService, bool acceptesSeuls,
                            const NomRepasFn& nomRepas) {
  cdm2.OuvrirPassagesIndividu(individu, acceptesSeuls, DateTime(), conditionService);
  TListePassages l = RemplirPassages(cdm2.PassageIndivSDS, nomRepas);
  // The filling leaves the cursor at the end, so users of this dataset would find no current row
  // without going back to the first.
  cdm2.PassageIndivSDS.First();
  return l;
}

// ---------------------------------------------------------------- financial table

int TTableauTextes::LigneDe(const QString& titre) const {
  // Returns the first match, the titles row included, so with a repeated title only the upper row
  // is found. Empty rows are skipped because first() needs an element.
  for (int i = 0; i < Cellules.size(); ++i)
    if (!Cellules[i].isEmpty() && Cellules[i].first() == titre) return i;
  return -1;
}

const QStringList TitresTableauFinancier = {
    QString(),           QStringLiteral("Antérieur"), QStringLiteral("Montant"), QStringLiteral("Consommé"),
    QStringLiteral("Bourses"), QStringLiteral("Aides"), QStringLiteral("Rem. ordre"), QStringLiteral("Payé"),
    QStringLiteral("Total")};

namespace {
// Starts at 1 because column 0 holds the row's title. The order must match TitresTableauFinancier:
// CTotal is 8, the last of its nine columns.
enum ColonneFinanciere { CAnterieur = 1, CMontant, CConsomme, CBourses, CAides, CRemise, CPaye, CTotal };

// Marks an amount taken off the balance; a zero amount stays blank and does not become a lone "-
// ".
QString moins(Money m) {
  const QString t = TexteMontantTableau(m);
  return t.isEmpty() ? t : S("- ") + t;
}

struct Figures {
  Money anterieur, montant, consomme, bourses, aides, remise, paye, total;
};

Figures figures(const TPorteMonnaie& w) {
  // Filled by position, so reordering the fields of Figures means changing this line and the sum
  // in GridTableauFinancier. Aids start at zero and are read only from restaurant wallets.
  Figures f{w.SoldeAnterieur, w.GetMontant(), w.GetConsomme(), w.GetBoursesTotal(), Money(), w.RemiseOrdre, w.Paye,
            w.GetSolde()};
  if (auto* r = dynamic_cast<const TPorteMonnaieResto*>(&w)) f.aides = r->GetAidesTotal();
  return f;
}

// The row must already have its nine cells, since they are assigned by index. Blank texts are
// written too and replace what a cell held before.
void ecrire(QStringList& ligne, const Figures& f) {
  ligne[CAnterieur] = TexteMontantTableau(f.anterieur);
  ligne[CMontant] = moins(f.montant);
  ligne[CConsomme] = moins(f.consomme);
  ligne[CBourses] = TexteMontantTableau(f.bourses);
  ligne[CAides] = TexteMontantTableau(f.aides);
  ligne[CRemise] = TexteMontantTableau(f.remise);
  ligne[CPaye] = TexteMontantTableau(f.paye);
  ligne[CTotal] = TexteMontantTableau(f.total);
}
}  // namespace

// Row 0 holds the titles, rows 1 and 2 the restaurant. With separate wallets one total row
// follows, four rows in all. In single-service mode come the annual services in use, then "Tous
// services" and "Total".
TTableauTextes GridTableauFinancier(const TEntreeTableauFinancier& e) {
  TTableauTextes t;
  const int colonnes = int(TitresTableauFinancier.size());
  t.Cellules << TitresTableauFinancier;
  const auto ajouter = [&](const QString& titre) {
    QStringList ligne(colonnes);
    ligne[0] = titre;
    t.Cellules << ligne;
    // Gives the row's number and not a reference, because a later append may move the rows in
    // memory.
    return int(t.Cellules.size()) - 1;
  };
  // Default-built wallets take the place of absent ones, so the two restaurant rows exist in both
  // cases and need no null test.
  const TPorteMonnaieForfait vide;
  const TPorteMonnaieTicket videTicket;
  const TPorteMonnaieForfait& forfait = e.Forfait ? *e.Forfait : vide;
  const TPorteMonnaieTicket& ticket = e.Ticket ? *e.Ticket : videTicket;
  ecrire(t.Cellules[ajouter(S("Restauration forfait"))], figures(forfait));
  ecrire(t.Cellules[ajouter(S("Restauration ticket"))], figures(ticket));
  if (!e.FinanceOneService) {
    const int total = ajouter(S("Total"));
    t.Cellules[total][CTotal] = S("0.00");
    // The unrounded figures are added, and rounding comes once, when the sum is written.
    const Figures a = figures(forfait), b = figures(ticket);
    const Figures somme{a.anterieur + b.anterieur, a.montant + b.montant, a.consomme + b.consomme,
                        a.bourses + b.bourses,     a.aides + b.aides,     a.remise + b.remise,
                        a.paye + b.paye,           a.total + b.total};
    ecrire(t.Cellules[total], somme);
    // ecrire has just replaced the cell with a blank if the sum rounds to zero; this puts the
    // visible "0.00" back.
    if (somme.total.round(2).sign() == 0) t.Cellules[total][CTotal] = S("0.00");
  } else {
    const auto annuel = [&](const QString& titre, const TPorteMonnaie* w) {
      // The row is made before the null test, so a service in use without a wallet still shows its
      // title.
      const int r = ajouter(titre);
      if (!w) return;
      t.Cellules[r][CAnterieur] = TexteMontantTableau(w->SoldeAnterieur);
      t.Cellules[r][CConsomme] = moins(w->GetConsomme());
      t.Cellules[r][CPaye] = TexteMontantTableau(w->Paye);
    };
    if (e.ServicesUtilises.contains(5)) annuel(e.LibelleCafeteria, e.Cafeteria);
    if (e.ServicesUtilises.contains(7)) annuel(S("Photocopie"), e.Photocopie);
    if (e.ServicesUtilises.contains(9)) annuel(S("Foyer"), e.Foyer);
    const int tous = ajouter(S("Tous services"));
    const int total = ajouter(S("Total"));
    t.Cellules[total][CTotal] = S("0.00");
    // Blanks "Payé" and "Total" on all rows under the titles, the last one included. In this mode
    // payments and balance are common to the services, so these columns are filled only from
    // OneService below.
    for (int r = 1; r < t.Cellules.size(); ++r) t.Cellules[r][CPaye] = t.Cellules[r][CTotal] = QString();
    if (e.OneService) {
      t.Cellules[tous][CPaye] = TexteMontantTableau(e.OneService->Paye);
      Figures f = figures(*e.OneService);
      // figures() reads aids from restaurant wallets only and calls GetSolde() without an
      // argument, so both values are replaced before the row is written.
      f.aides = e.OneService->GetAidesTotal();
      f.total = e.OneService->GetSolde(false);
      ecrire(t.Cellules[total], f);
    }
  }
  // Styles: the titles, then red in the last column and the last row, the
  // bottom-right cell in bold.
  const int lignes = int(t.Cellules.size());
  for (int r = 0; r < lignes; ++r) {
    QList<TStyleCellule> styles;
    for (int c = 0; c < colonnes; ++c) {
      // The title test comes first, so the label of the last row keeps the title style. With four
      // rows, row 3 is a title in column 0, red in columns 1 to 7 and bold red in column 8.
      if (r == 0 || c == 0) styles << TStyleCellule::Titre;
      else if (r == lignes - 1 && c == colonnes - 1) styles << TStyleCellule::RougeGras;
      else if (r == lignes - 1 || c == colonnes - 1) styles << TStyleCellule::Rouge;
      else styles << TStyleCellule::Normal;
    }
    t.Styles << styles;
  }
  return t;
}

// The pointers are borrowed: m keeps the wallets and must outlive the result, and replacing one of
// its wallets makes the matching pointer stale.
TEntreeTableauFinancier EntreeTableauFinancier(const TCDMMonnaie& m) {
  TEntreeTableauFinancier e;
  e.Forfait = m.PMForfait.get();
  e.Ticket = m.PMTicket.get();
  e.Cafeteria = m.PMCafeteria.get();
  e.Photocopie = m.PMPhotocopie.get();
  e.Foyer = m.PMFoyer.get();
  e.OneService = m.PMOneService.get();
  e.FinanceOneService = m.FinanceOneService;
  e.ServicesUtilises = m.Services;
  return e;
}

// ---------------------------------------------------------------- restaurant situation

TOngletsSituation AfficherSituationRestauration(int individu, int annee, TCDMMonnaie& courant, QObject* connection,
                                                TVarnokeCSv2Ini* ini, const TCibleSituation& forfait,
                                                const TCibleSituation& ticket, const TCibleSituation& tousServices) {
  // A module of its own lists the closed terms, so the lists held by courant are not used for
  // another year. Its general settings are loaded before its current year and single-service flag
  // are consulted.
  TCDMMonnaie module(nullptr, connection, ini, false);
  module.LireParamGeneraux();
  const bool anneeCourante = annee == module.AnneeCourante();
  const auto grille = [&](const TCibleSituation& cible, int sousService, TZylClientDataSet& ouvert) {
    if (cible.InitGrille) cible.InitGrille();
    module.ListerTrimestresClotures(individu, annee, sousService);
    if (cible.Afficher) cible.Afficher(module.ListPMClotureCDS, false);
    // Closed terms come first, then the open one, marked by true. It is added only for the current
    // year, because courant holds the wallets of that year.
    if (anneeCourante && ouvert.Active() && !ouvert.IsEmpty() && cible.Afficher) cible.Afficher(ouvert, true);
  };
  grille(forfait, 1, courant.PorteMonnaieForfaitCDS);
  grille(ticket, 2, courant.PorteMonnaieTicketCDS);
  TOngletsSituation o;
  if (module.FinanceOneService) {
    if (tousServices.InitGrille) tousServices.InitGrille();
    module.ListerTrimestresOneService(individu, annee);
    if (anneeCourante && courant.PMOneService) {
      // A copy, so that each module owns its wallet. It must be in place before the current term
      // is added, and that follows the listing of the closed terms.
      module.PMOneService = std::make_unique<TPorteMonnaieOneServiceFinance>(*courant.PMOneService);
      module.AjouterTrimestreCourantOneService();
    }
    if (tousServices.AfficherUnService)
      tousServices.AfficherUnService(module.ListPMOneServiceCDS, module.TrimestreCourant(),
                                                module.AnneeCourante());
    // The forfait and ticket grids have been filled all the same; only their paid and balance part
    // is hidden, as "Tous services" now carries it.
    if (forfait.MasquerPayeSolde) forfait.MasquerPayeSolde();
    if (ticket.MasquerPayeSolde) ticket.MasquerPayeSolde();
    o.TousServicesVisible = true;
    o.OngletInitial = S("Tous services");
  } else {
    // Opens on the ticket tab when that wallet is in use, so courant.PMTicket must exist in this
    // mode.
    o.OngletInitial = courant.PMTicket->EstUtilise() ? S("Ticket") : S("Forfait");
  }
  return o;
}

// ---------------------------------------------------------------- balances

void RefreshSoldes(TCalculSoldes* calcul, TCDMMonnaie* monnaie, int individu) {
  // Without a calculator nothing is recalculated, so the datasets of monnaie are left as they are.
  if (!calcul) return;
  {
    // Showing the file makes no wallet: a missing one reads empty, and the
    // save makes it when it has something to hold.
    std::optional<TCDMMonnaie::LectureSansCreation> sansCreation;
    // The guard lasts to the end of the block and so covers both calls below. A calculator without
    // a wallet module runs without it.
    if (TCDMMonnaie* m = calcul->CDMMonnaie()) sansCreation.emplace(*m);
    calcul->CalculSoldeIndividu(individu, false);
    calcul->ChargerPorteMonnaiesAnnuels(individu);
  }
  // Comes after the calculation, so that the datasets are refreshed from the new balances, and
  // outside the guard's block.
  if (monnaie) monnaie->UpdateSoldesCDS();
}
