/*
 * Reads a dBase table into one byte buffer, edits it in place and writes it out again; a second
 * class builds a new table from a list of fields. The constructor checks the header, field widths
 * and record count against the buffer, and the accessors compute their offsets from those checked
 * figures. Both classes turn values into fixed-width bytes through formater and save through
 * ecrireFichier, which stamps the date and count. Edits stay in memory until Enregistrer, and
 * Definir needs a record to be present, normally one just added by Ajouter.
 */
#include "foundation/common/table_dbf.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/base/win1252.h"
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <cstring>

namespace {
// Goes through unsigned char because plain char may be signed: 0xC1 must read as 193, not -63.
int octet(const QByteArray& d, int i) { return static_cast<unsigned char>(d.at(i)); }
int mot16(const QByteArray& d, int i) { return octet(d, i) | (octet(d, i + 1) << 8); }
// Low byte first, each byte widened before its shift, so a top byte of 0x80 or more gives a large
// positive count that the constructor can compare with the file size.
qint64 mot32(const QByteArray& d, int i) {
  return qint64(octet(d, i)) | (qint64(octet(d, i + 1)) << 8) | (qint64(octet(d, i + 2)) << 16) |
         (qint64(octet(d, i + 3)) << 24);
}
void ecrire16(QByteArray& d, int i, int v) {
  d[i] = char(v & 0xFF);
  d[i + 1] = char((v >> 8) & 0xFF);
}
void ecrire32(QByteArray& d, int i, qint64 v) {
  for (int k = 0; k < 4; ++k) d[i + k] = char((v >> (8 * k)) & 0xFF);
}

Error tropLarge(const QString& champ, int longueur, const QByteArray& valeur) {
  return Error(QStringLiteral("La valeur %1 ne tient pas dans le champ %2 (%3 caractères)")
                   .arg(QString::fromLatin1(valeur), champ)
                   .arg(longueur));
}

// A number's text at the field's decimals ("12.3" in N(8,2): "12.30").
QByteArray nombre(const QString& champ, const QString& texte, int decimales) {
  QString t = texte.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  const std::optional<Money> m = Money::parse(t);
  if (!m) throw Error(QStringLiteral("Valeur numérique invalide pour le champ %1 : %2").arg(champ, texte));
  // Money holds no more than Money::Decimals digits, so rounding applies up to there and wider
  // fields are padded with zeros below.
  if (decimales <= Money::Decimals) return m->round(decimales, RoundingMode::HalfUp).toFixed(decimales).toLatin1();
  return (m->toFixed(Money::Decimals) + QString(decimales - Money::Decimals, QLatin1Char('0'))).toLatin1();
}

// The bytes of a field as stored: C left-aligned and cut, N and F
// right-aligned (too wide raises), D "yyyymmdd", L one letter.
QByteArray formater(const QString& champ, char type, int longueur, QByteArray v) {
  // "05/03/2014" becomes "2014" + "03" + "05"; a date in another shape goes on unchanged.
  if (type == 'D' && v.size() == 10 && v.at(2) == '/') v = v.mid(6, 4) + v.mid(3, 2) + v.left(2);
  if (type == 'L') v = v.left(1);
  if (type == 'N' || type == 'F') {
    // A number cut short would be a different number, so it raises where a text is truncated.
    if (v.size() > longueur) throw tropLarge(champ, longueur, v);
    return QByteArray(longueur - int(v.size()), ' ') + v;
  }
  // The result is exactly `longueur` bytes, which the callers' memcpy relies on; an empty value
  // gives blanks.
  v.truncate(longueur);
  return v + QByteArray(longueur - int(v.size()), ' ');
}

// The file whole, written beside then renamed over `chemin`.
void ecrireFichier(const QString& chemin, QByteArray entete, const QByteArray& enregistrements, int nombre) {
  const QDate jour = QDate::currentDate();
  // The year is stored as an offset from 1900: 2026 gives 126. The header is a copy, so the
  // caller's own bytes keep their old date and count.
  entete[1] = char(jour.year() - 1900);
  entete[2] = char(jour.month());
  entete[3] = char(jour.day());
  ecrire32(entete, 4, nombre);
  // The commit comes last and only after every write succeeded; a failure before it leaves an
  // existing file at `chemin` as it was.
  QSaveFile f(chemin);
  if (!OuvrirFichierPrive(f) || f.write(entete) != entete.size() ||
      f.write(enregistrements) != enregistrements.size() || f.write("\x1A", 1) != 1 || !f.commit())
    throw Error(QStringLiteral("Impossible de créer le fichier ") + chemin);
}
}  // namespace

// ---------------------------------------------------------------- reading

TableDbf::TableDbf(const QString& chemin) : chemin_(chemin) {
  const QString nom = QFileInfo(chemin).fileName();
  auto illisible = [&]() { return Error(QStringLiteral("Fichier dBase illisible : ") + nom); };
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Impossible d'ouvrir le fichier ") + chemin);
  donnees_ = f.readAll();
  // The smallest header is 32 fixed bytes plus the 0x0D mark.
  if (donnees_.size() < 33) throw illisible();
  version_ = octet(donnees_, 0);
  // dBase III and IV (with or without memo): the low bits give the level.
  if ((version_ & 0x07) != 3 && (version_ & 0x07) != 4) throw illisible();
  const qint64 nombre = mot32(donnees_, 4);
  longueurEntete_ = mot16(donnees_, 8);
  longueurEnregistrement_ = mot16(donnees_, 10);
  if (longueurEntete_ < 33 || longueurEntete_ > donnees_.size() || longueurEnregistrement_ < 1) throw illisible();
  // The field descriptors, 32 bytes each, up to the 0x0D mark.
  int position = 0;
  int i = 32;
  for (;; i += 32) {
    if (i >= longueurEntete_) throw illisible();
    if (donnees_.at(i) == '\x0D') break;
    // A descriptor must lie whole within the header, which keeps the reads below inside the
    // buffer.
    if (i + 32 > longueurEntete_) throw illisible();
    ChampDbf c;
    const char* p = donnees_.constData() + i;
    // The name takes up to 11 bytes and may lack a final NUL, so the length is bounded to stop
    // before the type byte.
    c.nom = QString::fromLatin1(p, int(qstrnlen(p, 11))).trimmed();
    c.type = char(QChar::fromLatin1(p[11]).toUpper().toLatin1());
    c.longueur = octet(donnees_, i + 16);
    c.decimales = octet(donnees_, i + 17);
    // The decimals byte serves as the high byte of the width: 44 with 1 gives 300.
    if (c.type == 'C') c.longueur += c.decimales << 8;  // long text fields of some writers
    if (c.nom.isEmpty() || c.longueur <= 0) throw illisible();
    c.position = position;
    position += c.longueur;
    // The index is taken before the field is appended. If a name occurs twice, the later field
    // wins.
    index_.insert(c.nom.toUpper(), int(champs_.size()));
    champs_ << c;
  }
  // The extra 1 is the deletion flag: 1 + 10 + 3 + 8 + 8 + 1 = 31. This equality keeps each field
  // inside its record.
  if (champs_.isEmpty() || 1 + position != longueurEnregistrement_) throw illisible();
  // Bytes beyond the last record are accepted, as the end mark normally follows it.
  if (nombre < 0 || longueurEntete_ + nombre * longueurEnregistrement_ > donnees_.size()) throw illisible();
  nombre_ = int(nombre);
}

QString TableDbf::TrouverFichier(const QString& dossier, const QString& nom) {
  const QDir d(dossier);
  // The exact name is tried first; only then is the folder listed and compared without case.
  if (d.exists(nom) && QFileInfo(d.filePath(nom)).isFile()) return d.filePath(nom);
  const QStringList fichiers = d.entryList(QDir::Files | QDir::Hidden);
  for (const QString& f : fichiers)
    if (f.compare(nom, Qt::CaseInsensitive) == 0) return d.filePath(f);
  return QString();
}

const ChampDbf& TableDbf::champ(const QString& nom) const {
  auto it = index_.constFind(nom.toUpper());
  if (it == index_.constEnd())
    throw Error(QStringLiteral("Champ '") + nom + QStringLiteral("' non trouvé dans ") + QFileInfo(chemin_).fileName());
  return champs_[it.value()];
}

const char* TableDbf::enregistrement(int n) const {
  if (n < 0 || n >= nombre_) throw Error(QStringLiteral("Enregistrement hors limites : ") + QString::number(n));
  return donnees_.constData() + longueurEntete_ + qint64(n) * longueurEnregistrement_;
}

bool TableDbf::Supprime(int n) const { return enregistrement(n)[0] == '*'; }

QByteArray TableDbf::Valeur(int n, const QString& nom) const {
  const ChampDbf& c = champ(nom);
  // The 1 skips the deletion flag. The length is explicit because stored fields have no
  // terminator.
  QByteArray v(enregistrement(n) + 1 + c.position, c.longueur);
  switch (c.type) {
    case 'N':
    case 'F':
      return v.trimmed();
    case 'D': {
      const QByteArray t = v.trimmed();
      // Anything but eight characters is returned trimmed, so a blank date gives an empty value.
      if (t.size() != 8) return t;
      return t.mid(6, 2) + '/' + t.mid(4, 2) + '/' + t.left(4);
    }
    case 'L': {
      const char x = v.isEmpty() ? ' ' : v.at(0);
      if (x == 'T' || x == 't' || x == 'Y' || x == 'y') return QByteArrayLiteral("T");
      if (x == 'F' || x == 'f' || x == 'N' || x == 'n') return QByteArrayLiteral("F");
      return QByteArray();
    }
    default: {
      // Only the end is stripped; leading blanks of a text are kept.
      int fin = int(v.size());
      while (fin > 0 && (v.at(fin - 1) == ' ' || v.at(fin - 1) == '\0')) --fin;
      v.truncate(fin);
      return v;
    }
  }
}

void TableDbf::ToutSupprimer() {
  donnees_.truncate(longueurEntete_);
  nombre_ = 0;
}

void TableDbf::Ajouter() {
  // Whatever followed the records (the end mark) goes.
  donnees_.truncate(longueurEntete_ + qint64(nombre_) * longueurEnregistrement_);
  // The blanks also cover the flag byte, so the new record is not marked deleted.
  donnees_ += QByteArray(longueurEnregistrement_, ' ');
  ++nombre_;
}

void TableDbf::Retirer(int enregistrement) {
  // An index out of range is ignored here, whereas reading one raises.
  if (enregistrement < 0 || enregistrement >= nombre_) return;
  donnees_.truncate(longueurEntete_ + qint64(nombre_) * longueurEnregistrement_);
  donnees_.remove(longueurEntete_ + qint64(enregistrement) * longueurEnregistrement_, longueurEnregistrement_);
  --nombre_;
}

void TableDbf::Definir(const QString& nom, const QString& valeur) {
  const ChampDbf& c = champ(nom);
  if (nombre_ == 0) throw Error(QStringLiteral("Aucun enregistrement ajouté dans ") + QFileInfo(chemin_).fileName());
  QByteArray v;
  // Tested before the type, so an empty number leaves a blank field instead of failing to parse.
  if (valeur.isEmpty())
    v = QByteArray();
  else if (c.type == 'N' || c.type == 'F')
    v = nombre(c.nom, valeur, c.decimales);
  else
    v = Win1252::encode(valeur);
  // Conversion finishes before the copy, so a refused value leaves the record untouched.
  const QByteArray octets = formater(c.nom, c.type, c.longueur, v);
  const qint64 debut = longueurEntete_ + qint64(nombre_ - 1) * longueurEnregistrement_ + 1 + c.position;
  std::memcpy(donnees_.data() + debut, octets.constData(), size_t(octets.size()));
}

void TableDbf::Definir(const QString& nom, qint64 valeur) { Definir(nom, QString::number(valeur)); }

void TableDbf::Enregistrer(const QString& chemin) {
  const QString cible = chemin.isEmpty() ? chemin_ : chemin;
  const qint64 fin = longueurEntete_ + qint64(nombre_) * longueurEnregistrement_;
  // Only the counted records are passed on; ecrireFichier adds its own end mark.
  ecrireFichier(cible, donnees_.left(longueurEntete_), donnees_.mid(longueurEntete_, fin - longueurEntete_), nombre_);
}

// ---------------------------------------------------------------- writing

EcritureTableDbf::EcritureTableDbf(const QList<DefinitionChampDbf>& champs) : champs_(champs) {
  for (const DefinitionChampDbf& c : champs_) longueurEnregistrement_ += c.longueur;
}

void EcritureTableDbf::Ajouter(const QList<QByteArray>& valeurs, bool supprime) {
  QByteArray r(longueurEnregistrement_, ' ');
  if (supprime) r[0] = '*';
  int position = 1;
  for (int i = 0; i < champs_.size(); ++i) {
    const DefinitionChampDbf& c = champs_[i];
    // Missing trailing values become blanks and surplus ones are ignored. Numbers keep the
    // decimals they were given, unlike in TableDbf::Definir.
    const QByteArray v = formater(c.nom, c.type, c.longueur, i < valeurs.size() ? valeurs[i] : QByteArray());
    std::memcpy(r.data() + position, v.constData(), size_t(v.size()));
    position += c.longueur;
  }
  // Reached only once all the fields are formatted, so a value that raises adds no partial record.
  enregistrements_ += r;
  ++nombre_;
}

void EcritureTableDbf::Enregistrer(const QString& chemin) const {
  // Five fields give 32 + 160 + 1 = 193 bytes.
  const int longueurEntete = 32 + 32 * int(champs_.size()) + 1;
  QByteArray entete(longueurEntete, '\0');
  entete[0] = '\x03';
  ecrire16(entete, 8, longueurEntete);
  ecrire16(entete, 10, longueurEnregistrement_);
  for (int i = 0; i < champs_.size(); ++i) {
    const DefinitionChampDbf& c = champs_[i];
    const int d = 32 + 32 * i;
    // Cut at 10 so that the eleventh byte of the name stays NUL.
    const QByteArray nom = c.nom.toLatin1().left(10);
    std::memcpy(entete.data() + d, nom.constData(), size_t(nom.size()));
    entete[d + 11] = c.type;
    entete[d + 16] = char(c.longueur & 0xFF);
    entete[d + 17] = char(c.decimales);
  }
  entete[longueurEntete - 1] = '\x0D';
  ecrireFichier(chemin, entete, enregistrements_, nombre_);
}
