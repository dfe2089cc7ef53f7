#pragma once

// Clang's thread-safety analysis (-Wthread-safety): the lock type is a capability, fields name the lock
// that guards them, and the build checks that every access holds it. Other compilers see nothing.

#if defined(__clang__)
#define ZEVO_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define ZEVO_THREAD_ATTRIBUTE(x)
#endif

#define ZEVO_CAPABILITY(name) ZEVO_THREAD_ATTRIBUTE(capability(name))
#define ZEVO_SCOPED_CAPABILITY ZEVO_THREAD_ATTRIBUTE(scoped_lockable)
#define ZEVO_GUARDED_BY(lock) ZEVO_THREAD_ATTRIBUTE(guarded_by(lock))
#define ZEVO_REQUIRES(...) ZEVO_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ZEVO_ACQUIRE(...) ZEVO_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define ZEVO_TRY_ACQUIRE(...) ZEVO_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
#define ZEVO_RELEASE(...) ZEVO_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define ZEVO_NO_THREAD_SAFETY_ANALYSIS ZEVO_THREAD_ATTRIBUTE(no_thread_safety_analysis)
