// Renders the common windows into <build>/screenshots so that a reviewer
// can look at them.
#include "platform/testing/screenshot.h"
#include "foundation/ui/memo_info_form.h"
#include "foundation/ui/message_vrkv2_form.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/show_message_form.h"
#include "foundation/ui/skin_engine.h"
#include "foundation/ui/skin_unit.h"
#include "foundation/ui/valid_sup_form.h"
#include "platform/base/money.h"
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <gtest/gtest.h>

namespace {

// The scenes below sit in blocks of their own, so each form is destroyed before the next is built.
void render(QWidget& w, const char* name) { RenderScreenshot(w, QLatin1String(name)); }
}  // namespace

// The forms are prepared as their entry functions would do it, but handed to the renderer instead
// of exec(), so no scene waits for an answer.
TEST(Screenshots, MessageWindows) {
  {
    TShowMessageForm form;
    form.PrepareOK();
    form.SetMessage(QStringLiteral("L'individu DUPONT Élodie a été enregistré."));
    render(form, "message_window.png");
  }
  {
    // 1 | 2 | 8 is 11: Valider reads "Oui", and Refuser and Annuler are shown beside it.
    auto form = TShowMessageForm::CreateButtons(nullptr, 1 | 2 | 8);
    form->SetMessage(QStringLiteral("Voulez-vous enregistrer les modifications de la fiche avant de la fermer ?"));
    render(*form, "message_question.png");
  }
  {
    TShowMessageForm form;
    // false checks "non"; the non-empty help text below is what makes the help button appear.
    form.PrepareOuiNon(false);
    form.SetTexteAide(QStringLiteral("aide"));
    form.SetMessage(QStringLiteral("Faut-il imprimer le reçu du règlement ?"));
    render(form, "message_oui_non.png");
  }
  {
    TShowMessageForm form;
    // Index 1 checks the second choice, "Cafétéria", without answering the question.
    form.PrepareChoix({QStringLiteral("Restauration"), QStringLiteral("Cafétéria"), QStringLiteral("Accès")}, 1);
    form.SetMessage(QStringLiteral("Choisissez le service :"));
    render(form, "message_choix.png");
  }
  {
    TShowMessageForm form;
    form.PrepareOK();
    QString text;
    // The loop overshoots and left(1000) cuts to exactly 1000 characters. That is over the 300 the
    // label takes, so the scrolling panel is drawn, in a window of 500 by 400.
    while (text.size() < 1000)
      text += QStringLiteral("Le prélèvement du mois de mars n'a pas pu être transmis à la banque : "
                             "vérifiez les coordonnées bancaires des responsables concernés. ");
    form.SetMessage(text.left(1000));
    render(form, "message_long.png");
  }
  {
    TMessageFormVRKv2 form;
    form.Prepare(QStringLiteral("VarnokeCSv2 - Erreur"), QStringLiteral("Impossible d'ouvrir le fichier « remise.txt »."), 0);
    render(form, "message_erreur.png");
  }
  {
    TFormValidSup form;
    form.SkinLabel1->setText(QStringLiteral("Vous allez supprimer définitivement 12 individus et leurs historiques.\n\n"
                                            "Saisissez OUI puis validez pour confirmer."));
    form.EditOUI->setText(QStringLiteral("OUI"));
    render(form, "valid_sup.png");
  }
}

TEST(Screenshots, ResultWindow) {
  ResultTable table({QStringLiteral("ID"), QStringLiteral("NOM"), QStringLiteral("PRENOM"), QStringLiteral("SOLDE")});
  // The rows mix accents, a hyphen, an apostrophe, and positive, negative and zero amounts. Names
  // are decoded as UTF-8 because of the accents; the amounts are plain ASCII.
  const struct { int id; const char* nom; const char* prenom; const char* solde; } rows[] = {
      {1024, "DUPONT", "Élodie", "12.50"}, {77, "MARTIN-LEFÈVRE", "Noé", "-3.20"}, {3, "O'NEIL", "Anne", "0"}};
  for (const auto& r : rows)
    table.addRow({r.id, QString::fromUtf8(r.nom), QString::fromUtf8(r.prenom),
                  QVariant::fromValue(Money::fromString(QString::fromLatin1(r.solde)))});
  TFRichEditInfo form;
  form.setWindowTitle(QStringLiteral("Soldes négatifs"));
  form.SetMessage(QStringLiteral("3 individus ont été traités."));
  // The empty second line leaves a gap under the heading line.
  form.AjouterLignes({QStringLiteral("Traitement du 05/03/2024"), QString()});
  form.AfficherDatasetTexte(table);
  form.resize(form.width(), 420);
  render(form, "result_window.png");
}

// The result and memo windows as the program shows them, in its skin.
TEST(Screenshots, TextWindowsSkinned) {
  // The skin is shared state: SkinningOn() takes no engine. Whatever an earlier test loaded is
  // dropped before this one loads its own.
  ResetSkins();
  TSkinEngine engine;
  InitSkinFile(&engine, QStringLiteral(VARNOKE_SKINS_DIR "/VarnokeCSv2.skn"));
  // Stops the test here if the skin did not load, so that no plain window is saved under a
  // "skinned" name.
  ASSERT_TRUE(SkinningOn());
  {
    ResultTable table({QStringLiteral("ID"), QStringLiteral("NOM"), QStringLiteral("CLASSE")});
    table.addRow({1024, QStringLiteral("DUPONT Élodie"), QStringLiteral("6e A")});
    table.addRow({77, QStringLiteral("MARTIN-LEFÈVRE Noé"), QStringLiteral("5e B")});
    TFRichEditInfo form;
    form.setWindowTitle(QStringLiteral("Clôture de l'année"));
    form.SetMessage(QStringLiteral("2 individus changent de classe : validez pour continuer."));
    form.SetModalOK(true);
    form.AfficherDatasetTexte(table);
    // The width stays the form's own; only the height is fixed for the picture.
    form.resize(form.width(), 380);
    render(form, "rich_edit_info_skinned.png");
  }
  {
    TFMemoInfo form;
    form.SetMessage(QStringLiteral("Le fichier d'import contient 3 lignes refusées."));
    form.SetTitre(QStringLiteral("Lignes refusées"));
    form.MemoInfos->setPlainText(QStringLiteral("ligne 4 : classe « 6e Z » inconnue\nligne 9 : date de naissance vide\n"
                                                "ligne 12 : badge 000123 déjà attribué"));
    form.resize(form.width(), 320);
    render(form, "memo_info_skinned.png");
  }
  // Done while the engine, a local whose address went to InitSkinFile, still exists, and so that
  // windows drawn by later tests start without a skin.
  ResetSkins();
}
