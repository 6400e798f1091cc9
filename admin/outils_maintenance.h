#pragma once
// The rules of the small deletion and repair dialogs of the tools window:
// the definitive deletion of individuals, the movements and passages of a
// period, the cafeteria wallets reset, the photo folder rewrite, the merge
// of homonymous divisions, the undo of the scholarship processing, the
// guardian copy and the purge of the history tables. Each asks its
// question, runs its statements and says it is done; the dialogs
// (admin_ui) gather the selection.
//
//   SupprimerMouvementsPeriode(requete, "Période du 01/01/2025 au 31/01/2025", debut, fin);
//   FusionnerDivisionsHomonymes(requete);           // the designations merged
//
// Every multi-row change is one transaction; the movements and passages go
// past the tables' triggers in that transaction only (SansTriggers), so
// that no workstation sees its triggers switched off and a failure leaves
// nothing switched.
#include "platform/base/date_time.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class TZylClientDataSet;

// Definitive deletion of the picked individuals (no backup, as the tool of
// the test menu has always done): the question, then "delete from individu
// where " + the picking's condition on id. False when refused
// ("Suppression annulée"). With nobody picked the condition is empty and
// the database refuses the statement.
bool SupprimerIndividusDefinitivement(TZylClientDataSet& requete, const QString& condition);

// "Attention : La suppression des mouvements se fait sans mise à jour \r\ndes porte-monnaie"
QString NoteSuppressionMouvements();
QString NoteSuppressionPassages();
// The FINANCES rows (and their lines) whose date_encaissement lies in the
// period. False when refused.
bool SupprimerMouvementsPeriode(TZylClientDataSet& requete, const QString& textePeriode, DateTime debut, DateTime fin);
// The PASSAGE rows of the period, unlinked from their wallets first.
bool SupprimerPassagesPeriode(TZylClientDataSet& requete, const QString& textePeriode, DateTime debut, DateTime fin);

// The where text of the cafeteria reset: the frames' conditions (each
// already a full condition, empty when it restricts nothing) and the two
// status boxes.
QString WhereResetCafeteria(const QStringList& conditionsCadres, bool eleve, bool commensal);
// The question, then the update. False when refused.
bool ResetPorteMonnaieCafeteria(TZylClientDataSet& requete, const QString& where);

// The folder two levels above a photo file ("C:\a\b\c\x.jpg" gives "C:\a\b").
QString DossierPhotoCandidat(const QString& fichier);
// The candidate old folders, each once, in the order met (progress shown).
QStringList DossiersPhotosCandidats(TZylClientDataSet& requete);
// photo_filename with the first occurrence of `ancien` (any case) replaced.
QString RemplacerDossierPhoto(const QString& fichier, const QString& ancien, const QString& nouveau);
// Rewrites every photo path, in one transaction; the number changed.
int ReecrireDossierPhotos(TZylClientDataSet& requete, const QString& ancien, const QString& nouveau);

// Deletes the divisions without individuals, then merges each group of
// divisions of the same designation (exact text) into its first by CYCLE
// then PRIMEENTREE descending: individuals, accesses, suspensions and fee
// lines move to it, the others are deleted. One transaction. Returns the
// designations of the merged divisions (the memo's lines).
QStringList FusionnerDivisionsHomonymes(TZylClientDataSet& requete);

// The undo of the scholarship processing over the individuals of
// `condition` (on INDIVIDU, empty: everyone) and the receipts of the
// period. One transaction; an error rolls back and says so. False when
// refused or failed.
bool AnnulerTraitementBourses(TZylClientDataSet& requete, const QString& condition, DateTime debut, DateTime fin);

// Copies each individual's guardian into his direct-debit guardian
// (`prelevement`) and/or his scholarship guardian (`bourse`), by column
// name (ID excepted). With `nonRenseignes` an existing target is updated
// only when its name is empty. One transaction per column. Raises
// "Sélectionner Bourses ou/et prélèvement" when neither is asked.
void CopierResponsables(TZylClientDataSet& requete, bool prelevement, bool bourse, bool nonRenseignes);

// The history tables' boxes.
struct TTableHistorique {
  QString Libelle;    // the box's caption
  QString Requete;    // followed by the quoted date
  QString Table;      // counted
};
const QList<TTableHistorique>& TablesHistorique();
// "select count(*) from " + table, "0" when the count fails.
QString CompterTableHistorique(TZylClientDataSet& requete, const QString& table);
// Whether the database has the table (an older one lacks H_ACCES).
bool TableHistoriqueExiste(TZylClientDataSet& requete, const QString& table);
// The ticked tables' rows up to the date, in the order of the boxes (the
// dialog recounts, then says "Vidage terminé"). A ticked table the database
// lacks is refused, naming it, before anything is deleted.
void ViderTablesHistorique(TZylClientDataSet& requete, const QList<int>& cochees, DateTime date);
