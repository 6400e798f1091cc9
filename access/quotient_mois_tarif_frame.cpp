/*
 * Edits and stores the number of days counted for each month of a tariff, and shows the count for
 * the current month. The strip holds a tariff id and opens a dialog, whose frame loads the stored
 * days into twelve spin boxes and writes them back when validated. ReglagesRegime does the reading
 * and writing, on the connection of the server module. Strip and dialog frame each keep their own
 * tariff id, so the strip passes its id to the frame before showing the dialog, then reads its
 * count again afterwards.
 */
#include "access/quotient_mois_tarif_frame.h"
#include "app/session/droits_actions.h"
#include "access/reglages_regime.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/messages.h"
#include "foundation/data/server_rdm.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// Gives the server module's connection by reference and throws if the module or its database is
// absent, so callers need no null check.
SqlConnection& connexion() {
  TServeurRDM* serveur = ServeurRDM();
  if (!serveur || !serveur->Database()) throw Error(S("Module serveur non créé"));
  return *serveur->Database();
}
}  // namespace

std::function<int(TQuotientMoisTarifForm&)> TQuotientMoisCourantTarifFrame::Montrer;

// ---------------------------------------------------------------- the twelve months

TQuotientMoisTarifFrame::TQuotientMoisTarifFrame(QWidget* parent) : QFrame(parent) {
  setObjectName(S("QuotientMoisTarifFrame"));
  auto* l = new QVBoxLayout(this);
  auto* titre = new QLabel(S("N jours vrai"), this);
  titre->setObjectName(S("LabelTitre"));
  QFont f = titre->font();
  f.setBold(true);
  titre->setFont(f);
  l->addWidget(titre);
  auto* g = new QGridLayout;
  l->addLayout(g);
  const char* mois[] = {"Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
                        "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};
  for (int m = 1; m <= 12; ++m) {
    auto* e = new QDoubleSpinBox(this);
    // The second month's edit has always been named in lower case.
    e->setObjectName((m == 2 ? S("edit") : S("Edit")) + QString::number(m));
    e->setDecimals(0);
    e->setRange(0, 31);
    e->setMinimumWidth(60);
    SetTag(e, m);
    auto* lab = new QLabel(S(mois[m - 1]), this);
    lab->setBuddy(e);
    // Two columns of six months: January-June, then July-December.
    const int ligne = (m - 1) % 6, col = (m - 1) / 6 * 2;
    // Each month takes a caption cell and an edit cell: August (8) gives row 1 and column 2, so
    // its edit sits in column 3.
    g->addWidget(lab, ligne, col);
    g->addWidget(e, ligne, col + 1);
  }
  ButtonValiderTarifMois = new QPushButton(S("Valider"), this);
  ButtonValiderTarifMois->setObjectName(S("ButtonValiderTarifMois"));
  auto* b = new QHBoxLayout;
  b->addStretch();
  b->addWidget(ButtonValiderTarifMois);
  l->addLayout(b);
}

TQuotientMoisTarifFrame::~TQuotientMoisTarifFrame() = default;

QDoubleSpinBox* TQuotientMoisTarifFrame::EditMois(int mois) const {
  // The lookup relies on the object names set in the constructor. The whole name is compared, so 1
  // doesn't find "Edit12", and a month outside 1 to 12 gives nullptr.
  const QString nom = S("edit") + QString::number(mois);
  for (QDoubleSpinBox* e : findChildren<QDoubleSpinBox*>())
    if (e->objectName().compare(nom, Qt::CaseInsensitive) == 0) return e;
  return nullptr;
}

void TQuotientMoisTarifFrame::Charger(int tarif) {
  tarif_ = tarif;
  const QMap<int, int> jours = ReglagesRegime::JoursMois(connexion(), tarif);
  // A key without an edit is skipped. The spin box clamps to its range, so a stored 40 would show
  // as 31 and be passed on as 31 by Enregistrer.
  for (auto it = jours.begin(); it != jours.end(); ++it)
    if (QDoubleSpinBox* e = EditMois(it.key())) e->setValue(it.value());
}

void TQuotientMoisTarifFrame::Enregistrer() {
  if (tarif_ == 0) return;
  // Every month is passed, not just the changed ones: in a newly built frame, a month that Charger
  // didn't find goes out as 0.
  QMap<int, double> jours;
  for (int m = 1; m <= 12; ++m)
    if (QDoubleSpinBox* e = EditMois(m)) jours.insert(m, e->value());
  ReglagesRegime::EnregistrerJoursMois(connexion(), tarif_, jours);
}

// ---------------------------------------------------------------- the dialog

TQuotientMoisTarifForm::TQuotientMoisTarifForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(S("QuotientMoisTarifForm"));
  setWindowTitle(S("Nombre de jours par mois"));
  auto* l = new QVBoxLayout(this);
  QuotientMoisTarifFrame1 = new TQuotientMoisTarifFrame(this);
  QuotientMoisTarifFrame1->setObjectName(S("QuotientMoisTarifFrame1"));
  l->addWidget(QuotientMoisTarifFrame1);
  // The days are the regime's prices: changed with the regimes' right to change (domain 5).
  QuotientMoisTarifFrame1->ButtonValiderTarifMois->setEnabled(DroitAccorde(DomaineRegimes, ActionDroit::Modifier));
  connect(QuotientMoisTarifFrame1->ButtonValiderTarifMois, &QPushButton::clicked, this, GuardedSlot([this] {
            // The action object lives until the slot returns, so it spans the write. If
            // Enregistrer throws, accept() isn't reached and the dialog isn't closed as accepted.
            const ActionEnCours action(DomaineRegimes, ActionDroit::Modifier);
            QuotientMoisTarifFrame1->Enregistrer();
            accept();
          }));
}

TQuotientMoisTarifForm::~TQuotientMoisTarifForm() = default;

// ---------------------------------------------------------------- the current month

TQuotientMoisCourantTarifFrame::TQuotientMoisCourantTarifFrame(QWidget* parent) : QFrame(parent) {
  setObjectName(S("QuotientMoisCourantTarifFrame"));
  // One caption and its value per line, so that the strip fits the page's width.
  auto* l = new QGridLayout(this);
  l->setContentsMargins(2, 2, 2, 2);
  l->setVerticalSpacing(2);
  const auto label = [this, l](const QString& texte, const char* nom, int ligne, int colonne) {
    auto* lab = new QLabel(texte, this);
    lab->setObjectName(S(nom));
    l->addWidget(lab, ligne, colonne);
    return lab;
  };
  label(S("Mois courant :"), "Label1", 0, 0);
  labelMoisCourant = label(QString(), "labelMoisCourant", 0, 1);
  label(S("N jours :"), "Label2", 1, 0);
  EditNJour = label(S("0"), "EditNJour", 1, 1);
  label(S("Configuration"), "Label3", 2, 0);
  ButtonQuotientsMois = new QPushButton(S("..."), this);
  ButtonQuotientsMois->setObjectName(S("ButtonQuotientsMois"));
  ButtonQuotientsMois->setMaximumWidth(30);
  l->addWidget(ButtonQuotientsMois, 2, 1, Qt::AlignLeft);
  // Column 2 holds no widget; it takes the spare width and keeps captions and values together on
  // the left.
  l->setColumnStretch(2, 1);
  // The regime form's enabling rules leave the strip alone.
  SetTag(this, -1);
  // This must come after the children are created, as a widget added later would miss the tag.
  for (QWidget* w : findChildren<QWidget*>()) SetTag(w, -1);
  // Building the strip already needs the server module, since connexion() throws without it.
  labelMoisCourant->setText(TMoisConvert::MoisToStr(ReglagesRegime::MoisCourant(connexion())));
  connect(ButtonQuotientsMois, &QPushButton::clicked, this, GuardedSlot([this] { ButtonQuotientsMoisClick(); }));
}

TQuotientMoisCourantTarifFrame::~TQuotientMoisCourantTarifFrame() = default;

void TQuotientMoisCourantTarifFrame::Charger(int tarif) {
  // Passing 0 does replace the id, and the button then shows its message instead of the dialog.
  if (tarif != -1) tarif_ = tarif;
  EditNJour->setText(QString::number(ReglagesRegime::JoursMoisCourant(connexion(), tarif_)));
}

// The label's text is the only place the count is kept, so this returns 0 until Charger has run.
int TQuotientMoisCourantTarifFrame::GetNJour() const { return EditNJour->text().toInt(); }

void TQuotientMoisCourantTarifFrame::ButtonQuotientsMoisClick() {
  if (tarif_ == 0) {
    AfficheMessage(TexteRegimeNonValide);
    return;
  }
  {
    TQuotientMoisTarifForm f(window());
    // Load before showing: with its tariff still 0, the frame's Enregistrer would return without
    // writing.
    f.QuotientMoisTarifFrame1->Charger(tarif_);
    if (Montrer) Montrer(f);
    else f.exec();
  }
  // Closed by its title bar the dialog wrote nothing, but the count shown and
  // the tariff's prices follow the database all the same.
  Charger(-1);
  // Called after the reload, so a handler that reads GetNJour() gets the new count.
  if (OnConfiguration) OnConfiguration();
}
