/*
 * Shows one remittance order in read-only fields and lets the user delete it. The constructor
 * builds the widgets, opens the row whose id it receives and fills the fields once through
 * afficher(). A confirmed deletion goes through the form's own dataset, and its outcome is kept in
 * supprime_. Afficher() runs the form modally and returns that flag, not the dialog's modal
 * result.
 */
#include "finance/remise_ordre_show.h"
#include "app/session/droits_actions.h"
#include "finance/mouvements.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/money.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
QLineEdit* champ(QWidget* parent, const char* nom) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(nom));
  e->setReadOnly(true);
  return e;
}
}  // namespace

TRemiseOrdreShow::TRemiseOrdreShow(int id, QWidget* parent)
    : TFormModale(parent), dataSet_(std::make_unique<TZylClientDataSet>()) {
  setObjectName(QStringLiteral("RemiseOrdreShow"));
  setWindowTitle(QStringLiteral("Remise d'ordre"));
  EditID = champ(this, "EditID");
  EditNomPrenom = champ(this, "EditNomPrenom");
  EditBadge = champ(this, "EditBadge");
  EditDate = champ(this, "EditDate");
  EditTrimestre = champ(this, "EditTrimestre");
  EditNbJours = champ(this, "EditNbJours");
  EditMontant = champ(this, "EditMontant");
  EditMontant->setAlignment(Qt::AlignRight);
  EditMotif = champ(this, "EditMotif");
  auto* formulaire = new QFormLayout;
  formulaire->addRow(QStringLiteral("N° d'enregistrement"), EditID);
  formulaire->addRow(QStringLiteral("Individu"), EditNomPrenom);
  formulaire->addRow(QStringLiteral("Badge"), EditBadge);
  formulaire->addRow(QStringLiteral("Date"), EditDate);
  formulaire->addRow(QStringLiteral("Trimestre"), EditTrimestre);
  formulaire->addRow(QStringLiteral("Nombre de jours"), EditNbJours);
  formulaire->addRow(QStringLiteral("Montant"), EditMontant);
  formulaire->addRow(QStringLiteral("Motif"), EditMotif);
  Supprimer = new QPushButton(QStringLiteral("Supprimer"), this);
  Supprimer->setObjectName(QStringLiteral("Supprimer"));
  Fermer = new QPushButton(QStringLiteral("Fermer"), this);
  Fermer->setObjectName(QStringLiteral("Fermer"));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(Supprimer);
  boutons->addWidget(Fermer);
  auto* colonne = new QVBoxLayout(this);
  colonne->addLayout(formulaire);
  colonne->addLayout(boutons);
  resize(420, 300);
  connect(Supprimer, &QPushButton::clicked, this, GuardedClick([this] { SupprimerClick(); }));
  connect(Fermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });

  // Its dataset shows the database's refusals itself.
  BindToGlobalConnection(*dataSet_);
  dataSet_->SetShowReconcileErrors(true);
  // The dataset must be bound to the connection before the movement is opened, and the widgets
  // must exist before afficher() writes into them, so this sequence ends the constructor.
  OuvrirMouvement(*dataSet_, id);
  afficher();
}

// Defined here, where TZylClientDataSet is a complete type: the header only forward-declares it,
// and unique_ptr needs the full type to destroy it.
TRemiseOrdreShow::~TRemiseOrdreShow() = default;

void TRemiseOrdreShow::afficher() {
  DataSet& ds = *dataSet_;
  const bool vide = ds.IsEmpty();
  // Gives the text of a column, or an empty string when there is no row or the value is null. The
  // vide test comes first so that no field is looked up without a row.
  auto texte = [&](const char* nom) {
    if (vide) return QString();
    const Field& f = ds.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? QString() : f.AsString();
  };
  EditID->setText(texte("ID"));
  EditNomPrenom->setText(texte("NOM_PRENOM"));
  EditBadge->setText(texte("BADGE"));
  // The date is formatted by hand, so it bypasses texte(): 5 March 2024 shows as 05/03/2024. An
  // absent column or a null value leaves the field blank.
  const Field* date = vide ? nullptr : ds.FindField(QStringLiteral("DATE_ENCAISSEMENT"));
  EditDate->setText(date && !date->IsNull() ? date->AsDateTime().toString(QStringLiteral("dd/MM/yyyy")) : QString());
  EditTrimestre->setText(texte("TRIMESTRE"));
  EditNbJours->setText(texte("NB_JOURS"));
  const Field* montant = vide ? nullptr : ds.FindField(QStringLiteral("MONTANT"));
  EditMontant->setText(montant && !montant->IsNull() ? MontantToStr(montant->AsMoney()) : QString());
  EditMotif->setText(texte("REFERENCE"));
  // Whoever opened the window: the orders' delete right.
  Supprimer->setEnabled(!vide && DroitAccorde(DomaineRemisesOrdre, ActionDroit::Supprimer));
}

void TRemiseOrdreShow::SupprimerClick() {
  const ActionEnCours action(DomaineRemisesOrdre, ActionDroit::Supprimer);  // before the question
  // A no closes the form with supprime_ still false, and the dataset is left untouched.
  if (!Confirmer(QStringLiteral("Confirmez la suppression de  le remise d'ordre ?"))) {
    SetModalResult(ModalResult::mrCancel);
    return;
  }
  // Delete() removes the row from the dataset and ApplyUpdates() then sends the removal on; only a
  // zero result counts as a deletion. An exception from either step is shown here and leaves the
  // flag false.
  try {
    dataSet_->Delete();
    // A refusal stays in the change log (the dataset has shown it): the
    // order is still there, whatever the form answers its caller.
    supprime_ = dataSet_->ApplyUpdates(-1) == 0;
  } catch (const std::exception& e) {
    supprime_ = false;
    AfficheMessageErreur(MessageException(e));
  }
  // OK means that the user said yes, even after a refusal or an exception. Callers must read
  // Supprime() to know whether the order is gone.
  SetModalResult(ModalResult::mrOk);
}

bool TRemiseOrdreShow::Afficher(int id) {
  TRemiseOrdreShow form(id);
  form.exec();
  return form.Supprime();
}
