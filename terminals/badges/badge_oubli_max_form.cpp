/*
 * Shows and edits the forgotten badge settings in four tabs: regimes, one individual at a time,
 * configuration and passwords. Two copies of the data are kept in the same order, the one being
 * edited and the one as read, and closing writes only the entries that differ. The individual's
 * fields are copied back into the edited list before another individual is shown and before
 * closing. Password generation goes straight to the database, after which everything is read
 * again. The flags and the period are read once, when the window opens, and serve its labels,
 * lists and counts.
 */
#include "terminals/badges/badge_oubli_max_form.h"
#include "app/session/droits_actions.h"
#include "foundation/ui/grid_title_header.h"
#include "foundation/common/messages.h"
#include "foundation/data/help.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/printer_choice.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "terminals/badges/requetes_liees.h"
#include "terminals/fiche/frame_badge_oubli_print.h"
#include "terminals/terminal_tables.h"
#include <QtCore/QRegularExpression>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#define S QStringLiteral

namespace {
// A cell of the passwords' grid: sorted by its key (badge number, date)
// when it has one, else by its text.
class ElementTri : public QTableWidgetItem {
public:
  using QTableWidgetItem::QTableWidgetItem;
  // Called by the grid's sort. As text, badge "10" would come before "9" and dates would sort by
  // day; the keys compare as numbers and dates. Both cells need a key, otherwise their texts are
  // compared.
  bool operator<(const QTableWidgetItem& autre) const override {
    const QVariant a = data(Qt::UserRole), b = autre.data(Qt::UserRole);
    if (a.isValid() && b.isValid()) return QVariant::compare(a, b) == QPartialOrdering::Less;
    return QTableWidgetItem::operator<(autre);
  }
};
}  // namespace

TBadgeOubliMaxForm::TBadgeOubliMaxForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("BadgeOubliMaxForm"));
  setWindowTitle(S("Gestion \"badge oublié\""));
  // The order of construction counts: the flags decide the period and are used while the tabs are
  // built, the tabs create the controls that brancher connects, and charger fills them last.
  drapeaux_ = ReglagesBadgeOubli::Lire(reglages_.DataSet());
  periode_ = PeriodeBadgeOubli(reglages_.DataSet(), drapeaux_.Mois, QDate::currentDate());
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(S("PageControl"));
  PageControl->addTab(ongletRegime(), S("Régime"));
  PageControl->addTab(ongletIndividu(), S("Individu"));
  PageControl->addTab(ongletConfiguration(), S("Configuration"));
  PageControl->addTab(ongletMotsPasse(), S("Mot de passe \"badge oublié\""));
  construireBoutons();
  brancher();
  charger();
}

// The count allowed to each regime.
QWidget* TBadgeOubliMaxForm::ongletRegime() {
  auto* pageRegime = new QWidget;
  // Charger gives this grid one row per regime, in the order of regimesLus_, and Fermer compares
  // them row by row. Sorting the grid would break that match.
  GridRegimes = new QTableWidget(0, 2, pageRegime);
  GridRegimes->setObjectName(S("GridRegimes"));
  GridRegimes->setHorizontalHeaderLabels({S("Régime"), S("Nombre de badges oubliés autorisés")});
  GridRegimes->verticalHeader()->hide();
  GridRegimes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  GridRegimes->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  (new QVBoxLayout(pageRegime))->addWidget(GridRegimes);
  return pageRegime;
}

// The individual's password and count, and the lists of forgotten badges.
QWidget* TBadgeOubliMaxForm::ongletIndividu() {
  auto* pageIndividu = new QWidget;
  auto* fi = new QFormLayout(pageIndividu);
  ComboIndividu = new QComboBox(pageIndividu);
  ComboIndividu->setObjectName(S("ComboIndividu"));
  ComboIndividu->setEditable(true);
  // What is typed serves to search the list; without this policy, Enter would add the text as a
  // new entry with no individual behind it.
  ComboIndividu->setInsertPolicy(QComboBox::NoInsert);
  ComboIndividu->setToolTip(S("Ouvrir la boîte et taper les 1ieres lettres du nom pour chercher un individu "));
  // A search field, not a setting: lireIndividu does not read it, so typing here never changes an
  // individual's badge.
  EditBadge = new QLineEdit(pageIndividu);
  EditBadge->setObjectName(S("EditBadge"));
  EditMaxIndividu = new QSpinBox(pageIndividu);
  EditMaxIndividu->setObjectName(S("EditMaxIndividu"));
  EditMaxIndividu->setRange(0, 999);
  DBEditPass = new QLineEdit(pageIndividu);
  DBEditPass->setObjectName(S("DBEditPass"));
  DBEditPass->setEchoMode(QLineEdit::Password);
  DBEditPass->setMaxLength(4);
  CheckAfficher = new QCheckBox(S("Afficher"), pageIndividu);
  CheckAfficher->setObjectName(S("CheckAfficher"));
  auto* lignePasse = new QHBoxLayout;
  lignePasse->addWidget(DBEditPass);
  lignePasse->addWidget(CheckAfficher);
  LabelMaxRegime = new QLabel(pageIndividu);
  LabelMaxRegime->setObjectName(S("LabelMaxRegime"));
  EditCompte = new QSpinBox(pageIndividu);
  EditCompte->setObjectName(S("EditCompte"));
  EditCompte->setRange(0, 9999);
  fi->addRow(S("Individu"), ComboIndividu);
  fi->addRow(S("Badge"), EditBadge);
  fi->addRow(S("Nombre de badges oubliés autorisés pour l'individu"), EditMaxIndividu);
  fi->addRow(S("Mot de passe"), lignePasse);
  fi->addRow(S("Nombre autorisé par son régime"), LabelMaxRegime);
  LabelCompte = new QLabel(S("Badges oubliés dans le trimestre"), pageIndividu);
  ButtonRafraichir = new QToolButton(pageIndividu);
  ButtonRafraichir->setObjectName(S("ButtonRafraichir"));
  ButtonRafraichir->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  ButtonRafraichir->setToolTip(S("Rafraichir (ou touche F5) "));
  auto* ligneCompte = new QHBoxLayout;
  ligneCompte->addWidget(EditCompte);
  ligneCompte->addWidget(ButtonRafraichir);
  ligneCompte->addStretch();
  fi->addRow(LabelCompte, ligneCompte);

  auto* groupeListes = new QGroupBox(S("Listes"), pageIndividu);
  auto* gl = new QGridLayout(groupeListes);
  RadioTous = new QRadioButton(S("Pour tous les individus"), groupeListes);
  RadioTous->setObjectName(S("RadioTous"));
  RadioTous->setChecked(true);
  RadioIndividu = new QRadioButton(S("Pour l'individu sélectionné"), groupeListes);
  RadioIndividu->setObjectName(S("RadioIndividu"));
  LabelListeOublis = new QLabel(S("Liste des badges oubliés dans le trimestre"), groupeListes);
  LabelListeTickets = new QLabel(S("Liste des tickets \"badge oublié\" utilisés depuis 30 jours"), groupeListes);
  ButtonListeOublis = new QPushButton(S("->"), groupeListes);
  ButtonListeOublis->setObjectName(S("ButtonListeOublis"));
  ButtonListeTickets = new QPushButton(S("->"), groupeListes);
  ButtonListeTickets->setObjectName(S("ButtonListeTickets"));
  for (QPushButton* b : {ButtonListeOublis, ButtonListeTickets}) b->setFixedWidth(40);
  gl->addWidget(RadioTous, 0, 0);
  gl->addWidget(RadioIndividu, 0, 1);
  gl->addWidget(LabelListeOublis, 1, 0, 1, 2);
  gl->addWidget(ButtonListeOublis, 1, 2);
  gl->addWidget(LabelListeTickets, 2, 0, 1, 2);
  gl->addWidget(ButtonListeTickets, 2, 2);
  gl->setColumnStretch(1, 1);
  fi->addRow(groupeListes);
  // The tickets' list only once tickets were printed.
  const bool tickets = TicketsBadgeOublieExistent(reglages_.DataSet());
  LabelListeTickets->setVisible(tickets);
  ButtonListeTickets->setVisible(tickets);

  // In month mode the labels speak of the month.
  if (drapeaux_.Mois)
    for (QLabel* label : pageIndividu->findChildren<QLabel*>())
      label->setText(label->text().replace(QRegularExpression(S("trimestre"), QRegularExpression::CaseInsensitiveOption), S("mois")));
  return pageIndividu;
}

// The ticket's printing and the way forgotten badges are counted.
QWidget* TBadgeOubliMaxForm::ongletConfiguration() {
  auto* pageConfig = new QWidget;
  auto* lc = new QVBoxLayout(pageConfig);
  CheckImpressionTicket = new QCheckBox(S("Afficher le bouton \"Imprimer un badge oublié\" sur la fiche individuel"), pageConfig);
  CheckImpressionTicket->setObjectName(S("CheckImpressionTicket"));
  ComboImprimante = new QComboBox(pageConfig);
  ComboImprimante->setObjectName(S("ComboImprimante"));
  ComboImprimante->addItems(ImprimantesDisponibles());
  auto* ligneImprimante = new QHBoxLayout;
  auto* labelImprimante = new QLabel(S("Imprimante ticket"), pageConfig);
  ligneImprimante->addWidget(labelImprimante);
  ligneImprimante->addWidget(ComboImprimante, 1);
  CheckMois = new QCheckBox(S("gérer les badges oubliés par mois plutôt que par trimestre"), pageConfig);
  CheckMois->setObjectName(S("CheckMois"));
  CheckSansLimite = new QCheckBox(S("Ne pas limiter les badges oubliés de type ticket"), pageConfig);
  CheckSansLimite->setObjectName(S("CheckSansLimite"));
  lc->addWidget(CheckImpressionTicket);
  lc->addLayout(ligneImprimante);
  lc->addWidget(CheckMois);
  lc->addWidget(CheckSansLimite);
  lc->addStretch();
  CheckImpressionTicket->setChecked(TFrameBadgeOubliPrint::ImpressionTicketActive());
  ComboImprimante->setCurrentText(TFrameBadgeOubliPrint::LirePrinterTicket());
  const auto imprimanteVisible = [this, labelImprimante] {
    ComboImprimante->setVisible(CheckImpressionTicket->isChecked());
    labelImprimante->setVisible(CheckImpressionTicket->isChecked());
  };
  // Called once by hand because toggled is emitted only on a change, and the box got its state
  // before the connection was made.
  imprimanteVisible();
  connect(CheckImpressionTicket, &QCheckBox::toggled, this, imprimanteVisible);
  CheckMois->setChecked(drapeaux_.Mois);
  // A database without the column cannot keep the setting, so its box is hidden;
  // ReglagesBadgeOubli::Ecrire skips the same column when the window closes.
  CheckMois->setVisible(drapeaux_.ColonneMois);
  CheckSansLimite->setChecked(drapeaux_.SansLimite);
  CheckSansLimite->setVisible(drapeaux_.ColonneSansLimite);
  return pageConfig;
}

// The passwords' generation and their list.
QWidget* TBadgeOubliMaxForm::ongletMotsPasse() {
  auto* pagePasse = new QWidget;
  auto* groupe = new QGroupBox(S("Générer des mot de passe (4 chiffres) pour tous les individus"), pagePasse);
  auto* lg = new QFormLayout(groupe);
  // Takes the name as a char pointer and converts it at run time, since S accepts literals only.
  auto bouton = [groupe](const char* nom) {
    auto* b = new QPushButton(S(">"), groupe);
    b->setObjectName(QString::fromLatin1(nom));
    b->setFixedWidth(40);
    return b;
  };
  ButtonAleatoire = bouton("ButtonAleatoire");
  ButtonBadge = bouton("ButtonBadge");
  ButtonNaissance = bouton("ButtonNaissance");
  lg->addRow(S("Aléatoire"), ButtonAleatoire);
  lg->addRow(S("4 premiers chiffres du badge"), ButtonBadge);
  lg->addRow(S("Date de naissance (JJMM)"), ButtonNaissance);
  CheckSansMotPasse = new QCheckBox(S("Seulement les individus qui n'en ont pas"), groupe);
  CheckSansMotPasse->setObjectName(S("CheckSansMotPasse"));
  lg->addRow(CheckSansMotPasse);
  ButtonListeMotsPasse = new QPushButton(S("Liste des mot de passe \"Badge oublié\" >"), pagePasse);
  ButtonListeMotsPasse->setObjectName(S("ButtonListeMotsPasse"));
  RadioMotsPasseTous = new QRadioButton(S("tous les individus"), pagePasse);
  RadioMotsPasseTous->setObjectName(S("RadioMotsPasseTous"));
  RadioMotsPasseTous->setChecked(true);
  RadioAvecMotPasse = new QRadioButton(S("avec mot de passe seulement"), pagePasse);
  RadioAvecMotPasse->setObjectName(S("RadioAvecMotPasse"));
  RadioSansMotPasse = new QRadioButton(S("sans mot de passe seulement"), pagePasse);
  RadioSansMotPasse->setObjectName(S("RadioSansMotPasse"));
  // The group gives the three choices one common signal, which brancher uses to reload the grid.
  auto* filtres = filtresMotsPasse_ = new QButtonGroup(pagePasse);
  for (QRadioButton* r : {RadioMotsPasseTous, RadioAvecMotPasse, RadioSansMotPasse}) filtres->addButton(r);
  GridMotsPasse = new QTableWidget(0, 7, pagePasse);
  GridMotsPasse->setObjectName(S("GridMotsPasse"));
  GridMotsPasse->setHorizontalHeaderLabels(
      {S("Nom prénom"), S("Badge"), S("Passe"), S("date naissance"), S("Régime"), S("Statut"), S("Etablissement")});
  GridMotsPasse->verticalHeader()->hide();
  GridMotsPasse->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GridMotsPasse->setSelectionBehavior(QAbstractItemView::SelectRows);
  GridMotsPasse->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  // Set before sorting is enabled, because enabling it sorts at once by the indicated column: the
  // grid starts by name, ascending.
  GridMotsPasse->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
  GridMotsPasse->setSortingEnabled(true);
  TitresEntiers(*GridMotsPasse->horizontalHeader());
  auto* ligneFiltre = new QHBoxLayout;
  for (QRadioButton* r : {RadioMotsPasseTous, RadioAvecMotPasse, RadioSansMotPasse}) ligneFiltre->addWidget(r);
  ligneFiltre->addStretch();
  auto* ligneListe = new QHBoxLayout;
  ligneListe->addStretch();
  ligneListe->addWidget(ButtonListeMotsPasse);
  auto* lp = new QVBoxLayout(pagePasse);
  lp->addWidget(groupe);
  lp->addLayout(ligneListe);
  lp->addLayout(ligneFiltre);
  lp->addWidget(GridMotsPasse, 1);
  return pagePasse;
}

// The close button's row.
void TBadgeOubliMaxForm::construireBoutons() {
  ButtonFermer = new QPushButton(S("      Fermer"), this);
  ButtonFermer->setObjectName(S("ButtonFermer"));
  ButtonFermer->setDefault(true);
  auto* l = new QVBoxLayout(this);
  l->addWidget(PageControl, 1);
  auto* bas = new QHBoxLayout;
  bas->addStretch();
  bas->addWidget(ButtonFermer);
  l->addLayout(bas);
}

// The controls' actions; the passwords' generation under the badges' right.
void TBadgeOubliMaxForm::brancher() {
  // Also fires when choisirBadge changes the index, so picking in the list and searching by badge
  // take the same path.
  connect(ComboIndividu, &QComboBox::currentIndexChanged, this, [this] { afficherIndividu(); });
  connect(CheckAfficher, &QCheckBox::toggled, this,
          [this](bool b) { DBEditPass->setEchoMode(b ? QLineEdit::Normal : QLineEdit::Password); });
  // Checks as soon as the field is left or Enter is pressed in it; TBadgeOubliReglages::Ecrire
  // checks again before writing.
  connect(DBEditPass, &QLineEdit::editingFinished, this, [this] { verifierPasse(); });
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { Fermer(); });
  // The passwords and the counts allowed are the badges' settings: their
  // right generates and saves them.
  for (QPushButton* b : {ButtonAleatoire, ButtonBadge, ButtonNaissance})
    b->setEnabled(DroitAccorde(DomaineBadges, ActionDroit::Modifier));
  connect(ButtonAleatoire, &QPushButton::clicked, this, [this] { Generer(GenreMotPasse::Aleatoire); });
  connect(ButtonBadge, &QPushButton::clicked, this, [this] { Generer(GenreMotPasse::Badge); });
  connect(ButtonNaissance, &QPushButton::clicked, this, [this] { Generer(GenreMotPasse::Naissance); });
  connect(ButtonRafraichir, &QToolButton::clicked, this, [this] { Rafraichir(); });
  connect(ButtonListeOublis, &QPushButton::clicked, this, [this] { ListerBadgesOublies(); });
  connect(ButtonListeTickets, &QPushButton::clicked, this, [this] { ListerTickets(); });
  connect(ButtonListeMotsPasse, &QPushButton::clicked, this, [this] { ListerMotsPasse(); });
  connect(filtresMotsPasse_, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool coche) {
    // A change of choice emits twice, once for the button released and once for the one checked;
    // this test keeps it to a single reload.
    if (coche) ChargerMotsPasse();
  });
}

TBadgeOubliMaxForm::~TBadgeOubliMaxForm() = default;

// Reads everything from the database again and resets both copies, at opening and after a
// generation. No individual is chosen when it ends.
void TBadgeOubliMaxForm::charger() {
  const auto regimes = reglages_.Regimes();
  GridRegimes->setRowCount(int(regimes.size()));
  for (int i = 0; i < regimes.size(); ++i) {
    auto* d = new QTableWidgetItem(regimes[i].Designation);
    d->setFlags(d->flags() & ~Qt::ItemIsEditable);
    // The identifier travels with the row's first cell, where Fermer takes it back to build the
    // regime to write. That cell is not editable, since the name serves only to recognise the row.
    d->setData(Qt::UserRole, regimes[i].Id);
    GridRegimes->setItem(i, 0, d);
    GridRegimes->setItem(i, 1, new QTableWidgetItem(QString::number(regimes[i].Max)));
  }
  regimesLus_ = regimes;
  individus_ = reglages_.Individus(periode_);
  // The reference for closing: an individual is written only if its entry in individus_ no longer
  // equals the one at the same place here.
  individusLus_ = individus_;
  // Must come before afficherIndividu, which starts by storing the fields into the current
  // individual: with an old index, the values on screen would land in the list just read.
  courant_ = -1;
  // Clearing the list and adding its first entry change the current index by themselves;
  // unblocked, each change would run afficherIndividu on a half-filled list.
  const QSignalBlocker bloque(ComboIndividu);
  ComboIndividu->clear();
  for (const auto& i : individus_) ComboIndividu->addItem(i.Libelle);
  // Qt selects the first entry added to an empty list; this undoes it so that the window opens
  // without an individual.
  ComboIndividu->setCurrentIndex(-1);
  afficherIndividu();
  ChargerMotsPasse();
}

FiltreMotsPasse TBadgeOubliMaxForm::filtre() const {
  if (RadioAvecMotPasse->isChecked()) return FiltreMotsPasse::AvecMotPasse;
  if (RadioSansMotPasse->isChecked()) return FiltreMotsPasse::SansMotPasse;
  return FiltreMotsPasse::Tous;
}

void TBadgeOubliMaxForm::ChargerMotsPasse() {
  const ResultTable t = ListeMotsPasse(reglages_.DataSet(), filtre());
  // Columns of the list shown in the grid (the division is not).
  const int colonnes[] = {1, 2, 3, 4, 5, 7, 8};
  // With sorting on, a row would move as soon as its cell in the sorted column is set, and the
  // following cells would go into another row.
  GridMotsPasse->setSortingEnabled(false);
  GridMotsPasse->clearContents();
  GridMotsPasse->setRowCount(t.rowCount());
  for (int r = 0; r < t.rowCount(); ++r)
    for (int c = 0; c < 7; ++c) {
      const QString texte = t.rowTexts(r).value(colonnes[c]);
      auto* item = new ElementTri(texte);
      // Column 1 is the badge and column 3 the birth date; the others carry no key and sort by
      // their text.
      if (c == 1) item->setData(Qt::UserRole, texte.toInt());
      // An individual without birth date gets a null date, which is still a key: these rows group
      // together before the real dates in ascending order.
      if (c == 3) item->setData(Qt::UserRole, QDate::fromString(texte, S("dd/MM/yyyy")));
      GridMotsPasse->setItem(r, c, item);
    }
  GridMotsPasse->setSortingEnabled(true);
  TitresEntiers(*GridMotsPasse->horizontalHeader());
  GridMotsPasse->resizeColumnsToContents();
  GridMotsPasse->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

// Gives the identifier the lists expect: 0 for everybody, the chosen individual's otherwise. With
// nobody chosen it shows the message itself and returns -1, on which the callers stop without a
// word.
int TBadgeOubliMaxForm::individuListe() {
  if (RadioTous->isChecked()) return 0;
  if (courant_ < 0 || courant_ >= individus_.size()) {
    AfficheMessage(S("Veuillez sélectionner un individu"));
    return -1;
  }
  return individus_[courant_].Id;
}

void TBadgeOubliMaxForm::ListerBadgesOublies() {
  const int id = individuListe();
  if (id < 0) return;
  try {
    // Uses the period computed when the window opened: ticking the month box does not change this
    // list until the setting is saved and the window opened again.
    AfficherResultatDataset(ListeBadgesOublies(reglages_.DataSet(), periode_, id), S("Badge oublié"),
                            S("Liste des badges oubliés dans le ") + MotPeriodeBadgeOubli(drapeaux_.Mois));
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
}

void TBadgeOubliMaxForm::ListerTickets() {
  const int id = individuListe();
  if (id < 0) return;
  try {
    AfficherResultatDataset(ListeTicketsBadgeOublie(reglages_.DataSet(), id), S("Ticket Badge oublié"),
                            S("Liste des tickets \"badge oublié\" utilisés depuis 30 jours"));
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
}

void TBadgeOubliMaxForm::ListerMotsPasse(const QList<int>& selection) {
  try {
    // After a generation the list shows the individuals treated, whatever filter is checked: with
    // "sans mot de passe" still on, those just given one would be missing. Without a selection the
    // filter applies.
    AfficherResultatDatasetColonnes(ListeMotsPasse(reglages_.DataSet(), selection.isEmpty() ? filtre() : FiltreMotsPasse::Tous, selection),
                                    ChampsListeMotsPasse(), TitresListeMotsPasse(), S("Liste des mots de passe"), QString());
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
}

void TBadgeOubliMaxForm::Rafraichir() {
  if (courant_ < 0 || courant_ >= individus_.size()) return;
  try {
    auto& i = individus_[courant_];
    // The four counts take the stored value together, so a refresh does not pass for an edit and
    // Fermer does not write the count back. A count typed but not saved is replaced.
    i.Compte = i.CompteLu = individusLus_[courant_].Compte = individusLus_[courant_].CompteLu =
        reglages_.Compte(i.Id, periode_);
    // The field must follow, because lireIndividu later copies it into the list: an old figure
    // left on screen would count as a change.
    EditCompte->setValue(i.Compte);
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
}

void TBadgeOubliMaxForm::keyPressEvent(QKeyEvent* event) {
  // Enter in the badge field looks the badge up; elsewhere it closes.
  const bool entree = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Stopping here keeps Enter from reaching the base window, where it would close the form in the
  // middle of a search.
  if (entree && focusWidget() == EditBadge) {
    choisirBadge();
    return;
  }
  if (event->key() == Qt::Key_F5) {
    Rafraichir();
    return;
  }
  if (event->key() == Qt::Key_F1) {
    THelp::AfficherAideFichier(S("BadgeOublie.htm"), true);
    return;
  }
  TFormModale::keyPressEvent(event);
}

void TBadgeOubliMaxForm::choisirBadge() {
  // The badge is a number: typed with its leading zeros it is the same one.
  const QString saisie = EditBadge->text().trimmed();
  bool ok = false;
  const int badge = saisie.toInt(&ok);
  // The search runs only on a whole number above 0: "00042" finds badge 42, while "abc" and "0"
  // find nobody. If two individuals share a badge, the first by name is chosen.
  for (int i = 0; ok && badge > 0 && i < individus_.size(); ++i)
    if (individus_[i].Badge == badge) {
      ComboIndividu->setCurrentIndex(i);
      // Needed when the individual found is already the current one: the index does not change, no
      // signal comes, and the field would keep the text as typed, zeros included.
      afficherIndividu();
      return;
    }
  // Nobody has it: the window goes on showing the chosen individual's badge,
  // whose fields the user goes on typing.
  const bool choisi = courant_ >= 0 && courant_ < individus_.size();
  EditBadge->setText(choisi ? QString::number(individus_[courant_].Badge) : QString());
  // An empty field is no search: the badge is put back without a message.
  if (!saisie.isEmpty()) AfficheMessage(S("Badge inconnu : ") + saisie);
}

void TBadgeOubliMaxForm::lireIndividu() {
  // Nobody chosen, as right after charger: the fields then hold blanks that belong to no one.
  if (courant_ < 0 || courant_ >= individus_.size()) return;
  auto& i = individus_[courant_];
  // Goes into the edited list only; nothing reaches the database before Fermer.
  i.Max = EditMaxIndividu->value();
  i.Passe = DBEditPass->text();
  i.Compte = EditCompte->value();
}

void TBadgeOubliMaxForm::afficherIndividu() {
  // Stores the fields of the individual being left, so it must run while courant_ still points to
  // that one. After the next line, the values would go to the newly chosen individual.
  lireIndividu();
  courant_ = ComboIndividu->currentIndex();
  const bool choisi = courant_ >= 0 && courant_ < individus_.size();
  // With nobody chosen, a default individual supplies zeros and an empty password, and the fields
  // are disabled further down.
  const TBadgeOubliReglages::Individu i = choisi ? individus_[courant_] : TBadgeOubliReglages::Individu{};
  EditBadge->setText(choisi ? QString::number(i.Badge) : QString());
  EditMaxIndividu->setValue(i.Max);
  DBEditPass->setText(i.Passe);
  LabelMaxRegime->setText(QString::number(i.MaxRegime));
  EditCompte->setValue(i.Compte);
  // The element type is spelled out because the three controls have different classes, from which
  // the compiler could not deduce a common one.
  for (QWidget* w : std::initializer_list<QWidget*>{EditMaxIndividu, DBEditPass, EditCompte}) w->setEnabled(choisi);
}

void TBadgeOubliMaxForm::verifierPasse() {
  try {
    TbadgeOubli::VerifierMotPasse(DBEditPass->text());
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
    // A refused password is emptied rather than put back, and the focus returns for a new entry;
    // otherwise lireIndividu would carry the refused text into the list.
    DBEditPass->clear();
    DBEditPass->setFocus();
  }
}

void TBadgeOubliMaxForm::Fermer() {
  // The individual on screen has not been copied back yet, since that happens only on a change of
  // individual; without this, the last edits would be lost.
  lireIndividu();
  // Without the badges' right the window closes writing none of the
  // settings (what was typed goes); the workstation's ticket printing stays
  // its own.
  const bool droit = DroitAccorde(DomaineBadges, ActionDroit::Modifier);
  try {
    if (!droit) {
      TFrameBadgeOubliPrint::EcrireImpressionTicket(CheckImpressionTicket->isChecked());
      // The printer is saved only while ticket printing is on; turned off, the one stored before
      // stays for the next time.
      if (CheckImpressionTicket->isChecked()) TFrameBadgeOubliPrint::EcrirePrinterTicket(ComboImprimante->currentText());
      SetModalResult(ModalResult::mrOk);
      return;
    }
    // Only what changed is written: a count the readers raised meanwhile
    // is not put back to the value read.
    QList<TBadgeOubliReglages::Regime> regimes;
    for (int r = 0; r < GridRegimes->rowCount(); ++r) {
      // A text that is not a count is refused, not read as 0 (no
      // forgotten badge allowed any more).
      const QString saisie = GridRegimes->item(r, 1)->text();
      bool ok = false;
      const int max = saisie.trimmed().toInt(&ok);
      // Every row is checked before anything is written: one bad entry reaches the catch below,
      // which leaves the window open with the settings unsaved. " 12 " is accepted as 12; "-1",
      // "2,5" and an empty cell are refused.
      if (!ok || max < 0)
        throw Error(S("Le nombre de badges oubliés autorisés du régime %1 doit être un nombre entier positif ou nul "
                      "(\"%2\")")
                        .arg(GridRegimes->item(r, 0)->text(), saisie));
      const TBadgeOubliReglages::Regime regime{GridRegimes->item(r, 0)->data(Qt::UserRole).toInt(),
                                               GridRegimes->item(r, 0)->text(), max};
      // Compares identifier, name and count with the row as read; only an edited count can differ,
      // since the other two come from that reading. The size test keeps the index within the list.
      if (r >= regimesLus_.size() || !(regime == regimesLus_[r])) regimes << regime;
    }
    QList<TBadgeOubliReglages::Individu> individus;
    for (int i = 0; i < individus_.size(); ++i)
      if (i >= individusLus_.size() || !(individus_[i] == individusLus_[i])) individus << individus_[i];
    // The counts go back under the period they were read for, even if the month box was just
    // ticked; the new mode is saved after them and takes effect for the next reading.
    reglages_.Ecrire(regimes, individus, periode_);
    ReglagesBadgeOubli::Ecrire(reglages_.DataSet(), CheckMois->isChecked(), CheckSansLimite->isChecked());
    TFrameBadgeOubliPrint::EcrireImpressionTicket(CheckImpressionTicket->isChecked());
    if (CheckImpressionTicket->isChecked()) TFrameBadgeOubliPrint::EcrirePrinterTicket(ComboImprimante->currentText());
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
    // The modal result is not set, so the window stays open with its entries for the user to
    // correct.
    return;
  }
  SetModalResult(ModalResult::mrOk);
}

void TBadgeOubliMaxForm::Generer(GenreMotPasse genre) {
  try {
    ExigerDroit(DomaineBadges, ActionDroit::Modifier);  // before the selection and the question
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
    return;
  }
  // Tells a cancelled choice (no list) from a list that happens to be empty: only the first stops
  // with "Traitement annulé".
  std::optional<QList<int>> ids;
  // When a function is set in Selection, it supplies the individuals and the dialog is not opened.
  if (Selection) {
    ids = Selection();
  } else {
    TFormSelectIndivEtabDivRegime selection(this, true);
    // The dialog describes its choice as joins and a condition, which
    // TBadgeOubliReglages::Selection turns into identifiers. Leaving it any other way than by OK
    // keeps ids without a value.
    if (selection.exec() == ModalResult::mrOk)
      ids = reglages_.Selection(selection.GetSQLJoins(), selection.GetSQLCondition(false));
  }
  if (!ids) {
    AfficheMessage(S("Traitement annulé"));
    return;
  }
  QString question = S("Confirmer la génération des mot de passe");
  // The warning appears only when existing passwords can be replaced, that is when the box
  // limiting the work to individuals without one is off.
  if (!CheckSansMotPasse->isChecked()) question += S("\rAttention, les mots de passe existants seront écrasés");
  if (!Confirmer(question)) return;
  try {
    GenererMotsPasse(reglages_.DataSet(), *ids, genre, CheckSansMotPasse->isChecked());
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
    return;
  }
  AfficheMessage(S("Traitement terminé"));
  ListerMotsPasse(*ids);
  RadioIndividu->setChecked(true);
  // The passwords in memory are out of date now. Ecrire writes an individual's password together
  // with the allowance, so an allowance edited later would otherwise put the old password back.
  charger();
}
