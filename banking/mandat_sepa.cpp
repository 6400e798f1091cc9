/*
 * Prepares SEPA direct debit mandates: it builds the query that selects them, formats their bank
 * details, records their signature dates, keeps the mail text and contract type in the general
 * parameters, and mails the printed pages. Requete only returns SQL text, which the caller runs.
 * SansDateSignature finds the printed individuals who have no date yet and
 * EnregistrerDatesSignature then fills it in. A payer number of 1 selects the first set of mandate
 * columns, and any other number the second.
 */
#include "banking/mandat_sepa.h"
#include "app/session/droits_actions.h"
#include "foundation/common/iban.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/transaction_courante.h"
#include "foundation/data/zyl_client_dataset.h"
#include "letters/mail_courrier.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QDir>
#include <memory>

namespace {

// An empty list gives an empty text, and "in ()" is not valid SQL: both callers return early when
// they have no ids.
QString listeIds(const QList<int>& ids) {
  QStringList l;
  for (int id : ids) l << QString::number(id);
  return l.join(QLatin1Char(','));
}

}  // namespace

void TMandatPrelevSEPA::VerifierTypeContrat(const QString& texte) {
  if (texte.trimmed().isEmpty())
    throw Error(S("Veuillez renseigner le champ \"Type de contrat\" (Exemple : Prélèvement montant demi-pension)"));
  // The column holds 200 characters: the limit tested is 200.
  if (texte.size() > 200) throw Error(S("Le champ \"Type de contrat\" doit avoir 196 caractères maximum"));
}

QString TMandatPrelevSEPA::Requete(const TOptionsMandat& o) {
  // The query grows in two pieces: tete holds the columns and the joins, queue the last join and
  // the conditions. Extra joins must go into tete, since queue already contains the where.
  const bool premier = o.Payeur == 1;
  // INDIVIDU keeps its name: the selection frame's conditions name it.
  QString tete =
      S("select distinct INDIVIDU.id as individu, (INDIVIDU.nom ||' '|| coalesce(INDIVIDU.prenom,'')) as nomprenom, "
        "INDIVIDU.badge, d.designation as division, reg.designation as regime,  r.responsable as responsableNom, ") +
      (premier ? S("INDIVIDU.RUM as RUM, ") : S("INDIVIDU.RUM2 as RUM, ")) +
      S("r.RIB as IBAN, r.BIC, r.adresse1 as adresse1, r.adresse2 as adresse2, r.code_postal as code_postal, "
        " r.ville as ville, e.ICS as ICSEtab, e.designation as designationEtab, e.adresse1 as adresse1etab,"
        " e.adresse2 as adresse2etab, e.ville as villeetab, e.code_postal as code_postaletab, "
        " e.cle_rib as ibanetab  from INDIVIDU  left join division d on d.id = INDIVIDU.division "
        " left join regime reg on reg.id = INDIVIDU.regime ");
  QString queue = S(" join etablissement e on INDIVIDU.etablissement = e.id ");
  // With one individual the other filters are ignored. The parameter :INDIVIDU appears in both
  // halves of the union, and the caller has to supply its value.
  if (o.Individu != 0) {
    queue += S(" where INDIVIDU.id = :INDIVIDU");
  } else {
    // A condition that is true for each row, so that those that follow can all begin with "and".
    queue += S(" where 1=1 ");
    if (!o.Condition.trimmed().isEmpty()) {
      // The condition may come with or without its leading "and": "and X" and "X" give the same
      // query.
      const QString c = o.Condition.trimmed();
      queue += c.startsWith(S("and "), Qt::CaseInsensitive) ? S(" ") + c : S(" and ") + c;
    }
    // Both boxes ticked, or neither, means no filter on the debit. Otherwise the wallet of service
    // 1 for the current year and term decides, and a null flag counts as not debited.
    if (o.Preleves != o.NonPreleves) {
      tete += S(" inner join PORTE_MONNAIE pm1 on pm1.individu=INDIVIDU.id    and ") +
              (o.Preleves ? S(" pm1.prelevement=1 ") : S(" (pm1.prelevement=0 or pm1.prelevement is null) ")) +
              S(" and pm1.service=1  inner join parametres_generaux on parametres_generaux.anneecourante=pm1.annee "
                "   and parametres_generaux.trimestrecourant=pm1.trimestre ");
      // Also leaves out those who have another wallet of the same service, year and term with the
      // debit set: one undebited row is not enough.
      if (!o.Preleves)
        queue += S(" and INDIVIDU.id not in (select pm2.individu from PORTE_MONNAIE pm2 where pm2.individu = "
                   "INDIVIDU.id and pm2.service = 1  and pm2.annee = pm1.annee and pm2.trimestre = pm1.trimestre and "
                   "pm2.prelevement=1) ");
    }
    if (o.NouveauxMandats) queue += premier ? S(" and INDIVIDU.DATE_RUM is null ") : S(" and INDIVIDU.DATE_RUM2 is null ");
    if (!o.ConditionDateRUM.trimmed().isEmpty()) queue += S(" and ") + o.ConditionDateRUM;
  }
  const QString colonne = premier ? S("RESPONSABLE_PRELEV") : S("RESPONSABLE_PRELEV2");
  // The union's halves exclude each other. This one takes the individual's ordinary guardian when
  // the debit guardian is not set or has no name; the second takes the debit guardian when it has
  // a name. An individual thus appears with one of the two, not both.
  const QString select1 = tete + S(" join responsable r on INDIVIDU.responsable = r.id ") +
                          S(" left join RESPONSABLE rprelev on INDIVIDU.") + colonne + S(" = rprelev.id ") + queue +
                          S(" and rprelev.responsable is null ");
  const QString select2 =
      tete + S(" join responsable r on INDIVIDU.") + colonne + S(" = r.id and r.responsable is not null ") + queue;
  // Column positions in the select: 2 is the name, 3 the badge, 4 the division, 5 the regime, 6
  // the guardian. A Tri of 2 sorts by division, then name; a value outside 0 to 4 sorts by name.
  static const char* const tris[] = {"2", "3, 2", "4, 2", "5, 2", "6, 2"};
  const int tri = o.Tri >= 0 && o.Tri < 5 ? o.Tri : 0;
  return select1 + S(" union ") + select2 + S(" ORDER BY ") + S(tris[tri]);
}

QString TMandatPrelevSEPA::MessageAucun(const TOptionsMandat& o) {
  // Tested first: when only new mandates are wanted, this message wins even if Preleves is also
  // set.
  if (o.NouveauxMandats) return S("Aucun nouveau mandat ne correspond aux sélections");
  if (o.Preleves)
    return S("Aucun mandat ne correspond aux sélections. Cocher la case ") + QLatin1Char('"') +
           S("Imprimer les individus non prélevés") + QLatin1Char('"');
  return S("Aucun mandat ne correspond aux sélections");
}

// An empty IBAN stays empty. One that fails the check, or makes TIBAN throw, comes back as typed
// behind a marker, so a single bad IBAN shows up on its mandate and does not stop the others.
QString TMandatPrelevSEPA::IbanFormat(const QString& iban) {
  if (iban.trimmed().isEmpty()) return QString();
  try {
    if (!TIBAN::IsIBANValide(TIBAN::Nettoyer(iban))) return S("INVALIDE : ") + iban;
    return TIBAN::FormatIBAN(iban, true);
  } catch (const std::exception&) {
    return S("INVALIDE : ") + iban;
  }
}

QString TMandatPrelevSEPA::Pays(const QString& iban) {
  // Only the first two letters count, in either case: " fr76..." gives FRANCE, and other codes
  // give an empty text.
  return iban.trimmed().left(2).compare(S("FR"), Qt::CaseInsensitive) == 0 ? S("FRANCE") : QString();
}

QList<int> TMandatPrelevSEPA::SansDateSignature(const QList<int>& individus, int payeur) {
  QList<int> sans;
  if (individus.isEmpty()) return sans;
  // A column name can't be a query parameter, so it is joined into the text; it is one of two
  // constants.
  const QString colonne = payeur == 1 ? S("DATE_RUM") : S("DATE_RUM2");
  // The ids are integers read from the database, joined in batches.
  for (int debut = 0; debut < individus.size(); debut += 500)
    LireTransactionCourante(S("select ID from INDIVIDU where ID in (") + listeIds(individus.mid(debut, 500)) + S(") and ") + colonne +
               S(" is null"),
           {}, [&](Statement& st) { sans << st.value(0).toInt(); });
  return sans;
}

QString TMandatPrelevSEPA::QuestionDateSignature(int nombre) {
  return S("Enregistrer aujourd'hui comme date de signature des ") + QString::number(nombre) + S(" mandats imprimés ?");
}

// Names the same right as the Enregistrer methods declare, so a caller can ask before offering to
// save.
bool TMandatPrelevSEPA::PeutEnregistrer() { return DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier); }

int TMandatPrelevSEPA::EnregistrerDatesSignature(const QList<int>& individus, int payeur) {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  if (individus.isEmpty()) return 0;
  const QString colonne = payeur == 1 ? S("DATE_RUM") : S("DATE_RUM2");
  SqlConnection* c = GlobalSQLConnection();
  if (!c) throw Error(S("Aucune connexion à la base"));
  // One transaction for all the batches, committed after the last: 1200 ids make three updates of
  // 500, 500 and 200 that are kept together.
  Transaction tr(*GetGlobalConnection());
  for (int debut = 0; debut < individus.size(); debut += 500) {
    // The "is null" condition keeps a date already recorded, even if the mandate is printed again.
    Statement st(tr, S("update INDIVIDU set ") + colonne + S(" = current_date where id in (") +
                         listeIds(individus.mid(debut, 500)) + S(") and ") + colonne + S(" is null"));
    st.execute();
  }
  tr.commit();
  // This is the size of the list passed in, not a count of the rows changed.
  return int(individus.size());
}

QString TMandatPrelevSEPA::LireMessageMail() {
  QString texte;
  // A null column and a table without a row both give an empty text.
  LireTransactionCourante(S("select MANDAT_SEPA_MSG_MAIL from PARAMETRES_GENERAUX"), {},
         [&](Statement& st) { texte = st.isNull(0) ? QString() : st.value(0).toString(); });
  return texte;
}

void TMandatPrelevSEPA::EnregistrerMessageMail(const QString& texte) {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  ExecuterTransactionCourante(S("update PARAMETRES_GENERAUX set MANDAT_SEPA_MSG_MAIL = ?"), {texte});
}

QString TMandatPrelevSEPA::LireTypeContrat() {
  QString texte;
  LireTransactionCourante(S("select MANDAT_SEPA_TYPE_CONTRAT from PARAMETRES_GENERAUX"), {},
         [&](Statement& st) { texte = st.isNull(0) ? QString() : st.value(0).toString(); });
  return texte;
}

void TMandatPrelevSEPA::EnregistrerTypeContrat(const QString& texte) {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  // Cut to the 200 characters that VerifierTypeContrat accepts, so a caller that skipped the check
  // still fits the column.
  ExecuterTransactionCourante(S("update PARAMETRES_GENERAUX set MANDAT_SEPA_TYPE_CONTRAT = ?"), {texte.left(200)});
}

// Sets the name that the printed pages must have for EnvoyerMandats to find them: page 3 is
// MandatPrelevementSEPA_3.bmp.
QString TMandatPrelevSEPA::FichierPage(const QString& dossier, int page) {
  return QDir(dossier).filePath(S("MandatPrelevementSEPA_") + QString::number(page) + S(".bmp"));
}

QStringList TMandatPrelevSEPA::EnvoyerMandats(const QList<TLigneMandat>& lignes, const QStringList& corps,
                                              const QString& dossier, TMailCourrier& mail) {
  QStringList journal;
  // A subject set by the caller is kept; only a blank one gets the default.
  if (mail.Subject.trimmed().isEmpty()) mail.Subject = S("Mandat de prélèvement");
  int n = 0;
  for (const TLigneMandat& l : lignes) {
    ++n;
    const QString adresse = mail.GetMailIndividu(l.Individu, true, QString()).trimmed();
    if (adresse.isEmpty()) {
      journal << S("- ") + l.NomPrenom + S(" : Mail non renseigné");
      continue;
    }
    // The same mail object serves for each line, so recipient, text and attachment are all
    // replaced before each sending.
    mail.AdressTo = QStringList{adresse};
    mail.Msg = corps;
    mail.Files = QStringList{FichierPage(dossier, n)};
    mail.SendAsPieceJointe = true;
    try {
      mail.Envoyer();
      journal << S("- Mail envoyé à ") + l.NomPrenom + S(" à l'adresse : ") + adresse;
    } catch (const std::exception& e) {
      const QString message = MessageException(e);
      journal << S("- Echec envoi du mail à ") + l.NomPrenom + S(" à l'adresse : ") + adresse + S("   (") + message +
                     S(")");
    }
  }
  return journal;
}
