#include "finance/lecteur_cheque_magtek_form.h"
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFormLecteurChequeMagtek::TFormLecteurChequeMagtek(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormLecteurChequeMagtek"));
  setWindowTitle(QStringLiteral("Lecture de chèque"));
  auto* layout = new QVBoxLayout(this);
  LabelMessage = new QLabel(QStringLiteral("Le lecteur de chèques n'est pas disponible sur ce poste."), this);
  LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
  layout->addWidget(LabelMessage);
  BoutonAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
  BoutonAnnuler->setObjectName(QStringLiteral("BitBtnAnnuler"));
  connect(BoutonAnnuler, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(BoutonAnnuler);
}
