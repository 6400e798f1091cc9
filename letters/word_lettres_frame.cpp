#include "letters/word_lettres_frame.h"
#include "foundation/common/event_loops.h"
#include "platform/base/fichier_prive.h"
#include "foundation/common/messages.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "letters/choix_jetons.h"
#include "letters/form_preview.h"
#include "letters/lettre_builder_word.h"
#include "letters/lettres_dm.h"
#include "letters/lettres_pers.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/ui/push_button.h"
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

int TWordFrame::DelaiPicker = 500;

TInsererTokensControler* TWordFrame::Lanceur() const { return lanceur_.data(); }

TWordFrame::TWordFrame(QWidget* parent) : QFrame(parent), controleur_(new TWordControler(this)) {
  setObjectName(QStringLiteral("WordFrame1"));
  ButtonOpenWord = NamedPushButton(this, "ButtonOpenWord", QStringLiteral("Ouvrir word"));
  ButtonOpenWord->hide();
  ButtonModifierDoc = NamedPushButton(this, "ButtonModifierDoc", QStringLiteral("Modifier le fichier dans Word"));
  ButtonSaveWordFile = NamedPushButton(this, "ButtonSaveWordFile", QStringLiteral("Enregistrer le fichier"));
  ButtonAfficherTag = NamedPushButton(this, "ButtonAfficherTag", QStringLiteral("Afficher TAG"));
  ButtonDeleteDoc = NamedPushButton(this, "ButtonDeleteDoc", QStringLiteral("Supprimer le fichier"));
  // Wide enough for its bold underlined look while a save is awaited.
  QFont gras = ButtonSaveWordFile->font();
  gras.setBold(true);
  gras.setUnderline(true);
  ButtonSaveWordFile->setMinimumWidth(QFontMetrics(gras).horizontalAdvance(ButtonSaveWordFile->text()) + 24);
  WordContainer = new TWordContainer(this);
  WordContainer->setObjectName(QStringLiteral("WordContainer1"));
  WordContainer->SetPageFit(TWordPageFit::pfBestFit);

  // Two rows of buttons: the letters' window leaves the model's page less
  // than their four captions need side by side (the window's minimum is not
  // enforced inside its sub-window).
  auto* boutons = new QGridLayout;
  boutons->addWidget(ButtonOpenWord, 0, 0);
  boutons->addWidget(ButtonModifierDoc, 0, 1);
  boutons->addWidget(ButtonSaveWordFile, 0, 2);
  boutons->addWidget(ButtonAfficherTag, 1, 1);
  boutons->addWidget(ButtonDeleteDoc, 1, 2);
  boutons->setColumnStretch(3, 1);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addLayout(boutons);
  l->addWidget(WordContainer, 1);

  connect(ButtonOpenWord, &QPushButton::clicked, this, GuardedClick([this] { OpenWord(); }));
  connect(ButtonAfficherTag, &QPushButton::clicked, this, GuardedClick([this] { OpenTokens(); }));
  // "Modifier le fichier dans Word", "Enregistrer le fichier" and
  // "Supprimer le fichier" are the editor's: it adds its warning and hint.
}

void TWordFrame::showEvent(QShowEvent* event) {
  // Each button keeps its whole caption in the font it is shown in when the
  // window is narrow (the row makes the window wider instead); the save
  // button too in its bold underlined look while a save is awaited.
  for (QPushButton* b : {ButtonOpenWord, ButtonModifierDoc, ButtonSaveWordFile, ButtonAfficherTag, ButtonDeleteDoc}) {
    QFont gras = b->font();
    if (b == ButtonSaveWordFile) {
      gras.setBold(true);
      gras.setUnderline(true);
    }
    b->setMinimumWidth(std::max(b->sizeHint().width(), QFontMetrics(gras).horizontalAdvance(b->text()) + 24));
  }
  QFrame::showEvent(event);
}

TWordFrame::~TWordFrame() {
  if (lanceur_) {
    try {
      lanceur_->OnFin = nullptr;
      lanceur_->Arreter();
    } catch (...) {
    }
  }
}

TLettresDM& TWordFrame::lettres() const {
  TLettresDM* m = Lettres ? Lettres : LettresDM();
  if (!m) throw Error(QStringLiteral("Le module des courriers n'est pas créé"));
  return *m;
}

void TWordFrame::Vider() {
  WordContainer->ChargerDocument(QString());
  fichierCharge_.clear();
}

void TWordFrame::LoadWordFileFrombase() {
  if (Fermeture) return;
  try {
    TLettresDM& m = lettres();
    const QString fichier = m.GetIdLettreSelectionnee() != 0 ? ExtraireFichierWord(m) : QString();
    if (fichier.isEmpty()) {
      Vider();
      return;
    }
    if (WordContainer->ChargerDocument(fichier)) {
      fichierCharge_ = fichier;
      return;
    }
    // A file the container cannot take as it is: a copy of it.
    const QString copie = m.GetFichierTemp(QStringLiteral(".doc"));
    CopierFichierPrive(fichier, copie);
    if (!WordContainer->ChargerDocument(copie)) throw Error(QStringLiteral("document illisible"));
    fichierCharge_ = copie;
  } catch (const std::exception&) {
    Vider();
    AfficheMessage(
        QString::fromUtf8("Impossible de charger la lettre. Veuillez refermer la fenêtre des courriers puis la réouvrir "));
  }
}

void TWordFrame::AfficherModele(int id) {
  if (id != 0) LoadWordFileFrombase();
  else Vider();
}

void TWordFrame::ModiFierDoc() {
  TLettresDM& m = lettres();
  const QString fichier = ExtraireFichierWord(m);
  controleur_->OuvrirDocument(fichier);
  modeleDocument_ = m.GetIdLettreSelectionnee();
  OpenTokens();
}

void TWordFrame::OpenTokens() {
  if (!lanceur_ || !lanceur_->EnCours()) {
    if (!lanceur_) lanceur_ = new TInsererTokensControler(this);
    // The picker closed: the next click starts it again.
    lanceur_->OnFin = [this] {
      if (lanceur_) lanceur_->deleteLater();
    };
    lanceur_->Lancer();
  }
  if (DelaiPicker > 0) WaitWithoutUserInput({}, DelaiPicker);
}

void TWordFrame::SaveWordFileToBase() {
  TLettresDM& m = lettres();
  const QString fichier = m.GetNomFichierWord();
  // The open document is this model's only when it was opened for it: the
  // document of another model chosen since is neither stored here nor closed.
  if (controleur_->Ouvert() && modeleDocument_ == m.GetIdLettreSelectionnee()) {
    try {
      controleur_->EnregistrerSous(fichier);
    } catch (const std::exception&) {
      // The file the user saved in the word processor under the model's
      // name is taken as it is.
    }
    controleur_->VerifierConnexion();
    controleur_->FermerDocument(false);
  }
  StockerFichierWord(m, fichier);
  LoadWordFileFrombase();
}

void TWordFrame::OpenWord() {
  controleur_->Connecter();
  OpenTokens();
}

void TWordFrame::OpenFile(const QString& fichier) {
  controleur_->OuvrirDocument(fichier);
  modeleDocument_ = lettres().GetIdLettreSelectionnee();
  OpenTokens();
}

void TWordFrame::ButtonDeleteDocClick() {
  lettres().SupprimerWordFile();
  LoadWordFileFrombase();
}
