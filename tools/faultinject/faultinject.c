// Breaks the n-th watched file-system call of the process it is preloaded into.
// See README.md for the environment variables.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Bit flags, so a set of kinds fits in g_ops; their order matches the names table in Init, kind i
// being 1 << i.
enum Kind { kRead = 1, kWrite = 2, kRename = 4, kLink = 8, kUnlink = 16, kMkdir = 32 };

// Only single kinds are passed in; any other value, combined bits included, is named mkdir.
static const char* KindName(int kind) {
  switch (kind) {
    case kRead: return "read";
    case kWrite: return "write";
    case kRename: return "rename";
    case kLink: return "link";
    case kUnlink: return "unlink";
    default: return "mkdir";
  }
}

static int g_ready;        // 1 once the environment has been read
// Null disables every interception; it is set only from a non-empty WISP_FAULT_PATTERN.
static const char* g_pattern;
// Reads are left out by default; a non-empty WISP_FAULT_OPS replaces this set entirely.
static int g_ops = kWrite | kRename | kLink | kUnlink | kMkdir;
// The 1-based count of the first call to fail; 0 or less, the default, never fires.
static long g_at;
// How many consecutive counts fail from g_at on; only a positive value replaces the default 1.
static long g_times = 1;
static int g_kill;
static int g_errno = EIO;
static int g_log_fd = -1;
// Calls that matched both kind and pattern so far, shared by all threads and bumped atomically.
static long g_count;

// The environment is read lazily on the first wrapped call: constructors of a
// preloaded library may run before the loader has finished with libc.
static void Init(void) {
  // The acquire load pairs with the release store at the end of Init, so a thread that sees
  // g_ready also sees every setting.
  if (__atomic_load_n(&g_ready, __ATOMIC_ACQUIRE)) return;
  const char* pattern = getenv("WISP_FAULT_PATTERN");
  if (pattern && *pattern) g_pattern = pattern;
  const char* ops = getenv("WISP_FAULT_OPS");
  if (ops && *ops) {
    g_ops = 0;
    static const char* const names[] = {"read", "write", "rename", "link", "unlink", "mkdir"};
    for (int i = 0; i < 6; i++) {
      size_t len = strlen(names[i]);
      // A name counts only when bounded by the text's ends or commas: "write,unlink" sets kWrite
      // and kUnlink, while the "link" inside "unlink" follows an 'n' and is skipped.
      for (const char* p = ops; (p = strstr(p, names[i])) != NULL; p += len) {
        int starts = p == ops || p[-1] == ',';
        int ends = p[len] == '\0' || p[len] == ',';
        if (starts && ends) g_ops |= 1 << i;
      }
    }
  }
  const char* at = getenv("WISP_FAULT_AT");
  // Text that is not a number parses as 0, which disables firing.
  if (at) g_at = strtol(at, NULL, 10);
  const char* times = getenv("WISP_FAULT_TIMES");
  if (times && strtol(times, NULL, 10) > 0) g_times = strtol(times, NULL, 10);
  const char* action = getenv("WISP_FAULT_ACTION");
  // Any value other than "kill" makes a firing call fail with g_errno instead.
  g_kill = action && strcmp(action, "kill") == 0;
  const char* err = getenv("WISP_FAULT_ERRNO");
  if (err && atoi(err) > 0) g_errno = atoi(err);
  const char* log = getenv("WISP_FAULT_LOG");
  // The raw system call keeps the log file itself out of the wrapped open.
  if (log && *log)
    g_log_fd = (int)syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  __atomic_store_n(&g_ready, 1, __ATOMIC_RELEASE);
}

// fnmatch without flags, so '*' also matches '/'; the path is matched as passed, not resolved
// against a directory descriptor.
static int Matches(const char* path) {
  return path != NULL && fnmatch(g_pattern, path, 0) == 0;
}

// write may take only part of the line, so the loop resumes where it stopped; an error or
// zero-byte write drops the rest.
static void Log(const char* line) {
  if (g_log_fd < 0) return;
  size_t len = strlen(line);
  while (len > 0) {
    ssize_t n = write(g_log_fd, line, len);
    if (n <= 0) return;
    line += n;
    len -= (size_t)n;
  }
}

// Returns 1 when this call must fail (errno already set); kills the process
// instead when the action says so. Calls that are not watched return 0.
static int Intercept(int kind, const char* path, const char* path2) {
  Init();
  if (g_pattern == NULL || (g_ops & kind) == 0) return 0;
  if (!Matches(path) && !Matches(path2)) return 0;
  // Numbers run from 1 across every watched kind, so with several kinds enabled g_at counts calls
  // of all of them together.
  long n = __atomic_add_fetch(&g_count, 1, __ATOMIC_SEQ_CST);
  // snprintf cuts longer lines to the buffer; every watched call is logged, whether it fires or
  // not.
  char line[8192];
  snprintf(line, sizeof line, "%ld %s %s%s%s\n", n, KindName(kind), path ? path : "",
           path2 ? " " : "", path2 ? path2 : "");
  Log(line);
  // Fires for counts g_at through g_at + g_times - 1: with WISP_FAULT_AT=3 and WISP_FAULT_TIMES=2
  // the 3rd and 4th watched calls fail and the 5th goes through.
  if (g_at <= 0 || n < g_at || n - g_at >= g_times) return 0;
  snprintf(line, sizeof line, "fired %ld\n", n);
  Log(line);
  if (g_kill) {
    kill(getpid(), SIGKILL);
    // Looping on pause keeps the call from returning before the signal takes effect.
    for (;;) pause();
  }
  // The real function is never reached, so the file system is left untouched by a failed call.
  errno = g_errno;
  return 1;
}

// O_RDONLY is zero, so any writing, truncating or creating flag marks the open as a write.
static int OpenKind(int flags) {
  return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) ? kWrite : kRead;
}

// O_TMPFILE is tested as a whole mask, all its bits set; only with it or O_CREAT does the caller
// pass a mode.
static int NeedsMode(int flags) {
#ifdef O_TMPFILE
  if ((flags & O_TMPFILE) == O_TMPFILE) return 1;
#endif
  return (flags & O_CREAT) != 0;
}

// Looks up the next definition of name after this library with RTLD_NEXT and caches it in a
// function-local static on first use.
#define REAL(name, type) \
  static type real = NULL; \
  if (real == NULL) real = (type)dlsym(RTLD_NEXT, name)

typedef int (*OpenFn)(const char*, int, ...);
typedef int (*OpenAtFn)(int, const char*, int, ...);
typedef int (*PathPairFn)(const char*, const char*);
typedef int (*PathPairAtFn)(int, const char*, int, const char*);
typedef int (*Rename2Fn)(int, const char*, int, const char*, unsigned int);
typedef int (*LinkAtFn)(int, const char*, int, const char*, int);
typedef int (*PathFn)(const char*);
typedef int (*UnlinkAtFn)(int, const char*, int);
typedef int (*MkdirFn)(const char*, mode_t);

// The variadic mode is read only when the flags require it and passed as 0 otherwise; variable
// arguments promote mode_t to int, hence va_arg with int.
#define DEFINE_OPEN(fn_name)                                              \
  int fn_name(const char* path, int flags, ...) {                         \
    mode_t mode = 0;                                                      \
    if (NeedsMode(flags)) {                                               \
      va_list args;                                                       \
      va_start(args, flags);                                              \
      mode = (mode_t)va_arg(args, int);                                   \
      va_end(args);                                                       \
    }                                                                     \
    if (Intercept(OpenKind(flags), path, NULL)) return -1;                \
    REAL(#fn_name, OpenFn);                                               \
    return real(path, flags, mode);                                       \
  }

#define DEFINE_OPENAT(fn_name)                                            \
  int fn_name(int dir, const char* path, int flags, ...) {                \
    mode_t mode = 0;                                                      \
    if (NeedsMode(flags)) {                                               \
      va_list args;                                                       \
      va_start(args, flags);                                              \
      mode = (mode_t)va_arg(args, int);                                   \
      va_end(args);                                                       \
    }                                                                     \
    if (Intercept(OpenKind(flags), path, NULL)) return -1;                \
    REAL(#fn_name, OpenAtFn);                                             \
    return real(dir, path, flags, mode);                                  \
  }

// Plain and 64-bit entry points are wrapped separately, each forwarding to its own real symbol
// through the stringized name.
DEFINE_OPEN(open)
DEFINE_OPEN(open64)
DEFINE_OPENAT(openat)
DEFINE_OPENAT(openat64)

int rename(const char* from, const char* to) {
  // A rename is watched when either the source or the target matches the pattern.
  if (Intercept(kRename, from, to)) return -1;
  REAL("rename", PathPairFn);
  return real(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  if (Intercept(kRename, from, to)) return -1;
  REAL("renameat", PathPairAtFn);
  return real(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  if (Intercept(kRename, from, to)) return -1;
  REAL("renameat2", Rename2Fn);
  return real(from_dir, from, to_dir, to, flags);
}

int link(const char* from, const char* to) {
  if (Intercept(kLink, from, to)) return -1;
  REAL("link", PathPairFn);
  return real(from, to);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  if (Intercept(kLink, from, to)) return -1;
  REAL("linkat", LinkAtFn);
  return real(from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) {
  if (Intercept(kUnlink, path, NULL)) return -1;
  REAL("unlink", PathFn);
  return real(path);
}

// Directory removal through unlinkat with AT_REMOVEDIR also counts as an unlink here, whatever the
// flags.
int unlinkat(int dir, const char* path, int flags) {
  if (Intercept(kUnlink, path, NULL)) return -1;
  REAL("unlinkat", UnlinkAtFn);
  return real(dir, path, flags);
}

int mkdir(const char* path, mode_t mode) {
  if (Intercept(kMkdir, path, NULL)) return -1;
  REAL("mkdir", MkdirFn);
  return real(path, mode);
}
