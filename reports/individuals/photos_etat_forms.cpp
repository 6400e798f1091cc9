/*
 * Builds the options window for photo labels, cards and the with/without photo list, then runs the
 * chosen report. The constructor creates the controls and loads the saved colours, FormShow fills
 * the selection lists and checks the photo database, and FormClose writes the settings back. On
 * Visualiser the filters and sort become one statement opened in dataSDS; the list prints those
 * rows directly once marked, while the other kinds first turn them into rows of CDSPhotos. Both
 * paths end in montrer. CDSCouleurRegime is the shared store of regime colours: the grid is only a
 * view of it, so lireGrilleCouleurs has to run before the colours are used or saved.
 */
#include "reports/individuals/photos_etat_forms.h"
#include "app/data/listes_references.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/parameters.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/dataset_list_box.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/parameters_form.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_radio_group.h"
#include "foundation/data/help.h"
#include "individuals/photos/data_mod_photos.h"
#include "individuals/photos/image_zyl.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/report/report.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/disposition_etats.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace P = EtatPhotos;
using namespace DispositionEtats;

namespace {
const QString kFin = QStringLiteral("\r\n");
const QString kMessageBasePhotos = QStringLiteral("Impossible de se connecter à la base des photos");

// Entry 0 is "Aucune"; the code that reads these combos turns index 0 or below into an empty
// string, meaning no colour.
QComboBox* comboCouleurs(const char* nom) {
  auto* c = nomme(new QComboBox, nom);
  c->addItems(P::Couleurs());
  return c;
}

// A click on any button of the group.
template <class F>
void surClic(TZylRadioGroup* g, QObject* contexte, F f) {
  // The clicked signal comes from the user, not from a check set by code, so after SetItemIndex
  // the handler has to be called by hand, as FormShow does. Only buttons that exist at this moment
  // are connected: add the items first.
  for (QRadioButton* b : g->findChildren<QRadioButton*>()) QObject::connect(b, &QRadioButton::clicked, contexte, f);
}

// A text that is not in the list leaves the selection as it was. An empty or unknown saved colour
// therefore keeps a new combo on its first entry, "Aucune".
void choisir(QComboBox* c, const QString& texte) {
  const int i = c->findText(texte);
  if (i >= 0) c->setCurrentIndex(i);
}
}  // namespace

TFEtatGeneralPhotos::TFEtatGeneralPhotos(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatGeneralPhotos"));
  setWindowTitle(S("Photos"));
  BindToGlobalConnection(dataSDS);

  RadioGroupType = nomme(new TZylRadioGroup, "RadioGroupType");
  // The captions follow the order of P::TType, because the item index is compared with that enum
  // and passed to P::Modele as the kind. Reordering them would print the wrong report.
  for (const char* t : {"Etat des photos", "Etat \"Liste des individus\" avec/sans photo", "Carte avec photo 3 col",
                        "Carte avec photo 2 col"})
    RadioGroupType->AjouterItem(S(t));
  RadioGroupType->SetColumns(2);
  RadioGroupType->SetItemIndex(0);

  // Selection pages.
  PageControl = nomme(new QTabWidget, "PageControl");
  ListBox1 = Liste("ListBox1", "INDIVIDU.ETABLISSEMENT", "Etablissements");
  ListBox2 = nomme(new TFrameListBox_Division, "ListBox2");
  ListBox3 = Liste("ListBox3", "INDIVIDU.REGIME", "Régimes");
  ListBox4 = Liste("ListBox4", "INDIVIDU.STATUT", "Statuts");
  PageControl->addTab(PageListe(ListBox1), S("Etablissements"));
  PageControl->addTab(ListBox2, S("Divisions"));
  PageControl->addTab(PageListe(ListBox3), S("Régimes"));
  PageControl->addTab(PageListe(ListBox4), S("Statuts"));
  // The frame is built on this list, and GetRequestWhere later reads the picked ids from it, so it
  // must exist before the frame.
  Individus = std::make_unique<DatasetListBox>();
  Individus->Fieldname = S("INDIVIDU.id");
  SelectMultipleIndividuFrame1 = new TSelectMultipleIndividuFrame(*Individus);
  PageControl->addTab(SelectMultipleIndividuFrame1, S("Individu"));

  // "Logo / texte / photo".
  PageLogo = nomme(new QWidget, "PageLogo");
  logoEtab = nomme(new QLabel, "logoEtab");
  logoEtab->setFixedSize(110, 80);
  logoEtab->setFrameShape(QFrame::Box);
  logoEtab->setAlignment(Qt::AlignCenter);
  ButtonLoadLogoEtab = nomme(new QPushButton(S("Charger")), "ButtonLoadLogoEtab");
  CheckBoxTextHautCarte = nomme(new QCheckBox(S("Ajouter un texte en haut de la carte")), "CheckBoxTextHautCarte");
  EditTextHautCarte = nomme(new QLineEdit, "EditTextHautCarte");
  RadioGroupPhotoKeepAspect = nomme(new TZylRadioGroup, "RadioGroupPhotoKeepAspect");
  RadioGroupPhotoKeepAspect->AjouterItem(S("Conserver l'aspect de la photo"));
  RadioGroupPhotoKeepAspect->AjouterItem(S("Adapter la photo au cadre"));
  RadioGroupPhotoKeepAspect->SetItemIndex(1);
  ComboBoxPhotoWidthPourcent = nomme(new QComboBox, "ComboBoxPhotoWidthPourcent");
  // Gives nine entries, -20, -15, -10, -5, 0, 5, 10, 15 and 20. The saved setting is the index and
  // not the percentage, so changing the bounds or the step would shift the meaning of values
  // already stored.
  for (int p = -20; p <= 20; p += 5) ComboBoxPhotoWidthPourcent->addItem(QString::number(p));
  // Index 4 is 0 %, the photo frame at its template width.
  ComboBoxPhotoWidthPourcent->setCurrentIndex(4);
  auto* vl = new QVBoxLayout(PageLogo);
  auto* ligneLogo = new QHBoxLayout;
  ligneLogo->addWidget(logoEtab);
  ligneLogo->addWidget(ButtonLoadLogoEtab);
  ligneLogo->addStretch(1);
  vl->addLayout(ligneLogo);
  vl->addWidget(CheckBoxTextHautCarte);
  vl->addWidget(EditTextHautCarte);
  vl->addWidget(RadioGroupPhotoKeepAspect);
  auto* largeur = new QHBoxLayout;
  largeur->addWidget(new QLabel(S("Variation largeur photo en %")));
  largeur->addWidget(ComboBoxPhotoWidthPourcent);
  largeur->addStretch(1);
  vl->addLayout(largeur);
  vl->addStretch(1);
  PageControl->addTab(PageLogo, S("Logo / texte / photo"));

  // "Couleur".
  PageCouleur = nomme(new QWidget, "PageCouleur");
  RadioCouleurType = nomme(new TZylRadioGroup, "RadioCouleurType");
  RadioCouleurType->setTitle(S("La couleur de fond dépend  "));
  // Same order as P::TTypeCouleur: the index goes unchanged into TCouleurs::Type.
  for (const char* t : {"Du statut", "Du régime", "Pas de couleur"}) RadioCouleurType->AjouterItem(S(t));
  RadioCouleurType->SetColumns(3);
  RadioCouleurType->SetItemIndex(0);
  GroupBoxCouleurStatut = nomme(new QGroupBox(S("Statuts")), "GroupBoxCouleurStatut");
  auto* fs = new QFormLayout(GroupBoxCouleurStatut);
  fs->addRow(S("Elèves"), ComboCouleurEleve = comboCouleurs("ComboCouleurEleve"));
  fs->addRow(S("Commensaux"), ComboCouleurCommensaux = comboCouleurs("ComboCouleurCommensaux"));
  GroupBoxCouleurRegime = nomme(new QGroupBox(S("Régimes")), "GroupBoxCouleurRegime");
  GridCouleurRegime = nomme(new QTableWidget(0, 2), "GridCouleurRegime");
  GridCouleurRegime->setHorizontalHeaderLabels({S("Régime"), S("Couleur")});
  GridCouleurRegime->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  GridCouleurRegime->verticalHeader()->setVisible(false);
  auto* lr = new QVBoxLayout(GroupBoxCouleurRegime);
  lr->addWidget(GridCouleurRegime);
  auto* vc = new QVBoxLayout(PageCouleur);
  vc->addWidget(RadioCouleurType);
  vc->addWidget(GroupBoxCouleurStatut);
  vc->addWidget(GroupBoxCouleurRegime, 1);
  vc->addStretch(0);
  PageControl->addTab(PageCouleur, S("Couleur"));

  // Options.
  EditNumEtiquette = nomme(new QSpinBox, "EditNumEtiquette");
  // The first label to print on, counted from 1. With 4, three empty cards come before the first
  // individual; 0 would have no meaning.
  EditNumEtiquette->setRange(1, 999);
  CheckBoxPrintBadge = nomme(new QCheckBox(S("Imprimer le badge")), "CheckBoxPrintBadge");
  CheckBoxPrintNom = nomme(new QCheckBox(S("Imprimer le nom")), "CheckBoxPrintNom");
  CheckBoxPrintNom->setChecked(true);
  CheckBoxOnlyBadge = nomme(new QCheckBox(S("Seulement les individus qui ont un badge")), "CheckBoxOnlyBadge");
  CheckBoxOnlyBadge->setChecked(true);
  RadioGroupFull = nomme(new TZylRadioGroup, "RadioGroupFull");
  RadioGroupFull->AjouterItem(S("Les photos ne sont pas déformées"));
  RadioGroupFull->AjouterItem(S("Les photos s'adaptent à l'étiquette (Taille réglable)"));
  RadioGroupFull->SetItemIndex(1);
  CheckboxDivision = nomme(new QCheckBox(S("Imprimer la division")), "CheckboxDivision");
  auto* le = new QVBoxLayout;
  le->setContentsMargins(0, 0, 0, 0);
  auto* num = new QHBoxLayout;
  num->addWidget(new QLabel(S("Imprimer à partir de l'étiquette num : ")));
  num->addWidget(EditNumEtiquette);
  num->addStretch(1);
  le->addLayout(num);
  auto* cases = new QHBoxLayout;
  cases->addWidget(CheckBoxPrintBadge);
  cases->addWidget(CheckBoxPrintNom);
  cases->addWidget(CheckboxDivision);
  cases->addStretch(1);
  le->addLayout(cases);
  le->addWidget(CheckBoxOnlyBadge);
  le->addWidget(RadioGroupFull);
  PanelEtiquette = nomme(new QWidget, "PanelEtiquette");
  PanelEtiquette->setLayout(le);

  GroupBoxMiseEnPage = nomme(new QGroupBox(S("Mise en page")), "GroupBoxMiseEnPage");
  CheckBoxPaysage = nomme(new QCheckBox(S("Imprimer au format paysage ")), "CheckBoxPaysage");
  ButtonPageSetup = nomme(new QPushButton(S("Mise en page")), "ButtonPageSetup");
  ButtonDefautParams = nomme(new QPushButton(S("Rétablir les marges, taille par défaut")), "ButtonDefautParams");
  auto* lm = new QHBoxLayout(GroupBoxMiseEnPage);
  lm->addWidget(CheckBoxPaysage);
  lm->addWidget(ButtonPageSetup);
  lm->addWidget(ButtonDefautParams);

  CheckBoxOnlyWithPhoto = nomme(new QCheckBox(S("Seulement les individus avec photo")), "CheckBoxOnlyWithPhoto");
  CheckBoxOnlyWithPhoto->setChecked(true);
  CheckBoxOnlyWithoutPhoto = nomme(new QCheckBox(S("Seulement les individus sans photo")), "CheckBoxOnlyWithoutPhoto");
  auto* lp = new QVBoxLayout;
  lp->setContentsMargins(0, 0, 0, 0);
  lp->addWidget(CheckBoxOnlyWithPhoto);
  lp->addWidget(CheckBoxOnlyWithoutPhoto);
  auto* nota = new QLabel(S("Nota : Dans l'état, les badges des individus avec photo sont suivis du signe #"));
  nota->setWordWrap(true);
  lp->addWidget(nota);
  PanelPhoto = nomme(new QWidget, "PanelPhoto");
  PanelPhoto->setLayout(lp);
  CheckBoxTrombinoscope = nomme(
      new QCheckBox(S("Afficher Trombinoscope par division (ne convient pas pour les étiquettes)")), "CheckBoxTrombinoscope");
  RadioGroupTri = Tri(P::Tris(), "RadioGroupTri");
  RadioGroupTri->SetColumns(2);
  ButtonHelp = nomme(new QPushButton(S("Aide ?")), "ButtonHelp");
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");

  auto* options = new QVBoxLayout;
  options->addWidget(RadioGroupType);
  options->addWidget(PanelEtiquette);
  options->addWidget(PanelPhoto);
  options->addWidget(CheckBoxTrombinoscope);
  options->addWidget(GroupBoxMiseEnPage);
  options->addWidget(RadioGroupTri);
  auto* aide = new QHBoxLayout;
  aide->addStretch(1);
  aide->addWidget(ButtonHelp);
  options->addLayout(aide);
  Disposer(this, PageControl, options, Visualiser);
  resize(1060, 680);

  // Has to follow the creation of the combos, since it selects among entries they already hold.
  lireReglagesCartes();
  // The regime colours kept between uses, merged with today's regimes.
  try {
    // On the first use there is no file, so an empty dataset with the right columns is created
    // instead.
    if (QFileInfo::exists(FichierCouleursRegime()))
      CDSCouleurRegime.LoadFromFile(FichierCouleursRegime());
    else
      P::CreerCouleursRegime(CDSCouleurRegime);
  } catch (const std::exception&) {
    // A file that cannot be read counts as no file: the colours start again from nothing and the
    // window still opens.
    P::CreerCouleursRegime(CDSCouleurRegime);
  }
  // Adds the regimes missing from the kept colours and follows renamed ones. If the database fails
  // here, the colours loaded above are shown as they are.
  try {
    TZylClientDataSet regimes;
    BindToGlobalConnection(regimes);
    regimes.OpenSQL(RequeteListeRegimes());
    P::FusionnerCouleursRegime(CDSCouleurRegime, regimes);
  } catch (const std::exception&) {
  }
  afficherCouleursRegime();

  // The list's badge: " #" after it for an individual who has a photo.
  dataSDS.AddField(S("BADGE"), FieldType::String, 14, FieldKind::Calculated);
  // BADGE is worked out from BDG and HAVE_PHOTO, so marking an individual only means writing
  // HAVE_PHOTO. A null mark counts as no photo.
  dataSDS.OnCalcFields = [](DataSet& ds) {
    const Field& a = ds.FieldByName(S("HAVE_PHOTO"));
    ds.FieldByName(S("BADGE")).SetAsString(
        P::BadgeListe(ds.FieldByName(S("BDG")).AsString(), !a.IsNull() && a.AsInteger() == 1));
  };

  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  surClic(RadioGroupType, this, GuardedSlot([this] { RadioGroupTypeClick(); }));
  surClic(RadioCouleurType, this, GuardedSlot([this] { RadioCouleurTypeClick(); }));
  connect(CheckBoxTrombinoscope, &QCheckBox::clicked, this, GuardedSlot([this] { CheckBoxTrombinoscopeClick(); }));
  connect(CheckBoxOnlyWithPhoto, &QCheckBox::clicked, this, GuardedSlot([this] { CheckBoxOnlyWithPhotoClick(); }));
  connect(CheckBoxOnlyWithoutPhoto, &QCheckBox::clicked, this, GuardedSlot([this] { CheckBoxOnlyWithoutPhotoClick(); }));
  connect(ButtonPageSetup, &QPushButton::clicked, this, GuardedClick([this] { ButtonPageSetupClick(); }));
  connect(ButtonDefautParams, &QPushButton::clicked, this, GuardedClick([this] { ButtonDefautParamsClick(); }));
  connect(ButtonLoadLogoEtab, &QPushButton::clicked, this, GuardedClick([this] { ButtonLoadLogoEtabClick(); }));
  connect(ButtonHelp, &QPushButton::clicked, this,
          GuardedClick([] { THelp::AfficherAideFichier(S("EtatPhotos.htm"), false); }));
}

// Defined here, where DatasetListBox is a complete type, as the unique_ptr needs in order to
// delete it.
TFEtatGeneralPhotos::~TFEtatGeneralPhotos() = default;

// Follows the landscape checkbox at the time of the call, so the page setup opens the section of
// the orientation now ticked.
QString TFEtatGeneralPhotos::GetSectionPhotos() const { return P::Section(CheckBoxPaysage->isChecked()); }

// The colours are kept in a file named couleurRegime in the installation folder, or in the
// temporary folder when there is no ini or its path is empty. Loading and saving both go through
// here, so they agree on the place.
QString TFEtatGeneralPhotos::FichierCouleursRegime() {
  const TVarnokeCSv2Ini* ini = GlobalIni();
  const QString dossier = ini != nullptr && !ini->InstallPath().isEmpty() ? ini->InstallPath() : QDir::tempPath();
  return QDir(dossier).filePath(S("couleurRegime"));
}

// Restores the two status colours and the photo width. A failure is swallowed: the controls not
// yet reached keep the defaults set by the constructor.
void TFEtatGeneralPhotos::lireReglagesCartes() {
  try {
    TParameters& p = EnsureParameters();
    const QString section = P::SectionCartes();
    choisir(ComboCouleurEleve, p.GetGlobalValue(section, S("couleurfondeleve"), true));
    choisir(ComboCouleurCommensaux, p.GetGlobalValue(section, S("couleurfondcommensal"), true));
    bool ok = false;
    const int i = p.GetGlobalValue(section, S("photo_pourcent"), true).toInt(&ok);
    // The value is an index into the combo: a stored "6" selects 10 %. Text that is not a number,
    // or an index outside the list, leaves 0 %.
    if (ok && i >= 0 && i < ComboBoxPhotoWidthPourcent->count()) ComboBoxPhotoWidthPourcent->setCurrentIndex(i);
  } catch (const std::exception&) {
  }
}

// Rebuilds the grid from CDSCouleurRegime, one row per regime. Choices made in the grid and not
// yet read by lireGrilleCouleurs are lost, because the old combos go with their rows.
void TFEtatGeneralPhotos::afficherCouleursRegime() {
  GridCouleurRegime->setRowCount(0);
  if (!CDSCouleurRegime.Active()) return;
  int ligne = 0;
  for (CDSCouleurRegime.First(); !CDSCouleurRegime.Eof(); CDSCouleurRegime.Next(), ++ligne) {
    GridCouleurRegime->insertRow(ligne);
    auto* nom = new QTableWidgetItem(CDSCouleurRegime.FieldByName(S("regimedes")).AsString());
    // Enabled without the editable flag: the name can be read but not typed over.
    nom->setFlags(Qt::ItemIsEnabled);
    // The regime id travels with the name cell; lireGrilleCouleurs uses it to find the record, so
    // two regimes of the same name stay distinct.
    nom->setData(Qt::UserRole, CDSCouleurRegime.FieldByName(S("regimeid")).AsInteger());
    GridCouleurRegime->setItem(ligne, 0, nom);
    auto* c = comboCouleurs("ComboCouleurRegime");
    // A regime without colour holds an empty string, which is not in the list, so its combo stays
    // on "Aucune".
    choisir(c, CDSCouleurRegime.FieldByName(S("couleur")).AsString());
    GridCouleurRegime->setCellWidget(ligne, 1, c);
  }
  CDSCouleurRegime.First();
}

// Copies the combos of the grid back into CDSCouleurRegime, matching by regime id and not by row
// position. It moves the dataset's cursor and does nothing when the dataset is closed.
void TFEtatGeneralPhotos::lireGrilleCouleurs() {
  if (!CDSCouleurRegime.Active()) return;
  for (int ligne = 0; ligne < GridCouleurRegime->rowCount(); ++ligne) {
    const int id = GridCouleurRegime->item(ligne, 0)->data(Qt::UserRole).toInt();
    auto* c = qobject_cast<QComboBox*>(GridCouleurRegime->cellWidget(ligne, 1));
    if (c == nullptr || !CDSCouleurRegime.Locate(S("regimeid"), id)) continue;
    // "Aucune" is stored as an empty string, not as its caption.
    const QString couleur = c->currentIndex() <= 0 ? QString() : c->currentText();
    // Unchanged colours are skipped, so only real changes are edited and posted.
    if (CDSCouleurRegime.FieldByName(S("couleur")).AsString() == couleur) continue;
    CDSCouleurRegime.Edit();
    CDSCouleurRegime.FieldByName(S("couleur")).SetAsString(couleur);
    CDSCouleurRegime.Post();
  }
}

// Prepares each opening: default geometry, connection check, lists, then the visibility of the
// panels. The click handlers are called last because setting controls from code does not trigger
// them.
void TFEtatGeneralPhotos::FormShow() {
  TFModelEtat::FormShow();
  SetMemoriserControles(true, true);
  try {
    // Creates the label geometry on first use. A failure does not stop the window from opening.
    P::CreerParametresDefaut(EnsureParameters());
  } catch (const std::exception&) {
  }
  if (!DataModPhotosConnecte()) {
    AfficheMessageErreur(kMessageBasePhotos);
    // Queued, so that the dialog is rejected once control is back in the event loop and not in the
    // middle of being shown. The rest of the setup is skipped.
    QMetaObject::invokeMethod(this, "reject", Qt::QueuedConnection);
    return;
  }
  if (DM() != nullptr) {
    RemplirListeEtablissements(*ListBox1);
    RemplirListeRegimes(*ListBox3);
    RemplirListeStatuts(*ListBox4);
  }
  PageControl->setCurrentIndex(0);
  // Each opening starts without the trombinoscope; the explicit call that follows shows again the
  // sort and page controls it hides.
  CheckBoxTrombinoscope->setChecked(false);
  CheckBoxTrombinoscopeClick();
  RadioCouleurTypeClick();
  RadioGroupTypeClick();
}

// Shows only the options that concern the chosen kind. Hiding does not reset anything: a hidden
// checkbox keeps its state, and EditerPhotos still reads some of them, such as
// CheckBoxOnlyWithPhoto for the photo labels.
void TFEtatGeneralPhotos::RadioGroupTypeClick() {
  const int type = RadioGroupType->ItemIndex();
  PanelPhoto->setVisible(type >= 1);
  PanelEtiquette->setVisible(type != P::ListeAvecSansPhoto);
  CheckBoxTrombinoscope->setVisible(type == P::EtatDesPhotos);
  GroupBoxMiseEnPage->setVisible(type == P::EtatDesPhotos);
  CheckboxDivision->setVisible(type == P::Carte3Colonnes || type == P::Carte2Colonnes);
}

// Shows the colour choices of the selected type; "Pas de couleur" hides both groups. The hidden
// choices are kept and still saved on closing.
void TFEtatGeneralPhotos::RadioCouleurTypeClick() {
  GroupBoxCouleurStatut->setVisible(RadioCouleurType->ItemIndex() == P::CouleurStatut);
  GroupBoxCouleurRegime->setVisible(RadioCouleurType->ItemIndex() == P::CouleurRegime);
}

void TFEtatGeneralPhotos::CheckBoxTrombinoscopeClick() {
  const bool trombi = CheckBoxTrombinoscope->isChecked();
  // The trombinoscope imposes the sort at index 2 of P::Tris(), so the order of that list matters
  // here. Unticking brings the sort group back but leaves this sort selected.
  if (trombi) RadioGroupTri->SetItemIndex(2);
  for (QWidget* w : std::initializer_list<QWidget*>{RadioGroupTri, CheckBoxPaysage, ButtonPageSetup, ButtonDefautParams})
    w->setVisible(!trombi);
}

void TFEtatGeneralPhotos::CheckBoxOnlyWithPhotoClick() {
  // The two photo checkboxes exclude each other, but both may be off, which applies neither
  // restriction. setChecked does not emit clicked, so the two handlers do not call each other.
  if (CheckBoxOnlyWithPhoto->isChecked()) CheckBoxOnlyWithoutPhoto->setChecked(false);
}

void TFEtatGeneralPhotos::CheckBoxOnlyWithoutPhotoClick() {
  if (CheckBoxOnlyWithoutPhoto->isChecked()) CheckBoxOnlyWithPhoto->setChecked(false);
}

void TFEtatGeneralPhotos::ButtonDefautParamsClick() {
  // Read once, so that the orientation named in the question is the one that gets reset.
  const bool paysage = CheckBoxPaysage->isChecked();
  if (!DemandeOuiNon(S("Confirmer le rétablissement des paramètres par défaut") + (paysage ? S("PAYSAGE") : S("PORTRAIT")),
                     false))
    return;
  P::RetablirParametresDefaut(EnsureParameters(), paysage);
}

// Opens the geometry rows of the ticked orientation for editing. Nothing is read back here:
// EditerPhotos loads them again with LireGeometrie at the next print.
void TFEtatGeneralPhotos::ButtonPageSetupClick() {
  const QString orientation = CheckBoxPaysage->isChecked() ? S("PAYSAGE") : S("PORTRAIT");
  if (!DemandeOuiNon(S("Confirmer la mise en page de l'état au format ") + orientation, true)) return;
  TFParameters f(this);
  f.PrepareOpen(S("Mise en page ") + orientation, GetSectionPhotos(), 2, QString(), false);
  if (f.PanelFilter != nullptr) f.PanelFilter->setVisible(false);
  f.exec();
}

void TFEtatGeneralPhotos::ButtonLoadLogoEtabClick() {
  FileDialogs::Request r;
  r.kind = FileDialogs::Request::Open;
  r.caption = S("Logo");
  r.filter = S("Images (*.jpg *.jpeg *.gif *.bmp *.png);;Tous les fichiers (*)");
  const QString fichier = FileDialogs::choose(this, r);
  // An empty name means the choice was cancelled, and the current logo stays.
  if (!fichier.isEmpty()) ChargerLogo(fichier);
}

// The error is thrown before Logo is touched, so an unreadable file leaves the previous logo in
// place.
void TFEtatGeneralPhotos::ChargerLogo(const QString& fichier) {
  const QImage image = TImageZyl::ChargerFichierImage(fichier);
  if (image.isNull()) throw Error(S("Impossible de lire l'image ") + fichier);
  Logo = P::PreparerLogo(image);
  // Only the preview is scaled to the label, less 4 pixels each way: in 106 x 76, a 200 x 100 logo
  // shows as 106 x 53. Logo itself keeps the size given by PreparerLogo for printing.
  logoEtab->setPixmap(QPixmap::fromImage(Logo.scaled(logoEtab->size() - QSize(4, 4), Qt::KeepAspectRatio)));
}

P::TCouleurs TFEtatGeneralPhotos::Couleurs() const {
  P::TCouleurs c;
  c.Type = RadioCouleurType->ItemIndex();
  c.Eleves = ComboCouleurEleve->currentIndex() <= 0 ? QString() : ComboCouleurEleve->currentText();
  c.Commensaux = ComboCouleurCommensaux->currentIndex() <= 0 ? QString() : ComboCouleurCommensaux->currentText();
  // The grid must be copied first, or the map built next would miss the latest choices. The casts
  // are needed because both steps work through the dataset, moving its cursor, though the method
  // is const.
  const_cast<TFEtatGeneralPhotos*>(this)->lireGrilleCouleurs();
  c.Regimes = P::CouleursParRegime(const_cast<ClientDataSet&>(CDSCouleurRegime));
  return c;
}

// Gathers the picked individuals and the conditions of the four lists; P::Where decides how they
// combine, the picked individuals taking precedence over the rest.
QString TFEtatGeneralPhotos::GetRequestWhere() {
  P::TFiltres f;
  for (const QString& id : Individus->Items().GetIDs()) f.Individus << id.toInt();
  QString etab;
  AjouterFiltreEtablissement(etab, ListBox1->Rules());
  f.Conditions << etab << ListBox2->GetWhere(false) << ListBox3->GetSQLCondition(false) << ListBox4->GetSQLCondition(false);
  f.AvecBadge = CheckBoxOnlyBadge->isChecked();
  return P::Where(f);
}

// Opens the individuals for both kinds of output. The filter is cleared first because
// EditerListePhotos may leave one on HAVE_PHOTO, which would otherwise still hide rows in the next
// run, cards included.
void TFEtatGeneralPhotos::OuvrirIndividus() {
  dataSDS.Close();
  dataSDS.SetFiltered(false);
  dataSDS.SetFilter(QString());
  dataSDS.OpenSQL(P::Requete(GetRequestWhere(), RadioGroupTri->GetOrderByFields()));
}

void TFEtatGeneralPhotos::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  if (RadioGroupType->ItemIndex() == P::ListeAvecSansPhoto)
    EditerListePhotos();
  else
    EditerPhotos();
}

// Common end of both outputs: the dataset given for export is the one printed. When the
// MontrerEtat callback is set it receives the report in place of the usual RunReport.
void TFEtatGeneralPhotos::montrer(Report& etat, DataSet& donnees) {
  SetExportDataSet(&donnees);
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReport(this, donnees, etat);
}

// Photos are read through their own connection, so the ids with a photo are first collected in a
// set, then matched in memory against the individuals. Without that connection the set stays empty
// and no row is marked.
void TFEtatGeneralPhotos::EditerListePhotos() {
  QSet<int> avecPhoto;
  if (TDataModPhotos* m = DataModPhotos(); m != nullptr && m->Connecte)
    for (const QString& id : m->CDSScript()->GetSQLStringList(P::RequeteIndividusAvecPhoto())) avecPhoto.insert(id.toInt());
  OuvrirIndividus();
  // Writes 1 into HAVE_PHOTO for those in the set; the other rows keep the value from the
  // statement, 0, on which the filters below rely.
  for (dataSDS.First(); !dataSDS.Eof(); dataSDS.Next()) {
    if (!avecPhoto.contains(dataSDS.FieldByName(S("INDIVIDU")).AsInteger())) continue;
    dataSDS.Edit();
    dataSDS.FieldByName(S("HAVE_PHOTO")).SetAsInteger(1);
    dataSDS.Post();
  }
  QString entete;
  // The filter is set only after the marking loop: with it active, a row whose mark changes could
  // leave the view while the rows are being walked. If neither box is ticked, everyone is listed
  // and the # sign makes the difference.
  if (CheckBoxOnlyWithoutPhoto->isChecked()) {
    dataSDS.SetFilter(S("HAVE_PHOTO = 0"));
    dataSDS.SetFiltered(true);
    entete = S("LISTE DES INDIVIDUS SANS PHOTOS");
  } else if (CheckBoxOnlyWithPhoto->isChecked()) {
    dataSDS.SetFilter(S("HAVE_PHOTO = 1"));
    dataSDS.SetFiltered(true);
    entete = S("LISTE DES INDIVIDUS AVEC PHOTOS");
  } else {
    entete = S("# devant le badge des individus qui ont une photo");
  }
  dataSDS.First();
  Report& etat = ChargerEtat(P::Modele(P::ListeAvecSansPhoto, false, false, false, false));
  etat.setVariableIfDeclared(S("Tri"), RadioGroupTri->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("ListeDetaillee"), true);
  etat.setVariableIfDeclared(S("SautDePage"), false);
  etat.setVariableIfDeclared(S("TitreDate"), S("Création"));
  etat.setVariableIfDeclared(S("Selections"), S("Sélections") + kFin + entete + kFin +
                                                  ListBox1->GetSelectionLabel(kFin) + ListBox2->GetSelectionLabel(kFin) +
                                                  ListBox3->GetSelectionLabel(kFin) + ListBox4->GetSelectionLabel(kFin));
  etat.bindDataset(S("main"), &dataSDS);
  montrer(etat, dataSDS);
}

// Builds one card per individual in CDSPhotos, loads the template for the kind and options, sets
// its variables and shows it. Unlike the list, it cannot go on without the photo connection and
// throws.
void TFEtatGeneralPhotos::EditerPhotos() {
  const int type = RadioGroupType->ItemIndex();
  OuvrirIndividus();
  TDataModPhotos* module = DataModPhotos();
  if (module == nullptr || !module->Connecte) throw Error(kMessageBasePhotos);
  P::TOptionsCartes o;
  o.SeulementAvecPhoto = CheckBoxOnlyWithPhoto->isChecked();
  o.ImprimerNom = CheckBoxPrintNom->isChecked();
  o.ImprimerBadge = CheckBoxPrintBadge->isChecked();
  o.Premiere = EditNumEtiquette->value();
  o.Couleurs = Couleurs();
  TZylClientDataSet photos;
  photos.SetConnection(module->Database());
  // Called by RemplirCartes for one individual at a time, reusing a single dataset, so that one
  // picture is loaded per query. Three answers are distinct: nullopt for no row, an empty array
  // for a row with a null photo, and the picture data otherwise.
  const auto photo = [&photos](int individu) -> std::optional<QByteArray> {
    photos.Close();
    photos.OpenSQL(S("select * from PHOTO where individu=") + QString::number(individu));
    if (photos.IsEmpty()) return std::nullopt;
    const Field& f = photos.FieldByName(S("PHOTO"));
    return f.IsNull() ? QByteArray() : f.Value().toByteArray();
  };
  TFProgress::ShowWaitMax(dataSDS.RecordCount(), S("Veuillez patienter..."));
  // Closes the progress window if RemplirCartes throws. In the normal course it is closed
  // explicitly below, before the report is shown, as this object lives until the end of the
  // method.
  struct Fermer {
    ~Fermer() { TFProgress::CloseProgress(); }
  } fermer;
  P::RemplirCartes(CDSPhotos, dataSDS, o, photo, [] { TFProgress::StepIt(); });
  TFProgress::CloseProgress();

  // The kind is tested too, because the trombinoscope checkbox may remain ticked while hidden for
  // another kind.
  const bool trombi = type == P::EtatDesPhotos && CheckBoxTrombinoscope->isChecked();
  const bool full = RadioGroupFull->ItemIndex() == 1;
  Report& etat = ChargerEtat(P::Modele(type, trombi, full, CheckBoxPaysage->isChecked(), CheckboxDivision->isChecked()));
  if (type == P::Carte2Colonnes) {
    if (CheckBoxTextHautCarte->isChecked()) etat.setVariableIfDeclared(S("texte_haut"), EditTextHautCarte->text());
    // Item 0 of the group is "Conserver l'aspect", hence 1 for index 0 and 0 for index 1.
    etat.setVariableIfDeclared(S("keepaspect"), RadioGroupPhotoKeepAspect->ItemIndex() == 0 ? 1 : 0);
    AjusterLargeurPhoto(etat);
  }
  if (type == P::Carte2Colonnes || type == P::Carte3Colonnes) {
    AffecterLogo(etat);
    // Both card kinds use these fixed values and ignore the geometry in PARAMETERS, which serves
    // the photo labels outside the trombinoscope.
    const QList<std::pair<const char*, int>> geometrie = {
        {"PageMarginLeft", 10}, {"PageMarginTop", -90}, {"MarginLeft", 0}, {"MarginTop", 0}, {"PhotoWidthPourcent", 0},
        {"PhotoHeightPourcent", 0}, {"DeltaMasterRowHeight", 0}, {"DeltaMasterColumnWidth", 0}};
    for (const auto& [nom, valeur] : geometrie) etat.setVariableIfDeclared(S(nom), valeur);
  } else if (trombi) {
    etat.setVariableIfDeclared(S("afficheTri"), true);
    etat.setVariableIfDeclared(S("Tri"), RadioGroupTri->GetSelectedCaption());
  } else {
    // Each parameter name is also the name of a template variable, so a new geometry parameter
    // reaches the report once the template declares it.
    const QHash<QString, QString> g = P::LireGeometrie(EnsureParameters(), CheckBoxPaysage->isChecked());
    for (auto it = g.begin(); it != g.end(); ++it) etat.setVariableIfDeclared(it.key(), it.value());
  }
  etat.bindDataset(S("CDSPhotos"), &CDSPhotos);
  montrer(etat, CDSPhotos);
}

// Applies the chosen percentage to the photo frame of the loaded template. A frame at x 10 and 100
// wide becomes 110 wide at x 5 with +10 %. A template without that frame is left alone.
void TFEtatGeneralPhotos::AjusterLargeurPhoto(Report& etat) {
  ReportObject* cadre = etat.findObject(S("MemoPhoto"));
  if (cadre == nullptr) return;
  const QRectF g(cadre->attr(S("x")).toDouble(), cadre->attr(S("y")).toDouble(), cadre->attr(S("w")).toDouble(),
                 cadre->attr(S("h")).toDouble());
  const QRect r = P::AjusterLargeur(QRect(qRound(g.x()), qRound(g.y()), qRound(g.width()), qRound(g.height())),
                                    ComboBoxPhotoWidthPourcent->currentText().toInt());
  // Only x and width come from the rounded rectangle; y and height keep their exact template
  // values.
  cadre->setGeometry(QRectF(r.x(), g.y(), r.width(), g.height()));
}

// The logo goes to the template in memory.
void TFEtatGeneralPhotos::AffecterLogo(Report& etat) {
  // Without a loaded logo, the picture already in the template is left as it is.
  if (ReportObject* o = etat.findObject(S("MemoPhotoEtab")); o != nullptr && !Logo.isNull()) o->setPicture(Logo);
}

// Saves the settings once, whatever the result of the dialog; the flag makes later calls do
// nothing. The two try blocks are separate so that a failure on the parameters does not prevent
// the regime colours from being saved, and neither failure blocks the closing.
void TFEtatGeneralPhotos::FormClose() {
  if (fermee_) return;
  fermee_ = true;
  try {
    TParameters& p = EnsureParameters();
    const QString section = P::SectionCartes();
    p.SetGlobalValue(section, S("couleurfondeleve"), ComboCouleurEleve->currentText());
    p.SetGlobalValue(section, S("couleurfondcommensal"), ComboCouleurCommensaux->currentText());
    // Saved as an index, in the form lireReglagesCartes expects: 0 % is written "4".
    p.SetGlobalValue(section, S("photo_pourcent"), QString::number(ComboBoxPhotoWidthPourcent->currentIndex()));
  } catch (const std::exception&) {
  }
  try {
    // Brings the last choices of the grid into the dataset before it is written to the file.
    lireGrilleCouleurs();
    if (CDSCouleurRegime.Active()) CDSCouleurRegime.SaveToFile(FichierCouleursRegime());
  } catch (const std::exception&) {
  }
}

// Accepting and rejecting a dialog both pass through done, including the queued reject of
// FormShow. The settings are saved before the base class closes the window.
void TFEtatGeneralPhotos::done(int result) {
  FormClose();
  TFModelEtat::done(result);
}

void EnregistrerFenetresPhotos() { EnregistrerDialogue<TFEtatGeneralPhotos>("TFEtatGeneralPhotos"); }
