// The individual's file: the "Responsables" page (TPageResponsablesFiche),
// the five roles' places fed by the guardians' frames.
#include "app/data/cdm2.h"
#include "individuals/fiche/gestion_individu_controles.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "individuals/responsables/frame_responsable.h"
#include "individuals/responsables/frame_responsable_list.h"
#include <QtWidgets/QLabel>

namespace {
// The guardian roles: the INDIVIDU column of each frame, in the tabs' order.
constexpr const char* ColonnesResponsables[] = {"responsable", "responsable2", "responsable_bourse",
                                                "responsable_prelev", "RESPONSABLE_PRELEV2"};
}  // namespace

// The five tabs are created in any case, but the guardians' frames need CDM2. Without it the
// places stay empty, and relierPageResponsables stops at its first test.
void TPageResponsablesFiche::construirePageResponsables() {
  auto* resp = new QVBoxLayout(Responsables);
  ResponsableTPC = nomme(new QTabWidget(Responsables), "ResponsableTPC");
  resp->addWidget(ResponsableTPC);
  // The order is shared by position with the frames below and with ColonnesResponsables: moving a
  // role means moving it in all three. The titles are also keys, for PlacesResponsables and for
  // the roles relierPageResponsables receives.
  const std::pair<const char*, const char*> roles[] = {{"Légal 1", "PlaceResponsable_Legal1"},
                                                       {"Légal 2", "PlaceResponsable_Legal2"},
                                                       {"Bourse", "PlaceResponsable_Bourse"},
                                                       {"Prélèvements", "PlaceResponsable_Prelevements"},
                                                       {"Prélèvements 2", "PlaceResponsable_Prelevements2"}};
  for (const auto& [titre, nom] : roles) {
    auto* place = nomme(new QWidget(ResponsableTPC), nom);
    new QVBoxLayout(place);
    ResponsableTPC->addTab(place, S(titre));
    PlacesResponsables.insert(S(titre), place);
  }
  if (CDM2()) {
    // Pointers to the members, so that one loop can create each frame and store it in its own
    // member.
    const std::pair<TFrameResponsable**, const char*> frames[] = {
        {&FrameResponsable1, "FrameResponsable_Legal1"},
        {&FrameResponsable2, "FrameResponsable_Legal2"},
        {&FrameResponsableBourse, "FrameResponsable_Bourse"},
        {&FrameResponsablePrelev, "FrameResponsable_Prelevements"},
        {&FrameResponsablePrelev2, "FrameResponsable_Prelevements2"}};
    int n = 0;
    for (const auto& [membre, nom] : frames) {
      // The nth frame goes to the nth tab, so the scholarship frame lands on tab 2.
      QWidget* place = ResponsableTPC->widget(n++);
      *membre = nomme(new TFrameResponsable(place), nom);
      place->layout()->addWidget(*membre);
    }
    // A notice kept hidden under the scholarship frame, shown in its place when scholarships are
    // not managed.
    auto* nonGerees = nomme(new QLabel(S("Bourses non gérées"), ResponsableTPC->widget(2)), "PanelBoursesNonGerees");
    nonGerees->setAlignment(Qt::AlignCenter);
    nonGerees->hide();
    ResponsableTPC->widget(2)->layout()->addWidget(nonGerees);
  }
}

// Gives the guardians' list the frames of the roles in use, each with its INDIVIDU column. With
// the roles "Légal 1" and "Bourse", frames 0 and 2 are added, for responsable and
// responsable_bourse.
void TPageResponsablesFiche::relierPageResponsables(const QStringList& roles, bool boursesNonGerees) {
  if (!FrameResponsable1) return;
  TFrameResponsable* const frames[] = {FrameResponsable1, FrameResponsable2, FrameResponsableBourse,
                                       FrameResponsablePrelev, FrameResponsablePrelev2};
  // The roles are compared with the tab titles, so a renamed tab no longer matches its role and
  // its frame is not added.
  for (int i = 0; i < 5; ++i)
    if (roles.contains(ResponsableTPC->tabText(i)))
      ResponsableList->AjouterFrame(frames[i], QString::fromLatin1(ColonnesResponsables[i]));
  if (boursesNonGerees && FrameResponsableBourse) {
    FrameResponsableBourse->hide();
    // The label is created along with the frames, so once past the first test the search finds it.
    ResponsableTPC->findChild<QWidget*>(S("PanelBoursesNonGerees"))->show();
  }
}
