/*
 * Builds two modal windows for settings shared by the whole installation, with the functions that
 * open or register them. The step-by-step window binds its boxes and grid directly to three
 * datasets, so edits stay there until validation applies them in turn or cancelling drops them.
 * The further-options window knows no dataset: it is filled from a hash and gives one back, and
 * EditerOptionsComplementaires does the reading and writing around it. Both ways of saving demand
 * the same parameters' right.
 */
#include "admin/param_configuration.h"
#include "admin/data_mod_module.h"
#include "admin/param_editeurs.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/help.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/skin_engine.h"
#include "foundation/ui/skin_unit.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/ligne_boutons.h"
#include "platform/ui/push_button.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// A page's title: bold and larger.
QLabel* titre(QWidget* parent, const QString& texte) {
  auto* l = new QLabel(texte, parent);
  l->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; font-size: 14pt; }"));
  return l;
}

// Creates a box bound to one column and adds it to the layout. The dataset must already be open,
// since the column is looked up here. The result is never null, even for an absent column, so
// callers can keep and loop over the boxes without testing them.
TZylDBCheckBox* caseDB(QWidget* parent, QLayout* layout, const QString& texte, TZylClientDataSet& ds,
                       const QString& colonne, bool inverse) {
  auto* c = new TZylDBCheckBox(parent);
  c->setObjectName(QStringLiteral("Check_") + colonne);
  c->setText(texte);
  // With inverse, the column says "not active" while the label asks whether the function is
  // managed: BOURSE_NOT_ACTIF at 0 shows a ticked box, and unticking it stores 1.
  c->SetValueChecked(inverse ? QStringLiteral("0") : QStringLiteral("1"));
  c->SetValueUnchecked(inverse ? QStringLiteral("1") : QStringLiteral("0"));
  // A database without this column still gets the window: the box is left unbound and hidden.
  if (ds.FindField(colonne)) {
    c->SetDataField(colonne);
    c->SetDataSet(&ds);
  } else {
    c->hide();
  }
  layout->addWidget(c);
  return c;
}

// The dataset is bound first, because the query runs on the connection it is bound to.
void ouvrir(TZylClientDataSet& ds, const QString& sql) {
  BindToGlobalConnection(ds);
  ds.OpenSQL(sql);
}
}  // namespace

// ---------------------------------------------------------------- wizard

TFormParametresROZa3::TFormParametresROZa3(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FormParametresROZa3"));
  setWindowTitle(S("Configuration VarnokeCSv3"));
  // The three datasets are opened before any page is built: caseDB looks up their columns and
  // would hide each box of a dataset not yet open.
  ouvrir(ServiceCDS, QStringLiteral("select * from SERVICE order by id"));
  ouvrir(ParamAppliCDS, QStringLiteral("select * from PARAM_APPLI"));
  ouvrir(ParamGenerauxCDS, QStringLiteral("select * from PARAMETRES_GENERAUX"));
  auto* v = new QVBoxLayout(this);
  Pages = new QStackedWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  v->addWidget(Pages, 1);

  // 1. The services.
  auto* p1 = new QWidget;
  auto* l1 = new QVBoxLayout(p1);
  l1->addWidget(titre(p1, S("Services")));
  l1->addWidget(new QLabel(S("Sélectionnez seulement les services que vous utilisez"), p1));
  GrilleServices = new TZyldbGrid(p1);
  GrilleServices->setObjectName(QStringLiteral("GrilleServices"));
  GrilleServices->SetDataSet(&ServiceCDS);
  GrilleServices->SetColonnes({{QStringLiteral("DESIGNATION"), S("Service"), 260, true},
                               {QStringLiteral("ACTIF"), S("Actif"), 60, false, TZyldbGrid::CouleurCaseACocher}});
  l1->addWidget(GrilleServices, 1);
  Pages->addWidget(p1);

  // 2. The functions managed.
  auto* p2 = new QWidget;
  auto* l2 = new QVBoxLayout(p2);
  l2->addWidget(titre(p2, S("Fonctions gérées")));
  l2->addWidget(new QLabel(S("Décochez les fonctions que vous n'utilisez pas"), p2));
  CheckBourses = caseDB(p2, l2, S("Gérer les bourses ?"), ParamAppliCDS, QStringLiteral("BOURSE_NOT_ACTIF"), true);
  CheckAides = caseDB(p2, l2, S("Gérer les aides ?"), ParamAppliCDS, QStringLiteral("AIDES_NOT_ACTIF"), true);
  CheckSuspensions =
      caseDB(p2, l2, S("Gérer les suspensions ?"), ParamAppliCDS, QStringLiteral("SUSPENSION_NOT_ACTIF"), true);
  l2->addStretch(1);
  Pages->addWidget(p2);
  // An empty column means the function is managed (the program reads it as
  // 0): the box shows it ticked, and "    Valider" stores that 0.
  if (!ParamAppliCDS.IsEmpty())
    for (TZylDBCheckBox* c : {CheckBourses, CheckAides, CheckSuspensions}) {
      // The field is looked up again by the box's own column name; no field, as for a column the
      // table lacks, or a value already present leaves the box alone.
      Field* champ = ParamAppliCDS.FindField(c->DataField());
      if (!champ || !champ->IsNull()) continue;
      // Edit is called once at most, at the first empty column, and the row then stays in edit
      // mode until validation or cancelling. When no column is empty, opening the window does not
      // start an edit.
      if (!ParamAppliCDS.IsEditing()) ParamAppliCDS.Edit();
      champ->SetAsInteger(0);
    }

  // 3. Reports.
  auto* p3 = new QWidget;
  auto* l3 = new QVBoxLayout(p3);
  l3->addWidget(titre(p3, S("Etats")));
  CheckTempo = caseDB(p3, l3, S("Ne pas afficher les divisions TEMPO dans les états"), ParamAppliCDS,
                      QStringLiteral("ETAT_NO_DISPLAY_TEMPO"), false);
  l3->addStretch(1);
  Pages->addWidget(p3);

  // 4. Restrictions, shown only.
  auto* p4 = new QWidget;
  auto* l4 = new QVBoxLayout(p4);
  l4->addWidget(titre(p4, S("Restrictions")));
  auto* note = new QLabel(
      S("Ces propriétés ne peuvent pas être modifiées. Elles sont affichées à titre d'information"), p4);
  note->setWordWrap(true);
  l4->addWidget(note);
  Restrictions = {
      caseDB(p4, l4, S("Interdire la modification des mouvements et des passages après la clôture"), ParamAppliCDS,
             QStringLiteral("NOEDIT_FINANCES_AFTERCLOTURE"), false),
      caseDB(p4, l4, S("Numéro FQE par année"), ParamGenerauxCDS, QStringLiteral("NUM_FQE_USE_AN"), false),
      caseDB(p4, l4, S("Validation des FQE (Les mouvements des FQE validées sont non modifiables)"), ParamAppliCDS,
             QStringLiteral("FQE_VALIDER"), false),
      caseDB(p4, l4, S("Validation des ordres de recettes tickets"), ParamGenerauxCDS, QStringLiteral("ORT_VALIDER"),
             false)};
  // These boxes are bound to their columns exactly like the editable ones, so disabling them is
  // what keeps the page for display only.
  for (TZylDBCheckBox* c : Restrictions) c->setEnabled(false);
  l4->addStretch(1);
  Pages->addWidget(p4);

  // 5. Validation.
  auto* p5 = new QWidget;
  auto* l5 = new QVBoxLayout(p5);
  l5->addWidget(titre(p5, S("Valider les modifications")));
  Valider = NamedPushButton(p5, "Valider", S("    Valider"));
  Annuler = NamedPushButton(p5, "Annuler", S("     Annuler"));
  for (QPushButton* b : {Valider, Annuler}) b->setMinimumWidth(140);
  l5->addLayout(LigneBoutons({Valider, Annuler}, {}));
  l5->addStretch(1);
  Pages->addWidget(p5);

  // The two navigation buttons belong to the window and not to a page, so the same pair serves all
  // five pages. The call to majNavigation() below gives them their state for the first page.
  Precedent = NamedPushButton(this, "Precedent", S("<< Précedent"));
  Suivant = NamedPushButton(this, "Suivant", S("Suivant >>"));
  v->addLayout(LigneBoutons({}, {Precedent, Suivant}));
  resize(620, 420);
  majNavigation();
  connect(Suivant, &QPushButton::clicked, this, GuardedClick([this] { SuivantClick(); }));
  connect(Precedent, &QPushButton::clicked, this, GuardedClick([this] { PrecedentClick(); }));
  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, GuardedClick([this] { AnnulerClick(); }));
  // The installation's configuration: the parameters' right (function 4).
  Valider->setEnabled(FonctionAccordee(FonctionParametres));
}

TFormParametresROZa3::~TFormParametresROZa3() = default;

void TFormParametresROZa3::FormCreate() {
  TFormModale::FormCreate();
  // Without a skin engine, the look PARAM_APPLI.ROZA3 chooses, for this
  // window only; an unreadable file leaves Qt's look.
  if (SkinEngine() && SkinEngine()->IsLoaded()) return;
  const Field* roza3 = ParamAppliCDS.FindField(QStringLiteral("ROZA3"));
  // The tests run from left to right: the field must exist and a row be present before the value
  // is read. Only a value of 1 chooses the v3 file; an absent column, an empty table, a NULL or
  // another number gives v2.
  const bool v3 = roza3 && !ParamAppliCDS.IsEmpty() && !roza3->IsNull() && roza3->AsInteger() == 1;
  // This engine is separate from the shared one returned by SkinEngine() and is applied to this
  // window alone, so the rest of the application keeps its look.
  skin_ = new TSkinEngine(this);
  const QString fichier = QDir(QCoreApplication::applicationDirPath())
                              .filePath(v3 ? QStringLiteral("VarnokeCSv3.skn") : QStringLiteral("VarnokeCSv2.skn"));
  if (skin_->LoadSkinFile(fichier)) skin_->ApplyElement(this, QStringLiteral("FormEnfant"));
}

// Must follow each change of page. With five pages, index 0 hides Precedent, index 4 hides
// Suivant, and the pages between show both.
void TFormParametresROZa3::majNavigation() {
  const int i = Pages->currentIndex();
  Suivant->setVisible(i < Pages->count() - 1);
  Precedent->setVisible(i > 0);
}

void TFormParametresROZa3::SuivantClick() {
  // The bound is tested here too, although the button is hidden on the last page, because the
  // method is public and can be called without a click.
  if (Pages->currentIndex() < Pages->count() - 1) Pages->setCurrentIndex(Pages->currentIndex() + 1);
  majNavigation();
}

void TFormParametresROZa3::PrecedentClick() {
  if (Pages->currentIndex() > 0) Pages->setCurrentIndex(Pages->currentIndex() - 1);
  majNavigation();
}

void TFormParametresROZa3::ValiderClick() {
  // The right is demanded again because this method can be called directly, whatever the state of
  // the button. It stands before the try, so a refusal raised as an exception leaves this method
  // with nothing applied and the window not closed by it.
  ExigerDroitFonction(FonctionParametres);
  try {
    // The loop stops at the first dataset that AppliquerEditeur refuses or that throws. If
    // PARAM_APPLI fails, for example, SERVICE has already been through it and PARAMETRES_GENERAUX
    // is not attempted.
    for (TZylClientDataSet* ds : {&ServiceCDS, &ParamAppliCDS, &ParamGenerauxCDS})
      if (!AppliquerEditeur(*ds)) break;
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
  done(ModalResult::mrOk);
}

void TFormParametresROZa3::AnnulerClick() {
  for (TZylClientDataSet* ds : {&ServiceCDS, &ParamAppliCDS, &ParamGenerauxCDS}) {
    // Two levels are undone. Cancel drops the row still being edited, including the zeros the
    // constructor put in empty columns; CancelUpdates then drops the changes already posted in the
    // dataset but not applied.
    if (ds->IsEditing()) ds->Cancel();
    ds->CancelUpdates();
  }
  done(ModalResult::mrCancel);
}

// ---------------------------------------------------------------- further options

TFormOptionsComplementaires::TFormOptionsComplementaires(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FormOptionsComplementaires"));
  setWindowTitle(S("Options complémentaires"));
  auto* v = new QVBoxLayout(this);
  // One line for each option. The column name serves three times: in the box's object name, as the
  // key in Cases, and as the key of the hashes exchanged with TDataModModule, so it must match the
  // table's column exactly.
  struct Option {
    const char* groupe;
    const char* texte;
    const char* colonne;
    bool cachee;
  };
  const Option options[] = {
      {"Aspects financiers", "Remboursement : Ajouter le champ \"Motif\"", "REMBOURSEMENTMOTIF", false},
      {"Etats", "Ajouter la date en bas de chaque page", "ETATAJOUTERDATE", false},
      {"Etats", "Droits constatés : sous totaux par régime", "ETATRECONSTATETOTAUXREGIME", true},
      {"Etats", "Soldes de la restauration ticket pour une date donnée", "ETATSOLDETICKETDATE", false},
      {"Bourses", "Rappel des bourses ", "BOURSESRAPPELAUTOT1", false},
      {"Bourses", "Prime internat : nombre de jours modifiable", "PRIMEINTERNATRECONSTATATION", false},
      {"Bourses", "Permettre la déduction totale des bourses", "DEDUCTIONTOTALEBOURSE", true},
      {"Affichage", "Régime et division affichés à côté du nom", "REGIMEDIVISIONSURBANDEAU", false},
      {"Affichage", "Afficher les régimes reconstatés des trimestres précédents", "REGIMESRECONSTATEAFFICHER", false},
      {"Affichage", "Afficher les informations complémentaires dans l'historique des mouvements",
       "HISTOMOUVEMENTINFOCOMP", false},
      {"Affichage", "Afficher la division de l'année précédente", "DIVISIONANNEEPRECEDENTE", false}};
  QGroupBox* groupe = nullptr;
  QVBoxLayout* lg = nullptr;
  for (const Option& o : options) {
    // A new group box starts whenever the title differs from the previous line's, so options of
    // one group must stay next to each other in the table. The three "Etats" lines share a box;
    // one moved to the end would open a second "Etats" box.
    if (!groupe || groupe->title() != S(o.groupe)) {
      groupe = new QGroupBox(S(o.groupe), this);
      lg = new QVBoxLayout(groupe);
      v->addWidget(groupe);
    }
    auto* c = new QCheckBox(S(o.texte), groupe);
    c->setObjectName(QStringLiteral("Check_") + QString::fromLatin1(o.colonne));
    // A hidden option still has its box: Afficher loads its stored value and Options() returns it,
    // so saving keeps it instead of resetting it to false.
    c->setVisible(!o.cachee);
    lg->addWidget(c);
    Cases.insert(QString::fromLatin1(o.colonne), c);
  }
  auto* b = new QHBoxLayout;
  Aide = NamedPushButton(this, "Aide", QStringLiteral("?"));
  Aide->setFixedWidth(36);
  Valider = NamedPushButton(this, "Valider", S("Valider"));
  Annuler = NamedPushButton(this, "Annuler", S("Annuler"));
  b->addWidget(Aide);
  b->addStretch(1);
  b->addWidget(Valider);
  b->addWidget(Annuler);
  v->addLayout(b);
  // The buttons only close the window with a result; the caller does the saving once exec() has
  // returned.
  connect(Valider, &QPushButton::clicked, this, [this] { done(ModalResult::mrOk); });
  connect(Annuler, &QPushButton::clicked, this, [this] { done(ModalResult::mrCancel); });
  connect(Aide, &QPushButton::clicked, this, [this] { THelp::AfficherAideNom(objectName(), false); });
}

TFormOptionsComplementaires::~TFormOptionsComplementaires() = default;

void TFormOptionsComplementaires::Afficher(const QHash<QString, bool>& options) {
  for (auto it = Cases.begin(); it != Cases.end(); ++it) {
    // A key missing from the hash gives false, so the box is also unticked before being hidden
    // below.
    it.value()->setChecked(options.value(it.key()));
    // A column the table lacks is neither shown nor written.
    if (!options.contains(it.key())) it.value()->hide();
  }
}

// Returns each box, including those hidden because the table lacks their column; the caller has to
// remove these before saving.
QHash<QString, bool> TFormOptionsComplementaires::Options() const {
  QHash<QString, bool> o;
  for (auto it = Cases.begin(); it != Cases.end(); ++it) o.insert(it.key(), it.value()->isChecked());
  return o;
}

void EditerOptionsComplementaires() {
  // The options of every workstation: the general parameters'.
  ExigerDroitFonction(FonctionParametres);
  TDataModModule* module = DataModModule();
  // Without the module there is nothing to read from or write to, so this stops before the window
  // is shown.
  if (!module) throw std::runtime_error("Module des options absent");
  // Kept until the end: it fills the window, then tells which columns the table really has.
  const QHash<QString, bool> lues = module->LireOptions();
  TFormOptionsComplementaires f;
  f.Afficher(lues);
  if (f.exec() != ModalResult::mrOk) {
    module->LireOptions();
    return;
  }
  QHash<QString, bool> options = f.Options();
  // Keeps only the columns that were read. If DIVISIONANNEEPRECEDENTE is absent from lues, its box
  // still gave a false, and that entry is erased here so that no unknown column is written.
  // erase() returns the next position, hence the loop has no increment of its own.
  for (auto it = options.begin(); it != options.end();)
    it = lues.contains(it.key()) ? std::next(it) : options.erase(it);
  module->EnregistrerOptions(options);
}

// Registers the wizard under its class name and the parameter editors with it, so one call at
// start-up covers both.
void EnregistrerConfigurationAppli() {
  EnregistrerDialogue<TFormParametresROZa3>("TFormParametresROZa3");
  EnregistrerEditeursParametres();
}
