// The Word letters on the school started as the program starts it: the
// merge of DOCX templates (tokens over runs, Word names, headers, photos),
// their conversions and their outputs.
#include "letters/lettre_builder_word.h"
#include "app/data/cdm_test_support.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/photos/data_mod_photos.h"
#include "letters/courriers_test_support.h"
#include "letters/convertisseur_documents.h"
#include "letters/docx_test_support.h"
#include "letters/lettres_dm.h"
#include "letters/paquet_docx.h"
#include "foundation/common/zip_limites.h"
#include "platform/base/errors.h"
#include "platform/db/schema_runner.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/school_word.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

namespace {
using namespace Ecole;

// Fails, naming the package, when LibreOffice is missing: the tests never skip.
QString Soffice() {
  const QString p = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  EXPECT_FALSE(p.isEmpty()) << "soffice is missing: install libreoffice-writer-nogui (scripts/install-deps.sh)";
  return p;
}

// A converter that writes a small file per source and counts its calls.
class ConvertisseurCompteur : public ConvertisseurDocuments {
public:
  int Appels = 0;
  QStringList Convertir(const QStringList& sources, const QString& format, const QString& dossier) override {
    ++Appels;
    QStringList l;
    for (const QString& s : sources) {
      const QString f = QDir(dossier).filePath(QFileInfo(s).completeBaseName() + QLatin1Char('.') + format);
      QFile o(f);
      o.open(QIODevice::WriteOnly);
      o.write("%PDF-1.4 " + QByteArray::number(Appels));
      l << f;
    }
    return l;
  }
};

class WordTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    Word::Ajouter(*db);
    qputenv("VARNOKE_HOME", tmp.path().toLocal8Bit());
    // A LibreOffice profile of the test's own: two programs converting at
    // once never share one.
    auto soffice = std::make_unique<ConvertisseurSoffice>();
    soffice->DossierProfil = tmp.path() + U("/soffice");
    InstallerConvertisseur(std::move(soffice));
    demarrer();
    creer();
    lettres = std::make_unique<TLettresDM>();
    lettres->PdfDirectory = tmp.path() + U("/pdf");
  }
  void TearDown() override {
    InstallerConvertisseur(nullptr);
    InstallerImpressionPdf(nullptr);
    delete DataModPhotos();
    SetDataModPhotos(nullptr);
    BaseCourriers::Liberer();
    lettres.reset();
    CdmTest::TearDown();
  }
  std::unique_ptr<TDMLettreBuilder_Word> builder(int individu) {
    auto b = std::make_unique<TDMLettreBuilder_Word>();
    b->OuvrirCourriers(U(" where INDIVIDU.ID=") + QString::number(individu), QString());
    b->CourriersCDS->First();
    return b;
  }
  QString fichier(const QString& nom, const QByteArray& octets) {
    const QString f = tmp.path() + QLatin1Char('/') + nom;
    QFile o(f);
    o.open(QIODevice::WriteOnly);
    o.write(octets);
    return f;
  }
  // The main part's paragraphs of the letter merged for the individual.
  QStringList fusionner(TDMLettreBuilder_Word& b, const QStringList& corps, const QStringList& entete = {},
                        QStringList* enTete = nullptr) {
    b.DefinirModele(fichier(U("modele.docx"), DocxDeTest(corps, entete)));
    EXPECT_TRUE(b.Fusionner()) << b.DerniereErreur().toStdString();
    if (!b.DocumentOuvert()) return {};
    if (enTete) *enTete = ParagraphesDocx(b.Document().Xml(U("word/header1.xml")));
    return ParagraphesDocx(b.Document().Xml(U("word/document.xml")));
  }
  // A photo database beside the test's files, the program's module on it.
  void basePhotos() {
    const QString chemin = tmp.path() + U("/photosdb/photos.gdb");
    QDir().mkpath(QFileInfo(chemin).path());
    Schema::createPhotosDatabase(TestDb::optionsFor(chemin))->detach();
    SetDataModPhotos(new TDataModPhotos(nullptr, true, TestDb::optionsFor(chemin)));
    ASSERT_TRUE(DataModPhotos()->Connecte);
  }

  std::unique_ptr<TLettresDM> lettres;
};

// ---------------------------------------------------------------- tokens

TEST_F(WordTest, TokensAcrossRunsWordNamesAndBrackets) {
  auto b = builder(Word::Lea);
  QStringList entete;
  const QStringList l = fusionner(*b,
                                  {P({R("[", true), R("NO"), R("M] [PRENOM]")}),  // three runs
                                   P({R("[SOLDEFORF]=[SLD]")}),                   // a long Word name
                                   P({R("[XYZ] et [ NOM ]")}),                    // no value; a trimmed name
                                   P({R("a ] b [ c")}),                           // lone brackets
                                   P({R("[[NOM] [RSP"), R("]")}),                 // a '[' before a token
                                   P({R("[AD1], [CP] [VIL]")})},
                                  {P({R("En-tête de "), R("[NOM]", true)})}, &entete);
  ASSERT_EQ(l.size(), 6);
  EXPECT_EQ(l[0], U("DUPONT Léa"));
  const QStringList soldes = l[1].split(U("="));
  ASSERT_EQ(soldes.size(), 2);
  EXPECT_FALSE(soldes[0].isEmpty());
  EXPECT_EQ(soldes[0], soldes[1]);
  EXPECT_EQ(l[2], U("XYZ et DUPONT"));
  EXPECT_EQ(l[3], U("a ] b [ c"));
  EXPECT_EQ(l[4], U("[DUPONT DUPONT Marc"));
  EXPECT_EQ(l[5], U("12 rue des Écoles, 75005 PARIS"));
  EXPECT_EQ(entete, QStringList{U("En-tête de DUPONT")});

  // The value takes the format of the run of the '[': bold here.
  const pugi::xml_node premier = b->Document().Xml(U("word/document.xml")).select_node("//w:p").node();
  const pugi::xml_node run = premier.select_node(".//w:r[w:t='DUPONT']").node();
  ASSERT_TRUE(run);
  EXPECT_TRUE(run.select_node("w:rPr/w:b"));
  // The package written and read again is the same letter.
  PaquetDocx relu;
  relu.Charger(b->Document().Octets());
  EXPECT_EQ(ParagraphesDocx(relu.Xml(U("word/document.xml"))), l);
}

TEST_F(WordTest, EveryTokenIsReplacedWhateverTheValuesAdd) {
  // Each value adds words: a walk bounded by the template's word count
  // stopped short of the last tokens.
  QStringList corps;
  for (int i = 0; i < 60; ++i) corps << P({R(U("%1 [RSP] [AD1]").arg(i))});
  auto b = builder(Word::Lea);
  const QStringList l = fusionner(*b, corps);
  ASSERT_EQ(l.size(), 60);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(l[i], U("%1 DUPONT Marc 12 rue des Écoles").arg(i)) << i;
}

TEST_F(WordTest, PageTokensAndQuarterTokens) {
  auto b = builder(Word::Lea);
  const QStringList l = fusionner(*b, {P({R("Un[SPG]deux [NPG]")}), P({R("[T1 2024]fin [T1 AB]")})});
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[0], U("Un#deux 1"));  // a page break, then the page field's text
  const pugi::xml_document& xml = b->Document().Xml(U("word/document.xml"));
  EXPECT_TRUE(xml.select_node("//w:instrText[contains(., 'PAGE')]"));
  // A quarter token sets the period and goes; a year that does not read has no value.
  EXPECT_EQ(l[1], U("fin T1 AB"));
  EXPECT_EQ(b->PeriodeLettre().Trimestre, 1);
  EXPECT_EQ(b->PeriodeLettre().Annee, 2024);
}

// ---------------------------------------------------------------- photos

TEST_F(WordTest, PhotoTokensPutTheIndividualsPhotoAtTheirHeight) {
  basePhotos();
  QImage photo(160, 80, QImage::Format_RGB32);  // twice as wide as high
  photo.fill(Qt::darkCyan);
  DataModPhotos()->EnregistrerPhoto(photo, Word::Lea);
  auto b = builder(Word::Lea);
  const QStringList l = fusionner(*b, {P({R("A[PHOTO150]B")}), P({R("[PHOTO]")}), P({R("[PHOTO_I]")})});
  EXPECT_EQ(l, QStringList({U("A<image>B"), U("<image>"), U("<image>")}));
  pugi::xml_document& xml = b->Document().Xml(U("word/document.xml"));
  const pugi::xpath_node_set extents = xml.select_nodes("//wp:extent");
  ASSERT_EQ(extents.size(), 3u);
  struct Cas {
    qint64 cx, cy;
  };
  const Cas attendus[] = {{300 * 12700, 150 * 12700}, {200 * 12700, 100 * 12700}, {200 * 12700, 100 * 12700}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(extents[i].node().attribute("cx").as_llong(), attendus[i].cx) << i;
    EXPECT_EQ(extents[i].node().attribute("cy").as_llong(), attendus[i].cy) << i;
  }
  // Each picture is a PNG of the package, related to the main part.
  const QString rid = QString::fromUtf8(xml.select_node("//a:blip").node().attribute("r:embed").value());
  const pugi::xml_node rel =
      b->Document().Xml(U("word/_rels/document.xml.rels")).select_node(
          (U("//Relationship[@Id='") + rid + U("']")).toUtf8().constData()).node();
  ASSERT_TRUE(rel);
  const QByteArray png = b->Document().Partie(U("word/") + QString::fromUtf8(rel.attribute("Target").value()));
  EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(160, 80));
  EXPECT_TRUE(b->Document().Partie(U("[Content_Types].xml")).contains("Extension=\"png\""));

  // Paul has no photo: the token goes, no picture.
  auto p = builder(Word::Paul);
  EXPECT_EQ(fusionner(*p, {P({R("A[PHOTO150]B")})}), QStringList{U("AB")});
  EXPECT_FALSE(p->Document().Xml(U("word/document.xml")).select_node("//w:drawing"));
}

TEST_F(WordTest, WithoutPhotoDatabaseThePhotoTokenGoes) {
  auto b = builder(Word::Lea);
  EXPECT_EQ(fusionner(*b, {P({R("A[PHOTO120]B")})}), QStringList{U("AB")});
  EXPECT_FALSE(b->Document().Xml(U("word/document.xml")).select_node("//w:drawing"));
  EXPECT_TRUE(b->Document().Partie(U("word/_rels/document.xml.rels")).indexOf("image") < 0);
}

// ---------------------------------------------------------------- templates and failures

// A package that inflates past the documents' ceiling is refused before
// its parts are read into memory, with the reason.
TEST(PaquetDocxLimites, APackageInflatingPastTheCeilingIsRefused) {
  LimitesZip& limites = LimitesZip::Documents();
  const LimitesZip avant = limites;
  struct Remise {
    LimitesZip& l;
    LimitesZip v;
    ~Remise() { l = v; }
  } remise{limites, avant};
  const QByteArray docx = DocxDeTest({P({R(QString(3 << 20, QLatin1Char('a')))})});
  EXPECT_LT(docx.size(), 200 << 10);
  PaquetDocx paquet;
  EXPECT_NO_THROW(paquet.Charger(docx));
  limites = {qint64(1) << 20, qint64(2) << 20};
  try {
    paquet.Charger(docx);
    ADD_FAILURE() << "inflated";
  } catch (const ErreurArchiveTropGrande& e) {
    EXPECT_EQ(e.message(), MessageArchiveTropGrande(U("document Word"), qint64(1) << 20));
  }
}

TEST_F(WordTest, ATemplateThatIsNotAPackageIsConvertedOnce) {
  // The converter gives a package for any source.
  class VersDocx : public ConvertisseurDocuments {
  public:
    int* appels;
    QStringList Convertir(const QStringList& sources, const QString& format, const QString& dossier) override {
      ++*appels;
      const QString f = QDir(dossier).filePath(QFileInfo(sources[0]).completeBaseName() + U(".") + format);
      QDir().mkpath(dossier);
      QFile o(f);
      o.open(QIODevice::WriteOnly);
      o.write(DocxDeTest({P({R("Converti [NOM]")})}));
      return {f};
    }
  };
  int appels = 0;
  auto v = std::make_unique<VersDocx>();
  v->appels = &appels;
  InstallerConvertisseur(std::move(v));
  auto b = builder(Word::Lea);
  const QString rtf = fichier(U("modele.rtf"), "{\\rtf1 Converti [NOM]\\par}");
  b->DefinirModele(rtf);
  b->DefinirModele(rtf);
  EXPECT_EQ(appels, 1);
  EXPECT_EQ(b->NombreConversionsModele, 1);
  ASSERT_TRUE(b->Fusionner());
  EXPECT_EQ(ParagraphesDocx(b->Document().Xml(U("word/document.xml"))), QStringList{U("Converti DUPONT")});

  // Neither a package, RTF nor a compound file: refused, never converted
  // as plain text.
  for (const QByteArray& octets : {QByteArray("Cher [NOM], du texte"), QByteArray("\x00\x01\x02\x03", 4)}) {
    try {
      b->DefinirModele(fichier(U("texte.doc"), octets));
      ADD_FAILURE() << octets.toHex().constData();
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U("Le modèle Word de ce courrier n'est pas un document Word"));
    }
  }
  EXPECT_EQ(appels, 1);
  // The compound file of a ".doc" is converted.
  b->DefinirModele(fichier(U("ancien.doc"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 ancien", 15)));
  EXPECT_EQ(appels, 2);

  // A template that is no package even once converted: the merge fails,
  // the letter is cleared, and the reason is kept.
  b->DefinirModele(fichier(U("vide.docx"), "PK\x03\x04 pas un zip"));
  EXPECT_FALSE(b->Fusionner());
  EXPECT_FALSE(b->DocumentOuvert());
  EXPECT_EQ(b->DerniereErreur(), U("Le document n'est pas un document Word (docx) lisible"));
}

TEST_F(WordTest, APdfWithoutSaveIsReusedOnlyForItsOwnRow) {
  auto* c = new ConvertisseurCompteur;
  InstallerConvertisseur(std::unique_ptr<ConvertisseurDocuments>(c));
  auto b = std::make_unique<TDMLettreBuilder_Word>();
  b->OuvrirCourriers(U(" where INDIVIDU.ID in (604000, 604001)"), U(" order by 1"));
  b->DefinirModele(fichier(U("modele.docx"), DocxDeTest({P({R("[NOM] [PRENOM]")})})));
  b->CourriersCDS->First();
  ASSERT_TRUE(b->Fusionner());
  QString un, deux, trois;
  b->EnregistrerPDF(false, un);
  b->EnregistrerPDF(false, deux);
  EXPECT_EQ(un, deux);
  EXPECT_EQ(c->Appels, 1);
  EXPECT_TRUE(un.startsWith(lettres->PdfDirectory)) << un.toStdString();
  EXPECT_TRUE(QFile::exists(un));
  // The next row's letter: a new file, never the previous individual's.
  b->CourriersCDS->Next();
  ASSERT_TRUE(b->Fusionner());
  b->EnregistrerPDF(false, trois);
  EXPECT_NE(trois, un);
  EXPECT_EQ(c->Appels, 2);
  EXPECT_TRUE(QFileInfo(trois).fileName().startsWith(U("DUPONT_Paul_"))) << trois.toStdString();
}

// A converter that fails: no PDF of the letter can be made.
class ConvertisseurEnEchec : public ConvertisseurDocuments {
public:
  QStringList Convertir(const QStringList&, const QString&, const QString&) override {
    throw Error(QStringLiteral("conversion refusée par le test"));
  }
};

TEST_F(WordTest, AnArchiveWhosePdfCannotBeMadeIsSaid) {
  InstallerConvertisseur(std::make_unique<ConvertisseurEnEchec>());
  BaseCourriers::CreerBase(*ini);
  ini->SaveCourrier = true;
  lettres->OuvrirLettre(Word::Lettre);
  lettres->PrintToPdf = true;
  auto b = builder(Word::Lea);
  b->DefinirModele(fichier(U("modele.docx"), DocxDeTest({P({R("[NOM]")})})));
  ASSERT_TRUE(b->Fusionner());
  b->Archiver();
  BaseCourriers::Liberer();
  EXPECT_TRUE(BaseCourriers::Lignes(*ini).isEmpty());
  EXPECT_TRUE(ui.lastText().startsWith(U("Le courrier n'a pas été archivé : "))) << ui.lastText().toStdString();
  EXPECT_TRUE(ui.lastText().contains(U("conversion refusée par le test"))) << ui.lastText().toStdString();
}

TEST_F(WordTest, TheArchiveGetsAPdfAsAPdfAndADocxAsAWordDocument) {
  InstallerConvertisseur(std::make_unique<ConvertisseurCompteur>());
  BaseCourriers::CreerBase(*ini);
  ini->SaveCourrier = true;
  lettres->OuvrirLettre(Word::Lettre);
  auto b = builder(Word::Lea);
  b->DefinirModele(fichier(U("modele.docx"), DocxDeTest({P({R("[NOM]")})})));
  ASSERT_TRUE(b->Fusionner());
  b->Archiver();
  lettres->PrintToPdf = true;
  b->Archiver();
  ini->SaveCourrier = false;
  b->Archiver();  // not kept
  BaseCourriers::Liberer();
  EXPECT_EQ(BaseCourriers::Lignes(*ini),
            (QStringList{U("604000|DUPONT Léa|Lettre Word DUPONT||1|PK\x03\x04"), U("604000|DUPONT Léa|Lettre Word DUPONT||2|%PDF")}));
  // The archived package is the merged letter.
  auto att = Attachment::attach(BaseCourriers::Options(*ini));
  Transaction tr(*att, Isolation::ReadOnly);
  PaquetDocx p;
  p.Charger(selectValue(tr, U("select WORDFILE from ARCHIVE_COURRIER where ISWORDFILE = 1")).toByteArray());
  tr.commit();
  att->detach();
  EXPECT_EQ(ParagraphesDocx(p.Xml(U("word/document.xml"))), QStringList{U("DUPONT")});
}

// A fake "soffice" on the PATH that fails, then none at all.
TEST_F(WordTest, ConverterFailuresAreReportedWithTheProgramsMessage) {
  const QByteArray chemin = qgetenv("PATH");
  const QString bin = tmp.path() + U("/bin");
  QDir().mkpath(bin);
  QFile script(bin + U("/soffice"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\necho 'Error: source file could not be loaded' >&2\nexit 1\n");
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  auto b = builder(Word::Lea);
  b->DefinirModele(fichier(U("modele.docx"), DocxDeTest({P({R("[NOM]")})})));
  ASSERT_TRUE(b->Fusionner());
  qputenv("PATH", bin.toLocal8Bit());
  QString pdf;
  EXPECT_EQ(MessageErreur([&] { b->EnregistrerPDF(true, pdf); }),
            U("Erreur de la Création du fichier pdf par Word : Error: source file could not be loaded"));
  QFile::remove(bin + U("/soffice"));
  EXPECT_EQ(MessageErreur([&] { b->EnregistrerPDF(true, pdf); }),
            U("Le programme de conversion des documents (soffice) est introuvable"));
  qputenv("PATH", chemin);
}

TEST(WordControlerTest, OpensAnExistingDocumentInTheDesktopsProgramAndCopiesIt) {
  QTemporaryDir dir;
  QStringList ouverts;
  auto ouvreur = TWordControler::OuvrirAvecBureau;
  auto dialogue = TWordControler::DemanderFichier;
  TWordControler::OuvrirAvecBureau = [&](const QString& f) { ouverts << f; };
  QString reponse;
  QString filtre;
  TWordControler::DemanderFichier = [&](const QString& f) {
    filtre = f;
    return reponse;
  };
  TWordControler c;
  c.OuvrirDocument(QString());  // the dialog cancelled: nothing
  EXPECT_TRUE(filtre.contains(U("*.docx")));
  EXPECT_FALSE(c.Ouvert());
  EXPECT_EQ(MessageErreur([&] { c.OuvrirDocument(dir.filePath(U("absent.docx"))); }), U("Le fichier n'existe pas"));
  const QString modele = dir.filePath(U("modele.docx"));
  QFile f(modele);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(DocxDeTest({P({R("[NOM]")})}));
  f.close();
  reponse = modele;
  c.OuvrirDocument(QString());
  EXPECT_TRUE(c.Ouvert());
  EXPECT_EQ(ouverts, QStringList{modele});
  c.EnregistrerSous(dir.filePath(U("copie.docx")));
  QFile copie(dir.filePath(U("copie.docx")));
  ASSERT_TRUE(copie.open(QIODevice::ReadOnly));
  f.open(QIODevice::ReadOnly);
  EXPECT_EQ(copie.readAll(), f.readAll());
  TWordControler::OuvrirAvecBureau = ouvreur;
  TWordControler::DemanderFichier = dialogue;
}

// ---------------------------------------------------------------- with LibreOffice

TEST_F(WordTest, ALetterShownAsItsPdfIsItsOwnersAlone) {
  if (Soffice().isEmpty()) GTEST_SKIP() << "no document converter";
  // An archived letter is shown through its PDF, made in the user's cache
  // folder: the folders and the PDF are closed to others, whatever the
  // umask, and a folder an older version left open is closed.
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + U("/VarnokeCSv2");
  QDir().mkpath(cache);
  QFile::setPermissions(cache, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                   QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                   QFileDevice::ExeOther);
  const QString docx = fichier(U("12.04.512_temp.docx"), DocxDeTest({P({R("Marie-Hélène d'Aubigné-Noël, 3e B")})}));
  const QString pdf = ConvertirEnPdf(docx);
  ASSERT_TRUE(QFile::exists(pdf));
  const QFileDevice::Permissions autres = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_EQ(int(QFileInfo(pdf).permissions() & autres), 0) << "the letter's PDF";
  int dossiers = 0;
  for (QString d = QFileInfo(pdf).absolutePath(); d.startsWith(cache); d = QFileInfo(d).absolutePath()) {
    EXPECT_EQ(int(QFileInfo(d).permissions() & autres), 0) << d.toStdString();
    ++dossiers;
  }
  EXPECT_EQ(dossiers, 3) << "VarnokeCSv2, conversions and the document's own folder";
}

TEST_F(WordTest, ALegacyTemplateMergesAndGivesItsPdf) {
  if (Soffice().isEmpty()) GTEST_SKIP() << "no document converter";
  // The legacy ".doc" is made by LibreOffice from a package.
  const QString docx = fichier(U("ancien.docx"), DocxDeTest({P({R("Madame, Monsieur "), R("[RSP]", true)}),
                                                            P({R("Objet : [NOM] [PRENOM], [Cla]")}),
                                                            P({R("[XYZ] reste ; a ] b [ c")})},
                                                           {P({R("Lycée [ETA]")})}));
  const QString doc = Convertisseur().Convertir(docx, U("doc"), tmp.path() + U("/doc"));
  ASSERT_TRUE(QFile::exists(doc));
  lettres->OuvrirLettre(Word::Lettre);
  auto b = builder(Word::Lea);
  b->DefinirModele(doc);
  EXPECT_EQ(b->NombreConversionsModele, 1);
  ASSERT_TRUE(b->Fusionner()) << b->DerniereErreur().toStdString();
  QString pdf;
  b->EnregistrerPDF(true, pdf);
  ASSERT_TRUE(QFile::exists(pdf));
  ExpectGoldenText(PdfText(pdf), U(VARNOKE_LETTRES_SOURCE_DIR) + U("/golden/lettre_word_ancienne.pdf.txt"));
}

}  // namespace
