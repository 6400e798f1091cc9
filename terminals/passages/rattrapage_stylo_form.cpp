/*
 * Builds the passage import window, lays it out for its mode and runs the import on the chosen
 * file. SetMode, called directly or by the first showEvent from the "Source" property, fixes the
 * mode; disposer() then derives titles, file filter, visible buttons and the import right from it
 * and from the tablet type. ImportClick gives TImportPassages a copy of contexte_ with callbacks
 * tied to this window, and puts the resulting Rapport in LogMemo. Saving and printing read
 * LogMemo, so they reproduce the report on screen.
 */
#include "terminals/passages/rattrapage_stylo_form.h"
#include "platform/ui/impression_fichier.h"
#include "platform/base/fichier_prive.h"
#include "access/acces_frame.h"
#include "app/session/droits_actions.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/constants.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/control_values.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/help_frame.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/rtf_text.h"
#include "foundation/ui/select_one_value_form.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/user_interaction.h"
#include "platform/report/document_pdf.h"
#include "platform/report_ui/report_printing.h"
#include "terminals/adb_synchro.h"
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextDocument>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

namespace {

// Positions are plain pixels without a Qt layout, which holds because the window's size is fixed.
// The object name repeats the member's name.
template <class T>
T* place(T* w, const char* nom, int x, int y, int largeur, int hauteur = 25) {
  w->setObjectName(S(nom));
  w->setGeometry(x, y, largeur, hauteur);
  return w;
}

// Qt's form of a filter written "texte|motif|texte|motif".
QString filtreQt(const QString& filtre) {
  // Keeps the texts and drops the patterns: "A (*.a)|*.a|B (*.b)|*.b" becomes "A (*.a);;B (*.b)".
  // Qt reads the pattern from the parentheses, so each text must carry its own. A last text
  // without a pattern is ignored.
  const QStringList p = filtre.split(QLatin1Char('|'));
  QStringList r;
  for (int i = 0; i + 1 < p.size(); i += 2) r << p[i];
  return r.join(S(";;"));
}

const QString ValeurTablette = QStringLiteral("android_ou_pda");

}  // namespace

TFRattrapageStylo::TFRattrapageStylo(QWidget* parent, TContexteImport contexte)
    : TFormModale(parent), contexte_(std::move(contexte)) {
  setObjectName(S("FRattrapageStylo"));
  setWindowTitle(S("Lecteur de secours"));
  setFixedSize(760, 500);

  LabelFichier = place(new QLabel(this), "LabelFichier", 12, 10, 736, 20);
  EditFichier = place(new QLineEdit(this), "EditFichier", 12, 34, 560, 24);
  ButtonParcourir = place(new QPushButton(S("..."), this), "ButtonParcourir", 578, 33, 44, 26);
  ButtonTouchPanelFolder = place(new QPushButton(S("ToucPanel"), this), "ButtonTouchPanelFolder", 628, 33, 120, 26);
  ButtonTouchPanelFolder->setToolTip(S("Dossier de réception des ToucPanel"));
  CheckBoxSelectService = place(new QCheckBox(S("Sélectionner le service ?"), this), "CheckBoxSelectService", 12, 68,
                                200, 22);
  ButtonImport = place(new QPushButton(S("Importer"), this), "ButtonImport", 220, 66, 120, 28);
  ButtonAndroid_ou_pda = place(new QPushButton(S("Type tablette"), this), "ButtonAndroid_ou_pda", 348, 66, 140, 28);
  ButtonTestADB =
      place(new QPushButton(S("Tester la connexion à la tablette"), this), "ButtonTestADB", 496, 66, 252, 28);
  ProgressBar = place(new QProgressBar(this), "ProgressBar", 12, 102, 736, 18);
  ProgressBar->setTextVisible(false);
  LogMemo = place(new QTextEdit(this), "LogMemo", 12, 128, 736, 320);
  LogMemo->setReadOnly(true);
  // Without wrapping, a report line stays on one line and the fixed-width font keeps its columns
  // aligned.
  LogMemo->setLineWrapMode(QTextEdit::NoWrap);
  QFont mono(S("Courier New"));
  mono.setStyleHint(QFont::Monospace);
  mono.setPointSize(9);
  LogMemo->setFont(mono);
  ButtonSauve = place(new QPushButton(S("Sauve"), this), "ButtonSauve", 12, 458, 90, 30);
  ButtonPrint = place(new QPushButton(S("Print"), this), "ButtonPrint", 108, 458, 90, 30);
  FrameHelp = new TFrameHelp(this);
  FrameHelp->setObjectName(S("FrameHelp"));
  FrameHelp->setGeometry(206, 458, 30, 30);
  FrameHelp->setFileName(S("ImportationPassages.htm"));
  ButtonFermer = place(new QPushButton(S("Fermer"), this), "ButtonFermer", 658, 458, 90, 30);

  // Turns a member function into a slot that runs through GuardedClick. The inner lambda copies
  // the member pointer because the slot lives on after the constructor returns.
  const auto garde = [this](void (TFRattrapageStylo::*action)()) {
    return GuardedClick([this, action] { (this->*action)(); });
  };
  connect(ButtonImport, &QPushButton::clicked, this, garde(&TFRattrapageStylo::ImportClick));
  // The import records passages: the profile's right to import them.
  ButtonImport->setEnabled(importAccorde());
  connect(ButtonAndroid_ou_pda, &QPushButton::clicked, this, garde(&TFRattrapageStylo::Android_ou_pdaClick));
  connect(ButtonTestADB, &QPushButton::clicked, this, garde(&TFRattrapageStylo::TestADBClick));
  connect(ButtonTouchPanelFolder, &QPushButton::clicked, this, garde(&TFRattrapageStylo::TouchPanelFolderClick));
  connect(ButtonParcourir, &QPushButton::clicked, this, garde(&TFRattrapageStylo::ParcourirClick));
  connect(ButtonSauve, &QPushButton::clicked, this, garde(&TFRattrapageStylo::SauveClick));
  connect(ButtonPrint, &QPushButton::clicked, this, garde(&TFRattrapageStylo::PrintClick));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });

  // The caller's DataSet decides: when it is given, its balances engine and auxiliary dataset are
  // kept as well; when it is null, all three are replaced together.
  if (!contexte_.DataSet) {
    // The decision's datasets are the window's own (TJeuxDecision).
    contexte_.CalculSoldes = CalculSoldes();
    // contexte_ holds plain pointers to these datasets, so jeux_ owns them for as long as the
    // window exists.
    jeux_ = std::make_unique<TJeuxDecision>();
    contexte_.DataSet = &jeux_->DataSet;
    contexte_.DataSetAux = &jeux_->DataSetAux;
  }
  // The ini's PDA path replaces the one in the context, whereas Cecopy is read only if the caller
  // left it empty. Without an ini the context stays as received.
  if (const TVarnokeCSv2Ini* ini = GlobalIni()) {
    contexte_.PDAOutFileName = ini->PDAOutFileName;
    if (contexte_.Cecopy.isEmpty())
      contexte_.Cecopy = ini->ReadString(S("ExportPDA"), S("CecopyProgramme"), QString());
  }
  if (!contexte_.ChoisirPrestation)
    contexte_.ChoisirPrestation = [this](int, DateTime moment, const QList<QPair<int, QString>>& prestations) {
      TFChoixPrestation f(this);
      for (const auto& [id, nom] : prestations) {
        auto* item = new QListWidgetItem(nom, f.PrestationCB);
        // The id travels with the item, so the answer depends neither on the row nor on the
        // displayed name.
        item->setData(Qt::UserRole, id);
      }
      // With the first row selected, accepting straight away still returns a prestation.
      if (f.PrestationCB->count()) f.PrestationCB->setCurrentRow(0);
      f.LabelDateheure->setText(moment.toString(S("dd/MM/yyyy hh:mm:ss")));
      // Montrer, when set, takes the place of the modal loop and supplies the dialog's result.
      const int r = TFChoixPrestation::Montrer ? TFChoixPrestation::Montrer(f) : f.exec();
      // 0 means no prestation chosen: the dialog was cancelled or the list was empty.
      if (r != QDialog::Accepted || !f.PrestationCB->currentItem()) return 0;
      return f.PrestationCB->currentItem()->data(Qt::UserRole).toInt();
    };
  // mode_ still has its default of 2 here, so this first layout is the backup reader's; SetMode
  // redoes it once the real mode is known.
  disposer();
}

TFRattrapageStylo::~TFRattrapageStylo() = default;

void TFRattrapageStylo::FormCreate() {
  TFormModale::FormCreate();
  try {
    RestaureControle(*CheckBoxSelectService);
  } catch (const std::exception&) {
    // Never saved yet: unticked.
  }
}

void TFRattrapageStylo::showEvent(QShowEvent* event) {
  // The property is read at the first display because the opener sets it after construction.
  // modeLu_ makes this happen once, and SetMode sets it too, so a mode given by a direct call is
  // not overridden by the property. It comes before the base class's handling, so the window
  // appears already laid out.
  if (!modeLu_) {
    modeLu_ = true;
    const QVariant source = property("Source");
    if (source.isValid()) SetMode(source.toInt());
  }
  TFormModale::showEvent(event);
}

void TFRattrapageStylo::closeEvent(QCloseEvent* event) {
  try {
    // A preference that cannot be stored must not prevent the window from closing, hence the empty
    // handler.
    SauveControle(*CheckBoxSelectService);
  } catch (const std::exception&) {
  }
  TFormModale::closeEvent(event);
}

void TFRattrapageStylo::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    FrameHelp->ButtonHelpClick();
    return;
  }
  TFormModale::keyPressEvent(event);
}

// The tablet type is settled before disposer(), which needs it to tell the Android layout from the
// PDA one. In mode 3 this can therefore put a question to the user.
void TFRattrapageStylo::SetMode(int mode) {
  mode_ = mode;
  modeLu_ = true;
  if (mode_ == PDA_ANDROID) choisirTablette(false);
  disposer();
}

// Finds the tablet type in the registry and asks only if the stored value is -1 or not a number,
// or if toujours is set. A missing value reads as "1", so Android is taken without a question. The
// answer is written back, so the next opening does not ask again.
void TFRattrapageStylo::choisirTablette(bool toujours) {
  bool ok = false;
  int type = LireRegistreProgramme(false, ValeurTablette, S("1")).toInt(&ok);
  if (!ok) type = -1;
  if (type == -1 || toujours) {
    const int choix = ChoixParmiListe(S("Type de terminal"), {S("PDA"), S("Android")}, type);
    // Any answer other than the two rows ends as 1: with 0 stored and a cancelled question, the
    // type becomes Android and does not stay PDA.
    type = choix == 0 ? 0 : choix == 1 ? 1 : toujours ? 1 : -1;
    if (type == -1) type = 1;
    EcrireRegistreProgramme(false, ValeurTablette, QString::number(type));
  }
  typeTablette_ = type;
}

// Serves to enable or grey the button. ImportClick does not rely on it and checks the right again
// through exigerDroitImport, as it can be called without the button.
bool TFRattrapageStylo::importAccorde() const {
  return mode_ == Handkey ? DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier) : FonctionAccordee(FonctionImport);
}

// The ActionEnCours is built inside the caller's optional so that it lasts for the whole import
// and not just this check. The other modes leave the optional empty.
void TFRattrapageStylo::exigerDroitImport(std::optional<ActionEnCours>& action) const {
  if (mode_ == Handkey) action.emplace(DomaineFicheIndiv, ActionDroit::Modifier);
  else ExigerDroitFonction(FonctionImport);
}

// Can be called again whenever the mode or the tablet type changes, since visibility and the
// button's state are recomputed from scratch.
void TFRattrapageStylo::disposer() {
  const bool poche = mode_ == PDA_ANDROID;
  ButtonImport->setEnabled(importAccorde());
  ButtonAndroid_ou_pda->setVisible(poche);
  ButtonTestADB->setVisible(poche && typeTablette_ == 1);
  // Of the four modes, this leaves the button to the backup reader alone.
  ButtonTouchPanelFolder->setVisible(!poche && mode_ != Handkey && mode_ != ExportFromVRKv2);
  const QString importer = S(" \"Importer\"");
  if (poche && typeTablette_ == 1) {
    LabelFichier->setText(S("Connecté la tablette avec un cable USB et cliquer sur") + importer);
    setWindowTitle(S("Importation Android"));
  } else if (poche) {
    LabelFichier->setText(S("Connecté le PDA avec un cable USB et cliquer sur") + importer);
    setWindowTitle(S("Importation PDA"));
    filtre_ = S("Fichiers PDA (*.out)|*.out");
    // The configured path replaces whatever the field held, each time the PDA layout is applied.
    EditFichier->setText(contexte_.PDAOutFileName);
  } else if (mode_ == Handkey) {
    setWindowTitle(S("Importation Handkey"));
    filtre_ = S("Fichiers Handkey (*.txt)|*.txt");
  } else if (mode_ == ExportFromVRKv2) {
    setWindowTitle(S("Importation de passages"));
    filtre_ = S("Fichiers passages (*.txt)|*.txt");
  } else {
    setWindowTitle(S("Importation lecteur de secours"));
    filtre_ = S("Fichiers secours (styl*.dat)|styl*.dat|Tous les fichiers (*.*)|*.*");
  }
  // The pocket layouts have already set their own instruction about the cable.
  if (!poche) LabelFichier->setText(S("Sélectionner le fichier à importer"));
}

void TFRattrapageStylo::Android_ou_pdaClick() {
  // true forces the question even though a type is stored; the title, the label and the adb button
  // then have to follow the answer.
  choisirTablette(true);
  disposer();
}

void TFRattrapageStylo::TestADBClick() {
  TADBSynchro adb;
  TADBSynchro::VerifierAdb();
  adb.GetDevices();
  TFRichEditInfo::AfficherLignes(adb.Sortie.split(QLatin1Char('\n')), S("adb devices"),
                                 S("Les tablettes que voit adb :"));
}

void TFRattrapageStylo::TouchPanelFolderClick() {
  FileDialogs::Request r;
  r.kind = FileDialogs::Request::Open;
  r.caption = S("Dossier de réception des ToucPanel");
  if (const TVarnokeCSv2Ini* ini = GlobalIni()) r.proposed = ini->GetTouchPanelFilesFolder();
  r.filter = filtreQt(filtre_);
  const QString nom = FileDialogs::choose(this, r);
  // An empty name means the dialog was cancelled, and the path already entered is kept.
  if (!nom.isEmpty()) EditFichier->setText(nom);
}

void TFRattrapageStylo::ParcourirClick() {
  FileDialogs::Request r;
  r.kind = FileDialogs::Request::Open;
  r.caption = LabelFichier->text();
  r.proposed = EditFichier->text();
  r.filter = filtreQt(filtre_);
  const QString nom = FileDialogs::choose(this, r);
  if (!nom.isEmpty()) EditFichier->setText(nom);
}

void TFRattrapageStylo::ImportClick() {
  std::optional<ActionEnCours> action;
  exigerDroitImport(action);  // before the terminal, the file and any question
  LogMemo->clear();
  // Working on a copy keeps this run's callbacks out of contexte_: if the service box is unticked
  // before the next import, no confirmation lingers from this one.
  TContexteImport c = contexte_;
  c.TypeTablette = typeTablette_;
  c.Progression = [this](int n, int total) {
    // A maximum of 0 would turn the bar into Qt's endless busy indicator, so an empty total counts
    // as 1.
    ProgressBar->setMaximum(std::max(total, 1));
    ProgressBar->setValue(n);
    // The import runs in this same thread, so the bar is repainted only if events are handled
    // here.
    RunPendingEvents();
  };
  // One callback serves both ends of a wait: a text opens the progress message, an empty text
  // closes it.
  c.Attente = [](const QString& texte) {
    if (texte.isEmpty())
      UserInteraction::get().progressEnd();
    else
      UserInteraction::get().progressBegin(texte, texte, 0, 0, false);
  };
  if (CheckBoxSelectService->isChecked())
    c.ConfirmerService = [](int service, const QString& message) -> std::optional<int> {
      TZylClientDataSet services;
      TImportPassages::OuvrirServices(services);
      return TFSelectOneValue::SelectValueDataset(services, S("Service"), message, service);
    };
  TImportPassages imp(c, mode_);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Qt stacks override cursors, so the one pushed above must be popped exactly once. The
  // destructor does it on a normal end and on an exception alike.
  struct Curseur {
    ~Curseur() { QApplication::restoreOverrideCursor(); }
  } curseur;
  try {
    imp.Importer(EditFichier->text().trimmed());
  } catch (...) {
    // A failed import still shows the lines gathered up to the failure before the exception goes
    // on to the caller.
    LogMemo->setPlainText(imp.Rapport.join(QLatin1Char('\n')));
    throw;
  }
  LogMemo->setPlainText(imp.Rapport.join(QLatin1Char('\n')));
  ProgressBar->setValue(0);
}

void TFRattrapageStylo::SauveClick() {
  FileDialogs::Request r;
  r.kind = FileDialogs::Request::Save;
  r.caption = S("Sauve");
  const QFileInfo source(EditFichier->text());
  // The report is proposed under the imported file's name: "styl01.dat" gives "styl01.txt". With
  // no file in the field, no name is proposed.
  r.proposed = source.fileName().isEmpty() ? QString() : source.completeBaseName() + S(".txt");
  r.filter = S("Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt)");
  r.defaultSuffix = S("txt");
  const QString nom = FileDialogs::choose(this, r);
  if (nom.isEmpty()) return;
  // Any answer but Oui, including closing the question, leaves the existing file as it is.
  if (QFileInfo::exists(nom) &&
      UserInteraction::get().systemQuestion(S("Remplacer le fichier %1").arg(nom), windowTitle(),
                                            MsgButton::Oui | MsgButton::Non) != MsgButton::Oui)
    return;
  Sauver(nom);
}

// Overwrites without asking; the question belongs to SauveClick. The extension alone selects the
// format, in either case: "rapport.RTF" is written as RTF, any other name as UTF-8 text. A file
// that cannot be opened raises an Error naming its path.
void TFRattrapageStylo::Sauver(const QString& chemin) {
  QFile f(chemin);
  if (!OuvrirFichierPrive(f, QIODevice::WriteOnly | QIODevice::Truncate))
    throw Error(S("Impossible d'écrire le fichier %1").arg(chemin));
  const QString texte = LogMemo->toPlainText();
  if (chemin.endsWith(S(".rtf"), Qt::CaseInsensitive))
    f.write(Rtf::fromPlainText(texte));
  else
    f.write(texte.toUtf8());
}

void TFRattrapageStylo::PrintClick() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  if (ExecDialogueImpression(dialog)) Imprimer(printer);
}

void TFRattrapageStylo::Imprimer(QPrinter& printer) {
  DocumentPdf document(true, true);
  document.EnTete = S("Importation lecteur de secours");
  // The document is lent by LogMemo, not copied, so the widget must stay alive until printDocument
  // returns.
  document.Source = LogMemo->document();
  printDocument(printer, document);
}
