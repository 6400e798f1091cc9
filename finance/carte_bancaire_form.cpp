/*
 * Runs one card payment behind a modal dialog. The first show queues the start of the link; the
 * link's OnFin, or an Error thrown by the start, leads to issue(), which shows the outcome and
 * closes the dialog after a delay. The button and reject() lead to annuler(), which closes at once
 * when the user confirms. Both ways of ending share fini_, so the first one wins. Montant must be
 * set before the dialog is shown, because the queued start reads it.
 */
#include "finance/carte_bancaire_form.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/messages.h"
#include "foundation/data/logger.h"
#include "foundation/ui/skin_unit.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// The delays are static and outlive a dialog, so a changed value would stay; the reset puts back
// 1500, 1000 and 2000 ms.
const bool reinitialisation = RegisterProgramStateReset([] { TCarteBancaireForm::DelaisIssue() = {}; });
}

TCarteBancaireForm::Delais& TCarteBancaireForm::DelaisIssue() {
  static Delais delais;
  return delais;
}

QString TCarteBancaireForm::TexteEnCours() {
  return QStringLiteral(
      "Transaction en cours ....\r\n\r\n\r\nVeuillez utiliser le terminal de paiement \r\npour valider la transaction  ");
}
QString TCarteBancaireForm::TexteErreur() {
  return QStringLiteral("Erreur dans la transaction, \r\rVérifier la connexion au terminal,\r\r Transaction annulée");
}
QString TCarteBancaireForm::QuestionAnnulation() {
  return QStringLiteral(
      "L'anulation d'une transaction doit se faire à partir du terminal de paiement. \r\rN'utilisez cette fonction "
      "que si le programme est bloqué ou que le terminal ne répond pas. \r (Cette fonction n'annule pas la "
      "transaction en cours sur le terminal)\r\r Souhaitez vous vraiment annuler la transaction à partir du "
      "programme ?");
}

// The pairs go first: "a\r\nb" becomes "a\nb", while replacing the lone CR first would leave two
// line breaks.
QString TCarteBancaireForm::PourAffichage(const QString& texte) {
  return QString(texte).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

TCarteBancaireForm::TCarteBancaireForm(QWidget* parent, TCarteBancaire::OuvreurPort ouvrirPort) : QDialog(parent) {
  setObjectName(QStringLiteral("CarteBancaireForm"));
  setWindowTitle(QStringLiteral("Paiement Carte Bancaire"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 16);
  LabelMessage = new QLabel(PourAffichage(TexteEnCours()), this);
  LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
  LabelMessage->setAlignment(Qt::AlignCenter);
  LabelMessage->setMinimumSize(420, 150);
  QFont grande = LabelMessage->font();
  grande.setPointSizeF(grande.pointSizeF() * 1.3);
  grande.setBold(true);
  LabelMessage->setFont(grande);
  layout->addWidget(LabelMessage, 1);
  auto* bas = new QHBoxLayout;
  LabelAnnuler = new QLabel(QStringLiteral("Annuler si le terminal ne répond pas "), this);
  LabelAnnuler->setObjectName(QStringLiteral("LabelAnnuler"));
  bas->addStretch(1);
  bas->addWidget(LabelAnnuler);
  BitBtnAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
  BitBtnAnnuler->setObjectName(QStringLiteral("BitBtnAnnuler"));
  // A QDialog presses an auto-default button on Enter; without this, a stray Enter would ask to
  // cancel.
  BitBtnAnnuler->setAutoDefault(false);
  bas->addWidget(BitBtnAnnuler);
  layout->addLayout(bas);
  connect(BitBtnAnnuler, &QPushButton::clicked, this, [this] { annuler(); });

  Lien = new TCarteBancaire(this, false, TCarteBancaireConfig::Instance(), std::move(ouvrirPort));
  // OnErreur stays unset: a failed exchange also comes through OnFin, with the status Erreur.
  Lien->OnFin = [this](TCarteBancaire&, TCBTransaction& t) { surFin(t); };
  ApplySkinToForm(this, QStringLiteral("FormDialog"));
}

TCarteBancaireForm::~TCarteBancaireForm() {
  // The callback captures this, so it must not run once the dialog is being destroyed.
  if (Lien) Lien->OnFin = nullptr;
}

void TCarteBancaireForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown again, after being minimised for instance; a second start would be a
  // second payment.
  if (demarre_) return;
  demarre_ = true;
  QPointer<TCarteBancaireForm> moi(this);
  // Once the dialog is up: a port that cannot open ends it with its reason.
  QTimer::singleShot(0, this, [moi] {
    if (!moi) return;
    auto t = std::make_unique<TCBTransaction>();
    t->Montant = moi->Montant;
    t->Reponse = TCarteBancaireConfig::Instance().Reponse;
    try {
      moi->Lien->StartCardPayment(std::move(t));
    } catch (const Error& e) {
      LogMessage(QStringLiteral("Terminal de paiement : ") + e.message(), true, 0);
      // The start's own reason is shown here, such as the refused amount, not the general
      // TexteErreur().
      moi->issue(e.message(), DelaisIssue().Erreur, ResultatAbandon);
    }
  });
}

// A status other than Acceptee and Refusee counts as an error and closes with ResultatAbandon.
void TCarteBancaireForm::surFin(TCBTransaction& t) {
  if (t.Statut == TCBTransaction::Acceptee)
    issue(QStringLiteral("Transaction validée"), DelaisIssue().Acceptee, QDialog::Accepted);
  else if (t.Statut == TCBTransaction::Refusee)
    issue(QStringLiteral("Transaction annulée"), DelaisIssue().Refusee, ModalResult::mrCancel);
  else
    issue(TexteErreur(), DelaisIssue().Erreur, ResultatAbandon);
}

void TCarteBancaireForm::issue(const QString& texte, int delai, int resultat) {
  if (fini_) return;
  // Set before the delay starts: until done() runs, neither a cancel nor a second outcome can
  // change the result.
  fini_ = true;
  LabelMessage->setText(PourAffichage(texte));
  BitBtnAnnuler->setEnabled(false);
  // The outcome stays readable for a moment; the event loop keeps running.
  QPointer<TCarteBancaireForm> moi(this);
  QTimer::singleShot(delai, this, [moi, resultat] {
    if (moi) moi->done(resultat);
  });
}

// Escape and the window's close button arrive here in a QDialog, so they get the same question as
// the button.
void TCarteBancaireForm::reject() { annuler(); }

void TCarteBancaireForm::annuler() {
  if (fini_) return;
  if (AfficheMessageDlg(QuestionAnnulation(), MessageKind::Warning, MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
    return;
  if (fini_) return;  // the terminal answered while the question was up
  // The terminal may still charge the card: the cancel is kept in the log.
  LogMessage(QStringLiteral("Paiement carte bancaire annulé depuis le programme : ") + MontantToStr(Montant) +
                 QStringLiteral(" € (état ") + NomEtat(Lien->Etat()) + QStringLiteral(")"),
             true, 0);
  fini_ = true;
  Lien->OnFin = nullptr;
  // Calling reject() here would come back to annuler(), which returns at once as fini_ is set, and
  // the dialog would stay open.
  done(ModalResult::mrCancel);
}

bool PayByCard(Money montant, QWidget* parent, TCarteBancaire::OuvreurPort ouvrirPort) {
  auto* form = new TCarteBancaireForm(parent, std::move(ouvrirPort));
  form->Montant = montant;
  const int resultat = form->exec();
  try {
    delete form;
  } catch (...) {
  }
  // A refusal, a cancel and an error all give false; the caller cannot tell them apart.
  return resultat == QDialog::Accepted;
}
