/*
 * Adds a small frame for the temporary badge number to an individual's file, with a "..." button
 * that opens the recording dialog. The constructor builds the controls and binds them to the
 * file's dataset only where VarianteActive allows it. A click passes the current individual's id
 * to EnregistrerBadgeTempo and takes the number it returns into the record or the edit. The
 * dataset is kept as a plain pointer, so it must stay alive as long as the button can be clicked.
 */
#include "terminals/badges/frame_badge_tempo_vabrune.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_edit.h"
#include "platform/data/field.h"
#include "terminals/badges/badge_tempo_acces.h"
#include "terminals/badges/badge_tempo_form.h"
#include <QtWidgets/QToolButton>

namespace {
// The generic enabling of a file's controls leaves a control of this tag
// enabled: "..." works while the file is only being read.
constexpr int TagToujoursActif = -9;
}  // namespace

TFrameBadgeTempoVabrune::TFrameBadgeTempoVabrune(QObject* owner, const TFicheBadgeTempoVabrune& fiche)
    : QFrame(fiche.PanelIdentite), fiche_(owner), individu_(fiche.Individu),
      idIndividuCourant_(fiche.IdIndividuCourant) {
  setObjectName(QStringLiteral("FrameBadgeTempo1"));
  resize(180, 22);
  checkbox = new TZylDBCheckBox(this);
  checkbox->setObjectName(QStringLiteral("checkbox"));
  checkbox->setText(QStringLiteral("Actif"));
  checkbox->SetValueChecked(QStringLiteral("1"));
  checkbox->SetValueUnchecked(QStringLiteral("0"));
  checkbox->setGeometry(0, 2, 56, 18);
  checkbox->hide();
  EditBadgeTempo = new TZylDBEdit(this);
  EditBadgeTempo->setObjectName(QStringLiteral("EditBadgeTempo"));
  EditBadgeTempo->setToolTip(QStringLiteral("\"Badge accés\" de l'individu"));
  EditBadgeTempo->setGeometry(0, 0, 120, 22);
  ButtonListeBadge = new QToolButton(this);
  ButtonListeBadge->setObjectName(QStringLiteral("ButtonListeBadge"));
  ButtonListeBadge->setText(QStringLiteral("..."));
  ButtonListeBadge->setToolTip(QStringLiteral("Enregistrer un \"badge accés\""));
  ButtonListeBadge->setGeometry(124, 0, 24, 22);
  SetTag(ButtonListeBadge, TagToujoursActif);
  // The click calls through this member and not the dialog directly, so a function assigned after
  // construction is used from the next click on.
  EnregistrerBadgeTempo = [](int individu) { return TFormBadgeTempo::EnregistrerBadgeTempo(individu); };
  connect(ButtonListeBadge, &QToolButton::clicked, this, GuardedClick([this] { ButtonListeBadgeClick(); }));

  TZylClientDataSet requete;
  if (VarianteActive(requete)) {
    EditBadgeTempo->SetDataSet(fiche.Individu);
    EditBadgeTempo->SetDataField(QStringLiteral("BADGE_TEMPO"));
    checkbox->SetDataSet(fiche.Individu);
    checkbox->SetDataField(QStringLiteral("BADGE_TEMPO_ACTIF"));
  } else {
    EditBadgeTempo->hide();
    checkbox->hide();
  }
  if (fiche.PanelIdentite) {
    SetTag(fiche.PanelIdentite, TagToujoursActif);
    QPalette p = checkbox->palette();
    // The box paints its own background, so it takes the panel's colour to blend in.
    p.setColor(QPalette::Window, fiche.PanelIdentite->palette().color(QPalette::Window));
    checkbox->setPalette(p);
    checkbox->setAutoFillBackground(true);
  }
  // One row below the reference control: with the reference at y = 100 the frame stands at 122,
  // and without a reference at 22.
  move(2, fiche.Reference ? fiche.Reference->y() + 22 : 22);
  SetTag(this, TagToujoursActif);
}

bool TFrameBadgeTempoVabrune::VarianteActive(TZylClientDataSet& requete) {
  // A dataset that already has its provider keeps it; only a bare one, like the constructor's
  // local one, is bound to the global connection.
  if (!requete.HasInternalProvider()) BindToGlobalConnection(requete);
  return BadgeTempoActif(requete);
}

void TFrameBadgeTempoVabrune::ButtonListeBadgeClick() {
  const int individu = idIndividuCourant_ ? idIndividuCourant_() : 0;
  const int numero = EnregistrerBadgeTempo(individu);
  // Zero or less means that no number was given: the record and the edit stay as they were.
  if (numero <= 0) return;
  // The field itself is written only while the record is being edited; in any other state just the
  // text of the edit changes.
  if (individu_ && individu_->Active() && individu_->IsEditing())
    individu_->FieldByName(QStringLiteral("BADGE_TEMPO")).SetAsInteger(numero);
  else
    EditBadgeTempo->setText(QString::number(numero));
}
