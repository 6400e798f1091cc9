// The two direct-debit payers of the individual's file on the school with
// the direct-debit pupils (two payers switched on): the pair beside the
// guardian frames of the two debit pages, then alone; and a pupil given two
// payers at 60/40 through the file's frames whose mandates and debit (up to
// the SEPA file) name both payers, their shares and their own mandates.
#include "banking/responsables_prelevement_fiche.h"
#include "app/data/cdm2_test_support.h"
#include "banking/mandat_sepa.h"
#include "banking/prelevement_auto.h"
#include "banking/sepa/controle_sepa.h"
#include "banking/sepa/sepa_virement.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/constants.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/bank_edits.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/modal_script.h"
#include "individuals/responsables/frame_responsable.h"
#include "individuals/responsables/frame_responsable_list.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/testing/school_prelevements.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>

namespace {

namespace P = Ecole::Prelevements;

// A pupil of the direct-debit tests without debit payer yet: tickets owing
// 100.00 on debit ("Solde"), both mandates signed on 3 September 2024.
constexpr int Zoe = 650000;
// Valid identifiers of the payers and of the school's accounts.
const QString IbanSophie = QStringLiteral("FR7618206000010555566667776");   // AGRIFRPP882
const QString IbanThomas = QStringLiteral("FR7630004008210001234567849");   // PSSTFRPPLYO
const QString IbanEtab = QStringLiteral("FR7620041000010123456789063");
const QString IbanDFT = QStringLiteral("FR7630006000011234567890189");
const QString Ics = QStringLiteral("FR92ZZZ650000");

// Monday 20 January 2025.
const DateTime Maintenant = DateTime::fromDateTime(2025, 1, 20, 10, 30, 0);

ReglagesResponsables deuxPayeurs() {
  ReglagesResponsables r;
  r.Prelevement = true;
  r.DeuxPrelevements = true;
  return r;
}

class ResponsablesPrelevementTest : public Cdm2Test {
protected:
  void prepare() override {
    P::Ajouter(*db);
    exec(QStringLiteral(
        "insert into INDIVIDU (ID, NOM, PRENOM, BADGE, MODELEBADGE, DIVISION, REGIME, STATUT, ETABLISSEMENT, "
        "RESPONSABLE, RUM, DATE_RUM, RUM2, DATE_RUM2) values (650000, 'DEUXPAYEURS', 'Zoé', 650000, 0, 1, 16001, 1, 1, "
        "16000, 'RUM-650000', '2024-09-03', 'RUM2-650000', '2024-09-03')"));
    exec(QStringLiteral(
        "insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, SOLDE_ANTERIEUR, PAYE, "
        "CONSOMME, RESPECT_REGIME, PREPAIEMENT, PRELEVEMENT, PRELEV_MT_FIXE, ISCLOTURER) "
        "values (650000, 650000, 1, 2, 2, 2024, 0, 0, 100.00, 1, 1, 1, 2, 0)"));
  }
  void SetUp() override {
    Cdm2Test::SetUp();
    if (HasFatalFailure()) return;
    module();
    centraux = creerModulesCentraux();
    banque = std::make_unique<ScopedBankSettings>(true);
    cdm2->IndividuCDS.Open();
    fenetre = std::make_unique<QWidget>();
    new QVBoxLayout(fenetre.get());
    liste = std::make_unique<TFrameResponsableList>();
    EnregistrerResponsablesPrelevement(&paire);
  }
  void TearDown() override {
    EnregistrerResponsablesPrelevement(nullptr);
    liste.reset();
    fenetre.reset();
    banque.reset();
    Cdm2Test::TearDown();
  }
  // The file's guardian frames: first guardian and the two debit pages.
  void frames() {
    for (const char* c : {"responsable", "responsable_prelev", "RESPONSABLE_PRELEV2"}) {
      auto* f = new TFrameResponsable(fenetre.get(), deuxPayeurs());
      fenetre->layout()->addWidget(f);
      liste->AjouterFrame(f, QString::fromLatin1(c));
    }
  }
  void individu(int id) {
    cdm2->IndividuCDS.Close();
    cdm2->IndividuCDS.Open();
    ASSERT_TRUE(cdm2->IndividuCDS.Locate(QStringLiteral("ID"), id));
  }
  TZylClientDataSet& ligne(int payeur) { return *paire.Dataset(payeur); }
  QString champ(int payeur, const char* colonne) {
    return ligne(payeur).FieldByName(QString::fromLatin1(colonne)).AsString();
  }
  // The file's validation: the guardians, then the individual, one transaction.
  void valider() {
    WriteGuard::run(*GlobalSQLConnection(), [&] {
      liste->Enregistrer();
      cdm2->IndividuCDS.Post();
      if (cdm2->IndividuCDS.ChangeCount() > 0) ASSERT_EQ(cdm2->IndividuCDS.ApplyUpdates(0), 0);
    });
  }
  QString responsable(int id, const char* colonnes) {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(QStringLiteral("select ") + QString::fromLatin1(colonnes) + QStringLiteral(" from RESPONSABLE where ID = ") +
               QString::number(id));
    QStringList out;
    for (int i = 0; i < ds.FieldCount(); ++i) out << ds.Fields(i).AsString();
    return out.join(QLatin1Char(' '));
  }

  // Zoé's debit receipts, "amount account mandate BIC" each.
  QStringList recus() {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(QStringLiteral("select MONTANT, RIB, RUM, BIC from FINANCES where INDIVIDU = 650000 and TYPE_ENREG = 1 "
                              "order by ID"));
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
      out << ds.Fields(0).AsMoney().toString(2) + U(" ") + ds.Fields(1).AsString() + U(" ") + ds.Fields(2).AsString() +
                 U(" ") + ds.Fields(3).AsString();
    return out;
  }

  // Zoé given her two payers through the file's frames, the first one's
  // share typed in the rate dialog (none: the shares as made).
  void deuxPayeursParLaFiche(std::optional<int> tauxPremier) {
    frames();
    individu(Zoe);
    liste->Charger();
    cdm2->IndividuCDS.Edit();
    liste->EditerOuCreer(false);
    TFrameResponsable* premier = liste->ParType(3);
    TFrameResponsable* second = liste->ParType(4);
    const auto saisir = [](TFrameResponsable* f, const QString& nom, const QString& iban, const QString& bic) {
      f->Dataset()->FieldByName(QStringLiteral("RESPONSABLE")).SetAsString(nom);
      f->Dataset()->FieldByName(QStringLiteral("BIC")).SetAsString(bic);
      f->Dataset()->FieldByName(QStringLiteral("MODE")).SetAsInteger(4);
      f->AfficherRIB(iban, false);
    };
    saisir(premier, U("DEUXPAYEURS SOPHIE"), IbanSophie, U("AGRIFRPP882"));
    saisir(second, U("DEUXPAYEURS THOMAS"), IbanThomas, U("PSSTFRPPLYO"));
    if (tauxPremier) {
      ModalScript script;
      script.then("TGetValeurForm", [t = *tauxPremier](QWidget* w) {
        child<QSpinBox>(w, "SpinEdit")->setValue(t);
        child<QPushButton>(w, "Valider")->click();
      });
      premier->ButtonTaux->click();
      EXPECT_EQ(script.pending(), 0);
    }
    liste->Verifier();
    valider();
  }

  // Zoé's debit of today, for real.
  void prelever() {
    prompts.answers.push_back(MsgButton::Oui);
    TPrelevementAuto run(ServicesPrelevement{});
    run.Initialiser();
    TChoixPrelevement c;
    c.Ticket = true;
    c.Simulation = false;
    c.NumPrelevForfait = 2;
    c.Debut = c.Fin = Maintenant.datePart();
    c.Condition = U("INDIVIDU.ID = 650000");
    ASSERT_EQ(run.Executer(c), TPrelevementAuto::Issue::Termine) << run.Erreurs.join(U("\n")).toStdString();
  }

  // The bank's debit file of Zoé's receipts (checked against the schema):
  // one "amount mandate mandate-date BIC name IBAN" per transaction.
  QStringList debitsDuFichier(QByteArray& xml) {
    const QString dossier = tmp.filePath(U("banque"));
    QDir().mkpath(dossier);
    TSaisieSEPA s;
    s.Type = TTypeDisquette::FinancesPrelevements;
    s.Dossier = dossier;
    s.NomRemettant = U("Lycée Jean Moulin");
    s.NumeroEtablissement = U("0750001A");
    s.NomDFT = U("DRFIP PARIS");
    s.BICDFT = U("PSSTFRPPPAR");
    s.BICEtab = U("PSSTFRPPNCE");
    s.IBANDFT = IbanDFT;
    s.IBANEtab = IbanEtab;
    s.ICS = Ics;
    s.IdentPartenaire = U("604918QT");
    s.DateReglement = Maintenant.datePart().addDays(5);
    s.Etablissement = Ecole::Etablissement::Lycee;
    s.Conditions = TSEPAVirement::ConditionsSQL({U("INDIVIDU.ID = 650000")}, Maintenant.datePart(), Maintenant.datePart());
    ServicesSEPA services;
    QStringList messages;
    services.Message = [&](const QString& m) { messages << m; };
    services.AfficherLignes = [&](const QString& t, const QString& m, const QStringList& l) {
      messages << t + U(" | ") + m + U(" | ") + l.join(U(" / "));
    };
    TSEPAVirement sepa(*db, services);
    const TResultatSEPA r = sepa.Executer(s);
    if (r.FichierFirst.isEmpty()) {
      ADD_FAILURE() << messages.join(U("\n")).toStdString();
      return {};
    }
    QFile fichier(r.FichierFirst);
    if (!fichier.open(QIODevice::ReadOnly)) {
      ADD_FAILURE() << "no file " << r.FichierFirst.toStdString();
      return {};
    }
    xml = fichier.readAll();
    EXPECT_TRUE(sepa::Controler(xml).isEmpty());
    QStringList debits;
    const QRegularExpression tx(QStringLiteral(
        "<DrctDbtTxInf>.*?<InstdAmt Ccy=\"EUR\">([0-9.]+)</InstdAmt>.*?<MndtId>([^<]+)</MndtId>.*?<DtOfSgntr>([^<]+)"
        "</DtOfSgntr>.*?<BIC>([^<]+)</BIC>.*?<Dbtr>\\s*<Nm>([^<]+)</Nm>.*?<IBAN>([^<]+)</IBAN>.*?</DrctDbtTxInf>"),
                                QRegularExpression::DotMatchesEverythingOption);
    for (auto it = tx.globalMatch(QString::fromUtf8(xml)); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      debits << QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5), m.captured(6)}
                    .join(QLatin1Char(' '));
    }
    return debits;
  }

  TResponsablesPrelevementFiche paire{deuxPayeurs()};
  std::unique_ptr<ScopedBankSettings> banque;
  std::unique_ptr<QWidget> fenetre;
  std::unique_ptr<TFrameResponsableList> liste;
};

// ------------------------------------------------------------------ beside the frames

// A new pupil: each debit row made once (by its frame), with the full share
// for the first payer, none for the second, and no letters for either.
TEST_F(ResponsablesPrelevementTest, NewRowsAreMadeOnceWithTheFullShareAndItsComplement) {
  frames();
  individu(Zoe);
  liste->Charger();
  cdm2->IndividuCDS.Edit();
  liste->EditerOuCreer(true);
  const int id1 = cdm2->IndividuCDS.FieldByName(QStringLiteral("RESPONSABLE_PRELEV")).AsInteger();
  const int id2 = cdm2->IndividuCDS.FieldByName(QStringLiteral("RESPONSABLE_PRELEV2")).AsInteger();
  EXPECT_NE(id1, 0);
  EXPECT_NE(id2, 0);
  EXPECT_NE(id1, id2);
  EXPECT_EQ(ligne(1).FieldByName(QStringLiteral("ID")).AsInteger(), id1);
  EXPECT_EQ(ligne(2).FieldByName(QStringLiteral("ID")).AsInteger(), id2);
  EXPECT_EQ(champ(1, "prelevement_taux_pourcent"), U("100"));
  EXPECT_EQ(champ(2, "prelevement_taux_pourcent"), U("0"));
  EXPECT_EQ(champ(1, "NoPrintCourrier"), U("1"));
  EXPECT_EQ(champ(2, "NoPrintCourrier"), U("1"));
  // A second pass on rows already in edit makes nothing more.
  paire.EditerOuCreer(false);
  EXPECT_EQ(ligne(1).FieldByName(QStringLiteral("ID")).AsInteger(), id1);
  EXPECT_EQ(ligne(2).FieldByName(QStringLiteral("ID")).AsInteger(), id2);
  // Cancelled: nothing written, both rows' pending changes gone.
  liste->Annuler();
  cdm2->IndividuCDS.Cancel();
  EXPECT_FALSE(ligne(1).IsEditing());
  EXPECT_FALSE(ligne(2).IsEditing());
  EXPECT_EQ(ligne(1).ChangeCount() + ligne(2).ChangeCount(), 0);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from RESPONSABLE where ID in (?, ?)"), {id1, id2}).toInt(), 0);
}

// A new payer beside an existing one takes the complement of his share:
// the two always make 100, the existing one keeps his.
TEST_F(ResponsablesPrelevementTest, ANewPayerTakesTheComplementOfTheOthersShare) {
  struct Cas {
    const char* colonne;  // the existing payer's column
    int existant;         // his rank
    const char* attendus; // first's share, second's share
  };
  for (const Cas& c : {Cas{"RESPONSABLE_PRELEV2", 2, "70 30"}, Cas{"RESPONSABLE_PRELEV", 1, "60 40"}}) {
    SCOPED_TRACE(c.colonne);
    // Claude has 30 %, Brigitte 60 %.
    const int existant = c.existant == 2 ? P::Responsable::Claude : P::Responsable::Brigitte;
    exec(QStringLiteral("update INDIVIDU set RESPONSABLE_PRELEV = null, RESPONSABLE_PRELEV2 = null where ID = ?"), {Zoe});
    exec(QStringLiteral("update INDIVIDU set ") + QString::fromLatin1(c.colonne) + QStringLiteral(" = ? where ID = ?"),
         {existant, Zoe});
    individu(Zoe);
    paire.Charger();
    cdm2->IndividuCDS.Edit();
    paire.EditerOuCreer(false);
    EXPECT_EQ(ligne(3 - c.existant).State(), DataSetState::Insert);
    EXPECT_EQ(ligne(c.existant).State(), DataSetState::Edit);
    EXPECT_EQ(champ(1, "prelevement_taux_pourcent") + U(" ") + champ(2, "prelevement_taux_pourcent"),
              QString::fromLatin1(c.attendus));
    paire.Annuler();
    cdm2->IndividuCDS.Cancel();
  }
}

// The bank groups of both debit pages follow the school-life lock of the
// finances; a browsed file leaves them read-only; the finances opened.
TEST_F(ResponsablesPrelevementTest, TheBankGroupsOfBothPagesFollowTheLock) {
  frames();
  ReglagesResponsables verrou = deuxPayeurs();
  verrou.VerrouFinances = 1;
  TResponsablesPrelevementFiche verrouillee(verrou);
  QList<QGroupBox*> groupes;
  for (int type : {3, 4}) groupes << liste->ParType(type)->GroupBoxFinances;
  const auto etats = [&] {
    QStringList out;
    for (QGroupBox* g : groupes) out << QStringLiteral("%1/%2").arg(g->isEnabled()).arg(Tag(g));
    return out.join(QLatin1Char(' '));
  };
  verrouillee.ActiverSaisie(true, false);
  EXPECT_EQ(etats(), U("0/-10 0/-10"));
  verrouillee.ActiverSaisie(false, false);
  EXPECT_EQ(etats(), U("1/0 1/0"));
  verrouillee.ActiverSaisie(false, true);
  EXPECT_EQ(etats(), U("0/0 0/0"));
  verrouillee.ActiverFinances();
  EXPECT_EQ(etats(), U("1/0 1/0"));
}

// ------------------------------------------------------------------ the pair alone

// Without frames the pair loads, checks and writes both rows itself, in one
// transaction: a refused second row leaves the first one as it was.
TEST_F(ResponsablesPrelevementTest, BothRowsAreWrittenTogetherOrNotAtAll) {
  exec(QStringLiteral("create exception E_PAYEUR2 'payeur 2 refusé'"));
  exec(QStringLiteral("create trigger T_PAYEUR2 for RESPONSABLE before update as begin "
                      "if (new.ADRESSE1 = '13 rue Neuve') then exception E_PAYEUR2; end"));
  individu(P::Individu::Basile);
  paire.Charger();
  EXPECT_EQ(champ(1, "RESPONSABLE"), U("PRELEV Brigitte"));
  EXPECT_EQ(champ(2, "RESPONSABLE"), U("PRELEV Bernard"));
  EXPECT_EQ(paire.BICChange(1).BIC(), U("AGRIFRPP882"));
  EXPECT_EQ(paire.BICChange(2).RIB(), U("FR7630004008210001234567849"));
  paire.EditerOuCreer(false);
  ligne(1).FieldByName(QStringLiteral("ADRESSE1")).SetAsString(U("12 rue Neuve"));
  ligne(2).FieldByName(QStringLiteral("ADRESSE1")).SetAsString(U("13 rue Neuve"));
  EXPECT_NO_THROW(paire.Verifier());
  try {
    paire.Enregistrer();
    ADD_FAILURE() << "the refusal was not reported";
  } catch (const Error& e) {
    EXPECT_TRUE(e.message().startsWith(U("Impossible d'enregistrer les responsables des prélèvements : ")))
        << e.message().toStdString();
  }
  EXPECT_EQ(responsable(P::Responsable::Brigitte, "ADRESSE1"), U("2 rue des Prés"));
  EXPECT_EQ(responsable(P::Responsable::Bernard, "ADRESSE1"), U("3 rue des Prés"));

  // Put right, both go.
  ligne(2).Edit();
  ligne(2).FieldByName(QStringLiteral("ADRESSE1")).SetAsString(U("14 rue Neuve"));
  paire.Enregistrer();
  EXPECT_EQ(responsable(P::Responsable::Brigitte, "ADRESSE1"), U("12 rue Neuve"));
  EXPECT_EQ(responsable(P::Responsable::Bernard, "ADRESSE1"), U("14 rue Neuve"));
}

// The check names the payer's bad identifier or BIC; the settings without a
// second payer leave everything alone.
TEST_F(ResponsablesPrelevementTest, TheCheckAndTheSettingsWithoutSecondPayer) {
  exec(QStringLiteral("update RESPONSABLE set RIB = 'FR7630004008210001234567848' where ID = ?"), {P::Responsable::Bernard});
  individu(P::Individu::Basile);
  paire.Charger();
  paire.EditerOuCreer(false);
  try {
    paire.Verifier();
    ADD_FAILURE() << "an invalid IBAN was taken";
  } catch (const TSaisieException& e) {
    EXPECT_EQ(e.message(), U("l'IBAN du responsable est invalide"));
    EXPECT_EQ(e.NomControle(), U("RESPONSABLE_PRELEV2"));
  }
  ligne(2).FieldByName(QStringLiteral("RIB")).SetAsString(IbanThomas);
  ligne(1).FieldByName(QStringLiteral("BIC")).SetAsString(U("AGRI"));
  EXPECT_THROW(paire.Verifier(), TSaisieException);
  paire.Annuler();

  ReglagesResponsables un = deuxPayeurs();
  un.DeuxPrelevements = false;
  TResponsablesPrelevementFiche seul(un);
  EXPECT_FALSE(seul.Actif());
  ligne(1).Close();
  seul.Charger();
  seul.EditerOuCreer(true);
  EXPECT_FALSE(ligne(1).Active());
}

// Shares stored that do not make 100 (60/30, 70/40) are refused at the
// file's check, naming both payers and their shares, with or without the
// debit pages' frames: nothing is written (the debit run would take them as
// proportions of their sum while the file shows them as they are). 60/40
// saves.
TEST_F(ResponsablesPrelevementTest, SharesThatDoNotMake100AreRefusedNamingBothPayers) {
  struct Cas {
    int premier, second;
    const char* refus;  // empty: saved
  };
  const Cas cas[] = {
      {60, 30, "Les parts des deux responsables des prélèvements doivent faire 100 % : PRELEV Brigitte 60 % et "
               "PRELEV Bernard 30 % font 90 %. Corrigez le taux de l'un d'eux."},
      {70, 40, "Les parts des deux responsables des prélèvements doivent faire 100 % : PRELEV Brigitte 70 % et "
               "PRELEV Bernard 40 % font 110 %. Corrigez le taux de l'un d'eux."},
      {60, 40, ""},
  };
  for (bool avecFrames : {false, true}) {
    if (avecFrames) frames();
    for (const Cas& c : cas) {
      SCOPED_TRACE(QStringLiteral("%1/%2%3").arg(c.premier).arg(c.second).arg(avecFrames ? " frames" : "").toStdString());
      exec(QStringLiteral("update RESPONSABLE set PRELEVEMENT_TAUX_POURCENT = ?, ADRESSE1 = '2 rue des Prés' where ID = ?"),
           {c.premier, P::Responsable::Brigitte});
      exec(QStringLiteral("update RESPONSABLE set PRELEVEMENT_TAUX_POURCENT = ? where ID = ?"),
           {c.second, P::Responsable::Bernard});
      individu(P::Individu::Basile);
      liste->Charger();
      cdm2->IndividuCDS.Edit();
      liste->EditerOuCreer(false);
      ligne(1).FieldByName(QStringLiteral("ADRESSE1")).SetAsString(U("12 rue Neuve"));
      if (*c.refus) {
        try {
          liste->Verifier();
          ADD_FAILURE() << "shares of " << c.premier + c.second << " % were taken";
        } catch (const TSaisieException& e) {
          EXPECT_EQ(e.message(), U(c.refus));
          // The first payer's rate button, that sets both shares; without it, his row's name.
          if (avecFrames) EXPECT_EQ(e.Controle(), liste->ParType(3)->ButtonTaux);
          else EXPECT_EQ(e.NomControle(), U("RESPONSABLE_PRELEV"));
        }
        liste->Annuler();
        cdm2->IndividuCDS.Cancel();
        EXPECT_EQ(responsable(P::Responsable::Brigitte, "ADRESSE1, PRELEVEMENT_TAUX_POURCENT"),
                  U("2 rue des Prés ") + QString::number(c.premier));
      } else {
        EXPECT_NO_THROW(liste->Verifier());
        valider();
        EXPECT_EQ(responsable(P::Responsable::Brigitte, "ADRESSE1, PRELEVEMENT_TAUX_POURCENT"), U("12 rue Neuve 60"));
        EXPECT_EQ(responsable(P::Responsable::Bernard, "PRELEVEMENT_TAUX_POURCENT"), U("40"));
      }
    }
  }
}

// ------------------------------------------------------------------ from the file to the bank

// Zoé is given two payers through the file's frames, 60 % and 40 % by the
// rate dialog; the debit splits her 100.00 between them and the SEPA debit
// file names each with his account, BIC, share and own mandate.
TEST_F(ResponsablesPrelevementTest, TwoPayersAt60And40ReachTheDebitFileWithTheirOwnMandates) {
  ClockScope horloge(Maintenant);
  deuxPayeursParLaFiche(60);

  const int id1 = scalar(QStringLiteral("select RESPONSABLE_PRELEV from INDIVIDU where ID = ?"), {Zoe}).toInt();
  const int id2 = scalar(QStringLiteral("select RESPONSABLE_PRELEV2 from INDIVIDU where ID = ?"), {Zoe}).toInt();
  EXPECT_EQ(responsable(id1, "RESPONSABLE, TIRE_BENEFICIAIRE, RIB, BIC, PRELEVEMENT_TAUX_POURCENT, NOPRINTCOURRIER"),
            U("DEUXPAYEURS SOPHIE DEUXPAYEURS SOPHIE ") + IbanSophie + U(" AGRIFRPP882 60 1"));
  EXPECT_EQ(responsable(id2, "RESPONSABLE, TIRE_BENEFICIAIRE, RIB, BIC, PRELEVEMENT_TAUX_POURCENT, NOPRINTCOURRIER"),
            U("DEUXPAYEURS THOMAS DEUXPAYEURS THOMAS ") + IbanThomas + U(" PSSTFRPPLYO 40 1"));

  // The mandate form of each rank prints its payer with its own mandate.
  for (int payeur : {1, 2}) {
    TOptionsMandat o;
    o.Individu = Zoe;
    o.Payeur = payeur;
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.SetCommandText(TMandatPrelevSEPA::Requete(o));
    ds.Params().ParamByName(U("INDIVIDU")).SetAsInteger(Zoe);
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 1) << payeur;
    EXPECT_EQ(ds.FieldByName(U("RUM")).AsString() + U(" ") + ds.FieldByName(U("IBAN")).AsString() + U(" ") +
                  ds.FieldByName(U("RESPONSABLENOM")).AsString(),
              payeur == 1 ? U("RUM-650000 ") + IbanSophie + U(" DEUXPAYEURS SOPHIE")
                          : U("RUM2-650000 ") + IbanThomas + U(" DEUXPAYEURS THOMAS"));
  }

  // The debit run reads them as its two payers.
  prelever();
  EXPECT_EQ(recus(), (QStringList{U("60.00 ") + IbanSophie + U(" RUM-650000 AGRIFRPP882"),
                                  U("40.00 ") + IbanThomas + U(" RUM2-650000 PSSTFRPPLYO")}));

  // The bank's file: both debits, each with its payer, share and mandate.
  QByteArray xml;
  EXPECT_EQ(debitsDuFichier(xml),
            (QStringList{U("60.00 RUM-650000 2024-09-03 AGRIFRPP882 DEUXPAYEURS SOPHIE ") + IbanSophie,
                         U("40.00 RUM2-650000 2024-09-03 PSSTFRPPLYO DEUXPAYEURS THOMAS ") + IbanThomas}))
      << xml.toStdString();
  EXPECT_TRUE(xml.contains("<CtrlSum>100.00</CtrlSum>"));
}

// Two new payers left at 100 % and 0 %: the second one, who pays nothing,
// gets no receipt and no line of the bank's file; a 0.00 receipt already in
// the database (written by an older version) stays out of the file too.
TEST_F(ResponsablesPrelevementTest, APayerAtNoShareGetsNoDebitLine) {
  ClockScope horloge(Maintenant);
  deuxPayeursParLaFiche(std::nullopt);
  const int id2 = scalar(QStringLiteral("select RESPONSABLE_PRELEV2 from INDIVIDU where ID = ?"), {Zoe}).toInt();
  EXPECT_EQ(responsable(id2, "PRELEVEMENT_TAUX_POURCENT"), U("0"));
  prelever();
  EXPECT_EQ(recus(), QStringList{U("100.00 ") + IbanSophie + U(" RUM-650000 AGRIFRPP882")});

  const int recu = scalar(QStringLiteral("select ID from FINANCES where INDIVIDU = ? and TYPE_ENREG = 1"), {Zoe}).toInt();
  exec(QStringLiteral("insert into FINANCES (ID, INDIVIDU, NOM_PRENOM, DATE_ENCAISSEMENT, RECU, TYPE_ENREG, MONTANT, MODE, "
                      "RIB, BIC, RUM, TIRE, SEPA_ISNOTFIRST, COMPENSATION, ORGANISME) select gen_id(FINANCES, 1), INDIVIDU, "
                      "NOM_PRENOM, DATE_ENCAISSEMENT, RECU, TYPE_ENREG, 0, MODE, ?, 'PSSTFRPPLYO', 'RUM2-650000', "
                      "'DEUXPAYEURS THOMAS', SEPA_ISNOTFIRST, COMPENSATION, ORGANISME from FINANCES where ID = ?"),
       {IbanThomas, recu});
  QByteArray xml;
  EXPECT_EQ(debitsDuFichier(xml),
            QStringList{U("100.00 RUM-650000 2024-09-03 AGRIFRPP882 DEUXPAYEURS SOPHIE ") + IbanSophie})
      << xml.toStdString();
  EXPECT_FALSE(xml.contains(">0.00<")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("<CtrlSum>100.00</CtrlSum>"));
}

}  // namespace
