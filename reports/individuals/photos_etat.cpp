/*
 * Builds the data behind printed photo labels, cards and photo sheets. Where and Requete make the
 * statement that lists the individuals; RemplirCartes walks its rows, asks a callback for each
 * picture and writes the cards, and Modele names the layout that prints them. Background colours
 * start in an editable dataset merged with the regimes, are turned into a hash by
 * CouleursParRegime, and reach each card through CouleurFond. The layout's measurements are kept
 * in PARAMETERS, one section per page orientation, and have to be created there before
 * LireGeometrie can return the defaults.
 */
#include "reports/individuals/photos_etat.h"
#include "foundation/data/parameters.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/photos/image_zyl.h"
#include "platform/base/money.h"
#include "platform/base/sql_quote.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/params.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "reports/framework/modele_etat_regles.h"

namespace {
// A missing column and a null value both give an empty string, so the callers accept datasets that
// lack some of the columns.
QString champ(const DataSet& d, const char* nom) {
  const Field* f = d.FindField(QString::fromLatin1(nom));
  return f == nullptr || f->IsNull() ? QString() : f->AsString();
}
// Missing and null both become 0. Where 0 would be taken for a real value, as with a badge, the
// caller has to test for emptiness first.
int entier(const DataSet& d, const char* nom) {
  const Field* f = d.FindField(QString::fromLatin1(nom));
  return f == nullptr || f->IsNull() ? 0 : f->AsInteger();
}
}  // namespace

namespace EtatPhotos {

QString Section(bool paysage) { return paysage ? S("Etiquettes photos paysage") : S("Etiquettes photos portrait"); }

// Built once, on the first call, and shared by reference afterwards. Each name is also the key of
// a row in PARAMETERS: renaming one leaves the value already stored under the old name unread.
const QList<TParametreGeometrie>& ParametresGeometrie() {
  static const QList<TParametreGeometrie> p = {
      {"PageMarginLeft", "+ Marge gauche de la page", 0, 0},
      {"PageMarginTop", "+/- Marge haute de la page", 0, 0},
      {"MarginLeft", "+/- marge gauche de l'étiquette", 7, 0},
      {"MarginTop", "+/- marge haute de l'étiquette", 0, 0},
      {"PhotoWidthPourcent", "Largeur photo en pourcent", 85, 100},
      {"PhotoHeightPourcent", "Hauteur photo en pourcent", 100, 100},
      {"DeltaMasterRowHeight", "+/- hauteur ligne", 0, 0},
      {"DeltaMasterColumnWidth", "+/- largeur colonne", 0, 0}};
  return p;
}

void RetablirParametresDefaut(TParameters& p, bool paysage) {
  TZylClientDataSet& ds = p.Dataset();
  const QString section = QuotedStr(Section(paysage));
  // The delete and the inserts belong to one write transaction, so that a failure between them
  // does not leave the section half filled.
  ds.InWriteTransaction([&] {
    // Empties the whole section, for every computer, and not just the names in the table: values
    // the user has changed are lost.
    ds.ExecSQL(S("delete from PARAMETERS where section=") + section);
    for (const TParametreGeometrie& g : ParametresGeometrie()) {
      ds.Close();
      // There is no column list, so the six values must follow the order of the table's columns.
      ds.SetText(S("insert into PARAMETERS values(:SECTION,:NOM,:COMPUTER,:DESIGNATION,'entier',:VALEUR)"));
      ParamList& p = ds.Params();
      p.ParamByName(S("SECTION")).SetAsString(Section(paysage));
      p.ParamByName(S("NOM")).SetAsString(S(g.Nom));
      p.ParamByName(S("COMPUTER")).SetAsString(TParameters::GetGlobalstring());
      p.ParamByName(S("DESIGNATION")).SetAsString(S(g.Designation));
      p.ParamByName(S("VALEUR")).SetAsString(QString::number(paysage ? g.Paysage : g.Portrait));
      ds.Execute();
    }
  });
}

void CreerParametresDefaut(TParameters& p) {
  // The landscape section stands for both. If it has a row, nothing is written; if it is empty,
  // both sections are reset, including any values stored for portrait.
  if (p.Dataset().GetSQLInteger(S("select count(*) from PARAMETERS where section=") + QuotedStr(Section(true))) > 0)
    return;
  RetablirParametresDefaut(p, true);
  RetablirParametresDefaut(p, false);
}

QHash<QString, QString> LireGeometrie(TParameters& p, bool paysage) {
  QHash<QString, QString> v;
  for (const TParametreGeometrie& g : ParametresGeometrie())
    v.insert(S(g.Nom), p.GetGlobalValue(Section(paysage), S(g.Nom), true));
  return v;
}

QString Where(const TFiltres& f) {
  // An explicit selection replaces every other filter: with individuals 3 and 4 the only condition
  // is "INDIVIDU.id in (3,4)", and AvecBadge is ignored. The ids are integers, so they need no
  // quoting.
  if (!f.Individus.isEmpty()) {
    QStringList ids;
    for (int id : f.Individus) ids << QString::number(id);
    return ModeleEtat::ClauseWhere({S("INDIVIDU.id in (") + ids.join(S(",")) + S(")")}, {});
  }
  QStringList c = f.Conditions;
  if (f.AvecBadge) c << S("INDIVIDU.BADGE is not null");
  return ModeleEtat::ClauseWhere(c, {});
}

// The order of the first columns is part of the contract, as Tris sorts by position. The left
// joins keep individuals who have no division, regime or status. The constant columns at the end
// give the rows the fields HAVE_PHOTO, QF, GROUPE and HK without reading further tables.
QString Requete(const QString& where, const QString& tri) {
  return S("SELECT INDIVIDU.badge BDG, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, ETABLISSEMENT.code ETABLISSEMENT, "
           "DIVISION.designation DIVISION, REGIME.designation REGIME, STATUT.designation STATUT, INDIVIDU.DATE_CREATE, "
           "INDIVIDU.ID as INDIVIDU, INDIVIDU.regime as regimeID, INDIVIDU.STATUT as statutID, 0 as HAVE_PHOTO, "
           "cast(null as varchar(10)) as QF, cast(null as varchar(50)) as GROUPE, 0 as HK "
           "FROM INDIVIDU left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
           "left join DIVISION on DIVISION.id = INDIVIDU.division left join REGIME on REGIME.id = INDIVIDU.regime "
           "left join STATUT on STATUT.id = INDIVIDU.statut ") +
         where + S(" ") + (tri.isEmpty() ? QString() : S(" ORDER BY ") + tri);
}

// The numbers are column positions in Requete: "5,2,3" sorts on the division, then name and first
// name. Inserting a column before the sixth there means renumbering here.
QList<QPair<QString, QString>> Tris() {
  return {{S("Nom/Prénom"), S("2,3")}, {S("Badge"), S("1 asc,2,3")}, {S("Division"), S("5,2,3")}, {S("Régime"), S("6,2,3")}};
}

// By status, anything other than 1 or 2, including the 0 of a missing status, gives "blanc". By
// regime, one without an entry gives an empty string, as does any other type.
QString CouleurFond(const TCouleurs& c, int regime, int statut) {
  switch (c.Type) {
    case CouleurStatut:
      if (statut == 1) return c.Eleves;
      if (statut == 2) return c.Commensaux;
      return S("blanc");
    case CouleurRegime: return c.Regimes.value(regime);
    default: return QString();
  }
}

void CreerCouleursRegime(ClientDataSet& couleurs) {
  couleurs.Close();
  auto& d = couleurs.FieldDefs();
  d.Clear();
  d.Add(S("regimeid"), FieldType::Integer);
  d.Add(S("couleur"), FieldType::String, 20);
  d.Add(S("regimedes"), FieldType::String, 50);
  couleurs.CreateDataSet();
}

// Brings the colour table up to date without losing the colours already chosen: a known regime
// only has its name refreshed, a new one is added without a colour. Regimes that are no longer in
// the source keep their rows.
void FusionnerCouleursRegime(ClientDataSet& couleurs, DataSet& regimes) {
  if (!couleurs.Active()) CreerCouleursRegime(couleurs);
  for (regimes.First(); !regimes.Eof(); regimes.Next()) {
    const int id = entier(regimes, "ID");
    const QString designation = champ(regimes, "DESIGNATION");
    // Locate also moves to the row it finds, which the comparison and Edit below rely on. Edit and
    // Append both lead to the same Post.
    if (couleurs.Locate(S("regimeid"), id)) {
      if (couleurs.FieldByName(S("regimedes")).AsString() == designation) continue;
      couleurs.Edit();
    } else {
      couleurs.Append();
      couleurs.FieldByName(S("regimeid")).SetAsInteger(id);
    }
    couleurs.FieldByName(S("regimedes")).SetAsString(designation.left(50));
    couleurs.Post();
  }
  couleurs.First();
}

// A table that is not open gives an empty hash, hence no background for any regime. The loop
// leaves the cursor of couleurs at its end.
QHash<int, QString> CouleursParRegime(ClientDataSet& couleurs) {
  QHash<int, QString> h;
  if (!couleurs.Active()) return h;
  for (couleurs.First(); !couleurs.Eof(); couleurs.Next())
    h.insert(couleurs.FieldByName(S("regimeid")).AsInteger(), couleurs.FieldByName(S("couleur")).AsString());
  return h;
}

QString BadgeListe(const QString& badge, bool aPhoto) { return aPhoto ? badge + S(" #") : badge; }

void CreerCartes(ClientDataSet& cartes) {
  cartes.Close();
  auto& d = cartes.FieldDefs();
  d.Clear();
  d.Add(S("individu"), FieldType::Integer);
  d.Add(S("photo"), FieldType::Blob);
  d.Add(S("nomprenom"), FieldType::String, 151);
  d.Add(S("division"), FieldType::String, 50);
  d.Add(S("badge"), FieldType::Integer);
  d.Add(S("nom"), FieldType::String, 100);
  d.Add(S("prenom"), FieldType::String, 100);
  d.Add(S("couleur"), FieldType::String, 20);
  cartes.CreateDataSet();
}

int RemplirCartes(ClientDataSet& cartes, DataSet& individus, const TOptionsCartes& o,
                  const std::function<std::optional<QByteArray>(int)>& photo, const std::function<void()>& avancer) {
  CreerCartes(cartes);
  // Blank cards take up the labels already used on a sheet: Premiere = 4 adds three of them, and 1
  // or less adds none.
  for (int i = 1; i < o.Premiere; ++i) {
    cartes.Append();
    cartes.Post();
  }
  int n = 0;
  for (individus.First(); !individus.Eof(); individus.Next()) {
    const int id = entier(individus, "INDIVIDU");
    const std::optional<QByteArray> image = photo(id);
    // Without SeulementAvecPhoto, a person with no picture still gets a card, whose photo field
    // stays null.
    if (image || !o.SeulementAvecPhoto) {
      cartes.Append();
      cartes.FieldByName(S("individu")).SetAsInteger(id);
      if (image) cartes.FieldByName(S("photo")).SetValue(*image);
      const QString nom = champ(individus, "NOM"), prenom = champ(individus, "PRENOM");
      if (o.ImprimerNom) {
        // Whole: a name of 50 and a first name of 100 characters make 151.
        cartes.FieldByName(S("nom")).SetAsString(nom);
        cartes.FieldByName(S("prenom")).SetAsString(prenom);
        cartes.FieldByName(S("nomprenom")).SetAsString(nom + S(" ") + prenom);
        // The colour is set together with the name, so a card printed without names has no
        // background colour either.
        cartes.FieldByName(S("couleur"))
            .SetAsString(CouleurFond(o.Couleurs, entier(individus, "REGIMEID"), entier(individus, "STATUTID")).left(20));
      }
      cartes.FieldByName(S("division")).SetAsString(champ(individus, "DIVISION").left(50));
      // Tested on the text because entier returns 0 for a null badge, which would then be printed
      // as badge 0.
      if (o.ImprimerBadge && !champ(individus, "BDG").isEmpty())
        cartes.FieldByName(S("badge")).SetAsInteger(entier(individus, "BDG"));
      cartes.Post();
      ++n;
    }
    // Called for skipped individuals too, so progress follows the rows read and not the cards
    // made. An empty std::function would throw if called.
    if (avancer) avancer();
  }
  cartes.First();
  // Counts the cards of individuals only: neither the blank ones at the start nor the people left
  // out.
  return n;
}

// The type decides first; trombinoscope, full and paysage matter only in the default case, where
// trombinoscope outranks the orientation. With paysage and full alone the result is
// "Etiquettes\PhotosPaysage.full".
QString Modele(int type, bool trombinoscope, bool full, bool paysage, bool division) {
  const QString plein = full ? S(".full") : QString();
  switch (type) {
    case Carte2Colonnes: return S("Etiquettes\\carte_2col_texte");
    case Carte3Colonnes: return division ? S("Etiquettes\\carte_photo_division") : S("Etiquettes\\carte_photo");
    case ListeAvecSansPhoto: return S("General\\Individus");
    default:
      if (trombinoscope) return S("Etiquettes\\Trombinoscope") + plein;
      return (paysage ? S("Etiquettes\\PhotosPaysage") : S("Etiquettes\\photos")) + plein;
  }
}

QRect AjusterLargeur(const QRect& cadre, int pourcent) {
  // Widens the frame by a percentage while keeping it centred. For a width of 100 and 15 percent,
  // a is 15 and half of it, 7.5, rounds to the even 8: the left edge moves 8 to the left and the
  // width becomes 115. A negative percentage narrows it the same way. The product is formed in 128
  // bits so it cannot overflow.
  const qint64 a = roundDivide(__int128(cadre.width()) * pourcent, 100, RoundingMode::HalfEven);
  const qint64 demi = roundDivide(a < 0 ? -a : a, 2, RoundingMode::HalfEven) * (a < 0 ? -1 : 1);
  return QRect(int(cadre.left() - demi), cadre.top(), int(cadre.width() + a), cadre.height());
}

QImage PreparerLogo(const QImage& image) {
  // Reduire works on the image it is given, so a copy is reduced and the caller's logo keeps its
  // size.
  QImage logo = image;
  TImageZyl::Reduire(logo, 200);
  return logo;
}

}  // namespace EtatPhotos
