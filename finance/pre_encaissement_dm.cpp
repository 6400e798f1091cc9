/*
 * Keeps the pre-receipts written in PRE_ENCAISSEMENT: lists the pending ones, lets them cover
 * passages up to a regime's threshold, and turns one into a FINANCES receipt with its VENTILATION
 * line. CDS holds the list and its current row is what validation and deletion act on, so a caller
 * opens the list and positions it first. CDSSelect and CDSEncaissement are scratch datasets reused
 * from one statement to the next, each closed before it takes another query. Validation runs in
 * one write guard that ends by marking the pre-receipt, and the list is read again only once that
 * work is committed. The module and the IsActif answer live once per process and are dropped
 * together by the reset.
 */
#include "finance/pre_encaissement_dm.h"
#include "finance/cdm_monnaie.h"
#include "finance/mouvements.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/common/workstation.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/parameters.h"
#include "foundation/data/server_rdm.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/program_state.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/transaction_end.h"
#include "platform/data/write_guard.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <optional>

// Empty until the program assigns it, which is why AfficherPreEncaissements tests it before the
// call.
std::function<void()> TPreEncaissementDM::MontrerListe;

namespace {
// The application object owns the module and may destroy it first; the QPointer then reads null
// instead of dangling, and a later GetPreEncaissementDM builds a new one.
QPointer<TPreEncaissementDM> g_module;
// Three states: no value means IsActif has not been asked yet, while a stored false is a real
// answer and is not looked up again.
std::optional<bool> g_actif;

// Deleting a null pointer is harmless, so this may run before the module was created, or twice.
void liberer() {
  delete g_module.data();
  g_module.clear();
  g_actif.reset();
  TPreEncaissementDM::MontrerListe = nullptr;
}
// Registered during static initialization, so a program state reset reaches liberer even when
// nothing here has been called yet.
const bool reinitialisation = RegisterProgramStateReset(liberer);

const QString Section = QStringLiteral("PreEncaissement");
const QString Nom = QStringLiteral("Activer");
// Put in front of the reason by both validation methods, so the errors raised inside them carry
// the bare reason only.
const QString Prefixe = QStringLiteral("Impossible de valider le pré-encaissement : ");

// For plain values; dates and amounts go through the parameter's typed setters instead.
void lier(TZylClientDataSet& ds, const char* nom, const QVariant& valeur) {
  ds.Params().ParamByName(S(nom)).SetValue(valeur);
}

// A parameter of 0 stored as Null (the classic IntToSQL).
QVariant entierOuNull(const Field& f) { return f.IsNull() || f.AsInteger() == 0 ? QVariant() : QVariant(f.AsInteger()); }

// The list with what the calculated fields need of the individual: one
// statement for the whole list.
const char* const RequeteListe =
    "select pr.*, i.NOM as NOM_INDIVIDU, i.PRENOM as PRENOM_INDIVIDU, i.BADGE as BADGE_INDIVIDU, "
    "r.N_PRE_ENCAISSEMENT as SEUIL_REGIME from PRE_ENCAISSEMENT pr "
    "left join INDIVIDU i on i.ID = pr.INDIVIDU left join REGIME r on r.ID = i.REGIME "
    "where (pr.DATE_PRE > :DEBUT or pr.FINANCES is null) order by pr.DATE_PRE";

}  // namespace

TPreEncaissementDM* GetPreEncaissementDM() {
  (void)reinitialisation;
  // With the application as parent, the module is freed at its end even if
  // LibererPreEncaissementDM is not called.
  if (!g_module) g_module = new TPreEncaissementDM(QCoreApplication::instance());
  return g_module.data();
}

void LibererPreEncaissementDM() { liberer(); }

TPreEncaissementDM::TPreEncaissementDM(QObject* owner) : QObject(owner) {
  // The binding comes first because the probe below already opens a query through CDSSelect.
  for (TZylClientDataSet* ds : {&CDS, &CDSSelect, &CDSEncaissement}) BindToGlobalServer(*ds);
  DateDebut = DateTime::now().addDays(-10);
  // Older databases have no cheque reference: the field is then an empty
  // calculated one.
  try {
    // The condition matches no row: the query is run only to learn which columns the table has. If
    // it fails, for instance because the table is absent, the flag stays false and the module is
    // still built.
    CDSSelect.OpenSQL(S("select * from PRE_ENCAISSEMENT where 1=2"));
    referenceChequeLue_ = CDSSelect.FindField(S("REFERENCE_CHEQUE")) != nullptr;
    CDSSelect.Close();
  } catch (const std::exception&) {
  }
  // Must follow the probe, since referenceChequeLue_ decides whether REFERENCE_CHEQUE is declared
  // as a calculated field.
  declarerChamps();
}

TPreEncaissementDM::~TPreEncaissementDM() = default;

void TPreEncaissementDM::declarerChamps() {
  CDS.AddField(S("serviceStr"), FieldType::String, 30, FieldKind::Calculated);
  // The first 50 characters of the name, a blank and the first name.
  CDS.AddField(S("NomPrenom"), FieldType::String, 100, FieldKind::Calculated);
  CDS.AddField(S("NPassageMax"), FieldType::Integer, 0, FieldKind::Calculated);
  CDS.AddField(S("badge"), FieldType::Integer, 0, FieldKind::Calculated);
  // Present, the column comes with the rows like the others.
  if (!referenceChequeLue_) CDS.AddField(S("REFERENCE_CHEQUE"), FieldType::String, 30, FieldKind::Calculated);
  CDS.AddField(S("reference"), FieldType::String, 50, FieldKind::Calculated);
  // Summed by the dataset over its own rows, with no further statement to the server.
  Field& total = CDS.AddAggregateField(S("total_montant"), S("sum(MONTANT)"));
  total.DisplayLabel = QStringLiteral("Montant total");
  total.DisplayFormat = QStringLiteral("0.00 €");
  CDS.OnCalcFields = [this](DataSet& ds) { calculer(ds); };
  // These columns arrive with the query, so they can be hidden or formatted only after an opening,
  // and again after each one. FindField lets a missing one pass.
  CDS.AfterOpen = [](DataSet& ds) {
    for (const char* nom : {"NOM_INDIVIDU", "PRENOM_INDIVIDU", "BADGE_INDIVIDU", "SEUIL_REGIME"})
      if (Field* f = ds.FindField(S(nom))) f->Visible = false;
    if (Field* m = ds.FindField(S("MONTANT"))) m->DisplayFormat = QStringLiteral("0.00 €");
  };
  CDS.OnReconcileError = [](ClientDataSet&, const UpdateError&) { return ReconcileAction::Cancel; };
}

// Fills the calculated fields of one row from columns the list query has already joined, so no row
// costs a statement of its own.
void TPreEncaissementDM::calculer(DataSet& ds) {
  const int service = ds.FieldByName(S("SERVICE")).AsInteger();
  const int sousService = ds.FieldByName(S("SOUS_SERVICE")).AsInteger();
  // The range is checked before the cast, because the number comes from the table and may match no
  // service; the name is then left empty.
  const QString nomService = service >= 0 && service < c_serviceEnd
                                 ? GetServiceDesignation(static_cast<TServices>(service))
                                 : QString();
  // Only 1 and 2 have a designation here. For any other value the blank that joins the two names
  // is left hanging, and trimmed() removes it: "Restauration " becomes "Restauration".
  const QString nomSousService = sousService == 1 || sousService == 2 ? DesignationsSousServices[std::size_t(sousService)]
                                                                      : QString();
  ds.FieldByName(S("serviceStr")).SetAsString((nomService + QLatin1Char(' ') + nomSousService).trimmed());
  // Without a cheque reference the row's ID serves: row 900 gives "PRE-ENCAISSEMENT 900".
  // Validation copies this text into the receipt's REFERENCE.
  const QString cheque = ds.FieldByName(S("REFERENCE_CHEQUE")).AsString();
  ds.FieldByName(S("reference"))
      .SetAsString(!cheque.isEmpty() ? cheque
                                     : QStringLiteral("PRE-ENCAISSEMENT ") + ds.FieldByName(S("ID")).AsString());
  ds.FieldByName(S("NomPrenom"))
      .SetAsString(ds.FieldByName(S("NOM_INDIVIDU")).AsString().left(50) + QLatin1Char(' ') +
                   ds.FieldByName(S("PRENOM_INDIVIDU")).AsString());
  // Copied as a variant so that a null threshold stays null; AsInteger would turn it into 0.
  ds.FieldByName(S("NPassageMax")).SetValue(ds.FieldByName(S("SEUIL_REGIME")).Value());
  ds.FieldByName(S("badge")).SetValue(ds.FieldByName(S("BADGE_INDIVIDU")).Value());
}

// ------------------------------------------------------------------ activation

QString TPreEncaissementDM::RequeteSeuils() {
  // Regimes without a threshold are returned too, unlike in PreEncaissementPossible, which leaves
  // them out.
  return S("select id,designation, N_PRE_ENCAISSEMENT  from REGIME order by designation");
}

bool TPreEncaissementDM::IsActif() {
  (void)reinitialisation;
  if (g_actif) return *g_actif;
  bool actif = false;
  try {
    TZylClientDataSet lecture;
    BindToGlobalServer(lecture);
    // The count itself is ignored: the statement is there to raise when the table cannot be read,
    // which leads to the answer false.
    lecture.GetSQLInteger(S("select count(*) from PRE_ENCAISSEMENT"));
    actif = GetPreEncaissementActiver();
  } catch (const std::exception& e) {
    TraceDebug(MessageException(e));
    actif = false;
  }
  // An answer of false that comes from an error is kept as well, so IsActif does not try again
  // before the reset.
  g_actif = actif;
  return actif;
}

bool TPreEncaissementDM::GetPreEncaissementActiver() {
  // Any text other than "1" means off, including that of a setting not yet written.
  return EnsureParameters().GetLocalValue(Section, Nom) == QLatin1String("1");
}

// Writes the setting only; an answer IsActif has already given stays as it was until the reset.
void TPreEncaissementDM::SetPreEncaissementActiver(bool actif) {
  EnsureParameters().SetLocalValue(Section, Nom, actif ? S("1") : S("0"),
                                   QStringLiteral("PreEncaissement activé"));
}

// ------------------------------------------------------------------ the list

void TPreEncaissementDM::OuvrirPreEncaissements() {
  CDS.Close();
  CDS.SetText(S(RequeteListe));
  CDS.Params().ParamByName(S("DEBUT")).SetAsDateTime(DateDebut);
  // The query also returns rows validated but dated after DateDebut; this filter hides them on the
  // client, so the list and its count hold the pending ones.
  CDS.SetFilter(S(" FINANCES is null "));
  CDS.SetFiltered(true);
  CDS.Open();
  if (OnChange) {
    try {
      OnChange();
    } catch (const std::exception&) {
    }
  }
}

int TPreEncaissementDM::NbPreEncaissements() {
  // Opening the list also calls OnChange. A handler that calls back here finds the dataset active,
  // so it does not open it again.
  if (!CDS.Active()) OuvrirPreEncaissements();
  return CDS.RecordCount();
}

void TPreEncaissementDM::AfficherPreEncaissements() {
  if (CDS.Active()) OuvrirPreEncaissements();
  if (MontrerListe) MontrerListe();
}

void TPreEncaissementDM::SupprimerPreEncaissement() {
  const QString message = QStringLiteral("Impossible de supprimer le pré-encaissement");
  try {
    // Removes the row from the local dataset only; ApplyUpdates sends the deletion to the server
    // and returns how many rows were refused.
    CDS.Delete();
    // The reconcile handler puts a refused row back.
    if (CDS.ApplyUpdates(0) > 0) AfficheMessageTempo(message, 650);
  } catch (const std::exception&) {
    // When an exception interrupts the sending, the deletion may still wait in the change log.
    // Cancelling brings the row back and keeps a later ApplyUpdates from sending it again.
    if (CDS.ChangeCount() > 0) CDS.CancelUpdates();
    AfficheMessageTempo(message, 650);
  }
  if (OnChange) {
    try {
      OnChange();
    } catch (const std::exception&) {
    }
  }
}

// ------------------------------------------------------------------ passages

bool TPreEncaissementDM::PreEncaissementPossible(int individu, int sousService, int service, bool compter) {
  // Inner joins on purpose: an individual without a regime gives no row, hence no passage.
  QString sql = S(
      "select pr.ID, r.N_PRE_ENCAISSEMENT as SEUIL from PRE_ENCAISSEMENT pr join INDIVIDU i on i.ID = pr.INDIVIDU "
      "join REGIME r on i.REGIME = r.ID where i.ID = :INDIVIDU and pr.SERVICE = :SERVICE");
  // A row that names no sub-service (0 or null) is a ticket one, as its
  // validation takes it.
  if (service == C_Restauration)
    sql += sousService == 2 ? S(" and coalesce(pr.SOUS_SERVICE, 0) in (0, 2)")
                            : S(" and pr.SOUS_SERVICE = :SOUS_SERVICE");
  // The comparison is strict: with a threshold of 2, counts 0 and 1 still qualify and 2 does not.
  // The order by ID is what makes the oldest row the first candidate.
  sql += S(" and r.N_PRE_ENCAISSEMENT is not null and pr.FINANCES is null"
               " and coalesce(pr.NPASSAGE, 0) < r.N_PRE_ENCAISSEMENT order by pr.ID");
  CDSSelect.Close();
  CDSSelect.SetText(sql);
  lier(CDSSelect, "INDIVIDU", individu);
  lier(CDSSelect, "SERVICE", service);
  // Bound under the same condition that put the parameter into the text; in the other cases the
  // statement has no such parameter.
  if (service == C_Restauration && sousService != 2) lier(CDSSelect, "SOUS_SERVICE", sousService);
  CDSSelect.Open();
  // The candidates are copied out because CDSSelect is needed again for the updates below.
  QList<std::pair<int, int>> candidats;
  for (CDSSelect.First(); !CDSSelect.Eof(); CDSSelect.Next())
    candidats << std::pair{CDSSelect.FieldByName(S("ID")).AsInteger(),
                           CDSSelect.FieldByName(S("SEUIL")).AsInteger()};
  CDSSelect.Close();
  if (!compter) return !candidats.isEmpty();
  // Another reader may take the last passage of a row between the read and
  // the count: the update counts only below the threshold, and the next
  // row is tried when it counted nothing.
  for (const auto& [id, seuil] : candidats) {
    if (EntreInstructions) EntreInstructions();
    CDSSelect.SetText(S("update PRE_ENCAISSEMENT set NPASSAGE = coalesce(NPASSAGE, 0) + 1 "
                            "where ID = :ID and coalesce(NPASSAGE, 0) < :SEUIL"));
    lier(CDSSelect, "ID", id);
    lier(CDSSelect, "SEUIL", seuil);
    // One row changed means the passage is counted; zero means the row reached its threshold or
    // was removed since it was read.
    if (CDSSelect.Execute() > 0) return true;
  }
  return false;
}

// ------------------------------------------------------------------ validation

void TPreEncaissementDM::marquer(int preEncaissement, int finance) {
  // The condition on FINANCES makes the first validation win: a second one changes no row and
  // raises. Inside ValiderPreEncaissement that error also undoes the receipt written just before.
  CDSEncaissement.Close();
  CDSEncaissement.SetText(S("update PRE_ENCAISSEMENT set DATE_TRAITEMENT = :MAINTENANT, FINANCES = :FINANCES "
                                "where ID = :ID and FINANCES is null"));
  CDSEncaissement.Params().ParamByName(S("MAINTENANT")).SetAsDateTime(DateTime::now());
  lier(CDSEncaissement, "FINANCES", finance);
  lier(CDSEncaissement, "ID", preEncaissement);
  if (CDSEncaissement.Execute() == 0) throw Error(QStringLiteral("il a déjà été validé"));
}

// The list follows once the rows are committed (at once, or when the
// caller's transaction commits).
void TPreEncaissementDM::apresValidation() {
  SqlConnection* connexion = GlobalSQLConnection();
  if (connexion && connexion->InTransaction()) {
    // The transaction may end after the module is gone, so the callback holds a guarded pointer.
    // After a rollback the list is left alone, as nothing changed in the table.
    QPointer<TPreEncaissementDM> moi(this);
    AtTransactionEnd(*connexion, [moi](bool valide) {
      if (valide && moi) moi->OuvrirPreEncaissements();
    });
    return;
  }
  OuvrirPreEncaissements();
}

void TPreEncaissementDM::MarquerValide(int finance) {
  CDS.CheckActive();
  const int id = CDS.FieldByName(S("ID")).AsInteger();
  SqlConnection* connexion = GlobalSQLConnection();
  if (!connexion) throw Error(Prefixe + QStringLiteral("aucune connexion"));
  try {
    WriteGuard::run(*connexion, [&] { marquer(id, finance); });
  } catch (const std::exception& e) {
    throw Error(Prefixe + MessageException(e));
  }
  apresValidation();
}

void TPreEncaissementDM::ValiderPreEncaissement() {
  try {
    CDS.CheckActive();
    if (CDS.IsEmpty()) throw Error(QStringLiteral("aucun pré-encaissement choisi"));
    // Judges by the list's copy, which may be out of date; marquer repeats the test in the table
    // itself.
    if (!CDS.FieldByName(S("FINANCES")).IsNull()) throw Error(QStringLiteral("il a déjà été validé"));
    // The row's values are copied before any writing, so the statements below do not depend on
    // where the list stands.
    const int id = CDS.FieldByName(S("ID")).AsInteger();
    const int individu = CDS.FieldByName(S("INDIVIDU")).AsInteger();
    const int service = CDS.FieldByName(S("SERVICE")).AsInteger();
    const Money montant = CDS.FieldByName(S("MONTANT")).AsMoney();
    const QString reference = CDS.FieldByName(S("reference")).AsString();
    int sousService = CDS.FieldByName(S("SOUS_SERVICE")).AsInteger();
    // A row aimed at no service would land on a wallet no balance reads.
    if (service <= 0) throw Error(QStringLiteral("Service ") + QString::number(service) + QStringLiteral(" non traité"));
    // A terminal that names no sub-service means the ticket.
    if ((service == C_Restauration || service == C_Reservation) && sousService == 0) sousService = 2;

    TCDMMonnaie* monnaie = CDMMonnaie();
    TServeurRDM* serveur = ServeurRDM();
    SqlConnection* connexion = GlobalSQLConnection();
    if (!monnaie || !serveur || !connexion) throw Error(QStringLiteral("les modules de la finance ne sont pas créés"));

    // An exception thrown anywhere in this block leaves nothing written: receipt, wallet line and
    // mark succeed or fail together.
    WriteGuard::run(*connexion, [&] {
      // The receipt's id is taken once: another workstation's receipt may
      // move the generator between the statements.
      const int finance = serveur->GetNewId(S("FINANCES")).toInt();
      const int porteMonnaie = monnaie->GetIDPorteMonnaie(individu, service, 0, 0, sousService);
      if (porteMonnaie == 0) throw Error(QStringLiteral("porte-monnaie introuvable"));
      // A products line always names its product line: here the wallet's
      // unassigned one, which the fees balance and "<Non ventilé>" read.
      const int detail = service == C_Frais ? monnaie->GetIDPMFraisDetail(0, porteMonnaie) : 0;

      CDSSelect.Close();
      // The receipt is dated by the server, whatever the workstation's clock.
      CDSSelect.SetText(S("select i.NOM, i.PRENOM, i.BADGE, r.MODE, r.COMPENSATION, r.ORGANISME, "
                              "r.TIRE_BENEFICIAIRE, current_timestamp as MAINTENANT from INDIVIDU i "
                              "left join RESPONSABLE r on r.ID = i.RESPONSABLE where i.ID = :ID"));
      lier(CDSSelect, "ID", individu);
      CDSSelect.Open();
      if (CDSSelect.IsEmpty()) throw Error(QStringLiteral("individu inconnu"));

      CDSEncaissement.Close();
      // An empty result supplies the columns of FINANCES, so one new row can be filled by field
      // name and sent as an insert.
      CDSEncaissement.SetText(S("select * from FINANCES where 1=2"));
      CDSEncaissement.Open();
      CDSEncaissement.Append();
      auto ecrire = [&](const char* nom, const QVariant& valeur) {
        CDSEncaissement.FieldByName(S(nom)).SetValue(valeur);
      };
      ecrire("ID", finance);
      ecrire("INDIVIDU", individu);
      ecrire("NOM_PRENOM", CDSSelect.FieldByName(S("NOM")).AsString() + QLatin1Char(' ') +
                               CDSSelect.FieldByName(S("PRENOM")).AsString());
      ecrire("BADGE", entierOuNull(CDSSelect.FieldByName(S("BADGE"))));
      CDSEncaissement.FieldByName(S("MONTANT")).SetAsMoney(montant);
      CDSEncaissement.FieldByName(S("DATE_ENCAISSEMENT"))
          .SetAsDateTime(CDSSelect.FieldByName(S("MAINTENANT")).AsDateTime());
      ecrire("TYPE_ENREG", 1);
      ecrire("ORGANISME", entierOuNull(CDSSelect.FieldByName(S("ORGANISME"))));
      ecrire("COMPENSATION", entierOuNull(CDSSelect.FieldByName(S("COMPENSATION"))));
      ecrire("TIRE", CDSSelect.FieldByName(S("TIRE_BENEFICIAIRE")).Value());
      ecrire("MODE", entierOuNull(CDSSelect.FieldByName(S("MODE"))));
      ecrire("REFERENCE", reference);
      CDSSelect.Close();
      PreparerMouvement(CDSEncaissement);
      CDSEncaissement.Post();
      QString refus;
      // Replaces the error's fate for this one sending: the server's message is kept so that it
      // can be raised as the reason.
      CDSEncaissement.OnReconcileError = [&refus](ClientDataSet&, const UpdateError& e) {
        refus = e.message;
        return ReconcileAction::Skip;
      };
      const int refuses = CDSEncaissement.ApplyUpdates(0);
      // The handler refers to the local variable refus, so it is removed before the block is left.
      CDSEncaissement.OnReconcileError = nullptr;
      CDSEncaissement.Close();
      if (refuses > 0) throw Error(refus);
      if (EntreInstructions) EntreInstructions();

      // One line putting the whole amount on the wallet (a credit).
      CDSEncaissement.SetText(S("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, VENTIL_ON, "
                                    "PRELEVEMENT, PM_FRAIS_DETAIL) values (gen_id(VENTILATION, 1), :FINANCES, "
                                    ":PORTE_MONNAIE, :MONTANT, 0, 0, :PM_FRAIS_DETAIL)"));
      lier(CDSEncaissement, "FINANCES", finance);
      lier(CDSEncaissement, "PORTE_MONNAIE", porteMonnaie);
      lier(CDSEncaissement, "PM_FRAIS_DETAIL", detail != 0 ? QVariant(detail) : QVariant());
      CDSEncaissement.Params().ParamByName(S("MONTANT")).SetAsMoney(montant);
      CDSEncaissement.Execute();
      if (EntreInstructions) EntreInstructions();

      // Comes last, so the pre-receipt refers to a receipt whose row and wallet line are already
      // written.
      marquer(id, finance);
    });
  } catch (const std::exception& e) {
    throw Error(Prefixe + MessageException(e));
  }
  // Outside the try block: the receipt is written by now, and an error in reading the list again
  // must not be reported as a refused validation.
  apresValidation();
}
