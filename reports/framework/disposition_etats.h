#pragma once
// The pieces the report forms are laid out with: a named control, a check
// list page with its "Tout sélectionner" and "Ne rien sélectionner", the
// sort group "Tri d'impression", and the form's layout (the pages at the
// left, the options and "Visualiser" at the right, room for the base's CSV
// button beside it).
//
//   PageControl->addTab(DispositionEtats::PageListe(ListBox5 = Liste("ListBox5", "FINANCES.MODE", "Modes")), "Modes");
//   DispositionEtats::Disposer(this, PageControl, options, Visualiser);
#include <QtCore/QList>
#include <QtCore/QString>
#include "platform/ui/nomme.h"
#include <utility>

class QGroupBox;
class QLayout;
class QPushButton;
class QWidget;
class TZylDatasetCheckListBox;
class TZylDateBetweenPanel;
class TZylRadioGroup;
class QVBoxLayout;

namespace DispositionEtats {

// A check list of the field `champ`, its criteria text `libelle`.
TZylDatasetCheckListBox* Liste(const char* nom, const char* champ, const char* libelle);
// The list on a page of its own with its two buttons.
QWidget* PageListe(TZylDatasetCheckListBox* liste);
// "Tri d'impression": (caption, ORDER BY fields) items, the first selected.
TZylRadioGroup* Tri(const QList<std::pair<QString, QString>>& items, const char* nom = "RadioGroup");
// The period "Période" on the field `champ`, from today to today.
TZylDateBetweenPanel* PanneauPeriode(const char* champ);
// The panel in its group box "Période".
QGroupBox* CadrePeriode(TZylDateBetweenPanel* panneau);
// The form's own layout, below the base's archive frame and CSV button.
QVBoxLayout* Racine(QWidget* form);
// The pages at the left (3/5 of the width unless `partPages` and
// `partOptions` say otherwise), `options` then "Visualiser" at the right.
void Disposer(QWidget* form, QWidget* pages, QLayout* options, QPushButton* visualiser, int partPages = 3,
              int partOptions = 2);
// The same with a single options control (a sort group, a panel).
void Disposer(QWidget* form, QWidget* pages, QWidget* options, QPushButton* visualiser, int partPages = 3,
              int partOptions = 2);

}  // namespace DispositionEtats
