/*
 * Builds a small modal form with two spin boxes and hands it to the quarter and year rules as a
 * callback. InstallerSaisieTrimestreAnnee must run before those rules can show the form; after
 * that, each request creates a fresh form, preloads it with the caller's values and runs it. The
 * caller's variables change only when the user validates.
 */
#include "finance/get_trimestre_annee_form.h"
#include "finance/trimestre_an.h"
#include "foundation/common/messages.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <memory>

TGetTrimestreAnneeForm::TGetTrimestreAnneeForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("GetTrimestreAnneeForm"));
  setWindowTitle(QStringLiteral("Exercice"));
  EditTrimestre = new QSpinBox(this);
  EditTrimestre->setObjectName(QStringLiteral("EditTrimestre"));
  EditTrimestre->setRange(1, 3);
  EditTrimestre->setValue(1);
  EditAn = new QSpinBox(this);
  EditAn->setObjectName(QStringLiteral("EditAn"));
  // The range is set before the value: a new QSpinBox stops at 99, so setValue(2005) would be cut
  // to 99 first.
  EditAn->setRange(1990, 3000);
  EditAn->setValue(2005);
  SkinLabel2 = new QLabel(QStringLiteral("Trimestre"), this);
  SkinLabel2->setObjectName(QStringLiteral("SkinLabel2"));
  SkinLabel2->setBuddy(EditTrimestre);
  SkinLabel1 = new QLabel(QStringLiteral("année"), this);
  SkinLabel1->setObjectName(QStringLiteral("SkinLabel1"));
  SkinLabel1->setBuddy(EditAn);
  Button1 = NamedPushButton(this, "Button1", QStringLiteral("Valider"));
  Button1->setDefault(true);
  ButtonCancel = NamedPushButton(this, "ButtonCancel", QStringLiteral("Annuler"));

  auto* champs = new QGridLayout;
  champs->addWidget(EditTrimestre, 0, 0);
  champs->addWidget(SkinLabel2, 0, 1);
  champs->addWidget(EditAn, 1, 0);
  champs->addWidget(SkinLabel1, 1, 1);
  champs->setColumnStretch(2, 1);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(Button1);
  boutons->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(champs);
  layout->addStretch();
  layout->addLayout(boutons);

  EditTrimestre->setMinimumWidth(90);
  EditAn->setMinimumWidth(90);
  setMinimumSize(300, 150);

  connect(Button1, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

void InstallerSaisieTrimestreAnnee() {
  SetSaisieTrimestreAnnee([](int& annee, int& trimestre, int anneeMax) {
    // Freed on every path, an exception of the event loop included.
    auto form = std::make_unique<TGetTrimestreAnneeForm>(QApplication::activeWindow());
    form->EditAn->setValue(annee);
    form->EditTrimestre->setValue(trimestre);
    // Lowering the maximum also lowers a value already above it: with annee 2026 and anneeMax 2024
    // the form opens on 2024. Zero means no limit beyond 3000.
    if (anneeMax != 0) form->EditAn->setMaximum(anneeMax);
    const int resultat = form->exec();
    // On cancel the references keep what they held, so the caller must look at the returned result
    // before using them as typed input.
    if (resultat == ModalResult::mrOk) {
      annee = form->EditAn->value();
      trimestre = form->EditTrimestre->value();
    }
    return resultat;
  });
}
