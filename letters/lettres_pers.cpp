/*
 * Holds the window-free logic of the letters editor in two halves. The first translates bracketed
 * tokens between stored and shown names through the table WordTokenNames, builds the token tree's
 * paths and tries out formulas with dummy numbers. The second drives the row open in LettresCDS: a
 * model is inserted or put in edit, then saved, cancelled or deleted, and its Word document is
 * written to a file and read back. ModeleEnSaisie tells these functions whether an edit is already
 * under way.
 */
#include "letters/lettres_pers.h"
#include "admin/references.h"
#include "platform/base/fichier_prive.h"
#include "foundation/data/zyl_client_dataset.h"
#include "letters/evaluer_expression.h"
#include "letters/jetons_lettre.h"
#include "letters/lettres_dm.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

namespace {
QString sansBlancsFinaux(QString s) {
  while (!s.isEmpty() && s.back() == QLatin1Char(' ')) s.chop(1);
  return s;
}

bool memeNom(const char16_t* nom, const QString& cherche) {
  return sansBlancsFinaux(QString::fromUtf16(nom)).compare(cherche, Qt::CaseInsensitive) == 0;
}

// The direction picks the column searched: Canonique to show, NomWord to store. The first matching
// row wins, and a name of blanks alone matches none, even a row whose name is empty.
const LigneJetonWord* ligneDuNom(const QString& nom, SensJetons sens) {
  const QString cherche = sansBlancsFinaux(nom);
  if (cherche.isEmpty()) return nullptr;
  for (const LigneJetonWord& l : WordTokenNames())
    if (memeNom(sens == SensJetons::Affichage ? l.Canonique : l.NomWord, cherche)) return &l;
  return nullptr;
}
}  // namespace

QList<RemplacementJeton> RemplacementsJetons(const QString& texte, SensJetons sens) {
  QList<RemplacementJeton> r;
  int i = 0;
  while ((i = texte.indexOf(QLatin1Char('['), i)) >= 0) {
    const int fin = texte.indexOf(QLatin1Char(']'), i + 1);
    if (fin < 0) break;
    const QString nom = texte.mid(i + 1, fin - i - 1);
    // "[[NOM]": the first '[' is no token's.
    if (nom.contains(QLatin1Char('['))) {
      // Restarts at the next '[', so the inner "[NOM]" is still found.
      i = texte.indexOf(QLatin1Char('['), i + 1);
      continue;
    }
    if (const LigneJetonWord* l = ligneDuNom(nom, sens)) {
      const char16_t* autre = sens == SensJetons::Affichage ? l->NomWord : l->Canonique;
      // In "Bonjour [PNOM]" the brackets are at 8 and 13, so the entry is position 8, length 6,
      // text "[PRENOM]".
      r.append({i, fin - i + 1, QLatin1Char('[') + QString::fromUtf16(autre) + QLatin1Char(']')});
    }
    i = fin + 1;
  }
  return r;
}

QString ConvertirJetons(const QString& texte, SensJetons sens) {
  QString resultat = texte;
  const QList<RemplacementJeton> r = RemplacementsJetons(texte, sens);
  // Replaced from the last to the first, since positions refer to the original text: in "[PNOM]
  // [PNOM]" the second token is at 7, but would move to 9 if the first grew to "[PRENOM]" before
  // it.
  for (auto it = r.crbegin(); it != r.crend(); ++it) resultat.replace(it->Position, it->Longueur, it->Texte);
  return resultat;
}

void ConvertirJetons(QTextDocument& document, SensJetons sens) {
  // Block by block (a token never spans two paragraphs), from the end of
  // each block so that the positions found stay right.
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
    const QList<RemplacementJeton> r = RemplacementsJetons(b.text(), sens);
    for (auto it = r.crbegin(); it != r.crend(); ++it) {
      QTextCursor c(&document);
      // charFormat() describes the character before the cursor, so the cursor is set just after
      // the '[' to read that bracket's format.
      c.setPosition(b.position() + it->Position + 1);
      const QTextCharFormat format = c.charFormat();
      c.setPosition(b.position() + it->Position);
      c.setPosition(b.position() + it->Position + it->Longueur, QTextCursor::KeepAnchor);
      c.insertText(it->Texte, format);
    }
  }
}

const LigneJetonWord* LigneDuChemin(const QString& chemin) {
  // CheminsArbreJetons skips rows with an empty Chemin; an empty path is refused here so that it
  // cannot match one.
  if (chemin.isEmpty()) return nullptr;
  for (const LigneJetonWord& l : WordTokenNames())
    if (QString::fromUtf16(l.Chemin) == chemin) return &l;
  return nullptr;
}

QString CheminDuNomWord(const QString& texte) {
  QString nom = texte.trimmed();
  if (nom.startsWith(QLatin1Char('[')) && nom.endsWith(QLatin1Char(']'))) nom = nom.mid(1, nom.size() - 2);
  // Stockage is passed because that direction searches the NomWord column.
  if (const LigneJetonWord* l = ligneDuNom(nom, SensJetons::Stockage)) return QString::fromUtf16(l->Chemin);
  return QString();
}

QString CheminTrimestres() { return QStringLiteral("EDITION.Trimestre"); }

bool EstCheminTrimestre(const QString& chemin) {
  return chemin.toLower().contains(QStringLiteral("edition.trimestre.t"));
}

QString NomWordDuChemin(const QString& chemin) {
  // "EDITION.Trimestre." is 18 characters long, so what follows is the quarter, such as "T2 2024";
  // 10 characters are room enough for it.
  if (EstCheminTrimestre(chemin)) return chemin.mid(18, 10);
  const LigneJetonWord* l = LigneDuChemin(chemin);
  return l ? QString::fromUtf16(l->NomWord) : QString();
}

bool JetonDuCheminNumerique(const QString& chemin) {
  QString canonique;
  if (EstCheminTrimestre(chemin)) canonique = chemin.mid(18, 10);
  else if (const LigneJetonWord* l = LigneDuChemin(chemin)) canonique = QString::fromUtf16(l->Canonique);
  if (canonique.isEmpty()) return false;
  const int code = TTokenTranformer::CodeCanonique(canonique);
  return code < CodesJeton::Inconnu && FamilleToken(code) == FamilleJeton::Numerique;
}

QStringList NoeudsTrimestres(int trimestre, int annee, int anneeMin, int trimestreMin) {
  // With a current year of 2025, an earliest year of 2019 becomes 2017, while 2020 is kept.
  if (anneeMin < annee - 5) anneeMin = annee - 8;
  QStringList noeuds;
  int t = trimestre;
  int a = annee;
  // The test comes before the step, so the current quarter is left out and the earliest included.
  // From T1 2025 with a minimum of T2 2024 it adds T3 2024, then T2 2024, and stops. A year has
  // three quarters here, so T1 steps back to T3 of the year before.
  while (a > anneeMin || (a == anneeMin && t > trimestreMin)) {
    if (t == 1) {
      t = 3;
      --a;
    } else {
      --t;
    }
    noeuds << QStringLiteral("T%1 %2").arg(t).arg(a);
  }
  return noeuds;
}

QStringList NoeudsTrimestres(TZylClientDataSet& requete) {
  requete.Close();
  requete.OpenSQL(QStringLiteral("select TRIMESTRECOURANT, ANNEECOURANTE from PARAMETRES_GENERAUX"));
  const int q = requete.FieldByName(QStringLiteral("TRIMESTRECOURANT")).AsInteger();
  const int y = requete.FieldByName(QStringLiteral("ANNEECOURANTE")).AsInteger();
  requete.Close();
  // The current quarter is the fallback minimum; when neither query lowers it, the walk has
  // nowhere to go back to and the list is empty.
  int anneeMin = y;
  int trimestreMin = q;
  try {
    requete.OpenSQL(QStringLiteral("select min(annee) as minAn from PORTE_MONNAIE"));
    const Field& f = requete.FieldByName(QStringLiteral("MINAN"));
    if (!f.IsNull()) anneeMin = f.AsInteger();
    requete.Close();
  } catch (const std::exception&) {
    requete.Close();
  }
  try {
    requete.SetText(QStringLiteral("select min(trimestre) as minTrimfrom from PORTE_MONNAIE where annee=:ANNEE"));
    // The quarter is looked up within the earliest year; over all years the lowest quarter could
    // belong to another one.
    requete.Params().ParamByName(QStringLiteral("ANNEE")).SetAsInteger(anneeMin);
    requete.Open();
    const Field& f = requete.FieldByName(QStringLiteral("MINTRIMFROM"));
    if (!f.IsNull()) trimestreMin = f.AsInteger();
    requete.Close();
  } catch (const std::exception&) {
    requete.Close();
  }
  return NoeudsTrimestres(q, y, anneeMin, trimestreMin);
}

QStringList CheminsArbreJetons(const QStringList& trimestres) {
  QStringList chemins;
  for (const LigneJetonWord& l : WordTokenNames()) {
    const QString chemin = QString::fromUtf16(l.Chemin);
    if (chemin.isEmpty()) continue;
    // The row named "T" stands for all quarters and expands to one path per node, or none when
    // `trimestres` is empty.
    if (QString::fromUtf16(l.Canonique) == QLatin1String("T")) {
      for (const QString& t : trimestres) chemins << CheminTrimestres() + QLatin1Char('.') + t;
      continue;
    }
    chemins << chemin;
  }
  return chemins;
}

QString FormuleEssai(const QString& formule) {
  QString r;
  int marque = 2;
  for (int i = 0; i < formule.size(); ++i) {
    const QChar c = formule[i];
    if (c == QLatin1Char('[')) {
      const int fin = formule.indexOf(QLatin1Char(']'), i + 1);
      if (fin >= 0) {
        r += QString::number(marque++);
        // The loop's ++i then steps past the ']'. A '[' that is never closed is copied as it
        // stands.
        i = fin;
        continue;
      }
    }
    // A minus after a number or a closing parenthesis, blanks between them
    // or not, is a subtraction, as in the letter; any other is a sign.
    const QString avant = r.trimmed();
    // "[A] - [B]" keeps its minus, as the text built so far ends in 2 before the blank: "2 - 3".
    // In "([A]*-[B])" the minus follows '*' and becomes the sign.
    if (c == QLatin1Char('-') && (avant.isEmpty() || (!avant.back().isDigit() && avant.back() != QLatin1Char(')'))))
      r += QChar(0xB1);
    else r += c;
  }
  return r;
}

// An evaluation error becomes part of the returned text instead of leaving the function, so the
// caller can show the string in both cases.
QString VerifierFormule(const QString& formule) {
  const QString essai = FormuleEssai(formule);
  try {
    const QString resultat = TEvalueExpression::Evaluer(essai);
    return QString::fromUtf8("Les marques ont été remplacées par des valeurs quelconques.\r\r Résultat : ") + essai +
           QStringLiteral(" = ") + resultat;
  } catch (const std::exception& e) {
    return QStringLiteral("Erreur d'expression (") + MessageException(e) +
           QLatin1Char(')');
  }
}

QStringList LignesAideJetons() {
  QStringList l{QString(), QString(), QStringLiteral("Correspondance entre les sélections et les codes affichés "),
                QStringLiteral("==================================================="), QString(),
                QString::fromUtf8("Pour afficher, en bas de la fenêtre, la description d'une marque, double clicker "
                                  "sur la marque dans le texte"),
                QString()};
  for (const LigneJetonWord& r : WordTokenNames())
    l << QString::fromUtf16(r.Chemin) + QStringLiteral(" : ") + QString::fromUtf16(r.NomWord);
  return l;
}

// ------------------------------------------------------------ the open model

namespace {
TZylClientDataSet& modele(const TLettresDM& m) { return *m.LettresCDS; }
}  // namespace

bool ModeleEnSaisie(const TLettresDM& m) {
  const DataSetState s = modele(m).State();
  return s == DataSetState::Edit || s == DataSetState::Insert;
}

void NouveauModele(TLettresDM& m, int id) {
  TZylClientDataSet& ds = modele(m);
  if (ModeleEnSaisie(m)) ds.Cancel();
  ds.Insert();
  ds.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
  // Without the Word columns ISWORDFILE is a calculated field with nothing behind it in the table,
  // so it is not written.
  if (m.HasWordFile()) ds.FieldByName(QStringLiteral("ISWORDFILE")).SetAsInteger(0);
}

void ModifierModele(TLettresDM& m) {
  TZylClientDataSet& ds = modele(m);
  if (!ModeleEnSaisie(m) && ds.Active() && !ds.IsEmpty()) ds.Edit();
}

void EnregistrerModele(TLettresDM& m, const QString& designation, const std::optional<QString>& criteres,
                       const std::optional<QByteArray>& lettre, int isWordFile) {
  TZylClientDataSet& ds = modele(m);
  if (!ModeleEnSaisie(m)) ds.Edit();
  Field& nom = ds.FieldByName(QStringLiteral("DESIGNATION"));
  // A stored "Fiche information" passed back unchanged keeps its small letters; a different text,
  // say "Fiche info", is stored as "FICHE INFO".
  if (designation != nom.AsString().trimmed()) nom.SetAsString(designation.toUpper());
  if (criteres) ds.FieldByName(QStringLiteral("CRITERES")).SetAsString(*criteres);
  // Latin-1 maps each byte to one character, so no RTF byte is merged or lost in the conversion.
  if (lettre) ds.FieldByName(QStringLiteral("LETTRE")).SetAsString(QString::fromLatin1(*lettre));
  if (m.HasWordFile() && (isWordFile == 0 || isWordFile == 1))
    ds.FieldByName(QStringLiteral("ISWORDFILE")).SetAsInteger(isWordFile);
  ds.Post();
  if (ds.ApplyUpdates(0) > 0) {
    const QString erreur = ds.LastReconcileError();
    ds.RevertRecord();
    throw Error(erreur);
  }
}

void AnnulerModele(TLettresDM& m) {
  if (ModeleEnSaisie(m)) modele(m).Cancel();
}

void RefuserSiModeleUtilise(TLettresDM& m) {
  TZylClientDataSet& ds = modele(m);
  // Nothing is checked for a row being edited or inserted; SupprimerModele therefore cancels the
  // edit before it calls this.
  if (!ds.Active() || ds.IsEmpty() || ModeleEnSaisie(m)) return;
  RefuserSiReferencee(*m.CDS, QStringLiteral("LETTRES"), ds.FieldByName(QStringLiteral("ID")).AsInteger(),
                      ds.FieldByName(QStringLiteral("DESIGNATION")).AsString());
}

void SupprimerModele(TLettresDM& m) {
  TZylClientDataSet& ds = modele(m);
  if (ModeleEnSaisie(m)) ds.Cancel();
  if (!ds.Active() || ds.IsEmpty()) return;
  RefuserSiModeleUtilise(m);
  ds.Delete();
  if (ds.ApplyUpdates(0) > 0) throw Error(ds.LastReconcileError());
}

QString ExtraireFichierWord(TLettresDM& m) {
  TZylClientDataSet& ds = modele(m);
  if (!m.HasWordFile() || !ds.Active() || ds.IsEmpty()) return QString();
  const QByteArray octets = ds.FieldByName(QStringLiteral("WORDFILE")).AsBytes();
  if (octets.isEmpty()) return QString();
  // Succeeds only if the file opens and every byte is written; a short write counts as a failure
  // and leads to the temporary name.
  const auto ecrire = [&octets](const QString& fichier) {
    QFile f(fichier);
    return !fichier.isEmpty() && OuvrirFichierPrive(f, QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(octets) == octets.size();
  };
  const QString nom = m.GetNomFichierWord();
  if (ecrire(nom)) return nom;
  const QString temp = m.GetFichierTemp(QStringLiteral(".doc"));
  if (!ecrire(temp))
    throw Error(QStringLiteral("Impossible d'écrire le fichier « %1 »").arg(QDir::toNativeSeparators(temp)));
  return temp;
}

bool StockerFichierWord(TLettresDM& m, const QString& fichier) {
  QFile f(fichier);
  // These refusals come before the row is touched, and also cover a file that exists but cannot be
  // opened and a database without the Word columns.
  if (fichier.isEmpty() || !f.exists() || !m.HasWordFile() || !f.open(QIODevice::ReadOnly)) return false;
  const QByteArray octets = f.readAll();
  TZylClientDataSet& ds = modele(m);
  // True when this function starts the edit and must therefore post and apply it; otherwise the
  // fields are only filled in and wait for the caller's own save.
  const bool ouvert = !ModeleEnSaisie(m);
  if (ouvert) ds.Edit();
  ds.FieldByName(QStringLiteral("ISWORDFILE")).SetAsInteger(1);
  ds.FieldByName(QStringLiteral("WORDFILE")).SetAsBytes(octets);
  if (ouvert) {
    ds.Post();
    if (ds.ApplyUpdates(0) > 0) {
      const QString erreur = ds.LastReconcileError();
      ds.RevertRecord();
      throw Error(erreur);
    }
  }
  return true;
}
