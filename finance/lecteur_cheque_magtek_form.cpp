/*
 * Builds the two pages of the cheque dialog, one constructor each. On the reading page, a typed
 * line end or "Valider" starts a timer, whose timeout calls lire() to decode the text, check the
 * cheque and close with OK. An error is shown and leaves the dialog open. The settings page fills
 * its boxes from the INI object, and ValiderReglages() writes them back. The widgets of the page
 * not built stay null.
 */
#include "finance/lecteur_cheque_magtek_form.h"
#include "finance/lecteur_cheque_magtek.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/user_interaction.h"
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QSpinBox>
#include <climits>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFormLecteurChequeMagtek::TFormLecteurChequeMagtek(QWidget* parent, TZylClientDataSet* dataSet)
    : QDialog(parent), dataSet_(dataSet) {
  setObjectName(QStringLiteral("FormLecteurChequeMagtek"));
  setWindowTitle(QStringLiteral("Lire un chèque"));
  // Without a data set from the caller, the dialog owns one in propre_. dataSet_ is then a plain
  // pointer to it; otherwise it points to the caller's, which must outlive the dialog.
  if (!dataSet_) {
    propre_ = std::make_unique<TZylClientDataSet>();
    BindToGlobalConnection(*propre_);
    dataSet_ = propre_.get();
  }
  auto* layout = new QVBoxLayout(this);
  LabelPasser = new QLabel(QStringLiteral("Passer le chèque dans le lecteur"), this);
  LabelPasser->setObjectName(QStringLiteral("LabelPasser"));
  QFont f = LabelPasser->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.2);
  LabelPasser->setFont(f);
  layout->addWidget(LabelPasser);
  EditCheque = new QLineEdit(this);
  EditCheque->setObjectName(QStringLiteral("EditCheque"));
  EditCheque->setMinimumWidth(420);
  layout->addWidget(EditCheque);
  auto* boutons = new QHBoxLayout;
  ButtonValider = new QPushButton(QStringLiteral("Valider"), this);
  ButtonValider->setObjectName(QStringLiteral("ButtonValider"));
  ButtonEffacer = new QPushButton(QStringLiteral("Effacer"), this);
  ButtonEffacer->setObjectName(QStringLiteral("ButtonEffacer"));
  ButtonFermer = new QPushButton(QStringLiteral("Fermer"), this);
  ButtonFermer->setObjectName(QStringLiteral("ButtonFermer"));
  for (QPushButton* b : {ButtonValider, ButtonEffacer, ButtonFermer}) {
    // Push buttons in a QDialog are auto-default, so Enter in the edit would click one of them.
    // Here a click has to be deliberate.
    b->setAutoDefault(false);
    boutons->addWidget(b);
  }
  boutons->insertStretch(0, 1);
  layout->addLayout(boutons);

  TimerNewCheque = new QTimer(this);
  TimerNewCheque->setObjectName(QStringLiteral("TimerNewCheque"));
  // Starting a running timer begins its delay again, so several triggers close together still lead
  // to one read.
  TimerNewCheque->setSingleShot(true);
  TimerNewCheque->setInterval(DelaiLigne);
  connect(TimerNewCheque, &QTimer::timeout, this, [this] { lire(); });
  // The reader's "A" ends its line; the rest of what it types comes first.
  connect(EditCheque, &QLineEdit::textEdited, this, [this](const QString& texte) {
    // textEdited comes from typing, not from clear() or setText(). The test looks at the last
    // character alone, and typing on does not cancel the wait.
    if (!texte.isEmpty() && TLecteurChequeMagtekUSB::IsFinLigne(texte.back())) TimerNewCheque->start();
  });
  // Takes the same delayed path as the reader, so a line typed by hand needs no final "A".
  connect(ButtonValider, &QPushButton::clicked, this, [this] { TimerNewCheque->start(); });
  connect(ButtonEffacer, &QPushButton::clicked, this, [this] {
    EditCheque->clear();
    // The reader types like a keyboard, so the edit needs the focus back or the next line would go
    // to the button.
    EditCheque->setFocus();
  });
  connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::reject);
  EditCheque->setFocus();
}

// This page has no edit, no timer and no data set, so lire() must not be reached from it. The
// confirm button has its own member, though its object name is the same as on the reading page.
TFormLecteurChequeMagtek::TFormLecteurChequeMagtek(Reglages, QWidget* parent) : QDialog(parent), dataSet_(nullptr) {
  setObjectName(QStringLiteral("FormLecteurChequeMagtek"));
  setWindowTitle(QStringLiteral("Lecteur de chèques"));
  auto* layout = new QVBoxLayout(this);
  auto* com = new QHBoxLayout;
  CheckCom = new QCheckBox(QStringLiteral("Lecteur de chèques MAGTEK sur port com"), this);
  CheckCom->setObjectName(QStringLiteral("CheckCom"));
  SpinCom = new QSpinBox(this);
  SpinCom->setObjectName(QStringLiteral("SpinCom"));
  SpinCom->setRange(0, INT_MAX);  // the form sets no bound
  com->addWidget(CheckCom);
  com->addWidget(SpinCom);
  com->addStretch(1);
  layout->addLayout(com);
  CheckUSB = new QCheckBox(QStringLiteral("Lecteur de chèque MAGTEK USB"), this);
  CheckUSB->setObjectName(QStringLiteral("CheckUSB"));
  layout->addWidget(CheckUSB);
  auto* boutons = new QHBoxLayout;
  ButtonValiderReglages = new QPushButton(QStringLiteral("Valider"), this);
  ButtonValiderReglages->setObjectName(QStringLiteral("ButtonValider"));
  ButtonFermer = new QPushButton(QStringLiteral("Annuler"), this);
  ButtonFermer->setObjectName(QStringLiteral("ButtonFermer"));
  boutons->addStretch(1);
  boutons->addWidget(ButtonValiderReglages);
  boutons->addWidget(ButtonFermer);
  layout->addLayout(boutons);
  // With no INI object the page still opens, with both boxes clear and the port at 0. A box is
  // ticked for the value 1 and no other.
  if (TVarnokeCSv2Ini* ini = GlobalIni()) {
    CheckCom->setChecked(ini->LecteurChequeComConnected == 1);
    SpinCom->setValue(ini->LecteurChequeComNum);
    CheckUSB->setChecked(ini->LecteurChequeMagtekUSB == 1);
  }
  connect(ButtonValiderReglages, &QPushButton::clicked, this, [this] {
    // An exception must not leave a Qt slot. As accept() is the last step of ValiderReglages(), an
    // Error before it keeps the page open.
    try {
      ValiderReglages();
    } catch (const Error& e) {
      UserInteraction::get().systemMessage(e.message(), windowTitle(), MessageKind::Error);
    }
  });
  connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormLecteurChequeMagtek::ValiderReglages() {
  TVarnokeCSv2Ini* ini = &GlobalIniRequise();
  // The object is updated first and the texts written below are made from it, so both hold the
  // same values.
  ini->LecteurChequeComNum = SpinCom->value();
  ini->LecteurChequeComConnected = CheckCom->isChecked() ? 1 : 0;
  ini->LecteurChequeMagtekUSB = CheckUSB->isChecked() ? 1 : 0;
  const QString options = QStringLiteral("Options");
  ini->WriteString(options, QStringLiteral("LecteurChequeComNum"), QString::number(ini->LecteurChequeComNum));
  ini->WriteString(options, QStringLiteral("LecteurChequeComConnected"), QString::number(ini->LecteurChequeComConnected));
  ini->WriteString(options, QStringLiteral("LecteurChequeMagtekUSB"), QString::number(ini->LecteurChequeMagtekUSB));
  accept();
}

// Defined here because the header only declares TZylClientDataSet, and the unique_ptr needs the
// complete type to delete it.
TFormLecteurChequeMagtek::~TFormLecteurChequeMagtek() = default;

void TFormLecteurChequeMagtek::lire() {
  TimerNewCheque->stop();
  try {
    // The text may still end with "A". That does no harm, as Decoder cuts by position: after a C
    // at 0, zone 3 ends at 35 and the "A" is at 36.
    const TChequeLu cheque = TLecteurChequeMagtek::Decoder(EditCheque->text());
    const int individu = TCheque::VerifierCheque(*dataSet_, cheque);
    // The members are set once both calls have passed, so a refused cheque leaves them as they
    // were.
    Cheque = cheque;
    Individu = individu;
    accept();
  } catch (const Error& e) {
    UserInteraction::get().systemMessage(e.message(), windowTitle(), MessageKind::Error);
    EditCheque->setFocus();
  }
}
