#pragma once
// The guardian row of one role of an individual (a RESPONSABLE row whose ID
// the individual's column of that role holds), as the guardian frame
// loads, creates, saves and cancels it. A row whose ID is 0 stands for "no
// guardian" and is never written.
#include <QtCore/QString>

class DataSet;
class TZylClientDataSet;

// Opens the role's dataset on the individual's guardian, or on the empty
// row of ID 0 when the link is null.
void ChargerResponsable(TZylClientDataSet& responsable, const DataSet& individu, const QString& colonne);
// Opens the role's dataset on the empty row of ID 0 ("no guardian").
void OuvrirResponsableVide(TZylClientDataSet& responsable);
// Without `force` and with a linked guardian: the row goes into edit.
// Otherwise a new row with a new id of "Responsable" (drawn through
// `scratch`), the id written into the individual's column (the individual
// being edited), NoPrintCourrier 1 for the second legal guardian and 0 for
// the others when the column exists. Returns true when a row was made.
bool EditerOuCreerResponsable(TZylClientDataSet& responsable, DataSet& individu, const QString& colonne, bool force,
                              TZylClientDataSet& scratch);
// A guardian row made for an empty role when the file went into edit
// (EditerOuCreerResponsable), in which nothing was typed (`rib` empty too):
// the row is cancelled, the individual's column gets back what it held, and
// true. Any other row is left as it is, false.
bool AbandonnerResponsableVide(TZylClientDataSet& responsable, DataSet& individu, const QString& colonne,
                               const QString& rib);
// ID 0: the pending row is cancelled, nothing written, false. Otherwise an
// empty TIRE_BENEFICIAIRE takes RESPONSABLE, RIB takes `rib` (the bank
// edit's text without its separators), the row is posted and applied with
// no error limit. No commit of its own: inside a transaction the caller has
// open on the connection, the row is written in it.
bool EnregistrerResponsable(TZylClientDataSet& responsable, const QString& rib);
// A guardian holding two roles of the individual is read by two roles'
// datasets: what `source` changed on that row (its pending edit or posted
// change, RIB aside: the bank edit carries it) is put into `cible`, which
// is put in edit, except a field `cible` changed too (its own value kept).
// True when a field was taken.
bool ReprendreModifications(const DataSet& source, TZylClientDataSet& cible);
// The current edit and every pending change dropped.
void AnnulerResponsable(TZylClientDataSet& responsable);
// A bank identifier read for the guardian: RIB := text and BIC := the BIC
// the BIC table proposes for it (when the program has that table). A row
// being edited only takes the values; a browsed row is put in edit, posted
// and applied at once.
void AppliquerRIBResponsable(TZylClientDataSet& responsable, const QString& texte);

// "l'IBAN du responsable est invalide" / "le RIB du responsable est invalide"
// (`libelle`: the edit's kind with its article).
QString MessageIdentifiantInvalide(const QString& libelle);
// A refused identifier's message asked back: modify it?
QString QuestionModifierIdentifiant(const QString& message);
// The BIC the program's BIC table proposes for a bank identifier; "" without
// a table, for an unknown branch or a text it cannot read.
QString BICPropose(const QString& texte);
// The BIC of the row after a bank identifier was typed: without `ecraser`
// only an empty BIC is filled, with the proposal when there is one (an empty
// identifier empties it); with `ecraser` the proposal always replaces it.
// The row is put in edit first. Nothing without a BIC column. True when the
// field changed.
bool ProposerBIC(DataSet& responsable, const QString& texte, bool ecraser);
