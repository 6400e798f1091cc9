/*
 * Builds the photo export dialog and hands its choices to TgestionPhoto, which writes or purges
 * the photos. The constructor creates the pages and fields, then fills them from the last export's
 * settings. An export goes the other way: ExporterClick loads the settings into a new service
 * object, overwrites them with what the form shows, runs the export and, for the tablet, sends the
 * resulting folder to the device. The current page decides the kind of export before the radio
 * buttons are looked at. The service object lasts for one click, so nothing but the widgets
 * carries over to the next.
 */
#include "individuals/photos/export_photo_form.h"
#include "app/session/droits_actions.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_edit.h"
#include "individuals/selection/selection_frames.h"
#include "terminals/adb_synchro.h"
#include "terminals/gestion_photo.h"
#include "platform/ui/push_button.h"
#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// The tab widget takes ownership of the page, so callers keep the pointer without deleting it.
QWidget* page(QTabWidget* pages, const char* nom, const QString& titre) {
  auto* p = new QWidget(pages);
  p->setObjectName(QString::fromLatin1(nom));
  pages->addTab(p, titre);
  return p;
}

QLabel* texte(QWidget* parent, const QString& t) {
  auto* l = new QLabel(t, parent);
  l->setWordWrap(true);
  return l;
}
}  // namespace

// The widgets are given a parent as they are created, and the bare layouts get theirs when they
// are added to another layout, so Qt destroys them with the form.
TExportPhotoForm::TExportPhotoForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("ExportPhotoForm"));
  setWindowTitle(QStringLiteral("Exporter les photos"));

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  TabExport = page(PageControl, "TabExport", QStringLiteral("Export photo"));
  TabTouchPanel = page(PageControl, "TabTouchPanel", QStringLiteral("Exportation TouchPanel"));
  TabSupprimer = page(PageControl, "TabSupprimer", QStringLiteral("Supprimer les anciennes photos"));
  TabAndroid = page(PageControl, "TabAndroid", QStringLiteral("Exportation Android"));

  RadioGroupNom = new QGroupBox(TabExport);
  RadioGroupNom->setObjectName(QStringLiteral("RadioGroupNom"));
  // The two radio buttons share RadioGroupNom as parent, which is what makes them exclusive:
  // checking one unchecks the other.
  RadioNomPrenom = new QRadioButton(QStringLiteral("Nom des fichiers = nom.prenom.jpg"), RadioGroupNom);
  RadioNomPrenom->setObjectName(QStringLiteral("RadioNomPrenom"));
  RadioMatricule = new QRadioButton(QStringLiteral("Nom des fichiers = matricule sconet.jpg"), RadioGroupNom);
  RadioMatricule->setObjectName(QStringLiteral("RadioMatricule"));
  // A starting state only, like the "." separator below: the saved settings replace both at the
  // end of the constructor.
  RadioNomPrenom->setChecked(true);
  auto* noms = new QVBoxLayout(RadioGroupNom);
  noms->addWidget(RadioNomPrenom);
  noms->addWidget(RadioMatricule);
  EditSeparateur = new TZylEdit(TabExport);
  EditSeparateur->setObjectName(QStringLiteral("EditSeparateur"));
  EditSeparateur->setMaximumWidth(60);
  EditSeparateur->setText(QStringLiteral("."));
  CheckDivision = new QCheckBox(QStringLiteral("Trier par division (un sous dossier par division)"), TabExport);
  CheckDivision->setObjectName(QStringLiteral("CheckDivision"));
  auto* separateur = new QHBoxLayout;
  separateur->addWidget(new QLabel(QStringLiteral("Séparateur nom.prenom"), TabExport));
  separateur->addWidget(EditSeparateur);
  separateur->addStretch();
  auto* export_ = new QVBoxLayout(TabExport);
  export_->addWidget(RadioGroupNom);
  export_->addLayout(separateur);
  export_->addWidget(CheckDivision);
  export_->addStretch();

  auto* touchPanel = new QVBoxLayout(TabTouchPanel);
  touchPanel->addWidget(texte(TabTouchPanel, QStringLiteral("Exporter les photos sur une clé USB pour le TouchPanel")));
  touchPanel->addStretch();

  BtnSupprimer = NamedPushButton(TabSupprimer, "BtnSupprimer", QStringLiteral("Supprimer les photos sans individu associé"));
  auto* supprimer = new QVBoxLayout(TabSupprimer);
  supprimer->addWidget(BtnSupprimer, 0, Qt::AlignLeft);
  supprimer->addStretch();

  auto* android = new QVBoxLayout(TabAndroid);
  android->addWidget(texte(TabAndroid, QStringLiteral("Exporter les photos vers une tablette Android")));
  android->addWidget(
      texte(TabAndroid, QStringLiteral("Connecter la tablette avec un cable USB et cliquer sur \"Exporter\"")));
  android->addStretch();

  EditDossier = new TZylEdit(this);
  EditDossier->setObjectName(QStringLiteral("EditDossier"));
  auto* dossier = new QFormLayout;
  dossier->addRow(QStringLiteral("Dossier des photos"), EditDossier);

  auto* groupeSelection = new QGroupBox(QStringLiteral("Sélectionner des individus"), this);
  groupeSelection->setObjectName(QStringLiteral("GroupSelection"));
  FrameSelection = new TFrameSelectIndivListBoxEtabDivisionRegime(groupeSelection);
  auto* selection = new QVBoxLayout(groupeSelection);
  selection->addWidget(FrameSelection);

  BtnExporter = NamedPushButton(this, "BtnExporter", QStringLiteral("Exporter"));
  // Enter triggers the export. The button lies outside the pages, so it works whichever one is
  // shown.
  BtnExporter->setDefault(true);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(BtnExporter);

  auto* gauche = new QVBoxLayout;
  gauche->addWidget(PageControl, 1);
  gauche->addLayout(dossier);
  auto* haut = new QHBoxLayout;
  haut->addLayout(gauche, 1);
  haut->addWidget(groupeSelection, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(haut, 1);
  layout->addLayout(boutons);
  resize(1080, 460);

  // The last export's settings.
  TgestionPhoto reglages;
  reglages.Charger();
  EditDossier->setText(reglages.Dossier);
  // For the other types the first page stays current. The next line checks the registration number
  // radio for any type except NomPrenom.
  if (reglages.TypeNomFichier == TgestionPhoto::TouchPanel) PageControl->setCurrentWidget(TabTouchPanel);
  (reglages.TypeNomFichier == TgestionPhoto::NomPrenom ? RadioNomPrenom : RadioMatricule)->setChecked(true);
  EditSeparateur->setText(reglages.Separateur);
  CheckDivision->setChecked(reglages.TrierParDivision);

  connect(BtnExporter, &QPushButton::clicked, this, GuardedClick([this] { ExporterClick(); }));
  // The photos are the individuals' files: purged with their change right.
  BtnSupprimer->setEnabled(DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier));
  connect(BtnSupprimer, &QPushButton::clicked, this, GuardedClick([this] { SupprimerClick(); }));
}

// The form lives on the stack and exec() returns only when it is closed, so it is destroyed here
// with its widgets.
void TExportPhotoForm::Executer() {
  TExportPhotoForm form;
  form.exec();
}

// The page comes first: on the touch panel and tablet pages the radio buttons are ignored. The
// purge page has no type of its own and gives the radio buttons' choice, as the first page does.
int TExportPhotoForm::TypeExport() const {
  if (PageControl->currentWidget() == TabTouchPanel) return TgestionPhoto::TouchPanel;
  if (PageControl->currentWidget() == TabAndroid) return TgestionPhoto::Tablette;
  return RadioMatricule->isChecked() ? TgestionPhoto::Matricule : TgestionPhoto::NomPrenom;
}

// The name is appended as it is, so GetDossierProgramme() has to end with a separator.
QString TExportPhotoForm::DossierAndroid() { return GetDossierProgramme() + QStringLiteral("photos"); }

void TExportPhotoForm::ExporterClick() {
  TgestionPhoto g;
  // Loaded before the assignments below, so that settings the form does not show keep their saved
  // values; loading later would overwrite the user's choices.
  g.Charger();
  g.TypeNomFichier = TypeExport();
  g.Separateur = EditSeparateur->text();
  g.TrierParDivision = CheckDivision->isChecked();
  const bool android = g.TypeNomFichier == TgestionPhoto::Tablette;
  if (android) {
    // The tablet's folder is imposed whatever was typed. It goes through the field because
    // g.Dossier is read from there just after, and the user sees where the files went.
    EditDossier->setText(DossierAndroid());
    // Creates missing parent folders too, and does no harm when the folder is already there.
    QDir().mkpath(DossierAndroid());
  }
  g.Dossier = EditDossier->text();
  g.Condition = FrameSelection->GetSQLCondition(false);
  // False ends the click here: no end message, and nothing is sent to the tablet.
  if (!g.Exporter()) return;
  // The field takes the folder the service ended with, in case it differs from the one given.
  EditDossier->setText(g.Dossier);

  if (android) {
    TFProgress::ShowProgress(nullptr, QStringLiteral("Envoi des photos vers la tablette en cours ..."),
                             QStringLiteral("Annulation en cours..."), 0, 0, true);
    try {
      TADBSynchroVRKPocket adb;
      adb.EnvoyerPhotos(g.Dossier);
    } catch (...) {
      // The progress window is closed on this path too before the error travels on; otherwise it
      // would stay open behind the error.
      TFProgress::CloseProgress();
      throw;
    }
    TFProgress::CloseProgress();
  }
  AfficheMessage(QStringLiteral("Exportation terminée"));
  // An export that ran to its end can still have collected errors; they are listed after the end
  // message.
  if (!g.Erreurs.isEmpty()) AfficherResultatLignes(g.Erreurs, QStringLiteral("Erreur d'exportation"), QString());
}

void TExportPhotoForm::SupprimerClick() {
  // The right was used at construction only to enable the button; here it is required again at the
  // moment of the action. The object has a name so that it lasts until the purge is over: an
  // unnamed one would be destroyed on this same line.
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  TgestionPhoto g;
  g.SupprimerPhotosOrphelines();
}
