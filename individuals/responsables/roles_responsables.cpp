/*
 * Maps guardian roles to a kind from 0 to 4 and works out what depends on a role: group locking,
 * copy targets, captions and the direct-debit rate. ReglagesResponsablesCentraux copies the
 * central module's settings into a plain struct, and CandidatsCopie and TauxAffiche decide from
 * that struct alone, without touching a dataset. The kind numbers are shared: the rate texts and
 * TauxAffiche rely on 3 and 4 being the direct-debit guardians. Rows are written only through
 * AppliquerTauxPrelevement, which checks the rate before it changes either one.
 */
#include "individuals/responsables/roles_responsables.h"
#include "app/data/cdm.h"
#include "individuals/badges/badge_tempo.h"
#include "foundation/common/messages.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

int TypeResponsable(const QString& colonneIndividu) {
  const QString c = colonneIndividu.toLower();
  if (c == QLatin1String("responsable2")) return 1;
  if (c == QLatin1String("responsable_bourse")) return 2;
  if (c == QLatin1String("responsable_prelev")) return 3;
  if (c == QLatin1String("responsable_prelev2")) return 4;
  return 0;
}

int TypeDepuisNomDataset(const QString& nomDataset) {
  // The position in this array is the kind returned, so the order has to match the numbers in
  // TypeResponsable: ResponsableBourseCDS at index 2 goes with responsable_bourse.
  static const QString noms[] = {QStringLiteral("ResponsableCDS"), QStringLiteral("Responsable2CDS"),
                                 QStringLiteral("ResponsableBourseCDS"), QStringLiteral("ResponsablePrelevCDS"),
                                 QStringLiteral("ResponsablePrelev2CDS")};
  for (int i = 0; i < 5; ++i)
    if (nomDataset.compare(noms[i], Qt::CaseInsensitive) == 0) return i;
  return -1;
}

EtatGroupeResponsable EtatGroupe(bool modeVieScolaire, bool modeConsultation, int verrouVieScolaire) {
  // The lock counts only in school-life mode. The Tag follows the lock and not Actif: a group
  // disabled just by browsing keeps Tag 0, while one that is both locked and browsed still gets
  // -10.
  const bool verrouille = modeVieScolaire && verrouVieScolaire != 0;
  return EtatGroupeResponsable{!modeConsultation && !verrouille, verrouille ? -10 : 0};
}

namespace {
// Reads one integer setting from the current row, opening the dataset on demand and leaving it
// open for the next read. A missing column, an empty dataset, a null value or a standard exception
// all give 0, which EtatGroupe treats as not locked.
int entierVieScolaire(DataSet& vieScolaire, const QString& colonne) {
  try {
    if (!vieScolaire.Active()) vieScolaire.Open();
    const Field* f = vieScolaire.FindField(colonne);
    return f && !vieScolaire.IsEmpty() && !f->IsNull() ? f->AsInteger() : 0;
  } catch (const std::exception&) {
    return 0;
  }
}
}  // namespace

ReglagesResponsables ReglagesResponsablesCentraux() {
  ReglagesResponsables r;
  Tcdm* central = cdm();
  if (!central) return r;
  r.BoursesActives = central->BoursesActives;
  r.Prelevement = central->ResponsablePrelev;
  r.DeuxPrelevements = central->ResponsablePrelev2;
  r.AfficherRIB = ParamAppliColonneEgaleUn(central->ParamAppliSDS, QStringLiteral("DISPLAY_RIB"));
  r.VerrouCoordonnees = entierVieScolaire(central->VieScolaireSDS, QStringLiteral("NOT_RESPONSABLE_COORD"));
  r.VerrouFinances = entierVieScolaire(central->VieScolaireSDS, QStringLiteral("NOT_RESPONSABLE_FINANCE"));
  return r;
}

bool TauxAffiche(int type, const ReglagesResponsables& reglages) {
  return (type == 3 || type == 4) && reglages.DeuxPrelevements;
}

QString MessageCopieResponsable(bool civiles, const QString& nomSource) {
  return QStringLiteral("Copier les données ") + (civiles ? QStringLiteral("civiles") : QStringLiteral("financières")) +
         QStringLiteral(" du responsable ") + QLatin1Char('"') + nomSource + QLatin1Char('"') +
         QStringLiteral(" vers : ");
}

QString CandidatCopie::Legende(const QString& responsable, const QString& tireBeneficiaire) const {
  const QString nom = ParTireBeneficiaire ? tireBeneficiaire : responsable;
  return Libelle + (nom.isEmpty() ? QStringLiteral("aucun") : nom);
}

QList<CandidatCopie> CandidatsCopie(const QString& colonneSource, const ReglagesResponsables& r) {
  // Lower-casing once lets every comparison below use the lower-case column names.
  const QString source = colonneSource.toLower();
  QList<CandidatCopie> out;
  const auto ajouter = [&](const char* libelle, const char* colonne, bool parTire) {
    out.append(CandidatCopie{QString::fromUtf8(libelle), QString::fromLatin1(colonne), parTire});
  };
  if (r.BoursesActives && source != QLatin1String("responsable_bourse"))
    ajouter("Responsable BOURSE : ", "responsable_bourse", false);
  // With two direct-debit guardians this entry gives way to the pair further down, so
  // responsable_prelev is never listed twice.
  if (r.Prelevement && !r.DeuxPrelevements && source != QLatin1String("responsable_prelev"))
    ajouter("Responsable PRELEVEMENT : ", "responsable_prelev", false);
  if (source != QLatin1String("responsable")) ajouter("Responsable LEGAL 1 : ", "responsable", false);
  if (source != QLatin1String("responsable2")) ajouter("Responsable LEGAL 2 : ", "responsable2", false);
  // Neither direct-debit guardian is offered as a target for the other: from responsable_prelev
  // with every setting on, only BOURSE, LEGAL 1 and LEGAL 2 remain.
  if (r.DeuxPrelevements && source != QLatin1String("responsable_prelev") &&
      source != QLatin1String("responsable_prelev2")) {
    if (r.Prelevement) ajouter("Responsable 1 PRELEVEMENT : ", "responsable_prelev", true);
    ajouter("Responsable 2 PRELEVEMENT : ", "responsable_prelev2", true);
  }
  return out;
}

namespace {
QString nomTaux(int type) { return type == 4 ? QStringLiteral("RESPONSABLE 2") : QStringLiteral("RESPONSABLE 1"); }
QString autreNomTaux(int type) { return type == 4 ? QStringLiteral("RESPONSABLE 1") : QStringLiteral("RESPONSABLE 2"); }
}  // namespace

QString LegendeTaux(int type) { return QStringLiteral("Taux de prélèvement % ") + nomTaux(type); }

QString LibelleTaux(int type) {
  return QStringLiteral("Taux (de 0 à 100%) de prélévement sur ") + QLatin1Char('"') + nomTaux(type) +
         QLatin1Char('"') + QLatin1Char('\n') + QStringLiteral("Le complément est prélevé sur ") + QLatin1Char('"') +
         autreNomTaux(type) + QLatin1Char('"');
}

bool TauxValide(int taux) { return taux >= 0 && taux <= 100; }

QString MessageTauxInvalide() { return QStringLiteral("Le taux doit être compris entre 0 et 100%"); }

namespace {
void ecrireTaux(DataSet& ds, int taux) {
  // Has to be read before Edit(), because afterwards a row opened here could not be told from one
  // the user was already editing, and Post() would be skipped.
  const bool dejaEnSaisie = ds.IsEditing();
  if (!dejaEnSaisie) ds.Edit();
  ds.FieldByName(QStringLiteral("prelevement_taux_pourcent")).SetAsInteger(taux);
  if (!dejaEnSaisie) ds.Post();
}
}  // namespace

bool AppliquerTauxPrelevement(DataSet& ceResponsable, DataSet& autreResponsable, int taux) {
  if (!TauxValide(taux)) {
    AfficheMessage(MessageTauxInvalide());
    return false;
  }
  ecrireTaux(ceResponsable, taux);
  // Since taux is within 0..100 here, the complement is too, and the two rows add up to 100: 70
  // gives 70 and 30.
  ecrireTaux(autreResponsable, 100 - taux);
  return true;
}
