/*
 * Holds and serves the shared datasets for individuals, guardians, banks, establishments, finances
 * and passages. Creation binds them to server providers or to the global connection, then declares
 * fields, plugs in events, sets query texts and probes the database for optional columns, each
 * probe turning into either a substitute field or a feature flag. SelectCDS is the scratch dataset
 * of those probes and of single-value queries, so its content does not survive a call to another
 * method that uses it. For the simple lists, a post is sent to the database at once, and refusals
 * come back through ReconcileError. The first central module is created after this one, so it is
 * looked up through cdm() at the moment of use and may be absent.
 */
#include "app/data/cdm2.h"
#include "access/code_refus.h"
#include "access/passage_libelle.h"
#include "app/data/cdm.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/dataset_utils.h"
#include "app/data/finances_selection.h"
#include "app/session/etab_selected.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/constants.h"
#include "foundation/common/rib_iban.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/server_rdm.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include "platform/base/sql_quote.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/user_interaction.h"
#include "platform/data/field.h"
#include "platform/db/colonne_existe.h"
#include "terminals/type_badge.h"
#include <QtCore/QCoreApplication>

namespace {
// Set at the start of the constructor, so during DataModuleCreate it already points to a module
// whose datasets are not all ready.
TCDM2* instance = nullptr;
bool consultationEtatsSeuls = false;
// The constant exists for its initialiser: registering the hook at load time puts the flag back to
// false whenever the program state is reset.
const bool consultationReset = RegisterProgramStateReset([] { consultationEtatsSeuls = false; });


// The names of the passage kinds (PASSAGE.TYPE_PASSAGE).
QString nomTypePassage(int valeur) {
  // The stored code is the index, so the order is part of the data: 0 reads Normal, 3 reads
  // PDA_ANDROID. A new kind goes at the end; inserting one earlier would rename existing passages.
  static const char* const Noms[] = {"Normal", "Manuel", "Secours", "PDA_ANDROID", "Handkey", "importAutre",
                                     "ExportFromVRKv2"};
  // A code outside the table is shown as its number, so 7 reads "7" instead of running past the
  // array.
  if (valeur < 0 || valeur >= int(std::size(Noms))) return QString::number(valeur);
  return QString::fromLatin1(Noms[valeur]);
}

}  // namespace

// To have an effect on creation, this must be called before the module is built: DataModuleCreate
// reads the flag once, when it decides whether to open the passages dataset.
void SetConsultationEtatsSeuls(bool on) { consultationEtatsSeuls = on; }
bool ConsultationEtatsSeuls() { return consultationEtatsSeuls; }

TCDM2* CDM2() { return instance; }

// Without an explicit server, the process-wide one is taken. If that is null too, creation skips
// the providers and leaves the datasets to the global connection, but nouvelId then throws.
TCDM2::TCDM2(QObject* owner, TServeurRDM* serveur) : QObject(owner), serveur_(serveur ? serveur : ServeurRDM()) {
  instance = this;
  DataModuleCreate();
}

TCDM2::~TCDM2() {
  // Selection was given the address of FinancesCDS, so it is deleted here, before the member
  // datasets are destroyed.
  delete Selection;
  Selection = nullptr;
  // The pointer is cleared only when it is still this module's, so that destroying an older module
  // does not hide a newer one.
  if (instance == this) instance = nullptr;
}

// DataModuleCreate walks this list to install the error handler and to bind datasets that have no
// provider. A new dataset left out of it would get neither.
QList<TZylClientDataSet*> TCDM2::Datasets() {
  return {&EtablissementCDS, &EtablissementsAllCDS, &Ville1CDS, &Ville3CDS, &Ville4CDS, &Ville2CDS, &StatutCDS,
          &RegroupementCDS, &TypeAccesCDS, &OrgBancCDS, &OrgBanq2CDS, &FraisCDS, &AutreBourseCDS,
          &ModeReglementCDS, &LecteurCDS, &IndividuCDS, &ListIndividuCDS2, &IndividuGroupeCDS, &ResponsableCDS,
          &ResponsableBourseCDS, &Responsable2CDS, &ResponsablePrelevCDS, &ResponsablePrelev2CDS, &FinancesCDS,
          &VentilationCDS, &Ventilation2CDS, &PorteMonnaieCDS, &TrimestreCDS, &CompteCDS, &AideCDS, &AideIndivCDS,
          &SuspensionCDS, &SuspensionIndivCDS, &ReconstatationCDS, &Regime1CDS, &Regime2CDS, &Regime3CDS,
          &BadgeJetableCDS, &BadgeJetableGestionCDS, &GepCDS, &PassageCDS, &PassageIndivSDS, &FraisLienSDS,
          &PMFraisDetailSDS, &ZonesCDS, &SuspInactifCDS, &SelectCDS, &ExecuteCDS};
}

// ------------------------------------------------------------------ creation

void TCDM2::attacherFournisseurs(TServeurRDM& serveur) {
  // Several datasets may share one provider, as IndividuCDS and ListIndividuCDS2 do. Those without
  // a row, FinancesCDS and PassageIndivSDS among them, are left to the global-connection step of
  // DataModuleCreate.
  const std::pair<TZylClientDataSet*, const char*> liens[] = {
      {&EtablissementCDS, "EtablissementProvider"},
      {&Ville1CDS, "VilleProvider1"},
      {&Ville3CDS, "VilleProvider3"},
      {&Ville4CDS, "VilleProvider4"},
      {&Ville2CDS, "VilleProvider2"},
      {&StatutCDS, "StatutProvider"},
      {&RegroupementCDS, "RegroupementProvider"},
      {&TypeAccesCDS, "TypeAccesProvider"},
      {&OrgBancCDS, "OrgBanqueProvider1"},
      {&OrgBanq2CDS, "OrgBanqueprovider2"},
      {&FraisCDS, "FraisProvider"},
      {&AutreBourseCDS, "AutreBourseProvider"},
      {&ModeReglementCDS, "ModeReglementProvider"},
      {&LecteurCDS, "LecteurProvider"},
      {&IndividuCDS, "IndividuProvider"},
      {&ListIndividuCDS2, "IndividuProvider"},
      {&IndividuGroupeCDS, "IndividuGroupeProvider"},
      {&ResponsableCDS, "ResponsableProvider"},
      {&ResponsableBourseCDS, "ResponsableProvider"},
      {&VentilationCDS, "VentilationProvider"},
      {&Ventilation2CDS, "Ventilation2Provider"},
      {&PorteMonnaieCDS, "PorteMonnaieProvider"},
      {&TrimestreCDS, "TrimestreProvider"},
      {&CompteCDS, "CompteProvider"},
      {&AideCDS, "AideProvider"},
      {&AideIndivCDS, "AideIndivProvider"},
      {&SuspensionCDS, "SuspensionProvider"},
      {&SuspensionIndivCDS, "SuspensionProvider"},
      {&ReconstatationCDS, "ReconstatationProvider"},
      {&Regime1CDS, "Regime2Provider"},
      {&Regime2CDS, "Regime2Provider"},
      {&Regime3CDS, "Regime3Provider"},
      {&BadgeJetableCDS, "BadgeJetableProvider"},
      {&BadgeJetableGestionCDS, "Badge_Jetable_GestionProvider"},
      {&GepCDS, "AccesProvider"},
      {&PassageCDS, "PassageProvider"},
      {&SuspInactifCDS, "QueryProvider"},
      {&SelectCDS, "QueryProvider"},
      {&ExecuteCDS, "ExecuteProvider"},
  };
  // A provider name the server does not return is passed over without error.
  for (const auto& [ds, nom] : liens)
    if (DataSetProvider* p = serveur.Provider(QString::fromLatin1(nom))) ds->AttachProvider(p);
}

// One column that some databases lack. It stays outside the unnamed namespace because a member
// function of TCDM2 takes it as a parameter.
struct Optionnel {
  const char* nom;
  FieldType type;
  // Handed unchanged to AddField: the length for text, 0 for integers and dates.
  int taille;
};

namespace {

// A column added to the product later belongs here if forms read it by name; otherwise FieldByName
// has nothing to find on a database without it. Type and size count only when the column is
// missing.
const Optionnel OptionnelsIndividu[] = {
    {"GROUPE", FieldType::Integer, 0},          {"NUM_INTERNE", FieldType::Integer, 0},
    {"LIMITE_CONSO", FieldType::Money, 2},      {"RUM", FieldType::String, 35},
    {"DATE_RUM", FieldType::DateTime, 0},       {"RUM2", FieldType::String, 35},
    {"DATE_RUM2", FieldType::DateTime, 0},      {"SEPA_LAST_PRELEV", FieldType::DateTime, 0},
    {"QUOTIENT_FAMILIAL_DATE", FieldType::DateTime, 0}, {"OGIL_ANNEE", FieldType::Integer, 0},
    {"NO_COURRIER", FieldType::SmallInt, 0},    {"RESPONSABLE2", FieldType::Integer, 0},
    {"BADGE_TEMPO", FieldType::Integer, 0},     {"BADGE_TEMPO_ACTIF", FieldType::SmallInt, 0},
    {"BADGE_OUBLI_PASS", FieldType::String, 10}, {"DOSSIER", FieldType::Integer, 0},
    {"RESPONSABLE_PRELEV", FieldType::Integer, 0}, {"RESPONSABLE_PRELEV2", FieldType::Integer, 0},
    {"MAIL", FieldType::String, 50},            {"SESSION", FieldType::String, 30},
    {"MOT_PASSE", FieldType::String, 6},        {"DIVISION_LAST_YEAR", FieldType::String, 50},
    {"QUOTIENT_FAMILIAL", FieldType::Integer, 0},
};
const Optionnel OptionnelsEtablissement[] = {
    {"ICS", FieldType::String, 35}, {"BIC", FieldType::String, 11}, {"BIC2", FieldType::String, 11},
    {"OGIL_LYCEE0_COLLEGE1", FieldType::SmallInt, 0}};
// The presence of MONTANT_PRELEV_REJETER also decides PrelevRejeteActif, so renaming that entry
// would turn the flag off.
const Optionnel OptionnelsFinances[] = {{"BIC", FieldType::String, 11},
                                        {"NON_MODIFIABLE", FieldType::SmallInt, 0},
                                        {"NUM_FQE", FieldType::Integer, 0},
                                        {"USER_LOGIN", FieldType::String, 50},
                                        {"MONTANT_PRELEV_REJETER", FieldType::Money, 2}};
}  // namespace

// Optional columns: the probe's result set says which the database has; a
// missing one becomes an empty calculated field of the same name, so that
// forms and reports read it without asking.
void TCDM2::declarerOptionnels(TZylClientDataSet& ds, const QString& sonde, const Optionnel* optionnels, int nombre,
                               QStringList* presents) {
  // Only the columns of the result matter, which is why a probe on id=0 is enough. Whatever
  // SelectCDS held before is lost.
  SelectCDS.OpenSQL(sonde);
  for (int i = 0; i < nombre; ++i) {
    const QString nom = S(optionnels[i].nom);
    if (SelectCDS.FindField(nom)) {
      // Names are stored in upper case because the callers test them with a case-sensitive
      // contains.
      if (presents) *presents << nom.toUpper();
    } else if (!ds.FindField(nom)) {
      // A field already declared is not added again. If FINANCES has no BIC, for example,
      // FinancesCDS receives a calculated BIC of 11 characters, and forms reading it find it
      // empty.
      ds.AddField(nom, optionnels[i].type, optionnels[i].taille, FieldKind::Calculated);
    }
  }
  SelectCDS.Close();
}

void TCDM2::declarerChamps() {
  // NomPrenom, RegimeDes and DivisionDes are filled by the OnCalcFields handler set in
  // brancherEvenements; the last two copy the lookup fields declared below.
  IndividuCDS.AddField(S("NomPrenom"), FieldType::String, 100, FieldKind::Calculated);
  IndividuCDS.AddField(S("RegimeDes"), FieldType::String, 50, FieldKind::Calculated);
  IndividuCDS.AddField(S("DivisionDes"), FieldType::String, 50, FieldKind::Calculated);
  IndividuCDS.AddLookupField(S("DLStatut"), FieldType::String, 50, S("STATUT"), &StatutCDS, S("ID"),
                             S("DESIGNATION"));
  // This lookup and DLDivision have no source yet, since their lists belong to the first central
  // module. The BeforeOpen handler of IndividuCDS supplies it.
  IndividuCDS.AddLookupField(S("DLRegime"), FieldType::String, 50, S("REGIME"), nullptr, S("ID"),
                             S("DESIGNATION"));
  IndividuCDS.AddLookupField(S("DLDivision"), FieldType::String, 50, S("DIVISION"), nullptr, S("ID"),
                             S("DESIGNATION"));
  // The unfiltered list is used on purpose: EtablissementCDS may be limited to the selected
  // establishments, and an individual of another one would then show no name.
  IndividuCDS.AddLookupField(S("DLEtablissement"), FieldType::String, 50, S("ETABLISSEMENT"),
                             &EtablissementsAllCDS, S("ID"), S("DESIGNATION"));
  ListIndividuCDS2.AddField(S("NomPrenom"), FieldType::String, 100, FieldKind::Calculated);

  // PASSAGE: the day and time together, the codes by their names.
  PassageCDS.AddField(S("DateHeure"), FieldType::DateTime, 0, FieldKind::Calculated);
  // These three names are computed by calculerPassage from TYPEBADGE, REFUS and TYPE_PASSAGE.
  // Their sizes must hold the longest name those functions return.
  PassageCDS.AddField(S("DesTypeBadge"), FieldType::String, 30, FieldKind::Calculated);
  PassageCDS.AddField(S("DesRefus"), FieldType::String, 40, FieldKind::Calculated);
  PassageCDS.AddField(S("DesTypePassage"), FieldType::String, 30, FieldKind::Calculated);
}

void TCDM2::brancherEvenements() {
  // Sends the pending changes straight after the post or delete, with no error tolerated. The cast
  // is valid only because the handler is put on client datasets; it must not be given to another
  // kind.
  auto appliquer = [](DataSet& ds) { static_cast<ClientDataSet&>(ds).ApplyUpdates(0); };
  // Builds an AfterInsert handler that takes the new key as soon as the row is inserted, before
  // the user fills it in. The table name is captured as a pointer, so it has to be a string
  // literal and not a temporary.
  auto nouvelIdPour = [this](const char* table) {
    return [this, table](DataSet& ds) { ds.FieldByName(S("ID")).SetValue(nouvelId(S(table))); };
  };

  EtablissementCDS.AfterOpen = [this](DataSet&) { etablissementAvantOuverture(); };
  EtablissementCDS.AfterInsert = nouvelIdPour("Etablissement");
  EtablissementCDS.AfterPost = appliquer;
  for (TZylClientDataSet* ville : {&Ville1CDS, &Ville2CDS, &Ville3CDS, &Ville4CDS}) {
    ville->AfterInsert = nouvelIdPour("ville");
    ville->AfterPost = appliquer;
  }
  Ville1CDS.AfterDelete = appliquer;
  StatutCDS.AfterInsert = nouvelIdPour("Statut");
  StatutCDS.AfterPost = appliquer;
  RegroupementCDS.AfterInsert = nouvelIdPour("Regroupement");
  RegroupementCDS.AfterPost = appliquer;
  OrgBancCDS.AfterInsert = nouvelIdPour("Organisme_bancaire");
  OrgBancCDS.AfterPost = appliquer;
  OrgBancCDS.AfterDelete = appliquer;
  FraisCDS.AfterInsert = nouvelIdPour("Frais");
  FraisCDS.AfterPost = appliquer;
  AutreBourseCDS.AfterPost = appliquer;
  // A new payment mode prints no receipt and asks nothing until it is set.
  ModeReglementCDS.AfterInsert = [this](DataSet& ds) {
    ds.FieldByName(S("ID")).SetValue(nouvelId(S("Mode_Reglement")));
    ds.FieldByName(S("RECU")).SetAsInteger(2);
    ds.FieldByName(S("RECU_BADGE")).SetAsInteger(2);
    ds.FieldByName(S("TYPE_REGT")).SetAsInteger(3);
  };
  ModeReglementCDS.AfterPost = appliquer;
  LecteurCDS.AfterInsert = [](DataSet& ds) {
    // Finding the field is not enough, because a calculated field can carry the name of a missing
    // column. Only a stored one receives the initial 0.
    if (Field* f = ds.FindField(S("NO_RECORD_PASSAGE")); f && f->IsStored()) f->SetAsInteger(0);
  };
  AideCDS.AfterInsert = [](DataSet& ds) {
    // The same test applies here: a new aid starts at 0 instead of null, provided the column is
    // really stored.
    if (Field* f = ds.FindField(S("TICKET_REPAS")); f && f->IsStored()) f->SetAsInteger(0);
  };

  IndividuCDS.OnCalcFields = [](DataSet& ds) {
    ds.FieldByName(S("NomPrenom"))
        .SetAsString(ds.FieldByName(S("NOM")).AsString() + QLatin1Char(' ') +
                     ds.FieldByName(S("PRENOM")).AsString());
    // The value is copied as a variant, so an individual without a regime keeps a null here and
    // not an empty text. The division below works the same way.
    ds.FieldByName(S("RegimeDes")).SetValue(ds.FieldByName(S("DLRegime")).Value());
    ds.FieldByName(S("DivisionDes")).SetValue(ds.FieldByName(S("DLDivision")).Value());
  };
  IndividuCDS.BeforePost = [this](DataSet& ds) { IndividuCDSBeforePost(ds); };
  // The regimes and divisions are the first central module's, which the
  // start-up creates after this one: found when the individuals open.
  IndividuCDS.BeforeOpen = [](DataSet& ds) {
    // Without the first central module, the individuals still open, and the two lookups simply
    // have no source.
    Tcdm* central = cdm();
    if (!central) return;
    for (auto [nom, source] : {std::pair{"DLRegime", &central->RegimeCDS}, std::pair{"DLDivision", &central->DivisionCDS}}) {
      // The source must have its rows before the individuals look into it. One that is already
      // open is left alone, which keeps its current position.
      if (!source->Active()) source->Open();
      ds.FieldByName(S(nom)).LookupDataSet = source;
    }
  };
  ListIndividuCDS2.OnCalcFields = [](DataSet& ds) {
    ds.FieldByName(S("NomPrenom"))
        .SetAsString(ds.FieldByName(S("nom")).AsString() + QLatin1Char(' ') +
                     ds.FieldByName(S("prenom")).AsString());
  };

  FinancesCDS.AfterOpen = [](DataSet& ds) {
    if (Field* montant = ds.FindField(S("MONTANT"))) montant->DisplayFormat = S("0.00");
    if (Field* rejete = ds.FindField(S("MONTANT_PRELEV_REJETER"))) rejete->DisplayFormat = QStringLiteral("0.00 €");
    Field* ribChamp = ds.FindField(S("RIB"));
    if (!ribChamp) return;
    Field& rib = *ribChamp;
    // The mask follows the kind of bank number in use. The longer one takes 27 characters in
    // groups: 4, five times 4, then 3.
    if (ModeIBAN()) {
      rib.DisplayWidth = 34;
      rib.EditMask = QStringLiteral(">aa99.aaaa.aaaa.aaaa.aaaa.aaaa.a99;0;_");
    } else {
      // 5 + 5 + 11 + 2 characters make 23, and the three separating points bring the display to
      // 26.
      rib.DisplayWidth = 26;
      rib.EditMask = QStringLiteral(">99999.99999.aaaaaaaaaaa.99;0;_");
    }
  };
  FinancesCDS.AfterInsert = [this](DataSet& ds) { FinancesCDSAfterInsert(ds); };
  FinancesCDS.BeforeDelete = [this](DataSet& ds) { FinancesCDSBeforeDelete(ds); };

  // The flag depends on the content of COMPTE and not only on its columns, so it is worked out
  // again after each opening and after each write.
  CompteCDS.AfterOpen = [this](DataSet&) { CalculerComptesParService(); };
  CompteCDS.AfterApplyUpdates = [this](DataSet&) { CalculerComptesParService(); };

  PassageCDS.OnCalcFields = [this](DataSet& ds) { calculerPassage(ds); };
  PassageCDS.AfterOpen = [this](DataSet& ds) {
    // HEURE holds a time on the day zero: the grids show the time alone.
    if (Field* heure = ds.FindField(S("HEURE"))) heure->DisplayFormat = S("hh:nn");
    if (Field* montant = ds.FindField(S("MONTANT"))) montant->DisplayFormat = S("0.00");
    if (Field* messages = ds.FindField(S("MESSAGES")))
      messages->OnGetText = [this](const Field& f, int row) {
        // The row being painted is passed on because it need not be the current record. The meal's
        // name comes from nomRepas, whose cache keeps painting from querying for each cell.
        return GetPassageLibelleAt(f.Dataset(), row, [this](int id) { return nomRepas(id); });
      };
  };
}

// Runs from the AfterOpen event of EtablissementCDS and gives both bank fields the same entry
// mask, passing over one that the result does not have.
void TCDM2::etablissementAvantOuverture() {
  const QString masque = TRIB_IBAN::EditMaskChamp();
  for (const char* nom : {"CLE_RIB", "CLE_RIB2"})
    if (Field* f = EtablissementCDS.FindField(S(nom))) f->EditMask = masque;
}

void TCDM2::DataModuleCreate() {
  // Installed before the datasets are bound or opened, so that every refused update goes through
  // ReconcileError.
  for (TZylClientDataSet* ds : Datasets())
    ds->OnReconcileError = [this](ClientDataSet& d, const UpdateError& e) { return ReconcileError(d, e); };
  if (serveur_) attacherFournisseurs(*serveur_);
  // Must follow the attachment of the providers, because the test relies on what that step has
  // done.
  for (TZylClientDataSet* ds : Datasets())
    if (!ds->HasInternalProvider()) BindToGlobalConnection(*ds);

  // Declared before any text is set or list opened, so that the calculated and lookup fields are
  // part of the layout from the first opening.
  declarerChamps();
  brancherEvenements();

  // Texts of the datasets.
  FraisCDS.SetText(S("select * from FRAIS order by designation"));
  IndividuGroupeCDS.SetText(S("select * from individu_groupe"));
  // The id=0 condition brings the columns and, as long as no guardian has that id, no rows. A
  // role's dataset can thus be opened before a guardian is chosen.
  for (TZylClientDataSet* r : {&ResponsableCDS, &ResponsableBourseCDS, &Responsable2CDS, &ResponsablePrelevCDS,
                               &ResponsablePrelev2CDS})
    r->SetText(S("select * from RESPONSABLE where id=0"));
  // The guardians frame finds a role's frame by its dataset's name.
  ResponsableCDS.setObjectName(S("ResponsableCDS"));
  ResponsableBourseCDS.setObjectName(S("ResponsableBourseCDS"));
  Responsable2CDS.setObjectName(S("Responsable2CDS"));
  ResponsablePrelevCDS.setObjectName(S("ResponsablePrelevCDS"));
  ResponsablePrelev2CDS.setObjectName(S("ResponsablePrelev2CDS"));
  AideCDS.SetText(S("select * from AIDES"));
  SuspensionIndivCDS.SetText(S("select * from SUSPENSION where id = 0"));
  BadgeJetableCDS.SetText(S("select * from BADGE_JETABLE order by DATE_ENC"));
  BadgeJetableGestionCDS.SetText(S("select * from BADGE_JETABLE_GESTION"));

  // Establishment-dependent queries.
  const QString filtreEtab = EtabSelected ? EtabSelected->GetFiltreEtab(S("ETABLISSEMENT.id")) : QString();
  // An empty filter means every establishment, and the where clause must then disappear, or the
  // SQL would be invalid. The filter is read once, at creation: a later change of selection does
  // not alter this text.
  EtablissementCDS.SetText(filtreEtab.isEmpty()
                               ? S("select * from ETABLISSEMENT order by designation ")
                               : S("select * from ETABLISSEMENT where ") + filtreEtab + S(" order by designation "));
  const QString listeIndividus =
      S(" select  id, nom, prenom, badge, MODELEBADGE, statut, etablissement, regime  from INDIVIDU ");
  // The individuals have their own filter, distinct from the one on establishments, and it too is
  // fixed at creation.
  const QString filtreListe = EtabSelected ? EtabSelected->GetFiltreEtabCommensaux(S("etablissement")) : QString();
  ListIndividuCDS2.SetText(filtreListe.isEmpty()
                               ? listeIndividus + S("Order by Nom, prenom, badge")
                               : listeIndividus + S(" where ") + filtreListe + S(" Order by Nom, prenom "));

  // Every establishment, with the optional columns of ETABLISSEMENT.
  EtablissementsAllCDS.OpenSQL(S("select * from ETABLISSEMENT order by designation"));
  declarerOptionnels(EtablissementCDS, S("select * from ETABLISSEMENT order by designation"),
                     OptionnelsEtablissement, int(std::size(OptionnelsEtablissement)), nullptr);

  // INDIVIDU probes: the first lays the optional fields out; the second,
  // once, only reads (its failure is of no consequence).
  QStringList individu;
  declarerOptionnels(IndividuCDS, S("select * from individu where id=0 "), OptionnelsIndividu,
                     int(std::size(OptionnelsIndividu)), &individu);
  // The flag comes from the probe and not from FindField: declarerOptionnels has given IndividuCDS
  // a MAIL field in either case.
  mailIndividu_ = individu.contains(S("MAIL"));
  if (!sondeIndividu2Faite_) {
    // Marked as done before the attempt, so a failure is not tried again.
    sondeIndividu2Faite_ = true;
    try {
      SelectCDS.OpenSQL(S("select * from INDIVIDU where id=0"));
    } catch (const std::exception&) {
    }
  }
  IndividuCDS.SetText(S("select * from INDIVIDU order by NOM"));

  // The datasets are only registered here; they open later, with the shared lists. Adding one
  // means that its text or provider must be ready by then.
  for (DataSet* ds : {static_cast<DataSet*>(&TrimestreCDS), static_cast<DataSet*>(&TypeAccesCDS),
                      static_cast<DataSet*>(&LecteurCDS), static_cast<DataSet*>(&RegroupementCDS),
                      static_cast<DataSet*>(&StatutCDS), static_cast<DataSet*>(&ModeReglementCDS),
                      static_cast<DataSet*>(&OrgBancCDS), static_cast<DataSet*>(&EtablissementCDS),
                      static_cast<DataSet*>(&CompteCDS)})
    ListeReferences2.Add(ds);

  try {
    // Zones need both the ZONE table and the link from LECTEUR. With only one of the two, or if
    // the check fails, the feature stays off.
    zonesActives_ = ColonneExiste(BoundAttachment(SelectCDS), S("ZONE"), S("ID")) &&
                    ColonneExiste(BoundAttachment(SelectCDS), S("LECTEUR"), S("ZONE"));
  } catch (const std::exception&) {
    zonesActives_ = false;
  }
  // The query names the ZONE table, so it may run only once that table is known to exist. A list
  // without zones never contains ZonesCDS.
  if (zonesActives_) {
    ZonesCDS.OpenSQL(S("select * from ZONE order by designation"));
    ListeReferences2.Add(&ZonesCDS);
  }

  QStringList finances;
  declarerOptionnels(FinancesCDS, S("select * from FINANCES where id=0"), OptionnelsFinances,
                     int(std::size(OptionnelsFinances)), &finances);
  // Without the column, FinancesCDS still has a calculated field of that name; only the list
  // filled by the probe tells the two cases apart.
  PrelevRejeteActif = finances.contains(S("MONTANT_PRELEV_REJETER"));
  FinancesCDS.SetText(S("select * from FINANCES order by nom_prenom"));

  try {
    // A database without this column makes the query fail, and the failure is read as "no", like
    // any value other than 1.
    NumFqeParAn = SelectCDS.GetSQLInteger(S("select NUM_FQE_USE_AN from PARAMETRES_GENERAUX")) == 1;
  } catch (const std::exception&) {
    NumFqeParAn = false;
  }
  try {
    PassagesNonModifiablesActif = ColonneExiste(BoundAttachment(SelectCDS), S("PASSAGE"), S("NON_MODIFIABLE"));
  } catch (const std::exception&) {
    PassagesNonModifiablesActif = false;
  }
  SelectCDS.Close();

  // Opens the list for individual 0, which gives its columns without anyone's passages. When only
  // reports are consulted, that query is spared.
  if (!ConsultationEtatsSeuls()) OuvrirPassagesIndividu(0);
  // Created last, once FinancesCDS has its optional fields and its query text.
  Selection = new TFinancesSelection(this, &FinancesCDS);
}

// ------------------------------------------------------------------ flags

bool TCDM2::MailIndividuActif() const { return mailIndividu_; }

void TCDM2::CalculerComptesParService() {
  try {
    // The column is checked first because the count names it and would fail without it. Three
    // accounts with no service give false; as soon as one has a service, the answer is true. An
    // error also gives false.
    ComptesParService = ColonneExiste(BoundAttachment(SelectCDS), S("COMPTE"), S("SERVICE")) &&
                        SelectCDS.GetSQLInteger(S("select count(*) from COMPTE where service is not null")) > 0;
  } catch (const std::exception&) {
    ComptesParService = false;
  }
}

// ------------------------------------------------------------------ passages

QString TCDM2::RequetePassages() {
  // The text stops before any where clause: callers add their condition, then OrdrePassages. The
  // left joins keep a passage whose individual, service or reader no longer exists. The first name
  // goes through NVL because, in SQL, a null operand makes the whole concatenation null.
  return S(" Select (nom|| ") + S("' '") + S("||(select R from NVL(i.prenom))) as NomPrenom, ps.*, ") +
         S(" pr.designation as DesPrestation, s.designation as DesService, l.designation as lecteurDes from PASSAGE ps ") +
         S(" left join INDIVIDU i on i.id = ps.individu ") +
         S(" left join PRESTATION pr on  ps.prestation = pr.id ") +
         S(" left join SERVICE s on ps.service = s.id ") + S(" left join LECTEUR L on ps.lecteur=l.id ");
}

namespace {
// Latest first, with the name to settle ties. The leading space matters, since the text is glued
// directly to a condition.
const char* const OrdrePassages = " order by jour desc, date_repas_resa desc, heure desc, nom ";
}

void TCDM2::OuvrirPassagesJour(DateTime jour) {
  // A null day means today. The time is then dropped because JOUR is compared for equality: a
  // value at 14:30 has to become the day alone.
  if (jour.isNull()) jour = DateTime::today();
  JourPassages = jour.datePart();
  // Forgets the meal names already read, so that a meal renamed since then shows its new name in
  // this list.
  repas_.clear();
  PassageCDS.Reset();
  PassageCDS.OpenSQL(RequetePassages() + S(" where JOUR = ") + DateToSQL(JourPassages) + S(OrdrePassages));
}

// Here a null day means all days, unlike in OuvrirPassagesJour. The condition is SQL inserted as
// it stands after "and", so one that contains "or" must bring its own parentheses to stay within
// this individual.
void TCDM2::OuvrirPassagesIndividu(int individu, bool autorisesSeuls, DateTime jour, const QString& condition) {
  PassageIndivSDS.Close();
  QString sql = RequetePassages() + S(" where individu = ") + QString::number(individu);
  if (!jour.isNull()) sql += S(" and JOUR=") + DateToSQL(jour);
  if (!condition.isEmpty()) sql += S(" and ") + condition;
  // A forced passage counts as allowed in spite of its refusal code: refus 5 with forced 1 is
  // kept, refus 5 with forced 0 is left out.
  if (autorisesSeuls) sql += S(" and (refus = 0 or forced = 1) ");
  PassageIndivSDS.OpenSQL(sql + S(OrdrePassages));
}

void TCDM2::calculerPassage(DataSet& ds) {
  const Field* jour = ds.FindField(S("JOUR"));
  const Field* heure = ds.FindField(S("HEURE"));
  if (jour && !jour->IsNull()) {
    // Only the time of HEURE is added to the day. JOUR 12 March with HEURE 11:45 gives 12 March
    // 11:45; a null HEURE leaves midnight, and a null JOUR leaves DateHeure unset.
    DateTime dh = jour->AsDateTime().datePart();
    if (heure && !heure->IsNull()) dh = dh.addTicks(heure->AsDateTime().ticksOfDay());
    ds.FieldByName(S("DateHeure")).SetAsDateTime(dh);
  }
  // A null code gives an empty text. Read as an integer it would become 0, and a passage of
  // unknown kind would be shown as Normal.
  auto nom = [&](const char* colonne, QString (*nommer)(int)) {
    const Field* f = ds.FindField(S(colonne));
    return f && !f->IsNull() ? nommer(f->AsInteger()) : QString();
  };
  ds.FieldByName(S("DesTypeBadge")).SetAsString(nom("TYPEBADGE", NomTypeBadge));
  ds.FieldByName(S("DesRefus")).SetAsString(nom("REFUS", NomCodeRefus));
  ds.FieldByName(S("DesTypePassage")).SetAsString(nom("TYPE_PASSAGE", nomTypePassage));
}

QString TCDM2::nomRepas(int id) {
  // Read once per list: a grid asks it for every row it paints.
  if (auto it = repas_.constFind(id); it != repas_.cend()) return *it;
  QString nom;
  try {
    // The first module's list is preferred because it answers from memory once open. The direct
    // query serves while that module does not exist.
    if (Tcdm* central = cdm()) {
      if (!central->RepasCDS.Active()) central->RepasCDS.Open();
      nom = central->RepasCDS.Lookup(S("ID"), id, S("DESIGNATION")).toString();
    } else {
      nom = SelectCDS.GetSQLString(S("select designation from REPAS where id = ") + QString::number(id));
    }
  } catch (const std::exception&) {
  }
  // An empty name is remembered too, including after an error, so a missing meal does not trigger
  // a query for each painted row. The entry lasts until OuvrirPassagesJour clears the cache.
  repas_.insert(id, nom);
  return nom;
}

// ------------------------------------------------------------------ guardians, banks

TZylClientDataSet* TCDM2::GetResponsableCDS(const QString& role) {
  // Roles are compared without regard to case.
  const QString r = role.toLower();
  if (r == QLatin1String("responsable")) return &ResponsableCDS;
  if (r == QLatin1String("responsable_bourse")) return &ResponsableBourseCDS;
  if (r == QLatin1String("responsable_prelev")) return &ResponsablePrelevCDS;
  if (r == QLatin1String("responsable_prelev2")) return &ResponsablePrelev2CDS;
  if (r == QLatin1String("responsable2")) return &Responsable2CDS;
  // An unknown role gives null, which the caller must test before using the result.
  return nullptr;
}

int TCDM2::courant(const char* colonne) {
  // With the first module present, any name other than "trimestrecourant" returns the year. The
  // argument must therefore be one of the two columns that ReconstatationIndividu passes.
  if (Tcdm* central = cdm())
    return qstrcmp(colonne, "trimestrecourant") == 0 ? central->GetTrimestreCourant() : central->GetAnneeCourante();
  return SelectCDS.GetSQLInteger(S("select ") + S(colonne) + S(" from PARAMETRES_GENERAUX"));
}

bool TCDM2::ReconstatationIndividu() {
  // When the individuals are closed, the search is made for individual 0 instead of failing on a
  // missing field.
  const int individu = IndividuCDS.Active() ? IndividuCDS.FieldByName(S("ID")).AsInteger() : 0;
  const int trimestre = courant("trimestrecourant");
  const int annee = courant("anneecourante");
  return SelectCDS.GetSQLInteger(S("select count(*)  from RECONSTATATION where  Individu=") +
                                 QString::number(individu) + S(" and trimestre = ") + QString::number(trimestre) +
                                 S(" and annee = ") + QString::number(annee) +
                                 S(" and (montant_total is not null or montant_total <> 0)")) > 0;
}

void TCDM2::RenseignerOrganismesBancaires(bool seulementVides) {
  // Closed and reopened so that the search below sees the banks as they now are in the database.
  OrgBancCDS.Close();
  OrgBancCDS.Open();
  TZylClientDataSet responsables;
  BindToGlobalConnection(responsables);
  // A guardian the database refuses is left as it was and counted apart.
  QString refus;
  responsables.OnReconcileError = [&refus](ClientDataSet&, const UpdateError& e) {
    // Only the first refusal message is kept for the final text; the others are merely counted.
    if (refus.isEmpty()) refus = e.message;
    return ReconcileAction::Skip;
  };
  QString sql = S("select id, ORGANISME, RIB from RESPONSABLE where RIB is not null and rib <> ") + S("''");
  // Without this condition, guardians who already have a bank are also processed, and theirs is
  // replaced by the one matching their account number.
  if (seulementVides) sql += S(" and ORGANISME is null");
  responsables.SetIdKeyOnly(true);
  responsables.OpenSQL(sql);
  int n = 0;
  for (responsables.First(); !responsables.Eof(); responsables.Next()) {
    // The first five characters are taken as the bank code: an account starting with 12345 is
    // matched to the bank whose CODE_BANQUE is 12345. With no such bank, the guardian is left
    // unchanged and not counted.
    const QString code = responsables.FieldByName(S("RIB")).AsString().left(5);
    if (!OrgBancCDS.Locate(S("CODE_BANQUE"), code)) continue;
    responsables.Edit();
    responsables.FieldByName(S("ORGANISME")).SetValue(OrgBancCDS.FieldByName(S("ID")).Value());
    // The post stays in the local dataset; all the changes leave together in the ApplyUpdates
    // after the loop, where -1 sets no limit on errors.
    responsables.Post();
    ++n;
  }
  // The count said is the count written.
  const int refuses = responsables.ApplyUpdates(-1);
  // With 10 guardians posted and 2 refused, the message announces 8, then mentions the 2 with the
  // first reason received.
  QString texte = QStringLiteral("Traitement terminé : ") + QString::number(n - refuses) +
                  QStringLiteral(" \"Organisme bancaire\" ont été renseignés");
  if (refuses > 0)
    texte += QStringLiteral("\r") + QString::number(refuses) +
             QStringLiteral(" responsable(s) n'ont pas pu être modifiés : ") + refus;
  UserInteraction::get().showMessage(texte, QCoreApplication::applicationName(),
                                     refuses > 0 ? MessageKind::Warning : MessageKind::Information, 0);
}

// ------------------------------------------------------------------ handlers

int TCDM2::nouvelId(const QString& table) {
  // Identifiers come from the server module alone, so without it an insertion stops here instead
  // of continuing without a key.
  if (!serveur_) throw Error(QStringLiteral("Module serveur non créé"));
  return ZylVariantToInteger(serveur_->GetNewId(table));
}

ReconcileAction TCDM2::ReconcileError(ClientDataSet&, const UpdateError& error) {
  // Kept before anything is displayed, so code that applied the updates can still read the reason
  // afterwards.
  DerniereErreurReconcile = error.message;
  // In debug mode the choice of action is left to the user; otherwise the error is shown and the
  // answer is always Cancel.
  if (IsDebugMode()) {
    return DemanderReconcile(error);
  }
  UserInteraction::get().systemMessage(
      QStringLiteral("Impossible d'effectuer l'opération demandée \rErreur : ") + error.message,
      QCoreApplication::applicationName(), MessageKind::Error);
  return ReconcileAction::Cancel;
}

// Either module may be null, which allows a call while only one exists. Both lists are reread
// together, each staying on its current id, so that a change to an individual shows in both.
void RafraichirListesIndividus(TCDM2* cdm2, Tcdm* cdm) {
  if (cdm2) ReopenKeepingId(cdm2->IndividuCDS);
  if (cdm) ReopenKeepingId(cdm->ListIndividuCDS);
}
