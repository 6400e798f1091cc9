/*
 * Edits the table linking bank and branch codes to a BIC, through a client dataset owned by a data
 * module. Changes collect in the dataset until appliquer sends them; rouvrir drops whatever is
 * pending and reads the table again. Adding and modifying apply at once, whereas a deletion waits
 * for Valider or Annuler. The BICs of the responsables are changed through the module, after a
 * question to the user. Import applies its rows one by one, and the list methods only return SQL
 * text with its titles.
 */
#include "banking/bic_code_banque.h"
#include "banking/bic_data_module.h"
#include "foundation/common/bic.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_export.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include <QtCore/QRegularExpression>

namespace {
const QString Banque = QStringLiteral("CODE_BANQUE");
const QString Guichet = QStringLiteral("CODE_GUICHET");
const QString Bic = QStringLiteral("BIC");

// The whole trimmed text must be a number; leading zeros are lost, so 00043 gives 43.
int entier(const QString& code) {
  bool ok = false;
  const int n = code.trimmed().toInt(&ok);
  if (!ok) throw Error(QStringLiteral("'") + code + QStringLiteral("' n'est pas un entier valide"));
  return n;
}

// The entry panel's three edits, as the post rule wants them.
void verifierSaisie(const QString& banque, const QString& guichet, const QString& bic) {
  // Runs before the codes are converted, so an empty edit gets the required-fields message rather
  // than the one about integers.
  if (banque.trimmed().isEmpty() || guichet.trimmed().isEmpty() || bic.trimmed().isEmpty())
    throw Error(TBIC_DataModule::MessageChampsObligatoires());
}

void reinitialiser(TZylClientDataSet& ds) {
  ds.Close();
  ds.Open();
}
}  // namespace

// An existing module is shared, so its two tables are reset and any change still pending in them
// is dropped. Without one, the module is created.
TBICCodeBanque::TBICCodeBanque() {
  if (TBIC_DataModule* m = BIC_DataModule()) {
    // Another window's lookups may have left nothing behind, but a sort or
    // a filter of an earlier editor must not hide rows from this one.
    for (TZylClientDataSet* ds : {&m->CDS_BIC_CODE_BANQUE(), &m->CDS_CODE_BANQUE()}) {
      if (ds->Active()) {
        // The row being edited is abandoned first, then the changes already posted but not
        // applied.
        if (ds->IsEditing()) ds->Cancel();
        ds->CancelUpdates();
      }
      ds->SetFiltered(false);
      ds->SetFilter(QString());
      // Close drops the sort too; a table that cannot be read stays closed,
      // as at the module's own opening.
      try {
        reinitialiser(*ds);
      } catch (const std::exception&) {
      }
    }
    module_ = m;
  } else {
    module_ = &BIC_DataModuleCree();
  }
}

// Takes the module as it stands, without resetting its tables. Only its address is kept, so it
// must outlive this object.
TBICCodeBanque::TBICCodeBanque(TBIC_DataModule& module) : module_(&module) {}

TZylClientDataSet& TBICCodeBanque::Table() const { return module_->CDS_BIC_CODE_BANQUE(); }

// ---------------------------------------------------------------- browsing

void TBICCodeBanque::TrierTitre(const QString& champ) {
  // tri_ changes only when the sort was accepted, since Chercher relies on it to know the current
  // order.
  if (ToggleDataSetSort(Table(), champ)) tri_ = champ;
}

bool TBICCodeBanque::Chercher(const QString& champ, const QString& texte) {
  TZylClientDataSet& ds = Table();
  // Sorts on the searched column unless it is already the current one. This comes before the test
  // for an empty text, so an empty search still changes the order.
  if (tri_.compare(champ, Qt::CaseInsensitive) != 0) {
    ds.SetIndexFieldNames(champ);
    tri_ = champ;
  }
  if (texte.isEmpty() || !ds.Active()) return false;
  // Taken after the sort, so it is a position in the new order. The scan moves the current row,
  // and a search without a match has to put it back.
  const int avant = ds.RecNo();
  for (ds.First(); !ds.Eof(); ds.Next())
    if (ds.FieldByName(champ).AsString().startsWith(texte, Qt::CaseInsensitive)) return true;
  if (avant > 0) ds.SetRecNo(avant);
  return false;
}

// ---------------------------------------------------------------- one row

void TBICCodeBanque::appliquer() {
  TZylClientDataSet& ds = Table();
  // An open row must be posted first to be among the changes sent.
  if (ds.IsEditing()) ds.Post();
  // The dataset is shared, so its mode is restored on both the normal and the exception path.
  const int mode = ds.GetReconcileErrorMode();
  ds.SetReconcileErrorMode(3);
  int refus = 0;
  try {
    refus = ds.ApplyUpdates(0);
  } catch (...) {
    ds.SetReconcileErrorMode(mode);
    throw;
  }
  ds.SetReconcileErrorMode(mode);
  // Refusals come back as a count, not as an exception; this turns them into one, so callers have
  // a single failure path.
  if (refus > 0) throw Error(ds.LastReconcileError());
}

void TBICCodeBanque::rouvrir() {
  TZylClientDataSet& ds = Table();
  if (ds.IsEditing()) ds.Cancel();
  ds.CancelUpdates();
  reinitialiser(ds);
}

// The row in insert or edit gets its three values and goes to the database
// at once; a refusal reopens the table as the database has it.
void TBICCodeBanque::ecrireEtAppliquer(int banque, int guichet, const QString& bic) {
  TZylClientDataSet& ds = Table();
  ds.FieldByName(Banque).SetAsInteger(banque);
  ds.FieldByName(Guichet).SetAsInteger(guichet);
  ds.FieldByName(Bic).SetAsString(bic);
  try {
    // Sends everything pending, not just this row: a deletion left by Supprimer goes with it, and
    // is dropped with it if rouvrir runs.
    appliquer();
  } catch (...) {
    rouvrir();
    throw;
  }
}

void TBICCodeBanque::Ajouter(const QString& banque, const QString& guichet, const QString& bicTape) {
  TZylClientDataSet& ds = Table();
  // All the checks come before Append, so a bad entry leaves no half-filled row behind.
  verifierSaisie(banque, guichet, bicTape);
  const int b = entier(banque), g = entier(guichet);
  const QString bic = BICSaisi(bicTape);
  // Only the same three values together are refused. A second BIC for the same bank and branch is
  // accepted, and DoublonsGuichet will list it.
  if (ds.Locate(QStringLiteral("BIC;CODE_BANQUE;CODE_GUICHET"), QVariantList{bic, b, g}))
    throw Error(QStringLiteral("Cet enregistrement existe déjà"));
  ds.Append();
  ecrireEtAppliquer(b, g, bic);
}

QString TBICCodeBanque::BICSaisi(const QString& bic) {
  QString b = bic;
  // Inner spaces go too, so "ccbp frpp nce" is verified and stored as CCBPFRPPNCE.
  b.remove(QRegularExpression(QStringLiteral("\\s")));
  b = b.toUpper();
  TBIC::Verifier(b);
  return b;
}

QString TBICCodeBanque::QuestionModifier() {
  return QStringLiteral(
      "Voulez vous mettre à jour les BIC des responsables qui ont les même code banque, code guichet et ancien BIC");
}

void TBICCodeBanque::Modifier(const QString& banque, const QString& guichet, const QString& bicTape) {
  TZylClientDataSet& ds = Table();
  if (ds.RecordCount() == 0) return;
  verifierSaisie(banque, guichet, bicTape);
  const int b = entier(banque), g = entier(guichet);
  const QString bic = BICSaisi(bicTape);
  // Read before the row is overwritten: the responsables to update are found by this old value.
  const QString ancien = ds.FieldByName(Bic).AsString();
  // Answering no leaves the responsables alone, but the row itself is modified either way.
  if (DemandeOuiNon(QuestionModifier(), false)) module_->RemplacerBICResponsables(banque, guichet, bic, ancien);
  ds.Edit();
  ecrireEtAppliquer(b, g, bic);
}

QString TBICCodeBanque::QuestionSupprimerResponsables() {
  return QStringLiteral(
      "Voulez vous supprimer les BIC des responsables qui ont les même code banque, code guichet et BIC");
}

void TBICCodeBanque::Supprimer() {
  TZylClientDataSet& ds = Table();
  if (ds.RecordCount() == 0) return;
  const QString bic = ds.FieldByName(Bic).AsString();
  // Refusing this first question stops everything; the second one decides only about the
  // responsables.
  if (!DemandeOuiNon(QuestionSupprimer(bic), true)) return;
  if (DemandeOuiNon(QuestionSupprimerResponsables(), false))
    module_->EffacerBICResponsables(ds.FieldByName(Banque).AsString(), ds.FieldByName(Guichet).AsString(), bic);
  // Not applied here: the deletion stays pending, and Modifie reports it, until Valider sends it
  // or Annuler drops it.
  ds.Delete();
}

// ---------------------------------------------------------------- pending changes

void TBICCodeBanque::Valider() {
  try {
    appliquer();
  } catch (const Error& e) {
    // The message is shown instead of raised, and reopening drops the pending changes. An
    // exception that is not an Error goes on to the caller.
    AfficheMessage(e.message());
    rouvrir();
  }
}

void TBICCodeBanque::Annuler() { rouvrir(); }

// A row still being edited counts as a change even though nothing has been posted.
bool TBICCodeBanque::Modifie() const { return Table().IsEditing() || Table().ChangeCount() > 0; }

// ---------------------------------------------------------------- guardians

QString TBICCodeBanque::MessageChoix() {
  return QStringLiteral("Mise à jour du BIC des responsables qui ont les mêmes code banque et guichet  : ");
}

QStringList TBICCodeBanque::Choix() {
  // MajResponsables tests these entries by index, so their order must not change.
  return {QStringLiteral("Annuler la mise à jour"), QStringLiteral("Que les responsables dont le BIC n'est pas renseigné"),
          QStringLiteral("Mettre aussi à jour les BIC existants")};
}

void TBICCodeBanque::MajResponsables(bool toutesLesLignes) {
  const int choix = ChoixParmiListe(MessageChoix(), Choix(), -1);
  // Index 1 fills only the missing BICs and 2 also replaces existing ones; anything else,
  // cancelling included, changes nothing.
  if (choix != 1 && choix != 2) return;
  const bool seulementVides = choix == 1;
  TZylClientDataSet& ds = Table();
  auto majLigne = [&] {
    module_->MajBICResponsables(ds.FieldByName(Banque).AsString(), ds.FieldByName(Guichet).AsString(), seulementVides,
                                ds.FieldByName(Bic).AsString());
  };
  if (toutesLesLignes) {
    // The loop leaves the dataset at its end, so the user's row is remembered and put back
    // afterwards.
    const int avant = ds.RecNo();
    auto toutes = [&] {
      for (ds.First(); !ds.Eof(); ds.Next()) majLigne();
    };
    // With a global connection the whole loop is handed to WriteGuard as one block; otherwise it
    // runs directly.
    if (SqlConnection* c = GlobalSQLConnection())
      WriteGuard::run(*c, toutes);
    else
      toutes();
    if (avant > 0) ds.SetRecNo(avant);
  } else if (ds.RecordCount() > 0) {
    majLigne();
  }
  AfficheMessageTempo(QStringLiteral("Mise à jour terminée"), 650);
}

TListeBIC TBICCodeBanque::ListeResponsablesBIC() const {
  const QString bic = Table().FieldByName(Bic).AsString();
  return {QStringLiteral("select responsable, RIB from responsable  where BIC = ") + QuotedStr(bic),
          QStringLiteral("Liste des responsables"), QStringLiteral("BIC = ") + bic};
}

TListeBIC TBICCodeBanque::ListeResponsablesGuichet() const {
  TZylClientDataSet& ds = Table();
  const QString bic = ds.FieldByName(Bic).AsString();
  // Characters 5 to 14 of a French IBAN hold the bank and branch codes: FR76 30006 00001 gives
  // 3000600001, the form CleGuichet has to match.
  return {QStringLiteral("select responsable, BIC, RIB from responsable where  substring(RIB from 5 for 10) = ") +
              QuotedStr(TBIC_DataModule::CleGuichet(ds.FieldByName(Banque).AsString(),
                                                    ds.FieldByName(Guichet).AsString())),
          QStringLiteral("Liste des responsables"), QStringLiteral("BIC = ") + bic};
}

TListeBIC TBICCodeBanque::DoublonsGuichet() {
  // The inner query keeps the bank and branch pairs present more than once, and the outer one
  // returns each of their rows. Sorting on the pair puts the competing BICs side by side.
  return {QStringLiteral(
              " select a.BIC, a.CODE_BANQUE, a.CODE_GUICHET   FROM BIC_CODE_BANQUE a        where exists (  SELECT "
              "count(*), a1.CODE_BANQUE, a1.CODE_GUICHET  FROM BIC_CODE_BANQUE a1  group by a1.CODE_BANQUE, "
              "a1.CODE_GUICHET  having count(*) > 1 and a.CODE_BANQUE = a1.CODE_BANQUE  and a.CODE_GUICHET = "
              "a1.CODE_GUICHET)  order by a.CODE_BANQUE, a.CODE_GUICHET"),
          QStringLiteral("Liste des codes BIC"), QStringLiteral("BIC ayant les mêmes codes banque et guichet")};
}

TListeBIC TBICCodeBanque::DoublonsBIC() {
  // Same principle grouped on the BIC: one BIC used by two branches gives two rows.
  return {QStringLiteral(" select a.BIC, a.CODE_BANQUE, a.CODE_GUICHET   FROM BIC_CODE_BANQUE a        where exists "
                         "(  SELECT count(*), a1.BIC  FROM BIC_CODE_BANQUE a1  group by a1.BIC  having count(*) > 1 "
                         "and a.BIC = a1.BIC )  order by a.BIC, a.CODE_BANQUE, a.CODE_GUICHET"),
          QStringLiteral("Liste des codes BIC"), QStringLiteral("BIC en doubles (codes banque et guichet différents)")};
}

// ---------------------------------------------------------------- files

QStringList TBICCodeBanque::AideImport() {
  return {QStringLiteral("Le fichier texte doit être au format : "),
          QStringLiteral("   Codebanque;code guichet;BIC   ou   Codebanque,code guichet,BIC"),
          QStringLiteral("   Comprendre 1 ligne par enregistrement"),
          QStringLiteral("   La 1iere ligne est la ligne de titre (Codebanque;code guichet;BIC)"),
          QStringLiteral("   Exemple :"),
          QStringLiteral("   Codebanque;code guichet;BIC"),
          QStringLiteral("   15607;43;CCBPFRPPNCE;"),
          QStringLiteral("   18135;10000;CEPAFRPP831;"),
          QStringLiteral("   20041;1;PSSTFRPPPAR;"),
          QStringLiteral("Une colonne \"designation guichet\" peut être ajoutée (facultatif)")};
}

// A refused row is noted and the import goes on. Too few columns, or a code that is not an
// integer, raises instead and ends it, the rows already applied staying in the database.
TResultatImport TBICCodeBanque::Importer(const QString& fichier) {
  TResultatImport r;
  // Read as wide as the branch's designation (BIC_CODE_BANQUE.DESIGNATION_GUICHET):
  // a longer designation is kept cut and said; a longer code refuses its line.
  constexpr int LargeurDesignation = 150;
  constexpr int LargeurBic = 11;
  std::vector<int> lignes;
  std::unique_ptr<ClientDataSet> lu = LoadDelimitedFileToDataSet(
      fichier, false, LargeurDesignation,
      [&r](const ValeurTropLongue& v) {
        // Columns count from 0, so 3 is the optional fourth one. Returning true keeps the cut
        // value, false refuses the line.
        const bool designation = v.colonne == 3;
        r.Erreurs << (designation ? ValeurCoupee(v) : LigneRefusee(v));
        return designation;
      },
      &lignes);
  TZylClientDataSet& ds = Table();
  const int colonnes = lu->FieldCount();
  if (colonnes < 3) throw Error(QStringLiteral("Le fichier doit avoir au moins 3 colonnes"));
  for (lu->First(); !lu->Eof(); lu->Next()) {
    const int b = entier(lu->Fields(0).AsString());
    const int g = entier(lu->Fields(1).AsString());
    // A known pair is passed over without being counted or reported. Rows just imported are found
    // too, so the first of two lines with the same pair wins.
    if (ds.Locate(QStringLiteral("CODE_BANQUE;CODE_GUICHET"), QVariantList{b, g})) continue;
    const QString lu3 = lu->Fields(2).AsString().trimmed();
    // RecNo starts at 1 and the vector at 0. The vector gives the line in the file, which can
    // differ from the row number once lines have been refused.
    const int ligne = lignes[size_t(lu->RecNo() - 1)];
    // The loader allowed 150 characters in every column, so the BIC's own limit has to be tested
    // here.
    if (lu3.size() > LargeurBic) {
      r.Erreurs << LigneRefusee({ligne, QStringLiteral("BIC"), lu3, LargeurBic});
      continue;
    }
    // A BIC in small letters is the same BIC; another shape is refused (an
    // empty one is refused by the table's own rule below).
    const QString bic = lu3.toUpper();
    if (const QString erreur = bic.isEmpty() ? QString() : TBIC::Erreur(bic); !erreur.isEmpty()) {
      r.Erreurs << QStringLiteral("Ligne %1 refusée : BIC « %2 » : %3").arg(ligne).arg(lu3, erreur);
      continue;
    }
    ++r.Importes;
    try {
      ds.Append();
      ds.FieldByName(Banque).SetAsInteger(b);
      ds.FieldByName(Guichet).SetAsInteger(g);
      ds.FieldByName(Bic).SetAsString(bic);
      if (colonnes > 3 && !lu->Fields(3).AsString().trimmed().isEmpty())
        ds.FieldByName(QStringLiteral("DESIGNATION_GUICHET")).SetAsString(lu->Fields(3).AsString().trimmed());
      // Applied row by row, so a refusal concerns this row alone.
      appliquer();
    } catch (const std::exception&) {
      --r.Importes;
      if (ds.IsEditing()) ds.Cancel();
      // Without this the refused row would stay pending and be sent again with the next one.
      ds.CancelUpdates();
      r.Erreurs << QStringLiteral("Impossible d'importer ") + bic;
    }
  }
  return r;
}

void TBICCodeBanque::Exporter(const QString& fichier) { SaveDataSetToDelimitedFile(Table(), fichier, QLatin1Char(';')); }
