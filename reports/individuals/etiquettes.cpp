/*
 * Builds the labels in two stages: Where and Requete compose the SQL for a kind of label, then
 * RemplirEtiquettes turns each row into a text through Texte and stores it in a two-column
 * dataset. RemplirBadgesSeuls fills the same dataset from a range of numbers, without a query.
 * Texte reads fields by name, so the aliases in Requete and the names used there must change
 * together. The sheet's layout comes separately, from PARAMETERS rows found by the kind's section.
 */
#include "reports/individuals/etiquettes.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/data/parameters.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/params.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"

namespace {
const QString kFin = QStringLiteral("\r\n");

// A missing field and a null one both read as empty, so one function can serve queries that return
// different columns.
QString champ(const DataSet& d, const char* nom) {
  const Field* f = d.FindField(QString::fromLatin1(nom));
  return f == nullptr || f->IsNull() ? QString() : f->AsString();
}

// The whole text: a guardian's name, address lines and town fill up to 417
// characters, and a label cut at 300 lost the end of the town.
void ajouter(ClientDataSet& etiquettes, const QString& texte, const QString& division) {
  etiquettes.Append();
  etiquettes.FieldByName(S("TextToprint")).SetAsString(texte);
  etiquettes.FieldByName(S("division")).SetAsString(division);
  etiquettes.Post();
}

// `premiere` is the 1-based position of the first printed label: 4 adds three blanks, 1 or less
// adds none.
void blancs(ClientDataSet& etiquettes, int premiere) {
  for (int i = 1; i < premiere; ++i) ajouter(etiquettes, S(" "), QString());
}

// Surrounding spaces are accepted; an empty text or one such as "12a" returns false.
bool entier(const QString& t, qint64& n) {
  bool ok = false;
  n = t.trimmed().toLongLong(&ok);
  return ok;
}
}  // namespace

namespace Etiquettes {

// This text is also the key of the rows in PARAMETERS: rewording it would cut the kind off from
// its stored layout. An unknown type falls back to badges.
QString Section(int type) {
  switch (type) {
    case EtiquettesResponsables: return S("Etiquettes des responsables");
    case EtiquettesResponsablesBourses: return S("Etiquettes des responsables bourses");
    case EtiquettesLogin: return S("Etiquettes des logins");
    default: return S("Etiquettes des badges");
  }
}

QString Titre(int type) {
  return type == EtiquettesLogin ? S("Etiquettes des logins / passe") : Section(type);
}

// Nom serves both as the NOM looked up in PARAMETERS and as the key given to the template by
// VariablesMiseEnPage.
const QList<TParametreMiseEnPage>& ParametresMiseEnPage() {
  static const QList<TParametreMiseEnPage> p = {
      {"PageMarginLeft", "Marge gauche de la page", "Réel", "0.1"},
      {"PageMarginRight", "Marge droite de la page", "Réel", "0.2"},
      {"PageMarginTop", "Marge haute de la page", "Réel", "1"},
      {"PageMarginBottom", "Marge basse de la page", "Réel", "1"},
      {"MarginLeft", "Marge gauche de l'étiquette", "Réel", "0.5"},
      {"MarginRight", "Marge droite de l'étiquette", "Réel", "0"},
      {"MarginTop", "Marge haute de l'étiquette", "Réel", "0.1"},
      {"MarginBottom", "Marge basse de l'étiquette", "Réel", "0.1"},
      {"Columns", "Nombre de colonnes", "Entier", "3"},
      {"Rows", "Nombre de lignes", "Entier", "12"},
      {"FontSize", "Taille du texte", "Entier", "10"}};
  return p;
}

void CreerModeleLogins(TParameters& p) {
  TZylClientDataSet& ds = p.Dataset();
  const QString section = QuotedStr(Section(EtiquettesLogin));
  const QString modele = QuotedStr(TParameters::GetModelstring());
  // A single existing row is enough to leave the whole section as it is, so edited values are not
  // overwritten.
  if (ds.GetSQLInteger(S("select count(*) as N from PARAMETERS where section=") + section + S(" and computer = ") +
                       modele) > 0)
    return;
  ds.InWriteTransaction([&] {
    ds.ExecSQL(S("delete from PARAMETERS where section=") + section + S(" and computer = ") + modele);
    for (const TParametreMiseEnPage& m : ParametresMiseEnPage()) {
      ds.Close();
      // The insert names no columns, so the order of the values must follow the order of the
      // table's columns.
      ds.SetText(S("insert into PARAMETERS values(:SECTION,:NOM,:COMPUTER,:DESIGNATION,:TYPE,:VALEUR)"));
      ParamList& p = ds.Params();
      p.ParamByName(S("SECTION")).SetAsString(Section(EtiquettesLogin));
      p.ParamByName(S("NOM")).SetAsString(S(m.Nom));
      p.ParamByName(S("COMPUTER")).SetAsString(TParameters::GetModelstring());
      p.ParamByName(S("DESIGNATION")).SetAsString(S(m.Designation));
      p.ParamByName(S("TYPE")).SetAsString(S(m.Type));
      p.ParamByName(S("VALEUR")).SetAsString(S(m.ModeleLogins));
      ds.Execute();
    }
  });
}

QString LireParametreMiseEnPage(TParameters& p, int type, const QString& nom) {
  // A value made only of spaces counts as undefined.
  const QString v = p.GetLocalValue(Section(type), nom, true);
  if (v.trimmed().isEmpty())
    throw Error(S("Le champ ") + nom + S(" n'est pas défini dans les paramètres de mise en page"));
  return v;
}

QVariantMap VariablesMiseEnPage(TParameters& p, int type) {
  QVariantMap v;
  // The first undefined value raises, so the caller gets either the complete map or none.
  for (const TParametreMiseEnPage& m : ParametresMiseEnPage())
    v.insert(S(m.Nom), LireParametreMiseEnPage(p, type, S(m.Nom)));
  return v;
}

QString LigneLibre(const TOptions& o) {
  return o.AvecLigneLibre && !o.LigneLibre.isEmpty() ? kFin + o.LigneLibre : QString();
}

QString Texte(const TOptions& o, const DataSet& ligne) {
  const QString nom = champ(ligne, "NOM");
  // Returns before the free line is added: a row without a name must give an empty text, which
  // RemplirEtiquettes skips.
  if (nom.isEmpty()) return QString();
  const QString prenom = champ(ligne, "PRENOM");
  const QString division = champ(ligne, "DIVISION");
  QString t;
  switch (o.Type) {
    case EtiquettesBadges: {
      const QString badge = champ(ligne, "BADGE");
      if (!o.SansBadge && !badge.isEmpty()) t = S("Badge n°") + badge;
      // With badge 1003 and division 6A, placement 0 gives "Badge n°1003          Div: 6A" as the
      // first line and the name below it. Placement 1 puts "Div: 6A" after the name instead.
      if (o.AfficherDivision && o.PlacementDivision == 0) t += S("          Div: ") + division;
      if (!t.isEmpty()) t += kFin;
      t += nom + (o.PrenomDessous ? kFin : S(" ")) + prenom;
      if (o.AfficherDivision && o.PlacementDivision == 1) t += kFin + S("Div: ") + division;
      break;
    }
    case EtiquettesLogin: {
      const bool avecDivision = o.AfficherDivision && !division.isEmpty();
      // Beside the name: "DUPONT Chloé - 6A". Below: the name, then "Div : 6A" on its own line.
      // With no division, just the name. In each case a line break has been added before "Login :
      // ".
      const bool aCote = avecDivision && o.PlacementDivision == 0;
      t = nom + S(" ") + prenom;
      if (!aCote) t += kFin;
      if (avecDivision) t += (aCote ? S(" - ") : S("Div : ")) + division + kFin;
      t += S("Login : ") + champ(ligne, "SESSION") + kFin + S("Passe : ") + champ(ligne, "MOT_PASSE");
      if (o.AvecURL) t += kFin + o.URL;
      break;
    }
    // NOM is the guardian's name here, through the alias in Requete. The line count is fixed: an
    // empty ADRESSE2 leaves a blank line.
    default:
      t = nom + kFin + champ(ligne, "ADRESSE1") + kFin + champ(ligne, "ADRESSE2") + kFin + champ(ligne, "CODE_POSTAL") +
          S(" ") + champ(ligne, "VILLE");
  }
  return t + LigneLibre(o);
}

// Picked individuals replace the badge, list and range filters, but the scholarship condition
// below still applies to them.
QString Where(const TFiltres& f) {
  QString w;
  if (!f.Individus.isEmpty()) {
    QStringList ids;
    for (int id : f.Individus) ids << QString::number(id);
    w = S(" INDIVIDU.id in (") + ids.join(S(",")) + S(")");
  } else {
    if (f.Type == EtiquettesBadges && f.AvecBadgeSeulement) w = S(" INDIVIDU.badge is not null ");
    for (const QString& c : f.Conditions) {
      QString x = c.trimmed();
      // Conditions may arrive with their own leading "and "; it is removed because the joining is
      // done here. "and x=1" becomes "x=1".
      if (x.startsWith(S("and "), Qt::CaseInsensitive)) x = x.mid(4).trimmed();
      if (x.isEmpty()) continue;
      if (!w.trimmed().isEmpty()) w += S(" and ");
      w += x;
    }
    qint64 de = 0, a = 0;
    // The range applies only when both bounds parse: "100" and "200" give "between 100 and 200",
    // "100" alone adds nothing. The parsed numbers go into the SQL, not the typed text.
    if (entier(f.BadgeDebut, de) && entier(f.BadgeFin, a)) {
      if (!w.trimmed().isEmpty()) w += S(" and ");
      w += S(" INDIVIDU.badge between %1 and %2").arg(de).arg(a);
    }
  }
  if (f.Type == EtiquettesResponsablesBourses) {
    if (!w.trimmed().isEmpty()) w += S(" and ");
    // The parentheses keep the "or" inside this condition; without them it would bypass the
    // filters joined before it.
    w += S(" (") + f.ConditionBoursier +
         S("  or exists(select B.id from BOURSES B where B.INDIVIDU = Individu.id and B.actif=1 and B.montant>0) )");
  }
  // Never empty, even without filters: for logins Requete appends " and not (...)" straight after
  // it, which needs an existing where clause.
  return w.trimmed().isEmpty() ? S(" where 1 = 1 ") : S(" where ") + w;
}

// `where` must already hold its keyword, as Where returns it. The first six columns keep the same
// positions for all kinds, because Tris sorts by number: 2 badge, 3 name, 4 first name, 5
// division, 6 regime. New columns belong after them.
QString Requete(int type, const QString& where, const QString& tri) {
  const QString ordre = tri.isEmpty() ? QString() : S(" ORDER BY ") + tri;
  const QString jointures = S("from INDIVIDU left join division on division.id=individu.division "
                              "left join REGIME r on r.id=individu.regime ");
  // Individuals with a null or empty SESSION get no login label.
  if (type == EtiquettesLogin)
    return S("select INDIVIDU.id, INDIVIDU.badge, INDIVIDU.nom, INDIVIDU.prenom, division.designation as DIVISION, "
             "r.designation as regime, INDIVIDU.\"SESSION\", INDIVIDU.MOT_PASSE ") +
           jointures + where + S(" and not (INDIVIDU.\"SESSION\" is null or INDIVIDU.\"SESSION\" = '')") + ordre;
  const bool responsables = type == EtiquettesResponsables || type == EtiquettesResponsablesBourses;
  QString sql = S("select INDIVIDU.id, INDIVIDU.badge, ") +
                (responsables ? S("responsable.responsable as NOM") : S("INDIVIDU.nom")) +
                S(" , INDIVIDU.prenom, division.designation as DIVISION, r.designation ");
  if (responsables)
    sql += S(",responsable.adresse1 ADRESSE1, responsable.adresse2 ADRESSE2, responsable.code_postal CODE_POSTAL, "
             "responsable.ville VILLE ");
  sql += jointures;
  // The holder condition names BOURSE_INDIV itself.
  // His scholarship record, one: one label per individual.
  if (type == EtiquettesResponsablesBourses)
    sql += S("left join BOURSE_INDIV on BOURSE_INDIV.individu = individu.id and") + SQLBourseIndivRetenue(S("BOURSE_INDIV"));
  // The suffix completes the column name: scholarship labels join on individu.responsable_bourse,
  // the others on individu.responsable. As an inner join, it drops individuals without that
  // guardian.
  if (responsables)
    sql += S("inner join RESPONSABLE on responsable.id=individu.responsable") +
           (type == EtiquettesResponsablesBourses ? S("_bourse ") : S(" "));
  return sql + where + ordre;
}

// By position: the name is the guardian's in his labels, and the regime's
// table carries an alias.
QList<QPair<QString, QString>> Tris() {
  // "5,3,4" sorts by division, then name, then first name.
  return {{S("Nom"), S("3,4")}, {S("Badge"), S("2")}, {S("Division"), S("5,3,4")}, {S("Régime"), S("6,3,4")}};
}

void CreerEtiquettes(ClientDataSet& etiquettes) {
  etiquettes.Close();
  auto& d = etiquettes.FieldDefs();
  d.Clear();
  d.Add(S("TextToprint"), FieldType::String, 1000);
  d.Add(S("division"), FieldType::String, 50);
  etiquettes.CreateDataSet();
}

// Rebuilds the dataset from scratch and returns the number of real labels, leaving out the blanks
// and the rows skipped for want of a name.
int RemplirEtiquettes(ClientDataSet& etiquettes, DataSet& lignes, const TOptions& o, int premiere) {
  CreerEtiquettes(etiquettes);
  blancs(etiquettes, premiere);
  int n = 0;
  // Guardians' labels leave the division column empty even though their query returns one.
  const bool avecDivision = o.Type == EtiquettesBadges || o.Type == EtiquettesLogin;
  for (lignes.First(); !lignes.Eof(); lignes.Next()) {
    const QString t = Texte(o, lignes);
    if (t.isEmpty()) continue;
    ajouter(etiquettes, t, avecDivision ? champ(lignes, "DIVISION") : QString());
    ++n;
  }
  etiquettes.First();
  return n;
}

int RemplirBadgesSeuls(ClientDataSet& etiquettes, int de, int a, int premiere) {
  // Checked before the dataset is rebuilt, so a refusal leaves the previous labels in place. The
  // count is taken in 64 bits because the difference of two ints can overflow: 1 to 10000 passes,
  // 0 to 10000 is 10001 and raises.
  if (qint64(a) - qint64(de) + 1 > kBadgesSeulsMax) throw Error(MessageTropDeBadges());
  CreerEtiquettes(etiquettes);
  blancs(etiquettes, premiere);
  int n = 0;
  for (int b = a; b >= de; --b, ++n) ajouter(etiquettes, S("Badge n°") + QString::number(b), QString());
  etiquettes.First();
  return n;
}

}  // namespace Etiquettes
