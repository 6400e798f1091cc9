/*
 * Decides which column of an imported file holds a given field, by comparing the header titles
 * with the labels stored in the database. IndexColonne() reads the labels once, then tests the
 * titles one after another through Accepte(); TitreCorrespond() reads them again for each title.
 */
#include "exchange/correspondance_colonne.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include <memory>

namespace {
std::unique_ptr<TCorrespondanceColonneDM>& instance() {
  static std::unique_ptr<TCorrespondanceColonneDM> i;
  return i;
}
}  // namespace

TCorrespondanceColonneDM& TCorrespondanceColonneDM::Instance() {
  if (!instance()) instance().reset(new TCorrespondanceColonneDM());
  return *instance();
}

// A later Instance() call builds a new object, but references obtained earlier are no longer
// valid.
void TCorrespondanceColonneDM::Liberer() { instance().reset(); }

QStringList TCorrespondanceColonneDM::Libelles(const QString& typeFichier, const QString& champ) {
  // A dataset per question: the instance outlives the connections (it is
  // freed at the very end of the program) and keeps none of them.
  TZylClientDataSet cds;
  BindToGlobalConnection(cds);
  // Field names match whatever their case, since both sides are upper-cased; the file type is
  // compared as given.
  cds.SetText(QStringLiteral("select * from CORRESPONDANCE_COLUMN where upper(FIELD_NAME) = :CHAMP and ID_TYPE_FILE = :TYPE"));
  cds.Params().ParamByName(QStringLiteral("CHAMP")).SetAsString(champ.toUpper());
  cds.Params().ParamByName(QStringLiteral("TYPE")).SetAsString(typeFichier);
  cds.Open();
  QStringList out;
  for (cds.First(); !cds.Eof(); cds.Next()) out.append(cds.FieldByName(QStringLiteral("COLUMN_LIBELLE")).AsString().toUpper());
  cds.Close();
  return out;
}

bool TCorrespondanceColonneDM::Accepte(const QStringList& libelles, const QString& titre) {
  if (libelles.contains(titre.toUpper())) return true;
  // Only the title is normalised, not the labels: ="Prénom" becomes PRENOM, which matches a stored
  // "Prenom" but not "Prénom".
  const QString normalise =
      SansAccent(SupprimeCaracteres(titre.toUpper(), u"\"+=")).toUpper().trimmed();
  return libelles.contains(normalise);
}

bool TCorrespondanceColonneDM::TitreCorrespond(const QString& typeFichier, const QString& champ, const QString& titre) {
  return Accepte(Libelles(typeFichier, champ), titre);
}

int TCorrespondanceColonneDM::IndexColonne(const QStringList& titres, const QString& typeFichier, const QString& champ) {
  // One reading of the rows for the whole header.
  const QStringList libelles = Instance().Libelles(typeFichier, champ);
  // The order of the titles decides, not that of the labels, so the leftmost match wins.
  for (qsizetype i = 0; i < titres.size(); ++i)
    if (Accepte(libelles, titres.at(i))) return static_cast<int>(i);
  return -1;
}
