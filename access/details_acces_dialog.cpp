/*
 * Lets the user edit one access rule's time slot: kind, hours, days, readers and tariff. The
 * caller fills the fields first; showing the dialog runs Preparer, which derives the kinds on
 * offer, the title and the prestation's readers from them. Valider passes the entries to
 * PlageHoraire::Verifier and closes only when they are valid. The dialog ends with a result code,
 * 1 to validate, 2 to cancel, 3 to delete, and does not write the rule itself. Readers are picked
 * in a second dialog, a child that is kept and refilled for each use. An empty ListBoxId means the
 * rule holds for every reader.
 */
#include "access/details_acces_dialog.h"
#include "foundation/ui/form_modale.h"
#include "access/details_acces.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/common/messages.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include <QtGui/QKeyEvent>
#include <algorithm>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

namespace {
// Shown as an item of ListBox1 when no reader is chosen. It is not a reader, and the empty
// ListBoxId is what tells the two apart.
const QString TousLecteurs = QStringLiteral("Tous les lecteurs disponibles pour le service");

QLabel* label(QWidget* parent, const QString& texte, int x, int y) {
  auto* l = new QLabel(texte, parent);
  l->move(x, y);
  l->adjustSize();
  return l;
}
}  // namespace

// ---------------------------------------------------------------- DL

TDualListDialog::TDualListDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DL"));
  setWindowTitle(QStringLiteral("Selection des lecteurs"));
  setFixedSize(430, 260);
  label(this, QStringLiteral("Lecteurs disponibles"), 10, 8);
  label(this, QStringLiteral("Lecteurs selectionnés"), 240, 8);
  Disponibles = new QListWidget(this);
  Disponibles->setGeometry(10, 28, 180, 180);
  // Both lists stay sorted as items move, so Choisis returns alphabetical order and not the order
  // of choice.
  Disponibles->setSortingEnabled(true);
  Selectionnes = new QListWidget(this);
  Selectionnes->setGeometry(240, 28, 180, 180);
  Selectionnes->setSortingEnabled(true);
  auto* vers = new QPushButton(QStringLiteral(">"), this);
  // Between the lists, wide enough for the skin's padding.
  vers->setGeometry(195, 70, 40, 26);
  auto* retour = new QPushButton(QStringLiteral("<"), this);
  retour->setGeometry(195, 110, 40, 26);
  connect(vers, &QPushButton::clicked, this, [this] { deplacer(Disponibles, Selectionnes); });
  connect(retour, &QPushButton::clicked, this, [this] { deplacer(Selectionnes, Disponibles); });
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setGeometry(250, 220, 80, 28);
  ok->setDefault(true);
  auto* annuler = new QPushButton(QStringLiteral("Annuler"), this);
  annuler->setGeometry(340, 220, 80, 28);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

void TDualListDialog::deplacer(QListWidget* de, QListWidget* vers) {
  // takeItem gives up the list's ownership and addItem hands the same item to the other list, so a
  // reader is in one list at a time and nothing is freed. The row is looked up for each item
  // because every removal shifts the ones below.
  for (QListWidgetItem* item : de->selectedItems()) vers->addItem(de->takeItem(de->row(item)));
}

void TDualListDialog::Ajouter(const QString& designation, bool choisi) {
  (choisi ? Selectionnes : Disponibles)->addItem(designation);
}

QStringList TDualListDialog::Choisis() const {
  QStringList out;
  for (int i = 0; i < Selectionnes->count(); ++i) out << Selectionnes->item(i)->text();
  return out;
}

void TDualListDialog::Vider() {
  // clear deletes the items. It runs before each refill, as the dialog is reused and would
  // otherwise show its readers twice.
  Disponibles->clear();
  Selectionnes->clear();
}

// ---------------------------------------------------------------- the dialog

TFDetailsAcces::TFDetailsAcces(QWidget* parent, bool ferie) : QDialog(parent), ferie_(ferie) {
  // The holiday variant differs in its object name, an eighth day box and a fixed list of kinds
  // without the group ones.
  setObjectName(ferie ? QStringLiteral("FDetailsAccesFerie") : QStringLiteral("FDetailsAcces"));
  setWindowTitle(QStringLiteral("Plage horaire"));
  setFixedSize(397, 338);
  LabelPrestation = new QLabel(this);
  LabelPrestation->setObjectName(QStringLiteral("LabelPrestation"));
  LabelPrestation->setGeometry(10, 8, 377, 18);
  QFont gras = LabelPrestation->font();
  gras.setBold(true);
  LabelPrestation->setFont(gras);

  ComboAccesFrom = new TZylComboBox(this);
  ComboAccesFrom->setObjectName(QStringLiteral("ComboAccesFrom"));
  ComboAccesFrom->setGeometry(10, 32, 250, 24);
  ColorBar = new QFrame(this);
  ColorBar->setObjectName(QStringLiteral("ColorBar"));
  ColorBar->setGeometry(270, 38, 117, 10);
  ColorBar->setAutoFillBackground(true);
  SetTag(ColorBar, 99);  // the skin leaves its colour alone

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setGeometry(10, 62, 377, 100);
  label(Panel1, QStringLiteral("Heure de début"), 8, 8);
  label(Panel1, QStringLiteral("heure de fin"), 200, 8);
  DebEdit = new QLineEdit(Panel1);
  DebEdit->setObjectName(QStringLiteral("DebEdit"));
  // The mask admits digits only but does not limit them, so 99:99 can be typed; LireHeure checks
  // the range. The colon stays in the text even when nothing is entered.
  DebEdit->setInputMask(QStringLiteral("99:99;_"));
  DebEdit->setGeometry(112, 4, 60, 24);
  FinEdit = new QLineEdit(Panel1);
  FinEdit->setObjectName(QStringLiteral("FinEdit"));
  FinEdit->setInputMask(QStringLiteral("99:99;_"));
  FinEdit->setGeometry(284, 4, 60, 24);
  const QStringList noms{S("Lundi"), S("Mardi"), S("Mercredi"), S("Jeudi"), S("Vendredi"), S("Samedi"), S("Dimanche"), S("ferie")};
  const QStringList libelles{S("Lun"), S("Mar"), S("Mer"), S("Jeu"), S("Ven"), S("Sam"), S("Dim"), S("Férié")};
  const int jours = ferie ? 8 : 7;
  // Eight boxes need the narrower step to fit the 377-wide panel: the last label starts at 12 + 44
  // * 7 = 320, where a step of 50 would put it at 362. Seven boxes at 50 end at 312.
  const int pas = ferie ? 44 : 50;
  for (int k = 0; k < jours; ++k) {
    label(Panel1, libelles[k], 12 + pas * k, 42);
    auto* cb = new QCheckBox(Panel1);
    cb->setObjectName(noms[k]);
    cb->move(16 + pas * k, 64);
    // toggled fires for changes made by code as well as by the user, and so does textChanged on
    // the two times. Filling the fields with new values therefore sets Changed too.
    connect(cb, &QCheckBox::toggled, this, [this] { Changed = true; });
    Jours << cb;
  }
  connect(DebEdit, &QLineEdit::textChanged, this, [this] { Changed = true; });
  connect(FinEdit, &QLineEdit::textChanged, this, [this] { Changed = true; });

  label(this, QStringLiteral("Lecteurs sélectionnés :"), 10, 170);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setGeometry(10, 190, 377, 50);
  ListBox1->setFont(QFont(QStringLiteral("Monospace"), 9));
  Lecteurs = new QPushButton(QStringLiteral("Ajouter/Supprimer"), this);
  Lecteurs->setObjectName(QStringLiteral("Lecteurs"));
  Lecteurs->setGeometry(270, 246, 117, 26);
  DL = new TDualListDialog(this);

  LabelTarif = label(this, QStringLiteral("Tarif"), 10, 252);
  LabelTarif->setObjectName(QStringLiteral("LabelTarif"));
  ComboTarif = new TZylComboBox(this);
  ComboTarif->setObjectName(QStringLiteral("ComboTarif"));
  ComboTarif->setGeometry(50, 248, 210, 24);

  Supprimer = new QPushButton(QStringLiteral("Supprimer"), this);
  Supprimer->setObjectName(QStringLiteral("Supprimer"));
  Supprimer->setGeometry(10, 302, 110, 28);
  Annuler = new QPushButton(QStringLiteral("Annuler"), this);
  Annuler->setObjectName(QStringLiteral("Annuler"));
  Annuler->setGeometry(160, 302, 110, 28);
  Valider = new QPushButton(QStringLiteral("Valider"), this);
  Valider->setObjectName(QStringLiteral("Valider"));
  Valider->setGeometry(280, 302, 107, 28);
  Valider->setDefault(true);

  // These codes are what the caller tells the outcomes by. Closing the window from its title bar
  // goes through QDialog::reject and gives 0, so it is neither 1 nor 3.
  connect(Supprimer, &QPushButton::clicked, this, [this] { done(3); });
  connect(Annuler, &QPushButton::clicked, this, [this] { done(2); });
  connect(Valider, &QPushButton::clicked, this, [this] { ValiderClick(); });
  connect(Lecteurs, &QPushButton::clicked, this, [this] { LecteursClick(); });
  // activated fires on the user's choice and not on a selection made by code, which is why
  // Preparer calls typecbChange itself.
  connect(ComboAccesFrom, qOverload<int>(&QComboBox::activated), this, [this](int) { typecbChange(); });

  // Filled once here, as Preparer rebuilds the list only outside holiday mode.
  if (ferie_)
    for (int k : {3, 4, 1, 2}) ComboAccesFrom->AjouterItem(QString::number(k), PlanningKind::Caption(k));
  SetColour(0x808080);
  afficherListeVide();
}

void TFDetailsAcces::SetColour(quint32 c) {
  QPalette p = ColorBar->palette();
  // The red byte is the lowest one: 0xF0CAA6 becomes QColor(166, 202, 240). The bar shows it
  // through the Window role because its background is filled automatically.
  p.setColor(QPalette::Window, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
  ColorBar->setPalette(p);
}

void TFDetailsAcces::SetTypeAcces(int kind) {
  Kind = kind;
  ComboAccesFrom->SelectID(QString::number(kind));
  // A régime or division rule cannot change kind, so the choice is locked. The tariff is shown for
  // a régime rule only, the one kind that carries a price here.
  ComboAccesFrom->setEnabled(kind != PlanningKind::Regime && kind != PlanningKind::Division);
  ComboTarif->setVisible(kind == PlanningKind::Regime);
  if (kind != PlanningKind::Regime) LabelTarif->setText(QString());
}

void TFDetailsAcces::typecbChange() {
  Kind = ComboAccesFrom->GetSelectedIntID();
  // A kind this variant does not offer, such as a group kind in holiday mode, gets the neutral
  // grey even though PlanningKind has a colour for it.
  const bool connu = ferie_ ? (Kind >= 1 && Kind <= 4) : (Kind >= 1 && Kind <= 6);
  SetColour(connu ? PlanningKind::Colour(Kind) : 0x808080);
}

void TFDetailsAcces::FillTarifs(int regime, int prestation) {
  // Clearing also drops an item added by SelectionnerTarif, so the list has to be filled before
  // the rule's tariff is selected. Index 0 is the empty item, with id 0.
  ComboTarif->Clear();
  for (const auto& [id, libelle] : PlageHoraire::Tarifs(regime, prestation)) ComboTarif->AjouterItem(id, libelle);
  ComboTarif->setCurrentIndex(0);
}

void TFDetailsAcces::SelectionnerTarif(int id) {
  if (id <= 0) return;
  // A rule may hold a tariff that Tarifs no longer lists. It is then read by its id and appended,
  // so that validating the dialog does not lose it. When its row is gone too, the item has an
  // empty caption but keeps the id.
  if (!ComboTarif->SelectID(QString::number(id))) {
    const auto item = PlageHoraire::Tarif(id);
    ComboTarif->AjouterItem(item.first, item.second);
    ComboTarif->SelectID(item.first);
  }
}

// A list that was never filled, as for kinds other than régime, counts as no tariff.
int TFDetailsAcces::TarifChoisi() const { return ComboTarif->count() ? ComboTarif->GetSelectedIntID() : 0; }

QList<bool> TFDetailsAcces::JoursCoches() const {
  QList<bool> out;
  // Same order as the boxes were created: Monday is 0, and 7 is the holiday box in that variant.
  // Verifier needs one true value, so a slot for holidays alone is accepted.
  for (QCheckBox* cb : Jours) out << cb->isChecked();
  return out;
}

void TFDetailsAcces::SetLecteurs(const QList<QPair<int, QString>>& lecteurs) {
  ListBox1->clear();
  ListBoxId.clear();
  // Both lists grow together here, so position k of ListBoxId is the reader shown on row k.
  for (const auto& [id, designation] : lecteurs) {
    ListBoxId << QString::number(id);
    ListBox1->addItem(designation);
  }
  if (ListBoxId.isEmpty()) afficherListeVide();
  else {
    QFont f = ListBox1->font();
    f.setItalic(false);
    ListBox1->setFont(f);
  }
}

void TFDetailsAcces::afficherListeVide() {
  ListBox1->clear();
  // Emptied along with the display: the single item added below has no id, and code that needs the
  // readers must look at ListBoxId and not at the row count.
  ListBoxId.clear();
  QFont f = ListBox1->font();
  f.setItalic(true);
  ListBox1->setFont(f);
  ListBox1->addItem(TousLecteurs);
}

void TFDetailsAcces::Preparer() {
  if (!ferie_) {
    QList<int> items;
    // An existing rule can switch only between allowing and excluding for the same owner: 3 with
    // 4, 5 with 6. Régime and division stay alone, and any other value, such as 0 for a rule
    // without a kind yet, is offered all six.
    switch (Kind) {
      case 1: items = {1}; break;
      case 2: items = {2}; break;
      case 3: case 4: items = {3, 4}; break;
      case 5: case 6: items = {5, 6}; break;
      default: items = {3, 4, 1, 2, 5, 6};
    }
    ComboAccesFrom->Clear();
    for (int k : items) ComboAccesFrom->AjouterItem(QString::number(k), PlanningKind::Caption(k));
    // SetTypeAcces enables the choice again for kinds 3 to 6, so a lock set before the dialog is
    // shown is remembered here and put back after it.
    const bool actif = ComboAccesFrom->isEnabled();
    SetTypeAcces(Kind);
    if (!actif) ComboAccesFrom->setEnabled(false);
  }
  if (ListBoxId.isEmpty()) afficherListeVide();
  // Comes after the list is rebuilt and selected, because it takes Kind back from the selected
  // item and colours the bar from it.
  typecbChange();
  const int prestation = PrestationId.toInt();
  LabelPrestation->setText(PlageHoraire::Titre(prestation, ServiceNumber));
  // Kept for LecteursClick, which fills the selection dialog from it without another query.
  lecteursPrestation_ = PlageHoraire::Lecteurs(prestation);
}

void TFDetailsAcces::showEvent(QShowEvent* e) {
  // Runs before the dialog appears, at each showing, so PrestationId, ServiceNumber and Kind must
  // be set by then.
  Preparer();
  QDialog::showEvent(e);
  // Skinned like the other child windows once the main window's skin is up.
  AppliquerSkinFormModale(this);
  // The skin's font is wider than the default one: the readers' button
  // takes its caption's width, its right edge under the colour bar's.
  const int largeur = std::max(117, Lecteurs->sizeHint().width());
  Lecteurs->setGeometry(387 - largeur, 246, largeur, 26);
  // The tariff list gives way to the button, with a gap of 8. At the minimum width of 117 the
  // button starts at 270 and the list keeps 210; at 150 it starts at 237 and the list shrinks to
  // 237 - 8 - 50 = 179.
  ComboTarif->resize(std::min(210, Lecteurs->x() - 8 - ComboTarif->x()), ComboTarif->height());
}

void TFDetailsAcces::keyPressEvent(QKeyEvent* e) {
  // QDialog would answer Escape with reject, whose code is 0; this gives the same 2 as Annuler.
  if (e->key() == Qt::Key_Escape) {
    done(2);
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFDetailsAcces::LecteursClick() {
  Changed = true;
  DL->Vider();
  QStringList actuels;
  // When the list shows the placeholder, actuels stays empty, so every reader of the prestation
  // starts on the available side.
  if (!ListBoxId.isEmpty())
    for (int i = 0; i < ListBox1->count(); ++i) actuels << ListBox1->item(i)->text();
  for (const auto& [id, designation] : lecteursPrestation_) DL->Ajouter(designation, actuels.contains(designation));
  // When set, MontrerDL takes the place of the modal exec and receives the filled dialog, so the
  // choice can be made without waiting for a user.
  if (MontrerDL) MontrerDL(*DL);
  else DL->exec();
  // Every reader chosen is the same as none: the rule then holds for every
  // reader, also those added later.
  const QStringList choisis = DL->Disponibles->count() > 0 ? DL->Choisis() : QStringList();
  if (choisis.isEmpty()) {
    afficherListeVide();
    return;
  }
  ListBox1->clear();
  QFont f = ListBox1->font();
  f.setItalic(false);
  ListBox1->setFont(f);
  ListBox1->addItems(choisis);
  // The ids are looked up again from the names, as the selection dialog handles designations only.
  ListBoxId = PlageHoraire::IdsLecteurs(choisis);
}

void TFDetailsAcces::ValiderClick() {
  try {
    // With nothing selected in the list of kinds 0 is passed, which Verifier refuses with its
    // message. Two blank times return Rien: no message appears and the dialog stays open.
    if (PlageHoraire::Verifier(DebEdit->text(), FinEdit->text(), JoursCoches(),
                               ComboAccesFrom->currentIndex() >= 0 ? ComboAccesFrom->GetSelectedIntID() : 0) ==
        PlageHoraire::Verdict::Valide)
      done(1);
  } catch (const std::exception& e) {
    // The errors of Verifier end here as a message and the dialog stays open with its entries,
    // ready to be corrected. Letting one out of the handler would send it through Qt's event loop.
    AfficheMessage(MessageException(e));
  }
}
