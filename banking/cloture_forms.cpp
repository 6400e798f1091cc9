/*
 * Runs the two closing windows, quarter and year, on one shared dialog base. Each constructor
 * builds its widgets and then calls installerMoteur, which takes the closing engine, reads the
 * current year and quarter and creates the run sequence deroulement_. The sequence holds the
 * dialog itself as its callbacks, so questions, backups, messages and the run come back through
 * the dialog's methods, most of them handed on to the engine. A click on Valider enters the
 * sequence; Armer then starts a short timer, whose tick begins the run outside the click. Progress
 * from the engine reaches the gauge and the label through AfficherProgression.
 */
#include "banking/cloture_forms.h"
#include "admin/lancer_vrk.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "banking/cloture.h"
#include "banking/cloture_annuelle.h"
#include "banking/connexions_cloture.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/workstation.h"
#include "foundation/data/help.h"
#include "foundation/data/logger.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_db_grid.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_date_edit.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>
#include <cmath>

namespace {
TVarnokeCSv2Ini& ini() {
  return GlobalIniRequise();
}

// The messages' "\r" line breaks, as a label shows them.
QString lignes(const QString& texte) {
  QString t = texte;
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

// 31 December of the previous calendar year.
DateTime finAnneePrecedente() { return DateTime::fromDate(DateTime::today().year() - 1, 12, 31); }
}  // namespace

// ------------------------------------------------------------------ shared

TFClotureDialogue::TFClotureDialogue(DeroulementCloture::Genre genre, QWidget* parent)
    : TFormModale(parent), genre_(genre) {
  // Replaceable exit, read by QuitterApplication. The quit is posted to the event loop instead of
  // called, so the handler that asks for it can return first.
  Quitter = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
  LabelMsg = new QLabel(this);
  LabelMsg->setObjectName(S("LabelMsg"));
  LabelMsg->setWordWrap(true);
  Gauge1 = new QProgressBar(this);
  Gauge1->setObjectName(S("Gauge1"));
  // Percent scale: AfficherProgression multiplies the engine's 0 to 1 fraction by 100 to fit it.
  Gauge1->setRange(0, 100);
  Gauge1->setValue(0);
  Valider = new QPushButton(this);
  Valider->setObjectName(S("Valider"));
  Annuler = new QPushButton(this);
  TimerExecute = new QTimer(this);
  TimerExecute->setObjectName(S("TimerExecute"));
  // A tenth of a second, once: the handler that arms the timer returns and the window can repaint
  // before the long run takes the thread.
  TimerExecute->setInterval(100);
  TimerExecute->setSingleShot(true);
  connect(TimerExecute, &QTimer::timeout, this, [this] { TimerExecuteTimer(); });
  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(QDialog::Rejected); });
}

TFClotureDialogue::~TFClotureDialogue() {
  // A dialog destroyed while its hourglass is still on gives it back here; otherwise the
  // application would keep the wait cursor.
  if (sablier_) SablierOff();
}

void TFClotureDialogue::installerMoteur(std::unique_ptr<TCloture> moteur) {
  // Called at the end of the derived constructors. The engine must be in place before anything
  // else here, since the callback, the period and the sequence all rely on it. The dialog owns
  // both the engine and the sequence.
  moteur_ = std::move(moteur);
  moteur_->SetCalculSoldes(CalculSoldes());
  moteur_->OnProgression = [this](QObject*, const QString& texte, double fraction) {
    AfficherProgression(fraction, texte);
  };
  // Fills annee_ and trimestre_ from the engine; the quarter window builds its title from
  // trimestre_, so it can do so only after this call.
  moteur_->LirePeriodeCourante(annee_, trimestre_);
  // The dialog is passed twice because it fills two roles for the sequence.
  deroulement_ = std::make_unique<DeroulementCloture>(genre_, *this, *this);
}

void TFClotureDialogue::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  // Qt sends a show event at each new display, for instance after the window was hidden; the
  // opening checks must run for the first one only.
  if (affiche_) return;
  affiche_ = true;
  // A profile without the closings' right consults the window: no restart for it.
  if (!FonctionAccordee(FonctionCloture)) {
    // Annuler stays enabled so that the window can still be closed. The sequence's Afficher is
    // skipped altogether in this case.
    Valider->setEnabled(false);
    return;
  }
  // When the sequence declines to open, the rejection waits for the next turn of the event loop,
  // as the dialog is still inside its own show event.
  if (!deroulement_->Afficher()) QTimer::singleShot(0, this, [this] { SetModalResult(QDialog::Rejected); });
}

void TFClotureDialogue::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    // aide_ is set by the derived constructors, 64 for the quarter and 65 for the year. The key is
    // consumed here and does not reach the base class.
    THelp::AfficherAideID(aide_, true);
    return;
  }
  TFormModale::keyPressEvent(event);
}

void TFClotureDialogue::AfficherProgression(double fraction, const QString& texte) {
  // A fraction of exactly 0 hides the gauge, so a text reported with 0 stands alone.
  Gauge1->setVisible(fraction != 0);
  // Rounded to the nearest percent, not cut: 0.256 gives 25.6 and shows 26.
  Gauge1->setValue(int(std::lround(fraction * 100)));
  // An empty text means that only the gauge moves; the last message stays on the label.
  if (!texte.isEmpty()) LabelMsg->setText(texte);
  rafraichir();
}

void TFClotureDialogue::ValiderClick() {
  ExigerDroitFonction(FonctionCloture);  // before the questions and the backups
  deroulement_->Valider();
}

void TFClotureDialogue::TimerExecuteTimer() {
  TimerExecute->stop();
  deroulement_->Executer();
}

bool TFClotureDialogue::BoursesToutesTraitees() { return moteur_->BoursesToutesTraitees(); }

void TFClotureDialogue::MontrerBoursesNonPayees() { ShowFormDBGrid(&moteur_->GetBoursesNonTraitees()); }

void TFClotureDialogue::Sauvegarder(bool annuelle) { moteur_->Sauvegarder(annuelle); }

void TFClotureDialogue::Execute() {
  // The information lines also go to the application log, failed run or not.
  try {
    moteur_->Execute();
  } catch (...) {
    // Logged before the exception goes on, because the lines gathered up to the failure would
    // otherwise miss the log. The bare rethrow hands the sequence the same exception.
    if (genre_ == DeroulementCloture::Annuelle) LogLines(moteur_->Infos);
    throw;
  }
  if (genre_ == DeroulementCloture::Annuelle) LogLines(moteur_->Infos);
}

QStringList TFClotureDialogue::Infos() const { return moteur_->Infos; }

void TFClotureDialogue::EnregistrerInfos() { moteur_->EnregistrerInfos(); }

bool TFClotureDialogue::ServeurLocal() { return ini().IsLocalServer(); }

bool TFClotureDialogue::CopierBase(const QString& destination) { return ini().CopyDatabaseTo(destination, false); }

QString TFClotureDialogue::DossierCloture() { return ini().GetClosingFolder(); }

QStringList TFClotureDialogue::AutresConnexions() {
  // A value of 0 or more set on the engine is taken as it is, 0 included. A negative one means
  // that nobody set it: the server module's connected count is used, or 1 when there is no such
  // module.
  int autorisees = moteur_->ConnexionsAutorisees;
  if (autorisees < 0) autorisees = ServeurRDM() ? ServeurRDM()->ConnectedCount() : 1;
  return ListerAutresConnexions(ini(), autorisees);
}

bool TFClotureDialogue::SousDebogueur() { return IsDebogueurActif(); }

bool TFClotureDialogue::QuotientFamilialMois() {
  // The engine's own calculation module comes first, and the shared currency module serves only
  // when the engine has none. A calculation module without a currency module answers false; it
  // does not fall back to the shared one.
  TCalculSoldes* calcul = moteur_->CalculSoldes();
  TCDMMonnaie* monnaie = calcul ? calcul->CDMMonnaie() : CDMMonnaie();
  return monnaie && monnaie->UseQuotientFamilialMois();
}

namespace {
TRelanceAction action(DeroulementCloture::Genre g) {
  // Any kind other than the quarter's takes the annual restart action. DoitRelancer and Relancer
  // both go through here, so the action tested and the action launched cannot differ.
  return g == DeroulementCloture::Trimestrielle ? relance_cloture_T : relance_cloture_A;
}
}  // namespace

bool TFClotureDialogue::DoitRelancer() { return TLancerVRKv2::DoitRelancer(action(genre_)); }
void TFClotureDialogue::Relancer() { TLancerVRKv2::Relancer(action(genre_)); }
void TFClotureDialogue::ResetActionRelance() { TLancerVRKv2::ResetActionRelance(); }

void TFClotureDialogue::QuitterApplication() {
  // With the default Quitter the quit is posted first and the rejection second. An emptied Quitter
  // closes the window and leaves the application running.
  if (Quitter) Quitter();
  QTimer::singleShot(0, this, [this] { SetModalResult(QDialog::Rejected); });
}

void TFClotureDialogue::Message(const QString& texte) {
  LabelMsg->setText(texte);
  rafraichir();
}

void TFClotureDialogue::Sablier(bool actif) {
  // Repeated calls with the same state do nothing, which keeps SablierOn and SablierOff paired one
  // for one, the destructor's call included.
  if (actif == sablier_) return;
  sablier_ = actif;
  if (actif) SablierOn();
  else SablierOff();
}

// Mind the order of the arguments: cancel first, validate second.
void TFClotureDialogue::Boutons(bool annuler, bool valider) {
  Annuler->setEnabled(annuler);
  Valider->setEnabled(valider);
}

void TFClotureDialogue::Armer() {
  // The hook comes before the timer: the annual window copies its options into the engine there,
  // and the run must not start without them.
  avantArmer();
  TimerExecute->start();
}

void TFClotureDialogue::AfficherInfos(const QStringList& lignesInfos) {
  TFormInfos::AfficherLignes(lignesInfos, S("Information sur la clôture"), QString());
}

void TFClotureDialogue::Terminer(bool accepte) { SetModalResult(accepte ? QDialog::Accepted : QDialog::Rejected); }

// ------------------------------------------------------------------ quarter

const QString TFClotureT::TexteAvertissement =
    S("Attention ! la clôture est irréversible.\rIl est important d'effectuer une sauvegarde avant d'exécuter cette "
      "procédure. Cette sauvegarde devra être conservée et archivée.\rCliquer sur le bouton Valider pour exécuter la "
      "clôture.");

TFClotureT::TFClotureT(QWidget* parent) : TFClotureDialogue(DeroulementCloture::Trimestrielle, parent) {
  setObjectName(S("FClotureT"));
  setWindowTitle(S("Clôture"));
  aide_ = 64;
  Valider->setText(S("   Valider"));
  Annuler->setObjectName(S("annuler"));
  Annuler->setText(S("   annuler"));
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(S("GroupBox1"));
  Gauge1->setOrientation(Qt::Vertical);
  Gauge1->setTextVisible(false);
  Gauge1->setFixedWidth(22);
  SkinLabel1 = new QLabel(lignes(TexteAvertissement), GroupBox1);
  SkinLabel1->setObjectName(S("SkinLabel1"));
  SkinLabel1->setWordWrap(true);
  auto* groupe = new QHBoxLayout(GroupBox1);
  // The gauge was created as a child of the dialog; adding it to this layout moves it into the
  // group box, to the left of the warning.
  groupe->addWidget(Gauge1);
  groupe->addWidget(SkinLabel1, 1);

  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(Valider);
  boutons->addWidget(Annuler);
  auto* l = new QVBoxLayout(this);
  l->addWidget(GroupBox1, 1);
  l->addWidget(LabelMsg);
  l->addLayout(boutons);
  resize(470, 260);

  // Must precede the title below, which needs the quarter read from the database.
  installerMoteur(std::make_unique<TClotureTrimestrielle>(this));
  GroupBox1->setTitle(S("Clôture du trimestre ") + QString::number(trimestre_));
}

TFClotureT::~TFClotureT() = default;

// Through the one routine, as the year's: the user's input waits until the
// run's handler has returned, even past the information window that ends it.
void TFClotureT::rafraichir() { RunPendingEvents(); }

// ------------------------------------------------------------------ year

TFClotureAnnu::TFClotureAnnu(QWidget* parent) : TFClotureDialogue(DeroulementCloture::Annuelle, parent) {
  setObjectName(S("FClotureAnnu"));
  setWindowTitle(S("Clôture annuelle"));
  aide_ = 65;
  Valider->setText(S("Valider"));
  Annuler->setObjectName(S("Annuler"));
  Annuler->setText(S("Fermer"));

  Panel1 = new QWidget(this);
  Panel1->setObjectName(S("Panel1"));
  auto* g = new QGridLayout(Panel1);
  g->setContentsMargins(0, 0, 0, 0);
  // Current grid row. It advances on the last widget of a row, so a check box and its date share
  // one: the first pair sits on row 0, in columns 0 to 1 and column 2, and the next pair on row 1.
  int ligne = 0;
  const auto boite = [&](const char* nom, const char* texte, bool coche) {
    auto* c = new QCheckBox(S(texte), Panel1);
    c->setObjectName(S(nom));
    c->setChecked(coche);
    return c;
  };
  const auto date = [&](const char* nom) {
    auto* e = new TZyldateEdit(Panel1);
    e->setObjectName(S(nom));
    // Each date starts at the end of last calendar year: opened in June 2025, the window proposes
    // 31 December 2024. The date counts only if its box is checked.
    e->SetDate(finAnneePrecedente());
    e->AjusterLargeur();
    return e;
  };
  CBDateDeletePassages = boite("CBDateDeletePassages", "Suppression des passages jusqu'au", false);
  EditDateDeletePassages = date("EditDateDeletePassages");
  g->addWidget(CBDateDeletePassages, ligne, 0, 1, 2);
  g->addWidget(EditDateDeletePassages, ligne++, 2);
  CBDateDeleteMouvements = boite("CBDateDeleteMouvements", "Suppression des mouvements financiers jusqu'au", false);
  EditDateDeleteMouvements = date("EditDateDeleteMouvements");
  g->addWidget(CBDateDeleteMouvements, ligne, 0, 1, 2);
  g->addWidget(EditDateDeleteMouvements, ligne++, 2);
  CBDivisionTempo = boite("CBDivisionTempo", "Transfert des fiches dans une division temporaire", true);
  g->addWidget(CBDivisionTempo, ligne++, 0, 1, 3);
  CheckBoxTempoEleves = boite("CheckBoxTempoEleves", "Elèves", true);
  CheckBoxTempoCommensaux = boite("CheckBoxTempoCommensaux", "Commensaux", false);
  auto* sous = new QHBoxLayout;
  sous->setContentsMargins(24, 0, 0, 0);
  sous->addWidget(CheckBoxTempoEleves);
  sous->addWidget(CheckBoxTempoCommensaux);
  sous->addStretch();
  g->addLayout(sous, ligne++, 0, 1, 3);
  CBDeleteRegimeEleve = boite("CBDeleteRegimeEleve", "Suppression des régimes sur les fiches des élèves", false);
  g->addWidget(CBDeleteRegimeEleve, ligne++, 0, 1, 3);
  CBDeleteSuplAcces = boite("CBDeleteSuplAcces", "Suppression des accès individu ", false);
  g->addWidget(CBDeleteSuplAcces, ligne++, 0, 1, 3);
  CBDeleteLimitAcces = boite("CBDeleteLimitAcces", "Suppression des accès exclusifs ", false);
  g->addWidget(CBDeleteLimitAcces, ligne++, 0, 1, 3);
  CBKeepSoldeAntEleveForfait =
      boite("CBKeepSoldeAntEleveForfait", "Reprise soldes antérieurs de restauration pour élèves au forfait ", true);
  g->addWidget(CBKeepSoldeAntEleveForfait, ligne++, 0, 1, 3);
  CBResetBourses = boite("CBResetBourses", "Remise à zéro des bourses et remises de principe", false);
  g->addWidget(CBResetBourses, ligne++, 0, 1, 3);
  RGDeleteEleves = new QGroupBox(S("Suppression des élèves"), Panel1);
  RGDeleteEleves->setObjectName(S("RGDeleteEleves"));
  auto* rg = new QHBoxLayout(RGDeleteEleves);
  const char* choix[3] = {"Aucun", "Tous", "Sauf boursiers"};
  // The position of a choice is the value given to SupprimerEleves: 0 none, 1 all, 2 all but
  // scholarship holders. Changing the order here would change who is deleted.
  for (int i = 0; i < 3; ++i) {
    RGDeleteElevesItems[i] = new QRadioButton(S(choix[i]), RGDeleteEleves);
    rg->addWidget(RGDeleteElevesItems[i]);
  }
  RGDeleteElevesItems[0]->setChecked(true);
  g->addWidget(RGDeleteEleves, ligne++, 0, 1, 3);
  CBdeleteCommensaux = boite("CBdeleteCommensaux", "Suppression des commensaux", false);
  g->addWidget(CBdeleteCommensaux, ligne++, 0, 1, 3);
  CheckBoxCopierCalendrier = boite("CheckBoxCopierCalendrier", "Recopier les calendriers d'accès des individus ", true);
  g->addWidget(CheckBoxCopierCalendrier, ligne++, 0, 1, 3);
  CheckBoxProduitSolder = boite("CheckBoxProduitSolder", "Suppression des produits soldés, affectés avant le :", true);
  CheckBoxProduitSolder->setToolTip(S("Les produits non soldés ne sont jamais supprimés"));
  EditDateProduitSolder = date("EditDateProduitSolder");
  g->addWidget(CheckBoxProduitSolder, ligne, 0, 1, 2);
  g->addWidget(EditDateProduitSolder, ligne++, 2);
  g->setColumnStretch(1, 1);
  // Connected after the boxes received their initial checks, so the first state of the two
  // sub-options is set by the direct call at the end of the constructor.
  connect(CBDivisionTempo, &QCheckBox::toggled, this, [this] { CBDivisionTempoClick(); });

  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(Valider);
  boutons->addWidget(Annuler);
  auto* l = new QVBoxLayout(this);
  l->addWidget(Panel1);
  l->addWidget(Gauge1);
  l->addWidget(LabelMsg);
  l->addStretch();
  l->addLayout(boutons);
  Gauge1->hide();

  installerMoteur(std::make_unique<TClotureAnnuelle>(this));
  // Asked of the engine, hence after installerMoteur. Without product links the box and its date
  // are hidden, and TransmettreOptions reads that hidden state although the box remains checked.
  const bool produits = Moteur().FraisLienExistent();
  CheckBoxProduitSolder->setVisible(produits);
  EditDateProduitSolder->setVisible(produits);
  CBDivisionTempoClick();
  resize(505, sizeHint().height());
}

TFClotureAnnu::~TFClotureAnnu() = default;

// The cast holds because this window's constructor installs a TClotureAnnuelle and no other
// engine.
TClotureAnnuelle& TFClotureAnnu::MoteurAnnuel() const { return static_cast<TClotureAnnuelle&>(Moteur()); }

int TFClotureAnnu::RGDeleteElevesIndex() const {
  for (int i = 0; i < 3; ++i)
    if (RGDeleteElevesItems[i]->isChecked()) return i;
  // With no button checked, the answer is the choice that deletes nobody.
  return 0;
}

void TFClotureAnnu::CBDivisionTempoClick() {
  // Disabling leaves the checks as they were, so they come back when the main box is checked
  // again. TransmettreOptions therefore has to test the main box as well.
  CheckBoxTempoEleves->setEnabled(CBDivisionTempo->isChecked());
  CheckBoxTempoCommensaux->setEnabled(CBDivisionTempo->isChecked());
}

void TFClotureAnnu::TransmettreOptions(TClotureAnnuelle& m) {
  // An unchecked box gives an empty date, which the engine reads as nothing to purge, whatever day
  // the edit shows.
  const auto dateSi = [](QCheckBox* c, TZyldateEdit* e) { return c->isChecked() ? e->Date() : DateTime(); };
  m.DatePassages = dateSi(CBDateDeletePassages, EditDateDeletePassages);
  m.DateMouvements = dateSi(CBDateDeleteMouvements, EditDateDeleteMouvements);
  // Both boxes are needed: with the main one unchecked, a sub-option still checked but disabled
  // must not move anybody.
  m.TempoEleves = CBDivisionTempo->isChecked() && CheckBoxTempoEleves->isChecked();
  m.TempoCommensaux = CBDivisionTempo->isChecked() && CheckBoxTempoCommensaux->isChecked();
  m.SupprimerRegimesEleves = CBDeleteRegimeEleve->isChecked();
  m.SupprimerAccesIndividu = CBDeleteSuplAcces->isChecked();
  m.SupprimerAccesExclusifs = CBDeleteLimitAcces->isChecked();
  m.ReporterSoldesForfait = CBKeepSoldeAntEleveForfait->isChecked();
  m.RazBourses = CBResetBourses->isChecked();
  m.SupprimerEleves = RGDeleteElevesIndex();
  m.SupprimerCommensaux = CBdeleteCommensaux->isChecked();
  m.CopierCalendriers = CheckBoxCopierCalendrier->isChecked();
  // Hidden without assigned products: none to delete.
  m.DateProduitsSoldes = !CheckBoxProduitSolder->isHidden() ? dateSi(CheckBoxProduitSolder, EditDateProduitSolder)
                                                            : DateTime();
}

void TFClotureAnnu::avantArmer() {
  // Takes the shared calculation module as it stands at this moment, and keeps the engine's
  // present one when there is no shared module, so a module already set is not replaced by null.
  Moteur().SetCalculSoldes(CalculSoldes() ? CalculSoldes() : Moteur().CalculSoldes());
  TransmettreOptions(MoteurAnnuel());
  // Hidden since the constructor, the gauge appears when the run is armed; a progress report of 0
  // hides it again.
  Gauge1->show();
  resize(550, height());
}

// Called after each message and progress report, so the label and gauge can repaint while the run
// occupies the thread.
void TFClotureAnnu::rafraichir() { RunPendingEvents(); }

// ------------------------------------------------------------------ registry

void EnregistrerFenetresCloture() {
  EnregistrerDialogue<TFClotureT>("TFClotureT");
  EnregistrerDialogue<TFClotureAnnu>("TFClotureAnnu");
}
