/*
 * Holds the cafeteria's product families and system key numbers, and a list of priced entries that
 * uses them. The family table is loaded once, from the database when the server module is
 * connected and otherwise from the settings file, which receives defaults if it has no families.
 * Creating a tPrsIO makes sure that table exists. Its entries form a pool of which the first
 * count_ are in use, and callers address them by positions starting at 1.
 */
#include "terminals/devices/rciopres.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/ini_file.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/program_state.h"
#include "platform/base/user_interaction.h"
#include <algorithm>

namespace {

const QString Section = QStringLiteral("Cafeteria");
// Limit for the settings file only; families read from the database are not counted against it.
constexpr int MaxFamilles = 100;
constexpr int LongueurDesignation = 20;

struct ToucheSysteme {
  const char* ini;
  const char* libelle;  // UTF-8
  int defaut;           // -1: not written by the defaults
};

// The order of the rows is part of the data: row k, counted from 1, is system key k and gets the
// entry id -(k + 1). TCANCEL is the third row, so it is key 3 with id -4; moving a row would
// change those ids.
const ToucheSysteme Touches[tFamilleArticleTab::SystemKeyCount] = {
    {"TSTARTUP", "Initialisation", 1},
    {"TVALIDATION", "Validation", 2},
    {"TCANCEL", "Annulation", 3},
    {"TARROWUP", "Flêche haute", 5},
    {"TARROWDOWN", "Flêche basse", 6},
    {"TSUPPRESS", "Suppression", 7},
    {"TREFRESH", "Réaffichage", -1},
    {"TAUTORIZE", "Autorisation", 4},
    {"TSWITCHPAGE", "Changement de page", -1},
    {"T0", "0", 129},
    {"T1", "1", 115},
    {"T2", "2", 116},
    {"T3", "3", 117},
    {"T4", "4", 102},
    {"T5", "5", 103},
    {"T6", "6", 104},
    {"T7", "7", 89},
    {"T8", "8", 90},
    {"T9", "9", 91},
    {"TDEC", ".", 130},
    {"BKSP", "Effacement", 128},
    {"TGETMONTANT", "Saisie règlement", 8},
    {"TPASSWORD", "Mot de passe", 9},
};

const char* const FamillesParDefaut[10] = {"Entrée", "Plat",           "Viande",         "Légume", "Fromage",
                                           "Dessert", "Boisson fraîche", "Boisson chaude", "Pain",   "Divers"};

std::unique_ptr<tFamilleArticleTab>& instance() {
  static std::unique_ptr<tFamilleArticleTab> table;
  return table;
}

// After a reset the next call of Instance() loads the table again.
const bool ResetRegistered = RegisterProgramStateReset([] { tFamilleArticleTab::Reset(); });

QString cheminIni() {
  if (TVarnokeCSv2Ini* ini = GlobalIni()) return ini->IniFilePath();
  return CheminProgramme(TVarnokeCSv2Ini::IniFileName);
}

// `"designation",id`: a designation in double quotes keeps its commas.
void lireFamille(const QString& value, QString& designation, int& id) {
  const QString v = value.trimmed();
  QString reste;
  if (v.startsWith(QLatin1Char('"'))) {
    const qsizetype fin = v.indexOf(QLatin1Char('"'), 1);
    if (fin < 0) {
      // Without a closing quote all the rest is the designation and no id can be found.
      designation = v.mid(1);
    } else {
      designation = v.mid(1, fin - 1);
      // The search starts at the closing quote, so commas inside the designation are passed over.
      const qsizetype virgule = v.indexOf(QLatin1Char(','), fin);
      if (virgule >= 0) reste = v.mid(virgule + 1);
    }
  } else {
    const qsizetype virgule = v.indexOf(QLatin1Char(','));
    designation = virgule < 0 ? v : v.left(virgule);
    if (virgule >= 0) reste = v.mid(virgule + 1);
  }
  designation = designation.trimmed().left(LongueurDesignation);
  const qsizetype autre = reste.indexOf(QLatin1Char(','));
  if (autre >= 0) reste = reste.left(autre);
  bool ok = false;
  id = reste.trimmed().toInt(&ok);
  if (!ok) id = -1;
}

}  // namespace

// ---------------------------------------------------------------- families

tFamilleArticleTab::tFamilleArticleTab() {
  TServeurRDM* serveur = ServeurRDM();
  const QString ini = cheminIni();
  if (serveur && serveur->Connected()) {
    loadFromDatabase();
  } else {
    IniFile fichier(ini);
    // A missing or non-numeric count becomes 0 and leads to the defaults being written.
    int quantite = fichier.readString(Section, QStringLiteral("QuantiteFamilleArticle"), QStringLiteral("0")).toInt();
    if (quantite == 0) {
      // A settings file that cannot be written keeps no family: said below.
      try {
        WriteDefaultCafeteriaIni(ini);
      } catch (const Error&) {
      }
      // Read through a new IniFile, since the one above was opened before the defaults were
      // written.
      quantite = IniFile(ini).readString(Section, QStringLiteral("QuantiteFamilleArticle"), QStringLiteral("0")).toInt();
    }
    if (quantite == 0) {
      UserInteraction::get().systemMessage(
          QStringLiteral("Fichier de configuration invalide, familles de produits Cafétéria introuvables"), QString(),
          MessageKind::Error);
      return;
    }
    if (quantite > MaxFamilles) {
      UserInteraction::get().systemMessage(QStringLiteral("Fichier de configuration invalide"), QString(),
                                           MessageKind::Error);
      return;
    }
    IniFile relu(ini);
    for (int i = 1; i <= quantite; ++i) {
      QString designation;
      int id = -1;
      lireFamille(relu.readString(Section, QStringLiteral("FA%1").arg(i), QString()), designation, id);
      // A skipped line leaves no gap: if FA2 is unusable, the family of FA3 gets position 2.
      // Positions therefore need not match the FA numbers.
      if (id < 1 || designation.isEmpty()) continue;
      families_.append({designation, id});
    }
  }
  readKeyNumbers(ini);
}

void tFamilleArticleTab::loadFromDatabase() {
  std::unique_ptr<TZylClientDataSet> ds(ServeurRDM()->NewClientDataSet(nullptr));
  ds->OpenSQL(QStringLiteral("select * from FAMILLE_ARTICLE order by ID"));
  for (ds->First(); !ds->Eof(); ds->Next())
    families_.append({ds->FieldByName(QStringLiteral("DESIGNATION")).AsString().left(LongueurDesignation),
                      ds->FieldByName(QStringLiteral("ID")).AsInteger()});
  ds->Close();
}

// A key with no valid number gets -1, which AddSystemKeys takes to mean that the key is not
// offered.
void tFamilleArticleTab::readKeyNumbers(const QString& iniPath) {
  const IniFile fichier(iniPath);
  for (int k = 0; k < SystemKeyCount; ++k) {
    bool ok = false;
    const int n = fichier.readString(Section, QString::fromLatin1(Touches[k].ini), QString()).toInt(&ok);
    keys_[k] = ok ? n : -1;
  }
}

void tFamilleArticleTab::WriteDefaultCafeteriaIni(const QString& iniPath) {
  IniFile fichier(iniPath);
  const QString section = QStringLiteral("CAFETERIA");
  // Keys with a default of -1 are passed over, so a value already in the file for them is left
  // alone.
  for (const ToucheSysteme& t : Touches)
    if (t.defaut >= 0) fichier.writeString(section, QString::fromLatin1(t.ini), QString::number(t.defaut));
  fichier.writeString(section, QStringLiteral("QuantiteFamilleArticle"), QStringLiteral("10"));
  for (int i = 0; i < 10; ++i)
    fichier.writeString(section, QStringLiteral("FA%1").arg(i + 1),
                        QLatin1Char('"') + QString::fromUtf8(FamillesParDefaut[i]) + QStringLiteral("\",") +
                            QString::number(i + 1));
}

// The reference holds until Reset(), which destroys the table, so it should not be stored across a
// reset.
tFamilleArticleTab& tFamilleArticleTab::Instance() {
  auto& table = instance();
  if (!table) table = std::make_unique<tFamilleArticleTab>();
  return *table;
}

bool tFamilleArticleTab::Exists() { return instance() != nullptr; }

void tFamilleArticleTab::Reset() { instance().reset(); }

// Position 0 stands for no family and gives an empty text, while other positions out of range give
// "Inconnue". As IndexOfId answers 0 for an unknown id, GetDesignationById gives an empty text for
// it.
QString tFamilleArticleTab::GetDesignation(int position) const {
  if (position == 0) return QString();
  if (position < 0 || position > Count()) return QStringLiteral("Inconnue");
  return families_[position - 1].designation;
}

int tFamilleArticleTab::GetId(int position) const {
  return position >= 1 && position <= Count() ? families_[position - 1].id : 0;
}

// Returns a position counted from 1, or 0 when the id is absent; of several families with the same
// id the first one wins.
int tFamilleArticleTab::IndexOfId(int id) const {
  for (int i = 0; i < Count(); ++i)
    if (families_[i].id == id) return i + 1;
  return 0;
}

QString tFamilleArticleTab::GetDesignationById(int id) const { return GetDesignation(IndexOfId(id)); }

int tFamilleArticleTab::GetKeyNumber(int systemKey) const {
  return systemKey >= 1 && systemKey <= SystemKeyCount ? keys_[systemKey - 1] : -1;
}

QString tFamilleArticleTab::GetSystemKeyLabel(int systemKey) {
  if (systemKey < 1 || systemKey > SystemKeyCount) return QStringLiteral("Inconnue");
  return QString::fromUtf8(Touches[systemKey - 1].libelle);
}

QString tFamilleArticleTab::GetSystemKeyIniName(int systemKey) {
  if (systemKey < 1 || systemKey > SystemKeyCount) return QString();
  return QString::fromLatin1(Touches[systemKey - 1].ini);
}

// ---------------------------------------------------------------- entries

void tTarifs::Reset() { *this = tTarifs(); }

// Loads the family table now, so that any message about an invalid settings file appears here and
// not at the first lookup.
tPrsIO::tPrsIO() { tFamilleArticleTab::Instance(); }

tPrsIO::~tPrsIO() = default;

// The entries stay allocated for reuse. A reference obtained earlier still points to an object,
// but a later addition may reset and refill it.
void tPrsIO::Clear() {
  count_ = 0;
  running_ = 0;
  caisse_.Reset();
}

// The pool grows by five: with five entries all in use, five more are made and the sixth is handed
// out. Entries are held by pointer, so growing the vector does not move them and references stay
// valid. The reset clears what an earlier use may have left.
tTarifs& tPrsIO::appendReset() {
  if (count_ >= int(entries_.size()))
    for (int i = 0; i < 5; ++i) entries_.push_back(std::make_unique<tTarifs>());
  tTarifs& t = *entries_[std::size_t(count_)];
  t.Reset();
  ++count_;
  return t;
}

// Completes the list with the keys that have a number and are not in it yet, placed after the last
// system key entry. With ids 7, -2, 4, key 1 is present at position 2, so key 2 goes to position 3
// with id -3 and article 4 moves back. With no system key in the list they go to the front.
void tPrsIO::AddSystemKeys() {
  const tFamilleArticleTab& familles = tFamilleArticleTab::Instance();
  bool present[tFamilleArticleTab::SystemKeyCount + 1] = {};
  int dernier = 0;
  for (int i = 1; i <= count_; ++i) {
    const int id = GetTarif(i).Id;
    if (id >= -26 && id <= -2) {
      // Undoes the id rule: -2 is key 1 and -4 is key 3. The check against SystemKeyCount keeps
      // the index inside the array.
      const int k = -(id + 1);
      if (k >= 1 && k <= tFamilleArticleTab::SystemKeyCount) present[k] = true;
      dernier = i;
    }
  }
  for (int k = 1; k <= tFamilleArticleTab::SystemKeyCount; ++k) {
    if (present[k] || familles.GetKeyNumber(k) < 0) continue;
    // dernier never exceeds count_, so the position is at most count_ + 1, which InsertTarif
    // accepts.
    tTarifs& t = InsertTarif(++dernier);
    t.Id = -(k + 1);
    t.Key = QString::number(familles.GetKeyNumber(k));
    t.Label = tFamilleArticleTab::GetSystemKeyLabel(k);
  }
}

tTarifs& tPrsIO::AddTarif(int id) {
  tTarifs& t = appendReset();
  // Counts every addition, even one with its own id: calls with 0, 12 and 0 give the ids 1, 12 and
  // 3. InsertTarif and RemoveTarif leave this counter alone.
  ++running_;
  t.Id = id != 0 ? id : running_;
  return t;
}

tTarifs& tPrsIO::InsertTarif(int position) {
  if (position < 1 || position > count_ + 1)
    throw rciopres::EInvalidIndex(QStringLiteral("InsertTarif : Index de tarif hors limite!"));
  appendReset();
  // The new entry is the last one: bring it up to its place.
  std::rotate(entries_.begin() + (position - 1), entries_.begin() + (count_ - 1), entries_.begin() + count_);
  return *entries_[std::size_t(position - 1)];
}

void tPrsIO::RemoveTarif(int position) {
  if (position < 1 || position > count_)
    throw rciopres::EInvalidIndex(QStringLiteral("RemoveTarif : Index de tarif hors limite!"));
  // Moves the removed entry behind the others, so that lowering count_ returns it to the pool:
  // removing 1 from a, b, c leaves b, c in use and keeps a for later.
  std::rotate(entries_.begin() + (position - 1), entries_.begin() + position, entries_.begin() + count_);
  --count_;
}

tTarifs& tPrsIO::GetTarif(int position) {
  if (position < 1 || position > count_) throw rciopres::EInvalidIndex(QStringLiteral("Index de tarif hors limite"));
  return *entries_[std::size_t(position - 1)];
}

// The cast is sound because the other overload changes nothing; it only checks the position and
// returns the entry.
const tTarifs& tPrsIO::GetTarif(int position) const { return const_cast<tPrsIO*>(this)->GetTarif(position); }
