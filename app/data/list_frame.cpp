/*
 * Edits the links of one owner record as a list of entries, each a text with its item id in
 * Qt::UserRole. Opening AllListCDS fills the drop-down through the AfterOpen handler, and the same
 * dataset decides on saving which ids are still offered. Choosing in the drop-down or deleting an
 * entry changes the list widget only; the link rows change when EnregistrerListe replaces them.
 * The list must therefore be loaded before a save, since an empty one removes the owner's links.
 */
#include "app/data/list_frame.h"
#include "app/data/modele_form.h"
#include "app/gestion_form.h"
#include "app/window_classes.h"
#include "foundation/data/server_rdm.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/data/field.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

TCadreList::TCadreList(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("CadreList"));
  setFixedSize(167, 96);
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(0, 0, 167, 96);
  DeleteBtn = new QPushButton(QStringLiteral("-"), GroupBox1);
  DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
  QFont gras(QStringLiteral("Arial"));
  gras.setBold(true);
  DeleteBtn->setFont(gras);
  DeleteBtn->setGeometry(138, 18, 22, 22);
  DeleteBtn->setEnabled(false);
  ComboBox1 = new QComboBox(GroupBox1);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(false);
  ComboBox1->setGeometry(6, 18, 128, 22);
  ComboBox1->setEnabled(false);
  listBox1 = new QListWidget(GroupBox1);
  listBox1->setObjectName(QStringLiteral("listBox1"));
  listBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  listBox1->setGeometry(6, 44, 128, 46);
  listBox1->installEventFilter(this);
  Button1 = new QPushButton(QStringLiteral("..."), GroupBox1);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(138, 44, 22, 22);
  // Nothing in this class shows the button again: an owner that names a management window must
  // show it itself.
  Button1->hide();

  // activated fires on a user's choice only, so the setCurrentIndex in AfficherListAllItems
  // selects the first item without adding it to the list.
  connect(ComboBox1, &QComboBox::activated, this, [this] { AjoutBtnClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

  // Looked up once, at construction: the server module has to exist before the frame for the
  // provider to be attached here.
  if (ServeurRDM()) AllListCDS.AttachProvider(ServeurRDM()->Provider(QStringLiteral("QueryProvider")));
  AllListCDS.AfterOpen = [this](DataSet& ds) { AfficherListAllItems(ds); };
}

// The handler captures this and uses ComboBox1, so it is detached before the members and child
// widgets are destroyed.
TCadreList::~TCadreList() { AllListCDS.AfterOpen = nullptr; }

void TCadreList::ajouterEntree(const QString& texte, const QVariant& id) {
  auto* item = new QListWidgetItem(texte, listBox1);
  // The role stays unset without an id, rather than 0: idEntree then resolves the entry by its
  // text.
  if (id.isValid() && !id.isNull()) item->setData(Qt::UserRole, id.toInt());
}

void TCadreList::AfficherListDesignation(DataSet* ds, const QString& champId) {
  listBox1->clear();
  if (!ds) return;
  if (!ds->Active()) ds->Open();
  const Field& designation = ds->FieldByName(QStringLiteral("Designation"));
  const Field* id = champId.isEmpty() ? nullptr : ds->FindField(champId);
  for (int row = 0; row < ds->RecordCount(); ++row)
    ajouterEntree(designation.DisplayTextOf(ds->ValueAt(row, designation)), id ? ds->ValueAt(row, *id) : QVariant());
}

// The drop-down is cleared first, so a closed dataset or one with fewer than two columns leaves it
// empty. Rows with a blank text are skipped here only: idEntree reads AllListCDS itself, so a
// linked item with a blank designation still survives a save.
void TCadreList::AfficherListAllItems(DataSet& ds) {
  ComboBox1->clear();
  try {
    if (!ds.Active() || ds.FieldCount() < 2) return;
    const Field& id = ds.Fields(0);
    const Field& designation = ds.Fields(1);
    for (int row = 0; row < ds.RecordCount(); ++row) {
      const QString texte = designation.DisplayTextOf(ds.ValueAt(row, designation));
      if (!texte.trimmed().isEmpty()) ComboBox1->addItem(texte, ds.ValueAt(row, id));
    }
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
  } catch (...) {
  }
}

// Refills the drop-down from the rows already loaded; it does not query the database again.
void TCadreList::RafraichirListeTout() { AfficherListAllItems(AllListCDS); }

// Governs adding and removing, the Delete key included since eventFilter looks at DeleteBtn; the
// list and Button1 stay as they are.
void TCadreList::ActiverSaisie(bool actif) {
  DeleteBtn->setEnabled(actif);
  ComboBox1->setEnabled(actif);
}

void TCadreList::ViderListe() { listBox1->clear(); }

// The name is needed even with a creating function: Button1Click does nothing while it is empty.
void TCadreList::SetFormeGestion(std::function<QWidget*()> classe, const QString& nomClasse) {
  ClasseFormeGestion = std::move(classe);
  NomClasseFormeGestion = nomClasse;
}

int TCadreList::IdDeDesignation(const QString& designation) {
  if (!AllListCDS.Active()) AllListCDS.Open();
  if (AllListCDS.FieldCount() < 2) return 0;
  const Field& id = AllListCDS.Fields(0);
  const Field& texte = AllListCDS.Fields(1);
  for (int row = 0; row < AllListCDS.RecordCount(); ++row)
    if (AllListCDS.ValueAt(row, texte).toString() == designation) return AllListCDS.ValueAt(row, id).toInt();
  return 0;
}

QList<int> TCadreList::IdsListes() const {
  QList<int> ids;
  for (int row = 0; row < listBox1->count(); ++row) ids << listBox1->item(row)->data(Qt::UserRole).toInt();
  return ids;
}

// An entry that has an id is matched by id and its text ignored: one kept as 2 still gives 2 after
// its item is renamed, and 0 once AllListCDS has no row 2.
int TCadreList::idEntree(int row) {
  const QListWidgetItem* item = listBox1->item(row);
  const QVariant garde = item->data(Qt::UserRole);
  if (!garde.isValid()) return IdDeDesignation(item->text());
  if (!AllListCDS.Active()) AllListCDS.Open();
  if (AllListCDS.FieldCount() < 1) return 0;
  const Field& id = AllListCDS.Fields(0);
  for (int r = 0; r < AllListCDS.RecordCount(); ++r)
    if (AllListCDS.ValueAt(r, id).toInt() == garde.toInt()) return garde.toInt();
  return 0;
}

void TCadreList::EnregistrerListe(TZylClientDataSet& ds, const QString& table, const QString& colonneProprietaire,
                                  const QString& colonneElement, const QString& colonneExtra, int idProprietaire,
                                  const QVariant& valeurExtra, bool appliquer) {
  // Names cannot be bound as parameters and go into the SQL text, so they are checked before the
  // dataset is touched.
  CheckSqlIdentifier(table);
  CheckSqlIdentifier(colonneProprietaire);
  CheckSqlIdentifier(colonneElement);
  if (!colonneExtra.isEmpty()) CheckSqlIdentifier(colonneExtra);
  if (!ServeurRDM()) throw Error(QStringLiteral("Aucune connexion à la base."));
  // 1.
  ds.Close();
  QString sql = QStringLiteral("select * from ") + table.toUpper() + QStringLiteral(" where ") + colonneProprietaire +
                QStringLiteral(" = :PROPRIETAIRE");
  // The extra condition also limits what is deleted below: the owner's rows with another extra
  // value are not loaded and so stay.
  if (!colonneExtra.isEmpty()) sql += QStringLiteral(" and ") + colonneExtra + QStringLiteral(" = :EXTRA");
  ds.SetCommandText(sql);
  ds.Params().ParamByName(QStringLiteral("PROPRIETAIRE")).SetValue(idProprietaire);
  if (!colonneExtra.isEmpty()) ds.Params().ParamByName(QStringLiteral("EXTRA")).SetValue(valeurExtra);
  // 2.
  ds.Open();
  // The deletions wait in the dataset's change log with the insertions, until ApplyUpdates sends
  // both.
  ds.First();
  while (!ds.IsEmpty()) ds.Delete();
  // 3. The ids are those the entries keep; one no longer offered is dropped.
  QList<int> ids;
  // Resolved before the first Append, because idEntree may have to open AllListCDS and that can
  // raise.
  for (int row = 0; row < listBox1->count(); ++row) ids << idEntree(row);
  for (int element : ids) {
    if (element <= 0) continue;
    ds.Append();
    // A link that did not change gets a new ID too, as its old row is deleted and another
    // inserted.
    ds.FieldByName(QStringLiteral("ID")).SetValue(ServeurRDM()->GetNewId(table));
    ds.FieldByName(colonneProprietaire).SetAsInteger(idProprietaire);
    ds.FieldByName(colonneElement).SetAsInteger(element);
    // Written after the element, so the extra value wins if both names designate the same column.
    if (!colonneExtra.isEmpty()) ds.FieldByName(colonneExtra).SetValue(valeurExtra);
    ds.Post();
  }
  // 4. All or nothing: a refused row writes nothing and keeps the change log.
  if (appliquer && ds.ApplyUpdates(0) > 0) {
    const QString raison = ds.LastReconcileError();
    throw Error(QStringLiteral("La liste n'a pas pu être enregistrée.") +
                (raison.isEmpty() ? QString() : QStringLiteral("\n") + raison));
  }
}

void TCadreList::AjoutBtnClick() {
  const int index = ComboBox1->currentIndex();
  if (index < 0) return;
  const QString texte = ComboBox1->itemText(index);
  if (texte.isEmpty()) return;
  const QVariant id = ComboBox1->itemData(index);
  // With ids on both sides the text does not count: items 3 and 1 may both be listed as "Self
  // entrée", but 3 only once.
  for (int row = 0; row < listBox1->count(); ++row) {
    const QListWidgetItem* item = listBox1->item(row);
    const QVariant autre = item->data(Qt::UserRole);
    // Listed already: the same item, or (an entry without id) the same text.
    if (autre.isValid() && id.isValid() ? autre.toInt() == id.toInt() : item->text() == texte) return;
  }
  ajouterEntree(texte, id);
}

void TCadreList::DeleteBtnClick() {
  if (QListWidgetItem* item = listBox1->currentItem()) delete item;
}

bool TCadreList::eventFilter(QObject* watched, QEvent* event) {
  // The key does not go through the button, so its enabled state is tested here; otherwise entries
  // could be deleted while input is off.
  if (watched == listBox1 && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && DeleteBtn->isEnabled()) {
    DeleteBtnClick();
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

void TCadreList::Button1Click() {
  if (NomClasseFormeGestion.isEmpty()) return;
  // Closed first so that the Open at the end reads the items again, with what the window changed,
  // and refills the drop-down through AfterOpen.
  AllListCDS.Close();
  try {
    if (GestionForm() && GestionForm()->EstOuverte(NomClasseFormeGestion)) {
      GestionForm()->Activer(NomClasseFormeGestion, true);
    } else {
      QWidget* fenetre = nullptr;
      if (ClasseFormeGestion) fenetre = ClasseFormeGestion();
      else if (const FabriqueFenetre* f = TrouverClasseFenetre(NomClasseFormeGestion)) fenetre = f->Creer(0, -1);
      if (fenetre) {
        // Shown modally here and freed here, whatever it would do on closing.
        fenetre->setAttribute(Qt::WA_DeleteOnClose, false);
        // The QPointer becomes null if the window is destroyed while shown, which makes the delete
        // below a no-op instead of a second deletion.
        FormeGestion = fenetre;
        MontrerModal(fenetre);
        delete FormeGestion.data();
      }
    }
  } catch (...) {
  }
  // Outside the try, so the offer is reopened even when creating or showing the window raised.
  AllListCDS.Open();
}
