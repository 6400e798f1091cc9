/*
 * Runs the tabbed window in which the application's general settings are read and changed. The
 * constructor builds the pages and records, for most bound controls, the dataset and column in
 * liaisons_; FormCreate then opens the stores, and lier() attaches the recorded controls or hides
 * those whose column is absent. Settings without a bound control travel in a TSaisieParamGeneraux,
 * shown by afficherSaisie() and collected by saisie(). The window is in view (Mode 0) or in edit
 * (Mode 2): ModifierClick enters edit, while ValiderClick, unless the input is rejected, and
 * AnnulerClick lead back through modeVue(). Code that changes tab by itself sets guard_ so that
 * ParamGenTPCChange doesn't ask for a password.
 */
#include "admin/param_generaux_form.h"
#include "admin/frame_echelons.h"
#include "admin/frame_lecteur_defaut.h"
#include "admin/param_dialogues.h"
#include "admin/param_generaux_regles.h"
#include "admin/resa_jours_form.h"
#include "app/data/cdm.h"
#include "app/session/droits_actions.h"
#include "app/session/form_pass.h"
#include "app/session/mot_passe_memoire.h"
#include "app/window_classes.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/help.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/skin_unit.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/push_button.h"
#include "terminals/badges/param_badges_forms.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// The view colour of the status panel (15788262 as the palette writes it).
const QColor CouleurVue(0xE6, 0xE8, 0xF0);

// A typed point or comma in an amount becomes the locale's separator.
class SeparateurDecimal : public QObject {
public:
  using QObject::QObject;
  // Works by swallowing the typed key and sending the edit a second key event that carries the
  // separator. That second event passes through this same filter, so the test against the
  // separator is what stops the recursion. With a French locale a typed "." is replaced by ","; on
  // the second pass "," equals the separator and goes through to the edit.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->text() != QLatin1String(".") && k->text() != QLatin1String(",")) return false;
    const QString separateur = QLocale().decimalPoint();
    if (k->text() == separateur) return false;
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
      // The key code is 0 because a line edit inserts the event's text, not its code. The
      // modifiers are carried over unchanged.
      QKeyEvent remplace(QEvent::KeyPress, 0, k->modifiers(), separateur);
      QCoreApplication::sendEvent(edit, &remplace);
      // Returning true drops the original key; otherwise the edit would receive both the typed
      // character and its replacement.
      return true;
    }
    return false;
  }
};

// The object name matters as much as the title: AppliquerSkin() finds "RadioPassageBadge" by name,
// so renaming a group can quietly lose its skin. The parent owns the box.
QGroupBox* groupe(QWidget* parent, const char* nom, const QString& titre) {
  auto* g = new QGroupBox(titre, parent);
  g->setObjectName(QString::fromLatin1(nom));
  return g;
}

// Wrapping is on by default so that long captions don't widen their page. construireEtats() turns
// it off again for two short captions.
QLabel* label(QWidget* parent, const QString& texte) {
  auto* l = new QLabel(texte, parent);
  l->setWordWrap(true);
  return l;
}

// The colour goes into the sheet as "#rrggbb": CouleurVue becomes "#e6e8f0". Each call replaces
// the panel's whole style sheet, so any other rule for the panel has to be added to this string.
void couleur(QLabel* panneau, const QColor& c) {
  // A style sheet: the skin would paint over a palette.
  panneau->setStyleSheet(QStringLiteral("QLabel { background-color: %1; padding: 4px; }").arg(c.name()));
}
}  // namespace

TFParamGeneraux::TFParamGeneraux(const Creation& creation) : TFrmModele(creation) {
  setObjectName(QStringLiteral("FParamGeneraux"));
  setWindowTitle(S("Paramètres généraux"));
  // The creation mode carries the page to open, as a rank among the visible tabs, and FormShow()
  // uses it. It has to be saved before the next line, since from then on Mode holds the edit
  // state: 0 in view, 2 in edit.
  pageDepart_ = creation.Mode;
  Mode = 0;
  // The click handlers and the tab check call through these members, so whatever is assigned here
  // is what runs. DemanderMotPasseAdmin may be empty, and ParamGenTPCChange() then treats the
  // password as refused. The two others are called without a test and must stay callable.
  DemanderMotPasseAdmin = [] { return DemanderMotPasseMemorise(QString()); };
  DemanderNouveauPasse = [](QString& motPasse) { return DemanderNouveauMotPasse(motPasse, true); };
  OuvrirPlanning = [this] {
    TResaJoursForm planning(this);
    planning.exec();
  };

  ParamGenTPC = new QTabWidget(this);
  ParamGenTPC->setObjectName(QStringLiteral("ParamGenTPC"));
  Modifier = NamedPushButton(this, "Modifier", S("     Modifier"));
  Valider = NamedPushButton(this, "Valider", S("     Valider"));
  Annuler = NamedPushButton(this, "Annuler", S("     Annuler"));
  for (QPushButton* b : {Modifier, Valider, Annuler}) {
    SetTag(b, -2);  // their state is the cycle's
    b->setMinimumWidth(130);
  }
  PanelEtat = new QLabel(this);
  PanelEtat->setObjectName(QStringLiteral("PanelEtat"));
  PanelEtat->setAutoFillBackground(true);
  PanelEtat->setMinimumWidth(160);
  PanelEtat->setAlignment(Qt::AlignCenter);
  auto* bas = new QHBoxLayout;
  bas->addWidget(Modifier);
  bas->addWidget(Valider);
  bas->addWidget(Annuler);
  bas->addStretch(1);
  bas->addWidget(PanelEtat);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ParamGenTPC, 1);
  layout->addLayout(bas);

  // Each of these calls appends its page, so their order is the order of the tabs: General is at
  // index 0, which the fallbacks to setCurrentIndex(0) rely on. brancherActions() comes after
  // them, once the pages' controls exist.
  construireGeneral();
  construireRestauration();
  construireBourses();
  construireEtats();
  construireCafeteria();
  construireVieScolaire();
  construireFinances();
  construireApplication();
  construireControleAcces();
  construireBadges();
  construireAffichage();
  construireLecteurs();
  brancherActions();
  resize(940, 680);

  connect(Modifier, &QPushButton::clicked, this, GuardedClick([this] { ModifierClick(); }));
  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, GuardedClick([this] { AnnulerClick(); }));
  // Connected after the pages are built, because a tab widget emits currentChanged when its first
  // tab is added and the handler is meant for moves made once the window is complete.
  connect(ParamGenTPC, &QTabWidget::currentChanged, this, GuardedSlot([this] { ParamGenTPCChange(); }));
}

TFParamGeneraux::~TFParamGeneraux() {
  // Cleared before anything else so that a scroll of the families list during the teardown can't
  // call back into a window that is being destroyed.
  dm_.FamilleArticleCDS.AfterScroll = nullptr;
  // The bound boxes show their field one last time when they let go of it:
  // they do so here, while the controls their signals reach still live.
  for (TZylDBCheckBox* c : findChildren<TZylDBCheckBox*>()) {
    // The order counts: signals are blocked before the dataset is released. Otherwise a last
    // change of CheckUseResaJours, for instance, would emit toggled and run the lambda that shows
    // or hides ButtonPlanning.
    c->blockSignals(true);
    c->SetDataSet(nullptr);
  }
}

// The page travels as the creation mode, in 8 bits. A value such as -1 becomes 255, which matches
// no visible tab, and FormShow() then falls back to the first one.
TFParamGeneraux* TFParamGeneraux::CreateAvecPage(int page) {
  return TFrmModele::CreateAvecId<TFParamGeneraux>(quint8(page), -1);
}

// ---------------------------------------------------------------- page mechanism

QWidget* TFParamGeneraux::ajouterPage(const char* nom, const QString& titre) {
  // Returns the inner page, not the tab: what the tab widget holds is the scroll area around it.
  // IndexVisible(), appliquerPages() and ParamGenTPCChange() therefore compare pages through
  // QScrollArea::widget(), and the first two cast without a check, so every tab must be added
  // through this method. Ownership passes to the scroll area, then to the tab widget.
  auto* defilement = new QScrollArea;
  defilement->setWidgetResizable(true);
  defilement->setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(nom));
  defilement->setWidget(page);
  ParamGenTPC->addTab(defilement, titre);
  return page;
}

// Creates the box and only notes its field: the datasets aren't open while the pages are built, so
// lier() does the binding later. With a null layout the caller has to place the box itself. The
// object name is derived from the column, "Check_" plus its upper-case name, and other methods
// search for it.
TZylDBCheckBox* TFParamGeneraux::caseDB(QWidget* parent, QLayout* layout, const QString& titre, DataSet& ds,
                                        const QString& colonne, int options) {
  auto* c = new TZylDBCheckBox(parent);
  c->setObjectName(QStringLiteral("Check_") + colonne.toUpper());
  c->setText(titre);
  // "Déductible" boxes store the inverse in their PAYE column.
  c->SetValueChecked((options & Inverse) ? QStringLiteral("0") : QStringLiteral("1"));
  // With Inverse, a PART1PAYE of 0 shows "Déductible" ticked, and unticking it stores 1. Both
  // values have to be swapped together; if only one were, the two states of the box would store
  // the same value.
  c->SetValueUnchecked((options & Inverse) ? QStringLiteral("1") : QStringLiteral("0"));
  if (layout) layout->addWidget(c);
  // The link keeps a pointer to the dataset, which must therefore live as long as the window's
  // bindings. It is appended last in the list, and construireBourses() counts on that when it
  // takes liaisons_.last() right after a call.
  liaisons_ << Liaison{c, &ds, colonne, (options & Optionnel) != 0};
  return c;
}

// How the title is used depends on the layout: a form layout gets a label tied to the edit, any
// other layout gets the edit alone, and with none the caller places it. As in caseDB(), the field
// is only recorded here and bound by lier(), or by FormCreate() for PARAM_RESA.
TDBEdit* TFParamGeneraux::editDB(QWidget* parent, QLayout* layout, const QString& titre, DataSet& ds,
                                 const QString& colonne, int options, bool montant) {
  auto* e = new TDBEdit(parent);
  e->setObjectName(QStringLiteral("Edit_") + colonne.toUpper());
  e->setMaximumWidth(110);
  // The filter is a child of the edit it watches, so both are destroyed together.
  if (montant) e->installEventFilter(new SeparateurDecimal(e));
  if (auto* form = qobject_cast<QFormLayout*>(layout)) {
    auto* l = label(parent, titre);
    l->setBuddy(e);
    form->addRow(l, e);
  } else if (layout) {
    layout->addWidget(e);
  }
  liaisons_ << Liaison{e, &ds, colonne, (options & Optionnel) != 0};
  return e;
}

QPushButton* TFParamGeneraux::boutonAction(QWidget* parent, const char* nom, const QString& titre, bool actif) {
  QPushButton* b = NamedPushButton(parent, nom, titre);
  // -9: usable in both modes; -8: the button's work is not here yet.
  SetTag(b, actif ? -9 : -8);
  // This is just the starting state. modeVue() later enables several of the buttons created
  // inactive, by name and according to the user's rights, for example "ButtonTerminalCB" and
  // "ButtonPurgeEtats".
  b->setEnabled(actif);
  // Buttons with a symbol for a title get a fixed narrow width so that they line up in their
  // column; worded ones such as "Activer" keep their natural width.
  if (titre == QLatin1String("...") || titre == QLatin1String("?") || titre == QLatin1String(">")) b->setFixedWidth(44);
  return b;
}

// Counts just the tabs that are shown, the same numbering FormShow() applies to the start page.
// With the Restauration and Bourses tabs hidden, Etats is at tab index 3 but has visible index 1.
// A hidden or unknown page gives -1.
int TFParamGeneraux::IndexVisible(QWidget* page) const {
  int visible = 0;
  for (int i = 0; i < ParamGenTPC->count(); ++i) {
    if (!ParamGenTPC->isTabVisible(i)) continue;
    if (static_cast<QScrollArea*>(ParamGenTPC->widget(i))->widget() == page) return visible;
    ++visible;
  }
  return -1;
}

// ---------------------------------------------------------------- pages

void TFParamGeneraux::construireGeneral() {
  general = ajouterPage("general", S("Général"));
  DataSet& pg = dm_.ParamGeneraux();
  auto* v = new QVBoxLayout(general);
  auto* annee = new QFormLayout;
  EditAnnee = editDB(general, annee, S("Année scolaire en cours"), pg, QStringLiteral("ANNEECOURANTE"));
  // The derived name "Edit_ANNEECOURANTE" is replaced because the save reports a missing or
  // out-of-range year under the name "EditAnnee", and a quarter under "EditTrimestre".
  EditAnnee->setObjectName(QStringLiteral("EditAnnee"));
  EditTrimestre = editDB(general, annee, S("Trimestre en cours"), pg, QStringLiteral("TRIMESTRECOURANT"));
  EditTrimestre->setObjectName(QStringLiteral("EditTrimestre"));
  EditAnneeScolaire = new QLabel(general);
  EditAnneeScolaire->setObjectName(QStringLiteral("EditAnneeScolaire"));
  annee->addRow(label(general, S("Année scolaire")), EditAnneeScolaire);
  v->addLayout(annee);
  // textEdited fires for the user's typing and not when the dataset fills the edit, so loading a
  // stored year doesn't overwrite the stored quarter dates.
  connect(EditAnnee, &QLineEdit::textEdited, this, [this](const QString& t) { anneeTapee(t); });

  QGroupBox* periodes = groupe(general, "GroupPeriodes", S("Périodes des trimestres"));
  auto* grille = new QGridLayout(periodes);
  grille->addWidget(label(periodes, S("Début")), 0, 1);
  grille->addWidget(label(periodes, S("Fin")), 0, 2);
  grille->addWidget(label(periodes, S("Jours")), 0, 3);
  const QString noms[] = {S("Premier trimestre"), S("Deuxième trimestre"), S("Troisième trimestre")};
  for (int t = 0; t < 3; ++t) {
    grille->addWidget(label(periodes, noms[t]), t + 1, 0);
    // Fills both date arrays through pointers, one pair per quarter: for t = 0 it creates
    // DateDebutT1 and DateFinT1. The pickers aren't bound to a field; their dates pass through
    // afficherSaisie() and saisie().
    for (auto [tableau, prefixe, colonne] : {std::tuple{&DateDebut, "DateDebutT", 1}, std::tuple{&DateFin, "DateFinT", 2}}) {
      auto* d = new QDateEdit(periodes);
      d->setObjectName(QString::fromLatin1(prefixe) + QString::number(t + 1));
      d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
      d->setCalendarPopup(true);
      (*tableau)[size_t(t)] = d;
      grille->addWidget(d, t + 1, colonne);
    }
    // The number of days, unlike the dates beside it, is a bound field: NJOURST1 to NJOURST3. It
    // is created without a layout because the grid places it in column 3.
    TDBEdit* jours = editDB(periodes, nullptr, QString(), pg, QStringLiteral("NJOURST") + QString::number(t + 1));
    grille->addWidget(jours, t + 1, 3);
  }
  v->addWidget(periodes);

  auto* etab = new QFormLayout;
  // Left out of liaisons_: its choices come from the establishments dataset rather than one of the
  // payment-mode lists, so lier() binds it by hand to MAIN_ETABLISSEMENT.
  ComboEtabPrincipal = new TDBLookupCombo(general);
  ComboEtabPrincipal->setObjectName(QStringLiteral("ComboEtabPrincipal"));
  etab->addRow(label(general, S("Etablissement principal")), ComboEtabPrincipal);
  v->addLayout(etab);

  QGroupBox* passes = groupe(general, "GroupMotsPasse", S("Mots de passe"));
  auto* p = new QGridLayout(passes);
  ButtonPassTous = boutonAction(passes, "ButtonPassTous", QStringLiteral("..."), true);
  ButtonPassPoste = boutonAction(passes, "ButtonPassPoste", QStringLiteral("..."), true);
  p->addWidget(label(passes, S("Mot de passe d'accès au programme pour tous les postes")), 0, 0);
  p->addWidget(ButtonPassTous, 0, 1);
  p->addWidget(label(passes, S("Mot de passe d'accès au programme pour ce poste")), 1, 0);
  p->addWidget(ButtonPassPoste, 1, 1);
  v->addWidget(passes);
  v->addStretch(1);
  connect(ButtonPassTous, &QPushButton::clicked, this, GuardedClick([this] { passeDemarrage(true); }));
  connect(ButtonPassPoste, &QPushButton::clicked, this, GuardedClick([this] { passeDemarrage(false); }));
}

void TFParamGeneraux::construireRestauration() {
  Restauration = ajouterPage("Restauration", S("Restauration"));
  auto* v = new QVBoxLayout(Restauration);
  QGroupBox* repas = groupe(Restauration, "GroupRepas", S("Repas : Horaires et réservations"));
  auto* r = new QVBoxLayout(repas);
  // The grid stays empty until lier() gives it the meals dataset and its columns. activer() then
  // makes it read-only in view mode and editable in edit mode.
  GrilleRepas = new TZyldbGrid(repas);
  GrilleRepas->setObjectName(QStringLiteral("GrilleRepas"));
  GrilleRepas->setMinimumHeight(150);
  r->addWidget(GrilleRepas);
  auto* aides = new QHBoxLayout;
  aides->addWidget(label(repas, S("Réservation : heures de début et de fin de la prise de réservation du repas")), 1);
  for (const char* nom : {"ButtonAideRepas1", "ButtonAideRepas2"}) {
    QPushButton* b = boutonAction(repas, nom, QStringLiteral("?"), true);
    aides->addWidget(b);
    connect(b, &QPushButton::clicked, this,
            GuardedSlot([] { THelp::AfficherAideFichier(QStringLiteral("Reservation.htm"), false); }));
  }
  r->addLayout(aides);
  v->addWidget(repas);

  GroupReservation = groupe(Restauration, "GroupReservation", S("Réservation"));
  auto* g = new QGridLayout(GroupReservation);
  CheckUseResaJours = caseDB(GroupReservation, nullptr, S("Utiliser la correspondance des jours"),
                             dm_.ParamAppli(), QStringLiteral("USE_RESA_JOURS"), Optionnel);
  g->addWidget(CheckUseResaJours, 0, 0);
  ButtonPlanning = NamedPushButton(GroupReservation, "ButtonPlanning", S("Planning de réservation ->"));
  SetTag(ButtonPlanning, -20);  // always usable, beige
  g->addWidget(ButtonPlanning, 0, 1);
  ButtonFeries = boutonAction(GroupReservation, "ButtonFeries", QStringLiteral(">"), true);
  g->addWidget(label(GroupReservation, S("Jours fériés")), 1, 0, Qt::AlignRight);
  g->addWidget(ButtonFeries, 1, 1, Qt::AlignLeft);
  g->addWidget(label(GroupReservation, S("Seul le mode \"correspondance des jours\" fonctionne pour les réservations "
                                         "sur les bornes (TouchPanel).")),
               2, 0, 1, 2);
  v->addWidget(GroupReservation);
  // toggled rather than clicked, so the planning button also follows the box when the dataset
  // loads or cancels its value, not just when the user clicks it.
  connect(CheckUseResaJours, &QCheckBox::toggled, this, [this](bool on) { ButtonPlanning->setVisible(on); });
  connect(ButtonPlanning, &QPushButton::clicked, this, GuardedClick([this] { OuvrirPlanning(); }));
  connect(ButtonFeries, &QPushButton::clicked, this, GuardedClick([] {
            // The holidays window is looked up by class name among the registered windows. When it
            // isn't registered, or has no factory, a waiting window with the same name and title
            // opens in its place, so the button still answers.
            const FabriqueFenetre* f = TrouverClasseFenetre(QStringLiteral("THolidaysForm"));
            QWidget* w = f && f->Creer ? f->Creer(0, -1)
                                       : CreerFenetreAttente(QStringLiteral("THolidaysForm"), S("Jours fériés"),
                                                             GenreFenetre::Dialogue);
            MontrerModal(w);
            // The window was created without handing this form over as its parent, so it is
            // deleted here once the modal display has ended.
            delete w;
          }));

  GroupResaHebdo = groupe(Restauration, "GroupResaHebdo", S("Pour les réservations hebdomadaires"));
  auto* h = new QFormLayout(GroupResaHebdo);
  // These two edits belong to PARAM_RESA, which is opened after the other stores and only under
  // conditions. lier() skips them, and FormCreate() binds them if the dataset opened or hides the
  // whole group if it didn't.
  editDB(GroupResaHebdo, h,
         S("Nombre de jours MAXI entre le jour de réservation et le la date réservée (défaut = 21 j)"), dm_.ParamResa(),
         QStringLiteral("N_JOURS_APRES"));
  editDB(GroupResaHebdo, h, S("Nombre de jours MINI entre le jour de réservation et le la date réservée (défaut = 0 j)"),
         dm_.ParamResa(), QStringLiteral("N_JOURS_AVANT"));
  v->addWidget(GroupResaHebdo);
  v->addStretch(1);
}

void TFParamGeneraux::construireBourses() {
  Bourse = ajouterPage("Bourse", S("Bourses"));
  DataSet& pb = dm_.ParamBourses();
  auto* v = new QGridLayout(Bourse);

  QGroupBox* nationale = groupe(Bourse, "GroupBourseNationale", S("Bourse nationale"));
  auto* n = new QGridLayout(nationale);
  // Lays out one line: the amount in column 0 and, when a second column name is given, an inverted
  // "Déductible" box in column 1. The parent widget is taken from the grid, so the grid must
  // already be installed on its group box before the first call; a bare grid would give a null
  // parent.
  auto montant = [&](QGridLayout* g, int ligne, const QString& titre, const char* colonne, const char* paye) {
    auto* form = new QFormLayout;
    editDB(g->parentWidget(), form, titre, pb, QString::fromLatin1(colonne), Aucune, true);
    g->addLayout(form, ligne, 0);
    if (paye) g->addWidget(caseDB(g->parentWidget(), nullptr, S("Déductible"), pb, QString::fromLatin1(paye), Inverse), ligne, 1);
  };
  montant(n, 0, S("Part cycle 1"), "PARTCYCLE1", "PART1PAYE");
  montant(n, 1, S("Taux 1 cycle 1"), "TAUX1", nullptr);
  montant(n, 2, S("Taux 2 cycle 1"), "TAUX2", nullptr);
  montant(n, 3, S("Taux 3 cycle 1"), "TAUX3", nullptr);
  montant(n, 4, S("Part cycle 2"), "PARTCYCLE2", "PART2PAYE");
  // The scale's frame works on the data module directly rather than through liaisons_.
  // FormCreate() binds it when the scale is available and hides it otherwise, and ValiderClick()
  // saves it under the same condition.
  FrameEchelons = new TFrameEchelonsInternats(dm_, nationale);
  FrameEchelons->setMinimumHeight(120);
  n->addWidget(FrameEchelons, 5, 0, 1, 2);
  v->addWidget(nationale, 0, 0, 2, 1);

  QGroupBox* primes = groupe(Bourse, "GroupPrimesEntree", S("Primes d'entrée"));
  auto* p = new QGridLayout(primes);
  montant(p, 0, S("Seconde"), "PRIMEENTREE2", "PRIMEENTREE2PAYE");
  montant(p, 1, S("Première"), "PRIMEENTREE1", "PRIMEENTREE1PAYE");
  montant(p, 2, S("Terminale"), "PRIMEENTREET", "PRIMEENTREETERMPAYE");
  v->addWidget(primes, 0, 1);

  QGroupBox* autres = groupe(Bourse, "GroupAutresPrimes", S("Déductions et primes"));
  auto* a = new QGridLayout(autres);
  caseDB(autres, nullptr, S("Déduction remise de principe"), pb, QStringLiteral("REMISEPRINCIPEPAYE"), Inverse);
  // liaisons_.last() is the box the line above has just created. Nothing that records a link may
  // be inserted between the two lines, or another control would be placed here.
  a->addWidget(liaisons_.last().controle, 0, 0, 1, 2);
  caseDB(autres, nullptr, S("Déduction produits annexes"), pb, QStringLiteral("FRAISPAYE"), Inverse);
  a->addWidget(liaisons_.last().controle, 1, 0, 1, 2);
  montant(a, 2, S("Bourse au mérite"), "BOURSEMERITE", "BOURSEMERITEPAYE");
  montant(a, 3, S("Prime d'internat"), "PRIMEINTERNAT", "PRIMEINTERNATPAYE");
  montant(a, 4, S("Prime de qualification"), "PRIMEQUALIF", "PRIMEQUALIFPAYE");
  montant(a, 5, S("Prime d'équipement"), "PRIMEEQUIP", "PRIMEEQUIPPAYE");
  v->addWidget(autres, 1, 1);

  QGroupBox* quotient = groupe(Bourse, "GroupQuotient", S("Quotient de bourses et réductions"));
  auto* q = new QVBoxLayout(quotient);
  // These four boxes have no bound field because their columns may not exist; their values go
  // through afficherSaisie() and saisie(). The object name is set all the same so that they can be
  // found like the bound ones.
  auto unbound = [&](const char* nom, const QString& titre) {
    auto* c = new QCheckBox(titre, quotient);
    c->setObjectName(QString::fromLatin1(nom));
    q->addWidget(c);
    return c;
  };
  CheckUseQuotient = unbound("CheckUseQuotient", S("Gérer les quotients de bourses"));
  CheckQuotientBefore = unbound("CheckQuotientBefore", S("Calcul du quotient avant affectation des bourses"));
  CheckUseReduction = unbound("CheckUseReduction", S("Utiliser les réductions en %"));
  CheckForcerDeduction = unbound("CheckForcerDeduction", S("Forcer la déduction des quotients ou réductions"));
  v->addWidget(quotient, 2, 0);
  // The exclusions act on the release of the mouse, not on loading.
  connect(CheckUseReduction, &QCheckBox::clicked, this, [this](bool on) {
    if (!on) return;
    CheckUseQuotient->setChecked(false);
    CheckQuotientBefore->setChecked(true);
  });
  connect(CheckUseQuotient, &QCheckBox::clicked, this, [this](bool on) {
    if (on) CheckUseReduction->setChecked(false);
  });

  GroupAides = groupe(Bourse, "GroupAides", S("Aides"));
  auto* ga = new QVBoxLayout(GroupAides);
  caseDB(GroupAides, ga, S("Utiliser les aides en %"), pb, QStringLiteral("USE_AIDES_POURCENT"));
  caseDB(GroupAides, ga, S("Déduire les aides après les bourses"), pb, QStringLiteral("AIDES_DEDUIT_APRES_BOURSES"),
         Optionnel);
  caseDB(GroupAides, ga, S("Utiliser les aides ticket repas"), pb, QStringLiteral("USE_AIDE_TICKET_REPAS"), Optionnel);
  caseDB(GroupAides, ga, S("Utiliser les aides pour les badges jetables"), pb, QStringLiteral("AIDE_BADGE_JETABLE_ACTIF"),
         Optionnel);
  v->addWidget(GroupAides, 2, 1);

  auto* gestion = new QHBoxLayout;
  CheckBourseNotActif = caseDB(Bourse, gestion, S("Ne pas gérer les bourses ?"), dm_.ParamAppli(),
                               QStringLiteral("BOURSE_NOT_ACTIF"), Optionnel);
  CheckAidesNotActif = caseDB(Bourse, gestion, S("Ne pas gérer les aides ?"), dm_.ParamAppli(),
                              QStringLiteral("AIDES_NOT_ACTIF"), Optionnel);
  gestion->addStretch(1);
  v->addLayout(gestion, 3, 0, 1, 2);
  v->setRowStretch(4, 1);
  // The groups MajGroupesBourses() hides when scholarships aren't managed. GroupAides is kept out
  // because it depends on the other box, so a new scholarship group has to be added here to follow
  // the rule.
  GroupesBourses = {nationale, primes, autres, quotient};
  // clicked answers the user alone. When the boxes change because the data was loaded, saved or
  // cancelled, the groups have to be refreshed explicitly, as FormCreate(), ValiderClick() and
  // AnnulerClick() do.
  connect(CheckBourseNotActif, &QCheckBox::clicked, this, [this] { MajGroupesBourses(); });
  connect(CheckAidesNotActif, &QCheckBox::clicked, this, [this] { MajGroupesBourses(); });
}

void TFParamGeneraux::construireEtats() {
  TabSheetEtat = ajouterPage("TabSheetEtat", S("Etats"));
  DataSet& pg = dm_.ParamGeneraux();
  DataSet& pa = dm_.ParamAppli();
  auto* v = new QVBoxLayout(TabSheetEtat);
  QGroupBox* bordereau = groupe(TabSheetEtat, "GroupBordereau", S("Bordereau de remise de chèques"));
  auto* b = new QFormLayout(bordereau);
  TDBEdit* maxCheques =
      editDB(bordereau, b, S("Nombre maxi de chèques sur le bordereau"), pg, QStringLiteral("ETAT_MAXNBRENCAISS"));
  QLabel* modes = label(bordereau, S("Sélection des modes à afficher"));
  b->addRow(modes, boutonAction(bordereau, "ButtonModesBordereau", QStringLiteral("..."), false));
  // The form gives a label the height of its field, not that of lines it would wrap
  // into: these short ones keep one line and the label column their width.
  for (QWidget* l : {b->labelForField(maxCheques), static_cast<QWidget*>(modes)})
    if (auto* legende = qobject_cast<QLabel*>(l)) legende->setWordWrap(false);
  auto* numero = new QCheckBox(S("Activer le numéro  dans les bordereaux de remise de chèques"), bordereau);
  numero->setObjectName(QStringLiteral("CheckNumBordereau"));
  SetTag(numero, -8);
  b->addRow(numero);
  v->addWidget(bordereau);
  auto* etats = new QGridLayout;
  auto* saveEtats = new QCheckBox(S("Enregistrer les choix faits dans les états"), TabSheetEtat);
  saveEtats->setObjectName(QStringLiteral("CheckSaveEtatsValue"));
  SetTag(saveEtats, -8);
  etats->addWidget(saveEtats, 0, 0, 1, 3);
  etats->addWidget(label(TabSheetEtat, S("Purger la base des états édités avant le")), 1, 0);
  // Starts on today's date, which belongs to the purge alone: it is neither bound to a field nor
  // part of saisie().
  auto* purgeEtats = new QDateEdit(QDate::currentDate(), TabSheetEtat);
  purgeEtats->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  purgeEtats->setObjectName(QStringLiteral("DatePurgeEtats"));
  SetTag(purgeEtats, -8);
  etats->addWidget(purgeEtats, 1, 1);
  // Created disabled, then enabled by modeVue() through its object name. That search ignores a
  // name it doesn't find, so a renamed button would stay disabled without any error.
  etats->addWidget(boutonAction(TabSheetEtat, "ButtonPurgeEtats", QStringLiteral("..."), false), 1, 2);
  v->addLayout(etats);
  QGroupBox* courriers = groupe(TabSheetEtat, "GroupCourriers", S("Courriers"));
  auto* c = new QGridLayout(courriers);
  auto* saveCourrier = new QCheckBox(S("Sauver les courriers envoyés"), courriers);
  saveCourrier->setObjectName(QStringLiteral("CheckSaveCourrier"));
  SetTag(saveCourrier, -8);
  c->addWidget(saveCourrier, 0, 0, 1, 3);
  c->addWidget(label(courriers, S("Purger la base des courriers envoyés avant le :")), 1, 0);
  auto* purge = new QDateEdit(QDate::currentDate(), courriers);
  purge->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  purge->setObjectName(QStringLiteral("DatePurgeCourriers"));
  SetTag(purge, -8);
  c->addWidget(purge, 1, 1);
  c->addWidget(boutonAction(courriers, "ButtonPurgeCourriers", QStringLiteral("..."), false), 1, 2);
  v->addWidget(courriers);
  auto* entete = new QFormLayout;
  // Filled by lier(), each line carrying the establishment's id as its data. The choice applies to
  // this computer and is therefore read through saisie() instead of being bound to a shared row.
  ComboEtabEnTete = new QComboBox(TabSheetEtat);
  ComboEtabEnTete->setObjectName(QStringLiteral("ComboEtabEnTete"));
  entete->addRow(label(TabSheetEtat, S("Etablissement à afficher pour ce poste dans l'en tête des états")),
                 ComboEtabEnTete);
  entete->addRow(label(TabSheetEtat, S("Si non renseigné, c'est l'établissement principal")));
  v->addLayout(entete);
  CheckFqeValider = new QCheckBox(S("Validation des FQE"), TabSheetEtat);
  CheckFqeValider->setObjectName(QStringLiteral("CheckFqeValider"));
  v->addWidget(CheckFqeValider);
  caseDB(TabSheetEtat, v, S("Numéro FQE par année"), pg, QStringLiteral("NUM_FQE_USE_AN"), Optionnel);
  caseDB(TabSheetEtat, v, S("Validation des ordres de recettes tickets"), pg, QStringLiteral("ORT_VALIDER"), Optionnel);
  caseDB(TabSheetEtat, v, S("Numéro FQE par établissement"), pg, QStringLiteral("NUM_FQE_ETAB"), Optionnel);
  caseDB(TabSheetEtat, v, S("Ordres de recettes tickets validés : détails des aides et des consommés"), pa,
         QStringLiteral("ORT_DETAILAIDESCONSO"), Optionnel);
  v->addStretch(1);
}

void TFParamGeneraux::construireCafeteria() {
  Cafeteria = ajouterPage("Cafeteria", S("Cafétéria"));
  DataSet& pg = dm_.ParamGeneraux();
  auto* v = new QVBoxLayout(Cafeteria);
  auto* f = new QFormLayout;
  ComboCafetLiee = new QComboBox(Cafeteria);
  ComboCafetLiee->setObjectName(QStringLiteral("ComboCafetLiee"));
  // The order is part of the stored meaning: afficherSaisie() selects index 1 for a linked wallet
  // and saisie() tests for index 1. Inserting or swapping an entry would change what gets saved.
  ComboCafetLiee->addItems({S("Compte cafétéria indépendant"), S("Compte restauration ticket")});
  f->addRow(label(Cafeteria, S("Porte-monnaie des prestations \"cafétéria\":")), ComboCafetLiee);
  for (auto [colonne, titre, liste] :
       {std::tuple{"CAFET_MODE_CHEQUE", S("Mode de règlement par chèque :"), &dm_.ModesChequeCDS},
        std::tuple{"CAFET_MODE_ESPECES", S("Mode de règlement en espèces :"), &dm_.ModesEspecesCDS}}) {
    auto* combo = new TDBLookupCombo(Cafeteria);
    combo->setObjectName(QStringLiteral("Combo_") + QString::fromLatin1(colonne));
    combo->setProperty("liste", QVariant::fromValue(static_cast<void*>(liste)));
    f->addRow(label(Cafeteria, titre), combo);
    liaisons_ << Liaison{combo, &pg, QString::fromLatin1(colonne), false};
  }
  v->addLayout(f);
  CheckCafetForfaitMidi = new QCheckBox(S("Cafétéria forfait et restauration forfait liés le midi"), Cafeteria);
  CheckCafetForfaitMidi->setObjectName(QStringLiteral("CheckCafetForfaitMidi"));
  v->addWidget(CheckCafetForfaitMidi);
  auto* d = new QFormLayout;
  editDB(Cafeteria, d, S("Découvert autorisé (exemple : 8,50  si découvert de 8,50 euros autorisé)"), pg,
         QStringLiteral("DECOUVERT_CAFETERIA"), Aucune, true);
  v->addLayout(d);
  caseDB(Cafeteria, v, S("Compter un seul forfait d'admission par repas et par badge"), pg,
         QStringLiteral("CAFET_UNEADMISSIONPARREPAS"));
  v->addWidget(label(Cafeteria, S("Couleur et désignation des familles d'articles :")));
  // There is no member for this grid: lier() finds it by its object name to give it the article
  // families and their two columns, and activer() reaches it as one of the window's grids.
  auto* familles = new TZyldbGrid(Cafeteria);
  familles->setObjectName(QStringLiteral("GrilleFamilles"));
  familles->setMinimumHeight(140);
  v->addWidget(familles);
  auto* mode = new QCheckBox(
      S("Activer le mode cafétéria (seuls les menus qui concernent la cafétéria sont affichés)"), Cafeteria);
  mode->setObjectName(QStringLiteral("CheckCafeteriaMode"));
  SetTag(mode, -8);
  v->addWidget(mode);
  v->addStretch(1);
}

void TFParamGeneraux::construireVieScolaire() {
  PageVieScolaire = ajouterPage("PageVieScolaire", S("Vie scolaire"));
  DataSet& vs = dm_.VieScolaire();
  auto* v = new QVBoxLayout(PageVieScolaire);
  QGroupBox* g = groupe(PageVieScolaire, "GroupVieScolaire", S("Autorisations ou restrictions pour la version Vie scolaire"));
  auto* l = new QVBoxLayout(g);
  const std::tuple<const char*, const char*, int> cases[] = {
      {"Interdire la modification des accés", "NOT_ACCES", Aucune},
      {"Interdire la régularisation des passages", "NOT_PASSAGE_REGUL", Aucune},
      {"Interdire la modification du type de paiement", "NOT_TYPE_PAIEMENT", Aucune},
      {"Interdire la modification des coordonnées civiles du responsable", "NOT_RESPONSABLE_COORD", Aucune},
      {"Interdire la modification des coordonnées financières du responsable", "NOT_RESPONSABLE_FINANCE", Aucune},
      {"Interdire la modification des courriers", "NOT_COURRIER", Aucune},
      {"Interdire les sauvegardes", "NOT_SAVE", Aucune},
      {"Interdire la modification des suspensions", "NOT_SUSPENSION", Aucune},
      {"Interdire la modification des divisions", "NOT_MODIF_DIVISION", Aucune},
      {"Autoriser la modification du numéro de badge d'un individu", "RENUMBADGE", Aucune},
      {"Interdire la modification de la division de l'individu", "NOT_INFOS_INDIV", Aucune},
      {"Autoriser la modification des informations de l'individu", "MODIF_INFO_INDIV", Optionnel},
      {"Ne pas afficher les informations financières", "NO_FINANCES", Optionnel}};
  // A tick stores 1 whatever the wording, as no line here uses Inverse. The sense lies in the
  // column: NOT_SAVE at 1 forbids the backups, while RENUMBADGE at 1 allows the badge number to be
  // changed. A new line must be worded to match its column.
  for (const auto& [titre, colonne, options] : cases) caseDB(g, l, S(titre), vs, QString::fromLatin1(colonne), options);
  v->addWidget(g);
  v->addStretch(1);
}

void TFParamGeneraux::construireFinances() {
  TabSheetFinances = ajouterPage("TabSheetFinances", S("Finances"));
  DataSet& pg = dm_.ParamGeneraux();
  DataSet& pa = dm_.ParamAppli();
  auto* v = new QVBoxLayout(TabSheetFinances);
  QGroupBox* g = groupe(TabSheetFinances, "GroupFinances", S("Finances"));
  auto* l = new QVBoxLayout(g);
  caseDB(g, l, S("Activer la propriété \"Limite consommation\""), pa, QStringLiteral("LIMITE_CONSO"));
  // Not bound, because the value belongs to this computer and is kept in PARAMETERS; it goes
  // through ProposerDernierMontant in the TSaisieParamGeneraux.
  CheckProposerMontant = new QCheckBox(S("Proposer le montant du dernier encaissement"), g);
  CheckProposerMontant->setObjectName(QStringLiteral("CheckProposerMontant"));
  l->addWidget(CheckProposerMontant);
  caseDB(g, l, S("Affectation du mouvement à la créance la plus ancienne "), pa, QStringLiteral("ON_ANCIENNE_CREANCE"),
         Optionnel);
  auto* actions = new QGridLayout;
  actions->addWidget(label(g, S("Configuration terminal CB")), 0, 0);
  actions->addWidget(boutonAction(g, "ButtonTerminalCB", QStringLiteral("..."), false), 0, 1);
  actions->addWidget(label(g, S("Lecteur de chèques connecté")), 1, 0);
  actions->addWidget(boutonAction(g, "ButtonLecteurCheques", QStringLiteral("..."), false), 1, 1);
  actions->setColumnStretch(2, 1);
  l->addLayout(actions);
  CheckGestionDecouvert = new QCheckBox(S("Gérer les découverts"), g);
  CheckGestionDecouvert->setObjectName(QStringLiteral("CheckGestionDecouvert"));
  l->addWidget(CheckGestionDecouvert);
  auto* preEncaissement = new QWidget(g);
  // AppliquerSkin() looks this panel up by name to give it an invisible background.
  preEncaissement->setObjectName(QStringLiteral("PanelPreEncaissement"));
  auto* pe = new QHBoxLayout(preEncaissement);
  pe->setContentsMargins(0, 0, 0, 0);
  pe->addWidget(label(preEncaissement, S("pré-encaissement désactivé sur ce poste")));
  pe->addWidget(boutonAction(preEncaissement, "ButtonPreEncaissement", S("Activer"), false));
  pe->addStretch(1);
  l->addWidget(preEncaissement);
  caseDB(g, l, S("Prélèvement automatique : Ajouter un responsable pour le prélèvement"), pg,
         QStringLiteral("RESPONSABLE_PRELEV"), Optionnel);
  caseDB(g, l, S("Prélèvement automatique : Ajouter un 2ieme responsable pour le prélèvement"), pg,
         QStringLiteral("RESPONSABLE_PRELEV2"), Optionnel);
  caseDB(g, l, S("Avertissement sur l'absence de comptes dans les mouvements"), pa, QStringLiteral("WARNING_NO_COMPTE"),
         Optionnel);
  // Written at once, for every workstation (admin/param_generaux_actions_form.cpp).
  auto* iban = new QCheckBox(S("Coordonnées bancaires en IBAN (sinon en RIB)"), g);
  iban->setObjectName(QStringLiteral("CheckModeIBAN"));
  SetTag(iban, -8);
  l->addWidget(iban);
  caseDB(g, l, S("En mode \"IBAN\", afficher aussi les RIB"), pa, QStringLiteral("DISPLAY_RIB"), Optionnel);
  caseDB(g, l, S("Afficher l'utilisateur qui valide un encaissement"), pa,
         QStringLiteral("DISPLAY_LOGIN_MODIF_FINANCES"), Optionnel);
  caseDB(g, l, S("Afficher le solde du trimestre suivant"), pa, QStringLiteral("DISPLAY_SOLDE_TSUIVANT"), Optionnel);
  v->addWidget(g);
  v->addStretch(1);
}

void TFParamGeneraux::construireApplication() {
  TabSheet2 = ajouterPage("TabSheet2", S("Application"));
  DataSet& pa = dm_.ParamAppli();
  auto* v = new QVBoxLayout(TabSheet2);
  caseDB(TabSheet2, v, S("Autoriser la suppression des passages des badges jetables"), pa,
         QStringLiteral("DELETE_BADGE_JETABLE"));
  auto* actions = new QGridLayout;
  const std::pair<const char*, const char*> boutons[] = {{"ButtonEtablissements", "Etablissements à afficher :"},
                                                         {"ButtonServices", "Services gérés :"},
                                                         {"ButtonAutresParametres", "Autres paramètres :"},
                                                         {"ButtonBasesSauvees", "Liste des bases sauvées sur le serveur"},
                                                         {"ButtonMailConfig", "Courrier par mail : configuration"}};
  int ligne = 0;
  for (const auto& [nom, titre] : boutons) {
    actions->addWidget(label(TabSheet2, S(titre)), ligne, 0);
    // ligne is advanced here, after the label on the line above has used it, so both land on the
    // same row. These buttons start disabled; of the five, modeVue() enables
    // "ButtonAutresParametres".
    actions->addWidget(boutonAction(TabSheet2, nom, QStringLiteral("..."), false), ligne++, 1);
  }
  actions->setColumnStretch(2, 1);
  v->addLayout(actions);
  QGroupBox* radio = groupe(TabSheet2, "RadioPassageBadge", S("le passage d'un badge sur ce lecteur :"));
  auto* r = new QVBoxLayout(radio);
  // The two radio buttons share a parent, which makes them exclusive. They stand for a single
  // flag: SearchIndivOnPassBadge true selects this one and false the other, and saisie() reads
  // this one alone.
  RadioOuvreFiche = new QRadioButton(S("ouvre la fiche de l'individu ayant ce badge"), radio);
  RadioOuvreFiche->setObjectName(QStringLiteral("RadioOuvreFiche"));
  RadioAffecteBadge = new QRadioButton(S("affecte ce badge à l'individu"), radio);
  RadioAffecteBadge->setObjectName(QStringLiteral("RadioAffecteBadge"));
  r->addWidget(RadioOuvreFiche);
  r->addWidget(RadioAffecteBadge);
  v->addWidget(radio);
  CheckNoSkin = new QCheckBox(S("Pas de skin sur la fenêtre principale (pour pb blocage programme)"), TabSheet2);
  CheckNoSkin->setObjectName(QStringLiteral("CheckNoSkin"));
  v->addWidget(CheckNoSkin);
  // The group's visibility is itself a value: afficherSaisie() sets it from LettreFicheVisible and
  // saisie() reads it back, so that the save can tell a letter that doesn't apply from a blank
  // choice.
  GroupLettreFiche = groupe(TabSheet2, "GroupLettreFiche", S("Courrier \"Fiche individuelle\""));
  auto* lf = new QVBoxLayout(GroupLettreFiche);
  ComboLettreFiche = new QComboBox(GroupLettreFiche);
  ComboLettreFiche->setObjectName(QStringLiteral("ComboLettreFiche"));
  lf->addWidget(ComboLettreFiche);
  v->addWidget(GroupLettreFiche);
  auto* retard = new QCheckBox(S("Retard par ticket"), TabSheet2);
  retard->setObjectName(QStringLiteral("CheckRetardTicket"));
  SetTag(retard, -8);
  v->addWidget(retard);
  CheckGererGroupes = new QCheckBox(S("Gérer les groupes"), TabSheet2);
  CheckGererGroupes->setObjectName(QStringLiteral("CheckGererGroupes"));
  v->addWidget(CheckGererGroupes);
  caseDB(TabSheet2, v, S("Utiliser les badges \"Temporaires\""), pa, QStringLiteral("BADGE_TEMPO_ACTIF"), Optionnel);
  v->addStretch(1);
}

void TFParamGeneraux::construireControleAcces() {
  TabSheetControleAcces = ajouterPage("TabSheetControleAcces", S("Contrôle accés"));
  DataSet& pg = dm_.ParamGeneraux();
  auto* v = new QVBoxLayout(TabSheetControleAcces);
  caseDB(TabSheetControleAcces, v, S("Accès exclusif tient compte des accès hérités"), pg,
         QStringLiteral("ACCESEXCLUSIF_WITHHERITED"));
  caseDB(TabSheetControleAcces, v, S("Blocage des fiches au forfait avec un solde débiteur"), pg,
         QStringLiteral("BLOQUER_DEBITEUR_FORFAIT"), Optionnel);
  // appliquerPages() finds this box by its derived name, "Check_RESA_CHECK_FINANCE", and hides it
  // when service 4 isn't in use.
  caseDB(TabSheetControleAcces, v,
         S("Réservation : contrôler les accés financiers même si \"Débit à la réservation\" non activé "),
         dm_.ParamAppli(), QStringLiteral("RESA_CHECK_FINANCE"), Optionnel);
  caseDB(TabSheetControleAcces, v, S("Ajouter les jours fériés sur les accès hebdomadaire "), pg,
         QStringLiteral("USE_FERIE_ON_ACCES"), Optionnel);
  v->addStretch(1);
}

void TFParamGeneraux::construireBadges() {
  TabSheetBadges = ajouterPage("TabSheetBadges", S("Badges"));
  auto* v = new QVBoxLayout(TabSheetBadges);
  // The frame handles its own data: FormCreate() calls its Charger(), and the save reaches its
  // Enregistrer() through cadres.Badges. ParamGenTPCChange() asks for a password before this page
  // can be used.
  FrameParamBadges = new TFrameParamBadges(TabSheetBadges);
  v->addWidget(FrameParamBadges);
  QGroupBox* tempo = groupe(TabSheetBadges, "GroupBadgeTempo", S("\"Badge tempo\" ou \"badge 2\""));
  auto* t = new QHBoxLayout(tempo);
  auto* cases = new QVBoxLayout;
  TZylDBCheckBox* actif = caseDB(tempo, cases, S("Utiliser les badges \"Temporaires\""), dm_.ParamAppli(),
                                 QStringLiteral("BADGE_TEMPO_ACTIF"), Optionnel);
  // The Application page already has a box on the same column. Without this second name both would
  // be called "Check_BADGE_TEMPO_ACTIF", and a search by name could return either.
  actif->setObjectName(QStringLiteral("Check_BADGE_TEMPO_ACTIF_2"));
  caseDB(tempo, cases, S("Utiliser le badge \"Tempo\" et \"badge\" simultanément"), dm_.ParamAppli(),
         QStringLiteral("BADGE_TEMPO_AND_BADGE1"), Optionnel);
  t->addLayout(cases, 1);
  QPushButton* aide = boutonAction(tempo, "ButtonAideBadgeTempo", QStringLiteral("?"), true);
  t->addWidget(aide, 0, Qt::AlignTop);
  connect(aide, &QPushButton::clicked, this,
          GuardedSlot([] { THelp::AfficherAideFichier(QStringLiteral("Badge2_BadgeTempo.htm"), false); }));
  v->addWidget(tempo);
  v->addStretch(1);
}

void TFParamGeneraux::construireAffichage() {
  TabSheetAffichage = ajouterPage("TabSheetAffichage", S("Affichage"));
  auto* v = new QVBoxLayout(TabSheetAffichage);
  for (auto [nom, titre] : {std::pair{"CheckBoutonsAccesRapide", "Afficher les boutons \"Accès rapide\""},
                            std::pair{"CheckRemboursementMode", "Remboursement automatique : afficher \"Mode de réglement\""}}) {
    auto* c = new QCheckBox(S(titre), TabSheetAffichage);
    c->setObjectName(QString::fromLatin1(nom));
    SetTag(c, -8);
    v->addWidget(c);
  }
  CheckDisplayBoursier = new QCheckBox(S("Afficher mention pour les boursiers sur la fiche individuelle"), TabSheetAffichage);
  CheckDisplayBoursier->setObjectName(QStringLiteral("CheckDisplayBoursier"));
  CheckDisplayBoursierMontant = new QCheckBox(S("Afficher le montant"), TabSheetAffichage);
  CheckDisplayBoursierMontant->setObjectName(QStringLiteral("CheckDisplayBoursierMontant"));
  v->addWidget(CheckDisplayBoursier);
  auto* retrait = new QHBoxLayout;
  retrait->addSpacing(20);
  retrait->addWidget(CheckDisplayBoursierMontant);
  v->addLayout(retrait);
  // toggled also fires when afficherSaisie() changes the box, so the amount option follows both
  // loading and clicking. It doesn't fire when the state stays the same, which is why
  // afficherSaisie() sets the visibility as well.
  connect(CheckDisplayBoursier, &QCheckBox::toggled, this,
          [this](bool on) { CheckDisplayBoursierMontant->setVisible(on); });
  caseDB(TabSheetAffichage, v, S("Afficher une date de validation du quotient familial"), dm_.ParamGeneraux(),
         QStringLiteral("QUOTIENT_FAMILIAL_DATE"), Optionnel);
  auto* actions = new QGridLayout;
  actions->addWidget(label(TabSheetAffichage, S("Valider le quotient pour tous les individus")), 0, 0);
  actions->addWidget(boutonAction(TabSheetAffichage, "ButtonQuotientValider", QStringLiteral("..."), false), 0, 1);
  actions->addWidget(label(TabSheetAffichage, S("Définir une date de validation pour tous les individus")), 1, 0);
  actions->addWidget(boutonAction(TabSheetAffichage, "ButtonQuotientDate", QStringLiteral("..."), false), 1, 1);
  actions->setColumnStretch(2, 1);
  v->addLayout(actions);
  caseDB(TabSheetAffichage, v, S("Afficher le bouton \"Copier l'individu\""), dm_.ParamAppli(),
         QStringLiteral("COPYINDIVIDU_DISPLAY"), Optionnel);
  v->addStretch(1);
}

void TFParamGeneraux::construireLecteurs() {
  TabSheetLecteurs = ajouterPage("TabSheetLecteurs", S("Lecteurs"));
  auto* v = new QVBoxLayout(TabSheetLecteurs);
  FrameLecteurDefaut = new TFrameLecteurDefaut(TabSheetLecteurs);
  FrameLecteurDefaut->hide();  // loaded, saved and cancelled with the window, never shown here
  auto* actions = new QGridLayout;
  actions->addWidget(label(TabSheetLecteurs, S("Lecteurs TouchPanel")), 0, 0);
  actions->addWidget(boutonAction(TabSheetLecteurs, "ButtonTouchPanel", QStringLiteral("..."), false), 0, 1);
  actions->addWidget(label(TabSheetLecteurs, S("Configuration des lecteurs :")), 1, 0);
  actions->addWidget(boutonAction(TabSheetLecteurs, "ButtonConfigLecteurs", QStringLiteral("..."), false), 1, 1);
  actions->setColumnStretch(2, 1);
  v->addLayout(actions);
  v->addStretch(1);
}

// ---------------------------------------------------------------- opening

void TFParamGeneraux::FormCreate() {
  // The order of the steps carries the logic. The stores are opened first because lier() tests
  // their columns; lier() comes before afficherSaisie() because it fills the combos in which the
  // stored ids are then looked up; the page rules come after the binding so that they can hide
  // what it has left visible.
  TFrmModele::FormCreate();
  // 1, 2.
  dm_.Ouvrir();
  SetMasterDataSet(&dm_.ParamGeneraux());
  // 3. Every setting into its control.
  lier();
  afficherSaisie(dm_.LireSaisie());
  try {
    // The two frames are loaded in separate try blocks, so a failure of the default reader doesn't
    // keep the badge settings from loading, and neither one stops the window from opening.
    FrameLecteurDefaut->Charger();
  } catch (const std::exception&) {
    // The default reader's row is made again at the next opening.
  }
  try {
    FrameParamBadges->Charger();
  } catch (const std::exception&) {
    // Errors of the badge settings are the host's to ignore.
  }
  // 4. The page rules, the echelons.
  appliquerPages();
  // Kept for the life of the window: ValiderClick() tests the same flag, so a frame that was
  // hidden here without being bound is not saved either.
  echelons_ = dm_.EchelonDisponible();
  if (echelons_)
    FrameEchelons->Lier(&dm_.ParamBourses());
  else
    FrameEchelons->hide();
  // 5. The weekly reservations.
  paramResa_ = dm_.OuvrirParamResa();
  GroupResaHebdo->setVisible(paramResa_);
  for (const Liaison& l : liaisons_)
    if (l.ds == &dm_.ParamResa() && paramResa_) {
      // The cast holds because the links on PARAM_RESA are made by editDB() alone. A check box or
      // combo on that dataset would need its own branch here, as in lier().
      static_cast<TDBEdit*>(l.controle)->SetDataField(l.colonne);
      static_cast<TDBEdit*>(l.controle)->SetDataSet(l.ds);
    }
  // Needs the bindings and the loaded values, since the visible groups depend on what the two "Ne
  // pas gérer" boxes show.
  MajGroupesBourses();
  chargerActions();
  // Comes last so that the controls just loaded end up disabled. It also uses CheckNumBordereau,
  // CheckRetardTicket, CheckModeIBAN and CheckTypeSkin without a null test, so these must have
  // been set by now.
  modeVue();
}

void TFParamGeneraux::lier() {
  // Attaches every recorded control according to its type: box, edit or lookup combo. A new kind
  // of bound control needs a branch of its own, or it would stay visible without being connected
  // to its field.
  for (const Liaison& l : liaisons_) {
    if (l.ds == &dm_.ParamResa()) continue;  // bound once PARAM_RESA is open
    // Active() is tested first, so the columns of a closed dataset aren't examined. Both cases
    // lead to the same result: the control is hidden and left unbound, and the window still opens
    // with the settings that could be read.
    const bool stockee = l.ds->Active() && TParamGenerauxDM::ColonneStockee(*l.ds, l.colonne);
    if (!stockee) {
      // A column of a later schema, or a store that could not be read.
      l.controle->hide();
      continue;
    }
    if (auto* c = qobject_cast<TZylDBCheckBox*>(l.controle)) {
      c->SetDataField(l.colonne);
      c->SetDataSet(l.ds);
    } else if (auto* e = qobject_cast<TDBEdit*>(l.controle)) {
      e->SetDataField(l.colonne);
      e->SetDataSet(l.ds);
    } else if (auto* combo = qobject_cast<TDBLookupCombo*>(l.controle)) {
      auto* liste = static_cast<DataSet*>(combo->property("liste").value<void*>());
      combo->SetListSource(liste, QStringLiteral("ID"), QStringLiteral("DESIGNATION"), QString());
      combo->SetDataSet(l.ds);
      combo->SetDataField(l.colonne);
    }
  }
  ComboEtabPrincipal->SetListSource(&dm_.Etablissements(), QStringLiteral("ID"), QStringLiteral("DESIGNATION"), QString());
  ComboEtabPrincipal->SetDataSet(&dm_.ParamGeneraux());
  ComboEtabPrincipal->SetDataField(QStringLiteral("MAIN_ETABLISSEMENT"));
  // Without a row there is no value to read, so the label is left blank. It isn't a bound control:
  // FormShow() reads it again, and anneeTapee() rewrites it while the year is being typed.
  EditAnneeScolaire->setText(dm_.ParamGeneraux().IsEmpty()
                                 ? QString()
                                 : dm_.ParamGeneraux().FieldByName(QStringLiteral("AnneeScolaire")).AsString());
  GrilleRepas->SetDataSet(&dm_.Repas());
  // The headings "de" and "à" appear twice: the first pair gives the hours of the meal, the second
  // the hours between which it can be reserved.
  GrilleRepas->SetColonnes({{QStringLiteral("DESIGNATION"), S("Repas"), 150, true},
                            {QStringLiteral("HEURE_DEBUT"), S("de"), 60},
                            {QStringLiteral("HEURE_FIN"), S("à"), 60},
                            {QStringLiteral("BADGE_JETABLE"), S("Badge Jetable"), 90, false, TZyldbGrid::CouleurCaseACocher},
                            {QStringLiteral("RESA_POSSIBLE"), S("Réservation"), 80, false, TZyldbGrid::CouleurCaseACocher},
                            {QStringLiteral("HDEB_RESA"), S("de"), 60},
                            {QStringLiteral("HFIN_RESA"), S("à"), 60}});
  if (auto* familles = findChild<TZyldbGrid*>(QStringLiteral("GrilleFamilles"))) {
    familles->SetDataSet(&dm_.FamilleArticleCDS);
    familles->SetColonnes({{QStringLiteral("DESIGNATION"), S("Désignation"), 260}, {QStringLiteral("COULEUR"), S("Couleur"), 80}});
  }
  ComboEtabEnTete->clear();
  // The blank first line carries 0, the value that stands for no choice. A stored 0 therefore
  // selects it, and leaving it selected makes saisie() return 0. The combo is cleared first so
  // that a second call wouldn't double the list.
  ComboEtabEnTete->addItem(QString(), 0);
  for (dm_.EtabEnTeteCDS.First(); dm_.EtabEnTeteCDS.Active() && !dm_.EtabEnTeteCDS.Eof(); dm_.EtabEnTeteCDS.Next())
    ComboEtabEnTete->addItem(dm_.EtabEnTeteCDS.Fields(1).AsString(), dm_.EtabEnTeteCDS.Fields(0).AsInteger());
  ComboLettreFiche->clear();
  // Same arrangement as the establishments: 0 on the blank line, then each letter's id as data.
  // Fields(0) and Fields(1) follow the order of the LETTRES query, id then designation, so a
  // change to that query must keep both positions.
  ComboLettreFiche->addItem(QString(), 0);
  for (dm_.LettresCDS.First(); dm_.LettresCDS.Active() && !dm_.LettresCDS.Eof(); dm_.LettresCDS.Next())
    ComboLettreFiche->addItem(dm_.LettresCDS.Fields(1).AsString(), dm_.LettresCDS.Fields(0).AsInteger());
  CheckFqeValider->setVisible(TParamGenerauxDM::ColonneStockee(dm_.ParamAppli(), QStringLiteral("FQE_VALIDER")));
  if (!CheckFqeValider->isVisible())
    if (auto* an = findChild<QWidget*>(QStringLiteral("Check_NUM_FQE_USE_AN"))) an->hide();
  // Sets the starting state, since toggled is emitted only on a change. If USE_RESA_JOURS doesn't
  // exist, the box was left unbound and unticked, and the planning button is hidden with it.
  ButtonPlanning->setVisible(CheckUseResaJours->isChecked());
}

// The counterpart of saisie(): a setting added to one must be added to the other, or the save
// would write a default over the stored value. It runs at each opening and again after a save or a
// cancellation, to show what is really stored.
void TFParamGeneraux::afficherSaisie(const TSaisieParamGeneraux& s) {
  for (int t = 0; t < 3; ++t) {
    // A date picker can't show an empty date, so a quarter without one shows today. From then on
    // saisie() returns today's date for it, as if it had been chosen.
    DateDebut[size_t(t)]->setDate(s.Debut[size_t(t)].isValid() ? s.Debut[size_t(t)] : QDate::currentDate());
    DateFin[size_t(t)]->setDate(s.Fin[size_t(t)].isValid() ? s.Fin[size_t(t)] : QDate::currentDate());
  }
  ComboCafetLiee->setCurrentIndex(s.CafetLiee ? 1 : 0);
  CheckCafetForfaitMidi->setChecked(s.CafetForfaitMidiLiee);
  CheckUseQuotient->setChecked(s.UseQuotientBourse);
  CheckQuotientBefore->setChecked(s.QuotientBeforeVentil);
  CheckUseReduction->setChecked(s.UseReduction);
  CheckForcerDeduction->setChecked(s.ForcerDeductionQuotient);
  GroupLettreFiche->setVisible(s.LettreFicheVisible);
  // findData() gives -1 for an id that is no longer in the list, and qMax turns that into 0, the
  // blank line. If letter 12 has been deleted, the combo shows no choice, and the next saisie()
  // returns 0 instead of 12.
  ComboLettreFiche->setCurrentIndex(qMax(0, ComboLettreFiche->findData(s.LettreFiche)));
  CheckGestionDecouvert->setChecked(s.GestionDecouvert);
  CheckFqeValider->setChecked(s.FqeValider);
  CheckProposerMontant->setChecked(s.ProposerDernierMontant);
  ComboEtabEnTete->setCurrentIndex(qMax(0, ComboEtabEnTete->findData(s.EtabEnTete)));
  CheckGererGroupes->setChecked(s.DisplayGroupe);
  (s.SearchIndivOnPassBadge ? RadioOuvreFiche : RadioAffecteBadge)->setChecked(true);
  CheckNoSkin->setChecked(s.NoSkinOnMainForm);
  CheckDisplayBoursier->setChecked(s.DisplayIsBousier);
  CheckDisplayBoursierMontant->setChecked(s.DisplayIsBousierMontant);
  // Needed besides the toggled connection: if the box was already unticked and DisplayIsBousier is
  // false, no signal is emitted and the amount option would stay visible.
  CheckDisplayBoursierMontant->setVisible(s.DisplayIsBousier);
}

// Takes a snapshot of the controls without checking anything; Enregistrer() does the checks. Bound
// controls are absent because their values are already in the datasets.
TSaisieParamGeneraux TFParamGeneraux::saisie() const {
  TSaisieParamGeneraux s;
  for (int t = 0; t < 3; ++t) {
    s.Debut[size_t(t)] = DateDebut[size_t(t)]->date();
    s.Fin[size_t(t)] = DateFin[size_t(t)]->date();
  }
  s.CafetLiee = ComboCafetLiee->currentIndex() == 1;
  s.CafetForfaitMidiLiee = CheckCafetForfaitMidi->isChecked();
  s.UseQuotientBourse = CheckUseQuotient->isChecked();
  s.QuotientBeforeVentil = CheckQuotientBefore->isChecked();
  s.UseReduction = CheckUseReduction->isChecked();
  s.ForcerDeductionQuotient = CheckForcerDeduction->isChecked();
  // isVisibleTo() asks whether the group would show if its page did. isVisible() would be false
  // whenever another tab is in front, and the letter would then be taken as not applicable.
  s.LettreFicheVisible = GroupLettreFiche->isVisibleTo(TabSheet2);
  s.LettreFiche = ComboLettreFiche->currentData().toInt();
  s.GestionDecouvert = CheckGestionDecouvert->isChecked();
  s.FqeValider = CheckFqeValider->isChecked();
  s.ProposerDernierMontant = CheckProposerMontant->isChecked();
  s.EtabEnTete = ComboEtabEnTete->currentData().toInt();
  s.DisplayGroupe = CheckGererGroupes->isChecked();
  s.SearchIndivOnPassBadge = RadioOuvreFiche->isChecked();
  s.NoSkinOnMainForm = CheckNoSkin->isChecked();
  s.DisplayIsBousier = CheckDisplayBoursier->isChecked();
  s.DisplayIsBousierMontant = CheckDisplayBoursierMontant->isChecked();
  return s;
}

void TFParamGeneraux::appliquerPages() {
  // Finds the tab by its page and hides the tab alone. Tab indexes don't move, and the controls of
  // a hidden page stay bound and are still collected by saisie(), so their settings keep their
  // values through a save.
  auto montrer = [this](QWidget* page, bool visible) {
    for (int i = 0; i < ParamGenTPC->count(); ++i)
      if (static_cast<QScrollArea*>(ParamGenTPC->widget(i))->widget() == page) ParamGenTPC->setTabVisible(i, visible);
  };
  // Service 1 governs two tabs, Restauration and Bourses, which therefore appear and disappear
  // together.
  const bool restaurant = dm_.ServiceUtilise(1);
  montrer(Restauration, restaurant);
  montrer(Bourse, restaurant);
  montrer(Cafeteria, dm_.ServiceUtilise(5));
  // When GlobalIni() returns null the finances tab is shown; it is hidden only if the settings
  // exist and sAs is set.
  montrer(TabSheetFinances, !(GlobalIni() && GlobalIni()->sAs));
  GroupReservation->setVisible(dm_.ServiceUtilise(4));
  // Hides and never shows, so a box that lier() has already hidden because its column is absent
  // isn't brought back.
  if (auto* resaFinance = findChild<QWidget*>(QStringLiteral("Check_RESA_CHECK_FINANCE")))
    if (!dm_.ServiceUtilise(4)) resaFinance->hide();
}

void TFParamGeneraux::FormShow() {
  TFrmModele::FormShow();
  // Showing the window again in the middle of an edit must stop here: what follows closes the
  // datasets and reloads the controls, which would lose the changes in progress.
  if (EnEdition()) return;
  modeVue();
  try {
    // Closing and opening again reads the rows afresh, as they may have changed since
    // FormCreate(). An error is shown rather than raised, so the rest of the display still takes
    // place.
    dm_.ParamGeneraux().Close();
    dm_.ParamGeneraux().Open();
    dm_.ParamBourses().Close();
    dm_.ParamBourses().Open();
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
  const TSaisieParamGeneraux s = dm_.LireSaisie();
  afficherSaisie(s);
  EditAnneeScolaire->setText(dm_.ParamGeneraux().IsEmpty()
                                 ? QString()
                                 : dm_.ParamGeneraux().FieldByName(QStringLiteral("AnneeScolaire")).AsString());
  // The visible tab asked for, else the first.
  int visible = 0;
  // Turns the visible rank into a tab index, the reverse of IndexVisible(). With Restauration and
  // Bourses hidden, a start page of 1 leads to tab 3, Etats. If there are fewer visible tabs than
  // asked for, the loop ends without a match and the first tab is chosen.
  for (int i = 0; i < ParamGenTPC->count(); ++i) {
    if (!ParamGenTPC->isTabVisible(i)) continue;
    if (visible++ == pageDepart_) {
      // While guard_ is set ParamGenTPCChange() returns at once, so the move to the start page
      // asks for no password. ModifierClick() runs that check on the current page before any
      // editing.
      guard_ = true;
      ParamGenTPC->setCurrentIndex(i);
      guard_ = false;
      return;
    }
  }
  ParamGenTPC->setCurrentIndex(0);
}

// ---------------------------------------------------------------- edit cycle

void TFParamGeneraux::activer(bool edition) {
  // The general switch runs first and the next loops correct it. Containers are enabled again
  // because disabling a widget in Qt also disables everything inside it; those with a tag of -2 or
  // less are left alone.
  ActiverControles(edition);
  // The pages, panels and group boxes stay enabled: the action buttons they
  // hold act in both modes.
  for (QWidget* w : findChildren<QWidget*>())
    if (IsConteneur(w) && Tag(w) > -2) w->setEnabled(true);
  // Grids are controlled by their read-only state, which still lets the user scroll and read them
  // in view mode.
  for (auto* g : findChildren<TZyldbGrid*>()) g->SetReadOnly(!edition);
}

void TFParamGeneraux::modeVue() {
  // 13. View mode.
  activer(false);
  Mode = 0;
  PanelEtat->setText(S("Visualisation"));
  couleur(PanelEtat, CouleurVue);
  // Changed only by the profiles the "Paramètres généraux" entry is shown to.
  const bool parametres = FonctionAccordee(FonctionParametres);
  // Everything from here on relies on activer(false) having run: it enables again, according to
  // the user's right, the controls that act outside the edit cycle. Called earlier, these lines
  // would be overridden.
  Modifier->setEnabled(parametres);
  ButtonPassTous->setEnabled(parametres);
  ButtonPassPoste->setEnabled(parametres);
  // The actions that write at once, in this mode too: the slips'
  // numbering, the late tickets' switch, the IBAN mode, this computer's skin row,
  // the individuals' quotient dates, the archives' purges, the further options,
  // the parameters' rows and the card terminal's payment mode.
  CheckNumBordereau->setEnabled(parametres);
  CheckRetardTicket->setEnabled(parametres);
  CheckModeIBAN->setEnabled(parametres);
  CheckTypeSkin->setEnabled(parametres);
  for (const char* nom : {"ButtonQuotientValider", "ButtonQuotientDate", "ButtonPurgeEtats", "ButtonPurgeCourriers",
                          "ButtonOptionsComplementaires", "ButtonAutresParametres", "ButtonTerminalCB"})
    if (auto* b = findChild<QPushButton*>(QString::fromLatin1(nom))) b->setEnabled(parametres);
  // Set after the general switch, so that saving and cancelling are possible only between
  // ModifierClick() and the next return to view mode.
  Valider->setEnabled(false);
  Annuler->setEnabled(false);
}

void TFParamGeneraux::ModifierClick() {
  // Checked again at the click, whatever the state of the button, and outside the try block: a
  // refusal leaves the window as it was, with nothing to cancel.
  ExigerDroitFonction(FonctionParametres);
  try {
    // 1.
    activer(true);
    // 3.
    PanelEtat->setText(S("Modification"));
    couleur(PanelEtat, QColor(CouleurNavModification.r, CouleurNavModification.g, CouleurNavModification.b));
    Mode = 2;
    Modifier->setEnabled(false);
    Valider->setEnabled(true);
    Annuler->setEnabled(true);
    // 4.
    dm_.Modifier();
    // 2. The year and the quarter only while they are 0 (once the row is in
    // edit: the bound edits follow the dataset's state).
    DataSet& pg = dm_.ParamGeneraux();
    // For each of the two fields, editing is allowed if there is no row or the stored value is 0.
    // With ANNEECOURANTE at 2024 the edit is locked, so the current year can be entered here once
    // but not changed.
    for (auto [edit, colonne] : {std::pair{EditAnnee, "ANNEECOURANTE"}, std::pair{EditTrimestre, "TRIMESTRECOURANT"}}) {
      const bool libre = pg.IsEmpty() || pg.FieldByName(QString::fromLatin1(colonne)).AsInteger() == 0;
      edit->setReadOnly(!libre);
      edit->setEnabled(libre);
    }
    // Gives anneeTapee() the length before the first key, which it needs to recognise the passage
    // from three digits to four.
    longueurAnnee_ = EditAnnee->text().size();
    // 5.
    ParamGenTPCChange();
  } catch (...) {
    // A failure halfway may leave some stores in edit and the buttons already switched. Cancelling
    // brings datasets and controls back to view mode together, and the error is then passed on to
    // be shown.
    AnnulerClick();
    throw;
  }
}

// Every outcome has its own ending. A rejected year or quarter leaves the window in edit with the
// input intact; a refused row or any other error cancels everything; success returns to view mode.
// The frames' saves are handed over as callbacks so that Enregistrer() runs them at their place in
// its ordered save.
void TFParamGeneraux::ValiderClick() {
  ExigerDroitFonction(FonctionParametres);
  TCadresParamGeneraux cadres;
  if (echelons_) cadres.Echelons = [this] { FrameEchelons->Enregistrer(); };
  cadres.Badges = [this] { FrameParamBadges->Enregistrer(); };
  cadres.LecteurDefaut = [this] { FrameLecteurDefaut->Enregistrer(); };
  QString erreurIni;
  // The bound edits write their text before the rows post.
  if (QWidget* f = focusWidget()) f->clearFocus();
  try {
    // saisie() is evaluated here, once the focused control has lost the focus, so a value still
    // being typed is included.
    erreurIni = dm_.Enregistrer(saisie(), cadres);
  } catch (const TSaisieException&) {
    throw;  // shown by the slot, its edit focused; still in edit
  } catch (const ERefusEnregistrement&) {
    AnnulerClick();  // the update-error handler has told the user
    // Returns without raising again, since the user would otherwise see a second message for the
    // same refusal.
    return;
  } catch (...) {
    AnnulerClick();
    throw;
  }
  modeVue();
  // Reads the values back from the stores instead of trusting the controls, so a setting the save
  // had to leave out shows its stored value.
  afficherSaisie(dm_.LireSaisie());
  // 18.
  MajGroupesBourses();
  // Text here means a partial success: the main rows are committed and the message lists what
  // wasn't written. That is why the window has already gone back to view mode and nothing is
  // cancelled.
  if (!erreurIni.isEmpty()) AfficheMessage(erreurIni);
  // 24.
  AfficheMessage(S("Veuillez relancer l'application pour que toutes les modifications soient prises en compte"));
}

// The common way back to view mode, used by the button, by ModifierClick() and ValiderClick()
// after a failure, and by FormClose(). The datasets are cancelled first because afficherSaisie()
// must read the stored values, not the abandoned ones.
void TFParamGeneraux::AnnulerClick() {
  dm_.Annuler();
  afficherSaisie(dm_.LireSaisie());
  try {
    // An error of the frame is ignored so that modeVue() below is still reached; otherwise the
    // window would keep its edit buttons although the stores had been cancelled.
    FrameLecteurDefaut->Annuler();
  } catch (const std::exception&) {
  }
  modeVue();
  MajGroupesBourses();
}

void TFParamGeneraux::ParamGenTPCChange() {
  if (guard_) return;
  // With no current tab both pointers are null, and the test on the two protected pages lets the
  // call end without a question.
  auto* defilement = qobject_cast<QScrollArea*>(ParamGenTPC->currentWidget());
  QWidget* page = defilement ? defilement->widget() : nullptr;
  if (page != TabSheetBadges && page != TabSheetLecteurs) return;
  if (DemanderMotPasseAdmin && DemanderMotPasseAdmin()) return;
  AfficheMessage(S("l'accès à cet onglet neccessite un mot de passe valide"));
  // Sends the user back to the General tab without running this handler again. Index 0 is a valid
  // refuge because appliquerPages() doesn't hide that tab.
  guard_ = true;
  ParamGenTPC->setCurrentIndex(0);
  guard_ = false;
}

void TFParamGeneraux::FormClose(bool& fermer) {
  TFrmModele::FormClose(fermer);
  if (!fermer) return;
  // PARAMETRES_GENERAUX stands for all the stores, as dm_.Modifier() puts them in edit together
  // and the save and the cancellation end that state together.
  if (dm_.ParamGeneraux().State() != DataSetState::Browse) {
    if (DemandeOuiNon(S("Voulez vous enregistrer les modifications ?"), true)) {
      try {
        ValiderClick();
      } catch (const TSaisieException& e) {
        AfficheMessage(e.message());
        // Keeps the window open so that the year or quarter can be corrected. The return also
        // skips forgetting the passwords, since the session in this window goes on.
        fermer = false;
        return;
      } catch (const std::exception& e) {
        // ValiderClick() has already cancelled the changes by the time another error arrives here,
        // so it is shown and the window still closes.
        AfficheMessage(MessageException(e));
      }
    } else {
      AnnulerClick();
    }
  }
  // The next guarded page or button asks again.
  MotPasse::OublierMotsPasse();
}

void TFParamGeneraux::AppliquerSkin() {
  // The base class goes first because it skins the whole window; the calls below then replace the
  // look of three particular elements. The two found by name are skipped if they don't exist.
  TFrmModele::AppliquerSkin();
  if (auto* radio = findChild<QWidget*>(QStringLiteral("RadioPassageBadge")))
    ApplySkinElement(radio, QStringLiteral("PanelRondTitreGris"));
  if (auto* panneau = findChild<QWidget*>(QStringLiteral("PanelPreEncaissement")))
    ApplySkinElement(panneau, QStringLiteral("PanelInvisible"));
  ApplySkinElement(ButtonPlanning, QStringLiteral("ButtonBeige"));
}

// ---------------------------------------------------------------- typing aids, actions

void TFParamGeneraux::anneeTapee(const QString& texte) {
  // The previous length is taken and replaced before any return, so it stays right even for keys
  // that are otherwise ignored. The quarter dates are filled only when the text grows from 3 to 4
  // characters: typing "4" after "202" does it, whereas pasting "2024" into an empty edit (0 to 4)
  // or deleting from five characters to four doesn't.
  const int avant = longueurAnnee_;
  longueurAnnee_ = texte.size();
  // Outside an edit the text has no effect on the other controls.
  if (dm_.ParamGeneraux().State() == DataSetState::Browse) return;
  bool ok = false;
  const int annee = texte.toInt(&ok);
  EditAnneeScolaire->setText(ok ? AnneeScolaireTexte(annee) : QString());
  // The fourth digit: the quarters of that school year.
  if (avant != 3 || texte.size() != 4) return;
  const std::optional<int> y = AnneeTapee(texte);
  // No value means the four characters aren't accepted as a school year, and the dates are left
  // alone. Otherwise the loop below replaces all six dates, including those the user had already
  // picked.
  if (!y) return;
  const TPeriodesTrimestres p = PeriodesDeLAnnee(*y);
  for (int t = 0; t < 3; ++t) {
    DateDebut[size_t(t)]->setDate(p.Debut[size_t(t)]);
    DateFin[size_t(t)]->setDate(p.Fin[size_t(t)]);
  }
}

// Stands apart from the edit cycle: the new password is written as soon as the dialog is accepted,
// and "Annuler" doesn't undo it. The dialog receives the current password and changes it in place;
// if it returns false nothing is written.
void TFParamGeneraux::passeDemarrage(bool tousLesPostes) {
  ExigerDroitFonction(FonctionParametres);
  QString motPasse = dm_.MotPasseDemarrage(tousLesPostes);
  if (!DemanderNouveauPasse(motPasse)) return;
  dm_.SetMotPasseDemarrage(tousLesPostes, motPasse);
}

// A box counts only if it is visible within its page, so one hidden for lack of its column can't
// hide any group. isVisibleTo() is used because isVisible() would be false whenever the Bourses
// tab isn't in front, and the groups would then be shown against the setting.
void TFParamGeneraux::MajGroupesBourses() {
  const bool sansBourses = CheckBourseNotActif->isVisibleTo(Bourse) && CheckBourseNotActif->isChecked();
  for (QGroupBox* g : GroupesBourses) g->setVisible(!sansBourses);
  const bool sansAides = CheckAidesNotActif->isVisibleTo(Bourse) && CheckAidesNotActif->isChecked();
  GroupAides->setVisible(!sansAides);
}

// Makes the window available by class name, like the one the holidays button looks up. The
// factory's first argument becomes the start page and its second isn't used.
void EnregistrerFParamGeneraux() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Editeur;
  f.Creer = [](int mode, int) -> QWidget* { return TFParamGeneraux::CreateAvecPage(mode); };
  EnregistrerClasseFenetre(QStringLiteral("TFParamGeneraux"), std::move(f));
}
