/*
 * Builds the wallet corrections report by turning each correction row into one display line per
 * figure whose old and new values differ. RemplirLignesAccesCompte drives the work: it recreates
 * the display dataset, runs the dated and sorted query, then walks the rows against the Valeurs
 * table. That table says which pair of columns to compare and whether to read them as a count or
 * as money, so comparison and display follow the same rule.
 */
#include "finance/acces_comptes.h"
#include "foundation/common/amount_routines.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/params.h"

namespace {
QString texte(const DataSet& d, const char* nom) {
  const Field* f = d.FindField(QLatin1String(nom));
  return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// The five figures listed, in the order of the lines; the meals are a count.
struct Valeur {
  const char* nom;
  const char* ancien;
  const char* nouveau;
  bool entier;
};
// A new figure needs only a row here. Columns are found by name, and one the query lacks is
// treated as null.
constexpr Valeur Valeurs[] = {
    {"Solde antérieur", "OLDSA", "NEWSA", false},
    {"Payé", "OLDPAYE", "NEWPAYE", false},
    {"Consommé", "OLDCONSOMME", "NEWCONSOMME", false},
    {"Remise d'ordre", "OLDRO", "NEWRO", false},
    {"Repas consommés", "OLDREPASCONSO", "NEWREPASCONSO", true},
};

QString valeurTexte(const Field* f, bool entier) {
  if (!f || f->IsNull()) return QString();
  return entier ? QString::number(f->AsInteger()) : MontantToStr(f->AsMoney());
}

// Null and zero are different values here: null to 0 makes a line with a blank old value, while
// null to null makes none.
bool differe(const Field* a, const Field* b, bool entier) {
  const bool nulA = !a || a->IsNull(), nulB = !b || b->IsNull();
  if (nulA || nulB) return nulA != nulB;
  return entier ? a->AsInteger() != b->AsInteger() : a->AsMoney() != b->AsMoney();
}
}  // namespace

const QList<QPair<QString, QString>>& TrisAccesCompte() {
  // The position in this list is the `tri` number: 2 sorts by DATE_MODIF desc. The second text
  // goes as it stands into the query's order by.
  static const QList<QPair<QString, QString>> tris{
      {S("Nom/Prénom"), S("NOM desc,PRENOM desc")},
      {S("Badge"), S("BADGE desc")},
      {S("Date"), S("DATE_MODIF desc")},
  };
  return tris;
}

void CreerLignesAccesCompte(ClientDataSet& lignes) {
  lignes.Close();
  // Without this, a second run on the same dataset would add the eight fields again.
  lignes.FieldDefs().Clear();
  lignes.FieldDefs().Add(S("Badge"), FieldType::String, 20);
  lignes.FieldDefs().Add(S("NomPrenom"), FieldType::String, 120);
  lignes.FieldDefs().Add(S("Service"), FieldType::String, 120);
  lignes.FieldDefs().Add(S("ValeurModif"), FieldType::String, 20);
  lignes.FieldDefs().Add(S("OldValue"), FieldType::String, 30);
  lignes.FieldDefs().Add(S("NewValue"), FieldType::String, 30);
  lignes.FieldDefs().Add(S("Date"), FieldType::DateTime);
  lignes.FieldDefs().Add(S("login"), FieldType::String, 50);
  lignes.CreateDataSet();
}

int RemplirLignesAccesCompte(TZylClientDataSet& source, ClientDataSet& lignes, DateTime debut, DateTime fin, int tri) {
  const auto& tris = TrisAccesCompte();
  // Checked before anything is emptied, so an unknown sort leaves `lignes` as it was.
  if (tri < 0 || tri >= tris.size()) throw Error(S("Tri inconnu"));
  CreerLignesAccesCompte(lignes);
  source.Close();
  // The end day is whole: up to the next midnight, excluded.
  source.SetText(S(" select * from R_MODIF_PORTEMONNAIE where 1=1  and DATE_MODIF >= :DEBUT and DATE_MODIF < :FIN order by ") +
                 tris[tri].second);
  // Only the day of each bound counts: the 10th at 15:00 to the 12th reads from the 10th at 0:00
  // to just before the 13th at 0:00.
  source.Params().ParamByName(S("DEBUT")).SetAsDateTime(DateTime::fromDayNumber(debut.dayNumber()));
  source.Params().ParamByName(S("FIN")).SetAsDateTime(DateTime::fromDayNumber(fin.dayNumber() + 1));
  source.Open();
  int n = 0;
  for (source.First(); !source.Eof(); source.Next()) {
    for (const Valeur& v : Valeurs) {
      const Field* ancien = source.FindField(QLatin1String(v.ancien));
      const Field* nouveau = source.FindField(QLatin1String(v.nouveau));
      // A correction that moves the paid amount from 10 to 12 and the meals from 4 to 5 gives two
      // lines and adds 2 to `n`.
      if (!differe(ancien, nouveau, v.entier)) continue;
      lignes.Append();
      lignes.FieldByName(S("Badge")).SetAsString(texte(source, "BADGE"));
      lignes.FieldByName(S("NomPrenom")).SetAsString(texte(source, "NOM") + QLatin1Char(' ') + texte(source, "PRENOM"));
      lignes.FieldByName(S("Service")).SetAsString(
          (texte(source, "SERVICE") + QLatin1Char(' ') + texte(source, "SOUS_SERVICE")).trimmed());
      if (const Field* d = source.FindField(S("DATE_MODIF")); d && !d->IsNull())
        lignes.FieldByName(S("Date")).SetAsDateTime(d->AsDateTime());
      lignes.FieldByName(S("login")).SetAsString(texte(source, "LOGIN"));
      lignes.FieldByName(S("ValeurModif")).SetAsString(S(v.nom));
      lignes.FieldByName(S("OldValue")).SetAsString(valeurTexte(ancien, v.entier));
      lignes.FieldByName(S("NewValue")).SetAsString(valeurTexte(nouveau, v.entier));
      lignes.Post();
      ++n;
    }
  }
  source.Close();
  lignes.First();
  return n;
}
