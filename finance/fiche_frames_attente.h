#pragma once
// Stand-ins of the finance core's frames in the individual's file, until
// the finance core is built: each records the calls the file makes and
// answers "not used" (no page shows for it). finance/porte_monnaie.h and
// finance/calcul_soldes.h give the figures meanwhile. The movement history
// is the real one.
#include "finance/historique_mouvement_frame.h"
#include "foundation/ui/frame_attente.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

class TPorteMonnaieFrais;

// Pages "Cafétéria" (service 5) and "Foyer" (service 9).
class TFramePorteMonnaieCafet : public TFrameAttente {
public:
  TFramePorteMonnaieCafet(int service, QWidget* parent)
      : TFrameAttente(QStringLiteral("TFramePorteMonnaieCafet"),
                      service == 9 ? QStringLiteral("Porte-monnaie Foyer") : QStringLiteral("Porte-monnaie Cafétéria"),
                      parent),
        Service(service) {}
  const int Service;
  void ChargerIndividu(int id) { Noter("ChargerIndividu", id); }
  bool ServiceUtilise() const { return false; }
  bool SoldeNegatif() const { return false; }
};

class TFramePhotocopieurIndiv : public TFrameAttente {
public:
  explicit TFramePhotocopieurIndiv(QWidget* parent)
      : TFrameAttente(QStringLiteral("TFramePhotocopieurIndiv"), QStringLiteral("Comptes photocopieur"), parent) {}
  void LoadIndividu(int id) { Noter("LoadIndividu", id); }
  bool ServiceUtilise() const { return false; }
  bool SoldeNegatif() const { return false; }
};

class TSituationFraisFrame : public TFrameAttente {
public:
  explicit TSituationFraisFrame(QWidget* parent)
      : TFrameAttente(QStringLiteral("TSituationFraisFrame"), QStringLiteral("Situation des produits"), parent) {}
  void Vider() { Noter("Vider"); }
  void Afficher(const TPorteMonnaieFrais*) { Noter("Afficher"); }
};

class TFramefraisIndiv : public TFrameAttente {
public:
  explicit TFramefraisIndiv(QWidget* parent)
      : TFrameAttente(QStringLiteral("TFramefraisIndiv"), QStringLiteral("Produits de l'individu"), parent) {}
  void ChargerIndividu(int id) { Noter("ChargerIndividu", id); }
  void NouvelIndividu(int id, int regime, int division) { Noter(QStringLiteral("NouvelIndividu"), {id, regime, division}); }
  void ChangerRegime(int regime) { Noter("ChangerRegime", regime); }
  void ChangerDivision(int division) { Noter("ChangerDivision", division); }
  void Vider() { Noter("Vider"); }
};

// History "Situation restauration".
class TSituationResto : public TFrameAttente {
public:
  explicit TSituationResto(QWidget* parent)
      : TFrameAttente(QStringLiteral("TSituationResto"), QStringLiteral("Situation restauration"), parent) {}
  // The row titles of the situation.
  QStringList Lignes;
  void Initialiser() {
    Noter("Initialiser");
    Lignes = {QStringLiteral("Antérieur"), QStringLiteral("Montant"), QStringLiteral("Consommé"),
              QStringLiteral("Rem.ordre"), QStringLiteral("Payé"), QStringLiteral("Bourses"), QStringLiteral("Aides"),
              QStringLiteral("Solde")};
  }
  // The quarters of the rows given (TRIMESTRE), after the current flag.
  void AfficherTrimestres(DataSet& trimestres, bool courant) {
    Noter(QStringLiteral("AfficherTrimestres"), QList<int>{courant ? 1 : 0} + Trimestres(trimestres));
  }
  void AfficherTrimestresOneService(DataSet& trimestres, int trimestre, int annee) {
    Noter(QStringLiteral("AfficherTrimestresOneService"), QList<int>{trimestre, annee} + Trimestres(trimestres));
  }
  void EffacerPayeSolde() { Noter("EffacerPayeSolde"); }
  static QList<int> Trimestres(DataSet& ds) {
    QList<int> out;
    const Field* f = ds.FindField(QStringLiteral("TRIMESTRE"));
    if (!f) return out;
    for (ds.First(); !ds.Eof(); ds.Next()) out << (f->IsNull() ? 0 : f->AsInteger());
    ds.First();
    return out;
  }
};

class TFrameLimiteConso : public TFrameAttente {
public:
  explicit TFrameLimiteConso(QWidget* parent)
      : TFrameAttente(QStringLiteral("TFrameLimiteConso"), QStringLiteral("Limite de consommation"), parent) {}
  void ChargerIndividu(int id) { Noter("ChargerIndividu", id); }
};
