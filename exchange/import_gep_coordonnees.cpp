// The guardians, their bank and the scholarship row of each GEP pupil.
//
// F_ERE (by the pupil's ERENO) names the guardian, F_RCB (same key) his
// bank record; TNormaliseurDomiciliation turns the record's free text into
// a bank and a bank town. The towns, payment modes and banks are found by
// designation or created at once; the two RESPONSABLE rows of the pupil
// (legal guardian, scholarship guardian) and his BOURSE_INDIV row wait for
// the run's next batch. Everything is inside the run's one transaction.
#include "exchange/import_gep_interne.h"
#include "banking/rib_indiv.h"
#include "exchange/normaliseur_domiciliation.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/rib_iban.h"
#include "foundation/common/text_routines.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/db/statement.h"

namespace {
QString dos(const QByteArray& octets) { return TexteGep(octets); }
bool vide(const QVariant& v) { return v.isNull() || !v.isValid() || v.toInt() == 0; }
}  // namespace

void TImportGep::lireCoordonnees(Transaction& tr) {
  coordonnees_ = std::make_unique<Coordonnees>();
  {
    Statement st(tr, QStringLiteral("select ID from RESPONSABLE"));
    st.open();
    while (st.next()) coordonnees_->responsables.insert(st.value(0).toInt());
  }
  Statement st(tr, QStringLiteral("select ID, INDIVIDU from BOURSE_INDIV where INDIVIDU is not null order by ID"));
  st.open();
  while (st.next()) coordonnees_->bourses[st.value(1).toInt()] << st.value(0).toInt();
}

// ---------------------------------------------------------------- the files

bool TImportGep::ResponsableGEP(Transaction&) {
  EleveGep& e = eleve_;
  const QByteArray ereno = champ(*tables_->ele, e.enregistrement, "ERENO");
  const auto it = tables_->ere && !ereno.isEmpty() ? tables_->parEreno.constFind(ereno) : tables_->parEreno.constEnd();
  e.responsableLu = it != tables_->parEreno.constEnd();
  if (!e.responsableLu) {
    e.nomResponsable = e.nom;
    e.adresse1 = e.adresse2 = e.codePostal = e.ville = e.telephone = QString();
    return true;
  }
  const TableDbf& ere = *tables_->ere;
  const int n = it.value();
  auto lire = [&](const char* nom) { return dos(champ(ere, n, nom)); };
  // RESPONSABLE's widths: a postcode or telephone cut would be wrong.
  e.codePostal = lire("ERECLD");
  e.telephone = lire("EREPP1");
  if (refuser("code postal", e.codePostal, 10) || refuser("téléphone", e.telephone, 20)) return false;
  e.nomResponsable = couper("responsable", lire("ERENOM") + QLatin1Char(' ') + lire("EREPRE"), 100);
  e.adresse1 = couper("adresse", lire("EREADR"), 100);
  e.adresse2 = couper("adresse (suite)", lire("EREADRS"), 100);
  e.ville = couper("commune", lire("ERELCOM"), 100);
  return true;
}

void TImportGep::BanqueGEP(Transaction& tr) {
  EleveGep& e = eleve_;
  // 1. What the legal guardian already has. Each link read on its own: a
  // guardian without bank town still has his rib, mode and bank.
  e.modeEnregistre = e.ribEnregistre = e.banqueEnregistree = e.domiciliationEnregistree = QString();
  if (e.etat != 1) {
    const auto ind = individus_.find(e.individu);
    if (ind != individus_.end() && !vide(ind->second.responsable)) {
      Statement st(tr, QStringLiteral("select m.DESIGNATION, r.RIB, o.DESIGNATION, v.DESIGNATION from RESPONSABLE r "
                                      "left join MODE_REGLEMENT m on m.ID = r.MODE "
                                      "left join ORGANISME_BANCAIRE o on o.ID = r.ORGANISME "
                                      "left join VILLE v on v.ID = r.DOMICILIATION where r.ID = ?"));
      st.setParam(0, ind->second.responsable);
      st.open();
      if (st.next()) {
        e.modeEnregistre = st.value(0).toString();
        e.ribEnregistre = st.value(1).toString();
        e.banqueEnregistree = st.value(2).toString();
        e.domiciliationEnregistree = st.value(3).toString();
      }
    }
  }
  // 2. and 3. The bank record of the pupil's guardian.
  e.rib = e.domiciliation = e.banque = e.titulaire = QString();
  e.typeCompte = 0;
  // Without a record the guardian keeps his mode too.
  e.mode = e.modeEnregistre;
  const QByteArray ereno = champ(*tables_->ele, e.enregistrement, "ERENO");
  const auto it = tables_->rcb && !ereno.isEmpty() ? tables_->rcbParEreno.constFind(ereno) : tables_->rcbParEreno.constEnd();
  if (it != tables_->rcbParEreno.constEnd()) {
    const TableDbf& rcb = *tables_->rcb;
    const int n = it.value();
    e.rib = dos(champ(rcb, n, "RCBRIB")).trimmed();
    e.titulaire = couper("titulaire du compte", dos(champ(rcb, n, "RCBIC")).trimmed(), 100);
    const QString code = QString::fromLatin1(champ(rcb, n, "RCBCB")).trimmed();
    bool ok = false;
    e.typeCompte = (QStringLiteral("0") + code).toInt(&ok);
    if (!ok) {
      // One unreadable code no longer stops the whole import.
      e.typeCompte = 0;
      Avertir(e.nom + QLatin1Char(' ') + e.prenom + QStringLiteral(" : type de compte non reconnu (") + code +
              QLatin1Char(')'));
    }
    TNormaliseurDomiciliation normaliseur;
    normaliseur.Domiciliation = dos(champ(rcb, n, "RCBIDB"));
    normaliseur.Mode = e.mode;
    normaliseur.TypeCompte = e.typeCompte;
    normaliseur.NormaliserDomiciliation();
    // ORGANISME_BANCAIRE's and VILLE's designations.
    e.banque = couper("banque", normaliseur.Banque, 100);
    e.domiciliation = couper("domiciliation", normaliseur.Domiciliation, 70);
    e.mode = normaliseur.Mode;
    // The account as the guardians' window takes one, by the program's mode
    // (in IBAN mode an IBAN, or a RIB as its IBAN). A refused account would
    // reach the bank files: the stored one stays.
    if (!e.rib.isEmpty()) {
      if (RIBIndiv::EstValide(e.rib, ModeIBAN())) {
        e.rib = RIBIndiv::Stocker(e.rib, ModeIBAN());
      } else {
        Avertir(e.nom + QLatin1Char(' ') + e.prenom + QStringLiteral(" : ") + TRIB_IBAN::Libelle() +
                QStringLiteral(" invalide : ") + e.rib);
        e.rib.clear();
      }
    }
  }
  // 4. An empty value of the files never replaces a stored one.
  if (e.rib.isEmpty()) e.rib = e.ribEnregistre;
  if (e.banque.isEmpty()) e.banque = e.banqueEnregistree;
  if (e.domiciliation.isEmpty()) e.domiciliation = e.domiciliationEnregistree;
  if (e.mode.isEmpty()) e.mode = e.modeEnregistre;
  // 5.
  if (!e.banque.isEmpty() && e.mode.isEmpty()) e.mode = QStringLiteral("CHEQUE");
}

// ---------------------------------------------------------------- towns, modes, banks

int TImportGep::ligneDeReference(Transaction& tr, const char* table, QHash<QString, int>& cache,
                                 const QString& designation) {
  if (designation.isEmpty()) return 0;
  const bool modeReglement = QLatin1String(table) == QLatin1String("MODE_REGLEMENT");
  const auto it = cache.constFind(designation);
  if (it != cache.constEnd()) return it.value();
  const QString nom = QLatin1String(table);
  const QVariant trouve =
      selectValue(tr, QStringLiteral("select first 1 ID from ") + nom + QStringLiteral(" where DESIGNATION = ?"), {designation});
  int id = 0;
  if (trouve.isValid() && !trouve.isNull()) {
    id = trouve.toInt();
  } else {
    id = nouvelId(tr, table);
    try {
      if (modeReglement)
        executeSql(tr, QStringLiteral("insert into MODE_REGLEMENT (ID, DESIGNATION, TYPE_REGT, RECU, RECU_BADGE) "
                                      "values (?, ?, 1, 0, 0)"),
                   {id, designation});
      else
        executeSql(tr, QStringLiteral("insert into ") + nom + QStringLiteral(" (ID, DESIGNATION) values (?, ?)"),
                   {id, designation});
    } catch (const std::exception& e) {
      throw Error(nom + QStringLiteral(" ") + designation + QStringLiteral(" : ") + MessageException(e));
    }
  }
  cache.insert(designation, id);
  return id;
}

int TImportGep::VilleGEP(Transaction& tr, const QString& designation) {
  return ligneDeReference(tr, "VILLE", coordonnees_->villes, designation);
}
int TImportGep::ModeReglementGEP(Transaction& tr, const QString& designation) {
  return ligneDeReference(tr, "MODE_REGLEMENT", coordonnees_->modes, designation);
}
int TImportGep::OrganismeGEP(Transaction& tr, const QString& designation) {
  return ligneDeReference(tr, "ORGANISME_BANCAIRE", coordonnees_->organismes, designation);
}

void TImportGep::EnregistrerCoordonnees(Transaction& tr) {
  eleve_.idVille = VilleGEP(tr, eleve_.domiciliation);
  eleve_.idMode = ModeReglementGEP(tr, eleve_.mode);
  eleve_.idBanque = OrganismeGEP(tr, eleve_.banque);
  EnregistrerResponsables(tr);
  EnregistrerBourse(tr);
}

// ---------------------------------------------------------------- guardians

void TImportGep::EnregistrerResponsables(Transaction& tr) {
  EleveGep& e = eleve_;
  if (e.etat == 1) {
    e.responsable = CreerResponsable(tr);
    e.responsableBourse = CreerResponsable(tr);
    e.responsableCree = e.responsableBourseCree = true;
    return;
  }
  // Both switches "Non": nothing of the guardians may change, so no empty
  // guardian is created and linked either.
  if (!options_.majCiviles && !options_.majFinancieres) return;
  QVariant resp, respB;
  const auto ind = individus_.find(e.individu);
  if (ind != individus_.end()) {
    resp = ind->second.responsable;
    respB = ind->second.responsableBourse;
  }
  auto editerOuCreer = [&](const QVariant& actuel, QVariant& id, bool& cree) {
    if (!vide(actuel) && coordonnees_->responsables.contains(actuel.toInt())) {
      id = actuel.toInt();
      cree = false;
      RemplirResponsable(actuel.toInt(), false);
    } else {
      id = CreerResponsable(tr);
      cree = true;
    }
  };
  editerOuCreer(resp, e.responsable, e.responsableCree);
  editerOuCreer(respB, e.responsableBourse, e.responsableBourseCree);
}

int TImportGep::CreerResponsable(Transaction& tr) {
  const int id = nouvelId(tr, "RESPONSABLE");
  coordonnees_->responsables.insert(id);
  RemplirResponsable(id, true);
  return id;
}

void TImportGep::RemplirResponsable(int id, bool nouveau) {
  const EleveGep& e = eleve_;
  Coordonnees::Ecriture w;
  w.id = id;
  w.insertion = nouveau;
  auto poser = [&](const char* colonne, const QVariant& v) {
    w.colonnes << QLatin1String(colonne);
    w.valeurs << v;
  };
  const bool tout = e.etat == 1;
  // A stored guardian whom F_ERE does not name keeps his name and address:
  // there is nothing of his to refresh (the pupil's name and empty texts
  // would replace them).
  if (tout || (options_.majCiviles && (nouveau || e.responsableLu))) {
    poser("RESPONSABLE", e.nomResponsable);
    poser("ADRESSE1", e.adresse1);
    poser("ADRESSE2", e.adresse2);
    poser("CODE_POSTAL", e.codePostal);
    poser("VILLE", e.ville);
    poser("TELEPHONE", e.telephone);
  }
  if (tout || options_.majFinancieres) {
    poser("TIRE_BENEFICIAIRE", e.titulaire.isEmpty() ? e.nomResponsable : e.titulaire);
    if (e.idMode != 0) poser("MODE", e.idMode);
    poser("RIB", e.rib);
    if (e.idVille != 0) poser("DOMICILIATION", e.idVille);
    if (e.idBanque != 0) poser("ORGANISME", e.idBanque);
  }
  if (!nouveau && w.colonnes.isEmpty()) return;
  coordonnees_->responsablesEnAttente.push_back(std::move(w));
}

// ---------------------------------------------------------------- scholarship

void TImportGep::EnregistrerBourse(Transaction& tr) {
  const EleveGep& e = eleve_;
  const bool tout = e.etat == 1;
  if (!tout && !options_.majBourses && !options_.majRemisePrincipe) return;
  QList<int>& lignes = coordonnees_->bourses[e.individu];
  if (!tout && lignes.size() > 1) {
    // Which of the rows is the pupil's cannot be told: none is touched.
    Avertir(e.nom + QLatin1Char(' ') + e.prenom + QStringLiteral(" : plusieurs lignes de bourse, bourse non mise à jour"));
    return;
  }
  Coordonnees::Ecriture w;
  w.insertion = tout || lignes.isEmpty();
  w.id = w.insertion ? nouvelId(tr, "BOURSE_INDIV") : lignes.first();
  if (w.insertion) lignes << w.id;
  // A new row starts from zero; a row found keeps what is not set here.
  QVariant part, taux, echelon, remise;
  if (w.insertion) part = taux = echelon = remise = 0;
  if (tout || options_.majBourses) {
    const int numero = e.numero.toInt();
    if (options_.typeEtablissement == 0) {
      part = numero;
      taux = 0;
    } else {
      part = 0;
      if (numero >= 81 && numero <= 83) taux = numero - 80;
      else if (numero >= 1 && numero <= 3) taux = numero;
    }
    echelon = 0;
  }
  if (tout || options_.majRemisePrincipe) {
    const int c = e.codeRemisePrincipe;
    remise = c == 3 ? 20 : c == 4 ? 30 : c == 5 ? 40 : 0;
  }
  auto poser = [&](const char* colonne, const QVariant& v) {
    if (!v.isValid()) return;
    w.colonnes << QLatin1String(colonne);
    w.valeurs << v;
  };
  poser("PART", part);
  poser("TAUX", taux);
  poser("ECHELON", echelon);
  poser("REMISE_PRINCIPE", remise);
  poser("INDIVIDU", e.individu);
  poser("REDOUBLANT", texte("ELEDOUBL") == QLatin1String("O") ? 1 : 0);
  coordonnees_->boursesEnAttente.push_back(std::move(w));
}

// ---------------------------------------------------------------- the batches

namespace {
template <class Lignes>
void appliquer(Transaction& tr, const char* table, Lignes& lignes) {
  const QString nom = QLatin1String(table);
  for (const auto& w : lignes) {
    QString sql;
    QVariantList valeurs;
    if (w.insertion) {
      sql = QStringLiteral("insert into ") + nom + QStringLiteral(" (ID");
      for (const QString& c : w.colonnes) sql += QStringLiteral(", ") + c;
      sql += QStringLiteral(") values (?") + QStringLiteral(", ?").repeated(w.colonnes.size()) + QLatin1Char(')');
      valeurs << w.id << w.valeurs;
    } else {
      QStringList affectations;
      for (const QString& c : w.colonnes) affectations << c + QStringLiteral(" = ?");
      sql = QStringLiteral("update ") + nom + QStringLiteral(" set ") + affectations.join(QStringLiteral(", ")) +
            QStringLiteral(" where ID = ?");
      valeurs << w.valeurs << w.id;
    }
    try {
      executeSql(tr, sql, valeurs);
    } catch (const std::exception& e) {
      throw Error(nom + QStringLiteral(" id : ") + QString::number(w.id) + QStringLiteral(" : ") + MessageException(e));
    }
  }
  lignes.clear();
}
}  // namespace

void TImportGep::AppliquerResponsables(Transaction& tr) {
  if (coordonnees_) appliquer(tr, "RESPONSABLE", coordonnees_->responsablesEnAttente);
}

void TImportGep::AppliquerBourses(Transaction& tr) {
  if (coordonnees_) appliquer(tr, "BOURSE_INDIV", coordonnees_->boursesEnAttente);
}
