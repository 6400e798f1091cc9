// The individual's file: the "Situation" page (TPageSituationFiche), its
// combos, its money buttons, its suspension boxes and its notes. The wallet
// pages inside it are TPortesMonnaieFiche's.
#include "aids/quotient/forms_ogil.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "foundation/ui/exception_boundary.h"
#include "individuals/fiche/gestion_individu_controles.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_lookup_combo_box.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace ControlesFiche;

namespace {
// Entering and leaving a control.
class EntreeSortie : public QObject {
public:
  // The watched control is passed as the QObject parent, so it owns this object: a bare `new` is
  // enough, and the filter is deleted together with the control.
  EntreeSortie(QWidget* cible, std::function<void()> entree, std::function<void()> sortie)
      : QObject(cible), entree_(std::move(entree)), sortie_(std::move(sortie)) {
    // Qt only delivers the control's events here once the filter is installed. It is installed on
    // this one control, which is why eventFilter can ignore its first argument.
    cible->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    // An event filter runs before the control handles the event, so entree_ is called before the
    // control has processed its own focus change.
    if (event->type() == QEvent::FocusIn) entree_();
    else if (event->type() == QEvent::FocusOut) sortie_();
    // Returning false lets the event continue to the control; true would swallow it, and the
    // control would no longer react to anything.
    return false;
  }

private:
  // Both are called without a test for emptiness, so each must hold a callable: an empty
  // std::function throws when called.
  std::function<void()> entree_, sortie_;
};
}  // namespace

// First step of the page. It lays a grid on Situation, which must already exist: combos in column
// 0, buttons in column 1, states in column 2. The later steps find this grid again through
// Situation->layout() and use the pointers set here, so they must run after it.
void TPageSituationFiche::construirePageSituation(DataSet* ind) {
  auto* situation = new QGridLayout(Situation);
  auto* combos = new QFormLayout;
  const auto lookup = [&](const char* nom) { return nomme(new TDBLookupCombo(Situation), nom); };
  DivisionLC = lookup("DivisionLC");
  DBLookupRegime = lookup("DBLookupRegime");
  DBLStatut = lookup("DBLStatut");
  EtablissementLC = lookup("EtablissementLC");
  ComboGroupe = lookup("ComboGroupe");
  // The caption is a widget of its own, unlike the other rows where addRow makes one from the
  // text, so that it can be reached through LabelGroupe along with its combo.
  LabelGroupe = nomme(new QLabel(S("Groupe"), Situation), "LabelGroupe");
  combos->addRow(S("Division"), DivisionLC);
  combos->addRow(S("Régime"), DBLookupRegime);
  combos->addRow(S("Statut"), DBLStatut);
  combos->addRow(S("Etablissement"), EtablissementLC);
  combos->addRow(LabelGroupe, ComboGroupe);
  DBRadioGroupTypeBadge = nomme(new TDBRadioGroup(Situation), "DBRadioGroupTypeBadge");
  DBRadioGroupTypeBadge->setTitle(S("Type de badge"));
  // The two lists run in parallel: the first caption goes with "0", the second with "1".
  // Reordering one without the other would swap the badge types.
  DBRadioGroupTypeBadge->SetItems({S("Badge Code barre"), S("Badge Carte à puce")}, {S("0"), S("1")});
  // This group is bound to the individual's data at once; the five combos above stay unbound until
  // relierPageSituation.
  DBRadioGroupTypeBadge->SetDataSet(ind);
  DBRadioGroupTypeBadge->SetDataField(S("MODELEBADGE"));
  combos->addRow(DBRadioGroupTypeBadge);
  situation->addLayout(combos, 0, 0);

  auto* boutons = new QGridLayout;
  const auto bouton = [&](const char* nom, const char* texte) { return nomme(new QPushButton(S(texte), Situation), nom); };
  ButtonReconstatation = bouton("ButtonReconstatation", "Reconstatation");
  ButtonAides = bouton("ButtonAides", "Aides");
  ButtonVirement = bouton("ButtonVirement", "Virement");
  ButtonEncaissement = bouton("ButtonEncaissement", "Encaissement");
  ButtonRemiseOrdre = bouton("ButtonRemiseOrdre", "Remise d'ordre");
  ButtonMouvements = bouton("ButtonMouvements", "Mouvements");
  ButtonRetard = bouton("ButtonRetard", "Retard");
  ButtonCommentaires = bouton("ButtonCommentaires", "Commentaires ...");
  ButtonCopier = bouton("ButtonCopier", "Copier l'individu");
  int i = 0;
  // This order decides where the buttons stand, whereas the order in which they were created above
  // decides the tab order. The two differ: ButtonReconstatation is created first but placed sixth.
  for (QPushButton* b : {ButtonEncaissement, ButtonVirement, ButtonRemiseOrdre, ButtonMouvements, ButtonAides,
                         ButtonReconstatation, ButtonRetard, ButtonCommentaires, ButtonCopier}) {
    // Three buttons to a row: ButtonAides has index 4, so it goes to row 4 / 3 = 1, column 4 % 3 =
    // 1.
    boutons->addWidget(b, i / 3, i % 3);
    ++i;
  }
  situation->addLayout(boutons, 0, 1);

  auto* etats = new QVBoxLayout;
  for (const char* texte : {"Fiche suspendue", "Resto suspendue", "Cafet. suspendue", "Photo. suspendue",
                            "Acces suspendue"}) {
    auto* c = new QCheckBox(S(texte), Situation);
    // The list's size before the append numbers the box, so "Fiche suspendue" becomes
    // CheckSuspendu0 and "Acces suspendue" CheckSuspendu4. The append has to stay after this line,
    // and a new caption in the middle would rename the boxes after it.
    c->setObjectName(S("CheckSuspendu") + QString::number(CasesSuspension.size()));
    c->setChecked(true);
    c->setStyleSheet(S("color: red"));
    // The same tag as relierActionsSituation gives to the buttons that work while browsing.
    SetTag(c, -9);
    // A click has already toggled the box when this runs, so it is ticked again: the operator
    // cannot clear it. setChecked does not emit clicked, hence no loop.
    QObject::connect(c, &QCheckBox::clicked, c, [c] { c->setChecked(true); });
    // Since the box stays ticked, its being shown or hidden is what carries the state; it starts
    // hidden.
    c->hide();
    CasesSuspension << c;
    etats->addWidget(c);
  }
  WarningCourriers = nomme(new QLabel(S("Impression des courriers désactivée"), Situation), "WarningCourriers");
  WarningCourriers->setStyleSheet(S("color: red"));
  WarningCourriers->hide();
  WarningReconstatation = nomme(new QLabel(S("Changement de régime ce trimestre"), Situation), "WarningReconstatation");
  WarningReconstatation->setStyleSheet(S("background: red; color: white"));
  WarningReconstatation->hide();
  Label_SEPA_LAST_PRELEV = nomme(new QLabel(Situation), "Label_SEPA_LAST_PRELEV");
  LabelBourses = nomme(new QLabel(Situation), "LabelBourses");
  etats->addWidget(WarningCourriers);
  etats->addWidget(WarningReconstatation);
  etats->addWidget(Label_SEPA_LAST_PRELEV);
  etats->addWidget(LabelBourses);
  // Hidden widgets take no room in a layout, so the stretch at the end keeps whichever boxes and
  // warnings are shown packed at the top.
  etats->addStretch(1);
  // Spans rows 0 and 1, which leaves row 1 free under the combos and the buttons.
  situation->addLayout(etats, 0, 2, 2, 1);
}

void TPageSituationFiche::ajouterLabelBoursier() {
  LabelisBoursier = nomme(new QLabel(Situation), "LabelisBoursier");
  LabelisBoursier->setFixedWidth(1);
  LabelisBoursier->setStyleSheet(S("color: #1f4e9a; font-weight: bold"));
  // The cast is unchecked: construirePageSituation must have put its grid on Situation before. The
  // label takes row 3 across the three columns.
  static_cast<QGridLayout*>(Situation->layout())->addWidget(LabelisBoursier, 3, 0, 1, 3);
}

// Gives each combo its list, then its field on the individual's row, then the reactions. The
// handlers keep a reference to the window, which derives from this class and so lives as long as
// these members.
void TPageSituationFiche::relierPageSituation(TFGestionIndividu& fiche) {
  TCDM2* cdm2 = CDM2();
  // When cdm() gives nothing, the division, regime and group combos get no list here, yet they are
  // still bound to their fields below.
  if (Tcdm* c = cdm()) {
    // Lists that are already open are left alone, as these datasets belong to the central module
    // and not to this page.
    for (auto* ds : {&c->DivisionCDS, &c->RegimeCDS, &c->GroupeCDS})
      if (!ds->Active()) ds->Open();
    DivisionLC->SetListSource(&c->DivisionCDS, S("ID"), S("DESIGNATION"), S("<Aucune>"));
    DBLookupRegime->SetListSource(&c->RegimeCDS, S("ID"), S("DESIGNATION"), S("<Aucun>"));
    ComboGroupe->SetListSource(&c->GroupeCDS, S("ID"), S("DESIGNATION"), S("<Aucun>"));
  }
  for (auto* ds : {&cdm2->StatutCDS, &cdm2->EtablissementCDS})
    if (!ds->Active()) ds->Open();
  DBLStatut->SetListSource(&cdm2->StatutCDS, S("ID"), S("DESIGNATION"), S("<Aucun>"));
  EtablissementLC->SetListSource(&cdm2->EtablissementCDS, S("ID"), S("DESIGNATION"), S("<Aucun>"));
  // Pairs each combo with its column of IndividuCDS; a further combo needs an entry here as well
  // as a list source above.
  for (auto [combo, champ] : {std::pair{DivisionLC, "DIVISION"}, std::pair{DBLookupRegime, "REGIME"},
                              std::pair{DBLStatut, "STATUT"}, std::pair{EtablissementLC, "ETABLISSEMENT"},
                              std::pair{ComboGroupe, "GROUPE"}}) {
    combo->SetDataSet(&cdm2->IndividuCDS);
    combo->SetDataField(S(champ));
  }
  // A division chosen: its establishment and its status (writing the
  // division has run its reaction). A group chosen: the same, then the
  // division's reaction, which gives the access plan the new group. (The
  // regime's reaction is the file's: TFGestionIndividu::suivreRegimeEtDivision.)
  DivisionLC->OnClick = GuardedSlot([&fiche] { fiche.Fiche()->DivisionChoisie(); });
  ComboGroupe->OnClick = GuardedSlot([&fiche] {
    fiche.Fiche()->DivisionChoisie();
    // Choosing a group does not write DIVISION, so the division's reaction has to be called by
    // hand, with the value read from the row once DivisionChoisie has run.
    const Field& division = fiche.Fiche()->Individu().FieldByName(S("DIVISION"));
    // A row without a division is passed on as 0.
    fiche.DivisionChanged(division.IsNull() ? 0 : division.AsInteger());
  });
}

// Second step of the page: these two controls are created after the others, which puts them later
// in the focus chain.
void TPageSituationFiche::completerPageSituation(bool ogil) {
  ButtonCopier->setToolTip(S("Copier l'individu"));
  ButtonReconstatation->setToolTip(S("Changer le régime de l'individu"));
  ButtonAides->setToolTip(S("Attribuer des aides à l'individu"));
  ButtonMouvements->setToolTip(S("Historique des mouvements"));
  ButtonSituationFiche = nomme(new QPushButton(S("Situation"), Situation), "ButtonSituationFiche");
  ButtonSituationFiche->setToolTip(S("Imprimer la situation de la fiche"));
  CheckboxOGILAnneeSuivante = new QCheckBox(S("Inscription année suivante"), Situation);
  CheckboxOGILAnneeSuivante->setObjectName(S("CheckboxOGILAnneeSuivante"));
  // The box is created even when `ogil` is false and merely hidden, so relierActionsSituation can
  // connect it without testing for null.
  CheckboxOGILAnneeSuivante->setVisible(ogil);
  if (auto* g = qobject_cast<QGridLayout*>(Situation->layout())) {
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(ButtonSituationFiche);
    ligne->addWidget(CheckboxOGILAnneeSuivante);
    ligne->addStretch(1);
    // rowCount() is the first row after those in use, so the line lands at the bottom. Once
    // ajouterLabelBoursier has filled row 3 it is at least 4; called before that, the line could
    // end up above the note.
    g->addLayout(ligne, g->rowCount(), 0, 1, 3);
  }
}

// Must follow completerPageSituation, which creates ButtonSituationFiche and the OGIL box. A
// button whose tag is no longer 0 keeps it, so tags meant to freeze or disable a button have to be
// set before this step.
void TPageSituationFiche::relierActionsSituation(TFGestionIndividu& fiche) {
  // The action buttons work while browsing too (unless the shape froze or disabled them).
  for (QPushButton* b : {ButtonCopier, ButtonEncaissement, ButtonVirement, ButtonRemiseOrdre, ButtonReconstatation,
                         ButtonAides, ButtonMouvements, ButtonRetard, ButtonCommentaires, ButtonSituationFiche})
    if (Tag(b) == 0) SetTag(b, -9);
  relierClic(ButtonCopier, fiche, &TFGestionIndividu::ButtonCopierClick);
  relierClic(ButtonEncaissement, fiche, &TFGestionIndividu::EncaissementClick);
  relierClic(ButtonVirement, fiche, &TFGestionIndividu::BtnVirementClick);
  relierClic(ButtonRemiseOrdre, fiche, &TFGestionIndividu::RemiseOrdreClick);
  relierClic(ButtonReconstatation, fiche, &TFGestionIndividu::ReconstatationClick);
  relierClic(ButtonAides, fiche, &TFGestionIndividu::AidesClick);
  relierClic(ButtonSituationFiche, fiche, &TFGestionIndividu::buttonSituationFicheClick);
  relierClic(ButtonMouvements, fiche, &TFGestionIndividu::ButtonHistoMouvementsClick);
  relierClic(ButtonRetard, fiche, &TFGestionIndividu::ButtonTicketRetardClick);
  relierClic(ButtonCommentaires, fiche, &TFGestionIndividu::ButtonCommentaireClick);
  relierClic(CheckboxOGILAnneeSuivante, fiche, &TFGestionIndividu::CheckboxOGILAnneeSuivanteClick);
  // Only what the operator changes in the OGIL box counts ("clicked" is his alone).
  new EntreeSortie(CheckboxOGILAnneeSuivante, [&fiche] { fiche.CheckboxOGILAnneeSuivanteEnter(); },
                   [&fiche] { fiche.CheckboxOGILAnneeSuivanteExit(); });
}
