// The individual's file: the pages that host one frame each (TPagesCadresFiche):
// access, calendar, suspensions and its check, scholarships, products, and
// the monthly family quotient.
#include "access/fiche_frames.h"
#include "aids/fiche_frames.h"
#include "aids/quotient/forms_ogil.h"
#include "finance/fiche_frames.h"
#include "foundation/ui/exception_boundary.h"
#include "individuals/fiche/gestion_individu_controles.h"
#include "individuals/fiche/gestion_individu_form.h"
#include <QtCore/QDate>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace ControlesFiche;

// Creates one frame in each tab page, so the five tab widgets must exist first. It also hooks into
// the products frame of the wallet pages.
void TPagesCadresFiche::construirePagesCadres(TFGestionIndividu& fiche) {
  PlanningAcces = remplir(TabSheetAcces, new TFPlanningAccesIndividu(TabSheetAcces));
  FrameCalendrier = remplir(TabSheetCalendrier, new TFrameCalendrier(TabSheetCalendrier));
  FrameSuspension = remplir(Suspensions, new TFSuspensionIndiv(Suspensions));
  FrameSuspension->RemplirServices();
  BoursesFrame = remplir(Bourses, new TBoursesFrame(Bourses));
  FramefraisIndiv = remplir(TabSheetFrais, new TFramefraisIndiv(TabSheetFrais));
  // "Gérer aides" of either products frame: the aids change the products
  // wallet's figures, its warnings and the products page, so the file
  // reloads the individual.
  const auto aidesModifiees = [&fiche] {
    // An id of 0 means that no individual is current, and nothing is reloaded. The id is read when
    // the aids change, so the reload follows whichever individual is shown then.
    if (const int id = fiche.Fiche()->IdCourant()) fiche.LoadIndividu(id);
  };
  // This frame belongs to the wallet pages, which therefore have to be built before this step.
  fiche.SituationFraisFrame->OnAidesModifiees = aidesModifiees;
  FramefraisIndiv->OnAidesModifiees = aidesModifiees;
}

// Where this is not called, both pointers stay nullptr, so other code must test them before use.
void TPagesCadresFiche::ajouterPageQFMois(QTabWidget* onglets) {
  PageQFMois = nomme(new QWidget(onglets), "PageQFMois");
  auto* l = new QVBoxLayout(PageQFMois);
  MonthlyQuotientFrame = new TQFMoisIndividuFrame(PageQFMois);
  l->addWidget(MonthlyQuotientFrame);
  // addTab returns the new tab's index, which is used at once to hide it. A hidden tab still
  // counts among the indexes.
  onglets->setTabVisible(onglets->addTab(PageQFMois, S("QF mois")), false);
}

// Adds the check under the suspensions frame already in the page. The controls are created
// whatever the layout, but only placed if it is a box layout.
void TPagesCadresFiche::completerPageSuspensions() {
  DateCheckSuspension = new QDateEdit(QDate::currentDate(), Suspensions);
  DateCheckSuspension->setObjectName(S("DateCheckSuspension"));
  DateCheckSuspension->setCalendarPopup(true);
  HeureCheckSuspension = new QLineEdit(Suspensions);
  HeureCheckSuspension->setObjectName(S("HeureCheckSuspension"));
  // The mask only asks for digits: 12:30 fits, but so does 27:80, and an untouched field reads
  // ":". Whoever uses the text has to allow for both.
  HeureCheckSuspension->setInputMask(S("99:99"));
  HeureCheckSuspension->setMaximumWidth(60);
  BtnCheckSuspension = nomme(new QPushButton(S("Vérifier"), Suspensions), "BtnCheckSuspension");
  // Tagged like the action buttons of "Situation", so that a suspension can be checked while
  // browsing. The casts give the list a single element type.
  for (QWidget* w : {static_cast<QWidget*>(DateCheckSuspension), static_cast<QWidget*>(HeureCheckSuspension),
                     static_cast<QWidget*>(BtnCheckSuspension)})
    SetTag(w, -9);
  if (auto* l = qobject_cast<QBoxLayout*>(Suspensions->layout())) {
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(S("Vérifier une suspension le"), Suspensions));
    ligne->addWidget(DateCheckSuspension);
    ligne->addWidget(HeureCheckSuspension);
    ligne->addWidget(BtnCheckSuspension);
    ligne->addStretch(1);
    l->addLayout(ligne);
  }
}

// Comes after completerPageSuspensions, since BtnCheckSuspension has no value before it.
void TPagesCadresFiche::relierActionsCadres(TFGestionIndividu& fiche) {
  relierClic(BtnCheckSuspension, fiche, &TFGestionIndividu::BtnCheckSuspensionClick);
}
