#pragma once
// What depends on a grid's current row follows the current row, whichever
// way it moved: a key (arrows, Page Down, Home…), a click, the program. A
// view over a dataset moves the dataset to the row made current in it, and
// follows the dataset's own moves; what the window shows of the current
// record listens to the model's currentRowChanged (a list or string grid:
// its view's current row), never to a click alone, which a key never sends.
//   SuivreLigneCourante(*grille, *modele);
//   connect(modele, &DataSetModel::currentRowChanged, this, [this] { afficherLigne(); });
// TZyldbGrid does this itself (LigneCouranteChangee).
class DataSet;
class DataSetModel;
class QAbstractItemView;

// The dataset goes to the record shown on a row of the model. While a record
// is inserted (a row of its own), it is first posted or dropped: posted, it
// keeps its row and the others theirs; dropped, the rows below move up. The
// record being inserted's own row moves nothing.
void AllerALaLigne(DataSet& ds, const DataSetModel& modele, int ligne);

// The view's current row moves the model's dataset; a move refused (the
// record being typed cannot be posted) is said and the view goes back to the
// dataset's row. The dataset's moves make their row current in the view.
// After the view's model is set (a model set again: call again).
void SuivreLigneCourante(QAbstractItemView& vue, DataSetModel& modele);
