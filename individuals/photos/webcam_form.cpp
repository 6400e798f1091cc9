/*
 * Runs the webcam window: starting a capture source, freezing a still, and storing it for the
 * individual picked in the combo. Demarrer creates the source and ModeVideo shows its preview;
 * Capturer fills image_ and modeImage shows the still, which Enregistrer then sends to the photo
 * data module. Button states follow these two modes, so a capture needs a started source and a
 * save needs a still on screen. One shared window is kept behind a QPointer; closing it only hides
 * it, and a program state reset deletes it.
 */
#include "individuals/photos/webcam_form.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "foundation/common/text_files.h"
#include "foundation/data/parameters.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/file_dialogs.h"
#include "individuals/photos/data_mod_photos.h"
#include "individuals/photos/webcam_control.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/push_button.h"
#include <QtCore/QBuffer>
#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

std::function<DataSet*()> TWebCamFormU::ListeIndividus;

namespace {
QPointer<TWebCamFormU> g_fenetre;
// The reset deletes the window and empties the static list getter, which a later showing would
// otherwise still call. Deleting a null pointer does nothing, so it may run when no window was
// created.
const bool g_reset = RegisterProgramStateReset([] {
  delete g_fenetre.data();
  g_fenetre = nullptr;
  TWebCamFormU::ListeIndividus = nullptr;
});

const QString kSection = QStringLiteral("photos");
}  // namespace

TWebCamFormU::TWebCamFormU(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("WebCamFormU"));
  setWindowTitle(QStringLiteral("Webcam"));
  ComboIndividu = new QComboBox(this);
  ComboIndividu->setObjectName(QStringLiteral("ComboIndividu"));
  ComboIndividu->setMinimumWidth(240);
  Videosource = new QWidget(this);
  Videosource->setObjectName(QStringLiteral("Videosource"));
  Videosource->setFixedSize(317, 240);
  // The black palette is painted only when the widget fills its own background.
  Videosource->setAutoFillBackground(true);
  QPalette noir = Videosource->palette();
  noir.setColor(QPalette::Window, Qt::black);
  Videosource->setPalette(noir);
  ImageFixe = new QLabel(this);
  ImageFixe->setObjectName(QStringLiteral("ImageFixe"));
  // Same size as the preview, so switching between video and still does not change the layout.
  ImageFixe->setFixedSize(Videosource->size());
  ImageFixe->setAlignment(Qt::AlignCenter);
  ImageFixe->hide();

  BtnDemarrer = NamedPushButton(this, "BtnDemarrer", QStringLiteral("Démarrer"));
  BtnCapturer = NamedPushButton(this, "BtnCapturer", QStringLiteral("Capturer"));
  BtnEnregistrer = NamedPushButton(this, "BtnEnregistrer", QStringLiteral("Enregistrer"));
  BtnVideo = NamedPushButton(this, "BtnVideo", QStringLiteral("Vidéo"));
  BtnFermer = NamedPushButton(this, "BtnFermer", QStringLiteral("Fermer"));
  BtnTaille = NamedPushButton(this, "BtnTaille", QStringLiteral("..."));
  BtnSauverFichier = NamedPushButton(this, "BtnSauverFichier", QStringLiteral("..."));
  // Saving to a file is offered only when the ini is loaded and its debug flag is set.
  BtnSauverFichier->setVisible(GlobalIni() != nullptr && GlobalIni()->debug);

  PanelTaille = new QWidget(this);
  PanelTaille->setObjectName(QStringLiteral("PanelTaille"));
  EditLargeur = new QSpinBox(PanelTaille);
  EditLargeur->setObjectName(QStringLiteral("EditLargeur"));
  EditHauteur = new QSpinBox(PanelTaille);
  EditHauteur->setObjectName(QStringLiteral("EditHauteur"));
  // The range must come before the values: a QSpinBox starts with 0 to 99, so 320 set first would
  // be cut to 99.
  for (QSpinBox* s : {EditLargeur, EditHauteur}) s->setRange(16, 4000);
  EditLargeur->setValue(320);
  EditHauteur->setValue(240);
  BtnTailleOk = NamedPushButton(PanelTaille, "BtnTailleOk", QStringLiteral("ok"));
  auto* taille = new QHBoxLayout(PanelTaille);
  taille->setContentsMargins(0, 0, 0, 0);
  taille->addWidget(new QLabel(QStringLiteral("Largeur"), PanelTaille));
  taille->addWidget(EditLargeur);
  taille->addWidget(new QLabel(QStringLiteral("Hauteur"), PanelTaille));
  taille->addWidget(EditHauteur);
  taille->addWidget(BtnTailleOk);
  PanelTaille->hide();

  auto* individu = new QHBoxLayout;
  individu->addWidget(ComboIndividu, 1);
  auto* image = new QHBoxLayout;
  image->addWidget(Videosource);
  image->addWidget(ImageFixe);
  image->addStretch();
  auto* commandes = new QHBoxLayout;
  for (QPushButton* b : {BtnDemarrer, BtnCapturer, BtnEnregistrer, BtnVideo, BtnFermer, BtnTaille, BtnSauverFichier})
    commandes->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(individu);
  layout->addLayout(image);
  layout->addLayout(commandes);
  layout->addWidget(PanelTaille);
  // The window always takes the size its contents ask for, so resizing the preview or showing the
  // size panel resizes the window too.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Nothing to capture or store yet: ModeVideo and modeImage enable these buttons later.
  BtnCapturer->setEnabled(false);
  BtnEnregistrer->setEnabled(false);
  connect(BtnDemarrer, &QPushButton::clicked, this, [this] { Demarrer(); });
  connect(BtnCapturer, &QPushButton::clicked, this, [this] { Capturer(); });
  connect(BtnEnregistrer, &QPushButton::clicked, this, [this] { Enregistrer(); });
  connect(BtnVideo, &QPushButton::clicked, this, [this] { ModeVideo(); });
  connect(BtnFermer, &QPushButton::clicked, this, &QWidget::close);
  connect(BtnTaille, &QPushButton::clicked, this, [this] { PanelTaille->setVisible(!PanelTaille->isVisible()); });
  connect(BtnTailleOk, &QPushButton::clicked, this, [this] { AppliquerTaille(); });
  connect(BtnSauverFichier, &QPushButton::clicked, this, [this] {
    if (image_.isNull()) return;
    FileDialogs::Request r;
    r.kind = FileDialogs::Request::Save;
    r.proposed = QStringLiteral("photo");
    r.filter = QStringLiteral("Image bitmap (*.bmp)");
    r.defaultSuffix = QStringLiteral("bmp");
    const QString fichier = FileDialogs::choose(this, r);
    if (fichier.isEmpty()) return;
    // A pupil's photo: its owner's alone.
    QByteArray octets;
    // The bitmap is encoded in memory first, so a failed encoding throws before the chosen file is
    // touched and the bytes are written with their access mode in one call.
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    if (!image_.save(&tampon, "BMP")) throw Error(QStringLiteral("Impossible d'enregistrer la photo"));
    EcrireFichierOctets(fichier, octets, AccesFichier::ProprietaireSeul);
  });
}

TWebCamFormU::~TWebCamFormU() {
  // Withdraws the menu entry along with the window. The hook is tested first because calling an
  // empty std::function throws, which would end the program inside a destructor.
  if (TWebCamControl::MenuWebcamVisible) TWebCamControl::MenuWebcamVisible(false);
}

// Rebuilds the combo and preselects the list's current individual, with each ID kept as item data
// for IndividuChoisi. A null or closed list leaves the combo empty, and any pick made by hand
// before the call is lost.
void TWebCamFormU::ChargerIndividus(DataSet* liste) {
  ComboIndividu->clear();
  if (liste == nullptr || !liste->Active()) return;
  const int courant = liste->IsEmpty() ? 0 : liste->FieldByName(QStringLiteral("ID")).AsInteger();
  int index = -1;
  for (int r = 0; r < liste->RecordCount(); ++r) {
    const int id = liste->ValueAt(r, liste->FieldByName(QStringLiteral("ID"))).toInt();
    QString texte = liste->ValueAt(r, liste->FieldByName(QStringLiteral("NOMPRENOM"))).toString();
    // The program's list computes NOMPRENOM for its current row only: the
    // other rows are named from their own columns.
    const Field* nom = liste->FindField(QStringLiteral("NOM"));
    const Field* prenom = liste->FindField(QStringLiteral("PRENOM"));
    // Used when NOMPRENOM is empty: NOM "A" and PRENOM "B" give "A B", and without a PRENOM column
    // the trim removes the trailing space. A badge 12 then makes it "A B  (12)".
    if (texte.isEmpty() && nom != nullptr)
      texte = (liste->ValueAt(r, *nom).toString() + QLatin1Char(' ') +
               (prenom ? liste->ValueAt(r, *prenom).toString() : QString()))
                  .trimmed();
    if (const Field* badge = liste->FindField(QStringLiteral("BADGE"))) {
      const QString b = liste->ValueAt(r, *badge).toString();
      if (!b.isEmpty()) texte += QStringLiteral("  (") + b + QLatin1Char(')');
    }
    ComboIndividu->addItem(texte, id);
    if (id == courant) index = ComboIndividu->count() - 1;
  }
  // Set even when it is -1: a combo selects its first item by itself on insertion, and a photo
  // could then go to the wrong individual.
  ComboIndividu->setCurrentIndex(index);
}

// Zero stands for no selection, and Enregistrer refuses it.
int TWebCamFormU::IndividuChoisi() const {
  return ComboIndividu->currentIndex() < 0 ? 0 : ComboIndividu->currentData().toInt();
}

// Sizes under 16 are ignored, which matches the lower bound of the spin boxes. The child named
// "Video", when there is one, is resized by hand because no layout in the panel does it.
void TWebCamFormU::Dimensionner(int largeur, int hauteur) {
  if (largeur < 16 || hauteur < 16) return;
  Videosource->setFixedSize(largeur, hauteur);
  ImageFixe->setFixedSize(largeur, hauteur);
  if (QWidget* video = Videosource->findChild<QWidget*>(QStringLiteral("Video"))) video->resize(largeur, hauteur);
  EditLargeur->setValue(largeur);
  EditHauteur->setValue(hauteur);
}

void TWebCamFormU::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  try {
    TParameters& p = EnsureParameters();
    bool okL = false, okH = false;
    const int largeur = p.GetGlobalValue(kSection, QStringLiteral("webcam_width")).toInt(&okL);
    const int hauteur = p.GetGlobalValue(kSection, QStringLiteral("webcam_height")).toInt(&okH);
    // Both stored values must be numbers: 640 with an empty height keeps the current size, while
    // 640 and 480 resize the preview.
    if (okL && okH) Dimensionner(largeur, hauteur);
  } catch (const std::exception&) {
    // The design size stays.
  }
  if (ListeIndividus) ChargerIndividus(ListeIndividus());
}

bool TWebCamFormU::event(QEvent* event) {
  // Back to the window, the photo is for the individual the user is on now,
  // not the one he was on when the window first showed.
  if (event->type() == QEvent::WindowActivate && ListeIndividus) ChargerIndividus(ListeIndividus());
  return QWidget::event(event);
}

void TWebCamFormU::closeEvent(QCloseEvent* event) {
  // Closing only hides: the window comes back as it was.
  event->accept();
  hide();
}

// Creates the source and opens its preview inside the black panel. On an Error the source is
// dropped again, so the other methods see none, and the start button stays enabled for another
// try. After a success it is disabled, which keeps a second source from replacing the running one.
void TWebCamFormU::Demarrer() {
  try {
    source_ = CreerSourceCapture();
    source_->CreerFenetreCapture(Videosource, Videosource->width(), Videosource->height());
  } catch (const Error& e) {
    source_.reset();
    AfficheMessage(e.message());
    return;
  }
  BtnDemarrer->setEnabled(false);
  ModeVideo();
}

// Back to the live preview. The last still stays in image_ but can no longer be stored from the
// button, and capturing is possible only once a source exists.
void TWebCamFormU::ModeVideo() {
  Videosource->show();
  ImageFixe->hide();
  BtnEnregistrer->setEnabled(false);
  BtnCapturer->setEnabled(source_ != nullptr);
}

void TWebCamFormU::modeImage() {
  Videosource->hide();
  ImageFixe->show();
  // The photo is the individual's file: stored with its change right.
  BtnEnregistrer->setEnabled(DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier));
  BtnCapturer->setEnabled(false);
}

void TWebCamFormU::Capturer() {
  if (!source_) return;
  // The old still is dropped before the capture, so a failure cannot leave the previous photo
  // ready to be stored for someone else. The window then stays in video mode.
  ImageFixe->clear();
  image_ = QImage();
  try {
    image_ = source_->CapturerImage(Videosource->height(), Videosource->width());
  } catch (const Error& e) {
    AfficheMessage(e.message());
    return;
  }
  ImageFixe->setPixmap(QPixmap::fromImage(image_));
  modeImage();
}

// Stores the current still for the selected individual. The action object is a named local, so it
// lasts until the method returns, database write included. No still means nothing to do; no
// individual gives a message; no photo connection throws.
void TWebCamFormU::Enregistrer() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  if (image_.isNull()) return;
  const int id = IndividuChoisi();
  if (id == 0) {
    AfficheMessage(QStringLiteral("Pas d'individu"));
    return;
  }
  if (!DataModPhotosConnecte())
    throw Error(QStringLiteral("Impossible de se connecter à la base de données des photos"));
  DataModPhotos()->EnregistrerPhoto(image_, id);
}

void TWebCamFormU::AppliquerTaille() {
  const int largeur = EditLargeur->value();
  const int hauteur = EditHauteur->value();
  // Applied before the right is checked, so every user can resize the preview; only the storing
  // depends on the right.
  Dimensionner(largeur, hauteur);
  // The stored size is every workstation's: without the change right it
  // holds for this window only.
  if (!DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier)) {
    PanelTaille->hide();
    return;
  }
  try {
    TParameters& p = EnsureParameters();
    // Written as decimal text, which showEvent reads back with toInt at the next showing.
    p.SetGlobalValue(kSection, QStringLiteral("webcam_width"), QString::number(largeur));
    p.SetGlobalValue(kSection, QStringLiteral("webcam_height"), QString::number(hauteur));
  } catch (const std::exception&) {
    // The size holds for this session.
  }
  PanelTaille->hide();
}

// Null until MontrerFenetreWebcam has created the window, and again after a reset has deleted it.
TWebCamFormU* FenetreWebcam() { return g_fenetre.data(); }

void MontrerFenetreWebcam() {
  // Created without a parent, so no other widget deletes it. Later calls reuse the same window,
  // which keeps its source and its still across a close.
  if (g_fenetre.isNull()) g_fenetre = new TWebCamFormU;
  g_fenetre->show();
  g_fenetre->raise();
  g_fenetre->activateWindow();
}
