/*
 * Builds a small record window over a dataset supplied by the caller, which may be null. Navigator
 * clicks and direct calls share the same handlers: each logs itself in Appels, then the navigator
 * acts and the cheque label is refreshed from the dataset's current row. Choosing an individual
 * copies its number into that row. The constructor creates the widgets that FormCreate then wires,
 * so it has to run first.
 */
#include "program/encaissement_attente.h"
#include "app/data/nav_frame.h"
#include "app/window_classes.h"
#include "platform/data/dataset.h"
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

TFEncaissement::TFEncaissement(const Creation& creation, DataSet* finances)
    : TFrmModele(creation), finances_(finances) {
  setObjectName(QStringLiteral("FEncaissement"));
  setWindowTitle(QStringLiteral("Encaissements"));
  // The MDI frame takes the size the layout asks for.
  auto* layout = new QVBoxLayout(this);
  NavFrame1 = new TNavFrame(this);
  NavFrame1->setObjectName(QStringLiteral("NavFrame1"));
  layout->addWidget(NavFrame1);
  NomPrenomLCB = new QComboBox(this);
  NomPrenomLCB->setObjectName(QStringLiteral("NomPrenomLCB"));
  NomPrenomLCB->setMinimumWidth(300);
  connect(NomPrenomLCB, &QComboBox::activated, this, [this] { NomPrenomLCBClick(); });
  layout->addWidget(NomPrenomLCB, 0, Qt::AlignLeft);
  LabelCheque = new QLabel(this);
  LabelCheque->setObjectName(QStringLiteral("LabelCheque"));
  layout->addWidget(LabelCheque);
  LabelIndisponible = new QLabel(QStringLiteral("Les encaissements ne sont pas encore disponibles dans cette version."), this);
  LabelIndisponible->setObjectName(QStringLiteral("LabelIndisponible"));
  layout->addWidget(LabelIndisponible);
  layout->addStretch(1);
  setMinimumSize(640, 220);
  resize(640, 220);
}

void TFEncaissement::FormCreate() {
  TFrmModele::FormCreate();
  if (finances_) SetMasterDataSet(finances_);
  // Nothing of the stand-in reaches the database.
  NavFrame1->AutoApply = false;
  NavFrame1->RelierBouton(NavFrame1->Valider, [this] { NavFrame1ValiderClick(); });
  NavFrame1->RelierBouton(NavFrame1->Ajouter, [this] { NavFrame1AjouterClick(); });
}

void TFEncaissement::NavFrame1ValiderClick() {
  Appels << QStringLiteral("Valider");
  NavFrame1->ValiderClick();
  NavFrame1->RetourNavigation();
  // Comes last so that the label shows the row as the navigator calls above leave it.
  MajCheque();
}

void TFEncaissement::NavFrame1AjouterClick() {
  Appels << QStringLiteral("Ajouter");
  NavFrame1->AjouterClick();
  MajCheque();
}

void TFEncaissement::ChoisirIndividu(int individu) {
  // findData gives -1 for an unknown individual, which is then added under its number: 3 in an
  // empty list becomes item "3" at index 0.
  int i = NomPrenomLCB->findData(individu);
  if (i < 0) {
    NomPrenomLCB->addItem(QString::number(individu), individu);
    i = NomPrenomLCB->count() - 1;
  }
  NomPrenomLCB->setCurrentIndex(i);
  // setCurrentIndex does not emit activated, so the handler has to be called here.
  NomPrenomLCBClick();
}

void TFEncaissement::NomPrenomLCBClick() {
  // With no current item, currentData is invalid and this yields 0.
  const int individu = NomPrenomLCB->currentData().toInt();
  Appels << QStringLiteral("NomPrenomLCBClick %1").arg(individu);
  // Outside an edit the choice is only logged; the row stays untouched.
  if (finances_ && finances_->IsEditing())
    if (Field* f = finances_->FindField(QStringLiteral("INDIVIDU"))) f->SetAsInteger(individu);
}

QString TFEncaissement::Reference() const {
  // A null or inactive dataset and a missing field all end in an empty string.
  Field* f = finances_ && finances_->Active() ? finances_->FindField(QStringLiteral("REFERENCE")) : nullptr;
  return f ? f->AsString() : QString();
}

QString TFEncaissement::IdCheque() const {
  Field* f = finances_ && finances_->Active() ? finances_->FindField(QStringLiteral("ID_CHEQUE")) : nullptr;
  return f ? f->AsString() : QString();
}

void TFEncaissement::MajCheque() {
  // An empty reference clears the label, even if ID_CHEQUE has a value.
  LabelCheque->setText(Reference().isEmpty() ? QString()
                                             : QStringLiteral("Chèque n° %1 (%2)").arg(Reference(), IdCheque()));
}

void EnregistrerEncaissementAttente(DataSet* finances) {
  EnregistrerClasseFenetre(QStringLiteral("TFEncaissement"),
                           {GenreFenetre::Editeur, [finances](int mode, int id) -> QWidget* {
                              return TFrmModele::CreateAvecId<TFEncaissement>(quint8(mode), id, finances);
                            }});
}
