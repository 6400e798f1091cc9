#pragma once
// The daily receipts sheet ("Fiche quotidienne d'encaissements"): the rules
// without a window. The selection becomes the FROM and WHERE texts over the
// rows of R_BILAN_QUOTIDIENNE (or of R_BILAN_QUOTIDIENNE_DATE for a period),
// every value bound; the five result datasets the template reads are filled
// from them and from the disposable-badge sales; the site's settings are
// read each on its own (a read that fails leaves its feature off).
//
//   FQE::Selection sel;  sel.debut = sel.fin = QDate(2025, 5, 12);
//   FQE::Reglages r = FQE::LireReglages(att);
//   FQE::Donnees d;  d.Remplir(att, sel, options, nullptr);
//   // d.Totaux, d.Services, d.Detail, d.Comptes, d.QF
#include "platform/base/money.h"
#include "platform/data/client_dataset.h"
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <functional>

class Attachment;
class Transaction;

namespace FQE {

inline const QString Titre = QStringLiteral("Fiche quotidienne d'encaissements");
inline const QString ServiceBadges = QStringLiteral("Badges jetables");

// A statement and its values, in the order of its "?".
struct Requete {
  QString texte;
  QVariantList valeurs;
  Requete& operator+=(const Requete& autre) {
    texte += autre.texte;
    valeurs += autre.valeurs;
    return *this;
  }
};

// What the form's lists and period give. An empty list restricts nothing
// (the lists give nothing when all or none of their items are checked).
struct Selection {
  QList<int> etablissements;  // rbq.ETABLISSEMENT
  QStringList modes;          // rbq.MODE (payment-mode designations)
  QList<int> comptes;         // rbq.NO_COMPTE (COMPTE ids)
  QList<int> statuts;         // i.statut
  QDate debut, fin;           // the days included
};

// The site's settings, read when the form is shown.
struct Reglages {
  bool ValidationActive = false;       // PARAM_APPLI.FQE_VALIDER = 1
  bool BilanParPeriode = false;        // PARAM_APPLI.FQE_VALIDER readable at all
  bool QuotientFamilial = false;       // PARAMETRES_GENERAUX.USE_QUOTIENT_FAMILIAL = 1
  bool AideBadgeJetableActif = false;  // PARAM_BOURSES.AIDE_BADGE_JETABLE_ACTIF = 1
};
Reglages LireReglages(Attachment& att);

// " from R_BILAN_QUOTIDIENNE_DATE(?, ?) rbq " with the period's days, or
// " from R_BILAN_QUOTIDIENNE rbq ".
Requete GetFromBilan(bool parPeriode, const Selection& sel);
// The conditions of the lists and of the period, joined with " and "; the
// period always restricts.
Requete GetRequestWhere(const Selection& sel);
// The status join, when the status list restricts.
QString JointureStatut(const Selection& sel);

// The rows of the sheet as they stand: their VENTILATION and FINANCES ids
// (sorted, each once) and their total. The preview keeps it; the validation
// reads it again in its transaction and refuses when it differs.
struct Empreinte {
  QList<int> ventilations;
  QList<int> finances;
  Money total;
  bool operator==(const Empreinte& o) const {
    return ventilations == o.ventilations && finances == o.finances && total == o.total;
  }
};
Requete RequeteEmpreinte(bool parPeriode, const Selection& sel);
Empreinte LireEmpreinte(Transaction& tr, bool parPeriode, const Selection& sel);

// The account disposable-badge sales without one are totalled under.
struct CompteDefaut {
  QString numero = QStringLiteral("0");
  QString designation = ServiceBadges;
};
// PARAMS ETATS/COMPTE_BADGE_JETABLE, else the account of the latest sale
// that has one; read from COMPTE when above 0. Any error keeps the defaults.
CompteDefaut LireCompteDefaut(Attachment& att);

// The result datasets, in memory, named as the template's datasets.
class Donnees {
public:
  Donnees();

  struct Options {
    bool parPeriode = false;
    bool detail = false;     // "Afficher le détail des ventilations"
    bool badges = false;     // "Afficher les badges jetables"
    bool useAideBJ = false;  // AideBadgeJetableActif and the badge box
    bool quotient = false;   // the family quotient in use
  };

  ClientDataSet Totaux;    // frDBDataSet: MODE, SERVICE, NO_COMPTE, COMPTE, MONTANT, MONTANT_ENCAISSE, AIDE_MONTANT
  ClientDataSet Services;  // frDBDataSet2: SERVICE_TRI, SERVICE, MONTANT, MONTANT_ENCAISSE, AIDE_MONTANT
  ClientDataSet Detail;    // frDBDataSet3: NO_COMPTE, COMPTE, MONTANT, SERVICE, MODE, BADGE, NOM, PRENOM,
                           //   DATE_ENCAISSEMENT, BJ_MONTANT_ENCAISSE, BJ_AIDE
  ClientDataSet Comptes;   // frDBDataSet4: NO_COMPTE, COMPTE, MONTANT, MONTANT_ENCAISSE, AIDE_MONTANT
  ClientDataSet QF;        // frDBDataSetQF: QF, MONTANT, MONTANT_ENCAISSE, AIDE_MONTANT
  CompteDefaut Defaut;     // of the last filling with badges

  // Every dataset made empty again, then filled. `avancement` (may be
  // empty) gets 25, 50, 75, 85 and 100 after each query; it may raise to
  // stop ("Opération annulée").
  void Remplir(Attachment& att, const Selection& sel, const Options& options,
               const std::function<void(int)>& avancement);

  // The statements of a filling, for the checks of the server's parser.
  static QList<Requete> Requetes(const Selection& sel, const Options& options);

private:
  void vider();
  void ajouterBadges(Transaction& tr, const Selection& sel, const Options& options);
};

}  // namespace FQE
