/*
 * Turns the receipts of a period into SEPA payment files: one for transfers, up to two for direct
 * debits (first and recurring). Executer drives the run: Preparer checks the typed fields and
 * builds sepa_, then genererFichier reads the rows, refuses the whole file on an anomaly, writes
 * it and has enregistrer record it. sepa_ and couverture_ carry the state from one step to the
 * next, so Preparer must succeed before genererFichier runs. Other functions propose dates and
 * numbers, load the bank details and build the SQL conditions that a TSaisieSEPA carries.
 */
#include "banking/sepa/sepa_virement.h"
#include "banking/droits_fichiers_paiement.h"
#include "banking/fichier_paiement_registre.h"
#include "foundation/common/bic.h"
#include "foundation/common/iban.h"
#include "foundation/common/rib_iban.h"
#include "foundation/common/sql_helpers.h"
#include "foundation/common/text_routines.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

namespace {

// A null column comes back as an empty string and text is trimmed, so callers need only test
// isEmpty(); a column of blanks counts as missing too.
QString texte(Statement& st, const char* alias) {
  const int i = st.columnIndex(S(alias));
  return st.isNull(i) ? QString() : st.value(i).toString().trimmed();
}

// Ids 1, 2 and 7 give "1,2,7", ready for an SQL in (...) list. An empty list would give "in ()",
// which is not valid SQL: ConditionServices returns early on one, and LotsIndividus makes no empty
// batch.
QString listeIds(const QList<int>& ids) {
  QStringList l;
  for (int id : ids) l << QString::number(id);
  return l.join(QLatin1Char(','));
}

QString pad3(int n) { return PadGauche(QString::number(n), 3, QLatin1Char('0')); }

// The compact upper-case IBAN of an edit (blanks and dots dropped).
QString compact(const QString& iban) { return TIBAN::Normaliser(iban); }

}  // namespace

TSEPAVirement::TSEPAVirement(Attachment& db, ServicesSEPA services) : db_(db), services_(std::move(services)) {}
TSEPAVirement::~TSEPAVirement() = default;

// The f.TYPE_ENREG value that Requete filters on, so each type of file draws on its own kind of
// receipt. The return after the switch only serves a value outside the three cases.
int TSEPAVirement::TypeEnreg(TTypeDisquette t) {
  switch (t) {
    case TTypeDisquette::BoursesVirements: return 5;
    case TTypeDisquette::FinancesVirements: return 3;
    case TTypeDisquette::FinancesPrelevements: return 1;
  }
  return 1;
}

QString TSEPAVirement::Caption(TTypeDisquette t) {
  return t == TTypeDisquette::FinancesPrelevements ? S("Fichier de prélèvement") : S("Fichier de virement");
}

QString TSEPAVirement::LibellePeriode(TTypeDisquette t) {
  switch (t) {
    case TTypeDisquette::BoursesVirements: return S("Bourses traitées");
    case TTypeDisquette::FinancesVirements: return S("Remboursements");
    case TTypeDisquette::FinancesPrelevements: return S("Prélèvements");
  }
  return QString();
}

// genererFichier uses this title for the two transfer types; for debits it writes its own, which
// names the FIRST or the RCUR file.
QString TSEPAVirement::TitreCouverture(TTypeDisquette t) {
  switch (t) {
    case TTypeDisquette::BoursesVirements: return S("Bordereau des règlements (Bourses)");
    case TTypeDisquette::FinancesVirements: return S("Bordereau des règlements (remboursements)");
    case TTypeDisquette::FinancesPrelevements: return S("Bordereau des prélèvements");
  }
  return QString();
}

QString TSEPAVirement::LibelleEnregistrement(TTypeDisquette t) {
  switch (t) {
    case TTypeDisquette::BoursesVirements: return S("Bourses");
    case TTypeDisquette::FinancesVirements: return S("Remboursement");
    case TTypeDisquette::FinancesPrelevements: return S("Prélèvement");
  }
  return QString();
}

int TSEPAVirement::AideId(TTypeDisquette t) {
  switch (t) {
    case TTypeDisquette::BoursesVirements: return 26;
    case TTypeDisquette::FinancesVirements: return 58;
    case TTypeDisquette::FinancesPrelevements: return 61;
  }
  return 0;
}

// Transfers are proposed for today. Debits get 3 days, or 6 when no earlier debit file is known or
// the last is more than 390 days old (exactly 390 still gives 3); a weekend date then slides to
// Monday. With no earlier file, Monday 20 January 2025 plus 6 is Sunday 26, so 27 January is
// proposed. The date only moves forward, so it never falls below the 3 days Preparer requires.
DateTime TSEPAVirement::DateReglementProposee(TTypeDisquette t, std::optional<DateTime> dernier, DateTime aujourdhui) {
  const DateTime jour = aujourdhui.datePart();
  if (t != TTypeDisquette::FinancesPrelevements) return jour;
  const bool ancien = !dernier || dernier->isNull() || jour.dayNumber() - dernier->dayNumber() > 390;
  DateTime d = jour.addDays(ancien ? 6 : 3);
  // Weeks run from Monday (1) to Sunday (7).
  const int jourSemaine = d.toQDate().dayOfWeek();
  if (jourSemaine == 6) d = d.addDays(2);
  else if (jourSemaine == 7) d = d.addDays(1);
  return d;
}

// The date enregistrer stored with the last debit file. An empty result stands for no file yet, no
// settings row or a failed read alike; DateReglementProposee answers an empty date with the longer
// delay.
std::optional<DateTime> TSEPAVirement::DernierFichierPrelevement() {
  try {
    Transaction tr(db_, Isolation::ReadOnly);
    Statement st(tr, S("select LAST_FILE_PRELEV_SEPA from PARAMETRES_GENERAUX"));
    st.open();
    std::optional<DateTime> d;
    if (st.next() && !st.isNull(0)) d = st.value(0).value<DateTime>();
    st.close();
    tr.commit();
    return d;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// One more than the highest number registered today: the first file of the day gets 1 and, after 1
// and 2, the next gets 3. Debits are numbered apart from transfers, whose two types share one
// series.
int TSEPAVirement::NumeroPropose(TTypeDisquette t) {
  const DateTime jour = DateTime::today();
  Transaction tr(db_, Isolation::ReadOnly);
  Statement st(tr, t == TTypeDisquette::FinancesPrelevements
                       ? S("select max(NUMERO) from FICHIER_PAIEMENT where TYPE_DISQUETTE = 2 and FORMAT = 'SEPA' "
                           "and DATE_FICHIER >= ? and DATE_FICHIER < ?")
                       : S("select max(NUMERO) from FICHIER_PAIEMENT where TYPE_DISQUETTE in (0, 1) and FORMAT = 'SEPA' "
                           "and DATE_FICHIER >= ? and DATE_FICHIER < ?"));
  // The day is the range from today up to, but not including, tomorrow, so a DATE_FICHIER with a
  // time of day, as enregistrer supplies it, still counts.
  st.setParam(0, QVariant::fromValue(jour));
  st.setParam(1, QVariant::fromValue(jour.addDays(1)));
  st.open();
  int n = 0;
  // max() over no rows still returns one row, holding null, hence the isNull test as well as
  // next().
  if (st.next() && !st.isNull(0)) n = st.value(0).toInt();
  st.close();
  tr.commit();
  return n + 1;
}

// Returns 0 when there is no settings row or no main establishment is set.
int TSEPAVirement::EtablissementPrincipal() {
  Transaction tr(db_, Isolation::ReadOnly);
  Statement st(tr, S("select main_etablissement from parametres_generaux"));
  st.open();
  const int id = st.next() && !st.isNull(0) ? st.value(0).toInt() : 0;
  st.close();
  tr.commit();
  return id;
}

// True from two numbered establishments up; those with a null or empty NUMERO are not counted.
bool TSEPAVirement::PlusieursEtablissementsNumerotes() {
  Transaction tr(db_, Isolation::ReadOnly);
  Statement st(tr, S("select count(*) as N from ETABLISSEMENT where NUMERO is not null and numero<>''"));
  st.open();
  const int n = st.next() ? st.value(0).toInt() : 0;
  st.close();
  tr.commit();
  return n > 1;
}

// CLE_RIB and BIC hold the establishment's own account, CLE_RIB2 and BIC2 the one at the DFT.
// EnregistrerParametresBancaires writes the same columns back, so the mapping must stay the same
// in both. An unknown id returns the parameters as constructed.
TParametresSEPA TSEPAVirement::ChargerEtablissement(int id) {
  TParametresSEPA p;
  Transaction tr(db_, Isolation::ReadOnly);
  Statement st(tr, S(" select  designation as nom_etab, NUMERO, ICS, CLE_RIB as IBAN_ETAB, BIC as BIC_ETAB, CLE_RIB2 as "
                     "IBAN_DFT, BIC2 as BIC_DFT,  ORGANISME_BANCAIRE2 as nom_DFT, IDENT_PARTENAIRE   from  "
                     "etablissement where ID=?"));
  st.setParam(0, id);
  st.open();
  if (st.next()) {
    p.NomRemettant = texte(st, "NOM_ETAB");
    p.NumeroEtablissement = texte(st, "NUMERO").left(8);
    p.NomDFT = texte(st, "NOM_DFT");
    p.ICS = texte(st, "ICS");
    const QString ident = texte(st, "IDENT_PARTENAIRE");
    // Only an identifier of exactly 8 characters is kept; a missing one, or one of another length,
    // gives way to the default.
    p.IdentPartenaire = ident.size() == 8 ? ident : TSEPA_XML::IdentPartenaireDefaut();
    // An IBAN that FormatIBAN refuses is returned as stored, so a bad value can still be loaded
    // and seen; Preparer refuses it if it is left as it is.
    auto groupe = [](const QString& iban) {
      try {
        return TIBAN::FormatIBAN(iban, true);
      } catch (const std::exception&) {
        return iban;
      }
    };
    p.IBANDFT = groupe(texte(st, "IBAN_DFT"));
    p.IBANEtab = groupe(texte(st, "IBAN_ETAB"));
    p.BICEtab = texte(st, "BIC_ETAB");
    p.BICDFT = texte(st, "BIC_DFT");
  }
  st.close();
  tr.commit();
  return p;
}

// Keeps the typed details for the next run. Both updates share one transaction. A failure is told
// through services_.Message and not thrown: Preparer goes on with the values in s, which do not
// depend on what was stored.
void TSEPAVirement::EnregistrerParametresBancaires(const TSaisieSEPA& s) {
  try {
    Transaction tr(db_);
    {
      Statement a(tr, S("update ETABLISSEMENT set ORGANISME_BANCAIRE2=?, CLE_RIB2=?, BIC2=?, BIC=?, CLE_RIB=? where id=?"));
      a.setParam(0, s.NomDFT);
      // Stored in compact form; ChargerEtablissement formats it again when it is read.
      a.setParam(1, compact(s.IBANDFT));
      a.setParam(2, s.BICDFT);
      a.setParam(3, s.BICEtab);
      a.setParam(4, compact(s.IBANEtab));
      a.setParam(5, s.Etablissement);
      a.execute();
      Statement b(tr, S("update etablissement set IDENT_PARTENAIRE = ? where id = ?"));
      b.setParam(0, s.IdentPartenaire.toUpper());
      b.setParam(1, s.Etablissement);
      b.execute();
    }
    tr.commit();
  } catch (const std::exception& e) {
    // The file is made all the same, with the fields as typed; what was not
    // kept is said.
    const QString texte = S("Les coordonnées bancaires de l'établissement n'ont pas été enregistrées : ") +
                          MessageException(e) + S("\rLe fichier est fait avec celles saisies.");
    if (services_.Message) services_.Message(texte);
  }
}

QString TSEPAVirement::RequeteServices() { return S("select id,designation from service where id in (1,2,7,5)"); }

// Keeps the receipts that have at least one line on a ticked service and none on an unticked one.
// With 1 and 2 ticked and 5 and 7 not, a receipt split between 1 and 7 is left out, whatever the
// amounts. When either list is empty there is no filter, so ticking nothing selects the same
// receipts as ticking everything.
QString TSEPAVirement::ConditionServices(const QList<int>& coches, const QList<int>& nonCoches) {
  if (coches.isEmpty() || nonCoches.isEmpty()) return QString();
  // A line taken off the movement (SUPPRESSION 1) moves no money: it names
  // none of its services.
  return S(" and (exists (select encaissement from ventilation v  join PORTE_MONNAIE pm on pm.ID = v.PORTE_MONNAIE  "
           "where v.encaissement = f.id and coalesce(v.SUPPRESSION, 0) = 0 and pm.SERVICE in (") +
         listeIds(coches) + S("))) ") +
         S(" and (not exists (select encaissement from ventilation v  join PORTE_MONNAIE pm on pm.ID = "
           "v.PORTE_MONNAIE  where v.encaissement = f.id and coalesce(v.SUPPRESSION, 0) = 0 and pm.SERVICE in (") +
         listeIds(nonCoches) + S("))) ");
}

// Builds the fragment that Requete places inside its where clause, hence the leading "and". Blank
// conditions are dropped, since one would leave two ANDs side by side; the date range is added
// every time, so the joined list is never empty.
QString TSEPAVirement::ConditionsSQL(const QStringList& conditions, DateTime debut, DateTime fin) {
  QStringList c;
  for (const QString& x : conditions)
    if (!x.trimmed().isEmpty()) c << x.trimmed();
  c << SQLDateBetween(S("f.DATE_ENCAISSEMENT"), debut, fin);
  return S("and ") + c.join(S(" AND "));
}

// Selects the non-zero receipts of the type, narrowed by s.Conditions and s.ConditionServices,
// which must each be empty or begin with "and". `first` splits the debits in two and has no effect
// on transfers.
QString TSEPAVirement::Requete(const TSaisieSEPA& s, bool first) {
  const bool dd = s.Type == TTypeDisquette::FinancesPrelevements;
  QString sql =
      S("select f.MONTANT, f.RIB, f.BIC, ORGANISME_BANCAIRE.designation as ORGANISME, f.RUM, "
        // The signature date of the mandate the receipt carries: a second
        // payer's receipt carries RUM2, signed on DATE_RUM2.
        "case when f.RUM = INDIVIDU.RUM2 and f.RUM is distinct from INDIVIDU.RUM then INDIVIDU.DATE_RUM2 "
        "else INDIVIDU.DATE_RUM end as DATE_RUM, "
        "INDIVIDU.id as individuID, f.TIRE, INDIVIDU.NOM, INDIVIDU.PRENOM, VILLE.DESIGNATION as COMPENSATION, "
        "f.REFERENCE, f.ID as fid, f.FICHIER_PAIEMENT, f.DATE_ENCAISSEMENT from FINANCES f join MODE_REGLEMENT on "
        "f.mode=MODE_REGLEMENT.id ");
  // This fragment still belongs to the "on" clause of the MODE_REGLEMENT join, so it has to come
  // before the next join is appended.
  sql += dd ? S(" and MODE_REGLEMENT.designation='<PRELEVEMENT>'") : S(" and MODE_REGLEMENT.TYPE_REGT = 0 ");
  sql += S(" inner join INDIVIDU on f.individu=INDIVIDU.id "
           "left join ORGANISME_BANCAIRE on ORGANISME_BANCAIRE.id=f.organisme "
           "left join VILLE on VILLE.id=f.compensation "
           "where f.MONTANT<>0 and f.TYPE_ENREG=") +
         QString::number(TypeEnreg(s.Type)) + S(" ") + s.Conditions + S(" ") + s.ConditionServices;
  // A null flag counts as first: a debit receipt with null or 0 goes to the FIRST file, one with 1
  // to the RCUR file, and none to both.
  if (dd)
    sql += first ? S(" and (f.sepa_isNotFirst is null or f.sepa_isNotFirst = 0) ") : S(" and f.sepa_isNotFirst = 1 ");
  return sql + S(" order by INDIVIDU.NOM, INDIVIDU.PRENOM, f.DATE_ENCAISSEMENT");
}

// Each individual appears once, in the order of the rows, even when two payers give several
// receipts. The size is tested after the id is added, so a batch closes at 31: 40 individuals make
// one batch of 31 and one of 9.
QList<QList<int>> TSEPAVirement::LotsIndividus(const QList<TLigneSEPA>& lignes) {
  QList<QList<int>> lots;
  QList<int> attente;
  QSet<int> vus;
  for (const TLigneSEPA& l : lignes) {
    if (vus.contains(l.Individu)) continue;
    vus.insert(l.Individu);
    attente << l.Individu;
    if (attente.size() > 30) {
      lots << attente;
      attente.clear();
    }
  }
  if (!attente.isEmpty()) lots << attente;
  return lots;
}

// Checks the form, saves the bank details, reads the cover sheet's data and only then hands over
// the file object. Each refusal is an exception, and the first one met ends the run, so the order
// of the tests decides which message the user sees.
void TSEPAVirement::Preparer(const TSaisieSEPA& s) {
  // Before anything: the run saves the school's bank details and marks the receipts.
  const ActionEnCours action(DomaineFichierPaiement(s.Type), ActionDroit::Modifier);
  if (s.Dossier.trimmed().isEmpty() || !QFileInfo(s.Dossier).isDir())
    throw Error(S("Veuillez choisir un dossier pour le fichier de paiement"));
  // RemplirSEPA
  sepa_.reset();
  auto f = std::make_unique<TSEPA_XML>();
  f->NomEtablissement = MajusculeSansAccent(s.NomRemettant);
  f->NomTeneurDFT = MajusculeSansAccent(s.NomDFT);
  f->NumeroNational = PadGauche(s.NumeroEtablissement.left(8).trimmed(), 8, QLatin1Char('0'));
  // The padding turns "1234" into "00001234" but would also turn a blank number into eight zeros;
  // it is cleared so that a missing number stays visibly missing.
  if (s.NumeroEtablissement.trimmed().isEmpty()) f->NumeroNational.clear();
  f->BICTeneurDFT = s.BICDFT.trimmed().toUpper();
  f->IBANTeneurDFT = compact(s.IBANDFT);
  f->IBANEtablissement = compact(s.IBANEtab);
  f->BatchBooking = s.BatchBooking;
  f->SetIdentPartenaire(s.IdentPartenaire.trimmed());
  {
    QString code;
    Transaction tr(db_, Isolation::ReadOnly);
    Statement st(tr, S("select CODE_POSTAL from ETABLISSEMENT where ID=?"));
    st.setParam(0, s.Etablissement);
    st.open();
    if (st.next() && !st.isNull(0)) code = st.value(0).toString().trimmed();
    st.close();
    tr.commit();
    bool ok = false;
    f->CodePostal = code.toInt(&ok);
    // toInt fails on an empty string, so this refusal covers an unknown establishment and a null
    // postal code as well as one that is not a number.
    if (!ok) throw Error(S("Le code postal de l'établissement n'est pas renseigné"));
  }
  f->DateReglement = s.DateReglement.datePart();
  f->TypeDisquette = s.Type;
  f->NumeroFichier = s.NumeroFichier;
  if (s.Type == TTypeDisquette::FinancesPrelevements) f->ICS = s.ICS.trimmed().toUpper();
  f->Verifier();
  if (s.NumeroEtablissement.trimmed().isEmpty() || s.NomRemettant.trimmed().isEmpty())
    throw Error(S("Tous les champs sont obligatoires !"));
  // Validity is tested on the compact form, the one given to the file object, so an IBAN typed in
  // groups is not refused for its blanks.
  if (s.IBANDFT.trimmed().isEmpty() || !TIBAN::IsIBANValide(compact(s.IBANDFT)))
    throw Error(S("IBAN DFT invalide ou non renseigné"));
  TBIC::Verifier(s.BICDFT.trimmed().toUpper());
  if (s.IBANEtab.trimmed().isEmpty() || !TIBAN::IsIBANValide(compact(s.IBANEtab)))
    throw Error(S("IBAN de l'établissement invalide ou non renseigné"));
  // A blank is accepted here: unlike the BIC of the DFT, this one is saved with the establishment
  // but not given to the file object.
  if (!s.BICEtab.trimmed().isEmpty()) TBIC::Verifier(s.BICEtab.trimmed().toUpper());
  if (s.Type == TTypeDisquette::FinancesPrelevements) {
    // Counted in whole days from today, both ends included: on 20 January 2025 the date may run
    // from 23 January to 6 March. Transfers have no such limit here.
    const qint64 jours = s.DateReglement.dayNumber() - DateTime::today().dayNumber();
    if (jours < 3 || jours > 45)
      throw Error(S("La \"date d'échéance\" doit être postérieure de 3 à 45 jours par rapport à la date courante !"));
  }
  // Done once every check above has passed, and before the query below, which reads the stored
  // name of the DFT back for the cover sheet. It commits on its own, so the details stay saved
  // even if the file is refused later.
  EnregistrerParametresBancaires(s);
  // The cover sheet's data.
  couverture_.clear();
  try {
    Transaction tr(db_, Isolation::ReadOnly);
    const QString sql =
        S("select  NUMERO, ORGANISME_BANCAIRE||' '||DOMICILIATION AS DESTINATAIRE, ORGANISME_BANCAIRE2 AS TENEUR_DFT, "
          "CLE_RIB as RIB, BIC,  telephone, agent_comptable  from etablissement ") +
        (s.EtablissementChoisi ? S(" where id=?")
                               : S(" inner join parametres_generaux on "
                                   "parametres_generaux.MAIN_ETABLISSEMENT=etablissement.ID"));
    // The sheet shows the establishment the user chose or, without a choice, the main one of the
    // general settings, which need not be s.Etablissement.
    Statement st(tr, sql);
    if (s.EtablissementChoisi) st.setParam(0, s.Etablissement);
    st.open();
    if (st.next())
      for (const char* c : {"DESTINATAIRE", "TENEUR_DFT", "AGENT_COMPTABLE", "TELEPHONE", "RIB"})
        couverture_[S(c)] = texte(st, c);
    st.close();
    tr.commit();
  } catch (const Error& e) {
    // Error is caught before std::exception so that its own message() is used; other exceptions
    // get their text from MessageException.
    throw Error(S("Impossible de lire les coordonnées de l'établissement : ") + e.message());
  } catch (const std::exception& e) {
    throw Error(S("Impossible de lire les coordonnées de l'établissement : ") + MessageException(e));
  }
  sepa_ = std::move(f);
}

// Reads all the rows into memory in a short read-only transaction, finished before the user is
// asked anything or a file is written. A null DATE_RUM or FICHIER_PAIEMENT leaves the field as
// constructed; Anomalie tests the mandate date for debits.
QList<TLigneSEPA> TSEPAVirement::LireLignes(const TSaisieSEPA& s, bool first) {
  QList<TLigneSEPA> lignes;
  Transaction tr(db_, Isolation::ReadOnly);
  Statement st(tr, Requete(s, first));
  st.open();
  while (st.next()) {
    TLigneSEPA l;
    l.Montant = st.value(S("MONTANT")).value<Money>();
    l.RIB = texte(st, "RIB");
    l.BIC = texte(st, "BIC");
    l.Organisme = texte(st, "ORGANISME");
    l.RUM = texte(st, "RUM");
    const int dr = st.columnIndex(S("DATE_RUM"));
    if (!st.isNull(dr)) l.DateRUM = st.value(dr).value<DateTime>();
    l.Individu = st.value(S("INDIVIDUID")).toInt();
    l.Tire = texte(st, "TIRE");
    l.Nom = texte(st, "NOM");
    l.Prenom = texte(st, "PRENOM");
    l.Compensation = texte(st, "COMPENSATION");
    l.Reference = texte(st, "REFERENCE");
    l.Fid = st.value(S("FID")).toInt();
    const int fp = st.columnIndex(S("FICHIER_PAIEMENT"));
    if (!st.isNull(fp)) l.Fichier = st.value(fp).toInt();
    l.DateEncaissement = st.value(S("DATE_ENCAISSEMENT")).value<DateTime>();
    lignes << l;
  }
  st.close();
  tr.commit();
  return lignes;
}

// Returns the first fault found on a row, or an empty string when the row can go into the file.
// The name is tested first because most later messages open with it, and a missing value before
// its format, so that the user reads "non renseigné" and not "invalide".
QString TSEPAVirement::Anomalie(const TLigneSEPA& l, TTypeDisquette t) const {
  // The payee (the debtor of a debit) is the receipt's drawer; an empty name
  // names the pupil instead.
  const QString partie = t == TTypeDisquette::FinancesPrelevements ? S("du débiteur") : S("du bénéficiaire");
  // The test is made on the name as converted for the file, so a name whose letters all disappear
  // in the conversion is refused too, with a message of its own.
  if (sepa::NomSEPA(MajusculeSansAccent(l.Tire)).isEmpty()) {
    const QString eleve = S("Mouvement num : ") + QString::number(l.Fid) + S(" - ") + (l.Nom + S(" ") + l.Prenom).trimmed();
    if (l.Tire.trimmed().isEmpty()) return eleve + S(" : nom ") + partie + S(" (tiré) non renseigné");
    return eleve + S(" : nom ") + partie + S(" « ") + l.Tire +
           S(" » sans lettre du jeu de caractères SEPA : écrivez-le en lettres latines");
  }
  const QString prefixe = S("Mouvement num : ") + QString::number(l.Fid) + S(" - ") + l.Tire;
  if (l.RIB.isEmpty()) return prefixe + S(" : IBAN non renseigné");
  if (l.BIC.isEmpty()) return prefixe + S(" : BIC non renseigné");
  const QString erreurBic = TBIC::Erreur(l.BIC.toUpper());
  if (!erreurBic.isEmpty()) return prefixe + S(" : BIC invalide ") + erreurBic;
  try {
    // Called only for its exception; genererFichier formats the IBAN again for the file.
    TIBAN::FormatIBAN(l.RIB.toUpper(), false);
  } catch (const std::exception&) {
    return prefixe + S(" : IBAN invalide ") + l.RIB;
  }
  // Zero does not get this far: Requete already leaves out receipts with a zero amount.
  if (l.Montant.sign() < 0) return prefixe + S(" : montant négatif");
  if (t == TTypeDisquette::FinancesPrelevements) {
    if (l.RUM.isEmpty()) return S("La Référence Unique de Mandat (RUM) de l'individu doit être renseignée");
    if (l.RUM.size() > 35) return S("La Référence Unique de Mandat (RUM) de l'individu dépasse 35 caractères");
    // The file's checks would refuse it after the list: said here, on its row.
    for (QChar c : l.RUM)
      if (!sepa::CaractereSEPA(c))
        return prefixe + S(" : la Référence Unique de Mandat (RUM) ") + l.RUM +
               S(" contient un caractère refusé par les banques (« ") + c + S(" »)");
    if (!sepa::ErreurBarresIdentifiant(l.RUM).isEmpty())
      return prefixe + S(" : la Référence Unique de Mandat (RUM) ") + l.RUM +
             S(" ne doit ni commencer ni finir par \"/\" ni contenir \"//\"");
    if (l.DateRUM.isNull()) return S("La date de signature du mandat de prélèvement doit être renseignée");
  }
  return QString();
}

// Makes one file, from rows to cover sheet, and returns its path, or an empty string when there is
// nothing to send, which is not an error. The row checks and the identifier check come before
// anything is written; then come the file, its registration and, last, the messages.
QString TSEPAVirement::genererFichier(const TSaisieSEPA& s, bool first) {
  TSEPA_XML& f = *sepa_;
  f.First = first;
  QList<TLigneSEPA> lignes = LireLignes(s, first);
  if (lignes.isEmpty()) return QString();
  // Receipts already sent in a registered file: sent again only on a yes.
  RetirerDejaEnvoyes(lignes, services_.Question);
  // Tested again because the user may have declined to resend the only rows there were.
  if (lignes.isEmpty()) return QString();
  // ConstruireTransactions
  f.Transactions.clear();
  // A debit run makes two files with the same object: without these resets the total and the
  // transactions of the RCUR file would include those of the FIRST one.
  Anomalies.clear();
  Total = Money();
  NombreLignes = 0;
  for (const TLigneSEPA& l : lignes) {
    const QString a = Anomalie(l, s.Type);
    if (!a.isEmpty()) {
      Anomalies << a;
      continue;
    }
    TSEPARecord r;
    r.Nom = MajusculeSansAccent(l.Tire);
    r.IBAN = TIBAN::FormatIBAN(l.RIB.toUpper(), false);
    r.BIC = l.BIC.toUpper();
    r.Montant = l.Montant;
    r.Libelle = MajusculeSansAccent(l.Nom + S(" ") + l.Prenom);
    r.RUM = l.RUM;
    r.DateRUM = l.DateRUM;
    f.Transactions << r;
    Total += l.Montant;
  }
  // One bad row refuses the whole file, but only once the loop has seen every row: with 40 good
  // rows and 2 bad ones no file is made and both faults are listed together.
  if (!Anomalies.isEmpty()) {
    if (services_.AfficherLignes)
      services_.AfficherLignes(S("Anomalies de paiement"),
                               S("Veuillez corriger les erreurs dans les mouvements ou les responsables"), Anomalies);
    f.Transactions.clear();
    // `f` refers to this object, so nothing may use it after this line; the throw leaves at once.
    sepa_.reset();
    throw Error(S("Traitement abandonné"));
  }
  // The message identifier must be new: the bank refuses a repeated one.
  {
    Transaction tr(db_, Isolation::ReadOnly);
    Statement st(tr, S("select count(*) from FICHIER_PAIEMENT where MSGID = ?"));
    st.setParam(0, f.GetMsgId());
    st.open();
    const bool existe = st.next() && st.value(0).toInt() > 0;
    st.close();
    tr.commit();
    // Thrown before CreerFichier, so a number already used leaves no file in the folder.
    if (existe) throw Error(S("Un fichier de ce jour porte déjà le numéro ") + pad3(f.NumeroFichier));
  }
  const QString chemin = f.CreerFichier(s.Dossier);
  try {
    enregistrer(s, lignes, chemin);
  } catch (...) {
    // The file is on disk before its registration is committed. If the registration fails the file
    // has to go too, or the folder would hold a payment file the database has no record of. The
    // original exception then goes on to the caller.
    QFile::remove(chemin);
    throw;
  }
  NombreLignes = f.NombreTransactions();
  if (services_.Message) {
    const QString quoi = s.Type != TTypeDisquette::FinancesPrelevements
                             ? S("Le fichier de paiement a été créé : ")
                             : (first ? S("Le fichier de premier prélèvement (Fichier FIRST) a été créé : ")
                                      : S("Le fichier de prélèvement récurrent (Fichier RCUR) a été créé : "));
    services_.Message(quoi + chemin + S("\r\rLes bordereaux d'accompagnement vont s'afficher"));
  }
  // The file is written and registered by now: an exception from Couverture would reach the caller
  // but undo neither.
  if (services_.Couverture) {
    const bool dd = s.Type == TTypeDisquette::FinancesPrelevements;
    TCouvertureSEPA c;
    c.Modele = dd ? S("DisquetteBanque/AccompagnementSupportMagnetique_Prelev_SEPA")
                  : S("DisquetteBanque/AccompagnementSupportMagnetique_SEPA");
    c.Variables[S("NomRemettant")] = s.NomRemettant;
    c.Variables[S("MontantVirement")] = QVariant::fromValue(Total);
    c.Variables[S("NombreVirement")] = NombreLignes;
    c.Variables[S("TENEUR_DFT")] = couverture_.value(S("TENEUR_DFT"));
    c.Variables[S("contact")] = couverture_.value(S("AGENT_COMPTABLE"));
    c.Variables[S("telephone")] = couverture_.value(S("TELEPHONE"));
    c.Variables[S("ICS")] = dd ? f.ICS : QString();
    c.Variables[S("DateReglement")] = f.DateReglement.toString(S("dd/MM/yyyy"));
    c.Variables[S("Destinataire")] = couverture_.value(S("DESTINATAIRE"));
    c.Variables[S("NumeroCompte")] = TRIB_IBAN::FormatAffichage(f.IBANEtablissement);
    c.Variables[S("NumeroEtablissement")] = S("?");
    c.Variables[S("RecordLabel")] = LibelleEnregistrement(s.Type);
    // Only debit sheets receive the "first" variable. Their titles name the file, since one debit
    // run can print two sheets.
    if (dd) {
      c.Variables[S("first")] = first ? S("Fichier de premier prélèvement : Fichier FIRST")
                                      : S("Fichier de prélèvement récurrent : Fichier RCUR");
      c.Variables[S("Title")] = first ? S("Bordereau des prélèvements : Fichier FIRST")
                                      : S("Bordereau des prélèvements : Fichier RCUR");
    } else {
      c.Variables[S("Title")] = TitreCouverture(s.Type);
    }
    c.Variables[S("Selections")] = s.Selections;
    c.Lignes = lignes;
    services_.Couverture(c);
  }
  return chemin;
}

// Records the file in one transaction: the debit dates, the register entry and its receipts are
// kept together or not at all. The date stored is the day the file is made, not the settlement
// date.
void TSEPAVirement::enregistrer(const TSaisieSEPA& s, const QList<TLigneSEPA>& lignes, const QString& chemin) {
  const TSEPA_XML& f = *sepa_;
  const DateTime maintenant = DateTime::now();
  Transaction tr(db_);
  if (s.Type == TTypeDisquette::FinancesPrelevements) {
    // DernierFichierPrelevement reads this date back. Transfers leave it alone, so they do not
    // change the delay proposed for debits.
    Statement p(tr, S("update PARAMETRES_generaux SET last_file_prelev_sepa = ?"));
    p.setParam(0, QVariant::fromValue(maintenant.datePart()));
    p.execute();
    // MajDernierPrelevement: the individuals in batches of 31.
    for (const QList<int>& lot : LotsIndividus(lignes)) {
      Statement u(tr, S("update individu set sepa_last_prelev = ? where id in (") + listeIds(lot) + S(")"));
      u.setParam(0, QVariant::fromValue(maintenant.datePart()));
      u.execute();
    }
  }
  TFichierPaiementRegistre r;
  r.Date = maintenant;
  r.Type = s.Type;
  r.Format = S("SEPA");
  // The code stored is FRST, although the messages and sheets say FIRST; a transfer has no
  // sequence and gets a null value.
  r.Sequence = s.Type == TTypeDisquette::FinancesPrelevements ? QVariant(f.First ? S("FRST") : S("RCUR")) : QVariant();
  r.Numero = f.NumeroFichier;
  r.MsgId = f.GetMsgId();
  r.Chemin = chemin;
  // The count and the total come from the file object, and not from the rows, so the register
  // follows what the file holds.
  r.Nombre = f.NombreTransactions();
  r.Total = f.MontantTotal();
  r.Etablissement = s.Etablissement;
  for (const TLigneSEPA& l : lignes) r.Mouvements << l.Fid;
  EnregistrerFichierPaiement(tr, r);
  tr.commit();
}

// A debit run tries the FIRST file, then the RCUR file, and either may turn out empty; a transfer
// run makes a single file. A failure in Preparer, in the FIRST file or in the transfer file goes
// to the caller.
TResultatSEPA TSEPAVirement::Executer(const TSaisieSEPA& s) {
  // The files registered and the receipts marked: a change of its domain.
  const ActionEnCours action(DomaineFichierPaiement(s.Type), ActionDroit::Modifier);
  Preparer(s);
  TResultatSEPA r;
  r.NumeroFichier = s.NumeroFichier;
  if (s.Type == TTypeDisquette::FinancesPrelevements) {
    r.FichierFirst = genererFichier(s, true);
    if (!r.FichierFirst.isEmpty()) {
      // The second file needs a number of its own, since genererFichier refuses an identifier
      // already registered. Starting from 4, FIRST takes 4 and RCUR 5; with no FIRST file, RCUR
      // takes 4.
      sepa_->NumeroFichier += 1;
      r.NumeroFichier = sepa_->NumeroFichier;
    }
    try {
      r.FichierRcur = genererFichier(s, false);
    } catch (const Error& e) {
      // The first file stays written: say so with the failure.
      if (r.FichierFirst.isEmpty()) throw;
      // Not thrown again, so the path of the FIRST file still reaches the caller in r. Only Error
      // is handled this way; an exception of another type goes on to the caller.
      if (services_.Message) services_.Message(e.message());
    }
    if (!r.FichierFirst.isEmpty())
      r.Lignes << S("Fichier de premier prélèvement - Fichier FIRST : ") << S("   ") + r.FichierFirst;
    if (!r.FichierRcur.isEmpty())
      r.Lignes << S("Fichier de prélèvement récurrent - Fichier RCUR : ") << S("   ") + r.FichierRcur;
  } else {
    r.Fichier = genererFichier(s, false);
    if (!r.Fichier.isEmpty()) r.Lignes << S("Fichier créé : ") << S("   ") + r.Fichier;
  }
  if (services_.AfficherLignes) {
    if (!r.Lignes.isEmpty()) services_.AfficherLignes(S("Fichiers créés"), QString(), r.Lignes);
  }
  // No line means that genererFichier had no row to send each time it ran; a refusal ends in an
  // exception and does not get here.
  if (r.Lignes.isEmpty() && services_.Message) services_.Message(S("Aucun encaissement fait sur cette période"));
  return r;
}
