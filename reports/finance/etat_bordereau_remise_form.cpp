/*
 * Turns the user's choices on a report window into a remittance slip, previews it and, for the
 * numbered variant, stores its number afterwards. The constructor builds the controls; FormShow,
 * which needs the mode set beforehand, fills the lists from the database and proposes a number.
 * VisualiserClick then gathers the controls through GetChoix, opens DataSDS on the resulting
 * query, sets the report's variables and runs it. As DataSDS moves from row to row, its scroll
 * event keeps the receipts' group number current. The number field and numeroPropose_ together
 * tell whether the user typed a number of their own.
 */
#include "reports/finance/etat_bordereau_remise_form.h"
#include "app/session/droits_actions.h"
#include "app/session/dm_login.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_check_list_box_tree_view.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/report/report.h"
#include "reports/dm.h"
#include "reports/framework/archive_etat_frame.h"
#include "reports/framework/disposition_etats.h"
#include "reports/framework/frame_etat_select_user_login.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>
#include <optional>

using namespace DispositionEtats;

namespace {
const QString kModeRemise = S("bordereauRemise");

// Asked for at each use instead of being kept, so a connection closed while the window is open
// ends in a readable error and callers need no null check.
Attachment& connexion() {
  Attachment* att = GetGlobalConnection();
  if (att == nullptr) throw Error(S("Connexion à la base de données fermée"));
  return *att;
}

QList<int> entiers(const QStringList& ids) {
  QList<int> r;
  for (const QString& id : ids) r << id.toInt();
  return r;
}
// The order matters: checked ids first, the whole list second. With 1 ticked out of 1 and 2 the
// result is {1} and {1, 2}. An id that is not a number would become 0 through toInt.
Bordereau::Liste idsDe(const TZylDatasetCheckListBox* l) {
  return {entiers(l->GetCheckedIDs()), entiers(l->GetIDs())};
}
}  // namespace

const QString TFEtatFinancesBordereauRemiseCheques::MessageEchecNumero =
    S("Le numéro du bordereau n'a pu être enregistré : ");

TFEtatFinancesBordereauRemiseCheques::TFEtatFinancesBordereauRemiseCheques(QWidget* parent)
    : TFModelEtat(parent), Onglets(this) {
  setObjectName(S("FEtatFinancesBordereauRemiseCheques"));
  setWindowTitle(Bordereau::kTitreCheques);
  SetTag(this, 1);
  ListBox5 = Liste("ListBox5", "FINANCES.MODE", "Modes");
  ListBox6 = Liste("ListBox6", "FINANCES.ORGANISME", "Organismes");
  ListBox7 = Liste("ListBox7", "FINANCES.COMPENSATION", "Compensations");
  ListBox8 = Liste("ListBox8", "VENTILATION.COMPTE", "Comptes");
  Onglets.PageControl->addTab(PageListe(ListBox5), S("Modes"));
  Onglets.PageControl->addTab(PageListe(ListBox6), S("Organismes"));
  Onglets.PageControl->addTab(PageListe(ListBox7), S("Compensations"));
  Onglets.PageControl->addTab(PageListe(ListBox8), S("Comptes"));
  // The logins tab exists only when logins are active, so GetChoix has to look the frame up and
  // cope with not finding it.
  if (TFrameEtatSelectuserLogin::LoginsActifs()) TFrameEtatSelectuserLogin::AjouterOnglet(Onglets.PageControl, true);

  DateBetweenPanel = nomme(new TZylDateBetweenPanel, "DateBetweenPanel");
  DateBetweenPanel->Fieldname = S("FINANCES.DATE_ENCAISSEMENT");
  DateBetweenPanel->FieldLabel = S("Période");
  const DateTime aujourdhui = DateTime::fromQDate(QDate::currentDate());
  DateBetweenPanel->EditDebut()->SetDate(aujourdhui);
  DateBetweenPanel->EditFin()->SetDate(aujourdhui);
  labelNum = nomme(new QLabel(S("Numéro")), "labelNum");
  EditNum = nomme(new QSpinBox, "EditNum");
  // QSpinBox stops at 99 by default and clamps whatever setValue gives it; without this range a
  // proposed 120 would show as 99.
  EditNum->setRange(0, 999999999);
  RadioGroupTri = nomme(new TZylRadioGroup, "RadioGroupTri");
  RadioGroupTri->setTitle(S("Tri d'impression"));
  // GetChoix passes on only the selected position, so the items must stay in the order of Tris().
  for (const Bordereau::Tri& t : Bordereau::Tris()) RadioGroupTri->AjouterTri(t.first, t.second);
  RadioGroupTri->SetItemIndex(Bordereau::TriParDefaut());
  RadioGroupFormat = nomme(new TZylRadioGroup, "RadioGroupFormat");
  RadioGroupFormat->setTitle(S("Format"));
  // The position in this list is what VisualiserClick hands to CheminModele to pick the template.
  for (const QString& f : Bordereau::Formats()) RadioGroupFormat->AjouterItem(f);
  RadioGroupFormat->SetItemIndex(0);
  CheckBoxBJ = nomme(new QCheckBox(S("Avec badges jetables")), "CheckBoxBJ");
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");

  auto* options = new QVBoxLayout;
  auto* periode = new QHBoxLayout;
  periode->addWidget(new QLabel(S("Période")));
  periode->addWidget(DateBetweenPanel, 1);
  options->addLayout(periode);
  auto* numero = new QHBoxLayout;
  numero->addWidget(labelNum);
  numero->addWidget(EditNum);
  numero->addStretch(1);
  options->addLayout(numero);
  auto* choix = new QHBoxLayout;
  choix->addWidget(RadioGroupTri, 1);
  auto* format = new QVBoxLayout;
  format->addWidget(RadioGroupFormat);
  format->addWidget(CheckBoxBJ);
  format->addStretch(1);
  choix->addLayout(format, 1);
  options->addLayout(choix);
  DispositionEtats::Disposer(this, Onglets.PageControl, options, Visualiser);
  resize(860, 500);

  // VisualiserClick throws on a closed connection or a cancelled run, and Qt does not support
  // exceptions leaving a slot, hence the GuardedClick wrapper.
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  BindToGlobalConnection(DataSDS);
  DataSDS.AfterScroll = [this](DataSet&) { dataSDSAfterScroll(); };
}

TFEtatFinancesBordereauRemiseCheques::~TFEtatFinancesBordereauRemiseCheques() = default;

QString TFEtatFinancesBordereauRemiseCheques::Mode() const { return BordereauRemise ? kModeRemise : QString(); }

// Any text other than the variant's, compared without regard to case, selects the numbered slip.
// Set it before the window is shown: FormShow reads the flag for the title, the checked modes and
// the number.
void TFEtatFinancesBordereauRemiseCheques::SetMode(const QString& mode) {
  BordereauRemise = mode.compare(kModeRemise, Qt::CaseInsensitive) == 0;
}

void TFEtatFinancesBordereauRemiseCheques::afficherNumero(bool visible) {
  EditNum->setVisible(visible);
  labelNum->setText(visible ? S("Numéro") : QString());
}

// Reads the next number and remembers it beside the field, so that VisualiserClick can recognise
// an untouched proposal. With no number to give (the variant, a profile that may not number, or no
// value from ProchainNumero) the field is hidden, and its old value and numeroPropose_ are left as
// they were. The variant is tested first and so never needs the connection here.
void TFEtatFinancesBordereauRemiseCheques::proposerNumero() {
  const std::optional<int> n =
      BordereauRemise || !Bordereau::PeutNumeroter() ? std::nullopt : Bordereau::ProchainNumero(connexion());
  afficherNumero(n.has_value());
  if (!n) return;
  EditNum->setValue(*n);
  numeroPropose_ = *n;
}

// Closing and reopening the dataset reads the modes afresh. The boxes are ticked after the load,
// since the ids can only be ticked once the list holds them. ModesBordereau is kept because
// GetChoix passes it on too.
void TFEtatFinancesBordereauRemiseCheques::ChargerModes() {
  ModesBordereau = Bordereau::ModesBordereau(connexion());
  if (DM() != nullptr) {
    DM()->CDSOngletModes.Close();
    DM()->CDSOngletModes.Open();
    ListBox5->LoadOpenDataset(DM()->CDSOngletModes, false);
  }
  // The numbered slip starts on the preset modes (none preset: every one).
  if (!BordereauRemise) ListBox5->SetCheckedIDs(ModesBordereau);
}

void TFEtatFinancesBordereauRemiseCheques::FormShow() {
  TFModelEtat::FormShow();
  if (BordereauRemise) setWindowTitle(Bordereau::kTitreRemise);
  // Read once per opening: a group size changed in the settings while the window is open takes
  // effect at the next FormShow.
  MaxEncaissementsParGroupe = Bordereau::MaxEncaissementsParGroupe(connexion());
  Onglets.Remplir(*this);
  if (DM() != nullptr) {
    for (auto [l, ds] : {std::pair{ListBox6, &DM()->CDSOngletOrganismeBancaire},
                         std::pair{ListBox7, &DM()->CDSOngletCompensation}, std::pair{ListBox8, &DM()->CDSOngletCompte}}) {
      ds->Close();
      ds->Open();
      l->LoadOpenDataset(*ds, false);
    }
  }
  ChargerModes();
  proposerNumero();
  // Comes after the variant's title has been set, otherwise its copies would be filed under the
  // cheque slip's name.
  ArchiveEtat_Frame1->SetDesignation(windowTitle());
  Onglets.PageControl->setCurrentIndex(0);
}

Bordereau::Choix TFEtatFinancesBordereauRemiseCheques::GetChoix() const {
  Bordereau::Choix c;
  c.bordereauRemise = BordereauRemise;
  c.badges = CheckBoxBJ->isChecked();
  c.logins = TFrameEtatSelectuserLogin::LoginsActifs();
  const QString individu = Onglets.Conditions();
  // A blank condition is dropped, so the list holds only text that can really restrict the query.
  if (!individu.trimmed().isEmpty()) c.conditionsIndividu << individu;
  if (auto* f = TFrameEtatSelectuserLogin::TrouverFrame(Onglets.PageControl))
    c.conditionLogins = f->ListBoxLogin->GetSQLCondition(true);
  c.modes = idsDe(ListBox5);
  c.modesBordereau = ModesBordereau;
  c.organismes = idsDe(ListBox6);
  c.compensations = idsDe(ListBox7);
  c.comptes = idsDe(ListBox8);
  c.periode = {DateBetweenPanel->EditDebut()->Date().toQDate(), DateBetweenPanel->EditFin()->Date().toQDate()};
  c.tri = RadioGroupTri->ItemIndex();
  return c;
}

QString TFEtatFinancesBordereauRemiseCheques::GetTitre() const {
  return Bordereau::Titre(BordereauRemise, ListBox5->GetCheckedItems());
}

QString TFEtatFinancesBordereauRemiseCheques::GetSelections() const {
  const QString fin = S("\r\n");
  QString logins;
  TFrameEtatSelectuserLogin::GetSelectionLabel(Onglets.PageControl, fin, logins);
  return S("Sélections") + fin + Onglets.Libelles(fin) + ListBox5->GetSelectionLabel(fin) +
         ListBox6->GetSelectionLabel(fin) + ListBox7->GetSelectionLabel(fin) + ListBox8->GetSelectionLabel(fin) +
         DateBetweenPanel->GetSelectionLabel(fin) + logins;
}

// Runs at each move of DataSDS, including moves made before a report is loaded, hence the null
// test. With at most 10 receipts per group, 25 rows form groups of 10, 10 and 5. When NumeroGroupe
// gives nothing the variable is left unset and the slip stays in one group.
void TFEtatFinancesBordereauRemiseCheques::dataSDSAfterScroll() {
  Report* etat = Rapport();
  if (etat == nullptr || DataSDS.Eof()) return;
  if (const auto groupe = Bordereau::NumeroGroupe(DataSDS.RecNo(), MaxEncaissementsParGroupe))
    etat->setVariableIfDeclared(S("ReportNumber"), *groupe);
}

void TFEtatFinancesBordereauRemiseCheques::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  Attachment& att = connexion();
  // The number as it stands now, unless the user typed another one.
  const bool numerote = !EditNum->isHidden();
  // If 51 was proposed and another workstation has stored 51 since, this moves the field to 52
  // before anything is printed. A typed number differs from numeroPropose_ and is kept.
  if (numerote && EditNum->value() == numeroPropose_) proposerNumero();
  // Tested again because proposerNumero may just have hidden the field. isHidden looks at the
  // field's own state, not at whether the window around it is on screen.
  const bool avecNumero = !EditNum->isHidden();
  const int numero = EditNum->value();
  // A numbered slip keeps its number: before it shows.
  std::optional<ActionEnCours> action;
  // Raises when the profile may not modify receipts, before any query or preview. The action lives
  // until the method returns, so it also covers the storing of the number.
  if (avecNumero) action.emplace(DomaineEncaissements, ActionDroit::Modifier);

  const QString agent = Bordereau::AgentComptable(att);
  DataSDS.Close();
  Bordereau::RequeteBordereau(GetChoix()).Appliquer(DataSDS);
  Report& etat = ChargerEtat(Bordereau::CheminModele(RadioGroupFormat->ItemIndex()));
  etat.setVariableIfDeclared(S("AgentComptable"), agent);
  etat.setVariableIfDeclared(S("Title"), GetTitre());
  etat.setVariableIfDeclared(S("Tri"), RadioGroupTri->GetSelectedCaption());
  if (avecNumero) etat.setVariableIfDeclared(S("num"), Bordereau::kPrefixeNumero + QString::number(numero));
  etat.setVariableIfDeclared(S("uselogin"), TFrameEtatSelectuserLogin::AfficherLogin(Onglets.PageControl));
  etat.setVariableIfDeclared(S("Selections"), GetSelections());
  // A numbered slip is archived under its own number.
  if (avecNumero) {
    // Takes the place of the report's end handler, so it has to show the execution time itself.
    // The number and title are captured by value and cannot change under a running report. A
    // failed archive is reported here and goes no further, so the slip's number is still stored.
    etat.onEndDoc = [this, numero, designation = windowTitle()](const PreparedReport& p) {
      AfficherTempsExecution();
      TDataModEtat* etats = DataModEtat();
      if (etats == nullptr || !etats->Connectee() || ArchiveEtat_Frame1->isHidden()) return;
      try {
        if (ArchiveEtat_Frame1->CheckBoxArchivate->isChecked())
          etats->ArchiverEtat(designation, p, numero);
        else
          etats->SetArchive(designation, false);
      } catch (const std::exception& e) {
        AfficheMessage(TArchiveEtat_Frame::MessageEchecSauvegarde + MessageException(e));
      }
    };
  }
  etat.bindDataset(S("main"), &DataSDS);
  SetExportDataSet(&DataSDS);
  // A cancel raises here: no number is used.
  RunReport(this, DataSDS, etat);
  if (!avecNumero || DataSDS.RecordCount() == 0) return;
  try {
    Bordereau::EnregistrerNumero(att, numero);
    // Set only once the write has succeeded; a refused write leaves it unchanged and the same
    // number in the field.
    DernierNumero = numero;
  } catch (const std::exception& e) {
    AfficheMessage(MessageEchecNumero + MessageException(e));
    return;
  }
  proposerNumero();
}
