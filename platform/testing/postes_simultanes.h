#pragma once
// Two workstations at once, for the tests of what the database serialises
// between them: `travail(att, poste)` for workstations 0 and 1, each in a
// thread of its own on an attachment of its own (`attacher()`, e.g. the
// fixture's attachAgain), both started together once both are attached.
// Returns what each raised ("" when nothing).
//
//   const auto erreurs = DeuxPostesEnMemeTemps([&] { return attachAgain(); },
//                                             [&](Attachment& att, int poste) { … });
#include "platform/db/attachment.h"
#include <QtCore/QString>
#include <array>
#include <exception>
#include <functional>
#include <latch>
#include <memory>
#include <thread>

inline std::array<QString, 2> DeuxPostesEnMemeTemps(const std::function<std::unique_ptr<Attachment>()>& attacher,
                                                   const std::function<void(Attachment&, int)>& travail) {
  std::array<QString, 2> erreurs;
  std::latch depart(2);
  const auto poste = [&](int n) {
    std::unique_ptr<Attachment> att;
    try {
      att = attacher();
    } catch (const std::exception& e) {
      erreurs[size_t(n)] = QString::fromUtf8(e.what());
    }
    depart.arrive_and_wait();
    if (!att) return;
    try {
      travail(*att, n);
      att->detach();
    } catch (const std::exception& e) {
      erreurs[size_t(n)] = QString::fromUtf8(e.what());
    }
  };
  std::thread premier(poste, 0), second(poste, 1);
  premier.join();
  second.join();
  return erreurs;
}
