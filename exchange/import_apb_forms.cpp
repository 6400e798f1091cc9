/*
 * Builds the three pupil import windows and runs one import for each click on Valider. A
 * constructor calls construire for the shared controls, creates its own, then calls disposer, in
 * that order because disposer places controls through pointers set by the earlier steps.
 * ValiderClick checks the right, has options check the fields and gather them, reads the file,
 * imports it and hands the rows left over to terminer. The import object lives for one run, while
 * dm_ and provisoire_ stay with the window for the next. An exception on the way skips terminer,
 * so the fields keep what was typed.
 */
#include "exchange/import_apb_forms.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "foundation/common/constants.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/result_table.h"
#include "foundation/ui/zyl_combo_box.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/nomme.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace {
// Index 0 is Oui and index 1 is Non. options() tests currentIndex() == 0, so swapping the entries
// would reverse the meaning of both settings. Non is preselected: the user has to ask for a
// change.
QComboBox* ouiNon(QWidget* parent, const char* nom) {
  auto* c = nomme(new QComboBox(parent), nom);
  c->addItems({S("Oui"), S("Non")});
  c->setCurrentIndex(1);
  return c;
}

// The lines are joined by newlines, so splitting toPlainText() on newlines gives the list back.
QPlainTextEdit* memo(QWidget* parent, const char* nom, const QStringList& lignes) {
  auto* m = nomme(new QPlainTextEdit(parent), nom);
  m->setReadOnly(true);
  m->setPlainText(lignes.join(QLatin1Char('\n')));
  return m;
}

// The text of the chosen entry is passed to LireFichier as it stands, so an entry must be spelled
// as the import expects it, not merely as the user would like to read it.
QComboBox* regimes(QWidget* parent, const QStringList& choix) {
  auto* c = nomme(new QComboBox(parent), "ComboRegime");
  c->addItems(choix);
  c->setCurrentIndex(0);
  return c;
}
}  // namespace

// ================================================================ shared

TFormImportElevesBase::TFormImportElevesBase(QWidget* parent, SqlConnection* connexion)
    : TFormImportSimpleBase(parent, connexion) {}

// Needs dm_ ready, and is meant to run once per window: besides creating controls, it adds the
// provisional establishment to the data module.
void TFormImportElevesBase::construire(const QString& filtre) {
  construireFichier(filtre);
  construireBoutons();
  // These three controls come from the base class; from here on, a lookup by object name must use
  // the names given below.
  EditFichier->setObjectName(S("EditAPBFilename"));
  LabelEtape->setObjectName(S("labelprogress"));
  Jauge->setObjectName(S("Gauge"));
  // A run needs an establishment to attach the pupils to, so the list offers no empty choice.
  ComboEtablissement->SetNoChoiceAllowed(false);
  EditCodeEtab = nomme(new QLineEdit(this), "EditCodeEtab");
  // The limit holds for typed text and for the CODE that etablissementChange puts in the field.
  EditCodeEtab->setMaxLength(1);
  EditCodeEtab->setFixedWidth(40);
  EditFirstBadge = nomme(new QSpinBox(this), "EditFirstBadge");
  // A spin box stops at 99 by default and would silently cut a proposed badge such as 629503 down
  // to 99.
  EditFirstBadge->setRange(0, 999999999);
  CheckBoxBadgeExterne = nomme(new QCheckBox(S("Affecter aux externes"), this), "CheckBoxBadgeExterne");
  GroupeRubriques = nomme(new QGroupBox(S("Modification des rubriques"), this), "GroupeRubriques");
  RegimeRG = ouiNon(GroupeRubriques, "RegimeRG");
  DivisionRG = ouiNon(GroupeRubriques, "DivisionRG");
  auto* lg = new QFormLayout(GroupeRubriques);
  lg->addRow(S("Régime"), RegimeRG);
  lg->addRow(S("Division"), DivisionRG);

  // ValiderClick reports a bad field, a bad file or a refused save by throwing; the guard turns
  // that into a message on screen.
  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  // The first badge, the provisional establishment shown with its code.
  TImportSimple lecture(*dm_);
  EditFirstBadge->setValue(lecture.PremierBadgePropose());
  provisoire_ = lecture.AjouterEtablissementProvisoire();
  remplirEtablissements();
  ComboEtablissement->SelectID(QString::number(provisoire_));
  // The signal is connected only after this call, so the selection made just above does not fill
  // the code field by itself.
  etablissementChange();
  connect(ComboEtablissement, qOverload<int>(&QComboBox::currentIndexChanged), this,
          GuardedSlot([this](int) { etablissementChange(); }));
}

void TFormImportElevesBase::disposer(const QList<QWidget*>& haut, QComboBox* regimes, int largeur, int hauteur) {
  auto* fichier = new QHBoxLayout;
  fichier->addWidget(EditFichier, 1);
  fichier->addWidget(ButtonParcourir);
  auto* etab = new QHBoxLayout;
  etab->addWidget(ComboEtablissement, 1);
  etab->addWidget(new QLabel(S("Code établissement"), this));
  etab->addWidget(EditCodeEtab);
  auto* champs = new QFormLayout;
  champs->addRow(S("Fichier à importer"), fichier);
  champs->addRow(S("Etablissement "), etab);
  if (regimes) champs->addRow(S("Régimes sélectionnés "), regimes);
  champs->addRow(S("Affecter les badges à partir de "), EditFirstBadge);
  champs->addRow(QString(), CheckBoxBadgeExterne);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(Valider);
  boutons->addWidget(Fermer);
  auto* l = new QVBoxLayout(this);
  // A bare text memo takes the spare height; other widgets, such as a check box or a group box,
  // get a stretch of 0.
  for (QWidget* w : haut) l->addWidget(w, qobject_cast<QPlainTextEdit*>(w) ? 1 : 0);
  l->addLayout(champs);
  l->addWidget(GroupeRubriques);
  // With nothing above the fields, as for Faste, this stretch absorbs the spare height in place of
  // a memo.
  if (haut.isEmpty()) l->addStretch(1);
  l->addWidget(LabelEtape);
  l->addWidget(Jauge);
  l->addLayout(boutons);
  resize(largeur, hauteur);
}

// Replaces a code typed by hand as soon as another establishment is selected. When the id is not
// found, the field keeps its text.
void TFormImportElevesBase::etablissementChange() {
  if (dm_->DatasetEtab.Locate(S("ID"), ComboEtablissement->GetSelectedIntID()))
    EditCodeEtab->setText(dm_->DatasetEtab.FieldByName(S("CODE")).AsString());
}

// The code is checked before the file, so when both are missing the user is told about the code
// first. The progress callback captures this window, which is fine because each ValiderClick keeps
// its import as a local object.
OptionsImportEleves TFormImportElevesBase::options(TImportSimple& import) {
  import.Debut();
  import.Progression = [this](const QString& e, int p, int m) { avancer(e, p, m); };
  const QString code = EditCodeEtab->text().trimmed();
  if (code.isEmpty()) throw TSaisieException(EditCodeEtab, S("Vous devez saisir un code pour l'établissement !"));
  // ValiderClick trims the field again before reading, so the path checked here and the path
  // opened are the same.
  const QString chemin = EditFichier->text().trimmed();
  // isFile() is false for a folder as well as for a path that does not exist.
  if (chemin.isEmpty() || !QFileInfo(chemin).isFile())
    throw TSaisieException(EditFichier, S("Vous devez sélectionner un fichier"));
  OptionsImportEleves o;
  o.etablissement = ComboEtablissement->GetSelectedIntID();
  o.code = code;
  o.premierBadge = EditFirstBadge->value();
  o.affecterExternes = CheckBoxBadgeExterne->isChecked();
  o.modifierRegime = RegimeRG->currentIndex() == 0;
  o.modifierDivision = DivisionRG->currentIndex() == 0;
  return o;
}

// The order matters: provisoire_ is compared with the selection before the list is refilled, and
// the selection is restored last. When an existing establishment was chosen, provisoire_ is left
// alone and the provisional entry remains available for a later run.
void TFormImportElevesBase::terminer(TImportSimple& import, const ResultTable& t, const QString& prefixe) {
  LabelEtape->clear();
  AfficheMessage(S("Importation terminée"));
  if (t.rowCount() > 0 || import.LogRempli()) rapport(t, import.Log, TImportSimple::CheminLog(Dossier, prefixe));
  TImportSimple::RafraichirListesCentrales();
  // The saved establishment shows under its new name; the next run's first
  // badge follows the badges given.
  if (ComboEtablissement->GetSelectedIntID() == provisoire_) provisoire_ = import.Etablissement();
  EditFirstBadge->setValue(TImportSimple(*dm_).PremierBadgePropose());
  remplirEtablissements();
  ComboEtablissement->SelectID(QString::number(import.Etablissement()));
}

// ================================================================ APB

TFImportAPB::TFImportAPB(QWidget* parent, SqlConnection* connexion) : TFormImportElevesBase(parent, connexion) {
  setObjectName(S("FImportAPB"));
  setWindowTitle(S("Importation Aplon"));
  construire(S("Fichier txt (*.txt)"));
  Memo1 = memo(this, "Memo1", TImportAPB::TexteFormat());
  // The APB database is reached through a BDE alias that cannot exist here:
  // the text file carries the same data.
  CheckBoxAccess = nomme(new QCheckBox(S("Base de données Access (alias ODBC : APB)"), this), "CheckBoxAccess");
  CheckBoxAccess->setEnabled(false);
  CheckBoxAccess->setToolTip(S("Lecture de la base APB non disponible sur ce poste"));
  ComboRegime = regimes(this, {S("TOUS"), S("EXTERNE"), S("DP"), S("INTERNE")});
  disposer({Memo1, CheckBoxAccess}, ComboRegime, 560, 560);
}

QString TFImportAPB::Fichier() const { return EditFichier->text(); }
// On Windows, C:/eleves.txt becomes C:\eleves.txt, so Fichier() can return a spelling other than
// the one set; on Linux the path is unchanged.
void TFImportAPB::SetFichier(const QString& fichier) { EditFichier->setText(QDir::toNativeSeparators(fichier)); }

// LireFichier must come before Importer, which works on the Lignes it filled. The Libellule and
// Faste windows follow the same sequence.
void TFImportAPB::ValiderClick() {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  TImportAPB import(*dm_);
  OptionsImportEleves o = options(import);
  o.regimes = ComboRegime->currentText();
  {
    // The inner block ends the hourglass before terminer opens its message, and also when reading
    // or importing throws.
    SablierScope sablier;
    import.LireFichier(EditFichier->text().trimmed(), o.regimes);
    import.Importer(o);
  }
  // Cells are matched to titles by position, so a column added here needs its value at the same
  // place in addRow.
  ResultTable t({S("Message"), S("NIndiv"), S("Matricule"), S("Nom"), S("Prenom"), S("Division"), S("Regime"),
                 S("PhotoFileName")});
  for (const LigneAPB& r : import.LignesRapport())
    t.addRow({r.Message, r.NIndiv, r.Matricule, r.Nom, r.Prenom, r.Division, r.Regime, r.PhotoFileName});
  // The prefix carries its own final dot and ends up in the log's name, as in
  // Log.Importation.APB.*.txt.
  terminer(import, t, S("APB."));
}

// ================================================================ Libellule

TFImportLibellule::TFImportLibellule(QWidget* parent, SqlConnection* connexion)
    : TFormImportElevesBase(parent, connexion) {
  setObjectName(S("FImportLibellule"));
  setWindowTitle(S("Importation Libellule"));
  construire(S("Fichier Excell csv (*.csv)"));
  auto* format = nomme(new QGroupBox(S("Format du fichier importer"), this), "GroupeFormat");
  MemoFormat = memo(format, "MemoFormat", TImportLibellule::TexteFormat());
  // Long lines of the format help scroll sideways, so each line of the help stays on one line on
  // screen.
  MemoFormat->setLineWrapMode(QPlainTextEdit::NoWrap);
  (new QVBoxLayout(format))->addWidget(MemoFormat);
  ComboRegime = regimes(this, TImportLibellule::ChoixRegimes());
  disposer({format}, ComboRegime, 600, 500);
}

void TFImportLibellule::ValiderClick() {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  TImportLibellule import(*dm_);
  OptionsImportEleves o = options(import);
  o.regimes = ComboRegime->currentText();
  {
    SablierScope sablier;
    import.LireFichier(EditFichier->text().trimmed(), o.regimes);
    import.Importer(o);
  }
  // There is no Matricule column because a Libellule row has no such field.
  ResultTable t({S("Message"), S("NIndiv"), S("Nom"), S("Prenom"), S("Division"), S("Responsable"), S("Regime")});
  for (const LigneLibellule& r : import.LignesRapport())
    t.addRow({r.Message, r.NIndiv, r.Nom, r.Prenom, r.Division, r.Responsable, r.Regime});
  terminer(import, t, S("Libellule."));
}

// ================================================================ Faste

TFImportFaste::TFImportFaste(QWidget* parent, SqlConnection* connexion) : TFormImportElevesBase(parent, connexion) {
  setObjectName(S("FImportFaste"));
  setWindowTitle(S("Importation Faste"));
  construire(S("Fichier txt ou csv (*.txt *.csv)"));
  // No reminder above the fields and no regime filter: Faste reads every regime.
  disposer({}, nullptr, 540, 300);
}

// o.regimes keeps its default TOUS here, and LireFichier takes the path alone.
void TFImportFaste::ValiderClick() {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  TImportFaste import(*dm_);
  OptionsImportEleves o = options(import);
  {
    SablierScope sablier;
    import.LireFichier(EditFichier->text().trimmed());
    import.Importer(o);
  }
  ResultTable t({S("Message"), S("NIndiv"), S("Matricule"), S("Nom"), S("Prenom"), S("Division"), S("Regime"),
                 S("responsable"), S("Dom")});
  // The guardian's phone, address and account are read from the file but are not shown in this
  // report.
  for (const LigneFaste& r : import.LignesRapport())
    t.addRow({r.Message, r.NIndiv, r.Matricule, r.Nom, r.Prenom, r.Division, r.Regime, r.responsable, r.Dom});
  terminer(import, t, S("Faste."));
}

// The strings are the keys by which TrouverClasseFenetre finds a window, so they must stay equal
// to the names its callers use.
void EnregistrerFenetresImportsEleves() {
  EnregistrerDialogue<TFImportAPB>("TFImportAPB");
  EnregistrerDialogue<TFImportLibellule>("TFImportLibellule");
  EnregistrerDialogue<TFImportFaste>("TFImportFaste");
}
