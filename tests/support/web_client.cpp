#include "tests/support/web_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>

#include "data/sim_offsets.h"

namespace panel::test {

namespace {

using Clock = std::chrono::steady_clock;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::string HttpRequest(std::string_view method, std::string_view target, const std::vector<std::string>& headers) {
  std::string request = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
  for (const std::string& header : headers) request += header + "\r\n";
  return request + "\r\n";
}

std::vector<std::string> UpgradeHeaders(std::uint16_t port) {
  const std::string host = "127.0.0.1:" + std::to_string(port);
  return {"Host: " + host, "Upgrade: websocket", "Connection: Upgrade", "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==",
          "Sec-WebSocket-Version: 13", "Origin: http://" + host};
}

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
  std::size_t at = head.find("\r\n");
  while (at != std::string::npos && at + 2 < head.size()) {
    const std::size_t start = at + 2;
    at = head.find("\r\n", start);
    const std::string line = head.substr(start, at == std::string::npos ? std::string::npos : at - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && SameIgnoringCase(line.substr(0, colon), name)) {
      const std::size_t value = line.find_first_not_of(' ', colon + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  }
  return std::nullopt;
}

WebClient::WebClient(std::uint16_t port, int receiveBuffer, const char* from) : socket_(NewTcpHandle()) {
  if (receiveBuffer > 0) {
    setsockopt(socket_.Get(), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer),
               sizeof receiveBuffer);
  }
  sockaddr_in source = LoopbackAddress(0);
  source.sin_addr.s_addr = inet_addr(from);
  EXPECT_EQ(bind(socket_.Get(), reinterpret_cast<const sockaddr*>(&source), sizeof source), 0)
      << "bind to " << from << " failed, WinSock error " << WSAGetLastError();
  const sockaddr_in address = LoopbackAddress(port);
  connected_ = connect(socket_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  EXPECT_TRUE(connected_) << "connect to port " << port << " failed, WinSock error " << WSAGetLastError();
}

void WebClient::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const int sent = send(socket_.Get(), bytes.data(), static_cast<int>(bytes.size()), 0);
    if (sent <= 0) return;  // the server may close before it has read everything: the test checks what it said
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

WebClient::Received WebClient::Receive(Clock::time_point deadline) {
  const auto left = std::max(std::chrono::microseconds(0),
                             std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()));
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(socket_.Get(), &readable);
  timeval timeout{static_cast<long>(left.count() / 1000000), static_cast<long>(left.count() % 1000000)};
  if (select(static_cast<int>(socket_.Get() + 1), &readable, nullptr, nullptr, &timeout) <= 0) {
    return Received::Nothing;
  }
  char chunk[4096];
  const int got = recv(socket_.Get(), chunk, sizeof chunk, 0);
  if (got <= 0) return Received::End;
  buffer_.append(chunk, static_cast<std::size_t>(got));
  return Received::Bytes;
}

bool WebClient::Fill(Clock::time_point deadline) { return Receive(deadline) == Received::Bytes; }

std::optional<std::string> WebClient::Take(std::size_t count, Clock::time_point deadline) {
  while (buffer_.size() < count) {
    if (!Fill(deadline)) return std::nullopt;
  }
  std::string taken = buffer_.substr(0, count);
  buffer_.erase(0, count);
  return taken;
}

std::optional<HttpResponse> WebClient::ReadResponse(std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  std::size_t end = buffer_.find("\r\n\r\n");
  while (end == std::string::npos) {
    if (!Fill(deadline)) return std::nullopt;
    end = buffer_.find("\r\n\r\n");
  }
  HttpResponse response;
  response.head = buffer_.substr(0, end + 2);
  buffer_.erase(0, end + 4);
  if (response.head.size() < 12 || !response.head.starts_with("HTTP/1.")) return std::nullopt;
  response.status = std::atoi(response.head.c_str() + 9);
  const std::optional<std::string> length = response.Header("Content-Length");
  if (length) {
    const std::optional<std::string> body = Take(static_cast<std::size_t>(std::stoull(*length)), deadline);
    if (!body) return std::nullopt;
    response.body = *body;
  }
  return response;
}

bool WebClient::OpenLive(std::uint16_t port) {
  Send(HttpRequest("GET", "/live", UpgradeHeaders(port)));
  const std::optional<HttpResponse> response = ReadResponse();
  return response && response->status == 101;
}

std::optional<WebFrame> WebClient::ReadFrame(std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  const std::optional<std::string> header = Take(2, deadline);
  if (!header) return std::nullopt;
  WebFrame frame;
  frame.opcode = static_cast<unsigned char>((*header)[0]) & 0x0F;
  std::uint64_t length = static_cast<unsigned char>((*header)[1]) & 0x7F;
  const std::size_t extended = length == 126 ? 2 : length == 127 ? 8 : 0;
  if (extended > 0) {
    const std::optional<std::string> bytes = Take(extended, deadline);
    if (!bytes) return std::nullopt;
    length = 0;
    for (char c : *bytes) length = length << 8 | static_cast<unsigned char>(c);
  }
  const std::optional<std::string> payload = Take(static_cast<std::size_t>(length), deadline);
  if (!payload) return std::nullopt;
  frame.payload = *payload;
  return frame;
}

void WebClient::SendFrame(int opcode, std::string_view payload) {
  constexpr unsigned char kMask[4] = {0x37, 0xFA, 0x21, 0x3D};
  std::string frame;
  frame += static_cast<char>(0x80 | opcode);
  if (payload.size() < 126) {
    frame += static_cast<char>(0x80 | payload.size());
  } else {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(payload.size() >> 8);
    frame += static_cast<char>(payload.size() & 0xFF);
  }
  frame.append(reinterpret_cast<const char*>(kMask), 4);
  for (std::size_t i = 0; i < payload.size(); ++i) frame += static_cast<char>(payload[i] ^ kMask[i % 4]);
  Send(frame);
}

std::optional<EngineReadings> WebClient::ReadReadings(std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const std::optional<WebFrame> frame = ReadFrame(std::max(left, std::chrono::milliseconds(0)));
    if (!frame) return std::nullopt;
    if (frame->opcode == 9) {
      SendFrame(10, frame->payload);
      continue;
    }
    if (frame->opcode != 2) return std::nullopt;
    return DecodeReadings(frame->payload);
  }
}

bool WebClient::ClosedWithin(std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  for (;;) {
    buffer_.clear();
    const Received received = Receive(deadline);
    if (received != Received::Bytes) return received == Received::End;
  }
}

std::optional<EngineReadings> DecodeReadings(std::string_view message) {
  if (message.size() != kEngineFields.size() * 8) return std::nullopt;
  EngineReadings readings;
  std::size_t at = 0;
  for (const EngineField& field : kEngineFields) {
    std::uint64_t bits = 0;
    for (std::size_t byte = 0; byte < 8; ++byte) {
      bits |= std::uint64_t{static_cast<unsigned char>(message[at++])} << (8 * byte);
    }
    readings.*(field.field) = std::bit_cast<double>(bits);
  }
  return readings;
}

}  // namespace panel::test
