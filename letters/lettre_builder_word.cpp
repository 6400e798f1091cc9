/*
 * Merges Word letters in memory and delivers the result as DOCX, PDF, print job or archive entry.
 * Fusionner loads the template kept by DefinirModele into a new package, then walks each text part
 * paragraph by paragraph, swapping bracketed tokens for values. Breaks, page numbers and photos
 * first go into the text as one-character marks, and become XML elements once the paragraph's
 * tokens are done. A merge counter, raised by each Fusionner, ties the cached PDFs to their
 * letter. The template must be set before merging, and Effacer comes after the outputs, since they
 * read the open document. TWordControler opens and copies documents and builds the picture XML
 * used by the merge.
 */
#include "letters/lettre_builder_word.h"
#include "platform/base/fichier_prive.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/photos/data_mod_photos.h"
#include "letters/choix_apercu.h"
#include "letters/convertisseur_documents.h"
#include "letters/jetons_lettre.h"
#include "letters/lettres_dm.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <cmath>

namespace {
// A function-local static is built on first use, so a printer can be installed whatever the
// initialisation order of other globals.
ImpressionPdf& impressionPdf() {
  static ImpressionPdf f;
  return f;
}

// The marks a value leaves in a text node until its paragraph is walked:
// what a run holds besides text.
constexpr char16_t MarqueSautPage = 0xE000;
constexpr char16_t MarqueNumeroPage = 0xE001;
// The second picture of a letter (index 1) is written as 0xE101; developperMarques subtracts this
// base to find it again in images_.
constexpr char16_t MarqueImage = 0xE100;  // + the picture's index
constexpr int EmuParPoint = 12700;

// The range is half-open and covers both the fixed marks and the picture marks, 0xE100 to 0xE1FF
// for indexes 0 to 255. The marks are private-use code points, one QChar each, so a mark counts as
// one character in Jeton::Longueur.
bool estMarque(QChar c) { return c.unicode() >= 0xE000 && c.unicode() < 0xE200; }

// The paragraph a node belongs to (its nearest w:p).
pugi::xml_node paragrapheDe(pugi::xml_node n) {
  // Stopping at the nearest ancestor matters when paragraphs nest, as with a text box anchored in
  // a run: the inner text belongs to the inner w:p only.
  for (pugi::xml_node p = n.parent(); p; p = p.parent())
    if (std::string_view(p.name()) == "w:p") return p;
  return {};
}

QString texteNoeud(pugi::xml_node t) { return QString::fromUtf8(t.text().get()); }

// Splitting text around a token often leaves a node that starts or ends with a space, such as
// "Cher ". Without xml:space="preserve" Word would drop that space.
void ecrireTexte(pugi::xml_node t, const QString& texte) {
  t.text().set(texte.toUtf8().constData());
  if (!t.attribute("xml:space")) t.append_attribute("xml:space") = "preserve";
}
}  // namespace

// Replaces whatever was installed before; as long as the function is empty, Imprimer throws
// instead of printing.
void InstallerImpressionPdf(ImpressionPdf impression) { impressionPdf() = std::move(impression); }

// The token being replaced: the paragraph's text nodes, the offset of each
// one in the paragraph's text, and the token's brackets.
struct TDMLettreBuilder_Word::Jeton {
  QList<pugi::xml_node> Noeuds;
  // Offsets count QString characters in the joined text: nodes "Cher [N" and "OM]," start at 0 and
  // 7.
  QList<int> Debuts;
  int Ouvre = 0, Ferme = 0;
  QString NomEcrit;  // between the brackets, as written
  // Tells a token replaced by an empty value, which disappears, from a token nobody replaced,
  // which keeps its bare name.
  bool Remplace = false;
  int Longueur = 0;  // of what took its place
};

TDMLettreBuilder_Word::TDMLettreBuilder_Word(QObject* owner) : TDMLettreBuilder(owner) {}

// Defined here rather than in the header because destroying the unique_ptr to QTemporaryDir needs
// the complete type, which the header only forward-declares.
TDMLettreBuilder_Word::~TDMLettreBuilder_Word() = default;

// ---------------------------------------------------------------- template and document

void TDMLettreBuilder_Word::DefinirModele(const QString& fichier) {
  // The whole file is read and checked before modele_ changes, so a template that is unreadable,
  // empty or not a Word document throws and leaves the previous one in place.
  QFile f(fichier);
  if (!f.open(QIODevice::ReadOnly))
    throw Error(QStringLiteral("Impossible de lire le modèle Word « %1 »").arg(QDir::toNativeSeparators(fichier)));
  const QByteArray octets = f.readAll();
  if (octets.isEmpty()) throw Error(QStringLiteral("Le modèle Word de ce courrier est vide"));
  if (!PaquetDocx::EstDocumentWord(octets)) throw Error(PaquetDocx::MessagePasDocumentWord());
  if (PaquetDocx::EstPaquet(octets)) {
    modele_ = octets;
    return;
  }
  // A legacy document, a ".dot" or the RTF of a converted model: converted
  // once, then kept by its bytes.
  const QByteArray cle = QCryptographicHash::hash(octets, QCryptographicHash::Sha1);
  // The key is the hash of the content, not the file name, so the same template extracted under
  // another temporary name still finds its conversion.
  if (auto it = conversions_.find(cle); it != conversions_.end()) {
    modele_ = *it;
    return;
  }
  // The converter is given an extension, and content wins over name: a "modele.doc" starting with
  // "{\rtf" is passed as ".rtf". A file without suffix yields a lone "." here and is taken as
  // ".doc".
  QString extension = QLatin1Char('.') + QFileInfo(fichier).suffix();
  if (octets.startsWith("{\\rtf")) extension = QStringLiteral(".rtf");
  else if (extension == QLatin1String(".")) extension = QStringLiteral(".doc");
  // If the conversion throws, neither modele_ nor the cache is touched, so the next call tries
  // again.
  modele_ = ConvertirEnDocx(octets, extension);
  ++NombreConversionsModele;
  conversions_.insert(cle, modele_);
}

// Each letter reloads the template bytes, so replacements made in one letter never reach the next.
// A letter still open is dropped first, along with its pictures.
void TDMLettreBuilder_Word::NouveauDocument() {
  if (documentOuvert_) Effacer();
  if (modele_.isEmpty()) throw Error(QStringLiteral("Aucun modèle Word n'est défini pour ce courrier"));
  document_ = std::make_unique<PaquetDocx>();
  document_->Charger(modele_);
  // Set last, so a package that fails to load is not taken for an open letter by the output
  // methods.
  documentOuvert_ = true;
}

// The picture list goes with the document because its relationships belong to that package. The
// cached PDFs and their merge numbers are kept, so a PDF already made for this merge can still be
// returned afterwards.
void TDMLettreBuilder_Word::Effacer() {
  document_.reset();
  documentOuvert_ = false;
  images_.clear();
  jeton_ = nullptr;
}

// ---------------------------------------------------------------- merge

int TDMLettreBuilder_Word::CodeToken(const QString& nom, bool pourSelection) {
  return Jetons().CodeTokenWord(nom, pourSelection);
}

bool TDMLettreBuilder_Word::Fusionner() {
  CommencerFusion();
  // Raised before any work, so even a failed merge makes the PDFs of the previous letter stale.
  ++fusion_;
  derniereErreur_.clear();
  bool ok = true;
  try {
    NouveauDocument();
    for (const QString& partie : document_->PartiesTexte()) parcourirPartie(partie);
  } catch (const std::exception& e) {
    // Exceptions end here: the half-merged document is thrown away, the message is kept for
    // DerniereErreur, and the caller gets false. TerminerFusion still runs after a failure caught
    // here.
    derniereErreur_ = MessageException(e);
    Effacer();
    ok = false;
  }
  // jeton_ points to a local of parcourirParagraphe; an exception in the middle of a token would
  // otherwise leave it dangling.
  jeton_ = nullptr;
  TerminerFusion();
  return ok;
}

void TDMLettreBuilder_Word::parcourirPartie(const QString& partie) {
  // InsererPhoto reads this to attach the picture to the part that shows it, so it must be set
  // before the paragraphs are walked.
  partie_ = partie;
  pugi::xml_document& xml = document_->Xml(partie);
  const pugi::xpath_node_set paragraphes = xml.select_nodes("//w:p");
  for (const pugi::xpath_node& p : paragraphes) parcourirParagraphe(p.node());
}

void TDMLettreBuilder_Word::parcourirParagraphe(pugi::xml_node paragraphe) {
  int position = 0;
  bool marques = false;
  // Each turn handles one token, then rereads the nodes, because the replacement has shifted the
  // offsets. The loop ends when no complete token remains after position.
  for (;;) {
    Jeton j;
    QString texte;
    for (const pugi::xpath_node& n : paragraphe.select_nodes(".//w:t")) {
      // Text of a nested paragraph is left out here; the "//w:p" selection visits that paragraph
      // on its own.
      if (paragrapheDe(n.node()) != paragraphe) continue;
      j.Noeuds << n.node();
      j.Debuts << int(texte.size());
      texte += texteNoeud(n.node());
    }
    // The next '[' whose next bracket is a ']': a '[' followed by another
    // '[' is a lone bracket and stays.
    int ouvre = -1, ferme = -1;
    // In "[A [B]" the second '[' overwrites ouvre, so the token is "B" and the first bracket stays
    // as text.
    for (int i = position; i < texte.size(); ++i) {
      if (texte[i] == QLatin1Char('[')) ouvre = i;
      else if (texte[i] == QLatin1Char(']') && ouvre >= 0) {
        ferme = i;
        break;
      }
    }
    if (ferme < 0) break;
    j.Ouvre = ouvre;
    j.Ferme = ferme;
    j.NomEcrit = texte.mid(ouvre + 1, ferme - ouvre - 1);
    jeton_ = &j;
    const QString nom = j.NomEcrit.trimmed();
    const int code = CodeToken(nom, false);
    // The photo token is passed without brackets, since InsererPhoto reads the height at a fixed
    // position. Codes 4 and 5 have no value to look up: the bracketed name alone makes
    // RemplacerToken write the page-break or page-number mark.
    if (code == CodesJeton::Photo) InsererPhoto(nom);
    else if (code == 4 || code == 5) RemplacerToken(QLatin1Char('[') + NomToken(code) + QLatin1Char(']'), QString());
    else RemplacerCode(code);
    // A token without value stays as its name, without its brackets.
    if (!j.Remplace) ecrireValeur(j.NomEcrit);
    marques = true;
    // The search resumes after the inserted value, so brackets inside a value are not read as
    // tokens. In "Cher [NOM]," with "Durand", ouvre is 5 and Longueur 6, so it goes on at 11, the
    // comma.
    position = ouvre + j.Longueur;
    jeton_ = nullptr;
  }
  // Marks are expanded only after the last token, because expansion splits and removes the w:t
  // nodes that the offsets rely on. Paragraphs without a token are left untouched.
  if (marques) developperMarques(paragraphe);
}

void TDMLettreBuilder_Word::RemplacerToken(const QString& texte, const QString& valeur) {
  if (jeton_ == nullptr) return;
  // Returning without writing leaves Remplace false, and parcourirParagraphe then writes the name
  // without its brackets.
  if (valeur == texte) return;  // left as written: its bare name
  if (texte == QLatin1Char('[') + NomToken(4) + QLatin1Char(']')) ecrireValeur(QString(MarqueSautPage));
  else if (texte == QLatin1Char('[') + NomToken(5) + QLatin1Char(']')) ecrireValeur(QString(MarqueNumeroPage));
  else ecrireValeur(valeur);
}

// Needs a current token. The offsets in Jeton describe the text before this write, which is why
// the walk builds a new Jeton for each token.
void TDMLettreBuilder_Word::ecrireValeur(const QString& valeur) {
  Jeton& j = *jeton_;
  // The nodes of the '[' and of the ']'.
  int a = 0, b = 0;
  for (int i = 0; i < j.Noeuds.size(); ++i) {
    const int fin = j.Debuts[i] + int(texteNoeud(j.Noeuds[i]).size());
    if (j.Ouvre >= j.Debuts[i] && j.Ouvre < fin) a = i;
    if (j.Ferme >= j.Debuts[i] && j.Ferme < fin) b = i;
  }
  const QString texteA = texteNoeud(j.Noeuds[a]);
  const QString avant = texteA.left(j.Ouvre - j.Debuts[a]);
  if (a == b) {
    // Token within a single node: the text before '[', the value and the text after ']' are joined
    // again in place.
    ecrireTexte(j.Noeuds[a], avant + valeur + texteA.mid(j.Ferme - j.Debuts[a] + 1));
  } else {
    // Token spread over several nodes: the value goes whole into the first, so it takes that run's
    // format. With "Cher [N" and "OM]," (Debuts 0 and 7, Ferme 9), the first becomes "Cher Durand"
    // and the last keeps what follows index 2, the comma. Nodes in between are emptied, not
    // removed.
    ecrireTexte(j.Noeuds[a], avant + valeur);
    for (int i = a + 1; i < b; ++i) ecrireTexte(j.Noeuds[i], QString());
    ecrireTexte(j.Noeuds[b], texteNoeud(j.Noeuds[b]).mid(j.Ferme - j.Debuts[b] + 1));
  }
  j.Remplace = true;
  j.Longueur = int(valeur.size());
}

// Lines, tabs, page breaks, page numbers and pictures of the values become
// the run's own elements.
void TDMLettreBuilder_Word::developperMarques(pugi::xml_node paragraphe) {
  // The nodes are collected before any change, since the loop below inserts and removes w:t
  // elements in the same runs.
  QList<pugi::xml_node> noeuds;
  for (const pugi::xpath_node& n : paragraphe.select_nodes(".//w:t"))
    if (paragrapheDe(n.node()) == paragraphe) noeuds << n.node();
  for (pugi::xml_node t : noeuds) {
    const QString texte = texteNoeud(t);
    bool special = false;
    for (QChar c : texte)
      if (estMarque(c) || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) special = true;
    if (!special) continue;
    pugi::xml_node run = t.parent();
    QString morceau;
    // Writes the plain text gathered so far as its own w:t. It must run before each special
    // element is inserted, and once more at the end, to keep the reading order.
    auto texteAvant = [&] {
      if (morceau.isEmpty()) return;
      pugi::xml_node n = run.insert_child_before("w:t", t);
      ecrireTexte(n, morceau);
      morceau.clear();
    };
    for (QChar c : texte) {
      // Dropping the carriage return makes "\r\n" give one line break instead of two.
      if (c == QLatin1Char('\r')) continue;
      if (!estMarque(c) && c != QLatin1Char('\n') && c != QLatin1Char('\t')) {
        morceau += c;
        continue;
      }
      // Everything is inserted just before the original node, so the pieces line up in order
      // inside the same run and share its formatting: "A\nB" becomes w:t "A", w:br, w:t "B".
      texteAvant();
      if (c == QLatin1Char('\n')) {
        run.insert_child_before("w:br", t);
      } else if (c == QLatin1Char('\t')) {
        run.insert_child_before("w:tab", t);
      } else if (c.unicode() == MarqueSautPage) {
        run.insert_child_before("w:br", t).append_attribute("w:type") = "page";
      } else if (c.unicode() == MarqueNumeroPage) {
        // A page number is a complex field: begin, instruction, separator, a cached result and
        // end, in that order. The "1" is only the placeholder result; the PAGE instruction makes
        // the word processor compute the real number.
        run.insert_child_before("w:fldChar", t).append_attribute("w:fldCharType") = "begin";
        pugi::xml_node instr = run.insert_child_before("w:instrText", t);
        instr.append_attribute("xml:space") = "preserve";
        instr.text().set(" PAGE ");
        run.insert_child_before("w:fldChar", t).append_attribute("w:fldCharType") = "separate";
        run.insert_child_before("w:t", t).text().set("1");
        run.insert_child_before("w:fldChar", t).append_attribute("w:fldCharType") = "end";
      } else {
        const int index = c.unicode() - MarqueImage;
        // A mark that matches no stored picture is dropped without a trace in the text.
        if (index < 0 || index >= images_.size()) continue;
        const QByteArray xml = TWordControler::DessinEnLigne(images_[index], document_->NouvelIdDessin());
        pugi::xml_document fragment;
        if (fragment.load_buffer(xml.constData(), size_t(xml.size())))
          run.insert_copy_before(fragment.first_child(), t);
      }
    }
    texteAvant();
    // The original node goes last because it was the insertion point for all the pieces.
    run.remove_child(t);
  }
}

void TDMLettreBuilder_Word::InsererPhoto(const QString& texte) {
  // Stays empty when there is no photo or an error occurs; writing the empty value then removes
  // the token instead of leaving its name in the letter.
  QString marque;
  try {
    if (document_ && DataModPhotosConnecte()) {
      TDataModPhotos* photos = DataModPhotos();
      photos->ChargerIndividu(IndividuCourant());
      const QImage image = photos->GetPhoto();
      if (!image.isNull()) {
        bool ok = false;
        // Reads up to four characters after the five of "PHOTO": "PHOTO80" gives 80, while a bare
        // "PHOTO" gives an empty string, fails to parse and falls back to 100.
        int hauteur = texte.mid(5, 4).toInt(&ok);
        if (!ok || hauteur <= 0) hauteur = 100;
        images_ << TWordControler::InsererImage(*document_, partie_, image, hauteur);
        // The picture is already in the package and in images_; only its index travels through the
        // text, as the last element's position.
        marque = QChar(char16_t(MarqueImage + images_.size() - 1));
      }
    }
  } catch (const std::exception&) {
    // The letter goes without its photo.
  }
  if (jeton_) ecrireValeur(marque);
}

// ---------------------------------------------------------------- outputs

QString TDMLettreBuilder_Word::enregistrerDocx() {
  if (!documentOuvert_) throw Error(QStringLiteral("Aucun courrier Word n'est ouvert"));
  TLettresDM* m = LettresDM();
  // Without the letters module the file gets a letter name in the conversions folder instead of a
  // temporary one.
  const QString fichier = m ? m->GetFichierTemp(QStringLiteral(".docx"))
                            : QDir(DossierConversions()).filePath(NomFichierLettre(false, QStringLiteral(".docx")));
  document_->Enregistrer(fichier);
  return fichier;
}

QString TDMLettreBuilder_Word::pdfDeLaLettre() {
  // Preview, PDF file and printing of one letter share a single conversion. This test comes before
  // the open-document check, so an existing PDF is returned even after Effacer.
  if (fusionPdfLettre_ == fusion_ && QFileInfo::exists(pdfLettre_)) return pdfLettre_;
  if (!documentOuvert_) throw Error(QStringLiteral("Aucun courrier Word n'est ouvert"));
  // Replacing the folder deletes the previous one with its PDF, since QTemporaryDir removes itself
  // on destruction. A path returned for an earlier letter is therefore valid only until the next
  // conversion.
  dossierPdf_ = std::make_unique<QTemporaryDir>(DossierConversions() + QStringLiteral("/lettre-XXXXXX"));
  if (!dossierPdf_->isValid()) throw Error(QStringLiteral("Impossible de créer un dossier dans ") + DossierConversions());
  const QString docx = dossierPdf_->filePath(QStringLiteral("courrier.docx"));
  document_->Enregistrer(docx);
  pdfLettre_ = Convertisseur().Convertir(docx, QStringLiteral("pdf"), dossierPdf_->path());
  // Recorded only once the conversion has succeeded, so a failure is not remembered as a usable
  // PDF.
  fusionPdfLettre_ = fusion_;
  return pdfLettre_;
}

// Either PDF setting turns the saved letter into a PDF; the caller learns which format it got from
// the extension of fichier.
void TDMLettreBuilder_Word::Enregistrer(bool sauver, QString& fichier) {
  TLettresDM* m = LettresDM();
  if (m && (m->PrintToPdf || m->MailWithPdf)) {
    EnregistrerPDF(sauver, fichier);
    return;
  }
  // Saved whatever the flag: the caller goes on with the file.
  fichier = enregistrerDocx();
}

void TDMLettreBuilder_Word::EnregistrerPDF(bool sauver, QString& fichier) {
  // Without save, the PDF of this very letter is reused; another row's
  // letter is never given back.
  if (!sauver && fusionPdf_ == fusion_ && !dernierPdf_.isEmpty() && QFileInfo::exists(dernierPdf_)) {
    fichier = dernierPdf_;
    return;
  }
  fichier = NomFichierLettre(true, QStringLiteral(".pdf"));
  // A relative name is anchored in the conversions folder, so the result does not depend on the
  // current directory.
  if (QFileInfo(fichier).isRelative()) fichier = QDir(DossierConversions()).filePath(fichier);
  try {
    const QString pdf = pdfDeLaLettre();
    QDir().mkpath(QFileInfo(fichier).absolutePath());
    // Copied rather than moved: pdfDeLaLettre keeps its own file for a later print or preview of
    // the same letter.
    if (!CopierFichierPrive(pdf, fichier))
      throw Error(QStringLiteral("Impossible d'écrire le fichier « %1 »").arg(QDir::toNativeSeparators(fichier)));
  } catch (const ProgrammeConversionIntrouvable&) {
    // Rethrown unchanged so that callers can still recognise a missing converter by its type. This
    // handler must stay ahead of the general one, which would turn it into a plain Error.
    throw;
  } catch (const std::exception& e) {
    throw Error(QStringLiteral("Erreur de la Création du fichier pdf par Word : ") + MessageException(e));
  }
  dernierPdf_ = fichier;
  fusionPdf_ = fusion_;
}

// With PrintToPdf set, "printing" means writing the PDF file and no printer is used. Otherwise the
// letter's PDF goes to the installed print function.
void TDMLettreBuilder_Word::Imprimer() {
  TLettresDM* m = LettresDM();
  if (m && m->PrintToPdf) {
    QString fichier;
    EnregistrerPDF(true, fichier);
    return;
  }
  if (!impressionPdf()) throw Error(QStringLiteral("L'impression des courriers n'est pas disponible."));
  impressionPdf()(pdfDeLaLettre(), NomImprimante, QStringLiteral("Courrier VarnokeCSv2"));
}

void TDMLettreBuilder_Word::Archiver() {
  try {
    TVarnokeCSv2Ini* ini = GlobalIni();
    if (ini == nullptr || !ini->SaveCourrier) return;
    QString fichier;
    // Passing true bypasses the reuse of dernierPdf_ and writes a file again, but the conversion
    // made for this merge is still shared through pdfDeLaLettre.
    Enregistrer(true, fichier);
    // A PDF is archived as a PDF, not as a Word document.
    ArchiverLettre(fichier, fichier.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? 2 : 1, QStringList());
  } catch (const std::exception& e) {
    // The letter is made: an archive whose document cannot be saved is
    // said (the archive module says its own failures) and does not stop the
    // letters.
    AfficheMessage(QStringLiteral("Le courrier n'a pas été archivé : ") + MessageException(e));
  }
}

void TDMLettreBuilder_Word::LettreIndividuWord(int lettre, int individu, bool apercu) {
  // The first guardian's letter first.
  SQLCourriers(QString(), QString());
  OuvrirCourriers(QStringLiteral(" where INDIVIDU.ID=") + IntToSQL(individu),
                  QStringLiteral(" order by ") + QString::number(ColonneBranche()));
  // An individual without any row gets no letter and no error.
  if (CourriersCDS->IsEmpty()) return;
  CourriersCDS->First();
  TLettresDM* m = LettresDM();
  if (m == nullptr) throw Error(QStringLiteral("Les modèles de courrier ne sont pas disponibles."));
  m->OuvrirLettre(lettre);
  DefinirModele(m->ExtraireModeleWord());
  // A letter that cannot be made says why: the file would show nothing.
  if (!Fusionner()) throw Error(derniereErreur_);
  // Both choices start as "do", so without a preview the letter is mailed and printed; with one,
  // VisualiserWord receives them as variables to set.
  int choixMail = ChoixCourrier::Faire;
  int choixImpression = ChoixCourrier::Faire;
  bool continuer = true;
  if (apercu) VisualiserWord(pdfDeLaLettre(), NomPrenom(), choixMail, choixImpression, continuer, QString());
  if (choixMail == ChoixCourrier::Faire) EnvoyerParMail(true);
  if (choixImpression == ChoixCourrier::Faire) Imprimer();
  Archiver();
  // Comes after mailing, printing and archiving, since these may still have to save or convert the
  // open document.
  Effacer();
}

// ---------------------------------------------------------------- TWordControler

std::function<QString(const QString&)> TWordControler::DemanderFichier;
// Can be replaced at run time, so that tests can record the call instead of starting a program.
std::function<void(const QString&)> TWordControler::OuvrirAvecBureau = [](const QString& f) { OuvrirFichier(f); };

TWordControler::TWordControler(QObject* owner) : QObject(owner) {}

QString TWordControler::Filtre() {
  return QStringLiteral("fichier word (*.doc);;word 2007 (*.docx);;modeles (*.dot)");
}

void TWordControler::OuvrirDocument(const QString& fichier) {
  QString nom = fichier;
  if (nom.isEmpty()) {
    if (!DemanderFichier) return;
    nom = DemanderFichier(Filtre());
    if (nom.isEmpty()) return;
  }
  if (!QFileInfo::exists(nom)) throw Error(QStringLiteral("Le fichier n'existe pas"));
  // Cleared before the desktop is called: if opening throws, the component counts as closed and
  // EnregistrerSous refuses to copy. Cancelling the dialog returns earlier and leaves the current
  // document as it was.
  ouvert_ = false;
  if (OuvrirAvecBureau) OuvrirAvecBureau(nom);
  document_ = nom;
  ouvert_ = true;
}

void TWordControler::EnregistrerSous(const QString& fichier) {
  if (!ouvert_ || document_.isEmpty()) throw Error(QStringLiteral("Aucun document n'est ouvert"));
  // Saving onto the document itself is a no-op; absolute paths are compared so that a relative
  // spelling of the same file is recognised.
  if (QFileInfo(fichier).absoluteFilePath() == QFileInfo(document_).absoluteFilePath()) return;
  if (!CopierFichierPrive(document_, fichier))
    throw Error(QStringLiteral("Impossible d'écrire le fichier « %1 »").arg(QDir::toNativeSeparators(fichier)));
}

void TWordControler::FermerDocument(bool) {
  // Closed: nothing is saved from it any more.
  ouvert_ = false;
  document_.clear();
}

ImageDocx TWordControler::InsererImage(PaquetDocx& paquet, const QString& partie, const QImage& image, int hauteur) {
  QByteArray png;
  QBuffer tampon(&png);
  tampon.open(QIODevice::WriteOnly);
  // A null image fails to save and throws here, so the ratio below is never computed from zero
  // dimensions.
  if (!image.save(&tampon, "PNG")) throw Error(QStringLiteral("Image illisible"));
  ImageDocx i;
  i.Relation = paquet.AjouterImage(partie, png);
  const double ratio = double(image.height()) / double(image.width());
  // The width is rounded to whole points before conversion to EMU. A 400 x 500 image at height 100
  // has ratio 1.25, so it is 80 points wide: 1,016,000 by 1,270,000 EMU.
  const qint64 largeur = std::llround(hauteur / ratio);
  i.Largeur = largeur * EmuParPoint;
  i.Hauteur = qint64(hauteur) * EmuParPoint;
  return i;
}

// The size appears twice, in wp:extent and in a:ext, and both must agree. The drawing namespaces
// are declared inside the fragment, so it does not depend on the part's root declaring them. The
// relationship id is resolved within the part that holds the drawing, so the picture must have
// been added to that same part.
QByteArray TWordControler::DessinEnLigne(const ImageDocx& image, int id) {
  const QByteArray cx = QByteArray::number(image.Largeur), cy = QByteArray::number(image.Hauteur);
  const QByteArray n = QByteArray::number(id), rid = image.Relation.toUtf8();
  return "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" "
         "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
         "<wp:extent cx=\"" + cx + "\" cy=\"" + cy + "\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
         "<wp:docPr id=\"" + n + "\" name=\"Photo " + n + "\"/>"
         "<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
         "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
         "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
         "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
         "<pic:nvPicPr><pic:cNvPr id=\"" + n + "\" name=\"photo" + n + ".png\"/><pic:cNvPicPr/></pic:nvPicPr>"
         "<pic:blipFill><a:blip r:embed=\"" + rid +
         "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>"
         "<a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
         "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy + "\"/></a:xfrm>"
         "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
         "</wp:inline></w:drawing>";
}
