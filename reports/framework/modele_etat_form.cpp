/*
 * Shared machinery of the report forms: loading templates, hooking their begin and end of
 * document, remembering control values, and exporting the report's rows to CSV. Control goes from
 * the constructor, which builds the common widgets, to FormCreate, FormShow and FormActivate, then
 * to done or the destructor, which save the remembered values once thanks to detruit_. A click on
 * the form's view button starts the clock, loads a template into etats_ and runs it; the hooks
 * then name the document, stamp the date, show the time and archive the result. ExporterCSV
 * replays that same click and reads the dataset the form has registered.
 */
#include "reports/framework/modele_etat_form.h"
#include "app/session/etab_selected.h"
#include "foundation/common/constants.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/text_files.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/control_values.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/report_run.h"
#include "foundation/common/messages.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/errors.h"
#include "platform/data/dataset.h"
#include "platform/report/report.h"
#include "platform/report/report_path.h"
#include "reports/dm.h"
#include "reports/framework/archive_etat_frame.h"
#include "reports/framework/frame_choose_etab.h"
#include "foundation/ui/control_tag.h"
#include <QtWidgets/QBoxLayout>
#include "reports/framework/modele_etat_regles.h"
#include "reports/repertoire_etats.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeView>

const QString TFModelEtat::MessageInfoCSV = QStringLiteral(
    "Pour enregistrer l'état au format Excel, lorsque que l'état va s'afficher, ne l'imprimez pas mais fermez la "
    "fenêtre.\rAprès la fermeture vous pourrez choisir l'emplacement du fichier à enregistrer");
const QString TFModelEtat::MessageSansVisualiser = QStringLiteral(
    "Pour cet état, vous devez d'abord cliquer sur le bouton visualisation avant de réaliser l'exportation");
const QString TFModelEtat::MessageSansDataSet = QStringLiteral("L'ensemble de données associé à l'état doit être défini ");
const QString TFModelEtat::MessageExportTermine = QStringLiteral("Exportation terminée\r\rVoulez vous ouvrir le fichier ?");

// The widgets made here are children of the form and exist before a derived constructor adds its
// own controls. Nothing here depends on the databases: FormCreate later decides what is shown and
// where the archive frame goes.
TFModelEtat::TFModelEtat(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FModelEtat"));
  setWindowTitle(QStringLiteral("FModelEtat"));
  EditExecTime = new QLineEdit(this);
  EditExecTime->setObjectName(QStringLiteral("EditExecTime"));
  EditExecTime->setReadOnly(true);
  EditExecTime->setFrame(false);
  EditExecTime->setVisible(false);
  // In the band the forms leave free above their controls, at the left of the
  // archive frame: their layouts fill the window down to its bottom edge.
  EditExecTime->setGeometry(8, 8, 80, 20);
  ArchiveEtat_Frame1 = new TArchiveEtat_Frame(this);
  ArchiveEtat_Frame1->setObjectName(QStringLiteral("ArchiveEtat_Frame1"));
  ArchiveEtat_Frame1->adjustSize();
  ArchiveEtat_Frame1->move(137, 3);
  ButtonExportCSV = new QPushButton(this);
  ButtonExportCSV->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  ButtonExportCSV->setObjectName(QStringLiteral("ButtonExportCSV"));
  ButtonExportCSV->setToolTip(QStringLiteral("Exporter vers fichier Excel (csv)"));
  ButtonExportCSV->setVisible(false);
  // Beside "Visualiser" once shown; a form whose button has another name
  // keeps it here, in the free band, right of the execution time.
  ButtonExportCSV->setGeometry(96, 6, 36, 25);
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  MenuExportCSV = PopupMenu->addAction(QStringLiteral("Export Excel (csv)"));
  MenuExportCSV->setObjectName(QStringLiteral("MenuExportCSV"));
  MenuExportCSV->setVisible(false);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu->popup(mapToGlobal(p)); });
  // The null dataset makes ExporterCSV click the view button and take the dataset registered
  // during that run. The button and the menu item share this handler, which turns an Error, such
  // as a form without a view button, into a message instead of letting it leave the Qt slot.
  const auto exporter = [this] {
    try {
      ExporterCSV(nullptr);
    } catch (const Error& e) {
      AfficheMessage(e.message());
    }
  };
  connect(ButtonExportCSV, &QPushButton::clicked, this, exporter);
  connect(MenuExportCSV, &QAction::triggered, this, exporter);
}

// Covers a form destroyed without passing through done. The derived part is already gone here, so
// the values are saved directly rather than through the virtual FormDestroy; the child widgets
// still live, as QWidget deletes them later. An exception must not leave a destructor, hence the
// catch.
TFModelEtat::~TFModelEtat() {
  if (!detruit_) {
    detruit_ = true;
    try {
      SauverControles();
    } catch (...) {
    }
  }
}

// ------------------------------------------------------------ templates

Report TFModelEtat::ChargerFichierEtat(const QString& chemin) {
  if (!QFileInfo::exists(chemin))
    throw Error(QStringLiteral("le fichier état ") + chemin + QStringLiteral(" n'existe pas "));
  return Report::load(chemin);
}

Report& TFModelEtat::ChargerEtat(const QString& cheminRelatif) {
  return ChargerEtatChemin(ReportPath::resolve(GetRepertoireEtats(), cheminRelatif));
}

// The template is loaded before the vector changes, so a failed load leaves Rapport() on the
// previous one. Holding each report by unique_ptr keeps earlier references valid when the vector
// grows; the reports stay until the form is destroyed.
Report& TFModelEtat::ChargerEtatChemin(const QString& chemin) {
  etats_.push_back(std::make_unique<Report>(ChargerFichierEtat(chemin)));
  accrocher(*etats_.back());
  return *etats_.back();
}

TZylClientDataSet& TFModelEtat::GetDataSetSelect() {
  if (DM() == nullptr) throw Error(QStringLiteral("Le module des états n'est pas créé"));
  return DM()->CDSSelect;
}

// Every caller gets the same dataset, so a second query replaces the rows of the first. Read what
// is needed before calling it again.
TZylClientDataSet& TFModelEtat::OuvrirRequete(const QString& sql) {
  TZylClientDataSet& select = GetDataSetSelect();
  select.Close();
  select.SetText(sql);
  select.Open();
  return select;
}

// The hooks capture this form, so a hooked report must not be prepared after the form is gone.
// Reports held in etats_ meet that rule because the form owns them.
void TFModelEtat::accrocher(Report& etat) {
  etat.onBeginDoc = [this](Report& r) { RapportBeginDoc(r); };
  etat.onEndDoc = [this](const PreparedReport& p) { RapportEndDoc(p); };
  // The shared header (Communs/EnTete) prints the header establishment.
  if (DM() != nullptr && etat.reportTemplate().findDataset(QStringLiteral("header")) != nullptr)
    etat.bindDataset(QStringLiteral("header"), &DM()->CDSCoordEtab);
}

void TFModelEtat::RapportBeginDoc(Report& etat) {
  // The name proposed by the preview, given to the form's report: the
  // working copy goes with the preparation.
  if (Report* r = Rapport(); r != nullptr && r->fileName().isEmpty())
    r->setFileName(ModeleEtat::NomFichierEtat(windowTitle(), Maintenant()));
  // A name already given is kept. With the title "Divisions" on 14 March 2025 at 09:05, an empty
  // name becomes "Divisions_14-03-25 09H05".
  if (etat.fileName().isEmpty()) etat.setFileName(ModeleEtat::NomFichierEtat(windowTitle(), Maintenant()));
  // The date is an extra: if the option, the band or the text raises an error, the report still
  // prints, without it.
  try {
    if (DM() == nullptr || !DM()->EtatAjouterDate()) return;
    Band* pied = etat.findBand(QStringLiteral("PageFooter1"));
    if (pied == nullptr) return;
    // No place comes back when the footer is too low for the line, and the date is then left out.
    // The band belongs to the report being prepared, so the text is added before its pages are
    // laid out.
    const auto place = ModeleEtat::PlaceDateImpression(pied->attr(QStringLiteral("height")).toDouble());
    if (place) pied->addText(*place, ModeleEtat::TexteDateImpression(Maintenant()));
  } catch (...) {
  }
}

// The clock is valid once the base VisualiserClick has run, so a report prepared without it shows
// no time. The clock is not stopped here: a second preparation after the same click counts from
// that click too.
void TFModelEtat::RapportEndDoc(const PreparedReport& etat) {
  if (debut_.isValid()) AfficherTempsExecution();
  // isHidden tests the frame's own state and not whether the window is on screen, so a report
  // prepared while the form is not shown can still be archived.
  if (DataModEtat() != nullptr && DataModEtat()->Connectee() && !ArchiveEtat_Frame1->isHidden() && Rapport() != nullptr)
    ArchiveEtat_Frame1->Archiver(windowTitle(), etat);
}

// ------------------------------------------------------------ life of the form

void TFModelEtat::FormCreate() {
  TVarnokeCSv2Ini* ini = GlobalIni();
  // Restoring waits for FormShow, hence the false. With the setting off this call drops the list,
  // and with it on an existing list suppresses the default one, so a derived form should register
  // extra controls after this point.
  SetMemoriserControles(ini != nullptr && ini->SaveEtatsValue, false);
  // Fits the form around the summary tree: a tree at (10, 40) of 600 by 300 gives a form of 625 by
  // 380. This comes before the archive frame is placed, since that step uses the form's width.
  if (auto* liste = findChild<QTreeView*>(QStringLiteral("ListeFinale"), Qt::FindDirectChildrenOnly)) {
    const QRect g = liste->geometry();
    resize(g.left() + g.width() + 15, g.top() + g.height() + 40);
  }
  ButtonExportCSV->setVisible(true);
  MenuExportCSV->setVisible(true);
  try {
    if (DataModEtat() == nullptr || !DataModEtat()->Connectee() || ArchiveEtat_Frame1->isHidden()) {
      ArchiveEtat_Frame1->setVisible(false);
    } else if (const auto place = ModeleEtat::PlaceCadreArchive(ArchiveEtat_Frame1->geometry(), width())) {
      // The frame moves when PlaceCadreArchive returns a position; otherwise it stays where the
      // form's design put it. It is raised because it may now overlap other controls.
      ArchiveEtat_Frame1->move(*place);
      ArchiveEtat_Frame1->raise();
      if (auto* filtres = findChild<QWidget*>(QStringLiteral("SkinLabelFiltres"))) filtres->setFixedWidth(0);
    }
  } catch (...) {
  }
  EditExecTime->setVisible(IsDebugMode());
  try {
    // Must come before creerChoixEnTete, which needs this dataset open. If opening fails the form
    // still appears, without a header chooser.
    if (DM() != nullptr && !DM()->CDSEtabHeader.Active()) DM()->CDSEtabHeader.Open();
  } catch (...) {
  }
  creerChoixEnTete();
  TFormModale::FormCreate();
}

void TFModelEtat::creerChoixEnTete() {
  auto* page = findChild<QWidget*>(QStringLiteral("TabSheet1"));
  if (page == nullptr || Tag(this) != 1 || DM() == nullptr || !DM()->CDSEtabHeader.Active() ||
      DM()->CDSEtabHeader.RecordCount() < 1)
    return;
  ChooseEtab = new TFrameChooseEtab(page);
  // Looks at the page's direct children: push buttons are hidden, and when several check lists lie
  // there the last in child order becomes the one that drives the header.
  for (QObject* o : page->children()) {
    if (auto* b = qobject_cast<QPushButton*>(o)) b->setVisible(false);
    if (auto* l = qobject_cast<TZylCheckListBox*>(o)) listeEnTete_ = l;
  }
  if (auto* boite = qobject_cast<QBoxLayout*>(page->layout())) {
    boite->addWidget(ChooseEtab);
  } else {
    // Without a box layout the chooser is set against the bottom edge using the page's present
    // height: a page 200 high and a hint of 30 give y = 170. This method does not recompute it if
    // the page is resized later.
    const int h = ChooseEtab->sizeHint().height();
    ChooseEtab->setGeometry(0, page->height() - h, page->width(), h);
  }
  // A derived form that assigns its own OnClickCheck afterwards replaces this link, and must call
  // SynchroniserEnTete itself for the header to keep following the list.
  if (listeEnTete_ != nullptr) listeEnTete_->OnClickCheck = [this](int) { SynchroniserEnTete(); };
}

void TFModelEtat::SynchroniserEnTete() {
  if (listeEnTete_ == nullptr || ChooseEtab == nullptr || listeEnTete_->Count() == 0 ||
      ChooseEtab->ComboEtab->count() == 0)
    return;
  const QStringList coches = listeEnTete_->GetCheckedIDs();
  // Exactly one checked establishment selects its own entry. None, several, or an ID the combo
  // lacks (index -1, raised to 0) falls back to entry 0, the main establishment.
  const int index = coches.size() == 1 ? ChooseEtab->ComboEtab->IndexOfID(coches.first()) : 0;
  // Setting a combo to the index it already has emits no change signal, so the handler is called
  // directly to make sure the header data is applied.
  if (ChooseEtab->ComboEtab->currentIndex() == qMax(index, 0)) ChooseEtab->ComboEtabChange();
  else ChooseEtab->ComboEtab->setCurrentIndex(qMax(index, 0));
}

// The first show runs FormShow once, and later shows run FormActivate alone, so values changed by
// the user are not overwritten when a hidden form comes back. The flag is set before FormShow so
// that a nested show event cannot run it again.
void TFModelEtat::showEvent(QShowEvent* event) {
  const bool premier = !montre_;
  TFormModale::showEvent(event);  // FormCreate, once
  if (premier) {
    montre_ = true;
    FormShow();
  }
  FormActivate();
}

void TFModelEtat::changeEvent(QEvent* event) {
  TFormModale::changeEvent(event);
  // Qt sends ActivationChange both when the window gains and when it loses activation; the second
  // test keeps the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

// FormDestroy runs here while the derived object is still whole, so an override is reached.
// Setting detruit_ first stops the destructor, or a second call to done, from saving again.
void TFModelEtat::done(int result) {
  if (!detruit_) {
    detruit_ = true;
    FormDestroy();
  }
  TFormModale::done(result);
}

void TFModelEtat::FormShow() {
  AppliquerSkinFormModale(this);
  try {
    RestaurerControles();
  } catch (...) {
  }
}

void TFModelEtat::FormDestroy() {
  try {
    SauverControles();
  } catch (...) {
  }
}

// Run at each show and activation, so the archive designation follows a title changed in the
// meantime.
void TFModelEtat::FormActivate() {
  try {
    if (DataModEtat() != nullptr && DataModEtat()->Connectee() && ArchiveEtat_Frame1->isVisibleTo(this))
      ArchiveEtat_Frame1->SetDesignation(windowTitle());
    if (ButtonExportCSV->isVisibleTo(this)) {
      for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w != nullptr && w->objectName().toLower().contains(QStringLiteral("visualiser"))) {
          // The match is on part of the name, in any case, and the first such child wins. A view
          // button at (480, 250) puts the 36 wide export button at (440, 250), leaving a gap of 4.
          ButtonExportCSV->move(w->x() - 40, w->y());
          break;
        }
      }
    }
  } catch (...) {
  }
}

// An override should call this before its own work, so that loading and querying are counted in
// the displayed time. Restarting also discards the previous run's start.
void TFModelEtat::VisualiserClick() {
  debut_.start();
  EditExecTime->clear();
}

void TFModelEtat::AfficherTempsExecution() {
  EditExecTime->setText(ModeleEtat::TexteTempsExecution(Ecoule ? Ecoule() : debut_.elapsed()));
}

bool TFModelEtat::RemplirListeEtablissements(TZylDatasetCheckListBox& liste) {
  liste.LoadDataset(DM()->CDSOngletEtablissements, EtabSelected != nullptr && EtabSelected->SansEtabSelected());
  return liste.Count() > 0;
}

namespace {
// The pointer to member lets the three public fillers share one body. Closing before opening
// forces a fresh read; without the reports module the list is left as it was.
void remplirListe(TZylDatasetCheckListBox& liste, TZylClientDataSet TDM::*donnees, bool avecAucun) {
  TDM* dm = DM();
  if (dm == nullptr) return;
  TZylClientDataSet& ds = dm->*donnees;
  ds.Close();
  ds.Open();
  liste.LoadOpenDataset(ds, avecAucun);
}
}  // namespace

void TFModelEtat::RemplirListeRegimes(TZylDatasetCheckListBox& liste, bool avecAucun) {
  remplirListe(liste, &TDM::CDSOngletRegime, avecAucun);
}
void TFModelEtat::RemplirListeStatuts(TZylDatasetCheckListBox& liste, bool avecAucun) {
  remplirListe(liste, &TDM::CDSOngletStatut, avecAucun);
}
void TFModelEtat::RemplirListeAides(TZylDatasetCheckListBox& liste, bool avecAucun) {
  remplirListe(liste, &TDM::CDSOngletAides, avecAucun);
}

void TFModelEtat::Montrer(Report& etat, DataSet& donnees) {
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReport(this, donnees, etat);
}

// The dataset is registered for export before the report is shown, because ExporterCSV picks it up
// once the view click returns. The form keeps a bare pointer, so the dataset must outlive its use
// here.
void TFModelEtat::MontrerDonnees(Report& etat, DataSet& donnees) {
  etat.bindDataset(QStringLiteral("main"), &donnees);
  SetExportDataSet(&donnees);
  Montrer(etat, donnees);
}

void TFModelEtat::AjouterFiltreEtablissement(QString& where, const DatasetCheckList& liste) {
  if (EtabSelected != nullptr) EtabSelected->AjouterFiltreCheckListBox(where, liste);
}

QString TFModelEtat::TexteSelections(const QStringList& libelles) { return ModeleEtat::TexteSelections(libelles); }

// ------------------------------------------------------------ remembered controls

QString TFModelEtat::CleControles() const { return QStringLiteral("Software\\Zyl\\VarnokeCSv2\\Etats\\") + objectName(); }

// Takes a snapshot of the controls existing now; one created later has to be added by
// AjouterControleMemorise. Unnamed controls are left out, as are kinds other than these three,
// such as line edits.
void TFModelEtat::listeParDefaut() {
  memorises_ = std::make_unique<QList<QPointer<QWidget>>>();
  for (QWidget* w : findChildren<QWidget*>()) {
    const bool genre = qobject_cast<TZylRadioGroup*>(w) != nullptr || qobject_cast<QCheckBox*>(w) != nullptr ||
                       qobject_cast<QRadioButton*>(w) != nullptr;
    // The buttons of a radio group are the group's value; the archive
    // frame's box is the frame's own setting, kept by the reports database.
    bool dansGroupe = false;
    for (QWidget* p = w->parentWidget(); p != nullptr && p != this; p = p->parentWidget())
      if (qobject_cast<TZylRadioGroup*>(p) != nullptr) dansGroupe = true;
    if (genre && !dansGroupe && Tag(w) != -1 && !w->objectName().isEmpty() && !ArchiveEtat_Frame1->isAncestorOf(w))
      memorises_->append(w);
  }
}

// Disabling drops the list without saving it. Enabling keeps a list already made instead of
// rebuilding the default.
void TFModelEtat::SetMemoriserControles(bool enable, bool restoreNow) {
  memoriser_ = enable;
  if (!enable) {
    memorises_.reset();
    return;
  }
  if (!memorises_) listeParDefaut();
  if (restoreNow) RestaurerControles();
}

// creerListe starts an empty list, not the default one: with the setting off, registering a line
// edit remembers that edit alone. A control already listed is not added twice.
void TFModelEtat::AjouterControleMemorise(QWidget* control, bool creerListe) {
  if (!memorises_ && creerListe) memorises_ = std::make_unique<QList<QPointer<QWidget>>>();
  if (memorises_ && !memorises_->contains(control)) memorises_->append(control);
}

// The tag is read when the default list is built and again when saving, but not when restoring, so
// it has to be set before the list is made to exclude the control fully.
void TFModelEtat::ExclureControleMemorise(QWidget* control) { SetTag(control, -1); }

void TFModelEtat::RestaurerControles() {
  if (!memorises_) return;
  CleRegistreOuverte cle(RacineRegistre::CurrentUser, CleControles(), true);
  for (const QPointer<QWidget>& w : *memorises_) {
    // A guarded pointer turns null when its widget is deleted, so controls removed since the list
    // was made are skipped. The try inside the loop lets the remaining controls be restored after
    // one fails.
    if (w.isNull()) continue;
    try {
      RestaureControleRegistre(*w, cle);
    } catch (...) {
    }
  }
}

void TFModelEtat::SauverControles() {
  if (!memorises_) return;
  {
    CleRegistreOuverte cle(RacineRegistre::CurrentUser, CleControles(), true);
    for (const QPointer<QWidget>& w : *memorises_) {
      if (w.isNull() || Tag(w) == -1) continue;
      try {
        SauveControleRegistre(*w, cle);
      } catch (...) {
      }
    }
  }
  // Dropping the list makes a second save do nothing, and a later restore too, until a new list is
  // made.
  memorises_.reset();
}

// ------------------------------------------------------------ CSV export

void TFModelEtat::cliquerVisualiser() {
  // These are exact names, tried in turn, unlike the partial match that positions the export
  // button. click() runs directly connected handlers before returning, so the caller can read the
  // dataset straight afterwards.
  auto* bouton = findChild<QPushButton*>(QStringLiteral("Visualiser"));
  if (bouton == nullptr) bouton = findChild<QPushButton*>(QStringLiteral("ButtonVisualiser"));
  if (bouton == nullptr) throw Error(MessageSansVisualiser);
  bouton->click();
}

void TFModelEtat::ExporterCSV(DataSet* dataSet) {
  exportEnCours_ = true;
  // Clears the flag on every way out, including the early returns and the errors thrown below.
  struct Fin {
    bool& drapeau;
    ~Fin() { drapeau = false; }
  } fin{exportEnCours_};
  AfficheMessage(MessageInfoCSV);
  // With no dataset given, the view is always run and its registered dataset used. A given dataset
  // triggers the run when it is closed; one already open is exported as it stands.
  if (dataSet == nullptr) {
    cliquerVisualiser();
    dataSet = exportDataSet_;
  } else if (!dataSet->Active()) {
    cliquerVisualiser();
  }
  if (dataSet == nullptr) throw Error(MessageSansDataSet);
  if (!dataSet->Active()) return;  // the report's run found nothing
  if (dataSet->RecordCount() == 0) return;
  FileDialogs::Request demande;
  demande.kind = FileDialogs::Request::Save;
  demande.caption = QStringLiteral("Créer un fichier au format *.csv");
  demande.filter = QStringLiteral("Fichier csv (*.csv)");
  demande.defaultSuffix = QStringLiteral("csv");
  // The title is cleaned for use as a file name: "Divisions/élèves?" on 14 March 2025 at 09:05
  // proposes "Divisionsélèves-2025.03.14_09H05".
  demande.proposed = ModeleEtat::NomFichierCSV(windowTitle(), Maintenant());
  const QString fichier = FileDialogs::choose(this, demande);
  if (fichier.isEmpty()) return;
  QThread::msleep(10);
  RunPendingEvents();
  {
    // The inner block ends this object as soon as the file is written, before the question about
    // opening it.
    ProgressionEnCours attente(QStringLiteral("Veuillez patienter..."));
    // The report's rows name pupils: the file is its owner's alone, and
    // whole or not at all.
    EcrireFichierOctets(fichier, ModeleEtat::TexteCSV(*dataSet), AccesFichier::ProprietaireSeul);
  }
  if (ConfirmerOuiNon(MessageExportTermine, true)) OuvrirDocument(fichier);
}

// ------------------------------------------------------------ signatures

void TFModelEtat::AjouterSignatures() {
  try {
    Report* etat = Rapport();
    if (etat == nullptr || DM() == nullptr || !DM()->SignaturesActives()) return;
    DataSet& coord = DM()->CDSCoordEtab;
    if (!coord.Active()) coord.Open();
    const QString ligne = ModeleEtat::LigneSignatures(coord.FieldByName(QStringLiteral("CHEF_ETABLISSEMENT")).AsString(),
                                                      coord.FieldByName(QStringLiteral("AGENT_COMPTABLE")).AsString());
    // A template may have either object, both or neither; an absent one is skipped.
    for (const char* nom : {"MemoSignature", "MemoSignature1"})
      if (ReportObject* o = etat->findObject(QString::fromLatin1(nom))) o->appendText(ligne);
  } catch (...) {
  }
}
