/*
 * Keeps the datasets behind the letter models and moves Word documents between table LETTRES and
 * files on disk. The usual path opens the list, then OuvrirLettre loads one row into LettresCDS,
 * which supplies the document and the file names. The constructor tests once whether the Word
 * columns exist, and storing and extracting depend on that flag. Temporary names collect in
 * FichiersTemp, whose files are deleted before a new name is given and again on destruction.
 */
#include "letters/lettres_dm.h"
#include "platform/base/fichier_prive.h"
#include "letters/paquet_docx.h"
#include "foundation/common/files_folders.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>

namespace {
// QPointer turns null by itself when the instance is destroyed, so LettresDM() cannot return a
// dangling pointer.
QPointer<TLettresDM> g_lettresDM;

QString dossierInstallation() {
  if (TVarnokeCSv2Ini* ini = GlobalIni(); ini && !ini->InstallPath().isEmpty()) return ini->InstallPath();
  return WorkstationPaths::DefaultInstallFolder();
}

// The dataset is closed first because its SQL text is replaced; an id with no row leaves it open
// and empty, columns included.
void ouvrirModele(TZylClientDataSet& ds, int id) {
  ds.Close();
  ds.SetText(QStringLiteral("select * from LETTRES where id=:ID"));
  ds.Params().ParamByName(QStringLiteral("ID")).SetAsInteger(id);
  ds.Open();
}
}  // namespace

TLettresDM* LettresDM() { return g_lettresDM.data(); }

TLettresDM::TLettresDM(QObject* owner) : QObject(owner) {
  LettresCDS = new TZylClientDataSet(this);
  LettresListCDS = new TZylClientDataSet(this);
  CDS = new TZylClientDataSet(this);
  for (TZylClientDataSet* ds : {LettresCDS, LettresListCDS, CDS}) BindToGlobalConnection(*ds);
  try {
    // This query is only a probe: it fails when either column is missing, and its rows are not
    // used.
    CDS->OpenSQL(QStringLiteral("select ISWORDFILE, WORDFILE from LETTRES where id=0"));
    CDS->Close();
    hasWordFile_ = true;
  } catch (const std::exception&) {
    // An older database: the model's fields are declared, ISWORDFILE among
    // them as an empty calculated field (its column is missing), and no
    // WORDFILE.
    hasWordFile_ = false;
    LettresCDS->AddField(QStringLiteral("ID"), FieldType::Integer);
    LettresCDS->AddField(QStringLiteral("DESIGNATION"), FieldType::String, 30);
    LettresCDS->AddField(QStringLiteral("CRITERES"), FieldType::String, 1024);
    LettresCDS->AddField(QStringLiteral("LETTRE"), FieldType::Memo);
    LettresCDS->AddField(QStringLiteral("ISWORDFILE"), FieldType::SmallInt);
  }
  // Opened on id 0 so that the fields can be looked up before a model is chosen.
  ouvrirModele(*LettresCDS, 0);
  // Only the first instance registers; a second one made while it lives works, but LettresDM()
  // does not return it.
  if (!g_lettresDM) g_lettresDM = this;
}

TLettresDM::~TLettresDM() { SupprimerFichiersTemp(); }

QString TLettresDM::GetDossierCourriersWord() const {
  const QString installation = dossierInstallation();
  const QString dossier = QDir(installation).filePath(QStringLiteral("courriersWord"));
  if (QDir(dossier).exists() || QDir().mkpath(dossier)) return dossier;
  return installation;
}

QString TLettresDM::GetFichierTemp(const QString& extension) {
  // Earlier files go first, so a caller must be done with the previous temporary file before
  // asking for another.
  SupprimerFichiersTemp();
  const QString designation =
      LettresCDS->Active() && !LettresCDS->IsEmpty() ? LettresCDS->FieldByName(QStringLiteral("DESIGNATION")).AsString() : QString();
  // The designation is cut before it is cleaned: "RAPPEL DES FRAIS DU TRIM1" gives "L DES FRAIS DU
  // TRIM1", and at 10:05:09.027 the suffix is "   (0509027)".
  const QString nom = NomFichierValide(designation.right(20) + QStringLiteral("   (") +
                                       DateTime::now().toString(QStringLiteral("mmsszzz")) + QLatin1Char(')'));
  const QString fichier = QDir(GetDossierCourriersWord()).filePath(nom + extension);
  FichiersTemp << fichier;
  return fichier;
}

QString TLettresDM::GetNomFichierWord() const {
  if (!LettresCDS->Active() || LettresCDS->IsEmpty()) return QString();
  return QDir(GetDossierCourriersWord())
      .filePath(NomFichierValide(LettresCDS->FieldByName(QStringLiteral("DESIGNATION")).AsString()) + QStringLiteral(".doc"));
}

int TLettresDM::GetIdLettreSelectionnee() const {
  try {
    if (!LettresListCDS->Active() || LettresListCDS->IsEmpty()) return 0;
    return LettresListCDS->FieldByName(QStringLiteral("ID")).AsInteger();
  } catch (const std::exception&) {
    return 0;
  }
}

void TLettresDM::SupprimerFichiersTemp() {
  // The names stay in the list, so a file that could not be deleted is tried again on the next
  // call.
  for (const QString& f : std::as_const(FichiersTemp)) QFile::remove(f);
}

void TLettresDM::SupprimerWordFile() {
  const int id = GetIdLettreSelectionnee();
  CDS->SetText(QStringLiteral("update LETTRES set WORDFILE = null where id=:ID"));
  CDS->Params().ParamByName(QStringLiteral("ID")).SetAsInteger(id);
  CDS->Execute();
  // The update went straight to the table, so LettresCDS is reopened to read the cleared row.
  ouvrirModele(*LettresCDS, id);
}

QString TLettresDM::ExtraireModeleWord() {
  const QByteArray octets = hasWordFile_ && LettresCDS->Active() && !LettresCDS->IsEmpty()
                                ? LettresCDS->FieldByName(QStringLiteral("WORDFILE")).AsBytes()
                                : QByteArray();
  // Checked before GetFichierTemp, so a refused document leaves the earlier temporary files alone.
  // Empty content passes and ends as an empty ".dot" file.
  if (!octets.isEmpty() && !PaquetDocx::EstDocumentWord(octets)) throw Error(PaquetDocx::MessagePasDocumentWord());
  QString extension = QStringLiteral(".dot");
  if (octets.startsWith("PK\x03\x04")) extension = QStringLiteral(".docx");
  else if (octets.startsWith("{\\rtf")) extension = QStringLiteral(".rtf");
  const QString fichier = GetFichierTemp(extension);
  QFile f(fichier);
  if (!OuvrirFichierPrive(f, QIODevice::WriteOnly | QIODevice::Truncate) || f.write(octets) != octets.size())
    throw Error(QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(QDir::toNativeSeparators(fichier), RaisonEchecFichier(f)));
  return fichier;
}

void TLettresDM::OuvrirListe() {
  LettresListCDS->Close();
  LettresListCDS->SetText(QStringLiteral("select id,designation from LETTRES where id > 0  order by designation"));
  LettresListCDS->Open();
}

void TLettresDM::OuvrirLettre(int id) {
  if (id == -1) id = GetIdLettreSelectionnee();
  ouvrirModele(*LettresCDS, id);
}

void TLettresDM::FermerLettre() { LettresCDS->Close(); }

void TLettresDM::StockerWordFile(const QByteArray& octets) {
  if (octets.isEmpty() || !hasWordFile_) return;
  TZylClientDataSet& ds = *LettresCDS;
  const bool enEdition = ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert;
  if (!enEdition) ds.Edit();
  ds.FieldByName(QStringLiteral("WORDFILE")).SetAsBytes(octets);
  ds.FieldByName(QStringLiteral("ISWORDFILE")).SetAsInteger(1);
  if (enEdition) return;  // the caller posts its own edit
  ds.Post();
  // Post changes only the local row; ApplyUpdates writes it to the table, and an error count above
  // 0 is raised with its reason.
  if (ds.ApplyUpdates(0) > 0) throw Error(ds.LastReconcileError());
}
