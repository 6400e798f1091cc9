#include "program/entrees_exterieures.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include "app/client_main.h"
#include "app/data/nav_frame.h"
#include "finance/encaissement_controleur.h"
#include "finance/fenetre_encaissement.h"
#include "app/gestion_form.h"
#include "app/message_mailbox.h"
#include "app/window_classes.h"
#include "finance/lecteur_cheque_magtek_form.h"
#include "finance/lecteur_cheque_visionx.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/messages.h"
#include "foundation/common/run_process.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/logger.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "terminals/badge.h"
#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPushButton>

const QString TEntreesExterieures::ClasseFicheIndividu = QStringLiteral("TFGestionIndividu");
const QString TEntreesExterieures::ClasseEncaissement = QStringLiteral("TFEncaissement");

TEntreesExterieures::TEntreesExterieures(TFClientMain& fenetre, SourcesEntrees sources)
    : QObject(&fenetre), fenetre_(fenetre), sources_(std::move(sources)),
      fenetreMessages_(TFenetreMessages::TitreClient) {
  AfficherErreur = [](const QString& message) { AfficheMessageErreur(message); };
  ValidationEnCours = [] { return TEncaissementControleur::UneValidationEnCours(); };
  for (const QString& nom : TFenetreMessages::NomsClient(!sources_.ProgrammePortes.isEmpty()))
    fenetreMessages_.Enregistrer(nom);
  fenetreMessages_.OnMessage = [this](const TFenetreMessages::Message& m) {
    if (m.Nom != QLatin1String("WM_CHEQUE_SCANNING")) return;
    try {
      HandleScannedCheque(m.Texte);
    } catch (const Error& e) {
      if (AfficherErreur) AfficherErreur(e.message());
    }
  };
  if (!fenetreMessages_.Ecouter()) {
    // Said once, when the window is up: the cheque reader's lines would
    // otherwise be lost without a word.
    const QString message = MessageEcouteImpossible() + QStringLiteral("\n") + fenetreMessages_.Erreur();
    LogMessage(message, true);
    QTimer::singleShot(0, this, [this, message] {
      if (AfficherErreur) AfficherErreur(message);
    });
  }
  qApp->installEventFilter(this);
}

QString TEntreesExterieures::MessageEcouteImpossible() {
  return QStringLiteral("Les messages des autres programmes (lecteur de chèques, accès portes) ne pourront pas être reçus.");
}

QString TEntreesExterieures::MessageChequeNonPris(const TChequeLu& cheque) {
  return QStringLiteral("Chèque ") + cheque.Numero + QStringLiteral(" non pris : une saisie en cours n'est pas validée.");
}

TEntreesExterieures::~TEntreesExterieures() { qApp->removeEventFilter(this); }

// ---------------------------------------------------------------- cheques

void TEntreesExterieures::HandleScannedCheque(const QString& texte) {
  OpenCashingWithCheque(nullptr, TCheque::LireChaine(texte));
}

void TEntreesExterieures::OpenCashingWithCheque(QObject* lecteur, const TChequeLu& cheque) {
  (void)lecteur;
  // The validation running would otherwise be entered again from its own
  // card dialog: the cheque waits for it. So it does while any modal window
  // shows, or while a routine lets its pending events run: the windows it
  // closes may be in the middle of an action that waits on that window (a
  // question, a file choice, a search) or runs that routine, and would be
  // destroyed under it.
  if (!chequesEnAttente_.isEmpty() || doitAttendre()) {
    chequesEnAttente_.append(cheque);
    if (chequesEnAttente_.size() == 1) QTimer::singleShot(IntervalleAttenteCheque, this, [this] { reprendreCheques(); });
    return;
  }
  // The test first: a refused cheque leaves every window as it was (a
  // record being edited elsewhere must not be closed for nothing).
  const int individu = TCheque::VerifierCheque(*sources_.Select, cheque);
  // A window that stays open on a record being typed said why; a transfer
  // shares the receipts' rows: no receipt is started beside it.
  if (!fenetre_.Gestion().FermerAutresFenetres(QStringLiteral("FEncaissement"))) {
    if (AfficherErreur) AfficherErreur(MessageChequeNonPris(cheque));
    return;
  }
  QWidget* w = fenetre_.OpenMdiForm(ClasseEncaissement, libelleMenu("Encaissement1", "Encaissements"));
  auto* encaissement = dynamic_cast<IFenetreEncaissement*>(w);
  if (!encaissement) return;  // a placeholder: nothing to fill
  TNavFrame* nav = encaissement->Navigateur();
  if (nav && nav->Etat != 0) encaissement->NavFrame1ValiderClick();
  // A receipt still being typed (its validation refused, a question
  // answered "Non") keeps its own cheque and individual: this cheque would
  // otherwise be written over them.
  if (nav && nav->Etat != 0) {
    if (AfficherErreur) AfficherErreur(MessageChequeNonPris(cheque));
    return;
  }
  encaissement->NavFrame1AjouterClick();
  if (nav && nav->Etat == 0) return;  // no new receipt: nothing to fill
  if (individu != 0) encaissement->ChoisirIndividu(individu);
  if (sources_.Finances) TCheque::RemplirFinance(*sources_.Finances, cheque);
}

bool TEntreesExterieures::doitAttendre() const {
  return (ValidationEnCours && ValidationEnCours()) || QApplication::activeModalWidget() != nullptr ||
         InsidePendingEvents();
}

void TEntreesExterieures::reprendreCheques() {
  if (chequesEnAttente_.isEmpty()) return;
  if (!doitAttendre()) {
    const TChequeLu cheque = chequesEnAttente_.takeFirst();
    // The others wait behind it: taken one at a time, each in its own receipt.
    QList<TChequeLu> suivants;
    suivants.swap(chequesEnAttente_);
    try {
      OpenCashingWithCheque(nullptr, cheque);
    } catch (const Error& e) {
      if (AfficherErreur) AfficherErreur(e.message());
    }
    chequesEnAttente_.append(suivants);
  }
  if (!chequesEnAttente_.isEmpty()) QTimer::singleShot(IntervalleAttenteCheque, this, [this] { reprendreCheques(); });
}

void TEntreesExterieures::DemarrerLecteurVisionX() {
  if (!visionX_) {
    visionX_ = new TLecteurChequeVisionX(&fenetre_);
    visionX_->OnNewCheque = [this](TLecteurChequeVisionX& lecteur, const TChequeLu& cheque) {
      try {
        OpenCashingWithCheque(&lecteur, cheque);
      } catch (const Error& e) {
        if (AfficherErreur) AfficherErreur(e.message());
      }
    };
    visionX_->OnFinProgramme = [this](TLecteurChequeVisionX& lecteur, int code) {
      if (visionX_ == &lecteur) visionX_ = nullptr;
      lecteur.deleteLater();
      if (code == 2)
        UserInteraction::get().systemQuestion(
            QStringLiteral("Erreur lancement programme de contrôle du lecteur de chèque"), QStringLiteral("Erreur"),
            MsgButton::OK | MsgButton::Annuler);
    };
  }
  visionX_->Demarrer();
}

void TEntreesExterieures::ArreterLecteurVisionX() {
  if (!visionX_) return;
  visionX_->Arreter();
  visionX_->deleteLater();
  visionX_ = nullptr;
}

void TEntreesExterieures::LireUnCheque() {
  try {
    TFormLecteurChequeMagtek dialogue(&fenetre_, sources_.Select);
    if (dialogue.exec() == QDialog::Accepted) OpenCashingWithCheque(nullptr, dialogue.Cheque);
  } catch (const Error& e) {
    AfficheMessage(e.message());
  }
}

// ---------------------------------------------------------------- badges and files

qint32 TEntreesExterieures::BadgeDigitsToNumber(const QString& chiffres) {
  return tBadge::LireNumeroConnexion(chiffres, sources_.Connexion);
}

QString TEntreesExterieures::libelleMenu(const char* nom, const char* defaut) const {
  const MenuItem* item = fenetre_.Menus().Find(QString::fromLatin1(nom));
  return item ? item->Caption : QString::fromUtf8(defaut);
}

void TEntreesExterieures::ouvrirFiche(int id) {
  // Registered: activated on the individual; otherwise created in mode 0.
  fenetre_.OpenMdiFormOnRecord(ClasseFicheIndividu, libelleMenu("FicheIndividuelle1", "Fiches individuelles"), 0, id);
}

void TEntreesExterieures::OpenIndividualById(int id) {
  DataSet& liste = *sources_.ListeIndividus;
  if (!liste.Active()) liste.Open();
  if (!liste.Locate(QStringLiteral("ID"), id)) {
    // A search window's filter may hide it.
    liste.SetFiltered(false);
    liste.SetFilter(QString());
    ReopenKeepingId(liste);
    if (!liste.Locate(QStringLiteral("ID"), id)) throw Error(QStringLiteral("L'individu n'existe pas"));
  }
  ouvrirFiche(id);
}

bool TEntreesExterieures::controlePropre(QWidget* w) const {
  // Only the window's own controls: an MDI child (the file has its own
  // typed badge) or a dialog is another window.
  if (!w || w->window() != &fenetre_) return false;
  for (QWidget* p = w; p && p != &fenetre_; p = p->parentWidget())
    if (qobject_cast<QMdiSubWindow*>(p)) return false;
  return true;
}

bool TEntreesExterieures::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(watched);
  // A key climbs from the focused control to its parents: counted once, at the control.
  QWidget* focus = QApplication::focusWidget();
  if (w != (focus ? focus : static_cast<QWidget*>(&fenetre_)) || !controlePropre(w)) return false;
  const QString texte = static_cast<QKeyEvent*>(event)->text();
  for (QChar c : texte) CaractereTape(c);
  return false;
}

void TEntreesExterieures::CaractereTape(QChar c) {
  auto* puits = fenetre_.findChild<QPushButton*>(QStringLiteral("ButtonNothing"));
  const auto effet = saisie_.Caractere(c, puits && puits->hasFocus());
  if (effet.focusVersPuits && puits) puits->setFocus();
  qDebug().noquote() << CaracteresControleVisibles(effet.badgeComplet ? effet.chiffres : saisie_.Tampon());
  if (!effet.badgeComplet) return;
  const auto r = TSaisieBadgeClavier::Chercher(
      effet.chiffres, [this](const QString& t) { return BadgeDigitsToNumber(t); },
      [this](qint32 numero) {
        DataSet& liste = *sources_.ListeIndividus;
        if (!liste.Active()) liste.Open();
        return liste.Locate(QStringLiteral("BADGE"), numero) ? liste.FieldByName(QStringLiteral("ID")).AsInteger() : 0;
      });
  if (r.issue == TSaisieBadgeClavier::Recherche::Issue::Trouve)
    ouvrirFiche(r.individu);
  else
    AfficheMessage(r.message);
}

// ---------------------------------------------------------------- other programs

QString ProgrammePortesInstalle(const QString& dossierInstallation) {
  const QString chemin = QDir(dossierInstallation).filePath(QStringLiteral("portes/GestionAcces"));
  return QFileInfo::exists(chemin) ? chemin : QString();
}

void TEntreesExterieures::AccesPortes() {
  if (TFenetreMessages::FenetreExiste(TFenetreMessages::TitrePortes)) {
    TFenetreMessages::Poster(TFenetreMessages::TitrePortes, QStringLiteral("WM_SHOW_WINDOW_NUM"), 0, 0);
    return;
  }
  RunProcess(QLatin1Char('"') + sources_.ProgrammePortes + QStringLiteral("\" admin"), nullptr, false);
}

void TEntreesExterieures::MailSlotNewMessage(TALMailSlot& boite, const QString& texte) {
  TraiterMessageMailBox(boite, texte,
                        {[this] {
                           if (fenetre_.isMinimized()) fenetre_.showNormal();
                         },
                         [](const QString& m) { AfficheMessage(m); },
                         [this] { fenetre_.ExecuterMenu(QStringLiteral("FicheIndividuelle1")); }});
}
