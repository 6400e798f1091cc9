// A reconnection of the server data module whose second attachment is
// refused. The refusal is shown while the first connection is already new:
// in the program the message runs an event loop, and anything that loop
// runs (a timer, a repaint reading the database) reads the program's
// connection. It must find the module's live attachment, not the one the
// reconnection freed.
//
// This file is also built alone under AddressSanitizer
// (foundation_connection_asan_tests), where a published pointer into freed
// memory is caught by the allocator itself.
#include "foundation/data/global_connection.h"
#include "foundation/data/server_module_fixture.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <functional>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// The engine and Qt keep caches until the process ends: leaks are not this
// program's question.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace {
using namespace server_module_test;

// Runs `probe` while each message is on screen, as the event loop of a
// message window would run other code.
class ProbingUserInteraction : public RecordingUserInteraction {
public:
  std::function<void()> probe;
  void showMessage(const QString& text, const QString& caption, MessageKind kind, int timeoutMs) override {
    RecordingUserInteraction::showMessage(text, caption, kind, timeoutMs);
    if (probe) probe();
  }
};

// Whether the allocator still holds `a` (only an AddressSanitizer build can
// tell; elsewhere the owner checks below carry the test).
bool allocated(const Attachment* a) {
#if defined(__SANITIZE_ADDRESS__)
  return __asan_region_is_poisoned(const_cast<Attachment*>(a), sizeof(Attachment)) == nullptr;
#else
  return a != nullptr;
#endif
}

int countThrough(Attachment& a) {
  Transaction tr(a, Isolation::ReadOnly);
  return selectValue(tr, U("select count(*) from INFOSBASE")).toInt();
}

TEST_F(ServerModule, ASecondAttachmentRefusedOnReconnectionLeavesThePublishedConnectionLive) {
  bool refuseSecond = false;
  int attaches = 0;
  TServeurRDM rdm(nullptr, [&](const ConnectionOptions& o) {
    // ConnectDatabase attaches Database first, IBDatabase second.
    if (refuseSecond && ++attaches == 2) throw DbError(U("connection refused by test"), -902, U("08001"), 335544721, DbError::Kind::ConnectionLost);
    return Attachment::attach(o);
  });
  ASSERT_EQ(rdm.ConnectedCount(), 2);
  Attachment* before = GetGlobalConnection();
  ASSERT_EQ(before, &rdm.Database()->attachment());

  // Bound before the reconnection: to the published object, and through the
  // published attachment (recognised as the published object's).
  TZylClientDataSet published, byAttachment;
  BindToGlobalConnection(published);
  byAttachment.SetConnection(GetGlobalConnection());

  ProbingUserInteraction shown;
  int probes = 0;
  shown.probe = [&] {
    ++probes;
    Attachment* now = GetGlobalConnection();
    ASSERT_NE(now, nullptr);
    ASSERT_TRUE(allocated(now)) << "the published attachment was freed";
    // Its owner is the module: the attachment its Database holds now.
    EXPECT_EQ(now, &rdm.Database()->attachment());
    EXPECT_TRUE(now->isConnected());
    EXPECT_EQ(countThrough(*now), 1);
  };
  refuseSecond = true;
  rdm.ConnectDatabase();

  EXPECT_EQ(probes, 1);
  EXPECT_EQ(shown.texts(), QStringList{U("Impossible de se connecter à la base : connection refused by test")});
  EXPECT_EQ(rdm.ConnectedCount(), 1);
  ASSERT_NE(GetGlobalConnection(), nullptr);
  EXPECT_EQ(GetGlobalConnection(), &rdm.Database()->attachment());
  EXPECT_EQ(countThrough(*GetGlobalConnection()), 1);
  // The datasets bound before go on with the new attachment.
  EXPECT_EQ(published.GetSQLInteger(U("select IB5 from INFOSBASE")), 1);
  EXPECT_EQ(byAttachment.GetSQLInteger(U("select IB5 from INFOSBASE")), 1);
  // The settings read their database part through the published connection.
  exec(U("update PARAM_APPLI set ROZA3 = 1"));
  ini->LookVersion = 2;
  ini->LoadDatabaseSettings();
  EXPECT_EQ(ini->LookVersion, 1);

  // A later reconnection that succeeds gives both attachments back.
  refuseSecond = false;
  rdm.ConnectDatabase();
  EXPECT_EQ(rdm.ConnectedCount(), 2);
  EXPECT_EQ(probes, 1);
  EXPECT_EQ(published.GetSQLInteger(U("select IB5 from INFOSBASE")), 1);
  EXPECT_EQ(byAttachment.GetSQLInteger(U("select IB5 from INFOSBASE")), 1);
}

// Closing the module's connections unpublishes no object, but a closed
// connection offers no attachment: a reader gets nothing instead of a
// detached attachment.
TEST_F(ServerModule, AClosedConnectionOffersNoAttachment) {
  TServeurRDM rdm(nullptr, connector());
  ASSERT_NE(GetGlobalConnection(), nullptr);
  rdm.Disconnect();
  EXPECT_EQ(GlobalSQLConnection(), rdm.Database());
  EXPECT_EQ(GetGlobalConnection(), nullptr);
  ini->LookVersion = 7;
  ini->LoadDatabaseSettings();  // nothing to read through
  EXPECT_EQ(ini->LookVersion, 7);
  rdm.OpenConnection();
  EXPECT_EQ(GetGlobalConnection(), &rdm.Database()->attachment());
}
}  // namespace
