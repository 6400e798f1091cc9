/*
 * Edits the settings shared by the touch panels and opens the dialogs around them. The constructor
 * builds the controls, picks a starting export folder, has lier bind the common controls to the
 * dataset of params_, loads the default reader's frame, and last locks the settings if the profile
 * lacks FonctionOutils. A click on a bound box is stored at once by Enregistrer, while the frame
 * is written by Fermer when the window ends. closeEvent and done both call Fermer, and ferme_
 * keeps the work from being done twice. The bound controls must be detached before params_ is
 * destroyed.
 */
#include "terminals/devices/touch_panel_form.h"
#include "admin/frame_lecteur_defaut.h"
#include "app/session/droits_actions.h"
#include "app/session/form_pass.h"
#include "app/window_classes.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "individuals/photos/data_mod_photos.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/message_exception.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/push_button.h"
#include "terminals/devices/touch_panel_commandes_form.h"
#include "terminals/devices/touch_panel_list_form.h"
#include "terminals/gestion_photo.h"
#include <QtCore/QDir>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace {
// The box comes back without a field or dataset; lier binds it once the settings table is known to
// be open.
TZylDBCheckBox* boite(QWidget* parent, const char* nom, const QString& texte) {
  auto* b = new TZylDBCheckBox(parent);
  b->setObjectName(QLatin1String(nom));
  b->setText(texte);
  return b;
}
QLabel* libelle(QWidget* parent, const QString& texte) {
  auto* l = new QLabel(texte, parent);
  l->setWordWrap(true);
  return l;
}
}  // namespace

TTouchPanelForm::TTouchPanelForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("TouchPanelForm"));
  setWindowTitle(QStringLiteral("Touch Panel"));

  GroupCommun = new QGroupBox(QStringLiteral("Paramètres communs à tous les TouchPanels"), this);
  GroupCommun->setObjectName(QStringLiteral("GroupCommun"));
  PanelErreur = libelle(GroupCommun, QString());
  PanelErreur->setObjectName(QStringLiteral("PanelErreur"));
  PanelErreur->setStyleSheet(QStringLiteral("color: #a00000;"));
  // Stays hidden unless lier fails to open the settings and has a reason to display.
  PanelErreur->hide();
  CheckMessages = boite(GroupCommun, "CheckMessages", QStringLiteral("Afficher les messages personnalisés"));
  CheckPhotos = boite(GroupCommun, "CheckPhotos", QStringLiteral("Afficher les photos "));
  GroupIndividus = new QGroupBox(QStringLiteral("Passages manuels : Individus à afficher"), GroupCommun);
  GroupIndividus->setObjectName(QStringLiteral("GroupIndividus"));
  CheckSansBadge =
      boite(GroupIndividus, "CheckSansBadge", QStringLiteral("Liste individus : ajouter les individus sans badge"));
  CheckCommensaux = boite(GroupIndividus, "CheckCommensaux", QStringLiteral("Liste individus : ajouter les commensaux"));
  CheckTempo = boite(GroupIndividus, "CheckTempo",
                     QStringLiteral("Liste individus : ajouter les divisions ") + QStringLiteral("\"TEMPO\""));
  // Shown again by lier only when params_ reports the TEMPO setting.
  CheckTempo->hide();
  LabelAutresSelections = new QLabel(QStringLiteral("Liste individus : autres sélections :"), GroupIndividus);
  BtnSelection = NamedPushButton(GroupIndividus, "BtnSelection", QStringLiteral("-->"));
  BtnSelection->setFixedWidth(44);
  LabelSelections = new QLabel(GroupIndividus);
  LabelSelections->setObjectName(QStringLiteral("LabelSelections"));
  // The casts give the braced list a single element type; with QLabel and QPushButton pointers
  // mixed, the loop would not compile. lier shows the three widgets again when a selection
  // condition can be stored.
  for (QWidget* w : {static_cast<QWidget*>(LabelAutresSelections), static_cast<QWidget*>(BtnSelection),
                     static_cast<QWidget*>(LabelSelections)})
    w->hide();
  auto* note = libelle(GroupIndividus, QStringLiteral("Les individus sans régimes et prestations ne sont pas pris en "
                                                      "compte"));
  note->setStyleSheet(QStringLiteral("color: #505050; font-style: italic;"));
  auto* li = new QGridLayout(GroupIndividus);
  li->addWidget(CheckSansBadge, 0, 0, 1, 3);
  li->addWidget(CheckCommensaux, 1, 0, 1, 3);
  li->addWidget(CheckTempo, 2, 0, 1, 3);
  li->addWidget(LabelAutresSelections, 3, 0);
  li->addWidget(BtnSelection, 3, 1);
  li->addWidget(LabelSelections, 3, 2);
  li->addWidget(note, 4, 0, 1, 3);
  li->setColumnStretch(2, 1);
  li->setRowStretch(5, 1);
  EditAlarme = new TDBEdit(GroupCommun);
  EditAlarme->setObjectName(QStringLiteral("EditAlarme"));
  EditAlarme->hide();
  auto* lc = new QVBoxLayout(GroupCommun);
  lc->addWidget(PanelErreur);
  lc->addWidget(CheckMessages);
  lc->addWidget(CheckPhotos);
  lc->addWidget(GroupIndividus);

  FrameLecteurDefaut = new TFrameLecteurDefaut(this);

  auto* groupeActions = new QGroupBox(QStringLiteral("TouchPanels"), this);
  BtnAlarme = NamedPushButton(groupeActions, "BtnAlarme", QStringLiteral("->"));
  BtnProprietes = NamedPushButton(groupeActions, "BtnProprietes", QStringLiteral(">"));
  BtnCommandes = NamedPushButton(groupeActions, "BtnCommandes", QStringLiteral(">"));
  EditDossier = new QLineEdit(groupeActions);
  EditDossier->setObjectName(QStringLiteral("EditDossier"));
  BtnChoisirDossier = NamedPushButton(groupeActions, "BtnChoisirDossier", QStringLiteral("..."));
  BtnExporter = NamedPushButton(groupeActions, "BtnExporter", QStringLiteral(">"));
  for (QPushButton* b : {BtnAlarme, BtnProprietes, BtnCommandes, BtnChoisirDossier, BtnExporter}) b->setFixedWidth(36);
  auto* la = new QGridLayout(groupeActions);
  la->addWidget(new QLabel(QStringLiteral("Alarme pour ") + QStringLiteral("\"crédit repas\""), groupeActions), 0, 0, 1, 2);
  la->addWidget(BtnAlarme, 0, 2);
  la->addWidget(new QLabel(QStringLiteral("Afficher / modifier les propriétés des lecteurs "), groupeActions), 1, 0, 1, 2);
  la->addWidget(BtnProprietes, 1, 2);
  la->addWidget(new QLabel(QStringLiteral("Commandes"), groupeActions), 2, 0, 1, 2);
  la->addWidget(BtnCommandes, 2, 2);
  la->addWidget(new QLabel(QStringLiteral("Exporter les photos (clé USB) :"), groupeActions), 3, 0, 1, 3);
  la->addWidget(EditDossier, 4, 0);
  la->addWidget(BtnChoisirDossier, 4, 1);
  la->addWidget(BtnExporter, 4, 2);
  la->setColumnStretch(0, 1);

  BtnFermer = NamedPushButton(this, "BtnFermer", QStringLiteral("Fermer"));
  auto* bas = new QHBoxLayout;
  bas->addStretch(1);
  bas->addWidget(BtnFermer);
  auto* droite = new QVBoxLayout;
  droite->addWidget(FrameLecteurDefaut);
  droite->addWidget(groupeActions);
  droite->addStretch(1);
  auto* haut = new QHBoxLayout;
  haut->addWidget(GroupCommun, 1);
  haut->addLayout(droite, 1);
  auto* l = new QVBoxLayout(this);
  l->addLayout(haut, 1);
  l->addLayout(bas);
  resize(820, 400);

  // 1. The photos the export reads.
  if (!DataModPhotosConnecte()) AfficheMessage(QStringLiteral("La base de données des photos n'est pas accessible"));
  // 2. The folder of the last export, and where its dialog starts.
  const QString dossier = TgestionPhoto::GetExportFolder();
  EditDossier->setText(dossier);
  // The empty test is needed because QDir takes an empty path for the current directory, which
  // would then count as an existing export folder. When the remembered folder is on a USB key that
  // is no longer plugged in, the editor still shows it but the dialog starts in the current
  // directory, or in the program's folder if that is missing too.
  if (!dossier.isEmpty() && QDir(dossier).exists()) DossierInitial = dossier;
  else if (QDir::current().exists()) DossierInitial = QDir::currentPath();
  else DossierInitial = GetDossierProgramme();
  // 3, 4. The common settings, or why there are none.
  lier();
  // 5. The default reader's options; a database that cannot give them hides them.
  try {
    // A failure here costs only this frame, not the window. Hiding it also serves as the mark
    // Fermer tests, so options that were never loaded are not written back.
    FrameLecteurDefaut->Charger();
  } catch (const std::exception&) {
    FrameLecteurDefaut->hide();
  }

  // Changed by the profiles the "Utilitaires" menu (its "TouchPanel" entry) is shown to.
  if (!FonctionAccordee(FonctionOutils)) {
    // Only the settings are locked. The buttons that open the other dialogs and the photo export
    // keep working for these profiles. This has to come after lier, which decides what is bound
    // and shown.
    for (TZylDBCheckBox* b : {CheckMessages, CheckPhotos, CheckSansBadge, CheckCommensaux, CheckTempo})
      b->setEnabled(false);
    EditAlarme->setReadOnly(true);
    BtnSelection->setEnabled(false);
    FrameLecteurDefaut->setEnabled(false);
  }
  // clicked is emitted for a user's action, not when the dataset sets the box, so displaying the
  // stored values does not trigger a save.
  for (TZylDBCheckBox* b : {CheckMessages, CheckPhotos, CheckSansBadge, CheckCommensaux, CheckTempo})
    connect(b, &QCheckBox::clicked, this, GuardedSlot([this] { Enregistrer(); }));
  // editingFinished comes on Return or when the focus leaves, so a value is stored once complete
  // and not at each keystroke.
  connect(EditAlarme, &QLineEdit::editingFinished, this, GuardedSlot([this] { Enregistrer(); }));
  connect(BtnSelection, &QPushButton::clicked, this, GuardedSlot([this] { ChoisirSelection(); }));
  connect(BtnProprietes, &QPushButton::clicked, this, GuardedSlot([this] { OuvrirProprietes(); }));
  connect(BtnCommandes, &QPushButton::clicked, this, GuardedSlot([this] { OuvrirCommandes(); }));
  connect(BtnAlarme, &QPushButton::clicked, this, GuardedSlot([this] { OuvrirAlarme(); }));
  connect(BtnExporter, &QPushButton::clicked, this, GuardedSlot([this] { ExporterPhotos(); }));
  // Picking a folder starts the export straight away; BtnExporter serves a folder typed by hand or
  // kept from the last export. A cancelled dialog returns an empty path and leaves the editor as
  // it was.
  connect(BtnChoisirDossier, &QPushButton::clicked, this, GuardedSlot([this] {
            FileDialogs::Request r;
            r.kind = FileDialogs::Request::Folder;
            r.caption = QStringLiteral("Choisissez le dossier ou les photos seront exportées");
            r.proposed = DossierInitial;
            const QString choisi = FileDialogs::choose(this, r);
            if (choisi.isEmpty()) return;
            EditDossier->setText(choisi);
            ExporterPhotos();
          }));
  connect(BtnFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
}

// params_ is a member and is destroyed before the base class deletes the child controls, so each
// control drops its dataset here. The loop also covers boxes that lier left unbound.
TTouchPanelForm::~TTouchPanelForm() {
  for (TZylDBCheckBox* b : {CheckMessages, CheckPhotos, CheckSansBadge, CheckCommensaux, CheckTempo})
    b->SetDataSet(nullptr);
  EditAlarme->SetDataSet(nullptr);
}

// Called once by the constructor. When the table can't be opened, the reason replaces the common
// controls and nothing is bound, but the rest of the window remains usable.
void TTouchPanelForm::lier() {
  if (!params_.Ouvrir()) {
    PanelErreur->setText(TTouchPanelParams::TexteTableAbsente(params_.Erreur()));
    PanelErreur->show();
    for (QWidget* w : {static_cast<QWidget*>(CheckMessages), static_cast<QWidget*>(CheckPhotos),
                       static_cast<QWidget*>(GroupIndividus)})
      w->hide();
    return;
  }
  DataSet* ds = &params_.Params();
  const QPair<TZylDBCheckBox*, const char*> liens[] = {{CheckMessages, "DISPLAY_MESSAGES"},
                                                       {CheckPhotos, "DISPLAY_PHOTOS"},
                                                       {CheckSansBadge, "LIST_INDIVIDU_ADD_NO_BADGE"},
                                                       {CheckCommensaux, "LIST_INDIVIDU_ADD_COMMENSAUX"}};
  // These four fields are bound without a test once the table is open, unlike the ones below,
  // which depend on what params_ reports. The field is named first, so a control never holds the
  // dataset without knowing its column.
  for (const auto& [b, champ] : liens) {
    b->SetDataField(QLatin1String(champ));
    b->SetDataSet(ds);
  }
  // Alarm, TEMPO and selection are each tested separately, so a table offering only one of them
  // still gets that one bound or shown.
  if (params_.AvecAlarme()) {
    EditAlarme->SetDataField(QStringLiteral("ALARM_CREDITREPAS"));
    EditAlarme->SetDataSet(ds);
  }
  if (params_.AvecTempo()) {
    CheckTempo->SetDataField(QStringLiteral("LIST_INDIVIDU_ADD_TEMPO"));
    CheckTempo->SetDataSet(ds);
    CheckTempo->show();
  }
  if (params_.AvecCondition()) {
    for (QWidget* w : {static_cast<QWidget*>(LabelAutresSelections), static_cast<QWidget*>(BtnSelection),
                       static_cast<QWidget*>(LabelSelections)})
      w->show();
    // A condition made only of blanks counts as no selection and leaves the label empty.
    LabelSelections->setText(params_.Condition().trimmed().isEmpty() ? QString()
                                                                     : QStringLiteral("sélections faites"));
  }
}

void TTouchPanelForm::Enregistrer() {
  // Disabling the controls is not the only barrier: the right is checked again at the time of the
  // save. Cancel has to come before the refusal, or the rejected value would stay pending in the
  // dataset. Active is tested because lier may not have been able to open it.
  if (!FonctionAccordee(FonctionOutils)) {
    // What the controls took is given back, then refused.
    if (params_.Params().Active()) params_.Params().Cancel();
    ExigerDroitFonction(FonctionOutils);
  }
  params_.Enregistrer();
}

// The stored condition is turned back into a selection so the user starts from the current choice;
// a blank one leaves the dialog as it opens. Anything but mrOk changes nothing.
void TTouchPanelForm::ChoisirSelection() {
  ExigerDroitFonction(FonctionOutils);
  TFormSelectIndivEtabDivRegime f(this, true);
  const QString condition = params_.Condition();
  if (!condition.trimmed().isEmpty()) f.Frame->SelectionnerDepuisCondition(condition);
  if (f.exec() != ModalResult::mrOk) return;
  // A selection of everything is passed as not restricting, so AppliquerSelection stores no
  // condition instead of one that lists every choice.
  AppliquerSelection(f.GetSQLCondition(false), !f.Frame->IsAllSelected());
}

// With restreint false the given condition is dropped and an empty one stored, whatever its text.
// The right is checked here as well, since this public method can be called without going through
// ChoisirSelection.
void TTouchPanelForm::AppliquerSelection(const QString& condition, bool restreint) {
  ExigerDroitFonction(FonctionOutils);
  const QString stockee = restreint ? condition : QString();
  params_.SetCondition(stockee);
  // The label is worked out from what params_ returns after the store, not from the local string,
  // so it reflects the value actually kept.
  LabelSelections->setText(TTouchPanelParams::LibelleSelections(params_.Condition()));
}

void TTouchPanelForm::OuvrirProprietes() {
  // A refused or cancelled password ends the action before the list dialog is built, so its data
  // is not even opened.
  if (!DemanderMotPasseMemorise(QString())) return;
  TTouchPanelListForm f(this);
  f.exec();
}

void TTouchPanelForm::OuvrirCommandes() {
  TFormTouchPanelCommandes f(this);
  f.exec();
}

void TTouchPanelForm::OuvrirAlarme() {
  const QString classe = QStringLiteral("TFormAlarmCreditRepas");
  const FabriqueFenetre* fabrique = TrouverClasseFenetre(classe);
  // When no factory is registered under this class name, a waiting window titled for the alarm
  // takes its place. The unique_ptr owns the window either way and deletes it once exec has
  // returned.
  std::unique_ptr<QWidget> w(fabrique ? fabrique->Creer(0, -1)
                                      : CreerFenetreAttente(classe, QStringLiteral("Alarme crédits repas"),
                                                            GenreFenetre::Dialogue));
  // The cast gives null for a window that isn't a QDialog; it is then deleted without being shown.
  if (auto* d = qobject_cast<QDialog*>(w.get())) d->exec();
}

// A false result ends the action with no message from here and leaves the editor untouched. After
// a true one, erreurs may still hold lines, which are added under the closing text: two errors
// make a message of at least three lines.
void TTouchPanelForm::ExporterPhotos() {
  QStringList erreurs;
  if (!TgestionPhoto::ExportToFolder(EditDossier->text().trimmed(), TgestionPhoto::TouchPanel, QStringLiteral("."),
                                     &erreurs))
    return;
  // Reads the folder back so the editor shows it as it was recorded, not as it was typed.
  EditDossier->setText(TgestionPhoto::GetExportFolder());
  AfficheMessage(QStringLiteral("Exportation terminée") +
                 (erreurs.isEmpty() ? QString() : QStringLiteral("\n") + erreurs.join(QStringLiteral("\n"))));
}

void TTouchPanelForm::Fermer() {
  if (ferme_) return;
  // Set before anything is written: closing the window can lead through closeEvent and then done,
  // and the second call must find the flag already up.
  ferme_ = true;
  // A profile without the right changed nothing: nothing is written.
  if (!FonctionAccordee(FonctionOutils)) return;
  params_.Enregistrer();
  // isHidden looks at the frame's own state. isVisible would also be false if the window itself
  // were already hidden, and the options would then be skipped.
  if (!FrameLecteurDefaut->isHidden()) {
    // The common settings are already written at this point. An error in the reader's options is
    // shown and goes no further, so it does not stop the window from closing.
    try {
      FrameLecteurDefaut->Enregistrer();
    } catch (const std::exception& e) {
      AfficheMessage(MessageException(e));
    }
  }
}

// Writes before the base class handles the event, while the controls are still bound to their
// dataset.
void TTouchPanelForm::closeEvent(QCloseEvent* event) {
  Fermer();
  TFormModale::closeEvent(event);
}

// Catches the endings that raise no close event, such as a button's modal result or Escape.
void TTouchPanelForm::done(int result) {
  Fermer();
  TFormModale::done(result);
}
