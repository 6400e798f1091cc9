#pragma once
// What the cafeteria till reads from the client, as the price list and the
// keyboard editor share it: the article families with the place of the
// till's 23 system keys (tFamilleArticleTab), one keyboard entry (tTarifs)
// and a prestation's list of entries, system keys first (tPrsIO).
//
//   tPrsIO liste;                  // creates the family table when needed
//   liste.AddSystemKeys();         // "Initialisation" … as the INI places them
//   tTarifs& t = liste.AddTarif(0);
//   t.Label = "Café";  t.FamilyId = 8;  t.Key = "14";
#include "platform/base/errors.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>
#include <vector>

class TVarnokeCSv2Ini;

namespace rciopres {
// The list's own index error: the grids of the foundation have another of
// that name.
class EInvalidIndex : public Error {
public:
  using Error::Error;
};
}  // namespace rciopres

class tFamilleArticleTab {
public:
  static constexpr int SystemKeyCount = 23;
  // Loads the families (server module's connection, else the workstation
  // INI) and the system keys' numbers.
  tFamilleArticleTab();

  // The one table of the run, created on first need.
  static tFamilleArticleTab& Instance();
  static bool Exists();
  // Forgets the table: the next need reads the families again.
  static void Reset();

  int Count() const { return int(families_.size()); }
  // "" for 0, "Inconnue" out of 1..Count.
  QString GetDesignation(int position) const;
  // 0 out of range.
  int GetId(int position) const;
  // The first position holding the id, 0 when none.
  int IndexOfId(int id) const;
  QString GetDesignationById(int id) const;
  // -1: the key is not on the keyboard.
  int GetKeyNumber(int systemKey) const;
  static QString GetSystemKeyLabel(int systemKey);
  // The INI key of a system key ("TSTARTUP"…); empty out of 1..23.
  static QString GetSystemKeyIniName(int systemKey);

  // Writes the default key numbers, the family count and the ten families
  // into the Cafeteria section of the settings file.
  static void WriteDefaultCafeteriaIni(const QString& iniPath);

private:
  struct Famille {
    QString designation;
    int id = 0;
  };
  void loadFromDatabase();
  void loadFromIni(const QString& iniPath);
  void readKeyNumbers(const QString& iniPath);

  QList<Famille> families_;
  int keys_[SystemKeyCount] = {};
};

// One entry of a keyboard: an article of the prestation or a system key.
struct tTarifs {
  int Id = 0;        // article: TARIFS_CAFETERIA.ID; system key k: -(k+1)
  QString Label;
  QString Key;       // decimal key number, at most 5 characters; "" or "0" not placed
  QString Price;     // as typed or formatted, at most 20 characters
  int FamilyId = 0;  // 0 for a system key
  QString VatRate;   // "" when none
  QString OldKey;    // the key number the row had when it was loaded

  void Reset();
  bool IsSystemKey() const { return Id <= -2 && Id >= -(tFamilleArticleTab::SystemKeyCount + 3); }
};

// The till's settings of a prestation, kept only so that they are created
// and reset with the list: the client never reads them.
struct tPrestationCaisse {
  struct Plage {
    int debut = 0;
    int fin = 0;
  };
  Plage plages[5];
  QString libelle;
  QString ticketEntete;
  QString ticketPied;
  bool actif = false;
  void Reset() { *this = tPrestationCaisse(); }
};

class tPrsIO {
public:
  tPrsIO();
  ~tPrsIO();

  int Count() const { return count_; }
  // Count and running number back to 0; the stored entries are kept.
  void Clear();
  // The system keys the INI places, as a block at the head of the list in
  // the order of their numbers; those already there are not added again.
  void AddSystemKeys();
  // Appends a reset entry whose Id is `id`, or the next running number for 0.
  tTarifs& AddTarif(int id);
  // A reset entry at `position` (1..Count + 1); the later ones move down.
  tTarifs& InsertTarif(int position);
  // Takes the entry out; it is kept after the last one for reuse.
  void RemoveTarif(int position);
  tTarifs& GetTarif(int position);
  const tTarifs& GetTarif(int position) const;
  int RunningNumber() const { return running_; }
  const tPrestationCaisse& Caisse() const { return caisse_; }

private:
  tTarifs& appendReset();

  // Grown five at a time; entries past count_ wait for reuse.
  std::vector<std::unique_ptr<tTarifs>> entries_;
  int count_ = 0;
  int running_ = 0;
  tPrestationCaisse caisse_;
};
