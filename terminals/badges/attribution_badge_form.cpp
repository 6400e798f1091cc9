/*
 * Runs two modal dialogs that give badge numbers to individuals and leave the rules to the objects
 * in regles_. The first fills a grid from a query, and an edit in its badge column goes through
 * itemChanged to BadgeSaisi, which parses the text, has it checked and then written. The flag
 * chargement_ marks changes made by the code itself, so that they are not taken for typing. The
 * second hands a first number and a selection condition to its rules and shows the log they
 * return.
 */
#include "terminals/badges/attribution_badge_form.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/ui/push_button.h"
#include "terminals/badges/numeros_badges.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>
#include <limits>

namespace {
// The values are grid column indexes and also the order in which Charger puts the fields of a row,
// so both must change together.
enum Colonne { ColId, ColNom, ColPrenom, ColBadge };
bool peutModifier() { return DroitAccorde(DomaineBadges, ActionDroit::Modifier); }

// Sorts numbers as numbers.
class ItemNombre : public QTableWidgetItem {
public:
  using QTableWidgetItem::QTableWidgetItem;
  // The same item class serves the name columns too, hence the fallback to plain text order when
  // neither side is a number. Two numbers compare by value: "9" comes before "10", where text
  // order would put "10" first.
  bool operator<(const QTableWidgetItem& autre) const override {
    bool a = false, b = false;
    const qlonglong x = text().toLongLong(&a), y = autre.text().toLongLong(&b);
    if (a && b) return x < y;
    // Exactly one side is a number here. An empty cell against "12" gives a = false, b = true, so
    // the empty one is smaller; the other way round b is false and it is not.
    if (a != b) return b;  // the empty ones first
    return QTableWidgetItem::operator<(autre);
  }
};
}  // namespace

TAttributionBadgeForm::TAttributionBadgeForm(QWidget* parent)
    : TFormModale(parent), regles_(std::make_unique<TAttributionBadges>()), ds_(std::make_unique<TZylClientDataSet>()) {
  setObjectName(QStringLiteral("AttributionBadgeForm"));
  setWindowTitle(QStringLiteral("Attribution des badges"));
  BindToGlobalConnection(*ds_);
  Grid = new QTableWidget(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->verticalHeader()->hide();
  Grid->horizontalHeader()->setSectionsClickable(true);
  CheckSansBadge = new QCheckBox(QStringLiteral("Que les individus sans badge"), this);
  CheckSansBadge->setObjectName(QStringLiteral("CheckSansBadge"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));
  auto* bas = new QHBoxLayout;
  bas->addWidget(CheckSansBadge);
  bas->addStretch(1);
  bas->addWidget(ButtonFermer);
  auto* l = new QVBoxLayout(this);
  l->addWidget(Grid, 1);
  l->addLayout(bas);
  resize(520, 520);

  connect(Grid, &QTableWidget::itemChanged, this, GuardedSlot([this](QTableWidgetItem* item) { BadgeSaisi(item); }));
  // Sorts once per click, always ascending. With setSortingEnabled, a row would move as soon as
  // its badge changed, while BadgeSaisi still relies on the row index it read.
  connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int colonne) {
    Grid->sortItems(colonne, Qt::AscendingOrder);
  });
  connect(CheckSansBadge, &QCheckBox::toggled, this, GuardedSlot([this] { Charger(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  Charger();
}

// Defined here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs their full definitions.
TAttributionBadgeForm::~TAttributionBadgeForm() = default;

// Reloads everything: the used badge numbers held by the rules, then the rows. It runs at opening
// and whenever the box is toggled.
void TAttributionBadgeForm::Charger() {
  // setItem emits itemChanged; without the flag, filling the badge column would run BadgeSaisi for
  // each row and write the numbers back.
  chargement_ = true;
  regles_->ChargerUtilises();
  ds_->OpenSQL(TAttributionBadges::RequeteGrille());
  Grid->clear();
  Grid->setColumnCount(4);
  Grid->setHorizontalHeaderLabels({QStringLiteral("id"), QStringLiteral("Nom"), QStringLiteral("Prénom"),
                                   QStringLiteral("Badge")});
  Grid->setColumnHidden(ColId, true);
  // Rows are gathered first because the box filters them here and not in the query, so the row
  // count is known only after the loop.
  QList<QList<QString>> lignes;
  for (ds_->First(); !ds_->Eof(); ds_->Next()) {
    const Field& badge = ds_->FieldByName(QStringLiteral("BADGE"));
    if (CheckSansBadge->isChecked() && !badge.IsNull()) continue;
    lignes.append({ds_->FieldByName(QStringLiteral("ID")).AsString(), ds_->FieldByName(QStringLiteral("NOM")).AsString(),
                   ds_->FieldByName(QStringLiteral("PRENOM")).AsString(), badge.IsNull() ? QString() : badge.AsString()});
  }
  ds_->Close();
  Grid->setRowCount(int(lignes.size()));
  const bool modifiable = peutModifier();
  for (int r = 0; r < lignes.size(); ++r)
    for (int c = 0; c < 4; ++c) {
      auto* item = new ItemNombre(lignes[r][c]);
      // Clearing the flag leaves the cell selectable. Only the badge column stays editable, and
      // only with the change right.
      if (c != ColBadge || !modifiable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      Grid->setItem(r, c, item);
    }
  Grid->resizeColumnsToContents();
  Grid->horizontalHeader()->setStretchLastSection(true);
  chargement_ = false;
}

void TAttributionBadgeForm::BadgeSaisi(QTableWidgetItem* item) {
  if (chargement_ || !item || item->column() != ColBadge) return;
  const int ligne = item->row();
  // The hidden id column moves with its row in a sort, so the id is read from the grid and not
  // derived from the row position.
  const int id = Grid->item(ligne, ColId)->text().toInt();
  const QString texte = item->text().trimmed();
  std::optional<int> badge;
  // Reads the number again through the rules instead of remembering the old text. A result of 0 is
  // shown as an empty cell, and the flag keeps setText from calling this method again.
  auto remettre = [&] {
    // The row shows what the database holds.
    chargement_ = true;
    item->setText(QString::number(regles_->BadgeIndividu(id)));
    if (item->text() == QLatin1String("0")) item->setText(QString());
    chargement_ = false;
  };
  if (!peutModifier()) {
    // The cell is put back before the right is demanded, so a refusal raised there does not leave
    // the typed text on screen.
    remettre();
    ExigerDroit(DomaineBadges, ActionDroit::Modifier);
  }
  // An empty text skips the checks and leaves badge without a value, which is what Enregistrer
  // receives for an emptied cell.
  if (!texte.isEmpty()) {
    bool ok = false;
    badge = texte.toInt(&ok);
    // Refuses text that is not a whole number, anything beyond int such as "2147483648", and also
    // "0" and "-5".
    if (!ok || *badge <= 0) {
      remettre();
      throw Error(QStringLiteral("'%1' n'est pas un numéro de badge").arg(texte));
    }
    try {
      regles_->VerifierSaisie(id, *badge);
    } catch (const Error&) {
      remettre();
      throw;
    }
  }
  regles_->Enregistrer(id, badge);
}

TAttribuerBadgeForm::TAttribuerBadgeForm(QWidget* parent)
    : TFormModale(parent), regles_(std::make_unique<TAttributionAutomatique>()) {
  setObjectName(QStringLiteral("AttribuerBadgeForm"));
  setWindowTitle(QStringLiteral("Attribuer des badges"));
  FrameSelection = new TFrameSelectIndivListBoxEtabDivisionRegime(this);
  FrameSelection->setObjectName(QStringLiteral("FrameSelection"));
  SpinPremier = new QSpinBox(this);
  SpinPremier->setObjectName(QStringLiteral("SpinPremier"));
  // The lower bound of 1 keeps to the positive numbers that the typed attribution accepts too.
  SpinPremier->setRange(1, std::numeric_limits<int>::max());
  SpinPremier->setValue(1);
  ButtonExecuter = NamedPushButton(this, "ButtonExecuter", QStringLiteral("Executer"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));
  MemoLog = new QPlainTextEdit(this);
  MemoLog->setObjectName(QStringLiteral("MemoLog"));
  MemoLog->setReadOnly(true);
  auto* premier = new QFormLayout;
  premier->addRow(QStringLiteral("Premier badge"), SpinPremier);
  auto* boutons = new QHBoxLayout;
  boutons->addLayout(premier);
  boutons->addStretch(1);
  boutons->addWidget(ButtonExecuter);
  boutons->addWidget(ButtonFermer);
  auto* l = new QVBoxLayout(this);
  l->addWidget(FrameSelection, 2);
  l->addLayout(boutons);
  l->addWidget(MemoLog, 1);
  resize(640, 600);
  ButtonExecuter->setEnabled(peutModifier());
  connect(ButtonExecuter, &QPushButton::clicked, this, GuardedClick([this] { ExecuterClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

TAttribuerBadgeForm::~TAttribuerBadgeForm() = default;

void TAttribuerBadgeForm::ExecuterClick() {
  // A named local lives until the end of the method, so it spans the whole run; a temporary would
  // be destroyed at once.
  const ActionEnCours action(DomaineBadges, ActionDroit::Modifier);
  const QStringList journal = regles_->Executer(SpinPremier->value(), FrameSelection->GetSQLCondition(true));
  // setPlainText replaces the log of the previous run instead of adding to it.
  MemoLog->setPlainText(journal.join(QLatin1Char('\n')));
}
