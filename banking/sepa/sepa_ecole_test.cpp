// The sample school as a new user finds it: the payers of its direct-debit
// pupils pass the bank check, their automatic debits are made, and the SEPA
// debit file of those receipts (two payers of one pupil) is a sound
// pain.008.001.02 document.
#include "app/data/cdm2_test_support.h"
#include "banking/prelevement_auto.h"
#include "banking/sepa/controle_sepa.h"
#include "banking/sepa/schema_sepa_test.h"
#include "banking/sepa/sepa_virement.h"
#include "foundation/common/bank_settings.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

// Monday 20 January 2025.
const DateTime Maintenant = DateTime::fromDateTime(2025, 1, 20, 10, 30, 0);

class EcoleDebitsTest : public Cdm2Test {
protected:
  void SetUp() override {
    Cdm2Test::SetUp();
    if (HasFatalFailure()) return;
    // The debit payer and the second payer in use, as for BERNARD Emma's parents.
    exec(U("update PARAMETRES_GENERAUX set RESPONSABLE_PRELEV = 1, RESPONSABLE_PRELEV2 = 1"));
    module();
    centraux = creerModulesCentraux();
    banque = std::make_unique<ScopedBankSettings>(true);
  }
  void TearDown() override {
    banque.reset();
    Cdm2Test::TearDown();
  }
  std::unique_ptr<ScopedBankSettings> banque;
  ClockScope horloge{Maintenant};
};

TEST_F(EcoleDebitsTest, TheSchoolsPayersPassTheBankCheckAndTheirDebitsMakeASoundFile) {
  QStringList anomalies;
  ServicesPrelevement sp;
  sp.AfficherLignes = [&](const QString& caption, const QString&, const QStringList& lignes) {
    if (caption.startsWith(U("Liste des anomalies")) || caption == U("Anomalies")) anomalies << lignes;
  };
  TPrelevementAuto run(sp);
  run.Initialiser();
  // Every guardian paying by direct debit: no account is refused.
  for (int individu : {Ecole::Individu::MartinLea, Ecole::Individu::BernardEmma}) {
    TPrelevementIndiv p(run.Contexte);
    run.Contexte.ResponsablePrelev = run.Contexte.ResponsablePrelev2 = true;
    p.Verifier(individu);
    for (TAnomaliePaiement a : p.Anomalies)
      EXPECT_NE(NomAnomaliePaiement(a), U("RIB_IBAN_Incorrect")) << individu;
  }
  TPrelevementIndiv emma(run.Contexte);
  EXPECT_TRUE(emma.Verifier(Ecole::Individu::BernardEmma)) << emma.GetAnomalies().join(U("\n")).toStdString();
  // Her debit, shared by her two parents: what her flat rate owes, 500.00 carried from the last quarter.
  exec(U("update PORTE_MONNAIE set PRELEV_MT_FIXE = 1, SOLDE_ANTERIEUR = -500 where INDIVIDU = ? and SERVICE = 1"),
       {Ecole::Individu::BernardEmma});
  TChoixPrelevement c;
  c.Forfait = c.Ticket = c.Produits = c.Cafeteria = c.Photocopie = true;
  c.Simulation = false;
  c.NumPrelevForfait = 2;
  c.Debut = DateTime::fromDate(2025, 1, 6);
  c.Fin = DateTime::fromDate(2025, 1, 17);
  c.Condition = U("INDIVIDU.ID = ") + QString::number(Ecole::Individu::BernardEmma);
  prompts.answers.push_back(MsgButton::Oui);
  EXPECT_EQ(run.Executer(c), TPrelevementAuto::Issue::Termine)
      << anomalies.join(U("\n")).toStdString() << run.Erreurs.join(U("\n")).toStdString()
      << run.Anomalies.join(U("\n")).toStdString() << run.Resultat.join(U("\n")).toStdString();
  EXPECT_EQ(scalar(U("select count(*) from FINANCES where INDIVIDU = ? and MODE = 4"), {Ecole::Individu::BernardEmma})
                .toInt(),
            2);

  // The SEPA debit file of the day's receipts.
  const QString dossier = tmp.filePath(U("banque"));
  QDir().mkpath(dossier);
  TSEPAVirement sepa(*db);
  const TParametresSEPA p = sepa.ChargerEtablissement(Ecole::Etablissement::Lycee);
  TSaisieSEPA s;
  s.Type = TTypeDisquette::FinancesPrelevements;
  s.Dossier = dossier;
  s.NomRemettant = p.NomRemettant;
  s.NumeroEtablissement = p.NumeroEtablissement;
  s.NomDFT = p.NomDFT;
  s.BICDFT = p.BICDFT;
  s.BICEtab = p.BICEtab;
  s.IBANDFT = p.IBANDFT;
  s.IBANEtab = p.IBANEtab;
  s.ICS = p.ICS;
  s.IdentPartenaire = p.IdentPartenaire;
  s.DateReglement = Maintenant.datePart().addDays(6);
  s.Etablissement = Ecole::Etablissement::Lycee;
  s.Conditions = TSEPAVirement::ConditionsSQL({U("INDIVIDU.ETABLISSEMENT in (1)")}, Maintenant.datePart(),
                                              Maintenant.datePart());
  const TResultatSEPA r = sepa.Executer(s);
  ASSERT_FALSE(r.FichierFirst.isEmpty());
  QFile f(r.FichierFirst);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray doc = f.readAll();
  const QString texte = QString::fromUtf8(doc);
  EXPECT_EQ(ValiderSchemaSEPA(doc, true), QStringList());
  EXPECT_EQ(sepa::Controler(doc), QStringList());
  EXPECT_TRUE(texte.contains(U("<NbOfTxs>2</NbOfTxs>")));
  EXPECT_TRUE(texte.contains(U("<Id>FR72ZZZ123456</Id>")));
  EXPECT_TRUE(texte.contains(U("<MndtId>RUM0000005A</MndtId>")) && texte.contains(U("<MndtId>RUM0000005B</MndtId>")));
  EXPECT_TRUE(texte.contains(U("<IBAN>FR7618206000010555566667776</IBAN>")));
  EXPECT_TRUE(texte.contains(U("<IBAN>FR7620041000010222233334460</IBAN>")));
  EXPECT_TRUE(texte.contains(U("<IBAN>FR7610071750000000200067802</IBAN>"))) << "the treasury account";
}

}  // namespace
