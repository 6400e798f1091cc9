#pragma once
// The controls the passage report forms (TFEtatPassagesListes and its
// children) build the same way, and the period and hours they read from them.
#include "reports/attendance/etats_passages.h"
#include <QtCore/QDate>
#include <functional>
#include <optional>

class DatasetListBox;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QTabWidget;
class QWidget;
class TSelectMultipleIndividuFrame;
class TZylDatasetCheckListBox;
class TZylDateBetweenPanel;
class TZyldateEdit;
class TZylTimeBetweenPanel;

namespace ControlesPassages {

// An empty date is no bound.
std::optional<QDate> DateDe(const TZyldateEdit* e);
EtatsPassages::Periode PeriodeDe(const TZylDateBetweenPanel* p);
EtatsPassages::Heures HeuresDe(const TZylTimeBetweenPanel* p);

// The item whose data is `id`, when there is one.
void ChoisirDonnee(QComboBox* combo, int id);

// A check list of the field `champ` in two columns, its criteria text `libelle`.
TZylDatasetCheckListBox* ListeCochee(const char* nom, const char* champ, const char* libelle);
// `contenu` on a page of its own, `avant` above and `apres` below it, then
// "Tout sélectionner" (ButtonTout) and "Ne rien sélectionner" (ButtonRien).
QWidget* PageListe(QWidget* contenu, const std::function<void()>& tout, const std::function<void()>& rien,
                   QWidget* avant = nullptr, QWidget* apres = nullptr);

// The panels of a period and of hours on the field `champ`.
TZylDateBetweenPanel* PanneauDates(QWidget* parent, const char* champ, const char* libelle = "Période",
                                   const char* nom = "DatePanel");
TZylTimeBetweenPanel* PanneauHeures(QWidget* parent, const char* champ, const char* libelle = "Heure ",
                                    const char* nom = "TimePanel");
QCheckBox* Case(QWidget* parent, const char* texte, const char* nom, bool coche = false);
// The form's own controls in a row, flush with the form's margins.
QHBoxLayout* LigneDivers(QWidget* divers);

// The page "Individus": the picker of several individuals into `individus`.
TSelectMultipleIndividuFrame* PageIndividus(QTabWidget* pages, DatasetListBox& individus);

}  // namespace ControlesPassages
