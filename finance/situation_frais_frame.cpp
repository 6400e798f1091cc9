/*
 * Builds a column of read-only amounts with a balance, a checkbox and a button, and fills them
 * from one wallet. Afficher starts from Clear, then copies the wallet's figures and remembers its
 * id and flag, so no pointer to the wallet is kept. EnregistrerPrelevement later compares the
 * checkbox with that remembered flag to decide whether to write.
 */
#include "finance/situation_frais_frame.h"
#include "finance/aides_produits_fenetre.h"
#include "finance/frais_indiv.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "platform/base/texte_utf8.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

TSituationFraisFrame::TSituationFraisFrame(QWidget* parent) : QFrame(parent) {
  setObjectName(S("SituationFraisFrame"));
  auto* l = new QGridLayout(this);
  int ligne = 0;
  // Captures ligne by reference, so each call takes the next row and the order of the calls is the
  // order on screen.
  const auto montant = [&](const char* nom, const char* titre) {
    auto* e = new QLineEdit(this);
    e->setObjectName(S(nom));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(110);
    l->addWidget(new QLabel(titre ? S(titre) : QString(), this), ligne, 0);
    l->addWidget(e, ligne++, 1);
    return e;
  };
  EditSoldeAnterieur = montant("EditSoldeAnterieur", "Solde antérieur");
  EditMontant = montant("EditMontant", "Montant");
  EditPaye = montant("EditPaye", "Payé");
  EditNonAffecte = montant("EditNonAffecte", "dont non affecté");
  EditBourses = montant("EditBourses", "Bourses déduites");
  EditAides = montant("EditAides", "Aides déduites");
  l->addWidget(new QLabel(S("Solde"), this), ligne, 0);
  EditSolde = new QLabel(this);
  EditSolde->setObjectName(S("EditSolde"));
  EditSolde->setFrameShape(QFrame::Panel);
  EditSolde->setFrameShadow(QFrame::Sunken);
  EditSolde->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  EditSolde->setFixedWidth(110);
  QFont f = EditSolde->font();
  f.setBold(true);
  EditSolde->setFont(f);
  l->addWidget(EditSolde, ligne++, 1);
  CheckBoxPrelevement = new QCheckBox(S("Prélèvement"), this);
  CheckBoxPrelevement->setObjectName(S("CheckBoxPrelevement"));
  l->addWidget(CheckBoxPrelevement, ligne++, 0, 1, 2);
  ButtonAidesProduit = new QPushButton(S("Gérer aides"), this);
  ButtonAidesProduit->setObjectName(S("ButtonAidesProduit"));
  l->addWidget(ButtonAidesProduit, ligne++, 0, 1, 2, Qt::AlignLeft);
  // By now ligne is 9, one past the button's row: that empty row and the unused third column
  // absorb spare space and keep the fields packed top left.
  l->setRowStretch(ligne, 1);
  l->setColumnStretch(2, 1);
  connect(ButtonAidesProduit, &QPushButton::clicked, this, [this] {
    OuvrirAidesProduits(this, individu_);
    if (OnAidesModifiees) OnAidesModifiees();
  });
  Clear();
}

// Leaves individu_ alone, so a value given through SetIndividu survives the Clear that opens
// Afficher, even when the wallet is null.
void TSituationFraisFrame::Clear() {
  for (QLineEdit* e : {EditSoldeAnterieur, EditMontant, EditPaye, EditNonAffecte, EditBourses, EditAides}) e->clear();
  EditSolde->setText(MontantToStr(Money()));
  EditSolde->setStyleSheet(S("color: black"));
  CheckBoxPrelevement->setChecked(false);
  porteMonnaie_ = 0;
  prelevement_ = false;
}

void TSituationFraisFrame::Afficher(const TPorteMonnaieFrais* pm) {
  Clear();
  if (!pm) return;
  porteMonnaie_ = pm->Id;
  individu_ = pm->Individu;
  const Money solde = pm->GetSolde();
  EditSolde->setText(MontantToStr(solde));
  // Only a balance strictly below zero turns red; exactly 0,00 stays black.
  EditSolde->setStyleSheet(solde < Money() ? S("color: red") : S("color: black"));
  EditMontant->setText(MontantToStr(pm->GetMontant()));
  EditNonAffecte->setText(MontantToStr(pm->PayeNonAffecte));
  EditBourses->setText(MontantToStr(pm->GetBoursesTotal()));
  EditAides->setText(MontantToStr(pm->GetAides()));
  EditPaye->setText(MontantToStr(pm->Paye));
  EditSoldeAnterieur->setText(MontantToStr(pm->SoldeAnterieur));
  prelevement_ = pm->Prelevement;
  CheckBoxPrelevement->setChecked(prelevement_);
}

void TSituationFraisFrame::EnregistrerPrelevement() {
  // An id of 0 means no wallet is displayed, so nothing can be saved.
  if (!porteMonnaie_ || CheckBoxPrelevement->isChecked() == prelevement_) return;
  EnregistrerPrelevementFrais(porteMonnaie_, CheckBoxPrelevement->isChecked());
  // The saved state becomes the new reference, so a second call without another change writes
  // nothing.
  prelevement_ = CheckBoxPrelevement->isChecked();
}

void TSituationFraisFrame::SetEdition(bool edition) {
  CheckBoxPrelevement->setEnabled(edition);
  // The two controls alternate: the flag is changed in edit mode, the aids window is opened
  // outside it.
  ButtonAidesProduit->setEnabled(!edition);
}
