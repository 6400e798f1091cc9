#pragma once
// The attachment a dataset's statements run on: its connection's, or its
// provider's query's. Raises "Connexion à la base de données fermée" when
// the dataset is not bound or its connection is closed.
//   if (ColonneExiste(BoundAttachment(ds), table, colonne)) ...
class Attachment;
class TZylClientDataSet;

Attachment& BoundAttachment(const TZylClientDataSet& dataSet);
