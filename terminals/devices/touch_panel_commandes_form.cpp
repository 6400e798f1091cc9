/*
 * Queues commands for a chosen set of touch panels and shows their history in a grid. The
 * constructor builds both tabs, fills the type list and the checkable panel list from commandes_,
 * then opens the history and binds the grid to it. A command button or Ajouter reads the check
 * marks at the moment of the click and passes commandes_ a type, the checked ids and a flag saying
 * whether the whole list is checked. The history dataset belongs to commandes_, so the grid has to
 * let go of it before the form's members are destroyed.
 */
#include "terminals/devices/touch_panel_commandes_form.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

TFormTouchPanelCommandes::TFormTouchPanelCommandes(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FormTouchPanelCommandes"));
  setWindowTitle(QStringLiteral("Commandes"));
  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));

  auto* page = new QWidget(Pages);
  auto* note = new QLabel(QStringLiteral("TouchPanel : Seuls les TouchPanels dont la propriété ") +
                              QStringLiteral("\"action à executer\"") + QStringLiteral(" est activé sont concernés"),
                          page);
  note->setWordWrap(true);
  note->setStyleSheet(QStringLiteral("color: #a00000;"));
  auto* groupe = new QGroupBox(QStringLiteral("Sélectionner des TouchPanels"), page);
  ListePanneaux = new QListWidget(groupe);
  ListePanneaux->setObjectName(QStringLiteral("ListePanneaux"));
  // Two columns of panels.
  ListePanneaux->setFlow(QListView::TopToBottom);
  ListePanneaux->setWrapping(true);
  // Adjust repeats the wrapping when the list is resized: a taller list fits more 22-pixel rows in
  // a column before the next 200-pixel column starts.
  ListePanneaux->setResizeMode(QListView::Adjust);
  ListePanneaux->setGridSize(QSize(200, 22));
  BtnTous = NamedPushButton(groupe, "BtnTous", QStringLiteral("Tous"));
  BtnAucun = NamedPushButton(groupe, "BtnAucun", QStringLiteral("Aucun"));
  auto* lg = new QVBoxLayout(groupe);
  lg->addWidget(ListePanneaux, 1);
  auto* lb = new QHBoxLayout;
  lb->addWidget(BtnTous);
  lb->addWidget(BtnAucun);
  lb->addStretch(1);
  lg->addLayout(lb);
  BtnOuvrir = NamedPushButton(page, "BtnOuvrir", QStringLiteral("Forcer ouverture"));
  BtnFermer = NamedPushButton(page, "BtnFermer", QStringLiteral("Forcer fermeture"));
  BtnControler = NamedPushButton(page, "BtnControler", QStringLiteral("Contrôler l'accès"));
  ComboTypes = new QComboBox(page);
  ComboTypes->setObjectName(QStringLiteral("ComboTypes"));
  BtnAjouter = NamedPushButton(page, "BtnAjouter", QStringLiteral("Ajouter"));
  BtnRafraichir = NamedPushButton(page, "BtnRafraichir", QStringLiteral("Rafraichir"));
  Historique = new TZyldbGrid(page);
  Historique->setObjectName(QStringLiteral("Historique"));
  Historique->SetReadOnly(true);
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(BtnOuvrir);
  boutons->addWidget(BtnFermer);
  boutons->addWidget(BtnControler);
  boutons->addStretch(1);
  boutons->addWidget(ComboTypes);
  boutons->addWidget(BtnAjouter);
  auto* historiqueHaut = new QHBoxLayout;
  historiqueHaut->addWidget(new QLabel(QStringLiteral("Commandes des cinq derniers jours"), page));
  historiqueHaut->addStretch(1);
  historiqueHaut->addWidget(BtnRafraichir);
  auto* lp = new QVBoxLayout(page);
  lp->addWidget(note);
  lp->addWidget(groupe, 1);
  lp->addLayout(boutons);
  lp->addLayout(historiqueHaut);
  lp->addWidget(Historique, 2);
  Pages->addTab(page, QStringLiteral("Commandes"));

  auto* details = new QWidget(Pages);
  auto* ld = new QVBoxLayout(details);
  auto* texte = new QLabel(QStringLiteral("Une commande est faite quand un TouchPanel l'a exécutée : les colonnes "
                                          "\"Fait à\" et \"Fait lecteur\" sont alors renseignées. Une commande "
                                          "pour tous les TouchPanels a un \"Pour lecteur\" vide."),
                           details);
  texte->setWordWrap(true);
  ld->addWidget(texte);
  ld->addStretch(1);
  Pages->addTab(details, QStringLiteral("Détails"));
  auto* l = new QVBoxLayout(this);
  l->addWidget(Pages);
  resize(720, 560);

  // The type's id travels as item data beside its text; Ajouter reads it back with currentData, so
  // the order of the list doesn't matter.
  for (const auto& t : commandes_.Types()) ComboTypes->addItem(t.Designation, t.Id);
  // Building the item with the list as parent appends it and gives the list its ownership. The id
  // kept under Qt::UserRole is what PanneauxCoches returns, and with every box unchecked at the
  // start, no panel is targeted until the user picks one.
  for (const auto& p : commandes_.Panneaux()) {
    auto* item = new QListWidgetItem(p.Designation, ListePanneaux);
    item->setData(Qt::UserRole, p.Id);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // BtnRafraichir later repeats just this call: the grid stays bound to the same dataset object,
  // so a refresh needs no new SetDataSet or SetColonnes.
  commandes_.OuvrirHistorique();
  Historique->SetDataSet(&commandes_.Historique());
  Historique->SetColonnes({{QStringLiteral("Action"), QStringLiteral("Action"), 150},
                           {QStringLiteral("DEMANDE"), QStringLiteral("Date demande"), 140},
                           {QStringLiteral("Pour lecteur"), QStringLiteral("Pour lecteur"), 90},
                           {QStringLiteral("Fait à"), QStringLiteral("Fait à"), 140},
                           {QStringLiteral("Fait lecteur"), QStringLiteral("Fait lecteur"), 90}});
  Pages->setCurrentIndex(0);

  connect(BtnTous, &QPushButton::clicked, this, [this] { Cocher(true); });
  connect(BtnAucun, &QPushButton::clicked, this, [this] { Cocher(false); });
  // These three buttons send a fixed type, 5, 6 or 7, whatever ComboTypes shows; only Ajouter uses
  // the combo.
  connect(BtnOuvrir, &QPushButton::clicked, this, GuardedSlot([this] { Commander(5); }));
  connect(BtnFermer, &QPushButton::clicked, this, GuardedSlot([this] { Commander(6); }));
  connect(BtnControler, &QPushButton::clicked, this, GuardedSlot([this] { Commander(7); }));
  connect(BtnAjouter, &QPushButton::clicked, this, GuardedSlot([this] { Ajouter(); }));
  connect(BtnRafraichir, &QPushButton::clicked, this, GuardedSlot([this] { commandes_.OuvrirHistorique(); }));
}

// Members are destroyed before the base class deletes the child widgets, so the grid outlives
// commandes_ for a moment. Without this call it would still point to a dataset that is gone.
TFormTouchPanelCommandes::~TFormTouchPanelCommandes() { Historique->SetDataSet(nullptr); }

// Returns the ids in list order, and an empty list when nothing is checked.
QList<int> TFormTouchPanelCommandes::PanneauxCoches() const {
  QList<int> ids;
  for (int i = 0; i < ListePanneaux->count(); ++i)
    if (ListePanneaux->item(i)->checkState() == Qt::Checked) ids << ListePanneaux->item(i)->data(Qt::UserRole).toInt();
  return ids;
}

// The count test matters for an empty list, where 0 checked out of 0 would otherwise pass for
// "all". With three panels, three checks give true, two give false.
bool TFormTouchPanelCommandes::TousCoches() const {
  return ListePanneaux->count() > 0 && PanneauxCoches().size() == ListePanneaux->count();
}

void TFormTouchPanelCommandes::Cocher(bool coche) {
  for (int i = 0; i < ListePanneaux->count(); ++i)
    ListePanneaux->item(i)->setCheckState(coche ? Qt::Checked : Qt::Unchecked);
}

void TFormTouchPanelCommandes::Commander(int type) { commandes_.Commander(type, PanneauxCoches(), TousCoches()); }

void TFormTouchPanelCommandes::Ajouter() {
  // The index is -1 when the combo has no entry. Going on would turn an invalid variant into type
  // 0, which nobody chose.
  if (ComboTypes->currentIndex() < 0) return;
  // A result of 0 is taken to mean that no panel was targeted, and the user is told so.
  if (commandes_.Enregistrer(ComboTypes->currentData().toInt(), PanneauxCoches(), TousCoches()) == 0)
    AfficheMessage(QStringLiteral("Aucun TouchPanel sélectionné"));
}
