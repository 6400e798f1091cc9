// The backup window and the re-indexing dialog, and the registration of the
// three maintenance windows.
#include "admin/restauration_form.h"
#include "admin/save_restore.h"
#include "admin/save_restore_form.h"
#include "admin/sauvegarde_form.h"
#include "foundation/data/help.h"
#include <QtGui/QKeyEvent>
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/logger.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_tools.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/log_memo_echo.h"
#include "foundation/ui/progress_form.h"
#include "platform/base/texte_utf8.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// "text|*.ext" as a Qt filter "text (*.ext)".
QString filtreQt(const QString& filtre) {
  // The bar splits the label from the pattern, and Qt reads the patterns from the parentheses. A
  // label that already has parentheses is cut at the first one, so the pattern is not shown twice:
  // "Base (*.gbk)|*.gbk" gives "Base (*.gbk)", and "Base|*.gbk" gives the same. Without a bar the
  // filter passes unchanged.
  const int barre = filtre.indexOf(QLatin1Char('|'));
  if (barre < 0) return filtre;
  const QString texte = filtre.left(barre);
  const QString motif = filtre.mid(barre + 1);
  return texte.contains(QLatin1Char('(')) ? texte.left(texte.indexOf(QLatin1Char('('))).trimmed() + S(" (") + motif + S(")")
                                          : texte + S(" (") + motif + S(")");
}
}  // namespace

// `combo` and `annexes` are outputs: whatever they pointed to is overwritten with the new widgets.
// Qt's parent chain owns everything made here, the panel through `parent` and the rest through the
// panel, so callers must not delete them.
QWidget* PanneauLocalisation(QWidget* parent, const QString& texteAnnexes, const QString& nomAnnexes, QComboBox*& combo,
                             QCheckBox*& annexes) {
  auto* panneau = new QWidget(parent);
  panneau->setObjectName(S("IdentP"));
  auto* label = new QLabel(S("Localisation"), panneau);
  combo = new QComboBox(panneau);
  combo->setObjectName(S("ComboBoxPath"));
  combo->setMinimumWidth(300);
  label->setBuddy(combo);
  annexes = new QCheckBox(texteAnnexes, panneau);
  annexes->setObjectName(nomAnnexes);
  auto* grille = new QVBoxLayout(panneau);
  grille->setContentsMargins(0, 0, 0, 0);
  auto* ligne = new QHBoxLayout;
  ligne->addWidget(label);
  ligne->addWidget(combo, 1);
  grille->addLayout(ligne);
  grille->addWidget(annexes);
  return panneau;
}

// The system's pickers, for the windows.
DialoguesFichiers DialoguesSysteme(QWidget* parent) {
  // The three lambdas keep the raw `parent` pointer, so the returned structure must not be used
  // after that widget is destroyed. Qt's pickers answer an empty string on cancel, which is what
  // the runs expect.
  DialoguesFichiers d;
  d.Enregistrer = [parent](const QString& dossier, const QString& nom, const QString& filtre) {
    // With no proposed name the folder alone is passed, so the picker opens there with the name
    // left blank.
    return QFileDialog::getSaveFileName(parent, S("Enregistrer le fichier base de données sous ..."),
                                        nom.isEmpty() ? dossier : PathCombine(dossier, nom), filtreQt(filtre));
  };
  d.Ouvrir = [parent](const QString& dossier, const QString& filtre) {
    return QFileDialog::getOpenFileName(parent, QString(), dossier, filtreQt(filtre));
  };
  d.Dossier = [parent](const QString& titre, const QString& racine) {
    return QFileDialog::getExistingDirectory(parent, titre, racine);
  };
  return d;
}

// =============================================================== backup

TFSauvegarde::TFSauvegarde(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("FSauvegarde"));
  setWindowTitle(S("Sauvegarde"));
  SetHelpContext(this, ContexteAide);
  TVarnokeCSv2Ini& ini = GlobalIniRequise();
  // Starting value only: each run receives this folder and may change it, and ValiderClick copies
  // the result back.
  dossierBase_ = ini.GetDatabaseFolder();
  Dialogues = DialoguesSysteme(this);

  IdentP = PanneauLocalisation(this, S("Sauvegarder les bases annexes (états, courriers, photos)"), S("CheckBoxSaveAll"),
                               ComboBoxPath, CheckBoxSaveAll);

  PanelWait = new QLabel(S("Sauvegarde en cours, veuillez patientez ..."), this);
  PanelWait->setObjectName(S("PanelWait"));
  PanelWait->hide();

  Valider = new QPushButton(S("OK"), this);
  Valider->setObjectName(S("Valider"));
  Valider->setDefault(true);
  Annuler = new QPushButton(S("Annuler"), this);
  Annuler->setObjectName(S("Annuler"));
  MemoLog = new QPlainTextEdit(this);
  MemoLog->setObjectName(S("MemoLog"));
  MemoLog->setReadOnly(true);

  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(Valider);
  boutons->addWidget(Annuler);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(IdentP);
  layout->addWidget(PanelWait);
  layout->addLayout(boutons);
  layout->addWidget(MemoLog, 1);

  ComboBoxPath->addItems(TSauvegardeBase::Destinations(ini));
  logger_ = new TLogger(this, PathCombine(ini.InstallPath(), S("Sauvegarde.log")), 6);

  connect(CheckBoxSaveAll, &QCheckBox::toggled, this, [this] { AppliquerTaille(); });
  // `activated` fires on a user's choice and not on setCurrentIndex, so showEvent has to repeat
  // this floppy test when it restores the saved entry.
  connect(ComboBoxPath, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (ComboBoxPath->itemText(i).contains(S("disquette"), Qt::CaseInsensitive)) CheckBoxSaveAll->setChecked(false);
  });
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  // OK closes the window whatever happened; an error is shown first.
  connect(Valider, &QPushButton::clicked, this, [this] {
    // Catches everything because an exception must not leave a slot through Qt's event loop. As
    // mrOk follows in both cases, it tells the caller that OK was pressed, not that a backup was
    // written.
    try {
      ValiderClick();
    } catch (...) {
      ExceptionBoundary::afficher(std::current_exception());
    }
    SetModalResult(ModalResult::mrOk);
  });
}

TFSauvegarde::~TFSauvegarde() = default;

void TFSauvegarde::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    THelp::AfficherAideID(ContexteAide, true);
    return;
  }
  TFormModale::keyPressEvent(event);
}

void TFSauvegarde::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  // The saved choices are read at the first show only; hiding and showing the window again keeps
  // what the user has selected since.
  if (montre_) return;
  montre_ = true;
  // Guarantees at least one entry, so that the fallback index 0 below is valid.
  if (ComboBoxPath->count() == 0) ComboBoxPath->addItem(S("Autre"));
  bool ok = false;
  // The stored index may be no number, or may come from a time when the list was longer: "4" with
  // three entries falls back to 0.
  int index = LireRegistreProgramme(true, S("SauvegardeComboBoxPathItemIndex"), S("0")).toInt(&ok);
  if (!ok || index < 0 || index >= ComboBoxPath->count()) index = 0;
  ComboBoxPath->setCurrentIndex(index);
  // Must come after setCurrentIndex, since the test reads the current text. A ticked box saved
  // earlier is not restored on a floppy destination.
  CheckBoxSaveAll->setChecked(LireRegistreProgramme(true, S("CheckBoxSaveAll"), S("0")) == S("1") &&
                              !ComboBoxPath->currentText().contains(S("disquette"), Qt::CaseInsensitive));
  // Called explicitly because `toggled` is not emitted when setChecked leaves the box as it was,
  // and the size would then not be set.
  AppliquerTaille();
  Valider->setEnabled(FonctionAccordee(FonctionSauvegarde));
}

void TFSauvegarde::AppliquerTaille() {
  const bool grand = CheckBoxSaveAll->isChecked() || (GlobalIni() && GlobalIni()->debug);
  MemoLog->setVisible(grand);
  setFixedSize(grand ? QSize(620, 390) : QSize(510, 150));
}

void TFSauvegarde::done(int result) {
  try {
    // QDialog's accept and reject both end in done, so the choices are kept after a cancel too. An
    // Error while writing them is dropped, so that it cannot stop the window from closing.
    EcrireRegistreProgramme(true, S("CheckBoxSaveAll"), CheckBoxSaveAll->isChecked() ? S("1") : S("0"));
    EcrireRegistreProgramme(true, S("SauvegardeComboBoxPathItemIndex"), QString::number(ComboBoxPath->currentIndex()));
  } catch (const Error&) {
  }
  logger_->Flush();
  TFormModale::done(result);
}

void TFSauvegarde::AjouterLog(const QString& texte, bool date) {
  // The memo is attached to the logger at the first line logged, and once only, so that later
  // lines are not echoed twice.
  if (!memoAttache_) {
    logger_->SetEcho(LogEchoFor(MemoLog));
    memoAttache_ = true;
  }
  if (date)
    logger_->LogWithDate(S("- ") + texte, 1);
  else
    logger_->Write(S("- ") + texte, 1);
}

void TFSauvegarde::ValiderClick() {
  // The backup clears the database's corrupted flag and writes its archive
  // beside it: the backup function's right, as the menu that shows it.
  ExigerDroitFonction(FonctionSauvegarde);
  AjouterLog(S(" Demande de sauvegarde de la base "), true);
  SablierScope sablier;
  PanelWait->show();
  IdentP->hide();
  // The destructor puts the panels back on every way out, including when the run raises.
  struct Retour {
    TFSauvegarde* f;
    ~Retour() {
      f->PanelWait->hide();
      f->IdentP->show();
    }
  } retour{this};
  TVarnokeCSv2Ini& ini = GlobalIniRequise();
  // The answer is stored and goes in as `force` at the next call, so a mode found simple through
  // the settings is kept like one set by the tools window.
  simple_ = TSauvegardeBase::ModeSimple(ini, simple_);
  TSauvegardeBase s(ini, Dialogues);
  s.Entree = ComboBoxPath->currentText();
  s.Index = ComboBoxPath->currentIndex();
  s.DossierBase = dossierBase_;
  s.DernierDossier = dernierDossier_;
  s.ConnexionsPropres = [] { return ServeurRDM() ? ServeurRDM()->ConnectedCount() : 0; };
  s.AjouterLog = [this](const QString& t, bool d) { AjouterLog(t, d); };
  // Simple mode comes first: the annex box is then ignored even if it is ticked.
  if (simple_)
    s.SauvegarderSimple();
  else if (CheckBoxSaveAll->isChecked())
    s.SauvegarderTout();
  else
    s.SauvegarderNormal();
  // Reached only when the run returned normally; after an exception the window keeps the folders
  // it had before.
  dossierBase_ = s.DossierBase;
  dernierDossier_ = s.DernierDossier;
}

// ============================================================ re-indexing

TSaveRestoreForm::TSaveRestoreForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("SaveRestoreForm"));
  setWindowTitle(S("Réindexation VarnokeCSv2"));
  resize(560, 380);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(S("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setPlainText(S("Utilitaire de réindexation de la base VarnokeCSv2\n") + QString(50, QLatin1Char('-')) +
                      S("\nCliquer sur \"Exécuter\" pour lancer la réindexation\n\n"));
  CheckBoxReparer = new QCheckBox(S("Réparer la base si la validation trouve des erreurs"), this);
  CheckBoxReparer->setObjectName(S("CheckBoxReparer"));
  OKBtn = new QPushButton(S("Exécuter"), this);
  OKBtn->setObjectName(S("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(S("Fermer"), this);
  CancelBtn->setObjectName(S("CancelBtn"));
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(CheckBoxReparer);
  boutons->addStretch();
  boutons->addWidget(OKBtn);
  boutons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo1, 1);
  layout->addLayout(boutons);
  connect(CancelBtn, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  // Executer sets no modal result, so the dialog stays open after a run or an error and the user
  // can try again.
  connect(OKBtn, &QPushButton::clicked, this, GuardedSlot([this] { Executer(); }));
  // It restores the database in place: the restoration's right.
  OKBtn->setEnabled(FonctionAccordee(FonctionRestauration));
}

TSaveRestoreForm::~TSaveRestoreForm() = default;

void TSaveRestoreForm::Executer() {
  ExigerDroitFonction(FonctionRestauration);
  SablierOn();
  OKBtn->setEnabled(false);
  // The run appends to the text already in the memo, so the lines of earlier attempts stay visible
  // above the new ones.
  QStringList lignes = Memo1->toPlainText().split(QLatin1Char('\n'));
  try {
    // Checked before the rebuild touches the database. The error raised here goes through the same
    // handler as a failed rebuild, so it also ends up in the memo.
    if (TsaveRestore::NombreAutresConnexions() > 0)
      throw Error(S("D'autres utilisateurs (ou programmes) sont connectés à la base.\r La réindexation est impossible "));
    TsaveRestore::ReconstruireBase(&lignes, CheckBoxReparer->isChecked());
    Memo1->setPlainText(lignes.join(QLatin1Char('\n')));
    Memo1->moveCursor(QTextCursor::End);
    AfficheMessage(S("Réindexation terminée"));
    SablierOff();
    OKBtn->setEnabled(true);
    LogLines(lignes, 1);
  } catch (const Error& e) {
    // Added after whatever lines the rebuild had already produced, so the memo shows how far it
    // got. The error is raised again once the cursor and button are restored.
    lignes << S("Erreur pendant la réindexation :") + e.message() + S("\r") + S("Vous pous réessayer en cliquant sur ") +
                  S("\"Executer\"") + S(" ou relancer plus tard ce programme (") +
                  QCoreApplication::applicationFilePath() + S(")");
    Memo1->setPlainText(lignes.join(QLatin1Char('\n')));
    Memo1->moveCursor(QTextCursor::End);
    SablierOff();
    OKBtn->setEnabled(true);
    throw;
  }
}

// Returns a reference so that callers can change the factor; 0 makes Attendre return at once.
int& TSaveRestoreForm::FacteurAttente() {
  static int facteur = 1;
  return facteur;
}

void TSaveRestoreForm::Attendre(int secondes) {
  // For 10 seconds and a factor of 1 this gives 10000 ms, so 100 passes of 100 ms. Pending events
  // run before each pause, which keeps the windows painted; their own time is not counted, so the
  // wait can last longer.
  const int ms = secondes * 1000 * FacteurAttente();
  for (int fait = 0; fait < ms; fait += 100) {
    RunPendingEvents();
    QThread::msleep(100);
  }
}

void TSaveRestoreForm::Reindexer(const std::function<void()>& deconnecter, const std::function<void()>& reconnecter) {
  // Refused before the program lets its database go.
  ExigerDroitFonction(FonctionRestauration);
  TFProgress::ShowProgress(nullptr, S("Veuillez patienter, déconnexion de la base en cours ..."),
                           S("Annulation en cours..."), 0, 0, false);
  try {
    if (deconnecter) deconnecter();
    // The pause comes after the disconnection and before the dialog, with the progress window
    // still displayed.
    Attendre(10);
  } catch (...) {
    TFProgress::CloseProgress();
    throw;
  }
  TFProgress::CloseProgress();
  {
    // The inner block destroys the dialog before the program connects again.
    TSaveRestoreForm form;
    form.exec();
  }
  // The program was disconnected for the dialog: it connects again.
  if (reconnecter) {
    // Runs however the dialog was closed, even if nothing was re-indexed. An Error is replaced by
    // a fixed message and its own text is lost; other exceptions pass through unchanged.
    try {
      reconnecter();
    } catch (const Error&) {
      throw Error(S("Impossible de se reconnecter à la base de données"));
    }
  }
}

void EnregistrerFenetresSauvegarde() {
  // The template argument gives the class and the string the name it is registered under; renaming
  // one does not change the other.
  EnregistrerDialogue<TFSauvegarde>("TFSauvegarde");
  EnregistrerDialogue<TFRestauration>("TFRestauration");
  EnregistrerDialogue<TSaveRestoreForm>("TSaveRestoreForm");
}
