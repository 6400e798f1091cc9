/*
 * Shows and edits one guardian of an individual: contact details on the left, bank details on the
 * right. Activer ties the frame to a role's dataset and must come before Charger, EditerOuCreer or
 * Enregistrer, which throw without it. Most fields are bound to that dataset, but the two bank
 * identifier edits are not, so they are loaded, checked and saved by hand. Leaving one of them
 * updates the other and may propose a BIC. The copy buttons and the identifier reader can also
 * change other guardians, through their datasets or their frames.
 */
#include "individuals/responsables/frame_responsable.h"
#include "app/data/cdm2.h"
#include "banking/form_get_rib.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/bic.h"
#include "foundation/common/constants.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/iban.h"
#include "foundation/common/messages.h"
#include "foundation/common/rib_iban.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/bank_edits.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/help_bic_frame.h"
#include "foundation/ui/saisie_majuscules.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_edit.h"
#include "foundation/ui/zyl_db_lookup_combo.h"
#include "individuals/responsables/copie_responsable.h"
#include "individuals/responsables/donnees_responsable.h"
#include "individuals/responsables/form_select_responsable_type.h"
#include "individuals/responsables/frame_responsable_list.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include "platform/ui/push_button.h"
#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {
const QString ColonneTaux = QStringLiteral("prelevement_taux_pourcent");

// Callers get a reference and need no null test; a missing central module ends the operation with
// an Error instead.
TCDM2& central() {
  TCDM2* m = CDM2();
  if (!m) throw Error(QStringLiteral("Le module central des responsables n'est pas créé"));
  return *m;
}

QLabel* label(QWidget* parent, const char* nom, const QString& texte) {
  auto* l = new QLabel(texte, parent);
  l->setObjectName(QString::fromLatin1(nom));
  return l;
}

TZylDBEdit* edit(QWidget* parent, const char* nom, bool majuscules) {
  auto* e = new TZylDBEdit(parent);
  e->setObjectName(QString::fromLatin1(nom));
  if (majuscules) SaisieMajuscules(e);
  return e;
}

TZylDBLookupCombo* lookup(QWidget* parent, const char* nom, const QString& vide) {
  auto* c = new TZylDBLookupCombo(parent);
  c->setObjectName(QString::fromLatin1(nom));
  c->SetEmptyText(vide);
  return c;
}

// The lists are read once they are open; one that cannot open stays empty.
void ouvrirListe(DataSet& ds) {
  // A failure ends here, so Activer goes on to the next list and still binds the fields.
  try {
    if (!ds.Active()) ds.Open();
  } catch (const std::exception&) {
  }
}

QString texteChamp(const DataSet& ds, const char* colonne) {
  // A closed dataset, an empty one and an unknown column all give an empty string, so callers can
  // compare or load the result without testing the field first.
  const Field* f = ds.Active() && !ds.IsEmpty() ? ds.FindField(QString::fromLatin1(colonne)) : nullptr;
  return f ? f->AsString() : QString();
}
}  // namespace

TFrameResponsable::TFrameResponsable(QWidget* parent, std::optional<ReglagesResponsables> reglages)
    : QFrame(parent), reglages_(reglages ? *reglages : ReglagesResponsablesCentraux()) {
  setObjectName(QStringLiteral("FrameResponsable"));
  // Both flags are set before construire, which reads them for the captions, the edit type and the
  // visible rows. The second line needs IBAN mode as well as the setting, because it repeats as a
  // RIB what the first line holds as an IBAN.
  modeIBAN_ = ::ModeIBAN();
  deuxiemeLigne_ = modeIBAN_ && reglages_.AfficherRIB;
  // The reader dialog sits behind a replaceable callable, so LireRIBClick can be driven without
  // opening TFormGetRIB.
  SaisieRIB = [](bool modeIBAN, const QString& texte) { return TFormGetRIB::SaisirRIB(modeIBAN, texte); };
  construire();
}

TFrameResponsable::~TFrameResponsable() = default;

void TFrameResponsable::construire() {
  // ---- contact details
  GroupBoxCoordonnees = new QGroupBox(QStringLiteral("Coordonnées"), this);
  GroupBoxCoordonnees->setObjectName(QStringLiteral("GroupBoxCoordonnees"));
  QWidget* g = GroupBoxCoordonnees;
  LabelResponsable = label(g, "LabelResponsable", QStringLiteral("Responsable"));
  EditResponsable = edit(g, "EditResponsable", true);
  QFont gras = EditResponsable->font();
  gras.setBold(true);
  EditResponsable->setFont(gras);
  LabelAdresse = label(g, "LabelAdresse", QStringLiteral("Adresse"));
  EditAdresse1 = edit(g, "EditAdresse1", false);
  EditAdresse2 = edit(g, "EditAdresse2", false);
  EditCodePostal = edit(g, "EditCodePostal", false);
  EditCodePostal->setMaximumWidth(70);
  EditVille = edit(g, "EditVille", false);
  LabelTelephone1 = label(g, "LabelTelephone1", QStringLiteral("Téléphone 1"));
  EditTelephone = edit(g, "EditTelephone", true);
  LabelTelephone2 = label(g, "LabelTelephone2", QStringLiteral("Téléphone 2"));
  EditTelecopie = edit(g, "EditTelecopie", true);
  LabelMail = label(g, "LabelMail", QStringLiteral("Mail"));
  EditMail = edit(g, "EditMail", false);
  CheckBoxNoPrintCourrier = new TZylDBCheckBox(g);
  CheckBoxNoPrintCourrier->setObjectName(QStringLiteral("CheckBoxNoPrintCourrier"));
  CheckBoxNoPrintCourrier->setText(QStringLiteral("Ne pas imprimer les courriers"));
  CheckBoxNoPrintCourrier->SetValueChecked(QStringLiteral("1"));
  CheckBoxNoPrintCourrier->SetValueUnchecked(QStringLiteral("0"));
  // It stays hidden until Activer knows the role and has found the NoPrintCourrier column.
  CheckBoxNoPrintCourrier->hide();
  ButtonCopierCoordonnees = NamedPushButton(g, "ButtonCopierCoordonnees", QStringLiteral("Copier"));

  auto* c = new QGridLayout(g);
  c->addWidget(LabelResponsable, 0, 0);
  c->addWidget(EditResponsable, 0, 1, 1, 2);
  c->addWidget(LabelAdresse, 1, 0);
  c->addWidget(EditAdresse1, 1, 1, 1, 2);
  c->addWidget(EditAdresse2, 2, 1, 1, 2);
  c->addWidget(EditCodePostal, 3, 1);
  c->addWidget(EditVille, 3, 2);
  c->addWidget(LabelTelephone1, 4, 0);
  c->addWidget(EditTelephone, 4, 1, 1, 2);
  c->addWidget(LabelTelephone2, 5, 0);
  c->addWidget(EditTelecopie, 5, 1, 1, 2);
  c->addWidget(LabelMail, 6, 0);
  c->addWidget(EditMail, 6, 1, 1, 2);
  c->addWidget(CheckBoxNoPrintCourrier, 7, 1, 1, 2);
  c->addWidget(ButtonCopierCoordonnees, 8, 2, Qt::AlignRight);
  c->setRowStretch(9, 1);
  c->setColumnStretch(2, 1);

  // ---- bank details
  GroupBoxFinances = new QGroupBox(QStringLiteral("Informations bancaires"), this);
  GroupBoxFinances->setObjectName(QStringLiteral("GroupBoxFinances"));
  QWidget* f = GroupBoxFinances;
  LabelTire = label(f, "LabelTire", QStringLiteral("Tiré"));
  EditTire = edit(f, "EditTire", true);
  LabelIdCheque = label(f, "LabelIdCheque", QStringLiteral("Id. chèque"));
  EditIdCheque = edit(f, "EditIdCheque", true);
  LabelMode = label(f, "LabelMode", QStringLiteral("Mode"));
  ComboMode = lookup(f, "ComboMode", QStringLiteral("<Aucun>"));
  LabelOrganisme = label(f, "LabelOrganisme", QStringLiteral("Organisme"));
  ComboOrganisme = lookup(f, "ComboOrganisme", QStringLiteral("<Aucun>"));
  LabelDomiciliation = label(f, "LabelDomiciliation", QStringLiteral("Domiciliation"));
  ComboDomiciliation = lookup(f, "ComboDomiciliation", QStringLiteral("<Aucune>"));
  LabelCompensation = label(f, "LabelCompensation", QStringLiteral("Compensation"));
  ComboCompensation = lookup(f, "ComboCompensation", QStringLiteral("<Aucune>"));
  LabelRIB = label(f, "LabelRIB", modeIBAN_ ? QStringLiteral("IBAN") : QStringLiteral("RIB"));
  EditRIB = new TZyl_IBAN_RIB_Edit(f);
  EditRIB->setObjectName(QStringLiteral("EditRIB"));
  EditRIB->setIsIBAN(modeIBAN_);
  EditRIB->setMinimumWidth(250);
  ButtonLireRIB = NamedPushButton(f, "ButtonLireRIB", QStringLiteral("->"));
  ButtonLireRIB->setMaximumWidth(30);
  LabelBIC = label(f, "LabelBIC", modeIBAN_ ? QStringLiteral("BIC") : QString());
  EditBIC = edit(f, "EditBIC", true);
  // A BIC has 8 or 11 characters, so 11 is the longest valid entry.
  EditBIC->setMaxLength(11);
  FrameHelpBIC1 = new TFrameHelpBIC(f);
  FrameHelpBIC1->setObjectName(QStringLiteral("FrameHelpBIC1"));
  LabelRIB2 = label(f, "LabelRIB2", deuxiemeLigne_ ? QStringLiteral("RIB") : QString());
  EditRIB2 = new TZyl_IBAN_RIB_Edit(f);
  EditRIB2->setObjectName(QStringLiteral("EditRIB2"));
  // This edit takes a RIB whatever the mode, unlike EditRIB, whose type follows modeIBAN_.
  EditRIB2->setIsIBAN(false);
  LabelTaux = label(f, "LabelTaux", QStringLiteral("Taux %"));
  EditTaux = edit(f, "EditTaux", false);
  // The rate is not typed in place: TauxClick asks for it and passes it on with the datasets of
  // both direct-debit guardians.
  EditTaux->SetReadOnlyField(true);
  EditTaux->setMaximumWidth(60);
  ButtonTaux = NamedPushButton(f, "ButtonTaux", QStringLiteral("..."));
  ButtonTaux->setMaximumWidth(30);
  ButtonCopierFinances = NamedPushButton(f, "ButtonCopierFinances", QStringLiteral("Copier"));

  auto* b = new QGridLayout(f);
  b->addWidget(LabelTire, 0, 0);
  b->addWidget(EditTire, 0, 1, 1, 3);
  b->addWidget(LabelIdCheque, 1, 0);
  b->addWidget(EditIdCheque, 1, 1, 1, 3);
  b->addWidget(LabelMode, 2, 0);
  b->addWidget(ComboMode, 2, 1, 1, 3);
  b->addWidget(LabelOrganisme, 3, 0);
  b->addWidget(ComboOrganisme, 3, 1, 1, 3);
  b->addWidget(LabelDomiciliation, 4, 0);
  b->addWidget(ComboDomiciliation, 4, 1, 1, 3);
  b->addWidget(LabelCompensation, 5, 0);
  b->addWidget(ComboCompensation, 5, 1, 1, 3);
  b->addWidget(LabelRIB, 6, 0);
  b->addWidget(EditRIB, 6, 1, 1, 2);
  b->addWidget(ButtonLireRIB, 6, 3);
  b->addWidget(LabelBIC, 7, 0);
  b->addWidget(EditBIC, 7, 1);
  b->addWidget(FrameHelpBIC1, 7, 2, Qt::AlignLeft);
  b->addWidget(LabelRIB2, 8, 0);
  b->addWidget(EditRIB2, 8, 1, 1, 2);
  auto* taux = new QHBoxLayout;
  taux->addWidget(EditTaux);
  taux->addWidget(ButtonTaux);
  taux->addStretch(1);
  b->addWidget(LabelTaux, 9, 0);
  b->addLayout(taux, 9, 1, 1, 2);
  b->addWidget(ButtonCopierFinances, 10, 1, 1, 3, Qt::AlignRight);
  b->setRowStretch(11, 1);
  b->setColumnStretch(1, 1);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(GroupBoxCoordonnees, 1);
  layout->addWidget(GroupBoxFinances, 1);

  // IBAN mode: the BIC, its help and (DISPLAY_RIB) the RIB line.
  // Their empty labels go too, so that the rows close up.
  for (QWidget* w : {static_cast<QWidget*>(LabelBIC), static_cast<QWidget*>(EditBIC),
                     static_cast<QWidget*>(FrameHelpBIC1)})
    w->setVisible(modeIBAN_);
  LabelRIB2->setVisible(deuxiemeLigne_);
  EditRIB2->setVisible(deuxiemeLigne_);
  // The rate row starts hidden because the role is not known yet; Activer shows it where
  // TauxAffiche allows.
  for (QWidget* w : {static_cast<QWidget*>(LabelTaux), static_cast<QWidget*>(EditTaux),
                     static_cast<QWidget*>(ButtonTaux)})
    w->hide();

  // The filter lets eventFilter see the focus leaving either identifier edit and run the matching
  // exit handler.
  EditRIB->installEventFilter(this);
  EditRIB2->installEventFilter(this);
  // The handlers can throw, for instance through responsable() before Activer, and Qt does not
  // support exceptions that leave a slot; hence the guarded wrappers.
  connect(ButtonLireRIB, &QPushButton::clicked, this, GuardedClick([this] { LireRIBClick(); }));
  connect(ButtonTaux, &QPushButton::clicked, this, GuardedClick([this] { TauxClick(); }));
  connect(ButtonCopierCoordonnees, &QPushButton::clicked, this, GuardedClick([this] { CopierCoordonneesClick(); }));
  connect(ButtonCopierFinances, &QPushButton::clicked, this, GuardedClick([this] { CopierFinancesClick(); }));
}

// The bank edits are judged once they have taken their leave (an IBAN edit
// turns a RIB into its IBAN on its way out).
bool TFrameResponsable::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && (watched == EditRIB || watched == EditRIB2)) {
    const bool principal = watched == EditRIB;
    // With the frame as context object, Qt drops the queued call if the frame is destroyed before
    // it runs. The event itself is not consumed and still goes on to the edit.
    QMetaObject::invokeMethod(
        this,
        [this, principal] {
          // The guard is applied inside the queued call, since by then no caller is left on the
          // stack to catch what the exit handler throws.
          auto sortie = GuardedSlot([this, principal] { principal ? SortieRIB() : SortieRIB2(); });
          sortie();
        },
        Qt::QueuedConnection);
  }
  return QFrame::eventFilter(watched, event);
}

DataSet& TFrameResponsable::individu() const { return central().IndividuCDS; }

TZylClientDataSet& TFrameResponsable::responsable() const {
  // This is the check that makes Activer a precondition: each operation that goes through
  // responsable() fails here while no dataset is attached.
  if (!responsable_) throw Error(QStringLiteral("Erreur TFrameResponsable.activate : champ IndividuResponsable_fieldname vide"));
  return *responsable_;
}

QString TFrameResponsable::texteRIB() const { return TIBAN::Nettoyer(EditRIB->text()); }

// ------------------------------------------------------------------ the file's operations

void TFrameResponsable::Activer(const QString& colonneIndividu) {
  if (colonneIndividu.isEmpty())
    throw Error(QStringLiteral("Erreur TFrameResponsable.activate : champ IndividuResponsable_fieldname vide"));
  TCDM2& m = central();
  colonne_ = colonneIndividu;
  type_ = TypeResponsable(colonneIndividu);
  responsable_ = m.GetResponsableCDS(colonneIndividu);
  if (!responsable_) responsable_ = &m.ResponsableCDS;  // any other name is the first legal guardian
  // The fields are about to be bound, so a closed dataset is first opened empty; Charger brings in
  // the real row later.
  if (!responsable_->Active()) OuvrirResponsableVide(*responsable_);

  // The visibility must be settled before lier, which looks at EditTaux to decide whether the rate
  // is bound.
  const bool taux = TauxAffiche(type_, reglages_);
  LabelTaux->setVisible(taux);
  EditTaux->setVisible(taux);
  ButtonTaux->setVisible(taux);
  for (DataSet* liste : {static_cast<DataSet*>(&m.ModeReglementCDS), static_cast<DataSet*>(&m.OrgBancCDS),
                         static_cast<DataSet*>(&m.Ville1CDS)})
    ouvrirListe(*liste);
  ComboMode->SetListSource(&m.ModeReglementCDS);
  ComboOrganisme->SetListSource(&m.OrgBancCDS);
  ComboDomiciliation->SetListSource(&m.Ville1CDS);
  ComboCompensation->SetListSource(&m.Ville1CDS);
  lier();
  // Two conditions apply: the role is type 0 or 1, and the dataset really has the column, which is
  // therefore optional.
  CheckBoxNoPrintCourrier->setVisible((type_ == 0 || type_ == 1) &&
                                      responsable_->FindField(QStringLiteral("NoPrintCourrier")));
}

void TFrameResponsable::lier() {
  const std::pair<TZylDBEdit*, const char*> champs[] = {
      {EditResponsable, "RESPONSABLE"}, {EditAdresse1, "ADRESSE1"},      {EditAdresse2, "ADRESSE2"},
      {EditCodePostal, "CODE_POSTAL"},  {EditVille, "VILLE"},            {EditTelephone, "TELEPHONE"},
      {EditTelecopie, "TELECOPIE"},     {EditMail, "MAIL"},              {EditTire, "TIRE_BENEFICIAIRE"},
      {EditIdCheque, "ID_CHEQUE"}};
  // The same dataset is given to each edit, so typing goes straight into the guardian's row.
  // EditRIB and EditRIB2 are absent from this table, which is why Charger and Enregistrer handle
  // them separately.
  for (const auto& [e, colonne] : champs) {
    e->SetDataSet(responsable_);
    e->SetDataField(QString::fromLatin1(colonne));
  }
  const std::pair<TZylDBLookupCombo*, const char*> listes[] = {
      {ComboMode, "MODE"}, {ComboOrganisme, "ORGANISME"}, {ComboDomiciliation, "DOMICILIATION"},
      {ComboCompensation, "COMPENSATION"}};
  for (const auto& [l, colonne] : listes) {
    l->SetDataSet(responsable_);
    l->SetDataField(QString::fromLatin1(colonne));
  }
  // The BIC is a column of the row only in IBAN mode.
  EditBIC->SetDataSet(modeIBAN_ ? responsable_ : nullptr);
  EditBIC->SetDataField(QStringLiteral("BIC"));
  // isVisibleTo answers for the moment the frame is shown, so this works while the window is still
  // closed; isVisible would then be false and the rate would stay unbound.
  const bool taux = EditTaux->isVisibleTo(this);
  EditTaux->SetDataSet(taux ? responsable_ : nullptr);
  EditTaux->SetDataField(ColonneTaux);
  CheckBoxNoPrintCourrier->SetDataSet(responsable_);
  CheckBoxNoPrintCourrier->SetDataField(QStringLiteral("NoPrintCourrier"));
}

void TFrameResponsable::Charger() {
  TZylClientDataSet& ds = responsable();
  // The row must be loaded first, since the identifier and the BIC are read from it just below.
  ChargerResponsable(ds, individu(), colonne_);
  const QString rib = texteChamp(ds, "RIB");
  EditRIB->Charger(rib);
  if (deuxiemeLigne_) {
    // An identifier that cannot be turned into a RIB, such as a foreign IBAN, empties the second
    // line instead of leaving the RIB of the guardian shown before.
    try {
      EditRIB2->Charger(TIBAN::IBANToRIB(rib, true));
    } catch (const Error&) {
      EditRIB2->Charger(QString());
    }
  }
  // The loaded BIC and identifier are remembered as the starting point for EnregistrerBIC at the
  // end of Enregistrer.
  if (modeIBAN_) bicChange_.Memoriser(texteChamp(ds, "BIC"), rib);
}

void TFrameResponsable::EditerOuCreer(bool forcerNouveau) {
  TServeurRDM* serveur = ServeurRDM();
  // The scratch dataset is the server module's ID dataset when there is one, otherwise the central
  // SelectCDS. Neither is the guardian's own dataset, whose row must not be disturbed.
  TZylClientDataSet& scratch = serveur && serveur->GetIDCDS() ? *serveur->GetIDCDS() : central().SelectCDS;
  // When the call returns true the identifier edits are cleared by hand: they are not bound, so
  // they would go on showing the previous guardian's account.
  if (EditerOuCreerResponsable(responsable(), individu(), colonne_, forcerNouveau, scratch)) {
    EditRIB->Charger(QString());
    EditRIB2->Charger(QString());
  }
}

void TFrameResponsable::Verifier() {
  // The exception carries the edit at fault along with the message, so the code that catches it
  // knows which field is meant.
  if (!EditRIB->IsValid())
    throw TSaisieException(EditRIB, MessageIdentifiantInvalide(EditRIB->GetLibelleType(true)));
  // An empty BIC passes, and so does a hidden one: outside IBAN mode the user could not see or
  // correct it.
  if (EditBIC->isVisibleTo(this) && !EditBIC->text().isEmpty()) {
    const QString erreur = TBIC::Erreur(EditBIC->text());
    if (!erreur.isEmpty()) throw TSaisieException(EditBIC, erreur);
  }
}

void TFrameResponsable::Enregistrer() {
  TZylClientDataSet& ds = responsable();
  // The order matters. An abandoned guardian must not reach the save, and the BIC step runs only
  // after EnregistrerResponsable has returned true. The identifier is passed from the edit because
  // the row does not receive it while the user types.
  if (AbandonnerResponsableVide(ds, individu(), colonne_, EditRIB->ValeurAEnregistrer())) return;
  if (!EnregistrerResponsable(ds, EditRIB->ValeurAEnregistrer())) return;
  if (modeIBAN_) bicChange_.EnregistrerBIC(texteChamp(ds, "BIC"), texteChamp(ds, "RIB"));
}

void TFrameResponsable::ReprendreSaisie(const TFrameResponsable& autre) {
  // Two frames on the same dataset already share their pending changes, so there is nothing to
  // take over.
  if (!autre.responsable_ || autre.responsable_ == responsable_) return;
  TZylClientDataSet& ds = responsable();
  ReprendreModifications(*autre.responsable_, ds);
  const Field* ribAutre = autre.responsable_->FindField(QStringLiteral("RIB"));
  const Field* rib = ds.FindField(QStringLiteral("RIB"));
  if (!ribAutre || !rib) return;
  // OldValue is the value before the pending changes, so comparing the edit with it tells whether
  // the user has changed the identifier here.
  const QString lu = FieldValue::toText(rib->DataType(), rib->OldValue());
  const QString saisi = autre.EditRIB->ValeurAEnregistrer();
  // The other frame's entry is taken only if it was changed there and not here. With A loaded in
  // both, B typed there and A still here gives B; if C was typed here, C stays.
  if (saisi != FieldValue::toText(ribAutre->DataType(), ribAutre->OldValue()) && EditRIB->ValeurAEnregistrer() == lu) {
    if (!ds.IsEditing()) ds.Edit();
    // Passing false shows the identifier as an entry still to be saved, not as the loaded value.
    AfficherRIB(saisi, false);
  }
}

int TFrameResponsable::IdResponsable() const {
  if (!responsable_ || !responsable_->Active()) return 0;
  const Field* id = responsable_->FindField(QStringLiteral("ID"));
  // 0 means no guardian. The emptiness test is skipped during editing, so a row being entered can
  // give its ID even if the dataset still counts no rows.
  if (!id || id->IsNull() || (!responsable_->IsEditing() && responsable_->IsEmpty())) return 0;
  return id->AsInteger();
}

void TFrameResponsable::Annuler() {
  // Cancelling before Activer does nothing rather than throwing, unlike the operations that go
  // through responsable().
  if (responsable_) AnnulerResponsable(*responsable_);
}

void TFrameResponsable::ActiverSaisie(bool modeVieScolaire, bool modeConsultation) {
  // Each group has its own lock setting, so the contact details can be open while the bank details
  // are closed, or the reverse.
  const std::pair<QGroupBox*, int> groupes[] = {{GroupBoxCoordonnees, reglages_.VerrouCoordonnees},
                                                {GroupBoxFinances, reglages_.VerrouFinances}};
  for (const auto& [groupe, verrou] : groupes) {
    const EtatGroupeResponsable etat = EtatGroupe(modeVieScolaire, modeConsultation, verrou);
    groupe->setEnabled(etat.Actif);
    // The tag from EtatGroupe is stored on the group with the enabled state, so the two always
    // come from the same decision.
    SetTag(groupe, etat.Tag);
  }
}

// This bypasses the lock setting for the bank details until the next ActiverSaisie computes the
// state again.
void TFrameResponsable::ActiverFinances() { GroupBoxFinances->setEnabled(true); }

void TFrameResponsable::AppliquerRIB(const QString& texte) {
  TZylClientDataSet& ds = responsable();
  AppliquerRIBResponsable(ds, texte);
  // The editing state is read after the identifier has been applied: a row no longer in edit shows
  // it as loaded, a row still in edit shows it as a pending entry.
  AfficherRIB(texte, !ds.IsEditing());
}

void TFrameResponsable::AfficherRIB(const QString& texte, bool enregistre) {
  // Charger sets the value as the loaded one, while SetTexteFormate puts it in as if typed. The
  // second line follows the same choice, so both edits agree on whether something is pending.
  if (enregistre) EditRIB->Charger(texte);
  else EditRIB->SetTexteFormate(texte);
  if (!deuxiemeLigne_) return;
  try {
    const QString rib = TIBAN::IBANToRIB(TIBAN::Nettoyer(texte), true);
    if (enregistre) EditRIB2->Charger(rib);
    else EditRIB2->SetTexteFormate(rib);
  } catch (const Error&) {
  }
}

// ------------------------------------------------------------------ handlers

void TFrameResponsable::SortieRIB() {
  // The question below runs its own event loop and moves the focus, which can queue another exit.
  // The flag is shared with SortieRIB2, so neither handler starts while the other is at work.
  ReentryGuard garde(sortieEnCours_);
  if (!garde || !responsable_) return;
  try {
    const QString texte = EditRIB->text();
    // An empty identifier is allowed and skips the check. Otherwise the text is put in upper case
    // before it is judged, and rewritten only if that changes it.
    if (!texte.trimmed().isEmpty()) {
      if (texte.toUpper() != texte) EditRIB->setText(texte.toUpper());
      if (!EditRIB->IsValid())
        throw TSaisieException(EditRIB, MessageIdentifiantInvalide(EditRIB->GetLibelleType(true)));
    }
    if (deuxiemeLigne_) {
      try {
        EditRIB2->SetTexteFormate(TIBAN::IBANToRIB(texteRIB(), true));
      } catch (const Error&) {
      }
    }
    // A failed check jumps past this line, so a BIC is not proposed from an identifier known to be
    // invalid.
    if (modeIBAN_ && EditBIC->isVisibleTo(this)) ProposerBIC(*responsable_, texteRIB(), false);
  } catch (const TSaisieException& e) {
    // Yes puts the cursor back in the field; No lets the user move on with the invalid text, which
    // Verifier still refuses later. The visibility test avoids giving the focus to an edit on a
    // page that is no longer shown.
    if (ConfirmerOuiNon(QuestionModifierIdentifiant(e.message()), true) && EditRIB->isVisible()) EditRIB->setFocus();
  }
}

void TFrameResponsable::SortieRIB2() {
  ReentryGuard garde(sortieEnCours_);
  if (!garde || !responsable_) return;
  const QString texte = EditRIB2->text();
  // Emptying the RIB line leaves the IBAN above as it is.
  if (texte.trimmed().isEmpty()) return;
  if (texte.toUpper() != texte) EditRIB2->setText(texte.toUpper());
  if (!EditRIB2->IsValid()) {
    // There is no choice here, unlike in SortieRIB: the focus goes back and the IBAN is left
    // untouched, because it would be rebuilt from an invalid RIB.
    AfficheMessage(MessageIdentifiantInvalide(EditRIB2->GetLibelleType(true)));
    EditRIB2->setFocus();
    return;
  }
  const QString rib = TIBAN::Nettoyer(EditRIB2->text());
  try {
    // A RIB carries no country, so FR is supplied. A French IBAN is FR, two check digits and the
    // 23 characters of the RIB, 27 in all.
    EditRIB->SetTexteFormate(TIBAN::RIBToIBAN(rib, false, QStringLiteral("FR")));
  } catch (const Error&) {
  }
  if (modeIBAN_) ProposerBIC(*responsable_, rib, true);
}

void TFrameResponsable::LireRIBClick() {
  // Cancelling, an empty reading and an unset reader all end the same way, with nothing changed.
  const QString lu = SaisieRIB ? SaisieRIB(modeIBAN_, QString()) : QString();
  if (lu.trimmed().isEmpty()) return;
  QString texte;
  try {
    // The reading is cleaned and formatted before anything is applied, so a text that cannot be
    // formatted leaves this guardian and the others as they were.
    texte = TRIB_IBAN::Formater(TIBAN::Nettoyer(lu), false);
  } catch (const Error&) {
    AfficheMessage(TRIB_IBAN::Libelle() + QStringLiteral(" non valide"));
    return;
  }
  AppliquerRIB(texte);
  TFrameResponsableList* liste = FrameResponsableList();
  // Without an open list of frames only this guardian is updated, since the others are reached
  // through their frames.
  if (!liste) return;
  if (reglages_.BoursesActives) {
    TFrameResponsable* boursier = liste->ParType(2);
    // The question is asked only if both rows name the same drawee, for instance "BERNARD Claire"
    // in each; a different drawee is taken to have a different account and is passed over
    // silently.
    if (boursier && boursier != this && boursier->Dataset() &&
        texteChamp(*boursier->Dataset(), "TIRE_BENEFICIAIRE") == texteChamp(responsable(), "TIRE_BENEFICIAIRE") &&
        ConfirmerOuiNon(QStringLiteral("Voulez-vous aussi mettre à jour l'IBAN du responsable des bourses "), true))
      boursier->AppliquerRIB(texte);
  }
  if (reglages_.Prelevement) {
    TFrameResponsable* prelevement = liste->ParType(3);
    // Here the drawees are not compared, so the user is asked whenever a type 3 frame exists other
    // than this one.
    if (prelevement && prelevement != this &&
        ConfirmerOuiNon(QStringLiteral("Voulez-vous aussi mettre à jour l'IBAN du responsable des prélèvements "),
                        true))
      prelevement->AppliquerRIB(texte);
  }
}

void TFrameResponsable::TauxClick() {
  // The rate belongs to the two direct-debit roles, and each is the other's counterpart: type 3
  // looks up responsable_prelev2 and type 4 looks up responsable_prelev.
  if (type_ != 3 && type_ != 4) return;
  TZylClientDataSet* autre =
      central().GetResponsableCDS(type_ == 3 ? QStringLiteral("responsable_prelev2") : QStringLiteral("responsable_prelev"));
  // The current rate is read as a whole number to prefill the question, and the answer is handed
  // over with this guardian's dataset first and the counterpart's second.
  const int actuel = responsable().FieldByName(ColonneTaux).AsInteger();
  const int taux = TGetValeurForm::SaisirEntier(LegendeTaux(type_), LibelleTaux(type_), actuel);
  AppliquerTauxPrelevement(responsable(), *autre, taux);
}

void TFrameResponsable::CopierCoordonneesClick() {
  TZylClientDataSet& source = responsable();
  // The frame's own settings are passed on, so the dialog offers roles by the same rules as the
  // frame. The source is skipped in case it comes back as its own target, as two columns may lead
  // to one dataset.
  for (TZylClientDataSet* cible : TFormSelectResponsableType::ChoisirDatasets(colonne_, true, reglages_))
    if (cible != &source) CopierDonneesResponsable(source, *cible, true, modeIBAN_);
}

void TFrameResponsable::CopierFinancesClick() {
  TZylClientDataSet& source = responsable();
  // The identifier the user sees is the one copied, saved or not yet.
  if (source.IsEditing()) {
    // The edit is not bound, so its text is first put into the row that serves as the source of
    // the copy. The field is written only when it differs, which avoids marking an unchanged
    // identifier as modified.
    const QString rib = EditRIB->ValeurAEnregistrer();
    Field& champ = source.FieldByName(QStringLiteral("RIB"));
    if (champ.AsString() != rib) champ.SetAsString(rib);
  }
  // Bound fields follow the target's dataset by themselves, but its identifier edits do not. They
  // are refreshed from the copied row, as a pending entry, when the target has a frame.
  const auto copier = [&](DataSet& cible, TFrameResponsable* frame) {
    CopierDonneesResponsable(source, cible, false, modeIBAN_);
    if (frame) frame->AfficherRIB(texteChamp(cible, "RIB"), false);
  };
  // With two direct debits the copy goes by dataset, so a role without a frame still receives it.
  // Otherwise it goes by frame, where such a role is left out and a missing frame list raises an
  // error.
  if (reglages_.DeuxPrelevements) {
    TFrameResponsableList* liste = FrameResponsableList();
    for (TZylClientDataSet* cible : TFormSelectResponsableType::ChoisirDatasets(colonne_, false, reglages_)) {
      if (cible == &source) continue;
      // The frame is found again from the dataset's object name. A negative type means the name
      // matches no role, and the data is then copied without refreshing a frame.
      const int type = TypeDepuisNomDataset(cible->objectName());
      copier(*cible, liste && type >= 0 ? liste->ParType(type) : nullptr);
    }
  } else {
    for (TFrameResponsable* frame : TFormSelectResponsableType::ChoisirFrames(colonne_, false, reglages_))
      if (frame != this && frame->Dataset()) copier(*frame->Dataset(), frame);
  }
}
