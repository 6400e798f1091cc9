/*
 * Holds the rules behind the reference-table editors, split between pure decisions and SQL run on
 * a dataset the caller passes in. The decisions depend on their arguments alone, so they can be
 * called without a database. For divisions, LireContexteDivision gathers the settings into one
 * structure, and VisibiliteDivision turns that structure into what the editor shows and allows.
 * SupprimerDivision removes a division and its dependent rows in one write transaction, children
 * before parents. The Ouvrir functions leave their result open in the caller's dataset.
 */
#include "admin/editeurs_regles.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"

// The amount goes into the SQL text with two decimals, so 12.35 gives "set montant=12.35".
// MONTANT_REEL is not part of the update and keeps its value.
void MettreAJourMontantFraisLien(TZylClientDataSet& requete, int frais, Money montant) {
  requete.ExecuteSQL(S("update FRAIS_LIEN set montant=") + montant.toString(2) + S(" where FRAIS=") + IntToSQL(frais));
}

QString DesignationModePrelevement() { return S("<PRELEVEMENT>"); }

bool EstModePrelevement(const QString& designation) { return designation == DesignationModePrelevement(); }

// Both sides are compared in the padded five-digit form: with "01234" present, choosing 1234 gives
// Rien, while "20041" present and 30004 chosen gives Demander.
ChoixCodeBanque ChoisirCodeBanque(const QString& actuel, int choisi) {
  if (choisi <= 0) return ChoixCodeBanque::Rien;
  const QString code = CodeBanqueTexte(choisi);
  // A code made only of spaces counts as empty here, so the new one is taken without asking.
  const QString present = actuel.trimmed();
  if (present == code) return ChoixCodeBanque::Rien;
  return present.isEmpty() ? ChoixCodeBanque::Prendre : ChoixCodeBanque::Demander;
}

// Pads with zeros on the left, 1234 giving "01234". Five is a minimum width: a longer number is
// not cut.
QString CodeBanqueTexte(int code) { return QStringLiteral("%1").arg(code, 5, 10, QLatin1Char('0')); }

bool DevenirEtablissementPrincipal(TZylClientDataSet& requete, int etablissement) {
  if (etablissement <= 0) return false;
  if (requete.GetSQLInteger(S("select MAIN_ETABLISSEMENT from PARAMETRES_GENERAUX")) != 0) return false;
  // The condition is repeated inside the update, with coalesce treating null as 0, so the
  // statement itself cannot replace an establishment already set.
  requete.ExecuteSQL(S("update PARAMETRES_GENERAUX set MAIN_ETABLISSEMENT = ") + IntToSQL(etablissement) +
                     S(" where coalesce(MAIN_ETABLISSEMENT, 0) = 0"));
  return true;
}

// All flags start false, so a service without a case shows no group.
TVisibiliteLecteur VisibiliteLecteur(int service, bool boissonActif) {
  TVisibiliteLecteur v;
  switch (service) {
    case 1: v.Boisson = boissonActif; break;
    case 3: v.Acces = true; break;
    case 4: v.Reservation = v.Prestation = true; break;
    case 5: v.Prestation = true; break;
    default: break;
  }
  return v;
}

bool DemanderMajConfigLecteur(TZylClientDataSet& requete, int lecteur) {
  try {
    // True means that the statement ran, not that a row was changed: an id without a panel also
    // returns true.
    requete.ExecuteSQL(S("update LECTEUR_TOUCHPANEL set DO_MAJ_CONFIG = 1 where id = ") + QString::number(lecteur));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool StatutOgilVisible(bool ogilActif, bool etablissementCollege) { return ogilActif && !etablissementCollege; }

bool StatutOgilRequis(bool ogilActif, const QString& designation, bool etablissementCollege) {
  // The search for "TEMPO" is case-sensitive and matches anywhere in the designation.
  return ogilActif && !designation.contains(S("TEMPO")) && !etablissementCollege;
}

namespace {
// Returns `defaut` for a null or invalid value and also when the query throws, which lets a
// setting be read from a database that lacks its column.
int lireEntier(TZylClientDataSet& q, const QString& sql, int defaut) {
  try {
    const QVariant v = q.GetSQLValue(sql);
    return v.isValid() && !v.isNull() ? v.toInt() : defaut;
  } catch (const std::exception&) {
    return defaut;
  }
}
}  // namespace

TContexteDivision LireContexteDivision(TZylClientDataSet& q, const QSet<int>& servicesUtilises, bool vieScolaire) {
  TContexteDivision c;
  c.ServicesUtilises = servicesUtilises;
  // The column is a negative switch, so its sense is inverted: the default 0 means that
  // scholarships are managed.
  c.BoursesGerees = lireEntier(q, S("select BOURSE_NOT_ACTIF from PARAM_APPLI"), 0) == 0;
  c.SuspensionNotActif = lireEntier(q, S("select SUSPENSION_NOT_ACTIF from PARAM_APPLI"), 0) != 0;
  c.LimiteConso = lireEntier(q, S("select LIMITE_CONSO from PARAM_APPLI"), 0) == 1;
  c.OgilActif = lireEntier(q, S("select USE_QUOTIENT_FAMILIAL_OGIL from PARAMETRES_GENERAUX"), 0) == 1;
  c.VieScolaire = vieScolaire;
  // Outside school life these three switches keep their false defaults, whatever the table holds.
  if (vieScolaire) {
    c.NotAcces = lireEntier(q, S("select first 1 NOT_ACCES from PARAM_VIE_SCOLAIRE"), 0) == 1;
    c.NotSuspension = lireEntier(q, S("select first 1 NOT_SUSPENSION from PARAM_VIE_SCOLAIRE"), 0) == 1;
    c.NotModifDivision = lireEntier(q, S("select first 1 NOT_MODIF_DIVISION from PARAM_VIE_SCOLAIRE"), 0) == 1;
  }
  return c;
}

TVisibiliteDivision VisibiliteDivision(const TContexteDivision& c) {
  TVisibiliteDivision v;
  v.PageSuspensions = !c.SuspensionNotActif;
  v.PageBourses = c.ServicesUtilises.contains(1) && c.BoursesGerees && !c.VieScolaire;
  v.PageProduits = c.ServicesUtilises.contains(2) && !c.VieScolaire;
  v.LimiteConso = c.LimiteConso;
  v.TitreBourses = c.LimiteConso ? S("Bourses - Limite conso") : S("Bourses");
  v.Ajouter = v.Supprimer = !c.VieScolaire;
  // Modifying is refused only when both flags are set, unlike adding and deleting, which school
  // life alone forbids.
  v.Modifier = !(c.VieScolaire && c.NotModifDivision);
  v.SuspensionsLectureSeule = c.VieScolaire && c.NotSuspension;
  v.AccesLectureSeule = c.VieScolaire && c.NotAcces;
  return v;
}

int AideDivisionPage(int page) {
  static const int aides[] = {15, 13, 20, 31};
  // A page outside 0 to 3 gives 0 instead of reading past the array.
  return page >= 0 && page < 4 ? aides[page] : 0;
}

QString LigneJournalSuppressionDivision(int division) {
  return S("-Suppression, par l'utilisateur, de la division ") + QString::number(division) +
         S(" et des individus associés .");
}

void SupprimerDivision(TZylClientDataSet& requete, int division) {
  const QString id = IntToSQL(division);
  requete.InWriteTransaction([&] {
    // The switch-offs go first because they are found through the SUSPENSION rows that the next
    // statement deletes.
    requete.ExecuteSQL(S("delete from SUSPENSION_INACTIF where SUSPENSION in (select ID from SUSPENSION where "
                         "REGROUPEMENT = 2 and VALEUR = ") +
                       id + S(")"));
    requete.ExecuteSQL(S("delete from SUSPENSION where REGROUPEMENT = 2 and VALEUR = ") + id);
    requete.ExecuteSQL(S("delete from FRAIS_LIEN where REGROUPEMENT = 2 and VALEUR = ") + id);
    requete.ExecuteSQL(S(" delete from INDIVIDU where division = ") + id);
    // Its access rules with their hours and readers: no row is left naming
    // a division no longer there.
    const QString regles = S("(select ID from ACCES where REGROUPEMENT = 2 and VALEUR = ") + id + S(")");
    // This subquery needs the ACCES rows still present, so readers and hours are deleted before
    // the rules themselves.
    requete.ExecuteSQL(S("delete from ACCES_LECTEURS where ACCES in ") + regles);
    requete.ExecuteSQL(S("delete from HEURE_ACCES where ACCES in ") + regles);
    requete.ExecuteSQL(S("delete from ACCES where REGROUPEMENT = 2 and VALEUR = ") + id);
    requete.ExecuteSQL(S("delete from DIVISION where ID = ") + id);
  });
}

namespace {
// As OpenSQL does, the division bound.
void ouvrirDivision(TZylClientDataSet& ds, const QString& sql, int division) {
  // `sql` must contain the :DIVISION parameter, since it is bound by that name before opening.
  ds.Reset();
  ds.SetText(sql);
  ds.Params().ParamByName(S("DIVISION")).SetAsInteger(division);
  ds.Open();
}
}  // namespace

void OuvrirEtablissementsDivision(TZylClientDataSet& ds) {
  ds.OpenSQL(S("select ID, DESIGNATION, OGIL_LYCEE0_COLLEGE1 from ETABLISSEMENT where ID > 0 order by DESIGNATION"));
}

void OuvrirStatutsOgil(TZylClientDataSet& ds) { ds.OpenSQL(S("select STATUT from OGIL_STATUT order by STATUT")); }

void OuvrirFraisDivision(TZylClientDataSet& frais, int division) {
  ouvrirDivision(frais,
                 S("select * from FRAIS_LIEN where REGROUPEMENT = 2 and VALEUR = :DIVISION order by DATE_FRAIS, "
                   "MONTANT_REEL"),
                 division);
}

void OuvrirIndividusDivision(TZylClientDataSet& ds, int division) {
  ouvrirDivision(ds, S("select ID from INDIVIDU where DIVISION = :DIVISION"), division);
}
