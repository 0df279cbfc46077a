// A TCP listener on 127.0.0.1 that greets each client as a MariaDB server without TLS would (a
// protocol 10 handshake whose capabilities lack SSL), as a server without certificates or a
// man in the middle that strips TLS looks to the client, and keeps every byte the clients send
// back: the login packet, user name included, if a client goes on in plain text.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "platform/db/loopback_port.h"

class TPlainGreetingServer {
 public:
  TPlainGreetingServer() {
    listener_ = BindLoopback(port_);
    listen(listener_, 16);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TPlainGreetingServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  TPlainGreetingServer(const TPlainGreetingServer&) = delete;
  TPlainGreetingServer& operator=(const TPlainGreetingServer&) = delete;

  std::string Port() const { return std::to_string(port_); }
  // Everything the clients sent so far.
  std::string Received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  static std::string Greeting() {
    std::string payload;
    payload += '\x0a';                                   // protocol 10
    payload += std::string("5.5.5-10.11.0-MariaDB") + '\0';
    payload += std::string("\x01\x00\x00\x00", 4);       // connection id
    payload += "abcdefgh";                               // first part of the scramble
    payload += '\0';
    // Long password, found rows, long flag, connect with db, protocol 41, transactions, secure
    // connection; above them multi results and plugin auth. No SSL (0x0800).
    payload += std::string("\x0f\xa2", 2);
    payload += '\x21';                                   // utf8_general_ci
    payload += std::string("\x02\x00", 2);               // autocommit
    payload += std::string("\x0a\x00", 2);
    payload += '\x15';                                   // scramble length 21
    payload += std::string(10, '\0');
    payload += "ijklmnopqrst";
    payload += '\0';
    payload += std::string("mysql_native_password") + '\0';
    std::string packet;
    packet += static_cast<char>(payload.size() & 0xff);
    packet += static_cast<char>((payload.size() >> 8) & 0xff);
    packet += '\0';
    packet += '\0';  // sequence 0
    return packet + payload;
  }

  // One client at a time: greet, then keep what it sends until it hangs up or goes quiet.
  void Serve() {
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (poll(&waiting, 1, 50) <= 0) continue;
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      const std::string greeting = Greeting();
      if (write(client, greeting.data(), greeting.size()) == ssize_t(greeting.size())) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!stop_ && std::chrono::steady_clock::now() < until) {
          pollfd readable{client, POLLIN, 0};
          if (poll(&readable, 1, 50) <= 0) continue;
          char buffer[4096];
          const ssize_t n = read(client, buffer, sizeof buffer);
          if (n <= 0) break;
          std::lock_guard lock(mutex_);
          received_.append(buffer, std::size_t(n));
        }
      }
      close(client);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string received_;
  std::thread thread_;
};
