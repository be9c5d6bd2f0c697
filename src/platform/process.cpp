/*
 * Starts a child with posix_spawn, collects both its outputs through nonblocking pipes, and turns
 * its wait status into a ProcessOutcome. run_process holds each descriptor in an Fd and the spawn
 * settings in a SpawnSetup, so its early returns release them. One poll loop watches the two pipes
 * and the child's exit together, because a child whose pipe is full would block if its output were
 * read only after it ended. read_some empties a pipe whenever poll reports it, and finished builds
 * the result after a last read.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace warderlyn::platform {
namespace {

// More than any tool the program runs prints; the rest is read and dropped.
constexpr std::size_t kMaxCapturedBytes = std::size_t{16} << 20;

// Owns one descriptor and closes it on destruction; a negative value means it holds none. Copying
// is deleted because two owners would close the same number twice, perhaps after it had been given
// to another file.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Pairs the init and destroy calls of the spawn structures, so a return from run_process after
// this point frees them.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

std::string system_text(int error) { return std::strerror(error); }

// Reads what is there; false once the pipe is at its end (or broken).
bool read_some(int fd, std::string& into) {
  char buffer[8192];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      // What still fits under the cap. With 100 bytes of room and 8192 read, 100 are kept; at the
      // cap, 0 are kept but reading goes on, so the child is not blocked by a full pipe.
      std::size_t room = kMaxCapturedBytes - std::min(kMaxCapturedBytes, into.size());
      into.append(buffer, std::min(room, static_cast<std::size_t>(got)));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;
  }
}

// An exit status of 0 is also stored for a child ended by a signal, so callers must look at
// `exited` too, as succeeded() does.
ProcessOutcome finished(int status, std::string out, std::string err) {
  ProcessOutcome outcome;
  outcome.exited = WIFEXITED(status);
  outcome.exit_status = outcome.exited ? WEXITSTATUS(status) : 0;
  outcome.standard_output = std::move(out);
  outcome.standard_error = std::move(err);
  return outcome;
}

}  // namespace

Result<ProcessOutcome> run_process(const ProcessRun& run) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return fail(system_text(errno));
  // Owned before the second pipe is made, so a failure there closes this pair.
  Fd out_read(out_pipe[0]), out_write(out_pipe[1]);
  if (pipe2(err_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return fail(system_text(errno));
  Fd err_read(err_pipe[0]), err_write(err_pipe[1]);
  // The child's ends block as usual; only ours poll.
  fcntl(out_write.get(), F_SETFL, 0);
  // The blocking flag belongs to the open file description, which dup2 shares, so clearing it here
  // reaches the child's descriptors 1 and 2. The read ends have descriptions of their own and stay
  // nonblocking.
  fcntl(err_write.get(), F_SETFL, 0);

  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, out_write.get(), 1);
  posix_spawn_file_actions_adddup2(&setup.actions, err_write.get(), 2);
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
  // A group of its own, so a time-out ends whatever it started; signals as a fresh program has
  // them, whatever this process blocks or ignores.
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Group 0 means a new group whose id is the child's pid; the kill of -pid below relies on it.
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal_number :
       {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM}) {
    sigaddset(&defaults, signal_number);
  }
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(run.program.c_str()));
  for (const std::string& argument : run.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  // The array must end in a null pointer. Its other pointers borrow from `run`, which has to stay
  // unchanged until the spawn returns.
  argv.push_back(nullptr);

  pid_t pid = 0;
  const bool search = run.program.find('/') == std::string::npos;
  int started = search ? posix_spawnp(&pid, run.program.c_str(), &setup.actions, &setup.attributes,
                                      argv.data(), environ)
                       : posix_spawn(&pid, run.program.c_str(), &setup.actions, &setup.attributes,
                                     argv.data(), environ);
  // The parent must drop its write ends, or the pipes would never reach their end while it still
  // holds them.
  out_write.reset();
  err_write.reset();
  // The spawn functions return the error number, so `started` is used here and not errno.
  if (started != 0) return fail("cannot start " + run.program + ": " + system_text(started));

  Fd exit_signal(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  const auto deadline = std::chrono::steady_clock::now() + run.time_limit;
  std::string out, err;
  bool out_open = true, err_open = true;
  int status = 0;
  for (;;) {
    // Checked before the deadline, so a child that has already ended counts as finished even if
    // the limit has passed.
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The cast drops fractions, so less than one whole millisecond left counts as timed out.
    if (left.count() <= 0) {
      kill(-pid, SIGKILL);
      // Reaps the killed child so that no zombie stays; a signal only restarts the wait.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return fail(std::string(kTimedOut));
    }
    // poll skips negative descriptors. A pipe at its end is passed as -1, since its hang-up would
    // otherwise wake the loop at once every time.
    pollfd watched[3] = {{out_open ? out_read.get() : -1, POLLIN, 0},
                         {err_open ? err_read.get() : -1, POLLIN, 0},
                         {exit_signal.get(), POLLIN, 0}};
    // Without an exit descriptor (an old kernel) the exit is looked for every few milliseconds.
    int wait_ms = static_cast<int>(std::min<long long>(left.count(), 60000));
    if (exit_signal.get() < 0) wait_ms = std::min(wait_ms, 10);
    if (poll(watched, 3, wait_ms) < 0 && errno != EINTR) return fail(system_text(errno));
    if (out_open && (watched[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      out_open = read_some(out_read.get(), out);
    }
    if (err_open && (watched[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      err_open = read_some(err_read.get(), err);
    }
  }
  // Everything the program itself wrote is in the pipes now; what something it left running
  // writes later is not its output.
  if (out_open) read_some(out_read.get(), out);
  // These last reads do not wait for a leftover process that still holds a write end: an empty
  // nonblocking pipe makes read_some return.
  if (err_open) read_some(err_read.get(), err);
  return finished(status, std::move(out), std::move(err));
}

}  // namespace warderlyn::platform
