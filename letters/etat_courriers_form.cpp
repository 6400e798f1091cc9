/*
 * Dialog that sends or prints a batch of letters: the user picks a model, filters the recipients,
 * and chooses a sort order and mail or paper. FormCreate sets the defaults from the settings and
 * FormShow fills the lists. ImprimerBClick settles the printer or PDF output, leaves it in
 * nomImprimante_ and in the shared LettresDM module, then calls BoutonVisualiserClick, which
 * gathers the options and hands them to Traitement. The file also registers this dialog and the
 * archive window under their class names.
 */
#include "letters/etat_courriers_form.h"
#include "platform/base/dossier_prive.h"
#include <QtCore/QFileInfo>
#include "app/data/cdm.h"
#include "app/session/form_pass.h"
#include "app/window_classes.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/dataset_list_box.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_check_list_box_tree_view.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "individuals/selection/selection_frames.h"
#include "letters/archive_courrier_form.h"
#include "letters/data_mod_courrier.h"
#include "letters/lettre_builder_word.h"
#include "letters/lettres_dm.h"
#include "letters/mail_form_courrier.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/db/colonne_existe.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/archive_etat_frame.h"
#include "reports/framework/disposition_etats.h"
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QTreeWidget>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

using namespace DispositionEtats;

const QString TFEtatCourrier2::MessageOngletsIndividus =
    QStringLiteral("Vous avez choisi des individus, vous ne pouvez acceder aux autres onglets de sélection");

namespace {
// Positions of the tabs in the order the constructor adds them: Etablissements 0, Divisions 1,
// Régimes 2, Statuts 3, Individu 4, Autres 5. Inserting a tab before these two means changing both
// numbers.
constexpr int kPageIndividu = 4;
constexpr int kPageAutres = 5;

bool sauverCourriers() { return GlobalIni() != nullptr && GlobalIni()->SaveCourrier; }

QPushButton* bouton(const char* texte, const char* nom) { return nomme(new QPushButton(S(texte)), nom); }
}  // namespace

QString TFEtatCourrier2::DossierPdfInitial() {
  // FormDestroy writes this value. A folder since deleted or on a drive no longer there is passed
  // over in favour of the default one.
  const QString lu = LireRegistreProgramme(true, S("pdfDirectory"), QString());
  if (!lu.isEmpty() && QDir(lu).exists()) return lu;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString dossier = QDir(documents.isEmpty() ? QDir::homePath() : documents).filePath(S("courriers_varnoke"));
  // The letters' files are named after the pupils: the folder is its
  // owner's alone (0700; one an older version left open is closed).
  QDir().mkpath(QFileInfo(dossier).absolutePath());
  const QString prive = DossierPrive(dossier);
  // When DossierPrive gives no path, the folder is made the ordinary way, so that the field still
  // receives a path.
  if (prive.isEmpty()) QDir().mkpath(dossier);
  return prive.isEmpty() ? dossier : prive;
}

// Only builds and connects the widgets; settings and data wait for FormCreate and FormShow.
TFEtatCourrier2::TFEtatCourrier2(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatCourrier2"));
  setWindowTitle(S("Courriers"));

  ComboModele = nomme(new QComboBox, "ComboModele");
  ComboModele->setMinimumWidth(320);

  PageControl = nomme(new QTabWidget, "PageControl");
  TreeFiltres = nomme(new QTreeWidget, "TreeFiltres");
  TreeFiltres->setHeaderHidden(true);
  // The lists mirror their selection in the tree.
  const auto listeFiltre = [this](const char* nom, const char* champ, const char* libelle) {
    auto* l = nomme(new TZylCheckListBoxTreeView, nom);
    // The field name goes into the SQL condition, so it must match a column of the query that
    // Traitement runs; the label is for display.
    l->SetFieldname(S(champ));
    l->SetFieldLabel(S(libelle));
    l->SetTreeView(TreeFiltres);
    return l;
  };
  ListBox1 = listeFiltre("ListBox1", "INDIVIDU.ETABLISSEMENT", "Etablissements");
  ListBox2 = nomme(new TFrameListBox_Division, "ListBox2");
  ListBox3 = listeFiltre("ListBox3", "INDIVIDU.regime", "Régimes");
  ListBox4 = listeFiltre("ListBox4", "INDIVIDU.statut", "Statuts");
  PageControl->addTab(PageListe(ListBox1), S("Etablissements"));
  PageControl->addTab(ListBox2, S("Divisions"));
  PageControl->addTab(PageListe(ListBox3), S("Régimes"));
  PageControl->addTab(PageListe(ListBox4), S("Statuts"));
  // Holds the chosen individuals. It is made before the frame, which takes it by reference, and
  // GetWhere reads the ids from it.
  Individus = std::make_unique<DatasetListBox>();
  Individus->Fieldname = S("INDIVIDU.id");
  SelectMultipleIndividuFrame1 = new TSelectMultipleIndividuFrame(*Individus);
  PageControl->addTab(SelectMultipleIndividuFrame1, S("Individu"));

  // "Autres".
  auto* autres = nomme(new QWidget, "PageAutres");
  CheckBoxDateCreate = nomme(new QCheckBox(S("Date de création de la fiche ")), "CheckBoxDateCreate");
  DateBetweenPanel = PanneauPeriode("INDIVIDU.DATE_CREATE");
  GroupBoxPdf = nomme(new QGroupBox(S("Options d'impression en PDF")), "GroupBoxPdf");
  EditPdfDirectory = nomme(new QLineEdit, "EditPdfDirectory");
  ButtonOpenDir = bouton("Ouvrir", "ButtonOpenDir");
  ButtonOpenDir->setToolTip(S("Ouvrir le dossier"));
  CheckBoxMailPdf = nomme(new QCheckBox(S("Envoyer les mails avec pièces jointes en pdf (voir \"Paramètres généraux : mail\")")),
                          "CheckBoxMailPdf");
  // Never enabled here: the box shows the mail setting read by FormCreate, and ImprimerBClick
  // passes its state on.
  CheckBoxMailPdf->setEnabled(false);
  auto* lpdf = new QVBoxLayout(GroupBoxPdf);
  lpdf->addWidget(new QLabel(S("Dossier de création des fichiers pdf")));
  auto* dossier = new QHBoxLayout;
  dossier->addWidget(EditPdfDirectory, 1);
  dossier->addWidget(ButtonOpenDir);
  lpdf->addLayout(dossier);
  lpdf->addWidget(CheckBoxMailPdf);
  ButtonMailConfig = bouton("Paramètres mail", "ButtonMailConfig");
  auto* la = new QVBoxLayout(autres);
  la->addWidget(CheckBoxDateCreate);
  la->addWidget(DateBetweenPanel);
  la->addWidget(GroupBoxPdf);
  la->addWidget(ButtonMailConfig, 0, Qt::AlignLeft);
  la->addStretch(1);
  PageControl->addTab(autres, S("Autres"));

  QList<std::pair<QString, QString>> tris;
  // The entries keep the numbering of Ordre(), which BoutonVisualiserClick calls with the chosen
  // index. mid(10) drops the first ten characters of each clause.
  for (int i = 0; i < 5; ++i)
    tris << std::pair{TTraitementCourriers::LibellesTri()[i], TTraitementCourriers::Ordre(i).mid(10)};
  RadioGroupTri = Tri(tris, "RadioGroupTri");
  RadioGroupMail = nomme(new TZylRadioGroup, "RadioGroupMail");
  // The order matters: the code tests index 0 for mail and 1 for print.
  RadioGroupMail->AjouterItem(S("Envoyer les courriers par mail"));
  RadioGroupMail->AjouterItem(S("Imprimer les courriers"));
  CheckBoxSansMail = nomme(new QCheckBox(S("Imprimer les courriers de ceux qui n'ont pas de mail")), "CheckBoxSansMail");
  CheckBoxVisualiser = nomme(new QCheckBox(S("Visualiser avant l'impression ou envoi")), "CheckBoxVisualiser");
  ImprimerB = bouton("Executer", "ImprimerB");
  LabelCompteur = nomme(new QLabel, "LabelCompteur");
  MemoMail = nomme(new QPlainTextEdit, "MemoMail");
  MemoMail->setReadOnly(true);
  // The log is shown only in debug mode, but its lines are added in either case.
  MemoMail->setVisible(GlobalIni() != nullptr && GlobalIni()->debug);

  auto* options = new QVBoxLayout;
  options->addWidget(new QLabel(S("Modèle de lettre à imprimer :")));
  options->addWidget(ComboModele);
  options->addWidget(RadioGroupTri);
  options->addWidget(RadioGroupMail);
  options->addWidget(CheckBoxSansMail);
  options->addWidget(CheckBoxVisualiser);
  options->addWidget(LabelCompteur);
  options->addWidget(new QLabel(S("Filtres Choisis :")));
  options->addWidget(TreeFiltres, 1);
  options->addWidget(MemoMail, 1);
  Disposer(this, PageControl, options, ImprimerB);
  resize(1000, 620);

  // Traitement knows nothing of the widgets; it reports its progress and its mail log through
  // these two functions.
  Traitement.Compteur = [this](const QString& t) { LabelCompteur->setText(t); };
  Traitement.JournalMail = [this](const QString& t) { MemoMail->appendPlainText(t); };

  connect(ImprimerB, &QPushButton::clicked, this, GuardedSlot([this] { ImprimerBClick(); }));
  connect(PageControl, &QTabWidget::currentChanged, this, GuardedSlot([this](int i) { PageControl1Change(i); }));
  // clicked comes only from the user, not from SetItemIndex, so code that sets the choice has to
  // call RadioGroupMailClick itself.
  for (QRadioButton* b : RadioGroupMail->findChildren<QRadioButton*>())
    connect(b, &QRadioButton::clicked, this, GuardedSlot([this] { RadioGroupMailClick(); }));
  connect(ButtonMailConfig, &QPushButton::clicked, this, GuardedSlot([this] { ButtonMailConfigClick(); }));
  connect(ButtonOpenDir, &QPushButton::clicked, this,
          GuardedSlot([this] { ExplorerDossier(EditPdfDirectory->text()); }));
  // The base frame's archive button shows the letters archived today.
  ArchiveEtat_Frame1->ButtonShowArchive->disconnect();
  // The inherited connections were dropped just above; otherwise one click would run both
  // handlers.
  connect(ArchiveEtat_Frame1->ButtonShowArchive, &QPushButton::clicked, this,
          GuardedSlot([this] { ArchiveEtat_Frame1ButtonShowArchiveClick(); }));
}

TFEtatCourrier2::~TFEtatCourrier2() = default;

void TFEtatCourrier2::FormCreate() {
  TFModelEtat::FormCreate();
  // 2-3. The run's mail module; the PDF box follows the mail settings.
  bool pdf = true;
  // A failure to read the mail settings must not keep the dialog from opening; the box then stays
  // ticked.
  try {
    TMailCourrier& m = Traitement.Mail();
    const Field* f = m.CDS().FindField(S("pdf"));
    // A missing column or a null counts as yes. Only a stored value other than 1, such as 0,
    // clears the box.
    pdf = f == nullptr || f->IsNull() || f->AsInteger() == 1;
  } catch (const std::exception&) {
  }
  CheckBoxMailPdf->setChecked(pdf);
  CheckBoxVisualiser->setVisible(true);
  GroupBoxPdf->setVisible(true);
  // 5. The archive.
  const bool archive = sauverCourriers();
  // Makes the shared module now, so that a letters database that cannot be opened is reported
  // before a run starts and not during it.
  if (archive) AssurerDataModCourrier();
  ArchiveEtat_Frame1->setVisible(archive);
  if (archive) ArchiveEtat_Frame1->CheckBoxArchivate->setChecked(true);
  // 6. Mail or print; print when nothing is chosen.
  if (RadioGroupMail->ItemIndex() < 0) RadioGroupMail->SetItemIndex(1);
  // Called by hand because setting the index does not emit clicked; it shows or hides
  // CheckBoxSansMail to match the choice.
  RadioGroupMailClick();
  // 7. The PDF folder.
  EditPdfDirectory->setText(DossierPdfInitial());
  // 8.
  ButtonExportCSV->setVisible(false);
  // The menu entry may not exist, unlike the button.
  if (MenuExportCSV) MenuExportCSV->setVisible(false);
}

void TFEtatCourrier2::remplirModeles() {
  ComboModele->clear();
  TLettresDM* m = LettresDM();
  if (m == nullptr) return;
  // The list is opened again on each call, so F5 and a new showing of the dialog pick up models
  // added or renamed meanwhile.
  m->OuvrirListe();
  TZylClientDataSet& l = *m->LettresListCDS;
  for (l.First(); !l.Eof(); l.Next())
    ComboModele->addItem(l.FieldByName(S("DESIGNATION")).AsString(), l.FieldByName(S("ID")).AsInteger());
  // A combo box selects its first item as it is filled. Clearing that forces the user to choose,
  // so no letter goes out by default.
  ComboModele->setCurrentIndex(-1);
}

void TFEtatCourrier2::FormShow() {
  TFModelEtat::FormShow();
  // Without the main data module the three filter lists are left as they are.
  if (DM() != nullptr) {
    RemplirListeEtablissements(*ListBox1);
    RemplirListeRegimes(*ListBox3);
    RemplirListeStatuts(*ListBox4);
  }
  // The letters are archived: the base frame's box says so.
  if (sauverCourriers()) ArchiveEtat_Frame1->CheckBoxArchivate->setChecked(true);
  PageControl->setCurrentIndex(0);
  remplirModeles();
  ComboModele->setFocus();
}

void TFEtatCourrier2::FormDestroy() {
  TFModelEtat::FormDestroy();
  // The letter is closed before the temporary files are deleted, since one of them may still be in
  // use by it.
  if (TLettresDM* m = LettresDM()) {
    m->FermerLettre();
    m->SupprimerFichiersTemp();
  }
  // Remembers the folder as typed; DossierPdfInitial checks at the next opening that it exists.
  EcrireRegistreProgramme(true, S("pdfDirectory"), EditPdfDirectory->text());
}

int TFEtatCourrier2::LettreChoisie() const {
  // 0 stands for no choice: BoutonVisualiserClick refuses to run with it.
  return ComboModele->currentIndex() < 0 ? 0 : ComboModele->currentData().toInt();
}

// Only collects the pieces: the ids of the chosen individuals and one condition per filter.
// TTraitementCourriers::ClauseWhere decides how they combine.
QString TFEtatCourrier2::GetWhere() {
  QList<int> ids;
  for (const QString& id : Individus->Items().GetIDs()) ids << id.toInt();
  QStringList conditions;
  QString etab;
  AjouterFiltreEtablissement(etab, ListBox1->Rules());
  // The strings are added without a test, so ClauseWhere has to cope with an empty one, such as
  // etab when no establishment filter applies.
  conditions << etab << ListBox2->GetWhere(false) << ListBox3->GetSQLCondition(false) << ListBox4->GetSQLCondition(false);
  if (CheckBoxDateCreate->isChecked()) conditions << DateBetweenPanel->GetSQLCondition(false);
  // A database may lack NO_COURRIER, and a query naming a missing column would fail. Without cdm()
  // the column counts as absent.
  const bool noCourrier =
      cdm() != nullptr && ColonneExiste(BoundAttachment(cdm()->CDSBaseInfos), S("INDIVIDU"), S("NO_COURRIER"));
  return TTraitementCourriers::ClauseWhere(ids, conditions, noCourrier);
}

void TFEtatCourrier2::ImprimerBClick() {
  TLettresDM* m = LettresDM();
  if (m == nullptr) return;
  QString imprimante;
  const QString titre = S("Sélectionner l'imprimante pour les lettres non envoyées par mail");
  if (RadioGroupMail->ItemIndex() == 1) {
    // The dialog works on a copy that starts from the last choice. Cancelling returns before the
    // copy is stored, so PrintToPdf keeps its value.
    bool pdf = m->PrintToPdf;
    bool accepte = false;
    imprimante = TGetValeurForm::ChoisirImprimantePDF(pdf, titre, &accepte);
    if (!accepte) return;
    // PDF files need no printer (a workstation may have none).
    if (imprimante.isEmpty() && !pdf) {
      AfficheMessage(S("Aucune imprimante n'est choisie : choisir une imprimante ou cocher \"Imprimer vers un fichier PDF\""));
      return;
    }
    m->PrintToPdf = pdf;
  } else {
    m->MailWithPdf = CheckBoxMailPdf->isChecked();
    // In mail mode a printer is needed only for people without an address. An empty name ends the
    // run before any letter is sent.
    if (CheckBoxSansMail->isChecked()) {
      imprimante = TGetValeurForm::ChoisirImprimante(true, titre);
      if (imprimante.isEmpty()) return;
    }
  }
  m->PdfDirectory = EditPdfDirectory->text();
  // BoutonVisualiserClick takes no argument, so the printer reaches it through this field. In mail
  // mode without printing it is empty, which also clears the name left by an earlier run.
  nomImprimante_ = imprimante;
  BoutonVisualiserClick();
}

void TFEtatCourrier2::BoutonVisualiserClick() {
  TTraitementCourriers::Options o;
  o.Lettre = LettreChoisie();
  o.Where = GetWhere();
  o.Ordre = TTraitementCourriers::Ordre(RadioGroupTri->ItemIndex());
  o.ParMail = RadioGroupMail->ItemIndex() == 0;
  o.ImprimerSansMail = CheckBoxSansMail->isChecked();
  o.Visualiser = CheckBoxVisualiser->isChecked();
  o.NomImprimante = nomImprimante_;
  // Tested before the wait cursor is set, so that the message appears under the normal pointer.
  if (o.Lettre == 0) {
    AfficheMessage(S("Vous devez choisir un modèle de lettre !"));
    ComboModele->setFocus();
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Qt keeps override cursors on a stack, so each set needs one restore. The destructor does it on
  // a normal end and also when Executer throws.
  struct Curseur {
    ~Curseur() { QApplication::restoreOverrideCursor(); }
  } curseur;
  Traitement.Executer(o);
  const QStringList lignes = Traitement.LignesResultat();
  // A run that yields no result lines opens no result window.
  if (!lignes.isEmpty()) AfficherResultatLignes(lignes, TTraitementCourriers::LegendeResultat, QString());
}

void TFEtatCourrier2::PageControl1Change(int index) {
  const bool choisis = !Individus->Items().GetIDs().isEmpty();
  // currentChanged comes after the switch, so the tab is put back rather than blocked. With an
  // individual chosen, going from tab 4 to tab 1 shows the message and selects 4 again. That call
  // re-enters this handler with index 4, which passes the test. Going from 4 to 5 is allowed.
  if (choisis && pagePrecedente_ == kPageIndividu && index != kPageIndividu && index != kPageAutres) {
    AfficheMessage(MessageOngletsIndividus);
    PageControl->setCurrentIndex(kPageIndividu);
    return;
  }
  pagePrecedente_ = index;
}

// Hiding the box does not clear its tick, so the choice is still there when the user goes back to
// mail.
void TFEtatCourrier2::RadioGroupMailClick() { CheckBoxSansMail->setVisible(RadioGroupMail->ItemIndex() == 0); }

void TFEtatCourrier2::ButtonMailConfigClick() {
  // A refused password skips only the settings window; the mail module is made again in both
  // cases.
  if (DemanderMotPasse(QString())) {
    TMailFormCourrier f(TMailFormCourrier::Vue::Toutes, this);
    f.exec();
  }
  // The new settings apply to the next letters.
  Traitement.RecreerMail();
}

void TFEtatCourrier2::ArchiveEtat_Frame1ButtonShowArchiveClick() {
  TArchive_courrierForm f(this);
  f.exec();
}

void TFEtatCourrier2::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F5) {
    // The guarded function is called at once, so a failed reload is handled like one in a button
    // handler.
    GuardedSlot([this] {
      // remplirModeles clears the selection, so the id is saved first and looked up afterwards. A
      // model deleted meanwhile is not found, and the box stays empty.
      const int id = LettreChoisie();
      remplirModeles();
      const int i = ComboModele->findData(id);
      if (i >= 0) ComboModele->setCurrentIndex(i);
    })();
    // The key is dealt with here and is not passed on to the base form.
    return;
  }
  TFModelEtat::keyPressEvent(event);
}

// Must run before either window is asked for by its class name.
void EnregistrerFenetresCourriers() {
  EnregistrerDialogue<TFEtatCourrier2>("TFEtatCourrier2");
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Dialogue;
  f.Creer = [](int individu, int id) -> QWidget* {
    // A negative id is turned into 0 before it is passed on: (-1, 12) becomes (0, 12).
    return TArchive_courrierForm::CreateIndividu(individu > 0 ? individu : 0, id > 0 ? id : 0);
  };
  EnregistrerClasseFenetre(S("TArchive_courrierForm"), std::move(f));
}
