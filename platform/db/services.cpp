/*
 * Drives the Firebird services API: one attachment, opened by the constructor and kept in svc_,
 * serves every operation until the destructor detaches it. Each public method hands run() an
 * action code and a callback that fills in the action's arguments; run() starts the action and
 * polls until the server has no more output, so a method returns after its action has ended.
 * Output either goes piece by piece to a callback, as backup, restore and validate do through
 * lignes(), or is gathered into one byte array, which userExists() then parses.
 */
#include "platform/db/services.h"
#include "platform/db/fb_internal.h"
#include <QtCore/QFile>

using namespace FbInternal;

namespace {
// Disposes the parameter builder on leaving the scope, including when a later API call throws. An
// Xpb builder is freed by dispose(), not by delete or release().
struct DisposeBuilder {
  Firebird::IXpbBuilder* b;
  ~DisposeBuilder() { b->dispose(); }
};

// Lengths in service answers are two bytes, low byte first: 0x05 0x01 gives 5 + 256 = 261. The
// caller must make sure both bytes can be read.
int read16(const unsigned char* p) { return p[0] | (p[1] << 8); }
}  // namespace

// Builds the attach parameters, then attaches through the dispatcher. If this throws, the
// destructor does not run, so the local guards have to free the builder and the provider
// themselves.
ServiceManager::ServiceManager(const QString& server, const QString& user, const QString& password) {
  svc_ = call([&](Status& st) {
    Firebird::IXpbBuilder* spb =
        FirebirdEnv::master()->getUtilInterface()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::SPB_ATTACH, nullptr, 0);
    DisposeBuilder guard{spb};
    // An empty user or password is left out of the block altogether rather than sent as an empty
    // string.
    if (!user.isEmpty()) spb->insertString(st.get(), isc_spb_user_name, user.toUtf8().constData());
    if (!password.isEmpty()) spb->insertString(st.get(), isc_spb_password, password.toUtf8().constData());
    Firebird::IProvider* provider = FirebirdEnv::master()->getDispatcher();
    // The dispatcher comes with a reference that must be given back; the attached service does not
    // need this one to stay alive.
    struct Release {
      Firebird::IProvider* p;
      ~Release() { p->release(); }
    } release{provider};
    // The server part goes before the service name with a colon: "host/3051" becomes
    // "host/3051:service_mgr", while an empty server leaves plain "service_mgr".
    const QByteArray name = server.isEmpty() ? QByteArray("service_mgr") : server.toUtf8() + ":service_mgr";
    return provider->attachServiceManager(st.get(), name.constData(), spb->getBufferLength(st.get()),
                                          spb->getBuffer(st.get()));
  });
}

ServiceManager::~ServiceManager() {
  if (!svc_) return;
  // A successful detach also releases the interface, so svc_ is cleared to prevent a second
  // release. If detach throws, the assignment is skipped and the release below drops the reference
  // instead.
  quietly([&](Status& st) {
    svc_->detach(st.get());
    svc_ = nullptr;
  });
  if (svc_) svc_->release();
}

// Starts `action` with the arguments written by `fill`, then queries `infoItem` until a round
// brings nothing new. With `chunk` set, each piece goes to it and the returned array stays empty;
// without it, the pieces are joined and returned.
QByteArray ServiceManager::run(unsigned char action, const Fill& fill, unsigned char infoItem,
                               const std::function<void(const QByteArray&)>& chunk) {
  return call([&](Status& st) {
    Firebird::IXpbBuilder* spb =
        FirebirdEnv::master()->getUtilInterface()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::SPB_START, nullptr, 0);
    DisposeBuilder guard{spb};
    // The action tag comes first in the start block; the arguments added by fill() belong to it.
    spb->insertTag(st.get(), action);
    fill(spb, st.get());
    svc_->start(st.get(), spb->getBufferLength(st.get()), spb->getBuffer(st.get()));

    // The output comes in chunks; an empty chunk means the action has ended
    // (its errors are raised by the query that finds the end).
    QByteArray out;
    const unsigned char items[] = {infoItem};
    std::vector<unsigned char> buf(32768);
    for (;;) {
      svc_->query(st.get(), 0, nullptr, sizeof items, items, unsigned(buf.size()), buf.data());
      const unsigned char* p = buf.data();
      // Decides whether to query again. A round holding the item with the five bytes "hello" sets
      // it; a later round with the item at length 0 leaves it false and ends the loop.
      bool more = false;
      while (p < buf.data() + buf.size() && *p != isc_info_end) {
        const unsigned char tag = *p++;
        // The answer did not fit into the buffer, so the rest is fetched by another query.
        if (tag == isc_info_truncated) {
          more = true;
          break;
        }
        // These tags are single bytes without a length, so they must be handled before read16().
        // They mean the action is still running, hence another round even though no text came.
        if (tag == isc_info_svc_timeout || tag == isc_info_data_not_ready) {
          more = true;
          continue;
        }
        const int len = read16(p);
        p += 2;
        if (tag == infoItem && len > 0) {
          const QByteArray part(reinterpret_cast<const char*>(p), len);
          if (chunk) chunk(part);
          else out.append(part);
          more = true;
        }
        p += len;
      }
      if (!more) break;
    }
    return out;
  });
}

// Asks the server for the one account and still compares the names in the answer, ignoring case.
// No chunk callback is passed, so the answer is parsed as a whole even if it arrived in several
// pieces.
bool ServiceManager::userExists(const QString& name) {
  const QByteArray users = run(
      isc_action_svc_display_user,
      [&](Firebird::IXpbBuilder* spb, Firebird::ThrowStatusWrapper* st) {
        spb->insertString(st, isc_spb_sec_username, name.toUtf8().constData());
      },
      isc_info_svc_get_users);
  // Each account comes as a cluster that opens with its name.
  const QByteArray wanted = name.toUtf8().toUpper();
  const auto* p = reinterpret_cast<const unsigned char*>(users.constData());
  const auto* end = p + users.size();
  while (p < end) {
    const unsigned char tag = *p++;
    // Numeric fields carry a fixed four-byte value with no length in front; reading a length here
    // would throw off every field after it.
    if (tag == isc_spb_sec_userid || tag == isc_spb_sec_groupid || tag == isc_spb_sec_admin) {
      p += 4;
      continue;
    }
    // Too few bytes left for a length: the answer ends here and the name counts as not found.
    if (p + 2 > end) break;
    const int len = read16(p);
    p += 2;
    if (tag == isc_spb_sec_username && QByteArray(reinterpret_cast<const char*>(p), len).toUpper() == wanted) return true;
    p += len;
  }
  return false;
}

// The returned text is dropped, but reading it to the end is what lets a server error, such as a
// duplicate name, reach the caller.
void ServiceManager::addUser(const QString& name, const QString& password) {
  run(
      isc_action_svc_add_user,
      [&](Firebird::IXpbBuilder* spb, Firebird::ThrowStatusWrapper* st) {
        spb->insertString(st, isc_spb_sec_username, name.toUtf8().constData());
        spb->insertString(st, isc_spb_sec_password, password.toUtf8().constData());
      },
      isc_info_svc_line);
}

void ServiceManager::modifyUser(const QString& name, const QString& password) {
  run(
      isc_action_svc_modify_user,
      [&](Firebird::IXpbBuilder* spb, Firebird::ThrowStatusWrapper* st) {
        spb->insertString(st, isc_spb_sec_username, name.toUtf8().constData());
        spb->insertString(st, isc_spb_sec_password, password.toUtf8().constData());
      },
      isc_info_svc_line);
}

void ServiceManager::deleteUser(const QString& name) {
  run(
      isc_action_svc_delete_user,
      [&](Firebird::IXpbBuilder* spb, Firebird::ThrowStatusWrapper* st) {
        spb->insertString(st, isc_spb_sec_username, name.toUtf8().constData());
      },
      isc_info_svc_line);
}

void ServiceManager::nbackup(const QString& database, const QString& file) {
  run(
      isc_action_svc_nbak,
      [&](Firebird::IXpbBuilder* spb, Firebird::ThrowStatusWrapper* st) {
        // Paths are encoded the way Qt encodes local file names, unlike account names, which go as
        // UTF-8.
        spb->insertString(st, isc_spb_dbname, QFile::encodeName(database).constData());
        spb->insertString(st, isc_spb_nbk_file, QFile::encodeName(file).constData());
        spb->insertInt(st, isc_spb_nbk_level, 0);
      },
      isc_info_svc_line);
}

void ServiceManager::nrestore(const QString& database, const QString& file) {
  run(
      isc_action_svc_nrest,
      [&](Firebird::IXpbBuilder* spb, Firebird::ThrowStatusWrapper* st) {
        spb->insertString(st, isc_spb_dbname, QFile::encodeName(database).constData());
        spb->insertString(st, isc_spb_nbk_file, QFile::encodeName(file).constData());
      },
      isc_info_svc_line);
}

namespace {
// The verbose output comes one line per chunk (isc_info_svc_line); a chunk
// may still hold several lines.
std::function<void(const QByteArray&)> lignes(const ServiceManager::LineSink& line) {
  // An empty function makes run() collect the output instead of passing it on.
  if (!line) return {};
  return [line](const QByteArray& part) {
    // Splitting "a\r\nb\n" gives "a\r", "b" and an empty tail; the sink receives "a" and "b".
    // Blank lines are therefore never reported.
    for (const QByteArray& l : part.split('\n')) {
      const QByteArray t = l.endsWith('\r') ? l.chopped(1) : l;
      if (!t.isEmpty()) line(QString::fromUtf8(t));
    }
  };
}
}  // namespace

void ServiceManager::backup(const QString& database, const QString& file, const LineSink& line) {
  run(
      isc_action_svc_backup,
      [&](Firebird::IXpbBuilder* spb, Firebird::ThrowStatusWrapper* st) {
        spb->insertString(st, isc_spb_dbname, QFile::encodeName(database).constData());
        spb->insertString(st, isc_spb_bkp_file, QFile::encodeName(file).constData());
        // The options are bit flags sent as a single integer, so further ones are joined with |
        // and not inserted separately.
        spb->insertInt(st, isc_spb_options,
                       isc_spb_bkp_ignore_limbo | isc_spb_bkp_no_garbage_collect | isc_spb_bkp_non_transportable);
        if (line) spb->insertTag(st, isc_spb_verbose);
      },
      isc_info_svc_line, lignes(line));
}

void ServiceManager::restore(const QString& file, const QString& database, int pageBuffers, const LineSink& line) {
  run(
      isc_action_svc_restore,
      [&](Firebird::IXpbBuilder* spb, Firebird::ThrowStatusWrapper* st) {
        spb->insertString(st, isc_spb_bkp_file, QFile::encodeName(file).constData());
        spb->insertString(st, isc_spb_dbname, QFile::encodeName(database).constData());
        // Zero or a negative count leaves the item out, and the server then picks the number
        // itself.
        if (pageBuffers > 0) spb->insertInt(st, isc_spb_res_buffers, pageBuffers);
        spb->insertInt(st, isc_spb_options, isc_spb_res_replace | isc_spb_res_use_all_space);
        if (line) spb->insertTag(st, isc_spb_verbose);
      },
      isc_info_svc_line, lignes(line));
}

void ServiceManager::validate(const QString& database, bool mend, const LineSink& line) {
  // The two modes are different service actions: validate takes just the database, while repair is
  // steered by option flags.
  if (!mend) {
    run(
        isc_action_svc_validate,
        [&](Firebird::IXpbBuilder* spb, Firebird::ThrowStatusWrapper* st) {
          spb->insertString(st, isc_spb_dbname, QFile::encodeName(database).constData());
        },
        isc_info_svc_line, lignes(line));
    return;
  }
  run(
      isc_action_svc_repair,
      [&](Firebird::IXpbBuilder* spb, Firebird::ThrowStatusWrapper* st) {
        spb->insertString(st, isc_spb_dbname, QFile::encodeName(database).constData());
        spb->insertInt(st, isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full | isc_spb_rpr_mend_db);
      },
      isc_info_svc_line, lignes(line));
}
