/*
 * Runs two dialogs that gather a selection and leave the recording of passages to a
 * TPassagesMultiples held by value. When the caller supplies no datasets, a dialog creates its own
 * and keeps them beside the rules, which hold plain pointers to them. The first dialog checks its
 * inputs, makes one call and shows the recorded and refused lines. The second turns its check
 * lists into a WHERE text, opens Liste with it, prints that list and then adds passages from the
 * same open list, so listing has to come before adding. Wrong input is thrown from the click
 * handlers, which run inside guarded slots.
 */
#include "terminals/passages/passages_multiples_forms.h"
#include "app/session/droits_actions.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/report/report.h"
#include "platform/report/report_path.h"
#include "platform/ui/nomme.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/archive_etat_frame.h"
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// The decision's datasets of the form's own (TJeuxDecision) and the shared
// balances engine, unless the caller gave its own.
void completer(TPassagesMultiples& r, std::unique_ptr<TJeuxDecision>& propres) {
  // DataSet alone decides: a caller that sets it has to set the other three pointers too, since
  // nothing is filled in after this return. Otherwise the rules point into the object owned by
  // `propres`, which must live as long as they are used.
  if (r.DataSet) return;
  propres = std::make_unique<TJeuxDecision>();
  r.DataSet = &propres->DataSet;
  r.DataSetAux = &propres->DataSetAux;
  r.PassageDataSet = &propres->PassageDataSet;
  r.CalculSoldes = CalculSoldes();
}

// The id travels as the item's data, so callers read currentData() or search with findData() and
// never depend on the row. Adding the first item to an empty combo makes Qt select it; a caller
// that wants no choice has to set the index to -1 afterwards.
void remplirCombo(QComboBox* c, const QList<std::pair<int, QString>>& l) {
  c->clear();
  for (const auto& [id, texte] : l) c->addItem(texte, id);
}

// Caption, then the sort columns passed as text to the query of the missing meals. The numbers are
// column positions, so they have to follow any change in the order of that query's columns. The
// row number is also the id of the radio button: row 2 is "Division" and sorts by "5,3,4,8".
const char* const Tris[][2] = {{"Nom/Prénom", "3,4,8"},
                               {"Badge", "2,8"},
                               {"Division", "5,3,4,8"},
                               {"Régime", "6,3,4,8"},
                               {"Statut", "7,3,4,8"}};
}  // namespace

// ---------------------------------------------------------------- "Création de passages"

TFormPassagesManuels_MultiIndividus::TFormPassagesManuels_MultiIndividus(QWidget* parent, TPassagesMultiples regles)
    : TFormModale(parent), regles_(regles) {
  // The rules get their datasets before the prestations are read from them, and the right to
  // record is looked at once, when the form is built.
  setObjectName(S("FormPassagesManuels_MultiIndividus"));
  setWindowTitle(S("Création de passages"));
  completer(regles_, passages_);
  // A replaceable function rather than a direct call, so that a caller can take the lines without
  // a window being opened.
  AfficherResultat = [](const QStringList& lignes) {
    TFRichEditInfo::AfficherLignes(lignes, S("Passages enregistrés ou refus"), QString());
  };

  auto* groupe = nomme(new QGroupBox(S("Sélectionner des individus")), "GroupBoxSelection");
  FrameSelection = nomme(new TFrameSelectIndivListBoxEtabDivisionRegime(groupe), "FrameSelection");
  (new QVBoxLayout(groupe))->addWidget(FrameSelection);

  ComboPrestation = nomme(new QComboBox, "ComboPrestation");
  remplirCombo(ComboPrestation, regles_.PrestationsRestaurant());
  // A single prestation is chosen at once. With several, or none, the index goes back to -1 so
  // that the user has to choose: EnregistrerClick reads -1 as prestation 0 and refuses it.
  ComboPrestation->setCurrentIndex(ComboPrestation->count() == 1 ? 0 : -1);
  editDate = nomme(new QDateEdit(QDate::currentDate()), "editDate");
  editDate->setDisplayFormat(S("dd/MM/yyyy"));
  editDate->setCalendarPopup(true);
  editHeure = nomme(new QLineEdit(S("12:00")), "editHeure");
  // The mask only asks for digits around the colon; it does not check ranges, so "25:90" can be
  // typed. Positions left blank are dropped from text(), which gives "12:3" for a half-typed hour.
  // Both cases are left to EnregistrerClick.
  editHeure->setInputMask(S("99:99;_"));
  CheckBoxNotAlreadyPasser =
      nomme(new QCheckBox(S("Que les individus qui ne sont pas déjà passé")), "CheckBoxNotAlreadyPasser");
  CheckBoxNotAlreadyPasser->setChecked(true);
  BtnEnregistrer = nomme(new QPushButton(S("Enregistrer")), "BtnEnregistrer");
  BtnFermer = nomme(new QPushButton(S("Fermer")), "BtnFermer");
  ListeEnregistres = nomme(new QListWidget, "ListeEnregistres");
  ListeRefuses = nomme(new QListWidget, "ListeRefuses");

  auto* saisie = new QFormLayout;
  saisie->addRow(S("Prestation"), ComboPrestation);
  saisie->addRow(S("Date"), editDate);
  saisie->addRow(S("Heure"), editHeure);
  saisie->addRow(QString(), CheckBoxNotAlreadyPasser);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(BtnEnregistrer);
  boutons->addWidget(BtnFermer);
  auto* listes = new QHBoxLayout;
  auto* g1 = new QGroupBox(S("Passages enregistrés"));
  (new QVBoxLayout(g1))->addWidget(ListeEnregistres);
  auto* g2 = new QGroupBox(S("Refus"));
  (new QVBoxLayout(g2))->addWidget(ListeRefuses);
  listes->addWidget(g1);
  listes->addWidget(g2);
  auto* haut = new QHBoxLayout;
  haut->addWidget(groupe, 3);
  auto* droite = new QVBoxLayout;
  droite->addLayout(saisie);
  droite->addStretch(1);
  droite->addLayout(boutons);
  haut->addLayout(droite, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(haut, 3);
  layout->addLayout(listes, 2);
  resize(900, 620);

  // A profile without the manual passages looks at the selection only.
  BtnEnregistrer->setEnabled(FonctionAccordee(FonctionPassagesManuels));
  // EnregistrerClick throws on wrong input; the guarded slot keeps the exception from leaving
  // through Qt's event loop and has its text shown to the user.
  connect(BtnEnregistrer, &QPushButton::clicked, this, GuardedSlot([this] { EnregistrerClick(); }));
  connect(BtnFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

TFormPassagesManuels_MultiIndividus::~TFormPassagesManuels_MultiIndividus() = default;

// The steps go from right to question to inputs to recording. An input error is thrown before the
// two lists are cleared, so the result of the previous run stays on screen until a new one has
// been obtained.
void TFormPassagesManuels_MultiIndividus::EnregistrerClick() {
  // Asked again although the button is disabled without this right: the method is public and can
  // be called without the button.
  ExigerDroitFonction(FonctionPassagesManuels);
  if (!ConfirmerOuiNon(S("Confirmer la création de passages ?"), true)) return;
  // currentData() has no value when nothing is selected, so an index of -1 is turned into 0
  // explicitly, and the next line rejects it.
  const int prestation = ComboPrestation->currentIndex() < 0 ? 0 : ComboPrestation->currentData().toInt();
  if (prestation <= 0) throw TSaisieException(S("ComboPrestation"), S("Renseigner une prestation"));
  // Every passage takes this hour: one that is not an hour stops before any of them.
  const QTime heure = QTime::fromString(editHeure->text(), S("hh:mm"));
  // "hh:mm" wants two digits on both sides and a real time of day: "25:90" and "12:3" give an
  // invalid QTime, "12:00" passes.
  if (!heure.isValid())
    throw TSaisieException(S("editHeure"), S("« %1 » n'est pas une heure correcte").arg(editHeure->text()));
  const auto l = regles_.CreerPassages(FrameSelection->GetSQLCondition(false), CheckBoxNotAlreadyPasser->isChecked(),
                                       prestation, editDate->date(), heure);
  ListeEnregistres->clear();
  ListeEnregistres->addItems(l.Enregistres);
  ListeRefuses->clear();
  ListeRefuses->addItems(l.Refuses);
  // Both lists are empty when the selection held nobody to record, for instance when everybody in
  // it has already passed. A message replaces the result window then.
  if (l.Enregistres.isEmpty() && l.Refuses.isEmpty()) {
    AfficheMessage(S("Aucun passage enregistré"));
    return;
  }
  if (AfficherResultat) AfficherResultat(TPassagesMultiples::TexteCreation(l));
}

// ---------------------------------------------------------------- "Ajouter des repas"

namespace {
// The list is created without a parent; the page or layout that receives it becomes its owner.
TZylDatasetCheckListBox* liste(const char* nom, const char* champ) {
  auto* l = nomme(new TZylDatasetCheckListBox, nom);
  l->SetFieldname(S(champ));
  return l;
}

// A selection page: its list and the two buttons.
QWidget* page(QWidget* contenu, const std::function<void(bool)>& cocher) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->addWidget(contenu, 1);
  auto* b = new QHBoxLayout;
  auto* tout = new QPushButton(S("Tout sélectionner"));
  auto* rien = new QPushButton(S("Ne rien sélectionner"));
  // The function is captured by copy because the reference dies with this call. Using the page as
  // context object ends the connection when the page is destroyed.
  QObject::connect(tout, &QPushButton::clicked, w, [cocher] { cocher(true); });
  QObject::connect(rien, &QPushButton::clicked, w, [cocher] { cocher(false); });
  b->addWidget(tout);
  b->addWidget(rien);
  l->addLayout(b);
  return w;
}
}  // namespace

TFormAjouterPassages::TFormAjouterPassages(QWidget* parent, TPassagesMultiples regles)
    : TFModelEtat(parent), regles_(regles) {
  setObjectName(S("FormAjouterPassages"));
  setWindowTitle(S("Ajouter des repas"));
  // Has to come before the next line, which reads the connection from regles_.DataSet: that
  // pointer is null until then when the caller gave no datasets.
  completer(regles_, passages_);
  // The list works on the same connection as the decision's datasets, so it reads the passages
  // they have written there.
  Liste.SetConnection(regles_.DataSet->BoundSQLConnection());
  MontrerEtat = [this](Report& etat) { RunReport(this, Liste, etat); };
  AfficherResultat = [](const QStringList& lignes) { TFRichEditInfo::AfficherLignes(lignes, S("Passages"), QString()); };

  PageControl = nomme(new QTabWidget, "PageControl");
  ListBox1 = liste("ListBox1", "INDIVIDU.ETABLISSEMENT");
  FrameDivisions = nomme(new TFrameListBox_Division, "FrameDivisions");
  ListBox3 = liste("ListBox3", "INDIVIDU.regime");
  ListBox4 = liste("ListBox4", "INDIVIDU.statut");
  // Builds the function behind a page's two buttons: true checks everything, false unchecks
  // everything. The inner lambda copies the pointer, so it stays usable after the constructor has
  // returned.
  const auto cocherListe = [](TZylDatasetCheckListBox* l) {
    return [l](bool c) { c ? l->CheckAll() : l->Items().UnCheckAll(); };
  };
  PageControl->addTab(page(ListBox1, cocherListe(ListBox1)), S("Etablissements"));
  PageControl->addTab(FrameDivisions, S("Divisions"));
  PageControl->addTab(page(ListBox3, cocherListe(ListBox3)), S("Régimes"));
  PageControl->addTab(page(ListBox4, cocherListe(ListBox4)), S("Statuts"));

  ZyldateEdit = nomme(new QDateEdit(QDate::currentDate()), "ZyldateEdit");
  ZyldateEdit->setDisplayFormat(S("dd/MM/yyyy"));
  ZyldateEdit->setCalendarPopup(true);
  ZylComboBoxJour = nomme(new QComboBox, "ZylComboBoxJour");
  const char* jours[] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
  // The data follows Qt's numbering, Monday 1 to Sunday 7, and the index is one less.
  for (int i = 0; i < 7; ++i) ZylComboBoxJour->addItem(S(jours[i]), i + 1);
  // Display only: the day is derived from the date and cannot be chosen against it.
  ZylComboBoxJour->setEnabled(false);
  ComboBoxRepas = nomme(new QComboBox, "ComboBoxRepas");
  auto* tri = nomme(new QGroupBox(S("Tri d'impression")), "RadioGroup");
  RadioGroup = new QButtonGroup(this);
  auto* lt = new QVBoxLayout(tri);
  // The bound has to match the number of rows in Tris. Using the row as button id lets Ordre() and
  // Tri() find their text from checkedId().
  for (int i = 0; i < 5; ++i) {
    auto* r = new QRadioButton(S(Tris[i][0]), tri);
    RadioGroup->addButton(r, i);
    lt->addWidget(r);
  }
  RadioGroup->button(0)->setChecked(true);
  BtnVisualiser = nomme(new QPushButton(S("Visualiser")), "BtnVisualiser");
  BtnAjouter = nomme(new QPushButton(S("Ajouter un passage à chaque individu")), "BtnAjouter");
  BtnAfficherResultat = nomme(new QPushButton(S("(Re) Afficher le résultat")), "BtnAfficherResultat");
  // There is no result to show again until AjouterClick has filled Resultat.
  BtnAfficherResultat->setEnabled(false);
  CheckBoxEnregistres = nomme(new QCheckBox(S("Passages enregistrés")), "CheckBoxEnregistres");
  CheckBoxNonEnregistres = nomme(new QCheckBox(S("Passages non enregistrés")), "CheckBoxNonEnregistres");
  CheckBoxEnregistres->setChecked(true);
  CheckBoxNonEnregistres->setChecked(true);
  MemoEnregistres = nomme(new QPlainTextEdit, "MemoEnregistres");
  MemoRefuses = nomme(new QPlainTextEdit, "MemoRefuses");
  MemoEnregistres->setReadOnly(true);
  MemoRefuses->setReadOnly(true);
  LabelEnregistres = nomme(new QLabel(S("0")), "LabelEnregistres");
  LabelRefuses = nomme(new QLabel(S("0")), "LabelRefuses");

  auto* saisie = new QFormLayout;
  saisie->addRow(S("Date"), ZyldateEdit);
  saisie->addRow(S("Jour"), ZylComboBoxJour);
  saisie->addRow(S("Repas"), ComboBoxRepas);
  auto* droite = new QVBoxLayout;
  // The archive box and its "..." button take the top right corner of a
  // report form: the inputs start below them.
  droite->addSpacing(ArchiveEtat_Frame1->sizeHint().height());
  droite->addLayout(saisie);
  droite->addWidget(tri);
  droite->addWidget(BtnVisualiser);
  droite->addWidget(BtnAjouter);
  droite->addWidget(BtnAfficherResultat);
  droite->addWidget(CheckBoxEnregistres);
  droite->addWidget(CheckBoxNonEnregistres);
  droite->addStretch(1);
  auto* haut = new QHBoxLayout;
  haut->addWidget(PageControl, 3);
  haut->addLayout(droite, 2);
  auto* memos = new QHBoxLayout;
  auto* ge = new QGroupBox(S("Passages enregistrés"));
  auto* lge = new QVBoxLayout(ge);
  lge->addWidget(LabelEnregistres);
  lge->addWidget(MemoEnregistres);
  auto* gr = new QGroupBox(S("Passages non enregistrés"));
  auto* lgr = new QVBoxLayout(gr);
  lgr->addWidget(LabelRefuses);
  lgr->addWidget(MemoRefuses);
  memos->addWidget(ge);
  memos->addWidget(gr);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(haut, 3);
  layout->addLayout(memos, 2);
  resize(900, 640);

  // Keeps the day in step with the date: 3 February 2025 is a Monday, dayOfWeek() gives 1, and
  // index 0 shows "lundi".
  connect(ZyldateEdit, &QDateEdit::dateChanged, this,
          [this](QDate d) { ZylComboBoxJour->setCurrentIndex(d.dayOfWeek() - 1); });
  connect(BtnVisualiser, &QPushButton::clicked, this, GuardedSlot([this] { VisualiserClick(); }));
  // A profile without the manual passages prints the missing meals only.
  BtnAjouter->setEnabled(FonctionAccordee(FonctionPassagesManuels));
  connect(BtnAjouter, &QPushButton::clicked, this, GuardedSlot([this] { AjouterClick(); }));
  connect(BtnAfficherResultat, &QPushButton::clicked, this, GuardedSlot([this] { AfficherResultatClick(); }));
  // Last, because it fills widgets created above.
  remplir();
}

TFormAjouterPassages::~TFormAjouterPassages() = default;

// Loads the lists and sets the starting choices. The day is set here by hand because dateChanged
// is not emitted for the date the editor was constructed with.
void TFormAjouterPassages::remplir() {
  TZylClientDataSet etablissements, regimes, statuts;
  regles_.OuvrirListes(etablissements, regimes, statuts);
  ListBox1->LoadOpenDataset(etablissements);
  ListBox3->LoadOpenDataset(regimes);
  ListBox4->LoadOpenDataset(statuts);
  for (auto* l : {ListBox1, ListBox3, ListBox4}) l->CheckAll();
  ZylComboBoxJour->setCurrentIndex(ZyldateEdit->date().dayOfWeek() - 1);
  remplirCombo(ComboBoxRepas, regles_.Repas());
  // Selects the meal whose id is 2, not the second row. If there is no such meal, findData() gives
  // -1, nothing is selected and Repas() returns 0.
  ComboBoxRepas->setCurrentIndex(ComboBoxRepas->findData(2));
  PageControl->setCurrentIndex(0);
}

// 0 stands for no meal, the value the query of the missing meals expects in that case.
int TFormAjouterPassages::Repas() const {
  return ComboBoxRepas->currentIndex() < 0 ? 0 : ComboBoxRepas->currentData().toInt();
}

// The neutral " 1 = 1 " lets conditions be appended without knowing which comes first. The
// establishment filter is built in a separate empty string and joined by " and " only if it has
// text. The other three are appended as they come, so with `true` they have to bring their own "
// and ".
QString TFormAjouterPassages::GetRequestWhere() const {
  QString where = S(" 1 = 1 ");
  QString etab;
  TFModelEtat::AjouterFiltreEtablissement(etab, ListBox1->Rules());
  if (!etab.isEmpty()) where += S(" and ") + etab;
  where += FrameDivisions->GetWhere(true);
  where += ListBox3->GetSQLCondition(true);
  where += ListBox4->GetSQLCondition(true);
  return where;
}

// checkedId() is -1 when no button is checked; std::max turns that into row 0, the sort by name,
// instead of reading before the table.
QString TFormAjouterPassages::Ordre() const { return S(Tris[std::max(0, RadioGroup->checkedId())][1]); }
QString TFormAjouterPassages::Tri() const { return S(Tris[std::max(0, RadioGroup->checkedId())][0]); }

QString TFormAjouterPassages::Selections() const {
  // Without a meal the text stays empty, so no "Repas : " label is passed without a name after it.
  const QString repas = Repas() > 0 ? S("Repas : ") + ComboBoxRepas->currentText() : QString();
  return TPassagesMultiples::TexteSelections({ListBox1->GetSelectionLabel(S("\r\n")),
                                              FrameDivisions->GetSelectionLabel(S("\r\n")),
                                              ListBox3->GetSelectionLabel(S("\r\n")),
                                              ListBox4->GetSelectionLabel(S("\r\n"))},
                                             repas, ZyldateEdit->date());
}

// The list is opened again on every call with the current inputs, then bound to the template
// before it is displayed. AjouterClick relies on this to leave Liste open on the individuals just
// shown.
void TFormAjouterPassages::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  TPassagesMultiples::OuvrirRepasManquants(Liste, ZyldateEdit->date(), Repas(), GetRequestWhere(), Ordre());
  // A folder set in DossierEtats takes precedence; an empty one leaves the choice of the
  // template's location to ChargerEtat.
  Report& etat = DossierEtats.isEmpty()
                     ? ChargerEtat(S("Passages\\ListeTheorique"))
                     : ChargerEtatChemin(ReportPath::resolve(DossierEtats, S("Passages\\ListeTheorique")));
  TPassagesMultiples::LierEtat(etat, Liste, Tri(), windowTitle(), Selections());
  if (MontrerEtat) MontrerEtat(etat);
}

// Lists and shows the individuals first, then asks, then adds a passage for the rows of that same
// list. The list is therefore never older than the click.
void TFormAjouterPassages::AjouterClick() {
  ExigerDroitFonction(FonctionPassagesManuels);
  VisualiserClick();
  // Nobody to add: no question is asked, and the result of an earlier run is left as it was.
  if (Liste.IsEmpty()) return;
  if (!ConfirmerOuiNon(S("Confirmer l'ajout d'un passage pour ces individus ?"), true)) return;
  // Cleared only after a yes, so answering no keeps the previous result visible.
  MemoEnregistres->clear();
  MemoRefuses->clear();
  // Kept in a member so that the result window can be opened again without recording anything.
  Resultat = regles_.AjouterRepas(Liste, ZyldateEdit->date(), Repas());
  MemoEnregistres->setPlainText(Resultat.Enregistres.join(QLatin1Char('\n')));
  MemoRefuses->setPlainText(Resultat.Refuses.join(QLatin1Char('\n')));
  // Counts entries of the result, not lines of the memo.
  LabelEnregistres->setText(QString::number(Resultat.Enregistres.size()));
  LabelRefuses->setText(QString::number(Resultat.Refuses.size()));
  BtnAfficherResultat->setEnabled(true);
  AfficherResultatClick();
}

// The two boxes are read at each call, so changing them and clicking again shows another part of
// the same result.
void TFormAjouterPassages::AfficherResultatClick() {
  if (AfficherResultat)
    AfficherResultat(TPassagesMultiples::TexteAjout(Resultat, CheckBoxEnregistres->isChecked(),
                                                    CheckBoxNonEnregistres->isChecked()));
}
