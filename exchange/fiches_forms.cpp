/*
 * Two modal windows live here: one exports and imports records through csv files, the other edits
 * guardians' web accounts and the pupils tied to them. The first is a single form whose mode
 * string, applied by SetMode, picks the tab, the visible options and the branch taken by the
 * export or import click. Its queries, parsing and writes are delegated to helper classes, and the
 * lines they log are kept for the result button. The second works from a grid that holds typed
 * text until Enregistrer stores it row by row, so commands that reload the grid save it first.
 * Button handlers that can throw run inside GuardedSlot, which lets them report a problem by
 * throwing Error.
 */
#include "exchange/fiches_forms.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "exchange/import_simple.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/select_one_value_form.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "individuals/recherche/recherche_forms.h"
#include "individuals/selection/selection_frames.h"
#include "letters/send_mail.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/user_interaction.h"
#include "platform/data/sql_connection.h"
#include "platform/ui/push_button.h"
#include "platform/ui/nomme.h"
#include "platform/db/db_error.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Fiches;

namespace {
const QString TitreResultat = S("Résultat");
const QString TexteResultat = S("Résultat de l'importation");

// One row per working mode: the key passed to SetMode, the window title, and whether the export
// tab (true) or the import tab (false) is shown.
struct DefMode {
  const char* mode;
  const char* caption;
  bool exporter;
};
// The first row doubles as the default: SetMode falls back to it for a key it does not find. The
// keys are compared as text in SetMode and in the two click handlers, so a key renamed here has to
// be renamed there too.
const DefMode Modes[] = {
    {"export", "Exportations fiches", true},
    {"siecle", "Exportations SIECLE", true},
    {"import", "Importations fiches", false},
    {"mailResponsables", "Importation des mails", false},
    {"loginPass", "Importation des login et passe", false},
    {"immatriculations", "Importation des immatriculations", false},
    {"aidesIndividus", "Importation des aides", false},
};

// Asks for a save or an open path, starting from what the field holds. The caller gets the path as
// Qt returns it, while the field shows it with the platform's separators.
QString fichierOuvert(QLineEdit* edit, QWidget* parent, bool enregistrer) {
  const QString f = enregistrer ? QFileDialog::getSaveFileName(parent, S("Fichier"), edit->text(), S("Fichiers csv (*.csv *.txt);;Tous (*)"))
                                : QFileDialog::getOpenFileName(parent, S("Fichier"), edit->text(), S("Fichiers csv (*.csv *.txt);;Tous (*)"));
  // A cancelled dialog returns an empty name; the field then keeps its former text.
  if (!f.isEmpty()) edit->setText(QDir::toNativeSeparators(f));
  return f;
}

// The skin draws buttons in bold: each is given the width of its caption so drawn.
void largeurBoutons(QWidget* fenetre) {
  // Covers the push buttons that exist when it is called, so the constructors call it once their
  // widgets are built. A QToolButton is not a QPushButton and keeps its own width.
  for (QPushButton* b : fenetre->findChildren<QPushButton*>()) {
    QFont gras = b->font();
    gras.setBold(true);
    // The width is measured on a bold copy of the font, plus 28 pixels around the text: a caption
    // 100 pixels wide gives a minimum of 128. A larger minimum already set on the button is kept.
    b->setMinimumWidth(std::max(b->minimumWidth(), QFontMetrics(gras).horizontalAdvance(b->text()) + 28));
  }
}

// Builds the label, field and browse button shared by both tabs. The field is created by the
// caller, but adding it to this layout makes the row its parent, so it is destroyed with the row.
QWidget* ligneFichier(QWidget* parent, QLineEdit* edit, bool enregistrer) {
  auto* w = new QWidget(parent);
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new QLabel(S("Fichier :"), w));
  l->addWidget(edit, 1);
  auto* b = new QPushButton(S("..."), w);
  // The row is the context object of the connection, so the lambda, which holds bare pointers to
  // the field and the row, is disconnected when the row goes.
  QObject::connect(b, &QPushButton::clicked, w, [edit, w, enregistrer] { fichierOuvert(edit, w, enregistrer); });
  l->addWidget(b);
  return w;
}
}  // namespace

// A replaceable hook, like the two that follow, so that the export can run without a real dialog.
// The second argument picks the default button, not the answer.
std::function<bool(const QString&, bool)> TFormExportationFiche::Question = [](const QString& q, bool oui) {
  // With no interaction registered the answer is no, and ButtonExportClick then opens neither file
  // nor folder.
  if (!UserInteraction::isRegistered()) return false;
  return UserInteraction::get().ask(q, S("Confirmation"), MsgButton::Oui | MsgButton::Non,
                                    oui ? MsgButton::Oui : MsgButton::Non) == MsgButton::Oui;
};
// Receives a file in siecle mode and a folder in export mode; the local path is turned into a file
// URL and handed to the desktop.
std::function<void(const QString&)> TFormExportationFiche::Ouvrir = [](const QString& chemin) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(chemin));
};
std::function<void(const QStringList&)> TFormExportationFiche::MontrerResultat = [](const QStringList& log) {
  AfficherResultatLignes(log, TitreResultat, TexteResultat);
};

// ==================================================================== records window

TFormExportationFiche::TFormExportationFiche(QWidget* parent) : TFormModale(parent) {
  // Both pages are built whatever the mode, because SetMode later swaps them in and out and
  // toggles their widgets. The order below matters: widgets, then connections, then stored
  // settings, then the first SetMode, which reads and changes what came before.
  setObjectName(S("FormExportationFiche"));
  setWindowTitle(S("Exportation fiches"));
  Pages = nomme(new QTabWidget(this), "Pages");

  // ---------------------------------------------------------------- export
  PageExport = nomme(new QWidget(Pages), "PageExport");
  EditFichierExport = nomme(new QLineEdit(PageExport), "EditFichierExport");
  GroupChamps = nomme(new QGroupBox(S("Champs à exporter"), PageExport), "GroupChamps");
  ListeDisponibles = nomme(new QListWidget(GroupChamps), "ListeDisponibles");
  ListeDisponibles->addItems(LibellesExportables());
  ListeChoisis = nomme(new QListWidget(GroupChamps), "ListeChoisis");
  Button3 = NamedPushButton(GroupChamps, "Button3", S("Ajouter >"));
  Button4 = NamedPushButton(GroupChamps, "Button4", S("< Supprimer"));
  Button5 = NamedPushButton(GroupChamps, "Button5", S("< Supprimer tout"));
  LabelExemple = nomme(new QLabel(S("Exemple : badge;nom;prénoms;division;régime"), GroupChamps), "LabelExemple");
  {
    auto* g = new QGridLayout(GroupChamps);
    g->addWidget(ListeDisponibles, 0, 0, 4, 1);
    g->addWidget(Button3, 0, 1);
    g->addWidget(Button4, 1, 1);
    g->addWidget(Button5, 2, 1);
    g->addWidget(ListeChoisis, 0, 2, 4, 1);
    g->addWidget(LabelExemple, 4, 0, 1, 3);
  }
  LabelSiecle = nomme(new QLabel(S("Un fichier au format SIECLE sera créé"), PageExport), "LabelSiecle");
  LabelSiecle->hide();
  FrameSelection = nomme(new TFrameSelectIndivListBoxEtabDivisionRegime(PageExport), "FrameSelection");
  FrameSelection->SetUtiliserEtabSelected(true);
  CheckBadgeLu = nomme(new QCheckBox(S("Champ BADGE LU"), PageExport), "CheckBadgeLu");
  ButtonExport = NamedPushButton(PageExport, "ButtonExport", S("Exporter"));
  ButtonResultat = NamedPushButton(PageExport, "ButtonResultat", S("Afficher résultat"));
  ButtonResultat->hide();
  auto* fermer1 = NamedPushButton(PageExport, "ButtonFermer", S("Fermer"));
  {
    auto* l = new QVBoxLayout(PageExport);
    l->addWidget(ligneFichier(PageExport, EditFichierExport, true));
    auto* h = new QHBoxLayout;
    auto* gauche = new QVBoxLayout;
    gauche->addWidget(GroupChamps, 1);
    gauche->addWidget(LabelSiecle);
    gauche->addWidget(CheckBadgeLu);
    h->addLayout(gauche, 1);
    h->addWidget(FrameSelection, 1);
    l->addLayout(h, 1);
    auto* b = new QHBoxLayout;
    b->addWidget(ButtonResultat);
    b->addStretch(1);
    b->addWidget(ButtonExport);
    b->addWidget(fermer1);
    l->addLayout(b);
  }
  Pages->addTab(PageExport, S("Export"));

  // ---------------------------------------------------------------- import
  PageImport = nomme(new QWidget(Pages), "PageImport");
  EditFichierImport = nomme(new QLineEdit(PageImport), "EditFichierImport");
  LabelFormat = nomme(new QLabel(PageImport), "LabelFormat");
  LabelFormat->setWordWrap(true);
  GroupRubriques = nomme(new QGroupBox(S("Mise à jour des rubriques"), PageImport), "GroupRubriques");
  CheckRegime = nomme(new QCheckBox(S("Régime"), GroupRubriques), "CheckRegime");
  CheckDivision = nomme(new QCheckBox(S("Division"), GroupRubriques), "CheckDivision");
  CheckBadge = nomme(new QCheckBox(S("Badge"), GroupRubriques), "CheckBadge");
  CheckGroupe = nomme(new QCheckBox(S("Groupe"), GroupRubriques), "CheckGroupe");
  CheckStatut = nomme(new QCheckBox(S("Statut"), GroupRubriques), "CheckStatut");
  CheckSameEtab = nomme(new QCheckBox(S("Les homonymes d'établissements différents sont considérés comme différents"),
                                      GroupRubriques),
                        "CheckSameEtab");
  // The five update boxes start ticked at each opening; unlike CheckSameEtab, their state is not
  // stored.
  for (QCheckBox* c : {CheckRegime, CheckDivision, CheckBadge, CheckGroupe, CheckStatut}) c->setChecked(true);
  // Ticked when nothing has been stored yet, since the default read is "1". The method done writes
  // back "1" or "0" under the same key.
  CheckSameEtab->setChecked(LireRegistreProgramme(true, S("CheckBoxSameEtabChecked"), S("1")) == S("1"));
  LabelNota = nomme(new QLabel(S("Nota : Les divisions, régimes, groupes, ect ...  ne sont mis à jour que si ils ne sont pas vides"),
                               GroupRubriques),
                    "LabelNota");
  LabelNota->setWordWrap(true);
  {
    auto* g = new QGridLayout(GroupRubriques);
    g->addWidget(CheckRegime, 0, 0);
    g->addWidget(CheckDivision, 0, 1);
    g->addWidget(CheckBadge, 0, 2);
    g->addWidget(CheckGroupe, 1, 0);
    g->addWidget(CheckStatut, 1, 1);
    g->addWidget(CheckSameEtab, 2, 0, 1, 3);
    g->addWidget(LabelNota, 3, 0, 1, 3);
  }
  CheckModifierMails = nomme(new QCheckBox(S("Modifier les mails existants"), PageImport), "CheckModifierMails");
  CheckModifierLogins = nomme(new QCheckBox(S("Modifier les logins / passe existants"), PageImport), "CheckModifierLogins");
  CheckLoginSeules = nomme(new QCheckBox(S("Login seules"), PageImport), "CheckLoginSeules");
  LabelLogin = nomme(new QLabel(S("%1 caractères maxi sont importés").arg(LongueurMotPasse), PageImport), "LabelLogin");
  LabelAides = nomme(new QLabel(S("Aides : "), PageImport), "LabelAides");
  ComboAides = nomme(new QComboBox(PageImport), "ComboAides");
  MemoLog = nomme(new QPlainTextEdit(PageImport), "MemoLog");
  MemoLog->setReadOnly(true);
  MemoLog->setPlainText(
      S("Les individus du fichier sont recherchés par leur nom, écrit exactement comme dans la base, et par leur "
        "premier prénom : les prénoms sont comparés en majuscules, sans accents, jusqu'au premier espace ou tiret "
        "(\"Jean-Pierre\" et \"JEAN PIERRE\" donnent tous deux \"JEAN\").\n"
        "Les homonymes (même nom, même premier prénom) ne sont pas traités et sont signalés dans le compte rendu."));
  ButtonImport = NamedPushButton(PageImport, "ButtonImport", S("Importer"));
  ButtonResultatImport = NamedPushButton(PageImport, "ButtonResultatImport", S("Afficher résultat"));
  ButtonResultatImport->hide();
  auto* fermer2 = NamedPushButton(PageImport, "ButtonFermer2", S("Fermer"));
  {
    auto* l = new QVBoxLayout(PageImport);
    l->addWidget(ligneFichier(PageImport, EditFichierImport, false));
    l->addWidget(LabelFormat);
    l->addWidget(GroupRubriques);
    auto* h = new QHBoxLayout;
    h->addWidget(CheckModifierMails);
    h->addWidget(CheckModifierLogins);
    h->addWidget(CheckLoginSeules);
    h->addWidget(LabelLogin);
    h->addWidget(LabelAides);
    h->addWidget(ComboAides, 1);
    h->addStretch(0);
    l->addLayout(h);
    l->addWidget(MemoLog, 1);
    auto* b = new QHBoxLayout;
    b->addWidget(ButtonResultatImport);
    b->addStretch(1);
    b->addWidget(ButtonImport);
    b->addWidget(fermer2);
    l->addLayout(b);
  }
  Pages->addTab(PageImport, S("Import"));

  auto* l = new QVBoxLayout(this);
  l->addWidget(Pages);
  FrameSelection->setMinimumWidth(440);
  // Has to come after the last button of both pages is created, or the later ones would keep their
  // plain width.
  largeurBoutons(this);
  resize(980, 620);

  connect(Button3, &QPushButton::clicked, this, GuardedSlot([this] { Button3Click(); }));
  connect(Button4, &QPushButton::clicked, this, GuardedSlot([this] { Button4Click(); }));
  connect(Button5, &QPushButton::clicked, this, GuardedSlot([this] { Button5Click(); }));
  connect(ButtonExport, &QPushButton::clicked, this, GuardedSlot([this] { ButtonExportClick(); }));
  connect(ButtonImport, &QPushButton::clicked, this, GuardedSlot([this] { ButtonImportClick(); }));
  // Greys the button for a user without the import right. ButtonImportClick checks the right again
  // itself, so this line is a visual hint and not the barrier.
  ButtonImport->setEnabled(FonctionAccordee(FonctionImport));
  connect(ButtonResultat, &QPushButton::clicked, this, GuardedSlot([this] { AfficherResultat(); }));
  connect(ButtonResultatImport, &QPushButton::clicked, this, GuardedSlot([this] { AfficherResultat(); }));
  connect(fermer1, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  connect(fermer2, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });

  // Settings kept between openings.
  QString fichier;
  // GlobalIni may return null, in which case the path stays empty and the stored folder is used
  // instead.
  if (TVarnokeCSv2Ini* ini = GlobalIni()) fichier = ini->FilenameExportFiches;
  // A remembered file is proposed on both tabs while it still exists on disk. Otherwise the export
  // field gets just the last folder and the import field stays empty.
  if (!fichier.isEmpty() && QFileInfo::exists(fichier)) {
    EditFichierExport->setText(fichier);
    EditFichierImport->setText(fichier);
  } else {
    const QString dossier = LireRegistreProgramme(true, S("ExportPassagesDir"), QString());
    // The trailing separator leaves the file name part empty, so ButtonExportClick refuses the
    // path until a name is typed after it.
    if (!dossier.isEmpty()) EditFichierExport->setText(QDir::toNativeSeparators(dossier + S("/")));
  }
  const QString champs = LireRegistreProgramme(true, S("Individus_ChampsAExporter"), QString());
  // The reverse of the join in ButtonExportClick: "nom,badge" gives the two entries nom and badge,
  // in that order. Labels are stored as text, so one that contained a comma would come back split
  // in two.
  if (!champs.isEmpty()) ListeChoisis->addItems(champs.split(QLatin1Char(','), Qt::SkipEmptyParts));
  // Gives a usable window even if the caller sets no mode. It runs last because it clears the tabs
  // just added and puts back the one for the mode.
  SetMode(S("export"));
}

TFormExportationFiche::~TFormExportationFiche() = default;

QString TFormExportationFiche::Fichier() const { return EditFichierExport->text(); }

// A bare name is placed in the folder of the current export path: with "C:\exports\liste.csv" in
// the field, "ExportSiecle.csv" becomes "C:\exports\ExportSiecle.csv". An absolute path replaces
// the field as it is.
void TFormExportationFiche::SetFichier(const QString& fichier) {
  QString f = fichier;
  if (QFileInfo(f).isRelative()) {
    const QString dossier = QFileInfo(EditFichierExport->text()).absolutePath();
    // With an empty field there is no folder to borrow, so the relative name is kept unchanged.
    if (!EditFichierExport->text().isEmpty()) f = QDir(dossier).filePath(fichier);
  }
  EditFichierExport->setText(QDir::toNativeSeparators(f));
}

// Can be called again on an open window: each visibility below is set both ways, so nothing of the
// former mode stays on show. The choices ticked or typed in hidden widgets are kept.
void TFormExportationFiche::SetMode(const QString& mode) {
  // Starts on the export row, which an unknown key leaves in place. mode_ then takes the key from
  // the table and not the caller's text, so later comparisons meet a known key.
  const DefMode* def = &Modes[0];
  for (const DefMode& d : Modes)
    if (mode == QLatin1String(d.mode)) def = &d;
  mode_ = QString::fromLatin1(def->mode);
  setWindowTitle(S(def->caption));
  // QTabWidget::clear takes the pages out without deleting them, which is why PageExport and
  // PageImport can be added again below.
  Pages->clear();
  if (def->exporter) Pages->addTab(PageExport, S("Export"));
  else Pages->addTab(PageImport, S("Import"));
  const bool siecle = mode_ == S("siecle");
  GroupChamps->setVisible(!siecle);
  LabelSiecle->setVisible(siecle);
  if (siecle) {
    // The name is fixed but the folder is the one already chosen, through the relative path rule
    // of SetFichier.
    SetFichier(S("ExportSiecle.csv"));
    // Ticks status 1 in the selection frame as the starting choice for this mode; going back to
    // another mode does not untick it.
    FrameSelection->ListeStatuts->SetCheckedIDs(S("1"));
  }
  GroupRubriques->setVisible(mode_ == S("import"));
  CheckModifierMails->setVisible(mode_ == S("mailResponsables"));
  CheckModifierLogins->setVisible(mode_ == S("loginPass"));
  CheckLoginSeules->setVisible(mode_ == S("loginPass"));
  LabelLogin->setVisible(mode_ == S("loginPass"));
  LabelAides->setVisible(mode_ == S("aidesIndividus"));
  ComboAides->setVisible(mode_ == S("aidesIndividus"));
  // Stays empty for the two export modes, whose tab does not carry this label.
  QString format;
  if (mode_ == S("import"))
    format = S("Le fichier (csv avec ;) a une ligne de titre puis les colonnes :\n"
               "BADGE;NOM;PRENOM;DIVISION;ETABLISSEMENT;REGIME;GROUPE;STATUT;DATE_NAISSANCE");
  else if (mode_ == S("mailResponsables"))
    format = S("Le format du fichier doit être (csv avec ;) = NOM;PRENOM;MAIL sans ligne de titre");
  else if (mode_ == S("loginPass"))
    format = S("Le format du fichier doit être (csv avec ;) = NOM;PRENOM;LOGIN;PASS sans ligne de titre");
  else if (mode_ == S("immatriculations"))
    format = S("Le format du fichier doit être (csv avec ;) = NOM;PRENOM;IMMATRICULATION sans ligne de titre\n"
               "L'immatriculation au format AA000BB ou AA-000-BB ou AA 000 BB");
  else if (mode_ == S("aidesIndividus"))
    format = S("Le format du fichier doit être (csv avec ;) et contenir les 3 colonnes nommées : nom_eleve,\tprenom_eleve, "
               "montant_aideC");
  LabelFormat->setText(format);
  // Filled on the first entry into this mode that finds a connection, then left alone so that a
  // later SetMode does not add the entries twice. With no connection the list stays empty and the
  // next call tries again.
  if (mode_ == S("aidesIndividus") && ComboAides->count() == 0) {
    if (SqlConnection* cx = GlobalSQLConnection()) {
      // The blank first entry carries id 0, so an untouched list hands 0 to the import as its aid.
      ComboAides->addItem(QString(), 0);
      for (const auto& [id, designation] : AidesImportables(*cx)) ComboAides->addItem(designation, id);
    }
  }
}

// Returns the chosen labels from top to bottom; that order is what the export query and the stored
// setting receive.
QStringList TFormExportationFiche::choisis() const {
  QStringList l;
  for (int k = 0; k < ListeChoisis->count(); ++k) l << ListeChoisis->item(k)->text();
  return l;
}

void TFormExportationFiche::Button3Click() {
  QListWidgetItem* it = ListeDisponibles->currentItem();
  if (!it) return;
  // A label already chosen is not added twice; the comparison is on the exact text.
  if (!choisis().contains(it->text())) ListeChoisis->addItem(it->text());
}

// Deleting a QListWidgetItem also takes it out of its list. With nothing selected the pointer is
// null, and deleting null does nothing.
void TFormExportationFiche::Button4Click() { delete ListeChoisis->currentItem(); }

void TFormExportationFiche::Button5Click() { ListeChoisis->clear(); }

// The checks come before the file is written, and each one stops the export by throwing. The field
// selection is skipped in siecle mode, where the columns are fixed by RequeteSiecle and
// TitresSiecle.
void TFormExportationFiche::ButtonExportClick() {
  const QString chemin = EditFichierExport->text().trimmed();
  // The second test catches a path that is just a folder: "C:\exports\" is not empty, but its file
  // name part is.
  if (chemin.isEmpty() || QFileInfo(chemin).fileName().isEmpty())
    throw Error(S("Veuillez renseigner un nom de fichier à générer"));
  const bool siecle = mode_ == S("siecle");
  if (!siecle && ListeChoisis->count() == 0) throw Error(S("Veuillez ajouter des champs à exporter"));
  // Stored before the connection is checked and the file written, so the choice of fields is
  // remembered even when the export then fails. The constructor reads it back.
  EcrireRegistreProgramme(true, S("Individus_ChampsAExporter"), choisis().join(QLatin1Char(',')));
  SqlConnection* cx = GlobalSQLConnection();
  if (!cx) throw Error(S("Aucune connexion à la base de données"));
  const QString condition = FrameSelection->GetSQLCondition(false);
  {
    // The inner block ends the hourglass before the question below; without it the wait cursor
    // scope would last until the user had answered.
    SablierScope sablier;
    if (siecle) EcrireExport(*cx, RequeteSiecle(condition), chemin, TitresSiecle());
    else EcrireExport(*cx, RequeteExport(choisis(), CheckBadgeLu->isChecked(), condition), chemin);
  }
  ButtonResultat->show();
  if (siecle) {
    // Siecle mode offers the file itself with Yes as the default button, while the ordinary export
    // offers its folder with No as the default.
    if (Question(S("Exportation terminée - Voulez vous ouvrir le fichier"), true)) Ouvrir(chemin);
  } else {
    if (Question(S("Exportation terminée - Voulez vous ouvrir le dossier du fichier"), false))
      Ouvrir(QFileInfo(chemin).absolutePath());
  }
}

// Runs the import for the current mode: TImportFiches handles the record files, and
// TImportDonneesIndividus the four others, told apart by ModeDonnees. Both leave their report in a
// Log list, which ends up in the memo, in dernierLog_ and in the result window.
void TFormExportationFiche::ButtonImportClick() {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  const QString fichier = EditFichierImport->text().trimmed();
  QStringList log;
  if (mode_ == S("import")) {
    OptionsFiches o;
    o.regime = CheckRegime->isChecked();
    o.division = CheckDivision->isChecked();
    o.badge = CheckBadge->isChecked();
    o.groupe = CheckGroupe->isChecked();
    o.statut = CheckStatut->isChecked();
    o.memeEtablissement = CheckSameEtab->isChecked();
    // A new importer for each run, so its Log starts empty. It is declared outside the try block
    // because the handler still needs its lines.
    TImportFiches imp;
    try {
      imp.Importer(fichier, o);
    } catch (...) {
      // What was logged before the failure is put in the memo, then the exception goes on to the
      // guarded slot. dernierLog_ is not touched, so the result button still shows the last run
      // that finished.
      MemoLog->appendPlainText(imp.Log.join(S("\n")));
      throw;
    }
    // Reached after a successful import alone, since the handler above rethrows.
    TImportSimple::RafraichirListesCentrales();
    log = imp.Log;
  } else {
    // Created on the first run and kept for the life of the window, hence the Log cleared below
    // before each run: otherwise the lines of earlier runs would be reported again.
    if (!donnees_) donnees_ = std::make_unique<TImportDonneesIndividus>();
    OptionsDonnees o;
    // Mails is the starting value, so the mailResponsables branch sets just its option. The final
    // else stands for aidesIndividus, and a new import mode added to the table would fall into it
    // unless given its own branch.
    ModeDonnees m = ModeDonnees::Mails;
    if (mode_ == S("mailResponsables")) {
      o.modifierExistants = CheckModifierMails->isChecked();
    } else if (mode_ == S("loginPass")) {
      m = ModeDonnees::Logins;
      o.modifierExistants = CheckModifierLogins->isChecked();
      o.loginSeules = CheckLoginSeules->isChecked();
    } else if (mode_ == S("immatriculations")) {
      m = ModeDonnees::Immatriculations;
    } else {
      m = ModeDonnees::Aides;
      // The id stored beside the label, not the row number. The blank entry and an empty list both
      // give 0.
      o.aide = ComboAides->currentData().toInt();
    }
    donnees_->Log.clear();
    try {
      donnees_->Importer(m, fichier, o);
    } catch (...) {
      MemoLog->appendPlainText(donnees_->Log.join(S("\n")));
      throw;
    }
    log = donnees_->Log;
  }
  MemoLog->appendPlainText(log.join(S("\n")));
  // The result names this run's lines only; the memo keeps the window's runs.
  dernierLog_ = log;
  ButtonResultatImport->show();
  MontrerResultat(dernierLog_);
}

void TFormExportationFiche::AfficherResultat() { MontrerResultat(dernierLog_); }

void TFormExportationFiche::done(int result) {
  // The export file, its folder and the homonyms box are kept.
  try {
    // These writes are a convenience: a failure among them is swallowed, the settings after it are
    // skipped, and the window still closes. An exception escaping here would prevent the call to
    // the base class.
    if (TVarnokeCSv2Ini* ini = GlobalIni()) ini->FilenameExportFiches = EditFichierExport->text();
    const QString dossier = QFileInfo(EditFichierExport->text()).absolutePath();
    // With an empty field the folder stored earlier is left as it was.
    if (!EditFichierExport->text().isEmpty()) EcrireRegistreProgramme(true, S("ExportPassagesDir"), dossier);
    EcrireRegistreProgramme(true, S("CheckBoxSameEtabChecked"), CheckSameEtab->isChecked() ? S("1") : S("0"));
  } catch (const std::exception&) {
  }
  TFormModale::done(result);
}

// ==================================================================== portal accounts


namespace {
// The accounts grid's cells take no more than their columns hold, as a
// data-aware edit does: a text typed longer is never cut nor refused by the
// engine when the window saves it.
class LongueursComptes : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Column numbers follow the header order set in the accounts window: 1 login, 2 mail, 3
  // password. Other columns get 0, which means no limit, so moving a column in the grid means
  // changing this test too.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editeur = QStyledItemDelegate::createEditor(parent, option, index);
    const int longueur = index.column() == 1   ? TResponsablesWeb::LongueurLogin
                         : index.column() == 2 ? TResponsablesWeb::LongueurMail
                         : index.column() == 3 ? TResponsablesWeb::LongueurMotPasse
                                               : 0;
    // The base class picks the editor widget, so it is checked to be a line edit before a length
    // is set. The limit acts while typing and does not shorten what is already in the grid.
    if (auto* ligne = qobject_cast<QLineEdit*>(editeur); ligne && longueur > 0) ligne->setMaxLength(longueur);
    return editeur;
  }
};
}  // namespace

TVRKWEBResponsableForm::TVRKWEBResponsableForm(QWidget* parent) : TModeleFormModal(parent) {
  // Builds the window, connects it, restricts it according to the user's right and then loads the
  // accounts. Loading comes last so that the first row made current also fills the pupils through
  // the connected slot.
  setObjectName(S("VRKWEBResponsableForm"));
  setWindowTitle(S("Responsable WEB"));
  EditSearch = nomme(new QLineEdit(this), "EditSearch");
  GridResp = nomme(new QTableWidget(0, 5, this), "GridResp");
  GridResp->setHorizontalHeaderLabels({S("Nom Prenom"), S("Login"), S("Mail"), S("Password"), S("Actif")});
  GridResp->setSelectionBehavior(QAbstractItemView::SelectRows);
  GridResp->setSelectionMode(QAbstractItemView::SingleSelection);
  GridResp->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  GridResp->setColumnWidth(0, 190);
  GridResp->setColumnWidth(1, 120);
  GridResp->setColumnWidth(3, 90);
  GridResp->setColumnWidth(4, 50);
  GridResp->verticalHeader()->hide();
  // A view does not take ownership of its delegate; passing the grid as parent is what gets it
  // destroyed.
  GridResp->setItemDelegate(new LongueursComptes(GridResp));
  GridEleves = nomme(new QTableWidget(0, 2, this), "GridEleves");
  GridEleves->setHorizontalHeaderLabels({S("Nom prenom"), S("Badge")});
  GridEleves->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GridEleves->setSelectionBehavior(QAbstractItemView::SelectRows);
  GridEleves->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  GridEleves->verticalHeader()->hide();
  ButtonAddResp = NamedPushButton(this, "ButtonAddResp", S("+ Enregistrer un responsable à partir de la liste des responsables"));
  ButtondeleteResponsable = NamedPushButton(this, "ButtondeleteResponsable", S(" - Désinscrire le responsable"));
  ButtonGeneratePassword = NamedPushButton(this, "ButtonGeneratePassword", S("Générer un mot de passe"));
  ButtonMail = NamedPushButton(this, "ButtonMail", S("Envoyer un mail de login au responsable"));
  ButtonAddEleve = NamedPushButton(this, "ButtonAddEleve", S("Ajouter un élève au responsable"));
  ButtonDeleteEleve = NamedPushButton(this, "ButtonDeleteEleve", S("Supprimer l'élève sélectionné"));
  ButtonInsertAllresponsableWEB = nomme(new QToolButton(this), "ButtonInsertAllresponsableWEB");
  ButtonInsertAllresponsableWEB->setText(S("Enregister tous les responsables "));
  // The button has two parts: its face registers the guardians in bulk, and its arrow opens the
  // menu, whose entry acts on the current account alone.
  ButtonInsertAllresponsableWEB->setPopupMode(QToolButton::MenuButtonPopup);
  MenuInsertAll = new QMenu(ButtonInsertAllresponsableWEB);
  QAction* generer = MenuInsertAll->addAction(S("Générer un mot de passe"));
  ButtonInsertAllresponsableWEB->setMenu(MenuInsertAll);
  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));

  auto* l = new QVBoxLayout(this);
  auto* haut = new QHBoxLayout;
  haut->addWidget(new QLabel(S("Rechercher un nom (taper les 1iere lettres)"), this));
  haut->addWidget(EditSearch, 1);
  haut->addWidget(ButtonInsertAllresponsableWEB);
  l->addLayout(haut);
  auto* actions = new QHBoxLayout;
  actions->addWidget(ButtonAddResp);
  actions->addWidget(ButtondeleteResponsable);
  actions->addStretch(1);
  l->addLayout(actions);
  l->addWidget(GridResp, 3);
  auto* actions2 = new QHBoxLayout;
  actions2->addWidget(ButtonGeneratePassword);
  actions2->addWidget(ButtonMail);
  actions2->addStretch(1);
  l->addLayout(actions2);
  auto* eleves = new QHBoxLayout;
  eleves->addWidget(GridEleves, 1);
  auto* be = new QVBoxLayout;
  be->addWidget(ButtonAddEleve);
  be->addWidget(ButtonDeleteEleve);
  be->addStretch(1);
  eleves->addLayout(be);
  l->addLayout(eleves, 2);
  auto* bas = new QHBoxLayout;
  bas->addStretch(1);
  bas->addWidget(ButtonFermer);
  l->addLayout(bas);
  largeurBoutons(this);
  // Replaces the width of 120 given to the login column above; this is the value in force.
  GridResp->setColumnWidth(1, 160);
  resize(1000, 620);

  connect(EditSearch, &QLineEdit::textChanged, this, GuardedSlot([this](const QString& t) { EditSearchChange(t); }));
  // Fires on a change of column as well as of row, and also while the grid is being refilled,
  // which is why CDSRespAfterScroll tests chargement_ first.
  connect(GridResp, &QTableWidget::currentCellChanged, this, GuardedSlot([this](int, int, int, int) { CDSRespAfterScroll(); }));
  connect(ButtonAddResp, &QPushButton::clicked, this, GuardedSlot([this] { ButtonAddRespClick(); }));
  connect(ButtondeleteResponsable, &QPushButton::clicked, this, GuardedSlot([this] { ButtondeleteResponsableClick(); }));
  connect(ButtonGeneratePassword, &QPushButton::clicked, this, GuardedSlot([this] { ButtonGeneratePasswordClick(); }));
  connect(generer, &QAction::triggered, this, GuardedSlot([this] { ButtonGeneratePasswordClick(); }));
  connect(ButtonMail, &QPushButton::clicked, this, GuardedSlot([this] { ButtonMailClick(); }));
  connect(ButtonAddEleve, &QPushButton::clicked, this, GuardedSlot([this] { ButtonAddEleveClick(); }));
  connect(ButtonDeleteEleve, &QPushButton::clicked, this, GuardedSlot([this] { ButtonDeleteEleveClick(); }));
  connect(ButtonInsertAllresponsableWEB, &QToolButton::clicked, this,
          GuardedSlot([this] { ButtonInsertAllresponsableWEBClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  // The guardians' web accounts belong to the individuals' files: without
  // their change right the window only shows them (each command checks it).
  if (!DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier)) {
    // ButtonMail is left enabled: sending the login mail does not need the change right, and
    // ButtonMailClick tests that right itself before it stores an address.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             ButtonAddResp, ButtondeleteResponsable, ButtonGeneratePassword, ButtonAddEleve, ButtonDeleteEleve,
             ButtonInsertAllresponsableWEB})
      b->setEnabled(false);
    generer->setEnabled(false);
    // Closes the remaining way to change an account, typing straight into the grid.
    GridResp->setEditTriggers(QAbstractItemView::NoEditTriggers);
  }

  // The mailer is created the first time a mail is sent and reused afterwards. Going through a
  // function member lets a caller put another TSendMail in its place.
  Mail = [this]() -> TSendMail& {
    if (!mail_) mail_ = std::make_unique<TSendMail>();
    return *mail_;
  };
  Recharger();
  if (web_.IdWeb() == 0) AfficheMessage(S("Votre établissement semble ne pas être enregistré auprès du service WEB"));
}

TVRKWEBResponsableForm::~TVRKWEBResponsableForm() = default;

// Fills one row from an account. The id travels in the user data of column 0, where CompteCourant
// and Enregistrer find it again, so a row stays tied to its account after a sort.
void TVRKWEBResponsableForm::remplirLigne(int ligne, const TResponsablesWeb::Compte& c) {
  auto* nom = new QTableWidgetItem(c.nomPrenom);
  // The name is for display here: the cell can be selected but not typed in.
  nom->setFlags(nom->flags() & ~Qt::ItemIsEditable);
  nom->setData(Qt::UserRole, c.id);
  // setItem deletes the item that was in the cell, so refilling an existing row leaks nothing.
  GridResp->setItem(ligne, 0, nom);
  GridResp->setItem(ligne, 1, new QTableWidgetItem(c.login));
  GridResp->setItem(ligne, 2, new QTableWidgetItem(c.mail));
  GridResp->setItem(ligne, 3, new QTableWidgetItem(c.motPasse));
  GridResp->setItem(ligne, 4, new QTableWidgetItem(QString::number(c.actif)));
}

// Rereads the accounts and rebuilds the grid, so text typed but not yet stored is lost: callers
// run Enregistrer first. The argument is the account to select afterwards.
void TVRKWEBResponsableForm::Recharger(int idCourant) {
  // Holds back CDSRespAfterScroll while rows are half filled; otherwise the pupils could be
  // queried for rows about to be replaced.
  chargement_ = true;
  const QList<TResponsablesWeb::Compte> comptes = web_.Comptes();
  GridResp->setRowCount(int(comptes.size()));
  // The first row is the fallback and -1 means no account. With ids 4, 7 and 9, asking for 7
  // selects row 1, while an id that is not in the list selects row 0.
  int courant = comptes.isEmpty() ? -1 : 0;
  for (int k = 0; k < comptes.size(); ++k) {
    remplirLigne(k, comptes[k]);
    if (comptes[k].id == idCourant) courant = k;
  }
  chargement_ = false;
  if (courant >= 0) GridResp->setCurrentCell(courant, 0);
  // Called directly because currentCellChanged is not emitted when the current cell stays the
  // same, and because an empty account list must still clear the pupils.
  CDSRespAfterScroll();
}

// Builds the account from the cells and not from the database, so it carries what the user has
// typed and not yet saved. Returns nothing when no row is current.
std::optional<TResponsablesWeb::Compte> TVRKWEBResponsableForm::CompteCourant() const {
  const int r = GridResp->currentRow();
  if (r < 0 || !GridResp->item(r, 0)) return std::nullopt;
  // A cell without an item reads as empty text. For the last column, empty text or text that is
  // not a number becomes 0.
  auto texte = [&](int c) { return GridResp->item(r, c) ? GridResp->item(r, c)->text() : QString(); };
  return TResponsablesWeb::Compte{GridResp->item(r, 0)->data(Qt::UserRole).toInt(), texte(0), texte(1), texte(2), texte(3),
                                  texte(4).toInt()};
}

// Shows the pupils of the current account. The grid is emptied before the account is looked up, so
// with no current account no pupils of the previous one stay on screen.
void TVRKWEBResponsableForm::CDSRespAfterScroll() {
  if (chargement_) return;
  GridEleves->setRowCount(0);
  const auto c = CompteCourant();
  if (!c) return;
  const QList<TResponsablesWeb::Eleve> eleves = web_.Eleves(c->id);
  GridEleves->setRowCount(int(eleves.size()));
  for (int k = 0; k < eleves.size(); ++k) {
    auto* nom = new QTableWidgetItem(eleves[k].nomPrenom);
    // ButtonDeleteEleveClick reads the pupil's id from here.
    nom->setData(Qt::UserRole, eleves[k].id);
    GridEleves->setItem(k, 0, nom);
    GridEleves->setItem(k, 1, new QTableWidgetItem(eleves[k].badge));
  }
  // Selecting the first pupil gives the delete button a target at once.
  if (!eleves.isEmpty()) GridEleves->setCurrentCell(0, 0);
}

// Moves to the first row whose name starts with the text, ignoring case: "ma" stops at the first
// name beginning with "MA". When nothing matches, the current row does not change.
void TVRKWEBResponsableForm::EditSearchChange(const QString& texte) {
  if (texte.size() == 1) {
    // A one-character search sorts on the name, the other way each time.
    GridResp->sortItems(0, triDescendant_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    triDescendant_ = !triDescendant_;
  }
  if (texte.isEmpty()) return;
  for (int r = 0; r < GridResp->rowCount(); ++r)
    if (GridResp->item(r, 0) && GridResp->item(r, 0)->text().startsWith(texte, Qt::CaseInsensitive)) {
      GridResp->setCurrentCell(r, 0);
      return;
    }
}

// Lets the user pick a guardian and opens a web account for that person. The change right is
// claimed before the list is shown, as in the other commands that write.
void TVRKWEBResponsableForm::ButtonAddRespClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  SqlConnection* cx = GlobalSQLConnection();
  if (!cx) return;
  TZylClientDataSet ds;
  ds.SetConnection(cx);
  TResponsablesWeb::OuvrirResponsablesEleves(ds);
  const std::optional<int> id = TFSelectOneValue::SelectValueDataset(ds, S("responsable"), S("Sélectionnez un responsable"), 0);
  if (!id) return;
  // Recharger below would drop what was typed in the grid, so it is stored first. If a row is
  // refused, Enregistrer throws and the new guardian is not registered.
  Enregistrer();
  web_.Enregistrer(*id);  // "Ce responsable est déjà enregistré"
  Recharger(*id);
}

void TVRKWEBResponsableForm::ButtondeleteResponsableClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  // Taken before the save and used after it: the copy keeps the id whatever happens to the grid.
  const auto c = CompteCourant();
  if (!c) return;
  // The accounts are read again: what was typed on the others is saved first.
  Enregistrer();
  web_.Desinscrire(c->id);
  // Without an id to look for, the selection goes to the first account left.
  Recharger();
}

// Proposes a generated password that the user may accept or replace. Leaving it empty changes
// nothing.
void TVRKWEBResponsableForm::ButtonGeneratePasswordClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  const auto c = CompteCourant();
  if (!c) return;
  const QString p = TGetValeurForm::SaisirTexte(S("Mot de passe"), S("Valider le nouveau mot de passe du responsanble"),
                                                TResponsablesWeb::GenererMotPasse());
  if (p.isEmpty()) return;
  web_.ChangerMotPasse(c->id, p);
  // The password is already stored at this point, so one cell is updated instead of reloading the
  // grid, which would lose what is typed in the other rows.
  GridResp->item(GridResp->currentRow(), 3)->setText(p);
}

// Sends the login details as they stand in the grid. The checks go from the establishment's
// registration to the login and password, then to a login held by another account, so nothing is
// sent when one of them throws.
void TVRKWEBResponsableForm::ButtonMailClick() {
  // A copy that can change: an address typed below goes into it, and that copy is what the mail is
  // built from.
  auto c = CompteCourant();
  if (!c) return;
  if (web_.IdWeb() == 0) throw Error(S("Vous devez enregistrer votre établissement auprès du service WEB"));
  if (c->login.trimmed().isEmpty() || c->motPasse.trimmed().isEmpty())
    throw Error(S("le login et le mot de passe du responsable doivent être renseignés"));
  // A login typed that another account holds would never be stored: no mail
  // carries it.
  web_.VerifierLogin(*c);
  // A mail typed here is stored on the account.
  if (c->mail.trimmed().isEmpty() && DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier) &&
      UserInteraction::isRegistered() &&
      UserInteraction::get().ask(S("Le mail du responsable est vide. Voulez vous le renseigner ?"), S("Confirmation"),
                                 MsgButton::Oui | MsgButton::Non, MsgButton::Oui) == MsgButton::Oui) {
    c->mail = TGetValeurForm::SaisirTexte(S("Envoyer un mail à"), S("Renseigner un autre mail"));
    try {
      web_.ChangerMail(c->id, c->mail);
      // Comes after the store, so the cell shows the new address just when the account has
      // accepted it.
      GridResp->item(GridResp->currentRow(), 2)->setText(c->mail);
    } catch (const std::exception& e) {
      // The login mail still goes to the address typed; the account keeps
      // none, and the user is told.
      AfficheMessage(S("Le mail n'a pas été enregistré sur le compte : ") + MessageException(e));
    }
  }
  web_.EnvoyerMailLogin(*c, Mail());
  // Reached when the sending did not throw; a failure goes to the guarded slot instead of this
  // message.
  AfficheMessage(S("Le mail a été envoyé"));
}

void TVRKWEBResponsableForm::ButtonAddEleveClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  const auto c = CompteCourant();
  if (!c) return;
  // True is passed to the selection, and the result is handled as a list of ids. No list at all
  // ends the command without a change.
  const std::optional<QStringList> ids = ChoisirIndividus(true);
  if (!ids) return;
  QList<int> eleves;
  for (const QString& id : *ids) eleves << id.toInt();
  // AjouterEleves returns a list, and a list that is not empty brings up the message that a pupil
  // is already linked. The display is refreshed in both cases.
  if (!web_.AjouterEleves(c->id, eleves).isEmpty()) AfficheMessage(S("Cet élève est déjà associé au responsable"));
  CDSRespAfterScroll();
}

void TVRKWEBResponsableForm::ButtonDeleteEleveClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  const auto c = CompteCourant();
  const int r = GridEleves->currentRow();
  if (!c || r < 0 || !GridEleves->item(r, 0)) return;
  // The link is identified by two ids, the account's and the one kept in the pupil row, so both
  // grids need a current row.
  web_.SupprimerEleve(c->id, GridEleves->item(r, 0)->data(Qt::UserRole).toInt());
  CDSRespAfterScroll();
}

void TVRKWEBResponsableForm::ButtonInsertAllresponsableWEBClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  // Saved before the bulk registration because the grid is reread afterwards; a refused row throws
  // and stops the command here.
  Enregistrer();
  const auto c = CompteCourant();
  web_.InscrireTous();
  // Comes back to the account that was selected, wherever it now sits in the list. If none was, 0
  // is passed and the first row is taken unless an account has that id.
  Recharger(c ? c->id : 0);
}

// Stores the rows one at a time, changed or not, from the text in the grid. With three rows and
// the second refused, the first and third are stored and one Error with a single line is thrown at
// the end.
void TVRKWEBResponsableForm::Enregistrer() {
  // A row refused (a login another account holds) leaves the others saved;
  // its message is shown once every row was tried.
  QStringList refus;
  // Cleared on each pass because done reads it afterwards; a refusal from an earlier save must not
  // keep the window open.
  loginRefuse_ = false;
  for (int r = 0; r < GridResp->rowCount(); ++r) {
    auto texte = [&](int c) { return GridResp->item(r, c) ? GridResp->item(r, c)->text() : QString(); };
    if (!GridResp->item(r, 0)) continue;
    try {
      web_.Enregistrer(TResponsablesWeb::Compte{GridResp->item(r, 0)->data(Qt::UserRole).toInt(), texte(0), texte(1),
                                                texte(2), texte(3), texte(4).toInt()});
    } catch (const DbError& e) {
      // A database error is reported without setting loginRefuse_, so done shows it and still
      // closes the window. An Error of another kind sets the flag and done stays open. The order
      // of the two handlers matters if DbError derives from Error.
      refus << texte(0) + S(" : ") + MessageException(e);
    } catch (const Error& e) {
      loginRefuse_ = true;
      refus << texte(0) + S(" : ") + MessageException(e);
    }
  }
  // Thrown after the loop so that one message gathers the refusals, each line starting with the
  // guardian's name.
  if (!refus.isEmpty()) throw Error(refus.join(QLatin1Char('\n')));
}

// Saves the grid on the way out, whatever the result code, since the close button is not a cancel
// for what was typed. It is the last chance to store edits that no command has saved.
void TVRKWEBResponsableForm::done(int result) {
  // Noted first because the current cell is cleared below, and a refused login needs the row back.
  const int ligne = GridResp->currentRow();
  try {
    // A cell being typed in is committed when the focus leaves the grid.
    if (QWidget* editeur = GridResp->focusWidget(); editeur && editeur != GridResp) GridResp->setFocus();
    GridResp->setCurrentCell(-1, -1);
    // Nothing could change without the right: nothing is stored.
    if (DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier)) Enregistrer();
  } catch (const Error& e) {
    AfficheMessage(MessageException(e));
    // A login another account holds: the window stays open with what was
    // typed, to be corrected; the other rows are saved.
    if (loginRefuse_) {
      // Making the row current again also reloads its pupils, which clearing the current cell had
      // emptied.
      if (ligne >= 0) GridResp->setCurrentCell(ligne, 0);
      // Leaving without calling the base class is what keeps the window open.
      return;
    }
  } catch (const std::exception& e) {
    // Failures of other kinds are shown but do not hold the window: it closes just below.
    AfficheMessage(MessageException(e));
  }
  TModeleFormModal::done(result);
}

// Each window is registered under a text name next to its type. Renaming a class does not change
// the string, so the two have to be kept in step by hand.
void EnregistrerFenetresFiches() {
  EnregistrerDialogue<TFormExportationFiche>("TFormExportationFiche");
  EnregistrerDialogue<TVRKWEBResponsableForm>("TVRKWEBResponsableForm");
}
