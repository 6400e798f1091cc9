/*
 * Produces a fixed-record bank payment file from the receipts selected in the database, then
 * records it in the payment register. Executer drives the run: it checks the typed fields, keeps
 * them in the settings, reads the establishment's account and the rows, checks those rows and the
 * finished records, and only then writes. Writing goes through a QSaveFile that enregistrer
 * commits together with the register's transaction, so the order of those last steps matters.
 * Reads use short read-only transactions, and dialogue with the user passes through the callbacks
 * of ServicesDisquette.
 */
#include "banking/bankfile/disquette_banque.h"
#include "banking/fichier_paiement_registre.h"
#include "banking/droits_fichiers_paiement.h"
#include "banking/sepa/sepa_virement.h"
#include "foundation/common/rib_iban.h"
#include "platform/base/errors.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/texte_utf8.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace {

// A null column gives an empty string and surrounding blanks are dropped, so callers need only
// test for empty. The alias must be one of the statement's columns.
QString texte(Statement& st, const char* alias) {
  const int i = st.columnIndex(S(alias));
  return st.isNull(i) ? QString() : st.value(i).toString().trimmed();
}

// Why a run stops when the file's name is held.
QString MessageFichierExistant(const QString& chemin) {
  // Used twice in a run: before any work is done, and again just before the file takes its name.
  return S("Le fichier ") + QDir::toNativeSeparators(chemin) +
         S(" existe déjà : il n'a peut-être pas encore été transmis à la banque. "
           "Transmettez-le ou déplacez-le, puis recommencez.");
}

}  // namespace

// The attachment is held by reference and must outlive this object; the services are its own copy.
TDisquetteBanque::TDisquetteBanque(Attachment& db, ServicesDisquette services)
    : db_(db), services_(std::move(services)) {}

// The inner join gives a row only when MAIN_ETABLISSEMENT points to an existing establishment.
// Otherwise all five fields come back empty, without an error.
TChampsDisquette TDisquetteBanque::ChargerParametres() {
  TChampsDisquette c;
  Transaction tr(db_, Isolation::ReadOnly);
  Statement st(tr, S("select  IDENTIFIANT_CLIENT, CODE_GUICHET, NOM_REMETTANT, NUMERO, NUMERO_NATIONAL_EMETTEUR from "
                     "parametres_generaux inner join etablissement on "
                     "parametres_generaux.MAIN_ETABLISSEMENT=etablissement.ID"));
  st.open();
  if (st.next()) {
    c.NumeroEtablissement = texte(st, "NUMERO");
    c.IdentifiantClient = texte(st, "IDENTIFIANT_CLIENT");
    c.CodeGuichet = texte(st, "CODE_GUICHET");
    c.NomRemettant = texte(st, "NOM_REMETTANT");
    c.NumeroNationalEmetteur = texte(st, "NUMERO_NATIONAL_EMETTEUR");
  }
  st.close();
  tr.commit();
  return c;
}

// Fills two of the five fields and leaves the others empty, so a caller should copy just the
// number and the name. An unknown id gives both empty.
TChampsDisquette TDisquetteBanque::ChargerEtablissement(int id) {
  TChampsDisquette c;
  Transaction tr(db_, Isolation::ReadOnly);
  Statement st(tr, S("select NUMERO, DESIGNATION from ETABLISSEMENT where ID = ?"));
  st.setParam(0, id);
  st.open();
  if (st.next()) {
    c.NumeroEtablissement = texte(st, "NUMERO");
    c.NomRemettant = texte(st, "DESIGNATION");
  }
  st.close();
  tr.commit();
  return c;
}

QString TDisquetteBanque::Modele(TFormatDisquette format) {
  return format == TFormatDisquette::Autre160 ? S("DisquetteBanque\\AccompagnementSupportMagnetiqueBanquePrive")
                                              : S("DisquetteBanque\\AccompagnementSupportMagnetique");
}

// Direct debits are picked by the payment mode's designation, the other kinds by type_regt=0. The
// inner joins drop a receipt with no matching individual or bank, whereas a missing town only
// leaves COMPENSATION null. s.Conditions lands inside the where clause, so it must be empty or
// begin with "and". LireLignes reads the columns by the aliases given here, so both must change
// together.
QString TDisquetteBanque::Requete(const TSaisieDisquette& s) {
  const bool dd = s.Type == TTypeDisquette::FinancesPrelevements;
  // The receipt's id and file come along for the register; the amount is
  // read exact and turned into cents by the layouts.
  return S("select f.ID as FID, f.MONTANT, f.RIB, ORGANISME_BANCAIRE.designation as ORGANISME, f.TIRE, INDIVIDU.NOM, "
           "INDIVIDU.PRENOM, VILLE.DESIGNATION as COMPENSATION, f.REFERENCE, f.FICHIER_PAIEMENT from FINANCES f "
           "inner join MODE_REGLEMENT on f.mode=MODE_REGLEMENT.id ") +
         (dd ? S("and MODE_REGLEMENT.designation='<PRELEVEMENT>'") : S("and MODE_REGLEMENT.type_regt=0")) + S(" ") +
         S("inner join INDIVIDU on f.individu=INDIVIDU.id "
           "inner join ORGANISME_BANCAIRE on ORGANISME_BANCAIRE.id=f.organisme "
           "left join VILLE on VILLE.id=f.compensation "
           "where f.MONTANT<>0 and f.TYPE_ENREG=") +
         QString::number(TSEPAVirement::TypeEnreg(s.Type)) + S(" ") + s.Conditions + S(" ") +
         S("order by INDIVIDU.NOM,INDIVIDU.PRENOM,f.DATE_ENCAISSEMENT");
}

// Only the chosen form has a parameter, which Executer binds under the same flag. Both forms
// return the same two aliases, so the reading code does not depend on which one ran.
QString TDisquetteBanque::RequeteEtablissement(bool choisi) {
  return choisi ? S("select  NUMERO, ORGANISME_BANCAIRE||' '||DOMICILIATION AS DESTINATAIRE, CLE_RIB as RIB from "
                    "etablissement where id=?")
                : S("select  NUMERO, ORGANISME_BANCAIRE||' '||DOMICILIATION AS DESTINATAIRE, CLE_RIB as RIB from "
                    "parametres_generaux inner join etablissement on "
                    "parametres_generaux.MAIN_ETABLISSEMENT=etablissement.ID");
}

// Keeps the query's order, by name, first name and collection date; the records and the cover
// sheet are both built from this list.
QList<TLigneBancaire> TDisquetteBanque::LireLignes(const TSaisieDisquette& s) {
  QList<TLigneBancaire> lignes;
  Transaction tr(db_, Isolation::ReadOnly);
  Statement st(tr, Requete(s));
  st.open();
  while (st.next()) {
    TLigneBancaire l;
    l.Fid = st.value(S("FID")).toInt();
    l.Montant = st.value(S("MONTANT")).value<Money>();
    l.RIB = texte(st, "RIB");
    l.Organisme = texte(st, "ORGANISME");
    l.Tire = texte(st, "TIRE");
    l.Nom = texte(st, "NOM");
    l.Prenom = texte(st, "PRENOM");
    l.Compensation = texte(st, "COMPENSATION");
    l.Reference = texte(st, "REFERENCE");
    const int fp = st.columnIndex(S("FICHIER_PAIEMENT"));
    // Set only when the receipt already belongs to a registered file; otherwise the field keeps
    // its default.
    if (!st.isNull(fp)) l.Fichier = st.value(fp).toInt();
    lignes << l;
  }
  st.close();
  tr.commit();
  return lignes;
}

// A run ends early in two ways: a message with an empty result, where Fichier is empty and Nombre
// is 0, or an Error that the caller has to handle. The steps go from cheap checks to lasting
// changes, and the file and register come last.
TResultatDisquette TDisquetteBanque::Executer(const TSaisieDisquette& s) {
  // Before anything: the run keeps the remitter's fields and marks the
  // receipts, and registers the file: all of it a change of its domain.
  const ActionEnCours action(DomaineFichierPaiement(s.Type), ActionDroit::Modifier);
  const bool dd = s.Type == TTypeDisquette::FinancesPrelevements;
  // The callback is optional: without one the run stops at the same places, silently.
  auto message = [this](const QString& m) {
    if (services_.Message) services_.Message(m);
  };
  // 1, 2: the remitter and the folder.
  if (s.NomRemettant.size() > 24) throw Error(S("Le nom du remettant est limité à 24 caractères"));
  if (s.Dossier.trimmed().isEmpty() || !QFileInfo(s.Dossier).isDir())
    throw Error(S("Veuillez choisir un dossier pour le fichier de paiement"));
  // 4, 5: the fields, the dates.
  if (s.NumeroEtablissement.trimmed().isEmpty() || s.CodeGuichet.trimmed().isEmpty() ||
      s.NomRemettant.trimmed().isEmpty() || s.IdentifiantClient.trimmed().isEmpty() ||
      (dd && s.NumeroNationalEmetteur.trimmed().isEmpty())) {
    message(S("Tous les champs sont obligatoires !"));
    return {};
  }
  // Counts whole days, ignoring the time. With an exchange on the 10th, a settlement on the 13th
  // gives 3 and is refused, while the 14th gives 4 and passes. Other kinds skip this test.
  if (dd && s.DateReglement.datePart().dayNumber() - s.DateEchange.datePart().dayNumber() < 4) {
    message(S("La date de règlement doit être postérieure d'au moins 4 jours par rapport à la date d'échange !"));
    return {};
  }
  // The file's name is the format's, fixed: a file of that name still in
  // the folder has perhaps not been taken to the bank, and its receipts are
  // registered as sent. It is never replaced.
  const QString chemin =
      QDir(s.Dossier).filePath(FichierBancaire::NomFichier(s.Format, s.Type, s.NumeroEtablissement));
  // Tested before the settings are updated, so this refusal changes nothing in the database.
  // enregistrer repeats the test, because a file may appear while the rows are read and the
  // questions answered.
  if (QFileInfo::exists(chemin)) throw Error(MessageFichierExistant(chemin));
  // 6: the fields are kept for the next run.
  {
    // Committed on its own, so the typed fields are kept even if the run later finds nothing to
    // pay or stops on an anomaly.
    Transaction tr(db_);
    Statement u(tr, S("update parametres_generaux set IDENTIFIANT_CLIENT=?, CODE_GUICHET=?, NOM_REMETTANT=?, "
                      "NUMERO_NATIONAL_EMETTEUR=?"));
    u.setParam(0, s.IdentifiantClient);
    u.setParam(1, s.CodeGuichet);
    u.setParam(2, s.NomRemettant);
    u.setParam(3, s.NumeroNationalEmetteur);
    u.execute();
    tr.commit();
  }
  // 7: the establishment's account.
  TEnteteBancaire e;
  e.Type = s.Type;
  e.NomRemettant = s.NomRemettant;
  e.CodeGuichet = s.CodeGuichet;
  e.IdentifiantClient = s.IdentifiantClient;
  e.NumeroNationalEmetteur = s.NumeroNationalEmetteur;
  e.LibelleEnregistrement = TSEPAVirement::LibelleEnregistrement(s.Type);
  e.DateReglement = s.DateReglement.datePart();
  e.DateEchange = s.DateEchange.datePart();
  QString destinataire, ribTexte;
  {
    Transaction tr(db_, Isolation::ReadOnly);
    Statement st(tr, RequeteEtablissement(s.EtablissementChoisi));
    // The statement for the main establishment has no parameter to bind.
    if (s.EtablissementChoisi) st.setParam(0, s.Etablissement);
    st.open();
    if (st.next()) {
      destinataire = texte(st, "DESTINATAIRE");
      ribTexte = texte(st, "RIB");
    }
    st.close();
    tr.commit();
  }
  try {
    // A French IBAN gives its RIB part.
    e.RIBEtablissement = TRIB::CreateFromRIB(TRIB::FormatRIB(ribTexte, false));
  } catch (const std::exception&) {
    // Whatever the parser raised is replaced by one message quoting the stored text, so the user
    // can find the account to correct.
    throw Error(S("RIB de l'établissement incorrecte - RIB : ") + ribTexte);
  }
  // 8, 9: the rows.
  QList<TLigneBancaire> lignes = LireLignes(s);
  if (lignes.isEmpty()) {
    message(S("Rien à payer"));
    return {};
  }
  // May shorten the list, hence the second test for an empty one below. It comes before the
  // anomaly check, so a row left out here cannot block the run.
  RetirerDejaEnvoyes(lignes, services_.Question);
  if (lignes.isEmpty()) {
    message(S("Rien à payer"));
    return {};
  }
  // Every row is checked before anything is written.
  Anomalies.clear();
  // Goes through all the rows instead of stopping at the first fault, so the user gets the whole
  // list to correct at once.
  for (const TLigneBancaire& l : lignes) {
    const QString a = FichierBancaire::Anomalie(l, s.Format);
    if (!a.isEmpty()) Anomalies << a;
  }
  if (!Anomalies.isEmpty()) {
    if (services_.AfficherLignes)
      services_.AfficherLignes(S("Anomalies de paiement"),
                               S("Veuillez corriger les erreurs dans les mouvements ou les responsables"), Anomalies);
    throw Error(S("Traitement abandonné"));
  }
  const QStringList enregistrements = FichierBancaire::Enregistrements(s.Format, e, lignes);
  // The whole file against its layout, before a byte is written.
  const QStringList fautes = FichierBancaire::Controler(s.Format, enregistrements);
  if (!fautes.isEmpty()) throw Error(S("Fichier bancaire incorrect :\r") + fautes.join(S("\r")));
  TResultatDisquette r;
  r.Nombre = lignes.size();
  // Summed over the rows kept after the question about receipts already sent, so it matches Nombre
  // and the file.
  for (const TLigneBancaire& l : lignes) r.Total += l.Montant;
  // 10, 11: the file, complete or not at all.
  QSaveFile fichier(chemin);
  // Bank details of individuals: the owner's alone, before the first byte.
  if (!OuvrirFichierPrive(fichier))
    throw Error(S("Impossible de créer le fichier bancaire (") + RaisonEchecFichier(fichier) + S(")"));
  const QByteArray octets = FichierBancaire::Contenu(enregistrements);
  // A short write counts as a failure. The exception destroys the uncommitted QSaveFile, which
  // discards its temporary file and leaves nothing under the final name.
  if (fichier.write(octets) != octets.size())
    throw Error(S("Impossible de créer le fichier bancaire (") + RaisonEchecFichier(fichier) + S(")"));
  // Returns only when both the file and its register entry are committed; the success message
  // below relies on that.
  enregistrer(fichier, s, lignes, r.Total, chemin);
  r.Fichier = QDir::toNativeSeparators(chemin);
  message(S("Le fichier de paiement a été créé : ") + r.Fichier);
  // 12: the cover sheet.
  if (services_.Couverture) {
    // The file and the register are already committed here, so an error raised while showing the
    // cover sheet does not undo the payment file.
    TCouvertureDisquette c;
    c.Modele = Modele(s.Format);
    const QString zero = S("0");
    c.Variables[S("CodeRemettant")] = s.IdentifiantClient;
    c.Variables[S("NomRemettant")] = s.NomRemettant;
    // The template gets both pairs of variables, and the kind not being paid shows zero. For three
    // debits totalling 150, the debit side gets 150 and 3, the transfer side zero and "0".
    c.Variables[S("MontantPrelevement")] = QVariant::fromValue(dd ? r.Total : Money());
    c.Variables[S("MontantVirement")] = QVariant::fromValue(dd ? Money() : r.Total);
    c.Variables[S("NombrePrelevement")] = dd ? QString::number(r.Nombre) : zero;
    c.Variables[S("NombreVirement")] = dd ? zero : QString::number(r.Nombre);
    c.Variables[S("DateReglement")] = s.DateReglement.toString(S("dd/MM/yyyy"));
    if (dd) {
      c.Variables[S("DateSeance")] = s.DateSeance.toString(S("dd/MM/yyyy"));
      c.Variables[S("NumeroNationalEmetteur")] = s.NumeroNationalEmetteur;
    }
    c.Variables[S("Destinataire")] = destinataire;
    c.Variables[S("NumeroCompte")] = TRIB_IBAN::FormatAffichage(e.RIBEtablissement.GetRIB(false));
    c.Variables[S("Title")] = TSEPAVirement::TitreCouverture(s.Type);
    c.Variables[S("NumeroEtablissement")] = S("?");
    c.Variables[S("RecordLabel")] = e.LibelleEnregistrement;
    c.Variables[S("Selections")] = s.Selections;
    c.Lignes = lignes;
    services_.Couverture(c);
  }
  return r;
}

// Expects the file fully written but not yet committed. The register entry is prepared first in an
// open transaction, then the file takes its name, then the transaction commits. Each failure after
// that preparation undoes what came before it and throws.
void TDisquetteBanque::enregistrer(QSaveFile& sauve, const TSaisieDisquette& s, const QList<TLigneBancaire>& lignes,
                                   Money total, const QString& chemin) {
  const DateTime maintenant = DateTime::now();
  const QString format = s.Format == TFormatDisquette::BanqueDeFrance ? S("BDF") : S("160");
  Transaction tr(db_);
  // Numbers restart at 1 each day for each format. If today's highest BDF number is 2, the next is
  // 3; with no file today, max returns null and 1 stays.
  int numero = 1;
  {
    Statement n(tr, S("select max(NUMERO) from FICHIER_PAIEMENT where FORMAT = ? and DATE_FICHIER >= ? and "
                      "DATE_FICHIER < ?"));
    n.setParam(0, format);
    // The range runs from midnight today up to, but not including, midnight tomorrow, so files of
    // any hour today are counted.
    n.setParam(1, QVariant::fromValue(maintenant.datePart()));
    n.setParam(2, QVariant::fromValue(maintenant.datePart().addDays(1)));
    n.open();
    if (n.next() && !n.isNull(0)) numero = n.value(0).toInt() + 1;
    n.close();
  }
  TFichierPaiementRegistre f;
  f.Date = maintenant;
  f.Type = s.Type;
  f.Format = format;
  f.Numero = numero;
  f.Chemin = QDir::toNativeSeparators(chemin);
  f.Nombre = int(lignes.size());
  f.Total = total;
  // Stored as null when no establishment is selected, instead of an id of 0.
  f.Etablissement = s.Etablissement > 0 ? QVariant(s.Etablissement) : QVariant();
  // The receipts' ids tie the register entry to the rows written in the file.
  for (const TLigneBancaire& l : lignes) f.Mouvements << l.Fid;
  EnregistrerFichierPaiement(tr, f);
  // The file takes its name only now, complete, and only when no file took
  // it meanwhile; the register is kept only when it did, and the file only
  // when the register is: a refused commit removes it.
  if (QFileInfo::exists(chemin)) {
    sauve.cancelWriting();
    tr.rollback();
    throw Error(MessageFichierExistant(chemin));
  }
  if (!sauve.commit()) {
    tr.rollback();
    throw Error(S("Impossible de créer le fichier bancaire (") + RaisonEchecFichier(sauve) + S(")"));
  }
  try {
    tr.commit();
  } catch (...) {
    // The file already has its final name at this point, so cancelling the QSaveFile would no
    // longer help; it has to be deleted by name.
    QFile::remove(chemin);
    throw;
  }
}
