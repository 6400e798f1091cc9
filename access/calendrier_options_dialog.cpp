/*
 * Builds the options window and ties its buttons to two operations of the calendar module.
 * Changing the year checks the typed number, shows the progress panel and hands the module a
 * callback, which moves the bar, lets waiting events run and returns the stop flag. The Stop
 * button only raises that flag, so the work ends when the module acts on it. Deletion asks first
 * and has neither progress nor stop.
 */
#include "access/calendrier_options_dialog.h"
#include "access/calendrier_acces.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

// The module is held by reference and must outlive the dialog. The widgets have Qt parents, which
// delete them.
TFormCalendrierAccesOptions::TFormCalendrierAccesOptions(TDataModCalendrierAcces& module, QWidget* parent)
    : TFormModale(parent), module_(module) {
  setObjectName(S("FormCalendrierAccesOptions"));
  setWindowTitle(S("Options du calendrier des accès"));

  auto* annee = new QGroupBox(S("Année du calendrier"), this);
  LabelCurrentYear = new QLabel(QString::number(module_.GetAnnee()), annee);
  LabelCurrentYear->setObjectName(S("LabelCurrentYear"));
  EditNewYear = new QLineEdit(QString::number(module_.GetAnnee() + 1), annee);
  EditNewYear->setObjectName(S("EditNewYear"));
  EditNewYear->setMaximumWidth(80);
  CheckBoxCopier = new QCheckBox(S("Copier les accès de l'année courante"), annee);
  CheckBoxCopier->setObjectName(S("CheckBoxCopier"));
  CheckBoxCopier->setChecked(true);
  BtnChangerAnnee = new QPushButton(S("Changer l'année"), annee);
  BtnChangerAnnee->setObjectName(S("BtnChangerAnnee"));
  auto* g = new QGridLayout(annee);
  g->addWidget(new QLabel(S("Année courante :"), annee), 0, 0);
  g->addWidget(LabelCurrentYear, 0, 1);
  g->addWidget(new QLabel(S("Nouvelle année :"), annee), 1, 0);
  g->addWidget(EditNewYear, 1, 1);
  g->addWidget(CheckBoxCopier, 2, 0, 1, 3);
  g->addWidget(BtnChangerAnnee, 3, 0, 1, 3);

  PanelProgression = new QWidget(this);
  PanelProgression->setObjectName(S("PanelProgression"));
  ProgressBar = new QProgressBar(PanelProgression);
  BtnStop = new QPushButton(S("Stop"), PanelProgression);
  BtnStop->setObjectName(S("BtnStop"));
  auto* p = new QHBoxLayout(PanelProgression);
  p->setContentsMargins(0, 0, 0, 0);
  p->addWidget(ProgressBar, 1);
  p->addWidget(BtnStop);
  // Stays hidden outside a run, so Stop can be clicked only while ChangerAnnee is working.
  PanelProgression->hide();

  auto* suppression = new QGroupBox(S("Supprimer les calendriers de tous les individus"), this);
  BtnSupprimerTout = new QPushButton(S("->"), suppression);
  BtnSupprimerTout->setObjectName(S("BtnSupprimerTout"));
  auto* s = new QHBoxLayout(suppression);
  s->addWidget(new QLabel(S("Tous les calendriers"), suppression), 1);
  s->addWidget(BtnSupprimerTout);

  BtnFermer = new QPushButton(S("Fermer"), this);
  BtnFermer->setObjectName(S("BtnFermer"));
  auto* bas = new QHBoxLayout;
  bas->addStretch(1);
  bas->addWidget(BtnFermer);
  auto* v = new QVBoxLayout(this);
  v->addWidget(annee);
  v->addWidget(PanelProgression);
  v->addWidget(suppression);
  v->addLayout(bas);

  // ChangerAnnee throws on bad input, and an exception must not escape into Qt's event loop, hence
  // the guarded slot.
  connect(BtnChangerAnnee, &QPushButton::clicked, this, GuardedSlot([this] { ChangerAnnee(); }));
  connect(BtnStop, &QPushButton::clicked, this, [this] { arret_ = true; });
  connect(BtnSupprimerTout, &QPushButton::clicked, this, GuardedSlot([this] { SupprimerTout(); }));
  connect(BtnFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

void TFormCalendrierAccesOptions::ChangerAnnee() {
  // A year typed wrong must not read as 0, which means "next year".
  bool nombre = false;
  // Spaces around the number are accepted, but an empty field or "2025a" leaves nombre false.
  const int nouvelle = EditNewYear->text().trimmed().toInt(&nombre);
  if (!nombre) throw Error(S("L'année saisie n'est pas un nombre"));
  // A Stop from an earlier run would otherwise be reported at the first progress step.
  arret_ = false;
  PanelProgression->show();
  // The destructor hides the panel on a normal return and when the module throws.
  struct Fin {
    QWidget* w;
    ~Fin() { w->hide(); }
  } fin{PanelProgression};
  module_.ChangerAnnee(
      CheckBoxCopier->isChecked(), true,
      [](QObject* proprietaire, int, int maximum, bool& arret, int position) {
        auto* f = static_cast<TFormCalendrierAccesOptions*>(proprietaire);
        f->ProgressBar->setMaximum(maximum);
        f->ProgressBar->setValue(position);
        // The work keeps the event loop busy, so a click on Stop is handled here. Reading the flag
        // before this call would report the click one step late.
        RunPendingEventsAnswering(f->BtnStop);
        arret = f->Arret();
      },
      this, nouvelle);
  AfficheMessage(S("Traitement terminé, veuillez relancer l'application pour afficher les nouveaux calendriers"));
}

void TFormCalendrierAccesOptions::SupprimerTout() {
  // A refusal leaves before the module is called.
  if (!DemandeOuiNon(S("ATTENTION : vous allez supprimer les calendriers de tous les individus "), false)) return;
  module_.SupprimerTousCalendriers();
  AfficheMessage(S("Traitement terminé"));
}
