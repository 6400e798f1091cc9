/*
 * Prints a forgotten-badge ticket for the individual set on the frame, from a picture button, with
 * a small button beside it to change the printer. The constructor loads the on/off switch and the
 * printer name from the registry. The name then lives in `Imprimante`, and the destructor writes
 * it back. An individual must be set before a click can print.
 */
#include "terminals/fiche/frame_badge_oubli_print.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/ui/printer_choice.h"
#include "terminals/badges/form_code_barre.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

#define S QStringLiteral

namespace {
const QString CleActive = S("BadgeOubliPrintTicket");
const QString CleImprimante = S("printerTicket");
}  // namespace

bool TFrameBadgeOubliPrint::ImpressionTicketActive() {
  // Only the exact text "1" turns the ticket on; a missing value reads as "0" and leaves it off.
  return LireRegistreProgramme(true, CleActive, S("0")) == S("1");
}
void TFrameBadgeOubliPrint::EcrireImpressionTicket(bool active) {
  EcrireRegistreProgramme(true, CleActive, active ? S("1") : S("0"));
}
QString TFrameBadgeOubliPrint::LirePrinterTicket() { return LireRegistreProgramme(true, CleImprimante, QString()); }
void TFrameBadgeOubliPrint::EcrirePrinterTicket(const QString& nom) { EcrireRegistreProgramme(true, CleImprimante, nom); }

TFrameBadgeOubliPrint::TFrameBadgeOubliPrint(QWidget* parent) : QFrame(parent) {
  setObjectName(S("FrameBadgeOubliPrint"));
  Active = ImpressionTicketActive();
  Imprimante = LirePrinterTicket();
  ImageTicket = new QToolButton(this);
  ImageTicket->setObjectName(S("ImageTicket"));
  ImageTicket->setText(S("Badge\noublié"));
  ImageTicket->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
  ImageTicket->setIconSize(QSize(24, 24));
  ImageTicket->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  ImageTicket->setToolTip(S("Imprimer un badge oublié"));
  ImageTicket->setFixedSize(64, 64);
  ButtonImprimante = new QToolButton(this);
  ButtonImprimante->setObjectName(S("ButtonImprimante"));
  ButtonImprimante->setText(S("..."));
  ButtonImprimante->setToolTip(S("Sélectionner une imprimante"));
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(2);
  l->addWidget(ImageTicket);
  l->addWidget(ButtonImprimante, 0, Qt::AlignBottom);
  connect(ImageTicket, &QToolButton::clicked, this, &TFrameBadgeOubliPrint::Imprimer);
  connect(ButtonImprimante, &QToolButton::clicked, this, &TFrameBadgeOubliPrint::ChoisirImprimante);
}

TFrameBadgeOubliPrint::~TFrameBadgeOubliPrint() {
  // An empty name is not written, so a frame that never got a printer leaves the stored value
  // alone.
  if (!Imprimante.isEmpty()) EcrirePrinterTicket(Imprimante);
}

bool TFrameBadgeOubliPrint::demanderImprimante(const QString& question) {
  const QStringList imprimantes = ImprimantesDisponibles();
  const int i = ChoixParmiListe(question, imprimantes, int(imprimantes.indexOf(Imprimante)));
  // The index is checked before the list is read, which covers a cancelled choice (-1) and an
  // empty list. On refusal `Imprimante` keeps its former value.
  if (i < 0 || i >= imprimantes.size()) return false;
  Imprimante = imprimantes[i];
  return true;
}

void TFrameBadgeOubliPrint::Imprimer() {
  // The result is not needed: the next test looks at `Imprimante` itself, still empty if the user
  // chose nothing.
  if (Imprimante.isEmpty()) demanderImprimante(S("Sélectionner une imprimante ticket"));
  if (Imprimante.isEmpty()) {
    AfficheMessage(S("Vous devez sélectionner une imprimante"));
    return;
  }
  if (individu_ <= 0) {
    AfficheMessage(S("Pas d'individu"));
    return;
  }
  // Built on the first print and shared by all frames; it serves only when `Impression` has not
  // been set.
  static TImpressionTicketCodeBarre imprimanteTicket;
  TBadgeOublierPrint p(Impression ? *Impression : imprimanteTicket);
  p.ImprimerBadgeOublie(Imprimante, individu_);
}

void TFrameBadgeOubliPrint::ChoisirImprimante() {
  demanderImprimante(S("Imprimante actuelle : ") + Imprimante);
}
