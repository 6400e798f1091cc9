/*
 * Shows and saves the suspensions that apply to one individual, inherited ones first and his own
 * after them. ChargerIndividu reads his division, regime and switched-off ids, loads the matching
 * rows into Lignes and draws them; Enregistrer hands Lignes back to the database under a write
 * guard. In between, the base grid drives the display and the edits through the overrides here.
 * The boundary given by PremiereLignePropre decides which rows can be edited, while the "Actif"
 * mark follows its own path and can change on any filled row.
 */
#include "access/suspension_indiv_frame.h"
#include "app/data/cdm2.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/constants.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/grid_title_header.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/statement.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// Gives the server module or throws when it or its database is missing, so callers can use the
// result without testing it.
TServeurRDM& serveur() {
  TServeurRDM* s = ServeurRDM();
  if (!s || !s->Database()) throw Error(S("Module serveur non créé"));
  return *s;
}

constexpr int kColActif = 0;
constexpr int kColonnesTechniques = 8;  // regroupement, valeur, suspensionID, IDSuspHerité
// Counted in characters and compared strictly: a cause of 50 stays in its edit alone, one of 51
// also opens the memo.
constexpr int kCauseLongue = 50;
}  // namespace

// The order of these titles is the order in which Cellules returns its texts, and the column
// numbers used below depend on it too.
TFSuspensionIndiv::TFSuspensionIndiv(QWidget* parent)
    : TSuspensionGrille({S("Actif"), S("Service"), S("Cause"), S("Date début"), S("Date fin"), S("H. déb"),
                         S("F. fin"), S("Origine"), S("regroupement"), S("valeur"), S("suspensionID"),
                         S("IDSuspHerité")},
                        1, parent) {
  setObjectName(S("FrameSuspension"));
  // The program's title row: white on the grid colour.
  auto* titres = new TGridTitleHeader(SuspensionGrid);
  SuspensionGrid->setHorizontalHeader(titres);
  // The base set this on the header just replaced, so the new one needs it again.
  titres->setStretchLastSection(true);
  SuspensionGrid->setColumnWidth(kColActif, 40);
  SuspensionGrid->setColumnWidth(1, 110);
  SuspensionGrid->setColumnWidth(2, 220);
  for (int c = 3; c <= 4; ++c) SuspensionGrid->setColumnWidth(c, 80);
  for (int c = 5; c <= 6; ++c) SuspensionGrid->setColumnWidth(c, 50);
  SuspensionGrid->setColumnWidth(7, 70);
  // The owner and ids are the save's business; debugging shows them.
  for (int c = kColonnesTechniques; c < SuspensionGrid->columnCount(); ++c)
    SuspensionGrid->setColumnHidden(c, !IsDebugMode());

  auto* bas = new QHBoxLayout;
  CheckBox1 = new QCheckBox(S("Actif"), this);
  CheckBox1->setObjectName(S("CheckBox1"));
  CheckBox1->setChecked(true);
  CheckBox1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  MemoCause = new QPlainTextEdit(this);
  MemoCause->setObjectName(S("MemoCause"));
  MemoCause->setReadOnly(true);
  MemoCause->setMaximumHeight(48);
  MemoCause->hide();
  bas->addWidget(CheckBox1);
  bas->addWidget(MemoCause, 1);
  bas->addStretch();
  static_cast<QVBoxLayout*>(layout())->addLayout(bas);
  // clicked comes only from the user; the setChecked calls made when a row is shown do not trigger
  // it.
  connect(CheckBox1, &QCheckBox::clicked, this, [this](bool coche) { actifClique(coche); });
  // Ends in MontrerLigne, which uses CheckBox1 and MemoCause, so both must exist by now.
  SetEditable(false);
  // The first drawing waits for this constructor because it calls Cellules, which is pure virtual
  // in the base.
  Afficher(0);
}

TFSuspensionIndiv::~TFSuspensionIndiv() = default;

void TFSuspensionIndiv::RemplirServices() {
  ServiceCB->clear();
  TCDMMonnaie* m = CDMMonnaie();
  const QList<int> services{1, 5, 9, 7, 3};
  // Without the CDMMonnaie module no filter applies: all five services are offered, and "Tous
  // services" with them.
  const QList<int> utilises = m ? m->FiltrerServicesUtilises(services) : services;
  if (!m || m->IsServiceUtilise(C_Restauration))
    ServiceCB->addItem(TexteTousServices, TLignesSuspension::TousServices);
  for (int s : utilises) ServiceCB->addItem(GetServiceDesignation(TServices(s)), s);
  // Clearing the combo lost its selection, so the current row is shown again to find its service
  // in the new list.
  Afficher(LigneCourante());
}

QString TFSuspensionIndiv::TexteService(int service) const {
  if (service == 0) return QString();
  if (service == TLignesSuspension::TousServices) return TexteTousServices;
  return GetServiceDesignation(TServices(service));
}

// A blank row returns no text at all, and AfficherLigne then empties its cells. Zero numbers are
// shown as blanks.
QStringList TFSuspensionIndiv::Cellules(int ligne) const {
  if (ligne >= Lignes.Count() || Lignes.Ligne(ligne).Vide()) return {};
  const TLigneSuspension& l = Lignes.Ligne(ligne);
  QString origine;
  // Only an inherited row names its origin: Regroupement 2 is the division, and the other
  // inherited value the query loads, 3, is the regime.
  if (Lignes.Heritee(ligne)) origine = l.Regroupement == 2 ? S("Division") : S("Régime");
  return {l.Actif ? S("X") : QString(),
          TexteService(l.Service),
          l.Cause,
          TLignesSuspension::TexteDate(l.Debut),
          TLignesSuspension::TexteDate(l.Fin),
          TLignesSuspension::TexteHeure(l.HeureDebut),
          TLignesSuspension::TexteHeure(l.HeureFin),
          origine,
          l.Regroupement ? QString::number(l.Regroupement) : QString(),
          l.Valeur ? QString::number(l.Valeur) : QString(),
          l.Id ? QString::number(l.Id) : QString(),
          QString()};
}

// With PremiereLignePropre() at 2, rows 0 and 1 are refused, while row 2 and the blank rows after
// it accept typing.
bool TFSuspensionIndiv::Modifiable(int ligne) const { return ligne >= Lignes.PremiereLignePropre(); }

void TFSuspensionIndiv::DecorerLigne(int ligne) {
  // Both cases set a colour because a redraw of one row reuses its items, which would otherwise
  // keep the earlier one.
  const QColor texte = Lignes.Heritee(ligne) ? CouleurHeritee : SuspensionGrid->palette().color(QPalette::Text);
  const QColor fond = QApplication::palette().color(QPalette::HighlightedText);
  for (int c = 0; c < SuspensionGrid->columnCount(); ++c)
    if (QTableWidgetItem* item = SuspensionGrid->item(ligne, c)) {
      item->setForeground(texte);
      item->setBackground(fond);
    }
}

void TFSuspensionIndiv::MontrerLigne(int ligne) {
  TSuspensionGrille::MontrerLigne(ligne);
  // The base call has just cleared this flag, so it is raised again for the controls added here.
  remplissage_ = true;
  const bool pleine = ligne >= 0 && ligne < Lignes.Count() && !Lignes.Ligne(ligne).Vide();
  const QString cause = pleine ? Lignes.Ligne(ligne).Cause : QString();
  CheckBox1->setChecked(pleine && Lignes.Ligne(ligne).Actif);
  MemoCause->setPlainText(cause);
  MemoCause->setVisible(cause.size() > kCauseLongue);
  // An inherited row shows its values, but only its mark can change.
  const bool propre = Editable() && Modifiable(ligne);
  for (QWidget* w : std::initializer_list<QWidget*>{ServiceCB, CauseE, DDebutME, DFinME, HDebutME, HFinME})
    w->setEnabled(propre);
  // Does not depend on propre: an inherited row can be switched on or off, but a blank row has
  // nothing to mark.
  CheckBox1->setEnabled(Editable() && pleine);
  remplissage_ = false;
}

// Runs inside ecrire before the row is redrawn, so the mark appears in the grid together with the
// service. The check box is enabled here because a blank row had left it disabled.
void TFSuspensionIndiv::ServiceChoisi(TLigneSuspension& ligne) {
  ligne.Actif = true;
  remplissage_ = true;
  CheckBox1->setChecked(true);
  CheckBox1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  CheckBox1->setEnabled(Editable());
  remplissage_ = false;
}

// Writes the row without going through ecrire, which would refuse inherited rows.
void TFSuspensionIndiv::actifClique(bool coche) {
  const int ligne = LigneCourante();
  if (remplissage_ || !Editable() || ligne < 0 || ligne >= Lignes.Count() || Lignes.Ligne(ligne).Vide()) return;
  Lignes.Ligne(ligne).Actif = coche;
  AfficherLigne(ligne);
}

void TFSuspensionIndiv::SetEditable(bool editable) {
  // Editing starts on a row that can be written.
  if (editable && Lignes.Heritee(LigneCourante())) SelectionnerLigne(Lignes.PremiereLignePropre());
  TSuspensionGrille::SetEditable(editable);
  // The base enables the edits from the flag alone; this turns them off again when the current row
  // is inherited.
  MontrerLigne(LigneCourante());
}

void TFSuspensionIndiv::ChargerIndividu(int individu) {
  individu_ = individu;
  // Emptied before anything is read, so a failed load does not leave the previous individual's
  // rows on screen.
  ViderGrille();
  if (individu == 0) return;
  TCDM2* c2 = CDM2();
  if (!c2) throw Error(S("Module central non créé"));
  QSet<int> inactifs;
  int division = 0, regime = 0;
  {
    WriteGuard guard(*serveur().Database());
    Statement st(guard.transaction(), S(" select suspension from SUSPENSION_INACTIF where individu = ?"));
    st.setParam(0, individu);
    st.open();
    while (st.next())
      if (!st.isNull(0)) inactifs.insert(st.value(0).toInt());
    st.close();
    Statement i(guard.transaction(), S("select DIVISION, REGIME from INDIVIDU where ID = ?"));
    i.setParam(0, individu);
    i.open();
    if (i.next()) {
      // A missing individual or a null column leaves 0, which then goes into the query as the
      // value to match.
      division = i.isNull(0) ? 0 : i.value(0).toInt();
      regime = i.isNull(1) ? 0 : i.value(1).toInt();
    }
    i.close();
    guard.commit();
  }
  // For individual 42 in division 3 and regime 8, the query takes (5, 42), (2, 3) and (3, 8).
  // Sorting by regroupement puts groups 2 and 3 before 5, so inherited rows come ahead of his own.
  TZylClientDataSet& ds = c2->SuspensionIndivCDS;
  ds.Close();
  // Ids are numbers: spliced as such.
  ds.SetText(S(" select * from SUSPENSION s  where  (regroupement = 5 and valeur = ") + QString::number(individu) +
             S(") or (regroupement = 2 and valeur = ") + QString::number(division) +
             S(") or (regroupement = 3 and valeur = ") + QString::number(regime) + S(") order by regroupement, id"));
  ds.Open();
  Lignes.Charger(ds, inactifs);
  Afficher(0);
}

// What is saved comes from Lignes, not from the dataset passed in. New ids are drawn from the
// server through the callback, and an exception from the save skips the commit.
void TFSuspensionIndiv::Enregistrer(TZylClientDataSet&, int individu) {
  if (individu == 0) return;
  TServeurRDM& s = serveur();
  WriteGuard guard(*s.Database());
  Lignes.EnregistrerIndividu(guard.transaction(), individu,
                             [&s](const QString& table) { return s.GetNewId(table).toInt(); });
  guard.commit();
}
