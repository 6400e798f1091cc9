/*
 * Moves individuals between the five-piece text and the database, in both directions. For the
 * import, LireFichier turns the text into Lignes and must run before Importer, which matches each
 * line against the individuals already stored, edits or inserts rows of the data module's set and
 * saves them together at the end; LignesRapport then reads the outcome left in each line. For the
 * export, Exporter runs one select on a separate read-only attachment and writes the file once the
 * rows have been fetched.
 */
#include "exchange/individus_texte.h"
#include "app/data/listes_references.h"
#include "foundation/common/text_files.h"
#include "foundation/common/valeur_trop_longue.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/db_error.h"
#include "platform/db/requete_lecture.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <algorithm>

namespace {
// The texts keep what their columns hold (NOM, PRENOM, DIVISION and REGIME
// designations), not the 20 characters of the old result table.
constexpr int LargeurNom = 50, LargeurPrenom = 100, LargeurDivision = 40, LargeurRegime = 50;

// The pieces of a line in the format.
constexpr int PiecesFormat = 5;

// " (ligne N : NOM Prénom)": the row a message is about.
QString ligneEtNom(int numero, const QString& nom, const QString& prenom) {
  // The number is put in before the name, so a "%1" inside a name is not taken for a place to
  // fill. An empty first name leaves no trailing blank: 12, DUPONT and nothing give " (ligne 12 :
  // DUPONT)".
  return S(" (ligne %1 : %2)").arg(numero).arg((nom + QLatin1Char(' ') + prenom).trimmed());
}

// An empty piece gives a null value, which counts as badge 0 in the later comparisons. A text that
// is not an integer raises, and since LireFichier does not catch it the whole reading stops there.
QVariant lireBadge(const QString& texte, const QString& ou) {
  if (texte.isEmpty()) return QVariant();
  bool ok = false;
  const int badge = texte.toInt(&ok);
  if (!ok) throw Error(S("'%1' n'est pas une valeur entière correcte").arg(texte) + ou);
  return badge;
}

// NULL reads as 0, the same number an empty badge of the file gives through toInt, so the two
// compare equal.
int entier(const Field& f) { return f.IsNull() ? 0 : f.AsInteger(); }
}  // namespace

// ---------------------------------------------------------------- import

void TImportIndividusTexte::LireFichier(const QString& chemin) {
  Debut();
  Lignes.clear();
  QString texte = LireFichierTexte(chemin).texte;
  // CR LF goes first: if the lone CR were replaced before it, each CR LF would become two line
  // ends and the line numbers in the messages would be wrong.
  texte.replace(S("\r\n"), S("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lignes = texte.split(QLatin1Char('\n'));
  // A final line end leaves one empty piece after it, which is not a line and would be counted in
  // the progress total.
  if (!lignes.isEmpty() && lignes.last().isEmpty()) lignes.removeLast();
  const QString etape = S("Lecture du fichier source");
  for (int i = 0; i < lignes.size(); ++i) {
    Avancer(etape, i + 1, int(lignes.size()));
    const QStringList p = lignes[i].split(QLatin1Char(';'));
    // Blank lines and lines without a name are dropped without a word in the log. The test comes
    // before the piece counts, so that the messages below have a name to show.
    if (p.size() < 2 || p[1].isEmpty()) continue;
    const QString ou = ligneEtNom(i + 1, p[1], p.value(2));
    // A ';' inside a value, or a line cut short (the file's end lost): the
    // pieces would land in the wrong columns or be missing.
    if (p.size() > PiecesFormat) {
      Log << S("-Ligne ignorée : plus de %1 rubriques séparées par ';'").arg(PiecesFormat) + ou;
      continue;
    }
    if (p.size() < PiecesFormat) {
      Log << S("-Ligne ignorée : incomplète, %1 rubriques attendues (Badge;Nom;prenom;division;régime)").arg(PiecesFormat) + ou;
      continue;
    }
    LigneIndividuTexte l;
    l.Numero = i + 1;
    l.Badge = lireBadge(p[0], ou);
    // A name, a division or a regime too long is kept cut, which the log says.
    QStringList coupes;
    // The cut is made here, before any search, so that Importer looks up and compares texts the
    // columns can hold. A regime left at full length would differ from its stored designation at
    // each new import.
    l.Nom = CouperEtDire(i + 1, S("nom"), p[1], LargeurNom, coupes);
    l.Prenom = CouperEtDire(i + 1, S("prénom"), p.value(2), LargeurPrenom, coupes);
    l.Division = CouperEtDire(i + 1, S("division"), p.value(3), LargeurDivision, coupes);
    l.Regime = CouperEtDire(i + 1, S("régime"), p.value(4), LargeurRegime, coupes);
    for (const QString& c : coupes) Log << S("-") + c;
    Lignes << l;
  }
}

void TImportIndividusTexte::Importer(int etablissement) {
  // A log already begun by LireFichier holds its messages on skipped and cut lines, so Debut is
  // called only when the log is empty.
  if (Log.isEmpty()) Debut();
  dm().Lire({&dm().DataSetDivision, &dm().DataSetIndiv, &dm().DataSetRegime});
  ChoisirEtablissement(etablissement, QString());
  IndexerIndividus(etablissement);
  Crees = Modifies = 0;
  const QString etape = S("Importation des données");
  for (int i = 0; i < Lignes.size(); ++i) {
    Avancer(etape, i + 1, int(Lignes.size()));
    importerLigne(Lignes[i]);
  }
  const QString enregistrement = S("Enregistrement des données");
  // The progress callback uses its index here unchecked: a data set added to the list given to
  // Enregistrer needs its own entry.
  const int jauge[] = {10};
  Avancer(enregistrement, 0, 10);
  try {
    dm().Enregistrer({{&dm().DataSetIndiv, S("Impossible d'enregistrer les individus")}},
                     [&](int i) { Avancer(enregistrement, jauge[i], 10); });
  } catch (const Error& e) {
    // The individual refused, by his line of the file.
    const QHash<QString, QVariant>& refuse = dm().DerniereLigneRefusee();
    const QString nom = refuse.value(S("NOM")).toString(), prenom = refuse.value(S("PRENOM")).toString();
    // The ending tested is that of the message given to Enregistrer above, so the two texts must
    // change together. Any other failure, or a refused row without a name, goes on unchanged.
    if (nom.isEmpty() || !e.message().endsWith(S("individus"))) throw;
    for (const LigneIndividuTexte& l : Lignes)
      if (l.Nom == nom && l.Prenom == prenom) throw Error(e.message() + ligneEtNom(l.Numero, nom, prenom));
    throw;
  }
  Fin();
}

// The number of candidates decides: none creates the individual, one updates him if something
// differs, several leave the database alone because nothing tells which one is meant.
void TImportIndividusTexte::importerLigne(LigneIndividuTexte& l) {
  const QList<int> candidats = Candidats(l.Nom, l.Prenom);
  l.NIndiv = int(candidats.size());
  TZylClientDataSet& ds = dm().DataSetIndiv;
  if (candidats.size() > 1) {
    l.Message = S(" Existant");
    return;
  }
  if (candidats.size() == 1) {
    AllerIndividu(candidats.first());
    const bool memeRegime = DesignationRegime(ds.FieldByName(S("REGIME")).Value()) == l.Regime;
    const bool memeDivision = DesignationDivision(ds.FieldByName(S("DIVISION")).Value()) == l.Division;
    const bool memeBadge = entier(ds.FieldByName(S("BADGE"))) == l.Badge.toInt();
    if (memeRegime && memeDivision && memeBadge) {
      // -1 takes the line out of LignesRapport, and returning before Edit keeps an identical row
      // out of the save.
      l.NIndiv = -1;
      return;
    }
    l.Message = S(" Modif ");
    if (!memeRegime) l.Message += S(" Reg. ");
    if (!memeDivision) l.Message += S(" Div. ");
    if (!memeBadge) l.Message += S(" Badge ");
    // The row opened here, or by the insertion below, stays open until the Post at the end of
    // completerIndividu.
    ds.Edit();
    ++Modifies;
  } else {
    l.Message = S(" création");
    InsererIndividu(l.Nom, l.Prenom);
    // The status is set at creation only, 2 without a division and 1 with one, the values
    // RequeteSelection filters on. An update leaves the existing status as it is.
    ds.FieldByName(S("STATUT")).SetValue(l.Division.isEmpty() ? 2 : 1);
    ++Crees;
  }
  completerIndividu(l);
}

void TImportIndividusTexte::completerIndividu(const LigneIndividuTexte& l) {
  TZylClientDataSet& ds = dm().DataSetIndiv;
  Field& regime = ds.FieldByName(S("REGIME"));
  // The line is taken as the full state of the individual: an empty piece clears the regime, and
  // likewise the division, instead of keeping the old value.
  if (l.Regime.isEmpty()) regime.Clear();
  else regime.SetValue(Regime(l.Regime, true));
  Field& division = ds.FieldByName(S("DIVISION"));
  if (l.Division.isEmpty()) division.Clear();
  else division.SetValue(Division(l.Division, true));
  ds.FieldByName(S("ETABLISSEMENT")).SetValue(Etablissement());

  const int id = ds.FieldByName(S("ID")).AsInteger();
  Field& badge = ds.FieldByName(S("BADGE"));
  const int ancien = entier(badge);
  const int nouveau = l.Badge.toInt();
  if (nouveau != ancien) {
    // 0 means no badge, so no holder is looked for. If a row has badge 12 and the line says 15,
    // but 15 belongs to another individual, the row keeps 12, the log says so and the other fields
    // are still saved.
    const int titulaire = nouveau ? TitulaireBadge(nouveau) : 0;
    if (titulaire != 0 && titulaire != id) {
      Log << S("-") + l.Nom + S(" ") + l.Prenom + S(": badge ") + QString::number(nouveau) +
                 S(" non renseigné car déjà existant. ");
    } else {
      if (nouveau) badge.SetValue(nouveau);
      else badge.Clear();
      NoterBadge(id, ancien, nouveau);
    }
  }
  ds.Post();
}

QList<LigneIndividuTexte> TImportIndividusTexte::LignesRapport() const {
  QList<LigneIndividuTexte> r;
  for (const LigneIndividuTexte& l : Lignes)
    if (l.NIndiv >= 0) r << l;
  // Creations (0) come first, then updates (1), then ambiguous names. The stable sort keeps the
  // file's order within each group.
  std::stable_sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.NIndiv < b.NIndiv; });
  return r;
}

// ---------------------------------------------------------------- export

TExportIndividusTexte::TExportIndividusTexte(SqlConnection* connexion) : connexion_(connexion) {
  for (TZylClientDataSet* ds : {&Divisions, &Regimes, &Etablissements})
    BindToConnectionOrGlobal(*ds, connexion);
}

void TExportIndividusTexte::OuvrirListes() {
  Divisions.OpenSQL(RequeteListeReference(QStringLiteral("DIVISION")));
  Regimes.OpenSQL(RequeteListeReference(QStringLiteral("REGIME")));
  Etablissements.OpenSQL(RequeteListeReference(QStringLiteral("ETABLISSEMENT")));
}

QString TExportIndividusTexte::RequeteSelection(const QStringList& conditions, bool eleve, bool commensal) {
  QStringList c;
  for (const QString& t : conditions)
    if (!t.trimmed().isEmpty()) c << t;
  // One box ticked adds its status; both or neither add nothing. With the condition "i.division=3"
  // and only eleve, the clause keeps division 3 and status 1.
  if (eleve != commensal) c << S(" statut =") + (commensal ? S("2") : S("1"));
  QString sql = S("select badge, nom, prenom, d.designation division, r.designation regime  from INDIVIDU i "
                  " left join DIVISION d on i.division=d.id  left join REGIME r on i.regime=r.id ");
  if (!c.isEmpty()) sql += S(" where ") + c.join(S(" AND "));
  return sql + S(" order by nom, prenom");
}

int TExportIndividusTexte::Exporter(const QString& requete, const QString& fichier) {
  const QString texte = requete.trimmed();
  // The word must end after its six letters, so "selection" is refused, and so is a text that
  // opens with anything else, such as "with".
  const bool select = texte.left(6).compare(S("select"), Qt::CaseInsensitive) == 0 &&
                      (texte.size() == 6 || texte[6].isSpace());
  if (!select) throw Error(S("Seule une requête de sélection peut être exécutée"));
  SqlConnection* connexion = connexion_ ? connexion_ : GlobalSQLConnection();
  if (!connexion) throw Error(S("Pas de connexion à la base"));
  // The text runs on the reading account, which the engine lets read and
  // nothing else (a generator moves outside any transaction): what the
  // guard recognises is refused first, with its name; in a read-only
  // transaction, undone afterwards.
  const std::unique_ptr<Attachment> lecture = AttacherCompteLecture(connexion->attachment().options());
  // Declared after the attachment it works on, the transaction is destroyed first, while that
  // attachment still exists.
  Transaction tr(*lecture, Isolation::ReadOnly);
  VerifierRequeteLecture(tr, texte);
  QStringList lignes;
  try {
    Statement st(tr, texte);
    st.open();
    if (st.columnCount() < 5)
      throw Error(S("La requête doit renvoyer au moins cinq colonnes (Badge;nom;prénom;division;régime)"));
    while (st.next()) {
      QStringList valeurs;
      // A ';' inside a value would cut it in two pieces when read back, a
      // line break the line in two.
      static const QRegularExpression retours(QStringLiteral("[\r\n]+"));
      // Columns are taken by position, not by name, so a query must list them in the file's order;
      // those after the fifth are ignored. NULL gives an empty piece.
      for (int i = 0; i < 5; ++i)
        valeurs << (st.isNull(i) ? QString()
                                 : st.value(i).toString().remove(QLatin1Char(';')).replace(retours, QStringLiteral(" ")));
      lignes << valeurs.join(QLatin1Char(';'));
    }
  } catch (const DbError& e) {
    throw Error(MessageRequeteRefuseeParLaBase(e.message()));
  }
  tr.rollback();
  // Writing starts only after the last row is read, so a query that fails leaves an existing file
  // untouched.
  EcrireLignesFichier(fichier, lignes, EncodageFichier::Windows1252, AccesFichier::ProprietaireSeul);
  return int(lignes.size());
}

QString TExportIndividusTexte::CheminRequeteLibre(const QString& dossier) {
  QString d = dossier;
  // An empty folder gets no separator, which gives the bare file name and not a path from the
  // root.
  if (!d.isEmpty() && !d.endsWith(QLatin1Char('/')) && !d.endsWith(QLatin1Char('\\'))) d += QLatin1Char('/');
  return d + S("Export_Individus.sql");
}

QString TExportIndividusTexte::LireRequeteLibre(const QString& dossier) {
  const QString chemin = CheminRequeteLibre(dossier);
  if (!QFile::exists(chemin)) return RequeteLibreParDefaut();
  return LireFichierTexte(chemin).texte;
}

void TExportIndividusTexte::EcrireRequeteLibre(const QString& dossier, const QString& requete) {
  EcrireFichierTexte(CheminRequeteLibre(dossier), requete);
}
