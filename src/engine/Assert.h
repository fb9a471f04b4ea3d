// The assert tier beside the error log. BV_ASSERT(condition) states an invariant the code
// guarantees itself (a pass runs only with a level loaded, an enumeration value indexes its own
// table): when it does not hold, the file and line are logged and the program aborts. Live in
// Debug builds (./test --sanitize) or with -DBV_ASSERTS=ON; in Release it compiles to nothing and
// the condition is not evaluated.
//
// Not for bad outside input (a level file, a server answer, a stored value): those keep their
// clear error message and the program goes on.
#pragma once

#if !defined(NDEBUG) || defined(BV_FORCE_ASSERTS)
#define BV_ASSERTS_LIVE 1
#define BV_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::Engine::AssertFailed(#condition, __FILE__, __LINE__))
#else
#define BV_ASSERTS_LIVE 0
#define BV_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif

namespace Engine {

// Logs "assertion failed: <condition> (<file>:<line>)" as an error and aborts.
[[noreturn]] void AssertFailed(const char* condition, const char* file, int line);

}  // namespace Engine
