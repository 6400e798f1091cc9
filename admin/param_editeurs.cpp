/*
 * Edits three database tables in grids, on client datasets that collect the changes until they are
 * applied. editeur opens the table and builds the grid for each window's constructor; the buttons
 * then append or delete rows in the dataset's change log. AppliquerEditeur posts the open row and
 * sends the log to the database; appliquer wraps it and shows an exception as a message. The
 * windows differ at closing: the holidays apply at once, the two others ask first and stay open
 * when applying fails. The holidays and the saved databases also need the right FonctionParametres
 * for a change to be kept.
 */
#include "admin/param_editeurs.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/help.h"
#include "foundation/data/server_rdm.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/date_time.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/ligne_boutons.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace {
// A row still being typed is not in the change count until Post, so both tests are needed to know
// whether closing would lose something.
bool enAttente(const DataSet& ds) { return ds.IsEditing() || ds.ChangeCount() > 0; }

// A null date gives an empty text: a holiday without an end leaves nothing after " au " in the
// question of THolidaysForm::SupprimerClick.
QString jour(const Field& f) { return f.IsNull() ? QString() : f.AsDateTime().toString(QStringLiteral("dd/MM/yyyy")); }

// The editor's window named `nom` and titled `titre`: its table `ds`
// (named `nomTable`) read by `sql`, its grid `nomGrille` over the table at
// the top of the returned column, which takes what follows.
QVBoxLayout* editeur(TFormModale* form, const char* nom, const QString& titre, TZylClientDataSet& ds,
                     const char* nomTable, const QString& sql, TZyldbGrid*& grille, const char* nomGrille,
                     const QList<TColonneGrille>& colonnes) {
  form->setObjectName(QString::fromLatin1(nom));
  form->setWindowTitle(titre);
  ds.setObjectName(QString::fromLatin1(nomTable));
  // The dataset has to be bound before OpenSQL can read through the program's connection. It is
  // open when the caller goes on: TSaved_BaseForm reads a field's size right after.
  BindToGlobalConnection(ds);
  ds.OpenSQL(sql);
  auto* v = new QVBoxLayout(form);
  grille = new TZyldbGrid(form);
  grille->setObjectName(QString::fromLatin1(nomGrille));
  grille->SetDataSet(&ds);
  grille->SetColonnes(colonnes);
  grille->setMinimumHeight(220);
  v->addWidget(grille, 1);
  return v;
}

// AppliquerEditeur with its error shown: false then.
bool appliquer(TZylClientDataSet& ds) {
  // False covers two cases: rows refused by ApplyUpdates, and an exception from Post or from the
  // applying, which is shown here so that the caller can go on with its closing.
  try {
    return AppliquerEditeur(ds);
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
    return false;
  }
}

// The row being edited and the pending changes dropped.
void abandonner(TZylClientDataSet& ds) {
  // The open row is cancelled first because it is not yet in the log that CancelUpdates empties.
  if (ds.IsEditing()) ds.Cancel();
  ds.CancelUpdates();
}
}  // namespace

bool AppliquerEditeur(TZylClientDataSet& ds) {
  // Posting puts the row being typed into the log; without it that row would not be sent. One
  // added row and one still open give a count of 2 after Post.
  if (ds.IsEditing()) ds.Post();
  if (ds.ChangeCount() == 0) return true;
  // No error is tolerated and the result is the number of errors: 0 gives true, one refused row
  // gives 1 and so false.
  return ds.ApplyUpdates(0) == 0;
}

// ---------------------------------------------------------------- holidays

THolidaysForm::THolidaysForm(QWidget* parent) : TFormModale(parent) {
  QVBoxLayout* v = editeur(this, "HolidaysForm", S("Jours fériés"), CongeCDS, "CongeCDS",
                           QStringLiteral("select * from CONGE order by debut"), Grille, "GrilleConge",
                           {{QStringLiteral("DEBUT"), S("Début"), 100},
                            {QStringLiteral("FIN"), S("Fin (si plusieurs jours)"), 150},
                            {QStringLiteral("TOUS_LES_ANS"), S("Tous les ans"), 90, false, TZyldbGrid::CouleurCaseACocher},
                            {QStringLiteral("DESIGNATION"), S("Désignation (facultatif)"), 220}});
  auto* note = new QLabel(S("Saisir le premier jour des vacances en \"Début\"\net le dernier jour des vacances en "
                            "\"Fin (si plusieurs jours)\"."),
                          this);
  v->insertWidget(0, note);
  Ajouter = NamedPushButton(this, "Ajouter", S("    Ajouter (+)"));
  Supprimer = NamedPushButton(this, "Supprimer", S("    Supprimer (-)"));
  Fermer = NamedPushButton(this, "Fermer", S("Fermer"));
  v->addLayout(LigneBoutons({Ajouter, Supprimer}, {Fermer}));
  resize(640, 420);
  connect(Ajouter, &QPushButton::clicked, this, GuardedClick([this] { AjouterClick(); }));
  connect(Supprimer, &QPushButton::clicked, this, GuardedClick([this] { SupprimerClick(); }));
  // mrCancel does not drop the changes: with the right, done applies them whatever the result
  // code.
  connect(Fermer, &QPushButton::clicked, this, [this] { done(ModalResult::mrCancel); });
  // The periods are changed by the profiles the general parameters are given to.
  if (!FonctionAccordee(FonctionParametres)) {
    // Fermer stays usable without the right; done then drops whatever is pending.
    for (QPushButton* b : {Ajouter, Supprimer}) b->setEnabled(false);
    Grille->SetReadOnly(true);
  }
}

THolidaysForm::~THolidaysForm() = default;

void THolidaysForm::AjouterClick() {
  ExigerDroitFonction(FonctionParametres);
  if (CongeCDS.IsEditing()) CongeCDS.Post();
  // The new row stays in edit state, ready for typing in the grid, and reaches the database only
  // when done applies the log.
  CongeCDS.Append();
  Grille->setFocus();
}

void THolidaysForm::SupprimerClick() {
  ExigerDroitFonction(FonctionParametres);
  if (CongeCDS.IsEmpty()) return;
  const Field& debut = CongeCDS.FieldByName(QStringLiteral("DEBUT"));
  const Field& fin = CongeCDS.FieldByName(QStringLiteral("FIN"));
  // The question is built before Delete because it reads the current row, and after the empty test
  // because there would be no row to read.
  const QString question =
      S("Confirmez vous la suppression des congés du ") + jour(debut) + S(" au ") + jour(fin);
  if (!DemandeOuiNon(question, false)) return;
  CongeCDS.Delete();
}

// Fermer calls it, and so do QDialog's accept and reject, so applying does not depend on the
// button used. appliquer catches the exceptions: one escaping here would skip TFormModale::done
// and keep the window open.
void THolidaysForm::done(int result) {
  if (FonctionAccordee(FonctionParametres))
    appliquer(CongeCDS);
  else
    abandonner(CongeCDS);
  TFormModale::done(result);
}

// ---------------------------------------------------------------- saved databases

TSaved_BaseForm::TSaved_BaseForm(QWidget* parent) : TFormModale(parent) {
  QVBoxLayout* v = editeur(this, "Saved_BaseForm", S("Bases sauvegardées"), BaseSavedCDS, "BaseSavedCDS",
                           QStringLiteral("select * from BASE_SAVED order by an,trimestre"), Grille, "GrilleBaseSaved",
                           {{QStringLiteral("AN"), S("Année"), 60},
                            {QStringLiteral("TRIMESTRE"), S("Trimestre"), 70},
                            {QStringLiteral("FILENAME"), S("Base"), 260},
                            {QStringLiteral("COMMENT"), S("Commentaire"), 160},
                            {QStringLiteral("DATE_SAVE"), S("Date sauvegarde"), 130}});
  auto* g = new QGridLayout;
  AjouterReference = NamedPushButton(this, "AjouterReference", QStringLiteral("+"));
  AjouterLocale = NamedPushButton(this, "AjouterLocale", QStringLiteral("+"));
  SupprimerReference = NamedPushButton(this, "SupprimerReference", QStringLiteral("-"));
  EditFichier = new QLineEdit(this);
  EditFichier->setObjectName(QStringLiteral("EditFichier"));
  // Typed no longer than the reference's column, as the grid's cells.
  if (const Field* f = BaseSavedCDS.FindField(QStringLiteral("FILENAME")); f && f->Size() > 0)
    EditFichier->setMaxLength(f->Size());
  auto* parcourir = NamedPushButton(this, "Parcourir", QStringLiteral("..."));
  for (QPushButton* p : {AjouterReference, AjouterLocale, SupprimerReference, parcourir}) p->setFixedWidth(36);
  g->addWidget(AjouterReference, 0, 0);
  g->addWidget(new QLabel(S("Ajouter une référence à une base"), this), 0, 1);
  g->addWidget(AjouterLocale, 1, 0);
  g->addWidget(new QLabel(S("Ajouter Référence à une base locale"), this), 1, 1);
  g->addWidget(EditFichier, 1, 2);
  g->addWidget(parcourir, 1, 3);
  g->addWidget(SupprimerReference, 2, 0);
  g->addWidget(new QLabel(S("Supprimer la référence sélectionnée"), this), 2, 1);
  g->setColumnStretch(2, 1);
  v->addLayout(g);
  Aide = NamedPushButton(this, "Aide", S("Aide"));
  Valider = NamedPushButton(this, "Valider", S("Valider"));
  Fermer = NamedPushButton(this, "Fermer", S("Fermer"));
  v->addLayout(LigneBoutons({Aide}, {Valider, Fermer}));
  resize(760, 460);
  // Adds a row without a file name, which can be typed in the grid. The next button passes the
  // text of EditFichier, and an empty text gives the same result.
  connect(AjouterReference, &QPushButton::clicked, this, GuardedClick([this] { Ajouter(QString()); }));
  connect(AjouterLocale, &QPushButton::clicked, this, GuardedClick([this] { Ajouter(EditFichier->text()); }));
  connect(parcourir, &QPushButton::clicked, this, [this] {
    const QString f = QFileDialog::getOpenFileName(this, QString(), EditFichier->text(),
                                                   S("fichier firebird (*.gdb);;All files (*.*)"));
    if (!f.isEmpty()) EditFichier->setText(f);
  });
  connect(SupprimerReference, &QPushButton::clicked, this, GuardedClick([this] { SupprimerClick(); }));
  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(Fermer, &QPushButton::clicked, this, GuardedClick([this] { FermerClick(); }));
  connect(Aide, &QPushButton::clicked, this, [] { THelp::AfficherAideFichier(QStringLiteral("Base_saved.htm"), false); });
  // The register is changed by the profiles the general parameters are given to.
  if (!FonctionAccordee(FonctionParametres)) {
    for (QPushButton* b : {AjouterReference, AjouterLocale, SupprimerReference, Valider}) b->setEnabled(false);
    Grille->SetReadOnly(true);
  }
}

TSaved_BaseForm::~TSaved_BaseForm() = default;

void TSaved_BaseForm::Ajouter(const QString& fichier) {
  ExigerDroitFonction(FonctionParametres);
  if (BaseSavedCDS.IsEditing()) BaseSavedCDS.Post();
  TServeurRDM* serveur = ServeurRDM();
  if (!serveur) throw std::runtime_error("Aucun serveur de données");
  // The server and the id are obtained before Append: if either fails, no half-filled row is left
  // in the dataset.
  const QVariant id = serveur->GetNewId(QStringLiteral("BASE_SAVED"));
  BaseSavedCDS.Append();
  BaseSavedCDS.FieldByName(QStringLiteral("ID")).SetValue(id);
  BaseSavedCDS.FieldByName(QStringLiteral("DATE_SAVE")).SetAsDateTime(DateTime::now());
  if (!fichier.isEmpty()) BaseSavedCDS.FieldByName(QStringLiteral("FILENAME")).SetAsString(fichier);
}

// No question is asked, but the deletion is only in the change log, and until Valider has applied
// it FermerClick can still drop it.
void TSaved_BaseForm::SupprimerClick() {
  ExigerDroitFonction(FonctionParametres);
  if (!BaseSavedCDS.IsEmpty()) BaseSavedCDS.Delete();
}

// Leaves the window open in both cases; the result tells FermerClick whether it may close.
bool TSaved_BaseForm::ValiderClick() {
  ExigerDroitFonction(FonctionParametres);
  return appliquer(BaseSavedCDS);
}

void TSaved_BaseForm::FermerClick() {
  if (enAttente(BaseSavedCDS)) {
    // The right is tested before the question, so a user without it is not asked and the changes
    // are dropped. Yes with a refused row returns with the window still open for a correction; No
    // drops the changes and closes.
    if (FonctionAccordee(FonctionParametres) && DemandeOuiNon(S("Voulez-vous appliquer les modifications ? "), true)) {
      if (!ValiderClick()) return;
    } else {
      abandonner(BaseSavedCDS);
    }
  }
  done(ModalResult::mrOk);
}

// ---------------------------------------------------------------- help table

TFormHelpTable::TFormHelpTable(QWidget* parent) : TFormModale(parent) {
  QVBoxLayout* v = editeur(this, "FormHelpTable", S("Gestion de la table HELP"), HelpCDS, "HelpCDS",
                           QStringLiteral("select * from HELP order by id"), Grille, "GrilleHelp",
                           {{QStringLiteral("ID"), QStringLiteral("id"), 60},
                            {QStringLiteral("SECTION"), S("Section"), 100},
                            {QStringLiteral("DESIGNATION"), S("Désignation"), 150},
                            {QStringLiteral("FILENAME"), S("Fichier"), 150},
                            {QStringLiteral("ANCRE"), S("Ancre"), 90},
                            {QStringLiteral("TITRE"), S("Titre"), 150},
                            {QStringLiteral("INFOS_ZYL"), S("InfosZyl"), 70},
                            {QStringLiteral("INFOS_DEVEL"), S("Devel"), 100}});
  Ajouter = NamedPushButton(this, "Ajouter", QStringLiteral("+"));
  Supprimer = NamedPushButton(this, "Supprimer", QStringLiteral("-"));
  Ouvrir = NamedPushButton(this, "Ouvrir", S("Ouvrir l'aide sélectionnée (ou double click)"));
  Valider = NamedPushButton(this, "Valider", S("Valider"));
  Annuler = NamedPushButton(this, "Annuler", S("Annuler"));
  Fermer = NamedPushButton(this, "Fermer", S("Fermer"));
  Ajouter->setFixedWidth(36);
  Supprimer->setFixedWidth(36);
  v->addLayout(LigneBoutons({Ajouter, Supprimer, Ouvrir}, {Valider, Annuler, Fermer}));
  resize(980, 480);
  // The row being typed is posted first, so that the append does not start from an unfinished
  // edit.
  connect(Ajouter, &QPushButton::clicked, this, GuardedClick([this] {
            if (HelpCDS.IsEditing()) HelpCDS.Post();
            HelpCDS.Append();
          }));
  connect(Supprimer, &QPushButton::clicked, this, GuardedClick([this] { SupprimerClick(); }));
  connect(Ouvrir, &QPushButton::clicked, this, GuardedClick([this] { OuvrirClick(); }));
  connect(Grille, &QAbstractItemView::doubleClicked, this, GuardedSlot([this] { OuvrirClick(); }));
  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, GuardedClick([this] { AnnulerClick(); }));
  connect(Fermer, &QPushButton::clicked, this, GuardedClick([this] { FermerClick(); }));
}

TFormHelpTable::~TFormHelpTable() = default;

void TFormHelpTable::SupprimerClick() {
  if (HelpCDS.IsEmpty()) return;
  if (DemandeOuiNon(S("Confirmez la suppression"), false)) HelpCDS.Delete();
}

// Works on the ID of the current row, so the button and a double click open the same help entry.
void TFormHelpTable::OuvrirClick() {
  if (HelpCDS.IsEmpty()) return;
  THelp::AfficherAideID(HelpCDS.FieldByName(QStringLiteral("ID")).AsInteger(), false);
}

bool TFormHelpTable::ValiderClick() {
  const bool ok = appliquer(HelpCDS);
  // Skipped on failure: the shared help table is read again only once the database has taken the
  // changes.
  if (ok) THelp::Recharger();
  return ok;
}

// Drops the changes without a question, unlike FermerClick.
void TFormHelpTable::AnnulerClick() {
  abandonner(HelpCDS);
  done(ModalResult::mrCancel);
}

void TFormHelpTable::FermerClick() {
  // The conditions run from left to right: nothing pending, or No, goes on to abandonner; Yes
  // calls ValiderClick, and only its failure keeps the window open. After a success there is
  // nothing left to drop.
  if (enAttente(HelpCDS) && DemandeOuiNon(S("Voulez vous valider les modifications ?"), true) && !ValiderClick()) return;
  abandonner(HelpCDS);
  done(ModalResult::mrOk);
}

// The names are the keys under which the windows are looked up, so they must match the text used
// to open them; this has to run before the first opening by name.
void EnregistrerEditeursParametres() {
  EnregistrerDialogue<THolidaysForm>("THolidaysForm");
  EnregistrerDialogue<TSaved_BaseForm>("TSaved_BaseForm");
  EnregistrerDialogue<TFormHelpTable>("TFormHelpTable");
}
