/*
 * Finds an individual's id from a name, a first name and a birth date, using an index held in
 * memory. PreparerTable reads the table once, and ChercherIndividu then works on that copy alone:
 * before the first build it finds nothing, and later changes in the database stay unseen until the
 * next build. The search by dossier queries the database each time, through the same dataset as
 * the build.
 */
#include "exchange/get_individu.h"
#include "foundation/common/constants.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include <QtCore/QSet>

TDataModGetIndividu::TDataModGetIndividu(QObject* connexion) { BindToConnectionOrGlobal(cds_, connexion); }

// The index and the search both go through this function; a change must reach both or keys stop
// matching.
QString TDataModGetIndividu::FormatNom(const QString& nom) { return MajusculeSansAccent(nom, true, QChar(0)); }

QString TDataModGetIndividu::FormatPrenom(const QString& prenom) {
  // "JEAN PAUL" and "JEAN MARIE" both become "JEAN", so namesakes are told apart later.
  const QString s = MajusculeSansAccent(prenom, true, QLatin1Char(' '));
  const qsizetype blanc = s.indexOf(QLatin1Char(' '));
  return blanc < 0 ? s : s.left(blanc);
}

QString TDataModGetIndividu::MajusculeAscii(const QString& texte) {
  QString s = texte;
  // Accented letters stay as they are: "Léa" gives "LéA", a stricter comparison than the formatted
  // key.
  for (QChar& c : s)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
  return s;
}

void TDataModGetIndividu::PreparerTable() {
  cles_.clear();
  parNom_.clear();
  preparee_ = false;
  cds_.OpenSQL(QStringLiteral("select id, nom, prenom, DATE_NAISSANCE from individu where nom is not null order by nom, prenom "));
  QSet<int> vus;
  for (cds_.First(); !cds_.Eof(); cds_.Next()) {
    Cle c;
    c.id = cds_.FieldByName(QStringLiteral("ID")).AsInteger();
    if (vus.contains(c.id)) continue;
    vus.insert(c.id);
    const QString nom = cds_.FieldByName(QStringLiteral("NOM")).AsString();
    const QString prenom = cds_.FieldByName(QStringLiteral("PRENOM")).AsString();
    c.nomUpper = MajusculeAscii(nom);
    c.prenomUpper = MajusculeAscii(prenom);
    c.nomFormat = FormatNom(nom);
    c.prenomFormat = FormatPrenom(prenom);
    const Field& d = cds_.FieldByName(QStringLiteral("DATE_NAISSANCE"));
    if (!d.IsNull()) c.dateNaissance = d.AsDateTime().toQDate();
    // The size before the push is the position the entry is about to take. Positions stay valid
    // when the vector grows, where pointers would not.
    parNom_[c.nomFormat].push_back(static_cast<int>(cles_.size()));
    cles_.push_back(std::move(c));
  }
  cds_.Close();
  preparee_ = true;
}

void TDataModGetIndividu::PreparerTable(const std::function<void(const QString&)>& journal) {
  if (journal) journal(QStringLiteral("Création de la table temporaire en cours ..."));
  PreparerTable();
  if (journal) journal(QStringLiteral("Table temporaire crée"));
}

int TDataModGetIndividu::ChoisirParDateNaissance(const std::vector<const Cle*>& lignes, const QDate& dateNaissance) const {
  // 0 means no match. If several share the date, the last in table order is returned.
  if (!dateNaissance.isValid()) return 0;
  int id = 0;
  for (const Cle* c : lignes)
    if (c->dateNaissance == dateNaissance) id = c->id;
  return id;
}

// Returns the id, 0 when nobody is found, or -1 when several remain possible.
int TDataModGetIndividu::ChercherIndividu(const QString& nom, const QString& prenom, const QDate& dateNaissance) const {
  try {
    const QString keyNom = FormatNom(nom);
    const QString keyPrenom = FormatPrenom(prenom);
    const auto trouve = parNom_.constFind(keyNom);
    if (trouve == parNom_.constEnd()) return 0;
    std::vector<const Cle*> homonymes, memePrenom;
    for (int i : *trouve) {
      homonymes.push_back(&cles_[static_cast<size_t>(i)]);
      if (cles_[static_cast<size_t>(i)].prenomFormat == keyPrenom) memePrenom.push_back(&cles_[static_cast<size_t>(i)]);
    }
    // With no matching first name, the birth date alone decides among the namesakes.
    if (memePrenom.empty()) return ChoisirParDateNaissance(homonymes, dateNaissance);
    // A single match is accepted without comparing the birth date.
    if (memePrenom.size() == 1) return memePrenom.front()->id;
    if (const int id = ChoisirParDateNaissance(memePrenom, dateNaissance)) return id;
    // The whole first name, upper-cased, over every namesake.
    const QString entier = MajusculeAscii(prenom);
    int id = 0, n = 0;
    for (const Cle* c : homonymes)
      if (c->prenomUpper == entier) {
        id = c->id;
        ++n;
      }
    return n == 1 ? id : -1;
  } catch (...) {
    return 0;
  }
}

int TDataModGetIndividu::ChercherParDossier(int dossier) {
  if (dossier == 0) return 0;
  try {
    cds_.SetText(QStringLiteral("select id from INDIVIDU where dossier = :DOSSIER"));
    cds_.Params().ParamByName(QStringLiteral("DOSSIER")).SetAsInteger(dossier);
    cds_.Open();
    const int id = cds_.Eof() ? 0 : cds_.Fields(0).AsInteger();
    cds_.Close();
    return id;
  } catch (const std::exception&) {
    // Closed before rethrowing, so the shared dataset can be used again.
    cds_.Close();
    if (IsDebugMode()) throw;
    return 0;
  }
}
