/*
 * Edits the reservation planning in a grid, with a line of controls below it that shows and
 * changes the current row. Selecting a row copies its cells into the controls through
 * ligneChoisie; each change in a control goes back into the grid through ecrireCellule. The grid
 * holds the working copy, and nothing reaches the database until EnregistrerPlanning hands all its
 * rows to dm_. ChargerPlanning fills the grid either from the database or from the rows already in
 * lignes_, which is how the default configuration is shown.
 */
#include "admin/resa_jours_form.h"
#include "app/session/droits_actions.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/help.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/grid_zyl.h"
#include "foundation/ui/heure_saisie.h"
#include "foundation/ui/zyl_mask_edit.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/ui/push_button.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {
// The empty first entry lets the user clear a day, and it is the one choisir falls back to. It
// also makes each index equal the weekday number, from 1 for Monday to 7 for Sunday.
const QStringList Jours = {QString(),
                           QStringLiteral("Lundi"),
                           QStringLiteral("Mardi"),
                           QStringLiteral("Mercredi"),
                           QStringLiteral("Jeudi"),
                           QStringLiteral("Vendredi"),
                           QStringLiteral("Samedi"),
                           QStringLiteral("Dimanche")};

// The entry whose text is the cell's, days compared without regard to case.
void choisir(QComboBox* combo, const QString& texte) {
  // MatchFixedString ignores case, so "jeudi" as loaded selects "Jeudi". A text that is not in the
  // list gives -1, raised to 0, the blank entry; the cell itself keeps its text, for instance a
  // prestation of another service.
  combo->setCurrentIndex(texte.isEmpty() ? 0 : qMax(0, combo->findText(texte, Qt::MatchFixedString)));
}
}  // namespace

TResaJoursForm::TResaJoursForm(QWidget* parent, QObject* connection) : TModeleFormModal(parent), dm_(connection) {
  setObjectName(QStringLiteral("ResaJoursForm"));
  setWindowTitle(QStringLiteral("Réservation"));
  Grille = new TGridZyl(this);
  Grille->setObjectName(QStringLiteral("Grille"));
  Grille->SetColCount(7);
  Grille->SetRowCount(12);
  Grille->SetTitle({QStringLiteral("Jour réservé"), QStringLiteral("Début"), QStringLiteral("H début"),
                    QStringLiteral("Fin"), QStringLiteral("H Fin"), QStringLiteral("Prestation"),
                    QStringLiteral("Lecteur")});
  Grille->SetColWidth(ColPrestation, 150);
  Grille->SetColWidth(ColLecteur, 150);
  for (int c : {ColJour, ColDebutJour, ColFinJour}) Grille->SetColWidth(c, 90);
  // Lets eventFilter see the Delete key before the grid handles it.
  Grille->installEventFilter(this);

  // The tag holds the grid column the control edits, so one handler can serve all the combos and
  // the hour fields.
  auto combo = [this](const char* nom, int tag) {
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(nom));
    SetTag(c, tag);
    return c;
  };
  auto heure = [this](const char* nom, int tag) {
    auto* e = new TZylMaskEdit(this);
    e->setObjectName(QString::fromLatin1(nom));
    e->SetEditMask(QStringLiteral("!99:99;1;_"));
    e->setFixedWidth(60);
    e->installEventFilter(this);
    SetTag(e, tag);
    return e;
  };
  ComboJour = combo("ComboJour", ColJour);
  ComboDebutJour = combo("ComboDebutJour", ColDebutJour);
  EditDebutHeure = heure("EditDebutHeure", ColDebutHeure);
  ComboFinJour = combo("ComboFinJour", ColFinJour);
  EditFinHeure = heure("EditFinHeure", ColFinHeure);
  ComboPrestation = combo("ComboPrestation", ColPrestation);
  ComboLecteur = combo("ComboLecteur", ColLecteur);
  for (QComboBox* c : {ComboJour, ComboDebutJour, ComboFinJour}) c->addItems(Jours);
  // The blank entry comes first in these lists as well: both choices are optional, and choisir
  // selects index 0 for an empty cell.
  ComboPrestation->addItem(QString());
  ComboLecteur->addItem(QString());
  // If the lists cannot be read, the user gets the message and construction goes on with only the
  // blank entries.
  try {
    for (const auto& [id, nom] : dm_.Prestations()) ComboPrestation->addItem(nom, id);
    for (const auto& [id, nom] : dm_.Lecteurs()) ComboLecteur->addItem(nom, id);
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }

  LabelNote = new QLabel(QStringLiteral("Si vous utilisez la réservation hebdomadaire, seul \"Fin\" est pris en compte"),
                         this);
  LabelNote->setObjectName(QStringLiteral("LabelNote"));
  Valider = NamedPushButton(this, "Valider", QStringLiteral("Valider"));
  Annuler = NamedPushButton(this, "Annuler", QStringLiteral("Annuler"));
  Fermer = NamedPushButton(this, "Fermer", QStringLiteral("Fermer"));
  ButtonDefaut = NamedPushButton(this, "ButtonDefaut", QStringLiteral("->"));
  CheckMercredi = new QCheckBox(QStringLiteral("avec mercredi"), this);
  CheckMercredi->setObjectName(QStringLiteral("CheckMercredi"));
  ButtonAide = NamedPushButton(this, "ButtonAide", QStringLiteral("?"));
  ButtonAide->setFixedWidth(28);

  auto* edition = new QGridLayout;
  const QStringList titres = Grille->Title();
  // Must follow the column order of the grid, since each control is placed under the title of the
  // same index.
  QWidget* controles[] = {ComboJour, ComboDebutJour, EditDebutHeure, ComboFinJour, EditFinHeure, ComboPrestation,
                          ComboLecteur};
  for (int c = 0; c < 7; ++c) {
    edition->addWidget(new QLabel(titres.value(c), this), 0, c);
    edition->addWidget(controles[c], 1, c);
  }
  auto* defaut = new QHBoxLayout;
  defaut->addWidget(new QLabel(QStringLiteral("Configuration par défaut"), this));
  defaut->addWidget(ButtonDefaut);
  defaut->addWidget(CheckMercredi);
  defaut->addStretch(1);
  defaut->addWidget(ButtonAide);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(Valider);
  boutons->addWidget(Annuler);
  boutons->addWidget(Fermer);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grille, 1);
  layout->addLayout(edition);
  layout->addWidget(LabelNote);
  layout->addLayout(defaut);
  layout->addLayout(boutons);
  resize(760, 480);

  // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
  // filling the combos in ligneChoisie does not write to the grid.
  for (QComboBox* c : {ComboJour, ComboDebutJour, ComboFinJour, ComboPrestation, ComboLecteur})
    connect(c, &QComboBox::activated, this, GuardedSlot([this, c] { ecrireCellule(Tag(c), c->currentText()); }));
  // Keystrokes have already put the raw text in the cell; on leaving the field, the normalised
  // hour replaces it in both places.
  EditDebutHeure->OnExit = [this] {
    EditDebutHeure->setText(NormaliserHeure(EditDebutHeure->text()));
    ecrireCellule(ColDebutHeure, EditDebutHeure->text());
  };
  connect(Grille->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { ligneChoisie(Grille->Row()); });
  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { EnregistrerPlanning(); }));
  // Reads the database again and drops unsaved changes, but leaves the form open.
  connect(Annuler, &QPushButton::clicked, this, GuardedClick([this] { ChargerPlanning(true); }));
  connect(Fermer, &QPushButton::clicked, this, [this] { SetModalResult(QDialog::Rejected); });
  connect(ButtonDefaut, &QPushButton::clicked, this,
          GuardedClick([this] { ConfigurationParDefaut(CheckMercredi->isChecked()); }));
  connect(ButtonAide, &QPushButton::clicked, this,
          GuardedSlot([] { THelp::AfficherAideFichier(QStringLiteral("Reservation.htm"), false); }));

  // Comes after the controls are created, because filling the grid ends in ligneChoisie, which
  // sets every one of them.
  ChargerPlanning(true);
  // The planning is the general parameters': read-only without their right.
  const bool parametres = FonctionAccordee(FonctionParametres);
  // This only greys the buttons; the methods behind them demand the right again when they run.
  Valider->setEnabled(parametres);
  ButtonDefaut->setEnabled(parametres);
}

TResaJoursForm::~TResaJoursForm() = default;

void TResaJoursForm::remplirGrille(const QList<TLignePlanning>& lignes) {
  // Leaves at least four blank rows below the planning for new entries, and never goes under
  // twelve rows in total.
  Grille->SetRowCount(qMax(12, PremiereLigne + int(lignes.size()) + 4));
  // Old contents go first, or a shorter planning would leave rows of the previous one below it.
  // The hints of row 1 are written afterwards.
  Grille->ViderLignes(1, 0);
  Grille->SetCells(ColPrestation, 1, QStringLiteral("(facultatif)"));
  Grille->SetCells(ColLecteur, 1, QStringLiteral("(facultatif)"));
  for (int i = 0; i < lignes.size(); ++i) {
    const TLignePlanning& l = lignes[i];
    Grille->SetRows(PremiereLigne + i, {l.Jour, l.DebutJour, l.DebutHeure, l.FinJour, l.FinHeure, l.Prestation, l.Lecteur});
  }
  Grille->SetCurrentCell(0, PremiereLigne);
  // Called directly because the selection signal is not sent when this cell was already the
  // current one, and the controls would keep showing the old row.
  ligneChoisie(PremiereLigne);
}

void TResaJoursForm::ChargerPlanning(bool relire) {
  // Without `relire` the database is not read, and the rows dm_ remembers from its last Charger
  // stay as they were.
  if (relire) lignes_ = dm_.Charger();
  remplirGrille(lignes_);
}

QList<TLignePlanning> TResaJoursForm::LignesGrille() const {
  QList<TLignePlanning> out;
  for (int r = PremiereLigne; r < Grille->RowCount(); ++r) {
    const QStringList c = Grille->Rows(r);
    // Columns are taken in the field order of TLignePlanning. Blank rows are returned too;
    // Enregistrer skips those without a reserved day.
    out << TLignePlanning{c.value(0), c.value(1), c.value(2), c.value(3), c.value(4), c.value(5), c.value(6)};
  }
  return out;
}

void TResaJoursForm::EnregistrerPlanning() {
  ExigerDroitFonction(FonctionParametres);
  dm_.Enregistrer(LignesGrille());
  // Reached only when the save succeeds; an exception leaves the form open with the grid as the
  // user filled it.
  SetModalResult(QDialog::Accepted);
}

void TResaJoursForm::ConfigurationParDefaut(bool avecMercredi) {
  ExigerDroitFonction(FonctionParametres);
  if (!DemandeOuiNon(
          QStringLiteral("Confirmez le remplacement de la configuration actuelle par la configuration par défaut ?"), false))
    return;
  // Replaces only the rows on screen. The stored planning changes when the user validates, and
  // Annuler still brings it back.
  lignes_ = TResaJoursDM::ConfigurationParDefaut(avecMercredi);
  ChargerPlanning(false);
}

void TResaJoursForm::ligneChoisie(int ligne) {
  // 1. A row with a reserved day fills the controls; another clears them.
  affichage_ = true;
  // A row without a reserved day shows blank controls even when its other cells hold text.
  const bool avecJour = ligne >= PremiereLigne && !Grille->Cells(ColJour, ligne).isEmpty();
  auto cellule = [&](int c) { return avecJour ? Grille->Cells(c, ligne) : QString(); };
  choisir(ComboJour, cellule(ColJour));
  choisir(ComboDebutJour, cellule(ColDebutJour));
  EditDebutHeure->setText(cellule(ColDebutHeure));
  choisir(ComboFinJour, cellule(ColFinJour));
  EditFinHeure->setText(cellule(ColFinHeure));
  choisir(ComboPrestation, cellule(ColPrestation));
  choisir(ComboLecteur, cellule(ColLecteur));
  // While the flag is set, ecrireCellule ignores calls, so filling the controls cannot write into
  // the row being shown. It has to be cleared here, or later edits would be lost.
  affichage_ = false;
}

void TResaJoursForm::ecrireCellule(int colonne, const QString& texte) {
  // 2, 3. The control's text into its column of the current row.
  const int ligne = Grille->Row();
  // Rows above PremiereLigne hold the titles and the hints and must not be overwritten from the
  // controls.
  if (affichage_ || ligne < PremiereLigne) return;
  try {
    Grille->SetCells(colonne, ligne, texte);
  } catch (const std::exception&) {
    // A text the grid refuses empties the cell, so the previous value does not remain as if it
    // were the entry.
    Grille->SetCells(colonne, ligne, QString());
  }
}

bool TResaJoursForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == Grille) {
    // 4. Delete empties the current data row.
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Delete && Grille->Row() >= PremiereLigne) {
      Grille->ViderLignes(Grille->Row(), Grille->Row());
      // The current row has not moved, so no selection signal will refresh the controls; they are
      // cleared here.
      ligneChoisie(Grille->Row());
      return true;
    }
  }
  if (watched == EditDebutHeure || watched == EditFinHeure) {
    auto* edit = static_cast<TZylMaskEdit*>(watched);
    // Delete clears the whole hour, not one character. The event still goes on to the base class,
    // and the cell follows when the key is released.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) edit->clear();
    // Writing at each key release keeps the grid up to date before the field loses focus.
    if (event->type() == QEvent::KeyRelease) ecrireCellule(Tag(edit), edit->text());
  }
  return TModeleFormModal::eventFilter(watched, event);
}
