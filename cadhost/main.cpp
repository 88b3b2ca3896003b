// cadhost [--progid PROGID] [--socket-port PORT] [FILE.dxf]: the reference CAD
// host on the session bus and, when asked, on a loopback socket.
#include "cadhost/AutomationBus.h"
#include "cadhost/HostWindow.h"
#include "cadhost/LispPrompts.h"
#include "cadhost/socketlink/SocketLink.h"
#include "cadhost/socketlink/SocketPort.h"
#include "platform/ProgIdBusName.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"progid", "ProgID to serve.", "PROGID", "BricscadApp.AcadApplication"});
    parser.addOption({"socket-port", "Also serve the objects on 127.0.0.1:PORT (or MIRTEX_CADHOST_PORT).", "PORT"});
    parser.addPositionalArgument("file", "DXF drawing to open.");
    parser.process(app);
    const QString busName = progIdToBusName(parser.value("progid"));
    const int socketPort = socketPortOption(parser.value("socket-port"), qgetenv("MIRTEX_CADHOST_PORT"));
    if (socketPort < 0) {
        std::fprintf(stderr, "cadhost: the socket port is no number from 1 to 65535\n");
        return 2;
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "cadhost: no session bus\n");
        return 2;
    }
    HostState state;
    HostWindow window(state);
    AutomationBus automation(state, window);
    window.commands().lisp().objects = [&automation](const QString& path, const QString& kind, const QString& member,
                                                     const QVariantList& args) {
        return automation.callInProcess(path, kind, member, args);
    };
    connectLispHooks(state, window, automation);
    if (!bus.registerVirtualObject("/", &automation, QDBusConnection::SubPath)) {
        std::fprintf(stderr, "cadhost: cannot register the objects\n");
        return 2;
    }
    // Listening before the bus name is owned: whoever sees the name finds the socket too.
    SocketLink socket(automation);
    if (socketPort > 0 && !socket.listen(quint16(socketPort))) {
        std::fprintf(stderr, "cadhost: cannot listen on 127.0.0.1:%d: %s\n", socketPort, qPrintable(socket.errorString()));
        return 2;
    }
    const auto reply = bus.interface()->registerService(busName, QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        std::fprintf(stderr, "cadhost: %s is already served by another CAD host\n", qPrintable(busName));
        return 1;
    }
    if (!parser.positionalArguments().isEmpty()) window.openDrawing(parser.positionalArguments().first());
    window.show();
    return app.exec();
}
