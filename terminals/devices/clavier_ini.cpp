/*
 * Reads keyboard descriptions from an ini file, turns their millimetre layout into screen pixels,
 * and moves list entries from key to key. LoadKeyboards walks the LISTE section; each name found
 * there leads to a section read by ReadKeyboardSection, whose key values go through ReadKeyValue.
 * TKeyboardGeometry keeps only the scale and the origin, so KeyRect and KeyAt must be given the
 * same keyboard that Compute received. TKeyboardPlacement works on its own entries: Load fills
 * them, ClickKey changes them, and the list sees nothing until Apply. The folder override is the
 * only state shared between calls.
 */
#include "terminals/devices/clavier_ini.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/ini_file.h"
#include "platform/base/program_state.h"
#include "terminals/devices/rciopres.h"
#include <algorithm>

namespace {

// Built on the first call, so its use does not depend on the order in which static objects are
// initialised. Empty means no override.
QString& dossierClaviers() {
  static QString dossier;
  return dossier;
}
const bool ResetRegistered = RegisterProgramStateReset([] { dossierClaviers().clear(); });

constexpr int LongueurNom = 25;
constexpr int OctetsMax = 4;
// Keys are named TCH_ and three digits.
constexpr int ToucheMax = 999;

// The reading of a number that the file must hold: anything else stops the
// loading with the conversion error.
int entierStrict(const QString& text) {
  // Blanks around the number are accepted, but an empty text fails the conversion and raises just
  // as a letter does. The message quotes the text untrimmed.
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (!ok) throw Error(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text));
  return v;
}

// A setting with a default: what is not a number reads as the default.
int entierDefaut(const IniFile& ini, const QString& section, const QString& key) {
  // A number too large for an int fails the conversion as well and gives 0; for NT that means a
  // keyboard without keys, not an error.
  bool ok = false;
  const int v = ini.readString(section, key, QStringLiteral("0")).toInt(&ok);
  return ok ? v : 0;
}

// -1 marks a character that is no hex digit; ReadKeyValue skips it, which lets blanks or dashes
// stand between the bytes.
int chiffreHexa(QChar c) {
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
  if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
  if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
  return -1;
}

}  // namespace

QString CheminClavierIni() {
  const QString& dossier = dossierClaviers();
  return ConcatChemin(dossier.isEmpty() ? GetDossierProgramme() : dossier, QStringLiteral("Clavier.ini"));
}

void SetDossierClaviers(const QString& folder) { dossierClaviers() = folder; }

TKeyDef ReadKeyValue(const QString& value) {
  TKeyDef key;
  // A blank value is a key without codes or size, not an error; the strict reading below would
  // raise on it.
  if (value.trimmed().isEmpty()) return key;
  const QStringList champs = value.split(QLatin1Char(','));
  QList<int> chiffres;
  // Separators are dropped before the digits are paired, so pairs form across them: "a b" gives
  // the single byte 0xab.
  for (QChar c : champs.value(0)) {
    const int d = chiffreHexa(c);
    if (d >= 0) chiffres << d;
  }
  // Digits left after the fourth byte are ignored without error.
  for (int i = 0; i < chiffres.size() && key.Codes.size() < OctetsMax; i += 2) {
    // An odd final digit is a byte alone.
    const int octet = i + 1 < chiffres.size() ? chiffres[i] * 16 + chiffres[i + 1] : chiffres[i];
    key.Codes.append(char(octet));
  }
  // value(n) gives an empty text past the end of the list, so a value with too few fields raises
  // here instead of reading out of bounds.
  key.X = entierStrict(champs.value(1));
  key.Y = entierStrict(champs.value(2));
  key.W = entierStrict(champs.value(3));
  key.H = entierStrict(champs.value(4));
  return key;
}

// Only Name is cut; the section is looked up under its full name. Numero stays 0 here and is set
// by LoadKeyboards.
TKeyboardDef ReadKeyboardSection(const QString& fileName, const QString& section) {
  const IniFile ini(fileName);
  TKeyboardDef k;
  k.Name = section.left(LongueurNom);
  k.NT = entierDefaut(ini, section, QStringLiteral("NT"));
  k.NTW = entierDefaut(ini, section, QStringLiteral("NTW"));
  k.NTH = entierDefaut(ini, section, QStringLiteral("NTH"));
  k.Width = entierDefaut(ini, section, QStringLiteral("WIDTH"));
  k.Height = entierDefaut(ini, section, QStringLiteral("HEIGHT"));
  // A count no key name can reach is a damaged file: read as it stands, it
  // would never end.
  if (k.NT > ToucheMax)
    throw Error(QStringLiteral("Clavier \"%1\" : nombre de touches invalide (NT=%2, %3 au plus)")
                    .arg(section)
                    .arg(k.NT)
                    .arg(ToucheMax));
  // One key is appended for each n, even when its entry is missing, so key n is always Keys[n -
  // 1]. The number is padded: n = 7 reads TCH_007.
  for (int n = 1; n <= k.NT; ++n)
    k.Keys << ReadKeyValue(
        ini.readString(section, QStringLiteral("TCH_%1").arg(n, 3, 10, QLatin1Char('0')), QString()));
  return k;
}

QList<TKeyboardDef> LoadKeyboards(const QString& fileName) {
  QList<TKeyboardDef> claviers;
  const IniFile ini(fileName);
  const QString liste = QStringLiteral("LISTE");
  for (const QString& cle : ini.keys(liste)) {
    if (cle.left(7).compare(QStringLiteral("CLAVIER"), Qt::CaseInsensitive) != 0) continue;
    const QString nom = ini.readString(liste, cle, QString());
    // Tested before the number is converted, so an entry without a name cannot stop the loading.
    if (nom.isEmpty()) continue;
    // Two characters after the prefix are read: CLAVIER02 gives 2. A bad number raises even when
    // the keyboard would be dropped for its NT.
    const int numero = entierStrict(cle.mid(7, 2));
    TKeyboardDef k = ReadKeyboardSection(fileName, nom);
    if (k.NT <= 0) continue;
    k.Numero = numero;
    claviers << k;
  }
  if (claviers.isEmpty()) throw ENoKeyboard();
  return claviers;
}

// ---------------------------------------------------------------- geometry

int TKeyboardGeometry::MmToPixels(int mm, int ppi) {
  // trunc(mm × PPI / 25.4) in whole numbers.
  return int(qint64(mm) * ppi * 10 / 254);
}

// The scales are kept as fractions, so drawing and hit test round alike in whole numbers.
TKeyboardGeometry TKeyboardGeometry::Compute(const TKeyboardDef& keyboard, int ppi, int areaWidth, int areaHeight,
                                             bool tailleMax) {
  TKeyboardGeometry g;
  g.Ppi = ppi;
  g.Wp = MmToPixels(keyboard.Width, ppi);
  g.Hp = MmToPixels(keyboard.Height, ppi);
  // 10 pixels of margin on each side; the + 10 in Ox and Oy puts the first one back.
  const int aw = areaWidth - 20;
  const int ah = areaHeight - 20;
  // A keyboard without a size in one direction takes the other's scale.
  qint64 nx = aw, dx = g.Wp, ny = ah, dy = g.Hp;
  // Without a size in either direction the scale is 1/1, which keeps the denominators from being
  // zero.
  if (dx <= 0 && dy <= 0) nx = dx = ny = dy = 1;
  else if (dx <= 0) nx = ny, dx = dy;
  else if (dy <= 0) ny = nx, dy = dx;
  if (!tailleMax) {
    // Compares nx/dx with ny/dy by cross product, valid because both denominators are positive
    // here. With 599/755 and 353/377: 599 × 377 = 225823 is below 353 × 755 = 266515, so both
    // directions take 599/755.
    if (nx * dy <= ny * dx) ny = nx, dy = dx;
    else nx = ny, dx = dy;
  }
  g.NumX = nx, g.DenX = dx, g.NumY = ny, g.DenY = dy;
  g.W = g.ScaleX(g.Wp);
  g.H = g.ScaleY(g.Hp);
  g.Ox = (aw - g.W) / 2 + 10;
  g.Oy = (ah - g.H) / 2 + 10;
  return g;
}

// The product is made in 64 bits and before the division, so it neither overflows an int nor loses
// the fraction early.
int TKeyboardGeometry::ScaleX(int pixels) const { return int(qint64(pixels) * NumX / DenX); }
int TKeyboardGeometry::ScaleY(int pixels) const { return int(qint64(pixels) * NumY / DenY); }

std::optional<QRect> TKeyboardGeometry::KeyRect(const TKeyboardDef& keyboard, int key) const {
  if (key < 1 || key > keyboard.NT || key > keyboard.Keys.size()) return std::nullopt;
  const TKeyDef& t = keyboard.Keys[key - 1];
  // Each key is drawn 2 pixels inside its cell on every side, hence + 2 here and - 4 on the far
  // edges. A key whose scaled width is under 4 ends up with right before left, and KeyAt can never
  // hit it.
  const int left = ScaleX(MmToPixels(t.X, Ppi)) + Ox + 2;
  const int top = ScaleY(MmToPixels(t.Y, Ppi)) + Oy + 2;
  const int right = left + ScaleX(MmToPixels(t.W, Ppi)) - 4;
  const int bottom = top + ScaleY(MmToPixels(t.H, Ppi)) - 4;
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

int TKeyboardGeometry::KeyAt(const TKeyboardDef& keyboard, const QPoint& point) const {
  for (int n = 1; n <= keyboard.NT; ++n) {
    const auto r = KeyRect(keyboard, n);
    if (r && point.x() >= r->left() && point.x() <= r->right() && point.y() >= r->top() && point.y() <= r->bottom())
      return n;
  }
  return 0;
}

int TKeyboardGeometry::Corner(const QRect& key) {
  return std::min((key.right() - key.left()) / 4, (key.bottom() - key.top()) / 4);
}

// ---------------------------------------------------------------- placement

void TKeyboardPlacement::Load(const tPrsIO& list) {
  // Checked before anything is cleared: a refused list leaves the former entries and selection in
  // place.
  if (list.Count() > MaxEntries) throw Error(QStringLiteral("Trop d'articles pour le clavier (256 au plus)"));
  entries_.clear();
  for (int i = 1; i <= list.Count(); ++i) {
    const tTarifs& t = list.GetTarif(i);
    bool ok = false;
    const int key = t.Key.trimmed().toInt(&ok);
    entries_.append({t.Label, ok && key > 0 ? key : 0, t.IsSystemKey()});
  }
  // The selection is a position in the former entries and would point at another one now.
  selected_ = 0;
}

void TKeyboardPlacement::Apply(tPrsIO& list) const {
  // Rows are matched by position alone, so the list must keep the order it had at Load.
  for (int i = 1; i <= Count() && i <= list.Count(); ++i) list.GetTarif(i).Key = QString::number(KeyOf(i));
}

int TKeyboardPlacement::EntryOnKey(int key) const {
  // Entries not placed all carry key 0; without this test a search for key 0 would find one of
  // them.
  if (key <= 0) return 0;
  for (int i = Count(); i >= 1; --i)
    if (entries_[i - 1].key == key) return i;
  return 0;
}

int TKeyboardPlacement::FirstEntryOnKey(int key) const {
  if (key <= 0) return 0;
  for (int i = 1; i <= Count(); ++i)
    if (entries_[i - 1].key == key) return i;
  return 0;
}

// A click on an occupied key selects its entry and a click on a free key moves the selected one
// there, so a move never lands on a key already in use.
TKeyboardPlacement::Click TKeyboardPlacement::ClickKey(int key) {
  if (key <= 0) return Click::Nothing;
  if (const int present = EntryOnKey(key)) {
    if (IsSystem(present)) return Click::SystemKeyRefused;
    selected_ = present;
    return Click::Selected;
  }
  if (selected_ == 0) return Click::Nothing;
  // Tested on the key number before the system flag, so an entry on key 1 gets this answer whether
  // or not it is a system key.
  if (KeyOf(selected_) == 1) return Click::InitialisationRefused;
  // The till reads the system keys' places from its settings, never from
  // the list: a system key moved here would show a place that is not kept.
  if (IsSystem(selected_)) return Click::SystemKeyRefused;
  // The entry stays selected, so another click on a free key moves it again.
  entries_[selected_ - 1].key = key;
  return Click::Moved;
}

QString TKeyboardPlacement::Message(Click click) {
  switch (click) {
    case Click::SystemKeyRefused: return QStringLiteral("Les touches systèmes ne peuvent pas être déplacées");
    case Click::InitialisationRefused: return QStringLiteral("La touche \"Initialisation\" ne doit pas être déplacée");
    // Nothing, Selected and Moved have no message: the text is empty.
    default: return QString();
  }
}
