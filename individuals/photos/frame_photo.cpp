/*
 * Shows one individual's photo and lets the user load, paste, copy, delete or scan one. The
 * constructor fixes one of two modes. With the photo database, the picture is a row private to
 * this frame, and a change stays pending in it until ValiderPhoto applies it or AnnulerPhoto drops
 * it. Without it, the picture is a file whose path sits in the host dataset's PHOTO_FILENAME
 * field. ChargerIndividu and Vider settle a pending change before they move on. When another row
 * stores a photo for the same individual, the frame reloads, at once or after its own pending
 * change is decided.
 */
#include "individuals/photos/frame_photo.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "individuals/photos/data_mod_photos.h"
#include "individuals/photos/frame_photo_display.h"
#include "individuals/photos/image_zyl.h"
#include "individuals/photos/photo_config_form.h"
#include "individuals/photos/scanner_photo.h"
#include "individuals/photos/webcam_control.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/ui/db_image.h"
#include "platform/ui/push_button.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

namespace {
// In Qt's syntax ";;" separates the entries of the dialog's filter list. Both modes use this one.
const QString kFiltreImages =
    QStringLiteral("Images (*.jpg *.jpeg *.bmp *.gif *.tif *.tiff *.png);;Tous les fichiers (*)");
}

TFramePhoto::TFramePhoto(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FramePhoto"));
  GroupBoxPhoto = new QGroupBox(QStringLiteral("Photo"), this);
  GroupBoxPhoto->setObjectName(QStringLiteral("GroupBoxPhoto"));
  DBImage1 = new DBImage(GroupBoxPhoto);
  DBImage1->setObjectName(QStringLiteral("DBImage1"));
  DBImage1->Encoder = [](const QImage& i) { return TImageZyl::VersBitmap(i); };
  Photo = new QLabel(GroupBoxPhoto);
  Photo->setObjectName(QStringLiteral("Photo"));
  Photo->setAlignment(Qt::AlignCenter);
  Photo->setMinimumSize(32, 32);
  // The label must not take its size from the picture: majImageFichier scales the picture to the
  // label, and a label that followed its pixmap could grow but not shrink again.
  Photo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  Photo->installEventFilter(this);
  MemoPhotoFileName = new QLabel(GroupBoxPhoto);
  MemoPhotoFileName->setObjectName(QStringLiteral("MemoPhotoFileName"));
  MemoPhotoFileName->setWordWrap(true);
  MemoPhotoFileName->hide();
  PanelEdit = new QWidget(GroupBoxPhoto);
  PanelEdit->setObjectName(QStringLiteral("PanelEdit"));
  ButtonPaste = NamedPushButton(PanelEdit, "ButtonPaste", QStringLiteral("Coller"));
  ButtonDeletePhoto = NamedPushButton(PanelEdit, "ButtonDeletePhoto", QStringLiteral("-"));
  ButtonDeletePhoto->setToolTip(QStringLiteral("Supprimer la photo"));
  ButtonLoadPhoto = NamedPushButton(PanelEdit, "ButtonLoadPhoto", QStringLiteral("..."));
  ButtonLoadPhoto->setToolTip(QStringLiteral("Charger image la photo depuis un fichier"));
  auto* edit = new QHBoxLayout(PanelEdit);
  edit->setContentsMargins(0, 0, 0, 0);
  edit->addWidget(ButtonPaste);
  edit->addWidget(ButtonDeletePhoto);
  edit->addWidget(ButtonLoadPhoto);
  auto* box = new QVBoxLayout(GroupBoxPhoto);
  box->addWidget(DBImage1, 1);
  box->addWidget(Photo, 1);
  box->addWidget(MemoPhotoFileName);
  box->addWidget(PanelEdit);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(GroupBoxPhoto);

  PopupMenu = new QMenu(this);
  PopupMenu->addAction(QStringLiteral("Activer Scanner / WebCam"), this, [this] { ActiverScanner(); });
  // ActionsEcriture gathers the actions that change something; mousePressEvent enables or disables
  // them by the user's right. Copying, the scanner and the configuration stay out of it and are
  // always offered.
  ActionsEcriture << PopupMenu->addAction(QStringLiteral("Coller l'image depuis \"presse papier\""), this,
                                          GuardedSlot([this] { Coller(); }));
  ActionsEcriture << PopupMenu->addAction(QStringLiteral("Charger une photo depuis un fichier"), this,
                                          GuardedSlot([this] { ChargerDepuisFichier(); }));
  PopupMenu->addAction(QStringLiteral("Copier la photo vers \"presse papier\""), this,
                       [this] { CopierVersPressePapier(); });
  ActionsEcriture << PopupMenu->addAction(QStringLiteral("Supprimer la photo"), this,
                                          GuardedSlot([this] { SupprimerPhoto(); }));
  PopupMenu->addAction(QStringLiteral("Configuration Scanner Photos / webcam"), this, [this] { Configuration(); });
  // The format is stored in the photo database, for every workstation.
  ActionsEcriture << PopupMenu->addAction(TexteChangerFormat, this, GuardedSlot([this] { ChangerFormat(); }));
  setContextMenuPolicy(Qt::DefaultContextMenu);

  connect(ButtonPaste, &QPushButton::clicked, this, GuardedSlot([this] { Coller(); }));
  connect(ButtonDeletePhoto, &QPushButton::clicked, this, GuardedSlot([this] { SupprimerPhoto(); }));
  connect(ButtonLoadPhoto, &QPushButton::clicked, this, GuardedSlot([this] { ChargerDepuisFichier(); }));

  // Asked once: the other methods branch on this value, and the widgets shown below match it. The
  // paste button goes with the database because Coller does nothing in file mode.
  modeBase_ = DataModPhotosConnecte();
  DBImage1->setVisible(modeBase_);
  ButtonPaste->setVisible(modeBase_);
  Photo->setVisible(!modeBase_);
  if (modeBase_) {
    // A row of its own: what another window loads or stores never shows
    // under this individual's name.
    ligne_ = DataModPhotos()->NouvelleLigne();
    // Individual 0 stands for nobody and gives the picture control an empty row to bind to. A
    // failure is ignored so that the frame can still be built; the next ChargerIndividu loads
    // again.
    try {
      ligne_->Charger(0);
    } catch (const std::exception&) {
    }
    DBImage1->SetDataSet(ligne_->CDS());
    DBImage1->SetDataField(QStringLiteral("PHOTO"));
    DBImage1->SetStretch(DataModPhotos()->AjusterAuCadre());
    // Passing this as context ends the connection when the frame is destroyed, so the lambda
    // cannot run on a frame that is gone.
    connect(DataModPhotos(), &TDataModPhotos::PhotoEnregistree, this,
            [this](int individu, TLignePhoto* par) { photoEnregistreeAilleurs(individu, par); });
  }
  // A watch may already be running, started from an earlier frame. It has a single callback, so
  // the last frame built receives the scanned files.
  if (TScannerPhoto* scanner = ScannerPhoto())
    scanner->OnPhotoScannee = [this](const QString& f) { AjouterPhotoDepuisFichier(f); };
  // If the setting cannot be read, ModeWebcam keeps the value it had.
  try {
    ModeWebcam = TWebCamControl::WebcamDirect();
  } catch (const std::exception&) {
  }
}

TFramePhoto::~TFramePhoto() {
  // The watch belongs to the application and can outlive the frame; its callback captures this and
  // has to be removed first.
  if (TScannerPhoto* scanner = ScannerPhoto()) scanner->OnPhotoScannee = nullptr;
  // The row was made for this frame alone, so the frame deletes it. In file mode the pointer is
  // null and the delete does nothing.
  delete ligne_.data();
}

void TFramePhoto::SetFrameDisplay(TFramePhotoDisplay* display) {
  display_ = display;
  // The thumbnail shows this frame's row, pending changes included.
  if (display_ && ligne_) display_->SetLigne(ligne_);
}

void TFramePhoto::ModeEdition(bool visible) { PanelEdit->setVisible(visible); }

// Derived from the row, so it is called again after each load, paste, deletion, validation or
// cancellation; Coller relies on it to ask before replacing a photo.
void TFramePhoto::majPhotoPresente() {
  PhotoPresente = ligne_ && ligne_->AvecPhoto();
}

void TFramePhoto::photoEnregistreeAilleurs(int individu, TLignePhoto* par) {
  // The frame's own save comes back through the same signal and is skipped, since its row already
  // shows it. So are photos of others: with individual 12 shown, a save for 15 changes nothing.
  if (!ligne_ || par == ligne_ || individu == 0 || individu != IdIndividu) return;
  // A pending paste or deletion is the user's to decide first.
  if (ligne_->EnAttente()) {
    // ValiderPhoto and AnnulerPhoto look at this flag once the change is settled and reload then.
    // Moving to another individual lowers it.
    rechargerApresDecision_ = true;
    return;
  }
  recharger();
}

void TFramePhoto::recharger() {
  // Lowered before the attempt, so that a failing load is not tried again at each later
  // validation.
  rechargerApresDecision_ = false;
  try {
    ligne_->Charger(IdIndividu);
  } catch (const std::exception&) {
    // The picture shown stays until the next load.
  }
  majPhotoPresente();
  // The host is told as after a save made here, since the stored photo is no longer the one it
  // knew.
  if (OnPhotoEnregistree) OnPhotoEnregistree();
}

void TFramePhoto::Vider() {
  if (modeBase_) {
    // Must run while IdIndividu still names the old individual: validation can trigger the
    // deferred reload, which uses that number.
    ValiderPhoto();
    IdIndividu = 0;
    rechargerApresDecision_ = false;
    if (ligne_) ligne_->Charger(0);
    majPhotoPresente();
  } else {
    IdIndividu = 0;
    MemoPhotoFileName->clear();
    MemoPhotoFileName->hide();
    imageFichier_ = QImage();
    Photo->clear();
    PhotoPresente = false;
  }
}

void TFramePhoto::ChargerIndividu(int id) {
  if (modeBase_) {
    // As in Vider, the pending change is settled under the old number before the new one is set.
    ValiderPhoto();
    IdIndividu = id;
    rechargerApresDecision_ = false;
    // Unlike in recharger, a failure to load is not caught here and goes to the caller.
    if (ligne_) ligne_->Charger(id);
    majPhotoPresente();
    return;
  }
  IdIndividu = id;
  PhotoPresente = false;
  // In file mode the id is not used to find the path: it comes from the host dataset's current
  // record, so the host has to be on that individual already. A missing dataset or field counts as
  // an empty path.
  const Field* chemin = individus_ ? individus_->FindField(QStringLiteral("PHOTO_FILENAME")) : nullptr;
  afficherFichier(chemin ? chemin->AsString() : QString());
}

// Three outcomes: an empty path shows nothing and says nothing, an unreadable file shows its path
// in a message, and a readable one sets PhotoPresente. The state is reset first, so that nothing
// of the previous individual remains.
void TFramePhoto::afficherFichier(const QString& chemin) {
  MemoPhotoFileName->hide();
  imageFichier_ = QImage();
  PhotoPresente = false;
  if (!chemin.isEmpty()) {
    imageFichier_ = TImageZyl::ChargerFichierImage(chemin);
    if (imageFichier_.isNull()) {
      MemoPhotoFileName->setText(QStringLiteral("Photo introuvable ") + chemin);
      MemoPhotoFileName->show();
    } else {
      PhotoPresente = true;
    }
  }
  majImageFichier();
}

void TFramePhoto::majImageFichier() {
  if (imageFichier_.isNull()) {
    Photo->clear();
    return;
  }
  // Scaled from the full image kept in imageFichier_, not from the pixmap shown, so repeated
  // resizing does not wear the picture down. The proportions are kept: an image of 400 by 200 in a
  // label of 100 by 100 is drawn as 100 by 50.
  Photo->setPixmap(
      QPixmap::fromImage(imageFichier_.scaled(Photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TFramePhoto::eventFilter(QObject* watched, QEvent* event) {
  // The file's picture fills its label whatever size the layout gives it.
  if (watched == Photo && event->type() == QEvent::Resize && !modeBase_) majImageFichier();
  return QFrame::eventFilter(watched, event);
}

// Applies the pending change and keeps any error to itself, so callers such as ChargerIndividu
// carry on to the next individual even when the save failed.
void TFramePhoto::ValiderPhoto() {
  if (!modeBase_ || !ligne_) return;
  try {
    // The host is notified only when Appliquer returns true.
    if (ligne_->Appliquer() && OnPhotoEnregistree) OnPhotoEnregistree();
  } catch (const std::exception& e) {
    // The change is dropped before the message is shown; left pending, it would be tried again,
    // and fail again, at each later validation.
    ligne_->Annuler();
    AfficheMessage(MessageException(e));
  }
  majPhotoPresente();
  // Runs after success and failure alike: the pending change is settled either way, so the photo
  // stored elsewhere can now be shown.
  if (rechargerApresDecision_) recharger();
}

void TFramePhoto::AnnulerPhoto() {
  if (!modeBase_ || !ligne_) return;
  try {
    ligne_->Annuler();
  } catch (const std::exception&) {
  }
  majPhotoPresente();
  if (rechargerApresDecision_) recharger();
}

// The caller must have called Editer first: an unreadable image leaves that edit with Cancel, a
// good one is written and posted. Unlike a paste, a loaded file is then applied at once. The
// result says that the image was read, not that it was stored, since ValiderPhoto handles its own
// errors.
bool TFramePhoto::chargerFichierBase(const QString& fichier) {
  TZylClientDataSet* cds = ligne_->CDS();
  const QImage image = TImageZyl::ChargerFichierImage(fichier);
  if (image.isNull()) {
    cds->Cancel();
    AfficheMessage(QStringLiteral("Impossible de charger l'image"));
    return false;
  }
  ligne_->EcrirePhoto(image);
  cds->Post();
  ValiderPhoto();
  return true;
}

void TFramePhoto::stockerChemin(const QString& chemin) {
  // Without an open dataset and a current record there is nowhere to put the path, and the call
  // does nothing.
  if (individus_ == nullptr || !individus_->Active() || individus_->IsEmpty()) return;
  // Remembered before Edit, because it decides who stores the change: the host if it was already
  // editing, this method if not.
  const bool dejaEnEdition = individus_->IsEditing();
  if (!dejaEnEdition) individus_->Edit();
  individus_->FieldByName(QStringLiteral("PHOTO_FILENAME")).SetAsString(chemin);
  if (dejaEnEdition) return;  // the host's validation stores it with the record
  individus_->Post();
  // Nobody else would store a change made outside an edit of the record.
  if (auto* cds = dynamic_cast<ClientDataSet*>(individus_); cds && cds->HasProvider() && cds->ChangeCount() > 0) {
    // The 0 accepts no error at all. If one is reported, the cached changes are cancelled before
    // the exception, so that the failed path does not stay in the dataset waiting for the next
    // save.
    if (cds->ApplyUpdates(0) > 0) {
      cds->CancelUpdates();
      throw Error(QStringLiteral("Impossible d'enregistrer le chemin de la photo"));
    }
  }
}

void TFramePhoto::ChargerDepuisFichier() {
  // The photo is the individual's file: its change right, before the file dialog.
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  if (modeBase_) {
    if (IdIndividu == 0) {
      AfficheMessage(QStringLiteral("Pas d'individu"));
      return;
    }
    // The edit is opened before the file dialog, so closing the dialog without a choice has to
    // cancel it.
    ligne_->Editer();
    FileDialogs::Request r;
    r.caption = QStringLiteral("Charger une photo");
    r.filter = kFiltreImages;
    const QString fichier = FileDialogs::choose(this, r);
    if (fichier.isEmpty()) {
      ligne_->CDS()->Cancel();
      return;
    }
    chargerFichierBase(fichier);
    return;
  }
  const Field* chemin = individus_ ? individus_->FindField(QStringLiteral("PHOTO_FILENAME")) : nullptr;
  FileDialogs::Request r;
  r.caption = QStringLiteral("Charger une photo");
  r.filter = kFiltreImages;
  r.proposed = chemin ? chemin->AsString() : QString();
  const QString fichier = FileDialogs::choose(this, r);
  if (fichier.isEmpty()) return;
  MemoPhotoFileName->hide();
  // Stored before it is shown: if storing raises, the picture on screen is still the previous one.
  stockerChemin(fichier);
  afficherFichier(fichier);
}

void TFramePhoto::AjouterPhotoDepuisFichier(const QString& fichier) {
  // Called by the scanner's watch rather than by a click, so a missing right is reported as a
  // message and not raised.
  if (!DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier)) {
    AfficheMessage(MessageDroitRefuse(ActionDroit::Modifier));
    return;
  }
  if (modeBase_) {
    if (IdIndividu == 0) {
      AfficheMessage(QStringLiteral("Pas d'individu"));
      return;
    }
    ligne_->Editer();
    if (fichier.isEmpty()) {
      ligne_->CDS()->Cancel();
      return;
    }
    chargerFichierBase(fichier);
    return;
  }
  // The watch moves the dropped file aside as soon as this returns: what is
  // stored is the path of a copy it leaves alone.
  QString chemin = fichier;
  if (TScannerPhoto* scanner = ScannerPhoto(); scanner && !fichier.isEmpty()) {
    try {
      chemin = scanner->Conserver(fichier, IdIndividu);
    } catch (const Error& e) {
      // When the copy cannot be made, neither the stored path nor the picture shown changes.
      AfficheMessage(e.message());
      return;
    }
  }
  stockerChemin(chemin);
  afficherFichier(chemin);
}

void TFramePhoto::Coller() {
  if (!modeBase_) return;
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // before the question
  if (PhotoPresente && !Confirmer(QStringLiteral("Une photo existe déjà, souhaitez-vous la remplacer ?"))) return;
  if (IdIndividu == 0) {
    AfficheMessage(QStringLiteral("Pas d'individu"));
    return;
  }
  // Read and checked before Editer, so a clipboard without an image leaves the row untouched.
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) {
    AfficheMessage(QStringLiteral("Le presse papier ne contient pas d'image"));
    return;
  }
  ligne_->Editer();
  ligne_->EcrirePhoto(image);
  // Posted to the frame's row only; the photo reaches the database when ValiderPhoto runs, and
  // AnnulerPhoto can still undo it.
  ligne_->CDS()->Post();
  majPhotoPresente();
}

void TFramePhoto::CopierVersPressePapier() {
  // A copy leaves the photo where it is.
  const QImage image = modeBase_ ? DBImage1->Picture() : imageFichier_;
  // Without a picture, the clipboard keeps what it holds.
  if (!image.isNull()) QGuiApplication::clipboard()->setImage(image);
}

void TFramePhoto::SupprimerPhoto() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // before the question
  if (!Confirmer(QStringLiteral("Confirmez-vous la suppression de la photo ?"))) return;
  if (modeBase_) {
    TZylClientDataSet* cds = ligne_->CDS();
    // An open edit is closed first, so that the deletion applies to a settled row. Like a paste,
    // the deletion then waits for ValiderPhoto or AnnulerPhoto.
    if (cds->IsEditing()) cds->Post();
    if (cds->Active() && !cds->IsEmpty()) cds->Delete();
    majPhotoPresente();
    return;
  }
  const Field* chemin = individus_ ? individus_->FindField(QStringLiteral("PHOTO_FILENAME")) : nullptr;
  const QString fichier = chemin ? chemin->AsString() : QString();
  if (Confirmer(QStringLiteral("Souhaitez-vous aussi supprimer le fichier image associé ?")) && !fichier.isEmpty())
    QFile::remove(fichier);
  // The path is cleared whatever the answer about the file: refusing only keeps the image on disk.
  stockerChemin(QString());
  afficherFichier(QString());
}

void TFramePhoto::ActiverScanner() {
  if (ModeWebcam) {
    TWebCamControl::AfficherWebcam();
    return;
  }
  // Works as a switch: if a watch is running, this click stops and deletes it; otherwise one is
  // started below.
  if (TScannerPhoto* scanner = ScannerPhoto()) {
    scanner->SetActif(false);
    delete scanner;
    return;
  }
  AfficheMessage(QStringLiteral("Nota : Il est souhaitable de le désactiver, quand vous ne vous en servez plus"));
  // Its parent is the application, so the watch goes on when this frame closes. No pointer is kept
  // here; later calls find it through ScannerPhoto().
  auto* scanner = new TScannerPhoto(QCoreApplication::instance());
  scanner->OnPhotoScannee = [this](const QString& f) { AjouterPhotoDepuisFichier(f); };
}

void TFramePhoto::Configuration() {
  TPhotoConfigForm form(this);
  form.exec();
}

void TFramePhoto::ChangerFormat() {
  TDataModPhotos* m = DataModPhotos();
  if (m == nullptr || !modeBase_) return;
  ExigerDroit(DomaineFicheIndiv, ActionDroit::Modifier);
  m->SetAjusterAuCadre(!m->AjusterAuCadre());
  // The new value is read back from the module, then given to the picture and to the thumbnail so
  // that both follow the same format.
  DBImage1->SetStretch(m->AjusterAuCadre());
  if (display_) display_->AppliquerFormat();
}

void TFramePhoto::mousePressEvent(QMouseEvent* event) {
  // Checked each time the menu opens, so it follows the user's rights as they are now rather than
  // as they were when the frame was built.
  for (QAction* a : ActionsEcriture) a->setEnabled(DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier));
  PopupMenu->popup(event->globalPosition().toPoint());
}

void TFramePhoto::mouseDoubleClickEvent(QMouseEvent* event) {
  // The label's geometry is in the group box's coordinates and the event's position in the
  // frame's, hence the conversion. The wrapped call is run on the spot, which gives the double
  // click the same guard as the load button.
  if (!modeBase_ && Photo->geometry().contains(GroupBoxPhoto->mapFrom(this, event->position().toPoint())))
    GuardedSlot([this] { ChargerDepuisFichier(); })();
}
