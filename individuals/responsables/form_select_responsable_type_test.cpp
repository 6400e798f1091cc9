/*
 * Checks the guardian selection dialog without running it modally: a fixed set of names is handed
 * to Preparer, and the captions, check marks and returned columns are compared. It also covers the
 * static dataset entry point when no central module exists.
 */
#include "individuals/responsables/form_select_responsable_type.h"
#include "foundation/ui/check_list_items.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include <QtCore/QMap>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

namespace {
// Emma Bernard's guardians; the second direct-debit one has no drawee name.
TFormSelectResponsableType::Noms nomsBernard(const QString& colonne) {
  // The keys are lower-case, so the lookup works only if Preparer lowers the source column first.
  // An unknown column gives default, empty names.
  static const QMap<QString, TFormSelectResponsableType::Noms> noms{
      {QStringLiteral("responsable"), {QStringLiteral("BERNARD Claire"), QStringLiteral("BERNARD Claire")}},
      {QStringLiteral("responsable2"), {QStringLiteral("BERNARD Olivier"), QStringLiteral("BERNARD Olivier")}},
      {QStringLiteral("responsable_bourse"), {QStringLiteral("BERNARD Germaine"), QStringLiteral("BERNARD Germaine")}},
      {QStringLiteral("responsable_prelev"), {QStringLiteral("BERNARD Claire"), QStringLiteral("M. et Mme BERNARD")}},
      {QStringLiteral("responsable_prelev2"), {QString(), QString()}}};
  return noms.value(colonne);
}
}  // namespace

TEST(FormSelectResponsableType, CandidatesUncheckedThenTheCheckedColumns) {
  ReglagesResponsables r;
  r.BoursesActives = true;
  r.Prelevement = true;
  r.DeuxPrelevements = true;
  TFormSelectResponsableType f;
  // The upper-case source checks that lowering: the message can name "BERNARD Claire" only through
  // the "responsable" key.
  f.Preparer(QStringLiteral("RESPONSABLE"), false, r, nomsBernard);
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Responsables"));
  EXPECT_EQ(f.Message(), U("Copier les données financières du responsable \"BERNARD Claire\" vers : "));
  // The order is the dialog's, not the map's. The direct-debit rows show the drawee, "M. et Mme
  // BERNARD", rather than the guardian "BERNARD Claire", and an empty drawee reads "aucun".
  EXPECT_EQ(f.Legendes(), (QStringList{QStringLiteral("Responsable BOURSE : BERNARD Germaine"),
                                       QStringLiteral("Responsable LEGAL 2 : BERNARD Olivier"),
                                       QStringLiteral("Responsable 1 PRELEVEMENT : M. et Mme BERNARD"),
                                       QStringLiteral("Responsable 2 PRELEVEMENT : aucun")}));
  EXPECT_TRUE(f.ListeResponsables->IsNoneChecked());
  EXPECT_TRUE(f.ColonnesCochees().isEmpty());
  RenderScreenshot(f, QStringLiteral("individuals_select_responsable_type.png"));
  // Rows 0 and 2 are the scholarship and first direct-debit captions above, so the expected
  // columns prove that rows and columns stay aligned.
  f.ListeResponsables->Items().SetChecked(0, true);
  f.ListeResponsables->Items().SetChecked(2, true);
  EXPECT_EQ(f.ColonnesCochees(), (QStringList{QStringLiteral("responsable_bourse"), QStringLiteral("responsable_prelev")}));
  // A second preparation starts over.
  f.Preparer(QStringLiteral("responsable_prelev"), true, r, nomsBernard);
  // A contact-details copy offers no direct-debit role although both are switched on in the
  // settings. The check marks of the first preparation must be gone as well.
  EXPECT_EQ(f.Legendes(), (QStringList{QStringLiteral("Responsable BOURSE : BERNARD Germaine"),
                                       QStringLiteral("Responsable LEGAL 1 : BERNARD Claire"),
                                       QStringLiteral("Responsable LEGAL 2 : BERNARD Olivier")}));
  EXPECT_TRUE(f.ColonnesCochees().isEmpty());
}

TEST(FormSelectResponsableType, NoCentralModuleNoTargets) {
  // The empty result comes from the early return in choisirColonnes; a dialog opened here would
  // block the test in its modal loop.
  EXPECT_TRUE(TFormSelectResponsableType::ChoisirDatasets(QStringLiteral("responsable"), true).isEmpty());
}
