/*
 * Gives the window registry one factory for each of three banking dialogs: a class name, a kind
 * and a lambda that builds the form on request. The lambdas take two integers, and only the
 * RIB/IBAN conversion uses the first, as its mode.
 */
#include "banking/fenetres_banque.h"
#include "app/window_classes.h"
#include "banking/bic_code_banque_form.h"
#include "banking/form_get_rib.h"
#include "banking/rib_to_iban_form.h"
#include "foundation/common/bank_settings.h"

void EnregistrerFenetresBanque() {
  FabriqueFenetre bic;
  bic.Genre = GenreFenetre::Dialogue;
  bic.Creer = [](int, int) -> QWidget* { return new TBICCodeBanqueForm; };
  EnregistrerClasseFenetre(QStringLiteral("TBICCodeBanqueForm"), std::move(bic));

  FabriqueFenetre conversion;
  conversion.Genre = GenreFenetre::Dialogue;
  // The menu's full dialog, or a preset of the IBAN mode's switch.
  conversion.Creer = [](int mode, int) -> QWidget* {
    auto* f = new TRIBToIBANForm;
    // Any mode other than these two leaves the dialog as its constructor made it, without the
    // automatic closing.
    if (mode == kConversionRIBVersIBAN || mode == kConversionIBANVersRIB) {
      f->SetFermetureAuto();
      if (mode == kConversionRIBVersIBAN) f->SetPageRIBVersIBAN(true);
      else f->SetPageIBANVersRIB();
    }
    return f;
  };
  EnregistrerClasseFenetre(QStringLiteral("TRIBToIBANForm"), std::move(conversion));

  // The developer's test entry: an IBAN, shown valid without closing.
  FabriqueFenetre saisie;
  saisie.Genre = GenreFenetre::Dialogue;
  saisie.Creer = [](int, int) -> QWidget* { return TFormGetRIB::CreateMode(true, true); };
  EnregistrerClasseFenetre(QStringLiteral("TFormGetRIB"), std::move(saisie));
}
