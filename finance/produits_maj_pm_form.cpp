/*
 * Modal window that runs the products wallet check and shows its lines in a list. The Exporter
 * button leads through ExporterClick to Executer, which runs the TProduitsMAJPorteMonnaie object
 * held by the window and copies its lines into ListBox. The same lines also go to the result
 * window through the AfficherLignes callback set in the constructor.
 */
#include "finance/produits_maj_pm_form.h"
#include "app/window_classes.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

TFProduitsMAJPorteMonnaie::TFProduitsMAJPorteMonnaie(QWidget* parent,
                                                     std::unique_ptr<TProduitsMAJPorteMonnaie> verification)
    : TFormModale(parent),
      verification_(verification ? std::move(verification) : std::make_unique<TProduitsMAJPorteMonnaie>()) {
  setObjectName(QStringLiteral("FProduitsMAJPorteMonnaie"));
  setWindowTitle(QStringLiteral("MAJ PM produits"));
  LabelExplication = new QLabel(
      QStringLiteral("Porte-monnaie produits de l'année courante crédités alors qu'aucun produit n'est dû.\n"
                     "La liste est seulement affichée : aucun porte-monnaie n'est modifié."),
      this);
  LabelExplication->setObjectName(QStringLiteral("LabelExplication"));
  ListBox = new QListWidget(this);
  ListBox->setObjectName(QStringLiteral("ListBox"));
  Exporter = NamedPushButton(this, "Exporter", QStringLiteral("Exécuter"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(Exporter);
  boutons->addWidget(ButtonFermer);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelExplication);
  layout->addWidget(ListBox, 1);
  layout->addLayout(boutons);
  resize(560, 440);

  // Set on a verification passed in by the caller too, replacing any callback it already had.
  verification_->AfficherLignes = [](const QStringList& lignes, const QString& legende, const QString& message) {
    AfficherResultatLignes(lignes, legende, message);
  };
  // Executer lets exceptions out and Qt does not support exceptions leaving a slot, so this click
  // goes through GuardedSlot.
  connect(Exporter, &QPushButton::clicked, this, GuardedSlot([this] { ExporterClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(2); });
}

TFProduitsMAJPorteMonnaie::~TFProduitsMAJPorteMonnaie() = default;

void TFProduitsMAJPorteMonnaie::ExporterClick() { Executer(); }

void TFProduitsMAJPorteMonnaie::Executer() {
  ListBox->clear();
  // On failure the list still receives what was gathered before the error, such as the header and
  // the first wallets, and the exception then goes on to the caller.
  try {
    verification_->Executer();
  } catch (...) {
    ListBox->addItems(verification_->Lignes());
    throw;
  }
  ListBox->addItems(verification_->Lignes());
}

void EnregistrerFProduitsMAJPorteMonnaie() {
  EnregistrerDialogue<TFProduitsMAJPorteMonnaie>("TFProduitsMAJPorteMonnaie");
}
