/*
 * Takes one letter model over a set of letters rows and produces a mail, a printout or an archive
 * entry for each. Executer opens the model and the rows, lets filtrer delete the rows that fail
 * the model's criteria, asks for confirmation, then merges row by row and passes the result to the
 * preview, etapeMail, the printer and etapeArchive. These steps share the rows' cursor and read
 * the current row from it, so none of them may move it. ModeMail and ModeImpression hold from one
 * letter to the next, and a choice in the preview can switch them off midway.
 */
#include "letters/traitement_courriers.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/messages.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "letters/choix_apercu.h"
#include "letters/data_mod_courrier.h"
#include "letters/lettre_builder.h"
#include "letters/lettre_builder_word.h"
#include "letters/lettres_dm.h"
#include "letters/rtf_lettre.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include <QtCore/QCoreApplication>
#include <QtGui/QTextDocument>
#include <optional>

const QString TTraitementCourriers::LegendeResultat = QStringLiteral("Courriers traités");

namespace {
// A missing column and a null value both give an empty text, so callers need no test of their own;
// an absent MAIL then counts as no address.
QString champ(TZylClientDataSet* ds, const char* nom) {
  const Field* f = ds->FindField(QString::fromLatin1(nom));
  return f && !f->IsNull() ? f->AsString() : QString();
}

QString designationModele() {
  TLettresDM* m = LettresDM();
  if (!m || !m->LettresCDS->Active() || m->LettresCDS->IsEmpty()) return QString();
  return m->LettresCDS->FieldByName(QStringLiteral("DESIGNATION")).AsString();
}
}  // namespace

TTraitementCourriers::TTraitementCourriers() : cible_(std::make_unique<QTextDocument>()) {}
// Defined here because the header only declares QTextDocument, and unique_ptr needs the whole type
// to delete it.
TTraitementCourriers::~TTraitementCourriers() = default;

const QStringList& TTraitementCourriers::LibellesTri() {
  // The position in this list is the number Ordre takes, so both must keep the same order.
  static const QStringList l{QStringLiteral("Nom/Prénom"), QStringLiteral("Badge"), QStringLiteral("Division"),
                             QStringLiteral("Régime"), QStringLiteral("Division/Régime")};
  return l;
}

QString TTraitementCourriers::Ordre(int tri) {
  // The numbers are positions in the letters query's select list: moving a column there changes
  // the sort here. Choice 4 gives " ORDER BY 5,6,3,4,1".
  static const char* const colonnes[] = {"3,4,1", "1", "5,3,4,1", "6,3,4,1", "5,6,3,4,1"};
  // An unknown choice sorts as choice 0, which also keeps the index inside the array.
  if (tri < 0 || tri > 4) tri = 0;
  return QStringLiteral(" ORDER BY ") + QString::fromLatin1(colonnes[tri]);
}

// Picked individuals win over the conditions, which are then ignored: {3, 4} with a REGIME
// condition gives " where INDIVIDU.id in (3,4)".
QString TTraitementCourriers::ClauseWhere(const QList<int>& individus, const QStringList& conditions,
                                          bool avecNoCourrier) {
  QString where;
  if (!individus.isEmpty()) {
    where = QStringLiteral(" where ") + ConditionIdsEnListes(QStringLiteral("INDIVIDU.id"), individus);
  } else {
    // Blank conditions are dropped so that no " and " is left without an operand. The texts are
    // joined as they stand, so a condition holding an "or" must bring its own parentheses.
    QStringList c;
    for (const QString& s : conditions)
      if (!s.trimmed().isEmpty()) c << s.trimmed();
    if (!c.isEmpty()) where = QStringLiteral(" where ") + c.join(QStringLiteral(" and "));
  }
  // Individuals marked as receiving no letters are never selected.
  if (avecNoCourrier)
    where += (where.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" AND ")) +
             QStringLiteral(" (INDIVIDU.NO_COURRIER = 0 or INDIVIDU.NO_COURRIER is null) ");
  return where;
}

TMailCourrier& TTraitementCourriers::Mail() {
  if (!mail_) {
    mail_ = std::make_unique<TMailCourrier>();
    mail_->ApplyConfig();
    mail_->Configure();
  }
  return *mail_;
}

// Destroys the module, so a reference obtained from Mail() earlier must not be used after this
// call. Mail() stores the pointer before configuring, hence the second reset when the
// configuration throws.
void TTraitementCourriers::RecreerMail() {
  mail_.reset();
  try {
    Mail();
  } catch (const std::exception&) {
    // The module is made again at the next mail.
    mail_.reset();
  }
}

bool TTraitementCourriers::filtrer(TDMLettreBuilder& b, const QString& criteres) {
  TDMLettreBuilder filtre;
  filtre.PartagerCourriers(b);
  const QString modele = QStringLiteral("[SEL]\r\n") + criteres + QStringLiteral("\r\n[FSEL]\r\n");
  filtre.Lignes = modele.split(QLatin1Char('\n'));
  QTextDocument cible;
  filtre.Cible = &cible;
  // Counted before the loop deletes anything, so the n/N shown keeps the same N to the end.
  const int n = b.CourriersCDS->RecordCount();
  std::optional<ProgressionEnCours> progression;
  progression.emplace(QStringLiteral("Filtrage de ") + QString::number(n) +
                          QStringLiteral(" individus avec les paramètres ..."),
                      n);
  int numero = 0;
  b.CourriersCDS->First();
  while (!b.CourriersCDS->Eof()) {
    ++numero;
    progression->Position(numero);
    if (Compteur) Compteur(QString::number(numero) + QLatin1Char('/') + QString::number(n));
    if (numero % 51 == 0) RunPendingEvents();
    // The merge works on the document itself, so the criteria text is put back before each row.
    cible.setPlainText(modele);
    if (filtre.Fusionner()) {
      b.CourriersCDS->Next();
      continue;
    }
    if (!filtre.Erreurs().isEmpty()) {
      // A criteria line the engine cannot read rejects every row alike: said
      // once, and the run ends before any letter.
      progression.reset();
      if (Compteur) Compteur(QString());
      AfficheMessage(filtre.Erreurs().join(QStringLiteral(", ")));
      return false;
    }
    // After the deletion the cursor stands on the following row; a Next here would skip it
    // unfiltered.
    b.CourriersCDS->Delete();
  }
  progression.reset();
  if (Compteur) Compteur(QString());
  return true;
}

bool TTraitementCourriers::Executer(const Options& o) {
  TLettresDM* m = LettresDM();
  if (m == nullptr) throw Error(QStringLiteral("Les modèles de courrier ne sont pas disponibles."));
  Mails.clear();
  Imprimes.clear();
  NonTraites.clear();
  NbImprimes = NbMails = 0;
  // Copied now, so the result's heading still describes this run if the store's setting changes
  // afterwards.
  PdfImprime = m->PrintToPdf;
  if (o.ParMail) {
    ModeMail = Faire;
    ModeImpression = o.ImprimerSansMail ? SansAdresse : Arret;
  } else {
    ModeImpression = Faire;
    ModeMail = Arret;
  }
  if (o.Lettre > 0) m->OuvrirLettre(o.Lettre);
  // The number is tested again because a model opened earlier may still be active in the store.
  if (o.Lettre <= 0 || !m->LettresCDS->Active() || m->LettresCDS->IsEmpty()) {
    AfficheMessage(QStringLiteral("Vous devez choisir un modèle de lettre !"));
    return false;
  }
  bool apercu = o.Visualiser;
  const QString designation = designationModele();
  const bool word = m->HasWordFile() && m->LettresCDS->FieldByName(QStringLiteral("ISWORDFILE")).AsInteger() == 1;
  // The saved settings again: a run never keeps the previous model's subject
  // nor a Word run's attachments.
  if (mail_) {
    mail_->ApplyConfig();
    mail_->Configure();
  }

  std::unique_ptr<TDMLettreBuilder> b;
  // A view of the same builder as b, which owns it; null for a rich-text model.
  TDMLettreBuilder_Word* bw = nullptr;
  if (word) {
    auto w = std::make_unique<TDMLettreBuilder_Word>();
    w->NomImprimante = o.NomImprimante;
    bw = w.get();
    b = std::move(w);
  } else {
    b = std::make_unique<TDMLettreBuilder>();
    b->Cible = cible_.get();
  }
  b->OuvrirCourriers(o.Where, o.Ordre);

  const QString criteres = m->LettresCDS->FieldByName(QStringLiteral("CRITERES")).AsString();
  if (!criteres.trimmed().isEmpty() && !filtrer(*b, criteres)) return false;

  // Counted after the filter. With no row left the question is skipped, the loop does nothing and
  // the run still returns true with its closing message.
  const int total = b->CourriersCDS->RecordCount();
  if (total > 0 &&
      !DemandeOuiNon(QStringLiteral("Il y a ") + QString::number(total) + QStringLiteral(" lettres à imprimer. Continuer ?"),
                     true))
    return false;

  TVarnokeCSv2Ini* ini = GlobalIni();
  const bool archiver = ini && ini->SaveCourrier;
  const QByteArray modeleRtf = m->LettresCDS->FieldByName(QStringLiteral("LETTRE")).AsBytes();
  // Latin-1 maps each byte to one character, so the RTF source goes through unchanged.
  if (!word) b->Lignes = QString::fromLatin1(modeleRtf).split(QLatin1Char('\n'));
  int n = 0;
  for (b->CourriersCDS->First(); !b->CourriersCDS->Eof(); b->CourriersCDS->Next()) {
    ++n;
    // SansAdresse starts as "print" and is turned off below for a row with an address. In a mail
    // run with that option, a row with "@" is mailed and the others are printed. Once the mails
    // are cancelled for all, rows with an address are printed too.
    int actionImpression = ModeImpression == SansAdresse ? Faire : ModeImpression;
    int actionMail = ModeMail;
    const QString adresse = champ(b->CourriersCDS, "MAIL");
    if (adresse.contains(QLatin1Char('@'))) {
      if (ModeMail == Faire) actionImpression = Arret;
    } else if (ModeMail == Faire) {
      actionMail = Arret;
    }
    if (actionImpression == Arret && actionMail == Arret) {
      NonTraites << QStringLiteral("Courrier non traité pour : ") + b->NomPrenom();
      continue;
    }
    if (word) {
      bw->DefinirModele(m->ExtraireModeleWord());
    } else {
      // The previous merge replaced the fields in this document, so the model is read into it
      // again for each row.
      cible_->clear();
      LireRtf(modeleRtf, *cible_);
    }
    if (!b->Fusionner()) {
      // Said, not skipped in silence: the row's reason in the report.
      const QString raison = bw ? bw->DerniereErreur() : QString();
      NonTraites << QStringLiteral("Courrier non traité pour : ") + b->NomPrenom() +
                        (raison.isEmpty() ? QString() : QStringLiteral(" (") + raison + QLatin1Char(')'));
      continue;
    }
    if (apercu) {
      const QString compte = QStringLiteral("lettre ") + QString::number(n) + QStringLiteral(" sur ") + QString::number(total);
      if (word) {
        QString pdf;
        bw->EnregistrerPDF(false, pdf);
        VisualiserWord(pdf, designation, actionMail, actionImpression, apercu, compte);
      } else {
        VisualiserRTF(cible_->toPlainText().split(QLatin1Char('\n')), designation, actionMail, actionImpression, apercu,
                      compte);
      }
      // The choice stops the later letters through the mode, and this one too, since its action is
      // no longer Faire.
      if (actionMail == ChoixCourrier::AnnulerTous) ModeMail = Arret;
      if (actionImpression == ChoixCourrier::AnnulerTous) ModeImpression = Arret;
    }
    bool mailEnvoye = false;
    if (actionMail == Faire) {
      etapeMail(*b, word, designation, adresse);
      // Means attempted: etapeMail swallows a failed send, and etapeArchive looks at SendFailed to
      // tell the two apart.
      mailEnvoye = true;
    }
    if (actionImpression == Faire) {
      b->Imprimer();
      Imprimes << QStringLiteral("Courrier imprimé pour : ") + b->NomPrenom();
      ++NbImprimes;
    }
    if (actionMail != Faire && actionImpression != Faire)
      NonTraites << QStringLiteral("Courrier non traité pour : ") + b->NomPrenom();
    if ((actionMail == Faire || actionImpression == Faire) && archiver)
      etapeArchive(*b, word, designation, mailEnvoye, adresse);
    // Comes after the archive step, which still reads the merged letter.
    b->Effacer();
    if (ModeImpression == Arret && ModeMail == Arret) {
      AfficheMessage(QStringLiteral("Traitement arrêté"));
      break;
    }
  }
  if (NbImprimes == 0 && NbMails == 0)
    AfficheMessage(QStringLiteral("Traitement terminé : Aucune lettre à imprimer "));
  else if (NbImprimes > 0)
    AfficheMessage(QStringLiteral("Traitement terminé. ") + QString::number(NbImprimes) +
                   QStringLiteral(" lettre(s) en cours d'impression ..."));
  return true;
}

void TTraitementCourriers::etapeMail(TDMLettreBuilder& b, bool word, const QString& designation,
                                     const QString& adresse) {
  TMailCourrier& mail = Mail();
  // Filled at the first letter and kept for the rest of the run, which saves a query per letter.
  // Executer applies the saved settings again before the next run.
  if (mail.Subject.isEmpty()) {
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    mail.Subject = ds.GetSQLString(QStringLiteral("select designation from etablissement where id=(select "
                                                  "MAIN_ETABLISSEMENT from PARAMETRES_GENERAUX)")) +
                   QStringLiteral(" : ") + designation;
  }
  TLettresDM* m = LettresDM();
  if (word || (m && m->MailWithPdf)) mail.SendAsPieceJointe = true;
  if (mail.SendAsPieceJointe) {
    QString fichier;
    b.Enregistrer(true, fichier);
    mail.Files = QStringList{fichier};
  } else {
    // Without this, a file left from an earlier letter would go out with this one.
    mail.Files.clear();
    mail.Msg = b.Cible ? b.Cible->toPlainText().split(QLatin1Char('\n')) : QStringList();
  }
  mail.AdressTo = QStringList{adresse};
  QString ligne;
  try {
    mail.Envoyer();
    // Reached when Envoyer did not throw, so failed sends appear in Mails but not in this count.
    ++NbMails;
    ligne = QStringLiteral("Mail envoyé pour ") + champ(b.CourriersCDS, "PRENOM") + QLatin1Char(' ') +
            champ(b.CourriersCDS, "NOM") + QStringLiteral(" à ") + adresse;
  } catch (const std::exception& e) {
    ligne = QStringLiteral("Echec envoi du mail : ") + adresse + QStringLiteral("   (") + MessageException(e) +
            QLatin1Char(')');
  }
  Mails << ligne;
  if (JournalMail) JournalMail(ligne);
  RunPendingEvents();
}

void TTraitementCourriers::etapeArchive(TDMLettreBuilder& b, bool word, const QString& designation, bool mailEnvoye,
                                        const QString& adresse) {
  TDataModCourrier* dm = DataModCourrier();
  // Without an open letters database the letter is simply not archived; the run goes on.
  if (dm == nullptr || !dm->Connectee()) return;
  const TIndivCourrier individu{champ(b.CourriersCDS, "INDIVIDU").toInt(), champ(b.CourriersCDS, "NOM"),
                            champ(b.CourriersCDS, "PRENOM")};
  QString mail;
  if (mailEnvoye && !adresse.isEmpty())
    mail = mail_ && mail_->SendFailed ? QStringLiteral("Erreur envoi à ") + adresse : adresse;
  try {
    if (word) {
      TLettresDM* m = LettresDM();
      // The last argument records the kind of file kept: 2 for a PDF, 1 for the Word document. The
      // rich-text branch passes no kind.
      const bool pdf = m && (m->PrintToPdf || m->MailWithPdf);
      QString fichier;
      b.Enregistrer(true, fichier);
      dm->ArchiverLettre(individu, designation, mail, fichier, QStringList(), pdf ? 2 : 1);
    } else {
      const QStringList lignes = b.Cible ? QString::fromLatin1(EcrireRtf(*b.Cible)).split(QStringLiteral("\r\n"))
                                         : QStringList();
      dm->ArchiverLettre(individu, designation, mail, QString(), lignes);
    }
  } catch (const std::exception&) {
    // The letter has already gone out by now, so a failed archive is reported and the next row
    // follows.
    AfficheMessage(TDataModCourrier::MessageSauvegarde(individu.nom, individu.prenom));
  }
}

// A heading appears only when its list has entries. The printed and untreated sections begin with
// an empty line even when they come first.
QStringList TTraitementCourriers::LignesResultat() const {
  QStringList l;
  if (!Mails.isEmpty()) l << QStringLiteral("======= Mails Envoyés ================") << Mails;
  if (!Imprimes.isEmpty())
    l << QString()
      << (PdfImprime ? QStringLiteral("======= Courriers enregistrés en PDF ================")
                     : QStringLiteral("======= Courriers imprimés ================"))
      << Imprimes;
  if (!NonTraites.isEmpty()) l << QString() << QStringLiteral("======= Courriers non traités ================") << NonTraites;
  return l;
}
