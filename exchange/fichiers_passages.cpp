/*
 * Turns database selections into files: passages as separated text, cafeteria totals as
 * fixed-width lines, scholarship pupils as XML. The public fields are set first; the query text is
 * built from them, run on a dataset local to the call and formatted row by row in memory. The file
 * is written only after the last row is read, so a failing query leaves an earlier file as it was.
 * Joins and conditions enter the SQL as text and must use the table names and aliases of the query
 * they join.
 */
#include "exchange/fichiers_passages.h"
#include "app/data/listes_references.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/common/text_files.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QXmlStreamWriter>

namespace {

void lier(TZylClientDataSet& q) { BindToGlobalConnection(q); }

// Needs the SQL text to be set already, since the two parameters looked up here are the :DEBUT and
// :FIN of that text. Both days are included, as the queries use "between".
void periode(TZylClientDataSet& q, const QDate& debut, const QDate& fin) {
  q.Params().ParamByName(QStringLiteral("DEBUT")).SetAsDate(DateTime::fromQDate(debut));
  q.Params().ParamByName(QStringLiteral("FIN")).SetAsDate(DateTime::fromQDate(fin));
}

// Blank entries are dropped so that no stray AND remains: {"a = 1", " ", "b = 2 "} gives "a = 1
// AND b = 2". When all are blank the result is empty, and callers test for that before adding
// their own "and". No parentheses are added, so a condition with an OR has to bring its own.
QString joindre(const QStringList& conditions) {
  QStringList l;
  for (const QString& c : conditions)
    if (!c.trimmed().isEmpty()) l << c.trimmed();
  return l.join(QStringLiteral(" AND "));
}

}  // namespace

// ---------------------------------------------------------------- passages

QString TExportPassages::Requete() const {
  QString sql = QStringLiteral(
                    "select p.badge, p.prestation, pr.designation as prestationdes, p.montant, p.jour, p.heure, "
                    "p.forced from passage p join individu on p.individu = individu.id join prestation pr on "
                    "p.prestation = pr.id ") +
                Jointures + QStringLiteral(" where p.jour between :DEBUT and :FIN");
  if (!Condition.trimmed().isEmpty()) sql += QStringLiteral(" and ") + Condition.trimmed();
  // The parentheses keep the OR from escaping the period and the conditions before it. A refused
  // passage still counts when it was forced.
  sql += QStringLiteral(" and (p.refus = 0 or p.forced = 1)");
  if (Service != 0) sql += QStringLiteral(" and p.service = ") + QString::number(Service);
  // The id comes last to settle ties, so two passages of the same prestation at the same second
  // keep the same order from one export to the next.
  return sql + QStringLiteral(" order by prestationdes, p.jour, p.heure, p.id ");
}

QString TExportPassages::Ligne(const QString& prestation, const QString& badge, const QDate& jour, const QTime& heure,
                               const Money& montant, int force) {
  // For example "Repas;0012;12/05/2025 11:58:03;-3.50;0".
  return QStringList{prestation, badge,
                     jour.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
                         heure.toString(QStringLiteral("hh:mm:ss")),
                     montant.toFixed(2), QString::number(force)}
      .join(QLatin1Char(';'));
}

int TExportPassages::Executer(const QString& chemin) {
  TZylClientDataSet q;
  lier(q);
  q.SetText(Requete());
  periode(q, Debut, Fin);
  q.Open();
  // The day and the time come from two separate columns, and only the matching half of each value
  // is used. An empty selection passes an empty list to the writer and returns 0.
  QStringList lignes;
  for (q.First(); !q.Eof(); q.Next())
    lignes << Ligne(q.FieldByName(QStringLiteral("PRESTATIONDES")).AsString(),
                    q.FieldByName(QStringLiteral("BADGE")).AsString(),
                    q.FieldByName(QStringLiteral("JOUR")).AsDateTime().toQDate(),
                    q.FieldByName(QStringLiteral("HEURE")).AsDateTime().toQDateTime().time(),
                    q.FieldByName(QStringLiteral("MONTANT")).AsMoney(),
                    q.FieldByName(QStringLiteral("FORCED")).AsInteger());
  q.Close();
  EcrireLignesFichier(chemin, lignes, EncodageFichier::Windows1252, AccesFichier::ProprietaireSeul);
  return lignes.size();
}

QString TExportPassages::NomParDefaut(const QDateTime& maintenant) {
  // Dots stand between hours, minutes and seconds because Windows refuses a colon in a file name.
  return QStringLiteral("Passages") + maintenant.toString(QStringLiteral("dd.MM.yy_hh.mm.ss")) + QStringLiteral(".txt");
}

// ---------------------------------------------------------------- cafeteria

QString TExportConsoCafet::Selection() const {
  QStringList l = Conditions;
  // Only one box ticked filters on the status: 1 for Eleve, 2 for Commensal. Both ticked, or
  // neither, adds no condition and takes everyone.
  if (Eleve != Commensal) l << (Commensal ? QStringLiteral("INDIVIDU.statut = 2") : QStringLiteral("INDIVIDU.statut = 1"));
  return joindre(l);
}

QString TExportConsoCafet::Requete() const {
  // The left join keeps an individual who has no division; an inner join would lose that total
  // from the accounts.
  QString sql = QStringLiteral(
      "select sum(p.montant) montant, p.individu, d.designation division from PASSAGE p join INDIVIDU on "
      "p.individu = INDIVIDU.id left join DIVISION d on INDIVIDU.division = d.id where p.jour between :DEBUT and :FIN");
  const QString s = Selection();
  if (!s.isEmpty()) sql += QStringLiteral(" and ") + s;
  // The service is fixed at 5 here. Grouping by the designation as well does not split a total,
  // since an individual points to one division at most.
  return sql + QStringLiteral(" and p.service=5 group by p.individu, d.designation order by p.individu");
}

QString TExportConsoCafet::Ligne(const QString& division, const QDate& debut, const Money& total) {
  const QString cents = ChiffresSeuls(total.toFixed(2));
  // The widths add up to 127: 7 + 2 + 6 + 2 + 1 + 6 + 4 + 35 + 8 + 3 + 53. That holds while the
  // division has at most 6 characters and the amount at most 8 digits. Division "3A" becomes
  // "00003A", and 12.50 becomes "1250" then "00001250", in cents with no decimal point.
  return RepeteCar(7, QLatin1Char(' ')) + QStringLiteral("44") + PadGauche(division, 6, QLatin1Char('0')) +
         RepeteCar(2, QLatin1Char(' ')) + QStringLiteral("C") + debut.toString(QStringLiteral("ddMMyy")) +
         QStringLiteral("I872") + RepeteCar(35, QLatin1Char(' ')) + PadGauche(cents, 8, QLatin1Char('0')) +
         QStringLiteral("+01") + RepeteCar(53, QLatin1Char(' '));
}

int TExportConsoCafet::Executer(const QString& chemin) {
  if (chemin.trimmed().isEmpty()) throw Error(QStringLiteral("Vous devez renseigner un nom de fichier"));
  TZylClientDataSet q;
  lier(q);
  q.SetText(Requete());
  periode(q, Debut, Fin);
  q.Open();
  QStringList lignes;
  // The rows are totals with no date of their own, so every line carries the first day of the
  // period.
  for (q.First(); !q.Eof(); q.Next())
    lignes << Ligne(q.FieldByName(QStringLiteral("DIVISION")).AsString(), Debut,
                    q.FieldByName(QStringLiteral("MONTANT")).AsMoney());
  q.Close();
  EcrireLignesFichier(chemin, lignes, EncodageFichier::Windows1252, AccesFichier::ProprietaireSeul);
  return lignes.size();
}

// ---------------------------------------------------------------- departmental aids

QString TExportAidesDepartement::UaiEtablissementPrincipal() {
  // Does not fill Uai: the caller assigns the result. The subquery is compared with "=", so
  // PARAMETRES_GENERAUX must hold a single row.
  TZylClientDataSet q;
  lier(q);
  return q.GetSQLString(QStringLiteral(
      "select e.numero from etablissement e where e.id = (select pm.MAIN_ETABLISSEMENT from PARAMETRES_GENERAUX pm)"));
}

QString TExportAidesDepartement::NomFichier() const {
  return QStringLiteral("Export_AIDE_D_") + Uai + QStringLiteral("-10.xml");
}

QString TExportAidesDepartement::Requete() const {
  // A pupil without a responsable or a regime is kept by the left joins. One without a division is
  // not: "not like" on a null designation is not true. The literal ends on a bare "and", which the
  // scholarship condition added next completes through the alias bi.
  QString sql = QStringLiteral(
      "select INDIVIDU.badge, INDIVIDU.nom, INDIVIDU.prenom, INDIVIDU.date_naissance, r.RESPONSABLE, "
      "r.ADRESSE1, r.ADRESSE2, r.VILLE, r.CODE_POSTAL, bi.taux, reg.DESIGNATION as regime, d.designation division "
      "from BOURSE_INDIV bi join INDIVIDU on bi.INDIVIDU = INDIVIDU.id left join RESPONSABLE r on "
      "INDIVIDU.RESPONSABLE = r.id left join REGIME reg on reg.id = INDIVIDU.REGIME left join DIVISION d on d.id = "
      "INDIVIDU.division where bi.taux > 0 and d.designation not like 'TEMPO%' and") +
      // His scholarship record, one: the file names him once.
      SQLBourseIndivRetenue(QStringLiteral("bi"));
  const QString s = joindre(Conditions);
  if (!s.isEmpty()) sql += QStringLiteral(" and ") + s;
  return sql + QStringLiteral(" order by INDIVIDU.nom, INDIVIDU.prenom, INDIVIDU.id ");
}

QString TExportAidesDepartement::Nettoyer(const QString& texte) {
  // Accents go first, so that "Léa" gives "Lea"; filtering first would drop the letter and give
  // "La". Tabs and line breaks are removed without a blank in their place.
  const QString plain = SansAccent(texte);
  QString r;
  r.reserve(plain.size());
  for (const QChar c : plain)
    if (c.unicode() >= 32 && c.unicode() <= 126) r += c;
  return r;
}

namespace {
// One line of elements written by the XML writer (its escaping).
class LigneXml {
public:
  LigneXml() : w_(&octets_) {}
  void texte(const QString& nom, const QString& valeur) { w_.writeTextElement(nom, valeur); }
  // The empty element "<nom/>" when the value is empty.
  void texteOuVide(const QString& nom, const QString& valeur) {
    // The writer leaves this tag open until its next write, which adds the "/>". An empty element
    // must therefore be followed by another one before octets() is read; in Xml() the last
    // element, division, goes through texte().
    if (valeur.isEmpty())
      w_.writeEmptyElement(nom);
    else
      w_.writeTextElement(nom, valeur);
  }
  QByteArray octets() const { return octets_; }

private:
  // Declared before w_ because members are built in this order: the writer receives the address of
  // an array that already exists, and is destroyed before it.
  QByteArray octets_;
  QXmlStreamWriter w_;
};

// Also escapes the double quote, which would otherwise end the attribute.
QString attribut(const QString& valeur) { return valeur.toHtmlEscaped(); }
}  // namespace

QByteArray TExportAidesDepartement::Xml() {
  // Checked before any query is run.
  if (CodeEtablissement.trimmed().isEmpty()) throw Error(QStringLiteral("renseignez le \"Code établissement\""));
  const QByteArray crlf("\r\n");
  QByteArray x;
  {
    // The writer is used for the declaration alone; the enclosing tags are added by hand to
    // control the line layout. Trimming removes any line break around it, leaving the CR LF as the
    // only one.
    QByteArray declaration;
    QXmlStreamWriter w(&declaration);
    w.writeStartDocument(QStringLiteral("1.0"), false);
    x += declaration.trimmed() + crlf;
  }
  x += "<transfert transfert_id=\"10\">" + crlf;
  x += "<date_transfert>" + Aujourdhui.toString(QStringLiteral("dd-MM-yyyy")).toLatin1() + "</date_transfert>" + crlf;
  // Cleaning, padding, then escaping: "7" becomes "007", and an escaped character is not counted
  // by its longer written form.
  x += "<etab_uaj etab_uaj_id=\"" +
       attribut(PadGauche(Nettoyer(CodeEtablissement.trimmed()), 3, QLatin1Char('0'))).toLatin1() + "\">" + crlf;
  {
    LigneXml l;
    l.texte(QStringLiteral("code_rne"), Nettoyer(Uai));
    x += l.octets() + crlf;
  }
  x += "</etab_uaj>" + crlf + "<eleves>" + crlf;

  TZylClientDataSet q;
  lier(q);
  q.OpenSQL(Requete());
  for (q.First(); !q.Eof(); q.Next()) {
    const auto champ = [&](const char* nom) { return q.FieldByName(QLatin1String(nom)).AsString(); };
    LigneXml l;
    const QString badge = champ("BADGE").trimmed();
    // Badge "12" gives "0012", and a missing badge gives "0000".
    l.texte(QStringLiteral("elenoet"), badge.isEmpty() ? QStringLiteral("0000") : PadGauche(badge, 4, QLatin1Char('0')));
    // Padded after cleaning, so the 25 characters are counted on the text really written.
    l.texte(QStringLiteral("nom_eleve"), PadDroite(Nettoyer(champ("NOM")), 25, QLatin1Char(' ')));
    l.texte(QStringLiteral("prenom_eleve"), Nettoyer(champ("PRENOM")));
    const Field& naissance = q.FieldByName(QStringLiteral("DATE_NAISSANCE"));
    l.texteOuVide(QStringLiteral("date_naiss_eleve"),
                  naissance.IsNull() ? QString()
                                     : naissance.AsDateTime().toQDate().toString(QStringLiteral("dd-MM-yyyy")));
    const QString responsable = champ("RESPONSABLE").trimmed();
    // The first blank separates the two names: "MARTIN Paul" gives "MARTIN" and " Paul", with the
    // blank kept. A single word is all surname and leaves the first name empty.
    const qsizetype blanc = responsable.indexOf(QLatin1Char(' '));
    const QString nomResp = blanc < 0 ? responsable : responsable.left(blanc);
    const QString prenomResp = blanc < 0 ? QString() : responsable.mid(blanc);
    l.texte(QStringLiteral("nom_responsable"), PadDroite(Nettoyer(nomResp), 25, QLatin1Char(' ')));
    l.texte(QStringLiteral("prenom_responsable"), Nettoyer(prenomResp));
    l.texte(QStringLiteral("ligne1_adresse"), Nettoyer(champ("ADRESSE1")));
    l.texteOuVide(QStringLiteral("ligne2_adresse"), Nettoyer(champ("ADRESSE2")));
    l.texteOuVide(QStringLiteral("ligne3_adresse"), QString());
    l.texteOuVide(QStringLiteral("ligne4_adresse"), QString());
    l.texte(QStringLiteral("commune"), Nettoyer(champ("VILLE")));
    l.texte(QStringLiteral("code_postal"), Nettoyer(champ("CODE_POSTAL")));
    l.texte(QStringLiteral("taux_bourse"), champ("TAUX"));
    l.texte(QStringLiteral("regime"), Nettoyer(champ("REGIME")));
    l.texte(QStringLiteral("division"), Nettoyer(champ("DIVISION")));
    x += "<eleve>" + l.octets() + "</eleve>" + crlf;
  }
  q.Close();
  x += "</eleves>" + crlf + "</transfert>" + crlf;
  return x;
}

QString TExportAidesDepartement::Executer(const QString& dossier) {
  // Built before the path is used, so a missing code raises before any file is touched.
  const QByteArray contenu = Xml();
  const QString chemin = QDir(dossier).filePath(NomFichier());
  EcrireFichierOctets(chemin, contenu, AccesFichier::ProprietaireSeul);
  return chemin;
}

// ---------------------------------------------------------------- college 34

QString RequeteCollege34(const QString& jointures, const QString& condition) {
  // The casts give the procedure's parameters a type. "WHERE 1 = 1" lets a condition be added with
  // a plain "and". The total is amount times meals: 1.50 over 20 passages gives 30.00.
  QString sql = QStringLiteral(
                    "SELECT E_ARS.NOM, E_ARS.PRENOM, E_ARS.ELENOET, cast(E_ARS.ARS_AMOUNT as decimal(9, 2)) as "
                    "\"MONTANT ARS\", E_ARS.REGIME_NAME as REGIME, cast((E_ARS.ARS_AMOUNT * E_ARS.NB_PASSAGE) as "
                    "decimal(9,2)) as \"TOTAL AIDE\", E_ARS.NB_PASSAGE as \"REPAS PRIS\" FROM EXTRACT_ARS(cast(:DEBUT "
                    "as date), cast(:FIN as date)) E_ARS INNER JOIN INDIVIDU on E_ARS.INDIV_ID = INDIVIDU.id ") +
                jointures + QStringLiteral(" WHERE 1 = 1");
  if (!condition.trimmed().isEmpty()) sql += QStringLiteral(" and ") + condition.trimmed();
  return sql + QStringLiteral(" order by E_ARS.NOM, E_ARS.PRENOM");
}

void OuvrirCollege34(TZylClientDataSet& q, const QDate& debut, const QDate& fin, const QString& jointures,
                     const QString& condition) {
  // The dataset stays open for the caller to read and close.
  q.SetText(RequeteCollege34(jointures, condition));
  periode(q, debut, fin);
  q.Open();
}

void OuvrirListeReference(TZylClientDataSet& q, const QString& table) {
  // The name is only compared with the known lists, case included; an unknown one raises before
  // any SQL is run.
  QString sql;
  if (table == QLatin1String("PRESTATION_RESTAURANT"))
    sql = QStringLiteral("select p.id, p.designation from PRESTATION p where p.service = 1 order by p.designation");
  else if (table == QLatin1String("ETABLISSEMENT") || table == QLatin1String("DIVISION") || table == QLatin1String("REGIME"))
    sql = RequeteListeReference(table);
  else
    throw Error(QStringLiteral("Liste inconnue : ") + table);
  // A dataset that already has a provider keeps it; otherwise it takes the global connection.
  if (!q.HasInternalProvider()) lier(q);
  q.OpenSQL(sql);
}

QList<QPair<int, QString>> ListeReference(const QString& table) {
  TZylClientDataSet q;
  OuvrirListeReference(q, table);
  QList<QPair<int, QString>> l;
  for (q.First(); !q.Eof(); q.Next())
    l.append({q.FieldByName(QStringLiteral("ID")).AsInteger(), q.FieldByName(QStringLiteral("DESIGNATION")).AsString()});
  q.Close();
  return l;
}
