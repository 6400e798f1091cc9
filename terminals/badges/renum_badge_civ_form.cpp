/*
 * Builds the dialog that gives temporary badges to a selection of individuals, and passes its
 * input to the rules object. A click on the run button gathers the range, the selection's SQL
 * condition and the two options into one ParametresBadgesTempo; the lines returned fill the log,
 * and the list is read again. The right to modify badges counts twice: it enables the buttons when
 * the dialog is built, and each handler that changes data opens an ActionEnCours before anything
 * else.
 */
#include "terminals/badges/renum_badge_civ_form.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/ui/push_button.h"
#include "terminals/badges/grille_dataset.h"
#include "terminals/badges/numeros_badges.h"
#include "terminals/badges/selection_badges_frame.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

// The rules object is created before the body runs because AfficherListe, called at the end, needs
// it. The widgets have the dialog as parent, so Qt deletes them with it.
TFRenumBadgeCIV::TFRenumBadgeCIV(QWidget* parent)
    : TFormModale(parent), regles_(std::make_unique<TRenumerotationBadgesTempo>()) {
  setObjectName(QStringLiteral("FRenumBadgeCIV"));
  setWindowTitle(QStringLiteral("Renumérotation badges CIV"));
  GridBadges = new QTableWidget(this);
  GridBadges->setObjectName(QStringLiteral("GridBadges"));
  GridBadges->verticalHeader()->hide();
  ButtonRecharger = new QToolButton(this);
  ButtonRecharger->setObjectName(QStringLiteral("ButtonRecharger"));
  ButtonRecharger->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  ButtonRecharger->setToolTip(QStringLiteral("Recharger la liste des badges tempo"));
  MemoRegle = new QPlainTextEdit(this);
  MemoRegle->setObjectName(QStringLiteral("MemoRegle"));
  MemoRegle->setReadOnly(true);
  // Plain display text: the 4000 in it does not follow what is typed in the range boxes.
  MemoRegle->setPlainText(QStringLiteral(
      "Les individus de la sélection reçoivent un badge tempo.\n"
      "Si badge individu < 4000 : badge_tempo = badge\n"
      "Sinon : un numéro libre de 1 à 4000."));
  MemoRegle->setMaximumHeight(70);
  // Both boxes accept free text, with no mask or validator, which is why ExecuterClick checks that
  // they hold numbers.
  EditDebut = new QLineEdit(QStringLiteral("1"), this);
  EditDebut->setObjectName(QStringLiteral("EditDebut"));
  EditFin = new QLineEdit(QStringLiteral("4000"), this);
  EditFin->setObjectName(QStringLiteral("EditFin"));
  // With the alias "i" the conditions name columns such as i.DIVISION, so the statement that
  // receives them must read from INDIVIDU i.
  Selection = new TSelectionBadgesFrame(QStringLiteral("i"), this);
  CheckPlage = new QCheckBox(QStringLiteral("Attribuer un badge tempo aux individus qui ont un badge dans la plage, "
                                            "même si pas ds la sélection"),
                             this);
  CheckPlage->setObjectName(QStringLiteral("CheckPlage"));
  CheckPlage->setChecked(true);
  CheckTrierDivision = new QCheckBox(QStringLiteral("Trier par division"), this);
  CheckTrierDivision->setObjectName(QStringLiteral("CheckTrierDivision"));
  CheckTrierDivision->setChecked(true);
  ButtonExecuter = NamedPushButton(this, "ButtonExecuter", QStringLiteral("    Exécuter"));
  ButtonSupprimer = NamedPushButton(this, "ButtonSupprimer", QStringLiteral("Supprimer badge tempo"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));
  MemoLog = new QPlainTextEdit(this);
  MemoLog->setObjectName(QStringLiteral("MemoLog"));
  MemoLog->setReadOnly(true);

  // The inner layouts are created without a parent and get one when added to another layout. The
  // one built on the dialog itself takes charge of the whole tree.
  auto* plage = new QHBoxLayout;
  plage->addWidget(new QLabel(QStringLiteral("Badge de départ"), this));
  plage->addWidget(EditDebut);
  plage->addWidget(new QLabel(QStringLiteral("Badge de fin"), this));
  plage->addWidget(EditFin);
  plage->addStretch(1);
  auto* droite = new QVBoxLayout;
  droite->addWidget(MemoRegle);
  droite->addLayout(plage);
  droite->addWidget(Selection);
  droite->addWidget(CheckPlage);
  droite->addWidget(CheckTrierDivision);
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(ButtonExecuter);
  boutons->addWidget(ButtonSupprimer);
  boutons->addStretch(1);
  boutons->addWidget(ButtonFermer);
  droite->addLayout(boutons);
  droite->addWidget(MemoLog, 1);
  auto* gauche = new QVBoxLayout;
  auto* titre = new QHBoxLayout;
  titre->addWidget(new QLabel(QStringLiteral("Badges tempo"), this), 1);
  titre->addWidget(ButtonRecharger);
  gauche->addLayout(titre);
  gauche->addWidget(GridBadges, 1);
  auto* l = new QHBoxLayout(this);
  l->addLayout(gauche, 1);
  l->addLayout(droite, 1);
  resize(1100, 560);

  // Qt does not support exceptions leaving a slot, so the handlers that reach the database go
  // through GuardedClick. Closing the dialog does no such work and is connected directly.
  connect(ButtonRecharger, &QToolButton::clicked, this, GuardedClick([this] { AfficherListe(); }));
  connect(ButtonExecuter, &QPushButton::clicked, this, GuardedClick([this] { ExecuterClick(); }));
  connect(ButtonSupprimer, &QPushButton::clicked, this, GuardedClick([this] { SupprimerClick(); }));
  // The temporary badges are the individuals' badges: their change right.
  ButtonExecuter->setEnabled(DroitAccorde(DomaineBadges, ActionDroit::Modifier));
  ButtonSupprimer->setEnabled(DroitAccorde(DomaineBadges, ActionDroit::Modifier));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  // Comes last because it needs the grid. It runs outside GuardedClick, so a failure to read the
  // list leaves the constructor as an exception.
  AfficherListe();
}

// Defined here, where the rules class is a complete type: unique_ptr needs that to delete it, and
// the header has only a forward declaration.
TFRenumBadgeCIV::~TFRenumBadgeCIV() = default;

// Reads the list from the database again before filling the grid, so it also serves as the refresh
// after a change.
void TFRenumBadgeCIV::AfficherListe() {
  regles_->ChargerListe();
  // The two lists go by position, field name against column title, so a column must be added or
  // moved in both.
  RemplirGrille(*GridBadges, regles_->Liste(),
                {QStringLiteral("BADGE_TEMPO"), QStringLiteral("BADGE"), QStringLiteral("NOMPRENOM"),
                 QStringLiteral("STATUT"), QStringLiteral("DIVISION"), QStringLiteral("REGIME")},
                {QStringLiteral("Badge tempo"), QStringLiteral("Badge"), QStringLiteral("Nom prénom"),
                 QStringLiteral("Statut"), QStringLiteral("Division"), QStringLiteral("Régime")});
}

void TFRenumBadgeCIV::ExecuterClick() {
  // A named object, so that it lasts until the handler returns; an unnamed one would be gone at
  // the end of this line.
  const ActionEnCours action(DomaineBadges, ActionDroit::Modifier);  // before any question
  bool debutOk = false, finOk = false;
  ParametresBadgesTempo p;
  // toInt clears the flag for an empty box, for text such as "12a" and for a number beyond the
  // range of int. One bad bound is enough to stop the run.
  p.Debut = EditDebut->text().trimmed().toInt(&debutOk);
  p.Fin = EditFin->text().trimmed().toInt(&finOk);
  if (!debutOk || !finOk) {
    AfficheMessage(QStringLiteral("Renseigner un badge de départ et de fin"));
    return;
  }
  // Built at the click, so it reflects the choices as they stand now.
  p.Condition = Selection->Condition();
  p.CopierPlage = CheckPlage->isChecked();
  p.TrierParDivision = CheckTrierDivision->isChecked();
  // The log shows this run's lines only: a run that numbered nobody, or
  // that was not confirmed, leaves none of an earlier run's lines.
  MemoLog->setPlainText(regles_->Executer(p).join(QLatin1Char('\n')));
  // The list is refreshed whatever the run returned.
  AfficherListe();
}

void TFRenumBadgeCIV::SupprimerClick() {
  const ActionEnCours action(DomaineBadges, ActionDroit::Modifier);  // before the question
  // The question is asked inside SupprimerTout; when it returns false the list is left as
  // displayed.
  if (regles_->SupprimerTout()) AfficherListe();
}
