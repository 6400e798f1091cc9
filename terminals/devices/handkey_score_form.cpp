/*
 * Asks for a period, an access result, a score and a template number, and lists the matching
 * passages. Filtre gathers the fields, THandKeyScore::Requete turns them into SQL, and Executer
 * opens that SQL in scores_, which the grid displays and Editer prints. Nothing is queried when
 * the window opens: the button or the Enter key starts Executer, and Editer does nothing before
 * that. Errors raised on the way, such as a number that is not one, are caught at the button's
 * slot or in the key handler.
 */
#include "terminals/devices/handkey_score_form.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "platform/base/message_exception.h"
#include "platform/ui/push_button.h"
#include "terminals/devices/devices_grid.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

ThandKeyScoreForm::ThandKeyScoreForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("handKeyScoreForm"));
  setWindowTitle(QStringLiteral("handKey Score"));
  // The binding is made once, here; each later OpenSQL relies on it.
  BindToGlobalConnection(scores_);
  auto* periode = new QGroupBox(QStringLiteral("Période"), this);
  // With both dates at today, a first run without any change covers the current day alone.
  EditDebut = new QDateEdit(DateTime::today().toQDate(), periode);
  EditDebut->setObjectName(QStringLiteral("EditDebut"));
  EditFin = new QDateEdit(DateTime::today().toQDate(), periode);
  EditFin->setObjectName(QStringLiteral("EditFin"));
  for (QDateEdit* d : {EditDebut, EditFin}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  }
  auto* p = new QHBoxLayout(periode);
  p->addWidget(new QLabel(QStringLiteral("du"), periode));
  p->addWidget(EditDebut);
  p->addWidget(new QLabel(QStringLiteral("au"), periode));
  p->addWidget(EditFin);
  ComboAcces = new QComboBox(this);
  ComboAcces->setObjectName(QStringLiteral("ComboAcces"));
  // The second argument is the value that Filtre reads, and it differs from the position: "Main
  // accepté" is at index 3 but carries 0, and index 0 carries -1 for every passage. A new entry
  // needs its own HAND_ACCES value.
  ComboAcces->addItem(QStringLiteral("Tous les passages"), -1);
  ComboAcces->addItem(QStringLiteral("Main refusée"), 1);
  ComboAcces->addItem(QStringLiteral("Main refusée + bloquage"), 2);
  ComboAcces->addItem(QStringLiteral("Main accepté"), 0);
  EditScore = new QSpinBox(this);
  EditScore->setObjectName(QStringLiteral("EditScore"));
  // 0, the lowest value and the initial one, means no condition on the score.
  EditScore->setRange(0, 1000);
  EditNumero = new QLineEdit(this);
  EditNumero->setObjectName(QStringLiteral("EditNumero"));
  ButtonExecuter = NamedPushButton(this, "ButtonExecuter", QStringLiteral("Executer"));
  ButtonEditer = NamedPushButton(this, "ButtonEditer", QStringLiteral("Editer"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));
  Grille = new TGrilleDevices(this);
  Grille->setObjectName(QStringLiteral("DBGrid1"));

  auto* f = new QFormLayout;
  f->addRow(QStringLiteral("Acces"), ComboAcces);
  f->addRow(QStringLiteral("Afficher les passages ou Score >"), EditScore);
  f->addRow(QStringLiteral("Empreinte numéro"), EditNumero);
  auto* haut = new QHBoxLayout;
  haut->addWidget(periode);
  haut->addLayout(f);
  haut->addStretch(1);
  haut->addWidget(ButtonExecuter);
  auto* bas = new QHBoxLayout;
  bas->addWidget(new QLabel(QStringLiteral("(Pour trier suivant une colonne cliquer sur le titre de la colonne)"), this));
  bas->addStretch(1);
  bas->addWidget(ButtonEditer);
  bas->addWidget(ButtonFermer);
  auto* l = new QVBoxLayout(this);
  l->addLayout(haut);
  l->addWidget(Grille, 1);
  l->addLayout(bas);
  resize(900, 560);

  // Requete raises on a number it cannot read, and Qt does not support exceptions leaving a slot,
  // hence the guard.
  connect(ButtonExecuter, &QPushButton::clicked, this, GuardedSlot([this] { Executer(); }));
  connect(ButtonEditer, &QPushButton::clicked, this, GuardedSlot([this] { Editer(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

ThandKeyScoreForm::~ThandKeyScoreForm() = default;

// Copies the fields without checking them: the number goes as typed, spaces included, and Requete
// accepts or refuses it. "Main refusée" with a score of 0 and no number gives Acces 1,
// ScoreMinimum 0 and an empty Numero, that is, one condition besides the period.
TFiltreScore ThandKeyScoreForm::Filtre() const {
  TFiltreScore f;
  f.Debut = DateTime::fromQDate(EditDebut->date());
  f.Fin = DateTime::fromQDate(EditFin->date());
  f.Acces = ComboAcces->currentData().toInt();
  f.ScoreMinimum = EditScore->value();
  f.Numero = EditNumero->text();
  return f;
}

void ThandKeyScoreForm::Executer() {
  // Drops the sort left by a click on a column title, so that the new rows come in the query's
  // order.
  scores_.SetIndexFieldNames(QString());
  // The SQL is built before OpenSQL is entered, so a refused number leaves the previous rows open.
  scores_.OpenSQL(THandKeyScore::Requete(Filtre()));
  Grille->Afficher(&scores_, {{QStringLiteral("BADGE"), QStringLiteral("Badge")},
                              {QStringLiteral("JOUR"), QStringLiteral("Jour")},
                              {QStringLiteral("SCORE"), QStringLiteral("score")},
                              {QStringLiteral("ACCES"), QStringLiteral("acces")},
                              {QStringLiteral("NOM"), QStringLiteral("nom")},
                              {QStringLiteral("PRENOM"), QStringLiteral("prenom")}});
  // Column 1 is JOUR in the list above; the width follows Afficher, which sets up the columns.
  Grille->setColumnWidth(1, 140);
}

void ThandKeyScoreForm::Editer() {
  // The dataset is inactive until a first Executer succeeds.
  if (!scores_.Active()) return;
  AfficherResultatDataset(scores_, QStringLiteral("Score des passages handkey"), QString());
}

// Both Enter keys run the query and stop here, so the base class does not see them. The handler
// has its own catch because it is not called through a guarded slot.
void ThandKeyScoreForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    try {
      Executer();
    } catch (const std::exception& e) {
      AfficheMessage(MessageException(e));
    }
    return;
  }
  TFormModale::keyPressEvent(event);
}
