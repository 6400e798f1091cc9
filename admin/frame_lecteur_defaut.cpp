/*
 * Binds four check boxes to the display fields of one reader row, which regles_ loads, saves and
 * restores. Charger must run before the boxes show anything. The boxes point into a dataset owned
 * by regles_, so they are detached whenever that dataset may be reopened or destroyed.
 */
#include "admin/frame_lecteur_defaut.h"
#include "foundation/ui/zyl_db_check_box.h"
#include <QtWidgets/QVBoxLayout>

namespace {
TZylDBCheckBox* boite(QWidget* parent, const char* nom, const QString& texte) {
  auto* b = new TZylDBCheckBox(parent);
  b->setObjectName(QLatin1String(nom));
  b->setText(texte);
  return b;
}
}  // namespace

TFrameLecteurDefaut::TFrameLecteurDefaut(QWidget* parent) : QGroupBox(parent) {
  setObjectName(QStringLiteral("FrameLecteurDefaut"));
  setTitle(QStringLiteral("Affichage du solde"));
  CheckSolde = boite(this, "CheckSolde", QStringLiteral("Afficher le solde"));
  CheckSoldeEleves = boite(this, "CheckSoldeEleves", QStringLiteral("Afficher le solde des élèves"));
  CheckSoldePostpaiement = boite(this, "CheckSoldePostpaiement",
                                 QStringLiteral("Afficher le solde des individus en postpaiement"));
  CheckRepasSeul = boite(this, "CheckRepasSeul", QStringLiteral("Afficher Nbr repas seul pour les élèves"));
  // Stays hidden until Charger knows from the rules whether this option exists.
  CheckRepasSeul->hide();
  auto* l = new QVBoxLayout(this);
  for (QWidget* w : {CheckSolde, CheckSoldeEleves, CheckSoldePostpaiement, CheckRepasSeul}) l->addWidget(w);
}

// Child widgets are destroyed by the QWidget base, after the member regles_ and its dataset.
// Detaching them here keeps them from reaching a dataset that is gone.
TFrameLecteurDefaut::~TFrameLecteurDefaut() {
  for (TZylDBCheckBox* b : {CheckSolde, CheckSoldeEleves, CheckSoldePostpaiement, CheckRepasSeul})
    b->SetDataSet(nullptr);
}

void TFrameLecteurDefaut::Charger() {
  // Detached before loading, so no box follows the dataset while it is reopened. If the loading
  // throws, the boxes stay bound to nothing.
  for (TZylDBCheckBox* b : {CheckSolde, CheckSoldeEleves, CheckSoldePostpaiement, CheckRepasSeul})
    b->SetDataSet(nullptr);
  regles_.Charger();
  DataSet* ds = &regles_.Lecteur();
  CheckSolde->SetDataField(QStringLiteral("DISPLAY_SOLDE"));
  CheckSoldeEleves->SetDataField(QStringLiteral("DISPLAY_SOLDE_STUDENT"));
  CheckSoldePostpaiement->SetDataField(QStringLiteral("DISPLAY_SOLDE_POSTPAIEMENT"));
  for (TZylDBCheckBox* b : {CheckSolde, CheckSoldeEleves, CheckSoldePostpaiement}) b->SetDataSet(ds);
  CheckRepasSeul->setVisible(regles_.AvecRepasSeul());
  // Bound only when the rules offer this option; otherwise its dataset stays null, which Annuler
  // tests for.
  if (regles_.AvecRepasSeul()) {
    CheckRepasSeul->SetDataField(QStringLiteral("DISPLAYSOLDE_NREPASSEUL"));
    CheckRepasSeul->SetDataSet(ds);
  }
}

void TFrameLecteurDefaut::Enregistrer() { regles_.Enregistrer(); }

// Setting a box's dataset again, to the same one, makes it take its value from the restored row.
// Unbound boxes are skipped.
void TFrameLecteurDefaut::Annuler() {
  regles_.Annuler();
  // The boxes show the row as read again.
  for (TZylDBCheckBox* b : {CheckSolde, CheckSoldeEleves, CheckSoldePostpaiement, CheckRepasSeul})
    if (b->GetDataSet()) b->SetDataSet(b->GetDataSet());
}
