// Renders the value dialog and the record pick window into
// <build>/screenshots so that a reviewer can look at them.
#include "platform/testing/screenshot.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/recherche_grid_form.h"
#include "platform/data/client_dataset.h"
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
// Waits until the window is on screen, then saves its picture under the given name. It does not
// show the window, so the caller must have done that. A failed ASSERT here leaves this function
// only; the calling test goes on, marked as failed.
void render(QWidget& w, const char* name) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ASSERT_TRUE(SaveScreenshot(w, QLatin1String(name))) << name;
}
}  // namespace

TEST(DialogsScreenshots, GetValeurForm) {
  TGetValeurForm form;
  form.Preparer(QStringLiteral("Saisir le montant"), QStringLiteral("Montant de l'avoir à rembourser"),
                form.CurrencyEdit1);
  form.CurrencyEdit1->SetValeur(Money::fromString(u"1234.5"));
  form.show();
  render(form, "get_valeur_form.png");
}

TEST(DialogsScreenshots, RechercheGrid) {
  // Declared before the form, which is handed its address, so the dataset is destroyed after the
  // form.
  ClientDataSet ds;
  ds.FieldDefs().Add("ID", FieldType::Integer);
  ds.FieldDefs().Add("NOM", FieldType::String, 40);
  ds.FieldDefs().Add("PRENOM", FieldType::String, 40);
  ds.FieldDefs().Add("CLASSE", FieldType::String, 10);
  ds.CreateDataSet();
  int id = 0;
  for (auto [nom, prenom, classe] : {std::tuple{"DUPONT", "Jean", "6A"}, std::tuple{"DURAND", "Élodie", "5B"},
                                     std::tuple{"LEFÈVRE", "Hélène", "4C"}, std::tuple{"MARTIN", "Léa", "3D"}}) {
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(++id);
    // The names hold accented letters as UTF-8 bytes, hence the explicit conversion.
    ds.FieldByName("NOM").SetAsString(QString::fromUtf8(nom));
    ds.FieldByName("PRENOM").SetAsString(QString::fromUtf8(prenom));
    ds.FieldByName("CLASSE").SetAsString(QString::fromUtf8(classe));
    ds.Post();
  }
  // Appending leaves the cursor on the last record; this puts it back on the first before the
  // window is shown.
  ds.First();
  TFRechercheGrid form;
  form.AfficherDataset(&ds, false);
  render(form, "recherche_grid_form.png");
}
