#pragma once
// Values of the socket protocol to and from the QVariants of the host's dispatch.
#include "cadhost/socketlink/LinkProtocol.h"

#include <QDBusMessage>
#include <QVariant>

#include <optional>

namespace hostlink {

// nullopt for an object path that is not one.
std::optional<QVariant> toVariant(const Value& value);
// nullopt for a type the protocol does not carry.
std::optional<Value> fromVariant(const QVariant& value);
// The dispatch's reply to a call of kind as a reply frame to request id.
Reply replyOf(std::uint32_t id, const QString& kind, const QDBusMessage& reply);

}  // namespace hostlink
