// Office Open XML workbooks: the package read with libzip, its parts with
// QXmlStreamReader. Parts read: the package's relationships (where the
// workbook is), the workbook (sheet order, 1904 dates) and its
// relationships (where each sheet, the shared strings and the styles are),
// the shared strings, the styles' number formats, and each sheet's cells.
#include "foundation/common/classeur_lecteurs.h"
#include "foundation/common/zip_limites.h"
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>
#include <zip.h>

namespace {

// Owns the archive for the length of LireXlsx. It is opened read-only and released with
// zip_discard, which writes nothing back. The size-limit errors caught here are rethrown as
// ClasseurIllisible, the type used for every other failure to read a part.
class Paquet {
public:
  explicit Paquet(const QString& path) {
    int code = 0;
    zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!zip_) {
      // zip_open leaves only a number on failure, so a zip_error_t is built to get its text. That
      // text belongs to e and must be copied before zip_error_fini.
      zip_error_t e;
      zip_error_init_with_code(&e, code);
      const QString raison = QString::fromUtf8(zip_error_strerror(&e));
      zip_error_fini(&e);
      throw ClasseurIllisible{QStringLiteral("archive illisible (") + raison + QLatin1Char(')')};
    }
    try {
      VerifierTaillesZip(zip_, path, LimitesZip::Documents());
    } catch (const Error& e) {
      // A constructor that throws gets no destructor call, so the archive has to be released here.
      zip_discard(zip_);
      zip_ = nullptr;
      throw ClasseurIllisible{e.message()};
    }
    chemin_ = path;
  }
  ~Paquet() {
    if (zip_) zip_discard(zip_);
  }
  Paquet(const Paquet&) = delete;
  Paquet& operator=(const Paquet&) = delete;

  bool Contient(const QString& nom) const { return index(nom) >= 0; }

  // Unpacks a whole part into memory, or throws when it is absent or unreadable. Parts that may be
  // missing are tested with Contient first.
  QByteArray Lire(const QString& nom) const {
    const zip_int64_t i = index(nom);
    if (i < 0) throw ClasseurIllisible{QStringLiteral("partie ") + nom + QStringLiteral(" absente")};
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(i), 0, &st) != 0)
      throw ClasseurIllisible{QStringLiteral("partie ") + nom + QStringLiteral(" illisible")};
    zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(i), 0);
    if (!f) throw ClasseurIllisible{QStringLiteral("partie ") + nom + QStringLiteral(" illisible (") +
                                    QString::fromUtf8(zip_strerror(zip_)) + QLatin1Char(')')};
    QByteArray out;
    CompteurZip compteur(chemin_, LimitesZip::Documents());
    // Announces the size recorded in the archive, or -1 when libzip does not know it; the bytes
    // really unpacked are counted separately as they arrive.
    compteur.NouvelleEntree((st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1, nom);
    char tampon[65536];
    for (;;) {
      const zip_int64_t n = zip_fread(f, tampon, sizeof tampon);
      if (n < 0) {
        // The message belongs to the open entry and must be copied before zip_fclose.
        const QString raison = QString::fromUtf8(zip_file_strerror(f));
        zip_fclose(f);
        throw ClasseurIllisible{QStringLiteral("partie ") + nom + QStringLiteral(" illisible (") + raison +
                                QLatin1Char(')')};
      }
      if (n == 0) break;
      try {
        // Counting before the append means that a block which breaks the limit is never added to
        // out.
        compteur.Lus(n);
      } catch (const Error& e) {
        zip_fclose(f);
        throw ClasseurIllisible{e.message()};
      }
      out.append(tampon, static_cast<qsizetype>(n));
    }
    zip_fclose(f);
    return out;
  }

private:
  zip_int64_t index(const QString& nom) const {
    // Case is ignored because producers do not always spell a part's name the same way in the
    // archive and in the relationships. The result is -1 when no entry matches.
    return zip_name_locate(zip_, nom.toUtf8().constData(), ZIP_FL_NOCASE);
  }
  zip_t* zip_ = nullptr;
  QString chemin_;
};

// A target of a relationship, relative to the part's folder or absolute.
QString cheminCible(const QString& dossier, const QString& cible) {
  // Builds an archive name, without leading slash. From "xl/worksheets/", "../sharedStrings.xml"
  // gives "xl/sharedStrings.xml", and "/xl/styles.xml" gives "xl/styles.xml" from any folder. A
  // ".." at the root is dropped, so the result cannot climb out of the package.
  QStringList morceaux;
  QString brut = cible.startsWith(QLatin1Char('/')) ? cible.mid(1) : dossier + cible;
  for (const QString& m : brut.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (m == QLatin1String("..")) {
      if (!morceaux.isEmpty()) morceaux.removeLast();
    } else if (m != QLatin1String(".")) {
      morceaux.append(m);
    }
  }
  return morceaux.join(QLatin1Char('/'));
}

// Keeps the final slash so that a name can be appended directly: "xl/workbook.xml" gives "xl/",
// and a part at the root gives an empty string.
QString dossierDe(const QString& partie) {
  const qsizetype i = partie.lastIndexOf(QLatin1Char('/'));
  return i < 0 ? QString() : partie.left(i + 1);
}

// To be called after the read loop: atEnd() also becomes true on a syntax error, so without this
// check a damaged part would pass for a short one.
void verifier(const QXmlStreamReader& xml, const QString& partie) {
  if (xml.hasError())
    throw ClasseurIllisible{QStringLiteral("XML incorrect dans ") + partie + QStringLiteral(" : ") + xml.errorString()};
}

// Compares local names, without the namespace prefix: asking for "id" finds "r:id". A missing
// attribute and an empty one look the same to the callers.
QString attribut(const QXmlStreamReader& xml, QLatin1StringView nom) {
  for (const QXmlStreamAttribute& a : xml.attributes())
    if (a.name() == nom) return a.value().toString();
  return QString();
}

// cible is already resolved by cheminCible, so it can go straight to Paquet::Lire.
struct Relation {
  QString type;
  QString cible;
};

// Id -> relation of a part's relationships file ("" part: none).
QHash<QString, Relation> lireRelations(const Paquet& p, const QString& partie) {
  QHash<QString, Relation> out;
  // The relationships sit in a _rels folder beside the part: "xl/workbook.xml" gives
  // "xl/_rels/workbook.xml.rels". A part without that file has no relations, which is not an
  // error.
  const QString rels = dossierDe(partie) + QStringLiteral("_rels/") + partie.mid(dossierDe(partie).size()) +
                       QStringLiteral(".rels");
  if (!p.Contient(rels)) return out;
  QXmlStreamReader xml(p.Lire(rels));
  while (!xml.atEnd()) {
    xml.readNext();
    // External targets, such as web links, are not parts of the package and have no archive name
    // to resolve.
    if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") &&
        attribut(xml, QLatin1StringView("TargetMode")) != QLatin1String("External"))
      out.insert(attribut(xml, QLatin1StringView("Id")),
                 Relation{attribut(xml, QLatin1StringView("Type")),
                          cheminCible(dossierDe(partie), attribut(xml, QLatin1StringView("Target")))});
  }
  verifier(xml, rels);
  return out;
}

// Text of OOXML strings: "_x000D_" stands for the character it names.
QString decoderTexte(const QString& t) {
  if (!t.contains(QLatin1String("_x"))) return t;
  // Exactly four hexadecimal digits and the closing underscore are required; anything else stays
  // as written. The search resumes after each match, so an escaped underscore works:
  // "_x005F_x0041_" gives the literal "_x0041_", not "A".
  static const QRegularExpression re(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
  QString out;
  qsizetype pos = 0;
  for (auto it = re.globalMatch(t); it.hasNext();) {
    const auto m = it.next();
    out += t.mid(pos, m.capturedStart() - pos);
    out += QChar(static_cast<char16_t>(m.captured(1).toUShort(nullptr, 16)));
    pos = m.capturedEnd();
  }
  return out + t.mid(pos);
}

// The text of a string item (<si> or <is>) the reader stands on: its <t>
// and the <t> of its rich runs, phonetic runs left out.
QString lireChaine(QXmlStreamReader& xml) {
  QString out;
  // Copied because name() is only a view that the next readNext() invalidates. Keeping it lets the
  // same loop end on </si> or </is>; the reader is left on that end tag and the caller's loop
  // carries on from there.
  const QString fin = xml.name().toString();
  int phonetique = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      // Phonetic runs hold <t> elements too; the counter tells them from the real text.
      if (xml.name() == QLatin1String("rPh")) ++phonetique;
      else if (xml.name() == QLatin1String("t") && phonetique == 0) out += xml.readElementText();
    } else if (xml.isEndElement()) {
      if (xml.name() == QLatin1String("rPh")) --phonetique;
      else if (xml.name() == fin) break;
    }
  }
  return decoderTexte(out);
}

// The position in the list is the number cells refer to, so every <si> adds an entry, even an
// empty one. A workbook without this part gives an empty list.
QStringList lireChainesPartagees(const Paquet& p, const QString& partie) {
  QStringList out;
  if (partie.isEmpty() || !p.Contient(partie)) return out;
  QXmlStreamReader xml(p.Lire(partie));
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("si")) out.append(lireChaine(xml));
  }
  verifier(xml, partie);
  return out;
}

// For each cell style (index of cellXfs): 0 not a date, 1 a date, 2 a date and time.
QList<int> lireStyles(const Paquet& p, const QString& partie) {
  QList<int> out;
  if (partie.isEmpty() || !p.Contient(partie)) return out;
  QXmlStreamReader xml(p.Lire(partie));
  // Formats declared by the workbook. They come before cellXfs in the styles part, so the table is
  // full when the first <xf> is classified.
  QHash<int, QString> formats;
  // cellStyleXfs holds <xf> elements as well; counting those would shift every style index used by
  // the cells.
  bool dansXfs = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (xml.name() == QLatin1String("numFmt"))
        formats.insert(attribut(xml, QLatin1StringView("numFmtId")).toInt(), attribut(xml, QLatin1StringView("formatCode")));
      else if (xml.name() == QLatin1String("cellXfs")) dansXfs = true;
      else if (dansXfs && xml.name() == QLatin1String("xf")) {
        const int id = attribut(xml, QLatin1StringView("numFmtId")).toInt();
        bool heure = false;
        // Built-in formats have an id but no declared code, so value(id) is empty for them and
        // FormatDate receives the id as well.
        out.append(ClasseurCellules::FormatDate(id, formats.value(id), &heure) ? (heure ? 2 : 1) : 0);
      }
    } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
      dansXfs = false;
    }
  }
  verifier(xml, partie);
  return out;
}

// "BC12" -> column 54 (from 0); -1 without letters.
int colonneDe(const QString& ref) {
  int c = 0;
  qsizetype i = 0;
  // Letters are digits from 1 to 26 with no zero, hence the final - 1: "BC" is 2 * 26 + 3 = 55, so
  // 54, and "AA" is 27, so 26.
  for (; i < ref.size() && ref.at(i).isLetter(); ++i) c = c * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
  return i == 0 ? -1 : c - 1;
}

// Counts from 0, so "BC12" gives 11; -1 when no number follows the letters.
int ligneDe(const QString& ref) {
  qsizetype i = 0;
  while (i < ref.size() && ref.at(i).isLetter()) ++i;
  bool ok = false;
  const int l = ref.mid(i).toInt(&ok);
  return ok ? l - 1 : -1;
}

QString dateIso(const QString& v) {
  const QDateTime dt = QDateTime::fromString(v, Qt::ISODate);
  if (dt.isValid()) {
    // A time of midnight is taken as a plain date: "2024-03-05T00:00:00" gives "05/03/2024", while
    // "2024-03-05T14:30:00" gives "05/03/2024 14:30". Text that is not an ISO date is returned
    // unchanged.
    if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
  }
  const QDate d = QDate::fromString(v, Qt::ISODate);
  return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v;
}

// What all sheets share, read once by LireXlsx and complete before the first call to lireFeuille.
struct Contexte {
  QStringList chaines;
  QList<int> styles;
  bool base1904 = false;
};

// Reads a sheet in one forward pass, keeping the current row and column because references are
// optional in the format. Only <v> and <is> are read inside a cell, so a formula shows its stored
// result, not its expression.
FeuilleClasseur lireFeuille(const Paquet& p, const QString& nom, const QString& partie, const Contexte& ctx) {
  FeuilleClasseur f;
  f.nom = nom;
  ClasseurLecteurs::Grille grille;
  QXmlStreamReader xml(p.Lire(partie));
  int ligne = -1, colonne = -1;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("row")) {
      const QString r = attribut(xml, QLatin1StringView("r"));
      // r counts from 1, so r="5" gives 4; a row without r follows the previous one, here 5. The
      // column returns to -1 so that a first cell without reference lands in column 0.
      ligne = r.isEmpty() ? ligne + 1 : r.toInt() - 1;
      colonne = -1;
    } else if (xml.name() == QLatin1String("c")) {
      const QString ref = attribut(xml, QLatin1StringView("r"));
      const QString type = attribut(xml, QLatin1StringView("t"));
      const int style = attribut(xml, QLatin1StringView("s")).toInt();
      if (!ref.isEmpty()) {
        colonne = colonneDe(ref);
        // A row number in the cell's own reference takes precedence over the one on <row>.
        if (const int l = ligneDe(ref); l >= 0) ligne = l;
      } else {
        ++colonne;
      }
      QString v, inl;
      bool aInline = false;
      // Consumes everything up to </c>, so the outer loop never meets the cell's children.
      while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
          if (xml.name() == QLatin1String("v")) v = xml.readElementText();
          else if (xml.name() == QLatin1String("is")) {
            inl = lireChaine(xml);
            aInline = true;
          }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
          break;
        }
      }
      QString texte;
      if (type == QLatin1String("s")) {
        bool ok = false;
        const int i = v.toInt(&ok);
        // The value is an index into the shared strings. One outside the list fails the whole
        // workbook, because showing the bare number would pass for data.
        if (!ok || i < 0 || i >= ctx.chaines.size())
          throw ClasseurIllisible{QStringLiteral("chaîne partagée ") + v + QStringLiteral(" absente (") + partie +
                                  QLatin1Char(')')};
        texte = ctx.chaines.at(i);
      } else if (type == QLatin1String("inlineStr")) {
        texte = aInline ? inl : v;
      } else if (type == QLatin1String("str")) {
        // Escapes are decoded here because this text comes straight from <v>; shared and inline
        // strings were already decoded by lireChaine, and a second pass would alter escaped
        // underscores.
        texte = decoderTexte(v);
      } else if (type == QLatin1String("b")) {
        texte = v.isEmpty() ? QString() : (v == QLatin1String("1") || v == QLatin1String("true") ? QStringLiteral("VRAI") : QStringLiteral("FAUX"));
      } else if (type == QLatin1String("e")) {
        texte = v;
      } else if (type == QLatin1String("d")) {
        texte = dateIso(v);
      } else if (!v.isEmpty()) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) texte = v;
        else {
          // A cell without s reads as style 0, the default one. An index outside the table is
          // treated as a plain number.
          const int genre = style >= 0 && style < ctx.styles.size() ? ctx.styles.at(style) : 0;
          texte = genre ? ClasseurCellules::DateSerie(d, genre == 2, ctx.base1904) : ClasseurCellules::Nombre(d);
        }
      }
      grille.Poser(ligne, colonne, texte);
    }
  }
  verifier(xml, partie);
  f.lignes = grille.Lignes();
  return f;
}

}  // namespace

namespace ClasseurLecteurs {

// The order matters: the workbook's relations give the paths, the workbook gives the sheets and
// the date base, then strings and styles complete ctx, and only then are the cells read. Sheets
// come out in workbook order.
QList<FeuilleClasseur> LireXlsx(const QString& path) {
  const Paquet p(path);
  // Where the workbook is: the package's relationships, else the usual place.
  QString classeur = QStringLiteral("xl/workbook.xml");
  for (const Relation& r : lireRelations(p, QStringLiteral(".rels")))
    if (r.type.endsWith(QLatin1String("/officeDocument"))) classeur = r.cible;
  if (!p.Contient(classeur)) throw ClasseurIllisible{QStringLiteral("partie ") + classeur + QStringLiteral(" absente")};
  const QHash<QString, Relation> relations = lireRelations(p, classeur);

  Contexte ctx;
  QString chaines, styles;
  // Types are matched by their ending because the transitional and strict variants of the standard
  // use different prefixes. A workbook without one of these parts leaves its path empty, which the
  // two readers accept.
  for (const Relation& r : relations) {
    if (r.type.endsWith(QLatin1String("/sharedStrings"))) chaines = r.cible;
    else if (r.type.endsWith(QLatin1String("/styles"))) styles = r.cible;
  }
  struct Feuille {
    QString nom, partie;
  };
  // Sheets are only noted here, since their cells cannot be converted until ctx is filled.
  QList<Feuille> feuilles;
  QXmlStreamReader xml(p.Lire(classeur));
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("workbookPr")) {
      const QString v = attribut(xml, QLatin1StringView("date1904"));
      ctx.base1904 = v == QLatin1String("1") || v == QLatin1String("true");
    } else if (xml.name() == QLatin1String("sheet")) {
      const QString id = attribut(xml, QLatin1StringView("id"));
      const auto r = relations.find(id);
      // A sheet whose relation is unknown stops the reading; skipping it would silently lose data.
      if (r == relations.end())
        throw ClasseurIllisible{QStringLiteral("feuille ") + attribut(xml, QLatin1StringView("name")) +
                                QStringLiteral(" sans partie")};
      feuilles.append({attribut(xml, QLatin1StringView("name")), r->cible});
    }
  }
  verifier(xml, classeur);
  ctx.chaines = lireChainesPartagees(p, chaines);
  ctx.styles = lireStyles(p, styles);

  QList<FeuilleClasseur> out;
  for (const Feuille& f : feuilles) out.append(lireFeuille(p, f.nom, f.partie, ctx));
  return out;
}

}  // namespace ClasseurLecteurs
