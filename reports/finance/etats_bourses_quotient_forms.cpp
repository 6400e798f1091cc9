#include "reports/finance/etats_bourses_quotient_forms.h"
#include "aids/bourse_dm.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/amount_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "reports/frame_list_box_division.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
TZylRadioGroup* tri(std::initializer_list<std::pair<const char*, const char*>> items) {
  auto* g = new TZylRadioGroup;
  g->setObjectName(S("RadioGroup"));
  g->setTitle(S("Tri d'impression"));
  for (const auto& [t, champs] : items) g->AjouterTri(S(t), S(champs));
  g->SetItemIndex(0);
  return g;
}
void disposer(QWidget* form, QTabWidget* pages, QWidget* options, QPushButton* visualiser) {
  auto* droite = new QVBoxLayout;
  droite->addWidget(options);
  droite->addStretch(1);
  auto* bas = new QHBoxLayout;
  bas->addSpacing(44);
  bas->addWidget(visualiser, 1);
  droite->addLayout(bas);
  auto* corps = new QHBoxLayout;
  corps->addWidget(pages, 3);
  corps->addLayout(droite, 2);
  auto* racine = new QVBoxLayout(form);
  racine->setContentsMargins(9, 40, 9, 9);
  racine->addLayout(corps);
}
QString selections3(const TOngletsIndividus& o) {
  return S("Sélections\r\n") + o.ListBox1->GetSelectionLabel(S("\r\n")) + o.listbox2->GetSelectionLabel(S("\r\n")) +
         o.ListBox3->GetSelectionLabel(S("\r\n"));
}
}  // namespace

// ---------------------------------------------------------------- "Rappels de bourses"

TFEtatBoursesRappel::TFEtatBoursesRappel(QWidget* parent) : TFModelEtat(parent), Onglets(this) {
  setObjectName(S("FEtatBoursesRappel"));
  setWindowTitle(S("Rappels de bourses"));
  SetTag(this, 1);
  Onglets.PageControl->removeTab(3);
  RadioGroup = tri({{"Nom/Prénom", "nom;prenom"}, {"Badge", "badge;nom;prenom"}, {"Division", "division;nom;prenom"},
                    {"Régime", "regime;nom;prenom"}, {"Bourse", "bourse;nom;prenom"}});
  Visualiser = new QPushButton(S("Visualiser"));
  Visualiser->setObjectName(S("Visualiser"));
  disposer(this, Onglets.PageControl, RadioGroup, Visualiser);
  resize(760, 460);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatBoursesRappel::~TFEtatBoursesRappel() = default;

void TFEtatBoursesRappel::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  Onglets.PageControl->setCurrentIndex(0);
}

void TFEtatBoursesRappel::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  struct Sablier {
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
  } sablier;
  TCalculSoldes moteur;
  moteur.CreerModules();
  moteur.BourseDM()->CreerBourseIndivManquante = false;
  QString conditions = Onglets.ListBox1->GetSQLCondition(true) + Onglets.listbox2->GetWhere(true) +
                       Onglets.ListBox3->GetSQLCondition(true);
  TZylClientDataSet candidats;
  BindToGlobalConnection(candidats);
  candidats.OpenSQL(RappelsBourses::RequeteCandidats(moteur.BourseDM()->GetWhereBoursier(false), S(" ") + conditions));
  struct Ligne {
    QVariantList identite;
    RappelsBourses::TLigne rappel;
  };
  QList<Ligne> lignes;
  RappelsBourses::TTotaux totaux;
  for (candidats.First(); !candidats.Eof(); candidats.Next()) {
    const int id = candidats.FieldByName(S("ID")).AsInteger();
    moteur.CalculSoldeIndividu(id, false);
    for (const RappelsBourses::TLigne& r : RappelsBourses::LignesRappels(moteur.BourseDM()->LignesCalculees,
                                                                                 moteur.BourseDM()->DesignationsDef)) {
      QVariantList identite;
      for (const char* c : {"ID", "BADGE", "NOM", "PRENOM", "ETB", "DIVISION", "REGIME"})
        identite << (candidats.FieldByName(S(c)).IsNull() ? QVariant() : QVariant(candidats.FieldByName(S(c)).AsString()));
      lignes << Ligne{identite, r};
      RappelsBourses::Ajouter(totaux, r);
    }
  }
  candidats.Close();
  // The chosen sort over the lines (field lists "nom;prenom" …).
  const QStringList champs = RadioGroup->GetOrderByFields().split(QLatin1Char(';'));
  const auto valeur = [](const Ligne& l, const QString& champ) -> QString {
    const QString c = champ.toLower();
    if (c == S("nom")) return l.identite[2].toString();
    if (c == S("prenom")) return l.identite[3].toString();
    if (c == S("badge")) return l.identite[1].toString().rightJustified(12, QLatin1Char('0'));
    if (c == S("division")) return l.identite[5].toString();
    if (c == S("regime")) return l.identite[6].toString();
    return l.rappel.Bourse;
  };
  std::stable_sort(lignes.begin(), lignes.end(), [&](const Ligne& a, const Ligne& b) {
    for (const QString& c : champs) {
      const int k = QString::localeAwareCompare(valeur(a, c), valeur(b, c));
      if (k != 0) return k < 0;
    }
    return false;
  });
  Lignes.Close();
  Lignes.FieldDefs().Clear();
  Lignes.FieldDefs().Add(S("ID"), FieldType::Integer);
  for (const char* c : {"BADGE", "NOM", "PRENOM", "etablissement", "DIVISION", "REGIME", "bourse"})
    Lignes.FieldDefs().Add(S(c), FieldType::String, 50);
  Lignes.FieldDefs().Add(S("montant"), FieldType::Money);
  Lignes.FieldDefs().Add(S("trimestre"), FieldType::Integer);
  Lignes.CreateDataSet();
  for (const Ligne& l : lignes) {
    Lignes.Append();
    Lignes.FieldByName(S("ID")).SetAsInteger(l.identite[0].toInt());
    const char* noms[] = {"BADGE", "NOM", "PRENOM", "etablissement", "DIVISION", "REGIME"};
    for (int i = 0; i < 6; ++i)
      if (!l.identite[i + 1].isNull()) Lignes.FieldByName(S(noms[i])).SetAsString(l.identite[i + 1].toString());
    Lignes.FieldByName(S("bourse")).SetAsString(l.rappel.Bourse);
    Lignes.FieldByName(S("montant")).SetAsMoney(l.rappel.Montant);
    Lignes.FieldByName(S("trimestre")).SetAsInteger(l.rappel.Trimestre);
    Lignes.Post();
  }
  Lignes.First();
  Totaux.Close();
  Totaux.FieldDefs().Clear();
  Totaux.FieldDefs().Add(S("bourse"), FieldType::String, 50);
  Totaux.FieldDefs().Add(S("montant"), FieldType::Money);
  Totaux.CreateDataSet();
  for (const auto& [bourse, montant] : totaux.ParBourse) {
    Totaux.Append();
    Totaux.FieldByName(S("bourse")).SetAsString(bourse);
    Totaux.FieldByName(S("montant")).SetAsMoney(montant);
    Totaux.Post();
  }
  Totaux.First();
  TotalT1 = totaux.TotalT1;
  TotalT2 = totaux.TotalT2;
  SetExportDataSet(&Lignes);
  Report& etat = ChargerEtat(S("Bourses\\Rappel"));
  etat.setVariableIfDeclared(S("TotalT1"), QVariant::fromValue(TotalT1));
  etat.setVariableIfDeclared(S("TotalT2"), QVariant::fromValue(TotalT2));
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"), selections3(Onglets));
  etat.bindDataset(S("main"), &Lignes);
  etat.bindDataset(S("totaux"), &Totaux);
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReport(this, Lignes, etat);
}

// ---------------------------------------------------------------- "Aides Quotient familial "

TFEtatQuotientAidesCollege::TFEtatQuotientAidesCollege(QWidget* parent)
    : TFModelEtat(parent), Onglets(this, "ETABLISSEMENT.id", "REGIME.id") {
  setObjectName(S("FEtatQuotientAidesCollege"));
  setWindowTitle(S("Aides Quotient familial "));
  SetTag(this, 1);
  Onglets.PageControl->removeTab(3);
  RadioGroup = tri({{"Nom/Prénom", "3,2"}, {"Badge", "1"}, {"Division", "5,2,3"}, {"Régime", "6,2,3"}});
  Visualiser = new QPushButton(S("Visualiser"));
  Visualiser->setObjectName(S("Visualiser"));
  disposer(this, Onglets.PageControl, RadioGroup, Visualiser);
  resize(760, 460);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatQuotientAidesCollege::~TFEtatQuotientAidesCollege() = default;

void TFEtatQuotientAidesCollege::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  Onglets.PageControl->setCurrentIndex(0);
  TarifBase = AidesCollege::TarifBase(*GetGlobalConnection());
}

void TFEtatQuotientAidesCollege::VisualiserClick() {
  if (DejaVisualise) throw Error(AidesCollege::MessageSecondClic);
  TFModelEtat::VisualiserClick();
  DejaVisualise = true;
  QStringList conditions;
  QString etab;
  TFModelEtat::AjouterFiltreEtablissement(etab, Onglets.ListBox1->Rules());
  conditions << etab << Onglets.listbox2->GetWhere(false) << Onglets.ListBox3->GetSQLCondition(false);
  const QList<AidesCollege::TLigne> lignes =
      AidesCollege::Lignes(*GetGlobalConnection(), AidesCollege::GetRequestWhere(conditions), RadioGroup->GetOrderByFields());
  Lignes.Close();
  Lignes.FieldDefs().Clear();
  for (const char* c : {"badge", "nom", "prenom", "etablissement", "division", "regime", "tranche"})
    Lignes.FieldDefs().Add(S(c), FieldType::String, 50);
  for (const char* c : {"individu", "njours", "RONJours", "reconstate"}) Lignes.FieldDefs().Add(S(c), FieldType::Integer);
  for (const char* c : {"montant_tranche", "ROMt", "montant_max", "montant_reel", "aides"})
    Lignes.FieldDefs().Add(S(c), FieldType::Money);
  Lignes.CreateDataSet();
  for (const AidesCollege::TLigne& l : lignes) {
    Lignes.Append();
    const QString textes[] = {l.Badge, l.Nom, l.Prenom, l.Etablissement, l.Division, l.Regime, l.Tranche};
    const char* noms[] = {"badge", "nom", "prenom", "etablissement", "division", "regime", "tranche"};
    for (int i = 0; i < 7; ++i) Lignes.FieldByName(S(noms[i])).SetAsString(textes[i]);
    Lignes.FieldByName(S("individu")).SetAsInteger(l.Individu);
    Lignes.FieldByName(S("njours")).SetAsInteger(l.NJours);
    Lignes.FieldByName(S("RONJours")).SetAsInteger(l.RONJours);
    Lignes.FieldByName(S("reconstate")).SetAsInteger(l.Reconstate ? 1 : 0);
    Lignes.FieldByName(S("montant_tranche")).SetAsMoney(l.MontantTranche);
    Lignes.FieldByName(S("ROMt")).SetAsMoney(l.ROMt);
    Lignes.FieldByName(S("montant_max")).SetAsMoney(l.M.MontantMax);
    Lignes.FieldByName(S("montant_reel")).SetAsMoney(l.M.MontantReel);
    Lignes.FieldByName(S("aides")).SetAsMoney(l.M.Aides);
    Lignes.Post();
  }
  Lignes.First();
  SetExportDataSet(&Lignes);
  Report& etat = ChargerEtat(S("General\\QF_Aides_college"));
  etat.setVariableIfDeclared(S("Title"), S("Aides Quotient familial collège"));
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"), selections3(Onglets) + S("tarif de base  : ") + MontantToStr(TarifBase) +
                                                  S(" ") + QString(QChar(0x20AC)));
  etat.bindDataset(S("main"), &Lignes);
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReport(this, Lignes, etat);
}

void EnregistrerFenetresBoursesQuotient() {
  EnregistrerDialogue<TFEtatBoursesRappel>("TFEtatBoursesRappel");
  EnregistrerDialogue<TFEtatQuotientAidesCollege>("TFEtatQuotientAidesCollege");
}
