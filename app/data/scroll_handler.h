#pragma once
// An after-scroll handler that a window or frame installs on a dataset of a
// data module. The modules outlive the windows: the window removes its
// handler when it goes (RetirerGestionnaireDefilement), and a handler left
// behind by mistake does nothing once its owner is gone. Only the handler
// the owner installed is removed: one another window put there since stays.
#include "platform/data/dataset.h"
#include <QtCore/QPointer>

struct GestionnaireDefilement {
  const void* Proprietaire = nullptr;
  QPointer<QObject> Vivant;
  std::function<void(DataSet&)> Appel;
  void operator()(DataSet& ds) const {
    if (Vivant && Appel) Appel(ds);
  }
};

inline void InstallerGestionnaireDefilement(DataSet& ds, QObject* proprietaire, std::function<void(DataSet&)> appel) {
  ds.AfterScroll = GestionnaireDefilement{proprietaire, proprietaire, std::move(appel)};
}

// True when the dataset's after-scroll handler is the one `proprietaire` installed.
inline bool EstGestionnaireDe(const DataSet& ds, const void* proprietaire) {
  const auto* g = ds.AfterScroll.target<GestionnaireDefilement>();
  return g && g->Proprietaire == proprietaire;
}

inline void RetirerGestionnaireDefilement(DataSet* ds, const void* proprietaire) {
  if (ds && EstGestionnaireDe(*ds, proprietaire)) ds->AfterScroll = nullptr;
}
