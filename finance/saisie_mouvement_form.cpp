/*
 * Builds and wires what a movement entry form needs around the FinancesCDS dataset of the central
 * module: identity panel, navigator buttons, bound fields, search and amount input.
 * CreerIdentite() has to run first, because labels and fields are created inside its IdentP panel.
 * Fields then get their column name at creation and their dataset later, in RelierIndividu(). Once
 * wired, moves in the dataset arrive through MasterCDSChange(), which refreshes the display with
 * AfficherCourant(). Closing the form closes the shared dataset.
 */
#include "finance/saisie_mouvement_form.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "app/data/nav_frame.h"
#include "finance/search_finances_form.h"
#include "finance/solde_frame.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_helpers.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/nomme.h"
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

TFSaisieMouvement::TFSaisieMouvement(const Creation& creation, const char* nom, const QString& titre, int aide,
                                     const QString& titreRecherche)
    : TFrmModele(creation), titreRecherche_(titreRecherche) {
  setObjectName(QString::fromLatin1(nom));
  setWindowTitle(titre);
  HelpContext = aide;
  NavFrame1 = nomme(new TNavFrame(this), "NavFrame1");
}

TFSaisieMouvement::~TFSaisieMouvement() = default;

// Turns an absent central module into a readable error, so callers can use the returned reference
// without testing it.
TCDM2& TFSaisieMouvement::CentralCree() {
  TCDM2* cdm2 = CDM2();
  if (!cdm2) throw Error(S("Module central non créé"));
  return *cdm2;
}

// Returns the year, then the quarter. The pair {0, 0} means that there is no central module to
// ask, so callers must not take it for a real period.
std::pair<int, int> TFSaisieMouvement::PeriodeCourante() {
  if (Tcdm* central = cdm()) return {central->GetAnneeCourante(), central->GetTrimestreCourant()};
  return {0, 0};
}

// ------------------------------------------------------------------ building

QGridLayout* TFSaisieMouvement::CreerIdentite(TDBLookupCombo*& individu, const char* nomIndividu, int largeurBadge,
                                              int largeurIndividu, QPushButton** recherche) {
  // IdentP is set before anything else because Libelle() parents its labels to it. The combo is
  // handed back through the individu reference, and the returned grid already has its row 0
  // filled.
  IdentP = nomme(new QFrame(this), "IdentP");
  IdentP->setFrameShape(QFrame::StyledPanel);
  auto* g = new QGridLayout(IdentP);
  g->addWidget(Libelle(S("Badge"), "LabelBadge"), 0, 0);
  Badge = nomme(new QLineEdit(IdentP), "Badge");
  Badge->setMaximumWidth(largeurBadge);
  g->addWidget(Badge, 0, 1);
  g->addWidget(Libelle(S("Individu"), "LabelIndividu"), 0, 2);
  individu = nomme(new TDBLookupCombo(IdentP), nomIndividu);
  individu->setMinimumWidth(largeurIndividu);
  // Passing a null recherche gives the combo columns 3 to 5 alone. Otherwise combo and button
  // share those same three columns, the combo taking the spare width, so the grid keeps the same
  // shape in both cases.
  if (!recherche) {
    g->addWidget(individu, 0, 3, 1, 3);
    return g;
  }
  auto* ligne = new QHBoxLayout;
  *recherche = nomme(new QPushButton(S("..."), IdentP), "BtnSearch");
  (*recherche)->setFixedWidth(30);
  ligne->addWidget(individu, 1);
  ligne->addWidget(*recherche);
  g->addLayout(ligne, 0, 3, 1, 3);
  return g;
}

QLabel* TFSaisieMouvement::Libelle(const QString& texte, const char* nom) {
  return nomme(new QLabel(texte, IdentP), nom);
}

// Only the column name is set here. The field shows nothing from the dataset until
// RelierIndividu() binds it, so it must be created before that call.
TDBEdit* TFSaisieMouvement::ChampMouvement(const char* nom, const char* champ) {
  auto* e = nomme(new TDBEdit(IdentP), nom);
  e->SetDataField(QString::fromLatin1(champ));
  return e;
}

TDBEdit* TFSaisieMouvement::CreerPiece(const char* nom) {
  TDBEdit* e = ChampMouvement(nom, "ID");
  e->setReadOnly(true);
  return e;
}

// Must run before MontrerUnMouvement() and AfficherLogin(), which both use DBEditUser_login
// without testing it.
TDBEdit* TFSaisieMouvement::CreerLogin() {
  DBEditUser_login = ChampMouvement("DBEditUser_login", "user_login");
  DBEditUser_login->setReadOnly(true);
  return DBEditUser_login;
}

// ------------------------------------------------------------------ FormCreate

void TFSaisieMouvement::RelierNavigateur() {
  // The central module must already exist at this point. AutoApply is turned off and the six
  // buttons are routed to this form's own handlers, Valider included.
  TZylClientDataSet& finances = CDM2()->FinancesCDS;
  NavFrame1->SetDataSet(&finances);
  NavFrame1->AutoApply = false;
  SetNavFrame(NavFrame1);
  SetMasterDataSet(&finances);
  NavFrame1->RelierBouton(NavFrame1->Ajouter, GuardedSlot([this] { NavFrame1AjouterClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Modifier, GuardedSlot([this] { NavFrame1ModifierClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Valider, GuardedSlot([this] { NavFrame1ValiderClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Annuler, GuardedSlot([this] { NavFrame1AnnulerClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Supprimer, GuardedSlot([this] { NavFrame1SupprimerClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Recherche, GuardedSlot([this] { NavFrame1RechercheClick(); }));
}

void TFSaisieMouvement::RelierIndividu(TDBLookupCombo* individu) {
  TZylClientDataSet& finances = CDM2()->FinancesCDS;
  // findChildren() searches the whole form, not just IdentP: every TDBEdit present at this moment
  // is bound to FinancesCDS. One meant for another dataset would have to be rebound afterwards.
  for (TDBEdit* e : findChildren<TDBEdit*>()) e->SetDataSet(&finances);
  if (Tcdm* central = cdm()) {
    // The list of individuals may already be open, in which case it is reused as it is. Without
    // cdm() the combo gets no list but is still bound to INDIVIDU below.
    if (!central->ListIndividuCDS.Active()) central->ListIndividuCDS.Open();
    individu->SetListSource(&central->ListIndividuCDS, S("ID"), S("NomPrenom"), S("<Aucun>"));
  }
  individu->SetDataSet(&finances);
  individu->SetDataField(S("INDIVIDU"));
}

// ------------------------------------------------------------------ showing

void TFSaisieMouvement::MasterCDSChange(DataSet& dataSet) {
  // Outside navigation, or while the navigator is synchronising, the event is dropped entirely:
  // neither the base handling nor the refresh runs.
  if (!EnNavigation() || NavFrame1->SynchroEnCours) return;
  TFrmModele::MasterCDSChange(dataSet);
  AfficherCourant();
}

// Setting unMouvement_ matters as much as hiding the login: AfficherLogin() tests it, so a later
// refresh cannot bring the field back. The delete button also moves to the front of its row,
// provided that row is a QHBoxLayout.
void TFSaisieMouvement::MontrerUnMouvement() {
  unMouvement_ = true;
  DBEditUser_login->hide();
  if (auto* l = qobject_cast<QHBoxLayout*>(NavFrame1->Supprimer->parentWidget()->layout())) {
    l->removeWidget(NavFrame1->Supprimer);
    l->insertWidget(0, NavFrame1->Supprimer);
  }
}

void TFSaisieMouvement::AfficherLogin() {
  TZylClientDataSet& finances = CDM2()->FinancesCDS;
  const bool vide = !finances.Active() || finances.IsEmpty();
  const Field* login = vide ? nullptr : finances.FindField(S("USER_LOGIN"));
  // The login appears only if all the conditions hold: not in single-movement mode, a central
  // module whose setting allows it, a current row, and a non-empty login.
  DBEditUser_login->setVisible(!unMouvement_ && cdm() && cdm()->AfficherLoginModifFinances() && login &&
                               !login->AsString().isEmpty());
}

void TFSaisieMouvement::ActiverIdentite(bool actif, bool ajout, std::initializer_list<QWidget*> individu) {
  // The order matters, as the second loop overrides the first. When modifying (actif true, ajout
  // false), the badge is enabled with the panel but the widgets passed in individu end up
  // disabled; they open only for an addition.
  for (QWidget* w : IdentP->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) ::ActiverControles(w, actif);
  for (QWidget* w : individu) w->setEnabled(actif && ajout);
}

// A balance that cannot be shown must not interrupt the caller, so its exception stops here.
void TFSaisieMouvement::AfficherSolde(TSoldeFrame* solde, int individu) {
  try {
    solde->Afficher(individu);
  } catch (const std::exception&) {
  }
}

// ------------------------------------------------------------------ entry

void TFSaisieMouvement::NavFrame1RechercheClick() {
  TFSearchFinances recherche(this);
  if (!titreRecherche_.isEmpty()) recherche.setWindowTitle(titreRecherche_);
  recherche.Rechercher(&CDM2()->FinancesCDS, S("ID"), true, 0);
  AfficherCourant();
}

// False means that the form is not in NonMDI mode and that the caller must carry on itself. True
// means handled: the result is recorded, and the form closes only if the deletion took place.
bool TFSaisieMouvement::SuppressionNonMdi(bool supprime) {
  if (!NonMDI) return false;
  ResultatModal = supprime;
  if (supprime) close();
  return true;
}

void TFSaisieMouvement::FormClose(bool& fermer) {
  TFrmModele::FormClose(fermer);
  // The base class may refuse the close; the shared dataset must then stay open for the form that
  // remains on screen.
  if (!fermer) return;
  if (TCDM2* cdm2 = CDM2()) cdm2->FinancesCDS.Close();
}

// ------------------------------------------------------------------ amounts

std::optional<Money> TFSaisieMouvement::MontantTape(const QString& texte) {
  // Blank input, spaces included, gives nullopt, which callers can tell apart from an amount. Text
  // that fails the check throws instead of passing for blank.
  if (texte.trimmed().isEmpty()) return std::nullopt;
  const std::optional<Money> m = MontantSaisiVerifie(texte);
  if (!m) throw Error(S("Montant incorrect"));
  return m;
}

void TFSaisieMouvement::RemplacerSeparateur(QLineEdit* e, const QString& depuis, QChar separateur) {
  const QString avant = e->text();
  QString apres = avant;
  for (QChar c : depuis) apres.replace(c, separateur);
  // Leaving early when nothing changed avoids a needless setText(), which would move the cursor.
  // Replacement is one character for one, so the saved position stays valid: with "." to replace
  // by ",", "12.50" and the cursor at 3 become "12,50" and still 3.
  if (apres == avant) return;
  const int position = e->cursorPosition();
  e->setText(apres);
  e->setCursorPosition(position);
}
