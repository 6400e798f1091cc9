// BIFF workbooks (".xls") through FreeXL, which reads text, integer,
// double, date, date-time and time cells. FreeXL 1.0 gives boolean and
// error cells (and formulas whose result is one) as the integer 1 or 0: a
// scan of the workbook stream's BOOLERR and FORMULA records puts VRAI, FAUX
// or the error's text in their place.
#include "foundation/common/classeur_lecteurs.h"
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QtEndian>
#include <freexl.h>

namespace {

// Turns a FreeXL code into the French reason carried by ClasseurIllisible. The six compound-file
// codes share one message and the default covers BIFF errors; both keep the number, so the exact
// failure can still be identified.
QString raisonFreexl(int code) {
  switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("fichier introuvable");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("mémoire insuffisante");
    case FREEXL_BIFF_PASSWORD: return QStringLiteral("classeur protégé par un mot de passe");
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
      return QStringLiteral("fichier composé incorrect (FreeXL %1)").arg(code);
    default: return QStringLiteral("format BIFF incorrect (FreeXL %1)").arg(code);
  }
}

// Each FreeXL call goes through here, so the first code other than FREEXL_OK abandons the whole
// workbook: LireXls returns every sheet or throws.
void verifier(int code) {
  if (code != FREEXL_OK) throw ClasseurIllisible{raisonFreexl(code)};
}

// Owns the FreeXL handle for the length of LireXls and closes it on a normal return as well as
// when verifier throws halfway. Copying is deleted because two owners would close the same handle
// twice.
class Handle {
public:
  explicit Handle(const QString& path) { verifier(freexl_open(QFile::encodeName(path).constData(), &h_)); }
  ~Handle() {
    if (h_) freexl_close(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  const void* get() const { return h_; }

private:
  const void* h_ = nullptr;
};

// FreeXL hands dates and times over as ISO text, not as serial numbers, so they are parsed and
// written again day first. Text that does not parse is kept as it came, and a cell of a type not
// listed, such as an empty one, gives an empty string.
QString texteCellule(const FreeXL_CellValue& v) {
  switch (v.type) {
    case FREEXL_CELL_INT: return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE: return ClasseurCellules::Nombre(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return QString::fromUtf8(v.value.text_value);
    case FREEXL_CELL_DATE: {
      const QDate d = QDate::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd"));
      // "2024-03-05" becomes "05/03/2024".
      return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString::fromLatin1(v.value.text_value);
    }
    case FREEXL_CELL_DATETIME: {
      const QDateTime d =
          QDateTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      // Seconds are dropped: "2024-03-05 14:30:15" becomes "05/03/2024 14:30".
      return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy hh:mm")) : QString::fromLatin1(v.value.text_value);
    }
    case FREEXL_CELL_TIME: {
      const QTime t = QTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("HH:mm:ss"));
      return t.isValid() ? t.toString(QStringLiteral("hh:mm")) : QString::fromLatin1(v.value.text_value);
    }
    default: return QString();
  }
}

// ------------------------------------------------------------------ the
// compound file's workbook stream, read only for the records FreeXL lacks.
class Compose {
public:
  // Reads the header, then the list of FAT sectors, then the FAT itself into fat_, where entry s
  // holds the number of the sector that follows s. Any early return leaves ok_ false, and Classeur
  // then returns nothing. Only a reference to the bytes is kept, so the caller's array must
  // outlive the object.
  explicit Compose(const QByteArray& f) : f_(f) {
    if (f_.size() < 512) return;
    // The header stores the sector size as a power of two: 9 means 512 bytes, hence 128 table
    // entries of 4 bytes per sector. The bounds below keep the later shifts within an int.
    shift_ = u16(0x1E);
    if (shift_ < 7 || shift_ > 16) return;
    const quint32 nbFat = u32(0x2C);
    QList<quint32> secteursFat;
    // The header has room for 109 FAT sector numbers; the last one ends at 0x4C + 4 * 109 = 512,
    // the size checked above.
    for (int i = 0; i < 109 && quint32(secteursFat.size()) < nbFat; ++i) secteursFat.append(u32(0x4C + 4 * i));
    quint32 difat = u32(0x44);
    const int parSecteur = (1 << shift_) / 4;
    // Larger files continue the list in chained sectors whose last entry is the number of the next
    // one: with 512-byte sectors, 127 useful entries and one link. Numbers from 0xFFFFFFFA up are
    // markers and end the chain; garde ends one that loops.
    for (int garde = 0; difat < 0xFFFFFFFA && quint32(secteursFat.size()) < nbFat && garde < 100000; ++garde) {
      const qint64 base = decalage(difat);
      if (base < 0) return;
      for (int i = 0; i < parSecteur - 1 && quint32(secteursFat.size()) < nbFat; ++i) secteursFat.append(u32(base + 4 * i));
      difat = u32(base + 4 * (parSecteur - 1));
    }
    for (quint32 sect : secteursFat) {
      const qint64 base = decalage(sect);
      if (base < 0) return;
      for (int i = 0; i < parSecteur; ++i) fat_.append(u32(base + 4 * i));
    }
    ok_ = true;
  }

  // The stream "Workbook" (or "Book"); empty when not found.
  QByteArray Classeur() const {
    // Walks the directory in entries of 128 bytes. The root entry (type 5) comes first in a
    // compound file and locates the mini stream, so mini is already loaded when a short workbook
    // stream needs it.
    if (!ok_) return {};
    const QByteArray dir = chaine(f_, fat_, u32(0x30), -1, 1 << shift_, true);
    QByteArray mini, miniFat;
    for (qsizetype e = 0; e + 128 <= dir.size(); e += 128) {
      const int lg = qFromLittleEndian<quint16>(dir.constData() + e + 64);
      // The stored length is in bytes and counts the final null: "Workbook" gives 18, and 18 / 2 -
      // 1 = 8 characters. The min and max hold the result between 0 and 31 whatever the entry
      // says.
      const QString nom = QString::fromUtf16(reinterpret_cast<const char16_t*>(dir.constData() + e),
                                             std::max(0, std::min(lg, 64) / 2 - 1));
      const quint8 type = static_cast<quint8>(dir.at(e + 66));
      const quint32 debut = qFromLittleEndian<quint32>(dir.constData() + e + 116);
      const quint32 taille = qFromLittleEndian<quint32>(dir.constData() + e + 120);
      if (type == 5) {
        mini = chaine(f_, fat_, debut, taille, 1 << shift_, true);
        continue;
      }
      if (type != 2 || (nom != QLatin1String("Workbook") && nom != QLatin1String("Book"))) continue;
      // Streams shorter than the header's cutoff live in the mini stream, cut into smaller sectors
      // with a FAT of their own; the others are read straight from the file.
      if (taille >= u32(0x38)) return chaine(f_, fat_, debut, taille, 1 << shift_, true);
      miniFat = chaine(f_, fat_, u32(0x3C), -1, 1 << shift_, true);
      QList<quint32> mf;
      for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4) mf.append(qFromLittleEndian<quint32>(miniFat.constData() + i));
      // Here debut counts mini sectors from the start of mini, which has no header to skip, hence
      // the final false.
      return chaine(mini, mf, debut, taille, 1 << u16(0x20), false);
    }
    return {};
  }

private:
  // A read past the end gives 0 here and 0xFFFFFFFF in u32. The latter lies in the marker range,
  // so a chain that leads outside the file simply ends.
  quint16 u16(qint64 o) const { return o + 2 <= f_.size() ? qFromLittleEndian<quint16>(f_.constData() + o) : 0; }
  quint32 u32(qint64 o) const { return o + 4 <= f_.size() ? qFromLittleEndian<quint32>(f_.constData() + o) : 0xFFFFFFFF; }
  // The header fills the place of one sector, so sector 0 starts at byte 512 when shift_ is 9. The
  // result is -1 unless the whole sector lies within the file; the 64-bit sum keeps large sector
  // numbers from overflowing.
  qint64 decalage(quint32 secteur) const {
    const qint64 o = (qint64(secteur) + 1) << shift_;
    return o + (1 << shift_) <= f_.size() ? o : -1;
  }
  // The sectors of a chain put end to end (of the file after its header, or
  // of the mini stream), cut to `taille` (-1: whole chain).
  static QByteArray chaine(const QByteArray& source, const QList<quint32>& table, quint32 debut, qint64 taille,
                           int secteur, bool apresEntete) {
    QByteArray out;
    // A number missing from the table counts as the end of the chain, and garde stops a chain that
    // loops back on itself.
    for (quint32 s = debut, garde = 0; s < 0xFFFFFFFA && garde < 10000000; s = table.value(s, 0xFFFFFFFE), ++garde) {
      const qint64 o = (apresEntete ? qint64(s) + 1 : qint64(s)) * secteur;
      // A sector outside the source or the table ends the copy with what was gathered, so the
      // result can be shorter than taille.
      if (o + secteur > source.size() || qsizetype(s) >= table.size()) break;
      out.append(source.constData() + o, secteur);
      if (taille >= 0 && out.size() >= taille) break;
    }
    // Whole sectors are copied, so a 1000-byte stream in 512-byte sectors reaches 1024 bytes and
    // is cut back.
    if (taille >= 0 && out.size() > taille) out.truncate(taille);
    return out;
  }
  const QByteArray& f_;
  int shift_ = 0;
  QList<quint32> fat_;
  bool ok_ = false;
};

QString texteErreur(quint8 code) {
  switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#N/A");
  }
}

struct CelluleBiff {
  int ligne, colonne;
  QString texte;
};

// Worksheet (in the order of the file) -> its boolean and error cells.
QHash<int, QList<CelluleBiff>> booleensEtErreurs(const QString& path) {
  // When the file cannot be opened or holds no workbook stream, the result is empty and no error
  // is raised: the cells then keep the integers FreeXL gave.
  QHash<int, QList<CelluleBiff>> out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return out;
  const QByteArray fichier = f.readAll();
  // Classeur returns bytes of its own, so b stays valid once the temporary Compose is gone.
  const QByteArray b = Compose(fichier).Classeur();
  // Used as a stack: a BOF record pushes its kind and an EOF record pops it. Cells are taken only
  // while a worksheet is on top, so the records of a chart inside a sheet are passed over, and the
  // sheet resumes after the chart's EOF.
  QList<quint16> bof;  // the open substreams' kinds (charts nest in sheets)
  int feuille = -1;
  for (qsizetype pos = 0; pos + 4 <= b.size();) {
    const quint16 id = qFromLittleEndian<quint16>(b.constData() + pos);
    const quint16 lg = qFromLittleEndian<quint16>(b.constData() + pos + 2);
    const char* d = b.constData() + pos + 4;
    // pos moves past the record before it is handled, so every branch goes on to the next one. A
    // record of 8 data bytes takes 12 with its header; one that runs past the end stops the scan
    // before its data is read.
    pos += 4 + lg;
    if (pos > b.size()) break;
    if (id == 0x0809 && lg >= 4) {
      bof.append(qFromLittleEndian<quint16>(d + 2));
      if (bof.last() == 0x0010) ++feuille;
    } else if (id == 0x000A) {
      if (!bof.isEmpty()) bof.removeLast();
    } else if (!bof.isEmpty() && bof.last() == 0x0010 && feuille >= 0) {
      const int ligne = lg >= 4 ? qFromLittleEndian<quint16>(d) : 0;
      const int colonne = lg >= 4 ? qFromLittleEndian<quint16>(d + 2) : 0;
      // BOOLERR: row, column, style, then the value in byte 6 and, in byte 7, whether that value
      // is an error code or a boolean.
      if (id == 0x0205 && lg >= 8) {
        const quint8 v = static_cast<quint8>(d[6]);
        // FORMULA: the 8-byte result starts at byte 6. Its last two bytes are 0xFFFF when it is
        // not a number; byte 6 then gives the kind, 1 for boolean and 2 for error, and byte 8 the
        // value. Other kinds are left to FreeXL.
        out[feuille].append({ligne, colonne, d[7] ? texteErreur(v) : (v ? QStringLiteral("VRAI") : QStringLiteral("FAUX"))});
      } else if (id == 0x0006 && lg >= 14 && qFromLittleEndian<quint16>(d + 12) == 0xFFFF) {
        const quint8 type = static_cast<quint8>(d[6]), v = static_cast<quint8>(d[8]);
        if (type == 1) out[feuille].append({ligne, colonne, v ? QStringLiteral("VRAI") : QStringLiteral("FAUX")});
        else if (type == 2) out[feuille].append({ligne, colonne, texteErreur(v)});
      }
    }
  }
  return out;
}

}  // namespace

namespace ClasseurLecteurs {

QList<FeuilleClasseur> LireXls(const QString& path) {
  const Handle h(path);
  unsigned int nombre = 0;
  verifier(freexl_get_info(h.get(), FREEXL_BIFF_SHEET_COUNT, &nombre));
  const QHash<int, QList<CelluleBiff>> biff = booleensEtErreurs(path);
  QList<FeuilleClasseur> out;
  for (unsigned short i = 0; i < nombre; ++i) {
    FeuilleClasseur f;
    const char* nom = nullptr;
    verifier(freexl_get_worksheet_name(h.get(), i, &nom));
    f.nom = QString::fromUtf8(nom);
    // Dimensions and cell values are those of the active worksheet, so the selection has to come
    // before both calls.
    verifier(freexl_select_active_worksheet(h.get(), i));
    unsigned int lignes = 0;
    unsigned short colonnes = 0;
    verifier(freexl_worksheet_dimensions(h.get(), &lignes, &colonnes));
    Grille grille;
    for (unsigned int l = 0; l < lignes; ++l)
      for (unsigned short c = 0; c < colonnes; ++c) {
        FreeXL_CellValue v;
        verifier(freexl_get_cell_value(h.get(), l, c, &v));
        grille.Poser(static_cast<int>(l), c, texteCellule(v));
      }
    // Placed after FreeXL's cells so that these texts come last where both have a value. A sheet
    // with no such cell gets an empty list from value().
    for (const CelluleBiff& c : biff.value(i)) grille.Poser(c.ligne, c.colonne, c.texte);
    f.lignes = grille.Lignes();
    out.append(f);
  }
  return out;
}

}  // namespace ClasseurLecteurs
