#pragma once
// The till's keyboards as "Clavier.ini" beside the programs describes them
// (the client reads the file, never writes it), the drawing of a keyboard in
// an area of the screen, and the placing of a prestation's entries on its
// keys as the keyboard editor does it.
//
//   auto claviers = LoadKeyboards(CheminClavierIni());
//   TKeyboardGeometry g = TKeyboardGeometry::Compute(claviers[0], 96, 619, 373, true);
//   int touche = g.KeyAt(claviers[0], QPoint(120, 80));
#include "platform/base/errors.h"
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <optional>

class tPrsIO;

class ENoKeyboard : public Error {
public:
  ENoKeyboard() : Error(QStringLiteral("Aucun clavier disponible")) {}
};
class EInvalidKeyboardIndex : public Error {
public:
  EInvalidKeyboardIndex() : Error(QStringLiteral("Erreur interne : Index clavier invalide")) {}
};

struct TKeyDef {
  QByteArray Codes;  // at most 4 bytes
  int X = 0, Y = 0, W = 0, H = 0;  // millimetres
};

struct TKeyboardDef {
  int Numero = 0;
  QString Name;  // at most 25 characters
  int NT = 0, NTW = 0, NTH = 0;
  int Width = 0, Height = 0;  // millimetres
  QList<TKeyDef> Keys;        // keys 1..NT
};

// "Clavier.ini" of the program folder; a test may point the folder elsewhere
// (an empty folder puts the program's back).
QString CheminClavierIni();
void SetDossierClaviers(const QString& folder);

// The keyboards of section LISTE in file order; NT 0 or less not kept.
// Raises ENoKeyboard when none is left, the conversion error on a keyboard
// number or a key position that is not a number, and an error on a number
// of keys above 999 (the key names have three digits).
QList<TKeyboardDef> LoadKeyboards(const QString& fileName);
// One keyboard's section.
TKeyboardDef ReadKeyboardSection(const QString& fileName, const QString& section);
// A key value "codes,x,y,w,h".
TKeyDef ReadKeyValue(const QString& value);

// Where a keyboard is drawn in an area: its size in pixels, the scale and
// the origin.
struct TKeyboardGeometry {
  int Ppi = 96;
  int Wp = 0, Hp = 0;  // keyboard in pixels
  qint64 NumX = 1, DenX = 1, NumY = 1, DenY = 1;
  int W = 0, H = 0;    // drawn size
  int Ox = 0, Oy = 0;  // top-left corner

  // "taille max" stretches each direction to the room; otherwise one
  // scale, the smaller, keeps the proportions.
  static TKeyboardGeometry Compute(const TKeyboardDef& keyboard, int ppi, int areaWidth, int areaHeight,
                                   bool tailleMax);
  static int MmToPixels(int mm, int ppi);
  int ScaleX(int pixels) const;
  int ScaleY(int pixels) const;
  // The rectangle of key n (edges included); none outside 1..NT.
  std::optional<QRect> KeyRect(const TKeyboardDef& keyboard, int key) const;
  // The first key whose rectangle holds the point, 0 when none.
  int KeyAt(const TKeyboardDef& keyboard, const QPoint& point) const;
  // The rounded corner of a key.
  static int Corner(const QRect& key);
};

// The entries of a prestation's list placed on keys, as the editor moves them.
class TKeyboardPlacement {
public:
  static constexpr int MaxEntries = 256;
  enum class Click { Nothing, Selected, Moved, SystemKeyRefused, InitialisationRefused };

  // Takes each entry's label and key number (empty: 0). Raises above 256 entries.
  void Load(const tPrsIO& list);
  // Writes every entry's key number back in decimal ("0" when not placed).
  void Apply(tPrsIO& list) const;

  int Count() const { return int(entries_.size()); }
  const QString& Label(int entry) const { return entries_[entry - 1].label; }
  int KeyOf(int entry) const { return entries_[entry - 1].key; }
  bool IsSystem(int entry) const { return entries_[entry - 1].system; }
  // The entry drawn on the key: the last one there in list order, 0 when none.
  int EntryOnKey(int key) const;
  // The first entry on the key, 0 when none.
  int FirstEntryOnKey(int key) const;

  // 0 none, else 1..Count.
  int Selected() const { return selected_; }
  void Select(int entry) { selected_ = entry >= 1 && entry <= Count() ? entry : 0; }
  // A click on key n (1..NT) of the drawing.
  Click ClickKey(int key);
  static QString Message(Click click);

private:
  struct Entry {
    QString label;
    int key = 0;
    bool system = false;
  };
  QList<Entry> entries_;
  int selected_ = 0;
};
