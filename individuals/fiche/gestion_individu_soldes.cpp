// The individual's file: the wallet pages of "Situation" and the history
// views of "Historiques". The rules are in fiche_soldes.h; here they are
// drawn.
#include "access/fiche_frames.h"
#include "access/retards.h"
#include "access/services_combo.h"
#include "aids/fiche_frames.h"
#include "aids/quotient/forms_ogil.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "app/data/cdm_modules.h"
#include "banking/frame_one_service_finance.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/fiche_frames.h"
#include "foundation/common/amount_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "letters/archive_courrier_frames.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/nomme.h"
#include "terminals/fiche_frames.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// Null when there is no server module; callers must allow for it.
SqlConnection* connexion() { return ServeurRDM() ? ServeurRDM()->Database() : nullptr; }

// A dataset created locally has to pass through here before a rule function queries with it. The
// server module's connection comes first, the global one is the fallback.
void lier(TZylClientDataSet& ds) {
  if (SqlConnection* c = connexion())
    ds.SetConnection(c);
  else
    BindToGlobalConnection(ds);
}

// The header colour of the program's grids.
const QColor CouleurTitres(0x2f, 0x4f, 0x7f);

// Accepts null, so the result of findChild can be passed directly. Black is set explicitly to
// remove the red left by the individual shown before.
void colorerSolde(QWidget* edit, bool rouge) {
  if (edit) edit->setStyleSheet(rouge ? S("color: red") : S("color: black"));
}
}  // namespace

// ---------------------------------------------------------------- balances and wallet pages

void TFGestionIndividu::RefreshSoldes() {
  ::RefreshSoldes(CalculSoldes(), CDMMonnaie(), fiche_->IdCourant());
  // Drawing comes after the calculation, since it reads the wallets that the calculation has just
  // been given to update.
  DisplayPorteMonnaies();
}

// Gathers the wallets, captions and options into one entry, lets the free function of the same
// name decide, then applies its answer to the controls. Without the wallet module it returns at
// once and the pages keep what they showed.
void TFGestionIndividu::DisplayPorteMonnaies() {
  TCDMMonnaie* m = CDMMonnaie();
  if (!m) return;
  const int id = fiche_->IdCourant();
  const Field* champRegime = fiche_->Individu().Active() ? fiche_->Individu().FindField(S("REGIME")) : nullptr;
  // The regime is 0 when the record is closed, the field is absent or its value is null.
  const int regime = champRegime && !champRegime->IsNull() ? champRegime->AsInteger() : 0;
  TZylClientDataSet requete;
  lier(requete);
  TEntreeAffichage e;
  // These are borrowed pointers; the wallets still belong to the module.
  e.Forfait = m->PMForfait.get();
  e.Ticket = m->PMTicket.get();
  e.Frais = m->PMFrais.get();
  e.OneService = m->PMOneService.get();
  e.LibelleForfait = GetLibellePaiementRegime(requete, *m->PMForfait, regime, m->AnneeCourante());
  e.LibelleTicket = GetLibellePaiementRegime(requete, *m->PMTicket, regime, m->AnneeCourante());
  e.GestionDecouvert = m->GestionDecouvert;
  e.FinanceOneService = m->FinanceOneService;
  e.WarningsEnabled = WarningsEnabled;
  // The photocopy balance comes from its frame and not from a wallet of the module, so the frame
  // must load this individual before it is asked whether the balance is negative.
  FramePhotocopieur->LoadIndividu(id);
  e.PhotocopieNegatif = FramePhotocopieur->SoldeNegatif();
  // The answer is kept in a member, and the name below is a reference to it, not a copy: replacing
  // AffichageSoldes further down would change what the rest of the method reads.
  AffichageSoldes = ::DisplayPorteMonnaies(e);
  const TAffichagePorteMonnaies& a = AffichageSoldes;

  LabelPaiementForfait->setText(a.Forfait.Libelle);
  LabelPaiementTicket->setText(a.Ticket.Libelle);
  CheckPrepaiementForfait->setVisible(a.Forfait.PrepaiementVisible);
  CheckPrepaiementTicket->setVisible(a.Ticket.PrepaiementVisible);
  // These edits were created by lignesRestaurant and are known just by their object names.
  colorerSolde(findChild<QWidget*>(S("EditSoldeForfait")), a.Forfait.SoldeRouge);
  colorerSolde(findChild<QWidget*>(S("EditSoldeTicket")), a.Ticket.SoldeRouge);
  for (const char* nom : {"LabelmontantTicket", "EditmontantTicket"})
    if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(nom))) w->setVisible(a.Ticket.MontantUnitaireVisible);
  for (const char* nom : {"LabelcreditRepasTicket", "EditcreditRepasTicket"})
    if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(nom))) w->setVisible(a.Ticket.CreditRepasVisible);
  // With overdraft management off, the overdraft controls are not touched and keep their current
  // visibility.
  if (m->GestionDecouvert) {
    for (const char* nom : {"LabelDecouvertForfait", "EditDecouvertForfait"})
      if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(nom))) w->setVisible(a.Forfait.DecouvertVisible);
    for (const char* nom : {"LabelDecouvertTicket", "EditDecouvertTicket"})
      if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(nom))) w->setVisible(a.Ticket.DecouvertVisible);
  }
  SituationFraisFrame->Afficher(m->PMFrais.get());
  if (m->FinanceOneService) {
    FrameOneService->Afficher(m->PMOneService.get());
    if (auto* l = findChild<QLabel*>(S("LabelSoldeOneService"))) l->setText(S("Solde tous services : ") + a.SoldeOneService);
  }
  // Five of the seven bands are driven from here; the cafeteria and foyer ones are not. With
  // warnings disabled, no band changes, so one already visible stays so.
  if (WarningsEnabled) {
    WarningForfaitSolde->setVisible(a.WarningForfait);
    WarningTicketSolde->setVisible(a.WarningTicket);
    WarningFraisSolde->setVisible(a.WarningFrais);
    WarningPhotocopieSolde->setVisible(a.WarningPhotocopie);
    WarningOneServiceSolde->setVisible(a.WarningOneService);
  }

  // The scholarship label, the next quarter, the end of rights, the brackets.
  TVarnokeCSv2Ini* ini = GlobalIni();
  // With no settings object the label is on and its amount off. isHidden() tells whether the delay
  // button itself was hidden, whereas isVisible() would also be false whenever a parent page is
  // not on screen.
  const TLabelBoursier boursier = LabelBoursier(!ini || ini->DisplayIsBousier, ini && ini->DisplayIsBousierMontant,
                                                !ButtonRetard->isHidden(), TotalBoursesIndividu(*m));
  LabelisBoursier->setText(boursier.Texte);
  LabelisBoursier->setFixedWidth(boursier.Largeur);
  // The next-quarter text goes to the forfait page alone; the ticket label is cleared below. The
  // width is fixed when there is text to show.
  const QString suivant = LabelSoldeTrimestreSuivant(requete, *m, CdmModules::LienOGIL());
  LabelSoldeSuivantForfait->setText(suivant);
  if (!suivant.isEmpty()) LabelSoldeSuivantForfait->setFixedWidth(200);
  LabelSoldeSuivantTicket->clear();
  const bool finDroits = FinDroitsVisible(m->PorteMonnaieForfaitCDS);
  LabelFinDroits->setVisible(finDroits);
  EditFinDroits->setVisible(finDroits);
  ShowQuotientFamilialPanels();
}

// The rule receives the current page's name, the services and the wallets' states, and answers
// with a page name. The choice therefore depends on the page already open.
void TFGestionIndividu::SelectPorteMonnaiePage() {
  TCDMMonnaie* m = CDMMonnaie();
  if (!m || !PorteMonnaieTPC->currentWidget()) return;
  const QString cible =
      ::SelectPorteMonnaiePage(PorteMonnaieTPC->currentWidget()->objectName(), Contexte.Services, EtatsPorteMonnaie(*m));
  // An unknown page or one whose tab is hidden is ignored, and the current page stays.
  if (QWidget* p = page(cible); p && PorteMonnaieTPC->isTabVisible(PorteMonnaieTPC->indexOf(p)))
    PorteMonnaieTPC->setCurrentWidget(p);
}

// Redraws the figures for a given regime, decides which tabs are visible, then which one is open.
// With a regime of 0 or less the redraw is skipped and the tabs are still settled.
void TFGestionIndividu::afficherPagesPorteMonnaie(int regime) {
  TCDMMonnaie* m = CDMMonnaie();
  // Left empty when there is no module or no regime, which the rule can tell apart from a value of
  // 0.
  std::optional<int> types;
  if (m && regime > 0) {
    types = m->GetTypesTarifRegime(regime);
    // Balances are updated before the drawing that reads them. The panels come last:
    // DisplayPorteMonnaies ends by drawing them without this regime, and in the reverse order
    // would overwrite the result.
    m->UpdateSoldesCDS();
    DisplayPorteMonnaies();
    ShowQuotientFamilialPanels(regime);
  }
  TEtatsPorteMonnaie etats = m ? EtatsPorteMonnaie(*m) : TEtatsPorteMonnaie{};
  // The frames have the last word on these three services and replace whatever the module's states
  // held.
  etats.CafetUtilise = FrameCafet->Utilise();
  etats.PhotocopieUtilise = FramePhotocopieur->ServiceUtilise();
  etats.FoyerUtilise = FrameFoyer->Utilise();
  // Without the module there are no states to weigh, so the plan's own list of pages is used as it
  // is.
  const QStringList visibles = m ? ShowPorteMonnaiePages(Plan, types, etats) : Plan.PagesPorteMonnaie;
  for (int i = 0; i < pagesPM_.size(); ++i)
    PorteMonnaieTPC->setTabVisible(i, visibles.contains(pagesPM_[i]->objectName()));
  // The plan's initial page is opened first because SelectPorteMonnaiePage starts from the current
  // page; swapping the two steps would let the plan undo its choice.
  if (QWidget* initiale = page(Plan.PagePorteMonnaieInitiale);
      initiale && PorteMonnaieTPC->isTabVisible(PorteMonnaieTPC->indexOf(initiale)))
    PorteMonnaieTPC->setCurrentWidget(initiale);
  SelectPorteMonnaiePage();
}

// Works for the regime given or, when it is 0 or less, for the one in the individual's record. The
// entry is handed to the rules even when the quotient is not used, so panels left from an earlier
// call are set again.
void TFGestionIndividu::ShowQuotientFamilialPanels(int regime) {
  TCDMMonnaie* m = CDMMonnaie();
  TEntreeQuotient e;
  e.UseQuotientFamilial = m && m->UseQuotientFamilial();
  e.RegimeDonne = regime > 0;
  if (e.UseQuotientFamilial) {
    // With regime 0 and a record holding 12, the tariff read is that of 12 while RegimeDonne stays
    // false: the rules can still tell a given regime from a recorded one.
    int choisi = regime;
    if (choisi <= 0 && fiche_->Individu().Active())
      if (const Field* f = fiche_->Individu().FindField(S("REGIME")); f && !f->IsNull()) choisi = f->AsInteger();
    TZylClientDataSet requete;
    lier(requete);
    LireQuotientRegime(requete, choisi, m->AnneeCourante(), e);
    e.QuotientForfait = m->PMForfait->TarifQuotient;
    e.QuotientTicket = m->PMTicket->TarifQuotient;
    e.LienOgil = CdmModules::LienOGIL();
  }
  const TPanneauxQuotient p = ::ShowQuotientFamilialPanels(e);
  PanelQuotientForfait->setVisible(p.Forfait);
  PanelQuotientTicket->setVisible(p.Ticket);
  FrameDateQFForfait->setVisible(p.DateForfait);
  FrameDateQFTicket->setVisible(p.DateTicket);
  ButtonQuotientFamForfait->setVisible(p.BoutonsOgil);
  ButtonQuotientFamTicket->setVisible(p.BoutonsOgil);
  // This step works one way: when CombosFiges is false, the combos are left as they were.
  if (p.CombosFiges)
    for (QComboBox* c : {ComboQuotientForfait, ComboQuotientTicket}) {
      SetTag(c, -8);
      c->setEnabled(false);
    }
}

// ---------------------------------------------------------------- histories

void TFGestionIndividu::AfficherVueHistorique(int code) {
  // The view code serves twice, as the ID in the combo and as the page index in HistCorpsP, so the
  // stack's pages must follow the order of the codes. A code missing from the combo changes
  // nothing.
  const int index = HistoriqueCB->IndexOfID(QString::number(code));
  if (index < 0) return;
  HistoriqueCB->setCurrentIndex(index);
  HistCorpsP->setCurrentIndex(code);
  InformationTPC->setCurrentWidget(Historiques);
  // With no individual loaded, the view is opened but nothing is read.
  if (fiche_->IdCourant() > 0) ShowHistorique(true);
}

// Settles the service combo first, then loads the chosen view. The order matters, as several views
// read their service from that combo.
void TFGestionIndividu::ShowHistorique(bool rafraichir) {
  // A negative ID, meaning no selection, falls back to view 0.
  const int code = qMax(0, HistoriqueCB->GetSelectedIntID());
  const int id = fiche_->IdCourant();
  ComboServiceHistorique->setEnabled(true);
  const TComboHistorique combo = ComboHistorique(code, Contexte);
  // The services are read again on request, or when the combo holds fewer than two entries.
  // Filling precedes SelectID, which needs its entry to be in the list.
  if (combo.Remplir && (rafraichir || ComboServiceHistorique->count() < 2))
    RemplirComboServices(ComboServiceHistorique, combo.Services, combo.Champ, combo.TousServices);
  if (combo.Selection > 0) ComboServiceHistorique->SelectID(QString::number(combo.Selection));
  ComboServiceHistorique->setEnabled(combo.Actif);
  HistCorpsP->setCurrentIndex(code);
  switch (code) {
    case VueAcces: AfficherPassages(); break;
    case VueCalendrier: FrameCalendrierPassages->SetIndividu(id, ServiceChoisi(ComboServiceHistorique)); break;
    case VueMouvements: FrameHistoriqueMouvement->Load(id, ServiceChoisi(ComboServiceHistorique)); break;
    case VueTableauFinancier: AfficherTableauFinancier(); break;
    case VueSituationRestauration: AfficherSituationRestauration(); break;
    case VueLimiteConso: FrameLimiteConso->Charger(id); break;
    case VueRetard: FrameRetard->Charger(id); break;
    case VueCourriers: FrameArchiveCourrierHisto->AfficherIndividu(id); break;
    case VueTicketRetard: FrameTicketRetard->ChargerIndividu(id); break;
    default: break;
  }
}

// The cells are emptied before the data module is tested, so without it the previous individual's
// passages do not remain on screen.
void TFGestionIndividu::AfficherPassages() {
  PassageGrid->clearContents();
  TCDM2* c2 = CDM2();
  if (!c2) return;
  // Opens the meals table at the first name needed. A missing module or a failed lookup gives an
  // empty name, so a single error does not stop the whole list.
  const NomRepasFn nomRepas = [](int idRepas) -> QString {
    Tcdm* central = cdm();
    if (!central) return {};
    try {
      if (!central->RepasCDS.Active()) central->RepasCDS.Open();
      return central->RepasCDS.Lookup(S("ID"), idRepas, S("DESIGNATION")).toString();
    } catch (const std::exception&) {
      return {};
    }
  };
  Passages = LirePassages(*c2, fiche_->IdCourant(), ComboServiceHistorique->GetSQLCondition(false),
                          CheckBoxRefus->isChecked(), nomRepas);
  // The grid's title row is its header: one data row less than the grid's count.
  PassageGrid->setRowCount(Passages.LignesGrille - 1);
  for (int r = 0; r < Passages.Lignes.size(); ++r)
    for (int c = 0; c < Passages.Lignes[r].size(); ++c) {
      auto* item = new QTableWidgetItem(Passages.Lignes[r][c]);
      if (c == 2 || c == 6) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The grid takes ownership of the item and deletes any it replaces.
      PassageGrid->setItem(r, c, item);
    }
  if (!Passages.Lignes.isEmpty()) PassageGrid->selectRow(0);
}

void TFGestionIndividu::AfficherTableauFinancier() {
  TCDMMonnaie* m = CDMMonnaie();
  if (!m) return;
  // The computed table stays in a member; the loops below copy its texts and styles into the grid,
  // so Styles must have a cell for every row and column counted.
  TableauFinancier = ::GridTableauFinancier(EntreeTableauFinancier(*m));
  QTableWidget* g = GridTableauFinancier;
  g->clear();
  g->setRowCount(TableauFinancier.Lignes());
  g->setColumnCount(TableauFinancier.Colonnes());
  g->setColumnWidth(0, 120);
  for (int c = 1; c < g->columnCount(); ++c) g->setColumnWidth(c, 86);
  // Ordinary cells take their colours from the window's palette and so follow the current theme;
  // title cells use fixed ones.
  const QColor texte = palette().color(QPalette::WindowText);
  const QColor fond = palette().color(QPalette::Window);
  for (int r = 0; r < TableauFinancier.Lignes(); ++r)
    for (int c = 0; c < TableauFinancier.Colonnes(); ++c) {
      auto* item = new QTableWidgetItem(TableauFinancier.Texte(r, c));
      const TStyleCellule style = TableauFinancier.Styles[r][c];
      // Titles keep the default alignment and the other cells go to the right. Any style other
      // than Titre and Normal is written in red, and RougeGras adds bold.
      if (style == TStyleCellule::Titre) {
        item->setBackground(CouleurTitres);
        item->setForeground(Qt::white);
      } else {
        item->setBackground(fond);
        item->setForeground(style == TStyleCellule::Normal ? texte : QColor(Qt::red));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (style == TStyleCellule::RougeGras) {
          QFont f = item->font();
          f.setBold(true);
          item->setFont(f);
        }
      }
      g->setItem(r, c, item);
    }
}

void TFGestionIndividu::AfficherSituationRestauration() {
  TCDMMonnaie* m = CDMMonnaie();
  if (!m) return;
  // Wraps a frame in four callbacks, so the rule function can fill the three views without knowing
  // their class. The pointer is captured by value because the parameter is gone once the lambda
  // returns.
  const auto cible = [](TSituationResto* s) {
    TCibleSituation c;
    c.InitGrille = [s] { s->InitGrille(); };
    c.Afficher = [s](DataSet& ds, bool courant) { s->Afficher(ds, courant); };
    c.AfficherUnService = [s](DataSet& ds, int t, int a) { s->AfficherUnService(ds, t, a); };
    c.MasquerPayeSolde = [s] { s->MasquerPayeSolde(); };
    return c;
  };
  const TOngletsSituation o =
      ::AfficherSituationRestauration(fiche_->IdCourant(), EditAnnee->value(), *m, connexion(), GlobalIni(),
                                      cible(SituationResto), cible(SituationRestoTicket), cible(SituationRestoOneService));
  // Index 2 must remain the all-services tab; its visibility is set again at each call.
  SituationTPC->setTabVisible(2, o.TousServicesVisible);
  // The starting tab is chosen once, by comparing titles, so later refreshes leave the user on the
  // tab they opened. The flag is set even when no title matches.
  if (!SituationDejaAffichee) {
    for (int i = 0; i < SituationTPC->count(); ++i)
      if (SituationTPC->tabText(i) == o.OngletInitial) SituationTPC->setCurrentIndex(i);
    SituationDejaAffichee = true;
  }
}
