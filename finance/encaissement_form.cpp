/*
 * Runs the window where receipts, and refunds under type 3, are entered, browsed, changed and
 * deleted. The constructor lays out the widgets, FormCreate builds the controller and links the
 * lists to datasets, and FormShow settles the type, the payer and whether to browse or add. The
 * current record of FinancesCDS is the shared state: widgets are bound to it, the controller works
 * on it and AfficherMouvement redraws from it. The controller's Saisie (0 none, 1 adding, 2
 * changing) decides what handlers accept, so they call the controller first and SetEdition
 * afterwards. Typed amounts go to MONTANT and the ventilation frame, and the frame's total comes
 * back the same way.
 */
#include "finance/encaissement_form.h"
#include "app/session/droits_actions.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "app/data/finances_selection.h"
#include "app/data/nav_frame.h"
#include "app/session/installation_settings.h"
#include "app/session/verification_zyl_password.h"
#include "foundation/data/dataset_utils.h"
#include "app/window_classes.h"
#include "banking/bic_data_module.h"
#include "finance/carte_bancaire.h"
#include "finance/carte_bancaire_form.h"
#include "finance/pre_encaissement_dm.h"
#include "finance/print_recu_form.h"
#include "finance/solde_frame.h"
#include "finance/ventilation_frame.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/common/rib_iban.h"
#include "foundation/data/help.h"
#include "foundation/data/parameters.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/saisie_majuscules.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/show_message_form.h"
#include "foundation/ui/skin_unit.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/nomme.h"
#include <optional>
#include <QtCore/QLocale>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// Compared with the text shown in ModeLCB to recognise card payment, so it must stay identical to
// the designation in the payment mode list; otherwise the reference edit would remain enabled for
// that mode.
const QString CarteBancaire = QStringLiteral("<CARTE BANCAIRE>");

// An amount as the workstation writes it.
QString montantTexte(Money m) {
  // The replacement affects display only: with a French locale "12.50" becomes "12,50", and the
  // Money value itself is untouched.
  QString t = m.toString(2);
  t.replace(QLatin1Char('.'), QLocale().decimalPoint());
  return t;
}

}  // namespace

// The frame as the rules see it.
class TFEncaissement::AdaptateurVentilation : public IVentilationEncaissement {
public:
  // Keeps a plain reference and owns nothing. The frame is a child widget of the window, so it is
  // destroyed after the window's adaptateur_ member.
  explicit AdaptateurVentilation(TFrameVentil& f) : f_(f) {}
  void Vider() override { f_.Vider(); }
  void SetIndividu(int individu) override { f_.SetIndividu(individu); }
  void SetMontant(Money montant) override { f_.SetMontant(montant); }
  void Verifier() override { f_.Verifier(); }
  void Enregistrer() override { f_.Enregistrer(); }
  void CopierDetail(int finance) override { f_.CopierDetail(finance); }
  bool ComptesRenseignes(bool restaurationSeule) override { return f_.ComptesRenseignes(restaurationSeule); }

private:
  TFrameVentil& f_;
};

// Replaceable factory for what the rules need from outside: card terminal, receipt printing, bank
// data. Some of the functions capture the window by reference, so the returned set must not
// outlive it. An empty Services is allowed: both callers then use a default ServicesEncaissement.
std::function<ServicesEncaissement(TFEncaissement&)> TFEncaissement::Services = [](TFEncaissement& f) {
  ServicesEncaissement s;
  s.CarteActivee = [] { return IsCarteBancaireActivated(); };
  s.PayerParCarte = [&f](Money montant) { return PayByCard(montant, &f); };
  s.DemanderImpression = [](int mode) { return cdm() && cdm()->DemanderImpressionRecu(mode, false); };
  // The id passed in is ignored: the movement printed comes from FinancesCDS, so that dataset must
  // stand on the wanted record when this is called.
  s.ImprimerRecu = [&f](int) {
    SourcesRecu sources;
    sources.Finances = &CDM2()->FinancesCDS;
    sources.TexteMode = f.ModeLCB->currentText();
    if (cdm()) sources.ListeIndividus = &cdm()->ListIndividuCDS;
    // Passed as a function and not as a number, so that no receipt number is drawn from the server
    // merely by preparing the sources.
    sources.ProchainNumero = [] { return ServeurRDM()->GetNextReceiptNumber(); };
    ImprimerRecuMouvement(sources, &f);
  };
  s.AjouterBICIBAN = [](const QString& bic, const QString& iban) {
    if (TBIC_DataModule* m = BIC_DataModule()) m->AjouterBICIBAN(bic, iban, 3);
  };
  s.ModeIBAN = [] { return ::ModeIBAN(); };
  return s;
};

// Two types exist here: 3 stays 3 (refund) and whatever else is passed becomes 1 (receipt), so 0
// or 2 gives 1. No dataset is linked to the lookups and no controller exists until FormCreate, so
// the widgets built here must not be used for entry before it.
TFEncaissement::TFEncaissement(const Creation& creation, int typeEnreg)
    : TFSaisieMouvement(creation, "FEncaissement", QStringLiteral("Encaissements"), 0, QString()),
      typeEnreg_(typeEnreg == 3 ? 3 : 1) {
  auto* racine = new QVBoxLayout(this);

  auto* haut = new QHBoxLayout;
  ButtonAjouterIdentique = nomme(new QPushButton(QStringLiteral("     Ajouter identique"), this), "ButtonAjouterIdentique");
  haut->addWidget(NavFrame1, 1);
  haut->addWidget(ButtonAjouterIdentique, 0, Qt::AlignBottom);
  racine->addLayout(haut);

  QGridLayout* g = CreerIdentite(NomPrenomLCB, "NomPrenomLCB", 90, 260, &BtnSearch);
  auto label = [this](const QString& texte, const char* nom) { return Libelle(texte, nom); };
  auto edit = [this](const char* nom, const char* champFinance, int largeur) {
    TDBEdit* e = ChampMouvement(nom, champFinance);
    if (largeur > 0) e->setMinimumWidth(largeur);
    return e;
  };
  auto lookup = [this](const char* nom) {
    auto* c = nomme(new TDBLookupCombo(IdentP), nom);
    c->setMinimumWidth(200);
    return c;
  };

  LabelMode = label(QStringLiteral("Mode"), "LabelMode");
  ModeLCB = lookup("Mode");
  g->addWidget(LabelMode, 1, 0);
  g->addWidget(ModeLCB, 1, 1);
  LabelOrganisme = label(QStringLiteral("Organisme"), "LabelOrganisme");
  Organisme = lookup("Organisme");
  g->addWidget(LabelOrganisme, 1, 2);
  g->addWidget(Organisme, 1, 3);
  LabelCompensation = label(QStringLiteral("Compensation"), "LabelCompensation");
  CompensationLCB = lookup("CompensationLCB");
  g->addWidget(LabelCompensation, 1, 4);
  g->addWidget(CompensationLCB, 1, 5);

  LabelTire = label(QStringLiteral("Tiré"), "LabelTire");
  TireE = edit("TireE", "TIRE", 317);
  g->addWidget(LabelTire, 2, 0);
  g->addWidget(TireE, 2, 1, 1, 2);
  LabelMotif = label(QStringLiteral("Motif"), "LabelMotif");
  // Bound to REFERENCE, like ReferenceE below: two edits over one field. afficherTypeEnreg keeps
  // them from showing together, since the reason appears for refunds alone and the reference for
  // receipts alone.
  DBEditMotif = edit("DBEditMotif", "REFERENCE", 140);
  g->addWidget(LabelMotif, 2, 3);
  g->addWidget(DBEditMotif, 2, 4, 1, 2);

  LabelMontant = label(QStringLiteral("Montant"), "LabelMontant");
  EditMontant = nomme(new QLineEdit(IdentP), "EditMontant");
  EditMontant->setAlignment(Qt::AlignRight);
  EditMontant->setMaximumWidth(110);
  g->addWidget(LabelMontant, 3, 0);
  g->addWidget(EditMontant, 3, 1);
  LabelDate = label(QStringLiteral("Date"), "LabelDate");
  DBDateEdit1 = edit("DBDateEdit1", "DATE_ENCAISSEMENT", 110);
  g->addWidget(LabelDate, 3, 2);
  g->addWidget(DBDateEdit1, 3, 3);
  LabelReference = label(QStringLiteral("Référence"), "LabelReference");
  ReferenceE = edit("ReferenceE", "REFERENCE", 160);
  g->addWidget(LabelReference, 3, 4);
  g->addWidget(ReferenceE, 3, 5);
  // Stored in capitals: shown so as they are typed.
  SaisieMajuscules(TireE);
  SaisieMajuscules(ReferenceE);

  LabelRIB = label(QStringLiteral("Référence"), "LabelRIB");
  DBEditRIB = edit("DBEditRIB", "RIB", 260);
  g->addWidget(LabelRIB, 4, 0);
  g->addWidget(DBEditRIB, 4, 1, 1, 2);
  LabelBIC = label(QStringLiteral("BIC"), "LabelBIC");
  DBEditBIC = edit("DBEditBIC", "BIC", 120);
  g->addWidget(LabelBIC, 4, 3);
  g->addWidget(DBEditBIC, 4, 4);

  LabelPiece = label(QStringLiteral("N° enregistrement"), "LabelPiece");
  PieceE = CreerPiece("PieceE");
  PieceE->setMinimumWidth(80);
  g->addWidget(LabelPiece, 5, 0);
  g->addWidget(PieceE, 5, 1);
  LabelRecu = label(QStringLiteral("N° de reçu"), "LabelRecu");
  RecuE = edit("RecuE", "RECU", 80);
  // Not typed by the user: the number is given when the receipt is printed.
  RecuE->setReadOnly(true);
  g->addWidget(LabelRecu, 5, 2);
  g->addWidget(RecuE, 5, 3);
  CreerLogin()->setMinimumWidth(100);
  g->addWidget(DBEditUser_login, 5, 4);

  auto* boutons = new QHBoxLayout;
  ButtonPrintRecu = nomme(new QPushButton(QStringLiteral("Imprimer le reçu"), IdentP), "ButtonPrintRecu");
  ButtoncarteBancaire = nomme(new QPushButton(QStringLiteral("CB"), IdentP), "ButtoncarteBancaire");
  CheckBoxPrelevementRejeter = nomme(new QCheckBox(QStringLiteral("Prélèvement rejeté"), IdentP), "CheckBoxPrelevementRejeter");
  DBEditMONTANT_PRELEV_REJETER = edit("DBEditMONTANT_PRELEV_REJETER", "MONTANT_PRELEV_REJETER", 90);
  DBEditMONTANT_PRELEV_REJETER->setReadOnly(true);
  LabelFQENum = label(QString(), "LabelFQENum");
  boutons->addWidget(ButtonPrintRecu);
  boutons->addWidget(ButtoncarteBancaire);
  boutons->addWidget(CheckBoxPrelevementRejeter);
  boutons->addWidget(DBEditMONTANT_PRELEV_REJETER);
  boutons->addWidget(LabelFQENum);
  boutons->addStretch(1);
  g->addLayout(boutons, 6, 0, 1, 6);
  racine->addWidget(IdentP);
  SoldeFrame1 = nomme(new TSoldeFrame(this), "SoldeFrame1");
  racine->addWidget(SoldeFrame1);

  FrameVentil1 = nomme(new TFrameVentil(this), "FrameVentil1");
  racine->addWidget(FrameVentil1, 1);

  // Must come after FrameVentil1 and before FormCreate, which hands this adapter to the controller
  // by reference.
  adaptateur_ = std::make_unique<AdaptateurVentilation>(*FrameVentil1);

  // Qt does not support an exception leaving a slot, so handlers that may throw are connected
  // through GuardedSlot. Those that merely call Changement, which sets a flag, are connected
  // directly.
  connect(ButtonAjouterIdentique, &QPushButton::clicked, this, GuardedSlot([this] { ButtonAjouterIdentiqueClick(); }));
  // textEdited reports the user's typing and not setText, so the many places that write an amount
  // into this edit do not run EditMontantChange again.
  connect(EditMontant, &QLineEdit::textEdited, this, GuardedSlot([this] { EditMontantChange(); }));
  // Once left, the edit shows the amount that will be stored; a text that
  // is no amount is said so, and kept as typed for the user to correct.
  connect(EditMontant, &QLineEdit::editingFinished, this, GuardedSlot([this] {
            // Leaving the edit while browsing, or when a card charge has made it read-only, must
            // neither complain nor rewrite it. An empty text is accepted too, as an amount not yet
            // given.
            if (navigation_ || controleur_->Saisie == 0 || EditMontant->isReadOnly()) return;
            if (EditMontant->text().trimmed().isEmpty()) return;
            if (!MontantSaisiVerifie(EditMontant->text())) throw TSaisieException(EditMontant, S("Montant incorrect"));
            // The text is rebuilt from the field that EditMontantChange filled and not parsed a
            // second time. With a French locale, "12,5" typed becomes "12,50" on leaving.
            const Field& montant = CDM2()->FinancesCDS.FieldByName(S("MONTANT"));
            if (!montant.IsNull()) EditMontant->setText(montantTexte(montant.AsMoney()));
          }));
  connect(Badge, &QLineEdit::returnPressed, this, GuardedSlot([this] { BadgeKeyUp(); }));
  connect(BtnSearch, &QPushButton::clicked, this, GuardedSlot([this] { BtnSearchClick(); }));
  NomPrenomLCB->OnClick = [this] { GuardedSlot([this] { NomPrenomLCBClick(); })(); };
  ModeLCB->OnClick = [this] { GuardedSlot([this] { ModeClick(); })(); };
  Organisme->OnClick = [this] { Changement(); };
  CompensationLCB->OnClick = [this] { Changement(); };
  connect(TireE, &QLineEdit::editingFinished, this, [this] { Changement(); });
  connect(DBEditRIB, &QLineEdit::editingFinished, this, GuardedSlot([this] { DBEditRIBExit(); }));
  connect(ButtonPrintRecu, &QPushButton::clicked, this, GuardedSlot([this] { ButtonPrintRecuClick(); }));
  connect(ButtoncarteBancaire, &QPushButton::clicked, this, GuardedSlot([this] { ButtoncarteBancaireClick(); }));
  connect(CheckBoxPrelevementRejeter, &QCheckBox::clicked, this,
          GuardedSlot([this] { CheckBoxPrelevementRejeterMouseUp(); }));
}

// Defined here and not in the header because the unique_ptr to AdaptateurVentilation needs the
// complete class, which this file alone declares.
TFEncaissement::~TFEncaissement() = default;

// ------------------------------------------------------------------ creation

void TFEncaissement::FormCreate() {
  // No remittance order nor transfer open beside it: its openers closed
  // them (FermerVoisines, the factory's Voisines below).
  TCDM2* cdm2 = &CentralCree();
  // The controller takes this set over by move; ButtonPrintRecuClick therefore asks Services for a
  // fresh one.
  ServicesEncaissement services = Services ? Services(*this) : ServicesEncaissement{};
  // Built early because afficherTypeEnreg, SetEdition and the entry handlers dereference
  // controleur_ without testing it.
  controleur_ = std::make_unique<TEncaissementControleur>(*cdm2, *adaptateur_, std::move(services));
  controleur_->TypeEnreg = typeEnreg_;
  // The workstation's preference is optional: if it cannot be read, the controller keeps its own
  // default and the window still opens.
  try {
    controleur_->ProposerDernierMontant =
        EnsureParameters().GetLocalValue(S("encaissement"), S("ProposerDernierMontant")) == QLatin1String("1");
  } catch (const std::exception&) {
  }
  TFrmModele::FormCreate();
  TZylClientDataSet& finances = cdm2->FinancesCDS;
  RelierNavigateur();
  // "Ajouter identique" sits outside the navigation bar and copies the state of its add button.
  // isVisibleTo is used because isVisible answers false for as long as the window itself is not
  // shown.
  NavFrame1->OnChangeEtat = [this](QObject*, bool) {
    ButtonAjouterIdentique->setVisible(NavFrame1->Ajouter->isVisibleTo(NavFrame1));
    ButtonAjouterIdentique->setEnabled(NavFrame1->Ajouter->isEnabled());
  };
  ApplySkinElement(ButtonAjouterIdentique, QStringLiteral("Button ajouter"));

  RelierIndividu(NomPrenomLCB);
  // These datasets belong to the shared data module, so one that is already open is used as it
  // stands and not opened again.
  auto ouvrir = [](TZylClientDataSet& ds) {
    if (!ds.Active()) ds.Open();
    return &ds;
  };
  ModeLCB->SetListSource(ouvrir(cdm2->ModeReglementCDS), S("ID"), S("DESIGNATION"), QStringLiteral("<Aucun>"));
  Organisme->SetListSource(ouvrir(cdm2->OrgBancCDS), S("ID"), S("DESIGNATION"), QString());
  CompensationLCB->SetListSource(ouvrir(cdm2->Ville1CDS), S("ID"), S("DESIGNATION"), QStringLiteral("<Aucune>"));
  ModeLCB->SetDataSet(&finances);
  ModeLCB->SetDataField(S("MODE"));
  Organisme->SetDataSet(&finances);
  Organisme->SetDataField(S("ORGANISME"));
  CompensationLCB->SetDataSet(&finances);
  CompensationLCB->SetDataField(S("COMPENSATION"));

  FrameVentil1->Initialiser(typeEnreg_);
  // The amount may be entered from the frame's side: its total replaces the text, and also MONTANT
  // when an entry is open. While browsing, the dataset is left alone, so showing a movement does
  // not put it into edit.
  FrameVentil1->OnTotalChange = [this](TFrameVentil* f) {
    EditMontant->setText(montantTexte(f->TotalVentile()));
    if (controleur_->Saisie != 0) CDM2()->FinancesCDS.FieldByName(S("MONTANT")).SetAsMoney(f->TotalVentile());
  };
  if (GlobalIni() && GlobalIni()->versionSpecial1) {
    NavFrame1->Modifier->hide();
    NavFrame1->Supprimer->hide();
  }
  DBEditUser_login->setVisible(cdm() && cdm()->AfficherLoginModifFinances());

  // This variant is prepared entirely here, since FormShow returns early for it.
  if (NonMDI) {
    // The hidden variant shows the one movement it was given.
    if (cdm2->Selection && IdEnregistrement > 0) cdm2->Selection->ChargerId(IdEnregistrement);
    // The stored movement has the last word over the type given to the constructor. Both copies
    // are set before afficherTypeEnreg reads them; a value other than 3 counts as 1.
    if (finances.Active() && !finances.IsEmpty())
      typeEnreg_ = controleur_->TypeEnreg = finances.FieldByName(S("TYPE_ENREG")).AsInteger() == 3 ? 3 : 1;
    afficherTypeEnreg();
    AfficherMouvement();
    SetEdition(false);
  }
}

// Brings the controller, the frame and the labels into line with typeEnreg_. Call it after each
// change of typeEnreg_, once the controller exists: until then the window would show one type
// while the rules apply the other.
void TFEncaissement::afficherTypeEnreg() {
  const bool remboursement = typeEnreg_ == 3;
  controleur_->TypeEnreg = typeEnreg_;
  // A refund's lines are its debits: the frame reads them so.
  if (FrameVentil1->TypeEnreg() != typeEnreg_) FrameVentil1->Initialiser(typeEnreg_);
  setWindowTitle(remboursement ? QStringLiteral("Remboursements") : QStringLiteral("Encaissements"));
  if (FrameVentil1->VentilationsL)
    FrameVentil1->VentilationsL->setText(remboursement ? QStringLiteral("Prélèvements") : QStringLiteral("Ventilations"));
  RecuE->setVisible(!remboursement);
  LabelRecu->setVisible(!remboursement);
  LabelRIB->setText(remboursement ? TRIB_IBAN::Libelle() : QStringLiteral("Référence"));
  LabelRIB->setVisible(remboursement);
  DBEditRIB->setVisible(remboursement);
  // BIC needs both conditions: a refund outside IBAN mode shows the RIB edit alone, and a receipt
  // shows neither.
  const bool bic = remboursement && ::ModeIBAN();
  DBEditBIC->setVisible(bic);
  LabelBIC->setVisible(bic);
  ReferenceE->setVisible(!remboursement);
  LabelReference->setVisible(!remboursement);
  LabelCompensation->setText(remboursement ? QStringLiteral("Domiciliation") : QStringLiteral("Compensation"));
  bool motif = false;
  // Whether a reason is asked for is looked up for refunds only. A failed lookup hides the field
  // and does not stop the window.
  if (remboursement) {
    try {
      TZylClientDataSet& lu = CDM2()->SelectCDS;
      motif = TEncaissementControleur::MotifRemboursementDemande(lu);
    } catch (const std::exception&) {
      motif = false;
    }
  }
  DBEditMotif->setVisible(motif);
  LabelMotif->setVisible(motif);
  // The drawer's edit gives up part of its width when the reason edit shares its row, and takes it
  // back otherwise.
  TireE->setFixedWidth(motif ? 174 : 317);
  // The controller has no access to the widgets, so it is told which bank fields the user can see.
  controleur_->RibVisible = remboursement;
  controleur_->BicVisible = bic;
}

// ------------------------------------------------------------------ showing

void TFEncaissement::FormShow() {
  TFrmModele::FormShow();
  // FormCreate has already loaded and shown the movement of this variant.
  if (NonMDI) return;
  setCursor(Qt::ArrowCursor);
  TCDM2& cdm2 = *CDM2();
  // Refreshes the town list while keeping its current row. A failure is ignored, because the
  // window can work without the refresh.
  try {
    if (cdm2.Ville1CDS.Active()) ReopenKeepingId(cdm2.Ville1CDS);
  } catch (const std::exception&) {
  }
  AppliquerDroits(1);
  if (!NonAutorise) {
    const int id = IdEnregistrement;
    // 1. One movement, for the deletion tool.
    if (SuppressionEnCours && id > 0 && cdm2.Selection && cdm2.Selection->ChargerId(id)) {
      // The type must be known before step 2, which dresses the window from it.
      typeEnreg_ = cdm2.FinancesCDS.FieldByName(S("TYPE_ENREG")).AsInteger() == 3 ? 3 : 1;
      MontrerUnMouvement();
    } else if (Mode == 0 && id > 0) {
      // A movement opened by its id is shown as what it is.
      TZylClientDataSet& lu = cdm2.SelectCDS;
      // Read before step 5, which restricts the selection to a single type: a refund opened by its
      // id would be looked for among the receipts. If the read fails, the type given at
      // construction stands.
      try {
        const int type = TEncaissementControleur::TypeEnregMouvement(lu, id);
        if (type == 3) typeEnreg_ = 3;
      } catch (const std::exception&) {
      }
    }
    // 2.
    afficherTypeEnreg();
    // 3.
    int individu = 0;
    // Mode 3 is an add that starts from a pending pre-receipt. It is turned into mode 1 so that
    // the steps below treat it as an ordinary add, while modePreEncaissement_ remembers the
    // difference until validation or cancellation.
    if (Mode == 3) {
      modePreEncaissement_ = true;
      controleur_->ModePreEncaissement = true;
      Mode = 1;
      TPreEncaissementDM& pe = *GetPreEncaissementDM();
      if (pe.CDS.Active() && !pe.CDS.IsEmpty()) individu = pe.CDS.FieldByName(S("INDIVIDU")).AsInteger();
      NavFrame1->Ajouter->setEnabled(false);
    } else if (Mode == 1 && cdm2.IndividuCDS.Active() && !cdm2.IndividuCDS.IsEmpty()) {
      individu = cdm2.IndividuCDS.FieldByName(S("ID")).AsInteger();
    }
    // 4.
    navigation_ = Mode != 1;
    // 5.
    if (!unMouvement_ && cdm2.Selection) {
      // The type is given first and the record located second, within the movements of that type.
      // An add does not need a position.
      cdm2.Selection->SetTypeEnreg(quint8(typeEnreg_));
      if (Mode != 1 && id > 0) cdm2.Selection->LocaliserId(id);
    }
    // 6.
    NavFrame1->MajBoutons();
    // 7. A profile that may not add browses.
    if (Mode == 1 && DroitAccorde(DomaineEncaissements, ActionDroit::Ajouter)) {
      // The entry must be open before the payer is chosen, since loading him fills the new record.
      NavFrame1AjouterClick();
      if (individu > 0) ChoisirIndividu(individu);
      if (modePreEncaissement_) {
        TPreEncaissementDM& pe = *GetPreEncaissementDM();
        // Comes after ChoisirIndividu, which rewrites the amount edit from the dataset. MONTANT
        // has to be set explicitly as well, because setText does not trigger EditMontantChange.
        const Money montant = pe.CDS.FieldByName(S("MONTANT")).AsMoney();
        EditMontant->setText(montantTexte(montant));
        TZylClientDataSet& finances = cdm2.FinancesCDS;
        finances.FieldByName(S("MONTANT")).SetAsMoney(montant);
        finances.FieldByName(S("REFERENCE")).SetAsString(pe.CDS.FieldByName(S("reference")).AsString());
        FrameVentil1->SetMontantService(pe.CDS.FieldByName(S("SERVICE")).AsInteger(),
                                        pe.CDS.FieldByName(S("SOUS_SERVICE")).AsInteger(), montant);
        // Repeated because the button updates and the add made since step 3 may have enabled it
        // again. A second receipt must not be started from the same pre-receipt.
        NavFrame1->Ajouter->setEnabled(false);
        // Everything has been filled in from the pre-receipt, so the user has only to confirm; an
        // ordinary add starts at the amount.
        NavFrame1->Valider->setFocus();
      } else {
        EditMontant->setFocus();
      }
    } else {
      AfficherMouvement();
      SetEdition(false);
    }
    // Asked in browse and add mode alike. These are charges the card accepted but for which no
    // receipt was stored, so the user has to be told of them.
    const QStringList sansRecu = controleur_->PaiementsCarteSansRecu();
    if (!sansRecu.isEmpty())
      AfficheMessage(QStringLiteral("Paiements par carte bancaire acceptés sans encaissement enregistré :\r") +
                     sansRecu.join(QLatin1Char('\r')));
  }
  // The steps above enable and disable controls, so the rights are applied a second time, after
  // them.
  AppliquerDroits(1);
}

// Answers false until FormCreate has built the controller, whatever navigation_ holds.
bool TFEncaissement::EnNavigation() const { return navigation_ && controleur_; }

// Redraws what is not bound to the dataset (balance, ventilation, amount, badge, card and
// rejection controls) from the current record. Call it whenever the current record has changed or
// an entry has ended.
void TFEncaissement::AfficherMouvement() {
  TZylClientDataSet& finances = CDM2()->FinancesCDS;
  // With no record, individual 0 stands for nobody, and the leftovers of the previous movement are
  // wiped.
  if (!finances.Active() || finances.IsEmpty()) {
    AfficherSolde(SoldeFrame1, 0);
    FrameVentil1->Vider();
    EditMontant->clear();
    Badge->clear();
    LabelFQENum->hide();
    majCarte();
    majRejet();
    return;
  }
  const int id = finances.FieldByName(S("ID")).AsInteger();
  const Money montant = finances.FieldByName(S("MONTANT")).AsMoney();
  AfficherSolde(SoldeFrame1, finances.FieldByName(S("INDIVIDU")).AsInteger());
  // If the ventilation cannot be read, the rest of the movement is still shown.
  try {
    FrameVentil1->AfficheDetail(id);
    FrameVentil1->SetMontant(montant);
  } catch (const std::exception&) {
  }
  // Written after the frame has been loaded, because its OnTotalChange may have put the ventilated
  // total here. With 50 stored and 30 ventilated, the edit must end on 50. A null amount shows as
  // blank, not as zero.
  EditMontant->setText(finances.FieldByName(S("MONTANT")).IsNull() ? QString() : montantTexte(montant));
  Badge->setText(finances.FieldByName(S("BADGE")).AsString());
  majCarte();
  majRejet();
  // FindField lets the dataset lack this column. A null or a number below 1 means the movement is
  // on no FQE.
  const Field* fqe = finances.FindField(S("NUM_FQE"));
  if (fqe && !fqe->IsNull() && fqe->AsInteger() >= 1) {
    LabelFQENum->setText(QStringLiteral("Encaissement validé sur la FQE n°") + CDM2()->LibelleNumFqe(fqe->AsInteger()));
    LabelFQENum->show();
  } else {
    LabelFQENum->hide();
  }
  AfficherLogin();
}

// Sets every control's state for entry or browsing. It reads the controller's Saisie and
// MontantVerrouille, so call it after the controller has changed state, not before.
void TFEncaissement::SetEdition(bool edition) {
  // The panel stays enabled: the print button and the rejected-debit box
  // live in it and work while browsing.
  const bool ajout = controleur_->Saisie == 1;
  // Once a card charge was accepted for the entry, what it paid is fixed.
  const bool paye = edition && controleur_->MontantVerrouille();
  // The payer can be chosen only in a new entry that has not been charged, which agrees with the
  // handlers that load a payer and return unless Saisie is 1.
  ActiverIdentite(edition, ajout && !paye, {NomPrenomLCB, Badge, BtnSearch});
  IdentP->setEnabled(true);
  ButtonPrintRecu->setEnabled(!edition);
  FrameVentil1->SetEdition(edition && !paye, ajout);
  // Has to follow ActiverIdentite, which sets the controls for entry; the mode then stays on what
  // the card paid.
  if (paye) ModeLCB->setEnabled(false);
  EditMontant->setReadOnly(!edition || paye);
  majRejet();
  PieceE->setReadOnly(true);
  RecuE->setReadOnly(true);
  CheckBoxPrelevementRejeter->setEnabled(true);
  // Shown while browsing only: it pays a stored receipt.
  ButtoncarteBancaire->setEnabled(!edition);
  if (edition) ReferenceE->setEnabled(ModeLCB->currentText() != CarteBancaire);
  majCarte();
}

// Also usable before the controller exists, in which case the button is hidden.
void TFEncaissement::majCarte() {
  ButtoncarteBancaire->setVisible(controleur_ && controleur_->CarteVisible());
}

// The box shows when the controller says the movement can be a rejected debit, and the rejected
// amount only when the box is also ticked.
void TFEncaissement::majRejet() {
  const bool visible = controleur_ && controleur_->PrelevementRejeteVisible();
  CheckBoxPrelevementRejeter->setVisible(visible);
  const bool coche = visible && controleur_->PrelevementRejete();
  // setChecked does not emit clicked, so redrawing the box never brings up the confirmation
  // question.
  CheckBoxPrelevementRejeter->setChecked(coche);
  DBEditMONTANT_PRELEV_REJETER->setVisible(coche);
}

// ------------------------------------------------------------------ entry

void TFEncaissement::NavFrame1AjouterClick() {
  // A named local, so that it lasts until the method returns and covers the validation of the
  // previous entry as well.
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Ajouter);
  controleur_->Copie = false;
  // An entry still open is validated first. If the controller declines it without throwing, Saisie
  // stays non-zero and the new entry is given up, leaving the old one on screen.
  if (controleur_->Saisie != 0) NavFrame1ValiderClick();
  if (controleur_->Saisie != 0) return;
  LabelFQENum->hide();
  // Set after that validation, which ends by putting the window back into navigation.
  navigation_ = false;
  controleur_->Ajouter();
  NavFrame1->AjouterClick();
  EditMontant->clear();
  SetEdition(true);
  if (!modePreEncaissement_) NavFrame1->Ajouter->setEnabled(true);
  Badge->clear();
  Badge->setFocus();
}

void TFEncaissement::ButtonAjouterIdentiqueClick() {
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Ajouter);
  navigation_ = false;
  LabelFQENum->hide();
  if (controleur_->Saisie != 0) NavFrame1ValiderClick();
  if (controleur_->Saisie != 0) return;
  controleur_->AjouterIdentique();
  NavFrame1->AjouterClick();
  const Field& montant = CDM2()->FinancesCDS.FieldByName(S("MONTANT"));
  // The copied record already carries an amount, so the edit is filled from it; after a plain add
  // it is cleared.
  EditMontant->setText(montant.IsNull() ? QString() : montantTexte(montant.AsMoney()));
  SetEdition(true);
  // No payer yet, as after "Ajouter": the badge typed next is his.
  Badge->clear();
  Badge->setFocus();
}

void TFEncaissement::NavFrame1ModifierClick() {
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Modifier);
  // A refusal leaves the window browsing, with nothing changed.
  if (!controleur_->Modifier()) return;
  navigation_ = false;
  NavFrame1->ModifierClick();
  SetEdition(true);
}

void TFEncaissement::NavFrame1ValiderClick() {
  if (controleur_->Saisie == 0) return;
  // A validation asked from within the running one (the card dialog's loop)
  // is refused by the rules and leaves this window as it is.
  const bool imbriquee = controleur_->ValidationEnCours();
  bool validee = false;
  try {
    // Three outcomes: true means stored, false means refused with the entry left open, and an
    // exception goes on to the caller after the locks are refreshed. If a card accepts 40 and
    // storing then fails, SetEdition(true) reads MontantVerrouille again, so amount and mode can
    // no longer be altered before the next try.
    validee = controleur_->Valider();
  } catch (...) {
    // A card charge accepted before the failure fixes the entry at once.
    if (!imbriquee && controleur_->Saisie != 0) SetEdition(true);
    throw;
  }
  if (!validee) return;
  // Reached only once the movement is stored: the bar, the flag and the controls leave entry
  // together, before the record is redrawn.
  NavFrame1->RetourNavigation();
  navigation_ = true;
  SetEdition(false);
  if (modePreEncaissement_) {
    // An entry that came from a pre-receipt returns to the list of them. Closing comes last, and
    // the method returns at once without redrawing a window that is going away.
    montrerListePreEncaissements();
    close();
    return;
  }
  AfficherMouvement();
}

void TFEncaissement::NavFrame1AnnulerClick() {
  const bool modification = controleur_->Saisie == 2;
  // If the controller declines to cancel, the entry stays open and editable.
  if (!controleur_->Annuler()) return;
  NavFrame1->RetourNavigation();
  navigation_ = true;
  SetEdition(false);
  if (modePreEncaissement_) {
    montrerListePreEncaissements();
    close();
    return;
  }
  if (modification) AfficherMouvement();
  else AfficherMouvement();
}

void TFEncaissement::montrerListePreEncaissements() {
  TPreEncaissementDM& pe = *GetPreEncaissementDM();
  pe.AfficherPreEncaissements();
}

void TFEncaissement::NavFrame1SupprimerClick() {
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Supprimer);
  const bool supprime = controleur_->Supprimer();
  // Hidden whatever the result; if the movement was not deleted, AfficherMouvement shows the label
  // again.
  LabelFQENum->hide();
  // The hidden deletion variant ends here with its result and has no movement to redraw.
  if (SuppressionNonMdi(supprime)) return;
  AfficherMouvement();
}

// ------------------------------------------------------------------ payer

void TFEncaissement::ChoisirIndividu(int individu) {
  // The controller fills the record from the payer, then the window reads everything back from the
  // dataset, not from the argument. The edit thus shows the amount the record now holds, for
  // instance one proposed by the controller.
  controleur_->ChargerPayeur(individu);
  AfficherSolde(SoldeFrame1, CDM2()->FinancesCDS.FieldByName(S("INDIVIDU")).AsInteger());
  majRejet();
  Badge->setText(CDM2()->FinancesCDS.FieldByName(S("BADGE")).AsString());
  const Field& montant = CDM2()->FinancesCDS.FieldByName(S("MONTANT"));
  EditMontant->setText(montant.IsNull() ? QString() : montantTexte(montant.AsMoney()));
}

void TFEncaissement::NomPrenomLCBClick() {
  if (controleur_->Saisie != 1) return;
  const QVariant choix = NomPrenomLCB->KeyValue();
  // An emptied choice is passed on as 0, meaning no payer.
  ChoisirIndividu(choix.isValid() && !choix.isNull() ? choix.toInt() : 0);
}

void TFEncaissement::BadgeKeyUp() {
  if (controleur_->Saisie != 1) return;
  // Same path as ChoisirIndividu but keyed by the badge, whose text is left as typed.
  controleur_->ChargerPayeurBadge(Badge->text());
  AfficherSolde(SoldeFrame1, CDM2()->FinancesCDS.FieldByName(S("INDIVIDU")).AsInteger());
  const Field& montant = CDM2()->FinancesCDS.FieldByName(S("MONTANT"));
  EditMontant->setText(montant.IsNull() ? QString() : montantTexte(montant.AsMoney()));
}

void TFEncaissement::BtnSearchClick() {
  if (controleur_->Saisie != 1) return;
  // The individual search of the program, through the individual's file
  // list when it is there: the lookup's list is the same.
  NomPrenomLCB->showPopup();
}

// One flag serves the mode, the organisation, the compensation and the drawer: touching one of
// them marks the payer's details as changed for the controller.
void TFEncaissement::Changement() { controleur_->PayeurModifie = true; }

void TFEncaissement::ModeClick() {
  Changement();
  // The choice of mode can change whether the movement may be a rejected debit, so the controller
  // is asked again.
  majRejet();
  ReferenceE->setEnabled(ModeLCB->currentText() != CarteBancaire);
}

void TFEncaissement::EditMontantChange() {
  // Only typing by the user during an entry counts; the focus test shuts out changes made while he
  // is elsewhere.
  if (navigation_ || controleur_->Saisie == 0 || !EditMontant->hasFocus()) return;
  // Point and comma are both accepted: with a French locale "12.5" turns into "12,5" before it is
  // read.
  RemplacerSeparateur(EditMontant, S(".,"), QLocale().decimalPoint().at(0));
  const QString remplace = EditMontant->text();
  TZylClientDataSet& finances = CDM2()->FinancesCDS;
  Money montant;
  try {
    // A text with no value to give counts as zero, unlike one that throws, which clears the field
    // below.
    montant = MontantTape(remplace).value_or(Money());
  } catch (const std::exception&) {
    // Not an amount ("1e9", "NaN"): nothing of it is kept, neither the last
    // amount read nor its ventilation.
    finances.FieldByName(S("MONTANT")).Clear();
    FrameVentil1->SetMontant(Money());
    return;
  }
  // An emptied edit stores null and not 0, so "no amount" stays distinct from a zero amount; the
  // frame receives zero in both cases.
  if (remplace.trimmed().isEmpty()) finances.FieldByName(S("MONTANT")).Clear();
  else finances.FieldByName(S("MONTANT")).SetAsMoney(montant);
  FrameVentil1->SetMontant(montant);
}

void TFEncaissement::DBEditRIBExit() {
  // The edit is hidden for receipts, whose RIB must not be checked or cleared.
  if (!DBEditRIB->isVisible()) return;
  if (!VerifieEditRIBIBAN(DBEditRIB)) DBEditRIB->clear();
}

void TFEncaissement::ButtonPrintRecuClick() {
  TZylClientDataSet& finances = CDM2()->FinancesCDS;
  if (!finances.Active() || finances.IsEmpty()) return;
  // A movement without a receipt number takes the next one as it prints,
  // stored at once: only a profile that may add or change receipts numbers one.
  const Field& recu = finances.FieldByName(S("RECU"));
  // Optional so that the right is taken only when a number will be assigned, and is then held
  // until printing ends. A receipt already numbered 125 prints again without it; one whose number
  // is null or 0 needs it.
  std::optional<ActionEnCours> action;
  if (!finances.IsEditing() && (recu.IsNull() || recu.AsInteger() == 0))
    action.emplace(DomaineEncaissements, DroitAccorde(DomaineEncaissements, ActionDroit::Ajouter)
                                             ? ActionDroit::Ajouter
                                             : ActionDroit::Modifier);
  ServicesEncaissement s = Services ? Services(*this) : ServicesEncaissement{};
  if (s.ImprimerRecu) s.ImprimerRecu(finances.FieldByName(S("ID")).AsInteger());
}

void TFEncaissement::ButtoncarteBancaireClick() {
  // It charges the card and changes the stored movement at once.
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Modifier);
  controleur_->PaiementCarte();
  // Once paid, the movement may no longer offer card payment, so the button's visibility is asked
  // again.
  majCarte();
}

void TFEncaissement::CheckBoxPrelevementRejeterMouseUp() {
  // clicked arrives after the box has toggled, so this is the state wanted, not the former one.
  // Each way out without applying it must therefore put back !coche.
  const bool coche = CheckBoxPrelevementRejeter->isChecked();
  // Outside an entry the change is written at once: the entry's own
  // "Ajouter" or "Modifier" asked its right before.
  if (controleur_->Saisie == 0 && !DroitAccorde(DomaineEncaissements, ActionDroit::Modifier)) {
    CheckBoxPrelevementRejeter->setChecked(!coche);
    throw Error(MessageDroitRefuse(ActionDroit::Modifier));
  }
  const QString question =
      coche ? QStringLiteral("Attention, le fait d'indiquer un mouvement comme rejeté est irréversible et fait passer "
                             "son montant à 0\rConfirmez ?")
            : QStringLiteral("Attention : Confirmer l'annulation de la propriété \"Prélèvement rejeté\"");
  if (!ConfirmerOuiNon(question, false)) {
    CheckBoxPrelevementRejeter->setChecked(!coche);
    return;
  }
  try {
    // If the controller fails, the box returns to its former state before the error goes on, so
    // that it does not show a rejection that was not recorded.
    controleur_->AppliquerPrelevementRejete(coche);
  } catch (...) {
    CheckBoxPrelevementRejeter->setChecked(!coche);
    throw;
  }
  // While browsing, the stored movement has just changed, its amount included, so all of it is
  // redrawn. During an entry a redraw is avoided and only the rejected amount's visibility
  // follows.
  if (controleur_->Saisie == 0) AfficherMouvement();
  DBEditMONTANT_PRELEV_REJETER->setVisible(coche);
}

void TFEncaissement::ModifierOuSupprimerFqe() {
  TZylClientDataSet& finances = CDM2()->FinancesCDS;
  // Offered only while browsing and only for a movement already on an FQE; in other cases the key
  // does nothing.
  if (!finances.Active() || finances.IsEmpty() || controleur_->Saisie != 0) return;
  const Field* fqe = finances.FindField(S("NUM_FQE"));
  if (!fqe || fqe->IsNull() || fqe->AsInteger() <= 0) return;
  // Only the installation's root-owned file lifts the pass, as for the
  // movements' own change and deletion.
  if (!ReglagesInstallationCourants().EncaissementMajToujoursOk && !DemanderZylPassword()) return;
  const int choix = ChoixParmiListe(QStringLiteral("Que voulez vous faire"),
                                            {QStringLiteral("Modifier l'encaissement"),
                                             QStringLiteral("Supprimer l'encaissement"), QStringLiteral("Ne rien faire")},
                                            2);
  // Choices are numbered from 0 in the order listed. The two handlers apply their own rights and
  // rules, so passing the password does not replace those checks.
  if (choix == 0) NavFrame1ModifierClick();
  else if (choix == 1) NavFrame1SupprimerClick();
}

// ------------------------------------------------------------------ keys

bool TFEncaissement::ToucheFiche(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // While browsing there is nothing to validate, so the key is reported as not handled and
      // left to others.
      if (controleur_->Saisie == 0) return false;
      // In the badge edit, Enter loads the payer; validating there would store the entry before he
      // is known.
      if (QApplication::focusWidget() == Badge) {
        GuardedSlot([this] { BadgeKeyUp(); })();
        return true;
      }
      GuardedSlot([this] { NavFrame1ValiderClick(); })();
      return true;
    case Qt::Key_F1:
      THelp::AfficherAideID(typeEnreg_ == 3 ? 57 : 54, true);
      return true;
    case Qt::Key_F4:
      GuardedSlot([this] { ModifierOuSupprimerFqe(); })();
      return true;
    default:
      return false;
  }
}

// ------------------------------------------------------------------ registration

void TFEncaissement::Enregistrer() {
  // They write the same receipts and wallets.
  FabriqueFenetre f = Fabrique<TFEncaissement>({QStringLiteral("TFRemiseOrdre"), QStringLiteral("TFVirement")});
  // Opens a movement in mode 0, browsing, with its type: 3 gives a refund and another value a
  // receipt. It has to be set before f is moved into the registry below.
  f.CreerGenre = [](int genre, int id) -> QWidget* {
    return TFrmModele::CreateAvecId<TFEncaissement>(quint8(0), id, genre == 3 ? 3 : 1);
  };
  EnregistrerClasseFenetre(QStringLiteral("TFEncaissement"), std::move(f));
  EnregistrerSuppression<TFEncaissement>(QStringLiteral("TFEncaissement"));
}
