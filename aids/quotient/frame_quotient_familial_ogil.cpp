/*
 * Three linked inputs edit one registration: justification type, whole-number quotient and
 * tranche. The type's index in its combo is the key to a rule table, which decides which inputs
 * are enabled, whether the value is emptied and where the tranche comes from. Loading a record
 * fills the controls and then keeps a copy of tranche, code and value text, against which later
 * changes are detected. Callers display first, then allow editing, and validate before writing.
 * Next-year registrations go through the same display and write steps, but on a dataset the frame
 * owns.
 */
#include "aids/quotient/frame_quotient_familial_ogil.h"
#include "aids/data_module_ogil.h"
#include "aids/quotient/regles_ogil.h"
#include "aids/quotient/saisie_ogil.h"
#include "aids/quotient_familial_params.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/nomme.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <cmath>

TFrameQuotientFamilialOGIL::TFrameQuotientFamilialOGIL(QWidget* parent) : QFrame(parent) {
  setObjectName(S("FrameQuotientFamilialOGIL"));
  SkinLabel1 = nomme(new QLabel(S("Justificatif"), this), "SkinLabel1");
  SkinLabel2 = nomme(new QLabel(S("Tranche"), this), "SkinLabel2");
  EditOGil_Valeur_QF = nomme(new QLineEdit(this), "EditOGil_Valeur_QF");
  EditOGil_Valeur_QF->hide();
  ComboOGIL_TYPE_JUST_QF = nomme(new QComboBox(this), "ComboOGIL_TYPE_JUST_QF");
  ComboTranche = nomme(new QComboBox(this), "ComboTranche");
  SkinLabel3 = nomme(new QLabel(S("Quotient"), this), "SkinLabel3");
  EditOGil_Valeur_QF2 = nomme(new QLineEdit(this), "EditOGil_Valeur_QF2");
  EditOGil_Valeur_QF2->installEventFilter(this);
  EditOGil_Valeur_QF2->setMaximumWidth(110);
  // No more digits than OGIL_INDIVIDU.QF_VALEUR (numeric(15,2)) keeps: a
  // longer value could be neither stored nor turned into an amount.
  EditOGil_Valeur_QF2->setMaxLength(13);

  auto* g = new QGridLayout(this);
  g->setContentsMargins(4, 4, 4, 4);
  g->addWidget(SkinLabel1, 0, 0);
  g->addWidget(ComboOGIL_TYPE_JUST_QF, 0, 1);
  g->addWidget(SkinLabel3, 1, 0);
  g->addWidget(EditOGil_Valeur_QF2, 1, 1, Qt::AlignLeft);
  g->addWidget(SkinLabel2, 2, 0);
  g->addWidget(ComboTranche, 2, 1);
  g->setColumnStretch(1, 1);
  ComboOGIL_TYPE_JUST_QF->setMinimumWidth(220);

  TDataModuleOGIL::Instance();
  // Takes index 0, so the types that follow sit at positions 1 and up, the numbering the rule
  // table and the checks on 1 to 3 and 5 rely on. Its empty code is what Ecrire turns into a null.
  ComboOGIL_TYPE_JUST_QF->addItem(S("Non défini"), QString());
  for (const auto& [code, libelle] : SaisieOgil::TypesJustificatif()) ComboOGIL_TYPE_JUST_QF->addItem(libelle, code);
  selectionnerCode(S("SAN_JUS"));
  // Must be read before ChargerTranches, which selects the default tranche computed from it.
  baseDefaut_ = SaisieOgil::TrancheBaseParDefaut();
  ChargerTranches(false);
  SetEditable(false);

  // activated and textEdited fire for user actions only, not for setCurrentIndex or setText.
  // Loading a record therefore never recalculates its stored tranche.
  connect(ComboOGIL_TYPE_JUST_QF, &QComboBox::activated, this, [this] { ComboOGIL_TYPE_JUST_QFChange(); });
  connect(EditOGil_Valeur_QF2, &QLineEdit::textEdited, this, [this] { EditOGil_Valeur_QFChange(); });
}

TFrameQuotientFamilialOGIL::~TFrameQuotientFamilialOGIL() = default;

bool TFrameQuotientFamilialOGIL::eventFilter(QObject* watched, QEvent* event) {
  // Only the digits and the backspace are typed into the value.
  if (watched == EditOGil_Valeur_QF2 && event->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(event);
    const QString t = k->text();
    // Returning true swallows the key. Keys without text, such as the arrows, and control
    // characters, such as Enter, are not printable and go through.
    if (k->key() != Qt::Key_Backspace && !t.isEmpty() && t.at(0).isPrint() &&
        !(t.size() == 1 && t.at(0) >= u'0' && t.at(0) <= u'9'))
      return true;
  }
  return QFrame::eventFilter(watched, event);
}

int TFrameQuotientFamilialOGIL::TrancheParDefaut() const { return ReglesOgil::TrancheParDefaut(baseDefaut_, collegien_); }

// A combo without a selection has index -1, which is counted here as position 0, "Non défini".
int TFrameQuotientFamilialOGIL::Position() const { return std::max(0, ComboOGIL_TYPE_JUST_QF->currentIndex()); }

QString TFrameQuotientFamilialOGIL::CodeJustificatif() const { return ComboOGIL_TYPE_JUST_QF->currentData().toString(); }

void TFrameQuotientFamilialOGIL::ChargerTranches(bool collegien) {
  collegien_ = collegien;
  ComboTranche->clear();
  ComboTranche->addItem(S("Non défini "), -1);
  for (const SaisieOgil::TrancheListe& t : SaisieOgil::Tranches(collegien)) ComboTranche->addItem(t.Designation, t.Id);
  selectionnerTranche(TrancheParDefaut());
}

void TFrameQuotientFamilialOGIL::selectionnerTranche(int tranche) {
  // A tranche missing from the loaded list falls back to the first entry, so GetTranche then gives
  // -1 and not the number asked for.
  const int i = ComboTranche->findData(tranche);
  ComboTranche->setCurrentIndex(i < 0 ? 0 : i);
}

void TFrameQuotientFamilialOGIL::selectionnerCode(const QString& code) {
  const int i = code.isEmpty() ? 0 : ComboOGIL_TYPE_JUST_QF->findData(code);
  ComboOGIL_TYPE_JUST_QF->setCurrentIndex(i < 0 ? 0 : i);
}

int TFrameQuotientFamilialOGIL::GetTranche() const {
  const QVariant v = ComboTranche->currentData();
  return v.isValid() ? v.toInt() : -1;
}

void TFrameQuotientFamilialOGIL::Vider() {
  individu_ = 0;
  selectionnerCode(S("SAN_JUS"));
  EditOGil_Valeur_QF2->clear();
  EditOGil_Valeur_QF->clear();
}

void TFrameQuotientFamilialOGIL::appliquerTable() {
  const ReglesOgil::EtatPosition e = ReglesOgil::Position(Position());
  // The value is emptied even when the frame is read-only. The text is not kept, so returning to a
  // type that wants a value means typing it again.
  if (e.ValeurVidee) EditOGil_Valeur_QF2->clear();
  EditOGil_Valeur_QF2->setEnabled(editable_ && e.ValeurActive);
  ComboTranche->setEnabled(editable_ && e.TrancheActive);
}

int TFrameQuotientFamilialOGIL::trancheDeLaTable() const {
  const ReglesOgil::EtatPosition e = ReglesOgil::Position(Position());
  switch (e.Tranche) {
    case ReglesOgil::ModeTranche::Manuelle:
      // -1 selects "Non défini", which forces a deliberate choice: Verifier refuses position 5
      // while no tranche is chosen.
      return -1;
    case ReglesOgil::ModeTranche::Calculee:
      return ReglesOgil::TrancheDeValeur(SaisieOgil::TranchesAvecValeurs(),
                                         Money::fromInt(EditOGil_Valeur_QF2->text().toLongLong()), collegien_,
                                         TrancheParDefaut());
    default:
      return TrancheParDefaut();
  }
}

void TFrameQuotientFamilialOGIL::SetEditable(bool editable) {
  editable_ = editable;
  ComboOGIL_TYPE_JUST_QF->setEnabled(editable);
  if (editable) {
    // Only the enabled states and the emptying rule are applied. The tranche shown stays until the
    // user changes the type or the value.
    appliquerTable();
  } else {
    EditOGil_Valeur_QF2->setEnabled(false);
    ComboTranche->setEnabled(false);
  }
}

void TFrameQuotientFamilialOGIL::ComboOGIL_TYPE_JUST_QFChange() {
  if (!editable_) return;
  appliquerTable();
  selectionnerTranche(trancheDeLaTable());
}

void TFrameQuotientFamilialOGIL::EditOGil_Valeur_QFChange() {
  if (!editable_) return;
  const int p = Position();
  // Empty text converts to 0, so erasing the last digit leaves the previous tranche selected. With
  // position 2, typing 450 recalculates at 4, 45 and 450.
  if (p < 1 || p > 3 || EditOGil_Valeur_QF2->text().toLongLong() <= 0) return;
  selectionnerTranche(trancheDeLaTable());
}

void TFrameQuotientFamilialOGIL::Afficher(TZylClientDataSet* inscription, int tranche, bool collegien) {
  Vider();
  collegien_ = collegien;
  inscription_ = inscription;
  if (inscription && inscription->Active() && !inscription->IsEmpty()) {
    individu_ = inscription->FieldByName(S("INDIVIDU")).AsInteger();
    const Field& v = inscription->FieldByName(S("QF_VALEUR"));
    // The field shows whole units only: a stored 512.50 appears as 513. The copy kept for Modifie
    // is this rounded text, so rounding alone does not count as a change.
    if (!v.IsNull()) EditOGil_Valeur_QF2->setText(QString::number(v.AsMoney().round(0, RoundingMode::HalfUp).raw() / Money::Scale));
    selectionnerCode(inscription->FieldByName(S("TYPE_JUST_QF")).AsString());
    // Any emptying has to happen before valeurChargement_ is taken below, otherwise Modifie would
    // report a change the user never made.
    appliquerTable();
    // Tranche 0 asks for the one stored in the record, a null being shown as "Non défini". Any
    // other number passed in takes precedence over the record.
    if (tranche == 0) {
      const Field& t = inscription->FieldByName(S("QUOTIENT_FAMILIAL_ID"));
      tranche = t.IsNull() ? -1 : t.AsInteger();
    }
  } else if (tranche > 0 && tranche != 10) {
    selectionnerCode(S("ATT_JUS"));
  }
  if (TQuotientfamilialParams::Instance().OgilUseCollege == 1) ChargerTranches(collegien);
  // Reloading the list resets the selection, so this comes after it. For a collège pupil, 103 is
  // selected if listed, while 5 is ignored and the current selection stays, which is the default
  // when the list has just been reloaded.
  if (!collegien || tranche > 99) selectionnerTranche(tranche);
  trancheChargement_ = GetTranche();
  codeChargement_ = CodeJustificatif();
  valeurChargement_ = EditOGil_Valeur_QF2->text();
  appliquerTable();
}

void TFrameQuotientFamilialOGIL::AfficherAnneeSuivante(int individu, bool collegien) {
  Vider();
  collegien_ = collegien;
  if (TQuotientfamilialParams::Instance().OgilUseCollege == 1) ChargerTranches(collegien);
  if (!propre_) propre_ = SaisieOgil::NouveauDataSet();
  SaisieOgil::OuvrirInscriptionAnneeSuivante(*propre_, individu);
  Afficher(propre_.get(), 0, collegien);
  // The stored tranche is shown whatever its family: a collège pupil's
  // registration may hold an ordinary tranche.
  if (!propre_->IsEmpty()) {
    const Field& t = propre_->FieldByName(S("QUOTIENT_FAMILIAL_ID"));
    selectionnerTranche(t.IsNull() ? -1 : t.AsInteger());
  }
  // Set after Afficher, whose call to Vider resets it to 0. When no registration exists yet, this
  // is the only source of the INDIVIDU written to the new record.
  individu_ = individu;
  // Taken again because the selection may have moved since Afficher took its copy; otherwise
  // Modifie could be true at once.
  trancheChargement_ = GetTranche();
  appliquerTable();
}

bool TFrameQuotientFamilialOGIL::Modifie() const {
  return GetTranche() != trancheChargement_ || CodeJustificatif() != codeChargement_ ||
         EditOGil_Valeur_QF2->text() != valeurChargement_;
}

void TFrameQuotientFamilialOGIL::Verifier() {
  const int p = Position();
  if (p >= 1 && p <= 3 && EditOGil_Valeur_QF2->text().toLongLong() <= 0) {
    // The focus is moved before the throw, since nothing after it would run.
    EditOGil_Valeur_QF2->setFocus();
    throw Error(S("Vous devez saisir une valeur supérieure à zéro pour le quotient "));
  }
  if (p == 5 && GetTranche() < 0) {
    ComboTranche->setFocus();
    throw Error(S("Vous devez saisir une tranche"));
  }
}

void TFrameQuotientFamilialOGIL::Ecrire(TZylClientDataSet* inscription) {
  // Without a dataset argument the frame's own one is used, which exists only after
  // AfficherAnneeSuivante; with neither, nothing is written. The dataset must already be in edit
  // or insert state.
  TZylClientDataSet* ds = inscription ? inscription : propre_.get();
  if (!ds) return;
  const qint64 valeur = EditOGil_Valeur_QF2->text().toLongLong();
  if (valeur > 0)
    ds->FieldByName(S("QF_VALEUR")).SetAsMoney(Money::fromInt(valeur));
  else
    ds->FieldByName(S("QF_VALEUR")).SetValue(QVariant());
  const QString code = CodeJustificatif();
  if (code.isEmpty())
    ds->FieldByName(S("TYPE_JUST_QF")).SetValue(QVariant());
  else
    ds->FieldByName(S("TYPE_JUST_QF")).SetAsString(code);
  // No tranche is written as -1, not as null; Afficher shows both as "Non défini".
  ds->FieldByName(S("QUOTIENT_FAMILIAL_ID")).SetAsInteger(GetTranche());
}

void TFrameQuotientFamilialOGIL::EnregistrerAnneeSuivante(const QString& nom, const QString& prenom) {
  if (!propre_) return;
  TZylClientDataSet& ds = *propre_;
  // An existing registration is updated in place and keeps its keys. Only a new one receives an
  // identifier, the individual, the year after the current one and term 1.
  if (!ds.IsEmpty()) {
    ds.First();
    ds.Edit();
  } else {
    ds.Append();
    ds.FieldByName(S("ID")).SetAsInteger(SaisieOgil::NouvelIdInscription());
    ds.FieldByName(S("INDIVIDU")).SetAsInteger(individu_);
    ds.FieldByName(S("ANNEE")).SetAsInteger(SaisieOgil::AnneeCourante() + 1);
    ds.FieldByName(S("TRIMESTRE")).SetAsInteger(1);
  }
  Ecrire(&ds);
  ds.FieldByName(S("NOM_USER")).SetAsString(nom);
  ds.FieldByName(S("PRENOM_USER")).SetAsString(prenom);
  SaisieOgil::Appliquer(ds);
}
