/*
 * Builds and drives the window where a regime is browsed, added, changed and deleted together with
 * its tariff rows, access rules, suspensions and fees. FormCreate reads the context that decides
 * which inputs exist for the user, FormShow opens the list, and rechargerCourant then reloads
 * every page for the current regime. While editing, the inputs write to the row LigneCourante of
 * Tarifs and the grid is redrawn from there; the database is touched when the save runs, inside
 * one transaction. Two flags steer the handlers: Pret is false while code fills the inputs, and
 * Edition is true between add or modify and save or cancel.
 */
#include "access/gestion_regime_form.h"
#include "access/gestion_regime_lectures.h"
#include "admin/references.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/ui/control_tag.h"
#include "access/passages_semaine_frame.h"
#include "access/planning_acces_frame.h"
#include "access/quotient_mois_tarif_frame.h"
#include "access/resa_tarif_form.h"
#include "access/suspension_frame.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "app/data/nav_frame.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "finance/cdm_monnaie.h"
#include "finance/frais_frame.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/help.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/logger.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/grid_zyl.h"
#include "foundation/ui/skin_unit.h"
#include "individuals/fiche/fiche_suppression.h"
#include "individuals/suppression/delete_individu.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/base/sql_quote.h"
#include "platform/db/colonne_existe.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/nomme.h"
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// The grid column an input writes (the Tag it has always carried).
constexpr const char* ProprieteColonne = "Colonne";

// Rewrites what is typed in capitals instead of refusing it: the state is Acceptable whatever the
// text, so typing is not blocked.
class Majuscules : public QValidator {
public:
  using QValidator::QValidator;
  // The text comes by reference and the line edit takes back the altered version, so "Externe"
  // becomes "EXTERNE" as it is typed.
  State validate(QString& texte, int&) const override {
    texte = texte.toUpper();
    return Acceptable;
  }
};

QLabel* label(const QString& texte, QWidget* parent, int x, int y, int w, int h = 22) {
  auto* l = new QLabel(texte, parent);
  l->setGeometry(x, y, w, h);
  return l;
}

// Each entry is one line of the note once construire joins them with line feeds; the empty QString
// gives the blank line between the two remarks.
const QStringList NoteCafetForfait = {S("-Il n'est autorisé qu'un seul passage pour le midi, "),
                                      S("de cafétéria forfait ou de restauration forfait."), QString(),
                                      S("-Le nombre de passages par semaine "),
                                      S("comprend les passages à la restauration forfait .")};
}  // namespace

// regimes_ stays null when there is no cdm(), and the window is still built: methods that can run
// in that state test regimes_ first. Only the controls are made here, FormCreate links them to
// data.
TFGestionRegime::TFGestionRegime(const Creation& creation)
    : TFrmModele(creation), regimes_(cdm() ? &cdm()->RegimeCDS : nullptr) {
  setObjectName(QStringLiteral("FGestionRegime"));
  setWindowTitle(S("Régimes"));
  HelpContext = 9;
  construire();
}

TFGestionRegime::~TFGestionRegime() = default;

// Creates and places the controls without loading any regime. FormCreate, appliquerVisibilite and
// SetEdition then use these pointers without testing them, so a control added to those methods has
// to be created here. FrameMoisCourant is the exception, made on first need.
void TFGestionRegime::construire() {
  resize(760, 700);
  NavFrame1 = new TNavFrame(this);
  NavFrame1->move(8, 8);
  NavFrame1->DBLookupComboBox1->resize(250, NavFrame1->DBLookupComboBox1->height());

  PanelIdentite = nomme(new QWidget(this), "PanelIdentite");
  PanelIdentite->setGeometry(8, 92, 744, 118);
  LabelDesignation = label(S("Désignation"), PanelIdentite, 8, 6, 90);
  DBEdit1 = nomme(new TDBEdit(PanelIdentite), "DBEdit1");
  DBEdit1->setGeometry(104, 6, 300, 22);
  DBEdit1->setValidator(new Majuscules(DBEdit1));
  LabelCode = nomme(label(S("Code GEP"), PanelIdentite, 416, 6, 150), "LabelCode");
  EditGep = nomme(new TDBEdit(PanelIdentite), "EditGep");
  EditGep->setGeometry(570, 6, 100, 22);
  // The list takes the same place as EditGep, at 570, 6. It starts hidden, and appliquerVisibilite
  // decides from the context which of the two is seen.
  DbLookUpSconet = nomme(new QComboBox(PanelIdentite), "DbLookUpSconet");
  DbLookUpSconet->setGeometry(570, 6, 170, 22);
  DbLookUpSconet->hide();
  CheckDroitConstate = nomme(new QCheckBox(S("Droits constatés"), PanelIdentite), "CheckDroitConstate");
  CheckDroitConstate->setGeometry(8, 36, 140, 22);
  CheckPrimeInternat = nomme(new QCheckBox(S("Droit à la prime d'internat"), PanelIdentite), "CheckPrimeInternat");
  CheckPrimeInternat->setGeometry(150, 36, 200, 22);
  CheckResaMultiple =
      nomme(new QCheckBox(S("Réservations multiples autorisées"), PanelIdentite), "CheckResaMultiple");
  CheckResaMultiple->setGeometry(356, 36, 240, 22);
  CheckAntiPassBack = nomme(new QCheckBox(S("Anti pass Time "), PanelIdentite), "CheckAntiPassBack");
  CheckAntiPassBack->setGeometry(600, 36, 140, 22);
  CheckQuotientAffiche = nomme(
      new QCheckBox(S("Afficher le \"Quotient familial\" dans la fiche individuelle"), PanelIdentite),
      "CheckQuotientAffiche");
  CheckQuotientAffiche->setGeometry(8, 62, 400, 22);
  LabelLimiteConso = label(S("Limite consommation ticket"), PanelIdentite, 8, 90, 180);
  EditLimiteConso = nomme(new QLineEdit(PanelIdentite), "LIMITE_CONSO");
  EditLimiteConso->setGeometry(190, 90, 90, 22);
  LabelTva = nomme(label(S("TVA (Cafétéria)"), PanelIdentite, 416, 90, 150), "LabelTva");
  ComboTva = nomme(new QComboBox(PanelIdentite), "ComboTva");
  ComboTva->setGeometry(570, 90, 100, 22);
  FrameNPassages = nomme(new TFrameNPassagesSemMidiSoir(PanelIdentite), "FrameNPassages");
  FrameNPassages->move(416, 60);
  FrameNPassages->hide();

  GroupPassages = nomme(new QGroupBox(S("Nombre de passages par jour"), this), "GroupPassages");
  GroupPassages->setGeometry(8, 212, 744, 54);
  // Makes one caption and input pair: the caption is 120 wide and the input starts 124 after it.
  // The calls step by 186, so the last pair starts at 566 and ends at 740, just inside the 744 of
  // the group.
  const auto passage = [this](const QString& texte, const char* nom, int x, QLabel*& l) {
    l = label(texte, GroupPassages, x, 22, 120);
    auto* e = nomme(new TDBEdit(GroupPassages), nom);
    e->setGeometry(x + 124, 22, 50, 22);
    return e;
  };
  EditPassResto = passage(S("Restauration ticket"), "EditPassResto", 8, LabelPassResto);
  EditPassCafet = passage(S("Caféteria"), "EditPassCafet", 194, LabelPassCafet);
  EditPassAcces = passage(S("Acces"), "EditPassAcces", 380, LabelPassAcces);
  EditPassPhotocop = passage(S("Photocopies"), "EditPassPhotocop", 566, LabelPassPhotocop);

  PageControl1 = nomme(new QTabWidget(this), "PageControl1");
  PageControl1->setTabPosition(QTabWidget::South);
  PageControl1->setGeometry(8, 272, 744, 420);
  TabPrestations = nomme(new QWidget, "TabPrestations");
  TabAcces = nomme(new QWidget, "TabAcces");
  TabSuspensions = nomme(new QWidget, "TabSuspensions");
  TabProduits = nomme(new QWidget, "TabProduits");
  PageControl1->addTab(TabPrestations, S("Prestations"));
  PageControl1->addTab(TabAcces, S("Accès"));
  PageControl1->addTab(TabSuspensions, S("Suspensions"));
  PageControl1->addTab(TabProduits, S("Produits annexes"));

  // ---- "Prestations": the grid, its three lists and the row's page.
  GridTarif = nomme(new TGridZyl(TabPrestations), "GridTarif");
  GridTarif->setGeometry(6, 6, 392, 290);
  GridTarif->SetColCount(TarifGridModel::NbColonnes);
  // The extra row is the grid's title row. The same + 1 comes back wherever a row of Tarifs is
  // turned into a grid row.
  GridTarif->SetRowCount(TarifGridModel::LignesMinimum + 1);
  GridTarif->SetTitle({S("Prestation"), S("Forfait / Ticket"), S("Type paiement")});
  GridTarif->SetColWidth(0, 170);
  GridTarif->SetColWidth(1, 100);
  GridTarif->SetColWidth(2, 110);
  GridTarif->setSelectionBehavior(QAbstractItemView::SelectRows);
  GridTarif->setSelectionMode(QAbstractItemView::SingleSelection);
  // The other columns are the row's working values: seen only when debugging.
  const bool debug = IsDebugMode();
  for (int c = 3; c < TarifGridModel::NbColonnes; ++c) {
    GridTarif->SetColWidth(c, 60);
    GridTarif->setColumnHidden(c, !debug);
  }
  GridTarif->setHorizontalScrollBarPolicy(debug ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // The grid's key presses go through eventFilter, which is how the Delete key reaches
  // GridTarifKeyDown.
  GridTarif->installEventFilter(this);

  PanelListes = nomme(new QWidget(TabPrestations), "PanelListes");
  PanelListes->setGeometry(6, 300, 392, 90);
  label(S("Prestation"), PanelListes, 0, 2, 110);
  ComboAllPrestation = nomme(new QComboBox(PanelListes), "ComboAllPrestation");
  ComboAllPrestation->setGeometry(112, 2, 278, 22);
  label(S("Forfait / Ticket"), PanelListes, 0, 30, 110);
  ComboForfait = nomme(new QComboBox(PanelListes), "ComboForfait");
  ComboForfait->setGeometry(112, 30, 278, 22);
  label(S("Type paiement"), PanelListes, 0, 58, 110);
  ComboTypePaiement = nomme(new QComboBox(PanelListes), "ComboTypePaiement");
  ComboTypePaiement->setGeometry(112, 58, 278, 22);
  // ControlSaisieClick reads this property to know which column to write. The two other lists have
  // handlers of their own and need no column.
  ComboTypePaiement->setProperty(ProprieteColonne, int(TarifGridModel::ColPaiement));

  LabelPrestationCaption = nomme(new QLabel(TabPrestations), "LabelPrestationCaption");
  LabelPrestationCaption->setGeometry(408, 6, 320, 22);
  QFont gras = LabelPrestationCaption->font();
  gras.setBold(true);
  LabelPrestationCaption->setFont(gras);
  Notebook = nomme(new QStackedWidget(TabPrestations), "Notebook");
  Notebook->setGeometry(404, 30, 330, 250);
  PageVide = nomme(new QWidget, "PageVide");
  PageResto = nomme(new QWidget, "PageResto");
  PageCafet = nomme(new QWidget, "PageCafet");
  PagePhotocop = nomme(new QWidget, "PagePhotocop");
  for (QWidget* p : {PageVide, PageResto, PageCafet, PagePhotocop}) Notebook->addWidget(p);
  // Browsing disables the pages' inputs one by one, never the notebook or a
  // page: the current month's strip on the restaurant page stays usable.
  for (QWidget* w : std::initializer_list<QWidget*>{Notebook, PageVide, PageResto, PageCafet, PagePhotocop}) SetTag(w, -9);

  // Makes an input tied to one grid column. The property serves both ways: GridTarifSelectCell
  // reads it to show the cell and ControlSaisieClick reads it to write the cell, so an input
  // without it would act on column 0.
  const auto edit = [](QWidget* parent, const char* nom, int colonne, int x, int y, int w) {
    auto* e = nomme(new QLineEdit(parent), nom);
    e->setGeometry(x, y, w, 22);
    e->setProperty(ProprieteColonne, colonne);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
  };
  // Restaurant: three quarters of price, days and direct debit.
  LabelTitreTarif = nomme(label(S("Tarif"), PageResto, 90, 0, 80), "LabelTitreTarif");
  LabelTitreJours = nomme(label(S("Jours"), PageResto, 176, 0, 60), "LabelTitreJours");
  LabelTitrePrelevement = nomme(label(S("Prélèvement"), PageResto, 240, 0, 86), "LabelTitrePrelevement");
  static const char* const noms[] = {"Mask4", "Mask5", "Mask6", "Mask7", "Mask8", "Mask9", "Mask10", "Mask11", "Mask12"};
  for (int t = 0; t < 3; ++t) {
    label(S("Trimestre ") + QString::number(t + 1), PageResto, 0, 26 + 28 * t, 86);
    // Each quarter takes three consecutive columns: price, days, direct debit. For the second
    // quarter t is 1, so base is ColTarif1 + 3 and its inputs are Mask7, Mask8 and Mask9.
    const int base = TarifGridModel::ColTarif1 + 3 * t;
    // The order of this list matters: input 3 * t + k belongs to column ColTarif1 + 3 * t + k.
    // ControlSaisieClick works out the kind of value from the index modulo 3, and afficherGenre
    // hides days and direct debits the same way.
    MasksTrimestre << edit(PageResto, noms[3 * t], base, 90, 26 + 28 * t, 80)
                   << edit(PageResto, noms[3 * t + 1], base + 1, 176, 26 + 28 * t, 56)
                   << edit(PageResto, noms[3 * t + 2], base + 2, 240, 26 + 28 * t, 80);
    MasksTrimestre[3 * t + 1]->setMaxLength(3);
  }
  label(S("Nb jours autorisés/semaine"), PageResto, 0, 116, 170);
  Mask3 = edit(PageResto, "Mask3", TarifGridModel::ColJoursSemaine, 176, 116, 56);

  // Cafeteria, common room and the other services.
  LabelTarifCafet = nomme(label(S("Tarif forfaitaire"), PageCafet, 0, 0, 170), "LabelTarifCafet");
  // The cafeteria price, the photocopy price and the first quarter's price all use ColTarif1.
  // There is no clash, because a row has one service and only that service's page is shown.
  edtarif1 = edit(PageCafet, "edtarif1", TarifGridModel::ColTarif1, 176, 0, 80);
  LabelMontantMax = nomme(label(S("Montant max repas"), PageCafet, 0, 28, 170), "LabelMontantMax");
  edtarif2 = edit(PageCafet, "edtarif2", TarifGridModel::ColTarif2, 176, 28, 80);
  LabelNJourSem = nomme(label(S("Nb jours autorisés/semaine"), PageCafet, 0, 56, 170), "LabelNJourSem");
  edNJourSem = edit(PageCafet, "edNJourSem", TarifGridModel::ColJoursSemaine, 176, 56, 56);
  MemoCafetForfait = nomme(new QPlainTextEdit(PageCafet), "MemoCafetForfait");
  MemoCafetForfait->setGeometry(0, 0, 326, 100);
  MemoCafetForfait->setReadOnly(true);
  MemoCafetForfait->setPlainText(NoteCafetForfait.join(QLatin1Char('\n')));
  MemoCafetForfait->hide();
  // Photocopier.
  label(S("Prix unitaire photocopie"), PagePhotocop, 0, 0, 170);
  EditPhotocopTarif = edit(PagePhotocop, "EditPhotocopTarif", TarifGridModel::ColTarif1, 176, 0, 80);
  label(S("Photocopies gratuites"), PagePhotocop, 0, 28, 170);
  // The number of free copies is kept in the ColJour1 column, and ControlSaisieClick therefore
  // checks it as a count and not as an amount.
  EditPhotocopGratuit = edit(PagePhotocop, "EditPhotocopGratuit", TarifGridModel::ColJour1, 176, 28, 80);

  CBDebitResa = nomme(new QCheckBox(S("Débit à la réservation"), TabPrestations), "CBDebitResa");
  CBDebitResa->setGeometry(408, 286, 200, 22);
  LabelResaBloquant = nomme(label(S("Réservation bloquante"), TabPrestations, 408, 312, 150), "LabelResaBloquant");
  BoutonResaBloquant = nomme(new QPushButton(S("..."), TabPrestations), "BoutonResaBloquant");
  BoutonResaBloquant->setGeometry(560, 312, 30, 22);
  CheckBoxQuotientFamilial = nomme(new QCheckBox(S("Quotient familial"), TabPrestations), "CheckBoxQuotientFamilial");
  CheckBoxQuotientFamilial->setGeometry(408, 338, 160, 22);
  CheckBoxBoissonAdd = nomme(new QCheckBox(S("Ajouter une boisson"), TabPrestations), "CheckBoxBoissonAdd");
  CheckBoxBoissonAdd->setGeometry(580, 338, 150, 22);

  // ---- The other pages.
  auto* accesLayout = new QVBoxLayout(TabAcces);
  accesLayout->setContentsMargins(4, 4, 4, 4);
  // The planning with public holidays is chosen once, when the window is built. The test on cdm()
  // comes first so that the setting is not asked for without it.
  if (cdm() && TFPlanningAccesFerie::UseFerieOnAcces()) PlanningAcces = new TFPlanningAccesFerie(TabAcces);
  else PlanningAcces = new TFPlanningAcces(TabAcces);
  accesLayout->addWidget(PlanningAcces);
  // From here on the code speaks to plan_ and no longer needs to know which of the two plannings
  // was made.
  plan_ = std::make_unique<TPlanningAccesOrFerie>(PlanningAcces);

  auto* suspLayout = new QVBoxLayout(TabSuspensions);
  suspLayout->setContentsMargins(4, 4, 4, 4);
  FSuspension = nomme(new TFSuspension(TabSuspensions), "FSuspension");
  suspLayout->addWidget(FSuspension);

  auto* fraisLayout = new QVBoxLayout(TabProduits);
  fraisLayout->setContentsMargins(4, 4, 4, 4);
  FraisFrame = new TFraisFrame(TabProduits);
  fraisLayout->addWidget(FraisFrame);
  fraisLayout->addStretch();
}

// ---------------------------------------------------------------- creation

void TFGestionRegime::lireContexte() {
  TZylClientDataSet& q = requete_;
  TOptionsTarif o = LecturesRegime::OptionsTarif(q);
  const TCDMMonnaie* monnaie = CDMMonnaie();
  o.QuotientFamilial = monnaie && monnaie->UseQuotientFamilial();
  o.BoissonAdd = cdm() && cdm()->BoissonAddActif();
  Tarifs.SetOptions(o);

  TContexteRegime& c = Contexte;
  c.ServicesUtilises.clear();
  // Without CDMMonnaie() no service can be ruled out, so all nine numbers are kept. Number 6 is
  // not in the list and so never enters ServicesUtilises here.
  for (int s : {1, 2, 3, 4, 5, 7, 8, 9, 10})
    if (!monnaie || monnaie->IsServiceUtilise(s)) c.ServicesUtilises.insert(s);
  LecturesRegime::LireParametres(q, c);
  // Closed first because the next line opens it again only when one of the two settings asks for
  // it; otherwise an earlier list would stay open.
  sconet_.Close();
  c.TableSconet = (c.QuotientFamilialOgil || c.Isc) &&
                  LecturesRegime::OuvrirRegimesImportes(sconet_, c.QuotientFamilialOgil);
  c.QuotientFamilial = o.QuotientFamilial;
  try {
    // A failed look-up counts as an absent column, so the rest of the context is still read
    // instead of the whole method being abandoned.
    c.ColonneQuotientAffiche = ColonneExiste(BoundAttachment(q), S("REGIME"), S("QUOTIENT_FAMILIAL_DISPLAYED"));
  } catch (const std::exception&) {
    c.ColonneQuotientAffiche = false;
  }
  c.BoissonAdd = o.BoissonAdd;
  c.CompteurMidiSoir = o.CompteurMidiSoir;
  remplirTva();
  // remplirTva has to run before this test. It puts in a blank entry whatever happens, so a count
  // of 1 means no rate at all and 2 means one real rate.
  c.TauxTva = ComboTva->count() > 1;
  aideQuotient_ = LecturesRegime::AideQuotientNommee(q);
  // An empty ticketOgil_ means that no amount is imposed. GridTarifSelectCell tests has_value()
  // before it replaces and locks the quarter prices.
  ticketOgil_.reset();
  if (c.QuotientFamilialOgil) ticketOgil_ = LecturesRegime::TicketQuotientOgil();
  Visibilite = VisibiliteRegime(c);
}

// Index 0 is the blank entry, which ecrireCases saves as no rate. The texts come from
// MontantToStr, and afficherTva has to format a stored rate the same way to find it again.
void TFGestionRegime::remplirTva() {
  ComboTva->clear();
  ComboTva->addItem(QString());
  for (const Money& taux : LecturesRegime::TauxTva()) ComboTva->addItem(MontantToStr(taux));
}

// Puts the flags of Visibilite on the controls. ecrireCases and VerifierSaisie test several of the
// same flags, so an input hidden here does not overwrite the stored value. The family-quotient box
// is narrowed further for each row by GridTarifSelectCell.
void TFGestionRegime::appliquerVisibilite() {
  const TVisibiliteRegime& v = Visibilite;
  CheckDroitConstate->setVisible(v.DroitsConstates);
  CheckPrimeInternat->setVisible(v.PrimeInternat);
  CheckResaMultiple->setVisible(v.ResaMultiple);
  LabelPassResto->setVisible(v.PassagesResto);
  EditPassResto->setVisible(v.PassagesResto);
  LabelPassCafet->setVisible(v.PassagesCafeteria);
  EditPassCafet->setVisible(v.PassagesCafeteria);
  LabelPassAcces->setVisible(v.PassagesAcces);
  EditPassAcces->setVisible(v.PassagesAcces);
  LabelPassPhotocop->setVisible(v.PassagesPhotocopie);
  EditPassPhotocop->setVisible(v.PassagesPhotocopie);
  CheckBoxQuotientFamilial->setVisible(v.CheckQuotientFamilial && v.BoiteQuotient);
  CheckQuotientAffiche->setVisible(v.QuotientAffiche);
  ComboForfait->setVisible(v.ComboForfait);
  ComboTypePaiement->setVisible(v.ComboTypePaiement);
  LabelCode->setText(v.LabelCode);
  DbLookUpSconet->setVisible(v.LookupCode);
  EditGep->setVisible(v.EditGep);
  // One caption serves both the list and the plain input, so it goes only when neither of them is
  // shown.
  LabelCode->setVisible(v.LookupCode || v.EditGep);
  CheckBoxBoissonAdd->setVisible(v.BoissonAdd);
  PageControl1->setTabVisible(PageControl1->indexOf(TabProduits), v.PageProduits);
  PageControl1->setTabVisible(PageControl1->indexOf(TabSuspensions), v.PageSuspensions);
  CBDebitResa->setVisible(v.DebitResa);
  LabelResaBloquant->setVisible(v.ResaBloquant);
  BoutonResaBloquant->setVisible(v.ResaBloquant);
  LabelLimiteConso->setVisible(v.LimiteConso);
  EditLimiteConso->setVisible(v.LimiteConso);
  CheckAntiPassBack->setVisible(v.AntiPassBack);
  ComboTva->setVisible(v.ComboTva);
  FrameNPassages->setVisible(v.NPassagesSemaine);
  LabelTva->setText(v.LabelTva);
  LabelTarifCafet->setText(v.LabelTarifCafet);
}

// Links the controls to the data. The order is deliberate: the datasets are bound before
// lireContexte reads through requete_ and sconet_, the options are known before the payment list
// is filled, and Visibilite is worked out before it is applied. The handlers are connected at the
// end, once everything they use is in place.
void TFGestionRegime::FormCreate() {
  TFrmModele::FormCreate();
  BindToGlobalConnection(requete_);
  BindToGlobalConnection(tarifsCDS_);
  BindToGlobalConnection(sconet_);
  // Window position: a small screen gets the top left corner.
  if (const QScreen* ecran = screen(); ecran && ecran->geometry().width() <= 1000) move(20, 1);
  if (regimes_) {
    NavFrame1->DBLookupComboBox1->SetListSource(regimes_);
    NavFrame1->DBLookupComboBox1->SetListField(QStringLiteral("DESIGNATION"));
  }
  SetMasterDataSet(regimes_);
  // The window applies the updates itself in NavFrame1ValiderClick, so that the regime and what
  // depends on it share one transaction.
  NavFrame1->AutoApply = false;
  NavFrame1->PremierControle = DBEdit1;
  // Etat is 1 while a regime is being added. "Ajouter" stays enabled then, because
  // NavFrame1AjouterClick first saves the regime under way and then starts the next one.
  NavFrame1->OnChangeEtat = [this](QObject*, bool) {
    if (NavFrame1->Etat == 1) NavFrame1->Ajouter->setEnabled(true);
  };
  // Only these six inputs are tied to a field directly. The check boxes, the consumption limit,
  // the code list and the VAT list are filled by afficherCases and afficherTva and written back by
  // ecrireCases.
  const std::pair<TDBEdit*, const char*> champs[] = {{DBEdit1, "DESIGNATION"},
                                                    {EditGep, "GEP"},
                                                    {EditPassResto, "NPASSAGERESTO"},
                                                    {EditPassCafet, "NPASSAGESCAFETERIA"},
                                                    {EditPassAcces, "NPASSAGESACCES"},
                                                    {EditPassPhotocop, "NPASSAGESPHOTOCOPIE"}};
  for (const auto& [e, champ] : champs) {
    e->SetDataSet(regimes_);
    e->SetDataField(QLatin1String(champ));
  }
  ComboForfait->addItems({TexteTarif::Forfait, TexteTarif::Ticket});
  // An error while reading is shown and the window still opens, with Visibilite and the options as
  // far as they were set.
  try {
    FSuspension->RemplirServices();
    lireContexte();
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
  ComboTypePaiement->clear();
  ComboTypePaiement->addItems({TexteTarif::Prepaiement, TexteTarif::Postpaiement});
  // The third kind of payment is offered only when the options read by lireContexte allow it, so
  // this has to stay after that call.
  if (Tarifs.Options().PostpaiementSiPrelev) ComboTypePaiement->addItem(TexteTarif::PostSiPrelevement);
  appliquerVisibilite();

  NavFrame1->RelierBouton(NavFrame1->Ajouter, GuardedClick([this] { NavFrame1AjouterClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Modifier, GuardedClick([this] { NavFrame1ModifierClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Valider, GuardedClick([this] { NavFrame1ValiderClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Annuler, GuardedClick([this] { NavFrame1AnnulerClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Supprimer, GuardedClick([this] { NavFrame1SupprimerClick(); }));

  connect(GridTarif->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          GuardedSlot([this](const QModelIndex& i, const QModelIndex&) {
            // The grid's model rows start under its title row: row i is the model's row i.
            if (i.isValid()) GridTarifSelectCell(i.row());
          }));
  // The lists use activated, which Qt sends for a choice made by the user and not for
  // setCurrentIndex. GridTarifSelectCell can therefore set them without writing anything to the
  // row.
  connect(ComboAllPrestation, qOverload<int>(&QComboBox::activated), this,
          GuardedSlot([this](int) { ComboAllPrestationClick(); }));
  connect(ComboForfait, qOverload<int>(&QComboBox::activated), this, GuardedSlot([this](int) { ComboForfaitClick(); }));
  connect(ComboTypePaiement, qOverload<int>(&QComboBox::activated), this,
          GuardedSlot([this](int) { ControlSaisieClick(ComboTypePaiement); }));
  // Editing is taken when the input is left or Enter is pressed, not at each key, so a half-typed
  // amount such as "12," is not judged.
  QList<QLineEdit*> saisies = MasksTrimestre;
  saisies << edtarif1 << edtarif2 << EditPhotocopTarif << EditPhotocopGratuit;
  for (QLineEdit* e : saisies)
    connect(e, &QLineEdit::editingFinished, this, GuardedSlot([this, e] { ControlSaisieClick(e); }));
  // The two days-per-week inputs have their own handler because SetJoursSemaine returns the number
  // it kept, which is then shown.
  for (QLineEdit* e : {Mask3, edNJourSem})
    connect(e, &QLineEdit::editingFinished, this, GuardedSlot([this, e] { edNJourSemExit(e); }));
  // One handler for the three row check boxes, with the TarifGridModel setter passed as a member
  // pointer. It listens to clicked and not toggled, so setChecked calls made while a row is being
  // shown write nothing. Edition is not tested because SetEdition disables these boxes while
  // browsing.
  const auto caseLigne = [this](QCheckBox* c, void (TarifGridModel::*ecrire)(int, bool), bool redessiner) {
    connect(c, &QCheckBox::clicked, this, GuardedSlot([this, c, ecrire, redessiner](bool coche) {
              if (!Pret || Tarifs.LigneVide(LigneCourante)) return;
              (Tarifs.*ecrire)(LigneCourante, coche);
              rafraichirLigne(LigneCourante);
              if (redessiner) GridTarifSelectCell(LigneCourante);
              (void)c;
            }));
  };
  caseLigne(CBDebitResa, &TarifGridModel::SetDebitResa, false);
  // The family quotient is the one box that asks for a full redraw: it can turn prices into day
  // counts, show the current month's strip or bring in the OGIL price.
  caseLigne(CheckBoxQuotientFamilial, &TarifGridModel::SetQuotientFamilial, true);
  caseLigne(CheckBoxBoissonAdd, &TarifGridModel::SetBoisson, false);
  connect(BoutonResaBloquant, &QPushButton::clicked, this, GuardedClick([this] { BoutonResaBloquantClick(); }));
  connect(DbLookUpSconet, qOverload<int>(&QComboBox::activated), this, GuardedSlot([this](int) { DbLookUpSconetChange(); }));
  connect(PageControl1, &QTabWidget::currentChanged, this, GuardedSlot([this](int) { PageControl1Change(); }));
}

// ---------------------------------------------------------------- showing and loading

void TFGestionRegime::remplirPrestations() {
  prestations_.clear();
  servicesPrestations_.clear();
  ComboAllPrestation->clear();
  for (const LecturesRegime::TPrestation& p : LecturesRegime::Prestations(Contexte.ServicesUtilises)) {
    prestations_ << std::pair{p.Id, p.Designation};
    servicesPrestations_.insert(p.Id, p.Service);
    ComboAllPrestation->addItem(p.Designation, p.Id);
  }
  // Qt selects the first entry as soon as a list gets one. Going back to -1 keeps a prestation
  // from looking chosen when no row holds it.
  ComboAllPrestation->setCurrentIndex(-1);
}

// Opens the list of regimes and shows the first one. When the window is shown again during an add
// or a change it stops at the Etat test, so what is being typed is kept.
void TFGestionRegime::FormShow() {
  TFrmModele::FormShow();
  if (NavFrame1->Etat != 0) return;
  SetEdition(false);
  ComboForfait->setCurrentIndex(-1);
  if (regimes_) {
    // Reading again would drop pending changes, so an open dataset that still has some is left as
    // it is. A closed one is opened in any case.
    if (!regimes_->Active() || regimes_->ChangeCount() == 0) {
      if (auto* cds = dynamic_cast<TZylClientDataSet*>(regimes_.data())) cds->Reopen();
      else regimes_->Open();
    }
  }
  remplirPrestations();
  if (DbLookUpSconet->isVisible() || Visibilite.LookupCode) {
    DbLookUpSconet->clear();
    // "Aucun" carries empty data, which ecrireCases saves as null. For the others the first column
    // of the imported list is the stored code and the second is the text shown.
    DbLookUpSconet->addItem(S("Aucun"), QString());
    if (sconet_.Active())
      for (sconet_.First(); !sconet_.Eof(); sconet_.Next())
        DbLookUpSconet->addItem(sconet_.Fields(1).AsString(), sconet_.Fields(0).AsString());
  }
  PageControl1->setCurrentIndex(0);
  if (regimes_ && regimes_->Active()) regimes_->First();
  NavFrame1->SynchroniserComboListe();
  NavFrame1->MajBoutons();
  AppliquerDroits(DomaineRegimes);
  // This box only shows the stored value, and ecrireCases does not write it. It is disabled again
  // here because AppliquerDroits has just been called.
  CheckQuotientAffiche->setEnabled(false);
  rechargerCourant();
}

// Returns the id of the current regime, or 0 for none: no dataset, a closed one, no record or a
// null id. An empty dataset is accepted while it is being edited, which is the case when the very
// first regime is added.
int TFGestionRegime::regimeCourant() const {
  if (!regimes_ || !regimes_->Active()) return 0;
  if (regimes_->RecordCount() == 0 && !regimes_->IsEditing()) return 0;
  const Field* id = regimes_->FindField(QStringLiteral("ID"));
  return id && !id->IsNull() ? id->AsInteger() : 0;
}

// Tells whether the regime's dataset has the column, since several are optional. It is also false
// without a dataset, so it can stand before FieldByName as a guard.
bool TFGestionRegime::aColonne(const char* nom) const {
  return regimes_ && regimes_->FindField(QLatin1String(nom)) != nullptr;
}

// Moving to another regime reloads the pages. The changes to ignore are those made while closing,
// while the combo is being synchronised and while a record is edited: a reload at that moment
// would replace the unsaved tariff rows by the stored ones.
void TFGestionRegime::MasterCDSChange(DataSet& dataSet) {
  TFrmModele::MasterCDSChange(dataSet);
  if (Fermeture || NavFrame1->SynchroEnCours || Edition || dataSet.IsEditing()) return;
  rechargerCourant();
}

// Reloads everything shown for the current regime, and also empties the pages' content when there
// is none, since the id is then 0. It is called after showing, moving, saving, cancelling and
// deleting, and expects Edition to be already set to its new value.
void TFGestionRegime::rechargerCourant() {
  const int id = regimeCourant();
  ChargerTarifs();
  afficherCases();
  afficherTva();
  const QStringList ids = [&] {
    QStringList l;
    for (int p : GetPrestationsTarifs()) l << QString::number(p);
    return l;
  }();
  plan_->SetOwnerFilter(QString(), QString::number(id), QString(), QString(), &ids);
  // The save later writes the fees and suspensions through these same two datasets, so they have
  // to be left open on the regime that is on screen.
  if (CDM2()) {
    TZylClientDataSet& frais = CDM2()->FraisLienSDS;
    LecturesRegime::OuvrirFrais(frais, id);
    FraisFrame->Load(frais);
    TZylClientDataSet& suspensions = CDM2()->SuspensionCDS;
    LecturesRegime::OuvrirSuspensions(suspensions, id);
    FSuspension->Charger(suspensions);
  }
  if (Visibilite.NPassagesSemaine) FrameNPassages->Charger(id);
}

// Reads the tariffs twice for two uses. tarifsCDS_ stays open as the dataset that Enregistrer
// writes through, while the temporary query, built from the services and options in use, fills the
// rows of Tarifs that the grid shows and the inputs edit.
void TFGestionRegime::ChargerTarifs() {
  const int id = regimeCourant();
  LecturesRegime::OuvrirTarifs(tarifsCDS_, id);
  TZylClientDataSet lecture;
  BindToGlobalConnection(lecture);
  lecture.OpenSQL(TarifGridModel::SqlChargerTarifs(id, QList<int>(Contexte.ServicesUtilises.begin(),
                                                                   Contexte.ServicesUtilises.end()),
                                                   Tarifs.Options()));
  Tarifs.ChargerTarifs(lecture);
  lecture.Close();
  remplirGrille();
  // Grid row 1 is the first row under the titles, row 0 of Tarifs.
  GridTarif->SetCurrentCell(0, 1);
  // Called directly because Qt does not send currentRowChanged when the current row stays the
  // same, and the inputs would then keep the values of the previous regime.
  GridTarifSelectCell(0);
}

// Sizes the grid to the rows of Tarifs plus the title row, then copies them all. It does not touch
// the selection; callers choose the row afterwards.
void TFGestionRegime::remplirGrille() {
  GridTarif->SetRowCount(Tarifs.NbLignes() + 1);
  for (int i = 0; i < Tarifs.NbLignes(); ++i) rafraichirLigne(i);
}

// Copies row i of Tarifs to grid row i + 1. With 11 grid rows, numbered 0 to 10, row 10 would need
// grid row 11, so the grid is enlarged first.
void TFGestionRegime::rafraichirLigne(int i) {
  if (i + 1 >= GridTarif->RowCount()) GridTarif->SetRowCount(Tarifs.NbLignes() + 1);
  for (int c = 0; c < TarifGridModel::NbColonnes; ++c) GridTarif->SetCells(c, i + 1, Tarifs.Texte(i, c));
}

// Shows the values that have no data-aware control. Without a current regime r is null, and then
// the boxes are cleared and the limit is blank, so nothing of the previous regime remains on
// screen.
void TFGestionRegime::afficherCases() {
  const DataSet* r = regimes_ && regimes_->Active() && regimeCourant() ? regimes_.data() : nullptr;
  // A box is ticked only for a stored 1: a missing column, a null or another number leaves it
  // clear.
  const auto un = [&](const char* nom) {
    const Field* f = r ? r->FindField(QLatin1String(nom)) : nullptr;
    return f && !f->IsNull() && f->AsInteger() == 1;
  };
  CheckDroitConstate->setChecked(un("DROITCONSTATE"));
  CheckPrimeInternat->setChecked(un("PRIMEINTERNAT"));
  CheckResaMultiple->setChecked(un("RESA_MULTIPLE"));
  CheckQuotientAffiche->setChecked(un("QUOTIENT_FAMILIAL_DISPLAYED"));
  CheckAntiPassBack->setChecked(un("ANTI_PASS_BACK"));
  const Field* limite = r ? r->FindField(QStringLiteral("LIMITE_CONSO")) : nullptr;
  EditLimiteConso->setText(limite && !limite->IsNull() ? MontantToStr(limite->AsMoney()) : QString());
  const QString code = [&] {
    const Field* f = r ? r->FindField(Contexte.QuotientFamilialOgil ? QStringLiteral("REGIME_OGIL")
                                                                     : QStringLiteral("REGIME_SCONET"))
                       : nullptr;
    return f ? f->AsString() : QString();
  }();
  const int i = DbLookUpSconet->findData(code);
  // A code that is not in the list shows the first entry, "Aucun". When the list was never filled
  // there is no entry 0, hence -1.
  DbLookUpSconet->setCurrentIndex(i >= 0 ? i : (DbLookUpSconet->count() > 0 ? 0 : -1));
}

// The rate is found by its text, in the same format as remplirTva. A null or zero rate, or one
// that is not in the list, leaves the list without a selection.
void TFGestionRegime::afficherTva() {
  const Field* taux = regimes_ && regimes_->Active() && regimeCourant() ? regimes_->FindField(QStringLiteral("TAUX_TVA"))
                                                                         : nullptr;
  int index = -1;
  if (taux && !taux->IsNull() && !taux->AsMoney().isZero()) index = ComboTva->findText(MontantToStr(taux->AsMoney()));
  ComboTva->setCurrentIndex(index);
}

// The regime's own values the window keeps outside data-aware controls.
void TFGestionRegime::ecrireCases() {
  // A column that the dataset does not have is skipped, so the same code works with and without
  // the optional columns. The record must already be in edit state, which the add and modify
  // buttons see to.
  const auto ecrire = [&](const char* nom, const QVariant& v) {
    if (Field* f = regimes_->FindField(QLatin1String(nom))) f->SetValue(v);
  };
  // Each value is written only when its box is offered. A hidden box says nothing about the
  // regime, and its stored value is left alone.
  if (Visibilite.DroitsConstates) ecrire("DROITCONSTATE", CheckDroitConstate->isChecked() ? 1 : 0);
  if (Visibilite.PrimeInternat) ecrire("PRIMEINTERNAT", CheckPrimeInternat->isChecked() ? 1 : 0);
  if (Visibilite.ResaMultiple) ecrire("RESA_MULTIPLE", CheckResaMultiple->isChecked() ? 1 : 0);
  if (Visibilite.AntiPassBack) ecrire("ANTI_PASS_BACK", CheckAntiPassBack->isChecked() ? 1 : 0);
  if (Visibilite.LimiteConso) {
    QString t = EditLimiteConso->text();
    // Both decimal signs are accepted: "12.5" is read as "12,5", as in VerifierSaisie.
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    const std::optional<Money> m = LireMontantTarif(t);
    if (Field* f = regimes_->FindField(QStringLiteral("LIMITE_CONSO"))) {
      if (m) f->SetAsMoney(*m);
      else f->Clear();
    }
  }
  if (Visibilite.LookupCode) {
    const QString code = DbLookUpSconet->currentData().toString();
    // Both the empty data and the word "Aucun", in any case, stand for no code and are saved as
    // null.
    const bool vide = code.isEmpty() || code.compare(QLatin1String("Aucun"), Qt::CaseInsensitive) == 0;
    ecrire(Contexte.QuotientFamilialOgil ? "REGIME_OGIL" : "REGIME_SCONET", vide ? QVariant() : QVariant(code));
  } else if (aColonne("REGIME_SCONET")) {
    const QString code = regimes_->FieldByName(QStringLiteral("REGIME_SCONET")).AsString().trimmed();
    if (code.isEmpty() || code.compare(QLatin1String("Aucun"), Qt::CaseInsensitive) == 0) ecrire("REGIME_SCONET", QVariant());
  }
  if (aColonne("REGIME_OGIL") && regimes_->FieldByName(QStringLiteral("REGIME_OGIL")).AsString().isEmpty())
    ecrire("REGIME_OGIL", QVariant());
  // isVisibleTo(this) asks whether the list would be seen once the window is, so the answer does
  // not depend on the window being on screen at that moment.
  if (ComboTva->isVisibleTo(this) && aColonne("TAUX_TVA")) {
    // Index 0 is the blank entry and -1 is no selection: both are saved as a null rate.
    const QString t = ComboTva->currentIndex() > 0 ? ComboTva->currentText() : QString();
    ecrire("TAUX_TVA", t.isEmpty() ? QVariant() : QVariant(StrToFloatSouple(t).toString(2)));
  }
}

// ---------------------------------------------------------------- the tariff rows

void TFGestionRegime::afficherGenre(const TLigneTarif& l) {
  const bool forfait = l.Genre == TexteTarif::Forfait;
  const bool jours = Tarifs.ModeJours(LigneCourante);
  if (l.Service == 1) {
    // Family-quotient flat rates count days in the price column.
    LabelTitreTarif->setText(jours ? S("Jours") : S("Tarif"));
    LabelTitreJours->setVisible(forfait && !jours);
    const bool prelevement = forfait || l.Genre == TexteTarif::Ticket;
    LabelTitrePrelevement->setVisible(prelevement);
    for (int t = 0; t < 3; ++t) {
      MasksTrimestre[3 * t + 1]->setVisible(forfait && !jours);
      MasksTrimestre[3 * t + 2]->setVisible(prelevement);
    }
    afficherMoisCourant(l);
  } else if (l.Service == 5 || l.Service == 9) {
    // A cafeteria flat rate has no price to type: the note takes the place of the inputs, which
    // lie in the same area of the page.
    MemoCafetForfait->setVisible(forfait);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelTarifCafet, edtarif1, LabelMontantMax, edtarif2, LabelNJourSem,
                                                      edNJourSem})
      w->setVisible(!forfait);
  }
}

// Shows the current month's strip for a family-quotient row when quotients are handled by month.
// The strip is made at the first row that needs it, then hidden and reused, which is why
// FrameMoisCourant may be null elsewhere.
void TFGestionRegime::afficherMoisCourant(const TLigneTarif& l) {
  const TCDMMonnaie* monnaie = CDMMonnaie();
  const bool mois = Tarifs.Options().QuotientFamilial && monnaie && monnaie->UseQuotientFamilialMois();
  if (!mois || !l.QuotientFamilial) {
    if (FrameMoisCourant) FrameMoisCourant->hide();
    return;
  }
  if (!FrameMoisCourant) {
    FrameMoisCourant = nomme(new TQuotientMoisCourantTarifFrame(PageResto), "FrameMoisCourant");
    // The strip is 100 narrower than the page, so a page 330 wide gives 230. At 300 or less the
    // rest would be 200 at most, and 230 is used instead.
    FrameMoisCourant->setGeometry(0, 146, PageResto->width() - 100 > 200 ? PageResto->width() - 100 : 230, 85);
    FrameMoisCourant->OnConfiguration = GuardedSlot([this] { MoisCourantConfigure(); });
    SetTag(FrameMoisCourant->ButtonQuotientsMois, -9);
  }
  FrameMoisCourant->Charger(l.TarifId);
  FrameMoisCourant->show();
  FrameMoisCourant->setEnabled(true);
}

// The month's real days become the row's three quarter prices (day counts),
// while the regime is being edited only: the dialog is also open to a regime
// that is only looked at, whose prices must then stay what is stored.
void TFGestionRegime::MoisCourantConfigure() {
  if (!FrameMoisCourant || !Edition || Tarifs.LigneVide(LigneCourante)) return;
  const QString jours = QString::number(FrameMoisCourant->GetNJour());
  for (int t = 0; t < 3; ++t) {
    // Goes to the price columns of the three quarters, ColTarif1, + 3 and + 6. With 18 days, each
    // of the three receives "18", and the input then shows the text as the row keeps it.
    Tarifs.SetTexte(LigneCourante, TarifGridModel::ColTarif1 + 3 * t, jours);
    MasksTrimestre[3 * t]->setText(Tarifs.Texte(LigneCourante, TarifGridModel::ColTarif1 + 3 * t));
  }
  rafraichirLigne(LigneCourante);
}

// Makes a row current and redraws all its inputs from Tarifs. It is also called on the row already
// current, after a change of kind, of quotient or of Edition, because those decide what is shown
// and enabled. An index without a prestation gives the empty page and clears the three lists.
void TFGestionRegime::GridTarifSelectCell(int ligne) {
  // Until Pret is true again, the input handlers return at once. Otherwise leaving an input while
  // the page changes could write the old row's text into the new row. Both ways out of the method
  // set it back.
  Pret = false;
  LigneCourante = ligne;
  LabelPrestationCaption->clear();
  if (Tarifs.LigneVide(ligne)) {
    Notebook->setCurrentWidget(PageVide);
    ComboForfait->setCurrentIndex(-1);
    ComboTypePaiement->setCurrentIndex(-1);
    ComboAllPrestation->setCurrentIndex(-1);
    Pret = true;
    return;
  }
  // Done before the inputs are filled, so that they show the row in its completed state.
  Tarifs.CompleterALaSelection(ligne);
  const TLigneTarif& l = Tarifs.Ligne(ligne);
  const auto montrer = [&](QLineEdit* e) { e->setText(Tarifs.Texte(ligne, e->property(ProprieteColonne).toInt())); };
  switch (l.Service) {
    case 1: {
      Notebook->setCurrentWidget(PageResto);
      for (QLineEdit* e : MasksTrimestre) montrer(e);
      // An unset days-per-week shows 7; the row keeps its blank.
      Mask3->setText(l.JoursSemaine ? QString::number(*l.JoursSemaine) : QStringLiteral("7"));
      CheckBoxQuotientFamilial->setChecked(l.QuotientFamilial);
      break;
    }
    case 3: Notebook->setCurrentWidget(PageVide); break;
    case 7:
      Notebook->setCurrentWidget(PagePhotocop);
      montrer(EditPhotocopTarif);
      montrer(EditPhotocopGratuit);
      break;
    // All the other services share the cafeteria page. Only 5 and 9 have the maximum amount per
    // meal; for the rest its caption and input are hidden.
    default: {
      Notebook->setCurrentWidget(PageCafet);
      const bool cafet = l.Service == 5 || l.Service == 9;
      LabelMontantMax->setVisible(cafet);
      edtarif2->setVisible(cafet);
      montrer(edtarif1);
      montrer(edtarif2);
      edNJourSem->setText(l.JoursSemaine ? QString::number(*l.JoursSemaine) : QStringLiteral("7"));
      MemoCafetForfait->hide();
      break;
    }
  }
  // This must follow the switch: for a cafeteria flat rate it hides the inputs that the switch has
  // just shown, and brings back the note that the switch has just hidden.
  afficherGenre(l);
  // The family-quotient box is offered on a restaurant flat rate, or a
  // ticket when a family-quotient aid exists.
  CheckBoxQuotientFamilial->setVisible(
      Visibilite.CheckQuotientFamilial && Visibilite.BoiteQuotient && l.Service == 1 &&
      (l.Genre == TexteTarif::Forfait || (l.Genre == TexteTarif::Ticket && aideQuotient_)));
  // A family-quotient ticket priced by OGIL costs the year's ticket amount.
  const bool prixOgil = l.Service == 1 && Tarifs.Options().QuotientFamilial && l.QuotientFamilial &&
                        l.Genre != TexteTarif::Forfait && ticketOgil_.has_value();
  // The imposed price goes into the row only while editing. When the regime is merely looked at,
  // the stored prices stay on screen even if they differ.
  if (prixOgil && Edition)
    for (int t = 0; t < 3; ++t) {
      Tarifs.SetTexte(ligne, TarifGridModel::ColTarif1 + 3 * t, MontantTarifToStr(*ticketOgil_));
      MasksTrimestre[3 * t]->setText(Tarifs.Texte(ligne, TarifGridModel::ColTarif1 + 3 * t));
    }
  if (l.Service == 1)
    for (int t = 0; t < 3; ++t) MasksTrimestre[3 * t]->setEnabled(Edition && !prixOgil);
  ComboForfait->setCurrentIndex(ComboForfait->findText(l.Genre));
  ComboTypePaiement->setCurrentIndex(ComboTypePaiement->findText(l.Paiement));
  ComboAllPrestation->setCurrentIndex(ComboAllPrestation->findText(l.Prestation));
  CBDebitResa->setChecked(l.DebitResa);
  CheckBoxBoissonAdd->setChecked(l.Boisson);
  // The choice between flat rate and ticket is closed for services 3 and 7, even while editing.
  ComboForfait->setEnabled(Edition && l.Service != 3 && l.Service != 7);
  LabelPrestationCaption->setText(l.Prestation);
  rafraichirLigne(ligne);
  Pret = true;
}

// Takes the value of an input into its column of the current row. It does nothing while the inputs
// are being filled, while browsing or on an empty row. A list's text goes in as it is; a typed
// text is checked first, and in the end the input shows what the row really holds.
void TFGestionRegime::ControlSaisieClick(QWidget* controle) {
  if (!Pret || !Edition || Tarifs.LigneVide(LigneCourante)) return;
  const int colonne = controle->property(ProprieteColonne).toInt();
  QString texte;
  if (auto* e = qobject_cast<QLineEdit*>(controle)) texte = e->text();
  else if (auto* c = qobject_cast<QComboBox*>(controle)) texte = c->currentText();
  auto* edit = qobject_cast<QLineEdit*>(controle);
  if (!edit) {
    Tarifs.SetTexte(LigneCourante, colonne, texte.trimmed());
    rafraichirLigne(LigneCourante);
    return;
  }
  // The edits are the quarter cells: amounts, and day or copy counts. What
  // cannot be read is said and not taken (the row keeps what it had); what
  // is taken is shown as the row keeps it ("1,255" is shown 1,25).
  const QString avant = Tarifs.Texte(LigneCourante, colonne);
  const QString tape = texte.trimmed();
  // The index in MasksTrimestre is -1 for the other inputs. Modulo 3 gives the kind: 0 price, 1
  // days, 2 direct debit. Mask8 has index 4, and 4 % 3 is 1, so it holds the days of the second
  // quarter.
  const int quart = int(MasksTrimestre.indexOf(edit));
  const bool prix = edit == edtarif1 || edit == edtarif2 || edit == EditPhotocopTarif || (quart >= 0 && quart % 3 == 0);
  const bool montant = prix || (quart >= 0 && quart % 3 == 2);
  // A count of days or of free photocopies: a whole number, 0 or more.
  const bool compte = edit == EditPhotocopGratuit || (quart >= 0 && quart % 3 == 1);
  bool entier = false;
  const int nombreTape = tape.toInt(&entier);
  QString refus;
  // The order of these tests matters. An unreadable amount is caught first, and the branches after
  // it can then use the result of LireMontantTarif without testing it again. An empty text passes
  // them all, so a cell can be cleared.
  if (montant && !tape.isEmpty() && !LireMontantTarif(tape))
    refus = S("Montant invalide : ") + tape;
  // A price or a direct debit below 0 would pay the family at each passage.
  else if (montant && !tape.isEmpty() && *LireMontantTarif(tape) < Money::fromInt(0))
    refus = S("Montant négatif refusé : ") + tape;
  else if (compte && entier && nombreTape < 0)
    refus = S("Nombre invalide : ") + tape;
  // The quarter prices and the two cafeteria prices take at most 10,000.
  else if (prix && edit != EditPhotocopTarif && !tape.isEmpty() && *LireMontantTarif(tape) > Money::fromInt(PrixMaximum))
    refus = S("Montant trop élevé : ") + tape + S(" (10 000,00 au plus)");
  if (refus.isEmpty()) {
    Tarifs.SetTexte(LigneCourante, colonne, tape);
    // Text that the checks let through may still be unreadable to the row, for instance letters in
    // a count. The row then holds a blank although something was typed, so the earlier value is
    // put back and the entry is refused.
    if (!tape.isEmpty() && Tarifs.Texte(LigneCourante, colonne).isEmpty()) {
      Tarifs.SetTexte(LigneCourante, colonne, avant);
      refus = S("Nombre invalide : ") + tape;
    }
  }
  edit->setText(Tarifs.Texte(LigneCourante, colonne));
  rafraichirLigne(LigneCourante);
  // The message comes last, when the input, the row and the grid agree again.
  if (!refus.isEmpty()) AfficheMessage(refus);
}

// SetJoursSemaine returns the number of days it kept, which may differ from the text typed, and
// the input shows that number.
void TFGestionRegime::edNJourSemExit(QLineEdit* edit) {
  if (!Pret || !Edition || Tarifs.LigneVide(LigneCourante)) return;
  edit->setText(QString::number(Tarifs.SetJoursSemaine(LigneCourante, edit->text())));
  rafraichirLigne(LigneCourante);
}

// Adds the chosen prestation to the rows and selects it. The whole grid is refilled, since the
// number of rows may have grown. Nothing happens while browsing or when the list has no valid id.
void TFGestionRegime::ComboAllPrestationClick() {
  if (!Edition) return;
  const int id = ComboAllPrestation->currentData().toInt();
  if (id <= 0) return;
  const int ligne = Tarifs.Ajouter(ComboAllPrestation->currentText(), servicesPrestations_.value(id), id);
  remplirGrille();
  GridTarif->SetCurrentCell(0, ligne + 1);
  GridTarifSelectCell(ligne);
  // The regime gets the prestation's opening hours unless it has rules for it already.
  const int regime = regimeCourant();
  if (regime && !LecturesRegime::AccesDefinis(requete_, regime, id)) plan_->ImportOpeningHours(id);
}

// The kind decides which inputs, titles and boxes are offered, and whether the OGIL price applies,
// so the row is shown afresh and not just copied to the grid.
void TFGestionRegime::ComboForfaitClick() {
  if (!Pret || !Edition || Tarifs.LigneVide(LigneCourante)) return;
  Tarifs.SetGenre(LigneCourante, ComboForfait->currentText());
  GridTarifSelectCell(LigneCourante);
}

// The dialog also opens while browsing and is given Edition so that it knows whether changes are
// allowed. EditerJoursBloquants replaces the dialog when it is set. Starting from avant, the days
// are read, edited and put back as one value.
void TFGestionRegime::BoutonResaBloquantClick() {
  if (Tarifs.LigneVide(LigneCourante)) return;
  const TJoursSemaine avant = Tarifs.JoursBloquants(LigneCourante);
  TJoursSemaine apres = avant;
  if (EditerJoursBloquants) apres = EditerJoursBloquants(avant, Edition);
  else apres = TFResaTarif::Choisir(this, avant, Edition);
  // Read back however the dialog was closed.
  Tarifs.SetJoursBloquants(LigneCourante, apres);
  rafraichirLigne(LigneCourante);
}

// Only the Delete key counts, and only while editing on a row that holds something. The row is
// then shown again with whatever Tarifs holds at that index after the removal.
void TFGestionRegime::GridTarifKeyDown(int touche) {
  if (touche != Qt::Key_Delete || !Edition || Tarifs.LigneVide(LigneCourante)) return;
  // Nothing is deleted now: the save removes the tariff and, when no row
  // keeps the prestation, its rules; "Annuler" forgets it all.
  Tarifs.Supprimer(LigneCourante);
  rafraichirLigne(LigneCourante);
  GridTarifSelectCell(LigneCourante);
}

// Delete on the grid is consumed even when GridTarifKeyDown decides to do nothing, so the grid
// does not handle it itself. For F1 only the help number is set, and the key goes on to the base
// class.
bool TFGestionRegime::eventFilter(QObject* watched, QEvent* event) {
  if (watched == GridTarif && event->type() == QEvent::KeyPress) {
    const int touche = static_cast<QKeyEvent*>(event)->key();
    if (touche == Qt::Key_Delete) {
      GuardedSlot([this, touche] { GridTarifKeyDown(touche); })();
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    const QWidget* page = PageControl1->currentWidget();
    // The help follows the visible page: 10 for access, 11 for suspensions and 9 for the two
    // others.
    HelpContext = page == TabAcces ? 10 : page == TabSuspensions ? 11 : 9;
  }
  return TFrmModele::eventFilter(watched, event);
}

// An imported regime may be linked to one regime only: when its code is already in use, a message
// is shown and the list goes back to "Aucun". OGIL codes are not put to this test, and neither is
// the choice of no regime.
void TFGestionRegime::DbLookUpSconetChange() {
  if (Contexte.QuotientFamilialOgil) return;
  const QString code = DbLookUpSconet->currentData().toString();
  if (code.isEmpty() || code.compare(QLatin1String("aucun"), Qt::CaseInsensitive) == 0) return;
  try {
    if (LecturesRegime::RegimesAvecCode(requete_, code, regimeCourant()) > 0) {
      AfficheMessage(S("Ce régime importé est déjà affecté à un régime"));
      DbLookUpSconet->setCurrentIndex(0);
    }
  } catch (const std::exception&) {
  }
}

// Opening the access page selects there the prestation shown in the list of the first page.
// Without one, the planning keeps the filter that rechargerCourant or the add button gave it.
void TFGestionRegime::PageControl1Change() {
  if (PageControl1->currentWidget() == TabAcces && ComboAllPrestation->currentIndex() >= 0) {
    const int p = ComboAllPrestation->currentData().toInt();
    const QStringList ids = [&] {
      QStringList l;
      for (int id : GetPrestationsTarifs()) l << QString::number(id);
      return l;
    }();
    plan_->SetOwnerFilterAndSelect(QString(), QString::number(regimeCourant()), p, servicesPrestations_.value(p),
                                   QString(), QString(), &ids);
  }
}

// ---------------------------------------------------------------- editing

void TFGestionRegime::SetEdition(bool edition) {
  Edition = edition;
  LectureSeule = !edition;
  ::ActiverControles(PanelIdentite, edition);
  ::ActiverControles(GroupPassages, edition);
  ::ActiverControles(Notebook, edition);
  ::ActiverControles(PanelListes, edition);
  for (QWidget* w : std::initializer_list<QWidget*>{CBDebitResa, CheckBoxQuotientFamilial, CheckBoxBoissonAdd})
    w->setEnabled(edition);
  FSuspension->SetEditable(edition);
  FraisFrame->SetEdition(edition);
  FrameNPassages->setEnabled(edition);
  if (FrameMoisCourant) FrameMoisCourant->setEnabled(true);
  plan_->SetAccessReadOnly(!edition);
  // The week's blocking days can be looked at while browsing.
  BoutonResaBloquant->setEnabled(true);
  // The grid stays enabled while browsing so that the rows can be selected and looked at; changes
  // are stopped by the tests on Edition in the handlers.
  GridTarif->setEnabled(true);
  CheckQuotientAffiche->setEnabled(false);
}

// Puts neutral values on screen: 0 for amounts and counts, 7 for days per week, and no choice in
// the lists. Setting the text by code does not send editingFinished, so the rows of Tarifs are
// left as they are.
void TFGestionRegime::reinitialiserSaisies() {
  QList<QLineEdit*> saisies = MasksTrimestre;
  saisies << edtarif1 << edtarif2 << EditPhotocopTarif << EditPhotocopGratuit;
  for (QLineEdit* e : saisies) e->setText(QStringLiteral("0"));
  Mask3->setText(QStringLiteral("7"));
  edNJourSem->setText(QStringLiteral("7"));
  for (QComboBox* c : {ComboForfait, ComboTypePaiement, ComboAllPrestation}) c->setCurrentIndex(-1);
}

// Starts a new regime with empty pages and default values. During an add already under way the
// button means save, then add another: if the save is refused, the exception leaves this method
// and the entry remains open.
void TFGestionRegime::NavFrame1AjouterClick() {
  const ActionEnCours action(DomaineRegimes, ActionDroit::Ajouter);
  if (NavFrame1->Etat == 1) {
    NavFrame1ValiderClick();
    if (NavFrame1->Etat != 0) return;
  }
  SetEdition(true);
  PageControl1->setCurrentIndex(0);
  reinitialiserSaisies();
  ComboTva->setCurrentIndex(-1);
  FSuspension->ViderGrille();
  FraisFrame->Clear();
  NavFrame1->AjouterClick();
  // The defaults of a new regime.
  const std::pair<const char*, int> defauts[] = {{"NPASSAGERESTO", 1},      {"NPASSAGESCAFETERIA", 1},
                                                 {"NPASSAGESACCES", 100},   {"NPASSAGESPHOTOCOPIE", 1},
                                                 {"NPASSAGESBOISSONS", 1},  {"DROITCONSTATE", 1}};
  // The defaults go into the record's fields, so they can only be set after
  // NavFrame1->AjouterClick(). A column that the dataset does not have is skipped.
  for (const auto& [nom, v] : defauts)
    if (Field* f = regimes_->FindField(QLatin1String(nom))) f->SetAsInteger(v);
  // The rows still belong to the regime shown before; they are dropped before the grid is filled
  // again, so that they do not end up in the new regime.
  Tarifs.Vider();
  remplirGrille();
  afficherCases();
  // afficherCases has just read the box from the record. Where the column does not exist it
  // cleared the box, so it is ticked again here.
  CheckDroitConstate->setChecked(true);
  plan_->SetOwnerFilter(QString(), QString::number(regimeCourant()), QString(), QString(), nullptr);
  if (Visibilite.NPassagesSemaine) FrameNPassages->Charger(0);
  GridTarif->SetCurrentCell(0, 1);
  GridTarifSelectCell(0);
}

void TFGestionRegime::NavFrame1ModifierClick() {
  const ActionEnCours action(DomaineRegimes, ActionDroit::Modifier);
  if (!regimeCourant()) return;
  SetEdition(true);
  NavFrame1->ModifierClick();
  // Selecting the same row again brings in what depends on Edition: the lists that are open, the
  // locked prices and the OGIL amount written into the row.
  GridTarifSelectCell(LigneCourante);
}

// Checks the whole entry before the transaction starts. The first error throws a TSaisieException,
// so nothing is written and editing goes on. Where the error lies on one of the tabs, that tab is
// brought forward before the exception is passed on.
void TFGestionRegime::VerifierSaisie() {
  if (DBEdit1->text().trimmed().isEmpty())
    throw TSaisieException(DBEdit1, S("La saisie de la désignation est obligatoire"));
  // A limit that is no amount is said, never saved as no limit.
  if (Visibilite.LimiteConso) {
    QString limite = EditLimiteConso->text().trimmed();
    limite.replace(QLatin1Char('.'), QLatin1Char(','));
    if (!limite.isEmpty() && !LireMontantTarif(limite))
      throw TSaisieException(EditLimiteConso, S("Montant invalide : ") + EditLimiteConso->text().trimmed());
    // The amount can be used directly here, because the test above has already thrown for a text
    // that cannot be read.
    if (!limite.isEmpty() && *LireMontantTarif(limite) < Money::fromInt(0))
      throw TSaisieException(EditLimiteConso, S("Montant négatif refusé : ") + EditLimiteConso->text().trimmed());
  }
  // The passages per day: 0 is no limit, below 0 no count the decision reads.
  for (TDBEdit* e : {EditPassResto, EditPassCafet, EditPassAcces, EditPassPhotocop}) {
    bool ok = false;
    // A blank input gives ok false and passes; only a number that was read and is below 0 is
    // refused.
    if (const int n = e->text().trimmed().toInt(&ok); ok && n < 0)
      throw TSaisieException(e, S("Le nombre de passages par jour ne peut être négatif : ") + e->text().trimmed());
  }
  if (LecturesRegime::Ogil2019(requete_) && aColonne("REGIME_OGIL") &&
      regimes_->FieldByName(QStringLiteral("REGIME_OGIL")).AsString().isEmpty())
    AfficheMessage(S("La propriété \"régime OGIL\" n'est pas renseignée. Vous devriez la renseigner"));
  try {
    Tarifs.VerifierSaisie();
  } catch (const TSaisieException&) {
    PageControl1->setCurrentWidget(TabPrestations);
    // The faulty row is selected as well, so that the user sees its inputs. Grid row l + 1 is row
    // l of Tarifs.
    const int l = Tarifs.LigneEnErreur();
    GridTarif->SetCurrentCell(0, l + 1);
    GridTarifSelectCell(l);
    throw;
  }
  try {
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
}

// Saves the regime being added or changed. Pending input is collected and checked first, then
// everything is written under one WriteGuard, and at the end the window returns to browsing and
// reloads, whether or not the write succeeded. Only a TSaisieException leaves the window in
// editing.
void TFGestionRegime::NavFrame1ValiderClick() {
  if (!regimes_ || (NavFrame1->Etat != 1 && NavFrame1->Etat != 2)) return;
  // The right that is checked follows the state: 1 is an add, and 2, the only other value let
  // through, is a change.
  const ActionEnCours action(DomaineRegimes, NavFrame1->Etat == 1 ? ActionDroit::Ajouter : ActionDroit::Modifier);
  // A typed value not yet left is part of the record.
  for (TDBEdit* e : {DBEdit1, EditGep, EditPassResto, EditPassCafet, EditPassAcces, EditPassPhotocop})
    if (e->IsModified() && e->GetField()) e->GetField()->SetAsString(e->text());
  VerifierSaisie();
  // The id is taken now because the dataset may be posted, cancelled or reopened below, after
  // which its current record may be another one.
  const int id = regimeCourant();
  bool valide = false;
  try {
    SqlConnection* connexion = GlobalSQLConnection();
    if (!connexion) throw Error(S("Connexion à la base de données fermée"));
    // The regime and everything that hangs off it, together or not at all.
    WriteGuard guard(*connexion);
    ecrireCases();
    // The function passed in gives a new id to a tariff row that needs one. The result tells
    // whether flat rates and tickets are present, and these two flags have to be in the record
    // before it is posted.
    const TarifGridModel::Resultat r = Tarifs.Enregistrer(tarifsCDS_, id, [this] {
      return Identifiers::GetNewId(requete_, QStringLiteral("TARIF")).toInt();
    });
    Tarifs.SupprimerAccesRetires(requete_, id);
    regimes_->FieldByName(QStringLiteral("FORFAIT")).SetAsInteger(r.Forfait ? 1 : 0);
    regimes_->FieldByName(QStringLiteral("TICKET")).SetAsInteger(r.Ticket ? 1 : 0);
    if (regimes_->IsEditing()) regimes_->Post();
    auto* cds = dynamic_cast<ClientDataSet*>(regimes_.data());
    // ApplyUpdates returns the number of errors. Throwing for even one of them leaves the block
    // before the commit, so the tariffs written just above are undone with it.
    if (cds && cds->ChangeCount() > 0 && cds->ApplyUpdates(0) > 0)
      throw Error(S("Impossible de valider les nouvelles saisies. Veuillez fermer la fenêtre et réessayer "));
    if (CDM2()) {
      if (Visibilite.PageSuspensions) FSuspension->Enregistrer(CDM2()->SuspensionCDS, 3, id);
      FraisFrame->Enregistrer(CDM2()->FraisLienSDS, 3, id);
    }
    if (Visibilite.NPassagesSemaine) FrameNPassages->Enregistrer(id);
    guard.commit();
    valide = true;
  } catch (const TSaisieException&) {
    throw;
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
  // The rows are marked as saved only after the commit; before that, a failure would leave them
  // claiming a state the database does not have.
  if (valide) Tarifs.Valider();
  else {
    // Nothing was written: the record and the rows go back to what the database holds.
    if (regimes_->IsEditing()) regimes_->Cancel();
    if (auto* cds = dynamic_cast<ClientDataSet*>(regimes_.data())) cds->CancelUpdates();
    // What an apply merged before the rollback is not in the database: read it again.
    if (auto* cds = dynamic_cast<TZylClientDataSet*>(regimes_.data())) cds->Reopen();
    tarifsCDS_.CancelUpdates();
  }
  NavFrame1->RetourNavigation();
  SetEdition(false);
  // After a reopen the dataset may stand on another record, so the same regime is looked up again.
  // A failed add is not found, and the combo is then left alone.
  if (regimes_->Locate(QStringLiteral("ID"), id)) NavFrame1->SynchroniserCombo(id);
  rechargerCourant();
}

// Empties the inputs, drops the pending changes and reads the regime again. Edition is false
// before the reload, so GridTarifSelectCell shows the stored prices and does not write the OGIL
// amount into the rows.
void TFGestionRegime::NavFrame1AnnulerClick() {
  reinitialiserSaisies();
  FSuspension->ViderGrille();
  FraisFrame->Clear();
  NavFrame1->AnnulerClick();
  SetEdition(false);
  tarifsCDS_.CancelUpdates();
  rechargerCourant();
}

// Deletes a regime with its individuals. The steps go from harmless to final: a search for other
// uses, two confirmations, an optional backup, then the deletion in one transaction with a last
// search before the commit. It runs only while browsing, with a regime selected.
void TFGestionRegime::NavFrame1SupprimerClick() {
  const ActionEnCours action(DomaineRegimes, ActionDroit::Supprimer);
  const int id = regimeCourant();
  if (!id || NavFrame1->Etat != 0) return;
  const QString designation = regimes_->FieldByName(QStringLiteral("DESIGNATION")).AsString();
  // Nothing but the regime's own rows and its individuals' may still name it.
  const QString individus = LecturesRegime::RequeteIndividus(id);
  if (const QList<TReferenceUtilisee> refs = ReferencesUtilisees(requete_, S("REGIME"), id, {S("TARIF")}, individus);
      !refs.isEmpty()) {
    AfficheMessage(MessageSuppressionImpossible(designation, refs.first()));
    return;
  }
  if (AfficheMessageDlg(S("Confirmation de la suppression du régime ") + designation, MessageKind::Warning,
                        MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
    return;
  if (!DemanderConfirmationParOUI(S("Toutes les fiches du régime ") + designation +
                                  S(" seront supprimées. L'historique des passages et des mouvements financiers de "
                                    "ces fiches ") +
                                  S("seront également supprimés. ") + QLatin1Char('\r') +
                                  S("Pour confirmer la suppression du régime ") + designation +
                                  S(" , taper OUI puis valider"))) {
    AfficheMessageTempo(S("La suppresion est annulée"), 650);
    return;
  }
  bool sauves = false;
  if (DemandeOuiNon(S("Sauvegarder les individus supprimés ?"), true)) {
    TZylClientDataSet individus;
    BindToGlobalConnection(individus);
    individus.OpenSQL(LecturesRegime::RequeteIndividus(id));
    // A backup that does not return 1 ends the whole operation here, before anything has been
    // deleted.
    if (TDeleteIndividuDataMod::SauvegarderIndividus(individus) != 1) return;
    sauves = true;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool supprime = false;
  QList<TReferenceUtilisee> restantes;
  try {
    SqlConnection* connexion = GlobalSQLConnection();
    if (!connexion) throw Error(S("Connexion à la base de données fermée"));
    // Its suspensions (with their switch-offs), fees, rules, tariffs,
    // individuals and row: all or nothing, and nothing left naming it.
    WriteGuard guard(*connexion);
    FSuspension->SupprimerSuspensions(3, id);
    SupprimerRegime(requete_, id);
    // The second search no longer leaves out the tariffs or the individuals, since by now they
    // should be gone. If anything still names the regime, commit is not called and the guard
    // undoes the deletion.
    restantes = ReferencesUtilisees(requete_, S("REGIME"), id);
    if (restantes.isEmpty()) {
      guard.commit();
      supprime = true;
    }
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    AfficheMessage(S("Impossible de supprimer le régime : ") + MessageException(e));
  }
  // This cannot add to the catch above: an exception leaves restantes empty. The wait cursor is
  // therefore restored exactly once on each way out.
  if (!restantes.isEmpty()) {
    QApplication::restoreOverrideCursor();
    AfficheMessage(MessageSuppressionImpossible(designation, restantes.first()));
  }
  if (!supprime) {
    // They all stay: no backup lists them among the deleted.
    if (sauves) TDeleteIndividuDataMod::AbandonnerSauvegardes(requete_, S("REGIME = ") + IntToSQL(id));
    if (auto* cds = dynamic_cast<ClientDataSet*>(regimes_.data())) cds->CancelUpdates();
    return;
  }
  LogMessage(LigneJournalSuppressionRegime(designation), true);
  FSuspension->ViderGrille();
  FraisFrame->Clear();
  // The regime's individuals went with it, so the lists that show them elsewhere have to be read
  // again.
  if (CDM2() && cdm()) RafraichirListesIndividus(CDM2(), cdm());
  QApplication::restoreOverrideCursor();
  AfficheMessageTempo(S("La suppresion est terminée"), 650);
  // The deletion was made by queries on requete_ and not through regimes_, which still holds the
  // deleted record until it is read again.
  if (auto* cds = dynamic_cast<TZylClientDataSet*>(regimes_.data())) cds->Reopen();
  NavFrame1->RetourNavigation();
  NavFrame1->SynchroniserComboListe();
  rechargerCourant();
}

// The base skin is applied first, then the three pages that carry inputs get the element without a
// visible panel.
void TFGestionRegime::AppliquerSkin() {
  TFrmModele::AppliquerSkin();
  for (QWidget* p : {PageResto, PageCafet, PagePhotocop}) ApplySkinElement(p, QStringLiteral("PanelInvisible"));
}

// Registers the window under its class name so that it can be opened by that name. The function
// captures nothing and builds a new window at each call, with the mode narrowed to quint8 as
// CreateAvecId takes it.
void EnregistrerFGestionRegime() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Editeur;
  f.Creer = [](int mode, int id) -> QWidget* { return TFrmModele::CreateAvecId<TFGestionRegime>(quint8(mode), id); };
  EnregistrerClasseFenetre(QStringLiteral("TFGestionRegime"), std::move(f));
}
