#include "qelm_corba_utils.h"

#include "FileText.h"
#include "VQOStreamLog.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>

bool qelm_object_non_existent(CORBA::Object_ptr obj)
{
  if (CORBA::is_nil(obj))
    return true;
  try {
    return obj->_non_existent();
  } catch (...) {
    return true;
  }
}

bool qelm_unreachable(const CORBA::SystemException& e)
{
  return dynamic_cast<const CORBA::TRANSIENT*>(&e) || dynamic_cast<const CORBA::COMM_FAILURE*>(&e) ||
         dynamic_cast<const CORBA::OBJECT_NOT_EXIST*>(&e);
}

namespace qelm_detail {

void fail_reference(const char* condition, const char* file, int line)
{
  VQCheckFailed(condition, file, line);
  throw -1;
}

}  // namespace qelm_detail

CosNaming::Name qelm_object_name(const char* name)
{
  CosNaming::Name n;
  n.length(2);
  n[0].id = CORBA::string_dup("QELM");
  n[0].kind = CORBA::string_dup("");
  n[1].id = CORBA::string_dup(name ? name : "");
  n[1].kind = CORBA::string_dup("");
  return n;
}

namespace {

// The least time a liveness check of a look-up with a time-out is given,
// the system's usual call bound: a peer that is alive but busy answers
// well within it.
constexpr long kLivenessFloorMs = 5000;

// The liveness check of a look-up that has remaining_ms left: a peer that
// takes the call and never answers (stopped, hung) holds it no longer than
// that, or kLivenessFloorMs. The bound is the reference's own for this one
// call; the reference then goes back to the ORB's bound (0: none of its
// own).
bool NonExistentWithin(CORBA::Object_ptr obj, long remaining_ms)
{
  if (CORBA::is_nil(obj))
    return true;
  omniORB::setClientCallTimeout(obj, static_cast<CORBA::ULong>(std::max(remaining_ms, kLivenessFloorMs)));
  const bool gone = qelm_object_non_existent(obj);
  omniORB::setClientCallTimeout(obj, 0);
  return gone;
}

}  // namespace

CORBA::Object_ptr qelm_resolve_name(CosNaming::NamingContext_ptr ctx, const CosNaming::Name& name,
                                    int timeout_s)
{
  if (CORBA::is_nil(ctx))
    throw -1;
  const time_t start = std::time(nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  CORBA::Object_var result;
  bool live = false;
  for (;;) {
    bool raised = false;
    try {
      result = ctx->resolve(name);
    } catch (...) {
      // Keep what an earlier attempt found.
      raised = true;
    }
    if (timeout_s > 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      live = !NonExistentWithin(result.in(), static_cast<long>(left.count()));
    } else {
      live = !qelm_object_non_existent(result.in());
    }
    if (live || std::time(nullptr) - start >= timeout_s)
      break;
    // Only a look-up that raised (no binding yet, the naming service busy
    // or away) pauses before the next one; a nil or dead answer is asked
    // again at once.
    if (raised)
      SleepMs(static_cast<uint32_t>(std::rand() % 250));
  }
  if (!live)
    throw -1;
  return result._retn();
}

CORBA::Object_ptr qelm_get_object(CORBA::ORB_ptr orb, const char* name, int timeout_s)
{
  CosNaming::NamingContext_var root = qelm_resolve_init<CosNaming::NamingContext>(orb, "NameService");
  return qelm_resolve_name(root.in(), qelm_object_name(name), timeout_s);
}

void qelm_register_object(CORBA::ORB_ptr orb, CORBA::Object_ptr obj, const char* name)
{
  if (!name)
    name = "";
  CORBA::String_var ior = orb->object_to_string(obj);

  // The reference file is replaced whole: a reader never sees a cut one,
  // and a failed write leaves an earlier file as it was.
  const std::string file_name = std::string(name) + ".ior";
  std::string reason;
  const bool written = ReplaceFileText(file_name, ior.in(), &reason);
  if (!written)
    VQOStreamLog::Line("%s\n", CannotWriteMessage(file_name, reason).c_str());
  VQ_CHECK_TEXT(written, "f_ior != 0");

  // Prefix and message in one piece; the line is ended after the binding.
  VQOStreamLog::Line("Registering object %s...", name);

  CosNaming::NamingContext_var root = qelm_resolve_init<CosNaming::NamingContext>(orb, "NameService");

  CosNaming::Name context_name;
  context_name.length(1);
  context_name[0].id = CORBA::string_dup("QELM");
  context_name[0].kind = CORBA::string_dup("");
  const CosNaming::Name object_name = qelm_object_name(name);
  try {
    CosNaming::NamingContext_var ctx = root->bind_new_context(context_name);
  } catch (const CosNaming::NamingContext::AlreadyBound&) {
    CORBA::Object_var tmpobj;
    try {
      tmpobj = qelm_resolve_name(root.in(), object_name, 0);
    } catch (...) {
    }
    VQ_CHECK_TEXT(CORBA::is_nil(tmpobj.in()), "CORBA::is_nil( tmpobj.in() )");
  }

  root->rebind(object_name, obj);
  VQOStreamLog::Print("Succeded.\n");
}
