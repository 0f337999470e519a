// A session manager just big enough to begin a logout: it speaks XSMP (the X
// session management protocol) to the clients that register with it, and on
// "shutdown" read from its standard input asks each to save itself for a
// shutdown, the request on which a program commits its data and may quit;
// it lets a client that asks interact with the user at once. On
// "shutdown-no-interaction" it asks the same but allows no interaction, as
// a logout that nobody watches does.
// It never sends the "die" that would follow, so a program that ends did so
// on the request itself.
//
// Prints "SESSION_MANAGER=<address>" first, then one line per event:
// "registered", "save-yourself-done", "closed".
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<IceConn> gConnections;
std::vector<SmsConn> gClients;

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

Bool AnyHost(char*) { return True; }

Status RegisterClient(SmsConn client, SmPointer, char*) {
    char* id = SmsGenerateClientID(client);
    std::string fallback = "e2e-client";
    SmsRegisterClientReply(client, id != nullptr ? id : fallback.data());
    std::free(id);
    gClients.push_back(client);
    Say("registered");
    return 1;
}

void InteractRequest(SmsConn client, SmPointer, int) { SmsInteract(client); }
void InteractDone(SmsConn, SmPointer, Bool) {}
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void SaveYourselfPhase2Request(SmsConn client, SmPointer) { SmsSaveYourselfPhase2(client); }

void SaveYourselfDone(SmsConn, SmPointer, Bool) { Say("save-yourself-done"); }

void CloseConnection(SmsConn client, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    IceConn ice = SmsGetIceConnection(client);
    SmsCleanUp(client);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    for (auto it = gConnections.begin(); it != gConnections.end(); ++it) {
        if (*it == ice) {
            gConnections.erase(it);
            break;
        }
    }
    Say("closed");
}

void SetProperties(SmsConn, SmPointer, int count, SmProp** props) {
    for (int i = 0; i < count; ++i) SmFreeProperty(props[i]);
    std::free(props);
}
void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
}
void GetProperties(SmsConn client, SmPointer) { SmsReturnProperties(client, 0, nullptr); }

Status NewClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    callbacks->register_client.callback = RegisterClient;
    callbacks->interact_request.callback = InteractRequest;
    callbacks->interact_done.callback = InteractDone;
    callbacks->save_yourself_request.callback = SaveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = SaveYourselfDone;
    callbacks->close_connection.callback = CloseConnection;
    callbacks->set_properties.callback = SetProperties;
    callbacks->delete_properties.callback = DeleteProperties;
    callbacks->get_properties.callback = GetProperties;
    return 1;
}

}  // namespace

int main() {
    char error[256] = {};
    if (!SmsInitialize("veilnest-e2e", "1", NewClient, nullptr, AnyHost, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i) IceSetHostBasedAuthProc(listeners[i], AnyHost);
    char* address = IceComposeNetworkIdList(count, listeners);
    std::printf("SESSION_MANAGER=%s\n", address);
    std::fflush(stdout);
    std::free(address);

    std::string input;
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        for (int i = 0; i < count; ++i) fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        for (IceConn connection : gConnections) fds.push_back({IceConnectionNumber(connection), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;

        if (fds[0].revents != 0) {
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) return 0;  // the test is gone
            input.append(buffer, std::size_t(got));
            for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
                const std::string line = input.substr(0, end);
                input.erase(0, end + 1);
                int style = -1;
                if (line == "shutdown") style = SmInteractStyleAny;
                if (line == "shutdown-no-interaction") style = SmInteractStyleNone;
                if (style < 0) continue;
                for (SmsConn client : gClients) SmsSaveYourself(client, SmSaveBoth, True, style, False);
            }
        }
        for (int i = 0; i < count; ++i) {
            if (fds[std::size_t(1 + i)].revents == 0) continue;
            IceAcceptStatus status;
            IceConn connection = IceAcceptConnection(listeners[i], &status);
            if (connection != nullptr && status == IceAcceptSuccess) gConnections.push_back(connection);
        }
        const std::vector<IceConn> open = gConnections;
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (fds[std::size_t(1 + count) + i].revents == 0) continue;
            if (IceProcessMessages(open[i], nullptr, nullptr) == IceProcessMessagesIOError) {
                IceSetShutdownNegotiation(open[i], False);
                IceCloseConnection(open[i]);
                for (auto it = gConnections.begin(); it != gConnections.end(); ++it) {
                    if (*it == open[i]) {
                        gConnections.erase(it);
                        break;
                    }
                }
                Say("closed");
            }
        }
    }
}
