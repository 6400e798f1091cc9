/*
 * Lists the archived reports, previews one and deletes one or all of those listed. Display()
 * (period and designation) and AfficherArchivesEtat() (one designation, any date) each build a
 * query and hand it to ouvrir(), which opens CDS for the grid and remembers the text and values.
 * Both deletions run that remembered query again, so the user keeps the same list. The slots that
 * query, preview or delete go through GuardedSlot, so an exception thrown in them does not reach
 * Qt's event loop. Without the reports database the window still opens, with an empty list.
 */
#include "reports/framework/archive_etat_form.h"
#include "app/session/droits_actions.h"
#include "app/session/form_pass.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/data/logger.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/report/prepared_report.h"
#include "platform/ui/dataset_model.h"
#include "reports/dm.h"
#include <QtGui/QFontMetrics>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

const QString TArchiveEtatForm::MessageBaseInaccessible =
    QStringLiteral("ATTENTION : la base des états (etats.gdb) est inaccessible");
const QString TArchiveEtatForm::MessageSuppressionImpossible = QStringLiteral("Impossible de supprimer les états");
const QString TArchiveEtatForm::MessageFQEValidee = QStringLiteral("Vous ne pouvez pas supprimer une FQE validée");

namespace {
const QString kTous = QStringLiteral("Tous");
// Ends with "where ", so a caller has to add at least one condition.
const QString kListe = QStringLiteral("select ID, DESIGNATION, NUM, JOUR from ARCHIVE_ETATS where ");
}  // namespace

TArchiveEtatForm::TArchiveEtatForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("ArchiveEtatForm"));
  setWindowTitle(QStringLiteral("Etats archivés"));

  DateBetweenPanel = new TZylDateBetweenPanel(this);
  DateBetweenPanel->setObjectName(QStringLiteral("DateBetweenPanel"));
  DateBetweenPanel->Fieldname = QStringLiteral("jour");
  DateBetweenPanel->FieldLabel = QStringLiteral("Période");
  const DateTime maintenant = DateTime::now();
  // The default period is the last 90 days, today included.
  DateBetweenPanel->EditDebut()->SetDate(DateTime::fromDays(maintenant.toDays() - 90));
  DateBetweenPanel->EditFin()->SetDate(maintenant);

  ComboBoxDesignation = new QComboBox(this);
  ComboBoxDesignation->setObjectName(QStringLiteral("ComboBoxDesignation"));
  ComboBoxDesignation->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  ComboBoxDesignation->setMinimumContentsLength(28);

  DBGrid1 = new TZyldbGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->SetReadOnly(true);
  DBGrid1->setToolTip(QStringLiteral("Cliquez sur le titre de la colonne, pour trier sur la colonne"));
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->verticalHeader()->hide();
  DBGrid1->SetDataSet(&CDS);
  DBGrid1->SetColonnes({{QStringLiteral("DESIGNATION"), QStringLiteral("Désignation"), 330},
                        {QStringLiteral("JOUR"), QStringLiteral("Date"), 150},
                        {QStringLiteral("NUM"), QStringLiteral("Numéro"), 80}});
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  DBGrid1->horizontalHeader()->setSectionsClickable(true);

  ButtondeleteSelected = new QPushButton(QStringLiteral("X"), this);
  ButtondeleteSelected->setObjectName(QStringLiteral("ButtondeleteSelected"));
  LabelDeleteSelected = new QLabel(QStringLiteral("Supprimer l'état sélectionné"), this);
  ButtonDeleteAll = new QPushButton(QStringLiteral("XX"), this);
  ButtonDeleteAll->setObjectName(QStringLiteral("ButtonDeleteAll"));
  LabelDeleteAll = new QLabel(QStringLiteral("Supprimer tous les états affichés"), this);
  ButtonSelect = new QPushButton(QStringLiteral("Sélectionner l'état sélectionné"), this);
  ButtonSelect->setObjectName(QStringLiteral("ButtonSelect"));
  ButtonFermer = new QPushButton(QStringLiteral("Fermer"), this);
  ButtonFermer->setObjectName(QStringLiteral("ButtonFermer"));
  // "XX" whole in the skin's bold, padded buttons too.
  for (QPushButton* b : {ButtondeleteSelected, ButtonDeleteAll}) {
    // The width is measured on a bold copy of the font and is that of "XX" for both buttons, so
    // they line up in the grid below.
    QFont gras = b->font();
    gras.setBold(true);
    b->setFixedWidth(QFontMetrics(gras).horizontalAdvance(QStringLiteral("XX")) + 30);
  }

  auto* haut = new QHBoxLayout;
  auto* periode = new QLabel(DateBetweenPanel->FieldLabel, this);
  haut->addWidget(periode, 0, Qt::AlignVCenter);
  haut->addWidget(DateBetweenPanel, 0, Qt::AlignLeft | Qt::AlignVCenter);
  haut->addSpacing(12);
  haut->addWidget(ComboBoxDesignation, 0, Qt::AlignVCenter);
  haut->addStretch(1);
  auto* bas = new QGridLayout;
  bas->addWidget(ButtondeleteSelected, 0, 0);
  bas->addWidget(LabelDeleteSelected, 0, 1);
  bas->addWidget(ButtonDeleteAll, 1, 0);
  bas->addWidget(LabelDeleteAll, 1, 1);
  bas->setColumnStretch(2, 1);
  bas->addWidget(ButtonSelect, 0, 3);
  bas->addWidget(ButtonFermer, 1, 3);
  auto* racine = new QVBoxLayout(this);
  racine->addLayout(haut);
  racine->addWidget(DBGrid1, 1);
  racine->addLayout(bas);
  resize(640, 460);

  // The reports database, connected when the start-up could not.
  TDataModEtat& etats = AssurerDataModEtat();
  // Connectee() is tested again after the attempt, so the message appears only if the connection
  // failed here too.
  if (!etats.Connectee()) {
    etats.ConnecterBaseEtats(true, false);
    if (!etats.Connectee()) AfficheMessage(MessageBaseInaccessible);
  }
  if (etats.Connectee()) {
    CDS.SetConnection(etats.DatabaseEtats);
    CDS2.SetConnection(etats.DatabaseEtats);
    chargerDesignations();
  } else {
    ComboBoxDesignation->addItem(kTous, QString());
  }

  // The handlers are connected after the dates and the combo box have been filled, so building the
  // window does not run Display(). The first listing comes from showEvent() or from the caller.
  DateBetweenPanel->OnDateChange = [this](TZylDateBetweenPanel&) { GuardedSlot([this] { Display(); })(); };
  connect(ComboBoxDesignation, &QComboBox::currentIndexChanged, this, GuardedSlot([this](int) {
            if (!chargement_) Display();
          }));
  connect(DBGrid1, &QAbstractItemView::doubleClicked, this, GuardedSlot([this] { VoirEtat(); }));
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, GuardedSlot([this](int section) {
            // No sort without an open list. A column without a field gives a null Field and is
            // ignored.
            if (!CDS.Active() || DBGrid1->Modele() == nullptr) return;
            if (Field* f = DBGrid1->Modele()->FieldAt(section)) ToggleDataSetSort(CDS, f->FieldName());
          }));
  connect(ButtondeleteSelected, &QPushButton::clicked, this, GuardedSlot([this] { ButtondeleteSelectedClick(); }));
  connect(ButtonDeleteAll, &QPushButton::clicked, this, GuardedSlot([this] { ButtonDeleteAllClick(); }));
  // Closing leaves CDS open on its current row, which is where the caller reads the chosen copy
  // after exec().
  connect(ButtonSelect, &QPushButton::clicked, this, [this] { SetModalResult(QDialog::Accepted); });
  connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::reject);
}

// CDS is a member and is destroyed before the child widgets, which ~QWidget deletes later. The
// grid has to let go of it first, or it would hold a dangling pointer.
TArchiveEtatForm::~TArchiveEtatForm() { DBGrid1->SetDataSet(nullptr); }

void TArchiveEtatForm::chargerDesignations() {
  // Clearing and filling the combo box change its current index. The flag keeps those changes from
  // running Display() for each of them.
  chargement_ = true;
  ComboBoxDesignation->clear();
  ComboBoxDesignation->addItem(kTous, QString());
  try {
    CDS2.OpenSQL(QStringLiteral("select distinct designation as ID, designation from ARCHIVE_ETATS where ") +
                 GetArchiveWhere() + QStringLiteral(" order by designation"));
    for (CDS2.First(); !CDS2.Eof(); CDS2.Next()) {
      // Column 0 is the designation under the alias ID. It serves as both text and data, and
      // findData() in AfficherArchivesEtat() relies on that data.
      const QString d = CDS2.Fields(0).AsString();
      ComboBoxDesignation->addItem(d, d);
    }
    CDS2.Close();
  } catch (const std::exception& e) {
    // The flag is lowered before the exception goes on; left raised, it would make the combo box
    // ignore the user's later choices.
    chargement_ = false;
    throw;
  }
  chargement_ = false;
}

// A condition that is true for every row, so callers can join it with "and" without testing for an
// empty text.
QString TArchiveEtatForm::GetArchiveWhere() { return QStringLiteral(" 1 = 1 "); }

void TArchiveEtatForm::GetDesignationCondition(bool withAnd, QString& condition, QVariantList& valeurs) {
  condition.clear();
  // Index 0 is "Tous" and -1 means no current item; neither restricts the list.
  if (!ComboBoxDesignation->isEnabled() || ComboBoxDesignation->currentIndex() <= 0) return;
  condition = (withAnd ? QStringLiteral(" and ") : QString()) + QStringLiteral("designation = :DESIGNATION");
  // Appended after the values already present, because ouvrir() binds by position: the condition's
  // place in the SQL must match.
  valeurs << ComboBoxDesignation->currentData().toString();
}

void TArchiveEtatForm::ouvrir(const QString& sql, const QVariantList& valeurs) {
  if (!AssurerDataModEtat().Connectee()) return;
  // Remembered for the reload after a deletion. That reload passes these two members themselves,
  // so the assignments are then self-assignments, which change nothing.
  dernierSQL_ = sql;
  dernieresValeurs_ = valeurs;
  CDS.Close();
  CDS.SetCommandText(sql);
  // The n-th value goes to the n-th parameter whatever its name, and the loop stops at the shorter
  // of the two lists.
  for (int i = 0; i < valeurs.size() && i < CDS.Params().Count(); ++i) CDS.Params()[i].SetValue(valeurs[i]);
  CDS.Open();
}

void TArchiveEtatForm::montrerSuppression() {
  ButtondeleteSelected->setVisible(DroitSuppression);
  ButtonDeleteAll->setVisible(DroitSuppression);
  // The archived copies are deleted by a profile with the parameters' right (function 4).
  ButtondeleteSelected->setEnabled(DroitSuppression && FonctionAccordee(FonctionParametres));
  ButtonDeleteAll->setEnabled(DroitSuppression && FonctionAccordee(FonctionParametres));
}

void TArchiveEtatForm::Display() {
  // From the first day included to the day after the last, excluded.
  const DateTime debut = DateTime::fromDayNumber(DateBetweenPanel->EditDebut()->Date().dayNumber());
  // For a period from the 3rd to the 5th the bounds are the 3rd at 0:00 and the 6th at 0:00: a
  // copy made on the 5th at 18:00 is listed, one made on the 6th at 0:00 is not.
  const DateTime fin = DateTime::fromDayNumber(DateBetweenPanel->EditFin()->Date().dayNumber() + 1);
  // The start, the end, then the designation if there is one: the order of :DEBUT, :FIN and
  // :DESIGNATION in the text below.
  QVariantList valeurs{QVariant::fromValue(debut), QVariant::fromValue(fin)};
  QString designation;
  GetDesignationCondition(true, designation, valeurs);
  ouvrir(kListe + QStringLiteral("jour >= :DEBUT and jour < :FIN") + designation + QStringLiteral(" and ") +
             GetArchiveWhere(),
         valeurs);
  montrerSuppression();
}

void TArchiveEtatForm::AfficherArchivesEtat(const QString& designation, const QString& condition) {
  // The designation is bound as a parameter, while the extra condition is joined to the SQL as it
  // stands and so cannot bring values of its own.
  ouvrir(kListe + QStringLiteral("designation = :DESIGNATION and ") + GetArchiveWhere() +
             (condition.isEmpty() ? QString() : QStringLiteral(" and ") + condition) + QStringLiteral(" order by jour"),
         {designation});
  // The selection below only shows what is already listed. Without the flag it would run Display()
  // and replace this list with that of the period.
  chargement_ = true;
  int i = ComboBoxDesignation->findData(designation);
  if (i < 0) {
    // A designation without any copy is missing from the combo box, so it is added to be shown.
    ComboBoxDesignation->addItem(designation, designation);
    i = ComboBoxDesignation->count() - 1;
  }
  ComboBoxDesignation->setCurrentIndex(i);
  chargement_ = false;
  // Once disabled, the combo box adds no condition: if the dates change afterwards, Display()
  // lists every designation of the new period.
  ComboBoxDesignation->setEnabled(false);
  montrerSuppression();
}

void TArchiveEtatForm::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  // A list opened before the window is shown, as by AfficherArchivesEtat(), is kept.
  if (!CDS.Active()) GuardedSlot([this] { Display(); })();
}

void TArchiveEtatForm::MasquerSuppression(bool garderLibelles) {
  // The flag matters as much as hide(): the listing made when the window is shown calls
  // montrerSuppression(), which would bring the buttons back.
  DroitSuppression = false;
  ButtondeleteSelected->hide();
  ButtonDeleteAll->hide();
  if (!garderLibelles) {
    LabelDeleteSelected->clear();
    LabelDeleteAll->clear();
  }
}

void TArchiveEtatForm::VoirEtat() {
  if (!CDS.Active() || CDS.IsEmpty()) return;
  // The list holds only the columns that describe a copy, so the report itself is loaded here by
  // its ID.
  const PreparedReport etat = AssurerDataModEtat().ChargerArchive(CDS.FieldByName(QStringLiteral("ID")).AsInteger());
  ShowPreparedReport(this, etat);
}

// Reads the current row of CDS, so the callers first make sure that the list is open and not
// empty.
bool TArchiveEtatForm::estFQE() const {
  return CDS.FieldByName(QStringLiteral("DESIGNATION")).AsString().compare(kDesignationFQE, Qt::CaseInsensitive) == 0;
}

void TArchiveEtatForm::ButtondeleteSelectedClick() {
  // The right is checked here as well as on the button, so the deletion is refused even when the
  // slot is reached with the button enabled by other means.
  ExigerDroitFonction(FonctionParametres);
  if (!CDS.Active() || CDS.IsEmpty()) return;
  // Thrown before the password is asked, so the user does not type it for a refusal.
  if (estFQE()) throw Error(MessageFQEValidee);
  if (!DemanderMotPasseMemorise(QString())) return;
  const int id = CDS.FieldByName(QStringLiteral("ID")).AsInteger();
  try {
    AssurerDataModEtat().SupprimerArchiveId(id);
  } catch (const std::exception& e) {
    // The detail goes to the log and the user gets the general message. The list is not reloaded.
    LogError(QStringLiteral("Suppression d'un état archivé"), e);
    AfficheMessage(MessageSuppressionImpossible);
    return;
  }
  ouvrir(dernierSQL_, dernieresValeurs_);
}

void TArchiveEtatForm::ButtonDeleteAllClick() {
  ExigerDroitFonction(FonctionParametres);
  if (!CDS.Active() || CDS.IsEmpty()) return;
  if (!DemanderMotPasseMemorise(QString())) return;
  // The IDs are collected first and deleted in one call, so the list is not changed while it is
  // being read. Validated daily sheets are skipped silently: of three rows with one such sheet,
  // two IDs are kept.
  QList<int> ids;
  for (CDS.First(); !CDS.Eof(); CDS.Next())
    if (!estFQE()) ids << CDS.FieldByName(QStringLiteral("ID")).AsInteger();
  try {
    AssurerDataModEtat().SupprimerArchivesIds(ids);
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Suppression des états archivés"), e);
    AfficheMessage(MessageSuppressionImpossible);
    return;
  }
  ouvrir(dernierSQL_, dernieresValeurs_);
}

void EnregistrerArchiveEtatForm() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Dialogue;
  // Both integers are ignored and the window has no parent, so whoever calls Creer receives a
  // window that no other widget owns.
  f.Creer = [](int, int) -> QWidget* { return new TArchiveEtatForm(nullptr); };
  EnregistrerClasseFenetre(QStringLiteral("TArchiveEtatForm"), std::move(f));
}
