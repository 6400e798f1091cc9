/*
 * Reads a Word package into memory, lets its parts be changed as bytes or as XML trees, and zips
 * it again. Charger() fills an ordered list of named parts; Xml() parses a part on first use and
 * caches the tree, which from then on takes precedence over the stored bytes. Octets() collects
 * each part through octetsPartie(), so edits made in a tree reach the output without an explicit
 * write-back. Relationship parts link the pieces together: they lead to the main part, to its
 * headers and footers, and to the images added.
 */
#include "letters/paquet_docx.h"
#include "platform/base/fichier_prive.h"
#include "foundation/common/zip_limites.h"
#include "platform/base/errors.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <zip.h>
#include <sstream>

namespace {
const char* const TypeRelationImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
const char* const TypeRelationDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const char* const EspaceRelations = "http://schemas.openxmlformats.org/package/2006/relationships";

// Shared by the failures of Charger(), so that a bad signature, a damaged archive and a package
// without a main part read the same to the user.
Error illisible() { return Error(QStringLiteral("Le document n'est pas un document Word (docx) lisible")); }

// pugixml may hand over its output in several chunks, so write() appends and never replaces.
struct XmlEcrivain : pugi::xml_writer {
  QByteArray octets;
  void write(const void* data, size_t size) override {
    octets.append(static_cast<const char*>(data), qsizetype(size));
  }
};

// "word/document.xml" + "media/x.png" relative to its folder.
QString cheminRelatif(const QString& partie, const QString& cible) {
  // A leading slash means the target starts at the package root: "/word/media/x.png" gives
  // "word/media/x.png", whatever the source part. Part names are stored without that slash.
  if (cible.startsWith(QLatin1Char('/'))) return cible.mid(1);
  const QString dossier = partie.contains(QLatin1Char('/')) ? partie.left(partie.lastIndexOf(QLatin1Char('/'))) : QString();
  // cleanPath() resolves "..": "word/document.xml" with "../a.xml" becomes "word/../a.xml", then
  // "a.xml", the form in which entries are looked up.
  return QDir::cleanPath(dossier.isEmpty() ? cible : dossier + QLatin1Char('/') + cible);
}
}  // namespace

QByteArray XmlOctets(const pugi::xml_document& doc) {
  XmlEcrivain e;
  // format_raw matters for Word text: indentation would insert white space that was not in the
  // part.
  doc.save(e, "", pugi::format_raw, pugi::encoding_utf8);
  return e.octets;
}

PaquetDocx::PaquetDocx() = default;
PaquetDocx::~PaquetDocx() = default;

bool PaquetDocx::EstPaquet(const QByteArray& octets) { return octets.startsWith("PK\x03\x04"); }

bool PaquetDocx::EstDocumentWord(const QByteArray& octets) {
  static const QByteArray composite("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  return EstPaquet(octets) || octets.startsWith("{\\rtf") || octets.startsWith(composite);
}

void PaquetDocx::Charger(const QByteArray& octets) {
  // The previous package is dropped before the first check, so a failed load leaves an empty
  // object rather than the old document. Clearing xml_ also ends the references handed out by
  // Xml().
  entrees_.clear();
  xml_.clear();
  idDessin_ = 0;
  if (!EstPaquet(octets)) throw illisible();
  zip_error_t erreur;
  zip_error_init(&erreur);
  // The 0 leaves ownership of the bytes with the caller and libzip does not copy them; this holds
  // because the archive is discarded before `octets` can go away.
  zip_source_t* source = zip_source_buffer_create(octets.constData(), zip_uint64_t(octets.size()), 0, &erreur);
  if (source == nullptr) throw illisible();
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &erreur);
  if (archive == nullptr) {
    // The archive takes over the source only when opening succeeds, so on failure it must be freed
    // here.
    zip_source_free(source);
    throw illisible();
  }
  // Inflated in memory: the declared sizes are checked before any allocation.
  try {
    VerifierTaillesZip(archive, QStringLiteral("document Word"), LimitesZip::Documents());
  } catch (...) {
    zip_discard(archive);
    throw;
  }
  const zip_int64_t n = zip_get_num_entries(archive, 0);
  bool ok = true;
  for (zip_int64_t i = 0; i < n && ok; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0) {
      ok = false;
      break;
    }
    const QString nom = QString::fromUtf8(st.name);
    // Folder entries carry no content and are left out, so they are not written back either.
    if (nom.endsWith(QLatin1Char('/'))) continue;
    QByteArray contenu(qsizetype(st.size), Qt::Uninitialized);
    zip_file_t* f = zip_fopen_index(archive, zip_uint64_t(i), 0);
    if (f == nullptr) {
      ok = false;
      break;
    }
    const zip_int64_t lu = st.size ? zip_fread(f, contenu.data(), st.size) : 0;
    zip_fclose(f);
    // A short read marks the whole package as bad. The incomplete part is still appended on the
    // next line, but the check after the loop then empties the list.
    if (lu != zip_int64_t(st.size)) ok = false;
    entrees_ << qMakePair(nom, contenu);
  }
  zip_discard(archive);  // frees the source too
  // A zip without an officeDocument relationship, or whose target is not among the entries, is
  // refused here; later code can then count on the main part being there.
  if (!ok || PartiePrincipale().isEmpty() || !Contient(PartiePrincipale())) {
    entrees_.clear();
    throw illisible();
  }
}

QByteArray PaquetDocx::Octets() const {
  zip_error_t erreur;
  zip_error_init(&erreur);
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &erreur);
  if (source == nullptr) throw Error(QStringLiteral("Impossible de préparer le document Word"));
  // Closing the archive releases one reference to the source. This extra one keeps the buffer
  // alive so the finished zip can be read from it afterwards.
  zip_source_keep(source);
  zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &erreur);
  if (archive == nullptr) {
    zip_source_free(source);
    throw Error(QStringLiteral("Impossible de préparer le document Word"));
  }
  // The buffers must live until the archive is closed.
  QList<QByteArray> contenus;
  contenus.reserve(entrees_.size());
  bool ok = true;
  for (const auto& [nom, octets] : entrees_) {
    // Asks by name instead of using the stored bytes, because a parsed part has to be written from
    // its tree.
    contenus << octetsPartie(nom);
    const QByteArray& c = contenus.last();
    zip_source_t* s = zip_source_buffer(archive, c.constData(), zip_uint64_t(c.size()), 0);
    const QByteArray nomUtf8 = nom.toUtf8();
    // libzip owns `s` only once the add succeeds, which is why the failure branch frees it.
    // ZIP_FL_OVERWRITE replaces an entry of the same name instead of failing.
    if (s == nullptr || zip_file_add(archive, nomUtf8.constData(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      if (s) zip_source_free(s);
      ok = false;
      break;
    }
  }
  // zip_close() is not reached when an add failed. When it fails itself, the archive stays open,
  // so both cases need the discard.
  if (!ok || zip_close(archive) != 0) {
    if (ok) zip_discard(archive);
    else zip_discard(archive);
    zip_source_free(source);
    throw Error(QStringLiteral("Impossible de préparer le document Word"));
  }
  QByteArray resultat;
  zip_stat_t st;
  if (zip_source_stat(source, &st) == 0 && zip_source_open(source) == 0) {
    resultat.resize(qsizetype(st.size));
    const zip_int64_t lu = zip_source_read(source, resultat.data(), st.size);
    zip_source_close(source);
    // A partial read is turned into an empty result so that the check below raises instead of
    // returning a truncated document.
    if (lu != zip_int64_t(st.size)) resultat.clear();
  }
  zip_source_free(source);
  if (resultat.isEmpty()) throw Error(QStringLiteral("Impossible de préparer le document Word"));
  return resultat;
}

void PaquetDocx::Enregistrer(const QString& fichier) const {
  // The bytes are built before the file is opened with Truncate, so a failure while zipping leaves
  // an existing file as it was.
  const QByteArray octets = Octets();
  QFile f(fichier);
  if (!OuvrirFichierPrive(f, QIODevice::WriteOnly | QIODevice::Truncate) || f.write(octets) != octets.size())
    throw Error(QStringLiteral("Impossible d'écrire le fichier « %1 »").arg(QDir::toNativeSeparators(fichier)));
}

QStringList PaquetDocx::Parties() const {
  QStringList l;
  for (const auto& e : entrees_) l << e.first;
  return l;
}

// Looking at entrees_ alone is enough, since a tree enters xml_ only for a part that is listed
// there.
bool PaquetDocx::Contient(const QString& nom) const {
  for (const auto& e : entrees_)
    if (e.first == nom) return true;
  return false;
}

QByteArray PaquetDocx::octetsPartie(const QString& nom) const {
  // The tree comes first: once a part has been parsed, its stored bytes may be older than the
  // edits made in the tree.
  if (auto it = xml_.find(nom); it != xml_.end()) return XmlOctets(*it->second);
  for (const auto& e : entrees_)
    if (e.first == nom) return e.second;
  // Empty also stands for a part that exists without content; Contient() tells the two apart.
  return QByteArray();
}

QByteArray PaquetDocx::Partie(const QString& nom) const { return octetsPartie(nom); }

void PaquetDocx::EcrirePartie(const QString& nom, const QByteArray& octets) {
  // The cached tree must go, or octetsPartie() would keep returning it in place of the new bytes.
  // A reference obtained earlier from Xml() for this part is no longer valid after this.
  xml_.erase(nom);
  for (auto& e : entrees_)
    if (e.first == nom) {
      e.second = octets;
      return;
    }
  entrees_ << qMakePair(nom, octets);
}

pugi::xml_document& PaquetDocx::Xml(const QString& nom) {
  if (auto it = xml_.find(nom); it != xml_.end()) return *it->second;
  // Checked separately because octetsPartie() gives the same empty bytes for an absent part, and
  // the message would then blame its XML.
  if (!Contient(nom)) throw Error(QStringLiteral("Partie absente du document Word : ") + nom);
  const QByteArray octets = octetsPartie(nom);
  auto doc = std::make_unique<pugi::xml_document>();
  // parse_ws_pcdata_single keeps a text made only of spaces when it is the sole child, as in a run
  // holding one blank; without it, words would join up on saving. parse_declaration keeps the
  // original XML header in the tree.
  const pugi::xml_parse_result r =
      doc->load_buffer(octets.constData(), size_t(octets.size()), pugi::parse_default | pugi::parse_ws_pcdata_single |
                                                                      pugi::parse_declaration);
  if (!r) throw Error(QStringLiteral("Partie illisible du document Word : ") + nom);
  pugi::xml_document& d = *doc;
  // Cached only after a successful parse. The map owns the tree, so the returned reference stays
  // usable until the part is rewritten or another package is loaded.
  xml_[nom] = std::move(doc);
  return d;
}

// Follows the package naming rule: "word/document.xml" has its relationships in
// "word/_rels/document.xml.rels". QFileInfo only splits the string here, and gives "." as the path
// when there is no folder.
QString PaquetDocx::partieRelations(const QString& partie) {
  const QFileInfo i(partie);
  const QString dossier = i.path() == QLatin1String(".") ? QString() : i.path() + QLatin1Char('/');
  return dossier + QStringLiteral("_rels/") + i.fileName() + QStringLiteral(".rels");
}

QString PaquetDocx::PartiePrincipale() const {
  const QByteArray rels = octetsPartie(QStringLiteral("_rels/.rels"));
  // A local tree is used because this method is const and cannot fill the cache; octetsPartie()
  // still supplies the edited version when there is one.
  pugi::xml_document d;
  if (rels.isEmpty() || !d.load_buffer(rels.constData(), size_t(rels.size()))) return QString();
  for (pugi::xml_node r : d.child("Relationships").children("Relationship"))
    if (std::string(r.attribute("Type").value()) == TypeRelationDocument)
      return cheminRelatif(QString(), QString::fromUtf8(r.attribute("Target").value()));
  return QString();
}

QStringList PaquetDocx::PartiesTexte() {
  const QString principale = PartiePrincipale();
  QStringList parties{principale};
  const QString rels = partieRelations(principale);
  if (!Contient(rels)) return parties;
  for (pugi::xml_node r : Xml(rels).child("Relationships").children("Relationship")) {
    const std::string type = r.attribute("Type").value();
    // Only the end of the type is compared, so the namespace in front of it does not matter.
    if (!type.ends_with("/header") && !type.ends_with("/footer")) continue;
    const QString cible = cheminRelatif(principale, QString::fromUtf8(r.attribute("Target").value()));
    // Several relationships can lead to the same part; listing it once keeps a caller from
    // processing its text twice.
    if (Contient(cible) && !parties.contains(cible)) parties << cible;
  }
  return parties;
}

int PaquetDocx::NouvelIdDessin() {
  if (idDessin_ == 0) {
    // Numbering starts at 1000, or above the highest id found. With an existing id of 1500 the
    // scan leaves 1501, so this call returns 1501 and the next 1502. The zero test makes the scan
    // run once per loaded package.
    idDessin_ = 1000;
    for (const auto& e : entrees_) {
      if (!e.first.endsWith(QStringLiteral(".xml"))) continue;
      // docPr ids written so far ("id=" after "docPr").
      const QByteArray& o = e.second;
      for (qsizetype p = o.indexOf("docPr"); p >= 0; p = o.indexOf("docPr", p + 5)) {
        const qsizetype id = o.indexOf(" id=\"", p);
        if (id < 0) break;
        const qsizetype fin = o.indexOf('"', id + 5);
        // The number starts 5 characters after the match, the length of the text searched for, and
        // ends at the closing quote. A value that is not a number converts to 0 and cannot raise
        // the counter.
        idDessin_ = std::max(idDessin_, o.mid(id + 5, fin - id - 5).toInt() + 1);
      }
    }
  }
  return idDessin_++;
}

QString PaquetDocx::AjouterImage(const QString& partie, const QByteArray& png) {
  // The media part.
  int n = 1;
  while (Contient(QStringLiteral("word/media/varnoke_photo%1.png").arg(n))) ++n;
  const QString media = QStringLiteral("word/media/varnoke_photo%1.png").arg(n);
  EcrirePartie(media, png);
  // The png content type.
  pugi::xml_document& types = Xml(QStringLiteral("[Content_Types].xml"));
  pugi::xml_node racine = types.child("Types");
  bool declare = false;
  for (pugi::xml_node d : racine.children("Default"))
    if (QString::fromUtf8(d.attribute("Extension").value()).compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
      declare = true;
  if (!declare) {
    pugi::xml_node d = racine.prepend_child("Default");
    d.append_attribute("Extension") = "png";
    d.append_attribute("ContentType") = "image/png";
  }
  // The relationship.
  const QString rels = partieRelations(partie);
  if (!Contient(rels))
    EcrirePartie(rels, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships xmlns=\"") +
                           EspaceRelations + "\"/>");
  pugi::xml_node relations = Xml(rels).child("Relationships");
  QStringList ids;
  // The ids in use are collected because they must be unique within a relationships part; the
  // first free one of rIdVk1, rIdVk2 and so on is taken.
  for (pugi::xml_node r : relations.children("Relationship")) ids << QString::fromUtf8(r.attribute("Id").value());
  int k = 1;
  while (ids.contains(QStringLiteral("rIdVk%1").arg(k))) ++k;
  const QString id = QStringLiteral("rIdVk%1").arg(k);
  pugi::xml_node r = relations.append_child("Relationship");
  r.append_attribute("Id") = id.toUtf8().constData();
  r.append_attribute("Type") = TypeRelationImage;
  const QString dossier = QFileInfo(partie).path();
  // A target is read relative to the folder of the part: from "word" the first 5 characters are
  // cut, giving "media/varnoke_photo1.png"; from elsewhere the path is written from the package
  // root.
  const QString cible = dossier == QLatin1String("word") ? media.mid(5) : QLatin1Char('/') + media;
  r.append_attribute("Target") = cible.toUtf8().constData();
  return id;
}
