/*
 * Puts windows around the youth-card import runs: the windows gather the user's choices, copy them
 * into a run object, start it and show its report, while the file and database work stays in the
 * run. The Occitanie and Auvergne-Rhône-Alpes windows share a base that builds a manual tab and a
 * history tab and reaches the region's run through importCarte(); the Grand Est window stands
 * apart and works on a client data set with a filter. The tabs are built in a fixed order, since
 * later steps use widgets made by earlier ones. The flag montre_ keeps changes of the date and
 * status made by the code from each reading the history. Choices are kept when a window closes, in
 * its done().
 */
#include "exchange/cartes_jeunes_import_forms.h"
#include "app/session/droits_actions.h"
#include "app/session/form_pass.h"
#include "app/window_classes.h"
#include "exchange/config_occitanie.h"
#include "exchange/config_occitanie_form.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/hourglass.h"
#include "foundation/data/help.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/control_values.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "individuals/recherche/recherche_forms.h"
#include "individuals/recherche/recherche_individu.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/user_interaction.h"
#include "platform/data/field.h"
#include "platform/ui/nomme.h"
#include "platform/ui/push_button.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// F1 looks the help up by this number, the "?" buttons that open a help page by the file name
// below; enregistrerAide ties the number to the page, so the two must stay a pair.
constexpr int AideCarteJeune = 137;
const char* const FichierAide = "CarteJeuneOccitanie_Importation.htm";

// Default for the display function that each window holds as a replaceable member; the wrapper
// gives it the three-argument signature those members expect.
void afficherLignesParDefaut(const QStringList& l, const QString& caption, const QString& message) {
  AfficherResultatLignes(l, caption, message);
}

// The file field with its "..." button.
QHBoxLayout* ligneFichier(QWidget* parent, QLineEdit*& edit) {
  // The caller gets the field back through the reference `edit`, and the returned layout still has
  // to be added to the page by the caller.
  auto* l = new QHBoxLayout;
  l->addWidget(new QLabel(S("Fichier à importer"), parent));
  edit = nomme(new QLineEdit(parent), "EditFichier");
  auto* b = nomme(new QPushButton(S("..."), parent), "ButtonParcourir");
  b->setMinimumWidth(40);
  b->setMaximumWidth(40);
  // The lambda copies the pointer held by `edit`, not the reference, so it stays usable after this
  // function returns. The dialog starts in the folder of the path now in the field.
  QObject::connect(b, &QPushButton::clicked, parent, [edit, parent] {
    const QString f = QFileDialog::getOpenFileName(parent, S("Fichier à importer"), QFileInfo(edit->text()).path(),
                                                   S("Fichiers carte jeune (*.csv *.txt *.xls *.xlsx);;Tous les fichiers (*)"));
    // A cancelled dialog returns an empty name; the path already in the field is then kept.
    if (!f.isEmpty()) edit->setText(f);
  });
  l->addWidget(edit, 1);
  l->addWidget(b);
  return l;
}

// Column 0 of each row becomes the item's hidden data and column 1 its text, so the table must put
// the id first and the label second. Filling a combo also moves its current index from -1 to 0,
// which fires currentIndexChanged on a combo already connected.
void remplirCombo(QComboBox* combo, const TableCartesJeunes& t) {
  combo->clear();
  for (const QVariantList& l : t.lignes) combo->addItem(l.value(1).toString(), l.value(0));
}

// 0 stands for "nothing chosen". The runs read it the same way: no establishment, no division, or
// every status in the history.
int idCombo(const QComboBox* combo) { return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt(); }

// An id that is not among the items gives -1 from findData, which clears the selection; idCombo
// then returns 0. The combo must therefore be filled before this is called.
void selectionnerId(QComboBox* combo, int id) {
  const int i = combo->findData(id);
  combo->setCurrentIndex(i);
}

// The rows of a grid as text lines ("Imprimer").
QStringList lignesGrille(const QTableWidget* g) {
  // Reads the widget and not the database, so the lines follow the order the user has sorted the
  // grid in, and hidden columns are written too. A grid of 3 rows gives 4 lines, the titles first.
  // A grid that was never filled has no columns, so no title item is touched and the result is one
  // empty line.
  QStringList out;
  QStringList titres;
  for (int c = 0; c < g->columnCount(); ++c) titres << g->horizontalHeaderItem(c)->text();
  out << titres.join(S(" | "));
  for (int r = 0; r < g->rowCount(); ++r) {
    QStringList l;
    for (int c = 0; c < g->columnCount(); ++c) l << (g->item(r, c) ? g->item(r, c)->text() : QString());
    out << l.join(S(" | "));
  }
  return out;
}

QPushButton* bouton(QWidget* parent, const char* nom, const QString& texte) { return NamedPushButton(parent, nom, texte); }

void enregistrerAide() {
  try {
    THelp::EnregistrerAide(AideCarteJeune, S(FichierAide), S("Importation Carte jeune Occitanie"), S("Importation"), false);
  } catch (const std::exception&) {
    // A help table that cannot be written leaves the window usable.
  }
}

// The last import path, one value for both the Occitanie and the Auvergne-Rhône-Alpes windows: a
// file chosen in one is proposed in the other. Without the global settings object the path is
// empty, and the setter below does nothing.
QString fichierExportFiches() {
  TVarnokeCSv2Ini* ini = GlobalIni();
  return ini ? ini->FilenameExportFiches : QString();
}

void ecrireFichierExportFiches(const QString& f) {
  if (TVarnokeCSv2Ini* ini = GlobalIni()) ini->FilenameExportFiches = f;
}

// The history tab's date and status row.
QHBoxLayout* ligneFiltres(QWidget* parent, QDateEdit*& date, QComboBox*& statut) {
  // Hands its two widgets back through the references. The date is set to today here, before
  // ongletHistorique connects dateChanged, so that building the row reads no history.
  auto* l = new QHBoxLayout;
  l->addWidget(new QLabel(S("Date d'importation"), parent));
  date = nomme(new QDateEdit(QDate::currentDate(), parent), "DateImport");
  date->setCalendarPopup(true);
  date->setDisplayFormat(S("dd/MM/yyyy"));
  l->addWidget(date);
  l->addWidget(new QLabel(S("Statut"), parent));
  statut = nomme(new QComboBox(parent), "ComboStatut");
  statut->setMinimumWidth(180);
  l->addWidget(statut);
  return l;
}
}  // namespace

void RemplirGrilleCartesJeunes(QTableWidget* grille, const TableCartesJeunes& table) {
  // Sorting must be off while the cells are set: with it on, a cell put into the sorted column can
  // move its row at once, and the next cells of that row would land in another one.
  grille->setSortingEnabled(false);
  grille->clear();
  grille->setColumnCount(int(table.colonnes.size()));
  grille->setHorizontalHeaderLabels(table.colonnes);
  grille->setRowCount(int(table.lignes.size()));
  for (int r = 0; r < table.lignes.size(); ++r)
    for (int c = 0; c < table.colonnes.size(); ++c) {
      auto* item = new QTableWidgetItem;
      // The value is stored as it is and not as text, so numbers sort as numbers (9 before 10). A
      // row shorter than the titles gives an invalid value, hence an empty cell. Each cell gets an
      // item even when empty, which lets AssocierIndividu write to cells without testing for null.
      item->setData(Qt::DisplayRole, table.lignes.at(r).value(c));
      grille->setItem(r, c, item);
    }
  // Turning sorting on sorts at once by the column and direction the header shows, so the order of
  // table.lignes may not be the order on screen.
  grille->setSortingEnabled(true);
  grille->resizeColumnsToContents();
}

namespace {
// Whole rows, one at a time: the current row is then the one row the user sees selected, which
// AssocierIndividu relies on. Cells are not editable, as nothing here would carry a typed value
// back to the database.
QTableWidget* nouvelleGrille(QWidget* parent) {
  auto* g = nomme(new QTableWidget(parent), "Grille");
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  g->setToolTip(S("Cliquer sur le titre pour trier"));
  return g;
}
}  // namespace

// ---------------------------------------------------------------- shared

TFormImportCarteJeune::TFormImportCarteJeune(QWidget* parent, const QString& region) : TFormModale(parent), region_(region) {
  // Set first so that a display function exists from the start; it can be replaced on a built
  // window, and the report and the printing both go through it.
  AfficherLignes = afficherLignesParDefaut;
  auto* v = new QVBoxLayout(this);
  PageControl = nomme(new QTabWidget(this), "PageControl");
  v->addWidget(PageControl);
}

TFormImportCarteJeune::~TFormImportCarteJeune() = default;

// First step of the construction. The page is created but not yet added to PageControl:
// ongletHistorique does that, so a window that builds this tab must call both. The returned layout
// takes the region's own controls below the file field.
QVBoxLayout* TFormImportCarteJeune::ongletManuel() {
  TabManuel = nomme(new QWidget(PageControl), "TabManuel");
  auto* m = new QVBoxLayout(TabManuel);
  m->addLayout(ligneFichier(TabManuel, EditFichier));
  return m;
}

// Needs TabManuel, so it comes after ongletManuel.
void TFormImportCarteJeune::ajouterCaseCreer(QVBoxLayout* m) {
  CheckCreer = nomme(new QCheckBox(S("Créer les individus qui n'existent pas"), TabManuel), "CheckCreer");
  m->addWidget(CheckCreer);
}

// Closes the manual tab with its buttons and the log memo. `milieu` places the region's own
// buttons between "Importer" and "?", and may be empty. It runs before ButtonAide exists, so a
// tooltip for that button has to be set after this call. The click of ButtonAide is left to each
// region, because one opens a help page and the other a panel.
void TFormImportCarteJeune::ajouterBoutonsManuel(QVBoxLayout* m, const std::function<void(QHBoxLayout*)>& milieu) {
  auto* lb = new QHBoxLayout;
  ButtonImporter = bouton(TabManuel, "ButtonImporter", S("Importer"));
  lb->addWidget(ButtonImporter);
  if (milieu) milieu(lb);
  ButtonAide = bouton(TabManuel, "ButtonAide", S("?"));
  ButtonFermer = bouton(TabManuel, "ButtonFermer", S("Fermer"));
  lb->addWidget(ButtonAide);
  lb->addStretch(1);
  lb->addWidget(ButtonFermer);
  m->addLayout(lb);
  Memo = nomme(new QPlainTextEdit(TabManuel), "Memo");
  Memo->setReadOnly(true);
  m->addWidget(Memo, 1);
  connect(ButtonImporter, &QPushButton::clicked, this, GuardedClick([this] { Importer(); }));
  // The button only mirrors the right as it stands at opening; Importer() demands it again before
  // doing anything.
  ButtonImporter->setEnabled(FonctionAccordee(FonctionImport));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(QDialog::Rejected); });
}

void TFormImportCarteJeune::ongletHistorique(const std::function<void(QHBoxLayout*)>& finFiltres, const QString& texteDossier,
                                             const std::function<void(QHBoxLayout*)>& milieu, const QString& texteLog) {
  // Takes the page made by ongletManuel, which must have run before. Adding it first makes
  // "Manuel" the left tab, whatever tab the region then selects.
  PageControl->addTab(TabManuel, S("Manuel"));
  TabHistorique = nomme(new QWidget(PageControl), "TabHistorique");
  auto* h = new QVBoxLayout(TabHistorique);
  auto* lf = ligneFiltres(TabHistorique, DateImport, ComboStatut);
  ButtonRefresh = bouton(TabHistorique, "ButtonRefresh", S("Actualiser"));
  ButtonAideHisto = bouton(TabHistorique, "ButtonAideHisto", S("?"));
  lf->addWidget(ButtonRefresh);
  lf->addWidget(ButtonAideHisto);
  lf->addStretch(1);
  // Called after the stretch, so what the region adds here sits at the right end of the filter
  // row.
  if (finFiltres) finFiltres(lf);
  h->addLayout(lf);
  Grille = nouvelleGrille(TabHistorique);
  h->addWidget(Grille, 1);
  auto* lh = new QHBoxLayout;
  ButtonOpenDirImport = bouton(TabHistorique, "ButtonOpenDirImport", texteDossier);
  lh->addWidget(ButtonOpenDirImport);
  if (milieu) milieu(lh);
  ButtonOpenLog = bouton(TabHistorique, "ButtonOpenLog", texteLog);
  ButtonImprimer = bouton(TabHistorique, "ButtonImprimer", S("Imprimer"));
  lh->addWidget(ButtonOpenLog);
  lh->addStretch(1);
  lh->addWidget(ButtonImprimer);
  h->addLayout(lh);
  PageControl->addTab(TabHistorique, S("Comptes rendu d'importation"));

  connect(ButtonAideHisto, &QPushButton::clicked, this, GuardedSlot([] { THelp::AfficherAideFichier(S(FichierAide), false); }));
  connect(ButtonRefresh, &QPushButton::clicked, this, GuardedSlot([this] { AfficherHistorique(); }));
  // The two filters read the history again only while montre_ is on. FormCreate switches it on
  // after construction and afficherImport switches it off for a moment, so values set by the code
  // do not each start a query.
  connect(DateImport, &QDateEdit::dateChanged, this, GuardedSlot([this] {
            if (montre_) AfficherHistorique();
          }));
  connect(ComboStatut, &QComboBox::currentIndexChanged, this, GuardedSlot([this] {
            if (montre_) AfficherHistorique();
          }));
  connect(ButtonImprimer, &QPushButton::clicked, this, GuardedSlot([this] { Imprimer(); }));
}

// To be called from the region's constructor and not from the shared one: run_ is a member of the
// region's window and does not exist yet while the base is being built. Filling the status combo
// fires its signal with montre_ still off, and the explicit call below then reads the history
// once.
void TFormImportCarteJeune::ouvrirHistorique() {
  try {
    remplirCombo(ComboStatut, importCarte().Statuts());
    AfficherHistorique();
  } catch (const std::exception&) {
    // A history that cannot be read leaves the import usable.
  }
}

void TFormImportCarteJeune::FormCreate() {
  TFormModale::FormCreate();
  // From here on a change of date or status by the user reloads the grid.
  montre_ = true;
}

void TFormImportCarteJeune::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F1) {
    THelp::AfficherAideID(AideCarteJeune, true);
    // F1 is consumed here; other keys go on to the base dialog.
    return;
  }
  TFormModale::keyPressEvent(e);
}

void TFormImportCarteJeune::afficherErreur(const std::exception& e) {
  UserInteraction::get().showMessage(MessageException(e), windowTitle(), MessageKind::Error, 0);
}

// Shows the report first, then turns the history to the run just made. Only called after a run
// that ended without an exception.
void TFormImportCarteJeune::afficherImport(const QString& message) {
  AfficherLignes(importCarte().Rapport, S("Résultat"), message);
  // Setting the date and the status would each reload the grid through their signals, the first
  // time with a half-set filter. With the flag off both are set silently and one reload follows.
  // The old value is put back rather than true, so a call before FormCreate leaves the flag as it
  // was.
  const bool m = montre_;
  montre_ = false;
  // The day the run began, not the day it ended: a run started just before midnight is looked up
  // under the first of the two days.
  DateImport->setDate(importCarte().Debut.date());
  // Index 0 is "Tous les statuts" with id 0, so the reload shows the run's rows whatever status
  // was selected before.
  ComboStatut->setCurrentIndex(0);
  montre_ = m;
  AfficherHistorique();
}

void TFormImportCarteJeune::AfficherHistorique() {
  RemplirGrilleCartesJeunes(Grille, importCarte().Historique(DateImport->date(), idCombo(ComboStatut)));
  // Done after each filling. The column is hidden, not removed: its cells can still be read by
  // column number or title, and lignesGrille still writes them out.
  Grille->setColumnHidden(0, true);
}

void TFormImportCarteJeune::Imprimer() {
  // Goes through the same display function as the report and takes the grid's present content
  // without reading the history again.
  AfficherLignes(lignesGrille(Grille), windowTitle(),
                 S("Résultat de l'importation carte jeune ") + region_ + S(" ") +
                     QDateTime::currentDateTime().toString(S("dd/MM/yyyy hh:mm:ss")));
}

// ---------------------------------------------------------------- Occitanie

TTraiterFichierOccitanieForm::TTraiterFichierOccitanieForm(QWidget* parent) : TFormImportCarteJeune(parent, S("Occitanie")) {
  setObjectName(S("TraiterFichierOccitanieForm"));
  setWindowTitle(S("Importation fichier carte jeune Occitanie"));
  resize(900, 600);
  enregistrerAide();
  // True only when an individual was really picked. As a replaceable member it may be given
  // another function, so AssocierIndividu checks the id again itself.
  ChoisirIndividu = [](TIndivInfo& info) {
    RechercherIndividu(false, info);
    return info.id > 0;
  };

  QVBoxLayout* m = ongletManuel();
  auto* types = nomme(new QGroupBox(S("Type de fichier à importer"), TabManuel), "RadioGroupType");
  auto* tl = new QVBoxLayout(types);
  const QString libelles[3] = {S("Ancien format (2015 et avant)"),
                               S("Format 2016 : Fichier excel avec colonnes \"CARTE\", \"NOM\", \"PRENOM\""),
                               S("Format Occitanie à partir de rentrée 2017/2018 - 2018/2019 et après")};
  // The position of a button is its meaning: Importer() pairs button i with formats[i], so both
  // lists must be changed together.
  for (int i = 0; i < 3; ++i) {
    RadioFormats[i] = new QRadioButton(libelles[i], types);
    RadioFormats[i]->setObjectName(S("RadioFormat%1").arg(i));
    tl->addWidget(RadioFormats[i]);
  }
  RadioFormats[2]->setChecked(true);
  m->addWidget(types);
  ajouterCaseCreer(m);
  auto* le = new QHBoxLayout;
  LabelEtab = nomme(new QLabel(S("Etablissement à affecter aux nouveaux individus"), TabManuel), "LabelEtab");
  ComboEtab = nomme(new QComboBox(TabManuel), "ComboEtab");
  ComboEtab->setMinimumWidth(250);
  le->addWidget(LabelEtab);
  le->addWidget(ComboEtab);
  le->addStretch(1);
  m->addLayout(le);
  // The function runs during the call, once TabManuel exists and after "Importer" was placed.
  ajouterBoutonsManuel(m, [this](QHBoxLayout* lb) {
    ButtonParametres = bouton(TabManuel, "ButtonParametres", S("Paramètres importation"));
    lb->addWidget(ButtonParametres);
  });
  ButtonAide->setToolTip(S("Aide"));

  ongletHistorique(
      nullptr, S("Dossier Import"),
      [this](QHBoxLayout* lh) {
        ButtonConfiguration = bouton(TabHistorique, "ButtonConfiguration", S("Configuration"));
        lh->addWidget(ButtonConfiguration);
      },
      S("Log"));
  ButtonOpenDirImport->setToolTip(S("Ouvrir le dossier Import"));
  ButtonOpenLog->setToolTip(S("Ouvrir le fichier log"));
  // With this policy the grid's right-click menu is made of the actions added to it, so no menu
  // has to be built by hand.
  Grille->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* associer = new QAction(S("Associer un individu"), Grille);
  associer->setObjectName(S("MenuAssocier"));
  Grille->addAction(associer);
  PageControl->setCurrentWidget(TabHistorique);

  // The establishment matters only for individuals to be created, so it is shown only while the
  // box is ticked.
  auto montrerEtab = [this] {
    LabelEtab->setVisible(CheckCreer->isChecked());
    ComboEtab->setVisible(CheckCreer->isChecked());
  };
  connect(CheckCreer, &QCheckBox::toggled, this, montrerEtab);
  connect(ButtonParametres, &QPushButton::clicked, this, GuardedClick([this] { Parametres(); }));
  connect(ButtonConfiguration, &QPushButton::clicked, this, GuardedClick([this] { Parametres(); }));
  connect(ButtonAide, &QPushButton::clicked, this, GuardedSlot([] { THelp::AfficherAideFichier(S(FichierAide), false); }));
  connect(associer, &QAction::triggered, this, GuardedClick([this] { AssocierIndividu(); }));
  // The folder is created when missing, so that there is something to open before the first
  // import; mkpath does nothing when it already exists.
  connect(ButtonOpenDirImport, &QPushButton::clicked, this, GuardedSlot([] {
            const QString d = CreerDMConfig().DossierImport();
            QDir().mkpath(d);
            OuvrirDocument(d);
          }));
  connect(ButtonOpenLog, &QPushButton::clicked, this, GuardedSlot([] { OuvrirDocument(CreerDMConfig().FichierLogOccitanie()); }));

  // Opening.
  CreerDMConfig();
  Memo->appendPlainText(QString());
  EditFichier->setText(fichierExportFiches());
  // A history that cannot be read is passed over inside this call. The settings and establishments
  // read next have no such catch: an error there leaves the constructor and the window does not
  // open.
  ouvrirHistorique();
  const auto p = run_.LireParametres();
  run_.MajIndivStatut = p.majIndivStatut;
  CheckCreer->setChecked(p.creerIndividus);
  remplirCombo(ComboEtab, run_.Etablissements());
  // Must follow the filling of the combo, since the stored id is searched among its items.
  selectionnerId(ComboEtab, p.etabDefaut);
  // Called by hand because toggled fires only on a change: when the stored choice equals the box's
  // initial state, no signal would set the visibility.
  montrerEtab();
  // What the window shows is remembered, not what was stored, and Enregistrer compares with it. If
  // establishment 7 is stored but no longer offered, the combo is empty and etabLu_ is 0; closing
  // without a choice compares 0 with 0 and leaves the stored 7 alone.
  etabLu_ = idCombo(ComboEtab);
  creerLu_ = CheckCreer->isChecked();
  run_.Journal = [this](const QString& l) { Memo->appendPlainText(l); };
}

TTraiterFichierOccitanieForm::~TTraiterFichierOccitanieForm() = default;

void TTraiterFichierOccitanieForm::Importer() {
  // Throws when the right is missing, which ends the click here; the disabled button alone would
  // not cover another caller.
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  const FormatCarteJeune formats[3] = {FormatCarteJeune::OccitanieAncien, FormatCarteJeune::Occitanie2016, FormatCarteJeune::Occitanie2017};
  for (int i = 0; i < 3; ++i)
    if (RadioFormats[i]->isChecked()) run_.Fichier.Format = formats[i];
  run_.CreerIndividus = CheckCreer->isChecked();
  // Read even when the combo is hidden; the value then goes with CreerIndividus false. An empty
  // combo gives 0, none.
  run_.Etablissement = idCombo(ComboEtab);
  // The stored setting as it is now ("Configuration" may have changed it
  // since the window opened).
  run_.MajIndivStatut = run_.LireParametres().majIndivStatut;
  bool ok = false;
  try {
    // Lives only as long as the try block: on an exception it is destroyed before the handler
    // runs, so the error message does not appear under the hourglass.
    SablierScope sablier;
    run_.Importer(EditFichier->text());
    ok = true;
  } catch (const std::exception& e) {
    afficherErreur(e);
  }
  // Reached after a failure too: the lines gathered before the stop go to the application log and
  // to the memo, then the function returns without the result window or a reload of the history.
  if (TLogger* log = ApplicationLog()) log->WriteLines(run_.Rapport, 1);
  // This run does not echo its report to Journal while it works, so the lines are added here in
  // one go. The Auvergne-Rhône-Alpes window has no such loop, as its run echoes each line itself.
  for (const QString& l : run_.Rapport) Memo->appendPlainText(l);
  if (!ok) return;
  afficherImport(S("Résultat de l'importation"));
}

void TTraiterFichierOccitanieForm::AssocierIndividu() {
  ExigerDroitFonction(FonctionImport);  // before the search, any question or write
  // The row is taken before the search window opens and used again after the update. Nothing in
  // between may sort or refill the grid. -1 means no current row.
  const int r = Grille->currentRow();
  if (r < 0) return;
  // Finds a cell by its column title, whatever the case, so the history query may change the order
  // of its columns but not these titles. A title that is not there gives an empty text, and an id
  // of 0.
  auto texte = [&](const char* col) {
    for (int i = 0; i < Grille->columnCount(); ++i)
      if (Grille->horizontalHeaderItem(i)->text().compare(S(col), Qt::CaseInsensitive) == 0)
        return Grille->item(r, i) ? Grille->item(r, i)->text() : QString();
    return QString();
  };
  const int ligne = texte("id").toInt();
  const QString dossier = texte("Dossier"), nom = texte("nom"), prenom = texte("prenom");
  TIndivInfo info;
  if (!ChoisirIndividu(info) || info.id <= 0) return;
  const QVariant actuel = run_.DossierIndividu(info.id);
  IUserInteraction& ui = UserInteraction::get();
  // Three cases, by the individual's present file number. None: a simple confirmation. The same as
  // the row's: a message and nothing is written. Another one: the user must agree to replace it.
  // With 1204 in the row, an individual without a number is linked after one question, one with
  // 1204 is left as he is, and one with 877 takes 1204 only after a yes. The comparison is on the
  // text the grid shows.
  if (actuel.isNull()) {
    if (ui.ask(S("Voulez vous associer l'individu sélectionné ") + info.nom + S(" ") + info.prenom +
                   S(" à l'individu de la ligne : Dossier = ") + dossier + S(" - Nom/prenom : ") + nom + S(" ") + prenom,
               windowTitle(), MsgButton::Oui | MsgButton::Non, MsgButton::Oui) != MsgButton::Oui)
      return;
  } else if (actuel.toString() == dossier) {
    ui.showMessage(S("l'individu sélectionné a déjà le numéro de dossier ") + actuel.toString(), windowTitle(),
                   MessageKind::Information, 0);
    return;
  } else if (ui.ask(S("L'individu séléctionné à déjà un numéro de dossier ") + actuel.toString() +
                        S(". Voulez vous remplacer son numéro par le dossier ") + dossier + S(" du fichier d'import ") + nom +
                        S(" ") + prenom,
                    windowTitle(), MsgButton::Oui | MsgButton::Non, MsgButton::Oui) != MsgButton::Oui) {
    return;
  }
  // Throws when the card number belongs to another individual; the grid below is then left
  // unchanged, in step with the database.
  run_.Associer(ligne, info.id);
  // Off while the two cells are written: if the grid is sorted by one of them, the first write
  // could move the row and the second would change a neighbour.
  Grille->setSortingEnabled(false);
  for (int i = 0; i < Grille->columnCount(); ++i) {
    const QString t = Grille->horizontalHeaderItem(i)->text().toLower();
    // Only the cells on screen are patched, the history is not read again. Under a status filter
    // the row therefore stays visible until the next refresh, although its status has changed.
    if (t == S("individu")) Grille->item(r, i)->setData(Qt::DisplayRole, info.id);
    if (t == S("statut")) Grille->item(r, i)->setData(Qt::DisplayRole, S("Carte mise à jour"));
  }
  Grille->setSortingEnabled(true);
}

void TTraiterFichierOccitanieForm::Parametres() {
  // A refused password ends here without a message. Both "Paramètres importation" and
  // "Configuration" come through this method, so the check covers both.
  if (!DemanderMotPasse(QString())) return;
  TFormConfig f(CreerDMConfig(), this);
  f.exec();
}

void TTraiterFichierOccitanieForm::Enregistrer() {
  // Before the test of the right, so the path is remembered for a profile that may not import as
  // well.
  ecrireFichierExportFiches(EditFichier->text());
  // The school's import settings follow the choices of a profile that may
  // import; anyone else's closing, and choices left as shown, leave them as
  // they are.
  if (!FonctionAccordee(FonctionImport)) return;
  // Without a change since opening nothing is written, so a value stored from elsewhere in the
  // meantime is not overwritten by the old one still on screen.
  if (idCombo(ComboEtab) == etabLu_ && CheckCreer->isChecked() == creerLu_) return;
  try {
    run_.EcrireParametres(idCombo(ComboEtab), CheckCreer->isChecked());
  } catch (const std::exception&) {
    // The settings are a convenience: the window closes anyway.
  }
}

// QDialog ends in done() for accept, reject and the title bar's cross alike, which is why the
// saving sits here and not on the "Fermer" button. The widgets are read before the base closes the
// dialog.
void TTraiterFichierOccitanieForm::done(int r) {
  Enregistrer();
  TFormModale::done(r);
}

// ---------------------------------------------------------------- Auvergne-Rhône-Alpes

TFormImportationCarteJeuneRhonesAlpes::TFormImportationCarteJeuneRhonesAlpes(QWidget* parent)
    : TFormImportCarteJeune(parent, S("Rhones Alpes")) {
  setObjectName(S("FormImportationCarteJeuneRhonesAlpes"));
  setWindowTitle(S("Importation fichier carte jeune Auvergne Rhônes Alpes"));
  resize(1000, 620);

  QVBoxLayout* m = ongletManuel();
  ajouterCaseCreer(m);
  auto* form = new QFormLayout;
  ComboEtab = nomme(new QComboBox(TabManuel), "ComboEtab");
  ComboDivision = nomme(new QComboBox(TabManuel), "ComboDivision");
  ComboEtab->setMinimumWidth(250);
  form->addRow(S("Etablissement"), ComboEtab);
  form->addRow(S("Division"), ComboDivision);
  m->addLayout(form);
  CheckBoxBadgeTempo = nomme(new QCheckBox(S("Enregistrer badge dans \"individu.badge_tempo\""), TabManuel), "CheckBoxBadgeTempo");
  CheckBoxBadgeIndividu = nomme(new QCheckBox(S("Renseigner badge.individu "), TabManuel), "CheckBoxBadgeIndividu");
  CheckUtf8 = nomme(new QCheckBox(S("Utf8ToAnsi"), TabManuel), "CheckUtf8");
  m->addWidget(CheckBoxBadgeTempo);
  m->addWidget(CheckBoxBadgeIndividu);
  auto* lu = new QHBoxLayout;
  lu->addWidget(CheckUtf8);
  lu->addSpacing(20);
  lu->addWidget(new QLabel(S("Nbr caractères UID à enregistrer"), TabManuel));
  SpinUID = nomme(new QSpinBox(TabManuel), "SpinUID");
  SpinUID->setRange(1, 20);
  // Starting value for the number of UID characters kept; it is not stored with the other choices,
  // so each opening starts from it again.
  SpinUID->setValue(10);
  lu->addWidget(SpinUID);
  lu->addStretch(1);
  m->addLayout(lu);
  ajouterBoutonsManuel(m, nullptr);
  // A child of the page but in none of its layouts: it lies over the other controls, and nothing
  // sizes it until the "?" button is clicked.
  PanelAide = nomme(new QWidget(TabManuel), "PanelAide");
  PanelAide->setAutoFillBackground(true);
  auto* pa = new QVBoxLayout(PanelAide);
  auto* texteAide = new QPlainTextEdit(PanelAide);
  texteAide->setReadOnly(true);
  texteAide->setPlainText(S("Format du fichier à importer (csv, séparateur ; ou , ou tabulation) :\n"
                            "Il doit y avoir 4 colonnes : numero carte;UID;nom;prenom\n"
                            "Une colonne dossier (numéro de dossier de l'élève) et une colonne opposition peuvent s'y ajouter.\n"
                            "La première ligne contient les titres des colonnes.\n\n"
                            "Si les lignes ne sont pas lues correctement (accents), cocher \"Utf8ToAnsi\"."));
  pa->addWidget(texteAide, 1);
  ButtonFermerAide = bouton(PanelAide, "ButtonFermerAide", S("Fermer"));
  pa->addWidget(ButtonFermerAide, 0, Qt::AlignRight);
  PanelAide->hide();

  // The first function puts the delete button at the right end of the filters; there are no extra
  // buttons in the lower row, hence the null.
  ongletHistorique(
      [this](QHBoxLayout* lf) {
        ButtonDelete = bouton(TabHistorique, "ButtonDelete", S("Supprimer"));
        ButtonDelete->setToolTip(S("Supprimer les enregistrements de ce jour"));
        lf->addWidget(ButtonDelete);
      },
      S("Dossier du fichier"), nullptr, S("Dossier des logs"));
  PageControl->setCurrentWidget(TabManuel);

  // Since no layout manages the panel, its size is taken from the page at each click, which
  // follows a resized window. The same button shows and hides it, and raise() puts it above its
  // siblings.
  connect(ButtonAide, &QPushButton::clicked, this, [this] {
    PanelAide->setGeometry(TabManuel->rect());
    PanelAide->setVisible(!PanelAide->isVisible());
    PanelAide->raise();
  });
  connect(ButtonFermerAide, &QPushButton::clicked, PanelAide, &QWidget::hide);
  // The imports' history is deleted with the imports' right.
  ButtonDelete->setEnabled(FonctionAccordee(FonctionImport));
  connect(ButtonDelete, &QPushButton::clicked, this, GuardedClick([this] { Supprimer(); }));
  // dernierFichier_ is set when an import starts, so the button does nothing until then. It keeps
  // the file of the last attempt, even a failed one, and not a path typed since.
  connect(ButtonOpenDirImport, &QPushButton::clicked, this, GuardedSlot([this] {
            if (!dernierFichier_.isEmpty()) OuvrirDocument(QFileInfo(dernierFichier_).path());
          }));
  // Does nothing until a run has given a log name; it opens the folder, not the log itself.
  connect(ButtonOpenLog, &QPushButton::clicked, this, GuardedSlot([this] {
            if (!run_.FichierLog.isEmpty()) OuvrirDocument(QFileInfo(run_.FichierLog).path());
          }));

  EditFichier->setText(fichierExportFiches());
  remplirCombo(ComboEtab, run_.Etablissements());
  remplirCombo(ComboDivision, run_.Divisions());
  ComboDivision->setCurrentIndex(0);
  try {
    // The option makes sense only where the card table has a column for the individual. When this
    // cannot be found out, the box is hidden and the option counts as off.
    CheckBoxBadgeIndividu->setVisible(run_.BadgeAColonneIndividu());
  } catch (const std::exception&) {
    CheckBoxBadgeIndividu->hide();
  }
  // May tick a box that was just hidden, which is why Importer() tests the visibility as well as
  // the tick.
  RestaureControles({CheckBoxBadgeTempo, CheckBoxBadgeIndividu});
  ouvrirHistorique();
  run_.Journal = [this](const QString& l) { Memo->appendPlainText(l); };
  // A copy of the function set just above, so the order of the two lines matters: the file
  // reader's messages then land in the same memo. A Journal replaced later would have to be copied
  // again.
  run_.Fichier.Journal = run_.Journal;
}

TFormImportationCarteJeuneRhonesAlpes::~TFormImportationCarteJeuneRhonesAlpes() = default;

void TFormImportationCarteJeuneRhonesAlpes::Importer() {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  // isHidden() tells only whether the box itself was hidden. isVisible() would also be false when
  // another tab is in front, and the user's tick would then be lost.
  run_.BadgeTempo = !CheckBoxBadgeTempo->isHidden() && CheckBoxBadgeTempo->isChecked();
  // Without the temporary badge column the run writes over the individual's main badge, so it
  // starts only on an explicit yes; the default answer is no and leaves everything untouched.
  if (!run_.BadgeTempo &&
      UserInteraction::get().ask(S("ATTENTION !!! : Les badges du fichier seront enregistrés dans le badge \"principal\" ou "
                                   "\"badge1\" de l'individu. Veuillez confirmer "),
                                 windowTitle(), MsgButton::Oui | MsgButton::Non, MsgButton::Non) != MsgButton::Oui)
    return;
  run_.Fichier.Format = FormatCarteJeune::RhonesAlpes;
  run_.Fichier.Utf8ToAnsi = CheckUtf8->isChecked();
  run_.Fichier.NbCaracteresUID = SpinUID->value();
  // Hidden and ticked can occur together, from stored settings; the option must then stay off, as
  // the column may not exist.
  run_.BadgeIndividu = !CheckBoxBadgeIndividu->isHidden() && CheckBoxBadgeIndividu->isChecked();
  run_.CreerIndividus = CheckCreer->isChecked();
  run_.Etablissement = idCombo(ComboEtab);
  run_.Division = idCombo(ComboDivision);
  // Noted before the run, so the file's folder can be opened after a failure, for instance to
  // correct the file.
  dernierFichier_ = EditFichier->text();
  try {
    SablierScope sablier;
    run_.ImporterAvecLog(EditFichier->text());
  } catch (const std::exception& e) {
    afficherErreur(e);
    // No result window or reload after an error; the memo already holds the lines the run echoed
    // until then.
    return;
  }
  // A log that could not be saved is not an import error: the result is shown in both cases and
  // only the caption tells which one it was.
  afficherImport(run_.ErreurLog.isEmpty() ? S("Résultat de l'importation - Le log est sauvé dans le fichier ") + run_.FichierLog
                                           : S("Résultat de l'importation - Le log n'a pas pu être sauvé : ") + run_.ErreurLog);
}

void TFormImportationCarteJeuneRhonesAlpes::Supprimer() {
  ExigerDroitFonction(FonctionImport);  // before the question
  if (UserInteraction::get().ask(S("Confirmez la suppression des enregistrements affichés"), windowTitle(),
                                 MsgButton::Oui | MsgButton::Non, MsgButton::Oui) != MsgButton::Oui)
    return;
  // Deletes by the filters and not by the rows in the grid. With status 0 the whole day goes, with
  // 6 only that day's error rows. The filters reload the grid whenever they change, so the two
  // normally agree.
  run_.SupprimerHistorique(DateImport->date(), idCombo(ComboStatut));
  AfficherHistorique();
}

void TFormImportationCarteJeuneRhonesAlpes::done(int r) {
  ecrireFichierExportFiches(EditFichier->text());
  try {
    // A hidden box is left out, so its stored choice survives an opening where the option was not
    // offered.
    if (!CheckBoxBadgeIndividu->isHidden()) SauveControles({CheckBoxBadgeTempo, CheckBoxBadgeIndividu});
    else SauveControles({CheckBoxBadgeTempo});
  } catch (const std::exception&) {
    // Settings that cannot be written: the boxes start unticked next time.
  }
  TFormModale::done(r);
}

// ---------------------------------------------------------------- Grand Est

TImportGrandEstForm::TImportGrandEstForm(QWidget* parent, const QString& dossierInstallation)
    : TFormModale(parent), run_(nullptr, dossierInstallation) {
  setObjectName(S("ImportGrandEstForm"));
  setWindowTitle(S("Importation de fichiers carte jeunes Grand Est"));
  resize(900, 640);
  AfficherResultat = afficherLignesParDefaut;
  // Replaceable, like AfficherResultat. The dialog opens in the folder of the ini file; an empty
  // result means cancelled.
  ChoisirFichier = [this] {
    return QFileDialog::getOpenFileName(this, S("Fichier à importer"), QFileInfo(run_.FichierIni()).path(),
                                        S("Fichiers csv (*.csv *.txt);;Tous les fichiers (*)"));
  };
  auto* v = new QVBoxLayout(this);
  auto* barre = new QMenuBar(this);
  QMenu* fichier = barre->addMenu(S("Fichier"));
  QAction* sauver = fichier->addAction(S("Sauver résultat"));
  QAction* recharger = fichier->addAction(S("Recharger résultat"));
  v->setMenuBar(barre);

  auto* haut = new QHBoxLayout;
  LabelModele = nomme(new QLabel(this), "LabelModele");
  ButtonReset = bouton(this, "ButtonReset", S("..."));
  ButtonReset->setToolTip(S("Reset Modele Badge"));
  ButtonReset->setMinimumWidth(40);
  ButtonReset->setMaximumWidth(40);
  CheckUID = nomme(new QCheckBox(S("Importer UID Myfare"), this), "CheckUID");
  ButtonCharger = bouton(this, "ButtonCharger", S("Charger fichier"));
  ButtonExecuter = bouton(this, "ButtonExecuter", S("Executer"));
  ButtonImprimer = bouton(this, "ButtonImprimer", S("Imprimer"));
  haut->addWidget(LabelModele);
  haut->addWidget(ButtonReset);
  haut->addSpacing(20);
  haut->addWidget(CheckUID);
  haut->addStretch(1);
  haut->addWidget(ButtonCharger);
  haut->addWidget(ButtonExecuter);
  haut->addWidget(ButtonImprimer);
  v->addLayout(haut);

  auto* filtres = nomme(new QGroupBox(this), "RadioGroupFiltre");
  auto* fl = new QHBoxLayout(filtres);
  // The index of a label is the filter number given to Filtrer(): 0 not handled, 1 handled, 2
  // errors. The order cannot change on its own.
  const char* libelles[3] = {"Individus non traités", "Individus traités", "Erreurs"};
  for (int i = 0; i < 3; ++i) {
    RadioFiltres[i] = new QRadioButton(S(libelles[i]), filtres);
    RadioFiltres[i]->setObjectName(S("RadioFiltre%1").arg(i));
    fl->addWidget(RadioFiltres[i]);
  }
  // Checked before the signals are connected further down, as AfficherLignes uses the group box
  // and the grid, which do not exist yet.
  RadioFiltres[0]->setChecked(true);
  LabelCompte = nomme(new QLabel(filtres), "LabelCompte");
  fl->addStretch(1);
  fl->addWidget(LabelCompte);
  v->addWidget(filtres);
  GroupGrille = nomme(new QGroupBox(this), "GroupGrille");
  auto* gl = new QVBoxLayout(GroupGrille);
  Grille = nouvelleGrille(GroupGrille);
  Grille->setContextMenuPolicy(Qt::ActionsContextMenu);
  // The same two actions serve the menu bar and the grid's right-click menu.
  Grille->addAction(sauver);
  Grille->addAction(recharger);
  gl->addWidget(Grille);
  v->addWidget(GroupGrille, 3);
  Memo = nomme(new QPlainTextEdit(this), "Memo");
  Memo->setReadOnly(true);
  Memo->setPlainText(TexteAide().join(QLatin1Char('\n')));
  v->addWidget(Memo, 2);

  // Switching filters fires toggled twice, once for the button going off and once for the one
  // going on; the test on `on` keeps it to one refresh.
  for (QRadioButton* r : RadioFiltres)
    connect(r, &QRadioButton::toggled, this, GuardedSlot([this](bool on) {
              if (on) AfficherLignes();
            }));
  connect(ButtonReset, &QPushButton::clicked, this, GuardedSlot([this] { Reset(); }));
  connect(ButtonCharger, &QPushButton::clicked, this, GuardedClick([this] { ChargerFichier(); }));
  connect(ButtonExecuter, &QPushButton::clicked, this, GuardedClick([this] { Executer(); }));
  ButtonExecuter->setEnabled(FonctionAccordee(FonctionImport));
  connect(ButtonImprimer, &QPushButton::clicked, this, GuardedSlot([this] { Imprimer(); }));
  connect(sauver, &QAction::triggered, this, GuardedSlot([this] { Sauver(); }));
  connect(recharger, &QAction::triggered, this, GuardedSlot([this] { Recharger(); }));
  // Reads the settings and may ask about the readers while the window is still being built, so the
  // question comes before the window is seen.
  Ouvrir();
  AfficherLignes();
}

TImportGrandEstForm::~TImportGrandEstForm() = default;

QStringList TImportGrandEstForm::TexteAide() {
  return {S("Préparation du fichier à importer :"),
          S("- fichier texte (csv), colonnes séparées par des points-virgules : nom, prénom, numéro de carte, id Mifare"),
          S("- les numéros de colonnes se comptent à partir de 0 (la première colonne est la colonne 0)"),
          S("- un individu est reconnu par son nom en majuscules et son premier prénom ; il n'est jamais créé"),
          S("- le fichier ImportCarteJeuneGrandEst.ini (section general) donne les colonnes : ColNom, ColPrenom, ColBadge,"),
          S("  ColidMifare, la première ligne lue PremiereLigne (0 quand le fichier n'a pas de ligne de titres) et le"),
          S("  modèle des lecteurs modeleBadgeApplicam (1 APPLICAM, 0 STID)")};
}

// The position of the checked button is the filter number; with none checked it falls back to 0.
int TImportGrandEstForm::filtre() const {
  for (int i = 0; i < 3; ++i)
    if (RadioFiltres[i]->isChecked()) return i;
  return 0;
}

void TImportGrandEstForm::Ouvrir() {
  run_.LireIni();
  // -1 means never asked. Any answer but yes counts as 0, and a stored value other than 0 or 1 is
  // brought back to 0: 1 stays 1, 5 becomes 0.
  int modele = run_.ModeleBadge;
  if (modele == -1)
    modele = UserInteraction::get().ask(S("Vos lecteurs de badges sont-ils des lecteurs de marque APPLICAM (utiliser avant 2012) ? "),
                                        windowTitle(), MsgButton::Oui | MsgButton::Non, MsgButton::Non) == MsgButton::Oui
                 ? 1
                 : 0;
  else
    modele = modele == 1 ? 1 : 0;
  // Written back every time, so the question is asked once and then not again until Reset stores
  // -1.
  run_.EcrireModeleBadge(modele);
  LabelModele->setText(modele == 1 ? S("Lecteur de marque APPLICAM") : S("Lecteur de marque STID"));
}

void TImportGrandEstForm::Reset() {
  if (UserInteraction::get().ask(S("Réinitialiser modèle badge et relancer le programme ?"), windowTitle(),
                                 MsgButton::Oui | MsgButton::Non, MsgButton::Non) != MsgButton::Oui)
    return;
  // -1 makes the next opening ask again. The window closes because its label and its run still
  // hold the old model.
  run_.EcrireModeleBadge(-1);
  SetModalResult(QDialog::Rejected);
}

void TImportGrandEstForm::ChargerFichier() {
  IUserInteraction& ui = UserInteraction::get();
  if (!CheckUID->isChecked() &&
      ui.ask(S("Voulez vous importer l' id Mifare de la carte (le colonne \"idMifare\" doit exister)"), windowTitle(),
             MsgButton::Oui | MsgButton::Non, MsgButton::Oui) == MsgButton::Oui)
    CheckUID->setChecked(true);
  // Loads an empty list before the file is chosen, so a cancelled choice has to redraw the grid as
  // well before returning.
  run_.ChargerLignes({});
  const QString f = ChoisirFichier();
  if (f.isEmpty()) {
    AfficherLignes();
    return;
  }
  // The UID choice and the emptied memo must be in place before the load: what the memo shows
  // afterwards is the errors of this file alone.
  run_.ImporterUID = CheckUID->isChecked();
  run_.Memo.clear();
  run_.ChargerFichier(f);
  Memo->setPlainText(run_.Memo.join(QLatin1Char('\n')));
  run_.CDS().SetFiltered(false);
  AfficherLignes();
  QStringList ini;
  // The ini file is shown as it is on disk, so the user can compare its column numbers with the
  // rows just loaded. If it cannot be opened, an empty list is shown and the question still
  // follows.
  QFile fi(run_.FichierIni());
  if (fi.open(QIODevice::ReadOnly)) ini = QString::fromUtf8(fi.readAll()).split(QRegularExpression(S("\r?\n")));
  AfficherResultat(ini, S("Fichier ImportCarteJeuneGrandEst.ini"), S("Vérifier l'ordre et le numéro des colonnes"));
  const QString nomIni = S("\"ImportCarteJeuneGrandEst.ini\"");
  // A "no" does not unload the rows. The column numbers are read by LireIni when the window opens,
  // so a corrected ini file counts only after closing and reopening, which is what the message
  // asks for.
  if (ui.ask(S("Le numéro des colonnes du fichier ") + nomIni + S(" est il correcte par rapport au fichier à importer ?") + S("\n") +
                 S("Attention : le numéro correspondant à la 1iere colonne dans le fichier ini est 0 et non 1"),
             windowTitle(), MsgButton::Oui | MsgButton::Non, MsgButton::Oui) != MsgButton::Oui) {
    ui.showMessage(S("Modifier le numéro des colonnes du fichier ") + nomIni + S("\n") +
                       S(" Puis fermer la fenêtre d'import et réouvrez là, pour relancer l'importation"),
                   windowTitle(), MessageKind::Information, 0);
    OuvrirDocument(run_.FichierIni());
  }
}

void TImportGrandEstForm::Executer() {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  // Taken again, since the box may have been changed after the load.
  run_.ImporterUID = CheckUID->isChecked();
  {
    // The inner block ends the hourglass before the results are shown. An exception from the run
    // skips the refresh below, so memo and grid keep their former content.
    SablierScope sablier;
    run_.Executer();
  }
  Memo->setPlainText(run_.Memo.join(QLatin1Char('\n')));
  // Checking a button that is already checked fires no signal, so the refresh is called directly
  // in that case. Otherwise the change of button triggers it, and calling it too would fill the
  // grid twice.
  if (RadioFiltres[0]->isChecked()) AfficherLignes();
  else RadioFiltres[0]->setChecked(true);
}

void TImportGrandEstForm::AfficherLignes() {
  const int f = filtre();
  // Sets the filter on the data set itself, so the loop below meets only the rows of the chosen
  // group and their number is the count shown.
  run_.Filtrer(f);
  GroupGrille->setTitle(TImportCarteJeuneGrandEst::TitreFiltre(f));
  TableCartesJeunes t;
  // These titles are also the field names read below; renaming one for display would break
  // FieldByName.
  t.colonnes = QStringList{S("nom"), S("prenom"), S("badge"), S("idmifare"), S("NFind")};
  ClientDataSet& cds = run_.CDS();
  for (cds.First(); !cds.Eof(); cds.Next()) {
    QVariantList l;
    for (const QString& c : t.colonnes) l << cds.FieldByName(c).Value();
    t.lignes << l;
  }
  // The loop leaves the cursor past the last row; it is put back on the first one for the next
  // user of the shared data set.
  cds.First();
  RemplirGrilleCartesJeunes(Grille, t);
  LabelCompte->setText(TImportCarteJeuneGrandEst::TexteCompte(f, int(t.lignes.size())));
}

void TImportGrandEstForm::Imprimer() {
  AfficherResultat(lignesGrille(Grille), windowTitle(), GroupGrille->title());
}

void TImportGrandEstForm::Sauver() { run_.Sauver(); }

void TImportGrandEstForm::Recharger() {
  run_.Recharger();
  // Reloaded rows are not on screen by themselves; this applies the checked filter to them and
  // refills the grid.
  AfficherLignes();
}

void TImportGrandEstForm::done(int r) {
  try {
    // Runs at each closing, also after Reset, and before the base closes the dialog.
    run_.Sauver();
  } catch (const std::exception&) {
    // The result file is a convenience: the window closes anyway.
  }
  TFormModale::done(r);
}

// The texts are the keys the windows are registered under, written by hand beside each class:
// renaming a class does not change its key.
void EnregistrerFenetresCartesJeunesImport() {
  EnregistrerDialogue<TTraiterFichierOccitanieForm>("TTraiterFichierOccitanieForm");
  EnregistrerDialogue<TFormImportationCarteJeuneRhonesAlpes>("TFormImportationCarteJeuneRhonesAlpes");
  EnregistrerDialogue<TImportGrandEstForm>("TImportGrandEstForm");
}
