#pragma once
// What the benchmarks share: the best time of several runs, and the school
// database filled with generated individuals.
#include "foundation/common/user_settings.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <cstdio>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <algorithm>
#include <functional>
#include <memory>
#include <QtCore/QList>

// The best of `runs` runs of `work`, in milliseconds; `after` runs between
// them, untimed.
inline double bestOf(int runs, const std::function<void()>& work, const std::function<void()>& after = {}) {
  if (runs <= 0) return 0;
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    work();
    best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    if (after) after();
  }
  return best;
}

// Individuals spread over the school's divisions, regimes and both
// establishments, one in twenty a commensal.
inline void ajouterIndividus(const QString& path, int nombre) {
  ConnectionOptions options;
  options.database = path;
  std::unique_ptr<Attachment> att = Attachment::attach(options);
  {
  Transaction tr(*att);
  Statement st(tr, QStringLiteral("insert into INDIVIDU (ID, NOM, PRENOM, BADGE, DIVISION, REGIME, STATUT, "
                                  "ETABLISSEMENT, SEXE) values (gen_id(INDIVIDU, 1), ?, ?, ?, ?, ?, ?, ?, ?)"));
  for (int n = 0; n < nombre; ++n) {
    const bool commensal = n % 20 == 0;
    const int division = 1 + n % 5;
    st.setParam(0, QStringLiteral("NOM%1").arg(n % 1499));
    st.setParam(1, QStringLiteral("Prénom %1").arg(n % 211));
    st.setParam(2, 100000 + n);
    st.setParam(3, commensal ? QVariant() : QVariant(division));
    st.setParam(4, commensal ? 5 : 1 + n % 4);
    st.setParam(5, commensal ? 2 : 1);
    st.setParam(6, division <= 3 ? 1 : 2);
    st.setParam(7, 1 + n % 2);
    st.execute();
  }
  tr.commit();
  }
  att->detach();
}

// A copy of the school (VARNOKE_SCHOOL_DB) with `nombre` generated
// individuals, and the workstation settings pointing at it, published as
// the program's.
class EcoleGeneree {
public:
  // False, with the reason on stderr, when the school cannot be copied.
  bool Preparer(int nombre) {
    if (!PreparerDepuis(QStringLiteral(VARNOKE_SCHOOL_DB))) return false;
    ajouterIndividus(Chemin, nombre);
    return true;
  }
  // The same on a copy of `modele` (a school generated earlier and kept),
  // nothing added.
  bool PreparerDepuis(const QString& modele) {
    Chemin = dir_.filePath(QStringLiteral("data.fdb"));
    if (!QFile::copy(modele, Chemin)) {
      std::fprintf(stderr, "cannot copy the school database %s\n", qPrintable(modele));
      return false;
    }
    QFile::setPermissions(Chemin, QFile::ReadOwner | QFile::WriteOwner);
    const QString home = dir_.filePath(QStringLiteral("home"));
    qputenv("VARNOKE_HOME", QFile::encodeName(home));
    EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, QStringLiteral("InstallPath"), home);
    QFile ini(dir_.filePath(QStringLiteral("VarnokeCSv2.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write("[General]\r\nBaseName=" + QFile::encodeName(Chemin) + "\r\nUserName=SYSDBA\r\nPassword=masterkey\r\n");
    ini.close();
    Reglages = std::make_unique<TVarnokeCSv2Ini>(nullptr, dir_.path(), true);
    Reglages->NoSave = true;
    SetGlobalIni(Reglages.get());
    return true;
  }
  ~EcoleGeneree() {
    if (Reglages) SetGlobalIni(nullptr);
  }

  QString Chemin;
  std::unique_ptr<TVarnokeCSv2Ini> Reglages;

private:
  QTemporaryDir dir_;
};

// The wallets, scholarships and aids the batch and next-quarter wallets
// read, for the generated individuals (badges 100000 to 999999): this
// quarter's flat-rate, ticket and products rows and a closed first quarter;
// one in four a national scholarship with a remise de principe rate, one
// in five an aid this quarter and one the next; one in ten a ticket row of
// the next quarter.
inline void ajouterPorteMonnaiesBourses(const QString& path) {
  ConnectionOptions options;
  options.database = path;
  std::unique_ptr<Attachment> att = Attachment::attach(options);
  {
    Transaction tr(*att);
    QList<int> ids;
    {
      Statement s(tr, QStringLiteral("select ID from INDIVIDU where BADGE between 100000 and 999999 order by ID"));
      s.open();
      while (s.next()) ids << s.value(0).toInt();
    }
    Statement pm(tr, QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, "
                                    "SOLDE_ANTERIEUR, PAYE, PREPAIEMENT, RESPECT_REGIME) values "
                                    "(gen_id(PORTE_MONNAIE, 1), ?, ?, ?, ?, 2024, ?, ?, 1, 1)"));
    Statement bourse(tr, QStringLiteral("insert into BOURSES (ID, INDIVIDU, BOURSE, ACTIF, PAYE, MONTANT, TRAITER) "
                                        "values (gen_id(BOURSES, 1), ?, 1, 1, 0, 96.00, 0)"));
    Statement bourseIndiv(tr, QStringLiteral("insert into BOURSE_INDIV (ID, INDIVIDU, REMISE_PRINCIPE, PAYE_EXCEDANT) "
                                             "values (gen_id(BOURSE_INDIV, 1), ?, 20, 0)"));
    Statement aide(tr, QStringLiteral("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE) "
                                      "values (gen_id(AIDE_INDIV, 1), 1, ?, 15.00, ?, 2024)"));
    const auto porteMonnaie = [&](int individu, int service, QVariant sousService, int trimestre, double anterieur,
                                  double paye) {
      pm.setParam(0, individu);
      pm.setParam(1, service);
      pm.setParam(2, sousService);
      pm.setParam(3, trimestre);
      pm.setParam(4, anterieur);
      pm.setParam(5, paye);
      pm.execute();
    };
    for (int n = 0; n < ids.size(); ++n) {
      const int i = ids[n];
      porteMonnaie(i, 1, 1, 1, 0, 150.0);
      porteMonnaie(i, 1, 1, 2, n % 7 - 3, 100.0 + n % 50);
      porteMonnaie(i, 1, 2, 2, 2.5, n % 3 * 10.0);
      porteMonnaie(i, 2, QVariant(), 0, 0, n % 2 * 5.0);
      if (n % 10 == 0) porteMonnaie(i, 1, 2, 3, 0, 20.0);
      if (n % 4 == 0) {
        bourse.setParam(0, i);
        bourse.execute();
        bourseIndiv.setParam(0, i);
        bourseIndiv.execute();
      }
      if (n % 5 == 0)
        for (int trimestre : {2, 3}) {
          aide.setParam(0, i);
          aide.setParam(1, trimestre);
          aide.execute();
        }
    }
    tr.commit();
  }
  att->detach();
}

// The money of the generated individuals (those with a badge from 100000):
// restaurant wallets of the current quarter (2024 T2) and of the closed
// first quarter, the products wallet of the year, a receipt on the flat
// rate with its line, and a national scholarship for one in five. The
// tariffs and products are the school's (its regimes, the division's fees).
inline void ajouterFinances(const QString& path) {
  ConnectionOptions options;
  options.database = path;
  std::unique_ptr<Attachment> att = Attachment::attach(options);
  {
    Transaction tr(*att);
    QList<int> ids;
    {
      Statement sel(tr, QStringLiteral("select ID from INDIVIDU where BADGE >= 100000 order by ID"));
      sel.open();
      while (sel.next()) ids << sel.value(0).toInt();
    }
    Statement pm(tr, QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE,"
                                    " PAYE, PREPAIEMENT, RESPECT_REGIME) values (?, ?, ?, ?, ?, 2024, ?, 1, 1)"));
    Statement fin(tr, QStringLiteral("insert into FINANCES (ID, INDIVIDU, MONTANT, DATE_ENCAISSEMENT, MODE, TYPE_ENREG,"
                                     " TRIMESTRE, ANNEE, SUPPRESSION, NON_MODIFIABLE) values (?, ?, 50, "
                                     "'2025-01-10 10:00:00', 2, 1, 2, 2024, 0, 0)"));
    Statement ven(tr, QStringLiteral("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT, PRELEVEMENT,"
                                     " SUPPRESSION, VENTIL_ON) values (?, ?, ?, 50, 0, 0, 0)"));
    Statement bou(tr, QStringLiteral("insert into BOURSES (ID, INDIVIDU, BOURSE, AUTRE_BOURSE, ACTIF, PAYE, MONTANT,"
                                     " TRAITER) values (?, ?, 1, 0, 1, 0, 105, 0)"));
    int id = 2000000;
    for (int n = 0; n < ids.size(); ++n) {
      const int individu = ids[n];
      const int forfait = ++id;
      auto wallet = [&](int pmId, QVariant service, QVariant sousService, QVariant trimestre, int paye) {
        pm.setParam(0, pmId);
        pm.setParam(1, individu);
        pm.setParam(2, service);
        pm.setParam(3, sousService);
        pm.setParam(4, trimestre);
        pm.setParam(5, paye);
        pm.execute();
      };
      wallet(forfait, 1, 1, 2, 0);
      wallet(++id, 1, 2, 2, 10);
      wallet(++id, 1, 1, 1, 150);
      wallet(++id, 1, 2, 1, 5);
      wallet(++id, 2, QVariant(), QVariant(), 20);
      const int recu = ++id;
      fin.setParam(0, recu);
      fin.setParam(1, individu);
      fin.execute();
      ven.setParam(0, recu);
      ven.setParam(1, recu);
      ven.setParam(2, forfait);
      ven.execute();
      if (n % 5 == 0) {
        bou.setParam(0, ++id);
        bou.setParam(1, individu);
        bou.execute();
      }
    }
    tr.commit();
  }
  att->detach();
}
