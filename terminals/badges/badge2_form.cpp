/*
 * Shows individuals with their key-fob badge in a grid where the key can be typed, erased, printed
 * or exported. Four boxes drive the display: three become the query's filters and one only shows
 * or hides the identifier column. An edit goes through itemChanged to CleSaisie, which writes
 * through the rules and then rebuilds the cells with remplirLigne; chargement_ keeps those
 * rebuilds from counting as edits. If the rules report a missing column, the constructor stops
 * early with refus_ set, and the window factory shows that message instead of the form.
 */
#include "terminals/badges/badge2_form.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/control_values.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/ui/push_button.h"
#include "terminals/badges/codage_badge.h"
#include "terminals/badges/exports_badges.h"
#include "terminals/badges/frame_badge_prox_codage.h"
#include <QtCore/QFileInfo>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// The order must match the header labels set in Charger. NbColonnes stays last, since it serves as
// the column count and as the end of the print loop.
enum Colonne { ColId, ColNom, ColGroupe, ColBadge, ColCle, ColIdentifiant, NbColonnes };

// Makes a cell that can be selected but not edited.
QTableWidgetItem* lecture(const QString& texte) {
  auto* item = new QTableWidgetItem(texte);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

// toInt gives 0 for an empty or non-numeric text, so such a key, like the key "0", has no
// identifier and its cell stays empty.
QString identifiant(const QString& cle) {
  const int n = cle.toInt();
  return n != 0 ? QString::number(IdentifiantDialog900(n)) : QString();
}
}  // namespace

TFormBadge2::TFormBadge2(QWidget* parent)
    : TFormModale(parent), regles_(std::make_unique<TBadgePorteCle>()), ds_(std::make_unique<TZylClientDataSet>()) {
  setObjectName(QStringLiteral("FormBadge2"));
  setWindowTitle(QStringLiteral("Badge porte clé"));
  BindToGlobalConnection(*ds_);
  auto box = [this](const char* nom, const char* texte) {
    auto* c = new QCheckBox(QString::fromUtf8(texte), this);
    c->setObjectName(QLatin1String(nom));
    return c;
  };
  CheckCommensaux = box("CheckCommensaux", "N'afficher que les commensaux");
  CheckAvecBadge2 = box("CheckAvecBadge2", "N'afficher que les individus qui ont déjà un badge porte clé");
  CheckAvecGroupe = box("CheckAvecGroupe", "N'afficher que les individus qui ont un groupe");
  CheckIdentifiants = box("CheckIdentifiants", "Afficher les identifiants");
  EditChooseIndiv = new QLineEdit(this);
  EditChooseIndiv->setObjectName(QStringLiteral("EditChooseIndiv"));
  EditChooseIndiv->setPlaceholderText(QStringLiteral("Rechercher un nom"));
  Grid = new QTableWidget(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->verticalHeader()->hide();
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  ButtonEffacer = NamedPushButton(this, "ButtonEffacer", QStringLiteral("-"));
  ButtonEffacer->setToolTip(QStringLiteral("Supprimer le badge porte clé de l'individu"));
  ButtonImprimer = NamedPushButton(this, "ButtonImprimer", QStringLiteral("  Imprimer"));
  ButtonExporter = NamedPushButton(this, "ButtonExporter", QStringLiteral("Exporter"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));
  FrameProxCodage = new TFrameBadgeProxCodage(this);

  auto* cases = new QGridLayout;
  cases->addWidget(CheckCommensaux, 0, 0);
  cases->addWidget(CheckAvecBadge2, 0, 1);
  cases->addWidget(CheckAvecGroupe, 1, 0);
  cases->addWidget(CheckIdentifiants, 1, 1);
  auto* recherche = new QHBoxLayout;
  recherche->addWidget(new QLabel(QStringLiteral("Nom"), this));
  recherche->addWidget(EditChooseIndiv, 1);
  recherche->addWidget(ButtonEffacer);
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(ButtonImprimer);
  boutons->addWidget(ButtonExporter);
  boutons->addStretch(1);
  boutons->addWidget(ButtonFermer);
  auto* l = new QVBoxLayout(this);
  l->addLayout(cases);
  l->addLayout(recherche);
  l->addWidget(Grid, 1);
  l->addWidget(FrameProxCodage);
  l->addLayout(boutons);
  resize(720, 560);

  refus_ = regles_->ColonneManquante();
  // The widgets exist but nothing is connected or loaded from here on. The factory tests the
  // refusal before it hands the form out.
  if (!refus_.isEmpty()) return;
  // Restored before the toggled signals are connected; otherwise each box that changes would
  // reload the grid. The Charger call at the end then reads the restored boxes once.
  RestaureControles({CheckCommensaux, CheckAvecBadge2, CheckAvecGroupe, CheckIdentifiants});
  for (QCheckBox* c : {CheckCommensaux, CheckAvecBadge2, CheckAvecGroupe, CheckIdentifiants})
    connect(c, &QCheckBox::toggled, this, GuardedSlot([this] { Charger(); }));
  connect(EditChooseIndiv, &QLineEdit::textChanged, this, [this](const QString& t) { ChercherNom(t); });
  connect(Grid, &QTableWidget::itemChanged, this, GuardedSlot([this](QTableWidgetItem* item) { CleSaisie(item); }));
  connect(ButtonEffacer, &QPushButton::clicked, this, GuardedClick([this] { EffacerClick(); }));
  ButtonEffacer->setEnabled(DroitAccorde(DomaineBadges, ActionDroit::Modifier));
  connect(ButtonImprimer, &QPushButton::clicked, this, GuardedClick([this] { ImprimerClick(); }));
  connect(ButtonExporter, &QPushButton::clicked, this, GuardedClick([this] { ExporterClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  Charger();
}

TFormBadge2::~TFormBadge2() = default;

// QDialog comes through here when it is accepted or rejected, so the boxes are saved whichever way
// the dialog closes. After a refusal they were never restored, and saving them would overwrite the
// stored choices with defaults.
void TFormBadge2::done(int result) {
  if (refus_.isEmpty()) {
    try {
      SauveControles({CheckCommensaux, CheckAvecBadge2, CheckAvecGroupe, CheckIdentifiants});
    } catch (const std::exception&) {
      // The boxes come back as they were; the dialog closes all the same.
    }
  }
  TFormModale::done(result);
}

// CheckIdentifiants is left out because it changes only which columns are visible, not which
// individuals are listed. The export uses the same filters.
FiltresBadge2 TFormBadge2::Filtres() const {
  FiltresBadge2 f;
  f.Commensaux = CheckCommensaux->isChecked();
  f.AvecBadge2 = CheckAvecBadge2->isChecked();
  f.AvecGroupe = CheckAvecGroupe->isChecked();
  return f;
}

// Builds the key cell and its identifier together so that they cannot disagree. setItem emits
// itemChanged and deletes the item it replaces, so callers set chargement_ first and must not use
// the old cell afterwards.
void TFormBadge2::remplirLigne(int ligne, const QString& cle) {
  auto* item = new QTableWidgetItem(cle);
  // Keeps the stored key beside the visible text. Typing changes only the text, so CleSaisie can
  // still find the value to go back to.
  item->setData(Qt::UserRole, cle);
  // The key-fob badges are the individuals' badges: their change right.
  if (!DroitAccorde(DomaineBadges, ActionDroit::Modifier)) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  Grid->setItem(ligne, ColCle, item);
  Grid->setItem(ligne, ColIdentifiant, lecture(identifiant(cle)));
}

void TFormBadge2::Charger() {
  chargement_ = true;
  ds_->OpenSQL(TBadgePorteCle::RequeteListe(Filtres()));
  Grid->clear();
  Grid->setColumnCount(NbColonnes);
  Grid->setHorizontalHeaderLabels({QStringLiteral("id"), QStringLiteral("nomprenom"), QStringLiteral("Groupe"),
                                   QStringLiteral("badge"), QStringLiteral("Clé"), QStringLiteral("identifiant")});
  // Unlike a filter applied in the loop, the query does all the selecting, so the record count is
  // the row count and each record fills one row.
  Grid->setRowCount(ds_->RecordCount());
  int ligne = 0;
  for (ds_->First(); !ds_->Eof(); ds_->Next(), ++ligne) {
    auto champ = [&](const char* nom) {
      const Field& f = ds_->FieldByName(QLatin1String(nom));
      return f.IsNull() ? QString() : f.AsString();
    };
    Grid->setItem(ligne, ColId, lecture(champ("ID")));
    Grid->setItem(ligne, ColNom, lecture(champ("NOM") + QLatin1Char(' ') + champ("PRENOM")));
    Grid->setItem(ligne, ColGroupe, lecture(champ("GROUPE_DESIGNATION")));
    Grid->setItem(ligne, ColBadge, lecture(champ("BADGE")));
    remplirLigne(ligne, champ("BADGE2"));
  }
  ds_->Close();
  Grid->setColumnHidden(ColId, true);
  // The column choices are applied again at each load, and ImprimerClick relies on them to decide
  // what it prints.
  Grid->setColumnHidden(ColGroupe, !CheckAvecGroupe->isChecked());
  Grid->setColumnHidden(ColIdentifiant, !CheckIdentifiants->isChecked());
  Grid->resizeColumnsToContents();
  Grid->horizontalHeader()->setStretchLastSection(true);
  chargement_ = false;
}

// Goes to the first row whose "name first-name" text starts with the typed letters, in either
// case. With an empty text or no match the current row stays. The current cell becomes the key,
// ready for typing, and its row is the one EffacerClick acts on.
void TFormBadge2::ChercherNom(const QString& texte) {
  if (texte.isEmpty()) return;
  for (int r = 0; r < Grid->rowCount(); ++r)
    if (Grid->item(r, ColNom)->text().startsWith(texte, Qt::CaseInsensitive)) {
      Grid->setCurrentCell(r, ColCle);
      Grid->scrollToItem(Grid->item(r, ColCle));
      return;
    }
}

void TFormBadge2::CleSaisie(QTableWidgetItem* item) {
  if (chargement_ || !item || item->column() != ColCle) return;
  const int ligne = item->row();
  const int id = Grid->item(ligne, ColId)->text().toInt();
  // Both texts are copied before anything is written, because poser replaces this cell and item is
  // then no longer valid.
  const QString avant = item->data(Qt::UserRole).toString();
  const QString texte = item->text().trimmed();
  auto poser = [&](const QString& cle) {
    chargement_ = true;
    remplirLigne(ligne, cle);
    chargement_ = false;
  };
  // Everything from the right to the write is inside the try, so an exception from any of these
  // steps puts the former key back and still reaches the guarded slot.
  try {
    const ActionEnCours action(DomaineBadges, ActionDroit::Modifier);
    std::optional<int> cle;
    if (!texte.isEmpty()) {
      bool ok = false;
      cle = texte.toInt(&ok);
      // Here 0 is accepted; only negative numbers and text that does not fit an int are refused.
      // An empty text leaves cle without a value, which removes the key.
      if (!ok || *cle < 0) throw Error(QStringLiteral("'%1' n'est pas un numéro de badge").arg(texte));
    }
    regles_->Enregistrer(id, cle);
    // Runs only once the write has succeeded. The cell takes the parsed number, not the typed
    // text: " 0042 " becomes "42", and the identifier follows.
    poser(cle ? QString::number(*cle) : QString());
  } catch (const std::exception&) {
    poser(avant);
    throw;
  }
}

void TFormBadge2::EffacerClick() {
  const ActionEnCours action(DomaineBadges, ActionDroit::Modifier);
  const int ligne = Grid->currentRow();
  // currentRow is -1 when the grid has no current cell, for example when it is empty.
  if (ligne < 0) return;
  regles_->Enregistrer(Grid->item(ligne, ColId)->text().toInt(), std::nullopt);
  chargement_ = true;
  // The row is emptied in place without a reload, so it stays listed even under the filter on
  // existing key-fob badges until the next Charger.
  remplirLigne(ligne, QString());
  chargement_ = false;
}

void TFormBadge2::ImprimerClick() {
  QStringList lignes;
  for (int r = 0; r < Grid->rowCount(); ++r) {
    QStringList valeurs;
    // Starting at ColNom leaves the id out. The lines hold what the grid shows at this moment,
    // tab-separated, so hidden columns are skipped.
    for (int c = ColNom; c < NbColonnes; ++c)
      if (!Grid->isColumnHidden(c)) valeurs << Grid->item(r, c)->text();
    lignes << valeurs.join(QLatin1Char('\t'));
  }
  AfficherResultatLignes(lignes, QStringLiteral("Liste des badges portes clés et des groupes"), QString());
}

void TFormBadge2::ExporterClick() {
  FileDialogs::Request r;
  r.kind = FileDialogs::Request::Save;
  r.caption = QStringLiteral("Exporter");
  r.proposed = QStringLiteral("Export.Varnoke.Dialog900.csv");
  r.filter = QStringLiteral("Fichier csv (*.csv);;Autres type (*)");
  r.defaultSuffix = QStringLiteral("csv");
  const QString fichier = FileDialogs::choose(this, r);
  if (fichier.isEmpty()) return;
  // The export works from the filters and not from the grid rows. Refusals come back as a list;
  // they are shown, and the closing question is asked all the same.
  const QStringList refus = regles_->Exporter(Filtres(), fichier);
  if (!refus.isEmpty()) AfficheMessage(TExportDialog900::MessageRefus(refus));
  if (DemandeOuiNon(QStringLiteral("Exportation terminée - Voulez vous ouvrir le dossier du fichier"), false))
    OuvrirFichier(QFileInfo(fichier).absolutePath());
}

void EnregistrerFormBadge2() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Dialogue;
  f.Creer = [](int, int) -> QWidget* {
    auto* form = new TFormBadge2;
    if (form->Refus().isEmpty()) return form;
    // The message is copied before the form is deleted, since it is shown afterwards. The form has
    // no parent that would free it, hence the explicit delete.
    const QString refus = form->Refus();
    delete form;
    AfficheMessage(refus);
    return nullptr;
  };
  EnregistrerClasseFenetre(QStringLiteral("TFormBadge2"), std::move(f));
}
