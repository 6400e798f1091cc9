// The general parameters' controls that act at once, in both modes: the
// purges, the remittance slip's modes and numbering, the FQE override, the
// family colours, the device dialogs, the pre-receipt panel, the boxes
// written at once (INI file, PARAMETERS), the establishment, services,
// parameters, saved-databases and mail buttons, the quotient dates and the
// readers. The rules are ParamActions' (admin_services).
#include "admin/param_configuration.h"
#include "admin/param_dialogues.h"
#include "admin/param_editeurs.h"
#include "admin/param_generaux_form.h"
#include "app/session/droits_actions.h"
#include "admin/param_peripheriques.h"
#include "app/data/cdm2.h"
#include "app/session/etab_selected.h"
#include "app/session/form_zyl_password.h"
#include "app/window_classes.h"
#include "finance/lecteur_cheque_magtek_form.h"
#include "finance/pre_encaissement_dm.h"
#include "finance/pre_encaissement_form.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/messages.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/parameters_form.h"
#include "foundation/ui/zyl_db_grid.h"
#include "letters/data_mod_courrier.h"
#include "letters/mail_config_courrier.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/push_button.h"
#include "reports/dm.h"
#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {
// A stored colour is the Windows order: red in the low byte.
QColor couleurStockee(int valeur) { return QColor(valeur & 0xFF, (valeur >> 8) & 0xFF, (valeur >> 16) & 0xFF); }
// The reverse of couleurStockee: red 255, green 128 and blue 0 give 255 + 128 * 256 = 33023. Alpha
// is not kept.
int valeurCouleur(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// After `apres` in its box layout (at the end when it is not there).
void insererApres(QWidget* apres, QWidget* w) {
  // apres must have a parent widget, because w goes into that parent's layout: with apres at index
  // 2, w is put at 3 and what follows moves down.
  auto* l = qobject_cast<QBoxLayout*>(apres->parentWidget()->layout());
  const int i = l ? l->indexOf(apres) : -1;
  if (l && i >= 0) l->insertWidget(i + 1, w);
}

void ecrireIni(const QString& section, const QString& cle, bool valeur) {
  if (TVarnokeCSv2Ini* ini = GlobalIni()) ini->WriteString(section, cle, valeur ? S("1") : S("0"));
}

void ouvrirDialogue(const QString& classe, const QString& titre) {
  const FabriqueFenetre* f = TrouverClasseFenetre(classe);
  // A class that is not registered, or has no factory, still opens a waiting window with the given
  // title. The window is owned here and deleted once MontrerModal has returned.
  QWidget* w = f && f->Creer ? f->Creer(0, -1) : CreerFenetreAttente(classe, titre, GenreFenetre::Dialogue);
  MontrerModal(w);
  delete w;
}
}  // namespace

// Fills the hooks first, then looks up the controls by object name and connects them. The controls
// must exist by now, since the lookups are used without a null test, and the method must run once:
// a second call would connect each click twice and create the extra widgets again. chargerActions
// comes after it, as it uses CheckTypeSkin and other widgets made or found here.
void TFParamGeneraux::brancherActions() {
  // The click handlers call these hooks and not the dialogs themselves, so another function can
  // take the place of a dialog without a change in the handlers.
  VerifierZyl = [] { return VerifierZylPassword(); };
  ChoisirCouleur = [this](const QColor& c) -> std::optional<QColor> {
    const QColor choisie = QColorDialog::getColor(c, this);
    // A cancelled colour dialog gives an invalid colour, turned into nullopt so that
    // FamilleDoubleClick leaves the row alone.
    if (!choisie.isValid()) return std::nullopt;
    return choisie;
  };
  ChoisirSauvegarde = [this](const QString& titre, const QString& proposition) {
    return QFileDialog::getSaveFileName(this, titre, proposition, S("fichier gdb (*.gdb)"));
  };
  DemanderDateQuotient = [] {
    return TGetValeurForm::SaisirDate(QString(), S("Date de limite de validation du quotient")).toQDate();
  };
  CopieSauvegarde = ParamActions::CopierBaseArchive;
  // The buttons are enabled here because they work in view mode as well; ButtonModesBordereau does
  // not go through this helper, as it edits the record.
  auto bouton = [this](const char* nom) {
    auto* b = findChild<QPushButton*>(QString::fromLatin1(nom));
    SetTag(b, -9);
    b->setEnabled(true);
    return b;
  };
  // The boxes are connected to clicked, not toggled: clicked is sent for a user's action and not
  // for setChecked, so chargerActions can show the stored states without writing them back.
  auto immediate = [this](const char* nom) {
    auto* c = findChild<QCheckBox*>(QString::fromLatin1(nom));
    SetTag(c, -9);
    return c;
  };

  // "Etats".
  QPushButton* modes = findChild<QPushButton*>(QStringLiteral("ButtonModesBordereau"));
  SetTag(modes, 0);  // in edit mode, as the data controls
  connect(modes, &QPushButton::clicked, this, GuardedClick([this] { ModesBordereauClick(); }));
  CheckNumBordereau = immediate("CheckNumBordereau");
  // Needed for eventFilter to see FocusIn; without it numeroArme_ would not be set and
  // NumeroBordereauClick would return without acting.
  CheckNumBordereau->installEventFilter(this);
  connect(CheckNumBordereau, &QCheckBox::clicked, this, GuardedClick([this] { NumeroBordereauClick(); }));
  connect(immediate("CheckSaveEtatsValue"), &QCheckBox::clicked, this, [](bool on) {
    if (TVarnokeCSv2Ini* ini = GlobalIni()) ini->SaveEtatsValue = on;
  });
  connect(immediate("CheckSaveCourrier"), &QCheckBox::clicked, this, GuardedClick([](bool on) {
            if (TVarnokeCSv2Ini* ini = GlobalIni()) ini->SaveCourrier = on;
            ecrireIni(S("Etats"), S("SaveCourrier"), on);
          }));
  for (const char* d : {"DatePurgeEtats", "DatePurgeCourriers"}) SetTag(findChild<QWidget*>(QString::fromLatin1(d)), -9);
  connect(bouton("ButtonPurgeEtats"), &QPushButton::clicked, this, GuardedClick([this] { PurgerEtatsClick(); }));
  connect(bouton("ButtonPurgeCourriers"), &QPushButton::clicked, this, GuardedClick([this] { PurgerCourriersClick(); }));
  connect(CheckFqeValider, &QCheckBox::clicked, this, GuardedClick([this](bool coche) { FqeValiderClick(coche); }));

  // "Cafétéria".
  auto* familles = findChild<TZyldbGrid*>(QStringLiteral("GrilleFamilles"));
  LabelFamille = new QLabel(Cafeteria);
  LabelFamille->setObjectName(QStringLiteral("LabelFamille"));
  LabelFamille->setMinimumHeight(26);
  insererApres(familles, LabelFamille);
  connect(familles, &QAbstractItemView::doubleClicked, this, GuardedSlot([this] { FamilleDoubleClick(); }));
  connect(immediate("CheckCafeteriaMode"), &QCheckBox::clicked, this, GuardedClick([](bool on) {
            if (TVarnokeCSv2Ini* ini = GlobalIni()) ini->CafeteriaMode = on;
            ecrireIni(S("General"), S("CafeteriaMode"), on);
          }));

  // "Finances".
  connect(bouton("ButtonTerminalCB"), &QPushButton::clicked, this, GuardedClick([this] { TerminalCBClick(); }));
  connect(bouton("ButtonLecteurCheques"), &QPushButton::clicked, this, GuardedClick([this] { LecteurChequesClick(); }));
  PanelPreEncaissement = findChild<QWidget*>(QStringLiteral("PanelPreEncaissement"));
  // The label is found by type, not by name, and gets its name here; another QLabel placed earlier
  // in the panel would be taken instead.
  LabelPreEncaissement = PanelPreEncaissement->findChild<QLabel*>();
  LabelPreEncaissement->setObjectName(QStringLiteral("LabelPreEncaissement"));
  LabelPreEncaissement->setWordWrap(false);
  ButtonPreEncaissement = bouton("ButtonPreEncaissement");
  ButtonPreEncaissement->setMinimumWidth(110);
  ButtonNPassages = NamedPushButton(PanelPreEncaissement, "ButtonNPassages", S("Pré-encaissement : Nombres de passage"));
  SetTag(ButtonNPassages, -9);
  ButtonNPassages->setMinimumWidth(320);  // the skin's bold caption
  // The cast is unchecked, so the panel's layout has to be a box layout. Index 2 is the third
  // place.
  static_cast<QBoxLayout*>(PanelPreEncaissement->layout())->insertWidget(2, ButtonNPassages);
  connect(ButtonPreEncaissement, &QPushButton::clicked, this, GuardedClick([this] { PreEncaissementClick(); }));
  connect(ButtonNPassages, &QPushButton::clicked, this, GuardedClick([this] {
            // An unset hook counts as a refusal, as in the other handlers that ask for this
            // password: with no way to ask, the form is not opened.
            if (!DemanderMotPasseAdmin || !DemanderMotPasseAdmin()) return;
            TPreEncaissementNPassagesForm f(this);
            f.exec();
          }));

  // "Application".
  connect(bouton("ButtonEtablissements"), &QPushButton::clicked, this, GuardedClick([this] { EtablissementsClick(); }));
  connect(bouton("ButtonServices"), &QPushButton::clicked, this,
          GuardedClick([] { ouvrirDialogue(S("TFGestionService"), S("Services")); }));
  connect(bouton("ButtonAutresParametres"), &QPushButton::clicked, this, GuardedClick([this] {
            // The rows of every workstation: the general parameters' right.
            ExigerDroitFonction(FonctionParametres);
            TFParameters f(this);
            f.exec();
          }));
  connect(bouton("ButtonBasesSauvees"), &QPushButton::clicked, this, GuardedClick([this] {
            // No right is asked here: the form itself disables its changes without
            // FonctionParametres.
            TSaved_BaseForm f(this);
            f.exec();
          }));
  connect(bouton("ButtonMailConfig"), &QPushButton::clicked, this, GuardedClick([] { ShowMailConfigCourrier(); }));
  CheckTypeSkin = new QCheckBox(S("Skin de type VCL sur ce PC (si pb blocage application)"), TabSheet2);
  CheckTypeSkin->setObjectName(QStringLiteral("CheckTypeSkin"));
  SetTag(CheckTypeSkin, -9);
  insererApres(CheckNoSkin, CheckTypeSkin);
  // The click has already changed the box, so !on is the state it had before.
  connect(CheckTypeSkin, &QCheckBox::clicked, this, GuardedClick([this](bool on) {
            // Refused: the stored state shown again.
            if (!FonctionAccordee(FonctionParametres)) CheckTypeSkin->setChecked(!on);
            ParamActions::SetTypeSkinPoste(on);
          }));
  CheckRetardTicket = immediate("CheckRetardTicket");
  connect(CheckRetardTicket, &QCheckBox::clicked, this, GuardedClick([this](bool on) {
            // Refused: the stored state shown again.
            if (!FonctionAccordee(FonctionParametres)) CheckRetardTicket->setChecked(!on);
            ParamActions::SetRetardTicket(on);
          }));
  CheckModeIBAN = immediate("CheckModeIBAN");
  connect(CheckModeIBAN, &QCheckBox::clicked, this, GuardedClick([this](bool on) { ModeIBANClick(on); }));
  ButtonOptionsComplementaires = NamedPushButton(TabSheet2, "ButtonOptionsComplementaires", S("Options complémentaires"));
  SetTag(ButtonOptionsComplementaires, -9);
  ButtonOptionsComplementaires->setMaximumWidth(220);
  insererApres(findChild<QWidget*>(QStringLiteral("Check_BADGE_TEMPO_ACTIF")), ButtonOptionsComplementaires);
  connect(ButtonOptionsComplementaires, &QPushButton::clicked, this, GuardedClick([] { EditerOptionsComplementaires(); }));

  // "Affichage".
  connect(immediate("CheckBoutonsAccesRapide"), &QCheckBox::clicked, this, GuardedClick([](bool on) {
            if (TVarnokeCSv2Ini* ini = GlobalIni()) ini->BoutonsAccesRapide = on;
            ecrireIni(S("Affichage"), S("BoutonsAccesRapide"), on);
          }));
  connect(immediate("CheckRemboursementMode"), &QCheckBox::clicked, this, GuardedClick([](bool on) {
            if (TVarnokeCSv2Ini* ini = GlobalIni()) ini->RemboursementAutoDisplayMode = on;
            ecrireIni(S("Affichage"), S("RemboursementAutoDisplayMode"), on);
          }));
  connect(bouton("ButtonQuotientValider"), &QPushButton::clicked, this, GuardedClick([this] { QuotientValiderClick(); }));
  connect(bouton("ButtonQuotientDate"), &QPushButton::clicked, this, GuardedClick([this] { QuotientDateClick(); }));

  // "Lecteurs".
  connect(bouton("ButtonTouchPanel"), &QPushButton::clicked, this, GuardedClick([this] { TouchPanelClick(); }));
  connect(bouton("ButtonConfigLecteurs"), &QPushButton::clicked, this, GuardedClick([this] { ConfigLecteursClick(); }));
}

// Shows the stored states in the controls and decides which of them are visible. The numbering,
// skin and ticket readings have a try each, so that a failure in one does not stop the rest.
void TFParamGeneraux::chargerActions() {
  TVarnokeCSv2Ini* ini = GlobalIni();
  auto cocher = [this](const char* nom, bool on) { findChild<QCheckBox*>(QString::fromLatin1(nom))->setChecked(on); };
  if (ini) {
    cocher("CheckSaveEtatsValue", ini->SaveEtatsValue);
    cocher("CheckSaveCourrier", ini->SaveCourrier);
    cocher("CheckCafeteriaMode", ini->CafeteriaMode);
    cocher("CheckBoutonsAccesRapide", ini->BoutonsAccesRapide);
    cocher("CheckRemboursementMode", ini->RemboursementAutoDisplayMode);
  }
  // Hiding the button when the column is not stored also keeps ModesBordereauClick from asking for
  // a field that is not there.
  const bool modes = TParamGenerauxDM::ColonneStockee(dm_.ParamAppli(), QStringLiteral("BORDEREAU_MODES"));
  findChild<QWidget*>(QStringLiteral("ButtonModesBordereau"))->setVisible(modes);
  try {
    CheckNumBordereau->setChecked(ParamActions::NumeroBordereauActif());
  } catch (const std::exception&) {
    // NumeroBordereauClick inverts the stored value, so a box whose state could not be read is
    // hidden instead of showing a guess.
    CheckNumBordereau->hide();
  }
  try {
    // No value hides the box and unticks it; true or false shows it with that state.
    const std::optional<bool> skin = ParamActions::TypeSkinPoste();
    CheckTypeSkin->setVisible(skin.has_value());
    CheckTypeSkin->setChecked(skin.value_or(false));
  } catch (const std::exception&) {
    CheckTypeSkin->hide();
  }
  try {
    CheckRetardTicket->setChecked(ParamActions::RetardTicket());
  } catch (const std::exception&) {
  }
  CheckModeIBAN->setChecked(ParamActions::ModeIBANInstallation());
  // Only hides: outside IBAN mode the box goes, in IBAN mode its visibility is left as it was set
  // before.
  if (QWidget* rib = findChild<QWidget*>(QStringLiteral("Check_DISPLAY_RIB")))
    if (!ModeIBAN()) rib->hide();
  PanelPreEncaissement->setVisible(ParamActions::PreEncaissementsUtilisables());
  MajPreEncaissement();
  // The first display is made by hand, as AfterScroll is set afterwards and runs only when the
  // current family changes.
  MajCouleurFamille();
  // The designation's colours follow the current family.
  dm_.FamilleArticleCDS.AfterScroll = [this](DataSet&) { MajCouleurFamille(); };
}

void TFParamGeneraux::ModeIBANClick(bool iban) {
  // Refused: the stored state shown again.
  if (!FonctionAccordee(FonctionParametres)) CheckModeIBAN->setChecked(!iban);
  ParamActions::SetModeIBANInstallation(iban);
  // Follows the new mode without reloading the form; the column test keeps the box hidden when the
  // record does not store DISPLAY_RIB.
  if (QWidget* rib = findChild<QWidget*>(QStringLiteral("Check_DISPLAY_RIB")))
    rib->setVisible(iban && TParamGenerauxDM::ColonneStockee(dm_.ParamAppli(), QStringLiteral("DISPLAY_RIB")));
  // The bank details follow the mode: the conversion window's preset.
  if (const FabriqueFenetre* fabrique = TrouverClasseFenetre(QStringLiteral("TRIBToIBANForm")); fabrique && fabrique->Creer) {
    // Ticking opens the conversion from RIB to IBAN, unticking the one from IBAN to RIB. If the
    // window is not registered the mode is changed all the same, since it was set above.
    std::unique_ptr<QWidget> w(fabrique->Creer(iban ? kConversionRIBVersIBAN : kConversionIBANVersRIB, -1));
    MontrerModal(w.get());
  }
}

bool TFParamGeneraux::eventFilter(QObject* watched, QEvent* event) {
  // The numbering box: the first click after it gets the focus acts.
  if (watched == CheckNumBordereau && event->type() == QEvent::FocusIn) numeroArme_ = true;
  // The mouse press gives the focus and arms the box, the release sends the click that acts. The
  // event is not consumed here: the base class still gets it.
  return TFrmModele::eventFilter(watched, event);
}

// ---------------------------------------------------------------- "Etats"

void TFParamGeneraux::ModesBordereauClick() {
  TCDM2* c = CDM2();
  if (!c) return;
  DataSet& pa = dm_.ParamAppli();
  if (!c->ModeReglementCDS.Active()) c->ModeReglementCDS.Open();
  TFormSelectValues f(this);
  f.Initialiser(c->ModeReglementCDS, S("Sélectionner les modes à afficher dans le Bordereau de remise de chèques"),
                pa.FieldByName(QStringLiteral("BORDEREAU_MODES")).AsString());
  // A cancel returns before Edit, so looking at the list does not put the record in edit state.
  if (f.exec() != ModalResult::mrOk) return;
  if (!pa.IsEditing()) pa.Edit();
  // ModesBordereau chooses what to store: an invalid result clears the field to null, any other
  // goes in as text. The record is only edited here, not posted.
  const QVariant v = ParamActions::ModesBordereau(f.ToutOuRien(), f.ValeursCochees());
  if (v.isValid())
    pa.FieldByName(QStringLiteral("BORDEREAU_MODES")).SetAsString(v.toString());
  else
    pa.FieldByName(QStringLiteral("BORDEREAU_MODES")).Clear();
}

void TFParamGeneraux::NumeroBordereauClick() {
  // numeroArme_ is set by eventFilter at FocusIn and used up here, so one gain of focus allows one
  // inversion.
  if (!numeroArme_) return;
  numeroArme_ = false;
  // A setting of the general parameters, changed at once even in view mode.
  if (!FonctionAccordee(FonctionParametres)) {
    // Undoes the click's tick before the right is required; setChecked does not send clicked, so
    // this method is not entered again.
    CheckNumBordereau->setChecked(!CheckNumBordereau->isChecked());
    ExigerDroitFonction(FonctionParametres);
  }
  // Inverts the stored value instead of passing the box's state, so the two have to agree before
  // the click, as chargerActions sets them.
  ParamActions::InverserNumeroBordereau();
}

void TFParamGeneraux::FqeValiderClick(bool coche) {
  // Unticking needs the maker's override; ticking needs nothing.
  if (coche) return;
  // A refused or unset override puts the tick back; setChecked sends no clicked, so no second
  // request follows.
  if (!VerifierZyl || !VerifierZyl()) CheckFqeValider->setChecked(true);
}

QString TFParamGeneraux::nomSauvegarde(const QString& titre, const QString& prefixe, const QDate& date) {
  // Proposes a name in the backup folder of the INI file, or in the home folder when no INI file
  // is loaded; the user may choose another place.
  const QString dossier = GlobalIni() ? GlobalIni()->GetBackupFolder() : QDir::homePath();
  return ChoisirSauvegarde(titre, QDir(dossier).filePath(ParamActions::NomSauvegardePurge(prefixe, date)));
}

void TFParamGeneraux::PurgerCourriersClick() {
  // The right, the date, the INI file and the connection are dealt with before the backup
  // question, so the user is not asked when the purge cannot start.
  ExigerDroitFonction(FonctionParametres);
  const QDate date = findChild<QDateEdit*>(QStringLiteral("DatePurgeCourriers"))->date();
  TVarnokeCSv2Ini* ini = &GlobalIniRequise();
  // A letters database that cannot be opened has been told by the module.
  TDataModCourrier& courriers = AssurerDataModCourrier();
  if (!courriers.Connectee()) return;
  QString sauvegarde;
  if (DemandeOuiNon(S("Souhaitez-vous sauvegarder les courriers à purger ? "), true))
    sauvegarde = nomSauvegarde(S("Sauvegarde base courriers"), S("courriers."), date);
  {
    // The hourglass lasts for this block: it is gone before the messages, and also when the purge
    // throws.
    SablierScope sablier;
    ParamActions::PurgerCourriers(courriers, ini->GetLettersDatabase(), date, sauvegarde, CopieSauvegarde);
  }
  AfficheMessage(S("La base des couuiers a été purgée "));
  AfficheMessage(S("Traitement terminé"));
}

void TFParamGeneraux::PurgerEtatsClick() {
  ExigerDroitFonction(FonctionParametres);
  const QDate date = findChild<QDateEdit*>(QStringLiteral("DatePurgeEtats"))->date();
  TDataModEtat* etats = DataModEtat();
  // Unlike the letters purge, a missing connection is raised as an error here, before the backup
  // question; the button's GuardedClick wraps the handler.
  if (!etats || !etats->Connectee()) throw Error(ParamActions::MessageBaseEtatsInaccessible);
  TVarnokeCSv2Ini* ini = &GlobalIniRequise();
  QString sauvegarde;
  if (DemandeOuiNon(S("Souhaitez-vous sauvegarder la base de données des états à purger ? "), true))
    sauvegarde = nomSauvegarde(S("Sauvegarde base Etats"), S("Etats."), date);
  {
    SablierScope sablier;
    ParamActions::PurgerEtats(*etats, ini->GetReportsDatabase(), date, sauvegarde, CopieSauvegarde);
  }
  AfficheMessage(S("Traitement terminé"));
}

// ---------------------------------------------------------------- "Cafétéria"

void TFParamGeneraux::FamilleDoubleClick() {
  TZylClientDataSet& f = dm_.FamilleArticleCDS;
  // Stored by "     Valider": only while editing.
  if (!EnEdition() || !f.Active() || f.IsEmpty() || f.FieldByName(QStringLiteral("ID")).IsNull()) return;
  const Field& couleur = f.FieldByName(QStringLiteral("COULEUR"));
  // A family without a colour starts from white (0xFFFFFF), as MajCouleurFamille shows it.
  const std::optional<QColor> choisie = ChoisirCouleur(couleurStockee(couleur.IsNull() ? 0xFFFFFF : couleur.AsInteger()));
  if (!choisie) return;
  if (!f.IsEditing()) f.Edit();
  f.FieldByName(QStringLiteral("COULEUR")).SetAsInteger(valeurCouleur(*choisie));
  f.Post();
  // Changing the colour does not move to another row, so the label is refreshed by hand instead of
  // through AfterScroll.
  MajCouleurFamille();
}

void TFParamGeneraux::MajCouleurFamille() {
  TZylClientDataSet& f = dm_.FamilleArticleCDS;
  if (!LabelFamille) return;
  if (!f.Active() || f.IsEmpty()) {
    // Text and style both go, otherwise the last family's colour would stay behind on an empty
    // list.
    LabelFamille->clear();
    LabelFamille->setStyleSheet(QString());
    return;
  }
  const Field& c = f.FieldByName(QStringLiteral("COULEUR"));
  const int valeur = c.IsNull() ? 0xFFFFFF : c.AsInteger();
  LabelFamille->setText(f.FieldByName(QStringLiteral("DESIGNATION")).AsString());
  // The text takes the opposite colour by inverting the 24 bits: pure red, 0x0000FF, gives #ff0000
  // behind and 0xFFFF00, so #00ffff, in front; white gives black text.
  LabelFamille->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; padding: 3px; }")
                                  .arg(couleurStockee(valeur).name(), couleurStockee(valeur ^ 0xFFFFFF).name()));
}

// ---------------------------------------------------------------- "Finances"

void TFParamGeneraux::TerminalCBClick() {
  // The terminal's payment mode is made for every workstation.
  ExigerDroitFonction(FonctionParametres);
  ConfigurerTerminalCarte();
}

void TFParamGeneraux::LecteurChequesClick() {
  TFormLecteurChequeMagtek f(TFormLecteurChequeMagtek::Reglages{}, this);
  f.exec();
}

void TFParamGeneraux::MajPreEncaissement() {
  // A state that cannot be read is shown as disabled: the button then offers "Activer" and the
  // button for the passage counts is hidden.
  bool actif = false;
  try {
    actif = TPreEncaissementDM::GetPreEncaissementActiver();
  } catch (const std::exception&) {
  }
  LabelPreEncaissement->setText(actif ? S("pré-encaissement activé sur ce poste")
                                      : S("pré-encaissement désactivé sur ce poste"));
  ButtonPreEncaissement->setText(actif ? S("Désactiver") : S("Activer"));
  ButtonNPassages->setVisible(actif);
}

void TFParamGeneraux::PreEncaissementClick() {
  if (!DemanderMotPasseAdmin || !DemanderMotPasseAdmin()) return;
  // The new state is the opposite of the one read now, not of the caption; MajPreEncaissement then
  // reads it again, so the panel shows what was really stored.
  TPreEncaissementDM::SetPreEncaissementActiver(!TPreEncaissementDM::GetPreEncaissementActiver());
  MajPreEncaissement();
}

// ---------------------------------------------------------------- "Application"

void TFParamGeneraux::EtablissementsClick() {
  if (!DemanderMotPasseAdmin || !DemanderMotPasseAdmin()) return;
  // The dialog takes a reference, so a null EtabSelected must be stopped before the dereference.
  if (!EtabSelected) throw Error(S("Sélection des établissements non disponible"));
  TFormSelectEtab f(*EtabSelected, this);
  f.exec();
}

// ---------------------------------------------------------------- "Affichage"

void TFParamGeneraux::QuotientValiderClick() { ParamActions::ValiderQuotientTous(); }

void TFParamGeneraux::QuotientDateClick() {
  ExigerDroitFonction(FonctionParametres);
  const QDate date = DemanderDateQuotient();
  ParamActions::DefinirDateQuotientTous(date);
}

// ---------------------------------------------------------------- "Lecteurs"

void TFParamGeneraux::TouchPanelClick() {
  if (!DemanderMotPasseAdmin || !DemanderMotPasseAdmin()) return;
  ouvrirDialogue(S("TTouchPanelForm"), S("Touch Panel"));
}

void TFParamGeneraux::ConfigLecteursClick() {
  if (!DemanderMotPasseAdmin || !DemanderMotPasseAdmin()) return;
  // The main window brings an open one forward.
  if (OuvrirFenetreSurEnregistrement(S("TFGestionLecteur"), S("Lecteurs"), 0, -1)) return;
  // Reached when the main window did not take the request: the readers are then shown in a modal
  // dialog.
  ouvrirDialogue(S("TFGestionLecteur"), S("Lecteurs"));
}
