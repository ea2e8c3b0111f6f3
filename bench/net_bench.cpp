// Network platform hot paths: the Value codec beside a memcpy of the same bytes, the DTLS
// handshake through the relay, and the round trip the relay adds over plain ENet on loopback.
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/net/codec.hpp"
#include "engine/net/host.hpp"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace zerav;

namespace {

// ---- payloads ----------------------------------------------------------------------------

Value self_record() {
  Dict d;
  d.set("speed_mult", 1.0);
  d.set("held", false);
  d.set("chi", 73.5);
  d.set("max_chi", 120.0);
  d.set("power", 15830);
  d.set("posture", 0);
  d.set("notoriety", 0);
  d.set("xp", 48213.0);
  d.set("crystals", 310);
  d.set("steel", 42);
  d.set("potions", Dict{{"hp_small", 5}, {"hp_big", 2}, {"chi_small", 4}});
  d.set("cooldowns", Dict{{"skill", 1.4}, {"whirl", 0.0}, {"bolt", 3.2}, {"potion", 0.0}});
  d.set("ultimate", 0.35);
  d.set("cast", 0.0);
  d.set("cast_name", "");
  d.set("cast_total", 0.0);
  d.set("travel_cd", 0.0);
  d.set("tp_since", 152.0);
  d.set("mount", Dict{{"id", "grulla"}, {"riding", false}});
  d.set("air", 1.0);
  d.set("party_chi", Dict{{"5", 80}, {"9", 41}});
  d.set("clock", 43210.5);
  d.set("world", Dict{{"room", ""},
                      {"left", 0.0},
                      {"times", Dict{}},
                      {"boss", "jefe_01"},
                      {"boss_in", 612.0},
                      {"chest", 0.0},
                      {"chest_kind", ""}});
  // The outer List is the call's argument list, so the whole record travels as one argument; the
  // other payloads are wrapped the same way.
  return Value{List{Value{std::move(d)}}};
}

Value snapshot() {
  // 960 bytes in one block. The multiplier 31 wraps within a byte (i = 9 gives 279, stored as 23),
  // so the content varies instead of being one repeated value.
  Bytes rows(32 * 30);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 31);
  return Value{List{Value{std::move(rows)}, Value{List{3, 5, 0, 2, 7, 1}}}};
}

Value monsters() {
  // 1400 floats in a single array value, against the many small keyed values of the other records.
  // Multiples of 0.25 up to 349.75 are exact in a float.
  FloatArray f(7 * 200);
  for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<float>(i) * 0.25f;
  return Value{List{Value{std::move(f)}}};
}

Value profiles() {
  List l;
  // The keys repeat in all 32 entries, so this payload weighs on nested dictionaries and short
  // strings; the ids run from 2 to 33.
  for (int i = 0; i < 32; ++i) {
    l.push_back(Dict{{"id", i + 2},
                     {"name", "Jugador" + std::to_string(i)},
                     {"hero", "lyra"},
                     {"look", "0,100,100,0,"},
                     {"skin", "hoja_de_jade"},
                     {"level", 37},
                     {"clan", "Loto Blanco"},
                     {"title", ""}});
  }
  return Value{List{Value{std::move(l)}}};
}

const Value& payload(int which) {
  // Built once, on the first call, and kept until the program ends, so callers may hold references
  // into it. Each benchmark asks for its payload before its loop, which leaves the building
  // untimed. The order must match NAMES, since one index picks from both.
  static const Value values[] = {self_record(), snapshot(), monsters(), profiles()};
  return values[which];
}
const char* const NAMES[] = {"s_self", "s_snapshot", "s_monsters", "s_profiles"};

// Call it after the timing loop, when the iteration count is final: the throughput is that count
// times the bytes of one message.
void label(benchmark::State& state, size_t bytes) {
  state.SetLabel(std::string(NAMES[state.range(0)]) + " " + std::to_string(bytes) + " B");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// The call message of payload `which`; a payload that does not encode stops the run.
Bytes message(int64_t which) {
  Bytes out;
  if (!wire::encode_call(NAMES[which], payload(static_cast<int>(which)).list(), out)) std::abort();
  return out;
}

void BM_Encode(benchmark::State& state) {
  const List& args = payload(static_cast<int>(state.range(0))).list();
  Bytes out;
  for (auto _ : state) {
    bool ok = wire::encode_call(NAMES[state.range(0)], args, out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.data());
  }
  label(state, out.size());
}

void BM_Decode(benchmark::State& state) {
  // Encoded ahead of the loop, so that only decoding is timed.
  const Bytes packet = message(state.range(0));
  for (auto _ : state) {
    // A new message each time, so the cost of building and freeing the decoded values is part of
    // the figure.
    wire::CallMessage msg;
    auto err = wire::decode_call(packet, msg);
    benchmark::DoNotOptimize(err);
    benchmark::DoNotOptimize(msg.args.data());
  }
  label(state, packet.size());
}

// The yardstick: copying the same bytes into a fresh buffer, as a receive must at least do.
void BM_Memcpy(benchmark::State& state) {
  const Bytes packet = message(state.range(0));
  for (auto _ : state) {
    Bytes copy(packet.size());
    std::memcpy(copy.data(), packet.data(), packet.size());
    benchmark::DoNotOptimize(copy.data());
  }
  label(state, packet.size());
}

// The floor for any decoder that builds Values: a deep copy of the decoded arguments.
void BM_CopyValue(benchmark::State& state) {
  // The packet is needed just for its size: counting wire bytes here too lets this throughput be
  // compared directly with the encode, decode and memcpy figures.
  const Bytes packet = message(state.range(0));
  const List& args = payload(static_cast<int>(state.range(0))).list();
  for (auto _ : state) {
    List copy = args;
    benchmark::DoNotOptimize(copy.data());
  }
  label(state, packet.size());
}

// DenseRange includes both ends, so 0 to 3 covers the four payloads; a new payload needs its entry
// in both arrays and a higher bound here.
BENCHMARK(BM_Encode)->DenseRange(0, 3);
BENCHMARK(BM_CopyValue)->DenseRange(0, 3);
BENCHMARK(BM_Decode)->DenseRange(0, 3);
BENCHMARK(BM_Memcpy)->DenseRange(0, 3);

// ---- link ----------------------------------------------------------------------------------

wire::CallRegistry registry() {
  wire::CallRegistry r;
  if (!r.add("c_ping", wire::Transfer::RELIABLE) || !r.add("s_pong", wire::Transfer::RELIABLE)) {
    std::abort();
  }
  return r;
}

const wire::TlsServerOptions& identity() {
  // The certificate is made on first use and shared by later servers. Server's constructor asks
  // for it before the timing starts, so making it never counts as connect time.
  static wire::TlsServerOptions id = wire::TlsServerOptions::self_signed();
  return id;
}

// An echo server without a thread of its own: it advances when the benchmark polls its host. The
// handler captures this, so the object must stay where it was built.
struct Server {
  wire::Host host{registry()};
  Server() {
    log::set_quiet(true);
    host.create_server({});
    host.secure_server(identity());
    // Whatever call arrives, its arguments go back unchanged to the peer that sent it, as s_pong.
    host.events.call = [this](int peer, const std::string&, List& args) {
      host.send(peer, "s_pong", args);
    };
  }
};

// Cookie exchange, full DTLS 1.2 handshake (X25519, RSA-2048 certificate) and ENet connect;
// the client host is made before and closed and destroyed after the timed part (the two pauses
// cost microseconds against a connect of milliseconds).
void BM_SecureConnect(benchmark::State& state) {
  Server server;
  for (auto _ : state) {
    state.PauseTiming();
    auto client = std::make_unique<wire::Host>(registry());
    state.ResumeTiming();
    client->create_client("127.0.0.1", server.host.port());
    // The server's certificate is self-signed, so the client is set to accept it without
    // verification.
    client->secure_client(wire::TlsClientOptions::unverified(), "127.0.0.1");
    // Both ends run on this one thread and the handshake needs answers from each, so they are
    // polled in turn; polling the client alone would never finish.
    while (client->status() != wire::PeerStatus::CONNECTED) {
      client->poll(0);
      server.host.poll(0);
    }
    state.PauseTiming();
    client->close();
    client.reset();
    // Gives the server a few untimed turns to deal with the departed client before the next one
    // connects.
    for (int i = 0; i < 5; ++i) server.host.poll(0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SecureConnect)->Unit(benchmark::kMillisecond);

// One reliable call and its answer through both relays.
void BM_RoundTripSecured(benchmark::State& state) {
  Server server;
  wire::Host client(registry());
  client.create_client("127.0.0.1", server.host.port());
  client.secure_client(wire::TlsClientOptions::unverified(), "127.0.0.1");
  while (client.status() != wire::PeerStatus::CONNECTED) {
    client.poll(0);
    server.host.poll(0);
  }
  int pongs = 0;
  client.events.call = [&](int, const std::string&, List&) { ++pongs; };
  List args{Value{Bytes(100, 7)}};
  for (auto _ : state) {
    // One call is in flight at a time, so this measures latency, not throughput: with 4 pongs
    // counted, the loop waits for the fifth before sending again.
    int want = pongs + 1;
    client.send(wire::SERVER_PEER, "c_ping", args);
    while (pongs < want) {
      client.poll(0);
      server.host.poll(0);
    }
  }
}
BENCHMARK(BM_RoundTripSecured)->Unit(benchmark::kMicrosecond);

// The same exchange over plain ENet on loopback, without relay or DTLS.
void BM_RoundTripPlainEnet(benchmark::State& state) {
  enet_initialize();
  ENetAddress addr{};
  addr.host = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; the client connects through server->address, which
  // holds the one chosen.
  addr.port = 0;
  ENetHost* server = enet_host_create(&addr, 4, 2, 0, 0);
  ENetAddress caddr{};
  caddr.host = htonl(INADDR_LOOPBACK);
  ENetHost* client = enet_host_create(&caddr, 1, 2, 0, 0);
  ENetPeer* peer = enet_host_connect(client, &server->address, 2, 0);
  ENetEvent ev;
  bool up = false;
  while (!up) {
    if (enet_host_service(client, &ev, 0) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT) up = true;
    enet_host_service(server, &ev, 0);
  }
  Bytes msg;
  // Encoded once and echoed as raw bytes, so the codec stays outside this timing, whereas the
  // secured run hands Values to send on each trip.
  if (!wire::encode_call("c_ping", {Value{Bytes(100, 7)}}, msg)) std::abort();
  for (auto _ : state) {
    // ENet takes over a packet once it is queued, so each trip creates its own; the flush then
    // sends it at once instead of at the next service call.
    enet_peer_send(peer, 0, enet_packet_create(msg.data(), msg.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(client);
    bool back = false;
    while (!back) {
      while (enet_host_service(server, &ev, 0) > 0) {
        // Other events are passed over, such as the server's own connect, which can surface after
        // the client's.
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
          // The answer copies the received data, so it has to be created before that packet is
          // destroyed; received packets belong to the receiver, which must free them.
          enet_peer_send(ev.peer, 0,
                         enet_packet_create(ev.packet->data, ev.packet->dataLength,
                                            ENET_PACKET_FLAG_RELIABLE));
          enet_packet_destroy(ev.packet);
          enet_host_flush(server);
        }
      }
      while (enet_host_service(client, &ev, 0) > 0) {
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
          enet_packet_destroy(ev.packet);
          back = true;
        }
      }
    }
  }
  enet_host_destroy(client);
  enet_host_destroy(server);
}
BENCHMARK(BM_RoundTripPlainEnet)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
