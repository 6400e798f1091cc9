/*
 * Lists one individual's archived letters in a grid, and shows an archived Word letter by
 * extracting it to a temporary file. Both frames reach the archive through the shared data module
 * that AssurerDataModCourrier returns. The list frame runs its own dataset on that module's
 * connection, set up at the first AfficherIndividu, and reads the list again after a letter is
 * opened, deleted or mailed. The Word frame is never told which letter to show: it extracts the
 * module's current row, so the caller must place the module on the right row before calling
 * AfficherLettre or Charger.
 */
#include "letters/archive_courrier_frames.h"
#include "app/session/form_pass.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/zyl_db_grid.h"
#include "letters/data_mod_courrier.h"
#include "letters/form_preview.h"
#include "letters/lettre_builder_word.h"
#include "letters/renvoi_courrier.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

const QString TFrameArchiveCourrier::MessageAffichage = QStringLiteral("Impossible d'afficher les courriers de l'individu");

// The count covers the whole archive, not one individual: a single mailed letter is enough to make
// the mail column appear for everybody. A failed query counts as "no mail", so the windows still
// open without that column.
bool ArchiveAvecMail(TDataModCourrier& dm) {
  if (!dm.Connectee() || !dm.HasMail()) return false;
  try {
    return dm.CDSgetID.GetSQLInteger(
               QStringLiteral("select count(*) as countMail from ARCHIVE_COURRIER where mail is not null")) > 0;
  } catch (const std::exception&) {
    return false;
  }
}

// ---------------------------------------------------------------- TWordArchiveFrame

TWordArchiveFrame::TWordArchiveFrame(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("WordArchiveFrame"));
  ButtonOuvrir = new QPushButton(QStringLiteral("Ouvrir le fichier dans Word"), this);
  ButtonOuvrir->setObjectName(QStringLiteral("ButtonOuvrir"));
  ButtonCharger = new QPushButton(QStringLiteral("Charger fichier word ci en dessus"), this);
  ButtonCharger->setObjectName(QStringLiteral("ButtonCharger"));
  CheckBoxAuto = new QCheckBox(QStringLiteral("Charger automatiquement le fichier word"), this);
  CheckBoxAuto->setObjectName(QStringLiteral("CheckBoxAuto"));
  WordContainer = new TWordContainer(this);
  WordContainer->setObjectName(QStringLiteral("WordContainer"));
  Controler = new TWordControler(this);
  auto* haut = new QHBoxLayout;
  haut->addWidget(ButtonOuvrir);
  haut->addWidget(ButtonCharger);
  haut->addWidget(CheckBoxAuto);
  haut->addStretch(1);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addLayout(haut);
  l->addWidget(WordContainer, 1);
  connect(ButtonOuvrir, &QPushButton::clicked, this, GuardedSlot([this] { OuvrirDoc(); }));
  connect(ButtonCharger, &QPushButton::clicked, this, GuardedSlot([this] { Charger(); }));
  // Connected to clicked and not toggled, so setChecked from code loads nothing. Unticking leaves
  // the document on show as it is; the box counts again at the next AfficherLettre.
  connect(CheckBoxAuto, &QCheckBox::clicked, this, GuardedSlot([this](bool coche) {
            if (coche) Charger();
          }));
}

TWordArchiveFrame::~TWordArchiveFrame() {
  // An exception leaving a destructor would end the program, so a failure to reach the word
  // processor is dropped. Controler is a child of the frame and still exists here, as Qt deletes
  // the children after this body.
  try {
    Controler->VerifierConnexion();
    Controler->FermerDocument(false);
  } catch (const std::exception&) {
  }
}

void TWordArchiveFrame::AfficherLettre() {
  try {
    // The previous letter's document is closed first, and a failure to do so must not stop the new
    // letter from being shown.
    Controler->FermerDocument(false);
  } catch (const std::exception&) {
  }
  if (CheckBoxAuto->isChecked())
    Charger();
  else
    Vider();
}

void TWordArchiveFrame::Charger() {
  try {
    TDataModCourrier& dm = AssurerDataModCourrier();
    const QString fichier = dm.GetFichierTempDoc();
    dm.ExtraireWordFile(fichier);
    // A refused load is turned into an exception so that it takes the same path as a failed
    // extraction: container emptied, user told.
    if (!WordContainer->ChargerDocument(fichier)) throw std::runtime_error("chargement");
    // Set only once the container has accepted the file, so a non-empty fichier_ names the letter
    // on show. After a failure Vider clears it, which keeps OuvrirDoc from opening the previous
    // letter.
    fichier_ = fichier;
  } catch (const std::exception&) {
    Vider();
    AfficheMessage(QStringLiteral("Impossible de charger le fichier"));
  }
}

void TWordArchiveFrame::OuvrirDoc() {
  if (fichier_.isEmpty()) Charger();
  // Tested again because Charger reports its failure itself and returns normally with fichier_
  // empty. The existence test covers a temporary file removed since it was loaded.
  if (!fichier_.isEmpty() && QFileInfo::exists(fichier_)) Controler->OuvrirDocument(fichier_);
}

void TWordArchiveFrame::Vider() {
  fichier_.clear();
  try {
    WordContainer->ChargerDocument(QString());
  } catch (const std::exception&) {
  }
}

// ---------------------------------------------------------------- TFrameArchiveCourrier

TFrameArchiveCourrier::TFrameArchiveCourrier(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FrameArchiveCourrier"));
  DBGrid = new TZyldbGrid(this);
  DBGrid->setObjectName(QStringLiteral("DBGrid"));
  DBGrid->SetReadOnly(true);
  DBGrid->setToolTip(QStringLiteral("Double clique sur la ligne pour afficher la lettre"));
  DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid->verticalHeader()->hide();
  DBGrid->horizontalHeader()->setStretchLastSection(true);
  DBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupMenu = new QMenu(this);
  MenuSupprimer = PopupMenu->addAction(QStringLiteral("Supprimer lettre"));
  MenuMail = PopupMenu->addAction(QStringLiteral("Envoyer par mail"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(DBGrid);
  // For a scrolling view Qt gives this point in viewport coordinates, hence the mapping from the
  // viewport and not from the grid.
  connect(DBGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu->popup(DBGrid->viewport()->mapToGlobal(p)); });
  connect(DBGrid, &QAbstractItemView::doubleClicked, this, GuardedSlot([this] { Ouvrir(); }));
  connect(MenuSupprimer, &QAction::triggered, this, GuardedSlot([this] { Supprimer(); }));
  connect(MenuMail, &QAction::triggered, this, GuardedSlot([this] { EnvoyerParMail(); }));
  setVisible(Actif());
}

TFrameArchiveCourrier::~TFrameArchiveCourrier() { CDS.Close(); }

bool TFrameArchiveCourrier::Actif() { return GlobalIni() != nullptr && GlobalIni()->SaveCourrier; }

void TFrameArchiveCourrier::Init() {
  if (init_) return;
  init_ = true;
  TDataModCourrier& dm = AssurerDataModCourrier();
  CDS.SetConnection(dm.DatabaseCourrier);
  // Asked once and kept for the life of the frame; it decides both the fifth grid column and the
  // mail menu entry.
  mail_ = ArchiveAvecMail(dm);
  QList<TColonneGrille> colonnes{{QStringLiteral("NOM"), QStringLiteral("Nom"), 100},
                                 {QStringLiteral("PRENOM"), QStringLiteral("Prenom"), 90},
                                 {QStringLiteral("JOUR"), QStringLiteral("Jour"), 150},
                                 {QStringLiteral("NOM_LETTRE"), QStringLiteral("Lettre"), 150}};
  if (mail_) colonnes << TColonneGrille{QStringLiteral("MAIL"), QStringLiteral("Mail"), 160};
  DBGrid->SetDataSet(&CDS);
  DBGrid->SetColonnes(colonnes);
  MenuMail->setVisible(mail_);
}

void TFrameArchiveCourrier::AfficherIndividu(int id) {
  // Leaves before Init, so a workstation that keeps no letters does not even ask for the shared
  // module.
  if (!Actif()) return;
  Init();
  individu_ = id;
  TDataModCourrier& dm = AssurerDataModCourrier();
  if (!dm.Connectee()) return;
  try {
    CDS.Close();
    CDS.SetText(QStringLiteral("select ID,nom,prenom,NOM_LETTRE,jour,mail,individu from ARCHIVE_COURRIER where "
                               "INDIVIDU=:IND order by JOUR"));
    CDS.Params().ParamByName(QStringLiteral("IND")).SetAsInteger(id);
    CDS.Open();
  } catch (const std::exception&) {
    // The first failure is not shown, as it may only mean that the column is absent. The message
    // appears when the shorter query fails too.
    try {
      // An archive without MAIL.
      CDS.Close();
      CDS.SetText(QStringLiteral("select ID,nom,prenom,NOM_LETTRE,jour from ARCHIVE_COURRIER where INDIVIDU=:IND "
                                 "order by JOUR"));
      CDS.Params().ParamByName(QStringLiteral("IND")).SetAsInteger(id);
      CDS.Open();
    } catch (const std::exception&) {
      AfficheMessage(MessageAffichage);
    }
  }
}

void TFrameArchiveCourrier::Ouvrir() {
  if (!CDS.Active() || CDS.IsEmpty()) return;
  const FabriqueFenetre* f = TrouverClasseFenetre(QStringLiteral("TArchive_courrierForm"));
  if (f == nullptr || !f->Creer) return;
  // The window is made through the registry by its class name, so this code does not depend on the
  // form's header. The pointer owns it and deletes it on return, as no parent is given.
  std::unique_ptr<QWidget> w(f->Creer(individu_, CDS.FieldByName(QStringLiteral("ID")).AsInteger()));
  if (auto* d = qobject_cast<QDialog*>(w.get())) d->exec();
  // Letters can be deleted or mailed from the window, so the list is read again once it closes.
  AfficherIndividu(individu_);
}

void TFrameArchiveCourrier::Supprimer() {
  if (!CDS.Active() || CDS.IsEmpty()) return;
  if (!DemanderMotPasse(QString())) return;
  const int id = CDS.FieldByName(QStringLiteral("ID")).AsInteger();
  try {
    AssurerDataModCourrier().SupprimerLettres({id});
  } catch (const std::exception&) {
    AfficheMessage(QStringLiteral("Impossible de supprimer les lettres"));
  }
  // Done after a failure as well, so the grid shows what the archive really holds.
  AfficherIndividu(individu_);
}

void TFrameArchiveCourrier::EnvoyerParMail() {
  if (!CDS.Active() || CDS.IsEmpty()) return;
  const int id = CDS.FieldByName(QStringLiteral("ID")).AsInteger();
  RenvoiCourrier::Renvoyer(AssurerDataModCourrier(), id, [](const QString& c, const QString& l, const QString& d) {
    return SaisirTexte(c, l, d);
  });
  AfficherIndividu(individu_);
}

void TFrameArchiveCourrier::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    // GuardedSlot returns a callable, run at once here: the key gets the same exception guard as
    // the menu entry.
    GuardedSlot([this] { Supprimer(); })();
    return;
  }
  QFrame::keyPressEvent(event);
}
