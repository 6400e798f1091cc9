/*
 * Judges badge texts and numbers by the school's settings. Charger reads the site codes, number
 * ranges and badge model from the database, and the checks then work on those copies. Normaliser
 * relies on SiteValide to choose between a text as read and its unscrambled form. One shared
 * instance can be held through InitGlobal.
 */
#include "foundation/data/interbase_utils.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/db/colonne_existe.h"
#include "terminals/badge.h"

namespace {
std::unique_ptr<tValidBadge>& globale() {
  static std::unique_ptr<tValidBadge> instance;
  return instance;
}

// The digits are checked first because toInt alone would accept surrounding blanks; after that it
// can fail only on overflow.
bool essayerEntierSite(const QString& texte, qint32& valeur) {
  if (texte.isEmpty()) return false;
  bool ok = false;
  qsizetype i = (texte[0] == QLatin1Char('-') || texte[0] == QLatin1Char('+')) ? 1 : 0;
  if (i >= texte.size()) return false;
  for (; i < texte.size(); ++i)
    if (texte[i] < QLatin1Char('0') || texte[i] > QLatin1Char('9')) return false;
  valeur = texte.toInt(&ok);
  return ok;
}
}  // namespace

tValidBadge::tValidBadge(QObject* owner, QObject* connection) : QObject(owner) {
  // Without a connection both datasets stay null, and Charger, which uses them, must not be
  // called.
  if (!connection) return;
  work_ = std::make_unique<TZylClientDataSet>();
  work_->SetConnection(connection);
  tech_ = std::make_unique<TZylClientDataSet>();
  tech_->SetConnection(connection);
  Charger();
}

tValidBadge::~tValidBadge() = default;

void tValidBadge::InitGlobal(QObject* connection, bool renew) {
  // Replaces the instance only when a connection is given; pointers obtained earlier from Global()
  // then dangle.
  if (renew && connection && globale()) globale().reset();
  if (!globale()) globale() = std::make_unique<tValidBadge>(nullptr, connection);
}

tValidBadge* tValidBadge::Global() { return globale().get(); }
void tValidBadge::LibererGlobal() { globale().reset(); }

void tValidBadge::Charger() {
  for (QString& s : Sites) s.clear();
  TZylClientDataSet& ds = *work_;
  ds.OpenSQL(QStringLiteral("select id from SITES"));
  std::size_t i = 0;
  // Unused entries stay empty at the end of the array, and rows beyond its size are ignored.
  for (ds.First(); !ds.Eof() && i < Sites.size(); ds.Next(), ++i) Sites[i] = ds.Fields(0).AsString().left(5);
  ds.Close();

  for (Plage& p : Plages) p = Plage{};
  ds.OpenSQL(QStringLiteral("select * from PARAM_BADGES"));
  Modulo = ds.IsEmpty() ? 0 : quint8(ds.FieldByName(QStringLiteral("MODULO")).AsInteger());
  ModeleBadge = 5;
  if (!ds.IsEmpty()) {
    for (int k = 0; k < 3; ++k) {
      Plages[std::size_t(k)].Debut = ds.FieldByName(QStringLiteral("DEB%1").arg(k + 1)).AsInteger();
      Plages[std::size_t(k)].Fin = ds.FieldByName(QStringLiteral("FIN%1").arg(k + 1)).AsInteger();
    }
    // The default stays when the column is absent or null.
    if (Field* f = ds.FindField(QStringLiteral("MODELE_BADGE")); f && !f->IsNull()) ModeleBadge = quint8(f->AsInteger());
  }
  ds.Close();

  BadgeInterditActif = ColonneExiste(BoundAttachment(ds), QStringLiteral("BADGE_INTERDIT"), QStringLiteral("DEBUT"));
  // Left open after loading, unlike work_.
  tech_->OpenSQL(QStringLiteral("select * from BADGES_TECH"));
}

bool tValidBadge::SiteValide(const QString& texte) const {
  if (texte.startsWith(QLatin1String("ID"))) return true;
  if (texte.isEmpty()) return false;
  qint32 site = 0;
  qint32 numero = 0;
  // The number starts after the five site digits: "000121234" gives site 12 and number 1234. A
  // text of 12 characters has six digits there, and its last character is not read.
  const QString partie = texte.size() == 12 ? texte.mid(5, 6) : texte.mid(5, 4);
  if (!essayerEntierSite(texte.left(5), site) || !essayerEntierSite(partie, numero)) return false;
  if (site == 0) return true;
  for (const QString& s : Sites) {
    // Charger fills the array from the front, so the first empty code ends the list.
    if (s.isEmpty()) break;
    // Compared as numbers, so a stored "12" matches "00012".
    qint32 v = 0;
    if (essayerEntierSite(s, v) && v == site) return true;
  }
  return false;
}

// The text as read has priority; if neither form is valid, it raises CR_BadgeInvalide.
QString tValidBadge::Normaliser(const QString& texte) const {
  if (SiteValide(texte)) return texte;
  const QString clair = tBadge::DebrouillerTexte(texte);
  if (SiteValide(clair)) return clair;
  throw EAccesException(CR_BadgeInvalide, QString());
}

// Site 0 gets no special pass here, unlike in SiteValide.
bool tValidBadge::SiteConnu(qint32 site) const {
  for (const QString& s : Sites) {
    qint32 v = 0;
    if (essayerEntierSite(s, v) && v == site) return true;
  }
  return false;
}

bool tValidBadge::DansPlages(qint32 numero) const {
  bool aucune = true;
  for (const Plage& p : Plages)
    if (p.Debut != 0 || p.Fin != 0) aucune = false;
  // With no range set, any number is accepted.
  if (aucune) return true;
  for (const Plage& p : Plages)
    if (p.Debut <= numero && numero <= p.Fin) return true;
  return false;
}
