#pragma once
// Which establishments' individuals this workstation shows, and the SQL
// conditions that choice gives. The choice lives in the workstation
// settings (Options/ListEtabNotSelected, Options/AfficheCommensaux); the
// start-up sequence creates one object right after the login, before the
// data modules that read it, and publishes it as EtabSelected.
//
// Identifiers are ETABLISSEMENT.id in decimal; "-1" stands for the
// individuals without an establishment (column null).
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

class DatasetCheckList;
class TVarnokeCSv2Ini;
class TZylClientDataSet;

// The identifiers of a comma text as Windows lists write it: items split
// by commas or blanks, an item in double quotes kept whole (its doubled
// quotes read as one); empty items are dropped.
QStringList EtabCommaTextToList(const QString& text);
// The identifiers joined by "," (an item holding a blank, a comma or a
// quote goes between quotes, so that the text reads back the same).
QString EtabListToCommaText(const QStringList& list);

class TEtabSelected : public QObject {
public:
  static const QString NoEstablishmentId;  // "-1"

  // Reads both settings and builds the lists; `dataSet` (bound to the
  // database) becomes the object's own. `ini` defaults to the process's
  // settings. A failing read of ETABLISSEMENT propagates.
  TEtabSelected(QObject* owner, TZylClientDataSet* dataSet, TVarnokeCSv2Ini* ini = nullptr);
  ~TEtabSelected() override;

  QStringList ListeNonSelectionnes;
  QStringList ListeSelectionnes;
  bool AfficheCommensaux = true;

  // Replaces the excluded identifiers by the comma text, and rebuilds the
  // shown ones from the database: an establishment created since the choice
  // was made is shown.
  void SetNonSelectionnes(const QString& texte);
  bool EstSelectionne(const QString& id) const;
  void EnregistrerSelection();
  bool FiltreActif() const;
  bool SansEtabSelected() const;

  // The condition on the column `champ`; empty when everything is shown.
  // With an empty `champ` the text only tells whether a condition applies.
  void GetFiltreEtab(const QString& champ, QString& condition) const;
  QString GetFiltreEtab(const QString& champ) const;
  // The same, also keeping the commensals (STATUT 2) of every establishment
  // when they are shown. STATUT takes the qualifier of `champ`, so that the
  // condition stays unambiguous in a join.
  void GetFiltreEtabCommensaux(const QString& champ, QString& condition) const;
  QString GetFiltreEtabCommensaux(const QString& champ) const;
  // Adds to `where` the list's own condition or, when the list restricts
  // nothing, this workstation's condition on the list's field.
  void AjouterFiltreCheckListBox(QString& where, const DatasetCheckList& liste) const;

  TZylClientDataSet& DataSet() const { return *dataSet_; }

private:
  TVarnokeCSv2Ini& ini() const;

  std::unique_ptr<TZylClientDataSet> dataSet_;
  TVarnokeCSv2Ini* ini_;
};

// The process's selection, set by the start-up sequence.
extern TEtabSelected* EtabSelected;
