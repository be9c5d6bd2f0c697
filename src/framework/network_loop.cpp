#include "framework/network_loop.h"

#include <glib.h>
#include <malloc.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/http_transfer.h"
#include "framework/http_url.h"
#include "framework/worker_pool.h"

namespace warderlyn::framework {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kSpareHandles = 64;
// New requests started in one turn: their first steps (connect, send) then run in the next.
constexpr std::size_t kStartSlice = 32;
// Socket work in one turn; what is left stays ready for the next one.
constexpr gint64 kTurnBudgetMicroseconds = 3000;
constexpr int kEventsPerWait = 64;
// One connection per call in flight, so the soft limit of 1024 descriptors would refuse calls
// long before the loop minds their number.
constexpr rlim_t kWantedDescriptors = 16384;

std::atomic<MultiAddStep> multi_add_step{nullptr};

CURLMcode add_to_multi(CURLM* multi, CURL* easy) {
  MultiAddStep step = multi_add_step.load();
  return step ? step(multi, easy) : curl_multi_add_handle(multi, easy);
}

// A large reply's pieces are made on a worker and freed on the main thread. Left to itself, the
// allocator serves them from the worker's heap once a large body has been freed (it then raises
// its own threshold), and freeing such a block on the main thread first sweeps up every small
// block the worker freed with the reply's value: tens of milliseconds on the main thread. With a
// fixed threshold blocks this large are mapped on their own and freed without any sweep.
constexpr int kMappedBlockBytes = 256 * 1024;

void tune_process() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kWantedDescriptors) return;
    limit.rlim_cur = std::min<rlim_t>(kWantedDescriptors, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
  });
}

struct LoopSource;

}  // namespace

struct NetworkLoop::Core {
  HttpClientOptions options;
  LoopDriver driver = LoopDriver::OwnThread;
  std::weak_ptr<Core> self;
  GMainContext* context = nullptr;
  std::atomic<bool> quit{false};  // own thread only
  GSource* source = nullptr;
  gpointer epoll_tag = nullptr;
  CURLM* multi = nullptr;
  int epoll_fd = -1;

  std::mutex mutex;
  std::deque<std::unique_ptr<Transfer>> incoming;
  bool stopping = false;
  bool stop_asked = false;  // by another thread while this one runs the context
  bool stop_done = false;
  std::condition_variable stop_signal;
  std::atomic<bool> pending{false};

  std::mutex thread_mutex;
  std::thread thread;

  // The loop's thread only.
  std::unordered_map<Transfer*, std::unique_ptr<Transfer>> active;
  // The sockets in the epoll set. libcurl may report a socket's removal after closing it, when
  // its number may already belong to someone else: only a socket still listed here is touched.
  std::unordered_set<curl_socket_t> watched;
  std::vector<CURL*> spare;
  bool dispatching = false;
  std::size_t started_this_turn = 0;
  bool stop_deferred = false;
  bool stopped = false;

  ~Core();

  void turn();
  void start_some();
  bool start_now(std::unique_ptr<Transfer>& transfer);
  void start(std::unique_ptr<Transfer> transfer);
  void launch(Transfer* t);
  void collect_finished();
  void finish(Transfer* t, CURLcode code);
  void settle(Transfer* t, HttpOutcome outcome);
  CURL* take_handle();
  void request_stop();
  void stop_here();
  void stop_and_join();
};

namespace {

// The loop's one GLib source: the epoll descriptor, libcurl's timer as the ready time, and a
// flag for requests waiting to start.
struct LoopSource {
  GSource base;
  NetworkLoop::Core* core;
};

gboolean source_prepare(GSource* source, gint* timeout) {
  *timeout = -1;
  return reinterpret_cast<LoopSource*>(source)->core->pending.load();
}

gboolean source_check(GSource* source) {
  return reinterpret_cast<LoopSource*>(source)->core->pending.load();
}

gboolean source_dispatch(GSource* source, GSourceFunc, gpointer) {
  NetworkLoop::Core* core = reinterpret_cast<LoopSource*>(source)->core;
  // A continuation may drop the last client; the core outlives this turn all the same.
  std::shared_ptr<NetworkLoop::Core> keep = core->self.lock();
  if (keep) keep->turn();
  return G_SOURCE_CONTINUE;
}

GSourceFuncs source_funcs = {source_prepare, source_check, source_dispatch,
                             nullptr,        nullptr,      nullptr};

int on_socket(CURL*, curl_socket_t socket, int what, void* user, void* assigned) {
  auto* core = static_cast<NetworkLoop::Core*>(user);
  if (what == CURL_POLL_REMOVE) {
    if (core->watched.erase(socket)) epoll_ctl(core->epoll_fd, EPOLL_CTL_DEL, socket, nullptr);
    curl_multi_assign(core->multi, socket, nullptr);
    return 0;
  }
  epoll_event event{};
  event.events = ((what & CURL_POLL_IN) ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) ? EPOLLOUT : 0u);
  event.data.fd = socket;
  if (assigned) return epoll_ctl(core->epoll_fd, EPOLL_CTL_MOD, socket, &event) == 0 ? 0 : -1;
  if (epoll_ctl(core->epoll_fd, EPOLL_CTL_ADD, socket, &event) != 0) {
    if (errno != EEXIST || epoll_ctl(core->epoll_fd, EPOLL_CTL_MOD, socket, &event) != 0) {
      return -1;
    }
  }
  core->watched.insert(socket);
  curl_multi_assign(core->multi, socket, core);
  return 0;
}

// Every socket libcurl closes leaves the epoll set while its number is still ours.
int on_close_socket(void* user, curl_socket_t socket) {
  auto* core = static_cast<NetworkLoop::Core*>(user);
  if (core->watched.erase(socket)) epoll_ctl(core->epoll_fd, EPOLL_CTL_DEL, socket, nullptr);
  return close(socket);
}

int on_timer(CURLM*, long timeout_ms, void* user) {
  auto* core = static_cast<NetworkLoop::Core*>(user);
  if (!core->source) return 0;
  g_source_set_ready_time(core->source,
                          timeout_ms < 0 ? -1 : g_get_monotonic_time() + timeout_ms * 1000);
  return 0;
}

int select_flags(std::uint32_t events) {
  int flags = 0;
  if (events & (EPOLLIN | EPOLLHUP)) flags |= CURL_CSELECT_IN;
  if (events & EPOLLOUT) flags |= CURL_CSELECT_OUT;
  if (events & EPOLLERR) flags |= CURL_CSELECT_ERR;
  return flags;
}

// Large bodies leave the loop before anyone looks at them.
void deliver(const Promise<HttpOutcome>& promise, HttpOutcome outcome) {
  if (outcome && (outcome->body.size() > kLargeBodyBytes || outcome->body_file)) {
    shared_worker_pool().post([promise, outcome = std::move(outcome)]() mutable {
      promise.fulfil(std::move(outcome));  // taken, so freed with its taker
      // Whoever took the reply is done with it by now (decoded, answered, freed): hand the
      // hundreds of megabytes its value took back to the system rather than keep them.
      malloc_trim(0);
    });
    return;
  }
  promise.fulfil(std::move(outcome));
}

std::mutex registry_mutex;
std::vector<std::weak_ptr<NetworkLoop::Core>>& registry() {
  static auto* loops = new std::vector<std::weak_ptr<NetworkLoop::Core>>();
  return *loops;
}

}  // namespace

NetworkLoop::Core::~Core() {
  if (multi) {
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, nullptr);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, nullptr);
  }
  for (CURL* easy : spare) curl_easy_cleanup(easy);
  if (multi) curl_multi_cleanup(multi);
  if (source) {
    if (!g_source_is_destroyed(source)) g_source_destroy(source);
    g_source_unref(source);
  }
  if (epoll_fd >= 0) close(epoll_fd);
  if (context) g_main_context_unref(context);
  if (thread.joinable()) {
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else {
      thread.join();
    }
  }
}

void NetworkLoop::Core::turn() {
  dispatching = true;
  started_this_turn = 0;
  bool asked = false;
  {
    std::lock_guard lock(mutex);
    asked = std::exchange(stop_asked, false);
  }
  if (asked) {
    stop_here();
    dispatching = false;
    return;
  }
  const gint64 began = g_get_monotonic_time();
  int running = 0;
  collect_finished();

  const gint64 due = g_source_get_ready_time(source);
  if (due >= 0 && due <= g_source_get_time(source)) {
    g_source_set_ready_time(source, -1);
    curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
    collect_finished();
  }

  if (g_source_query_unix_fd(source, epoll_tag) & G_IO_IN) {
    epoll_event events[kEventsPerWait];
    const int ready = epoll_wait(epoll_fd, events, kEventsPerWait, 0);
    for (int i = 0; i < ready && !stopped; ++i) {
      curl_multi_socket_action(multi, events[i].data.fd, select_flags(events[i].events), &running);
      collect_finished();
      // The sockets not served stay ready: epoll reports them again next turn.
      if (g_get_monotonic_time() - began > kTurnBudgetMicroseconds) break;
    }
  }

  if (!stopped) start_some();
  dispatching = false;
  if (stop_deferred && !stopped) stop_here();
}

// A request made on the loop's thread between turns (a page call on the main thread) starts on
// the spot, which saves a turn of the loop per call, unless a burst already used this turn's slice.
bool NetworkLoop::Core::start_now(std::unique_ptr<Transfer>& transfer) {
  if (dispatching || stopped || started_this_turn >= kStartSlice) return false;
  {
    std::lock_guard lock(mutex);
    if (stopping || !incoming.empty()) return false;
  }
  ++started_this_turn;
  start(std::move(transfer));
  int running = 0;
  curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
  // Whatever finished already is settled in the next turn, not inside the caller's send().
  pending = true;
  return true;
}

void NetworkLoop::Core::start_some() {
  std::vector<std::unique_ptr<Transfer>> batch;
  {
    std::lock_guard lock(mutex);
    const std::size_t count = std::min(kStartSlice, incoming.size());
    for (std::size_t i = 0; i < count; ++i) {
      batch.push_back(std::move(incoming.front()));
      incoming.pop_front();
    }
    pending = !incoming.empty() || stop_asked;
  }
  started_this_turn += batch.size();
  for (auto& transfer : batch) start(std::move(transfer));
}

CURL* NetworkLoop::Core::take_handle() {
  if (spare.empty()) return curl_easy_init();
  CURL* easy = spare.back();
  spare.pop_back();
  return easy;
}

void NetworkLoop::Core::start(std::unique_ptr<Transfer> transfer) {
  Transfer* t = transfer.get();
  if (auto origin = parse_http_url(t->request.url)) t->origin = origin->origin();
  t->max_body = options.max_body_bytes;
  t->easy = take_handle();
  if (!t->easy) {
    t->promise.fulfil(fail("out of memory"));
    return;
  }
  active.emplace(t, std::move(transfer));
  launch(t);
}

// Hands the hop just configured to libcurl, or settles the call when that fails.
void NetworkLoop::Core::launch(Transfer* t) {
  if (auto problem = configure_hop(*t, options)) return settle(t, fail(*problem));
  curl_easy_setopt(t->easy, CURLOPT_CLOSESOCKETFUNCTION, on_close_socket);
  curl_easy_setopt(t->easy, CURLOPT_CLOSESOCKETDATA, this);
  if (CURLMcode code = add_to_multi(multi, t->easy); code != CURLM_OK) {
    return settle(t, fail(curl_multi_strerror(code)));
  }
}

void NetworkLoop::Core::collect_finished() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
    finish(t, message->data.result);
  }
}

void NetworkLoop::Core::settle(Transfer* t, HttpOutcome outcome) {
  auto it = active.find(t);
  std::unique_ptr<Transfer> owned = std::move(it->second);
  active.erase(it);
  curl_slist_free_all(t->header_list);
  t->header_list = nullptr;
  if (spare.size() < kSpareHandles) {
    spare.push_back(t->easy);
  } else {
    curl_easy_cleanup(t->easy);
  }
  t->easy = nullptr;
  Promise<HttpOutcome> promise = t->promise;
  owned.reset();
  deliver(promise, std::move(outcome));
}

void NetworkLoop::Core::finish(Transfer* t, CURLcode code) {
  curl_multi_remove_handle(multi, t->easy);

  std::string next_url;
  if (t->head_complete && t->redirect_candidate && code == CURLE_OK) {
    char* location = nullptr;
    curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &location);
    if (location) next_url = location;
  }

  if (!next_url.empty()) {
    if (t->redirects >= options.max_redirects) return settle(t, fail("too many redirects"));
    ++t->redirects;
    if (auto problem = follow_redirect(*t, std::move(next_url))) return settle(t, fail(*problem));
    return launch(t);
  }

  const bool final_head = t->head_complete && !(t->redirect_candidate && code != CURLE_OK);
  if (!final_head) {
    return settle(t, fail(code == CURLE_OK ? "no reply head" : curl_easy_strerror(code)));
  }
  HttpReply reply = std::move(t->reply);
  reply.body_read = code == CURLE_OK && t->request.read_body;
  if (!reply.body_read) {
    reply.body.clear();
    reply.body.shrink_to_fit();
    reply.body_file.reset();
  }
  settle(t, std::move(reply));
}

void NetworkLoop::Core::request_stop() {
  {
    std::lock_guard lock(mutex);
    if (stopping) return;
    stopping = true;
  }
  // Whoever may run the context now does the work; else its owner does it, and this waits.
  if (g_main_context_acquire(context)) {
    if (dispatching) {
      stop_deferred = true;
    } else {
      stop_here();
    }
    g_main_context_release(context);
    return;
  }
  // The handover goes through this mutex rather than through GLib, whose own locking the
  // thread sanitizer cannot see.
  {
    std::lock_guard lock(mutex);
    stop_asked = true;
    pending = true;
  }
  g_main_context_wakeup(context);
  std::unique_lock lock(mutex);
  stop_signal.wait(lock, [this] { return stop_done; });
}

void NetworkLoop::Core::stop_here() {
  if (stopped) return;
  stopped = true;
  std::deque<std::unique_ptr<Transfer>> queued;
  {
    std::lock_guard lock(mutex);
    queued.swap(incoming);
    pending = false;
  }
  for (auto& transfer : queued) transfer->promise.fulfil(fail("client stopped"));
  while (!active.empty()) {
    Transfer* t = active.begin()->first;
    curl_multi_remove_handle(multi, t->easy);
    settle(t, fail("client stopped"));
  }
  g_source_destroy(source);
  quit = true;
  g_main_context_wakeup(context);
  {
    std::lock_guard lock(mutex);
    stop_done = true;
  }
  stop_signal.notify_all();
}

void NetworkLoop::Core::stop_and_join() {
  request_stop();
  std::lock_guard lock(thread_mutex);
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id()) {
    // The last client went away inside a continuation on the loop's own thread: it ends by
    // itself once this turn is over.
    thread.detach();
  } else {
    thread.join();
  }
}

Result<std::shared_ptr<NetworkLoop>> NetworkLoop::start(HttpClientOptions options,
                                                        LoopDriver driver) {
  tune_process();
  auto core = std::make_shared<Core>();
  core->self = core;
  core->options = std::move(options);
  core->driver = driver;
  core->multi = curl_multi_init();
  if (!core->multi) return fail("could not create the transfer multiplexer");
  core->epoll_fd = epoll_create1(EPOLL_CLOEXEC);
  if (core->epoll_fd < 0) return fail("could not create the transfer poll set");
  curl_multi_setopt(core->multi, CURLMOPT_SOCKETFUNCTION, on_socket);
  curl_multi_setopt(core->multi, CURLMOPT_SOCKETDATA, core.get());
  curl_multi_setopt(core->multi, CURLMOPT_TIMERFUNCTION, on_timer);
  curl_multi_setopt(core->multi, CURLMOPT_TIMERDATA, core.get());

  core->context = driver == LoopDriver::MainLoop ? g_main_context_ref(g_main_context_default())
                                                 : g_main_context_new();
  core->source = g_source_new(&source_funcs, sizeof(LoopSource));
  reinterpret_cast<LoopSource*>(core->source)->core = core.get();
  g_source_set_name(core->source, "warderlyn transfers");
  core->epoll_tag = g_source_add_unix_fd(core->source, core->epoll_fd, G_IO_IN);
  g_source_attach(core->source, core->context);

  if (driver == LoopDriver::OwnThread) {
    // The thread owns its context before anyone can stop the loop: a stop that found the context
    // free would run it on the caller's thread and leave the new thread unable to take it.
    std::promise<void> owned;
    std::future<void> owning = owned.get_future();
    core->thread = std::thread([core, owned = std::move(owned)]() mutable {
      g_main_context_push_thread_default(core->context);
      owned.set_value();
      while (!core->quit) g_main_context_iteration(core->context, TRUE);
      g_main_context_pop_thread_default(core->context);
    });
    owning.wait();
  }
  {
    std::lock_guard lock(registry_mutex);
    auto& loops = registry();
    std::erase_if(loops, [](const std::weak_ptr<Core>& loop) { return loop.expired(); });
    loops.push_back(core);
  }
  return std::shared_ptr<NetworkLoop>(new NetworkLoop(std::move(core)));
}

NetworkLoop::~NetworkLoop() { stop(); }

void NetworkLoop::stop() { core_->stop_and_join(); }

void NetworkLoop::stop_all() {
  std::vector<std::shared_ptr<Core>> running;
  {
    std::lock_guard lock(registry_mutex);
    for (const auto& loop : registry()) {
      if (auto core = loop.lock()) running.push_back(std::move(core));
    }
  }
  for (const auto& core : running) core->stop_and_join();
}

void NetworkLoop::submit(HttpRequest request, Promise<HttpOutcome> promise) {
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::move(request);
  transfer->promise = std::move(promise);
  transfer->deadline = Clock::now() + core_->options.total_limit;
  const bool on_loop_thread = g_main_context_is_owner(core_->context);
  if (on_loop_thread && core_->start_now(transfer)) return;
  {
    std::lock_guard lock(core_->mutex);
    if (!core_->stopping) {
      core_->incoming.push_back(std::move(transfer));
      core_->pending = true;
    }
  }
  if (transfer) return transfer->promise.fulfil(fail("client stopped"));
  // On the loop's own thread the next turn sees the flag before the loop sleeps again.
  if (!on_loop_thread) g_main_context_wakeup(core_->context);
}

void replace_multi_add_step(MultiAddStep step) { multi_add_step = step; }

}  // namespace warderlyn::framework
