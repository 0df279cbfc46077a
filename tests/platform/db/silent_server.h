// A TCP listener on 127.0.0.1 that accepts every connection and never says a word: what an
// overloaded or frozen server, or a half-open tunnel, looks like to the client. Closing it
// (or destroying it) hangs up on every accepted connection, which also frees a client that
// would otherwise wait for ever.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/loopback_port.h"

class TSilentServer {
 public:
  TSilentServer() {
    listener_ = BindLoopback(port_);
    listen(listener_, 16);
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
