/*
 * Turns balance lines into the records of two dBASE files. Lignes filters the lines, sends the
 * kept ones through TEMP_CREANCES to pick up each pupil's details, and returns them; EcrireFME
 * then writes one record per line and EcrireFMEDK a single header record. Lignes must run before
 * EcrireFME because it sets NumInterne, and LireNumeroEtablissement before either writer because
 * both store NumeroEtablissement. The field values that depend only on the form's choices or on
 * one balance come from static functions that need no database.
 */
#include "reports/finance/fichier_creances.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/interbase_utils.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/win1252.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/db/attachment.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace {
// A null column becomes an empty string, so callers test isEmpty() only.
QString texte(const Statement& s, const char* colonne) {
  const QVariant v = s.value(QString::fromLatin1(colonne));
  return v.isNull() ? QString() : v.toString();
}
}  // namespace

TFichierCreances::TFichierCreances(Attachment& att) : att_(att) {}

// ---------------------------------------------------------------- fields

bool TFichierCreances::Garder(Money solde, int filtre, bool filtrePrepaiement, int nePasAfficher) {
  // This filter wins over the other: a debtor at -1 with NePasAfficher at 0 is dropped even when
  // debtors are asked for.
  if (filtrePrepaiement && nePasAfficher != 1) return false;
  if (filtre == 1) return solde < Money();
  if (filtre == 2) return solde > Money();
  // Values of filtre other than 1 and 2 keep every balance, zero included.
  return true;
}

QString TFichierCreances::Montant(Money solde) {
  // Past this line the balance is negative, so its opposite is a positive amount without a sign to
  // group around.
  if (solde >= Money()) return S("0.00");
  const QString fixe = (-solde).toFixed(2);  // "1234.50"
  // The last three characters are the point and two decimals: "1234.50" splits into "1234" and
  // ".50".
  const QString entier = fixe.left(fixe.size() - 3);
  QString groupe;
  for (int i = 0; i < entier.size(); ++i) {
    // A separator goes in where the digits left are a multiple of three: in "1234", i = 1 leaves
    // 3, giving "1", the space, "234". The i > 0 test avoids a leading separator for "123".
    if (i > 0 && (entier.size() - i) % 3 == 0) groupe += QChar(0x00A0);
    groupe += entier.at(i);
  }
  return groupe + fixe.right(3);
}

QString TFichierCreances::Compte(const TParametresCreances& p) {
  return (p.Annee < p.AnneeCourante ? S("4111") : S("4112")) + S("-") + QString::number(p.Trimestre);
}

int TFichierCreances::AnneeExercice(const TParametresCreances& p) {
  // School year 2024, quarter 2: 2025 % 100 gives 25; quarter 1 gives 24.
  return (p.Trimestre == 1 ? p.Annee : p.Annee + 1) % 100;
}

QString TFichierCreances::Pays(const QString& numeroEtablissement) {
  // "0123456" gives 18 blanks and "56"; an empty number gives 20 blanks.
  return PadGauche(numeroEtablissement.right(2), 20, QLatin1Char(' '));
}

QString TFichierCreances::NumeroConstatation(const TParametresCreances& p) {
  return PadGauche(QString::number(p.NumeroConstatation), 3, QLatin1Char('0'));
}

QString TFichierCreances::NumeroTraitement(const TParametresCreances& p) {
  // Year 2023, quarter 2, number 5 gives "24", "2" and "05". A number over two digits keeps its
  // last two: 123 in quarter 1 of 2024 gives "24123".
  return QString::number(AnneeExercice(p)) + QString::number(p.Trimestre) +
         PadGauche(QString::number(p.NumeroConstatation), 2, QLatin1Char('0'));
}

// ---------------------------------------------------------------- statements

QString TFichierCreances::RequeteEtablissementPrincipal() {
  return S("select e.NUMERO from ETABLISSEMENT e join PARAMETRES_GENERAUX pm on pm.MAIN_ETABLISSEMENT = e.id");
}

QString TFichierCreances::RequeteInsertion() {
  return S("insert into TEMP_CREANCES (INDIVIDU, SOLDE) values (?, ?)");
}

// The left joins keep a pupil who has no guardian, division or establishment, with null columns.
// The coalesce matters because in SQL a null first name would make the whole concatenated name
// null. There is no order by, so callers must not count on the order of the rows.
QString TFichierCreances::RequeteCreances(bool numInterne) {
  // Every table under its alias: the server refuses a table's own name
  // once it has one.
  return S("select i.id as individu, i.badge, (i.nom || ' ' || coalesce(i.prenom, '')) as nomprenom, "
           " r.responsable, r.adresse1, r.adresse2, r.code_postal, r.ville, t.solde, "
           " d.designation division, ") +
         (numInterne ? S(" i.num_interne, ") : QString()) +
         S(" e.NUMERO as NUM_ETAB "
           " from TEMP_CREANCES t "
           " join INDIVIDU i on i.id = t.individu "
           " left join RESPONSABLE r on i.responsable = r.id "
           " left join division d on d.id = i.division "
           " left join etablissement e on e.id = i.etablissement ");
}

QString TFichierCreances::RequeteBadges() { return S("select badge from individu where badge is not null"); }

// ---------------------------------------------------------------- run

QList<TLigneCreance> TFichierCreances::Lignes(ClientDataSet& lignes, const TParametresCreances& p) {
  // Must be known before the query is built, since naming a missing column would make the
  // statement fail. GetNumeroEleve reads the same flag later.
  NumInterne = ColonneExiste(att_, S("INDIVIDU"), S("NUM_INTERNE"));
  QList<TLigneCreance> resultat;
  Transaction tr(att_);
  // The rows are this attachment's own: anything left is of this run.
  executeSql(tr, S("delete from TEMP_CREANCES"));
  {
    Statement insertion(tr, RequeteInsertion());
    // Walks the caller's own dataset and leaves it at its end.
    for (lignes.First(); !lignes.Eof(); lignes.Next()) {
      const Money solde = lignes.FieldByName(S("solde")).AsMoney();
      // Filtering happens before the insert, so the claims query needs no condition of its own.
      if (!Garder(solde, p.Filtre, p.FiltrePrepaiement, lignes.FieldByName(S("NePasAfficher")).AsInteger())) continue;
      insertion.setParam(0, lignes.FieldByName(S("INDIVIDU")).AsInteger());
      insertion.setParam(1, QVariant::fromValue(solde));
      insertion.execute();
    }
  }
  // The transaction is still open here: the inserted rows are present but not committed.
  if (AvantRequete) AvantRequete();
  Statement q(tr, RequeteCreances(NumInterne));
  q.open();
  while (q.next()) {
    TLigneCreance l;
    l.Individu = q.value(S("INDIVIDU")).toInt();
    l.Badge = texte(q, "BADGE");
    l.NomPrenom = texte(q, "NOMPRENOM");
    l.Responsable = texte(q, "RESPONSABLE");
    l.Adresse1 = texte(q, "ADRESSE1");
    l.Adresse2 = texte(q, "ADRESSE2");
    l.CodePostal = texte(q, "CODE_POSTAL");
    l.Ville = texte(q, "VILLE");
    l.Solde = q.value(S("SOLDE")).value<Money>();
    l.Division = texte(q, "DIVISION");
    // The column is in the result only when the flag is set. A null reads as 0, which
    // GetNumeroEleve treats as no number.
    if (NumInterne) l.NumInterne = q.value(S("NUM_INTERNE")).toInt();
    l.NumeroEtablissement = texte(q, "NUM_ETAB");
    resultat << l;
  }
  q.close();
  // The commit takes the rows away.
  tr.commit();
  return resultat;
}

void TFichierCreances::LireNumeroEtablissement() {
  Transaction tr(att_, Isolation::ReadOnly);
  const QVariant v = selectValue(tr, RequeteEtablissementPrincipal());
  tr.commit();
  // Trimmed first, so a number made only of blanks raises the error too.
  NumeroEtablissement = v.isNull() ? QString() : v.toString().trimmed();
  if (NumeroEtablissement.isEmpty()) throw Error(S("Le numéro de l'établissment principal n'est pas renseigné"));
}

// Restarts the numbering for each file and gathers the badges that GetNumeroEleve must not hand
// out. The rows' own badges are added because they were read in an earlier transaction and may
// since have changed in the database.
void TFichierCreances::lireBadges(const QList<TLigneCreance>& lignes) {
  badges_.clear();
  compteur_ = 1;
  Transaction tr(att_, Isolation::ReadOnly);
  Statement s(tr, RequeteBadges());
  s.open();
  while (s.next()) badges_.insert(s.value(0).toString());
  s.close();
  tr.commit();
  for (const TLigneCreance& l : lignes)
    if (!l.Badge.isEmpty()) badges_.insert(l.Badge);
}

// Relies on lireBadges having run for this file. The counter is shared by all the pupils: with
// badges "2" and "3" taken, the first pupil without a number gets 4 and the next 5.
QString TFichierCreances::GetNumeroEleve(const TLigneCreance& l) {
  QString numero;
  if (NumInterne && l.NumInterne > 0) {
    numero = QString::number(l.NumInterne);
  } else if (!l.Badge.isEmpty() && l.Badge != S("0")) {
    numero = l.Badge;
  } else {
    // Stepping before the test moves past the number given last, so one file never receives the
    // same generated number twice.
    do ++compteur_;
    while (badges_.contains(QString::number(compteur_)));
    numero = QString::number(compteur_);
  }
  return PadGauche(numero, 5, QLatin1Char('0'));
}

void TFichierCreances::definirTexte(TableDbf& fme, const QString& champ, const QString& valeur,
                                    const TLigneCreance& ligne) {
  fme.Definir(champ, valeur);
  // Stays at -1 when the field is not of type C or M; such a field has no text to compare.
  int largeur = -1;
  for (const ChampDbf& c : fme.Champs())
    if (c.nom.compare(champ, Qt::CaseInsensitive) == 0 && (c.type == 'C' || c.type == 'M')) largeur = c.longueur;
  if (largeur < 0) return;
  // The width counts bytes of the file's code page, so the encoded size is compared: a name of 66
  // characters in a field of 60 is reported as cut. Both reasons can apply to one value.
  const bool coupe = Win1252::encode(valeur).size() > largeur;
  const bool remplace = !Win1252::canEncode(valeur);
  if (!coupe && !remplace) return;
  QString raison;
  if (coupe) raison = S("coupé à ") + QString::number(largeur) + S(" caractères");
  if (remplace) raison += (raison.isEmpty() ? QString() : S(", ")) + S("caractères sans équivalent remplacés par « ? »");
  TextesModifies << ligne.NomPrenom + S(" : ") + champ + S(" ") + raison + S(" (« ") + valeur + S(" »)");
}

void TFichierCreances::EcrireFME(TableDbf& fme, const QList<TLigneCreance>& lignes, const TParametresCreances& p) {
  // Has to come before the loop, where GetNumeroEleve uses the badges and the counter.
  lireBadges(lignes);
  TextesModifies.clear();
  fme.ToutSupprimer();
  for (const TLigneCreance& l : lignes) {
    // Opens the record that the following Definir calls fill.
    fme.Ajouter();
    fme.Definir(S("FMEETA"), NumeroEtablissement);
    fme.Definir(S("FMECL4"), Compte(p));
    fme.Definir(S("FMEMONT"), Montant(l.Solde));
    fme.Definir(S("FMETRIM"), p.Trimestre);
    fme.Definir(S("FMEANEX"), AnneeExercice(p));
    fme.Definir(S("FMENOET"), GetNumeroEleve(l));
    // Cut to five characters beforehand, so a longer division such as one starting with "TERMI" is
    // not listed in TextesModifies.
    definirTexte(fme, S("FMEDIV"), l.Division.left(5), l);
    definirTexte(fme, S("FMEREF"), l.NomPrenom, l);
    definirTexte(fme, S("FMERESP"), l.Responsable, l);
    definirTexte(fme, S("FMEADR1"), l.Adresse1, l);
    definirTexte(fme, S("FMEADR2"), l.Adresse2, l);
    definirTexte(fme, S("FMECOM"), l.Ville, l);
    definirTexte(fme, S("FMECLD"), l.CodePostal, l);
    fme.Definir(S("FMEETASCOL"), l.NumeroEtablissement);
    fme.Definir(S("FMEANSCOL"), QString::number(p.Annee));
    fme.Definir(S("FMEDATELIM"), p.DateLimite.toString(S("dd/MM/yyyy")));
    fme.Definir(S("FMENOCT"), NumeroConstatation(p));
    fme.Definir(S("FMEVOYA"), QString());
    fme.Definir(S("FMEPAY"), Pays(l.NumeroEtablissement));
    fme.Definir(S("FMETYPE"), p.Reconstatation ? S("R") : S("C"));
  }
  // Saves once, after all the records are set.
  fme.Enregistrer();
}

void TFichierCreances::EcrireFMEDK(TableDbf& fmedk, const TParametresCreances& p) {
  fmedk.ToutSupprimer();
  fmedk.Ajouter();
  // Uses the number read by LireNumeroEtablissement, the same as in each FME record.
  fmedk.Definir(S("FMEETA"), NumeroEtablissement);
  fmedk.Definir(S("FMEDEJA"), QString());
  fmedk.Definir(S("FMENOTR"), NumeroTraitement(p));
  fmedk.Enregistrer();
}

// ---------------------------------------------------------------- files

QStringList TFichierCreances::Colonnes(const TableDbf& table) {
  QStringList c;
  for (const ChampDbf& champ : table.Champs()) c << champ.nom;
  return c;
}

QList<QStringList> TFichierCreances::Enregistrements(const TableDbf& table) {
  QList<QStringList> r;
  for (int i = 0; i < table.NombreEnregistrements(); ++i) {
    // Deleted records still take up an index, so they are skipped rather than counted out.
    if (table.Supprime(i)) continue;
    QStringList valeurs;
    // Values follow the order of Champs(), as Colonnes does, so a column's index there finds its
    // value here.
    for (const ChampDbf& champ : table.Champs()) valeurs << Win1252::decode(table.Valeur(i, champ.nom));
    r << valeurs;
  }
  return r;
}
