// The individual's file: the navigator, the search filters and the identity
// banner over the pages (TEnteteFiche).
#include "app/data/cdm.h"
#include "app/data/nav_frame.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/saisie_majuscules.h"
#include "individuals/fiche/gestion_individu_controles.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "individuals/photos/frame_photo_display.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "terminals/fiche_frames.h"
#include <QtGui/QAction>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

using namespace ControlesFiche;

// Called from the window's constructor, before creerFiche makes the record object, so it only
// builds controls; except for the reload action, the handlers are connected later by relierEntete
// and relierActionsEntete. ind is null when CDM2() gives nothing, and the edits are then bound to
// no dataset.
void TEnteteFiche::construireEntete(TFGestionIndividu& fiche, QVBoxLayout* racine, DataSet* ind, bool badgesDisponibles) {
  auto* haut = new QHBoxLayout;
  NavFrame1 = new TNavFrame(&fiche);
  // No width cap at first: the stretch of 1 lets the navigator fill the row. RafraichirMiniature
  // later caps it at LargeurNavigateur while a photo is shown.
  NavFrame1->setMaximumWidth(QWIDGETSIZE_MAX);
  haut->addWidget(NavFrame1, 1);
  PanelFiltres = nomme(new QWidget(&fiche), "PanelFiltres");
  auto* filtres = new QHBoxLayout(PanelFiltres);
  filtres->setContentsMargins(0, 0, 0, 0);
  LabelFiltres = nomme(new QLabel(PanelFiltres), "LabelFiltres");
  BtnCancelFiltres = nomme(new QPushButton(S("-"), PanelFiltres), "BtnCancelFiltres");
  BtnCancelFiltres->setFixedWidth(22);
  filtres->addWidget(LabelFiltres);
  filtres->addWidget(BtnCancelFiltres);
  // Stays hidden until AfficherFiltresRecherche has at least one non-empty filter line to show.
  PanelFiltres->hide();
  haut->addWidget(PanelFiltres);
  // The navigator and the banner in a column, the photo thumbnail beside them.
  auto* entete = new QHBoxLayout;
  auto* colonne = new QVBoxLayout;
  colonne->addLayout(haut);
  entete->addLayout(colonne, 1);
  racine->addLayout(entete);

  // The identity banner.
  auto* panel = nomme(new QFrame(&fiche), "IdentitePanel");
  // The member is a plain QWidget pointer, so the frame shape has to be set through the local
  // QFrame.
  IdentitePanel = panel;
  panel->setFrameShape(QFrame::StyledPanel);
  // The selector names the panel itself; a bare background rule would spread to the labels and
  // edits inside it.
  IdentitePanel->setStyleSheet(S("#IdentitePanel { background: #dfe8f5 }"));
  // This layout may not last: AfficherDivisionRegimeBandeau deletes it and places the controls by
  // hand, so a control added here also needs a geometry there.
  auto* bandeau = new QHBoxLayout(IdentitePanel);
  LabelNom = new QLabel(S("Nom"), IdentitePanel);
  Nom = edit(IdentitePanel, "Nom", ind, "NOM");
  SaisieMajuscules(Nom);  // names are kept in capitals
  LabelPrenom = nomme(new QLabel(S("Prénom"), IdentitePanel), "LabelPrenom");
  Prenom = edit(IdentitePanel, "Prenom", ind, "PRENOM");
  LabelBadge = new QLabel(S("Badge"), IdentitePanel);
  BadgeE = edit(IdentitePanel, "BadgeE", ind, "BADGE");
  BadgeE->setMaximumWidth(110);
  // The final true makes edit() set tag -8, the tag appliquerPlan gives to the controls listed in
  // Plan.Desactives.
  EditIndivID = edit(IdentitePanel, "EditIndivID", ind, "ID", true);
  EditIndivID->setMaximumWidth(50);
  LabelDivision2 = nomme(new QLabel(S("Division"), IdentitePanel), "LabelDivision2");
  EditDivision2 = edit(IdentitePanel, "EditDivision2", ind, "DivisionDes", true);
  LabelRegime2 = nomme(new QLabel(S("Régime"), IdentitePanel), "LabelRegime2");
  EditRegime2 = edit(IdentitePanel, "EditRegime2", ind, "RegimeDes", true);
  PanelNoBadgeNum = nomme(new QLabel(S("Badge non enrolé"), IdentitePanel), "PanelNoBadgeNum");
  PanelNoBadgeNum->setStyleSheet(S("background: red; color: white"));
  // MajBadgeNonEnrole shows it for a badge number above 0 that is not enrolled. A label has no
  // click signal, so the window's eventFilter handles the click.
  PanelNoBadgeNum->hide();
  ButtonEnregistrerbadge = nomme(new QPushButton(S("..."), IdentitePanel), "ButtonEnregistrerbadge");
  // The free badge numbers, one of which the edited record takes.
  ButtonBadgesDisponibles = nomme(new QToolButton(IdentitePanel), "ButtonBadgesDisponibles");
  ButtonBadgesDisponibles->setText(S("N°"));
  ButtonBadgesDisponibles->setToolTip(S("Badges disponibles"));
  // Only the starting state: SetEditMode sets the visibility again and enables the button only
  // while BadgeE can be edited.
  ButtonBadgesDisponibles->setVisible(badgesDisponibles);
  ButtonNothing = nomme(new QPushButton(IdentitePanel), "ButtonNothing");
  ImageHK = nomme(new QLabel(S("✋"), IdentitePanel), "ImageHK");
  ImageHK->setToolTip(S("Main enrôlée"));
  ImageHK->hide();
  menuMorphoLoad = new QAction(S("Recharger les enrôlements"), ImageHK);
  menuMorphoLoad->setObjectName(S("menuMorphoLoad"));
  // Connected now but out of reach until activerMorpho attaches the action to the image.
  QObject::connect(menuMorphoLoad, &QAction::triggered, &fiche, GuardedSlot([&fiche] { fiche.menuMorphoLoadClick(); }));
  ButtonNothing->setFixedSize(1, 1);
  // This order is the left-to-right order on screen, while Qt's default Tab order follows
  // creation. ButtonBadgesDisponibles, created after EditRegime2, is thus still shown right after
  // BadgeE.
  for (QWidget* w : std::initializer_list<QWidget*>{LabelNom, Nom, LabelPrenom, Prenom, LabelBadge, BadgeE,
                                                     ButtonBadgesDisponibles, EditIndivID, LabelDivision2, EditDivision2, LabelRegime2,
                                                     EditRegime2, PanelNoBadgeNum, ButtonEnregistrerbadge,
                                                     ButtonNothing, ImageHK})
    bandeau->addWidget(w);
  colonne->addWidget(IdentitePanel);
  FramePhotoDisplay1 = nomme(new TFramePhotoDisplay(&fiche), "FramePhotoDisplay1");
  FramePhotoDisplay1->setFixedWidth(110);
  FramePhotoDisplay1->hide();
  entete->addWidget(FramePhotoDisplay1);
  FrameBadgeOubliPrint = new TFrameBadgeOubliPrint(&fiche);
  entete->addWidget(FrameBadgeOubliPrint, 0, Qt::AlignTop);
  // The same Active flag decides in LoadIndividu whether the frame is loaded for each individual.
  FrameBadgeOubliPrint->setVisible(FrameBadgeOubliPrint->Active);
}

// FormCreate calls this after creerFiche, because the handlers bound here work on the record
// object it creates.
void TEnteteFiche::relierEntete(TFGestionIndividu& fiche) {
  // Without the central module the combo gets no list, but the buttons below are still bound.
  if (Tcdm* c = cdm()) {
    NavFrame1->DBLookupComboBox1->SetListSource(&c->ListIndividuCDS);
    NavFrame1->DBLookupComboBox1->SetListField(S("NOM;PRENOM;BADGE"));
    NavFrame1->DBLookupComboBox1->view()->setMinimumWidth(600);
  }
  NavFrame1->RelierBouton(NavFrame1->Ajouter, GuardedClick([&fiche] { fiche.NavFrame1AjouterClick(); }));
  QObject::connect(ButtonEnregistrerbadge, &QPushButton::clicked, &fiche,
                   GuardedSlot([&fiche] { fiche.ButtonEnregistrerbadgeClick(); }));
  QObject::connect(ButtonBadgesDisponibles, &QToolButton::clicked, &fiche,
                   GuardedSlot([&fiche] { fiche.ButtonBadgesDisponiblesClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Modifier, GuardedClick([&fiche] { fiche.NavFrame1ModifierClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Valider, GuardedClick([&fiche] { fiche.NavFrame1ValiderClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Annuler, GuardedClick([&fiche] { fiche.NavFrame1AnnulerClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Premier, GuardedClick([&fiche] { fiche.NavFrame1PremierClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Precedent, GuardedClick([&fiche] { fiche.NavFrame1PrecedentClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Suivant, GuardedClick([&fiche] { fiche.NavFrame1SuivantClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Dernier, GuardedClick([&fiche] { fiche.NavFrame1DernierClick(); }));
  // activated fires only for a choice made by the user, so the SynchroniserCombo call in
  // LoadIndividu does not start another load. The handler ignores the index and reads the ID of
  // the list's current row.
  QObject::connect(NavFrame1->DBLookupComboBox1, QOverload<int>::of(&QComboBox::activated), &fiche,
                   GuardedSlot([&fiche](int) { fiche.AfficherDetailsIndividu(); }));
  // Passing fiche as context ends the connection with the window. SetEditMode disables this button
  // during an edit, so the list is not unfiltered under a record being typed.
  QObject::connect(BtnCancelFiltres, &QPushButton::clicked, &fiche, [this, &fiche] {
    if (Tcdm* c = cdm()) {
      c->ListIndividuCDS.SetFiltered(false);
      c->ListIndividuCDS.SetFilter(QString());
    }
    // The ids stored by AfficherFiltresRecherche must go with the text, or they would stay pending
    // with nothing on screen to show them.
    fiche.Fiche()->PendingFilter = {};
    LabelFiltres->clear();
    PanelFiltres->hide();
  });
}

// Called by lireContexte only when the biometric users' table is in use; the image then stands for
// an enrolled badge instead of a hand.
void TEnteteFiche::activerMorpho() {
  ImageHK->setToolTip(S("Badge enrôlé"));
  ImageHK->addAction(menuMorphoLoad);
  // With this policy Qt builds the right-click menu from the widget's own actions, so it depends
  // on the addAction above.
  ImageHK->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// The button is created even when it stays hidden, because relierActionsEntete connects it without
// a null check; this must therefore run first.
void TEnteteFiche::completerEntete(bool sousDebogueur) {
  ButtonTableBadgeDebugEDI = nomme(new QPushButton(S("B"), IdentitePanel), "ButtonTableBadgeDebugEDI");
  ButtonTableBadgeDebugEDI->setToolTip(S("Affiche table BADGE (seulement  executionfromEDI)"));
  ButtonTableBadgeDebugEDI->setVisible(sousDebogueur);
  // Once the banner is placed by hand it has no layout, the cast gives null and the button is not
  // positioned.
  if (auto* l = qobject_cast<QBoxLayout*>(IdentitePanel->layout())) l->addWidget(ButtonTableBadgeDebugEDI);
}

void TEnteteFiche::relierActionsEntete(TFGestionIndividu& fiche) {
  relierClic(ButtonTableBadgeDebugEDI, fiche, &TFGestionIndividu::ButtonTableBadgeDebugEDIClick);
  NavFrame1->RelierBouton(NavFrame1->Recherche, GuardedClick([&fiche] { fiche.NavFrame1RechercheClick(); }));
}
