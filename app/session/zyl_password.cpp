#include "app/session/zyl_password.h"
#include "app/session/installation_settings.h"
#include "app/session/password_hash.h"
#include <cfenv>
#include <cmath>
#include <cstdint>

namespace {

const ConstantesMaintenance* constantes() {
  const auto& c = ReglagesInstallationCourants().Constantes;
  return c ? &*c : nullptr;
}

// Half to even, in whole numbers: 13/2 gives 6, 15/2 gives 8.
int diviserAuPlusProche(int n, int d) {
  int q = n / d;
  const int r = n % d;
  if (2 * r > d || (2 * r == d && q % 2 != 0)) ++q;
  return q;
}

}  // namespace

QString TZylPass::LirePassPermanent() { return ReglagesInstallationCourants().PassPermanent; }

bool TZylPass::EstPassPermanent(const QString& texte) {
  if (texte.isEmpty()) return false;
  const QString hash = LirePassPermanent();
  return !hash.isEmpty() && PasswordHash::Verify(hash, texte);
}

bool TZylPass::Configure() { return constantes() != nullptr; }

int TZylPassword::CodeDefi() { return CodeDefi(DateTime::now()); }

int TZylPassword::CodeDefi(const DateTime& instant) {
  const ConstantesMaintenance* c = constantes();
  if (!c) return 0;
  // A day of seconds is far more than enough: with the threshold above 0 a
  // code holding a 0 is usable unless its pass wraps to 0.
  for (int s = 0; s < 86400; ++s) {
    const DateTime t = instant.addSecs(s);
    const qint64 code = c->PoidsAnnee * t.year() + c->PoidsMois * t.month() + c->PoidsJour * t.day() +
                        c->PoidsHeure * t.hour() + c->PoidsMinute * t.minute() + c->PoidsSeconde * t.second();
    const int n = static_cast<int>(code);  // the constants are checked to keep it within an int
    if (CodeUtilisable(n)) return n;
  }
  return 0;
}

bool TZylPassword::CodeUtilisable(int code) {
  const ConstantesMaintenance* c = constantes();
  if (!c || code <= 0) return false;
  bool ajoute = false;
  for (QChar ch : QString::number(code)) ajoute = ajoute || ch.unicode() - '0' < c->Seuil;
  return ajoute && Calculer(code) != QLatin1String("0");
}

QString TZylPassword::Calculer(int code) {
  const ConstantesMaintenance* c = constantes();
  if (!c) return QString();
  // The scheme wraps as a signed 32-bit number: unsigned arithmetic wraps
  // the same bits without undefined behaviour.
  std::uint32_t acc = 0;
  for (QChar ch : QString::number(code)) {
    if (!ch.isDigit()) continue;  // the sign of a negative code
    const int digit = ch.unicode() - '0';
    const std::uint32_t charCode = static_cast<std::uint32_t>('0' + digit);
    if (digit < c->Seuil) acc += charCode * c->Facteur;
    else acc *= charCode;
  }
  return QString::number(static_cast<std::int32_t>(acc));
}

bool TZylPassword::Verifier(const QString& texte, int code) {
  // A workstation without the scheme takes no maintenance pass at all.
  if (!Configure()) return false;
  return EstPassPermanent(texte) || (CodeUtilisable(code) && texte == Calculer(code));
}

QString TZylPassworddateTime::Calculer(int fenetre, const DateTime& instant) {
  const ConstantesMaintenance* c = constantes();
  if (!c || fenetre <= 0) return QString();
  const DateTime t = instant.ticks() == 0 ? DateTime::now() : instant;
  const int r = diviserAuPlusProche(t.minute(), fenetre);
  const double v = (r * c->FacteurR + t.year() / c->DiviseurAnnee + t.day() * c->FacteurJour + t.month() + t.hour()) *
                   c->Facteur1 * c->Facteur2;
  const int previous = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const long long n = std::llrint(v);
  std::fesetround(previous);
  return QString::number(n);
}

bool TZylPassworddateTime::Verifier(const QString& texte, const DateTime& instant) {
  if (!Configure()) return false;
  if (EstPassPermanent(texte)) return true;
  return texte == Calculer2(instant) || texte == Calculer30(instant);
}
