#include "terminals/badges/badge_oubli_max_form.h"
#include "foundation/common/messages.h"
#include "foundation/ui/printer_choice.h"
#include "individuals/selection/selection_frames.h"
#include "terminals/badges/requetes_liees.h"
#include "terminals/fiche/frame_badge_oubli_print.h"
#include "terminals/terminal_tables.h"
#include <QtCore/QRegularExpression>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#define S QStringLiteral

TBadgeOubliMaxForm::TBadgeOubliMaxForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("BadgeOubliMaxForm"));
  setWindowTitle(S("Gestion \"badge oublié\""));
  drapeaux_ = ReglagesBadgeOubli::Lire(reglages_.DataSet());
  periode_ = PeriodeBadgeOubli(reglages_.DataSet(), drapeaux_.Mois, QDate::currentDate());
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(S("PageControl"));

  // Régime
  auto* pageRegime = new QWidget;
  GridRegimes = new QTableWidget(0, 2, pageRegime);
  GridRegimes->setObjectName(S("GridRegimes"));
  GridRegimes->setHorizontalHeaderLabels({S("Régime"), S("Nombre de badges oubliés autorisés")});
  GridRegimes->verticalHeader()->hide();
  GridRegimes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  GridRegimes->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  (new QVBoxLayout(pageRegime))->addWidget(GridRegimes);
  PageControl->addTab(pageRegime, S("Régime"));

  // Individu
  auto* pageIndividu = new QWidget;
  auto* fi = new QFormLayout(pageIndividu);
  ComboIndividu = new QComboBox(pageIndividu);
  ComboIndividu->setObjectName(S("ComboIndividu"));
  ComboIndividu->setEditable(true);
  ComboIndividu->setInsertPolicy(QComboBox::NoInsert);
  ComboIndividu->setToolTip(S("Ouvrir la boîte et taper les 1ieres lettres du nom pour chercher un individu "));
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
  fi->addRow(LabelCompte, EditCompte);
  PageControl->addTab(pageIndividu, S("Individu"));

  // Configuration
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
  PageControl->addTab(pageConfig, S("Configuration"));
  CheckImpressionTicket->setChecked(TFrameBadgeOubliPrint::ImpressionTicketActive());
  ComboImprimante->setCurrentText(TFrameBadgeOubliPrint::LirePrinterTicket());
  const auto imprimanteVisible = [this, labelImprimante] {
    ComboImprimante->setVisible(CheckImpressionTicket->isChecked());
    labelImprimante->setVisible(CheckImpressionTicket->isChecked());
  };
  imprimanteVisible();
  connect(CheckImpressionTicket, &QCheckBox::toggled, this, imprimanteVisible);
  CheckMois->setChecked(drapeaux_.Mois);
  CheckMois->setVisible(drapeaux_.ColonneMois);
  CheckSansLimite->setChecked(drapeaux_.SansLimite);
  CheckSansLimite->setVisible(drapeaux_.ColonneSansLimite);

  // Mot de passe
  auto* pagePasse = new QWidget;
  auto* groupe = new QGroupBox(S("Générer des mot de passe (4 chiffres) pour tous les individus"), pagePasse);
  auto* lg = new QFormLayout(groupe);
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
  auto* lp = new QVBoxLayout(pagePasse);
  lp->addWidget(groupe);
  lp->addStretch();
  PageControl->addTab(pagePasse, S("Mot de passe \"badge oublié\""));

  ButtonFermer = new QPushButton(S("      Fermer"), this);
  ButtonFermer->setObjectName(S("ButtonFermer"));
  ButtonFermer->setDefault(true);
  auto* l = new QVBoxLayout(this);
  l->addWidget(PageControl, 1);
  auto* bas = new QHBoxLayout;
  bas->addStretch();
  bas->addWidget(ButtonFermer);
  l->addLayout(bas);

  // In month mode the labels speak of the month.
  if (drapeaux_.Mois)
    for (QLabel* label : pageIndividu->findChildren<QLabel*>())
      label->setText(label->text().replace(QRegularExpression(S("trimestre"), QRegularExpression::CaseInsensitiveOption), S("mois")));

  connect(ComboIndividu, &QComboBox::currentIndexChanged, this, [this] { afficherIndividu(); });
  connect(CheckAfficher, &QCheckBox::toggled, this,
          [this](bool b) { DBEditPass->setEchoMode(b ? QLineEdit::Normal : QLineEdit::Password); });
  connect(DBEditPass, &QLineEdit::editingFinished, this, [this] { verifierPasse(); });
  connect(EditBadge, &QLineEdit::returnPressed, this, [this] {
    for (int i = 0; i < individus_.size(); ++i)
      if (QString::number(individus_[i].Badge) == EditBadge->text().trimmed()) ComboIndividu->setCurrentIndex(i);
  });
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { Fermer(); });
  connect(ButtonAleatoire, &QPushButton::clicked, this, [this] { Generer(GenreMotPasse::Aleatoire); });
  connect(ButtonBadge, &QPushButton::clicked, this, [this] { Generer(GenreMotPasse::Badge); });
  connect(ButtonNaissance, &QPushButton::clicked, this, [this] { Generer(GenreMotPasse::Naissance); });
  charger();
}

TBadgeOubliMaxForm::~TBadgeOubliMaxForm() = default;

void TBadgeOubliMaxForm::charger() {
  const auto regimes = reglages_.Regimes();
  GridRegimes->setRowCount(int(regimes.size()));
  for (int i = 0; i < regimes.size(); ++i) {
    auto* d = new QTableWidgetItem(regimes[i].Designation);
    d->setFlags(d->flags() & ~Qt::ItemIsEditable);
    d->setData(Qt::UserRole, regimes[i].Id);
    GridRegimes->setItem(i, 0, d);
    GridRegimes->setItem(i, 1, new QTableWidgetItem(QString::number(regimes[i].Max)));
  }
  individus_ = reglages_.Individus(periode_);
  courant_ = -1;
  const QSignalBlocker bloque(ComboIndividu);
  ComboIndividu->clear();
  for (const auto& i : individus_) ComboIndividu->addItem(i.Libelle);
  ComboIndividu->setCurrentIndex(-1);
  afficherIndividu();
}

void TBadgeOubliMaxForm::lireIndividu() {
  if (courant_ < 0 || courant_ >= individus_.size()) return;
  auto& i = individus_[courant_];
  i.Max = EditMaxIndividu->value();
  i.Passe = DBEditPass->text();
  i.Compte = EditCompte->value();
}

void TBadgeOubliMaxForm::afficherIndividu() {
  lireIndividu();
  courant_ = ComboIndividu->currentIndex();
  const bool choisi = courant_ >= 0 && courant_ < individus_.size();
  const TBadgeOubliReglages::Individu i = choisi ? individus_[courant_] : TBadgeOubliReglages::Individu{};
  EditBadge->setText(choisi ? QString::number(i.Badge) : QString());
  EditMaxIndividu->setValue(i.Max);
  DBEditPass->setText(i.Passe);
  LabelMaxRegime->setText(QString::number(i.MaxRegime));
  EditCompte->setValue(i.Compte);
  for (QWidget* w : std::initializer_list<QWidget*>{EditMaxIndividu, DBEditPass, EditCompte}) w->setEnabled(choisi);
}

void TBadgeOubliMaxForm::verifierPasse() {
  try {
    TbadgeOubli::VerifierMotPasse(DBEditPass->text());
  } catch (const std::exception& e) {
    AfficheMessage(TexteErreur(e));
    DBEditPass->clear();
    DBEditPass->setFocus();
  }
}

void TBadgeOubliMaxForm::Fermer() {
  lireIndividu();
  try {
    QList<TBadgeOubliReglages::Regime> regimes;
    for (int r = 0; r < GridRegimes->rowCount(); ++r)
      regimes << TBadgeOubliReglages::Regime{GridRegimes->item(r, 0)->data(Qt::UserRole).toInt(),
                                             GridRegimes->item(r, 0)->text(), GridRegimes->item(r, 1)->text().toInt()};
    reglages_.Ecrire(regimes, individus_, periode_);
    ReglagesBadgeOubli::Ecrire(reglages_.DataSet(), CheckMois->isChecked(), CheckSansLimite->isChecked());
    TFrameBadgeOubliPrint::EcrireImpressionTicket(CheckImpressionTicket->isChecked());
    if (CheckImpressionTicket->isChecked()) TFrameBadgeOubliPrint::EcrirePrinterTicket(ComboImprimante->currentText());
  } catch (const std::exception& e) {
    AfficheMessage(TexteErreur(e));
    return;
  }
  SetModalResult(ModalResult::mrOk);
}

void TBadgeOubliMaxForm::Generer(GenreMotPasse genre) {
  std::optional<QList<int>> ids;
  if (Selection) {
    ids = Selection();
  } else {
    TFormSelectIndivEtabDivRegime selection(this, true);
    if (selection.exec() == ModalResult::mrOk)
      ids = reglages_.Selection(selection.GetSQLJoins(), selection.GetSQLCondition(false));
  }
  if (!ids) {
    AfficheMessage(S("Traitement annulé"));
    return;
  }
  QString question = S("Confirmer la génération des mot de passe");
  if (!CheckSansMotPasse->isChecked()) question += S("\rAttention, les mots de passe existants seront écrasés");
  if (!Confirmer(question)) return;
  try {
    GenererMotsPasse(reglages_.DataSet(), *ids, genre, CheckSansMotPasse->isChecked());
  } catch (const std::exception& e) {
    AfficheMessage(TexteErreur(e));
    return;
  }
  AfficheMessage(S("Traitement terminé"));
  charger();
}
