/*
 * Shows the late arrivals of one individual and adds, deletes and prints them. `TTicketsRetard`
 * holds the data, and the grid is a copy in which row i stands for `Retards()[i]`. Clicks go
 * through `action`, which turns an exception into a message. The methods change the data first and
 * then call `afficher`, so that grid and data stay in step. When the frame is not active, loading,
 * adding, deleting and printing return at once.
 */
#include "terminals/fiche/frame_ticket_retard.h"
#include "app/window_classes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/ui/form_helpers.h"
#include "platform/base/message_exception.h"
#include "terminals/badges/requetes_liees.h"
#include "terminals/passages/tickets_retard.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <memory>

#define S QStringLiteral

namespace {

bool serviceRetardUtilise() {
  TCDMMonnaie* monnaie = CDMMonnaie();
  // Without a `TCDMMonnaie` object the service counts as not in use, and the frame is built
  // inactive.
  return monnaie && monnaie->IsServiceUtilise(10);
}

const QString ClePrintTicket = S("CheckBoxPrintTicketRetard");

// The action of a button: its error shown, the frame left as it was.
template <class F>
void action(F&& f) {
  // Qt does not support exceptions leaving a slot, so they stop here. Code that calls the public
  // methods directly bypasses this and receives the exception itself.
  try {
    f();
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
}

}  // namespace

// The service is asked about once, when the frame is built. The other constructor takes the answer
// as an argument and needs no `TCDMMonnaie`.
TFrameTicketRetard::TFrameTicketRetard(QWidget* parent) : TFrameTicketRetard(parent, serviceRetardUtilise()) {}

TFrameTicketRetard::TFrameTicketRetard(QWidget* parent, bool actif)
    : QFrame(parent), donnees_(std::make_unique<TTicketsRetard>(actif)) {
  setObjectName(S("FrameTicketRetard"));
  // The controls must exist before the preference is put into the check box and before `afficher`
  // fills the grid. A preference never stored reads as "0", so the box starts unticked.
  construire();
  if (actif) CheckBoxPrintTicket->setChecked(LireRegistreProgramme(true, ClePrintTicket, S("0")) == S("1"));
  afficher();
}

TFrameTicketRetard::~TFrameTicketRetard() {
  // An inactive frame did not read the preference, so writing here would replace the user's choice
  // with an unticked box. The check box can still be read: Qt deletes child widgets later, in the
  // base class destructor.
  if (Actif()) EcrireRegistreProgramme(true, ClePrintTicket, CheckBoxPrintTicket->isChecked() ? S("1") : S("0"));
}

bool TFrameTicketRetard::Actif() const { return donnees_->Actif(); }

void TFrameTicketRetard::construire() {
  auto bouton = [this](const char* nom, const QString& texte) {
    auto* b = new QPushButton(texte, this);
    b->setObjectName(QString::fromLatin1(nom));
    return b;
  };
  Grille = new QTableWidget(0, 2, this);
  Grille->setObjectName(S("DBGrid"));
  Grille->setHorizontalHeaderLabels({S("Jour"), S("Heure")});
  Grille->setSelectionBehavior(QAbstractItemView::SelectRows);
  // One row at a time, because deleting and printing act on the grid's current row.
  Grille->setSelectionMode(QAbstractItemView::SingleSelection);
  Grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grille->verticalHeader()->hide();
  Grille->horizontalHeader()->setStretchLastSection(true);
  Grille->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grille->setColumnWidth(0, 110);
  auto* labelNombre = new QLabel(S("Nombre"), this);
  DBEditNombre = new QLineEdit(this);
  DBEditNombre->setObjectName(S("DBEditNombre"));
  DBEditNombre->setReadOnly(true);
  DBEditNombre->setFixedWidth(60);
  CheckBoxPrintTicket = new QCheckBox(S("Demander l'impression d'un ticket lors de l'ajout d'un retard ? "), this);
  CheckBoxPrintTicket->setObjectName(S("CheckBoxPrintTicket"));
  ButtonAddNow = bouton("ButtonAddNow", S("ajouter maitenant"));
  Buttonadd = bouton("Buttonadd", S("ajouter à :"));
  RetardDateEdit = new QDateEdit(QDate::currentDate(), this);
  RetardDateEdit->setObjectName(S("RetardDateEdit"));
  RetardDateEdit->setCalendarPopup(true);
  RetardDateEdit->setDisplayFormat(S("dd/MM/yyyy"));
  RetardHeureEdit = new QLineEdit(this);
  RetardHeureEdit->setObjectName(S("RetardHeureEdit"));
  // The mask admits digits only, but not only real hours: "25:70" can be typed, and an untouched
  // field gives ":" as its text. `AjouterA` therefore still has to parse and check it.
  RetardHeureEdit->setInputMask(S("99:99;_"));
  RetardHeureEdit->setFixedWidth(60);
  ButtonDelete = bouton("ButtonDelete", S("Supprimer"));
  ButtonPrint = bouton("ButtonPrint", S("..."));
  ButtonPrint->setToolTip(S("Imprimer un ticket"));
  ButtonEtatTicketRetard = bouton("ButtonEtatTicketRetard", S("..."));
  ButtonEtatTicketRetard->setToolTip(S("Etat des tickets de retard"));
  GroupSuppression = new QGroupBox(S("Suppression des retards"), this);
  GroupSuppression->setObjectName(S("GroupSuppression"));
  CheckBoxbefore = new QCheckBox(S("retards antérieurs à :"), GroupSuppression);
  CheckBoxbefore->setObjectName(S("CheckBoxbefore"));
  DateEdit = new QDateEdit(QDate::currentDate(), GroupSuppression);
  DateEdit->setObjectName(S("DateEdit"));
  DateEdit->setCalendarPopup(true);
  DateEdit->setDisplayFormat(S("dd/MM/yyyy"));
  ButtonDeleteIndividu = new QPushButton(S("..."), GroupSuppression);
  ButtonDeleteIndividu->setObjectName(S("ButtonDeleteIndividu"));
  ButtonDeleteTous = new QPushButton(S("..."), GroupSuppression);
  ButtonDeleteTous->setObjectName(S("ButtonDeleteTous"));
  auto* g = new QGridLayout(GroupSuppression);
  g->addWidget(CheckBoxbefore, 0, 0);
  g->addWidget(DateEdit, 0, 1);
  g->addWidget(new QLabel(S("pour cet individu"), GroupSuppression), 1, 0);
  g->addWidget(ButtonDeleteIndividu, 1, 1, Qt::AlignLeft);
  g->addWidget(new QLabel(S("pour tous les individus"), GroupSuppression), 2, 0);
  g->addWidget(ButtonDeleteTous, 2, 1, Qt::AlignLeft);

  auto* l = new QGridLayout(this);
  l->addWidget(Grille, 0, 0, 8, 1);
  auto* ligneNombre = new QHBoxLayout;
  ligneNombre->addWidget(labelNombre);
  ligneNombre->addWidget(DBEditNombre);
  ligneNombre->addStretch();
  l->addLayout(ligneNombre, 0, 1, 1, 3);
  l->addWidget(ButtonAddNow, 1, 1, 1, 3);
  l->addWidget(Buttonadd, 2, 1);
  l->addWidget(RetardDateEdit, 2, 2);
  l->addWidget(RetardHeureEdit, 2, 3);
  l->addWidget(ButtonDelete, 3, 1, 1, 3);
  auto* lignePrint = new QHBoxLayout;
  lignePrint->addWidget(new QLabel(S("Imprimer un ticket"), this));
  lignePrint->addWidget(ButtonPrint);
  lignePrint->addStretch();
  lignePrint->addWidget(new QLabel(S("Etat"), this));
  lignePrint->addWidget(ButtonEtatTicketRetard);
  l->addLayout(lignePrint, 4, 1, 1, 3);
  l->addWidget(CheckBoxPrintTicket, 5, 1, 1, 3);
  l->addWidget(GroupSuppression, 6, 1, 1, 3);
  // The grid spans rows 0 to 7. Row 7 holds no control and takes the spare height, which keeps the
  // controls on the right packed at the top, while column 0 takes the spare width.
  l->setRowStretch(7, 1);
  l->setColumnStretch(0, 1);

  // Each connection names the frame as its context, so it ends with the frame and the captured
  // `this` cannot outlive it.
  connect(ButtonAddNow, &QPushButton::clicked, this, [this] { action([this] { AjouterMaintenant(); }); });
  connect(Buttonadd, &QPushButton::clicked, this, [this] { action([this] { AjouterA(); }); });
  connect(ButtonDelete, &QPushButton::clicked, this, [this] { action([this] { SupprimerCourant(); }); });
  connect(ButtonDeleteIndividu, &QPushButton::clicked, this, [this] { action([this] { SupprimerPourIndividu(); }); });
  connect(ButtonDeleteTous, &QPushButton::clicked, this, [this] { action([this] { SupprimerPourTous(); }); });
  connect(ButtonPrint, &QPushButton::clicked, this, [this] { action([this] { Imprimer(); }); });
  connect(ButtonEtatTicketRetard, &QPushButton::clicked, this, [this] { action([this] { OuvrirEtat(); }); });
}

void TFrameTicketRetard::afficher() {
  const auto& retards = donnees_->Retards();
  // The rows must exist before `setItem` can place a cell. The table owns its items and deletes
  // the one that a new item replaces, so refilling leaks nothing.
  Grille->setRowCount(int(retards.size()));
  for (int i = 0; i < retards.size(); ++i) {
    Grille->setItem(i, 0, new QTableWidgetItem(retards[i].Jour.toString(S("dd/MM/yyyy"))));
    Grille->setItem(i, 1, new QTableWidgetItem(retards[i].Heure.toString(S("hh:mm"))));
  }
  // The first row is selected only when there is no current one, so a refresh does not throw the
  // user back to the top. It is the row number that is kept, not the late arrival that stood
  // there.
  if (!retards.isEmpty() && Grille->currentRow() < 0) Grille->selectRow(0);
  // Left blank when inactive, so that it does not read as a count of zero.
  DBEditNombre->setText(Actif() ? QString::number(donnees_->Nombre()) : QString());
}

void TFrameTicketRetard::ChargerIndividu(int id) {
  if (!Actif()) return;
  donnees_->ChargerIndividu(id);
  afficher();
}

void TFrameTicketRetard::Activer(bool enabled) {
  if (!Actif()) return;
  ActiverControles(this, enabled);
  // Comes after `ActiverControles`, which may have disabled the grid with the rest; the list stays
  // browsable even when editing is off.
  Grille->setEnabled(true);
}

void TFrameTicketRetard::AjouterMaintenant() {
  if (!Actif()) return;
  const auto r = donnees_->AjouterMaintenant();
  afficher();
  // The list's own order decides where the new entry lands, so its row is looked up after the
  // refresh. It must be selected before `Imprimer`, which prints the current row.
  Grille->selectRow(int(donnees_->Retards().indexOf(r)));
  if (CheckBoxPrintTicket->isChecked()) Imprimer();
}

void TFrameTicketRetard::AjouterA() {
  if (!Actif()) return;
  const QTime heure = QTime::fromString(RetardHeureEdit->text(), S("hh:mm"));
  // Midnight is refused together with unreadable text: "00:00" counts as an hour not filled in,
  // while "00:01" is accepted. Nothing has been added at this point.
  if (!heure.isValid() || heure == QTime(0, 0)) {
    RetardHeureEdit->setFocus();
    AfficheMessage(S("Veuillez renseigner l'heure"));
    return;
  }
  const auto r = donnees_->AjouterA(RetardDateEdit->date(), heure);
  afficher();
  Grille->selectRow(int(donnees_->Retards().indexOf(r)));
  if (CheckBoxPrintTicket->isChecked()) Imprimer();
}

void TFrameTicketRetard::SupprimerCourant() {
  const int i = Grille->currentRow();
  // The current row is -1 when the grid is empty, and the upper bound protects the access to
  // `Retards()` below.
  if (!Actif() || i < 0 || i >= donnees_->Nombre()) return;
  donnees_->Supprimer(donnees_->Retards()[i]);
  afficher();
}

void TFrameTicketRetard::SupprimerPourIndividu() {
  if (!Actif()) return;
  if (!DemandeOuiNon(S("Confirmez vous la suppression des retards pour cet individu ?"), false)) return;
  // Unticked, the box gives `nullopt`, meaning no date limit, and all the individual's late
  // arrivals go. Ticked, the date limits the deletion to earlier ones.
  donnees_->SupprimerPourIndividu(CheckBoxbefore->isChecked() ? std::optional<QDate>(DateEdit->date()) : std::nullopt);
  afficher();
}

void TFrameTicketRetard::SupprimerPourTous() {
  if (!Actif()) return;
  if (!DemandeOuiNon(S("ATTENTION : Confirmez vous la suppression des retards pour TOUS LES INDIVIDUS ?"), false))
    return;
  // The same check box and date as for one individual, applied here to everybody, hence the
  // stronger wording of the question.
  donnees_->SupprimerPourTous(CheckBoxbefore->isChecked() ? std::optional<QDate>(DateEdit->date()) : std::nullopt);
  afficher();
}

void TFrameTicketRetard::Imprimer() {
  const int i = Grille->currentRow();
  if (!Actif() || i < 0 || i >= donnees_->Nombre()) return;
  // The question is also asked after an addition, so the ticked check box leads to this question
  // and not straight to a ticket.
  if (!Confirmer(S("Voulez-vous imprimer un ticket ?"))) return;
  donnees_->ImprimerTicket(donnees_->Retards()[i]);
}

void TFrameTicketRetard::OuvrirEtat() {
  const QString classe = S("TFEtatGeneralTicketRetard");
  const FabriqueFenetre* f = TrouverClasseFenetre(classe);
  // A class with no registered factory gets a waiting window under the same class name and a
  // title, instead of nothing.
  std::unique_ptr<QWidget> w(f ? f->Creer(0, -1) : CreerFenetreAttente(classe, S("Retards : ticket retards"), GenreFenetre::Dialogue));
  if (!w) return;
  // The `unique_ptr` owns the window. If Qt also deleted it on closing, it would be destroyed
  // twice.
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  // `exec` returns only once the dialog is closed, so the window lives until then and is destroyed
  // on leaving the method.
  if (auto* dialogue = qobject_cast<QDialog*>(w.get())) dialogue->exec();
}
