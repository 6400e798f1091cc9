/*
 * Two modal dialogs collect a selection of individuals and a few options, hand them to the badge
 * export rules and report whom those rules left out. The widgets hold the working state: a click
 * reads them into an options or settings structure, runs the export under an hourglass, shows the
 * refusals, then offers the follow-up, which is opening the folder or sending the mail.
 * Constructors load the remembered values and done() writes them back whatever the result, so
 * cancelling also saves. In the door-controller dialog, Preparer has to run after construction,
 * because it overrides the boxes and file name just restored.
 */
#include "terminals/badges/exports_badges_forms.h"
#include "app/session/droits_actions.h"
#include "app/session/form_pass.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/control_values.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "individuals/selection/selection_frames.h"
#include "platform/ui/push_button.h"
#include "terminals/badges/exports_badges.h"
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtCore/QVariant>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace {

// Used twice: Preparer puts it in the field, and ExporterClick falls back on it when the field is
// blank.
const QString NomFichierDialog900 = QStringLiteral("Export.Varnoke.Dialog900.csv");

// A query that throws counts as "no column", so a database that cannot answer still lets the
// dialog open, only without the key-fob box.
bool colonneBadge2() {
  try {
    TBadgePorteCle b;
    return b.ColonneManquante().isEmpty();
  } catch (const std::exception&) {
    return false;
  }
}

// Condition and joins have to come from the same frame in the same state, since the condition may
// name tables that only these joins bring in.
SelectionExport selection(const TFrameSelectIndivListBoxEtabDivisionRegime& f) {
  return {f.GetSQLCondition(false), f.GetSQLJoins()};
}

}  // namespace

// ---------------------------------------------------------------- Dialog 900

TFormExportationUnitecnic::TFormExportationUnitecnic(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FormExportationUnitecnic"));
  setWindowTitle(QStringLiteral("Exportation Dialog900"));
  FrameSelection = new TFrameSelectIndivListBoxEtabDivisionRegime(this);
  FrameSelection->setObjectName(QStringLiteral("FrameSelection"));
  CheckPorteCle = new QCheckBox(
      QStringLiteral("N'exporter que les individus qui ont un badge porte clé et exporter le champ num porté clé"), this);
  CheckPorteCle->setObjectName(QStringLiteral("CheckPorteCle"));
  CheckGroupe = new QCheckBox(QStringLiteral("N'exporter que les individus qui ont un groupe"), this);
  CheckGroupe->setObjectName(QStringLiteral("CheckGroupe"));
  EditFichier = new QLineEdit(this);
  EditFichier->setObjectName(QStringLiteral("EditFichier"));
  MemoColonnes = new QPlainTextEdit(this);
  MemoColonnes->setObjectName(QStringLiteral("MemoColonnes"));
  // Preparer fills this memo with the column description, but it is never shown by this form.
  MemoColonnes->hide();
  ButtonExporter = NamedPushButton(this, "ButtonExporter", QStringLiteral("Exporter"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));
  auto* fichier = new QFormLayout;
  fichier->addRow(QStringLiteral("Fichier"), EditFichier);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(ButtonExporter);
  boutons->addWidget(ButtonFermer);
  auto* l = new QVBoxLayout(this);
  l->addWidget(FrameSelection, 1);
  l->addWidget(CheckPorteCle);
  l->addWidget(CheckGroupe);
  l->addLayout(fichier);
  l->addWidget(MemoColonnes);
  l->addLayout(boutons);
  resize(640, 560);

  // Asked once per dialog; the box's visibility, the default boxes in Preparer and the option
  // built in ExporterClick all rest on this one answer.
  colonneBadge2_ = colonneBadge2();
  CheckPorteCle->setVisible(colonneBadge2_);
  // This name lasts only until Preparer runs, which replaces it with the standard one. Without a
  // settings object the field stays empty, which ExporterClick accepts.
  if (TVarnokeCSv2Ini* ini = GlobalIni()) EditFichier->setText(ini->FilenameExportFiches);
  // Empty when no folder was ever stored; ExporterClick then proposes the bare file name.
  dossier_ = LireRegistreProgramme(true, QStringLiteral("ExportPassagesDir"), QString());
  RestaureControles({CheckPorteCle, CheckGroupe});
  // The export can throw, and Qt does not support an exception leaving a slot, hence the guard;
  // closing only sets a result and goes without it.
  connect(ButtonExporter, &QPushButton::clicked, this, GuardedClick([this] { ExporterClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

TFormExportationUnitecnic::~TFormExportationUnitecnic() = default;

// Qt sends this event after the dynamic property has changed, so property("Mode") already gives
// the new value. Setting it to 1 leads to Preparer(true); 0, a removed property or a text that is
// no number leads to Preparer(false).
bool TFormExportationUnitecnic::event(QEvent* e) {
  if (e->type() == QEvent::DynamicPropertyChange &&
      static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "Mode")
    Preparer(property("Mode").toInt() != 0);
  return TFormModale::event(e);
}

// With the column, true checks the key-fob box alone and false checks neither. Without it, false
// checks the group box, while true checks only the hidden key-fob box, which ExporterClick then
// ignores, so nobody is filtered out by either box.
void TFormExportationUnitecnic::Preparer(bool avecIdentifiant) {
  CheckPorteCle->setChecked(avecIdentifiant);
  CheckGroupe->setChecked(!colonneBadge2_ && !avecIdentifiant);
  EditFichier->setText(NomFichierDialog900);
  MemoColonnes->setPlainText(TExportDialog900::Colonnes(avecIdentifiant));
}

// The form lives on the stack and exec() blocks until it is closed, so its widgets stay valid for
// the whole dialog. Preparer must come before exec(), or the user would see the values left by the
// previous session.
int TFormExportationUnitecnic::Exporter(bool avecIdentifiant) {
  TFormExportationUnitecnic f;
  f.Preparer(avecIdentifiant);
  f.setWindowTitle(QStringLiteral("Exportations fiches vers Dialog 900"));
  return f.exec();
}

void TFormExportationUnitecnic::ExporterClick() {
  FileDialogs::Request r;
  r.kind = FileDialogs::Request::Save;
  r.caption = QStringLiteral("Exporter");
  const QString nom = EditFichier->text().trimmed().isEmpty() ? NomFichierDialog900 : EditFichier->text().trimmed();
  // Any path typed in the field is dropped once a folder is remembered: with "/home/x" remembered,
  // "old/a.csv" is proposed as "/home/x/a.csv". With no remembered folder the text is passed as
  // typed.
  r.proposed = dossier_.isEmpty() ? nom : QDir(dossier_).filePath(QFileInfo(nom).fileName());
  r.filter = QStringLiteral("Fichier csv (*.csv);;Autres type (*)");
  r.defaultSuffix = QStringLiteral("csv");
  const QString fichier = FileDialogs::choose(this, r);
  // An empty path means the user cancelled: name, folder and disk stay untouched.
  if (fichier.isEmpty()) return;
  // Name and folder are kept before the export runs, so after a failure the next attempt, and
  // done(), still have the user's choice.
  EditFichier->setText(QFileInfo(fichier).fileName());
  dossier_ = QFileInfo(fichier).absolutePath();
  OptionsDialog900 o;
  o.Groupe = CheckGroupe->isChecked();
  // The key-fob box counts only where it is offered.
  o.PorteCle = colonneBadge2_ && CheckPorteCle->isChecked();
  o.Selection = selection(*FrameSelection);
  QStringList refus;
  {
    // The inner block ends the hourglass before any message box opens, and also when the export
    // throws.
    SablierScope sablier;
    refus = TExportDialog900::Exporter(o, fichier);
  }
  if (!refus.isEmpty()) AfficheMessage(TExportDialog900::MessageRefus(refus));
  // Reached even when individuals were left out, because the file is written for the others.
  if (DemandeOuiNon(QStringLiteral("Exportation terminée - Voulez vous ouvrir le dossier du fichier"), false))
    OuvrirFichier(dossier_);
}

// The whole save sits in one try block: a failure skips the writes that follow it but never keeps
// the window open, and the result is passed on unchanged.
void TFormExportationUnitecnic::done(int result) {
  try {
    if (TVarnokeCSv2Ini* ini = GlobalIni()) {
      // The value in memory is updated along with the stored one, so a dialog opened later in the
      // same session reads the new name without reloading the settings.
      ini->FilenameExportFiches = EditFichier->text();
      ini->WriteString(QStringLiteral("Options"), QStringLiteral("FilenameExportFiches"), EditFichier->text());
    }
    if (!dossier_.isEmpty()) EcrireRegistreProgramme(true, QStringLiteral("ExportPassagesDir"), dossier_);
    SauveControles({CheckPorteCle, CheckGroupe});
  } catch (const std::exception&) {
    // The settings stay as they were; the dialog closes all the same.
  }
  TFormModale::done(result);
}

// ---------------------------------------------------------------- STID Mobile ID

TFormExportSTIDMobileID::TFormExportSTIDMobileID(QWidget* parent)
    : TFormModale(parent), regles_(std::make_unique<TExportSTIDMobileID>()) {
  setObjectName(QStringLiteral("FormExportSTIDMobileID"));
  setWindowTitle(QStringLiteral("Exportation badges virtuels"));
  // A public member read at each export, so a caller may point it elsewhere after construction.
  Dossier = QDir(GetDossierProgramme()).filePath(QStringLiteral("BadgesVirtuelsExports"));
  // The leading :: is needed: inside the class the bare name is the member being assigned, not the
  // free function.
  DemanderMotPasse = [] { return ::DemanderMotPasse(QString()); };
  PanelConfiguration = new QGroupBox(QStringLiteral("Configuration"), this);
  PanelConfiguration->setObjectName(QStringLiteral("PanelConfiguration"));
  EditConfiguration = new QLineEdit(PanelConfiguration);
  EditConfiguration->setObjectName(QStringLiteral("EditConfiguration"));
  EditDesign = new QLineEdit(PanelConfiguration);
  EditDesign->setObjectName(QStringLiteral("EditDesign"));
  EditDestinataire = new QLineEdit(PanelConfiguration);
  EditDestinataire->setObjectName(QStringLiteral("EditDestinataire"));
  EditDestinataire->setPlaceholderText(QStringLiteral("aucune adresse : pas d'envoi par mail"));
  auto* champs = new QFormLayout(PanelConfiguration);
  champs->addRow(QStringLiteral("Nom de la configuration"), EditConfiguration);
  champs->addRow(QStringLiteral("Design de carte"), EditDesign);
  champs->addRow(QStringLiteral("Adresse mail des badges virtuels"), EditDestinataire);
  FrameSelection = new TFrameSelectIndivListBoxEtabDivisionRegime(this);
  FrameSelection->setObjectName(QStringLiteral("FrameSelection"));
  ButtonConfigurer = NamedPushButton(this, "ButtonConfigurer", QStringLiteral("..."));
  ButtonConfigurer->setToolTip(QStringLiteral("Configurer"));
  ButtonConfigurer->setMaximumWidth(32);
  ButtonExporter = NamedPushButton(this, "ButtonExporter", QStringLiteral("Exporter"));
  ButtonOuvrirFichier = NamedPushButton(this, "ButtonOuvrirFichier", QStringLiteral("Ouvrir le fichier"));
  ButtonOuvrirDossier = NamedPushButton(this, "ButtonOuvrirDossier", QStringLiteral("Ouvrir le dossier du fichier"));
  // Both buttons work on fichier_, which is empty until a first export succeeds; ExporterClick
  // enables them.
  ButtonOuvrirFichier->setEnabled(false);
  ButtonOuvrirDossier->setEnabled(false);
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));
  auto* texte = new QLabel(QStringLiteral("Exportation des badges virtuels STID Mobile ID des individus qui ont une "
                                          "adresse mail et un badge"),
                           this);
  texte->setWordWrap(true);
  auto* haut = new QHBoxLayout;
  haut->addWidget(texte, 1);
  haut->addWidget(ButtonConfigurer);
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(ButtonExporter);
  boutons->addWidget(ButtonOuvrirFichier);
  boutons->addWidget(ButtonOuvrirDossier);
  boutons->addStretch(1);
  boutons->addWidget(ButtonFermer);
  auto* l = new QVBoxLayout(this);
  l->addLayout(haut);
  l->addWidget(PanelConfiguration);
  l->addWidget(FrameSelection, 1);
  l->addLayout(boutons);

  // Lire puts the defaults in place of empty values, so a fresh installation shows them in the
  // fields, and the export refuses them until they are changed.
  const ReglagesSTID r = ReglagesSTID::Lire();
  EditConfiguration->setText(r.Configuration);
  EditDesign->setText(r.Design);
  EditDestinataire->setText(r.Destinataire);
  afficherConfiguration();
  connect(ButtonConfigurer, &QPushButton::clicked, this, GuardedClick([this] { ConfigurerClick(); }));
  // Decided once, when the dialog opens. ExporterClick declares the same domain and action again
  // for the writing itself.
  ButtonExporter->setEnabled(DroitAccorde(DomaineBadges, ActionDroit::Modifier));
  connect(ButtonExporter, &QPushButton::clicked, this, GuardedClick([this] { ExporterClick(); }));
  // The path is read at the click, not when connecting, so both buttons follow the latest
  // successful export.
  connect(ButtonOuvrirFichier, &QPushButton::clicked, this, GuardedClick([this] { OuvrirFichier(fichier_); }));
  connect(ButtonOuvrirDossier, &QPushButton::clicked, this,
          GuardedClick([this] { OuvrirFichier(QFileInfo(fichier_).absolutePath()); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

TFormExportSTIDMobileID::~TFormExportSTIDMobileID() = default;

// Hiding changes only what is visible: ExporterClick still reads the hidden fields and the hidden
// selection. The minimum height is cleared before the resize because a leftover minimum would stop
// the window from shrinking from 500 to 150.
void TFormExportSTIDMobileID::afficherConfiguration() {
  PanelConfiguration->setVisible(configuration_);
  FrameSelection->setVisible(configuration_);
  setMinimumHeight(0);
  resize(720, configuration_ ? 500 : 150);
}

// The password is asked for hiding as well as for showing. An unset prompt counts as a refusal,
// where calling an empty std::function would throw.
void TFormExportSTIDMobileID::ConfigurerClick() {
  if (!DemanderMotPasse || !DemanderMotPasse()) return;
  configuration_ = !configuration_;
  afficherConfiguration();
}

void TFormExportSTIDMobileID::ExporterClick() {
  // Each exported individual's virtual card is written into the card table (badges, domain 10).
  const ActionEnCours action(DomaineBadges, ActionDroit::Modifier);
  // Built from the fields rather than from the stored settings, so an edit applies to this export
  // at once although it is saved only in done().
  ReglagesSTID r;
  r.Configuration = EditConfiguration->text().trimmed();
  r.Design = EditDesign->text().trimmed();
  r.Destinataire = EditDestinataire->text().trimmed();
  {
    SablierScope sablier;
    // When Exporter throws, the assignment does not happen: fichier_ and the buttons still stand
    // for the previous export, if there was one.
    fichier_ = regles_->Exporter(r, selection(*FrameSelection), Dossier);
  }
  if (!regles_->Refus.isEmpty())
    AfficheMessage(QStringLiteral("Individus non exportés (adresse mail à corriger) :\r") +
                   regles_->Refus.join(QStringLiteral("\r")));
  ButtonOuvrirFichier->setEnabled(true);
  ButtonOuvrirDossier->setEnabled(true);
  // Without an address nothing can be sent: the question is not asked.
  if (r.Destinataire.isEmpty()) return;
  if (!DemandeOuiNon(QStringLiteral("Envoyer le fichier par mail à Zyl ?"), true)) return;
  // File and cards are already complete here, so a failed mail undoes neither; its exception only
  // skips the success message.
  regles_->Envoyer(r, fichier_);
  AfficheMessageTempo(QStringLiteral("Le mail des badges a été envoyé à ") + r.Destinataire, 4000);
}

void TFormExportSTIDMobileID::done(int result) {
  try {
    // Values go in by position and all three are strings, so reordering the fields of ReglagesSTID
    // would swap them here without a compile error.
    ReglagesSTID r{EditConfiguration->text(), EditDesign->text(), EditDestinataire->text().trimmed()};
    r.Sauver();
  } catch (const std::exception&) {
    // The settings stay as they were; the dialog closes all the same.
  }
  TFormModale::done(result);
}
