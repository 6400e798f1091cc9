#pragma once
// The finance frames of the individual's file. The wallet situations, the
// products frames and the movement history are built (their own headers,
// included here for the file). The photocopier accounts frame is still a
// stand-in, until the passages, terminals and badges subsystem brings it: it
// records the calls the file makes and answers "not used" (no page shows).
#include "finance/frais_indiv_frame.h"
#include "finance/historique_mouvement_frame.h"
#include "finance/limite_conso_frame.h"
#include "finance/porte_monnaie_cafet_frame.h"
#include "finance/situation_frais_frame.h"
#include "finance/situation_resto_frame.h"
#include "foundation/ui/frame_attente.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

class TPorteMonnaieFrais;

class TFramePhotocopieurIndiv : public TFrameAttente {
  Q_OBJECT

public:
  explicit TFramePhotocopieurIndiv(QWidget* parent)
      : TFrameAttente(QStringLiteral("TFramePhotocopieurIndiv"), QStringLiteral("Comptes photocopieur"), parent) {}
  void LoadIndividu(int id) { Noter("LoadIndividu", id); }
  bool ServiceUtilise() const { return false; }
  bool SoldeNegatif() const { return false; }
};
