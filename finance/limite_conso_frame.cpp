/*
 * Shows the parts of an individual's ticket limit and keeps the totals in step with the variation
 * being typed. Charger replaces limite_, null until then, and montrer copies its figures into the
 * labels. A keystroke goes through variationTapee, which changes limite_ in memory only and
 * redraws; the record is reached through the edit's own data binding.
 */
#include "finance/limite_conso_frame.h"
#include "foundation/common/montant_saisi.h"
#include "app/data/cdm2.h"
#include "finance/cdm_monnaie.h"
#include "finance/limite_conso_affichage.h"
#include "foundation/ui/control_tag.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/base/texte_utf8.h"
#include "platform/ui/db_edit.h"
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

TFrameLimiteConso::TFrameLimiteConso(QWidget* parent, DataSet* individus) : QFrame(parent) {
  setObjectName(S("FrameLimiteConso"));
  // A frame of its own: what it holds follows the host's edit state, not the frame.
  SetTag(this, -9);
  BindToGlobalConnection(sds);
  auto* g = new QGridLayout(this);
  const auto valeur = [&](const char* nom, const char* libelle, int ligne, bool gras) {
    auto* t = new QLabel(S(libelle), this);
    auto* v = new QLabel(this);
    v->setObjectName(QString::fromLatin1(nom));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setMinimumWidth(90);
    if (gras) {
      QFont f = t->font();
      f.setBold(true);
      t->setFont(f);
      v->setFont(f);
    }
    g->addWidget(t, ligne, 0);
    g->addWidget(v, ligne, 1);
    return v;
  };
  regime = valeur("regime", "+ Limite régime", 0, false);
  division = valeur("division", "+ variation division", 1, false);
  g->addWidget(new QLabel(S("+ variation individu"), this), 2, 0);
  individu = new TDBEdit(this);
  individu->setObjectName(S("individu"));
  individu->setAlignment(Qt::AlignRight);
  individu->setMaximumWidth(90);
  // With no record given and no central module, the edit is bound to a null dataset.
  if (!individus)
    if (TCDM2* c2 = CDM2()) individus = &c2->IndividuCDS;
  individu->SetDataSet(individus);
  individu->SetDataField(S("LIMITE_CONSO"));
  // The record gets the variation the limit shows: to the cent.
  individu->TextToValue = ValeurChampMontant;
  g->addWidget(individu, 2, 1);
  limiteConso = valeur("limiteConso", "Limite consommation =", 3, true);
  consomme = valeur("consomme", "Consommé ticket", 4, false);
  reste = valeur("reste", "Reste avant limite =", 5, true);
  g->setColumnStretch(2, 1);
  g->setRowStretch(6, 1);
  // textEdited fires for the user's typing alone, so the setText in variationTapee does not call
  // it again.
  connect(individu, &QLineEdit::textEdited, this, GuardedSlot([this](const QString& t) { variationTapee(t); }));
}

TFrameLimiteConso::~TFrameLimiteConso() = default;

void TFrameLimiteConso::Charger(int id) {
  TCDMMonnaie* m = CDMMonnaie();
  // Without the wallets' module the year is 0; the limits are still read, as they do not depend on
  // it.
  const int annee = m ? m->GetAnneeCourante() : 0;
  // The new limit is built before the old one is released: if the constructor throws, the former
  // one stays.
  limite_ = std::make_unique<TLimiteConso>(annee, id, sds);
  montrer();
}

void TFrameLimiteConso::montrer() {
  if (!limite_) return;
  const TLimiteConsoTextes t = TextesLimiteConso(*limite_);
  regime->setText(t.Regime);
  division->setText(t.Division);
  consomme->setText(t.Consomme);
  reste->setText(t.Reste);
  limiteConso->setText(t.Limite);
}

void TFrameLimiteConso::variationTapee(const QString& texte) {
  const QString normalise = NormaliserSaisieVariation(texte);
  if (normalise != texte) {
    // setText sends the cursor to the end. One character replaces one, so the saved position still
    // fits: "12." becomes "12," with the cursor at 3.
    const int curseur = individu->cursorPosition();
    individu->setText(normalise);
    individu->setCursorPosition(curseur);
  }
  // Before Charger the text is still normalised, but there is no limit to update.
  if (limite_ && AppliquerVariationSaisie(*limite_, normalise)) montrer();
}
