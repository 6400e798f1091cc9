#pragma once
// The one line of text the passage lists, the passage search and the
// individual's file show for a PASSAGE row: the refusal and its message, a
// forced or regularised passage, or the reservation and its meal.
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>

class DataSet;

// The name of a meal (REPAS.ID), as the central module's meal list has it.
using NomRepasFn = std::function<QString(int idRepas)>;
// One column of the row described; an invalid QVariant when the row has no
// such column (DATE_DE_RESERVATION and "lecteurDes" are optional).
using ColonnePassageFn = std::function<QVariant(const QString& colonne)>;

QString LibellePassage(const ColonnePassageFn& colonne, const NomRepasFn& nomRepas);
// The current record of a dataset over PASSAGE (REFUS, FORCED, MESSAGES,
// SERVICE, TYPE_PASSAGE, IDREPAS and DATE_REPAS_RESA at least).
void GetPassageLibelle(const DataSet& passages, QString& texte, const NomRepasFn& nomRepas);
// The same for a visible row of the dataset (0-based; -1 the current record).
QString GetPassageLibelleAt(const DataSet& passages, int row, const NomRepasFn& nomRepas);
