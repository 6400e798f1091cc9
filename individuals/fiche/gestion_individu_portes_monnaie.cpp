// The individual's file: the wallet pages inside "Situation" and the
// warnings of their balances (TPortesMonnaieFiche). What they show is drawn
// by the file (gestion_individu_soldes.cpp, rules in fiche_soldes.h).
#include "aids/fiche_frames.h"
#include "aids/quotient/forms_ogil.h"
#include "app/data/cdm.h"
#include "banking/frame_one_service_finance.h"
#include "finance/cdm_monnaie.h"
#include "finance/fiche_frames.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "individuals/fiche/gestion_individu_controles.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "platform/ui/db_controls.h"
#include "terminals/fiche_frames.h"
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace ControlesFiche;

namespace {
// A double click on a control that has no signal for it.
class DoubleClic : public QObject {
public:
  // The filter is made a QObject child of the watched widget, so Qt deletes it together with that
  // widget; a caller can create one with new and keep no pointer.
  DoubleClic(QWidget* cible, std::function<void()> action) : QObject(cible), action_(std::move(action)) {
    cible->installEventFilter(this);
  }
  // Returning true ends the event's journey, so the widget never handles the double click itself;
  // everything else gets false and reaches the widget as usual.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) {
      action_();
      return true;
    }
    return false;
  }

private:
  std::function<void()> action_;
};

// A restaurant wallet's figures, one read-only edit a line, in a grid whose
// third column the page's settings take.
QGridLayout* lignesRestaurant(QWidget* p, DataSet* ds, bool estTicket) {
  // Built with the page as parent, the grid becomes the page's layout, which is how
  // completerPortesMonnaie gets it back later through layout().
  auto* g = new QGridLayout(p);
  // Each entry is "field|caption". The field half binds the edit and also builds the object names:
  // "Solde|Solde" on the forfait page gives LabelSoldeForfait and EditSoldeForfait. Other methods
  // look controls up by these names, so changing a field here means changing those lookups too.
  QStringList lignes = {S("SOLDE_ANTERIEUR|Antérieur"), S("montant|Montant"), S("PAYE|Payé"),
                        S("REMISE_ORDRE|Rem. ordre"), S("BoursesCalcul|Bourses"), S("AidesCalcul|Aides"),
                        S("Solde|Solde")};
  // The ticket page swaps the first two lines for four of its own: mid(2) drops SOLDE_ANTERIEUR
  // and montant and keeps five, giving 4 + 5 = 9 rows against 7 for the forfait.
  if (estTicket) lignes = QStringList{S("REPAS_CONSOMMES|Repas consommés"), S("CONSOMME|Consommé"),
                                      S("montant|Prix du repas"), S("creditRepas|Crédit repas")} + lignes.mid(2);
  int r = 0;
  const QString suffixe = estTicket ? S("Ticket") : S("Forfait");
  for (const QString& l : lignes) {
    const QStringList parts = l.split(QLatin1Char('|'));
    auto* label = new QLabel(parts[1], p);
    label->setObjectName(S("Label") + parts[0] + suffixe);
    auto* e = new TDBEdit(p);
    e->setObjectName(S("Edit") + parts[0] + suffixe);
    e->SetDataSet(ds);
    e->SetDataField(parts[0]);
    SetTag(e, -8);
    g->addWidget(label, r, 0);
    g->addWidget(e, r, 1);
    ++r;
  }
  return g;
}

// The debit's kind of a restaurant wallet (PRELEV_MT_FIXE: 0, 1, ... in the choices' order).
TDBRadioGroup* typePaiement(QWidget* page, const char* nom, DataSet* ds, const QStringList& choix) {
  // A choice's position is the value stored in the field, so the order of the list is part of the
  // data. "Solde" is the second forfait choice, stored as 1, but the third ticket choice, stored
  // as 2; inserting or moving a choice would change the meaning of the values already recorded.
  auto* groupe = nomme(new TDBRadioGroup(page), nom);
  groupe->setTitle(S("Type paiement"));
  QStringList valeurs;
  for (int i = 0; i < choix.size(); ++i) valeurs << QString::number(i);
  groupe->SetItems(choix, valeurs);
  groupe->SetDataSet(ds);
  groupe->SetDataField(S("PRELEV_MT_FIXE"));
  return groupe;
}
}  // namespace

// Packs the bands from left to right, starting at the first band's x even when that one is
// collapsed, and leaves y alone. With the first at x = 10 and 100 wide, then a collapsed one, the
// third lands at 10 + 100 + 4 = 114. Height alone decides: a band that is hidden but not collapsed
// still takes its place.
void TWarnings::Arrange() {
  if (bandes_.isEmpty()) return;
  int x = bandes_.first()->x();
  for (QWidget* b : bandes_) {
    if (b->height() == 0) continue;
    b->move(x, b->y());
    x += b->width() + 4;
  }
}

// A fixed height of zero outlasts a later setVisible(true), so a collapsed band shows nothing even
// when DisplayPorteMonnaies turns it on, and Arrange skips it. The one-service and frais bands
// keep their height.
void TWarnings::CollapseForOneService() {
  for (QWidget* b : bandes_)
    if (b->objectName() != QLatin1String("WarningOneServiceSolde") && b->objectName() != QLatin1String("WarningFraisSolde"))
      b->setFixedHeight(0);
}

void TWarnings::SetAllVisible(bool visible) {
  for (QWidget* b : bandes_) b->setVisible(visible);
}

// Must run before completerPortesMonnaie and the two relier methods, which use the pages and
// controls created here without testing them. The page must already have a QGridLayout, as the
// cast is not checked.
void TPortesMonnaieFiche::construirePortesMonnaie(QWidget* pageSituation) {
  auto* situation = static_cast<QGridLayout*>(pageSituation->layout());
  TCDMMonnaie* monnaie = CDMMonnaie();

  // Created without a parent; addLayout on the page's grid below takes ownership of it.
  auto* bandes = new QHBoxLayout;
  WarningForfaitSolde = bandeRouge(pageSituation, "WarningForfaitSolde");
  WarningTicketSolde = bandeRouge(pageSituation, "WarningTicketSolde");
  WarningCafetSolde = bandeRouge(pageSituation, "WarningCafetSolde");
  WarningFraisSolde = bandeRouge(pageSituation, "WarningFraisSolde");
  WarningPhotocopieSolde = bandeRouge(pageSituation, "WarningPhotocopieSolde");
  WarningFoyerSolde = bandeRouge(pageSituation, "WarningFoyerSolde");
  WarningOneServiceSolde = bandeRouge(pageSituation, "WarningOneServiceSolde");
  for (QWidget* b : {WarningForfaitSolde, WarningTicketSolde, WarningCafetSolde, WarningFraisSolde,
                     WarningPhotocopieSolde, WarningFoyerSolde, WarningOneServiceSolde}) {
    Warnings.Ajouter(b);
    bandes->addWidget(b);
  }
  // The stretch takes the spare width, so the bands stay together on the left.
  bandes->addStretch(1);
  situation->addLayout(bandes, 1, 0, 1, 2);
  PorteMonnaieTPC = nomme(new QTabWidget(pageSituation), "PorteMonnaieTPC");
  situation->addWidget(PorteMonnaieTPC, 2, 0, 1, 3);
  // The tabs' row gets the extra height when the window grows; the band row above keeps its own.
  situation->setRowStretch(2, 1);
  // Pages are also collected in pagesPM_, and afficherPagesPorteMonnaie uses an index in that list
  // as a tab index. The two orders must stay the same, and the object names must match those used
  // by the plan of visible pages.
  const auto pagePM = [&](const char* nom, const char* titre) { return ajouterPage(PorteMonnaieTPC, pagesPM_, nom, titre); };
  PageForfait = pagePM("PageForfait", "Restaurant Forfait");
  PageTicket = pagePM("PageTicket", "Restaurant Ticket");
  PageCafeteria = pagePM("PageCafeteria", "Cafétéria");
  PageProduits = pagePM("PageProduits", "Produits");
  PagePhotocopie = pagePM("PagePhotocopie", "Photocopie");
  PageFoyer = pagePM("PageFoyer", "Foyer");
  PageOneService = pagePM("PageOneService", "Tous services");

  // Without the wallet module the pages are still built, with a null dataset, so the members used
  // later by the other methods exist in both cases.
  construirePageForfait(monnaie ? &monnaie->PorteMonnaieForfaitCDS : nullptr);
  construirePageTicket(monnaie ? &monnaie->PorteMonnaieTicketCDS : nullptr);
  // The cafeteria and the foyer share one frame class and differ by the number given to the
  // constructor, 5 here and 9 below.
  FrameCafet = remplir(PageCafeteria, new TFramePorteMonnaieCafet(5, PageCafeteria));
  SituationFraisFrame = remplir(PageProduits, new TSituationFraisFrame(PageProduits));
  FramePhotocopieur = remplir(PagePhotocopie, new TFramePhotocopieurIndiv(PagePhotocopie));
  FrameFoyer = remplir(PageFoyer, new TFramePorteMonnaieCafet(9, PageFoyer));
  FrameFoyer->setObjectName(S("FramePorteMonnaieFoyer"));
  FrameOneService = remplir(PageOneService, new TFrameOneServiceFinance(PageOneService));
}

// The settings fill the third column beside the seven figure rows exactly: three boxes in rows 0
// to 2, the group over 3 and 4, the overdraft caption in 5 and its edit in 6.
void TPortesMonnaieFiche::construirePageForfait(DataSet* forfait) {
  auto* gf = lignesRestaurant(PageForfait, forfait, false);
  CheckRespectForfait = caseDB(PageForfait, "CheckRespectForfait", S("Suivre le régime"), forfait, "RESPECT_REGIME");
  CheckPrepaiementForfait = caseDB(PageForfait, "CheckPrepaiementForfait", S("Prépaiement"), forfait, "PREPAIEMENT");
  DBCheckBoxPrelevForfait = caseDB(PageForfait, "DBCheckBoxPrelevForfait", S("Prélèvement"), forfait, "PRELEVEMENT");
  DBRadioGroupPrelevForfait = typePaiement(PageForfait, "DBRadioGroupPrelevForfait", forfait,
                                           {S("Montant fixe (régime)"), S("Solde")});
  EditDecouvertForfait = edit(PageForfait, "EditDecouvertForfait", forfait, "DECOUVERT");
  gf->addWidget(CheckRespectForfait, 0, 2);
  gf->addWidget(CheckPrepaiementForfait, 1, 2);
  gf->addWidget(DBCheckBoxPrelevForfait, 2, 2);
  // Two rows of edits are shorter than a titled group of two choices.
  DBRadioGroupPrelevForfait->setMinimumHeight(DBRadioGroupPrelevForfait->sizeHint().height());
  gf->addWidget(DBRadioGroupPrelevForfait, 3, 2, 2, 1);
  gf->addWidget(nomme(new QLabel(S("Decouvert autorisé"), PageForfait), "LabelDecouvertForfait"), 5, 2);
  gf->addWidget(EditDecouvertForfait, 6, 2);
}

// Laid out like the forfait page, but the group has three choices and spans rows 3 to 5, which
// pushes the overdraft caption to row 6 and its edit to row 7. Of the nine rows, the last has no
// setting beside it.
void TPortesMonnaieFiche::construirePageTicket(DataSet* ticket) {
  auto* gt = lignesRestaurant(PageTicket, ticket, true);
  CheckRespectTicket = caseDB(PageTicket, "CheckRespectTicket", S("Suivre le régime"), ticket, "RESPECT_REGIME");
  CheckPrepaiementTicket = caseDB(PageTicket, "CheckPrepaiementTicket", S("Prépaiement"), ticket, "PREPAIEMENT");
  CheckPrelevTicket = caseDB(PageTicket, "CheckPrelevTicket", S("Prélèvement"), ticket, "PRELEVEMENT");
  DBRadioGroupPrelevTicket = typePaiement(PageTicket, "DBRadioGroupPrelevTicket", ticket,
                                          {S("Consommés"), S("Montant fixe (régime)"), S("Solde")});
  EditDecouvertTicket = edit(PageTicket, "EditDecouvertTicket", ticket, "DECOUVERT");
  gt->addWidget(CheckRespectTicket, 0, 2);
  gt->addWidget(CheckPrepaiementTicket, 1, 2);
  gt->addWidget(CheckPrelevTicket, 2, 2);
  gt->addWidget(DBRadioGroupPrelevTicket, 3, 2, 3, 1);
  gt->addWidget(nomme(new QLabel(S("Decouvert autorisé"), PageTicket), "LabelDecouvertTicket"), 6, 2);
  gt->addWidget(EditDecouvertTicket, 7, 2);
}

// Adds what goes under the figures and connects the boxes to the payment caption. The window
// passed in is both the root of the lookups by name and the context of the connections, which
// therefore end with it.
void TPortesMonnaieFiche::completerPortesMonnaie(QWidget* fenetre) {
  // The last three parameters are references to the members, so one call creates the panel and
  // fills the combo, button and date fields of its page. Panel, button and date start hidden;
  // ShowQuotientFamilialPanels decides later which of them appear.
  const auto pageQuotient = [&](QWidget* pagePM, const char* nomPanel, const char* nomCombo, const char* nomBouton,
                                QComboBox*& combo, QPushButton*& bouton, TFrameDateQF*& date) {
    auto* panel = nomme(new QWidget(pagePM), nomPanel);
    auto* l = new QHBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(S("Quotient familial"), panel));
    combo = nomme(new QComboBox(panel), nomCombo);
    bouton = nomme(new QPushButton(S("..."), panel), nomBouton);
    bouton->setToolTip(S("Modifier le quotient familial"));
    bouton->setFixedWidth(26);
    bouton->hide();
    date = new TFrameDateQF(panel);
    date->hide();
    l->addWidget(combo);
    l->addWidget(bouton);
    l->addWidget(date);
    panel->hide();
    return panel;
  };
  auto* gf = static_cast<QGridLayout*>(PageForfait->layout());
  auto* gt = static_cast<QGridLayout*>(PageTicket->layout());
  LabelPaiementForfait = nomme(new QLabel(PageForfait), "LabelPaiementForfait");
  LabelPaiementTicket = nomme(new QLabel(PageTicket), "LabelPaiementTicket");
  LabelSoldeSuivantForfait = nomme(new QLabel(PageForfait), "LabelSoldeSuivantForfait");
  LabelSoldeSuivantTicket = nomme(new QLabel(PageTicket), "LabelSoldeSuivantTicket");
  LabelFinDroits = nomme(new QLabel(S("Fin de droits"), PageForfait), "LabelFinDroits");
  EditFinDroits = nomme(new TDBEdit(PageForfait), "EditFinDroits");
  EditFinDroits->SetDataSet(CDMMonnaie() ? &CDMMonnaie()->PorteMonnaieForfaitCDS : nullptr);
  EditFinDroits->SetDataField(S("finDroits"));
  SetTag(EditFinDroits, -8);
  // The caption and its edit start hidden and are shown or hidden as a pair by
  // DisplayPorteMonnaies.
  LabelFinDroits->hide();
  EditFinDroits->hide();
  for (QLabel* l : {LabelPaiementForfait, LabelPaiementTicket}) l->setStyleSheet(S("font-weight: bold"));
  PanelQuotientForfait = pageQuotient(PageForfait, "PanelQuotientForfait", "ComboQuotientForfait",
                                      "ButtonQuotientFamForfait", ComboQuotientForfait, ButtonQuotientFamForfait,
                                      FrameDateQFForfait);
  PanelQuotientTicket = pageQuotient(PageTicket, "PanelQuotientTicket", "ComboQuotientTicket",
                                     "ButtonQuotientFamTicket", ComboQuotientTicket, ButtonQuotientFamTicket,
                                     FrameDateQFTicket);
  // Both counts are taken before anything is added, because each new row would change rowCount().
  // The forfait grid gives 7, so its additions go to rows 7 to 10; the ticket grid gives 9, so its
  // own go to rows 9 to 11.
  const int basF = gf->rowCount(), basT = gt->rowCount();
  gf->addWidget(LabelPaiementForfait, basF, 0, 1, 3);
  gf->addWidget(LabelSoldeSuivantForfait, basF + 1, 0, 1, 2);
  gf->addWidget(LabelFinDroits, basF + 2, 0);
  gf->addWidget(EditFinDroits, basF + 2, 1);
  gf->addWidget(PanelQuotientForfait, basF + 3, 0, 1, 3);
  gt->addWidget(LabelPaiementTicket, basT, 0, 1, 3);
  gt->addWidget(LabelSoldeSuivantTicket, basT + 1, 0, 1, 2);
  gt->addWidget(PanelQuotientTicket, basT + 2, 0, 1, 3);
  // These captions were created without a member to hold them, so they are reached by object name;
  // one that is not found is skipped.
  for (const char* nom : {"LabelDecouvertForfait", "LabelDecouvertTicket"})
    if (auto* l = fenetre->findChild<QLabel*>(QString::fromLatin1(nom))) l->setText(S("Découvert autorisé"));
  if (auto* l = fenetre->findChild<QLabel*>(S("LabelmontantTicket"))) l->setText(S("Montant unitaire"));
  // Stays empty until DisplayPorteMonnaies finds it by name and writes the balance, which it does
  // when FinanceOneService is on.
  auto* soldeTous = nomme(new QLabel(PageOneService), "LabelSoldeOneService");
  soldeTous->setStyleSheet(S("font-weight: bold"));
  PageOneService->layout()->addWidget(soldeTous);

  // While editing: the payment kind follows the boxes.
  const auto reactions = [fenetre](TZylDBCheckBox* respect, TZylDBCheckBox* prepaiement, QLabel* libelle) {
    // The signal is clicked, not toggled, so a box changed by code does not trigger this.
    // Following the regime hides the prepayment box; leaving it shows the box again and clears the
    // caption, which is no longer the regime's.
    QObject::connect(respect, &QCheckBox::clicked, fenetre, [respect, prepaiement, libelle] {
      prepaiement->setVisible(!respect->isChecked());
      if (!respect->isChecked()) libelle->clear();
    });
    // The prepayment box rewrites the caption just when the regime is not followed; otherwise the
    // text drawn from the regime stays.
    QObject::connect(prepaiement, &QCheckBox::clicked, fenetre, [respect, prepaiement, libelle] {
      if (!respect->isChecked()) libelle->setText(LibellePaiementIndividu(prepaiement->isChecked()));
    });
  };
  reactions(CheckRespectForfait, CheckPrepaiementForfait, LabelPaiementForfait);
  reactions(CheckRespectTicket, CheckPrepaiementTicket, LabelPaiementTicket);
}

void TPortesMonnaieFiche::relierPortesMonnaie(TFGestionIndividu& fiche) {
  // The debit boxes: the kind group follows its "Prélèvement"; ticked with
  // no kind, the ticket takes the default kind and the forfait asks for one.
  QObject::connect(DBCheckBoxPrelevForfait, &QCheckBox::toggled, &fiche, [this, &fiche](bool coche) {
    // toggled also fires when code changes the box, for instance while another record is being
    // shown, so BrowseMode is tested at that moment and the group's state is left alone while
    // browsing.
    if (!fiche.BrowseMode) DBRadioGroupPrelevForfait->setEnabled(coche);
  });
  QObject::connect(CheckPrelevTicket, &QCheckBox::toggled, &fiche, [this, &fiche](bool coche) {
    if (!fiche.BrowseMode) DBRadioGroupPrelevTicket->setEnabled(coche);
  });
  QObject::connect(DBCheckBoxPrelevForfait, &QCheckBox::clicked, &fiche, GuardedSlot([this] {
    if (DBCheckBoxPrelevForfait->isChecked() && DBRadioGroupPrelevForfait->ItemIndex() < 0)
      AfficheMessage(S("Veuillez choisir entre \"Prélèvement montant fixe\" et \"Prélèvement solde\""));
  }));
  QObject::connect(CheckPrelevTicket, &QCheckBox::clicked, &fiche, GuardedSlot([this] {
    // Nothing to do when the box was just unticked or a kind is already chosen; a negative
    // ItemIndex means no choice is selected.
    if (!CheckPrelevTicket->isChecked() || DBRadioGroupPrelevTicket->ItemIndex() >= 0) return;
    TCDMMonnaie* m = CDMMonnaie();
    // The default kind is written to the field, not to the group, and just while the dataset is
    // being edited.
    if (Tcdm* c = cdm(); c && m && m->PorteMonnaieTicketCDS.IsEditing())
      m->PorteMonnaieTicketCDS.FieldByName(S("PRELEV_MT_FIXE")).SetAsInteger(c->ModePrelevementTicketDefaut());
    // The group is read again after the write: the message appears if it still has no choice, as
    // when the dataset was not in editing and no default could be set.
    if (DBRadioGroupPrelevTicket->ItemIndex() < 0)
      AfficheMessage(S("Veuillez choisir entre \"Prélèvement du consommé\", \"Prélèvement d'un montant fixe\" et "
                       "\"Prélèvement du solde\""));
  }));
}

void TPortesMonnaieFiche::relierActionsPortesMonnaie(TFGestionIndividu& fiche) {
  // The family-quotient dialog of the OGIL link: the "..." of each restaurant page's quotient panel.
  for (QPushButton* b : {ButtonQuotientFamForfait, ButtonQuotientFamTicket}) {
    b->setToolTip(S("Modifier le quotient familial"));
    SetTag(b, -9);
    relierClic(b, fiche, &TFGestionIndividu::ButtonQuotientFamTicketClick);
  }
  // The name comes from lignesRestaurant: "Edit", the field REMISE_ORDRE, then "Forfait". The
  // ticket page has a similar edit, which gets no double click here.
  if (auto* remiseOrdre = fiche.findChild<TDBEdit*>(S("EditREMISE_ORDREForfait")))
    new DoubleClic(remiseOrdre, GuardedSlot([&fiche] { fiche.DBEdit18DblClick(); }));
}
