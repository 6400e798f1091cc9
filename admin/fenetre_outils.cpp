/*
 * Builds the administration tools window with its tabs, a request console that a smaller window
 * also hosts, and a separate selection window that reads without writing. A button leads either to
 * another dialog, created from its class name, or to a handler of the window. In the console, the
 * typed text goes into the history, then to the engine, and the requests are saved when the
 * hosting window ends. The selection window opens a connection of its own, copies the rows into a
 * dataset it keeps, then shows that copy or writes it to a csv file.
 */
#include "admin/fenetre_outils.h"
#include "admin/data_module_grant.h"
#include "admin/fenetre_outils_regles.h"
#include "admin/fenetres_infos.h"
#include "admin/outils_forms.h"
#include "app/data/cdm.h"
#include "app/data/modele_form.h"
#include "app/session/droits_actions.h"
#include "app/session/droits_tables.h"
#include "app/window_classes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/constants.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/messages.h"
#include "foundation/common/files_folders.h"
#include "foundation/data/dataset_export.h"
#include "foundation/data/dbexpress_connection.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/memo_info_form.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/skin_unit.h"
#include "foundation/ui/zyl_date_edit.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include "foundation/data/workstation_paths.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include "platform/db/db_error.h"
#include "platform/db/requete_lecture.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/ligne_boutons.h"
#include <QtCore/QDir>
#include <algorithm>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// The hourglass for the scope.
struct Sablier {
  // Qt stacks override cursors, so each set needs exactly one restore. Tying the pair to a scope
  // keeps the count right when the work throws.
  Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Sablier() { QApplication::restoreOverrideCursor(); }
};

// `corps` over the window, "Fermer" at the bottom right closing it.
QPushButton* corpsEtFermer(TFormModale* form, QWidget* corps) {
  // Installing the layout on the form makes the form the parent of `corps` and of the button, so
  // both are destroyed with it. The body has the stretch of 1 and takes the spare height; the
  // button row keeps its own.
  auto* fermer = new QPushButton(S("Fermer"), form);
  fermer->setObjectName(S("ButtonFermer"));
  QObject::connect(fermer, &QPushButton::clicked, form, [form] { form->SetModalResult(ModalResult::mrOk); });
  auto* layout = new QVBoxLayout(form);
  layout->addWidget(corps, 1);
  layout->addLayout(LigneBoutons({}, {fermer}));
  return fermer;
}

// The console's requests saved as the window closes; a failure is shown and
// the window closes all the same.
void enregistrerRequetes(TSQLFrame& console) {
  try {
    console.EnregistrerRequetes();
  } catch (const Error& e) {
    AfficheMessageErreur(e.message());
  }
}

// The install folder of the loaded settings wins. Without settings, or with an empty path in them,
// the workstation's default folder is used, so the console has a folder in both cases.
QString dossierUtilisateur() {
  if (GlobalIni() && !GlobalIni()->InstallPath().isEmpty()) return GlobalIni()->InstallPath();
  return WorkstationPaths::DefaultInstallFolder();
}

// The folder of the workstation's settings file in use.
QString dossierReglages() {
  return GlobalIni() ? QFileInfo(GlobalIni()->IniFilePath()).absolutePath() : QString();
}

// Turns a missing central module into an Error with a readable message, where a plain dereference
// would crash. The returned reference is borrowed, the module is not owned here.
Tcdm& module() {
  if (!cdm()) throw Error(S("Module central non créé"));
  return *cdm();
}

}  // namespace

// Shows a window known by its class name and returns what its exec gives. The result is also 0
// when no window could be made and when the window is not a dialog, so 0 alone does not tell a
// cancel from these cases.
int OuvrirDialogueClasse(const QString& classe, const QString& titre, const QList<QPair<QByteArray, QVariant>>& proprietes) {
  const FabriqueFenetre* f = TrouverClasseFenetre(classe);
  // A class that is not registered, or registered without a factory, gets the waiting window under
  // the same title, so a button still opens something.
  std::unique_ptr<QWidget> w(f && f->Creer ? f->Creer(-1, -1) : CreerFenetreAttente(classe, titre, GenreFenetre::Dialogue));
  if (!w) return 0;
  // The unique_ptr owns the window. If closing it also deleted it, the pointer would free it a
  // second time on return.
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  // The values arrive after the constructor has run and before the window is shown, so the window
  // cannot read them while being built. Qt accepts an undeclared name as a dynamic property, so a
  // misspelt one raises no error.
  for (const auto& p : proprietes) w->setProperty(p.first.constData(), p.second);
  if (auto* d = qobject_cast<QDialog*>(w.get())) return d->exec();
  // A window that is not a dialog: shown modally until it hides (a close it
  // refuses, a record still being typed, leaves it shown).
  MontrerModal(w.get());
  return 0;
}

// ====================================================================== TSQLFrame

TSQLFrame::TSQLFrame(QWidget* parent, const QString& dossier)
    : QFrame(parent),
      console_(dossier.isEmpty() ? dossierUtilisateur() : dossier),
      CDSExec(std::make_unique<TZylClientDataSet>()),
      CDSSelect(std::make_unique<TZylClientDataSet>()) {
  setObjectName(S("SQLFrame1"));
  GroupBoxRequetes = new QGroupBox(S("Sélectionner la requête ou la saisir dans le cadre du bas"), this);
  ListBoxSQL = new QListWidget(GroupBoxRequetes);
  ListBoxSQL->setObjectName(S("ListBoxSQL"));
  // Routes the list's key presses through eventFilter, which turns the Delete key into the
  // "Supprimer" action.
  ListBoxSQL->installEventFilter(this);
  ButtonAddRequest = new QPushButton(S("Ajouter la requête"), GroupBoxRequetes);
  ButtonUpdateRequest = new QPushButton(S("Mettre à jour la requête"), GroupBoxRequetes);
  ButtonDelete = new QPushButton(S("Supprimer"), GroupBoxRequetes);
  ButtonAddRequest->setObjectName(S("ButtonAddRequest"));
  ButtonUpdateRequest->setObjectName(S("ButtonUpdateRequest"));
  ButtonDelete->setObjectName(S("ButtonDelete"));
  auto* boutonsListe = new QVBoxLayout;
  boutonsListe->addWidget(ButtonAddRequest);
  boutonsListe->addWidget(ButtonUpdateRequest);
  boutonsListe->addWidget(ButtonDelete);
  boutonsListe->addStretch(1);
  auto* groupe = new QHBoxLayout(GroupBoxRequetes);
  groupe->addWidget(ListBoxSQL, 1);
  groupe->addLayout(boutonsListe);

  comboSQLOld = new QComboBox(this);
  comboSQLOld->setObjectName(S("comboSQLOld"));
  comboSQLOld->setMaxVisibleItems(15);
  // The history entries hold whole statements. With this policy the combo asks for the width of
  // about 20 characters, where sizing to the contents would let one long statement widen the
  // window.
  comboSQLOld->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  comboSQLOld->setMinimumContentsLength(20);
  ButtondeleteBase = new QPushButton(S("-"), this);
  ButtonDelAll = new QPushButton(S("- -"), this);
  ButtondeleteBase->setObjectName(S("ButtondeleteBase"));
  ButtonDelAll->setObjectName(S("ButtonDelAll"));
  ButtondeleteBase->setFixedWidth(40);
  ButtonDelAll->setFixedWidth(40);
  auto* historique = new QHBoxLayout;
  historique->addWidget(new QLabel(S("Historique :"), this));
  historique->addWidget(comboSQLOld, 1);
  historique->addWidget(ButtondeleteBase);
  historique->addWidget(ButtonDelAll);

  MemoSQL = new QPlainTextEdit(this);
  MemoSQL->setObjectName(S("MemoSQL"));
  MemoSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
  Executer = new QPushButton(S("Executer"), this);
  Executer->setObjectName(S("Executer"));
  auto* execution = new QHBoxLayout;
  execution->addStretch(1);
  execution->addWidget(Executer);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(GroupBoxRequetes, 2);
  layout->addLayout(historique);
  layout->addWidget(MemoSQL, 3);
  layout->addLayout(execution);

  connect(Executer, &QPushButton::clicked, this, GuardedSlot([this] { ExecuterClick(); }));
  // The memo shows the highlighted request, reached by a key as by a click:
  // "Mettre à jour" and "Supprimer" act on that one.
  connect(ListBoxSQL, &QListWidget::itemSelectionChanged, this, GuardedSlot([this] {
            // The signal also comes when the selection becomes empty, for instance once the last
            // request is removed. Without this test ListBoxSQLClick would then ask the user to
            // select a request.
            if (requeteChoisie()) ListBoxSQLClick();
          }));
  connect(ButtonAddRequest, &QPushButton::clicked, this, GuardedSlot([this] { AjouterRequeteClick(); }));
  connect(ButtonUpdateRequest, &QPushButton::clicked, this, GuardedSlot([this] { MettreAJourRequeteClick(); }));
  connect(ButtonDelete, &QPushButton::clicked, this, GuardedSlot([this] { SupprimerRequeteClick(); }));
  // The activated signal comes from a choice by the user and not from setCurrentIndex, so
  // refilling the history after an execution does not overwrite the memo.
  connect(comboSQLOld, &QComboBox::activated, this, GuardedSlot([this](int i) { HistoriqueChoisi(i); }));
  connect(ButtondeleteBase, &QPushButton::clicked, this, GuardedSlot([this] { SupprimerHistoriqueClick(); }));
  connect(ButtonDelAll, &QPushButton::clicked, this, GuardedSlot([this] { ViderHistoriqueClick(); }));

  // The display of a result is held in a replaceable function. ExecuterClick goes through it, so a
  // caller can take over what happens to the rows without touching the execution.
  AfficherResultat = [](DataSet& ds, const QString& caption, const QString& message) {
    AfficherResultatDataset(ds, caption, message);
  };
  BindToGlobalConnection(*CDSExec);
  BindToGlobalConnection(*CDSSelect);
  // Loading must come before the two fills, which copy what the console holds at that moment.
  console_.Charger();
  remplirListe();
  remplirHistorique();
}

TSQLFrame::~TSQLFrame() = default;

// The rows follow the order of Requetes, but the handlers find a request again by the text of its
// row. A designation therefore acts as a key and has to stay unique, which AjouterRequeteClick
// checks.
void TSQLFrame::remplirListe() {
  ListBoxSQL->clear();
  for (const TRequeteSQL& r : console_.Requetes) ListBoxSQL->addItem(r.Designation);
}

void TSQLFrame::remplirHistorique() {
  // The refill keeps the combo's rows in step with Historique: row 3 of one is entry 3 of the
  // other. HistoriqueChoisi and SupprimerHistoriqueClick use the combo's index directly on that
  // basis, so any change to Historique must be followed by this call.
  const QSignalBlocker bloque(comboSQLOld);
  comboSQLOld->clear();
  comboSQLOld->addItems(console_.Historique);
}

QStringList TSQLFrame::lignesMemo() const {
  const QString texte = MemoSQL->toPlainText();
  // Splitting an empty text would give one empty line, not none, and ExecuterClick would no longer
  // see that there is nothing to run. A text "a" followed by a line end gives two lines, the
  // second empty.
  if (texte.isEmpty()) return {};
  return texte.split(QLatin1Char('\n'));
}

void TSQLFrame::ExecuterClick() {
  const QStringList lignes = lignesMemo();
  if (lignes.isEmpty()) {
    AfficheMessage(S("Choisissez un traitement"));
    return;
  }
  // The text enters the history before it runs, so a statement the engine refuses can still be
  // picked up again and corrected.
  console_.AjouterHistorique(lignes);
  remplirHistorique();
  comboSQLOld->setCurrentIndex(0);
  // A history that cannot be written is reported and no more: the statement still runs.
  try {
    console_.EnregistrerHistorique();
  } catch (const Error& e) {
    AfficheMessage(e.message());
  }
  Sablier sablier;
  const QString sql = TConsoleSQL::Instruction(lignes);
  try {
    // The engine says what is a select; anything else, and a select that
    // writes (a generator moved, a selectable block's update), may write in
    // ways no text check sees (a statement built in a block, a schema
    // change): the tools' right.
    const bool select = TConsoleSQL::EstSelect(CDSSelect->BoundAttachment(), sql);
    // Anything but a select needs the right without its text being examined. A select needs it
    // when the text analysis finds a write. The check stands before both branches, so a refusal
    // leaves the statement unexecuted.
    if (!select || EcritQuelqueChose(LireEcrituresSql(sql))) ExigerDroitFonction(FonctionOutils);
    if (select) {
      // The dataset may still be open from an earlier run that threw before reaching the Close
      // below.
      CDSSelect->Close();
      CDSSelect->OpenSQL(sql);
      const int n = CDSSelect->RecordCount();
      // The result is shown modally, so the user needs the normal cursor meanwhile. The hourglass
      // is set again afterwards because the destructor of `sablier` will restore once more, and
      // the stack of cursors must hold an entry for it. The other branch does the same around its
      // message.
      QApplication::restoreOverrideCursor();
      AfficherResultat(*CDSSelect, QString::number(n) + S(" enregistrements"), sql);
      QApplication::setOverrideCursor(Qt::WaitCursor);
      CDSSelect->Close();
    } else {
      CDSExec->ExecSQL(sql);
      QApplication::restoreOverrideCursor();
      AfficheMessage(S("terminé"));
      QApplication::setOverrideCursor(Qt::WaitCursor);
    }
  } catch (const DbError& e) {
    // The engine's answer to the text typed, said in the user's words.
    throw Error(MessageRequeteRefuseeParLaBase(e.message()));
  }
}

// The highlighted request: a row the list merely has the focus on (none
// chosen yet) is not one.
QListWidgetItem* TSQLFrame::requeteChoisie() const {
  const QList<QListWidgetItem*> choisies = ListBoxSQL->selectedItems();
  return choisies.isEmpty() ? nullptr : choisies.first();
}

void TSQLFrame::ListBoxSQLClick() {
  QListWidgetItem* item = requeteChoisie();
  if (!item) {
    AfficheMessage(S("Sélectionner un traitement"));
    return;
  }
  // The index is negative when the console has no request of that name; the memo then keeps its
  // text.
  const int i = console_.IndexRequete(item->text());
  if (i >= 0) MemoSQL->setPlainText(console_.Requetes[i].Lignes.join(QLatin1Char('\n')));
}

void TSQLFrame::AjouterRequeteClick() {
  // Asks again until a designation is usable. An empty entry leaves without adding anything, an
  // invalid character starts a new round, and an existing name lets the user choose between
  // another try and giving up.
  for (;;) {
    const QString designation = SaisirTexte(S("Requête"), S("Saisissez la désignation du traitement"));
    if (designation.isEmpty()) return;
    // The designation names the request's file.
    if (NomFichierValide(designation) != designation) {
      AfficheMessage(S("La désignation ne peut pas contenir les caractères \" / < > ? \\ |"));
      continue;
    }
    // Another request's file (the same name once its blanks around are
    // dropped) would be written over: that request.
    const QString fichier = console_.FichierRequete(designation);
    // Compares file names and not designations, since two different designations can lead to one
    // file. An empty file name is never taken as a match; it would otherwise make unrelated
    // requests look like duplicates.
    const bool memeFichier = std::any_of(console_.Requetes.begin(), console_.Requetes.end(), [&](const TRequeteSQL& r) {
      return !fichier.isEmpty() && console_.FichierRequete(r.Designation) == fichier;
    });
    if (console_.IndexRequete(designation) >= 0 || memeFichier) {
      // Agreeing means typing another designation, so it goes back to the question. Declining
      // leaves the existing request as it was.
      if (Confirmer(S("Cette désignation existe déjà, voulez vous en saisir une autre !"))) continue;
      return;
    }
    console_.DefinirRequete(designation, lignesMemo());
    remplirListe();
    // Counts on the new request being the last of Requetes. Selecting its row raises the selection
    // signal, which loads the memo from the request just stored.
    ListBoxSQL->setCurrentRow(ListBoxSQL->count() - 1);
    return;
  }
}

void TSQLFrame::MettreAJourRequeteClick() {
  QListWidgetItem* item = requeteChoisie();
  if (!item) {
    AfficheMessage(S("Sélectionner un traitement"));
    return;
  }
  // Replaces the lines of the highlighted request with the whole memo, under the same designation.
  // An empty memo is accepted and gives a request without lines.
  console_.DefinirRequete(item->text(), lignesMemo());
}

void TSQLFrame::SupprimerRequeteClick() {
  QListWidgetItem* item = requeteChoisie();
  if (!item) {
    AfficheMessage(S("Sélectionner un traitement"));
    return;
  }
  // The console's entry goes first, while the item still exists to give its text, and so that a
  // selection change raised by the removal of the row finds the console already up to date.
  // takeItem hands the item over to the caller, hence the delete.
  console_.SupprimerRequete(item->text());
  delete ListBoxSQL->takeItem(ListBoxSQL->row(item));
}

void TSQLFrame::HistoriqueChoisi(int index) {
  if (index < 0 || index >= console_.Historique.size()) return;
  // A history entry keeps a statement of several lines as one string; it is split back into its
  // lines here, then joined with line ends for the memo.
  MemoSQL->setPlainText(DepuisCommaText(console_.Historique[index]).join(QLatin1Char('\n')));
}

void TSQLFrame::SupprimerHistoriqueClick() {
  // An empty combo has the index -1, which the next test turns away. After a removal the refill
  // leaves the first remaining entry current.
  const int i = comboSQLOld->currentIndex();
  if (i < 0 || i >= console_.Historique.size()) return;
  console_.Historique.removeAt(i);
  remplirHistorique();
}

void TSQLFrame::ViderHistoriqueClick() {
  if (!ConfirmerOuiNon(S("Attention, confirmez la suppression de toutes les lignes ?"), false)) return;
  console_.Historique.clear();
  remplirHistorique();
}

void TSQLFrame::EnregistrerRequetes() { console_.EnregistrerRequetes(); }

bool TSQLFrame::eventFilter(QObject* o, QEvent* e) {
  if (o == ListBoxSQL && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
    // An event filter is called by Qt's event delivery just as a slot is, so the action takes the
    // same guard as the buttons, built and called on the spot. Returning true stops the key from
    // reaching the list as well.
    GuardedSlot([this] { SupprimerRequeteClick(); })();
    return true;
  }
  return QFrame::eventFilter(o, e);
}

// ====================================================================== TFOutils

std::function<void(int)>& TFOutils::Attente() {
  // Returns a reference to one shared function, created at the first call, so that assigning to
  // Attente() replaces the wait for the whole program. TerminerApplication and the file choosers
  // of TFormSelectSQL follow the same pattern.
  static std::function<void(int)> attente = AttendreSansSaisie;
  return attente;
}

std::function<void()>& TFOutils::TerminerApplication() {
  static std::function<void()> terminer = [] { QCoreApplication::exit(0); };
  return terminer;
}

QPushButton* TFOutils::bouton(QWidget* parent, const char* nom, const QString& texte, const std::function<void()>& action) {
  auto* b = new QPushButton(texte, parent);
  b->setObjectName(QString::fromLatin1(nom));
  connect(b, &QPushButton::clicked, this, GuardedSlot(action));
  // The object name is the key, so two buttons with one name would leave just the later one in the
  // map. The constructor looks up "Button3" and "Button4" here to set whether they are enabled.
  Boutons.insert(b->objectName(), b);
  return b;
}

TFOutils::TFOutils(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("FOutils"));
  setWindowTitle(S("Outils"));
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(S("PageControl1"));

  // The dialogs of the other subsystems, by class name.
  auto dialogue = [this](const char* nom, const QString& texte, const char* classe,
                         QList<QPair<QByteArray, QVariant>> proprietes = {}) {
    // The class name is converted at once and the click handler keeps copies of the text and the
    // properties, because it runs long after the arguments of this call are gone. The buttons
    // start without a parent; the layout that receives them gives them one.
    const QString c = QString::fromLatin1(classe);
    return bouton(nullptr, nom, texte, [c, texte, proprietes] { OuvrirDialogueClasse(c, texte, proprietes); });
  };

  // ---- "Sauvegarde"
  PageSauvegarde = new QWidget;
  {
    auto* g = new QGridLayout(PageSauvegarde);
    // The same dialog class can serve several entries: the property set on it before it is shown
    // selects the variant, here the simple mode.
    g->addWidget(dialogue("Btnsave", S("Sauvegarde simple"), "TFSauvegarde", {{"ModeSimple", true}}), 0, 0);
    g->addWidget(dialogue("Btnrestore", S("Restauration simple"), "TFRestauration", {{"ModeSimple", true}}), 1, 0);
    auto* aide = bouton(nullptr, "btnHelp", S("?"), [] {
      TFMemoInfo::ShowMemoInfo(ExplicationSauvegardeSimple(), S("Sauvegarde simple"));
    });
    aide->setFixedWidth(40);
    g->addWidget(aide, 0, 1);
    g->addWidget(bouton(nullptr, "Button3", S("Réindexation de la base"), [this] { ReindexationClick(); }), 2, 0);
    g->addWidget(bouton(nullptr, "Button4", S("Réindexation de la base : programme externe "),
                        [this] { ReindexationExterneClick(); }), 3, 0);
    g->setColumnStretch(2, 1);
    g->setRowStretch(4, 1);
  }

  // ---- "Divers"
  PageDivers = new QWidget;
  {
    auto* trig = new QGroupBox(S("Trigger , index"));
    auto* lt = new QVBoxLayout(trig);
    lt->addWidget(bouton(trig, "ButtonTriggerActif", S("Vérifier si triggers actifs"), [this] { TriggersClick(); }));
    lt->addWidget(bouton(trig, "ButtonIndexActif", S("Vérifier si index actifs"), [this] { IndexClick(); }));
    lt->addWidget(bouton(trig, "ButtonGenerators", S("Mettre à jour les générateurs"), [this] { GenerateursClick(); }));
    GridResultat = new QTableWidget(0, 1, trig);
    GridResultat->setObjectName(S("GridResultat"));
    GridResultat->setHorizontalHeaderLabels({S("Nom")});
    GridResultat->horizontalHeader()->setStretchLastSection(true);
    GridResultat->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lt->addWidget(GridResultat, 1);

    auto* supp = new QGroupBox(S("Suppression enregistrements"));
    auto* ls = new QVBoxLayout(supp);
    ls->addWidget(dialogue("ButtonDeleteMouv", S("Supprimer des mouvements"), "TFormDeleteMouv"));
    ls->addWidget(dialogue("ButtonDeletePassage", S("Supprimer des passages"), "TFormDeletePassage"));
    ls->addWidget(dialogue("ButtonDeleteHomonymieDivision", S("Supprimer homonymie sur division "),
                           "TFormDeleteDivisionHomonyme"));
    ls->addWidget(dialogue("ButtonUndoTraitementBourses", S("Supprimer traitement des bourses"), "TDeletetraiteBourseForm"));
    ls->addStretch(1);

    auto* clo = new QGroupBox(S("Clôture"));
    auto* lc = new QVBoxLayout(clo);
    lc->addWidget(bouton(clo, "ButtonForcerSoldeAnterieur", S("Solde antérieur = solde clôturé"),
                         [this] { SoldesCloturesClick(); }));
    lc->addWidget(bouton(clo, "ButtonAideEgalSommeAidesIndiv", S("Aide déduit = somme Aides individuelles"),
                         [] { LancerVerificationAides(); }));

    auto* div = new QGroupBox(S("Divers"));
    auto* ld = new QGridLayout(div);
    QList<QPushButton*> b;
    b << dialogue("ButtonResetPMCafet", S("Remise à zéro comptes cafétéria"), "TFResetPMCafet")
      << dialogue("ButtonExportConsoCafet", S("Extraction consommé cafétéria"), "TFExportConsoCafet")
      << dialogue("ButtonExportIndividu", S("Extraction informations individus"), "TFExportIndividusTexte")
      << dialogue("ButtonImportIndividus", S("Importation informations individus"), "TFImportIndividusTexte")
      << dialogue("ButtonPhotosPath", S("Répertoire des photos"), "TFormPhotosPath")
      << dialogue("ButtonAttributionBadge", S("Attribution badge"), "TAttributionBadgeForm")
      << dialogue("ButtonDeleteIndividus", S("Suppression individus"), "TDeleteIndividuForm")
      << bouton(div, "ButtonCreateMPResto", S("Création des portes monnaies resto"), [this] { PorteMonnaiesClick(); })
      << bouton(div, "ButtonDeleteIBANDot", S("Supprimer les \"points\" des IBAN"), [this] { RibClick(); })
      << dialogue("ButtonresponsableCopie", S("Responsables : copier"), "TFormResponsablesCopie");
    // Fills the grid column by column, five buttons to a column. Button 7 of the list, the
    // creation of the resto purses, lands on row 7 % 5 = 2 of column 7 / 5 = 1.
    for (int i = 0; i < b.size(); ++i) ld->addWidget(b[i], i % 5, i / 5);

    auto* autres = new QHBoxLayout;
    autres->addWidget(bouton(nullptr, "ButtonGRANT", S("GRANT database"), [this] { GrantClick(); }));
    autres->addWidget(dialogue("ButtonPassagesManuelsMultiples", S("Passages manuels multiples"),
                               "TFormPassagesManuels_MultiIndividus"));
    autres->addWidget(dialogue("ButtonAttribuerbadge", S("Attribuer badge"), "TAttribuerBadgeForm"));
    autres->addStretch(1);

    auto* g = new QGridLayout(PageDivers);
    // The trigger and index group spans the three rows on the left, opposite the three groups
    // stacked on the right. Its grid of names thus gets the full height.
    g->addWidget(trig, 0, 0, 3, 1);
    g->addWidget(supp, 0, 1);
    g->addWidget(clo, 1, 1);
    g->addWidget(div, 2, 1);
    g->addLayout(autres, 3, 0, 1, 2);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 2);
  }

  // ---- "Requête"
  PageRequete = new QWidget;
  SQLFrame1 = new TSQLFrame(PageRequete);
  (new QVBoxLayout(PageRequete))->addWidget(SQLFrame1);

  // ---- "Quotient familial"
  PageQuotient = new QWidget;
  {
    auto* l = new QVBoxLayout;
    l->addWidget(bouton(nullptr, "ButtonUpdateTrancheIndividus",
                        S("Mettre  à jour le quotient avec l'enregistrement 'Tranche'"),
                        [] { LancerVerificationTranches(false); }));
    l->addWidget(dialogue("ButtonAddPassages", S("Ajouter des passages manuels"), "TFormAjouterPassages"));
    l->addWidget(dialogue("ButtonResaInutiliser", S("Réservations inutilisées : Ajouter des passages"),
                          "TFEtatPassagesListePresences",
                          {{"Service", 4}, {"Mode", S("reservationsInutiliseesAjout")}}));
    l->addWidget(bouton(nullptr, "ButtonOGILTrimestre",
                        S("Suite clôture, Mettre à jour le trimestre des enregistrements \"tranche\""),
                        [] { LancerReportOgilTrimestre(); }));
    l->addWidget(bouton(nullptr, "ButtonListeWrongTrancheJ", S("Liste des individus en tranche J au lieu de tranche X"),
                        [] { LancerVerificationTranches(true); }));
    l->addWidget(bouton(nullptr, "ButtonmajROTcourant", S("Metter à jour les Remises d'ordre du T Courant"),
                        [] { LancerMajRemisesOrdreTrimestreCourant(); }));
    l->addStretch(1);
    // The frame is created whether or not the family quotient is in use, so the pointer stays
    // valid; its preparation waits for the test further down.
    QuotientFamililaUtils_Frame1 = new TQuotientFamililaUtils_Frame(PageQuotient);
    QuotientFamililaUtils_Frame1->setObjectName(S("QuotientFamililaUtils_Frame1"));
    auto* h = new QHBoxLayout(PageQuotient);
    h->addLayout(l);
    h->addWidget(QuotientFamililaUtils_Frame1, 1);
  }

  // ---- "Divers (suite)"
  PageDiversSuite = new QWidget;
  {
    DateEdit1 = new TZyldateEdit(PageDiversSuite);
    DateEdit1->setObjectName(S("DateEdit1"));
    MemoTemp = new QPlainTextEdit(PageDiversSuite);
    MemoTemp->setObjectName(S("MemoTemp"));
    MemoTemp->setReadOnly(true);
    auto* h = new QHBoxLayout;
    // The date is read at the click, not when the button is built, and the right is checked before
    // anything starts. The read-only memo is handed to the update along with the date.
    h->addWidget(bouton(PageDiversSuite, "ButtonMAJRO", S("Maj RO"),
                        [this] {
                          ExigerDroitFonction(FonctionOutils);
                          LancerMajRemisesOrdre(DateEdit1->Date(), MemoTemp);
                        }));
    h->addWidget(DateEdit1);
    h->addStretch(1);
    auto* v = new QVBoxLayout(PageDiversSuite);
    v->addLayout(h);
    v->addWidget(MemoTemp, 1);
  }

  PageControl1->addTab(PageSauvegarde, S("Sauvegarde"));
  PageControl1->addTab(PageDivers, S("Divers"));
  PageControl1->addTab(PageRequete, S("Requête"));
  PageControl1->addTab(PageQuotient, S("Quotient familial"));
  PageControl1->addTab(PageDiversSuite, S("Divers (suite)"));
  // Without the money module the quotient counts as unused, and the tab is hidden.
  const bool quotient = CDMMonnaie() && CDMMonnaie()->UseQuotientFamilial();
  // The page is hidden and not removed, so its buttons stay in Boutons and FormCreate can still go
  // through them. This has to follow addTab: before it, indexOf would find no tab.
  PageControl1->setTabVisible(PageControl1->indexOf(PageQuotient), quotient);
  if (quotient) {
    QuotientFamililaUtils_Frame1->Preparer();
    quotientPrepare_ = true;
  }
  PageControl1->setCurrentWidget(PageRequete);
  // The re-indexings restore the database in place: the restoration's right.
  for (const char* nom : {"Button3", "Button4"})
    Boutons.value(QString::fromLatin1(nom))->setEnabled(FonctionAccordee(FonctionRestauration));

  ButtonFermer = corpsEtFermer(this, PageControl1);
  resize(980, 640);
}

TFOutils::~TFOutils() = default;

void TFOutils::FormCreate() {
  TFormModale::FormCreate();
  // Takes the page's own buttons and leaves those inside the quotient frame alone. They were
  // created without a parent, but the layout made them direct children of the page, which is why
  // this search finds them.
  for (QPushButton* b : PageQuotient->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
    ApplySkinElement(b, S("ButtonBeige"));
}

void TFOutils::done(int r) {
  // A QDialog ends through done whether it is accepted, rejected or closed, so the requests are
  // saved on each of these ways out, before the base class ends the dialog.
  enregistrerRequetes(*SQLFrame1);
  TFormModale::done(r);
}

void TFOutils::afficherNoms(const QStringList& noms, const QString& titre) {
  GridResultat->setHorizontalHeaderLabels({titre});
  // Setting the count to the new size drops the surplus rows of an earlier list: after 12
  // triggers, 3 indexes leave 3 rows. The table owns the items and frees those that are replaced.
  GridResultat->setRowCount(int(noms.size()));
  for (int i = 0; i < noms.size(); ++i) GridResultat->setItem(i, 0, new QTableWidgetItem(noms[i]));
}

void TFOutils::ReindexationClick() {
  // Refused before the program lets its database go.
  ExigerDroitFonction(FonctionRestauration);
  {
    // The program's own connection is let go first, then comes the wait, then the dialog, which
    // needs the database to itself. The inner scope ends the hourglass before the dialog opens.
    Sablier sablier;
    if (ServeurRDM()) ServeurRDM()->Disconnect();
    Attente()(20000);
  }
  OuvrirDialogueClasse(S("TSaveRestoreForm"), S("Réindexation de la base"));
}

void TFOutils::ReindexationExterneClick() {
  // The external program rebuilds the database as the dialog does.
  ExigerDroitFonction(FonctionRestauration);
  TVarnokeCSv2Ini* ini = &GlobalIniRequise();
  LancerReindexationExterne(*ini, ConnexionsPropres(), TerminerApplication());
}

void TFOutils::TriggersClick() {
  const QStringList noms = TriggersInactifs();
  if (noms.isEmpty()) {
    AfficheMessage(S("Tous les triggers sont actifs"));
    return;
  }
  // The names go on display before the right is checked, so a user who is refused still sees which
  // triggers are inactive. The activation works on this same list, without reading it again.
  afficherNoms(noms, S("Trigger"));
  ExigerDroitFonction(FonctionOutils);  // the list is anyone's, their activation the tools'
  if (!Confirmer(S("Tous les triggers ne sont pas activés, Voulez vous les activer ?"))) return;
  Sablier sablier;
  ActiverTriggers(noms);
}

void TFOutils::IndexClick() {
  // The debug mode decides twice: it is passed to the search for inactive indexes, and further
  // down it decides whether their activation is offered. Outside it the user sees the list and a
  // message, and nothing is changed.
  const bool debug = IsDebugMode();
  const QStringList noms = IndexInactifs(debug);
  if (noms.isEmpty()) {
    AfficheMessage(S("Tous les index sont actifs"));
    return;
  }
  afficherNoms(noms, S("Index"));
  if (!debug) {
    AfficheMessage(S("Tous les index ne sont pas activés"));
    return;
  }
  ExigerDroitFonction(FonctionOutils);  // the list is anyone's, their activation the tools'
  if (!Confirmer(S("Tous les index ne sont pas activés, Voulez vous les activer ?"))) return;
  Sablier sablier;
  ActiverIndex(noms);
}

void TFOutils::GenerateursClick() {
  ExigerDroitFonction(FonctionOutils);
  {
    // The inner scope gives the normal cursor back before the closing message. If the work throws,
    // the hourglass goes too and the message is not shown.
    Sablier sablier;
    module().RecalerGenerateurs();
  }
  AfficheMessage(S("terminé"));
}

void TFOutils::PorteMonnaiesClick() {
  ExigerDroitFonction(FonctionOutils);  // before the questions
  // Taken before the questions, so a missing module is reported without making the user answer
  // them first.
  Tcdm& m = module();
  int annee = 0, trimestre = 0;
  if (ConfirmerOuiNon(S("Pour le trimestre courant ?"), true)) {
    annee = m.GetAnneeCourante();
    trimestre = m.GetTrimestreCourant();
  } else {
    annee = SaisirEntier(S("Année"), S("Saisir l'année"), m.GetAnneeCourante());
    trimestre = SaisirEntier(S("trimestre"), S("Saisir le trimestre"), m.GetTrimestreCourant());
    // Checked before the progress display and the creation: an entry of 0 or 4 stops here with
    // nothing created. The current term, taken from the module, does not pass through this test.
    if (trimestre < 1 || trimestre > 3) throw Error(S("Le trimestre doit être 1, 2 ou 3"));
  }
  {
    ProgressionEnCours progression(S("Veuillez patienter..."));
    // The term comes first and the year second. Both are integers, so the compiler would not
    // notice them swapped.
    m.CreerPorteMonnaies(trimestre, annee);
  }
  AfficheMessage(S("terminé"));
}

void TFOutils::RibClick() {
  ExigerDroitFonction(FonctionOutils);
  {
    Sablier sablier;
    module().NettoyerRIBResponsables();
  }
  AfficheMessage(S("Terminé"));
}

void TFOutils::SoldesCloturesClick() {
  ExigerDroitFonction(FonctionOutils);  // before the question
  // The hourglass starts after the confirmation, so the question itself is asked under the normal
  // cursor.
  if (!Confirmer(S("Confirmez le report des soldes clôturés vers les soldes antérieurs du trimestre courant ?"))) return;
  Sablier sablier;
  ReporterSoldesCloturesRestauration();
}

void TFOutils::GrantClick() {
  ExigerDroitFonction(FonctionOutils);
  TVarnokeCSv2Ini* ini = &GlobalIniRequise();
  // Declared outside the hourglass scope so that the lines outlive it and can be shown once the
  // cursor is back to normal.
  QStringList lignes;
  {
    Sablier sablier;
    lignes = TDataModuleGRANT::AccorderDroits(ini->GetConnectionString());
  }
  TFRichEditInfo::AfficherLignes(lignes, S("GRANT database"), S("Droits accordés sur la base de données"));
}

// ====================================================================== TFormSQL

TFormSQL::TFormSQL(QWidget* parent, const QString& dossier) : TFormModale(parent) {
  setObjectName(S("FormSQL"));
  setWindowTitle(S("Requête"));
  // The folder goes straight to the frame, which falls back on the user's folder when it is empty.
  // The frame is the same one as in the tools window, with the same rights checks on execution.
  SQLFrame1 = new TSQLFrame(this, dossier);
  ButtonFermer = corpsEtFermer(this, SQLFrame1);
  resize(760, 560);
}

TFormSQL::~TFormSQL() = default;

void TFormSQL::done(int r) {
  enregistrerRequetes(*SQLFrame1);
  TFormModale::done(r);
}

// ====================================================================== TFormSelectSQL

std::function<QString(QWidget*)>& TFormSelectSQL::ChoisirFichierSql() {
  // An empty result means the user cancelled, and the caller then loads nothing. The two other
  // choosers use the same convention.
  static std::function<QString(QWidget*)> f = [](QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, S("Charger un fichier sql"), QString(), S("*.sql;;*.*"));
  };
  return f;
}

std::function<QString(QWidget*)>& TFormSelectSQL::ChoisirBase() {
  // Opens on the folder of the configured base, which is also the one folder ChangerBase accepts.
  static std::function<QString(QWidget*)> f = [](QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, S("Base de données"), DossierBases(), S("*.gdb (*.gdb)"));
  };
  return f;
}

std::function<QString(QWidget*, const QString&)>& TFormSelectSQL::ChoisirCsv() {
  static std::function<QString(QWidget*, const QString&)> f = [](QWidget* parent, const QString& propose) {
    QFileDialog d(parent, S("Créer un fichier au format *.csv"), QString(), S("Fichier csv (*.csv)"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    // A dialog object is used here because the suffix can be set on it: a proposed name without an
    // extension comes back with ".csv" added.
    d.setDefaultSuffix(S("csv"));
    d.selectFile(propose);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return QString();
    return d.selectedFiles().first();
  };
  return f;
}

// Creates the connection at the first call and returns the same one until ChangerBase replaces it.
// The constructor shows the base's name through it, so the object exists as soon as the window
// does.
TDBExpressConnection& TFormSelectSQL::Connexion() {
  // The reading account (SELECT and nothing else): the engine refuses what
  // the text guard would miss. The window's own: it closes with the window,
  // so no attachment outlives it (a restore, the program's exit).
  if (!connexion_)
    connexion_ = std::make_unique<TDBExpressConnection>(nullptr, QString(), Schema::readerAccount(), QString(), dossierReglages());
  return *connexion_;
}

TFormSelectSQL::TFormSelectSQL(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("FormSelectSQL"));
  setWindowTitle(S("Selection"));
  LabelBase = new QLabel(this);
  LabelBase->setObjectName(S("LabelBase"));
  LabelBase->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Buttonbase = new QPushButton(S("Changer"), this);
  Buttonbase->setObjectName(S("Buttonbase"));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(S("Memo1"));
  ButtonLoadFile = new QPushButton(S("1/ Charger fichier sql ou copier la requête dans le cadre"), this);
  ButtonSelect = new QPushButton(S("2/ Afficher la sélection"), this);
  ButtonExportCSv = new QPushButton(S("2/ Exporter sélection vers csv"), this);
  ButtonLoadFile->setObjectName(S("ButtonLoadFile"));
  ButtonSelect->setObjectName(S("ButtonSelect"));
  ButtonExportCSv->setObjectName(S("ButtonExportCSv"));
  SetTag(ButtonExportCSv, 1);

  auto* haut = new QHBoxLayout;
  haut->addWidget(new QLabel(S("Base de données : "), this));
  haut->addWidget(LabelBase, 1);
  haut->addWidget(Buttonbase);
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(ButtonSelect);
  boutons->addWidget(ButtonExportCSv);
  boutons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(haut);
  layout->addWidget(ButtonLoadFile, 0, Qt::AlignLeft);
  layout->addWidget(Memo1, 1);
  layout->addLayout(boutons);
  resize(720, 480);

  connect(ButtonLoadFile, &QPushButton::clicked, this, GuardedSlot([this] {
            const QString f = ChoisirFichierSql()(this);
            if (!f.isEmpty()) ChargerFichier(f);
          }));
  // When the user cancels, ChangerBase receives an empty path: it keeps the connection in place
  // and merely refreshes the label.
  connect(Buttonbase, &QPushButton::clicked, this, GuardedSlot([this] { ChangerBase(ChoisirBase()(this)); }));
  connect(ButtonSelect, &QPushButton::clicked, this, GuardedSlot([this] { AfficherSelection(); }));
  // The selection first: a refused or wrong statement says so before any
  // file is asked for.
  connect(ButtonExportCSv, &QPushButton::clicked, this, GuardedSlot([this] {
            // Fills selection_, which EcrireCsv then writes, so the statement runs once even
            // though the file is chosen in between. ExporterCsv does the same two steps for a path
            // already known.
            ouvrirSelection();
            const QString f = ChoisirCsv()(this, S("export-") + HorodatageFichier());
            if (f.isEmpty()) return;
            EcrireCsv(f);
            AfficheMessage(S("Exportation terminée"));
          }));
  montrerBase();
}

TFormSelectSQL::~TFormSelectSQL() = default;

void TFormSelectSQL::montrerBase() { LabelBase->setText(Connexion().ConnectionString()); }

void TFormSelectSQL::ChargerFichier(const QString& fichier) {
  QFile f(fichier);
  // The text mode turns Windows line ends into single line feeds, the form in which the memo's
  // lines are later split. The bytes are read as UTF-8; the file closes when `f` goes out of
  // scope.
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) throw Error(S("Impossible de lire le fichier ") + fichier);
  Memo1->setPlainText(QString::fromUtf8(f.readAll()));
}

QString TFormSelectSQL::DossierBases() {
  TVarnokeCSv2Ini* ini = GlobalIni();
  if (!ini) return QString();
  // Made absolute and cleaned so that ChangerBase can compare folders as plain strings. Without
  // settings the function returns an empty folder, which ChangerBase treats as no base being
  // allowed.
  return QDir::cleanPath(QFileInfo(ConnectionString::PathPart(ini->GetConnectionString())).absolutePath());
}

void TFormSelectSQL::ChangerBase(const QString& fichierGdb) {
  if (!fichierGdb.isEmpty()) {
    // Another base of the configured folder only (an old year, a copy):
    // the window is no way to read any database file of the machine.
    const QString dossier = DossierBases();
    // Brought to the same form as `dossier`: with /data/bases configured,
    // /data/bases/../bases/old.gdb is accepted, while /data/bases/archive/old.gdb is refused
    // because a subfolder is another folder. The refusal comes before any reset, so the current
    // connection and selection survive it.
    const QString choisi = QDir::cleanPath(QFileInfo(ConnectionString::PathPart(fichierGdb)).absolutePath());
    if (dossier.isEmpty() || choisi != dossier)
      throw Error(S("Seule une base de données du dossier ") + QDir::toNativeSeparators(dossier) +
                  S(" peut être choisie"));
    // The rows of the previous base are dropped with its connection, so they cannot be exported
    // under the name of the new one.
    selection_.reset();
    TVarnokeCSv2Ini* ini = GlobalIni();
    const QString texte = ini ? ini->GetConnectionStringFor(fichierGdb) : fichierGdb;
    // The old connection is released before the new one is built; a plain assignment would have
    // both exist for a moment.
    connexion_.reset();
    connexion_ = std::make_unique<TDBExpressConnection>(nullptr, texte, Schema::readerAccount(), QString(), dossierReglages());
  }
  Connexion();
  montrerBase();
}

void TFormSelectSQL::ouvrirSelection() {
  // Dropped at once, so that a statement that fails leaves no earlier rows behind: EcrireCsv then
  // reports that there is no selection instead of writing the old one.
  selection_.reset();
  // Whatever its first word ("with … select", a comment): the engine says
  // whether it is a select, the read-only transaction refuses any write.
  // What it cannot refuse (a generator moved, a statement run elsewhere)
  // is refused in the text before it runs.
  // The lines kept as lines: a "--" comment ends at its own line.
  QStringList lignes;
  for (const QString& l : Memo1->toPlainText().split(QLatin1Char('\n')))
    if (!l.trimmed().isEmpty()) lignes << l;
  // Blank lines are gone by now, and the trim touches just the two ends of the whole text, so the
  // indentation of inner lines stays. A memo of blanks alone gives an empty statement.
  const QString sql = lignes.join(QLatin1Char('\n')).trimmed();
  SqlConnection* connexion = Connexion().Database();
  if (!connexion) throw Error(S("Pas de connexion à la base"));
  if (!connexion->Connected())
    throw Error(MessageCompteLectureRefuse(Connexion().ConnectionString(), S("Mot de passe refusé.")));
  Sablier sablier;
  // A read-only transaction, undone afterwards. The rows are copied into a
  // dataset of the window's own.
  auto ds = std::make_unique<TZylClientDataSet>();
  // The copy and the text check share this one transaction. The check comes before the statement
  // is prepared, since some effects are not undone by a rollback.
  Transaction tr(connexion->attachment(), Isolation::ReadOnly);
  VerifierRequeteLecture(tr, sql);
  try {
    // Lives inside the try block, so the statement is gone before the transaction is rolled back.
    Statement st(tr, sql);
    // Tested between preparing and opening: a statement of another kind is refused without having
    // been executed.
    if (!st.isSelect()) throw Error(S("Seule une requête de sélection peut être exécutée"));
    st.open();
    QStringList noms;
    for (const ColumnInfo& c : st.columns()) {
      QString nom = c.alias.isEmpty() ? c.name : c.alias;
      if (nom.isEmpty()) nom = S("COLONNE");
      const QString base = nom;
      // Gives each field a distinct name, ignoring case, since two columns may share one. Columns
      // ID, ID and id become ID, ID_2 and id_3: for the third, id_2 is already taken by ID_2, so
      // the number goes up once more. The suffix is added to `base`, so it does not pile up as
      // ID_2_3.
      for (int n = 2; noms.contains(nom, Qt::CaseInsensitive); ++n) nom = base + S("_") + QString::number(n);
      noms << nom;
      // The fields are added in column order, which lets the copy below match value i to field i.
      // A length is given for text outside blobs, and 0 for the other types: a column of 30
      // characters passes 30, an integer or a text blob passes 0.
      ds->FieldDefs().Add(nom, FieldValue::typeForColumn(c),
                          c.isText() && c.type != FbType::BlobText ? c.charLength() : 0);
    }
    ds->CreateDataSet();
    // All the rows are brought into memory here, which lets the display and the export work after
    // the transaction has ended.
    while (st.next()) {
      ds->Append();
      for (int i = 0; i < st.columnCount(); ++i) ds->Fields(i).SetValue(st.value(i));
      ds->Post();
    }
    st.close();
  } catch (const DbError& e) {
    // The engine's answer to the text typed (or loaded), as in the console.
    throw Error(MessageRequeteRefuseeParLaBase(e.message()));
  }
  // The transaction was read-only, so there is nothing to keep, and the copy no longer depends on
  // it.
  tr.rollback();
  // The appends leave the dataset on its last row; going back to the first makes the display start
  // at the top.
  ds->First();
  // Assigned last, so selection_ holds either a complete copy or nothing. A failure on the way
  // frees the partial dataset with `ds`.
  selection_ = std::move(ds);
}

void TFormSelectSQL::AfficherSelection() {
  // Runs the memo's text again at each display, so the rows are current and selection_ is set when
  // the next line dereferences it.
  ouvrirSelection();
  AfficherResultatDataset(*selection_, QString(), QString());
}

void TFormSelectSQL::ExporterCsv(const QString& fichier) {
  ouvrirSelection();
  EcrireCsv(fichier);
}

void TFormSelectSQL::EcrireCsv(const QString& fichier) {
  // Writes the rows already copied and runs no statement. ouvrirSelection must have succeeded
  // first, and a later failed run or a change of base empties the selection again.
  if (!selection_) throw Error(S("Aucune sélection à exporter"));
  SaveDataSetToDelimitedFile(*selection_, fichier, QLatin1Char(';'));
}

// ====================================================================== registry

void EnregistrerFenetreOutilsConsole() {
  // The strings are the names under which the windows are asked for, as OuvrirDialogueClasse does
  // with its class argument. Changing one here means changing it wherever the window is opened by
  // name.
  EnregistrerDialogue<TFOutils>("TFOutils");
  EnregistrerDialogue<TFormSQL>("TFormSQL");
  EnregistrerDialogue<TFormSelectSQL>("TFormSelectSQL");
}
