/*
 * Builds the modal window that gathers the settings of a bulk photo import, runs the import and
 * shows its outcome. The constructor fills the size and the separator from their stored values;
 * ExecuterClick then checks the size, stores the settings, asks for a folder and passes it all to
 * import_. import_ lives as long as the window, so its journal and totals serve both the end of
 * the run and later clicks on BtnRevoir. BtnExecuter is disabled on entry to ExecuterClick and
 * enabled again just on the two paths that stop before the import.
 */
#include "individuals/photos/import_photos_form.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_edit.h"
#include "individuals/photos/data_mod_photos.h"
#include "platform/base/errors.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace {
const QString TitreResultat = QStringLiteral("Résultat de l'importation");

// The window is not made without the photo database.
QWidget* siBasePhotos(QWidget* parent) {
  if (!DataModPhotosConnecte()) throw Error(QStringLiteral("Impossible de se connecter à la base des photos"));
  return parent;
}
}  // namespace

// siBasePhotos runs while the argument of the base constructor is evaluated, so without a
// connected photo database the error leaves before TFormModale or any widget is built.
TFormImportPhotos::TFormImportPhotos(QWidget* parent) : TFormModale(siBasePhotos(parent)) {
  setObjectName(QStringLiteral("FormImportPhotos"));
  setWindowTitle(QStringLiteral("Importer les photos"));

  auto* note = new QLabel(
      QStringLiteral("Importation des photos du dossier sélectionné (et de ses sous dossiers)\n"
                     "Extension prise en compte : .gif, .bmp, .jpg, .jpeg\n"
                     "Si le nom du fichier correspond à  Nom prenom , il doit être au format  'nom prenom.jpg'\n"
                     " -> en majuscule ou minuscule, avec un espace entre le nom et le prenom."),
      this);
  note->setObjectName(QStringLiteral("LabelNote"));

  RadioGroupType = new QGroupBox(QStringLiteral("Les noms de fichiers correspondent à "), this);
  RadioGroupType->setObjectName(QStringLiteral("RadioGroupType"));
  RadioMatricule = new QRadioButton(QStringLiteral("Matricule sconet"), RadioGroupType);
  RadioMatricule->setObjectName(QStringLiteral("RadioMatricule"));
  RadioNomPrenom = new QRadioButton(QStringLiteral("Nom prénom"), RadioGroupType);
  RadioNomPrenom->setObjectName(QStringLiteral("RadioNomPrenom"));
  // Radio buttons with the same parent exclude each other in Qt. With this one checked from the
  // start there is a choice at all times, and ExecuterClick needs to read RadioMatricule alone.
  RadioNomPrenom->setChecked(true);
  auto* types = new QVBoxLayout(RadioGroupType);
  types->addWidget(RadioMatricule);
  types->addWidget(RadioNomPrenom);

  // Any number can be typed: "Executer" says what it accepts.
  SpinTaille = new QSpinBox(this);
  SpinTaille->setObjectName(QStringLiteral("SpinTaille"));
  SpinTaille->setRange(0, 9999);
  auto* aideTaille = new QLabel(
      QStringLiteral("Taille maxi du plus grand côté en pixel  des photos importées (valeur entre 100 et 400)"), this);
  aideTaille->setWordWrap(true);
  auto* taille = new QHBoxLayout;
  taille->addWidget(new QLabel(QStringLiteral("Taille photo "), this));
  taille->addWidget(SpinTaille);
  taille->addWidget(aideTaille, 1);

  GroupSeparateur = new QGroupBox(QStringLiteral("Séparateur nom/prénom"), this);
  GroupSeparateur->setObjectName(QStringLiteral("GroupSeparateur"));
  EditSeparateur = new TZylEdit(GroupSeparateur);
  EditSeparateur->setObjectName(QStringLiteral("EditSeparateur"));
  EditSeparateur->setMaximumWidth(60);
  auto* separateur = new QHBoxLayout(GroupSeparateur);
  separateur->addWidget(EditSeparateur);
  separateur->addStretch();

  BtnExecuter = NamedPushButton(this, "BtnExecuter", QStringLiteral("Executer"));
  BtnExecuter->setDefault(true);
  BtnRevoir = NamedPushButton(this, "BtnRevoir", QStringLiteral("Revoir Résultat ->"));
  BtnRevoir->hide();
  MemoLog = new QPlainTextEdit(this);
  MemoLog->setObjectName(QStringLiteral("MemoLog"));
  MemoLog->setReadOnly(true);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->hide();

  auto* reglages = new QHBoxLayout;
  reglages->addWidget(RadioGroupType);
  reglages->addWidget(GroupSeparateur);
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(BtnExecuter);
  boutons->addStretch();
  boutons->addWidget(BtnRevoir);
  // reglages, taille and boutons were made without a parent; addLayout hands them to this layout,
  // which owns them from then on.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addLayout(reglages);
  layout->addLayout(taille);
  layout->addLayout(boutons);
  layout->addWidget(MemoLog, 1);
  layout->addWidget(ProgressBar);
  resize(640, 520);

  SpinTaille->setValue(DataModPhotos()->TailleMax());
  EditSeparateur->setText(TImportPhotos::LireSeparateur());

  // The photos are the individuals' files: imported with their change right.
  BtnExecuter->setEnabled(DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier));
  connect(BtnExecuter, &QPushButton::clicked, this, GuardedClick([this] { ExecuterClick(); }));
  connect(BtnRevoir, &QPushButton::clicked, this, GuardedSlot([this] { RevoirResultat(); }));
}

void TFormImportPhotos::Executer() {
  TFormImportPhotos form;
  form.exec();
}

// Adds below what the log already shows, so a warning written by ExecuterClick before the import
// stays above the import's own lines.
void TFormImportPhotos::journal(const QStringList& lignes) {
  for (const QString& l : lignes) MemoLog->appendPlainText(l);
}

// The order decides what survives a stop: the separator is stored before the size is checked, and
// the size before the folder is asked for. Cancelling the folder choice therefore keeps both
// settings, while a refused size keeps just the separator.
void TFormImportPhotos::ExecuterClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // before any question
  // One import per opening of the window.
  BtnExecuter->setEnabled(false);
  const TImportPhotos::Mode mode = RadioMatricule->isChecked() ? TImportPhotos::Matricule : TImportPhotos::NomPrenom;
  if (mode == TImportPhotos::NomPrenom) {
    // Answering yes puts one blank in the box. Answering no leaves it empty, and the empty text is
    // stored and passed to the import as it stands.
    if (EditSeparateur->text().isEmpty() &&
        Confirmer(QStringLiteral("Aucun caractère de séparation entre le nom et le prénom n'est défini.") +
                  QStringLiteral("\n") + QStringLiteral(" Il y a t'il un espace qui les sépare ?")))
      EditSeparateur->setText(QStringLiteral(" "));
    TImportPhotos::EnregistrerSeparateur(EditSeparateur->text());
  }
  const int taille = SpinTaille->value();
  // Both bounds are accepted: 100 and 400 pass, 99 and 401 are refused and the button is given
  // back for another try.
  if (taille < TImportPhotos::TailleMini || taille > TImportPhotos::TailleMaxi) {
    AfficheMessage(QStringLiteral("La valeur \"taille photo\" doit être comprise entre 100 et 400"));
    SpinTaille->setFocus();
    BtnExecuter->setEnabled(true);
    return;
  }
  try {
    // Failing to store the size does not stop the import, which receives taille directly. The line
    // goes to MemoLog and not to import_.Journal, so RevoirResultat does not show it.
    DataModPhotos()->ChangerTailleMax(taille);
  } catch (const std::exception&) {
    journal({QStringLiteral("Impossible d'enregistrer \"TAILLE MAXI PHOTO\" dans la base de données")});
  }
  FileDialogs::Request demande;
  demande.kind = FileDialogs::Request::Folder;
  demande.caption = QStringLiteral("Choisissez le dossier contenant les photos");
  const QString dossier = FileDialogs::choose(this, demande);
  if (dossier.isEmpty()) {
    BtnExecuter->setEnabled(true);
    return;
  }

  // Importer adds to a journal kept for the life of the window. With 4 lines there before the run,
  // mid(4) copies to MemoLog just the lines this run added.
  const int debut = int(import_.Journal.size());
  ProgressBar->setValue(0);
  ProgressBar->show();
  import_.Importer(dossier, mode, EditSeparateur->text(), taille, [this](int fait) {
    // The maximum comes before setValue because QProgressBar ignores a value beyond its maximum,
    // 100 by default: in a folder of 250 files the bar would stop moving at the 101st.
    if (fait == 1) ProgressBar->setMaximum(import_.Fichiers);
    ProgressBar->setValue(fait);
  });
  ProgressBar->hide();
  journal(import_.Journal.mid(debut));
  BtnRevoir->show();
  RevoirResultat();
}

// Shows the whole journal with the totals of import_, and changes nothing, so it can be called
// again as often as wanted.
void TFormImportPhotos::RevoirResultat() {
  AfficherResultatLignes(import_.Journal, TitreResultat, import_.MessageResultat());
}
