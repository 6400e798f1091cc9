/*
 * Builds the temporary badge controls, binds them to the individual's dataset and places them in
 * the file's identity panel. The settings decide what is bound and shown: nothing is bound without
 * temporary badges, and the switch is left out when the badge works beside the first one.
 * AjusterFiche makes room in the file and comes before the frame is created, since the frame takes
 * its height in the panel from the badge edit. The list button runs its own query and does not use
 * the individual's dataset.
 */
#include "individuals/badges/frame_badge_tempo.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/result_table.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_edit.h"
#include "individuals/badges/badge_tempo.h"
#include <QtWidgets/QToolButton>

namespace {
// The generic enabling of a file's controls leaves a control of this tag
// enabled: the list can be shown while the file is only being read.
constexpr int TagToujoursActif = -9;

void mettreEnGras(QWidget* w) {
  QFont f = w->font();
  f.setBold(true);
  w->setFont(f);
}
}  // namespace

TFrameBadgeTempo::TFrameBadgeTempo(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FrameBadgeTempo"));
  resize(180, 22);
  CheckBoxActif = new TZylDBCheckBox(this);
  CheckBoxActif->setObjectName(QStringLiteral("CheckBoxActif"));
  CheckBoxActif->setText(QStringLiteral("Actif"));
  // The list query keeps the badges whose switch column is 1, so these values must agree with it.
  CheckBoxActif->SetValueChecked(QStringLiteral("1"));
  CheckBoxActif->SetValueUnchecked(QStringLiteral("0"));
  CheckBoxActif->setGeometry(0, 2, 56, 18);
  mettreEnGras(CheckBoxActif);

  EditBadgeTempo = new TZylDBEdit(this);
  EditBadgeTempo->setObjectName(QStringLiteral("EditBadgeTempo"));
  EditBadgeTempo->setGeometry(58, 0, 92, 22);
  mettreEnGras(EditBadgeTempo);

  ButtonListe = new QToolButton(this);
  ButtonListe->setObjectName(QStringLiteral("ButtonListe"));
  ButtonListe->setText(QStringLiteral("..."));
  ButtonListe->setToolTip(QStringLiteral("Afficher la liste des badges tempo"));
  ButtonListe->setGeometry(152, 0, 24, 22);
  SetTag(ButtonListe, TagToujoursActif);
  connect(ButtonListe, &QToolButton::clicked, this, [this] { AfficherListe(); });
}

// The panel is the frame's Qt parent and deletes it; the owner is only remembered for Fiche().
TFrameBadgeTempo::TFrameBadgeTempo(QObject* owner, const TFicheBadgeTempo& fiche)
    : TFrameBadgeTempo(fiche.PanelIdentite) {
  fiche_ = owner;
  Lier(fiche.Individu);
  setObjectName(QStringLiteral("FrameBadgeTempo1"));
  // Just under the badge edit, taken as 22 pixels high: an edit at y 6 puts the frame at y 28.
  const int haut = fiche.EditBadge ? fiche.EditBadge->y() + 22 : 22;
  move(2, haut);
  SetTag(this, TagToujoursActif);
  if (fiche.PanelIdentite) {
    // The switch paints its own background, so it is given the panel's colour to blend in.
    QPalette p = CheckBoxActif->palette();
    p.setColor(QPalette::Window, fiche.PanelIdentite->palette().color(QPalette::Window));
    CheckBoxActif->setPalette(p);
    CheckBoxActif->setAutoFillBackground(true);
  }
  // Lier left the switch unbound in this same case.
  if (BadgeTempoEtBadge1()) CheckBoxActif->hide();
  // Qt keeps a child hidden when it is added to a parent already on screen, until it is shown
  // explicitly.
  show();
}

// The leading :: reaches the free function; without it the method would call itself without end.
bool TFrameBadgeTempo::BadgeTempoUtilise() { return ::BadgeTempoUtilise(); }

bool TFrameBadgeTempo::BadgeTempoEtBadge1() { return ::BadgeTempoEtBadge1(); }

void TFrameBadgeTempo::Lier(DataSet* source) {
  const bool utilise = BadgeTempoUtilise();
  if (utilise) {
    EditBadgeTempo->SetDataSet(source);
    EditBadgeTempo->SetDataField(QStringLiteral("BADGE_TEMPO"));
  } else {
    EditBadgeTempo->hide();
  }
  // Left unbound, the switch cannot write to a column that plays no part in this mode.
  if (utilise && !BadgeTempoEtBadge1()) {
    CheckBoxActif->SetDataSet(source);
    CheckBoxActif->SetDataField(QStringLiteral("BADGE_TEMPO_ACTIF"));
  }
}

void TFrameBadgeTempo::AjusterFiche(const TFicheBadgeTempo& fiche) {
  if (!BadgeTempoUtilise()) return;
  // The banner layout goes first because the shifts below start from the current positions. For
  // the same reason, a second call without a layout that resets them would shift the controls
  // again.
  if (fiche.DisposerBandeauDivisionRegime) fiche.DisposerBandeauDivisionRegime();
  if (fiche.LabelPrenom) fiche.LabelPrenom->move(fiche.LabelPrenom->x() + 40, fiche.LabelPrenom->y());
  // The edit loses in width what it moves to the right, so its right edge stays: x 200 and width
  // 120 become 240 and 80.
  if (fiche.EditPrenom)
    fiche.EditPrenom->setGeometry(fiche.EditPrenom->x() + 40, fiche.EditPrenom->y(), fiche.EditPrenom->width() - 40,
                                  fiche.EditPrenom->height());
  if (fiche.EditBadge) fiche.EditBadge->move(fiche.EditBadge->x() + 12, fiche.EditBadge->y());
}

ResultTable TFrameBadgeTempo::Liste() {
  TZylClientDataSet* ds = RequeteBadgeTempo();
  // With no dataset to read from, the list is empty and the window still opens.
  if (!ds) return ResultTable();
  // The scratch dataset is shared, so this query takes the place of whatever it was opened on.
  ds->OpenSQL(RequeteListeBadgesTempo(BadgeTempoEtBadge1()));
  return ResultTableFromDataSet(*ds);
}

void TFrameBadgeTempo::AfficherListe() {
  TFRichEditInfo::AfficherDataset(Liste(), QStringLiteral("Résultat"), QString());
}
