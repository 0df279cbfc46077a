// A TCP listener on 127.0.0.1 that accepts every connection and never says a word: what an
// overloaded or frozen server, or a half-open tunnel, looks like to the client. Closing it
// (or destroying it) hangs up on every accepted connection, which also frees a client that
// would otherwise wait for ever.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TSilentServer {
 public:
  TSilentServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 16);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { AcceptLoop(); });
  }
  ~TSilentServer() { Close(); }
  TSilentServer(const TSilentServer&) = delete;
  TSilentServer& operator=(const TSilentServer&) = delete;

  std::string Port() const { return std::to_string(port_); }
  int Accepted() const { return accepted_; }

  void Close() {
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
    std::lock_guard lock(mutex_);
    for (const int fd : clients_) close(fd);
    clients_.clear();
    close(listener_);
  }

 private:
  void AcceptLoop() {
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (poll(&waiting, 1, 50) <= 0) continue;
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      std::lock_guard lock(mutex_);
      clients_.push_back(client);
      ++accepted_;
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::mutex mutex_;
  std::vector<int> clients_;
  std::thread thread_;
};
