/*
 * Loads, edits and saves the general parameters of the application, which are spread over database
 * rows, named parameters and an INI file. Most of the datasets belong to the central module and
 * are shared with it; the lists, the article families and the scholarship scale are held here.
 * Ouvrir comes first, then LireSaisie copies the switches and dates into a plain structure, and
 * Modifier puts the rows into edit mode. Enregistrer takes that structure back, writes it with the
 * rows edited in place under one write guard, then has the other modules read again. Annuler drops
 * what is pending instead.
 */
#include "admin/param_generaux_dm.h"
#include "aids/bourse_dm.h"
#include "app/data/cdm.h"
#include "app/data/listes_references.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/parameters.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/money.h"
#include "platform/data/update_delta.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/colonne_existe.h"

namespace {
const QString S_ANNEE = QStringLiteral("ANNEECOURANTE");
const QString S_TRIMESTRE = QStringLiteral("TRIMESTRECOURANT");

// A check box's value in a column: 1 or 0.
// A switch is read as on only at 1: one shown as it is read keeps what is
// stored (never set, another value), and is written once changed.
void ecrireBool(DataSet& ds, const QString& colonne, bool valeur) {
  Field& f = ds.FieldByName(colonne);
  // NULL counts as off. With 2 stored, valeur false leaves the 2 in place, and valeur true
  // replaces it with 1; with NULL stored, false leaves the NULL.
  if ((!f.IsNull() && f.AsInteger() == 1) == valeur) return;
  f.SetAsInteger(valeur ? 1 : 0);
}

bool lireUn(const DataSet& ds, const QString& colonne) {
  // The tests run in this order so that FieldByName is reached only for a column that exists. A
  // closed or empty dataset, or one without the column, reads as off.
  if (!ds.Active() || ds.IsEmpty() || !TParamGenerauxDM::ColonneStockee(ds, colonne)) return false;
  const Field& f = ds.FieldByName(colonne);
  return !f.IsNull() && f.AsInteger() == 1;
}

// Leaves the dataset open and in edit or insert mode. A dataset already being edited is left
// alone, so its pending entries survive; nouvelle runs only for a row appended because the dataset
// was empty, to give it its first values.
void mettreEnEdition(DataSet& ds, const std::function<void(DataSet&)>& nouvelle) {
  if (!ds.Active()) ds.Open();
  if (ds.IsEditing()) return;
  if (ds.IsEmpty()) {
    ds.Append();
    if (nouvelle) nouvelle(ds);
  } else {
    ds.Edit();
  }
}

// Posts and applies a client dataset; a row the database refused (the
// update-error handler has shown it) raises.
void appliquer(DataSet& ds) {
  // Posting comes first, so that the row still being edited is counted among the changes to apply.
  // A dataset that is not a ClientDataSet is only posted.
  if (ds.IsEditing()) ds.Post();
  auto* client = dynamic_cast<ClientDataSet*>(&ds);
  if (client && client->ChangeCount() > 0 && client->ApplyUpdates(0) > 0) throw ERefusEnregistrement();
}

// A step whose failure the save ignores.
template <class F>
void ignorerErreur(F&& etape) {
  // Only exceptions derived from std::exception are swallowed. Whatever etape did before failing
  // stays done, so each independent action gets a call of its own.
  try {
    etape();
  } catch (const std::exception&) {
  }
}

// The text form of a switch in the named parameters. LireSaisie compares with the same "1", so
// both sides must change together.
QString texte01(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
}  // namespace

// The central module must exist before this object is built: cdm_() raises here if it does not.
TParamGenerauxDM::TParamGenerauxDM() {
  for (TZylClientDataSet* ds : {&FamilleArticleCDS, &ModesChequeCDS, &ModesEspecesCDS, &LettresCDS, &EtabEnTeteCDS,
                                &EchelonsCDS})
    BindToGlobalConnection(*ds);
  // Refused rows are told as the central module tells its own.
  for (TZylClientDataSet* ds : {&FamilleArticleCDS, &EchelonsCDS})
    ds->OnReconcileError = [](ClientDataSet& d, const UpdateError& e) { return cdm()->Reconcile(d, e); };
  FamilleArticleCDS.setObjectName(QStringLiteral("FamilleArticleCDS"));
  EchelonsCDS.setObjectName(QStringLiteral("EchelonsCDS"));
  // The other modules read PARAMETRES_GENERAUX again after a save.
  ListeReouverture.Add(&cdm_().ParamGenerauxCDS);
}

TParamGenerauxDM::~TParamGenerauxDM() {
  // The scale's filter is the window's only.
  EchelonsCDS.SetFiltered(false);
  EchelonsCDS.SetFilter(QString());
}

// Raises instead of returning null, which lets the accessors below hand out references without a
// test at each use.
Tcdm& TParamGenerauxDM::cdm_() const {
  Tcdm* m = cdm();
  if (!m) throw Error(QStringLiteral("Module central non créé"));
  return *m;
}

// These accessors return the central module's own datasets, not copies: an edit or a cancel made
// through them acts on the shared rows.
DataSet& TParamGenerauxDM::ParamGeneraux() const { return cdm_().ParamGenerauxCDS; }
DataSet& TParamGenerauxDM::ParamBourses() const { return cdm_().ParamBoursesCDS; }
DataSet& TParamGenerauxDM::VieScolaire() const { return cdm_().VieScolaireSDS; }
DataSet& TParamGenerauxDM::ParamAppli() const { return cdm_().ParamAppliSDS; }
DataSet& TParamGenerauxDM::Params() const { return cdm_().ParamsSDS; }
DataSet& TParamGenerauxDM::Repas() const { return cdm_().RepasCDS; }
DataSet& TParamGenerauxDM::ParamResa() const { return cdm_().CDSPARAM_RESA; }
DataSet& TParamGenerauxDM::Etablissements() const { return cdm_().EtablissementCDS; }

// False for an absent column as well as for a field that is not stored in the table. Optional
// columns go through this test before they are read or written, so a database without them still
// works.
bool TParamGenerauxDM::ColonneStockee(const DataSet& ds, const QString& colonne) {
  const Field* f = ds.FindField(colonne);
  return f && f->IsStored();
}

void TParamGenerauxDM::ouvrirListe(TZylClientDataSet& ds, const QString& sql) {
  try {
    ds.OpenSQL(sql);
  } catch (const std::exception&) {
    // A list that cannot be read stays empty; its combo shows nothing.
  }
}

void TParamGenerauxDM::Ouvrir() {
  ouvrirListe(ModesChequeCDS, QStringLiteral("select id, designation from MODE_REGLEMENT where  TYPE_REGT = 0"));
  ouvrirListe(ModesEspecesCDS, QStringLiteral("select id, designation from MODE_REGLEMENT where  TYPE_REGT = 1"));
  ouvrirListe(FamilleArticleCDS, QStringLiteral("select * from FAMILLE_ARTICLE"));
  ouvrirListe(LettresCDS, RequeteListeReference(QStringLiteral("LETTRES")));
  ouvrirListe(EtabEnTeteCDS, RequeteListeReference(QStringLiteral("ETABLISSEMENT")));
  // Closed and opened again even when already open, to start from fresh rows. Each dataset has its
  // own guard, so one that fails does not keep the next from opening.
  for (DataSet* ds : {&VieScolaire(), &ParamAppli(), &Params()})
    ignorerErreur([ds] {
      ds->Close();
      ds->Open();
    });
  // A failure on these two reaches the caller, because reading and saving both rest on them. The
  // meals and the establishments may stay closed, and the save tests the meals before applying
  // them.
  if (!ParamGeneraux().Active()) ParamGeneraux().Open();
  if (!ParamBourses().Active()) ParamBourses().Open();
  if (!Repas().Active()) ignorerErreur([this] { Repas().Open(); });
  if (!Etablissements().Active()) ignorerErreur([this] { Etablissements().Open(); });
}

bool TParamGenerauxDM::OuvrirParamResa() {
  // The column test runs only when service 4 is in use. On false the dataset is not opened here,
  // and Enregistrer passes over its step when it is inactive.
  if (!ServiceUtilise(4) ||
      !ColonneExiste(BoundAttachment(cdm_().CDSBaseInfos), QStringLiteral("PARAM_RESA"), QStringLiteral("ID")))
    return false;
  try {
    if (!ParamResa().Active()) ParamResa().Open();
  } catch (const std::exception& e) {
    // A failed opening is shown in debug mode only; the caller learns of it from the false
    // returned below.
    if (IsDebugMode()) AfficheMessage(MessageException(e));
  }
  return ParamResa().Active();
}

bool TParamGenerauxDM::ServiceUtilise(int service) const {
  TCDMMonnaie* monnaie = CDMMonnaie();
  // Without a wallet module, a service counts as not in use.
  return monnaie && monnaie->IsServiceUtilise(service);
}

bool TParamGenerauxDM::EchelonDisponible() const {
  TBourseDM* bourses = BourseDM();
  return bourses && bourses->EchelonDisponible();
}

// Changes no dataset. A value that cannot be read keeps the default of TSaisieParamGeneraux, so
// this can run on empty tables.
TSaisieParamGeneraux TParamGenerauxDM::LireSaisie() {
  TSaisieParamGeneraux s;
  DataSet& pg = ParamGeneraux();
  for (int t = 0; t < 3; ++t) {
    // Columns are numbered from 1 and the arrays from 0: t = 0 reads DEBUTT1 and FINT1, t = 2
    // reads DEBUTT3 and FINT3.
    const QString n = QString::number(t + 1);
    if (const Field* f = pg.FindField(QStringLiteral("DEBUTT") + n); f && !f->IsNull() && !pg.IsEmpty())
      s.Debut[size_t(t)] = f->AsDateTime().toQDate();
    if (const Field* f = pg.FindField(QStringLiteral("FINT") + n); f && !f->IsNull() && !pg.IsEmpty())
      s.Fin[size_t(t)] = f->AsDateTime().toQDate();
  }
  s.CafetLiee = lireUn(pg, QStringLiteral("CAFET_LIEE"));
  s.CafetForfaitMidiLiee = lireUn(pg, QStringLiteral("CAFET_FORFAIT_MIDI_LIEE"));
  DataSet& pb = ParamBourses();
  s.UseQuotientBourse = lireUn(pb, QStringLiteral("USE_QUOTIENT_BOURSE"));
  s.UseReduction = lireUn(pb, QStringLiteral("USE_REDUCTION"));
  s.QuotientBeforeVentil = lireUn(pb, QStringLiteral("QUOTIENT_BEFORE_VENTIL"));
  s.ForcerDeductionQuotient = lireUn(pb, QStringLiteral("ForcerDeductionQuotient"));
  DataSet& pa = ParamAppli();
  // Records whether the column exists. Enregistrer relies on this flag before it touches the
  // letter, so it must travel back unchanged with the rest of the structure.
  s.LettreFicheVisible = pa.Active() && ColonneStockee(pa, QStringLiteral("LETTRE_FICHE_INDIVIDU"));
  if (s.LettreFicheVisible && !pa.IsEmpty()) s.LettreFiche = pa.FieldByName(QStringLiteral("LETTRE_FICHE_INDIVIDU")).AsInteger();
  s.GestionDecouvert = lireUn(pa, QStringLiteral("gestion_decouvert"));
  s.FqeValider = lireUn(pa, QStringLiteral("FQE_VALIDER"));
  TParameters& p = EnsureParameters();
  ignorerErreur([&] {
    s.ProposerDernierMontant = p.GetLocalValue(QStringLiteral("encaissement"), QStringLiteral("ProposerDernierMontant"), true) ==
                               QStringLiteral("1");
  });
  // Empty or non-numeric text gives 0 through toInt, which stands for no establishment;
  // Enregistrer writes 0 back as empty text.
  ignorerErreur([&] { s.EtabEnTete = p.GetLocalValue(QStringLiteral("Etats"), QStringLiteral("EtabEnTete"), true).toInt(); });
  ignorerErreur([&] {
    s.DisplayGroupe = p.GetGlobalValue(QStringLiteral("options"), QStringLiteral("display_groupe"), true) == QStringLiteral("1");
  });
  if (TVarnokeCSv2Ini* ini = GlobalIni()) {
    s.SearchIndivOnPassBadge = ini->SearchIndivOnPassBadge;
    s.NoSkinOnMainForm = ini->NoSkinOnMainForm;
    s.DisplayIsBousier = ini->DisplayIsBousier;
    s.DisplayIsBousierMontant = ini->DisplayIsBousierMontant;
  }
  return s;
}

void TParamGenerauxDM::Modifier() {
  // An empty table gets a row with ID 1. Errors here and on the next line are not swallowed:
  // without these two rows in edit mode there is nothing to enter into.
  mettreEnEdition(ParamGeneraux(), [](DataSet& ds) { ds.FieldByName(QStringLiteral("ID")).SetAsInteger(1); });
  mettreEnEdition(ParamBourses(), [](DataSet& ds) { ds.FieldByName(QStringLiteral("ID")).SetAsInteger(1); });
  ignorerErreur([this] {
    mettreEnEdition(VieScolaire(), [](DataSet& ds) { ds.FieldByName(QStringLiteral("RENUMBADGE")).SetAsInteger(0); });
  });
  ignorerErreur([this] {
    mettreEnEdition(ParamAppli(), [](DataSet& ds) {
      // The ID is filled only if the column exists and nothing has set it already.
      if (Field* id = ds.FindField(QStringLiteral("ID")); id && id->IsNull()) id->SetAsInteger(1);
    });
  });
}

// Returns the text of what could not be saved, empty when all went well. Failures fall into three
// kinds: those that raise and end the save, those noted in the returned text, and those ignored.
// Moving a call in or out of ecriture or ignorerErreur changes its kind.
QString TParamGenerauxDM::Enregistrer(const TSaisieParamGeneraux& s, const TCadresParamGeneraux& cadres) {
  DataSet& pg = ParamGeneraux();
  DataSet& pb = ParamBourses();
  // 1. The year (1950 to 2100) and the quarter (1 to 3): a value outside
  // is refused as a missing one.
  const int annee = pg.FieldByName(S_ANNEE).AsInteger();
  if (annee < 1950 || annee > 2100)
    throw TSaisieException(QStringLiteral("EditAnnee"), QStringLiteral("l'année courante doit être renseignée"));
  const int trimestre = pg.FieldByName(S_TRIMESTRE).AsInteger();
  if (trimestre < 1 || trimestre > 3)
    throw TSaisieException(QStringLiteral("EditTrimestre"), QStringLiteral("le trimestre courant doit être renseigné"));

  SqlConnection* connexion = GlobalSQLConnection();
  if (!connexion) throw Error(QStringLiteral("Connexion à la base de données fermée"));
  // The writes whose failure lets the save go on: each said in the text
  // returned; a failing database (a full disk) ends the save.
  QStringList nonEnregistres;
  const auto ecriture = [&](const QString& quoi, const std::function<void()>& etape) {
    // Cleared before each step, so that a refusal is never reported with the text left by an
    // earlier one.
    DerniereErreurReconcile.clear();
    try {
      etape();
    } catch (const ERefusEnregistrement&) {
      // A refused row: the update-error handler's text.
      nonEnregistres << quoi + (DerniereErreurReconcile.isEmpty() ? QString() : QStringLiteral(" : ") + DerniereErreurReconcile);
    } catch (const std::exception& e) {
      // Must stay ahead of the line that notes the error: once rethrown, the exception leaves the
      // guarded block before the commit.
      if (EndsARun(e)) throw;
      nonEnregistres << quoi + QStringLiteral(" : ") + MessageException(e);
    }
  };
  {
    WriteGuard guard(*connexion);
    // 2. The PARAMS row VIE_SCOLAIRE/modif_suspension kept present.
    DataSet& params = Params();
    if (!params.Active()) params.Open();
    if (!params.Locate(QStringLiteral("DESIGNATION"), QStringLiteral("modif_suspension"))) {
      params.Append();
      params.FieldByName(QStringLiteral("SECTION")).SetAsString(QStringLiteral("VIE_SCOLAIRE"));
      params.FieldByName(QStringLiteral("DESIGNATION")).SetAsString(QStringLiteral("modif_suspension"));
      // The refusal of a row applied by the after-post handler is detected through this text. It
      // is emptied before Post and tested after, otherwise an old message would pass for a new
      // refusal.
      DerniereErreurReconcile.clear();
      params.Post();  // applied by the module's after-post handler
      if (!DerniereErreurReconcile.isEmpty()) throw ERefusEnregistrement();
    }
    // 3. The quarter pickers and the cafeteria choices.
    if (!pg.IsEditing()) pg.Edit();
    for (int t = 0; t < 3; ++t) {
      const QString n = QString::number(t + 1);
      const QDate d = s.Debut[size_t(t)], f = s.Fin[size_t(t)];
      Field& debut = pg.FieldByName(QStringLiteral("DEBUTT") + n);
      Field& fin = pg.FieldByName(QStringLiteral("FINT") + n);
      // An invalid date empties the column, so a quarter read without dates is written back
      // without dates.
      if (d.isValid()) debut.SetAsDateTime(DateTime::fromQDate(d)); else debut.Clear();
      if (f.isValid()) fin.SetAsDateTime(DateTime::fromQDate(f)); else fin.Clear();
    }
    if (ColonneStockee(pg, QStringLiteral("CAFET_FORFAIT_MIDI_LIEE")))
      ecrireBool(pg, QStringLiteral("CAFET_FORFAIT_MIDI_LIEE"), s.CafetForfaitMidiLiee);
    if (ColonneStockee(pg, QStringLiteral("CAFET_LIEE"))) ecrireBool(pg, QStringLiteral("CAFET_LIEE"), s.CafetLiee);
    // 4.
    appliquer(pg);
    // 5. The echelons frame: its error is shown, the save goes on.
    if (cadres.Echelons) {
      // This step has its own handling instead of ecriture: its error is displayed at once and
      // does not appear in the text returned.
      try {
        cadres.Echelons();
      } catch (const ERefusEnregistrement&) {
        // Already shown by the update-error handler.
      } catch (const std::exception& e) {
        AfficheMessage(MessageException(e));
      }
    }
    // 6. The scholarship modes, each only when its column exists.
    if (pb.Active() && !pb.IsEmpty()) {
      // Only the setting of the fields is tolerant. The row is applied in step 8 outside this
      // guard, and a refusal there ends the save.
      ignorerErreur([&] {
        if (!pb.IsEditing()) pb.Edit();
        const std::pair<const char*, bool> modes[] = {{"USE_QUOTIENT_BOURSE", s.UseQuotientBourse},
                                                      {"USE_REDUCTION", s.UseReduction},
                                                      {"QUOTIENT_BEFORE_VENTIL", s.QuotientBeforeVentil},
                                                      {"ForcerDeductionQuotient", s.ForcerDeductionQuotient}};
        for (const auto& [colonne, valeur] : modes)
          if (ColonneStockee(pb, QString::fromLatin1(colonne))) ecrireBool(pb, QString::fromLatin1(colonne), valeur);
      });
    }
    // 7. The letter of the individual's file.
    DataSet& pa = ParamAppli();
    if (s.LettreFicheVisible && pa.Active() && !pa.IsEmpty()) {
      ignorerErreur([&] {
        if (!pa.IsEditing()) pa.Edit();
        Field& f = pa.FieldByName(QStringLiteral("LETTRE_FICHE_INDIVIDU"));
        // A letter left as read (0 and never set read alike) keeps what is stored.
        if (s.LettreFiche == f.AsInteger()) return;
        // With 5 stored, choosing 7 writes 7 and choosing 0 clears the column. With NULL stored, 0
        // has already returned above.
        if (s.LettreFiche > 0) f.SetAsInteger(s.LettreFiche); else f.Clear();
      });
    }
    // 8.
    appliquer(pb);
    // 9.
    ecriture(QStringLiteral("Paramètres de vie scolaire"), [this] { appliquer(VieScolaire()); });
    // 10.
    ecriture(QStringLiteral("Paramètres de l'application"), [&] {
      if (!pa.Active() || pa.IsEmpty()) return;
      // The letter set in step 7 is still pending in this row, and goes to the database with the
      // switches through the same appliquer.
      if (!pa.IsEditing()) pa.Edit();
      if (ColonneStockee(pa, QStringLiteral("gestion_decouvert")))
        ecrireBool(pa, QStringLiteral("gestion_decouvert"), s.GestionDecouvert);
      if (ColonneStockee(pa, QStringLiteral("FQE_VALIDER"))) ecrireBool(pa, QStringLiteral("FQE_VALIDER"), s.FqeValider);
      appliquer(pa);
    });
    // 11. The meals, the article families.
    if (Repas().Active()) appliquer(Repas());
    // Not wrapped in ecriture: a refused family or meal raises and leaves the block before the
    // commit.
    if (FamilleArticleCDS.Active()) appliquer(FamilleArticleCDS);
    // 12.
    TParameters& p = EnsureParameters();
    p.SetLocalValue(QStringLiteral("encaissement"), QStringLiteral("ProposerDernierMontant"),
                    texte01(s.ProposerDernierMontant));
    // 15.
    if (cadres.Badges) ecriture(QStringLiteral("Paramètres des badges"), cadres.Badges);
    // 17.
    ecriture(QStringLiteral("Établissement de l'en-tête des états"), [&] {
      // Zero or less is stored as empty text, which LireSaisie reads back as 0.
      p.SetLocalValue(QStringLiteral("Etats"), QStringLiteral("EtabEnTete"),
                      s.EtabEnTete > 0 ? QString::number(s.EtabEnTete) : QString());
    });
    // 19.
    if (cadres.LecteurDefaut) ecriture(QStringLiteral("Lecteur par défaut"), cadres.LecteurDefaut);
    // 20. PARAM_RESA, applied by the module's after-post handler.
    DataSet& resa = ParamResa();
    // Posted only if the row is being edited; an unused or untouched reservation dataset is passed
    // over.
    if (resa.Active() && resa.IsEditing()) {
      DerniereErreurReconcile.clear();
      resa.Post();
      if (!DerniereErreurReconcile.isEmpty()) throw ERefusEnregistrement();
    }
    // 23.
    p.SetGlobalValue(QStringLiteral("options"), QStringLiteral("display_groupe"), texte01(s.DisplayGroupe));
    // Must remain the last statement of the block: each exception that ends the save leaves before
    // reaching it.
    guard.commit();
  }

  // After the commit: the re-reads (4, 8, 11), the other modules (14).
  ignorerErreur([&] { ReopenKeepingId(pg); });
  // The data is already committed, so a failed re-read must not look like a failed save. Each one
  // is tried separately.
  ignorerErreur([&] { ReopenKeepingId(pb); });
  ignorerErreur([this] { ReopenKeepingId(Repas()); });
  ignorerErreur([this] { FamilleArticleCDS.Refresh(); });
  ignorerErreur([this] { ListeReouverture.ReopenAll(); });
  // The wallet module reads its copy through its own operation (which also
  // sets its current period), the scholarship module its fields.
  if (TCDMMonnaie* monnaie = CDMMonnaie()) ignorerErreur([monnaie] { monnaie->LireParamGeneraux(); });
  if (TBourseDM* bourses = BourseDM()) ignorerErreur([bourses] { bourses->ChargerParametres(); });
  // 17. The header establishment read again.
  if (cadres.EnTete) ignorerErreur(cadres.EnTete);
  // 16, 21. The workstation's choices, then the INI file.
  QString compteRendu;
  if (!nonEnregistres.isEmpty())
    compteRendu = QStringLiteral("Non enregistré :\r") + nonEnregistres.join(QLatin1Char('\r'));
  TVarnokeCSv2Ini* ini = GlobalIni();
  if (!ini) return compteRendu;
  // The INI object is changed only after the commit, so a save that raised leaves the
  // workstation's choices in memory as they were.
  ini->SearchIndivOnPassBadge = s.SearchIndivOnPassBadge;
  ini->NoSkinOnMainForm = s.NoSkinOnMainForm;
  ini->DisplayIsBousier = s.DisplayIsBousier;
  ini->DisplayIsBousierMontant = s.DisplayIsBousierMontant;
  try {
    ini->Save();
  } catch (const std::exception& e) {
    // Added after the steps already noted, separated by a carriage return, so that an INI failure
    // does not hide them.
    if (!compteRendu.isEmpty()) compteRendu += QLatin1Char('\r');
    compteRendu += QStringLiteral("Impossible d'écrire les valeurs dans le fichier VarnokeCSv2Ini.ini : ") +
                   MessageException(e);
  }
  return compteRendu;
}

void TParamGenerauxDM::Annuler() {
  for (DataSet* ds : {&ParamGeneraux(), &ParamBourses(), &Repas(), &VieScolaire(), &ParamAppli(),
                      static_cast<DataSet*>(&FamilleArticleCDS)}) {
    ignorerErreur([ds] {
      if (!ds->Active()) return;
      // Cancel drops the row being edited, then CancelUpdates drops the changes posted but not yet
      // applied. Both are needed to return to the rows as loaded.
      if (ds->IsEditing()) ds->Cancel();
      ds->CancelUpdates();
    });
  }
  ignorerErreur([this] {
    // Cancel is enough here: a posted row of this dataset is applied at once by its after-post
    // handler, so no change waits in between.
    if (ParamResa().Active() && ParamResa().IsEditing()) ParamResa().Cancel();
  });
}

QString TParamGenerauxDM::MotPasseDemarrage(bool tousLesPostes) {
  TParameters& p = EnsureParameters();
  // The same section and key exist in two scopes, global for all workstations and local for one.
  // The flag picks the scope, with no fallback from one to the other here.
  return tousLesPostes ? p.GetGlobalValue(QStringLiteral("general"), QStringLiteral("pass"), true)
                       : p.GetLocalValue(QStringLiteral("general"), QStringLiteral("pass"), true);
}

// Written at once, apart from Enregistrer and its guard; Annuler does not bring the former value
// back.
void TParamGenerauxDM::SetMotPasseDemarrage(bool tousLesPostes, const QString& motPasse) {
  TParameters& p = EnsureParameters();
  if (tousLesPostes)
    p.SetGlobalValue(QStringLiteral("general"), QStringLiteral("pass"), motPasse);
  else
    p.SetLocalValue(QStringLiteral("general"), QStringLiteral("pass"), motPasse);
}

// Loads the scale and tells whether its row 1 has an INTERNAT amount above zero: 0 gives false,
// 12.50 gives true. Without a row 1 the answer is true.
bool TParamGenerauxDM::LierEchelons() {
  EchelonsCDS.SetFiltered(false);
  EchelonsCDS.SetFilter(QString());
  EchelonsCDS.OpenSQL(QStringLiteral("select * from BOURSE_ECHELON order by id"));
  bool internat = true;
  if (EchelonsCDS.Locate(QStringLiteral("ID"), 1)) internat = EchelonsCDS.FieldByName(QStringLiteral("INTERNAT")).AsMoney() > Money();
  // Hides row 0 from display without removing it from the dataset. The filter is set after the
  // search, and First then moves to a visible row.
  EchelonsCDS.SetFilter(QStringLiteral(" id <> 0 "));
  EchelonsCDS.SetFiltered(true);
  EchelonsCDS.First();
  return internat;
}

void TParamGenerauxDM::EnregistrerEchelons() {
  // A scale that was never opened has nothing to save. Otherwise a refused row raises
  // ERefusEnregistrement, which the echelons step of Enregistrer takes as already shown.
  if (!EchelonsCDS.Active()) return;
  appliquer(EchelonsCDS);
}
