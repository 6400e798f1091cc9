/*
 * Builds the dialogs that import individuals from a text file or from YPareo and export them to
 * text, and drives each run from the button click to the report. The import dialogs share a base
 * that makes the file, establishment, progress and button widgets, which each constructor must
 * create before placing them in its layouts. A click checks the right and the entries, reads the
 * file, imports it through the dialog's data module, shows and writes the log, then refreshes the
 * central lists. The export dialog takes its query from the selection tab or the free text tab and
 * saves that text when it closes.
 */
#include "exchange/import_simple_forms.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "foundation/common/constants.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/messages.h"
#include "foundation/common/text_files.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/result_table.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_combo_box.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/nomme.h"
#include "platform/ui/push_button.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// The install folder of the user, else the current one.
QString dossierParDefaut() {
  // Both the settings object and its path can be missing; either case falls back to the working
  // directory.
  if (TVarnokeCSv2Ini* ini = GlobalIni(); ini && !ini->InstallPath().isEmpty()) return ini->InstallPath();
  return QDir::currentPath();
}

QComboBox* ouiNon(QWidget* parent, const char* nom) {
  auto* c = nomme(new QComboBox(parent), nom);
  c->addItems({S("Oui"), S("Non")});
  // Starts on "Non", so a field of existing individuals is modified only on an explicit choice.
  // oui() tests index 0, so "Oui" has to stay the first item.
  c->setCurrentIndex(1);
  return c;
}
bool oui(const QComboBox* c) { return c->currentIndex() == 0; }
}  // namespace

// ================================================================ shared

TFormImportSimpleBase::TFormImportSimpleBase(QWidget* parent, SqlConnection* connexion)
    : TFormModale(parent), Dossier(dossierParDefaut()), dm_(std::make_unique<TDataModuleImport>(this, connexion)) {
  // The report viewer is a replaceable function; this default opens the result window, and rapport
  // skips the display if it is emptied.
  AfficherRapport = [](const ResultTable& t, const QString& titre, const QString& message, QStringList* log) {
    AfficherResultatImport(t, titre, message, log);
  };
}

TFormImportSimpleBase::~TFormImportSimpleBase() = default;

// Creates the widgets without laying them out; the derived constructor places them. They are
// children of the dialog, so Qt deletes them with it.
void TFormImportSimpleBase::construireFichier(const QString& filtre) {
  EditFichier = nomme(new QLineEdit(this), "EditFichier");
  ButtonParcourir = NamedPushButton(this, "ButtonParcourir", S("..."));
  ButtonParcourir->setFixedWidth(40);
  // filtre is captured by value because the slot runs long after this function has returned.
  connect(ButtonParcourir, &QPushButton::clicked, this, GuardedSlot([this, filtre] {
            const QString f = QFileDialog::getOpenFileName(this, S("Fichier"), EditFichier->text(), filtre);
            // A cancelled file dialog returns an empty string, and the path already entered is
            // then kept.
            if (!f.isEmpty()) EditFichier->setText(QDir::toNativeSeparators(f));
          }));
  ComboEtablissement = nomme(new TZylComboBox(this), "ComboEtablissement");
  ComboEtablissement->SetNoChoiceAllowed(true);
  LabelEtape = nomme(new QLabel(this), "LabelEtape");
  Jauge = nomme(new QProgressBar(this), "Jauge");
  Jauge->setValue(0);
}

// Valider gets no click handler here: each derived dialog connects it to its own ValiderClick,
// while Fermer behaves the same for both imports.
void TFormImportSimpleBase::construireBoutons() {
  Valider = NamedPushButton(this, "Valider", S("   Executer"));
  Fermer = NamedPushButton(this, "Fermer", S("Fermer"));
  Valider->setDefault(true);
  // The imports are the import function's.
  Valider->setEnabled(FonctionAccordee(FonctionImport));
  connect(Fermer, &QPushButton::clicked, this, [this] { FermerClick(); });
}

void TFormImportSimpleBase::FermerClick() { SetModalResult(ModalResult::mrCancel); }

// Clears before filling, so it can be called again after a run. The dataset must already be open,
// and the selection has to be made again afterwards.
void TFormImportSimpleBase::remplirEtablissements() {
  TZylClientDataSet& e = dm_->DatasetEtab;
  ComboEtablissement->Clear();
  for (e.First(); !e.Eof(); e.Next())
    ComboEtablissement->AjouterItem(e.FieldByName(S("ID")).AsString(), e.FieldByName(S("DESIGNATION")).AsString());
}

void TFormImportSimpleBase::avancer(const QString& etape, int position, int maximum) {
  LabelEtape->setText(etape);
  // The maximum is kept at 1 or more because a QProgressBar with a range of 0 to 0 shows a busy
  // animation instead of a position.
  Jauge->setMaximum(qMax(maximum, 1));
  // Capped because QProgressBar ignores a value beyond its maximum: position 5 of 0 shows as 1 of
  // 1, a full bar.
  Jauge->setValue(qMin(position, qMax(maximum, 1)));
  // Pending events are run at the start, at the end and every 100 steps, so the window repaints
  // without slowing each row. For 250 rows that is at 0, 100, 200 and 250.
  if (position == 0 || position == maximum || position % 100 == 0) RunPendingEvents();
}

void TFormImportSimpleBase::rapport(const ResultTable& table, QStringList& log, const QString& chemin) {
  // The viewer receives the log by pointer before it is written, so a change it makes to the lines
  // also reaches the file.
  if (AfficherRapport)
    AfficherRapport(table, S("Individus non importés"), S("Le résultat sera sauvé dans le fichier ") + chemin, &log);
  // The log is written even when no viewer is set, and with access for its owner only, since it
  // concerns named individuals.
  EcrireLignesFichier(chemin, log, EncodageFichier::Windows1252, AccesFichier::ProprietaireSeul);
}

// ================================================================ text import

QStringList TFImportIndividusTexte::TexteFormat() {
  // Displayed as it stands in MemoFormat. It tells the user the column order and the matching
  // rules, so a change to either in the import has to be carried over here.
  return {S("Format fichier : Badge;Nom;prenom;division;régime"),
          QString(),
          S("Règles :"),
          S("-Les individus existants sont modifiés "),
          S("-Homonyme (individus existants) = même nom et premier prénom en majuscules."),
          S("-Si un homonyme se trouve dans un autre établissement que celui sélectionné il "),
          S("est considéré comme étant un individu différent et est ajouté."),
          S("-Si un badge est déjà existant, l'individu modifié ou créé n'aura pas de badge."),
          QString(),
          S("Un journal récapitule à la fin toutes les modifications et les erreurs.")};
}

TFImportIndividusTexte::TFImportIndividusTexte(QWidget* parent, SqlConnection* connexion)
    : TFormImportSimpleBase(parent, connexion) {
  setObjectName(S("FImportIndividusTexte"));
  setWindowTitle(S("Importation individus"));
  MemoFormat = nomme(new QPlainTextEdit(this), "MemoFormat");
  MemoFormat->setReadOnly(true);
  MemoFormat->setPlainText(TexteFormat().join(QLatin1Char('\n')));
  // These two calls create EditFichier, ComboEtablissement, Valider and the other shared widgets;
  // the layouts below would otherwise receive pointers not yet set.
  construireFichier(S("Fichier texte (*.txt *.csv);;Tous les fichiers (*)"));
  construireBoutons();

  auto* fichier = new QHBoxLayout;
  fichier->addWidget(EditFichier, 1);
  fichier->addWidget(ButtonParcourir);
  auto* champs = new QFormLayout;
  champs->addRow(S("Fichier"), fichier);
  champs->addRow(S("Etablissement"), ComboEtablissement);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(Valider);
  boutons->addWidget(Fermer);
  // Passing the dialog to the constructor installs this as its main layout; the layouts added to
  // it are then owned through it.
  auto* l = new QVBoxLayout(this);
  l->addWidget(MemoFormat, 1);
  l->addLayout(champs);
  l->addWidget(LabelEtape);
  l->addWidget(Jauge);
  l->addLayout(boutons);
  resize(560, 420);

  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  // The establishments are read first because remplirEtablissements only walks the dataset.
  dm_->Lire({&dm_->DatasetEtab});
  remplirEtablissements();
  // A sole establishment is selected for the user. With several, none is chosen here and
  // ValiderClick insists on a choice.
  if (dm_->DatasetEtab.RecordCount() == 1) {
    dm_->DatasetEtab.First();
    ComboEtablissement->SelectID(dm_->DatasetEtab.FieldByName(S("ID")).AsString());
  }
}

// Runs the whole import for one click. A failed check leaves by exception before the file is read,
// and the dialog then stays open for correction.
void TFImportIndividusTexte::ValiderClick() {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  if (!DemandeOuiNon(S("Il est souhaitable de faire une sauvegarde de la base avant importation.\r"
                       "Souhaitez vous continuer?"),
                     true))
    return;
  // Trimmed so that blanks around a pasted path do not make the file look missing; isFile also
  // refuses a folder.
  const QString chemin = EditFichier->text().trimmed();
  if (chemin.isEmpty() || !QFileInfo(chemin).isFile())
    throw TSaisieException(EditFichier, S("Vous devez sélectionner un fichier"));
  if (ComboEtablissement->GetSelectedID().isEmpty())
    throw TSaisieException(ComboEtablissement, S("Choisissez l'établissement dans lequel affecter les individus"));
  const int etablissement = ComboEtablissement->GetSelectedIntID();
  // An id can be non-empty text and still read as 0, which IndexerIndividus takes as every
  // establishment, so 0 is refused as a choice.
  if (etablissement == 0) throw TSaisieException(ComboEtablissement, S("Vous devez choisir un établissement"));

  // A new object for each click, so no log line, candidate or badge is carried over from an
  // earlier run.
  TImportIndividusTexte import(*dm_);
  import.Progression = [this](const QString& e, int p, int m) { avancer(e, p, m); };
  {
    // The scope ends the hourglass before any message or report opens, and also when reading or
    // importing throws.
    SablierScope sablier;
    import.LireFichier(chemin);
    import.Importer(etablissement);
  }
  if (import.RienAFaire()) {
    AfficheMessage(S("Traitement terminé, aucun individu créé ou modifié"));
  } else {
    ResultTable t({S("Badge"), S("Nom"), S("Prenom"), S("Division"), S("Regime"), S("NIndiv"), S("Message")});
    // The values must follow the order of the titles above, as the table pairs them by position.
    for (const LigneIndividuTexte& r : import.LignesRapport())
      t.addRow({r.Badge, r.Nom, r.Prenom, r.Division, r.Regime, r.NIndiv, r.Message});
    // With an empty prefix the time stamp comes directly after "Log.Importation.".
    rapport(t, import.Log, TImportSimple::CheminLog(Dossier, QString()));
  }
  // Done whether or not anything changed, since regimes and divisions are committed apart from the
  // individuals.
  TImportSimple::RafraichirListesCentrales();
  SetModalResult(ModalResult::mrOk);
}

// ================================================================ text export

TFExportIndividusTexte::TFExportIndividusTexte(QWidget* parent, SqlConnection* connexion)
    : TFormModale(parent), export_(connexion) {
  setObjectName(S("FExportIndividusTexte"));
  setWindowTitle(S("Extraction individus"));
  LabelInfo = nomme(new QLabel(S("Exporte les informations sur les individus sélectionnés\n"
                                 "----------------------------------------------------------------\n"
                                 "-Badge;nom;prénom;division;régime"),
                               this),
                    "LabelInfo");
  EditFichier = nomme(new QLineEdit(this), "EditFichier");
  // Proposes Export.txt in the user's documents folder, shown with the platform's separators.
  EditFichier->setText(QDir::toNativeSeparators(
      QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + S("/Export.txt")));
  ButtonParcourir = NamedPushButton(this, "ButtonParcourir", S("..."));
  ButtonParcourir->setFixedWidth(40);
  connect(ButtonParcourir, &QPushButton::clicked, this, GuardedSlot([this] {
            const QString f = QFileDialog::getSaveFileName(this, S("Fichier"), EditFichier->text(),
                                                           S("Fichiet texte (*.txt)"));
            if (!f.isEmpty()) EditFichier->setText(QDir::toNativeSeparators(f));
          }));

  PageControl = nomme(new QTabWidget(this), "PageControl");
  auto* selection = nomme(new QWidget(PageControl), "TabSelection");
  FSelectDivision = nomme(new TFrameSelect(selection), "FSelectDivision");
  FSelectRegime = nomme(new TFrameSelect(selection), "FSelectRegime");
  CheckEleve = nomme(new QCheckBox(S("Elève"), selection), "CheckEleve");
  CheckCommensal = nomme(new QCheckBox(S("Commensal"), selection), "CheckCommensal");
  // Both statuses start ticked; Requete passes the two states on to build the selection query.
  CheckEleve->setChecked(true);
  CheckCommensal->setChecked(true);
  ComboEtablissement = nomme(new TZylComboBox(selection), "ComboEtablissement");
  auto* ls = new QVBoxLayout(selection);
  ls->addWidget(FSelectDivision);
  ls->addWidget(FSelectRegime);
  auto* statuts = new QHBoxLayout;
  statuts->addWidget(CheckEleve);
  statuts->addWidget(CheckCommensal);
  statuts->addStretch(1);
  ls->addLayout(statuts);
  auto* etab = new QFormLayout;
  etab->addRow(S("Etablissement"), ComboEtablissement);
  ls->addLayout(etab);
  ls->addStretch(1);
  PageControl->addTab(selection, S("Sélection"));

  // This tab must stay second: Requete recognises the free query by index 1.
  auto* requete = nomme(new QWidget(PageControl), "TabRequete");
  MemoRequete = nomme(new QPlainTextEdit(requete), "MemoRequete");
  auto* lr = new QVBoxLayout(requete);
  lr->addWidget(new QLabel(S("La requête est chargée depuis le fichier \"Export_Individus.sql\" s'il existe."), requete));
  lr->addWidget(MemoRequete, 1);
  PageControl->addTab(requete, S("Requete"));

  Valider = NamedPushButton(this, "Valider", S("Executer"));
  Fermer = NamedPushButton(this, "Fermer", S("Fermer"));
  Valider->setDefault(true);
  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(Fermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });

  auto* fichier = new QHBoxLayout;
  fichier->addWidget(new QLabel(S("Fichier"), this));
  fichier->addWidget(EditFichier, 1);
  fichier->addWidget(ButtonParcourir);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(Valider);
  boutons->addWidget(Fermer);
  auto* l = new QVBoxLayout(this);
  l->addWidget(LabelInfo);
  l->addLayout(fichier);
  l->addWidget(PageControl, 1);
  l->addLayout(boutons);
  resize(560, 440);

  // The lists have to be open before the two frames and the establishment box below load their
  // choices from them.
  export_.OuvrirListes();
  // The second argument is the SQL column the frame's condition bears on, so it must match a name
  // usable in the selection query.
  FSelectDivision->Initialiser(export_.Divisions, S("DIVISION"), S("Division"));
  // The regime and the establishment of the individual (aliased "i" in the query).
  FSelectRegime->Initialiser(export_.Regimes, S("i.REGIME"), S("Régime"));
  ComboEtablissement->SetNoChoiceAllowed(true);
  ComboEtablissement->LoadDatasetField(export_.Etablissements, S("i.ETABLISSEMENT"), S("Etablissement"), false);
  // Selects the establishment of the last successful export; ValiderClick stores -1 for none,
  // which this test leaves out.
  if (TVarnokeCSv2Ini* ini = GlobalIni(); ini && ini->EtabExporterCorbelin > 0)
    ComboEtablissement->SelectID(QString::number(ini->EtabExporterCorbelin));
  // Comes after MemoRequete is created, because it loads the saved query into it.
  SetDossier(dossierParDefaut());
}

TFExportIndividusTexte::~TFExportIndividusTexte() = default;

void TFExportIndividusTexte::SetDossier(const QString& dossier) {
  dossier_ = dossier;
  // Replaces whatever the memo holds with the query of the new folder, so text typed before a
  // change of folder is not kept.
  MemoRequete->setPlainText(TExportIndividusTexte::LireRequeteLibre(dossier_));
}

QString TFExportIndividusTexte::Requete() const {
  // The free query is taken as typed, and everything set on the selection tab is ignored.
  if (PageControl->currentIndex() == 1) return MemoRequete->toPlainText();
  QStringList conditions;
  // The list type is spelled out because the box and the frames are different classes, used here
  // only through ISQLCondition.
  for (const ISQLCondition* c : std::initializer_list<const ISQLCondition*>{ComboEtablissement, FSelectDivision, FSelectRegime}) {
    const QString t = c->GetSQLCondition(false);
    // A control with nothing selected gives blank text, which is left out so that no empty
    // condition enters the query.
    if (!t.trimmed().isEmpty()) conditions << t;
  }
  return TExportIndividusTexte::RequeteSelection(conditions, CheckEleve->isChecked(), CheckCommensal->isChecked());
}

void TFExportIndividusTexte::ValiderClick() {
  const QString fichier = EditFichier->text().trimmed();
  if (fichier.isEmpty()) throw TSaisieException(EditFichier, S("Vous devez renseigner un nom de fichier"));
  int n = 0;
  {
    SablierScope sablier;
    // If the export throws, the lines after this block are not reached: no success message, no
    // remembered establishment, and the dialog stays open.
    n = export_.Exporter(Requete(), fichier);
  }
  AfficheMessage(S("Traitement terminé - ") + QString::number(n) + S(" individus exportés"));
  if (TVarnokeCSv2Ini* ini = GlobalIni()) {
    const int id = ComboEtablissement->GetSelectedIntID();
    // No selection is stored as -1, in memory and in the settings: a selected 4 is written as "4",
    // an empty box as "-1".
    ini->EtabExporterCorbelin = id > 0 ? id : -1;
    ini->WriteString(S("Options"), S("EtabExporterCorbelin"), QString::number(ini->EtabExporterCorbelin));
  }
  SetModalResult(ModalResult::mrOk);
}

// QDialog brings both accept and reject here, so the free query is saved even when the user closes
// without exporting.
void TFExportIndividusTexte::done(int result) {
  try {
    TExportIndividusTexte::EcrireRequeteLibre(dossier_, MemoRequete->toPlainText());
  } catch (const Error& e) {
    // A failed save is shown but does not stop the closing; otherwise an unwritable folder would
    // keep the dialog open.
    AfficheMessageErreur(e.message());
  }
  TFormModale::done(result);
}

// ================================================================ YPareo

TFormImportYPareo::TFormImportYPareo(QWidget* parent, SqlConnection* connexion)
    : TFormImportSimpleBase(parent, connexion) {
  setObjectName(S("FormImportYPareo"));
  setWindowTitle(S("Importation Yparéo"));
  construireFichier(S("Fichier txt ou csv (*.txt *.csv)"));
  construireBoutons();
  // Reverses the shared setting: a choice is always offered here, since the provisional
  // establishment is selected at the start.
  ComboEtablissement->SetNoChoiceAllowed(false);
  EditCode = nomme(new QLineEdit(this), "EditCode");
  // The establishment code is limited to one character.
  EditCode->setMaxLength(1);
  EditCode->setFixedWidth(40);
  EditBadge = nomme(new QSpinBox(this), "EditBadge");
  EditBadge->setRange(0, 999999999);
  CheckExternes = nomme(new QCheckBox(S("Affecter aux externes"), this), "CheckExternes");
  auto* groupe = nomme(new QGroupBox(S("Modification des rubriques"), this), "GroupeRubriques");
  ComboRegime = ouiNon(groupe, "ComboRegime");
  ComboDivision = ouiNon(groupe, "ComboDivision");
  ComboResponsable = ouiNon(groupe, "ComboResponsable");
  auto* lg = new QFormLayout(groupe);
  lg->addRow(S("Régime"), ComboRegime);
  lg->addRow(S("Division"), ComboDivision);
  lg->addRow(S("Responsable"), ComboResponsable);

  auto* fichier = new QHBoxLayout;
  fichier->addWidget(EditFichier, 1);
  fichier->addWidget(ButtonParcourir);
  auto* etab = new QHBoxLayout;
  etab->addWidget(ComboEtablissement, 1);
  etab->addWidget(new QLabel(S("Code"), this));
  etab->addWidget(EditCode);
  auto* champs = new QFormLayout;
  champs->addRow(S("Fichier"), fichier);
  champs->addRow(S("Etablissement "), etab);
  champs->addRow(S("Premier badge"), EditBadge);
  champs->addRow(QString(), CheckExternes);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(Valider);
  boutons->addWidget(Fermer);
  auto* l = new QVBoxLayout(this);
  l->addLayout(champs);
  l->addWidget(groupe);
  l->addStretch(1);
  l->addWidget(LabelEtape);
  l->addWidget(Jauge);
  l->addLayout(boutons);
  resize(520, 400);

  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  // A short-lived object is enough here: the provisional row it appends lives in the dialog's data
  // module and outlasts it.
  TImportYPareo lecture(*dm_);
  EditBadge->setValue(lecture.PremierBadgePropose());
  // Must precede the filling of the box, as it opens the establishments if needed and adds the row
  // to be listed.
  provisoire_ = lecture.AjouterEtablissementProvisoire();
  remplirEtablissements();
  ComboEtablissement->SelectID(QString::number(provisoire_));
  // Called by hand because the signal is connected only afterwards, which spares a reaction to
  // each step of the filling.
  etablissementChange();
  connect(ComboEtablissement, qOverload<int>(&QComboBox::currentIndexChanged), this,
          GuardedSlot([this](int) { etablissementChange(); }));
}

// Copies the chosen establishment's code into the field. The provisional row has an empty code, so
// the user must type one; if no row matches, the field keeps its text.
void TFormImportYPareo::etablissementChange() {
  if (dm_->DatasetEtab.Locate(S("ID"), ComboEtablissement->GetSelectedIntID()))
    EditCode->setText(dm_->DatasetEtab.FieldByName(S("CODE")).AsString());
}

void TFormImportYPareo::ValiderClick() {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  TImportYPareo import(*dm_);
  import.Debut();
  import.Progression = [this](const QString& e, int p, int m) { avancer(e, p, m); };
  const QString code = EditCode->text().trimmed();
  // Required for an existing establishment as well as for the provisional one.
  if (code.isEmpty()) throw TSaisieException(EditCode, S("Vous devez saisir un code pour l'établissement !"));
  const QString chemin = EditFichier->text().trimmed();
  if (chemin.isEmpty() || !QFileInfo(chemin).isFile())
    throw TSaisieException(EditFichier, S("Vous devez sélectionner un fichier"));
  OptionsYPareo o;
  // Read before the run and kept in o, because the id may be the provisional one, which the end of
  // this function compares with provisoire_.
  o.etablissement = ComboEtablissement->GetSelectedIntID();
  o.code = code;
  o.premierBadge = EditBadge->value();
  o.affecterExternes = CheckExternes->isChecked();
  o.modifierRegime = oui(ComboRegime);
  o.modifierDivision = oui(ComboDivision);
  o.modifierResponsable = oui(ComboResponsable);
  {
    SablierScope sablier;
    import.LireFichier(chemin);
    import.Importer(o);
  }
  AfficheMessage(S("Importation terminée"));
  const QList<LigneYPareo> lignes = import.LignesRapport();
  // A log with only its opening and closing lines, and no rejected row, produces neither a report
  // nor a file.
  if (!lignes.isEmpty() || import.LogRempli()) {
    ResultTable t({S("Nom"), S("Prenom"), S("Matricule"), S("responsable"), S("Regime"), S("Division"), S("NIndiv"),
                   S("Message")});
    for (const LigneYPareo& r : lignes)
      t.addRow({r.Nom, r.Prenom, r.Matricule, r.responsable, r.Regime, r.Division, r.NIndiv, r.Message});
    rapport(t, import.Log, TImportSimple::CheminLog(Dossier, S("Faste.")));
  }
  TImportSimple::RafraichirListesCentrales();
  // The saved establishment shows under its new name; the next run's first
  // badge follows the badges given.
  EditBadge->setValue(import.PremierBadgePropose());
  // Once used, the provisional id gives way to the real one: if -1 was saved as 12, provisoire_
  // becomes 12 and a second click works on establishment 12.
  if (o.etablissement == provisoire_) provisoire_ = import.Etablissement();
  remplirEtablissements();
  // Refilling loses the selection, so the establishment just used is selected again. This dialog
  // stays open, ready for another file.
  ComboEtablissement->SelectID(QString::number(import.Etablissement()));
}

void EnregistrerFenetresImportsSimples() {
  // The text is the name each dialog is registered under, so it has to match the name used to ask
  // for it.
  EnregistrerDialogue<TFImportIndividusTexte>("TFImportIndividusTexte");
  EnregistrerDialogue<TFExportIndividusTexte>("TFExportIndividusTexte");
  EnregistrerDialogue<TFormImportYPareo>("TFormImportYPareo");
}
