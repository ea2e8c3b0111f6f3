// The sizes of the network layer in one place: datagrams, messages, call names and buffers.
// The layer's namespace is zerav::wire, so that it never reads like the game's call hub Net.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zerav::wire {

// Bumped on any change of the message layout; a message of another version is refused.
inline constexpr uint8_t WIRE_VERSION = 1;

// Largest UDP payload the relay sends (fits the IPv6 minimum MTU with its headers).
inline constexpr size_t LINK_MTU = 1232;
// Largest ENet datagram: LINK_MTU less the biggest record overhead of the allowed suites.
inline constexpr size_t ENET_MTU = LINK_MTU - 37;
// Datagrams above this are dropped unread: no record we send comes near it.
inline constexpr size_t MAX_LINK_DATAGRAM = 1500;
static_assert(LINK_MTU <= MAX_LINK_DATAGRAM);

// The largest message the protocol sends (also ENet's packet limit on both hosts).
inline constexpr size_t MAX_MESSAGE_BYTES = 256 * 1024;
// Bytes a peer may hold in ENet's buffers waiting for delivery.
inline constexpr size_t MAX_WAITING_BYTES = 4 * MAX_MESSAGE_BYTES;
// A call name is one length byte on the wire, and kept short.
inline constexpr size_t MAX_CALL_NAME = 32;
// ENet numbers channels in a byte: channel 0 is reliable, each unreliable call has its own.
inline constexpr size_t MAX_UNRELIABLE_CALLS = 254;

}  // namespace zerav::wire
