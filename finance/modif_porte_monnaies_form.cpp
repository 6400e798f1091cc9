/*
 * Shows the wallets in one tab per page, a panel of the figures as read beside a panel to retype,
 * and hands the work to a TModifPorteMonnaies. Moving in the list of individuals or changing the
 * period makes the model load, then the panels redisplay. Text typed in a new panel reaches the
 * model through OnSaisie, only while edition_ is set; validation checks the texts again, then
 * calls Valider. SetEdition switches between browsing and correcting, and locks the period box and
 * the refresh button during a correction.
 */
#include "finance/modif_porte_monnaies_form.h"
#include "app/data/cdm.h"
#include "app/data/nav_frame.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "finance/frame_pm.h"
#include "finance/trimestre_an.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/db_lookup_combo_box.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// One function for the whole program, built at first use. While it is empty, CheckBoxTCourantClick
// opens the TTrimestreAn dialog instead.
std::function<bool(int&, int&)>& saisiePeriode() {
  static std::function<bool(int&, int&)> f;
  return f;
}

bool repasValide(const QString& texte, int& repas) {
  bool ok = false;
  // toInt gives 0 on failure, so repas means something only when the result is true. " 12 " gives
  // 12; an empty text and "1,5" are refused, unlike an empty amount, which counts as 0.
  repas = texte.trimmed().toInt(&ok);
  return ok;
}

QString texteRepasInvalide(const QString& texte) { return texte + S(" n'est pas une valeur entière correcte ! "); }

// An amount field left empty counts as 0; what is no amount is refused.
bool montantValide(const QString& texte) {
  return texte.trimmed().isEmpty() || MontantSaisiVerifie(texte).has_value();
}

QString texteMontantInvalide(const QString& texte) { return texte + S(" n'est pas un montant correct ! "); }

// Both arrays are indexed by PagePM, so their order must follow the enum. Noms ends the object
// names: index 3 gives "TabSheetCafet", which holds "FramePMCafet" and "FrameNewPMCafet".
constexpr const char* Pages[] = {"Restauration Ticket", "Restauration Forfait", "Produits", "Cafétéria", "Photocopie"};
constexpr const char* Noms[] = {"Ticket", "Forfait", "Frais", "Cafet", "Photo"};
}  // namespace

void TFModifPorteMonnaies::SetSaisiePeriode(std::function<bool(int&, int&)> saisie) { saisiePeriode() = std::move(saisie); }

TFModifPorteMonnaies::TFModifPorteMonnaies(QWidget* parent, TCalculSoldes* calcul, TCDMMonnaie* monnaie,
                                           DataSet* individus)
    : QDialog(parent), individus_(individus) {
  setObjectName(S("FModifPorteMonnaies"));
  setWindowTitle(S("Gestion des comptes"));
  setModal(true);
  resize(760, 520);
  // Created before the widgets because SetEdition, at the end of the constructor, asks it for the
  // individual.
  modele_ = std::make_unique<TModifPorteMonnaies>(calcul, monnaie);

  auto* racine = new QVBoxLayout(this);
  NavFrame1 = new TNavFrame(this);
  NavFrame1->setObjectName(S("NavFrame1"));
  NavFrame1->Ajouter->hide();
  NavFrame1->Supprimer->hide();
  NavFrame1->GereDataSet = false;
  NavFrame1->AutoApply = false;
  racine->addWidget(NavFrame1);

  auto* bandeau = new QHBoxLayout;
  auto* labelBadge = new QLabel(S("Badge"), this);
  EditBadge = new QLineEdit(this);
  EditBadge->setObjectName(S("EditBadge"));
  EditBadge->setReadOnly(true);
  EditBadge->setMaximumWidth(110);
  EditNomPrenom = new QLineEdit(this);
  EditNomPrenom->setObjectName(S("EditNomPrenom"));
  EditNomPrenom->setReadOnly(true);
  EditNomPrenom->setMinimumWidth(240);
  CheckBoxTCourant = new QCheckBox(S("Trimestre courant"), this);
  CheckBoxTCourant->setObjectName(S("CheckBoxTCourant"));
  CheckBoxTCourant->setChecked(true);
  LabelPeriode = new QLabel(this);
  LabelPeriode->setObjectName(S("LabelPeriode"));
  LabelPeriode->setMinimumWidth(70);
  ButtonRefresh = new QPushButton(S("Rafraîchir"), this);
  ButtonRefresh->setObjectName(S("ButtonRefresh"));
  bandeau->addWidget(labelBadge);
  bandeau->addWidget(EditBadge);
  bandeau->addWidget(EditNomPrenom, 1);
  bandeau->addSpacing(12);
  bandeau->addWidget(CheckBoxTCourant);
  bandeau->addWidget(LabelPeriode);
  bandeau->addWidget(ButtonRefresh);
  racine->addLayout(bandeau);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(S("PageControl1"));
  racine->addWidget(PageControl1, 1);
  // Addresses of the member pointers, two per page: 2 * i is the panel as read and 2 * i + 1 the
  // one to retype. For the cafeteria, i is 3 and the loop fills entries 6 and 7.
  std::array<TFramePM**, 10> cadres{&FramePMTicket, &FrameNewPMTicket, &FramePMForfait, &FrameNewPMForfait,
                                    &FramePMFrais,  &FrameNewPMFrais,  &FramePMCafet,   &FrameNewPMCafet,
                                    &FramePMPhoto,  &FrameNewPMPhoto};
  for (int i = 0; i < NombrePagesPM; ++i) {
    auto* page = new QWidget(PageControl1);
    page->setObjectName(S("TabSheet") + QLatin1String(Noms[i]));
    auto* h = new QHBoxLayout(page);
    for (int n = 0; n < 2; ++n) {
      auto* f = new TFramePM(n == 1, page);
      f->setObjectName(S(n == 0 ? "FramePM" : "FrameNewPM") + QLatin1String(Noms[i]));
      *cadres[std::size_t(2 * i + n)] = f;
      h->addWidget(f);
    }
    const PagePM p = PagePM(i);
    TFramePM* nouveau = *cadres[std::size_t(2 * i + 1)];
    // The page is captured by value since the loop moves on. The catch keeps an exception from
    // Saisir from passing out through the widget's event handling, and shows it at once.
    nouveau->OnSaisie = [this, p](ChampPM champ, const QString& texte) {
      try {
        saisie(p, champ, texte);
      } catch (...) {
        ExceptionBoundary::afficher(std::current_exception());
      }
    };
    nouveau->OnRepasQuitte = [this, p](const QString& texte) { repasQuitte(p, texte); };
    PageControl1->addTab(page, S(Pages[i]));
  }

  // The navigator walks the individual list; it never edits nor applies it.
  if (!individus_) {
    if (Tcdm* c = cdm()) individus_ = &c->ListIndividuCDS;
  }
  if (individus_) {
    NavFrame1->SetDataSet(individus_);
    NavFrame1->DBLookupComboBox1->SetListSource(individus_);
    NavFrame1->DBLookupComboBox1->SetKeyField(S("ID"));
    NavFrame1->DBLookupComboBox1->SetListField(S("nom;prenom;badge;DLDivision;DLRegime"));
    // The list's former handler is kept and still called first, so whoever else follows the list
    // goes on being told; the destructor puts it back.
    ancienAfterScroll_ = individus_->AfterScroll;
    individus_->AfterScroll = [this](DataSet& ds) {
      if (ancienAfterScroll_) ancienAfterScroll_(ds);
      if (!NavFrame1->SynchroEnCours) {
        try {
          AfficherIndividu();
        } catch (...) {
          ExceptionBoundary::afficher(std::current_exception());
        }
      }
    };
  }
  NavFrame1->RelierBouton(NavFrame1->Modifier, GuardedSlot([this] { NavFrame1ModifierClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Annuler, GuardedSlot([this] { NavFrame1AnnulerClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Valider, GuardedClick([this] { NavFrame1ValiderClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Recherche, GuardedSlot([this] { NavFrame1RechercheClick(); }));
  // clicked is not emitted by setChecked, so ticking the box again from CheckBoxTCourantClick does
  // not call it a second time.
  connect(CheckBoxTCourant, &QCheckBox::clicked, this, GuardedSlot([this] { CheckBoxTCourantClick(); }));
  connect(ButtonRefresh, &QPushButton::clicked, this, GuardedSlot([this] { ButtonRefreshClick(); }));
  PageControl1->setCurrentIndex(0);
  SetEdition(false);
}

TFModifPorteMonnaies::~TFModifPorteMonnaies() {
  // The handler installed on the list captures this, and the list is not owned here: left in
  // place, it could run on a destroyed form.
  if (individus_) individus_->AfterScroll = ancienAfterScroll_;
}

TFramePM* TFModifPorteMonnaies::panneau(PagePM page, bool nouveau) const {
  switch (page) {
    case PagePM::Ticket: return nouveau ? FrameNewPMTicket : FramePMTicket;
    case PagePM::Forfait: return nouveau ? FrameNewPMForfait : FramePMForfait;
    case PagePM::Frais: return nouveau ? FrameNewPMFrais : FramePMFrais;
    case PagePM::Cafet: return nouveau ? FrameNewPMCafet : FramePMCafet;
    case PagePM::Photo: return nouveau ? FrameNewPMPhoto : FramePMPhoto;
  }
  return nullptr;
}

void TFModifPorteMonnaies::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt sends a show event each time the window reappears; the set-up runs at the first only. The
  // flag is set before FormShow, so a failure there is not repeated at the next showing.
  if (montre_) return;
  montre_ = true;
  try {
    FormShow();
  } catch (...) {
    ExceptionBoundary::afficher(std::current_exception());
  }
}

void TFModifPorteMonnaies::FormShow() {
  NavFrame1->RetourNavigation();
  if (individus_ && !individus_->Active()) individus_->Open();
  AfficherIndividu();
  SetEdition(false);
}

void TFModifPorteMonnaies::AfficherIndividu() {
  if (NavFrame1->SynchroEnCours) return;
  int id = 0;
  // A closed or empty list leaves id at 0: the fields are cleared and Charger blanks the wallets.
  if (individus_ && individus_->Active() && individus_->RecordCount() > 0) {
    const Field* f = individus_->FindField(S("ID"));
    id = f && !f->IsNull() ? f->AsInteger() : 0;
    const auto champ = [this](const char* nom) {
      const Field* c = individus_->FindField(QLatin1String(nom));
      return c && !c->IsNull() ? c->AsString().trimmed() : QString();
    };
    EditBadge->setText(champ("BADGE"));
    EditNomPrenom->setText((champ("NOM") + QLatin1Char(' ') + champ("PRENOM")).toUpper());
  } else {
    EditBadge->clear();
    EditNomPrenom->clear();
  }
  modele_->Individu = id;
  ChargerPorteMonnaies();
  NavFrame1->SynchroniserCombo(id);
}

void TFModifPorteMonnaies::ChargerPorteMonnaies() {
  modele_->Charger(modele_->Individu);
  LabelPeriode->setText(modele_->LibellePeriode());
  afficherPanneaux();
}

void TFModifPorteMonnaies::afficherPanneaux() {
  for (int i = 0; i < NombrePagesPM; ++i) {
    const TPorteMonnaieCorrige& pm = modele_->PorteMonnaie(PagePM(i));
    panneau(PagePM(i), false)->Afficher(pm.Id, pm.Ancien, pm.Affichage);
    panneau(PagePM(i), true)->Afficher(pm.Id, pm.Nouveau, pm.Affichage);
  }
}

void TFModifPorteMonnaies::SetEdition(bool edition) {
  edition_ = edition;
  for (int i = 0; i < NombrePagesPM; ++i) {
    PageControl1->widget(i)->setEnabled(edition);
    panneau(PagePM(i), true)->SetEdition(edition);
  }
  // The wallets are the receipts' domain: changed only by a profile that may change receipts.
  NavFrame1->Modifier->setEnabled(!edition && modele_->Individu != 0 && DroitAccorde(DomaineEncaissements, ActionDroit::Modifier));
  // Both controls reload the wallets, which would lose the figures being typed.
  CheckBoxTCourant->setEnabled(!edition);
  ButtonRefresh->setEnabled(!edition);
}

void TFModifPorteMonnaies::saisie(PagePM page, ChampPM champ, const QString& texte) {
  if (!edition_) return;
  if (champ == ChampPM::RepasConsommes) {
    int repas = 0;
    // A text that is not yet an integer is dropped without a message and the model keeps the last
    // good count; repasQuitte and verifierRepas report it later.
    if (repasValide(texte, repas)) modele_->SaisirRepas(page, repas);
    return;
  }
  modele_->Saisir(page, champ, MontantSaisi(texte));
  const TPorteMonnaieCorrige& pm = modele_->PorteMonnaie(page);
  // The new panel is drawn again because the balance follows the amount; the panel as read is left
  // alone.
  panneau(page, true)->Afficher(pm.Id, pm.Nouveau, pm.Affichage);
}

void TFModifPorteMonnaies::repasQuitte(PagePM page, const QString& texte) {
  int repas = 0;
  if (!edition_ || repasValide(texte, repas)) return;
  AfficheMessage(texteRepasInvalide(texte));
  panneau(page, true)->EditRepasConso->setFocus(Qt::OtherFocusReason);
}

void TFModifPorteMonnaies::verifierRepas() {
  for (int i = 0; i < NombrePagesPM; ++i) {
    const TPorteMonnaieCorrige& pm = modele_->PorteMonnaie(PagePM(i));
    if (!pm.Affichage.RepasModifiable) continue;
    QLineEdit* e = panneau(PagePM(i), true)->EditRepasConso;
    int repas = 0;
    // With "12" then "12x" typed, the model still holds 12, so the text itself is checked and not
    // the model.
    if (!repasValide(e->text(), repas)) {
      PageControl1->setCurrentIndex(i);
      throw TSaisieException(e, texteRepasInvalide(e->text()));
    }
    modele_->SaisirRepas(PagePM(i), repas);
  }
}

// The amounts the user may type: each must read as one before anything is
// written (the figures typed were read as 0 while they were no amount).
void TFModifPorteMonnaies::verifierMontants() {
  for (int i = 0; i < NombrePagesPM; ++i) {
    TFramePM* p = panneau(PagePM(i), true);
    for (QLineEdit* e : {p->EditSA, p->EditMt, p->EditPayed, p->EditRO, p->EditBourses}) {
      // Fields that are read-only or hidden are skipped. The first bad text stops the search, so
      // one error is reported at a time.
      if (e->isReadOnly() || e->isHidden() || montantValide(e->text())) continue;
      PageControl1->setCurrentIndex(i);
      throw TSaisieException(e, texteMontantInvalide(e->text()));
    }
  }
}

void TFModifPorteMonnaies::NavFrame1ModifierClick() {
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Modifier);
  if (modele_->Individu == 0) return;
  NavFrame1->ModifierClick();
  SetEdition(true);
}

void TFModifPorteMonnaies::NavFrame1AnnulerClick() {
  NavFrame1->AnnulerClick();
  // Editing ends before the reload, so anything the panels report while they are refilled is
  // ignored by saisie.
  SetEdition(false);
  ChargerPorteMonnaies();
}

void TFModifPorteMonnaies::NavFrame1ValiderClick() {
  if (!edition_) return;
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Modifier);
  // Both checks come before Valider, so a bad text stops everything with nothing written.
  // verifierRepas also puts the final counts into the model, so it is more than a check.
  verifierMontants();
  verifierRepas();
  try {
    modele_->Valider();
  } catch (const TSaisieException&) {
    throw;
  } catch (const std::exception& e) {
    // A refusal for wallets changed meanwhile has read them again: the
    // correction starts over from what is stored. Any other error wrote
    // nothing and leaves the typed figures for another try.
    if (MessageException(e) == TModifPorteMonnaies::MessagePorteMonnaiesChanges()) {
      NavFrame1->RetourNavigation();
      SetEdition(false);
      LabelPeriode->setText(modele_->LibellePeriode());
      afficherPanneaux();
    }
    throw;
  }
  NavFrame1->ValiderClick();
  NavFrame1->RetourNavigation();
  SetEdition(false);
  // Valider has already read the wallets again, so they are only displayed; ChargerPorteMonnaies
  // would read them twice.
  LabelPeriode->setText(modele_->LibellePeriode());
  afficherPanneaux();
}

void TFModifPorteMonnaies::NavFrame1RechercheClick() {
  const QVariant avant = individus_ && individus_->Active() && individus_->FindField(S("ID"))
                             ? individus_->FieldByName(S("ID")).Value()
                             : QVariant();
  NavFrame1->RechercheClick();
  // The combo box is moved only if the search landed on another individual; the wallets themselves
  // follow the list through its AfterScroll handler.
  if (individus_ && individus_->Active() && individus_->FindField(S("ID")) &&
      individus_->FieldByName(S("ID")).Value() != avant)
    NavFrame1->SynchroniserCombo(individus_->FieldByName(S("ID")).Value());
}

void TFModifPorteMonnaies::CheckBoxTCourantClick() {
  if (CheckBoxTCourant->isChecked()) {
    modele_->ChoisirPeriode(true);
  } else {
    int annee = modele_->Annee, trimestre = modele_->Trimestre;
    bool ok = false;
    if (saisiePeriode())
      ok = saisiePeriode()(annee, trimestre);
    else
      ok = TTrimestreAn::SaisirTrimestreAnnee(annee, trimestre) == ModalResult::mrOk;
    if (ok) {
      modele_->ChoisirPeriode(false, annee, trimestre);
    } else {
      // Without a period chosen the box is ticked again and the model follows, so that the two
      // agree.
      CheckBoxTCourant->setChecked(true);
      modele_->ChoisirPeriode(true);
    }
  }
  // With T1 2024 chosen while T2 2024 is current, Charger takes the rows of that quarter and the
  // label reads "T1 2024"; with the box ticked the engine is used and the label is empty.
  ChargerPorteMonnaies();
}

void TFModifPorteMonnaies::ButtonRefreshClick() { ChargerPorteMonnaies(); }

// The correction works on the individual's rows alone: its openers close
// every other window first.
void EnregistrerModifPorteMonnaies() { EnregistrerDialogue<TFModifPorteMonnaies>("TFModifPorteMonnaies", true); }
