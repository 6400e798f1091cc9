/*
 * Lets the user enter one remittance order for a whole selection, runs it and lists the orders
 * written. OKBClick copies the fields into run_, asks Verifier, then calls Executer, which reports
 * back through the Progression callback. A run that writes nothing leaves the dialog open with its
 * entries; a successful one shows the result window and then closes, unless the debug mode is on.
 * Days and amount exclude each other, and so do the seven weekday boxes, through small handlers
 * that react to the user's input only.
 */
#include "banking/remise_ordre_collective_form.h"
#include "foundation/common/montant_saisi.h"
#include "app/data/listes_references.h"
#include "app/window_classes.h"
#include "app/session/droits_actions.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/help.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/dataset_list_box.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_date_edit.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/ui/push_button.h"
#include "platform/ui/nomme.h"
#include "reports/dm.h"
#include "banking/fenetres_remises_ordre.h"
#include <QtCore/QPointer>
#include <algorithm>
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
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

// ------------------------------------------------------------------ the result

TFRemiseCollectiveShow::TFRemiseCollectiveShow(const QStringList& lignes, QWidget* parent) : TFormModale(parent) {
  setObjectName(S("FRemiseCollectiveShow"));
  setWindowTitle(S("Résultat"));
  auto* l = new QVBoxLayout(this);
  auto* cadre = nomme(new QGroupBox(S("Résultat de la remise d'ordre collective"), this), "GroupBox1");
  auto* lc = new QVBoxLayout(cadre);
  Memo = nomme(new QTextEdit(cadre), "Memo");
  Memo->setReadOnly(true);
  // Set as plain text so that a name holding '<' or '&' shows as it is instead of being read as
  // markup.
  Memo->setPlainText(lignes.join(QLatin1Char('\n')));
  lc->addWidget(Memo);
  l->addWidget(cadre, 1);
  Fermer = NamedPushButton(this, "Fermer", S("Fermer"));
  l->addWidget(Fermer, 0, Qt::AlignRight);
  connect(Fermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  resize(620, 360);
}

// ------------------------------------------------------------------ the dialog

bool& TFRemiseOrdreCollective::ModeDebug() {
  // One flag for the whole process, handed out by reference so that a caller can switch it as well
  // as read it.
  static bool debug = false;
  return debug;
}

TFRemiseOrdreCollective::TFRemiseOrdreCollective(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("FRemiseOrdreCollective"));
  setWindowTitle(S("Remise collective"));
  TCDMMonnaie* monnaie = CDMMonnaie();
  // TRemiseOrdreCollective takes the module by reference, so a missing one has to stop the
  // construction here. run_ comes before the fields because the quarter box and the visibility of
  // the amount are read from it.
  if (!monnaie) throw Error(S("Module des porte-monnaie non créé"));
  run_ = std::make_unique<TRemiseOrdreCollective>(*monnaie);
  // Must exist before SelectMultipleIndividuFrame1, which is built on a reference to it; OKBClick
  // reads the picked ids back from this list.
  individus_ = std::make_unique<DatasetListBox>();

  auto* l = new QVBoxLayout(this);
  auto* saisie = new QGroupBox(S("Remise d'ordre"), this);
  auto* g = new QGridLayout(saisie);
  g->addWidget(new QLabel(S("Date"), saisie), 0, 0);
  Date = nomme(new TZyldateEdit(saisie), "Date");
  Date->SetDate(DateTime::today());
  g->addWidget(Date, 0, 1);
  g->addWidget(new QLabel(S("Trimestre"), saisie), 0, 2);
  ComboTrimestre = nomme(new QComboBox(saisie), "ComboTrimestre");
  ComboTrimestre->addItems({S("1"), S("2"), S("3")});
  // Indexes count from 0 and quarters from 1, so quarter 2 selects index 1. The bounds keep an
  // entry selected whatever the current quarter is: 0 would give index 0, and 4 would give index
  // 2.
  ComboTrimestre->setCurrentIndex(qBound(0, run_->TrimestreCourant() - 1, 2));
  g->addWidget(ComboTrimestre, 0, 3);
  g->addWidget(new QLabel(S("Nombre de jours"), saisie), 1, 0);
  NbJours = nomme(new QLineEdit(saisie), "NbJours");
  NbJours->setMaximumWidth(80);
  g->addWidget(NbJours, 1, 1);
  LabelMontant = nomme(new QLabel(S("Montant"), saisie), "LabelMontant");
  g->addWidget(LabelMontant, 1, 2);
  MontantRemise = nomme(new QLineEdit(saisie), "MontantRemise");
  MontantRemise->setAlignment(Qt::AlignRight);
  MontantRemise->setMaximumWidth(110);
  g->addWidget(MontantRemise, 1, 3);
  g->addWidget(new QLabel(S("Motif"), saisie), 2, 0);
  EditMotif = nomme(new QLineEdit(saisie), "EditMotif");
  g->addWidget(EditMotif, 2, 1, 1, 3);
  auto* jours = new QHBoxLayout;
  static const char* const noms[] = {"Lu", "Ma", "Me", "Je", "Ve", "Sa", "Di"};
  for (int i = 0; i < 7; ++i) {
    Jours[i] = nomme(new QCheckBox(S(noms[i]), saisie), noms[i]);
    Jours[i]->setToolTip(S("Cocher le jour si la RO doit s'appliquer uniquement si l'individu à un accès ce jour."));
    jours->addWidget(Jours[i]);
    // JourClick takes the day as 1 for Lu up to 7 for Di, the numbering of
    // TRemiseOrdreCollective::Jour, hence i + 1.
    connect(Jours[i], &QCheckBox::clicked, this, [this, i] { JourClick(i + 1); });
  }
  jours->addStretch(1);
  g->addLayout(jours, 3, 0, 1, 4);
  l->addWidget(saisie);

  Notebook1 = nomme(new QStackedWidget(this), "Notebook1");
  auto* pageSelect = nomme(new QWidget(Notebook1), "select");
  auto* lsel = new QVBoxLayout(pageSelect);
  FSelectEtablissement = nomme(new TFrameSelectIndivEtab(pageSelect), "FSelectEtablissement");
  lsel->addWidget(FSelectEtablissement);
  auto* ldiv = new QHBoxLayout;
  FSelectDivision = nomme(new TFrameSelect(pageSelect), "FSelectDivision");
  ldiv->addWidget(FSelectDivision, 1);
  ButtonDivisionsTempo = NamedPushButton(pageSelect, "ButtonDivisionsTempo", S("..."));
  ButtonDivisionsTempo->setFixedWidth(40);
  ldiv->addWidget(ButtonDivisionsTempo, 0, Qt::AlignVCenter);
  lsel->addLayout(ldiv);
  FSelectRegime = nomme(new TFrameSelect(pageSelect), "FSelectRegime");
  lsel->addWidget(FSelectRegime);
  auto* lind = new QHBoxLayout;
  lind->addWidget(new QLabel(S("Individus"), pageSelect));
  ButtonIndividus = NamedPushButton(pageSelect, "ButtonIndividus", S("..."));
  ButtonIndividus->setFixedWidth(40);
  lind->addWidget(ButtonIndividus);
  lind->addStretch(1);
  lsel->addLayout(lind);
  lsel->addStretch(1);
  Notebook1->addWidget(pageSelect);
  auto* pageIndividu = nomme(new QWidget(Notebook1), "individu");
  auto* lpi = new QVBoxLayout(pageIndividu);
  SelectMultipleIndividuFrame1 = nomme(new TSelectMultipleIndividuFrame(*individus_, pageIndividu), "SelectMultipleIndividuFrame1");
  lpi->addWidget(SelectMultipleIndividuFrame1, 1);
  ButtonCloseIndividus = NamedPushButton(pageIndividu, "ButtonCloseIndividus", S("Fermer"));
  lpi->addWidget(ButtonCloseIndividus, 0, Qt::AlignRight);
  Notebook1->addWidget(pageIndividu);
  l->addWidget(Notebook1, 1);

  jauge = nomme(new QProgressBar(this), "jauge");
  jauge->hide();
  l->addWidget(jauge);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  OKB = NamedPushButton(this, "OKB", S("OK"));
  AnnulerB = NamedPushButton(this, "AnnulerB", S("Annuler"));
  FermerB = NamedPushButton(this, "FermerB", S("Fermer"));
  boutons->addWidget(OKB);
  boutons->addWidget(AnnulerB);
  boutons->addWidget(FermerB);
  l->addLayout(boutons);

  FSelectEtablissement->Initialiser();
  chargerDivisions();
  {
    // The dataset dies at the end of this block, so the frame has to take its rows before
    // Initialiser returns. chargerDivisions works under the same rule.
    TZylClientDataSet regimes;
    BindToGlobalConnection(regimes);
    regimes.SetCommandText(RequeteListeRegimes());
    FSelectRegime->Initialiser(regimes, S("INDIVIDU.REGIME"), S("Régime"));
  }
  individus_->Fieldname = S("INDIVIDU.id");
  individus_->FieldLabel = S("Individus");
  Notebook1->setCurrentIndex(0);
  // Only days when a restaurant tariff of the year is priced by the family quotient.
  const bool montant = run_->SaisieMontantAutorisee();
  // Hiding the field is also what rules the amount out of the run: OKBClick passes a zero Money
  // whenever MontantRemise is not visible.
  MontantRemise->setVisible(montant);
  LabelMontant->setVisible(montant);

  // The remittance orders' rights (domain 2), as the single order's window.
  OKB->setEnabled(DroitAccorde(DomaineRemisesOrdre, ActionDroit::Ajouter));
  connect(OKB, &QPushButton::clicked, this, GuardedSlot([this] { OKBClick(); }));
  connect(AnnulerB, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  connect(FermerB, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  connect(ButtonIndividus, &QPushButton::clicked, this, [this] { Notebook1->setCurrentIndex(1); });
  connect(ButtonCloseIndividus, &QPushButton::clicked, this, [this] { Notebook1->setCurrentIndex(0); });
  connect(ButtonDivisionsTempo, &QPushButton::clicked, this, GuardedSlot([this] {
            // False too when this window was closed while the choice showed.
            if (TDM* dm = DM(); dm && dm->ChoisirAffichageDivisionsTempo(this)) chargerDivisions();
          }));
  // textEdited fires for the user's typing but not for clear() or setText(). Each handler can
  // therefore empty the other field, and the reason can be rewritten in capitals, without setting
  // off a chain of calls.
  connect(NbJours, &QLineEdit::textEdited, this, [this] { NbJoursChange(); });
  connect(MontantRemise, &QLineEdit::textEdited, this, [this] { MontantRemiseChange(); });
  connect(EditMotif, &QLineEdit::textEdited, this, [this] {
    // setText() sends the cursor to the end, so its place is kept and put back; otherwise a letter
    // inserted in the middle of the reason would throw the user to the end of the text.
    const int p = EditMotif->cursorPosition();
    EditMotif->setText(EditMotif->text().toUpper());
    EditMotif->setCursorPosition(p);
  });
  resize(760, 640);
}

// Defined here because the header only forward-declares DatasetListBox, and the unique_ptr needs
// the complete type to delete it.
TFRemiseOrdreCollective::~TFRemiseOrdreCollective() = default;

// Fills the divisions frame, at construction and again after ButtonDivisionsTempo has changed
// which divisions are shown. The data module is handed the statement before it runs; without that
// module the plain list is loaded.
void TFRemiseOrdreCollective::chargerDivisions() {
  QString sql = RequeteListeDivisions();
  if (TDM* dm = DM()) dm->GetSQLDivisions(sql);
  TZylClientDataSet divisions;
  BindToGlobalConnection(divisions);
  divisions.SetCommandText(sql);
  FSelectDivision->Initialiser(divisions, S("INDIVIDU.DIVISION"), S("Division"));
}

// A number of days and an amount cannot be entered together: typing "3" here empties and disables
// the amount, and erasing it enables the amount again. Spaces alone count as empty.
// MontantRemiseChange is the mirror of this.
void TFRemiseOrdreCollective::NbJoursChange() {
  const bool vide = NbJours->text().trimmed().isEmpty();
  if (!vide) MontantRemise->clear();
  MontantRemise->setEnabled(vide);
}

void TFRemiseOrdreCollective::MontantRemiseChange() {
  const bool vide = MontantRemise->text().trimmed().isEmpty();
  if (!vide) NbJours->clear();
  NbJours->setEnabled(vide);
}

// Leaves at most one box ticked. The clicked box is not touched, so a second click on it unticks
// it and no weekday remains, which OKBClick passes on as 0. setChecked() does not emit clicked, so
// the other boxes do not call back here.
void TFRemiseOrdreCollective::JourClick(int jour) {
  for (int i = 0; i < 7; ++i)
    if (i != jour - 1) Jours[i]->setChecked(false);
}

void TFRemiseOrdreCollective::OKBClick() {
  const ActionEnCours action(DomaineRemisesOrdre, ActionDroit::Ajouter);
  TRemiseOrdreCollective& r = *run_;
  r.Date = Date->Date();
  r.Trimestre = ComboTrimestre->currentIndex() + 1;
  r.NbJoursTexte = NbJours->text();
  // isVisible() also depends on the dialog itself being on screen: called while the window is
  // hidden, this would pass a zero amount whatever the field holds.
  r.Montant = MontantRemise->isVisible() ? MontantSaisiControle(MontantRemise, MontantRemise->text()) : Money();
  r.Motif = EditMotif->text();
  r.Jour = 0;
  for (int i = 0; i < 7; ++i)
    if (Jours[i]->isChecked()) r.Jour = i + 1;
  // The page on screen when OK is pressed decides between the picked individuals and the frames'
  // condition; both are copied in either case.
  r.PageIndividus = Notebook1->currentIndex() == 1;
  // run_ lives as long as the dialog and may serve several attempts, after a refusal for instance,
  // so the ids of the previous one have to go first.
  r.IndividusChoisis.clear();
  for (const QString& id : individus_->Items().GetIDs()) r.IndividusChoisis << id.toInt();
  r.LibelleIndividus = individus_->GetSelectionLabel(S("\r"));
  // Each frame appends its own part to the same string, so the three restrictions add up.
  QString condition;
  FSelectEtablissement->AppendSQLCondition(condition);
  FSelectDivision->AppendSQLCondition(condition);
  FSelectRegime->AppendSQLCondition(condition);
  r.Condition = condition;
  r.Libelles = {FSelectEtablissement->GetSelectionLabel(QString()), FSelectDivision->GetSelectionLabel(QString()),
                FSelectRegime->GetSelectionLabel(QString())};
  bool coupe = false;
  if (!r.Verifier(&coupe)) {
    // Verifier has already shortened r.Motif. The field takes the cut text and the run stops, so
    // the user sees what will be written and presses OK again.
    if (coupe) {
      EditMotif->setText(r.Motif);
      EditMotif->setFocus();
    }
    return;
  }
  // A range of 0 to 1 shows an empty bar until the run announces its total; 0 to 0 would turn it
  // into Qt's busy indicator.
  jauge->setRange(0, 1);
  jauge->setValue(0);
  jauge->show();
  OKB->hide();
  AnnulerB->hide();
  FermerB->hide();
  // Each order's line in the caption while the run goes; the caption comes
  // back after it (a run the database refused wrote none of them).
  const QString titre = windowTitle();
  r.Progression = [this](int n, int total, const QString& ligne) {
    // The maximum leaves about a sixth of the bar unfilled after the last individual: 50
    // individuals give 60, so the bar stops at 50 of 60 until the run returns. The floor of 1
    // avoids the busy indicator when the total is 0.
    jauge->setMaximum(std::max(1, total + total / 5));
    jauge->setValue(n);
    if (!ligne.isEmpty()) setWindowTitle(ligne);
    // Painted at once, since the run occupies this thread and an ordinary update would wait for
    // the event loop.
    jauge->repaint();
  };
  // Shared by the normal and the failing way out. Clearing Progression leaves run_ without a
  // callback into these widgets between two runs.
  const auto retour = [&] {
    r.Progression = nullptr;
    setWindowTitle(titre);
    jauge->hide();
    OKB->show();
    AnnulerB->show();
    FermerB->show();
  };
  bool fait = false;
  try {
    fait = r.Executer();
  } catch (...) {
    // The buttons and the caption come back before the error travels on; otherwise the dialog
    // would stay without OK, Annuler or Fermer.
    retour();
    throw;
  }
  retour();
  if (!fait) return;
  // This window may be closed while the result shows: the result goes with
  // it, and nothing of it is touched afterwards.
  const QPointer<TFRemiseOrdreCollective> vivante(this);
  const QPointer<TFRemiseCollectiveShow> resultat = new TFRemiseCollectiveShow(r.Resultat, this);
  resultat->exec();
  if (!vivante) return;
  delete resultat.data();
  if (!ModeDebug()) SetModalResult(ModalResult::mrOk);
}

void TFRemiseOrdreCollective::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    THelp::AfficherAideID(56, true);
    return;
  }
  TFormModale::keyPressEvent(event);
}

// ROCollectiveClick in banking/remise_ordre_form.cpp looks the dialog up under this very name, so
// both have to change together.
void EnregistrerFenetresRemiseCollective() { EnregistrerDialogue<TFRemiseOrdreCollective>("TFRemiseOrdreCollective"); }
