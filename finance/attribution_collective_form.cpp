/*
 * Supplies the common parts of the collective attribution windows: the selection group, the
 * catalogue fields, the buttons and the link to the attribution object. The form owns that object,
 * which does the work and reports back through two callbacks for the state text and the result
 * window. creerCatalogue() and creerBoutons() must come before brancher() and executer(), which
 * use the widgets they create.
 */
#include "finance/attribution_collective_form.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_date_edit.h"
#include "individuals/selection/selection_frames.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

TAttributionCollectiveForm::TAttributionCollectiveForm(std::unique_ptr<TAttributionCollective> attribution,
                                                       const QString& nom, const QString& titre, QWidget* parent)
    : TFormModale(parent), attribution_(std::move(attribution)) {
  setObjectName(nom);
  setWindowTitle(titre);
}

TAttributionCollectiveForm::~TAttributionCollectiveForm() = default;

QGroupBox* TAttributionCollectiveForm::creerSelection(const QString& titre) {
  auto* groupe = new QGroupBox(titre, this);
  FrameSelect = new TFrameSelectIndivListBoxEtabDivisionRegime(groupe);
  FrameSelect->setObjectName(QStringLiteral("FrameSelectIndivListBoxEtabDivisionRegime1"));
  FrameSelect->MasquerStatuts();
  (new QVBoxLayout(groupe))->addWidget(FrameSelect);
  return groupe;
}

QComboBox* TAttributionCollectiveForm::creerCatalogue(QWidget* groupe, QFormLayout* formulaire, const char* nom,
                                                      int largeur, const QString& libelle,
                                                      const QList<TElementCatalogue>& elements) {
  auto* combo = new QComboBox(groupe);
  combo->setObjectName(QString::fromLatin1(nom));
  combo->setMinimumWidth(largeur);
  // The ID travels as the item's data, so the choice can be read without relying on the name,
  // which two elements might share.
  for (const TElementCatalogue& e : elements) combo->addItem(e.Designation, e.Id);
  DateEdit = new TZyldateEdit(groupe);
  DateEdit->setObjectName(QStringLiteral("DateEdit"));
  DateEdit->SetDate(DateTime::today());
  EditMontant = new TZylCurrencyEdit(groupe);
  EditMontant->SetAuCentime(true);
  EditMontant->setObjectName(QStringLiteral("EditMontant"));
  formulaire->addRow(libelle, combo);
  formulaire->addRow(QStringLiteral("Date"), DateEdit);
  formulaire->addRow(QStringLiteral("Montant"), EditMontant);
  return combo;
}

QHBoxLayout* TAttributionCollectiveForm::creerBoutons() {
  LabelMessage = new QLabel(this);
  LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
  ButtonExecuter = NamedPushButton(this, "ButtonExecuter", QStringLiteral("Executer"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));
  ButtonResult = NamedPushButton(this, "ButtonResult", QStringLiteral("Revoir résultat"));
  // Hidden until a run has written its rows; executer() decides when it appears.
  ButtonResult->hide();
  auto* boutons = new QHBoxLayout;
  // The stretch gives the label the spare width, so the buttons keep to the right whatever the
  // state text.
  boutons->addWidget(LabelMessage, 1);
  boutons->addWidget(ButtonResult);
  boutons->addWidget(ButtonExecuter);
  boutons->addWidget(ButtonFermer);
  return boutons;
}

void TAttributionCollectiveForm::brancher() {
  attribution_->AfficherLignes = [](const QStringList& lignes, const QString& legende, const QString& message) {
    AfficherResultatLignes(lignes, legende, message);
  };
  // The wait cursor is set once per run, because Qt stacks override cursors. The "Traitement" text
  // sets it, "Enregistrement" finds it already there, and the empty text takes it off with a
  // single restore.
  attribution_->EtatChange = [this](const QString& etat) {
    LabelMessage->setText(etat);
    if (etat.isEmpty()) QApplication::restoreOverrideCursor();
    else if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
  };
  connect(ButtonExecuter, &QPushButton::clicked, this, GuardedSlot([this] { ValiderClick(); }));
  connect(ButtonResult, &QPushButton::clicked, this, GuardedSlot([this] { ButtonResultClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(2); });
}

void TAttributionCollectiveForm::executer(const std::function<void()>& run) {
  // The date and the amount are copied from the edits at each run, so values set earlier on the
  // attribution object are overwritten. A disabled amount edit gives its stored value, or zero
  // when it has none.
  attribution_->Date = DateEdit->Date();
  // A text that is no amount is refused on the edit, never run as nought.
  attribution_->Montant = EditMontant->isEnabled() ? MontantSaisiControle(EditMontant, EditMontant->text())
                                                   : EditMontant->Valeur().value_or(Money());
  // Hidden first, so that the button stays hidden if `run` throws.
  ButtonResult->hide();
  run();
  // The flag describes the last run that got past its questions: after a "non", the button returns
  // if the previous run wrote its rows.
  ButtonResult->setVisible(attribution_->ResultatVisible());
}
