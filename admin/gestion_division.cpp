/*
 * Edits a division together with its access plan, suspensions, scholarship settings and fees, each
 * on its own tab. FormCreate works out a context, derives from it what is visible or allowed, and
 * binds the controls; FormShow then displays the current division. NavFrame1->Etat steers the
 * rest: 0 for browsing, 1 for adding, 2 for modifying. Moving to another division reloads the
 * dependent frames, while validating writes the division, its suspensions and its fees in one
 * transaction. Deleting asks for confirmation twice and also runs in a transaction.
 */
#include "admin/gestion_division.h"
#include "foundation/common/montant_saisi.h"
#include "access/planning_acces_frame.h"
#include "access/suspension_frame.h"
#include "access/suspension_lignes.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "app/data/nav_frame.h"
#include "app/window_classes.h"
#include "finance/cdm_monnaie.h"
#include "finance/frais_frame.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_helpers.h"
#include "admin/references.h"
#include "app/session/droits_actions.h"
#include "foundation/data/dataset_utils.h"
#include "individuals/fiche/fiche_suppression.h"
#include "individuals/suppression/delete_individu.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

// The dataset passed to the base is null when the central module does not exist.
TFGestionDivision::TFGestionDivision(const Creation& creation)
    : TFEditeurReference(creation, cdm() ? &cdm()->DivisionCDS : nullptr,
                         {QStringLiteral("FGestionDivision"), QStringLiteral("Divisions"), QStringLiteral("DIVISION"),
                          QStringLiteral("DESIGNATION"), false, true, false, false, false, false,
                          {QStringLiteral("INDIVIDU")}}) {
  resize(780, 600);
  PanelIdentite->setGeometry(8, 95, 764, 70);
  auto* labelEtab = new QLabel(QStringLiteral("Etablissement"), PanelIdentite);
  labelEtab->setGeometry(420, 10, 100, 22);
  ComboEtablissement = new TDBLookupCombo(PanelIdentite);
  ComboEtablissement->setObjectName(QStringLiteral("ComboEtablissement"));
  ComboEtablissement->setGeometry(520, 10, 230, 24);
  LabelStatut = new QLabel(QStringLiteral("Statut"), PanelIdentite);
  LabelStatut->setObjectName(QStringLiteral("LabelStatut"));
  LabelStatut->setGeometry(10, 40, 90, 22);
  ComboStatut = new TDBLookupCombo(PanelIdentite);
  ComboStatut->setObjectName(QStringLiteral("ComboStatut"));
  ComboStatut->setGeometry(100, 40, 160, 24);
  EditGep = AjouterChamp(QStringLiteral("Code GEP"), QStringLiteral("GEP"), 420, 40, 100, 80);
  // The GEP edit is created like the others, then hidden together with its label, which is found
  // by object name.
  for (QWidget* w : PanelIdentite->findChildren<QWidget*>())
    if (w == EditGep || w->objectName() == QLatin1String("LabelGEP")) w->hide();

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setTabPosition(QTabWidget::South);
  PageControl1->setGeometry(8, 170, 764, 422);
  TabAcces = new QWidget;
  TabSuspensions = new QWidget;
  TabBourses = new QWidget;
  TabProduits = new QWidget;
  PageControl1->addTab(TabAcces, S("Accès"));
  PageControl1->addTab(TabSuspensions, QStringLiteral("Suspensions"));
  PageControl1->addTab(TabBourses, QStringLiteral("Bourses"));
  PageControl1->addTab(TabProduits, QStringLiteral("Produits annexes"));

  auto* accesLayout = new QVBoxLayout(TabAcces);
  accesLayout->setContentsMargins(4, 4, 4, 4);
  // The kind of planner is chosen once, when the window is built. The rest of the class goes
  // through plan_, which wraps either kind, so it never has to know which one was made.
  if (cdm() && TFPlanningAccesFerie::UseFerieOnAcces()) PlanningAcces = new TFPlanningAccesFerie(TabAcces);
  else PlanningAcces = new TFPlanningAcces(TabAcces);
  accesLayout->addWidget(PlanningAcces);
  plan_ = std::make_unique<TPlanningAccesOrFerie>(PlanningAcces);

  auto* suspLayout = new QVBoxLayout(TabSuspensions);
  suspLayout->setContentsMargins(4, 4, 4, 4);
  FSuspension = new TFSuspension(TabSuspensions);
  FSuspension->setObjectName(QStringLiteral("FSuspension"));
  suspLayout->addWidget(FSuspension);

  RadioPrimeEntree = new TDBRadioGroup(TabBourses);
  RadioPrimeEntree->setObjectName(QStringLiteral("RadioPrimeEntree"));
  RadioPrimeEntree->setTitle(S("Prime d'entrée"));
  RadioPrimeEntree->SetItems({QStringLiteral("Aucune"), QStringLiteral("Seconde"), S("Première"), QStringLiteral("Terminale")});
  RadioPrimeEntree->SetDataField(QStringLiteral("PRIMEENTREE"));
  RadioPrimeEntree->setGeometry(10, 10, 180, 130);
  RadioCycle = new TDBRadioGroup(TabBourses);
  RadioCycle->setObjectName(QStringLiteral("RadioCycle"));
  RadioCycle->setTitle(QStringLiteral("Cycle"));
  RadioCycle->SetItems({QStringLiteral("Aucun"), QStringLiteral("Premier"), QStringLiteral("Second")});
  RadioCycle->SetDataField(QStringLiteral("CYCLE"));
  RadioCycle->setGeometry(200, 10, 180, 110);
  // Makes a label and its edit at height y and binds the edit to the field of the given name,
  // which also names the widget: "PRIMEEQUIP" gives "EditPRIMEEQUIP". Both are returned because
  // the consumption limit needs its label later, to hide it along with the edit.
  const auto champ = [this](const QString& libelle, const char* nom, int y) {
    auto* l = new QLabel(libelle, TabBourses);
    l->setGeometry(10, y, 240, 22);
    auto* e = new TDBEdit(TabBourses);
    e->setObjectName(QStringLiteral("Edit") + QString::fromLatin1(nom));
    e->setGeometry(250, y, 100, 22);
    e->SetDataField(QString::fromLatin1(nom));
    return std::pair{l, e};
  };
  EditPrimeEquip = champ(S("Prime d'équipement "), "PRIMEEQUIP", 150).second;
  EditPrimeQualif = champ(S("Prime de qualification "), "PRIMEQUALIF", 178).second;
  std::tie(LabelLimiteConso, EditLimiteConso) = champ(S("Variation de limite de consommation :"), "LIMITE_CONSO", 206);
  // Lets eventFilter turn a typed point into a comma in this field.
  EditLimiteConso->installEventFilter(this);
  // An amount: saved to the cent by the installation's rule.
  EditLimiteConso->TextToValue = ValeurChampMontant;

  auto* fraisLayout = new QVBoxLayout(TabProduits);
  fraisLayout->setContentsMargins(4, 4, 4, 4);
  FraisFrame = new TFraisFrame(TabProduits);
  fraisLayout->addWidget(FraisFrame);
  fraisLayout->addStretch();

  for (TZylClientDataSet* ds : {&etablissements_, &statuts_}) BindToGlobalConnection(*ds);
  // The status depends on the chosen establishment, so its visibility is worked out again at each
  // choice.
  ComboEtablissement->OnClick = [this] { MajStatutOgil(); };
  // Connected after the tabs are added, because adding the first tab already emits currentChanged.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageChange(); });
}

// The combos are child widgets, destroyed by the base class after this class's own members. They
// let go of their dataset while everything still exists.
TFGestionDivision::~TFGestionDivision() {
  for (TDBLookupCombo* c : {ComboEtablissement, ComboStatut}) c->SetDataSet(nullptr);
}

void TFGestionDivision::FormCreate() {
  TFEditeurReference::FormCreate();
  // Small screens: the top left corner.
  if (const QScreen* ecran = screen(); ecran && ecran->geometry().width() <= 1000) move(20, 1);
  QSet<int> services;
  const TCDMMonnaie* monnaie = CDMMonnaie();
  // Without the currency module every service in this list counts as used. Number 6 is not in the
  // list, so it is never passed to the context.
  for (int s : {1, 2, 3, 4, 5, 7, 8, 9, 10})
    if (!monnaie || monnaie->IsServiceUtilise(s)) services.insert(s);
  const TVarnokeCSv2Ini* ini = GlobalIni();
  Contexte = LireContexteDivision(requete_, services, ini && ini->VieScolaire());
  // The tabs, the fields and the refused buttons below all depend on this result, so it must be
  // computed before them.
  Visibilite = VisibiliteDivision(Contexte);

  OuvrirEtablissementsDivision(etablissements_);
  ComboEtablissement->SetListSource(&etablissements_, QStringLiteral("ID"), QStringLiteral("DESIGNATION"), S("<Aucun>"));
  ComboEtablissement->SetDataSet(donnees_);
  ComboEtablissement->SetDataField(QStringLiteral("ETABLISSEMENT"));
  // A failure to open the status list does not stop the window: statuts_ stays inactive, the combo
  // is left unbound, and MajStatutOgil takes the inactive list into account.
  if (Contexte.OgilActif) {
    try {
      OuvrirStatutsOgil(statuts_);
    } catch (const std::exception&) {
    }
    if (statuts_.Active()) {
      ComboStatut->SetListSource(&statuts_, QStringLiteral("STATUT"), QStringLiteral("STATUT"), QString());
      ComboStatut->SetDataSet(donnees_);
      ComboStatut->SetDataField(QStringLiteral("OGIL_STATUT"));
    }
  }
  for (TDBRadioGroup* r : {RadioPrimeEntree, RadioCycle}) r->SetDataSet(donnees_);
  for (TDBEdit* e : {EditPrimeEquip, EditPrimeQualif, EditLimiteConso}) e->SetDataSet(donnees_);
  // A failure here is shown to the user, but the window goes on opening.
  try {
    FSuspension->RemplirServices();
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
  FSuspension->SetVerrouille(Visibilite.SuspensionsLectureSeule);
  // A hidden tab keeps its index, so the numbers PageChange passes on do not shift. The pages are
  // found by widget for the same reason: no position is written in the code.
  PageControl1->setTabVisible(PageControl1->indexOf(TabSuspensions), Visibilite.PageSuspensions);
  PageControl1->setTabVisible(PageControl1->indexOf(TabBourses), Visibilite.PageBourses);
  PageControl1->setTabText(PageControl1->indexOf(TabBourses), Visibilite.TitreBourses);
  PageControl1->setTabVisible(PageControl1->indexOf(TabProduits), Visibilite.PageProduits);
  LabelLimiteConso->setVisible(Visibilite.LimiteConso);
  EditLimiteConso->setVisible(Visibilite.LimiteConso);
  // These refusals come from the context; the profile's rights are applied after them, as a
  // separate condition.
  if (!Visibilite.Ajouter) NavFrame1->Ajouter->Refuser();
  if (!Visibilite.Supprimer) NavFrame1->Supprimer->Refuser();
  if (!Visibilite.Modifier) NavFrame1->Modifier->Refuser();
  // The profile's rights on the divisions (and their pupils).
  AppliquerDroits(DomaineDivisions);
}

void TFGestionDivision::FormShow() {
  TFEditeurReference::FormShow();
  // A state other than 0 means that the base has already started adding or modifying. Going on
  // would put the window back into reading mode in the middle of it.
  if (NavFrame1->Etat != 0) return;
  PageControl1->setCurrentWidget(TabAcces);
  // Called by hand because setCurrentWidget emits nothing when the access tab is already the
  // current one.
  PageChange();
  // Must come before AfficherCourant, which returns at once while Edition is true.
  SetEditionDivision(false);
  AfficherCourant();
}

// Looks up the combo's establishment in the list and tells whether its OGIL_LYCEE0_COLLEGE1 field
// is 1. No choice, or an id missing from the list, gives false. The const_cast is there because
// searching moves the dataset's cursor, which is left on the row found.
bool TFGestionDivision::etablissementCollege() const {
  const QVariant etab = ComboEtablissement->KeyValue();
  if (!etab.isValid() || etab.isNull()) return false;
  auto& e = const_cast<TZylClientDataSet&>(etablissements_);
  for (e.First(); !e.Eof(); e.Next())
    if (e.FieldByName(QStringLiteral("ID")).AsInteger() == etab.toInt())
      return e.FieldByName(QStringLiteral("OGIL_LYCEE0_COLLEGE1")).AsInteger() == 1;
  return false;
}

// Has to be called after each change of division or establishment, including those made in code,
// since only a choice in the combo triggers it by itself.
void TFGestionDivision::MajStatutOgil() {
  const bool visible = StatutOgilVisible(Contexte.OgilActif && statuts_.Active(), etablissementCollege());
  LabelStatut->setVisible(visible);
  ComboStatut->setVisible(visible);
}

void TFGestionDivision::PageChange() {
  HelpContext = AideDivisionPage(PageControl1->currentIndex());
}

// Replaces a typed point with a comma, so 12.5 on the numeric keypad is entered as 12,5. The comma
// is sent to the same edit and comes through this filter again, but does not match the test, so
// there is no loop. Returning true swallows the original key.
bool TFGestionDivision::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EditLimiteConso && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->text() == QLatin1String(".")) {
    QKeyEvent virgule(QEvent::KeyPress, Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","));
    QCoreApplication::sendEvent(watched, &virgule);
    return true;
  }
  return TFEditeurReference::eventFilter(watched, event);
}

// The single switch between reading and editing: the flag, the base class and each frame change
// together. The access plan has a further condition: with Visibilite.AccesLectureSeule set it
// stays read-only even while the division is edited.
void TFGestionDivision::SetEditionDivision(bool edition) {
  Edition = edition;
  SetEdition(edition);
  EditDesignation->setReadOnly(!edition);
  FSuspension->SetEditable(edition);
  FraisFrame->SetEdition(edition);
  ::ActiverControles(TabBourses, edition);
  plan_->SetAccessReadOnly(!edition || Visibilite.AccesLectureSeule);
}

// Reloads what hangs on the current division: the access plan by its id, then fees and
// suspensions. The last two go through datasets of CDM2, so they are reopened for this id before
// the frames read them. The pair 2 and id is the same one used when saving, so what is shown is
// what gets written back.
void TFGestionDivision::chargerDependants() {
  const int id = IdCourant();
  plan_->SetOwnerFilter(QString(), QString(), QString::number(id), QString(), nullptr);
  if (!CDM2()) return;
  TZylClientDataSet& frais = CDM2()->FraisLienSDS;
  OuvrirFraisDivision(frais, id);
  FraisFrame->Load(frais);
  TZylClientDataSet& suspensions = CDM2()->SuspensionCDS;
  OuvrirSuspensions(suspensions, 2, id);
  FSuspension->Charger(suspensions);
}

void TFGestionDivision::AfficherCourant() {
  // Reloading during an edit would overwrite unsaved entries in the grids.
  if (Edition || NavFrame1->Etat != 0) return;
  chargerDependants();
  MajStatutOgil();
}

void TFGestionDivision::NavFrame1AjouterClick() {
  const ActionEnCours action(DomaineDivisions, ActionDroit::Ajouter);
  // Pressing the button during an addition saves that division first and then starts the next one.
  // If the validation leaves the window in another state than browsing, no new row is begun.
  if (NavFrame1->Etat == 1) {
    NavFrame1ValiderClick();
    if (NavFrame1->Etat != 0) return;
  }
  FSuspension->ViderGrille();
  FraisFrame->Clear();
  // Set before the row is inserted, so that any call to AfficherCourant caused by the insertion
  // returns without reloading.
  SetEditionDivision(true);
  NavFrame1->AjouterClick();
  // Kept enabled so that it can be pressed again to validate and chain another division, the case
  // handled at the top.
  NavFrame1->Ajouter->setEnabled(true);
  donnees_->FieldByName(QStringLiteral("CYCLE")).SetAsInteger(0);
  // A single establishment: the new division takes it.
  if (etablissements_.RecordCount() == 1) {
    // With no establishment or several, the field is left for the user to choose.
    etablissements_.First();
    donnees_->FieldByName(QStringLiteral("ETABLISSEMENT")).SetValue(etablissements_.FieldByName(QStringLiteral("ID")).Value());
  }
  chargerDependants();
  // The establishment may just have been set in code, which does not go through the combo's
  // OnClick.
  MajStatutOgil();
  EditDesignation->setFocus();
}

void TFGestionDivision::NavFrame1ModifierClick() {
  const ActionEnCours action(DomaineDivisions, ActionDroit::Modifier);
  if (!IdCourant()) return;
  // The row is read again before editing starts, so the user works on what the database holds now
  // rather than on what was loaded when the window opened.
  ReopenKeepingId(*donnees_);
  SetEditionDivision(true);
  NavFrame1->ModifierClick();
}

// Stops at the first wrong entry by throwing an exception that carries the control at fault. For
// the frames, the exception is caught just long enough to bring their tab to the front, so the
// control is visible when the error is handled.
void TFGestionDivision::verifier() {
  if (EditDesignation->text().trimmed().isEmpty())
    throw TSaisieException(EditDesignation, S("La saisie de la désignation est obligatoire"));
  try {
    // Checked only when its page is visible, the same condition under which suspensions are saved.
    if (Visibilite.PageSuspensions) FSuspension->Verifier();
  } catch (const TSaisieException&) {
    PageControl1->setCurrentWidget(TabSuspensions);
    throw;
  }
  try {
    FraisFrame->Verifier();
  } catch (const TSaisieException&) {
    PageControl1->setCurrentWidget(TabProduits);
    throw;
  }
  const QString statut = donnees_->FieldByName(QStringLiteral("OGIL_STATUT")).AsString().trimmed();
  // The status was trimmed, so blanks alone count as missing. Whether it is required depends on
  // the designation and the establishment as now entered.
  if (StatutOgilRequis(Contexte.OgilActif, EditDesignation->text(), etablissementCollege()) && statut.isEmpty())
    throw TSaisieException(ComboStatut, S("Le statut doit être renseigné"));
}

void TFGestionDivision::NavFrame1ValiderClick() {
  if (!donnees_ || (NavFrame1->Etat != 1 && NavFrame1->Etat != 2)) return;
  const ActionEnCours action(DomaineDivisions, NavFrame1->Etat == 1 ? ActionDroit::Ajouter : ActionDroit::Modifier);
  // Comes before verifier, which reads the status from the dataset and not from the combo.
  PrendreSaisies();
  // Outside the try on purpose: a wrong entry leaves the method with the window still in edit mode
  // and the input kept, while a failed write further down ends the edit.
  verifier();
  const bool insertion = NavFrame1->Etat == 1;
  int id = IdCourant();
  bool valide = false;
  try {
    SqlConnection* connexion = GlobalSQLConnection();
    if (!connexion) throw Error(S("Connexion à la base de données fermée"));
    // The division, its suspensions and its fees: together or not at all.
    WriteGuard guard(*connexion);
    if (donnees_->IsEditing()) donnees_->Post();
    // Read again after Post, in case posting has set it: the suspensions and fees below are saved
    // under this id.
    id = IdCourant();
    auto* cds = dynamic_cast<TZylClientDataSet*>(donnees_.data());
    // ApplyUpdates(0) tolerates no error and returns how many there were. Throwing skips the
    // commit, so the suspensions and fees are not written without their division.
    if (cds && cds->ChangeCount() > 0 && cds->ApplyUpdates(0) > 0)
      throw Error(S("Impossible de valider l'enregistrement. Cause : ") + cds->LastReconcileError());
    if (CDM2()) {
      if (Visibilite.PageSuspensions) FSuspension->Enregistrer(CDM2()->SuspensionCDS, 2, id);
      FraisFrame->Enregistrer(CDM2()->FraisLienSDS, 2, id);
    }
    guard.commit();
    // Set only after the commit, so any exception on the way leaves it false and the block below
    // undoes the local changes.
    valide = true;
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
  if (!valide) {
    // Nothing was written: the division goes back to what the database holds.
    if (donnees_->IsEditing()) donnees_->Cancel();
    // Post has already moved the entry into the dataset's pending changes, where Cancel no longer
    // reaches it. CancelUpdates drops them, and the dataset is then read again.
    if (auto* cds = dynamic_cast<TZylClientDataSet*>(donnees_.data())) {
      cds->CancelUpdates();
      cds->Reopen();
    }
  }
  // Editing ends on failure too, once the message has been shown; the entry has to be made again.
  NavFrame1->RetourNavigation();
  SetEditionDivision(false);
  if (valide && insertion) ReopenKeepingId(*donnees_);
  // Rereading can move the cursor, so the division is found again by id before the dependent
  // frames load, since they follow the current row.
  if (id) donnees_->Locate(QStringLiteral("ID"), id);
  NavFrame1->SynchroniserComboListe();
  chargerDependants();
  MajStatutOgil();
}

void TFGestionDivision::NavFrame1AnnulerClick() {
  FSuspension->ViderGrille();
  FraisFrame->Clear();
  NavFrame1->AnnulerClick();
  SetEditionDivision(false);
  // The grids were emptied above, so the division that becomes current again must have its
  // suspensions and fees reloaded.
  chargerDependants();
  MajStatutOgil();
}

// Nothing is deleted until both confirmations, the search for references and the optional backup
// have gone through; leaving at one of these steps keeps the division. The deletion itself is done
// by SQL, so the dataset and the lists of individuals are refreshed afterwards.
void TFGestionDivision::NavFrame1SupprimerClick() {
  const ActionEnCours action(DomaineDivisions, ActionDroit::Supprimer);
  const int id = IdCourant();
  if (!id || NavFrame1->Etat != 0) return;
  const QString designation = donnees_->FieldByName(QStringLiteral("DESIGNATION")).AsString();
  if (AfficheMessageDlg(S("Confirmation de la suppression de la division ") + designation, MessageKind::Warning,
                        MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
    return;
  if (!DemanderConfirmationParOUI(S("Toutes les fiches de la division ") + designation +
                                  S(" seront supprimées. L'historique des passages et des mouvements financiers de "
                                    "ces fiches ") +
                                  S("seront également supprimés. ") + QLatin1Char('\r') +
                                  S("Pour confirmer la suppression de la division ") + designation +
                                  S(" , taper OUI puis valider"))) {
    AfficheMessageTempo(S("La suppresion est annulée"), 650);
    return;
  }
  // Nothing else may still name the division.
  const QList<TReferenceUtilisee> refs = ReferencesUtilisees(requete_, desc_.Table, id, desc_.SupprimesAvec);
  // One remaining reference is enough to refuse, and only the first is named in the message. The
  // search receives desc_.SupprimesAvec, the tables whose rows go with the division.
  if (!refs.isEmpty()) {
    AfficheMessage(MessageSuppressionImpossible(designation, refs.first()));
    return;
  }
  bool sauves = false;
  if (DemandeOuiNon(S("Sauvegarder les individus supprimés ?"), true)) {
    TZylClientDataSet individus;
    BindToGlobalConnection(individus);
    OuvrirIndividusDivision(individus, id);
    // Any result other than 1 gives up the whole deletion, so individuals the user wanted backed
    // up are not deleted without their backup.
    if (TDeleteIndividuDataMod::SauvegarderIndividus(individus) != 1) return;
    // Remembered so that the failure path below can discard backups of individuals that were not
    // deleted after all.
    sauves = true;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool supprime = false;
  try {
    SqlConnection* connexion = GlobalSQLConnection();
    if (!connexion) throw Error(S("Connexion à la base de données fermée"));
    // Its suspensions, fees, individuals and row: all or nothing.
    WriteGuard guard(*connexion);
    SupprimerDivision(requete_, id);
    guard.commit();
    supprime = true;
  } catch (const std::exception& e) {
    // Restored here because the method returns after a failure, before the restore on the success
    // path, and so that the message does not appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    // They all stay: no backup lists them among the deleted.
    if (sauves) TDeleteIndividuDataMod::AbandonnerSauvegardes(requete_, S("DIVISION = ") + IntToSQL(id));
    AfficheMessage(S("Impossible de supprimer la division : ") + MessageException(e));
  }
  if (!supprime) return;
  FSuspension->ViderGrille();
  FraisFrame->Clear();
  LogMessage(LigneJournalSuppressionDivision(id), true);
  // The deleted individuals would otherwise stay in the lists already loaded. This is done under
  // the wait cursor.
  if (CDM2() && cdm()) RafraichirListesIndividus(CDM2(), cdm());
  QApplication::restoreOverrideCursor();
  SetEditionDivision(false);
  AfficheMessageTempo(S("La suppresion est terminée"), 650);
  // The row was removed without going through this dataset, which still shows it until it is
  // reopened. The combo and the dependent frames are brought up to date only after that, on the
  // row that is then current.
  if (auto* cds = dynamic_cast<TZylClientDataSet*>(donnees_.data())) cds->Reopen();
  NavFrame1->RetourNavigation();
  NavFrame1->SynchroniserComboListe();
  chargerDependants();
  MajStatutOgil();
}

void EnregistrerFGestionDivision() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Editeur;
  // The factory passes both values on: the opening mode, narrowed to one byte, and the id of the
  // division to show.
  f.Creer = [](int mode, int id) -> QWidget* { return TFrmModele::CreateAvecId<TFGestionDivision>(quint8(mode), id); };
  EnregistrerClasseFenetre(QStringLiteral("TFGestionDivision"), std::move(f));
}
