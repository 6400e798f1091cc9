/*
 * Keeps the SMTP settings of a computer in a one-row dataset and sends mail through an
 * exchangeable transport. LoadConfig fills the row from the PARAM_MAIL table, else from the XML
 * file, else with a default host. ApplyConfig then copies the row into the public members,
 * Configure turns those into the settings of the next send, and Envoyer passes settings and
 * message to the transport. SaveConfig goes the other way, to the table or, failing that, to the
 * file. The field list ChampsMail drives the dataset, the row copies, the change test and the XML,
 * while the installed transport is one pointer shared by all modules.
 */
#include "letters/send_mail.h"
#include "platform/base/fichier_prive.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/common/workstation.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/data/zyl_client_dataset.h"
#include "letters/smtp_curl.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/program_state.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

namespace {

// Borrowed, not owned: whoever installs a transport has to take it out again before destroying it,
// as TransportMailEnregistreur does in its destructor.
TransportMail* g_transport = nullptr;

// The constant exists so that the registration runs during static initialization; nothing reads
// its value.
[[maybe_unused]] const bool transportReset = RegisterProgramStateReset([] { g_transport = nullptr; });

// The settings row's fields: name, type, width ("user" and "pass" wide
// enough for the accounts of today's providers).
struct ChampMail {
  const char* nom;
  FieldType type;
  // 0 stands for a type without a width; EcrireFichierConfig then leaves out the WIDTH attribute.
  int taille;
};
// An entry added here reaches the dataset, the row copies and the XML file by itself, but
// ecrireBase and ApplyConfig name their fields one by one and have to be extended by hand.
const ChampMail ChampsMail[] = {
    {"computer_name", FieldType::String, 150},  {"subject", FieldType::String, 255},
    {"Msg", FieldType::Memo, 0},                {"host", FieldType::String, 255},
    {"from", FieldType::String, 100},           {"user", FieldType::String, 150},
    {"pass", FieldType::String, 255},           {"SendReceiveOK", FieldType::Integer, 0},
    {"SendAsPieceJointe", FieldType::Integer, 0}, {"AuthenticationType", FieldType::Integer, 0},
    {"port", FieldType::Integer, 0},            {"SSLType", FieldType::Integer, 0},
    {"adressTo", FieldType::Memo, 0},           {"files", FieldType::Memo, 0},
    {"pdf", FieldType::Integer, 0},
};

QString nom(const ChampMail& c) { return QString::fromLatin1(c.nom); }

// A text field as a list of lines, whichever line ending it was stored with: "a\r\nb\n" becomes
// "a\nb\n", loses its last line feed and gives "a" and "b".
QStringList lignes(const Field& f) {
  QString texte = f.AsString();
  texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Splitting an empty text would give one empty string instead of no line, and an empty entry in
  // Files makes Envoyer fail.
  if (texte.isEmpty()) return {};
  // One final line feed ends the last line and is dropped; further ones are kept as blank lines,
  // so "a\n\n" gives "a" and "".
  if (texte.endsWith(QLatin1Char('\n'))) texte.chop(1);
  return texte.split(QLatin1Char('\n'));
}

// The password (and its base64 forms, as AUTH sends it) taken out of a text.
QString sansMotDePasse(QString texte, const QString& user, const QString& pass) {
  // Replacing a text as short as "e" would scatter asterisks through the whole message.
  if (pass.size() < 3) return texte;
  const QString masque = QStringLiteral("****");
  const QByteArray p = pass.toUtf8();
  texte.replace(pass, masque);
  texte.replace(QString::fromLatin1(p.toBase64()), masque);
  // AUTH PLAIN encodes NUL, user, NUL and password as one block. Base64 works on groups of three
  // bytes, so the password's own encoding does not generally appear inside that block, which
  // therefore needs its own replacement.
  texte.replace(QString::fromLatin1((QByteArray(1, '\0') + user.toUtf8() + QByteArray(1, '\0') + p).toBase64()),
                masque);
  return texte;
}

}  // namespace

void InstallerTransportMail(TransportMail* transport) { g_transport = transport; }

TransportMail& TransportMailCourant() {
  if (g_transport) return *g_transport;
  // Built on the first call that finds nothing installed, then kept until the program ends, so the
  // reference handed out stays valid.
  static TransportMailCurl curl;
  return curl;
}

// ------------------------------------------------------------------ module

TSendMail::TSendMail(QObject* owner) : QObject(owner), cds_(std::make_unique<TZylClientDataSet>()) {
  PreparerChamps(*cds_);
  // LoadConfig catches its own failures, so a missing connection or table does not prevent the
  // module from being constructed.
  LoadConfig();
}

// Defined here because unique_ptr needs the complete TZylClientDataSet to delete it, and the
// header only declares the name.
TSendMail::~TSendMail() = default;

void TSendMail::PreparerChamps(TZylClientDataSet& ds) {
  // Closing and clearing first lets LoadConfig call this again on a dataset in use; the rows it
  // held are lost.
  ds.Close();
  ds.FieldDefs().Clear();
  for (const ChampMail& c : ChampsMail) ds.FieldDefs().Add(nom(c), c.type, c.taille);
  ds.CreateDataSet();
}

QString TSendMail::CheminFichierConfig() {
  QString dossier = GlobalIni() ? GlobalIni()->InstallPath() : QString();
  if (dossier.isEmpty()) dossier = WorkstationPaths::DefaultInstallFolder();
  return QDir(dossier).filePath(QStringLiteral("MailConfig.xml"));
}

// Copies the row `source` stands on, so the caller must have checked that there is one. A field
// the source lacks, such as "files" in PARAM_MAIL, stays null.
void TSendMail::copierLigne(DataSet& source) {
  TZylClientDataSet& cds = *cds_;
  cds.Append();
  for (const ChampMail& c : ChampsMail) {
    const QString n = nom(c);
    // The row may belong to another computer. With that name kept, ecrireBase, which matches on
    // COMPUTER_NAME, would overwrite the other computer's settings.
    if (n == QLatin1String("computer_name")) continue;
    if (Field* f = source.FindField(n)) cds.FieldByName(n).SetValue(f->Value());
  }
  cds.FieldByName(QStringLiteral("computer_name")).SetAsString(GetNomOrdinateur());
  cds.Post();
}

void TSendMail::LoadConfig() {
  TZylClientDataSet& cds = *cds_;
  try {
    TZylClientDataSet fichier;
    PreparerChamps(fichier);
    // Read before the database is tried, so that its row is at hand both when the table is empty
    // and when the query fails. The result is not needed: an unreadable file leaves `fichier`
    // empty.
    LireFichierConfig(fichier, CheminFichierConfig());
    PreparerChamps(cds);
    try {
      TZylClientDataSet base;
      BindToGlobalConnection(base);
      // The throw leads to the handler below, so a missing connection is treated like a missing
      // table: the file takes over.
      if (!base.HasInternalProvider()) throw Error(QStringLiteral("Aucune connexion à la base de données"));
      base.SetText(QStringLiteral("select * from PARAM_MAIL where COMPUTER_NAME = :NOM"));
      base.Params().ParamByName(QStringLiteral("NOM")).SetAsString(GetNomOrdinateur());
      base.Open();
      // Set as soon as the query has opened, even when it finds no row. It tells that the table
      // answers, so SaveConfig writes there although the values may have come from the file.
      FromDatabase = true;
      if (!base.IsEmpty()) {
        copierLigne(base);
      } else {
        // A new computer uses the settings of the first one by name, else
        // those of the file, as they are: they are stored under its own name
        // when its settings are saved changed (reading writes nothing).
        base.OpenSQL(QStringLiteral("select * from PARAM_MAIL order by COMPUTER_NAME"));
        if (!base.IsEmpty()) {
          copierLigne(base);
        } else if (!fichier.IsEmpty()) {
          fichier.First();
          copierLigne(fichier);
        }
      }
    } catch (const std::exception& e) {
      if (IsDebogueurActif()) AfficheMessage(MessageException(e));
      LogMessage(QStringLiteral("Paramètres mail lus dans ") + CheminFichierConfig() + QStringLiteral(" : ") +
                     MessageException(e),
                 true);
      // Starts again from an empty dataset, since copierLigne may have failed with a row half
      // filled.
      PreparerChamps(cds);
      if (!fichier.IsEmpty()) {
        fichier.First();
        cds.Append();
        for (const ChampMail& c : ChampsMail) cds.FieldByName(nom(c)).SetValue(fichier.FieldByName(nom(c)).Value());
        cds.Post();
      }
    }
    // Neither the table nor the file gave a row. One is created here because the rest of the class
    // reads and edits the current row.
    if (cds.IsEmpty()) {
      cds.Append();
      cds.FieldByName(QStringLiteral("computer_name")).SetAsString(GetNomOrdinateur());
      cds.FieldByName(QStringLiteral("host")).SetAsString(HoteParDefaut());
      cds.Post();
    }
    cds.First();
    if (cds.FieldByName(QStringLiteral("pdf")).IsNull()) cds.SetFieldValue(QStringLiteral("pdf"), 1);
    ApplyConfig();
    // Makes the row as it stands the reference for ligneChangee. It has to follow the pdf default
    // and ApplyConfig: a stored port 0, turned into 25 there, would otherwise count as a change
    // and be written by the next SaveConfig.
    cds.MergeChangeLog();
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Lecture des paramètres mail"), e);
    try {
      PreparerChamps(cds);
      cds.Append();
      cds.FieldByName(QStringLiteral("host")).SetAsString(HoteParDefaut());
      cds.Post();
      cds.MergeChangeLog();
    } catch (const std::exception&) {
    }
  }
}

void TSendMail::ApplyConfig() {
  // Makes the next Envoyer call Configure again, so that it takes the members copied below. It
  // comes first so that this holds even if the copy fails halfway.
  Configured = false;
  try {
    TZylClientDataSet& cds = *cds_;
    if (cds.IsEmpty()) return;
    Host = cds.FieldByName(QStringLiteral("host")).AsString();
    Field& port = cds.FieldByName(QStringLiteral("port"));
    if (port.AsInteger() == 0) cds.SetFieldValue(QStringLiteral("port"), 25);
    // `port` refers to the live field, so it is read again after the default was set and gives 25
    // for a null or zero port.
    Port = port.AsInteger();
    AdressTo = lignes(cds.FieldByName(QStringLiteral("adressTo")));
    Msg = lignes(cds.FieldByName(QStringLiteral("Msg")));
    Files = lignes(cds.FieldByName(QStringLiteral("files")));
    From = cds.FieldByName(QStringLiteral("from")).AsString();
    Subject = cds.FieldByName(QStringLiteral("subject")).AsString();
    User = cds.FieldByName(QStringLiteral("user")).AsString();
    Pass = cds.FieldByName(QStringLiteral("pass")).AsString();
    SendAsPieceJointe = cds.FieldByName(QStringLiteral("SendAsPieceJointe")).AsInteger() == 1;
    SendReceiveOK = cds.FieldByName(QStringLiteral("SendReceiveOK")).AsInteger() == 1;
  } catch (const std::exception&) {
  }
}

namespace {
// Whether a field of the current row holds another value than when read.
bool ligneChangee(TZylClientDataSet& cds) {
  // The change count alone is not enough, since setting "user" from "aa" to "aa" is an edit too;
  // the values are compared below.
  if (cds.ChangeCount() == 0 || cds.IsEmpty()) return false;
  for (const ChampMail& c : ChampsMail) {
    const Field& f = cds.FieldByName(nom(c));
    const QVariant avant = f.OldValue();
    // Null and empty text count as different, two nulls as equal. The values are compared only
    // when both sides hold one.
    if (f.IsNull() != avant.isNull() || (!f.IsNull() && f.Value() != avant)) return true;
  }
  return false;
}
}  // namespace

// Raises when there is no connection or the server refuses; SaveConfig turns either into a write
// to the file.
void TSendMail::ecrireBase() {
  TZylClientDataSet& cds = *cds_;
  TZylClientDataSet ecriture;
  BindToGlobalConnection(ecriture);
  if (!ecriture.HasInternalProvider()) throw Error(QStringLiteral("Aucune connexion à la base de données"));
  // The quoted column names must stay quoted: from and user are SQL keywords, and quoting makes a
  // name case-sensitive.
  ecriture.SetText(QStringLiteral(
      "update or insert into PARAM_MAIL (COMPUTER_NAME, SUBJECT, MSG, \"host\", \"from\", \"user\", \"pass\", "
      "SENDRECEIVEOK, SENDASPIECEJOINTE, AUTHENTICATIONTYPE, PORT, SSLTYPE, ADRESSTO, PDF) values (:COMPUTER_NAME, "
      ":SUBJECT, :MSG, :HOST, :EXPEDITEUR, :UTILISATEUR, :MOTPASSE, :SENDRECEIVEOK, :SENDASPIECEJOINTE, "
      ":AUTHENTICATIONTYPE, :PORT, :SSLTYPE, :ADRESSTO, :PDF) matching (COMPUTER_NAME)"));
  // Pairs of SQL parameter and dataset field. A column added to the statement above needs its pair
  // here, or its parameter stays unbound.
  const QList<QPair<QString, QString>> liens = {
      {QStringLiteral("COMPUTER_NAME"), QStringLiteral("computer_name")},
      {QStringLiteral("SUBJECT"), QStringLiteral("subject")},
      {QStringLiteral("MSG"), QStringLiteral("Msg")},
      {QStringLiteral("HOST"), QStringLiteral("host")},
      {QStringLiteral("EXPEDITEUR"), QStringLiteral("from")},
      {QStringLiteral("UTILISATEUR"), QStringLiteral("user")},
      {QStringLiteral("MOTPASSE"), QStringLiteral("pass")},
      {QStringLiteral("SENDRECEIVEOK"), QStringLiteral("SendReceiveOK")},
      {QStringLiteral("SENDASPIECEJOINTE"), QStringLiteral("SendAsPieceJointe")},
      {QStringLiteral("AUTHENTICATIONTYPE"), QStringLiteral("AuthenticationType")},
      {QStringLiteral("PORT"), QStringLiteral("port")},
      {QStringLiteral("SSLTYPE"), QStringLiteral("SSLType")},
      {QStringLiteral("ADRESSTO"), QStringLiteral("adressTo")},
      {QStringLiteral("PDF"), QStringLiteral("pdf")},
  };
  for (const auto& [param, champ] : liens) ecriture.Params().ParamByName(param).SetValue(cds.FieldByName(champ).Value());
  ecriture.Execute();
}

// Ends with ApplyConfig on both paths, so a Subject, Msg or AdressTo that the caller had set on
// the module is replaced by the row's.
void TSendMail::SaveConfig() {
  TZylClientDataSet& cds = *cds_;
  // An edit still open is posted first, so that the comparison and the write work on a finished
  // row.
  if (cds.IsEditing()) cds.Post();
  // The row as it was read is not written again: its own row stays as
  // stored, a row used from another computer or the file stays theirs.
  if (!ligneChangee(cds)) {
    cds.MergeChangeLog();
    ApplyConfig();
    return;
  }
  bool fichier = !FromDatabase;
  if (FromDatabase) {
    try {
      ecrireBase();
    } catch (const std::exception& e) {
      LogError(QStringLiteral("Enregistrement des paramètres mail dans la base"), e);
      fichier = true;
    }
  }
  // If this raises as well, MergeChangeLog is not reached: the change stays pending and a later
  // SaveConfig tries again.
  if (fichier) EcrireFichierConfig(cds, CheminFichierConfig());
  cds.MergeChangeLog();
  ApplyConfig();
}

bool TSendMail::UseSecureSender() const {
  try {
    return cds_->FieldByName(QStringLiteral("SSLType")).AsInteger() >= 1;
  } catch (const std::exception&) {
    return false;
  }
}

// Takes a snapshot. After a send, a new Host, Port, User or Pass has no effect until this is
// called again, because Envoyer calls it only while Configured is false.
void TSendMail::Configure() {
  ReglagesEnvoiMail r;
  r.Host = Host;
  r.Port = Port == 0 ? 25 : Port;
  try {
    // Encryption and authentication have no public member, so they come straight from the row.
    r.SSLType = cds_->FieldByName(QStringLiteral("SSLType")).AsInteger();
    r.AuthenticationType = cds_->FieldByName(QStringLiteral("AuthenticationType")).AsInteger();
  } catch (const std::exception&) {
  }
  r.User = User;
  r.Pass = Pass;
  r.SendReceiveOK = SendReceiveOK;
  r.FichierCA = ReglagePoste(QStringLiteral("Mail"), QStringLiteral("FichierCA"));
  reglages_ = r;
  Configured = true;
}

QString TSendMail::UrlServeur(const ReglagesEnvoiMail& r) {
  return (r.SSLType == 1 ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + r.Host + QLatin1Char(':') +
         QString::number(r.Port == 0 ? 25 : r.Port);
}

void TSendMail::Envoyer() {
  if (!Configured) Configure();
  // The sender follows the row's encryption as it is now.
  try {
    reglages_.SSLType = cds_->FieldByName(QStringLiteral("SSLType")).AsInteger();
  } catch (const std::exception&) {
  }
  SendFailed = false;
  try {
    for (const QString& f : Files) {
      QFile fichier(f);
      // The file is opened just as a test and closed at the end of the pass; the transport
      // receives the paths. One unreadable file stops the send before the transport is called.
      if (f.trimmed().isEmpty() || !fichier.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Erreur lors de l'ajout du fichier joint"));
    }
    // An address that is not one (a control character, no local@domain)
    // never reaches the server; the others are still sent.
    QStringList valides, refusees;
    for (const QString& a : AdressTo)
      if (!a.trimmed().isEmpty()) (AdresseMailValide(a) ? valides : refusees) << a;
    // The transport is skipped when every address given was refused. With no address at all it is
    // still called, and the outcome is left to it.
    if (!valides.isEmpty() || refusees.isEmpty())
      TransportMailCourant().Envoyer(reglages_, MessageMail{From, valides, Subject, Msg, Files});
    // Reported after the send, so SendFailed can be true although the valid recipients got the
    // message; sending again to the same list would reach them twice.
    if (!refusees.isEmpty()) {
      QStringList montrees;
      for (const QString& a : refusees) montrees << AdresseMailVisible(a);
      throw Error((refusees.size() == 1 ? QStringLiteral("Adresse mail invalide : ")
                                        : QStringLiteral("Adresses mail invalides : ")) +
                  montrees.join(QStringLiteral(", ")));
    }
  } catch (const std::exception& e) {
    SendFailed = true;
    // The masked text serves both the log and the new Error. Rethrowing the caught exception would
    // hand the unmasked one to the caller.
    const QString texte = sansMotDePasse(MessageException(e), reglages_.User, reglages_.Pass);
    LogMessage(QStringLiteral("Échec de l'envoi du mail par ") + UrlServeur(reglages_) + QStringLiteral(" : ") + texte,
               true);
    throw Error(texte);
  }
}

// ------------------------------------------------------------ MailConfig.xml

namespace {
QString typeXml(FieldType t, const QString& champ) {
  // An integer in the dataset but a boolean in the file, so the name is tested before the type.
  if (champ.compare(QLatin1String("SendReceiveOK"), Qt::CaseInsensitive) == 0) return QStringLiteral("boolean");
  switch (t) {
    case FieldType::Integer: return QStringLiteral("i4");
    case FieldType::Memo: return QStringLiteral("bin.hex");
    default: return QStringLiteral("string");
  }
}
}  // namespace

void TSendMail::EcrireFichierConfig(TZylClientDataSet& ds, const QString& chemin) {
  // The file holds the SMTP password: its owner's alone, from the first byte.
  QSaveFile f(chemin);
  if (!OuvrirFichierPrive(f))
    throw Error(QStringLiteral("Impossible d'écrire le fichier ") + chemin + QStringLiteral(" : ") + RaisonEchecFichier(f));
  QXmlStreamWriter x(&f);
  x.setAutoFormatting(true);
  x.writeStartDocument(QStringLiteral("1.0"), true);
  x.writeStartElement(QStringLiteral("DATAPACKET"));
  x.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
  x.writeStartElement(QStringLiteral("METADATA"));
  x.writeStartElement(QStringLiteral("FIELDS"));
  for (const ChampMail& c : ChampsMail) {
    x.writeEmptyElement(QStringLiteral("FIELD"));
    x.writeAttribute(QStringLiteral("attrname"), nom(c));
    x.writeAttribute(QStringLiteral("fieldtype"), typeXml(c.type, nom(c)));
    if (c.type == FieldType::Memo) x.writeAttribute(QStringLiteral("SUBTYPE"), QStringLiteral("Text"));
    if (c.taille > 0) x.writeAttribute(QStringLiteral("WIDTH"), QString::number(c.taille));
  }
  x.writeEndElement();
  x.writeEmptyElement(QStringLiteral("PARAMS"));
  x.writeEndElement();
  x.writeStartElement(QStringLiteral("ROWDATA"));
  if (ds.IsEditing()) ds.Post();
  for (ds.First(); !ds.Eof(); ds.Next()) {
    x.writeEmptyElement(QStringLiteral("ROW"));
    for (const ChampMail& c : ChampsMail) {
      Field* f = ds.FindField(nom(c));
      // A null field gets no attribute, and LireFichierConfig then leaves it null; an empty text
      // is written as an empty attribute.
      if (!f || f->IsNull()) continue;
      QString v = f->AsString();
      if (typeXml(c.type, nom(c)) == QLatin1String("boolean")) v = f->AsInteger() == 1 ? "TRUE" : "FALSE";
      // QXmlStreamWriter writes line breaks in an attribute as character references, so a Msg of
      // several lines comes back unchanged.
      x.writeAttribute(nom(c), v);
    }
  }
  x.writeEndElement();
  x.writeEndElement();
  x.writeEndDocument();
  if (!f.commit())
    throw Error(QStringLiteral("Impossible d'écrire le fichier ") + chemin + QStringLiteral(" : ") + RaisonEchecFichier(f));
  QFile::setPermissions(chemin, PermissionsFichierPrive);
}

bool TSendMail::LireFichierConfig(TZylClientDataSet& ds, const QString& chemin) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) return false;
  QXmlStreamReader x(&f);
  // Rows are collected first and added once the whole document has parsed, so a file cut off in
  // the middle adds none.
  QList<QXmlStreamAttributes> rangees;
  QStringList booleens;
  while (!x.atEnd()) {
    if (x.readNext() != QXmlStreamReader::StartElement) continue;
    if (x.name() == QLatin1String("FIELD")) {
      if (x.attributes().value(QStringLiteral("fieldtype")) == QLatin1String("boolean"))
        booleens << x.attributes().value(QStringLiteral("attrname")).toString().toUpper();
    } else if (x.name() == QLatin1String("ROW")) {
      rangees << x.attributes();
    }
  }
  if (x.hasError()) {
    LogMessage(QStringLiteral("Fichier ") + chemin + QStringLiteral(" illisible : ") + x.errorString(), true);
    return false;
  }
  for (const QXmlStreamAttributes& attributs : rangees) {
    ds.Append();
    for (const QXmlStreamAttribute& a : attributs) {
      Field* champ = ds.FindField(a.name().toString());
      if (!champ) continue;
      const QString v = a.value().toString();
      // The type declared in the file comes before the dataset's: "TRUE" read as an integer would
      // fail and leave SendReceiveOK null.
      if (booleens.contains(a.name().toString().toUpper())) {
        champ->SetAsInteger(v.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? 1 : 0);
      } else if (champ->DataType() == FieldType::Integer) {
        bool ok = false;
        const int n = v.toInt(&ok);
        // Text that is not a number leaves the field null instead of storing 0.
        if (ok) champ->SetAsInteger(n);
      } else {
        champ->SetAsString(v);
      }
    }
    ds.Post();
  }
  ds.First();
  return !rangees.isEmpty();
}

// ------------------------------------------------------------ recording transport

TransportMailEnregistreur::TransportMailEnregistreur() : precedent_(g_transport) { InstallerTransportMail(this); }

TransportMailEnregistreur::~TransportMailEnregistreur() {
  // Puts the previous transport back only if this one is still installed. Nested recorders
  // destroyed in reverse order thus unwind one by one, and a transport installed later is left in
  // place.
  if (g_transport == this) InstallerTransportMail(precedent_);
}

void TransportMailEnregistreur::Envoyer(const ReglagesEnvoiMail& reglages, const MessageMail& message) {
  // Recorded before the failure is raised, so Journal also counts the sends that failed.
  Journal.append(Envoi{reglages, message});
  if (!TexteEchec.isEmpty()) throw Error(TexteEchec);
}
