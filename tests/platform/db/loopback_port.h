// Ports on 127.0.0.1 for tests that run servers of their own: a socket bound to a port the
// system picks, or just such a port, free at the moment it is returned.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A TCP socket bound to 127.0.0.1 on a port the system chose, which goes into `port`.
inline int BindLoopback(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

// A port of 127.0.0.1 that nothing listens on now (for a server the test starts next).
inline int FreeLoopbackPort() {
  int port = 0;
  close(BindLoopback(port));
  return port;
}
