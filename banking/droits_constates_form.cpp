/*
 * Lets the user choose establishments, divisions, regimes, tranches and a sort, runs the
 * receivables calculation on that selection and previews the result as a report. The controls are
 * turned into an Options value, the engine stores its rows in the database, and datasets on the
 * global connection read them back for the report. A normal run is committed and may then be
 * validated; a preview keeps everything in one shared transaction that is rolled back.
 * ValidationOfferte links the click, the validation and the closing of the window: it is lowered
 * before a run and raised once validation has been offered or the run has failed.
 */
#include "banking/droits_constates_form.h"
#include "aids/bourse_dm.h"
#include "app/data/listes_references.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/constants.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/messages.h"
#include "foundation/common/text_files.h"
#include "foundation/common/workstation.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/help_browser_window.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/report.h"
#include "platform/db/garde_ecriture.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/disposition_etats.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>
#include <optional>

namespace DC = DroitsConstates;

namespace {

// Turns a missing global connection into a raised error, so callers can use the reference without
// testing it.
Attachment& connexion() {
  Attachment* att = GetGlobalConnection();
  if (att == nullptr) throw Error(S("Connexion à la base de données fermée"));
  return *att;
}
// The list appends its condition to the string it receives, so it starts from an empty one; an
// empty result means no filter in Options.
QString condition(const TZylDatasetCheckListBox& liste) {
  QString w;
  liste.AppendSQLCondition(w);
  return w.trimmed();
}
// The lines name pupils and their amounts: the file is its owner's alone,
// and whole or not at all.
void ecrireFichier(const QString& chemin, const QStringList& lignes) {
  EcrireLignesFichier(chemin, lignes, EncodageFichier::Utf8, AccesFichier::ProprietaireSeul);
}
}  // namespace

// The order matters: OptionsSelection reads the lists, the sort group and the aids box, so the
// engine can only be created once all of them exist and are filled.
TFEtatRecettesRestaurationDroitsConstatesGEP::TFEtatRecettesRestaurationDroitsConstatesGEP(QWidget* parent)
    : TFModelEtat(parent) {
  setObjectName(S("FEtatRecettesRestaurationDroitsConstatesGEP"));
  setWindowTitle(DC::Titre);

  PageControl1 = nomme(new QTabWidget(this), "PageControl1");
  // Four short tabs: all of them in sight, never behind scroll arrows.
  PageControl1->setUsesScrollButtons(false);
  ListBox1 = DispositionEtats::Liste("ListBox1", "INDIVIDU.ETABLISSEMENT", "Etablissements");
  PageControl1->addTab(nomme(DispositionEtats::PageListe(ListBox1), "PageEtablissements"), S("Etablissements"));
  FrameListBox_Division1 = nomme(new TFrameListBox_Division(PageControl1), "FrameListBox_Division1");
  PageControl1->addTab(FrameListBox_Division1, S("Divisions"));
  ListBox3 = DispositionEtats::Liste("ListBox3", "INDIVIDU.regime", "Régimes");
  PageControl1->addTab(nomme(DispositionEtats::PageListe(ListBox3), "PageRegimes"), S("Régimes"));
  ListBox4 = DispositionEtats::Liste("ListBox4", "INDIVIDU.QUOTIENT_FAMILIAL", "Tranches");
  PageTranches = nomme(DispositionEtats::PageListe(ListBox4), "PageTranches");
  PageControl1->addTab(PageTranches, S("Tranches"));

  auto* options = new QVBoxLayout;
  QList<std::pair<QString, QString>> tris;
  // Paired by position with LibellesTri, and the chosen index becomes Options::tri: 0 name, 1
  // division, 2 regime. Reordering one list alone would sort by something other than the caption
  // shown.
  const QStringList champs = {S("nom,prenom"), S("division,nom, prenom"), S("regime,nom,prenom")};
  for (int i = 0; i < 3; ++i) tris << std::pair{DC::LibellesTri()[i], champs[i]};
  RadioGroupTri = DispositionEtats::Tri(tris, "RadioGroupTri");
  options->addWidget(RadioGroupTri);
  auto* aides = new QHBoxLayout;
  CheckBoxDetailAides = nomme(new QCheckBox(S("Afficher le détail des aides"), this), "CheckBoxDetailAides");
  ButtonDetailAides = nomme(new QPushButton(S("?"), this), "ButtonDetailAides");
  ButtonDetailAides->setMinimumWidth(36);
  aides->addWidget(CheckBoxDetailAides);
  aides->addWidget(ButtonDetailAides);
  aides->addStretch(1);
  options->addLayout(aides);
  Visualiser = nomme(new QPushButton(S("Visualiser"), this), "Visualiser");
  DispositionEtats::Disposer(this, PageControl1, options, Visualiser);
  resize(1060, 560);

  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  connect(ButtonDetailAides, &QPushButton::clicked, this, GuardedClick([this] { ButtonDetailAidesClick(); }));
  // All five datasets share the global connection because a preview's rows are uncommitted: only a
  // reader on that connection's transaction can see them.
  for (TZylClientDataSet* ds : {&Resultat, &AnciennesLignes, &NouvellesLignes, &AnciensTotaux, &ExportDonnees})
    BindToGlobalConnection(*ds);

  RemplirListeEtablissements(*ListBox1);
  RemplirListeRegimes(*ListBox3);
  // A failure here does not prevent the window from opening: the aids controls are simply hidden.
  // If only the second query raises, the quotient setting already read is kept.
  try {
    Transaction tr(connexion(), Isolation::ReadOnly);
    QuotientFamilial = DC::QuotientFamilialActif(tr);
    AidesTrimestre = DC::AidesDuTrimestre(tr);
    tr.commit();
  } catch (const std::exception&) {
    AidesTrimestre = false;
  }
  if (QuotientFamilial) {
    TZylClientDataSet& tranches = OuvrirRequete(RequeteListeTranchesQuotient());
    ListBox4->LoadDataset(tranches);
  }
  PageControl1->setTabVisible(PageControl1->indexOf(PageTranches), QuotientFamilial);
  CheckBoxDetailAides->setVisible(AidesTrimestre);
  ButtonDetailAides->setVisible(AidesTrimestre);
  if (!AidesTrimestre) ExclureControleMemorise(CheckBoxDetailAides);

  // The columns are detected once, here. Each run replaces only the engine's options, so the
  // detected columns stay valid for the window's lifetime.
  Calcul = std::make_unique<DC::TCalculDroitsConstates>(OptionsSelection());
  Calcul->DetecterColonnes(connexion());
}

TFEtatRecettesRestaurationDroitsConstatesGEP::~TFEtatRecettesRestaurationDroitsConstatesGEP() = default;

void TFEtatRecettesRestaurationDroitsConstatesGEP::SetReconstatation(bool reconstatation) {
  reconstatation_ = reconstatation;
  setWindowTitle(DC::TitreReconstatation);
}

void TFEtatRecettesRestaurationDroitsConstatesGEP::FormShow() {
  TFModelEtat::FormShow();
  // The skin widens the tabs: the tab bar takes its new width once polished.
  QTimer::singleShot(0, PageControl1, [this] {
    // Qt ignores a visibility that does not change, so the tab is hidden first to force a new
    // layout, then given its real state. Without family quotient both calls leave it hidden.
    // PageControl1 as context drops the timer if the widget is gone.
    const int tranches = PageControl1->indexOf(PageTranches);
    PageControl1->setTabVisible(tranches, false);
    PageControl1->setTabVisible(tranches, QuotientFamilial);
  });
  PageControl1->setCurrentIndex(0);
  SetExportDataSet(&Resultat);
}

// The installation folder when the settings give one, otherwise the executable's; the folder is
// created if absent, so callers can write to it directly.
QString TFEtatRecettesRestaurationDroitsConstatesGEP::DossierFichiers() const {
  QString dossier = GlobalIni() != nullptr ? GlobalIni()->InstallPath() : QString();
  if (dossier.isEmpty()) dossier = QCoreApplication::applicationDirPath();
  QDir().mkpath(dossier);
  return dossier;
}

DC::Options TFEtatRecettesRestaurationDroitsConstatesGEP::OptionsSelection() const {
  DC::Options o;
  o.reconstatation = reconstatation_;
  o.quotientFamilial = QuotientFamilial;
  QString etab;
  AjouterFiltreEtablissement(etab, ListBox1->Rules());
  o.filtreEtablissement = etab.trimmed();
  QString div;
  FrameListBox_Division1->AjouterWhere(div);
  o.filtreDivision = div.trimmed();
  if (QuotientFamilial) o.filtreTranche = condition(*ListBox4);
  // All checked and none checked both leave the list empty, which the engine reads as no filter.
  // With regimes 3 and 7 checked among five, the list is 3, 7.
  if (!ListBox3->IsAllOrNoneChecked())
    for (const QString& id : ListBox3->GetCheckedIDs()) o.regimes << id.toInt();
  // No selected item gives a negative index, brought back to 0, the sort by name.
  o.tri = RadioGroupTri->ItemIndex() < 0 ? 0 : RadioGroupTri->ItemIndex();
  // The box counts only when the quarter has aids, so a tick on the hidden box has no effect.
  o.detailAides = AidesTrimestre && CheckBoxDetailAides->isChecked();
  o.poste = GetNomOrdinateur();
  return o;
}

// The workstation comes from the engine's options, not from a new lookup, so the rows read are
// those the run wrote. `poste` is true only for queries that have the POSTE parameter.
void TFEtatRecettesRestaurationDroitsConstatesGEP::ouvrir(TZylClientDataSet& ds, const QString& sql, bool poste) {
  ds.Close();
  ds.SetText(sql);
  if (poste) ds.Params().ParamByName(S("POSTE")).SetAsString(Calcul->options().poste);
  ds.Open();
}

void TFEtatRecettesRestaurationDroitsConstatesGEP::CalculerDroitsConstates() {
  Calcul->options() = OptionsSelection();
  Attachment& att = connexion();
  // A profile that may not validate, or a workstation in read-only
  // consultation, previews: the run, its repairs and the report's reading
  // share one transaction of the datasets' connection, rolled back once
  // shown; nothing is kept, no generator moves.
  const bool consultation = GlobalIni() != nullptr && GlobalIni()->ConsultationSeule;
  Calcul->Apercu = consultation || !DroitAccorde(DomaineEncaissements, ActionDroit::Modifier);
  // Null for a normal run. Every later choice between the engine's own transactions and the shared
  // one follows from this pointer.
  SqlConnection* partagee = Calcul->Apercu ? GlobalSQLConnection() : nullptr;
  if (Calcul->Apercu && partagee == nullptr) {
    ExigerDroit(DomaineEncaissements, ActionDroit::Modifier);
    throw Error(S("Connexion à la base de données fermée"));
  }
  // Rolls the preview back on every exit, cancellation and errors included. Declared before the
  // other guards, it is destroyed after them, once the report has been shown.
  struct Apercu {
    SqlConnection* connexion;
    ~Apercu() {
      if (connexion != nullptr) connexion->Rollback();
    }
  } apercu{partagee};
  if (partagee != nullptr) partagee->StartTransaction();
  Transaction* commune = partagee != nullptr ? partagee->ActiveTransaction() : nullptr;
  // The preview's rows are this workstation's work, rolled back once shown.
  std::optional<EcritureHorsEnregistrement> travail;
  if (partagee != nullptr) travail.emplace(MotifHorsEnregistrement::TravailPoste);
  // Old totals are filled before the run, and only in reconstatation on a table that has
  // MONTANT_TOTAL.
  if (reconstatation_ && Calcul->colonnes.montantTotal) {
    struct Fermer {
      ~Fermer() { TFProgress::CloseProgress(); }
    } fermer;
    bool ouvert = false;
    const auto progression = [&](const QString& texte, int position, int max) {
      if (max == 0) {
        TFProgress::ShowWait(texte);
        return;
      }
      // The first counted call opens the bar with its text and maximum; later ones only move the
      // position.
      if (!ouvert) {
        TFProgress::ShowProgress(this, texte, DC::ProgressionAnnulation, 0, max, false);
        ouvert = true;
      }
      TFProgress::SetPosition(position);
      RunPendingEvents();
    };
    if (commune != nullptr) Calcul->RemplirMontantTotal(*commune, progression);
    else Calcul->RemplirMontantTotal(att, progression);
  }
  TFProgress::ShowProgress(this, DC::Progression, DC::ProgressionAnnulation, 0, 100, true);
  // Pending events are processed before the cancel test, otherwise a click on the cancel button
  // would not yet be seen. Raising is what undoes the run: the engine rolls back its own
  // transaction, or the guard above rolls back the shared one.
  const auto avancer = [](int position, int max) {
    TFProgress::SetMaxGlobal(max);
    TFProgress::SetPosition(position);
    RunPendingEvents();
    if (TFProgress::IsCanceled()) throw Error(S("Opération annulée"));
  };
  if (commune != nullptr) Calcul->Calculer(*commune, avancer);
  else Calcul->Calculer(att, avancer);
  // The run has set the maximum to its own count, so the scale returns to 100 before 85 is shown;
  // against a maximum of 640, 85 would look like 13 %.
  TFProgress::SetMaxGlobal(100);
  TFProgress::SetPosition(85);
  TDM* dm = DM();
  if (dm != nullptr) {
    dm->CreerParamReport();
    dm->CDSParamReport.Append();
    dm->CDSParamReport.FieldByName(S("TRI")).SetValue(RadioGroupTri->GetSelectedCaption());
    dm->CDSParamReport.FieldByName(S("ETABLISSEMENT")).SetValue(ListBox1->GetSelectionLabel(QString()));
    dm->CDSParamReport.FieldByName(S("DIVISION")).SetValue(FrameListBox_Division1->GetSelectionLabel(QString()));
    dm->CDSParamReport.FieldByName(S("REGIME")).SetValue(ListBox3->GetSelectionLabel(QString()));
    dm->CDSParamReport.Post();
  }
  // The report reads these parameters while it is previewed, so they are closed only on leaving
  // the method, by an exception too.
  struct FermerParametres {
    TDM* dm;
    ~FermerParametres() {
      if (dm != nullptr) dm->CDSParamReport.Close();
    }
  } fermerParametres{dm};
  const QString ordre = DC::OrdreTri(Calcul->options().tri);
  Report* etat = nullptr;
  if (reconstatation_) {
    if (commune != nullptr) {
      Calcul->CalculerCommun(*commune);
    } else {
      // Works on the stored run, and is committed before the datasets open so that they read its
      // result.
      Transaction tr(att);
      Calcul->CalculerCommun(tr);
      tr.commit();
    }
    ouvrir(Resultat, Calcul->RequeteResultat() + ordre, true);
    ouvrir(AnciennesLignes, Calcul->RequeteAnciennesLignes() + ordre, false);
    ouvrir(NouvellesLignes, Calcul->RequeteNouvellesLignes() + ordre, true);
    ouvrir(AnciensTotaux, Calcul->RequeteAnciensTotaux(), false);
    if (commune != nullptr) {
      if (IsDebugMode())
        ecrireFichier(DossierFichiers() + S("/") + DC::FichierDebug, Calcul->ListeAnciensIndividus(*commune));
    } else if (IsDebugMode()) {
      Transaction tr(att, Isolation::ReadOnly);
      ecrireFichier(DossierFichiers() + S("/") + DC::FichierDebug, Calcul->ListeAnciensIndividus(tr));
      tr.commit();
    }
    etat = &ChargerEtat(DC::ModeleReconstatation);
    etat->setVariableIfDeclared(S("nouveau"), NouvellesLignes.IsEmpty() ? 0 : 1);
    TBourseDM* b = Calcul->moteur().BourseDM();
    etat->setVariableIfDeclared(S("echelon"), b != nullptr && b->EchelonDisponible() ? 1 : 0);
    etat->bindDataset(S("AnciennesLignes"), &AnciennesLignes);
    etat->bindDataset(S("NouvellesLignes"), &NouvellesLignes);
    etat->bindDataset(S("AnciensTotaux"), &AnciensTotaux);
  } else {
    bool afficher = true;
    // For an export the report is optional: the export rows are opened first, and a refusal leaves
    // `etat` null, so nothing is previewed. The progress window is closed before the question is
    // asked.
    if (ExportEnCours()) {
      ouvrir(ExportDonnees, Calcul->RequeteExportCSV(), true);
      SetExportDataSet(&ExportDonnees);
      TFProgress::CloseProgress();
      afficher = Confirmer(DC::QuestionExport);
    }
    if (afficher) {
      ouvrir(Resultat, Calcul->RequeteResultat() + ordre, true);
      etat = &ChargerEtat(DC::ModeleDroits);
    }
  }
  if (etat != nullptr) {
    etat->setVariableIfDeclared(S("Title"), windowTitle());
    etat->setVariableIfDeclared(S("Tri"), RadioGroupTri->GetSelectedCaption());
    etat->bindDataset(S("Lignes"), &Resultat);
    if (dm != nullptr) {
      etat->bindDataset(S("CoordEtab"), &dm->CDSCoordEtab);
      etat->bindDataset(S("ParamReport"), &dm->CDSParamReport);
      etat->bindDataset(S("ParamGeneraux"), &dm->CDSParamGeneraux);
    }
    TFProgress::CloseProgress();
    Resultat.First();
    PreviewReport(this, *etat);
  }
  TFProgress::CloseProgress();
}

void TFEtatRecettesRestaurationDroitsConstatesGEP::ValiderDroitsConstates(bool question) {
  TFProgress::CloseProgress();
  if (GlobalIni() != nullptr && GlobalIni()->ConsultationSeule) return;
  if (ValidationOfferte) return;
  // Raised before the question, so a "no" also counts as an answer: the run stays unvalidated and
  // FormDestroy does not validate it afterwards.
  ValidationOfferte = true;
  // The run becomes the reference set: the receipts' change right, before the question.
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Modifier);
  if (question && !Confirmer(DC::Question)) return;
  Calcul->Valider(connexion());
}

void TFEtatRecettesRestaurationDroitsConstatesGEP::EnregistrerLignesExport() {
  ecrireFichier(DossierFichiers() + S("/") + (reconstatation_ ? DC::FichierReconstatations : DC::FichierConstatations),
                Calcul->LignesExport);
}

// Lowers the flag, computes and shows, offers validation, then writes the lines file. A cancelled
// or failed run raises the flag again and is rethrown, so neither validation nor file follows.
void TFEtatRecettesRestaurationDroitsConstatesGEP::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  ValidationOfferte = false;
  try {
    CalculerDroitsConstates();
  } catch (...) {
    TFProgress::CloseProgress();
    // A run that failed is not offered for validation.
    ValidationOfferte = true;
    throw;
  }
  // A profile that may not validate previews only: nothing is offered.
  if (DroitAccorde(DomaineEncaissements, ActionDroit::Modifier)) ValiderDroitsConstates(true);
  // Written whether or not the run was validated. The lines are held in the engine's memory, so
  // they are still there after a preview's rollback.
  EnregistrerLignesExport();
}

void TFEtatRecettesRestaurationDroitsConstatesGEP::FormDestroy() {
  // Plain mode: a run left unvalidated by this workstation is validated.
  if (!reconstatation_ && !ValidationOfferte && DroitAccorde(DomaineEncaissements, ActionDroit::Modifier)) {
    // An error is shown rather than passed on, so that the base class still does its own closing
    // work.
    try {
      ValiderDroitsConstates(false);
    } catch (const std::exception& e) {
      AfficheMessage(MessageException(e));
    }
  }
  TFModelEtat::FormDestroy();
}

void TFEtatRecettesRestaurationDroitsConstatesGEP::ExporterCSV(DataSet* dataSet) {
  // Refused before the base class starts, so no export is begun in reconstatation.
  if (reconstatation_) throw Error(DC::MessageExportReconstatation);
  TFModelEtat::ExporterCSV(dataSet);
}

void TFEtatRecettesRestaurationDroitsConstatesGEP::ButtonDetailAidesClick() {
  TFHelpBroswer::AfficherFichier(DC::PageAidesDetail, false, QString(), QString());
}

void EnregistrerFenetresDroitsConstates() {
  // The run rewrites shared rows: its openers close every other window first.
  EnregistrerDialogue<TFEtatRecettesRestaurationDroitsConstatesGEP>("TFEtatRecettesRestaurationDroitsConstatesGEP", true);
}
