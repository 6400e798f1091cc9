/*
 * Builds the window where a direct debit run is prepared, and starts that run. The constructor
 * lays out the widgets, fills the selection lists and connects the signals; from then on
 * MettreAJour shows or hides the option panels as boxes are ticked. On OK, ValiderClick has Choix
 * turn the widgets into one TChoixPrelevement, including the SQL condition for the individuals,
 * and hands it to the TPrelevementAuto held in run_, which does the debiting. That object lives as
 * long as the window, so what it remembers carries over from one OK to the next. Result lists come
 * back through afficherLignes.
 */
#include "banking/prelevement_auto_form.h"
#include "app/data/listes_references.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/messages.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/help.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/dataset_list_box.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/user_interaction.h"
#include "reports/dm.h"
#include "foundation/ui/progression_fenetre.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Creates a box owned by the parent but placed in no layout: the caller must add it. The name is
// read as Latin-1, so it has to stay plain ASCII, while the visible text goes through S for its
// accents.
QCheckBox* boite(QWidget* parent, const char* nom, const char* texte) {
  auto* b = new QCheckBox(S(texte), parent);
  b->setObjectName(QString::fromLatin1(nom));
  return b;
}

}  // namespace

TFPrelevementAuto::TFPrelevementAuto(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FPrelevementAuto"));
  setWindowTitle(S("Prélèvements"));
  // Must exist before the picking page is built below: its frame receives a reference to this
  // list, and GetConditionSelection reads the same object.
  individus_ = std::make_unique<DatasetListBox>();
  // Only the list window is supplied. Progression stays an empty function, because ValiderClick
  // puts its own progress object around the run.
  run_ = std::make_unique<TPrelevementAuto>(ServicesPrelevement{&TFPrelevementAuto::afficherLignes});

  auto* l = new QVBoxLayout(this);
  auto* haut = new QHBoxLayout;
  l->addLayout(haut);

  // The services and the simulation.
  auto* services = new QGroupBox(S("Services"), this);
  auto* ls = new QVBoxLayout(services);
  CheckBoxForfait = boite(services, "CheckBoxForfait", "Restauration forfait");
  CheckBoxTicket = boite(services, "CheckBoxTicket", "Restauration ticket");
  CheckBoxProduit = boite(services, "CheckBoxProduit", "Produits annexes");
  CheckBoxCafeteria = boite(services, "CheckBoxCafeteria", "Cafétéria");
  CheckBoxPhotocopie = boite(services, "CheckBoxPhotocopie", "Photocopies");
  for (QCheckBox* b : {CheckBoxForfait, CheckBoxTicket, CheckBoxProduit, CheckBoxCafeteria, CheckBoxPhotocopie})
    ls->addWidget(b);
  ls->addSpacing(8);
  CheckBoxSimul = boite(services, "CheckBoxSimul", "Simulation");
  // Ticked from the start, so writing real receipts takes a deliberate untick.
  CheckBoxSimul->setChecked(true);
  ls->addWidget(CheckBoxSimul);
  ls->addStretch(1);
  haut->addWidget(services);

  // The individuals: by establishment, division and regime, or picked.
  Notebook1 = new QStackedWidget(this);
  Notebook1->setObjectName(QStringLiteral("Notebook1"));
  auto* pageSelect = new QWidget(Notebook1);
  pageSelect->setObjectName(QStringLiteral("select"));
  auto* lsel = new QVBoxLayout(pageSelect);
  FSelectEtablissement = new TFrameSelectIndivEtab(pageSelect);
  FSelectEtablissement->setObjectName(QStringLiteral("FSelectEtablissement"));
  FSelectDivision = new TFrameSelect(pageSelect);
  FSelectDivision->setObjectName(QStringLiteral("FSelectDivision"));
  FSelectRegime = new TFrameSelect(pageSelect);
  FSelectRegime->setObjectName(QStringLiteral("FSelectRegime"));
  lsel->addWidget(FSelectEtablissement);
  auto* ldiv = new QHBoxLayout;
  ldiv->addWidget(FSelectDivision, 1);
  ButtonDivisionsTempo = new QPushButton(S("Tempo"), pageSelect);
  ButtonDivisionsTempo->setObjectName(QStringLiteral("ButtonDivisionsTempo"));
  ButtonDivisionsTempo->setToolTip(S("Divisions temporaires"));
  ldiv->addWidget(ButtonDivisionsTempo);
  lsel->addLayout(ldiv);
  lsel->addWidget(FSelectRegime);
  auto* lind = new QHBoxLayout;
  lind->addWidget(new QLabel(S("Individus"), pageSelect));
  ButtonIndividus = new QPushButton(S("..."), pageSelect);
  ButtonIndividus->setObjectName(QStringLiteral("ButtonIndividus"));
  ButtonIndividus->setFixedWidth(40);
  lind->addWidget(ButtonIndividus);
  lind->addStretch(1);
  lsel->addLayout(lind);
  lsel->addStretch(1);
  // Added first, so this page has index 0. GetConditionSelection and the two page buttons rely on
  // this order: 0 for the criteria, 1 for the picked individuals.
  Notebook1->addWidget(pageSelect);
  auto* pageIndividu = new QWidget(Notebook1);
  pageIndividu->setObjectName(QStringLiteral("individu"));
  auto* lpi = new QVBoxLayout(pageIndividu);
  SelectMultipleIndividuFrame1 = new TSelectMultipleIndividuFrame(*individus_, pageIndividu);
  SelectMultipleIndividuFrame1->setObjectName(QStringLiteral("SelectMultipleIndividuFrame1"));
  lpi->addWidget(SelectMultipleIndividuFrame1, 1);
  ButtonCloseIndividus = new QPushButton(S("Fermer"), pageIndividu);
  ButtonCloseIndividus->setObjectName(QStringLiteral("ButtonCloseIndividus"));
  lpi->addWidget(ButtonCloseIndividus, 0, Qt::AlignRight);
  Notebook1->addWidget(pageIndividu);
  haut->addWidget(Notebook1, 1);

  // The flat rate's instalment.
  PanelForfait = new QGroupBox(S("Prélèvement forfait en fonction du solde"), this);
  PanelForfait->setObjectName(QStringLiteral("PanelForfait"));
  auto* lf = new QVBoxLayout(PanelForfait);
  // The order is the value stored in NumPrelevForfait: 0 a third, 1 a half, 2 the whole. Each
  // fraction applies to the balance of the moment, which gives equal instalments: with 90 owed and
  // no other movement, 30 is taken, then half of the remaining 60, again 30, then the last 30.
  const char* numeros[] = {"Premier prélèvement (1/3 du solde)", "Deuxième prélèvement (1/2 du solde)",
                           "Troisième prélèvement (le solde)"};
  for (int i = 0; i < 3; ++i) {
    RadioNumPrelev[i] = new QRadioButton(S(numeros[i]), PanelForfait);
    RadioNumPrelev[i]->setObjectName(QStringLiteral("RadioNumPrelev%1").arg(i));
    lf->addWidget(RadioNumPrelev[i]);
  }
  // Radio buttons under one parent exclude each other, so from here on exactly one of the three is
  // checked and Choix finds a number.
  RadioNumPrelev[0]->setChecked(true);
  l->addWidget(PanelForfait);

  // The ticket: period of the meals eaten, balance limit, target balance.
  PanelTicket = new QGroupBox(S("Restauration ticket"), this);
  PanelTicket->setObjectName(QStringLiteral("PanelTicket"));
  auto* lt = new QGridLayout(PanelTicket);
  LabelDate = new QLabel(S("Consommés ticket :"), PanelTicket);
  LabelDate->setObjectName(QStringLiteral("LabelDate"));
  datePanel = new TZylDateBetweenPanel(PanelTicket);
  datePanel->setObjectName(QStringLiteral("datePanel"));
  datePanel->setMinimumHeight(52);
  lt->addWidget(LabelDate, 0, 0);
  lt->addWidget(datePanel, 0, 1, 1, 3);
  CheckBoxSoldeLimite = boite(PanelTicket, "CheckBoxSoldeLimite", "Prélever le solde (ticket) si le solde est :");
  ComboSigne = new QComboBox(PanelTicket);
  ComboSigne->setObjectName(QStringLiteral("ComboSigne"));
  // The position in this list is the operator code given to the run (0 <, 1 >, 2 <=, 3 >=, 4 =).
  // Reordering or inserting a sign would silently change the comparison made.
  ComboSigne->addItems({S(" <"), S(" >"), S(" <="), S(" >="), S(" =")});
  ComboSigne->setCurrentIndex(0);
  EditSoldeLimite = new QLineEdit(PanelTicket);
  EditSoldeLimite->setObjectName(QStringLiteral("EditSoldeLimite"));
  EditSoldeLimite->setMaximumWidth(90);
  lt->addWidget(CheckBoxSoldeLimite, 1, 0, 1, 2);
  lt->addWidget(ComboSigne, 1, 2);
  lt->addWidget(EditSoldeLimite, 1, 3);
  CheckBoxSoldeTicketEgal =
      boite(PanelTicket, "CheckBoxSoldeTicketEgal", "Prélever le montant nécessaire pour que le solde soit à");
  EditSoldeTicketEgal = new QLineEdit(PanelTicket);
  EditSoldeTicketEgal->setObjectName(QStringLiteral("EditSoldeTicketEgal"));
  EditSoldeTicketEgal->setMaximumWidth(90);
  lt->addWidget(CheckBoxSoldeTicketEgal, 2, 0, 1, 3);
  lt->addWidget(EditSoldeTicketEgal, 2, 3);
  lt->setColumnStretch(1, 1);
  l->addWidget(PanelTicket);

  // The fixed fee.
  auto* lfr = new QHBoxLayout;
  lfr->addWidget(new QLabel(S("Frais de prélèvement"), this));
  EditFraisFixe = new QLineEdit(this);
  EditFraisFixe->setObjectName(QStringLiteral("EditFraisFixe"));
  EditFraisFixe->setMaximumWidth(90);
  lfr->addWidget(EditFraisFixe);
  auto* note = new QLabel(S("Ce montant sera prélevé en plus sur les fiches concernées"), this);
  note->setWordWrap(true);
  lfr->addWidget(note, 1);
  l->addLayout(lfr);

  labelInfo = new QLabel(this);
  labelInfo->setObjectName(QStringLiteral("labelInfo"));
  Gauge1 = new QProgressBar(this);
  Gauge1->setObjectName(QStringLiteral("Gauge1"));
  Gauge1->setRange(0, 100);
  Gauge1->hide();
  l->addWidget(labelInfo);
  l->addWidget(Gauge1);

  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  Valider = new QPushButton(S("OK"), this);
  Valider->setObjectName(QStringLiteral("Valider"));
  Annuler = new QPushButton(S("Annuler"), this);
  Annuler->setObjectName(QStringLiteral("Annuler"));
  boutons->addWidget(Valider);
  boutons->addWidget(Annuler);
  l->addLayout(boutons);

  // The selection frames' lists.
  FSelectEtablissement->Initialiser();
  chargerDivisions();
  {
    // The data set dies at the end of this block, so the frame has to take its rows during
    // Initialiser and keep no reference to it.
    TZylClientDataSet regimes;
    BindToGlobalConnection(regimes);
    regimes.SetCommandText(RequeteListeRegimes());
    FSelectRegime->Initialiser(regimes, S("INDIVIDU.REGIME"), S("Régime"));
  }
  individus_->Fieldname = S("INDIVIDU.id");
  individus_->FieldLabel = S("Individus");
  // The services in use only.
  if (TCDMMonnaie* m = CDMMonnaie()) {
    CheckBoxProduit->setVisible(m->IsServiceUtilise(2));
    CheckBoxCafeteria->setVisible(m->IsServiceUtilise(5));
    CheckBoxPhotocopie->setVisible(m->IsServiceUtilise(7));
  }
  // Done before OK is connected, so no run can start ahead of this preparation.
  run_->Initialiser();
  Notebook1->setCurrentIndex(0);

  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  // Changing page also changes the selection in force, since the condition is built from the page
  // on show.
  connect(ButtonIndividus, &QPushButton::clicked, this, [this] { Notebook1->setCurrentIndex(1); });
  connect(ButtonCloseIndividus, &QPushButton::clicked, this, [this] { Notebook1->setCurrentIndex(0); });
  // The divisions are read again only when the dialog reports a choice; otherwise the list and
  // what is selected in it are left alone.
  connect(ButtonDivisionsTempo, &QPushButton::clicked, this, GuardedClick([this] {
            if (TDM* dm = DM(); dm && dm->ChoisirAffichageDivisionsTempo(this)) chargerDivisions();
          }));
  // These are the boxes MettreAJour reads. A new box that drives the layout must be added here
  // too, or the window would not follow it.
  for (QCheckBox* b : {CheckBoxForfait, CheckBoxTicket, CheckBoxSoldeLimite, CheckBoxSoldeTicketEgal})
    connect(b, &QCheckBox::toggled, this, [this] { MettreAJour(); });
  // No toggled signal has reached the window yet, so the first state is set by hand: with both
  // restaurant boxes unticked, both panels start hidden.
  MettreAJour();
  resize(820, 640);
}

TFPrelevementAuto::~TFPrelevementAuto() = default;

// Runs at opening and again after a choice of temporary divisions. When there is no data module,
// the standard query is used as it stands.
void TFPrelevementAuto::chargerDivisions() {
  QString sql = RequeteListeDivisions();
  if (TDM* dm = DM()) dm->GetSQLDivisions(sql);
  TZylClientDataSet divisions;
  BindToGlobalConnection(divisions);
  divisions.SetCommandText(sql);
  FSelectDivision->Initialiser(divisions, S("INDIVIDU.DIVISION"), S("Division"));
}

// Keeps the balance limit and the target balance exclusive: ticking one hides the other with its
// fields, and unticking brings it back. A user therefore cannot tick both, which matters because
// each hides the other and neither could then be unticked. The target also hides the period of the
// meals eaten and empties its label.
void TFPrelevementAuto::MettreAJour() {
  PanelForfait->setVisible(CheckBoxForfait->isChecked());
  PanelTicket->setVisible(CheckBoxTicket->isChecked());
  datePanel->setEnabled(CheckBoxTicket->isChecked());
  const bool limite = CheckBoxSoldeLimite->isChecked();
  const bool cible = CheckBoxSoldeTicketEgal->isChecked();
  ComboSigne->setEnabled(limite);
  EditSoldeLimite->setEnabled(limite);
  CheckBoxSoldeTicketEgal->setVisible(!limite);
  EditSoldeTicketEgal->setVisible(!limite);
  EditSoldeTicketEgal->setEnabled(cible);
  CheckBoxSoldeLimite->setVisible(!cible);
  ComboSigne->setVisible(!cible);
  EditSoldeLimite->setVisible(!cible);
  datePanel->setVisible(!cible);
  LabelDate->setText(cible ? QString() : S("Consommés ticket :"));
}

// Only the page on show counts. On the picking page the criteria of the other page are ignored,
// and the reverse holds on the criteria page, where the three frames add their parts to one string
// in turn.
QString TFPrelevementAuto::GetConditionSelection() const {
  if (Notebook1->currentIndex() == 1) return individus_->GetSQLConditionForField(S("INDIVIDU.id"), false);
  QString where;
  FSelectEtablissement->AppendSQLCondition(where);
  FSelectDivision->AppendSQLCondition(where);
  FSelectRegime->AppendSQLCondition(where);
  return where.trimmed();
}

TChoixPrelevement TFPrelevementAuto::Choix() const {
  TChoixPrelevement c;
  c.Forfait = CheckBoxForfait->isChecked();
  c.Ticket = CheckBoxTicket->isChecked();
  // isHidden is true only for a box hidden explicitly, whereas isVisible would also be false while
  // the window itself is not shown.
  c.ProduitsVisible = !CheckBoxProduit->isHidden();
  c.Produits = c.ProduitsVisible && CheckBoxProduit->isChecked();
  c.Cafeteria = !CheckBoxCafeteria->isHidden() && CheckBoxCafeteria->isChecked();
  c.Photocopie = !CheckBoxPhotocopie->isHidden() && CheckBoxPhotocopie->isChecked();
  c.Simulation = CheckBoxSimul->isChecked();
  for (int i = 0; i < 3; ++i)
    if (RadioNumPrelev[i]->isChecked()) c.NumPrelevForfait = i;
  c.Debut = datePanel->EditDebut()->Date();
  c.Fin = datePanel->EditFin()->Date();
  // The limit and the target are copied as they stand, even when the ticket box is unticked and
  // their panel hidden. The amounts are likewise read with their boxes unticked, so it is the
  // flags that tell whether an amount applies.
  c.LimiteActive = CheckBoxSoldeLimite->isChecked();
  c.Operateur = ComboSigne->currentIndex();
  // Each amount read once, to the cent as it will be stored and used.
  c.Limite = MontantSaisiControle(EditSoldeLimite, EditSoldeLimite->text());
  c.SoldeTicketEgalActif = CheckBoxSoldeTicketEgal->isChecked();
  c.SoldeTicketEgal = MontantSaisiControle(EditSoldeTicketEgal, EditSoldeTicketEgal->text());
  c.Frais = MontantSaisiControle(EditFraisFixe, EditFraisFixe->text());
  c.Condition = GetConditionSelection();
  return c;
}

// Called without a window object, as the run holds it as a plain function. The anomaly list is
// recognised by its exact caption: if the run's wording changes, this test must change with it, or
// the list goes to the general result window instead.
void TFPrelevementAuto::afficherLignes(const QString& caption, const QString& message, const QStringList& lignes) {
  if (caption == S("Liste des anomalies")) {
    TFRichEditInfo f;
    f.setWindowTitle(S("Résultat"));
    f.SetInfoTitre(caption);
    f.SetMessage(message);
    f.AjouterLignes(lignes);
    f.exec();
    return;
  }
  AfficherResultatLignes(lignes, caption, message);
}

void TFPrelevementAuto::ValiderClick() {
  // Declared first, so it stays in force until the run and the objects below have ended.
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Modifier);
  ProgressionFenetre progression(UserInteraction::get(), *Gauge1, *labelInfo);
  // Declared after the progress object it points to, so it is destroyed before it.
  ScopedUserInteraction portee(&progression);
  // Only a run that wrote receipts closes the window. After a refusal, an empty selection, a
  // simulation or a cancellation it stays open with its choices, so a simulation can be followed
  // by the real run by unticking one box.
  if (run_->Executer(Choix()) == TPrelevementAuto::Issue::Termine) SetModalResult(ModalResult::mrOk);
}

void TFPrelevementAuto::keyPressEvent(QKeyEvent* event) {
  // F1 stops here; any other key goes on to the base window, which keeps its own key handling.
  if (event->key() == Qt::Key_F1) {
    THelp::AfficherAideID(60, true);
    return;
  }
  TFormModale::keyPressEvent(event);
}

// A run reads and writes every individual's wallets: its openers close
// every other window first.
void EnregistrerFenetresPrelevements() { EnregistrerDialogue<TFPrelevementAuto>("TFPrelevementAuto", true); }
