#pragma once
// Mailing an archived letter again (the archive window and the individual's
// archive frame): the shared mail module with its saved settings, the
// subject made from the main establishment and the letter's name when the
// settings give none, the letter attached (a Word or PDF letter always) or
// as the body, the address confirmed or typed, written to the guardian when
// the user wants it, and the archived row's MAIL updated after a successful
// send only.
#include <QtCore/QString>
#include <functional>

class TDataModCourrier;

namespace RenvoiCourrier {
// (caption, label, default) -> the address typed; empty when cancelled.
using SaisieAdresse = std::function<QString(const QString&, const QString&, const QString&)>;
// The row `id` of the archive mailed again; true when it was sent.
bool Renvoyer(TDataModCourrier& dm, int id, const SaisieAdresse& saisie);
}  // namespace RenvoiCourrier
