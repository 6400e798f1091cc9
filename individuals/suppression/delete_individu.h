#pragma once
// TDeleteIndividuDataMod: the backup of an individual and everything that
// hangs off him into the SUP_ twin tables before he is deleted, and his
// restore from them.
//
//   TDeleteIndividuDataMod dm;                        // on the program's connection
//   if (TDeleteIndividuDataMod::TablesSupPresentes()) dm.SauvegarderIndividu(id, false);
//   if (dm.ErreurSauvegarde()) ... dm.GetErreurs() ...
//   dm.Restaurer(id, true);                           // one transaction: all or nothing
//
// A restore writes his rows with their saved ids: one whose id now carries
// another individual's row (a passage, a wallet, a receipt...) refuses the
// whole restore before anything is written, the backup kept.
//
// The backup writes no DDL and switches no trigger; the restore writes past
// the triggers of the tables that need it inside its own transaction only.
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <memory>

class ClientDataSet;
class DataSet;
class ISoldesResto;
class QObject;
class SqlConnection;
class TZylClientDataSet;

class TDeleteIndividuDataMod {
public:
  // The windows the module opens, registered by the ui (and by tests):
  // the pick among the deleted individuals ("Fiches supprimées", the list
  // has a column ID; returns the ID chosen, 0 for none) and the memo window
  // of error lines.
  using ChoixFicheSupprimee = std::function<int(ClientDataSet& liste, const QString& caption)>;
  using AffichageLignes = std::function<void(const QStringList& lignes, const QString& message)>;
  static void SetChoixFicheSupprimee(ChoixFicheSupprimee choix);
  static void SetAffichageLignes(AffichageLignes affichage);

  // `soldes`: the balances engine of the backup (nullptr: one of its own,
  // made when the SUP_ tables exist). `connection`: an SqlConnection, or
  // nullptr for the program's.
  explicit TDeleteIndividuDataMod(std::unique_ptr<ISoldesResto> soldes = nullptr, QObject* connection = nullptr);
  ~TDeleteIndividuDataMod();

  // Whether the SUP_ tables exist; tested at the first creation of the
  // module in the run, the missing table reported then.
  static bool TablesSupPresentes();

  const QStringList& GetErreurs() const { return erreurs_; }
  bool ErreurSauvegarde() const { return erreur_; }

  void SauvegarderIndividu(int id, bool supprimer);
  // Saves every individual of the dataset's column ID (without deleting):
  // 1 to go on with the deletion (saved, the SUP_ tables missing, or the
  // user going on after the listed errors); 2 to delete no one: the user
  // refused after errors, or the save failed unexpectedly (said).
  static int SauvegarderIndividus(DataSet& individus);
  // Drops the backups (SUP_INDIVIDU) of the individuals `conditionIndividu`
  // (a condition on INDIVIDU) names who are still there: a deletion that did
  // not go through lists none of them among the deleted. An error is logged.
  static void AbandonnerSauvegardes(TZylClientDataSet& requete, const QString& conditionIndividu) noexcept;
  void SupprimerSauvegarde(int id);
  // `id` 0: the list "Fiches supprimées" to choose from. Returns the ID
  // restored (or whose restore was tried), 0 when none was chosen.
  int ChoisirEtRestaurer(bool supprimerSauvegarde, int id = 0);
  // True when the individual was restored and committed.
  bool Restaurer(int id, bool supprimerSauvegarde);

  // The year and quarter read at creation.
  int AnneeCourante() const { return annee_; }
  int TrimestreCourant() const { return trimestre_; }

private:
  struct Reference {
    QString table;
    QString colonne;
  };
  using Ajustement = std::function<void(TZylClientDataSet& cible, TZylClientDataSet& source)>;

  void echec(const QString& texte);
  void preparer(int id);
  void copier(const QString& source, int id, const QString& tableSup, const QString& texte,
              const Ajustement& ajuster = nullptr, const QString& cible = QString());
  void copierTable(const QString& table, const QString& cle, int id);
  void copierPorteMonnaies(int id);
  void copierFinances(int id);
  void restaurerTable(const QString& source, int id, const QString& table, const QList<Reference>& references);
  // The line naming the first of `colonnes` whose value the row holds outside
  // 0 to 100 (a percentage the database refuses), "" when none.
  static QString pourcentageRefuse(const DataSet& ligne, const QString& table, const QStringList& colonnes, int id);
  // A table without an id (column INDIVIDU): his saved rows, unless he
  // still has rows there.
  void restaurerSansId(const QString& table, int id);
  void restaurerPorteMonnaies(int id);
  void restaurerFinances(int id);
  void reinitialiser(int id, bool anneePrecedente);
  // The line naming the first saved row whose id now carries someone
  // else's row, empty when there is none.
  QString identifiantReutilise(int id);
  bool autreIndividu(int id);
  int compter(const QString& sql, const QVariantList& params);
  void executer(const QString& sql, const QVariantList& params);
  void ouvrir(TZylClientDataSet& ds, const QString& sql, const QVariantList& params);

  std::unique_ptr<ISoldesResto> soldes_;
  std::unique_ptr<TZylClientDataSet> cds_, cdsSup_, cdsSelect_;
  QStringList erreurs_;
  bool erreur_ = false;
  QString libelle_;
  int annee_ = 0;
  int trimestre_ = 0;
  // Ids written by the restore running, per table.
  QHash<QString, QSet<int>> inseres_;
};
