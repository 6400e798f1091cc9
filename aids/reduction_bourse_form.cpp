/*
 * Lets the user browse, add, change and delete scholarship reductions, each with a designation, a
 * percentage and two options. The edit controls are bound to the module's dataset, and the
 * navigation bar holds the state: 0 browsing, 1 adding, 2 changing. A button handler moves the
 * bar's state and the dataset together, and saving goes through ecrireSaisie, a post, then a write
 * and reload by the module. When a write fails, NavFrame1AnnulerClick brings bar, dataset and
 * controls back to browsing before the error travels on.
 */
#include "aids/reduction_bourse_form.h"
#include "aids/bourse_dm.h"
#include "admin/references.h"
#include "app/data/nav_frame.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/common/pourcentage_saisi.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "platform/base/money.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/nomme.h"
#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QValidator>
#include <QtWidgets/QLabel>

namespace {
// Designations are kept in capitals, as they are typed.
class Majuscules : public QValidator {
public:
  using QValidator::QValidator;
  // Rewrites the text in place and accepts it whatever it holds, so it converts without ever
  // blocking a key.
  State validate(QString& texte, int&) const override {
    texte = texte.toUpper();
    return Acceptable;
  }
};

// The percentage typed ("12,5" or "12.5"), read to the two decimals
// BOURSES_DEF.REDUCTION keeps, as amounts typed are (MontantSaisi): the one
// compared with the other reductions is the one stored. Nullopt when
// unreadable.
std::optional<Money> lirePourcent(const QString& texte) {
  QString t = texte.trimmed();
  // Both separators end as a comma before the shared amount reader sees them: "12.5" and "12,5"
  // give the same 12.50.
  t.replace(QLatin1Char('.'), QLatin1Char(','));
  // An empty field is a percentage of 0, not an unreadable one, so it does not stop the saving.
  if (t.isEmpty()) return Money();
  return MontantSaisiVerifie(t);
}
}  // namespace

// The module is the one passed in, else the program's, else one created here. Only the last
// belongs to the form, through propre_; module_ is a plain pointer in all three cases.
TReductionBourseForm::TReductionBourseForm(const Creation& creation, TBourseDM* module)
    : TFrmModele(creation), module_(module ? module : BourseDM()) {
  if (!module_) {
    propre_ = std::make_unique<TBourseDM>(nullptr, nullptr, false);
    module_ = propre_.get();
  }
  setObjectName(QStringLiteral("ReductionBourseForm"));
  setWindowTitle(S("Réduction de bourses"));
  resize(645, 215);
  NavFrame1 = new TNavFrame(this);
  NavFrame1->move(8, 8);
  NavFrame1->DBLookupComboBox1->resize(260, NavFrame1->DBLookupComboBox1->height());

  PanelIdent = nomme(new QWidget(this), "PanelIdent");
  PanelIdent->setGeometry(8, 95, 629, 112);
  LabelDesignation = nomme(new QLabel(S("Désignation"), PanelIdent), "LabelDesignation");
  LabelDesignation->setGeometry(10, 10, 90, 22);
  DesignationDB = nomme(new TDBEdit(PanelIdent), "DesignationDB");
  DesignationDB->setGeometry(110, 10, 300, 22);
  DesignationDB->setMaxLength(30);
  DesignationDB->setValidator(new Majuscules(DesignationDB));
  LabelPourcent = nomme(new QLabel(S("Pourcent"), PanelIdent), "LabelPourcent");
  LabelPourcent->setGeometry(10, 38, 90, 22);
  DBEditPourcent = nomme(new TDBEdit(PanelIdent), "DBEditPourcent");
  DBEditPourcent->setGeometry(110, 38, 80, 22);
  // eventFilter needs this to see the key presses and the loss of focus of this control.
  DBEditPourcent->installEventFilter(this);
  DBCheckBox1 = nomme(new TZylDBCheckBox(PanelIdent), "DBCheckBox1");
  DBCheckBox1->setText(S("Réaffectation automatique à la clôture trimestrielle"));
  DBCheckBox1->setGeometry(10, 64, 420, 22);
  DBCheckBox2 = nomme(new TZylDBCheckBox(PanelIdent), "DBCheckBox2");
  DBCheckBox2->setText(S("Déductible"));
  DBCheckBox2->setGeometry(10, 86, 420, 22);
}

TReductionBourseForm::~TReductionBourseForm() {
  // The check boxes let go of the module's dataset while the form still stands.
  DBCheckBox1->SetDataSet(nullptr);
  DBCheckBox2->SetDataSet(nullptr);
}

void TReductionBourseForm::FormCreate() {
  TFrmModele::FormCreate();
  TZylClientDataSet* ds = &module_->ReductionCDS();
  NavFrame1->SetDataSet(ds);
  // The form inserts, edits, deletes and writes the rows itself.
  NavFrame1->GereDataSet = false;
  NavFrame1->AutoApply = false;
  NavFrame1->PremierControle = DesignationDB;
  NavFrame1->DBLookupComboBox1->SetListSource(ds);
  NavFrame1->DBLookupComboBox1->SetListField(QStringLiteral("AFFICHAGE"));
  SetMasterDataSet(ds);
  // "Ajouter" stays offered while a new reduction is typed.
  NavFrame1->OnChangeEtat = [this](QObject*, bool) {
    if (NavFrame1->Etat == 1) NavFrame1->Ajouter->setEnabled(true);
  };
  DesignationDB->SetDataSet(ds);
  DesignationDB->SetDataField(QStringLiteral("DESIGNATION"));
  DBEditPourcent->SetDataSet(ds);
  DBEditPourcent->SetDataField(QStringLiteral("REDUCTION"));
  DBCheckBox1->SetDataSet(ds);
  DBCheckBox1->SetDataField(QStringLiteral("REAFFECT_AUTO"));
  DBCheckBox1->SetValueChecked(QStringLiteral("1"));
  DBCheckBox1->SetValueUnchecked(QStringLiteral("0"));
  DBCheckBox2->SetDataSet(ds);
  DBCheckBox2->SetDataField(QStringLiteral("PAYE"));
  // Reversed compared with the box above: the column is PAYE but the label says "Déductible", so a
  // ticked box stores 0 and an empty one stores 1.
  DBCheckBox2->SetValueChecked(QStringLiteral("0"));
  DBCheckBox2->SetValueUnchecked(QStringLiteral("1"));

  // The handlers throw when an entry is refused, and an exception must not cross Qt's event loop;
  // each is therefore wrapped in GuardedClick.
  NavFrame1->RelierBouton(NavFrame1->Ajouter, GuardedClick([this] { NavFrame1AjouterClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Modifier, GuardedClick([this] { NavFrame1ModifierClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Valider, GuardedClick([this] { NavFrame1ValiderClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Annuler, GuardedClick([this] { NavFrame1AnnulerClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Supprimer, GuardedClick([this] { NavFrame1SupprimerClick(); }));
  activerSaisie(false);
}

void TReductionBourseForm::FormShow() {
  TFrmModele::FormShow();
  // The scholarships' reductions: their domain (the menu shows them with its change right).
  AppliquerDroits(DomaineBourses);
  // If the window is shown again during an entry, reloading the list would lose the row being
  // typed.
  if (NavFrame1->Etat != 0) return;
  activerSaisie(false);
  // The list has to be open and placed on a row before the combo and the buttons are brought in
  // line with it.
  module_->OuvrirReductions();
  module_->ReductionCDS().First();
  NavFrame1->SynchroniserComboListe();
  NavFrame1->MajBoutons();
}

void TReductionBourseForm::activerSaisie(bool actif) { ::ActiverControles(PanelIdent, actif); }

// Copies the typed values into the current row and throws, with the control at fault, when the
// percentage cannot be read or is out of range. It does nothing unless the row is in edit, and it
// leaves the designation alone if the user did not change it.
void TReductionBourseForm::ecrireSaisie() {
  DataSet& ds = module_->ReductionCDS();
  if (!ds.IsEditing()) return;
  if (DesignationDB->IsModified()) ds.FieldByName(QStringLiteral("DESIGNATION")).SetAsString(DesignationDB->text().toUpper());
  // Also once the edit has written what it shows on leaving: the field then
  // holds every digit typed, the column two decimals.
  {
    const std::optional<Money> p = lirePourcent(DBEditPourcent->text());
    if (!p) throw TSaisieException(DBEditPourcent, S("Pourcentage invalide : ") + DBEditPourcent->text());
    // Above 100 the reduction would take more than the bill and pay the family.
    if (!PourcentageValide(*p))
      throw TSaisieException(DBEditPourcent, MessagePourcentageHorsLimites(DBEditPourcent->text()));
    ds.FieldByName(QStringLiteral("REDUCTION")).SetAsMoney(*p);
  }
}

void TReductionBourseForm::NavFrame1AjouterClick() {
  const ActionEnCours action(DomaineBourses, ActionDroit::Ajouter);
  // Reductions are typed one after another: the one being typed is saved first.
  if (NavFrame1->Etat == 1) {
    NavFrame1ValiderClick();
    if (NavFrame1->Etat != 0) return;
  }
  NavFrame1->AjouterClick();
  // Enabled again after the bar has switched to adding, so that the next reduction can be started
  // straight from this one.
  NavFrame1->Ajouter->setEnabled(true);
  activerSaisie(true);
  module_->ReductionCDS().Insert();
  DesignationDB->setFocus();
}

void TReductionBourseForm::NavFrame1ModifierClick() {
  const ActionEnCours action(DomaineBourses, ActionDroit::Modifier);
  DataSet& ds = module_->ReductionCDS();
  // Without a current row there is nothing to change; the bar stays in browsing.
  if (!ds.Active() || ds.IsEmpty()) return;
  NavFrame1->ModifierClick();
  activerSaisie(true);
  ds.Edit();
  DesignationDB->setFocus();
}

void TReductionBourseForm::NavFrame1ValiderClick() {
  DataSet& ds = module_->ReductionCDS();
  if (NavFrame1->Etat != 1 && NavFrame1->Etat != 2) return;
  // The right required depends on how the entry began, so it is taken from the state before
  // RetourNavigation resets it.
  const ActionEnCours action(DomaineBourses, NavFrame1->Etat == 1 ? ActionDroit::Ajouter : ActionDroit::Modifier);
  // The checks stand outside the try block: a refused entry leaves the form in edit with the typed
  // text, ready to be corrected. Failures inside the block cancel the entry instead.
  ecrireSaisie();
  if (ds.FieldByName(QStringLiteral("DESIGNATION")).AsString().trimmed().isEmpty())
    throw TSaisieException(DesignationDB, S("Absence de désignation"));
  try {
    // A new row must have its number before the id is read, since that id is used to find the row
    // again after the reload.
    if (NavFrame1->Etat == 1) module_->NumeroterReduction();
    const int id = ds.FieldByName(QStringLiteral("ID")).AsInteger();
    if (ds.IsEditing()) ds.Post();
    // An entry that changed nothing leaves no pending change, so the write and the reload are
    // skipped.
    if (static_cast<ClientDataSet&>(ds).ChangeCount() > 0) {
      module_->EnregistrerReductions();
      module_->OuvrirReductions();
      // Reopening the list loses the position; without this the form would show another reduction
      // than the one just saved.
      ds.Locate(QStringLiteral("ID"), id);
    }
    activerSaisie(false);
    NavFrame1->RetourNavigation();
    NavFrame1->SynchroniserComboListe();
    NavFrame1->SynchroniserCombo(id);
  } catch (...) {
    // The error is held before the cancel runs and thrown again afterwards, so the caller still
    // learns the first cause.
    const std::exception_ptr erreur = std::current_exception();
    NavFrame1AnnulerClick();
    std::rethrow_exception(erreur);
  }
}

void TReductionBourseForm::NavFrame1AnnulerClick() {
  TZylClientDataSet& ds = module_->ReductionCDS();
  NavFrame1->AnnulerClick();
  // Two levels to undo: Cancel drops a row still in edit, and CancelUpdates drops changes posted
  // to the dataset but not written, such as those left by a failed save or delete.
  if (ds.IsEditing()) ds.Cancel();
  if (ds.ChangeCount() > 0) ds.CancelUpdates();
  activerSaisie(false);
  NavFrame1->RetourNavigation();
}

void TReductionBourseForm::NavFrame1SupprimerClick() {
  const ActionEnCours action(DomaineBourses, ActionDroit::Supprimer);
  TZylClientDataSet& ds = module_->ReductionCDS();
  if (!ds.Active() || ds.IsEmpty()) return;
  // A reduction still chosen by a holder or named by a scholarship line stays.
  {
    // A separate dataset for the search, so that the list keeps its current row, the one to be
    // deleted.
    TZylClientDataSet requete;
    BindToGlobalConnection(requete);
    const QList<TReferenceUtilisee> refs =
        ReferencesUtilisees(requete, S("BOURSES_DEF"), ds.FieldByName(S("ID")).AsInteger());
    // One use is enough to refuse; the message names the first one found.
    if (!refs.isEmpty()) {
      AfficheMessage(MessageSuppressionImpossible(ds.FieldByName(S("DESIGNATION")).AsString(), refs.first()));
      return;
    }
  }
  NavFrame1->SupprimerClick();
  // The bar's own step can end in a refusal, which it reports through this flag; the row has not
  // been touched yet.
  if (NavFrame1->SuppressionRefusee) return;
  try {
    // Removes the row from the dataset only; the module then writes the deletion. If that fails,
    // the cancel below drops the pending change and the row comes back.
    ds.Delete();
    module_->EnregistrerReductions();
    NavFrame1->SynchroniserComboListe();
    NavFrame1->MajBoutons();
  } catch (...) {
    const std::exception_ptr erreur = std::current_exception();
    NavFrame1AnnulerClick();
    std::rethrow_exception(erreur);
  }
}

void TReductionBourseForm::NavFrame1FermerClick() { close(); }

// Warns about a second reduction with the same percentage and returns false only when the user
// declines, with the focus put back on the field. An unreadable text passes here, because
// ecrireSaisie refuses it on saving.
bool TReductionBourseForm::DBEditPourcentExit() {
  DataSet& ds = module_->ReductionCDS();
  if (!ds.IsEditing()) return true;
  const std::optional<Money> p = lirePourcent(DBEditPourcent->text());
  if (!p) return true;
  const Field& id = ds.FieldByName(QStringLiteral("ID"));
  // The row's own id is passed along with the percentage; a new row has no number yet and passes
  // 0.
  if (module_->CompterReductionsPourcentage(*p, id.IsNull() ? 0 : id.AsInteger()) == 0) return true;
  if (Confirmer(S("Attention, une réduction ayant le même pourcentage existe déjà, souhaitez vous continuer ?")))
    return true;
  DBEditPourcent->setFocus();
  return false;
}

bool TReductionBourseForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBEditPourcent) {
    if (event->type() == QEvent::KeyPress) {
      // A typed "." becomes ",".
      auto* k = static_cast<QKeyEvent*>(event);
      if (k->text() == QLatin1String(".")) {
        // The replacement goes through this same filter, but its text is a comma, so it is not
        // caught a second time. Returning true swallows the original point.
        QKeyEvent virgule(QEvent::KeyPress, Qt::Key_Comma, k->modifiers(), QStringLiteral(","));
        QCoreApplication::sendEvent(DBEditPourcent, &virgule);
        return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      // The duplicate search can throw, and inside an event filter nothing above could catch it
      // properly, so the error is shown here. The focus event itself still goes on to the base
      // class.
      try {
        DBEditPourcentExit();
      } catch (...) {
        ExceptionBoundary::afficher(std::current_exception());
      }
    }
  }
  return TFrmModele::eventFilter(watched, event);
}

// Registers the window under its class name with a function that builds it on demand from a mode
// and an id. A negative mode becomes 0 before the cast to an unsigned byte, where -1 would turn
// into 255.
void EnregistrerReductionBourseForm() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Editeur;
  f.Creer = [](int mode, int id) -> QWidget* {
    return TFrmModele::CreateAvecId<TReductionBourseForm>(quint8(mode < 0 ? 0 : mode), id);
  };
  EnregistrerClasseFenetre(QStringLiteral("TReductionBourseForm"), std::move(f));
}
