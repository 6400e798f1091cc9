#include "admin/editeurs_regles.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/zyl_client_dataset.h"

namespace {
QString S(const char* texte) { return QString::fromUtf8(texte); }
}  // namespace

void MettreAJourMontantFraisLien(TZylClientDataSet& requete, int frais, Money montant) {
  requete.ExecuteSQL(S("update FRAIS_LIEN set montant=") + montant.toString(2) + S(" where FRAIS=") + IntToSQL(frais));
}

QString DesignationModePrelevement() { return S("<PRELEVEMENT>"); }

bool EstModePrelevement(const QString& designation) { return designation == DesignationModePrelevement(); }

ChoixCodeBanque ChoisirCodeBanque(const QString& actuel, int choisi) {
  if (choisi <= 0) return ChoixCodeBanque::Rien;
  const QString code = CodeBanqueTexte(choisi);
  const QString present = actuel.trimmed();
  if (present == code) return ChoixCodeBanque::Rien;
  return present.isEmpty() ? ChoixCodeBanque::Prendre : ChoixCodeBanque::Demander;
}

QString CodeBanqueTexte(int code) { return QStringLiteral("%1").arg(code, 5, 10, QLatin1Char('0')); }

bool DevenirEtablissementPrincipal(TZylClientDataSet& requete, int etablissement) {
  if (etablissement <= 0) return false;
  if (requete.GetSQLInteger(S("select MAIN_ETABLISSEMENT from PARAMETRES_GENERAUX")) != 0) return false;
  requete.ExecuteSQL(S("update PARAMETRES_GENERAUX set MAIN_ETABLISSEMENT = ") + IntToSQL(etablissement) +
                     S(" where coalesce(MAIN_ETABLISSEMENT, 0) = 0"));
  return true;
}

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
    requete.ExecuteSQL(S("update LECTEUR_TOUCHPANEL set DO_MAJ_CONFIG = 1 where id = ") + QString::number(lecteur));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool StatutOgilVisible(bool ogilActif, bool etablissementCollege) { return ogilActif && !etablissementCollege; }

bool StatutOgilRequis(bool ogilActif, const QString& designation, bool etablissementCollege) {
  return ogilActif && !designation.contains(S("TEMPO")) && !etablissementCollege;
}

QString LigneJournalSuppressionDivision(int division) {
  return S("-Suppression, par l'utilisateur, de la division ") + QString::number(division) +
         S(" et des individus associés .");
}

void SupprimerDivision(TZylClientDataSet& requete, int division) {
  const QString id = IntToSQL(division);
  requete.InWriteTransaction([&] {
    requete.ExecuteSQL(S("delete from SUSPENSION_INACTIF where SUSPENSION in (select ID from SUSPENSION where "
                         "REGROUPEMENT = 2 and VALEUR = ") +
                       id + S(")"));
    requete.ExecuteSQL(S("delete from SUSPENSION where REGROUPEMENT = 2 and VALEUR = ") + id);
    requete.ExecuteSQL(S("delete from FRAIS_LIEN where REGROUPEMENT = 2 and VALEUR = ") + id);
    requete.ExecuteSQL(S(" delete from INDIVIDU where division = ") + id);
    requete.ExecuteSQL(S("delete from DIVISION where ID = ") + id);
  });
}
