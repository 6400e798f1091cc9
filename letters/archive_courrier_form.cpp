/*
 * Lists archived letters in a grid and shows the selected one below it, on a page for rich text,
 * Word or PDF. What is listed depends on individu_ and idArchive_: one letter, the letters of one
 * individual, or those of one day. Handlers change these fields first and then call
 * AfficherLettres, which runs the matching query. Moving in the list calls AfficherLettreCourante,
 * which opens the letter in the shared module. Saving and printing work on that opened letter, so
 * the grid row and the module must stay in step.
 */
#include "letters/archive_courrier_form.h"
#include "platform/base/fichier_prive.h"
#include "app/session/form_pass.h"
#include "app/window_classes.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/zyl_db_grid.h"
#include "individuals/recherche/recherche_forms.h"
#include "letters/archive_courrier_frames.h"
#include "letters/data_mod_courrier.h"
#include "letters/renvoi_courrier.h"
#include "letters/rtf_lettre.h"
#include "platform/base/date_time.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/report/document_pdf.h"
#include "platform/ui/dataset_model.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QTextDocument>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace {
// The configured installation folder wins; with no settings object or an empty path, the
// workstation default is used.
QString dossierInstallation() {
  if (TVarnokeCSv2Ini* ini = GlobalIni(); ini && !ini->InstallPath().isEmpty()) return ini->InstallPath();
  return WorkstationPaths::DefaultInstallFolder();
}
}  // namespace

// A replaceable hook: ImprimerClick calls whatever function is stored here and prints nothing if
// it is empty. This default gives up when no printer is chosen, which shows as an empty name.
std::function<void(const QTextDocument&, const QString&)> TArchive_courrierForm::Impression =
    [](const QTextDocument& document, const QString& titre) {
      if (TGetValeurForm::ChoisirImprimante(true).isEmpty()) return;
      QPrinter printer(QPrinterInfo::defaultPrinter());
      printer.setDocName(titre);
      ImprimerDocument(document, printer);
    };

TArchive_courrierForm::TArchive_courrierForm(QWidget* parent, int individu, int id)
    : TFormModale(parent), individu_(individu), idArchive_(id) {
  setObjectName(QStringLiteral("Archive_courrierForm"));
  setWindowTitle(QStringLiteral("Courriers archivés"));
  setWindowState(windowState() | Qt::WindowMaximized);

  // 1. The shared module; the list on its connection.
  TDataModCourrier& dm = AssurerDataModCourrier();
  // Must come before the call to AfficherLettres at the end of the constructor, which opens
  // queries on this dataset.
  CDS.SetConnection(dm.DatabaseCourrier);

  DBGrid1 = new TZyldbGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->SetReadOnly(true);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->verticalHeader()->hide();
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  DBGrid1->horizontalHeader()->setSectionsClickable(true);
  DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  // 2. The mail column only when some letter was mailed.
  mail_ = ArchiveAvecMail(dm);
  QList<TColonneGrille> colonnes{{QStringLiteral("NOM"), QStringLiteral("Nom"), 150},
                                 {QStringLiteral("PRENOM"), QStringLiteral("Prenom"), 130},
                                 {QStringLiteral("JOUR"), QStringLiteral("Jour"), 140},
                                 {QStringLiteral("NOM_LETTRE"), QStringLiteral("Lettre"), 200}};
  // mail_ is read once, when the form is built; the same flag hides the toolbar action and the
  // menu entry for mailing.
  if (mail_) colonnes << TColonneGrille{QStringLiteral("MAIL"), QStringLiteral("Mail"), 200};
  DBGrid1->SetDataSet(&CDS);
  DBGrid1->SetColonnes(colonnes);

  ToolBar = new QToolBar(this);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ActionEnregistrer = ToolBar->addAction(QStringLiteral("Enregistrer"));
  ActionEnregistrer->setToolTip(QStringLiteral("Enregistrer le courrier"));
  ActionImprimer = ToolBar->addAction(QStringLiteral("Imprimer"));
  ActionImprimer->setToolTip(QStringLiteral("Imprimer le courrier"));
  ActionMail = ToolBar->addAction(QStringLiteral("Mail"));
  ActionMail->setToolTip(QStringLiteral("Renvoyer le courrier par mail"));
  ActionIndividu = ToolBar->addAction(QStringLiteral("Individu"));
  ActionMail->setVisible(mail_);
  DateEdit = new QDateEdit(QDate::currentDate(), this);
  DateEdit->setObjectName(QStringLiteral("DateEdit"));
  DateEdit->setCalendarPopup(true);
  DateEdit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  ButtonDate = new QPushButton(QStringLiteral("->"), this);
  ButtonDate->setObjectName(QStringLiteral("ButtonDate"));
  ButtonSupprimerTout = new QPushButton(QStringLiteral("Supprimer toutes les lettres affichées"), this);
  ButtonSupprimerTout->setObjectName(QStringLiteral("ButtonSupprimerTout"));
  ButtonSupprimer = new QPushButton(QStringLiteral("Supprimer la lettre sélectionnée"), this);
  ButtonSupprimer->setObjectName(QStringLiteral("ButtonSupprimer"));
  LabelInfo = new QLabel(QStringLiteral("Courriers archivés"), this);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));

  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  RichEdit = new QTextEdit(this);
  RichEdit->setObjectName(QStringLiteral("RichEdit"));
  RichEdit->setReadOnly(true);
  WordFrame = new TWordArchiveFrame(this);
  auto* pagePdf = new QWidget(this);
  ButtonPdf = new QPushButton(QStringLiteral("Ouvrir le fichier pdf"), pagePdf);
  ButtonPdf->setObjectName(QStringLiteral("ButtonPdf"));
  auto* lp = new QVBoxLayout(pagePdf);
  lp->addWidget(ButtonPdf, 0, Qt::AlignLeft);
  lp->addStretch(1);
  // The order of the tabs matters: AfficherLettreCourante selects them by index, 0 for rtf, 1 for
  // Word and 2 for PDF.
  Pages->addTab(RichEdit, QStringLiteral("rtf"));
  Pages->addTab(WordFrame, QStringLiteral("word"));
  Pages->addTab(pagePdf, QStringLiteral("pdf"));

  PopupMenu = new QMenu(this);
  MenuSupprimer = PopupMenu->addAction(QStringLiteral("Supprimer lettre"));
  MenuMail = PopupMenu->addAction(QStringLiteral("Envoyer par mail"));
  MenuMail->setVisible(mail_);

  auto* barre = new QHBoxLayout;
  barre->addWidget(ToolBar);
  barre->addSpacing(12);
  barre->addWidget(DateEdit);
  barre->addWidget(ButtonDate);
  barre->addStretch(1);
  auto* barre2 = new QHBoxLayout;
  barre2->addWidget(ButtonSupprimerTout);
  barre2->addWidget(ButtonSupprimer);
  barre2->addSpacing(12);
  barre2->addWidget(LabelInfo, 1);
  auto* l = new QVBoxLayout(this);
  l->addLayout(barre);
  l->addLayout(barre2);
  l->addWidget(DBGrid1, 2);
  l->addWidget(Pages, 3);
  resize(1100, 760);

  // Clicking a header sorts by the field of that column; a closed list or a section without a
  // field is ignored.
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, GuardedSlot([this](int section) {
            if (!CDS.Active() || DBGrid1->Modele() == nullptr) return;
            if (Field* f = DBGrid1->Modele()->FieldAt(section)) ToggleDataSetSort(CDS, f->FieldName());
          }));
  connect(DBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu->popup(DBGrid1->viewport()->mapToGlobal(p)); });
  // Set before the first AfficherLettres, so that the list drives the letter view from the start.
  // The call goes through GuardedSlot, as the button slots do, because it comes from the dataset
  // and not from a Qt signal.
  CDS.AfterScroll = [this](DataSet&) { GuardedSlot([this] { AfficherLettreCourante(); })(); };
  connect(ActionEnregistrer, &QAction::triggered, this, GuardedSlot([this] { EnregistrerClick(); }));
  connect(ActionImprimer, &QAction::triggered, this, GuardedSlot([this] { ImprimerClick(); }));
  connect(ActionMail, &QAction::triggered, this, GuardedSlot([this] { MailClick(); }));
  connect(MenuMail, &QAction::triggered, this, GuardedSlot([this] { MailClick(); }));
  connect(ActionIndividu, &QAction::triggered, this, GuardedSlot([this] { IndividuClick(); }));
  connect(ButtonDate, &QPushButton::clicked, this, GuardedSlot([this] { DateChoisie(); }));
  // editingFinished also fires when the field merely loses focus. Without the comparison, leaving
  // the field would call DateChoisie and throw away the individual being shown. The button has no
  // such test, so it returns to the day's list even when the date is unchanged.
  connect(DateEdit, &QDateEdit::editingFinished, this, GuardedSlot([this] {
            if (DateEdit->date() != dateAffichee_) DateChoisie();
          }));
  connect(ButtonSupprimerTout, &QPushButton::clicked, this, GuardedSlot([this] { SupprimerClick(true); }));
  connect(ButtonSupprimer, &QPushButton::clicked, this, GuardedSlot([this] { SupprimerClick(false); }));
  connect(MenuSupprimer, &QAction::triggered, this, GuardedSlot([this] { SupprimerClick(false); }));
  connect(ButtonPdf, &QPushButton::clicked, this, GuardedSlot([this] { OuvrirPdfClick(); }));

  // 3. The list.
  AfficherLettres();
}

TArchive_courrierForm::~TArchive_courrierForm() {
  // The callback uses this form and its widgets, so it is removed before Close, which could
  // otherwise call it during destruction.
  CDS.AfterScroll = nullptr;
  CDS.Close();
}

// Only records the choice; the caller must run AfficherLettres afterwards. Clearing idArchive_
// matters: with an id of 0, a leftover archive id would select the single-letter mode instead of
// the day's list.
void TArchive_courrierForm::SetIndividu(int id, const QString& nom, const QString& prenom) {
  individu_ = id;
  nom_ = nom;
  prenom_ = prenom;
  idArchive_ = 0;
}

// Returns 0 when the list is closed or empty, which the click handlers take as "no letter".
int TArchive_courrierForm::idCourant() const {
  if (!CDS.Active() || CDS.IsEmpty()) return 0;
  return CDS.FieldByName(QStringLiteral("ID")).AsInteger();
}

// Chooses between three queries. An archive id without an individual shows that letter alone, with
// the grid hidden. An individual lists all their letters by date, with the cursor on the archive
// id if there is one: individu_ 12 and idArchive_ 40 list every letter of 12 and select 40. With
// both at 0, the date field decides. Without a connection the list stays closed.
void TArchive_courrierForm::AfficherLettres() {
  TDataModCourrier& dm = AssurerDataModCourrier();
  // -1 differs from the 0 that idCourant gives for an empty list, so the letter view is refreshed
  // even if the same letter, or none, comes back.
  idAffiche_ = -1;
  CDS.Close();
  if (!dm.Connectee()) return;
  QFont police = DateEdit->font();
  if (idArchive_ != 0 && individu_ == 0) {
    CDS.SetText(QStringLiteral("select * from ARCHIVE_COURRIER where id=:ID"));
    CDS.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(idArchive_);
    CDS.Open();
    DBGrid1->hide();
  } else if (individu_ != 0) {
    CDS.SetText(QStringLiteral("select * from ARCHIVE_COURRIER where INDIVIDU=:IND order by JOUR"));
    CDS.Params().ParamByName(QStringLiteral("IND")).SetAsInteger(individu_);
    CDS.Open();
    DBGrid1->show();
    if (idArchive_ != 0) CDS.Locate(QStringLiteral("ID"), idArchive_);
    // Needed when the form was opened with an id but no name. Reading after Locate takes the name
    // from the selected letter, or from the first one when no archive id was given.
    if (nom_.isEmpty() && !CDS.IsEmpty()) {
      // The name the letters were kept under.
      nom_ = CDS.FieldByName(QStringLiteral("NOM")).AsString();
      prenom_ = CDS.FieldByName(QStringLiteral("PRENOM")).AsString();
    }
    if (!nom_.isEmpty())
      LabelInfo->setText(QStringLiteral("Courriers archivés de ") + nom_ + QLatin1Char(' ') + prenom_ +
                         QStringLiteral(" : ") + QString::number(CDS.RecordCount()));
    // A struck-out date tells the user that it does not filter the list while an individual is
    // shown; the day's list removes the strike.
    police.setStrikeOut(true);
  } else {
    const QDate jour = DateEdit->date();
    const DateTime d = DateTime::fromDate(jour.year(), jour.month(), jour.day());
    // The same day is passed as both bounds, which limits the list to that day.
    CDS.OpenSQL(QStringLiteral("select * from ARCHIVE_COURRIER where ") + SQLDateBetween(QStringLiteral("JOUR"), d, d) +
                QStringLiteral(" order by nom,prenom"));
    DBGrid1->show();
    LabelInfo->setText(QStringLiteral("Courriers archivés le ") + jour.toString(QStringLiteral("dd/MM/yy")) +
                       QStringLiteral(" : ") + QString::number(CDS.RecordCount()));
    police.setStrikeOut(false);
  }
  DateEdit->setFont(police);
  // Remembered for the editingFinished handler, which reloads only when the date differs from this
  // one.
  dateAffichee_ = DateEdit->date();
  // If opening the list has already shown the letter through AfterScroll, the ids match and this
  // returns at once; otherwise it fills or empties the view.
  AfficherLettreCourante();
}

// Opens the current letter in the shared module and brings forward the page for its kind. The
// viewers not in use are emptied, so that no earlier letter stays behind on another tab.
void TArchive_courrierForm::AfficherLettreCourante() {
  const int id = idCourant();
  if (id == idAffiche_) return;
  // Recorded before loading, so a letter that fails to load is not tried again each time the same
  // row is reported.
  idAffiche_ = id;
  TDataModCourrier& dm = AssurerDataModCourrier();
  try {
    // Has to come first: the kind of letter and CDSSave are both read from the module's opened
    // letter. An id of 0 is passed on as well, for an empty list.
    dm.OuvrirArchive(id);
    const int genre = dm.IsWordFileCourant();
    if (genre == 1) {
      Pages->setCurrentIndex(1);
      WordFrame->AfficherLettre();
      RichEdit->clear();
    } else if (genre == 2) {
      WordFrame->Vider();
      RichEdit->clear();
      Pages->setCurrentIndex(2);
    } else {
      WordFrame->Vider();
      QTextDocument* doc = RichEdit->document();
      doc->clear();
      // With no record the document simply stays cleared.
      if (!dm.CDSSave.IsEmpty()) LireRtf(dm.CDSSave.FieldByName(QStringLiteral("LETTRE")).AsBytes(), *doc);
      Pages->setCurrentIndex(0);
    }
  } catch (const std::exception&) {
    Pages->setCurrentIndex(0);
  }
}

void TArchive_courrierForm::IndividuClick() {
  TIndivInfo info;
  RechercherIndividu(false, info);
  // No individual was picked, so the present list is left alone.
  if (info.id == 0) return;
  SetIndividu(info.id, info.nom, info.prenom);
  AfficherLettres();
}

void TArchive_courrierForm::DateChoisie() {
  // Drops the individual and the archive id together, which leads AfficherLettres to its date
  // query.
  SetIndividu(0);
  AfficherLettres();
}

// The kind of letter decides how it is saved: Word letters are left to Word, PDF letters are
// extracted from the archive as they are, and the others are written as rtf. A cancelled file
// dialog gives an empty name and writes nothing.
void TArchive_courrierForm::EnregistrerClick() {
  if (idCourant() == 0) return;
  const int genre = AssurerDataModCourrier().IsWordFileCourant();
  if (genre == 1) {
    AfficheMessage(QStringLiteral("Cliquer sur \"Ouvrir le fichier dans Word\" et enregistrer le fichier depuis Word"));
    return;
  }
  if (genre == 2) {
    // A PDF letter has no rich text: saved as the PDF it is.
    FileDialogs::Request r{FileDialogs::Request::Save, QStringLiteral("Enregistrer le courrier"), QString(),
                           QStringLiteral("Fichier pdf (*.pdf)"), QStringLiteral("pdf")};
    const QString f = FileDialogs::choose(this, r);
    if (!f.isEmpty()) AssurerDataModCourrier().ExtraireWordFile(f);
    return;
  }
  FileDialogs::Request r{FileDialogs::Request::Save, QStringLiteral("Enregistrer le courrier"), QString(),
                         QStringLiteral("Fichier rtf (*.rtf)"), QStringLiteral("rtf")};
  const QString f = FileDialogs::choose(this, r);
  if (f.isEmpty()) return;
  QFile fichier(f);
  // Truncate keeps the tail of a longer existing file from remaining after the new text. A failed
  // opening is thrown out to the GuardedSlot around the click.
  if (!OuvrirFichierPrive(fichier, QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error(("Impossible d'écrire " + f).toStdString());
  // The rtf is generated from the document on screen, not copied from the stored bytes.
  fichier.write(EcrireRtf(*RichEdit->document()));
}

void TArchive_courrierForm::ImprimerClick() {
  if (idCourant() == 0) return;
  const int genre = AssurerDataModCourrier().IsWordFileCourant();
  if (genre == 1) {
    AfficheMessage(QStringLiteral("Cliquer sur \"Ouvrir le fichier dans Word\" et imprimer le fichier depuis Word"));
    return;
  }
  if (genre == 2) {
    // A PDF letter is printed from the program that shows it.
    OuvrirPdfClick();
    return;
  }
  if (Impression) Impression(*RichEdit->document(), QStringLiteral("Impression lettres"));
}

// An accepted password holds for the life of the form. A refusal is not kept, so the next deletion
// asks again.
bool TArchive_courrierForm::autoriserSuppression() {
  if (!motPasseAccepte_) motPasseAccepte_ = DemanderMotPasse(QString());
  return motPasseAccepte_;
}

// Deletes the selected letter, or with tout the letters now in the list, whether one individual's
// or one day's. The ids are gathered first and handed over in one call, and the list is then read
// again.
void TArchive_courrierForm::SupprimerClick(bool tout) {
  if (!CDS.Active() || CDS.IsEmpty()) return;
  if (!autoriserSuppression()) return;
  QList<int> ids;
  if (tout) {
    // The walk shows no letter on its way.
    auto suivi = std::move(CDS.AfterScroll);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly before the
    // walk.
    CDS.AfterScroll = nullptr;
    for (CDS.First(); !CDS.Eof(); CDS.Next()) ids << CDS.FieldByName(QStringLiteral("ID")).AsInteger();
    CDS.AfterScroll = std::move(suivi);
  } else {
    // Cannot be the 0 of an empty list, which was turned away at the top.
    ids << idCourant();
  }
  try {
    AssurerDataModCourrier().SupprimerLettres(ids);
  } catch (const std::exception&) {
    AfficheMessage(QStringLiteral("Impossible de supprimer les lettres"));
    // The list is not reloaded after a failure.
    return;
  }
  AfficherLettres();
}

void TArchive_courrierForm::OuvrirPdfClick() {
  try {
    // Thrown only to reach the handler below, so a missing letter gives the same message as a
    // failed extraction or opening.
    if (idCourant() == 0) throw std::runtime_error("aucun courrier");
    const QString f = QDir(dossierInstallation()).filePath(QStringLiteral("temp.pdf"));
    // The viewer needs a file on disk, so the letter is written out before it is opened.
    AssurerDataModCourrier().ExtraireWordFile(f);
    OuvrirFichier(f);
  } catch (const std::exception&) {
    AfficheMessage(QStringLiteral("Impossible de charger le fichier"));
  }
}

// Sends the current letter again, passing SaisirTexte as the way to ask the user for text. The id
// is taken beforehand because the reload reopens the list and loses the cursor; Locate then puts
// it back on the same letter.
void TArchive_courrierForm::MailClick() {
  const int id = idCourant();
  if (id == 0) return;
  RenvoiCourrier::Renvoyer(AssurerDataModCourrier(), id, [](const QString& c, const QString& l, const QString& d) {
    return SaisirTexte(c, l, d);
  });
  AfficherLettres();
  CDS.Locate(QStringLiteral("ID"), id);
}
