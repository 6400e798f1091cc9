#pragma once
// The individuals' badges handed to outside access systems: the key-fob
// badge (INDIVIDU.BADGE2) with its Dialog 900 identifier, the CSV file of
// the Dialog 900 door controller, and the STID Mobile ID virtual badges
// with their virtual cards in the card table.
//
//   TExportDialog900::Exporter({.Groupe = true}, "/home/x/Export.Varnoke.Dialog900.csv");
//   TExportSTIDMobileID stid;  QString f = stid.Exporter(reglages, selection, dossier);
#include "platform/base/date_time.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <optional>

class DataSet;
class QObject;
class TZylClientDataSet;

// The individuals of the selection frame: its condition on INDIVIDU (empty:
// everyone) and the joins that condition needs.
struct SelectionExport {
  QString Condition;
  QString Jointures;
  // " and <alias>.id in (...)": the selection applied to a statement that
  // names INDIVIDU by an alias (empty alias: by its name); empty when no
  // condition.
  QString Restriction(const QString& alias) const;
};

// ---------------------------------------------------------------- key-fob badges

struct FiltresBadge2 {
  bool Commensaux = false;   // "N'afficher que les commensaux"
  bool AvecBadge2 = false;   // "N'afficher que les individus qui ont déjà un badge porte clé"
  bool AvecGroupe = false;   // "N'afficher que les individus qui ont un groupe"
};

class TBadgePorteCle {
public:
  explicit TBadgePorteCle(QObject* connection = nullptr);
  ~TBadgePorteCle();
  // The message when INDIVIDU has no BADGE2; empty when it has.
  QString ColonneManquante();
  // The list (the holders-only box is a filter on it, FiltreListe).
  static QString RequeteListe(const FiltresBadge2& f);
  static QString FiltreListe(const FiltresBadge2& f);
  // Raises "Le badge <n> est déjà attribué" when another individual holds
  // the key fob (0 is never checked).
  void VerifierDoublon(int individu, int badge2);
  // The duplicate check, then the individual's key fob written (none:
  // null); the unique key's refusal raises "le numéro de clé existe déjà".
  void Enregistrer(int individu, std::optional<int> badge2);
  static QString RequeteExport(const FiltresBadge2& f);
  // The holders as the Dialog 900 export writes them, with identifiers.
  // The individuals left out, as TExportDialog900::EcrireFichier names them.
  QStringList Exporter(const FiltresBadge2& f, const QString& fichier);

private:
  std::unique_ptr<TZylClientDataSet> ds_;
};

// ---------------------------------------------------------------- Dialog 900

struct OptionsDialog900 {
  bool Groupe = false;    // the access profile is the group; only individuals with one
  bool PorteCle = false;  // the key fob is the matricule; only its holders; identifiers
  SelectionExport Selection;
};

class TExportDialog900 {
public:
  static QString Requete(const OptionsDialog900& o);
  // The columns described in the hidden memo.
  static QString Colonnes(bool identifiant);
  // Reads the individuals and writes the file (raises when it cannot).
  // The individuals left out (EcrireFichier).
  static QStringList Exporter(const OptionsDialog900& o, const QString& fichier, QObject* connection = nullptr);
  // The message of the individuals left out; empty when none.
  static QString MessageRefus(const QStringList& refus);
  // The file of the rows (nom, prenom, nom_profil_acces, matricule): a
  // header, then one line per row, ";" between values, names cut to 50
  // characters and profiles to 100; the identifier of the matricule when
  // `identifiant`.
  // A row without name or without number (the controller could use neither)
  // is left out: returned as "NOM Prénom (n° id) : nom vide" or
  // "… : numéro de badge vide". The rows need the columns ID, NOM, PRENOM,
  // MATRICULE and NOM_PROFIL_ACCES.
  static QStringList EcrireFichier(DataSet& lignes, bool identifiant, const QString& fichier);
};

// ---------------------------------------------------------------- STID Mobile ID

struct ReglagesSTID {
  QString Configuration;  // default "myConfigName"
  QString Design;         // default "Zyl TEST"
  // The virtual-badge service's address; empty: no mail is offered.
  QString Destinataire;
  // From the user's values, an empty one taking its default.
  static ReglagesSTID Lire();
  void Sauver() const;
  // Why the export cannot go out with these settings: a configuration or a
  // design never set (empty, or still the defaults above). Empty when set.
  QString Erreur() const;
};

class TExportSTIDMobileID {
public:
  explicit TExportSTIDMobileID(QObject* connection = nullptr);
  ~TExportSTIDMobileID();
  static QString Requete(const ReglagesSTID& r, const SelectionExport& s);
  // The header as the file carries it: the configuration's column name,
  // which the database cuts, written whole.
  static QString RetablirEntete(const QString& entete);
  // The file "BadgesVirtuels.<time stamp>.csv" in `dossier` (created when
  // missing). Each individual's badge becomes his virtual card, bound to
  // the badge in the card table; the card rows are written in one
  // transaction that is committed once the file is written. Settings never
  // set (ReglagesSTID::Erreur) raise their message. An individual whose mail
  // is empty or not an address is left out and named in Refus. No
  // individual left: raises "Aucun individu à exporter" and writes nothing.
  // Returns the path.
  QString Exporter(const ReglagesSTID& r, const SelectionExport& s, const QString& dossier,
                   DateTime quand = DateTime());
  // "NOM Prénom : adresse mail vide" / "… : adresse mail incorrecte « x »".
  QStringList Refus;
  // One address: a local part, "@", a domain with a dot; no blank, ",", ";".
  static bool MailValide(const QString& mail);
  // "Badges virtuels etablissement : " and the main establishment.
  QString Sujet();
  // Through the mail module; raises when the mail cannot go.
  void Envoyer(const ReglagesSTID& r, const QString& fichier);

private:
  std::unique_ptr<TZylClientDataSet> ds_, ecriture_;
};
