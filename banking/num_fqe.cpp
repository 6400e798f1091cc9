/*
 * Numbers the receipts sheets, validates them in the database and deletes their numbering rows.
 * Charger fills a TNumFQE with the last numbers, the modes and, per establishment, the latest
 * sheets; labels and next numbers are then computed from that memory alone. ValiderFiche reloads
 * it under the lock, compares the result with the preview, stamps the receipts and inserts the
 * numbering rows in one transaction. Enregistrer has to run before Enregistre, because both derive
 * the rank from the same memory and the second moves it forward.
 */
#include "banking/num_fqe.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/named_lock.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <algorithm>

namespace {
// An invalid value counts as 0, so an empty table never wins a maximum and a database without any
// sheet starts at number 1.
int entier(const QVariant& v) { return v.isValid() ? v.toInt() : 0; }
}  // namespace

int TNumFQE::PlusGrandNumero(Transaction& tr) {
  // With 41 in NUM_FQE_AN, 43 in FINANCES and 42 in VENTILATION the result is 43, and the next
  // sheet is 44.
  int n = std::max({entier(selectValue(tr, S("select max(n.NUM_FQE) from NUM_FQE_AN n"))),
                    entier(selectValue(tr, S("select max(f.NUM_FQE) from FINANCES f"))),
                    entier(selectValue(tr, S("select max(v.NUM_FQE) from VENTILATION v")))});
  // An older database keeps its last number in PARAMETRES_GENERAUX: read,
  // never dropped (that DDL fails while other workstations are attached).
  if (ColonneExiste(tr, S("PARAMETRES_GENERAUX"), S("NUM_FQE")))
    n = std::max(n, entier(selectValue(tr, S("select max(pg.NUM_FQE) from PARAMETRES_GENERAUX pg"))));
  return n;
}

void TNumFQE::Charger(Attachment& att) {
  Transaction tr(att, Isolation::ReadOnly);
  Charger(tr);
  tr.commit();
}

void TNumFQE::Charger(Transaction& tr) {
  DernierNumFQE = PlusGrandNumero(tr);
  // Reset before the reads: when one of them fails, the mode stays off or the rank stays 0 instead
  // of keeping the value of an earlier load.
  ParAnnee = false;
  DernierNumAn = 0;
  try {
    ParAnnee = entier(selectValue(tr, S("select pg.NUM_FQE_USE_AN from PARAMETRES_GENERAUX pg"))) == 1;
    // A year without any sheet gives 0 here, so its first rank is 1.
    DernierNumAn = entier(selectValue(tr, S("select max(n.NUM_AN) from NUM_FQE_AN n where n.ANNEE = ?"), {Annee()}));
  } catch (const std::exception&) {
  }
  ParEtablissement = false;
  // Kept apart from the block above, so a failure on the yearly numbering does not prevent this
  // mode from being read.
  try {
    ParEtablissement = entier(selectValue(tr, S("select pg.NUM_FQE_ETAB from PARAMETRES_GENERAUX pg"))) == 1;
  } catch (const std::exception&) {
  }
  if (ParEtablissement) ChargerEtablissements(tr);
}

void TNumFQE::ChargerEtablissements(Transaction& tr) {
  // The ticks are carried over by id while the list is rebuilt. NbEtabSelectionnes and
  // EtabSelectionne are not recounted here; that takes a call to MarquerEtabSelectionnes.
  QList<int> marques;
  for (const Etab& e : Etablissements)
    if (e.selected) marques << e.id;
  Etablissements.clear();
  {
    Statement s(tr, S("select e.ID, e.DESIGNATION from ETABLISSEMENT e order by e.ID"));
    s.open();
    while (s.next()) {
      Etab e;
      e.id = s.value(0).toInt();
      e.etabDes = s.value(1).toString();
      e.designation = e.etabDes;
      e.annee = Annee();
      e.selected = marques.contains(e.id);
      Etablissements << e;
    }
  }
  // Each establishment's latest sheet, kept when it is of this year.
  Statement s(tr, S("select n.NUM_FQE, n.NUM_AN, n.DATE_FQE from NUM_FQE_AN n where n.ETABLISSEMENT = ? "
                    "and n.NUM_FQE = (select max(n2.NUM_FQE) from NUM_FQE_AN n2 where n2.ETABLISSEMENT = ?) "
                    "and n.ANNEE = ?"));
  // The inner maximum covers all years and the year is tested afterwards. An establishment whose
  // latest sheet is number 57 of last year returns no row, so it keeps zeros and its plain
  // designation.
  for (Etab& e : Etablissements) {
    s.setParam(0, e.id);
    s.setParam(1, e.id);
    s.setParam(2, Annee());
    s.open();
    if (s.next()) {
      e.num_fqe = entier(s.value(0));
      e.num_an = entier(s.value(1));
      if (s.value(2).isValid()) e.date_fqe = s.value(2).value<DateTime>();
      e.designation = GetLibelleEtab(e);
    }
    s.close();
  }
}

QString TNumFQE::GetLibelleEtab(const Etab& e) const {
  // A sheet numbered 345 with rank 12 in 2024 gives "etab : 2024 / 12" in yearly mode and "etab :
  // 345" otherwise.
  if (e.num_fqe <= 0 && e.num_an <= 0) return e.etabDes;
  if (ParAnnee) return e.etabDes + S(" : ") + QString::number(e.annee) + S(" / ") + QString::number(e.num_an);
  return e.etabDes + S(" : ") + QString::number(e.num_fqe);
}

QStringList TNumFQE::Libelles() const {
  QStringList l;
  for (const Etab& e : Etablissements) l << e.designation;
  return l;
}

void TNumFQE::MarquerEtabSelectionnes(const QList<int>& ids) {
  NbEtabSelectionnes = 0;
  EtabSelectionne = 0;
  for (Etab& e : Etablissements) e.selected = false;
  for (int id : ids) {
    if (id <= 0) continue;
    for (Etab& e : Etablissements) {
      // The second test stops an id given twice from being counted twice: with 3 and 5 known, {3,
      // 3, 0} counts one establishment and {3, 5} counts two.
      if (e.id != id || e.selected) continue;
      e.selected = true;
      ++NbEtabSelectionnes;
      EtabSelectionne = id;
    }
  }
  // EtabSelectionne means something only when a single establishment is ticked, and it is 0 in the
  // other cases.
  if (NbEtabSelectionnes > 1) EtabSelectionne = 0;
}

QString TNumFQE::GetProchainNumeroFQE() const {
  // A single ticked establishment shows its own sequence: rank 12 in 2024 gives "2024 - 13". With
  // none or several ticked, the common numbers below are used.
  if (ParEtablissement && NbEtabSelectionnes == 1) {
    for (const Etab& e : Etablissements) {
      if (e.id != EtabSelectionne) continue;
      if (ParAnnee) return QString::number(Annee()) + S(" - ") + QString::number(e.num_an + 1);
      return QString::number(e.num_fqe + 1);
    }
  }
  if (ParAnnee) return QString::number(Annee()) + S(" - ") + QString::number(ProchainNumAn());
  return QString::number(ProchainNumFQE());
}

void TNumFQE::Enregistrer(Transaction& tr, int archive, int numero) {
  if (!ParEtablissement) {
    executeSql(tr,
               S("insert into NUM_FQE_AN (NUM_FQE, ANNEE, NUM_AN, DATE_FQE, ID_TABLE_ARCHIVE) "
                 "values (?, ?, ?, current_timestamp, ?)"),
               {numero, Annee(), ProchainNumAn(), archive});
    return;
  }
  // Every ticked establishment gets a row with the same running number but its own next rank. With
  // none ticked, nothing is inserted.
  for (const Etab& e : Etablissements) {
    if (!e.selected) continue;
    executeSql(tr,
               S("insert into NUM_FQE_AN (NUM_FQE, ANNEE, NUM_AN, DATE_FQE, ETABLISSEMENT, ID_TABLE_ARCHIVE) "
                 "values (?, ?, ?, current_timestamp, ?, ?)"),
               {numero, Annee(), e.num_an + 1, e.id, archive});
  }
}

// Repeats in memory what Enregistrer inserted, without reading the database again. Each call adds
// one to the ranks, so it must be made once per recorded sheet.
void TNumFQE::Enregistre(int numero, const DateTime& quand) {
  DernierNumFQE = numero;
  if (!ParEtablissement) {
    DernierNumAn = ProchainNumAn();
    return;
  }
  for (Etab& e : Etablissements) {
    if (!e.selected) continue;
    e.num_fqe = numero;
    e.num_an += 1;
    e.annee = Annee();
    e.date_fqe = quand;
    // Comes last because the label is built from the number, rank and year set just above.
    e.designation = GetLibelleEtab(e);
  }
}

namespace FQE {

QList<QList<int>> Lots(const QList<int>& ids, int taille) {
  QList<QList<int>> lots;
  // 70 ids in lots of 31 give 31, 31 and 8, as mid stops at the end of the list; no ids give no
  // lot. taille must be above 0 or the loop would not advance.
  for (int i = 0; i < ids.size(); i += taille) lots << ids.mid(i, taille);
  return lots;
}

namespace {
// "update <table> set NUM_FQE = ? where ID in (?, ...)", one statement per lot.
QList<int> tamponner(Transaction& tr, const QString& table, const QList<int>& ids, int numero) {
  QList<int> tailles;
  for (const QList<int>& lot : Lots(ids)) {
    QStringList marques;
    // The number comes first because its mark stands in the set clause, ahead of those of the ids.
    // An empty list never gets here, so no statement with an empty "in ()" is built.
    QVariantList valeurs{numero};
    for (int id : lot) {
      marques << S("?");
      valeurs << id;
    }
    executeSql(tr, S("update ") + table + S(" set NUM_FQE = ? where ID in (") + marques.join(S(", ")) + S(")"),
               valeurs);
    tailles << int(lot.size());
  }
  return tailles;
}
}  // namespace

Validation ValiderFiche(SqlConnection& connexion, TNumFQE& num, bool parPeriode, const Selection& sel,
                        const Apercu& apercu, const CopieValidee& copie) {
  Validation r;
  {
    TLock verrou(NomVerrou, &connexion);
    verrou.AddLockRow(S("NUM_FQE_AN"), S("0"));
    if (!verrou.Acquire()) throw Error(MessageVerrou);
    // Declared after the lock is obtained and before the transaction: a refused lock is not
    // released, and on every exit, errors included, the transaction object is destroyed before the
    // lock is let go.
    struct Liberer {
      TLock& v;
      ~Liberer() { v.Release(); }
    } liberer{verrou};

    Attachment& att = connexion.attachment();
    // A snapshot shows the database as it stood when the transaction began, so it must begin after
    // the lock is held; begun earlier, it could miss a sheet that another workstation had just
    // committed.
    Transaction tr(att, Isolation::Snapshot);
    // Under the lock: the numbers and the rows as they stand now.
    const QList<int> marques = [&] {
      QList<int> ids;
      for (const TNumFQE::Etab& e : num.Etablissements)
        if (e.selected) ids << e.id;
      return ids;
    }();
    // Charger rebuilds the establishments' list, which is why the ticked ids were copied first;
    // marking them again also recounts the selection.
    num.Charger(tr);
    if (num.ParEtablissement) num.MarquerEtabSelectionnes(marques);
    const int numero = num.ProchainNumFQE();
    const Empreinte maintenant = LireEmpreinte(tr, parPeriode, sel);
    // If the preview showed 44 and another workstation has validated 44 since, numero is now 45
    // and the validation stops. This comes before reserver, so no archive id is taken for a stale
    // preview.
    if (numero != apercu.numero || !(maintenant == apercu.empreinte)) throw Error(MessageFicheChangee);
    r.numero = numero;
    r.archive = copie.reserver();
    r.lotsVentilation = tamponner(tr, S("VENTILATION"), maintenant.ventilations, numero);
    r.lotsFinances = tamponner(tr, S("FINANCES"), maintenant.finances, numero);
    num.Enregistrer(tr, r.archive, numero);
    tr.commit();
  }
  // Moved only after the commit, so a failed validation does not advance the numbers in memory.
  num.Enregistre(r.numero, DateTime::now());
  // The sheet is validated (and the lock let go): its copy follows.
  EcrireCopieValidee(copie, r.archive, r.numero);
  return r;
}

}  // namespace FQE

namespace FQE {

Modes LireModes(TZylClientDataSet& ds) {
  Modes m;
  try {
    // Only the value 1 turns a mode on. Each mode has its own try, so one that cannot be read
    // leaves the other unaffected.
    m.parAnnee = ds.GetSQLInteger(S("select pg.NUM_FQE_USE_AN from PARAMETRES_GENERAUX pg")) == 1;
  } catch (const std::exception&) {
  }
  try {
    m.parEtablissement = ds.GetSQLInteger(S("select pg.NUM_FQE_ETAB from PARAMETRES_GENERAUX pg")) == 1;
  } catch (const std::exception&) {
  }
  return m;
}

void OuvrirEtablissements(TZylClientDataSet& ds) {
  ds.OpenSQL(S("select e.ID, e.DESIGNATION from ETABLISSEMENT e order by e.DESIGNATION"));
}

void OuvrirNumeros(TZylClientDataSet& ds) {
  ds.OpenSQL(S("select * from NUM_FQE_AN order by etablissement, num_fqe"));
}

void SupprimerNumeros(Attachment& att, const QList<NumeroArchive>& numeros) {
  Transaction tr(att);
  // If one deletion raises, the commit below is not reached, so the list is deleted as a whole or
  // not at all.
  SupprimerNumeros(tr, numeros);
  tr.commit();
}

void SupprimerNumeros(Transaction& tr, const QList<NumeroArchive>& numeros) {
  for (const NumeroArchive& n : numeros) {
    switch (n.lignes) {
      case NumeroArchive::Lignes::Etablissement:
        executeSql(tr, S("delete from NUM_FQE_AN n where n.NUM_FQE = ? and n.ETABLISSEMENT = ?"), {n.numero, n.etab});
        break;
      case NumeroArchive::Lignes::SansEtablissement:
        // In SQL a comparison with null is never true, so rows without an establishment need "is
        // null" and cannot go through the statement above.
        executeSql(tr, S("delete from NUM_FQE_AN n where n.NUM_FQE = ? and n.ETABLISSEMENT is null"), {n.numero});
        break;
      case NumeroArchive::Lignes::Toutes:
        executeSql(tr, S("delete from NUM_FQE_AN n where n.NUM_FQE = ?"), {n.numero});
        break;
    }
  }
}

}  // namespace FQE
