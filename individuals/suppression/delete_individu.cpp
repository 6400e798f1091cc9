/*
 * Saves an individual and the rows that hang off him into twin SUP_ tables, and writes them back
 * on request. For the backup, SauvegarderIndividus walks a list and SauvegarderIndividu clears the
 * earlier backup, copies table after table and deletes him if asked and if nothing failed. For the
 * restore, ChoisirEtRestaurer finds the id and Restaurer checks that his ids are not taken by
 * others, then writes parents before children in one transaction. Most failures of a table do not
 * raise: they add a line to erreurs_ and set erreur_, which decides at the end whether the work is
 * kept.
 */
#include "individuals/suppression/delete_individu.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/liaison_dataset.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/pourcentage_saisi.h"
#include "foundation/data/logger.h"
#include "foundation/data/pourcentages_hors_limites.h"
#include "foundation/data/sans_triggers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/suppression/soldes_resto.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/program_state.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/colonne_existe.h"
#include <optional>

namespace {

// Unit-level: the SUP_ tables are tested once per run.
bool tablesTestees = false;
// True once both SUP_INDIVIDU and SUP_PORTE_MONNAIE have answered a query; the other SUP_ tables
// are not probed.
bool tablesPresentes = false;
// Window callbacks, shared by all instances and null until set. Without choixFiche,
// ChoisirEtRestaurer raises when it is given no id; without affichageLignes, the list of backup
// errors is simply not shown.
TDeleteIndividuDataMod::ChoixFicheSupprimee choixFiche;
TDeleteIndividuDataMod::AffichageLignes affichageLignes;

// Registered while the program's statics are initialised. The reset brings the four variables back
// to their starting values, so the next instance probes the tables again.
const bool reinitialisation = RegisterProgramStateReset([] {
  tablesTestees = false;
  tablesPresentes = false;
  choixFiche = nullptr;
  affichageLignes = nullptr;
});

// Closing line of erreurs_ when Restaurer refuses or gives up, added after the lines that give the
// reason.
const QString LigneAnnulee = QStringLiteral("!!!  Il y a des erreurs, la restauration est annulée !!!");

// His saved receipts (alias f of SUP_FINANCES; parameters his ID twice):
// his own and those ventilated on his wallets.
const QString FinancesSauvegardees = QStringLiteral(
    "(f.individu=:ID or f.id in (select v.encaissement from sup_ventilation v join sup_porte_monnaie pm on "
    "v.porte_monnaie=pm.id where pm.individu=:ID2))");

// The saved rows of an individual that the restore writes with their ids,
// and what makes the live row of the same id someone else's (alias t the
// live row, s the saved one; parameters his ID, twice for the receipts).
// Guardians are shared and stay out: an existing one is his.
struct RangeesSauvegardees {
  // Live table, read under the alias t.
  const char* table;
  // Source and condition of the saved rows. It has to end inside a where clause, because
  // identifiantReutilise appends " and exists(...)" to it; an entry using "or" must therefore keep
  // it in parentheses.
  const char* sauvegarde;
  // Put in parentheses by the query, so it may hold a bare "or". With "is distinct from", null
  // against 12 counts as different and null against null as the same, where a plain <> would give
  // neither.
  const char* autre;
};
// A table whose saved rows are restored with their ids needs an entry here, or a reused id would
// go unnoticed. Example: saved passage 50 belongs to individual 400. If the live passage 50
// belongs to individual 7, the restore is refused; if it belongs to 400, there is no conflict and
// restaurerTable later skips it as already there.
const RangeesSauvegardees Identifiants[] = {
    {"PORTE_MONNAIE", "SUP_PORTE_MONNAIE s where s.INDIVIDU = :ID", "t.INDIVIDU is distinct from s.INDIVIDU"},
    {"PASSAGE", "SUP_PASSAGE s where s.INDIVIDU = :ID", "t.INDIVIDU is distinct from s.INDIVIDU"},
    {"RECONSTATATION", "SUP_RECONSTATATION s where s.INDIVIDU = :ID", "t.INDIVIDU is distinct from s.INDIVIDU"},
    {"ACCES", "SUP_ACCES s where s.REGROUPEMENT = 5 and s.VALEUR = :ID",
     "t.REGROUPEMENT is distinct from s.REGROUPEMENT or t.VALEUR is distinct from s.VALEUR"},
    {"FRAIS_LIEN", "SUP_FRAIS_LIEN s where s.REGROUPEMENT = 5 and s.VALEUR = :ID",
     "t.REGROUPEMENT is distinct from s.REGROUPEMENT or t.VALEUR is distinct from s.VALEUR"},
    {"PM_FRAIS_DETAIL",
     "SUP_PM_FRAIS_DETAIL s where s.PORTE_MONNAIE in (select ID from SUP_PORTE_MONNAIE where INDIVIDU = :ID)",
     "t.PORTE_MONNAIE is distinct from s.PORTE_MONNAIE"},
    {"AIDE_INDIV", "SUP_AIDE_INDIV s where s.INDIVIDU = :ID", "t.INDIVIDU is distinct from s.INDIVIDU"},
    {"AIDE_INDIV_PRODUIT", "SUP_AIDE_INDIV_PRODUIT s where s.INDIVIDU = :ID", "t.INDIVIDU is distinct from s.INDIVIDU"},
    {"BOURSES", "SUP_BOURSES s where s.INDIVIDU = :ID", "t.INDIVIDU is distinct from s.INDIVIDU"},
    {"BOURSE_INDIV", "SUP_BOURSE_INDIV s where s.INDIVIDU = :ID", "t.INDIVIDU is distinct from s.INDIVIDU"},
    {"CFDETAIL", "SUP_CFDETAIL s where s.INDIVIDU = :ID", "t.INDIVIDU is distinct from s.INDIVIDU"},
    {"PHOTOCOPIEUR_INDIV", "SUP_PHOTOCOPIEUR_INDIV s where s.INDIVIDU = :ID", "t.INDIVIDU is distinct from s.INDIVIDU"},
    {"PASSAGE_PHOTOCOPIE",
     "SUP_PASSAGE_PHOTOCOPIE s where s.PASSAGE in (select ID from SUP_PASSAGE where INDIVIDU = :ID)",
     "t.PASSAGE is distinct from s.PASSAGE"},
    // A receipt whose payer was nulled by a deletion is still the same one.
    {"FINANCES",
     "SUP_FINANCES s where (s.individu=:ID or s.id in (select v.encaissement from sup_ventilation v join "
     "sup_porte_monnaie pm on v.porte_monnaie=pm.id where pm.individu=:ID2))",
     "(t.INDIVIDU is not null and t.INDIVIDU is distinct from s.INDIVIDU) or "
     "t.DATE_ENCAISSEMENT is distinct from s.DATE_ENCAISSEMENT"},
    {"VENTILATION",
     "SUP_VENTILATION s where s.PORTE_MONNAIE in (select ID from SUP_PORTE_MONNAIE where INDIVIDU = :ID)",
     "t.PORTE_MONNAIE is distinct from s.PORTE_MONNAIE or t.ENCAISSEMENT is distinct from s.ENCAISSEMENT"},
    {"SUSPENSION", "SUP_SUSPENSION s where s.REGROUPEMENT = 5 and s.VALEUR = :ID",
     "t.REGROUPEMENT is distinct from s.REGROUPEMENT or t.VALEUR is distinct from s.VALEUR"},
    {"SUSPENSION_INACTIF", "SUP_SUSPENSION_INACTIF s where s.INDIVIDU = :ID", "t.INDIVIDU is distinct from s.INDIVIDU"},
    {"OGIL_INDIVIDU", "SUP_OGIL_INDIVIDU s where s.INDIVIDU = :ID", "t.INDIVIDU is distinct from s.INDIVIDU"},
};

// His rows of the tables without an id, kept and given back whole: his
// day-by-day access calendar, his late arrivals and his late tickets.
const char* const TablesSansId[] = {"CALENDRIER_ACCES", "RETARD", "TICKET_RETARD"};

// The five guardian links of an individual, as an SQL condition on alias i and r.
const QString LiensResponsables = QStringLiteral(
    "(i.responsable=r.id or i.responsable2=r.id or i.responsable_bourse=r.id or i.responsable_prelev=r.id "
    "or i.responsable_prelev2=r.id)");

// A dataset's pending rows dropped after a failure (it may not even be open).
void annuler(TZylClientDataSet& ds) {
  if (!ds.Active()) return;
  // A row still being typed is abandoned first, then the posted rows that wait to be applied.
  // Without this, the next table would start from a dataset holding leftovers.
  if (ds.IsEditing()) ds.Cancel();
  ds.CancelUpdates();
}

// Parameters are bound by position, not by name. This is why a query needing the same id twice
// names it :ID and :ID2 and is given the id twice.
void setParams(TZylClientDataSet& ds, const QString& sql, const QVariantList& params) {
  ds.Close();
  ds.SetText(sql);
  // Stops at the shorter of the two lists, so a caller may pass more values than the query has
  // parameters; identifiantReutilise relies on it.
  for (int i = 0; i < params.size() && i < ds.Params().Count(); ++i) ds.Params()[i].SetValue(params[i]);
}

}  // namespace

void TDeleteIndividuDataMod::SetChoixFicheSupprimee(ChoixFicheSupprimee choix) { choixFiche = std::move(choix); }
void TDeleteIndividuDataMod::SetAffichageLignes(AffichageLignes affichage) { affichageLignes = std::move(affichage); }

TDeleteIndividuDataMod::TDeleteIndividuDataMod(std::unique_ptr<ISoldesResto> soldes, QObject* connection)
    : soldes_(std::move(soldes)) {
  (void)reinitialisation;
  // The roles are fixed across the class. In a backup cds_ reads the live rows and cdsSup_ writes
  // the twins; in a restore they change places. cdsSelect_ serves counts and statements, so these
  // can run while the other two are open.
  for (auto* ds : {&cds_, &cdsSup_, &cdsSelect_}) {
    *ds = std::make_unique<TZylClientDataSet>();
    LierDataset(**ds, connection);
  }
  if (!tablesTestees) {
    // Set before the probes, so that a missing table is announced once and not again by each later
    // instance.
    tablesTestees = true;
    tablesPresentes = false;
    try {
      cdsSelect_->GetSQLInteger(QStringLiteral("select count(*) from SUP_INDIVIDU"));
      try {
        cdsSelect_->GetSQLInteger(QStringLiteral("select count(*) from SUP_PORTE_MONNAIE"));
        tablesPresentes = true;
      } catch (const std::exception&) {
        AfficheMessage(QStringLiteral(
            "Il manque la table SUP_PORTE_MONNAIE  (Il faut executé le script SUP_PM.sql).  L'individu supprimé ne "
            "pourra être sauvegardé.\rVeuillez contacter la hotline Zyl pour résoudre ce problème ou désactiver la "
            "fonction de sauvegarde des individus supprimés"));
      }
    } catch (const std::exception&) {
      AfficheMessage(
          QStringLiteral("Il manque la table SUP_INDIVIDU. L'individu supprimé ne pourra pas être sauvegardé"));
    }
  }
  if (tablesPresentes) {
    // An implementation passed by the caller is kept; the standard one is created in its absence.
    // Without the SUP_ tables neither it nor the current year and quarter is needed, and they are
    // not loaded.
    if (!soldes_) soldes_ = CreerSoldesResto();
    annee_ = cdsSelect_->GetSQLInteger(QStringLiteral("select ANNEECOURANTE from PARAMETRES_GENERAUX"));
    trimestre_ = cdsSelect_->GetSQLInteger(QStringLiteral("select TRIMESTRECOURANT from PARAMETRES_GENERAUX"));
  }
}

TDeleteIndividuDataMod::~TDeleteIndividuDataMod() = default;

bool TDeleteIndividuDataMod::TablesSupPresentes() { return tablesPresentes; }

// ---------------------------------------------------------------- SQL helpers

void TDeleteIndividuDataMod::ouvrir(TZylClientDataSet& ds, const QString& sql, const QVariantList& params) {
  setParams(ds, sql, params);
  ds.Open();
}

// Goes through cdsSelect_ and closes it, so a result still open there is lost: read what is needed
// from it before calling this. An empty result counts as 0.
int TDeleteIndividuDataMod::compter(const QString& sql, const QVariantList& params) {
  ouvrir(*cdsSelect_, sql, params);
  const int n = cdsSelect_->IsEmpty() ? 0 : cdsSelect_->Fields(0).AsInteger();
  cdsSelect_->Close();
  return n;
}

// Raises on failure, unlike the table copies. The caller decides whether that is a line in the
// list or the end of the transaction. It also takes over cdsSelect_.
void TDeleteIndividuDataMod::executer(const QString& sql, const QVariantList& params) {
  setParams(*cdsSelect_, sql, params);
  cdsSelect_->Execute();
}

// With libelle_ "NOM PRENOM Badge 12" and the text " table : PASSAGE - (...)", the line begins
// "-Echec NOM PRENOM Badge 12 :  table : PASSAGE". The flag it sets is what later keeps
// SauvegarderIndividu from deleting him.
void TDeleteIndividuDataMod::echec(const QString& texte) {
  erreurs_ << QStringLiteral("-Echec ") + libelle_ + QStringLiteral(" : ") + texte;
  erreur_ = true;
}

// ---------------------------------------------------------------- backup

void TDeleteIndividuDataMod::copier(const QString& source, int id, const QString& tableSup, const QString& texte,
                                    const Ajustement& ajuster, const QString& cible) {
  // Copies the rows that `source` returns for this id into the twin table. A failure is noted and
  // swallowed here, so the following tables are still tried and the user gets the full list of
  // what could not be saved.
  try {
    ouvrir(*cds_, source, {id});
    TZylClientDataSet& sup = *cdsSup_;
    sup.Close();
    // The condition 1=2 opens the twin with its columns and no row. `cible` replaces this query
    // when the twin must be opened on chosen columns, as for RECONSTATATION.
    sup.OpenSQL(cible.isEmpty() ? QStringLiteral("select * from ") + tableSup + QStringLiteral(" where 1=2") : cible);
    for (cds_->First(); !cds_->Eof(); cds_->Next()) {
      sup.Append();
      sup.CopyFieldsByNameFrom(*cds_, 0, 0);
      // Runs on the row while it is still being edited, after the copy by name, so what it sets or
      // clears wins over the source's values.
      if (ajuster) ajuster(sup, *cds_);
      if (sup.IsEditing()) sup.Post();
    }
    // The rows reach the database here, all together, so a refusal can concern any row of the
    // table.
    sup.ApplyUpdates(-1);
  } catch (const std::exception& e) {
    annuler(*cdsSup_);
    echec(texte + QStringLiteral(" - (") + MessageException(e) + QLatin1Char(')'));
  }
}

// For table CFDETAIL and key INDIVIDU this reads "select * from CFDETAIL where INDIVIDU=:ID" and
// writes to SUP_CFDETAIL. It suits tables where one column names the owner; the others call copier
// with their own query.
void TDeleteIndividuDataMod::copierTable(const QString& table, const QString& cle, int id) {
  const QString t = table.toUpper();
  copier(QStringLiteral("select * from ") + t + QStringLiteral(" where ") + cle + QStringLiteral("=:ID"), id,
         QStringLiteral("SUP_") + t, QStringLiteral(" sauvegarde table : ") + table);
}

void TDeleteIndividuDataMod::preparer(int id) {
  // His rows of an earlier backup, dependants first; a table that fails is
  // its line, the others go on.
  const struct {
    const char* table;
    // Holds one parameter, his id. Conditions that look through sup_ventilation, sup_porte_monnaie
    // or sup_passage need those rows still present, which fixes the order: SUP_FINANCES before
    // SUP_VENTILATION, and SUP_PORTE_MONNAIE last.
    const char* condition;
  } tables[] = {
      {"SUP_FINANCES",
       "id in (select v.encaissement from sup_ventilation v join sup_porte_monnaie pm on v.porte_monnaie=pm.id "
       "where pm.individu=:ID)"},
      {"SUP_VENTILATION", "porte_monnaie in (select id from sup_porte_monnaie where individu=:ID)"},
      {"SUP_AIDE_INDIV_PRODUIT", "individu=:ID"},
      {"SUP_PM_FRAIS_DETAIL", "porte_monnaie in (select id from sup_porte_monnaie where individu=:ID)"},
      {"SUP_AIDE_INDIV", "individu=:ID"},
      {"SUP_PASSAGE_PHOTOCOPIE", "passage in (select id from sup_passage where individu=:ID)"},
      {"SUP_CFDETAIL", "individu=:ID"},
      {"SUP_PASSAGE", "individu=:ID"},
      {"SUP_PHOTOCOPIEUR_INDIV", "individu=:ID"},
      {"SUP_RECONSTATATION", "individu=:ID"},
      {"SUP_BOURSES", "individu=:ID"},
      {"SUP_BOURSE_INDIV", "individu=:ID"},
      {"SUP_ACCES", "regroupement=5 and valeur=:ID"},
      {"SUP_FRAIS_LIEN", "REGROUPEMENT=5 and valeur=:ID"},
      {"SUP_SUSPENSION", "regroupement=5 and valeur=:ID"},
      {"SUP_SUSPENSION_INACTIF", "individu=:ID"},
      {"SUP_CALENDRIER_ACCES", "individu=:ID"},
      {"SUP_RETARD", "individu=:ID"},
      {"SUP_TICKET_RETARD", "individu=:ID"},
      {"SUP_OGIL_INDIVIDU", "individu=:ID"},
      {"SUP_PORTE_MONNAIE", "individu=:ID"},
  };
  for (const auto& t : tables) {
    const QString table = QLatin1String(t.table);
    try {
      executer(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + QLatin1String(t.condition), {id});
    } catch (const std::exception& e) {
      echec(QStringLiteral(" suppression table : ") + table + QStringLiteral(" - (") + MessageException(e) +
            QLatin1Char(')'));
    }
  }
  // Raised: the earlier backup of the same individual and his guardians
  // (linked by the individual or by his earlier backup).
  executer(QStringLiteral("delete from SUP_FINANCES  where individu = :ID"), {id});
  // Must run before SUP_INDIVIDU is emptied below: the second half finds the guardians of the
  // earlier backup through that saved row. The first half covers guardians linked to him since.
  executer(QStringLiteral("delete from SUP_RESPONSABLE  where id in (select r.id from responsable r   join individu i on ") +
               LiensResponsables + QStringLiteral(" where i.id = :ID) or id in (select r.id from sup_responsable r "
                                                  "join sup_individu i on ") +
               LiensResponsables + QStringLiteral(" where i.id = :ID2)"),
           {id, id});
  // Last, and not caught: if the earlier record cannot be removed, the exception leaves the
  // backup's transaction instead of letting a second record be written over it.
  executer(QStringLiteral("delete from SUP_INDIVIDU where id = :ID"), {id});
}

void TDeleteIndividuDataMod::copierPorteMonnaies(int id) {
  try {
    // Computed before the wallets are read. An exception in the calculation lands in the same
    // catch, so his wallets are then not saved and the error prevents his deletion.
    const SoldesResto soldes = soldes_ ? soldes_->Calculer(id, false) : SoldesResto();
    ouvrir(*cds_, QStringLiteral("select * from PORTE_MONNAIE where individu=:ID"), {id});
    TZylClientDataSet& sup = *cdsSup_;
    sup.Close();
    sup.OpenSQL(QStringLiteral("select * from SUP_PORTE_MONNAIE where 1=2"));
    for (cds_->First(); !cds_->Eof(); cds_->Next()) {
      sup.Append();
      sup.CopyFieldsByNameFrom(*cds_, 0, 0);
      // MONTANT_CLOTURE of the twin may take the balance below: the
      // wallet's own amount due goes back from its column of its own.
      sup.FieldByName(QStringLiteral("MONTANT_CLOTURE_PM"))
          .SetValue(cds_->FieldByName(QStringLiteral("MONTANT_CLOTURE")).Value());
      const auto entier = [&](const char* champ) { return cds_->FieldByName(QLatin1String(champ)).AsInteger(); };
      // The computed amounts belong to the restaurant wallets of the current year and quarter. For
      // 2024 quarter 2, a wallet of 2024 quarter 1 is saved with the amounts it already has.
      if (entier("SERVICE") == 1 && entier("ANNEE") == annee_ && entier("TRIMESTRE") == trimestre_) {
        const int sousService = entier("SOUS_SERVICE");
        // Sub-service 1 takes the flat-rate results, closing amount included; sub-service 2 takes
        // the ticket results, which leave MONTANT_CLOTURE as copied.
        if (soldes.Forfait.Utilise && sousService == 1) {
          sup.FieldByName(QStringLiteral("MONTANT_CLOTURE")).SetAsMoney(soldes.Forfait.MontantCloture);
          sup.FieldByName(QStringLiteral("BOURSES_CALCUL")).SetAsMoney(soldes.Forfait.BoursesCalcul);
          sup.FieldByName(QStringLiteral("AIDES_CALCUL")).SetAsMoney(soldes.Forfait.AidesCalcul);
        } else if (soldes.Ticket.Utilise && sousService == 2) {
          sup.FieldByName(QStringLiteral("BOURSES_CALCUL")).SetAsMoney(soldes.Ticket.BoursesCalcul);
          sup.FieldByName(QStringLiteral("AIDES_CALCUL")).SetAsMoney(soldes.Ticket.AidesCalcul);
        }
      }
      sup.Post();
    }
    sup.ApplyUpdates(-1);
  } catch (const std::exception& e) {
    annuler(*cdsSup_);
    echec(QStringLiteral(" Table Porte_monnaie - (") + MessageException(e) + QLatin1Char(')'));
  }
}

void TDeleteIndividuDataMod::copierFinances(int id) {
  try {
    // His own receipts too: those without a line go with him.
    ouvrir(*cds_, QStringLiteral("select f.* from FINANCES f where f.individu=:ID or f.id in (select v.encaissement "
                                 "from ventilation v join porte_monnaie pm on v.porte_monnaie=pm.id where "
                                 "pm.individu=:ID2)"),
           {id, id});
    TZylClientDataSet& sup = *cdsSup_;
    sup.Close();
    sup.OpenSQL(QStringLiteral("select * from SUP_FINANCES where 1=2"));
    QSet<int> copies;
    for (cds_->First(); !cds_->Eof(); cds_->Next()) {
      // A receipt over several of his wallets comes once per wallet: kept once.
      const int finance = cds_->FieldByName(QStringLiteral("ID")).AsInteger();
      if (copies.contains(finance)) continue;
      copies.insert(finance);
      sup.Append();
      sup.CopyFieldsByNameFrom(*cds_, 0, 0);
      // The number is drawn through cdsSelect_, since cds_ is in the middle of its loop and
      // cdsSup_ has a row being edited.
      sup.FieldByName(QStringLiteral("NEW_ID"))
          .SetAsInteger(cdsSelect_->GetSQLInteger(QStringLiteral("select gen_id(SUP_FINANCES,1) from rdb$database")));
      sup.Post();
    }
    sup.ApplyUpdates(-1);
  } catch (const std::exception& e) {
    annuler(*cdsSup_);
    echec(QStringLiteral(" Table Finances - (") + MessageException(e) + QLatin1Char(')'));
  }
  // Stands outside the try above, so the lines are saved even when the receipts failed; copier
  // notes its own errors.
  copier(QStringLiteral("select v.* from ventilation v join porte_monnaie pm on v.porte_monnaie=pm.id where "
                        "pm.individu=:ID"),
         id, QStringLiteral("SUP_VENTILATION"), QStringLiteral(" table : VENTILATION"));
}

// Everything runs in one write transaction, the deletion included. Errors of single tables are
// gathered in erreur_ without stopping; an exception from preparer or from a direct statement
// leaves the transaction. erreurs_ is not emptied here, so it goes on growing over a list of
// individuals.
void TDeleteIndividuDataMod::SauvegarderIndividu(int id, bool supprimer) {
  erreur_ = false;
  cds_->InWriteTransaction([&] {
    ouvrir(*cdsSelect_,
           QStringLiteral("select nom|| ' '|| coalesce(prenom,' ')|| ' Badge '|| coalesce(badge,' ') from individu "
                          "where id=:ID"),
           {id});
    // Read before preparer, because echec puts this label in the lines and because cdsSelect_ is
    // reused for the deletes that follow.
    libelle_ = cdsSelect_->IsEmpty() ? QString() : cdsSelect_->Fields(0).AsString();
    cdsSelect_->Close();
    preparer(id);
    // Guardians: the five links.
    copier(QStringLiteral("select r.* from responsable r, individu i  where ") + LiensResponsables +
               QStringLiteral(" and i.id=:ID"),
           id, QStringLiteral("SUP_RESPONSABLE"), QStringLiteral(" table : RESPONSABLE"));
    // Has to precede the update below, which stamps the saved row. Its year and quarter are what
    // Restaurer later compares with the current ones to decide on a reset.
    copierTable(QStringLiteral("INDIVIDU"), QStringLiteral("ID"), id);
    executer(QStringLiteral("update SUP_INDIVIDU set annee=:ANNEE, trimestre=:TRIMESTRE, "
                            "DATE_DELETED=current_timestamp where id=:ID"),
             {annee_, trimestre_, id});
    copierPorteMonnaies(id);
    copier(QStringLiteral("select * from PASSAGE where INDIVIDU=:ID"), id, QStringLiteral("SUP_PASSAGE"),
           QStringLiteral(" table : PASSAGE"), [](TZylClientDataSet& sup, TZylClientDataSet&) {
             // These two columns are emptied in the saved row, so a restored passage comes back
             // without them.
             sup.FieldByName(QStringLiteral("PASSAGE")).Clear();
             sup.FieldByName(QStringLiteral("RESERVATION")).Clear();
           });
    // The columns are named one by one, and the twin is opened on the same list, so other columns
    // of RECONSTATATION are neither saved nor given back.
    const QString reconstatation = QStringLiteral(
        "select id, INDIVIDU, ANNEE,TRIMESTRE,REGIME1,JOUR1,REGIME2,JOUR2,REGIME3,JOUR3 from RECONSTATATION where "
        "individu=");
    copier(reconstatation + QStringLiteral(":ID"), id, QStringLiteral("SUP_RECONSTATATION"),
           QStringLiteral(" Requete : ") + reconstatation + QString::number(id), nullptr,
           QStringLiteral("select id, INDIVIDU, ANNEE,TRIMESTRE,REGIME1,JOUR1,REGIME2,JOUR2,REGIME3,JOUR3 from "
                          "SUP_RECONSTATATION where 1=2"));
    copier(QStringLiteral("select * from ACCES where regroupement=5 and valeur=:ID"), id, QStringLiteral("SUP_ACCES"),
           QStringLiteral(" table : ACCES"));
    copierTable(QStringLiteral("AIDE_INDIV"), QStringLiteral("INDIVIDU"), id);
    copier(QStringLiteral("select PMF.* from PM_FRAIS_DETAIL PMF join porte_monnaie PM on PMF.porte_monnaie=PM.id "
                          "where pm.individu=:ID"),
           id, QStringLiteral("SUP_PM_FRAIS_DETAIL"), QStringLiteral(" table : PM_FRAIS_DETAIL"));
    for (const char* table : {"AIDE_INDIV_PRODUIT", "BOURSES", "BOURSE_INDIV", "CFDETAIL"})
      copierTable(QLatin1String(table), QStringLiteral("INDIVIDU"), id);
    copier(QStringLiteral("select * from frais_lien where REGROUPEMENT=5 and valeur=:ID"), id,
           QStringLiteral("SUP_FRAIS_LIEN"), QStringLiteral(" table : FRAIS_LIEN"));
    copierTable(QStringLiteral("PHOTOCOPIEUR_INDIV"), QStringLiteral("INDIVIDU"), id);
    copier(QStringLiteral("select PP.* from PASSAGE_PHOTOCOPIE PP join PASSAGE P on PP.Passage=p.id where "
                          "p.individu=:ID"),
           id, QStringLiteral("SUP_PASSAGE_PHOTOCOPIE"), QStringLiteral(" table : PASSAGE_PHOTOCOPIE"));
    copierFinances(id);
    // His personal suspensions (the deletion takes them with him), the
    // grouping suspensions switched off for him, and the rows of his that
    // go by their references: calendar, late arrivals and tickets, family
    // quotient justifications.
    copier(QStringLiteral("select * from SUSPENSION where regroupement=5 and valeur=:ID"), id,
           QStringLiteral("SUP_SUSPENSION"), QStringLiteral(" table : SUSPENSION"));
    copierTable(QStringLiteral("SUSPENSION_INACTIF"), QStringLiteral("INDIVIDU"), id);
    for (const char* table : TablesSansId) copierTable(QLatin1String(table), QStringLiteral("INDIVIDU"), id);
    copierTable(QStringLiteral("OGIL_INDIVIDU"), QStringLiteral("INDIVIDU"), id);
    // The deletion comes after the last copy and depends on the flag: one table that failed is
    // enough to keep him. With `supprimer` false, the caller does the deleting.
    if (supprimer && !erreur_) executer(QStringLiteral("delete from INDIVIDU where id=:ID"), {id});
  });
}

// Saves each individual of the list without deleting any. It returns 1 when the deletion may go
// on, which includes the case where the SUP_ tables are missing and nothing is saved, and 2 when
// it is given up.
int TDeleteIndividuDataMod::SauvegarderIndividus(DataSet& individus) {
  std::optional<TDeleteIndividuDataMod> dm;
  QList<int> ids;
  // Not going on: every one listed stays, so none keeps a backup that would
  // list him among the deleted (the restore window offers those).
  auto abandonner = [&] {
    for (int id : ids) {
      // Caught one by one, so a backup that cannot be removed is logged and does not keep the
      // others from being removed.
      try {
        if (dm) dm->SupprimerSauvegarde(id);
      } catch (const std::exception& e) {
        LogError(QStringLiteral("Suppression de la sauvegarde de l'individu ") + QString::number(id), e);
      }
    }
    return 2;
  };
  try {
    dm.emplace();
    if (!TablesSupPresentes()) return 1;
    bool erreurs = false;
    {
      // The inner block ends the progress display before the error list and the question appear.
      ProgressionEnCours progression(QStringLiteral("Sauvegarde en cours ..."), individus.RecordCount());
      for (individus.First(); !individus.Eof(); individus.Next()) {
        const int id = individus.FieldByName(QStringLiteral("ID")).AsInteger();
        // Noted before the backup starts, so that abandonner also covers the individual on whom an
        // exception occurs.
        ids << id;
        dm->SauvegarderIndividu(id, false);
        progression.Position(individus.RecNo());
        // erreur_ starts again at false for each individual, so it has to be gathered here: an
        // error on the second of five would otherwise be hidden by the success of the fifth.
        erreurs = erreurs || dm->ErreurSauvegarde();
      }
    }
    if (!erreurs) return 1;
    if (affichageLignes) affichageLignes(dm->GetErreurs(), QStringLiteral("Liste des erreurs de sauvegarde"));
    // Answering yes returns 1 even though some tables were not saved; answering no removes the
    // backups made in this run.
    if (AfficheMessageDlg(QStringLiteral("Il y a eu des erreurs lors de la sauvegarde des individus avant "
                                         "suppression, Voulez vous continuer  ?"),
                          MessageKind::Question, MsgButton::Oui | MsgButton::Non) == ModalResult::mrNo)
      return abandonner();
    return 1;
  } catch (const std::exception& e) {
    // An unexpected failure (the progress window is closed, the module
    // freed): some may not be saved, so no one is deleted.
    AfficheMessage(QStringLiteral("La sauvegarde des individus avant suppression a échoué : ") + MessageException(e) +
                   QStringLiteral("\rLa suppression est annulée."));
    return abandonner();
  }
}

// The condition is evaluated on the live INDIVIDU table, so this must be called while the
// individuals are still there; once deleted, they would match nothing. It uses the caller's
// dataset, and being noexcept it logs a failure instead of passing it on.
void TDeleteIndividuDataMod::AbandonnerSauvegardes(TZylClientDataSet& requete, const QString& conditionIndividu) noexcept {
  try {
    requete.ExecuteSQL(QStringLiteral("delete from SUP_INDIVIDU where ID in (select ID from INDIVIDU where ") +
                       conditionIndividu + QLatin1Char(')'));
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Suppression des sauvegardes des individus (") + conditionIndividu + QLatin1Char(')'), e);
  } catch (...) {
  }
}

// Removes the main record, the one the restore list reads and Restaurer requires. The next backup
// of the same id clears rows left in the other SUP_ tables through preparer.
void TDeleteIndividuDataMod::SupprimerSauvegarde(int id) {
  executer(QStringLiteral("delete from SUP_INDIVIDU where id=:ID"), {id});
}

// ---------------------------------------------------------------- restore

QString TDeleteIndividuDataMod::pourcentageRefuse(const DataSet& ligne, const QString& table,
                                                 const QStringList& colonnes, int id) {
  // Reports the first column at fault and stops, so a row gives at most one line. Columns that are
  // absent or null are accepted. With TAUX among the columns and a value of 120, the line names
  // the table, TAUX, the amount and the row's id.
  for (const QString& c : colonnes) {
    const Field* f = ligne.FindField(c);
    if (!f || f->IsNull() || PourcentageValide(f->AsMoney())) continue;
    return QStringLiteral("-Pourcentage hors de 0 à 100 : %1.%2 = %3 (ligne %4), la restauration est refusée")
        .arg(table, c, MontantToStr(f->AsMoney()))
        .arg(id);
  }
  return QString();
}

void TDeleteIndividuDataMod::restaurerTable(const QString& source, int id, const QString& table,
                                            const QList<Reference>& references) {
  // Ids written during this restore, kept per table. They tell a row already given back in this
  // run, which is skipped silently, from one that was in the database beforehand, which gets a
  // line.
  QSet<int>& inseres = inseres_[table];
  try {
    ouvrir(*cdsSup_, source, {id});
    TZylClientDataSet& cible = *cds_;
    cible.Close();
    cible.OpenSQL(QStringLiteral("select * from ") + table.toUpper() + QStringLiteral(" where 1=2"));
    // Ids posted in the dataset but not yet applied. The count below asks the database, which does
    // not know them yet, so a second saved row with the same id would pass without this set.
    QSet<int> ajoutes;
    const QStringList pourcentages = ColonnesPourcentage(table);
    for (cdsSup_->First(); !cdsSup_->Eof(); cdsSup_->Next()) {
      const int ligne = cdsSup_->FieldByName(QStringLiteral("ID")).AsInteger();
      // A row saved twice by an older backup is written once.
      if (inseres.contains(ligne) || ajoutes.contains(ligne)) continue;
      if (compter(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where id=:ID"), {ligne}) > 0) {
        // A notice, not a failure: erreur_ stays as it is, the live row is left alone and the
        // restore can still succeed.
        erreurs_ << QStringLiteral("-L'enregistrement existe déjà. Table ") + table;
        continue;
      }
      cible.Append();
      cible.CopyFieldsByNameFrom(*cdsSup_, 0, 0);
      // Each reference names a table and the column pointing to it. If the target is gone, the
      // link is emptied and a line added, so the row can come back without it. Example: LECTEUR 3
      // deleted since the backup leaves the passage restored with a null LECTEUR.
      for (const Reference& r : references) {
        Field& f = cible.FieldByName(r.colonne);
        if (f.IsNull()) continue;
        // The count also sees rows written earlier in the same transaction. A referenced table
        // must therefore be restored first, or a link to a row about to come back would be
        // cleared.
        if (compter(QStringLiteral("select count(*) from ") + r.table + QStringLiteral(" where id=:ID"),
                    {f.AsInteger()}) == 0) {
          f.Clear();
          erreurs_ << r.table + QStringLiteral(" : l'enregistrement n'existe plus");
        }
      }
      // A percentage saved before the database checked them, outside 0 to
      // 100, would be refused by the database: the restore says which.
      if (const QString refus = pourcentageRefuse(cible, table, pourcentages, ligne); !refus.isEmpty()) {
        erreurs_ << refus;
        // The row is dropped and the loop goes on, so all the refused rows of the table are
        // listed; the flag makes Restaurer cancel the whole restore at the end.
        erreur_ = true;
        cible.Cancel();
        continue;
      }
      cible.Post();
      ajoutes.insert(ligne);
    }
    cible.ApplyUpdates(-1);
    // Added once the rows are applied, so after a failure the set does not claim rows that were
    // not written.
    inseres.unite(ajoutes);
  } catch (const std::exception&) {
    annuler(*cds_);
    erreurs_ << QStringLiteral("-Erreur récupération table : ") + table;
    erreur_ = true;
  }
}

void TDeleteIndividuDataMod::restaurerSansId(const QString& table, int id) {
  // These tables have no id to compare, so the check is made for the individual as a whole: one
  // live row of his and none of the saved ones is written.
  try {
    // Rows without an id: when he still has rows of his own there (he was
    // not deleted), his saved ones are not written again.
    if (compter(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where individu=:ID"), {id}) > 0) {
      erreurs_ << QStringLiteral("-L'enregistrement existe déjà. Table ") + table;
      return;
    }
    ouvrir(*cdsSup_, QStringLiteral("select * from SUP_") + table + QStringLiteral(" where individu=:ID"), {id});
    TZylClientDataSet& cible = *cds_;
    cible.Close();
    cible.OpenSQL(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=2"));
    for (cdsSup_->First(); !cdsSup_->Eof(); cdsSup_->Next()) {
      cible.Append();
      cible.CopyFieldsByNameFrom(*cdsSup_, 0, 0);
      cible.Post();
    }
    cible.ApplyUpdates(-1);
  } catch (const std::exception&) {
    annuler(*cds_);
    erreurs_ << QStringLiteral("-Erreur récupération table : ") + table;
    erreur_ = true;
  }
}

void TDeleteIndividuDataMod::restaurerPorteMonnaies(int id) {
  // Kept apart from restaurerTable because amounts move between columns on the way back. Failures
  // are handled the same way: a line, the flag, and the next table.
  try {
    ouvrir(*cdsSup_, QStringLiteral("select * from SUP_PORTE_MONNAIE where individu=:ID"), {id});
    TZylClientDataSet& cible = *cds_;
    cible.Close();
    cible.OpenSQL(QStringLiteral("select * from PORTE_MONNAIE where 1=2"));
    QSet<int> ajoutes;
    for (cdsSup_->First(); !cdsSup_->Eof(); cdsSup_->Next()) {
      const auto champ = [&](const char* nom) -> Field& { return cdsSup_->FieldByName(QLatin1String(nom)); };
      const int ligne = champ("ID").AsInteger();
      if (ajoutes.contains(ligne)) continue;
      if (compter(QStringLiteral("select count(*) from PORTE_MONNAIE where id=:ID"), {ligne}) > 0) {
        erreurs_ << QStringLiteral("-L'enregistrement existe déjà. Table PORTE_MONNAIE");
        continue;
      }
      cible.Append();
      cible.CopyFieldsByNameFrom(*cdsSup_, 0, 0);
      // The twin's MONTANT_CLOTURE is the balance at deletion for this
      // quarter's flat rate; a backup older than the wallet's own column
      // has nothing better.
      if (const Field* propre = cdsSup_->FindField(QStringLiteral("MONTANT_CLOTURE_PM")); propre && !propre->IsNull())
        cible.FieldByName(QStringLiteral("MONTANT_CLOTURE")).SetValue(propre->Value());
      const Money bourses = champ("BOURSES_CALCUL").AsMoney();
      const Money aides = champ("AIDES_CALCUL").AsMoney();
      // True when the wallet is not of the current year and quarter. With 2024 and 2 as current,
      // 2024/1 and 2023/2 are both another period.
      const bool autrePeriode =
          !(champ("ANNEE").AsInteger() == annee_ && champ("TRIMESTRE").AsInteger() == trimestre_);
      // A past restaurant wallet takes the amounts computed at backup as its final ones. Saved in
      // quarter 1 with BOURSES_CALCUL at 40 and restored in quarter 2, it gets BOURSES 40.
      // Restored within quarter 1 it keeps its own BOURSES. An amount of zero overwrites nothing.
      if ((!bourses.isZero() || !aides.isZero()) && champ("SERVICE").AsInteger() == 1 && autrePeriode) {
        if (!bourses.isZero()) cible.FieldByName(QStringLiteral("BOURSES")).SetAsMoney(bourses);
        if (!aides.isZero()) cible.FieldByName(QStringLiteral("AIDES")).SetAsMoney(aides);
      }
      cible.Post();
      ajoutes.insert(ligne);
    }
    cible.ApplyUpdates(-1);
    inseres_[QStringLiteral("PORTE_MONNAIE")].unite(ajoutes);
    // Needs the rows applied above. It concerns all his service 1 wallets outside the current
    // period, including any that were already in the database, and leaves the current quarter's
    // wallet as it was restored.
    executer(QStringLiteral("update PORTE_MONNAIE set ISCLOTURER=1 where service=1  and individu=:ID and not "
                            "(annee=:ANNEE and trimestre=:TRIMESTRE)"),
             {id, annee_, trimestre_});
  } catch (const std::exception& e) {
    annuler(*cds_);
    erreurs_ << QStringLiteral("-Erreur récupération table : PORTE_MONNAIE : ") + MessageException(e);
    erreur_ = true;
  }
}

void TDeleteIndividuDataMod::restaurerFinances(int id) {
  try {
    // Two copies of the id, one for the receipts he paid and one for those with a line on his
    // wallets.
    ouvrir(*cdsSup_, QStringLiteral("select f.* from SUP_FINANCES f where ") + FinancesSauvegardees, {id, id});
    TZylClientDataSet& cible = *cds_;
    cible.Close();
    cible.OpenSQL(QStringLiteral("select * from FINANCES where 1=2"));
    QSet<int>& notes = inseres_[QStringLiteral("FINANCES")];
    QSet<int> ajoutes;
    for (cdsSup_->First(); !cdsSup_->Eof(); cdsSup_->Next()) {
      const int finance = cdsSup_->FieldByName(QStringLiteral("ID")).AsInteger();
      if (notes.contains(finance) || ajoutes.contains(finance)) continue;
      if (compter(QStringLiteral("select count(*) from FINANCES where id=:ID"), {finance}) > 0) {
        // The receipt stayed: its link to him is put back (a refusal is the
        // table's error, as for its rows).
        executer(QStringLiteral("update FINANCES set INDIVIDU=:INDIVIDU where ID=:ID and INDIVIDU is null"),
                 {cdsSup_->FieldByName(QStringLiteral("INDIVIDU")).Value(), finance});
        // Counted as handled, so a second saved row of the same receipt does not repeat the
        // update.
        ajoutes.insert(finance);
        continue;
      }
      cible.Append();
      cible.CopyFieldsByNameFrom(*cdsSup_, 0, 0);
      // The payer may be gone since (a brother deleted in turn).
      Field& payeur = cible.FieldByName(QStringLiteral("INDIVIDU"));
      // Asks the database, so INDIVIDU must be restored before the receipts: his own receipts
      // would otherwise lose their payer.
      if (!payeur.IsNull() &&
          compter(QStringLiteral("select count(*) from INDIVIDU where id=:ID"), {payeur.AsInteger()}) == 0) {
        payeur.Clear();
        erreurs_ << QStringLiteral("INDIVIDU : l'enregistrement n'existe plus");
      }
      cible.Post();
      ajoutes.insert(finance);
    }
    cible.ApplyUpdates(-1);
    notes.unite(ajoutes);
  } catch (const std::exception& e) {
    annuler(*cds_);
    erreurs_ << QStringLiteral(" Table Finances non récupérée - (") + MessageException(e) + QLatin1Char(')');
    erreur_ = true;
  }
  // Lines come after the receipts and wallets they join. This call is outside the try, so it runs
  // even when the receipts failed, and its own errors are added to the list.
  restaurerTable(QStringLiteral("select v.* from sup_ventilation v join sup_porte_monnaie pm on "
                                "v.porte_monnaie=pm.id where pm.individu=:ID"),
                 id, QStringLiteral("VENTILATION"), {{QStringLiteral("COMPTE"), QStringLiteral("COMPTE")}});
}

// Called when the backup dates from another quarter than the current one. The first group of
// statements applies in that case; the second is added when the backup's year is earlier. A backup
// of 2024/1 restored in 2024/2 goes through the first alone, one of 2023/3 restored in 2024/1
// through both. A refused statement raises and undoes the restore.
void TDeleteIndividuDataMod::reinitialiser(int id, bool anneePrecedente) {
  executer(QStringLiteral("UPDATE BOURSE_INDIV set JOURS=90, DEDUCTION_TYPE=0, DEDUCTION_MONTANT=null where "
                          "INDIVIDU=:ID"),
           {id});
  // Removes his other scholarships whose definition has a REAFFECT_AUTO different from 1; those
  // set to 1 stay for the new period.
  executer(QStringLiteral(" delete from bourses where autre_bourse = 1  and INDIVIDU=:ID and bourse in ") +
               QStringLiteral(" (select Id from BOURSES_DEF where reaffect_auto <> 1) "),
           {id});
  // Here a null REAFFECT_AUTO counts like 0. It has to be asked for explicitly, since a comparison
  // with null matches nothing in SQL.
  executer(QStringLiteral("update BOURSE_INDIV set REDUCTION_BOURSES_DEF=null where INDIVIDU=:ID and "
                          "REDUCTION_BOURSES_DEF in ") +
               QStringLiteral("(select id from BOURSES_DEF where REDUCTION is not null and (REAFFECT_AUTO=0 or "
                              "REAFFECT_AUTO is null))"),
           {id});
  executer(QStringLiteral(" update BOURSES set traiter = 0 where INDIVIDU=:ID"), {id});
  // For wallets outside service 1, the latest year of each service is moved to the current one.
  // With wallets of 2022 and 2023 in service 2 and 2024 as the current year, the 2023 one becomes
  // 2024 and the 2022 one stays. The maximum is taken over his own wallets, hence the second id.
  executer(QStringLiteral("update PORTE_MONNAIE PM set annee=:ANNEE where service<>1 and individu=:ID and "
                          "annee=(select max(annee) from PORTE_MONNAIE PM2 where service<>1 and individu=:ID2 and "
                          "PM.service=PM2.service)"),
           {annee_, id, id});
  if (!anneePrecedente) return;
  // From here on, what applies to a backup of an earlier year. This update repeats JOURS and the
  // deduction and also clears REDOUBLANT, the quotients and any remaining reduction.
  executer(QStringLiteral("UPDATE BOURSE_INDIV set JOURS=90, REDOUBLANT=0, PAYE_EXCEDANT=1, DEDUCTION_TYPE=0, "
                          "DEDUCTION_MONTANT=null  ,quotient1=0, quotient2=0, quotient3=0, quotient4=0, "
                          "REDUCTION_BOURSES_DEF=null  where INDIVIDU=:ID"),
           {id});
  // Detaches his aids from their wallets before the next statement deletes those up to the current
  // year; aids of a later year remain, without a wallet.
  executer(QStringLiteral("update AIDE_INDIV set PORTE_MONNAIE=null where individu=:ID"), {id});
  executer(QStringLiteral("delete from AIDE_INDIV where annee <= :ANNEE and individu=:ID"), {annee_, id});
  executer(QStringLiteral(" delete from RECONSTATATION where individu=:ID"), {id});
  // An older database has no consumption limit.
  if (ColonneExiste(BoundAttachment(*cds_), QStringLiteral("INDIVIDU"), QStringLiteral("LIMITE_CONSO")))
    executer(QStringLiteral("update INDIVIDU set limite_conso=0 where id=:ID"), {id});
}

// True when a live individual has this id but another name or creation date than the saved one.
// With no live row the join is empty and the answer is false, the usual case after a deletion; the
// same name and date mean he is still there himself.
bool TDeleteIndividuDataMod::autreIndividu(int id) {
  ouvrir(*cdsSelect_,
         QStringLiteral("select count(*) from INDIVIDU i join SUP_INDIVIDU s on s.ID = i.ID where i.ID = :ID and "
                        "(i.NOM is distinct from s.NOM or i.DATE_CREATE is distinct from s.DATE_CREATE)"),
         {id});
  const bool autre = cdsSelect_->Fields(0).AsInteger() > 0;
  cdsSelect_->Close();
  return autre;
}

// Looks for a saved row whose id now belongs to someone else's live row and returns the line to
// show for it, or an empty text. It stops at the first table with a conflict and names the lowest
// id there.
QString TDeleteIndividuDataMod::identifiantReutilise(int id) {
  for (const RangeesSauvegardees& r : Identifiants) {
    const QString table = QLatin1String(r.table);
    // The id is passed twice for the receipts' query; for the others setParams leaves the second
    // value out.
    ouvrir(*cdsSelect_,
           QStringLiteral("select first 1 s.ID from ") + QLatin1String(r.sauvegarde) +
               QStringLiteral(" and exists(select 1 from ") + table + QStringLiteral(" t where t.ID = s.ID and (") +
               QLatin1String(r.autre) + QStringLiteral(")) order by s.ID"),
           {id, id});
    const QString ligne = cdsSelect_->IsEmpty() ? QString() : cdsSelect_->Fields(0).AsString();
    cdsSelect_->Close();
    if (!ligne.isEmpty())
      return QStringLiteral("-L'identifiant ") + ligne +
             QStringLiteral(" est celui d'une ligne d'un autre individu. Table ") + table;
  }
  return QString();
}

// Returns true when the restore is committed and false when it is refused or cancelled, with the
// reasons in erreurs_. A direct statement that fails, as in the resets, is raised again instead.
// All the checks on ids come before the transaction opens, so a refusal there has written nothing.
bool TDeleteIndividuDataMod::Restaurer(int id, bool supprimerSauvegarde) {
  ProgressionEnCours progression(QStringLiteral("Restauration en cours ..."), 0, true);
  erreur_ = false;
  // Starts a new count of the ids written. Ids left from an earlier restore would make its rows
  // look already done.
  inseres_.clear();
  ouvrir(*cdsSelect_,
         QStringLiteral("select nom|| ' '|| coalesce(prenom,' ')|| 'Badge'|| coalesce(badge,' ') from sup_individu "
                        "where id=:ID"),
         {id});
  const bool sauvegardee = !cdsSelect_->IsEmpty();
  libelle_ = sauvegardee ? cdsSelect_->Fields(0).AsString() : QString();
  cdsSelect_->Close();
  // No backup of his any more (restored or dropped since the list was read):
  // nothing to give back, which is no success.
  if (!sauvegardee) {
    erreurs_ << QStringLiteral("-Aucune fiche supprimée n'a l'identifiant ") + QString::number(id) +
                    QStringLiteral(". Table SUP_INDIVIDU");
    erreurs_ << LigneAnnulee;
    erreur_ = true;
    return false;
  }
  // Read from the saved row, which may be deleted at the end, and compared with the parameters as
  // they are now in the database.
  const bool ceTrimestre =
      compter(QStringLiteral(" select count(*) as N from sup_individu where id=:ID and annee=(select ANNEECOURANTE "
                             "from PARAMETRES_GENERAUX)  and trimestre=(select TRIMESTRECOURANT from "
                             "PARAMETRES_GENERAUX)"),
              {id}) > 0;
  // Earlier year, not just another quarter: this decides whether the second half of reinitialiser
  // runs.
  const bool anneePrecedente =
      compter(QStringLiteral(" select count(*) as N from sup_individu where id=:ID and annee<(select ANNEECOURANTE "
                             "from PARAMETRES_GENERAUX) "),
              {id}) > 0;
  // His id now carries someone else: his rows must not join that person.
  if (autreIndividu(id)) {
    erreurs_ << QStringLiteral("-L'identifiant ") + QString::number(id) +
                    QStringLiteral(" est celui d'un autre individu. Table INDIVIDU");
    erreurs_ << LigneAnnulee;
    erreur_ = true;
    return false;
  }
  // Nor one of his rows whose id now carries someone else's row (ids taken
  // again by the generators): his lines would hang off that row.
  if (const QString conflit = identifiantReutilise(id); !conflit.isEmpty()) {
    erreurs_ << conflit;
    erreurs_ << LigneAnnulee;
    erreur_ = true;
    return false;
  }

  SqlConnection* connexion = cds_->BoundSQLConnection();
  if (!connexion) throw Error(QStringLiteral("La restauration demande une connexion SQL"));
  // From here the writes belong to this guard. Leaving the method without reaching commit, by a
  // return or an exception, cancels them all.
  WriteGuard transaction(*connexion);
  Transaction& tr = transaction.transaction();
  const QString liens = LiensResponsables;
  try {
    // Guardians come first, since INDIVIDU points to them in five columns. One who still exists,
    // because a brother has him too, gives a line and is left as he is.
    restaurerTable(QStringLiteral("select r.* from sup_responsable r, sup_individu i  where ") + liens +
                       QStringLiteral(" and i.id=:ID"),
                   id, QStringLiteral("RESPONSABLE"),
                   {{QStringLiteral("ville"), QStringLiteral("DOMICILIATION")},
                    {QStringLiteral("ville"), QStringLiteral("COMPENSATION")},
                    {QStringLiteral("MODE_REGLEMENT"), QStringLiteral("MODE")},
                    {QStringLiteral("ORGANISME_BANCAIRE"), QStringLiteral("ORGANISME")}});
    // The references are checked against the guardians just written above. A regime, division or
    // establishment removed since the backup is emptied instead of blocking his return.
    restaurerTable(QStringLiteral("select * from SUP_INDIVIDU where ID=:ID"), id, QStringLiteral("INDIVIDU"),
                   {{QStringLiteral("RESPONSABLE"), QStringLiteral("RESPONSABLE")},
                    {QStringLiteral("RESPONSABLE"), QStringLiteral("RESPONSABLE2")},
                    {QStringLiteral("RESPONSABLE"), QStringLiteral("RESPONSABLE_BOURSE")},
                    {QStringLiteral("RESPONSABLE"), QStringLiteral("RESPONSABLE_PRELEV")},
                    {QStringLiteral("RESPONSABLE"), QStringLiteral("RESPONSABLE_PRELEV2")},
                    {QStringLiteral("REGIME"), QStringLiteral("REGIME")},
                    {QStringLiteral("DIVISION"), QStringLiteral("DIVISION")},
                    {QStringLiteral("ETABLISSEMENT"), QStringLiteral("ETABLISSEMENT")},
                    {QStringLiteral("REGIME"), QStringLiteral("REGIME_NEXT_TRIMESTRE")}});
    {
      // Tied to the guard's transaction and alive for this block alone. The braces matter:
      // INDIVIDU above and ACCES further down are written outside it.
      SansTriggers sans(tr);
      restaurerPorteMonnaies(id);
    }
    {
      SansTriggers sans(tr);
      restaurerTable(QStringLiteral("select * from SUP_PASSAGE where individu=:ID"), id, QStringLiteral("PASSAGE"),
                     {{QStringLiteral("PRESTATION"), QStringLiteral("PRESTATION")},
                      {QStringLiteral("LECTEUR"), QStringLiteral("LECTEUR")},
                      {QStringLiteral("REGIME"), QStringLiteral("REGIME")}});
    }
    {
      SansTriggers sans(tr);
      restaurerTable(QStringLiteral("select * from SUP_RECONSTATATION where individu=:ID"), id,
                     QStringLiteral("RECONSTATATION"),
                     {{QStringLiteral("REGIME"), QStringLiteral("REGIME1")},
                      {QStringLiteral("REGIME"), QStringLiteral("REGIME2")},
                      {QStringLiteral("REGIME"), QStringLiteral("REGIME3")}});
    }
    restaurerTable(QStringLiteral("select * from SUP_ACCES where regroupement=5 and valeur=:ID"), id,
                   QStringLiteral("ACCES"),
                   {{QStringLiteral("TARIF"), QStringLiteral("TARIF")},
                    {QStringLiteral("PRESTATION"), QStringLiteral("PRESTATION")}});
    // Before PM_FRAIS_DETAIL, whose FRAIS_LIEN column is checked against this table and would be
    // emptied if the rows were not back yet.
    restaurerTable(QStringLiteral("select * from SUP_FRAIS_LIEN where REGROUPEMENT=5 and valeur=:ID"), id,
                   QStringLiteral("FRAIS_LIEN"), {});
    {
      SansTriggers sans(tr);
      // Wallets and FRAIS_LIEN are already written. These rows must in turn precede
      // AIDE_INDIV_PRODUIT, which refers to them.
      restaurerTable(QStringLiteral("select PMF.* from SUP_PM_FRAIS_DETAIL PMF join sup_porte_monnaie PM on "
                                    "PMF.porte_monnaie=PM.id where pm.individu=:ID"),
                     id, QStringLiteral("PM_FRAIS_DETAIL"),
                     {{QStringLiteral("FRAIS_LIEN"), QStringLiteral("FRAIS_LIEN")}});
    }
    {
      SansTriggers sans(tr);
      // PORTE_MONNAIE is checked here, so an aid whose wallet did not come back is restored
      // without it rather than refused.
      restaurerTable(QStringLiteral("select * from SUP_AIDE_INDIV where individu=:ID"), id,
                     QStringLiteral("AIDE_INDIV"),
                     {{QStringLiteral("PORTE_MONNAIE"), QStringLiteral("PORTE_MONNAIE")},
                      {QStringLiteral("AIDES"), QStringLiteral("AIDE")}});
    }
    {
      SansTriggers sans(tr);
      restaurerTable(QStringLiteral("select * from SUP_AIDE_INDIV_PRODUIT where individu=:ID"), id,
                     QStringLiteral("AIDE_INDIV_PRODUIT"),
                     {{QStringLiteral("PM_FRAIS_DETAIL"), QStringLiteral("PM_FRAIS_DETAIL")},
                      {QStringLiteral("PORTE_MONNAIE"), QStringLiteral("PORTE_MONNAIE")},
                      {QStringLiteral("AIDES"), QStringLiteral("AIDE")}});
    }
    restaurerTable(QStringLiteral("select * from SUP_BOURSES where individu=:ID"), id, QStringLiteral("BOURSES"),
                   {{QStringLiteral("BOURSES_DEF"), QStringLiteral("BOURSE")}});
    restaurerTable(QStringLiteral("select * from SUP_BOURSE_INDIV where individu=:ID"), id,
                   QStringLiteral("BOURSE_INDIV"),
                   {{QStringLiteral("BOURSES_DEF"), QStringLiteral("REDUCTION_BOURSES_DEF")}});
    restaurerTable(QStringLiteral("select * from SUP_CFDETAIL where individu=:ID"), id, QStringLiteral("CFDETAIL"), {});
    restaurerTable(QStringLiteral("select * from SUP_PHOTOCOPIEUR_INDIV where individu=:ID"), id,
                   QStringLiteral("PHOTOCOPIEUR_INDIV"), {{QStringLiteral("TARIF"), QStringLiteral("PRESTATION")}});
    {
      SansTriggers sans(tr);
      // The owner is found through the saved passages, and the passages themselves were restored
      // further up.
      restaurerTable(QStringLiteral("select * from SUP_PASSAGE_PHOTOCOPIE where passage in (select id from "
                                    "sup_passage where individu=:ID)"),
                     id, QStringLiteral("PASSAGE_PHOTOCOPIE"), {});
    }
    {
      SansTriggers sans(tr);
      // After the wallets and INDIVIDU: receipts look up their payer, and the lines that follow
      // them need the wallets.
      restaurerFinances(id);
    }
    restaurerTable(QStringLiteral("select * from SUP_SUSPENSION where regroupement=5 and valeur=:ID"), id,
                   QStringLiteral("SUSPENSION"), {});
    // After SUSPENSION, so that a reference to one of his own suspensions restored just above
    // still finds its row.
    restaurerTable(QStringLiteral("select * from SUP_SUSPENSION_INACTIF where individu=:ID"), id,
                   QStringLiteral("SUSPENSION_INACTIF"), {{QStringLiteral("SUSPENSION"), QStringLiteral("SUSPENSION")}});
    for (const char* table : TablesSansId) restaurerSansId(QLatin1String(table), id);
    restaurerTable(QStringLiteral("select * from SUP_OGIL_INDIVIDU where individu=:ID"), id,
                   QStringLiteral("OGIL_INDIVIDU"), {});
    // Comes last because it works on the rows restored above. Within the same quarter his data
    // come back as they were saved, without a reset.
    if (!ceTrimestre) reinitialiser(id, anneePrecedente);
  } catch (const std::exception& e) {
    // A raised statement (a reset): everything goes back, the backup stays.
    erreurs_ << QStringLiteral("-") + MessageException(e);
    erreurs_ << LigneAnnulee;
    erreur_ = true;
    throw;
  }
  // Reached when one or more tables failed without raising. The remaining tables were still tried,
  // so the list shows all the failures found, although none of the rows are kept.
  if (erreur_) {
    erreurs_ << LigneAnnulee;
    return false;  // the guard rolls back
  }
  // Inside the transaction, so the backup disappears together with the success of the restore and
  // survives if the commit fails.
  if (supprimerSauvegarde) executer(QStringLiteral("delete from SUP_INDIVIDU where id=:ID"), {id});
  transaction.commit();
  return true;
}

// Returns the id that was handed to Restaurer, or 0 when no one was chosen. An id above 0 skips
// the choice window and needs no callback.
int TDeleteIndividuDataMod::ChoisirEtRestaurer(bool supprimerSauvegarde, int id) {
  if (id <= 0) {
    if (!choixFiche) throw Error(QStringLiteral("Aucune fenêtre de choix des fiches supprimées"));
    TZylClientDataSet& liste = *cdsSelect_;
    liste.OpenSQL(
        QStringLiteral("select nom , prenom, badge,DATE_DELETED as Date_sup, ID from SUP_INDIVIDU order by nom, prenom "));
    id = choixFiche(liste, QStringLiteral("Fiches supprimées"));
    // cdsSelect_ has to be released here: Restaurer uses it straight away for its own queries.
    liste.Close();
    if (id <= 0) return 0;
  }
  Restaurer(id, supprimerSauvegarde);
  return id;
}
