/*
 * Shows and edits the amounts of the family-quotient tranches, the base tariff and the monthly
 * mode. The form gets its rows from donnees_, built in FormCreate and opened by Ouvrir, which can
 * run again after a copy or a reset of the designations. The grid edits that dataset directly,
 * while the plain edits are filled by afficherBase and carried back by lireBase before Valider.
 * The month frame loads and saves its own settings, and runs the change of month through
 * callbacks. Closing goes through done, which saves the options and then calls the ApresFermeture
 * hook.
 */
#include "aids/quotient/quotient_familiale_form.h"
#include "foundation/common/montant_saisi.h"
#include "aids/quotient/quotient_familial_base.h"
#include "aids/quotient/quotient_mois.h"
#include "aids/quotient_familial_params.h"
#include "app/data/cdm.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/ligne_courante.h"
#include "foundation/ui/form_db_grid.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/dataset_delegate.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/nomme.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>
#include <memory>

namespace {
// The parent owns the label, and nomme hands the same pointer back, so the members that keep it
// are never deleted by hand.
QLabel* etiquette(QWidget* parent, const char* nom, const QString& texte) {
  return nomme(new QLabel(texte, parent), nom);
}

QString texteMontant(Money m) { return MontantToStr(m); }

// The amount typed, to the cent by the installation's rule; anything but an
// amount is refused on its edit.
Money lireMontant(const QLineEdit* e) {
  // Currency sign and grouping spaces go before the check, the narrow and the ordinary no-break
  // space included, since a pasted or formatted amount may hold them: "1 234,50 €" is checked as
  // "1234,50". The text shown in the edit is left as typed.
  QString t = e->text().trimmed();
  t.remove(QChar(0x20AC)).remove(QLatin1Char(' ')).remove(QChar(0x202F)).remove(QChar(0xA0));
  return MontantSaisiControle(const_cast<QLineEdit*>(e), t);
}

// Ends the error here with a message, so the caller goes on with its next step. That is what lets
// a handler chain several try blocks.
void afficherErreur(const std::exception& e) { AfficheMessageErreur(MessageException(e)); }
}  // namespace

// ================================================================ the frame

std::function<int(const QStringList&, int)>& TQuotient_mois_frame::ChoisirMois() {
  // One chooser for the whole program, returned by reference so that it can be replaced by another
  // function. The answer is an index into the items, not a month number, and a cancelled entry
  // comes back as -1 instead of an exception.
  static std::function<int(const QStringList&, int)> choix = [](const QStringList& items, int preselection) {
    try {
      return TGetValeurForm::SaisirChoixTableau(items, S("Sélectionner le nouveau mois"),
                                                S("Sélectionner le nouveau mois"), preselection);
    } catch (const Error&) {
      return -1;  // "Saisie annulée"
    }
  };
  return choix;
}

// The frame loads its settings in its own constructor, so building it already needs the global
// connection. Widgets and connections come first because Charger fills them.
TQuotient_mois_frame::TQuotient_mois_frame(QWidget* parent) : QFrame(parent) {
  setObjectName(S("Quotient_mois_frame1"));
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  Panel_MOIS = nomme(new QWidget(this), "Panel_MOIS");
  racine->addWidget(Panel_MOIS);
  auto* l = new QVBoxLayout(Panel_MOIS);
  l->setContentsMargins(4, 4, 4, 4);
  CheckBoxUse_Mois = nomme(new QCheckBox(S("Utiliser le quotient familial par mois"), Panel_MOIS), "CheckBoxUse_Mois");
  l->addWidget(CheckBoxUse_Mois);
  PanelQuotientMois = nomme(new QWidget(Panel_MOIS), "PanelQuotientMois");
  l->addWidget(PanelQuotientMois);
  auto* g = new QGridLayout(PanelQuotientMois);
  g->setContentsMargins(0, 0, 0, 0);
  Label1 = etiquette(PanelQuotientMois, "Label1", S("Mois courant"));
  ComboMoisCourant = nomme(new QComboBox(PanelQuotientMois), "ComboMoisCourant");
  // The current month is displayed, not chosen: it moves through the change procedure. Enregistrer
  // still reads this combo and writes its value back, so it has to match the stored month.
  ComboMoisCourant->setEnabled(false);
  // Each item carries its month number as data, and lookups go through that data: January is at
  // index 0 but holds 1, December at index 11 holds 12.
  for (int m = 1; m <= 12; ++m) ComboMoisCourant->addItem(TMoisConvert::MoisToStr(m), m);
  g->addWidget(Label1, 0, 0);
  g->addWidget(ComboMoisCourant, 0, 1);
  Label2 = etiquette(PanelQuotientMois, "Label2", S("Mode des encaissements"));
  ComboModeEncaisse = nomme(new QComboBox(PanelQuotientMois), "ComboModeEncaisse");
  g->addWidget(Label2, 1, 0);
  g->addWidget(ComboModeEncaisse, 1, 1);
  GroupBox1 = nomme(new QGroupBox(S("Procédure de changement de mois"), PanelQuotientMois), "GroupBox1");
  g->addWidget(GroupBox1, 2, 0, 1, 2);
  auto* gb = new QGridLayout(GroupBox1);
  CheckBoxSoldeAZero = nomme(new QCheckBox(S("Remettre les soldes antérieur à zéro"), GroupBox1), "CheckBoxSoldeAZero");
  // Hidden, yet still in use: its state is read from the settings below and handed to the
  // procedure by ButtonChangeMoisClick.
  CheckBoxSoldeAZero->setVisible(false);
  CheckBoxSaveBase = nomme(new QCheckBox(S("Faire une sauvegarde de la base"), GroupBox1), "CheckBoxSaveBase");
  Label3 = etiquette(GroupBox1, "Label3", S("Liste des montants transférés"));
  ButtonListeMontant = nomme(new QPushButton(S("->"), GroupBox1), "ButtonListeMontant");
  Label6 = etiquette(GroupBox1, "Label6", S("lancer la procédure"));
  ButtonChangeMois = nomme(new QPushButton(S("->"), GroupBox1), "ButtonChangeMois");
  Button1 = nomme(new QPushButton(S("Etat ->"), GroupBox1), "Button1");
  gb->addWidget(CheckBoxSoldeAZero, 0, 0, 1, 2);
  gb->addWidget(CheckBoxSaveBase, 1, 0, 1, 2);
  gb->addWidget(Label3, 2, 0);
  gb->addWidget(ButtonListeMontant, 2, 1);
  gb->addWidget(Label6, 3, 0);
  gb->addWidget(ButtonChangeMois, 3, 1);
  gb->addWidget(Button1, 4, 1);
  racine->addStretch();

  connect(CheckBoxUse_Mois, &QCheckBox::clicked, this, [this] { CheckBoxUse_MoisClick(); });
  // GuardedClick wraps the one slot here that opens an ActionEnCours, which it does before its own
  // try block. An exception raised at that point would otherwise leave the slot uncaught.
  connect(ButtonChangeMois, &QPushButton::clicked, this, GuardedClick([this] { ButtonChangeMoisClick(); }));
  connect(ButtonListeMontant, &QPushButton::clicked, this, [this] { ButtonListeMontantClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  try {
    // A failure while binding, reading the settings or loading hides the panel instead of stopping
    // the window that holds the frame. Enregistrer tests that hidden state, so values that could
    // not be read are not written back.
    BindToGlobalConnection(CDS_QFM_MONTANT_DU);
    CheckBoxSoldeAZero->setChecked(LireRegistreProgramme(true, TQuotientFamilialProcedureMois::CleSoldeZero(), S("0")) == S("1"));
    CheckBoxSaveBase->setChecked(LireRegistreProgramme(true, TQuotientFamilialProcedureMois::CleSauvegarde(), S("0")) == S("1"));
    Charger();
  } catch (const std::exception&) {
    Panel_MOIS->setVisible(false);
  }
}

void TQuotient_mois_frame::Charger() {
  const TQuotientMoisReglages r = TQuotientMoisReglages::Charger();
  // A stored month of 0 matches no item: findData gives -1, the combo shows nothing, and
  // MoisCourant then reads 0 again. An unset month thus survives a load followed by a save.
  ComboMoisCourant->setCurrentIndex(ComboMoisCourant->findData(r.MoisCourant));
  CheckBoxUse_Mois->setChecked(r.UseMois);
  // Set by hand because the slot listens to clicked, which setChecked does not emit.
  PanelQuotientMois->setVisible(r.UseMois);
  // Charger runs again after each change of month, so the modes are emptied before being added, or
  // they would pile up. The blank first item holds 0 and stands for no mode.
  ComboModeEncaisse->clear();
  ComboModeEncaisse->addItem(QString(), 0);
  for (const auto& [id, designation] : TQuotientMoisReglages::ModesReglement()) ComboModeEncaisse->addItem(designation, id);
  const int i = ComboModeEncaisse->findData(r.ModeEncaissement);
  // A stored mode that is no longer in the list falls back on the blank item, so a later save
  // writes 0 for it.
  ComboModeEncaisse->setCurrentIndex(i < 0 ? 0 : i);
}

int TQuotient_mois_frame::MoisCourant() const { return ComboMoisCourant->currentData().toInt(); }
int TQuotient_mois_frame::ModeEncaissement() const { return ComboModeEncaisse->currentData().toInt(); }

void TQuotient_mois_frame::Enregistrer() {
  // isHidden tells whether this panel itself was hidden, not whether it can be seen. With the
  // month group closed the settings are therefore still saved; isVisible would skip them every
  // time the group is folded.
  if (Panel_MOIS->isHidden()) return;
  const ActionEnCours action(DomaineRegimes, ActionDroit::Modifier);
  TQuotientMoisReglages r;
  r.UseMois = CheckBoxUse_Mois->isChecked();
  r.MoisCourant = MoisCourant();
  r.ModeEncaissement = ModeEncaissement();
  r.Enregistrer();
}

void TQuotient_mois_frame::CheckBoxUse_MoisClick() { PanelQuotientMois->setVisible(CheckBoxUse_Mois->isChecked()); }

// Runs the procedure with the choices as they stand on screen, so a payment mode picked but not
// yet saved is the one it receives. Choosing the month, backing up and showing the result lines
// are passed in as functions, which keeps the windows out of the procedure.
void TQuotient_mois_frame::ButtonChangeMoisClick() {
  const ActionEnCours action(DomaineRegimes, ActionDroit::Modifier);
  TQuotientFamilialProcedureMois p;
  p.SoldeAZero = CheckBoxSoldeAZero->isChecked();
  p.Sauvegarde = CheckBoxSaveBase->isChecked();
  p.ModeReglement = ModeEncaissement();
  p.AfficherLignes = [](const QStringList& l, const QString& legende, const QString& message) {
    AfficherResultatLignes(l, legende, message);
  };
  try {
    // The first function turns the list index into a month, or 0 for none. With 9 proposed, the
    // list holds September alone: index 0 returns 9, and a cancelled choice, -1, returns 0. The
    // second keeps a progress display up for as long as the backup runs.
    p.Executer(
        [](int propose) {
          // Only the next month is offered: skipping one would leave it unsettled.
          return ChoisirMois()({TMoisConvert::MoisToStr(propose)}, 0) == 0 ? propose : 0;
        },
        [](const std::function<void()>& sauver) {
          ProgressionEnCours progression(S("Sauvegarde de la base sur le serveur"));
          sauver();
        });
  } catch (const std::exception& e) {
    afficherErreur(e);
  }
  // Reloaded even when the procedure failed, and in a separate try. Enregistrer writes the combo's
  // month back, so a display left on the old month would undo a move already stored.
  try {
    Charger();
  } catch (const std::exception& e) {
    afficherErreur(e);
  }
}

void TQuotient_mois_frame::ButtonListeMontantClick() {
  try {
    // The list is opened before the titles and formats are set, because these are attached to the
    // dataset's fields. A column the query does not return is skipped.
    TQuotientFamilialProcedureMois::OuvrirListeMontants(CDS_QFM_MONTANT_DU);
    const QList<QPair<const char*, const char*>> titres{
        {"NOMPRENOM", "Nom Prénom"}, {"BADGE", "Badge"},       {"MONTANT", "Montant"},
        {"PAYE", "Payé"},            {"RO", "RO"},             {"AIDES", "Aides"},
        {"ENCAISSEMENT", "Encaissement"}, {"MOIS", "Mois"},   {"DATE_SOLDER", "Date"}};
    for (const auto& [champ, titre] : titres)
      if (Field* f = CDS_QFM_MONTANT_DU.FindField(S(champ))) f->DisplayLabel = S(titre);
    for (const char* champ : {"MONTANT", "PAYE", "RO", "AIDES", "ENCAISSEMENT"})
      if (Field* f = CDS_QFM_MONTANT_DU.FindField(S(champ))) f->DisplayFormat = S("#,##0.00");
    ShowFormDBGrid(&CDS_QFM_MONTANT_DU, S("Liste des montants transférés"));
  } catch (const std::exception& e) {
    afficherErreur(e);
  }
}

void TQuotient_mois_frame::Button1Click() {
  // The report window is looked up by class name, so this unit needs no header of it. Nothing
  // happens when it is not registered or has no creator; otherwise the pointer destroys it once
  // the modal run ends.
  const FabriqueFenetre* f = TrouverClasseFenetre(S("TFEtatQFMontantDu"));
  if (!f || !f->Creer) return;
  std::unique_ptr<QWidget> w(f->Creer(-1, -1));
  if (auto* d = qobject_cast<QDialog*>(w.get())) d->exec();
}

// ================================================================ the form

std::function<void()>& TQuotientFamilialeForm::ApresFermeture() {
  // Empty until someone sets it, hence the test in done before the call. Being static, it is
  // shared by all instances of the form.
  static std::function<void()> f;
  return f;
}

// Builds widgets and connections only. donnees_ does not exist before FormCreate, and the slots
// that reach it count on FormCreate having run.
TQuotientFamilialeForm::TQuotientFamilialeForm(QWidget* parent, bool college) : TFormModale(parent) {
  setObjectName(S("QuotientFamilialeForm"));
  setWindowTitle(S("Quotient familial"));
  auto* racine = new QVBoxLayout(this);

  PanelIdent = nomme(new QWidget(this), "PanelIdent");
  auto* li = new QVBoxLayout(PanelIdent);
  li->setContentsMargins(0, 0, 0, 0);
  LabelIndividusNoQFInfos = etiquette(PanelIdent, "LabelIndividusNoQFInfos",
                                      S("Les individus dont le quotient n'est pas renseigné auront un repas \n"
                                        "au Tarif du repas sans aide"));
  li->addWidget(LabelIndividusNoQFInfos);
  auto* titres = new QHBoxLayout;
  LabelTranche = etiquette(PanelIdent, "LabelTranche", S("Tranche"));
  LabelDesignation = etiquette(PanelIdent, "LabelDesignation", S("Désignation"));
  Label5 = etiquette(PanelIdent, "Label5", S("Montant du repas"));
  Label9 = etiquette(PanelIdent, "Label9", S("Forfait"));
  Label8 = etiquette(PanelIdent, "Label8", S("Ticket"));
  Label2 = etiquette(PanelIdent, "Label2", S("Valeur QF"));
  for (QLabel* x : {LabelTranche, LabelDesignation, Label5, Label9, Label8, Label2}) titres->addWidget(x);
  titres->addStretch();
  li->addLayout(titres);
  racine->addWidget(PanelIdent);

  DBCtrlGrid1 = nomme(new QTableView(this), "DBCtrlGrid1");
  DBCtrlGrid1->verticalHeader()->setVisible(false);
  DBCtrlGrid1->verticalHeader()->setDefaultSectionSize(26);
  // Fifteen rows when there is room; fewer (it scrolls) with the month group open.
  DBCtrlGrid1->setMinimumHeight(5 * 26 + 30);
  DBCtrlGrid1->setMinimumWidth(640);
  modele_ = new DataSetModel(this);
  // The model stays the grid's (set again, it is kept): the tranche
  // highlighted is the record, however it was reached.
  DBCtrlGrid1->setModel(modele_);
  SuivreLigneCourante(*DBCtrlGrid1, *modele_);
  // A designation typed no longer than its field.
  DBCtrlGrid1->setItemDelegate(new DataSetDelegate(DBCtrlGrid1));
  racine->addWidget(DBCtrlGrid1);

  PanelTarifBase = nomme(new QWidget(this), "PanelTarifBase");
  auto* lb = new QGridLayout(PanelTarifBase);
  lb->setContentsMargins(0, 0, 0, 0);
  Label1 = etiquette(PanelTarifBase, "Label1", S("Montant du repas sans aide (tarif de base)"));
  Label6 = etiquette(PanelTarifBase, "Label6", S("Forfait"));
  DBEditTarifBase = nomme(new QLineEdit(PanelTarifBase), "DBEditTarifBase");
  Label7 = etiquette(PanelTarifBase, "Label7", S("Ticket"));
  DBEdit2 = nomme(new QLineEdit(PanelTarifBase), "DBEdit2");
  ButtonChangeTarifBaseForfaitCollege93 = nomme(new QPushButton(S("..."), PanelTarifBase), "ButtonChangeTarifBaseForfaitCollege93");
  ButtonChangeTarifBaseForfaitCollege93->setToolTip(S("Changer le tarif de base du repas"));
  ButtonChangeTarifBaseForfaitCollege93->setMaximumWidth(30);
  CheckBoxInterneLimited = nomme(new QCheckBox(S("Pour les internes, le montant du repas est limité au tarif de base"), PanelTarifBase),
                                 "CheckBoxInterneLimited");
  lb->addWidget(Label1, 0, 0, 1, 5);
  lb->addWidget(Label6, 1, 0);
  lb->addWidget(DBEditTarifBase, 1, 1);
  lb->addWidget(ButtonChangeTarifBaseForfaitCollege93, 1, 2);
  lb->addWidget(Label7, 1, 3);
  lb->addWidget(DBEdit2, 1, 4);
  lb->addWidget(CheckBoxInterneLimited, 2, 0, 1, 5);
  racine->addWidget(PanelTarifBase);

  CheckBoxOGIL_USE_COLLEGE = nomme(new QCheckBox(S("Utiliser le quotient familial pour le \"Collège\""), this),
                                   "CheckBoxOGIL_USE_COLLEGE");
  racine->addWidget(CheckBoxOGIL_USE_COLLEGE);

  PanelAidedesignation = nomme(new QWidget(this), "PanelAidedesignation");
  auto* la = new QHBoxLayout(PanelAidedesignation);
  la->setContentsMargins(0, 0, 0, 0);
  LabelQF_AIDE_DESIGNATION = etiquette(PanelAidedesignation, "LabelQF_AIDE_DESIGNATION", S("Désignation de l'aide"));
  DBEdit_QF_AIDE_DESIGNATION = nomme(new QLineEdit(PanelAidedesignation), "DBEdit_QF_AIDE_DESIGNATION");
  DBEdit_QF_AIDE_DESIGNATION->setMaxLength(100);  // PARAM_APPLI.QF_AIDE_DESIGNATION
  ButtondefautDes = nomme(new QPushButton(S("Désignation par défaut"), PanelAidedesignation), "ButtondefautDes");
  la->addWidget(LabelQF_AIDE_DESIGNATION);
  la->addWidget(DBEdit_QF_AIDE_DESIGNATION, 1);
  la->addWidget(ButtondefautDes);
  racine->addWidget(PanelAidedesignation);

  auto* bas = new QHBoxLayout;
  ButtonQuotientMoisShow = nomme(new QPushButton(S("Quotient par mois ..."), this), "ButtonQuotientMoisShow");
  bas->addWidget(ButtonQuotientMoisShow);
  bas->addStretch();
  PanelTop = nomme(new QWidget(this), "PanelTop");
  auto* lt = new QHBoxLayout(PanelTop);
  lt->setContentsMargins(0, 0, 0, 0);
  Label4 = etiquette(PanelTop, "Label4", S("Copier sur l'année suivante"));
  ButtonCopy = nomme(new QPushButton(S(">"), PanelTop), "ButtonCopy");
  ButtonCopy->setMaximumWidth(30);
  valider = nomme(new QPushButton(S("valider"), PanelTop), "valider");
  lt->addWidget(Label4);
  lt->addWidget(ButtonCopy);
  lt->addSpacing(20);
  lt->addWidget(valider);
  bas->addWidget(PanelTop);
  racine->addLayout(bas);

  GroupBoxQFMois = nomme(new QGroupBox(S("Quotient familial par mois"), this), "GroupBoxQFMois");
  auto* lm = new QVBoxLayout(GroupBoxQFMois);
  Quotient_mois_frame1 = new TQuotient_mois_frame(GroupBoxQFMois);
  lm->addWidget(Quotient_mois_frame1);
  ButtonValderMois = nomme(new QPushButton(S("Valider"), GroupBoxQFMois), "ButtonValderMois");
  lm->addWidget(ButtonValderMois, 0, Qt::AlignRight);
  GroupBoxQFMois->setVisible(false);
  racine->addWidget(GroupBoxQFMois);

  // The slots that open an ActionEnCours are wrapped in GuardedClick, as in the frame; the one
  // that shows or folds the month group opens none and is connected directly.
  connect(valider, &QPushButton::clicked, this, GuardedClick([this] { NavFrame1ValiderClick(); }));
  connect(ButtonCopy, &QPushButton::clicked, this, GuardedClick([this] { ButtonCopyClick(); }));
  connect(ButtondefautDes, &QPushButton::clicked, this, GuardedClick([this] { ButtondefautDesClick(); }));
  connect(ButtonQuotientMoisShow, &QPushButton::clicked, this, [this] { ButtonQuotientMoisShowClick(); });
  connect(ButtonValderMois, &QPushButton::clicked, this, GuardedClick([this] { ButtonValderMoisClick(); }));
  connect(ButtonChangeTarifBaseForfaitCollege93, &QPushButton::clicked, this,
          GuardedClick([this] { ButtonChangeTarifBaseForfaitCollege93Click(); }));
  SetCollege(college);
}

TQuotientFamilialeForm::~TQuotientFamilialeForm() = default;

// Changes texts and panels at once, but the data object takes college_ when FormCreate builds it.
// A call after that would change the look of the form and not the tranches it edits.
void TQuotientFamilialeForm::SetCollege(bool college) {
  college_ = college;
  PanelAidedesignation->setVisible(!college);
  PanelTarifBase->setVisible(!college);
  setWindowTitle(college ? S("Quotient familial collège") : S("Quotient familial"));
  LabelIndividusNoQFInfos->setText(
      college ? S("Les individus dont le quotient n'est pas renseigné auront un repas \nau Tarif du repas de la tranche 10")
              : S("Les individus dont le quotient n'est pas renseigné auront un repas \nau Tarif du repas sans aide"));
}

// The order matters: the parameters set what is shown and checked, then the rights disable what
// may not be changed, and the size is computed once visibility is settled. The data comes last, so
// a failed opening still leaves a window with its options set.
void TQuotientFamilialeForm::FormCreate() {
  TFormModale::FormCreate();
  TQuotientfamilialParams& p = TQuotientfamilialParams::Instance();
  ogil_ = p.UseOGIL;
  ButtonChangeTarifBaseForfaitCollege93->setVisible(p.TarifBaseCollege93);
  // A hidden check box is still saved by EnregistrerOptions. The college one is therefore cleared
  // here, while the boarders' one gets its stored value further down and is written back
  // unchanged.
  if (p.TarifBaseCollege93) {
    CheckBoxInterneLimited->setVisible(false);
    CheckBoxOGIL_USE_COLLEGE->setVisible(false);
    CheckBoxOGIL_USE_COLLEGE->setChecked(false);
  } else {
    // Three cases: 0 hides the box, 1 shows it checked, and another value shows it unchecked.
    CheckBoxOGIL_USE_COLLEGE->setChecked(p.OgilUseCollege == 1);
    CheckBoxOGIL_USE_COLLEGE->setVisible(p.OgilUseCollege != 0);
  }
  ButtonQuotientMoisShow->setVisible(p.UseQuotientFamilialMois);
  if (ogil_) {
    // The tranches come from the OGIL side: only the options and the
    // monthly panel stay editable; the options are saved on closing.
    DBEdit2->setEnabled(false);
    DBEditTarifBase->setEnabled(false);
    DBEdit_QF_AIDE_DESIGNATION->setEnabled(false);
    DBCtrlGrid1->setEnabled(false);
    PanelTop->setVisible(false);
  }
  CheckBoxInterneLimited->setChecked(p.InterneLimited);
  // The tariffs are the meals' prices: the regimes' change right edits them.
  if (!DroitAccorde(DomaineRegimes, ActionDroit::Modifier)) {
    // The lists and the report of the month frame stay usable, as they change no setting. The grid
    // loses its edit triggers instead of being disabled, so its rows can still be scrolled and
    // selected.
    for (QWidget* w : std::initializer_list<QWidget*>{
             valider, ButtonCopy, ButtondefautDes, ButtonValderMois, ButtonChangeTarifBaseForfaitCollege93,
             DBEditTarifBase, DBEdit2, DBEdit_QF_AIDE_DESIGNATION, CheckBoxInterneLimited, CheckBoxOGIL_USE_COLLEGE,
             Quotient_mois_frame1->CheckBoxUse_Mois, Quotient_mois_frame1->ComboModeEncaisse,
             Quotient_mois_frame1->ButtonChangeMois})
      w->setEnabled(false);
    DBCtrlGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  }
  ajuster();
  donnees_ = std::make_unique<TTranchesQuotientFamilial>(college_);
  try {
    Ouvrir();
  } catch (const std::exception& e) {
    afficherErreur(e);
  }
}

// Called again after the copy and after the default designations, so everything is rebuilt from
// what the schema offers at that moment.
void TQuotientFamilialeForm::Ouvrir() {
  donnees_->Ouvrir();
  // The model lets go of the dataset while its columns are rebuilt, and gets it back once the
  // formats are set. The columns depend on flags read after donnees_ is opened.
  modele_->SetDataSet(nullptr);
  QList<DataSetModel::Column> colonnes;
  const bool avecDesignation = donnees_->ColonneDesignation;
  // Three layouts are possible: designation with Id when there is no tranche column, tranche with
  // designation when both exist, and amounts alone when there is no designation. The header labels
  // above the grid follow the same choice.
  if (avecDesignation && !donnees_->ColonneTranche) {
    colonnes << DataSetModel::Column{S("DESIGNATION"), S("Désignation"), 12, true}
             << DataSetModel::Column{S("ID"), S("Id"), 6, true};
    LabelTranche->setText(S("Désignation"));
    LabelDesignation->setText(S("Id"));
  } else if (avecDesignation) {
    colonnes << DataSetModel::Column{S("TRANCHE"), S("Tranche"), 8, false}
             << DataSetModel::Column{S("DESIGNATION"), S("Désignation"), 16, false};
  } else {
    LabelTranche->setVisible(false);
    LabelDesignation->setVisible(false);
  }
  colonnes << DataSetModel::Column{S("MONTANT"), S("Forfait"), 10, false}
           << DataSetModel::Column{S("MONTANT_TICKET"), S("Ticket"), 10, false};
  if (donnees_->ColonneValeurQF) colonnes << DataSetModel::Column{S("VALEUR_QF"), S("Valeur QF"), 10, false};
  else Label2->setVisible(false);
  for (const char* champ : {"MONTANT", "MONTANT_TICKET"})
    if (Field* f = donnees_->Tranches.FindField(S(champ))) f->DisplayFormat = S("#,##0.00");
  // The quotient bound with the decimals it holds: an individual's quotient
  // is compared with the bound stored, never with one rounded to the unit.
  if (Field* f = donnees_->Tranches.FindField(S("VALEUR_QF"))) f->DisplayFormat = S("0.##");
  modele_->SetColumns(colonnes);
  modele_->SetDataSet(&donnees_->Tranches);
  DBCtrlGrid1->setModel(modele_);
  DBCtrlGrid1->horizontalHeader()->setStretchLastSection(true);
  // Column widths are given in characters, at 8 pixels each plus a margin of 16: a width of 10
  // gives 96 pixels. The last column is stretched over the room left.
  for (int c = 0; c < colonnes.size(); ++c) DBCtrlGrid1->setColumnWidth(c, colonnes[c].width * 8 + 16);
  afficherBase();
}

void TQuotientFamilialeForm::afficherBase() {
  TTranchesQuotientFamilial& d = *donnees_;
  // Without a base-price row the edits stay blank. A NULL ticket price is shown blank too, not as
  // 0, so a missing price can be told from a free meal.
  DBEditTarifBase->setText(d.PrixBase.IsEmpty() ? QString() : texteMontant(d.MontantBase()));
  const Field* t = d.PrixBase.IsEmpty() ? nullptr : d.PrixBase.FindField(S("MONTANT_TICKET"));
  DBEdit2->setText(t && !t->IsNull() ? texteMontant(t->AsMoney()) : QString());
  const Field* a = d.ParamAppli.Active() && !d.ParamAppli.IsEmpty() ? d.ParamAppli.FindField(S("QF_AIDE_DESIGNATION")) : nullptr;
  DBEdit_QF_AIDE_DESIGNATION->setText(a ? a->AsString() : QString());
}

// Carries the plain edits into the datasets, which Valider then saves. Without a base-price row
// the two amounts are not even checked.
void TQuotientFamilialeForm::lireBase() {
  TTranchesQuotientFamilial& d = *donnees_;
  if (!d.PrixBase.IsEmpty()) {
    // Both amounts are read before Edit, so a refused entry throws while the row is still
    // untouched.
    const Money forfait = lireMontant(DBEditTarifBase), ticket = lireMontant(DBEdit2);
    const Field& t = d.PrixBase.FieldByName(S("MONTANT_TICKET"));
    // The row is posted only when something differs. IsNull is tested ahead of the comparison, so
    // a missing ticket price counts as a change even when the amount typed equals what a NULL
    // would read as.
    if (forfait != d.MontantBase() || t.IsNull() || ticket != t.AsMoney()) {
      d.PrixBase.Edit();
      d.PrixBase.FieldByName(S("MONTANT")).SetAsMoney(forfait);
      d.PrixBase.FieldByName(S("MONTANT_TICKET")).SetAsMoney(ticket);
      d.PrixBase.Post();
    }
  }
  // The flag covers schemas without this column, where FieldByName would have nothing to return.
  if (d.ColonneAideDesignation && d.ParamAppli.Active() && !d.ParamAppli.IsEmpty()) {
    Field& a = d.ParamAppli.FieldByName(S("QF_AIDE_DESIGNATION"));
    if (a.AsString() != DBEdit_QF_AIDE_DESIGNATION->text()) {
      d.ParamAppli.Edit();
      a.SetAsString(DBEdit_QF_AIDE_DESIGNATION->text());
      d.ParamAppli.Post();
    }
  }
}

void TQuotientFamilialeForm::NavFrame1ValiderClick() {
  const ActionEnCours action(DomaineRegimes, ActionDroit::Modifier);
  try {
    // lireBase has to come first: Valider works on the datasets and knows nothing of the text in
    // the edits.
    lireBase();
    donnees_->Valider();
  } catch (const std::exception& e) {
    afficherErreur(e);
  }
  // A second try, so that trouble with the tariffs does not keep the options and the month
  // settings from being saved.
  try {
    EnregistrerOptions();
    Quotient_mois_frame1->Enregistrer();
  } catch (const std::exception& e) {
    afficherErreur(e);
  }
  accept();
}

// Goes through a static method, so it works even when the tranches could not be opened. done calls
// it too, which covers a window closed without validating.
void TQuotientFamilialeForm::EnregistrerOptions() {
  TTranchesQuotientFamilial::EnregistrerOptions(CheckBoxInterneLimited->isChecked(),
                                                CheckBoxOGIL_USE_COLLEGE->isChecked());
}

void TQuotientFamilialeForm::ButtonCopyClick() {
  const ActionEnCours action(DomaineRegimes, ActionDroit::Modifier);
  if (!ConfirmerOuiNon(S("Confirmez la copie des tarifs des quotients sur l'année suivante ?"), true)) return;
  try {
    // 0 means the current year. The copy is a static call that does not go through donnees_, hence
    // the reopening that follows.
    TQuotientFamilialBase::CopierTranchesAnneeSuivante(0);
    Ouvrir();
  } catch (const std::exception& e) {
    afficherErreur(e);
  }
}

void TQuotientFamilialeForm::ButtondefautDesClick() {
  const ActionEnCours action(DomaineRegimes, ActionDroit::Modifier);
  try {
    // A dataset of its own for the statements, so the one behind the grid is not disturbed; Ouvrir
    // then shows the new designations.
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    TQuotientfamilialParams::DesignationsParDefaut(&ds);
    Ouvrir();
  } catch (const std::exception& e) {
    afficherErreur(e);
  }
}

void TQuotientFamilialeForm::ButtonQuotientMoisShowClick() {
  // isHidden reads the group's own state, so the toggle does not depend on whether the form is on
  // screen.
  const bool montrer = GroupBoxQFMois->isHidden();
  GroupBoxQFMois->setVisible(montrer);
  ajuster();
}

void TQuotientFamilialeForm::ajuster() {
  // The month group takes its room from the grid, so that the form stays
  // within a small screen.
  const int lignes = GroupBoxQFMois->isHidden() ? 15 : 6;
  // Takes the height the form asks for and swaps the grid's share for a chosen number of rows: 15
  // rows count for 420 pixels, 6 for 186. Opening the month group thus takes back 234 pixels from
  // the grid.
  resize(width(), sizeHint().height() - DBCtrlGrid1->sizeHint().height() + lignes * 26 + 30);
}

void TQuotientFamilialeForm::ButtonValderMoisClick() {
  const ActionEnCours action(DomaineRegimes, ActionDroit::Modifier);
  try {
    Quotient_mois_frame1->Enregistrer();
  } catch (const std::exception& e) {
    afficherErreur(e);
  }
  // The group is folded whether or not the save succeeded; an error has already been shown by
  // then.
  GroupBoxQFMois->setVisible(false);
  ajuster();
}

void TQuotientFamilialeForm::ButtonChangeTarifBaseForfaitCollege93Click() {
  const ActionEnCours action(DomaineRegimes, ActionDroit::Modifier);
  try {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(TTranchesQuotientFamilial::RequeteTarifsBase93());
    // The list opens on the tariff matching the current base amount. An empty result means no
    // choice was made. The amount is then read from ds itself, which relies on the dialog leaving
    // the chosen row current.
    const auto id = TGetValeurForm::SaisirDatasetID(ds, S("Tarif de base du repas pour le forfait"),
                                                    S("Tarif de base du repas pour le forfait"),
                                                    donnees_->IdTarifBase93(donnees_->MontantBase()));
    if (!id) return;
    // The edits are refilled only when the amount was really changed.
    if (donnees_->ChangerMontantBase(ds.FieldByName(S("MONTANTFORFAIT")).AsMoney())) afficherBase();
  } catch (const std::exception& e) {
    afficherErreur(e);
  }
}

// The common exit of accept and reject, so work due on every closing belongs here. The saves come
// before the base class ends the dialog, and the hook comes last, when the options are already
// stored.
void TQuotientFamilialeForm::done(int result) {
  // The options are saved in every case (by a profile that may change
  // them); rows not validated are dropped.
  try {
    if (DroitAccorde(DomaineRegimes, ActionDroit::Modifier)) EnregistrerOptions();
  } catch (const std::exception& e) {
    // The window closes all the same, saying what was not kept.
    AfficheMessageErreur(S("Les options du quotient familial n'ont pas été enregistrées : ") + MessageException(e));
  }
  try {
    // The shared quotient data is opened again for the rest of the program. cdm() may give null,
    // and a failure is dropped silently so that it cannot keep the window open.
    if (Tcdm* c = cdm()) c->OuvrirQuotientsFamiliaux(true);
  } catch (const std::exception&) {
  }
  TFormModale::done(result);
  // The first pair of parentheses fetches the hook, the second calls it.
  if (ApresFermeture()) ApresFermeture()();
}

// Registers the form under its class name, the kind of key TrouverClasseFenetre searches by. It
// has to run before anyone asks for the window by that name.
void EnregistrerFenetresQuotientFamilialMois() {
  EnregistrerDialogue<TQuotientFamilialeForm>("TQuotientFamilialeForm");
}
