/*
 * Lists the touch panels in a read-only grid and edits the properties of the current one below it.
 * Two tables describe the editors and check boxes; the constructor turns them into controls and
 * binds these, like the grid, to the single dataset of liste_, so moving in the grid changes what
 * they show. Edits stay in that dataset until Valider sends them or Annuler drops them, and Fermer
 * asks what to do with any that remain. An AfterScroll hook keeps the update label in step with
 * the current row and must be removed before the form goes.
 */
#include "terminals/devices/touch_panel_list_form.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/memo_info_form.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/push_button.h"
#include <QtGui/QIntValidator>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {
// Describes one editor row. A max of 0 makes the field read-only; a min above 0 together with a
// max adds the range to the label.
struct Editeur {
  const char* champ;
  const char* libelle;
  int min, max;
};
// The order here is the order of the rows on screen. A new entry needs no other code: the
// constructor creates, binds, locks and releases its editor along with the rest.
const Editeur ChampsEdites[] = {
    {"VERSION", "Version du programme :", 0, 0},
    {"COMNUMBERSERIALBADGEREADER", "Lecteur de badge sur port com", 0, 99},
    {"COMNUMBERRELAY", "Relais sur port com", 0, 99},
    {"COMNUMBERCOMPTEUR", "Compteur sur port com", 0, 99},
    {"OPENRELAYDELAY_MS", "Temps d'ouverture du relais (ms)", 50, 5000},
    {"DISPLAYMSGACCESDELAY_MS", "Temps d'affichage des messages (ms) ", 2000, 15000},
    {"TIMEOUT_CHECKACCES_MS", "Délai max d'attente de la réponse de contrôle d'accès (ms)", 0, 20000},
    {"SHOWMESSAGE_DELAY_MS", "Temps d'affichage des messages personnalisés (ms)", 0, 600000},
};
// Field name, then the text shown. The names must match columns of the panel list, since they are
// used as the data field and in the object name.
const QPair<const char*, const char*> ChampsCases[] = {
    {"SHOWDIVISION", "Passages manuels : Afficher les divisions"},
    {"SHOWMESSAGE", "Afficher les messages personnalisés"},
    {"SHOW_VALIDER_FERMER", "Passages manuels : Ne pas fermer la fenêtre"},
    {"NO_LOAD_INDIVIDU_ONSTART", "Ne pas charger la liste des individus au démarrage"},
    {"LOAD_INDIVIDU_ONSERVICE", "LOAD_INDIVIDU_ONSERVICE"},
};
}  // namespace

TTouchPanelListForm::TTouchPanelListForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("TouchPanelListForm"));
  setWindowTitle(QStringLiteral("Propriétés lecteur TouchPanel"));
  auto* entete = new QLabel(
      QStringLiteral("Les propriétés sont renseignées par les TouchPanels lorsqu'ils se connectent au serveur. "
                     "Elles ne doivent être modifiées que par un technicien. Après une modification, cliquer sur "
                     "\"Valider les modifications\"."),
      this);
  entete->setWordWrap(true);
  Grille = new TZyldbGrid(this);
  Grille->setObjectName(QStringLiteral("Grille"));
  Grille->SetReadOnly(true);

  auto* groupe = new QGroupBox(QStringLiteral("Propriétés du TouchPanel"), this);
  auto* g = new QGridLayout(groupe);
  // One counter runs through the editors, the model and the check boxes. It moves on only with the
  // second widget of a row, so a label and its editor share a line.
  int ligne = 0;
  for (const Editeur& e : ChampsEdites) {
    auto* ed = new TDBEdit(groupe);
    ed->setObjectName(QStringLiteral("Edit") + QLatin1String(e.champ));
    ed->SetDataField(QLatin1String(e.champ));
    // The editor is the validator's parent and deletes it with itself.
    if (e.max > 0) ed->setValidator(new QIntValidator(0, e.max, ed));
    // The panel writes its own version.
    else ed->setReadOnly(true);
    QString texte = QString::fromUtf8(e.libelle);
    // The first match wins. OPENRELAYDELAY_MS (50, 5000) gets " (50 à 5000)"; COMNUMBERRELAY (0,
    // 99) fails the min test and gets " (0 = non branché)"; VERSION (0, 0) gets no suffix.
    if (e.max > 0 && e.min > 0) texte += QStringLiteral(" (%1 à %2)").arg(e.min).arg(e.max);
    else if (QLatin1String(e.champ).startsWith(QLatin1String("COMNUMBER"))) texte += QStringLiteral(" (0 = non branché)");
    else if (QLatin1String(e.champ) == QLatin1String("TIMEOUT_CHECKACCES_MS")) texte += QStringLiteral(" (max 20000)");
    g->addWidget(new QLabel(texte, groupe), ligne, 0);
    g->addWidget(ed, ligne++, 1);
    Editeurs.append(ed);
  }
  LabelModele = new QLabel(QStringLiteral("Modèle : "), groupe);
  LabelModele->setObjectName(QStringLiteral("LabelModele"));
  EditModele = new TDBEdit(groupe);
  EditModele->setObjectName(QStringLiteral("EditModele"));
  EditModele->SetDataField(QStringLiteral("MODELE"));
  g->addWidget(LabelModele, ligne, 0);
  g->addWidget(EditModele, ligne++, 1);
  for (const auto& [champ, libelle] : ChampsCases) {
    auto* c = new TZylDBCheckBox(groupe);
    c->setObjectName(QStringLiteral("Check") + QLatin1String(champ));
    c->setText(QString::fromUtf8(libelle));
    c->SetDataField(QLatin1String(champ));
    // This box is kept out of the layout and takes no row, but it still joins Cases, so it is
    // bound and released like the others.
    if (QLatin1String(champ) == QLatin1String("LOAD_INDIVIDU_ONSERVICE")) c->hide();
    else g->addWidget(c, ligne++, 0, 1, 2);
    Cases.append(c);
  }
  LabelMiseAJour = new QLabel(this);
  LabelMiseAJour->setObjectName(QStringLiteral("LabelMiseAJour"));
  LabelMiseAJour->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));

  BtnValider = NamedPushButton(this, "BtnValider", QStringLiteral("Valider les modifications"));
  BtnAnnuler = NamedPushButton(this, "BtnAnnuler", QStringLiteral("Annuler les modifications"));
  BtnAide = NamedPushButton(this, "BtnAide", QStringLiteral("Aide    ?"));
  BtnAide2 = NamedPushButton(groupe, "BtnAide2", QStringLiteral("?"));
  BtnAide2->setFixedWidth(30);
  g->addWidget(BtnAide2, 0, 2);
  BtnFermer = NamedPushButton(this, "BtnFermer", QStringLiteral("Fermer"));
  auto* bas = new QHBoxLayout;
  bas->addWidget(BtnValider);
  bas->addWidget(BtnAnnuler);
  bas->addStretch(1);
  bas->addWidget(BtnAide);
  bas->addWidget(BtnFermer);
  auto* l = new QVBoxLayout(this);
  l->addWidget(entete);
  l->addWidget(Grille, 1);
  l->addWidget(groupe);
  l->addWidget(LabelMiseAJour);
  l->addLayout(bas);
  resize(760, 720);

  // Has to come before the binding and before AvecModele is asked, since both rely on the opened
  // list.
  liste_.Ouvrir();
  TZylClientDataSet& ds = liste_.Liste();
  Grille->SetDataSet(&ds);
  Grille->SetColonnes({{QStringLiteral("ID"), QStringLiteral("ID"), 40},
                       {QStringLiteral("DESIGNATION"), QStringLiteral("Désignation"), 180},
                       {QStringLiteral("VERSION"), QStringLiteral("Version"), 80},
                       {QStringLiteral("MODELE"), QStringLiteral("Modèle"), 120},
                       {QStringLiteral("CONNEXIONINFO"), QStringLiteral("Infos connexion"), 260}});
  for (TDBEdit* e : Editeurs) e->SetDataSet(&ds);
  for (TZylDBCheckBox* c : Cases) c->SetDataSet(&ds);
  LabelModele->setVisible(liste_.AvecModele());
  EditModele->setVisible(liste_.AvecModele());
  // The model editor is bound only when the list has that column; otherwise it stays hidden with
  // no dataset.
  if (liste_.AvecModele()) EditModele->SetDataSet(&ds);
  // The dataset was already on a row before this hook existed, so the direct call that follows
  // fills the label for the first panel. The lambda holds this, which is why the destructor clears
  // it.
  ds.AfterScroll = [this](DataSet&) { AfficherCourant(); };
  AfficherCourant();

  connect(BtnValider, &QPushButton::clicked, this, GuardedSlot([this] { Valider(); }));
  connect(BtnAnnuler, &QPushButton::clicked, this, GuardedSlot([this] { Annuler(); }));
  connect(BtnAide, &QPushButton::clicked, this, [this] { Aide(); });
  connect(BtnAide2, &QPushButton::clicked, this, [this] { Aide(); });
  connect(BtnFermer, &QPushButton::clicked, this, GuardedSlot([this] { Fermer(); }));
  // Changed by the profiles the "Utilitaires" menu (its "TouchPanel" entry) is shown to.
  if (!FonctionAccordee(FonctionOutils)) {
    BtnValider->setEnabled(false);
    BtnAnnuler->setEnabled(false);  // it also takes back the panels' pending update
    for (TDBEdit* e : Editeurs) e->setReadOnly(true);
    for (TZylDBCheckBox* c : Cases) c->setEnabled(false);
    EditModele->setReadOnly(true);
  }
}

// The hook goes first so that nothing done while detaching can call back into a form being
// destroyed. The controls are then released because liste_, a member, is destroyed before the
// child widgets.
TTouchPanelListForm::~TTouchPanelListForm() {
  liste_.Liste().AfterScroll = nullptr;
  for (TDBEdit* e : Editeurs) e->SetDataSet(nullptr);
  for (TZylDBCheckBox* c : Cases) c->SetDataSet(nullptr);
  EditModele->SetDataSet(nullptr);
  Grille->SetDataSet(nullptr);
}

// Scrolling is not the only trigger: Valider and Annuler call it too, as they can change the text
// without leaving the row.
void TTouchPanelListForm::AfficherCourant() { LabelMiseAJour->setText(liste_.TexteMiseAJour()); }

void TTouchPanelListForm::Valider() {
  ExigerDroitFonction(FonctionOutils);
  // When the list refuses to validate, the label keeps its text and the edits stay available.
  if (liste_.Valider()) AfficherCourant();
}

void TTouchPanelListForm::Annuler() {
  ExigerDroitFonction(FonctionOutils);
  liste_.Annuler();
  AfficherCourant();
}

// Without the right, or with nothing modified, the window closes with no question. Answering yes
// closes it only if Valider succeeds; after a failure it stays open with the edits intact.
void TTouchPanelListForm::Fermer() {
  if (FonctionAccordee(FonctionOutils) && liste_.Modifiee()) {
    if (DemandeOuiNon(QStringLiteral("Enregistrer les modifications ?"), true)) {
      if (!liste_.Valider()) return;
    } else {
      // Both calls are needed: Cancel drops the edit still open on the current row, CancelUpdates
      // the changes already posted to the dataset but not yet applied.
      liste_.Liste().Cancel();
      liste_.Liste().CancelUpdates();
    }
  }
  SetModalResult(ModalResult::mrOk);
}

void TTouchPanelListForm::Aide() {
  TFMemoInfo::ShowMemoInfoLines(TTouchPanelListe::AideProprietes.split(QLatin1Char('\n')), windowTitle());
}
