// Every place of the program that reads a number from a text, found in its
// sources: an amount a user types is read once, to the cent by the
// installation's rule, by the amount reader (foundation/common/montant_saisi.h:
// MontantSaisi, MontantSaisiVerifie, MontantSaisiControle; the data-aware
// controls of a field of cents through the reader it registers in the data
// layer). Any other reading (StrToFloatSouple, Money::parse, a text's
// toDouble…) is listed below with why what it reads is no amount typed to
// the cent: a rate, a count, a value of the database, a report's
// expression. A new reading that is neither fails here, named by its file
// and line ("1,255" would be kept to four decimals, or rounded another way
// by the database than by the receipts); a listed reading that is gone fails
// too, so that the list says what the program does.
#include "program/sources_programme.h"
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <vector>

namespace {
using namespace SourcesProgramme;

struct Genre {
  const char* nom;
  QRegularExpression motif;
  bool lecteur;  // the amount reader itself
};

const std::vector<Genre>& Genres() {
  static const std::vector<Genre> genres = {
      {"amount reader",
       QRegularExpression(QStringLiteral(R"((?<![\w])(?:::)?(?:MontantSaisi|MontantSaisiVerifie|MontantSaisiControle)\s*\(\s*[^)\s])")),
       true},
      {"StrToFloatSouple", QRegularExpression(QStringLiteral(R"((?<![\w:])StrToFloatSouple(?:Verifie)?\s*\()")), false},
      {"Money from a text", QRegularExpression(QStringLiteral(R"(\bMoney::(?:parse|fromString)\s*\()")), false},
      {"exact amount from a text", QRegularExpression(QStringLiteral(R"(\bMontantExact::parse\s*\()")), false},
      {"number from a control's text",
       QRegularExpression(QStringLiteral(
           R"(\b(?:text|currentText|Text|toPlainText)\s*\(\s*\)\s*(?:\.\s*trimmed\s*\(\s*\)\s*)?\.\s*to(?:Double|Float)\s*\()")),
       false},
      {"number read by a locale", QRegularExpression(QStringLiteral(R"(\bQLocale\b[^;{}]*?\.\s*to(?:Double|Float)\s*\()")),
       false},
  };
  return genres;
}

// A reading that is no amount typed to the cent, with why.
struct LectureListee {
  const char* fichier;  // relative to the sources
  const char* extrait;  // a piece of its statement, telling it apart in the file
  const char* raison;
  int fois = 1;         // how many readings of the file hold the piece
};

const std::vector<LectureListee>& Listes() {
  static const std::vector<LectureListee> listes = {
      // The readers themselves, and the number types' own reading.
      {"foundation/common/amount_routines.cpp", "Money StrToFloatSouple(const QString& text)",
       "StrToFloatSouple: a number typed, every digit kept (rates, percentages)"},
      {"foundation/common/amount_routines.cpp", "const auto m = Money::parse(cleanTypedAmount(text))",
       "StrToFloatSouple's reading", 1},
      {"foundation/common/amount_routines.cpp", "StrToFloatSoupleVerifie(const QString& text) {",
       "StrToFloatSoupleVerifie: a number typed, every digit kept, or nullopt"},
      {"foundation/common/amount_routines.cpp", "return Money::parse(cleanTypedAmount(text))", "StrToFloatSoupleVerifie's reading"},
      {"foundation/common/amount_routines.cpp", "MontantExact::parse(QStringView text)", "the exact amount's own reading"},
      {"foundation/common/amount_routines.cpp", "const auto exact = MontantExact::parse(cleanTypedAmount(text))",
       "MontantSaisi and MontantSaisiVerifie: every digit read, then to the cent by ArrondiMontant", 2},
      {"foundation/common/amount_routines.cpp", "const std::optional<Money> lu = StrToFloatSoupleVerifie(text)",
       "MontantSaisiVerifie: what is no amount is refused"},
      {"foundation/common/amount_routines.h", "Money StrToFloatSouple(const QString& text)", "its declaration"},
      {"foundation/common/amount_routines.h", "std::optional<Money> StrToFloatSoupleVerifie(const QString& text)",
       "its declaration"},
      {"platform/base/money.cpp", "std::optional<Money> Money::parse(QStringView text)", "the number type's own reading"},
      {"platform/base/money.cpp", "Money Money::fromString(QStringView text)", "the number type's own reading"},
      {"platform/base/money.cpp", "Money::parse(percentage)", "a percentage"},
      {"foundation/ui/currency_edit.cpp", "StrToFloatSoupleVerifie(text())",
       "a currency edit set to keep every digit (SetAuCentime(false)): a rate; by default it reads MontantSaisiVerifie"},
      // The data layer: values of the database, of a filter, of a field
      // (a text typed into a field of cents is read by the amount reader
      // the data layer holds: DataSet::writeField).
      {"platform/data/field_value.cpp", "if (auto m = Money::parse(text)) return *m",
       "a value's conversion to a number (a text typed into a field of cents is read by the amount reader first)"},
      {"platform/data/filter_expression.cpp", "Money::parse(signedText)", "a number written in a filter expression"},
      {"platform/data/filter_expression.cpp", "Money::parse(v.toString())", "a field's value compared in a filter"},
      {"platform/db/value_conversion.cpp", "Money::parse(v.toString())", "a value bound to a statement"},
      {"platform/db/value_conversion.cpp", "Money::parse(QString::fromLatin1(v.toByteArray()))", "a value bound to a statement"},
      {"platform/db/value_conversion.cpp", "if (auto m = Money::parse(s)) return m->toScaled(0)", "an integer bound to a statement"},
      // The reports' and letters' expressions.
      {"platform/report/report_expression.cpp", "Money::parse(v.toString()", "a report's value in an expression", 2},
      {"platform/report/report_expression.cpp", "Money::parse(text.toString())", "a report's value in an expression"},
      {"platform/report/report_expression.cpp", "Money::fromString(t.text)", "a number written in a report's expression"},
      {"platform/report/report_run.cpp", "Money::parse(size)", "a font size of a report template"},
      {"letters/evaluer_expression.cpp", "Money::parse(chiffres)", "the result of a letter's calculation, cut after its third decimal, shown"},
      {"letters/lettre_selection.cpp", "Money::parse(QStringView(l).mid(debut, p - debut))",
       "a number written in a letter's selection condition"},
      // Values read from the database or a file.
      {"aids/aides_collectives.cpp", "Money::fromString(v.toString())", "a product's amount read from FRAIS"},
      {"aids/bourse_regles.cpp", "return Money::fromString(v.toString())", "a scholarship setting read from the database"},
      {"banking/sepa/controle_sepa.cpp", "Money::parse(texte)", "an amount of a SEPA file checked, at most two decimals"},
      {"foundation/common/table_dbf.cpp", "Money::parse(t)", "a number written to a DBF field at its decimals"},
      {"exchange/import_gep.cpp", "StrToFloatSouple(texte(\"ELENBPR\"))", "a pupil's number of siblings in the import"},
      // Rates, percentages and constants: no amounts.
      {"access/gestion_regime_form.cpp", "TAUX_TVA", "a VAT rate"},
      {"terminals/passages/editeurs_passages_forms.cpp", "StrToFloatSoupleVerifie(texte)", "the VAT rates' list"},
      {"admin/outils_reparations.cpp", "Money::fromString(u\"0.01\")", "a constant: a cent"},
      {"finance/carte_bancaire.cpp", "Money::fromString(u\"0.01\")", "constants: the card payment's bounds", 2},
      {"reports/finance/ordres_recettes_etats.cpp", "Money::fromString(S(\"0.20\"))", "a constant"},
  };
  return listes;
}

struct Trouve {
  QString fichier;
  int ligne = 0;
  QString genre;
  QString instruction;
  bool lecteur = false;
};

std::vector<Trouve> Lectures(const QString& relatif, const QString& brut) {
  std::vector<Trouve> trouves;
  const QString texte = SansCommentaires(brut);
  for (const Genre& g : Genres()) {
    for (auto m = g.motif.globalMatch(texte); m.hasNext();) {
      const QRegularExpressionMatch r = m.next();
      Trouve t;
      t.fichier = relatif;
      t.ligne = int(texte.left(r.capturedStart()).count(QLatin1Char('\n'))) + 1;
      t.genre = QString::fromLatin1(g.nom);
      t.instruction = Instruction(texte, r.capturedStart());
      t.lecteur = g.lecteur;
      trouves.push_back(t);
    }
  }
  return trouves;
}

std::vector<Trouve> Balayer(const QString& racine, int* fichiersLus) {
  std::vector<Trouve> trouves;
  const std::map<QString, QString> sources = Sources(racine);
  const QStringList tests = SourcesDeTest(sources);
  *fichiersLus = 0;
  for (const auto& [relatif, brut] : sources) {
    if (tests.contains(relatif)) continue;
    ++*fichiersLus;
    for (Trouve& t : Lectures(relatif, brut)) trouves.push_back(std::move(t));
  }
  return trouves;
}

// The sweep finds each kind of reading and tells the amount reader apart;
// a comment or a text's other conversions are no reading.
TEST(LecturesMontantsTest, TheSweepFindsEachKindOfReading) {
  const struct {
    const char* source;
    const char* genre;  // nullptr: no reading
  } cas[] = {
      {"c.Frais = MontantSaisiControle(EditFraisFixe, EditFraisFixe->text());", "amount reader"},
      {"return ::MontantSaisi(MontantTexte);", "amount reader"},
      {"if (const auto m = MontantSaisiVerifie(t)) x = *m;", "amount reader"},
      {"Money TRemiseOrdreControleur::MontantSaisi() const {", nullptr},
      {"c.Frais = StrToFloatSouple(EditFraisFixe->text());", "StrToFloatSouple"},
      {"const auto v = StrToFloatSoupleVerifie(t);", "StrToFloatSouple"},
      {"return Money::parse(t);", "Money from a text"},
      {"const Money m = Money::fromString(e->text());", "Money from a text"},
      {"const auto x = MontantExact::parse(t);", "exact amount from a text"},
      {"const double d = EditMontant->text().toDouble();", "number from a control's text"},
      {"const double d = e->text().trimmed().toDouble(&ok);", "number from a control's text"},
      {"const double d = QLocale().toDouble(e->text());", "number read by a locale"},
      {"// c.Frais = StrToFloatSouple(t);\n/* Money::parse(t) */", nullptr},
      {"const int n = e->text().toInt();", nullptr},
      {"const double d = v.toDouble();", nullptr},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.source);
    const std::vector<Trouve> t = Lectures(QStringLiteral("x.cpp"), QString::fromUtf8(c.source));
    if (!c.genre) {
      EXPECT_TRUE(t.empty()) << t.front().genre.toStdString();
      continue;
    }
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t.front().genre, QString::fromUtf8(c.genre));
    EXPECT_EQ(t.front().lecteur, t.front().genre == QLatin1String("amount reader"));
  }
}

TEST(LecturesMontantsTest, EveryNumberReadFromATextIsTheAmountReaderOrListedWithItsReason) {
  int fichiersLus = 0;
  const std::vector<Trouve> trouves = Balayer(QStringLiteral(VARNOKE_SOURCES), &fichiersLus);
  std::map<size_t, int> usages;
  int lecteur = 0, listees = 0;
  std::map<QString, int> parFichier;
  for (const Trouve& t : trouves) {
    if (t.lecteur) {
      ++lecteur;
      ++parFichier[t.fichier];
      continue;
    }
    bool liste = false;
    for (size_t i = 0; i < Listes().size(); ++i) {
      const LectureListee& l = Listes()[i];
      if (!liste && t.fichier == QLatin1String(l.fichier) && t.instruction.contains(QString::fromUtf8(l.extrait))) {
        ++usages[i];
        liste = true;
      }
    }
    if (liste) ++listees;
    else
      ADD_FAILURE() << t.fichier.toStdString() << ":" << t.ligne << ": " << t.genre.toStdString()
                    << ", neither the amount reader nor listed: " << t.instruction.toStdString();
  }
  for (size_t i = 0; i < Listes().size(); ++i)
    EXPECT_EQ(usages[i], Listes()[i].fois) << Listes()[i].fichier << ": " << Listes()[i].extrait;
  // What was visited: the program's sources, and in them every reading of
  // a number from a text. A reading added or removed changes these counts:
  // look at it (the amount reader, or listed with its reason), then set them.
  EXPECT_GT(fichiersLus, 1500);
  EXPECT_EQ(lecteur, 49);
  EXPECT_EQ(listees, 38);
  EXPECT_EQ(lecteur + listees, int(trouves.size()));
  std::cout << fichiersLus << " sources read, " << trouves.size() << " readings of a number from a text: " << lecteur
            << " by the amount reader (in " << parFichier.size() << " files), " << listees << " listed\n";
}

}  // namespace
