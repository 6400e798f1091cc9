/*
 * Drives three settings windows: the VAT rates, the meal-credit threshold of each regime, and the
 * holiday plan of one regime. The first two show a list object in a grid and save through it on
 * "Valider", while "Annuler" reloads it from the database. The VAT grid is edited freely and read
 * back as a whole when saved; the threshold grid hands each accepted edit to its list at once. In
 * both, the right to edit is tested when the window opens, to disable controls, and demanded again
 * by Valider. The windows hold the connection by reference, so it must outlive them.
 */
#include "terminals/passages/editeurs_passages_forms.h"
#include <algorithm>
#include "access/planning_acces_frame.h"
#include "app/session/droits_actions.h"
#include "foundation/common/pourcentage_saisi.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/skin_unit.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field_value.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/statement.h"
#include <QtGui/QCloseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>

namespace {
// A null pointer falls back to the global connection. With neither, the throw comes from the
// constructor's initializer list, before any widget is made.
SqlConnection& connexionOuGlobale(SqlConnection* c) {
  if (c) return *c;
  SqlConnection* g = GlobalSQLConnection();
  if (!g) throw Error(S("Aucune connexion à la base"));
  return *g;
}

// The parent owns the button and deletes it; callers keep a plain pointer.
QPushButton* bouton(QWidget* parent, const char* nom, const char* texte, int x, int y, int l = 80) {
  auto* b = new QPushButton(S(texte), parent);
  b->setObjectName(S(nom));
  b->setGeometry(x, y, l, 26);
  return b;
}
}  // namespace

// ---------------------------------------------------------------- VAT rates

TFtauxTVA::TFtauxTVA(const Creation& creation, SqlConnection* connexion)
    : TFrmModele(creation), connexion_(connexionOuGlobale(connexion)), liste_(connexion_) {
  // Builds the widgets without reading the database: the rates are loaded in FormShow.
  setObjectName(S("FtauxTVA"));
  setWindowTitle(S("Taux de TVA"));
  resize(260, 300);
  ButtonInserer = bouton(this, "ButtonInserer", "+", 10, 8, 30);
  ButtonSupprimer = bouton(this, "ButtonSupprimer", "-", 44, 8, 30);
  Grille = new QTableWidget(0, 1, this);
  Grille->setObjectName(S("Grille"));
  Grille->setHorizontalHeaderLabels({S("Taux")});
  Grille->horizontalHeader()->setStretchLastSection(true);
  Grille->setGeometry(10, 40, 240, 210);
  ButtonValider = bouton(this, "ButtonValider", "Valider", 80, 262);
  ButtonAnnuler = bouton(this, "ButtonAnnuler", "Annuler", 170, 262);
  connect(ButtonInserer, &QPushButton::clicked, this, GuardedSlot([this] { Inserer(); }));
  connect(ButtonSupprimer, &QPushButton::clicked, this, GuardedSlot([this] { SupprimerLigne(); }));
  connect(ButtonValider, &QPushButton::clicked, this, GuardedClick([this] { Valider(); }));
  connect(ButtonAnnuler, &QPushButton::clicked, this, GuardedSlot([this] { Annuler(); }));
}

TFtauxTVA::~TFtauxTVA() = default;

// Each call reads the rates again, so rows edited but not saved are replaced by what the database
// holds.
void TFtauxTVA::FormShow() {
  TFrmModele::FormShow();
  // The rates are the installation's parameters: their right edits them.
  const bool parametres = FonctionAccordee(FonctionParametres);
  for (QPushButton* b : {ButtonInserer, ButtonSupprimer, ButtonValider}) b->setEnabled(parametres);
  liste_.Charger();
  afficher();
}

// Setting the row count first drops surplus rows; setItem then deletes the item it replaces, so
// repeated calls leak nothing.
void TFtauxTVA::afficher() {
  Grille->setRowCount(int(liste_.Taux.size()));
  for (int i = 0; i < liste_.Taux.size(); ++i)
    Grille->setItem(i, 0, new QTableWidgetItem(MontantToStr(liste_.Taux[i])));
}

// The new row exists in the grid alone until Valider. insertRow creates no item, so an empty one
// is set for editItem to open; left blank, the row is skipped when saving.
void TFtauxTVA::Inserer() {
  const int r = Grille->rowCount();
  Grille->insertRow(r);
  Grille->setItem(r, 0, new QTableWidgetItem(QString()));
  Grille->setCurrentCell(r, 0);
  Grille->editItem(Grille->item(r, 0));
}

void TFtauxTVA::SupprimerLigne() {
  // currentRow is -1 when no cell is current. The removal reaches the table at the next Valider.
  if (Grille->currentRow() >= 0) Grille->removeRow(Grille->currentRow());
}

// Rates are gathered in a local list first: one bad row throws while liste_ and the table are
// still untouched.
void TFtauxTVA::Valider() {
  ExigerDroitFonction(FonctionParametres);
  QList<Money> taux;
  for (int r = 0; r < Grille->rowCount(); ++r) {
    // A cell that has no item counts as blank, like one holding spaces.
    const QString texte = Grille->item(r, 0) ? Grille->item(r, 0)->text().trimmed() : QString();
    if (texte.isEmpty()) continue;
    // For example 5.50 passes, 5.567 is refused because it rounds to 5.57, and text that is no
    // number gives no value at all.
    const std::optional<Money> t = StrToFloatSoupleVerifie(texte);
    // As TAUX_TVA holds it (numeric(5,2), from 0 to 100): a third decimal
    // would be refused by the database, another rate stored otherwise than typed.
    if (!t || t->round(2) != *t || !PourcentageValide(*t)) {
      // The faulty cell becomes current before the throw, so the user is left on the row to
      // correct.
      Grille->setCurrentCell(r, 0);
      throw TSaisieException(Grille, S("Taux de TVA invalide : ") + texte);
    }
    taux << *t;
  }
  liste_.Taux = taux;
  liste_.Enregistrer();
  // Redrawing from the list drops the blank rows and shows the rates in the usual amount format.
  afficher();
}

void TFtauxTVA::Annuler() {
  liste_.Charger();
  afficher();
}

// ---------------------------------------------------------------- meal-credit alarm

TFormAlarmCreditRepas::TFormAlarmCreditRepas(QWidget* parent, SqlConnection* connexion)
    : TFormModale(parent), connexion_(connexionOuGlobale(connexion)), seuils_(connexion_) {
  // The thresholds are loaded here rather than at showing, after the signals are connected;
  // afficher therefore has to silence the itemChanged handler.
  setObjectName(S("FormAlarmCreditRepas"));
  setWindowTitle(S("Alarme crédits repas"));
  resize(420, 400);
  LabelRegle = new QLabel(TSeuilsAlarme::TexteRegle, this);
  LabelRegle->setObjectName(S("LabelRegle"));
  LabelRegle->setGeometry(10, 6, 400, 40);
  LabelRegle->setWordWrap(true);
  Grille = new QTableWidget(0, 2, this);
  Grille->setObjectName(S("Grille"));
  Grille->setHorizontalHeaderLabels({S("Régime"), S("Seuil")});
  Grille->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  Grille->setColumnWidth(1, 80);
  Grille->setGeometry(10, 50, 300, 300);
  SpinSeuil = new QSpinBox(this);
  SpinSeuil->setObjectName(S("SpinSeuil"));
  // A spin box stops at 99 by default, so a threshold such as 150 needs the wider range.
  SpinSeuil->setRange(-1000000, 1000000);
  SpinSeuil->setGeometry(320, 50, 60, 24);
  ButtonTous = bouton(this, "ButtonTous", "->", 320, 80, 60);
  ButtonValider = bouton(this, "ButtonValider", "Valider", 230, 362);
  ButtonAnnuler = bouton(this, "ButtonAnnuler", "Annuler", 320, 362);
  connect(ButtonTous, &QPushButton::clicked, this, GuardedSlot([this] { ToutRegler(); }));
  connect(ButtonValider, &QPushButton::clicked, this, GuardedClick([this] { Valider(); }));
  connect(ButtonAnnuler, &QPushButton::clicked, this, GuardedSlot([this] { Annuler(); }));
  // itemChanged also fires when the program fills a cell; remplissage_ tells that from typing. The
  // item's row serves as the index in Lignes(), so the grid must keep the list's order.
  connect(Grille, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (remplissage_ || item->column() != 1) return;
    bool ok = false;
    const int seuil = item->text().trimmed().toInt(&ok);
    if (ok) {
      seuils_.SetSeuil(item->row(), seuil);
      return;
    }
    // Not a number: refused, not read as 0 (no alarm); the cell shows the
    // threshold kept.
    const QString saisie = item->text();
    // A copy, taken with value(), which gives a default row instead of failing when the index is
    // out of range.
    const auto ligne = seuils_.Lignes().value(item->row());
    // Without the flag, setText would enter this handler again and pass the old threshold back as
    // an edit.
    remplissage_ = true;
    item->setText(QString::number(ligne.Seuil));
    remplissage_ = false;
    AfficheMessage(S("Le seuil du régime %1 doit être un nombre entier (\"%2\")").arg(ligne.Designation, saisie));
  });
  seuils_.Charger();
  afficher();
  // Opened from the touch panels' window ("Utilitaires"): their right changes the thresholds.
  if (!FonctionAccordee(FonctionOutils)) {
    for (QPushButton* b : {ButtonTous, ButtonValider}) b->setEnabled(false);
    // Disabling the buttons is not enough: a typed cell goes straight to seuils_ and would count
    // as a pending change.
    Grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
  }
}

TFormAlarmCreditRepas::~TFormAlarmCreditRepas() = default;

void TFormAlarmCreditRepas::afficher() {
  remplissage_ = true;
  Grille->setRowCount(int(seuils_.Lignes().size()));
  for (int i = 0; i < seuils_.Lignes().size(); ++i) {
    auto* r = new QTableWidgetItem(seuils_.Lignes()[i].Designation);
    // The designation is for display; removing the editable flag leaves the threshold as the one
    // column to type in.
    r->setFlags(r->flags() & ~Qt::ItemIsEditable);
    Grille->setItem(i, 0, r);
    Grille->setItem(i, 1, new QTableWidgetItem(QString::number(seuils_.Lignes()[i].Seuil)));
  }
  remplissage_ = false;
}

// Changes the list, then redraws the grid from it; the database is written by Valider.
void TFormAlarmCreditRepas::ToutRegler() {
  seuils_.ToutRegler(SpinSeuil->value());
  afficher();
}

void TFormAlarmCreditRepas::Valider() {
  ExigerDroitFonction(FonctionOutils);
  seuils_.Enregistrer();
  // Comes last, so that a failed save throws past it and the window stays open with its changes.
  accept();
}

void TFormAlarmCreditRepas::Annuler() {
  seuils_.Annuler();
  afficher();
}

// Pending changes are settled before the base class closes the window. GuardedSlot returns a
// callable that the last parentheses run at once, keeping the exception handling of the button
// slots.
void TFormAlarmCreditRepas::closeEvent(QCloseEvent* event) {
  GuardedSlot([this] { seuils_.Fermer(); })();
  TFormModale::closeEvent(event);
}

// Escape reaches a QDialog through reject() without a close event, so the question about pending
// changes is needed here too.
void TFormAlarmCreditRepas::reject() {
  GuardedSlot([this] { seuils_.Fermer(); })();
  TFormModale::reject();
}

// ---------------------------------------------------------------- holiday plan

TFormPlanningAccesFerie::TFormPlanningAccesFerie(QWidget* parent, SqlConnection* connexion)
    : QDialog(parent), connexion_(connexionOuGlobale(connexion)) {
  setObjectName(S("FormPlanningAccesFerie"));
  setWindowTitle(S("Planning acces férié"));
  ComboRegime = new QComboBox(this);
  ComboRegime->setObjectName(S("ComboRegime"));
  ComboRegime->setGeometry(10, 10, 250, 24);
  ButtonCharger = bouton(this, "ButtonCharger", "Charger", 270, 9);
  Planning = new TFPlanningAccesFerie(this);
  Planning->setObjectName(S("Planning"));
  // The plan is drawn at its own size: the window fits around it.
  Planning->move(0, 44);
  // 44 is the strip holding the combo box and the button; the button ends at 270 + 80 = 350, which
  // the minimum width of 360 leaves visible.
  setFixedSize(std::max(Planning->width(), 360), 44 + Planning->height());
  // Its rules are the regime's, written at once: only shown to a profile
  // that may not change regimes.
  Planning->SetAccessReadOnly(!DroitAccorde(DomaineRegimes, ActionDroit::Modifier));
  connect(ButtonCharger, &QPushButton::clicked, this, GuardedSlot([this] { Charger(); }));
}

TFormPlanningAccesFerie::~TFormPlanningAccesFerie() = default;

void TFormPlanningAccesFerie::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ApplySkinToForm(this, S("FormEnfant"));
  ApplySkinRecursive(Planning, 0);
  // The list is rebuilt at each showing, so it is cleared first or the regimes would appear twice.
  // Each entry carries its regime's id as data, which Charger reads back.
  ComboRegime->clear();
  for (const auto& [id, designation] : ListeRegimes(connexion_)) ComboRegime->addItem(designation, id);
}

void TFormPlanningAccesFerie::Charger() {
  // The index is -1 when there is no regime to choose.
  if (ComboRegime->currentIndex() < 0) return;
  Planning->SetOwnerFilter(QString(), QString::number(ComboRegime->currentData().toInt()), QString(), QString());
}
