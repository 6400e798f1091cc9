/*
 * Builds the descriptions of the server module's providers and hands them to the provider
 * registry. Specs() joins three sources in a fixed order: the names in Open, which carry no
 * select, then the providers written out one by one, then the rows of Plain. spec() turns each of
 * them into a ProviderSpec, and Register() passes the list on entry by entry. No query runs here:
 * the selects stay plain text until a dataset opens a provider.
 */
#include "foundation/data/server_providers.h"
#include "platform/data/provider_registry.h"

namespace {
using Opt = DataSetProvider::Option;
using Opts = DataSetProvider::Options;

// Without the last two arguments a provider has no select of its own and updates with WhereAll.
// The name is read as Latin-1, so keep it to plain ASCII: an accent typed in a UTF-8 source would
// turn into two wrong characters.
ProviderSpec spec(const char* name, Opts options, const QString& select = QString(),
                  UpdateMode mode = UpdateMode::WhereAll) {
  ProviderSpec s;
  s.name = QString::fromLatin1(name);
  s.options = options;
  s.defaultSelect = select;
  s.updateMode = mode;
  return s;
}

// The providers that serve one table as it is: name and table (or, for the
// two restaurant wallets and the opening hours, the rows of the table they
// serve). A client may send its own text to each of them.
struct PlainProvider {
  const char* name;
  const char* select;
};
// Several names may serve one table: VilleProvider1 to VilleProvider4 read VILLE, and VENTILATION
// has three names. Each name still gets a description of its own. Since lookup ignores case, a new
// name must differ from the others by more than its capitals.
const PlainProvider Plain[] = {
    {"OrgBanqueProvider1", "select * from ORGANISME_BANCAIRE"},
    {"VilleProvider2", "select * from VILLE"},
    {"OrgBanqueprovider2", "select * from ORGANISME_BANCAIRE"},
    {"VilleProvider3", "select * from VILLE"},
    {"VilleProvider1", "select * from VILLE"},
    {"DivisionProvider", "select * from DIVISION"},
    {"RegimeProvider", "select * from REGIME"},
    {"AccesProvider", "select * from ACCES"},
    {"VilleProvider4", "select * from VILLE"},
    {"LecteurProvider", "select * from LECTEUR"},
    {"PorteMonnaieProvider", "select * from PORTE_MONNAIE"},
    {"LecteurPrestProvider", "select * from PRESTATION_LECTEUR"},
    {"Regime2Provider", "select * from REGIME"},
    {"IndividuGroupeProvider", "select * from INDIVIDU_GROUPE"},
    {"ResponsableProvider", "select * from RESPONSABLE"},
    {"TarifProvider", "select * from TARIF"},
    {"BourseIndivProvider", "select * from BOURSE_INDIV"},
    {"FraisProvider", "select * from FRAIS"},
    {"FinancesProvider", "select * from FINANCES"},
    {"ModeReglementProvider", "select * from MODE_REGLEMENT"},
    {"VentilationProvider", "select * from VENTILATION"},
    {"SousServiceProvider", "select * from SOUS_SERVICE"},
    {"RemiseOrdreProvider", "select * from VENTILATION"},
    {"BadgeJetableProvider", "select * from BADGE_JETABLE"},
    {"Badge_Jetable_GestionProvider", "select * from BADGE_JETABLE_GESTION"},
    {"PrestationsHeuresProvider", "select * from ACCES where REGROUPEMENT = 1"},
    {"TrimestreProvider", "select * from TRIMESTRE"},
    {"PMonnaieForfaitProvider", "select * from PORTE_MONNAIE where SERVICE = 1 and SOUS_SERVICE = 1"},
    {"PMonnaieTickettProvider", "select * from PORTE_MONNAIE where SERVICE = 1 and SOUS_SERVICE = 2"},
    {"ParamBourseProvider", "select * from PARAM_BOURSES"},
    {"CompteProvider", "select * from COMPTE"},
    {"AideProvider", "select * from AIDES"},
    {"Ventilation2Provider", "select * from VENTILATION"},
    {"ReconstatationProvider", "select * from RECONSTATATION"},
    {"Regime3Provider", "select * from REGIME"},
    {"repasProvider", "select * from REPAS"},
    {"BoursesProvider", "select * from BOURSES"},
    {"AideIndivProvider", "select * from AIDE_INDIV"},
    {"SuspensionProvider", "select * from SUSPENSION"},
    {"ServicesProvider", "select * from SERVICE"},
    {"BADGEProvider", "select * from BADGE"},
};

// Providers whose select is always replaced by the client's text.
const char* const Open[] = {"QueryProvider",   "GetIDProvider",       "ExecuteProvider", "IndividuProvider",
                            "EtatsProvider",   "EtatsProvider2",      "PassageProvider", "ListIndividuProvider",
                            "Acces2Provider",  "ServiceProvider",     "AccesIndividuProvider"};
}  // namespace

namespace ServerProviders {

// The list holds 65 entries: 11 names from Open, 13 written out here and 41 rows of Plain. The
// module's test checks that number, so adding or removing a provider changes it there too.
QList<ProviderSpec> Specs() {
  const Opts text = Opt::AllowCommandText;
  // The first flag is wrapped in Opts so that each | that follows combines flags and yields Opts
  // again.
  const Opts editable = Opts(Opt::CascadeUpdates) | Opt::AllowMultiRecordUpdates | Opt::AllowCommandText;
  QList<ProviderSpec> out;
  // These get no default select, so AllowCommandText is what makes them usable at all.
  for (const char* name : Open) out << spec(name, text);
  // The condition keeps row 0 out of the list; the module's test inserts such a row and expects
  // not to see it.
  out << spec("EtablissementProvider", editable, QStringLiteral("select * from ETABLISSEMENT where ID> 0 order by designation"));
  out << spec("PrestationProvider", editable | Opt::AutoRefresh, QStringLiteral("select * from PRESTATION\norder by designation "));
  // The client supplies :IDAcces. The joins give one row per ACCES_LECTEURS entry of that access,
  // with the designation taken from LECTEUR.
  out << spec("Acces_lecteursProvider", editable,
              QStringLiteral("Select  al.ID, al.acces, al.lecteur, l.designation \n"
                             "from LECTEUR l, ACCES_LECTEURS al, ACCES a\n"
                             "where al.lecteur = l.ID and al.acces = a.id\n"
                             "and a.id = :IDAcces"));
  out << spec("HeureAccesProvider", text, QStringLiteral("select * from HEURE_ACCES\nWHERE ACCES= :ACCES"));
  // The inner join leaves out an ACCES row whose PRESTATION has no match. Both parameters are
  // needed to pick the rows.
  out << spec("AccesHeritedProvider", text,
              QStringLiteral("select a.ID, a.TYPE_ACCES, p.DESIGNATION as PRESTATION, a.DEBUT, a.FIN,\n"
                             "a.LUNDI, a.MARDI, a.MERCREDI, a.JEUDI, a.VENDREDI, a.SAMEDI, a.DIMANCHE\n"
                             "from ACCES a join PRESTATION p on p.ID = a.PRESTATION\n"
                             "where a.REGROUPEMENT = :regroupID and a.VALEUR = :ValeurID"));
  // The one entry that departs from the default WhereAll.
  out << spec("ParamGenerauxProvider", text, QStringLiteral("select * from PARAMETRES_GENERAUX"), UpdateMode::WhereChanged);
  // Fixed lists: a client cannot send a text of its own.
  out << spec("GroupeProvider", {}, QStringLiteral("select * from GROUPE"));
  out << spec("StatutProvider", {}, QStringLiteral("select * from STATUT"));
  out << spec("RegroupementProvider", {}, QStringLiteral("select * from REGROUPEMENT"));
  out << spec("TypeAccesProvider", {}, QStringLiteral("select * from TYPE_ACCES"));
  out << spec("AutreBourseProvider", {}, QStringLiteral("select * from AUTRE_BOURSE"));
  // Declared without a query: any use of them is refused.
  out << spec("UserProvider", Opts(Opt::AutoRefresh) | Opt::PropagateChanges);
  // Its empty options also lack AllowCommandText, so a client cannot supply the query either.
  out << spec("ProfilProvider", {});
  for (const PlainProvider& p : Plain) out << spec(p.name, text, QString::fromLatin1(p.select));
  return out;
}

// Must run before a provider is asked for by name: the TServeurRDM constructor calls it just ahead
// of fetching GetIDProvider and QueryProvider.
void Register(ProviderRegistry& registry) {
  for (const ProviderSpec& s : Specs()) registry.Register(s);
}

}  // namespace ServerProviders
