#pragma once
// Stand-in of the aids-per-product form ("Aides attribuées") until the aids
// subsystem is built: it records the individual it was loaded for and shows
// a placeholder; closing it changes nothing.
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

class TFAideIndivProduit : public QDialog {
public:
  explicit TFAideIndivProduit(QWidget* parent = nullptr) : QDialog(parent) {
    setObjectName(QStringLiteral("FAideIndivProduit"));
    setWindowTitle(QStringLiteral("Aides attribuées"));
    auto* l = new QVBoxLayout(this);
    texte_ = new QLabel(this);
    l->addWidget(texte_);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    l->addWidget(boutons);
  }
  void ChargerIndividu(int individu) {
    Individu = individu;
    texte_->setText(QStringLiteral("Aides attribuées : fonction non disponible (sous-système en cours de réalisation)"));
  }
  int Individu = 0;

private:
  QLabel* texte_;
};
