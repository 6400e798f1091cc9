// BIFF workbooks (".xls") through FreeXL, which reads text, integer,
// double, date, date-time and time cells (FreeXL 1.0 gives booleans and
// error cells as empty ones).
#include "foundation/common/classeur_lecteurs.h"
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <freexl.h>

namespace {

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

void verifier(int code) {
  if (code != FREEXL_OK) throw ClasseurIllisible{raisonFreexl(code)};
}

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

QString texteCellule(const FreeXL_CellValue& v) {
  switch (v.type) {
    case FREEXL_CELL_INT: return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE: return ClasseurCellules::Nombre(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return QString::fromUtf8(v.value.text_value);
    case FREEXL_CELL_DATE: {
      const QDate d = QDate::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd"));
      return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString::fromLatin1(v.value.text_value);
    }
    case FREEXL_CELL_DATETIME: {
      const QDateTime d =
          QDateTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy hh:mm")) : QString::fromLatin1(v.value.text_value);
    }
    case FREEXL_CELL_TIME: {
      const QTime t = QTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("HH:mm:ss"));
      return t.isValid() ? t.toString(QStringLiteral("hh:mm")) : QString::fromLatin1(v.value.text_value);
    }
    default: return QString();
  }
}

}  // namespace

namespace ClasseurLecteurs {

QList<FeuilleClasseur> LireXls(const QString& path) {
  const Handle h(path);
  unsigned int nombre = 0;
  verifier(freexl_get_info(h.get(), FREEXL_BIFF_SHEET_COUNT, &nombre));
  QList<FeuilleClasseur> out;
  for (unsigned short i = 0; i < nombre; ++i) {
    FeuilleClasseur f;
    const char* nom = nullptr;
    verifier(freexl_get_worksheet_name(h.get(), i, &nom));
    f.nom = QString::fromUtf8(nom);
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
    f.lignes = grille.Lignes();
    out.append(f);
  }
  return out;
}

}  // namespace ClasseurLecteurs
