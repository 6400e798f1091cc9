#pragma once
// The two workbook readers behind LireClasseur. Each raises
// ClasseurIllisible with the reason (in French) that LireClasseur puts
// after "Impossible de lire le classeur <path> : ".
#include "foundation/common/classeur.h"
#include <stdexcept>

struct ClasseurIllisible {
  QString raison;
};

namespace ClasseurLecteurs {
// Office Open XML package (".xlsx", ".xlsm").
QList<FeuilleClasseur> LireXlsx(const QString& path);
// BIFF workbook (".xls").
QList<FeuilleClasseur> LireXls(const QString& path);
// A sheet's cells (row, column from 0) into its rows: trailing empty rows
// dropped, every row as wide as the widest.
class Grille {
public:
  void Poser(int ligne, int colonne, const QString& valeur);
  QList<QStringList> Lignes() const;

private:
  QList<QStringList> lignes_;
};
}
