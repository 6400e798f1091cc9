/*
 * Turns RTF bytes into a QTextDocument and a QTextDocument back into RTF. Reading is one pass over
 * the bytes: control words change the state on top of a stack of groups, and each character goes
 * where the current destination sends it. Document text gathers in a buffer under one character
 * format, and a paragraph's settings are applied when the paragraph ends. Writing goes block by
 * block, and the header is built after the body because fonts and colours get their numbers as the
 * body uses them. What the writer emits has to stay within what the reader understands.
 */
#include "letters/rtf_lettre.h"
#include "platform/report/document_pdf.h"
#include "platform/base/win1252.h"
#include <QtCore/QBuffer>
#include <QtCore/QHash>
#include <QtGui/QColor>
#include <cctype>
#include <cmath>
#include <QtCore/QUrl>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QImage>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>

namespace {
// The letters are written in Windows-1252 (\ansicpg1252).
QChar depuisCp1252(uchar b) {
  const char c = char(b);
  return Win1252::decode(QByteArrayView(&c, 1)).at(0);
}

// Gives the Windows-1252 byte as 0 to 255, or -1 when the character has none. The cast to uchar
// matters: a plain char such as 0xE9 could come out negative and be taken for the failure value.
int versCp1252(QChar c) {
  const QChar un[1] = {c};
  if (!Win1252::canEncode(QStringView(un, 1))) return -1;
  return uchar(Win1252::encode(QStringView(un, 1)).at(0));
}

// Lengths: RTF counts twips, the text document pixels of 96 dpi.
double px(int twips) { return twips / 15.0; }
// Rounds to the nearest twip so that a length read by px() is written back unchanged: 100 twips
// become 6.67 pixels, and those become 100 twips again.
int twips(double pixels) { return int(std::lround(pixels * 15.0)); }

// Where the characters of a group go: the document, nowhere, the font table, the colour table, a
// picture's bytes or a field's instruction.
enum class Dest { Texte, Ignorer, Polices, Couleurs, Image, Champ };
enum Liste { SansListe = 0, Puces = 1, Numeros = 2 };

// Character settings as RTF counts them. The size is in half-points, so the initial 24 is 12
// points, and \plain returns to exactly these defaults. The comparison decides where one run ends
// and the next begins.
struct EtatCar {
  int police = -1;  // -1: the default font (\deff)
  int demiPoints = 24;
  bool gras = false, italique = false, souligne = false, barre = false;
  int couleur = 0, surlignage = 0;
  bool operator==(const EtatCar&) const = default;
};

// What a brace saves and restores: '{' pushes a copy of the current group and '}' drops it, so
// formats and destination are inherited inward and never leak outward.
struct Groupe {
  EtatCar car;
  Dest dest = Dest::Texte;
  int uc = 1;
  bool champPage = false;  // this \field is a page number: its result is not read
};

// Paragraph settings, lengths in twips. They are kept outside the groups on purpose: {\*\pn ...}
// sets the list kind inside its own braces, and the paragraph must still have it after the closing
// one. Only \pard resets them.
struct EtatPar {
  Qt::Alignment alignement = Qt::AlignLeft;
  int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;
  QList<QTextOption::Tab> tabs;
  QTextOption::TabType typeTab = QTextOption::LeftTab;
  int liste = SansListe;
};

// The destinations whose text is not the document's.
bool destinationIgnoree(const QByteArray& mot) {
  // Exact names, without the backslash. pntext and listtext hold the bullet or number typed out as
  // text; the QTextList draws its own, so keeping them would show it twice.
  static const QList<QByteArray> mots = {"stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer",
                                          "footerl", "footerr", "footerf", "listtable", "listoverridetable", "pntext",
                                          "listtext", "nonshppict", "pntxta", "pntxtb", "footnote", "annotation",
                                          "object", "themedata", "colorschememapping", "latentstyles", "datastore",
                                          "xmlnstbl", "rsidtbl", "revtbl", "pgdsctbl", "generator", "filetbl"};
  return mots.contains(mot);
}

// Reads one RTF text into a document through a cursor. Characters wait in texte_ until the format
// changes or something else has to be inserted; whatever inserts at the cursor calls vider() and
// then contenu() first, or the order of the content would change.
class Lecteur {
public:
  Lecteur(QByteArrayView rtf, QTextDocument& doc) : rtf_(rtf), doc_(doc), curseur_(&doc) {}

  // The first group is pushed before reading so that g() has an entry even for text outside the
  // braces. Bytes that are neither a brace, a backslash nor a line break are Windows-1252
  // characters.
  void lire() {
    groupes_.append(Groupe());
    qsizetype i = 0;
    const qsizetype n = rtf_.size();
    while (i < n) {
      const char c = rtf_[i];
      if (c == '{') {
        vider();
        groupes_.append(groupes_.last());
        ++i;
        // The star right after a brace marks a destination that a reader may skip when it does not
        // know it; the next control word consumes the mark.
        if (i + 1 < n && rtf_[i] == '\\' && rtf_[i + 1] == '*') {
          etoile_ = true;
          i += 2;
        }
      } else if (c == '}') {
        fermerGroupe();
        ++i;
      } else if (c == '\\') {
        i = controle(i + 1);
      } else if (c == '\r' || c == '\n') {
        // Raw line breaks in the source are layout only; paragraphs come from \par.
        ++i;
      } else {
        caractere(depuisCp1252(uchar(c)));
        ++i;
      }
    }
    vider();
    // A last paragraph without its \par has not been formatted yet. When a \par ended it, it has
    // been, and no new block was opened.
    if (!parEnAttente_) formaterParagraphe();
  }

private:
  Groupe& g() { return groupes_.last(); }

  // Takes the index just after a backslash and returns the index of the first byte not consumed. A
  // symbol takes one byte, \'hh three, and a word takes its letters, its signed number and one
  // space.
  qsizetype controle(qsizetype i) {
    const qsizetype n = rtf_.size();
    if (i >= n) return i;
    const char c = rtf_[i];
    if (!std::isalpha(uchar(c))) {
      switch (c) {
        case '\'': {
          bool ok = false;
          // Fewer than two digits may remain at the end of the text, hence the bounded slice. For
          // \'e9 the value is 233, read as "é"; digits that are not hexadecimal are passed over
          // without adding anything.
          const int v = rtf_.sliced(i + 1, std::min<qsizetype>(2, n - i - 1)).toByteArray().toInt(&ok, 16);
          if (ok) caractere(depuisCp1252(uchar(v)));
          return i + 3;
        }
        case '~': caractere(QChar(0x00A0)); break;
        case '-': caractere(QChar(0x00AD)); break;
        case '_': caractere(QChar(0x2011)); break;
        case '*': etoile_ = true; break;
        case '\r':
        case '\n': finParagraphe(false); break;
        case '\t': caractere(QLatin1Char('\t')); break;
        default: caractere(QChar(uchar(c)));  // \\ \{ \}
      }
      return i + 1;
    }
    qsizetype j = i;
    while (j < n && std::isalpha(uchar(rtf_[j]))) ++j;
    const QByteArray mot = rtf_.sliced(i, j - i).toByteArray();
    bool avecParam = false;
    int param = 0;
    qsizetype k = j;
    if (k < n && (rtf_[k] == '-' || std::isdigit(uchar(rtf_[k])))) {
      ++k;
      while (k < n && std::isdigit(uchar(rtf_[k]))) ++k;
      // A number too large for an int makes avecParam false, and the word is then treated as
      // having no parameter.
      param = rtf_.sliced(j, k - j).toByteArray().toInt(&avecParam);
    }
    // One space after a control word is its delimiter and not text; a second one would be text, as
    // in "\b0  \i", which keeps one space.
    if (k < n && rtf_[k] == ' ') ++k;
    if (mot == "bin") {
      // Binary data: skipped, or the picture's bytes.
      const qsizetype fin = std::min(n, k + std::max(0, param));
      if (g().dest == Dest::Image) image_ += rtf_.sliced(k, fin - k).toByteArray();
      return fin;
    }
    // Without a number the word gets -1, which for \f selects the default font and for \cf no
    // colour.
    motControle(mot, avecParam ? param : -1, avecParam);
    return k;
  }

  // Words that change the destination come first, whatever the current one is. The others are then
  // read according to the destination, and only Dest::Texte reaches the character and paragraph
  // settings at the end.
  void motControle(const QByteArray& mot, int p, bool avecParam) {
    const bool etoile = etoile_;
    etoile_ = false;
    // Destinations.
    if (mot == "fonttbl") return void(g().dest = Dest::Polices);
    if (mot == "colortbl") return void(g().dest = Dest::Couleurs);
    if (mot == "pict") {
      // Everything left by the previous picture is cleared here, since these fields belong to the
      // reader and not to the group.
      g().dest = Dest::Image;
      image_.clear();
      hex_.clear();
      typeImage_.clear();
      largeurImage_ = hauteurImage_ = 0;
      echelleX_ = echelleY_ = 100;
      return;
    }
    if (mot == "fldinst") {
      g().dest = Dest::Champ;
      instruction_.clear();
      return;
    }
    if (mot == "fldrslt") {
      // champPage was set on the enclosing field group when its instruction closed, and this group
      // inherited it by copy. The saved result is dropped because the live field has already been
      // inserted.
      if (g().champPage) g().dest = Dest::Ignorer;
      return;
    }
    if (mot == "shppict" || mot == "field") return;
    if (mot == "pn") {
      g().dest = Dest::Ignorer;
      // Bullets until a more precise word inside the group says otherwise: \pndec or \pnlvlbody
      // turn the list into a numbered one.
      par_.liste = par_.liste == SansListe ? Puces : par_.liste;
      return;
    }
    // This test must follow fldinst, shppict and pn: they are usually starred as well, and would
    // be thrown away as unknown destinations if it came earlier.
    if (destinationIgnoree(mot) || (etoile && g().dest != Dest::Ignorer)) {
      g().dest = Dest::Ignorer;
      return;
    }
    switch (g().dest) {
      case Dest::Ignorer:
        // The text of a \pn group is ignored, but its words still tell which kind of list the
        // paragraph belongs to.
        if (mot == "pnlvlblt") par_.liste = Puces;
        else if (mot == "pndec" || mot == "pnlvlbody") par_.liste = Numeros;
        return;
      case Dest::Polices:
        if (mot == "f") policeDefinie_ = p;
        return;
      case Dest::Couleurs:
        if (mot == "red") couleur_.setRed(p);
        else if (mot == "green") couleur_.setGreen(p);
        else if (mot == "blue") couleur_.setBlue(p);
        return;
      case Dest::Image:
        if (mot == "pngblip" || mot == "jpegblip") typeImage_ = mot;
        else if (mot == "wmetafile" || mot == "emfblip" || mot == "dibitmap" || mot == "wbitmap" || mot == "macpict")
          typeImage_ = "autre";
        else if (mot == "picwgoal") largeurImage_ = p;
        else if (mot == "pichgoal") hauteurImage_ = p;
        else if (mot == "picscalex") echelleX_ = p;
        else if (mot == "picscaley") echelleY_ = p;
        return;
      case Dest::Champ: return;
      case Dest::Texte: break;
    }
    EtatCar& car = g().car;
    // \b and \b1 switch on, \b0 switches off.
    auto bascule = [&](bool& b) { b = !avecParam || p != 0; };
    if (mot == "par") finParagraphe(false);
    else if (mot == "page") finParagraphe(true);
    else if (mot == "row") finParagraphe(false);
    else if (mot == "tab" || mot == "cell") caractere(QLatin1Char('\t'));
    else if (mot == "line") caractere(QChar(QChar::LineSeparator));
    else if (mot == "u") {
      caractereUnicode(QChar(char16_t(p < 0 ? p + 65536 : p)));
      sauter_ = g().uc;
    } else if (mot == "uc") g().uc = std::max(0, p);
    else if (mot == "deff") defaut_ = p;
    else if (mot == "plain") car = EtatCar();
    else if (mot == "f") car.police = p;
    else if (mot == "fs") car.demiPoints = avecParam ? p : 24;
    else if (mot == "b") bascule(car.gras);
    else if (mot == "i") bascule(car.italique);
    else if (mot == "ul") bascule(car.souligne);
    else if (mot == "ulnone") car.souligne = false;
    else if (mot == "strike") bascule(car.barre);
    else if (mot == "cf") car.couleur = p;
    else if (mot == "highlight" || mot == "cb") car.surlignage = p;
    else if (mot == "pard") par_ = EtatPar();
    else if (mot == "ql") par_.alignement = Qt::AlignLeft;
    else if (mot == "qc") par_.alignement = Qt::AlignHCenter;
    else if (mot == "qr") par_.alignement = Qt::AlignRight;
    else if (mot == "qj") par_.alignement = Qt::AlignJustify;
    else if (mot == "li") par_.li = p;
    else if (mot == "ri") par_.ri = p;
    else if (mot == "fi") par_.fi = p;
    else if (mot == "sb") par_.sb = p;
    else if (mot == "sa") par_.sa = p;
    else if (mot == "tqr") par_.typeTab = QTextOption::RightTab;
    else if (mot == "tqc") par_.typeTab = QTextOption::CenterTab;
    else if (mot == "tqdec") par_.typeTab = QTextOption::DelimiterTab;
    else if (mot == "tx") {
      // The kind given by \tqr, \tqc or \tqdec holds for the next \tx only, so it goes back to a
      // left tab.
      par_.tabs << QTextOption::Tab(px(p), par_.typeTab);
      par_.typeTab = QTextOption::LeftTab;
    } else if (mot == "ls") {
      // \ls only refers to a list table, which is not read: bullets are assumed unless a kind is
      // already known.
      if (par_.liste == SansListe) par_.liste = Puces;
    } else if (mot == "chpgn") numeroPage();
  }

  void fermerGroupe() {
    vider();
    // The base group is never removed, so a surplus '}' cannot leave the stack empty under g().
    if (groupes_.size() <= 1) return;
    const Groupe ferme = groupes_.takeLast();
    // Only the outermost picture group inserts the picture; braces nested inside it close into a
    // group that still collects bytes. The same holds for the field instruction, so "{\*\fldinst {
    // PAGE }}" is examined once, when complete.
    if (ferme.dest == Dest::Image && groupes_.last().dest != Dest::Image) image();
    if (ferme.dest == Dest::Champ && groupes_.last().dest != Dest::Champ) {
      // {\field{\*\fldinst PAGE}{\fldrslt 1}}: the page number, kept as a field.
      if (instruction_.trimmed().toUpper().startsWith(QLatin1String("PAGE"))) {
        groupes_.last().champPage = true;
        numeroPage();
      }
    }
  }

  void caractereUnicode(QChar c) {
    sauter_ = 0;
    ajouter(c);
  }

  void caractere(QChar c) {
    if (sauter_ > 0) {
      --sauter_;
      return;
    }
    ajouter(c);
  }

  void ajouter(QChar c) {
    switch (g().dest) {
      case Dest::Texte:
        // A change of format flushes the text gathered under the old one, so each insertText
        // carries a single format.
        if (!texte_.isEmpty() && !(carTexte_ == g().car)) vider();
        if (texte_.isEmpty()) carTexte_ = g().car;
        texte_ += c;
        break;
      case Dest::Polices:
        if (c == QLatin1Char(';')) {
          // The semicolon ends a font's name, which is stored under the number of the last \f read
          // in the table.
          polices_[policeDefinie_] = nomPolice_.trimmed();
          nomPolice_.clear();
        } else {
          nomPolice_ += c;
        }
        break;
      case Dest::Couleurs:
        if (c == QLatin1Char(';')) {
          // The table usually opens with a lone ';', which stores an invalid colour at index 0,
          // the automatic one; \cf1 is then the first real entry.
          couleurs_ << couleur_;
          couleur_ = QColor();
        }
        break;
      case Dest::Image:
        if (std::isxdigit(c.unicode()) && c.unicode() < 128) hex_ += char(c.unicode());
        // Two hexadecimal digits make one byte. Anything else between them, line breaks or spaces,
        // has been passed over.
        if (hex_.size() == 2) {
          image_ += char(hex_.toInt(nullptr, 16));
          hex_.clear();
        }
        break;
      case Dest::Champ: instruction_ += c; break;
      case Dest::Ignorer: break;
    }
  }

  QTextCharFormat format(const EtatCar& car) const {
    QTextCharFormat f;
    // An unknown font number falls back to the default font; if that is unknown too, no family is
    // set and the document's own applies.
    const QString famille = polices_.value(car.police < 0 ? defaut_ : car.police, polices_.value(defaut_));
    if (!famille.isEmpty()) f.setFontFamilies({famille});
    f.setFontPointSize(car.demiPoints / 2.0);
    f.setFontWeight(car.gras ? QFont::Bold : QFont::Normal);
    f.setFontItalic(car.italique);
    f.setFontUnderline(car.souligne);
    f.setFontStrikeOut(car.barre);
    if (car.couleur > 0 && car.couleur < couleurs_.size() && couleurs_[car.couleur].isValid())
      f.setForeground(couleurs_[car.couleur]);
    if (car.surlignage > 0 && car.surlignage < couleurs_.size() && couleurs_[car.surlignage].isValid())
      f.setBackground(couleurs_[car.surlignage]);
    return f;
  }

  // Before any content: the paragraph a \par ended is followed by a new one.
  void contenu() {
    // The new block is opened only when something follows, so a final \par leaves no empty
    // paragraph behind. "a\par\par b" gives three blocks, because the second \par itself counts as
    // content.
    if (!parEnAttente_) return;
    curseur_.insertBlock();
    parEnAttente_ = false;
    sautAvant_ = sautEnAttente_;
    sautEnAttente_ = false;
  }

  void vider() {
    if (texte_.isEmpty()) return;
    // The text is copied and the buffer emptied before inserting. carTexte_ is used and not
    // g().car, which may have changed since the text was gathered.
    const QString t = texte_;
    texte_.clear();
    contenu();
    curseur_.insertText(t, format(carTexte_));
  }

  void numeroPage() {
    vider();
    contenu();
    QTextCharFormat f = format(g().car);
    // The object type is what marks the placeholder as a page number; the writer recognises it by
    // the same mark.
    f.setObjectType(ObjetNumeroPage);
    curseur_.insertText(QString(QChar::ObjectReplacementCharacter), f);
  }

  void image() {
    hex_.clear();
    if (typeImage_ != "pngblip" && typeImage_ != "jpegblip") return;  // the other kinds are dropped
    QImage img;
    if (!img.loadFromData(image_)) return;
    vider();
    contenu();
    // Numbered by a counter so that two pictures of one letter do not share a resource name.
    const QString nom = QStringLiteral("rtf-image-%1").arg(++images_);
    doc_.addResource(QTextDocument::ImageResource, QUrl(nom), img);
    QTextImageFormat f;
    f.setName(nom);
    // The goal size is in twips and the scale in percent: 600 twips at 100 give 40 pixels, at 50
    // they give 20. Without a goal the picture keeps its size in pixels.
    f.setWidth(largeurImage_ > 0 ? px(largeurImage_) * echelleX_ / 100.0 : img.width());
    f.setHeight(hauteurImage_ > 0 ? px(hauteurImage_) * echelleY_ / 100.0 : img.height());
    curseur_.insertImage(f);
  }

  void finParagraphe(bool page) {
    vider();
    if (page && parEnAttente_) {
      // "\par\page": the break goes before the next paragraph.
      sautEnAttente_ = true;
      return;
    }
    // Before formatting, so that an empty paragraph (a second \par in a row) gets a block of its
    // own.
    contenu();
    formaterParagraphe();
    parEnAttente_ = true;
    // The break is only noted here; contenu() hands it to the next block, where it becomes a page
    // break before.
    sautEnAttente_ = page;
  }

  // Applies par_ to the block under the cursor. It runs at the end of the paragraph because \pard,
  // \qc or the list words may come at any point before it.
  void formaterParagraphe() {
    QTextBlockFormat f;
    f.setAlignment(par_.alignement);
    // In a list the indent comes from the list format, so \li and \fi are not added to it.
    if (par_.liste == SansListe) {
      f.setLeftMargin(px(par_.li));
      f.setTextIndent(px(par_.fi));
    }
    f.setRightMargin(px(par_.ri));
    f.setTopMargin(px(par_.sb));
    f.setBottomMargin(px(par_.sa));
    if (!par_.tabs.isEmpty()) f.setTabPositions(par_.tabs);
    if (sautAvant_) f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    sautAvant_ = false;
    // Replaces the whole block format, list membership included, which is why the block joins its
    // list only after this.
    curseur_.setBlockFormat(f);
    if (par_.liste == SansListe) {
      // A paragraph outside any list closes the current one: the next numbered paragraph starts
      // again at 1.
      liste_ = nullptr;
      return;
    }
    const auto style = par_.liste == Puces ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal;
    // Following paragraphs of one kind join the same QTextList, which is what makes their numbers
    // go on.
    if (liste_ && liste_->format().style() == style) {
      liste_->add(curseur_.block());
    } else {
      QTextListFormat lf;
      lf.setStyle(style);
      lf.setIndent(1);
      liste_ = curseur_.createList(lf);
    }
  }

  QByteArrayView rtf_;
  QTextDocument& doc_;
  QTextCursor curseur_;
  QList<Groupe> groupes_;
  bool etoile_ = false;
  int sauter_ = 0;
  QString texte_;
  EtatCar carTexte_;
  EtatPar par_;
  // A \par was read and its next block is not open yet; a page break waits for that block; the
  // open block starts a new page.
  bool parEnAttente_ = false, sautEnAttente_ = false, sautAvant_ = false;
  QTextList* liste_ = nullptr;
  int defaut_ = 0;
  QHash<int, QString> polices_;
  int policeDefinie_ = 0;
  QString nomPolice_;
  QList<QColor> couleurs_;
  QColor couleur_;
  QByteArray image_, hex_, typeImage_;
  int largeurImage_ = 0, hauteurImage_ = 0, echelleX_ = 100, echelleY_ = 100, images_ = 0;
  QString instruction_;
};

// ------------------------------------------------------------------ writer

QByteArray texteRtf(const QString& texte) {
  // The reverse of the reader's characters. Backslash and braces must be escaped or they would be
  // read as RTF structure, and control characters other than the tab are left out.
  QByteArray s;
  for (QChar c : texte) {
    const char16_t u = c.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      s += '\\';
      s += char(u);
    } else if (u == '\t') {
      s += "\\tab ";
    } else if (u == QChar::LineSeparator || u == QChar::ParagraphSeparator) {
      s += "\\line ";
    } else if (u == 0x00A0) {
      s += "\\~";
    } else if (u == 0x00AD) {
      s += "\\-";
    } else if (u == 0x2011) {
      s += "\\_";
    } else if (u < 0x20) {
      continue;
    } else if (u < 0x80) {
      s += char(u);
    } else if (const int b = versCp1252(c); b >= 0) {
      s += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
    } else {
      s += "\\u" + QByteArray::number(u > 32767 ? int(u) - 65536 : int(u)) + '?';
    }
  }
  return s;
}

// Writes one document. The font and colour lists fill up while the paragraphs are written, and a
// number already given never changes because entries are only appended.
class Redacteur {
public:
  Redacteur(const QTextDocument& doc, double taille) : doc_(doc), taille_(taille > 0 ? taille : 12) {
    // Registered first to take number 0, the font the header names with \deff0.
    police(doc.defaultFont().family());
  }

  QByteArray ecrire() {
    QByteArray corps;
    for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
      corps += paragraphe(b);
      const QTextBlock suivant = b.next();
      // RTF puts the break at the end of a paragraph and the text document at the start of the
      // next one, so the following block is looked at. \page then stands in place of \par, as it
      // ends the paragraph too.
      const bool saut =
          suivant.isValid() && (suivant.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
      corps += saut ? "\\page\r\n" : "\\par\r\n";
    }
    QByteArray entete = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl";
    for (int i = 0; i < polices_.size(); ++i)
      entete += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" + (polices_[i] == QLatin1String("Symbol") ? "2 " : "0 ") +
                texteRtf(polices_[i]) + ";}";
    entete += "}\r\n{\\colortbl ;";
    for (const QColor& c : couleurs_)
      entete += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                QByteArray::number(c.blue()) + ';';
    entete += "}\r\n\\viewkind4\\uc1\r\n";
    return entete + corps + "}\r\n";
  }

private:
  int police(const QString& famille) {
    const QString f = famille.isEmpty() ? polices_.value(0) : famille;
    int i = int(polices_.indexOf(f));
    if (i < 0) {
      i = int(polices_.size());
      polices_ << f;
    }
    return i;
  }
  int couleur(const QColor& c) {
    int i = int(couleurs_.indexOf(c));
    if (i < 0) {
      i = int(couleurs_.size());
      couleurs_ << c;
    }
    // Entry 0 of the table is the empty one, so the first colour in the list is \cf1.
    return i + 1;
  }

  QByteArray formatCar(const QTextCharFormat& f) {
    const QStringList familles = f.fontFamilies().toStringList();
    // Starting from \plain makes each run complete in itself: nothing from the run before has to
    // be switched off.
    QByteArray s = "\\plain\\f" + QByteArray::number(police(familles.isEmpty() ? QString() : familles.first()));
    const double taille = f.fontPointSize() > 0 ? f.fontPointSize() : taille_;
    // In half-points: 8.5 points are written \fs17. A run without a size takes taille_.
    s += "\\fs" + QByteArray::number(int(std::lround(taille * 2)));
    if (f.fontWeight() >= QFont::Bold) s += "\\b";
    if (f.fontItalic()) s += "\\i";
    if (f.fontUnderline()) s += "\\ul";
    if (f.fontStrikeOut()) s += "\\strike";
    if (f.foreground().style() != Qt::NoBrush) s += "\\cf" + QByteArray::number(couleur(f.foreground().color()));
    if (f.background().style() != Qt::NoBrush) s += "\\highlight" + QByteArray::number(couleur(f.background().color()));
    return s + ' ';
  }

  QByteArray image(const QTextImageFormat& f) {
    const QVariant res = doc_.resource(QTextDocument::ImageResource, QUrl(f.name()));
    QImage img = res.value<QImage>();
    // The resource may hold a decoded picture or its encoded bytes. When neither gives a picture,
    // nothing is written for it.
    if (img.isNull() && res.canConvert<QByteArray>()) img.loadFromData(res.toByteArray());
    if (img.isNull()) return QByteArray();
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    img.save(&tampon, "PNG");
    // The displayed size goes into the goal, while \picw and \pich keep the size in pixels: a 4 by
    // 2 picture shown 40 pixels wide has \picwgoal600.
    const double l = f.width() > 0 ? f.width() : img.width(), h = f.height() > 0 ? f.height() : img.height();
    return "{\\pict\\pngblip\\picw" + QByteArray::number(img.width()) + "\\pich" + QByteArray::number(img.height()) +
           "\\picwgoal" + QByteArray::number(twips(l)) + "\\pichgoal" + QByteArray::number(twips(h)) + ' ' +
           png.toHex() + '}';
  }

  QByteArray paragraphe(const QTextBlock& b) {
    const QTextBlockFormat f = b.blockFormat();
    QByteArray s = "\\pard";
    if (const QTextList* l = b.textList()) {
      if (l->format().style() == QTextListFormat::ListDecimal) {
        // itemNumber counts from 0. The number is written out for programs that do not handle the
        // list; the \pn group is what LireRtf uses.
        s += "{\\pntext\\f" + QByteArray::number(police(QString())) + ' ' + QByteArray::number(l->itemNumber(b) + 1) +
             ".\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}";
      } else {
        const QByteArray symbole = QByteArray::number(police(QStringLiteral("Symbol")));
        s += "{\\pntext\\f" + symbole + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + symbole + "\\pnindent0{\\pntxtb\\'b7}}";
      }
      s += "\\fi-360\\li360";
    } else {
      if (f.leftMargin() != 0) s += "\\li" + QByteArray::number(twips(f.leftMargin()));
      if (f.textIndent() != 0) s += "\\fi" + QByteArray::number(twips(f.textIndent()));
    }
    if (f.rightMargin() != 0) s += "\\ri" + QByteArray::number(twips(f.rightMargin()));
    if (f.topMargin() != 0) s += "\\sb" + QByteArray::number(twips(f.topMargin()));
    if (f.bottomMargin() != 0) s += "\\sa" + QByteArray::number(twips(f.bottomMargin()));
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter) s += "\\qc";
    else if (a & Qt::AlignRight) s += "\\qr";
    else if (a & Qt::AlignJustify) s += "\\qj";
    // The kind goes before its \tx, and a left tab has none, as the reader expects.
    for (const QTextOption::Tab& t : f.tabPositions()) {
      if (t.type == QTextOption::RightTab) s += "\\tqr";
      else if (t.type == QTextOption::CenterTab) s += "\\tqc";
      else if (t.type == QTextOption::DelimiterTab) s += "\\tqdec";
      s += "\\tx" + QByteArray::number(twips(t.position));
    }
    s += ' ';
    // Runs of one format are written whole, however the document cut them.
    QString texte;
    // The format of the text waiting in texte; it means nothing while texte is empty.
    QTextCharFormat courant;
    auto vider = [&] {
      if (texte.isEmpty()) return;
      s += formatCar(courant) + texteRtf(texte);
      texte.clear();
    };
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment fr = it.fragment();
      const QTextCharFormat cf = fr.charFormat();
      if (cf.isImageFormat()) {
        vider();
        for (int i = 0; i < fr.length(); ++i) s += image(cf.toImageFormat());
      } else if (cf.objectType() == ObjetNumeroPage) {
        vider();
        for (int i = 0; i < fr.length(); ++i) s += formatCar(cf) + "\\chpgn ";
      } else {
        // Neighbouring fragments with equal formats are joined here, so a merge field such as
        // [NOM] is not cut by a \plain in its middle.
        if (!texte.isEmpty() && cf != courant) vider();
        courant = cf;
        texte += fr.text();
      }
    }
    vider();
    return s;
  }

  const QTextDocument& doc_;
  double taille_;  // the size of text without one of its own
  QStringList polices_;
  QList<QColor> couleurs_;
};
}  // namespace

void LireRtf(QByteArrayView rtf, QTextDocument& document) {
  document.clear();
  // Anything that does not begin with these exact bytes, empty text included, is shown as UTF-8
  // plain text.
  if (!rtf.startsWith("{\\rtf")) {
    document.setPlainText(QString::fromUtf8(rtf.data(), rtf.size()));
    return;
  }
  Lecteur(rtf, document).lire();
}

// The caller owns the document.
std::unique_ptr<QTextDocument> LireRtf(QByteArrayView rtf) {
  auto doc = std::make_unique<QTextDocument>();
  LireRtf(rtf, *doc);
  return doc;
}

// A size of zero or less falls back to 12 points in Redacteur, for example when an editor's font
// is set in pixels and has no point size.
QByteArray EcrireRtf(const QTextDocument& document, double taille) { return Redacteur(document, taille).ecrire(); }
