/*
 * Puts the passage rules in a modal window: two read-only grids, the date and individual choices,
 * and the deletion buttons. Buttons change the state held by detail_, then Charger loads the data
 * and brings the labels, the date and the visible controls in line with the mode. The slots are
 * wrapped by GuardedSlot, so an error raised by the rules, such as a refused confirmation, ends as
 * a message and the window stays open.
 */
#include "terminals/passages/detail_cafet_form.h"
#include "app/data/cdm.h"
#include "app/session/droits_actions.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/nomme.h"
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

// Static, so one function serves all the windows; left empty, the "Individu..." button does
// nothing.
std::function<int(QString& nom)> TFormDetailCafet::ChoisirIndividu;

// The order matters: the passage is set on the rules and the widgets exist before the final
// Charger, which reads the first and fills the second.
TFormDetailCafet::TFormDetailCafet(int passage, QWidget* parent, SqlConnection* connexion) : TFormModale(parent) {
  setObjectName(S("FormDetailCafet"));
  setWindowTitle(S("Détail des passages"));
  detail_ = std::make_unique<TDetailCafet>(connexion ? connexion : GlobalSQLConnection());
  detail_->Passage = passage;
  // cdm() is reached when a passage is deleted, not when the window is built, so a caller can put
  // another function in its place through Detail().
  detail_->SupprimerPassageBase = [](int id) { cdm()->SupprimerPassage(id); };

  LabelDate = nomme(new QLabel(S("Date passage")), "LabelDate");
  DateEdit = nomme(new QDateEdit(QDate::currentDate()), "DateEdit");
  DateEdit->setDisplayFormat(S("dd/MM/yyyy"));
  DateEdit->setCalendarPopup(true);
  LabelIndividu = nomme(new QLabel, "LabelIndividu");
  BtnIndividu = nomme(new QPushButton(S("Individu...")), "BtnIndividu");
  BtnAucunIndividu = nomme(new QPushButton(S("Tous")), "BtnAucunIndividu");
  BtnVoirTous = nomme(new QPushButton(S("Voir tous les passages")), "BtnVoirTous");
  LabelListe = nomme(new QLabel, "LabelListe");
  GridPassages = nomme(new TZyldbGrid, "GridPassages");
  GridPassages->setToolTip(S("Cliquer sur le titre de la colonne pour trier"));
  GridPassages->SetReadOnly(true);
  GridDetail = nomme(new TZyldbGrid, "GridDetail");
  GridDetail->SetReadOnly(true);
  BtnSupprimerPassage = nomme(new QPushButton(S("-")), "BtnSupprimerPassage");
  BtnSupprimerPassage->setToolTip(S("Supprimer le passage"));
  BtnSupprimerArticle = nomme(new QPushButton(S("-")), "BtnSupprimerArticle");
  BtnSupprimerArticle->setToolTip(S("Supprimer l'article"));
  // The deletions are the manual passages' right.
  BtnSupprimerPassage->setEnabled(FonctionAccordee(FonctionPassagesManuels));
  BtnSupprimerArticle->setEnabled(FonctionAccordee(FonctionPassagesManuels));

  auto* haut = new QHBoxLayout;
  haut->addWidget(LabelDate);
  haut->addWidget(DateEdit);
  haut->addSpacing(20);
  haut->addWidget(BtnIndividu);
  haut->addWidget(LabelIndividu, 1);
  haut->addWidget(BtnAucunIndividu);
  haut->addWidget(BtnVoirTous);
  auto* titreListe = new QHBoxLayout;
  titreListe->addWidget(LabelListe, 1);
  titreListe->addWidget(BtnSupprimerPassage);
  auto* titreDetail = new QHBoxLayout;
  titreDetail->addWidget(new QLabel(S("Articles")), 1);
  titreDetail->addWidget(BtnSupprimerArticle);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(haut);
  layout->addLayout(titreListe);
  layout->addWidget(GridPassages, 3);
  layout->addLayout(titreDetail);
  layout->addWidget(GridDetail, 2);
  resize(720, 520);

  // Fires for a date typed or picked, and also when Charger sets the date itself; chargement_
  // tells the two apart.
  connect(DateEdit, &QDateEdit::dateChanged, this, GuardedSlot([this](QDate d) {
            if (chargement_) return;
            detail_->Jour = d;
            Charger();
          }));
  connect(BtnIndividu, &QPushButton::clicked, this, GuardedSlot([this] { ChoisirIndividuClick(); }));
  connect(BtnAucunIndividu, &QPushButton::clicked, this, GuardedSlot([this] { AucunIndividuClick(); }));
  connect(BtnVoirTous, &QPushButton::clicked, this, GuardedSlot([this] { VoirTousClick(); }));
  connect(BtnSupprimerArticle, &QPushButton::clicked, this, GuardedSlot([this] { SupprimerArticleClick(); }));
  connect(BtnSupprimerPassage, &QPushButton::clicked, this, GuardedSlot([this] { SupprimerPassageClick(); }));
  // The names follow the order of the columns given in Charger, because the click brings a column
  // number alone: 3 is JOUR, 5 is MONTANT. A column added or moved there must be changed here too.
  // The sort lasts until the next Charger, which removes it.
  connect(GridPassages->horizontalHeader(), &QHeaderView::sectionClicked, this, GuardedSlot([this](int colonne) {
            const QStringList champs{S("BADGE"), S("NOM"), S("PRENOM"), S("JOUR"), S("HEURE"), S("MONTANT"),
                                     S("PRESTATION")};
            if (colonne >= 0 && colonne < champs.size()) ToggleDataSetSort(detail_->CDSPassage, champs[colonne]);
          }));
  Charger();
}

TFormDetailCafet::~TFormDetailCafet() = default;

// Loads first and shows after: the grids, the label and the visible controls all depend on the
// mode and rows that d.Charger() has settled. Called again after each change of mode, it must not
// itself change Passage, Individu or Jour.
void TFormDetailCafet::Charger() {
  TDetailCafet& d = *detail_;
  d.Charger();
  GridPassages->SetDataSet(&d.CDSPassage);
  GridPassages->SetColonnes({{S("BADGE"), S("Badge"), 60},
                             {S("NOM"), S("Nom"), 130},
                             {S("PRENOM"), S("Prénom"), 110},
                             {S("JOUR"), S("Jour"), 85},
                             {S("HEURE"), S("Heure"), 50},
                             {S("MONTANT"), S("Montant"), 70},
                             {S("PRESTATION"), S("Prestation"), 150}});
  GridDetail->SetDataSet(&d.CDSDetail);
  GridDetail->SetColonnes({{S("DESIGNATIONARTICLE"), S("Article"), 300}, {S("PRIXUNITAIRE"), S("Prix"), 80}});
  // setDate emits dateChanged at once when the day differs, for example when "Voir tous les
  // passages" moves from today to the passage's day. Without the flag the slot would start a
  // second load in the middle of this one.
  chargement_ = true;
  DateEdit->setDate(d.Jour);
  chargement_ = false;
  LabelDate->setVisible(d.DateVisible());
  DateEdit->setVisible(d.DateVisible());
  // The three pointers have different types, so they are cast to QWidget* to form one list.
  for (QWidget* w : {static_cast<QWidget*>(BtnIndividu), static_cast<QWidget*>(LabelIndividu),
                     static_cast<QWidget*>(BtnAucunIndividu)})
    w->setVisible(d.IndividuVisible());
  LabelIndividu->setText(d.NomIndividu);
  BtnVoirTous->setVisible(d.VoirTousVisible());
  LabelListe->setText(d.LibelleListe());
}

// A search closed without a choice returns 0 and leaves the present list and its position
// untouched. A positive id switches to the individual's passages, and the date is hidden.
void TFormDetailCafet::ChoisirIndividuClick() {
  if (!ChoisirIndividu) return;
  QString nom;
  const int individu = ChoisirIndividu(nom);
  if (individu <= 0) return;
  detail_->Individu = individu;
  // The rules do not look the name up: it comes from the search and goes into the list's title.
  detail_->NomIndividu = nom;
  Charger();
}

// Goes back to the day held in Jour, which choosing an individual did not change.
void TFormDetailCafet::AucunIndividuClick() {
  detail_->Individu = 0;
  detail_->NomIndividu.clear();
  Charger();
}

// A "non" raises an error out of the first call, so the lines after it run when the deletion was
// done or when there was no article to delete.
void TFormDetailCafet::SupprimerArticleClick() {
  detail_->SupprimerArticle();
  // Shown again on the passage the rules went back to.
  const int passage = detail_->PassageCourant();
  // This second load refreshes the window but loses the position again, hence the id noted before
  // and the Locate after.
  Charger();
  if (passage > 0) detail_->CDSPassage.Locate(QStringLiteral("ID"), passage);
}

// Deleting the single passage shown makes the rules leave that mode, so the title, the date and
// the buttons must be refreshed and not just the grid. A "non" changes nothing, and the grids keep
// their position.
void TFormDetailCafet::SupprimerPassageClick() {
  if (detail_->SupprimerPassage()) Charger();
}

// The rules have already loaded the day; this Charger shows its date and swaps the controls of the
// single passage for those of the list.
void TFormDetailCafet::VoirTousClick() {
  detail_->VoirTous();
  Charger();
}
