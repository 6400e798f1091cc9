#pragma once
// What the record-form tests share: a small statuses table in memory whose
// dataset counts what the navigator asks of it, workstation settings of
// their own, and answers given to the modal windows from their own loop.
#include "foundation/common/user_settings.h"
#include "foundation/data/varnoke_ini.h"
#include "platform/data/client_dataset.h"
#include "platform/testing/test_support.h"
#include "platform/testing/wait.h"
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

struct Compte {
  int insert = 0, edit = 0, post = 0, cancel = 0, del = 0, apply = 0;
  bool operator==(const Compte&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Compte& c) {
  return os << "insert " << c.insert << " edit " << c.edit << " post " << c.post << " cancel " << c.cancel << " delete "
            << c.del << " apply " << c.apply;
}

// ID and DESIGNATION rows, read as from the database (no pending change).
// Applying the changes counts and takes them as written.
class StatutsEnMemoire : public ClientDataSet {
public:
  explicit StatutsEnMemoire(std::initializer_list<std::pair<int, const char*>> lignes) {
    FieldDefs().Add("ID", FieldType::Integer);
    FieldDefs().Add("DESIGNATION", FieldType::String, 50);
    CreateDataSet();
    for (const auto& [id, nom] : lignes) {
      Append();
      FieldByName("ID").SetAsInteger(id);
      FieldByName("DESIGNATION").SetAsString(QString::fromUtf8(nom));
      Post();
    }
    MergeChangeLog();
    First();
    AfterInsert = [this](DataSet&) { ++compte.insert; };
    AfterEdit = [this](DataSet&) { ++compte.edit; };
    AfterPost = [this](DataSet&) { ++compte.post; };
    AfterCancel = [this](DataSet&) { ++compte.cancel; };
    AfterDelete = [this](DataSet&) { ++compte.del; };
    BeforeApplyUpdates = [this](DataSet& ds) {
      ++compte.apply;
      ds.MergeChangeLog();
    };
  }
  QStringList Designations() const {
    QStringList out;
    const Field& f = FieldByName("DESIGNATION");
    for (int row = 0; row < RecordCount(); ++row) out << ValueAt(row, f).toString();
    return out;
  }
  Compte compte;
};

// Workstation settings in a folder of the test's own, published as the
// program's.
class ReglagesPoste {
public:
  ReglagesPoste() {
    qputenv("VARNOKE_HOME", QFile::encodeName(dir.path() + U("/home")));
    EcrireRegistreStr(RacineRegistre::CurrentUser, CleVarnokeCSv2, U("InstallPath"), dir.path() + U("/home"));
    QFile f(dir.path() + U("/") + TVarnokeCSv2Ini::IniFileName);
    if (f.open(QIODevice::WriteOnly)) f.close();
    ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, dir.path(), true);
    ini->NoSave = true;
    SetGlobalIni(ini.get());
  }
  ~ReglagesPoste() { SetGlobalIni(nullptr); }
  QTemporaryDir dir;
  std::unique_ptr<TVarnokeCSv2Ini> ini;
};

// Runs `reponse` on the modal window once it is up (from inside its loop).
inline void RepondreFenetreModale(std::function<void(QWidget*)> reponse) {
  auto essai = std::make_shared<std::function<void(int)>>();
  *essai = [reponse, essai](int reste) {
    if (QWidget* w = QApplication::activeModalWidget()) {
      reponse(w);
      return;
    }
    if (reste > 0) QTimer::singleShot(10, [essai, reste] { (*essai)(reste - 1); });
    else ADD_FAILURE() << "no modal window came";
  };
  QTimer::singleShot(0, [essai] { (*essai)(300); });
}

// Clicks the button of that caption in the modal window.
inline void CliquerDansFenetreModale(const QString& libelle) {
  RepondreFenetreModale([libelle](QWidget* w) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->isVisible() && b->text().remove(QLatin1Char('&')) == libelle) {
        b->click();
        return;
      }
    ADD_FAILURE() << "no button " << libelle.toStdString();
  });
}
