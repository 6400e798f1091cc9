/*
 * Lets the user pick individuals, list them in a grid, narrow that list, and write or remove one
 * message on the listed rows. The constructor builds the controls and wires them; the click
 * handlers turn boxes and text into FiltresMessages and strings, hand them to messages_, and copy
 * back to the controls what it changed. messages_ holds the condition and the dataset that the
 * grid shows, so a handler has no rows to copy. The filter and message panels stay disabled until
 * the first display. When Qt calls the handlers, they run inside GuardedClick or GuardedSlot.
 */
#include "individuals/messages/messages_individus_form.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_db_grid.h"
#include "individuals/selection/selection_frames.h"
#include "individuals/suppression/soldes_resto.h"
#include "platform/data/field.h"
#include "platform/ui/push_button.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace {

// The box is appended to the layout, so the order of the calls in the constructor is the order on
// screen.
QCheckBox* caseFiltre(QWidget* parent, QLayout* layout, const char* nom, const QString& texte) {
  auto* c = new QCheckBox(texte, parent);
  c->setObjectName(QLatin1String(nom));
  layout->addWidget(c);
  return c;
}

QLabel* etape(QWidget* parent, const char* nom, const QString& texte) {
  auto* l = new QLabel(texte, parent);
  l->setObjectName(QLatin1String(nom));
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

}  // namespace

// A module passed in is moved into messages_, which leaves the parameter null: the body must use
// messages_. With nullptr the window builds its own module on CreerSoldesResto().
TFMessagesIndividu::TFMessagesIndividu(QWidget* parent, std::unique_ptr<TMessagesIndividus> messages)
    : TFormModale(parent), messages_(messages ? std::move(messages)
                                              : std::make_unique<TMessagesIndividus>(CreerSoldesResto())) {
  setObjectName(QStringLiteral("FMessagesIndividu"));
  setWindowTitle(QStringLiteral("Messages des individus"));

  FrameSelection = new TFrameSelectIndivListBoxEtabDivisionRegime(this);
  FrameSelection->setObjectName(QStringLiteral("FrameSelection"));
  // The list query names INDIVIDU "i".
  SelectionIndividus& s = FrameSelection->Selection();
  // The frame's conditions end up in the list query, so each field carries the alias; a changed
  // alias there must be changed in these five names too.
  s.Etablissements.Fieldname = QStringLiteral("i.ETABLISSEMENT");
  s.Divisions.Fieldname = QStringLiteral("i.DIVISION");
  s.Regimes.Fieldname = QStringLiteral("i.regime");
  s.Statuts.Fieldname = QStringLiteral("i.statut");
  s.Individus.Fieldname = QStringLiteral("i.id");
  ButtonSupprimerSelections = NamedPushButton(this, "ButtonSupprimerSelections", QStringLiteral("Supprimer les sélections"));
  ButtonAfficher = NamedPushButton(this, "ButtonAfficher", QStringLiteral("2/  > Afficher la sélection"));

  PanelFiltres = new QGroupBox(QStringLiteral("3/  Filtrer la sélection"), this);
  PanelFiltres->setObjectName(QStringLiteral("PanelFiltres"));
  auto* filtres = new QVBoxLayout(PanelFiltres);
  CheckAvecMessage = caseFiltre(PanelFiltres, filtres, "CheckAvecMessage", QStringLiteral("Que les individus avec message"));
  CheckSansMessage = caseFiltre(PanelFiltres, filtres, "CheckSansMessage", QStringLiteral("Que les individus sans message"));
  CheckDebiteurs = caseFiltre(PanelFiltres, filtres, "CheckDebiteurs", QStringLiteral("Que les individus débiteurs"));
  CheckPreleves = caseFiltre(PanelFiltres, filtres, "CheckPreleves", QStringLiteral("Que les individus prélevés"));
  CheckPrepaiement =
      caseFiltre(PanelFiltres, filtres, "CheckPrepaiement", QStringLiteral("Que les individus en prépaiement"));
  CheckNonPreleves =
      caseFiltre(PanelFiltres, filtres, "CheckNonPreleves", QStringLiteral("Que les individus non prélevés"));

  PanelMessage = new QGroupBox(QStringLiteral("4/  Ajouter / supprimer un message"), this);
  PanelMessage->setObjectName(QStringLiteral("PanelMessage"));
  EditMessage = new QLineEdit(PanelMessage);
  EditMessage->setObjectName(QStringLiteral("EditMessage"));
  ButtonAjouter = NamedPushButton(PanelMessage, "ButtonAjouter", QStringLiteral("Ajouter"));
  ButtonSupprimer = NamedPushButton(PanelMessage, "ButtonSupprimer",
                                    QStringLiteral("Supprimer le message des individus sélectionnés ->"));
  auto* message = new QVBoxLayout(PanelMessage);
  message->addWidget(new QLabel(QStringLiteral("Ajouter un message"), PanelMessage));
  auto* ligne = new QHBoxLayout;
  ligne->addWidget(EditMessage, 1);
  ligne->addWidget(ButtonAjouter);
  message->addLayout(ligne);
  message->addWidget(ButtonSupprimer);

  Grille = new TZyldbGrid(this);
  Grille->setObjectName(QStringLiteral("Grille"));
  Grille->SetReadOnly(true);
  // The grid borrows the dataset that messages_ owns.
  Grille->SetDataSet(&messages_->Liste());
  // TitreClick finds the field to sort by position in this list: a click on section 1 sorts on
  // "nomprenom".
  Grille->SetColonnes({{QStringLiteral("badge"), QStringLiteral("Badge"), 70},
                       {QStringLiteral("nomprenom"), QStringLiteral("Nom"), 180},
                       {QStringLiteral("dldivision"), QStringLiteral("Division"), 90},
                       {QStringLiteral("dlregime"), QStringLiteral("Regime"), 120},
                       {QStringLiteral("messages"), QStringLiteral("messages"), 260}});

  auto* gauche = new QVBoxLayout;
  gauche->addWidget(etape(this, "LabelEtape1", QStringLiteral("1/ Sélectionner des individus")));
  gauche->addWidget(FrameSelection, 1);
  gauche->addWidget(ButtonSupprimerSelections);
  gauche->addWidget(ButtonAfficher);
  gauche->addWidget(PanelFiltres);
  gauche->addWidget(PanelMessage);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(gauche);
  layout->addWidget(Grille, 1);
  resize(1040, 680);

  PanelFiltres->setEnabled(false);
  PanelMessage->setEnabled(false);
  // Gives the module a condition before any display, so that Recharger (F5) has one to read on.
  // Nothing is loaded here.
  QString condition = TMessagesIndividus::TouteSelection;
  FrameSelection->AppendSQLCondition(condition);
  messages_->SetCondition(condition);

  connect(ButtonAfficher, &QPushButton::clicked, this, GuardedClick([this] { AfficherSelectionClick(); }));
  connect(ButtonSupprimerSelections, &QPushButton::clicked, this,
          GuardedClick([this] { SupprimerSelectionsClick(); }));
  connect(ButtonAjouter, &QPushButton::clicked, this, GuardedClick([this] { AjouterClick(); }));
  connect(ButtonSupprimer, &QPushButton::clicked, this, GuardedClick([this] { SupprimerClick(); }));
  // The message is the individual's file: its change right (the menu entry's).
  const bool modifier = DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier);
  // Set on the buttons themselves, not on PanelMessage: in Qt a child disabled explicitly stays
  // disabled when its parent is enabled, so AfficherSelectionClick cannot give the buttons back to
  // a user without the right.
  ButtonAjouter->setEnabled(modifier);
  ButtonSupprimer->setEnabled(modifier);
  // Connected to clicked, not toggled: setChecked() does not emit clicked, so montrerFiltres can
  // change the boxes without filtering the list again.
  for (QCheckBox* c : {CheckAvecMessage, CheckSansMessage, CheckDebiteurs, CheckPreleves, CheckPrepaiement,
                       CheckNonPreleves})
    connect(c, &QCheckBox::clicked, this, GuardedSlot([this] { FiltrerClick(); }));
  connect(EditMessage, &QLineEdit::textEdited, this, GuardedSlot([this] {
            // textEdited is not emitted by setText(), so putting the cut text back does not call
            // this slot again. With 254 characters present, one more key makes 255 and the last
            // character is dropped.
            QString texte = EditMessage->text();
            if (TMessagesIndividus::LimiterLongueur(texte)) EditMessage->setText(texte);
          }));
  connect(Grille->horizontalHeader(), &QHeaderView::sectionClicked, this,
          GuardedSlot([this](int colonne) { TitreClick(colonne); }));
  // Leaving the filters' panel for another control of the window applies them.
  connect(qApp, &QApplication::focusChanged, this, GuardedSlot([this](QWidget* avant, QWidget* apres) {
            // Either pointer is null when the focus comes from or goes to no widget of the
            // program. The last test ignores a move to another window, such as a message box; a
            // move from one box to another stays inside the panel and does not filter.
            if (avant && apres && PanelFiltres->isAncestorOf(avant) && !PanelFiltres->isAncestorOf(apres) &&
                isAncestorOf(apres))
              FiltrerClick();
          }));
}

TFMessagesIndividu::~TFMessagesIndividu() = default;

// A snapshot of the six boxes: later changes to it reach the window only through montrerFiltres.
FiltresMessages TFMessagesIndividu::Filtres() const {
  FiltresMessages f;
  f.AvecMessage = CheckAvecMessage->isChecked();
  f.SansMessage = CheckSansMessage->isChecked();
  f.Debiteurs = CheckDebiteurs->isChecked();
  f.Preleves = CheckPreleves->isChecked();
  f.Prepaiement = CheckPrepaiement->isChecked();
  f.NonPreleves = CheckNonPreleves->isChecked();
  return f;
}

// Copies back just the two message boxes, the ones the module's operations uncheck; the four money
// boxes stay as the user left them.
void TFMessagesIndividu::montrerFiltres(const FiltresMessages& f) {
  CheckAvecMessage->setChecked(f.AvecMessage);
  CheckSansMessage->setChecked(f.SansMessage);
}

// The boxes are read before montrerFiltres({}) clears two of them on screen, which is done first
// so that they already look unticked while the list loads. With "avec message" and "débiteurs"
// ticked, f comes back with "débiteurs" alone, and the new list is filtered on it.
void TFMessagesIndividu::AfficherSelectionClick() {
  PanelFiltres->setEnabled(true);
  PanelMessage->setEnabled(true);
  FiltresMessages f = Filtres();
  QString condition = TMessagesIndividus::TouteSelection;
  FrameSelection->AppendSQLCondition(condition);
  montrerFiltres({});
  messages_->AfficherSelection(condition, f);
  montrerFiltres(f);
}

void TFMessagesIndividu::FiltrerClick() { messages_->AppliquerFiltre(Filtres()); }

void TFMessagesIndividu::AjouterClick() {
  // A named local, so it lives until the handler returns and spans both the questions and the
  // write.
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // before any question
  QString texte = EditMessage->text();
  const bool ecrit = messages_->Ajouter(texte, Filtres());
  // The field is rewritten only when the module cut the text, for instance one of 300 characters
  // set by the program, which textEdited did not see. After a refused question the text is
  // unchanged and stays ready for another try.
  if (!ecrit && texte != EditMessage->text()) EditMessage->setText(texte);
}

void TFMessagesIndividu::SupprimerClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // before any question
  FiltresMessages f = Filtres();
  // f is passed by reference: when "avec message" is unchecked by the removal, the next line shows
  // it on the box.
  messages_->Supprimer(f);
  montrerFiltres(f);
}

void TFMessagesIndividu::SupprimerSelectionsClick() {
  // Empties the frame as well as the list; otherwise the next display would build its condition
  // from the old choices.
  FrameSelection->ToutDecocher();
  FiltresMessages f = Filtres();
  messages_->ViderSelection(f);
  montrerFiltres(f);
}

// Reads again on the condition stored in messages_, not on the frame's present state, so choices
// made since the last display wait for ButtonAfficher. Balances are asked for again if they were
// already computed, and the filter is applied last, on the new rows.
void TFMessagesIndividu::Recharger() {
  messages_->Charger(messages_->SoldesCalcules());
  messages_->AppliquerFiltre(Filtres());
}

void TFMessagesIndividu::TitreClick(int colonne) {
  const QList<TColonneGrille>& colonnes = Grille->Colonnes();
  // Before the first load the dataset is not active and a header click does nothing. The range
  // test protects the index into colonnes.
  if (colonne < 0 || colonne >= colonnes.size() || !messages_->Liste().Active()) return;
  if (!ToggleDataSetSort(messages_->Liste(), colonnes[colonne].FieldName))
    AfficheMessage(QStringLiteral("Il est impossible d'effectuer un tri sur cette colonne"));
}

void TFMessagesIndividu::keyPressEvent(QKeyEvent* event) {
  // Qt does not support exceptions leaving an event handler, so the keys go through the same guard
  // as the signals; the trailing () runs the guarded call at once.
  const auto garde = [](auto&& f) { GuardedSlot(std::forward<decltype(f)>(f))(); };
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      garde([this] { FiltrerClick(); });
      // Returning here keeps the key from TFormModale, whose own handling of Enter would otherwise
      // run as well.
      return;
    case Qt::Key_F5:
      garde([this] { Recharger(); });
      return;
    default: TFormModale::keyPressEvent(event);
  }
}

void EnregistrerMessagesIndividu() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Dialogue;
  // The two integers are ignored, and the window is created without a parent and with its own
  // module.
  f.Creer = [](int, int) -> QWidget* { return new TFMessagesIndividu; };
  EnregistrerClasseFenetre(QStringLiteral("TFMessagesIndividu"), std::move(f));
}
