/*
 * Lets a report form pick one individual and keeps the id, the badge and name texts and two lookup
 * combos in agreement. The search window, the combos and the "Aucun" button all end in one of two
 * methods: prendreLigneCourante copies the shared list's current row, vider resets everything. The
 * list's cursor carries the choice, so it is positioned before the row is read. While code moves
 * the combos, synchro_ is raised so that their signals are not taken for a user's choice.
 */
#include "reports/framework/select_indiv_frame.h"
#include "reports/framework/frame_select_indiv.h"
#include "app/data/cdm.h"
#include "foundation/common/messages.h"
#include "individuals/recherche/recherche_forms.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// Null while there is no data module; callers also check Active() before reading rows.
DataSet* listeIndividus() { return cdm() != nullptr ? &cdm()->ListIndividuCDS : nullptr; }

QString texteChamp(DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(QString::fromLatin1(nom));
  return f != nullptr ? f->AsString() : QString();
}
}  // namespace

TSelectIndivFrame::TSelectIndivFrame(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("SelectIndivFrame"));
  // Must come first: it assigns GroupBox1 and the two buttons, which are null until then and are
  // used just below.
  QGridLayout* grille = CreerChoixIndividu(this, GroupBox1, EditBadge, EditNom, BtnSearchIndividu, ButtonAucun);
  // The hidden lists over the texts' cells.
  DBLBadge = new QComboBox(GroupBox1);
  DBLBadge->setObjectName(QStringLiteral("DBLBadge"));
  DBLBadge->setVisible(false);
  DBLNom = new QComboBox(GroupBox1);
  DBLNom->setObjectName(QStringLiteral("DBLNom"));
  DBLNom->setVisible(false);
  grille->addWidget(DBLBadge, 0, 1);
  grille->addWidget(DBLNom, 1, 1);
  connect(BtnSearchIndividu, &QPushButton::clicked, this, [this] { BtnSearchIndividuClick(); });
  connect(ButtonAucun, &QPushButton::clicked, this, [this] { ButtonAucunClick(); });
  connect(DBLBadge, &QComboBox::currentIndexChanged, this, [this](int i) { choisirDansListe(i); });
  connect(DBLNom, &QComboBox::currentIndexChanged, this, [this](int i) { choisirDansListe(i); });
}

TSelectIndivFrame::~TSelectIndivFrame() = default;

void TSelectIndivFrame::BtnSearchIndividuClick() {
  // The window is this call's own: freed however the search ends, unless
  // it went with this frame (its window closed while the search shows),
  // and then nothing of the frame is touched.
  const QPointer<TSelectIndivFrame> vivant(this);
  // Lives on the stack, so the window is also freed if exec() throws. The QPointer turns null when
  // the window has already been destroyed, and deleting null does nothing.
  struct Liberation {
    QPointer<TFRecherche> fenetre;
    ~Liberation() { delete fenetre.data(); }
  } recherche{new TFRecherche(this)};
  recherche.fenetre->BtnAnnuler->setText(QStringLiteral("Aucun"));
  // The shared list is left unfiltered, its current row on the choice.
  recherche.fenetre->ConserverFiltre = false;
  const bool choisi = recherche.fenetre->exec() == ModalResult::mrOk;
  // Has to precede any member access, vider() included: exec() runs an event loop in which the
  // frame can be destroyed.
  if (!vivant) return;
  delete recherche.fenetre.data();
  DataSet* liste = listeIndividus();
  // A validated search over a closed or empty list has no row to read, so it counts as no choice.
  if (!choisi || liste == nullptr || !liste->Active() || liste->IsEmpty()) {
    vider();
    return;
  }
  prendreLigneCourante(*liste);
}

void TSelectIndivFrame::ButtonAucunClick() { vider(); }

void TSelectIndivFrame::vider() {
  id_ = 0;
  EditBadge->clear();
  EditNom->clear();
  synchro_ = true;
  // Entry 0 is "<Aucun>" once ChargerListes has run; before that the combo is empty and -1 means
  // no entry. Without synchro_, this change would re-enter vider through choisirDansListe.
  DBLBadge->setCurrentIndex(DBLBadge->count() > 0 ? 0 : -1);
  DBLNom->setCurrentIndex(DBLNom->count() > 0 ? 0 : -1);
  synchro_ = false;
}

void TSelectIndivFrame::prendreLigneCourante(DataSet& liste) {
  id_ = liste.FieldByName(QStringLiteral("ID")).AsInteger();
  const QString badge = texteChamp(liste, "BADGE");
  // A badge of "0" is shown as no badge.
  EditBadge->setText(badge == QStringLiteral("0") ? QString() : badge);
  QString nom = texteChamp(liste, "NOMPRENOM");
  if (nom.isEmpty()) nom = (texteChamp(liste, "NOM") + QLatin1Char(' ') + texteChamp(liste, "PRENOM")).trimmed();
  EditNom->setText(nom);
  synchro_ = true;
  const int index = DBLBadge->findData(id_);
  // findData gives -1 for an id the combo lacks; qMax turns that into entry 0, while id_ and the
  // texts still hold the choice.
  DBLBadge->setCurrentIndex(qMax(index, 0));
  DBLNom->setCurrentIndex(qMax(DBLNom->findData(id_), 0));
  synchro_ = false;
}

void TSelectIndivFrame::ChargerListes() {
  // Raised before the refill because adding the first item to an empty combo selects it and emits
  // currentIndexChanged, which would end in vider and lose id_. The selection is restored from id_
  // at the end.
  synchro_ = true;
  DBLBadge->clear();
  DBLNom->clear();
  DBLBadge->addItem(QStringLiteral("<Aucun>"), 0);
  DBLNom->addItem(QStringLiteral("<Aucun>"), 0);
  DataSet* liste = listeIndividus();
  if (liste != nullptr && liste->Active()) {
    const Field& id = liste->FieldByName(QStringLiteral("ID"));
    const Field* badge = liste->FindField(QStringLiteral("BADGE"));
    const Field* nom = liste->FindField(QStringLiteral("NOM"));
    const Field* prenom = liste->FindField(QStringLiteral("PRENOM"));
    for (int r = 0; r < liste->RecordCount(); ++r) {
      const int i = liste->ValueAt(r, id).toInt();
      DBLBadge->addItem(badge ? liste->ValueAt(r, *badge).toString() : QString(), i);
      DBLNom->addItem(((nom ? liste->ValueAt(r, *nom).toString() : QString()) + QLatin1Char(' ') +
                       (prenom ? liste->ValueAt(r, *prenom).toString() : QString()))
                          .trimmed(),
                      i);
    }
  }
  DBLBadge->setCurrentIndex(qMax(DBLBadge->findData(id_), 0));
  DBLNom->setCurrentIndex(qMax(DBLNom->findData(id_), 0));
  synchro_ = false;
}

void TSelectIndivFrame::choisirDansListe(int index) {
  if (synchro_ || index < 0) return;
  // sender() is set only while a combo's signal is being delivered. Called directly, this method
  // would get null, hence id 0, and clear the choice.
  auto* source = qobject_cast<QComboBox*>(sender());
  const int id = source != nullptr ? source->itemData(index).toInt() : 0;
  DataSet* liste = listeIndividus();
  // Id 0 is the "<Aucun>" entry. Locate stays last because it moves the shared list's cursor,
  // which prendreLigneCourante then reads.
  if (id == 0 || liste == nullptr || !liste->Active() ||
      !liste->Locate(QStringLiteral("ID"), id)) {
    vider();
    return;
  }
  prendreLigneCourante(*liste);
}
