#pragma once
// The weekly access plan of one owner for one service, without a screen:
// the owner filter, the prestation list, the rules laid out as bars (slot
// records by block, day, row and slot with their geometry, colour and hint),
// the individual's effective access laid out as cumul bars, the owner-level
// writes and the slot editing's rules. The plan frames draw what it holds.
//
//   TPlanningAccesModel plan(PlanningVariant::Plain);
//   plan.SelectedService = 1;
//   plan.SetOwnerFilter("", "4", "", "");     // the boarders' régime, reloads
//   plan.Slots().size();                       // one record per bar
//
// Owner ids are texts (empty: none) checked as integers before they reach
// the SQL; every write is one transaction, rolled back whole on an error.
#include "access/details_acces.h"
#include "platform/data/client_dataset.h"

class TZylClientDataSet;
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

enum class PlanningVariant {
  Plain,     // régime, division or group editors
  Ferie,     // the holiday plan: eight days, no group rules
  Individu,  // the individual's file: group step, the list in place of the bars
};

// Where a bar sits: prestation block 0-40, day 0 (Monday)-6 (7 the holiday), row 0-3, slot.
struct SlotKey {
  int Block = 0, Day = 0, Row = 0, Slot = 0;
  bool operator<(const SlotKey& o) const {
    return std::tie(Block, Day, Row, Slot) < std::tie(o.Block, o.Day, o.Row, o.Slot);
  }
  // "Acces_b_d_r_s"
  QString Name() const;
  // From a bar's name; false when it is not one.
  static bool FromName(const QString& name, SlotKey& key);
};

struct SlotBar {
  TDetailsAcces Rule;
  QRect Geometry;
  quint32 Colour = 0;  // $00BBGGRR
  QString Hint;
};

struct CumulBar {
  int Id = 0;
  QRect Geometry;
  quint32 Colour = 0;
  QString Hint;
};

// What the slot dialog hands back.
struct SlotAnswer {
  int Result = 0;  // 1 Valider, 2 Annuler, 3 Supprimer
  bool Changed = false;
  int Kind = 0;
  QString Debut, Fin;    // "hh:mm"
  QList<bool> Jours;     // Monday first; eight in the holiday plan
  int Tarif = 0;         // below 1: none
  QStringList Lecteurs;  // ids; none: every reader
};

// What a new rule opens with.
struct NewRuleDefaults {
  int Kind = 0;
  int Prestation = 0;
  QString Debut = QStringLiteral("00:00"), Fin = QStringLiteral("00:00");
  QList<bool> Jours;
  QList<QPair<QString, QString>> Tarifs;  // kind 1 only
};

class TPlanningAccesModel {
public:
  static constexpr int MaxBlocks = 41;
  static constexpr int HourLeft = 62;

  explicit TPlanningAccesModel(PlanningVariant variant);
  ~TPlanningAccesModel();

  PlanningVariant Variant() const { return variant_; }
  int DayCount() const { return variant_ == PlanningVariant::Ferie ? 8 : 7; }
  // y of the band of day 0.
  int BandTop() const { return variant_ == PlanningVariant::Ferie ? 38 : 50; }

  // ---------------------------------------------------------- state
  QString Individu, Regime, Division, Groupe;
  bool IsIndividu = false;
  QString OwnerFilter;
  QStringList PrestationFilter;
  bool AccessReadOnly = false;
  bool CanModifyHeritedAccess = false;
  QString PendingReload;
  // The individual's group has rules (the individual's file only).
  bool GroupHasRules = false;
  // "Cumul seul".
  bool CumulSeul = true;
  bool CumulVisible = false;

  // The service and prestation chosen by the frame's combos.
  int SelectedService = 0;
  // The prestation combo: ("0", "Toutes") then the prestations.
  QList<QPair<QString, QString>> Prestations;
  int SelectedPrestationIndex = 0;
  int SelectedPrestation() const;
  QStringList GetPrestationIds() const;
  bool SelectPrestation(const QString& id);

  // Reads GUI/CanMofifiedHeritedAccess.
  void Creer();

  // ---------------------------------------------------------- loading
  // Stores the owners (ids as decimal texts), builds the owner filter and
  // reloads the service. A null list keeps the prestation filter.
  void SetOwnerFilter(const QString& individu, const QString& regime, const QString& division, const QString& groupe,
                      const QStringList* prestations = nullptr);
  // The SQL of FillPrestations for a service.
  QString FillPrestationsSQL(int service) const;
  void FillPrestations(int service);
  void ReloadService();
  void ReloadPrestation(int prestation);
  // Lays the prestation's rules into block `block`; raises beyond block 40.
  void LoadPlanning(int prestation, int block);
  void FreeBars();
  void FreeCumulBars();

  const std::map<SlotKey, SlotBar>& Slots() const { return bars_; }
  SlotBar* Slot(const SlotKey& key);
  const QMap<int, CumulBar>& CumulBars() const { return cumulBars_; }
  const QStringList& CumulReaders() const { return cumulReaders_; }
  ClientDataSet& CumulCDS() { return cumul_; }
  // The cumul bar height of the last layout.
  int CumulHeight() const { return cumulHeight_; }
  // Bars shown (the cumul view is off); cumul bars shown.
  bool BarsVisible() const { return !CumulSeul; }

  // Called after each reload, so that the frame draws again.
  std::function<void()> OnReload;

  // ---------------------------------------------------------- owner-level writes
  void ImportOpeningHours(int prestation, bool ask);
  void DeletePrestationAccesses(int prestation);
  void DeleteOwnerAccesses(int regroupement, int typeAcces, int service, const QString& prestation,
                           const QString& valeur);
  // The three popup items.
  void PopUpDeleteAccesIndividu();
  void PopupDeleteAccesExclusif();
  void MenuDeleteAccesDivision();

  // ---------------------------------------------------------- slot editing
  // A rule may be changed from this plan (nullptr: a new rule).
  bool Editable(const TDetailsAcces* rule) const;
  // The new rule's kind, prestation, hours, days and tariffs; asks the
  // chooser when the combo stands on "Toutes" with several prestations.
  NewRuleDefaults DefaultsForNew();
  // Picks one prestation among the ids (0: cancelled). Set by the frame.
  std::function<int(const QStringList&)> ChoisirPrestation;
  // The readers of a rule: (id, designation).
  QList<QPair<int, QString>> ReadersOf(int accessId) const;
  // The dialog's answer for the rule (nullptr: a new one of `prestation`):
  // deletion, or validation with its checks, questions and writes; then the
  // deferred reload. False when nothing was written.
  bool Apply(const TDetailsAcces* rule, int prestation, const SlotAnswer& answer);

private:
  TZylClientDataSet& exec();
  QString ownerCondition(int& regroupement, QString& valeur) const;
  int ownerCount() const;
  void layCumul(int prestation);
  void writeReaders(int id, const QStringList& lecteurs);
  void scheduleReload(const QString& id, int prestation);

  PlanningVariant variant_;
  std::map<SlotKey, SlotBar> bars_;
  QMap<int, CumulBar> cumulBars_;
  QStringList cumulReaders_;
  ClientDataSet cumul_;
  int cumulHeight_ = 16;
  QMap<int, QString> designations_;
  std::unique_ptr<TZylClientDataSet> ecriture_;
};

// The Windows colour $00BBGGRR as red, green, blue.
int RougeDe(quint32 couleur);
int VertDe(quint32 couleur);
int BleuDe(quint32 couleur);
