/*
 * Builds two windows on disposable badges: one switches a range of numbers on or off, the other
 * shows a report on a range. Button clicks run through the local `action` helper, so the methods
 * simply throw and the user gets a message. The first window fills in its numbers when it is first
 * shown, then hands the range to TBadgesJetables. The second opens its dataset from the typed
 * bounds, binds it to the report template and only then runs the report; SetReportType has to come
 * before that.
 */
#include "terminals/passages/badges_jetables_forms.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/liaison_dataset.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/report_run.h"
#include "platform/base/message_exception.h"
#include "platform/report/report.h"
#include "platform/report/report_path.h"
#include "reports/repertoire_etats.h"
#include "terminals/badges/requetes_liees.h"
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#define S QStringLiteral

namespace {
// Runs a slot's work and shows any std::exception as a message, since Qt does not support
// exceptions leaving a slot. Code that calls the public methods directly still receives the
// exception.
template <class F>
void action(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
}
}  // namespace

// ---------------------------------------------------------------- activation

TFBadgeJetableGestion::TFBadgeJetableGestion(QWidget* parent)
    : TFormModale(parent), donnees_(std::make_unique<TBadgesJetables>()) {
  setObjectName(S("FBadgeJetableGestion"));
  setWindowTitle(S("Badges jetables"));
  auto nombre = [this](const char* nom) {
    auto* e = new QSpinBox(this);
    e->setObjectName(QString::fromLatin1(nom));
    e->setRange(0, 999999);
    e->setMinimumWidth(110);
    // Connected after setRange and with the value still 0, so nothing fires during construction. A
    // value set here would call quantite() before EditFin and EditQuantite exist.
    connect(e, &QSpinBox::valueChanged, this, [this] { quantite(); });
    return e;
  };
  EditDebut = nombre("EditDebut");
  EditFin = nombre("EditFin");
  EditQuantite = new QLineEdit(this);
  EditQuantite->setObjectName(S("EditQuantite"));
  EditQuantite->setReadOnly(true);
  EditQuantite->setMaximumWidth(110);
  auto* champs = new QFormLayout;
  champs->addRow(S("Premier badge"), EditDebut);
  champs->addRow(S("Dernier badge"), EditFin);
  champs->addRow(S("Quantité"), EditQuantite);
  ButtonActiver = new QPushButton(S("Activer"), this);
  ButtonActiver->setObjectName(S("ButtonActiver"));
  ButtonDesactiver = new QPushButton(S("Désactiver"), this);
  ButtonDesactiver->setObjectName(S("ButtonDesactiver"));
  ButtonFermer = new QPushButton(S("Fermer"), this);
  ButtonFermer->setObjectName(S("ButtonFermer"));
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(ButtonActiver);
  boutons->addWidget(ButtonDesactiver);
  boutons->addStretch();
  boutons->addWidget(ButtonFermer);
  auto* l = new QVBoxLayout(this);
  l->addLayout(champs);
  l->addLayout(boutons);
  // Switching numbers on and off changes the disposable badges (domain 7).
  ButtonActiver->setEnabled(DroitAccorde(DomaineBadgesJetables, ActionDroit::Modifier));
  // The rights are read once, when the window is built. Activer states the same domain and right
  // again, for calls that do not come from a button.
  ButtonDesactiver->setEnabled(DroitAccorde(DomaineBadgesJetables, ActionDroit::Modifier));
  connect(ButtonActiver, &QPushButton::clicked, this, [this] { action([this] { Activer(true); }); });
  connect(ButtonDesactiver, &QPushButton::clicked, this, [this] { action([this] { Activer(false); }); });
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
}

TFBadgeJetableGestion::~TFBadgeJetableGestion() = default;

// A window can be shown several times; `initialise_` limits the filling to the first, so numbers
// already typed survive a hide and show.
void TFBadgeJetableGestion::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  if (!initialise_) action([this] { Initialiser(); });
}

void TFBadgeJetableGestion::Initialiser() {
  // Set before the query, so if reading the first number fails, the message appears once and a
  // later show does not try again.
  initialise_ = true;
  const int premier = donnees_->PremierNumeroGestion();
  EditDebut->setValue(premier);
  EditFin->setValue(premier);
  // setValue signals only a change. If the first number is 0, the boxes already hold it and
  // nothing fires, so the quantity would stay blank without this call.
  quantite();
}

// Both ends count: 51 to 60 gives 10. A reversed range is shown as it comes out, so 70 to 65 gives
// -4.
void TFBadgeJetableGestion::quantite() {
  EditQuantite->setText(QString::number(EditFin->value() - EditDebut->value() + 1));
}

void TFBadgeJetableGestion::Activer(bool actif) {
  // The object lives until the method returns, so it spans the write and the message. Its name
  // hides the `action` helper inside this method.
  const ActionEnCours action(DomaineBadgesJetables, ActionDroit::Modifier);  // before anything
  donnees_->Activer(EditDebut->value(), EditFin->value(), actif);
  // Reached only if the change went through: an exception from the line above skips it and is
  // shown in its place.
  AfficheMessage(actif ? S("Badges activés") : S("Badges désactivés"));
}

// ---------------------------------------------------------------- report

TFEtatBadgesJetablesGenerale::TFEtatBadgesJetablesGenerale(QWidget* parent)
    : TFModelEtat(parent), data_(std::make_unique<TZylClientDataSet>()) {
  setObjectName(S("FEtatBadgesJetablesGenerale"));
  setWindowTitle(S("Badges jetables"));
  LierDataset(*data_, nullptr);
  auto masque = [this](const char* nom, const QString& texte) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(nom));
    // Room for six digits with a space as the blank; text() leaves the blanks out, so a short
    // number comes back as its digits alone.
    e->setInputMask(S("099999; "));
    e->setText(texte);
    e->setMaximumWidth(110);
    return e;
  };
  MaskEditBegin = masque("MaskEditBegin", S("0"));
  // The defaults, 0 and 999999, span every number the mask can hold, so an untouched window
  // reports on all of them.
  MaskEditEnd = masque("MaskEditEnd", S("999999"));
  auto* champs = new QFormLayout;
  champs->addRow(S("Badges entre"), MaskEditBegin);
  champs->addRow(S("et"), MaskEditEnd);
  ButtonVisualiser = new QPushButton(S("Visualiser"), this);
  ButtonVisualiser->setObjectName(S("ButtonVisualiser"));
  auto* l = new QVBoxLayout(this);
  l->addLayout(champs);
  auto* bas = new QHBoxLayout;
  bas->addStretch();
  bas->addWidget(ButtonVisualiser);
  l->addLayout(bas);
  connect(ButtonVisualiser, &QPushButton::clicked, this, [this] { action([this] { VisualiserClick(); }); });
}

TFEtatBadgesJetablesGenerale::~TFEtatBadgesJetablesGenerale() = default;

// Type 1 restricts the report to unused badges; any other value gives the general one. Preparer
// reads the stored type, so a change counts from the next run.
void TFEtatBadgesJetablesGenerale::SetReportType(int type) {
  reportType_ = type;
  setWindowTitle(type == 1 ? S("Badges jetables inutilisés") : S("Badges jetables"));
}

// Returns a reference to one static string shared by all these windows, so a caller can assign
// another template folder. While it is empty, Preparer uses GetRepertoireEtats().
QString& TFEtatBadgesJetablesGenerale::DossierModeles() {
  static QString dossier;
  return dossier;
}

Report& TFEtatBadgesJetablesGenerale::Preparer() {
  // The bounds may be typed in either order: 60 and 51 give MIN 51 and MAX 60, and the selection
  // text on the report shows them in that order too.
  const QString debut = MinStrEntier(MaskEditBegin->text().trimmed(), MaskEditEnd->text().trimmed());
  const QString fin = MaxStrEntier(MaskEditBegin->text().trimmed(), MaskEditEnd->text().trimmed());
  OuvrirLie(*data_, TBadgesJetables::SqlEtat(reportType_ == 1),
            {{S("MIN"), debut.toInt()}, {S("MAX"), fin.toInt()}});
  const QString dossier = DossierModeles().isEmpty() ? GetRepertoireEtats() : DossierModeles();
  Report& etat = ChargerEtatChemin(ReportPath::resolve(dossier, S("BadgesJetables\\Generale")));
  etat.setVariable(S("ReportType"), reportType_ == 1 ? S("inutilisés") : QString());
  etat.setVariable(S("Tri"), S("Aucun"));
  etat.setVariable(S("Selections"), S("Sélections\r\nBadges entre ") + debut + S(" et ") + fin);
  // The report gets a bare pointer while the window keeps the ownership, so the window has to stay
  // alive as long as the report reads the data.
  etat.bindDataset(S("main"), data_.get());
  return etat;
}

void TFEtatBadgesJetablesGenerale::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // Preparer opens the dataset and binds it, so it has to come before RunReport, which receives
  // both.
  Report& etat = Preparer();
  RunReport(this, *data_, etat);
}
