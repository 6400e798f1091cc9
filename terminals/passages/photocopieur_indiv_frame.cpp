/*
 * Shows one individual's photocopier counters and wallet, and lets the free copies and the payment
 * flags be edited. The data lives in regles_: LoadIndividu has it read the database and then fills
 * the widgets, the spin box writes each change straight back into the current counter, and the
 * check boxes are read only by Enregistrer. ligne_ says which counter the spin box edits, and
 * remplissage_ marks changes made by the code itself, so that filling the form is not taken for an
 * edit.
 */
#include "terminals/passages/photocopieur_indiv_frame.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/form_helpers.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/ui/nomme.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// The order is shared with the values laid out in LoadIndividu and with the spin box handler,
// which writes to column 3; the grid is created with the same eight columns.
const char* const Colonnes[] = {"Prestation",           "Prix unitaire",        "Gratuites régime ",
                                "Gratuites individu",   "Gratuites consommées", "Gratuites restantes ",
                                "Payantes consommées ", "Payantes restantes "};
}  // namespace

TFramePhotocopieurIndiv::TFramePhotocopieurIndiv(QWidget* parent, SqlConnection* connexion)
    : QFrame(parent), connexion_(connexion ? connexion : GlobalSQLConnection()) {
  setObjectName(S("FramePhotocopieurIndiv"));
  regles_ = std::make_unique<TPhotocopieurIndiv>(connexion_);
  // The application's own modules are wired in only when no connection is given, as they would not
  // follow a connection chosen by the caller. With one given, these four callbacks stay empty
  // unless the caller sets them on the rules.
  if (!connexion) {
    regles_->IdPorteMonnaie = [](int individu) {
      return CDMMonnaie() ? CDMMonnaie()->GetIDPorteMonnaie(individu, 7, 0, 0, 0) : 0;
    };
    regles_->TrouverIdPorteMonnaie = [](int individu) {
      // Without the wallet module the id is 0, which the rules treat as no wallet.
      return CDMMonnaie() ? CDMMonnaie()->TrouverIDPorteMonnaie(individu, 7, 0, 0, 0) : 0;
    };
    regles_->IdCompteur = [](int individu, int prestation) {
      return CDMMonnaie() ? CDMMonnaie()->GetIDPhotocopieurIndiv(individu, prestation) : 0;
    };
    regles_->SoldeServiceUnique = [](int individu) -> std::optional<Money> {
      // Single-wallet mode, when the balances engine computed this individual.
      TCalculSoldes* c = CalculSoldes();
      TPorteMonnaieOneServiceFinance* pm = c ? c->GetPorteMonnaieOneService() : nullptr;
      // The engine holds the last individual it computed, so its balance is used only if that is
      // the one asked for; otherwise the wallet's closed balance serves.
      if (pm && pm->Individu == individu) return pm->GetSolde();
      return std::nullopt;
    };
  }
  regles_->DemanderReparation = [](const QString& question) {
    return AfficheMessageDlg(question, MessageKind::Question, MsgButton::Oui | MsgButton::Non) ==
           ModalResult::mrYes;
  };
  regles_->Informer = [](const QString& m) { AfficheMessage(m); };

  Grille = nomme(new QTableWidget(0, 8), "Grille");
  QStringList titres;
  for (const char* c : Colonnes) titres << S(c);
  Grille->setHorizontalHeaderLabels(titres);
  // The grid is for reading and choosing a row; the free copies are changed through the spin box
  // below it.
  Grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grille->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grille->verticalHeader()->setVisible(false);
  Grille->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  EditGratuites = nomme(new QSpinBox, "EditGratuites");
  EditGratuites->setRange(0, 99999);

  auto* pm = nomme(new QGroupBox(S("Porte-monnaie")), "GroupePorteMonnaie");
  auto* fpm = new QFormLayout(pm);
  LabelSoldeAnterieur = nomme(new QLabel(S("0,00")), "LabelSoldeAnterieur");
  LabelPaye = nomme(new QLabel(S("0,00")), "LabelPaye");
  LabelConsomme = nomme(new QLabel(S("0,00")), "LabelConsomme");
  LabelSolde = nomme(new QLabel(S("0,00")), "LabelSolde");
  fpm->addRow(S("Solde antérieur"), LabelSoldeAnterieur);
  fpm->addRow(S("Payé"), LabelPaye);
  fpm->addRow(S("Consommé"), LabelConsomme);
  fpm->addRow(S("Solde"), LabelSolde);
  GroupeTypePaiement = nomme(new QGroupBox(S("Type paiement")), "GroupeTypePaiement");
  RespectRegimeCB = nomme(new QCheckBox(S("Respect régime")), "RespectRegimeCB");
  PrepaiementCB = nomme(new QCheckBox(S("Prépaiement")), "PrepaiementCB");
  PrelevementCB = nomme(new QCheckBox(S("Prélèvement")), "PrelevementCB");
  auto* ltp = new QVBoxLayout(GroupeTypePaiement);
  ltp->addWidget(RespectRegimeCB);
  ltp->addWidget(PrepaiementCB);
  ltp->addWidget(PrelevementCB);

  auto* gratuites = new QHBoxLayout;
  gratuites->addWidget(new QLabel(S("Gratuites individu")));
  gratuites->addWidget(EditGratuites);
  gratuites->addStretch(1);
  auto* droite = new QVBoxLayout;
  droite->addWidget(pm);
  droite->addWidget(GroupeTypePaiement);
  droite->addStretch(1);
  auto* gauche = new QVBoxLayout;
  gauche->addWidget(Grille, 1);
  gauche->addLayout(gratuites);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(gauche, 1);
  layout->addLayout(droite, 0);

  connect(Grille, &QTableWidget::currentCellChanged, this, [this](int ligne) { afficherLigne(ligne); });
  // Ignores values set by the code and those typed while no counter is selected. A real edit
  // updates the counter and its cell only; the remaining free copies come from the procedure and
  // change at the next load.
  connect(EditGratuites, &QSpinBox::valueChanged, this, [this](int v) {
    if (remplissage_ || ligne_ < 0 || ligne_ >= regles_->Compteurs.size()) return;
    regles_->Compteurs[ligne_].GRATUITES = v;
    regles_->GratuitesModifiees = true;
    Grille->item(ligne_, 3)->setText(QString::number(v));
  });
  // Hiding the box does not clear it: Enregistrer still saves its state while it is out of sight.
  connect(RespectRegimeCB, &QCheckBox::toggled, this, [this](bool coche) { PrepaiementCB->setVisible(!coche); });
}

TFramePhotocopieurIndiv::~TFramePhotocopieurIndiv() = default;

void TFramePhotocopieurIndiv::LoadIndividu(int individu) {
  TPhotocopieurIndiv& r = *regles_;
  r.Charger(individu);
  // Held while the widgets are filled, so the spin box handler does not write into the counters
  // just loaded.
  remplissage_ = true;
  Grille->setRowCount(int(r.Compteurs.size()));
  for (int i = 0; i < r.Compteurs.size(); ++i) {
    const TCompteurPhotocopie& c = r.Compteurs[i];
    const QStringList valeurs{c.PRESTATIONDES,
                              MontantToStr(c.TARIFUNITAIRE),
                              QString::number(c.GRATUITTARIF),
                              QString::number(c.GRATUITES),
                              QString::number(c.GRATUITCONSO),
                              QString::number(c.GRATUITRESTANT),
                              QString::number(c.PAYANTCONSO),
                              QString::number(c.PayantRestant)};
    for (int j = 0; j < valeurs.size(); ++j) {
      auto* item = new QTableWidgetItem(valeurs[j]);
      // Every column but the first holds a number or an amount, aligned to the right.
      if (j > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      Grille->setItem(i, j, item);
    }
  }
  LabelSoldeAnterieur->setText(MontantToStr(r.SoldeAnterieur));
  LabelPaye->setText(MontantToStr(r.Paye));
  LabelConsomme->setText(MontantToStr(r.Consomme));
  LabelSolde->setText(MontantToStr(r.SoldeCloture));
  LabelSolde->setStyleSheet(r.SoldeCloture.sign() < 0 ? S("color: #ff0000;") : S("color: #000000;"));
  RespectRegimeCB->setChecked(r.RespectRegime);
  PrepaiementCB->setChecked(r.Prepaiement);
  PrelevementCB->setChecked(r.Prelevement);
  // Set directly as well, because toggled is sent only when the box changes state and would not
  // fire for two individuals with the same flag.
  PrepaiementCB->setVisible(!r.RespectRegime);
  remplissage_ = false;
  // Lets go of the previous individual's row before a new one is chosen.
  ligne_ = -1;
  if (!r.Compteurs.isEmpty()) Grille->setCurrentCell(0, 0);
  // Called even after setCurrentCell, which sends no signal when the first cell was already
  // current; the spin box would then keep the previous individual's value. With no counters, -1
  // shows 0.
  afficherLigne(r.Compteurs.isEmpty() ? -1 : 0);
  r.GratuitesModifiees = false;
}

void TFramePhotocopieurIndiv::afficherLigne(int ligne) {
  ligne_ = ligne;
  // Setting the value fires the same signal as typing, so the flag keeps a mere change of row from
  // counting as an edit.
  remplissage_ = true;
  EditGratuites->setValue(ligne >= 0 && ligne < regles_->Compteurs.size() ? regles_->Compteurs[ligne].GRATUITES : 0);
  remplissage_ = false;
}

// The argument is not used: what is saved is the individual last loaded, and nothing happens if
// there is none.
void TFramePhotocopieurIndiv::Enregistrer(int) {
  TPhotocopieurIndiv& r = *regles_;
  if (r.Individu <= 0) return;
  // Only the flags need copying here, as the free copies were put into the counters while they
  // were edited.
  r.RespectRegime = RespectRegimeCB->isChecked();
  r.Prepaiement = PrepaiementCB->isChecked();
  r.Prelevement = PrelevementCB->isChecked();
  WriteGuard g(*connexion_);
  r.Enregistrer(g.transaction());
  g.commit();
}

void TFramePhotocopieurIndiv::Activer(bool enabled) {
  // The group box goes through the rule before the boxes inside it, as Qt keeps the children of a
  // disabled parent disabled whatever their own setting. The casts give the list a single element
  // type.
  for (QWidget* w : {static_cast<QWidget*>(EditGratuites), static_cast<QWidget*>(GroupeTypePaiement),
                     static_cast<QWidget*>(PrelevementCB)})
    ActiverControleSelonTag(w, enabled);
  for (QWidget* w : {static_cast<QWidget*>(RespectRegimeCB), static_cast<QWidget*>(PrepaiementCB)})
    ActiverControleSelonTag(w, enabled);
}
