/*
 * Runs a restore from the window's OK button: the right is checked and the confirmation asked
 * first, then TRestaurationBase does the work through callbacks that disconnect, close the side
 * databases, log and reconnect. The first show settles the list of sources and looks for other
 * connections, so the destination, the chooser mode and the simple mode have to be set before it.
 * What was restored ends in FichierRestaure, from which BaseRestauree builds the connection name
 * for the caller. Callers get the window from a replaceable factory kept at the end.
 */
#include "admin/restauration_form.h"
#include "admin/archives_sauvegarde.h"
#include "admin/sauvegarde_form.h"
#include "app/session/droits_actions.h"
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
#include "foundation/ui/valid_sup_form.h"
#include "individuals/photos/data_mod_photos.h"
#include "letters/data_mod_courrier.h"
#include "platform/base/date_time.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "reports/dm.h"
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// The letters, reports and photo databases are closed before a restore.
void fermerAnnexes(const std::function<void(const QString&)>& log) {
  // Each closing is tried on its own: an Error is logged after its label and the next closing
  // still runs, so trouble with the letters does not stop the reports and photos from being
  // closed. Exceptions of other types pass through.
  const auto essayer = [&](const char* quoi, const std::function<void()>& f) {
    try {
      f();
    } catch (const Error& e) {
      log(S(quoi) + e.message());
    }
  };
  essayer("Fermeture de la base des courriers : ", [] {
    if (TDataModCourrier* c = DataModCourrier(); c && c->DatabaseCourrier) c->DatabaseCourrier->Close();
  });
  essayer("Fermeture de la base des états : ", [] {
    if (TDataModEtat* e = DataModEtat()) e->ConnecterBaseEtats(false, false);
  });
  essayer("Fermeture de la base des photos : ", [] {
    if (TDataModPhotos* p = DataModPhotos()) {
      if (p->Database()) p->Database()->Close();
      // Reached only when Close did not throw; after an Error the flag keeps its value.
      p->Connecte = false;
    }
  });
}

const char* const MessageConnexions =
    "Des programmes de la famille VarnokecsV2 sont ouverts sur ce poste ou d'autres postes.\r\r"
    "Veuillez fermer, sur tous les postes, tous les programmes de la famille VarnokeCSv2 (le programme "
    "d'acquisition des lecteurs, le serveur des bornes tactiles, la caisse cafétéria, le programme de contrôle "
    "des lecteurs main et le client VarnokeCSv2) pour effectuer la restauration, "
    "ou arréter et redémarrer le serveur Firebird";
}  // namespace

TFRestauration::TFRestauration(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("FRestauration"));
  setWindowTitle(S("Restauration"));
  TVarnokeCSv2Ini& ini = GlobalIniRequise();
  Dialogues = DialoguesSysteme(this);

  IdentP = PanneauLocalisation(this, S("Restaurer les bases annexes (états, courriers, photos)"), S("CheckBoxRestoreAll"),
                               ComboBoxPath, CheckBoxRestoreAll);
  LabelFileTo = new QLabel(this);
  LabelFileTo->setObjectName(S("LabelFileTo"));
  LabelFileTo->setWordWrap(true);
  LabelFileTo->hide();

  PanelWait = new QLabel(S("Restauration en cours, veuillez patientez ..."), this);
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
  TimerClose = new QTimer(this);
  TimerClose->setSingleShot(true);
  // A short delay is enough: the timer only moves the closing out of showEvent and into the event
  // loop.
  TimerClose->setInterval(10);

  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(Valider);
  boutons->addWidget(Annuler);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(IdentP);
  layout->addWidget(LabelFileTo);
  layout->addWidget(PanelWait);
  layout->addLayout(boutons);
  layout->addWidget(MemoLog, 1);
  resize(560, 300);

  ComboBoxPath->addItems(TRestaurationBase::Sources(ini, false));
  CheckBoxRestoreAll->setChecked(LireRegistreProgramme(true, S("CheckBoxSaveAll"), S("0")) == S("1"));
  logger_ = new TLogger(this, PathCombine(ini.InstallPath(), S("Restauration.log")), 6);
  logger_->SetEcho(LogEchoFor(MemoLog));

  // `activated` comes from a choice by the user only; code that changes the index or the list
  // calls majVisibilite itself.
  connect(ComboBoxPath, qOverload<int>(&QComboBox::activated), this, [this] { majVisibilite(); });
  connect(TimerClose, &QTimer::timeout, this, [this] { SetModalResult(ModalResult::mrCancel); });
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { SetModalResult(ValiderClick()); }));
  // A profile without the restore function sees the window, not its "OK".
  Valider->setEnabled(FonctionAccordee(FonctionRestauration));
}

TFRestauration::~TFRestauration() = default;

void TFRestauration::majVisibilite() {
  const QString e = ComboBoxPath->currentText();
  CheckBoxRestoreAll->setVisible(!ModeSimple() && e != TRestaurationBase::EntreeGbz && e != TRestaurationBase::EntreeGbk);
}

void TFRestauration::log(const QString& texte) { logger_->Write(texte, 1); }

void TFRestauration::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  // Qt sends a show event at each showing, but the sources, the mode and the connection check are
  // settled once per window.
  if (montre_) return;
  montre_ = true;
  TVarnokeCSv2Ini& ini = GlobalIniRequise();
  // Worked out here and not in the constructor, because SetModeSimple can only be called once the
  // window exists.
  simple_ = TSauvegardeBase::ModeSimple(ini, force_);
  if (!Destination().isEmpty()) {
    LabelFileTo->setText(S("Destination: ") + ini.BaseServer + S(" ") + Destination());
    LabelFileTo->show();
  }
  // The constructor filled the list with the normal sources; simple mode replaces them with its
  // own two entries.
  if (simple_) {
    ComboBoxPath->clear();
    ComboBoxPath->addItems(TRestaurationBase::Sources(ini, true));
  }
  try {
    // The program's own connections are passed along so that they can be told apart from those of
    // other programs. An Error here shows the message and closes the window with Cancel.
    if (!ModeChooser()) ini.CheckOtherConnections(ServeurRDM() ? ServeurRDM()->ConnectedCount() : 0);
    ComboBoxPath->setCurrentIndex(0);
  } catch (const Error&) {
    AfficheMessage(S(MessageConnexions));
    TimerClose->start();
  }
  majVisibilite();
}

// Returns the modal result instead of closing, so the click handler sets it only after the
// progress window and the panels are back in order.
int TFRestauration::ValiderClick() {
  // Before any question: the restore replaces every record of the database.
  ExigerDroitFonction(FonctionRestauration);
  TVarnokeCSv2Ini& ini = GlobalIniRequise();
  TRestaurationBase r(ini, Dialogues);
  // Must be set before SourceDisquette, which decides from this text. Testing it here spares the
  // user a confirmation for a restore that cannot run.
  r.Entree = ComboBoxPath->currentText();
  if (r.SourceDisquette()) {
    AfficheMessage(MessagePasDeDisquette());
    return ModalResult::mrCancel;
  }
  // With no destination, or with the current database's own path as destination, the restore
  // replaces the current data and needs the confirmation. Another file goes ahead without the
  // question.
  const bool autreFichier = !Destination().isEmpty() && Destination() != ini.GetDatabaseCopyPath();
  if (!autreFichier) {
    bool confirme;
    if (ini.debug)
      confirme = Confirmer(S("Les données actuelles vont êtres perdues. Confirmer la restauration de la base  "));
    else
      confirme = TFormValidSup::ConfirmerParOUI(
          S("Vous êtes sur le point de restaurer l'intégralité de votre base de données. Cette procédure va détruire "
            "les données actuelles et est IRREVERSIBLE.  \r\rToutes les modifications faites depuis la sauvegarde qui "
            "va être restaurée vont être perdues. \r\rPour déclencher la restauration, taper OUI en toutes lettres "
            "dans la zone ci-dessous, puis cliquer sur \"Valider\""),
          S("Restauration"));
    if (!confirme) {
      AfficheMessageTempo(S("La restauration est annulée"), 650);
      // Nothing was touched: the main menu keeps the program running.
      return ModalResult::mrCancel;
    }
  }
  SablierScope sablier;
  PanelWait->show();
  IdentP->hide();
  // The same flag governs the opening, the reopening around dialogs and the closing, so in debug
  // mode the progress window is never touched.
  const bool progression = !ini.debug;
  if (progression) TFProgress::ShowProgress(this, S("Veuillez patienter..."), S("Annulation en cours..."), 0, 0, false);
  struct Retour {
    TFRestauration* f;
    bool progression;
    // Runs on every way out, including the returns inside the catch below, so the window does not
    // stay on its waiting label.
    ~Retour() {
      if (progression) TFProgress::CloseProgress();
      f->PanelWait->hide();
      f->IdentP->show();
    }
  } retour{this, progression};
  log(QString());
  log(S("Demande de restauration ") + DateTime::now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
  // The box is hidden (not only out of sight with its panel) for the file kinds.
  r.Tout = CheckBoxRestoreAll->isChecked() && !CheckBoxRestoreAll->isHidden();
  r.FichierDestination = Destination();
  // With this set, RestaurerBase skips the connection check, the disconnection, the closing of the
  // side databases and the reconnection: the callbacks for these steps below are then not called.
  r.HorsConnexion = ModeChooser();
  // A function and not a number, because the count is asked for again after Deconnecter has run. A
  // value taken now, say 2, would still be used once those connections are closed.
  r.ConnexionsPropres = [] { return ServeurRDM() ? ServeurRDM()->ConnectedCount() : 0; };
  r.Deconnecter = [] {
    if (ServeurRDM()) ServeurRDM()->Disconnect();
  };
  r.FermerAnnexes = [this] { fermerAnnexes([this](const QString& t) { log(t); }); };
  r.Reconnecter = [] {
    if (ServeurRDM()) ServeurRDM()->OpenConnection();
  };
  r.Log = [this](const QString& t) { log(t); };
  r.FichierLog = logger_->FileName();
  // Called with true before a file picker or a question and with false after it, so the progress
  // window does not stand in front of the dialog. The false call comes before an abandoned choice
  // throws, so the progress window is open again when Retour closes it.
  r.Dialogue = [progression](bool ouvert) {
    if (!progression) return;
    if (ouvert)
      TFProgress::CloseProgress();
    else
      TFProgress::ShowProgress(nullptr, S("Veuillez patienter..."), S("Annulation en cours..."), 0, 0, false);
  };
  try {
    r.RestaurerBase();
    // Copied only when RestaurerBase did not throw, so after a failure BaseRestauree does not name
    // a file from this run.
    FichierRestaure = r.FichierRestaure;
    // A success only when the database was restored and opens.
    const QString fin = r.MessageFin();
    log(fin);
    AfficheMessage(fin);
    // An empty name means that nothing was put in place; the chooser gets Cancel and does not
    // connect.
    if (ModeChooser() && r.FichierRestaure.isEmpty()) return ModalResult::mrCancel;
  } catch (...) {
    // Rethrown only to reach the text of an Error for the log. Other types are swallowed by the
    // inner handler, and the outer exception is still current for the display below.
    try {
      std::rethrow_exception(std::current_exception());
    } catch (const Error& e) {
      log(S("Erreur : ") + e.message());
    } catch (...) {
    }
    // Before the message opens, so that the log already holds the error while the user reads it.
    logger_->Flush();
    ExceptionBoundary::afficher(std::current_exception());
    // The chooser must not open a file that was not restored.
    return ModeChooser() ? ModalResult::mrCancel : ModalResult::mrOk;
  }
  return ModalResult::mrOk;
}

// QDialog sends accept and reject through here as well, so the log is flushed however the window
// is closed.
void TFRestauration::done(int result) {
  logger_->Flush();
  TFormModale::done(result);
}

int TFRestauration::ShowModal() { return exec(); }

QString TFRestauration::BaseRestauree() const {
  const TVarnokeCSv2Ini* ini = GlobalIni();
  // The destination is empty when the main database itself is restored; the base class would then
  // give just the server and a colon, such as "srv:". FichierRestaure holds the database's
  // configured name in that case.
  return ::BaseRestauree(ini ? ini->BaseServer : QString(), FichierRestaure.isEmpty() ? Destination() : FichierRestaure);
}

namespace {
RestaurationFactory& factorySlot() {
  // Created at the first call, so code running during static initialisation can install a factory
  // too.
  static RestaurationFactory slot;
  return slot;
}
}  // namespace

std::unique_ptr<IRestauration> CreerRestauration() {
  // An empty std::function tests false, which is how "no factory installed" is stored.
  if (const RestaurationFactory& factory = factorySlot()) return factory();
  return std::make_unique<TFRestauration>();
}

RestaurationFactory SetRestaurationFactory(RestaurationFactory factory) {
  // The previous factory is handed back so that a caller can install it again afterwards.
  return std::exchange(factorySlot(), std::move(factory));
}
