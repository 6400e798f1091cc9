#pragma once
// The finance frames of the individual's file. The wallet situations are
// built (their own headers, included here for the file); the others are
// still stand-ins that record the calls the file makes and answer "not
// used" (no page shows for them).
#include "finance/limite_conso_frame.h"
#include "finance/porte_monnaie_cafet_frame.h"
#include "finance/situation_resto_frame.h"
#include "foundation/ui/frame_attente.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

class TPorteMonnaieFrais;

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

class TFrameHistoriqueMouvement : public TFrameAttente {
public:
  explicit TFrameHistoriqueMouvement(QWidget* parent)
      : TFrameAttente(QStringLiteral("TFrameHistoriqueMouvement"), QStringLiteral("Historique des mouvements"),
                      parent) {}
  void Load(int id, int service) { Noter(QStringLiteral("Load"), {id, service}); }
};
