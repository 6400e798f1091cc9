/*
 * Builds the widget with which the renumbering dialogs choose individuals, and turns the choices
 * into an SQL condition. Four list frames, each with its own dataset, give one condition apiece,
 * and ConditionSelection combines them with the status from the radio buttons.
 */
#include "terminals/badges/selection_badges_frame.h"
#include "app/data/listes_references.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/selection/selection_frames.h"
#include "terminals/badges/numeros_badges.h"
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Makes one list frame: `table` is where the choices are read from, `champ` the column its
// condition will test.
TFrameSelect* cadre(QWidget* parent, const char* nom, const QString& table, const QString& champ, const QString& libelle) {
  auto* f = new TFrameSelect(parent);
  f->setObjectName(QLatin1String(nom));
  // The list keeps its dataset: the frame owns it.
  auto* ds = new TZylClientDataSet(f);
  BindToGlobalConnection(*ds);
  // The connection and the text are set before Initialiser, which receives the dataset ready for
  // use.
  ds->SetCommandText(RequeteListeReference(table));
  f->Initialiser(*ds, champ, libelle);
  return f;
}

}  // namespace

TSelectionBadgesFrame::TSelectionBadgesFrame(const QString& alias, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SelectionBadges"));
  // "i" gives the prefix "i.", hence i.DIVISION; an empty alias gives plain DIVISION.
  const QString p = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
  auto* statut = new QGroupBox(QStringLiteral("Statut"), this);
  statut->setObjectName(QStringLiteral("RadioGroupStatut"));
  RadioEleve = new QRadioButton(QStringLiteral("Elève"), statut);
  RadioCommensal = new QRadioButton(QStringLiteral("Commensal"), statut);
  RadioTous = new QRadioButton(QStringLiteral("Tous"), statut);
  // One button is checked from the start, so the group has a status before the user touches it.
  RadioTous->setChecked(true);
  auto* ls = new QVBoxLayout(statut);
  ls->addWidget(RadioEleve);
  ls->addWidget(RadioCommensal);
  ls->addWidget(RadioTous);
  FrameEtablissements = cadre(this, "FrameEtablissements", QStringLiteral("ETABLISSEMENT"), p + QStringLiteral("ETABLISSEMENT"),
                              QStringLiteral("Etablissement"));
  FrameDivisions = cadre(this, "FrameDivisions", QStringLiteral("DIVISION"), p + QStringLiteral("DIVISION"),
                         QStringLiteral("Division"));
  FrameRegimes = cadre(this, "FrameRegimes", QStringLiteral("REGIME"), p + QStringLiteral("REGIME"), QStringLiteral("Régime"));
  FrameGroupes = cadre(this, "FrameGroupes", QStringLiteral("GROUPE"), p + QStringLiteral("GROUPE"), QStringLiteral("Groupe"));
  auto* cadres = new QVBoxLayout;
  for (TFrameSelect* f : {FrameEtablissements, FrameDivisions, FrameRegimes, FrameGroupes}) {
    // A common minimum width lines up the four lists.
    f->LabelCaption->setMinimumWidth(80);
    cadres->addWidget(f);
  }
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(statut);
  l->addLayout(cadres, 1);
}

// "Tous" is not tested: it is what remains when neither of the other two is checked.
int TSelectionBadgesFrame::Statut() const {
  if (RadioEleve->isChecked()) return 1;
  if (RadioCommensal->isChecked()) return 2;
  return 0;
}

QString TSelectionBadgesFrame::Condition() const {
  QStringList conditions;
  // Reads the frames at the time of the call, so the result must be asked for again after a
  // change.
  for (const TFrameSelect* f : {FrameEtablissements, FrameDivisions, FrameRegimes, FrameGroupes})
    conditions << f->GetSQLCondition(false);
  return ConditionSelection(Statut(), conditions);
}
