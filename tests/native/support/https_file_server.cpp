/*
 * Starts an openssl server process over a folder and makes curl accept its certificate. The
 * constructor creates the certificate, starts the server, waits until its port accepts connections
 * and only then changes CURL_CA_BUNDLE. Any failure leaves ready_ false with the cause in
 * problem_. The destructor stops the process and puts the variable back.
 */
#include "support/https_file_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/process.h"

extern char** environ;

namespace warderlyn::testing {
namespace {

// Binding to port 0 lets the kernel pick a port, which getsockname then reads. Closing the socket
// gives up the claim on it.
std::uint16_t free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// Tests only the TCP connect; no TLS handshake takes place.
bool accepts(std::uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

}  // namespace

HttpsFileServer::HttpsFileServer(const std::string& folder, const std::string& work) {
  // Saved before the first early return, because the destructor restores the variable even after a
  // failed start.
  if (const char* previous = std::getenv("CURL_CA_BUNDLE")) previous_bundle_ = previous;
  const std::string certificate = work + "/server.pem";
  const std::string key = work + "/server.key";
  // The certificate is self-signed, so the same file serves as the server's certificate and curl's
  // CA bundle. The IP entry in subjectAltName is what matches the host in url().
  auto made = platform::run_process(
      {"openssl",
       {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", certificate,
        "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}});
  if (!made || !made->succeeded()) {
    problem_ = "no certificate: " + (made ? made->standard_error : made.error());
    return;
  }

  // A port found free may be taken again before the server binds it: then try another.
  for (int start = 0; start < 5 && !ready_; ++start) {
    port_ = free_port();
    const std::string accept = "127.0.0.1:" + std::to_string(port_);
    std::vector<std::string> words = {"openssl",   "s_server", "-accept", accept, "-cert",
                                      certificate, "-key",     key,       "-WWW", "-quiet"};
    std::vector<char*> argv;
    // argv points into the strings of `words`, so `words` must stay alive and unchanged until the
    // spawn.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // -WWW serves files relative to the working directory. The child would also resolve a relative
    // certificate path here, so `work` should be absolute.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const int started = posix_spawnp(&pid_, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
      problem_ = "openssl s_server did not start";
      // Keeps the destructor from signalling a process that was never started.
      pid_ = -1;
      return;
    }
    // Up to 400 probes 25 ms apart give each start about ten seconds.
    for (int attempt = 0; attempt < 400 && !ready_; ++attempt) {
      // A server that has already exited is reaped here. Clearing pid_ matters because its number
      // may be reused, and the loop can then try another port.
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      ready_ = accepts(port_);
      if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (!ready_ && pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  if (!ready_) {
    problem_ = "openssl s_server never listened";
    return;
  }

  setenv("CURL_CA_BUNDLE", certificate.c_str(), 1);
}

// Servers whose lifetimes overlap must be destroyed in reverse order of creation, since each
// restores the value it found.
HttpsFileServer::~HttpsFileServer() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (previous_bundle_) {
    setenv("CURL_CA_BUNDLE", previous_bundle_->c_str(), 1);
  } else {
    unsetenv("CURL_CA_BUNDLE");
  }
}

// `file` is inserted as it is, so a name with spaces or reserved characters must arrive already
// percent-encoded.
std::string HttpsFileServer::url(const std::string& file) const {
  return "https://127.0.0.1:" + std::to_string(port_) + "/" + file;
}

}  // namespace warderlyn::testing
