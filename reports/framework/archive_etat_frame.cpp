/*
 * Ties a check box and a button to the reports database module. SetDesignation loads the last
 * number and the archive switch into the controls, and a click by the user writes the switch back.
 * Archiver then reads the box itself, not the stored switch, to decide whether to keep a copy.
 * EditNum only mirrors the next number, since the one really used comes from ArchiverEtatSuivant.
 * SetDesignation has to run first: the click handler and the archive window work on the
 * designation it keeps, while Archiver uses the one it is handed.
 */
#include "reports/framework/archive_etat_frame.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "foundation/data/logger.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/skin_unit.h"
#include "platform/base/message_exception.h"
#include "reports/dm.h"
#include "reports/framework/archive_etat_form.h"
#include <QtGui/QFontMetrics>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

const QString TArchiveEtat_Frame::MessageEchecSauvegarde = QStringLiteral("Impossible de sauvegarder l'état. Erreur : ");

TArchiveEtat_Frame::TArchiveEtat_Frame(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("ArchiveEtat_Frame"));
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  SetTag(Panel1, -1);
  CheckBoxArchivate = new QCheckBox(QStringLiteral("Archiver"), Panel1);
  CheckBoxArchivate->setObjectName(QStringLiteral("CheckBoxArchivate"));
  ButtonShowArchive = new QPushButton(QStringLiteral("..."), Panel1);
  ButtonShowArchive->setObjectName(QStringLiteral("ButtonShowArchive"));
  ButtonShowArchive->setToolTip(QStringLiteral("Voir les archives"));
  largeurBouton();
  EditNum = new QSpinBox(Panel1);
  EditNum->setObjectName(QStringLiteral("EditNum"));
  // A value beyond the range is clamped by the spin box, so a last number of 999999999 shows
  // 999999999 again and not one more.
  EditNum->setRange(0, 999999999);
  EditNum->hide();

  auto* ligne = new QHBoxLayout(Panel1);
  ligne->setContentsMargins(4, 2, 4, 2);
  ligne->addWidget(CheckBoxArchivate);
  ligne->addWidget(ButtonShowArchive);
  ligne->addWidget(EditNum);
  auto* racine = new QHBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->addWidget(Panel1);

  // clicked: the user's clicks only, never SetDesignation's own change.
  connect(CheckBoxArchivate, &QCheckBox::clicked, this,
          GuardedSlot([this](bool coche) { CheckBoxArchivateClick(coche); }));
  connect(ButtonShowArchive, &QPushButton::clicked, this, GuardedSlot([this] { ButtonShowArchiveClick(); }));
}

TArchiveEtat_Frame::~TArchiveEtat_Frame() = default;

void TArchiveEtat_Frame::SetDesignation(const QString& designation) {
  designation_ = designation;
  TDataModEtat& etats = AssurerDataModEtat();
  // These defaults also serve when the database is not connected: the form then proposes 1 with
  // the box unticked.
  int dernier = 0;
  bool archive = false;
  if (etats.Connectee()) {
    // A form is activated even when the archive cannot be read: it then
    // proposes 1, not archived (the archiving itself tells its failure).
    try {
      dernier = etats.GetDernierNumero(designation);
      archive = etats.EstArchive(designation);
    } catch (const std::exception& e) {
      LogError(QStringLiteral("Archive de l'état ") + designation, e);
      // Both are reset because the first read may have succeeded before the second failed: with 7
      // read and EstArchive throwing, the frame proposes 1, not 8.
      dernier = 0;
      archive = false;
    }
  }
  EditNum->setValue(dernier + 1);
  CheckBoxArchivate->setChecked(archive);
  // Whether a report's copies are archived is the installation's setting.
  CheckBoxArchivate->setEnabled(FonctionAccordee(FonctionParametres));
  try {
    ApplySkinElement(Panel1, QStringLiteral("BackGroundFormEnfant"));
    ApplySkinElement(this, QStringLiteral("BackGroundFormEnfant"));
    ApplySkinToControl(CheckBoxArchivate, 0);
    ApplySkinToControl(ButtonShowArchive, 0);
  } catch (const std::exception&) {
    // Without its skin the frame still works.
  }
  // Measured again here because the skin may have changed the button's font since the constructor
  // measured it.
  largeurBouton();
}

void TArchiveEtat_Frame::largeurBouton() {
  // The skinned button pads its text by 12 pixels on each side, in bold.
  ButtonShowArchive->ensurePolished();
  QFont gras = ButtonShowArchive->font();
  gras.setBold(true);
  // 36 covers the 24 pixels of padding and leaves 12 to spare.
  ButtonShowArchive->setMinimumWidth(QFontMetrics(gras).horizontalAdvance(QStringLiteral("...")) + 36);
}

void TArchiveEtat_Frame::CheckBoxArchivateClick(bool coche) {
  if (!FonctionAccordee(FonctionParametres)) {
    // Qt has already flipped the box when clicked arrives, so it is put back before the right is
    // demanded, however that call ends. setChecked does not emit clicked, so this handler is not
    // entered again.
    CheckBoxArchivate->setChecked(!coche);
    ExigerDroitFonction(FonctionParametres);
  }
  TDataModEtat& etats = AssurerDataModEtat();
  if (!etats.Connectee() || designation_.isEmpty()) return;
  etats.SetArchive(designation_, coche);
}

int TArchiveEtat_Frame::Archiver(const QString& designation, const PreparedReport& etat) {
  TDataModEtat& etats = AssurerDataModEtat();
  if (!etats.Connectee()) return 0;
  try {
    // Not ticked: nothing archived (the box's clicks store the switch).
    if (!CheckBoxArchivate->isChecked()) return 0;
    // The module takes the number at this moment and EditNum is not consulted. If EditNum shows 5
    // but another workstation has just stored 5, this copy gets 6 and EditNum moves to 7.
    const TDataModEtat::Archive a = etats.ArchiverEtatSuivant(designation, etat);
    EditNum->setValue(a.num + 1);
    return a.num;
  } catch (const std::exception& e) {
    AfficheMessage(MessageEchecSauvegarde + MessageException(e));
    return -1;
  }
}

void TArchiveEtat_Frame::ButtonShowArchiveClick() {
  // The window lives on the stack: exec blocks until it is closed, and it is destroyed on return.
  TArchiveEtatForm fenetre(window());
  fenetre.AfficherArchivesEtat(designation_, QString());
  fenetre.exec();
}
