// The individual's file: the "Historiques" page (TPageHistoriquesFiche),
// the view and service choices over the views' notebook. What the views
// show is drawn by the file (gestion_individu_soldes.cpp).
#include "access/fiche_frames.h"
#include "access/retards.h"
#include "finance/cdm_monnaie.h"
#include "finance/fiche_frames.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_combo_box.h"
#include "individuals/fiche/gestion_individu_controles.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "letters/archive_courrier_frames.h"
#include "terminals/fiche_frames.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableWidget>

// Builds the histories page and ties it to the form. A combo chooses a view, and the view's code
// is also the index of its page in HistCorpsP, so the pages have to be added in code order, 0 to
// 8. construirePageHistoriques creates the widgets and has to run before relierPageHistoriques,
// which fills the combo with the views in use, sets the year and connects the signals. A user's
// choice then turns the page and asks the form to draw the data; nothing is read for display here.
// The widgets belong to their Qt parents.
void TPageHistoriquesFiche::construirePageHistoriques(TFGestionIndividu& fiche) {
  auto* hist = new QVBoxLayout(Historiques);
  auto* entete = new QHBoxLayout;
  HistoriqueCB = nomme(new TZylComboBox(Historiques), "HistoriqueCB");
  ComboServiceHistorique = nomme(new TZylComboBox(Historiques), "ComboServiceHistorique");
  HistoriqueCB->setMinimumWidth(180);
  ComboServiceHistorique->setMinimumWidth(160);
  SetTag(HistoriqueCB, -9);
  SetTag(ComboServiceHistorique, -10);  // enabled by the view shown
  entete->addWidget(HistoriqueCB);
  entete->addWidget(ComboServiceHistorique);
  entete->addStretch(1);
  hist->addLayout(entete);
  HistCorpsP = nomme(new QStackedWidget(Historiques), "HistCorpsP");
  SetTag(HistCorpsP, -9);  // the histories are browsed whatever the edit state
  hist->addWidget(HistCorpsP, 1);
  // A page's index is the rank of its call to pageVue, so a page added in the middle would shift
  // the later ones away from their view codes. The layout installed here is what the callers fetch
  // back with layout().
  const auto pageVue = [this](const char* nom) {
    auto* p = nomme(new QWidget(HistCorpsP), nom);
    SetTag(p, -9);
    new QVBoxLayout(p);
    HistCorpsP->addWidget(p);
    return p;
  };
  // 0 "Accès": the passages.
  QWidget* acces = pageVue("HistPageAcces");
  auto* barre = new QHBoxLayout;
  CheckBoxRefus = nomme(new QCheckBox(S("Ne pas afficher les refus"), acces), "CheckBoxRefus");
  ButtonRafraichir = nomme(new QPushButton(S("Rafraichir"), acces), "ButtonRafraichir");
  SetTag(CheckBoxRefus, -9);
  SetTag(ButtonRafraichir, -9);
  barre->addWidget(CheckBoxRefus);
  barre->addWidget(ButtonRafraichir);
  barre->addStretch(1);
  // layout() returns the base QLayout, which has no addLayout; the cast holds because pageVue
  // installed a QVBoxLayout.
  static_cast<QVBoxLayout*>(acces->layout())->addLayout(barre);
  PassageGrid = nomme(new QTableWidget(fiche.Passages.LignesGrille - 1, int(TitresPassages.size()), acces), "PassageGrid");
  PassageGrid->setHorizontalHeaderLabels(TitresPassages);
  PassageGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PassageGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  PassageGrid->verticalHeader()->hide();
  PassageGrid->horizontalHeader()->setStretchLastSection(true);
  // Widths go by position, from 82 for column 0 to 50 for column 8, so a title inserted in
  // TitresPassages needs its width inserted at the same rank.
  const int largeurs[] = {82, 64, 60, 96, 96, 230, 70, 56, 50};
  for (int c = 0; c < int(std::size(largeurs)); ++c) PassageGrid->setColumnWidth(c, largeurs[c]);
  // The vertical header is hidden but still governs the row height, 22 pixels here.
  PassageGrid->verticalHeader()->setDefaultSectionSize(22);
  SetTag(PassageGrid, -9);
  acces->layout()->addWidget(PassageGrid);
  // 1 "Calendrier", 2 "Mouvements".
  FrameCalendrierPassages = new TFrameCalendrierPassages(pageVue("HistPageCalendrier"));
  // The new page is found again by its index: this is the second call to pageVue, hence widget(1).
  HistCorpsP->widget(1)->layout()->addWidget(FrameCalendrierPassages);
  FrameHistoriqueMouvement = new TFrameHistoriqueMouvement(pageVue("HistPageMouvements"));
  // A callback member, not a Qt signal: nothing disconnects it by itself, and it holds the form by
  // reference, so the form has to outlive the calls.
  FrameHistoriqueMouvement->OnMouvementGridDblClick = [&fiche] { fiche.FrameHistoriqueMouvement1MouvementGridDblClick(); };
  HistCorpsP->widget(2)->layout()->addWidget(FrameHistoriqueMouvement);
  // 3 "Tableau financier".
  QWidget* tableau = pageVue("HistPageTableauFinancier");
  GridTableauFinancier = nomme(new QTableWidget(tableau), "GridTableauFinancier");
  // Both headers are hidden below, so a title in this grid has to be written in its cells.
  GridTableauFinancier->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GridTableauFinancier->horizontalHeader()->hide();
  GridTableauFinancier->verticalHeader()->hide();
  GridTableauFinancier->setSelectionMode(QAbstractItemView::NoSelection);
  SetTag(GridTableauFinancier, -9);
  tableau->layout()->addWidget(GridTableauFinancier);
  // 4 "Situation restauration": the year and the three grids.
  QWidget* situation = pageVue("HistPageSituation");
  auto* annee = new QHBoxLayout;
  annee->addWidget(new QLabel(S("Année"), situation));
  EditAnnee = nomme(new QSpinBox(situation), "EditAnnee");
  // The spin box clamps what it is given: a year of 0 would show as 1990.
  EditAnnee->setRange(1990, 2100);
  SetTag(EditAnnee, -9);
  annee->addWidget(EditAnnee);
  annee->addStretch(1);
  static_cast<QVBoxLayout*>(situation->layout())->addLayout(annee);
  SituationTPC = nomme(new QTabWidget(situation), "SituationTPC");
  SituationResto = new TSituationResto(SituationTPC);
  SituationRestoTicket = new TSituationResto(SituationTPC);
  SituationRestoOneService = new TSituationResto(SituationTPC);
  SituationTPC->addTab(SituationResto, S("Forfait"));
  SituationTPC->addTab(SituationRestoTicket, S("Ticket"));
  SituationTPC->addTab(SituationRestoOneService, S("Tous services"));
  situation->layout()->addWidget(SituationTPC);
  // 5 to 8: the frames of the other subsystems.
  FrameLimiteConso = new TFrameLimiteConso(pageVue("HistPageLimiteConso"));
  HistCorpsP->widget(5)->layout()->addWidget(FrameLimiteConso);
  FrameRetard = new TFrameRetard(pageVue("HistPageRetard"));
  HistCorpsP->widget(6)->layout()->addWidget(FrameRetard);
  FrameArchiveCourrierHisto = new TFrameArchiveCourrier(pageVue("HistPageCourriers"));
  // The informations page holds a frame of the same class; a name of its own keeps the two apart
  // in a search by object name.
  FrameArchiveCourrierHisto->setObjectName(S("FrameArchiveCourrierHisto"));
  HistCorpsP->widget(7)->layout()->addWidget(FrameArchiveCourrierHisto);
  FrameTicketRetard = new TFrameTicketRetard(pageVue("HistPageTicketRetard"));
  HistCorpsP->widget(8)->layout()->addWidget(FrameTicketRetard);
}

// Runs once the page is built. The combo and the year are set before their signals are connected,
// so this first filling asks the form for nothing.
void TPageHistoriquesFiche::relierPageHistoriques(TFGestionIndividu& fiche) {
  TCDMMonnaie* m = CDMMonnaie();
  const bool saveCourrier = GlobalIni() && GlobalIni()->SaveCourrier;
  HistoriqueCB->Clear();
  // Each item carries its view code as ID because the row is not the code: if view 5 is left out,
  // view 6 sits on row 5 but still gives 6. Without the money module the consumption limit counts
  // as inactive.
  for (int code : VuesHistorique(EntreeVues(fiche.Contexte, m && m->LimiteConsoActive, TRetards::LireActif(), saveCourrier)))
    HistoriqueCB->AjouterItem(QString::number(code), NomsVuesHistorique[size_t(code)]);
  // Row 0 and page 0 agree as long as VuesHistorique lists code 0 first.
  HistoriqueCB->setCurrentIndex(0);
  HistCorpsP->setCurrentIndex(0);
  if (m) {
    // A current year of 0 is taken as parameters not read yet, so they are loaded before the year
    // is shown.
    if (m->AnneeCourante() == 0) m->LireParamGeneraux();
    EditAnnee->setValue(m->AnneeCourante());
  }
  // activated comes from a user's choice alone; a setCurrentIndex made by the code does not redraw
  // the view.
  QObject::connect(HistoriqueCB, QOverload<int>::of(&QComboBox::activated), &fiche, GuardedSlot([this, &fiche](int) {
            // A negative ID falls back to page 0.
            const int code = qMax(0, HistoriqueCB->GetSelectedIntID());
            HistCorpsP->setCurrentIndex(code);
            // The page turns even with no individual loaded, but the drawing waits for an ID above
            // 0.
            if (fiche.Fiche() && fiche.Fiche()->IdCourant() > 0) fiche.ShowHistorique(true);
          }));
  QObject::connect(ComboServiceHistorique, QOverload<int>::of(&QComboBox::activated), &fiche,
                   GuardedSlot([&fiche](int) { fiche.ShowHistorique(false); }));
  // clicked, not toggled: ticking the box from code does not reload the passages.
  QObject::connect(CheckBoxRefus, &QCheckBox::clicked, &fiche, GuardedSlot([&fiche](bool) { fiche.AfficherPassages(); }));
  QObject::connect(ButtonRafraichir, &QPushButton::clicked, &fiche, GuardedSlot([&fiche](bool) { fiche.AfficherPassages(); }));
  QObject::connect(EditAnnee, QOverload<int>::of(&QSpinBox::valueChanged), &fiche, GuardedSlot([this, &fiche](int) {
            // valueChanged also fires when code sets the year, so the change is ignored while
            // another page of the file is in front.
            if (fiche.InformationTPC->currentWidget() == Historiques) fiche.AfficherSituationRestauration();
          }));
  QObject::connect(fiche.InformationTPC, &QTabWidget::currentChanged, &fiche, GuardedSlot([this, &fiche](int) {
            // Coming back to the page redraws it while browsing; during an edit the tab change
            // leaves it as it was.
            if (fiche.InformationTPC->currentWidget() == Historiques && fiche.BrowseMode) fiche.ShowHistorique(false);
          }));
}

