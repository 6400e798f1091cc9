/*
 * Builds and drives a modal window that converts bank details between RIB and IBAN, in bulk or one
 * at a time, and fills in BICs. The constructor lays out a small converter and three stacked
 * pages; the bulk buttons check the user's right, then hand the work to conversion_ and show the
 * count it returns. A caller that wants the short, self-closing window calls SetFermetureAuto
 * first, then one page preset, then shows the window. Closing passes through done, which may offer
 * to store the country code as the new default.
 */
#include "banking/rib_to_iban_form.h"
#include "app/session/droits_actions.h"
#include "banking/bic_code_banque_form.h"
#include "banking/bic_data_module.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/iban.h"
#include "foundation/common/messages.h"
#include "foundation/ui/bank_edits.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/help_bic_frame.h"
#include "foundation/ui/zyl_date_edit.h"
#include "platform/ui/push_button.h"
#include <QtCore/QTimer>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// Wraps the text, so that a long label takes more lines instead of widening the window. The parent
// owns the label.
QLabel* libelle(const QString& texte, QWidget* parent) {
  auto* l = new QLabel(texte, parent);
  l->setWordWrap(true);
  return l;
}

QCheckBox* caseACocher(QWidget* parent, const char* nom, const QString& texte, bool coche) {
  auto* c = new QCheckBox(texte, parent);
  c->setObjectName(QString::fromLatin1(nom));
  c->setChecked(coche);
  return c;
}
}  // namespace

TRIBToIBANForm::TRIBToIBANForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("RIBToIBANForm"));
  setWindowTitle(QStringLiteral("RIB IBAN"));
  // The BIC table the runs and the converter look up.
  BIC_DataModuleCree();

  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* autres = MainMenu1->addMenu(QStringLiteral("Autres actions"));
  QAction* points = autres->addAction(QStringLiteral("Supprimer les points des RIB / IBAN des responsables"));
  points->setObjectName(QStringLiteral("SupprimerPoints1"));
  connect(points, &QAction::triggered, this, GuardedSlot([this] { SupprimerPointsClick(); }));
  // Set once, from the right held when the window is built; SupprimerPointsClick checks the right
  // again when it runs.
  points->setEnabled(FonctionAccordee(FonctionOutils));

  // ---- the one-off converter
  auto* haut = new QGroupBox(QStringLiteral("Conversion RIB <-> IBAN"), this);
  // SetFermetureAuto finds this group by its object name to hide it, so the two strings must stay
  // the same.
  haut->setObjectName(QStringLiteral("PanelHaut"));
  EditRIB = new TZylRIBEdit(haut);
  EditRIB->setObjectName(QStringLiteral("EditRIB"));
  EditIBAN = new TZylIBANEdit(haut);
  EditIBAN->setObjectName(QStringLiteral("EditIBAN"));
  EditBIC = new QLineEdit(haut);
  EditBIC->setObjectName(QStringLiteral("EditBIC"));
  ButtonRIB_IBAN = NamedPushButton(haut, "ButtonRIB_IBAN", QStringLiteral("->"));
  ButtonIBAN_RIB = NamedPushButton(haut, "ButtonIBAN_RIB", QStringLiteral("<-"));
  ButtonBICFromIBAN = NamedPushButton(haut, "ButtonBICFromIBAN", QStringLiteral("->"));
  for (QPushButton* b : {ButtonRIB_IBAN, ButtonIBAN_RIB, ButtonBICFromIBAN}) b->setFixedWidth(36);
  FrameHelpBIC1 = new TFrameHelpBIC(haut);
  FrameHelpBIC1->setObjectName(QStringLiteral("FrameHelpBIC1"));
  auto* gh = new QGridLayout(haut);
  gh->addWidget(new QLabel(QStringLiteral("RIB"), haut), 0, 0);
  gh->addWidget(new QLabel(QStringLiteral("IBAN"), haut), 0, 2);
  gh->addWidget(new QLabel(QStringLiteral("BIC"), haut), 0, 4);
  gh->addWidget(EditRIB, 1, 0);
  auto* fleches = new QVBoxLayout;
  fleches->addWidget(ButtonRIB_IBAN);
  fleches->addWidget(ButtonIBAN_RIB);
  gh->addLayout(fleches, 1, 1);
  gh->addWidget(EditIBAN, 1, 2);
  gh->addWidget(ButtonBICFromIBAN, 1, 3);
  gh->addWidget(EditBIC, 1, 4);
  gh->addWidget(FrameHelpBIC1, 1, 5);
  EditRIB->setMinimumWidth(200);
  EditIBAN->setMinimumWidth(260);
  EditBIC->setMinimumWidth(110);

  // ---- the pages
  RadioGroup1 = new QGroupBox(this);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  radios_ = new QButtonGroup(this);
  auto* hr = new QHBoxLayout(RadioGroup1);
  // The ids 0, 1 and 2 double as page indexes: afficherPage gives the same number to radios_ and
  // to Notebook1. A page inserted here needs the same place in the addWidget calls on Notebook1.
  int i = 0;
  for (const QString& t : {QStringLiteral("RIB vers IBAN"), QStringLiteral("IBAN vers RIB"), QStringLiteral("BIC")}) {
    auto* r = new QRadioButton(t, RadioGroup1);
    radios_->addButton(r, i++);
    hr->addWidget(r);
  }
  Notebook1 = new QStackedWidget(this);
  Notebook1->setObjectName(QStringLiteral("Notebook1"));

  // The pages are made without a parent; Notebook1 takes ownership when they are added to it
  // further down.
  auto* pageDefault = new QWidget;
  pageDefault->setObjectName(QStringLiteral("Default"));
  // Kept as a pointer because an index does not identify a page for good: once garderPagePreset
  // has kept only "IBANToRIB", that page is the one at index 0.
  pageRIBVersIBAN_ = pageDefault;
  EditCodePays = new QLineEdit(pageDefault);
  EditCodePays->setObjectName(QStringLiteral("EditCodePays"));
  EditCodePays->setMaxLength(2);
  EditCodePays->setFixedWidth(40);
  ButtonRIBToIBANResponsables = NamedPushButton(pageDefault, "ButtonRIBToIBANResponsables", QStringLiteral("-> Executer"));
  CheckBoxOnlyNotNull = caseACocher(pageDefault, "CheckBoxOnlyNotNull", QStringLiteral("Que les IBAN non renseignés"), true);
  CheckboxBic = caseACocher(pageDefault, "CheckboxBic", QStringLiteral("Renseigner aussi (si possible) les BIC"), true);
  ButtonRIBtoIBANEtab = NamedPushButton(pageDefault, "ButtonRIBtoIBANEtab", QStringLiteral("-> Executer"));
  ButtonRIBtoIBANMouvements = NamedPushButton(pageDefault, "ButtonRIBtoIBANMouvements", QStringLiteral("-> Executer"));
  DateEditDate_Encaissement = new TZyldateEdit(pageDefault);
  DateEditDate_Encaissement->setObjectName(QStringLiteral("DateEditDate_Encaissement"));
  auto* gd = new QGridLayout(pageDefault);
  gd->addWidget(libelle(QStringLiteral("Code pays de l'IBAN pour la conversion (France = FR)"), pageDefault), 0, 0);
  gd->addWidget(EditCodePays, 0, 1, Qt::AlignLeft);
  gd->addWidget(libelle(QStringLiteral("Renseigner les IBAN des responsables à partir des  RIB"), pageDefault), 1, 0);
  gd->addWidget(ButtonRIBToIBANResponsables, 1, 1);
  gd->addWidget(CheckBoxOnlyNotNull, 2, 0);
  gd->addWidget(CheckboxBic, 3, 0);
  gd->addWidget(libelle(QStringLiteral("Renseigner les IBAN des établissements à partir des  RIB"), pageDefault), 4, 0);
  gd->addWidget(ButtonRIBtoIBANEtab, 4, 1);
  auto* mouvements = new QHBoxLayout;
  mouvements->addWidget(libelle(QStringLiteral("Remplacer les RIB des mouvements par l'IBAN à partir du "), pageDefault));
  mouvements->addWidget(DateEditDate_Encaissement);
  gd->addLayout(mouvements, 5, 0);
  gd->addWidget(ButtonRIBtoIBANMouvements, 5, 1);
  gd->setRowStretch(6, 1);
  gd->setColumnStretch(0, 1);

  auto* pageIBANToRIB = new QWidget;
  pageIBANToRIB->setObjectName(QStringLiteral("IBANToRIB"));
  ButtonIBANToRIB = NamedPushButton(pageIBANToRIB, "ButtonIBANToRIB", QStringLiteral("-> Executer"));
  CheckBoxOnlyRIBNotNull =
      caseACocher(pageIBANToRIB, "CheckBoxOnlyRIBNotNull", QStringLiteral("Que les RIB non renseignés"), true);
  auto* gi = new QGridLayout(pageIBANToRIB);
  gi->addWidget(libelle(QStringLiteral("Renseigner les RIB des responsables à partir des IBAN "), pageIBANToRIB), 0, 0);
  gi->addWidget(ButtonIBANToRIB, 0, 1);
  gi->addWidget(CheckBoxOnlyRIBNotNull, 1, 0);
  gi->setRowStretch(2, 1);
  gi->setColumnStretch(0, 1);

  auto* pageBIC = new QWidget;
  pageBIC->setObjectName(QStringLiteral("BIC"));
  ButtonBICFrom = NamedPushButton(pageBIC, "ButtonBICFrom", QStringLiteral("Executer"));
  ZylCheckBoxOnlyBICNotSet = caseACocher(pageBIC, "ZylCheckBoxOnlyBICNotSet", QStringLiteral("Que les BIC non renseignés"), true);
  ZylCheckBoxOnlyBICNotSet->setEnabled(false);
  ButtonBICForm = NamedPushButton(pageBIC, "ButtonBICForm", QStringLiteral("->"));
  ButtonTableBICFromIBANResp = NamedPushButton(pageBIC, "ButtonTableBICFromIBANResp", QStringLiteral("Executer"));
  RadioGroupCodeBICReplace = new QGroupBox(QStringLiteral("Si code banque et guichet existent déjà pour un autre BIC"), pageBIC);
  RadioGroupCodeBICReplace->setObjectName(QStringLiteral("RadioGroupCodeBICReplace"));
  remplacement_ = new QButtonGroup(this);
  auto* gr = new QGridLayout(RadioGroupCodeBICReplace);
  i = 0;
  for (const QString& t : {QStringLiteral("Conserver existant"), QStringLiteral("Remplacer existant"),
                           QStringLiteral("Ajouter le nouveau en plus de l'existant")}) {
    auto* r = new QRadioButton(t, RadioGroupCodeBICReplace);
    // The id is what ButtonTableBICFromIBANRespClick reads back through checkedId.
    remplacement_->addButton(r, i);
    // Two columns: ids 0 and 1 fill row 0, and id 2 starts row 1.
    gr->addWidget(r, i / 2, i % 2);
    ++i;
  }
  auto* gb = new QGridLayout(pageBIC);
  gb->addWidget(libelle(QStringLiteral("Renseigner les BIC des responsables à partir de leur IBAN"), pageBIC), 0, 0);
  gb->addWidget(ButtonBICFrom, 0, 1);
  gb->addWidget(ZylCheckBoxOnlyBICNotSet, 1, 0);
  gb->addWidget(libelle(QStringLiteral("On utilise la liste des codes BIC ci en dessous pour relier code banque et guichet au BIC  "), pageBIC), 2, 0);
  gb->addWidget(libelle(QStringLiteral("Liste des codes BIC"), pageBIC), 3, 0);
  gb->addWidget(ButtonBICForm, 3, 1);
  gb->addWidget(libelle(QStringLiteral("Enrichir la table des codes BIC avec les BIC et IBAN des responsables "), pageBIC), 4, 0);
  gb->addWidget(ButtonTableBICFromIBANResp, 4, 1);
  gb->addWidget(RadioGroupCodeBICReplace, 5, 0, 1, 2);
  gb->setRowStretch(6, 1);
  gb->setColumnStretch(0, 1);

  // The order of these three calls sets the indexes 0, 1 and 2 that the radio buttons use.
  Notebook1->addWidget(pageDefault);
  Notebook1->addWidget(pageIBANToRIB);
  Notebook1->addWidget(pageBIC);

  // Started by executerAuShow alone: it closes the window 200 ms after the automatic run, so that
  // the closing happens outside that run's own call.
  TimerClose = new QTimer(this);
  TimerClose->setObjectName(QStringLiteral("TimerClose"));
  TimerClose->setSingleShot(true);
  TimerClose->setInterval(200);

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(MainMenu1);
  layout->addWidget(haut);
  layout->addWidget(RadioGroup1);
  layout->addWidget(Notebook1, 1);

  // idClicked is emitted for a click and not for setChecked, so afficherPage can check the button
  // itself without being called again.
  connect(radios_, &QButtonGroup::idClicked, this, [this](int id) { afficherPage(id); });
  connect(ButtonRIBToIBANResponsables, &QPushButton::clicked, this,
          GuardedClick([this] { ButtonRIBToIBANClick(Responsables); }));
  connect(ButtonRIBtoIBANEtab, &QPushButton::clicked, this, GuardedClick([this] { ButtonRIBToIBANClick(Etablissements); }));
  connect(ButtonRIBtoIBANMouvements, &QPushButton::clicked, this,
          GuardedClick([this] { ButtonRIBToIBANClick(Mouvements); }));
  connect(ButtonIBANToRIB, &QPushButton::clicked, this, GuardedClick([this] { ButtonIBANToRIBClick(); }));
  connect(ButtonBICFrom, &QPushButton::clicked, this, GuardedClick([this] { ButtonBICFromClick(); }));
  connect(ButtonTableBICFromIBANResp, &QPushButton::clicked, this,
          GuardedClick([this] { ButtonTableBICFromIBANRespClick(); }));
  connect(ButtonRIB_IBAN, &QPushButton::clicked, this, GuardedSlot([this] { ButtonRIB_IBANClick(); }));
  connect(ButtonIBAN_RIB, &QPushButton::clicked, this, GuardedSlot([this] { ButtonIBAN_RIBClick(); }));
  connect(ButtonBICFromIBAN, &QPushButton::clicked, this, GuardedSlot([this] { ButtonBICFromIBANClick(); }));
  connect(ButtonBICForm, &QPushButton::clicked, this, GuardedSlot([this] { ButtonBICFormClick(); }));
  connect(TimerClose, &QTimer::timeout, this, [this] { SetModalResult(ModalResult::mrOk); });

  // The field starts from the stored default, so done has nothing to ask unless the user changes
  // the code.
  EditCodePays->setText(CodePaysDefaut());
  afficherPage(2);
  resize(720, 520);
}

TRIBToIBANForm::~TRIBToIBANForm() = default;

// Keeps the checked button and the visible page in step, for a click as for a preset. The index is
// right only while all three pages are in the stack, so it must not be used after garderPagePreset
// has removed some.
void TRIBToIBANForm::afficherPage(int index) {
  if (QAbstractButton* b = radios_->button(index)) b->setChecked(true);
  Notebook1->setCurrentIndex(index);
}

// The form in which the code is compared, confirmed and passed on: "fr" gives "FR", and a blank
// field gives an empty string.
QString TRIBToIBANForm::codePays() const { return EditCodePays->text().trimmed().toUpper(); }

// Must come before the page presets, because garderPagePreset reads fermetureAuto_ and does
// nothing while it is false. The same flag makes apresExecution close the window after a run.
void TRIBToIBANForm::SetFermetureAuto() {
  fermetureAuto_ = true;
  // The short dialog of the presets keeps only the page of its run: the
  // converter and the page switch would not fit in its height.
  if (auto* haut = findChild<QWidget*>(QStringLiteral("PanelHaut"))) haut->hide();
  RadioGroup1->hide();
  // The tallest page ("RIB vers IBAN") fits in it; the others must not
  // hold the dialog taller.
  Notebook1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  resize(width(), 272);
}

// Only records the wish to run; showEvent starts the run. The page is chosen before
// garderPagePreset is called, since that method keeps whichever page is current.
void TRIBToIBANForm::SetPageRIBVersIBAN(bool executerAuShow) {
  afficherPage(0);
  executerAuShow_ = executerAuShow;
  garderPagePreset();
}

void TRIBToIBANForm::SetPageIBANVersRIB() {
  afficherPage(1);
  garderPagePreset();
}

void TRIBToIBANForm::garderPagePreset() {
  // The short dialog offers no way to another page (its switch is hidden):
  // the other pages leave the stack, hidden, so that none is offered.
  if (!fermetureAuto_) return;
  QWidget* page = Notebook1->currentWidget();
  // Goes from the last index down because a removal shifts the pages after it. With page 1
  // current, index 2 is removed, 1 is kept and 0 is removed, which leaves the kept page at index
  // 0.
  for (int i = Notebook1->count() - 1; i >= 0; --i)
    if (QWidget* autre = Notebook1->widget(i); autre != page) {
      // removeWidget does not delete the page, which stays a child of Notebook1. Its fields
      // therefore remain valid: codePays still reads EditCodePays when only the "IBANToRIB" page
      // is left.
      Notebook1->removeWidget(autre);
      autre->hide();
    }
}

bool TRIBToIBANForm::ConfirmerCodePays() { return TConversionRIBIBAN::ConfirmerCodePays(codePays()); }

void TRIBToIBANForm::EnregistrerCodePays(const QString& code) { TConversionRIBIBAN::EnregistrerCodePays(code); }

void TRIBToIBANForm::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  // A window shown again may ask the question of done again.
  fermeture_ = false;
  if (executerAuShow_ && Notebook1->currentWidget() == pageRIBVersIBAN_) {
    // Cleared before the run is queued, so that another show event does not start it a second
    // time.
    executerAuShow_ = false;
    // Once the window is up, so that the user sees what runs.
    QTimer::singleShot(0, this, GuardedSlot([this] { executerAuShow(); }));
  }
}

// Converts the guardians, then the establishments if the user agrees, and starts TimerClose
// whether the run ends normally or by an exception.
void TRIBToIBANForm::executerAuShow() {
  // While this is set, apresExecution leaves the window open. Without it, the guardians' run would
  // close a self-closing window before the question about the establishments is put.
  enExecutionAuShow_ = true;
  try {
    ButtonRIBToIBANClick(Responsables);
    if (DemandeOuiNon(QStringLiteral("Voulez vous transformer les RIB des établissements en IBAN avec le code pays ") +
                          codePays(),
                      true))
      ButtonRIBToIBANClick(Etablissements);
  } catch (...) {
    // The flag must also drop on failure, or later runs would no longer close the window. The
    // rethrow leaves the error to the GuardedSlot wrapper set in showEvent.
    enExecutionAuShow_ = false;
    TimerClose->start();
    throw;
  }
  enExecutionAuShow_ = false;
  TimerClose->start();
}

// Called at the end of the conversions between RIB and IBAN. It closes the window only in the
// self-closing mode, and not during the automatic run, where TimerClose does it.
void TRIBToIBANForm::apresExecution() {
  if (fermetureAuto_ && !enExecutionAuShow_) SetModalResult(ModalResult::mrOk);
}

// The right comes first, then the confirmation of the country code; a refusal returns with nothing
// converted and the window still open. The code serves all three targets, the two check boxes only
// the guardians and the date only the receipts.
void TRIBToIBANForm::ButtonRIBToIBANClick(Cible cible) {
  ExigerDroitFonction(FonctionOutils);  // a window of the "Utilitaires": their right, before anything
  if (!ConfirmerCodePays()) return;
  const QString code = codePays();
  int n = 0;
  switch (cible) {
    case Responsables:
      n = conversion_.RIBVersIBANResponsables(code, CheckBoxOnlyNotNull->isChecked(), CheckboxBic->isChecked());
      break;
    case Etablissements: n = conversion_.RIBVersIBANEtablissements(code); break;
    case Mouvements: n = conversion_.RIBVersIBANMouvements(DateEditDate_Encaissement->Date(), code); break;
  }
  AfficheMessage(TConversionRIBIBAN::MessageTermine(n, QStringLiteral("IBAN renseignés")));
  apresExecution();
}

// The country code is only a gate here: a refusal stops the run, but the conversion itself
// receives nothing except the state of the check box.
void TRIBToIBANForm::ButtonIBANToRIBClick() {
  ExigerDroitFonction(FonctionOutils);  // a window of the "Utilitaires": their right, before anything
  if (!ConfirmerCodePays()) return;
  const int n = conversion_.IBANVersRIBResponsables(CheckBoxOnlyRIBNotNull->isChecked());
  AfficheMessage(TConversionRIBIBAN::MessageTermine(n, QStringLiteral("RIB renseignés")));
  apresExecution();
}

// Asks for no country code and does not call apresExecution, so the window stays open after the
// message.
void TRIBToIBANForm::ButtonBICFromClick() {
  ExigerDroitFonction(FonctionOutils);  // a window of the "Utilitaires": their right, before anything
  const int n = conversion_.BICResponsablesDepuisTable();
  AfficheMessage(TConversionRIBIBAN::MessageTermine(n, QStringLiteral("BIC renseignés")));
}

void TRIBToIBANForm::ButtonTableBICFromIBANRespClick() {
  ExigerDroitFonction(FonctionOutils);  // a window of the "Utilitaires": their right, before anything
  const int choix = remplacement_->checkedId();
  // Ids 0 and 1 are passed on unchanged as the mode, while id 2, which adds the new BIC beside the
  // existing one, becomes 3.
  const int mode = choix == 0 ? 0 : choix == 1 ? 1 : 3;
  const int n = conversion_.TableBICDepuisResponsables(mode);
  AfficheMessage(TConversionRIBIBAN::MessageTermine(n, QStringLiteral("BIC renseignés")));
}

// Converts the single RIB typed in the converter, with no message on failure: an exception leaves
// iban empty, which blanks the IBAN field and returns before the BIC lookup.
void TRIBToIBANForm::ButtonRIB_IBANClick() {
  QString iban;
  try {
    iban = TIBAN::RIBToIBAN(EditRIB->text(), true, codePays());
  } catch (const std::exception&) {
    iban.clear();
  }
  EditIBAN->setText(iban);
  if (iban.isEmpty()) return;
  // The BIC is an extra: if the lookup throws, the IBAN just written stays and the BIC field keeps
  // what it held.
  try {
    EditBIC->setText(BIC_DataModuleCree().GetBIC(TIBAN::Normaliser(iban)));
  } catch (const std::exception&) {
  }
}

// Catches nothing itself, unlike the opposite direction: an exception goes to the GuardedSlot
// wrapper of the button.
void TRIBToIBANForm::ButtonIBAN_RIBClick() { EditRIB->setText(TIBAN::IBANToRIB(EditIBAN->text(), true)); }

// The IBAN wins when both fields are filled; the RIB is used only if the IBAN is blank. With both
// blank, or nothing found, the "Non trouvé" text is written in the BIC field itself.
void TRIBToIBANForm::ButtonBICFromIBANClick() {
  TBIC_DataModule& m = BIC_DataModuleCree();
  QString bic;
  if (!EditIBAN->text().trimmed().isEmpty())
    bic = m.GetBICFromIBAN(EditIBAN->text());
  else if (!EditRIB->text().trimmed().isEmpty())
    bic = m.GetBICFromRIB(EditRIB->text());
  EditBIC->setText(bic.isEmpty() ? QStringLiteral("Non trouvé dans la base des Codes BIC") : bic);
}

void TRIBToIBANForm::SupprimerPointsClick() {
  ExigerDroitFonction(FonctionOutils);  // a window of the "Utilitaires": their right, before anything
  conversion_.SupprimerPointsResponsables();
  AfficheMessage(QStringLiteral("Terminé"));
}

void TRIBToIBANForm::ButtonBICFormClick() {
  // The list lives on the stack and exec blocks until it is closed, so it is destroyed before this
  // method returns.
  TBICCodeBanqueForm f(this);
  f.exec();
}

// Asks at most once per showing whether the code typed should become the default, then closes.
// With "FR" as the default, a field left at "fr" asks nothing, while a different valid code brings
// up the question.
void TRIBToIBANForm::done(int result) {
  if (!fermeture_) {
    // Set before the question is put, so that a second call arriving while it is open goes
    // straight to the base class.
    fermeture_ = true;
    const QString code = codePays();
    // Only a country's code can become the default: a blank or mistyped
    // one is not offered (it would be stored and never used).
    if (code != CodePaysDefaut() && TConversionRIBIBAN::CodePaysValide(code) &&
        DemandeOuiNon(TConversionRIBIBAN::QuestionEnregistrerCodePays(code), true)) {
      try {
        EnregistrerCodePays(code);
      } catch (...) {
        // Shown here instead of being rethrown, because the call to the base class below must
        // still close the window when storing the code fails.
        ExceptionBoundary::afficher(std::current_exception());
      }
    }
  }
  TFormModale::done(result);
}
