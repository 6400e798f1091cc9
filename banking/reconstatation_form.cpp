/*
 * Shows the dialog for a regime change inside the quarter, with its two sub-frames: the
 * next-quarter regime and the earlier quarters. The widgets hold no rules of their own. A regime
 * choice or a typed day count goes to the TReconstatationEdition object, which recomputes the
 * periods, and afficherPeriodes then redraws the three lines from it. The next-quarter regime is
 * handled differently: it is copied into the edition only when Valider is clicked. The constructor
 * must load the edition and fill the combos before the first afficherPeriodes, which selects
 * regimes by looking them up in those combos.
 */
#include "banking/reconstatation_form.h"
#include "app/data/listes_references.h"
#include "app/session/droits_actions.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/push_button.h"
#include "platform/ui/nomme.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// The regimes (id, designation, by designation) after a first item (blank, or "<Aucune>").
void remplirRegimes(QComboBox* combo, const QString& premier) {
  combo->clear();
  // The first item carries 0 as its data, the value the edition uses for "no regime", so callers
  // can read currentData() without a special case for it. It is added before the query runs and is
  // therefore present even if the query throws.
  combo->addItem(premier, 0);
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(RequeteListeRegimes());
  for (ds.First(); !ds.Eof(); ds.Next()) combo->addItem(ds.Fields(1).AsString(), ds.Fields(0).AsInteger());
  ds.Close();
}
}  // namespace

// ------------------------------------------------------------------ next quarter

TRegimeNextTrimestreFrame::TRegimeNextTrimestreFrame(QWidget* parent) : QFrame(parent) {
  setObjectName(S("RegimeNextTrimestreFrame1"));
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(nomme(new QLabel(S("Régime du trimestre suivant "), this), S("LabelRegimeSuivant")));
  ComboRegime = nomme(new QComboBox(this), S("ComboRegime"));
  ComboRegime->setMinimumWidth(200);
  l->addWidget(ComboRegime, 1);
  // A failed list query does not stop the frame from being built: the combo keeps the first item
  // that remplirRegimes added before querying.
  try {
    remplirRegimes(ComboRegime, QString());
  } catch (const std::exception&) {
  }
}

void TRegimeNextTrimestreFrame::Charger(int regime) {
  // findData gives -1 for a regime that is not in the list. That case and a regime of 0 or less
  // both end on index 0, the blank item.
  const int i = regime > 0 ? ComboRegime->findData(regime) : -1;
  ComboRegime->setCurrentIndex(i > 0 ? i : 0);
}

// An empty combo has an invalid currentData(), whose toInt() is 0, so the result is "none" there
// too and is never negative.
int TRegimeNextTrimestreFrame::Regime() const { return std::max(0, ComboRegime->currentData().toInt()); }

// ------------------------------------------------------------------ earlier quarters

TFrameReconstationPrecedent::TFrameReconstationPrecedent(QWidget* parent) : QFrame(parent) {
  setObjectName(S("FrameReconstationPrecedent1"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  Titre = nomme(new QLabel(S("Trimestres précédents"), this), S("Titre"));
  QFont f = Titre->font();
  f.setBold(true);
  Titre->setFont(f);
  l->addWidget(Titre);
  Grille = nomme(new QWidget(this), S("Grille"));
  grille_ = new QGridLayout(Grille);
  grille_->setContentsMargins(0, 0, 0, 0);
  l->addWidget(Grille);
}

int TFrameReconstationPrecedent::Charger(const QList<TReconstatationEdition::TLignePrecedente>& lignes) {
  // takeAt only detaches the item from the layout. The panel and the layout item must both be
  // deleted, or the old panels would stay on screen under the new ones when Charger runs again.
  while (QLayoutItem* item = grille_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  Titre->setVisible(!lignes.isEmpty());
  Grille->setVisible(!lignes.isEmpty());
  int r = 0;
  for (const auto& l : lignes) {
    auto* panel = new QFrame(Grille);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(panel);
    g->addWidget(new QLabel(S("Trimestre ") + QString::number(l.Trimestre), panel), 0, 0, 2, 1);
    g->addWidget(new QLabel(S("Jours"), panel), 1, 1);
    g->addWidget(new QLabel(S("Montant"), panel), 2, 1);
    for (int n = 0; n < 3; ++n) {
      // A period without a regime is skipped but its column is not reused: period n + 1 stays in
      // column 2 + n, and the total in column 5, so a given period sits in the same grid column of
      // its panel.
      if (l.Regimes[n].isEmpty()) continue;
      g->addWidget(new QLabel(S("Régime %1 : ").arg(n + 1) + l.Regimes[n], panel), 0, 2 + n);
      // Validity is tested rather than the value, so a count of 0 is displayed as 0 while an
      // absent one leaves the cell empty.
      if (l.Jours[n].isValid()) g->addWidget(new QLabel(QString::number(l.Jours[n].toInt()), panel), 1, 2 + n);
      if (l.Montants[n].isValid())
        g->addWidget(new QLabel(MontantToStr(l.Montants[n].value<Money>()) + S(" €"), panel), 2, 2 + n);
    }
    if (l.Total.isValid()) {
      g->addWidget(new QLabel(S("Montant total"), panel), 0, 5);
      g->addWidget(new QLabel(MontantToStr(l.Total.value<Money>()) + S(" €"), panel), 2, 5);
    }
    grille_->addWidget(panel, r++, 0);
  }
  return int(lignes.size());
}

// ------------------------------------------------------------------ the dialog

TFReconstatation::TFReconstatation(int individu, QWidget* parent) : TFormModale(parent), Individu(individu) {
  setObjectName(S("FReconstatation"));
  setWindowTitle(S("Reconstatation"));
  TCDMMonnaie* monnaie = CDMMonnaie();
  // The edition keeps a reference to this module, so a null pointer has to be stopped before it is
  // dereferenced below.
  if (!monnaie) throw Error(S("Module des porte-monnaie non créé"));
  edition_ = std::make_unique<TReconstatationEdition>(*monnaie, individu);

  auto* racine = new QVBoxLayout(this);
  PanelIdentite = nomme(new QFrame(this), S("PanelIdentite"));
  PanelIdentite->setFrameShape(QFrame::StyledPanel);
  auto* id = new QHBoxLayout(PanelIdentite);
  auto lecture = [this](const char* nom) {
    auto* e = nomme(new QLineEdit(PanelIdentite), QString::fromLatin1(nom));
    e->setReadOnly(true);
    return e;
  };
  id->addWidget(new QLabel(S("Nom"), PanelIdentite));
  Nom = lecture("Nom");
  id->addWidget(Nom, 2);
  id->addWidget(new QLabel(S("Prénom"), PanelIdentite));
  Prenom = lecture("Prenom");
  id->addWidget(Prenom, 2);
  id->addWidget(new QLabel(S("Badge"), PanelIdentite));
  Badge = lecture("Badge");
  id->addWidget(Badge, 1);
  racine->addWidget(PanelIdentite);

  PanelPeriodes = nomme(new QFrame(this), S("PanelPeriodes"));
  PanelPeriodes->setFrameShape(QFrame::StyledPanel);
  auto* g = new QGridLayout(PanelPeriodes);
  for (int n = 0; n < 3; ++n) {
    const QString k = QString::number(n + 1);
    g->addWidget(new QLabel(S("Régime ") + k, PanelPeriodes), n, 0);
    Regime[n] = nomme(new QComboBox(PanelPeriodes), S("Regime") + k);
    Regime[n]->setMinimumWidth(180);
    g->addWidget(Regime[n], n, 1);
    JoursPresence[n] = nomme(new QLabel(S("Jours de présence"), PanelPeriodes), S("JoursPresence") + k);
    g->addWidget(JoursPresence[n], n, 2);
    Jour[n] = nomme(new QLineEdit(PanelPeriodes), S("Jour") + k);
    Jour[n]->setMaximumWidth(60);
    g->addWidget(Jour[n], n, 3);
    Tarif[n] = nomme(new QLabel(PanelPeriodes), S("Tarif") + k);
    Tarif[n]->setMinimumWidth(150);
    g->addWidget(Tarif[n], n, 4);
    Total[n] = nomme(new QLabel(S("0,00 €"), PanelPeriodes), S("Total") + k);
    Total[n]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Total[n]->setMinimumWidth(90);
    g->addWidget(Total[n], n, 5);
    Forfait[n] = nomme(new QCheckBox(PanelPeriodes), S("Forfait") + k);
    // The box is kept out of the layout and hidden; afficherPeriodes still ticks it to mirror
    // TarifExiste.
    Forfait[n]->hide();
    // activated and textEdited fire on user input only. The setCurrentIndex and setText calls in
    // afficherPeriodes therefore do not come back into these handlers; signals such as
    // currentIndexChanged or textChanged would loop through the edition.
    connect(Regime[n], QOverload<int>::of(&QComboBox::activated), this, GuardedSlot([this, n](int) { RegimeClick(n + 1); }));
    connect(Jour[n], &QLineEdit::textEdited, this, GuardedSlot([this, n] { JourChange(n + 1); }));
  }
  CumulForfaits = nomme(new QLabel(S("Cumul Forfaits :"), PanelPeriodes), S("CumulForfaits"));
  g->addWidget(CumulForfaits, 3, 4, Qt::AlignRight);
  TotalCumul = nomme(new QLabel(PanelPeriodes), S("Total"));
  TotalCumul->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont f = TotalCumul->font();
  f.setBold(true);
  TotalCumul->setFont(f);
  g->addWidget(TotalCumul, 3, 5);
  racine->addWidget(PanelPeriodes);

  RegimeNextTrimestreFrame1 = new TRegimeNextTrimestreFrame(this);
  racine->addWidget(RegimeNextTrimestreFrame1);
  FrameReconstationPrecedent1 = new TFrameReconstationPrecedent(this);
  racine->addWidget(FrameReconstationPrecedent1);
  racine->addStretch(1);

  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  Valider = NamedPushButton(this, "Valider", S("Valider"));
  Annuler = NamedPushButton(this, "Annuler", S("Annuler"));
  boutons->addWidget(Valider);
  boutons->addWidget(Annuler);
  racine->addLayout(boutons);
  connect(Valider, &QPushButton::clicked, this, GuardedSlot([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });

  // Opening: the earlier quarters first (they set the height), then the row.
  FrameReconstationPrecedent1->hide();
  int lignes = 0;
  edition_->Charger();
  if (TReconstatationEdition::AfficherPrecedents()) {
    // The earlier quarters are only information: if reading them fails, lignes is 0, the frame
    // stays hidden and the dialog opens at its smallest height, 308.
    try {
      lignes = FrameReconstationPrecedent1->Charger(edition_->Precedents());
    } catch (const std::exception&) {
      lignes = 0;
    }
    FrameReconstationPrecedent1->setVisible(lignes > 0);
    if (lignes > 0) FrameReconstationPrecedent1->setMinimumHeight(TReconstatationEdition::HauteurPrecedents(lignes));
  }
  resize(640, TReconstatationEdition::HauteurDialogue(lignes));
  // The regime lists must be filled before afficherPeriodes, otherwise findData would find nothing
  // and the lines would show no regime.
  for (QComboBox* c : Regime) remplirRegimes(c, S("<Aucune>"));
  Nom->setText(edition_->Nom);
  Prenom->setText(edition_->Prenom);
  Badge->setText(edition_->Badge > 0 ? QString::number(edition_->Badge) : QString());
  RegimeNextTrimestreFrame1->Charger(edition_->RegimeSuivant);
  afficherPeriodes();
  // From here on JourChange passes the typed days to the edition; before this it ignores them.
  charge_ = true;
  // Without the right to change the individual's file, it is only shown.
  if (!DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier)) {
    PanelPeriodes->setEnabled(false);
    PanelIdentite->setEnabled(false);
    Valider->setEnabled(false);
  }
}

TFReconstatation::~TFReconstatation() = default;

void TFReconstatation::ShowModal() { exec(); }

void TFReconstatation::afficherPeriodes() {
  TReconstatationEdition& e = *edition_;
  for (int n = 1; n <= 3; ++n) {
    const TReconstatationEdition::TPeriode& p = e.Periode(n);
    const int i = n - 1;
    // A regime missing from the list gives -1, brought back to 0, the "<Aucune>" item.
    Regime[i]->setCurrentIndex(std::max(0, Regime[i]->findData(p.Regime)));
    Regime[i]->setEnabled(p.Active);
    // A later period is offered only once the earlier ones are set.
    if (n > 1) Regime[i]->setEnabled(p.Active && e.Periode(n - 1).Regime > 0);
    const bool saisie = p.Regime > 0 && p.Saisie;
    Jour[i]->setVisible(saisie);
    JoursPresence[i]->setVisible(saisie);
    Tarif[i]->setVisible(saisie);
    Total[i]->setVisible(saisie || n == 1);
    // Text is replaced only when it differs, because setText moves the cursor to the end and would
    // disturb someone typing in the middle of the number.
    if (Jour[i]->text() != p.JoursTexte) Jour[i]->setText(p.JoursTexte);
    Tarif[i]->setText(saisie ? p.TexteTarif() : QString());
    Total[i]->setText(saisie ? p.TexteMontant() : S("0,00 €"));
    Forfait[i]->setChecked(p.TarifExiste);
  }
  const bool cumul = e.CumulVisible();
  CumulForfaits->setVisible(cumul);
  TotalCumul->setVisible(cumul);
  // The total is the edition's sum of the period amounts, each already cut to the cent. With 20
  // days at 170.40 / 56 (60.85) and 10 days on regime 4 (34.28 + 33.92 = 68.20), it shows 129.05.
  TotalCumul->setText(MontantToStr(e.Cumul()) + S(" €"));
}

void TFReconstatation::RegimeClick(int n) {
  // Passing true marks a user choice, so the days typed earlier are replaced by the quarter's day
  // count of the new regime, or emptied when its flat rates count different days, such as 70 and
  // 56. All lines are redrawn because the choice can lock or unlock the period before it.
  edition_->ChoisirRegime(n, Regime[n - 1]->currentData().toInt(), true);
  afficherPeriodes();
}

void TFReconstatation::JourChange(int n) {
  if (!charge_) return;
  edition_->ChangerJours(n, Jour[n - 1]->text());
  afficherPeriodes();
}

void TFReconstatation::ValiderClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  edition_->RegimeSuivant = RegimeNextTrimestreFrame1->Regime();
  bool change = false;
  // On false the edition has already told the user why, for example regime 3 without regime 2, and
  // the dialog stays open with the entries intact. If it throws, the lines below are not reached
  // either, so the dialog is not accepted.
  if (!edition_->Valider(&change)) return;
  // Tells the caller whether the individual's current regime changed, which can be false after a
  // successful save, as when only the days were edited.
  Changed = change;
  SetModalResult(ModalResult::mrOk);
}
