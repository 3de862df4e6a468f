// The one file that includes the HTTP and WebSocket library (Boost.Beast
// over Boost.Asio): it takes a while to compile, so nothing else does.
//
// The library first: the platform header of non-Windows hosts redefines
// socket request macros that Asio uses itself.
#include <boost/asio/ip/host_name.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "engine_sim/serve/web_server.h"

#include <atomic>
#include <map>
#include <random>
#include <thread>
#include <unordered_set>
#include <utility>

#include "engine_sim/common/background_thread.h"
#include "engine_sim/serve/server_socket.h"
#include "engine_sim/serve/sim_values.h"
#include "engine_sim/serve/web_message.h"
#include "engine_sim/serve/web_request.h"

namespace engine_sim {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr auto kPushInterval = std::chrono::microseconds(1'000'000 / kWebPushRate);
constexpr auto kLimitsInterval = std::chrono::seconds(1);
// How often the source is looked at while pages are connected, besides when
// it announces a change: a change it does not announce goes out this much
// later at most. With none, only often enough that a new page gets readings
// this fresh.
constexpr std::chrono::milliseconds kPollInterval{2};
constexpr std::chrono::milliseconds kIdlePollInterval{20};
// Time to send a file, however large, to a slow client.
constexpr std::chrono::seconds kFileTime{60};
// Pages only listen: any message of theirs closes them, so the largest
// frame read is a control frame's.
constexpr std::size_t kMostPageMessage = 125;
// A page that stops reading finds at most this much of old readings waiting
// when it reads again (about a hundred messages), then the newest.
constexpr int kPageSendBuffer = 8192;
// A file's reply is sent through this much kernel buffer at most, so 64
// slow readers of the largest file hold a few MiB, not its whole size each;
// at a Wi-Fi round trip of 5 ms it still carries 12 MB/s.
constexpr int kFileSendBuffer = 64 * 1024;
// After a failed accept (no descriptors left, say), before the next.
constexpr std::chrono::milliseconds kAcceptPause{100};

static_assert(kMostPages + kMostRequesters + 16 <= kWebServerDescriptors,
              "the descriptors kept for the web server hold its pages, its requesters and its own few");

constexpr std::string_view kBusyReply =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 31\r\n"
    "Connection: close\r\n\r\nengine-sim has too many pages.\n";

class Page;

std::optional<std::string_view> Field(const http::request<http::empty_body>& request, http::field name) {
  const auto found = request.find(name);
  if (found == request.end()) return std::nullopt;
  return std::string_view(found->value().data(), found->value().size());
}

WebRequest FactsOf(const http::request<http::empty_body>& request) {
  const auto repeated = [&request](http::field name) { return request.count(name) > 1; };
  WebRequest facts;
  facts.method = std::string_view(request.method_string().data(), request.method_string().size());
  facts.target = std::string_view(request.target().data(), request.target().size());
  facts.host = Field(request, http::field::host);
  facts.origin = Field(request, http::field::origin);
  facts.upgradeSent = request.count(http::field::upgrade) > 0;
  facts.websocketUpgrade = websocket::is_upgrade(request);
  facts.key = Field(request, http::field::sec_websocket_key);
  facts.version = Field(request, http::field::sec_websocket_version);
  facts.repeatedField = repeated(http::field::host) || repeated(http::field::origin) ||
                        repeated(http::field::sec_websocket_key) || repeated(http::field::sec_websocket_version);
  facts.transferEncoding = request.count(http::field::transfer_encoding) > 0;
  return facts;
}

// The client address a connection came from (0 when the system cannot say).
std::uint32_t ClientAddress(const tcp::socket& socket) {
  beast::error_code error;
  const tcp::endpoint peer = socket.remote_endpoint(error);
  return !error && peer.address().is_v4() ? peer.address().to_v4().to_uint() : 0;
}

// What the connections from one client address hold.
struct Share {
  std::size_t requesters = 0;
  std::size_t pages = 0;
};

}  // namespace

struct WebServer::State {
  State(Source& values, std::optional<std::filesystem::path> folder, const WebOptions& options)
      : values(values), folder(std::move(folder)), listen(options.listen), pageSilence(options.pageSilence) {}

  Source& values;
  const std::optional<std::filesystem::path> folder;
  const std::string listen;
  const std::chrono::milliseconds pageSilence;
  std::string machineName;
  std::uint16_t port = 0;
  // Counted by the connections themselves, so declared before io: they
  // still uncount while io's pending work goes at the end.
  std::size_t requesters = 0;
  std::map<std::uint32_t, Share> shares;  // by client address; none holding nothing
  std::unordered_set<Page*> pages;
  std::atomic<std::size_t> pageCount = 0;  // pages.size(), for the poller
  WebMessage newest{};
  std::uint64_t version = 0;  // counts the messages of newest
  Clock::time_point lastPush;
  std::optional<WebMessage> held;  // offered before the push interval allowed it
  std::string limits;              // the source's LimitsText, empty for none
  std::function<std::string()> exceedances;  // set before the start
  std::uint64_t limitsVersion = 0;  // counts its changes
  std::optional<ChangeSignal::ListenerId> listening;  // while started

  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  asio::steady_timer acceptPause{io};
  asio::steady_timer pushAgain{io};   // the held message's time, else the repeat's
  std::uint64_t pushWaits = 0;        // counts pushAgain's waits: the last one counts
  // Last: stopped and joined first.
  std::jthread poller;
  std::jthread server;

  // Counts what a connection from address holds (+1) or gave up (-1).
  void Count(std::uint32_t address, std::size_t Share::*what, int change) {
    Share& share = shares[address];
    share.*what += static_cast<std::size_t>(change);
    if (share.requesters == 0 && share.pages == 0) shares.erase(address);
  }
  std::size_t Held(std::uint32_t address, std::size_t Share::*what) const {
    const auto found = shares.find(address);
    return found == shares.end() ? 0 : found->second.*what;
  }

  void AcceptNext();
  void Take(tcp::socket socket);
  void Offer(const WebMessage& message);
  void Send(const WebMessage& message);
  void PushAt(Clock::time_point when);
  void Broadcast(const WebMessage& message);
  void OfferLimits(std::string text);
  void Poll(const std::stop_token& stop);
};

namespace {

// One page's WebSocket: the newest readings whenever they change and the
// previous write is done; its own reads only to answer pings and closes.
class Page : public std::enable_shared_from_this<Page> {
 public:
  Page(WebServer::State& state, tcp::socket socket, std::uint32_t address)
      : state_(state), socket_(std::move(socket)), address_(address), watch_(socket_.get_executor()) {
    state_.pages.insert(this);
    state_.pageCount = state_.pages.size();
    state_.Count(address_, &Share::pages, +1);
  }
  ~Page() {
    state_.pages.erase(this);
    state_.pageCount = state_.pages.size();
    state_.Count(address_, &Share::pages, -1);
  }

  void Accept(const http::request<http::empty_body>& request) {
    // Silence is watched here, not by the library: its idle timer counts any
    // frame from the page, and a page that sends pongs without reading would
    // never be silent.
    socket_.set_option(websocket::stream_base::timeout{kRequestTime, websocket::stream_base::none(), false});
    socket_.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
      const auto sent = [payload](const std::string& ping) { return !ping.empty() && payload == ping; };
      if (kind == websocket::frame_type::pong && (sent(ping_) || sent(previousPing_))) {
        heard_ = Clock::now();
      }
    });
    beast::error_code ignored;
    beast::get_lowest_layer(socket_).socket().set_option(asio::socket_base::send_buffer_size(kPageSendBuffer),
                                                         ignored);
    socket_.read_message_max(kMostPageMessage);
    socket_.binary(true);
    socket_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::server, "engine-sim"); }));
    socket_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
      if (error) return;
      self->open_ = true;
      self->heard_ = Clock::now();
      self->Read();
      self->Push();
      self->Watch();
    });
  }

  // Sends the newest readings unless a write is still going or the page has
  // them; then, as a text message, the aircraft's limits when the page has
  // not had their latest.
  void Push() {
    if (!open_ || writing_) return;
    const auto written = [self = shared_from_this()](beast::error_code error, std::size_t) {
      self->writing_ = false;
      if (!error) self->Push();
    };
    if (sent_ != state_.version) {
      outgoing_ = state_.newest;
      sent_ = state_.version;
      writing_ = true;
      socket_.binary(true);
      socket_.async_write(asio::buffer(outgoing_), written);
    } else if (limitsSent_ != state_.limitsVersion) {
      outgoingLimits_ = state_.limits;
      limitsSent_ = state_.limitsVersion;
      writing_ = true;
      socket_.text(true);
      socket_.async_write(asio::buffer(outgoingLimits_), written);
    }
  }

 private:
  // Every half silence limit: a page that answered none of the pings of the
  // last silence limit is closed, else it is pinged with a payload it cannot
  // know before it reads the ping. A pong with that payload shows that the
  // page has read everything sent before it.
  void Watch() {
    watch_.expires_after(state_.pageSilence / 2);
    watch_.async_wait([self = shared_from_this()](beast::error_code error) {
      if (error || !self->open_) return;
      if (Clock::now() - self->heard_ >= self->state_.pageSilence) {
        beast::get_lowest_layer(self->socket_).close();
        return;
      }
      self->Ping();
      self->Watch();
    });
  }

  void Ping() {
    if (pinging_) return;
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const std::uint64_t bits = random();
    previousPing_ = std::move(ping_);
    ping_.assign(reinterpret_cast<const char*>(&bits), sizeof bits);
    pinging_ = true;
    socket_.async_ping(websocket::ping_data(ping_.data(), ping_.size()),
                       [self = shared_from_this()](beast::error_code) { self->pinging_ = false; });
  }

  void Read() {
    socket_.async_read(incoming_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      self->open_ = false;
      self->watch_.cancel();
      if (error) return;  // closed, silent too long or a message too large: the page goes
      self->socket_.async_close(websocket::close_reason(websocket::close_code::policy_error, "pages only listen"),
                                [self](beast::error_code) {});
    });
  }

  WebServer::State& state_;
  websocket::stream<beast::tcp_stream> socket_;
  const std::uint32_t address_;
  asio::steady_timer watch_;
  std::string ping_;          // the payload of the latest ping
  std::string previousPing_;  // and of the one before, whose pong may still come
  Clock::time_point heard_;   // when the page last answered a ping
  bool pinging_ = false;
  beast::flat_buffer incoming_{kMostPageMessage};
  WebMessage outgoing_{};
  std::uint64_t sent_ = 0;
  std::string outgoingLimits_;
  std::uint64_t limitsSent_ = 0;
  bool open_ = false;
  bool writing_ = false;
};

// A connection asking for the page's files, one request after another,
// until it closes, is refused, or becomes a page.
class Requester : public std::enable_shared_from_this<Requester> {
 public:
  Requester(WebServer::State& state, tcp::socket socket, std::uint32_t address)
      : state_(state), stream_(std::move(socket)), address_(address) {
    ++state_.requesters;
    state_.Count(address_, &Share::requesters, +1);
  }
  ~Requester() {
    --state_.requesters;
    state_.Count(address_, &Share::requesters, -1);
  }

  void Read() {
    parser_.emplace();
    parser_->header_limit(kMostHeaderBytes);
    stream_.expires_after(kRequestTime);
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      self->Answer(error);
    });
  }

 private:
  void Answer(beast::error_code error) {
    if (error == http::error::header_limit) return Refuse(431, "the request's headers are too large", false);
    // A body, which no request served here has: its headers still say what
    // the answer is (405 for a POST), and the body is left unread.
    if (error == http::error::unexpected_body && parser_->is_header_done()) {
      const WebAnswer answer = DecideWebRequest(FactsOf(parser_->get()), state_.machineName);
      return Refuse(answer.kind == WebAnswer::Kind::Refuse ? answer.status : 400,
                    answer.kind == WebAnswer::Kind::Refuse ? answer.reason : "a GET has no body", false);
    }
    // Bytes that are no HTTP request get 400; a connection that closed or
    // timed out gets nothing.
    if (error && error.category() == http::make_error_code(http::error::bad_target).category() &&
        error != http::error::end_of_stream && error != http::error::partial_message) {
      return Refuse(400, "not an HTTP request", false);
    }
    if (error) return;
    const http::request<http::empty_body>& request = parser_->get();
    const WebAnswer answer = DecideWebRequest(FactsOf(request), state_.machineName);
    if (answer.kind == WebAnswer::Kind::Refuse) return Refuse(answer.status, answer.reason, request.keep_alive());
    if (answer.kind == WebAnswer::Kind::Live) {
      if (state_.pages.size() >= kMostPages) return Refuse(503, "engine-sim has too many pages", false);
      if (state_.Held(address_, &Share::pages) >= kMostPagesPerAddress) {
        return Refuse(503, "this device has too many pages open", false);
      }
      std::make_shared<Page>(state_, stream_.release_socket(), address_)->Accept(request);
      return;
    }
    if (answer.kind == WebAnswer::Kind::Exceedances) return SendExceedances(request);
    SendFile(*answer.file, request);
  }

  void SendExceedances(const http::request<http::empty_body>& request) {
    if (!state_.exceedances) return Refuse(404, "engine-sim keeps no exceedances here", request.keep_alive());
    http::response<http::string_body> response(http::status::ok, request.version());
    response.set(http::field::content_type, "text/csv; charset=utf-8");
    response.set(http::field::cache_control, "no-cache");
    response.set("X-Content-Type-Options", "nosniff");
    response.body() = state_.exceedances();
    response.keep_alive(request.keep_alive());
    Send(std::move(response));
  }

  void SendFile(const WebFile& file, const http::request<http::empty_body>& request) {
    http::file_body::value_type body;
    beast::error_code error;
    if (state_.folder) {
      const std::u8string path = (*state_.folder / std::string(file.file)).u8string();
      body.open(std::string(path.begin(), path.end()).c_str(), beast::file_mode::scan, error);
    }
    if (!state_.folder || error) return Refuse(404, "the page's file is not installed", request.keep_alive());
    http::response<http::file_body> response(http::status::ok, request.version(), std::move(body));
    response.set(http::field::content_type, beast::string_view(file.type.data(), file.type.size()));
    response.set(http::field::cache_control, "no-cache");
    response.set("X-Content-Type-Options", "nosniff");
    response.keep_alive(request.keep_alive());
    Send(std::move(response));
  }

  void Refuse(int status, std::string_view reason, bool keepAlive) {
    http::response<http::string_body> response(static_cast<http::status>(status), 11);
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    if (status == 405) response.set(http::field::allow, "GET");
    if (status == 426) {
      response.set(http::field::upgrade, "websocket");
      response.set(http::field::sec_websocket_version, "13");
    }
    response.body() = std::string(reason) + "\n";
    // A request that was not understood may have left bytes that are not.
    response.keep_alive(keepAlive && status != 400 && status != 431 && status != 503);
    Send(std::move(response));
  }

  template <class Body>
  void Send(http::response<Body> response) {
    auto message = std::make_shared<http::response<Body>>(std::move(response));
    message->prepare_payload();
    stream_.expires_after(kFileTime);
    http::async_write(stream_, *message, [self = shared_from_this(), message](beast::error_code error, std::size_t) {
      if (!error && message->keep_alive()) return self->Read();
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    });
  }

  WebServer::State& state_;
  beast::tcp_stream stream_;
  const std::uint32_t address_;
  beast::flat_buffer buffer_{2 * kMostHeaderBytes};
  std::optional<http::request_parser<http::empty_body>> parser_;
};

}  // namespace

void WebServer::State::AcceptNext() {
  acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
    if (error == asio::error::operation_aborted) return;
    if (!error) {
      Take(std::move(socket));
      return AcceptNext();
    }
    acceptPause.expires_after(kAcceptPause);
    acceptPause.async_wait([this](beast::error_code waited) {
      if (!waited) AcceptNext();
    });
  });
}

void WebServer::State::Take(tcp::socket socket) {
  KeepAlive(static_cast<SOCKET>(socket.native_handle()));
  const std::uint32_t address = ClientAddress(socket);
  if (requesters >= kMostRequesters || Held(address, &Share::requesters) >= kMostRequestersPerAddress) {
    // Refused at once: the reply fits any new connection's send buffer.
    beast::error_code ignored;
    socket.non_blocking(true, ignored);
    asio::write(socket, asio::buffer(kBusyReply.data(), kBusyReply.size()), ignored);
    socket.shutdown(tcp::socket::shutdown_send, ignored);
    return;
  }
  beast::error_code ignored;
  socket.set_option(asio::socket_base::send_buffer_size(kFileSendBuffer), ignored);
  std::make_shared<Requester>(*this, std::move(socket), address)->Read();
}

// New readings, from the poller or from the source's announcement: pushed
// now if they are new and the push interval allows, else held until it does
// (the newest held wins).
void WebServer::State::Offer(const WebMessage& message) {
  if (version > 0 && message == (held ? *held : newest)) return;
  const Clock::time_point due = lastPush + kPushInterval;
  if (version > 0 && Clock::now() < due) {
    held = message;
    PushAt(due);
    return;
  }
  Send(message);
}

void WebServer::State::Send(const WebMessage& message) {
  held.reset();
  Broadcast(message);
  PushAt(lastPush + kWebRepeatTime);
}

// Then the held readings, or with none the same again: a page that hears
// nothing for longer knows its connection is dead.
void WebServer::State::PushAt(Clock::time_point when) {
  // A wait that had already ended when the timer was set again is not
  // cancelled: its handler still runs, and must do nothing.
  const std::uint64_t wait = ++pushWaits;
  pushAgain.expires_at(when);
  pushAgain.async_wait([this, wait](beast::error_code error) {
    if (!error && wait == pushWaits) Send(held ? *held : newest);  // an error: the server stops
  });
}

void WebServer::State::Broadcast(const WebMessage& message) {
  newest = message;
  ++version;
  lastPush = Clock::now();
  for (Page* page : pages) page->Push();
}

// The limits change with the aircraft only: looked at once a second.
void WebServer::State::OfferLimits(std::string text) {
  if (text == limits) return;  // none at start: a page hears of limits only once there are some
  limits = std::move(text);
  ++limitsVersion;
  for (Page* page : pages) page->Push();
}

void WebServer::State::Poll(const std::stop_token& stop) {
  std::optional<WebMessage> last;
  Clock::time_point lastOffer;
  std::optional<Clock::time_point> limitsAt;
  while (!stop.stop_requested()) {
    const Clock::time_point now = Clock::now();
    if (!limitsAt || now - *limitsAt >= kLimitsInterval) {
      limitsAt = now;
      asio::post(io, [this, text = AircraftTextsOf(values).limits]() mutable { OfferLimits(std::move(text)); });
    }
    if (now - lastOffer >= kPushInterval) {
      const WebMessage message = EncodeWebMessage(values.Readings());
      if (message != last) {
        last = message;
        lastOffer = now;
        asio::post(io, [this, message] { Offer(message); });
      }
    }
    std::this_thread::sleep_for(pageCount > 0 ? kPollInterval : kIdlePollInterval);
  }
}

WebServer::WebServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

// No announcement may reach the state while it goes.
WebServer::~WebServer() {
  if (state_->listening) state_->values.Changes().Forget(*state_->listening);
}

std::unique_ptr<WebServer> WebServer::Listen(const WebOptions& options, std::optional<std::filesystem::path> folder,
                                             Source& values, std::string& error) {
  RaiseDescriptorLimit();
  auto state = std::make_unique<State>(values, std::move(folder), options);
  const std::optional<sockaddr_in> address = Ipv4SocketAddress(options.listen, options.port);
  if (!address) {
    error = "--listen: \"" + options.listen + "\" is not an IPv4 address";
    return nullptr;
  }
  Socket listener = ListenTcp(*address, error);
  if (listener.Get() == INVALID_SOCKET) return nullptr;
  beast::error_code failed;
  state->acceptor.assign(tcp::v4(), static_cast<tcp::acceptor::native_handle_type>(listener.Get()), failed);
  if (!failed) {
    listener.Release();  // the acceptor's now
    state->port = state->acceptor.local_endpoint(failed).port();
  }
  if (failed) {
    error = "cannot serve the web page on " + options.listen + ": " + failed.message();
    return nullptr;
  }
  beast::error_code unnamed;
  state->machineName = asio::ip::host_name(unnamed);
  return std::make_unique<WebServer>(std::move(state));
}

std::uint16_t WebServer::Port() const { return state_->port; }

std::string WebServer::PageAddress() const {
  std::string host = state_->listen;
  if (host == "0.0.0.0") {
    // Connecting a UDP socket sends nothing: it only picks the route, and so
    // the address this computer has on the LAN. 192.0.2.1 is reserved for
    // documentation, reached by the default route like any other.
    beast::error_code error;
    asio::ip::udp::socket probe(state_->io);
    probe.connect({asio::ip::make_address_v4("192.0.2.1"), 9}, error);
    const auto local = error ? asio::ip::udp::endpoint() : probe.local_endpoint(error);
    const bool found = !error && !local.address().is_unspecified() && !local.address().is_loopback();
    host = found ? local.address().to_string() : state_->machineName.empty() ? "127.0.0.1" : state_->machineName;
  }
  return "http://" + host + ":" + std::to_string(state_->port) + "/";
}

void WebServer::ServeExceedances(std::function<std::string()> listed) { state_->exceedances = std::move(listed); }

void WebServer::Start() {
  State* state = state_.get();
  state->AcceptNext();
  // An announced change is read on the source's thread and pushed at once.
  state->listening = state->values.Changes().Listen([state] {
    const WebMessage message = EncodeWebMessage(state->values.Readings());
    asio::post(state->io, [state, message] { state->Offer(message); });
  });
  state->poller = StartBackgroundThread([state](std::stop_token stop) { state->Poll(stop); });
  state->server = StartBackgroundThread([state](std::stop_token stop) {
    const std::stop_callback wake(stop, [state] { state->io.stop(); });
    state->io.run();
  });
}

}  // namespace engine_sim
