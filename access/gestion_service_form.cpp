/*
 * Shows the services as rows with a tick, keeps the ticks as pending edits of the dataset, and
 * writes them together on confirmation. A show that the program asked for runs FormShow, which
 * reads the rows again and rebuilds the grid; a toggled box goes through caseCochee to the record
 * at the same position. Accepting and rejecting both end in done, which closes the dataset and has
 * the wallet module reload its services. Grid rows and records are matched by position alone, so
 * the dataset's order must not change while the window is open.
 */
#include "access/gestion_service_form.h"
#include "app/session/droits_actions.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/update_delta.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/data/sql_connection.h"
#include <QtGui/QShowEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

namespace {
// Row height in pixels; with ten visible rows the scroll area is 10 * 26 + 4 = 264 high.
constexpr int HauteurLigne = 26;
constexpr int LignesVisibles = 10;
}  // namespace

TFGestionService::TFGestionService(QWidget* parent) : QDialog(parent) {
  setObjectName(S("FGestionService"));
  setWindowTitle(S("Services"));
  setModal(true);
  setFixedSize(330, 400);
  Label1 = new QLabel(S("Liste des services gérés par l'application."), this);
  Label1->setObjectName(S("Label1"));
  Label1->setGeometry(12, 8, 306, 20);
  DBCtrlGrid1 = new QScrollArea(this);
  DBCtrlGrid1->setObjectName(S("DBCtrlGrid1"));
  DBCtrlGrid1->setGeometry(12, 32, 306, LignesVisibles * HauteurLigne + 4);
  DBCtrlGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  DBCtrlGrid1->setWidgetResizable(false);
  CheckBoxOneService = new QCheckBox(S("Gestion financière avec un seul service"), this);
  CheckBoxOneService->setObjectName(S("CheckBoxOneService"));
  CheckBoxOneService->setGeometry(12, 302, 306, 20);
  CheckBoxOneService->setEnabled(false);
  CheckBoxOneService->hide();
  labelOneService = new QLabel(this);
  labelOneService->setObjectName(S("labelOneService"));
  labelOneService->setGeometry(12, 302, 306, 40);
  labelOneService->setWordWrap(true);
  QFont gras = labelOneService->font();
  gras.setBold(true);
  labelOneService->setFont(gras);
  Valider = new QPushButton(S("Valider"), this);
  Valider->setObjectName(S("Valider"));
  Valider->setGeometry(70, 356, 90, 30);
  Annuler = new QPushButton(S("Annuler"), this);
  Annuler->setObjectName(S("Annuler"));
  Annuler->setGeometry(170, 356, 90, 30);
  // A refused tick is said and kept: the window stays open on it.
  sds.OnReconcileError = [](ClientDataSet&, const UpdateError& e) {
    AfficheMessage(e.message);
    return ReconcileAction::Skip;
  };
  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, GuardedClick([this] { AnnulerClick(); }));
  // Changed by the profiles the parameters are shown to (function 4).
  Valider->setEnabled(FonctionAccordee(FonctionParametres));
}

TFGestionService::~TFGestionService() = default;

void TFGestionService::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, for instance on restoring a minimised window;
  // reloading then would lose the pending ticks.
  if (!event->spontaneous()) {
    try {
      FormShow();
    } catch (...) {
      // An exception must not travel through Qt's event dispatch, so it is displayed here.
      ExceptionBoundary::afficher(std::current_exception());
    }
  }
}

void TFGestionService::FormShow() {
  // Rearms the closing work of done, as the same window object can be shown again.
  fermee_ = false;
  sds.SetConnection(GlobalSQLConnection());
  sds.OpenSQL(S("select * from SERVICE"));
  remplirGrille();
  labelOneService->clear();
  try {
    TZylSimpleDataSet q;
    q.SetConnection(GlobalSQLConnection());
    q.OpenSQL(S("select FINANCE_ONE_SERVICE from PARAMETRES_GENERAUX"));
    if (!q.IsEmpty() && !q.Fields(0).IsNull() && q.Fields(0).AsInteger() == 1) {
      labelOneService->setText(S("La gestion financière sur service unique est activée"));
      CheckBoxOneService->setChecked(true);
    }
    q.Close();
  } catch (const std::exception&) {
    // An older database without the setting: the label says nothing.
  }
}

void TFGestionService::remplirGrille() {
  // Deleting the container deletes its child rows too, so both lists of pointers are emptied with
  // it.
  delete grille_;
  Designations.clear();
  CasesActif.clear();
  grille_ = new QWidget;
  grille_->setObjectName(S("Lignes"));
  const int largeur = DBCtrlGrid1->viewport()->width();
  int ligne = 0;
  for (sds.First(); !sds.Eof(); sds.Next(), ++ligne) {
    auto* fond = new QFrame(grille_);
    fond->setGeometry(0, ligne * HauteurLigne, largeur, HauteurLigne);
    fond->setFrameShape(QFrame::StyledPanel);
    auto* nom = new QLabel(sds.FieldByName(S("DESIGNATION")).AsString(), fond);
    nom->setObjectName(S("DESIGNATION_%1").arg(ligne));
    nom->setGeometry(8, 3, 180, 20);
    auto* actif = new QCheckBox(S("Actif"), fond);
    actif->setObjectName(S("ACTIF_%1").arg(ligne));
    actif->setGeometry(200, 3, 80, 20);
    const Field& f = sds.FieldByName(S("ACTIF"));
    // The state is set before toggled is connected, so filling the grid does not go through
    // caseCochee and creates no edit. A null ACTIF shows as unticked.
    actif->setChecked(!f.IsNull() && f.AsInteger() == 1);
    actif->setEnabled(FonctionAccordee(FonctionParametres));
    connect(actif, &QCheckBox::toggled, this, GuardedSlot([this, ligne](bool c) { caseCochee(ligne, c); }));
    Designations << nom;
    CasesActif << actif;
  }
  // The area does not resize its widget, so the height is set here: 14 services give 14 * 26 =
  // 364, more than the 264 of the area, and it scrolls.
  grille_->resize(largeur, ligne * HauteurLigne);
  DBCtrlGrid1->setWidget(grille_);
  sds.First();
}

void TFGestionService::caseCochee(int ligne, bool coche) {
  // Row n of the grid is n records after the first: row 3 is reached by First, then MoveBy(3).
  sds.First();
  sds.MoveBy(ligne);
  sds.Edit();
  sds.FieldByName(S("ACTIF")).SetAsInteger(coche ? 1 : 0);
  sds.Post();
}

void TFGestionService::ValiderClick() {
  // The right is required again at the click, whatever the state of the button.
  ExigerDroitFonction(FonctionParametres);
  if (sds.Active()) {
    if (sds.IsEditing()) sds.Post();
    // All or nothing: a refused row leaves every tick unwritten, and the
    // window open to say so.
    if (sds.ApplyUpdates(0) > 0) return;
  }
  accept();
}

void TFGestionService::AnnulerClick() { reject(); }

void TFGestionService::FormClose() {
  if (TCDMMonnaie* m = CDMMonnaie()) m->ChargerServicesUtilises();
}

void TFGestionService::done(int resultat) {
  // Runs the closing work once per showing, even if done is called again.
  if (!fermee_) {
    fermee_ = true;
    if (sds.Active()) {
      if (sds.IsEditing()) sds.Cancel();
      sds.Close();
    }
    try {
      FormClose();
    } catch (...) {
      ExceptionBoundary::afficher(std::current_exception());
    }
  }
  QDialog::done(resultat);
}
