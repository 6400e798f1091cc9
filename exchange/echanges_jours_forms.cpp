/*
 * Six modal windows that collect the user's choices, hand them to an import or export class and
 * show what came of it. The constructors build the widgets in code and connect the buttons; a
 * click handler then reads the widgets, fills a worker object or calls a data module, runs it and
 * reports. Bad input is thrown as TSaisieException with the field at fault, so the handlers that
 * can throw are connected through GuardedClick. Where a hook such as AfficherLog or
 * AfficherResultat is set, it takes the place of the result window. The last function registers
 * the windows by class name.
 */
#include "exchange/echanges_jours_forms.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "exchange/fichiers_passages.h"
#include "foundation/common/constants.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/show_message_form_dataset.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/user_interaction.h"
#include "platform/ui/nomme.h"
#include "platform/ui/push_button.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// A file field with its "..." button; `sauver` chooses a file to write.
QHBoxLayout* ligneFichier(QWidget* parent, QLineEdit*& edit, QPushButton*& bouton, const QString& filtre, bool sauver,
                          const QString& libelle = QString()) {
  // Both widgets are handed back through the reference parameters, and the returned layout has no
  // parent yet: the caller has to add it to its own layout. The object names are the same on every
  // call, so a window that needs to tell its fields apart renames the edit afterwards.
  edit = nomme(new QLineEdit(parent), "EditFichier");
  bouton = NamedPushButton(parent, "ButtonParcourir", S("..."));
  bouton->setFixedWidth(40);
  // The slot runs long after this call has returned, so it keeps the widget's pointer by value and
  // not the caller's reference.
  QLineEdit* e = edit;
  // `parent` is the receiver of this connection. It ends the connection when the window or page
  // goes, and it is also what lets a window remove this slot with disconnect(ButtonParcourir,
  // nullptr, this, nullptr) and put its own chooser in its place.
  QObject::connect(bouton, &QPushButton::clicked, parent, GuardedSlot([parent, e, filtre, sauver] {
                     const QString f = sauver ? QFileDialog::getSaveFileName(parent, S("Fichier"), e->text(), filtre)
                                              : QFileDialog::getOpenFileName(parent, S("Fichier"), e->text(), filtre);
                     // A cancelled dialog returns an empty string, and the field then keeps its
                     // text. Qt answers with forward slashes, so on Windows "C:/export/a.txt" is
                     // shown as "C:\export\a.txt".
                     if (!f.isEmpty()) e->setText(QDir::toNativeSeparators(f));
                   }));
  auto* l = new QHBoxLayout;
  if (!libelle.isEmpty()) l->addWidget(new QLabel(libelle, parent));
  l->addWidget(edit, 1);
  l->addWidget(bouton);
  return l;
}

// The stretch comes first and takes the spare width, which pushes the buttons to the right edge in
// the order of the list.
QHBoxLayout* boutonsBas(std::initializer_list<QPushButton*> boutons) {
  auto* l = new QHBoxLayout;
  l->addStretch(1);
  for (QPushButton* b : boutons) l->addWidget(b);
  return l;
}

// Without a global ini the current directory stands in, so callers get a folder to start from in
// both cases.
QString dossierProgramme() {
  TVarnokeCSv2Ini* ini = GlobalIni();
  return ini ? ini->GetInstallFolder() : QDir::currentPath();
}

// The result has one entry per frame, in the order given. Entries are not filtered: a frame that
// answers with an empty text still takes its place in the list.
QStringList conditions(std::initializer_list<const ISQLCondition*> l) {
  QStringList r;
  for (const ISQLCondition* c : l) r << c->GetSQLCondition(false);
  return r;
}

void selectionnerId(QComboBox* c, int id) {
  // findData gives -1 for an id that is not in the list, and row 0 is then selected. After
  // remplirPrestations that row is the blank one: a saved id 12 whose prestation no longer exists
  // shows as blank and reads back as 0.
  const int k = c->findData(id);
  c->setCurrentIndex(k < 0 ? 0 : k);
}

void remplirPrestations(QComboBox* c) {
  // The blank row has to be added first and carry 0: selectionnerId falls back on row 0, and the
  // handlers read 0 from it when no prestation is chosen.
  c->addItem(QString(), 0);
  for (const auto& [id, nom] : ListeReference(QStringLiteral("PRESTATION_RESTAURANT"))) c->addItem(nom, id);
}

void initialiserFrames(QWidget* parent, TFrameSelect*& etab, TFrameSelect*& div, TFrameSelect*& reg,
                       TZylClientDataSet& etabs, TZylClientDataSet& divs, TZylClientDataSet& regs) {
  // Creates the three filters for a window and gives them back through the references. The
  // datasets belong to the caller and must not be locals of its constructor: they hold the lists
  // the frames are initialised from.
  etab = nomme(new TFrameSelect(parent), "FSelectEtablissement");
  div = nomme(new TFrameSelect(parent), "FSelectDivision");
  reg = nomme(new TFrameSelect(parent), "FSelectRegime");
  // The reference lists are opened before the Initialiser calls below, so that each frame starts
  // from an open dataset.
  OuvrirListeReference(etabs, QStringLiteral("ETABLISSEMENT"));
  OuvrirListeReference(divs, QStringLiteral("DIVISION"));
  OuvrirListeReference(regs, QStringLiteral("REGIME"));
  // INDIVIDU is named, never aliased, in the exports' statements.
  etab->Initialiser(etabs, S("INDIVIDU.ETABLISSEMENT"), S("Etablissement"));
  div->Initialiser(divs, S("INDIVIDU.DIVISION"), S("Division"));
  reg->Initialiser(regs, S("INDIVIDU.REGIME"), S("Régime"));
}
}  // namespace

// ---------------------------------------------------------------- SIECLE attendance days

QStringList TImportSIECLEJoursForm::TexteFormat() {
  // Help text only, shown in MemoFormat; the reading itself is done by TImportSIECLEJours, so a
  // change of columns there has to be repeated here. Columns count from 1 and the days run from
  // Monday: Wednesday is column 14 for lunch (12 + 2) and column 21 for dinner (19 + 2).
  return {S("Format du fichier SIECLE"),
          S("-------------------------------------------"),
          S("Le fichier est de type excell ou csv (séparateur de col = ; ou ,)"),
          QString(),
          S("Colonnes prises en compte (1iere colonne = 1)"),
          S("col 3 : Id National"),
          S("col 4 : Nom Eleve"),
          S("col 5 : Prenom Eleve"),
          S("col 12 à 18 : Présences Dejeuner Lundi à Dimanche"),
          S("col 19 à 25 : Présences Diner Lundi à Dimanche"),
          QString(),
          S("Dans les colonnes de présence : O = Oui, N = Non")};
}

TImportSIECLEJoursForm::TImportSIECLEJoursForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("ImportSIECLEJoursForm"));
  setWindowTitle(S("Importation SIECLE : Jours de présences"));
  // The handlers change page by number, so the order of the addWidget calls matters: 0 is the
  // file, 1 the regimes, 2 the run. The steps go forward only; no button returns to an earlier
  // page.
  Pages = nomme(new QStackedWidget(this), "Pages");

  auto* p1 = nomme(new QWidget(Pages), "PageFichier");
  auto* l1 = new QVBoxLayout(p1);
  auto* titre1 = new QLabel(S("Sélectionner le fichier à importer"), p1);
  QFont gras = titre1->font();
  gras.setBold(true);
  titre1->setFont(gras);
  l1->addWidget(titre1);
  l1->addLayout(ligneFichier(p1, EditFichier, ButtonParcourir,
                             S("Fichier type excell ou csv (*.xls *.xlsx *.csv);;Autres fichiers texte (séparé par ;) (*)"),
                             false));
  ButtonFormatFileInfo = NamedPushButton(p1, "ButtonFormatFileInfo", S("?"));
  ButtonFormatFileInfo->setFixedWidth(30);
  auto* format = new QHBoxLayout;
  format->addWidget(new QLabel(S("Format du fichier"), p1));
  format->addWidget(ButtonFormatFileInfo);
  format->addStretch(1);
  l1->addLayout(format);
  PanelInfos = nomme(new QWidget(p1), "PanelInfos");
  MemoFormat = nomme(new QPlainTextEdit(PanelInfos), "MemoFormat");
  MemoFormat->setReadOnly(true);
  MemoFormat->setMinimumHeight(210);
  MemoFormat->setPlainText(TexteFormat().join(QLatin1Char('\n')));
  ButtonCloseInfos = NamedPushButton(PanelInfos, "ButtonCloseInfos", S("Fermer"));
  auto* li = new QVBoxLayout(PanelInfos);
  li->setContentsMargins(0, 0, 0, 0);
  li->addWidget(MemoFormat, 1);
  li->addLayout(boutonsBas({ButtonCloseInfos}));
  // The help panel starts hidden and is toggled by the "?" and "Fermer" buttons, inside the page
  // and without a second window.
  PanelInfos->hide();
  l1->addWidget(PanelInfos, 1);
  l1->addStretch(1);
  ButtonNext1 = NamedPushButton(p1, "ButtonNext1", S("Suivant"));
  l1->addLayout(boutonsBas({ButtonNext1}));
  Pages->addWidget(p1);

  auto* p2 = nomme(new QWidget(Pages), "PageRegimes");
  auto* l2 = new QVBoxLayout(p2);
  auto* titre2 = new QLabel(S("Sélectionner les régimes à importer"), p2);
  titre2->setFont(gras);
  l2->addWidget(titre2);
  ListeRegimes = nomme(new QListWidget(p2), "ListeRegimes");
  // Adds one checkable row. Giving ListeRegimes to the item's constructor both inserts the item
  // and makes the list its owner, so nothing has to delete it. The id travels in Qt::UserRole,
  // where ButtonExecClick reads it back.
  auto ajouter = [this](int id, const QString& nom) {
    auto* item = new QListWidgetItem(nom, ListeRegimes);
    item->setData(Qt::UserRole, id);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The check state has to be set explicitly: Qt draws no check box for an item that has the
    // checkable flag but no state.
    item->setCheckState(Qt::Unchecked);
  };
  // "Aucun" is a row like the others, with id -1. It can be checked, it is passed on in
  // RegimesCoches and it counts in NombreRegimesListe: with 4 regimes in the table the list has 5
  // rows.
  ajouter(-1, S("Aucun"));
  for (const auto& [id, nom] : ListeReference(QStringLiteral("REGIME"))) ajouter(id, nom);
  l2->addWidget(ListeRegimes, 1);
  ButtonAll = NamedPushButton(p2, "ButtonAll", S("Tous"));
  ButtonAucun = NamedPushButton(p2, "ButtonAucun", S("Aucun"));
  ButtonNext2 = NamedPushButton(p2, "ButtonNext2", S("Suivant"));
  auto* b2 = new QHBoxLayout;
  b2->addWidget(ButtonAll);
  b2->addWidget(ButtonAucun);
  b2->addStretch(1);
  b2->addWidget(ButtonNext2);
  l2->addLayout(b2);
  Pages->addWidget(p2);

  auto* p3 = nomme(new QWidget(Pages), "PageExecution");
  auto* l3 = new QVBoxLayout(p3);
  ButtonExec = NamedPushButton(p3, "ButtonExec", S("Exécuter l'importation"));
  auto* be = new QHBoxLayout;
  be->addWidget(ButtonExec);
  be->addStretch(1);
  l3->addLayout(be);
  MemoImportes = nomme(new QPlainTextEdit(p3), "MemoImportes");
  MemoNonImportes = nomme(new QPlainTextEdit(p3), "MemoNonImportes");
  MemoImportes->setReadOnly(true);
  MemoNonImportes->setReadOnly(true);
  l3->addWidget(new QLabel(S("Accès importés"), p3));
  l3->addWidget(MemoImportes, 1);
  l3->addWidget(new QLabel(S("Accès non importés"), p3));
  l3->addWidget(MemoNonImportes, 1);
  Button1 = NamedPushButton(p3, "Button1", S("Imprimer le résultat"));
  l3->addLayout(boutonsBas({Button1}));
  Pages->addWidget(p3);

  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));
  auto* l = new QVBoxLayout(this);
  l->addWidget(Pages, 1);
  l->addLayout(boutonsBas({ButtonFermer}));
  resize(620, 460);

  connect(ButtonFormatFileInfo, &QPushButton::clicked, this, [this] { PanelInfos->show(); });
  connect(ButtonCloseInfos, &QPushButton::clicked, this, [this] { PanelInfos->hide(); });
  connect(ButtonNext1, &QPushButton::clicked, this, GuardedClick([this] { ButtonNext1Click(); }));
  connect(ButtonNext2, &QPushButton::clicked, this, GuardedClick([this] { ButtonNext2Click(); }));
  connect(ButtonAll, &QPushButton::clicked, this, [this] { ButtonAllClick(); });
  connect(ButtonAucun, &QPushButton::clicked, this, [this] { ButtonAucunClick(); });
  connect(ButtonExec, &QPushButton::clicked, this, GuardedClick([this] { ButtonExecClick(); }));
  // The right is read once, when the window is built, to grey the button. ButtonExecClick asks for
  // it again, so the greyed button is not the only barrier.
  ButtonExec->setEnabled(FonctionAccordee(FonctionImport));
  connect(Button1, &QPushButton::clicked, this, GuardedClick([this] { Button1Click(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

TImportSIECLEJoursForm::~TImportSIECLEJoursForm() = default;

// isFile is false for an empty field, for a missing path and for a folder, so all three keep the
// user on the first page.
void TImportSIECLEJoursForm::ButtonNext1Click() {
  if (!QFileInfo(EditFichier->text().trimmed()).isFile())
    throw TSaisieException(EditFichier, S("Le fichier n'existe pas"));
  Pages->setCurrentIndex(1);
}

// Having no regime checked is not refused here; the import then receives an empty RegimesCoches.
void TImportSIECLEJoursForm::ButtonNext2Click() { Pages->setCurrentIndex(2); }

// Checks the "Aucun" row as well, so that the set built for the import has as many ids as the list
// has rows, provided the ids are distinct.
void TImportSIECLEJoursForm::ButtonAllClick() {
  for (int k = 0; k < ListeRegimes->count(); ++k) ListeRegimes->item(k)->setCheckState(Qt::Checked);
}

void TImportSIECLEJoursForm::ButtonAucunClick() {
  for (int k = 0; k < ListeRegimes->count(); ++k) ListeRegimes->item(k)->setCheckState(Qt::Unchecked);
}

// Fills a new import object from the pages, loads the file, runs the import and copies its results
// into the window. The object is local, so whatever must survive the click (the two memos and
// log_) is copied out of it before the end.
void TImportSIECLEJoursForm::ButtonExecClick() {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  MemoImportes->clear();
  MemoNonImportes->clear();
  TImportSIECLEJours imp;
  imp.NombreRegimesListe = ListeRegimes->count();
  for (int k = 0; k < ListeRegimes->count(); ++k)
    if (ListeRegimes->item(k)->checkState() == Qt::Checked)
      imp.RegimesCoches.insert(ListeRegimes->item(k)->data(Qt::UserRole).toInt());
  // The choice window of the program: the prestations as rows "ID",
  // "designation", the one checked given back by its id.
  imp.Choisir = Choisir ? Choisir : [](const QString& message, const QList<PrestationJoursSiecle>& choix) {
    // An in-memory dataset with no database behind it: the fields are declared first, then
    // CreateDataSet opens it empty, and only then can rows be appended.
    ClientDataSet ds;
    ds.FieldDefs().Add(S("ID"), FieldType::Integer, 0, true);
    ds.FieldDefs().Add(S("designation"), FieldType::String, 100);
    ds.CreateDataSet();
    for (const PrestationJoursSiecle& p : choix) {
      ds.Append();
      ds.FieldByName(S("ID")).SetAsInteger(p.id);
      ds.FieldByName(S("designation")).SetAsString(p.designation);
      ds.Post();
    }
    // The window answers with an id, while Choisir must return a position in `choix`. With the ids
    // 7 and 12 offered, picking 12 returns 1. An id that matches no entry gives -1.
    const int id = ShowMessageFormChoixDataset(message, ds);
    for (int k = 0; k < choix.size(); ++k)
      if (choix[k].id == id) return k;
    return -1;
  };
  // Both hooks are in place before ChargerFichier and Executer are called, so a question raised by
  // either step finds its answerer.
  imp.Confirmer = Confirmer ? Confirmer : [](const QString& q) { return DemandeOuiNon(q, true); };
  {
    // The hourglass covers the loading only. Its scope ends before Executer, so the choice and
    // confirmation windows do not open under a wait cursor.
    SablierScope sablier;
    imp.ChargerFichier(EditFichier->text().trimmed());
  }
  // A false result only suppresses the result window at the end. log_ and both memos are filled
  // first, so the page shows what this run gathered either way.
  const bool fait = imp.Executer();
  log_ = imp.Log();
  MemoImportes->setPlainText(imp.Importes().join(QLatin1Char('\n')));
  MemoNonImportes->setPlainText(imp.Erreurs().join(QLatin1Char('\n')));
  if (!fait) return;
  if (AfficherLog)
    AfficherLog(log_);
  else
    AfficherResultatLignes(log_, S("Importation des accès"), S("Importation des accès"));
}

// Shows the log of the last run again from log_, since the import object that produced it is gone
// by then. Nothing is run or read from the file.
void TImportSIECLEJoursForm::Button1Click() {
  if (AfficherLog)
    AfficherLog(log_);
  else
    AfficherResultatLignes(log_, S("Importation des accès"), S("Importation des accès"));
}

// ---------------------------------------------------------------- Pronote

TPronote::TPronote(QWidget* parent) : TFormModale(parent), dm_(std::make_unique<TPronoteDataModule>()) {
  setObjectName(S("Pronote"));
  setWindowTitle(S("Pronote"));
  // The saved settings are read once, before the widgets exist, and fill both tabs below. Later
  // changes to the fields do not flow back into `p`; the handlers pass the field values to dm_.
  const ParametresPronote p = dm_->LireParametres();
  PageControl = nomme(new QTabWidget(this), "PageControl");

  auto* imp = nomme(new QWidget(PageControl), "TabImport");
  auto* li = new QVBoxLayout(imp);
  // The browse button is a child of the tab page and already connected by ligneFichier, so a local
  // pointer is enough here.
  QPushButton* parcourirImport = nullptr;
  li->addLayout(ligneFichier(imp, EditFichierImport, parcourirImport, S("fichier Pronote eleve EXP_ELE.txt (*.txt)"),
                             false, S("Fichier à importer")));
  // ligneFichier names every edit "EditFichier". This window has two of them, and findChild could
  // not tell them apart without this new name.
  EditFichierImport->setObjectName(S("EditFichierImport"));
  EditFichierImport->setText(p.fichierAImporter);
  CheckRemplacer = nomme(new QCheckBox(S("Remplacer les associations existantes"), imp), "CheckRemplacer");
  li->addWidget(CheckRemplacer);
  ButtonImporter = NamedPushButton(imp, "ButtonImporter", S("Importer"));
  JaugeImport = nomme(new QProgressBar(imp), "JaugeImport");
  JaugeImport->hide();
  auto* bi = new QHBoxLayout;
  bi->addWidget(ButtonImporter);
  bi->addWidget(JaugeImport, 1);
  bi->addStretch(1);
  ButtonImporter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  li->addLayout(bi);
  li->addStretch(1);
  PageControl->addTab(imp, S("Importation des élèves depuis Pronote"));

  auto* exp = nomme(new QWidget(PageControl), "TabExport");
  auto* le = new QVBoxLayout(exp);
  auto* form = new QFormLayout;
  ComboMidi = nomme(new QComboBox(exp), "ComboMidi");
  ComboSoir = nomme(new QComboBox(exp), "ComboSoir");
  remplirPrestations(ComboMidi);
  remplirPrestations(ComboSoir);
  // Has to come after remplirPrestations: on an empty combo no id would be found and the saved
  // choice would be lost.
  selectionnerId(ComboMidi, p.prestationMidi);
  selectionnerId(ComboSoir, p.prestationSoir);
  form->addRow(S("Prestation du midi"), ComboMidi);
  form->addRow(S("Prestation du soir"), ComboSoir);
  EditDerniereExportation = nomme(new QLineEdit(exp), "EditDerniereExportation");
  EditDerniereExportation->setReadOnly(true);
  // With no valid date saved the field stays blank instead of showing a made-up date.
  if (p.derniereExportation.isValid())
    EditDerniereExportation->setText(p.derniereExportation.toString(S("dd.MM.yyyy")));
  form->addRow(S("Date de la dernière exportation"), EditDerniereExportation);
  Periode = nomme(new TZylDateBetweenPanel(exp), "Periode");
  Periode->EditDebut()->setDate(QDate::currentDate());
  Periode->EditFin()->setDate(QDate::currentDate());
  form->addRow(S("Date des absences à exporter :"), Periode);
  le->addLayout(form);
  QPushButton* parcourirExport = nullptr;
  le->addLayout(ligneFichier(exp, EditFichierExport, parcourirExport, S("fichier Pronote absence (*.dbf)"), false,
                             S("Fichier exporter")));
  EditFichierExport->setObjectName(S("EditFichierExport"));
  EditFichierExport->setText(QDir::toNativeSeparators(p.fichierAExporter));
  ButtonExporter = NamedPushButton(exp, "ButtonExporter", S("Exporter"));
  JaugeExport = nomme(new QProgressBar(exp), "JaugeExport");
  JaugeExport->hide();
  auto* be = new QHBoxLayout;
  be->addWidget(ButtonExporter);
  be->addWidget(JaugeExport, 1);
  be->addStretch(1);
  ButtonExporter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  le->addLayout(be);
  ButtonEtatAbsences = NamedPushButton(exp, "ButtonEtatAbsences", S("..."));
  ButtonEtatAbsences->setFixedWidth(40);
  auto* ba = new QHBoxLayout;
  ba->addWidget(new QLabel(S("Afficher l'état des absences"), exp));
  ba->addWidget(ButtonEtatAbsences);
  ba->addStretch(1);
  le->addLayout(ba);
  le->addStretch(1);
  PageControl->addTab(exp, S("Exportation des absences vers Pronote"));

  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));
  auto* l = new QVBoxLayout(this);
  l->addWidget(PageControl, 1);
  l->addLayout(boutonsBas({ButtonFermer}));
  resize(600, 360);

  // The maximum is set before the position because QProgressBar ignores a value outside its range:
  // with the default maximum of 100, step 250 of 400 would be dropped if it came first. Capturing
  // `this` is possible because the window owns dm_, so the callback does not outlive it.
  dm_->Jauge = [this](int position, int maximum) {
    JaugeImport->setMaximum(maximum);
    JaugeImport->setValue(position);
  };
  connect(ButtonImporter, &QPushButton::clicked, this, GuardedClick([this] { ImporterClick(); }));
  ButtonImporter->setEnabled(FonctionAccordee(FonctionImport));
  connect(ButtonExporter, &QPushButton::clicked, this, GuardedClick([this] { ExporterClick(); }));
  // The export marks the absences it hands over and keeps its settings.
  ButtonExporter->setEnabled(FonctionAccordee(FonctionImport));
  // This button is not tied to FonctionImport: the report stays available to a user who may
  // neither import nor export.
  connect(ButtonEtatAbsences, &QPushButton::clicked, this, GuardedClick([this] { EtatAbsencesClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

TPronote::~TPronote() = default;

void TPronote::ImporterClick() {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  // One place decides between the AfficherLignes hook and the real window, so both lists below go
  // the same way.
  const auto afficher = [this](const QStringList& l, const QString& caption, const QString& message) {
    if (AfficherLignes)
      AfficherLignes(l, caption, message);
    else
      AfficherResultatLignes(l, caption, message);
  };
  {
    SablierScope sablier;
    JaugeImport->show();
    // The destructor hides the gauge on every way out of the block, including an exception thrown
    // by ImporterEleves. A plain hide() after the call would be skipped then and leave the bar on
    // screen.
    struct Cacher {
      QProgressBar* j;
      ~Cacher() { j->hide(); }
    } cacher{JaugeImport};
    dm_->ImporterEleves(EditFichierImport->text().trimmed(), CheckRemplacer->isChecked());
  }
  // The count is announced even when it is 0. The two lists follow only when they have something
  // to show, so a partly successful import opens the imported list first, then the rejected one.
  AfficheMessage(QString::number(dm_->Importes().size()) + S(" individu importés"));
  if (!dm_->Importes().isEmpty()) afficher(dm_->Importes(), S("Individus importés"), S("Liste des individus importés"));
  if (dm_->ErreursAjoutees())
    afficher(dm_->Erreurs(), S("Individus non importés"), S("Liste des individus non importés"));
}

void TPronote::ExporterClick() {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  {
    SablierScope sablier;
    JaugeExport->show();
    // As for the import, the bar is hidden by a destructor so that a failed export does not leave
    // it visible.
    struct Cacher {
      QProgressBar* j;
      ~Cacher() { j->hide(); }
    } cacher{JaugeExport};
    // The combos are read by their item data, which is the prestation id and not the row number; 0
    // is the blank row.
    dm_->Exporter(Periode->EditDebut()->date(), Periode->EditFin()->date(), EditFichierExport->text().trimmed(),
                  ComboMidi->currentData().toInt(), ComboSoir->currentData().toInt());
  }
  // Reached only when Exporter did not throw. The date shown is the end of the exported period,
  // not the day of the export: a run from 01.03 to 15.03 displays the 15th.
  EditDerniereExportation->setText(Periode->EditFin()->date().toString(S("dd.MM.yyyy")));
  AfficheMessage(S("Traitement terminé : ") + QString::number(dm_->Exportees()) + S(" absences exportées"));
  if (dm_->ErreursAjoutees()) {
    if (AfficherLignes)
      AfficherLignes(dm_->Erreurs(), S("Erreur export absences"), S("Erreur export absences"));
    else
      AfficherResultatLignes(dm_->Erreurs(), S("Erreur export absences"), S("Erreur export absences"));
  }
}

void TPronote::EtatAbsencesClick() {
  // The report window is looked up by its class name, which avoids a direct dependency on its
  // class. When the name is not registered, a waiting window of kind Dialogue is created in its
  // place.
  const FabriqueFenetre* f = TrouverClasseFenetre(S("TFEtatPassagesAbsences2"));
  QWidget* w = f ? f->Creer(-1, -1) : CreerFenetreAttente(S("TFEtatPassagesAbsences2"), S("Absences"), GenreFenetre::Dialogue);
  if (!w) return;
  // The period and the Pronote flag are passed as dynamic properties, by name. They are set before
  // exec or show, so the window can find them when it opens; a property name changed here must be
  // changed on the reading side too.
  w->setProperty("Pronote", true);
  w->setProperty("DateDebut", Periode->EditDebut()->date());
  w->setProperty("DateFin", Periode->EditFin()->date());
  // Modal only for a QDialog that is registered as Dialogue or is the waiting window (`f` null). A
  // QDialog registered under another kind, or a plain widget, is shown without blocking.
  if (auto* d = qobject_cast<QDialog*>(w); d && (!f || f->Genre == GenreFenetre::Dialogue)) {
    // The window is allocated on the heap and deletes itself on closing, so `d` and `w` must not
    // be used once exec has returned.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->exec();
  } else {
    w->show();
  }
}

// ---------------------------------------------------------------- passages

TFormExportPassages::TFormExportPassages(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("FormExportPassages"));
  setWindowTitle(S("Exportations des passages"));
  LabelNota = nomme(new QLabel(S("Nota : La prestation de chaque passage est exportée (Exemple MIDI). \r\nLa base de "
                                 "destination doit comporter des prestations avec les même noms.   "),
                               this),
                    "LabelNota");
  ComboService = nomme(new QComboBox(this), "ComboService");
  for (const auto& [id, nom] : {std::pair{0, "Tous services"}, std::pair{1, "Restauration"}, std::pair{4, "Réservation"},
                                std::pair{5, "Cafeteria"}, std::pair{3, "Accés"}, std::pair{7, "Photocopie"}})
    ComboService->addItem(S(nom), id);
  // This is a row number, not a service id: the two agree here only because "Restauration" is row
  // 1 with id 1. Further down they part, for instance row 4 is "Accés" with id 3 and row 5 is
  // "Photocopie" with id 7. ExporterClick reads the id through currentData.
  ComboService->setCurrentIndex(1);
  Periode = nomme(new TZylDateBetweenPanel(this), "Periode");
  Periode->EditDebut()->setDate(QDate::currentDate());
  Periode->EditFin()->setDate(QDate::currentDate());
  Selection = nomme(new TFrameSelectIndivListBoxEtabDivisionRegime(this), "Selection");
  // The page is searched for instead of numbered: isAncestorOf finds it however deeply
  // FrameIndividus is nested, and the order of the pages may change.
  for (int k = 0; k < Selection->Pages->count(); ++k)  // its individuals page
    if (Selection->Pages->widget(k)->isAncestorOf(Selection->FrameIndividus)) Selection->Pages->setCurrentIndex(k);
  // The folder of the last export is proposed again. When none was saved, or when it has since
  // been removed or its drive is gone, the current directory is used.
  QString dossier = LireRegistreProgramme(true, S("ExportPassagesDir"), QString());
  if (dossier.isEmpty() || !QDir(dossier).exists()) dossier = QDir::currentPath();
  // Must come before proposerFichier: this call creates EditFichier, which proposerFichier writes
  // to. The layout is kept and placed further down.
  auto* fichier = ligneFichier(this, EditFichier, ButtonParcourir, S("Fichier texte (*.txt)"), true, S("Fichier"));
  proposerFichier(dossier);
  ButtonExporter = NamedPushButton(this, "ButtonExporter", S("Exporter"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));
  auto* haut = new QFormLayout;
  haut->addRow(S("Service"), ComboService);
  haut->addRow(S("Période"), Periode);
  auto* l = new QVBoxLayout(this);
  l->addWidget(LabelNota);
  l->addLayout(haut);
  l->addWidget(Selection, 1);
  l->addLayout(fichier);
  l->addLayout(boutonsBas({ButtonExporter, ButtonFermer}));
  resize(640, 560);
  connect(ButtonExporter, &QPushButton::clicked, this, GuardedClick([this] { ExporterClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

TFormExportPassages::~TFormExportPassages() = default;

void TFormExportPassages::proposerFichier(const QString& dossier) {
  // propose_ keeps exactly the text put in the field, native separators included. ExporterClick
  // compares the two to know whether the user typed a name of their own; a text that differs even
  // in its slashes counts as the user's.
  propose_ = QDir::toNativeSeparators(QDir(dossier).filePath(TExportPassages::NomParDefaut(Maintenant())));
  EditFichier->setText(propose_);
}

// Settles the file name first, then checks it, asks before replacing a file, exports, and
// remembers the folder last. A name typed by the user is left alone, while an untouched proposal
// is renewed in the same folder.
void TFormExportPassages::ExporterClick() {
  // The name proposed when the window opened (or after the last export) is
  // the clock's: this export takes its own, never an earlier export's file.
  if (!propose_.isEmpty() && EditFichier->text().trimmed() == propose_) proposerFichier(QFileInfo(QDir::fromNativeSeparators(propose_)).path());
  TExportPassages e;
  e.Service = ComboService->currentData().toInt();
  e.Debut = Periode->EditDebut()->date();
  e.Fin = Periode->EditFin()->date();
  // The joins and the condition come from the same frame and describe one selection, so they have
  // to be taken together.
  e.Jointures = Selection->GetSQLJoins();
  e.Condition = Selection->GetSQLCondition(false);
  // Read after the possible renewal above, so the field, the file written and the final message
  // show the same name. A field the user emptied does not match propose_, is not refilled, and is
  // refused on the next line.
  const QString chemin = EditFichier->text().trimmed();
  if (chemin.isEmpty()) throw TSaisieException(EditFichier, S("Vous devez renseigner un nom de fichier"));
  // An earlier export (perhaps not yet read by its reader) is replaced only
  // when the user says so.
  if (QFileInfo::exists(chemin) &&
      AfficheMessageDlg(S("Le fichier ") + chemin + S(" existe déjà. Le remplacer ?"), MessageKind::Question,
                        MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
    return;
  // Declared outside the block so that the hourglass can end before the message that shows the
  // count.
  int n = 0;
  {
    SablierScope sablier;
    n = e.Executer(chemin);
  }
  AfficheMessage(QString::number(n) + S(" passages ont été exportés vers ") + chemin);
  // The passages are already exported and announced at this point. Remembering the folder is only
  // a convenience, so its failure must not be presented as a failed export.
  try {
    EcrireRegistreProgramme(true, S("ExportPassagesDir"), QFileInfo(chemin).absolutePath());
  } catch (...) {
  }
}

// ---------------------------------------------------------------- cafeteria

TFExportConsoCafet::TFExportConsoCafet(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("FExportConsoCafet"));
  setWindowTitle(S("Extraction consommé cafétéria"));
  initialiserFrames(this, FSelectEtablissement, FSelectDivision, FSelectRegime, etablissements_, divisions_, regimes_);
  CheckEleve = nomme(new QCheckBox(S("Elève"), this), "CheckEleve");
  CheckCommensal = nomme(new QCheckBox(S("Commensal"), this), "CheckCommensal");
  CheckEleve->setChecked(true);
  CheckCommensal->setChecked(true);
  Periode = nomme(new TZylDateBetweenPanel(this), "Periode");
  Periode->EditDebut()->setDate(QDate::currentDate());
  Periode->EditFin()->setDate(QDate::currentDate());
  auto* fichier = ligneFichier(this, EditFichier, ButtonParcourir, S("Fichiet texte (*.txt)"), true, S("Fichier"));
  // A placeholder is not text: it hints at the program folder, but the field still reads as empty
  // and ExecuterClick still asks for a file name.
  EditFichier->setPlaceholderText(QDir::toNativeSeparators(dossierProgramme()));
  // Removes the chooser connected by ligneFichier, which works because `this` was its receiver.
  // Without it one click would open two dialogs in turn. It must stay before the new connect,
  // since it drops every connection from this button to the window.
  disconnect(ButtonParcourir, nullptr, this, nullptr);
  connect(ButtonParcourir, &QPushButton::clicked, this, GuardedSlot([this] {
            // An empty field starts the dialog in the program folder; otherwise it starts from the
            // file already named.
            const QString depart = EditFichier->text().isEmpty() ? dossierProgramme() : EditFichier->text();
            const QString f = QFileDialog::getSaveFileName(this, S("Fichier"), depart, S("Fichiet texte (*.txt)"));
            if (!f.isEmpty()) EditFichier->setText(QDir::toNativeSeparators(f));
          }));
  ButtonExecuter = NamedPushButton(this, "ButtonExecuter", S("Executer"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));
  auto* statuts = new QHBoxLayout;
  statuts->addWidget(CheckEleve);
  statuts->addWidget(CheckCommensal);
  statuts->addStretch(1);
  auto* periode = new QHBoxLayout;
  periode->addWidget(new QLabel(S("Période"), this));
  periode->addWidget(Periode);
  periode->addStretch(1);
  auto* l = new QVBoxLayout(this);
  l->addWidget(FSelectEtablissement);
  l->addWidget(FSelectDivision);
  l->addWidget(FSelectRegime);
  l->addLayout(statuts);
  l->addLayout(periode);
  l->addLayout(fichier);
  l->addStretch(1);
  l->addLayout(boutonsBas({ButtonExecuter, ButtonFermer}));
  resize(520, 360);
  connect(ButtonExecuter, &QPushButton::clicked, this, GuardedClick([this] { ExecuterClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

TFExportConsoCafet::~TFExportConsoCafet() = default;

void TFExportConsoCafet::ExecuterClick() {
  const QString chemin = EditFichier->text().trimmed();
  if (chemin.isEmpty()) throw TSaisieException(EditFichier, S("Vous devez renseigner un nom de fichier"));
  TExportConsoCafet e;
  e.Debut = Periode->EditDebut()->date();
  e.Fin = Periode->EditFin()->date();
  e.Eleve = CheckEleve->isChecked();
  e.Commensal = CheckCommensal->isChecked();
  // The entries follow the order of the frames on screen: establishment, division, regime.
  e.Conditions = conditions({FSelectEtablissement, FSelectDivision, FSelectRegime});
  {
    SablierScope sablier;
    e.Executer(chemin);
  }
  AfficheMessage(S("Traitement terminé"));
}

// ---------------------------------------------------------------- departmental aids

TExportTauxBoursesCollegeForm::TExportTauxBoursesCollegeForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("ExportTauxBoursesCollegeForm"));
  setWindowTitle(S("Exportation aides départemental"));
  initialiserFrames(this, FSelectEtablissement, FSelectDivision, FSelectRegime, etablissements_, divisions_, regimes_);
  EditCodeEtablissement = nomme(new QLineEdit(this), "EditCodeEtablissement");
  // The establishment code is remembered from one opening to the next. The UAI below is looked up
  // again each time instead: a correction typed there is used by the export but is not saved by
  // this window.
  EditCodeEtablissement->setText(LireRegistreProgramme(true, S("AidesDepCodeEtablissement"), QString()));
  EditUai = nomme(new QLineEdit(this), "EditUai");
  EditUai->setText(TExportAidesDepartement::UaiEtablissementPrincipal());
  QString dossier = LireRegistreProgramme(true, S("AidesDepDossier"), QString());
  // The file row is reused for a folder. Its filter is empty because its file dialog is replaced a
  // few lines below, and the edit is renamed to match what it holds.
  auto* ligneDossier = ligneFichier(this, EditDossier, ButtonParcourir, QString(), false);
  EditDossier->setObjectName(S("EditDossier"));
  EditDossier->setText(QDir::toNativeSeparators(dossier.isEmpty() ? dossierProgramme() : dossier));
  // The file chooser has to go before the folder chooser is connected, or the button would open
  // both.
  disconnect(ButtonParcourir, nullptr, this, nullptr);
  connect(ButtonParcourir, &QPushButton::clicked, this, GuardedSlot([this] {
            const QString d = QFileDialog::getExistingDirectory(this, S("Dossier"), EditDossier->text());
            if (!d.isEmpty()) EditDossier->setText(QDir::toNativeSeparators(d));
          }));
  ButtonExporter = NamedPushButton(this, "ButtonExporter", S("Exporter"));
  ButtonOuvrir = NamedPushButton(this, "ButtonOuvrir", S("Ouvrir le fichier créé"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));
  auto* form = new QFormLayout;
  form->addRow(S("Code établissement"), EditCodeEtablissement);
  form->addRow(S("Code UAI"), EditUai);
  form->addRow(S("Dossier"), ligneDossier);
  auto* l = new QVBoxLayout(this);
  l->addWidget(FSelectEtablissement);
  l->addWidget(FSelectDivision);
  l->addWidget(FSelectRegime);
  l->addLayout(form);
  l->addStretch(1);
  l->addLayout(boutonsBas({ButtonExporter, ButtonOuvrir, ButtonFermer}));
  resize(540, 340);
  connect(ButtonExporter, &QPushButton::clicked, this, GuardedClick([this] { ExporterClick(); }));
  connect(ButtonOuvrir, &QPushButton::clicked, this, GuardedClick([this] { OuvrirClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

TExportTauxBoursesCollegeForm::~TExportTauxBoursesCollegeForm() = default;

// Builds the path of the export file from the fields as they are now, not from the last export:
// editing the UAI or the folder afterwards changes the file that "Ouvrir le fichier créé" looks
// for. Only Uai is filled before NomFichier is called, so if that name comes to depend on another
// property, it must be set here as well.
QString TExportTauxBoursesCollegeForm::CheminFichier() const {
  TExportAidesDepartement e;
  e.Uai = EditUai->text().trimmed();
  return QDir(QDir::fromNativeSeparators(EditDossier->text().trimmed())).filePath(e.NomFichier());
}

void TExportTauxBoursesCollegeForm::ExporterClick() {
  if (EditCodeEtablissement->text().trimmed().isEmpty())
    throw TSaisieException(EditCodeEtablissement, S("renseignez le \"Code établissement\""));
  // Saved before the export runs, so the code is kept even when the export fails.
  EcrireRegistreProgramme(true, S("AidesDepCodeEtablissement"), EditCodeEtablissement->text().trimmed());
  TExportAidesDepartement e;
  e.CodeEtablissement = EditCodeEtablissement->text().trimmed();
  e.Uai = EditUai->text().trimmed();
  e.Conditions = conditions({FSelectEtablissement, FSelectDivision, FSelectRegime});
  {
    SablierScope sablier;
    // The field shows native separators, and the export is given the folder with forward slashes,
    // the form Qt works with.
    e.Executer(QDir::fromNativeSeparators(EditDossier->text().trimmed()));
    // Comes after Executer on purpose of order: an exception there skips this line, so only a
    // folder that an export went through is proposed next time.
    EcrireRegistreProgramme(true, S("AidesDepDossier"), EditDossier->text().trimmed());
  }
  AfficheMessage(S("Traitement terminé"));
}

void TExportTauxBoursesCollegeForm::OuvrirClick() { OuvrirDocument(CheminFichier()); }

// ---------------------------------------------------------------- college 34

TCollege34ExportForm::TCollege34ExportForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("College34ExportForm"));
  setWindowTitle(S("Export collège 34"));
  Selection = nomme(new TFrameSelectIndivListBoxEtabDivisionRegime(this), "Selection");
  EditDu = nomme(new QDateEdit(QDate::currentDate(), this), "EditDu");
  EditAu = nomme(new QDateEdit(QDate::currentDate(), this), "EditAu");
  for (QDateEdit* e : {EditDu, EditAu}) {
    e->setCalendarPopup(true);
    // In Qt's formats MM is the month; mm would be read as minutes.
    e->setDisplayFormat(S("dd/MM/yyyy"));
  }
  ButtonExporter = NamedPushButton(this, "ButtonExporter", S("Exporter"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));
  auto* periode = new QHBoxLayout;
  periode->addWidget(new QLabel(S("du"), this));
  periode->addWidget(EditDu);
  periode->addWidget(new QLabel(S("au"), this));
  periode->addWidget(EditAu);
  periode->addStretch(1);
  auto* l = new QVBoxLayout(this);
  l->addWidget(Selection, 1);
  l->addLayout(periode);
  l->addLayout(boutonsBas({ButtonExporter, ButtonFermer}));
  resize(600, 520);
  connect(ButtonExporter, &QPushButton::clicked, this, GuardedClick([this] { ExporterClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

TCollege34ExportForm::~TCollege34ExportForm() = default;

void TCollege34ExportForm::ExporterClick() {
  {
    SablierScope sablier;
    // resultat_ is a member used again on each click, so the rows of the previous period are
    // closed before the new query.
    resultat_.Close();
    // The binding to the global connection is made on the first click only; later clicks find the
    // provider already there.
    if (!resultat_.HasInternalProvider()) BindToGlobalConnection(resultat_);
    // The dataset is opened under the hourglass, and the block ends before the result window
    // appears. That window is given resultat_ itself, which is why it is a member and not a local
    // of this block.
    OuvrirCollege34(resultat_, EditDu->date(), EditAu->date(), Selection->GetSQLJoins(), Selection->GetSQLCondition(false));
  }
  const QString titre = S("Gestion financière des élèves dans Varnoke");
  if (AfficherResultat)
    AfficherResultat(resultat_, titre, titre);
  else
    AfficherResultatDataset(resultat_, titre, titre);
}

// Each window is registered under its class name written as text. The compiler does not compare
// the string with the template argument, so renaming a class means changing both, and a new window
// of this group needs its own line here.
void EnregistrerFenetresEchangesJours() {
  EnregistrerDialogue<TImportSIECLEJoursForm>("TImportSIECLEJoursForm");
  EnregistrerDialogue<TPronote>("TPronote");
  EnregistrerDialogue<TFormExportPassages>("TFormExportPassages");
  EnregistrerDialogue<TFExportConsoCafet>("TFExportConsoCafet");
  EnregistrerDialogue<TExportTauxBoursesCollegeForm>("TExportTauxBoursesCollegeForm");
  EnregistrerDialogue<TCollege34ExportForm>("TCollege34ExportForm");
}
