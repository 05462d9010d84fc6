// A preloaded library that makes one chosen system call of the tool fail, to see how every
// ending of a run turns out. It stands in for the C library's entry points the tool calls, counts
// the calls of each kind made while `main` runs, and makes the k-th call of one kind fail with a
// chosen errno, or transfer fewer bytes than asked, once or from then on. Calls made before `main`
// (static constructors) or after it returns (static destructors, exit handlers) are counted
// apart and never made to fail.
//
// Configured through the environment, read when `main` starts:
//   VORNDAL_FAULT_CALL    the kind of call to fail: open, read, write, close, fstat, lstat, ...
//                         (see `kind_names`); unset: nothing fails, calls are only counted. A
//                         kind covers the call's every entry point: open is also open64, openat
//                         and creat, fstat also fstat64, readdir also readdir64, unlink also
//                         unlinkat, access also faccessat, and so on
//   VORNDAL_FAULT_AT      k, the 1-based number of that kind's call to fail
//   VORNDAL_FAULT_ERROR   an errno name (ENOSPC, EIO, EINTR, EAGAIN, ENOMEM, EMFILE, EBUSY,
//                         EXDEV, EPERM, EACCES, EDQUOT, EINVAL, ENOLCK, EOPNOTSUPP) or "short":
//                         read or write half of
//                         what was asked (a call of one byte then goes through)
//   VORNDAL_FAULT_REPEAT  "once" (default) or "always": every call of the kind from the k-th on
//   VORNDAL_FAULT_LOG     a file that receives, as the calls happen, "injected KIND K ERROR NAME"
//                         for each failure made (NAME the path, or "-"), and at the end
//                         "calls PHASE KIND N" for every kind called, PHASE being before, main or
//                         after; and "stored after fsync" for every write to a descriptor after
//                         its fsync succeeded and before it was closed, bytes the fsync did not
//                         make safe
// Only the system calls themselves are stood in for: a call the C library makes inside another
// (the open inside opendir) is not seen, and neither are the library's own calls.

#undef _FORTIFY_SOURCE  // the checked inline forms of open and read would stand in the way
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

enum kind {
  k_open,
  k_read,
  k_write,
  k_close,
  k_fstat,
  k_lstat,
  k_stat,
  k_ftruncate,
  k_unlink,
  k_fcntl,
  k_ppoll,
  k_poll,
  k_opendir,
  k_readdir,
  k_closedir,
  k_rename,
  k_readlink,
  k_link,
  k_mkstemp,
  k_fchmod,
  k_fsync,
  k_dup,
  k_flock,
  k_access,
  k_kinds
};

static const char* const kind_names[k_kinds] = {
    [k_open] = "open",       [k_read] = "read",           [k_write] = "write",
    [k_close] = "close",     [k_fstat] = "fstat",         [k_lstat] = "lstat",
    [k_stat] = "stat",       [k_ftruncate] = "ftruncate", [k_unlink] = "unlink",
    [k_fcntl] = "fcntl",     [k_ppoll] = "ppoll",         [k_poll] = "poll",
    [k_opendir] = "opendir", [k_readdir] = "readdir",     [k_closedir] = "closedir",
    [k_rename] = "rename",   [k_readlink] = "readlink",   [k_link] = "link",
    [k_mkstemp] = "mkstemp", [k_fchmod] = "fchmod",       [k_fsync] = "fsync",
    [k_dup] = "dup",         [k_flock] = "flock",         [k_access] = "access",
};

enum phase { before_main, in_main, after_main, phases };
static const char* const phase_names[phases] = {"before", "main", "after"};

static enum phase phase = before_main;
static unsigned long calls[phases][k_kinds];

// The fault asked for.
static int fault_kind = -1;
static unsigned long fault_at = 0;
static int fault_error = 0;  // errno, or 0 for a short transfer
static int fault_always = 0;
static int log_fd = -1;

// The C library's own entry points, found once.
static int (*real_open)(const char*, int, ...);
static int (*real_open64)(const char*, int, ...);
static int (*real_openat)(int, const char*, int, ...);
static int (*real_openat64)(int, const char*, int, ...);
static int (*real_creat)(const char*, mode_t);
static ssize_t (*real_read)(int, void*, size_t);
static ssize_t (*real_write)(int, const void*, size_t);
static int (*real_close)(int);
static int (*real_fstat)(int, struct stat*);
static int (*real_fstat64)(int, struct stat64*);
static int (*real_lstat)(const char*, struct stat*);
static int (*real_lstat64)(const char*, struct stat64*);
static int (*real_stat)(const char*, struct stat*);
static int (*real_stat64)(const char*, struct stat64*);
static int (*real_fstatat)(int, const char*, struct stat*, int);
static int (*real_fstatat64)(int, const char*, struct stat64*, int);
static int (*real_ftruncate)(int, off_t);
static int (*real_ftruncate64)(int, off64_t);
static int (*real_unlink)(const char*);
static int (*real_unlinkat)(int, const char*, int);
static int (*real_fcntl)(int, int, ...);
static int (*real_fcntl64)(int, int, ...);
static int (*real_ppoll)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*);
static int (*real_poll)(struct pollfd*, nfds_t, int);
static DIR* (*real_opendir)(const char*);
static DIR* (*real_fdopendir)(int);
static struct dirent* (*real_readdir)(DIR*);
static struct dirent64* (*real_readdir64)(DIR*);
static int (*real_closedir)(DIR*);
static int (*real_rename)(const char*, const char*);
static int (*real_renameat)(int, const char*, int, const char*);
static int (*real_renameat2)(int, const char*, int, const char*, unsigned);
static ssize_t (*real_readlink)(const char*, char*, size_t);
static int (*real_link)(const char*, const char*);
static int (*real_linkat)(int, const char*, int, const char*, int);
static int (*real_mkstemp)(char*);
static int (*real_mkostemp)(char*, int);
static int (*real_fchmod)(int, mode_t);
static int (*real_fsync)(int);
static int (*real_fdatasync)(int);
static int (*real_dup)(int);
static int (*real_dup2)(int, int);
static int (*real_dup3)(int, int, int);
static int (*real_flock)(int, int);
static int (*real_access)(const char*, int);
static int (*real_faccessat)(int, const char*, int, int);

// dlsym gives an object pointer; copying it is the conversion to a function pointer ISO C allows.
static void find(void* to, const char* name) {
  void* const found = dlsym(RTLD_NEXT, name);
  memcpy(to, &found, sizeof found);
}

#define FIND(name) find(&real_##name, #name)

static int found = 0;

static void find_real_calls(void) {
  found = 1;
  FIND(open);
  FIND(open64);
  FIND(openat);
  FIND(openat64);
  FIND(creat);
  FIND(read);
  FIND(write);
  FIND(close);
  FIND(fstat);
  FIND(fstat64);
  FIND(lstat);
  FIND(lstat64);
  FIND(stat);
  FIND(stat64);
  FIND(fstatat);
  FIND(fstatat64);
  FIND(ftruncate);
  FIND(ftruncate64);
  FIND(unlink);
  FIND(unlinkat);
  FIND(fcntl);
  FIND(fcntl64);
  FIND(ppoll);
  FIND(poll);
  FIND(opendir);
  FIND(fdopendir);
  FIND(readdir);
  FIND(readdir64);
  FIND(closedir);
  FIND(rename);
  FIND(renameat);
  FIND(renameat2);
  FIND(readlink);
  FIND(link);
  FIND(linkat);
  FIND(mkstemp);
  FIND(mkostemp);
  FIND(fchmod);
  FIND(fsync);
  FIND(fdatasync);
  FIND(dup);
  FIND(dup2);
  FIND(dup3);
  FIND(flock);
  FIND(access);
  FIND(faccessat);
}

static const struct {
  const char* name;
  int value;
} error_names[] = {
    {"ENOSPC", ENOSPC}, {"EIO", EIO},
    {"EINTR", EINTR},   {"EAGAIN", EAGAIN},
    {"ENOMEM", ENOMEM}, {"EMFILE", EMFILE},
    {"EBUSY", EBUSY},   {"EXDEV", EXDEV},
    {"EPERM", EPERM},   {"EACCES", EACCES},
    {"EDQUOT", EDQUOT}, {"EINVAL", EINVAL},
    {"ENOLCK", ENOLCK}, {"EOPNOTSUPP", EOPNOTSUPP},
};

static const char* error_name(int value) {
  for (size_t i = 0; i < sizeof error_names / sizeof error_names[0]; ++i) {
    if (error_names[i].value == value) return error_names[i].name;
  }
  return "short";
}

// Writes all of `text` to the log, through the C library's own write so that nothing is counted.
static void log_text(const char* text) {
  if (log_fd < 0) return;
  size_t left = strlen(text);
  while (left > 0) {
    const ssize_t put = real_write(log_fd, text, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    text += put;
    left -= (size_t)put;
  }
}

static void refuse_configuration(const char* what) {
  const char* prefix = "fault_injection: ";
  real_write(2, prefix, strlen(prefix));
  real_write(2, what, strlen(what));
  real_write(2, "\n", 1);
  _exit(125);
}

static void read_configuration(void) {
  const char* log_name = getenv("VORNDAL_FAULT_LOG");
  if (log_name != NULL && *log_name != '\0') {
    log_fd = real_open(log_name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log_fd < 0) refuse_configuration("VORNDAL_FAULT_LOG cannot be opened");
  }
  const char* kind = getenv("VORNDAL_FAULT_CALL");
  if (kind == NULL || *kind == '\0') return;
  for (int i = 0; i < k_kinds; ++i) {
    if (strcmp(kind, kind_names[i]) == 0) fault_kind = i;
  }
  if (fault_kind < 0) refuse_configuration("VORNDAL_FAULT_CALL names no known call");

  const char* at = getenv("VORNDAL_FAULT_AT");
  char* end = NULL;
  fault_at = at == NULL ? 0 : strtoul(at, &end, 10);
  if (fault_at == 0 || *end != '\0') refuse_configuration("VORNDAL_FAULT_AT is no number from 1");

  const char* error = getenv("VORNDAL_FAULT_ERROR");
  if (error == NULL) refuse_configuration("VORNDAL_FAULT_ERROR is missing");
  if (strcmp(error, "short") != 0) {
    for (size_t i = 0; i < sizeof error_names / sizeof error_names[0]; ++i) {
      if (strcmp(error, error_names[i].name) == 0) fault_error = error_names[i].value;
    }
    if (fault_error == 0) refuse_configuration("VORNDAL_FAULT_ERROR names no known error");
  } else if (fault_kind != k_read && fault_kind != k_write) {
    refuse_configuration("a short transfer is for read and write only");
  }

  const char* repeat = getenv("VORNDAL_FAULT_REPEAT");
  if (repeat != NULL && strcmp(repeat, "always") == 0) {
    fault_always = 1;
  } else if (repeat != NULL && *repeat != '\0' && strcmp(repeat, "once") != 0) {
    refuse_configuration("VORNDAL_FAULT_REPEAT is neither once nor always");
  }
}

// Counts a call of `kind` that transfers `asked` bytes and tells whether it is to fail, and if so
// notes it in the log. `name` is the path it concerns, if any, for the log. A short transfer of a
// single byte is none (zero bytes is the end of a file or a full disk): that call goes through.
static int call_fails_to_transfer(enum kind kind, const char* name, size_t asked) {
  if (!found) find_real_calls();  // a call from a constructor, before the start of main
  // Atomic, so that the counts stay whole should the tool make calls from more threads.
  const unsigned long number = __atomic_add_fetch(&calls[phase][kind], 1, __ATOMIC_RELAXED);
  if (phase != in_main || (int)kind != fault_kind) return 0;
  if (number != fault_at && !(fault_always && number > fault_at)) return 0;
  if (fault_error == 0 && asked < 2) return 0;
  char line[512];
  snprintf(line, sizeof line, "injected %s %lu %s %s\n", kind_names[kind], number,
           error_name(fault_error), name != NULL ? name : "-");
  log_text(line);
  return 1;
}

// Counts a call of `kind` and tells whether it is to fail, and if so notes it in the log. `name` is
// the path it concerns, if any, for the log.
static int call_fails(enum kind kind, const char* name) {
  return call_fails_to_transfer(kind, name, 2);
}

// -- the tool's run: `main` between the before and after phases --

static int (*real_main)(int, char**, char**);

static void write_counts(void) {
  for (int p = 0; p < phases; ++p) {
    for (int k = 0; k < k_kinds; ++k) {
      if (calls[p][k] == 0) continue;
      char line[128];
      snprintf(line, sizeof line, "calls %s %s %lu\n", phase_names[p], kind_names[k], calls[p][k]);
      log_text(line);
    }
  }
}

// The counts are written last, when the C library runs the shared objects' destructors: after
// the tool's own static destructors and exit handlers.
__attribute__((destructor)) static void finish(void) {
  write_counts();
  if (log_fd >= 0) real_close(log_fd);
  log_fd = -1;
}

static int counted_main(int argc, char** argv, char** envp) {
  read_configuration();
  phase = in_main;
  const int status = real_main(argc, argv, envp);
  phase = after_main;
  return status;
}

typedef int (*start_main_type)(int (*)(int, char**, char**), int, char**, void (*)(void),
                               void (*)(void), void (*)(void), void*);

int __libc_start_main(int (*main)(int, char**, char**), int argc, char** argv, void (*init)(void),
                      void (*fini)(void), void (*rtld_fini)(void), void* stack_end) {
  start_main_type real_start = NULL;
  find(&real_start, "__libc_start_main");
  if (!found) find_real_calls();
  real_main = main;
  return real_start(counted_main, argc, argv, init, fini, rtld_fini, stack_end);
}

// -- the calls --

#define FAIL_WITH(value) \
  do {                   \
    errno = fault_error; \
    return value;        \
  } while (0)

// The mode argument of open is there only when the flags create a file.
#define OPEN_MODE(flags, mode)                                 \
  do {                                                         \
    if ((flags)&O_CREAT || ((flags)&O_TMPFILE) == O_TMPFILE) { \
      va_list arguments;                                       \
      va_start(arguments, flags);                              \
      mode = (mode_t)va_arg(arguments, unsigned);              \
      va_end(arguments);                                       \
    }                                                          \
  } while (0)

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  OPEN_MODE(flags, mode);
  if (call_fails(k_open, path)) FAIL_WITH(-1);
  return real_open(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  OPEN_MODE(flags, mode);
  if (call_fails(k_open, path)) FAIL_WITH(-1);
  return real_open64(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  mode_t mode = 0;
  OPEN_MODE(flags, mode);
  if (call_fails(k_open, path)) FAIL_WITH(-1);
  return real_openat(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  mode_t mode = 0;
  OPEN_MODE(flags, mode);
  if (call_fails(k_open, path)) FAIL_WITH(-1);
  return real_openat64(dir, path, flags, mode);
}

int creat(const char* path, mode_t mode) {
  if (call_fails(k_open, path)) FAIL_WITH(-1);
  return real_creat(path, mode);
}

ssize_t read(int fd, void* to, size_t count) {
  if (call_fails_to_transfer(k_read, NULL, count)) {
    if (fault_error == 0) return real_read(fd, to, count / 2);
    FAIL_WITH(-1);
  }
  return real_read(fd, to, count);
}

// The descriptor whose latest fsync succeeded, until it is closed; -1: none.
static int synced_fd = -1;

ssize_t write(int fd, const void* from, size_t count) {
  if (fd == __atomic_load_n(&synced_fd, __ATOMIC_SEQ_CST)) log_text("stored after fsync\n");
  if (call_fails_to_transfer(k_write, NULL, count)) {
    if (fault_error == 0) return real_write(fd, from, count / 2);
    FAIL_WITH(-1);
  }
  return real_write(fd, from, count);
}

// A failed close has released the descriptor all the same, as on Linux.
int close(int fd) {
  int closing = fd;  // the exchange overwrites it when the descriptor is not the synced one
  __atomic_compare_exchange_n(&synced_fd, &closing, -1, 0, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  if (call_fails(k_close, NULL)) {
    real_close(fd);
    FAIL_WITH(-1);
  }
  return real_close(fd);
}

int fstat(int fd, struct stat* st) {
  if (call_fails(k_fstat, NULL)) FAIL_WITH(-1);
  return real_fstat(fd, st);
}

int fstat64(int fd, struct stat64* st) {
  if (call_fails(k_fstat, NULL)) FAIL_WITH(-1);
  return real_fstat64(fd, st);
}

int lstat(const char* path, struct stat* st) {
  if (call_fails(k_lstat, path)) FAIL_WITH(-1);
  return real_lstat(path, st);
}

int lstat64(const char* path, struct stat64* st) {
  if (call_fails(k_lstat, path)) FAIL_WITH(-1);
  return real_lstat64(path, st);
}

int stat(const char* path, struct stat* st) {
  if (call_fails(k_stat, path)) FAIL_WITH(-1);
  return real_stat(path, st);
}

int stat64(const char* path, struct stat64* st) {
  if (call_fails(k_stat, path)) FAIL_WITH(-1);
  return real_stat64(path, st);
}

int fstatat(int dir, const char* path, struct stat* st, int flags) {
  if (call_fails(flags & AT_SYMLINK_NOFOLLOW ? k_lstat : k_stat, path)) FAIL_WITH(-1);
  return real_fstatat(dir, path, st, flags);
}

int fstatat64(int dir, const char* path, struct stat64* st, int flags) {
  if (call_fails(flags & AT_SYMLINK_NOFOLLOW ? k_lstat : k_stat, path)) FAIL_WITH(-1);
  return real_fstatat64(dir, path, st, flags);
}

int ftruncate(int fd, off_t length) {
  if (call_fails(k_ftruncate, NULL)) FAIL_WITH(-1);
  return real_ftruncate(fd, length);
}

int ftruncate64(int fd, off64_t length) {
  if (call_fails(k_ftruncate, NULL)) FAIL_WITH(-1);
  return real_ftruncate64(fd, length);
}

int unlink(const char* path) {
  if (call_fails(k_unlink, path)) FAIL_WITH(-1);
  return real_unlink(path);
}

int unlinkat(int dir, const char* path, int flags) {
  if (call_fails(k_unlink, path)) FAIL_WITH(-1);
  return real_unlinkat(dir, path, flags);
}

// Every command the tool gives takes an integer or no argument.
int fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  const long argument = va_arg(arguments, long);
  va_end(arguments);
  if (call_fails(k_fcntl, NULL)) FAIL_WITH(-1);
  return real_fcntl(fd, command, argument);
}

int fcntl64(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  const long argument = va_arg(arguments, long);
  va_end(arguments);
  if (call_fails(k_fcntl, NULL)) FAIL_WITH(-1);
  return real_fcntl64(fd, command, argument);
}

int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout, const sigset_t* mask) {
  if (call_fails(k_ppoll, NULL)) FAIL_WITH(-1);
  return real_ppoll(fds, count, timeout, mask);
}

int poll(struct pollfd* fds, nfds_t count, int timeout) {
  if (call_fails(k_poll, NULL)) FAIL_WITH(-1);
  return real_poll(fds, count, timeout);
}

DIR* opendir(const char* path) {
  if (call_fails(k_opendir, path)) FAIL_WITH(NULL);
  return real_opendir(path);
}

DIR* fdopendir(int fd) {
  if (call_fails(k_opendir, NULL)) FAIL_WITH(NULL);
  return real_fdopendir(fd);
}

struct dirent* readdir(DIR* dir) {
  if (call_fails(k_readdir, NULL)) FAIL_WITH(NULL);
  return real_readdir(dir);
}

struct dirent64* readdir64(DIR* dir) {
  if (call_fails(k_readdir, NULL)) FAIL_WITH(NULL);
  return real_readdir64(dir);
}

// As close: the stream is gone whatever the result.
int closedir(DIR* dir) {
  if (call_fails(k_closedir, NULL)) {
    real_closedir(dir);
    FAIL_WITH(-1);
  }
  return real_closedir(dir);
}

int rename(const char* from, const char* to) {
  if (call_fails(k_rename, from)) FAIL_WITH(-1);
  return real_rename(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  if (call_fails(k_rename, from)) FAIL_WITH(-1);
  return real_renameat(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  if (call_fails(k_rename, from)) FAIL_WITH(-1);
  return real_renameat2(from_dir, from, to_dir, to, flags);
}

ssize_t readlink(const char* path, char* to, size_t size) {
  if (call_fails(k_readlink, path)) FAIL_WITH(-1);
  return real_readlink(path, to, size);
}

int link(const char* from, const char* to) {
  if (call_fails(k_link, to)) FAIL_WITH(-1);
  return real_link(from, to);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  if (call_fails(k_link, to)) FAIL_WITH(-1);
  return real_linkat(from_dir, from, to_dir, to, flags);
}

int mkstemp(char* pattern) {
  if (call_fails(k_mkstemp, pattern)) FAIL_WITH(-1);
  return real_mkstemp(pattern);
}

int mkostemp(char* pattern, int flags) {
  if (call_fails(k_mkstemp, pattern)) FAIL_WITH(-1);
  return real_mkostemp(pattern, flags);
}

int fchmod(int fd, mode_t mode) {
  if (call_fails(k_fchmod, NULL)) FAIL_WITH(-1);
  return real_fchmod(fd, mode);
}

// Passes on the result of a sync of `fd`, noting `fd` as synced when it succeeded.
static int note_sync(int fd, int result) {
  if (result == 0) __atomic_store_n(&synced_fd, fd, __ATOMIC_SEQ_CST);
  return result;
}

int fsync(int fd) {
  if (call_fails(k_fsync, NULL)) FAIL_WITH(-1);
  return note_sync(fd, real_fsync(fd));
}

int fdatasync(int fd) {
  if (call_fails(k_fsync, NULL)) FAIL_WITH(-1);
  return note_sync(fd, real_fdatasync(fd));
}

int dup(int fd) {
  if (call_fails(k_dup, NULL)) FAIL_WITH(-1);
  return real_dup(fd);
}

int dup2(int fd, int to) {
  if (call_fails(k_dup, NULL)) FAIL_WITH(-1);
  return real_dup2(fd, to);
}

int dup3(int fd, int to, int flags) {
  if (call_fails(k_dup, NULL)) FAIL_WITH(-1);
  return real_dup3(fd, to, flags);
}

int flock(int fd, int operation) {
  if (call_fails(k_flock, NULL)) FAIL_WITH(-1);
  return real_flock(fd, operation);
}

int access(const char* path, int how) {
  if (call_fails(k_access, path)) FAIL_WITH(-1);
  return real_access(path, how);
}

int faccessat(int dir, const char* path, int how, int flags) {
  if (call_fails(k_access, path)) FAIL_WITH(-1);
  return real_faccessat(dir, path, how, flags);
}
