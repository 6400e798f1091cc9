/*
 * Ties a temporary number to a card in a modal dialog, leaving loading and saving to the rules
 * object the form owns. EnregistrerBadgeTempo runs the whole path: Charger copies the rules'
 * values into the widgets, the modal loop runs, and the save button sends the card text and the
 * number back through EnregistrerClick. Card text passes through ToucheCarte on both ways in, in
 * eventFilter for keys and in the textEdited handler for other edits. Charger must precede a save,
 * since Enregistrer is passed no individual.
 */
#include "terminals/badges/badge_tempo_form.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/ui/push_button.h"
#include "terminals/badges/badge_tempo_acces.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <limits>

TFormBadgeTempo::TFormBadgeTempo(QWidget* parent)
    : TFormModale(parent), regles_(std::make_unique<TBadgeTempoAcces>()) {
  setObjectName(QStringLiteral("FormBadgeTempo"));
  setWindowTitle(QStringLiteral("Enregistrer un \"badge accés\""));
  labelIndividu = new QLabel(this);
  labelIndividu->setObjectName(QStringLiteral("labelIndividu"));
  QFont f = labelIndividu->font();
  f.setBold(true);
  labelIndividu->setFont(f);
  editBadgeTempo = new QSpinBox(this);
  editBadgeTempo->setObjectName(QStringLiteral("editBadgeTempo"));
  editBadgeTempo->setRange(0, std::numeric_limits<int>::max());
  EditBadgeNum = new QLineEdit(this);
  EditBadgeNum->setObjectName(QStringLiteral("EditBadgeNum"));
  EditBadgeNum->setMaxLength(30);
  EditBadgeNum->installEventFilter(this);
  ButtonEnregistrer = NamedPushButton(this, "ButtonEnregistrer", QStringLiteral("Enregistrer"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));

  auto* champs = new QFormLayout;
  champs->addRow(QStringLiteral("Badge accès de l'individu"), editBadgeTempo);
  champs->addRow(QStringLiteral("Numéro de la carte"), EditBadgeNum);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(ButtonEnregistrer);
  boutons->addWidget(ButtonFermer);
  auto* l = new QVBoxLayout(this);
  l->addWidget(labelIndividu);
  l->addLayout(champs);
  l->addLayout(boutons);
  resize(380, 150);

  ButtonEnregistrer->setEnabled(DroitAccorde(DomaineBadges, ActionDroit::Modifier));
  // The button closes the dialog after its click, the error message included.
  connect(ButtonEnregistrer, &QPushButton::clicked, this, [this] {
    // mrOk is set outside the guarded call, so it does not tell a caller that anything was saved.
    GuardedClick([this] { EnregistrerClick(); })();
    SetModalResult(ModalResult::mrOk);
  });
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  // A text pasted keeps what typing would: the card digits, in upper case.
  connect(EditBadgeNum, &QLineEdit::textEdited, this, [this](const QString& texte) {
    QString carte;
    // ToucheCarte may also accept characters that do not print; isPrint keeps those out of the
    // card. "04a1-b2 zg" becomes "04A1B2".
    for (QChar c : texte)
      if (const std::optional<QChar> k = TBadgeTempoAcces::ToucheCarte(c); k && k->isPrint()) carte += *k;
    // setText does not emit textEdited, so the handler is not entered again. Skipping an unchanged
    // text leaves the cursor in place.
    if (carte != texte) EditBadgeNum->setText(carte);
  });
}

TFormBadgeTempo::~TFormBadgeTempo() = default;

void TFormBadgeTempo::Charger(int individu) {
  // When loading fails the label keeps its text, but the number and card below are still copied
  // from the rules.
  if (regles_->Charger(individu)) labelIndividu->setText(regles_->LibelleIndividu);
  editBadgeTempo->setValue(regles_->Numero);
  EditBadgeNum->setText(regles_->Carte);
  EditBadgeNum->setFocus();
}

void TFormBadgeTempo::EnregistrerClick() {
  // The card table is the badges' (domain 10, as the badge of the file): before anything.
  const ActionEnCours action(DomaineBadges, ActionDroit::Modifier);
  regles_->Enregistrer(EditBadgeNum->text(), editBadgeTempo->value());
}

bool TFormBadgeTempo::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EditBadgeNum && event->type() == QEvent::KeyPress) {
    auto* touche = static_cast<QKeyEvent*>(event);
    const QString t = touche->text();
    // Moves, deletions and shortcuts pass; a printable key only when it is a card digit.
    if (t.size() == 1 && t[0].isPrint()) {
      const std::optional<QChar> c = TBadgeTempoAcces::ToucheCarte(t[0]);
      // Returning true swallows the key, so the refused character never reaches the edit.
      if (!c) return true;
      if (*c != t[0]) {
        // For a typed "a", "A" goes in at the cursor; returning true then stops the "a" from being
        // added as well.
        EditBadgeNum->insert(QString(*c));
        return true;
      }
    }
  }
  return TFormModale::eventFilter(watched, event);
}

int TFormBadgeTempo::EnregistrerBadgeTempo(int individu) {
  TFormBadgeTempo f;
  f.Charger(individu);
  f.exec();
  // Read whatever exec returned, so closing without saving still gives back the loaded number.
  return f.regles_->NumeroCharge;
}
