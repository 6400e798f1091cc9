#pragma once
// The badge settings: PARAM_BADGES (check-digit rule MODULO, badge model,
// the options of the readers' and kiosks' programs), the sites SITES, the
// technical badges BADGES_TECH and the card-table tool over BADGE. Saved
// straight into the database; the running program's badge rules change at
// its next start.
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <memory>
#include <optional>
#include <vector>

class ClientDataSet;
class QObject;
class TZylClientDataSet;

// The five options of PARAM_BADGES the family's programs read.
struct OptionBadges {
  const char* Controle;
  const char* Libelle;
  const char* Colonne;
};
const QList<OptionBadges>& OptionsBadges();

class TParamBadges {
public:
  explicit TParamBadges(QObject* connection = nullptr);
  ~TParamBadges();

  // Reads SITES, PARAM_BADGES and the badge models. A MODELE_BADGE that is
  // not a model leaves ModeleManquant() true: the stored value is then never
  // written.
  void Charger();
  // "Modulo" item: MODULO, 0 when null or unreadable.
  int Modulo() const { return modulo_; }
  QList<QPair<int, QString>> Modeles() const { return modeles_; }
  int ModeleBadge() const { return modele_; }
  bool ModeleManquant() const { return modeleManquant_; }
  // "Attention , Modele badge = n non existant dans table MODELEBADGE"
  QString AvertissementModele() const;
  // The single item of the disabled combo.
  QString LibelleModeleManquant() const;
  QStringList Sites() const { return sites_; }
  void SetSites(const QStringList& sites) { sites_ = sites; }

  // Saved at once (raise the database's error; the value kept is then the
  // one saved before): MODULO (item 0 is null) and MODELE_BADGE (nothing
  // when the stored model is missing).
  void SauverModulo(int item);
  void SauverModele(int id);
  // The options present (their column exists) and their value (1 ticked).
  QList<QPair<QString, bool>> Options() const { return options_; }
  void SetOption(const QString& colonne, bool coche);
  // PARAM_BADGES (model unless missing, MODULO, the options) and SITES
  // replaced by the grid's sites, in one transaction. A site that is not a
  // number of at most five digits is refused before anything is written.
  void Enregistrer(int modulo, int modele);

private:
  void ecrireParam(const QString& affectations, const QList<QPair<QString, QVariant>>& valeurs);
  std::unique_ptr<TZylClientDataSet> requete_;
  int modulo_ = 0;
  int modele_ = 0;
  bool modeleManquant_ = false;
  QList<QPair<int, QString>> modeles_;
  QStringList sites_;
  QList<QPair<QString, bool>> options_;
  QList<QPair<QString, bool>> optionsLues_;  // as read or last saved
};

// The technical badges as edited before "Valider".
struct BadgeTech {
  int Num = 0;
  int Fonction = 0;
  int Actif = 1;
};

class TBadgesTech {
public:
  explicit TBadgesTech(QObject* connection = nullptr);
  ~TBadgesTech();

  // "select *  from BADGES_TECH order by num desc" and the functions.
  void Charger();
  QList<BadgeTech> Lignes;
  QList<QPair<int, QString>> Fonctions;
  QString DesignationFonction(int fonction) const;
  // A new row: NUM the largest + 1 (0 on an empty table), ACTIF 1; its index.
  int Inserer();
  // NUM 0 to 7 with their default functions, ACTIF 1 (not written yet).
  void ValeursParDefaut();
  // The table replaced by the rows, in one transaction.
  void Valider();

  static QString TexteActif(int actif);
  static int ActifDeTexte(const QString& texte);
  static QString NotaValidation();

private:
  std::unique_ptr<TZylClientDataSet> requete_;
};

// The card-table tool: a CSV of badge numbers and card texts written into
// BADGE, and the SQL scripts of the file or of the table.
class TTableBadges {
public:
  explicit TTableBadges(QObject* connection = nullptr);
  ~TTableBadges();

  TZylClientDataSet& Badges() { return *badges_; }
  void ChargerTable();
  // The file as 30-character text columns (the first line a title when
  // `titre`); column 1 the badge, column 2 the card text. A line with a
  // value over 30 characters is left out (a card cut would be another
  // card): returns the lines refused, named ("Ligne 2 refusée : …").
  QStringList ChargerFichier(const QString& fichier, bool titre);
  ClientDataSet* Fichier() const { return fichier_.get(); }
  // Each file row edits the BADGE row of its badge or inserts one; "0A00"
  // before the card text when `prox`; one transaction. A card that the
  // prefix takes past the column's 30 characters is refused, its line left
  // out. Returns the lines refused, the load's first.
  QStringList Enregistrer(bool prox);
  // The same rows as SQL; a line refused is an SQL comment naming it.
  QStringList ScriptFichier(bool prox) const;
  QStringList ScriptTable();
  // Posts a pending edit of the table grid and applies it.
  void AppliquerTable();

private:
  void verifierFichier() const;
  // The card stored for the current file row (with the prefix when `prox`);
  // nothing, and its refusal in `refus`, when it is too long for the column.
  std::optional<QString> carteFichier(bool prox, QStringList& refus) const;
  std::unique_ptr<TZylClientDataSet> badges_;
  std::unique_ptr<TZylClientDataSet> requete_;
  std::unique_ptr<ClientDataSet> fichier_;
  std::vector<int> lignesFichier_;  // each file row's line
  QStringList refusChargement_;
};
