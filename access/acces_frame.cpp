/*
 * Fills a grid with the access rules of one individual or one group, deletes the selected rule,
 * and offers a modal list of prestations to pick from. The frame keeps its last request in
 * Individu, Regroupement and Groupe so that a deletion can run the same load again. Both load
 * methods end in ouvrir, which rebuilds the rows and stores on each first cell the values a
 * deletion needs. The windows set the filter before the load, since the SQL is built from it. They
 * are locals of one call, shown through a replaceable Montrer hook or else by exec().
 */
#include "access/acces_frame.h"
#include "foundation/ui/form_modale.h"
#include "access/details_acces.h"
#include "app/data/cdm.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/base/errors.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

// Empty by default, so exec() is used. The hook is static: a test that sets it has to clear it
// again, or later windows use it too.
std::function<void(TFormAcces&)> TFormAcces::Montrer;
std::function<int(TFChoixPrestation&)> TFChoixPrestation::Montrer;

// Nothing is loaded here: the rows come with the first Charger call. The widgets get the frame as
// parent, so Qt deletes them with it.
TFrameAcces::TFrameAcces(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FrameAcces"));
  resize(688, 270);
  labelPrestation = new QLabel(this);
  labelPrestation->setObjectName(QStringLiteral("labelPrestation"));
  labelPrestation->setGeometry(4, 4, 460, 20);
  QFont gras = labelPrestation->font();
  gras.setBold(true);
  labelPrestation->setFont(gras);
  ButtonAdd = new QPushButton(QStringLiteral("nouvel accés"), this);
  ButtonAdd->setObjectName(QStringLiteral("ButtonAdd"));
  ButtonAdd->setGeometry(486, 2, 96, 24);
  Buttondel = new QPushButton(QStringLiteral("Supprimer"), this);
  Buttondel->setObjectName(QStringLiteral("Buttondel"));
  Buttondel->setGeometry(588, 2, 96, 24);
  ZyldbGrid1 = new QTableWidget(this);
  ZyldbGrid1->setObjectName(QStringLiteral("ZyldbGrid1"));
  ZyldbGrid1->setGeometry(0, 30, 683, 240);
  const QStringList colonnes{QStringLiteral("Origine"), QStringLiteral("Type"), QStringLiteral("Prestation"),
                             QStringLiteral("Début"),   QStringLiteral("Fin"),  QStringLiteral("Lu"),
                             QStringLiteral("Ma"),      QStringLiteral("Me"),   QStringLiteral("Je"),
                             QStringLiteral("Ve"),      QStringLiteral("Sa"),   QStringLiteral("Di"),
                             QStringLiteral("Lecteur")};
  ZyldbGrid1->setColumnCount(colonnes.size());
  ZyldbGrid1->setHorizontalHeaderLabels(colonnes);
  ZyldbGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ZyldbGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ZyldbGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  ZyldbGrid1->verticalHeader()->hide();
  // One width per title, in the same order. The loop reads as many widths as there are titles, so
  // a new column needs an entry in both lists, and the fixed column numbers in ouvrir must follow.
  // The widths add up to 656 of the grid's 683 pixels.
  const int largeurs[] = {80, 100, 110, 44, 44, 24, 24, 24, 24, 24, 24, 24, 110};
  for (int c = 0; c < colonnes.size(); ++c) ZyldbGrid1->setColumnWidth(c, largeurs[c]);
  ZyldbGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

  Popup = new QMenu(this);
  MenuDisplayAcces = Popup->addAction(QStringLiteral("Afficher accés"));
  MenuAdd = Popup->addAction(QStringLiteral("Ajouter un accés"));
  MenuAdd->setVisible(false);
  MenuModify = Popup->addAction(QStringLiteral("Modifier l'accès"));
  MenuModify->setVisible(false);
  MenuDelete = Popup->addAction(QStringLiteral("Supprimer l'accés"));
  // The right to delete is asked again at each opening, because the host's answer may have changed
  // since the last load. A table gives this position in viewport coordinates; mapped from the grid
  // itself, the menu would be off by the header's height.
  connect(ZyldbGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    MenuDelete->setEnabled(PeutSupprimer());
    Popup->popup(ZyldbGrid1->viewport()->mapToGlobal(p));
  });
  // Both ways of deleting end in ButtondelClick, which checks the right itself and does not count
  // on the button being hidden or the item disabled.
  connect(MenuDelete, &QAction::triggered, this, GuardedSlot([this] { ButtondelClick(); }));
  connect(Buttondel, &QPushButton::clicked, this, GuardedSlot([this] { ButtondelClick(); }));
  // OnAfficherAcces is looked up when the user acts, so the host can bind it after construction;
  // unbound, the menu item and the double click do nothing.
  auto afficher = GuardedSlot([this] {
    if (OnAfficherAcces) OnAfficherAcces();
  });
  connect(MenuDisplayAcces, &QAction::triggered, this, afficher);
  connect(ZyldbGrid1, &QTableWidget::cellDoubleClicked, this, afficher);
}

// On a new frame Individu is still 0, so this only stores the filter and sets the caption, and the
// load that follows runs the first query.
void TFrameAcces::SetFiltre(int service, int prestation) {
  ServiceFiltre = service;
  PrestationFiltre = prestation;
  labelPrestation->setText(ListeAcces::Legende(service, prestation));
  if (Individu > 0) ChargerIndividu(Individu);
}

void TFrameAcces::ChargerIndividu(int individu) {
  Individu = individu;
  // 0 marks the individual's view and 4 the group's; ButtondelClick chooses its reload by this
  // value.
  Regroupement = 0;
  // IdCourant() is evaluated before ouvrir clears the rows, so the selected rule stays selected if
  // it is still in the new list.
  ouvrir(ListeAcces::SQLIndividu(individu, ServiceFiltre, PrestationFiltre), IdCourant());
}

void TFrameAcces::ChargerGroupe(int individu, int groupe) {
  Individu = individu;
  // -1 asks for the individual's own group. Groupe keeps the number found, for the reload after a
  // deletion.
  if (groupe == -1) {
    groupe = ListeAcces::GroupeIndividu(individu);
  }
  Regroupement = 4;
  Groupe = groupe;
  ouvrir(ListeAcces::SQLGroupe(groupe, ServiceFiltre, PrestationFiltre));
}

// The data set lives for this call only and the cells hold copies, so a later change in the
// database shows only after another load.
void TFrameAcces::ouvrir(const QString& sql, int idAGarder) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(sql);
  ZyldbGrid1->setRowCount(0);
  const QColor clair(255, 255, 225);
  // -1 until a row matches idAGarder. If several rows carry that id the first one wins; if none
  // does, as after its deletion, row 0 is selected.
  int ligneGardee = -1;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    const int r = ZyldbGrid1->rowCount();
    ZyldbGrid1->insertRow(r);
    const int id = ds.FieldByName(QStringLiteral("ID")).AsInteger();
    const int regroupement = ds.FieldByName(QStringLiteral("REGROUPEMENT")).AsInteger();
    auto cellule = [&](int c, const QString& t) {
      auto* item = new QTableWidgetItem(t);
      ZyldbGrid1->setItem(r, c, item);
      return item;
    };
    QTableWidgetItem* premiere = cellule(0, ds.FieldByName(QStringLiteral("FROMDES")).AsString());
    // The rule's id and its regroupement travel on the first cell; IdCourant and ButtondelClick
    // read them back from column 0 under the same two roles.
    premiere->setData(Qt::UserRole, id);
    premiere->setData(Qt::UserRole + 1, regroupement);
    cellule(1, ListeAcces::TypeTexte(regroupement, ds.FieldByName(QStringLiteral("TYPE_ACCES")).AsInteger()));
    cellule(2, ds.FieldByName(QStringLiteral("PRESTATION")).AsString());
    cellule(3, ds.FieldByName(QStringLiteral("DEBUT")).AsDateTime().toString(QStringLiteral("hh:mm")));
    cellule(4, ds.FieldByName(QStringLiteral("FIN")).AsDateTime().toString(QStringLiteral("hh:mm")));
    // In column order: k = 0 puts LUNDI in column 5, k = 6 puts DIMANCHE in column 11, just before
    // the reader in column 12.
    const char* jours[] = {"LUNDI", "MARDI", "MERCREDI", "JEUDI", "VENDREDI", "SAMEDI", "DIMANCHE"};
    for (int k = 0; k < 7; ++k) {
      // A day that is off still gets a cell, with an empty text, because the pale background is
      // set on the item.
      QTableWidgetItem* j =
          cellule(5 + k, ds.FieldByName(QLatin1String(jours[k])).AsInteger() == 1 ? QStringLiteral("X") : QString());
      j->setBackground(clair);
      j->setTextAlignment(Qt::AlignCenter);
    }
    cellule(12, ds.FieldByName(QStringLiteral("LECTEUR")).AsString());
    if (id == idAGarder && ligneGardee < 0) ligneGardee = r;
  }
  if (ZyldbGrid1->rowCount() > 0) ZyldbGrid1->selectRow(ligneGardee >= 0 ? ligneGardee : 0);
  MenuDelete->setEnabled(PeutSupprimer());
}

int TFrameAcces::IdCourant() const {
  const int r = ZyldbGrid1->currentRow();
  // No current row gives 0, and so does a row whose first cell is not set, which would be a null
  // pointer below.
  if (r < 0 || !ZyldbGrid1->item(r, 0)) return 0;
  return ZyldbGrid1->item(r, 0)->data(Qt::UserRole).toInt();
}

// The values are read from the row before the deletion, and the grid is reloaded only when
// SupprimerAccesIndividu returns true; otherwise rows and selection stay as they are.
void TFrameAcces::ButtondelClick() {
  if (!PeutSupprimer()) return;
  const int r = ZyldbGrid1->currentRow();
  const int id = IdCourant();
  if (id == 0) return;
  const int regroupement = ZyldbGrid1->item(r, 0)->data(Qt::UserRole + 1).toInt();
  if (ListeAcces::SupprimerAccesIndividu(id, regroupement)) {
    if (Regroupement == 4) ChargerGroupe(Individu, Groupe);
    else ChargerIndividu(Individu);
  }
}

// ---------------------------------------------------------------- the window

TFormAcces::TFormAcces(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormAcces"));
  setWindowTitle(QStringLiteral("Accès"));
  resize(700, 320);
  FrameAcces1 = new TFrameAcces(this);
  FrameAcces1->setObjectName(QStringLiteral("FrameAcces1"));
  FrameAcces1->setGeometry(6, 4, 688, 270);
  Fermer = new QPushButton(QStringLiteral("  Fermer"), this);
  Fermer->setObjectName(QStringLiteral("Fermer"));
  Fermer->setGeometry(594, 284, 100, 28);
  connect(Fermer, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

namespace {
void montrer(TFormAcces& f) {
  if (TFormAcces::Montrer) TFormAcces::Montrer(f);
  else f.exec();
}
}  // namespace

// The permission holds its own copy of boutons and is set before the load, because ouvrir already
// asks it when it enables the menu item.
void TFormAcces::AfficherAccesIndividu(int individu, int service, bool boutons, int prestation) {
  TFormAcces f;
  // Without its buttons the window only shows: its pop-up deletes nothing either.
  f.FrameAcces1->SuppressionPermise = [boutons] { return boutons; };
  f.FrameAcces1->SetFiltre(service, prestation);
  f.FrameAcces1->ChargerIndividu(individu);
  f.FrameAcces1->ButtonAdd->setVisible(boutons);
  f.FrameAcces1->Buttondel->setVisible(boutons);
  montrer(f);
}

// A groupe of -1 is passed on as it is: ChargerGroupe then looks up the individual's group.
void TFormAcces::AfficherAccesGroupe(int individu, int service, bool boutons, int groupe, int prestation) {
  TFormAcces f;
  f.FrameAcces1->SuppressionPermise = [boutons] { return boutons; };
  f.FrameAcces1->SetFiltre(service, prestation);
  f.FrameAcces1->ChargerGroupe(individu, groupe);
  f.FrameAcces1->ButtonAdd->setVisible(boutons);
  f.FrameAcces1->Buttondel->setVisible(boutons);
  montrer(f);
}

// ---------------------------------------------------------------- the chooser

TFChoixPrestation::TFChoixPrestation(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FChoixPrestation"));
  setWindowTitle(QStringLiteral("Prestation"));
  // The two lines of explanation wrap: under the program's skin neither
  // holds on one line of the window's width.
  LabelChoixPrestation = new QLabel(
      QStringLiteral("Veuillez confirmer le choix de la prestation associée à la série de passages suivants "), this);
  LabelChoixPrestation->setWordWrap(true);
  SkinLabel1 = new QLabel(
      QStringLiteral("L'heure du passage ne correspond pas à une prestation ou correspond à plusieurs prestations "), this);
  SkinLabel1->setWordWrap(true);
  LabelDateheure = new QLabel(this);
  PrestationCB = new QListWidget(this);
  PrestationCB->setObjectName(QStringLiteral("PrestationCB"));
  PrestationCB->setMinimumHeight(150);
  OK = new QPushButton(QStringLiteral("OK"), this);
  OK->setDefault(true);
  OK->setMinimumWidth(90);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(OK);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(10, 6, 10, 10);
  l->addWidget(LabelChoixPrestation);
  l->addWidget(SkinLabel1);
  l->addWidget(LabelDateheure);
  l->addWidget(PrestationCB, 1);
  l->addLayout(boutons);
  resize(440, 320);
  connect(OK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(PrestationCB, &QListWidget::itemDoubleClicked, this, [this] { done(QDialog::Accepted); });
  // The shared prestation list is put back as it was when the window goes:
  // the régime editor reads it afterwards.
  if (Tcdm* c = cdm()) {
    // Text and state are saved apart, since a filter text can be present while filtering is off.
    // If the list is opened here, it stays open afterwards.
    filtreAvant_ = c->PrestationCDS.Filter();
    filtreActifAvant_ = c->PrestationCDS.Filtered();
    c->PrestationCDS.SetFilter(QStringLiteral("service=1"));
    c->PrestationCDS.SetFiltered(true);
    if (!c->PrestationCDS.Active()) c->PrestationCDS.Open();
  }
}

TFChoixPrestation::~TFChoixPrestation() {
  if (Tcdm* c = cdm()) {
    // Filtering goes off before the text changes and its former state comes back last, so the list
    // is never filtered by a mix of both settings.
    c->PrestationCDS.SetFiltered(false);
    c->PrestationCDS.SetFilter(filtreAvant_);
    c->PrestationCDS.SetFiltered(filtreActifAvant_);
  }
}

void TFChoixPrestation::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  AppliquerSkinFormModale(this);
}

// Escape ends with Rejected, which ChoisirPrestation turns into 0; other keys keep QDialog's
// handling, such as Enter for the default button.
void TFChoixPrestation::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    done(QDialog::Rejected);
    return;
  }
  QDialog::keyPressEvent(e);
}

int ChoisirPrestation(const QStringList& ids) {
  TFChoixPrestation f;
  // Texts that are not whole numbers are dropped: "3", "x", "5" gives 3 and 5. If none is left,
  // the request is the same as for an empty list.
  QList<int> propres;
  for (const QString& id : ids) {
    bool ok = false;
    const int v = id.toInt(&ok);
    if (ok) propres << v;
  }
  for (const auto& [id, designation] : ListeAcces::PrestationsAChoisir(propres)) {
    // Built with the list as parent, the item is added to it and owned by it.
    auto* item = new QListWidgetItem(designation, f.PrestationCB);
    item->setData(Qt::UserRole, id);
  }
  // The first row is preselected, so OK without a click returns it.
  if (f.PrestationCB->count()) f.PrestationCB->setCurrentRow(0);
  f.LabelChoixPrestation->clear();
  f.SkinLabel1->clear();
  QFont police = f.LabelDateheure->font();
  police.setPointSize(10);
  f.LabelDateheure->setFont(police);
  f.LabelDateheure->setText(QStringLiteral("Choisissez une prestation "));
  const int resultat = TFChoixPrestation::Montrer ? TFChoixPrestation::Montrer(f) : f.exec();
  // An empty list has no current item, so OK gives 0 there as well.
  if (resultat != QDialog::Accepted || !f.PrestationCB->currentItem()) return 0;
  return f.PrestationCB->currentItem()->data(Qt::UserRole).toInt();
}
